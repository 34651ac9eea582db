// The adapter for users that work on the FIG they decoded last: a state of its own, apart from
// the library's; FIG 0/13 to 0/15 unknown to the checker's view; entries and repeated parts
// removed and the FIG written again with its Length computed anew.
#include <gtest/gtest.h>

#include "figfields/BrannicAdapter.h"
#include "figfields/FigCodec.h"
#include "figfields/tests/FigBuilder.h"

namespace vyd::brannic::testing {
namespace {

// FIG 0/1, short form: SubChId 6, Start Address 10, S/L 0, Table switch 1, Table index 6.
Bits& Short(Bits& b, uint32_t id, uint32_t sad, uint32_t index) { return b(id, 6)(sad, 10)(0, 1)(0, 1)(index, 6); }

std::vector<uint8_t> Written(CBrannicAdapter& codec, bool computeLength) {
  uint8_t out[30] = {};
  uint8_t* end = nullptr;
  if (codec.Encode(out, sizeof out, &end, computeLength) != 0 || !end) return {};
  return std::vector<uint8_t>(out, end);
}

TEST(BrannicAdapter, KeepsItsFigApartFromTheLibrarysState) {
  Bits three;
  Short(Short(Short(three, 1, 0, 5), 20, 12, 6), 2, 24, 7);
  const auto fig = Fig0(1, three);
  CBrannicAdapter codec;
  BrDecodedFig record;
  const uint8_t* end = nullptr;
  uint16_t count = 0;
  ASSERT_EQ(codec.Decode(fig.data(), fig.size(), &end, &record, &count), 0);
  EXPECT_EQ(end, fig.data() + fig.size());
  EXPECT_EQ(count, 3);
  EXPECT_EQ(record.extension, 1);
  // another FIG through the library's own state leaves the adapter's FIG as it was
  const auto other = Fig0(19, Bits()(1, 8)(2, 16)(0, 1)(0, 1)(4, 6));
  ASSERT_EQ(BR_Decode(&record, other.data(), &end, &count), 0);
  EXPECT_EQ(codec.Fig().fig0_1.counter, 3u);
  EXPECT_EQ(Hex(Written(codec, false)), Hex(fig));

  // the second sub-channel removed: the Length follows the two that remain
  CBrannicAdapter::RemoveEntry(codec.Fig().fig0_1, 1);
  Bits two;
  Short(Short(two, 1, 0, 5), 2, 24, 7);
  EXPECT_EQ(Hex(Written(codec, true)), Hex(Fig0(1, two)));
  CBrannicAdapter::RemoveEntry(codec.Fig().fig0_1, 5);  // no such entry: nothing changes
  EXPECT_EQ(codec.Fig().fig0_1.counter, 2u);
}

TEST(BrannicAdapter, RemovesAnElementOfARepeatedPart) {
  // FIG 0/2: SId C001 with three components (TMId 0, ASCTy 0, SubChId 1, 2, 3; P/S, CA)
  Bits service;
  service(0xC001, 16)(0, 1)(0, 3)(3, 4);
  for (uint32_t id : {1u, 2u, 3u}) service(0, 2)(0, 6)(id, 6)(id == 1, 1)(0, 1);
  const auto fig = Fig0(2, service);
  CBrannicAdapter codec;
  ASSERT_EQ(codec.Decode(fig.data(), fig.size(), nullptr), 0);
  uint32_t* entry = codec.Fig().fig0_2.entries[0];
  const uint32_t fields[] = {8, 21, 34, 47, 60};  // TMId, SCTy, SubChId, P/S, CA of the components
  CBrannicAdapter::RemoveElement(entry, fields, 5, 3, 1);
  entry[6] = 2;  // Numbcomp
  Bits two;
  two(0xC001, 16)(0, 1)(0, 3)(2, 4);
  for (uint32_t id : {1u, 3u}) two(0, 2)(0, 6)(id, 6)(id == 1, 1)(0, 1);
  EXPECT_EQ(Hex(Written(codec, true)), Hex(Fig0(2, two)));
}

TEST(BrannicAdapter, TheCheckersViewKnowsNoFig0Extension13To15) {
  const auto fig13 = Fig0(13, Bits()(0xC001, 16)(0, 4)(1, 4)(2, 11)(1, 5)(0xAB, 8));
  const auto fig14 = Fig0(14, Bits()(1, 8));
  const auto fig15 = Fig0(15, Bits()(1, 8));
  CBrannicAdapter checker;
  for (const auto* fig : {&fig13, &fig14, &fig15}) {
    BrDecodedFig record;
    const uint8_t* end = reinterpret_cast<const uint8_t*>(1);
    EXPECT_EQ(checker.Decode(fig->data(), fig->size(), &end, &record), BR_ERR_EXTENSION);
    EXPECT_EQ(record.errorBits & BR_ERR_EXTENSION, BR_ERR_EXTENSION);
    EXPECT_EQ(end, nullptr);
  }
  CBrannicAdapter library(CBrannicAdapter::kLibraryRefused);
  const uint8_t* end = nullptr;
  EXPECT_EQ(library.Decode(fig13.data(), fig13.size(), &end), 0);
  EXPECT_EQ(end, fig13.data() + fig13.size());
  EXPECT_EQ(library.Decode(fig14.data(), fig14.size(), &end), BR_ERR_EXTENSION);
}

TEST(BrannicAdapter, ReadsNothingPastTheBytesItIsGiven) {
  Bits one;
  Short(one, 0, 0, 0);
  const auto fig = Fig0(1, one);  // 04 01 00 00 00: zero bytes are data
  CBrannicAdapter codec;
  EXPECT_EQ(codec.Decode(fig.data(), fig.size(), nullptr), 0);
  // cut short: the entry runs past the bytes (no entry decoded: result 16, error bit 4)
  BrDecodedFig record;
  EXPECT_NE(codec.Decode(fig.data(), fig.size() - 1, nullptr, &record), 0);
  EXPECT_EQ(record.errorBits & BR_ERR_LENGTH, BR_ERR_LENGTH);
  const uint8_t marker = 0xFF;
  EXPECT_EQ(codec.Decode(&marker, 1, nullptr), BR_ERR_END_MARKER);
  const uint8_t padding = 0x00;
  EXPECT_EQ(codec.Decode(&padding, 1, nullptr), BR_RESULT_PADDING);
}

}  // namespace
}  // namespace vyd::brannic::testing
