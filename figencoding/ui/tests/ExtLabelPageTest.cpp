// The extended label page (156) with its label rich edit and grid, as real windows on the
// offscreen platform driven by the dialog kit's driver: the coding setting, the limits of
// the text, the change of coding, flagging by a click, the button titles, the cell edit of
// the code view and its keys, and the opener's label after Cancel; pictures of the page in
// both views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QHeaderView>
#include <QTimer>

#include <memory>
#include <string>

#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/ExtLabelGrid.h"
#include "figencoding/ui/ExtLabelPage.h"
#include "figencoding/ui/LabelRichEdit.h"
#include "figencoding/ui/tests/UiTestSupport.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::figencoding::testing {
namespace {

namespace driver = platform::driver;

// Exercises the editor of extended labels, where one label is seen as text with underlined flagged
// characters and as a grid of bytes. Label builds the starting value, and Underlines reads the
// flags back from the rich edit. The page tests show the page in a sheet and follow a change from
// the text, the grid or the coding box into the label and the other view. Two tests run
// OpenExtLabelPage, which is modal, so they queue their actions on a timer beforehand. The last
// group uses a bare grid to check cell states, keys and the place of the cell edit.
CExtLabel Label(const std::string& utf8, bool ucs2 = false, const ExtLabelFlagWords* flags = nullptr) {
  CExtLabel label(kExtLabelCapacity);
  label.SetEncoding(ucs2);
  label.SetText(utf8, flags);
  return label;
}

// The characters of the rich edit that are underlined, as a string of '_' and '.'.
std::string Underlines(CLabelRichEdit* rich) {
  std::string marks;
  // Counts characters as well as bytes, because the window text has one byte for each character:
  // "ä" arrives as e4.
  const int n = static_cast<int>(rich->GetWindowText().size());
  for (int i = 0; i < n; ++i) {
    // This moves the selection and does not restore it, so a test that needs its own selection
    // must set it again afterwards.
    rich->SetSel(i, i + 1);
    marks += rich->IsSelectionEffect(CFE_UNDERLINE) ? '_' : '.';
  }
  return marks;
}

class ExtLabelPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }

  // The page in a sheet of its own, shown without a modal loop.
  void Open(const CExtLabel& label, bool selectable = true) {
    // Gives the page its label and coding choice before Create, so that the controls are filled
    // from them when the sheet appears. The pointers behind Rich and Grid can be used only after
    // this call.
    page_ = std::make_unique<CppExtLabel>();
    sheet_ = std::make_unique<platform::PropertySheet>("");
    sheet_->AddPage(page_.get());
    page_->m_label = label;
    page_->m_bCodingSelectable = selectable;
    sheet_->Create();
    Pump();
  }
  // The sheet holds a plain pointer to the page, so it must be ended and destroyed while the page
  // still exists. A test that has not opened the page has a null sheet, which the check allows
  // for.
  void TearDown() override {
    if (sheet_ && sheet_->IsRunning()) sheet_->EndDialog(platform::IDCANCEL);
    sheet_.reset();
    page_.reset();
  }
  CLabelRichEdit* Rich() { return page_->m_richLabel; }
  CExtLabelGrid* Grid() { return page_->m_grid; }
  std::string Text() { return driver::Text(page_.get(), IDC_EXT_LABEL_TEXT); }
  std::string Button() { return driver::Text(page_.get(), IDC_EXT_LABEL_VIEW); }

  platform::ScriptedMessageService boxes_;
  // Declared before the sheet, so that without the resets the order of destruction would still
  // take the sheet first.
  std::unique_ptr<CppExtLabel> page_;
  std::unique_ptr<platform::PropertySheet> sheet_;
};

