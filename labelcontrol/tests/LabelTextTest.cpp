// The label texts without a window: the character-set tables, the plain view, hex labels,
// GetStringLabel, LabelHexToText and the short-label mask.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "labelcontrol/CharacterSets.h"
#include "labelcontrol/LabelText.h"

namespace vyd::labelcontrol {
namespace {

// Runs the functions that turn label codes into text and back, mostly from tables of cases. Single
// codes go through PlainViewCode and CodeToUnicode, runs of codes through PlainView, UnicodeView
// and HexLabelOf, and hex text comes in through ReadHexLabel, GetStringLabel and LabelHexToText.
// The last test covers how characters map to the bits of a 32-bit mask. The tests share no state,
// so their order does not matter.
std::string Spaces(size_t n) { return std::string(n, ' '); }
// The hex form of n spaces, two digits for each: Twenties(14) fills "4142" up to the 32 digits of
// a 16-character label.
std::string Twenties(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += "20";
  return s;
}

// Spot entries of each table, the plain view and the code without a table. The values
// are those of the tables as the hosts know them, written out.
TEST(CharacterSets, SpotEntriesOfEveryTable) {
  // plain is the one-byte view, which takes no character set; set0 to set2 are the UTF-16 units
  // for sets 0 to 2.
  struct Case {
    uint8_t code;
    uint8_t plain;
    char16_t set0, set1, set2;
  } cases[] = {
      {0x00, 0xAE, 0x00AE, 0x00AE, 0x00AE},  // control codes show as U+00AE in every table
      {0x0A, 0xAE, 0x00AE, 0x00AE, 0x00AE},
      {0x1F, 0xAE, 0x00AE, 0x00AE, 0x00AE},
      {0x20, 0x20, 0x0020, 0x0020, 0x0020},
      {0x23, 0x23, 0x0023, 0x0023, 0x0023},
      {0x24, 0xAE, 0x00A4, 0x00A4, 0x00A4},  // the dollar sign is the currency sign
      {0x41, 0x41, 0x0041, 0x0041, 0x0041},
      {0x5E, 0xAE, 0x2015, 0x2015, 0x2015},
      {0x60, 0xAE, 0x2016, 0x2016, 0x2016},
      {0x7C, 0x7C, 0x2503, 0x2503, 0x2503},
      {0x7D, 0x7D, 0x007D, 0x007D, 0x007D},
      {0x7E, 0xAE, 0x00AE, 0x00AE, 0x007E},  // table 2 keeps 0x7E to 0x9F
      {0x7F, 0xAE, 0x00AE, 0x00AE, 0x007F},
      {0x80, 0xAE, 0x00E1, 0x00E1, 0x0080},
      {0x8A, 0xAE, 0x00D1, 0x00D1, 0x008A},
      {0x9F, 0xAE, 0x0133, 0x0133, 0x009F},
      {0xA0, 0xAE, 0x00AA, 0x00AA, 0x05D0},
      {0xA1, 0xAE, 0x03B1, 0x013E, 0x05D1},
      {0xA4, 0xAE, 0x011C, 0x0103, 0x05D4},
      {0xAB, 0xAE, 0x0024, 0x0024, 0x05DF},
      {0xAE, 0xAE, 0x2192, 0x2192, 0x05E1},
      {0xB0, 0xAE, 0x00BA, 0x00BA, 0x05DF},
      {0xB2, 0xAE, 0x00B2, 0x00B2, 0x05E2},  // not in tables 0 and 1: itself
      {0xB8, 0xAE, 0x03BC, 0x0163, 0x05E8},
      {0xBA, 0xAE, 0x00F7, 0x00F7, 0x05EA},
      {0xBB, 0xAE, 0x00B0, 0x00B0, 0x00B0},  // beyond the Hebrew letters: table 1
      {0xBC, 0xAE, 0x00BC, 0x00BC, 0x00BC},
      {0xBF, 0xAE, 0x00A7, 0x00A7, 0x00A7},
      {0xC0, 0xAE, 0x00C1, 0x0404, 0x0404},
      {0xCA, 0xAE, 0x0158, 0x0416, 0x0416},
      {0xCC, 0xAE, 0x0160, 0x0416, 0x0416},
      {0xDB, 0xAE, 0x010D, 0x010D, 0x010D},  // not in table 1's list: table 0
      {0xDF, 0xAE, 0x0140, 0x0107, 0x0107},
      {0xE0, 0xAE, 0x00C3, 0x03A0, 0x03A0},
      {0xF2, 0xAE, 0x00E6, 0x0294, 0x0294},
      {0xFE, 0xAE, 0x0167, 0x0394, 0x0394},
      {0xFF, 0xAE, 0x00FF, 0x00FF, 0x00FF},
  };
  for (const Case& c : cases) {
    // Widened to int because a uint8_t would be streamed as a character, which std::hex does not
    // affect.
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << int{c.code});
    EXPECT_EQ(PlainViewCode(c.code), c.plain);
    EXPECT_EQ(CodeToUnicode(c.code, 0), c.set0);
    EXPECT_EQ(CodeToUnicode(c.code, 1), c.set1);
    EXPECT_EQ(CodeToUnicode(c.code, 2), c.set2);
    // A set number outside 0 to 2 gives the code back unchanged: 0x24 stays 0x0024 here, while
    // sets 0 to 2 turn it into 0x00A4.
    for (int none : {-1, 3, 255}) EXPECT_EQ(CodeToUnicode(c.code, none), char16_t{c.code});
  }
}

TEST(CharacterSets, PlainViewKeepsOnlyThePrintableRange) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    // 94 codes lie from 0x20 to 0x7D; without the three exceptions 91 are kept, and the other 165
    // must give 0xAE.
    const bool kept = code >= 0x20 && code <= 0x7D && code != 0x24 && code != 0x5E && code != 0x60;
    EXPECT_EQ(PlainViewCode(static_cast<uint8_t>(code)), kept ? code : 0xAE) << code;
  }
}

