// The FIG 0/5, 0/9, 0/10 and 0/16 dialogs as the operator drives them: the edge cases of
// their controls, the refusals with their messages (the dialog stays open with its input),
// pictures of each dialog new and stored, and every coded FIG read back by the codec.
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "common/Format.h"
#include "figencoding/model/coders/LanguageLinkingLtoCoders.h"
#include "figencoding/model/coders/TriggerDateCoders.h"
#include "figencoding/ui/dialogs/ComponentLanguageDlg.h"
#include "figencoding/ui/dialogs/CountryLtoDlg.h"
#include "figencoding/ui/dialogs/DateTimeDlg.h"
#include "figencoding/ui/dialogs/ProgrammeNumberDlg.h"
#include "figencoding/ui/tests/InfoDialogsTestSupport.h"

namespace vyd::figencoding::testing {
namespace {

// ---- FIG 0/5 ------------------------------------------------------------------------------

using ComponentLanguageTest = InfoDialogTest;

TEST_F(ComponentLanguageTest, ANewDialogOpensOnStreamModeAndGerman) {
  auto* d = OpenNew<CComponentLanguageDlg>(5);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle().toStdString(), "Nelo: Service Component Language (0/5)");
  EXPECT_TRUE(Checked(d, 1255));
  EXPECT_EQ(driver::Entries(d, 1096), (std::vector<std::string>{"(Subch not defined)", "3", "4"}));
  EXPECT_EQ(Sel(d, 1096), 0);
  EXPECT_TRUE(Shown(d, 1258));
  EXPECT_FALSE(Shown(d, 1259));
  EXPECT_FALSE(Shown(d, 1260));
  EXPECT_EQ(Sel(d, 1264), 8);
  EXPECT_EQ(driver::Text(d, 1264), "German");
  EXPECT_EQ(driver::Text(d, 1268), "08");
  EXPECT_TRUE(Checked(d, 1263));
  EXPECT_TRUE(Shown(d, 1264));
  EXPECT_FALSE(Shown(d, 1267));
  Picture(d, "fig0_5_new");
}

TEST_F(ComponentLanguageTest, TheTypedCodeChoosesTheList) {
  struct Case {
    std::vector<const char*> typed;
    bool european;
    int europeanLine, otherLine;
    const char* code;
  } cases[] = {
      {{"7F"}, false, 8, 0, "7f"},          // Amharic, the other list
      {{"7F", "05"}, true, 5, 0, "05"},     // back to Welsh
      {{"30"}, false, 8, -1, "30"},         // no line of the other list; the code stays as typed
      {{"40"}, false, 8, 59, "40"},         // background sound
      {{"2b"}, true, 43, -1, "2b"},         // Walloon
      {{"zz"}, true, 8, -1, "zz"},          // an invalid text changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.back());
    auto* d = OpenNew<CComponentLanguageDlg>(5);
    ASSERT_TRUE(d);
    for (const char* code : c.typed) ASSERT_TRUE(driver::Type(d, 1268, code));
    EXPECT_EQ(Checked(d, 1263), c.european);
    EXPECT_EQ(Shown(d, 1264), c.european);
    EXPECT_EQ(Shown(d, 1269), c.european);
    EXPECT_EQ(Shown(d, 1267), !c.european);
    EXPECT_EQ(Shown(d, 1270), !c.european);
    EXPECT_EQ(Sel(d, 1264), c.europeanLine);
    EXPECT_EQ(Sel(d, 1267), c.otherLine);
    // A code that has a line is rewritten in its two-digit lower-case form, so "7F" reads back as
    // "7f". A text without a line, such as "zz", stays in the field.
    EXPECT_EQ(driver::Text(d, 1268), c.code);
    // The window has to be gone before the next case opens its own dialog, or the typed state
    // would carry over.
    ASSERT_TRUE(driver::Click(d, 1265));  // Cancel
    EXPECT_FALSE(d->HasWindow());
  }
}

// All three kinds are stored into the same list in the order of the cases. The part after the loop
// depends on that order: the first item is the SCId entry and the second the FIDCId entry.
TEST_F(ComponentLanguageTest, EachKindListsItsComponentsAndCodesItsFig) {
  struct Case {
    int radio;
    std::vector<std::string> lines;
    int caption;
    const char* id;
    const char* code;
    // ls is 1 for the long form, which carries a 12-bit SCId, and 0 for the short form, which
    // carries the fic flag and the sub-channel or FIDCId number. Ids are hexadecimal, so "1a3" has
    // to come back as 0x1a3.
    uint32_t ls, fic, subch, scid, language;
  } cases[] = {
      {1457, {"(SCId not defined)", "1a3", "2b0"}, 1260, "1a3", "09", 1, 0, 0, 0x1a3, 9},
      {1256, {"(FIDCId not defined)", "7"}, 1259, "7", "7f", 0, 1, 7, 0, 0x7f},
      {1255, {"(Subch not defined)", "3", "4"}, 1258, "4", "0a", 0, 0, 4, 0, 10},
  };
  CFigList* list = ServiceList(5);
  ASSERT_TRUE(list);
  size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    auto* d = OpenNew<CComponentLanguageDlg>(5);
    ASSERT_TRUE(driver::Click(d, c.radio));
    EXPECT_EQ(driver::Entries(d, 1096), c.lines);
    EXPECT_EQ(Sel(d, 1096), 0);
    // Exactly one of the three captions may be visible, the one that belongs to the clicked radio
    // button.
    for (int caption : {1258, 1259, 1260}) EXPECT_EQ(Shown(d, caption), caption == c.caption);
    ASSERT_TRUE(driver::ChooseText(d, 1096, c.id));
    ASSERT_TRUE(driver::Type(d, 1268, c.code));
    ASSERT_TRUE(driver::Click(d, 1266));
    EXPECT_FALSE(d->HasWindow());
    // OK has to append one FIG. The growing count also ensures that back() is the FIG of this case
    // and not one left by an earlier case.
    ASSERT_EQ(Texts(list).size(), ++n);
    ASSERT_EQ(codec.Decode(Texts(list).back()), 0) << Texts(list).back();
    // Words of a decoded FIG 0/5 entry as used here: 2 is the long/short flag, 3 the fic flag, 4
    // the short id, 5 the language and 7 the SCId.
    const uint32_t* e = codec.Fig().fig0_5.entries[0];
    EXPECT_EQ(e[2], c.ls);
    // The two forms fill different words, so the words of the unused form are not compared.
    if (c.ls) {
      EXPECT_EQ(e[7], c.scid);
    } else {
      EXPECT_EQ(e[3], c.fic);
      EXPECT_EQ(e[4], c.subch);
    }
    EXPECT_EQ(e[5], c.language);
  }
  // a stored FIG opens with its kind, component and language
  auto* d = OpenStored<CComponentLanguageDlg>(list, list->GetFirstItem());
  EXPECT_TRUE(Checked(d, 1457));
  EXPECT_EQ(driver::Text(d, 1096), "1a3");
  EXPECT_EQ(driver::Text(d, 1268), "09");
  EXPECT_EQ(driver::Text(d, 1264), "English");
  Picture(d, "fig0_5_stored");
  // a FIDCId that the MCI no longer has leaves the "not defined" line
  d = OpenStored<CComponentLanguageDlg>(list, list->GetFirstItem()->GetNext());
  EXPECT_TRUE(Checked(d, 1256));
  EXPECT_EQ(driver::Text(d, 1096), "7");
  // Language 7f is in the other list, so opening the stored FIG has to untick the European choice
  // by itself, as typing the code does.
  EXPECT_FALSE(Checked(d, 1263));
  EXPECT_EQ(driver::Text(d, 1267), "Amharic");
}

