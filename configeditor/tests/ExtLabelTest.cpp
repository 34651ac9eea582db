// The extended label: the byte helpers, cutting texts into segments in both codings with
// their short-label flags, the hex forms, the coding change, and the exchange with a label
// edit field and the hex grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Cp1252.h"
#include "configeditor/ExtLabel.h"
#include "configeditor/LabelGridPort.h"
#include "configeditor/MarkedText.h"
#include "settings/VYDInitiation.h"

namespace vyd::configeditor {
namespace {

// The marks of the first n characters of a text.
ShortLabelBits FirstMarked(size_t n) {
  ShortLabelBits bits{};
  for (size_t k = 0; k < n; ++k) Mark(bits, k);
  return bits;
}

struct SegmentView {
  std::string hex;
  uint32_t flags;
  bool operator==(const SegmentView&) const = default;
};
std::ostream& operator<<(std::ostream& os, const SegmentView& s) {
  return os << "{" << s.hex << ", " << std::hex << s.flags << std::dec << "}";
}

std::vector<SegmentView> Segments(const CExtLabel& label) {
  std::vector<SegmentView> v;
  for (size_t i = 0; i < label.GetSegmentCount(); ++i) v.push_back({label.GetSegmentHex(i), label.GetSegmentFlags(i)});
  return v;
}

std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

TEST(ExtLabelBytes, LeadBytesSequenceLengthsAndHexPairs) {
  struct Row {
    uint8_t byte;
    bool lead;
    size_t length;
  };
  const Row rows[] = {{0x00, true, 1}, {0x41, true, 1}, {0x7F, true, 1}, {0x80, false, 0}, {0xBF, false, 0},
                      {0xC0, true, 2}, {0xDF, true, 2}, {0xE0, true, 3}, {0xEF, true, 3}, {0xF0, true, 4},
                      {0xF7, true, 4}, {0xF8, true, 5}, {0xFB, true, 5}, {0xFC, true, 6}, {0xFD, true, 6},
                      {0xFE, true, 7}, {0xFF, true, 8}};
  for (const Row& r : rows) {
    EXPECT_EQ(IsUtf8LeadByte(r.byte), r.lead) << int(r.byte);
    EXPECT_EQ(Utf8SequenceLength(r.byte), r.length) << int(r.byte);
  }
  EXPECT_EQ(HexPairToByte('4', 'F'), 0x4F);
  EXPECT_EQ(HexPairToByte('a', 'f'), 0xAF);
  EXPECT_EQ(HexPairToByte('G', '1'), 0x01);
  EXPECT_EQ(HexPairToByte('z', 'z'), 0x00);
}

// The label cut into segments: the text, its coding and marks against the segments' hex
// and flag fields, and the texts that come back.
TEST(ExtLabelCutting, TextsIntoSegmentsWithTheirFlags) {
  const std::u16string fifteen(15, u'a');
  struct Row {
    const char* name;
    bool ucs2;
    std::u16string text;
    size_t marked;  // the first characters marked
    std::vector<SegmentView> segments;
    std::u16string shortText;
  };
  const Row rows[] = {
      {"Radio One in UCS-2", true, u"Radio One", 5,
       {{"0052006100640069006F0020004F006E", 0xAA80}, {"0065", 0x0000}}, u"Radio"},
      {"Radio One in UTF-8", false, u"Radio One", 5, {{"526164696F204F6E65", 0xF800}}, u"Radio"},
      {"17 one-byte characters", false, u"ABCDEFGHIJKLMNOPQ", 0,
       {{"4142434445464748494A4B4C4D4E4F50", 0}, {"51", 0}}, u""},
      {"a two-byte character at byte 15 moves whole", false, fifteen + u"\u00FCx", 17,
       {{"616161616161616161616161616161", 0xFFFE}, {"C3BC78", 0xA000}}, fifteen + u"\u00FCx"},
      {"33 characters in UCS-2 keep 32", true, std::u16string(33, u'Z'), 0,
       {{"005A005A005A005A005A005A005A005A", 0},
        {"005A005A005A005A005A005A005A005A", 0},
        {"005A005A005A005A005A005A005A005A", 0},
        {"005A005A005A005A005A005A005A005A", 0}},
       u""},
      {"65 bytes in UTF-8 keep 64", false, std::u16string(65, u'z'), 0,
       {{"7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A", 0},
        {"7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A", 0},
        {"7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A", 0},
        {"7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A", 0}},
       u""},
      {"an empty text has no segment", true, u"", 0, {}, u""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CExtLabel label(8);
    label.SetEncoding(r.ucs2);
    const ShortLabelBits bits = FirstMarked(r.marked);
    label.SetText(r.text, &bits);
    EXPECT_EQ(Segments(label), r.segments);
    EXPECT_EQ(Utf8(label.GetShortText()), Utf8(r.shortText));
    EXPECT_EQ(label.IsUcs2(), r.ucs2);
    // The text comes back as far as the limits let it in.
    const std::u16string text = label.GetText();
    EXPECT_EQ(Utf8(text), Utf8(r.text.substr(0, text.size())));
  }
}

TEST(ExtLabelCutting, Utf8BytesKeepTheirSegmentsAndStrayBytes) {
  CExtLabel label(8);
  label.SetEncoding(false);
  // A stray continuation byte counts as one byte of its own and takes no mark; the
  // character after it is character 1 of the bit string.
  ShortLabelBits bits{};
  Mark(bits, 1);
  label.SetTextUtf8(std::string("A\x80" "B", 3), &bits);
  EXPECT_EQ(Segments(label), (std::vector<SegmentView>{{"418042", 0x2000}}));
  EXPECT_TRUE(label.HasInvalidUtf8());
  // A label of capacity 1 drops what does not fit into its one segment.
  CExtLabel small(1);
  small.SetTextUtf8("0123456789ABCDEFGHIJ");
  EXPECT_EQ(Segments(small), (std::vector<SegmentView>{{"30313233343536373839414243444546", 0}}));
}

TEST(ExtLabelSegments, HexTexts) {
  struct Row {
    bool ucs2;
    const char* given;
    const char* hex;  // as written back
  };
  const Row rows[] = {
      // 33 digits: the last one is dropped, 16 bytes are set.
      {false, "112233445566778899AABBCCDDEEFF112", "112233445566778899AABBCCDDEEFF11"},
      {true, "112233445566778899AABBCCDDEEFF112", "112233445566778899AABBCCDDEEFF11"},
      {false, "c3bc", "C3BC"},
      // UTF-8 ends at the first zero byte.
      {false, "410042", "41"},
      // UCS-2: the first character is written even when it is zero, the text stops before
      // the first zero character after it; two zero characters first give nothing.
      {true, "00000041", "00000041"},
      {true, "0041000000420043", "0041"},
      {true, "00000000004100", ""},
      {true, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.given);
    CExtLabelSegment s;
    s.SetUcs2(r.ucs2);
    s.SetHexText(r.given);
    EXPECT_EQ(s.GetHexText(), r.hex);
    EXPECT_EQ(s.GivenHexText(), r.given);
  }
  CExtLabelSegment s;
  s.SetUcs2(true);
  s.SetHexText("0052");
  EXPECT_EQ(s.GetText(), u"R");
  EXPECT_EQ(s.CharacterAt(0), u'R');
  // Beyond the segment there is no flag bit.
  s.SetShortChar(16, true);
  EXPECT_EQ(s.GetFlags(), 0u);
  EXPECT_FALSE(s.IsShortChar(16));
}

TEST(ExtLabelSegments, ShortTextOfUtf8SequencesStaysInsideTheBytes) {
  CExtLabelSegment s;
  s.SetHexText("41C3BC42E2");  // A, ü, B, and a three-byte lead with nothing behind it
  s.SetFlags(0x4000 | 0x0800);  // ü at byte 1, the lead byte at 4
  EXPECT_EQ(Utf8(s.GetShortText()), "\xC3\xBC\xEF\xBF\xBD");
}

TEST(ExtLabelInvalid, Utf8IsCheckedPerSegment) {
  struct Row {
    bool ucs2;
    const char* hex;
    bool invalid;
    std::u16string text;
  };
  const Row rows[] = {
      {false, "5AC3BC72696368", false, u"Z\u00FCrich"},
      {false, "C328", true, u"\uFFFD("},
      {false, "C0AF", true, u"\uFFFD\uFFFD"},  // an overlong '/'
      {false, "EDA080", true, u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {false, "EFBFBD", false, u"\uFFFD"},  // U+FFFD itself
      {true, "D800", false, u"\xD800"},  // UCS-2 is never invalid UTF-8
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hex);
    CExtLabel label(8);
    label.SetEncoding(r.ucs2);
    label.SetSegmentCount(1);
    label.SetSegmentHex(0, r.hex);
    EXPECT_EQ(label.HasInvalidUtf8(), r.invalid);
    EXPECT_EQ(label.GetText(), r.text);
  }
}

TEST(ExtLabelOperations, CountCapacityAndEmptyFormsBeyondTheCount) {
  CExtLabel label(8);
  label.SetSegmentCount(12);
  EXPECT_EQ(label.GetSegmentCount(), 8u);
  label.SetSegmentCount(1);
  label.SetSegmentHex(0, "41");
  label.SetSegmentFlags(0, 0x8000);
  label.SetSegmentHex(3, "42");  // allocated, beyond the count
  label.SetSegmentFlags(3, 0x8000);
  EXPECT_EQ(label.GetSegmentHex(3), "");
  EXPECT_EQ(label.GetSegmentFlags(3), 0u);
  EXPECT_EQ(label.GetSegmentText(3), u"");
  EXPECT_FALSE(label.IsShortChar(3, 0));
  EXPECT_EQ(label.GetSegmentData(3), CExtLabelSegment::Data{});
  EXPECT_EQ(label.GetSegmentData(0)[0], 0x41);
  EXPECT_TRUE(label.IsShortChar(0, 0));
  label.SetShortChar(0, 0, false);
  EXPECT_EQ(label.GetSegmentFlags(0), 0u);
  label.SetSegmentHex(9, "43");  // beyond the capacity: nothing
  // Assignment takes the other label's capacity.
  CExtLabel small(2);
  small = label;
  EXPECT_EQ(small.GetCapacity(), 8u);
  EXPECT_EQ(small.GetSegmentHex(0), "41");
  // A label without segments is UTF-8 and takes no text.
  CExtLabel none(0);
  none.SetEncoding(true);
  EXPECT_FALSE(none.IsUcs2());
  none.SetText(u"abc");
  EXPECT_EQ(none.GetSegmentCount(), 0u);
}

TEST(ExtLabelCoding, ChangeKeepsTheMarks) {
  struct Row {
    const char* name;
    bool from;
    std::u16string text;
    size_t marked;
    std::vector<SegmentView> converted;
  };
  const Row rows[] = {
      {"Radio One from UCS-2 to UTF-8", true, u"Radio One", 5, {{"526164696F204F6E65", 0xF800}}},
      {"Radio One from UTF-8 to UCS-2", false, u"Radio One", 5,
       {{"0052006100640069006F0020004F006E", 0xAA80}, {"0065", 0x0000}}},
      // At most 8 marks of a segment are carried: the tenth character keeps none.
      {"ten marks of one UTF-8 segment", false, u"ABCDEFGHIJ", 10,
       {{"00410042004300440045004600470048", 0xAAAA}, {"0049004A", 0x0000}}},
      // 40 one-byte characters in UTF-8 become the first 32 in UCS-2.
      {"40 characters to UCS-2", false, std::u16string(40, u'x'), 0,
       {{"00780078007800780078007800780078", 0},
        {"00780078007800780078007800780078", 0},
        {"00780078007800780078007800780078", 0},
        {"00780078007800780078007800780078", 0}}},
      {"Zürich to UCS-2", false, u"Z\u00FCrich", 2, {{"005A00FC0072006900630068", 0xA000}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CExtLabel label(8);
    label.SetEncoding(r.from);
    const ShortLabelBits bits = FirstMarked(r.marked);
    label.SetText(r.text, &bits);
    EXPECT_TRUE(label.ChangeEncoding(!r.from));
    EXPECT_EQ(label.IsUcs2(), !r.from);
    EXPECT_EQ(Segments(label), r.converted);
    // The same coding again changes nothing.
    const auto before = Segments(label);
    EXPECT_TRUE(label.ChangeEncoding(!r.from));
    EXPECT_EQ(Segments(label), before);
  }
}

TEST(ExtLabelCoding, ConvertedTextIsTheWholeText) {
  CExtLabel label(8);
  label.SetEncoding(false);
  label.SetText(u"ABCDEFGHIJ");
  label.ChangeEncoding(true);
  EXPECT_EQ(label.GetText(), u"ABCDEFGHIJ");
  EXPECT_EQ(label.GetSegmentText(1), u"IJ");
}

TEST(ExtLabelRichEdit, WriteUnderlinesTheShortLabelAndReadTakesItBack) {
  CExtLabel label(8);
  label.SetEncoding(true);
  const ShortLabelBits bits = FirstMarked(5);
  label.SetText(u"Radio One", &bits);
  CMarkedText edit;
  label.ExchangeRichEdit(edit, false, false);
  EXPECT_EQ(edit.GetWindowText(), u"Radio One");
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(edit.IsUnderlined(i), i < 5) << i;

  // The operator marks "One" instead and the label reads it back.
  edit.SetSel(0, -1);
  edit.SetSelectionEffect(CFE_UNDERLINE, false);
  edit.SetSel(6, 9);
  edit.SetSelectionEffect(CFE_UNDERLINE, true);
  label.ExchangeRichEdit(edit, true, false);
  EXPECT_EQ(label.GetShortText(), u"One");
  EXPECT_EQ(Segments(label), (std::vector<SegmentView>{{"0052006100640069006F0020004F006E", 0x000A}, {"0065", 0x8000}}));
}

TEST(ExtLabelRichEdit, TextOverTheLimitIsRefusedWithoutCutAndCutWithIt) {
  struct Row {
    bool ucs2;
    std::u16string typed;
    size_t cutTo;  // characters kept with the cut flag
  };
  const Row rows[] = {
      {true, std::u16string(33, u'x'), 32},
      {false, std::u16string(65, u'x'), 32},
      // Two-byte characters: 33 of them are 66 bytes; 32 are kept, and the label takes the
      // first 64 bytes of them.
      {false, std::u16string(33, u'\u00FC'), 32},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Utf8(r.typed));
    CExtLabel label(8);
    label.SetEncoding(r.ucs2);
    label.SetText(u"Old");
    CMarkedText edit;
    edit.SetWindowText(r.typed);
    label.ExchangeRichEdit(edit, true, false);
    EXPECT_EQ(label.GetText(), u"Old");
    EXPECT_EQ(edit.GetWindowText(), u"Old");  // the field shows the label again

    edit.SetWindowText(r.typed);
    label.ExchangeRichEdit(edit, true, true);
    EXPECT_EQ(label.GetText(), r.typed.substr(0, r.cutTo));
  }
  // A field holds at most 68 characters for the label.
  CExtLabel label(8);
  label.SetEncoding(false);
  CMarkedText edit;
  edit.SetWindowText(std::u16string(100, u'y'));
  label.ExchangeRichEdit(edit, true, true);
  EXPECT_EQ(label.GetText(), std::u16string(32, u'y'));
}

// A grid in memory.
class FakeGrid : public ILabelGrid {
 public:
  struct Cell {
    std::u16string text;
    uint32_t flags = 0;
  };
  void DeleteAllItems() override { rows.clear(); }
  int InsertRow() override {
    rows.emplace_back(kGridColumns);
    return static_cast<int>(rows.size()) - 1;
  }
  int GetRowCount() const override { return static_cast<int>(rows.size()); }
  void SetCell(int row, int column, std::u16string_view text, uint32_t flags) override {
    rows.at(row).at(column) = {std::u16string(text), flags};
  }
  std::u16string GetCellText(int row, int column) const override {
    return Valid(row, column) ? rows[row][column].text : std::u16string();
  }
  uint32_t GetCellFlags(int row, int column) const override { return Valid(row, column) ? rows[row][column].flags : 0; }
  void SetGridStyle(bool lines, bool fullRow) override {
    gridLines = lines;
    fullRowSelect = fullRow;
  }
  void SetCharacterView(bool characters) override { characterView = characters; }
  bool IsCharacterView() const override { return characterView; }

  bool Valid(int row, int column) const {
    return row >= 0 && row < GetRowCount() && column >= 0 && column < kGridColumns;
  }
  std::vector<std::string> Texts(int row) const {
    std::vector<std::string> t;
    for (const Cell& c : rows.at(row)) t.push_back(Utf8(c.text));
    while (!t.empty() && t.back().empty()) t.pop_back();
    return t;
  }
  std::vector<uint32_t> Flags(int row, size_t n) const {
    std::vector<uint32_t> f;
    for (size_t i = 0; i < n; ++i) f.push_back(rows.at(row).at(i).flags);
    return f;
  }

  std::vector<std::vector<Cell>> rows;
  bool gridLines = false;
  bool fullRowSelect = false;
  bool characterView = false;
};

TEST(ExtLabelGrid, CharacterAndCodeViewsOfZurich) {
  struct Row {
    bool ucs2;
    bool characterView;
    std::vector<std::string> cells;
    std::vector<uint32_t> flags;
  };
  // "Zü" marked.
  const Row rows[] = {
      {false, true, {"Z", "\xC3\xBC", "", "r", "i", "c", "h"}, {3, 2, 2, 1, 0, 1, 0}},
      {false, false, {"5a", "c3", "bc", "72", "69", "63", "68"}, {3, 2, 2, 1, 0, 1, 0}},
      {true, true, {"Z", "", "\xC3\xBC", "", "r", "", "i", "", "c", "", "h"}, {3, 3, 2, 2, 1, 1, 0, 0, 1, 1, 0, 0}},
      // A UCS-2 segment shorter than 16 bytes shows its characters and the high byte of the
      // terminating zero.
      {true, false, {"00", "5a", "00", "fc", "00", "72", "00", "69", "00", "63", "00", "68", "00"},
       {3, 3, 2, 2, 1, 1, 0, 0, 1, 1, 0, 0, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.ucs2 ? "UCS-2" : "UTF-8") + (r.characterView ? " characters" : " codes"));
    CExtLabel label(8);
    label.SetEncoding(r.ucs2);
    const ShortLabelBits bits = FirstMarked(2);
    label.SetText(u"Z\u00FCrich", &bits);
    FakeGrid grid;
    grid.InsertRow();  // cleared by the write
    grid.InsertRow();
    label.ExchangeGrid(grid, r.characterView, false);
    ASSERT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.Texts(0), r.cells);
    EXPECT_EQ(grid.Flags(0, r.flags.size()), r.flags);
    EXPECT_TRUE(grid.gridLines);
    EXPECT_TRUE(grid.fullRowSelect);
    EXPECT_EQ(grid.characterView, r.characterView);
  }
}

TEST(ExtLabelGrid, InvalidUtf8ShowsAQuestionMark) {
  CExtLabel label(8);
  label.SetEncoding(false);
  label.SetSegmentCount(1);
  label.SetSegmentHex(0, "41C328");
  FakeGrid grid;
  label.ExchangeGrid(grid, true, false);
  EXPECT_EQ(grid.Texts(0), (std::vector<std::string>{"A", "?", "("}));
}

TEST(ExtLabelGrid, MarksOfTheCharacterViewAtMostEightPerSegment) {
  CExtLabel label(8);
  label.SetEncoding(false);
  label.SetText(u"ABCDEFGHIJKLMNOPQ");
  FakeGrid grid;
  label.ExchangeGrid(grid, true, false);
  // The operator marks every cell of the first row and "Q" of the second.
  for (int col = 0; col < kGridColumns; ++col) grid.rows[0][col].flags |= kCellShortChar;
  grid.rows[1][0].flags |= kCellShortChar;
  label.ExchangeGrid(grid, true, true);
  EXPECT_EQ(label.GetSegmentFlags(0), 0xFF00u);
  EXPECT_EQ(label.GetSegmentFlags(1), 0x8000u);
  EXPECT_EQ(label.GetShortText(), u"ABCDEFGHQ");
  // The marks of a two-byte character sit at its first byte.
  label.SetText(u"\u00FC\u00FC");
  label.ExchangeGrid(grid, true, false);
  for (auto& cell : grid.rows[0]) cell.flags |= kCellShortChar;
  label.ExchangeGrid(grid, true, true);
  EXPECT_EQ(label.GetSegmentFlags(0), 0xA000u);
}

TEST(ExtLabelGrid, BytesOfTheCodeViewRebuildTheLabelWithoutMarks) {
  struct Row {
    bool ucs2;
    std::vector<std::vector<const char16_t*>> cells;
    std::u16string text;
  };
  const Row rows[] = {
      {false, {{u"5a", u"c3", u"bc", u"", u"72"}}, u"Z\u00FCr"},
      {true, {{u"00", u"5a", u"00", u"fc", u"00"}}, u"Z\u00FC"},
      // Rows are read in order; a single digit is one byte.
      {false, {{u"41", u"42"}, {u"", u"a", u"43"}}, u"AB\nC"},
  };
  for (const Row& r : rows) {
    CExtLabel label(8);
    label.SetEncoding(r.ucs2);
    const ShortLabelBits bits = FirstMarked(1);
    label.SetText(u"old", &bits);
    FakeGrid grid;
    for (const auto& cells : r.cells) {
      const int row = grid.InsertRow();
      for (size_t c = 0; c < cells.size(); ++c) grid.SetCell(row, static_cast<int>(c), cells[c], 0);
    }
    label.ExchangeGrid(grid, false, true);
    EXPECT_EQ(label.GetText(), r.text);
    EXPECT_EQ(label.GetShortText(), u"");
  }
}

TEST(ExtLabelRecords, LoadTakesTheSettingsCodingAndStoreWritesTheSegments) {
  const int32_t saved = NELO_ExtendedLabelEncodingFlag;
  for (int32_t setting : {0, 1}) {
    NELO_ExtendedLabelEncodingFlag = setting;
    ExtLabelRecord record;
    record.segmentCount = 2;
    record.segments[0] = {0xAA80, setting ? "0052006100640069006F0020004F006E" : "526164696F204F6E", u""};
    record.segments[1] = {0, setting ? "0065" : "65", u""};
    CExtLabel label(8);
    LoadExtLabel(label, record);
    EXPECT_EQ(label.IsUcs2(), setting != 0);
    EXPECT_EQ(label.GetText(), u"Radio One");
    EXPECT_EQ(label.GetSegmentFlags(0), 0xAA80u);
    ExtLabelRecord stored;
    StoreExtLabel(label, stored);
    EXPECT_EQ(stored.segmentCount, 2);
    EXPECT_EQ(stored.segments[0].hex, record.segments[0].hex);
    EXPECT_EQ(stored.segments[0].text, u"Radio On");
    EXPECT_EQ(stored.segments[1].text, u"e");
    EXPECT_EQ(stored.segments[0].flags, 0xAA80);
  }
  // A label of a smaller capacity loads as many segments as it holds.
  ExtLabelRecord record;
  record.segmentCount = 3;
  CExtLabel small(2);
  LoadExtLabel(small, record);
  EXPECT_EQ(small.GetSegmentCount(), 2u);
  NELO_ExtendedLabelEncodingFlag = saved;
}

}  // namespace
}  // namespace vyd::configeditor
