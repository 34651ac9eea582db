// BR_GetKey: one identity key per decoded entry.
#include <gtest/gtest.h>

#include <cstring>

#include "figfields/tests/CodecTesting.h"
#include "figfields/tests/FigBuilder.h"

namespace vyd::brannic::testing {
namespace {

// The defaults are marks the call has to overwrite: a count or length still at 0xEEEE, or a key
// byte still at 0xCC, shows that BR_GetKey did not write there.
struct Keys {
  int32_t status = -1;
  uint16_t count = 0xEEEE;
  std::vector<std::string> keys;  // hex
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kKeyRoom, 0xCC);
  std::vector<uint16_t> lengths = std::vector<uint16_t>(kLengthRoom, 0xEEEE);
};

// Runs BR_GetKey on a copy of the FIG and cuts the key buffer into one hex string per entry. On
// any status but 0 the list stays empty, so tests of such results look at buffer, count and
// lengths directly.
Keys GetKeys(const std::vector<uint8_t>& fig) {
  Keys k;
  std::vector<uint8_t> bytes = fig;
  BrDecodedFig record;
  const uint8_t* end = nullptr;
  k.status = BR_GetKey(bytes.data(), &end, k.buffer.data(), &record, &k.count, k.lengths.data());
  if (k.status == 0) {
    size_t at = 0;
    for (uint16_t i = 0; i < k.count; ++i) {
      // Keys lie back to back with no separator, so the running offset is the only way to find the
      // next one: two keys of six bytes are bytes 0 to 5 and 6 to 11.
      k.keys.push_back(Hex(std::vector<uint8_t>(k.buffer.begin() + static_cast<long>(at),
                                                k.buffer.begin() + static_cast<long>(at + k.lengths[i]))));
      at += k.lengths[i];
    }
  }
  return k;
}

// A key starts with one byte each for type and extension, then the identifying fields, with the
// low byte first. For 0/18 with id 0xC221 this gives 00, 12 (18 in hex) and 21 c2 00 00.
TEST(Keys, OfEachKindOfEntry) {
  struct Case {
    const char* name;
    std::vector<uint8_t> fig;
    std::vector<std::string> keys;
  } cases[] = {
      {"0/18 two entries",
       Fig0(18, Bits()(0xC221, 16)(0x0003, 16)(0, 3)(1, 5)(1, 8)(0xC222, 16)(0x8000, 16)(0, 3)(0, 5)),
       {"001221c20000", "001222c20000"}},
      {"0/1 two-byte keys", Fig0(1, Bits()(1, 6)(0, 10)(0, 1)(0, 1)(1, 6)(2, 6)(1, 10)(1, 1)(0, 3)(2, 2)(70, 10)),
       {"0001", "0001"}},
      {"0/5 short and long", Fig0(5, Bits()(0, 1)(1, 1)(3, 6)(9, 8)(1, 1)(0, 3)(0xFED, 12)(0x1D, 8)),
       {"0005000103000000", "000501ed0f0000"}},
      {"0/6 with id list",
       Fig0(6, Bits()(1, 1)(0, 1)(1, 1)(0, 1)(0xABC, 12)(0, 1)(2, 2)(1, 1)(1, 4)(0x1234, 16), true),
       {"00060001bc0a0000000102" "01"}},
      {"0/6 without id list, P/D", Fig0(6, Bits()(0, 1)(0, 1)(0, 1)(1, 1)(0x001, 12), false, false, true),
       {"0006010001000000" "0100"}},
      {"0/13", Fig0(13, Bits()(0xC221, 16)(3, 4)(1, 4)(2, 11)(1, 5)(0x41, 8)), {"000d0021c2000003000000"}},
      {"0/19 with region", Fig0(19, Bits()(7, 8)(0x0002, 16)(1, 1)(1, 1)(17, 6)(0, 2)(42, 6)),
       {"0013" "01" "07000000" "11000000" "2a000000"}},
      {"0/20 long form with user group",
       Fig0(20, Bits()(1, 1)(0, 2)(1, 1)(0x456, 12)(0, 2)(60, 6)(33, 6)(1023, 10)(0, 1)(0, 1)(1, 1)(77, 13)(0x1111, 16)
                    (0x2222, 16)),
       {"0014" "01" "00" "01" "56040000" "11110000" "22220000"}},
      {"0/21 region and R&M", Fig0(21, Bits()(1, 5)(2, 6)(4, 5)(0xC221, 16)(8, 4)(0, 1)(1, 3)(0xB2, 8)),
       {"0015" "01000000" "02000000" "08"}},
      {"0/23 32-bit", Fig0(23, Bits()(0xE1C2, 16)(0x0102, 16)(0, 5)(3, 5)(4, 6), false, false, true),
       {"0017" "01" "c2e10000" "02010000"}},
      {"0/26 with region: 19 bytes", Fig0(26, Bits()(3, 8)(1, 16)(1, 1)(1, 1)(7, 6)(0x4F99, 16)(9, 8)(0, 2)(44, 6)),
       {"001a" "03000000" "01" "994f0000" "09000000" "2c000000"}},
      {"0/28", Fig0(28, Bits()(5, 8)(1, 1)(0, 1)(12, 6)(0xD301, 16)), {"001c" "05000000" "01d30000" "0c000000"}},
      {"0/0 nothing after the two bytes", Fig0(0, Bits()(0x4FA1, 16)(0, 2)(0, 1)(7, 5)(201, 8)), {"0000"}},
      {"1/1 OE", Fig1(1, Bits()(0xC221, 16).Text(Label("Radio"))(0xF800, 16), 0, true), {"0101" "01" "21c20000"}},
      {"1/2 with both flags",
       Fig1(2, Bits()(1, 1)(1, 1)(12, 6)(0x55, 8)(0x09, 8).Text(Label("Regional"))(0xF000, 16)(0xE0, 8)(2, 4)(0, 4)),
       {"0102" "01" "01" "09" "0c" "02" "e0" "55"}},
      {"1/4 P/D 1: ten bytes",
       Fig1(4, Bits()(1, 1)(0, 3)(15, 4)(0xE1C2, 16)(0x0102, 16).Text(Label("Data"))(0xF000, 16)),
       {"0104" "00" "01" "0f" "c2" "02010000"}},
      {"1/4 P/D 0: nine bytes", Fig1(4, Bits()(0, 1)(0, 3)(3, 4)(0xC221, 16).Text(Label("Traffic"))(0xFE00, 16)),
       {"0104" "00" "00" "03" "21c20000"}},
      {"5/0 long form",
       Fig5(0, Bits()(1, 6)(2, 10)(0, 1)(1, 1)(0, 1)(3, 13)(4, 16)(5, 16), true), {"0500" "01" "01" "02000000" "04000000"
                                                                                   "05000000"}},
      {"5/0 short form", Fig5(0, Bits().Raw({1, 2})), {"050000"}},
      {"5/1 two messages", Fig5(1, Bits()(1, 13)(2, 24)(3, 13)(4, 24).Align()), {"0501", "0501"}},
  };
  // the long-form FIG 0/20 has no "MSC/ FIC flag" of its own: it keeps the one of the FIG
  // before, here a short form with the flag 0
  ASSERT_EQ(DecodeFig(Fig0(20, Bits()(0, 1)(0, 1)(1, 6)(0, 2)(0, 6)(0, 1)(0, 1)(0, 1)(0, 13))).status, 0);
  // The order matters: the flag left by the DecodeFig call above must last until the 0/20 case,
  // and no case ahead of that one is a 0/20 FIG.
  for (const auto& c : cases) {
    Keys k = GetKeys(c.fig);
    EXPECT_EQ(k.status, 0) << c.name;
    EXPECT_EQ(k.count, c.keys.size()) << c.name;
    EXPECT_EQ(k.keys, c.keys) << c.name;
  }
}

// Status 1024 comes with a count of 1 although no length is stored, so a caller has to check the
// status before it walks the lengths.
TEST(Keys, TypesWithoutKeysStopAfterTheTwoBytes) {
  Keys k = GetKeys(Fig6(3, Bits().Raw({1, 2}), 1));
  EXPECT_EQ(k.status, 1024);
  EXPECT_EQ(k.count, 1);
  // The type and extension bytes are written before the lack of a key is noticed; the third byte
  // keeps its 0xCC.
  EXPECT_EQ(k.buffer[0], 6);
  EXPECT_EQ(k.buffer[1], 3);
  EXPECT_EQ(k.buffer[2], 0xCC);
  EXPECT_EQ(k.lengths[0], 0xEEEE);
  EXPECT_EQ(GetKeys(Fig7({1})).status, 1024);
}

// 0xFF is the end marker, 1/6 has no row in the codec's table, and an empty 0/1 is shorter than
// its row allows. Each keeps its own decoding status.
TEST(Keys, DecodingResultsArePassedOn) {
  EXPECT_EQ(GetKeys({0x00}).status, 4);
  EXPECT_EQ(GetKeys({0xFF}).status, 8);
  EXPECT_EQ(GetKeys(Fig1(6, Bits().Raw({1}))).status, 2);
  EXPECT_EQ(GetKeys(Fig0(1, Bits())).status, 16);
  Keys k = GetKeys(RawFig(0x62, {1, 2}));
  EXPECT_EQ(k.status, 1);
  // When decoding fails the count is not even set to 0, so it means nothing after such a status.
  EXPECT_EQ(k.count, 0xEEEE);
}

// The count starts at 7 to prove that it is written: a null FIG is a success with zero entries.
TEST(Keys, WithoutFigBytesThereAreNoKeys) {
  uint16_t count = 7;
  uint8_t keys[4];
  uint16_t lengths[2];
  EXPECT_EQ(BR_GetKey(nullptr, nullptr, keys, nullptr, &count, lengths), 0);
  EXPECT_EQ(count, 0);
}

// Both limits, key bytes and number of lengths, are tried one at a time. The count then tells how
// many keys are complete, and the length of the key that did not fit stays untouched.
TEST(Keys, BuffersTooSmallStopTheKeys) {
  std::vector<uint8_t> fig =
      Fig0(18, Bits()(0xC221, 16)(0x0003, 16)(0, 3)(0, 5)(0xC222, 16)(0x8000, 16)(0, 3)(0, 5));
  std::vector<uint8_t> keys(9, 0xCC);  // one key of six bytes fits
  uint16_t lengths[2] = {0xEEEE, 0xEEEE};
  uint16_t count = 0;
  EXPECT_EQ(GetKey(fig.data(), fig.size(), nullptr, keys.data(), keys.size(), nullptr, &count, lengths, 2), 4);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(lengths[0], 6);
  EXPECT_EQ(lengths[1], 0xEEEE);
  // Twelve bytes hold both keys exactly, so only the single length slot can stop this call. With
  // two slots the same exact fit succeeds.
  std::vector<uint8_t> room(12);
  EXPECT_EQ(GetKey(fig.data(), fig.size(), nullptr, room.data(), room.size(), nullptr, &count, lengths, 1), 4);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(GetKey(fig.data(), fig.size(), nullptr, room.data(), room.size(), nullptr, &count, lengths, 2), 0);
  EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace vyd::brannic::testing
