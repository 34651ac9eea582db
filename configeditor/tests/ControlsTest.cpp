// The editor's small controls on the offscreen platform: the hex edit's filter and value,
// the capacity bar's caption and redraws, the logo sheet's buttons, the grid's cell
// states, the fixed splitter, the control groups, the read-only edit and the tree widget
// that mirrors a tree. Saves configeditor_controls.png in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>

#include <cstdlib>
#include <filesystem>

#include "configeditor/ui/EditorControls.h"
#include "configeditor/ui/TreeWidget.h"
#include "platform/MessageService.h"
#include "platform/ui/PropertyPage.h"

namespace vyd::configeditor {
namespace {

// Qt allows one application object per process, so the suite makes it before its first test and
// leaves it alive. The widgets of the tests below need it to exist before they are constructed.
class ControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and the argv pointer for as long as it lives, so
    // these have to be static; locals would dangle once this function returns.
    static int argc = 1;
    static char name[] = "configeditor_ui_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }
};

// Typed keys pass a filter: of "1aZ g" the 1 stays, a becomes A, and Z, the blank and g are
// dropped, which leaves "1A".
TEST_F(ControlsTest, HexEditTakesHexDigitsUpperCased) {
  CHexEdit edit;
  edit.show();
  QTest::keyClicks(&edit, "1aZ g");
  EXPECT_EQ(edit.text().toStdString(), "1A");
  // Backspace must get through the same filter, or the operator could not correct a digit.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text().toStdString(), "1");
  struct Row {
    const char* text;
    long value;
  };
  // A number too large for a long reads as the largest one, never as a negative or cut
  // value: 9 digits still fit, 16 digits from 8000000000000000 on and 17 digits do not.
  const Row rows[] = {{"ff", 255},
                      {"3FF", 0x3FF},
                      {"xyz", -1},
                      {"", -1},
                      {"0", 0},
                      {" 1A ", 0x1A},
                      {"12G4", 0x12},
                      {"1E0D00003", 0x1E0D00003L},
                      {"7FFFFFFFFFFFFFFE", 0x7FFFFFFFFFFFFFFEL},
                      {"7FFFFFFFFFFFFFFF", kHexValueTooLarge},
                      {"8000000000000000", kHexValueTooLarge},
                      {"FFFFFFFFFFFFFFFF", kHexValueTooLarge},
                      {"1E0D000030000000F", kHexValueTooLarge},
                      {"100000000000000000000", kHexValueTooLarge},
                      {"0000000000000000000D101", 0xD101}};
  // setText() does not filter, so "xyz" and "12G4" reach the parser as they are. It skips blanks
  // in front and reads up to the first character that is no hex digit: "12G4" gives 0x12, and with
  // no leading digit the result is -1. Size is judged by value, not by length, so a long run of
  // zeros before D101 still reads 0xD101. 7FFFFFFFFFFFFFFF equals the too-large mark itself, which
  // makes ...FE the highest value a caller can tell apart from it.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    edit.setText(r.text);
    EXPECT_EQ(edit.GetHexValue(), r.value);
  }
  // The filter returns 0 for a character to drop, the upper-case digit for one to take, and lets
  // the control code 8 (backspace) through unchanged.
  EXPECT_EQ(HexEditFilter(u'z'), 0);
  EXPECT_EQ(HexEditFilter(u'e'), u'E');
  EXPECT_EQ(HexEditFilter(8), 8);
}

// With a length limit the operator types at most that many digits, and a paste that does
// not fit is refused whole (cut, it would be another number); the program's own text is
// not cut.
TEST_F(ControlsTest, HexEditWithALimitTakesNoMoreDigitsThanItHolds) {
  CHexEdit edit;
  edit.SetLimitText(8);
  edit.show();
  // Ten digits are typed against a limit of eight; the last two, 3 and 1, are ignored.
  QTest::keyClicks(&edit, "1e0d000031");
  EXPECT_EQ(edit.text().toStdString(), "1E0D0000");
  struct Row {
    const char* pasted;
    const char* text;
  };
  // The field is already full with eight digits here, so the expected text is the same in every
  // row.
  const Row rows[] = {{"8000000000000000", "1E0D0000"},
                      {"FFFFFFFFFFFFFFFF", "1E0D0000"},
                      {"1E0D000030000000F", "1E0D0000"},
                      {"1", "1E0D0000"},  // one more digit is too many
                      {"zz", "1E0D0000"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pasted);
    QApplication::clipboard()->setText(QString::fromLatin1(r.pasted));
    // Puts the cursor at the end with nothing selected, so that the paste adds to the text instead
    // of replacing part of it.
    edit.end(false);
    edit.paste();
    EXPECT_EQ(edit.text().toStdString(), r.text);
  }
  // With everything selected the paste replaces the old text, so its eight digits fit the limit
  // exactly.
  edit.selectAll();
  QApplication::clipboard()->setText(QStringLiteral("E0D00003"));
  edit.paste();
  EXPECT_EQ(edit.text().toStdString(), "E0D00003");
  // Sixteen digits set by the program stay whole despite the limit of eight, and the value then
  // reads as too large.
  edit.setText("8000000000000000");
  EXPECT_EQ(edit.text().toStdString(), "8000000000000000");
  EXPECT_EQ(edit.GetHexValue(), kHexValueTooLarge);
  // A limit can be changed later. The field is emptied first, so that the four digits count from
  // nothing and the fifth key, 2, is the one refused.
  edit.SetLimitText(4);
  edit.clear();
  QTest::keyClicks(&edit, "d1012");
  EXPECT_EQ(edit.text().toStdString(), "D101");
}

