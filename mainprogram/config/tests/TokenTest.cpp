// The token scanner and the number fields that every record reader shares.
#include <gtest/gtest.h>

#include "mainprogram/config/BaseData.h"

namespace vyd::mainprogram {
namespace {

TEST(TokenScanner, TokensAreSeparatedByBlanksAndLineFeedsOnly) {
  const std::string text = "  ab\tc \n d\r";
  EXPECT_EQ(NextTokenStart(text, 0), 2);
  EXPECT_EQ(TokenEnd(text, 2), 6);  // the tab belongs to the token
  EXPECT_EQ(NextTokenStart(text, 6), 9);
  EXPECT_EQ(TokenEnd(text, 9), 11);  // so does the carriage return
  EXPECT_EQ(NextTokenStart(text, 11), -1);
  // A start of -1, the scanner's own answer for no more tokens, is accepted and gives -1 again, so
  // calls can be chained without a check.
  EXPECT_EQ(NextTokenStart(text, -1), -1);
  EXPECT_EQ(NextTokenStart(text, 100), -1);
  EXPECT_EQ(NextTokenStart("   ", 0), -1);
}

struct FieldCase {
  const char* field;
  std::optional<uint32_t> hex;
  std::optional<int32_t> dec;
};

TEST(TokenScanner, NumberFieldsReadAsScanfWouldWithTheFieldWidth) {
  // Reading stops at the first character that does not fit: 0x1F in decimal is 0, 12G is 12.
  // Decimal values that are too large end at 2147483647, and a hexadecimal -1 wraps to 0xFFFFFFFF.
  const FieldCase cases[] = {
      {"1F", 0x1F, 1},
      {"0x1F", 0x1F, 0},
      {"12G", 0x12, 12},
      {"G12", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"-1", 0xFFFFFFFFu, -1},
      {" 7", 7, 7},
      {"+5", 5, 5},
      {"-", std::nullopt, std::nullopt},
      {"123456789", 0xFFFFFFFFu, 123456789},
      {"99999999999", 0xFFFFFFFFu, 2147483647},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(ScanHexField(c.field), c.hex) << c.field;
    EXPECT_EQ(ScanDecimalField(c.field), c.dec) << c.field;
  }
}

TEST(TokenScanner, AReaderGoesOnAfterABadTokenAndStopsAtTheEnd) {
  TokenReader in("1A zz 3", 0);
  // The presets of 99 show that a failed read stores 0. The bad token zz is used up, so the next
  // read gets 3.
  uint32_t a = 99, b = 99, c = 99, d = 99;
  EXPECT_TRUE(in.ReadHex(a));
  EXPECT_FALSE(in.ReadHex(b));
  EXPECT_TRUE(in.ReadHex(c));
  EXPECT_FALSE(in.ReadHex(d));
  EXPECT_EQ(a, 0x1Au);
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(c, 3u);
  EXPECT_EQ(d, 0u);
  EXPECT_EQ(in.Position(), -1);
  EXPECT_FALSE(in.Skip());
}

TEST(TokenScanner, FieldsStayInsideTheirText) {
  // A width that reaches past the end is cut to the text, so 16 characters from offset 1 give bc.
  EXPECT_EQ(FieldAt("abc", 1, 16), "bc");
  EXPECT_EQ(FieldAt("abc", 3, 2), "");
  EXPECT_EQ(FieldAt("abc", -1, 2), "");
  EXPECT_EQ(FieldAt("abc", 0, 0), "");
}

}  // namespace
}  // namespace vyd::mainprogram
