/*
 * Ties an integer to each line of a drop-down list, so that callers choose and read entries by
 * coded value instead of by position.
 */
#include "platform/ui/ItemDataComboBox.h"

namespace vyd::platform {

int CItemDataComboBox::AddItem(std::string_view text, intptr_t data) {
  const int index = AddString(text);
  if (index < 0) return CB_ERR;
  SetItemData(index, data);
  // Reading the integer back shows whether it was stored; if not, the new line goes again, so none
  // stays without its value.
  if (GetItemData(index) != data) {
    DeleteString(index);
    return CB_ERR;
  }
  return index;
}

int CItemDataComboBox::SelectByData(intptr_t data) {
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemData(i) != data) continue;
    SetCurSel(i);
    return i;
  }
  SetCurSel(CB_ERR);
  return CB_ERR;
}

intptr_t CItemDataComboBox::GetSelectedData() const {
  const int sel = GetCurSel();
  return sel < 0 ? 0 : GetItemData(sel);
}

int AddItemList(CItemDataComboBox& combo, std::initializer_list<std::pair<std::string_view, intptr_t>> pairs) {
  for (const auto& [text, value] : pairs) {
    if (text.empty()) break;
    combo.AddItem(text, value);
  }
  return 1;
}

}  // namespace vyd::platform
