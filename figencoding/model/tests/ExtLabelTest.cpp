// The extended label model: segmentation in UTF-8 and UCS-2, the flag words, the hex
// forms, the label line, the conversion between the codings, and the exchange with a
// label rich edit and the character grid (fakes of their ports).
#include <gtest/gtest.h>

#include <map>

#include "common/Cp1252.h"
#include "figencoding/model/ExtLabel.h"
#include "figencoding/model/tests/TestSupport.h"

namespace vyd::figencoding::test {
namespace {

// An edit control in memory. The underlined vector runs parallel to the text, one entry per UTF-16
// unit, and is what the label reads and writes as its character marks.
class FakeEdit : public ILabelEdit {
 public:
  std::u16string GetWindowText() const override { return text; }
  void SetWindowText(std::u16string_view t) override {
    text = std::u16string(t);
    // A new text starts without marks. Tests that want marks therefore have to set the text first
    // and underline afterwards.
    underlined.assign(text.size(), false);
  }
  void SetSel(int start, int end) override {
    selStart = start;
    // A negative end means the end of the text, as with the message of the real control.
    selEnd = end < 0 ? static_cast<int>(text.size()) : end;
  }
  bool IsSelectionEffect(uint32_t effects) const override {
    if (!(effects & CFE_UNDERLINE)) return false;
    // One underlined character in the selection is enough for true. The bound on the vector's size
    // keeps a selection past the end of the text from reading outside it.
    for (int i = selStart; i < selEnd && i < static_cast<int>(underlined.size()); ++i) {
      if (underlined[static_cast<size_t>(i)]) return true;
    }
    return false;
  }
  void SetSelectionEffect(uint32_t effects, bool on) override {
    if (!(effects & CFE_UNDERLINE)) return;
    for (int i = selStart; i < selEnd && i < static_cast<int>(underlined.size()); ++i) underlined[static_cast<size_t>(i)] = on;
  }
  std::u16string text;
  std::vector<bool> underlined;
  int selStart = 0, selEnd = 0;
};

// A grid in memory whose cells are pairs of text and state flags. It keeps what was last written,
// so a test can alter cells between two exchanges and let the label read them back.
class FakeGrid : public ILabelGrid {
 public:
  void DeleteAllItems() override { rows.clear(); }
  int InsertRow() override {
    rows.emplace_back(kGridColumns);
    return static_cast<int>(rows.size()) - 1;
  }
  int GetRowCount() const override { return static_cast<int>(rows.size()); }
  void SetCell(int row, int column, std::u16string_view text, uint32_t flags) override {
    // Writing outside the grid throws through at(), so a wrong row or column fails the test at
    // once. Reading outside is allowed and gives an empty cell with flags 0.
    rows.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)) = {std::u16string(text), flags};
  }
  std::u16string GetCellText(int row, int column) const override { return Cell(row, column).first; }
  uint32_t GetCellFlags(int row, int column) const override { return Cell(row, column).second; }
  void SetGridStyle(bool lines, bool fullRow) override { styled = lines && fullRow; }
  void SetCharacterView(bool characters) override { characterView = characters; }
  bool IsCharacterView() const override { return characterView; }

  std::pair<std::u16string, uint32_t> Cell(int row, int column) const {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= kGridColumns) return {};
    return rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
  }
  std::vector<std::vector<std::pair<std::u16string, uint32_t>>> rows;
  bool styled = false;
  bool characterView = false;
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ExtLabel, Utf8SegmentsNeverSplitACharacter) {
  CExtLabel label(8);
  label.SetText(Repeat("\xC3\xA4", 20));  // 20 x U+00E4, 40 bytes
  // 40 bytes are cut into 16, 16 and 8, that is 8, 8 and 4 characters of two bytes.
  ASSERT_EQ(label.GetSegmentCount(), 3u);
  EXPECT_EQ(label.GetSegmentHex(0), Repeat("C3A4", 8));
  EXPECT_EQ(label.GetSegmentHex(2), Repeat("C3A4", 4));
  // GetText answers in Windows-1252, so each two-byte character comes back as the single byte E4.
  EXPECT_EQ(label.GetText(), Repeat("\xE4", 20));
  label.SetText(Repeat("\xE2\x82\xAC", 20));  // 20 x euro sign, 60 bytes
  ASSERT_EQ(label.GetSegmentCount(), 4u);
  // A sixth euro sign would end at byte 18, so the segment stops after five, at 15 bytes. Twenty
  // characters at five each need four segments, although 60 bytes alone would fit into the same
  // number.
  EXPECT_EQ(label.Segment(0)->ByteLength(), 15u);
  EXPECT_FALSE(label.HasInvalidUtf8());
  // at most 64 bytes
  label.SetText(std::string(70, 'a'));
  EXPECT_EQ(label.GetSegmentCount(), 4u);
  EXPECT_EQ(label.GetTextW().size(), 64u);
  // Index 4 is within the capacity of 8 but holds no segment. Such an index yields an empty text
  // and no flags and is not an error.
  EXPECT_EQ(label.GetSegmentHex(4), "");
  EXPECT_EQ(label.GetSegmentFlags(4), 0u);
}

