// The service linking dialog (FIG 0/6): the id list by kind and link, its limits and
// refusals, the linkage set numbers by link type, the other-ensemble rule, and the coded
// FIG read back by the codec.
#include <QAbstractButton>
#include <QWidget>

#include "common/Format.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/coders/FigCoder.h"
#include "figencoding/model/coders/LanguageLinkingLtoCoders.h"
#include "figencoding/ui/dialogs/ServiceLinkingDlg.h"
#include "figencoding/ui/dialogs/tests/DialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

using D = CServiceLinkingDlg;

// Works the dialog by its controls and compares the id list, the messages and the coded FIG with
// what was entered. An id line is plain hex whose width follows the flags: four digits for a
// national programme link, six with the ECC for an international one, eight for a data service.
// Changing one of those flags or the qualifier empties the list, so the helpers set the kind first
// and enter ids afterwards. Tests that press OK read the stored FIG back with the codec and may
// open it again.
class ServiceLinkingDlgTest : public DialogFixture {
 protected:
  D* OpenNew() { return static_cast<D*>(Open(6)); }
  // isHidden reads the control's own flag, so the answer does not depend on whether the parent
  // window is on screen.
  static bool Visible(D* dlg, int id) { return !platform::FindControl(dlg, id)->isHidden(); }
  // An international or national DAB SId entry: ECC line, country line, reference.
  static void EnterSid(D* dlg, int countryLine, const char* reference) {
    ASSERT_TRUE(driver::Choose(dlg, D::IDC_COUNTRY, countryLine));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_REFERENCE, reference));
  }
  // For a newly opened dialog: the click toggles "Id List present", so a second call would hide
  // the list again. The tick comes before the qualifier because the entry controls appear with the
  // list.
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
  // The line number of each of these boxes is the value of the flag, which is why the tests below
  // choose 0 and 1 directly.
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
  // A new dialog starts with a national programme link, whose ids carry no ECC.
  EXPECT_FALSE(Visible(dlg, D::IDC_ECC));
  // the configuration, local and other-ensemble services of 16-bit SIds
  EXPECT_EQ(driver::Entries(dlg, D::IDC_ENTRY).front(), "(Service not defined)");
  // The count depends on the fixture's document: the line for an undefined service and four
  // services. A 16-bit service added there changes it.
  EXPECT_EQ(driver::Entries(dlg, D::IDC_ENTRY).size(), 5u);
  Picture(dlg, "fig0_6_new_id_list");
}

struct SidCase {
  const char* name;
  // Line of the ILS box: 0 national, 1 international.
  int ils;
  const char* line;
};

// The same country and reference give two widths. The international line puts the ECC in front, e0
// + d + 123, and the national one leaves it out; the ECC box is shown to match.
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
  // Ids the list takes before it refuses. The three limits come to the same size: 8 ids of 3
  // bytes, 12 of 2 bytes and 6 of 4 bytes are each 24 bytes.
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
      // Switching with an empty list gives no warning, as the check for messages below relies on;
      // the warning appears when there are ids to lose.
      ASSERT_TRUE(driver::Click(dlg, D::IDC_DATA_SERVICES));
    }
    EXPECT_EQ(Visible(dlg, D::IDC_IDLQ), !c.data);
    EnterSid(dlg, 13, "a01");
    // The same id goes in again and again: an insert keeps the entry, and duplicates are accepted
    // and count towards the limit.
    for (int i = 0; i < c.limit; ++i) ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
    EXPECT_TRUE(messages_.Texts().empty());
    ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Only " + std::to_string(c.limit) + " Ids are allowed!"});
    EXPECT_EQ(driver::Lines(dlg, D::IDC_ID_LIST).size(), static_cast<size_t>(c.limit));
    // the entry stays as typed
    EXPECT_EQ(driver::Text(dlg, D::IDC_REFERENCE), "a01");
    const std::string first = driver::Lines(dlg, D::IDC_ID_LIST).front();
    // No ECC was chosen, so e0 is the one the dialog starts with. A data service has a five-digit
    // reference, which turns a01 into 00a01 behind e0 and d.
    EXPECT_EQ(first, c.data ? "e0d00a01" : (c.ils ? "e0da01" : "da01"));
    ASSERT_TRUE(driver::Click(dlg, D::IDC_CANCEL));
  }
}

