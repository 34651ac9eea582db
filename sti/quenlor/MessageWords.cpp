/*
 * Splits a message into words and turns single words into numbers, times and counts the way scanf
 * reads them. The constructor keeps views into the caller's text, so that text must outlive the
 * object and every word taken from it. A field read goes from the word through ScanDecimal or
 * ScanHex to ScanDigits, and Fits then checks the result against the field's width. An unreadable
 * word gives nullopt at once, while a number that is too wide clears fit_, which stays cleared for
 * the life of the reader; Refused is therefore complete only after the last read.
 */
#include "sti/quenlor/MessageWords.h"

#include <limits>

namespace vyd::sti {

MessageWords::MessageWords(std::string_view text) : text_(text) {
  size_t pos = 0;
  const size_t n = text.size();
  while (count_ < kMaxMessageWords) {
    while (pos < n && IsWordSpace(text[pos])) ++pos;
    if (pos >= n) break;
    const size_t start = pos;
    while (pos < n && !IsWordSpace(text[pos])) ++pos;
    words_[count_++] = text.substr(start, pos - start);
    // An overlong word is still stored; the flag reaches callers through FieldReader::Refused. A
    // word of 60 characters passes, one of 61 sets it.
    if (pos - start > kMaxWordLength) overlong_ = true;
  }
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits of the given base from pos, at most `limit` characters in all (counted from the
// start of the number); at least one digit.
std::optional<ScannedNumber> ScanDigits(std::string_view text, size_t pos, size_t limit,
                                        ScannedNumber num, unsigned base) {
  const size_t first = pos;
  while (pos < text.size() && pos < limit) {
    const int d = base == 16 ? HexValue(text[pos]) : (IsDigit(text[pos]) ? text[pos] - '0' : -1);
    if (d < 0) break;
    // The test comes before the multiplication, which could itself wrap. In base 10 a magnitude of
    // 1844674407370955161 still takes a 5, giving the largest 64-bit value, but not a 6. After an
    // overflow the digits are still consumed, so used covers the whole number.
    if (num.magnitude > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / base) {
      num.overflow = true;
    } else {
      num.magnitude = num.magnitude * base + static_cast<uint64_t>(d);
    }
    ++pos;
  }
  if (pos == first) return std::nullopt;
  num.used = pos;
  return num;
}

size_t ScanSign(std::string_view text, size_t limit, ScannedNumber& num) {
  // The sign uses up one character of the limit: "-123" with a limit of 2 reads as -1.
  if (limit > 0 && !text.empty() && (text[0] == '-' || text[0] == '+')) {
    num.negative = text[0] == '-';
    return 1;
  }
  return 0;
}

}  // namespace

// For 8 bits this takes -128 to 255. Widths of 64 and more are handled first because shifting a
// 64-bit value by 64 is undefined.
bool ScannedNumber::Fits(unsigned bits) const {
  if (overflow) return false;
  if (bits >= 64) return !negative || magnitude <= (uint64_t{1} << 63);
  if (!negative) return magnitude <= ((uint64_t{1} << bits) - 1);
  return magnitude <= (uint64_t{1} << (bits - 1));
}

uint64_t ScannedNumber::LowBits(unsigned bits) const {
  // Unsigned subtraction from zero wraps to the wanted bit pattern: -1 in 8 bits gives 255.
  const uint64_t v = negative ? (uint64_t{0} - magnitude) : magnitude;
  return bits >= 64 ? v : (v & ((uint64_t{1} << bits) - 1));
}

int64_t ScannedNumber::Value() const {
  // Values beyond the signed range are clamped. A magnitude of 2^63 with a minus sign also comes
  // this way, and the minimum is its exact value.
  if (overflow || magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  const int64_t v = static_cast<int64_t>(magnitude);
  return negative ? -v : v;
}

std::optional<ScannedNumber> ScanDecimal(std::string_view text, size_t maxChars) {
  ScannedNumber num;
  const size_t pos = ScanSign(text, maxChars, num);
  return ScanDigits(text, pos, maxChars, num, 10);
}

std::optional<ScannedNumber> ScanHex(std::string_view text) {
  ScannedNumber num;
  size_t pos = ScanSign(text, SIZE_MAX, num);
  // A "0x" prefix counts only when a hex digit follows; otherwise the 0 is the number.
  if (pos + 2 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X') &&
      HexValue(text[pos + 2]) >= 0) {
    pos += 2;
  }
  return ScanDigits(text, pos, SIZE_MAX, num, 16);
}

std::optional<uint32_t> FieldReader::Dec(size_t n, unsigned bits) {
  auto v = ScanDecimal(m_.Word(n));
  if (!v) return std::nullopt;
  if (!v->Fits(bits)) fit_ = false;
  return static_cast<uint32_t>(v->LowBits(bits));
}

std::optional<uint32_t> FieldReader::Hex(size_t n, unsigned bits) {
  auto v = ScanHex(m_.Word(n));
  if (!v) return std::nullopt;
  if (!v->Fits(bits)) fit_ = false;
  return static_cast<uint32_t>(v->LowBits(bits));
}

std::optional<uint64_t> FieldReader::Hex64(size_t n) {
  auto v = ScanHex(m_.Word(n));
  if (!v) return std::nullopt;
  if (!v->Fits(64)) fit_ = false;
  return v->LowBits(64);
}

std::optional<int64_t> FieldReader::DecValue(size_t n, unsigned bits) {
  auto v = ScanDecimal(m_.Word(n));
  if (!v) return std::nullopt;
  if (!v->Fits(bits)) fit_ = false;
  return v->Value();
}

std::optional<uint8_t> FieldReader::Char(size_t n) const {
  const std::string_view w = m_.Word(n);
  if (w.size() != 1) return std::nullopt;
  return static_cast<uint8_t>(w[0]);
}

std::optional<uint32_t> FieldReader::Combined(size_t n, const int* widths, size_t parts,
                                              unsigned bits) {
  const std::string_view w = m_.Word(n);
  int64_t values[4] = {0, 0, 0, 0};
  size_t pos = 0;
  for (size_t i = 0; i < parts; ++i) {
    if (i > 0) {
      if (pos >= w.size() || w[pos] != ':') return std::nullopt;
      ++pos;
    }
    // The limit restarts for each part, so "123:04:05" stops after 12 and fails at the missing
    // colon.
    auto v = ScanDecimal(w.substr(pos), static_cast<size_t>(widths[i]));
    if (!v) return std::nullopt;
    values[i] = v->Value();
    pos += v->used;
  }
  // A digit right after the last part: that part has more digits than its field.
  if (pos < w.size() && IsDigit(w[pos])) return std::nullopt;
  int64_t total = 0;
  // "12:034" gives 12 * 250 + 34 = 3034, and "01:02:03" gives 3600 + 120 + 3 = 3723.
  if (parts == 2) {
    total = values[0] * 250 + values[1];
  } else if (parts == 3) {
    total = values[0] * 3600 + values[1] * 60 + values[2];
  } else {
    total = ((values[0] * 60 + values[1]) * 60 + values[2]) * 1000 + values[3];
  }
  ScannedNumber t;
  t.negative = total < 0;
  t.magnitude = total < 0 ? static_cast<uint64_t>(-total) : static_cast<uint64_t>(total);
  if (!t.Fits(bits)) fit_ = false;
  return static_cast<uint32_t>(t.LowBits(bits));
}

std::optional<uint32_t> FieldReader::Time(size_t n) {
  static const int widths[] = {2, 2, 2};
  return Combined(n, widths, 3, 32);
}

std::optional<uint32_t> FieldReader::TimeMs(size_t n) {
  static const int widths[] = {2, 2, 2, 3};
  return Combined(n, widths, 4, 32);
}

std::optional<uint32_t> FieldReader::CifCount(size_t n, unsigned bits) {
  static const int widths[] = {2, 3};
  return Combined(n, widths, 2, bits);
}

}  // namespace vyd::sti
