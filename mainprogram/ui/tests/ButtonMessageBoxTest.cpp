// The main program's message box on the offscreen platform: its layout in dialog units
// (the narrowest message, equal buttons, margins), the ways it ends (buttons, Enter,
// Escape, the close box) and the six boxes of the program, each saved as a picture in
// the build folder; and the character cell of a window's dialog font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/controls/DialogCharSize.h"
#include "mainprogram/ui/dialogs/ButtonMessageBox.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {
namespace {

using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using testing::PictureFile;

// Sends a key press without a release straight to the widget. sendEvent returns after the event
// has been handled, so the caller can check the box on the next line, and the event may live on
// the stack.
void Key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(w, &press);
}

// Runs the box; `open` sees it open and must end it (a box still open afterwards ends
// with -99, so that a failing test never hangs).
int RunBox(CButtonMessageBox& box, const std::function<void(CButtonMessageBox&)>& open) {
  // The timer fires inside the event loop of DoModal. Capturing by reference is sound because
  // DoModal does not return before the box has ended; with the box as context, the call is dropped
  // if the box is gone.
  QTimer::singleShot(0, &box, [&box, &open] {
    open(box);
    // Skipped when the callback has ended the box, so its result is kept.
    if (box.IsRunning()) box.EndDialog(-99);
  });
  return box.DoModal();
}

QPushButton* ButtonOf(CButtonMessageBox& box, int id) { return platform::FindControlAs<QPushButton>(&box, id); }

// Five buttons with 100 as the default. Even the one with IDCANCEL has its cancel flag off, which
// leaves the box without a cancel button: the flag counts, not the id.
void LostConnectionBox(CButtonMessageBox& box) {
  box.SetTitle("No Connection to Service Multiplexer");
  box.SetRichText(true);
  box.SetMessage(IDS_NO_CONNECTION);
  box.SetIcon(IDI_EXCLAMATION);
  box.AddButton(100, true, false, " Retry ");
  box.AddButton(101, false, false, " Setup ");
  box.AddButton(103, false, false, " Baud Rate ");
  box.AddButton(102, false, false, " Offline ");
  box.AddButton(IDCANCEL, false, false, " Cancel ");
}

// Here IDCANCEL does carry the cancel flag, and IDYES is the default. Escape and Enter thus end
// this box with different results.
void NewFigFileBox(CButtonMessageBox& box) {
  box.SetTitle("Create new FIG File");
  box.SetRichText(true);
  box.SetMessage(IDS_NEW_FIG_FILE);
  box.SetIcon(IDI_QUESTION);
  box.AddButton(IDYES, true, false, " Static ");
  box.AddButton(IDNO, false, false, " Conditional ");
  box.AddButton(IDCANCEL, false, true, " Cancel ");
}

class ButtonBox : public ::testing::Test {
 protected:
  // Qt needs the application object before the first widget is made.
  static void SetUpTestSuite() { testing::MakeApplication(); }
};

TEST_F(ButtonBox, OneWordIsAsWideAsItsButtons) {
  CButtonMessageBox box;
  box.SetMessageText("Done");
  box.AddButton(IDOK, true, false, "OK");
  box.AddButton(IDCANCEL, false, true, "Cancel");
  EXPECT_EQ(RunBox(box,
                   [](CButtonMessageBox& b) {
                     const CButtonMessageBox::Layout& l = b.GetLayout();
                     ASSERT_EQ(l.buttons.size(), 2u);
                     // QRect::right() is the last pixel inside, hence the + 1: a button at 10 with
                     // width 50 has right() 59 and ends before 60.
                     const int row = l.buttons[1].right() + 1 - l.buttons[0].left();
                     // The message is narrower than the row of buttons, so the row sets the width.
                     // Each margin is converted by itself, since converting 20 units at once can
                     // round to another number of pixels.
                     EXPECT_EQ(l.client.width(), row + b.ToPixelsX(10) + b.ToPixelsX(10));
                     EXPECT_LT(l.message.width(), row);
                     EXPECT_EQ(l.message.top(), b.ToPixelsY(10));
                     // From top to bottom: margin of 10 units, message, gap of 7, buttons, margin
                     // of 7.
                     EXPECT_EQ(l.client.height(), b.ToPixelsY(10) + l.message.height() + b.ToPixelsY(7) +
                                                      l.buttons[0].height() + b.ToPixelsY(7));
                     EXPECT_EQ(b.size(), l.client);
                     EXPECT_EQ(b.windowTitle(), "Mavrok");  // the application's name by default
                     Key(&b, Qt::Key_Return);
                   }),
            IDOK);
}

