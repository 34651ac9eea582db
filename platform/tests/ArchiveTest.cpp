/*
 * Pins down the archive's byte format by comparing what ArchiveWriter produces with fixed hex
 * strings, then reading the same bytes back through ArchiveReader. Wide strings are tested for
 * reading only, from bytes laid out by hand. Input that ends too early has to throw ArchiveError.
 */
#include <gtest/gtest.h>

#include "common/Hex.h"
#include "platform/Archive.h"

namespace vyd::platform {
namespace {

// The hex of the length prefix alone: the text is length bytes long, so what the writer produced
// beyond that is the prefix, of 1, 3 or 7 bytes.
std::string PrefixHex(size_t length) {
  ArchiveWriter w;
  w.WriteString(std::string(length, 'a'));
  const auto& b = w.Bytes();
  EXPECT_EQ(b.size() - length, length < 255 ? 1u : length < 0xFFFE ? 3u : 7u);
  return ToHex(b.data(), b.size() - length);
}

// The lengths sit on both sides of each change of form. 255 no longer fits the single byte, so FF
// is followed by 16 bits. 65534 would read as the wide-string marker FFFE, so it takes FF, FFFF
// and 32 bits; 70000 is 0x11170, stored as 70110100.
TEST(Archive, StringLengthPrefixes) {
  struct Case {
    size_t length;
    const char* prefix;
  } cases[] = {
      {0, "00"},          {254, "FE"},           {255, "FFFF00"},
      {65533, "FFFDFF"},  {65534, "FFFFFFFEFF0000"}, {65535, "FFFFFFFFFF0000"},
      {70000, "FFFFFF70110100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrefixHex(c.length), c.prefix) << c.length;
    ArchiveWriter w;
    std::string s(c.length, 'z');
    w.WriteString(s);
    ArchiveReader r(w.Bytes());
    EXPECT_EQ(r.ReadString(), s) << c.length;
    EXPECT_TRUE(r.AtEnd());
  }
}

// Counts begin with 16 bits, and only FFFF leads to 32 more. Unlike a string length, 0xFFFE is
// still written in the short form.
TEST(Archive, Counts) {
  struct Case {
    uint32_t count;
    const char* bytes;
  } cases[] = {{0, "0000"}, {0xFFFE, "FEFF"}, {0xFFFF, "FFFFFFFF0000"}, {0x10000, "FFFF00000100"}};
  for (const auto& c : cases) {
    ArchiveWriter w;
    w.WriteCount(c.count);
    EXPECT_EQ(ToHex(w.Bytes()), c.bytes);
    ArchiveReader r(w.Bytes());
    EXPECT_EQ(r.ReadCount(), c.count);
  }
}

// The bool takes four bytes, 01000000, and 1.5 ends in F83F, the high bytes of its IEEE form.
TEST(Archive, IntegersAreLittleEndian) {
  ArchiveWriter w;
  w.WriteU8(0x12);
  w.WriteU16(0x3456);
  w.WriteI32(-2);
  w.WriteU32(0xA1B2C3D4);
  w.WriteI64(0x0102030405060708LL);
  w.WriteBool(true);
  w.WriteDouble(1.5);
  EXPECT_EQ(ToHex(w.Bytes()), "125634FEFFFFFFD4C3B2A1080706050403020101000000000000000000F83F");
  ArchiveReader r(w.Bytes());
  EXPECT_EQ(r.ReadU8(), 0x12);
  EXPECT_EQ(r.ReadU16(), 0x3456);
  EXPECT_EQ(r.ReadI32(), -2);
  EXPECT_EQ(r.ReadU32(), 0xA1B2C3D4u);
  EXPECT_EQ(r.ReadI64(), 0x0102030405060708LL);
  EXPECT_TRUE(r.ReadBool());
  EXPECT_EQ(r.ReadDouble(), 1.5);
  EXPECT_TRUE(r.AtEnd());
}

// The count 0300 comes first, then each string with its own prefix. The empty string is a lone 00
// and so keeps its place.
TEST(Archive, StringList) {
  ArchiveWriter w;
  w.WriteStringList({"A.FIG", "", "B.DFF"});
  EXPECT_EQ(ToHex(w.Bytes()), "030005412E464947000542" "2E444646");
  ArchiveReader r(w.Bytes());
  EXPECT_EQ(r.ReadStringList(), (std::vector<std::string>{"A.FIG", "", "B.DFF"}));
}

// The length counts characters, so four bytes follow it. U+00E4 comes back as the single byte E4,
// not as UTF-8.
TEST(Archive, WideStringsAreRead) {
  // marker FF FEFF, then the length 2 and two UTF-16 characters
  const uint8_t bytes[] = {0xFF, 0xFE, 0xFF, 0x02, 'A', 0, 0xE4, 0};
  ArchiveReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.ReadString(), "A\xE4");
}

// Each input stops inside a prefix or before the data it announces: 05414243 promises five
// characters and holds three. The last one announces 0x7FFFFFFF strings with none behind it, and
// must fail with ArchiveError like the rest.
TEST(Archive, TruncatedInputThrows) {
  struct Case {
    const char* hex;
    int what;  // 0 string, 1 u32, 2 count, 3 list
  } cases[] = {
      {"", 0},         {"05414243", 0}, {"FF", 0},          {"FFFF00", 0},
      {"FFFFFF", 0},   {"FFFFFFFFFFFF", 0}, {"FFFFFF0100", 0}, {"FFFEFF0241", 0},
      {"010203", 1},   {"FF", 2},       {"FFFF0000", 2},    {"0500", 3},
      {"FFFFFFFFFF7F", 3},
  };
  for (const auto& c : cases) {
    auto bytes = *FromHex(c.hex);
    ArchiveReader r(bytes);
    switch (c.what) {
      case 0: EXPECT_THROW(r.ReadString(), ArchiveError) << c.hex; break;
      case 1: EXPECT_THROW(r.ReadU32(), ArchiveError) << c.hex; break;
      case 2: EXPECT_THROW(r.ReadCount(), ArchiveError) << c.hex; break;
      case 3: EXPECT_THROW(r.ReadStringList(), ArchiveError) << c.hex; break;
    }
  }
}

}  // namespace
}  // namespace vyd::platform
