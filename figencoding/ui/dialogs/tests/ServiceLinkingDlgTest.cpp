// The service linking dialog (FIG 0/6): the id list by kind and link, its limits and
// refusals, the linkage set numbers by link type, the other-ensemble rule, and the coded
// FIG read back by the codec.
#include <QAbstractButton>
#include <QWidget>

#include "figencoding/model/DataLists.h"
#include "figencoding/ui/dialogs/ServiceLinkingDlg.h"
#include "figencoding/ui/dialogs/tests/DialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

using D = CServiceLinkingDlg;

class ServiceLinkingDlgTest : public DialogFixture {
 protected:
  D* OpenNew() { return static_cast<D*>(Open(6)); }
  static bool Visible(D* dlg, int id) { return !platform::FindControl(dlg, id)->isHidden(); }
  // An international or national DAB SId entry: ECC line, country line, reference.
  static void EnterSid(D* dlg, int countryLine, const char* reference) {
    ASSERT_TRUE(driver::Choose(dlg, D::IDC_COUNTRY, countryLine));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_REFERENCE, reference));
  }
  static void StartIdList(D* dlg, int ils, int idlq) {
    ASSERT_TRUE(driver::Choose(dlg, D::IDC_ILS, ils));
    ASSERT_TRUE(driver::Click(dlg, D::IDC_ID_LIST_PRESENT));
    ASSERT_TRUE(driver::Choose(dlg, D::IDC_IDLQ, idlq));
  }
};

TEST_F(ServiceLinkingDlgTest, NewDialogShowsItsTemplate) {
  D* dlg = OpenNew();
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Service Linking (0/6)");
  EXPECT_EQ(dlg->CloseMessage(), 1039u);
  EXPECT_EQ(driver::Entries(dlg, D::IDC_ILS), (std::vector<std::string>{"0: National Link", "1: International Link"}));
  EXPECT_EQ(driver::Entries(dlg, D::IDC_SOFT_HARD),
            (std::vector<std::string>{"0: Soft Link( Related Services)", "1: Hard Link"}));
  EXPECT_EQ(driver::Entries(dlg, D::IDC_LINKAGE_ACTUATOR),
            (std::vector<std::string>{"0: potential future link or deactivated link", "1: active link"}));
  EXPECT_EQ(driver::Entries(dlg, D::IDC_IDLQ).size(), 3u);
  EXPECT_TRUE(platform::FindControl(dlg, D::IDC_CONTINUATION)->isHidden());
  // without an id list only the set's own controls show
  EXPECT_FALSE(Visible(dlg, D::IDC_ID_LIST));
  EXPECT_FALSE(Visible(dlg, D::IDC_ENTRY));
  Picture(dlg, "fig0_6_new");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_ID_LIST_PRESENT));
  EXPECT_TRUE(Visible(dlg, D::IDC_ID_LIST));
  EXPECT_TRUE(Visible(dlg, D::IDC_ENTRY));
  EXPECT_TRUE(Visible(dlg, D::IDC_REF16_CAPTION));
  EXPECT_FALSE(Visible(dlg, D::IDC_ECC));
  // the configuration, local and other-ensemble services of 16-bit SIds
  EXPECT_EQ(driver::Entries(dlg, D::IDC_ENTRY).front(), "(Service not defined)");
  EXPECT_EQ(driver::Entries(dlg, D::IDC_ENTRY).size(), 5u);
  Picture(dlg, "fig0_6_new_id_list");
}

struct SidCase {
  const char* name;
  int ils;
  const char* line;
};

TEST_F(ServiceLinkingDlgTest, ADabSIdEntryInsertsWithTheEccOfAnInternationalLink) {
  const SidCase cases[] = {{"international", 1, "e0d123"}, {"national", 0, "d123"}};
  for (const SidCase& c : cases) {
    SCOPED_TRACE(c.name);
    D* dlg = OpenNew();
    StartIdList(dlg, c.ils, 0);
    EXPECT_EQ(Visible(dlg, D::IDC_ECC), c.ils == 1);
    if (c.ils) {
      ASSERT_TRUE(driver::ChooseText(dlg, D::IDC_ECC, "E0 Germany"));
    }
    EnterSid(dlg, 13, "123");
    ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
    EXPECT_EQ(driver::Lines(dlg, D::IDC_ID_LIST), std::vector<std::string>{c.line});
    ASSERT_TRUE(driver::Click(dlg, D::IDC_CANCEL));
  }
  EXPECT_TRUE(messages_.Texts().empty());
}

struct LimitCase {
  const char* name;
  int ils;
  bool data;
  int limit;
};

