/*
 * Turns typed characters and keys into edits of a LabelList and answers with the item the caret
 * should go to, without moving the caret itself. VKeyToItem takes the keys and passes a plain
 * Space on to CharToItem, which hands hex items to TypeHexDigit. The hex entry and the last key
 * live on between calls, so calls must arrive in typing order.
 */
#include "labelcontrol/LabelEditor.h"

#include "common/Hex.h"

namespace vyd::labelcontrol {

int LabelEditor::CharToItem(LabelList& list, uint8_t code, int caret) {
  if (code < 0x20 || code == 0xFF || !list.IsItem(caret)) return kListNothing;
  const size_t item = static_cast<size_t>(caret);
  if (list.IsHexItem(item)) return TypeHexDigit(list, code, item);

  EndHexEntry();
  const size_t character = list.CharacterOf(item);
  // Shift before writing: the shift leaves the old character here as well as one place on, and
  // SetCode then overwrites this copy.
  if (insert_) list.ShiftRight(character);
  list.SetCode(character, code);
  list.Select(character, false);
  if (character + 1 < list.Characters()) return static_cast<int>(list.ItemOf(character + 1));
  return caret;
}

int LabelEditor::TypeHexDigit(LabelList& list, uint8_t code, size_t item) {
  const size_t character = list.CharacterOf(item);
  const int digit = HexDigitValue(static_cast<char>(code));
  if (!hexEntry_) {
    hexEntry_ = true;
    hexDigits_ = 0;
  }
  if (hexDigits_ == 0) {
    // Even a rejected first digit sets the code to 0 and leaves the entry open, still waiting for
    // its first digit.
    list.SetCode(character, 0);
    if (digit >= 2) {  // 2 to 9, A to F: a code of at least 0x20
      list.SetCode(character, static_cast<uint8_t>(digit));
      list.Select(character, false);
      firstDigit_ = digit;
      hexDigits_ = 1;
    }
    return static_cast<int>(item);
  }
  if (digit < 0) return static_cast<int>(item);
  // Typing 4 then 1 gives 4 * 16 + 1 = 0x41; F and F give 255, so the cast loses nothing.
  list.SetCode(character, static_cast<uint8_t>(firstDigit_ * 16 + digit));
  list.Select(character, false);
  EndHexEntry();
  if (character + 1 < list.Characters()) return static_cast<int>(list.ItemOf(character + 1, true));
  return static_cast<int>(item);
}

int LabelEditor::VKeyToItem(LabelList& list, int vk, int caret) {
  const bool onItem = list.IsItem(caret);
  const size_t item = onItem ? static_cast<size_t>(caret) : 0;
  const bool onHexItem = onItem && list.IsHexItem(item);
  if (onItem && !onHexItem) EndHexEntry();

  const bool afterControl = lastKey_ == VK_CONTROL;
  // A Space after Control does not replace it as the last key, so in Control, Space, Space both
  // Spaces go to the list.
  if (!(vk == VK_SPACE && afterControl)) lastKey_ = vk;

  switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return hexEntry_ && onHexItem ? kListNothing : kListDefault;
    case VK_BACK: {
      if (!onItem || list.CharacterOf(item) == 0) return kListNothing;
      const size_t removed = list.CharacterOf(item) - 1;
      list.Remove(removed);
      // The caret follows its character and keeps its row: on hex item 5, character 1 is removed
      // and the answer is item 3.
      return static_cast<int>(list.ItemOf(removed, onHexItem));
    }
    case VK_DELETE:
      if (onItem) list.Remove(list.CharacterOf(item));
      return kListNothing;
    case VK_INSERT:
      insert_ = !insert_;
      return kListNothing;
    case VK_SPACE:
      if (afterControl) return kListDefault;
      return CharToItem(list, kSpaceCode, caret);
    case VK_F1:
      return kListNothing;
    default:
      return kListDefault;
  }
}

}  // namespace vyd::labelcontrol
