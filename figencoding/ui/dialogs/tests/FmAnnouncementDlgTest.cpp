// The FM announcement dialogs: support (FIG 0/27) with its PI list split over several
// FIGs, and switching (FIG 0/28) with one PI code and the trigger of a conditional file;
// their FIGs read back by the codec.
#include "common/Format.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/LsaOeServicesCoders.h"
#include "figencoding/model/coders/OeFmAnnouncementCoders.h"
#include "figencoding/ui/dialogs/FmAnnouncementDlgs.h"
#include "figencoding/ui/dialogs/tests/DialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

using S = CFmAnnouncementSupportDlg;
using W = CFmAnnouncementSwitchingDlg;

// Shared by the support and switching tests. A dialog is opened by its FIG 0 extension, 27 or 28,
// and a PI code is entered as the operator does it, through country, coverage and reference.
class FmAnnouncementDlgTest : public DialogFixture {
 protected:
  // The cast is unchecked, so the key must be the one whose dialog has the named class.
  S* OpenSupport() { return static_cast<S*>(Open(27)); }
  W* OpenSwitching() { return static_cast<W*>(Open(28)); }
  static void EnterPi(QWidget* dlg, int countryLine, int areaLine, const char* reference, int countryId,
                      int areaId, int referenceId) {
    ASSERT_TRUE(driver::Choose(dlg, countryId, countryLine));
    ASSERT_TRUE(driver::Choose(dlg, areaId, areaLine));
    ASSERT_TRUE(driver::Type(dlg, referenceId, reference));
  }
  static void EnterSupportPi(S* dlg, int country, int area, const char* reference) {
    EnterPi(dlg, country, area, reference, S::IDC_PI_COUNTRY, S::IDC_COVERAGE, S::IDC_PROGRAMME_REF);
  }
};

TEST_F(FmAnnouncementDlgTest, SupportInsertsPiCodesFromTheirParts) {
  S* dlg = OpenSupport();
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: FM Announcement Support (0/27)");
  EXPECT_EQ(dlg->CloseMessage(), 1066u);
  EXPECT_EQ(driver::Text(dlg, S::IDC_RDS_PI), "(RDS PI not defined)");
  EXPECT_EQ(driver::Entries(dlg, S::IDC_COVERAGE).size(), 16u);
  EXPECT_EQ(driver::Entries(dlg, S::IDC_COVERAGE)[10], "a / Regional 7");  // the lookup's lines
  for (int id : {S::IDC_SERVICE, S::IDC_COUNTRY, S::IDC_SERVICE_REF}) EXPECT_TRUE(Enabled(dlg, id)) << id;
  Picture(dlg, "fig0_27_new");
  EnterSupportPi(dlg, 13, 2, "5");
  ASSERT_TRUE(driver::Click(dlg, S::IDC_INSERT));
  EXPECT_EQ(driver::Lines(dlg, S::IDC_PI_LIST), std::vector<std::string>{"d205"});
  // nothing chosen in the part combos and no reference: 0000
  platform::FindControlAs<platform::ComboBox>(dlg, S::IDC_PI_COUNTRY)->SetCurSel(-1);
  platform::FindControlAs<platform::ComboBox>(dlg, S::IDC_COVERAGE)->SetCurSel(-1);
  ASSERT_TRUE(driver::Type(dlg, S::IDC_PROGRAMME_REF, ""));
  ASSERT_TRUE(driver::Click(dlg, S::IDC_INSERT));
  EXPECT_EQ(driver::Lines(dlg, S::IDC_PI_LIST), (std::vector<std::string>{"d205", "0000"}));
  // a known PI fills the parts; a changed part leaves it
  ASSERT_TRUE(driver::Choose(dlg, S::IDC_RDS_PI, 1));
  EXPECT_EQ(driver::Text(dlg, S::IDC_PI_COUNTRY), "D Germany");
  EXPECT_EQ(driver::Text(dlg, S::IDC_COVERAGE), "3 / Supra regional");
  EXPECT_EQ(driver::Text(dlg, S::IDC_PROGRAMME_REF), "12");
  // Only the coverage digit changes, from 3 to 4. The combo falls back to its first line because
  // the parts no longer match the PI it showed, and the next insert codes d412 from the parts.
  ASSERT_TRUE(driver::Choose(dlg, S::IDC_COVERAGE, 4));
  EXPECT_EQ(driver::Text(dlg, S::IDC_RDS_PI), "(RDS PI not defined)");
  EXPECT_EQ(driver::Text(dlg, S::IDC_PROGRAMME_REF), "12");
  ASSERT_TRUE(driver::Click(dlg, S::IDC_INSERT));
  EXPECT_EQ(driver::Lines(dlg, S::IDC_PI_LIST).back(), "d412");
  // a listed PI shows in the parts
  ASSERT_TRUE(driver::SelectLine(dlg, S::IDC_PI_LIST, 0));
  EXPECT_EQ(driver::Text(dlg, S::IDC_COVERAGE), "2 / National");
  EXPECT_EQ(driver::Text(dlg, S::IDC_PROGRAMME_REF), "5");
  // deleting the third of three selects the second; the only line leaves nothing
  ASSERT_TRUE(driver::SelectLine(dlg, S::IDC_PI_LIST, 2));
  ASSERT_TRUE(driver::Click(dlg, S::IDC_DELETE));
  EXPECT_EQ(Selection(dlg, S::IDC_PI_LIST), 1);
  // No line is selected between the deletes: each one works on the selection the previous delete
  // left behind.
  ASSERT_TRUE(driver::Click(dlg, S::IDC_DELETE));
  ASSERT_TRUE(driver::Click(dlg, S::IDC_DELETE));
  EXPECT_TRUE(driver::Lines(dlg, S::IDC_PI_LIST).empty());
  EXPECT_TRUE(messages_.Texts().empty());
}

