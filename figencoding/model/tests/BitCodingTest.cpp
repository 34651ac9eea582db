// Bit fields on FIG hex text, number checks and their messages, the text helpers, the
// simple string and the message holder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "figencoding/model/BitCoding.h"
#include "figencoding/model/MessageHolder.h"
#include "figencoding/model/SimpleString.h"
#include "figencoding/model/TextHelpers.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/tests/TestSupport.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"

namespace vyd::figencoding {
namespace {

// One call of InsertBits: target is the text before it, expected the text after it, and result is
// 0 when the field was written and 1 when it was refused.
struct InsertCase {
  const char* target;
  int startBit;
  const char* value;
  int length;
  char format;
  int result;
  const char* expected;
};

// Start bit 7 opens a new byte, and a lower one continues the last byte of the text. In the second
// row 80 is 1000 0000; writing 101 from bit 6 gives 1101 0000, so 3580 becomes 35d0.
TEST(InsertBits, AppendsFieldsMostSignificantBitFirst) {
  const InsertCase cases[] = {
      {"35", 7, "1", 1, 'x', 0, "3580"},
      {"3580", 6, "5", 3, 'x', 0, "35d0"},
      {"f0", 3, "abc", 12, 'x', 0, "fabc"},
      {"", 7, "12", 16, 'x', 0, "0012"},
      {"", 7, "300", 16, 'd', 0, "012c"},
      {"", 7, "12345", 16, 'x', 0, "2345"},  // a longer text keeps its last digits
      {"", 7, "5", 3, 'x', 0, "a0"},         // the low bits of a new byte stay 0
      {"", 7, "f", 2, 'x', 0, "c0"},         // the field takes the value's low bits
      {"", 7, "-1", 8, 'd', 0, "ff"},
      {"ab", 7, "ffffffff", 32, 'x', 0, "abffffffff"},
      {"7f", 0, "1", 1, 'x', 0, "7f"},
      {"00", 0, "100", 9, 'x', 0, "0100"},  // runs on from bit 0 into a new byte
      {"AB", 3, "0", 4, 'x', 0, "a0"},      // the free bits take the field; lower case
      // Refused, the text unchanged: a length outside 1 to 32, a start bit outside 0 to 7,
      // a byte to continue that is not there.
      {"35", 7, "1", 0, 'x', 1, "35"},
      {"35", 7, "1", 33, 'x', 1, "35"},
      {"35", 7, "1", 64, 'd', 1, "35"},
      {"35", 8, "1", 1, 'x', 1, "35"},
      {"35", -1, "1", 1, 'x', 1, "35"},
      {"", 6, "1", 1, 'x', 1, ""},
  };
  for (const InsertCase& c : cases) {
    // InsertBits works in place, so each row gets its own copy; comparing that copy afterwards
    // also proves that a refused call changed nothing.
    std::string text = c.target;
    EXPECT_EQ(InsertBits(text, c.startBit, c.value, c.length, c.format), c.result)
        << c.target << " " << c.startBit << " " << c.value << " " << c.length;
    EXPECT_EQ(text, c.expected) << c.target << " " << c.startBit << " " << c.value << " " << c.length;
  }
}

// One call of ExtractBits; lengthMessage tells whether the call has to report a text too short for
// the field.
struct ExtractCase {
  const char* text;
  int byteOffset;
  int startBit;
  int length;
  char format;
  bool keepZeros;
  int result;
  const char* expected;
  bool lengthMessage;
};

// Byte offset 1 and start bit 3 in 0f0abc begin at the low half of 0a, so 12 bits read abc, or
// 2748 in decimal. With keepZeros the same field reads 0abc. A short text still returns 0 and
// differs only by its message, while refused arguments return 1 and show none.
TEST(ExtractBits, ReadsFieldsAndReportsShortTexts) {
  const ExtractCase cases[] = {
      {"0f0abc", 1, 3, 12, 'x', false, 0, "abc", false},
      {"0f0abc", 1, 3, 12, 'x', true, 0, "0abc", false},
      {"0f0abc", 1, 3, 12, 'd', false, 0, "2748", false},
      {"00", 0, 7, 8, 'x', false, 0, "0", false},
      {"00", 0, 7, 8, 'x', true, 0, "00", false},
      {"12345678", 0, 3, 4, 'x', false, 0, "2", false},
      {"ffffffff", 0, 7, 32, 'x', false, 0, "ffffffff", false},
      {"ABCD", 0, 3, 8, 'x', false, 0, "bc", false},    // either case reads
      {"00000000", 5, 7, 4, 'x', false, 0, "0", true},  // beyond the text: 0
      {"0f0a", 1, 3, 12, 'x', false, 0, "a00", true},   // missing digits read 0
      // Refused, the result untouched, no message.
      {"0f0abc", 1, 3, 0, 'x', false, 1, "kept", false},
      {"0f0abc", 1, 3, 33, 'x', false, 1, "kept", false},
      {"0f0abc", 1, 8, 4, 'x', false, 1, "kept", false},
      {"0f0abc", -1, 3, 4, 'x', false, 1, "kept", false},
  };
  for (const ExtractCase& c : cases) {
    // A new service for each row keeps the messages of earlier rows out of the check.
    platform::ScriptedMessageService boxes;
    // A value that no row can read from its text, so a result left untouched is recognised.
    std::string result = "kept";
    EXPECT_EQ(ExtractBits(result, c.byteOffset, c.startBit, c.text, c.length, c.format, c.keepZeros),
              c.result)
        << c.text << " " << c.byteOffset << "/" << c.startBit << " " << c.length;
    EXPECT_EQ(result, c.expected) << c.text << " " << c.byteOffset << "/" << c.startBit << " " << c.length;
    if (c.lengthMessage)
      EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Nelo: ExtractBits:Length in_str"});
    else
      EXPECT_TRUE(boxes.Texts().empty());
  }
}

// Writes fields of mixed lengths one after the other, notes where each began, and reads them all
// back from the finished text.
TEST(BitCoding, FieldsReadBackWhereTheyWereWritten) {
  // A FIG 0/2-like run of fields: 3 + 5 bits, 16, 1 + 7, 6 + 2 + 12, 32.
  struct Field {
    int length;
    const char* value;
  } fields[] = {{3, "0"},  {5, "2"}, {16, "d123"}, {1, "1"},        {7, "5"},
                {6, "3f"}, {2, "1"}, {12, "abc"},  {32, "e1c0a001"}};
  std::string fig;
  int bit = 7;
  int offset = 0;
  std::vector<std::pair<int, int>> at;
  for (const Field& f : fields) {
    at.emplace_back(offset, bit);
    // Stops the test at once, because the positions of all later fields depend on this one.
    ASSERT_EQ(InsertBits(fig, bit, f.value, f.length, 'x'), 0);
    // Counts from bit 7 of the current byte, including the bits used before this field. The 12-bit
    // field starts at bit 7, so used is 12: the offset moves on by 1 and the next field starts at
    // bit 3.
    const int used = 7 - bit + f.length;
    offset += used / 8;
    bit = 7 - used % 8;
  }
  // The last field starts in the middle of a byte, so its 32 bits end in the middle of one too and
  // the closing 0 is the unused half.
  EXPECT_EQ(fig, "02d12385fdabce1c0a0010");
  for (size_t i = 0; i < std::size(fields); ++i) {
    std::string value;
    ASSERT_EQ(ExtractBits(value, at[i].first, at[i].second, fig, fields[i].length, 'x'), 0);
    // The comparison works on text, so the table holds its values in lower case and without
    // leading zeros, as they are read back.
    EXPECT_EQ(value, fields[i].value) << i;
  }
}

// One call of CheckNumberField: code is its return value, and after is the text it leaves behind.
struct CheckCase {
  const char* text;
  int width;
  long maximum;
  long minimum;
  char format;
  int code;
  const char* after;
};

// Code 0 accepts, 2 is too low, 3 too high and 4 not a number of the format. Accepted text loses
// its leading blanks, is put in lower case and is filled with zeros up to the width, which does
// not limit it: 123 passes with width 2. Refused text stays as typed. Signs and trailing blanks
// count as illegal characters, and a number too long for a long is too high.
TEST(CheckNumberField, ChecksAndRewritesDialogValues) {
  const CheckCase cases[] = {
      {" 7", 2, 15, 0, 'x', 0, "07"},
      {"\t 7", 2, 15, 0, 'x', 0, "07"},
      {"AB", 2, 0xff, 0, 'x', 0, "ab"},
      {"123", 2, 999, 0, 'd', 0, "123"},
      {"5", 3, 10, 0, 'd', 0, "005"},
      {"ffffffff", 8, 0xffffffffL, 0, 'x', 0, "ffffffff"},
      {"1g", 2, 15, 0, 'x', 4, "1g"},
      {"-1", 2, 15, 0, 'd', 4, "-1"},
      {"+1", 2, 15, 0, 'd', 4, "+1"},
      {"", 2, 15, 0, 'x', 4, ""},
      {"   ", 2, 15, 0, 'x', 4, "   "},
      {"7 ", 2, 15, 0, 'x', 4, "7 "},
      {"a", 2, 15, 0, 'd', 4, "a"},
      {"10", 2, 15, 0, 'x', 3, "10"},
      {"99999999999999999999999", 2, 15, 0, 'd', 3, "99999999999999999999999"},
      {"3", 2, 15, 5, 'd', 2, "3"},
  };
  for (const CheckCase& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(CheckNumberField(text, c.width, c.maximum, c.minimum, c.format), c.code)
        << "'" << c.text << "'";
    EXPECT_EQ(text, c.after) << "'" << c.text << "'";
  }
}

// Codes 2 to 4 build a sentence around the field name, code 1 shows the given text as it is, and
// code 0 shows nothing, so five calls give four boxes.
TEST(CheckNumberField, ReportValueErrorNamesTheField) {
  platform::ScriptedMessageService boxes;
  ReportValueError(2, "Country Id");
  ReportValueError(3, "Service Reference");
  ReportValueError(4, "SCIdS");
  ReportValueError(1, "Region Id=0 is reserved !!");
  ReportValueError(0, "nothing");
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                               "Value 'Country Id' is too low !", "Value 'Service Reference' is too high !",
                               "Value 'SCIdS' contains illegal characters !", "Region Id=0 is reserved !!"}));
  for (const auto& box : boxes.Shown()) EXPECT_EQ(box.type, platform::MB_OK);
}