// No component is chosen, so the box still reads "(Subch not defined)". That text is no number,
// and the coder answers with the illegal characters message. The language typed before must
// survive the refusal, and the list must stay empty.
TEST_F(ComponentLanguageTest, ARefusedIdKeepsTheDialogAndItsInput) {
  auto* d = OpenNew<CComponentLanguageDlg>(5);
  ASSERT_TRUE(driver::Type(d, 1268, "05"));
  ASSERT_TRUE(driver::Click(d, 1266));
  EXPECT_TRUE(d->HasWindow());
  EXPECT_EQ(LastBox(), "Value 'SubChId/ FICDId' contains illegal characters !");
  EXPECT_EQ(driver::Text(d, 1268), "05");
  EXPECT_TRUE(Texts(ServiceList(5)).empty());
}

// ---- FIG 0/9 ------------------------------------------------------------------------------

using CountryLtoTest = InfoDialogTest;

// The third byte holds the LTO in its low six bits: bit 5 is the sign and the five bits below
// count half hours. 0x23 is sign plus 3, so -1.5 hours; 0x3f is sign plus 31, so -15.5. In 0x44,
// bit 6 sets the "unique" choice and the rest is 4, so 2 hours. The last byte is the table number,
// one higher than the selected line.
TEST_F(CountryLtoTest, AStoredLtoOpensInHours) {
  struct Case {
    const char* fig;
    const char* hours;
    int unique, table;
    const char* ecc;
  } cases[] = {
      {"040923e001", "-1.5", 0, 0, "E0 Germany"},
      {"040944e102", "2", 1, 1, "E1 Austria, Greece"},
      {"04093fe001", "-15.5", 0, 0, "E0 Germany"},
  };
  CFigList* list = EnsembleList(9);
  ASSERT_TRUE(list);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fig);
    // Each case needs its FIG to be the single entry, because the list takes one FIG 0/9.
    list->Clear();
    CFigItem* item = Store(list, c.fig);
    auto* d = OpenStored<CCountryLtoDlg>(list, item);
    // A stored value is shown even when OK would not accept it as typed input: -15.5 appears here,
    // while TheLimitsOfSIdsAndSubFields has 13 refused as out of range.
    EXPECT_EQ(driver::Text(d, 1281), c.hours);
    EXPECT_EQ(Sel(d, 1278), c.unique);
    EXPECT_EQ(Sel(d, 1284), c.table);
    EXPECT_EQ(driver::Text(d, 1287), c.ecc);
    EXPECT_FALSE(Shown(d, 1307));
    EXPECT_FALSE(Shown(d, 1277));
  }
  // a stored C/N flag goes back into the re-coded FIG
  list->Clear();
  // The second byte 0x89 is extension 9 with the C/N bit 0x80 set. No control is changed before
  // OK, so the re-coded text has to be identical, and it replaces the stored FIG instead of being
  // added next to it.
  CFigItem* item = Store(list, "048923e001");
  auto* d = OpenStored<CCountryLtoDlg>(list, item);
  EXPECT_EQ(d->m_bContinuation, 1);
  ASSERT_TRUE(driver::Click(d, 1305));
  EXPECT_FALSE(d->HasWindow());
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"048923e001"}));
}

// Follows a sub-field through its stages: a chosen service fills the reference field, 1300 puts
// its SId into the scratch list 1302, and 1304 turns the scratch list and the LTO in 1292 into one
// line of the sub-field list 1307. OK then codes the lines of 1307.
TEST_F(CountryLtoTest, TwoProgrammeServicesMakeOneSubField) {
  auto* d = OpenNew<CCountryLtoDlg>(9);
  EXPECT_FALSE(Shown(d, 1307));
  EXPECT_EQ(driver::Text(d, 1287), "E0 Germany");
  EXPECT_EQ(Sel(d, 1278), 0);
  ASSERT_TRUE(driver::Click(d, 1279));
  EXPECT_TRUE(Shown(d, 1307));
  EXPECT_TRUE(Shown(d, 1289));
  EXPECT_FALSE(Shown(d, 1295));
  EXPECT_TRUE(Shown(d, 1290));
  EXPECT_FALSE(Shown(d, 1291));
  for (const char* sid : {"d123", "d456"}) {
    ASSERT_TRUE(driver::Choose(d, 1309, LineHolding(d, 1309, sid)));
    // The reference field shows the SId without its country digit, so d123 becomes "123".
    EXPECT_EQ(driver::Text(d, 1299), std::string(sid).substr(1));
    ASSERT_TRUE(driver::Click(d, 1300));
  }
  EXPECT_EQ(driver::Lines(d, 1302), (std::vector<std::string>{"d123", "d456"}));
  // A plus sign and a decimal comma are accepted on input. When the sub-field is chosen again, the
  // same offset reads "1".
  ASSERT_TRUE(driver::Type(d, 1292, "+1,0"));
  ASSERT_TRUE(driver::Click(d, 1304));
  // In 82e0d123d456 the first byte 0x82 has the number of services, 2, in its top two bits and the
  // LTO, 2 half hours, in the low six. The ECC e0 and the two 16-bit SIds follow.
  EXPECT_EQ(driver::Lines(d, 1307), (std::vector<std::string>{"82e0d123d456"}));
  EXPECT_TRUE(driver::Lines(d, 1302).empty());
  // the sub-field shows again when chosen
  ASSERT_TRUE(driver::SelectLine(d, 1307, 0));
  EXPECT_EQ(driver::Lines(d, 1302), (std::vector<std::string>{"d123", "d456"}));
  EXPECT_EQ(driver::Text(d, 1292), "1");
  ASSERT_TRUE(driver::Type(d, 1281, "-2.5"));
  ASSERT_TRUE(driver::Choose(d, 1284, 1));
  Picture(d, "fig0_9_new");
  ASSERT_TRUE(driver::Click(d, 1305));
  EXPECT_FALSE(d->HasWindow());
  CFigList* list = EnsembleList(9);
  ASSERT_EQ(Texts(list).size(), 1u);
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0) << Texts(list)[0];
  // The ensemble part sits in words 0 to 4. From there on each sub-field value has its own block,
  // so the first sub-field's service count is word 5, its LTO word 14, its ECC word 23 and its
  // SIds start at word 68.
  const uint32_t* w = codec.Fig().fig0_9;
  EXPECT_EQ(w[0], 1u);                // extended field
  // 32 is the sign bit and 5 counts half hours, the same six-bit form the sub-field LTO uses.
  EXPECT_EQ(w[2], 32u + 5u);          // -2.5 hours
  EXPECT_EQ(w[3], 0xe0u);
  EXPECT_EQ(w[4], 2u);                // the North American table
  EXPECT_EQ(w[5], 2u);                // two services
  EXPECT_EQ(w[14], 2u);               // +1 hour
  EXPECT_EQ(w[23], 0xe0u);
  EXPECT_EQ(w[68], 0xd123u);
  EXPECT_EQ(w[69], 0xd456u);
  // stored: the sub-field and its services are back
  d = OpenStored<CCountryLtoDlg>(list, list->GetFirstItem());
  EXPECT_EQ(driver::Text(d, 1281), "-2.5");
  EXPECT_TRUE(Checked(d, 1279));
  EXPECT_EQ(driver::Lines(d, 1307), (std::vector<std::string>{"82e0d123d456"}));
  EXPECT_EQ(driver::Lines(d, 1302), (std::vector<std::string>{"d123", "d456"}));
  // Opening also selects the first SId of the sub-field in the service box, so the service fields
  // match what the lists show.
  EXPECT_EQ(LineHolding(d, 1309, "d123"), Sel(d, 1309));
  Picture(d, "fig0_9_stored");
  // a second new FIG 0/9 is refused and the dialog closes
  d->DestroyWindow();
  d = OpenNew<CCountryLtoDlg>(9);
  ASSERT_TRUE(driver::Type(d, 1281, "1"));
  ASSERT_TRUE(driver::Click(d, 1305));
  // This refusal differs from the value errors: the window closes although nothing was stored, so
  // the input is lost and the list still holds its one FIG.
  EXPECT_EQ(LastBox(), kOnlyOneFig09Text);
  EXPECT_FALSE(d->HasWindow());
  EXPECT_EQ(Texts(list).size(), 1u);
}

