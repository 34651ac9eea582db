/*
 * Stores one entry per character and computes items from character indices, so the two items of a
 * character cannot disagree. Build sets the number of characters; ShiftRight and Remove keep it,
 * moving code and selection together. DefaultKey moves the caret through SetCaret, which scrolls
 * with EnsureVisible, and the caller supplies the number of visible columns each time.
 */
#include "labelcontrol/LabelList.h"

#include <algorithm>

namespace vyd::labelcontrol {

void LabelList::Build(size_t n, bool hexRow, int itemHeight) {
  hexRow_ = hexRow;
  itemHeight_ = itemHeight;
  chars_.assign(n, LabelCharacter{});
  caret_ = n > 0 ? 0 : -1;
  topColumn_ = 0;
}

void LabelList::DeselectAll() {
  for (LabelCharacter& c : chars_) c.selected = false;
}

size_t LabelList::SelectedCharacters() const {
  return static_cast<size_t>(std::count_if(chars_.begin(), chars_.end(), [](const LabelCharacter& c) { return c.selected; }));
}

std::vector<uint8_t> LabelList::Codes() const {
  std::vector<uint8_t> codes;
  codes.reserve(chars_.size());
  for (const LabelCharacter& c : chars_) codes.push_back(c.code);
  return codes;
}

std::vector<uint8_t> LabelList::SelectedCodes() const {
  std::vector<uint8_t> codes;
  for (const LabelCharacter& c : chars_)
    if (c.selected) codes.push_back(c.code);
  return codes;
}

std::vector<bool> LabelList::Selection() const {
  std::vector<bool> marked;
  marked.reserve(chars_.size());
  for (const LabelCharacter& c : chars_) marked.push_back(c.selected);
  return marked;
}

void LabelList::ShiftRight(size_t character) {
  if (character >= chars_.size()) return;
  // The ranges overlap, so copying runs from the end. A B C D shifted at 1 becomes A B B C: the
  // entry at the given place keeps its old value until the caller writes it. At the last character
  // nothing moves.
  std::move_backward(chars_.begin() + static_cast<std::ptrdiff_t>(character), chars_.end() - 1, chars_.end());
}

void LabelList::Remove(size_t character) {
  if (character >= chars_.size()) return;
  std::move(chars_.begin() + static_cast<std::ptrdiff_t>(character) + 1, chars_.end(),
            chars_.begin() + static_cast<std::ptrdiff_t>(character));
  chars_.back() = LabelCharacter{};
}

bool LabelList::ToggleSelection(size_t item, int shortLabelLength) {
  if (item >= ItemCount()) return false;
  LabelCharacter& c = chars_[CharacterOf(item)];
  if (c.selected) {
    c.selected = false;
    return false;
  }
  // Selected first so that the count below includes it, and undone if over the limit. With length
  // 8 and the hex row, a ninth character makes 18 items against 16 and is refused. The negative
  // test comes first because the cast would turn a negative length into a huge limit.
  c.selected = true;
  // the short label never holds more than shortLabelLength characters
  if (shortLabelLength < 0 || SelectedItems() > static_cast<size_t>(shortLabelLength) * RowsPerColumn()) {
    c.selected = false;
    return false;
  }
  return true;
}

void LabelList::SetCaret(int item, size_t visibleColumns) {
  if (!IsItem(item)) return;
  caret_ = item;
  EnsureVisible(static_cast<size_t>(item), visibleColumns);
}

void LabelList::DefaultKey(int vk, int shortLabelLength, size_t visibleColumns) {
  // An empty list has caret -1; going on would call clamp with an upper bound of -1, below its
  // lower bound.
  if (caret_ < 0) return;
  const long count = static_cast<long>(ItemCount());
  const long rows = static_cast<long>(RowsPerColumn());
  const long page = static_cast<long>(std::max<size_t>(visibleColumns, 1)) * rows;
  long caret = caret_;
  switch (vk) {
    case VK_UP: caret -= 1; break;
    case VK_DOWN: caret += 1; break;
    case VK_LEFT:
      // In the first column the caret stays put; subtracting anyway would let the clamp turn hex
      // item 1 into item 0, changing the row.
      if (caret >= rows) caret -= rows;
      break;
    case VK_RIGHT:
      if (caret < count - rows) caret += rows;
      break;
    case VK_PRIOR: caret -= page; break;
    case VK_NEXT: caret += page; break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = count - 1; break;
    case VK_SPACE: ToggleSelection(static_cast<size_t>(caret_), shortLabelLength); return;
    default: return;
  }
  SetCaret(static_cast<int>(std::clamp(caret, 0L, count - 1)), visibleColumns);
}

void LabelList::EnsureVisible(size_t item, size_t visibleColumns) {
  // Scrolls no further than needed: with 10 columns shown from 0, column 12 makes 3 the first,
  // showing 3 to 12.
  const size_t column = CharacterOf(item);
  const size_t shown = std::max<size_t>(visibleColumns, 1);
  if (column < topColumn_)
    topColumn_ = column;
  else if (column >= topColumn_ + shown)
    topColumn_ = column - shown + 1;
}

}  // namespace vyd::labelcontrol
