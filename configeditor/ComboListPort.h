#pragma once
// What the editor's model sees of a combo box it fills: its entries with their item data.
// The dialog kit's combo box offers it through configeditor/ui/ComboListBox.h; tests use a
// fake. Indices are 0-based; -1 is "none" (CB_ERR).
#include <cstdint>
#include <string>
#include <string_view>

namespace vyd::configeditor {

inline constexpr int kListNone = -1;

class IComboList {
 public:
  virtual ~IComboList() = default;
  // CB_RESETCONTENT.
  virtual void ResetContent() = 0;
  // CB_ADDSTRING: appends an entry; its index.
  virtual int AddString(std::string_view text) = 0;
  // CB_SETITEMDATA.
  virtual void SetItemData(int index, intptr_t data) = 0;
  // CB_FINDSTRING: the first entry after startAfter (-1: from the first, wrapping round)
  // that begins with the text, without regard to case; kListNone when there is none.
  virtual int FindString(int startAfter, std::string_view prefix) const = 0;
  virtual int GetCount() const = 0;
  virtual std::string GetLBText(int index) const = 0;
  virtual intptr_t GetItemData(int index) const = 0;
};

}  // namespace vyd::configeditor
