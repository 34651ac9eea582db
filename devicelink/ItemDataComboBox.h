#pragma once
// A drop-down list whose entries each carry an integer (the download kinds of the
// software download dialog).
#include <cstdint>
#include <string_view>

#include "platform/ui/ComboBox.h"

namespace vyd::devicelink {

class CItemDataComboBox : public platform::ComboBox {
 public:
  explicit CItemDataComboBox(QWidget* parent = nullptr, uint32_t style = platform::CBS_DROPDOWNLIST)
      : platform::ComboBox(parent, style) {}

  // Adds the text and sets its integer: the new index, or -1 (with nothing added) when
  // either step fails.
  int AddItem(std::string_view text, intptr_t data);
  // Selects the first entry whose integer equals data: its index; -1, with the selection
  // cleared, when none matches.
  int SelectByData(intptr_t data);
};

}  // namespace vyd::devicelink