// Stricter than CheckNumberField, since even a leading blank is refused. The text 1f fails in the
// loop just because the format there is decimal.
TEST(ParseNumberStrict, EveryCharacterADigitOfTheFormat) {
  long value = -7;
  EXPECT_EQ(ParseNumberStrict("1F", value, 'x'), 1);
  EXPECT_EQ(value, 0x1F);
  EXPECT_EQ(ParseNumberStrict("19", value, 'd'), 1);
  EXPECT_EQ(value, 19);
  // A failed parse must leave the value alone; -7 would show any write made by the loop.
  value = -7;
  for (const char* bad : {"", " 1", "1 ", "+1", "-1", "0x1", "1f"})
    EXPECT_EQ(ParseNumberStrict(bad, value, 'd'), 0) << bad;
  EXPECT_EQ(value, -7);
}

TEST(TextHelpers, TrimSplitPadAndWords) {
  std::string t = "   5";
  EXPECT_EQ(TrimLeadingBlanks(t), "5");
  t = "   ";
  EXPECT_EQ(TrimLeadingBlanks(t), "");
  t = "";
  EXPECT_EQ(TrimLeadingBlanks(t), "");

  std::string first, rest = "d123 0 2";
  // 0 means that the separator was found and removed. Without one the result is 1 and both strings
  // hold the whole text, so a loop over the parts has to stop on the result and not on an empty
  // rest.
  EXPECT_EQ(SplitAt(first, rest, ' '), 0);
  EXPECT_EQ(first, "d123");
  EXPECT_EQ(rest, "0 2");
  rest = "last";
  EXPECT_EQ(SplitAt(first, rest, ' '), 1);
  EXPECT_EQ(first, "last");
  EXPECT_EQ(rest, "last");

  std::string p = "ab";
  PadRight(p, 5, '.');
  EXPECT_EQ(p, "ab...");
  PadLeft(p, 7, '0');
  EXPECT_EQ(p, "00ab...");
  // Padding to less than the present length does not cut the text.
  PadLeft(p, 3, '0');
  EXPECT_EQ(p, "00ab...");

  EXPECT_EQ(GetWord("  one  two three", 0), "one");
  EXPECT_EQ(GetWord("  one  two three", 1), "two");
  EXPECT_EQ(GetWord("  one  two three", 2), "three");
  // Words count from 0, and an index past the last word gives an empty text.
  EXPECT_EQ(GetWord("  one  two three", 3), "");

  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank(" \t\r\n"));
  EXPECT_FALSE(IsBlank("  x "));
  // A label has exactly 16 characters, filled with blanks or cut.
  EXPECT_EQ(ToLabel16("Pop"), "Pop             ");
  EXPECT_EQ(ToLabel16("Twenty characters..."), "Twenty character");
}

