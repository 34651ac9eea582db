// The FIG 0/13, 0/17, 0/20 and 0/24 dialogs as the operator drives them: the edge cases of
// their controls, the refusals with their messages (the dialog stays open with its input),
// pictures of each dialog new and stored, the coded FIGs read back by the codec (FIG 0/13,
// which it does not decode, against its golden text), and the server-mode focus rule.
#include <QPushButton>

#include "common/Format.h"
#include "figencoding/model/coders/LsaOeServicesCoders.h"
#include "figencoding/model/coders/RegionUserAppCoders.h"
#include "figencoding/model/coders/TriggerDateCoders.h"
#include "figencoding/ui/FocusKeeperButton.h"
#include "figencoding/ui/dialogs/ComponentTriggerDlg.h"
#include "figencoding/ui/dialogs/OeServicesDlg.h"
#include "figencoding/ui/dialogs/ProgrammeTypeDlg.h"
#include "figencoding/ui/dialogs/UserApplicationDlg.h"
#include "figencoding/ui/tests/InfoDialogsTestSupport.h"
#include "platform/ui/ItemDataComboBox.h"

namespace vyd::figencoding::testing {
namespace {

// A line of the application list is the type's text, these 40 blanks and the hex data in
// parentheses. The dialog turns such lines back into coded entries, so the tests compare the
// spacing exactly.
const std::string kBlanks40(40, ' ');

// ---- FIG 0/13 -----------------------------------------------------------------------------

class UserApplicationTest : public InfoDialogTest {
 protected:
  // Types the application type into the editable type combo, as the operator does.
  static void TypeAppType(QWidget* d, const std::string& text) {
    auto* combo = platform::FindControlAs<platform::ComboBox>(d, 1316);
    ASSERT_TRUE(combo);
    // The selection is dropped first, so that the text typed next stands for itself and not for a
    // line chosen before. A failed assertion ends only this helper, not the calling test.
    combo->SetCurSel(-1);
    combo->SetWindowText(text);
  }
  static intptr_t Data(QWidget* d, int id) {
    auto* combo = platform::FindControlAs<platform::CItemDataComboBox>(d, id);
    return combo ? combo->GetSelectedData() : -1;
  }
};

// Follows one record through its whole life: two applications are entered, coded and compared with
// a golden text, then the stored FIG is opened, one application changed and the record coded again
// in place.
TEST_F(UserApplicationTest, AnXpadApplicationOfAProgrammeServiceCodesItsHeader) {
  doc.current = d123;
  auto* d = OpenNew<CUserApplicationDlg>(13);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle().toStdString(), "Nelo: User Application (0/13)");
  EXPECT_TRUE(Enabled(d, 1307));
  EXPECT_TRUE(Enabled(d, 1398));
  EXPECT_FALSE(Enabled(d, 1388));
  EXPECT_FALSE(Enabled(d, 1386));
  // The field holds the last three digits of d123, taken from the current service.
  EXPECT_EQ(driver::Text(d, 1386), "123");
  // the type list stops at its first gap
  EXPECT_EQ(driver::Entries(d, 1316), (std::vector<std::string>{"002 / Slide Show      "}));
  EXPECT_FALSE(Shown(d, 1467));
  EXPECT_FALSE(Shown(d, 1464));
  // a type missing in the type list, without X-PAD data
  TypeAppType(d, "123");
  ASSERT_TRUE(driver::Type(d, 1233, "ab"));
  ASSERT_TRUE(driver::Click(d, 1000));
  EXPECT_EQ(driver::Lines(d, 1387), (std::vector<std::string>{"123 / Rfd" + kBlanks40 + "(ab)"}));
  // type 2 of a programme service: the X-PAD group, preset to MOT and MOT
  ASSERT_TRUE(driver::Choose(d, 1316, 0));
  EXPECT_TRUE(Shown(d, 1467));
  EXPECT_TRUE(Shown(d, 1462));
  EXPECT_TRUE(Shown(d, 1466));
  // The presets are checked by value: 12 in the application type combo and 60 in the DSCTy combo,
  // both of which belong to MOT.
  EXPECT_EQ(Data(d, 1464), 12);
  EXPECT_EQ(Data(d, 1466), 60);
  EXPECT_EQ(driver::Text(d, 1466), "MOT");
  EXPECT_EQ(driver::Text(d, 1001), "0000");
  EXPECT_EQ(driver::Text(d, 1000), "Insert");
  // the DSCTy lines, "Gen Ext Table" with 63
  auto* dscty = platform::FindControlAs<platform::CItemDataComboBox>(d, 1466);
  ASSERT_EQ(dscty->GetCount(), 11);
  EXPECT_EQ(dscty->GetLBText(10), "Gen Ext Table");
  EXPECT_EQ(dscty->GetItemData(10), 63);
  EXPECT_EQ(dscty->GetItemData(8), 61);
  ASSERT_TRUE(driver::Choose(d, 1466, 10));
  ASSERT_TRUE(driver::Click(d, 1465));
  ASSERT_TRUE(driver::Type(d, 1233, "1234"));
  ASSERT_TRUE(driver::Click(d, 1000));
  ASSERT_EQ(driver::Lines(d, 1387).size(), 2u);
  // The first eight digits are the X-PAD header built from the controls: 0C is the 12 of combo
  // 1464, BF is 80 for the tick 1465 plus 3F for the 63 chosen, and 0000 is field 1001. The typed
  // 1234 follows.
  EXPECT_EQ(driver::Lines(d, 1387)[1], "002 / Slide Show      " + kBlanks40 + "(0CBF00001234)");
  ASSERT_TRUE(driver::Choose(d, 1398, LineHolding(d, 1398, "d123/2")));
  Picture(d, "fig0_13_new");
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  EXPECT_FALSE(d->HasWindow());
  CFigList* list = ServiceList(13);
  ASSERT_EQ(Texts(list).size(), 1u);
  // golden: programme SId d123, SCIdS 2, two applications
  EXPECT_EQ(Texts(list)[0], "0f0dd12322" "2461ab" "0046" "0CBF00001234");
  // stored: the key is fixed, the lines are back
  CFigItem* item = list->GetFirstItem();
  d = OpenStored<CUserApplicationDlg>(list, item);
  EXPECT_FALSE(Enabled(d, 1307));
  EXPECT_FALSE(Enabled(d, 1398));
  EXPECT_EQ(LineHolding(d, 1398, "d123/2"), Sel(d, 1398));
  EXPECT_EQ(driver::Lines(d, 1387).size(), 2u);
  EXPECT_EQ(Sel(d, 1387), 0);
  EXPECT_EQ(driver::Text(d, 1000), "Set");
  EXPECT_FALSE(Shown(d, 1467));
  EXPECT_EQ(driver::Text(d, 1233), "ab");
  // the X-PAD header of the second
  ASSERT_TRUE(driver::SelectLine(d, 1387, 1));
  EXPECT_TRUE(Shown(d, 1467));
  // These controls are filled back from 0CBF0000: the 80 in BF gives the tick 1465, the remaining
  // 3F gives 63, and 0C gives 12.
  EXPECT_TRUE(Checked(d, 1465));
  EXPECT_FALSE(Checked(d, 1462));
  EXPECT_EQ(Data(d, 1466), 63);
  EXPECT_EQ(Data(d, 1464), 12);
  EXPECT_EQ(driver::Text(d, 1233), "1234");
  Picture(d, "fig0_13_stored");
  // "Set" rewrites the line of the type; the coding replaces the record
  ASSERT_TRUE(driver::SelectLine(d, 1387, 0));
  ASSERT_TRUE(driver::Type(d, 1233, "abcd"));
  ASSERT_TRUE(driver::Click(d, 1000));
  EXPECT_EQ(driver::Lines(d, 1387)[0], "123 / Rfd" + kBlanks40 + "(abcd)");
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  ASSERT_EQ(Texts(list).size(), 1u);
  // One more data byte moves two numbers: the FIG's length from 0f to 10 and the application's own
  // from 2461 to 2462. The second application stays as it was, and the list still holds one
  // record.
  EXPECT_EQ(Texts(list)[0], "100dd12322" "2462abcd" "0046" "0CBF00001234");
}

TEST_F(UserApplicationTest, TheApplicationListRefusesWithItsMessages) {
  doc.current = d123;
  auto* d = OpenNew<CUserApplicationDlg>(13);
  // A null message marks input that must be accepted. The rows build on each other: the fourth
  // puts type 100 into the list, and only therefore is the last one refused as a duplicate.
  struct Case {
    const char* type;
    const char* data;
    const char* message;
  } refusals[] = {
      {"zzz", "12", kInvalidAppTypeText},
      {"100", "123", kEvenAppDataText},
      {"100", "12zz", kAppDataIllegalText},
      {"100", "0123456789012345678901234567890123456789012345", nullptr},  // 46 digits
      {"101", "012345678901234567890123456789012345678901234567", kAppDataTooLongText},
      {"100", "12", kAppTypeExistsText},
  };
  // A refusal must leave the list as it was, so the lines are kept before each click; the accepted
  // row must add exactly one line and raise no box.
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.data);
    boxes.Clear();
    const auto before = driver::Lines(d, 1387);
    TypeAppType(d, c.type);
    ASSERT_TRUE(driver::Type(d, 1233, c.data));
    ASSERT_TRUE(driver::Click(d, 1000));
    if (c.message) {
      EXPECT_EQ(LastBox(), c.message);
      EXPECT_EQ(driver::Lines(d, 1387), before);
    } else {
      EXPECT_TRUE(boxes.Texts().empty());
      EXPECT_EQ(driver::Lines(d, 1387).size(), before.size() + 1);
    }
  }
  // the X-PAD header counts: 38 data digits behind it are 46
  ASSERT_TRUE(driver::Choose(d, 1316, 0));
  ASSERT_TRUE(driver::Type(d, 1001, "12g4"));
  ASSERT_TRUE(driver::Click(d, 1000));
  EXPECT_EQ(LastBox(), kCaOrgIllegalText);
  ASSERT_TRUE(driver::Type(d, 1001, "12ab"));
  // These are 39 digits, so the odd count is reported before the length is.
  ASSERT_TRUE(driver::Type(d, 1233, "012345678901234567890123456789012345678"));
  ASSERT_TRUE(driver::Click(d, 1000));
  EXPECT_EQ(LastBox(), kEvenAppDataText);
  // Now the count is even, but 40 digits plus the 8 of the header make 48, two over the limit of
  // 46.
  ASSERT_TRUE(driver::Type(d, 1233, "0123456789012345678901234567890123456789"));
  ASSERT_TRUE(driver::Click(d, 1000));
  EXPECT_EQ(LastBox(), kAppDataTooLongText);
  // a data service takes 42 digits at most
  ASSERT_TRUE(driver::Click(d, 1307));
  EXPECT_TRUE(Shown(d, 1390));
  EXPECT_FALSE(Shown(d, 1389));
  EXPECT_TRUE(Shown(d, 1391));
  boxes.Clear();
  TypeAppType(d, "200");
  ASSERT_TRUE(driver::Type(d, 1233, "012345678901234567890123456789012345678901"));
  ASSERT_TRUE(driver::Click(d, 1000));
  EXPECT_TRUE(boxes.Texts().empty());
  TypeAppType(d, "201");
  ASSERT_TRUE(driver::Type(d, 1233, "01234567890123456789012345678901234567890123"));
  ASSERT_TRUE(driver::Click(d, 1000));
  EXPECT_EQ(LastBox(), kAppDataTooLongText);
  // for a data service type 2 has no X-PAD group
  ASSERT_TRUE(driver::Choose(d, 1316, 0));
  EXPECT_FALSE(Shown(d, 1467));
}

