#pragma once
// The scheduler view CSchedulerView: the form (dialog 147) of the scheduler window. A tab
// control (1426) chooses between "  List" (every item of the engine with its lines) and
// "  Preview" (the next 15 starts from the next item's on); the list box 1047 shows the
// lines in six columns under a header (1010, titles "Configuration", "Start", "Date",
// "Day", "FIG File", "Status"), whose clicks sort the list (33123 name, 33124 next start,
// 33125 date, 33126 weekday). Each list line carries the item's index (low 16 bits) and
// the line's number in the item's block (high 16 bits).
//
// Add (32801) runs the item sheet as a wizard, a double click edits the item with the
// page of the clicked column, Delete (32802) removes the selected item (the engine refuses
// the current and the next item silently), Start (32804) and Stop (32805) go to the
// document, and after each change (and on 33197) the next item is selected again.
#include <QWidget>

#include <array>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/DialogHost.h"

namespace vyd::platform {
class ListBox;
}

namespace vyd::mainprogram {

class CDisabledTabCtrl;
class CListHeaderCtrl;
class CPSSchedulerCfg;
class CSchedulerDoc;

inline constexpr int IDD_SCHEDULER_FORM = 147;
enum SchedulerFormControl : int {
  IDC_SCL_TABS = 1426,
  IDC_SCL_LIST = 1047,
  IDC_SCL_HEADER = 1010,
  IDC_SCL_COL_NAME = 1118,
  IDC_SCL_COL_START = 1119,
  IDC_SCL_COL_DATE = 1120,
  IDC_SCL_COL_DAY = 1121,
  IDC_SCL_COL_FIG = 1122,
  IDC_SCL_COL_STATUS = 1123,
};

// The pages of the item sheet an edit opens on.
enum SchedulerSheetPage : int { kPageConfiguration = 0, kPageFigFiles = 1, kPageTimes = 2, kPageDays = 3 };

class CSchedulerView : public QWidget, public platform::DialogHost {
 public:
  explicit CSchedulerView(CSchedulerDoc& doc, QWidget* parent = nullptr);
  ~CSchedulerView() override;

  QWidget* DialogWidget() override { return this; }
  CSchedulerDoc& GetDocument() const { return m_doc; }

  // Makes the form, the header, the tab stops and the tabs, and draws the list.
  void OnInitialUpdate();
  // Draws the list or the preview again, keeping the top line and the selection.
  void OnUpdate();

  void OnAdd();
  void OnDelete();
  // The page of the item sheet a double click at x (the form's pixels) opens; -1 for the
  // "Status" column.
  int PageAtX(int x) const;
  void OnDoubleClick(int x);
  void EditItem(int index, int page);
  void ReselectNextItem();
  void OnSort(int command);
  void OnSelChange();

  // Runs the item sheet (tests may put their own run in place: it gets the sheet before
  // it is shown and returns the result DoModal would).
  std::function<int(CPSSchedulerCfg&)> runSheet;

  platform::ListBox* List() const { return m_list; }
  CListHeaderCtrl* Header() const { return m_header; }
  CDisabledTabCtrl* Tabs() const { return m_tabs; }
  const std::array<int, 6>& TabStops() const { return m_tabStops; }
  const std::array<int, 6>& ColumnWidths() const { return m_widths; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;

 private:
  int RunSheet(CPSSchedulerCfg& sheet);
  // Fills the sheet's pages for Add and Edit (the capacities).
  void FillCapacities(CPSSchedulerCfg& sheet) const;

  CSchedulerDoc& m_doc;
  CDisabledTabCtrl* m_tabs = nullptr;
  platform::ListBox* m_list = nullptr;
  CListHeaderCtrl* m_header = nullptr;
  // Tab stops in dialog units (0 is the list's left edge) and column widths in pixels.
  std::array<int, 6> m_tabStops{};
  std::array<int, 6> m_widths{};
  int m_nBaseX = 6;
};

}  // namespace vyd::mainprogram
