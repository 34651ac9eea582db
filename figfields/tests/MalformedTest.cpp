// Malformed and truncated FIGs: no FIG makes the codec read or write outside the caller's
// buffers; such a FIG gets error bit 4 (or the bit its fault has) and keeps the entries
// decoded before. Every buffer here is a heap block of the exact size, so that the
// sanitizer build catches any access beyond it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "figfields/tests/CodecTesting.h"
#include "figfields/tests/FigBuilder.h"
#include "figfields/tests/FigCorpus.h"

namespace vyd::brannic::testing {
namespace {

// A heap block of exactly the bytes given.
struct Block {
  // An empty vector gives size 0 but still one allocated byte, so data points at a real block in
  // that case too.
  explicit Block(const std::vector<uint8_t>& bytes) : size(bytes.size()), data(new uint8_t[bytes.size() ? bytes.size() : 1]) {
    std::copy(bytes.begin(), bytes.end(), data.get());
  }
  // Goes through a temporary vector, so the n bytes start as zeros and not with indeterminate
  // values.
  explicit Block(size_t n) : Block(std::vector<uint8_t>(n)) {}
  size_t size;
  std::unique_ptr<uint8_t[]> data;
};

TEST(Malformed, EveryCutOfEveryCorpusFig) {
  for (const auto& fig : Corpus()) {
    Decoded whole = DecodeFig(fig.bytes);
    // The whole FIG has to decode without error first; otherwise a nonzero status below could come
    // from the corpus entry and not from the cut.
    ASSERT_EQ(whole.status, 0) << fig.name;
    // The cuts run from the header byte alone to one byte short of the whole. The header byte, and
    // with it the Length it announces, is therefore intact in each of them, and it is the data
    // that runs out.
    for (size_t cut = 1; cut < fig.bytes.size(); ++cut) {
      SCOPED_TRACE(fig.name + " cut at " + std::to_string(cut));
      Block in(std::vector<uint8_t>(fig.bytes.begin(), fig.bytes.begin() + static_cast<long>(cut)));
      BrDecodedFig record;
      const uint8_t* end = nullptr;
      // A marker no real count reaches: if it is still there after the call, Decode stored no
      // count, and the comparison with the corpus entry count is skipped.
      uint16_t count = 0xEEEE;
      int32_t status = Decode(&record, in.data.get(), in.size, &end, &count);
      EXPECT_NE(status, 0);
      EXPECT_TRUE(record.errorBits & BR_ERR_LENGTH);
      ASSERT_NE(end, nullptr);
      EXPECT_GE(end, in.data.get());
      EXPECT_LE(end, in.data.get() + in.size);
      if (count != 0xEEEE) {
        EXPECT_LE(count, fig.entries);
      }
      // the state of a cut FIG can be listed, encoded and keyed without harm
      ListDecodedFig();
      Block out(kEncodeRoom);
      uint8_t* written = nullptr;
      EncodeState(out.data.get(), out.size, &written);
      // Encoding a cut state may be refused, which leaves written null. If a FIG is reported, its
      // size must agree with its own header: a first byte of 0x0A has 10 in its low five bits, so
      // 11 bytes must have been written.
      if (written) {
        EXPECT_EQ(static_cast<size_t>(written - out.data.get()), 1u + (out.data[0] & 0x1F));
      }
      Block keys(kKeyRoom);
      std::unique_ptr<uint16_t[]> lengths(new uint16_t[kLengthRoom]);
      // No result is checked here; the call is made for its memory accesses. It overwrites end,
      // record and count, so the checks on the decode have to come before it.
      GetKey(in.data.get(), in.size, &end, keys.data.get(), keys.size, &record, &count, lengths.get(), kLengthRoom);
    }
  }
}

// Each row announces more elements or bytes than the codec accepts for that FIG. In the rows with
// two entries the first is well formed and the second carries the excessive count, so a count of 1
// means that the second was not taken as a further entry.
TEST(Malformed, CountsBeyondTheEntryArrays) {
  struct Case {
    const char* name;
    std::vector<uint8_t> fig;
    int32_t status;
    uint16_t count;
  } cases[] = {
      {"0/18 with 25 clusters",
       Fig0(18, Bits()(0xC221, 16)(0, 16)(0, 3)(0, 5)(0xC222, 16)(0, 16)(0, 3)(25, 5)), 4, 1},
      {"0/22 with 5 sub-identifiers",
       Fig0(22, Bits()(0, 1)(5, 7)(1, 16)(2, 16)(3, 4)(4, 4)(1, 1)(6, 7)(0, 5)(5, 3)), 4, 1},
      {"0/24 with 13 EIds", Fig0(24, Bits()(0xC221, 16)(0, 1)(0, 3)(0, 4)(0xC222, 16)(0, 1)(0, 3)(13, 4)), 4, 1},
      {"0/25 with 13 EIds", Fig0(25, Bits()(0xC221, 16)(0, 16)(0, 4)(0, 4)(0xC222, 16)(0, 16)(0, 4)(13, 4)), 4, 1},
      {"0/27 with 14 PI codes", Fig0(27, Bits()(0xC221, 16)(0, 4)(0, 4)(0xC222, 16)(0, 4)(14, 4)), 4, 1},
      {"0/11 with 11 TII lists",
       [] {
         Bits b;
         b(0, 4)(0, 1)(1, 5)(1, 6)(0, 3)(0, 5);    // no lists
         b(0, 4)(0, 1)(2, 5)(2, 6)(0, 3)(22, 5);   // eleven lists of two bytes
         // A list here is 1 + 7 + 3 + 5 = 16 bits, so eleven of them fill exactly the 22 bytes
         // announced; the number of lists is at fault, not the Length.
         for (int i = 0; i < 11; ++i) b(0, 1)(i, 7)(0, 3)(0, 5);
         return Fig0(11, b);
       }(),
       4, 1},
      {"0/11 with 25 sub-identifiers in a list",
       [] {
         Bits b;
         b(0, 4)(0, 1)(1, 5)(1, 6)(0, 3)(0, 5);
         // The 18 covers the list's own two bytes and the 16 bytes that the list announces for its
         // sub-identifiers.
         b(0, 4)(0, 1)(2, 5)(2, 6)(0, 3)(18, 5)(0, 1)(1, 7)(0, 3)(16, 5);
         // 25 sub-identifiers of 5 bits are 125 bits; Align then pads them to the 128 bits, or 16
         // bytes, announced above.
         for (int i = 0; i < 25; ++i) b(i, 5);
         return Fig0(11, b.Align());
       }(),
       4, 1},
      {"0/21 with 8 frequency lists",
       [] {
         Bits b;
         b(1, 5)(1, 6)(0, 5);
         b(2, 5)(2, 6)(24, 5);
         // One frequency is 16 + 4 + 1 + 3 = 24 bits, so eight of them take the 24 bytes announced
         // in the second entry.
         for (int i = 0; i < 8; ++i) b(0x1000 + i, 16)(8, 4)(0, 1)(0, 3);
         return Fig0(21, b);
       }(),
       4, 1},
      {"0/13 with 14 applications",
       Fig0(13, Bits()(0xC221, 16)(0, 4)(0, 4)(0xC222, 16)(0, 4)(14, 4)), 4, 1},
      {"0/13 with 24 bytes of application data",
       Fig0(13, Bits()(0xC221, 16)(0, 4)(1, 4)(2, 11)(24, 5).Raw(std::vector<uint8_t>(24, 0x41))), 4, 1},
      {"0/13 with 31 bytes of application data",
       Fig0(13, Bits()(0xC221, 16)(0, 4)(1, 4)(2, 11)(31, 5)), 4, 1},
      {"0/2 with 13 components", Fig0(2, Bits()(0xC221, 16)(0, 1)(0, 3)(0, 4)(0xC222, 16)(0, 1)(0, 3)(13, 4)), 32, 1},
      {"FIG 6 of Length 30", RawFig(0xDE, std::vector<uint8_t>(30, 0x66)), 4, 1},
      {"FIG 6 of Length 31", RawFig(0xDF, std::vector<uint8_t>(31, 0x66)), 4, 1},
      {"FIG 5/2 of Length 30", RawFig(0xBE, [] {
         std::vector<uint8_t> d(30, 0x52);
         // The first data byte holds the extension in its low three bits, here 2; the other 29
         // bytes are filler.
         d[0] = 0x02;
         return d;
       }()), 4, 1},
      {"FIG 5/0 short form of Length 31", RawFig(0xBF, [] {
         std::vector<uint8_t> d(31, 0x50);
         d[0] = 0x00;
         return d;
       }()), 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = DecodeFig(c.fig);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.count, c.count);
    // Too many components in FIG 0/2 has an error bit of its own, so the row with status 32 is
    // checked against that bit and the others against the length bit.
    EXPECT_TRUE(d.record.errorBits & (c.status == 32 ? BR_ERR_TOO_MANY_COMPONENTS : BR_ERR_LENGTH));
    // Has to stop the test on null, because the offset taken next is measured from this pointer.
    ASSERT_NE(d.end, nullptr);
    EXPECT_LE(d.endOffset(), static_cast<long>(c.fig.size()));
  }
}

// The rows end before their content does. 0x0A, for instance, announces 10 data bytes and has none
// or one behind it, and the FIG 1/1 row has five characters where the label takes sixteen and a
// 16-bit field after them.
TEST(Malformed, LengthPastTheInput) {
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
  } cases[] = {
      {"FIG 0/1 header only", {0x0A}},
      {"FIG 0 type header only", {0x0A, 0x01}},
      {"FIG 1 label cut", Fig1(1, Bits()(0xC221, 16).Text("Radio"))},
      {"FIG 5/1 message cut", {0xAB, 0x01, 0x12, 0x34}},
      {"FIG 6 data cut", {0xCA, 0x01, 0x02}},
      {"FIG 7 data cut", {0xE5, 0x01}},
      {"FIG 0/31 raw bytes cut", {0x06, 0x1F, 0xDE, 0xAD}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Block in(c.input);
    BrDecodedFig record;
    const uint8_t* end = nullptr;
    uint16_t count = 0xEEEE;
    int32_t status = Decode(&record, in.data.get(), in.size, &end, &count);
    EXPECT_NE(status, 0);  // the error bits, or 16 when no entry came before the cut
    EXPECT_TRUE(record.errorBits & BR_ERR_LENGTH);
    EXPECT_LE(end, in.data.get() + in.size);
  }
}

// Random FIGs of every header byte: decoding from exact buffers through both interfaces,
// then encoding, listing and keying whatever state they leave.
TEST(Malformed, RandomFigsStayInsideTheirBuffers) {
  // The fixed seed makes a run repeat the same FIGs, so that a failure can be reproduced with the
  // same standard library.
  std::mt19937 random(20260416);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int header = 0; header < 256; ++header) {
    for (int round = 0; round < 24; ++round) {
      size_t length = header & 0x1F;
      // Every third round draws a size from the header byte alone up to the whole FIG, so it can
      // still come out whole; the branches below therefore test the size and not the round.
      size_t size = round % 3 == 0 ? std::uniform_int_distribution<size_t>(1, 1 + length)(random) : 1 + length;
      std::vector<uint8_t> bytes(size);
      bytes[0] = static_cast<uint8_t>(header);
      for (size_t i = 1; i < size; ++i) bytes[i] = static_cast<uint8_t>(byte(random));
      // a third of the rounds give the data bytes small values, so that counts and flags vary
      if (round % 3 == 1) {
        for (size_t i = 1; i < size; ++i) bytes[i] &= 0x11;
      }
      Block in(bytes);
      BrDecodedFig record;
      // The record goes to BR_Encode below even when decoding fails, so its words need defined
      // values beforehand.
      std::memset(&record, 0, sizeof record);
      const uint8_t* end = nullptr;
      uint16_t count = 0;
      // BR_Decode is given no input size and has only the Length in the header to go by, so it may
      // be called only when the block holds the whole FIG. Shorter blocks go to Decode, which is
      // told their size.
      if (size == 1 + length) {
        BR_Decode(&record, in.data.get(), &end, &count);
      } else {
        Decode(&record, in.data.get(), in.size, &end, &count);
      }
      if (end) {
        ASSERT_GE(end, in.data.get());
        ASSERT_LE(end, in.data.get() + in.size);
      }
      ListDecodedFig();

      Block out(kEncodeRoom);
      uint8_t* written = nullptr;
      if (BR_Encode(record.entry.words, out.data.get(), &written) == 0) {
        ASSERT_NE(written, nullptr);
        ASSERT_EQ(static_cast<size_t>(written - out.data.get()), 1u + (out.data[0] & 0x1F));
      } else {
        ASSERT_EQ(written, nullptr);
      }

      Block keys(kKeyRoom);
      std::unique_ptr<uint16_t[]> lengths(new uint16_t[kLengthRoom]);
      // The same split as for decoding: BR_GetKey takes neither an input size nor the room for its
      // results.
      if (size == 1 + length) {
        BR_GetKey(in.data.get(), &end, keys.data.get(), &record, &count, lengths.get());
      } else {
        GetKey(in.data.get(), in.size, &end, keys.data.get(), keys.size, &record, &count, lengths.get(), kLengthRoom);
      }
    }
  }
}

// Entry records of random words for every row: BR_Encode writes at most its 30 bytes, and a
// FIG it reports is whole.
TEST(Malformed, RandomEntryRecordsForEveryRow) {
  std::mt19937 random(7);
  for (const auto& fig : Corpus()) {
    for (int round = 0; round < 8; ++round) {
      // Puts the codec's state back to a good decode of this row before each round, whatever the
      // round before left in it.
      ASSERT_EQ(DecodeFig(fig.bytes).status, 0);
      std::vector<uint8_t> words(BR_MAX_ENTRY_BYTES);
      // Even rounds keep only the low two bits, giving bytes from 0 to 3 and so small counts in
      // some places; odd rounds use the full byte range.
      for (auto& b : words) b = static_cast<uint8_t>(random() & (round % 2 ? 0xFF : 0x03));
      // The shift binds tighter than the or: the type is in the low half and the extension in the
      // high half, so FIG 0/13 gives 0x000D0000. Copied over the first random word, it keeps the
      // record on this row.
      uint32_t first = fig.type | fig.extension << 16;
      std::memcpy(words.data(), &first, 4);
      Block entry(words);
      Block out(kEncodeRoom);
      uint8_t* written = nullptr;
      if (BR_Encode(entry.data.get(), out.data.get(), &written) == 0) {
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(static_cast<size_t>(written - out.data.get()), 1u + (out.data[0] & 0x1F)) << fig.name;
      } else {
        EXPECT_EQ(written, nullptr);
      }
    }
  }
}

}  // namespace
}  // namespace vyd::brannic::testing