// Fills the list to its limit with types 3e0 to 41f, a range that crosses 400, where the name
// changes from "Rfd" to "prop. user apps.". The data is left empty, which is accepted and shown as
// "()".
TEST_F(UserApplicationTest, SixtyFourApplicationsAtMostAndTheirTypeNames) {
  auto* d = OpenNew<CUserApplicationDlg>(13);
  for (int i = 0; i < 64; ++i) {
    TypeAppType(d, Format("%03x", 0x3e0 + i));
    ASSERT_TRUE(driver::Type(d, 1233, ""));
    ASSERT_TRUE(driver::Click(d, 1000));
  }
  EXPECT_TRUE(boxes.Texts().empty());
  const auto lines = driver::Lines(d, 1387);
  ASSERT_EQ(lines.size(), 64u);
  EXPECT_EQ(lines[0], "3e0 / Rfd" + kBlanks40 + "()");
  EXPECT_EQ(lines[31], "3ff / Rfd" + kBlanks40 + "()");
  EXPECT_EQ(lines[32], "400 / prop. user apps." + kBlanks40 + "()");
  // Type 7ff is not listed yet, so the refusal can only come from the count and not from a
  // duplicate.
  TypeAppType(d, "7ff");
  ASSERT_TRUE(driver::Click(d, 1000));
  EXPECT_EQ(LastBox(), "Only 64 Applications can be defined for one Service Component!");
  EXPECT_EQ(driver::Lines(d, 1387).size(), 64u);
  // names as the dialog formats them
  EXPECT_EQ(d->FormatAppTypeText(0x002), "002 / Slide Show      ");
  // Type 005 has a number but no name text, unlike 006, which gets "Rfd".
  EXPECT_EQ(d->FormatAppTypeText(0x005), "005 / ");
  EXPECT_EQ(d->FormatAppTypeText(0x006), "006 / Rfd");
  EXPECT_EQ(d->FormatAppTypeText(0x7ff), "7ff / prop. user apps.");
  // an empty list is refused on OK
  d->DestroyWindow();
  // Opening the dialog anew after its window is destroyed starts with an empty list, although 64
  // lines were in it before.
  d = OpenNew<CUserApplicationDlg>(13);
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  EXPECT_EQ(LastBox(), kAppListEmptyText);
  EXPECT_TRUE(d->HasWindow());
}

