/*
 * Shows the scheduler engine's items as list lines and turns clicks and commands into changes of
 * that engine. The constructor only registers with the document and maps commands; OnInitialUpdate
 * then has to build the controls, and until it has run the list pointer is null. Add and Edit fill
 * a sheet from the main document, run it modally and write the result back, after which the next
 * item is chosen again and OnUpdate redraws. Everything drawn comes from the engine as ready lines
 * whose item data leads back from a selected line to its item. Main document data is read and
 * changed under its lock m_cs, which is not held while a sheet is open.
 */
#include "mainprogram/ui/scheduler/SchedulerView.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <mutex>

#include "common/QtText.h"
#include "common/StringUtil.h"
#include "mainprogram/ui/controls/GroupCheckBox.h"
#include "mainprogram/ui/scheduler/SchedulerDoc.h"
#include "mainprogram/ui/scheduler/SchedulerFrame.h"
#include "mainprogram/ui/scheduler/SchedulerSheet.h"
#include "platform/MessageService.h"
#include "platform/ui/ListBox.h"

namespace vyd::mainprogram {
namespace {

// Index i means the same column here, in the rectangles, in the titles and in the six-element stop
// and width arrays, so a new column has to be added to all of them.
constexpr int kPlaceholders[6] = {IDC_SCL_COL_NAME, IDC_SCL_COL_START, IDC_SCL_COL_DATE,
                                  IDC_SCL_COL_DAY,  IDC_SCL_COL_FIG,   IDC_SCL_COL_STATUS};
// The placeholders of dialog 147 (x, y, cx, cy) and the list box.
constexpr int kPlaceholderRects[6][4] = {{9, 31, 131, 11},  {140, 31, 37, 11}, {177, 31, 26, 11},
                                         {202, 31, 45, 11}, {247, 31, 73, 11}, {320, 31, 66, 11}};
// The list starts at 8, one unit left of the first placeholder, and ends at 389, three units right
// of the last one (386); OnInitialUpdate widens the last header column to make up for that.
constexpr int kListRect[4] = {8, 41, 381, 147};
const char* const kTitles[6] = {"Configuration", "Start", "Date", "Day", "FIG File", "Status"};
constexpr int kPreviewBlocks = 15;

// Remembers where the last double click on the list hit (the form's coordinates).
class DoubleClickSpy final : public QObject {
 public:
  // The form must be an ancestor of the watched widget, because mapTo converts only towards a
  // parent.
  DoubleClickSpy(QWidget* form, QObject* parent) : QObject(parent), form_(form) {}
  int lastX = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      auto* w = static_cast<QWidget*>(watched);
      // The event's position is relative to the list's viewport, while PageAtX compares with
      // geometries in the form.
      lastX = w->mapTo(form_, static_cast<QMouseEvent*>(event)->position().toPoint()).x();
    }
    // The event is not consumed: the list still gets it after the filter, so lastX is already up
    // to date when the double click notification is handled.
    return false;
  }

 private:
  QWidget* form_;
};

// The item's next start counted from the present moment, as local hour, minute, second.
void StartOf(const CSchedulerData& item, std::time_t now, int& h, int& m, int& s) {
  const std::time_t t = item.GetNextStartTime(now, false);
  std::tm tm{};
  localtime_r(&t, &tm);
  h = tm.tm_hour;
  m = tm.tm_min;
  s = tm.tm_sec;
}

