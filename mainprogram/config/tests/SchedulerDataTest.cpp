// Scheduler items: next start times in local time (Europe/Berlin, with its changes of
// daylight saving time), the moment an item is due, the scheduler file line, the texts
// of the outside program Ferrow and trigger definitions, and the list lines.
#include <gtest/gtest.h>

#include "mainprogram/config/SchedulerData.h"
#include "mainprogram/config/tests/TestSupport.h"

namespace vyd::mainprogram {
namespace {

using testing::ClockInPlace;
using testing::FakeProfile;
using testing::Local;
using testing::TimeZone;
using testing::Utc;

// Holds the tests at 10:00 UTC on Wednesday 11 June 2025, which is 12:00 in Berlin, so no result
// depends on the machine's own clock or zone. The helpers build items in local time, while the
// tests state moments in UTC. The fake profile starts empty, so a setting such as MinMciTime has
// its default until a test writes it.
class SchedulerItem : public ::testing::Test {
 protected:
  // The members are complete before this body runs, so profile_ already exists when its address is
  // handed out.
  SchedulerItem() : tz_("Europe/Berlin"), clock_(Utc(2025, 6, 11, 10, 0, 0)) { SetProgramProfile(&profile_); }
  // This body runs before the members are destroyed, so the program never keeps the address of a
  // profile_ that is gone.
  ~SchedulerItem() override { SetProgramProfile(nullptr); }

  // An item with neither weekday nor date is a daily one. Weekly and Once start from it and add
  // their one setting.
  static CSchedulerData Daily(int h, int m, int s) {
    CSchedulerData item;
    item.SetTime(h, m, s);
    return item;
  }
  // Weekdays count from 1 for Sunday to 7 for Saturday, so 4 is Wednesday, the day on which the
  // clock stands.
  static CSchedulerData Weekly(int weekday, int h, int m, int s) {
    CSchedulerData item = Daily(h, m, s);
    item.SetWeekday(weekday);
    return item;
  }
  // The month comes before the day, the reverse of the written form: Once(3, 9, ...) is 9 March
  // and is written as 09.03.
  static CSchedulerData Once(int month, int day, int h, int m, int s) {
    CSchedulerData item = Daily(h, m, s);
    item.SetDate(month, day);
    return item;
  }
  static CFIGFileData Fig(const std::string& name, uint8_t type = 0) {
    CFIGFileData f;
    f.SetName(name);
    f.SetType(type);
    return f;
  }

