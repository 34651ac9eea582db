// The scheduler item sheet CPSSchedulerCfg on the offscreen platform: the days page's
// refusals, the configuration page's file check, the FIG page's limits, the times page's
// lead in reconfiguration mode, and the sheet in each of its modes, with a picture of each
// (mainprogram_sched_*.png in the build folder).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "mainprogram/config/ProgramContext.h"
#include "mainprogram/config/tests/TestSupport.h"
#include "mainprogram/ui/scheduler/SchedulerSheet.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "platform/Clock.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::mainprogram::testing {
namespace {

namespace driver = platform::driver;

// Drives the scheduler sheet as an operator would and checks what its pages accept, refuse and
// hand back. A direct test builds a sheet, removes the pages it does not need, sets page members,
// calls Create, pumps events and then types, clicks and presses buttons. The last two tests go
// through RunSchedulerSheetWizard, whose callback receives the sheet and drives it in the same
// way. The fixture supplies a profile, a settable clock and a recorder of message boxes, and the
// pages read configuration files which the tests write to disk first.
struct Fig {
  const char* name;
  int bps;
};

// A configuration file of the profile with the FIG file list in its list form.
void WriteConfigFile(const std::string& profile, const std::string& name, const std::vector<Fig>& figs) {
  // The profile name is the folder below the program folder. It is created first because ofstream
  // does not make missing directories.
  const std::filesystem::path folder = std::filesystem::path(ProgramFolder()) / profile;
  std::filesystem::create_directories(folder);
  // Binary mode keeps the written \r\n as it stands; text mode on Windows would turn it into
  // \r\r\n.
  std::ofstream out(folder / (name + ".MKC"), std::ios::binary);
  out << name << "\r\n\r\n[SPP]\r\n" << profile << "\r\n\r\n[STREAM]\r\n\r\n[LABEL]\r\n\r\n[MCI]\r\n\r\n[FIGConfigData]\r\n";
  // The lines come from CFIGFileData's own Format, so the test file follows the class if its text
  // form changes. An empty list leaves the section with its heading alone.
  for (const Fig& f : figs) {
    CFIGFileData d;
    d.SetName(f.name);
    d.SetFigBps(f.bps);
    out << d.Format(1) << "\r\n";
  }
  // The section is named after the first FIG file. With an empty list "x" is used, so figs[0] is
  // not touched.
  out << "\r\n[FF_" << (figs.empty() ? "x" : figs[0].name) << "]\r\nFIGFILE DEF something long enough\r\n\r\n[SPPContent]\r\n\r\n";
}

class SchedulerSheet : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is made, so this runs before any sheet
  // is built.
  static void SetUpTestSuite() { MakeApplication(); }
  void SetUp() override {
    // The reconfiguration tests rest on these two values: with 60 the sheet's lead is 65 seconds,
    // and with 120 the proposed start is two minutes after the clock.
    profile_.WriteProfileInt("Scheduler", "MinMciTime", 60);
    profile_.WriteProfileInt("Scheduler", "MaxMciTime", 120);
  }
  // Pending events are handled before the grab so that layout and page changes are in the picture.
  // A failed save fails the test but lets it run on.
  void Picture(QWidget* w, const char* name) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString(PictureFile(name).string()), "PNG"));
  }
  // The sheet gets pointers to the fixture's profile and clock and must not outlive them. The
  // tests hold it in a local variable, which goes before the fixture's members do.
  std::unique_ptr<CPSSchedulerCfg> MakeSheet(const char* caption = "Scheduler Configuration") {
    return std::make_unique<CPSSchedulerCfg>(caption, nullptr, &profile_, &clock_.clock());
  }
  // An empty string means that no page is active, so a comparison with a caption fails instead of
  // crashing.
  std::string ActiveCaption(CPSSchedulerCfg& sheet) {
    return sheet.GetActivePage() ? sheet.GetActivePage()->Template().caption : "";
  }
  // A missing or hidden button counts as not enabled, so a false result covers all three states.
  bool Enabled(CPSSchedulerCfg& sheet, int button) {
    QPushButton* b = sheet.Button(button);
    return b && b->isVisible() && b->isEnabled();
  }

  // The zone comes first so that it is in force before the clock and the sheets exist. The tests
  // compare hours shown in the picker with values from Utc, which agree only in this zone.
  TimeZone tz_{"UTC"};
  ClockInPlace clock_{Utc(2024, 3, 5, 10, 0, 0)};
  FakeProfile profile_;
  // Collects the boxes a sheet shows. Tests clear it just before the button press they examine, so
  // that a count of one belongs to that press.
  platform::ScriptedMessageService boxes_;
};