TEST_F(ExtLabelPageTest, ViewsOfTheLabelAndButtonTitles) {
  // The highest bit of the first word stands for character 0, the next lower one for character 1,
  // and so on.
  ExtLabelFlagWords flags{0x80000000u, 0};  // the first character
  Open(Label("R\xc3\xa4" "dio Eins", false, &flags));
  EXPECT_EQ(driver::Text(page_.get(), IDC_EXT_LABEL_CODING), "UTF-8");
  EXPECT_EQ(driver::Entries(page_.get(), IDC_EXT_LABEL_CODING), (std::vector<std::string>{"UTF-8", "UCS-2"}));
  // The button names the view that a click leads to, not the one on show.
  EXPECT_EQ(Button(), kViewUtf8Codes);
  EXPECT_EQ(Text(), "R\xe4" "dio Eins");
  EXPECT_EQ(Underlines(Rich()), "_.........");
  // character view: the character in the cell of its first byte, the second byte empty
  ASSERT_EQ(Grid()->rowCount(), 1);
  EXPECT_EQ(driver::CellText(page_.get(), IDC_EXT_LABEL_GRID, 0, 1), "\xe4");
  EXPECT_EQ(driver::CellText(page_.get(), IDC_EXT_LABEL_GRID, 0, 2), "");
  // Bit 1 of a state means flagged, bit 0 is the parity used for shading. The parity follows the
  // character, not the column: "ä" is character 1 and gives 0 to both of its cells, and "d" in
  // column 3 is character 2 and gives 1.
  EXPECT_EQ(Grid()->GetCellState(0, 0), 3u);  // flagged, parity
  EXPECT_EQ(Grid()->GetCellState(0, 1), 0u);
  EXPECT_EQ(Grid()->GetCellState(0, 2), 0u);  // the second byte carries its character's parity
  EXPECT_EQ(Grid()->GetCellState(0, 3), 1u);
  SavePicture(sheet_.get(), "nelo_ext_label_page_characters");

  ASSERT_TRUE(driver::Click(page_.get(), IDC_EXT_LABEL_VIEW));
  EXPECT_EQ(Button(), kViewCharacter);
  EXPECT_TRUE(Grid()->IsCodeView());
  EXPECT_EQ(driver::CellText(page_.get(), IDC_EXT_LABEL_GRID, 0, 1), "c3");
  EXPECT_EQ(driver::CellText(page_.get(), IDC_EXT_LABEL_GRID, 0, 2), "a4");
  SavePicture(sheet_.get(), "nelo_ext_label_page_codes");
  ASSERT_TRUE(driver::Click(page_.get(), IDC_EXT_LABEL_VIEW));
  EXPECT_EQ(Button(), kViewUtf8Codes);

  // a UCS-2 label
  Open(Label("Eins", true));
  EXPECT_EQ(Button(), kViewUcs2Codes);
  EXPECT_EQ(driver::Text(page_.get(), IDC_EXT_LABEL_CODING), "UCS-2");
  ASSERT_TRUE(driver::Click(page_.get(), IDC_EXT_LABEL_VIEW));
  // A UCS-2 character takes two cells, high byte first: "E" is 00 and 45.
  EXPECT_EQ(driver::CellText(page_.get(), IDC_EXT_LABEL_GRID, 0, 0), "00");
  EXPECT_EQ(driver::CellText(page_.get(), IDC_EXT_LABEL_GRID, 0, 1), "45");
}

// The limits of the coding: the keystroke that makes the text too long is undone.
struct LimitCase {
  const char* name;
  bool ucs2;
  // Length of the label before the key is typed; the name of the case counts the typed character
  // as well.
  size_t length;
  bool taken;
};
// Both limits come to the same 64 bytes: 64 characters of one byte, or 32 of two bytes. Each pair
// of cases stands just inside and just beyond it.
const LimitCase kLimits[] = {
    {"64th UTF-8 byte", false, 63, true},
    {"65th UTF-8 byte", false, 64, false},
    {"32nd UCS-2 character", true, 31, true},
    {"33rd UCS-2 character", true, 32, false},
};

