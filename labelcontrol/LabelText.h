#pragma once
// The texts of a DAB label held as one-byte character codes, as the label control and its
// hosts exchange them: the hex label (two upper-case hex digits per character), the plain
// view (the codes as Windows-1252 text, unshowable ones as 0xAE), the Unicode view through
// a character-set table (labelcontrol/CharacterSets.h), and the short-label mask in which
// bit N - 1 - i marks character i of an N-character label.
//
// Nothing here needs a window: the FIG-encoding program converts stored labels with
// LabelHexToText, and the control uses the same functions for its properties.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::labelcontrol {

// The code of a character that holds nothing: a space.
inline constexpr uint8_t kSpaceCode = 0x20;

// "%.2X" of a code.
std::string HexForm(uint8_t code);
// Every code in "%.2X", two digits per character.
std::string HexLabelOf(const std::vector<uint8_t>& codes);

// The codes of n characters read from a hex label: character p takes hex digits 2p and
// 2p + 1 as one code. Where the text has no such pair, or the pair is not two hex digits
// (either case), the character is a space. Text beyond 2n digits is not read.
struct HexLabelCodes {
  std::vector<uint8_t> codes;
  // False when some pair within the first 2n digits was not two hex digits.
  bool convertible = true;
};
HexLabelCodes ReadHexLabel(std::string_view hexLabel, size_t n);

// The plain view of the codes (see PlainViewCode), as Windows-1252 text.
std::string PlainView(const std::vector<uint8_t>& codes);
// The codes converted by the table of the character set (see CodeToUnicode).
std::u16string UnicodeView(const std::vector<uint8_t>& codes, int characterSet);

// The plain view of a hex text: each pair of digits is one code (a pair that is not two
// hex digits is a space); a single digit left at the end gives " ".
std::string GetStringLabel(std::string_view hexLabel);

// The short-label mask bit of character i of an n-character label: n - 1 - i, or nothing
// when that bit lies outside the 32-bit mask (the first n - 32 characters of a label
// longer than 32 characters have no bit).
std::optional<unsigned> MaskBit(size_t i, size_t n);
// The mask of the marked characters.
uint32_t MaskOf(const std::vector<bool>& marked);
// Whether the mask marks character i of an n-character label.
bool MaskMarks(uint32_t mask, size_t i, size_t n);

// The readable text of a stored 16-character label (32 hex digits): 0 with the plain view
// in text; 1 when the label is not exactly 32 characters long or a pair is not two hex
// digits, and text is left as it was. The character set is taken for the conversion as
// the hosts pass it; the plain view does not depend on it.
int LabelHexToText(std::string& text, std::string_view hexLabel, int characterSet);

}  // namespace vyd::labelcontrol