TEST_F(ButtonBox, FiveButtonsOfOneSizeAndABoxThatOnlyAButtonEnds) {
  CButtonMessageBox box;
  LostConnectionBox(box);
  // The layout is checked from within the callback, while the box is open.
  const int result = RunBox(box, [](CButtonMessageBox& b) {
    const CButtonMessageBox::Layout& l = b.GetLayout();
    ASSERT_EQ(l.buttons.size(), 5u);
    // Measured with the box's own font, as the expected sizes depend on it.
    const QFontMetrics fm(b.font());
    int widest = 0, tallest = 0;
    for (const char* t : {" Retry ", " Setup ", " Baud Rate ", " Offline ", " Cancel "}) {
      widest = std::max(widest, fm.size(Qt::TextSingleLine, t).width());
      tallest = std::max(tallest, fm.size(Qt::TextSingleLine, t).height());
    }
    // All buttons share the size of the largest caption. The width is the widest text, but at
    // least 40 units, plus 7 units on each side; the height adds 4 units above and below. The
    // blanks around the captions count as text.
    const QSize expected(std::max(widest, b.ToPixelsX(40)) + 2 * b.ToPixelsX(7), tallest + 2 * b.ToPixelsY(4));
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(l.buttons[i].size(), expected) << i;
      if (i) {
        // The gap excludes both edge pixels: with right() 59 and the next left 70 it is 70 - 59 -
        // 1 = 10 pixels.
        EXPECT_EQ(l.buttons[i].left() - l.buttons[i - 1].right() - 1, b.ToPixelsX(7)) << i;
      }
    }
    // the row centred, its bottom at the bottom margin
    const int row = l.buttons[4].right() + 1 - l.buttons[0].left();
    EXPECT_EQ(l.buttons[0].left(), (l.client.width() - row) / 2);
    EXPECT_EQ(l.buttons[0].bottom() + 1, l.client.height() - b.ToPixelsY(7));
    // the icon at the top left, the message right of it
    EXPECT_EQ(l.icon, QRect(b.ToPixelsX(10), b.ToPixelsY(10), 32, 32));
    EXPECT_GE(l.message.left(), l.icon.right() + b.ToPixelsX(10));

    // no cancel button: no close box; Escape, Ctrl+Break and the close request do nothing
    EXPECT_EQ(b.CancelId(), -1);
    EXPECT_FALSE(b.windowFlags() & Qt::WindowCloseButtonHint);
    Key(&b, Qt::Key_Escape);
    Key(&b, Qt::Key_Pause, Qt::ControlModifier);
    b.close();
    // Checked after all three attempts, so it fails if one of them ended the box.
    EXPECT_TRUE(b.IsRunning());
    // the default button has the focus; Enter on another button takes that one
    EXPECT_EQ(b.focusWidget(), ButtonOf(b, 100));
    // Button 100 stays the default, but the focused button wins, so the result is 102.
    ButtonOf(b, 102)->setFocus();
    Key(&b, Qt::Key_Return);
  });
  EXPECT_EQ(result, 102);
}