TEST_F(ExtLabelPageTest, TypingBeyondTheCodingIsRefused) {
  for (const LimitCase& c : kLimits) {
    SCOPED_TRACE(c.name);
    // "a" takes one byte in UTF-8, so the length is right as a count of bytes and as a count of
    // characters.
    const std::string before(c.length, 'a');
    Open(Label(before, c.ucs2));
    // Puts the caret at the end of the text, where the new character is expected.
    Rich()->SetSel(-1, -1);
    ASSERT_TRUE(driver::TypeKeys(page_.get(), IDC_EXT_LABEL_TEXT, "b"));
    const std::string after = c.taken ? before + "b" : before;
    EXPECT_EQ(Text(), after);
    // The label must follow the text in both outcomes; otherwise a refused key would leave the two
    // apart.
    EXPECT_EQ(page_->m_label.GetText(), after);
    EXPECT_EQ(page_->m_label.IsUcs2(), c.ucs2);
  }
}

TEST_F(ExtLabelPageTest, TypedCharactersAreNeverUnderlined) {
  ExtLabelFlagWords flags{0x40000000u, 0};  // "b"
  Open(Label("abc", false, &flags));
  // Text typed here would normally take over the format of the character to its left. An inherited
  // underline would count as a flag that nobody set.
  Rich()->SetSel(2, 2);  // right after the underlined "b"
  ASSERT_TRUE(driver::TypeKeys(page_.get(), IDC_EXT_LABEL_TEXT, "X"));
  EXPECT_EQ(Text(), "abXc");
  EXPECT_EQ(Underlines(Rich()), "._..");
  // Only "b", character 1, is flagged: the second highest bit of the 16-bit segment word, 4000.
  EXPECT_EQ(page_->m_label.GetSegmentFlags(0), 0x4000u);
  // the grid followed the text at once
  EXPECT_EQ(driver::CellText(page_.get(), IDC_EXT_LABEL_GRID, 0, 2), "X");
}

TEST_F(ExtLabelPageTest, RichEditEffectsOfTheSelection) {
  Open(Label("abcdef"));
  // The end is exclusive, so this selects "bcd".
  Rich()->SetSel(1, 4);
  Rich()->SetSelectionEffect(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE, true);
  EXPECT_EQ(Underlines(Rich()), ".___..");
  // Underlines has moved the selection, so it is made again.
  Rich()->SetSel(1, 4);
  EXPECT_TRUE(Rich()->IsSelectionEffect(CFE_UNDERLINE));
  Rich()->SetSelectionEffect(CFE_UNDERLINE, false);
  EXPECT_FALSE(Rich()->IsSelectionEffect(CFE_UNDERLINE));
  // Only the effects named in the call are changed; bold and italic stay.
  EXPECT_TRUE(Rich()->IsSelectionEffect(CFE_BOLD));
  EXPECT_TRUE(Rich()->IsSelectionEffect(CFE_ITALIC));
  Rich()->SetSel(0, 4);  // not all underlined, not all bold
  // An effect is reported only when the whole selection has it. "a" is plain, so the answer is no.
  EXPECT_FALSE(Rich()->IsSelectionEffect(CFE_BOLD));
}

TEST_F(ExtLabelPageTest, ChangingTheCodingCutsToThirtyTwoAndKeepsTheFlags) {
  // The first word covers characters 0 to 31, the second goes on from 32, so its bit 28 is 32 + 3
  // = 35. That character falls away in the cut to 32, and its flag with it.
  ExtLabelFlagWords flags{0x80000001u, 0x10000000u};  // characters 0, 31 and 35
  std::string text;
  for (int i = 0; i < 40; ++i) text += static_cast<char>('A' + i % 26);
  Open(Label(text, false, &flags));
  ASSERT_TRUE(driver::Choose(page_.get(), IDC_EXT_LABEL_CODING, 1));
  EXPECT_TRUE(page_->m_label.IsUcs2());
  EXPECT_EQ(page_->m_label.GetText(), text.substr(0, 32));
  // 32 characters of two bytes are 64 bytes, or four segments with eight characters each.
  EXPECT_EQ(page_->m_label.GetSegmentCount(), 4u);
  EXPECT_EQ(page_->m_label.GetSegmentFlags(0), 0x8000u);
  // A flag sits at the place of the character's first byte. The eighth character starts at byte 14
  // of its segment, so its bit is 15 - 14 = 1, which gives 0002.
  EXPECT_EQ(page_->m_label.GetSegmentFlags(3), 0x0002u);  // character 31: the eighth of segment 3
  EXPECT_EQ(Text(), text.substr(0, 32));
  EXPECT_EQ(Underlines(Rich()), "_" + std::string(30, '.') + "_");
  EXPECT_EQ(Button(), kViewUcs2Codes);
  // choosing the coding the label has changes nothing
  ASSERT_TRUE(driver::Choose(page_.get(), IDC_EXT_LABEL_CODING, 1));
  // Choosing UCS-2 once more must not convert a second time.
  EXPECT_EQ(page_->m_label.GetText(), text.substr(0, 32));
}

