// The scheduler window: document, frame and view made as the document type makes them, on
// the test host's configuration document (its engine, its Ferrow stand-in, its clock), on
// the offscreen platform without a tray. Pictures mainprogram_scheduler_*.png in the build
// folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "mainprogram/config/tests/DocTestHost.h"
#include "mainprogram/ui/controls/GroupCheckBox.h"
#include "mainprogram/ui/scheduler/SchedulerFrame.h"
#include "mainprogram/ui/scheduler/SchedulerSheet.h"
#include "mainprogram/ui/scheduler/SchedulerView.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "platform/Log.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ListBox.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::mainprogram::testing {
namespace {

namespace driver = platform::driver;

// Opens the scheduler window through OpenSchedulerDocument on a test host and works it by
// commands, then checks the engine's items, the list box, the host's recorded notices and the
// files written. The fixture supplies the surroundings as callbacks: file dialogs are answered
// from a member, while rich boxes, application commands and the registered window are recorded.
// The window starts without its main document, and Link posts the link command and pumps until the
// document has it. From then on commands sent to the frame, view or document act on the engine
// inside the host's configuration document, which Engine() returns for the checks.
CSchedulerData Item(const char* name, int h, int m, int s) {
  CSchedulerData d;
  d.SetConfigName(name);
  d.SetItemName(name);
  d.SetProfileName("SPP_A");
  d.SetTime(h, m, s);
  return d;
}

class SchedulerWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }
  void SetUp() override {
    // The sink is set before the window opens, because opening without a tray logs the line that
    // two tests count. The mutex covers lines logged from other threads.
    platform::SetLogSink([this](platform::LogLevel, const std::string& line) {
      std::lock_guard<std::mutex> g(logLock_);
      log_.push_back(line);
    });
    h_.doc->m_cfgCurrent.GetName() = "CURRENT";
    h_.doc->m_cfgCurrent.GetProfileName() = "SPP_A";
    // These two limits come back later: 5 is the maximum the Add wizard and the consistency check
    // work with, and 500 is the FIC capacity handed to the wizard.
    h_.doc->m_ffMap.SetCapacity(5);
    h_.doc->GetShownConfig().SetFicCapacity(500);
    CSchedulerDoc::Context c;
    c.clock = &clock_.clock();
    // The configuration document is offered through this callback; the window's own pointer to it
    // stays null until the link.
    c.mainDocument = [this] { return h_.doc.get(); };
    c.mainFrame = [] { return nullptr; };
    // Keeps each request for later checks and returns the prepared answer. An empty optional acts
    // as a cancelled dialog.
    c.runFileDialog = [this](const platform::FileDialogRequest& r) {
      fileRequests_.push_back(r);
      return fileAnswer_;
    };
    c.showRichBox = [this](const std::string& title, const std::string& text) { richBoxes_.push_back({title, text}); };
    CSchedulerFrame::Context f;
    f.profile = &h_.profile;
    // Keeps the handle the frame registers, which is the address Link posts to.
    f.registerWindow = [this](const platform::WindowHandle& w) { registered_ = w; };
    f.applicationCommand = [this](int id) {
      applicationCommands_.push_back(id);
      return true;
    };
    f.recentSchedules = [this] { return recent_; };
    // Comes last because both contexts have to be complete when the window is opened.
    opened_ = OpenSchedulerDocument(set_, c, f);
  }
  // The sink captures this fixture, so it is removed before the log vector and its mutex are
  // destroyed.
  void TearDown() override { platform::SetLogSink({}); }
  CSchedulerDoc& Doc() { return *set_.document; }
  CSchedulerView& View() { return *set_.view; }
  CScheduler& Engine() { return h_.doc->m_scheduler; }
  // The command is posted, not sent, so it takes effect only when messages are pumped. The loop
  // stops as soon as the main document is set and gives up after 200 rounds instead of hanging.
  void Link() {
    platform::PostMessage(registered_, platform::WM_COMMAND, ID_SCL_LINK);
    for (int i = 0; i < 200 && !Doc().m_pMainDoc; ++i) {
      platform::PumpMessages();
      QApplication::processEvents();
    }
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // GetNextItemAt returns the item at p and moves p on, which is why the loop has no step of its
    // own.
    for (CScheduler::Position p = Engine().GetFirstItemPosition(); p;) names.push_back(Engine().GetNextItemAt(p).GetConfigName());
    return names;
  }
  void Picture(QWidget* w, const char* name) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString(PictureFile(name).string()), "PNG"));
  }
  // Counts whole lines equal to the text, not lines that contain it.
  size_t LogCount(const std::string& text) {
    std::lock_guard<std::mutex> g(logLock_);
    return static_cast<size_t>(std::count(log_.begin(), log_.end(), text));
  }

  TimeZone tz_{"UTC"};
  // Must be declared before the host, which takes the clock's address when it is constructed.
  ClockInPlace clock_{Utc(2024, 3, 5, 10, 0, 0)};  // a Tuesday
  DocHost h_{&clock_.clock()};
  platform::ScriptedMessageService boxes_;
  std::mutex logLock_;
  std::vector<std::string> log_;
  std::vector<platform::FileDialogRequest> fileRequests_;
  // Holds a path for an accepted dialog; empty, as at the start, it means cancelled.
  std::optional<std::string> fileAnswer_;
  std::vector<std::pair<std::string, std::string>> richBoxes_;
  platform::WindowHandle registered_;
  std::vector<int> applicationCommands_;
  CMavrokApp::RecentMenu recent_;
  // Members are destroyed in reverse order, so the window goes before the host document, the clock
  // and the lists its callbacks refer to.
  SchedulerDocumentSet set_;
  OpenedDocument opened_;
};

