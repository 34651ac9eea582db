#pragma once
// CValueComboBox: a combo box whose entries carry a value (the item data), for the COM
// dialogs and the pages that choose a setting by value.
#include <cstdint>
#include <string_view>

#include "platform/ui/ComboBox.h"

namespace vyd::platform {
class DialogBuilder;
class DialogHost;
}

namespace vyd::mainprogram {

class CValueComboBox : public platform::ComboBox {
 public:
  explicit CValueComboBox(QWidget* parent = nullptr, uint32_t style = platform::CBS_DROPDOWNLIST)
      : ComboBox(parent, style) {}
  // The index of the new entry (negative when it could not be added; no value is kept).
  int AddItem(std::string_view text, intptr_t value);
  // Selects the first entry with the value: its index; without one the selection is
  // cleared and -1 returned.
  int SelectItemData(intptr_t value);
  // -1 without a selection.
  intptr_t GetSelectedItemData() const;
};

// A value combo box as a control of the dialog being built (cy: one line), whose choices
// reach the dialog as CBN_SELCHANGE of the id, as the builder's own combos do.
CValueComboBox* MakeValueCombo(platform::DialogBuilder& b, platform::DialogHost& host, int id, int x, int y, int cx);

}  // namespace vyd::mainprogram
