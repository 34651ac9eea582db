#pragma once
// Byte classes of UTF-8 as the extended labels of the configuration editor and of the
// FIG-encoding program cut and check them, and the byte of a hex digit pair.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vyd {

// True for a byte below 0x80 or with the two top bits set; false for a continuation
// byte (10xxxxxx).
bool IsUtf8LeadByte(uint8_t byte);
// The length of the UTF-8 sequence that the byte starts: 1 for 0xxxxxxx, 2 for 110xxxxx,
// 3 for 1110xxxx, 4 for 11110xxx, 5 for 111110xx, 6 for 1111110x, 7 for 0xFE, 8 for
// 0xFF; 0 for a continuation byte.
size_t Utf8SequenceLength(uint8_t byte);
// Whether the bytes are valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// The byte of two hex digits (either case); a character that is no hex digit counts 0.
uint8_t HexPairToByte(char high, char low);

}  // namespace vyd
