// The scheduler engine on the test's clock (UTC, starting Tuesday 5 March 2024 10:00):
// the edge cases of its searches and selections as a table, the due test, the clock
// without a command handler, the consistency check, the settings, the list's lines, the
// scheduler file byte for byte, and a load while it runs.
#include <gtest/gtest.h>

#include <fstream>

#include "common/Files.h"
#include "common/TextFile.h"
#include "mainprogram/config/tests/DocTestHost.h"
#include "platform/testing/Sandbox.h"

namespace vyd::mainprogram::testing {
namespace {

namespace fs = std::filesystem;

// One name serves as item name and configuration name, so the tests can tell items apart by
// GetConfigName alone.
CSchedulerData Item(const std::string& name, int hour, int minute, int second) {
  CSchedulerData d;
  d.SetItemName(name);
  d.SetConfigName(name);
  d.SetProfileName("SPP_A");
  d.SetTime(hour, minute, second);
  return d;
}
CSchedulerData Daily(const std::string& name, int h, int m, int s = 0) { return Item(name, h, m, s); }
// Weekdays start with 1 for Sunday, so 3 is Tuesday, the day on which the clock starts.
CSchedulerData Weekly(const std::string& name, int weekday, int h, int m, int s = 0) {
  CSchedulerData d = Item(name, h, m, s);
  d.SetWeekday(weekday);
  return d;
}
CSchedulerData Once(const std::string& name, int month, int day, int h, int m, int s = 0) {
  CSchedulerData d = Item(name, h, m, s);
  d.SetDate(month, day);
  return d;
}

// Builds an engine with recording or fake partners, a clock that moves only when a test sets it,
// and a real window that collects the commands sent to it. The members are public because the
// functions in the case table work on the fixture from outside.
class Scheduler : public ::testing::Test {
 public:
  // The window handle goes into app_ and the clock is set before the engine is created, so the
  // engine meets a complete environment from its first call.
  Scheduler() {
    EXPECT_TRUE(window_.Create("Mavrok"));
    app_.mainWindow = window_.Handle();
    // Only the low word of wParam is kept, as that is where WM_COMMAND carries the command number.
    window_.OnMessage(platform::WM_COMMAND, [this](const platform::Message& m) -> platform::LRESULT {
      commands.push_back(platform::LOWORD(m.wParam));
      return 0;
    });
    SetNow(2024, 3, 5, 10, 0, 0);
    s = std::make_unique<CScheduler>(&log, &cancel, &app_, &profile, &clock_);
  }
  // Utc gives seconds while the clock takes milliseconds, hence the factor of 1000.
  void SetNow(int y, int mo, int d, int h, int mi, int se) { clock_.SetUnixTimeMs(Utc(y, mo, d, h, mi, se) * 1000); }
  std::time_t Now() { return clock_.UnixTime(); }
  std::string LastLog() {
    auto r = log.Records();
    return r.empty() ? std::string() : r.back().text;
  }
  // GetNextItemAt returns the item at the position and moves the position on, so the loop ends
  // when it becomes null.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (auto p = s->GetFirstItemPosition(); p;) names.push_back(s->GetNextItemAt(p).GetConfigName());
    return names;
  }
  // A null position gives "none", so a failed search shows up as a readable mismatch and not as a
  // crash.
  std::string Name(CScheduler::Position p) { return p ? p->GetConfigName() : std::string("none"); }
  // Handles what the engine posted and gives the commands the main window received.
  std::vector<int> Commands() {
    // Posted messages reach the handler only when the queue is pumped. Swapping the list out
    // afterwards empties it, so each call returns just what came in since the last one.
    platform::PumpMessages();
    std::vector<int> out;
    out.swap(commands);
    return out;
  }

