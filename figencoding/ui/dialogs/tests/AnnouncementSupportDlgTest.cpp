// The announcement support dialog (FIG 0/18): the flags kept in step with the types, the
// cluster list and its refusals, the service of a new and a stored FIG, and the coded
// record (split over several FIGs) read back by the codec.
#include "common/Format.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/AnnouncementCoders.h"
#include "figencoding/ui/dialogs/AnnouncementSupportDlg.h"
#include "figencoding/ui/dialogs/tests/DialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

using D = CAnnouncementSupportDlg;

class AnnouncementSupportDlgTest : public DialogFixture {
 protected:
  // The number is the FIG 0 extension. The cast is unchecked, so the number and D have to change
  // together.
  D* OpenNew() { return static_cast<D*>(Open(18)); }
  // A new FIG of the service d123 with the flags and the cluster ids.
  void Code(const std::string& flags, const std::vector<std::string>& clusters) {
    // A failed ASSERT leaves this helper but not the calling test, which then runs on.
    D* dlg = OpenNew();
    ASSERT_TRUE(driver::Choose(dlg, D::IDC_SERVICE, 1));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_ASU_FLAGS, flags));
    for (const std::string& c : clusters) {
      TypeIntoCombo(dlg, D::IDC_CLUSTER, c);
      ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
    }
    ASSERT_TRUE(driver::Click(dlg, platform::IDOK));
    // A closed window is the sign that OK was accepted; a refusal leaves it open, and its message
    // is printed here.
    ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  }
};

TEST_F(AnnouncementSupportDlgTest, ANewDialogOffersTheServicesTypesAndClusters) {
  D* dlg = OpenNew();
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Announcement Support (0/18)");
  EXPECT_EQ(dlg->CloseMessage(), 1033u);
  EXPECT_EQ(Selection(dlg, D::IDC_SERVICE), 0);
  EXPECT_TRUE(Enabled(dlg, D::IDC_SERVICE));
  EXPECT_FALSE(Enabled(dlg, D::IDC_COUNTRY));
  EXPECT_EQ(driver::Text(dlg, D::IDC_ASU_FLAGS), "0");
  EXPECT_EQ(driver::Lines(dlg, D::IDC_TYPES).size(), 11u);
  EXPECT_EQ(driver::Lines(dlg, D::IDC_TYPES)[10], "Financial report");
  EXPECT_TRUE(SelectedLines(dlg, D::IDC_TYPES).empty());
  EXPECT_TRUE(driver::Lines(dlg, D::IDC_CLUSTER_LIST).empty());
  // The bare ids come first, then the named clusters with their labels padded to 16 characters
  // inside the quotes, so the blanks count in the comparison.
  EXPECT_EQ(driver::Entries(dlg, D::IDC_CLUSTER),
            (std::vector<std::string>{"03", "05", "07", "01  <\"Traffic Cluster \">", "02  <\"News Cluster    \">"}));
  // the configuration's services only, 16-bit
  EXPECT_EQ(driver::Entries(dlg, D::IDC_SERVICE).size(), 3u);
  Picture(dlg, "fig0_18_new");
  EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(AnnouncementSupportDlgTest, FlagsAndTypesStayInStep) {
  D* dlg = OpenNew();
  ToggleLine(dlg, D::IDC_TYPES, 0);
  ToggleLine(dlg, D::IDC_TYPES, 4);
  EXPECT_EQ(driver::Text(dlg, D::IDC_ASU_FLAGS), "0011");
  struct Case {
    const char* typed;
    std::vector<int> selected;
  } cases[] = {{"0400", {10}}, {"zz", {}}, {"f800", {}}, {"07ff", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(driver::Type(dlg, D::IDC_ASU_FLAGS, c.typed));
    EXPECT_EQ(SelectedLines(dlg, D::IDC_TYPES), c.selected);
    EXPECT_EQ(driver::Text(dlg, D::IDC_ASU_FLAGS), c.typed);
  }
  // bits 11 to 15 stay in the text until a click replaces it by the types' sum
  ASSERT_TRUE(driver::Type(dlg, D::IDC_ASU_FLAGS, "f801"));
  EXPECT_EQ(SelectedLines(dlg, D::IDC_TYPES), std::vector<int>{0});
  ToggleLine(dlg, D::IDC_TYPES, 9);
  EXPECT_EQ(driver::Text(dlg, D::IDC_ASU_FLAGS), "0201");
  EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(AnnouncementSupportDlgTest, ClusterIdsAreInsertedFromTheComboAndChecked) {
  D* dlg = OpenNew();
  // a named cluster's line: only its id goes into the list
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_CLUSTER, 4));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_CLUSTER_LIST), std::vector<std::string>{"02"});
  // what is typed counts, without any other exchange first
  TypeIntoCombo(dlg, D::IDC_CLUSTER, "0A");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_CLUSTER_LIST), (std::vector<std::string>{"02", "0a"}));
  // The cases lie just outside the valid range of 01 to fe, plus one text that is not hex.
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {{"00", "Value 'Cluster Id' is too low !"},
               {"ff", "Value 'Cluster Id' is too high !"},
               {"x1", "Value 'Cluster Id' contains illegal characters !"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages_.Clear();
    TypeIntoCombo(dlg, D::IDC_CLUSTER, c.typed);
    ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{c.message});
    // The list still has the two earlier ids, and the refused text stays in the combo to be
    // corrected.
    EXPECT_EQ(driver::Lines(dlg, D::IDC_CLUSTER_LIST).size(), 2u);
    EXPECT_EQ(driver::Text(dlg, D::IDC_CLUSTER), c.typed);
  }
  // a chosen line shows in the combo; deleting the last line leaves no selection and the text
  ASSERT_TRUE(driver::SelectLine(dlg, D::IDC_CLUSTER_LIST, 1));
  EXPECT_EQ(driver::Text(dlg, D::IDC_CLUSTER), "0a");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_DELETE));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_CLUSTER_LIST), std::vector<std::string>{"02"});
  EXPECT_EQ(Selection(dlg, D::IDC_CLUSTER_LIST), -1);
  EXPECT_EQ(driver::Text(dlg, D::IDC_CLUSTER), "0a");
}