// Both numbers are positions and the last one is included, so 2 to 3 gives two characters and 0 to
// 0 gives one. An end beyond the text is cut back; a start beyond it, or after the end, gives an
// empty text.
TEST(TextHelpers, SubStringGivesAValueOfItsOwn) {
  const std::string a = SubString("0A1B2C", 2, 3);
  const std::string b = SubString("0A1B2C", 4, 99);
  const std::string c = SubString("0A1B2C", 0, 0);
  EXPECT_EQ(a, "1B");  // not overwritten by the calls after it
  EXPECT_EQ(b, "2C");
  EXPECT_EQ(c, "0");
  EXPECT_EQ(SubString("0A1B2C", 3, 2), "");
  EXPECT_EQ(SubString("0A1B2C", 9, 12), "");
  EXPECT_EQ(SubString("", 0, 3), "");
}

TEST(TextHelpers, HexToPrintableAndHexBytes) {
  std::string out = "old";
  HexToPrintable("52616469", out);
  EXPECT_EQ(out, "Radi");
  // Each pair gives one character, and a pair that cannot be shown gives a blank, so the positions
  // still match: seven pairs become seven characters.
  HexToPrintable("410a7f7e20g1e4", out);  // 0a, 7f, g1 and e4 are no printable pairs
  EXPECT_EQ(out, "A  ~   ");
  HexToPrintable("414", out);  // an odd last digit is ignored
  EXPECT_EQ(out, "A");
  EXPECT_EQ(ParseHexByte("aF"), 0xAF);
  EXPECT_EQ(ParseHexByte("g0"), -1);
  EXPECT_EQ(ParseHexByte("1"), -1);
}