  // With UTC as the local zone the times of the items and the moments on the clock are the same
  // numbers.
  TimeZone tz_{"UTC"};
  platform::ManualClock clock_;
  RecordingProtocol log;
  platform::Event cancel{platform::Event::Kind::Auto};
  FakeProfile profile;
  FakeApp app_;
  platform::Window window_;
  std::vector<int> commands;
  // Declared last and so destroyed first, while the log, event, profile, app and clock it was
  // given pointers to still exist.
  std::unique_ptr<CScheduler> s;
};

struct SchedulerCase {
  const char* name;
  std::function<void(Scheduler&, CScheduler&)> run;
};

// The fixture runs each case on an engine of its own.
class SchedulerCases : public Scheduler {
 public:
  void Run(const SchedulerCase& c) { c.run(*this, *s); }
  // The base class of the test library leaves this method pure virtual. An empty body lets the
  // fixture be created as a plain object, outside the library's own test registration.
  void TestBody() override {}
};

// Each entry gets a fixture at 10:00 on Tuesday 5 March 2024 with an empty list and adds just the
// items it needs.
const SchedulerCase kCases[] = {
    {"an empty list: no current, no next; a selection logs its state",
     [](Scheduler& t, CScheduler& s) {
       // Starting succeeds without items; the engine runs and merely has nothing selected.
       s.Start(true, "Anything");
       EXPECT_EQ(s.GetCurrentItem(), nullptr);
       EXPECT_EQ(s.GetNextItem(), nullptr);
       EXPECT_TRUE(s.IsRunning());
       EXPECT_FALSE(s.SelectNextItem(false, kStateCancelledBySP));
       EXPECT_EQ(t.LastLog(), "No configuration found to reconfigure (8)");
     }},
    {"a single daily item is selected again for the next day after its execution, current and next at once",
     [](Scheduler& t, CScheduler& s) {
       s.AddItem(Daily("Noon", 12, 0));
       s.Start(true, "");
       ASSERT_NE(s.GetNextItem(), nullptr);
       EXPECT_EQ(s.GetNextItem()->GetState(), kStateNext);
       // Stands in for the execution: the item has been scheduled when the selection after a
       // successful reconfiguration is made.
       s.SetItemStates(s.GetNextItem(), kStateScheduled);
       EXPECT_TRUE(s.SelectNextItem(true, kStatePending));
       EXPECT_EQ(s.GetNextItem(), s.GetCurrentItem());
       EXPECT_EQ(s.GetNextItem()->GetState(), kStateRunningAndNext);
       // The base time moves to one second after the executed start, although the clock still
       // shows 10:00. A daily item whose start equals the reference counts as today, so a base of
       // 12:00:00 would find the same occurrence again; 12:00:01 leads to 6 March.
       EXPECT_EQ(s.GetBaseTime(), Utc(2024, 3, 5, 12, 0, 1));
       EXPECT_EQ(s.GetNextItem()->GetNextStartTime(s.GetBaseTime(), false), Utc(2024, 3, 6, 12, 0, 0));
       EXPECT_EQ(t.LastLog(), "Selecting Noon as next configuration after a successfull reconfiguration");
     }},
    {"at the same start a once item wins over a weekly one, a weekly one over a daily one",
     [](Scheduler& t, CScheduler& s) {
       // The weaker kinds are added first, so list order would give the opposite result and only
       // the kind can decide.
       s.AddItem(Daily("Daily", 12, 0));
       s.AddItem(Weekly("Weekly", 3, 12, 0));  // Tuesday
       CScheduler::Position r = nullptr;
       EXPECT_TRUE(s.SearchNextItem(nullptr, r, nullptr));
       EXPECT_EQ(t.Name(r), "Weekly");
       s.AddItem(Once("Once", 3, 5, 12, 0));
       EXPECT_TRUE(s.SearchNextItem(nullptr, r, nullptr));
       EXPECT_EQ(t.Name(r), "Once");
     }},
    {"among equal kinds at the same start the first in list order wins",
     [](Scheduler& t, CScheduler& s) {
       s.AddItem(Daily("First", 12, 0));
       s.AddItem(Daily("Second", 12, 0));
       CScheduler::Position r = nullptr;
       EXPECT_TRUE(s.SearchNextItem(nullptr, r, nullptr));
       EXPECT_EQ(t.Name(r), "First");
       r = nullptr;
       // Noon is still ahead at 10:00, so both items last started yesterday at 12:00 and the tie
       // is again settled by list order.
       EXPECT_TRUE(s.FindCurrentItem(t.Now(), r, false));  // yesterday's 12:00: also the first
       EXPECT_EQ(t.Name(r), "First");
     }},
    {"the item whose start equals the present moment exactly is the current one",
     [](Scheduler& t, CScheduler& s) {
       s.AddItem(Daily("Nine", 9, 0));
       s.AddItem(Daily("Ten", 10, 0));
       CScheduler::Position current = nullptr;
       // The slot is input as well as output: the result tells whether the item in it changed. The
       // second call finds the same item and so returns false.
       EXPECT_TRUE(s.FindCurrentItem(t.Now(), current, false));
       EXPECT_EQ(t.Name(current), "Ten");
       EXPECT_FALSE(s.FindCurrentItem(t.Now(), current, false));  // no change
     }},
    {"a cancelled item counts as current only when asked for",
     [](Scheduler& t, CScheduler& s) {
       s.AddItem(Daily("Nine", 9, 0));
       // AddItem returns the position of the stored item, so the state is set on the list's own
       // copy.
       s.AddItem(Daily("Ten", 10, 0))->SetState(kStateCancelledBySP);
       CScheduler::Position current = nullptr;
       s.FindCurrentItem(t.Now(), current, false);
       EXPECT_EQ(t.Name(current), "Nine");
       s.FindCurrentItem(t.Now(), current, true);
       EXPECT_EQ(t.Name(current), "Ten");
     }},
    {"a weekly item of today whose time is not later than the reference counts for next week",
     [](Scheduler& t, CScheduler& s) {
       // Both items stand at 10:00 or just after it. The weekly start equals the present moment
       // and moves seven days to 12 March, so the daily one 30 seconds ahead comes first.
       s.AddItem(Weekly("Weekly", 3, 10, 0));
       s.AddItem(Daily("Later", 10, 0, 30));
       CScheduler::Position r = nullptr;
       EXPECT_TRUE(s.SearchNextItem(nullptr, r, nullptr));
       EXPECT_EQ(t.Name(r), "Later");
       CScheduler::Position weekly = s.GetFirstItemPosition();
       EXPECT_EQ(weekly->GetNextStartTime(t.Now(), false), Utc(2024, 3, 12, 10, 0, 0));
     }},
    {"a once item of 1 January searched on 31 December starts next year",
     [](Scheduler& t, CScheduler& s) {
       t.SetNow(2024, 12, 31, 10, 0, 0);
       s.AddItem(Once("NewYear", 1, 1, 9, 0));
       CScheduler::Position r = nullptr;
       EXPECT_TRUE(s.SearchNextItem(nullptr, r, nullptr));
       EXPECT_EQ(t.Name(r), "NewYear");
       EXPECT_EQ(r->GetNextStartTime(t.Now(), false), Utc(2025, 1, 1, 9, 0, 0));
     }},
    {"a once item of 31 December searched in January started last year",
     [](Scheduler& t, CScheduler& s) {
       // The start is taken as 31 December 2024 at 20:00, 14 hours ago. Read as 31 December 2025
       // it would lie ahead and no current item would be found.
       t.SetNow(2025, 1, 1, 10, 0, 0);
       s.AddItem(Once("Silvester", 12, 31, 20, 0));
       CScheduler::Position current = nullptr;
       EXPECT_TRUE(s.FindCurrentItem(t.Now(), current, false));
       EXPECT_EQ(t.Name(current), "Silvester");
     }},
    {"expired once items go at the next search, after the walk, but never the current or next item",
     [](Scheduler& t, CScheduler& s) {
       // Two expired items in a row, and a third at the end of the list, would expose a walk that
       // skips a neighbour or loses its place when it removes items.
       s.AddItem(Once("Gone1", 3, 1, 9, 0));
       s.AddItem(Once("Gone2", 3, 2, 9, 0));
       s.AddItem(Daily("Stays", 12, 0));
       // Current and Next are expired as well. Their place as references of the engine is what
       // keeps them, because removal would leave those references pointing at nothing.
       CScheduler::Position current = s.AddItem(Once("Current", 3, 1, 8, 0));
       CScheduler::Position next = s.AddItem(Once("Next", 3, 2, 8, 0));
       s.AddItem(Once("Gone3", 2, 20, 9, 0));
       s.SetCurrentItem(current);
       s.SetNextItem(next);
       // the preview works on a copy
       EXPECT_FALSE(s.DrawPreview(3, {}, {}).empty());
       EXPECT_EQ(t.Names().size(), 6u);
       CScheduler::Position r = nullptr;
       EXPECT_TRUE(s.SearchNextItem(nullptr, r, nullptr));
       EXPECT_EQ(t.Name(r), "Stays");
       EXPECT_EQ(t.Names(), (std::vector<std::string>{"Stays", "Current", "Next"}));
       // a search into a slot of the caller keeps them as well
       s.SearchNextItem(nullptr, next, nullptr);
       EXPECT_EQ(t.Names(), (std::vector<std::string>{"Stays", "Current", "Next"}));
     }},
    {"an as-soon-as-possible next item is due at the first check after it became next",
     [](Scheduler& t, CScheduler& s) {
       // The engine's built-in limits differ from the defaults that loading gives, for example 120
       // against 86400 for MaxMciTime, so the due tests load first.
       s.LoadSettings();
       // The due test applies only with a command handler. Without one, CheckTime just lets the
       // current item follow the clock.
       s.SetCommandHandlerConnected(true);
       CSchedulerData asap = Daily("Asap", 9, 0);
       asap.SetAsap(true);
       s.AddItem(asap);
       s.Start(true, "");
       EXPECT_TRUE(s.CheckTime(0));
       // The item has been reported once and stays quiet from then on, also when time moves
       // forward as below.
       EXPECT_FALSE(s.CheckTime(0));
       t.SetNow(2024, 3, 5, 10, 0, 5);
       EXPECT_FALSE(s.CheckTime(0));
     }},
    {"with MaxMciTime 86400 an item within the next 24 hours is due as soon as it becomes next",
     [](Scheduler& t, CScheduler& s) {
       s.LoadSettings();
       EXPECT_EQ(s.GetMaxMciTime(), 86400);
       s.SetCommandHandlerConnected(true);
       // The next start is 6 March at 09:59:59, 86399 seconds away and so just inside the limit of
       // 86400.
       s.AddItem(Daily("Tomorrow", 9, 59, 59));
       s.Start(true, "");
       EXPECT_TRUE(s.CheckTime(0));
       EXPECT_FALSE(s.CheckTime(0));  // once per occurrence
       s.Stop();
       s.SetMaxMciTime(3600);
       // Starting again lets the occurrence already reported be reported once more, now under the
       // shorter limit.
       s.Start(true, "");
       EXPECT_FALSE(s.CheckTime(0));
       // Exactly 3600 seconds before the start, so the limit itself already counts as due.
       t.SetNow(2024, 3, 6, 8, 59, 59);
       EXPECT_TRUE(s.CheckTime(0));
     }},
    {"the next item being the current item is never due",
     [](Scheduler&, CScheduler& s) {
       s.LoadSettings();
       s.SetCommandHandlerConnected(true);
       CScheduler::Position only = s.AddItem(Daily("Only", 12, 0));
       s.Start(false, "");
       // Noon is two hours away and well within the loaded limit of 86400 seconds, so it is not
       // the time that keeps the item from being due.
       s.SetCurrentItem(only);
       s.SetNextItem(only);
       EXPECT_FALSE(s.CheckTime(0));
     }},
    {"without a command handler the current item follows the clock and there is no next item",
     [](Scheduler& t, CScheduler& s) {
       s.AddItem(Daily("Eleven", 11, 0));
       s.AddItem(Daily("Noon", 12, 0));
       EXPECT_FALSE(s.CheckTime(0));  // not started
       s.Start(true, "");
       EXPECT_EQ(t.Name(s.GetNextItem()), "Eleven");
       // True means here that the current item changed. The next item chosen by Start is given up
       // in the same step, and Eleven goes from next back to pending.
       EXPECT_TRUE(s.CheckTime(0));
       EXPECT_EQ(s.GetNextItem(), nullptr);
       EXPECT_EQ(t.Name(s.GetCurrentItem()), "Noon");  // yesterday's 12:00 is the latest start
       EXPECT_EQ(s.GetFirstItemPosition()->GetState(), kStatePending);
       EXPECT_FALSE(s.CheckTime(0));
       t.SetNow(2024, 3, 5, 11, 30, 0);
       // Eleven has started by now, but a check with the value 3 leaves everything as it is. The
       // change is not lost: the following check with 0 makes it.
       EXPECT_FALSE(s.CheckTime(3));  // the devices are being reconfigured
       EXPECT_TRUE(s.CheckTime(0));
       EXPECT_EQ(t.Name(s.GetCurrentItem()), "Eleven");
     }},
    {"Start makes the matching current item running and the next item next",
     [](Scheduler& t, CScheduler& s) {
       s.AddItem(Daily("Nine", 9, 0));
       s.AddItem(Daily("Noon", 12, 0));
       // The second argument names the configuration in use and is compared without regard to
       // case. Nine has the latest start before 10:00 and matches, so it becomes the current item.
       s.Start(true, "NINE");
       EXPECT_EQ(t.Name(s.GetCurrentItem()), "Nine");
       EXPECT_EQ(s.GetCurrentItem()->GetState(), kStateRunning);
       EXPECT_EQ(t.Name(s.GetNextItem()), "Noon");
       EXPECT_EQ(s.GetNextItemCopy().GetConfigName(), "Noon");
       EXPECT_EQ(s.GetBaseTime(), t.Now());
       s.Stop();
       EXPECT_FALSE(s.IsRunning());
       EXPECT_EQ(s.GetCurrentItem(), nullptr);
       EXPECT_EQ(s.GetNextItem(), nullptr);
       // The copy outlives the reference, so it must not be used to tell whether a next item
       // exists.
       EXPECT_EQ(s.GetNextItemCopy().GetConfigName(), "Noon");  // the copy stays
       EXPECT_TRUE(t.cancel.IsSet());
       // Nine is still the item with the latest start, but its configuration is not the one in
       // use, so no current item is set.
       s.Start(true, "Other");
       EXPECT_EQ(s.GetCurrentItem(), nullptr);
     }},
    {"a cancel selects the following item and leaves the old next item in its state",
     [](Scheduler& t, CScheduler& s) {
       s.AddItem(Daily("Eleven", 11, 0));
       s.AddItem(Daily("Noon", 12, 0));
       s.Start(true, "");
       CScheduler::Position eleven = s.GetNextItem();
       // The cancelled item keeps the state passed in, and the search goes on one second after its
       // start, from 11:00:01. That finds Noon and not Eleven again.
       EXPECT_TRUE(s.SelectNextItem(false, kStateCancelledBySP));
       EXPECT_EQ(eleven->GetState(), kStateCancelledBySP);
       EXPECT_EQ(t.Name(s.GetNextItem()), "Noon");
       EXPECT_EQ(t.LastLog(), "Selecting Noon as next configuration (8)");
       EXPECT_EQ(s.GetBaseTime(), Utc(2024, 3, 5, 11, 0, 1));
       CScheduler::Position after = nullptr;
       // Looks one step further without changing the selection. After Noon comes Eleven on the
       // next day; its cancelled state does not rule out a later occurrence.
       EXPECT_TRUE(s.FindItemAfterNext(after));
       EXPECT_EQ(t.Name(after), "Eleven");  // tomorrow
       EXPECT_EQ(t.Name(s.GetNextItem()), "Noon");
     }},
    {"removing the current or the next item by position does nothing; by object it clears the reference",
     [](Scheduler& t, CScheduler& s) {
       CScheduler::Position a = s.AddItem(Daily("A", 11, 0));
       CScheduler::Position b = s.AddItem(Daily("B", 12, 0));
       CScheduler::Position c = s.AddItem(Daily("C", 13, 0));
       s.SetCurrentItem(a);
       s.SetNextItem(b);
       // Removal by position refuses the current and the next item, so these calls leave all three
       // in the list; only C, which has neither role, goes.
       s.RemoveItem(a);
       s.RemoveItem(b);
       EXPECT_EQ(s.GetItemCount(), 3);
       s.RemoveItem(c);
       EXPECT_EQ(s.GetItemCount(), 2);
       // Removal by object takes the item out even though it is next, and sets the reference to
       // null so that it does not point to a removed item.
       EXPECT_TRUE(s.RemoveItemObject(b));
       EXPECT_EQ(s.GetNextItem(), nullptr);
       EXPECT_FALSE(s.RemoveItemObject(b));
       EXPECT_EQ(t.Names(), std::vector<std::string>{"A"});
     }},
    {"FindItemByTime by kind, time, weekday and date",
     [](Scheduler& t, CScheduler& s) {
       s.AddItem(Daily("D", 12, 0));
       s.AddItem(Weekly("W", 2, 12, 0));
       s.AddItem(Once("O", 7, 14, 12, 0));
       // The first argument is the kind: 0 daily, 1 weekly, 2 once. The last two are weekday or
       // day and then month, so 14 July is passed as 14, 7, the reverse of the order in Once.
       EXPECT_EQ(t.Name(s.FindItemByTime(0, 12, 0, 0, 0, 0)), "D");
       EXPECT_EQ(t.Name(s.FindItemByTime(1, 12, 0, 0, 2, 0)), "W");
       EXPECT_EQ(t.Name(s.FindItemByTime(1, 12, 0, 0, 3, 0)), "none");
       EXPECT_EQ(t.Name(s.FindItemByTime(2, 12, 0, 0, 14, 7)), "O");
       // The time must match to the second; one second off finds nothing.
       EXPECT_EQ(t.Name(s.FindItemByTime(2, 12, 0, 1, 14, 7)), "none");
     }},
};

// A failed ASSERT leaves only the function of its own case, so the remaining cases still run, and
// the trace adds the case's name to the failure.
TEST(SchedulerEdgeCases, EachOnAnEngineOfItsOwn) {
  for (const SchedulerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Created anew in each round, so no list, clock setting or log record passes from one case to
    // the next. The library does not drive this object, so all its preparation has to be in the
    // constructor.
    SchedulerCases fixture;
    fixture.Run(c);
  }
}

// There are two sets of defaults: those an engine has after construction, and those LoadSettings
// applies when the profile has no value. Merging them would change the behaviour of an engine
// whose settings were not loaded.
TEST_F(Scheduler, SettingsKeepTheirOwnDefaults) {
  EXPECT_EQ(s->GetMaxMciTime(), 120);
  EXPECT_EQ(s->GetMinMciTime(), 60);
  EXPECT_EQ(s->GetKorvaTime(), 30);
  EXPECT_EQ(s->GetAsapTime(), 10);
  EXPECT_EQ(s->GetFileName(), "scheduler.scl");
  s->LoadSettings();
  EXPECT_EQ(s->GetMaxMciTime(), 86400);
  EXPECT_EQ(s->GetMinMciTime(), 40);
  EXPECT_EQ(s->GetKorvaTime(), 15);
  EXPECT_EQ(s->GetAsapTime(), 20);
  EXPECT_EQ(s->GetSclFile(), "");
  EXPECT_FALSE(s->GetAutoLoad());
  EXPECT_FALSE(s->GetStartAfterLoading());
  s->SetMinMciTime(70);
  s->SetSclFile("week.scl");
  s->SetAutoLoad(true);
  // Saving writes all the settings, also those that were not changed, and stores the switches as 0
  // or 1.
  s->SaveSettings();
  for (auto [key, value] : {std::pair{"MaxMciTime", "86400"}, std::pair{"MinMciTime", "70"}, std::pair{"KorvaTime", "15"},
                            std::pair{"AsapTime", "20"}, std::pair{"SclFile", "week.scl"}, std::pair{"AutoLoad", "1"},
                            std::pair{"StartAfterLoading", "0"}})
    EXPECT_EQ(profile.Get("Scheduler", key), value) << key;
}

// The check returns true when the list is consistent. Otherwise it fills in the two items, the
// kind of conflict and a value that goes with it.
TEST_F(Scheduler, ConsistencyCheck) {
  CScheduler::Position first = nullptr, second = nullptr;
  uint8_t kind = 0;
  int value = 0;
  EXPECT_TRUE(s->CheckConsistency(5, first, second, kind, value));  // fewer than two
  CScheduler::Position late = s->AddItem(Daily("Late", 23, 59, 50));
  EXPECT_TRUE(s->CheckConsistency(5, first, second, kind, value));
  CScheduler::Position early = s->AddItem(Daily("Early", 0, 0, 20));
  // 30 s apart across midnight, whatever the present moment is; MinMciTime absent: 60 + 5
  for (int hour : {10, 0, 23}) {
    SCOPED_TRACE(hour);
    SetNow(2024, 3, 5, hour, 0, 0);
    // From 23:59:50 to 00:00:20 it is 30 seconds, less than the 65 required. Late is reported
    // first for each of the hours, also at midnight, when Early has the nearer start: the order
    // follows the short gap and not the clock.
    EXPECT_FALSE(s->CheckConsistency(5, first, second, kind, value));
    EXPECT_EQ(kind, CScheduler::kTooClose);
    EXPECT_EQ(value, 65);
    EXPECT_EQ(first, late);
    EXPECT_EQ(second, early);
  }
  // The check takes the minimum from the profile, not from the engine's own setting, so no
  // LoadSettings is needed. The requirement is now 20 + 5 = 25 seconds, and the gap of 30 passes.
  profile.WriteProfileInt("Scheduler", "MinMciTime", 20);
  EXPECT_TRUE(s->CheckConsistency(5, first, second, kind, value));

  CFIGFileData fig;
  for (int i = 0; i < 3; ++i) late->GetFigFiles().push_back(fig);
  early->GetFigFiles().push_back(fig);
  // The gap is fine now, so the number of FIG files decides. This kind has no time to report, and
  // the value is -1.
  EXPECT_FALSE(s->CheckConsistency(3, first, second, kind, value));
  EXPECT_EQ(kind, CScheduler::kTooManyFigFiles);
  EXPECT_EQ(value, -1);

  // Two items with the same start form a kind of their own and are not reported as too close. The
  // pair comes in list order.
  s->AddItem(Daily("Same", 23, 59, 50));
  EXPECT_FALSE(s->CheckConsistency(5, first, second, kind, value));
  EXPECT_EQ(kind, CScheduler::kSameStart);
  EXPECT_EQ(first, late);
  EXPECT_EQ(Name(second), "Same");
}

TEST_F(Scheduler, TheListAndThePreviewAsLines) {
  CSchedulerData noon = Daily("Noon", 12, 0);
  CFIGFileData a, b;
  a.SetName("FigA");
  b.SetName("FigB");
  noon.GetFigFiles() = {a, b};
  s->AddItem(noon);
  s->AddItem(Once("Easter", 3, 31, 8, 0));
  // The number with each line is the item's place in the list, with 65536 added on the line of a
  // second FIG file.
  EXPECT_EQ(s->DrawList({}, {}), (std::vector<ListLine>{{"Noon\t 12:00:00\t \t \t FigA\t pending", 0},
                                                        {"\t\t\t\t FigB", 65536},
                                                        {"Easter\t 08:00:00\t 31.03\t \t \t pending", 1}}));
  // The preview counts occurrences, not items: the daily item fills all three places on 5, 6 and 7
  // March, before Easter on the 31st gets a turn. The numbers 0 to 2 are those of the occurrences.
  EXPECT_EQ(s->DrawPreview(3, {}, {}),
            (std::vector<ListLine>{{"Noon\t 12:00:00\t 05.03\t Tuesday\t FigA\t daily", 0},
                                   {"\t\t\t\t FigB", 65536},
                                   {"Noon\t 12:00:00\t 06.03\t Wednesday\t FigA\t daily", 1},
                                   {"\t\t\t\t FigB", 65537},
                                   {"Noon\t 12:00:00\t 07.03\t Thursday\t FigA\t daily", 2},
                                   {"\t\t\t\t FigB", 65538}}));
  EXPECT_TRUE(s->DrawPreview(0, {}, {}).empty());
}

// Three kinds of item, one of them with FIG files and one marked as end of broadcast, fix the
// columns for writing. Reading the file into a second engine and saving it again must give the
// same bytes.
TEST_F(Scheduler, TheSchedulerFileByteForByte) {
  CSchedulerData morning = Daily("Morning", 6, 30);
  CSchedulerData holiday = Once("Holiday", 12, 24, 18, 0, 5);
  holiday.SetItemName("Xmas");
  holiday.SetFrameCount(1234);
  CFIGFileData f1, f2;
  f1.SetName("Snow");
  f2.SetName("Bells");
  f2.SetType(kFigFileConditional);
  holiday.GetFigFiles() = {f1, f2};
  CSchedulerData end = Weekly(std::string(kEndOfBroadcastName), 1, 23, 0);
  end.SetItemName("End");
  end.SetEndOfBroadcast(true);
  for (const CSchedulerData& d : {morning, holiday, end}) s->AddItem(d);

  const std::string expected =
      "Morning          SPP_A            06 30 00 -1 -1 -1 Morning              0000 0 0 00 \r\n"
      "Xmas             SPP_A            18 00 05 12 24 -1 Holiday              1234 0 0 02  0 Snow             4 Bells           \r\n"
      "End              SPP_A            23 00 00 -1 -1 01 000EndOfBrdcst       0000 0 1 00 \r\n";
  const fs::path file = ::vyd::testing::SandboxFolder() / "station" / "week.scl";
  ASSERT_TRUE(s->Save(file.string()));
  EXPECT_EQ(ReadWholeFile(file), expected);
  // A successful save also makes the path the engine's file name and enters it in the list of
  // recent files.
  EXPECT_EQ(s->GetFileName(), file.string());
  EXPECT_EQ(app_.recent.back(), (std::pair<std::string, int>{file.string(), kRecentScheduler}));

  CScheduler other(&log, &cancel, &app_, &profile, &clock_);
  ASSERT_TRUE(other.Load(file.string()));
  EXPECT_EQ(other.GetItemCount(), 3);
  EXPECT_TRUE(other.GetLastItemPosition()->IsEndOfBroadcast());
  // FormatFile ends its lines with a plain line feed; the carriage returns appear only in the file
  // on disk.
  EXPECT_EQ(other.FormatFile(), FromCrLf(expected));
  const fs::path again = ::vyd::testing::SandboxFolder() / "station" / "again.scl";
  ASSERT_TRUE(other.Save(again.string()));
  EXPECT_EQ(ReadWholeFile(again), expected);

  // a file that cannot be written: the name stays
  EXPECT_FALSE(other.Save((::vyd::testing::SandboxFolder() / "no-such-folder" / "x.scl").string()));
  EXPECT_EQ(other.GetFileName(), again.string());
  // no temporary file is left beside the list
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(Scheduler, LoadingReplacesTheListOnlyWhenItCanAndNeverWhileRunning) {
  const fs::path folder = ::vyd::testing::SandboxFolder() / "station";
  {
    std::ofstream out(folder / "short.scl", std::ios::binary);
    // None of these lines is long enough to be an item, one being empty. Loading still succeeds
    // below and gives an empty list: a line that cannot be read is skipped and does not fail the
    // file.
    out << "abcd\r\n\r\n1234\r\n";
  }
  {
    std::ofstream out(folder / "two.scl", std::ios::binary);
    // The middle line is broken on purpose, and the last one ends without a carriage return, so
    // both forms of line end have to be read.
    out << "A                SPP_A            07 00 00 -1 -1 -1 A                    0000 0 0 00 \r\n"
           "bad              SPP_A            25 00 00 -1 -1 -1 Bad                  0000 0 0 00 \r\n"
           "B                SPP_A            08 00 00 -1 -1 -1 B                    0000 0 0 00 \n";
  }
  s->AddItem(Daily("Old", 9, 0));
  s->Start(true, "");
  ASSERT_NE(s->GetNextItem(), nullptr);
  // Replacing the list while the engine runs would remove items it still refers to, so the load is
  // refused before anything changes.
  EXPECT_FALSE(s->Load((folder / "two.scl").string()));  // running
  EXPECT_EQ(Names(), std::vector<std::string>{"Old"});
  s->Stop();
  // The file is missing, and the old items must survive that. The list may be emptied only once
  // there is something to replace it.
  EXPECT_FALSE(s->Load((folder / "missing.scl").string()));
  EXPECT_EQ(Names(), std::vector<std::string>{"Old"});

  // Sets a reference into the old list, so the null checks after the load show that it is cleared
  // along with the items.
  s->SetCurrentItem(s->GetFirstItemPosition());
  ASSERT_TRUE(s->Load((folder / "two.scl").string()));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));  // the line with hour 25 is no item
  EXPECT_EQ(s->GetCurrentItem(), nullptr);
  EXPECT_EQ(s->GetNextItem(), nullptr);
  EXPECT_EQ(s->GetFileName(), (folder / "two.scl").string());