TEST_F(ExtLabelPageTest, ClickFlagsAndUnflagsACharacterAtOnce) {
  Open(Label("k\xc3\xb6ln"));
  ASSERT_TRUE(driver::ClickCell(page_.get(), IDC_EXT_LABEL_GRID, 0, 1));
  // One click reaches all three places: the underline in the text, the flag word of the label and
  // the state of the cell.
  EXPECT_EQ(Underlines(Rich()), "._..");
  EXPECT_EQ(page_->m_label.GetSegmentFlags(0), 0x4000u);
  // Character 1 has parity 0, so flagging it gives 2, shown as pure white on pure black.
  EXPECT_EQ(Grid()->GetCellState(0, 1), 2u);
  EXPECT_EQ(Grid()->item(0, 1)->foreground().color(), QColor(Qt::white));
  EXPECT_EQ(Grid()->item(0, 1)->background().color(), QColor(Qt::black));
  // the first character: parity set, flagged white on near black
  ASSERT_TRUE(driver::ClickCell(page_.get(), IDC_EXT_LABEL_GRID, 0, 0));
  EXPECT_EQ(Grid()->item(0, 0)->background().color(), QColor(15, 15, 15));
  EXPECT_EQ(Underlines(Rich()), "__..");
  ASSERT_TRUE(driver::ClickCell(page_.get(), IDC_EXT_LABEL_GRID, 0, 0));
  // With the flag gone the parity is left, and the cell goes back to the light grey of an even
  // character, not to white.
  EXPECT_EQ(Grid()->item(0, 0)->background().color(), QColor(240, 240, 240));
  EXPECT_EQ(Grid()->item(0, 0)->foreground().color(), QColor(Qt::black));
  ASSERT_TRUE(driver::ClickCell(page_.get(), IDC_EXT_LABEL_GRID, 0, 1));
  EXPECT_EQ(Underlines(Rich()), "....");
  EXPECT_EQ(Grid()->item(0, 1)->background().color(), QColor(Qt::white));
  EXPECT_EQ(page_->m_label.GetSegmentFlags(0), 0u);
}

TEST_F(ExtLabelPageTest, CodeViewCellEditOfAnEmptyLabel) {
  Open(CExtLabel(kExtLabelCapacity));
  ASSERT_TRUE(driver::Click(page_.get(), IDC_EXT_LABEL_VIEW));
  ASSERT_TRUE(driver::ClickCell(page_.get(), IDC_EXT_LABEL_GRID, 0, 0));
  CExtLabelCellEdit* edit = Grid()->CellEdit();
  // The edit must exist once a cell in the code view has been clicked.
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(platform::ControlIdOf(edit), kCellEditId);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(Grid()->CurrentRow(), 0);
  EXPECT_EQ(Grid()->CurrentColumn(), 0);
  ASSERT_TRUE(driver::TypeKeys(page_.get(), kCellEditId, "4g1"));  // the hex edit drops "g"
  // The key goes to the grid, not to the edit: the grid writes the cell and moves the edit on to
  // the next column.
  ASSERT_TRUE(driver::PressKey(page_.get(), IDC_EXT_LABEL_GRID, Qt::Key_Return));
  EXPECT_EQ(page_->m_label.GetText(), "A");
  EXPECT_EQ(Text(), "A");
  EXPECT_EQ(driver::CellText(page_.get(), IDC_EXT_LABEL_GRID, 0, 0), "41");
  EXPECT_EQ(Grid()->CurrentColumn(), 1);
  EXPECT_TRUE(edit->isVisible());
  // C3 alone is only the first half of a character. The text is checked after A4 has completed it,
  // when the two cells together give one "ä".
  ASSERT_TRUE(driver::TypeKeys(page_.get(), kCellEditId, "c3"));
  ASSERT_TRUE(driver::PressKey(page_.get(), IDC_EXT_LABEL_GRID, Qt::Key_Return));
  ASSERT_TRUE(driver::TypeKeys(page_.get(), kCellEditId, "a4"));
  ASSERT_TRUE(driver::PressKey(page_.get(), IDC_EXT_LABEL_GRID, Qt::Key_Return));
  EXPECT_EQ(Text(), "A\xe4");
  EXPECT_EQ(Grid()->CurrentColumn(), 3);
}

