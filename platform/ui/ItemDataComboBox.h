#pragma once
// A drop-down list whose lines each carry an integer: the line shows a name, the integer
// is the coded value behind it (the download kinds of the software download dialog, the
// X-PAD and user application types of the FIG-encoding program's dialogs).
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/ui/ComboBox.h"

namespace vyd::platform {

class CItemDataComboBox : public ComboBox {
 public:
  explicit CItemDataComboBox(QWidget* parent = nullptr, uint32_t style = CBS_DROPDOWNLIST)
      : ComboBox(parent, style) {}

  // Adds the text and sets its integer: the new index, or -1 (with nothing added) when
  // either step fails.
  int AddItem(std::string_view text, intptr_t data);
  int AddItem(const char* text, int data) { return AddItem(std::string_view(text ? text : ""), intptr_t{data}); }
  // Selects the first line (from the top) whose integer equals data: its index; -1, with
  // the selection cleared, when none matches.
  int SelectByData(intptr_t data);
  // The integer of the selected line; 0 when no line is selected.
  intptr_t GetSelectedData() const;
};

// Adds the pairs in order up to the first pair whose text is empty; 1.
int AddItemList(CItemDataComboBox& combo, std::initializer_list<std::pair<std::string_view, intptr_t>> pairs);

}  // namespace vyd::platform