TEST_F(UserApplicationTest, DeletingAMiddleLineKeepsEachLineWithItsData) {
  auto* d = OpenNew<CUserApplicationDlg>(13);
  // Data of three different lengths makes it plain if a line is shown with the data of its
  // neighbour after the deletion.
  const char* data[] = {"11", "2222", "333333"};
  for (int i = 0; i < 3; ++i) {
    TypeAppType(d, Format("%03x", 0x100 + i));
    ASSERT_TRUE(driver::Type(d, 1233, data[i]));
    ASSERT_TRUE(driver::Click(d, 1000));
  }
  ASSERT_TRUE(driver::SelectLine(d, 1387, 1));
  EXPECT_EQ(driver::Text(d, 1000), "Set");
  ASSERT_TRUE(driver::Click(d, 1012));
  // The selection moves to the line before the deleted one, and the data field follows it.
  EXPECT_EQ(Sel(d, 1387), 0);
  EXPECT_EQ(driver::Text(d, 1233), "11");
  ASSERT_TRUE(driver::SelectLine(d, 1387, 1));
  EXPECT_EQ(driver::Text(d, 1233), "333333");
  // The stored entries must close up together with the visible lines: index 1 now holds the former
  // third one. Its head 2043 is type 102 shifted left by 5 plus 3 data bytes.
  EXPECT_EQ(d->m_apps[1], "2043333333");
  // with a line selected, "Set" for a type no line has changes nothing
  const auto before = driver::Lines(d, 1387);
  TypeAppType(d, "1ff");
  ASSERT_TRUE(driver::Click(d, 1000));
  EXPECT_EQ(driver::Lines(d, 1387), before);
  // choosing a type already listed selects its line and shows "Set"
  ASSERT_TRUE(driver::Click(d, 1012));
  EXPECT_EQ(Sel(d, 1387), 0);
  // The two conversions are checked directly: 0041 is type 2 with one byte of data, and on the way
  // back two bytes of data turn the head for type 123 into 2462.
  EXPECT_EQ(d->ApplicationEntryToLine("0041" "ab"), "002 / Slide Show      " + kBlanks40 + "(ab)");
  EXPECT_EQ(d->ApplicationLineToEntry("123 / Rfd" + kBlanks40 + "(abcd)"), "2462abcd");
  // A closing parenthesis before the opening one holds no data, and the result is an empty entry,
  // not a broken one.
  EXPECT_EQ(d->ApplicationLineToEntry("123 / Rfd)("), "");
  // The longest entry accepted above has 50 digits, 4 for type and length and 46 of data; 52
  // digits give an empty line.
  EXPECT_EQ(d->ApplicationEntryToLine(std::string(52, '0')), "");
}

TEST_F(UserApplicationTest, ServerModeLetsTheFocusGoToTheApplicationList) {
  doc.workMode = kWorkModeServer;
  auto* d = OpenNew<CUserApplicationDlg>(13);
  ASSERT_TRUE(d->m_buttonOk);
  // In server mode the OK button decides which control may have the focus. The application list is
  // allowed so that its lines can be looked through, while the data field and a null target are
  // not.
  EXPECT_TRUE(d->m_buttonOk->Allows(platform::FindControl(d, 1387)));
  EXPECT_FALSE(d->m_buttonOk->Allows(platform::FindControl(d, 1233)));
  EXPECT_FALSE(d->m_buttonOk->Allows(nullptr));
}

// ---- FIG 0/17 -----------------------------------------------------------------------------

using ProgrammeTypeTest = InfoDialogTest;