  TimeZone tz_;
  ClockInPlace clock_;
  FakeProfile profile_;
};

// The item's time is local while reference and expected are UTC, so the rows check the conversion
// as well. With timeOfDay set, a daily or weekly item gives its time on the reference's own day,
// even if that is past or is another weekday.
struct StartCase {
  const char* name;
  CSchedulerData item;
  int64_t reference;  // UTC seconds
  bool timeOfDay;
  int64_t expected;  // UTC seconds
};

// A start equal to the reference counts as today for a daily item but as next week for a weekly
// one. Days to a weekday wrap at seven: from Wednesday (4) to Monday (2) it is 2 - 4 + 7 = 5 days,
// 11 to 16 June. A once item takes the reference's year even when that is past, except around New
// Year, where the nearer year is taken.
TEST_F(SchedulerItem, NextStartTimes) {
  // Berlin is UTC+2 in summer, UTC+1 in winter; daylight saving time began on
  // 30 March 2025 at 02:00 and ended on 26 October 2025 at 03:00.
  const StartCase cases[] = {
      {"daily, asked at its time: today", Daily(10, 0, 0), Utc(2025, 6, 11, 8, 0, 0), false, Utc(2025, 6, 11, 8, 0, 0)},
      {"daily, asked a second later: tomorrow", Daily(10, 0, 0), Utc(2025, 6, 11, 8, 0, 1), false,
       Utc(2025, 6, 12, 8, 0, 0)},
      {"daily, time of day: today even when past", Daily(10, 0, 0), Utc(2025, 6, 11, 8, 0, 1), true,
       Utc(2025, 6, 11, 8, 0, 0)},
      {"daily across midnight", Daily(0, 15, 0), Utc(2025, 6, 11, 21, 30, 0), false, Utc(2025, 6, 11, 22, 15, 0)},
      {"daily across the year end", Daily(0, 10, 0), Utc(2025, 12, 31, 22, 0, 0), false, Utc(2025, 12, 31, 23, 10, 0)},
      {"daily into summer time keeps 10:00 local", Daily(10, 0, 0), Utc(2025, 3, 29, 10, 0, 0), false,
       Utc(2025, 3, 30, 8, 0, 0)},
      {"daily into winter time keeps 10:00 local", Daily(10, 0, 0), Utc(2025, 10, 25, 9, 0, 0), false,
       Utc(2025, 10, 26, 9, 0, 0)},
      {"weekly today at a time equal to now: in 7 days", Weekly(4, 10, 0, 0), Utc(2025, 6, 11, 8, 0, 0), false,
       Utc(2025, 6, 18, 8, 0, 0)},
      {"weekly today, later today", Weekly(4, 11, 0, 0), Utc(2025, 6, 11, 8, 0, 0), false, Utc(2025, 6, 11, 9, 0, 0)},
      {"weekly today, time of day", Weekly(4, 9, 0, 0), Utc(2025, 6, 11, 8, 0, 0), true, Utc(2025, 6, 11, 7, 0, 0)},
      {"weekly Sunday seen on Saturday: across the week end", Weekly(1, 8, 0, 0), Utc(2025, 6, 14, 20, 0, 0), false,
       Utc(2025, 6, 15, 6, 0, 0)},
      {"weekly Monday seen on Wednesday", Weekly(2, 8, 0, 0), Utc(2025, 6, 11, 8, 0, 0), false,
       Utc(2025, 6, 16, 6, 0, 0)},
      {"weekly another day with the flag: today", Weekly(2, 8, 0, 0), Utc(2025, 6, 11, 8, 0, 0), true,
       Utc(2025, 6, 11, 6, 0, 0)},
      {"weekly across the year end", Weekly(5, 12, 0, 0), Utc(2025, 12, 30, 12, 0, 0), false,
       Utc(2026, 1, 1, 11, 0, 0)},
      {"weekly Sunday into summer time", Weekly(1, 10, 0, 0), Utc(2025, 3, 28, 12, 0, 0), false,
       Utc(2025, 3, 30, 8, 0, 0)},
      {"once this year", Once(8, 1, 6, 30, 0), Utc(2025, 6, 11, 8, 0, 0), false, Utc(2025, 8, 1, 4, 30, 0)},
      {"once, already past, stays past", Once(1, 5, 6, 30, 0), Utc(2025, 6, 11, 8, 0, 0), false,
       Utc(2025, 1, 5, 5, 30, 0)},
      {"1 January seen on 31 December: next year", Once(1, 1, 0, 0, 0), Utc(2025, 12, 31, 12, 0, 0), false,
       Utc(2025, 12, 31, 23, 0, 0)},
      {"31 December seen in January: last year", Once(12, 31, 23, 0, 0), Utc(2026, 1, 20, 12, 0, 0), false,
       Utc(2025, 12, 31, 22, 0, 0)},
  };
  // Starts move by calendar days, not by 86400 seconds. On 29 March 10:00 local is 09:00 UTC, but
  // on 30 March it is 08:00 UTC, so adding a fixed day would land on 11:00 local.
  for (const StartCase& c : cases) {
    std::time_t start = 0;
    const std::time_t ref = static_cast<std::time_t>(c.reference);
    // The overload that fills a pointer and the one that returns the time must agree for the same
    // reference.
    c.item.GetNextStartTime(&start, c.timeOfDay, &ref);
    EXPECT_EQ(start, c.expected) << c.name;
    EXPECT_EQ(c.item.GetNextStartTime(ref, c.timeOfDay), c.expected) << c.name;
  }
  // without a reference: now (the clock in place)
  std::time_t start = 0;
  // The clock stands at 12:00 local, so 13:00 is still to come today, while 11:00 below has passed
  // and moves to 12 June.
  Daily(13, 0, 0).GetNextStartTime(&start, false);
  EXPECT_EQ(start, Utc(2025, 6, 11, 11, 0, 0));
  Daily(11, 0, 0).GetNextStartTime(&start, false);
  EXPECT_EQ(start, Utc(2025, 6, 12, 9, 0, 0));
}

// CheckStart takes the present moment first and the reference second. The reference picks the
// occurrence, and the result is the moment minus that start: negative while it lies ahead, and the
// seconds of delay once it is due.
TEST_F(SchedulerItem, CheckStartOfADailyItem) {
  CSchedulerData item = Daily(10, 0, 0);
  const std::time_t ref = Utc(2025, 6, 11, 7, 0, 0);  // 09:00 local
  EXPECT_EQ(item.CheckStart(Utc(2025, 6, 11, 7, 59, 0), ref), -60);
  EXPECT_FALSE(item.IsTriggered());
  // The first check after the start reports the delay of 5 seconds and marks the item as
  // triggered. That mark turns the later checks against the same reference into -1, so one
  // occurrence is reported once.
  EXPECT_EQ(item.CheckStart(Utc(2025, 6, 11, 8, 0, 5), ref), 5);
  EXPECT_TRUE(item.IsTriggered());
  EXPECT_EQ(item.CheckStart(Utc(2025, 6, 11, 8, 0, 10), ref), -1);
  EXPECT_EQ(item.CheckStart(Utc(2025, 6, 11, 9, 0, 0), ref), -1);
  // the next day's reference: the start lies ahead again
  const std::time_t nextRef = Utc(2025, 6, 11, 8, 30, 0);
  // The reference of 08:30 UTC is past today's 08:00, so the start is 08:00 on 12 June, 23 hours
  // 20 minutes after 08:40. A start ahead also takes the triggered mark away, which lets the item
  // become due again the next day.
  EXPECT_EQ(item.CheckStart(Utc(2025, 6, 11, 8, 40, 0), nextRef), -(23 * 3600 + 20 * 60));
  EXPECT_FALSE(item.IsTriggered());

  CSchedulerData asap = Daily(10, 0, 0);
  asap.SetAsap(true);
  // The moment 0 lies decades before the start at 10:00, yet the item is due with the value 1: the
  // flag overrides the time.
  EXPECT_EQ(asap.CheckStart(0, ref), 1);
  EXPECT_TRUE(asap.IsTriggered());
}

TEST_F(SchedulerItem, KindsStatesAndSetters) {
  CSchedulerData item;
  EXPECT_EQ(item.GetState(), kStatePending);
  EXPECT_TRUE(item.IsDaily());
  item.SetWeekday(3);
  EXPECT_TRUE(item.IsWeekly());
  // A date and a weekday exclude each other: setting the date puts the weekday back to -1.
  item.SetDate(5, 1);
  EXPECT_TRUE(item.IsOnce());
  EXPECT_EQ(item.GetWeekday(), -1);
  // A month of -1 removes the date whatever the day is. The weekday was already cleared, so a
  // daily item remains.
  item.SetDate(-1, 4);
  EXPECT_TRUE(item.IsDaily());
  item.SetDate(5, 1);
  item.SetWeekday(-1);  // a negative weekday leaves the date
  EXPECT_TRUE(item.IsOnce());

  // Next does not replace running but joins it in a combined state, because one item can be
  // current and next at once. On a pending item, as below, it simply becomes the state.
  item.SetState(kStateRunning);
  item.SetState(kStateNext);
  EXPECT_EQ(item.GetState(), kStateRunningAndNext);
  CSchedulerData pending;
  pending.SetState(kStateNext);
  EXPECT_EQ(pending.GetState(), kStateNext);
  EXPECT_EQ(CSchedulerData::StateText(kStateNoAckFromEP), "no ack from EP!");
  EXPECT_EQ(CSchedulerData::StateText(kStateUnused), " <-?~>");

  // The count splits into units of 250: 7 * 250 + 123 = 1873. Each part has its own getter.
  item.SetFrameCount(1873);
  EXPECT_EQ(item.FormatFrameCount(), "07:123");
  EXPECT_EQ(item.GetFrameCountHigh(), 7);
  EXPECT_EQ(item.GetFrameCountLow(), 123);
}

// The line has fixed columns: names of 16 characters, a configuration name of 20, and for each FIG
// file a type of width 2, a blank and a name of 16. A name that fills its 16 characters is
// therefore followed directly by the next type column.
TEST_F(SchedulerItem, TheSchedulerFileLine) {
  CSchedulerData item = Weekly(6, 7, 5, 9);
  // A name of blanks only would leave the first column empty, so the item ends up with the name
  // "item".
  item.SetItemName("  ");
  item.SetProfileName("RADIO ONE");
  item.SetConfigName("MORNING");
  item.SetFrameCount(4999);
  item.SetReserved(1);
  item.SetEndOfBroadcast(true);
  item.GetFigFiles().push_back(Fig("ABCDEFGHIJKLMNOP"));
  item.GetFigFiles().push_back(Fig("TA", kFigFileConditional));
  const std::string line = item.FormatListLine();
  EXPECT_EQ(line, "item             RADIO ONE        07 05 09 -1 -1 06 MORNING              4999 1 1 02 "
                  " 0 ABCDEFGHIJKLMNOP 4 TA              ");
  EXPECT_EQ(item.GetItemName(), "item");

  CSchedulerData back;
  // State and flag are set beforehand to show that reading a line resets them, since neither is
  // part of the line.
  back.SetState(kStateRunning);
  back.SetAsap(true);
  ASSERT_TRUE(back.FillFromText(line));
  // The item and profile names keep the padding of their columns, while the configuration and FIG
  // file names come back without it. Code that compares the first two after reading must allow for
  // the blanks.
  EXPECT_EQ(back.GetItemName(), "item            ");
  EXPECT_EQ(back.GetProfileName(), "RADIO ONE       ");
  int h, m, s, month, day;
  back.GetTime(h, m, s);
  back.GetDate(month, day);
  EXPECT_EQ((std::vector<int>{h, m, s, month, day, back.GetWeekday()}), (std::vector<int>{7, 5, 9, -1, -1, 6}));
  EXPECT_EQ(back.GetConfigName(), "MORNING");
  EXPECT_EQ(back.GetFrameCount(), 4999);
  EXPECT_EQ(back.GetReserved(), 1);
  EXPECT_TRUE(back.IsEndOfBroadcast());
  ASSERT_EQ(back.GetFigFiles().size(), 2u);
  EXPECT_EQ(back.GetFigFiles()[0].GetName(), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(back.GetFigFiles()[1].GetName(), "TA");
  EXPECT_EQ(back.GetFigFiles()[1].GetType(), kFigFileConditional);
  EXPECT_EQ(back.GetState(), kStatePending);
  EXPECT_FALSE(back.IsAsap());

  // a line read from a file is trimmed: the last entry's padding is gone
  CSchedulerData trimmed;
  ASSERT_TRUE(trimmed.FillFromText(std::string(Trim(line))));
  EXPECT_EQ(trimmed.GetFigFiles()[1].GetName(), "TA");
  // a one-time item without FIG files
  CSchedulerData once = Once(12, 24, 18, 0, 0);
  once.SetItemName("XMAS");
  once.SetProfileName("P");
  once.SetConfigName("EVE");
  std::string l = once.FormatListLine();
  // The object still holds two FIG files from the line before, so the empty list below shows that
  // reading replaces the entries and does not append.
  ASSERT_TRUE(back.FillFromText(l));
  back.GetDate(month, day);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(day, 24);
  EXPECT_TRUE(back.GetFigFiles().empty());
}

// Each bad line differs from a good one in a single place, so a refusal can be traced to that
// field.
TEST_F(SchedulerItem, SchedulerFileLinesOutOfRangeAreRefused) {
  CSchedulerData model = Weekly(6, 7, 5, 9);
  model.SetItemName("item");
  model.SetProfileName("P");
  model.SetConfigName("CFG");
  model.SetFrameCount(100);
  model.GetFigFiles().push_back(Fig("FF"));
  const std::string good(Trim(model.FormatListLine()));
  // The offsets used below depend on these exact columns: hour at 34, month at 43, weekday at 49,
  // frame count at 73 and FIG file count at 82.
  ASSERT_EQ(good, "item             P                07 05 09 -1 -1 06 CFG                  0100 0 0 01  0 FF");
  CSchedulerData probe;
  // The unchanged line has to be accepted first, otherwise the refusals below would prove nothing.
  ASSERT_TRUE(probe.FillFromText(good));
  // Overwrites as many characters as the field has, so the columns behind it stay where they are.
  auto with = [&](size_t at, const std::string& field) {
    std::string l = good;
    l.replace(at, field.size(), field);
    return l;
  };
  const std::string bad[] = {
      with(34, "24"),                                                                      // hour
      with(37, "60"),                                                                      // minute
      with(40, "60"),                                                                      // second
      with(43, "13"),                                                                      // month
      with(46, "32"),                                                                      // day
      with(46, "00"),                                                                      // day
      with(49, "08"),                                                                      // weekday
      with(49, "xx"),                                                                      // weekday
      with(73, "5000"),                                                                    // frame count
      with(82, "-1"),                                                                      // FIG file count
      with(82, "03"),                                                                      // more entries than there are
      good.substr(0, 52),                                                                  // no configuration name
      good.substr(0, 20),
      "",
  };
  for (const std::string& line : bad) {
    CSchedulerData item;
    EXPECT_FALSE(item.FillFromText(line)) << "[" << line << "]";
  }
}

TEST_F(SchedulerItem, FerrowRecordsRead) {
  // 08:15:00 UTC is 10:15:00 in Berlin summer time
  CSchedulerData item;
  ASSERT_TRUE(item.Parse("MORNING 08:15:00 24.12 2 FF1 FF2", false));
  int h, m, s, month, day;
  item.GetTime(h, m, s);
  item.GetDate(month, day);
  EXPECT_EQ((std::vector<int>{h, m, s, month, day}), (std::vector<int>{10, 15, 0, 12, 24}));
  EXPECT_EQ(item.GetConfigName(), "MORNING");
  EXPECT_EQ(item.GetItemName(), "MORNING");
  ASSERT_EQ(item.GetFigFiles().size(), 2u);
  EXPECT_EQ(item.GetFigFiles()[0].GetName(), "FF1");
  EXPECT_EQ(item.GetFigFiles()[1].GetName(), "FF2");

  // 23:30 UTC plus two hours passes midnight, so the hour wraps to 1.
  ASSERT_TRUE(item.Parse("NEWS 23:30:00 3 1 X", false));
  item.GetTime(h, m, s);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(item.GetWeekday(), 3);
  // The day word 8 stands for daily, 1 to 7 for a weekday. Some word must follow the count even
  // when it is 0, and it is not taken as a FIG file name.
  ASSERT_TRUE(item.Parse("NEWS 23:30:00 8 0 -", false));
  EXPECT_TRUE(item.IsDaily());
  EXPECT_TRUE(item.GetFigFiles().empty());

  const char* refused[] = {
      "NEWS 08:15:00 8 0",          // ends right after the FIG file count
      "NEWS 08:15:00 8 2 FF1",      // fewer names than the count
      "NEWS 08:15:00 8 -1 X",       // negative count
      "NEWS 08:15:00 0 0 X",        // now, not allowed here
      "NEWS 08:15:00 9 0 X",        // no such weekday
      "NEWS 08:15:00 32.12 0 X",    // no such day
      "NEWS 08:15:00 12.13 0 X",    // no such month
      "NEWS 24:00:00 8 0 X",        // no such hour
      "NEWS 08:61:00 8 0 X",        // no such minute
      "NEWS 08:15 8 0 X",           // no seconds
      "NEWS 08:15:00 x 0 X",        // no date word
      "NEWS 08:15:00 8 x X",        // no count
      "",
  };
  // A fresh item for each text keeps values of an earlier parse from hiding a failure.
  for (const char* text : refused) {
    CSchedulerData r;
    EXPECT_FALSE(r.Parse(text, false)) << text;
  }
}

// The day word 0 means now and is accepted only when the second argument allows it. The time in
// the text is then ignored: the start is the present moment plus MinMciTime plus 5 seconds.
TEST_F(SchedulerItem, FerrowNowIsDueAfterMinMciTime) {
  CSchedulerData item;
  EXPECT_FALSE(item.Parse("EXPRESS 00:00:00 0 0 X", false));
  ASSERT_TRUE(item.Parse("EXPRESS 00:00:00 0 0 X", true));
  std::time_t start = 0;
  item.GetNextStartTime(&start, false);
  EXPECT_EQ(start, Utc(2025, 6, 11, 10, 1, 5));  // 65 seconds from now with the default
  EXPECT_TRUE(item.IsOnce());

  // The setting is read from the profile at each parse, so the new value counts at once: 100 + 5 =
  // 105 seconds, or 10:01:45.
  profile_.WriteProfileInt("Scheduler", "MinMciTime", 100);
  ASSERT_TRUE(item.Parse("EXPRESS 00:00:00 0 0 X", true));
  item.GetNextStartTime(&start, false);
  EXPECT_EQ(start, Utc(2025, 6, 11, 10, 1, 45));
}

// Times are written in local time as they stand in the item, and blanks around the names are
// removed. The day word is 8 for daily, the weekday number for weekly and day.month for once.
TEST_F(SchedulerItem, FerrowTextsWritten) {
  CSchedulerData daily = Daily(10, 30, 0);
  daily.SetConfigName("  NEWS ");
  daily.GetFigFiles().push_back(Fig(" FF1 "));
  EXPECT_EQ(daily.FormatScedinfRec(), "SCEDINF REC NEWS 10:30:00 8 1 FF1");
  EXPECT_EQ(daily.GetConfigName(), "NEWS");
  // The definition carries neither a day word nor FIG files, and it ends with a semicolon.
  EXPECT_EQ(daily.FormatRconfigDef(), "RCONFIG DEF NEWS 10:30:00;");

  CSchedulerData weekly = Weekly(7, 6, 0, 0);
  weekly.SetConfigName("SAT");
  EXPECT_EQ(weekly.FormatScedinfRec(), "SCEDINF REC SAT 06:00:00 7 0");

  CSchedulerData once = Once(3, 9, 23, 59, 59);
  once.SetConfigName("ONCE");
  once.GetFigFiles().push_back(Fig("A"));
  once.GetFigFiles().push_back(Fig("B"));
  EXPECT_EQ(once.FormatScedinfRec(), "SCEDINF REC ONCE 23:59:59 09.03 2 A B");
}

TEST_F(SchedulerItem, TriggerDefinitions) {
  CSchedulerData item;
  // Blanks at the start and double blanks between names produce no empty entries. The
  // configuration name also becomes the item name.
  ASSERT_TRUE(item.SetFromTriggerText("  RADIO|MORNING FF1  FF2 ", "DEFAULT"));
  EXPECT_EQ(item.GetProfileName(), "RADIO");
  EXPECT_EQ(item.GetConfigName(), "MORNING");
  EXPECT_EQ(item.GetItemName(), "MORNING");
  ASSERT_EQ(item.GetFigFiles().size(), 2u);
  EXPECT_EQ(item.GetFigFiles()[0].GetName(), "FF1");
  EXPECT_EQ(item.GetFigFiles()[1].GetName(), "FF2");

  // Without a bar the given default profile is used. The FIG files of the previous definition are
  // dropped.
  ASSERT_TRUE(item.SetFromTriggerText("EVENING", "DEFAULT"));
  EXPECT_EQ(item.GetProfileName(), "DEFAULT");
  EXPECT_TRUE(item.GetFigFiles().empty());
  EXPECT_TRUE(item.SetFromTriggerText("|X", "DEFAULT"));  // a bar at the start is no profile
  EXPECT_EQ(item.GetConfigName(), "|X");
  EXPECT_FALSE(item.SetFromTriggerText("", "DEFAULT"));
  // With neither a bar nor a default there is no profile to assign, so the text is refused.
  EXPECT_FALSE(item.SetFromTriggerText("CFG", ""));
}

TEST_F(SchedulerItem, ListLines) {
  CSchedulerData item = Weekly(2, 8, 0, 0);
  item.SetConfigName("A_VERY_LONG_CONFIG");
  item.SetState(kStateScheduled);
  item.GetFigFiles().push_back(Fig("FF1"));
  item.GetFigFiles().push_back(Fig("SECOND_FIG_FILE"));
  // Counting one unit per character makes the shortening predictable without a font.
  const TextWidth chars = [](std::string_view t) { return static_cast<int>(t.size()); };
  // A width of 0 leaves a column uncut. The leading blank counts towards the width: " SECOND~" is
  // exactly 8 units, and the first column, which has no such blank, keeps 9 characters and the
  // mark.
  const ColumnWidths widths{10, 0, 0, 0, 8, 0};
  auto lines = item.Draw(3, widths, false, Utc(2025, 6, 11, 8, 0, 0), chars);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (ListLine{"A_VERY_LO~\t 08:00:00\t \t mondays\t FF1\t scheduled", 3}));
  // Each further FIG file gets a line of its own with only that column filled. Adding 65536 to the
  // item's number tells it from the item's first line.
  EXPECT_EQ(lines[1], (ListLine{"\t\t\t\t SECOND~", 65536 + 3}));

  // The preview shows a real occurrence, so the date is worked out (the Monday after 11 June is
  // the 16th), and the last column names the kind instead of the state.
  auto preview = item.Draw(4, ColumnWidths{}, true, Utc(2025, 6, 11, 8, 0, 0), chars);
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_EQ(preview[0].text, "A_VERY_LONG_CONFIG\t 08:00:00\t 16.06\t Monday\t FF1\t weekly");

  CSchedulerData once = Once(12, 24, 18, 0, 0);
  once.SetConfigName("EVE");
  EXPECT_EQ(once.Draw(0, ColumnWidths{}, false, 0, chars)[0].text, "EVE\t 18:00:00\t 24.12\t \t \t pending");
  CSchedulerData wrong = Daily(1, 2, 3);
  // The setter takes a weekday outside 1 to 7 as it is. The list then shows an error word in the
  // weekday column.
  wrong.SetWeekday(9);
  EXPECT_EQ(wrong.Draw(0, ColumnWidths{}, false, 0, chars)[0].text, "\t 01:02:03\t \t Fehler!\t \t pending");
}

}  // namespace
}  // namespace vyd::mainprogram
