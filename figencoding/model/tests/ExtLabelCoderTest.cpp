// The coders of FIG 2/0, 2/3 and 2/6: golden texts of the records (one per segment, each
// with the coding byte and its flag field), the records read back by the coders' own
// decoders (the codec library has no FIG 2 tables), re-coding that replaces the stored
// records, and the refusals, which leave the library as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figencoding/model/coders/ExtEnsembleRegionXpadCoders.h"
#include "figencoding/model/tests/CodingFixture.h"

namespace vyd::figencoding::test {
namespace {

// SetEncoding comes before SetText because the coding decides how the text is cut into segments.
// Without flag words the label carries no marks, so its records show 0000 in the flag field.
CExtLabel Utf8Label(const std::string& text, const ExtLabelFlagWords* flags = nullptr) {
  CExtLabel label(kExtLabelCapacity);
  label.SetEncoding(false);
  label.SetText(text, flags);
  return label;
}
CExtLabel Ucs2Label(const std::u16string& text) {
  CExtLabel label(kExtLabelCapacity);
  label.SetEncoding(true);
  label.SetTextW(text);
  return label;
}
// The digits must come out in lower case, as in the stored record texts: the letter O of a label
// is 4f there, and 4F would not compare equal.
std::string HexOf(const std::string& text) { return ToHex(text.data(), text.size(), false); }

class ExtLabelCoderTest : public ::testing::Test {
 protected:
  // The lists are split over two libraries: the 2/6 records are kept with the services, the 2/0
  // and 2/3 records with the ensemble. A key looked up in the wrong library would not lead to the
  // list the coder fills.
  CFigList* List(int key) {
    return (key == kExtXpadLabelKey ? doc.GetServiceLibrary() : doc.GetEnsembleLibrary())->FindList(key);
  }

