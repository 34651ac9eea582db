/*
 * Runs the scheduler's property sheet as a wizard of up to four pages: configuration, FIG files,
 * start time and activation day. The pages are members of the sheet and hold a reference to it, so
 * the FIG page reads the configuration and profile names straight from the configuration page, and
 * the times page takes the clock and the lead time from the sheet. RunSchedulerSheetWizard presets
 * the page members, runs the sheet and copies the members into a result when the user finishes.
 * Modes and presets must be in place before the sheet runs, because the pages read them in
 * OnInitDialog and OnSetActive. MakeViewSchedulerSheetRunner wraps this run for the views' sheet
 * interface.
 */
#include "mainprogram/ui/scheduler/SchedulerSheet.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <fstream>

#include "common/Format.h"
#include "common/QtText.h"
#include "common/StringUtil.h"
#include "mainprogram/config/Names.h"
#include "mainprogram/config/ProgramContext.h"
#include "mainprogram/config/SchedulerData.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/dialogs/FileDialogs.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"

namespace vyd::mainprogram {
namespace {

constexpr int kPageCx = 262;
constexpr int kPageCy = 148;

// Bitmap 131: a calendar leaf with a clock, in the top left corner of every page.
QPixmap PageBitmap() {
  QPixmap pixmap(40, 40);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
  p.setBrush(Qt::white);
  // The half-pixel coordinates put the one-pixel pen on pixel centres; on whole coordinates the
  // antialiasing would smear each line over two pixels.
  p.drawRect(QRectF(2.5, 6.5, 30, 28));
  p.setBrush(QColor(0xC0, 0x30, 0x30));
  p.drawRect(QRectF(2.5, 6.5, 30, 7));
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
  // Three rows of four day cells. The clock is drawn after them because it covers the lower right
  // ones: the last cell starts at x 26, y 28.5, inside the circle's box from 22.5 to 37.5.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) p.drawRect(QRectF(6.5 + c * 6.5, 17.5 + r * 5.5, 3, 3));
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(0xF0, 0xE0, 0x60));
  p.drawEllipse(QRectF(22.5, 22.5, 15, 15));
  p.drawLine(QPointF(30, 30), QPointF(30, 25));
  p.drawLine(QPointF(30, 30), QPointF(34, 31));
  return pixmap;
}

void AddBitmap(platform::DialogBuilder& b) {
  auto* label = new QLabel;
  label->setPixmap(PageBitmap());
  b.Control(label, platform::IDC_STATIC, 4, 4, 27, 27);
}

// The fallback is used only when no string can be loaded for the id; a loaded but empty string is
// returned as it is.
std::string StringOf(int id, const char* fallback) { return LoadMavrokString(id).value_or(fallback); }

// Does nothing when the page has no sheet or the sheet is not a wizard, so the pages can call it
// from OnSetActive without asking first.
void SetWizardButtonsOf(platform::PropertyPage& page, uint32_t flags) {
  if (platform::PropertySheet* sheet = page.Sheet(); sheet && sheet->IsWizard()) sheet->SetWizardButtons(flags);
}

// The value of the leading decimal digits (after blanks and a sign), as atoi reads it.
int LeadingNumber(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

// Checks both name parts before it builds the path and gives nullopt when either is refused, so
// callers must handle a missing path. An empty folder stands for the program folder. Folder
// "/data", profile "P1" and name "Morning" give "/data/P1/Morning.MKC", with the slash added only
// where the folder lacks one. The disk is not touched here.
std::optional<std::string> ConfigFilePath(const std::string& profile, const std::string& name,
                                          const std::string& folder) {
  if (!IsValidProfileName(profile) || !IsValidFileNamePart(name)) return std::nullopt;
  std::string base = folder.empty() ? ProgramFolder() : folder;
  if (!base.empty() && base.back() != '/') base += '/';
  return base + profile + "/" + name + ".MKC";
}

// ---- configuration page

CPPScheduleKonfiguration::CPPScheduleKonfiguration(CPSSchedulerCfg& sheet)
    : PropertyPage({IDD_SCHEDULE_KONFIGURATION, "Configuration", kPageCx, kPageCy}), m_sheet(sheet) {
  // A click on the check box switches the name field at once, without waiting for a data exchange.
  MapCommand(IDC_SCHED_END_OF_BROADCAST, [this] { EnableName(); });
  MapCommand(IDC_SCHED_BROWSE, [this] { OnBrowse(); });
}

void CPPScheduleKonfiguration::CreateControls(platform::DialogBuilder& b) {
  AddBitmap(b);
  b.Text("Configuration to activate:", 40, 14, 120, 8);
  b.Edit(IDC_SCHED_CONFIG_NAME, 40, 26, 150, 13);
  b.PushButton(IDC_SCHED_BROWSE, "Browse", 196, 26, 50, 14);
  b.CheckBox(IDC_SCHED_END_OF_BROADCAST, "End Of Broadcast", 40, 48, 100, 10);
  // two combo boxes of the template that the page does not use
  b.Combo(IDC_SCHED_UNUSED_COMBO1, 40, 70, 100, 60, platform::CBS_DROPDOWNLIST)->setVisible(false);
  b.Combo(IDC_SCHED_UNUSED_COMBO2, 146, 70, 100, 60, platform::CBS_DROPDOWNLIST)->setVisible(false);
}

void CPPScheduleKonfiguration::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_SCHED_CONFIG_NAME, m_strConfigName);
  platform::DDX_Check(dx, IDC_SCHED_END_OF_BROADCAST, m_bEndOfBroadcast);
}