TEST_F(ExtLabelPageTest, CancelLeavesTheOpenersLabel) {
  CExtLabel label = Label("Bayern 3");
  CLabelRichEdit rich;
  QLabel coding("UTF-8");
  CControlPort codingPort(&coding);
  // Fills the rich edit from the label, so that the opener shows the text before the page is
  // opened.
  label.ExchangeRichEdit(&rich, false, false);
  bool edited = false;
  // OpenExtLabelPage returns only when the sheet is closed. The timer is set before the call and
  // fires inside the sheet's own event loop, where the sheet can be found as the active modal
  // window.
  QTimer::singleShot(0, [&] {
    auto* sheet = dynamic_cast<platform::PropertySheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    QWidget* page = sheet->GetPage(0);
    // Both changes must succeed, or Cancel would have nothing to discard and the checks below
    // would pass for no reason.
    edited = driver::TypeKeys(page, IDC_EXT_LABEL_TEXT, "XYZ") && driver::Choose(page, IDC_EXT_LABEL_CODING, 1);
    sheet->PressButton(platform::PSBTN_CANCEL);
  });
  // False tells the opener that nothing was taken over; the label, the rich edit and the coding
  // text must all be as before.
  EXPECT_FALSE(OpenExtLabelPage(label, 2, &rich, &codingPort));
  EXPECT_TRUE(edited);
  EXPECT_EQ(label.GetText(), "Bayern 3");
  EXPECT_FALSE(label.IsUcs2());
  EXPECT_EQ(rich.toPlainText().toStdString(), "Bayern 3");
  EXPECT_EQ(coding.text().toStdString(), "UTF-8");
}

// The coding setting: 0 and 1 force the coding (converted before the page shows), any
// other value lets the operator choose; OK hands the label, its text and coding back.
struct SettingCase {
  int setting;
  bool labelUcs2;
  bool enabled;
  bool shownUcs2;
};
// Settings 0 and 1 start with a label in the other coding, so a conversion must take place, and
// the coding box is disabled. With 2 and -1 the label keeps the coding it came with.
const SettingCase kSettings[] = {
    {0, true, false, false},
    {1, false, false, true},
    {2, false, true, false},
    {2, true, true, true},
    {-1, true, true, true},
};

TEST_F(ExtLabelPageTest, CodingSettingForcesTheCoding) {
  for (const SettingCase& c : kSettings) {
    SCOPED_TRACE("setting " + std::to_string(c.setting) + (c.labelUcs2 ? " UCS-2" : " UTF-8"));
    // Flags character 2, the "t", to show that a conversion keeps the flag on its character.
    ExtLabelFlagWords flags{0x20000000u, 0};
    CExtLabel label = Label("Antenne", c.labelUcs2, &flags);
    CLabelRichEdit rich;
    QLabel coding("?");
    CControlPort codingPort(&coding);
    // Starts as the opposite of the expected value, so the check fails if the timer's code never
    // ran.
    bool enabled = !c.enabled;
    std::string shown;
    QTimer::singleShot(0, [&] {
      auto* sheet = dynamic_cast<platform::PropertySheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      QWidget* page = sheet->GetPage(0);
      enabled = platform::FindControl(page, IDC_EXT_LABEL_CODING)->isEnabled();
      shown = driver::Text(page, IDC_EXT_LABEL_CODING);
      if (c.setting == 0) SavePicture(sheet, "nelo_ext_label_sheet_forced");
      sheet->PressButton(platform::PSBTN_OK);
    });
    EXPECT_TRUE(OpenExtLabelPage(label, c.setting, &rich, &codingPort));
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(shown, c.shownUcs2 ? "UCS-2" : "UTF-8");
    // The forced coding is handed back in the label itself, not only shown on the page.
    EXPECT_EQ(label.IsUcs2(), c.shownUcs2);
    EXPECT_EQ(label.GetText(), "Antenne");
    EXPECT_EQ(Underlines(&rich), ".._....");
    EXPECT_EQ(coding.text().toStdString(), c.shownUcs2 ? "UCS-2" : "UTF-8");
  }
}

