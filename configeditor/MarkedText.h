#pragma once
// A label edit field in memory: a text with an underline mark per UTF-16 code unit and a
// selection. The extended label changes its coding through it, as it would through a
// rich edit, without a window.
#include <string>
#include <vector>

#include "configeditor/LabelEditPort.h"

namespace vyd::configeditor {

class CMarkedText final : public ILabelEdit {
 public:
  std::u16string GetWindowText() const override { return m_Text; }
  void SetWindowText(std::u16string_view text) override;
  void SetSel(int start, int end) override;
  // Only the underline is kept; an empty selection has no effect.
  bool IsSelectionEffect(uint32_t effects) const override;
  void SetSelectionEffect(uint32_t effects, bool on) override;

  bool IsUnderlined(size_t position) const { return position < m_Underline.size() && m_Underline[position]; }

 private:
  std::u16string m_Text;
  std::vector<bool> m_Underline;
  size_t m_nStart = 0;
  size_t m_nEnd = 0;
};

}  // namespace vyd::configeditor
