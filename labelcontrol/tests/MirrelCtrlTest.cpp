// The label control as a widget on the offscreen platform, driven by key presses and
// clicks as the operator drives it, and drawn into pictures in the build folder
// (mirrel_*.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "labelcontrol/Mirrel.h"
#include "platform/MessageService.h"
#include "platform/ui/Dialog.h"

namespace vyd::labelcontrol {
namespace {

namespace fs = std::filesystem;

std::string Twenties(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += "20";
  return s;
}
std::string Spaces(size_t n) { return std::string(n, ' '); }

void Press(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(w, &release);
}

// Letters and digits as the keyboard sends them: the key and its text.
void Type(QWidget* w, const std::string& text) {
  for (char ch : text) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const Qt::KeyboardModifiers mods = std::isupper(static_cast<unsigned char>(ch)) ? Qt::ShiftModifier : Qt::NoModifier;
    Press(w, upper, QString(QLatin1Char(ch)), mods);
  }
}

// A click as the operator's mouse makes it, through the window: it gives the widget the
// focus first.
void OperatorClick(QWidget* w, const QPoint& at) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at); }

void Click(QWidget* w, const QPoint& at) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

// The pixels of a cell that are not its background (its text), a margin inside the cell.
int InkIn(const QImage& image, const QRect& cell, const QColor& background, int margin) {
  int ink = 0;
  const QRect inner = cell.adjusted(margin, margin, -margin, -margin);
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
              std::abs(c.blue() - background.blue()) >
          60)
        ++ink;
    }
  return ink;
}

class Counter : public _DMirrelEvents {
 public:
  void Click() override { ++raised; }
  void KeyPress(int16_t*) override { ++raised; }
  int raised = 0;
};

class MirrelCtrlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "labelcontrol_widget_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  }

  void SetUp() override {
    host_ = std::make_unique<QWidget>();
    host_->setWindowTitle("Label");
    control_ = CreateMirrelControl(kMirrelProgId, host_.get());
    ASSERT_NE(control_, nullptr);
    control_->move(8, 8);
    host_->resize(control_->width() + 16, control_->height() + 16);
    host_->show();
    host_->activateWindow();
    control_->setFocus();
    QCoreApplication::processEvents();
  }
  void TearDown() override { host_.reset(); }

  QPoint CentreOf(int item) const { return control_->ItemRect(item).center(); }
  const LabelList& List() const { return *control_->Model().List(); }

  // Saves a picture of the control in the build folder and checks that every character
  // that is no blank, and every code of the hex row, shows on its cell.
  QImage Picture(const char* file) {
    const QImage image = control_->grab().toImage();
    EXPECT_FALSE(image.isNull());
    const char* build = std::getenv("VYD_BUILD_DIR");
    EXPECT_NE(build, nullptr);
    if (build) {
      EXPECT_TRUE(image.save(QString::fromStdString((fs::path(build) / file).string()), "PNG"));
    }
    const LabelList& list = List();
    const QColor back = control_->palette().color(QPalette::Base);
    const QColor fore = control_->palette().color(QPalette::Text);
    for (size_t item = 0; item < list.ItemCount(); ++item) {
      const QRect cell = control_->ItemRect(static_cast<int>(item));
      if (cell.isEmpty()) continue;
      const LabelCharacter& c = list.At(list.CharacterOf(item));
      if (!list.IsHexItem(item) && c.code == kSpaceCode) continue;
      EXPECT_GT(InkIn(image, cell, c.selected ? fore : back, list.ColumnWidth() > 12 ? 3 : 1), 0)
          << file << ": item " << item << " shows nothing";
    }
    return image;
  }

  std::unique_ptr<QWidget> host_;
  CMirrelCtrl* control_ = nullptr;
};

TEST_F(MirrelCtrlTest, TypingInInsertMode) {
  EXPECT_TRUE(control_->InsertMode());
  Type(control_, "ABC");
  EXPECT_EQ(control_->GetLabel(), "ABC" + Spaces(13));
  EXPECT_EQ(control_->CaretIndex(), 6);
  Press(control_, Qt::Key_Home);
  Type(control_, "x");
  EXPECT_EQ(control_->GetLabel(), "xABC" + Spaces(12));
  Press(control_, Qt::Key_Insert);
  EXPECT_FALSE(control_->InsertMode());
  Type(control_, "yz");
  EXPECT_EQ(control_->GetLabel(), "xyzC" + Spaces(12));
}

