#pragma once
// Small helpers of the coders' implementation: the first characters of a text, a bit field
// of a FIG text read as a number or as hex text, and a field appended with InsertBits.
// The readers are silent (the decoders show nothing): bits beyond the text read as 0.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"

namespace vyd::figencoding::coding {

inline std::string First(const std::string& text, size_t n) { return text.substr(0, n); }

inline int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The field of `length` bits (1 to 32) that begins at bit `bit` (7 = most significant) of
// byte `byte` of the hex text.
inline unsigned long Bits(std::string_view fig, int byte, int bit, int length) {
  unsigned long value = 0;
  long position = static_cast<long>(byte) * 8 + (7 - bit);  // bit index from the text's start
  for (int i = 0; i < length; ++i, ++position) {
    const size_t digit = static_cast<size_t>(position / 4);
    int v = 0;
    if (digit < fig.size()) v = DigitValue(fig[digit]);
    value = value << 1 | static_cast<unsigned long>((v >> (3 - position % 4)) & 1);
  }
  return value;
}
// Whether the text reaches the last bit of the field.
inline bool Has(std::string_view fig, int byte, int bit, int length) {
  const long last = static_cast<long>(byte) * 8 + (7 - bit) + length - 1;
  return static_cast<size_t>(last / 4) < fig.size();
}
// The field as hex text without leading zeros ("%lx").
inline std::string HexBits(std::string_view fig, int byte, int bit, int length) {
  return Format("%lx", Bits(fig, byte, bit, length));
}
// Appends the value as a field.
inline void Put(std::string& fig, int bit, unsigned long value, int length) {
  InsertBits(fig, bit, Format("%lx", value), length, 'x');
}

}  // namespace vyd::figencoding::coding
