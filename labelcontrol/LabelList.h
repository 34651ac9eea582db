#pragma once
// The items of the label control's window, kept as its multiple-selection list box keeps
// them: one item per character, and while the hex row is shown a second item below it
// (character i is item 2i with its hex item 2i + 1, or item i without the hex row). Each
// column of the window holds one character. Both items of a character carry its code
// and share its selection, which marks the character as part of the short label.
//
// Besides the items the list keeps what the list box itself keeps: the caret item, the
// first column shown, the column width and the item height, and its own answer to the
// keys and clicks its owner leaves to it (LabelEditor decides which).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "labelcontrol/LabelText.h"

namespace vyd::labelcontrol {

// The virtual keys the control tells apart (Windows key codes).
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;  // Page Up
inline constexpr int VK_NEXT = 0x22;   // Page Down
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_F1 = 0x70;

struct LabelCharacter {
  uint8_t code = kSpaceCode;
  bool selected = false;
};

class LabelList {
 public:
  // Empties the list and adds n characters: spaces, none selected, the caret on the
  // first item, the first column shown. The items take the height given.
  void Build(size_t n, bool hexRow, int itemHeight);

  bool HexRow() const { return hexRow_; }
  size_t Characters() const { return chars_.size(); }
  size_t ItemCount() const { return chars_.size() * RowsPerColumn(); }
  size_t RowsPerColumn() const { return hexRow_ ? 2 : 1; }
  int ColumnWidth() const { return columnWidth_; }
  void SetColumnWidth(int width) { columnWidth_ = width; }
  int ItemHeight() const { return itemHeight_; }

  // Items and characters.
  bool IsItem(int item) const { return item >= 0 && static_cast<size_t>(item) < ItemCount(); }
  size_t CharacterOf(size_t item) const { return item / RowsPerColumn(); }
  bool IsHexItem(size_t item) const { return hexRow_ && item % 2 == 1; }
  // The item of the character in the character row, or in the hex row when hexRow is
  // true and the hex row is shown.
  size_t ItemOf(size_t character, bool hexRowItem = false) const {
    return character * RowsPerColumn() + (hexRow_ && hexRowItem ? 1 : 0);
  }

  const LabelCharacter& At(size_t character) const { return chars_[character]; }
  void SetCode(size_t character, uint8_t code) { chars_[character].code = code; }
  void Select(size_t character, bool selected) { chars_[character].selected = selected; }
  void DeselectAll();
  size_t SelectedCharacters() const;
  size_t SelectedItems() const { return SelectedCharacters() * RowsPerColumn(); }

  std::vector<uint8_t> Codes() const;
  std::vector<uint8_t> SelectedCodes() const;
  std::vector<bool> Selection() const;

  // The characters from the one given to the end move one place to the right with their
  // selection; the last character is lost.
  void ShiftRight(size_t character);
  // Removes the character: the following ones move one place to the left with their
  // selection, and the last becomes an unselected space.
  void Remove(size_t character);

  // The operator toggles the selection of an item (a click, Space in the list): its
  // partner follows. Selecting is refused when more characters than shortLabelLength would
  // then be selected (a negative length allows none). True when the item is selected now.
  bool ToggleSelection(size_t item, int shortLabelLength);

  // The caret item, -1 in an empty list.
  int Caret() const { return caret_; }
  // Moves the caret to an item (ignored for an index that is no item) and scrolls it into
  // view.
  void SetCaret(int item, size_t visibleColumns);
  // The list's own answer to a key: the arrow keys, Home, End, Page Up and Page Down move
  // the caret (Left and Right by a column, Up and Down by an item, the pages by the
  // columns shown), Space toggles the caret item's selection; others do nothing.
  void DefaultKey(int vk, int shortLabelLength, size_t visibleColumns);

  // The first column shown.
  size_t TopColumn() const { return topColumn_; }
  // Scrolls so that the item's column is among the visibleColumns shown.
  void EnsureVisible(size_t item, size_t visibleColumns);

 private:
  std::vector<LabelCharacter> chars_;
  bool hexRow_ = true;
  int columnWidth_ = 0;
  int itemHeight_ = 0;
  int caret_ = -1;
  size_t topColumn_ = 0;
};

}  // namespace vyd::labelcontrol
