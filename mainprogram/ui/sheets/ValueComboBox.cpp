/*
 * Ties each combo entry to an integer, so callers set and read a choice by value, not by list
 * position, and passes the user's pick to the dialog as a command.
 */
#include "mainprogram/ui/sheets/ValueComboBox.h"

#include "platform/ui/DialogBuilder.h"
#include "platform/ui/DialogHost.h"

namespace vyd::mainprogram {

int CValueComboBox::AddItem(std::string_view text, intptr_t value) {
  const int index = AddString(text);
  if (index >= 0) SetItemData(index, value);
  return index;
}

int CValueComboBox::SelectItemData(intptr_t value) {
  for (int i = 0; i < GetCount(); ++i)
    if (GetItemData(i) == value) {
      SetCurSel(i);
      return i;
    }
  SetCurSel(-1);
  return -1;
}

intptr_t CValueComboBox::GetSelectedItemData() const {
  const int sel = GetCurSel();
  // An entry whose own value is -1 cannot be told from no selection.
  return sel < 0 ? -1 : GetItemData(sel);
}

CValueComboBox* MakeValueCombo(platform::DialogBuilder& b, platform::DialogHost& host, int id, int x, int y, int cx) {
  auto* box = b.Control(new CValueComboBox, id, x, y, cx, 12);
  // Qt emits activated only for a user's choice, so SelectItemData called from code sends no
  // command.
  QObject::connect(box, &QComboBox::activated, box,
                   [&host, id] { host.SendCommand(id, platform::CBN_SELCHANGE); });
  return box;
}

}  // namespace vyd::mainprogram