TEST_F(ProgrammeTypeTest, TheLanguageCodeFindsItsLine) {
  auto* d = OpenNew<CProgrammeTypeDlg>(17);
  ASSERT_TRUE(d);
  EXPECT_TRUE(Checked(d, 1060));
  EXPECT_TRUE(Checked(d, 1066));
  EXPECT_EQ(driver::Text(d, 1065), "08");
  EXPECT_EQ(driver::Text(d, 1007), "German");
  EXPECT_FALSE(Shown(d, 1008));
  // The tick 1066 chooses between two lists of different length, and only the combo of the chosen
  // one is shown.
  EXPECT_EQ(driver::Entries(d, 1007).size(), 45u);
  EXPECT_EQ(driver::Entries(d, 1008).size(), 61u);
  struct Case {
    bool european;
    const char* code;
    int line;
  } cases[] = {{true, "2b", 43}, {true, "2c", 44}, {true, "zz", 44}, {false, "44", 60},
               {false, "40", 59}, {false, "7f", 0}, {false, "45", 58}, {true, "00", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A click toggles the box, so it is made only when the case needs the other list.
    if (Checked(d, 1066) != c.european) {
      ASSERT_TRUE(driver::Click(d, 1066));
    }
    ASSERT_TRUE(driver::Type(d, 1065, c.code));
    EXPECT_EQ(Sel(d, c.european ? 1007 : 1008), c.line);
    EXPECT_EQ(Shown(d, 1007), c.european);
    EXPECT_EQ(Shown(d, 1008), !c.european);
  }
  // choosing a language writes its code; unticking "Specify Language " hides the group
  ASSERT_TRUE(driver::Click(d, 1066));
  // The last case left the European box ticked, so the click above switches to the other list,
  // which starts on its first line.
  EXPECT_EQ(Sel(d, 1008), 0);
  ASSERT_TRUE(driver::Choose(d, 1008, 59));
  EXPECT_EQ(driver::Text(d, 1065), "40");
  ASSERT_TRUE(driver::Click(d, 1060));
  for (int id : {1065, 1069, 1066, 1007, 1008, 1070, 1071}) EXPECT_FALSE(Shown(d, id)) << id;
}

TEST_F(ProgrammeTypeTest, OtherEnsembleEmptiesTheCodeCombosAndCanBeForced) {
  // Ticking "Other Ensemble" (1357) empties the code combos, clears the ticks of their groups and
  // hides them along with the service combo 1010, while the SId can be typed by hand. Unticking
  // fills the combos again and brings the service combo back, but the ticks stay cleared.
  auto* d = OpenNew<CProgrammeTypeDlg>(17);
  ASSERT_TRUE(driver::Click(d, 1153));
  ASSERT_TRUE(driver::Click(d, 1411));
  EXPECT_TRUE(Shown(d, 1316));
  EXPECT_TRUE(Shown(d, 1415));
  // The combos are shown to be filled before the click, so that finding them empty afterwards
  // means something.
  EXPECT_GT(driver::Entries(d, 1316).size(), 0u);
  ASSERT_TRUE(driver::Click(d, 1357));
  EXPECT_TRUE(driver::Entries(d, 1316).empty());
  EXPECT_TRUE(driver::Entries(d, 1415).empty());
  EXPECT_TRUE(driver::Entries(d, 1416).empty());
  for (int id : {1153, 1411, 1412}) EXPECT_FALSE(Checked(d, id)) << id;
  for (int id : {1257, 1316, 1413, 1415, 1414, 1416, 1010, 1454}) EXPECT_FALSE(Shown(d, id)) << id;
  EXPECT_TRUE(Enabled(d, 1061));
  EXPECT_TRUE(Enabled(d, 1062));
  ASSERT_TRUE(driver::Click(d, 1357));
  EXPECT_GT(driver::Entries(d, 1316).size(), 0u);
  EXPECT_GT(driver::Entries(d, 1415).size(), 0u);
  for (int id : {1153, 1411, 1412}) EXPECT_FALSE(Checked(d, id)) << id;
  EXPECT_TRUE(Shown(d, 1010));
  EXPECT_FALSE(Enabled(d, 1062));
  d->DestroyWindow();
  // forced by bit 17: clearing "Other Ensemble" brings it back
  doc.forceOe = 1u << 17;
  d = OpenNew<CProgrammeTypeDlg>(17);
  EXPECT_TRUE(Checked(d, 1357));
  // The click would clear the box; the dialog sets it again, and the service combo stays hidden.
  ASSERT_TRUE(driver::Click(d, 1357));
  EXPECT_TRUE(Checked(d, 1357));
  EXPECT_FALSE(Shown(d, 1010));
  d->DestroyWindow();
  // a data service as the current service is refused, the service stays empty
  doc.forceOe = 0;
  doc.current = data;
  d = OpenNew<CProgrammeTypeDlg>(17);
  // The refused service e1c0a001 has a 32-bit SId, while the dialog goes on with the first line of
  // the service combo and an empty SId field.
  EXPECT_EQ(LastBox(), "Service 'Traffic Data' is a Data Service which can not be handled by this FIG !");
  EXPECT_EQ(Sel(d, 1010), 0);
  EXPECT_EQ(driver::Text(d, 1062), "");
}

TEST_F(ProgrammeTypeTest, CodedFigsReadBackAndOpenAsStored) {
  doc.current = d123;
  auto* d = OpenNew<CProgrammeTypeDlg>(17);
  EXPECT_EQ(Sel(d, 1010), LineHolding(d, 1010, "d123"));
  EXPECT_EQ(driver::Text(d, 1062), "123");
  ASSERT_TRUE(driver::Choose(d, 1057, 1));
  ASSERT_TRUE(driver::Click(d, 1066));
  ASSERT_TRUE(driver::Choose(d, 1008, 59));
  ASSERT_TRUE(driver::Choose(d, 1006, LineHolding(d, 1006, "01 News")));
  Picture(d, "fig0_17_new");
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  EXPECT_FALSE(d->HasWindow());
  CFigList* list = ServiceList(17);
  ASSERT_EQ(Texts(list).size(), 1u);
  // The text is read back by the codec and not compared with a golden string, so each check names
  // one field: entry 2 is the SId, 5 tells whether a language is present, 9 is the language code
  // and 12 the programme type.
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0) << Texts(list)[0];
  const uint32_t* e = codec.Fig().fig0_17.entries[0];
  EXPECT_EQ(e[2], 0xd123u);
  EXPECT_EQ(e[3], 1u);
  EXPECT_EQ(e[4], 0u);
  EXPECT_EQ(e[5], 1u);
  EXPECT_EQ(e[6], 0u);
  EXPECT_EQ(e[8], 0u);
  EXPECT_EQ(e[9], 0x40u);
  EXPECT_EQ(e[12], 1u);
  // stored: background sound on the other list
  d = OpenStored<CProgrammeTypeDlg>(list, list->GetFirstItem());
  EXPECT_FALSE(Checked(d, 1066));
  EXPECT_EQ(Sel(d, 1008), 59);
  EXPECT_EQ(driver::Text(d, 1065), "40");
  EXPECT_EQ(Sel(d, 1057), 1);
  EXPECT_EQ(driver::Text(d, 1006), "01 News");
  Picture(d, "fig0_17_stored");
  // a FIG without language: the whole language group hidden
  ASSERT_TRUE(driver::Click(d, 1060));
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0);
  EXPECT_EQ(codec.Fig().fig0_17.entries[0][5], 0u);
  d = OpenStored<CProgrammeTypeDlg>(list, list->GetFirstItem());
  EXPECT_FALSE(Checked(d, 1060));
  for (int id : {1065, 1069, 1066, 1007, 1008, 1070, 1071}) EXPECT_FALSE(Shown(d, id)) << id;
  // a refusal keeps the dialog and its values
  ASSERT_TRUE(driver::Click(d, 1153));
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  EXPECT_TRUE(d->HasWindow());
  EXPECT_EQ(LastBox(), "Invalid value for Coarse Code!");
  EXPECT_TRUE(Checked(d, 1153));
}

