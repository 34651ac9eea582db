/*
 * Cuts lines of text into tokens and turns their characters into numbers. The free functions find
 * token bounds, and the scan functions read one field and give nullopt when it holds no number.
 * TokenReader joins the two: its read methods get their bounds from Next, which moves the one
 * shared position, and then scan or return that slice of the text.
 */
#include "mainprogram/config/BaseData.h"

#include <limits>

#include "common/Hex.h"

namespace vyd::mainprogram {

int NextTokenStart(std::string_view text, int pos) {
  if (pos < 0 || static_cast<size_t>(pos) >= text.size()) return -1;
  for (size_t i = static_cast<size_t>(pos); i < text.size(); ++i)
    if (!IsTokenSeparator(text[i])) return static_cast<int>(i);
  return -1;
}

int TokenEnd(std::string_view text, int start) {
  if (start < 0) return -1;
  size_t i = static_cast<size_t>(start);
  while (i < text.size() && !IsTokenSeparator(text[i])) ++i;
  return static_cast<int>(i);
}

std::string_view FieldAt(std::string_view text, int start, int width) {
  if (start < 0 || width <= 0 || static_cast<size_t>(start) >= text.size()) return {};
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(width));
}

namespace {

// Wider than IsTokenSeparator: a tab does not end a token, so it can still stand at the front of a
// field.
bool IsFieldBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Leading white space, then the sign; the rest of the field is left in text.
bool TakeSign(std::string_view& text) {
  size_t i = 0;
  while (i < text.size() && IsFieldBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  text.remove_prefix(i);
  return negative;
}

}  // namespace

std::optional<uint32_t> ScanHexField(std::string_view field) {
  const bool negative = TakeSign(field);
  // The 0x goes only when a hexadecimal digit follows it; otherwise the 0 is itself the number and
  // the scan ends at the x.
  if (field.size() >= 3 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X') &&
      HexDigitValue(field[2]) >= 0)
    field.remove_prefix(2);
  uint64_t value = 0;
  size_t digits = 0;
  for (char c : field) {
    const int d = HexDigitValue(c);
    if (d < 0) break;
    // A value past 32 bits stops growing, so a long run of digits cannot wrap the 64-bit sum.
    // 123456789 reaches 0x123456789 and ends as 0xFFFFFFFF.
    value = value > 0xFFFFFFFFull ? value : (value << 4) | static_cast<uint64_t>(d);
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
  auto v = static_cast<uint32_t>(value);
  return negative ? static_cast<uint32_t>(0u - v) : v;
}

std::optional<uint32_t> ScanWholeHexField(std::string_view field) {
  if (field.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : field) {
    const int d = HexDigitValue(c);
    // Tested before the shift: above 0x0FFFFFFF one more digit would push bits out. Leading zeros
    // do not count towards this limit.
    if (d < 0 || value > 0x0FFFFFFFu) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  return value;
}

std::optional<int32_t> ScanDecimalField(std::string_view field) {
  const bool negative = TakeSign(field);
  int64_t value = 0;
  size_t digits = 0;
  for (char c : field) {
    if (c < '0' || c > '9') break;
    // Growth stops above the 32-bit maximum, which leaves the 64-bit value room for the last step;
    // the sign is applied before the clamp, so -2147483648 is kept exactly.
    if (value <= std::numeric_limits<int32_t>::max()) value = value * 10 + (c - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) value = std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool TokenReader::Next(int& start, int& end) {
  start = NextTokenStart(text_, pos_);
  if (start < 0) {
    // With -1 stored, NextTokenStart fails on each later call until SetPosition is used.
    pos_ = -1;
    end = -1;
    return false;
  }
  end = TokenEnd(text_, start);
  // Moved on before the caller scans the token, so a bad token is used up as well.
  pos_ = end;
  return true;
}

bool TokenReader::ReadHex(uint32_t& value) {
  value = 0;
  int start, end;
  if (!Next(start, end)) return false;
  auto v = ScanHexField(text_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
  if (!v) return false;
  value = *v;
  return true;
}

bool TokenReader::ReadDecimal(int32_t& value) {
  value = 0;
  int start, end;
  if (!Next(start, end)) return false;
  auto v = ScanDecimalField(text_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
  if (!v) return false;
  value = *v;
  return true;
}

bool TokenReader::ReadHexDigit(uint32_t& value) {
  value = 0;
  int start, end;
  if (!Next(start, end)) return false;
  // The width of 1 reads "3F" as 3, and Next has still passed the whole token. A lone sign in that
  // place gives no number.
  auto v = ScanHexField(text_.substr(static_cast<size_t>(start), 1));
  if (!v) return false;
  value = *v;
  return true;
}

std::string_view TokenReader::ReadToken() {
  int start, end;
  if (!Next(start, end)) return {};
  return text_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

bool TokenReader::Skip() {
  int start, end;
  return Next(start, end);
}

}  // namespace vyd::mainprogram
