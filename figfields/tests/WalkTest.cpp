// The bit-field reader and writer, the descriptor chains and the walks over a decoding
// state of the test's own (as a codec with a state of its own uses them).
#include <gtest/gtest.h>

#include <memory>

#include "figfields/FigFields.h"
#include "figfields/FigWalk.h"
#include "figfields/tests/CodecTesting.h"
#include "figfields/tests/FigBuilder.h"
#include "figfields/tests/FigCorpus.h"

namespace vyd::brannic::testing {
namespace {

using fields::Field;

// make_unique value-initializes the state. The tests below count on words that nothing has written
// reading as 0.
std::unique_ptr<CodecState> NewState() { return std::make_unique<CodecState>(); }

TEST(BitFields, ReadingStartsAtAnyBitPosition) {
  struct Case {
    std::vector<uint8_t> bytes;
    unsigned bit;
    unsigned width;
    uint32_t value;
  } cases[] = {
      {{0x03, 0xA0}, 6, 5, 0x1D},       // two low bits of one byte, three high bits of the next
      {{0x80}, 0, 1, 1},
      {{0x12, 0x34, 0x56}, 0, 24, 0x123456},
      {{0x12, 0x34, 0x56, 0x78}, 4, 24, 0x234567},
      {{0xFF, 0x00}, 7, 2, 2},
      {{0x00, 0x00, 0x01}, 0, 24, 1},
      {{0xAB, 0xCD}, 11, 5, 0x0D},      // a bit position above 7 skips whole bytes first
  };
  for (const auto& c : cases) {
    // Bits count from the most significant end. For 0xAB 0xCD at bit 11 the cursor moves on to bit
    // 3 of the second byte, 11001101, and the five bits from there are 01101, or 0x0D.
    BitCursor in{c.bytes.data(), c.bytes.size(), 0, c.bit};
    uint32_t value = 0;
    ASSERT_TRUE(in.Take(c.width, value));
    EXPECT_EQ(value, c.value) << c.bit << " " << c.width;
  }
}

TEST(BitFields, ReadingPastTheInputFailsAndStoresNothing) {
  auto s = NewState();
  std::vector<uint8_t> bytes{0xFF, 0xFF};
  BitCursor in{bytes.data(), bytes.size(), 0, 4};
  // The 77s show that the fields before the failure really are stored: both words have to change
  // to the 1 bits read.
  s->fig0_4.current[2] = 77;
  s->fig0_4.current[3] = 77;
  EXPECT_FALSE(ReadFields(*s, fields::kFig0_4, 4, in));  // 1 + 1 + 6 bits fit, 16 do not
  EXPECT_EQ(s->fig0_4.current[2], 1u);
  EXPECT_EQ(s->fig0_4.current[3], 1u);
  EXPECT_EQ(s->fig0_4.current[4], 63u);
  EXPECT_EQ(s->fig0_4.current[5], 0u);
  // Twelve bits were left from bit 4 on. The first three fields take 8 of them, and the cursor
  // then stays in front of the 16-bit field that did not fit, at byte 1, bit 4.
  EXPECT_EQ(in.byte, 1u);
  EXPECT_EQ(in.bit, 4u);
}

TEST(BitFields, WritingKeepsTheBitsAboveAndLeftAlignsAPartialByte) {
  uint8_t out[3] = {0xFF, 0xFF, 0xFF};
  BitSink sink{out, sizeof out, 0, 3};
  ASSERT_TRUE(sink.Put(3, 0b010));
  EXPECT_EQ(out[0], 0xE8);  // 111 kept, 010 written, the low bits 0
  // Seven ones cross the byte border: two fill the low end of the first byte, 11101011, and five
  // start the second, 11111000.
  ASSERT_TRUE(sink.Put(7, 0x7F));
  EXPECT_EQ(out[0], 0xEB);
  EXPECT_EQ(out[1], 0xF8);  // a new byte keeps nothing of what was there
  // A partly filled byte counts as used.
  EXPECT_EQ(sink.Used(), 2u);
  // Three bits are free in the second byte and eight in the third, 11 in all, so 16 must be
  // refused before any of them is stored.
  EXPECT_FALSE(sink.Put(16, 0));  // past the capacity: nothing written
  EXPECT_EQ(out[2], 0xFF);
  EXPECT_EQ(out[1], 0xF8);
}

TEST(BitFields, RepeatedFieldsGoToConsecutiveWords) {
  auto s = NewState();
  constexpr FieldDescriptor pair[] = {
      Field("A", 4, BR_W(fig0_24.current, 7)),
      Field("B", 4, BR_W(fig0_25.current, 6)),
  };
  std::vector<uint8_t> bytes{0x12, 0x34, 0x56};
  BitCursor in{bytes.data(), bytes.size(), 0, 0};
  // Reads A and B in turn, three times over, and each round moves both target words on by one. The
  // nibbles 1 to 6 therefore alternate between the two areas, with 1, 3, 5 in one and 2, 4, 6 in
  // the other.
  ASSERT_TRUE(ReadFieldsRepeated(*s, pair, 2, 3, in));
  EXPECT_EQ(s->fig0_24.current[7], 1u);
  EXPECT_EQ(s->fig0_25.current[6], 2u);
  EXPECT_EQ(s->fig0_24.current[8], 3u);
  EXPECT_EQ(s->fig0_25.current[7], 4u);
  EXPECT_EQ(s->fig0_24.current[9], 5u);
  EXPECT_EQ(s->fig0_25.current[8], 6u);
  uint8_t out[3] = {};
  BitSink sink{out, sizeof out, 0, 0};
  // Writing with the same descriptors has to walk the words in the same order, or the bytes would
  // not come back as they were.
  ASSERT_TRUE(WriteFieldsRepeated(*s, pair, 2, 3, sink));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), bytes);
}

