// Names made valid for storing and sending, the check of names that become file and
// folder names, and the local offset of times given in UTC.
#include <gtest/gtest.h>

#include "mainprogram/config/Names.h"
#include "mainprogram/config/tests/TestSupport.h"

namespace vyd::mainprogram {
namespace {

// Runs tables of names and times of day through the naming and time helpers and compares each
// result with the expected one. MakeValidName works on its argument as well as its result: it
// trims the caller's string in place and returns the valid form, while MakeValidNameOf gives the
// same result from a constant. The 20-letter row shows the difference, as the argument keeps its
// 20 letters and only the result is cut to 16.
TEST(Names, MakeValidName) {
  struct Case {
    const char* name;
    const char* trimmed;
    const char* valid;
  } cases[] = {
      {"  Morning News!  ", "Morning News!", "Morning_NewsI"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
      {"../etc/passwd", "../etc/passwd", ".._etc_passwd"},
      {"a\\b c", "a\\b c", "a_b_c"},
      {"   ", "", ""},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(MakeValidName(name), c.valid) << c.name;
    EXPECT_EQ(name, c.trimmed) << c.name;
    EXPECT_EQ(MakeValidNameOf(c.name), c.valid) << c.name;
  }
}

TEST(Names, NamesThatBecomeFileNames) {
  struct Case {
    // A std::string and not a char pointer, so that the row with an embedded NUL keeps its 5
    // characters; a pointer would end it at "nul" and hide the character under test.
    std::string name;
    bool config;   // at most 16 characters
    bool profile;  // at most 17
  } cases[] = {
      {"NEWS", true, true},
      {"ABCDEFGHIJKLMNOP", true, true},
      {"20250611_10_00_00", false, true},
      {"ABCDEFGHIJKLMNOPQR", false, false},
      {"", false, false},
      {".", false, false},
      {"..", false, false},
      {"a..b", false, false},
      {"x.MKC", true, true},
      {"a/b", false, false},
      {"a\\b", false, false},
      {"tab\there", false, false},
      {std::string("nul\0x", 5), false, false},
      {"del\x7F", false, false},
      {"Morning_NewsI", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidFileNamePart(c.name), c.config) << c.name;
    EXPECT_EQ(IsValidProfileName(c.name), c.profile) << c.name;
  }
}

TEST(Names, LocalOffsetOfAUtcTimeOfDay) {
  struct Case {
    const char* tz;
    int64_t now;
    int h, m, s;
    int eh, em, es;
  } cases[] = {
      {"Europe/Berlin", testing::Utc(2025, 6, 11, 12, 0, 0), 23, 30, 0, 1, 30, 0},   // UTC+2
      {"Europe/Berlin", testing::Utc(2025, 1, 11, 12, 0, 0), 23, 30, 0, 0, 30, 0},   // UTC+1
      {"America/New_York", testing::Utc(2025, 1, 11, 12, 0, 0), 2, 15, 0, 21, 15, 0},  // UTC-5
      {"Asia/Kolkata", testing::Utc(2025, 1, 11, 12, 0, 0), 23, 59, 59, 5, 29, 59},  // UTC+5:30
      {"UTC", testing::Utc(2025, 1, 11, 12, 0, 0), 7, 8, 9, 7, 8, 9},
  };
  for (const Case& c : cases) {
    testing::TimeZone tz(c.tz);
    // The clock counts milliseconds, hence the factor 1000. Its date picks the offset: 23:30
    // becomes 1:30 in Berlin in June but 0:30 in January.
    platform::ManualClock clock(0, c.now * 1000);
    int h = c.h, m = c.m, s = c.s;
    // The three values are changed in place and wrap at midnight: 2:15 less 5 hours is 21:15.
    AddLocalTimeOffset(h, m, s, &clock);
    EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{c.eh, c.em, c.es})) << c.tz;
  }
}

}  // namespace
}  // namespace vyd::mainprogram