TEST(ExtLabel, FlagWordsMarkCharactersAtTheirFirstByte) {
  CExtLabel label(8);
  const ExtLabelFlagWords flags{0xA0000000u, 0};  // characters 0 and 2
  label.SetText("R\xC3\xA4" "dio", &flags);
  ASSERT_EQ(label.GetSegmentCount(), 1u);
  // The character index becomes a byte index: R is byte 0, the a-umlaut bytes 1 and 2, and d,
  // character 2, is byte 3. Bit 15 - 3 is 0x1000.
  EXPECT_EQ(label.GetSegmentFlags(0), 0x8000u | 0x1000u);  // bytes 0 and 3
  EXPECT_TRUE(label.IsCharFlagged(0, 3));
  // SetCharFlag counts bytes in the segment and not characters: byte 4 is the i, which adds
  // 0x0800.
  label.SetCharFlag(0, 4, true);
  EXPECT_EQ(label.GetSegmentFlags(0), 0x9800u);
  // a stray continuation byte counts as one byte and takes no flag
  const ExtLabelFlagWords all{0xFFFFFFFFu, 0};
  label.SetText("a\x80" "b", &all);
  EXPECT_EQ(label.GetSegmentFlags(0), 0x8000u | 0x2000u);
  EXPECT_TRUE(label.HasInvalidUtf8());
  // The UTF-8 check applies only while the label is UTF-8; the same bytes are not judged in UCS-2.
  label.SetEncoding(true);
  EXPECT_FALSE(label.HasInvalidUtf8());
}

TEST(ExtLabel, Ucs2SegmentsOfEightCharacters) {
  CExtLabel label(8);
  label.SetEncoding(true);
  const ExtLabelFlagWords flags{0xC0100000u, 0};  // characters 0, 1 and 11
  label.SetTextW(u"Radio Twelve", &flags);
  ASSERT_EQ(label.GetSegmentCount(), 2u);
  EXPECT_EQ(label.Segment(0)->CharacterCount(), 8u);
  EXPECT_EQ(label.Segment(1)->CharacterCount(), 4u);
  EXPECT_EQ(label.GetSegmentFlags(0), 0x8000u | 0x2000u);
  // Character 11 is the fourth of segment 1, and at two bytes per character it starts at byte 6,
  // hence bit 15 - 6.
  EXPECT_EQ(label.GetSegmentFlags(1), 1u << (15 - 6));
  EXPECT_EQ(label.GetSegmentHex(1), "0065006C00760065");
  EXPECT_EQ(label.GetTextW(), u"Radio Twelve");
  // Behind the prefix the line lists the segments as pairs of hex text and flag word, then the
  // file name. With an empty name the line ends at the last flag word without a trailing blank.
  EXPECT_EQ(label.FormatLine("\\EXTLABEL 1", "x.fig"),
            "\\EXTLABEL 1 a 0052006100640069006F002000540077 A000 0065006C00760065 0200 x.fig");
  EXPECT_EQ(label.FormatLine("P", ""), "P a 0052006100640069006F002000540077 A000 0065006C00760065 0200");
  // The limit is four segments, 64 bytes in either coding, which leaves 32 characters of UCS-2.
  label.SetTextW(std::u16string(40, u'x'));
  EXPECT_EQ(label.GetSegmentCount(), 4u);
  EXPECT_EQ(label.GetTextW().size(), 32u);
}

TEST(ExtLabel, SegmentHexTexts) {
  CExtLabelSegment segment;
  segment.SetUcs2(true);
  segment.SetHexText("00410042");
  EXPECT_EQ(segment.GetTextW(), u"AB");
  EXPECT_EQ(segment.GetHexText(), "00410042");
  EXPECT_EQ(segment.GetText(), "AB");
  CExtLabelSegment utf8;
  utf8.SetHexText("41c3a4425");  // an odd last digit is dropped
  // The given text keeps the caller's case, while GetHexText is made anew from the bytes in upper
  // case.
  EXPECT_EQ(utf8.GivenHexText(), "41c3a442");
  EXPECT_EQ(utf8.GetHexText(), "41C3A442");
  EXPECT_EQ(utf8.GetText(), "A\xE4" "B");
  // 18 bytes of hex: the segment takes 16
  utf8.SetHexText(std::string(36, '4'));
  EXPECT_EQ(utf8.GetHexText(), std::string(32, '4'));
  // The buffer is two bytes longer than a segment. These two stay zero even when more hex is given
  // than fits.
  EXPECT_EQ(utf8.GetData()[16], 0);
  EXPECT_EQ(utf8.GetData()[17], 0);
  // a wide text into 16 bytes without splitting a character
  utf8.SetTextW(u"\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac");
  EXPECT_EQ(utf8.ByteLength(), 15u);
  const uint8_t raw[18] = {'a', 'b', 0};
  utf8.SetBytes(raw, 2);
  EXPECT_EQ(utf8.GetHexText(), "6162");
  utf8.SetFlag(1, true);
  EXPECT_TRUE(utf8.IsFlagged(1));
  // A segment has 16 flag positions, 0 to 15; asking for one behind them is answered with false.
  EXPECT_FALSE(utf8.IsFlagged(16));
}

