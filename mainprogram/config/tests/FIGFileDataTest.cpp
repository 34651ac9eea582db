// FIG file records in their eight text forms, conditions and menu entries.
#include <gtest/gtest.h>

#include "mainprogram/config/FIGFileData.h"
#include "mainprogram/config/ProgramContext.h"

namespace vyd::mainprogram {
namespace {

// Checks how a CFIGFileData record is written by Format and read back by Fill, where a mode number
// picks the text form: 1 is the configuration file's line, 3 the section block, 6 the key lines.
// Conditional builds the starting record for several tests. Tests under FigFileForms run with a
// fixed character set reader, because the key lines print its value. The schedule and name readers
// take a position by reference that successive calls move through one text, so the order of those
// calls matters.
CFIGFileData Conditional(uint16_t condition, uint8_t type, uint8_t ext, const std::string& name = "TRAFFIC") {
  CFIGFileData f;
  f.SetName(name);
  f.SetType(kFigFileConditional);
  f.SetCondition(condition);
  f.SetCondType(type);
  f.SetCondExt(ext);
  return f;
}

class FigFileForms : public ::testing::Test {
 protected:
  // The reader is shared beyond one test, so TearDown takes it out again; its 2 is what appears as
  // Charset=2 in the key lines.
  void SetUp() override { SetSharedCharSetReader([] { return uint16_t{2}; }); }
  void TearDown() override { SetSharedCharSetReader(nullptr); }
};

TEST_F(FigFileForms, EveryModeWritesItsForm) {
  CFIGFileData f = Conditional(0x141, 0, 0x13, "TRAFFIC");
  f.SetFigText("FIGFILE DEF TRAFFIC;\r\nFIGFILE END;\r\n");
  f.SetFigBps(300);
  f.SetError(true);
  f.SetSelected(true);
  f.SetCondFlag(true);
  EXPECT_EQ(f.Format(0), "FIGFILE DEF TRAFFIC;\r\nFIGFILE END;\r\n\n");
  // Selected 1, type 4, condition 141 in hex, switch 1, the condition's type 00 and extension 13,
  // error 1, then the rate as four hex digits: 300 is 0x012c. The name comes last.
  EXPECT_EQ(f.Format(1), "1 4 141 1 00 13 1 012c TRAFFIC");
  EXPECT_EQ(f.Format(3), "[ConditionalFIGFILE]\nCond=141 (0/13)\nFIGFILE DEF TRAFFIC;\r\nFIGFILE END;\r\n\n");
  EXPECT_EQ(f.Format(7), f.Format(3));
  EXPECT_EQ(f.Format(6), "FIGFILE=TRAFFIC\nType=COND\nCharset=2\nERROR=Y\nFIG_BPS=300\n");
  // Fixed width: two characters for the type, a blank and sixteen for the padded name, 19 in all.
  EXPECT_EQ(f.Format(8), " 4 TRAFFIC         ");
  EXPECT_EQ(f.Format(9), "TRAFFIC\tConditional\t%s\t            300");
  EXPECT_EQ(f.Format(4), "");

  CFIGFileData s;
  s.SetName("  NEWS ");
  s.SetFigText("FIGFILE DEF NEWS;\r\n");
  EXPECT_EQ(s.Format(3), "[FIGFILE]\nFIGFILE DEF NEWS;\r\n");
  EXPECT_EQ(s.Format(6), "FIGFILE=  NEWS \nType=NOCOND\nCharset=2\nERROR=N\n");
  EXPECT_EQ(s.Format(9), "  NEWS \tStatic\t%s\t            0");
  EXPECT_EQ(s.Format(10), " NEWS");

  CFIGFileData ca;
  ca.SetType(kFigFileConditionalAccess);
  // Conditional access has no block form, yet its key lines carry the same Type=COND as a
  // conditional file, so that line alone cannot tell the two apart.
  EXPECT_EQ(ca.Format(3), "");
  EXPECT_EQ(ca.Format(6).substr(0, 19), "FIGFILE=\nType=COND\n");
}

TEST_F(FigFileForms, TheConfigurationFileLineReadsBack) {
  CFIGFileData f = Conditional(0x1FF, 7, 0xAB, "Weather Info");
  f.SetFigBps(0x1234);
  f.SetError(true);
  f.SetSelected(true);
  CFIGFileData back;
  ASSERT_TRUE(back.Fill(f.Format(1), 1));
  EXPECT_EQ(back.GetName(), "Weather Info");
  EXPECT_EQ(back.GetType(), kFigFileConditional);
  EXPECT_EQ(back.GetConditionWord(), 0x1FF);
  EXPECT_EQ(back.GetCondType(), 7);
  EXPECT_EQ(back.GetCondExt(), 0xAB);
  EXPECT_EQ(back.GetFigBps(), 0x1234);
  EXPECT_TRUE(back.HasError());
  EXPECT_TRUE(back.SelectedFlag());
  EXPECT_FALSE(back.SwitchedOnFlag());

  for (const char* bad : {"1 0 000 0 00 00 0 0100", "1 0 000 0 00 00 0 zz NAME", "1 0", ""}) {
    CFIGFileData b;
    EXPECT_FALSE(b.Fill(bad, 1)) << bad;
  }
}

TEST(FigFileOnAir, BelongsToTheBroadcastAndRunsNowFromTheFileLine) {
  // the configuration file's line gives Selected and SwitchedOn
  struct Case {
    const char* line;
    bool belongs, runs;
  };
  // Belonging depends on the first column alone. Running also needs the fourth column, but only
  // for type 4: the row 1 4 141 0 belongs and does not run, while 1 2 000 0 does both.
  const Case cases[] = {
      {"1 0 000 0 00 00 0 0064 STATIC", true, true},      // static, selected: on air
      {"0 0 000 1 00 00 0 0064 STATIC", false, false},    // the switch means nothing to a static one
      {"1 4 141 1 00 13 0 0032 COND", true, true},        // conditional, selected, switched on
      {"1 4 141 0 00 13 0 0032 COND", true, false},       // its condition keeps it off: still broadcast
      {"0 4 141 1 00 13 0 0032 COND", false, false},      // not selected with its configuration
      {"1 2 000 0 00 00 0 0010 ACCESS", true, true},      // conditional access: as a static one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CFIGFileData f;
    ASSERT_TRUE(f.Fill(c.line, 1));
    EXPECT_EQ(f.BelongsToBroadcast(), c.belongs);
    EXPECT_EQ(f.RunsNow(), c.runs);
    EXPECT_EQ(f.Format(1), c.line) << "the raw flags are kept as they are";
  }
}

TEST_F(FigFileForms, TheConditionalBlockReadsBack) {
  CFIGFileData f = Conditional(0x41, 0, 0x13);
  f.SetFigText("FIGFILE DEF TRAFFIC;\r\nFIGFILE REC 0102;\r\nFIGFILE END;\r\n");
  const std::string block = f.Format(3);
  ASSERT_EQ(block.substr(0, 21), "[ConditionalFIGFILE]\n");
  EXPECT_EQ(block.substr(21, 15), "Cond=41 (0/13)\n");
  CFIGFileData back;
  size_t pos = block.find('\n') + 1;
  while (pos < block.size()) {
    const size_t lf = block.find('\n', pos);
    std::string line = block.substr(pos, lf - pos);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // The extra line feed at the end of the block leaves an empty line, which Fill would refuse.
    if (!line.empty()) {
      EXPECT_TRUE(back.Fill(line, 3)) << line;
    }
    // This relies on the block ending in a line feed; without it find would give npos, and npos +
    // 1 wraps to 0 and starts the loop over.
    pos = lf + 1;
  }
  EXPECT_EQ(back.GetType(), kFigFileConditional);
  EXPECT_EQ(back.GetConditionWord(), 0x41);
  EXPECT_EQ(back.GetCondType(), 0);
  EXPECT_EQ(back.GetCondExt(), 0x13);
  EXPECT_EQ(back.GetFigText(), f.GetFigText());

  CFIGFileData c;
  EXPECT_TRUE(c.Fill("Cond", 7));
  EXPECT_EQ(c.GetType(), kFigFileStatic);
  EXPECT_TRUE(c.GetFigText().empty());
  // A carriage return already at the end is not doubled.
  EXPECT_TRUE(c.Fill("LINE\r", 7));
  EXPECT_EQ(c.GetFigText(), "LINE\r\n");
  EXPECT_FALSE(c.Fill("", 3));
}

// The result does not tell whether a line took effect: FIG_BPS and ERROR lines set their values
// and still return false. Here only the FIGFILE= and Type lines return true, and FIGFILE without
// the equals sign leaves the name alone.
TEST_F(FigFileForms, KeyLines) {
  struct Case {
    const char* line;
    bool result;
    const char* name;
    uint8_t type;
    int32_t bps;
    bool error;
  } cases[] = {
      {"FIGFILE=  TRAFFIC NEWS", true, "TRAFFIC NEWS", kFigFileStatic, 0, false},
      {"FIGFILE=", true, "", kFigFileStatic, 0, false},
      {"FIGFILE", false, "OLD", kFigFileStatic, 0, false},
      {"Type=COND", true, "OLD", kFigFileConditional, 0, false},
      {"Type= NO COND", true, "OLD", kFigFileStatic, 0, false},
      {"Type=MAYBE", true, "OLD", kFigFileUnknown, 0, false},
      {"Type", true, "OLD", kFigFileUnknown, 0, false},
      {"FIG_BPS=1500", false, "OLD", kFigFileStatic, 1500, false},
      {"ERROR=Y", false, "OLD", kFigFileStatic, 0, true},
      {"ERROR=N", false, "OLD", kFigFileStatic, 0, false},
      {"ERROR", false, "OLD", kFigFileStatic, 0, true},
      {"Charset=1", false, "OLD", kFigFileStatic, 0, false},
  };
  for (const Case& c : cases) {
    CFIGFileData f;
    f.SetName("OLD");
    // A condition other than zero is needed to see that each Type line clears it, even one with an
    // unknown value or none.
    f.SetCondition(0x55);
    EXPECT_EQ(f.Fill(c.line, 6), c.result) << c.line;
    EXPECT_EQ(f.GetName(), c.name) << c.line;
    EXPECT_EQ(f.GetType(), c.type) << c.line;
    EXPECT_EQ(f.GetFigBps(), c.bps) << c.line;
    EXPECT_EQ(f.HasError(), c.error) << c.line;
    if (std::string(c.line).rfind("Type", 0) == 0) {
      EXPECT_EQ(f.GetConditionWord(), 0) << c.line;
    }
  }
  CFIGFileData f;
  EXPECT_FALSE(f.Fill("", 6));
}

TEST(FigFileRecord, SetNameRenamesTheDefinitionHead) {
  CFIGFileData f;
  f.SetFigText("FIGFILE DEF OLDNAME 3;\r\nFIGFILE REC 01 02;\r\n");
  f.SetName("NEWNAME");
  EXPECT_EQ(f.GetName(), "NEWNAME");
  EXPECT_EQ(f.GetFigText(), "FIGFILE DEF NEWNAME 3;\r\nFIGFILE REC 01 02;\r\n");

  CFIGFileData g;
  g.SetFigText("FIGFILE DEF X");
  g.SetName("Y");
  EXPECT_EQ(g.GetFigText(), "FIGFILE DEF X");  // fewer than three blanks: the head stays
}

TEST(FigFileRecord, ScheduleEntriesWithSixteenCharacterNames) {
  std::string text;
  // Sixteen characters fill the name field, so the next entry follows with no padding between; the
  // reader has to go by width.
  const char* names[] = {"ABCDEFGHIJKLMNOP", "SHORT", "0123456789ABCDEF"};
  for (int i = 0; i < 3; ++i) {
    CFIGFileData f;
    f.SetName(names[i]);
    f.SetType(static_cast<uint8_t>(i * 2));
    text += f.Format(8);
  }
  int pos = 0;
  for (int i = 0; i < 3; ++i) {
    CFIGFileData f;
    ASSERT_TRUE(f.ReadScheduleEntry(text, pos)) << i;
    EXPECT_EQ(f.GetName(), names[i]);
    EXPECT_EQ(f.GetType(), i * 2);
  }
  CFIGFileData f;
  EXPECT_FALSE(f.ReadScheduleEntry(text, pos));
  EXPECT_FALSE(f.ReadScheduleEntry("", pos));
  pos = 0;
  EXPECT_FALSE(f.ReadScheduleEntry(" x NAME", pos));  // the type is no number
  // The name is filled in although the call failed, so a caller has to go by the result.
  EXPECT_EQ(f.GetName(), "NAME");
}

TEST(FigFileRecord, NameTokens) {
  const std::string text = "FF1 FF2   VERYLONGNAMEOFAFIGFILE";
  int pos = 0;
  std::vector<std::string> got;
  CFIGFileData f;
  while (f.ReadNameToken(text, pos)) got.push_back(f.GetName());
  // The third name is cut to sixteen characters, and its remainder is not taken for a further
  // name.
  EXPECT_EQ(got, (std::vector<std::string>{"FF1", "FF2", "VERYLONGNAMEOFAF"}));
  pos = 0;
  EXPECT_FALSE(f.ReadNameToken("", pos));
  pos = 3;
  EXPECT_FALSE(f.ReadNameToken("abc", pos));
  pos = 0;
  EXPECT_FALSE(f.ReadNameToken("   ", pos));
}

TEST(FigFileRecord, ConditionsAndMenuCommands) {
  CFIGFileData f = Conditional(0x41, 0, 0x13);
  EXPECT_EQ(f.GetCondition(false), 0x41);
  f.SetCondFlag(true);
  // With the flag set, 0x40 drops out of the condition: 0x41 becomes 0x01. Passing true gives the
  // full word regardless.
  EXPECT_EQ(f.GetCondition(false), 0x01);
  EXPECT_EQ(f.GetCondition(true), 0x41);
  // 0x180 / 0x80 is 3: the class sits above the low seven bits.
  EXPECT_EQ(Conditional(0x180, 0, 0).GetConditionClass(), 3);

  CFIGFileData five = Conditional(5, 0, 0), six = Conditional(6, 0, 0);
  // A condition answers to two command ranges, here 10000 + 5 and 10600 + 5.
  EXPECT_TRUE(five.IsMenuCommand(10605));
  EXPECT_TRUE(five.IsMenuCommand(10005));
  EXPECT_FALSE(six.IsMenuCommand(10605));
  CFIGFileData big = Conditional(512, 0, 0);
  // 10512 would be 10000 + 512, but 511 is the last condition with a command; 10600 + 511 = 11111
  // is still accepted.
  EXPECT_FALSE(big.IsMenuCommand(10512));
  EXPECT_FALSE(Conditional(0, 0, 0).IsMenuCommand(10512));
  EXPECT_TRUE(Conditional(511, 0, 0).IsMenuCommand(11111));
}

TEST(FigFileRecord, MenuEntriesAreInsertedByPosition) {
  MenuEntries menu{{"A", 1}, {"B", 2}};
  int pos = 1;
  Conditional(5, 1, 0x0A, "ALARM").AddMenuEntry(menu, pos, true);
  EXPECT_EQ(pos, 2);
  int count = 0;
  Conditional(6, 0, 0x13, "TA").AddMenuEntryAfter(menu, count, 1);
  EXPECT_EQ(count, 1);
  // A position beyond the end appends the entry instead of failing.
  pos = 99;
  Conditional(7, 2, 0xFF, "LAST").AddMenuEntry(menu, pos, false);
  EXPECT_EQ(menu, (MenuEntries{{"A", 1},
                               {"ALARM (1/0a)", 10605},
                               {"TA (0/13)", 10006},
                               {"B", 2},
                               {"LAST (2/ff)", 10007}}));
}

TEST(FigFileRecord, TheOrderOfConditionalMenus) {
  struct Case {
    CFIGFileData a, b;
    // The condition's type decides first, then its extension. At a tie a higher condition on the
    // left gives 1, but a lower one gives 0 and not -1, so 0 does not mean equal.
    int result;
  } cases[] = {
      {Conditional(0, 1, 0), Conditional(0, 0, 5), 1},
      {Conditional(0, 0, 5), Conditional(0, 1, 0), -1},
      {Conditional(0, 0, 6), Conditional(0, 0, 5), 1},
      {Conditional(0, 0, 4), Conditional(0, 0, 5), -1},
      {Conditional(0x100, 0, 5), Conditional(0x80, 0, 5), 1},
      {Conditional(0x80, 0, 5), Conditional(0x100, 0, 5), 0},
      {Conditional(1, 0, 5), Conditional(2, 0, 5), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CFIGFileData::CompareConditional(c.a, c.b), c.result);
}

TEST(FigFileRecord, EveryModeRefusesAnEmptyLine) {
  for (int mode : {0, 1, 3, 6, 7, 8, 9, 10}) {
    CFIGFileData f;
    EXPECT_FALSE(f.Fill("", mode)) << mode;
  }
  CFIGFileData f;
  EXPECT_TRUE(f.Fill("FIGFILE DEF X;", 0));
  EXPECT_EQ(f.GetFigText(), "FIGFILE DEF X;\r\n");
}

}  // namespace
}  // namespace vyd::mainprogram