TEST_F(ExtLabelPageTest, InvalidUtf8MakesTheTextReadOnly) {
  CExtLabel label(kExtLabelCapacity);
  // The segment must exist before its bytes can be set. They are written directly because SetText
  // takes whole text and this label must end in the middle of a character: 41 is "A", and C3 calls
  // for a second byte.
  label.SetSegmentCount(1);
  label.SetSegmentHex(0, "41C3");  // a character cut at the segment's end
  Open(label);
  EXPECT_TRUE(Rich()->isReadOnly());
  const std::string shown = Text();
  // The result of typing does not matter here, only that the text stays the same.
  driver::TypeKeys(page_.get(), IDC_EXT_LABEL_TEXT, "b");
  EXPECT_EQ(Text(), shown);
  // The odd byte must survive. Writing the text back would replace it by whatever was shown in its
  // place.
  EXPECT_EQ(page_->m_label.GetSegmentHex(0), "41C3");
  EXPECT_EQ(driver::CellText(page_.get(), IDC_EXT_LABEL_GRID, 0, 1), "?");
}

// ---- the grid alone ------------------------------------------------------------------------

class ExtLabelGridTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    host_ = std::make_unique<QWidget>();
    host_->resize(420, 220);
    // The host is the parent and deletes the grid, so the plain pointer is valid as long as host_
    // is.
    grid_ = new CExtLabelGrid(host_.get());
    platform::SetControlId(grid_, 1212);
    grid_->setGeometry(5, 5, 410, 210);
    grid_->setColumnCount(kGridColumns);
    for (int c = 0; c < kGridColumns; ++c) grid_->setColumnWidth(c, 25);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    // Records each notice of the grid with its cell. It comes for a flag set by a click as well as
    // for an edited code, so the tests can also tell when nothing was reported.
    grid_->OnEndLabelEdit([this](int row, int column) { notes_.push_back({row, column}); });
    host_->show();
    Pump();
  }
  // Rows of codes, the grid in code view.
  void Codes(int rows, int perRow) {
    // Starts from an empty grid, fills each row from column 0 with "A" as 41, and changes to the
    // code view at the end. Columns from perRow on stay empty, which decides where the edit may
    // open.
    grid_->DeleteAllItems();
    for (int r = 0; r < rows; ++r) {
      grid_->InsertRow();
      for (int c = 0; c < perRow; ++c) grid_->SetCell(r, c, u"41", 0);
    }
    grid_->SetCharacterView(false);
  }
  // The pointer is tested first because the edit may not have been created yet. Visibility is
  // needed too, since a hidden edit keeps existing while the current cell moves on.
  bool EditOpenAt(int row, int column) {
    return grid_->CellEdit() && grid_->CellEdit()->isVisible() && grid_->CurrentRow() == row &&
           grid_->CurrentColumn() == column;
  }

  std::unique_ptr<QWidget> host_;
  CExtLabelGrid* grid_ = nullptr;
  std::vector<std::pair<int, int>> notes_;
};