TEST(ExtLabel, ChangingTheCodingKeepsTheMarks) {
  CExtLabel label(8);
  ExtLabelFlagWords flags{0x80000000u | (1u << (31 - 19)), 0};  // characters 0 and 19
  label.SetText(Repeat("\xE2\x82\xAC", 20), &flags);
  ASSERT_EQ(label.GetSegmentCount(), 4u);
  // Changing the coding converts the text and cuts it again, so segment borders move: four
  // segments of five euro signs become 8, 8 and 4 characters. The marks must follow their
  // characters, not their byte positions.
  ASSERT_TRUE(label.ChangeEncoding(true));
  EXPECT_TRUE(label.IsUcs2());
  ASSERT_EQ(label.GetSegmentCount(), 3u);
  EXPECT_EQ(label.Segment(0)->CharacterCount(), 8u);
  EXPECT_EQ(label.Segment(2)->CharacterCount(), 4u);
  EXPECT_EQ(label.GetSegmentFlags(0), 0x8000u);
  // Character 19 is number 3 in segment 2, since 19 - 16 = 3, and starts at byte 6.
  EXPECT_EQ(label.GetSegmentFlags(2), 1u << (15 - 2 * 3));
  EXPECT_EQ(label.GetSegmentHex(0), Repeat("20AC", 8));
  ASSERT_TRUE(label.ChangeEncoding(false));
  EXPECT_FALSE(label.IsUcs2());
  EXPECT_EQ(label.GetSegmentCount(), 4u);
  EXPECT_EQ(label.GetSegmentFlags(0), 0x8000u);
  // Back in UTF-8 it is number 4 in segment 3, since 19 - 15 = 4, and starts at byte 12.
  EXPECT_EQ(label.GetSegmentFlags(3), 1u << (15 - 12));
  EXPECT_TRUE(label.ChangeEncoding(false));  // already UTF-8: nothing happens
  // 40 characters of ASCII as UCS-2 keep their first 32
  CExtLabel longer(8);
  longer.SetText(std::string(40, 'z'));
  longer.ChangeEncoding(true);
  EXPECT_EQ(longer.GetTextW().size(), 32u);
  CExtLabel copy(1);
  copy = longer;
  // Assignment takes over the capacity too, so the copy that was made for one segment can hold all
  // four.
  EXPECT_EQ(copy.GetCapacity(), 8u);
  EXPECT_EQ(copy.GetSegmentCount(), 4u);
}

TEST(ExtLabel, RichEditExchange) {
  CExtLabel label(8);
  const ExtLabelFlagWords flags{0x60000000u, 0};  // characters 1 and 2
  label.SetText("R\xC3\xA4" "dio", &flags);
  FakeEdit edit;
  EXPECT_FALSE(label.ExchangeRichEdit(nullptr, false, false));
  // The second argument gives the direction, false writing the label into the edit and true
  // reading it. The third allows a long text to be cut while reading.
  ASSERT_TRUE(label.ExchangeRichEdit(&edit, false, false));
  EXPECT_EQ(edit.text, u"R\u00e4dio");
  EXPECT_EQ(edit.underlined, (std::vector<bool>{false, true, true, false, false}));
  // read: the underlined characters become the flags
  edit.SetWindowText(u"Neue Welle");
  edit.SetSel(0, 4);
  edit.SetSelectionEffect(CFE_UNDERLINE, true);
  ASSERT_TRUE(label.ExchangeRichEdit(&edit, true, false));
  EXPECT_EQ(label.GetTextW(), u"Neue Welle");
  // The selection 0 to 4 covers characters 0 to 3, one byte each here, so the top four flag bits
  // are set.
  EXPECT_EQ(label.GetSegmentFlags(0), 0xF000u);
  // too long without cut: the edit gets the label back, the label stays
  edit.SetWindowText(std::u16string(40, u'\u00e4'));  // 80 bytes of UTF-8
  // The call still returns true: the exchange took place, only the long text was not taken.
  ASSERT_TRUE(label.ExchangeRichEdit(&edit, true, false));
  EXPECT_EQ(edit.text, u"Neue Welle");
  EXPECT_EQ(label.GetTextW(), u"Neue Welle");
  // with cut: the first 32 characters
  edit.SetWindowText(std::u16string(40, u'\u00e4'));
  ASSERT_TRUE(label.ExchangeRichEdit(&edit, true, true));
  // 32 characters of two bytes are exactly the 64 bytes a label can hold.
  EXPECT_EQ(label.GetTextW(), std::u16string(32, u'\u00e4'));
}