// The item takes the sheet's configuration name, End Of Broadcast flag, start time, kind
// and FIG files.
void TakeFromSheet(const CPSSchedulerCfg& sheet, CSchedulerData& item) {
  item.SetConfigName(sheet.m_konfig.GetConfigName());
  item.SetEndOfBroadcast(sheet.m_konfig.m_bEndOfBroadcast != 0);
  // The sheet's stop time is not taken; Add and Edit only preset it to the start time.
  item.SetTime(sheet.m_zeiten.m_nStartHour, sheet.m_zeiten.m_nStartMinute, sheet.m_zeiten.m_nStartSecond);
  switch (sheet.m_tage.m_nKind) {
    case 1:
      item.SetWeekday(sheet.m_tage.GetWeekday());
      break;
    case 2:
      // -1 stands for "no weekday" and, in both parts, for "no date". A one-time item loses its
      // weekday and gets a date, a daily one loses both.
      item.SetWeekday(-1);
      item.SetDate(sheet.m_tage.m_nMonth, sheet.m_tage.m_nDay);
      break;
    default:  // daily
      item.SetDate(-1, -1);
      item.SetWeekday(-1);
      break;
  }
  // Replaces the item's whole list, so files unchecked in the sheet are gone from the item too.
  item.GetFigFiles() = sheet.m_figs.m_selectedFigFiles;
}

}  // namespace

CSchedulerView::CSchedulerView(CSchedulerDoc& doc, QWidget* parent)
    : QWidget(parent), DialogHost({IDD_SCHEDULER_FORM, "", 399, 236}), m_doc(doc) {
  const QFont font = platform::TemplateFont(Template());
  setFont(font);
  // The size comes from dialog units of this font, so the font has to be known first.
  setFixedSize(platform::DialogUnits(font).Map(Template().cx, Template().cy));
  m_doc.AddView(this);
  MapCommand(ID_SCL_ADD, [this] { OnAdd(); });
  MapCommand(ID_SCL_DELETE, [this] { OnDelete(); });
  MapCommand(ID_SCL_START, [this] { m_doc.SetRunning(true, true); });
  MapCommand(ID_SCL_STOP, [this] { m_doc.SetRunning(false, true); });
  MapCommand(ID_SCL_MAYBE_NEXT_ITEM, [this] { ReselectNextItem(); });
  for (int id : {ID_SCL_SORT_NAME, ID_SCL_SORT_START, ID_SCL_SORT_DATE, ID_SCL_SORT_DAY})
    MapCommand(id, [this, id] { OnSort(id); });
  MapNotify(IDC_SCL_LIST, platform::LBN_SELCHANGE, [this] { OnSelChange(); });
  MapNotify(IDC_SCL_LIST, platform::LBN_DBLCLK, [this] {
    // The spy exists once OnInitialUpdate has made it as a child of the view; without it the
    // cursor's present position serves instead.
    auto* spy = findChild<DoubleClickSpy*>();
    OnDoubleClick(spy ? spy->lastX : mapFromGlobal(QCursor::pos()).x());
  });
  MapNotify(IDC_SCL_TABS, TCN_SELCHANGE, [this] { OnUpdate(); });
}

CSchedulerView::~CSchedulerView() {
  // Undoes AddView before the controls go, so that the document no longer holds a view being torn
  // down.
  m_doc.RemoveView(this);
  DestroyControls();
}

void CSchedulerView::CreateControls(platform::DialogBuilder& b) {
  m_tabs = b.Control(new CDisabledTabCtrl, IDC_SCL_TABS, 0, 1, 399, 16);
  for (int i = 0; i < 6; ++i) {
    const int* r = kPlaceholderRects[i];
    // The hidden buttons stay in use: their geometry gives the header widths, the tab stops and
    // the column limits in PageAtX.
    QPushButton* placeholder = b.PushButton(kPlaceholders[i], kTitles[i], r[0], r[1], r[2], r[3]);
    placeholder->setVisible(false);  // the header stands in their place
  }
  m_list = b.List(IDC_SCL_LIST, kListRect[0], kListRect[1], kListRect[2], kListRect[3]);
  b.GroupBox("Configuration", 8, 192, 148, 38);
  b.PushButton(ID_SCL_ADD, "Add", 14, 206, 42, 16);
  b.PushButton(ID_SCL_DELETE, "Delete", 60, 206, 42, 16);
  b.PushButton(ID_SCL_EDIT, "Edit", 106, 206, 42, 16);
  b.GroupBox("Scheduler", 160, 192, 148, 38);
  b.PushButton(ID_SCL_START, "Start", 166, 206, 42, 16);
  b.PushButton(ID_SCL_STOP, "Stop", 212, 206, 42, 16);
  b.PushButton(IDC_SCL_CANCEL, "Cancel", 258, 206, 42, 16);
  b.GroupBox("Timetable", 312, 192, 79, 38);
  b.PushButton(IDC_SCL_SET_TIMES, "set scheduler times", 316, 201, 71, 12);
  b.PushButton(IDC_SCL_CHECK, "SCL Integrity Check", 316, 215, 71, 12);
  // Four horizontal dialog units make one base width; the tab stops and column widths are
  // converted with this value, so it must be set before they are computed.
  m_nBaseX = b.Units().BaseX();
}

