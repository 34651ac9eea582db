// Writing a FIG back from the decoding state: decode-then-encode round trips over a corpus
// built from the field layouts, the Length computation, BR_Encode's entry, and failures.
#include <gtest/gtest.h>

#include <cstring>

#include "figfields/FigTables.h"
#include "figfields/tests/CodecTesting.h"
#include "figfields/tests/FigBuilder.h"
#include "figfields/tests/FigCorpus.h"

namespace vyd::brannic::testing {
namespace {

// BR_Encode with the record's first entry, its first word naming type and extension.
int32_t EncodeRecord(const BrDecodedFig& record, unsigned type, unsigned ext, std::vector<uint8_t>& out,
                     const uint8_t** end = nullptr) {
  BrDecodedFig copy = record;
  copy.entry.words[0] = type | ext << 16;
  out.assign(30, 0xCC);
  uint8_t* e = nullptr;
  int32_t rc = BR_Encode(copy.entry.words, out.data(), &e);
  if (end) *end = e;
  out.resize(e ? static_cast<size_t>(e - out.data()) : 0);
  return rc;
}

bool CountedRow(unsigned type, unsigned ext) {
  if (type == 0 && ext == 13) return true;  // no record is taken in: nothing to clobber
  if (type == 7) return true;
  return type < 7 && Row(type, ext).counter != -1;
}

TEST(Encode, CorpusDecodesAndWritesBackTheSameBytes) {
  for (const auto& fig : Corpus()) {
    SCOPED_TRACE(fig.name);
    Decoded d = DecodeFig(fig.bytes);
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.count, fig.entries);
    EXPECT_EQ(d.record.type, fig.type);
    EXPECT_EQ(d.record.extension, fig.extension);
    EXPECT_EQ(d.endOffset(), static_cast<long>(fig.bytes.size()));
    int32_t status = -1;
    EXPECT_EQ(Hex(EncodeStateBytes(&status)), Hex(fig.bytes));
    EXPECT_EQ(status, 0);
    if (CountedRow(fig.type, fig.extension)) {
      std::vector<uint8_t> out;
      EXPECT_EQ(EncodeRecord(d.record, fig.type, fig.extension, out), 0);
      EXPECT_EQ(Hex(out), Hex(fig.bytes));
    }
  }
}

TEST(Encode, FirstEntryComesFromTheCaller) {
  // two short sub-channel entries, Length 7
  std::vector<uint8_t> fig = Fig0(1, Bits()(5, 6)(300, 10)(0, 1)(1, 1)(9, 6)(6, 6)(400, 10)(0, 1)(0, 1)(1, 6));
  Decoded d = DecodeFig(fig);
  ASSERT_EQ(d.status, 0);
  d.record.entry.words[2] = 33;  // SbChId
  std::vector<uint8_t> out;
  ASSERT_EQ(EncodeRecord(d.record, 0, 1, out), 0);
  EXPECT_EQ(Hex(out), Hex(Fig0(1, Bits()(33, 6)(300, 10)(0, 1)(1, 1)(9, 6)(6, 6)(400, 10)(0, 1)(0, 1)(1, 6))));
}

TEST(Encode, TheCallersFirstWordDoesNotSelectTheFig) {
  std::vector<uint8_t> subChannels = Fig0(1, Bits()(5, 6)(300, 10)(0, 1)(1, 1)(9, 6));
  Decoded d = DecodeFig(subChannels);
  ASSERT_EQ(d.status, 0);
  // a record for FIG 0/4 goes into the state's 0/4 entries; the 0/1 FIG is written
  std::vector<uint8_t> out;
  EXPECT_EQ(EncodeRecord(d.record, 0, 4, out), 0);
  EXPECT_EQ(Hex(out), Hex(subChannels));
  // for an extension decoded as one record the first word is a field: it takes the type
  // and extension word
  Decoded label = DecodeFig(Fig1(1, Bits()(0xC221, 16).Text(Label("Radio"))(0xF800, 16)));
  ASSERT_EQ(label.status, 0);
  EXPECT_EQ(EncodeRecord(label.record, 1, 1, out), 0);
  EXPECT_EQ(Hex(out), Hex(Fig1(1, Bits()(0x0001, 16).Text(Label("Radio"))(0xF800, 16))));
}

TEST(Encode, AfterPaddingTheLengthIsComputedFromTheLastFig0) {
  for (const auto& fig : Corpus()) {
    if (fig.type != 0) continue;
    SCOPED_TRACE(fig.name);
    ASSERT_EQ(DecodeFig(fig.bytes).status, 0);
    ASSERT_EQ(DecodeFig({0x00}).status, 4);
    std::vector<uint8_t> out = EncodeStateBytes();
    if (fig.extension == 9 && fig.bytes.size() > 5) {
      // the record keeps no number of sub-fields: only the first three bytes are counted
      ASSERT_EQ(out.size(), 5u);
      EXPECT_EQ(out[0], 0x04);
      EXPECT_EQ(Hex(std::vector<uint8_t>(out.begin() + 1, out.end())),
                Hex(std::vector<uint8_t>(fig.bytes.begin() + 1, fig.bytes.begin() + 5)));
    } else {
      EXPECT_EQ(Hex(out), Hex(fig.bytes));
    }
  }
}

TEST(Encode, EndMarkerWritesNothing) {
  ASSERT_EQ(DecodeFig({0xFF}).status, 8);
  std::vector<uint8_t> out(30, 0xCC);
  uint8_t* end = out.data();
  uint32_t entry[2] = {7, 0};
  EXPECT_EQ(BR_Encode(entry, out.data(), &end), 1);
  EXPECT_EQ(end, nullptr);
  EXPECT_EQ(out, std::vector<uint8_t>(30, 0xCC));
}

TEST(Encode, FailuresAreReportedAsFailures) {
  struct Case {
    const char* name;
    std::vector<uint8_t> decoded;
  } cases[] = {
      // nine entries and a spare byte: the tenth entry is beyond the limit
      {"entry limit", [] {
         Bits b;
         for (unsigned i = 0; i < 9; ++i) b(i, 6)(i, 10)(0, 1)(0, 1)(i, 6);
         return Fig0(1, b(0, 8));
       }()},
      // 29 entries of one byte: Length 30
      {"Length 30", [] {
         Bits b;
         for (unsigned i = 0; i < 29; ++i) b(0, 2)(0, 2)(0, 4);
         return Fig0(7, b);
       }()},
      // a frequency list whose R&M carries no frequencies the codec reads
      {"unread bytes", Fig0(21, Bits()(1, 5)(2, 6)(5, 5)(0x1234, 16)(5, 4)(0, 1)(2, 3)(0xAA, 8)(0xBB, 8))},
      // programme type with "NFC" 3: two fine codes, counted as three bytes
      {"count and fields differ",
       Fig0(17, Bits()(0xC221, 16)(0, 1)(0, 1)(0, 1)(0, 1)(0, 2)(3, 2)(0, 2)(0, 1)(1, 5)(1, 8)(2, 8)(0, 8))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeFig(c.decoded);
    std::vector<uint8_t> out(30);
    uint8_t* end = out.data();
    EXPECT_EQ(EncodeState(out.data(), out.size(), &end), 1);
    EXPECT_EQ(end, nullptr);
  }
}

TEST(Encode, BrokenLoopOfFig0_5IsPrinted) {
  // entry 1 of the state is a long form, left by an earlier FIG
  ASSERT_EQ(DecodeFig(Fig0(5, Bits()(0, 1)(0, 1)(3, 6)(9, 8)(1, 1)(0, 3)(0xFED, 12)(0x1D, 8))).status, 0);
  // a short entry and a cut one: Length 4, one entry kept
  Decoded d = DecodeFig(Fig0(5, Bits()(0, 1)(0, 1)(4, 6)(9, 8)(1, 1)(0, 7)));
  ASSERT_EQ(d.status, 4);
  ASSERT_EQ(d.count, 1);
  ::testing::internal::CaptureStdout();
  std::vector<uint8_t> out(30);
  uint8_t* end = nullptr;
  int32_t rc = EncodeState(out.data(), out.size(), &end);
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(printed, "Breaking in encode 00/05\n");
}

TEST(Encode, OutputRoomIsNeverExceeded) {
  const auto& fig = Corpus().front();
  ASSERT_EQ(DecodeFig(fig.bytes).status, 0);
  for (size_t room = 0; room < fig.bytes.size(); ++room) {
    std::vector<uint8_t> out(room + 8, 0xCC);
    uint8_t* end = out.data();
    EXPECT_EQ(EncodeState(out.data(), room, &end), 1) << room;
    EXPECT_EQ(end, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<long>(room), out.end()), std::vector<uint8_t>(8, 0xCC));
  }
  std::vector<uint8_t> exact(fig.bytes.size());
  uint8_t* end = nullptr;
  EXPECT_EQ(EncodeState(exact.data(), exact.size(), &end), 0);
  EXPECT_EQ(end, exact.data() + exact.size());
}

TEST(Encode, MissingBuffersFail) {
  ASSERT_EQ(DecodeFig(Corpus().front().bytes).status, 0);
  uint8_t* end = reinterpret_cast<uint8_t*>(&end);
  uint32_t entry[16] = {};
  std::vector<uint8_t> out(30);
  EXPECT_EQ(BR_Encode(nullptr, out.data(), &end), 1);
  EXPECT_EQ(end, nullptr);
  EXPECT_EQ(BR_Encode(entry, nullptr, &end), 1);
  EXPECT_EQ(Encode(entry, 3, out.data(), out.size(), &end), 1);   // shorter than a first word
  EXPECT_EQ(Encode(entry, 20, out.data(), out.size(), &end), 1);  // shorter than the 0/0 record
}

}  // namespace
}  // namespace vyd::brannic::testing
