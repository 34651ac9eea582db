#pragma once
// What an extended label sees of a label edit field: a one-line rich text whose
// underlined characters are the short-label characters. The configuration editor's
// CLabelRichEdit (configeditor/ui) and CMarkedText (a text with marks in memory) offer it,
// and the FIG-encoding program's label rich edit.
//
// Positions count UTF-16 code units, as the rich edit counts them; a selection runs from
// start to end (end -1: to the end of the text).
#include <cstdint>
#include <string>
#include <string_view>

namespace vyd {

// Character effects of a selection (the rich edit's CFE_ bits).
inline constexpr uint32_t CFE_BOLD = 0x0001;
inline constexpr uint32_t CFE_ITALIC = 0x0002;
inline constexpr uint32_t CFE_UNDERLINE = 0x0004;
inline constexpr uint32_t CFE_STRIKEOUT = 0x0008;

class ILabelEdit {
 public:
  virtual ~ILabelEdit() = default;
  virtual std::u16string GetWindowText() const = 0;
  // Replaces the text; no character of the new text has an effect.
  virtual void SetWindowText(std::u16string_view text) = 0;
  virtual void SetSel(int start, int end) = 0;
  // True when the selection has any of the effects.
  virtual bool IsSelectionEffect(uint32_t effects) const = 0;
  // Sets or clears the effects on the selection.
  virtual void SetSelectionEffect(uint32_t effects, bool on) = 0;
};

}  // namespace vyd