TEST_F(SchedulerSheet, WeekdayIndexMapping) {
  // The checked pairs follow (index + 1) % 7 + 1: index 6 gives 7 % 7 + 1 = 1, index 0 gives 2 and
  // index 5 gives 7.
  EXPECT_EQ(CPPScheduleTage::WeekdayOfIndex(6), 1);  // sundays
  EXPECT_EQ(CPPScheduleTage::WeekdayOfIndex(0), 2);  // mondays
  EXPECT_EQ(CPPScheduleTage::WeekdayOfIndex(5), 7);
  // The formula would turn -1 into 1, a Sunday, so the unselected line needs a case of its own.
  EXPECT_EQ(CPPScheduleTage::WeekdayOfIndex(-1), -1);
  // The way back follows (weekday + 5) % 7: 2 gives 0, 1 gives 6, and 7 gives 12 % 7 = 5.
  EXPECT_EQ(CPPScheduleTage::IndexOfWeekday(2), 0);
  EXPECT_EQ(CPPScheduleTage::IndexOfWeekday(1), 6);
  EXPECT_EQ(CPPScheduleTage::IndexOfWeekday(7), 5);
  // Weekday 0 lies outside 1 to 7; the formula alone would give 5 and select Saturday.
  EXPECT_EQ(CPPScheduleTage::IndexOfWeekday(0), -1);
}