  ASSERT_TRUE(s->Load((folder / "short.scl").string()));
  EXPECT_EQ(s->GetItemCount(), 0);

  s->AddItem(Daily("X", 1, 0));
  // Clearing also drops the file name for a neutral one, so a later save does not go to the file
  // loaded before.
  s->Clear();
  EXPECT_EQ(s->GetItemCount(), 0);
  EXPECT_EQ(s->GetFileName(), "new.scl");
}

TEST_F(Scheduler, ProfilesOfTheItems) {
  s->AddItem(Daily("A", 1, 0));
  CSchedulerData b = Daily("B", 2, 0);
  b.SetProfileName("spp_a");
  s->AddItem(b);
  CSchedulerData c = Daily("C", 3, 0);
  c.SetProfileName("Other");
  s->AddItem(c);
  std::vector<std::string> names;
  // Names that differ only in case are kept apart here, while the search by profile below ignores
  // case and so finds both A and B for "Spp_A".
  EXPECT_TRUE(s->CollectProfileNames(names));
  EXPECT_EQ(names, (std::vector<std::string>{"SPP_A", "spp_a", "Other"}));
  // The vector still holds the profile names and is filled anew, not extended.
  EXPECT_TRUE(s->CollectConfigNamesOfProfile("Spp_A", names));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(s->CollectConfigNamesOfProfile("None", names));

  const fs::path file = ::vyd::testing::SandboxFolder() / "station" / "profiles.scl";
  ASSERT_TRUE(s->Save(file.string()));
  // Changes the items and also writes the file again: the last check finds the new name on disk
  // though Save was not called in between. Three equal names are collected as one.
  s->SetProfileOfAllItems("New");
  EXPECT_TRUE(s->CollectProfileNames(names));
  EXPECT_EQ(names, std::vector<std::string>{"New"});
  EXPECT_NE(ReadWholeFile(file)->find("New    "), std::string::npos);
}

// Commands reach the window in two ways, sent at once or posted and handled at the next pump, so
// their order in the lists below is part of what is checked.
TEST_F(Scheduler, TheMainWindowIsToldOfTheNextItemAndOfTheStop) {
  s->AddItem(Daily("Noon", 12, 0));
  EXPECT_EQ(Commands(), std::vector<int>{kCommandUpdateAll});
  s->Start(true, "");
  // the send of the new next item is handled at once (the window is this thread's)
  EXPECT_EQ(Commands(), (std::vector<int>{kCommandNewNextConfigData, kCommandUpdateAll}));
  // Stopping withdraws the announced next item first and then asks for the views to be updated.
  s->Stop();
  EXPECT_EQ(Commands(), (std::vector<int>{kCommandClearNextConfig, kCommandUpdateAll}));
}

}  // namespace
}  // namespace vyd::mainprogram::testing