// Reads the check box itself and not m_bEndOfBroadcast, which a click does not change until the
// next exchange. While there is no check box the name stays enabled.
void CPPScheduleKonfiguration::EnableName() {
  auto* check = GetDlgItemAs<QCheckBox>(IDC_SCHED_END_OF_BROADCAST);
  if (QWidget* name = GetDlgItem(IDC_SCHED_CONFIG_NAME)) name->setEnabled(!(check && check->isChecked()));
}

// Only Next is offered, since this page is added first. EnableName looks at the control's state,
// so it comes after the base class step.
bool CPPScheduleKonfiguration::OnSetActive() {
  SetWizardButtonsOf(*this, platform::PSWIZB_NEXT);
  const bool ok = PropertyPage::OnSetActive();
  EnableName();
  return ok;
}

// A set runFileChooser takes the place of the file dialog. A cancelled choice returns before the
// member is touched, so the earlier name stays.
void CPPScheduleKonfiguration::OnBrowse() {
  const std::string folder = ProgramFolder() + m_strProfileName;
  std::optional<std::string> chosen;
  if (runFileChooser)
    chosen = runFileChooser(folder, kConfigFilter);
  else
    chosen = RunFileOpenDialog(folder, kConfigFilter, {220}, this);
  if (!chosen) return;
  m_strConfigName = *chosen;
  UpdateData(false);
}

// Cuts the name at its first dot before looking for the file, because ConfigFilePath adds ".MKC"
// itself: "Morning.MKC" becomes "Morning". The cut changes the member, and OnWizardNext relies on
// that to show the shortened name. A name that ConfigFilePath refuses counts as missing.
bool CPPScheduleKonfiguration::ConfigFileExists() {
  const size_t dot = m_strConfigName.find('.');
  if (dot != std::string::npos) m_strConfigName.resize(dot);
  const std::optional<std::string> path = ConfigFilePath(m_strProfileName, m_strConfigName, m_sheet.m_strFolder);
  if (!path) return false;
  std::ifstream in(*path, std::ios::binary);
  return in.good();
}

// Returns 0 to go on and -1 to stay on the page. With End Of Broadcast ticked the fixed name
// replaces whatever was typed and no file is looked for. Otherwise the file must open, or the user
// gets a message and stays.
int CPPScheduleKonfiguration::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  if (m_bEndOfBroadcast) {
    m_strConfigName = std::string(kEndOfBroadcastName);
    UpdateData(false);
    return 0;
  }
  const bool exists = ConfigFileExists();
  if (!exists)
    platform::AfxMessageBox(platform::FormatString(StringOf(IDS_CONFIG_MISSING, kMsgConfigMissing), {m_strConfigName}),
                            platform::MB_OK);
  // Done for a missing file too, so the field shows the name without its extension, just as the
  // message named it.
  UpdateData(false);
  return exists ? 0 : -1;
}

// Puts in the same fixed name as OnWizardNext, for the case that the sheet is applied without
// passing through Next.
bool CPPScheduleKonfiguration::OnApply() {
  if (m_bEndOfBroadcast) m_strConfigName = std::string(kEndOfBroadcastName);
  return PropertyPage::OnApply();
}

// ---- FIG page

CPPScheduleFIGFiles::CPPScheduleFIGFiles(CPSSchedulerCfg& sheet)
    : PropertyPage({IDD_SCHEDULE_FIGFILES, "FIG Configuration", kPageCx, kPageCy}), m_sheet(sheet) {}

void CPPScheduleFIGFiles::CreateControls(platform::DialogBuilder& b) {
  AddBitmap(b);
  b.Text("Please select the FIG Files you want to activate:", 40, 8, 210, 8);
  m_list = b.Control(new QListWidget, IDC_SCHED_FIG_LIST, 40, 20, 212, 100);
  // itemChanged also fires when the code itself changes a row's tick or flags. Without the
  // m_bUpdating guard UpdateListState would call itself again from its own changes.
  QObject::connect(m_list, &QListWidget::itemChanged, m_list, [this] {
    if (!m_bUpdating) UpdateListState();
  });
  QObject::connect(m_list, &QListWidget::currentRowChanged, m_list, [this] {
    if (!m_bUpdating) UpdateListState();
  });
  b.Text("Selected FIC Capacity :", 40, 128, 80, 8);
  b.Text("", 122, 128, 30, 8, platform::SS_RIGHT, IDC_SCHED_FIG_SELECTED);
  b.Text("from", 156, 128, 18, 8);
  b.Text("", 176, 128, 30, 8, platform::SS_RIGHT, IDC_SCHED_FIG_CAPACITY);
  b.Text("Bytes/s", 210, 128, 40, 8);
}