TEST_F(AnnouncementSupportDlgTest, TheListHoldsAtMost1024Clusters) {
  D* dlg = OpenNew();
  TypeIntoCombo(dlg, D::IDC_CLUSTER, "07");
  // The same id is inserted each time: duplicates are accepted and count towards the limit.
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  // Checked before the extra click, so that the message below can come from insertion 1025 alone.
  EXPECT_TRUE(messages_.Texts().empty());
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Only 1024 Cluster Ids are allowed !"});
  EXPECT_EQ(driver::Lines(dlg, D::IDC_CLUSTER_LIST).size(), 1024u);
}

TEST_F(AnnouncementSupportDlgTest, TheCurrentServiceOfTheBrowserIsTaken) {
  CServiceList services;
  const CServiceEntry* data = services.Add(0xe0d0a001, 1, "Traffic Data");
  const CServiceEntry* audio = services.Add(0xd125, 0, "Radio Drei");
  // The dialog takes the service over while it opens, so it has to be set before OpenNew.
  doc_.currentService = data;
  D* dlg = OpenNew();
  // A data service is reported but does not stop the dialog, which opens with the same line and
  // flags as without a current service.
  EXPECT_EQ(messages_.Texts(),
            std::vector<std::string>{"Service 'Traffic Data' is a Data Service which can not be handled by this FIG !"});
  EXPECT_EQ(Selection(dlg, D::IDC_SERVICE), 0);
  EXPECT_EQ(driver::Text(dlg, D::IDC_ASU_FLAGS), "0");
  ASSERT_TRUE(driver::Click(dlg, platform::IDCANCEL));
  doc_.currentService = audio;
  dlg = OpenNew();
  EXPECT_EQ(driver::Text(dlg, D::IDC_SERVICE).substr(0, 4), "d125");
  // The 16-bit SId d125 is split into its top digit, the country D, and the lower twelve bits, the
  // reference 125.
  EXPECT_EQ(driver::Text(dlg, D::IDC_SERVICE_REF), "125");
  EXPECT_EQ(driver::Text(dlg, D::IDC_COUNTRY).substr(0, 1), "D");
  // The entry belongs to the local service list, which is destroyed at the end of this test while
  // doc_ lives on in the fixture; the pointer would dangle.
  doc_.currentService = nullptr;
}