// One dialog goes through all the limits, and each step builds on the lists left by the one
// before. A step moved or removed changes the counts and selections expected further down.
TEST_F(CountryLtoTest, TheLimitsOfSIdsAndSubFields) {
  auto* d = OpenNew<CCountryLtoDlg>(9);
  ASSERT_TRUE(driver::Click(d, 1279));
  // an empty SId list
  ASSERT_TRUE(driver::Type(d, 1292, "1"));
  ASSERT_TRUE(driver::Click(d, 1304));
  EXPECT_EQ(LastBox(), kSIdListEmptyText);
  // three SIds at most
  for (const char* sid : {"d123", "d456", "d123", "d456"}) {
    ASSERT_TRUE(driver::Choose(d, 1309, LineHolding(d, 1309, sid)));
    ASSERT_TRUE(driver::Click(d, 1300));
  }
  EXPECT_EQ(LastBox(), kTooManySIdsText);
  EXPECT_EQ(driver::Lines(d, 1302).size(), 3u);
  // a bad reference
  ASSERT_TRUE(driver::SelectLine(d, 1302, 2));
  ASSERT_TRUE(driver::Click(d, 1301));
  // Deleting the last line moves the selection to the line above it, so a further delete has a
  // line to act on.
  EXPECT_EQ(Sel(d, 1302), 1);
  // A programme service has 16 bits, four of them the country, which leaves three hexadecimal
  // digits for the reference. "fffff" is valid hexadecimal but exceeds fff, hence "too high" and
  // not "illegal characters".
  ASSERT_TRUE(driver::Type(d, 1299, "fffff"));
  ASSERT_TRUE(driver::Click(d, 1300));
  EXPECT_EQ(LastBox(), "Value 'Service Reference' is too high !");
  EXPECT_EQ(driver::Lines(d, 1302).size(), 2u);
  // a sub-field LTO out of the raster
  ASSERT_TRUE(driver::Type(d, 1292, "1.3"));
  ASSERT_TRUE(driver::Click(d, 1304));
  EXPECT_EQ(LastBox(), kLtoRasterText);
  EXPECT_TRUE(driver::Lines(d, 1307).empty());
  // a data service among programme services is refused with the warning
  ASSERT_TRUE(driver::Choose(d, 1309, LineHolding(d, 1309, "e1c0a001")));
  // With no sub-field listed yet, choosing a data service ticks "Data Services" by itself and
  // swaps the visible service fields. The scratch list still holds two programme SIds, and these
  // are what makes the following insert fail.
  EXPECT_TRUE(Checked(d, 1276));
  EXPECT_TRUE(Shown(d, 1295));
  EXPECT_TRUE(Shown(d, 1313));
  EXPECT_FALSE(Shown(d, 1298));
  ASSERT_TRUE(driver::Click(d, 1300));
  EXPECT_EQ(LastBox(), kEitherProgrammeOrDataText);
  EXPECT_EQ(driver::Lines(d, 1302).size(), 2u);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(driver::SelectLine(d, 1302, 0));
    ASSERT_TRUE(driver::Click(d, 1301));
  }
  EXPECT_TRUE(driver::Lines(d, 1302).empty());
  // (choosing an SId line showed that SId in the service fields)
  EXPECT_EQ(Sel(d, 1309), LineHolding(d, 1309, "d456"));
  EXPECT_EQ(driver::Text(d, 1299), "456");
  // The service has to be chosen anew, since selecting d456 for deletion overwrote the service
  // fields. A data SId is 32 bits: ECC e1, country c and a 20-bit reference 0a001, shown without
  // its leading zero.
  ASSERT_TRUE(driver::Choose(d, 1309, LineHolding(d, 1309, "e1c0a001")));
  EXPECT_EQ(driver::Text(d, 1299), "a001");
  // five data sub-fields of one SId are 50 characters; a sixth is refused
  ASSERT_TRUE(driver::Type(d, 1292, "0"));
  // Each accepted sub-field empties the scratch list, so the SId has to be inserted again before
  // every 1304.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(driver::Click(d, 1300));
    ASSERT_TRUE(driver::Click(d, 1304));
  }
  EXPECT_EQ(LastBox(), kSubfieldListFullText);
  const auto subfields = driver::Lines(d, 1307);
  ASSERT_EQ(subfields.size(), 5u);
  // 0x40 is one service with LTO 0. That byte and the 4-byte SId make 10 hexadecimal digits, so
  // five lines reach 50.
  EXPECT_EQ(subfields[0], "40e1c0a001");
  // The refused sixth sub-field leaves its SId in the scratch list, whereas an accepted one would
  // have emptied it.
  EXPECT_EQ(driver::Lines(d, 1302), (std::vector<std::string>{"e1c0a001"}));
  // choosing a programme service with data sub-fields listed warns
  boxes.Clear();
  ASSERT_TRUE(driver::Choose(d, 1309, LineHolding(d, 1309, "d123")));
  EXPECT_EQ(LastBox(), kEitherProgrammeOrDataText);
  // The data service is chosen again so that the service box matches the listed kind before OK is
  // tried.
  ASSERT_TRUE(driver::Choose(d, 1309, LineHolding(d, 1309, "e1c0a001")));
  // OK with a bad ensemble LTO keeps the dialog and its lists
  boxes.Clear();
  ASSERT_TRUE(driver::Type(d, 1281, "13"));
  ASSERT_TRUE(driver::Click(d, 1305));
  EXPECT_EQ(LastBox(), kLtoRangeText);
  EXPECT_TRUE(d->HasWindow());
  EXPECT_EQ(driver::Lines(d, 1307).size(), 5u);
  ASSERT_TRUE(driver::Type(d, 1281, "0"));
  ASSERT_TRUE(driver::Click(d, 1305));
  EXPECT_FALSE(d->HasWindow());
  ASSERT_EQ(codec.Decode(Texts(EnsembleList(9))[0]), 0);
  EXPECT_EQ(codec.Fig().fig0_9[5], 1u);
  // The codec returns a 32-bit SId in two halves: the upper 16 bits e1c0 in word 32 and the lower
  // a001 in word 68.
  EXPECT_EQ(codec.Fig().fig0_9[32] << 16 | codec.Fig().fig0_9[68], 0xe1c0a001u);
}