void CPPScheduleFIGFiles::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_SCHED_FIG_SELECTED, m_strSelected);
  platform::DDX_Text(dx, IDC_SCHED_FIG_CAPACITY, m_strCapacity);
}

bool CPPScheduleFIGFiles::OnInitDialog() {
  // Formatted ahead of the base class step, so the capacity text is ready for the first exchange
  // that fills the labels.
  m_strCapacity = vyd::Format("%d", m_nFicCapacity);
  return PropertyPage::OnInitDialog();
}

// In reconfiguration mode there is no Back, and Finish or Next depends on whether this is the last
// page. The list is read anew on each activation, since the configuration name may have changed on
// the page before. The order matters: LoadFigFiles makes unticked rows, Fill ticks the selected
// ones, and UpdateListState then applies the capacity and the file limit.
bool CPPScheduleFIGFiles::OnSetActive() {
  if (m_bReconfigMode)
    SetWizardButtonsOf(*this, m_sheet.m_bFigPageLast ? platform::PSWIZB_FINISH : platform::PSWIZB_NEXT);
  else
    SetWizardButtonsOf(*this, platform::PSWIZB_BACK | platform::PSWIZB_NEXT);
  PropertyPage::OnSetActive();
  if (!LoadFigFiles()) return false;
  Fill();
  UpdateListState();
  return true;
}

