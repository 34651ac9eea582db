#pragma once
// The FIG list (template 134, "Nelo: FIG list"): a modeless window of the view that shows
// every FIG of the document in one list box, key by key in a fixed order, each header
// followed by its stored items with their hex texts (figencoding/ui/FigLines.h). The
// operator adds, modifies (or shows) and deletes items from it as from the FIG browser,
// and the two windows follow each other's selection through the view: requests and
// selection changes have no effect while the view's m_bListNotify is 0. In test mode it
// gives access to the Test dialog.
#include <array>
#include <string>
#include <string_view>

#include "figencoding/ui/ToolDialog.h"
#include "figencoding/ui/ToolWindows.h"

class QPushButton;

namespace vyd::platform {
class ListBox;
}  // namespace vyd::platform

namespace vyd::figencoding {

class CFigItem;
class CFigList;

inline constexpr int IDD_FIG_LIST = 134;
inline constexpr int IDC_FIGLIST_LIST = 1013;
inline constexpr int IDC_FIGLIST_ADD = 1000;
inline constexpr int IDC_FIGLIST_DELETE = 1012;
inline constexpr int IDC_FIGLIST_MODIFY = 1023;
inline constexpr int IDC_FIGLIST_TEST = 1026;
inline constexpr int IDC_TYPE_EXT_CAPTION = 1336;

// The order of the keys in the list: 205 before 204.
inline constexpr std::array<int, 39> kFigListKeyOrder = {
    5,   6,   9,   10,  11,  12,  13,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27, 28,
    29,  30,  31,  100, 101, 102, 103, 104, 105, 106, 200, 201, 203, 205, 204, 206, 500, 501, 502};
// The list box's tab stops (dialog units).
inline constexpr int kFigListTabStop1 = 42;
inline constexpr int kFigListTabStop2 = 230;

class CFigListDlg : public CToolDialog, public IFigListWindow {
 public:
  explicit CFigListDlg(CNeloView* view);
  ~CFigListDlg() override;

  // IToolWindow
  bool HasWindow() const override { return HasToolWindow(); }
  void CreateWindow() override { CreateToolWindow(); }
  void DestroyWindow() override { DestroyToolWindow(); }
  void BringToForeground() override { BringToolWindowToForeground(); }

  // IFigListWindow
  void Refresh() override;
  void SelectHeader(std::string_view name) override;
  void SelectItem(std::string_view name, int sequence) override;
  bool HasSelectedLine() const override;
  void OnSelchangeList() override;

  // The first line that contains the name; -1 when none.
  int FindLine(std::string_view name) const;
  // Below the name's line, up to the next empty line, the first line of the sequence
  // number; -1 when none (a line without a number ends the search).
  int FindItemLine(std::string_view name, int sequence) const;

  void OnAdd();
  void OnModify();
  void OnDelete();
  void OnTest();

  // The key remembered while a dialog of it is opened or an item deleted (-1: none).
  int RememberedKey() const { return m_nRememberedKey; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  bool Notify() const;
  bool ShowMode() const;
  void RecordRect();
  void SetReadOnly(bool readOnly);
  // The selected line's key and, on an item line with a stored item, the list and item.
  bool SelectedKey(int& key) const;
  CFigList* ListOfKey(int key) const;
  CFigItem* SelectedItem(CFigList*& list) const;

  platform::ListBox* m_list = nullptr;
  QPushButton* m_buttonAdd = nullptr;
  QPushButton* m_buttonDelete = nullptr;
  QPushButton* m_buttonModify = nullptr;
  QPushButton* m_buttonTest = nullptr;
  int m_nRememberedKey = -1;
};

}  // namespace vyd::figencoding