TEST_F(MirrelCtrlTest, HexEntry) {
  Press(control_, Qt::Key_Down);  // to the first character's hex item
  ASSERT_EQ(control_->CaretIndex(), 1);
  Type(control_, "4");
  EXPECT_EQ(control_->GetHexLabel().substr(0, 2), "04");
  Press(control_, Qt::Key_Right);  // swallowed during the entry
  EXPECT_EQ(control_->CaretIndex(), 1);
  Type(control_, "1");
  EXPECT_EQ(control_->GetHexLabel(), "41" + Twenties(15));
  EXPECT_EQ(control_->GetLabel(), "A" + Spaces(15));
  EXPECT_EQ(control_->CaretIndex(), 3);  // the second character's hex item
  Type(control_, "1");                   // no first digit: the code becomes 0
  EXPECT_EQ(control_->GetHexLabel(), "4100" + Twenties(14));
  EXPECT_EQ(control_->CaretIndex(), 3);
  Type(control_, "2a");
  EXPECT_EQ(control_->GetHexLabel(), "412A" + Twenties(14));
  EXPECT_EQ(control_->CaretIndex(), 5);
}

TEST_F(MirrelCtrlTest, BackspaceOnTheSecondCharacter) {
  control_->SetHexLabel("41424344" + Twenties(11) + "5A");
  Press(control_, Qt::Key_Right);
  ASSERT_EQ(control_->CaretIndex(), 2);
  Press(control_, Qt::Key_Backspace, QStringLiteral("\b"));
  EXPECT_EQ(control_->GetLabel(), "BCD" + Spaces(11) + "Z ");
  EXPECT_EQ(control_->CaretIndex(), 0);
  // Delete (whose text is DEL on some keyboards) removes and types nothing
  Press(control_, Qt::Key_Delete, QString(QChar(0x7F)));
  EXPECT_EQ(control_->GetLabel(), "CD" + Spaces(11) + "Z  ");
  EXPECT_EQ(control_->CaretIndex(), 0);
}

