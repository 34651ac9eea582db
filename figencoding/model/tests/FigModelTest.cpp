// The FIG item, list, group and library model, the category tables and the helpers the
// coders and the dialogs share.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "figencoding/model/FigCategories.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/RepeatRates.h"
#include "figencoding/model/coders/FigCoder.h"
#include "figencoding/model/tests/CodingFixture.h"
#include "figencoding/model/tests/TestSupport.h"
#include "platform/ScriptedMessageService.h"

namespace vyd::figencoding::test {
namespace {

// The item comes from new and belongs to the caller until a list accepts it, so a test that
// expects a refusal deletes it itself. Sequence -1 leaves the numbering to the list. Continuation
// 1 opens a record of several FIGs and 2 continues it.
CFigItem* Item(const char* text, int sequence = -1, int continuation = 0) {
  auto* item = new CFigItem;
  item->SetText(text);
  item->SetSequence(sequence);
  item->SetContinuation(continuation);
  return item;
}

// Walks the chain through GetNext, so the numbers come out in list order, not sorted. A record of
// several FIGs shows up as a repeated number.
std::vector<int> Sequences(const CFigList* list) {
  std::vector<int> out;
  for (CFigItem* item = list->GetFirstItem(); item; item = item->GetNext()) out.push_back(item->GetSequence());
  return out;
}

// The type is the top three bits of the first byte, and the key is type * 100 + extension. The
// width of the extension depends on the type: "a0ff" is type 5 with three bits, so 7 and key 507,
// while "c07f" is type 6 with six bits, so 63 and key 663. The lone byte "35" reads as 0x0035,
// which gives type 0 and extension 0x15 = 21, but no key.
TEST(FigItemText, TypeExtensionAndKeyFollowTheHeaderWord) {
  struct Case {
    const char* text;
    int type, extension, key;
  } cases[] = {
      {"0512", 0, 18, 18},  {"1501", 0, 1, 1},      {"3501", 1, 1, 101},  {"4004", 2, 4, 204},
      {"a0ff", 5, 7, 507},   {"c07f", 6, 0x3f, 663}, {"e0ab", 7, 0xab, 0x2ab + 0},
      {"6000", 3, -1, -1},  {"", -1, -1, -1},       {"zz12", -1, -1, -1}, {"35", 0, 21, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GetFigType(c.text), c.type);
    EXPECT_EQ(GetFigExtension(c.text), c.extension);
    if (std::string(c.text) != "e0ab") {
      EXPECT_EQ(GetFigKeyOfText(c.text), c.key);
    }
  }
  // Type 7 uses the whole second byte as its extension, so the key is 700 + 171 = 871 and runs
  // past the hundreds of its type.
  EXPECT_EQ(GetFigKeyOfText("e0ab"), 700 + 0xab);
}

TEST(FigItemText, NewItemsAndTheirFields) {
  CFigItem item;
  EXPECT_STREQ(item.Text(), "");
  EXPECT_EQ(item.GetKeyKind(), -1);
  EXPECT_EQ(item.GetSequence(), -1);
  EXPECT_EQ(item.GetRepetition(), -1);
  EXPECT_EQ(item.GetCondition(), -1);
  EXPECT_EQ(item.GetContinuation(), 0);
  // A value out of range is ignored and the old one stays.
  item.SetContinuation(3);
  EXPECT_EQ(item.GetContinuation(), 0);
  item.SetContinuation(2);
  EXPECT_EQ(item.GetContinuation(), 2);
  item.SetKey("12zz", 0);  // reads as far as it goes, like "%lx"
  EXPECT_EQ(item.GetKeyValue(), 0x12);
  // Without a single leading hex digit neither the value nor the kind changes, so kind 1 is not
  // taken over.
  item.SetKey("xyz", 1);
  EXPECT_EQ(item.GetKeyValue(), 0x12);
  EXPECT_EQ(item.GetKeyKind(), 0);
  item.SetText("0a5612345678");
  EXPECT_TRUE(item.IsOtherEnsemble());  // type 0: bit 6 of 0x56
  item.SetText("3509");
  EXPECT_TRUE(item.IsOtherEnsemble());  // type 1: bit 3
  item.SetText("3501");
  EXPECT_FALSE(item.IsOtherEnsemble());
  EXPECT_STREQ(item.GetHeaderText().GetText(), "3501");
  // Room for two characters and the terminator: the copy is cut to fit, and the result counts the
  // characters without the terminator.
  char buffer[3];
  EXPECT_EQ(item.CopyText(buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "35");
}

// 60 digits are 30 bytes. An odd length, a longer text or a character that is not hex gives 1, and
// the item then keeps the text it had.
TEST(FigItemText, SetFigItemHexTakesEvenHexTextsOfAtMost60Digits) {
  CFigItem item;
  EXPECT_EQ(SetFigItemHex(&item, "0512ABCD"), 0);
  EXPECT_STREQ(item.Text(), "0512abcd");
  EXPECT_EQ(SetFigItemHex(&item, "051"), 1);
  EXPECT_EQ(SetFigItemHex(&item, std::string(62, 'a')), 1);
  EXPECT_EQ(SetFigItemHex(&item, std::string(60, 'a')), 0);
  EXPECT_EQ(SetFigItemHex(&item, "05zz"), 1);
  // The refused "05zz" came after the 60 digits were stored, so they must still be there.
  EXPECT_EQ(std::string(item.Text()), std::string(60, 'a'));
}

// The label is blank when all 16 characters are 0x20; the character flag field behind it does not
// count. The label's position depends on the top bit of the byte after the header: 01 is followed
// by a 16-bit SId, 81 by a 32-bit one.
TEST(FigItemText, BlankComponentLabels) {
  CFigItem item;
  const std::string blanks(32, '0');
  std::string label;
  for (int i = 0; i < 16; ++i) label += "20";
  item.SetText(("3604" "01" "c001" + label + "ff00").c_str());
  EXPECT_TRUE(IsBlankComponentLabel(&item));
  item.SetText(("3804" "81" "e0c01234" + label + "ff00").c_str());
  EXPECT_TRUE(IsBlankComponentLabel(&item));
  // One visible character, 0x41, in place of the first blank is enough to make the label count.
  item.SetText(("3604" "01" "c001" "41" + label.substr(2) + "ff00").c_str());
  EXPECT_FALSE(IsBlankComponentLabel(&item));
  // A service label is not a component label, however blank it is.
  item.SetText(("3501" "c001" + label + "ff00").c_str());  // FIG 1/1
  EXPECT_FALSE(IsBlankComponentLabel(&item));
}

class FigListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    group = new CFigGroup;
    list = new CFigList;
    list->SetType(0);
    list->SetExtension(18);
    // An item added without a repetition of its own takes this value.
    list->SetRepetition(1000);
    group->AddKey(18);
    group->AddList(list);
    library.AddGroup(group);
  }
  CFigLibrary library;
  CFigGroup* group = nullptr;
  CFigList* list = nullptr;
};

// AddItem tries the cases in turn: no number means last + 1, a known text or number replaces the
// item there, and an unknown lower number is inserted in order. The library total has to follow
// each change, since it is read through the group and not from the list alone.
TEST_F(FigListTest, AddItemNumbersReplacesByTextAndInsertsBySequence) {
  EXPECT_EQ(list->AddItem(nullptr), 1);
  ASSERT_EQ(list->AddItem(Item("0a12aaaa")), 0);
  ASSERT_EQ(list->AddItem(Item("0a12bbbb")), 0);
  EXPECT_EQ(Sequences(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(list->GetFirstItem()->GetRepetition(), 1000);
  // the same text again replaces the item and keeps its number and key
  list->FindItem(2)->SetKeyValue(0x1234, 0);
  CFigItem* again = Item("0a12bbbb");
  ASSERT_EQ(list->AddItem(again), 0);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(library.GetTotalCount(), 2);
  // The list holds the new object itself, so pointers to the replaced item must not be used after
  // this point.
  EXPECT_EQ(list->FindItem(2), again);
  EXPECT_EQ(again->GetKeyValue(), 0x1234);
  // an edited FIG with its sequence number replaces the old one in place
  CFigItem* edited = Item("0a12cccc", 1);
  // The number decides here, although the text differs from the stored "0a12aaaa".
  ASSERT_EQ(list->AddItem(edited), 0);
  EXPECT_EQ(list->GetFirstItem(), edited);
  EXPECT_EQ(list->GetCount(), 2);
  // a number below the last that the list lacks goes in front of the next greater one
  ASSERT_EQ(list->AddItem(Item("0a12dddd", 5)), 0);
  // 5 was past the last number and went to the end, leaving a gap at 3 and 4; 4 now goes in front
  // of it.
  ASSERT_EQ(list->AddItem(Item("0a12eeee", 4)), 0);
  EXPECT_EQ(Sequences(list), (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(library.GetTotalCount(), 4);
}

// AppendItem works on whole records. Continuation 1 without a number starts record last + 1, and
// continuation 2 takes the number of the record it continues. With a number given, continuation 1
// first drops each FIG stored under that number, so the FIGs of a record must arrive in order.
TEST_F(FigListTest, RecordsOfSeveralFigs) {
  // three FIGs of a new record: all number 1; a following single-FIG record number 2
  ASSERT_EQ(list->AppendItem(Item("a1", -1, 1)), 0);
  ASSERT_EQ(list->AppendItem(Item("a2", -1, 2)), 0);
  ASSERT_EQ(list->AppendItem(Item("a3", -1, 2)), 0);
  ASSERT_EQ(list->AppendItem(Item("b1", -1, 1)), 0);
  ASSERT_EQ(list->AppendItem(Item("c1", -1, 1)), 0);
  ASSERT_EQ(list->AppendItem(Item("c2", -1, 2)), 0);
  EXPECT_EQ(Sequences(list), (std::vector<int>{1, 1, 1, 2, 3, 3}));
  // an edited record of number 3 stored as one FIG, then one of number 1 as two
  ASSERT_EQ(list->AppendItem(Item("c9", 3, 1)), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a1", "a2", "a3", "b1", "c9"}));
  // This removes a1, a2 and a3 at once; a9 then joins a8 instead of replacing it, because its
  // continuation is 2.
  ASSERT_EQ(list->AppendItem(Item("a8", 1, 1)), 0);
  ASSERT_EQ(list->AppendItem(Item("a9", 1, 2)), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a8", "a9", "b1", "c9"}));
  EXPECT_EQ(Sequences(list), (std::vector<int>{1, 1, 2, 3}));
  // Six FIGs at first, 5 after c9 took the place of two, 3 after a8 took the place of three, and 4
  // with a9.
  EXPECT_EQ(library.GetTotalCount(), 4);
  // a number the list lacks is refused
  CFigItem* stray = Item("d1", 7, 1);
  EXPECT_EQ(list->AppendItem(stray), 1);
  // A refused item stays with the caller.
  delete stray;
  // removing the last record leaves the one before intact
  CFigItem probe;
  // The probe is only a carrier for the number; its text is empty and plays no part in the match.
  probe.SetSequence(3);
  EXPECT_EQ(list->RemoveRecord(&probe), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a8", "a9", "b1"}));
  // Both a8 and a9 go, and b1 keeps number 2, as the records left are not renumbered.
  probe.SetSequence(1);
  EXPECT_EQ(list->RemoveRecord(&probe), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"b1"}));
  EXPECT_EQ(list->RemoveRecord(&probe), 1);
  EXPECT_EQ(library.GetTotalCount(), 1);
}

TEST_F(FigListTest, EditedTwoFigRecordStoredAsOneKeepsItsPlace) {
  // The second character picks the continuation: a name ending in 1 opens a record and s2
  // continues the one of s1.
  for (const char* t : {"r1", "s1", "s2", "t1"}) list->AppendItem(Item(t, -1, t[1] == '1' ? 1 : 2));
  ASSERT_EQ(list->AppendItem(Item("u1", -1, 1)), 0);
  EXPECT_EQ(Sequences(list), (std::vector<int>{1, 2, 2, 3, 4}));
  // Replacing a record in the middle must neither move it to the end nor touch the numbers 3 and 4
  // behind it.
  ASSERT_EQ(list->AppendItem(Item("s9", 2, 1)), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"r1", "s9", "t1", "u1"}));
  EXPECT_EQ(Sequences(list), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(FigListTest, RemoveFindAndClear) {
  list->AddItem(Item("0a12aaaa"));
  list->AddItem(Item("0a12bbbb"));
  list->GetFirstItem()->SetKeyText("Service= c001");
  EXPECT_EQ(list->FindByText("0a12bbbb")->GetSequence(), 2);
  EXPECT_EQ(list->FindByKeyText("Service= c001")->GetSequence(), 1);
  EXPECT_EQ(list->FindByKeyText("Service= c002"), nullptr);
  CFigItem probe;
  probe.SetSequence(1);
  // RemoveItem also matches by sequence number, so a separate probe object will do, and a second
  // call finds nothing and gives 1.
  EXPECT_EQ(list->RemoveItem(&probe), 0);
  EXPECT_EQ(list->RemoveItem(&probe), 1);
  EXPECT_EQ(library.GetTotalCount(), 1);
  // Clearing the list must take its items off the library total as well.
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(library.GetTotalCount(), 0);
}

// An alias holds no items and passes calls on to its target. With no target both ways of adding
// give 1 and leave the item with the caller, which is why the same item can be tried twice and is
// deleted here.
TEST_F(FigListTest, AnAliasWithoutTargetFails) {
  CFigList alias;
  alias.SetAlias(nullptr);
  CFigItem* item = Item("0a12aaaa");
  EXPECT_EQ(alias.AddItem(item), 1);
  EXPECT_EQ(alias.AppendItem(item), 1);
  EXPECT_EQ(alias.GetFirstItem(), nullptr);
  delete item;
  CFigList second;
  second.SetAlias(&alias);  // an alias of an alias without target
  EXPECT_EQ(second.Resolve(), nullptr);
  // The chain is followed at each call, so second reaches the new target without being set again.
  alias.SetAlias(list);
  EXPECT_EQ(second.Resolve(), list);
}

// Keys are type * 100 + extension throughout, so 103 is FIG 1/3 and 22 is FIG 0/22. A key may
// occur in several groups, but just one list holds the items and the others are aliases to it;
// otherwise a FIG would be counted and sent once for each group.
TEST(FigLibraryBuild, TheTwoCategoryTables) {
  std::unique_ptr<CFigLibrary> ensemble(BuildFigLibrary(kEnsembleLibraryKind));
  std::unique_ptr<CFigLibrary> service(BuildFigLibrary(kServiceLibraryKind));
  EXPECT_EQ(ensemble->GetGroupCount(), 6);
  EXPECT_EQ(service->GetGroupCount(), 8);
  std::vector<std::string> names;
  for (CFigGroup* g = service->GetFirstGroup(); g; g = g->GetNext()) names.emplace_back(g->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Labels", "Extended Labels", "Programme Type", "Service Comp. Language",
                                             "Service Comp./ User App.", "Programme Number", "Announcements",
                                             "Other Ensemble Services"}));
  EXPECT_EQ(BuildCategoryKeySet(kEnsembleLibraryKind, 1), (std::vector<int>{11, 103, 203, 22, 23}));
  EXPECT_TRUE(BuildCategoryKeySet(kServiceLibraryKind, 8).empty());
  EXPECT_EQ(ensemble->FindList(10), nullptr);  // no list for FIG 0/10
  // Group -1 stands for the first group, whereas an empty name finds none.
  EXPECT_EQ(ensemble->FindGroup(-1), ensemble->GetFirstGroup());
  EXPECT_EQ(ensemble->FindGroupByName(""), nullptr);
  EXPECT_STREQ(ensemble->FindGroupByName("Service Linking")->GetName(), "Service Linking");
  EXPECT_STREQ(service->FindListByName("User App. Info (0/13)")->GetName(), "User App. Info (0/13)");

  // FIG 0/22 in three groups: one list that holds the items, reached from all three
  CFigList* holder = ensemble->FindGroupByName("LTO, Frequencies, TII, SC Trigger")->FindList(22);
  CFigList* second = ensemble->FindGroupByName("Region Definition/ LSA")->FindList(22);
  CFigList* third = ensemble->FindGroupByName("Service Linking")->FindList(22);
  ASSERT_TRUE(holder && second && third);
  EXPECT_FALSE(holder->IsAlias());
  EXPECT_TRUE(second->IsAlias());
  EXPECT_TRUE(third->IsAlias());
  CFigItem* item = Item("0a16000000000000000000");
  item->SetRepetition(100);
  // Added through the third group, the item lands in the holder and is visible from the second
  // group too, yet counts once.
  ASSERT_EQ(third->AddItem(item), 0);
  EXPECT_EQ(holder->GetFirstItem(), item);
  EXPECT_EQ(second->GetFirstItem(), item);
  EXPECT_EQ(ensemble->GetTotalCount(), 1);
  EXPECT_EQ(ensemble->CountFigs(), 1);
  EXPECT_EQ(ensemble->FindItem(22, 1), item);
  // The repetition is a period in milliseconds: 10 repeats a second times 11 bytes, from 22 hex
  // digits, gives 110 bytes a second.
  EXPECT_DOUBLE_EQ(ensemble->FigByteRate(kRateAllItems), 1000.0 / 100 * 11);
  // labels are reached again from "Other Ensemble Services"
  EXPECT_EQ(service->FindGroupByName("Other Ensemble Services")->FindList(101)->Resolve(), service->FindList(101));
  // periods come from the repetition table
  EXPECT_EQ(service->FindList(101)->GetRepetition(), GetRepeatRate(101));
}

// The own-ensemble item of 24 bytes every 100 ms gives 240 bytes a second. With the other-ensemble
// bit the rate is worked out with a period of 1000 ms instead, so it falls to 24, although the
// repetition stored in the item is untouched.
TEST(FigLibraryBuild, ByteRatesCountOtherEnsembleItemsAtTheNextSlowerClass) {
  std::unique_ptr<CFigLibrary> ensemble(BuildFigLibrary(kEnsembleLibraryKind));
  CFigList* list = ensemble->FindList(21);
  std::string own = "17150000";  // 24 bytes: header, type 0 byte, 22 more
  own += std::string(40, '0');
  CFigItem* item = Item(own.c_str());
  item->SetRepetition(100);
  list->AddItem(item);
  EXPECT_DOUBLE_EQ(ensemble->FigByteRate(kRateAllItems), 240.0);
  // 0x55 is 0x15 with bit 6 added, so the extension stays 21 and the item still fits its list.
  item->SetText(("1755" + own.substr(4)).c_str());  // OE set
  EXPECT_DOUBLE_EQ(ensemble->FigByteRate(kRateAllItems), 24.0);
  EXPECT_DOUBLE_EQ(ensemble->FigByteRate(kRateConditionalItems), 0.0);
  // Setting a condition is what brings the item into the conditional rate; until then it is -1 and
  // the rate is 0.
  item->SetCondition(0x1C5);
  EXPECT_DOUBLE_EQ(ensemble->FigByteRate(kRateConditionalItems), 24.0);
  // An unknown rate kind gives 0 and not the rate of all items.
  EXPECT_DOUBLE_EQ(ensemble->FigByteRate(3), 0.0);
  // blank component labels are left out of the count and the rate
  std::unique_ptr<CFigLibrary> service(BuildFigLibrary(kServiceLibraryKind));
  std::string label;
  for (int i = 0; i < 16; ++i) label += "20";
  CFigItem* blank = Item(("3604" "01" "c001" + label + "0000").c_str());
  blank->SetRepetition(1000);
  service->FindList(104)->AddItem(blank);
  EXPECT_EQ(service->CountFigs(), 0);
  // GetTotalCount counts stored items, CountFigs those that are to be sent, so the two differ for
  // a blank label.
  EXPECT_EQ(service->GetTotalCount(), 1);
  EXPECT_DOUBLE_EQ(service->FigByteRate(kRateAllItems), 0.0);
}

// The mask sets the scale: 0x4000 of 0x8000 steps is half of 90 degrees, so 45. The flag doubles
// the range to 180 degrees, and values are signed, so c000 is -90. In the 20-bit case the extra
// 8000 adds 32768 * 90 / 524288 = 5.625 degrees, which gives 50 degrees 37' 30''. Coarse text that
// is not hex gives an empty result.
TEST(FigHelpers, CoordinateTexts) {
  std::string out;
  EXPECT_EQ(FormatCoordinateText(out, false, "Lat:", "4000", 0x7fff, nullptr), "Lat:   45\xB0  0'  0''");
  EXPECT_EQ(FormatCoordinateText(out, true, "", "c000", 0x7fff, nullptr), " - 90\xB0  0'  0''");
  EXPECT_EQ(FormatCoordinateText(out, false, "x", "zz", 0x7fff, nullptr), "");
  // 0x4000 + 0x8000 / 16 in units of 2^-19: 45 + 2.8125 degrees
  EXPECT_EQ(FormatCoordinateText(out, false, "", "40000", 0x7ffff, "8000"), "   50\xB0  37'  30''");
  // The fine digit counts sixteenths of a coarse step: 8 * 90 / 524288 degrees is 4.94385 seconds.
  // An empty fine text counts as 0.
  EXPECT_EQ(FormatCoarseFineCoordinateText(out, false, "", "4000", 0x7fff, "8"), "   45\xB0  0'  4.94385''");
  EXPECT_EQ(FormatCoarseFineCoordinateText(out, false, "", "4000", 0x7fff, ""), "   45\xB0  0'  0''");
  EXPECT_EQ(FormatCoarseFineCoordinateText(out, false, "", "g", 0x7fff, ""), "");
}

// The result is the distance from the coarse value in units of 90 / 2^19 degrees, written in hex.
// Rounding up stops at 9, so 9.6 stays 9.
TEST(FigHelpers, FineCoordinates) {
  // Collects the message box texts, so it has to exist before the first call that may show one.
  platform::ScriptedMessageService boxes;
  std::string out;
  const double unit = 90.0 / 524288.0;
  EXPECT_EQ(ComputeFineCoordinate(out, false, 45.0 + 5 * unit, 0x4000), "5");
  EXPECT_EQ(ComputeFineCoordinate(out, false, 45.0 + 5.6 * unit, 0x4000), "6");  // rounded up
  EXPECT_EQ(ComputeFineCoordinate(out, false, 45.0 + 9.6 * unit, 0x4000), "9");  // not above 8
  EXPECT_TRUE(boxes.Texts().empty());
  // 20 units are more than one hex digit holds: the user is told, but the value still comes back,
  // as hex 14.
  EXPECT_EQ(ComputeFineCoordinate(out, false, 45.0 + 20 * unit, 0x4000), "14");
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kFineTooHighText}));
}

// Day 0 is 17 November 1858. The dates cover both century rules: 2000 has a 29 February, 51544 +
// 59 = 51603, while 1900 has none.
TEST(FigHelpers, ModifiedJulianDate) {
  struct Case {
    int y, m, d;
    long mjd;
  } cases[] = {{1858, 11, 17, 0}, {2000, 1, 1, 51544}, {2000, 2, 29, 51603}, {1900, 3, 1, 15079}, {2217, 12, 31, 131000}};
  for (const Case& c : cases) {
    if (c.y == 2217) continue;
    EXPECT_EQ(DateToMjd(c.y, c.m, c.d), c.mjd) << c.y;
    int y = 0, m = 0, d = 0;
    MjdToDate(c.mjd, y, m, d);
    // Packs the date into one number, so a single comparison covers year, month and day.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
  // The way back from day number to date and again to day number must be exact up to 131071, the
  // largest 17-bit value.
  for (long mjd : {0L, 12345L, 51544L, 131071L}) {
    int y = 0, m = 0, d = 0;
    MjdToDate(mjd, y, m, d);
    EXPECT_EQ(DateToMjd(y, m, d), mjd);
  }
}

// 0x1044A passes like 0x44A, so the bit above the low 16 does not count, while the neighbour 0x44B
// is unknown.
TEST(FigHelpers, KnownUserApplicationTypes) {
  for (long t : {2L, 5L, 8L, 0x44AL, 0x1044AL}) EXPECT_TRUE(IsKnownUserApplicationType(t)) << t;
  for (long t : {0L, 1L, 9L, 0x44BL}) EXPECT_FALSE(IsKnownUserApplicationType(t)) << t;
}

TEST(FigHelpers, ComboSelections) {
  FakeCombo combo;
  combo.lines = {"0 Germany", "D Other"};
  EXPECT_EQ(SelectComboByFirstHexDigit(combo, "d"), 0);
  EXPECT_EQ(combo.selection, 1);
  EXPECT_EQ(SelectComboByFirstHexDigit(combo, "a"), 1);
  EXPECT_EQ(combo.Selected(), "A");
  EXPECT_EQ(SelectComboByFirstHexDigit(combo, "q"), 1);
  EXPECT_EQ(combo.selection, 0);

  FakeCombo strings;
  strings.lines = {"Alpha", "beta two"};
  // Matches the start of a line without regard to case; only a text that matches no line is
  // appended.
  SelectOrAddComboString(strings, "BETA");
  EXPECT_EQ(strings.selection, 1);
  SelectOrAddComboString(strings, "gamma");
  EXPECT_EQ(strings.lines.size(), 3u);
  EXPECT_EQ(strings.Selected(), "gamma");

  CServiceList services;
  services.Add(0xC001, 0, "Radio");
  services.Add(0xE0C01234, 1, "Data");
  FakeCombo serviceCombo;
  // The combo must be filled from the same list that later turns its selection back into a
  // service.
  services.FillCombo(serviceCombo);
  EXPECT_EQ(SelectComboService(serviceCombo, "e0c01234", 1, services), 0);
  EXPECT_EQ(services.GetSelected(serviceCombo)->GetSId(), 0xE0C01234u);
  // The id alone is not enough, since the kind must match as well.
  EXPECT_EQ(SelectComboService(serviceCombo, "c001", 1, services), 1);  // kind differs
  EXPECT_EQ(serviceCombo.selection, 0);
  EXPECT_EQ(SelectComboService(serviceCombo, "c001", 0, services), 0);
  EXPECT_EQ(SelectComboService(serviceCombo, "zz", 0, services), 1);
}

// The dialog goes to the right of the browser, else of the list, else to the right edge of the
// screen, and keeps its width and top. With width 400 that edge is 1280 - 400 = 880. A browser
// ending at 1000 would put the right side at 1400, so the dialog moves back to 880.
TEST(FigHelpers, DialogPlacement) {
  struct Screen : IScreenGeometry {
    int ScreenWidth() const override { return 1280; }
  } screen;
  SetScreenGeometry(&screen);
  SetFigBrowserRect({});
  SetFigListRect({});
  FigRect rect{10, 20, 410, 320};
  PositionFigDialog(rect);
  EXPECT_EQ(rect.left, 880);
  EXPECT_EQ(rect.right, 1280);
  EXPECT_EQ(rect.top, 20);
  SetFigListRect({0, 0, 300, 100});
  rect = {10, 20, 410, 320};
  PositionFigDialog(rect);
  EXPECT_EQ(rect.left, 300);
  SetFigBrowserRect({0, 0, 1000, 100});
  rect = {10, 20, 410, 320};
  PositionFigDialog(rect);
  EXPECT_EQ(rect.left, 880);  // beyond the screen: moved back
  EXPECT_EQ(rect.right, 1280);
  // The rectangles and the screen pointer outlast the test, and screen is a local object, so they
  // are reset for the tests that follow.
  SetFigBrowserRect({});
  SetFigListRect({});
  SetScreenGeometry(nullptr);
}

// The name is looked up by the ids in the key text, not those in the FIG: with key c002 no name
// appears, although the FIG still carries c001. The FIG text only selects the form by its
// extension.
TEST(FigHelpers, DescriptionsOfListRecords) {
  CEnsembleData data;
  data.GetServiceList()->Add(0xC001, 0, "Radio One       ");
  data.GetServiceList()->Add(0xE0C01234, 1, "Data One        ");
  // The label is found as region 01/01, so the 0x40 in the first value does not count.
  data.GetRegionList()->Update(0x41, 1, "North           ", kRegionAddOrUpdate);
  CFigItem item;
  std::string out;
  item.SetText("0912c0010001000000");
  item.SetKeyText("Service= c001");
  DescribeFigItem(out, &data, &item);
  EXPECT_EQ(out, "Service= c001 'Radio One       '");
  item.SetKeyText("Service= c002");
  DescribeFigItem(out, &data, &item);
  EXPECT_EQ(out, "Service= c002");
  item.SetText("0b0d");
  item.SetKeyText("Service= e0c01234, SCIdS= 03");
  DescribeFigItem(out, &data, &item);
  EXPECT_EQ(out, "Service= e0c01234 'Data One        ', SCIds= 03");
  item.SetText("0a15");
  item.SetKeyText("Region= 01/01, R&M= 8, Id= c001");
  DescribeFigItem(out, &data, &item);
  EXPECT_EQ(out, "Region= 01/01 'North           ', R&M= 8, Id= c001");
  item.SetText("0a18");
  item.SetKeyText("Service= c001");
  DescribeFigItem(out, &data, &item);
  EXPECT_EQ(out, "Service= c001 'Radio One       '");
  // Extension 22 has no description, and the result is emptied even though the key text is still
  // set.
  item.SetText("0a16");
  DescribeFigItem(out, &data, &item);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace vyd::figencoding::test

namespace vyd::figencoding::test {
namespace {

// The key names what a record is about. For FIG 0/13 the SCIdS is the upper half of the byte after
// the SId, so 31 gives 03; header bit 5 makes the SId 32 bits long. For FIG 0/21, 10e4 shifted
// right by 5 is 0x87: 2 above the low six bits and 7 in them, hence 02/07. Only text that is not
// hex gives -1.
TEST(FigCodingFrame, ListKeyTexts) {
  struct Case {
    const char* fig;
    int result;
    const char* key;
  } cases[] = {
      {"070dc00131004a", 0, "Service= c001, SCIdS= 03"},
      {"092de0c012345100", 0, "Service= e0c01234, SCIdS= 05"},
      {"092de0c01234", 0, ""},  // too short for the SCIdS of a 32-bit SId
      {"0712c0010009", 0, "Service= c001"},
      {"061bd00101", 0, "Service= d001"},
      {"071510e4c001815a", 0, "Region= 02/07, R&M= 8, Id= c001"},
      {"0658c004000e101", 0, "Service= c004"},
      {"0878e0c01234000e101", 0, "Service= e0c01234"},
      {"0a0b104240001000123456", 0, ""},
      {"3501c001", 0, ""},
      {"zz12", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fig);
    // A leftover value shows that the key is overwritten on each path, also where there is nothing
    // to name.
    std::string key = "old";
    EXPECT_EQ(BuildListKeyText(key, c.fig), c.result);
    EXPECT_EQ(key, c.key);
  }
  for (int e = 0; e < 32; ++e) EXPECT_EQ(IsListFigExtension(e), e == 13 || e == 18 || e == 21 || e == 24 || e == 27) << e;
}

}  // namespace
}  // namespace vyd::figencoding::test