TEST_F(ServiceLinkingDlgTest, AFullListRefusesTheNextId) {
  const LimitCase cases[] = {{"international programme", 1, false, 8},
                             {"national programme", 0, false, 12},
                             {"data services", 0, true, 6}};
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Clear();
    D* dlg = OpenNew();
    StartIdList(dlg, c.ils, 0);
    if (c.data) {
      ASSERT_TRUE(driver::Click(dlg, D::IDC_DATA_SERVICES));
    }
    EXPECT_EQ(Visible(dlg, D::IDC_IDLQ), !c.data);
    EnterSid(dlg, 13, "a01");
    for (int i = 0; i < c.limit; ++i) ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
    EXPECT_TRUE(messages_.Texts().empty());
    ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Only " + std::to_string(c.limit) + " Ids are allowed!"});
    EXPECT_EQ(driver::Lines(dlg, D::IDC_ID_LIST).size(), static_cast<size_t>(c.limit));
    // the entry stays as typed
    EXPECT_EQ(driver::Text(dlg, D::IDC_REFERENCE), "a01");
    const std::string first = driver::Lines(dlg, D::IDC_ID_LIST).front();
    EXPECT_EQ(first, c.data ? "e0d00a01" : (c.ils ? "e0da01" : "da01"));
    ASSERT_TRUE(driver::Click(dlg, D::IDC_CANCEL));
  }
}

TEST_F(ServiceLinkingDlgTest, OutOfRangePartsAreRefusedAndNothingIsAdded) {
  struct Case {
    const char* name;
    int idlq;
    int ils;
    const char* reference;
    const char* ecc;  // typed into the ECC field, or null
    const char* message;
  } cases[] = {
      {"programme reference", 1, 0, "1ff", nullptr, "Value 'Programm Reference' is too high !"},
      {"dummy code", 2, 0, "10000", nullptr, "Value 'Dummy Code' is too high !"},
      {"extended country code", 0, 1, "123", "1ff", "Value 'Extend. Country Code' is too high !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Clear();
    D* dlg = OpenNew();
    StartIdList(dlg, c.ils, c.idlq);
    if (c.ecc) platform::FindControlAs<platform::ComboBox>(dlg, D::IDC_ECC)->SetWindowText(c.ecc);
    ASSERT_TRUE(driver::Type(dlg, D::IDC_REFERENCE, c.reference));
    ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(driver::Lines(dlg, D::IDC_ID_LIST).empty());
    EXPECT_EQ(driver::Text(dlg, D::IDC_REFERENCE), c.reference);
    EXPECT_TRUE(dlg->HasWindow());
    ASSERT_TRUE(driver::Click(dlg, D::IDC_CANCEL));
  }
}

TEST_F(ServiceLinkingDlgTest, RdsPiAndDummyIdsComeFromTheirLists) {
  D* dlg = OpenNew();
  StartIdList(dlg, 0, 1);
  EXPECT_TRUE(Visible(dlg, D::IDC_COVERAGE));
  EXPECT_TRUE(Visible(dlg, D::IDC_PROG_REF_CAPTION));
  const auto pis = driver::Entries(dlg, D::IDC_ENTRY);
  ASSERT_EQ(pis.size(), 3u);
  EXPECT_EQ(pis[1].substr(0, 4), "d312");
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_ENTRY, 1));
  EXPECT_EQ(driver::Text(dlg, D::IDC_REFERENCE), "12");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_ID_LIST), std::vector<std::string>{"d312"});

  // the qualifier's change empties the list
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_IDLQ, 2));
  EXPECT_TRUE(driver::Lines(dlg, D::IDC_ID_LIST).empty());
  EXPECT_EQ(driver::Entries(dlg, D::IDC_ENTRY),
            (std::vector<std::string>{"(Dummy Id not defined)", "fff0 <\"Dummy One       \">", "fff1 <>",
                                      "eff0 <\"OE Dummy        \">"}));
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_ENTRY, 2));
  EXPECT_EQ(driver::Text(dlg, D::IDC_REFERENCE), "fff1");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REFERENCE, "123"));
  EXPECT_EQ(platform::FindControlAs<platform::ComboBox>(dlg, D::IDC_ENTRY)->GetCurSel(), 0);
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_ID_LIST), (std::vector<std::string>{"fff1", "0123"}));
  // choosing a listed id shows it; an unlisted one selects line 0 and shows it (national)
  ASSERT_TRUE(driver::SelectLine(dlg, D::IDC_ID_LIST, 0));
  EXPECT_EQ(platform::FindControlAs<platform::ComboBox>(dlg, D::IDC_ENTRY)->GetCurSel(), 2);
  ASSERT_TRUE(driver::SelectLine(dlg, D::IDC_ID_LIST, 1));
  EXPECT_EQ(platform::FindControlAs<platform::ComboBox>(dlg, D::IDC_ENTRY)->GetCurSel(), 0);
  EXPECT_EQ(driver::Text(dlg, D::IDC_REFERENCE), "0123");
  // soft/hard keeps the list; ILS empties it
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_SOFT_HARD, 1));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_ID_LIST).size(), 2u);
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_ILS, 1));
  EXPECT_TRUE(driver::Lines(dlg, D::IDC_ID_LIST).empty());
  EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(ServiceLinkingDlgTest, LinkageSetNumbersFollowTheLinkTypeAndOtherEnsemble) {
  CLinkageSetList& sets = doc_.GetDataLists()->LinkageSets();
  sets.SetEntry(0x101, 0, 0);  // international hard
  sets.SetEntry(0x202, 2, 0);  // national hard
  sets.SetEntry(0x303, 3, 0);  // national soft
  sets.SetEntry(0x304, 3, 0);
  D* dlg = OpenNew();
  EXPECT_EQ(driver::Entries(dlg, D::IDC_LSN), (std::vector<std::string>{"303", "304"}));
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_SOFT_HARD, 1));
  EXPECT_EQ(driver::Entries(dlg, D::IDC_LSN), std::vector<std::string>{"202"});
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_ILS, 1));
  EXPECT_EQ(driver::Entries(dlg, D::IDC_LSN), std::vector<std::string>{"101"});
  // a typed number goes when ILS changes: a new FIG has no stored one
  platform::FindControlAs<platform::ComboBox>(dlg, D::IDC_LSN)->SetWindowText("abc");
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_ILS, 0));
  EXPECT_EQ(driver::Text(dlg, D::IDC_LSN), "");
  // other ensemble: no numbers and no service lines, the entry stays usable
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OTHER_ENSEMBLE));
  EXPECT_TRUE(driver::Entries(dlg, D::IDC_LSN).empty());
  ASSERT_TRUE(driver::Click(dlg, D::IDC_ID_LIST_PRESENT));
  EXPECT_FALSE(Visible(dlg, D::IDC_ENTRY));
  EXPECT_TRUE(platform::FindControl(dlg, D::IDC_REFERENCE)->isEnabled());
  EnterSid(dlg, 13, "456");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_ID_LIST), std::vector<std::string>{"d456"});
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_IDLQ, 2));
  EXPECT_FALSE(Visible(dlg, D::IDC_ENTRY));
}