// A line comes back whole at any length tried here and without its CR and LF. An empty line is
// still a line, and the last one needs no line end.
TEST(TextHelpers, ReadLineReadsWholeLines) {
  const std::string longLine(1200, 'x');
  const auto path = test::WriteFile("lines.txt", "first\r\n" + longLine + "\n\nlast");
  // Binary mode keeps the C library from translating the CR, so ReadLine itself has to remove it.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string line;
  std::vector<std::string> lines;
  while (ReadLine(f, line)) lines.push_back(line);
  std::fclose(f);
  EXPECT_EQ(lines, (std::vector<std::string>{"first", longLine, "", "last"}));
  EXPECT_FALSE(ReadLine(nullptr, line));
}

// Unlike ParseNumberStrict, the scans skip leading blanks and stop at the first character that
// does not belong to the number. The optional second argument limits the characters read, and no
// digits at all gives nullopt.
TEST(TextScanner, ReadsAsTheScanFormatsDoWithinTheText) {
  EXPECT_EQ(ScanHex("d123 (\"x\")"), 0xd123u);
  EXPECT_EQ(ScanHex("  1f/3"), 0x1fu);
  EXPECT_EQ(ScanHex("0x1f"), 0x1fu);
  EXPECT_EQ(ScanHex("(Service not defined)"), std::nullopt);
  EXPECT_EQ(ScanHex(""), std::nullopt);
  EXPECT_EQ(ScanHex("12345", 2), 0x12u);
  EXPECT_EQ(ScanDecimal("-5x"), -5);
  EXPECT_EQ(ScanDecimal("123", 2), 12);
  EXPECT_EQ(ScanDecimal("-"), std::nullopt);

  TextScanner s("SERVICE  DEF\td123456789 rest");
  // A blank in the pattern matches any run of white space, here two blanks and then a tab.
  EXPECT_TRUE(s.Literal("SERVICE DEF "));
  EXPECT_EQ(s.Word(8), "d1234567");
  EXPECT_EQ(s.Rest(), "89 rest");
  TextScanner t("SERVICEDEF x");
  EXPECT_TRUE(t.Literal("SERVICE DEF "));  // a blank of a format matches none too
  TextScanner u(" SERVICE DEF x");
  // The pattern starts with a letter, so the blank before the text is not skipped, and a failed
  // match leaves the position at 0.
  EXPECT_FALSE(u.Literal("SERVICE DEF "));
  EXPECT_EQ(u.Position(), 0u);
}