TEST(BitFields, CountAndWidthSource) {
  auto s = NewState();
  FieldDescriptor twice = Field("twice", 4, BR_W(fig0_27.current, 5));
  twice.count = 2;
  FieldDescriptor wide = Field("wide", -1, BR_W(fig0_27.current, 7));
  // The width of this field is taken from a word of the state, here word 10. That word must be set
  // before the read; with 12 in it the field takes the bits 0xCDE.
  wide.widthSource = static_cast<int32_t>(BR_W(fig0_27.current, 10));
  s->fig0_27.current[10] = 12;
  FieldDescriptor both[] = {twice, wide};
  std::vector<uint8_t> bytes{0xAB, 0xCD, 0xE0};
  BitCursor in{bytes.data(), bytes.size(), 0, 0};
  ASSERT_TRUE(ReadFields(*s, both, 2, in));
  EXPECT_EQ(s->fig0_27.current[5], 0xAu);
  EXPECT_EQ(s->fig0_27.current[6], 0xBu);
  EXPECT_EQ(s->fig0_27.current[7], 0xCDEu);
  // 4 + 4 + 12 = 20 bits were taken, which is byte 2, bit 4.
  EXPECT_EQ(in.byte, 2u);
  EXPECT_EQ(in.bit, 4u);
}

TEST(BitFields, SwitchesSetTheirWords) {
  auto s = NewState();
  // The form depends on the lowest bit alone: 3 selects the long form and 2 the short one,
  // although both have the bit above set.
  uint32_t v = 3;
  FormSwitch(*s, &v);
  EXPECT_EQ(s->longForm, 1u);
  EXPECT_EQ(s->shortForm, 0u);
  v = 2;
  FormSwitch(*s, &v);
  EXPECT_EQ(s->longForm, 0u);
  EXPECT_EQ(s->shortForm, 1u);
  // Only the low two bits count as the TMId, so 7 is treated as 3.
  v = 7;
  TmIdSwitch(*s, &v);
  EXPECT_EQ(s->tmId3, 1u);
  EXPECT_EQ(s->tmIdNot3, 0u);
  v = 2;
  TmIdSwitch(*s, &v);
  EXPECT_EQ(s->tmId3, 0u);
  v = 1;
  IdentifierSwitch(*s, &v);
  EXPECT_EQ(s->pd0, 0u);
  v = 0;
  IdentifierSwitch(*s, &v);
  EXPECT_EQ(s->pd0, 1u);
}

