// The announcement switching dialog (FIG 0/19): the types restricted by the chosen
// cluster, flags and types in step, the region and trigger controls, and the coded FIG,
// conditional ones with their conditions, read back by the codec.
#include "figencoding/model/coders/AnnouncementCoders.h"
#include "figencoding/ui/dialogs/AnnouncementSwitchingDlg.h"
#include "figencoding/ui/dialogs/tests/DialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

using D = CAnnouncementSwitchingDlg;

class AnnouncementSwitchingDlgTest : public DialogFixture {
 protected:
  // The number is the FIG 0 extension and has to match D, as the cast is unchecked.
  D* OpenNew() { return static_cast<D*>(Open(19)); }
};

TEST_F(AnnouncementSwitchingDlgTest, ANewFigOfAStaticFileListsEveryType) {
  D* dlg = OpenNew();
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Announcement Switching (0/19)");
  EXPECT_EQ(dlg->CloseMessage(), 1034u);
  // The trigger and condition controls exist in a static file too, but stay hidden; they are shown
  // when the file type is conditional.
  for (int id : {D::IDC_TRIGGER_GROUP, D::IDC_EXTERNAL_TRIGGER, D::IDC_CONDITION, D::IDC_CONDITION_CAPTION})
    EXPECT_FALSE(Shown(dlg, id)) << id;
  // 00 and FF frame the configured ids 03, 05 and 07. FF is in capitals, and the tests choose
  // lines by their exact text.
  EXPECT_EQ(driver::Entries(dlg, D::IDC_CLUSTER), (std::vector<std::string>{"00", "03", "05", "07", "FF"}));
  EXPECT_EQ(driver::Text(dlg, D::IDC_CLUSTER), "00");
  EXPECT_EQ(driver::Lines(dlg, D::IDC_TYPES).size(), 11u);
  EXPECT_TRUE(SelectedLines(dlg, D::IDC_TYPES).empty());
  EXPECT_EQ(driver::Text(dlg, D::IDC_ASW_FLAGS), "0000");
  EXPECT_EQ(driver::Entries(dlg, D::IDC_SUBCHANNEL), (std::vector<std::string>{"(no Subch)", "12", "03"}));
  EXPECT_EQ(driver::Text(dlg, D::IDC_SUBCHANNEL), "(no Subch)");
  // the region labels of upper part 0 with a name
  EXPECT_EQ(driver::Entries(dlg, D::IDC_REGION).size(), 2u);
  // The region combo is filled at once but stays hidden until the region box is checked.
  EXPECT_FALSE(Shown(dlg, D::IDC_REGION));
  EXPECT_EQ(driver::Entries(dlg, D::IDC_NEW_FLAG),
            (std::vector<std::string>{"0: repeated announcement", "1: newly introduced announcement"}));
  Picture(dlg, "fig0_19_new");
}

TEST_F(AnnouncementSwitchingDlgTest, TheClusterRestrictsTheTypes) {
  D* dlg = OpenNew();
  // 0x13 is bits 0, 1 and 4. Cluster 07 offers the types of bits 0 and 1 alone, so bit 4 falls out
  // of the flags and 0003 remains.
  ASSERT_TRUE(driver::Type(dlg, D::IDC_ASW_FLAGS, "0013"));
  EXPECT_EQ(SelectedLines(dlg, D::IDC_TYPES), (std::vector<int>{0, 1, 4}));
  ASSERT_TRUE(driver::ChooseText(dlg, D::IDC_CLUSTER, "07"));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_TYPES), (std::vector<std::string>{"Alarm", "Road Traffic flash"}));
  EXPECT_EQ(driver::Text(dlg, D::IDC_ASW_FLAGS), "0003");
  // FF lists every type again; the dropped ones stay dropped
  ASSERT_TRUE(driver::ChooseText(dlg, D::IDC_CLUSTER, "FF"));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_TYPES).size(), 11u);
  EXPECT_EQ(SelectedLines(dlg, D::IDC_TYPES), (std::vector<int>{0, 1}));
  EXPECT_EQ(driver::Text(dlg, D::IDC_ASW_FLAGS), "0003");
  // the flags come from the lines' bits, not from their places
  ASSERT_TRUE(driver::ChooseText(dlg, D::IDC_CLUSTER, "05"));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_TYPES), std::vector<std::string>{"Financial report"});
  EXPECT_EQ(driver::Text(dlg, D::IDC_ASW_FLAGS), "0000");
  ToggleLine(dlg, D::IDC_TYPES, 0);
  EXPECT_EQ(driver::Text(dlg, D::IDC_ASW_FLAGS), "0400");
  // Text that is not hex clears the selection without a message, as the last check confirms.
  ASSERT_TRUE(driver::Type(dlg, D::IDC_ASW_FLAGS, "no"));
  EXPECT_TRUE(SelectedLines(dlg, D::IDC_TYPES).empty());
  EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(AnnouncementSwitchingDlgTest, RegionAndTriggerControlsFollowTheirChecks) {
  // Set before opening, because the dialog arranges its trigger controls by the file type of the
  // document.
  doc_.figFileType = kFigFileConditional;
  D* dlg = OpenNew();
  for (int id : {D::IDC_TRIGGER_GROUP, D::IDC_EXTERNAL_TRIGGER, D::IDC_CONDITION, D::IDC_CONDITION_CAPTION})
    EXPECT_TRUE(Shown(dlg, id)) << id;
  ASSERT_TRUE(driver::Type(dlg, D::IDC_CONDITION, "1a"));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_EXTERNAL_TRIGGER));
  EXPECT_FALSE(Shown(dlg, D::IDC_CONDITION));
  EXPECT_FALSE(Shown(dlg, D::IDC_CONDITION_CAPTION));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_EXTERNAL_TRIGGER));
  EXPECT_TRUE(Shown(dlg, D::IDC_CONDITION));
  // Switching to the external trigger also discards the typed 1a, so the condition returns empty
  // and has to be entered again.
  EXPECT_EQ(driver::Text(dlg, D::IDC_CONDITION), "");

  const int region[] = {D::IDC_REGION_LOWER, D::IDC_REGION, D::IDC_REGION_GROUP, D::IDC_REGION_CAPTION,
                        D::IDC_REGION_LOWER_CAPTION};
  ASSERT_TRUE(driver::Click(dlg, D::IDC_REGION_PRESENT));
  for (int id : region) EXPECT_TRUE(Shown(dlg, id)) << id;
  EXPECT_FALSE(Enabled(dlg, D::IDC_REGION_LOWER));
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_REGION, 1));
  EXPECT_EQ(driver::Text(dlg, D::IDC_REGION_LOWER), "05");
  Picture(dlg, "fig0_19_conditional");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_REGION_PRESENT));
  for (int id : region) EXPECT_FALSE(Shown(dlg, id)) << id;
}