TEST(SimpleString, CopiesAppendsAndCutsOwnBuffers) {
  CSimpleString s("0A1B2C");
  CSimpleString part;
  EXPECT_STREQ(s.SubString(part, 2, 3).GetText(), "1B");
  EXPECT_STREQ(s.SubString(part, 4, 99).GetText(), "2C");
  EXPECT_STREQ(s.SubString(part, 0, 0).GetText(), "0");
  EXPECT_STREQ(s.SubString(part, 3, 2).GetText(), "");

  CSimpleString a("0A");
  a += "FF";
  EXPECT_STREQ(a.GetText(), "0AFF");
  // Four characters and the closing zero.
  EXPECT_EQ(a.GetBufferSize(), 5u);
  // The argument points into the buffer being extended, so the old text must stay readable until
  // it has been copied.
  a += a.GetText();  // appending its own text
  EXPECT_STREQ(a.GetText(), "0AFF0AFF");

  CSimpleString& same = a;
  a = same;
  EXPECT_STREQ(a.GetText(), "0AFF0AFF");
  // Here too the source is the object's own buffer, which must not be released before the copy.
  a = a.GetText();
  EXPECT_STREQ(a.GetText(), "0AFF0AFF");

  CSimpleString copy(a);
  copy += "00";
  // The copy has a buffer of its own: extending it leaves the source unchanged.
  EXPECT_STREQ(a.GetText(), "0AFF0AFF");
  EXPECT_STREQ(copy.GetText(), "0AFF0AFF00");

  CSimpleString empty;
  EXPECT_TRUE(empty.HasBuffer());
  EXPECT_EQ(empty.GetBufferSize(), 1u);
  // Built from null, the string has no buffer at all; appending does not create one, yet GetText
  // still gives an empty text.
  CSimpleString none(nullptr);
  none += "x";
  EXPECT_FALSE(none.HasBuffer());
  EXPECT_STREQ(none.GetText(), "");

  EXPECT_EQ(CSimpleString("1f").ParseHex(), 0x1f);
  EXPECT_EQ(CSimpleString("E1C0A001").ParseHex(), 0xE1C0A001L);
  EXPECT_EQ(CSimpleString("zz").ParseHex(), 0);
}

// Both ways of showing are covered: the stored text, cut from 250 to 199 characters, and a text
// passed in. SetType affects only the boxes shown after it, so the first one keeps MB_OK.
TEST(MessageHolder, ShowsAtMost199CharactersInItsBox) {
  platform::ScriptedMessageService boxes;
  const std::string text(250, 'm');
  CMessageHolder holder(text);
  holder.ShowStored();
  holder.SetType(platform::MB_ICONEXCLAMATION);
  holder.Show("short");
  // Stops here on a wrong count, as the lines below index both boxes.
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].text, std::string(199, 'm'));
  EXPECT_EQ(boxes.Shown()[0].type, platform::MB_OK);
  EXPECT_EQ(boxes.Shown()[1].text, "short");
  EXPECT_EQ(boxes.Shown()[1].type, platform::MB_ICONEXCLAMATION);
}

}  // namespace
}  // namespace vyd::figencoding
