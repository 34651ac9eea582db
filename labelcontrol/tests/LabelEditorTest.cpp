// Typing into the items of the control's window, and the list's own answers to keys and
// clicks, without a window system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labelcontrol/LabelEditor.h"
#include "labelcontrol/LabelList.h"
#include "labelcontrol/LabelText.h"

namespace vyd::labelcontrol {
namespace {

class LabelEditorTest : public ::testing::Test {
 protected:
  void Build(size_t n, bool hexRow) { list_.Build(n, hexRow, 20); }
  void SetUp() override { Build(16, true); }

  void SetLabel(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) list_.SetCode(i, static_cast<uint8_t>(text[i]));
  }
  std::string Label() const { return PlainView(list_.Codes()); }
  std::string Marks() const {
    std::string s;
    for (bool m : list_.Selection()) s += m ? 'x' : '.';
    return s;
  }
  // What the window does with an answer.
  void Apply(int answer, int vk) {
    if (answer == kListDefault && vk != 0)
      list_.DefaultKey(vk, shortLabelLength_, 4);
    else if (answer >= 0)
      list_.SetCaret(answer, 4);
  }
  void Key(int vk) { Apply(editor_.VKeyToItem(list_, vk, list_.Caret()), vk); }
  void Char(char c) { Apply(editor_.CharToItem(list_, static_cast<uint8_t>(c), list_.Caret()), 0); }
  void Type(const std::string& text) {
    for (char c : text) Char(c);
  }
  void CaretTo(int item) { list_.SetCaret(item, 4); }

