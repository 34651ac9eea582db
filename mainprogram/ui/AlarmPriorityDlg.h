#pragma once
// The dialog "Alarm Priority Configuration" (dialog 223): the alarms of a table of alarm
// definitions with their priority class and name, the A and B alarms only or, with "Show
// hidden alarms", the normal ones too (suppressed alarms are never listed). A double click
// on a row opens the alarm's priority editor; its choice (2 normal, 3 A, 4 B) goes into
// the dialog's own table. The document copies its definitions in before and back after
// OK (CMavrokDoc::OnAlarmPriorityConfiguration).
//
//   1277 the list: "Nr" (hidden), "Priority" ("   A", "   B", "   -"), "Name"
//   1420 "Show hidden alarms"
//   1 "OK", 2 "Cancel"
#include <QTreeWidget>

#include <optional>
#include <string>

#include "mainprogram/config/AlarmTable.h"
#include "platform/ui/Dialog.h"

namespace vyd::mainprogram {

inline constexpr int IDD_ALARM_PRIORITY = 223;
inline constexpr int IDC_ALARM_LIST = 1277;
inline constexpr int IDC_SHOW_HIDDEN = 1420;
// The notification of a double click on the list.
inline constexpr int NM_DBLCLK = -3;

// The editor of one alarm's priority (dialog 262 "Alarm Priority"): the chosen priority
// after OK, nothing after Cancel.
class IAlarmEditor {
 public:
  virtual ~IAlarmEditor() = default;
  virtual std::optional<int> EditPriority(int number, int priority, const std::string& name) = 0;
};

class CAlarmPriorityDlg : public platform::Dialog {
 public:
  explicit CAlarmPriorityDlg(IAlarmEditor* editor, QWidget* parent = nullptr);
  ~CAlarmPriorityDlg() override;

  // The dialog's own table; the caller copies the definitions in and out.
  CAlarmTable m_alarms;
  int m_bShowHidden = 0;

  QTreeWidget* List() const { return m_list; }
  // Rebuilds the columns and rows from the table.
  void FillList();
  // The double click on the row (0-based).
  void EditRow(int row);

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void OnShowHidden();
  void OnDoubleClick();

  IAlarmEditor* m_editor;
  QTreeWidget* m_list = nullptr;
};

// Shows the dialog over the parent on a copy of the definitions; TRUE after OK, with the
// definitions edited.
bool RunAlarmPriorityDialog(CAlarmTable& definitions, IAlarmEditor* editor, QWidget* parent = nullptr);

}  // namespace vyd::mainprogram