// Reads the FIG list of the chosen configuration file into m_figFiles and makes one row for each
// entry. It returns false when the path is refused or the file does not open, with the list
// already emptied; a readable file without entries gives an empty list and true.
bool CPPScheduleFIGFiles::LoadFigFiles() {
  m_bUpdating = true;
  if (m_list) m_list->clear();
  m_bUpdating = false;
  m_figFiles.clear();
  const std::string& name = m_sheet.m_konfig.GetConfigName();
  const std::optional<std::string> path = ConfigFilePath(m_sheet.m_konfig.GetProfileName(), name, m_sheet.m_strFolder);
  if (!path) return false;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return false;
  int section = 0;
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string line(Trim(raw));
    // Drops blank and very short lines before the header tests. The shortest header looked for,
    // "[MCI]", has five characters and so still passes.
    if (line.size() <= 4) continue;
    if (EqualsNoCase(line, "[STREAM]")) { section = 1; continue; }
    if (EqualsNoCase(line, "[MCI]")) { section = 2; continue; }
    if (EqualsNoCase(line, "[LABEL]")) { section = 3; continue; }
    if (EqualsNoCase(line, "[FIGConfigData]")) { section = 5; continue; }
    // the FIG file blocks and the sections behind the list hold no list lines
    if (line.front() == '[') { section = 0; continue; }
    if (section != 5) continue;
    CFIGFileData fig;
    // A line that cannot be taken apart is passed over; it does not stop the reading.
    if (!fig.Fill(line, 1)) continue;
    m_figFiles.push_back(fig);
    // The entry named like the configuration itself is preselected on each load. If it was
    // selected already, this makes a duplicate, which goes when UpdateListState rebuilds the
    // selection from the ticked rows.
    if (EqualsNoCase(fig.GetName(), name)) m_selectedFigFiles.push_back(fig);
  }
  m_bUpdating = true;
  for (size_t i = 0; i < m_figFiles.size() && m_list; ++i) {
    // Giving the list as parent appends the row and hands it over to the list, which deletes it in
    // clear().
    auto* item = new QListWidgetItem(
        ToQString(vyd::Format("%s (%d)", m_figFiles[i].GetName().c_str(), m_figFiles[i].GetFigBps())), m_list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // The row keeps its index into m_figFiles, so ReadBack and CheckSelection find the entry
    // without taking the row text apart. The indexes hold until the next LoadFigFiles.
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  m_bUpdating = false;
  UpdateData(false);
  return true;
}

// Turns m_selectedFigFiles into ticks, starting from a list with no ticks. A selected name without
// a matching row ticks nothing and drops out at the next ReadBack.
void CPPScheduleFIGFiles::Fill() {
  if (!m_list) return;
  m_bUpdating = true;
  for (int i = 0; i < m_list->count(); ++i) m_list->item(i)->setCheckState(Qt::Unchecked);
  for (const CFIGFileData& f : m_selectedFigFiles) {
    const std::string name(Trim(f.GetName()));
    for (int i = 0; i < m_list->count(); ++i) {
      const std::string text = FromQString(m_list->item(i)->text());
      // The row text carries the rate behind the name, as in "News (120)", so only as many
      // characters as the name has are compared.
      if (text.size() >= name.size() && EqualsNoCase(text.substr(0, name.size()), name)) {
        m_list->item(i)->setCheckState(Qt::Checked);
        break;
      }
    }
  }
  m_bUpdating = false;
  UpdateData(false);
}

// Rebuilds the selection from the ticks, in row order and not in the order of ticking. Without a
// list the selection is left alone, so preset entries survive as long as the controls do not
// exist.
void CPPScheduleFIGFiles::ReadBack() {
  if (!m_list) return;
  CFIGFileList selected;
  for (int i = 0; i < m_list->count(); ++i) {
    const QListWidgetItem* item = m_list->item(i);
    if (item->checkState() != Qt::Checked) continue;
    const int index = item->data(Qt::UserRole).toInt();
    if (index >= 0 && static_cast<size_t>(index) < m_figFiles.size()) selected.push_back(m_figFiles[index]);
  }
  m_selectedFigFiles = selected;
}

// Adds up the ticked rates from the top and unticks a row that would go over the capacity; smaller
// rows below it can still fit. With a capacity of 1000 and ticked rates of 600, 500 and 300, the
// 500 is unticked (1100) and the sum ends at 900. A sum equal to the capacity is allowed. The
// return value tells whether one more file may be ticked, so a limit of 0 gives false.
bool CPPScheduleFIGFiles::CheckSelection() {
  int sum = 0;
  int checked = 0;
  if (m_list) {
    m_bUpdating = true;
    for (int i = 0; i < m_list->count(); ++i) {
      QListWidgetItem* item = m_list->item(i);
      if (item->checkState() != Qt::Checked) continue;
      const int index = item->data(Qt::UserRole).toInt();
      const int rate = index >= 0 && static_cast<size_t>(index) < m_figFiles.size() ? m_figFiles[index].GetFigBps() : 0;
      if (sum + rate > m_nFicCapacity) {
        item->setCheckState(Qt::Unchecked);
        continue;
      }
      sum += rate;
      ++checked;
    }
    m_bUpdating = false;
  }
  m_strSelected = vyd::Format("%d", sum);
  if (QWidget* label = GetDlgItem(IDC_SCHED_FIG_SELECTED)) platform::SetWindowText(label, m_strSelected);
  return checked < m_nMaxFigFiles;
}

// Brings ticks, enabling and selection into line after a change. CheckSelection can take ticks
// away, so the selection is read back a second time at the end; otherwise it would still hold the
// rows just unticked.
void CPPScheduleFIGFiles::UpdateListState() {
  ReadBack();
  const bool more = CheckSelection();
  if (m_list) {
    m_bUpdating = true;
    for (int i = 0; i < m_list->count(); ++i) {
      QListWidgetItem* item = m_list->item(i);
      // Ticked rows stay enabled at the limit, or the user could not untick one to choose another.
      // With a limit of 2 and two rows ticked, the others are disabled until one tick is removed.
      const bool enabled = item->checkState() == Qt::Checked || more;
      item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    }
    m_bUpdating = false;
  }
  ReadBack();
  UpdateData(false);
}

// Takes the ticks over before the page is left, so that the sheet's result sees the last state.
bool CPPScheduleFIGFiles::OnKillActive() {
  ReadBack();
  return PropertyPage::OnKillActive();
}

bool CPPScheduleFIGFiles::OnWizardFinish() {
  ReadBack();
  return UpdateData(true);
}

// ---- times page

CPPScheduleZeiten::CPPScheduleZeiten(CPSSchedulerCfg& sheet)
    : PropertyPage({IDD_SCHEDULE_ZEITEN, "Activation times", kPageCx, kPageCy}), m_sheet(sheet) {
  // Outside reconfiguration mode the picker may be set to any time; only in that mode is it held
  // to the lead time.
  MapNotify(IDC_SCHED_TIME_PICKER, DTN_DATETIMECHANGE, [this] {
    if (m_bReconfigMode) KeepStartAfterLead();
  });
}

CPPScheduleZeiten::~CPPScheduleZeiten() = default;

void CPPScheduleZeiten::CreateControls(platform::DialogBuilder& b) {
  AddBitmap(b);
  b.Text("Start time", 40, 16, 50, 8);
  b.Edit(IDC_SCHED_START_HOUR, 96, 14, 20, 12, platform::ES_NUMBER);
  b.Text("h", 118, 16, 8, 8);
  b.Edit(IDC_SCHED_START_MINUTE, 128, 14, 20, 12, platform::ES_NUMBER);
  b.Text("m", 150, 16, 8, 8);
  b.Edit(IDC_SCHED_START_SECOND, 160, 14, 20, 12, platform::ES_NUMBER);
  b.Text("s", 182, 16, 8, 8);
  auto* picker = new QDateTimeEdit;
  picker->setDisplayFormat("HH:mm:ss");
  // Local time, to match AtToday and the comparison with the sheet's clock in KeepStartAfterLead.
  picker->setTimeSpec(Qt::LocalTime);
  m_picker = b.Control(picker, IDC_SCHED_TIME_PICKER, 96, 32, 84, 13);
  // Passes the Qt signal on as the notification that the constructor mapped. It also fires when
  // the code sets the picker.
  QObject::connect(m_picker, &QDateTimeEdit::dateTimeChanged, m_picker,
                   [this] { SendCommand(IDC_SCHED_TIME_PICKER, DTN_DATETIMECHANGE); });
  b.Text("Stop time", 40, 56, 50, 8);
  b.Edit(IDC_SCHED_STOP_HOUR, 96, 54, 20, 12, platform::ES_NUMBER);
  b.Text("h", 118, 56, 8, 8);
  b.Edit(IDC_SCHED_STOP_MINUTE, 128, 54, 20, 12, platform::ES_NUMBER);
  b.Text("m", 150, 56, 8, 8);
  b.Edit(IDC_SCHED_STOP_SECOND, 160, 54, 20, 12, platform::ES_NUMBER);
  b.Text("s", 182, 56, 8, 8);
  // the template's own OK and Cancel (they run the page's OK and Cancel steps, which do
  // nothing); the sheet's buttons stand for them
  b.PushButton(platform::IDOK, "OK", 200, 110, 50, 14)->setVisible(false);
  b.PushButton(platform::IDCANCEL, "Cancel", 200, 128, 50, 14)->setVisible(false);
}

// The picker shows only a time but holds a full date. The date comes from the sheet's clock, so a
// clock given to the sheet decides what today is.
QDateTime CPPScheduleZeiten::AtToday(int hour, int minute, int second) const {
  const QDateTime now = QDateTime::fromSecsSinceEpoch(m_sheet.Now());
  return QDateTime(now.date(), QTime(hour, minute, second));
}

void CPPScheduleZeiten::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_SCHED_START_MINUTE, m_nStartMinute);
  // The limits are those of a clock time: 0 to 59 for minutes and seconds, 0 to 23 for hours.
  platform::DDV_MinMaxInt(dx, m_nStartMinute, 0, 59);
  platform::DDX_Text(dx, IDC_SCHED_START_HOUR, m_nStartHour);
  platform::DDV_MinMaxInt(dx, m_nStartHour, 0, 23);
  platform::DDX_Text(dx, IDC_SCHED_START_SECOND, m_nStartSecond);
  platform::DDV_MinMaxInt(dx, m_nStartSecond, 0, 59);
  platform::DDX_Text(dx, IDC_SCHED_STOP_HOUR, m_nStopHour);
  platform::DDV_MinMaxInt(dx, m_nStopHour, 0, 23);
  platform::DDX_Text(dx, IDC_SCHED_STOP_MINUTE, m_nStopMinute);
  platform::DDV_MinMaxInt(dx, m_nStopMinute, 0, 59);
  platform::DDX_Text(dx, IDC_SCHED_STOP_SECOND, m_nStopSecond);
  platform::DDV_MinMaxInt(dx, m_nStopSecond, 0, 59);
  if (!m_picker) return;
  if (dx.SaveAndValidate()) {
    // the start is the picker's, whatever the edits hold
    const QTime t = m_picker->dateTime().time();
    m_nStartHour = t.hour();
    m_nStartMinute = t.minute();
    m_nStartSecond = t.second();
  } else {
    // One bad part resets the whole time: 24:10:05 is shown as 00:00:00 and not as 00:10:05.
    const QTime t(m_nStartHour, m_nStartMinute, m_nStartSecond);
    m_picker->setDateTime(AtToday(t.isValid() ? m_nStartHour : 0, t.isValid() ? m_nStartMinute : 0,
                                  t.isValid() ? m_nStartSecond : 0));
  }
}

