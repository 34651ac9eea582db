// The local service area dialog (FIG 0/23): own and other-ensemble services and regions,
// the exemption forcing "Other Ensemble", data services with their ECC, and the coded FIG
// read back by the codec.
#include "figencoding/ui/dialogs/LocalServiceAreaDlg.h"
#include "figencoding/ui/dialogs/tests/DialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

using D = CLocalServiceAreaDlg;

// Drives the dialog as an operator would and judges it by the FIG it codes. The coding tests open
// a new dialog, fill its controls and press OK, then fetch the item from the ensemble's list
// through Only() and read it back field by field. Two of them also reopen the stored item, which
// checks the way from FIG text to controls. The other tests cover the forced "Other Ensemble"
// state and the refusal of bad region parts.
class LocalServiceAreaDlgTest : public DialogFixture {
 protected:
  D* OpenNew() { return static_cast<D*>(Open(23)); }
  CFigItem* Only() {
    const auto texts = ItemTexts(EnsembleList(23));
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; the first
    // item is returned even when the count is wrong.
    EXPECT_EQ(texts.size(), 1u);
    return EnsembleList(23)->GetFirstItem();
  }
};

TEST_F(LocalServiceAreaDlgTest, OwnServiceAndRegionComeFromTheLists) {
  D* dlg = OpenNew();
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Local Service Area (0/23)");
  EXPECT_EQ(dlg->CloseMessage(), 1064u);
  EXPECT_TRUE(Shown(dlg, D::IDC_SERVICE));
  EXPECT_TRUE(Shown(dlg, D::IDC_REGION));
  // With an own service the country and region fields are locked, and the two lists fill them.
  EXPECT_FALSE(Enabled(dlg, D::IDC_COUNTRY));
  EXPECT_FALSE(Enabled(dlg, D::IDC_REGION_LOWER));
  EXPECT_FALSE(Shown(dlg, D::IDC_ECC));
  Picture(dlg, "fig0_23_new");
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_SERVICE, 1));
  // The reference is the SId without its country digit: d123 shows as 123.
  EXPECT_EQ(driver::Text(dlg, D::IDC_SERVICE_REF), "123");
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_REGION, 1));
  // The list line gives the region as upper/lower, so 00/05 splits into 05 and 00 in the two
  // fields below.
  EXPECT_EQ(driver::Text(dlg, D::IDC_REGION).substr(0, 5), "00/05");
  EXPECT_EQ(driver::Text(dlg, D::IDC_REGION_LOWER), "05");
  EXPECT_EQ(driver::Text(dlg, D::IDC_REGION_UPPER), "00");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  // ReadBackFig decodes the coded text, so the checks below do not depend on the dialog's own view
  // of its values.
  const ReadBack fig = ReadBackFig(Only()->Text());
  ASSERT_EQ(fig.status, 0) << Only()->Text();
  EXPECT_EQ(fig["Ext."], 23u);
  EXPECT_EQ(fig["OE flag"], 0u);
  EXPECT_EQ(fig["P/D flag"], 0u);
  EXPECT_EQ(fig["0.ServId"], 0xd123u);
  EXPECT_EQ(fig["0.Region Id upper"], 0u);
  EXPECT_EQ(fig["0.Region Id lower"], 5u);
  D* stored = static_cast<D*>(OpenStored(EnsembleList(23), Only()));
  EXPECT_EQ(driver::Text(stored, D::IDC_SERVICE).substr(0, 4), "d123");
  EXPECT_EQ(driver::Text(stored, D::IDC_REGION).substr(0, 5), "00/05");
  Picture(stored, "fig0_23_stored");
}

TEST_F(LocalServiceAreaDlgTest, OtherEnsembleTypesEveryPart) {
  D* dlg = OpenNew();
  // The switch hides the two lists and frees the fields they would have filled.
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OTHER_ENSEMBLE));
  EXPECT_FALSE(Shown(dlg, D::IDC_SERVICE));
  EXPECT_FALSE(Shown(dlg, D::IDC_REGION));
  EXPECT_TRUE(Enabled(dlg, D::IDC_COUNTRY));
  EXPECT_TRUE(Enabled(dlg, D::IDC_REGION_UPPER));
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_COUNTRY, 13));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_SERVICE_REF, "456"));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_UPPER, "03"));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_LOWER, "04"));
  // typing the region parts changes nothing else
  EXPECT_EQ(driver::Text(dlg, D::IDC_SERVICE_REF), "456");
  EXPECT_EQ(driver::Text(dlg, D::IDC_REGION_UPPER), "03");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  const ReadBack fig = ReadBackFig(Only()->Text());
  ASSERT_EQ(fig.status, 0);
  EXPECT_EQ(fig["OE flag"], 1u);
  EXPECT_EQ(fig["0.ServId"], 0xd456u);
  EXPECT_EQ(fig["0.Region Id upper"], 3u);
  EXPECT_EQ(fig["0.Region Id lower"], 4u);
}