void CSchedulerView::OnInitialUpdate() {
  CreateDialogControls();
  // the header directly above the list, as high as the first placeholder, as wide as the list
  const QRect list = m_list->geometry();
  const QRect first = GetDlgItem(IDC_SCL_COL_NAME)->geometry();
  m_header = new CListHeaderCtrl(IDC_SCL_HEADER, this);
  m_header->setFont(font());
  m_header->setGeometry(list.left(), list.top() - first.height(), list.width(), first.height());
  for (int i = 0; i < 6; ++i) {
    const QRect r = GetDlgItem(kPlaceholders[i])->geometry();
    // QRect::right() is the last pixel inside, hence the + 1. With two pixels per unit the list
    // covers 16 to 777 and Status starts at 640, giving 778 - 640 = 138 instead of the
    // placeholder's 132.
    const int width = i == 5 ? list.right() + 1 - r.left() : r.width();
    m_header->InsertItem(i, kTitles[i], width, Qt::AlignCenter);
  }
  m_header->show();
  // the tab stops: each placeholder's left edge from the list's, in dialog units, plus one
  for (int i = 0; i < 6; ++i) {
    const QRect r = GetDlgItem(kPlaceholders[i])->geometry();
    // With a base width of 8, Start lies at pixel 280 and the list at 16: 264 * 4 / 8 + 1 = 133.
    m_tabStops[static_cast<size_t>(i)] = (r.left() - list.left()) * 4 / m_nBaseX + 1;
  }
  // the list box gets stops 1 to 5
  m_list->SetTabStops(std::vector<int>(m_tabStops.begin() + 1, m_tabStops.end()));
  auto* spy = new DoubleClickSpy(this, this);
  // Mouse events of a Qt item view arrive at its viewport, so a filter on the list itself would
  // miss the double clicks.
  m_list->viewport()->installEventFilter(spy);
  // the tabs over the whole form, behind the other controls
  m_tabs->SetMinTabWidth(130);
  m_tabs->addTab("  List");
  m_tabs->addTab("  Preview");
  m_tabs->setExpanding(false);
  m_tabs->setGeometry(0, m_tabs->geometry().top(), width(), m_tabs->geometry().height());
  m_tabs->lower();
  m_tabs->SetCurSel(0);
  OnUpdate();
}

void CSchedulerView::OnUpdate() {
  // The document knows the view from the constructor on, before there is a list to draw.
  if (!m_list) return;
  // The + 1 in the stops cancels out in the difference: Start at 133 and Date at 170 give 37
  // units, or 74 pixels at a base width of 8. The last column has no following stop and is passed
  // as 0.
  for (int i = 0; i < 5; ++i)
    m_widths[static_cast<size_t>(i)] =
        (m_tabStops[static_cast<size_t>(i) + 1] - m_tabStops[static_cast<size_t>(i)]) * m_nBaseX / 4;
  m_widths[5] = 0;
  // Has to be read before ResetContent; an empty list gives row -1, and the top line is then left
  // alone below.
  const int top = m_list->indexAt(QPoint(1, 1)).row();
  const int selection = m_list->GetCurSel();
  m_list->ResetContent();
  CMavrokDoc* doc = m_doc.m_pMainDoc;
  if (doc) {
    const QFontMetrics metrics(m_list->font());
    // Measures with the list's own font, so that the engine's idea of a text's width agrees with
    // what is drawn.
    const TextWidth width = [metrics](std::string_view text) {
      return metrics.horizontalAdvance(ToQString(std::string(text)));
    };
    const mainprogram::ColumnWidths widths = m_widths;
    const std::vector<ListLine> lines = m_tabs && m_tabs->GetCurSel() == 1
                                            ? doc->m_scheduler.DrawPreview(kPreviewBlocks, widths, width)
                                            : doc->m_scheduler.DrawList(widths, width);
    for (const ListLine& line : lines) {
      const int index = m_list->AddString(line.text);
      m_list->SetItemData(index, static_cast<intptr_t>(line.itemData));
    }
  }
  if (top >= 0) m_list->SetTopIndex(top);
  // The selection is kept by line number, not by item: after a deletion or a sort another item may
  // stand there, so OnSelChange evaluates it anew.
  m_list->SetCurSel(selection);
  OnSelChange();
}

