/*
 * Converts bytes to hex text and back, and parses hex and decimal numbers. The hex parsers share
 * HexDigitValue, whose -1 makes them refuse the whole text. No parser skips blanks or returns a
 * partial result.
 */
#include "common/Hex.h"

#include <limits>

namespace vyd {

std::string ToHex(const void* data, size_t size, bool upper) {
  static const char kUpper[] = "0123456789ABCDEF";
  static const char kLower[] = "0123456789abcdef";
  const char* digits = upper ? kUpper : kLower;
  const auto* p = static_cast<const uint8_t*>(data);
  std::string out;
  out.resize(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = digits[p[i] >> 4];
    out[2 * i + 1] = digits[p[i] & 0xF];
  }
  return out;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An empty text gives an empty vector, not nullopt.
std::optional<std::vector<uint8_t>> FromHex(std::string_view text) {
  if (text.size() % 2) return std::nullopt;
  std::vector<uint8_t> out(text.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    int hi = HexDigitValue(text[2 * i]);
    int lo = HexDigitValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return out;
}

std::optional<uint64_t> ParseHex(std::string_view text, size_t maxDigits) {
  // Sixteen digits fill 64 bits, so a larger maxDigits has no effect. Leading zeros count: "00FF"
  // fails with maxDigits 2.
  if (text.empty() || text.size() > maxDigits || text.size() > 16) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    int d = HexDigitValue(c);
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  return v;
}

std::optional<int64_t> ParseDecimal(std::string_view text, int64_t min, int64_t max) {
  bool negative = false;
  size_t i = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    i = 1;
  }
  // Refuses an empty text and a lone sign.
  if (i >= text.size()) return std::nullopt;
  // accumulate as a negative number so that INT64_MIN fits
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    int d = c - '0';
    // Tests before multiplying, since signed overflow is undefined. With v at -922337203685477580,
    // digit 8 reaches INT64_MIN exactly and digit 9 is refused.
    if (v < (std::numeric_limits<int64_t>::min() + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (!negative) {
    // INT64_MIN has no positive counterpart, so 9223372036854775808 without a minus is refused.
    if (v == std::numeric_limits<int64_t>::min()) return std::nullopt;
    v = -v;
  }
  if (v < min || v > max) return std::nullopt;
  return v;
}

}  // namespace vyd