// Sub-fields take only ids of the ensemble's services, each at its own width: a programme
// service chosen while data sub-fields are listed (the check stays on "Data Services") gives
// no 32-bit id made of its 16 bits, and an id typed that is no service's is refused; the
// stored FIG holds the data service alone.
TEST_F(CountryLtoTest, MixedSubFieldsStoreOnlyIdsOfServicesAtTheirWidth) {
  auto* d = OpenNew<CCountryLtoDlg>(9);
  ASSERT_TRUE(driver::Type(d, 1281, "1"));
  ASSERT_TRUE(driver::Type(d, 1292, "2"));
  ASSERT_TRUE(driver::Click(d, 1279));
  ASSERT_TRUE(driver::Choose(d, 1309, LineHolding(d, 1309, "e1c0a001")));
  ASSERT_TRUE(driver::Click(d, 1300));
  ASSERT_TRUE(driver::Click(d, 1304));
  // 0x44 is one service in the top two bits and 4 half hours, the 2 hours typed above. A data
  // sub-field has no separate ECC byte, because e1 is already the top of the SId.
  ASSERT_EQ(driver::Lines(d, 1307), (std::vector<std::string>{"44e1c0a001"}));
  // the programme service d123: the warning, and the check stays with the listed kind
  boxes.Clear();
  ASSERT_TRUE(driver::Choose(d, 1309, LineHolding(d, 1309, "d123")));
  EXPECT_EQ(LastBox(), kEitherProgrammeOrDataText);
  EXPECT_TRUE(Checked(d, 1276));
  EXPECT_EQ(driver::Text(d, 1299), "123");
  // The choice and the insert give the same message. Without this clear, the second check would
  // pass on the box left by the first.
  boxes.Clear();
  ASSERT_TRUE(driver::Click(d, 1300));
  EXPECT_EQ(LastBox(), kEitherProgrammeOrDataText);
  EXPECT_TRUE(driver::Lines(d, 1302).empty());
  // the same digits typed as a data service id: no service has it
  ASSERT_TRUE(driver::Choose(d, 1309, 0));  // no service: the check is cleared
  ASSERT_TRUE(driver::Click(d, 1276));
  EXPECT_TRUE(Checked(d, 1276));
  boxes.Clear();
  ASSERT_TRUE(driver::Type(d, 1299, "00123"));
  ASSERT_TRUE(driver::Click(d, 1300));
  // The expected id is built from what the fields show: two ECC digits, one country digit and the
  // five-digit reference, eight in all. The boxes show upper-case digits while the message has
  // lower-case ones, so the text is lowered next. The cast to unsigned char is needed because
  // tolower is undefined for negative values.
  std::string typed = driver::Text(d, 1295).substr(0, 2) + driver::Text(d, 1297).substr(0, 1) + "00123";
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(LastBox(), Format(kNoServiceOfSIdText, typed.c_str()));
  EXPECT_TRUE(driver::Lines(d, 1302).empty());
  // The refused id must not have reached the scratch list. Trying to make a sub-field proves it
  // with the empty list message.
  ASSERT_TRUE(driver::Click(d, 1304));
  EXPECT_EQ(LastBox(), kSIdListEmptyText);
  // a data service of the list is taken
  ASSERT_TRUE(driver::Choose(d, 1309, LineHolding(d, 1309, "e1c0a001")));
  ASSERT_TRUE(driver::Click(d, 1300));
  ASSERT_TRUE(driver::Click(d, 1304));
  // The same service may appear in two sub-fields; duplicates are not merged.
  ASSERT_EQ(driver::Lines(d, 1307), (std::vector<std::string>{"44e1c0a001", "44e1c0a001"}));
  Picture(d, "fig0_9_mixed");
  ASSERT_TRUE(driver::Click(d, 1305));
  ASSERT_FALSE(d->HasWindow()) << LastBox();
  const auto texts = Texts(EnsembleList(9));
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_EQ(codec.Decode(texts[0]), 0) << texts[0];
  EXPECT_NE(codec.Record().headerFlags & 2, 0u);  // P/D: data services
  const uint32_t* w = codec.Fig().fig0_9;
  EXPECT_EQ(w[0], 1u);
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(w[5 + k], 1u);
    EXPECT_EQ(w[14 + k], 4u);
    EXPECT_EQ(w[32 + 4 * k] << 16 | w[68 + 4 * k], 0xe1c0a001u);
  }
  // That makes 15 bytes, or 30 hexadecimal digits. A programme SId coded at the wrong width or an
  // extra sub-field would change the length even if the compared words matched.
  EXPECT_EQ(texts[0].size(), 2u * (1 + 4 + 2 * 5));  // header, ensemble part, two sub-fields of one data SId
}