void CSchedulerView::OnSelChange() {
  CMavrokDoc* doc = m_doc.m_pMainDoc;
  const int line = m_list ? m_list->GetCurSel() : -1;
  if (!doc || line < 0) return;
  const int index = static_cast<int>(m_list->GetItemData(line) & 0xFFFF);
  CScheduler& s = doc->m_scheduler;
  const CScheduler::Position item = s.FindItemPosition(index);
  // Compares positions, not contents, so an equal copy of the next item does not count.
  m_doc.m_bNextItemSelected = item && item == s.GetNextItem();
}

void CSchedulerView::FillCapacities(CPSSchedulerCfg& sheet) const {
  CMavrokDoc* doc = m_doc.m_pMainDoc;
  // Callers must have checked the main document for null. The FIG page limits the selection with
  // these two values.
  std::lock_guard<std::recursive_mutex> g(doc->m_cs);
  sheet.m_figs.m_nMaxFigFiles = doc->m_ffMap.GetCapacity();
  sheet.m_figs.m_nFicCapacity = doc->GetShownConfig().GetFicCapacity();
}

int CSchedulerView::RunSheet(CPSSchedulerCfg& sheet) { return runSheet ? runSheet(sheet) : sheet.DoModal(); }

void CSchedulerView::OnAdd() {
  CMavrokDoc* doc = m_doc.m_pMainDoc;
  if (!doc) return;
  // Proposes a start two minutes ahead. With the sheet's default lead of 65 seconds that leaves
  // about 55 seconds to fill in the pages before the proposal gets too close.
  const std::time_t t = m_doc.Now() + 120;
  std::tm tm{};
  localtime_r(&t, &tm);
  CPSSchedulerCfg sheet("Scheduler Configuration", this, &doc->m_profile, m_doc.ClockPointer());
  sheet.SetWizardMode();
  {
    std::lock_guard<std::recursive_mutex> g(doc->m_cs);
    sheet.m_konfig.SetProfileName(doc->m_cfgCurrent.GetProfileName());
  }
  sheet.m_konfig.SetConfigName("");
  sheet.m_zeiten.m_nStartHour = sheet.m_zeiten.m_nStopHour = tm.tm_hour;
  sheet.m_zeiten.m_nStartMinute = sheet.m_zeiten.m_nStopMinute = tm.tm_min;
  sheet.m_zeiten.m_nStartSecond = sheet.m_zeiten.m_nStopSecond = tm.tm_sec;
  FillCapacities(sheet);
  // Wizard mode ends with ID_WIZFINISH; any other result leaves the engine untouched, since the
  // item is only built afterwards.
  if (RunSheet(sheet) != platform::ID_WIZFINISH) return;
  CSchedulerData item;
  TakeFromSheet(sheet, item);
  // TakeFromSheet sets neither the item name nor the profile, so both are given here, once, and an
  // edit does not set them.
  item.SetItemName(sheet.m_konfig.GetConfigName());
  item.SetProfileName(sheet.m_konfig.GetProfileName());
  doc->m_scheduler.AddItem(item);
  m_doc.SendFerrowNotice();
  m_doc.OnCheckConsistency();
  // Comes before the redraw, because the lines drawn, above all the preview, depend on which item
  // is next.
  ReselectNextItem();
  OnUpdate();
}