// Each value is beyond its field: two hex digits for a programme reference and for the ECC, four
// for a dummy code. A refused insert leaves the list empty and the typed text in place for
// correction.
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
    // Written as text because the box has no line for a value like this.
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
  // The line d312 is taken apart on choosing: 12 goes to the reference. The insert then gives d312
  // again although the test sets neither country nor coverage.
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
  // A typed reference that matches no listed dummy id moves the entry box back to its line for
  // undefined ids.
  EXPECT_EQ(platform::FindControlAs<platform::ComboBox>(dlg, D::IDC_ENTRY)->GetCurSel(), 0);
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  // Short dummy codes are filled to four digits, so 123 is listed as 0123.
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

// The offered numbers are filtered by both link boxes. The dialog opens as national and soft,
// which gives 303 and 304; hard leaves 202, and international then leaves 101.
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
  // The entry box stays hidden even though the id list is on, since services of another ensemble
  // cannot be picked from a list. The id has to be typed.
  EXPECT_FALSE(Visible(dlg, D::IDC_ENTRY));
  EXPECT_TRUE(platform::FindControl(dlg, D::IDC_REFERENCE)->isEnabled());
  EnterSid(dlg, 13, "456");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_ID_LIST), std::vector<std::string>{"d456"});
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_IDLQ, 2));
  EXPECT_FALSE(Visible(dlg, D::IDC_ENTRY));
}

TEST_F(ServiceLinkingDlgTest, TheExemptionForcesOtherEnsemble) {
  // Bit 6 goes with the extension number the dialog is opened for. It has to be set before
  // opening, as the flag is expected on from the start.
  doc_.exemptUsed[0] = 1u << 6;
  D* dlg = OpenNew();
  EXPECT_EQ(driver::Text(dlg, D::IDC_OTHER_ENSEMBLE), "Other Ensemble");
  EXPECT_EQ(dlg->m_nOtherEnsemble, 1);
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OTHER_ENSEMBLE));
  EXPECT_EQ(dlg->m_nOtherEnsemble, 1);
  // A click flips a checkable Qt button by itself, so the dialog has to set the tick again. Member
  // and button are both checked to catch the two drifting apart.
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
  // The link is still national, yet the ECC is needed: the 32-bit id of a data service contains it
  // whatever ILS says.
  EXPECT_TRUE(Visible(dlg, D::IDC_ECC));
  EXPECT_TRUE(Visible(dlg, D::IDC_REF32_CAPTION));
  EXPECT_FALSE(Visible(dlg, D::IDC_IDLQ));
  // the data service's lines carry 32-bit SIds
  const auto lines = driver::Entries(dlg, D::IDC_ENTRY);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_ENTRY, 1));
  EXPECT_EQ(driver::Text(dlg, D::IDC_REFERENCE), "a001");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  // The shown reference a001 is filled to five digits: e0, d and 0a001 make e0d0a001.
  EXPECT_EQ(driver::Lines(dlg, D::IDC_ID_LIST), std::vector<std::string>{"e0d0a001"});
}

TEST_F(ServiceLinkingDlgTest, OkCodesTheFigAndTheCodecReadsItBack) {
  D* dlg = OpenNew();
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_LINKAGE_ACTUATOR, 1));
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_SOFT_HARD, 1));
  StartIdList(dlg, 1, 0);
  ASSERT_TRUE(driver::Click(dlg, D::IDC_SHORTHAND));
  // The number is typed after the link is chosen, because a change of ILS throws a typed number
  // away.
  platform::FindControlAs<platform::ComboBox>(dlg, D::IDC_LSN)->SetWindowText("4a5");
  ASSERT_TRUE(driver::ChooseText(dlg, D::IDC_ECC, "E0 Germany"));
  EnterSid(dlg, 13, "123");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  // The ECC belongs to the single id and not to the set, so two ids of one list can carry
  // different ones.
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
  // The codec reports the ECC and the 16-bit id as separate fields, while the list shows them as
  // one line, e0d123.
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
  // Still one item: OK on a stored FIG replaces its text instead of adding a second FIG.
  ASSERT_EQ(again.size(), 1u);
  const ReadBack fig2 = ReadBackFig(again[0]);
  ASSERT_EQ(fig2.status, 0);
  EXPECT_EQ(fig2["0.Number Ids"], 1u);
  EXPECT_EQ(fig2["0.Id[0]"], 0xd123u);
  EXPECT_TRUE(messages_.Texts().empty());
}

// ---- the coded FIG read back, by kind, length and the order of flag changes ---------------

// An id entered in the entry controls of the dialog's current kind, as its line reads and
// as the codec reads it back.
struct EnteredId {
  // Hex text as in the list: eight digits for a data service, otherwise four, with the two ECC
  // digits in front when the link is international.
  std::string line;
  uint32_t ecc = 0;  // with ILS (programme services)
  uint32_t id = 0;   // 16-bit id, or the 32-bit SId of a data service
};