TEST_F(AnnouncementSupportDlgTest, TheCodedFigIsReadBackAndReopens) {
  Code("0011", {"03", "0a"});
  CFigList* list = ServiceList(18);
  const auto texts = ItemTexts(list);
  ASSERT_EQ(texts.size(), 1u);
  const ReadBack fig = ReadBackFig(texts[0]);
  ASSERT_EQ(fig.status, 0) << texts[0];
  EXPECT_EQ(fig["Ext."], 18u);
  EXPECT_EQ(fig["0.SId"], 0xd123u);
  EXPECT_EQ(fig["0.Asu flags"], 0x0011u);
  EXPECT_EQ(fig["0.Num cluster"], 2u);
  EXPECT_EQ(fig["0.Cluster Id[0]"], 0x03u);
  EXPECT_EQ(fig["0.Cluster Id[1]"], 0x0au);

  // The item's key is fixed once stored, hence the disabled service combo; flags, types and
  // clusters are filled from the decoded record.
  D* dlg = static_cast<D*>(OpenStored(list, list->GetFirstItem()));
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_FALSE(Enabled(dlg, D::IDC_SERVICE));
  EXPECT_EQ(driver::Text(dlg, D::IDC_SERVICE).substr(0, 4), "d123");
  EXPECT_EQ(driver::Text(dlg, D::IDC_ASU_FLAGS), "0011");
  EXPECT_EQ(SelectedLines(dlg, D::IDC_TYPES), (std::vector<int>{0, 4}));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_CLUSTER_LIST), (std::vector<std::string>{"03", "0a"}));
  EXPECT_EQ(Selection(dlg, D::IDC_CLUSTER_LIST), 0);
  Picture(dlg, "fig0_18_stored");
  // a second FIG for the same service is refused and the dialog stays open
  ASSERT_TRUE(driver::Click(dlg, platform::IDCANCEL));
  // The FIG stored by Code is still in the list, so choosing d123 again makes a duplicate although
  // the flags differ.
  D* again = OpenNew();
  ASSERT_TRUE(driver::Choose(again, D::IDC_SERVICE, 1));
  ASSERT_TRUE(driver::Type(again, D::IDC_ASU_FLAGS, "0001"));
  ASSERT_TRUE(driver::Click(again, platform::IDOK));
  EXPECT_EQ(LastMessage(), kAnnouncementDuplicateText);
  EXPECT_TRUE(again->HasWindow());
  // flags 0 are refused by the coding
  ASSERT_TRUE(driver::Type(again, D::IDC_ASU_FLAGS, "0000"));
  ASSERT_TRUE(driver::Click(again, platform::IDOK));
  EXPECT_EQ(LastMessage(), "Value 'Asu Flags' is too low !");
  EXPECT_TRUE(again->HasWindow());
  EXPECT_EQ(driver::Text(again, D::IDC_ASU_FLAGS), "0000");
}

TEST_F(AnnouncementSupportDlgTest, ALongClusterListIsSplitAndReadBackWhole) {
  std::vector<std::string> clusters;
  // The ids run from 01 to fe and start again at 01 when i is 254, so the refused values 00 and ff
  // do not occur. The last one, i = 1023, is 1 + 7 = 08.
  for (int i = 0; i < 1024; ++i) clusters.push_back(Format("%02x", 1 + i % 254));
  D* dlg = OpenNew();
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_SERVICE, 2));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_ASU_FLAGS, "0400"));
  for (const std::string& c : clusters) {
    TypeIntoCombo(dlg, D::IDC_CLUSTER, c);
    ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  }
  ASSERT_TRUE(driver::Click(dlg, platform::IDOK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  const auto texts = ItemTexts(ServiceList(18));
  ASSERT_EQ(texts.size(), 45u);  // 44 FIGs of 23 clusters and one of 12
  std::vector<std::string> back;
  for (size_t k = 0; k < texts.size(); ++k) {
    SCOPED_TRACE(k);
    const ReadBack fig = ReadBackFig(texts[k]);
    ASSERT_EQ(fig.status, 0) << texts[k];
    // The first FIG carries 0 and the continuing ones 1, while service and flags are repeated in
    // each.
    EXPECT_EQ(fig["C/N flag"], k == 0 ? 0u : 1u);
    EXPECT_EQ(fig["0.SId"], 0xd125u);
    EXPECT_EQ(fig["0.Asu flags"], 0x0400u);
    const uint32_t n = fig["0.Num cluster"];
    // 44 x 23 = 1012 clusters fill the full FIGs, which leaves 12 of the 1024 for the last.
    EXPECT_EQ(n, k + 1 < texts.size() ? 23u : 12u);
    for (uint32_t i = 0; i < n; ++i) back.push_back(Format("%02x", fig["0.Cluster Id[" + std::to_string(i) + "]"]));
  }
  // Comparing the whole vectors also proves that the order survives the split.
  EXPECT_EQ(back, clusters);
  // the stored record opens with every cluster
  CFigList* list = ServiceList(18);
  // Opening the first item is enough to get the clusters of all 45 FIGs.
  D* stored = static_cast<D*>(OpenStored(list, list->GetFirstItem()));
  EXPECT_EQ(driver::Lines(stored, D::IDC_CLUSTER_LIST), clusters);
}

}  // namespace
}  // namespace vyd::figencoding::testing
