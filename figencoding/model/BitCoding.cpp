/*
 * Packs and unpacks bit fields in hex text and checks numbers given as text. InsertBits turns the
 * value text into a number through InsertValue, masks it to the field and writes it bit by bit;
 * ExtractBits picks such bits out of the digits again. CheckNumberField reads through
 * ParseNumberStrict and returns a code that ReportValueError can show. The functions share no
 * state, so the caller carries the bit position from one call to the next.
 */
#include "figencoding/model/BitCoding.h"

#include <climits>
#include <cstdint>

#include "common/Format.h"
#include "common/Hex.h"
#include "figencoding/model/MessageHolder.h"
#include "figencoding/model/TextHelpers.h"
#include "figencoding/model/TextScanner.h"

namespace vyd::figencoding {
namespace {

bool ValidLength(int length) {
  return length >= 1 && length <= 32;
}
bool ValidStartBit(int bit) {
  return bit >= 0 && bit <= 7;
}

// The value of a hex text as digits: non-digits count 0.
uint64_t DigitsValue(std::string_view digits) {
  uint64_t v = 0;
  for (char c : digits) {
    const int d = HexDigitValue(c);
    v = v * 16 + static_cast<uint64_t>(d < 0 ? 0 : d);
  }
  return v;
}

// The value text of InsertBits as right-aligned digits, then as a number.
uint64_t InsertValue(std::string_view value, int length, char format) {
  std::string digits;
  if (format == 'd') {
    const int32_t v = ScanDecimal(value).value_or(0);
    digits = Format("%08x", static_cast<uint32_t>(v));
    // The decimal is cut to whole bytes here and to the exact bits by the mask in InsertBits: -1
    // with length 4 gives ffffffff, then ff, then f.
    const size_t keep = 2 * static_cast<size_t>((length + 7) / 8);
    digits = digits.substr(digits.size() - keep);
  } else {
    const size_t n = static_cast<size_t>((length + 3) / 4);
    digits = value.size() >= n ? std::string(value.substr(value.size() - n))
                               : std::string(n - value.size(), '0') + std::string(value);
  }
  return DigitsValue(digits);
}

}  // namespace

int InsertBits(std::string& target, int startBit, std::string_view value, int length, char format) {
  if (!ValidLength(length) || !ValidStartBit(startBit)) return 1;
  if (startBit < 7 && target.size() < 2) return 1;
  // The mask is built in 64 bits because at length 32 a 32-bit 1 could not be shifted that far.
  const uint64_t field = InsertValue(value, length, format) & ((uint64_t{1} << length) - 1);

  std::string out = target;
  int byte = 0;
  int bit = startBit;
  if (startBit < 7) {
    byte = ParseHexByte(std::string_view(out).substr(out.size() - 2));
    if (byte < 0) byte = 0;
    // With start bit 4 this clears bits 4 to 0 and keeps 7 to 5, so a0 followed by a 5-bit 1f
    // becomes bf.
    byte &= ~((1 << (startBit + 1)) - 1);  // the free bits take the field's first bits
    out.erase(out.size() - 2);
  }
  for (int i = length - 1; i >= 0; --i) {
    if ((field >> i) & 1u) byte |= 1 << bit;
    if (--bit < 0) {
      out += Format("%02x", byte);
      byte = 0;
      bit = 7;
    }
  }
  // bit is back at 7 only right after a byte was written; any other value means a part-filled byte
  // is still pending.
  if (bit != 7) out += Format("%02x", byte);
  target = std::move(out);
  return 0;
}

int ExtractBits(std::string& result, int byteOffset, int startBit, std::string_view text, int length,
                char format, bool keepZeros) {
  if (!ValidLength(length) || !ValidStartBit(startBit) || byteOffset < 0) return 1;
  // text must not view result, which is emptied before the bits are read.
  result.clear();
  // A 5-bit field at bit 2 spans (5 + 5 + 7) / 8 = 2 bytes, at bit 4 only (3 + 5 + 7) / 8 = 1.
  const size_t bytesSpanned = static_cast<size_t>(((7 - startBit) + length + 7) / 8);
  const size_t needed = 2 * (static_cast<size_t>(byteOffset) + bytesSpanned);
  if (text.size() < needed) CMessageHolder(kExtractBitsLengthText).ShowStored();

  auto bitAt = [&](size_t index) -> uint32_t {  // index 0 = bit 7 of byte 0
    const size_t digit = index / 4;
    if (digit >= text.size()) return 0;
    const int d = HexDigitValue(text[digit]);
    if (d < 0) return 0;
    return (static_cast<uint32_t>(d) >> (3 - index % 4)) & 1u;
  };
  const size_t first = static_cast<size_t>(byteOffset) * 8 + static_cast<size_t>(7 - startBit);
  uint32_t value = 0;
  for (int i = 0; i < length; ++i) value = (value << 1) | bitAt(first + static_cast<size_t>(i));

  if (format == 'd') {
    // Only a 32-bit field with its top bit set comes out negative; shorter fields are not
    // sign-extended, so a 4-bit f reads 15.
    result = Format("%d", static_cast<int32_t>(value));
    return 0;
  }
  const int bytes = (length + 7) / 8;
  std::string hex;
  for (int b = bytes - 1; b >= 0; --b) hex += Format("%02x", (value >> (8 * b)) & 0xFFu);
  if (!keepZeros) {
    size_t zeros = 0;
    while (zeros + 1 < hex.size() && hex[zeros] == '0') ++zeros;
    hex.erase(0, zeros);
  }
  result = std::move(hex);
  return 0;
}

int ParseNumberStrict(std::string_view text, long& value, char format) {
  const int base = format == 'x' ? 16 : 10;
  if (text.empty()) return 0;
  long v = 0;
  for (char c : text) {
    const int d = base == 16 ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return 0;
    // The limit is tested before multiplying because signed overflow is undefined. Once at
    // LONG_MAX the value stays there, while the remaining characters are still checked.
    v = v > (LONG_MAX - d) / base ? LONG_MAX : v * base + d;
  }
  value = v;
  return 1;
}

int CheckNumberField(std::string& text, int width, long maximum, long minimum, char format) {
  std::string_view work = text;
  while (!work.empty() && (work.front() == ' ' || work.front() == '\t' || work.front() == '\r' ||
                           work.front() == '\n' || work.front() == '\v' || work.front() == '\f'))
    work.remove_prefix(1);
  long value = 0;
  if (ParseNumberStrict(work, value, format) != 1) return kNumberIllegal;
  if (value > maximum) return kNumberTooHigh;
  if (value < minimum) return kNumberTooLow;
  // work views text, so it must not be used after this assignment. With width 4 and format 'x', "
  // 1F" becomes "001f".
  text = Format(format == 'x' ? "%0*lx" : "%0*ld", width, value);
  return kNumberValid;
}

void ReportValueError(int code, std::string_view text) {
  const std::string name(text);
  std::string message;
  switch (code) {
    case 1:
      message = name;
      break;
    case kNumberTooLow:
      message = "Value '" + name + "' is too low !";
      break;
    case kNumberTooHigh:
      message = "Value '" + name + "' is too high !";
      break;
    case kNumberIllegal:
      message = "Value '" + name + "' contains illegal characters !";
      break;
    default:
      return;
  }
  CMessageHolder(message).ShowStored();
}

}  // namespace vyd::figencoding