// ---- FIG 0/20 -----------------------------------------------------------------------------

using ComponentTriggerTest = InfoDialogTest;

// The component combo is refilled whenever the form of description changes, and its lines come
// from the MCI components of the fixture. In the short form only A 3 and S 4 are listed, since the
// packet components are described in the long form.
TEST_F(ComponentTriggerTest, TheDescriptionFormChoosesTheComponentLines) {
  auto* d = OpenNew<CComponentTriggerDlg>(20);
  ASSERT_TRUE(d);
  EXPECT_EQ(driver::Entries(d, 1006), (std::vector<std::string>{"(Subch not defined)", "SubCh= 03", "SubCh= 04"}));
  for (int id : {1422, 1423, 1002, 1428, 1430, 1432, 1433, 1435, 1436, 1420}) EXPECT_FALSE(Shown(d, id)) << id;
  EXPECT_TRUE(Shown(d, 1316));
  EXPECT_TRUE(Shown(d, 1001));
  Picture(d, "fig0_20_new");
  ASSERT_TRUE(driver::Choose(d, 1316, 1));
  EXPECT_EQ(driver::Entries(d, 1006), (std::vector<std::string>{"(FIDCId not defined)", "FIDCId= 07"}));
  ASSERT_TRUE(driver::Click(d, 1417));
  // The long form lists packet components by SCId. P 8 has none and is left out.
  EXPECT_EQ(driver::Entries(d, 1006), (std::vector<std::string>{"(Service Comp. not defined)", "SCId= 1a3", "SCId= 2b0"}));
  EXPECT_FALSE(Shown(d, 1001));
  EXPECT_FALSE(Shown(d, 1316));
  EXPECT_TRUE(Shown(d, 1420));
  ASSERT_TRUE(driver::Choose(d, 1420, 1));
  EXPECT_EQ(driver::Entries(d, 1006),
            (std::vector<std::string>{"(Service Comp. not defined)", "SCId= 1a3, SubCh= 05, PA= 010"}));
  EXPECT_TRUE(Shown(d, 1001));
  ASSERT_TRUE(driver::Click(d, 1421));
  for (int id : {1422, 1423, 1002, 1426, 1428, 1430}) EXPECT_TRUE(Shown(d, id)) << id;
  ASSERT_TRUE(driver::Click(d, 1431));
  EXPECT_TRUE(Shown(d, 1433));
  EXPECT_EQ(driver::Entries(d, 1433),
            (std::vector<std::string>{"(SUG not defined)", "12345678 <\"Group One       \">", "0000abcd <\"Group Two       \">"}));
}

