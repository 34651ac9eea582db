#pragma once
// Typing into the label control. The control's window asks its owner, for every
// character typed and every key pressed, which item to go to; LabelEditor gives the
// control's answers and edits the list (labelcontrol/LabelList.h) on the way:
//
//   characters   on a character item the typed code is written (in insert mode the
//                characters from the caret on move one place to the right first, the
//                last one is lost) and the caret goes to the next character; on a hex
//                item two hex digits are typed, the first 2 to 9 or A to F, and the
//                caret then goes to the next character's hex item. A written character
//                leaves the short label. Codes 0 to 31 and 255 are ignored.
//   keys         Backspace and Delete remove a character, Insert switches between
//                insert and overwrite, Space types a space unless the key before it was
//                Control (then the list toggles the caret item's selection); the
//                movement keys are the list's own, except during a hex entry on a hex
//                item. F1 does nothing here (there is no help file).
//
// An answer is kListDefault (the list does its own: LabelList::DefaultKey), kListNothing,
// or the item to put the caret on.
#include <cstdint>

#include "labelcontrol/LabelList.h"

namespace vyd::labelcontrol {

inline constexpr int kListDefault = -1;
inline constexpr int kListNothing = -2;

class LabelEditor {
 public:
  // Insert mode is on when the control's window is made.
  bool InsertMode() const { return insert_; }
  // The hex entry: open, with the number of digits typed (0 or 1).
  bool HexEntryOpen() const { return hexEntry_; }
  int HexDigitsTyped() const { return hexDigits_; }
  // The last virtual key received, 0 before the first.
  int LastKey() const { return lastKey_; }

  // A character typed with the caret on the item.
  int CharToItem(LabelList& list, uint8_t code, int caret);
  // A key pressed with the caret on the item.
  int VKeyToItem(LabelList& list, int vk, int caret);

 private:
  int TypeHexDigit(LabelList& list, uint8_t code, size_t item);
  void EndHexEntry() {
    hexEntry_ = false;
    hexDigits_ = 0;
  }

  bool insert_ = true;
  bool hexEntry_ = false;
  int hexDigits_ = 0;
  int firstDigit_ = 0;
  int lastKey_ = 0;
};

}  // namespace vyd::labelcontrol