TEST(BitFields, ChainsCopyRawBytesAndSetTheStage) {
  auto s = NewState();
  std::vector<uint8_t> bytes = Bits()(0xC221, 16).Text("0123456789ABCDEF")(0xF800, 16).Bytes();
  // The FIG body is 2 + 16 + 2 = 20 bytes. The two 16-bit fields go to words 0 and 1, and the 16
  // characters are copied from byte 8 on, which is word 2.
  FieldPort reader = FieldPort::Reading(*s, bytes.data(), bytes.size());
  ASSERT_TRUE(reader.RunChain(fields::kDecodeChains.fig1_1));
  EXPECT_EQ(s->stage, 4u);
  EXPECT_EQ(s->fig1_1[0], 0xC221u);
  EXPECT_EQ(s->fig1_1[1], 0xF800u);
  // Compares 17 bytes, so the byte behind the label must be 0 as well.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->fig1_1) + 8, 17), std::string("0123456789ABCDEF\0", 17));
  std::vector<uint8_t> out(20);
  FieldPort writer = FieldPort::Writing(*s, out.data(), out.size());
  ASSERT_TRUE(writer.RunChain(fields::kEncodeChains.fig1_1));
  EXPECT_EQ(s->stage, 64u);
  EXPECT_EQ(out, bytes);
  // a chain that runs out of input leaves the stage
  s->stage = 3;
  // Ten bytes hold the identifier and only eight of the sixteen characters, so the chain fails in
  // the raw copy. The stage was set to 3, which differs from the 4 of a completed chain, to show
  // that it is not touched.
  FieldPort cut = FieldPort::Reading(*s, bytes.data(), 10);
  EXPECT_FALSE(cut.RunChain(fields::kDecodeChains.fig1_1));
  EXPECT_TRUE(cut.exhausted());
  EXPECT_EQ(s->stage, 3u);
}

// The Length the state computes for each FIG of the corpus is the FIG's own.
TEST(Walk, LengthIsComputedFromTheEntries) {
  // One state serves the whole corpus, so a FIG must also decode properly over what the one before
  // it left.
  auto s = NewState();
  for (const auto& fig : Corpus()) {
    SCOPED_TRACE(fig.name);
    DecodeOutcome o = DecodeFig(*s, kCodecProfile, fig.bytes.data(), fig.bytes.size());
    ASSERT_EQ(s->errors, 0u);
    ASSERT_EQ(o.end, fig.bytes.data() + fig.bytes.size());
    // Taken before the state's Length is set to 0 further down, as the value to compare the
    // computed one with.
    uint32_t length = s->length;
    // A FIG 0/9 with more than 4 bytes cannot come back whole from a computed Length, so it skips
    // the encoding below.
    if (fig.type == 0 && fig.extension == 9 && length > 4) {
      EXPECT_EQ(ComputeLength(*s, kCodecProfile), 4u);  // sub-fields are not counted
      continue;
    }
    EXPECT_EQ(ComputeLength(*s, kCodecProfile), length);
    // A Length of 0 makes EncodeFig compute it from the entries; with the decoded value left in
    // place the comparison of the bytes would not test that.
    s->length = 0;
    std::vector<uint8_t> out(30);
    EncodeOutcome e = EncodeFig(*s, kCodecProfile, out.data(), out.size());
    ASSERT_NE(e.end, nullptr);
    out.resize(e.written);
    EXPECT_EQ(Hex(out), Hex(fig.bytes));
  }
}