TEST(ExtLabel, GridExchange) {
  CExtLabel label(8);
  const ExtLabelFlagWords flags{0x40000000u, 0};  // character 1
  label.SetText("a\xC3\xA4" "b", &flags);
  FakeGrid grid;
  ASSERT_TRUE(label.ExchangeGrid(&grid, true, false));
  ASSERT_EQ(grid.GetRowCount(), 1);
  EXPECT_TRUE(grid.styled);
  EXPECT_TRUE(grid.characterView);
  EXPECT_EQ(grid.Cell(0, 0), (std::pair<std::u16string, uint32_t>{u"a", 1}));
  // A column is a byte position in the segment. The two-byte character stands at its first byte,
  // column 1, and column 2 stays empty, so b is found in column 3.
  EXPECT_EQ(grid.Cell(0, 1), (std::pair<std::u16string, uint32_t>{u"\u00e4", 2}));
  EXPECT_EQ(grid.Cell(0, 2), (std::pair<std::u16string, uint32_t>{u"", 0}));
  EXPECT_EQ(grid.Cell(0, 3), (std::pair<std::u16string, uint32_t>{u"b", 1}));
  // the flags read back from changed states: 'a' and 'b' marked, the second one dropped
  grid.SetCell(0, 0, u"a", 1 | kCellShortChar);
  grid.SetCell(0, 1, u"\u00e4", 0);
  grid.SetCell(0, 3, u"b", 1 | kCellShortChar);
  ASSERT_TRUE(label.ExchangeGrid(&grid, true, true));
  // The flags now come from the cells: bytes 0 and 3 are marked, and the earlier mark at byte 1 is
  // gone because its cell no longer carries the state.
  EXPECT_EQ(label.GetSegmentFlags(0), 0x8000u | 0x1000u);
  // the code view writes every byte and reads the bytes back as the text
  ASSERT_TRUE(label.ExchangeGrid(&grid, false, false));
  EXPECT_FALSE(grid.characterView);
  EXPECT_EQ(grid.Cell(0, 1).first, u"c3");
  EXPECT_EQ(grid.Cell(0, 2), (std::pair<std::u16string, uint32_t>{u"a4", 0}));
  // Blanks around the hex digits are tolerated: " 63 " is read as the byte 63, the letter c.
  grid.SetCell(0, 3, u" 63 ", 1);
  ASSERT_TRUE(label.ExchangeGrid(&grid, false, true));
  EXPECT_EQ(label.GetText(), "a\xE4" "c");
  // an invalid sequence shows "?"
  label.SetText("x\xC3");
  label.ExchangeGrid(&grid, true, false);
  EXPECT_EQ(grid.Cell(0, 1).first, u"?");
  // UCS-2: characters at even columns, the code view one "00" cell behind a short segment
  CExtLabel wide(8);
  wide.SetEncoding(true);
  wide.SetTextW(u"AB");
  wide.ExchangeGrid(&grid, true, false);
  EXPECT_EQ(grid.Cell(0, 2), (std::pair<std::u16string, uint32_t>{u"B", 0}));
  EXPECT_EQ(grid.Cell(0, 3), (std::pair<std::u16string, uint32_t>{u"", 0}));
  wide.ExchangeGrid(&grid, false, false);
  EXPECT_EQ(grid.Cell(0, 0).first, u"00");
  EXPECT_EQ(grid.Cell(0, 1).first, u"41");
  EXPECT_EQ(grid.Cell(0, 4).first, u"00");
  wide.ExchangeGrid(&grid, false, true);
  // The "00" cell behind the four bytes is not taken as text, or a third character would appear
  // here.
  EXPECT_EQ(wide.GetTextW(), u"AB");
  EXPECT_FALSE(wide.ExchangeGrid(nullptr, true, false));
}

TEST(ExtLabel, EncodingName) {
  CExtLabel label(8);
  FakeControl window;
  EXPECT_TRUE(label.ShowEncodingName(&window));
  EXPECT_EQ(window.text, "UTF-8");
  label.SetEncoding(true);
  label.ShowEncodingName(&window);
  EXPECT_EQ(window.text, "UCS-2");
  // Without a window the call does nothing but return false.
  EXPECT_FALSE(label.ShowEncodingName(nullptr));
}

}  // namespace
}  // namespace vyd::figencoding::test
