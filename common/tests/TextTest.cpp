/*
 * Checks the text helpers: conversion between code page 1252, UTF-8 and UTF-16, case mapping, hex
 * and decimal parsing, and string comparison and splitting. The inputs are mostly boundary cases,
 * with the expected bytes written as escapes so that the source encoding plays no part.
 */
#include <gtest/gtest.h>

#include "common/Cp1252.h"
#include "common/Hex.h"
#include "common/StringUtil.h"

namespace vyd {
namespace {

TEST(Cp1252, KnownBytes) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {'A', "A"},          {0x80, "\xE2\x82\xAC"}, {0x9F, "\xC5\xB8"}, {0xE4, "\xC3\xA4"},
      {0xFC, "\xC3\xBC"},  {0xDF, "\xC3\x9F"},     {0x96, "\xE2\x80\x93"}, {0xA0, "\xC2\xA0"},
      {0x81, "\xC2\x81"},  // undefined in the code page: kept as the C1 control
  };
  // Each pair is checked in both directions, so a wrong table entry cannot hide behind an equally
  // wrong inverse.
  for (const auto& c : cases) {
    std::string one(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp1252ToUtf8(one), c.utf8) << int(c.byte);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), one) << int(c.byte);
  }
}

// The text includes NUL and the bytes that the code page leaves undefined, so the conversion may
// neither stop early nor drop a byte.
TEST(Cp1252, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, UnmappableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");          // a CJK character
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");                // cut sequence
  // An overlong form gives one mark per byte, while the well-formed four-byte character below
  // gives a single one.
  EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");             // overlong
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80x"), "?x");    // outside the BMP
}

TEST(Cp1252, Utf16) {
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("a\xC3\xA4\xF0\x9F\x98\x80")), "a\xC3\xA4\xF0\x9F\x98\x80");
  // U+1F600 lies above 0xFFFF and needs the surrogate pair D83D DE00.
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80").size(), 2u);
  std::u16string lone = {0xD800, u'x'};
  // A surrogate without its partner becomes U+FFFD, and the x after it is not swallowed.
  EXPECT_EQ(Utf16ToUtf8(lone), "\xEF\xBF\xBDx");
}

// No single offset serves: 0xE4 and 0xC4 lie 0x20 apart, 0x9A and 0x8A only 0x10, 0xFF and 0x9F
// 0x60.
TEST(Cp1252, CaseMapping) {
  // letters of both halves of the code page change case; signs, digits, ß, µ, × and ÷ stay
  EXPECT_EQ(ToUpperCp1252("e0 germany \xE4\xF6\xFC\xE9\x9A\x9C\x9E\xFF"), "E0 GERMANY \xC4\xD6\xDC\xC9\x8A\x8C\x8E\x9F");
  // The literal is split because a hex escape would take the digits 09 into itself.
  EXPECT_EQ(ToUpperCp1252("\xDF\xB5\xF7\xD7" "09-/"), "\xDF\xB5\xF7\xD7" "09-/");
  EXPECT_EQ(ToLowerCp1252("E0 GERMANY \xC4\xD6\xDC\xC9\x8A\x8C\x8E\x9F"), "e0 germany \xE4\xF6\xFC\xE9\x9A\x9C\x9E\xFF");
  EXPECT_EQ(ToLowerCp1252("\xDF\xB5\xF7\xD7"), "\xDF\xB5\xF7\xD7");
  for (int b = 0; b < 256; ++b) {  // every letter with two cases comes back
    const char c = static_cast<char>(b);
    if (ToUpperCp1252(c) != c) {
      EXPECT_EQ(ToLowerCp1252(ToUpperCp1252(c)), c) << b;
    }
  }
}

TEST(Hex, RoundTripAndErrors) {
  std::vector<uint8_t> bytes = {0x00, 0x0A, 0xFF, 0x7B};
  EXPECT_EQ(ToHex(bytes), "000AFF7B");
  EXPECT_EQ(ToHex(bytes, false), "000aff7b");
  EXPECT_EQ(FromHex("000aFF7b"), bytes);
  EXPECT_FALSE(FromHex("ABC"));
  EXPECT_FALSE(FromHex("GG"));
  EXPECT_FALSE(FromHex("0 "));
  // Empty input is a success with no bytes, unlike the failures above.
  EXPECT_EQ(FromHex("")->size(), 0u);
}

TEST(Hex, ParseNumbers) {
  EXPECT_EQ(ParseHex("E0"), 0xE0u);
  EXPECT_EQ(ParseHex("ffffFFFF", 8), 0xFFFFFFFFu);
  // The second argument limits the number of digits, here exceeded by one.
  EXPECT_FALSE(ParseHex("123456789", 8));
  EXPECT_FALSE(ParseHex(""));
  EXPECT_FALSE(ParseHex("0x1"));
  EXPECT_EQ(ParseDecimal("-32768", -32768, 32767), -32768);
  EXPECT_FALSE(ParseDecimal("32768", -32768, 32767));
  EXPECT_FALSE(ParseDecimal("12a", 0, 100));
  EXPECT_FALSE(ParseDecimal("-", 0, 100));
  EXPECT_FALSE(ParseDecimal("99999999999999999999", INT64_MIN, INT64_MAX));
  // The magnitude of INT64_MIN is one more than INT64_MAX, so it cannot be read as a positive
  // number and then negated.
  EXPECT_EQ(ParseDecimal("-9223372036854775808", INT64_MIN, INT64_MAX), INT64_MIN);
  EXPECT_EQ(ParseDecimal("+7", 0, 10), 7);
}

TEST(StringUtil, CaseAndTrim) {
  EXPECT_TRUE(EqualsNoCase("Nelo", "NELO"));
  EXPECT_FALSE(EqualsNoCase("Nelo", "Nel"));
  // In plain byte order "abc" would come after "ABD"; folding the case leaves c before d to
  // decide.
  EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
  EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
  EXPECT_EQ(Trim("  a b \r\n"), "a b");
  EXPECT_EQ(Split("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
}

}  // namespace
}  // namespace vyd