// The coded FIG 0/9 read back: P/D in the header, the ensemble part, and per sub-field its
// number of services, LTO, ECC (programme services) and SIds.
struct SubfieldBack {
  // lto is in half hours, so 4 stands for the "2" typed. ecc is not compared for data services,
  // where it is part of the SId, and is left 0 in those cases.
  uint32_t services, lto, ecc;
  std::vector<uint32_t> sids;
};
// A failed ASSERT in here returns from this helper alone, and the calling test goes on with its
// next case. The trace carries the FIG text so that such a failure can be matched to its case.
void ExpectFig09(test::Codec& codec, const std::string& fig, bool pd, const std::vector<SubfieldBack>& subfields) {
  SCOPED_TRACE(fig);
  ASSERT_EQ(codec.Decode(fig), 0);
  // The first byte holds the FIG type in its top three bits and the length in the other five. For
  // type 0 the whole byte is therefore the number of bytes after it: 040923e001 has five bytes and
  // starts with 04.
  EXPECT_EQ(static_cast<size_t>(HexValueAt(fig, 0, 2)), fig.size() / 2 - 1);
  EXPECT_EQ((codec.Record().headerFlags & 2) != 0, pd);
  const uint32_t* w = codec.Fig().fig0_9;
  EXPECT_EQ(w[0], subfields.empty() ? 0u : 1u);
  EXPECT_EQ(w[3], 0xe0u);
  for (size_t k = 0; k < subfields.size(); ++k) {
    const SubfieldBack& f = subfields[k];
    EXPECT_EQ(w[5 + k], f.services) << k;
    EXPECT_EQ(w[14 + k], f.lto) << k;
    if (!pd) {
      EXPECT_EQ(w[23 + k], f.ecc) << k;
    }
    // Guards the loop below: the expectation itself must list as many SIds as it claims services.
    ASSERT_EQ(f.sids.size(), f.services);
    for (size_t j = 0; j < f.sids.size(); ++j) {
      // Each sub-field has room for four SIds in the word blocks. The first SId of the second
      // sub-field is at 4, so its upper half is in word 36 and its lower half in word 72.
      const size_t at = 4 * k + j;
      const uint32_t sid = pd ? (w[32 + at] << 16 | w[68 + at]) : w[68 + at];
      EXPECT_EQ(sid, f.sids[j]) << k << "/" << j;
    }
  }
}

// The P/D bit has to follow the sub-fields that are coded, not the last click on the check box.
// Take "ext p sub d sub": choosing the data service warns, its insert is refused, and the second
// "sub" finds an empty scratch list. The last message is therefore kSIdListEmptyText and the one
// programme sub-field is coded with P/D 0.
TEST_F(CountryLtoTest, PdAlwaysMatchesTheSubFieldsItIsCodedWith) {
  // steps: "ext" the extended field, "p" and "d" an SId of d123 or of e1c0a001 into the
  // scratch list, "check" a click on "Data Services", "sub" the sub-field insert, "del" the
  // first sub-field's Del (choosing it puts its SIds into the scratch list), "clear" the
  // scratch list emptied
  struct Case {
    std::vector<std::string> steps;
    bool pd;
    std::vector<SubfieldBack> subfields;
    const char* box;  // the last message shown, or null
  } cases[] = {
      // tick "Data Services" after a programme SId: the sub-field unticks it, P/D follows
      {{"ext", "p", "check", "sub"}, false, {{1, 4, 0xe0, {0xd123}}}, nullptr},
      {{"ext", "d", "sub"}, true, {{1, 4, 0, {0xe1c0a001}}}, nullptr},
      {{"ext", "d", "d", "sub", "d", "sub"}, true, {{2, 4, 0, {0xe1c0a001, 0xe1c0a001}}, {1, 4, 0, {0xe1c0a001}}}, nullptr},
      {{"ext", "p", "p", "p", "sub", "p", "sub"}, false,
       {{3, 4, 0xe0, {0xd123, 0xd123, 0xd123}}, {1, 4, 0xe0, {0xd123}}}, nullptr},
      // a sub-field listed: the check keeps to its kind
      {{"ext", "p", "sub", "check"}, false, {{1, 4, 0xe0, {0xd123}}}, kEitherProgrammeOrDataText},
      {{"ext", "d", "sub", "check"}, true, {{1, 4, 0, {0xe1c0a001}}}, kEitherProgrammeOrDataText},
      // a sub-field of the other kind is refused; deleting the last one frees the kind
      // (the data service's choice warns and keeps the programme kind: its SId is refused)
      {{"ext", "p", "sub", "d", "sub"}, false, {{1, 4, 0xe0, {0xd123}}}, kSIdListEmptyText},
      {{"ext", "p", "sub", "del", "clear", "d", "sub"}, true, {{1, 4, 0, {0xe1c0a001}}}, nullptr},
      {{"ext", "d", "sub", "del", "clear", "check", "p", "sub"}, false, {{1, 4, 0xe0, {0xd123}}}, nullptr},
      // without the extended field nothing is listed and P/D keeps the check
      {{"ext", "check", "ext"}, true, {}, nullptr},
      {{}, false, {}, nullptr},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& step : c.steps) name += step + " ";
    SCOPED_TRACE(name);
    // Every case stores a new FIG 0/9, and a second one in the list would be refused. The boxes
    // are emptied too, so that a case expecting no message is not met by one from the case before.
    EnsembleList(9)->Clear();
    boxes.Clear();
    auto* d = OpenNew<CCountryLtoDlg>(9);
    ASSERT_TRUE(driver::Type(d, 1281, "1"));
    ASSERT_TRUE(driver::Type(d, 1292, "2"));
    for (const std::string& step : c.steps) {
      if (step == "ext") {
        ASSERT_TRUE(driver::Click(d, 1279));
      } else if (step == "p" || step == "d") {
        ASSERT_TRUE(driver::Choose(d, 1309, LineHolding(d, 1309, step == "p" ? "d123" : "e1c0a001")));
        ASSERT_TRUE(driver::Click(d, 1300));
      } else if (step == "check") {
        ASSERT_TRUE(driver::Click(d, 1276));
      } else if (step == "sub") {
        ASSERT_TRUE(driver::Click(d, 1304));
      } else if (step == "clear") {
        while (!driver::Lines(d, 1302).empty()) {
          ASSERT_TRUE(driver::SelectLine(d, 1302, 0));
          ASSERT_TRUE(driver::Click(d, 1301));
        }
      } else {
        // Handles "del", and by the form of the chain any other step name too. A misspelled step
        // in the table would end up here, not be reported as unknown.
        ASSERT_TRUE(driver::SelectLine(d, 1307, 0));
        ASSERT_TRUE(driver::Click(d, 1303));
      }
    }
    // Compared before OK, while the controls still exist. Cases without sub-fields are left to the
    // P/D bit of the coded FIG.
    if (!c.subfields.empty()) {
      EXPECT_EQ(Checked(d, 1276), c.pd);
    }
    EXPECT_EQ(LastBox(), c.box ? c.box : "");
    ASSERT_TRUE(driver::Click(d, 1305));
    ASSERT_FALSE(d->HasWindow()) << LastBox();
    const auto texts = Texts(EnsembleList(9));
    ASSERT_EQ(texts.size(), 1u);
    ExpectFig09(codec, texts[0], c.pd, c.subfields);
  }
}

