/*
 * Converts label codes to and from hex text, builds their plain and Unicode views, and packs the
 * marks of short-label characters into a 32-bit mask. ReadHexLabel and GetStringLabel both decode
 * through PairAt but treat bad digits differently: the first also reports them, the second just
 * shows a space. MaskOf and MaskMarks share MaskBit, so writing and reading agree on the bit
 * order.
 */
#include "labelcontrol/LabelText.h"

#include "common/Hex.h"
#include "labelcontrol/CharacterSets.h"

namespace vyd::labelcontrol {
namespace {

// The code of the two digits at pos, or nothing when they are not two hex digits.
std::optional<uint8_t> PairAt(std::string_view text, size_t pos) {
  // Indexing is unchecked, so pos + 1 must lie inside the text; the callers' loop conditions
  // ensure it.
  const int high = HexDigitValue(text[pos]);
  const int low = HexDigitValue(text[pos + 1]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<uint8_t>(high << 4 | low);
}

constexpr size_t kStoredLabelDigits = 32;

}  // namespace

std::string HexForm(uint8_t code) { return ToHex(&code, 1, true); }

std::string HexLabelOf(const std::vector<uint8_t>& codes) { return ToHex(codes, true); }

HexLabelCodes ReadHexLabel(std::string_view hexLabel, size_t n) {
  HexLabelCodes result;
  result.codes.assign(n, kSpaceCode);
  // Missing pairs stay spaces without clearing convertible; a bad pair clears it. "41G1" with n =
  // 3 gives 0x41 and two spaces, not convertible.
  for (size_t p = 0; p < n && 2 * p + 1 < hexLabel.size(); ++p) {
    if (const auto code = PairAt(hexLabel, 2 * p))
      result.codes[p] = *code;
    else
      result.convertible = false;
  }
  return result;
}

std::string PlainView(const std::vector<uint8_t>& codes) {
  std::string text;
  text.reserve(codes.size());
  for (uint8_t code : codes) text.push_back(static_cast<char>(PlainViewCode(code)));
  return text;
}

std::u16string UnicodeView(const std::vector<uint8_t>& codes, int characterSet) {
  std::u16string text;
  text.reserve(codes.size());
  for (uint8_t code : codes) text.push_back(CodeToUnicode(code, characterSet));
  return text;
}

std::string GetStringLabel(std::string_view hexLabel) {
  std::string text;
  size_t pos = 0;
  for (; pos + 1 < hexLabel.size(); pos += 2)
    text.push_back(static_cast<char>(PlainViewCode(PairAt(hexLabel, pos).value_or(kSpaceCode))));
  // An odd last digit counts as one more space, so "414" gives "A ".
  if (pos < hexLabel.size()) text.push_back(' ');
  return text;
}

std::optional<unsigned> MaskBit(size_t i, size_t n) {
  if (i >= n) return std::nullopt;
  // The first character gets the highest bit: with n = 16, character 0 has bit 15 and character 15
  // bit 0. With n = 40, characters 0 to 7 have no bit, which also keeps the callers' shifts below
  // 32.
  const size_t bit = n - 1 - i;
  if (bit >= 32) return std::nullopt;
  return static_cast<unsigned>(bit);
}

uint32_t MaskOf(const std::vector<bool>& marked) {
  uint32_t mask = 0;
  for (size_t i = 0; i < marked.size(); ++i)
    if (marked[i])
      if (const auto bit = MaskBit(i, marked.size())) mask |= uint32_t{1} << *bit;
  return mask;
}

bool MaskMarks(uint32_t mask, size_t i, size_t n) {
  const auto bit = MaskBit(i, n);
  return bit && (mask >> *bit & 1u) != 0;
}

int LabelHexToText(std::string& text, std::string_view hexLabel, int characterSet) {
  (void)characterSet;  // the control is set to it, but its plain view is the same in every set
  // Exactly 32 digits, 16 characters, are accepted; on either failure text is left untouched.
  if (hexLabel.size() != kStoredLabelDigits) return 1;
  const HexLabelCodes label = ReadHexLabel(hexLabel, kStoredLabelDigits / 2);
  if (!label.convertible) return 1;
  text = PlainView(label.codes);
  return 0;
}

}  // namespace vyd::labelcontrol