TEST_F(ServiceLinkingDlgTest, TheExemptionForcesOtherEnsemble) {
  doc_.exemptUsed[0] = 1u << 6;
  D* dlg = OpenNew();
  EXPECT_EQ(driver::Text(dlg, D::IDC_OTHER_ENSEMBLE), "Other Ensemble");
  EXPECT_EQ(dlg->m_nOtherEnsemble, 1);
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OTHER_ENSEMBLE));
  EXPECT_EQ(dlg->m_nOtherEnsemble, 1);
  EXPECT_TRUE(platform::FindControlAs<QAbstractButton>(dlg, D::IDC_OTHER_ENSEMBLE)->isChecked());
}

TEST_F(ServiceLinkingDlgTest, SwitchingToDataServicesWarnsAndEmptiesTheList) {
  D* dlg = OpenNew();
  StartIdList(dlg, 0, 0);
  EnterSid(dlg, 13, "123");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_DATA_SERVICES));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Warning:Either Programm or Data Services are allowed!"});
  EXPECT_TRUE(driver::Lines(dlg, D::IDC_ID_LIST).empty());
  EXPECT_TRUE(Visible(dlg, D::IDC_ECC));
  EXPECT_TRUE(Visible(dlg, D::IDC_REF32_CAPTION));
  EXPECT_FALSE(Visible(dlg, D::IDC_IDLQ));
  // the data service's lines carry 32-bit SIds
  const auto lines = driver::Entries(dlg, D::IDC_ENTRY);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_ENTRY, 1));
  EXPECT_EQ(driver::Text(dlg, D::IDC_REFERENCE), "a001");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_ID_LIST), std::vector<std::string>{"e0d0a001"});
}

