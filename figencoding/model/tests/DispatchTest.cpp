// The FIG coding dispatcher: which keys have a routine, the regions registered per decode,
// the keys the decoders give the items, and what withdrawing leaves.
#include <gtest/gtest.h>

#include "common/Format.h"
#include "figencoding/model/coders/FigCoder.h"
#include "figencoding/model/coders/LsaOeServicesCoders.h"
#include "figencoding/model/tests/CodingFixture.h"

namespace vyd::figencoding::test {
namespace {

// The tests put FIG items into lists with Stored, run the dispatcher on them and look at the
// region list of the same document. The second argument of the dispatcher is the mode: 0 decodes
// the item, 1 withdraws it.
class DispatchTest : public ::testing::Test {
 protected:
  // A stored item of the key with the text, in the library that holds the key.
  CFigItem* Stored(int key, const std::string& text) {
    // The ensemble library is asked first, then the service library. A key that neither holds gets
    // a list of the test's own, so that the item still belongs to a list with the right type and
    // extension.
    CFigList* list = doc.ensemble->FindList(key);
    if (!list) list = doc.service->FindList(key);
    if (!list) {
      own_.push_back(std::make_unique<CFigList>());
      list = own_.back().get();
      // The key is type times 100 plus extension: 103 gives type 1, extension 3, and 11 gives type
      // 0, extension 11.
      list->SetType(key / 100);
      list->SetExtension(key % 100);
    }
    auto* item = new CFigItem;
    item->SetText(text.c_str());
    // Only type 0 keys are tested as list FIGs. The bound of 100 keeps keys of types 1 and 2 out,
    // whatever IsListFigExtension says of them. The same condition picks AppendItem over AddItem
    // below.
    item->SetContinuation(IsListFigExtension(key) && key < 100 ? 1 : 0);
    EXPECT_EQ(IsListFigExtension(key) && key < 100 ? list->AppendItem(item) : list->AddItem(item), 0);
    return item;
  }
  int RegionCount() const { return doc.data.GetRegionList()->GetCount(); }

