#pragma once
// What the label-block reader uses of the label control: the label given as hex text and
// a short-label mask, and taken back in the control's own form with its Unicode view.
// configeditor/HiddenLabelControl.h offers it over the label control's model without a
// window.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vyd::configeditor {

class ILabelControl {
 public:
  virtual ~ILabelControl() = default;
  virtual void SetLabelLength(int16_t length) = 0;
  virtual void SetShortLabelLength(int16_t length) = 0;
  // HexLabel (put and get).
  virtual void SetHexLabel(std::string_view hexLabel) = 0;
  virtual std::string GetHexLabel() const = 0;
  // SelctedChars: bit 15 - i marks character i of a 16-character label.
  virtual void SetSelctedChars(int32_t mask) = 0;
  virtual int32_t GetSelctedChars() const = 0;
  // GetUnicodeLabel: the label through the control's character-set table.
  virtual std::u16string GetUnicodeLabel() const = 0;
};

// Makes the control that reads one label block.
using LabelControlFactory = std::function<std::unique_ptr<ILabelControl>()>;

}  // namespace vyd::configeditor