TEST_F(ComponentTriggerTest, CodedFigsReadBack) {
  // Each row gives the choices that lead to a component and the fields expected from it.
  // Subchannel and FIDCId share one field, so 7 in the subch column of the second row is the
  // FIDCId, marked by fic 1.
  struct Case {
    bool longForm;
    int packetLine, mscFicLine;
    const char* component;
    uint32_t ls, packet, fic, subch, scid, pa;
  } cases[] = {
      {false, 0, 0, "SubCh= 04", 0, 0, 0, 4, 0, 0},
      {false, 0, 1, "FIDCId= 07", 0, 0, 1, 7, 0, 0},
      {true, 1, 0, "SCId= 1a3, SubCh= 05, PA= 010", 1, 1, 0, 5, 0x1a3, 0x10},
  };
  CFigList* list = EnsembleList(20);
  ASSERT_TRUE(list);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    auto* d = OpenNew<CComponentTriggerDlg>(20);
    // The form is chosen before the component, because changing it refills combo 1006.
    if (c.longForm) {
      ASSERT_TRUE(driver::Click(d, 1417));
      ASSERT_TRUE(driver::Choose(d, 1420, c.packetLine));
    } else {
      ASSERT_TRUE(driver::Choose(d, 1316, c.mscFicLine));
    }
    ASSERT_TRUE(driver::ChooseText(d, 1006, c.component));
    ASSERT_TRUE(driver::Type(d, 1001, "3f"));
    ASSERT_TRUE(driver::Type(d, 1233, "1abc"));
    ASSERT_TRUE(driver::Choose(d, 1007, 1));
    ASSERT_TRUE(driver::Click(d, 1421));
    ASSERT_TRUE(driver::Click(d, 1422));
    // The time is entered in decimal: 12 hours and 30 minutes are coded as 12 * 64 + 30 = 798.
    ASSERT_TRUE(driver::Type(d, 1002, "12"));
    ASSERT_TRUE(driver::Type(d, 1426, "30"));
    ASSERT_TRUE(driver::Choose(d, 1428, 2));
    ASSERT_TRUE(driver::Type(d, 1430, "abcd"));
    ASSERT_TRUE(driver::Click(d, 1431));
    ASSERT_TRUE(driver::Choose(d, 1433, 1));
    ASSERT_TRUE(driver::Click(d, platform::IDOK));
    EXPECT_FALSE(d->HasWindow());
    // The cases add their records to the same list, so the one just coded is the last item.
    const std::string fig = list->GetLastItem()->Text();
    ASSERT_EQ(codec.Decode(fig), 0) << fig;
    const uint32_t* e = codec.Fig().fig0_20.entries[0];
    EXPECT_EQ(e[2], c.ls);
    // The codec puts some values in different places for the two forms: the 3f typed into field
    // 1001 is entry 11 in the long form and entry 6 in the short one.
    if (c.ls) {
      EXPECT_EQ(e[8], c.packet);
      EXPECT_EQ(e[9], c.scid);
      EXPECT_EQ(e[11], 0x3fu);
      EXPECT_EQ(e[12], c.pa);
    } else {
      EXPECT_EQ(e[3], c.fic);
      EXPECT_EQ(e[6], 0x3fu);
    }
    EXPECT_EQ(e[4], c.subch);
    EXPECT_EQ(e[13], 1u);
    EXPECT_EQ(e[14], 1u);
    EXPECT_EQ(e[15], 1u);
    EXPECT_EQ(e[16], 0x1abcu);
    EXPECT_EQ(e[17], 1u);
    EXPECT_EQ(e[18], (12u << 6) | 30u);
    EXPECT_EQ(e[20], 2u);
    EXPECT_EQ(e[21], 0xabcdu);
    EXPECT_EQ(e[22], 0x1234u);
    EXPECT_EQ(e[23], 0x5678u);
    // stored, it opens on its lines
    d = OpenStored<CComponentTriggerDlg>(list, list->GetLastItem());
    EXPECT_EQ(driver::Text(d, 1006), c.component);
    EXPECT_FALSE(Shown(d, 1435));
    EXPECT_EQ(Sel(d, 1428), 2);
    EXPECT_EQ(Sel(d, 1433), 1);
    EXPECT_FALSE(Shown(d, 1436));
    EXPECT_EQ(driver::Text(d, 1430), "abcd");
    if (c.longForm) Picture(d, "fig0_20_stored");
    d->DestroyWindow();
  }
}

TEST_F(ComponentTriggerTest, StoredValuesTheListsDoNotHoldShowAsText) {
  CFigList* list = EnsembleList(20);
  // FIDCId 9 (not in the MCI); time present with CA id 3; a SUG not in the list
  CFigItem* fidc = Store(list, "051449000000");
  CFigItem* ca = Store(list, "09140300800008030000");
  CFigItem* sug = Store(list, "09140300200087654321");
  // The three texts are written by hand, so the codec has to accept them first; otherwise the
  // dialog would be tested on broken input.
  ASSERT_EQ(codec.Decode(fidc->Text()), 0);
  ASSERT_EQ(codec.Decode(ca->Text()), 0);
  ASSERT_EQ(codec.Decode(sug->Text()), 0);
  auto* d = OpenStored<CComponentTriggerDlg>(list, fidc);
  // A value without a line leaves the combo on "not defined", and the extra text 1435 shows what
  // the FIG really holds.
  EXPECT_EQ(Sel(d, 1006), 0);
  EXPECT_EQ(driver::Text(d, 1006), "(FIDCId not defined)");
  EXPECT_TRUE(Shown(d, 1435));
  EXPECT_EQ(driver::Text(d, 1435), "FIDCId= 09");
  ASSERT_TRUE(driver::Choose(d, 1006, 1));
  EXPECT_FALSE(Shown(d, 1435));
  ASSERT_TRUE(driver::Choose(d, 1006, 0));
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  EXPECT_EQ(LastBox(), kInvalidFidcIdText);
  EXPECT_TRUE(d->HasWindow());
  d = OpenStored<CComponentTriggerDlg>(list, ca);
  EXPECT_TRUE(Shown(d, 1428));
  // Id 3 has no line of its own, so the combo falls back to the first line, while the rest of the
  // FIG, such as SubCh 3, is still shown.
  EXPECT_EQ(Sel(d, 1428), 0);
  EXPECT_EQ(driver::Text(d, 1006), "SubCh= 03");
  d = OpenStored<CComponentTriggerDlg>(list, sug);
  EXPECT_TRUE(Shown(d, 1433));
  EXPECT_EQ(Sel(d, 1433), 0);
  EXPECT_TRUE(Shown(d, 1436));
  EXPECT_EQ(driver::Text(d, 1436), "87654321");
  ASSERT_TRUE(driver::Choose(d, 1433, 2));
  EXPECT_FALSE(Shown(d, 1436));
}

TEST_F(ComponentTriggerTest, ServerModeKeepsTheFocusOnOk) {
  doc.workMode = kWorkModeServer;
  auto* d = OpenNew<CComponentTriggerDlg>(20);
  ASSERT_TRUE(d->m_buttonOk);
  // No control may take the focus from OK here, unlike the dialogs with a list to look through.
  EXPECT_EQ(d->m_buttonOk->AllowedCount(), 0);
  EXPECT_FALSE(d->m_buttonOk->Allows(platform::FindControl(d, 1006)));
  EXPECT_FALSE(Shown(d, platform::IDCANCEL));
}

// ---- FIG 0/24 -----------------------------------------------------------------------------