void CSchedulerView::OnDelete() {
  CMavrokDoc* doc = m_doc.m_pMainDoc;
  const int line = m_list ? m_list->GetCurSel() : -1;
  if (!doc || line < 0) return;
  const int index = static_cast<int>(m_list->GetItemData(line) & 0xFFFF);
  doc->m_scheduler.RemoveItem(doc->m_scheduler.FindItemPosition(index));
  m_doc.SendFerrowNotice();
  ReselectNextItem();
  OnUpdate();
}

int CSchedulerView::PageAtX(int x) const {
  auto within = [&](int id) {
    const QWidget* w = const_cast<CSchedulerView*>(this)->GetDlgItem(id);
    if (!w) return false;
    const QRect r = w->geometry();
    return x >= r.left() && x <= r.right();
  };
  if (within(IDC_SCL_COL_START)) return kPageTimes;
  // The Date and Day placeholders overlap by one unit (177 + 26 = 203 against 202), which does no
  // harm as both lead to the same page.
  if (within(IDC_SCL_COL_DATE) || within(IDC_SCL_COL_DAY)) return kPageDays;
  if (within(IDC_SCL_COL_FIG)) return kPageFigFiles;
  if (within(IDC_SCL_COL_STATUS)) return -1;
  return kPageConfiguration;
}

void CSchedulerView::OnDoubleClick(int x) {
  const int line = m_list ? m_list->GetCurSel() : -1;
  if (line < 0) return;
  const int page = PageAtX(x);
  if (page < 0) return;
  EditItem(static_cast<int>(m_list->GetItemData(line) & 0xFFFF), page);
  // The edit may have redrawn the list with fewer lines, so the clicked line is selected again
  // only if it still exists.
  if (line < m_list->GetCount()) m_list->SetCurSel(line);
}

void CSchedulerView::EditItem(int index, int page) {
  CMavrokDoc* doc = m_doc.m_pMainDoc;
  if (!doc) return;
  CScheduler& s = doc->m_scheduler;
  const CScheduler::Position position = s.FindItemPosition(index);
  if (!position) return;
  if (position == s.GetNextItem()) {
    platform::AfxMessageBox(kMsgEditNextRefused, platform::MB_OK);
    return;
  }
  CPSSchedulerCfg sheet("Scheduler Configuration", this, &doc->m_profile, m_doc.ClockPointer());
  {
    // The values are copied into the sheet under the lock, which ends with this block so that
    // other threads are not held up while the sheet is open.
    std::lock_guard<std::recursive_mutex> g(doc->m_cs);
    const CSchedulerData& item = *position;
    sheet.m_konfig.SetConfigName(item.GetConfigName());
    sheet.m_konfig.m_bEndOfBroadcast = item.IsEndOfBroadcast() ? 1 : 0;
    sheet.m_konfig.SetProfileName(item.GetProfileName());
    int h = 0, m = 0, sec = 0;
    // Shows the local time of the item's next start; the stop fields get the same values.
    StartOf(item, m_doc.Now(), h, m, sec);
    sheet.m_zeiten.m_nStartHour = sheet.m_zeiten.m_nStopHour = h;
    sheet.m_zeiten.m_nStartMinute = sheet.m_zeiten.m_nStopMinute = m;
    sheet.m_zeiten.m_nStartSecond = sheet.m_zeiten.m_nStopSecond = sec;
    int month = -1, day = -1;
    item.GetDate(month, day);
    sheet.m_tage.m_nMonth = month;
    sheet.m_tage.m_nDay = day;
    sheet.m_tage.SetWeekday(item.GetWeekday());
    // These numbers must match the switch in TakeFromSheet, which turns them back into weekday and
    // date.
    sheet.m_tage.m_nKind = item.IsWeekly() ? 1 : item.IsOnce() ? 2 : 0;
    sheet.m_figs.m_selectedFigFiles = item.GetFigFiles();
  }
  FillCapacities(sheet);
  sheet.SetNoApplyButton();
  sheet.SetActivePage(page);
  if (RunSheet(sheet) != platform::IDOK) return;
  {
    std::lock_guard<std::recursive_mutex> g(doc->m_cs);
    // the item may have gone meanwhile (Ferrow, the reconfiguration thread)
    if (s.FindItemPosition(index) != position) return;
    // Overwrites the item in place: its position stays the same, so the engine's references to it
    // remain valid.
    TakeFromSheet(sheet, *position);
  }
  m_doc.OnCheckConsistency();
  ReselectNextItem();
  OnUpdate();
}

