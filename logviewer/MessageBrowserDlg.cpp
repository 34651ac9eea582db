/*
 * Runs the dialog that picks a log, filters it and prints it. The controls send commands to the
 * On... handlers, which bring the members up to date through DoDataExchange and then call LoadLog
 * or FillList. LoadLog reads the lines into lines_ and ends in FillList, which builds the model's
 * rows from them and the selected categories; a filter change calls FillList alone and does not
 * read the file again. The model's rows refer to lines_, so they are cleared before each read.
 */
#include "logviewer/MessageBrowserDlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

#include "common/Cp1252.h"
#include "common/QtText.h"
#include "logviewer/AboutDlg.h"
#include "logviewer/DayLogFile.h"
#include "logviewer/LogListPrintJob.h"
#include "logviewer/ProgramIcon.h"
#include "platform/MessageService.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/WaitCursor.h"

namespace vyd::logviewer {
namespace {

using platform::DataExchange;

// std::tm counts years from 1900 and months from 0: 5 March 2024 becomes year 124, month 2, day 5.
// The fields not set here stay 0.
std::tm ToTm(const platform::SystemTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_wday = t.dayOfWeek;
  return tm;
}

// The date picker and the day: the date is exchanged, the time of day stays.
void DDX_DateTimeCtrl(DataExchange& dx, int id, platform::SystemTime& day) {
  auto* picker = qobject_cast<QDateEdit*>(dx.PrepareCtrl(id));
  if (!picker) platform::ControlOfWrongKind(dx, id);
  if (dx.SaveAndValidate()) {
    const QDate d = picker->date();
    day.year = d.year();
    day.month = d.month();
    day.day = d.day();
    // Qt numbers the days from Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves
    // the others, as in std::tm.
    day.dayOfWeek = d.dayOfWeek() % 7;
  } else {
    picker->setDate(QDate(day.year, day.month, day.day));
  }
}

// The drive and folder of a path, as _splitpath gives them ("" for a bare name).
std::string FolderOf(const std::string& path) {
  // The slash is kept: "/data/logs/a.txt" gives "/data/logs/".
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

CMessageBrowserDlg::CMessageBrowserDlg(std::filesystem::path stationFolder, QWidget* parent)
    : Dialog({102, "Message Browser", 473, 270, "MS Sans Serif", 8, true}, parent),
      m_day(platform::DefaultClock().LocalTime()),
      folder_(std::move(stationFolder)),
      settings_("Lanthe"),
      model_(new LogListModel(this)),
      chooser_(platform::RunFileDialog) {
  // Both radio buttons share one handler, because OnMode reads the chosen mode from the controls.
  MapCommand(IDC_DAY, [this] { OnMode(); });
  MapCommand(IDC_FILE, [this] { OnMode(); });
  MapNotify(IDC_DAY_PICKER, DTN_DATETIMECHANGE, [this] { OnDateChange(); });
  MapCommand(IDC_BROWSE, [this] { OnBrowse(); });
  MapCommand(IDC_RELOAD, [this] { OnReload(); });
  MapNotify(IDC_FILTER, LBN_SELCHANGE, [this] { OnFilterChange(); });
  MapCommand(IDC_PRINT, [this] { OnPrint(); });
  // Close (2) is the dialog's Cancel: the dialog ends, and with it the program.

  auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  QObject::connect(menuKey, &QShortcut::activated, this, [this] {
    if (systemMenu_) systemMenu_->popup(mapToGlobal(QPoint(0, 0)));
  });
}

// The destructor body runs before the members are destroyed. Child widgets left to the QWidget
// destructor would go only after lines_ and settings_ were gone.
CMessageBrowserDlg::~CMessageBrowserDlg() { DestroyControls(); }

void CMessageBrowserDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.GroupBox("Logfile Selection", 7, 4, 252, 60);
  // WS_GROUP on the first button opens the radio group; the position within it is the value of
  // m_nMode, 0 for Day and 1 for File.
  b.RadioButton(IDC_DAY, "Day", 15, 18, 36, 10, WS_GROUP | WS_TABSTOP);
  b.RadioButton(IDC_FILE, "File", 15, 40, 36, 10);
  day_ = new QDateEdit(this);
  day_->setCalendarPopup(true);
  day_->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
  QObject::connect(day_, &QDateEdit::dateChanged, this, [this] { SendCommand(IDC_DAY_PICKER, DTN_DATETIMECHANGE); });
  b.Control(day_, IDC_DAY_PICKER, 55, 16, 140, 14, WS_TABSTOP);
  b.PushButton(IDC_RELOAD, "Reload", 202, 16, 50, 14);
  b.Edit(IDC_PATH, 55, 38, 140, 14);
  b.PushButton(IDC_BROWSE, "Browse", 202, 38, 50, 14);

  b.GroupBox("Message Filter", 266, 4, 146, 60);
  filter_ = new QListWidget(this);
  filter_->setSelectionMode(QAbstractItemView::MultiSelection);
  filter_->setUniformItemSizes(true);
  filter_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QObject::connect(filter_, &QListWidget::itemSelectionChanged, this,
                   [this] { SendCommand(IDC_FILTER, LBN_SELCHANGE); });
  b.Control(filter_, IDC_FILTER, 273, 13, 132, 47, WS_TABSTOP);

  b.PushButton(IDC_PRINT, "Print", 419, 8, 48, 14);
  b.PushButton(IDCANCEL, "Close", 419, 26, 48, 14);

  list_ = new QTableView(this);
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(false);
  list_->setWordWrap(false);
  list_->setTabKeyNavigation(false);
  list_->setCornerButtonEnabled(false);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Row height is set from the font below; the low minimum keeps the style's own minimum from
  // making the rows taller.
  list_->verticalHeader()->setMinimumSectionSize(1);
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 3);
  list_->horizontalHeader()->setSectionsClickable(false);
  list_->horizontalHeader()->setHighlightSections(false);
  list_->horizontalHeader()->setStretchLastSection(false);
  // The same minimum as in ResizeList, so the header does not widen a Message column that has
  // shrunk to it.
  list_->horizontalHeader()->setMinimumSectionSize(kMinMessageWidth);
  list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // the selection stays visible while the focus is elsewhere
  QPalette palette = list_->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  list_->setPalette(palette);
  b.Control(list_, IDC_LIST, 7, 70, 459, 193, WS_TABSTOP);
}

void CMessageBrowserDlg::DoDataExchange(DataExchange& dx) {
  // One function serves both directions: UpdateData(true) carries the controls into the members,
  // UpdateData(false) the members into the controls.
  platform::DDX_Radio(dx, IDC_DAY, m_nMode);
  DDX_DateTimeCtrl(dx, IDC_DAY_PICKER, m_day);
  platform::DDX_Text(dx, IDC_PATH, m_path);
}

bool CMessageBrowserDlg::OnInitDialog() {
  Dialog::OnInitDialog();  // shows the members: the mode, the day, the path
  MakeSystemMenu();
  setWindowIcon(ProgramIcon());
  // The order matters from here on. LoadLog ends in FillList, which reads the filter's selection,
  // so the filter is filled first. SetupColumns empties the model, so it has to come before the
  // load, and ResizeList computes the Message width from the widths of the other columns.
  FillFilterList();
  SetupColumns();
  LoadLog();
  ResizeList();
  EnableControls();
  return true;
}

void CMessageBrowserDlg::MakeSystemMenu() {
  // A second call replaces the menu; on the first the pointer is null and the delete does nothing.
  delete systemMenu_;
  systemMenu_ = new QMenu(this);
  QAction* close = systemMenu_->addAction(QStringLiteral("&Close"));
  // The object name carries the command id in decimal, "61536" for SC_CLOSE, so an action can be
  // found without its text.
  close->setObjectName(QString::number(SC_CLOSE));
  QObject::connect(close, &QAction::triggered, this, [this] { OnSysCommand(SC_CLOSE); });
  const std::string about = kAboutMenuText;  // string 101
  if (!about.empty()) {
    systemMenu_->addSeparator();
    QAction* entry = systemMenu_->addAction(ToQString(about));
    entry->setObjectName(QString::number(IDM_ABOUTBOX));
    QObject::connect(entry, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
  }
}

void CMessageBrowserDlg::contextMenuEvent(QContextMenuEvent* event) {
  // on the dialog itself or a frame of it, not on its lists and fields
  QWidget* under = childAt(event->pos());
  // childAt gives null on the dialog's free space. Group boxes count as free space too, while
  // other controls keep the right button for themselves.
  if (systemMenu_ && (!under || qobject_cast<QGroupBox*>(under))) systemMenu_->popup(event->globalPos());
}

void CMessageBrowserDlg::OnSysCommand(int id) {
  // Windows uses the low four bits of a system command internally, so they are masked off before
  // comparing: 0xF063 counts as SC_CLOSE, 0xF060.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about(this);
    about.DoModal();
  } else if ((id & 0xFFF0) == SC_CLOSE) {
    close();
  }
}

// Restores the saved selection. With the signals on, the first setSelected would already reach
// OnFilterChange, which would save a half-restored selection over the stored one and refill the
// list.
void CMessageBrowserDlg::FillFilterList() {
  const QSignalBlocker quiet(filter_);  // the program's own selection is no operator's change
  filter_->clear();
  for (std::string_view entry : kFilterEntries) filter_->addItem(ToQString(entry));
  const std::array<bool, kFilterEntryCount> selected = ReadFilterSelection(settings_);
  for (int i = 0; i < kFilterEntryCount; ++i) filter_->item(i)->setSelected(selected[static_cast<size_t>(i)]);
}

std::array<bool, kFilterEntryCount> CMessageBrowserDlg::FilterSelection() const {
  std::array<bool, kFilterEntryCount> selected{};
  // An entry the list box does not hold counts as not selected, so the call also works before the
  // list is filled.
  for (int i = 0; i < kFilterEntryCount && i < filter_->count(); ++i)
    selected[static_cast<size_t>(i)] = filter_->item(i)->isSelected();
  return selected;
}

void CMessageBrowserDlg::SetupColumns() {
  model_->SetColumns(std::vector<std::string>(kColumnHeadings.begin(), kColumnHeadings.end()));
  // The model has as many columns as headings, so the widths can be set only after the headings
  // are in.
  for (size_t i = 0; i < kColumnWidths.size(); ++i) list_->setColumnWidth(static_cast<int>(i), kColumnWidths[i]);
}

void CMessageBrowserDlg::EnableControls() {
  // Works from m_nMode, not from the radio buttons, so the member has to be up to date before the
  // call.
  day_->setEnabled(m_nMode == 0);
  GetDlgItem(IDC_PATH)->setEnabled(m_nMode == 1);
  GetDlgItem(IDC_BROWSE)->setEnabled(m_nMode == 1);
}

bool CMessageBrowserDlg::ReadLogFile(const std::filesystem::path& path) {
  model_->Clear();  // the rows refer to the lines about to go
  // False tells LoadLog to try the day's next candidate; in File mode the result is not looked at.
  return lines_.ReadLogFile(path);
}

void CMessageBrowserDlg::LoadLog() {
  if (m_nMode == 0) {
    // The candidates are tried in the order given, and the first one that can be read ends the
    // search.
    for (const std::filesystem::path& candidate : DayLogCandidates(folder_, ToTm(m_day)))
      if (ReadLogFile(candidate)) break;
  } else {
    // The path comes from the field, not from m_path, so a path typed by hand counts as well. The
    // field's text is Windows-1252 and is converted before it becomes a file path: "ü" is the one
    // byte FC there and the two bytes C3 BC in UTF-8.
    const std::string path = platform::GetWindowText(GetDlgItem(IDC_PATH));
    ReadLogFile(std::filesystem::path(Cp1252ToUtf8(path)));
  }
  // No target is passed, so after a load no row is selected.
  FillList();
}

// Rebuilds the rows from the lines already read. The model's reset drops the view's selection, so
// a caller that wants to keep the place must take the target before this call.
void CMessageBrowserDlg::FillList(const std::optional<std::string>& target) {
  const std::vector<std::string> categories = SelectedCategories(FilterSelection());
  // Painting is held back while the rows are replaced, so the view draws the new list once.
  list_->setUpdatesEnabled(false);
  model_->Fill(lines_, categories);
  list_->setUpdatesEnabled(true);
  if (!target) return;
  const std::optional<size_t> row = model_->List().FindTarget(*target);
  if (!row) return;
  const QModelIndex index = model_->index(static_cast<int>(*row), 0);
  list_->scrollTo(index, QAbstractItemView::EnsureVisible);
  // The index names only column 0; the Rows flag extends the selection to the whole row.
  list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CMessageBrowserDlg::ResizeList() {
  if (!list_) return;
  // the dialog's outer rectangle and the list's, in the dialog's client coordinates
  const QRect window = frameGeometry().translated(-geometry().topLeft());
  const QRect list = list_->geometry();
  const int width = std::max(0, window.width() - 27);
  const int height = std::max(0, window.top() + window.height() - list.top() - 14);
  list_->setGeometry(list.left(), list.top(), width, height);
  const int scrollBar = list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
  // Message takes what the other columns, the scroll bar and a margin of 8 leave: at a width of
  // 800 with a scroll bar of 16, 800 - 75 - 42 - 78 - 16 - 8 = 581. The space for the scroll bar
  // is set aside even when none is shown.
  const int message =
      width - list_->columnWidth(kTimeColumn) - list_->columnWidth(kTypeColumn) - list_->columnWidth(kDirectionColumn) -
      scrollBar - 8;
  list_->setColumnWidth(kMessageColumn, std::max(kMinMessageWidth, message));
}

void CMessageBrowserDlg::resizeEvent(QResizeEvent* event) {
  Dialog::resizeEvent(event);
  // Resize events can arrive while the window is still being set up; OnInitDialog calls ResizeList
  // itself once the columns exist.
  if (IsWindowCreated()) ResizeList();
}

void CMessageBrowserDlg::OnMode() {
  // The new mode must be in m_nMode first, since both calls below decide by it.
  UpdateData(true);
  EnableControls();
  LoadLog();
}

void CMessageBrowserDlg::OnDateChange() {
  UpdateData(true);
  // Writing the same date back does not start this handler again, because QDateEdit reports only a
  // date that differs.
  UpdateData(false);
  // In File mode the new day is just kept in m_day; it is loaded when the operator switches to
  // Day.
  if (m_nMode == 0) LoadLog();
}

void CMessageBrowserDlg::OnBrowse() {
  platform::FileDialogRequest request;
  request.open = true;
  request.defaultExt = "txt";
  request.filter = kLogFileFilter;
  // The chooser starts in the folder of the path now in the field; an empty field or a bare name
  // gives no folder.
  request.initialDir = FolderOf(platform::GetWindowText(GetDlgItem(IDC_PATH)));
  const std::optional<std::string> chosen = chooser_(this, request);
  // Cancelling leaves the path, the field and the list as they were.
  if (!chosen) return;
  m_path = *chosen;
  // LoadLog reads the path from the field, so the field has to be set before that call.
  platform::SetWindowText(GetDlgItem(IDC_PATH), m_path);
  LoadLog();
}

void CMessageBrowserDlg::OnReload() { LoadLog(); }

void CMessageBrowserDlg::OnFilterChange() {
  // Saved at every change, so the next start finds the selection in FillFilterList.
  WriteFilterSelection(settings_, FilterSelection());
  // The place to go back to: the selected row's Time cell as it is shown. A row that
  // repeats the time before it shows none, and then no row is selected after the change.
  std::optional<std::string> target;
  const QModelIndexList selected = list_->selectionModel()->selectedRows();
  if (!selected.isEmpty()) {
    const std::string_view time = model_->List().Cell(static_cast<size_t>(selected.front().row()), kTimeColumn);
    if (!time.empty()) target = std::string(time);
  }
  // The old row may be filtered out now, so its time decides. If 10:15:30 was selected and the
  // cells left show 10:15:28 and 10:15:41, the second is selected, being the first at or after the
  // target.
  FillList(target);
}

void CMessageBrowserDlg::OnPrint() {
  platform::WaitCursor wait;
  // The job is made anew for each print, so it counts the columns as they are now; the local wait
  // cursor lasts until printing returns.
  CLogListPrintJob job(list_);
  job.Print(this);
}

}  // namespace vyd::logviewer