// Reconfiguration mode must be set before the dialog is initialised, as the timer is made only
// here. Once a second it pushes the start on, so that a page left open does not fall below the
// lead time.
bool CPPScheduleZeiten::OnInitDialog() {
  if (m_bReconfigMode) {
    if (platform::PropertySheet* sheet = Sheet())
      if (QPushButton* finish = sheet->Button(platform::ID_WIZFINISH)) finish->setText("Reconfig");
    m_timer = new QTimer(this);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { KeepStartAfterLead(); });
    m_timer->start(1000);
  }
  return PropertyPage::OnInitDialog();
}

// In reconfiguration mode each activation sets the start anew to the present time plus
// "MaxMciTime" seconds, in place of any earlier value: at 10:00:00 with the default of 120 it
// becomes 10:02:00. Finish is offered because the wizard ends here in this mode, and Back only
// when there is another page. Outside this mode the preset time is kept and Next is offered.
bool CPPScheduleZeiten::OnSetActive() {
  if (m_bReconfigMode) {
    const std::time_t t = m_sheet.Now() + m_sheet.Profile().GetProfileInt("Scheduler", "MaxMciTime", 120);
    std::tm tm{};
    localtime_r(&t, &tm);
    m_nStartHour = m_nStopHour = tm.tm_hour;
    m_nStartMinute = m_nStopMinute = tm.tm_min;
    m_nStartSecond = m_nStopSecond = tm.tm_sec;
    const bool single = Sheet() && Sheet()->GetPageCount() == 1;
    SetWizardButtonsOf(*this, single ? platform::PSWIZB_FINISH : platform::PSWIZB_BACK | platform::PSWIZB_FINISH);
    if (Sheet())
      if (QPushButton* finish = Sheet()->Button(platform::ID_WIZFINISH)) finish->setText("Reconfig");
    PropertyPage::OnSetActive();
    // Carries the newly computed time from the members into the edits and the picker; a later save
    // reads the start from the picker.
    UpdateData(false);
    return true;
  }
  SetWizardButtonsOf(*this, platform::PSWIZB_BACK | platform::PSWIZB_NEXT);
  return PropertyPage::OnSetActive();
}