TEST_F(ButtonBox, WithACancelButtonEscapeAndTheCloseBoxCancel) {
  struct Case {
    const char* what;
    std::function<void(CButtonMessageBox&)> act;
    // The result the box must end with; each action ends the box by itself, or RunBox would return
    // -99.
    int result;
  } cases[] = {
      {"Escape", [](CButtonMessageBox& b) { Key(&b, Qt::Key_Escape); }, IDCANCEL},
      {"Ctrl+Break", [](CButtonMessageBox& b) { Key(&b, Qt::Key_Pause, Qt::ControlModifier); }, IDCANCEL},
      {"close box", [](CButtonMessageBox& b) { b.close(); }, IDCANCEL},
      {"Enter", [](CButtonMessageBox& b) { Key(&b, Qt::Key_Enter); }, IDYES},
      {"a click", [](CButtonMessageBox& b) { ButtonOf(b, IDNO)->click(); }, IDNO},
  };
  for (const Case& c : cases) {
    // A new box for each case, so that no result or button carries over from the one before.
    CButtonMessageBox box;
    NewFigFileBox(box);
    EXPECT_EQ(RunBox(box,
                     [&c](CButtonMessageBox& b) {
                       EXPECT_TRUE(b.windowFlags() & Qt::WindowCloseButtonHint) << c.what;
                       c.act(b);
                     }),
              c.result)
        << c.what;
  }
}

TEST_F(ButtonBox, ADisabledOwnerLeavesTheBoxWorking) {
  // Declared before the box, so that the owner outlives it.
  QWidget mainWindow;
  mainWindow.resize(800, 500);
  mainWindow.show();
  CButtonMessageBox box(&mainWindow);
  LostConnectionBox(box);
  EXPECT_EQ(box.Owner(), &mainWindow);
  EXPECT_EQ(RunBox(box,
                   [&mainWindow](CButtonMessageBox& b) {
                     // Disabled while the box is running. The box and its buttons must stay
                     // usable, as nothing else could end it.
                     mainWindow.setEnabled(false);  // as during the device start-up
                     EXPECT_TRUE(b.isEnabled());
                     EXPECT_TRUE(ButtonOf(b, 101)->isEnabled());
                     // centred over the owner
                     EXPECT_EQ(b.geometry().center().x() / 4, mainWindow.frameGeometry().center().x() / 4);
                     ButtonOf(b, 101)->click();
                   }),
            101);
}

TEST_F(ButtonBox, WithoutADefaultEnterDoesNothing) {
  CButtonMessageBox box;
  box.SetMessageText("Which one?");
  box.AddButton(3, false, false, "A");
  box.AddButton(4, false, false, "B");
  EXPECT_EQ(RunBox(box,
                   [](CButtonMessageBox& b) {
                     // Takes the focus off the buttons; otherwise Enter would press the focused
                     // one, as it does below with button 4.
                     b.setFocus();  // on no button
                     Key(&b, Qt::Key_Return);
                     EXPECT_TRUE(b.IsRunning());
                     ButtonOf(b, 4)->setFocus();
                     Key(&b, Qt::Key_Return);
                   }),
            4);
}

TEST_F(ButtonBox, ALongMessageTakesTheNarrowestWidthOfItsHeight) {
  std::string text;
  // 40 times 39 characters, 1560 in all, far too long for one line, so the box has to wrap it. The
  // blank at the end is part of the text compared below.
  for (int i = 0; i < 40; ++i) text += "The Service Multiplexer answers slowly ";
  CButtonMessageBox box;
  box.SetMessageText(text);
  box.AddButton(IDOK, true, true, " OK ");
  RunBox(box, [&text](CButtonMessageBox& b) {
    const CButtonMessageBox::Layout& l = b.GetLayout();
    const int width = l.message.width() - 2;  // the control is 2 pixels wider than measured
    // The height at half the screen width is the reference. The box then looks for the smallest
    // width that still needs no more height.
    const int height = b.MessageHeightAt(l.screenWidth / 2);
    EXPECT_EQ(l.message.height(), height);
    EXPECT_EQ(b.MessageHeightAt(width), height);
    // One pixel less pushes the text onto a further line, which proves that the width is the
    // narrowest.
    EXPECT_GT(b.MessageHeightAt(width - 1), height);
    // Half the screen width itself is still allowed.
    EXPECT_LT(width, l.screenWidth / 2 + 1);
    // the whole text is in the control, wrapped, without scrolling
    auto* edit = b.findChild<QTextEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(FromQString(edit->toPlainText()), text);
    Key(&b, Qt::Key_Escape);
  });
  // The single button is both default and cancel button, so Escape ends the box with its id, IDOK.
  EXPECT_EQ(box.Result(), IDOK);
}