TEST_F(SchedulerWindow, LastFileShowsTheRecentSchedulerListsAndLeavesThemToTheApplication) {
  // With an empty recent list the menu keeps one disabled entry under the first identifier of the
  // range.
  QAction* placeholder = set_.frame->MenuAction(ID_SCL_MRU_FIRST);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(FromQString(placeholder->text()), "Last File");
  EXPECT_FALSE(placeholder->isEnabled());
  recent_.enabled = true;
  recent_.entries = {{ID_SCL_MRU_FIRST, "1 week.SCL"}, {ID_SCL_MRU_FIRST + 1, "2 month.SCL"}};
  // The callback returns a copy of recent_, so the new entries show only after the frame asks
  // again.
  set_.frame->UpdateRecentMenu();
  QAction* second = set_.frame->MenuAction(ID_SCL_MRU_FIRST + 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FromQString(second->text()), "2 month.SCL");
  // Choosing an entry must not load anything here: the identifier goes out through
  // applicationCommand, where the test finds it.
  second->trigger();
  EXPECT_EQ(applicationCommands_, std::vector<int>{ID_SCL_MRU_FIRST + 1});
}

TEST_F(SchedulerWindow, OpensMinimisedWithoutATrayLogsOneLineAndLinksOn32819) {
  ASSERT_NE(opened_.document, nullptr);
  EXPECT_EQ(opened_.document, set_.document.get());
  EXPECT_EQ(opened_.frame, set_.frame.get());
  EXPECT_EQ(LogCount(kNoTrayLogLine), 1u);
  EXPECT_EQ(Doc().Tray(), nullptr);
  EXPECT_TRUE(set_.frame->isMinimized());
  EXPECT_EQ(FromQString(set_.frame->windowTitle()), "Korva Scheduler");
  EXPECT_FALSE(set_.frame->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(set_.frame->windowFlags() & Qt::WindowMaximizeButtonHint);
  // before the link every command does nothing
  Engine().AddItem(Item("Noon", 12, 0, 0));
  // New would empty the engine's list if it took effect; the one item still being there shows that
  // it did not.
  Doc().OnCommand(ID_SCL_NEW);
  EXPECT_EQ(Engine().GetItemCount(), 1);
  Doc().SetRunning(true, true);
  EXPECT_FALSE(Engine().IsRunning());
  // The engine already holds an item, but the unlinked view shows none. After the link the count
  // is 1.
  EXPECT_EQ(View().List()->GetCount(), 0);
  ASSERT_TRUE(registered_);
  Link();
  ASSERT_EQ(Doc().m_pMainDoc, h_.doc.get());
  // The link works in both directions, and both pointers are checked.
  EXPECT_EQ(h_.doc->m_pSchedulerDoc, &Doc());
  EXPECT_EQ(View().List()->GetCount(), 1);

  // running: icon 136, "&File" off, Start off, Stop on; the Ferrow notice
  Doc().SetRunning(true, true);
  // The engine and the document each keep a running state. SetRunning sets both, and the last
  // steps of this test show them apart.
  EXPECT_TRUE(Engine().IsRunning());
  EXPECT_TRUE(Doc().IsRunning());
  EXPECT_EQ(Doc().TrayIconId(), IDI_SCHEDULER_RUNNING);
  EXPECT_EQ(Doc().TrayToolTip(), "Scheduler is running");
  EXPECT_FALSE(set_.frame->IsFileMenuEnabled());
  // The notice is compared letter by letter, its spelling included.
  EXPECT_EQ(h_.ferrow.texts.back(), "DATABSE DEF SCEDINF;");
  EXPECT_EQ(Doc().IsCommandEnabled(ID_SCL_START), false);
  EXPECT_EQ(Doc().IsCommandEnabled(ID_SCL_STOP), true);
  EXPECT_EQ(Doc().IsCommandEnabled(ID_SCL_OPEN), false);
  // New is refused while running, also when sent
  EXPECT_TRUE(set_.frame->SendCommand(ID_SCL_NEW));
  EXPECT_EQ(Engine().GetItemCount(), 1);
  // Stop through the frame's command route (the view's handler)
  EXPECT_TRUE(set_.frame->SendCommand(ID_SCL_STOP));
  EXPECT_FALSE(Engine().IsRunning());
  EXPECT_EQ(Doc().TrayIconId(), IDI_SCHEDULER_STOPPED);
  EXPECT_EQ(Doc().TrayToolTip(), "Scheduler is not running");
  EXPECT_TRUE(set_.frame->IsFileMenuEnabled());
  // a stop of the engine elsewhere leaves the flag as it was
  Doc().SetRunning(true, true);
  Engine().Stop();
  EXPECT_TRUE(Doc().IsRunning());
  EXPECT_EQ(Doc().TrayIconId(), IDI_SCHEDULER_RUNNING);
  // the time-info bar shows the present time
  set_.frame->OnClockTimer();
  EXPECT_EQ(FromQString(set_.frame->TimeEdit()->text()), "10:00:00");
  // unlinked, the configuration document forgets the window
  Doc().Unlink();
  EXPECT_EQ(h_.doc->m_pSchedulerDoc, nullptr);
  EXPECT_EQ(Doc().m_pMainDoc, nullptr);
}

TEST_F(SchedulerWindow, ATrayThatCannotShowStillOpensTheDocument) {
  // A second window beside the one from SetUp, with contexts of its own and without a main
  // document, since it is not linked.
  SchedulerDocumentSet other;
  CSchedulerDoc::Context c;
  c.trayAvailable = [] { return true; };  // claims a tray; the offscreen icon does not show
  CSchedulerFrame::Context f;
  f.profile = &h_.profile;
  f.registerWindow = [](const platform::WindowHandle&) {};
  // SetUp has already logged the line once, so the test looks at the increase.
  const size_t before = LogCount(kNoTrayLogLine);
  const OpenedDocument opened = OpenSchedulerDocument(other, c, f);
  ASSERT_NE(opened.document, nullptr);
  EXPECT_EQ(LogCount(kNoTrayLogLine), before + 1);
  EXPECT_EQ(other.document->Tray(), nullptr);
}

TEST_F(SchedulerWindow, ListAndPreviewPictures) {
  Link();
  CSchedulerData weekly = Item("Weekly_Show", 18, 30, 0);
  // Weekdays count from Sunday as 1, so 6 is a Friday.
  weekly.SetWeekday(6);
  CSchedulerData once = Item("Christmas_Special_Long_Name", 20, 0, 0);
  // SetDate takes the month first: 24 December.
  once.SetDate(12, 24);
  CSchedulerData daily = Item("Morning", 6, 0, 0);
  // Three FIG files give this item three lines in the list: its own line with the first file and
  // one for each of the other two.
  for (const char* fig : {"News", "Traffic", "Weather"}) {
    CFIGFileData f;
    f.SetName(fig);
    daily.GetFigFiles().push_back(f);
  }
  Engine().AddItem(daily);
  Engine().AddItem(weekly);
  Engine().AddItem(once);
  Engine().AddItem(Item("Noon", 12, 0, 0));
  // The scheduler has to run for there to be a next item, from which the preview starts.
  Doc().SetRunning(true, true);
  // The window opens minimised, so it is activated before widths are measured and pictures taken.
  set_.frame->ActivateFrame(true);
  Doc().UpdateAllViews();
  // list: every item's lines; the daily item has one line per further FIG file
  std::vector<std::string> lines = driver::Lines(&View(), IDC_SCL_LIST);
  // 3 lines for Morning plus one each for the weekly, the once and the noon item make 6.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].substr(0, 8), "Morning\t");
  EXPECT_EQ(View().List()->GetItemData(1), 0x10000);
  EXPECT_EQ(View().List()->GetItemData(3), 1);
  // the header's titles over the placeholders, the last one to the list's right edge
  ASSERT_EQ(View().Header()->ItemCount(), 6);
  EXPECT_EQ(View().Header()->ItemText(4), "FIG File");
  int total = 0;
  for (int i = 0; i < 6; ++i) total += View().Header()->ItemWidth(i);
  EXPECT_NEAR(total, View().List()->width(), 3);  // the placeholders overlap by a unit
  // Six stops are kept. The first is the left edge of the text, at 2, and is not a tab, so the
  // list box gets the other five.
  EXPECT_EQ(View().TabStops()[0], 2);
  // the list box gets stops 1 to 5
  const std::array<int, 6>& stops = View().TabStops();
  EXPECT_EQ(View().List()->TabStops(), std::vector<int>(stops.begin() + 1, stops.end()));
  Picture(set_.frame.get(), "mainprogram_scheduler_list.png");
  // the preview: the coming starts from the next item's on, daily items repeating
  View().Tabs()->setCurrentIndex(1);
  // The list is refilled by this command and not by setCurrentIndex, which only turns the tab.
  View().SendCommand(IDC_SCL_TABS, TCN_SELCHANGE);  // as the operator's click reports it
  lines = driver::Lines(&View(), IDC_SCL_LIST);
  ASSERT_GE(lines.size(), 15u);
  // At 10:00 the 6:00 start has passed, so noon is the first one to come.
  EXPECT_EQ(lines[0].substr(0, 5), "Noon\t");
  int blocks = 0;
  // A high word of 0 marks the first line of a start, so further FIG lines are not counted. The
  // preview has 15 starts but may have more lines.
  for (int i = 0; i < View().List()->GetCount(); ++i) blocks += (View().List()->GetItemData(i) >> 16) == 0 ? 1 : 0;
  EXPECT_EQ(blocks, 15);
  Picture(set_.frame.get(), "mainprogram_scheduler_preview.png");
  View().Tabs()->setCurrentIndex(0);
}

TEST_F(SchedulerWindow, SortingKeepsTheCurrentAndNextItemsWithTheirContents) {
  Link();
  CSchedulerData b = Item("b", 9, 0, 0);
  b.SetWeekday(3);
  CSchedulerData a = Item("a", 11, 0, 0);
  a.SetDate(6, 1);
  CSchedulerData c = Item("C", 8, 0, 0);
  CSchedulerData d = Item("d", 10, 30, 0);
  d.SetDate(1, 15);
  // The order of adding sets the positions used below: b is 0, a is 1, C is 2 and d is 3.
  for (const CSchedulerData& x : {b, a, c, d}) Engine().AddItem(x);
  // The two marks are put on different items, so that a sort which swaps them or leaves them on a
  // position shows up.
  Engine().SetNextItem(Engine().FindItemPosition(1));  // "a"
  Engine().SetCurrentItem(Engine().FindItemPosition(0));  // "b"
  struct Case {
    int command;
    std::vector<std::string> order;
  };
  // Each sort begins with the order the one before it left, and equal keys keep that order. The
  // day sort starts from C, b, d, a; C, d and a all have -1, so they stay in sequence and b with
  // weekday 3 goes last. In the start sort b is due on Tuesday at 9:00, which has passed, so it
  // counts for 12 March. Reordering the rows changes the expected results.
  const Case cases[] = {
      {ID_SCL_SORT_NAME, {"C", "a", "b", "d"}},  // case-sensitive
      {ID_SCL_SORT_START, {"d", "C", "b", "a"}},  // from Tue 10:00: d (15.01, passed), 8:00 tomorrow, Tue 9:00, 1 June
      {ID_SCL_SORT_DATE, {"C", "b", "d", "a"}},   // without date first (-33), then by month and day
      {ID_SCL_SORT_DAY, {"C", "d", "a", "b"}},    // daily and once (-1) first
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    EXPECT_TRUE(set_.frame->SendCommand(k.command));
    EXPECT_EQ(Names(), k.order);
    // The marks are compared by name because sorting moves the items to other positions.
    EXPECT_EQ(Engine().GetNextItem()->GetConfigName(), "a");
    EXPECT_EQ(Engine().GetCurrentItem()->GetConfigName(), "b");
  }
  // the header sends the sort command of the clicked column
  EXPECT_TRUE(View().SendCommand(ID_SCL_SORT_NAME));
  EXPECT_EQ(Names(), (std::vector<std::string>{"C", "a", "b", "d"}));
}

TEST_F(SchedulerWindow, CancelAndItsEnablingAndTheProtocolLines) {
  Link();
  // The protocol file read at the end is written only while the log is switched on.
  h_.doc->m_log.SwitchOn();
  // Two items are needed so that one can follow when the next one is cancelled.
  Engine().AddItem(Item("First", 11, 0, 0));
  Engine().AddItem(Item("Second", 12, 0, 0));
  Doc().SetRunning(true, true);
  Doc().UpdateAllViews();
  ASSERT_NE(Engine().GetNextItem(), nullptr);
  EXPECT_EQ(Engine().GetNextItem()->GetConfigName(), "First");
  // nothing selected: Cancel off
  EXPECT_EQ(Doc().IsCommandEnabled(IDC_SCL_CANCEL), false);
  // Selecting a line tells the document whether the next item is selected, and Cancel depends on
  // that.
  ASSERT_TRUE(driver::SelectLine(&View(), IDC_SCL_LIST, 0));
  EXPECT_TRUE(Doc().m_bNextItemSelected);
  EXPECT_EQ(Doc().IsCommandEnabled(IDC_SCL_CANCEL), true);
  // In these three states neither Cancel nor Stop is offered, although the next item is still
  // selected.
  for (uint8_t state : {3, 4, 5}) {
    h_.doc->m_nReconfigState = state;
    EXPECT_EQ(Doc().IsCommandEnabled(IDC_SCL_CANCEL), false) << int(state);
    EXPECT_EQ(Doc().IsCommandEnabled(ID_SCL_STOP), false) << int(state);
  }
  // a reconfiguration under way: only the cancel event
  h_.doc->m_nReconfigState = 1;
  // The event is cleared first, so finding it set proves that this command did it.
  h_.doc->m_evCancel.Reset();
  EXPECT_TRUE(set_.frame->SendCommand(IDC_SCL_CANCEL));
  EXPECT_TRUE(h_.doc->m_evCancel.IsSet());
  EXPECT_EQ(Engine().GetNextItem()->GetConfigName(), "First");
  // none under way: the next item is cancelled by SP and the following one is next
  h_.doc->m_evCancel.Reset();
  // State 0 takes the other branch: the event stays clear and the engine's item is cancelled
  // instead.
  h_.doc->m_nReconfigState = 0;
  EXPECT_TRUE(set_.frame->SendCommand(IDC_SCL_CANCEL));
  EXPECT_FALSE(h_.doc->m_evCancel.IsSet());
  // The cancelled item stays in the list at position 0 and only its state changes.
  EXPECT_EQ(Engine().FindItemPosition(0)->GetState(), kStateCancelledBySP);
  EXPECT_EQ(Engine().GetNextItem()->GetConfigName(), "Second");
  Doc().SetRunning(false, true);
  // the protocol file's lines, in order
  std::ifstream in(h_.doc->m_log.PathOf(Utc(2024, 3, 5, 10, 0, 0)), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<size_t> at;
  for (const char* line : {"Scheduler started", "Request cancel of pending reconfiguration (1)",
                           "Request cancel of pending reconfiguration (1)", "Scheduler stopped"}) {
    // Each search starts one character after the last hit. The cancel line is expected twice, and
    // without this step the second search would find the first one again.
    const size_t from = at.empty() ? 0 : at.back() + 1;
    at.push_back(text.find(line, from));
    EXPECT_NE(at.back(), std::string::npos) << line << "\n" << text;
    // Going on from npos would wrap npos + 1 to 0 and search from the start again, which could
    // hide a wrong order.
    if (at.back() == std::string::npos) break;
  }
  EXPECT_NE(text.find("INF"), std::string::npos);
}

TEST_F(SchedulerWindow, AddRunsTheWizardAndMakesADailyItem) {
  Link();
  {
    const std::filesystem::path folder = std::filesystem::path(ProgramFolder()) / "SPP_A";
    std::filesystem::create_directories(folder);
    // The stream lives in a block of its own, so the file is closed and complete before the wizard
    // reads it.
    std::ofstream out(folder / "abc.MKC", std::ios::binary);
    CFIGFileData f;
    f.SetName("Traffic");
    f.SetFigBps(40);
    out << "abc\r\n\r\n[FIGConfigData]\r\n" << f.Format(1) << "\r\n";
  }
  std::vector<std::string> pages;
  // Takes the place of the modal run and is called while the Add command is being handled, so it
  // may capture locals by reference.
  View().runSheet = [&](CPSSchedulerCfg& sheet) {
    EXPECT_TRUE(sheet.IsWizard());
    EXPECT_EQ(sheet.m_figs.m_nMaxFigFiles, 5);
    EXPECT_EQ(sheet.m_figs.m_nFicCapacity, 500);
    sheet.Create();
    QApplication::processEvents();
    pages.push_back(sheet.GetActivePage()->Template().caption);
    // The extension is cut, so this names the abc.MKC written above and the item is called abc.
    driver::Type(&sheet.m_konfig, IDC_SCHED_CONFIG_NAME, "abc.def");
    Picture(&sheet, "mainprogram_sched_add_config.png");
    sheet.PressButton(platform::PSBTN_NEXT);
    pages.push_back(sheet.GetActivePage()->Template().caption);
    sheet.m_figs.List()->item(0)->setCheckState(Qt::Checked);
    Picture(&sheet, "mainprogram_sched_add_figs.png");
    sheet.PressButton(platform::PSBTN_NEXT);
    pages.push_back(sheet.GetActivePage()->Template().caption);
    // now + 2 minutes
    EXPECT_EQ(sheet.m_zeiten.Picker()->dateTime().toSecsSinceEpoch(), Utc(2024, 3, 5, 10, 2, 0));
    // The stop time starts at the same minute as the proposed start, 10:02.
    EXPECT_EQ(driver::Text(&sheet.m_zeiten, IDC_SCHED_STOP_MINUTE), "2");
    Picture(&sheet, "mainprogram_sched_add_times.png");
    sheet.PressButton(platform::PSBTN_NEXT);
    pages.push_back(sheet.GetActivePage()->Template().caption);
    // Daily is the preset, so finishing without a click on this page makes a daily item.
    EXPECT_EQ(sheet.m_tage.m_nKind, 0);
    Picture(&sheet, "mainprogram_sched_add_days.png");
    sheet.PressButton(platform::PSBTN_FINISH);
    return sheet.Result();
  };
  // Later checks count notices from this point, whatever setting up and linking have sent.
  const size_t ferrowBefore = h_.ferrow.texts.size();
  EXPECT_TRUE(set_.frame->SendCommand(ID_SCL_ADD));
  EXPECT_EQ(pages, (std::vector<std::string>{"Configuration", "FIG Configuration", "Activation times",
                                             "Activation types"}));
  ASSERT_EQ(Engine().GetItemCount(), 1);
  const CSchedulerData& item = *Engine().FindItemPosition(0);
  EXPECT_EQ(item.GetConfigName(), "abc");
  EXPECT_EQ(item.GetItemName(), "abc");
  EXPECT_EQ(item.GetProfileName(), "SPP_A");
  EXPECT_TRUE(item.IsDaily());
  int hh = 0, mm = 0, ss = 0;
  item.GetTime(hh, mm, ss);
  // One comparison in seconds covers all three parts: 10:02:00 is 36120.
  EXPECT_EQ(hh * 3600 + mm * 60 + ss, 10 * 3600 + 2 * 60);
  ASSERT_EQ(item.GetFigFiles().size(), 1u);
  EXPECT_EQ(item.GetFigFiles()[0].GetName(), "Traffic");
  ASSERT_EQ(h_.ferrow.texts.size(), ferrowBefore + 1);
  EXPECT_EQ(h_.ferrow.texts.back(), "DATABSE DEF SCEDINF;");
  EXPECT_EQ(View().List()->GetCount(), 1);

  // Delete refuses the next item silently (the notice still goes), and removes another
  Engine().AddItem(Item("Other", 15, 0, 0));
  Doc().SetRunning(true, true);
  // Adding straight to the engine leaves the list box behind until messages are pumped, so the
  // view is refreshed before a line is selected.
  View().OnUpdate();
  ASSERT_NE(Engine().GetNextItem(), nullptr);
  const std::string next = Engine().GetNextItem()->GetConfigName();
  // The line of the next item is worked out from the engine and not assumed.
  const int nextLine = next == "abc" ? 0 : 1;
  ASSERT_TRUE(driver::SelectLine(&View(), IDC_SCL_LIST, nextLine));
  EXPECT_TRUE(set_.frame->SendCommand(ID_SCL_DELETE));
  EXPECT_EQ(Engine().GetItemCount(), 2);
  // One notice from Add, one from the start and one from the refused delete make 3. The item added
  // directly to the engine sends none.
  EXPECT_EQ(h_.ferrow.texts.size(), ferrowBefore + 3);  // the start and the refused delete
  // With two items of one line each, 1 - nextLine is the line of the other item.
  ASSERT_TRUE(driver::SelectLine(&View(), IDC_SCL_LIST, 1 - nextLine));
  EXPECT_TRUE(set_.frame->SendCommand(ID_SCL_DELETE));
  EXPECT_EQ(Engine().GetItemCount(), 1);
}

TEST_F(SchedulerWindow, EditOpensThePageOfTheColumnAndRefusesTheNextItem) {
  Link();
  Engine().AddItem(Item("First", 11, 0, 0));
  Engine().AddItem(Item("Second", 12, 0, 0));
  View().OnUpdate();
  // Gives the horizontal centre of a column's control in the view, so the test follows the layout
  // instead of fixed coordinates.
  auto x = [&](int placeholder) { return View().GetDlgItem(placeholder)->geometry().center().x(); };
  EXPECT_EQ(View().PageAtX(x(IDC_SCL_COL_NAME)), kPageConfiguration);
  EXPECT_EQ(View().PageAtX(x(IDC_SCL_COL_START)), kPageTimes);
  EXPECT_EQ(View().PageAtX(x(IDC_SCL_COL_DATE)), kPageDays);
  EXPECT_EQ(View().PageAtX(x(IDC_SCL_COL_DAY)), kPageDays);
  EXPECT_EQ(View().PageAtX(x(IDC_SCL_COL_FIG)), kPageFigFiles);
  // -1 stands for a column without a page; a double click there opens no sheet.
  EXPECT_EQ(View().PageAtX(x(IDC_SCL_COL_STATUS)), -1);
  int runs = 0;
  View().runSheet = [&](CPSSchedulerCfg& sheet) {
    ++runs;
    EXPECT_FALSE(sheet.IsWizard());
    sheet.Create();
    QApplication::processEvents();
    // The sheet opens on the page of the clicked column, while the other pages are filled from the
    // selected item, whose start hour is 12.
    EXPECT_EQ(sheet.GetActivePage(), &sheet.m_tage);
    EXPECT_EQ(sheet.m_zeiten.m_nStartHour, 12);
    driver::Click(&sheet.m_tage, IDC_SCHED_ONCE);
    driver::Type(&sheet.m_tage, IDC_SCHED_DATE, "24.12");
    Picture(&sheet, "mainprogram_sched_edit_days.png");
    sheet.PressButton(platform::PSBTN_OK);
    return sheet.Result();
  };
  // The double click passes a horizontal position only, so the item comes from the selected line.
  ASSERT_TRUE(driver::SelectLine(&View(), IDC_SCL_LIST, 1));
  View().OnDoubleClick(x(IDC_SCL_COL_STATUS));  // nothing
  EXPECT_EQ(runs, 0);
  View().OnDoubleClick(x(IDC_SCL_COL_DATE));
  EXPECT_EQ(runs, 1);
  const CSchedulerData& edited = *Engine().FindItemPosition(1);
  EXPECT_TRUE(edited.IsOnce());
  // GetDate returns the month first, while the text typed was day first: "24.12" gives 12 and 24.
  int month = 0, day = 0;
  edited.GetDate(month, day);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(day, 24);
  // Changing the date must leave the item's name as it was.
  EXPECT_EQ(edited.GetItemName(), "Second");
  // the next item is not edited
  Doc().SetRunning(true, true);
  // Finds out which of the two items is next, because the edit has just changed when the second
  // one starts.
  const int nextIndex = Engine().GetNextItem() == Engine().FindItemPosition(0) ? 0 : 1;
  View().EditItem(nextIndex, kPageTimes);
  // The count stays at 1: the refusal comes before a sheet is run.
  EXPECT_EQ(runs, 1);
  ASSERT_FALSE(boxes_.Texts().empty());
  EXPECT_EQ(boxes_.Texts().back(), kMsgEditNextRefused);
}

TEST_F(SchedulerWindow, ConsistencyMessages) {
  Link();
  // Both items are daily at 11:00:00, so they clash every day.
  CSchedulerData a = Item("Alpha", 11, 0, 0);
  CSchedulerData b = Item("Beta", 11, 0, 0);
  Engine().AddItem(a);
  Engine().AddItem(b);
  EXPECT_TRUE(set_.frame->SendCommand(IDC_SCL_CHECK));
  ASSERT_EQ(richBoxes_.size(), 1u);
  EXPECT_EQ(richBoxes_[0].first, "Check consistency of scheduler items");
  // The text is rich text: \b and \b0 switch bold on and off and \par ends a paragraph. The search
  // covers this one passage and leaves the rest of the box open.
  EXPECT_NE(richBoxes_[0].second.find("The item \\b Alpha\\b0  starts at the\\par\r\n"
                                      "same time (\\b 11:00:00\\b0 ) as the item \\b Beta\\b0 .\\par"),
            std::string::npos)
      << richBoxes_[0].second;
  // too many FIG files for the map: both counts and the excess
  Engine().Clear();
  // The start times differ, so the clash from the first part cannot be what brings up this box.
  CSchedulerData c = Item("Gamma", 11, 0, 0);
  CSchedulerData d = Item("Delta", 14, 0, 0);
  // Both items get the files F0 to F2. Files with the same name count once per item, so 3 + 3 = 6
  // against a capacity of 5 gives an excess of 1.
  for (int i = 0; i < 3; ++i) {
    CFIGFileData f;
    f.SetName("F" + std::to_string(i));
    c.GetFigFiles().push_back(f);
    d.GetFigFiles().push_back(f);
  }
  Engine().AddItem(c);
  Engine().AddItem(d);
  Doc().OnCheckConsistency();
  ASSERT_EQ(richBoxes_.size(), 2u);
  EXPECT_NE(richBoxes_[1].second.find("There is only place for \\b 5\\b0  Fig Files"), std::string::npos);
  EXPECT_NE(richBoxes_[1].second.find("( \\b 1\\b0  Fig Files to much)"), std::string::npos) << richBoxes_[1].second;
  // a consistent list shows nothing
  Engine().Clear();
  Engine().AddItem(Item("Alone", 9, 0, 0));
  Doc().OnCheckConsistency();
  // The count of boxes is unchanged from the check before, as a list without conflicts opens none.
  EXPECT_EQ(richBoxes_.size(), 2u);
}

TEST_F(SchedulerWindow, SaveSaveAsOpenAndNew) {
  Link();
  Engine().AddItem(Item("Noon", 12, 0, 0));
  const std::string path = (std::filesystem::path(ProgramFolder()) / "week.SCL").string();
  // Save without a name: the dialog, its path not remembered
  fileAnswer_ = path;
  EXPECT_TRUE(set_.frame->SendCommand(ID_SCL_SAVE));
  ASSERT_EQ(fileRequests_.size(), 1u);
  // The same callback serves opening and saving; this flag tells them apart.
  EXPECT_FALSE(fileRequests_[0].open);
  EXPECT_EQ(fileRequests_[0].defaultExt, "SCL");
  EXPECT_EQ(fileRequests_[0].filter, "Scheduler Configurations *.SCL|*.SCL| All Files (*.*) |*.*||");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(Doc().m_strFileName, "");
  // Save As remembers; Save then asks no more
  const std::string other = (std::filesystem::path(ProgramFolder()) / "other.SCL").string();
  fileAnswer_ = other;
  EXPECT_TRUE(set_.frame->SendCommand(ID_SCL_SAVE_AS));
  EXPECT_EQ(Doc().m_strFileName, other);
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_TRUE(set_.frame->SendCommand(ID_SCL_SAVE));
  // The second request was the one from Save As. Save now has a name and writes without asking.
  EXPECT_EQ(fileRequests_.size(), 2u);
  // New empties the list; Open loads the file and tells Ferrow
  EXPECT_TRUE(set_.frame->SendCommand(ID_SCL_NEW));
  EXPECT_EQ(Engine().GetItemCount(), 0);
  fileAnswer_ = path;
  const size_t ferrowBefore = h_.ferrow.texts.size();
  EXPECT_TRUE(set_.frame->SendCommand(ID_SCL_OPEN));
  EXPECT_TRUE(fileRequests_.back().open);
  EXPECT_EQ(Engine().GetItemCount(), 1);
  EXPECT_EQ(h_.ferrow.texts.size(), ferrowBefore + 1);
  // Neither New nor Open has changed the remembered name: the list came from week.SCL, but the
  // name is still the one given to Save As.
  EXPECT_EQ(Doc().m_strFileName, other);
  // a cancelled dialog changes nothing
  fileAnswer_.reset();
  EXPECT_TRUE(set_.frame->SendCommand(ID_SCL_OPEN));
  EXPECT_EQ(h_.ferrow.texts.size(), ferrowBefore + 1);
}

}  // namespace
}  // namespace vyd::mainprogram::testing