void CPPScheduleZeiten::KeepStartAfterLead() {
  if (!m_bReconfigMode || !m_picker) return;
  const std::time_t now = m_sheet.Now();
  const int64_t d = static_cast<int64_t>(m_picker->dateTime().toSecsSinceEpoch()) - static_cast<int64_t>(now);
  // With a lead of 65 s at 12:00:00, a start of 12:00:30 (d = 30) or 11:30:00 (d = -1800) moves to
  // 12:01:05. A start of 10:00:00 (d = -7200) is more than 59 minutes back and stays. Setting the
  // picker raises its change signal again, but d then equals the lead and the test ends the round.
  if (d >= -59 * 60 && d < static_cast<int64_t>(m_sheet.m_tsLead))
    m_picker->setDateTime(QDateTime::fromSecsSinceEpoch(now + m_sheet.m_tsLead));
}

bool CPPScheduleZeiten::OnKillActive() { return PropertyPage::OnKillActive(); }

// Finish goes through only when the exchange accepts the values; the same call takes the start
// from the picker.
bool CPPScheduleZeiten::OnWizardFinish() { return UpdateData(true); }

// ---- days page

CPPScheduleTage::CPPScheduleTage(CPSSchedulerCfg& sheet)
    : PropertyPage({IDD_SCHEDULE_TAGE, "Activation types", kPageCx, kPageCy}), m_sheet(sheet) {
  // Choosing daily takes the controls over at once. Kind 0 needs neither weekday nor date, so this
  // exchange raises no message.
  MapCommand(IDC_SCHED_DAILY, [this] { UpdateData(true); });
}

// The combo box starts with Monday at 0, while the weekday numbers start with Sunday at 1. Index
// 3, "thursdays", gives 5, and index 6, "sundays", gives 1. Anything else, such as the -1 of an
// empty choice, gives -1.
int CPPScheduleTage::WeekdayOfIndex(int index) {
  if (index >= 0 && index <= 5) return index + 2;
  if (index == 6) return 1;
  return -1;
}

// The reverse of WeekdayOfIndex: 2 to 7 give 0 to 5, and 1 gives 6. An unknown weekday gives -1,
// which leaves the combo box without a choice.
int CPPScheduleTage::IndexOfWeekday(int weekday) {
  if (weekday >= 2 && weekday <= 7) return weekday - 2;
  if (weekday == 1) return 6;
  return -1;
}

int CPPScheduleTage::GetWeekday() const { return WeekdayOfIndex(m_nWeekdayIndex); }
void CPPScheduleTage::SetWeekday(int weekday) { m_nWeekdayIndex = IndexOfWeekday(weekday); }

void CPPScheduleTage::CreateControls(platform::DialogBuilder& b) {
  AddBitmap(b);
  b.GroupBox("Activation", 40, 8, 212, 84);
  // WS_GROUP opens the radio group. DDX_Radio counts from this button, so the order of the three
  // buttons fixes m_nKind: 0 daily, 1 weekly, 2 once.
  b.RadioButton(IDC_SCHED_DAILY, "daily", 50, 22, 60, 10, platform::WS_GROUP);
  b.RadioButton(IDC_SCHED_WEEKLY, "weekly", 50, 42, 60, 10);
  b.RadioButton(IDC_SCHED_ONCE, "once (DD.MM)", 50, 62, 70, 10);
  // The order of the entries must stay as it is, because WeekdayOfIndex and IndexOfWeekday work on
  // the positions.
  b.Combo(IDC_SCHED_WEEKDAY, 124, 40, 90, 90, platform::CBS_DROPDOWNLIST,
          {"mondays", "tuesdays", "wednesdays", "thursdays", "fridays", "saturdays", "sundays"});
  b.Edit(IDC_SCHED_DATE, 124, 60, 40, 12);
}