TEST_F(ExtLabelGridTest, ContinuationByteClickChangesNothing) {
  // The bytes lie in columns 0 to 4: "é" in 0 and 1, "t" in 2, the second "é" in 3 and 4. Column 5
  // is the first one beyond the text.
  CExtLabel label = Label("\xc3\xa9t\xc3\xa9");
  label.ExchangeGrid(grid_, true, false);
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 1));
  EXPECT_TRUE(notes_.empty());
  // The cell keeps the parity of character 0, to which this byte belongs, and no flag is added.
  EXPECT_EQ(grid_->GetCellState(0, 1), 1u);
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 5));  // beyond the text
  EXPECT_TRUE(notes_.empty());
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 2));
  EXPECT_EQ(notes_.size(), 1u);
  EXPECT_EQ(grid_->GetCellState(0, 2), 2u);
}

TEST_F(ExtLabelGridTest, CellStatesAndColours) {
  grid_->InsertRow();
  // The index in this table is the state itself: adding 2 turns the text white, adding 1 moves the
  // background slightly away from pure white or black.
  const struct {
    uint32_t state;
    QColor text, back;
  } colours[] = {{0, Qt::black, Qt::white}, {1, Qt::black, QColor(240, 240, 240)}, {2, Qt::white, Qt::black},
                 {3, Qt::white, QColor(15, 15, 15)}};
  for (int c = 0; c < kGridColumns; ++c) grid_->SetCellState(0, c, static_cast<uint32_t>(c) & 3);
  for (int c = 0; c < kGridColumns; ++c) {
    EXPECT_EQ(grid_->GetCellState(0, c), static_cast<uint32_t>(c) & 3);
    EXPECT_EQ(grid_->item(0, c)->foreground().color(), colours[c & 3].text);
    EXPECT_EQ(grid_->item(0, c)->background().color(), colours[c & 3].back);
  }
  // 6 is 110 in binary; the third bit is cut off and 2 is left. The neighbour in column 14 is
  // checked as well, because 14 & 3 is 2 and must not have been disturbed.
  grid_->SetCellState(0, 15, 6);  // only the low two bits
  EXPECT_EQ(grid_->GetCellState(0, 15), 2u);
  EXPECT_EQ(grid_->GetCellState(0, 14), 2u);
}

TEST_F(ExtLabelGridTest, TabAndShiftTabAtTheEndsOfRows) {
  // Eight full rows of 16 codes, so that Tab meets a code in every cell and only the row ends and
  // the grid ends matter.
  Codes(8, 16);
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 15));
  ASSERT_TRUE(EditOpenAt(0, 15));
  ASSERT_TRUE(driver::PressKey(host_.get(), 1212, Qt::Key_Tab));
  EXPECT_TRUE(EditOpenAt(1, 0));
  // Shift+Tab can arrive as Tab with the shift modifier or as Backtab. This uses the first form,
  // the last step of the test the second.
  ASSERT_TRUE(driver::PressKey(host_.get(), 1212, Qt::Key_Tab, Qt::ShiftModifier));
  EXPECT_TRUE(EditOpenAt(0, 15));
  // Tab from the last cell of row 8 stays there
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 7, 15));
  ASSERT_TRUE(driver::PressKey(host_.get(), 1212, Qt::Key_Tab));
  EXPECT_TRUE(EditOpenAt(7, 15));
  // Shift+Tab from the first cell of row 1 stays there
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 0));
  ASSERT_TRUE(driver::PressKey(host_.get(), 1212, Qt::Key_Backtab));
  EXPECT_TRUE(EditOpenAt(0, 0));
}

TEST_F(ExtLabelGridTest, WhereTheCellEditOpens) {
  // Codes stand in columns 0 to 2, so column 3 is the next free place. The left neighbour decides:
  // codes may be added at the end, but no gap may be left.
  Codes(1, 3);
  // a code, the cell after the last code, the first cell of a row: open
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 1));
  EXPECT_TRUE(EditOpenAt(0, 1));
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 3));
  EXPECT_TRUE(EditOpenAt(0, 3));
  // an empty cell whose left neighbour is empty: none
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 6));
  EXPECT_FALSE(grid_->CellEdit()->isVisible());
  // Tab onto such a cell hides a visible edit
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 3));
  ASSERT_TRUE(driver::PressKey(host_.get(), 1212, Qt::Key_Tab));
  EXPECT_FALSE(grid_->CellEdit()->isVisible());
  // The current cell moves on to column 4 although no edit can open there, since column 3 is still
  // empty.
  EXPECT_EQ(grid_->CurrentColumn(), 4);
  // below the rows: column 0 appends a row, another column opens nothing
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 1, 2));
  // A click below the rows in another column than 0 must not append one.
  EXPECT_EQ(grid_->rowCount(), 1);
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 1, 0));
  EXPECT_EQ(grid_->rowCount(), 2);
  EXPECT_TRUE(EditOpenAt(1, 0));
}

