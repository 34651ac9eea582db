// The label coders FIG 1/0 to 1/6: golden texts, the coded FIGs read back by the codec,
// the refusals with their messages, and the records read back by the decoders.
#include <gtest/gtest.h>

#include <functional>

#include "common/Format.h"
#include "figencoding/model/coders/LabelCoders.h"
#include "figencoding/model/tests/CodingFixture.h"

namespace vyd::figencoding::test {
namespace {

// The hex label of a text of at most 16 characters, padded with blanks (upper case, as
// the label control gives it).
std::string Label(const std::string& text) {
  std::string padded = text;
  // resize also cuts a longer text without any sign, so a 17th character would vanish from the
  // expected value; the result stands for 16 bytes, 32 hex digits.
  padded.resize(16, ' ');
  return ToHex(padded.data(), padded.size(), true);
}
// Label gives upper-case digits while the coders write the label part of a FIG in lower case, so
// golden texts pass it through here first.
std::string Lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, hence the detour over unsigned
  // char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
// Views the codec's word array as raw bytes. The label's characters lie there in memory order from
// the given word on, so no shifting is needed and the host's byte order plays no part.
uint8_t LabelByte(const uint32_t* words, unsigned word, unsigned i) {
  return reinterpret_cast<const uint8_t*>(words + word)[i];
}

// GoogleTest builds a new fixture for each test, so every test starts with its own document,
// message record and codec; sequence numbers and message counts below rely on that.
class LabelCoderTest : public ::testing::Test {
 protected:
  FakeCodingContext doc;
  platform::ScriptedMessageService boxes;
  Codec codec;
};

// One values object goes through the whole test on purpose. The first Encode stores its item in
// v.m_pItem, which turns the later calls into edits of that same item.
TEST_F(LabelCoderTest, ServiceLabelFig11) {
  CServiceLabelCoder coder(&doc);
  CServiceLabelValues v;
  // Only the leading digit of the combo line enters the id: "1 (Germany)" and reference "234" give
  // service id 1234.
  v.m_strCountryCombo = "1 (Germany)";
  v.m_strServiceRef = "234";
  v.m_strLabelHex = Label("Radio One");
  v.m_nSelectedChars = 0xff00;
  CFigList* list = coder.Encode(v);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(Texts(list).size(), 1u);
  const std::string fig = Texts(list)[0];
  // The digits split into header 35, extension 01, service id 1234, the label and the flags: 2 + 2
  // + 4 + 32 + 4 = 44.
  EXPECT_EQ(fig, "35011234" + Lower(Label("Radio One")) + "ff00");
  // header byte 0x35 (type 1, 21 bytes follow): 22 bytes, 44 digits
  EXPECT_EQ(fig.size(), 44u);
  ASSERT_EQ(codec.Decode(fig), 0);
  // In the decoded words the id comes first, then the character flags, and the label's bytes start
  // at word 2.
  EXPECT_EQ(codec.Fig().fig1_1[0], 0x1234u);
  EXPECT_EQ(codec.Fig().fig1_1[1], 0xff00u);
  EXPECT_EQ(LabelByte(codec.Fig().fig1_1, 2, 0), 'R');
  EXPECT_EQ(codec.Record().headerFlags & 4, 0);
  // the stored item became the current one and was read back
  EXPECT_EQ(v.m_pItem, list->GetFirstItem());
  // Encode also writes back into v: the joined id as text and the label with its padding blanks
  // still in place.
  EXPECT_EQ(v.m_strServiceId, "1234");
  EXPECT_EQ(v.m_szLabel, "Radio One       ");
  EXPECT_EQ(v.m_nCharFlags, 0xff00);
  // The item's key is the numeric service id with a kind: 0 here for a 16-bit id, 1 in the data
  // service tests for a 32-bit one.
  EXPECT_EQ(v.m_pItem->GetKeyValue(), 0x1234);
  EXPECT_EQ(v.m_pItem->GetKeyKind(), 0);
  EXPECT_TRUE(boxes.Texts().empty());

  // the service id of a stored label cannot change
  v.m_strServiceRef = "235";
  // v still points to the item keyed 1234, so id 1235 conflicts with it and the call stores
  // nothing. The message names the id asked for, not the stored one.
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(boxes.Texts().back(), "For Service Id 1235 a service label exists already");
  // an edited label keeps its place and reaches the configuration's service label list
  v.m_strServiceRef = "234";
  v.m_strLabelHex = Label("Radio Two");
  // Raised just before the edit; exactly one refresh is expected afterwards, written as service id
  // and kind, "1234/0".
  doc.browserOpen = true;
  ASSERT_EQ(coder.Encode(v), list);
  EXPECT_EQ(Texts(list).size(), 1u);
  EXPECT_EQ(list->GetFirstItem()->GetSequence(), 1);
  ASSERT_NE(doc.lists.ConfServices().Find(0x1234, 0), nullptr);
  EXPECT_EQ(doc.refreshed, (std::vector<std::string>{"1234/0"}));
}

TEST_F(LabelCoderTest, LabelRefusals) {
  CServiceLabelCoder coder(&doc);
  CServiceLabelValues v;
  v.m_strCountryCombo = "1";
  v.m_strServiceRef = "234";
  // Three ways to miss a usable label: 16 blanks (32 good digits but no text), 30 digits (one byte
  // short), and the full length with "zz" as its first pair.
  struct Case {
    std::string label, message;
  } cases[] = {
      {Label(""), kLabelNotDefinedText},
      {Label("Radio").substr(0, 30), kLabelNotDefinedText},
      {"zz" + Label("Radio").substr(2), kLabelNotDefinedText},
  };
  for (const Case& c : cases) {
    v.m_strLabelHex = c.label;
    EXPECT_EQ(coder.Encode(v), nullptr);
    EXPECT_EQ(boxes.Texts().back(), c.message);
  }
  // From here on the label is good, so a refusal can come only from the id fields.
  v.m_strLabelHex = Label("Radio");
  // "g" is the first letter beyond the hex digits.
  v.m_strCountryCombo = "g";
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(boxes.Texts().back(), "Value 'Country Id' contains illegal characters !");
  v.m_strCountryCombo = "1";
  // The country takes the top digit of a 16-bit id, which leaves three for the reference: fff is
  // the highest, 1000 one too many.
  v.m_strServiceRef = "1000";
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(boxes.Texts().back(), "Value 'Service Reference' is too high !");
  // List keys are 100 times the FIG type plus the extension, so 101 is FIG 1/1. None of the five
  // refusals may leave an item behind.
  EXPECT_EQ(doc.service->FindList(101)->GetCount(), 0);
}

// A new label for a service: stored when the service has none, refused with the message
// when the list holds the service's label already (the operator edits that one); never
// success for nothing stored. Other-ensemble labels are not counted.
TEST_F(LabelCoderTest, ANewLabelOfAServiceThatHasOneIsRefused) {
  // Both services are configured with an empty label, one of each kind; the loop reads back
  // through FindText what Encode put there.
  doc.data.GetServiceList()->Add(0x1234, 0, "");
  doc.data.GetServiceList()->Add(0xe0c01234, 1, "");
  CServiceLabelCoder programme(&doc);
  CDataServiceLabelCoder data(&doc);
  // The two coders take different value types, so a std::function gives them one signature. A null
  // item asks for a new label, a stored item for an edit.
  struct Case {
    const char* name;
    int key;
    const char* sid;
    std::function<CFigList*(bool oe, CFigItem* item, const char* label)> encode;
  } cases[] = {
      {"1/1", 101, "1234",
       [&](bool oe, CFigItem* item, const char* label) {
         // The values are built afresh in each call. Otherwise the item pointer written by one
         // Encode would reach the next call and turn the intended new label into an edit.
         CServiceLabelValues v;
         v.m_strCountryCombo = "1";
         v.m_strServiceRef = "234";
         v.m_strLabelHex = Label(label);
         v.m_bOtherEnsemble = oe;
         v.m_pItem = item;
         return programme.Encode(v);
       }},
      {"1/5", 105, "e0c01234",
       [&](bool oe, CFigItem* item, const char* label) {
         // The 32-bit id is put together from ECC e0, country c and the five-digit reference
         // 01234, giving e0c01234.
         CDataServiceLabelValues v;
         v.m_strEccCombo = "e0";
         v.m_strCountryCombo = "c";
         v.m_strServiceRef = "01234";
         v.m_strLabelHex = Label(label);
         v.m_bOtherEnsemble = oe;
         v.m_pItem = item;
         return data.Encode(v);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The message record outlives a round of the loop; without clearing it, the exact counts below
    // would fail for the second coder.
    boxes.Clear();
    CFigList* list = doc.service->FindList(c.key);
    const int kind = c.key == 101 ? 0 : 1;
    // the configured service has no label yet: stored, and the service takes it
    ASSERT_EQ(c.encode(false, nullptr, "Radio"), list);
    ASSERT_EQ(list->GetCount(), 1);
    const std::string first = Texts(list)[0];
    EXPECT_EQ(doc.data.GetServiceList()->FindText(c.sid, kind)->GetLabel(), "Radio           ");
    // a second new label of the own ensemble for it: refused, the first one stays
    EXPECT_EQ(c.encode(false, nullptr, "Other"), nullptr);
    // Comparing the whole record, not just its last entry, also proves that the accepted call
    // before gave no message.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{std::string("For Service Id ") + c.sid + kServiceLabelExistsText});
    EXPECT_EQ(Texts(list), std::vector<std::string>{first});
    // an other-ensemble label of that service id is one of its own
    ASSERT_EQ(c.encode(true, nullptr, "Neighbour"), list);
    EXPECT_EQ(list->GetCount(), 2);
    // the stored label is edited in its place
    ASSERT_EQ(c.encode(false, list->GetFirstItem(), "Renamed"), list);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_NE(Texts(list)[0], first);
    EXPECT_EQ(doc.data.GetServiceList()->FindText(c.sid, kind)->GetLabel(), "Renamed         ");
    EXPECT_EQ(boxes.Texts().size(), 1u);
  }
}

TEST_F(LabelCoderTest, ItemVanishedWhileEditing) {
  CServiceLabelCoder coder(&doc);
  CServiceLabelValues v;
  v.m_strCountryCombo = "1";
  v.m_strServiceRef = "234";
  v.m_strLabelHex = Label("Radio");
  // This item lives on the stack and was never put into a list, as if it had been deleted during
  // the edit. Its key matches the id in v, so a changed id cannot be the reason for the refusal.
  CFigItem gone;
  gone.SetSequence(-1);
  gone.SetKeyValue(0x1234, 0);
  v.m_pItem = &gone;
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Previously selected item for modifying doesn't  exist."}));
  // The coder also ends the edit through the document, once.
  EXPECT_EQ(doc.cancels, 1);
}

// Each block has its own coder and values, but the document is shared: list 104 ends up with two
// labels, read as entries 0 and 1.
TEST_F(LabelCoderTest, EnsembleRegionComponentAndDataServiceLabels) {
  const std::string label = Lower(Label("Label"));
  {
    CEnsembleLabelCoder coder(&doc);
    CEnsembleLabelValues v;
    v.m_strCountryCombo = "e";
    v.m_strEnsembleRef = "123";
    v.m_strLabelHex = Label("Label");
    v.m_nSelectedChars = 0xf800;
    ASSERT_NE(coder.Encode(v), nullptr);
    const std::string fig = Texts(doc.ensemble->FindList(100))[0];
    EXPECT_EQ(fig, "3500e123" + label + "f800");
    ASSERT_EQ(codec.Decode(fig), 0);
    EXPECT_EQ(codec.Fig().fig1_0[0], 0xe123u);
    EXPECT_EQ(codec.Fig().fig1_0[1], 0xf800u);
  }
  {
    CRegionLabelCoder coder(&doc);
    CRegionLabelValues v;
    v.m_strLowerPart = "12";
    v.m_strLabelHex = Label("North");
    ASSERT_NE(coder.Encode(v), nullptr);
    CFigList* list = doc.ensemble->FindList(103);
    const std::string fig = Texts(list)[0];
    // Header 34 announces 20 bytes: extension, one byte of region id, 16 of label and two of
    // flags. No characters were selected, so the flags are 0000.
    EXPECT_EQ(fig, "340312" + Lower(Label("North")) + "0000");
    ASSERT_EQ(codec.Decode(fig), 0);
    EXPECT_EQ(codec.Fig().fig1_3[1], 0x12u);
    // the region was registered with its label, and the label list took it
    ASSERT_NE(doc.data.GetRegionList()->Find(0x12), nullptr);
    EXPECT_EQ(doc.data.GetRegionList()->Find(0x12)->GetOwnLabel().substr(0, 5), "North");
    // a second label of the region replaces the first and keeps its number
    CRegionLabelValues other;
    other.m_strLowerPart = "12";
    other.m_strLabelHex = Label("South");
    // Unlike a service label, this needs no item to edit: other starts without one, is accepted,
    // and comes back pointing to the list's item.
    ASSERT_NE(coder.Encode(other), nullptr);
    ASSERT_EQ(Texts(list).size(), 1u);
    EXPECT_EQ(list->GetFirstItem()->GetSequence(), 1);
    EXPECT_EQ(other.m_pItem, list->GetFirstItem());
    // Read as hex, 40 is 64, one above the highest lower part, 3f.
    v.m_strLowerPart = "40";
    EXPECT_EQ(coder.Encode(v), nullptr);
    EXPECT_EQ(boxes.Texts().back(), "Value 'Region Id' is too high !");
  }
  {
    CComponentLabelCoder coder(&doc);
    CComponentLabelValues v;
    v.m_strSCIdSEdit = "3";
    v.m_strCountryCombo = "c";
    v.m_strServiceRef = "001";
    v.m_strLabelHex = Label("Label");
    ASSERT_NE(coder.Encode(v), nullptr);
    std::string fig = Texts(doc.service->FindList(104))[0];
    // The byte 03 after the extension is the component number; its top bit stays clear for a
    // 16-bit service id.
    EXPECT_EQ(fig, "360403c001" + label + "0000");
    ASSERT_EQ(codec.Decode(fig), 0);
    EXPECT_EQ(codec.Fig().fig1_4[0], 0u);
    EXPECT_EQ(codec.Fig().fig1_4[2], 3u);
    EXPECT_EQ(codec.Fig().fig1_4[4], 0xc001u);
    EXPECT_EQ(v.m_strServiceId, "c001");
    EXPECT_EQ(v.m_strSCIdS, "3");

    CComponentLabelValues data;
    data.m_bDataService = true;
    data.m_strSCIdSEdit = "1";
    data.m_strEccCombo = "e0 (Germany)";
    data.m_strCountryCombo = "c";
    data.m_strServiceRef = "1234";
    data.m_strLabelHex = Label("Data");
    ASSERT_NE(coder.Encode(data), nullptr);
    fig = Texts(doc.service->FindList(104))[1];
    // A data service sets the top bit of the component byte, 0x80 | 1 = 81, and a four-byte id
    // follows. The typed reference "1234" is filled up to 01234.
    EXPECT_EQ(fig, "380481e0c01234" + Lower(Label("Data")) + "0000");
    ASSERT_EQ(codec.Decode(fig), 0);
    EXPECT_EQ(codec.Fig().fig1_4[0], 1u);
    // The 32-bit id is spread over two words, the upper half e0c0 in word 3 and the lower half
    // 1234 in word 4.
    EXPECT_EQ(codec.Fig().fig1_4[3], 0xe0c0u);
    EXPECT_EQ(codec.Fig().fig1_4[4], 0x1234u);
    EXPECT_EQ(data.m_strServiceRef, "01234");
    EXPECT_EQ(data.m_pItem->GetKeyKind(), 1);
    // Without this the call would count as an edit of the label just stored; now only the country,
    // whose lowest value is 1, can be at fault.
    data.m_pItem = nullptr;
    data.m_strCountryCombo = "0";
    EXPECT_EQ(coder.Encode(data), nullptr);
    EXPECT_EQ(boxes.Texts().back(), "Value 'Country Id' is too low !");
  }
  {
    CDataServiceLabelCoder coder(&doc);
    CDataServiceLabelValues v;
    v.m_strEccCombo = "e0";
    v.m_strCountryCombo = "c";
    v.m_strServiceRef = "01234";
    v.m_strLabelHex = Label("Data");
    v.m_nSelectedChars = 0xf000;
    ASSERT_NE(coder.Encode(v), nullptr);
    const std::string fig = Texts(doc.service->FindList(105))[0];
    EXPECT_EQ(fig, "3705e0c01234" + Lower(Label("Data")) + "f000");
    ASSERT_EQ(codec.Decode(fig), 0);
    EXPECT_EQ(codec.Fig().fig1_5[0], 0xe0c0u);
    EXPECT_EQ(codec.Fig().fig1_5[1], 0x1234u);
    EXPECT_EQ(codec.Fig().fig1_5[2], 0xf000u);
    EXPECT_EQ(v.m_pItem->GetKeyKind(), 1);
    EXPECT_EQ(v.m_strServiceId, "e0c01234");
  }
}

TEST_F(LabelCoderTest, XpadLabelAndProgrammeTypeDownloadingByGoldenText) {
  // FIG 1/6 and FIG 1/2 are checked against their layouts here
  {
    CXpadLabelCoder coder(&doc);
    CXpadLabelValues v;
    v.m_strSCIdSEdit = "3";
    v.m_strCountryCombo = "c";
    v.m_strServiceRef = "001";
    v.m_nXpadTypeSelection = 0x0c;
    v.m_strLabelHex = Label("Slides");
    v.m_nSelectedChars = 0xfc00;
    ASSERT_NE(coder.Encode(v), nullptr);
    const std::string fig = Texts(doc.service->FindList(106))[0];
    // The application type is written in upper case, 0C, unlike the digits around it, so the
    // golden text must not be lowered as a whole.
    EXPECT_EQ(fig, "370603c0010C" + Lower(Label("Slides")) + "fc00");
    CXpadLabelValues back;
    ASSERT_EQ(coder.Decode(doc.service->FindList(106)->GetFirstItem(), back), 0);
    EXPECT_EQ(back.m_nXpadAppType, 0x0c);
    EXPECT_EQ(back.m_nCharFlags, 0xfc00);
    EXPECT_EQ(back.m_strServiceId, "c001");
    // The copy brings along the item of the first label, which has to be cleared for a second
    // entry to appear. With no type selected (-1) the type byte is 00.
    CXpadLabelValues none = v;
    none.m_pItem = nullptr;
    none.m_nXpadTypeSelection = -1;
    none.m_bDataService = true;
    none.m_strEccCombo = "e0";
    none.m_strServiceRef = "00001";
    ASSERT_NE(coder.Encode(none), nullptr);
    EXPECT_EQ(Texts(doc.service->FindList(106))[1].substr(0, 16), "390683e0c0000100");
  }
  {
    CPtyDownloadCoder coder(&doc);
    CPtyDownloadValues v;
    v.m_bEccPresent = true;
    v.m_nCodeKindSel = 1;
    v.m_strCoarseCode = "12 (x)";
    v.m_strFineCode = "200";
    v.m_strLanguageCode = "f";
    v.m_strLabelHex = Label("Jazz");
    v.m_nSelectedChars = 0x8000;
    v.m_strEccCombo = "e0";
    v.m_strCountryLine = "d Germany";
    v.m_bCountrySelected = true;
    ASSERT_NE(coder.Encode(v), nullptr);
    const std::string fig = Texts(doc.service->FindList(102))[0];
    // Coarse code 12 is the 0c in the low bits of cc, fine code 200 is c8 and language f is 0f.
    // The ECC e0 follows the flags, and country d fills the upper half of the last byte.
    EXPECT_EQ(fig, "3802ccc80f" + Lower(Label("Jazz")) + "8000e0d0");
    CPtyDownloadValues back;
    ASSERT_EQ(coder.Decode(doc.service->FindList(102)->GetFirstItem(), back), 0);
    EXPECT_TRUE(back.m_bEccPresent);
    EXPECT_TRUE(back.m_bFineCode);
    EXPECT_EQ(back.m_nCode, 12);
    EXPECT_EQ(back.m_strFineCode, "200");
    EXPECT_EQ(back.m_nLanguage, 15);
    EXPECT_EQ(back.m_nCharFlags, 0x8000);
    EXPECT_EQ(back.m_nEcc, 0xe0);
    EXPECT_EQ(back.m_nCountryId, 0xd);
    // without a fine code the coarse code starts at 32
    v.m_nCodeKindSel = 0;
    EXPECT_EQ(coder.Encode(v), nullptr);
    EXPECT_EQ(boxes.Texts().back(), "Value 'Coarse Code' is too low !");
    v.m_strCoarseCode = "33";
    // The line text "d Germany" is still there; the refusal shows that the selection flag decides,
    // not the text.
    v.m_bCountrySelected = false;
    EXPECT_EQ(coder.Encode(v), nullptr);
    EXPECT_EQ(boxes.Texts().back(), kCountryNotSelectedText);
  }
}

}  // namespace
}  // namespace vyd::figencoding::test