void CPPScheduleTage::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Radio(dx, IDC_SCHED_DAILY, m_nKind);
  platform::DDX_CBIndex(dx, IDC_SCHED_WEEKDAY, m_nWeekdayIndex);
  platform::DDX_Text(dx, IDC_SCHED_DATE, m_strDate);
  // The checks below are for values taken from the controls; filling the controls must not raise
  // messages.
  if (!dx.SaveAndValidate()) return;
  // Names the control at fault first, then shows the message and fails the exchange, so that
  // UpdateData reports the refusal to its caller.
  auto refuse = [&](int control, int id, const char* text) {
    dx.PrepareCtrl(control);
    platform::AfxMessageBox(StringOf(id, text), platform::MB_OK | platform::MB_ICONERROR);
    dx.Fail();
  };
  if (m_nKind == 1 && m_nWeekdayIndex < 0) refuse(IDC_SCHED_WEEKDAY, IDS_ENTER_WEEKDAY, kMsgEnterWeekday);
  if (m_nKind == 2) {
    // The text is split at the first dot: "24.12" gives day 24 and month 12, and "24.12.2030"
    // gives the same, as reading stops at the second dot. A part without leading digits reads as 0
    // and is refused by the range test.
    const size_t dot = m_strDate.find('.');
    if (dot == std::string::npos) refuse(IDC_SCHED_DATE, IDS_DATE_SEPARATOR, kMsgDateSeparator);
    m_nDay = LeadingNumber(m_strDate.substr(0, dot));
    if (m_nDay < 1 || m_nDay > 31) refuse(IDC_SCHED_DATE, IDS_ILLEGAL_DAY, kMsgIllegalDay);
    m_nMonth = LeadingNumber(m_strDate.substr(dot + 1));
    if (m_nMonth < 1 || m_nMonth > 12) refuse(IDC_SCHED_DATE, IDS_ILLEGAL_MONTH, kMsgIllegalMonth);
  }
}

bool CPPScheduleTage::OnSetActive() {
  SetWizardButtonsOf(*this, platform::PSWIZB_BACK | platform::PSWIZB_FINISH);
  // The text is made again from the numbers, so a date typed as "5.6" comes back as "05.06".
  if (m_nKind == 2) m_strDate = vyd::Format("%02d.%02d", m_nDay, m_nMonth);
  PropertyPage::OnSetActive();
  UpdateData(false);
  return true;
}

bool CPPScheduleTage::OnKillActive() { return PropertyPage::OnKillActive(); }

// Tests the chosen kind once more after the exchange, so Finish needs a weekday for weekly and a
// day and month in range for once; daily needs nothing further.
bool CPPScheduleTage::OnWizardFinish() {
  if (!UpdateData(true)) return false;
  if (m_nKind == 1) return m_nWeekdayIndex >= 0;
  if (m_nKind == 2) return m_nDay >= 1 && m_nDay <= 31 && m_nMonth >= 1 && m_nMonth <= 12;
  return true;
}

// ---- the sheet

CPSSchedulerCfg::CPSSchedulerCfg(const std::string& caption, QWidget* parent, IProgramProfile* profile,
                                 platform::Clock* clock)
    : PropertySheet(caption, parent),
      m_konfig(*this),
      m_figs(*this),
      m_zeiten(*this),
      m_tage(*this),
      m_profile(profile ? *profile : ProgramProfile()),
      m_clock(clock) {
  // The order of these calls fixes the page indexes that SchedulerSheetRun::removedPages uses: 0
  // configuration, 1 FIG files, 2 times, 3 days.
  AddPage(&m_konfig);
  AddPage(&m_figs);
  AddPage(&m_zeiten);
  AddPage(&m_tage);
  // Five seconds are added to the least time from the settings: the default of 60 gives a lead of
  // 65 seconds.
  m_tsLead = m_profile.GetProfileInt("Scheduler", "MinMciTime", 60) + 5;
  m_bFigPageLast = false;
}

CPSSchedulerCfg::CPSSchedulerCfg(int captionId, QWidget* parent, IProgramProfile* profile, platform::Clock* clock)
    : CPSSchedulerCfg(LoadMavrokString(captionId).value_or(""), parent, profile, clock) {}

// The index test skips pages that were already taken out through removedPages.
CPSSchedulerCfg::~CPSSchedulerCfg() {
  // the pages are members: they leave the sheet before they go
  for (platform::PropertyPage* page : {static_cast<platform::PropertyPage*>(&m_tage),
                                       static_cast<platform::PropertyPage*>(&m_zeiten),
                                       static_cast<platform::PropertyPage*>(&m_figs),
                                       static_cast<platform::PropertyPage*>(&m_konfig)})
    if (GetPageIndex(page) >= 0) RemovePage(page);
}

