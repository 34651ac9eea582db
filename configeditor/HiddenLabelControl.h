#pragma once
// The label control (labelcontrol/MirrelModel.h) as the label-block reader uses it: its
// model with the items of a window but no widget, at the control's default character set.
#include <memory>

#include "configeditor/LabelControlPort.h"
#include "labelcontrol/MirrelModel.h"

namespace vyd::configeditor {

class CHiddenLabelControl final : public ILabelControl {
 public:
  CHiddenLabelControl() { m_Model.CreateWindow(); }

  void SetLabelLength(int16_t length) override { m_Model.SetLabelLength(length); }
  void SetShortLabelLength(int16_t length) override { m_Model.SetShortLabelLength(length); }
  void SetHexLabel(std::string_view hexLabel) override { m_Model.SetHexLabel(hexLabel); }
  std::string GetHexLabel() const override { return m_Model.GetHexLabel(); }
  void SetSelctedChars(int32_t mask) override { m_Model.SetSelctedChars(mask); }
  int32_t GetSelctedChars() const override { return m_Model.GetSelctedChars(); }
  std::u16string GetUnicodeLabel() const override { return m_Model.GetUnicodeLabel(); }

 private:
  labelcontrol::MirrelModel m_Model;
};

std::unique_ptr<ILabelControl> CreateHiddenLabelControl();

}  // namespace vyd::configeditor
