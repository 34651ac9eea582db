// The FIG checker's table: hex, codec and flag findings, and the ids of the first entry
// against the MCI and profile lists of the data lists.
#include <gtest/gtest.h>

#include "figencoding/model/DataLists.h"
#include "figencoding/model/FigVerifier.h"

namespace vyd::figencoding::test {
namespace {

// Until lists are set there is nothing to check against, so even text that is not hex passes, and
// the old warning is cleared.
TEST(FigVerifier, WithoutListsEveryFigPasses) {
  CFigVerifier verifier;
  std::string warning = "old";
  EXPECT_FALSE(verifier.CheckFig("0g01", warning));
  EXPECT_EQ(warning, "");
  EXPECT_EQ(verifier.SetLists(nullptr), 1);
}

// The lists hold just enough for one passing and one failing case per check. FIG 0/6 needs LSN and
// link type to match: 7123 has the LSN of 5123 but is hard, so it is refused. For FIG 0/19,
// cluster ff passes without being listed, and cluster 00 is not looked up either, so the finding
// there is the sub-channel 0d = 13.
TEST(FigVerifier, Findings) {
  CDataLists lists;
  lists.ConfServices().SetLabel(0xc001, 0, "Radio", 0);
  lists.ConfServices().SetLabel(0xe0c01234, 1, "Data", 0);
  lists.ConfComponents().SetEntry(0xc001, 0, 3, "Comp", 0);
  lists.ConfSubChannels().Add(12);
  lists.LinkageSets().SetEntry(0x123, 1, 0);  // international, soft
  lists.ProfileClusters().SetEntry(5, 0x0008, "", 0);
  lists.RegionLabels().SetEntry(0, 0x0a, "North", 0);
  CFigVerifier verifier;
  ASSERT_EQ(verifier.SetLists(&lists), 0);
  // Sixteen label bytes of 0x44; the label has no influence on the findings.
  const std::string label(32, '4');
  struct Case {
    std::string fig;
    // CheckFig returns true for a refused FIG, not for a good one.
    bool refused;
    // May be empty for a refused FIG, as with region 0b in FIG 0/19, so callers must go by the
    // result and not by the text.
    const char* warning;
  } cases[] = {
      {"0g01", true, " Warning FIG: wrong FIG data (no hex string)"},
      {"3501c001" + label + "ff00", false, ""},
      {"3501c002" + label + "ff00", true, " Warning FIG 1/1: SId not defined in MCI"},
      {"3509c002" + label + "ff00", false, ""},  // other ensemble
      {"360403c001" + label + "0000", false, ""},
      {"360404c001" + label + "0000", true, " Warning FIG 1/4: SCId not defined in MCI"},
      {"360403c005" + label + "0000", true, " Warning FIG 1/4: SId not defined in MCI"},
      {"3705e0c01234" + label + "0000", false, ""},
      {"3705e0c01235" + label + "0000", true, " Warning FIG 1/5: SId not defined in MCI"},
      {"4001c00100000041", false, ""},  // FIG 2 passes unchecked
      {"070dc001310004", false, ""},    // FIG 0/13 passes unchecked
      {"0306" "5123", false, ""},       // ILS set, soft: international soft
      {"0306" "7123", true, " Warning FIG 0/6: LSN not defined in SPP"},
      {"0511c00100" "0a", false, ""},
      {"0511c00200" "0a", true, " Warning FIG 0/17: SId not defined in MCI"},
      {"0612c0010009" "00", false, ""},
      {"0692c0010009" "00", false, ""},  // C/N is allowed for FIG 0/18
      {"0612c0020009" "00", true, " Warning FIG 0/18: SId not defined in MCI"},
      {"0593050008" "0c", true, " Warning FIG: CN Flag not allowed"},
      {"0513050008" "0c", false, ""},
      {"0513060008" "0c", true, " Warning FIG 0/19: ClusterId not defined in SPP"},
      {"0513000008" "0d", true, " Warning FIG 0/19: SubChId not defined in MCI"},
      {"0513ff0008" "0c", false, ""},
      {"0613050008" "4c0a", false, ""},
      {"0613050008" "4c0b", true, ""},
      {"0701040005080c06", true, ""},  // two sub-channel entries
      {"0a0b", true, " Warning FIG: wrong FIG data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fig);
    // Starts filled, so a warning left over from an earlier FIG would show up in the cases that
    // expect none.
    std::string warning = "old";
    EXPECT_EQ(verifier.CheckFig(c.fig, warning), c.refused);
    EXPECT_EQ(warning, c.warning);
  }
}

}  // namespace
}  // namespace vyd::figencoding::test