// One round of coding and reading back: the file type and trigger settings to enter, and the
// condition the stored item must then have.
struct CodeCase {
  const char* name;
  int fileType;
  bool external;
  const char* condition;
  // The condition kept at the item, not in the FIG text; -1 for a FIG of a static file.
  int expectedCondition;
};

TEST_F(AnnouncementSwitchingDlgTest, TheCodedFigIsReadBackWithItsCondition) {
  // The sums are 0x1C0 + 0x1a = 0x1da for the typed condition, which is read as hex, and 0x40 +
  // 0x20 + 4 = 0x64 for the external trigger.
  const CodeCase cases[] = {
      {"static", 1, false, "", -1},
      {"conditional, condition 1a", kFigFileConditional, false, "1a", 0x1C0 + 0x1a},
      {"conditional, external trigger", kFigFileConditional, true, "", 0x40 + 0x20 + 4},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.figFileType = c.fileType;
    // Emptied before each case, as the list outlives the dialog and the check for exactly one item
    // would fail from the second case on.
    CFigList* list = ServiceList(19);
    while (list->GetFirstItem()) list->RemoveItem(list->GetFirstItem());
    D* dlg = OpenNew();
    ASSERT_TRUE(driver::ChooseText(dlg, D::IDC_CLUSTER, "03"));
    // Cluster 03 lists Alarm and News flash, so News flash is at place 1 although its bit is 4; 1
    // << 4 gives 0010.
    ToggleLine(dlg, D::IDC_TYPES, 1);  // News flash, bit 4
    EXPECT_EQ(driver::Text(dlg, D::IDC_ASW_FLAGS), "0010");
    // Sub-channel numbers are decimal, unlike the cluster ids: the text 12 is read back as 12, not
    // 0x12.
    ASSERT_TRUE(driver::ChooseText(dlg, D::IDC_SUBCHANNEL, "12"));
    ASSERT_TRUE(driver::Choose(dlg, D::IDC_NEW_FLAG, 1));
    ASSERT_TRUE(driver::Click(dlg, D::IDC_REGION_PRESENT));
    ASSERT_TRUE(driver::Choose(dlg, D::IDC_REGION, 1));
    if (c.external) {
      ASSERT_TRUE(driver::Click(dlg, D::IDC_EXTERNAL_TRIGGER));
    }
    if (*c.condition) {
      ASSERT_TRUE(driver::Type(dlg, D::IDC_CONDITION, c.condition));
    }
    ASSERT_TRUE(driver::Click(dlg, platform::IDOK));
    ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
    ASSERT_EQ(ItemTexts(list).size(), 1u);
    CFigItem* item = list->GetFirstItem();
    EXPECT_EQ(item->GetCondition(), c.expectedCondition);
    const ReadBack fig = ReadBackFig(item->Text());
    ASSERT_EQ(fig.status, 0) << item->Text();
    EXPECT_EQ(fig["Ext."], 19u);
    EXPECT_EQ(fig["0.Cluster Id"], 0x03u);
    EXPECT_EQ(fig["0.Asw flags"], 0x0010u);
    EXPECT_EQ(fig["0.New flag"], 1u);
    EXPECT_EQ(fig["0.Region flag"], 1u);
    EXPECT_EQ(fig["0.SubChId"], 12u);
    EXPECT_EQ(fig["0.Region Id Low"], 5u);

    // stored: every value back in its control
    D* stored = static_cast<D*>(OpenStored(list, item));
    // The cluster has to be restored along with the flags, since it decides which type lines exist
    // and so where News flash stands.
    EXPECT_EQ(driver::Text(stored, D::IDC_CLUSTER), "03");
    EXPECT_EQ(driver::Lines(stored, D::IDC_TYPES), (std::vector<std::string>{"Alarm", "News flash"}));
    EXPECT_EQ(SelectedLines(stored, D::IDC_TYPES), std::vector<int>{1});
    EXPECT_EQ(driver::Text(stored, D::IDC_SUBCHANNEL), "12");
    EXPECT_EQ(Selection(stored, D::IDC_NEW_FLAG), 1);
    EXPECT_TRUE(Shown(stored, D::IDC_REGION));
    EXPECT_EQ(driver::Text(stored, D::IDC_REGION_LOWER), "05");
    // The trigger state matters for conditional files alone. With an external trigger the
    // condition field stays hidden on reopening too.
    if (c.fileType == kFigFileConditional) {
      EXPECT_EQ(stored->m_bExternalTrigger, c.external ? 1 : 0);
      EXPECT_EQ(Shown(stored, D::IDC_CONDITION), !c.external);
    }
    if (c.external) Picture(stored, "fig0_19_stored");
    ASSERT_TRUE(driver::Click(stored, platform::IDCANCEL));
  }
  EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(AnnouncementSwitchingDlgTest, RefusalsKeepTheDialogOpen) {
  // Each case breaks one rule and expects exactly one message. The text "(no Subch)" is no number,
  // so leaving it chosen counts as illegal characters, and so does an empty condition. An external
  // trigger takes exactly one type: 0000 has none, and 0011 has two, bits 0 and 4.
  struct Case {
    const char* name;
    int fileType;
    const char* flags;
    bool external;
    const char* subchannel;
    const char* message;
  } cases[] = {
      {"no sub-channel", 1, "0001", false, nullptr, "Value 'SubChId' contains illegal characters !"},
      {"no type with external trigger", kFigFileConditional, "0000", true, "12", kNoAnnouncementTypeText},
      {"two types with external trigger", kFigFileConditional, "0011", true, "12", kOneAnnouncementTypeText},
      {"no condition", kFigFileConditional, "0001", false, "12", "Value 'Condition' contains illegal characters !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Clear();
    doc_.figFileType = c.fileType;
    D* dlg = OpenNew();
    ASSERT_TRUE(driver::Type(dlg, D::IDC_ASW_FLAGS, c.flags));
    // A null sub-channel keeps the opening line "(no Subch)".
    if (c.subchannel) {
      ASSERT_TRUE(driver::ChooseText(dlg, D::IDC_SUBCHANNEL, c.subchannel));
    }
    if (c.external) {
      ASSERT_TRUE(driver::Click(dlg, D::IDC_EXTERNAL_TRIGGER));
    }
    ASSERT_TRUE(driver::Click(dlg, platform::IDOK));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dlg->HasWindow());
    EXPECT_EQ(driver::Text(dlg, D::IDC_ASW_FLAGS), c.flags);
    // Closes the refused dialog before the next case opens its own.
    ASSERT_TRUE(driver::Click(dlg, platform::IDCANCEL));
  }
  // None of the refused attempts may leave an item behind.
  EXPECT_TRUE(ItemTexts(ServiceList(19)).empty());
}

TEST_F(AnnouncementSwitchingDlgTest, AStoredSubChannelOutsideTheListShowsNoLine) {
  CFigList* list = ServiceList(19);
  auto* item = new CFigItem();
  // 05 is the number of bytes that follow and 13 the extension 19 in hex; then come cluster 03,
  // the flags 0010 and the sub-channel byte.
  item->SetText("0513030010" "07");  // sub-channel 7
  ASSERT_EQ(list->AddItem(item), 0);
  D* dlg = static_cast<D*>(OpenStored(list, item));
  // The combo offers 12 and 03 but not 07, so no line is selected, while the flags are still shown
  // as stored.
  EXPECT_EQ(Selection(dlg, D::IDC_SUBCHANNEL), -1);
  EXPECT_EQ(driver::Text(dlg, D::IDC_ASW_FLAGS), "0010");
}

}  // namespace
}  // namespace vyd::figencoding::testing