// Adds a matching pair to the fixture: Insert enters an id and returns what it should read as, and
// ExpectStored compares those records with the FIG. The kind of an id comes from the dialog's own
// members, so Insert suits the dialog after whatever flag changes went before.
class ServiceLinkingCodingTest : public ServiceLinkingDlgTest {
 protected:
  // Enters id number i for the kind the dialog is on and inserts it; the entry area shows
  // the width the id is read with.
  EnteredId Insert(D* dlg, int i) {
    EnteredId e;
    // P/D is asked first, as neither ILS nor the qualifier affects the id of a data service.
    if (dlg->m_nPd) {
      EXPECT_TRUE(Visible(dlg, D::IDC_REF32_CAPTION));
      EXPECT_FALSE(Visible(dlg, D::IDC_REF16_CAPTION));
      EXPECT_TRUE(driver::ChooseText(dlg, D::IDC_ECC, "E0 Germany"));
      EnterSid(dlg, 13, Format("%05x", 0x100 + i).c_str());
      e.id = 0xe0d00100u + static_cast<uint32_t>(i);
      e.line = Format("%08x", e.id);
    } else {
      std::string ecc;
      // The ECC depends on the link alone and goes in front of all three kinds of programme id.
      if (dlg->m_nIls) {
        EXPECT_TRUE(Visible(dlg, D::IDC_ECC));
        EXPECT_TRUE(driver::ChooseText(dlg, D::IDC_ECC, "E0 Germany"));
        e.ecc = 0xe0;
        ecc = "e0";
      }
      switch (dlg->m_nIdLq) {
        case 0:
          EXPECT_TRUE(Visible(dlg, D::IDC_REF16_CAPTION));
          EXPECT_FALSE(Visible(dlg, D::IDC_REF32_CAPTION));
          EnterSid(dlg, 13, Format("%03x", 0x100 + i).c_str());
          e.id = 0xd100u + static_cast<uint32_t>(i);
          break;
        case 1:
          EXPECT_TRUE(driver::Choose(dlg, D::IDC_COUNTRY, 13));
          EXPECT_TRUE(driver::Choose(dlg, D::IDC_COVERAGE, 3));
          // Country d, coverage 3 and two digits of reference: i = 2 gives d312.
          EXPECT_TRUE(driver::Type(dlg, D::IDC_REFERENCE, Format("%02x", 0x10 + i)));
          e.id = 0xd310u + static_cast<uint32_t>(i);
          break;
        default:
          EXPECT_TRUE(driver::Type(dlg, D::IDC_REFERENCE, Format("%04x", 0x8000 + i)));
          e.id = 0x8000u + static_cast<uint32_t>(i);
          break;
      }
      e.line = ecc + Format("%04x", e.id);
    }
    const size_t before = driver::Lines(dlg, D::IDC_ID_LIST).size();
    EXPECT_TRUE(driver::Click(dlg, D::IDC_INSERT));
    const auto lines = driver::Lines(dlg, D::IDC_ID_LIST);
    EXPECT_EQ(lines.size(), before + 1) << LastMessage();
    // An insert refused on an empty list leaves no last line to look at; the count above has
    // already reported the failure.
    if (!lines.empty()) {
      EXPECT_EQ(lines.back(), e.line);
    }
    return e;
  }
  // The stored FIG: its length byte counts its data, and the codec reads back the flags
  // and the ids entered.
  void ExpectStored(const std::string& fig, bool pd, bool ils, int idlq, const std::vector<EnteredId>& ids) {
    ASSERT_GE(fig.size(), 8u);
    // The length byte does not count itself: the shortest FIG has 8 digits, that is 4 bytes, and
    // its length is 3.
    EXPECT_EQ(static_cast<size_t>(HexValueAt(fig, 0, 2)), fig.size() / 2 - 1) << fig;
    const ReadBack r = ReadBackFig(fig);
    ASSERT_EQ(r.status, 0) << fig;
    EXPECT_EQ(r["P/D flag"], pd ? 1u : 0u);
    EXPECT_EQ(r["0.ILS"], ils ? 1u : 0u);
    EXPECT_EQ(r["0.LSN"], 0x123u);
    EXPECT_EQ(r["0.Id list flag"], ids.empty() ? 0u : 1u);
    if (ids.empty()) {
      // Without ids the FIG ends after the length, the header byte and the two bytes with the
      // flags and the set number.
      EXPECT_EQ(fig.size(), 8u) << fig;
      return;
    }
    EXPECT_EQ(r["0.Number Ids"], ids.size());
    if (!pd) {
      EXPECT_EQ(r["0.IdLQ"], static_cast<uint32_t>(idlq));
    }
    for (size_t k = 0; k < ids.size(); ++k) {
      const std::string at = "[" + std::to_string(k) + "]";
      if (pd) {
        // The codec gives the 32-bit id in two halves: e0d0 and 0101 are joined to e0d00101.
        EXPECT_EQ((r["0.ServId E" + at] << 16) | r["0.ServId" + at], ids[k].id) << k;
      } else {
        EXPECT_EQ(r["0.Id" + at], ids[k].id) << k;
        if (ils) {
          EXPECT_EQ(r["0.ECC" + at], ids[k].ecc) << k;
        }
      }
    }
  }
};