// The free part of the caption is the upper bound less the position: 864 - 100 = 764.
TEST_F(ControlsTest, CapacityBarCaptionAndRedraws) {
  CCapacityBar bar;
  bar.resize(200, 16);
  bar.SetRange(0, 864);
  bar.SetPos(100);
  EXPECT_EQ(bar.Caption(), "Used:100 / Free:764");
  // Setting the range and the first position may have counted redraws already, so the checks below
  // compare with this count and not with zero.
  const int redraws = bar.Redraws();
  bar.SetPos(101);  // 200 * 101 / 864 is the same split as for 100
  EXPECT_EQ(bar.Redraws(), redraws);
  // The split moves from 200 * 100 / 864 = 23 to 200 * 500 / 864 = 115 pixels, so this position
  // costs one redraw.
  bar.SetPos(500);
  EXPECT_EQ(bar.Redraws(), redraws + 1);
  EXPECT_EQ(bar.SetPos(500), 500);
  // A text set by the program takes the place of the Used/Free caption, although the position is
  // still 500.
  bar.SetWindowText("Own text");
  EXPECT_EQ(bar.Caption(), "Own text");
  EXPECT_EQ(bar.GetWindowText(), "Own text");
  // A bar whose bounds meet paints nothing (its picture stays as it was filled).
  CCapacityBar empty;
  empty.resize(50, 10);
  // The span is 5 - 5 = 0, so there is no proportion to compute and a division by it must not
  // happen.
  empty.SetRange(5, 5);
  QImage image(50, 10, QImage::Format_ARGB32);
  // The fill is a marker: if the bar painted over the middle of the picture, the pixel read below
  // would no longer be magenta.
  image.fill(Qt::magenta);
  empty.render(&image);
  EXPECT_EQ(image.pixelColor(25, 5), QColor(Qt::magenta));
}

class EmptyPage : public platform::PropertyPage {
 public:
  EmptyPage() : PropertyPage({1, "Page", 120, 40}) {}

 protected:
  void CreateControls(platform::DialogBuilder& b) override { b.Text("Nothing", 7, 7, 60, 8); }
};

