/*
 * Keeps an edit field's text, underline marks and selection in memory. The three change together:
 * new text clears the marks and the selection, and the selection is a range without its end
 * position, ordered and within the text, so the loops can index the marks directly.
 */
#include "configeditor/MarkedText.h"

#include <algorithm>

namespace vyd::configeditor {

void CMarkedText::SetWindowText(std::u16string_view text) {
  m_Text = std::u16string(text);
  m_Underline.assign(m_Text.size(), false);
  m_nStart = m_nEnd = 0;
}

void CMarkedText::SetSel(int start, int end) {
  const size_t n = m_Text.size();
  // A negative position means the end of the text, so SetSel(0, -1) selects everything.
  m_nStart = start < 0 ? n : std::min(static_cast<size_t>(start), n);
  m_nEnd = end < 0 ? n : std::min(static_cast<size_t>(end), n);
  if (m_nEnd < m_nStart) std::swap(m_nStart, m_nEnd);
}

bool CMarkedText::IsSelectionEffect(uint32_t effects) const {
  if ((effects & CFE_UNDERLINE) == 0 || m_nStart == m_nEnd) return false;
  for (size_t i = m_nStart; i < m_nEnd; ++i)
    if (!m_Underline[i]) return false;
  return true;
}

void CMarkedText::SetSelectionEffect(uint32_t effects, bool on) {
  if ((effects & CFE_UNDERLINE) == 0) return;
  for (size_t i = m_nStart; i < m_nEnd; ++i) m_Underline[i] = on;
}

}  // namespace vyd::configeditor