// The coder is called without the dialog, since the dialog's own checks would keep such mixed
// lines from being listed. The line's length tells the kinds apart: a single programme service
// takes 8 digits (count and LTO, ECC, 16-bit SId), a single data service 10 (count and LTO, 32-bit
// SId). 44e0d1 with 6 digits fits neither, and 04e0 has a service count of 0.
TEST_F(CountryLtoTest, TheCoderRefusesSubFieldsOfTheOtherKind) {
  struct Case {
    bool pd;
    std::vector<std::string> lines;
    std::string message;
  } cases[] = {
      {false, {"4ae0c001", "40e1c0a001"}, kProgrammeOrDataServicesText},
      {true, {"40e1c0a001", "4ae0c001"}, kProgrammeOrDataServicesText},
      {true, {"44e0d123"}, kProgrammeOrDataServicesText},  // P/D 1 with a 16-bit SId
      {false, {"44e0d1"}, "Subfield '44e0d1' is no sub-field of 1 to 3 services !"},
      {false, {"04e0"}, "Subfield '04e0' is no sub-field of 1 to 3 services !"},
  };
  CCountryLtoCoder coder(&doc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    boxes.Clear();
    CCountryLtoValues v;
    v.m_strLto = "1";
    v.m_strEccCombo = "e0";
    v.m_bExtended = true;
    v.m_bDataServices = c.pd;
    v.m_subfieldLines = c.lines;
    EXPECT_EQ(coder.Encode(v), nullptr);
    // The whole list of boxes is compared, so a second message for the same refusal would fail
    // too.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
  }
  EXPECT_TRUE(Texts(EnsembleList(9)).empty());
}

// ---- FIG 0/10 -----------------------------------------------------------------------------

using DateTimeTest = InfoDialogTest;

// The two directions have different limits. From the date, years 1858 to 2217 give a number, even
// -00001 for the day before the MJD's zero and 131166 for the end of 2217. From the MJD, 131071 is
// the last value accepted, the largest that fits in 17 bits, and 131072 empties the date fields.
TEST_F(DateTimeTest, TheDateAndTheMjdFollowEachOther) {
  auto* d = OpenNew<CDateTimeDlg>(10);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle().toStdString(), "Nelo: Date and Time (0/10)");
  EXPECT_FALSE(Shown(d, 1065));
  EXPECT_FALSE(Shown(d, 1149));
  struct Case {
    const char* day;
    const char* month;
    const char* year;
    const char* mjd;
  } dates[] = {
      {"17", "11", "1858", "000000"}, {"1", "1", "2000", "051544"}, {"31", "12", "2217", "131166"},
      {"16", "11", "1858", "-00001"}, {"1", "1", "1857", ""},        {"1", "13", "2000", ""},
      {"1", "1", "2218", ""},
  };
  for (const Case& c : dates) {
    SCOPED_TRACE(c.mjd);
    // The three fields are typed in turn, so the dialog passes through mixed dates made of old and
    // new parts. The MJD is checked once the year has completed the date.
    ASSERT_TRUE(driver::Type(d, 1143, c.day));
    ASSERT_TRUE(driver::Type(d, 1144, c.month));
    ASSERT_TRUE(driver::Type(d, 1145, c.year));
    EXPECT_EQ(driver::Text(d, 1072), c.mjd);
  }
  struct Back {
    const char* mjd;
    const char* year;
    const char* month;
    const char* day;
  } mjds[] = {{"0", "1858", "11", "17"}, {"51544", "2000", "01", "01"}, {"131071", "2217", "09", "27"},
              {"131072", "", "", ""}};
  for (const Back& b : mjds) {
    SCOPED_TRACE(b.mjd);
    ASSERT_TRUE(driver::Type(d, 1072, b.mjd));
    EXPECT_EQ(driver::Text(d, 1145), b.year);
    EXPECT_EQ(driver::Text(d, 1144), b.month);
    EXPECT_EQ(driver::Text(d, 1143), b.day);
  }
  // emptying the MJD leaves the date fields
  ASSERT_TRUE(driver::Type(d, 1072, "51544"));
  ASSERT_TRUE(driver::Type(d, 1072, ""));
  EXPECT_EQ(driver::Text(d, 1145), "2000");
  // the long form shows seconds and milliseconds
  ASSERT_TRUE(driver::Choose(d, 1142, 1));
  EXPECT_TRUE(Shown(d, 1065));
  EXPECT_TRUE(Shown(d, 1148));
  EXPECT_TRUE(Shown(d, 1067));
  EXPECT_TRUE(Shown(d, 1149));
  ASSERT_TRUE(driver::Choose(d, 1142, 0));
  EXPECT_FALSE(Shown(d, 1065));
  EXPECT_FALSE(Shown(d, 1067));
  Picture(d, "fig0_10_new");
}

// The result is read from the dialog's m_strCodedFig, which outlives the window. In 050a32561045
// the last four bytes hold the MJD 51544 shifted left by 14 (32560000), 1000 for the choice made
// in 1141, the hour 1 shifted by 6 (40) and the minutes 5.
TEST_F(DateTimeTest, OkCodesInEveryModeAndClosesWithoutStoring) {
  for (int mode : {kWorkModeCoding, kWorkModeShow, kWorkModeServer}) {
    SCOPED_TRACE(mode);
    doc.workMode = mode;
    auto* d = OpenNew<CDateTimeDlg>(10);
    EXPECT_EQ(driver::Text(d, platform::IDOK), "OK");
    EXPECT_TRUE(Shown(d, platform::IDCANCEL));
    ASSERT_TRUE(driver::Type(d, 1072, "51544"));
    ASSERT_TRUE(driver::Choose(d, 1141, 1));
    ASSERT_TRUE(driver::Type(d, 1146, "24"));
    ASSERT_TRUE(driver::Type(d, 1147, "5"));
    ASSERT_TRUE(driver::Click(d, platform::IDOK));
    EXPECT_EQ(LastBox(), "Value 'Hour' is too high !");
    EXPECT_TRUE(d->HasWindow());
    EXPECT_EQ(driver::Text(d, 1146), "24");
    // Correcting the one bad field must be enough; MJD, minutes and the 1141 choice are still in
    // the dialog from before the refusal.
    ASSERT_TRUE(driver::Type(d, 1146, "1"));
    ASSERT_TRUE(driver::Click(d, platform::IDOK));
    EXPECT_FALSE(d->HasWindow());
    EXPECT_EQ(d->m_strCodedFig, "050a32561045");
    ASSERT_EQ(codec.Decode(d->m_strCodedFig), 0);
    EXPECT_EQ(codec.Fig().fig0_10[1], 51544u);
    EXPECT_EQ(codec.Fig().fig0_10[3], 1u);
    EXPECT_EQ(codec.Fig().fig0_10[4], 0u);
    EXPECT_EQ(codec.Fig().fig0_10[5], 1u);
    EXPECT_EQ(codec.Fig().fig0_10[6], 5u);
  }
  // the long form
  doc.workMode = kWorkModeCoding;
  auto* d = OpenNew<CDateTimeDlg>(10);
  ASSERT_TRUE(driver::Type(d, 1143, "1"));
  ASSERT_TRUE(driver::Type(d, 1144, "1"));
  ASSERT_TRUE(driver::Type(d, 1145, "2000"));
  ASSERT_TRUE(driver::Choose(d, 1140, 1));
  ASSERT_TRUE(driver::Choose(d, 1142, 1));
  ASSERT_TRUE(driver::Type(d, 1146, "12"));
  ASSERT_TRUE(driver::Type(d, 1147, "30"));
  ASSERT_TRUE(driver::Type(d, 1065, "15"));
  // The milliseconds have a ten-bit field that could hold 1000. The refusal therefore has to come
  // from a check of the value, not from a lack of room.
  ASSERT_TRUE(driver::Type(d, 1067, "1000"));
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  EXPECT_EQ(LastBox(), "Value 'Milli Seconds' is too high !");
  ASSERT_TRUE(driver::Type(d, 1067, "500"));
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  EXPECT_FALSE(d->HasWindow());
  ASSERT_EQ(codec.Decode(d->m_strCodedFig), 0) << d->m_strCodedFig;
  const uint32_t* w = codec.Fig().fig0_10;
  EXPECT_EQ(w[1], 51544u);
  EXPECT_EQ(w[2], 1u);
  EXPECT_EQ(w[4], 1u);
  EXPECT_EQ(w[5], 12u);
  EXPECT_EQ(w[6], 30u);
  EXPECT_EQ(w[7], 15u);
  EXPECT_EQ(w[8], 500u);
}