TEST_F(SchedulerSheet, DaysPageRefusesBadDatesAndAMissingWeekday) {
  // The kind is 0 for daily, 1 for weekly and 2 for once. A weekday of -1 leaves the list
  // untouched, and day and month are compared for kind 2 alone.
  struct Case {
    int kind;
    const char* date;
    int weekday;
    const char* message;  // nullptr: accepted
    int day, month;
  };
  // Dates are read as day.month, so "05.13" fails on month 13 while "24.12" gives day 24 and month
  // 12. The daily row carries "junk" to show that the date text does not matter unless the kind is
  // once.
  const Case cases[] = {
      {2, "05.13", -1, kMsgIllegalMonth, 0, 0},
      {2, "5/13", -1, kMsgDateSeparator, 0, 0},
      {2, "32.01", -1, kMsgIllegalDay, 0, 0},
      {2, "0.5", -1, kMsgIllegalDay, 0, 0},
      {2, "24.12", -1, nullptr, 24, 12},
      {2, "1.1", -1, nullptr, 1, 1},
      {1, "", -1, kMsgEnterWeekday, 0, 0},
      {1, "", 6, nullptr, 0, 0},
      {0, "junk", -1, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    // An accepted case ends the sheet, so every case starts with a new one.
    auto sheet = MakeSheet();
    sheet->SetWizardMode();
    // Index 0 is removed each time because the remaining pages move up: configuration, FIG files
    // and times go in turn.
    sheet->RemovePage(0);
    sheet->RemovePage(0);
    sheet->RemovePage(0);  // the days page alone
    sheet->Create();
    QApplication::processEvents();
    CPPScheduleTage& page = sheet->m_tage;
    ASSERT_EQ(sheet->GetActivePage(), &page);
    ASSERT_TRUE(driver::Click(&page, c.kind == 0 ? IDC_SCHED_DAILY : c.kind == 1 ? IDC_SCHED_WEEKLY : IDC_SCHED_ONCE));
    if (c.weekday >= 0) {
      ASSERT_TRUE(driver::Choose(&page, IDC_SCHED_WEEKDAY, c.weekday));
    }
    ASSERT_TRUE(driver::Type(&page, IDC_SCHED_DATE, c.date));
    boxes_.Clear();
    sheet->PressButton(platform::PSBTN_FINISH);
    // A refusal has to leave the sheet running with one error box; the test then ends it itself.
    if (c.message) {
      EXPECT_TRUE(sheet->IsRunning());
      ASSERT_EQ(boxes_.Texts().size(), 1u);
      EXPECT_EQ(boxes_.Texts()[0], c.message);
      // The mask separates the icon bits from the button bits in the box type.
      EXPECT_EQ(boxes_.Shown()[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
      if (std::string(c.date) == "05.13") Picture(sheet.get(), "mainprogram_sched_days_refused.png");
      sheet->EndDialog(platform::IDCANCEL);
    } else {
      EXPECT_FALSE(sheet->IsRunning());
      EXPECT_EQ(sheet->Result(), platform::ID_WIZFINISH);
      EXPECT_TRUE(boxes_.Texts().empty());
      EXPECT_EQ(page.m_nKind, c.kind);
      if (c.kind == 2) {
        EXPECT_EQ(page.m_nDay, c.day);
        EXPECT_EQ(page.m_nMonth, c.month);
      }
      if (c.kind == 1) {
        // The weekly row chose list index 6, which maps to weekday 1.
        EXPECT_EQ(page.GetWeekday(), 1);
      }
    }
  }
}

TEST_F(SchedulerSheet, ConfigurationPageCutsTheNameAndLooksForItsFile) {
  // abc is the one configuration on disk here, so the outcome of the other typed names depends on
  // the check and not on leftovers.
  WriteConfigFile("SPP_A", "abc", {{"Fig1", 10}});
  struct Case {
    const char* typed;
    bool endOfBroadcast;
    bool passes;
    const char* name;
  };
  // "abc.def" is cut at the dot and finds abc.MKC. The end of broadcast row replaces the typed
  // name with its own and passes although no file of that name was written.
  const Case cases[] = {
      {"abc.def", false, true, "abc"},
      {"ABD", false, false, "ABD"},
      {"a/b", false, false, "a/b"},  // no file name: as if there were no file
      {"whatever", true, true, "000EndOfBrdcst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto sheet = MakeSheet();
    sheet->SetWizardMode();
    // The profile is set before Create because it names the folder in which the configuration file
    // is looked up.
    sheet->m_konfig.SetProfileName("SPP_A");
    sheet->Create();
    QApplication::processEvents();
    CPPScheduleKonfiguration& page = sheet->m_konfig;
    ASSERT_TRUE(driver::Type(&page, IDC_SCHED_CONFIG_NAME, c.typed));
    if (c.endOfBroadcast) {
      ASSERT_TRUE(driver::Click(&page, IDC_SCHED_END_OF_BROADCAST));
      EXPECT_FALSE(page.GetDlgItem(IDC_SCHED_CONFIG_NAME)->isEnabled());
    }
    boxes_.Clear();
    sheet->PressButton(platform::PSBTN_NEXT);
    EXPECT_EQ(page.GetConfigName(), c.name);
    if (c.passes) {
      EXPECT_TRUE(boxes_.Texts().empty());
      // For end of broadcast the name and the absence of a box are checked, but not the page that
      // follows.
      if (!c.endOfBroadcast) {
        EXPECT_EQ(sheet->GetActivePage(), &sheet->m_figs);
      }
    } else {
      EXPECT_EQ(sheet->GetActivePage(), &page);
      ASSERT_EQ(boxes_.Texts().size(), 1u);
      // The message carries the name as the page holds it after cutting, not the raw text.
      EXPECT_EQ(boxes_.Texts()[0], platform::FormatString(kMsgConfigMissing, {c.name}));
    }
    sheet->EndDialog(platform::IDCANCEL);
  }
}

TEST_F(SchedulerSheet, FigPageKeepsTheCountAndTheFicCapacity) {
  // Six files of 10 reach the count limit of five at 50 of 100, well before the capacity. The two
  // of 60 exceed the capacity with just two files, since 60 + 60 = 120. Each limit is thus tested
  // without the other.
  WriteConfigFile("SPP_A", "Noon", {{"A1", 10}, {"A2", 10}, {"A3", 10}, {"A4", 10}, {"A5", 10}, {"A6", 10}, {"Big", 60},
                                    {"Big2", 60}});
  auto sheet = MakeSheet();
  sheet->SetWizardMode();
  // The configuration page is removed below, so the name it would have supplied is set directly.
  sheet->m_konfig.SetConfigName("Noon");
  sheet->m_konfig.SetProfileName("SPP_A");
  sheet->m_figs.m_nMaxFigFiles = 5;
  sheet->m_figs.m_nFicCapacity = 100;
  sheet->RemovePage(0);
  sheet->Create();
  QApplication::processEvents();
  CPPScheduleFIGFiles& page = sheet->m_figs;
  QListWidget* list = page.List();
  ASSERT_EQ(list->count(), 8);
  EXPECT_EQ(FromQString(list->item(0)->text()), "A1 (10)");
  EXPECT_EQ(driver::Text(&page, IDC_SCHED_FIG_CAPACITY), "100");
  // Changing a check state signals the page at once, so its limits have been applied when the next
  // line runs.
  auto check = [&](int row, bool on) { list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked); };
  auto enabled = [&](int row) { return (list->item(row)->flags() & Qt::ItemIsEnabled) != 0; };
  for (int row = 0; row < 4; ++row) check(row, true);
  for (int row = 4; row < 8; ++row) EXPECT_TRUE(enabled(row)) << row;
  // the fifth: every unchecked line is disabled
  check(4, true);
  for (int row = 5; row < 8; ++row) EXPECT_FALSE(enabled(row)) << row;
  // Checked lines must stay enabled, or the operator could not take one back.
  for (int row = 0; row < 5; ++row) EXPECT_TRUE(enabled(row)) << row;
  EXPECT_EQ(driver::Text(&page, IDC_SCHED_FIG_SELECTED), "50");
  Picture(sheet.get(), "mainprogram_sched_figs_full.png");
  // unchecking one enables them again
  check(1, false);
  for (int row = 0; row < 8; ++row) EXPECT_TRUE(enabled(row)) << row;
  // the FIC capacity: 40 + 60 fits, the second 60 does not and is unchecked at once
  check(6, true);
  // A sum equal to the capacity is accepted: 40 + 60 = 100.
  EXPECT_EQ(driver::Text(&page, IDC_SCHED_FIG_SELECTED), "100");
  // All lines are cleared so that the count limit plays no part in the refusal that follows.
  check(6, false);
  check(0, false);
  check(2, false);
  check(3, false);
  check(4, false);
  check(6, true);
  check(7, true);
  EXPECT_EQ(list->item(7)->checkState(), Qt::Unchecked);
  // The refused file leaves no trace in the sum, which stays at 60 and not 120.
  EXPECT_EQ(driver::Text(&page, IDC_SCHED_FIG_SELECTED), "60");
  sheet->PressButton(platform::PSBTN_NEXT);  // to the times page
  // Leaving the page with Next fills the selection from the checked lines.
  ASSERT_EQ(page.m_selectedFigFiles.size(), 1u);
  EXPECT_EQ(page.m_selectedFigFiles[0].GetName(), "Big");
  sheet->EndDialog(platform::IDCANCEL);
}

TEST_F(SchedulerSheet, FigPagePreselectsTheConfigurationsOwnFigFileAndRefusesAMissingFile) {
  // The entry is written "NOON" and the configuration is called "Noon", so the preselection has to
  // ignore case.
  WriteConfigFile("SPP_A", "Noon", {{"Other", 10}, {"NOON", 10}});
  auto sheet = MakeSheet();
  sheet->SetWizardMode();
  sheet->m_konfig.SetConfigName("Noon");
  sheet->m_konfig.SetProfileName("SPP_A");
  // Both limits are far above what the two files need, so neither can hinder the preselection.
  sheet->m_figs.m_nMaxFigFiles = 5;
  sheet->m_figs.m_nFicCapacity = 1000;
  sheet->RemovePage(0);
  sheet->Create();
  QApplication::processEvents();
  QListWidget* list = sheet->m_figs.List();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  sheet->EndDialog(platform::IDCANCEL);

  // a file that cannot be read: the page does not become active
  auto missing = MakeSheet();
  missing->SetWizardMode();
  missing->m_konfig.SetConfigName("Gone");
  missing->m_konfig.SetProfileName("SPP_A");
  // Loading is called directly on a sheet that was not created; "Gone" has no file in the
  // profile's folder.
  EXPECT_FALSE(missing->m_figs.LoadFigFiles());
}

TEST_F(SchedulerSheet, TimesPageChecksItsRangesInTheTabbedSheet) {
  auto sheet = MakeSheet();
  // Two removals leave times and days, with times first and so active. Without SetWizardMode the
  // sheet is tabbed and closes by OK.
  sheet->RemovePage(0);
  sheet->RemovePage(0);
  // Set before Create, because the picker takes its time from the page then: hour 11 on the
  // clock's date gives 5 March, 11:00:00.
  sheet->m_zeiten.m_nStartHour = 11;
  sheet->Create();
  QApplication::processEvents();
  CPPScheduleZeiten& page = sheet->m_zeiten;
  EXPECT_EQ(page.Picker()->dateTime().toSecsSinceEpoch(), Utc(2024, 3, 5, 11, 0, 0));
  ASSERT_TRUE(driver::Type(&page, IDC_SCHED_STOP_HOUR, "24"));
  sheet->PressButton(platform::PSBTN_OK);
  EXPECT_TRUE(sheet->IsRunning());
  ASSERT_FALSE(boxes_.Texts().empty());
  // Only the last text is compared, so the test does not tie down how many boxes one press shows.
  EXPECT_EQ(boxes_.Texts().back(), "Please enter an integer between 0 and 23.");
  ASSERT_TRUE(driver::Type(&page, IDC_SCHED_STOP_HOUR, "23"));
  // the start comes from the picker, whatever the edits hold
  ASSERT_TRUE(driver::Type(&page, IDC_SCHED_START_HOUR, "5"));
  page.Picker()->setDateTime(QDateTime::fromSecsSinceEpoch(Utc(2024, 3, 5, 14, 15, 16)));
  sheet->PressButton(platform::PSBTN_OK);
  EXPECT_FALSE(sheet->IsRunning());
  EXPECT_EQ(page.m_nStartHour, 14);
  EXPECT_EQ(page.m_nStartMinute, 15);
  EXPECT_EQ(page.m_nStartSecond, 16);
  EXPECT_EQ(page.m_nStopHour, 23);
}

// The reconfiguration modes as the main view, the express reconfiguration, the end of
// broadcast and the TTL input settings run them.
TEST_F(SchedulerSheet, ReconfigurationKeepsTheStartAfterTheLead) {
  WriteConfigFile("SPP_A", "Noon", {{"F1", 10}, {"F2", 20}});
  SchedulerSheetRun run;
  run.title = "Reconfiguration";
  // The higher index goes first. Removing 3 takes the days page and 0 then the configuration page;
  // the other way round, index 3 would no longer exist.
  run.removedPages = {3, 0};
  run.configName = "Noon";
  run.profileName = "SPP_A";
  run.proposed = Utc(2024, 3, 5, 10, 2, 0);
  run.maxFigFiles = 5;
  run.ficCapacity = 100;
  const std::time_t now = Utc(2024, 3, 5, 10, 0, 0);
  // The callback takes the place of the operator: it creates the sheet, works through it and
  // returns the sheet's result, after which the wizard function reads the pages into its own
  // result.
  const auto result = RunSchedulerSheetWizard(
      run, nullptr,
      [&](CPSSchedulerCfg& sheet) {
        EXPECT_EQ(sheet.m_tsLead, 65);
        sheet.Create();
        QApplication::processEvents();
        EXPECT_EQ(sheet.GetActivePage(), &sheet.m_figs);
        EXPECT_TRUE(Enabled(sheet, platform::ID_WIZNEXT));
        EXPECT_FALSE(Enabled(sheet, platform::ID_WIZBACK));
        sheet.m_figs.List()->item(1)->setCheckState(Qt::Checked);
        Picture(&sheet, "mainprogram_sched_reconfig_figs.png");
        sheet.PressButton(platform::PSBTN_NEXT);
        EXPECT_EQ(sheet.GetActivePage(), &sheet.m_zeiten);
        EXPECT_EQ(FromQString(sheet.Button(platform::ID_WIZFINISH)->text()), "Reconfig");
        EXPECT_TRUE(Enabled(sheet, platform::ID_WIZBACK));
        // the proposal: now + MaxMciTime
        QDateTimeEdit* picker = sheet.m_zeiten.Picker();
        // now + 120 is 10:02:00, the same instant as run.proposed.
        EXPECT_EQ(picker->dateTime().toSecsSinceEpoch(), now + 120);
        picker->setDateTime(QDateTime::fromSecsSinceEpoch(now + 30));
        // 30 seconds ahead is inside the lead of 65, so the start is moved to 10:01:05.
        EXPECT_EQ(picker->dateTime().toSecsSinceEpoch(), now + 65);
        // A start two hours back stays as set, so the lead is not a plain lower bound on the
        // picker.
        picker->setDateTime(QDateTime::fromSecsSinceEpoch(now - 2 * 3600));
        EXPECT_EQ(picker->dateTime().toSecsSinceEpoch(), now - 2 * 3600);
        // the timer tick keeps the lead as the clock moves on
        picker->setDateTime(QDateTime::fromSecsSinceEpoch(now + 70));
        clock_.SetSeconds(now + 10);
        sheet.m_zeiten.KeepStartAfterLead();
        EXPECT_EQ(picker->dateTime().toSecsSinceEpoch(), now + 75);
        Picture(&sheet, "mainprogram_sched_reconfig_times.png");
        sheet.PressButton(platform::PSBTN_FINISH);
        return sheet.Result();
      },
      &profile_, &clock_.clock());
  ASSERT_TRUE(result);
  // now + 75 seconds is 10:01:15.
  EXPECT_EQ(result->hour, 10);
  EXPECT_EQ(result->minute, 1);
  EXPECT_EQ(result->second, 15);
  EXPECT_EQ(result->figFiles, std::vector<std::string>{"F2"});
}

TEST_F(SchedulerSheet, ExpressEndOfBroadcastAndTtlModes) {
  WriteConfigFile("SPP_A", "Noon", {{"F1", 10}, {"F2", 20}});
  struct Case {
    const char* title;
    // Indexes apply one after another to what is left: {3, 0, 0} drops days, configuration and FIG
    // files and leaves times, while {3, 2} leaves configuration and FIG files.
    std::vector<int> removed;
    bool figPageLast;
    std::vector<std::string> captions;  // the pages shown, in order
    const char* finishText;
    const char* picture;
  };
  const Case cases[] = {
      {"Reconfiguration", {3, 0}, true, {"FIG Configuration"}, "Finish", "mainprogram_sched_express.png"},
      {"End Of Broadcast", {3, 0, 0}, false, {"Activation times"}, "Reconfig", "mainprogram_sched_end_of_broadcast.png"},
      {"TTL Input Configuration", {3, 2}, true, {"Configuration", "FIG Configuration"}, "Finish",
       "mainprogram_sched_ttl.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SchedulerSheetRun run;
    run.title = c.title;
    run.removedPages = c.removed;
    // Modes without the configuration page need the name up front. The TTL mode starts empty, and
    // its callback types the name.
    run.configName = std::string(c.title) == "TTL Input Configuration" ? "" : "Noon";
    run.profileName = "SPP_A";
    run.proposed = Utc(2024, 3, 5, 10, 2, 0);
    run.figPageLast = c.figPageLast;
    run.maxFigFiles = 5;
    run.ficCapacity = 100;
    std::vector<std::string> shown;
    const auto result = RunSchedulerSheetWizard(
        run, nullptr,
        [&](CPSSchedulerCfg& sheet) {
          sheet.Create();
          QApplication::processEvents();
          shown.push_back(ActiveCaption(sheet));
          if (sheet.GetActivePage() == &sheet.m_konfig) {
            EXPECT_TRUE(Enabled(sheet, platform::ID_WIZNEXT));
            driver::Type(&sheet.m_konfig, IDC_SCHED_CONFIG_NAME, "Noon");
            sheet.PressButton(platform::PSBTN_NEXT);
            shown.push_back(ActiveCaption(sheet));
          }
          EXPECT_TRUE(Enabled(sheet, platform::ID_WIZFINISH));
          EXPECT_FALSE(Enabled(sheet, platform::ID_WIZNEXT));
          EXPECT_EQ(FromQString(sheet.Button(platform::ID_WIZFINISH)->text()), c.finishText);
          // The end of broadcast case has no FIG page, so there is nothing to check there.
          if (sheet.GetActivePage() == &sheet.m_figs) sheet.m_figs.List()->item(0)->setCheckState(Qt::Checked);
          Picture(&sheet, c.picture);
          sheet.PressButton(platform::PSBTN_FINISH);
          return sheet.Result();
        },
        &profile_, &clock_.clock());
    // Comparing whole vectors also catches a page too many or too few.
    EXPECT_EQ(shown, c.captions);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->configName, "Noon");
    if (c.figPageLast) {
      EXPECT_EQ(result->figFiles, std::vector<std::string>{"F1"});
    }
    if (!c.figPageLast) {
      // the times page proposes now + MaxMciTime
      EXPECT_EQ(result->hour, 10);
      EXPECT_EQ(result->minute, 2);
    }
  }
}

}  // namespace
}  // namespace vyd::mainprogram::testing