TEST_F(ControlsTest, LogoSheetHasOnlyOkAndCancel) {
  // The sheet gets the page by address, so the page is declared first; locals are destroyed in
  // reverse order and the page outlives the sheet.
  EmptyPage page;
  CPropertySheetWithLogoDlg sheet("Sheet");
  sheet.AddPage(&page);
  sheet.Create();
  QApplication::processEvents();
  EXPECT_TRUE(sheet.Button(platform::IDOK) && sheet.Button(platform::IDOK)->isVisible());
  EXPECT_TRUE(sheet.Button(platform::IDCANCEL) && sheet.Button(platform::IDCANCEL)->isVisible());
  // Passes both when there is no Apply button and when there is one that is hidden; the two checks
  // above need a button that exists and is visible.
  EXPECT_FALSE(sheet.Button(platform::ID_APPLY_NOW) && sheet.Button(platform::ID_APPLY_NOW)->isVisible());
  EXPECT_TRUE(sheet.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(sheet.LogoText().empty());
  sheet.SetLogoText("Add");
  EXPECT_TRUE(sheet.LogoRect().isValid());
  sheet.EndDialog(platform::IDCANCEL);
}

// The mark is the bit of value 2, next to the alternate bit of value 1. A click flips only the
// mark: 1 becomes 3, and the second click brings back 1.
TEST_F(ControlsTest, GridCellsToggleTheirMarkAndNotify) {
  CGridListCtrl grid;
  grid.setColumnCount(16);
  const int row = grid.InsertRow();
  grid.SetCell(row, 0, u"Z", kCellAlternate);
  grid.SetCell(row, 1, u"", 0);
  int notified = 0;
  // Counts the notifications. A click on a cell with text sends one, whether it sets or clears the
  // mark, so two clicks give 2.
  grid.onEndLabelEdit = [&](int, int) { ++notified; };
  grid.ClickCell(row, 0);
  EXPECT_EQ(grid.CellState(row, 0), 3);
  grid.ClickCell(row, 0);
  EXPECT_EQ(grid.CellState(row, 0), 1);
  EXPECT_EQ(notified, 2);
  grid.ClickCell(row, 1);  // an empty cell changes nothing
  EXPECT_EQ(grid.CellState(row, 1), 0);
  EXPECT_EQ(notified, 2);
  // The first inserted row carries the data 1, although the test never set any.
  EXPECT_EQ(grid.RowData(row), 1u);
}

TEST_F(ControlsTest, GroupsReadOnlyEditAndDisabledCombo) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* a = new QWidget;
  auto* b = new QWidget;
  auto* c = new QWidget;
  // Adding a widget to the layout makes the window its parent, so the window deletes a, b and c.
  for (QWidget* w : {a, b, c}) layout->addWidget(w);
  CControlGroup first, second;
  first.Add({a, b});
  // The widget b is in both groups on purpose. It must end up visible, so hiding the second group
  // may not undo what showing the first one does.
  second.Add({b, c});
  window.show();
  first.ShowInsteadOf(second);
  EXPECT_FALSE(a->isHidden());
  EXPECT_FALSE(b->isHidden());
  EXPECT_TRUE(c->isHidden());
  CReadOnlyEdit edit;
  // Disabling this edit makes it read-only and leaves the widget enabled.
  edit.EnableWindow(false);
  EXPECT_TRUE(edit.isEnabled());
  EXPECT_TRUE(edit.isReadOnly());
  CColorComboBox combo;
  combo.setEnabled(false);
  // A disabled combo draws its text in the normal window text colour instead of the greyed one.
  EXPECT_EQ(combo.palette().color(QPalette::Disabled, QPalette::Text),
            QPalette().color(QPalette::Active, QPalette::WindowText));
}

TEST_F(ControlsTest, TreeWidgetMirrorsTheTreeAndHandsClicksBack) {
  CStreamTree tree;
  StreamRecord r;
  r.kind = kAudio;
  r.name = "Radio";
  // This stream is in the tree before the widget exists and the next one comes after, so the
  // widget has to copy what it finds and also follow later changes.
  tree.InsertStream(0x100, r);
  CTreeWidget widget(tree);
  r.name = "Data";
  r.kind = kMscData;
  CStreamNode* data = tree.InsertStream(0x200, r);
  ASSERT_EQ(widget.topLevelItemCount(), 2);
  EXPECT_EQ(widget.topLevelItem(1)->text(0).toStdString(), "Data");
  // The stream inserted last becomes the current item, and it is shown in bold.
  EXPECT_EQ(widget.currentItem(), widget.topLevelItem(1));
  EXPECT_TRUE(widget.topLevelItem(1)->font(0).bold());
  tree.SetItemColor(data->m_hItem, kBlue);
  EXPECT_EQ(widget.topLevelItem(1)->foreground(0).color(), QColor(0, 0, 255));
  // The other direction: a selection made in the widget must arrive in the tree as its selected
  // node.
  widget.setCurrentItem(widget.topLevelItem(0));
  EXPECT_EQ(tree.GetSelectedNode()->GetStId(), 0x100);
  tree.DeleteItem(data->m_hItem);
  EXPECT_EQ(widget.topLevelItemCount(), 1);

  // A picture of the controls together.
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* hex = new CHexEdit;
  hex->setText("3FF");
  auto* bar = new CCapacityBar;
  bar->setMinimumSize(160, 18);
  bar->SetUsedColor(0xFF0000);
  bar->SetFreeColor(0x00FF00);
  // The text on either part takes the colour of the other part, so it stands out against its
  // background.
  bar->SetTextColorOnUsed(0x00FF00);
  bar->SetTextColorOnFree(0xFF0000);
  bar->SetRange(0, 864);
  auto* button = new CImageButton;
  button->setText("Delete");
  button->SetIcon(174, 16, 16);
  button->setMinimumSize(80, 24);
  layout->addWidget(hex);
  layout->addWidget(bar);
  layout->addWidget(button);
  window.show();
  QApplication::processEvents();
  // Set once the window is up, so the bar has to repaint itself for the picture; 432 is half of
  // 864 and splits it in the middle.
  bar->SetPos(432);
  QApplication::processEvents();
  const char* build = std::getenv("VYD_BUILD_DIR");
  // Without the variable the test stops here, before a null pointer could go into the path.
  ASSERT_NE(build, nullptr);
  EXPECT_TRUE(window.grab().toImage().save(
      QString::fromStdString((std::filesystem::path(build) / "configeditor_controls.png").string()), "PNG"));
}

}  // namespace
}  // namespace vyd::configeditor