TEST_F(ButtonBox, MessagesButtonsAndIconsFromTheProgram) {
  CButtonMessageBox box;
  EXPECT_TRUE(box.SetMessage(IDS_CONNECTION_LOST));
  const std::string before = box.Message();
  // An unknown id is refused and leaves the earlier message in place.
  EXPECT_FALSE(box.SetMessage(1));
  EXPECT_EQ(box.Message(), before);
  EXPECT_TRUE(box.FormatMessage(IDS_PORTS_NOT_FREE, 3, 4));
  // In RTF the first blank after \b0 ends the control word, and the second one is text; hence the
  // two blanks before "and".
  EXPECT_NE(box.Message().find("\\b COM3\\b0  and \\b COM4\\b0"), std::string::npos);
  box.FormatMessageText("%d of %s", 2, "ten");
  EXPECT_EQ(box.Message(), "2 of ten");
  // Refused because the resource is not there yet; the same name works once it has been added.
  EXPECT_FALSE(box.SetMessageFromResource("NOTE", "RTF"));
  AddMavrokResource("NOTE", "RTF", "{\\rtf1 Port %d}");
  EXPECT_TRUE(box.FormatMessageFromResource("NOTE", "RTF", 7));
  EXPECT_EQ(box.Message(), "{\\rtf1 Port 7}");
  // Without arguments the text is taken as it is, so "%d" stays. The open box below therefore
  // shows "Port %d", with the RTF markup interpreted.
  EXPECT_TRUE(box.SetMessageFromResource("NOTE", "RTF"));
  EXPECT_EQ(box.Message(), "{\\rtf1 Port %d}");

  EXPECT_TRUE(box.SetIcon(IDI_QUESTION));
  EXPECT_FALSE(box.SetIcon(4711));
  EXPECT_TRUE(box.SetIconFromResource(120));
  EXPECT_FALSE(box.SetIconFromResource(4711));

  box.SetRichText(true);
  box.SetIcon(IDI_EXCLAMATION);
  box.AddButton(IDS_CLOSING, true, false, -1);  // the id as string id
  // The caption can come from another string id than the button's own: this button returns
  // IDCANCEL but shows the text of IDR_SCHEDULER_TYPE.
  box.AddButton(IDCANCEL, false, true, IDR_SCHEDULER_TYPE);
  RunBox(box, [](CButtonMessageBox& b) {
    EXPECT_EQ(FromQString(ButtonOf(b, IDS_CLOSING)->text()), *LoadMavrokString(IDS_CLOSING));
    EXPECT_EQ(FromQString(ButtonOf(b, IDCANCEL)->text()), *LoadMavrokString(IDR_SCHEDULER_TYPE));
    EXPECT_EQ(FromQString(b.findChild<QTextEdit*>()->toPlainText()), "Port %d");
    EXPECT_EQ(b.GetLayout().icon.size(), QSize(32, 32));
    ButtonOf(b, IDCANCEL)->click();
  });
  EXPECT_EQ(box.Result(), IDCANCEL);
}

