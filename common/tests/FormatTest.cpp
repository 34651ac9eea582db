/*
 * Compares Format with the C library's own output where the two must agree, and with fixed texts
 * for the Microsoft length prefixes and %S, which are translated before formatting. Edge cases
 * such as a null format and long results follow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/Format.h"

namespace vyd {
namespace {

#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"

// Gives the reference text from vsnprintf; a result above 511 characters would be cut.
std::string C(const char* fmt, ...) {
  char buf[512];
  va_list a;
  va_start(a, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, a);
  va_end(a);
  return buf;
}

TEST(Format, AgreesWithTheCLibrary) {
  EXPECT_EQ(Format("%d|%5d|%-5d|%05d", 42, 42, 42, 42), C("%d|%5d|%-5d|%05d", 42, 42, 42, 42));
  EXPECT_EQ(Format("%02x %04X %08X", 0xA, 0xBEEF, 0x1234ABCDu), "0a BEEF 1234ABCD");
  EXPECT_EQ(Format("%s-%c-%%", "abc", 'z'), "abc-z-%");
  EXPECT_EQ(Format("%.2f %e", 3.14159, 1e5), C("%.2f %e", 3.14159, 1e5));
  EXPECT_EQ(Format("%*d", 6, 7), C("%*d", 6, 7));
  EXPECT_EQ(Format("%ld %lu %lld", -5L, 5UL, -7LL), "-5 5 -7");
  EXPECT_EQ(Format("%+d % d %#x %#o", 3, 3, 255, 8), C("%+d % d %#x %#o", 3, 3, 255, 8));
  EXPECT_EQ(Format("%-16s|", "Name"), "Name            |");
  EXPECT_EQ(Format("%.3s", "abcdef"), "abc");
  EXPECT_EQ(Format("%u", 0xFFFFFFFFu), "4294967295");
}

TEST(Format, ZeroPrecisionOfZeroGivesNothing) {
  // the C standard: a precision of 0 with the value 0 writes no digits
  EXPECT_EQ(Format("[%0.0X]", 0), C("[%0.0X]", 0));
  // The literal guards against both sides of the comparison above being wrong together.
  EXPECT_EQ(Format("[%0.0X]", 0), "[]");
  EXPECT_EQ(Format("[%.0d]", 0), "[]");
  EXPECT_EQ(Format("[%0.0X]", 5), "[5]");
}

TEST(Format, MicrosoftForms) {
  struct Case {
    const char* fmt;
    int64_t value;
    const char* expected;
  } cases[] = {
      {"%I64d", -1234567890123LL, "-1234567890123"},
      {"%I64u", 1234567890123LL, "1234567890123"},
      {"%I64X", 0x1234ABCDEF01LL, "1234ABCDEF01"},
      {"%I64x", 0x1234ABCDEF01LL, "1234abcdef01"},
      {"%016I64X", 0xABCLL, "0000000000000ABC"},
      {"%I64d", INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.fmt, c.value), c.expected) << c.fmt;
  EXPECT_EQ(Format("%I32d|%I32X", -3, 0xABu), "-3|AB");
  // %S takes a narrow string here, although standard C reads a wide one for it.
  EXPECT_EQ(Format("%S and %s", "wide", "narrow"), "wide and narrow");
  EXPECT_EQ(Format("%-6S|", "ab"), "ab    |");
}

TEST(Format, TranslatesOnlyConversions) {
  // "I64" counts only inside a conversion. The pair %% is passed over as a unit, so the I64d after
  // it is plain text.
  EXPECT_EQ(TranslateFormat("I64 %I64d %%I64d %S"), "I64 %lld %%I64d %s");
  EXPECT_EQ(Format("100%%"), "100%");
  EXPECT_EQ(Format(""), "");
  EXPECT_EQ(Format(nullptr), "");
}

TEST(Format, LongOutput) {
  // The result has 1002 characters, more than the buffer of C holds, so the expected text is built
  // by hand.
  std::string big(1000, 'x');
  EXPECT_EQ(Format("<%s>", big.c_str()), "<" + big + ">");
}

}  // namespace
}  // namespace vyd