  LabelList list_;
  LabelEditor editor_;
  int shortLabelLength_ = 8;
};

TEST_F(LabelEditorTest, TypingInInsertModeMovesTheRestRight) {
  EXPECT_TRUE(editor_.InsertMode());
  Type("ABC");
  EXPECT_EQ(Label(), "ABC" + std::string(13, ' '));
  EXPECT_EQ(list_.Caret(), 6);  // the fourth character's item

  // the characters from the caret on move with their selection; the last one is lost
  SetLabel("ABCDEFGHIJKLMNOP");
  list_.Select(1, true);
  list_.Select(15, true);
  CaretTo(2);  // character 1
  Char('x');
  EXPECT_EQ(Label(), "AxBCDEFGHIJKLMNO");
  EXPECT_EQ(Marks(), "..x.............");
  EXPECT_EQ(list_.Caret(), 4);
}

TEST_F(LabelEditorTest, OverwriteModeAndTheLastCharacter) {
  SetLabel("ABCDEFGHIJKLMNOP");
  list_.Select(3, true);
  Key(VK_INSERT);
  EXPECT_FALSE(editor_.InsertMode());
  CaretTo(6);
  Char('z');
  EXPECT_EQ(Label(), "ABCzEFGHIJKLMNOP");
  EXPECT_EQ(Marks(), std::string(16, '.'));  // a changed character leaves the short label
  CaretTo(30);  // the last character: the caret stays
  Char('!');
  EXPECT_EQ(Label(), "ABCzEFGHIJKLMNO!");
  EXPECT_EQ(list_.Caret(), 30);
  Key(VK_INSERT);
  EXPECT_TRUE(editor_.InsertMode());
}

TEST_F(LabelEditorTest, ControlCodesAnd255AreIgnored) {
  SetLabel("AB");
  for (int code : {0, 9, 13, 27, 31, 255}) {
    EXPECT_EQ(editor_.CharToItem(list_, static_cast<uint8_t>(code), 0), kListNothing);
    EXPECT_EQ(editor_.CharToItem(list_, static_cast<uint8_t>(code), 1), kListNothing);
  }
  EXPECT_EQ(Label(), "AB" + std::string(14, ' '));
  EXPECT_FALSE(editor_.HexEntryOpen());
  // codes above the plain range are typed as they are
  Char('\xE9');
  EXPECT_EQ(list_.Codes()[0], 0xE9);
}

TEST_F(LabelEditorTest, HexEntryOnTheHexRow) {
  list_.Select(0, true);
  CaretTo(1);  // the first character's hex item
  Char('4');
  EXPECT_EQ(list_.Codes()[0], 0x04);
  EXPECT_EQ(list_.Caret(), 1);
  EXPECT_TRUE(editor_.HexEntryOpen());
  EXPECT_EQ(editor_.HexDigitsTyped(), 1);
  EXPECT_FALSE(list_.At(0).selected);
  Char('x');  // not a hex digit: nothing changes
  EXPECT_EQ(list_.Codes()[0], 0x04);
  EXPECT_EQ(list_.Caret(), 1);
  Char('1');
  EXPECT_EQ(list_.Codes()[0], 0x41);
  EXPECT_EQ(Label()[0], 'A');
  EXPECT_EQ(list_.Caret(), 3);  // the second character's hex item
  EXPECT_FALSE(editor_.HexEntryOpen());

  // a first digit below 2 leaves the code 0 and the entry open
  Char('1');
  EXPECT_EQ(list_.Codes()[1], 0x00);
  EXPECT_TRUE(editor_.HexEntryOpen());
  EXPECT_EQ(editor_.HexDigitsTyped(), 0);
  EXPECT_EQ(list_.Caret(), 3);
  Char('f');
  Char('E');
  EXPECT_EQ(list_.Codes()[1], 0xFE);
  EXPECT_EQ(list_.Caret(), 5);

  // on the last character the caret stays
  CaretTo(31);
  Type("7a");
  EXPECT_EQ(list_.Codes()[15], 0x7A);
  EXPECT_EQ(list_.Caret(), 31);
}

TEST_F(LabelEditorTest, MovementKeysDuringAHexEntry) {
  CaretTo(3);
  Char('4');
  for (int vk : {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
    EXPECT_EQ(editor_.VKeyToItem(list_, vk, 3), kListNothing) << vk;
    EXPECT_TRUE(editor_.HexEntryOpen());
  }
  // a key on a character item ends the entry, and the keys are the list's again
  EXPECT_EQ(editor_.VKeyToItem(list_, VK_SHIFT, 2), kListDefault);
  EXPECT_FALSE(editor_.HexEntryOpen());
  EXPECT_EQ(editor_.VKeyToItem(list_, VK_LEFT, 3), kListDefault);
}

TEST_F(LabelEditorTest, BackspaceAndDelete) {
  SetLabel("ABCDEFGHIJKLMNOP");
  list_.Select(2, true);
  list_.Select(15, true);
  CaretTo(2);  // the second character
  Key(VK_BACK);
  EXPECT_EQ(Label(), "BCDEFGHIJKLMNOP ");
  EXPECT_EQ(Marks(), ".x............x.");  // the selection moves along; the new last is a blank
  EXPECT_EQ(list_.Caret(), 0);
  Key(VK_BACK);  // on the first character: nothing
  EXPECT_EQ(Label(), "BCDEFGHIJKLMNOP ");
  EXPECT_EQ(list_.Caret(), 0);

  CaretTo(7);  // the hex item of character 3: the caret stays on the hex row
  Key(VK_BACK);
  EXPECT_EQ(Label(), "BCEFGHIJKLMNOP  ");
  EXPECT_EQ(list_.Caret(), 5);

  Key(VK_DELETE);  // removes the character at the caret; the caret stays
  EXPECT_EQ(Label(), "BCFGHIJKLMNOP   ");
  EXPECT_EQ(list_.Caret(), 5);
}

TEST_F(LabelEditorTest, ControlSpaceMarksAndSpaceTypes) {
  SetLabel("ABC");
  Key(VK_CONTROL);
  Key(VK_SPACE);
  EXPECT_EQ(Marks(), "x...............");
  EXPECT_EQ(Label(), "ABC" + std::string(13, ' '));
  EXPECT_EQ(editor_.LastKey(), VK_CONTROL);  // a Space after Control is not remembered
  Key(VK_SPACE);                             // Control still counts: unmarks
  EXPECT_EQ(Marks(), std::string(16, '.'));

  Key(VK_RIGHT);
  Key(VK_SPACE);  // after another key: a space is typed, in insert mode
  EXPECT_EQ(Label(), "A BC" + std::string(12, ' '));
  EXPECT_EQ(list_.Caret(), 4);
  EXPECT_EQ(editor_.LastKey(), VK_SPACE);
}

TEST_F(LabelEditorTest, TheShortLabelNeverHoldsMoreThanItsLength) {
  struct Case {
    bool hexRow;
    int shortLabelLength;
    std::string marks;  // after clicking characters 0 to 9 in turn
  } cases[] = {
      {true, 8, "xxxxxxxx........"},
      {false, 8, "xxxxxxxx........"},
      {true, 3, "xxx............."},
      {true, 0, std::string(16, '.')},
      {true, -1, std::string(16, '.')},
      {true, 20, "xxxxxxxxxx......"},  // above the label length: no limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortLabelLength);
    Build(16, c.hexRow);
    for (size_t ch = 0; ch < 10; ++ch) list_.ToggleSelection(list_.ItemOf(ch, ch % 2 == 1), c.shortLabelLength);
    EXPECT_EQ(Marks(), c.marks);
    EXPECT_EQ(list_.SelectedItems(), list_.SelectedCharacters() * (c.hexRow ? 2 : 1));
  }
  // a click on a marked character unmarks it, which makes room for another
  Build(16, true);
  for (size_t ch = 0; ch < 8; ++ch) list_.ToggleSelection(list_.ItemOf(ch), 8);
  EXPECT_FALSE(list_.ToggleSelection(list_.ItemOf(3, true), 8));
  EXPECT_TRUE(list_.ToggleSelection(list_.ItemOf(12), 8));
  EXPECT_EQ(Marks(), "xxx.xxxx....x...");
}

TEST_F(LabelEditorTest, TheListMovesTheCaret) {
  struct Case {
    bool hexRow;
    int from;
    int vk;
    int to;
    size_t topColumn;  // four columns shown
  } cases[] = {
      {true, 0, VK_RIGHT, 2, 0},   {true, 1, VK_RIGHT, 3, 0},  {true, 0, VK_DOWN, 1, 0},
      {true, 1, VK_UP, 0, 0},      {true, 0, VK_UP, 0, 0},     {true, 0, VK_LEFT, 0, 0},
      {true, 31, VK_RIGHT, 31, 12}, {true, 30, VK_RIGHT, 30, 12}, {true, 31, VK_DOWN, 31, 12},
      {true, 5, VK_HOME, 0, 0},    {true, 5, VK_END, 31, 12},  {true, 0, VK_NEXT, 8, 1},
      {true, 20, VK_PRIOR, 12, 6}, {true, 3, VK_PRIOR, 0, 0},  {false, 0, VK_RIGHT, 1, 0},
      {false, 4, VK_RIGHT, 5, 2},  {false, 0, VK_NEXT, 4, 1},  {false, 15, VK_DOWN, 15, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hexRow << " " << c.from << " " << c.vk);
    Build(16, c.hexRow);
    CaretTo(c.from);
    list_.DefaultKey(c.vk, 8, 4);
    EXPECT_EQ(list_.Caret(), c.to);
    EXPECT_EQ(list_.TopColumn(), c.topColumn);
  }
}

TEST_F(LabelEditorTest, AnEmptyListTakesNoKeys) {
  Build(0, true);
  EXPECT_EQ(list_.Caret(), -1);
  EXPECT_EQ(editor_.CharToItem(list_, 'A', -1), kListNothing);
  EXPECT_EQ(editor_.VKeyToItem(list_, VK_BACK, -1), kListNothing);
  EXPECT_EQ(editor_.VKeyToItem(list_, VK_DELETE, -1), kListNothing);
  list_.DefaultKey(VK_RIGHT, 8, 4);
  list_.DefaultKey(VK_SPACE, 8, 4);
  EXPECT_EQ(list_.Caret(), -1);
  EXPECT_TRUE(list_.Codes().empty());
}

}  // namespace
}  // namespace vyd::labelcontrol
