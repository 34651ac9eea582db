// The other-ensemble announcement dialogs: support (FIG 0/25) with its EId list, and
// switching (FIG 0/26) with the other ensemble's cluster, EId and region; their FIGs read
// back by the codec.
#include "common/StringUtil.h"
#include "figencoding/model/coders/OeFmAnnouncementCoders.h"
#include "figencoding/ui/dialogs/OeAnnouncementSupportDlg.h"
#include "figencoding/ui/dialogs/OeAnnouncementSwitchingDlg.h"
#include "figencoding/ui/dialogs/tests/DialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

using S = COeAnnouncementSupportDlg;
using W = COeAnnouncementSwitchingDlg;

// Checks two dialogs over the same path: the controls are set, OK codes a FIG into the service
// list of the extension, and the codec reads it back. The support dialog gathers its EIds one by
// one through InsertEId before OK, while the switching dialog takes a single other ensemble and a
// cluster for either side. Stored items are reopened to see that their text fills the controls
// again. Refusals are seen through messages_, which is cleared where a test needs to count from
// zero.
class OeAnnouncementDlgTest : public DialogFixture {
 protected:
  S* OpenSupport() { return static_cast<S*>(Open(25)); }
  W* OpenSwitching() { return static_cast<W*>(Open(26)); }
  // An EId of country line 14 ("E") and the reference.
  static void InsertEId(S* dlg, const char* reference) {
    // The reference fills the three digits after the country from the right: "1" gives e001, "100"
    // gives e100.
    ASSERT_TRUE(driver::Choose(dlg, S::IDC_EID_COUNTRY, 14));
    ASSERT_TRUE(driver::Type(dlg, S::IDC_ENSEMBLE_REF, reference));
    ASSERT_TRUE(driver::Click(dlg, S::IDC_INSERT));
  }
};

TEST_F(OeAnnouncementDlgTest, SupportBuildsItsEIdList) {
  S* dlg = OpenSupport();
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: OE Announcement Support (0/25)");
  EXPECT_EQ(dlg->CloseMessage(), 1035u);
  // The continuation flag has a control, but it stays hidden; the next test shows that a stored
  // flag still survives OK.
  EXPECT_TRUE(platform::FindControl(dlg, S::IDC_CONTINUATION)->isHidden());
  // the other ensembles' services, the SId typable
  EXPECT_EQ(driver::Entries(dlg, S::IDC_SERVICE).size(), 2u);
  EXPECT_TRUE(Enabled(dlg, S::IDC_COUNTRY));
  EXPECT_EQ(driver::Entries(dlg, S::IDC_ENSEMBLE).size(), 3u);
  Picture(dlg, "fig0_25_new");
  // an empty reference is refused
  ASSERT_TRUE(driver::Click(dlg, S::IDC_INSERT));
  EXPECT_EQ(LastMessage(), "Value 'EId: Ensemble Reference' contains illegal characters !");
  EXPECT_TRUE(driver::Lines(dlg, S::IDC_EID_LIST).empty());
  // Cleared so that the check after the eleventh EId sees messages from the insertions alone.
  messages_.Clear();
  InsertEId(dlg, "1");
  EXPECT_EQ(driver::Lines(dlg, S::IDC_EID_LIST), std::vector<std::string>{"e001"});
  // With these two the list holds e001, e100 and efff, in the order of insertion.
  InsertEId(dlg, "100");
  InsertEId(dlg, "fff");
  // a listed EId shows in the ensemble fields and its line
  ASSERT_TRUE(driver::SelectLine(dlg, S::IDC_EID_LIST, 1));
  EXPECT_EQ(driver::Text(dlg, S::IDC_ENSEMBLE).substr(0, 4), "e100");
  EXPECT_EQ(driver::Text(dlg, S::IDC_ENSEMBLE_REF), "100");
  EXPECT_EQ(driver::Text(dlg, S::IDC_EID_COUNTRY), "E");
  // deleting the first of three selects the new last line; the fields stay
  ASSERT_TRUE(driver::SelectLine(dlg, S::IDC_EID_LIST, 0));
  ASSERT_TRUE(driver::Click(dlg, S::IDC_DELETE));
  EXPECT_EQ(driver::Lines(dlg, S::IDC_EID_LIST), (std::vector<std::string>{"e100", "efff"}));
  EXPECT_EQ(Selection(dlg, S::IDC_EID_LIST), 1);
  // This is still the reference of the deleted e001, without its leading zeros: the selection
  // moved to efff, but the fields did not follow it.
  EXPECT_EQ(driver::Text(dlg, S::IDC_ENSEMBLE_REF), "1");
  // eleven at most
  for (int i = 0; i < 9; ++i) InsertEId(dlg, "2");
  // Two EIds were left and nine were added, which makes eleven. The nine are all e002, so a
  // repeated EId is accepted and counts towards the limit.
  EXPECT_TRUE(messages_.Texts().empty());
  // The twelfth is refused with one message, and the list keeps its eleven lines.
  InsertEId(dlg, "3");
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Only 11 Cluster Ids are allowed !"});
  EXPECT_EQ(driver::Lines(dlg, S::IDC_EID_LIST).size(), 11u);
}