  FakeCodingContext doc;
  platform::ScriptedMessageService boxes;
};

TEST_F(ExtLabelCoderTest, EnsembleLabelOfTwentyBytesIsTwoRecords) {
  CExtEnsembleLabelCoder coder(&doc);
  CExtEnsembleLabelValues v;
  // Bit 31 - n of the first word marks character n, so 0xC0000000 is characters 0 and 1, and
  // 0x1000, bit 12, is character 19.
  ExtLabelFlagWords flags{0xC0000000u | 0x00001000u, 0};  // characters 0, 1 and 19
  v.m_label = Utf8Label("ABCDEFGHIJKLMNOPQRST", &flags);
  // Only the leading digit of the combo line counts. With the reference 123 it gives EId e123; the
  // country name behind it never reaches the record.
  v.m_strCountryCombo = "e (Germany)";
  v.m_strEnsembleRef = "123";
  v.m_nOtherEnsembleCheck = 1;
  CFigList* list = coder.Encode(v);
  ASSERT_EQ(list, List(kExtEnsembleLabelKey));
  const std::vector<std::string> figs = Texts(list);
  // The text field holds 16 bytes per record, so 20 bytes need two. The lengths add up as 1 header
  // byte, 2 for the EId, 1 coding byte, 2 for the flags and the text: 6 + 16 = 22 and 6 + 4 = 10.
  ASSERT_EQ(figs.size(), 2u);
  // header 0x40 | 22 and 0x40 | 10; segment 0 and 1 with OE; EId e123; coding byte 0x10
  // (UTF-8, two segments) in both; flag fields c000 and 1000 (byte 3 of segment 1)
  EXPECT_EQ(figs[0], "5608e12310c000" + HexOf("ABCDEFGHIJKLMNOP"));
  EXPECT_EQ(figs[1], "4a18e123101000" + HexOf("QRST"));
  EXPECT_TRUE(boxes.Texts().empty());
  // the values name the new records as the stored label
  EXPECT_EQ(v.m_strEnsembleId, "e123");
  EXPECT_EQ(v.m_nStoredSegments, 2);

  // read back by the decoder from the second record: the whole label
  CExtEnsembleLabelValues back;
  // Decoding needs no coding context, hence the null. One record is enough as a start: the decoder
  // gathers the other segments of the same EId from the list.
  ASSERT_EQ(CExtEnsembleLabelCoder(nullptr).Decode(list->GetLastItem(), back), 0);
  EXPECT_EQ(back.m_strEnsembleId, "e123");
  EXPECT_EQ(back.m_bOtherEnsemble, 1);
  EXPECT_EQ(back.m_nStoredSegments, 2);
  EXPECT_FALSE(back.m_label.IsUcs2());
  EXPECT_EQ(back.m_label.GetText(), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(back.m_label.GetSegmentFlags(0), 0xC000u);
  EXPECT_EQ(back.m_label.GetSegmentFlags(1), 0x1000u);
  EXPECT_EQ(back.m_pItem, list->GetLastItem());  // the record of the last segment
}

TEST_F(ExtLabelCoderTest, RecodingReplacesTheStoredRecords) {
  CExtEnsembleLabelCoder coder(&doc);
  CExtEnsembleLabelValues v;
  // 40 bytes are cut into 16, 16 and 8, so this label is stored as three records.
  v.m_label = Utf8Label(std::string(40, 'x'));
  v.m_strCountryCombo = "1";
  v.m_strEnsembleRef = "fff";
  ASSERT_NE(coder.Encode(v), nullptr);
  // another ensemble's label stays
  CExtEnsembleLabelValues other;
  other.m_label = Utf8Label("Other");
  other.m_strCountryCombo = "2";
  other.m_strEnsembleRef = "fff";
  ASSERT_NE(coder.Encode(other), nullptr);
  ASSERT_EQ(Texts(List(kExtEnsembleLabelKey)).size(), 4u);

  // opened on the middle record, re-coded as two segments
  CExtEnsembleLabelValues edit;
  // The opened item is segment 1 of 3. The result has to be the same as from the first or last
  // record, since the operator may open the label on whichever one is selected.
  ASSERT_EQ(coder.Decode(CExtEnsembleLabelCoder::FindSegmentItem(List(kExtEnsembleLabelKey), "1fff", 1), edit), 0);
  EXPECT_EQ(edit.m_nStoredSegments, 3);
  EXPECT_EQ(edit.m_label.GetText(), std::string(40, 'x'));
  edit.m_label = Utf8Label(std::string(20, 'y'));
  edit.m_strCountryCombo = "1";
  edit.m_strEnsembleRef = "fff";
  ASSERT_NE(coder.Encode(edit), nullptr);
  const std::vector<std::string> figs = Texts(List(kExtEnsembleLabelKey));
  // The three records of 1fff are gone and two new ones stand behind the record of 2fff: 4 - 3 + 2
  // = 3. A leftover third segment would make the list contradict the new coding byte, which
  // announces two.
  ASSERT_EQ(figs.size(), 3u);
  // Five characters give 6 + 5 = 11, header 4b. The coding byte is 00 for a single UTF-8 segment:
  // its bits 4 and up hold the segment count less one.
  EXPECT_EQ(figs[0], "4b002fff000000" + HexOf("Other"));
  EXPECT_EQ(figs[1], "56001fff100000" + HexOf(std::string(16, 'y')));
  EXPECT_EQ(figs[2], "4a101fff100000" + HexOf("yyyy"));

  // a label without segments removes the stored records and adds none
  CExtEnsembleLabelValues empty = edit;
  empty.m_label = CExtLabel(kExtLabelCapacity);
  // Clearing a label counts as success, so the list comes back, not null. The copied values still
  // name the stored records of 1fff, which is how the coder knows what to remove.
  EXPECT_EQ(coder.Encode(empty), List(kExtEnsembleLabelKey));
  EXPECT_EQ(Texts(List(kExtEnsembleLabelKey)).size(), 1u);
}

TEST_F(ExtLabelCoderTest, RegionLabelRecords) {
  CExtRegionLabelCoder coder(&doc);
  CExtRegionLabelValues v;
  v.m_label = Utf8Label("Nordbayern");
  v.m_strRegionLower = "5";
  CFigList* list = coder.Encode(v);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(Texts(list).size(), 1u);
  // The region takes one byte where the EId took two, so the length is 1 + 1 + 1 + 2 + 10 = 15,
  // header 4f.
  EXPECT_EQ(Texts(list)[0], "4f0305000000" + HexOf("Nordbayern"));
  // Coding also normalises the input: the single digit comes back padded to two, and the numeric
  // id is filled in beside it.
  EXPECT_EQ(v.m_strRegionLower, "05");
  EXPECT_EQ(v.m_nRegionId, 5);

  // UCS-2: bit 7 of the coding byte; 9 characters in two segments
  CExtRegionLabelValues w;
  w.m_label = Ucs2Label(u"M\u00fcnchen 1");
  w.m_strRegionLower = "3f";
  ASSERT_NE(coder.Encode(w), nullptr);
  const std::vector<std::string> figs = Texts(list);
  ASSERT_EQ(figs.size(), 3u);
  // Eight characters of two bytes fill the first segment: 5 + 16 = 21, header 55. The coding byte
  // 90 is 80 for UCS-2 plus 10 for two segments. The ninth character alone makes the second record
  // 5 + 2 = 7 long.
  EXPECT_EQ(figs[1], "55033f900000" "004d00fc006e006300680065006e0020");
  EXPECT_EQ(figs[2], "47133f9000000031");
  CExtRegionLabelValues back;
  ASSERT_EQ(CExtRegionLabelCoder(nullptr).Decode(list->GetLastItem(), back), 0);
  EXPECT_TRUE(back.m_label.IsUcs2());
  EXPECT_EQ(back.m_label.GetTextW(), u"M\u00fcnchen 1");
  EXPECT_EQ(back.m_nRegionId, 0x3f);
  EXPECT_EQ(back.m_nStoredSegments, 2);
}

TEST_F(ExtLabelCoderTest, XpadLabelRecords) {
  CExtXpadLabelCoder coder(&doc);
  CExtXpadLabelValues v;
  v.m_label = Utf8Label("Hello");
  v.m_strSCIdSEdit = "1";
  v.m_strCountryCombo = "1 (Germany)";
  v.m_strServiceRef = "234";
  v.m_nXpadTypeSelection = 2;
  CFigList* list = coder.Encode(v);
  ASSERT_EQ(list, List(kExtXpadLabelKey));
  ASSERT_EQ(Texts(list).size(), 1u);
  // The byte after the extension is the SCIdS, followed by the 16-bit SId 1234, the application
  // type 02, the coding byte and the flags. The length is 1 + 1 + 2 + 1 + 1 + 2 + 5 = 13, header
  // 4d.
  EXPECT_EQ(Texts(list)[0], "4d0601123402000000" + HexOf("Hello"));
  EXPECT_EQ(list->GetFirstItem()->GetKeyValue(), 0x1234);
  EXPECT_EQ(list->GetFirstItem()->GetKeyKind(), 0);

  // the same label for a 32-bit SId, without an application type
  CExtXpadLabelValues d;
  d.m_label = Utf8Label("Hello");
  d.m_bDataServiceCheck = 1;
  d.m_strSCIdSEdit = "a";
  d.m_strEccCombo = "E1 (Germany)";
  d.m_strCountryCombo = "d";
  d.m_strServiceRef = "12345";
  ASSERT_NE(coder.Encode(d), nullptr);
  ASSERT_EQ(Texts(list).size(), 2u);
  // The 32-bit form sets the top bit of the SCIdS byte, so a becomes 8a. The SId is ECC e1,
  // country d and the five-digit reference, with the upper-case E1 brought to lower case. Two more
  // SId bytes raise the length to 15.
  EXPECT_EQ(Texts(list)[1], "4f068ae1d1234500000000" + HexOf("Hello"));

  CExtXpadLabelValues back;
  ASSERT_EQ(CExtXpadLabelCoder(nullptr).Decode(list->GetLastItem(), back), 0);
  EXPECT_EQ(back.m_bDataService, 1);
  EXPECT_EQ(back.m_strSCIdS, "a");
  EXPECT_EQ(back.m_strServiceId, "e1d12345");
  EXPECT_EQ(back.m_strServiceRef, "12345");
  EXPECT_EQ(back.m_nXpadAppType, 0);
  EXPECT_EQ(back.m_label.GetText(), "Hello");
  EXPECT_EQ(list->GetLastItem()->GetKeyValue(), 0xe1d12345L);
  EXPECT_EQ(list->GetLastItem()->GetKeyKind(), 1);

  // re-coding the 32-bit label as UCS-2 removes its old record; the 16-bit one stays
  back.m_label = Ucs2Label(u"Hi");
  back.m_bDataServiceCheck = 1;
  // The decoder answers in m_strSCIdS while the coder reads m_strSCIdSEdit, so the value has to be
  // carried over before the label is coded again.
  back.m_strSCIdSEdit = back.m_strSCIdS;
  back.m_strEccCombo = "e1";
  back.m_strCountryCombo = "d";
  back.m_nXpadTypeSelection = 12;
  ASSERT_NE(coder.Encode(back), nullptr);
  const std::vector<std::string> figs = Texts(list);
  ASSERT_EQ(figs.size(), 2u);
  EXPECT_EQ(figs[0], "4d0601123402000000" + HexOf("Hello"));
  // Type 12 is coded as 0c, and the coding byte 80 is UCS-2 in a single segment. Two characters
  // take four bytes: 10 + 4 = 14, header 4e.
  EXPECT_EQ(figs[1], "4e068ae1d123450c8000000048" "0069");
}

// Every refusal names its field and leaves every stored record in the library.
struct Refusal {
  const char* name;
  // FIG type times 100 plus extension, so 203 is FIG 2/3. The test picks the coder by it.
  int key;
  const char* country;
  const char* reference;  // 2/0 reference, 2/3 lower part, 2/6 service reference
  const char* scids;
  const char* ecc;        // 2/6 only: a 32-bit SId when not null
  const char* message;
};

// Each row has one wrong field and valid values elsewhere, so the message can be tied to that
// field. The limits are just passed: 1000 is above fff, 40 above 3f, and 100000 above the fffff of
// a 32-bit SId. An empty reference counts as illegal, not as too low.
const Refusal kRefusals[] = {
    {"2/0 country g", 200, "g", "123", nullptr, nullptr, "Value 'EId: Country Id' contains illegal characters !"},
    {"2/0 reference 1000", 200, "1", "1000", nullptr, nullptr, "Value 'EId: Ensemble Reference' is too high !"},
    {"2/0 empty reference", 200, "1", "", nullptr, nullptr, "Value 'EId: Ensemble Reference' contains illegal characters !"},
    {"2/3 region 40", 203, nullptr, "40", nullptr, nullptr, "Value 'Region Id' is too high !"},
    {"2/3 region x", 203, nullptr, "x", nullptr, nullptr, "Value 'Region Id' contains illegal characters !"},
    {"2/6 country 0", 206, "0", "234", "1", nullptr, "Value 'Country Id' is too low !"},
    {"2/6 SCIdS g", 206, "1", "234", "g", nullptr, "Value 'SCIdS' contains illegal characters !"},
    {"2/6 reference 1000", 206, "1", "1000", "1", nullptr, "Value 'Service Reference' is too high !"},
    {"2/6 ECC zz", 206, "1", "12345", "1", "zz", "Value 'Extent.Country Code' contains illegal characters !"},
    {"2/6 long reference 100000", 206, "1", "100000", "1", "e0", "Value 'Service Reference' is too high !"},
};

TEST_F(ExtLabelCoderTest, RefusedCodingKeepsTheStoredLabel) {
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    // A new context and message service per row keep one row's records and messages out of the
    // next one's checks.
    FakeCodingContext fresh;
    platform::ScriptedMessageService answers;
    CFigList* list = nullptr;
    // Preset to a pointer that is not null and never dereferenced, so that the null check further
    // down can only pass when the coder has returned null.
    CFigList* refused = reinterpret_cast<CFigList*>(1);
    if (r.key == 200) {
      CExtEnsembleLabelCoder coder(&fresh);
      CExtEnsembleLabelValues v;
      v.m_label = Utf8Label(std::string(20, 'a'));
      v.m_strCountryCombo = "1";
      v.m_strEnsembleRef = "123";
      list = coder.Encode(v);
      // The same values are reused on purpose: after the first coding they name the stored
      // records, so this second call is an edit of that label and not a new one.
      v.m_label = Utf8Label("new");
      v.m_strCountryCombo = r.country;
      v.m_strEnsembleRef = r.reference;
      refused = coder.Encode(v);
    } else if (r.key == 203) {
      CExtRegionLabelCoder coder(&fresh);
      CExtRegionLabelValues v;
      v.m_label = Utf8Label(std::string(20, 'a'));
      v.m_strRegionLower = "01";
      list = coder.Encode(v);
      v.m_label = Utf8Label("new");
      v.m_strRegionLower = r.reference;
      refused = coder.Encode(v);
    } else {
      CExtXpadLabelCoder coder(&fresh);
      CExtXpadLabelValues v;
      v.m_label = Utf8Label(std::string(20, 'a'));
      v.m_strSCIdSEdit = "1";
      v.m_strCountryCombo = "1";
      v.m_strServiceRef = "234";
      list = coder.Encode(v);
      v.m_label = Utf8Label("new");
      // A row with an ECC is coded with a 32-bit SId, which allows five reference digits. Without
      // one the SId has 16 bits and three digits are the limit.
      v.m_bDataServiceCheck = r.ecc ? 1 : 0;
      v.m_strEccCombo = r.ecc ? r.ecc : "";
      v.m_strSCIdSEdit = r.scids;
      v.m_strCountryCombo = r.country;
      v.m_strServiceRef = r.reference;
      refused = coder.Encode(v);
    }
    ASSERT_NE(list, nullptr);
    const std::vector<std::string> before = Texts(list);
    // Two records are the twenty-byte label; the text "new" would have fitted into one.
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(Texts(list), before);
    // Exactly one box: the coder stops at the first wrong field and does not report a second time.
    ASSERT_EQ(answers.Texts().size(), 1u);
    EXPECT_EQ(answers.Texts()[0], r.message);
  }
}

TEST_F(ExtLabelCoderTest, DecodingAStoredLabelWithAMissingSegment) {
  CExtEnsembleLabelCoder coder(&doc);
  CExtEnsembleLabelValues v;
  v.m_label = Utf8Label(std::string(40, 'z'));
  v.m_strCountryCombo = "1";
  v.m_strEnsembleRef = "001";
  ASSERT_NE(coder.Encode(v), nullptr);
  CFigList* list = List(kExtEnsembleLabelKey);
  // Segment 1 of 0, 1 and 2 is taken out, which leaves a gap between two records that are still
  // there.
  list->RemoveItem(CExtEnsembleLabelCoder::FindSegmentItem(list, "1001", 1));
  CExtEnsembleLabelValues back;
  ASSERT_EQ(coder.Decode(list->GetFirstItem(), back), 0);
  EXPECT_EQ(back.m_label.GetSegmentCount(), 3u);
  EXPECT_EQ(back.m_label.GetSegmentHex(1), "");
  EXPECT_EQ(back.m_label.GetSegmentFlags(1), 0u);
  // The gap is skipped in the text: 16 characters of segment 0 and 8 of segment 2. The segment
  // count stays 3, because segment 2 keeps its own place.
  EXPECT_EQ(back.m_label.GetText(), std::string(24, 'z'));
  EXPECT_NE(back.m_pItem, nullptr);  // the last segment's record was found
}

}  // namespace
}  // namespace vyd::figencoding::test