// Two refusals at OK, an empty PI list and a service that already has a record. Both leave the
// dialog open so that the operator can correct the input.
TEST_F(FmAnnouncementDlgTest, SupportRefusalsKeepTheDialogOpen) {
  S* dlg = OpenSupport();
  ASSERT_TRUE(driver::Choose(dlg, S::IDC_SERVICE, 1));
  ASSERT_TRUE(driver::Click(dlg, S::IDC_OK));
  EXPECT_EQ(LastMessage(), kPiListEmptyText);
  EXPECT_TRUE(dlg->HasWindow());
  // a reference of three digits is refused by the exchange's limit
  ASSERT_TRUE(driver::Type(dlg, S::IDC_PROGRAMME_REF, "1ff"));
  EXPECT_EQ(driver::Text(dlg, S::IDC_PROGRAMME_REF), "1f");  // the edit takes two characters
  ASSERT_TRUE(driver::Click(dlg, S::IDC_INSERT));
  ASSERT_TRUE(driver::Click(dlg, S::IDC_OK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  // a second record of the same service is refused
  S* again = OpenSupport();
  ASSERT_TRUE(driver::Choose(again, S::IDC_SERVICE, 1));
  // No part is entered here, since the service alone decides whether the record is a duplicate.
  // The list only has to be non-empty to get past the first check.
  ASSERT_TRUE(driver::Click(again, S::IDC_INSERT));
  ASSERT_TRUE(driver::Click(again, S::IDC_OK));
  EXPECT_EQ(LastMessage(), kKeyParameterDuplicateText);
  EXPECT_TRUE(again->HasWindow());
  // The refused record keeps its inserted PI code in the dialog.
  EXPECT_EQ(driver::Lines(again, S::IDC_PI_LIST).size(), 1u);
}

// Thirteen PI codes are one more than a single FIG takes, so the record must be coded as two FIGs
// and still come back as one list when it is reopened.
TEST_F(FmAnnouncementDlgTest, SupportSplitsALongListAndReadsItBack) {
  CServiceList services;
  // A new dialog preselects the document's current service, which is why no service is chosen in
  // this test.
  doc_.currentService = services.Add(0xd125, 0, "Radio Drei");
  S* dlg = OpenSupport();
  EXPECT_EQ(driver::Text(dlg, S::IDC_SERVICE).substr(0, 4), "d125");
  std::vector<std::string> pis;
  // The digits run with i so that each PI code is different and a lost, doubled or swapped one
  // shows: i = 0 gives d010, i = 12 gives dc1c.
  for (int i = 0; i < 13; ++i) {
    EnterSupportPi(dlg, 13, i % 16, Format("%x", 0x10 + i).c_str());
    ASSERT_TRUE(driver::Click(dlg, S::IDC_INSERT));
    pis.push_back(Format("d%x%02x", i % 16, 0x10 + i));
  }
  ASSERT_EQ(driver::Lines(dlg, S::IDC_PI_LIST), pis);
  ASSERT_TRUE(driver::Click(dlg, S::IDC_OK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  // The list is local to this test. With no current service, the d125 shown by the reopened dialog
  // can only come from the stored record.
  doc_.currentService = nullptr;
  CFigList* list = ServiceList(27);
  const auto texts = ItemTexts(list);
  ASSERT_EQ(texts.size(), 2u);
  std::vector<std::string> back;
  for (size_t k = 0; k < texts.size(); ++k) {
    SCOPED_TRACE(k);
    const ReadBack fig = ReadBackFig(texts[k]);
    ASSERT_EQ(fig.status, 0) << texts[k];
    EXPECT_EQ(fig["Ext."], 27u);
    // The first FIG starts the list with flag 0 and the second continues it with flag 1. The SId
    // is repeated in both.
    EXPECT_EQ(fig["C/N flag"], k == 0 ? 0u : 1u);
    EXPECT_EQ(fig["0.SId"], 0xd125u);
    const uint32_t n = fig["0.Num PI codes"];
    // 12 codes go into the first FIG and the 13th into the second. The codes are collected across
    // both FIGs, so the comparison after the loop also checks their order.
    EXPECT_EQ(n, k == 0 ? 12u : 1u);
    for (uint32_t i = 0; i < n; ++i) back.push_back(Format("%04x", fig["0.PI[" + std::to_string(i) + "]"]));
  }
  EXPECT_EQ(back, pis);
  // stored: the whole list, the service fixed
  S* stored = static_cast<S*>(OpenStored(list, list->GetFirstItem()));
  // The dialog is opened on the first of the two items but shows all 13 codes, so it gathers the
  // continuation as well.
  EXPECT_EQ(driver::Lines(stored, S::IDC_PI_LIST), pis);
  EXPECT_EQ(Selection(stored, S::IDC_PI_LIST), -1);
  EXPECT_EQ(driver::Text(stored, S::IDC_SERVICE).substr(0, 4), "d125");
  // The service is the key of the stored record, so the controls that would change it are
  // disabled.
  for (int id : {S::IDC_SERVICE, S::IDC_COUNTRY, S::IDC_SERVICE_REF}) EXPECT_FALSE(Enabled(stored, id)) << id;
  Picture(stored, "fig0_27_stored");
}

TEST_F(FmAnnouncementDlgTest, SwitchingCodesThePartsOfThePiCode) {
  W* dlg = OpenSwitching();
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: FM Announcement Switching (0/28)");
  EXPECT_EQ(dlg->CloseMessage(), 1067u);
  // The trigger controls belong to conditional files only. The test on conditional files below
  // expects them to be shown.
  for (int id : {W::IDC_TRIGGER_GROUP, W::IDC_EXTERNAL_TRIGGER, W::IDC_CONDITION}) EXPECT_FALSE(Shown(dlg, id));
  EXPECT_EQ(driver::Text(dlg, W::IDC_NEW), "New");
  EXPECT_EQ(driver::Text(dlg, W::IDC_CLUSTER), "");
  EXPECT_EQ(driver::Text(dlg, W::IDC_RDS_PI), "(RDS PI not defined)");
  EXPECT_EQ(driver::Entries(dlg, W::IDC_CLUSTER).size(), 6u);
  Picture(dlg, "fig0_28_new");
  ASSERT_TRUE(driver::Choose(dlg, W::IDC_RDS_PI, 1));
  EXPECT_EQ(driver::Text(dlg, W::IDC_PROGRAMME_REF), "12");
  // the changed country is what is coded
  ASSERT_TRUE(driver::Choose(dlg, W::IDC_PI_COUNTRY, 1));
  EXPECT_EQ(driver::Text(dlg, W::IDC_RDS_PI), "(RDS PI not defined)");
  TypeIntoCombo(dlg, W::IDC_CLUSTER, "03");
  ASSERT_TRUE(driver::Click(dlg, W::IDC_NEW));
  ASSERT_TRUE(driver::Type(dlg, W::IDC_REGION_LOWER, "2a"));
  ASSERT_TRUE(driver::Click(dlg, W::IDC_OK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  CFigList* list = ServiceList(28);
  ASSERT_EQ(ItemTexts(list).size(), 1u);
  // In a file that is not conditional the item carries -1 as its condition.
  EXPECT_EQ(list->GetFirstItem()->GetCondition(), -1);
  const ReadBack fig = ReadBackFig(ItemTexts(list)[0]);
  ASSERT_EQ(fig.status, 0) << ItemTexts(list)[0];
  EXPECT_EQ(fig["Ext."], 28u);
  EXPECT_EQ(fig["0.Cluster Id"], 0x03u);
  EXPECT_EQ(fig["0.New flag"], 1u);
  EXPECT_EQ(fig["0.Region Id"], 0x2au);
  // Country 1, coverage 3 and reference 12, not the d312 that was chosen first.
  EXPECT_EQ(fig["0.PI"], 0x1312u);
  // stored
  W* stored = static_cast<W*>(OpenStored(list, list->GetFirstItem()));
  EXPECT_EQ(driver::Text(stored, W::IDC_CLUSTER), "03");
  EXPECT_EQ(driver::Text(stored, W::IDC_REGION_LOWER), "2a");
  EXPECT_EQ(driver::Text(stored, W::IDC_PI_COUNTRY), "1 Germany");
  EXPECT_EQ(driver::Text(stored, W::IDC_PROGRAMME_REF), "12");
  Picture(stored, "fig0_28_stored");
}

TEST_F(FmAnnouncementDlgTest, SwitchingInAConditionalFileCodesItsCondition) {
  // Must be set before a dialog is opened, since the trigger controls are expected to be visible
  // right after opening.
  doc_.figFileType = kFigFileConditional;
  // A null message means that OK must succeed and the item must carry the expected condition. With
  // a message set, OK must be refused and the expected value is not looked at.
  struct Case {
    const char* name;
    bool external;
    const char* condition;
    int expected;
    const char* message;
  } cases[] = {
      {"condition 05", false, "05", 0x1C5, nullptr},
      {"external trigger", true, "", 0x50 + 0x20 + 0x2, nullptr},
      {"no condition", false, "", 0, "Value 'Condition' contains illegal characters !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Clear();
    // Emptied for each case, so that the first item read further down is the one this case stored.
    CFigList* list = ServiceList(28);
    while (list->GetFirstItem()) list->RemoveItem(list->GetFirstItem());
    W* dlg = OpenSwitching();
    for (int id : {W::IDC_TRIGGER_GROUP, W::IDC_EXTERNAL_TRIGGER, W::IDC_CONDITION}) EXPECT_TRUE(Shown(dlg, id));
    // A value typed beforehand gives the external trigger something to clear, and the last case
    // something to replace by an empty text.
    ASSERT_TRUE(driver::Type(dlg, W::IDC_CONDITION, "3f"));
    if (c.external) {
      ASSERT_TRUE(driver::Click(dlg, W::IDC_EXTERNAL_TRIGGER));
      EXPECT_FALSE(Shown(dlg, W::IDC_CONDITION));
      // Choosing the external trigger must empty the condition as well as hide it, otherwise the
      // 3f typed above would still be held.
      EXPECT_EQ(dlg->m_strCondition, "");
    } else {
      ASSERT_TRUE(driver::Type(dlg, W::IDC_CONDITION, c.condition));
    }
    TypeIntoCombo(dlg, W::IDC_CLUSTER, "05");
    ASSERT_TRUE(driver::Click(dlg, W::IDC_NEW));
    ASSERT_TRUE(driver::Type(dlg, W::IDC_REGION_LOWER, "00"));
    ASSERT_TRUE(driver::Choose(dlg, W::IDC_RDS_PI, 1));
    ASSERT_TRUE(driver::Click(dlg, W::IDC_OK));
    if (c.message) {
      EXPECT_EQ(messages_.Texts(), std::vector<std::string>{c.message});
      EXPECT_TRUE(dlg->HasWindow());
      // A refused dialog stays open, so it is closed by hand before the next case opens a new one.
      ASSERT_TRUE(driver::Click(dlg, W::IDC_CANCEL));
      continue;
    }
    ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
    CFigItem* item = list->GetFirstItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetCondition(), c.expected);
    const ReadBack fig = ReadBackFig(item->Text());
    ASSERT_EQ(fig.status, 0);
    EXPECT_EQ(fig["0.Cluster Id"], 0x05u);
    EXPECT_EQ(fig["0.PI"], 0xd312u);
    W* stored = static_cast<W*>(OpenStored(list, item));
    // The dialog has to work out from the stored condition number which kind of trigger it was:
    // 0x72 brings back the external trigger, 0x1C5 the condition field.
    EXPECT_EQ(stored->m_bExternalTrigger, c.external ? 1 : 0);
    EXPECT_EQ(Shown(stored, W::IDC_CONDITION), !c.external);
    ASSERT_TRUE(driver::Click(stored, W::IDC_CANCEL));
  }
}

}  // namespace
}  // namespace vyd::figencoding::testing
