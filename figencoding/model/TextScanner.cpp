/*
 * Walks a text from front to back with one shared position. The number and word readers work on a
 * local index and store it back once at least one character was accepted, while the
 * multi-character literal saves the position and restores it on a mismatch. The free functions run
 * one read on a temporary scanner.
 */
#include "figencoding/model/TextScanner.h"

#include <algorithm>

#include "common/Hex.h"

namespace vyd::figencoding {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void TextScanner::Space() {
  while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
}

bool TextScanner::Literal(char c) {
  if (pos_ >= text_.size() || text_[pos_] != c) return false;
  ++pos_;
  return true;
}

bool TextScanner::Literal(std::string_view format) {
  const size_t start = pos_;
  for (char c : format) {
    if (IsSpace(c)) {
      // Matches zero characters as well, so the format "A B" also accepts "AB".
      Space();
    } else if (!Literal(c)) {
      pos_ = start;
      return false;
    }
  }
  return true;
}

std::optional<uint32_t> TextScanner::Hex(size_t width) {
  size_t p = pos_;
  while (p < text_.size() && IsSpace(text_[p])) ++p;
  // The width starts after the white space and includes the sign and prefix: width 2 on " -12"
  // reads -1.
  const size_t limit = width == 0 ? text_.size() : std::min(text_.size(), p + width);
  bool negative = false;
  if (p < limit && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
  // A 0x prefix counts only when a digit follows it within the width; otherwise the 0 is
  // the number.
  if (p + 2 < limit && text_[p] == '0' && (text_[p + 1] == 'x' || text_[p + 1] == 'X') &&
      HexDigitValue(text_[p + 2]) >= 0)
    p += 2;
  uint32_t value = 0;
  size_t digits = 0;
  while (p < limit && HexDigitValue(text_[p]) >= 0) {
    // Unsigned arithmetic drops the high bits on overflow, so "123456789" reads as 0x23456789.
    value = value * 16u + static_cast<uint32_t>(HexDigitValue(text_[p]));
    ++p;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  pos_ = p;
  // Subtracting from 0 keeps the sign in 32 bits: "-1" gives 0xFFFFFFFF.
  return negative ? 0u - value : value;
}

std::optional<int32_t> TextScanner::Decimal(size_t width) {
  size_t p = pos_;
  while (p < text_.size() && IsSpace(text_[p])) ++p;
  const size_t limit = width == 0 ? text_.size() : std::min(text_.size(), p + width);
  bool negative = false;
  if (p < limit && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
  uint32_t value = 0;
  size_t digits = 0;
  while (p < limit && IsDigit(text_[p])) {
    // Collected unsigned because signed overflow would be undefined; the cast at the end restores
    // the sign.
    value = value * 10u + static_cast<uint32_t>(text_[p] - '0');
    ++p;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  pos_ = p;
  return static_cast<int32_t>(negative ? 0u - value : value);
}

std::optional<std::string> TextScanner::Word(size_t width) {
  size_t p = pos_;
  while (p < text_.size() && IsSpace(text_[p])) ++p;
  const size_t start = p;
  while (p < text_.size() && !IsSpace(text_[p]) && (width == 0 || p - start < width)) ++p;
  if (p == start) return std::nullopt;
  pos_ = p;
  return std::string(text_.substr(start, p - start));
}

std::optional<uint32_t> ScanHex(std::string_view text, size_t width) {
  return TextScanner(text).Hex(width);
}

std::optional<int32_t> ScanDecimal(std::string_view text, size_t width) {
  return TextScanner(text).Decimal(width);
}

}  // namespace vyd::figencoding