// The hex texts: read as a 16-character label, as GetStringLabel, and as LabelHexToText.
TEST(LabelText, HexTextsAsLabelStringLabelAndStoredLabel) {
  // Exactly 32 digits. The cases replace its first pair, cut it to 30 digits or append a pair, so
  // that each differs from a valid label in one respect.
  const std::string radio = "526164696F2024205661686E64656C20";  // "Radio $ Vahndel "
  // The three readers treat length differently. ReadHexLabel fills or cuts to 16 characters,
  // GetStringLabel follows the length of its input, and LabelHexToText returns 0 only for 32 valid
  // digits, otherwise 1. So "414" gives "41" and fifteen spaces, then "A ", then 1. A pair with a
  // wrong digit becomes a space and clears convertible; missing digits do not clear it.
  struct Case {
    const char* what;
    std::string hex;
    std::string label;  // HexLabelOf(ReadHexLabel(hex, 16))
    bool convertible;
    std::string stringLabel;  // GetStringLabel(hex)
    int stored;               // LabelHexToText
    std::string storedText;   // its text ("<old>" when left alone)
  } cases[] = {
      {"two characters", "4142", "4142" + Twenties(14), true, "AB", 1, "<old>"},
      {"a single digit at the end", "414", "41" + Twenties(15), true, "A ", 1, "<old>"},
      {"empty", "", Twenties(16), true, "", 1, "<old>"},
      {"a stored label", radio, radio, true, "Radio \xAE Vahndel ", 0, "Radio \xAE Vahndel "},
      {"lower-case digits", "4a4b" + Twenties(14), "4A4B" + Twenties(14), true, "JK" + Spaces(14), 0, "JK" + Spaces(14)},
      {"unshown codes", "FF7E245E600A" + Twenties(10), "FF7E245E600A" + Twenties(10), true,
       "\xAE\xAE\xAE\xAE\xAE\xAE" + Spaces(10), 0, "\xAE\xAE\xAE\xAE\xAE\xAE" + Spaces(10)},
      {"a pair that is no hex", "4G42", "2042" + Twenties(14), false, " B", 1, "<old>"},
      {"blanks are no digits", " 41", "20" + Twenties(15), false, "  ", 1, "<old>"},
      {"a sign is no digit", "+4" + radio.substr(2), "20" + radio.substr(2), false, " adio \xAE Vahndel ", 1, "<old>"},
      {"no hex in a stored label", "ZZ" + radio.substr(2), "20" + radio.substr(2), false, " adio \xAE Vahndel ", 1,
       "<old>"},
      {"30 digits", radio.substr(0, 30), radio.substr(0, 30) + "20", true, "Radio \xAE Vahndel", 1, "<old>"},
      {"34 digits", radio + "41", radio, true, "Radio \xAE Vahndel A", 1, "<old>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HexLabelCodes read = ReadHexLabel(c.hex, 16);
    EXPECT_EQ(HexLabelOf(read.codes), c.label);
    EXPECT_EQ(read.convertible, c.convertible);
    EXPECT_EQ(GetStringLabel(c.hex), c.stringLabel);
    // Starts with a known text so that a refused input can be seen to leave the target as it was;
    // an empty start would look the same as a cleared one.
    std::string text = "<old>";
    EXPECT_EQ(LabelHexToText(text, c.hex, 0), c.stored);
    EXPECT_EQ(text, c.storedText);
  }
}

TEST(LabelText, StoredLabelIsThePlainViewInEveryCharacterSet) {
  // 5 pairs and 11 spaces make the full 16 characters. 0x8A and 0x24 have Unicode characters of
  // their own in set 0, yet the stored text holds 0xAE for both, even with the unknown set 7.
  const std::string hex = "8A24414243" + Twenties(11);
  for (int set : {0, 1, 2, 7}) {
    std::string text;
    EXPECT_EQ(LabelHexToText(text, hex, set), 0);
    // The literal is split because a hex escape takes in every hex digit that follows, so
    // "\xAEABC" would be read as a single escape.
    EXPECT_EQ(text, "\xAE\xAE" "ABC" + Spaces(11));
  }
}

TEST(LabelText, HexFormAndUnicodeView) {
  EXPECT_EQ(HexForm(0x0A), "0A");
  EXPECT_EQ(HexForm(0xFF), "FF");
  // Codes that tell the sets apart: 0xA0 is U+00AA in set 0, U+05D0 in set 2 and itself in the
  // unknown set 5.
  const std::vector<uint8_t> codes = {0x24, 0x41, 0x8A, 0xA0};
  EXPECT_EQ(HexLabelOf(codes), "24418AA0");
  EXPECT_EQ(UnicodeView(codes, 0), (std::u16string{0x00A4, u'A', 0x00D1, 0x00AA}));
  EXPECT_EQ(UnicodeView(codes, 2), (std::u16string{0x00A4, u'A', 0x008A, 0x05D0}));
  EXPECT_EQ(UnicodeView(codes, 5), (std::u16string{0x0024, u'A', 0x008A, 0x00A0}));
  EXPECT_EQ(PlainView(codes), "\xAE" "A\xAE\xAE");
}

// Bit N - 1 - i for character i; characters beyond the 32 bits have none.
TEST(LabelText, ShortLabelMaskBits) {
  // An empty bit means that character i of n cannot be expressed in the mask. Of 33 characters the
  // first would need bit 32, so it has none, and the second gets bit 31. An index not below n has
  // none either, as with 16 of 16 or 0 of 0.
  struct Case {
    size_t i, n;
    std::optional<unsigned> bit;
  } cases[] = {
      {0, 16, 15}, {7, 16, 8}, {15, 16, 0}, {16, 16, std::nullopt}, {0, 8, 7},      {0, 32, 31},
      {0, 33, std::nullopt}, {1, 33, 31}, {32, 33, 0}, {0, 0, std::nullopt}, {7, 40, std::nullopt},
      {8, 40, 31}, {0, 32767, std::nullopt}, {32766, 32767, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskBit(c.i, c.n), c.bit) << c.i << " of " << c.n;

  // Characters 0, 1 and 15 of 16 are bits 15, 14 and 0, which add up to 0xC001.
  std::vector<bool> marked(16, false);
  marked[0] = marked[1] = marked[15] = true;
  EXPECT_EQ(MaskOf(marked), 0xC001u);
  std::vector<bool> all40(40, true);
  EXPECT_EQ(MaskOf(all40), 0xFFFFFFFFu);  // characters 8 to 39
  // These eight would need bits 39 to 32, so the mask is 0 although characters are marked: a zero
  // mask does not prove an empty selection.
  std::vector<bool> first8(40, false);
  for (size_t i = 0; i < 8; ++i) first8[i] = true;
  EXPECT_EQ(MaskOf(first8), 0u);
  EXPECT_TRUE(MaskMarks(0x8000, 0, 16));
  EXPECT_FALSE(MaskMarks(0x8000, 1, 16));
  EXPECT_FALSE(MaskMarks(0xFFFFFFFF, 7, 40));
  EXPECT_TRUE(MaskMarks(0xFFFFFFFF, 8, 40));
}

}  // namespace
}  // namespace vyd::labelcontrol