using OeServicesTest = InfoDialogTest;

// One service with 20 EIds needs two FIGs. With a 16-bit SId, 4 of the 29 bytes are used before
// the EIds, so 12 of them at 2 bytes each fit (28 bytes), and a 13th would need 30. The remaining
// 8 go into the second FIG.
TEST_F(OeServicesTest, TwentyEIdsSplitOverTwoFigs) {
  auto* d = OpenNew<COeServicesDlg>(24);
  ASSERT_TRUE(d);
  EXPECT_TRUE(Enabled(d, 1048));
  EXPECT_FALSE(Checked(d, 1048));
  EXPECT_FALSE(Shown(d, 1160));
  EXPECT_TRUE(Shown(d, 1152));
  EXPECT_FALSE(Shown(d, 1151));
  // The service combo holds only services of the kind chosen by the box 1048: the 16-bit e123 is
  // there, the 32-bit e2c0b002 is not.
  EXPECT_NE(LineHolding(d, 1008, "e123"), -1);
  EXPECT_EQ(LineHolding(d, 1008, "e2c0b002"), -1);
  ASSERT_TRUE(driver::Choose(d, 1008, LineHolding(d, 1008, "e123")));
  EXPECT_EQ(driver::Text(d, 1153), "123");
  ASSERT_TRUE(driver::Choose(d, 1006, 1));
  ASSERT_TRUE(driver::Choose(d, 1164, 14));
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(driver::Type(d, 1165, Format("%x", 0x100 + i)));
    ASSERT_TRUE(driver::Click(d, 1162));
  }
  const auto lines = driver::Lines(d, 1161);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "e100");
  EXPECT_EQ(lines[19], "e113");
  // choosing a line shows its EId
  ASSERT_TRUE(driver::SelectLine(d, 1161, 3));
  EXPECT_EQ(driver::Text(d, 1165), "103");
  EXPECT_EQ(driver::Text(d, 1316).substr(0, 4), "e103");
  Picture(d, "fig0_24_new");
  ASSERT_TRUE(driver::Click(d, 1167));
  EXPECT_FALSE(d->HasWindow());
  CFigList* list = EnsembleList(24);
  const auto figs = Texts(list);
  ASSERT_EQ(figs.size(), 2u);
  // The number runs on across both FIGs, so the check proves that no EId is lost, doubled or out
  // of order at the split; it ends at e100 + 20 = e114.
  uint32_t eid = 0xe100;
  for (size_t k = 0; k < figs.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(codec.Decode(figs[k]), 0) << figs[k];
    const uint32_t* e = codec.Fig().fig0_24.entries[0];
    SCOPED_TRACE(figs[k]);
    EXPECT_EQ(e[3], 0xe123u);
    EXPECT_EQ(e[5], 1u);
    EXPECT_EQ(e[6], k == 0 ? 12u : 8u);
    for (uint32_t x = 0; x < e[6]; ++x, ++eid) EXPECT_EQ(test::Codec::Element(e, 18, 12, x), eid);
  }
  EXPECT_EQ(eid, 0xe114u);
  // stored: the service is fixed, the EIds are back, the first shown
  d = OpenStored<COeServicesDlg>(list, list->GetFirstItem());
  EXPECT_FALSE(Enabled(d, 1048));
  EXPECT_FALSE(Enabled(d, 1008));
  EXPECT_FALSE(Enabled(d, 1153));
  // Only the first FIG is opened, yet the dialog gathers the EIds of both, since the two describe
  // the same service.
  EXPECT_EQ(driver::Lines(d, 1161), lines);
  EXPECT_EQ(driver::Text(d, 1165), "100");
  EXPECT_EQ(driver::Text(d, 1153), "123");
  EXPECT_EQ(driver::Text(d, 1006).substr(0, 1), "1");
  // deleting the first line selects the new first line
  ASSERT_TRUE(driver::SelectLine(d, 1161, 0));
  ASSERT_TRUE(driver::Click(d, 1163));
  EXPECT_EQ(Sel(d, 1161), 0);
  EXPECT_EQ(driver::Lines(d, 1161)[0], "e101");
  ASSERT_TRUE(driver::Click(d, 1167));
  // The 19 EIds left are split afresh into 12 and 7, and the new FIGs replace the old ones instead
  // of adding to them.
  EXPECT_EQ(Texts(list).size(), 2u);
  ASSERT_EQ(codec.Decode(Texts(list)[1]), 0);
  EXPECT_EQ(codec.Fig().fig0_24.entries[0][6], 7u);
}

