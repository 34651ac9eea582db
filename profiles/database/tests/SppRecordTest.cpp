// The record format of profile files: what the writer writes and refuses, and where the
// reader stops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "profiles/database/SppRecord.h"

namespace vyd::profiles {
namespace {

// Expected headers hold fixed clock times, while the writer uses local time, so the time zone must
// be the same on each machine that runs these tests.
class SppRecordTest : public ::testing::Test {
 protected:
  // Runs before each test, so the zone that one test switches to is back at UTC for the next.
  // tzset makes the C library take up the changed TZ.
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

// 14 December 2026, 12:07:03 in UTC: 20801 whole days after the start of 1970 and 43623 seconds,
// which is 12 hours, 7 minutes and 3 seconds.
constexpr std::time_t k14Dec2026_120703 = 1797250023;

TEST_F(SppRecordTest, TheWriterPadsTheNameAndWritesLocalTime) {
  struct Case {
    const char* name;
    std::time_t t;
    const char* header;
  };
  // The first name has exactly 16 characters and gets no padding. "A" gets 15 blanks, and the
  // blank before VALID makes 16 in a row. The 17-character name is neither cut nor padded, so its
  // VALID moves one place to the right.
  const Case cases[] = {
      {"2026121412_07_03", k14Dec2026_120703, "SPP 2026121412_07_03 VALID FROM 14.12.2026 12:07:03"},
      {"A", k14Dec2026_120703, "SPP A                VALID FROM 14.12.2026 12:07:03"},
      {"e2026121412_07_03", k14Dec2026_120703, "SPP e2026121412_07_03 VALID FROM 14.12.2026 12:07:03"},
      {"B", 0, "SPP B                VALID FROM 01.01.1970 00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(SppHeader(c.name, c.t), c.header) << c.name;
  // The block has no line break at its end; the writer puts one before the "}", so the closing
  // brace stands on its own line.
  EXPECT_EQ(SppRecordText("A", "RESOURC DEF 0;\nRESOURC END;", k14Dec2026_120703),
            "SPP A                VALID FROM 14.12.2026 12:07:03\n{\nRESOURC DEF 0;\nRESOURC END;\n}\n");
  // local time
  ::setenv("TZ", "CET-1", 1);
  ::tzset();
  // In a POSIX zone text the sign counts westward, so "CET-1" is one hour ahead of UTC and
  // 12:07:03 becomes 13:07:03.
  EXPECT_EQ(SppHeader("A", k14Dec2026_120703), "SPP A                VALID FROM 14.12.2026 13:07:03");
}

TEST_F(SppRecordTest, TheWriterRefusesWhatCannotBeReadBack) {
  struct Case {
    std::string name;
    std::string block;
    bool written;
  };
  // An empty block is no reason to refuse a record, as the second row shows. The name with a zero
  // character needs its length of 5 given, or the string would end at "nul".
  const Case cases[] = {
      {"A", "RESOURC DEF 0;\nRESOURC END;", true},
      {std::string(17, 'x'), "", true},
      {"", "", false},
      {std::string(18, 'x'), "", false},
      {"two words", "", false},
      {"tab\tname", "", false},
      {"line\nbreak", "", false},
      {"brace}", "", false},
      {std::string("nul\0x", 5), "", false},
      {"A", "PACKCON DEF 1 } 2 3 4;", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row with a "}" in its block has a good name, so the name check must pass there although
    // nothing is written. Other refused rows have an empty block, which marks the name as the
    // cause.
    EXPECT_EQ(IsStorableProfileName(c.name), c.written || !c.block.empty());
    std::string error;
    const std::string record = SppRecordText(c.name, c.block, k14Dec2026_120703, &error);
    EXPECT_EQ(!record.empty(), c.written);
    EXPECT_EQ(error.empty(), c.written) << error;
  }
}

// Names given to profiles by renames and callers: the writer's rule, and not "CURRENT".
TEST_F(SppRecordTest, NamesThatCannotBeGivenAreRefusedWithTheirReason) {
  struct Case {
    std::string name;
    size_t max;
    const char* reason;  // "" when the name can be given
  };
  // The same 17 characters pass with a limit of 17 and fail with 16, so the limit comes from the
  // argument. "current" passes because the reserved name is compared with regard to case.
  const Case cases[] = {
      {"Profile", 17, ""},
      {std::string(17, 'x'), 17, ""},
      {std::string(17, 'x'), 16, "The profile name \"xxxxxxxxxxxxxxxxx\" is too long: a name has at most 16 characters."},
      {"", 17, "A profile name cannot be empty."},
      {"two words", 17, "The profile name \"two words\" cannot be used: a name holds no blanks and no \"}\"."},
      {"a}", 17, "The profile name \"a}\" cannot be used: a name holds no blanks and no \"}\"."},
      {"CURRENT", 17, "The profile name \"CURRENT\" cannot be used: it stands for the current profile."},
      {"current", 17, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProfileNameRefusal(c.name, c.max), c.reason);
  }
  EXPECT_NE(ProfileNameRefusal(std::string("a\0b", 3)), "");
}

TEST_F(SppRecordTest, WhereTheReaderStops) {
  // Unlike the blocks given to the writer, this one ends with a line break, so the "}" put after
  // it begins a line.
  const std::string block = "RESOURC DEF 0;\nRESOURC END;\n";
  const std::string good = "SPP A VALID FROM 01.01.2026 00:00:00\n{\n" + block + "}\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
    bool complete;
  };
  // A good record placed behind a malformed one must not show up in the names, which proves that
  // reading ends there. Date fields are two characters wide: "011" leaves a digit where the dot
  // should be, while "-1" fits and is taken.
  const Case cases[] = {
      {"nothing", "", {}, true},
      {"no record", "just text\n", {}, true},
      {"text around records", "head\n" + good + "between\n" + good + "tail", {"A", "A"}, true},
      {"records without line breaks between",
       good + good.substr(0, good.size() - 1) + good,
       {"A", "A", "A"},
       true},
      {"a header without the time", "SPP A VALID FROM 01.01.2026\n{\n}\n" + good, {}, false},
      {"a header without FROM", "SPP A VALID 01.01.2026 00:00:00\n{\n}\n" + good, {}, false},
      {"a blank before a dot", good + "SPP B VALID FROM 01 .01.2026 00:00:00\n{\n}\n" + good, {"A"}, false},
      {"three digits of a day", good + "SPP B VALID FROM 011.01.2026 00:00:00\n{\n}\n", {"A"}, false},
      {"a sign counts in the width",
       "SPP B VALID FROM -1.01.2026 00:00:00\n{\n" + block + "}\n",
       {"B"},
       true},
      {"no opening line", good + "SPP B VALID FROM 01.01.2026 00:00:00 {" + block + "}\n", {"A"}, false},
      // the first opening line after a header opens its block, wherever it is
      {"an opening line of the next record", "SPP B VALID FROM 01.01.2026 00:00:00 {}\n" + good, {"B"}, true},
      {"no closing brace", good + "SPP B VALID FROM 01.01.2026 00:00:00\n{\n" + block, {"A"}, false},
      {"a TO part with six numbers",
       "SPP B VALID FROM 01.01.2026 00:00:00 TO 02.02.2027 10:11:12\n{\n" + block + "}\n",
       {"B"},
       true},
      {"a TO part with five numbers",
       good + "SPP B VALID FROM 01.01.2026 00:00:00 TO 02.02.2027 10:11\n{\n}\n" + good,
       {"A"},
       false},
      {"a TO in the name", "SPP TOP VALID FROM 01.01.2026 00:00:00\n{\n" + block + "}\n", {"TOP"}, true},
      {"a TO after the opening line is none",
       "SPP B VALID FROM 01.01.2026 00:00:00\n{\nTO\n}\n",
       {"B"},
       true},
      {"a name of 64 characters",
       "SPP " + std::string(64, 'n') + " VALID FROM 01.01.2026 00:00:00\n{\n}\n",
       {std::string(64, 'n')},
       true},
      {"a name of 65 characters",
       good + "SPP " + std::string(65, 'n') + " VALID FROM 01.01.2026 00:00:00\n{\n}\n" + good,
       {"A"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SppText read = ReadSppRecords(c.text);
    std::vector<std::string> names;
    for (const auto& r : read.records) names.push_back(r.name);
    // Records before the malformed one are kept, so the names are checked even where complete is
    // false.
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(read.complete, c.complete);
  }
}

TEST_F(SppRecordTest, TheFieldsOfARecord) {
  // Two blanks surround the name on each side and the dates have single digits, so the offsets
  // below differ from those of a record the writer makes.
  const std::string text =
      "x\nSPP  Name  VALID FROM 1.2.2026 3:04:05 TO 31.12.2026 23:59:59\n{\nRESOURC DEF 0;\nRESOURC "
      "END;\n}\nrest";
  const SppText read = ReadSppRecords(text);
  ASSERT_EQ(read.records.size(), 1u);
  const SppRecord& r = read.records[0];
  EXPECT_EQ(r.name, "Name");
  EXPECT_EQ(r.from, (SppTime{1, 2, 2026, 3, 4, 5}));
  ASSERT_TRUE(r.to);
  EXPECT_EQ(*r.to, (SppTime{31, 12, 2026, 23, 59, 59}));
  EXPECT_EQ(r.block, "RESOURC DEF 0;\nRESOURC END;\n");
  EXPECT_EQ(text.substr(r.begin, 3), "SPP");
  EXPECT_EQ(text.substr(r.nameBegin, r.nameEnd - r.nameBegin), "Name");
  EXPECT_EQ(text.substr(r.validBegin, 5), "VALID");
  // The end lies directly behind the "}", so the line break after it already belongs to the text
  // that follows.
  EXPECT_EQ(text.substr(r.end), "\nrest");
}

}  // namespace
}  // namespace vyd::profiles