TEST_F(ServiceLinkingDlgTest, OkCodesTheFigAndTheCodecReadsItBack) {
  D* dlg = OpenNew();
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_LINKAGE_ACTUATOR, 1));
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_SOFT_HARD, 1));
  StartIdList(dlg, 1, 0);
  ASSERT_TRUE(driver::Click(dlg, D::IDC_SHORTHAND));
  platform::FindControlAs<platform::ComboBox>(dlg, D::IDC_LSN)->SetWindowText("4a5");
  ASSERT_TRUE(driver::ChooseText(dlg, D::IDC_ECC, "E0 Germany"));
  EnterSid(dlg, 13, "123");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  ASSERT_TRUE(driver::ChooseText(dlg, D::IDC_ECC, "E1 Austria, Greece"));
  EnterSid(dlg, 14, "fed");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_ID_LIST), (std::vector<std::string>{"e0d123", "e1efed"}));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  EXPECT_FALSE(dlg->HasWindow());
  CFigList* list = EnsembleList(6);
  ASSERT_NE(list, nullptr);
  const auto texts = ItemTexts(list);
  ASSERT_EQ(texts.size(), 1u);
  const ReadBack fig = ReadBackFig(texts[0]);
  ASSERT_EQ(fig.status, 0) << texts[0];
  EXPECT_EQ(fig["C/N flag"], 0u);
  EXPECT_EQ(fig["OE flag"], 0u);
  EXPECT_EQ(fig["P/D flag"], 0u);
  EXPECT_EQ(fig["Ext."], 6u);
  EXPECT_EQ(fig["0.Id list flag"], 1u);
  EXPECT_EQ(fig["0.LA"], 1u);
  EXPECT_EQ(fig["0.S/H"], 1u);
  EXPECT_EQ(fig["0.ILS"], 1u);
  EXPECT_EQ(fig["0.LSN"], 0x4a5u);
  EXPECT_EQ(fig["0.IdLQ"], 0u);
  EXPECT_EQ(fig["0.Shd"], 1u);
  EXPECT_EQ(fig["0.Number Ids"], 2u);
  EXPECT_EQ(fig["0.ECC[0]"], 0xe0u);
  EXPECT_EQ(fig["0.Id[0]"], 0xd123u);
  EXPECT_EQ(fig["0.ECC[1]"], 0xe1u);
  EXPECT_EQ(fig["0.Id[1]"], 0xefedu);

  // stored: the dialog opens with the FIG's values and its ids, the first one shown
  D* stored = static_cast<D*>(OpenStored(list, list->GetFirstItem()));
  ASSERT_TRUE(stored->HasWindow());
  EXPECT_EQ(driver::Lines(stored, D::IDC_ID_LIST), (std::vector<std::string>{"e0d123", "e1efed"}));
  EXPECT_EQ(platform::FindControlAs<platform::ListBox>(stored, D::IDC_ID_LIST)->GetCurSel(), 0);
  EXPECT_EQ(driver::Text(stored, D::IDC_LSN), "4a5");
  EXPECT_EQ(platform::FindControlAs<platform::ComboBox>(stored, D::IDC_ILS)->GetCurSel(), 1);
  EXPECT_EQ(platform::FindControlAs<platform::ComboBox>(stored, D::IDC_LINKAGE_ACTUATOR)->GetCurSel(), 1);
  EXPECT_EQ(driver::Text(stored, D::IDC_REFERENCE), "123");
  EXPECT_EQ(driver::Text(stored, D::IDC_ECC).substr(0, 2), "E0");
  Picture(stored, "fig0_6_stored");
  // the second id shown from its line, ECC from its first two digits
  ASSERT_TRUE(driver::SelectLine(stored, D::IDC_ID_LIST, 1));
  EXPECT_EQ(driver::Text(stored, D::IDC_REFERENCE), "fed");
  EXPECT_EQ(driver::Text(stored, D::IDC_ECC).substr(0, 2), "E1");
  // Del takes the selected id; OK codes the stored item anew
  ASSERT_TRUE(driver::Click(stored, D::IDC_DELETE));
  ASSERT_TRUE(driver::Click(stored, D::IDC_OK));
  const auto again = ItemTexts(list);
  ASSERT_EQ(again.size(), 1u);
  const ReadBack fig2 = ReadBackFig(again[0]);
  ASSERT_EQ(fig2.status, 0);
  EXPECT_EQ(fig2["0.Number Ids"], 1u);
  EXPECT_EQ(fig2["0.Id[0]"], 0xd123u);
  EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(ServiceLinkingDlgTest, TheCodersRefusalsKeepTheDialogOpen) {
  struct Case {
    const char* name;
    const char* lsn;
    bool idList;
    const char* message;
  } cases[] = {
      {"no linkage set number", "", false, "Value 'Linkage Set Number' contains illegal characters !"},
      {"number 0", "0", false, "Value 'Linkage Set Number' is too low !"},
      {"number beyond fff", "1000", false, "Value 'Linkage Set Number' is too high !"},
      {"empty id list", "123", true, "There are no Ids !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Clear();
    D* dlg = OpenNew();
    platform::FindControlAs<platform::ComboBox>(dlg, D::IDC_LSN)->SetWindowText(c.lsn);
    if (c.idList) {
      ASSERT_TRUE(driver::Click(dlg, D::IDC_ID_LIST_PRESENT));
    }
    ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dlg->HasWindow());
    EXPECT_EQ(driver::Text(dlg, D::IDC_LSN), c.lsn);
    ASSERT_TRUE(driver::Click(dlg, D::IDC_CANCEL));
  }
  EXPECT_TRUE(ItemTexts(EnsembleList(6)).empty());
}

}  // namespace
}  // namespace vyd::figencoding::testing