TEST_F(DateTimeTest, TheImportFilesFig0_10OpensWithItsValues) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "nelo_fig0_10";
  std::filesystem::create_directories(folder);
  doc.folder = folder;
  {
    // The inner block closes the stream, so the line is on disk before CheckImportFile reads it.
    // Binary mode keeps the written \r\n as it is on every platform.
    std::ofstream out(folder / "neloimport.fst", std::ios::binary);
    out << "070a32561b1e3df4\r\n";
  }
  view->CheckImportFile();
  // The import has to open the dialog itself; the test just fetches it from the view and checks
  // that it has a window.
  auto* d = dynamic_cast<CDateTimeDlg*>(view->FigDialog(10));
  ASSERT_TRUE(d && d->HasWindow());
  Pump();
  // In 070a32561b1e3df4 the part 1b1e splits into 1000 for the 1141 choice, 0800 for the long
  // form, 300 for hour 12 and 1e for minute 30. 3df4 is second 15 shifted left by 10 (3c00) plus
  // 1f4, which is 500 milliseconds.
  EXPECT_EQ(driver::Text(d, 1072), "051544");
  EXPECT_EQ(driver::Text(d, 1143), "01");
  EXPECT_EQ(driver::Text(d, 1144), "01");
  EXPECT_EQ(driver::Text(d, 1145), "2000");
  EXPECT_EQ(driver::Text(d, 1146), "12");
  EXPECT_EQ(driver::Text(d, 1147), "30");
  EXPECT_EQ(Sel(d, 1142), 1);
  EXPECT_EQ(Sel(d, 1140), 0);
  EXPECT_EQ(Sel(d, 1141), 1);
  EXPECT_TRUE(Shown(d, 1065));
  EXPECT_EQ(driver::Text(d, 1065), "15");
  EXPECT_EQ(driver::Text(d, 1067), "500");
  Picture(d, "fig0_10_stored");
}

// ---- FIG 0/16 -----------------------------------------------------------------------------

using ProgrammeNumberTest = InfoDialogTest;

// Month, year and the other fields stay zero, so the result is no real date. It serves for code
// that reads day, hour and minute.
std::tm At(int mday, int hour, int minute) {
  std::tm t{};
  t.tm_mday = mday;
  t.tm_hour = hour;
  t.tm_min = minute;
  return t;
}

CProgrammeNumberDlg* Dialog16(CNeloView* view) { return dynamic_cast<CProgrammeNumberDlg*>(view->FigDialog(16)); }

// The preset is the hour after the current one with minutes 00, whatever the minute is: 9:10 gives
// 10 and 0:00 gives 01. At 23:40 the hour stays 23 and the day stays 05, so the preset does not
// roll over into the next day.
TEST_F(ProgrammeNumberTest, ANewFigTakesTheCurrentServiceAndTheNextHour) {
  doc.current = d123;
  struct Case {
    std::tm now;
    const char* day;
    const char* hour;
  } cases[] = {{At(5, 23, 40), "05", "23"}, {At(5, 9, 10), "05", "10"}, {At(31, 0, 0), "31", "01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    // The clock is set before opening because the preset is made while the dialog opens. The case
    // is captured by value, so the stored function does not refer to the loop variable.
    Dialog16(view.get())->SetClock([c] { return c.now; });
    auto* d = OpenNew<CProgrammeNumberDlg>(16);
    EXPECT_EQ(driver::Text(d, 1064), c.day);
    EXPECT_EQ(driver::Text(d, 1066), c.hour);
    EXPECT_EQ(driver::Text(d, 1067), "00");
    EXPECT_EQ(driver::Text(d, 1075), "123");
    EXPECT_EQ(Sel(d, 1008), LineHolding(d, 1008, "d123"));
    EXPECT_EQ(driver::Text(d, 1007).substr(0, 1), "D");
    EXPECT_FALSE(Shown(d, 1077));
    EXPECT_FALSE(Shown(d, 1006));
    d->DestroyWindow();
  }
  // a data service as the current service is refused; the number is still preset
  doc.current = data;
  Dialog16(view.get())->SetClock([] { return At(7, 8, 0); });
  auto* d = OpenNew<CProgrammeNumberDlg>(16);
  EXPECT_EQ(LastBox(), "Service 'Traffic Data' is a Data Service which can not be handled by this FIG !");
  EXPECT_EQ(driver::Text(d, 1075), "");
  EXPECT_EQ(driver::Text(d, 1064), "07");
  EXPECT_EQ(driver::Text(d, 1066), "09");
}

TEST_F(ProgrammeNumberTest, TheRedirectionAndItsSpecialCodes) {
  auto* d = OpenNew<CProgrammeNumberDlg>(16);
  ASSERT_TRUE(driver::Choose(d, 1073, 1));
  for (int id : {1077, 1152, 1011, 1009, 1076, 1080, 1006, 1069, 1070, 1071}) EXPECT_TRUE(Shown(d, id)) << id;
  struct Case {
    const char* day;
    const char* hour;
    const char* minutes;
    int line;
  } typed[] = {{"00", "00", "01", 1}, {"00", "01", "00", 3}, {"00", "00", "00", 0}, {"00", "00", "02", 2},
               {"15", "00", "02", 3}, {"32", "00", "00", 3}};
  for (const Case& c : typed) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(driver::Type(d, 1069, c.day));
    ASSERT_TRUE(driver::Type(d, 1070, c.hour));
    ASSERT_TRUE(driver::Type(d, 1071, c.minutes));
    EXPECT_EQ(Sel(d, 1006), c.line);
  }
  ASSERT_TRUE(driver::Choose(d, 1006, 3));
  EXPECT_EQ(driver::Text(d, 1069), "");
  EXPECT_EQ(driver::Text(d, 1071), "");
  ASSERT_TRUE(driver::Choose(d, 1006, 2));
  EXPECT_EQ(driver::Text(d, 1069), "00");
  EXPECT_EQ(driver::Text(d, 1070), "00");
  EXPECT_EQ(driver::Text(d, 1071), "02");
  // the new service: a data service is refused, "(Service not defined)" leaves it working
  ASSERT_TRUE(driver::Choose(d, 1011, LineHolding(d, 1011, "e1c0a001")));
  EXPECT_EQ(LastBox(), kNoDataServiceIdsText);
  EXPECT_EQ(Sel(d, 1011), 0);
  EXPECT_EQ(driver::Text(d, 1076), "");
  ASSERT_TRUE(driver::Choose(d, 1011, 0));
  ASSERT_TRUE(driver::Choose(d, 1011, LineHolding(d, 1011, "d456")));
  EXPECT_EQ(driver::Text(d, 1076), "456");
  EXPECT_EQ(driver::Text(d, 1009).substr(0, 1), "D");
  // typing a reference selects the known service
  ASSERT_TRUE(driver::Type(d, 1076, "123"));
  EXPECT_EQ(Sel(d, 1011), LineHolding(d, 1011, "d123"));
  ASSERT_TRUE(driver::Choose(d, 1073, 0));
  for (int id : {1077, 1011, 1006, 1069}) EXPECT_FALSE(Shown(d, id)) << id;
}