// Two codecs, each with a state of its own and its own profile, do not see each other.
TEST(Walk, StatesOfTheirOwn) {
  auto older = NewState();
  // One bit for each FIG 0 extension this codec is to leave undecoded, here 13 to 15. FIG 0/1 has
  // no bit set and still decodes further down.
  const CodecProfile withoutApplications{1u << 13 | 1u << 14 | 1u << 15};
  std::vector<uint8_t> applications = Fig0(13, Bits()(0xC221, 16)(0, 4)(1, 4)(2, 11)(1, 5)(0x41, 8));
  DecodeOutcome o = DecodeFig(*older, withoutApplications, applications.data(), applications.size());
  EXPECT_EQ(older->errors, 2u);
  EXPECT_EQ(o.end, nullptr);
  EXPECT_EQ(DecodeFig(applications).status, 0);  // the library knows FIG 0/13

  std::vector<uint8_t> a = Fig0(1, Bits()(1, 6)(10, 10)(0, 1)(0, 1)(1, 6));
  std::vector<uint8_t> b = Fig0(1, Bits()(2, 6)(20, 10)(0, 1)(0, 1)(2, 6)(3, 6)(30, 10)(0, 1)(0, 1)(3, 6));
  DecodeFig(*older, withoutApplications, a.data(), a.size());
  // Decodes two entries into the library's own state. If the states were shared, the counter
  // checked next would be 2 instead of 1.
  EXPECT_EQ(DecodeFig(b).count, 2);
  EXPECT_EQ(older->fig0_1.counter, 1u);
  // Word 2 of a FIG 0/1 entry is its sub-channel, 1 in the FIG this state decoded.
  EXPECT_EQ(older->fig0_1.entries[0][2], 1u);
  // the entries that remain make the FIG written, with its Length computed again
  older->length = 0;
  std::vector<uint8_t> out(30);
  EncodeOutcome e = EncodeFig(*older, withoutApplications, out.data(), out.size());
  out.resize(e.written);
  EXPECT_EQ(Hex(out), Hex(a));
}

TEST(Walk, ListingNamesEveryField) {
  struct Collected : FigListener {
    std::vector<std::string> names;
    void OnPart(ListPart part, int index, uint32_t, uint32_t) override {
      names.push_back(part == ListPart::kEntry ? "entry " + std::to_string(index) : "part");
    }
    // outer is the index within a repeated part and negative for a field that stands alone, which
    // is then recorded without brackets.
    void OnField(const FieldDescriptor& f, int outer, int, uint32_t value) override {
      names.push_back(std::string(f.name) + (outer >= 0 ? "[" + std::to_string(outer) + "]" : "") + "=" +
                      std::to_string(value));
    }
    void OnRaw(const char* name, const uint8_t*, size_t size) override {
      names.push_back(std::string(name) + ":" + std::to_string(size));
    }
  } collected;
  auto s = NewState();
  // One service with two components: TMId 0, a stream with a SubChId, and TMId 3, packet mode with
  // a 12-bit SCId. The entry is 16 + 8 + 2 * 16 = 56 bits, and the 7 bytes plus the type header
  // byte give Length 8.
  std::vector<uint8_t> fig = Fig0(2, Bits()(0xC221, 16)(0, 1)(0, 3)(2, 4)(0, 2)(2, 6)(1, 6)(1, 1)(0, 1)(3, 2)(0x123, 12)(0, 1)(1, 1));
  DecodeFig(*s, kCodecProfile, fig.data(), fig.size());
  ListFig(*s, kCodecProfile, collected);
  // The order counts as much as the names. Each component lists only the fields its TMId gives it,
  // so the second has an SCId (0x123 is 291) in place of SCTy and SbChId.
  std::vector<std::string> expected{
      "part", "Type=0", "Length=8", "part", "C/N flag=0", "OE flag=0", "P/D flag=0", "Ext.=2", "entry 0",
      "ServId=49697", "Locflag=0", "CAId=0", "Numbcomp=2",
      "TMId[0]=0", "SCTy[0]=2", "SbChId[0]=1", "P/S flag[0]=1", "CA flag[0]=0",
      "TMId[1]=3", "SCId[1]=291", "P/S flag[1]=0", "CA flag[1]=1"};
  EXPECT_EQ(collected.names, expected);
}

}  // namespace
}  // namespace vyd::brannic::testing