// Ticking 1048 switches to data services: the service combo is refilled, and the SId needs more
// room, so the fields for its upper part appear. The SId field then shows the last four digits,
// b002, where a programme service shows three.
TEST_F(OeServicesTest, ADataServiceTakesA32BitSId) {
  auto* d = OpenNew<COeServicesDlg>(24);
  ASSERT_TRUE(driver::Click(d, 1048));
  EXPECT_NE(LineHolding(d, 1008, "e2c0b002"), -1);
  EXPECT_EQ(LineHolding(d, 1008, "e123"), -1);
  EXPECT_TRUE(Shown(d, 1160));
  EXPECT_TRUE(Shown(d, 1151));
  EXPECT_FALSE(Shown(d, 1152));
  ASSERT_TRUE(driver::Choose(d, 1008, LineHolding(d, 1008, "e2c0b002")));
  EXPECT_EQ(driver::Text(d, 1153), "b002");
  // No EId has been added yet, so OK (1167 in this dialog) refuses and the input stays for the
  // next steps.
  ASSERT_TRUE(driver::Click(d, 1167));
  EXPECT_EQ(LastBox(), kEIdListEmptyText);
  EXPECT_TRUE(d->HasWindow());
  ASSERT_TRUE(driver::Choose(d, 1316, LineHolding(d, 1316, "e105")));
  EXPECT_EQ(driver::Text(d, 1165), "105");
  ASSERT_TRUE(driver::Click(d, 1162));
  EXPECT_EQ(driver::Lines(d, 1161), (std::vector<std::string>{"e105"}));
  ASSERT_TRUE(driver::Click(d, 1167));
  EXPECT_FALSE(d->HasWindow());
  CFigList* list = EnsembleList(24);
  ASSERT_EQ(Texts(list).size(), 1u);
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0) << Texts(list)[0];
  const uint32_t* e = codec.Fig().fig0_24.entries[0];
  // The codec gives the 32-bit SId in two halves of 16 bits, which are put together here.
  EXPECT_EQ(e[2] << 16 | e[3], 0xe2c0b002u);
  EXPECT_EQ(test::Codec::Element(e, 18, 12, 0), 0xe105u);
  d = OpenStored<COeServicesDlg>(list, list->GetFirstItem());
  EXPECT_TRUE(Checked(d, 1048));
  EXPECT_FALSE(Enabled(d, 1048));
  EXPECT_TRUE(Shown(d, 1160));
  EXPECT_TRUE(Shown(d, 1151));
  EXPECT_FALSE(Shown(d, 1152));
  EXPECT_EQ(driver::Text(d, 1153), "b002");
  EXPECT_EQ(driver::Text(d, 1165), "105");
  Picture(d, "fig0_24_stored");
  // a second record for the same SId is refused
  d->DestroyWindow();
  d = OpenNew<COeServicesDlg>(24);
  ASSERT_TRUE(driver::Click(d, 1048));
  ASSERT_TRUE(driver::Choose(d, 1008, LineHolding(d, 1008, "e2c0b002")));
  // An EId is added first, so that OK gets past the check for an empty list and the refusal comes
  // from the SId already in use.
  ASSERT_TRUE(driver::Click(d, 1162));
  ASSERT_TRUE(driver::Click(d, 1167));
  EXPECT_EQ(LastBox(), kKeyParameterDuplicateText);
  EXPECT_TRUE(d->HasWindow());
}

TEST_F(OeServicesTest, ServerModeLetsTheFocusGoToTheEIdList) {
  doc.workMode = kWorkModeServer;
  auto* d = OpenNew<COeServicesDlg>(24);
  EXPECT_TRUE(d->m_buttonOk->Allows(platform::FindControl(d, 1161)));
  // Choosing a line of the EId list is allowed in server mode, but typing into the EId field is
  // not.
  EXPECT_FALSE(d->m_buttonOk->Allows(platform::FindControl(d, 1165)));
  EXPECT_FALSE(Shown(d, 1168));
}

}  // namespace
}  // namespace vyd::figencoding::testing

namespace vyd::figencoding::testing {
namespace {

// ---- all eight: caption, the show-only look and the server-mode focus rule -----------------

using InfoDialogModesTest = InfoDialogTest;

TEST_F(InfoDialogModesTest, EachDialogHasItsCaptionLookAndFocusRule) {
  // The ids of the OK and cancel buttons differ between the dialogs, and so do the controls that
  // may have the focus in server mode; an empty list means that OK keeps it.
  struct Case {
    int key;
    const char* caption;
    int ok, cancel;
    std::vector<int> allowed;
    unsigned close;
  } cases[] = {
      {5, "Nelo: Service Component Language (0/5)", 1266, 1265, {}, 1059},
      {9, "Nelo: Country, Local Time Offset, Intern. Table (0/9)", 1305, 1306, {1307, 1302}, 1060},
      {13, "Nelo: User Application (0/13)", 1, 2, {1387}, 1045},
      {16, "Nelo: Programme Number (0/16)", 1, 2, {}, 1038},
      {17, "Nelo: Programme Type (0/17)", 1, 2, {}, 1037},
      {20, "Nelo: Service Component Trigger (0/20)", 1, 2, {}, 1046},
      {24, "Nelo: Other Ensemble Services (0/24)", 1167, 1168, {1161}, 1065},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The mode is set before each opening, because the dialog takes its buttons from it: "Close"
    // alone in show mode, "OK" alone in server mode, and "OK" with cancel in coding mode.
    doc.workMode = kWorkModeShow;
    view->OpenNewFigDialog(c.key);
    // The view keeps one dialog object for each key and opens its window again, so this pointer
    // serves for all three modes.
    CFigDialog* d = view->FigDialog(c.key);
    ASSERT_TRUE(d && d->HasWindow());
    EXPECT_EQ(d->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(d->CloseMessage(), c.close);
    EXPECT_EQ(driver::Text(d, c.ok), "Close");
    EXPECT_FALSE(Shown(d, c.cancel));
    // show mode codes nothing: Close ends the dialog
    ASSERT_TRUE(driver::Click(d, c.ok));
    EXPECT_FALSE(d->HasWindow());
    EXPECT_FALSE(d->EncodeRanOnLastOk());
    doc.workMode = kWorkModeServer;
    view->OpenNewFigDialog(c.key);
    ASSERT_TRUE(d->HasWindow());
    EXPECT_EQ(driver::Text(d, c.ok), "OK");
    EXPECT_FALSE(Shown(d, c.cancel));
    ASSERT_TRUE(d->m_buttonOk);
    // The count together with the check of each id shows that the listed controls are allowed and
    // no others.
    EXPECT_EQ(d->m_buttonOk->AllowedCount(), static_cast<int>(c.allowed.size()));
    for (int id : c.allowed) EXPECT_TRUE(d->m_buttonOk->Allows(platform::FindControl(d, id))) << id;
    EXPECT_FALSE(d->m_buttonOk->Allows(nullptr));
    d->DestroyWindow();
    doc.workMode = kWorkModeCoding;
    view->OpenNewFigDialog(c.key);
    EXPECT_EQ(driver::Text(d, c.ok), "OK");
    EXPECT_TRUE(Shown(d, c.cancel));
    // Cancel must end the dialog even though nothing valid has been entered.
    ASSERT_TRUE(driver::Click(d, c.cancel));
    EXPECT_FALSE(d->HasWindow());
  }
}

}  // namespace
}  // namespace vyd::figencoding::testing