TEST_F(OeAnnouncementDlgTest, SupportCodesItsFigAndKeepsTheContinuationFlag) {
  S* dlg = OpenSupport();
  ASSERT_TRUE(driver::Choose(dlg, S::IDC_SERVICE, 1));
  EXPECT_EQ(driver::Text(dlg, S::IDC_SERVICE_REF), "123");
  ASSERT_TRUE(driver::Type(dlg, S::IDC_ASU_FLAGS, "0011"));
  EXPECT_EQ(SelectedLines(dlg, S::IDC_TYPES), (std::vector<int>{0, 4}));
  // no EId: refused by the coding
  ASSERT_TRUE(driver::Click(dlg, platform::IDOK));
  EXPECT_EQ(LastMessage(), kNoEIdsText);
  // The dialog stays open after the refusal, so the EIds can be added to the same input and OK
  // pressed again.
  EXPECT_TRUE(dlg->HasWindow());
  InsertEId(dlg, "1");
  InsertEId(dlg, "100");
  ASSERT_TRUE(driver::Click(dlg, platform::IDOK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  CFigList* list = ServiceList(25);
  ASSERT_EQ(ItemTexts(list).size(), 1u);
  ReadBack fig = ReadBackFig(ItemTexts(list)[0]);
  ASSERT_EQ(fig.status, 0) << ItemTexts(list)[0];
  EXPECT_EQ(fig["Ext."], 25u);
  EXPECT_EQ(fig["C/N flag"], 0u);
  // The full SId is coded, with the country digit e in front of the reference 123 that the dialog
  // showed.
  EXPECT_EQ(fig["0.Servid"], 0xe123u);
  EXPECT_EQ(fig["0.Asu flags"], 0x0011u);
  EXPECT_EQ(fig["0.Num EIds"], 2u);
  // The EIds are coded in the order of the list.
  EXPECT_EQ(fig["0.EId[0]"], 0xe001u);
  EXPECT_EQ(fig["0.EId[1]"], 0xe100u);

  // a stored FIG with its continuation flag set keeps it through OK
  CFigItem* item = list->GetFirstItem();
  std::string text = item->Text();
  // Digits 2 and 3 are the second byte of the FIG, which holds the flags and the extension. 99 is
  // 80 for the C/N flag plus 19, which is extension 25.
  text.replace(2, 2, "99");
  // The text is changed before the dialog opens, so the dialog loads the flag with the rest of the
  // FIG.
  item->SetText(text.c_str());
  S* stored = static_cast<S*>(OpenStored(list, item));
  EXPECT_EQ(driver::Lines(stored, S::IDC_EID_LIST), (std::vector<std::string>{"e001", "e100"}));
  EXPECT_EQ(driver::Text(stored, S::IDC_SERVICE).substr(0, 4), "e123");
  EXPECT_EQ(driver::Text(stored, S::IDC_ASU_FLAGS), "0011");
  Picture(stored, "fig0_25_stored");
  ASSERT_TRUE(driver::Click(stored, platform::IDOK));
  // OK on a stored FIG replaces it: the list still has one item.
  ASSERT_EQ(ItemTexts(list).size(), 1u);
  // The text is taken from the list again, so it is the newly coded one and not the string edited
  // above.
  fig = ReadBackFig(ItemTexts(list)[0]);
  ASSERT_EQ(fig.status, 0);
  EXPECT_EQ(fig["C/N flag"], 1u);
  EXPECT_EQ(fig["0.Num EIds"], 2u);
}

TEST_F(OeAnnouncementDlgTest, SwitchingOpensEmptyAndShowsTheRegionOnItsFlag) {
  W* dlg = OpenSwitching();
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: OE Announcement Switching (0/26)");
  EXPECT_EQ(dlg->CloseMessage(), 1036u);
  EXPECT_EQ(driver::Text(dlg, W::IDC_NEW_FLAG), "0: repeated announcement");
  EXPECT_TRUE(SelectedLines(dlg, W::IDC_TYPES).empty());
  EXPECT_EQ(driver::Text(dlg, W::IDC_CLUSTER), "");
  EXPECT_EQ(driver::Text(dlg, W::IDC_OE_CLUSTER), "");
  EXPECT_EQ(driver::Text(dlg, W::IDC_ENSEMBLE_REF), "");
  const std::vector<std::string> clusters{"03", "05", "07", "01  <\"Traffic Cluster \">",
                                          "02  <\"News Cluster    \">"};
  EXPECT_EQ(driver::Entries(dlg, W::IDC_CLUSTER), clusters);
  EXPECT_EQ(driver::Entries(dlg, W::IDC_OE_CLUSTER), clusters);
  for (int id : {W::IDC_OE_REGION_LOWER, W::IDC_OE_REGION_GROUP, W::IDC_OE_REGION_CAPTION})
    EXPECT_FALSE(Shown(dlg, id)) << id;
  Picture(dlg, "fig0_26_new");
  // The flag brings up the lower part, the group and the caption of the other region together.
  ASSERT_TRUE(driver::Click(dlg, W::IDC_REGION_PRESENT));
  for (int id : {W::IDC_OE_REGION_LOWER, W::IDC_OE_REGION_GROUP, W::IDC_OE_REGION_CAPTION})
    EXPECT_TRUE(Shown(dlg, id)) << id;
  ASSERT_TRUE(driver::Type(dlg, W::IDC_OE_REGION_LOWER, "07"));
  ASSERT_TRUE(driver::Click(dlg, W::IDC_REGION_PRESENT));
  EXPECT_FALSE(Shown(dlg, W::IDC_OE_REGION_LOWER));
  ASSERT_TRUE(driver::Click(dlg, W::IDC_REGION_PRESENT));
  // Hiding the region discards its input: the 07 typed before is gone when the field comes back.
  EXPECT_EQ(driver::Text(dlg, W::IDC_OE_REGION_LOWER), "");
}

TEST_F(OeAnnouncementDlgTest, SwitchingCodesBothEnsemblesAndIsReadBack) {
  W* dlg = OpenSwitching();
  TypeIntoCombo(dlg, W::IDC_CLUSTER, "03");  // typed, not chosen
  ToggleLine(dlg, W::IDC_TYPES, 4);
  EXPECT_EQ(driver::Text(dlg, W::IDC_ASW_FLAGS), "0010");
  ASSERT_TRUE(driver::Choose(dlg, W::IDC_NEW_FLAG, 1));
  ASSERT_TRUE(driver::Type(dlg, W::IDC_REGION_LOWER, "05"));
  ASSERT_TRUE(driver::Choose(dlg, W::IDC_ENSEMBLE, 1));
  EXPECT_EQ(driver::Text(dlg, W::IDC_ENSEMBLE_REF), "100");
  ASSERT_TRUE(driver::Choose(dlg, W::IDC_OE_CLUSTER, 4));  // a named cluster: its whole line
  EXPECT_EQ(driver::Text(dlg, W::IDC_OE_CLUSTER), "02  <\"News Cluster    \">");
  // The region fields are hidden until this click, so it has to come before the typing.
  ASSERT_TRUE(driver::Click(dlg, W::IDC_REGION_PRESENT));
  ASSERT_TRUE(driver::Type(dlg, W::IDC_OE_REGION_LOWER, "07"));
  ASSERT_TRUE(driver::Click(dlg, platform::IDOK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  CFigList* list = ServiceList(26);
  ASSERT_EQ(ItemTexts(list).size(), 1u);
  const ReadBack fig = ReadBackFig(ItemTexts(list)[0]);
  ASSERT_EQ(fig.status, 0) << ItemTexts(list)[0];
  EXPECT_EQ(fig["Ext."], 26u);
  // The CE fields are the current ensemble's and the OE fields the other's. Both sides get
  // different values, 03 and 02 for the clusters and 5 and 7 for the regions, so a mix-up would
  // show.
  EXPECT_EQ(fig["0.Cluster Id CE"], 0x03u);
  EXPECT_EQ(fig["0.Asw Flags"], 0x0010u);
  EXPECT_EQ(fig["0.New Flag"], 1u);
  EXPECT_EQ(fig["0.Region Flag"], 1u);
  EXPECT_EQ(fig["0.Region Id CE"], 5u);
  EXPECT_EQ(fig["0.EId OE"], 0xe100u);
  // Of the chosen line, the two leading hex digits are coded and the name is not.
  EXPECT_EQ(fig["0.Cluster Id OE"], 0x02u);
  EXPECT_EQ(fig["0.Region Id OE"], 7u);

  W* stored = static_cast<W*>(OpenStored(list, list->GetFirstItem()));
  EXPECT_EQ(driver::Text(stored, W::IDC_CLUSTER), "03");
  // Just the cluster digits are compared, so the check holds with or without the name behind them.
  EXPECT_EQ(driver::Text(stored, W::IDC_OE_CLUSTER).substr(0, 2), "02");
  EXPECT_EQ(SelectedLines(stored, W::IDC_TYPES), std::vector<int>{4});
  EXPECT_EQ(Selection(stored, W::IDC_NEW_FLAG), 1);
  EXPECT_EQ(driver::Text(stored, W::IDC_REGION_LOWER), "05");
  EXPECT_EQ(driver::Text(stored, W::IDC_ENSEMBLE).substr(0, 4), "e100");
  // The region flag read from the FIG shows the region fields without a click.
  EXPECT_TRUE(Shown(stored, W::IDC_OE_REGION_LOWER));
  EXPECT_EQ(driver::Text(stored, W::IDC_OE_REGION_LOWER), "07");
  Picture(stored, "fig0_26_stored");
  EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(OeAnnouncementDlgTest, EveryOfferedClusterIsOneTheCoderTakes) {
  // lists may hold clusters 00 and ff; FIG 0/26 carries 01..fe only
  doc_.GetDataLists()->ProfileClusters().SetEntry(0xff, 0x0001, "", 0);
  // The two entries go into different lists, one at either end of the range, and both before the
  // dialog opens and fills its combos.
  doc_.GetDataLists()->LocalClusters().SetEntry(0x00, 0x0001, "Nothing", 0);
  const int combos[] = {W::IDC_CLUSTER, W::IDC_OE_CLUSTER};
  W* dlg = OpenSwitching();
  for (int combo : combos) {
    const std::vector<std::string> lines = driver::Entries(dlg, combo);
    // The count stays at the five clusters of the earlier test, so neither new entry has come
    // through and no valid one was lost.
    EXPECT_EQ(lines.size(), 5u);
    for (const std::string& line : lines) {
      // Lowered first, so that an FF in capitals would be caught too.
      const std::string lower = ToLowerAscii(line.substr(0, 2));
      EXPECT_NE(lower, "ff") << line;
      EXPECT_NE(lower, "00") << line;
    }
  }
  ASSERT_TRUE(driver::Click(dlg, platform::IDCANCEL));
  // Two combos with five lines give ten rounds, and a new dialog is opened for each.
  for (int combo : combos) {
    for (size_t line = 0; line < 5; ++line) {
      SCOPED_TRACE(std::to_string(combo) + " line " + std::to_string(line));
      messages_.Clear();
      W* w = OpenSwitching();
      // Both clusters get a valid value first, and the line under test then replaces one of them.
      // A refusal can therefore only come from that line.
      TypeIntoCombo(w, W::IDC_CLUSTER, "03");
      TypeIntoCombo(w, W::IDC_OE_CLUSTER, "04");
      ASSERT_TRUE(driver::Choose(w, combo, static_cast<int>(line)));
      ASSERT_TRUE(driver::Type(w, W::IDC_ASW_FLAGS, "0001"));
      ASSERT_TRUE(driver::Type(w, W::IDC_REGION_LOWER, "00"));
      ASSERT_TRUE(driver::Choose(w, W::IDC_ENSEMBLE, 2));
      ASSERT_TRUE(driver::Click(w, platform::IDOK));
      EXPECT_TRUE(messages_.Texts().empty()) << LastMessage();
      EXPECT_FALSE(w->HasWindow());
    }
  }
}

TEST_F(OeAnnouncementDlgTest, SwitchingRefusalsKeepTheDialogOpen) {
  // A case spoils one field and keeps the others valid. An empty cluster counts as illegal
  // characters and not as too low, while 00 and ff fall just outside 01..fe. The region is read as
  // hex, so 40 is 64.
  struct Case {
    const char* name;
    const char* cluster;
    const char* region;
    const char* oeCluster;
    const char* message;
  } cases[] = {
      {"no cluster", "", "00", "02", "Value 'Current Ensemble Cluster Id' contains illegal characters !"},
      {"cluster 00", "00", "00", "02", "Value 'Current Ensemble Cluster Id' is too low !"},
      {"region 40", "03", "40", "02", "Value 'Current Ensemble Region Id' is too high !"},
      {"other cluster ff", "03", "00", "ff", "Value 'Other Ensemble Cluster Id' is too high !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Clear();
    W* dlg = OpenSwitching();
    // The cluster is typed because the combos do not offer 00 or ff.
    TypeIntoCombo(dlg, W::IDC_CLUSTER, c.cluster);
    ASSERT_TRUE(driver::Type(dlg, W::IDC_ASW_FLAGS, "0001"));
    ASSERT_TRUE(driver::Type(dlg, W::IDC_REGION_LOWER, c.region));
    ASSERT_TRUE(driver::Choose(dlg, W::IDC_ENSEMBLE, 2));
    TypeIntoCombo(dlg, W::IDC_OE_CLUSTER, c.oeCluster);
    ASSERT_TRUE(driver::Click(dlg, platform::IDOK));
    // The whole list is compared, so a second message would fail the case as well.
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dlg->HasWindow());
    EXPECT_EQ(driver::Text(dlg, W::IDC_CLUSTER), c.cluster);
    // The dialog is still open after the refusal and has to be closed before the next round opens
    // its own.
    ASSERT_TRUE(driver::Click(dlg, platform::IDCANCEL));
  }
  // None of the refused inputs may have reached the list.
  EXPECT_TRUE(ItemTexts(ServiceList(26)).empty());
}

}  // namespace
}  // namespace vyd::figencoding::testing