TEST_F(ProgrammeNumberTest, TheServiceIsChosenOrTyped) {
  auto* d = OpenNew<CProgrammeNumberDlg>(16);
  ASSERT_TRUE(driver::Choose(d, 1008, LineHolding(d, 1008, "e1c0a001")));
  EXPECT_EQ(LastBox(), kNoDataServiceIdsText);
  EXPECT_EQ(Sel(d, 1008), 0);
  EXPECT_EQ(driver::Text(d, 1075), "");
  ASSERT_TRUE(driver::Choose(d, 1007, LineHolding(d, 1007, "D Germany")));
  ASSERT_TRUE(driver::Type(d, 1075, "456"));
  EXPECT_EQ(Sel(d, 1008), LineHolding(d, 1008, "d456"));
  ASSERT_TRUE(driver::Type(d, 1075, "457"));
  EXPECT_EQ(Sel(d, 1008), 0);
}

// Later parts rely on the list built earlier: the first FIG is the redirected one for d123, the
// second the one for the other ensemble. The clock at 9:00 on the 15th presets day 15 and hour 10,
// and the minutes are then typed over with 30.
TEST_F(ProgrammeNumberTest, CodedFigsReadBackAndAStoredOtherEnsembleFigKeepsItsService) {
  Dialog16(view.get())->SetClock([] { return At(15, 9, 0); });
  auto* d = OpenNew<CProgrammeNumberDlg>(16);
  ASSERT_TRUE(driver::Choose(d, 1008, LineHolding(d, 1008, "d123")));
  ASSERT_TRUE(driver::Type(d, 1067, "30"));
  ASSERT_TRUE(driver::Choose(d, 1072, 1));
  ASSERT_TRUE(driver::Choose(d, 1073, 1));
  ASSERT_TRUE(driver::Choose(d, 1011, LineHolding(d, 1011, "d456")));
  ASSERT_TRUE(driver::Choose(d, 1006, 1));
  Picture(d, "fig0_16_new");
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  EXPECT_FALSE(d->HasWindow());
  CFigList* list = ServiceList(16);
  ASSERT_EQ(Texts(list).size(), 1u);
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0) << Texts(list)[0];
  const uint32_t* e = codec.Fig().fig0_16.entries[0];
  EXPECT_EQ(e[2], 0xd123u);
  // Day, hour and minute are packed as 5, 5 and 6 bits: (15 * 32 + 10) * 64 + 30 is 31390.
  EXPECT_EQ(e[3], (15u * 32 + 10) * 64 + 30);
  EXPECT_EQ(e[6], 1u);
  EXPECT_EQ(e[7], 1u);
  EXPECT_EQ(e[8], 0xd456u);
  EXPECT_EQ(e[9], 1u);
  d = OpenStored<CProgrammeNumberDlg>(list, list->GetFirstItem());
  EXPECT_EQ(driver::Text(d, 1064), "15");
  EXPECT_EQ(Sel(d, 1006), 1);
  EXPECT_EQ(Sel(d, 1011), LineHolding(d, 1011, "d456"));
  EXPECT_EQ(driver::Text(d, 1076), "456");
  Picture(d, "fig0_16_stored");
  d->DestroyWindow();

  // another ensemble's service is typed; stored, it comes back with country and reference
  d = OpenNew<CProgrammeNumberDlg>(16);
  ASSERT_TRUE(driver::Click(d, 1356));
  ASSERT_TRUE(driver::Choose(d, 1007, LineHolding(d, 1007, "F Egypt")));
  ASSERT_TRUE(driver::Type(d, 1075, "789"));
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  ASSERT_EQ(Texts(list).size(), 2u);
  CFigItem* oe = list->GetLastItem();
  ASSERT_EQ(codec.Decode(oe->Text()), 0);
  // The typed service is put together from the country digit F and the reference 789, though no
  // service of this ensemble has that id.
  EXPECT_EQ(codec.Fig().fig0_16.entries[0][2], 0xf789u);
  d = OpenStored<CProgrammeNumberDlg>(list, oe);
  EXPECT_TRUE(Checked(d, 1356));
  EXPECT_EQ(driver::Text(d, 1007).substr(0, 1), "F");
  EXPECT_EQ(driver::Text(d, 1075), "789");
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  // OK on a stored FIG replaces it, so the count stays at 2. The last item is fetched from the
  // list again for the next check instead of using oe, which was taken before the re-coding.
  ASSERT_EQ(Texts(list).size(), 2u);
  ASSERT_EQ(codec.Decode(list->GetLastItem()->Text()), 0);
  EXPECT_EQ(codec.Fig().fig0_16.entries[0][2], 0xf789u);
  // the forced OE: a new FIG has it and no service, clearing it does nothing
  doc.forceOe = 1u << 16;
  doc.current = d123;
  d = OpenNew<CProgrammeNumberDlg>(16);
  EXPECT_TRUE(Checked(d, 1356));
  EXPECT_EQ(Sel(d, 1008), 0);
  EXPECT_EQ(driver::Text(d, 1075), "");
  ASSERT_TRUE(driver::Click(d, 1356));
  EXPECT_TRUE(Checked(d, 1356));
  // a refusal keeps the input
  ASSERT_TRUE(driver::Type(d, 1064, "0"));
  ASSERT_TRUE(driver::Click(d, platform::IDOK));
  EXPECT_TRUE(d->HasWindow());
  EXPECT_EQ(driver::Text(d, 1064), "0");
}

}  // namespace
}  // namespace vyd::figencoding::testing
