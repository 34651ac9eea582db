// The data lists' readers of the configuration text: the lists they fill and the MCI
// byte-rate estimate.
#include <gtest/gtest.h>

#include <string>

#include "common/Format.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/RepeatRates.h"
#include "figencoding/model/tests/TestSupport.h"

namespace vyd::figencoding {
namespace {

// Puts the program's repetition table to the periods of a [RepeatRates] text.
void SetRates(const std::string& rates) {
  // The table is shared by the whole program, so it is reset before loading. An empty text then
  // means the default periods and not those of the case before.
  TheRepeatRates().Reset();
  if (!rates.empty()) TheRepeatRates().Load(test::WriteFile("rates.ini", "[RepeatRates]\r\n" + rates));
}

// These tests change the program-wide repetition table, so each one puts it back when it ends.
// Without that, the last case's periods would shift the byte rates expected by tests that run
// later.
class ParseConfDefTest : public ::testing::Test {
 protected:
  void TearDown() override { TheRepeatRates().Reset(); }
};

// Each expected rate is written as a sum of its parts. With the default periods the start line
// adds 7, a long sub-channel 6 and a short one 5. A 16-bit service adds 5 plus 2 for each declared
// component, a 32-bit one 7 plus 2 each, and every counted component adds 7 more. So d123 with two
// components gives 7 + 9 + 14 = 30.
TEST_F(ParseConfDefTest, EstimatesTheMciFigs) {
  // Longer than the 499 characters named in the case that uses it, so the words behind it are
  // found only if the line is not cut.
  const std::string longWord(600, 'w');
  struct {
    const char* name;
    // Lines of the [RepeatRates] section; empty keeps the default periods.
    std::string rates;
    std::string text;
    // 0 when the text was read through, also when it has no start line; 1 when a malformed line
    // ended the reading. Lines behind that one add nothing, but the rate gathered before it stays.
    int result;
    // Bytes per second, so a FIG's size is scaled by its period: 7 bytes every 100 ms make 70,
    // every 10 s 0.7, and 6 bytes every 2 minutes 0.05.
    double rate;
  } cases[] = {
      {"no start", "", "SUBCHAN DEF 01 L ;\nSERVICE DEF d123 a b 0 ;\n", 0, 0},
      {"FIG 0/0 at 100 ms", "fig000=A\r\n", "CONFDEF DEF\n", 0, 70},
      {"16-bit service, two counted components", "",
       "CONFDEF DEF\nSERVICE DEF d123 a b 2 1 x 2 y \nCONFDEF END\n", 0, 7 + 9 + 14},
      {"32-bit service", "", "CONFDEF DEF\nSERVICE DEF e1c0a001 a b 1 1 x \n", 0, 7 + 9 + 9},
      {"a component of no SCIdS is not counted", "", "CONFDEF DEF\nSERVICE DEF d123 a b 2 N x 2 y \n", 0,
       7 + 9 + 7},
      {"three components declared, two pairs given", "", "CONFDEF DEF\nSERVICE DEF d123 a b 3 1 x 2 y \n", 1,
       7 + 11 + 14},
      {"a later line takes its first word", "",
       "CONFDEF DEF\nSERVICE DEF d123 a b 3 1 x 2 y \nSUBCHAN DEF 01 L ;\n", 0, 7 + 11 + 14 + 6},
      {"a 6-character SId", "", "CONFDEF DEF\nSERVICE DEF 12d123 a b 1 1 x \n", 1, 7},
      {"no component count", "", "CONFDEF DEF\nSERVICE DEF d123 a b c 1 x \n", 1, 7},
      {"long and short form", "", "CONFDEF DEF\nSUBCHAN DEF 01 L ;\nSUBCHAN DEF 02 S ;\n", 0, 7 + 6 + 5},
      {"neither long nor short form", "", "CONFDEF DEF\nSUBCHAN DEF 01 X ;\n", 1, 7},
      {"a last word without a blank behind it", "", "CONFDEF DEF\nSUBCHAN DEF 01 L\n", 1, 7},
      {"what came before a malformed line stays", "",
       "CONFDEF DEF\nSUBCHAN DEF 01 L ;\nSUBCHAN DEF 02 X ;\nSUBCHAN DEF 03 L ;\n", 1, 7 + 6},
      {"audio component", "", "CONFDEF DEF\nCMPNENT DEF 1 A 2 3 x ;\nCMPNENT DEF 1 A 2 3 x N;\n", 0, 7 + 5},
      {"data components", "",
       "CONFDEF DEF\nCMPNENT DEF 1 S 2 3 x y ;\nCMPNENT DEF 1 S 2 3 x N N;\nCMPNENT DEF 1 F 2 3 x y N\n", 0,
       7 + 10 + 0 + 5},
      {"packet components", "", "CONFDEF DEF\nCMPNENT DEF 1 P 2 3 x y z ;\nCMPNENT DEF 1 P 2 3 x N N ;\n", 0,
       7 + 15 + 7},
      {"a component of another provider", "", "CONFDEF DEF\nCMPNENT DEF 1 E 2 ;\n", 0, 7},
      {"a component line cut short", "", "CONFDEF DEF\nCMPNENT DEF 1 A 2 3 ;\n", 1, 7},
      {"start and end on one line", "", "x CONFDEF DEF CONFDEF END\nSUBCHAN DEF 01 L ;\n", 0, 7},
      {"lines before the start and after the end", "",
       "SUBCHAN DEF 09 L ;\nCONFDEF DEF\n\n\nSUBCHAN DEF 01 S ;\nCONFDEF END\nSUBCHAN DEF 01 L ;\n", 0,
       7 + 5},
      {"a start line that is a sub-channel line too", "", "CONFDEF DEF SUBCHAN DEF 01 L ;\n", 1, 7},
      {"a line of more than 499 characters is read whole", "",
       "CONFDEF DEF\nSERVICE DEF d123 " + longWord + " b 2 1 x 2 y \n", 0, 7 + 9 + 14},
      // FIGs slower than once a second count their share.
      {"FIG 0/2 at 5000 ms", "fig002=BC\r\n", "CONFDEF DEF\nSERVICE DEF d123 a b 2 1 x 2 y \n", 0,
       7 + 9 * 0.2 + 14},
      {"FIG 0/0 at 10 s, FIG 0/1 at 2 min", "fig000=C\r\nfig001=E\r\n", "CONFDEF DEF\nSUBCHAN DEF 01 L ;\n",
       0, 0.7 + 0.05},
  };
  for (const auto& c : cases) {
    SetRates(c.rates);
    // A fresh object for every case, because imports add to the rate already held.
    CDataLists lists;
    EXPECT_EQ(lists.ParseConfDef(c.text), c.result) << c.name;
    EXPECT_DOUBLE_EQ(lists.GetMciByteRate(), c.rate) << c.name;
  }
}

// A second import counts the whole block again, the 7 of the start line included, so two imports
// of 30 give 60. Loading settings, even from an empty file, and Reset both bring the rate back to
// 0.
TEST_F(ParseConfDefTest, ImportsAddUpUntilTheNextReset) {
  SetRates("");
  CDataLists lists;
  const std::string text = "CONFDEF DEF\nSERVICE DEF d123 a b 2 1 x 2 y \nCONFDEF END\n";
  EXPECT_EQ(lists.ParseConfDef(text), 0);
  EXPECT_EQ(lists.ParseConfDef(text), 0);
  EXPECT_DOUBLE_EQ(lists.GetMciByteRate(), 60);
  lists.LoadFromIni(test::WriteFile("empty.ini", ""));
  EXPECT_DOUBLE_EQ(lists.GetMciByteRate(), 0);
  EXPECT_EQ(lists.ParseConfDef(text), 0);
  EXPECT_DOUBLE_EQ(lists.GetMciByteRate(), 30);
  lists.Reset();
  EXPECT_DOUBLE_EQ(lists.GetMciByteRate(), 0);
  EXPECT_TRUE(lists.GetSettingsPath().empty());
}

// Unlike the rate tests, this one checks which entries are stored and in what order. Equal
// sub-channel lines give two entries, and a line counts by the keyword it begins with.
TEST(TakeConfDef, FillsTheConfigurationLists) {
  const std::string longWord(600, 'w');
  const std::string text =
      "SUBCHAN DEF 09 L ;\n"  // before the start
      "CONFDEF DEF SUBCHAN DEF 01 L ;\n"
      "SUBCHAN DEF 02 S ;\n"
      "\n"
      "SUBCHAN DEF 02 S ;\n"
      "SERVICE DEF d123 " +
      longWord +
      " b 2 1 x N y \n"
      "SERVICE DEF e1c0a001 a b 1 3 x \n"
      "CMPNENT DEF 1 A 2 1 x ;\n"
      "CMPNENT DEF 2 P 2 5 x y z 12 2B;\n"
      "CMPNENT DEF 3 SUBCHAN DEF 7 ;\n"  // a sub-channel line, not a component line
      "CONFDEF END\n"
      "SUBCHAN DEF 03 L ;\n";
  CDataLists lists;
  EXPECT_EQ(lists.TakeConfDef(text), 0);
  std::string ids;
  for (const auto& e : lists.ConfSubChannels()) ids += e.FormatId() + " ";
  EXPECT_EQ(ids, "02 02 ");  // the start line does not begin with the keyword
  std::string services;
  for (const auto& e : lists.ConfServices()) services += Format("%x/%d ", e.GetSId(), e.GetLongSId());
  EXPECT_EQ(services, "d123/0 e1c0a001/1 ");
  std::string components;
  for (const auto& e : lists.ConfComponents()) components += Format("%x/%x ", e.GetSId(), e.GetSCIdS());
  // The pair "N y" of d123 gives no entry, so the service declares two components but only SCIdS 1
  // is listed.
  EXPECT_EQ(components, "d123/1 e1c0a001/3 ");
  std::string mci;
  for (const auto& e : lists.MciComponents())
    mci += Format("%d/%d/%d/%d ", e.GetKind(), e.GetNumber(), e.GetSCId(), e.GetPacketAddress());
  // The last two words of the packet line are read as hexadecimal: 12 gives 18 and 2B gives 43.
  // The audio line has no such words and shows -1 for both.
  EXPECT_EQ(mci, "0/1/-1/-1 2/5/18/43 ");
  // A second import adds to the lists.
  EXPECT_EQ(lists.TakeConfDef("CONFDEF DEF\nSUBCHAN DEF 04 L ;\n"), 0);
  EXPECT_EQ(lists.ConfSubChannels().GetCount(), 3);
  // A text without a start line is no error and leaves the lists as they were.
  EXPECT_EQ(lists.TakeConfDef("no block"), 0);
  EXPECT_EQ(lists.ConfSubChannels().GetCount(), 3);
}

}  // namespace
}  // namespace vyd::figencoding