TEST_F(MirrelCtrlTest, ControlSpaceMarksSpaceWrites) {
  control_->SetHexLabel("414243");
  Press(control_, Qt::Key_Control, {}, Qt::ControlModifier);
  Press(control_, Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
  EXPECT_EQ(control_->GetSelctedChars(), 0x8000);
  EXPECT_EQ(control_->GetLabel(), "ABC" + Spaces(13));
  EXPECT_EQ(control_->GetShortLabel(), "A");

  control_->SetSelctedChars(0);
  Press(control_, Qt::Key_Right);
  Press(control_, Qt::Key_Space, QStringLiteral(" "));
  EXPECT_EQ(control_->GetLabel(), "A BC" + Spaces(12));
  EXPECT_EQ(control_->GetSelctedChars(), 0);
  EXPECT_EQ(control_->CaretIndex(), 4);
}

TEST_F(MirrelCtrlTest, ANinthClickIsRefused) {
  control_->SetHexLabel("4142434445464748494A4B4C4D4E4F50");
  for (int c = 0; c < 9; ++c) Click(control_, CentreOf(2 * c + (c % 2)));  // character and hex row in turn
  EXPECT_EQ(control_->GetSelctedChars(), 0xFF00);
  EXPECT_EQ(control_->GetShortLabel(), "ABCDEFGH");
  EXPECT_FALSE(List().At(8).selected);
  EXPECT_EQ(control_->CaretIndex(), 16);
  Click(control_, CentreOf(5));  // the hex item of a marked character unmarks it
  EXPECT_EQ(control_->GetShortLabel(), "ABDEFGH");
  Click(control_, CentreOf(16));
  EXPECT_EQ(control_->GetShortLabel(), "ABDEFGHI");
  EXPECT_EQ(control_->GetUnicodeShortLabel(), u"ABDEFGHI");
}

// The click that brings the focus into the label only puts the caret there: the operator
// clicks into an empty label to type into it, and no character that he did not mark may
// join the short label (it would travel along as he types). With the focus in the
// control, a click marks.
TEST_F(MirrelCtrlTest, TheClickThatFocusesTheLabelMarksNothing) {
  auto* other = new QLineEdit(host_.get());
  other->move(8, control_->height() + 16);
  host_->resize(host_->width(), control_->height() + 24 + other->sizeHint().height());
  other->show();
  other->setFocus();
  QCoreApplication::processEvents();
  ASSERT_FALSE(control_->hasFocus());
  OperatorClick(control_, CentreOf(0));
  EXPECT_TRUE(control_->hasFocus());
  EXPECT_EQ(control_->CaretIndex(), 0);
  EXPECT_EQ(control_->GetSelctedChars(), 0);
  Picture("mirrel_focus_click.png");
  Type(control_, "News");
  EXPECT_EQ(control_->GetLabel(), "News" + Spaces(12));
  EXPECT_EQ(control_->GetSelctedChars(), 0);
  EXPECT_EQ(control_->GetShortLabel(), "");
  Picture("mirrel_focus_click_typed.png");
  // with the focus in the control a click marks
  OperatorClick(control_, CentreOf(0));
  EXPECT_EQ(control_->GetSelctedChars(), 0x8000);
  // the focus elsewhere and back by a click on the third character (its hex item): the
  // caret goes there, the marks stay; the next click marks it
  other->setFocus();
  QCoreApplication::processEvents();
  OperatorClick(control_, CentreOf(5));
  EXPECT_EQ(control_->CaretIndex(), 5);
  EXPECT_EQ(control_->GetSelctedChars(), 0x8000);
  OperatorClick(control_, CentreOf(5));
  EXPECT_EQ(control_->GetSelctedChars(), 0xA000);
  // the focus that came by the keyboard: the first click marks (the fourth character)
  other->setFocus();
  QCoreApplication::processEvents();
  control_->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  OperatorClick(control_, CentreOf(6));
  EXPECT_EQ(control_->GetSelctedChars(), 0xB000);
  EXPECT_EQ(control_->GetShortLabel(), "Nws");
}

TEST_F(MirrelCtrlTest, MaskOfAllCharactersReadsBackTheFirstEight) {
  control_->SetHexLabel("4142434445464748494A4B4C4D4E4F50");
  control_->SetSelctedChars(0xFFFF);
  EXPECT_EQ(control_->GetSelctedChars(), 0xFF00);
  // marked cells are drawn in BackColor on ForeColor
  const QImage image = control_->grab().toImage();
  const QColor back = control_->palette().color(QPalette::Base);
  const QColor fore = control_->palette().color(QPalette::Text);
  for (int c = 0; c < 16; ++c) {
    for (int row = 0; row < 2; ++row) {
      const QRect cell = control_->ItemRect(2 * c + row);
      EXPECT_EQ(image.pixelColor(cell.left() + 2, cell.top() + 3), c < 8 ? fore : back) << c;
    }
  }
  // drawn into bounds of another size, the drawing is scaled to them
  QImage twice(control_->size() * 2, QImage::Format_RGB32);
  twice.fill(Qt::red);
  {
    QPainter painter(&twice);
    control_->OnDraw(painter, twice.rect());
  }
  for (int c : {0, 7, 8, 15}) {
    const QRect cell = control_->ItemRect(2 * c + 1);
    EXPECT_EQ(twice.pixelColor(2 * cell.left() + 4, 2 * cell.top() + 6), c < 8 ? fore : back) << c;
  }
  EXPECT_NE(twice.pixelColor(twice.width() - 5, twice.height() - 5), QColor(Qt::red));  // the bounds are filled
}

TEST_F(MirrelCtrlTest, ShowHexcodeOffAndOn) {
  control_->SetHexLabel("52616469");
  control_->SetSelctedChars(0xF000);
  control_->SetShowHexcode(false);
  EXPECT_EQ(control_->GetHexLabel(), "52616469" + Twenties(12));
  EXPECT_EQ(control_->GetSelctedChars(), 0);
  EXPECT_EQ(control_->ItemRect(0).width(), control_->GetFontSize());  // one item per character
  EXPECT_FALSE(control_->ItemRect(15).isEmpty());
  EXPECT_TRUE(control_->ItemRect(16).isEmpty());
  Click(control_, CentreOf(1));
  EXPECT_EQ(control_->GetShortLabel(), "a");
  control_->SetShowHexcode(true);
  EXPECT_EQ(control_->GetLabel(), "Radi" + Spaces(12));
  EXPECT_EQ(control_->GetSelctedChars(), 0);
  EXPECT_EQ(control_->ItemRect(0).width(), 2 * control_->GetFontSize());
  EXPECT_EQ(control_->ItemRect(1).top(), control_->ItemRect(0).bottom() + 1);
}

TEST_F(MirrelCtrlTest, WithoutAWindow) {
  CMirrelCtrl bare;
  EXPECT_FALSE(bare.HasControlWindow());
  EXPECT_EQ(bare.GetHexLabel(), Twenties(16));
  EXPECT_EQ(bare.GetLabel(), "");
  EXPECT_EQ(bare.GetUnicodeLabel(), u"");
  EXPECT_EQ(bare.GetSelctedChars(), 0);
  EXPECT_EQ(bare.CaretIndex(), -1);
  EXPECT_TRUE(bare.toolTip().isEmpty());
  bare.SetHexLabel("4142");
  Type(&bare, "AB");
  EXPECT_EQ(bare.GetHexLabel(), Twenties(16));

  // shown without a window it paints its preview and takes its initial extent
  bare.resize(50, 50);
  bare.show();
  EXPECT_FALSE(bare.grab().isNull());  // paints it
  QCoreApplication::processEvents();
  EXPECT_EQ(bare.size(), QSize(325, 49));
  EXPECT_TRUE(bare.IsModified());
  const QImage image = bare.grab().toImage();
  const char* build = std::getenv("VYD_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  EXPECT_TRUE(image.save(QString::fromStdString((fs::path(build) / "mirrel_preview.png").string()), "PNG"));
  const QColor back = bare.palette().color(QPalette::Base);
  for (int c = 0; c < 16; ++c) {
    const QRect top(2 + 20 * c, 2, 20, 20);
    if (c != 6 && c != 9 && c != 15) {  // "Mirrel to build ": blanks at 6, 9 and 15
      EXPECT_GT(InkIn(image, top, back, 3), 0) << c;
    }
    EXPECT_GT(InkIn(image, top.translated(0, 20), back, 3), 0) << c;
  }

  bare.CreateControlWindow();
  EXPECT_EQ(bare.GetLabel(), Spaces(16));
  bare.DestroyControlWindow();
  EXPECT_EQ(bare.GetLabel(), "");
}

TEST_F(MirrelCtrlTest, ToolTip) {
  EXPECT_EQ(control_->toolTip(), "Here you can spezify the label ! Select the shortlabel with mouse !");
  control_->SetShowToolTip(false);
  EXPECT_TRUE(control_->toolTip().isEmpty());
  control_->SetToolTipText("Mark the short label \xE4");
  EXPECT_TRUE(control_->toolTip().isEmpty());
  control_->SetShowToolTip(true);
  EXPECT_EQ(control_->toolTip(), QString::fromUtf8("Mark the short label \u00E4"));
}

TEST_F(MirrelCtrlTest, KeysTheControlLeavesAlone) {
  control_->SetHexLabel("4142");
  Press(control_, Qt::Key_F1);  // help does nothing
  EXPECT_EQ(control_->GetHexLabel(), "4142" + Twenties(14));
  EXPECT_EQ(control_->CaretIndex(), 0);
  for (int key : {Qt::Key_Tab, Qt::Key_Escape, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(control_, &press);
    EXPECT_FALSE(press.isAccepted()) << key;  // for the dialog
  }
  Press(control_, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);  // Control+A: a control code
  EXPECT_EQ(control_->GetHexLabel(), "4142" + Twenties(14));
  control_->SetEnabled(false);
  EXPECT_FALSE(control_->isEnabled());
  Type(control_, "Z");
  Click(control_, CentreOf(0));
  EXPECT_EQ(control_->GetHexLabel(), "4142" + Twenties(14));
  EXPECT_EQ(control_->GetSelctedChars(), 0);
}

TEST_F(MirrelCtrlTest, ALongLabelShowsWhatFitsAndFollowsTheCaret) {
  control_->SetLabelLength(300);
  EXPECT_EQ(control_->GetHexLabel().size(), 600u);
  EXPECT_EQ(control_->VisibleColumns(), 16u);
  EXPECT_FALSE(control_->ItemRect(32).isEmpty());  // the column partly shown
  EXPECT_TRUE(control_->ItemRect(34).isEmpty());
  Press(control_, Qt::Key_End);
  EXPECT_EQ(control_->CaretIndex(), 599);
  EXPECT_EQ(List().TopColumn(), 284u);
  EXPECT_TRUE(control_->rect().contains(control_->ItemRect(599)));
  Type(control_, "7e");
  EXPECT_EQ(control_->GetHexLabel().substr(598), "7E");
  EXPECT_FALSE(control_->grab().isNull());
}

TEST_F(MirrelCtrlTest, FontAndExtent) {
  EXPECT_EQ(control_->LabelFont().family(), "Lucida Sans Unicode");
  EXPECT_EQ(control_->LabelFont().pointSize(), 10);
  std::cout << "label font: " << QFontInfo(control_->LabelFont()).family().toStdString() << " at "
            << QFontInfo(control_->LabelFont()).pointSize() << " points\n";
  EXPECT_EQ(control_->size(), QSize(325, 49));
  control_->SetFontSize(14);
  EXPECT_EQ(control_->LabelFont().pointSize(), 14);
  control_->SetShowHexcode(false);
  EXPECT_EQ(control_->sizeHint(), QSize(16 * 14 + 5, 28 + 9));
}

TEST_F(MirrelCtrlTest, FactoryNamesAndEvents) {
  EXPECT_TRUE(IsMirrelControlName("MIRREL.MirrelCtrl.1"));
  EXPECT_TRUE(IsMirrelControlName("mirrel.mirrelctrl.1"));
  EXPECT_TRUE(IsMirrelControlName("{1b60a31b-59e0-11d3-9f5a-00e0292a1777}"));
  EXPECT_FALSE(IsMirrelControlName("MIRREL.MirrelPropPage.1"));
  EXPECT_FALSE(IsMirrelControlName("{1B60A319-59E0-11D3-9F5A-00E0292A1777}"));
  EXPECT_EQ(CreateMirrelControl("MIRREL.Other.1", host_.get()), nullptr);
  CMirrelCtrl* byId = CreateMirrelControl(kMirrelClassId, host_.get());
  ASSERT_NE(byId, nullptr);
  EXPECT_TRUE(byId->HasControlWindow());
  EXPECT_EQ(byId->parentWidget(), host_.get());
  std::unique_ptr<CMirrelPropPage> page(CreateMirrelPropPage("MIRREL.MirrelPropPage.1", byId));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Control(), byId);
  EXPECT_EQ(CreateMirrelPropPage(kMirrelProgId, byId), nullptr);

  // the events are there to connect to, and never raised
  auto counter = std::make_shared<Counter>();
  EXPECT_NE(control_->EventsConnectionPoint().Advise(counter), 0u);
  Type(control_, "Ab");
  Click(control_, CentreOf(4));
  Press(control_, Qt::Key_Backspace);
  EXPECT_EQ(counter->raised, 0);
}

TEST_F(MirrelCtrlTest, AboutBox) {
  std::string title;
  std::string text;
  QTimer::singleShot(0, [&] {
    auto* box = dynamic_cast<platform::Dialog*>(QApplication::activeModalWidget());
    if (!box) return;
    title = box->windowTitle().toStdString();
    EXPECT_EQ(box->TemplateId(), 1);
    box->EndDialog(platform::IDOK);
  });
  control_->AboutBox();
  EXPECT_EQ(title, "About Mirrel Control");
}

// The pictures of the control: with and without the hex row, a marked short label, the
// character sets 0 and 2.
TEST_F(MirrelCtrlTest, Pictures) {
  control_->SetHexLabel("526164696F2056616E6472656C20464D");  // "Radio Vandrel FM"
  control_->SetSelctedChars(0xFA03);                          // "Radio" "V" "FM"
  EXPECT_EQ(control_->GetShortLabel(), "RadioVFM");
  Press(control_, Qt::Key_Right);
  QCoreApplication::processEvents();
  Picture("mirrel_hex_row.png");

  control_->SetShowHexcode(false);
  control_->SetSelctedChars(0xFA03);
  host_->resize(control_->sizeHint() + QSize(16, 16));
  control_->resize(control_->sizeHint());
  Picture("mirrel_no_hex_row.png");

  control_->SetShowHexcode(true);
  control_->resize(control_->sizeHint());
  control_->SetHexLabel("245E607C808A8DA1A8ACADAFC0E2FEFF");
  control_->SetSelctedChars(0x0F00);
  Picture("mirrel_charset0.png");
  EXPECT_EQ(control_->GetUnicodeLabel(),
            u"\u00A4\u2015\u2016\u2503\u00E1\u00D1\u00DF\u03B1\u03C0\u2190\u2191\u2193\u00C1\u00C6\u0167\u00FF");

  control_->SetCharacterSet(2);
  control_->SetHexLabel("A0A1A2A3A4A5A6A7A8A9AA2041424344");
  control_->SetSelctedChars(0x001F);
  Picture("mirrel_charset2.png");
  EXPECT_EQ(control_->GetUnicodeLabel(),
            u"\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8\u05D9\u05E0 ABCD");
  EXPECT_EQ(control_->GetLabel(), std::string(11, '\xAE') + " ABCD");
}

}  // namespace
}  // namespace vyd::labelcontrol