TEST_F(LocalServiceAreaDlgTest, TheExemptionKeepsOtherEnsembleOn) {
  // The bit number is the extension, so bit 23 stands for FIG 0/23. It is set before the dialog
  // opens, and the dialog then starts with the flag on.
  doc_.exemptUsed[0] = 1u << 23;
  D* dlg = OpenNew();
  EXPECT_EQ(dlg->m_bOtherEnsemble, 1);
  EXPECT_FALSE(Shown(dlg, D::IDC_SERVICE));
  // This click would switch the flag off without the exemption; here both the flag and the hidden
  // service list stay as they were.
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OTHER_ENSEMBLE));
  EXPECT_EQ(dlg->m_bOtherEnsemble, 1);
  EXPECT_FALSE(Shown(dlg, D::IDC_SERVICE));
}

TEST_F(LocalServiceAreaDlgTest, ADataServiceKeepsItsEcc) {
  D* dlg = OpenNew();
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OTHER_ENSEMBLE));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_DATA_SERVICE));
  EXPECT_TRUE(Shown(dlg, D::IDC_ECC));
  EXPECT_TRUE(Shown(dlg, D::IDC_REF32_CAPTION));
  ASSERT_TRUE(driver::ChooseText(dlg, D::IDC_ECC, "E1 Austria, Greece"));
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_COUNTRY, 14));
  // A data service has a five-digit reference after its country digit, where the services above
  // have three.
  ASSERT_TRUE(driver::Type(dlg, D::IDC_SERVICE_REF, "0a001"));
  // 1f is the highest upper part, as the next test has 20 refused.
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_UPPER, "1f"));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_LOWER, "3f"));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  const ReadBack fig = ReadBackFig(Only()->Text());
  ASSERT_EQ(fig.status, 0) << Only()->Text();
  EXPECT_EQ(fig["P/D flag"], 1u);
  // The 32-bit SId is read back in two halves. ECC e1, country e and reference 0a001 make
  // e1e0a001, so the upper half is e1e0 and the lower a001.
  EXPECT_EQ(fig["0.ServId E"], 0xe1e0u);
  EXPECT_EQ(fig["0.ServId"], 0xa001u);
  EXPECT_EQ(fig["0.Region Id upper"], 0x1fu);
  EXPECT_EQ(fig["0.Region Id lower"], 0x3fu);
  D* stored = static_cast<D*>(OpenStored(EnsembleList(23), Only()));
  EXPECT_EQ(stored->m_bDataService, 1);
  EXPECT_EQ(driver::Text(stored, D::IDC_ECC).substr(0, 2), "E1");
  // The reopened dialog shows the reference without its leading zero: 0a001 was typed, a001 comes
  // back.
  EXPECT_EQ(driver::Text(stored, D::IDC_SERVICE_REF), "a001");
  EXPECT_EQ(driver::Text(stored, D::IDC_REGION_UPPER), "1f");
}

TEST_F(LocalServiceAreaDlgTest, BadPartsAreNamedAndTheDialogStaysOpen) {
  // A case has one bad region part and leaves the other valid, so the message can come from that
  // part alone. The parts are read as hex: 20 is one above the limit 1f, and x is no hex digit.
  struct Case {
    const char* name;
    const char* reference;
    const char* upper;
    const char* lower;
    const char* message;
  } cases[] = {
      {"upper part", "123", "20", "00", "Value 'RegId Upper' is too high !"},
      {"lower part", "123", "00", "x", "Value 'RegId Lower' contains illegal characters !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The texts of the round before would otherwise spoil the comparison with a single message.
    messages_.Clear();
    D* dlg = OpenNew();
    ASSERT_TRUE(driver::Click(dlg, D::IDC_OTHER_ENSEMBLE));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_SERVICE_REF, c.reference));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_UPPER, c.upper));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_LOWER, c.lower));
    ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dlg->HasWindow());
    // A refusal leaves the typed text in place, even the illegal x.
    EXPECT_EQ(driver::Text(dlg, D::IDC_REGION_LOWER), c.lower);
    ASSERT_TRUE(driver::Click(dlg, D::IDC_CANCEL));
  }
  // Neither the refused OK nor the Cancel may leave an item behind.
  EXPECT_TRUE(ItemTexts(EnsembleList(23)).empty());
}

}  // namespace
}  // namespace vyd::figencoding::testing