  FakeCodingContext doc;
  // Collects the message boxes, so a test can check that decoding raised none.
  platform::ScriptedMessageService boxes;
  // Keeps the extra lists alive until the test ends, since their items are still used after Stored
  // returns.
  std::vector<std::unique_ptr<CFigList>> own_;
};

// A result of 1 means that no routine ran, in either mode. No region may appear as a side effect.
TEST_F(DispatchTest, KeysWithoutARoutineGiveOne) {
  struct Case {
    int key;
    const char* text;
  } cases[] = {{5, "0405812309"}, {13, "070dc001310004"}, {22, "071605123456789a"}, {27, "061bd00101d201"},
               {104, "3604"},     {106, "3706"},        {201, "4001"},             {204, "4004"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    CFigItem* item = Stored(c.key, c.text);
    EXPECT_EQ(doc.data.FigCodingDispatch(item, 0), 1);
    EXPECT_EQ(doc.data.FigCodingDispatch(item, 1), 1);
  }
  EXPECT_EQ(RegionCount(), 0);
  EXPECT_EQ(doc.data.FigCodingDispatch(nullptr, 0), 1);
  // The text is that of a FIG 0/11 which decodes well elsewhere in these tests, but the item is in
  // no list, so the dispatcher has no routine for it.
  CFigItem loose;
  loose.SetText("0a0b104240001000123456");
  EXPECT_EQ(doc.data.FigCodingDispatch(&loose, 0), 1);
}

// These keys are accepted with 0, in contrast to the keys without a routine, yet nothing is
// decoded: the key kind stays -1 and no region is registered.
TEST_F(DispatchTest, KeysWithAnEmptyStep) {
  for (int key : {6, 10, 12, 100, 101, 102, 105}) {
    SCOPED_TRACE(key);
    CFigItem* item = Stored(key, key < 100 ? "0306" "0123" : "3501c001");
    EXPECT_EQ(doc.data.FigCodingDispatch(item, 0), 0);
    EXPECT_EQ(doc.data.FigCodingDispatch(item, 1), 0);
    EXPECT_EQ(item->GetKeyKind(), -1);
  }
  EXPECT_EQ(RegionCount(), 0);
}

TEST_F(DispatchTest, RegionDefinitionsRegisterTheirFullRegionIdOnce) {
  // The region id is the low 11 bits of the two bytes behind the header: 0x17ff gives 0x7ff =
  // 2047, which is 31 * 64 + 63. The item is dispatched twice to show that the id is not entered
  // again.
  CFigItem* top = Stored(11, "0a0b17ff40001000123456");  // upper 0x1f, lower 0x3f
  EXPECT_EQ(doc.data.FigCodingDispatch(top, 0), 0);
  EXPECT_EQ(doc.data.FigCodingDispatch(top, 0), 0);
  EXPECT_EQ(RegionCount(), 1);
  ASSERT_NE(doc.data.GetRegionList()->Find(2047), nullptr);
  EXPECT_EQ(doc.data.GetRegionList()->Find(2047)->GetKind(), 1);
  CFigItem* five = Stored(11, "0a0b100540001000123456");
  doc.data.FigCodingDispatch(five, 0);
  ASSERT_NE(doc.data.GetRegionList()->Find(5), nullptr);
  EXPECT_EQ(RegionCount(), 2);
}

TEST_F(DispatchTest, WithdrawingRemovesNoRegionAndKeepsRegionZero) {
  // Region 0 is entered by hand, so the count starts at two once the FIG 0/11 has added 0x042.
  doc.data.GetRegionList()->Update(0, 0, "", kRegionAddOrUpdate);
  CFigItem* region = Stored(11, "0a0b104240001000123456");
  doc.data.FigCodingDispatch(region, 0);
  ASSERT_EQ(RegionCount(), 2);
  for (int key : {11, 19, 21, 23, 26, 28}) {
    CFigItem* item = key == 11 ? region : Stored(key, key == 19 ? "0613050008cc0a" : key == 26 ? "091a050008c1e1230702"
                                                   : key == 28 ? "051c058ad22b" : key == 23 ? "0517c0010042"
                                                                : "07150844c001815a");
    doc.data.FigCodingDispatch(item, 0);
    // The count is taken after decoding, because some of these items register a region of their
    // own first. Withdrawing and recoding must then leave it unchanged.
    const int before = RegionCount();
    EXPECT_EQ(doc.data.FigCodingDispatch(item, 1), 0) << key;
    EXPECT_EQ(doc.data.RecodeFigItem(item), 0);
    EXPECT_EQ(RegionCount(), before) << key;
  }
  EXPECT_NE(doc.data.GetRegionList()->Find(0), nullptr);
  EXPECT_NE(doc.data.GetRegionList()->Find(0x42), nullptr);
}

// These FIGs carry only the lower region part, six bits wide: 0x8b in the FIG 0/28 gives 0x0b.
// Such regions are entered with kind 0, while a FIG 0/11 enters kind 1.
TEST_F(DispatchTest, LowerPartRegionsOfSwitchingFigs) {
  // FIG 0/19 and 0/28 without a region: nothing
  EXPECT_EQ(doc.data.FigCodingDispatch(Stored(19, "05130500008c"), 0), 0);
  EXPECT_EQ(RegionCount(), 0);
  doc.data.FigCodingDispatch(Stored(19, "0613050008cc0a"), 0);
  ASSERT_NE(doc.data.GetRegionList()->Find(0x0a), nullptr);
  EXPECT_EQ(doc.data.GetRegionList()->Find(0x0a)->GetKind(), 0);
  doc.data.FigCodingDispatch(Stored(28, "051c058bd22b"), 0);
  EXPECT_NE(doc.data.GetRegionList()->Find(0x0b), nullptr);
  // FIG 0/26 without the other ensemble's region registers exactly one region
  EXPECT_EQ(doc.data.FigCodingDispatch(Stored(26, "081a05000881e12307"), 0), 0);
  EXPECT_NE(doc.data.GetRegionList()->Find(0x01), nullptr);
  // The three are 0x0a, 0x0b and 0x01. The next item names two regions, its own in 0xc3 and the
  // other ensemble's in the last byte 04, which makes five.
  EXPECT_EQ(RegionCount(), 3);
  doc.data.FigCodingDispatch(Stored(26, "091a050008c3e1230704"), 0);
  EXPECT_NE(doc.data.GetRegionList()->Find(0x03), nullptr);
  EXPECT_NE(doc.data.GetRegionList()->Find(0x04), nullptr);
  EXPECT_EQ(RegionCount(), 5);
  // FIG 0/21 and 0/23 give full region ids
  doc.data.FigCodingDispatch(Stored(21, "071510e4c001815a"), 0);  // upper 2, lower 7
  // Here the id is the upper 11 bits of 0x10e4, and 0x10e4 >> 5 = 0x87 = 135. In the FIG 0/23
  // below it is the low 11 bits instead: 0x00c5 = 197.
  EXPECT_NE(doc.data.GetRegionList()->Find(2 * 64 + 7), nullptr);
  doc.data.FigCodingDispatch(Stored(23, "0517c00100c5"), 0);  // upper 3, lower 5
  EXPECT_NE(doc.data.GetRegionList()->Find(3 * 64 + 5), nullptr);
}

// Decoding a FIG 1/3 gives its region the label; withdrawing clears the label but keeps the
// region, as the region may be in use elsewhere in the list.
TEST_F(DispatchTest, RegionLabelsInBothModes) {
  std::string label;
  // The cast keeps a negative char from being widened to more than two hex digits.
  for (char c : std::string("North           ")) label += Format("%02x", static_cast<unsigned char>(c));
  CFigItem* item = Stored(103, "340312" + label + "0000");
  EXPECT_EQ(doc.data.FigCodingDispatch(item, 0), 0);
  ASSERT_NE(doc.data.GetRegionList()->Find(0x12), nullptr);
  EXPECT_EQ(doc.data.GetRegionList()->Find(0x12)->GetOwnLabel(), "North           ");
  EXPECT_EQ(doc.data.FigCodingDispatch(item, 1), 0);
  ASSERT_NE(doc.data.GetRegionList()->Find(0x12), nullptr);
  EXPECT_EQ(doc.data.GetRegionList()->Find(0x12)->GetOwnLabel(), "");
  // any other mode does nothing
  doc.data.FigCodingDispatch(item, 0);
  EXPECT_EQ(doc.data.FigCodingDispatch(item, 2), 0);
  EXPECT_EQ(doc.data.GetRegionList()->Find(0x12)->GetOwnLabel(), "North           ");
  CFigItem* region = Stored(11, "0a0b104240001000123456");
  EXPECT_EQ(doc.data.FigCodingDispatch(region, 2), 0);
  EXPECT_EQ(doc.data.GetRegionList()->Find(0x42), nullptr);
}

// Kind 0 marks a 16-bit SId and kind 1 a 32-bit one. The two FIG 0/24 texts differ in bit 0x20 of
// the second byte: 0x58 is followed by c004, 0x78 by e0c01234.
TEST_F(DispatchTest, DecodersSetTheItemsKeys) {
  struct Case {
    int key;
    const char* text;
    long value;
    int kind;
  } cases[] = {{16, "0610c0017a9e00", 0xc001, 0},        {17, "0511c00200" "0a", 0xc002, 0},
               {18, "0712c00300090105", 0xc003, 0},      {24, "0658c004000e101", 0xc004, 0},
               {24, "0878e0c01234000e101", 0xe0c01234, 1}, {25, "0819c0050000010012", 0xc005, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    CFigItem* item = Stored(c.key, c.text);
    EXPECT_EQ(item->GetKeyKind(), -1);
    EXPECT_EQ(doc.data.FigCodingDispatch(item, 1), 0);
    EXPECT_EQ(item->GetKeyKind(), -1);  // withdrawing decodes nothing
    EXPECT_EQ(doc.data.FigCodingDispatch(item, 0), 0);
    EXPECT_EQ(item->GetKeyValue(), c.value);
    EXPECT_EQ(item->GetKeyKind(), c.kind);
  }
  EXPECT_EQ(doc.data.FigCodingDispatch(Stored(20, "0514053f0000"), 0), 0);
  EXPECT_TRUE(boxes.Texts().empty());
}

// The second Encode replaces the stored item, so the list still has one. Parts 1 and 2 make region
// 1 * 64 + 2 = 0x42, and changing the lower part to 3 makes 0x43.
TEST_F(DispatchTest, CodersRunTheDispatcherAroundAReplacement) {
  // an edited FIG 0/23 moves its region: the new one is registered, the old one stays
  CLocalServiceAreaCoder coder(&doc);
  CLocalServiceAreaValues v;
  v.m_strCountryCombo = "c";
  v.m_strServiceRef = "1";
  v.m_strRegionUpper = "1";
  v.m_strRegionLower = "2";
  ASSERT_NE(coder.Encode(v), nullptr);
  EXPECT_NE(doc.data.GetRegionList()->Find(0x42), nullptr);
  v.m_strRegionLower = "3";
  ASSERT_NE(coder.Encode(v), nullptr);
  EXPECT_EQ(doc.ensemble->FindList(23)->GetCount(), 1);
  EXPECT_NE(doc.data.GetRegionList()->Find(0x43), nullptr);
  EXPECT_NE(doc.data.GetRegionList()->Find(0x42), nullptr);
}

}  // namespace
}  // namespace vyd::figencoding::test