// Runs 24 combinations: 18 for programmes, from two links, three qualifiers and three lengths, and
// 6 for data services. The lengths are one id, two ids and the full list, which holds 12, 8 or 6
// ids.
TEST_F(ServiceLinkingCodingTest, EveryKindAndListLengthReadsBackAsEntered) {
  struct Case {
    bool pd;
    int ils;
    int idlq;
    int n;
  };
  std::vector<Case> cases;
  for (int ils : {0, 1})
    for (int idlq : {0, 1, 2})
      for (int n : {1, 2, ils ? 8 : 12}) cases.push_back({false, ils, idlq, n});
  for (int ils : {0, 1})
    for (int n : {1, 2, 6}) cases.push_back({true, ils, 0, n});
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("P/D %d ILS %d IdLQ %d, %d ids", c.pd ? 1 : 0, c.ils, c.idlq, c.n));
    messages_.Clear();
    D* dlg = OpenNew();
    StartIdList(dlg, c.ils, c.idlq);
    if (c.pd) {
      // Clicked after StartIdList, since the qualifier box that the helper uses disappears with
      // data services.
      ASSERT_TRUE(driver::Click(dlg, D::IDC_DATA_SERVICES));
    }
    std::vector<EnteredId> ids;
    for (int i = 0; i < c.n; ++i) ids.push_back(Insert(dlg, i));
    TypeIntoCombo(dlg, D::IDC_LSN, "123");  // typed last: a change of the link puts the stored one back
    ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
    ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
    CFigList* list = EnsembleList(6);
    // The list is not cleared between cases and keeps growing, so the FIG of this case is the one
    // added last.
    ExpectStored(list->GetLastAddedItem()->Text(), c.pd, c.ils != 0, c.idlq, ids);
    EXPECT_TRUE(messages_.Texts().empty());
  }
}

