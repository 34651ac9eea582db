#pragma once
// Bit fields on FIG hex text, and the number checks every dialog value of the
// FIG-encoding program passes before it is coded.
//
// A FIG is held as hex text, two digits per byte, the FIG header byte first (offset 0).
// Bits are numbered as in EN 300 401: bit 7 is the most significant bit of a byte, and a
// field that begins at bit b of a byte runs down through its lower bits and on through
// the following bytes from bit 7. The coders append the fields of a FIG one after the
// other with InsertBits and read them back with ExtractBits; the caller keeps the running
// position (after a field that ends inside a byte the next begins at bit
// (start - length) mod 8 of the same byte, otherwise at bit 7 of a new byte).
//
// A format is 'x' for a hexadecimal value text and 'd' for a decimal one.
#include <string>
#include <string_view>

namespace vyd::figencoding {

// Appends a field of `length` bits (1 to 32) to the target: start bit 7 begins a new byte;
// 6 to 0 continue in the target's last byte, whose bits above the start bit are in use and
// whose bits from the start bit down take the field's first bits. The value text is hex ('x': its last
// ceil(length / 4) digits, zeros in front of a shorter text) or decimal ('d': a signed 32-bit number); the
// field takes the value's low `length` bits, most significant first. New bytes are written as lower-case
// digits, and their bits behind the field are 0. Result 0; 1, with the target unchanged, for a length outside
// 1 to 32, a start bit outside 0 to 7, or a start bit below 7 when the target has no byte to continue.
int InsertBits(std::string& target, int startBit, std::string_view value, int length, char format);

// The field of `length` bits (1 to 32) that begins at bit `startBit` of byte `byteOffset`
// of the text, as hex ('x': ceil(length / 8) bytes of "%02x", leading zeros removed down to
// one digit unless keepZeros) or decimal ('d'). A text too short for the field shows
// "Nelo: ExtractBits:Length in_str" and reads the missing digits as 0. Result 0; 1, with
// the result text unchanged, for a length outside 1 to 32, a start bit outside 0 to 7 or
// a negative byte offset.
int ExtractBits(std::string& result, int byteOffset, int startBit, std::string_view text, int length,
                char format, bool keepZeros = false);

inline constexpr const char* kExtractBitsLengthText = "Nelo: ExtractBits:Length in_str";

// The text read as a hex ('x') or decimal ('d') number; 1 with the value when every
// character is a digit of the format (no sign, no blank, at least one digit), else 0 and
// the value unchanged. A number too large for a long reads as the largest long.
int ParseNumberStrict(std::string_view text, long& value, char format);

// Result codes of CheckNumberField.
inline constexpr int kNumberValid = 0;
inline constexpr int kNumberTooLow = 2;
inline constexpr int kNumberTooHigh = 3;
inline constexpr int kNumberIllegal = 4;

// Checks a dialog value: leading white space is dropped, the rest must be a number of the
// format (kNumberIllegal), not above the maximum (kNumberTooHigh), not below the minimum
// (kNumberTooLow). A good value is written back as "%0*lx" / "%0*ld" of the width (lower-
// case, zero-padded) and kNumberValid returned; otherwise the text stays as it was. Shows
// nothing: the caller passes a non-zero code with the field's name to ReportValueError.
int CheckNumberField(std::string& text, int width, long maximum, long minimum, char format);

// Shows the message of a CheckNumberField code for the named field ("Value '" + name +
// "' is too low !", "... is too high !", "... contains illegal characters !"), or with
// code 1 the text itself, in an OK box. Other codes show nothing.
void ReportValueError(int code, std::string_view text);

}  // namespace vyd::figencoding