TEST_F(ExtLabelGridTest, ScrollingAndColumnClicksHideTheEditWithoutWriting) {
  Codes(2, 4);
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 1));
  const size_t before = notes_.size();
  ASSERT_TRUE(driver::TypeKeys(host_.get(), kCellEditId, "7F"));
  // Emits the header's signal directly in place of a mouse click on the column title.
  emit grid_->horizontalHeader()->sectionClicked(1);
  EXPECT_FALSE(grid_->CellEdit()->isVisible());
  // The typed 7F is thrown away with the edit, and no notice goes out.
  EXPECT_EQ(grid_->GetCellText(0, 1), u"41");
  EXPECT_EQ(notes_.size(), before);
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 2));
  ASSERT_TRUE(driver::TypeKeys(host_.get(), kCellEditId, "7F"));
  // Taken again because the steps in between may have added notices; only the scroll is to be
  // measured.
  const size_t opened = notes_.size();
  // Two rows leave nothing to scroll. Qt still emits actionTriggered for the action, even when the
  // value of the bar cannot change.
  grid_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_FALSE(grid_->CellEdit()->isVisible());
  EXPECT_EQ(grid_->GetCellText(0, 2), u"41");
  EXPECT_EQ(notes_.size(), opened);
  // Enter writes the edit's text (trimmed, as typed) and moves on, the edit open
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 0, 2));
  ASSERT_TRUE(driver::TypeKeys(host_.get(), kCellEditId, "7f"));
  // This is Enter on the number pad, a key code of its own in Qt; the other tests send Return.
  ASSERT_TRUE(driver::PressKey(host_.get(), 1212, Qt::Key_Enter));
  // Typed as 7f and stored as 7F, because the cell edit turns letters into upper case.
  EXPECT_EQ(grid_->GetCellText(0, 2), u"7F");
  EXPECT_TRUE(EditOpenAt(0, 3));
}

TEST_F(ExtLabelGridTest, CodesOfANinthRowAreNotTaken) {
  // One code in each row is enough: the rows are joined when the label is read, however short they
  // are.
  Codes(8, 1);
  // the ninth row, appended below the eighth by a click in column 0
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 8, 0));
  ASSERT_EQ(grid_->rowCount(), 9);
  ASSERT_TRUE(driver::TypeKeys(host_.get(), kCellEditId, "42"));
  ASSERT_TRUE(driver::PressKey(host_.get(), 1212, Qt::Key_Return));
  // The grid itself accepts the code; the limit is applied only when the label takes the rows
  // over.
  EXPECT_EQ(grid_->GetCellText(8, 0), u"42");
  CExtLabel label(kExtLabelCapacity);
  // With these arguments the exchange runs from the grid to the label. It still reports success,
  // so the loss of the ninth row shows only in the text: eight letters and no "B".
  ASSERT_TRUE(label.ExchangeGrid(grid_, false, true));
  EXPECT_EQ(label.GetText(), "AAAAAAAA");
}

TEST_F(ExtLabelGridTest, RowsNeverSelected) {
  Codes(2, 4);
  grid_->SetCharacterView(true);
  ASSERT_TRUE(driver::ClickCell(host_.get(), 1212, 1, 1));
  // A click must not leave a selection behind, whose highlight would cover the colours that show
  // the flags.
  EXPECT_TRUE(grid_->selectedItems().isEmpty());
}

}  // namespace
}  // namespace vyd::figencoding::testing