// The six boxes of the program, as the document and the view open them.
TEST_F(ButtonBox, TheProgramsBoxes) {
  // The fields follow the order of the parameters of AddButton.
  struct Button {
    int id;
    bool isDefault, isCancel;
    const char* text;
  };
  struct Case {
    const char* file;
    const char* title;  // "" the application's name
    int message;
    // Values for the number places in the message. Both are passed each time, and those without a
    // place are ignored: {2, 0} gives "COM2", {1, 2} gives "COM1 and COM2".
    int args[2];
    int icon;  // 0 none
    std::vector<Button> buttons;
    const char* shows;  // a part of the text the box must show
  } cases[] = {
      {"mainprogram_box_7020.png", "No Connection to Service Multiplexer", IDS_NO_CONNECTION, {}, IDI_EXCLAMATION,
       {{100, true, false, " Retry "}, {101, false, false, " Setup "}, {103, false, false, " Baud Rate "},
        {102, false, false, " Offline "}, {IDCANCEL, false, false, " Cancel "}},
       "-> Press \"Offline\" to start the Mavrok"},
      {"mainprogram_box_7030.png", "No Connection to Service Multiplexer", IDS_CONNECTION_LOST, {}, IDI_QUESTION,
       {{IDYES, true, false, " Yes "}, {IDNO, false, false, " No "}, {IDCANCEL, false, false, " Cancel "}},
       "Try connecting to ZUDE again without changing the configuration ?"},
      {"mainprogram_box_7015.png", "Create new FIG File", IDS_NEW_FIG_FILE, {}, IDI_QUESTION,
       {{IDYES, true, false, " Static "}, {IDNO, false, false, " Conditional "}, {IDCANCEL, false, true, " Cancel "}},
       "Should the new FIG File be a static or conditional FIG File ?"},
      {"mainprogram_box_7019.png", "Reconfiguring in a different profile!", IDS_OTHER_PROFILE, {}, IDI_EXCLAMATION,
       {{IDNO, true, true, " OK "}},
       "is not defined in the current profile"},
      {"mainprogram_box_7024.png", "", IDS_PORT_NOT_FREE, {2, 0}, 0, {{IDOK, true, false, "OK"}},
       "The COM Port COM2 is not free."},
      {"mainprogram_box_7031.png", "", IDS_PORTS_NOT_FREE, {1, 2}, 0, {{IDOK, true, false, "OK"}},
       "The COM Ports COM1 and COM2 are not free."},
  };
  for (const Case& c : cases) {
    CButtonMessageBox box;
    // Left unset for an empty title, so that the default title is tested and not an empty one.
    if (*c.title) box.SetTitle(c.title);
    box.SetRichText(true);
    ASSERT_TRUE(box.FormatMessage(c.message, c.args[0], c.args[1])) << c.file;
    if (c.icon) box.SetIcon(c.icon);
    for (const Button& b : c.buttons) box.AddButton(b.id, b.isDefault, b.isCancel, b.text);
    // In each case the first button is the default one, so Enter must return its id.
    const int first = c.buttons.front().id;
    const int result = RunBox(box, [&c](CButtonMessageBox& b) {
      EXPECT_EQ(FromQString(b.windowTitle()), *c.title ? c.title : "Mavrok") << c.file;
      const std::string shown = FromQString(b.findChild<QTextEdit*>()->toPlainText());
      EXPECT_NE(shown.find(c.shows), std::string::npos) << c.file << ": " << shown;
      // Lets pending layout and paint events run before the picture is taken.
      QApplication::processEvents();
      EXPECT_TRUE(b.grab().save(QString::fromStdString(PictureFile(c.file).string()), "PNG")) << c.file;
      Key(&b, Qt::Key_Return);
    });
    EXPECT_EQ(result, first) << c.file;
  }
}

TEST(DialogCharSize, TheCharacterCellOfTheDialogFont) {
  testing::MakeApplication();
  for (int points : {8, 10, 14}) {
    QWidget window;
    window.setFont(QFont("Sans Serif", points));
    // Starting values that no font can have, so an output left untouched fails the test.
    int height = -1, width = -1;
    GetDialogCharSize(&window, height, width);
    const platform::DialogUnits units(window.font());
    EXPECT_EQ(height, QFontMetrics(window.font()).height()) << points;  // 8 vertical units
    EXPECT_EQ(width, units.BaseX()) << points;                         // 4 horizontal units
  }
  int height = 7, width = 9;
  // Without a window both outputs keep what the caller put in, so 7 and 9 must still be there.
  GetDialogCharSize(nullptr, height, width);
  EXPECT_EQ(height, 7);
  EXPECT_EQ(width, 9);
}

}  // namespace
}  // namespace vyd::mainprogram