// The clock is looked up on each call; without one given to the sheet the default clock is used.
std::time_t CPSSchedulerCfg::Now() const {
  platform::Clock& clock = m_clock ? *m_clock : platform::DefaultClock();
  return clock.UnixTime();
}

// Gives nullopt unless the wizard ends with Finish. A given runModal takes the place of DoModal
// and receives the fully preset sheet, so it can set the page members and return a result code
// itself.
std::optional<SchedulerSheetResult> RunSchedulerSheetWizard(const SchedulerSheetRun& run, QWidget* parent,
                                                            std::function<int(CPSSchedulerCfg&)> runModal,
                                                            IProgramProfile* profile, platform::Clock* clock) {
  CPSSchedulerCfg sheet(run.title, parent, profile, clock);
  sheet.SetWizardMode();
  // Each index applies to the sheet as the earlier removals left it, so several must come highest
  // first: {3, 0} takes out the days and configuration pages. A removed page remains a member, and
  // its values can still be set and read below.
  for (int index : run.removedPages) sheet.RemovePage(index);
  sheet.m_konfig.SetConfigName(run.configName);
  sheet.m_konfig.SetProfileName(run.profileName);
  sheet.m_figs.m_nMaxFigFiles = run.maxFigFiles;
  sheet.m_figs.m_nFicCapacity = run.ficCapacity;
  std::tm tm{};
  // The proposed time becomes local clock time and presets both start and stop. In reconfiguration
  // mode the times page replaces it when it is activated.
  localtime_r(&run.proposed, &tm);
  sheet.m_zeiten.m_nStartHour = sheet.m_zeiten.m_nStopHour = tm.tm_hour;
  sheet.m_zeiten.m_nStartMinute = sheet.m_zeiten.m_nStopMinute = tm.tm_min;
  sheet.m_zeiten.m_nStartSecond = sheet.m_zeiten.m_nStopSecond = tm.tm_sec;
  if (run.reconfigurationMode) {
    sheet.m_zeiten.SetReconfigMode(true);
    sheet.m_figs.SetReconfigMode(true);
  }
  sheet.m_bFigPageLast = run.figPageLast;
  const int result = runModal ? runModal(sheet) : sheet.DoModal();
  if (result != platform::ID_WIZFINISH) return std::nullopt;
  SchedulerSheetResult r;
  r.hour = sheet.m_zeiten.m_nStartHour;
  r.minute = sheet.m_zeiten.m_nStartMinute;
  r.second = sheet.m_zeiten.m_nStartSecond;
  r.configName = sheet.m_konfig.GetConfigName();
  r.profileName = sheet.m_konfig.GetProfileName();
  r.endOfBroadcast = sheet.m_konfig.m_bEndOfBroadcast != 0;
  for (const CFIGFileData& f : sheet.m_figs.m_selectedFigFiles) r.figFiles.push_back(f.GetName());
  return r;
}

}  // namespace vyd::mainprogram

namespace vyd::mainprogram {

// The returned function keeps the bare parent pointer, so the parent must outlive it.
std::function<std::optional<IViewSheets::SchedulerChoice>(const IViewSheets::SchedulerSheet&)>
MakeViewSchedulerSheetRunner(std::function<int()> maxFigFiles, QWidget* parent) {
  return [maxFigFiles = std::move(maxFigFiles), parent](const IViewSheets::SchedulerSheet& request)
             -> std::optional<IViewSheets::SchedulerChoice> {
    SchedulerSheetRun run;
    run.title = request.title;
    run.removedPages = request.removedPages;
    run.configName = request.configName;
    run.profileName = request.profileName;
    run.proposed = request.proposed;
    run.reconfigurationMode = request.reconfigurationMode;
    run.figPageLast = request.figPageLast;
    run.ficCapacity = request.ficCapacity;
    // Asked at each request, so a changed limit takes effect with the next sheet. Without a
    // function the limit is 0, and rows that are not ticked stay disabled.
    run.maxFigFiles = maxFigFiles ? maxFigFiles() : 0;
    const std::optional<SchedulerSheetResult> result = RunSchedulerSheetWizard(run, parent);
    if (!result) return std::nullopt;
    IViewSheets::SchedulerChoice choice;
    choice.hour = result->hour;
    choice.minute = result->minute;
    choice.second = result->second;
    // End of broadcast reaches the caller through this name, as the configuration page puts
    // kEndOfBroadcastName there; the separate flag and the profile name are not passed on.
    choice.itemName = result->configName;
    choice.figFiles = result->figFiles;
    return choice;
  };
}

}  // namespace vyd::mainprogram
