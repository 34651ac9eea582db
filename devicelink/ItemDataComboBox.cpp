/*
 * Adds combo box entries that carry an integer and selects them by it.
 */
#include "devicelink/ItemDataComboBox.h"

namespace vyd::devicelink {

int CItemDataComboBox::AddItem(std::string_view text, intptr_t data) {
  const int index = AddString(text);
  if (index < 0) return platform::CB_ERR;
  SetItemData(index, data);
  // The value is read back, and on a mismatch the new entry is removed so none stays with wrong
  // data.
  if (GetItemData(index) != data) {
    DeleteString(index);
    return platform::CB_ERR;
  }
  return index;
}

int CItemDataComboBox::SelectByData(intptr_t data) {
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemData(i) != data) continue;
    SetCurSel(i);
    return i;
  }
  SetCurSel(platform::CB_ERR);
  return platform::CB_ERR;
}

}  // namespace vyd::devicelink