void CSchedulerView::ReselectNextItem() {
  CMavrokDoc* doc = m_doc.m_pMainDoc;
  if (!doc) return;
  CScheduler& s = doc->m_scheduler;
  const uint8_t state = doc->m_nReconfigState.load();
  // A stopped scheduler, or a reconfiguration state above 1, keeps the next item it has.
  if (!s.IsRunning() || state > 1) return;
  // Drops the earlier choice by putting next back on the current item before the engine is asked
  // to choose.
  s.SetNextItem(s.GetCurrentItem());
  s.SelectNextItem(false, kStatePending);
}

void CSchedulerView::OnSort(int command) {
  CMavrokDoc* doc = m_doc.m_pMainDoc;
  if (!doc) return;
  CScheduler& s = doc->m_scheduler;
  // Taken once for the whole sort: if the moment moved on between comparisons, the start times
  // could change their order and the passes might not settle.
  const std::time_t now = m_doc.Now();
  // the key of an element for the command; names compare as text
  auto less = [&](const CSchedulerData& a, const CSchedulerData& b) {
    switch (command) {
      case ID_SCL_SORT_NAME:
        return b.GetConfigName() < a.GetConfigName();
      case ID_SCL_SORT_START:
        return b.GetNextStartTime(now, false) < a.GetNextStartTime(now, false);
      case ID_SCL_SORT_DATE: {
        int am = 0, ad = 0, bm = 0, bd = 0;
        a.GetDate(am, ad);
        b.GetDate(bm, bd);
        // 32 is more than any day, so the month decides first: month 5, day 3 gives 163, after
        // month 4, day 30 with 158. A date of -1, -1 gives -33 and comes before real dates.
        return bm * 32 + bd < am * 32 + ad;
      }
      default:
        return b.GetWeekday() < a.GetWeekday();
    }
  };
  // Bubble sort over neighbours: passes repeat until one makes no exchange. An empty list or a
  // single item ends after the first pass.
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    CScheduler::Position a = s.GetFirstItemPosition();
    while (a) {
      CScheduler::Position after = a;
      s.GetNextItemAt(after);
      if (!after) break;
      CScheduler::Position current = nullptr, next = nullptr;
      bool swap = false;
      {
        // Locked for one pair at a time, so other threads get their turn during a long sort;
        // comparison, exchange and the reading of both references belong together under one lock.
        std::lock_guard<std::recursive_mutex> g(doc->m_cs);
        if (less(*a, *after)) {
          // Only the contents change places, the positions stay, so a reference to a must now
          // point to after and the other way round.
          std::swap(*a, *after);
          swap = true;
          current = s.GetCurrentItem();
          next = s.GetNextItem();
        }
      }
      if (swap) {
        exchanged = true;
        // the references follow the contents
        if (current == a)
          s.SetCurrentItem(after);
        else if (current == after)
          s.SetCurrentItem(a);
        // Handled apart from the current item, since both references may name the same position or
        // the two halves of this pair.
        if (next == a)
          s.SetNextItem(after);
        else if (next == after)
          s.SetNextItem(a);
      }
      a = after;
    }
  }
  OnUpdate();
}

}  // namespace vyd::mainprogram