// Flag changes in any order, the id list shown or hidden: every id coded has the width the
// coded P/D and ILS give it. Steps: "list" ticks or unticks "Id List present", "ils0" and
// "ils1" choose the link, "data" clicks "Data Services", "q1" and "q2" choose the
// qualifier, "ins" inserts an id of the kind the dialog shows.
TEST_F(ServiceLinkingCodingTest, FlagChangesInEveryOrderCodeIdsOfTheirWidth) {
  struct Case {
    std::vector<std::string> steps;
    int ids;               // ids the stored FIG carries; -1: refused with "There are no Ids !"
  } cases[] = {
      {{"list", "ins", "ins", "list", "ils1", "list"}, -1},
      {{"list", "ins", "ins", "list", "ils1", "list", "ins"}, 1},
      {{"list", "ils1", "ins", "list", "ils0", "list", "ins", "ins"}, 2},
      {{"list", "ins", "list", "data", "list", "ins"}, 1},
      {{"data", "list", "ins"}, 1},
      {{"data", "list", "ins", "list", "data", "list", "ins", "ins"}, 2},
      {{"list", "ins", "data", "ins", "data", "ins"}, 1},
      {{"ils1", "data", "list", "ins", "ils0", "ins"}, 1},
      {{"list", "q1", "ins", "ils1", "ins", "q2", "ins", "ins"}, 2},
      {{"list", "ins", "ins", "list"}, 0},
      {{"list", "ils1", "ins", "list", "ils0"}, 0},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& step : c.steps) name += step + " ";
    SCOPED_TRACE(name);
    messages_.Clear();
    D* dlg = OpenNew();
    ASSERT_TRUE(driver::Choose(dlg, D::IDC_LINKAGE_ACTUATOR, 1));
    std::vector<EnteredId> ids;
    // Keeps counting across flag changes, so an id left over from before a change has another
    // reference than those entered after it and shows up in the comparison.
    int next = 0;
    for (const std::string& step : c.steps) {
      if (step == "list") {
        ASSERT_TRUE(driver::Click(dlg, D::IDC_ID_LIST_PRESENT));
      } else if (step == "ils0" || step == "ils1") {
        ASSERT_TRUE(driver::Choose(dlg, D::IDC_ILS, step == "ils1" ? 1 : 0));
        ids.clear();
      } else if (step == "data") {
        ASSERT_TRUE(driver::Click(dlg, D::IDC_DATA_SERVICES));
        ids.clear();
      } else if (step == "q1" || step == "q2") {
        ASSERT_TRUE(driver::Choose(dlg, D::IDC_IDLQ, step == "q1" ? 1 : 2));
        ids.clear();
      } else {
        ids.push_back(Insert(dlg, next++));
      }
      // the list holds what the test expects: nothing of an earlier width
      std::vector<std::string> lines;
      for (const EnteredId& e : ids) lines.push_back(e.line);
      // Also done while the list is hidden, because its lines can be read then as well.
      ASSERT_EQ(driver::Lines(dlg, D::IDC_ID_LIST), lines) << step;
    }
    // Taken before OK, so that the values are those the dialog is about to code.
    const bool pd = dlg->m_nPd != 0, ils = dlg->m_nIls != 0;
    const int idlq = dlg->m_nIdLq;
    EXPECT_EQ(platform::FindControlAs<QAbstractButton>(dlg, D::IDC_DATA_SERVICES)->isChecked(), pd);
    // Typed after the last step, as a change of link would remove the number and OK would then
    // fail for another reason.
    TypeIntoCombo(dlg, D::IDC_LSN, "123");
    ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
    CFigList* list = EnsembleList(6);
    if (c.ids < 0) {
      EXPECT_EQ(LastMessage(), kNoIdsText);
      EXPECT_TRUE(dlg->HasWindow());
      EXPECT_EQ(list->GetCount(), 0);
      ASSERT_TRUE(driver::Click(dlg, D::IDC_CANCEL));
      continue;
    }
    ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
    // Here the dialog still had lines in the hidden list in one case, two national ids; they must
    // not reach the FIG.
    if (c.ids == 0) ids.clear();  // the list is hidden: the FIG carries none
    EXPECT_EQ(static_cast<int>(ids.size()), c.ids);
    ExpectStored(list->GetLastAddedItem()->Text(), pd, ils, idlq, ids);
    // Emptied after each stored FIG, because a refused case expects a count of 0.
    list->Clear();
  }
}

// Calls the coder directly, since the dialog empties its list on a flag change and cannot produce
// such lines. The expected width is 8 digits with P/D set, otherwise 6 or 4 by ILS. In the second
// case the first line fits and the second is named, so the check does not stop at the first line;
// the last case has the right length but a character that is no hex digit.
TEST_F(ServiceLinkingDlgTest, TheCoderRefusesIdsThatDoNotFitTheFlags) {
  // a record whose lines no longer fit its flags, as the dialog once handed them over
  CServiceLinkingCoder coder(&doc_.CodingContext());
  struct Case {
    bool pd;
    int ils;
    std::vector<std::string> lines;
    const char* message;
  } cases[] = {
      {false, 1, {"d123", "d124"}, "Id 'd123' does not fit P/D and ILS (6 hex digits) !"},
      {false, 0, {"d123", "e0d124"}, "Id 'e0d124' does not fit P/D and ILS (4 hex digits) !"},
      {true, 0, {"d123"}, "Id 'd123' does not fit P/D and ILS (8 hex digits) !"},
      {false, 0, {"d12g"}, "Id 'd12g' does not fit P/D and ILS (4 hex digits) !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    messages_.Clear();
    CServiceLinkingValues v;
    v.m_bIdListPresent = true;
    v.m_bDataServices = c.pd;
    v.m_nIlsSel = c.ils;
    // A valid number, so the lines are the one thing left to refuse.
    v.m_strLsn = "123";
    v.m_idLines = c.lines;
    EXPECT_EQ(coder.Encode(v), nullptr);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{c.message});
  }
  EXPECT_EQ(EnsembleList(6)->GetCount(), 0);
}

// The set number must lie between 1 and fff. The last case has a valid number and a ticked but
// empty list, so its message comes from the ids. After a refusal the window stays open with the
// typed number, and at the end no FIG may have been stored.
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
