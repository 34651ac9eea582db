/*
 * Lets the user change alarm priorities on a private copy of the definitions, which goes back to
 * the caller only on OK. RunAlarmPriorityDialog fills that copy before the modal run, and FillList
 * turns it into filtered rows. A double click passes through the dialog's command map to EditRow,
 * which asks the editor for a priority, stores it and rebuilds the list.
 */
#include "mainprogram/ui/AlarmPriorityDlg.h"

#include <QHeaderView>

#include "common/Format.h"
#include "common/QtText.h"
#include "platform/ui/DataExchange.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {

namespace {

// The alarm number is kept as item data, so EditRow needs neither the padded text nor the row
// position, which shifts with the filter.
constexpr int kNumberRole = Qt::UserRole;
// The column widths of the list, in pixels as the list gives them.
constexpr int kColumnWidths[] = {0, 60, 305};

}  // namespace

CAlarmPriorityDlg::CAlarmPriorityDlg(IAlarmEditor* editor, QWidget* parent)
    : Dialog({IDD_ALARM_PRIORITY, "Alarm Priority Configuration", 236, 196}, parent), m_editor(editor) {
  MapCommand(IDC_SHOW_HIDDEN, [this] { OnShowHidden(); });
  MapNotify(IDC_ALARM_LIST, NM_DBLCLK, [this] { OnDoubleClick(); });
}

CAlarmPriorityDlg::~CAlarmPriorityDlg() { DestroyControls(); }

void CAlarmPriorityDlg::CreateControls(platform::DialogBuilder& b) {
  m_list = new QTreeWidget(this);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);  // full-row selection
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setAllColumnsShowFocus(true);
  m_list->setUniformRowHeights(true);
  // A minimum of 0 permits the zero width that hides the number column.
  m_list->header()->setMinimumSectionSize(0);
  m_list->header()->setStretchLastSection(false);
  m_list->header()->setSectionsMovable(false);
  // The Qt signal is turned into the dialog's own notification, so it reaches the handler mapped
  // in the constructor.
  QObject::connect(m_list, &QTreeWidget::itemDoubleClicked, this,
                   [this](QTreeWidgetItem*, int) { SendCommand(IDC_ALARM_LIST, NM_DBLCLK); });
  b.Control(m_list, IDC_ALARM_LIST, 7, 7, 222, 158, platform::WS_TABSTOP);
  b.CheckBox(IDC_SHOW_HIDDEN, "Show hidden alarms", 7, 175, 110, 10);
  b.PushButton(platform::IDOK, "OK", 123, 174, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 179, 174, 50, 14);
}

void CAlarmPriorityDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, IDC_SHOW_HIDDEN, m_bShowHidden);
}

bool CAlarmPriorityDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  FillList();
  return true;
}

void CAlarmPriorityDlg::FillList() {
  if (!m_list) return;
  m_list->clear();
  m_list->setColumnCount(3);
  m_list->setHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Priority"), QStringLiteral("Name")});
  for (int c = 0; c < 3; ++c) m_list->header()->resizeSection(c, kColumnWidths[c]);
  // Rows need a priority strictly above this limit. With the box off, a normal alarm (2) is
  // skipped and an A alarm (3) is listed.
  const int above = m_bShowHidden ? kPrioritySuppressed : kPriorityNormal;
  for (int n = 1; n < CAlarmTable::kAlarmCount; ++n) {
    if (m_alarms.GetPriority(n) <= above) continue;
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(0, ToQString(vyd::Format("%3d", n)));
    item->setText(1, ToQString(vyd::Format("   %c", m_alarms.GetPriorityClass(n))));
    item->setText(2, ToQString(m_alarms.GetName(n)));
    item->setData(0, kNumberRole, n);
  }
}

// The check box must be read into m_bShowHidden first, because FillList filters by that member.
void CAlarmPriorityDlg::OnShowHidden() {
  UpdateData(true);
  FillList();
  UpdateData(false);
}

void CAlarmPriorityDlg::OnDoubleClick() {
  if (!m_list) return;
  if (QTreeWidgetItem* item = m_list->currentItem()) EditRow(m_list->indexOfTopLevelItem(item));
}

void CAlarmPriorityDlg::EditRow(int row) {
  QTreeWidgetItem* item = m_list ? m_list->topLevelItem(row) : nullptr;
  if (!item || !m_editor) return;
  const int n = item->data(0, kNumberRole).toInt();
  if (n < 1 || n >= CAlarmTable::kAlarmCount) return;
  const std::optional<int> priority = m_editor->EditPriority(n, m_alarms.GetPriority(n), m_alarms.GetName(n));
  if (!priority) return;
  m_alarms.SetPriority(n, *priority);
  // The rebuild deletes every item, so `item` is invalid afterwards. An A alarm set to normal
  // drops out of the list while hidden alarms are off.
  FillList();
}

bool RunAlarmPriorityDialog(CAlarmTable& definitions, IAlarmEditor* editor, QWidget* parent) {
  CAlarmPriorityDlg dialog(editor, parent);
  // The copy must precede DoModal, since OnInitDialog already fills the list from it.
  dialog.m_alarms.CopyDefinitions(definitions);
  if (dialog.DoModal() != platform::IDOK) return false;
  definitions.CopyDefinitions(dialog.m_alarms);
  return true;
}

}  // namespace vyd::mainprogram
