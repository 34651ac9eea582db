#pragma once
// Hexadecimal text helpers. Ids cross the system as hex text of fixed widths.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyd {

// "0A1B..." for the bytes, upper or lower case.
std::string ToHex(const void* data, size_t size, bool upper = true);
inline std::string ToHex(const std::vector<uint8_t>& bytes, bool upper = true) {
  return ToHex(bytes.data(), bytes.size(), upper);
}
// The bytes of an even-length hex text (either case); nullopt on any other character
// or an odd length. White space is not skipped.
std::optional<std::vector<uint8_t>> FromHex(std::string_view text);

// The value of one hex digit, or -1.
int HexDigitValue(char c);

// A whole text of hex digits (either case, at least one, no sign, no prefix) that fits in
// maxDigits digits; nullopt otherwise.
std::optional<uint64_t> ParseHex(std::string_view text, size_t maxDigits = 16);
// A whole text of decimal digits with an optional leading '-' or '+', within [min, max].
std::optional<int64_t> ParseDecimal(std::string_view text, int64_t min, int64_t max);

}  // namespace vyd
