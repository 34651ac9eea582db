#pragma once
// A combo box of the dialog kit (platform/ui/ComboBox.h) as the list that the editor's
// model fills (configeditor/ComboListPort.h). The box stays the caller's.
#include "configeditor/ComboListPort.h"
#include "platform/ui/ComboBox.h"

namespace vyd::configeditor {

class CComboListBox final : public IComboList {
 public:
  explicit CComboListBox(platform::ComboBox& box) : m_Box(box) {}

  void ResetContent() override { m_Box.ResetContent(); }
  int AddString(std::string_view text) override { return m_Box.AddString(text); }
  void SetItemData(int index, intptr_t data) override { m_Box.SetItemData(index, data); }
  int FindString(int startAfter, std::string_view prefix) const override { return m_Box.FindString(startAfter, prefix); }
  int GetCount() const override { return m_Box.GetCount(); }
  std::string GetLBText(int index) const override { return m_Box.GetLBText(index); }
  intptr_t GetItemData(int index) const override { return m_Box.GetItemData(index); }

 private:
  platform::ComboBox& m_Box;
};

}  // namespace vyd::configeditor