namespace vyd::mainprogram::testing {
namespace {

TEST_F(SchedulerWindow, TheEnginesUpdatesAndFerrowsReselectReachTheWindow) {
  Link();
  EXPECT_EQ(View().List()->GetCount(), 0);
  Engine().AddItem(Item("Late", 23, 0, 0));  // posts UPDATE_ALL to the main window
  // The update is posted by the engine and reaches the list only through the host's messages. The
  // loop ends with the first line shown, or after 200 rounds if none comes.
  for (int i = 0; i < 200 && View().List()->GetCount() == 0; ++i) {
    h_.Pump();
    QApplication::processEvents();
  }
  EXPECT_EQ(View().List()->GetCount(), 1);
  Doc().SetRunning(true, true);
  ASSERT_NE(Engine().GetNextItem(), nullptr);
  EXPECT_EQ(Engine().GetNextItem()->GetConfigName(), "Late");
  Engine().AddItem(Item("Early", 11, 0, 0));
  // The command makes the engine choose its next item again. At 10:00 the new item at 11:00 comes
  // before the one at 23:00.
  EXPECT_TRUE(h_.doc->OnCommand(kCmdSchedulerReselect));
  EXPECT_EQ(Engine().GetNextItem()->GetConfigName(), "Early");
}

}  // namespace
}  // namespace vyd::mainprogram::testing
