// The splash window and the wait box on the offscreen platform: the splash's geometry,
// what closes it and what does not, the wait box's text, bar, timer, Cancel and
// animation; pictures of both in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <string>

#include "common/QtText.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/controls/AnimateCtrl.h"
#include "mainprogram/ui/dialogs/SplashWnd.h"
#include "mainprogram/ui/dialogs/WaitAnimationDlg.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::mainprogram {
namespace {

using testing::PictureFile;
using testing::StandInFrame;

// Both positions, local and global, are the same point, as these tests look at the kind of event
// and not at the place. This one builds the event for a local variable.
QMouseEvent Press(Qt::MouseButton button, QEvent::Type type = QEvent::MouseButtonPress) {
  return QMouseEvent(type, QPointF(3, 3), QPointF(3, 3), button, button, Qt::NoModifier);
}
// The same press on the heap, for the table of cases that holds key events too and hands them all
// out as `QEvent`.
std::unique_ptr<QEvent> NewPress(Qt::MouseButton button, QEvent::Type type = QEvent::MouseButtonPress) {
  return std::make_unique<QMouseEvent>(type, QPointF(3, 3), QPointF(3, 3), button, button, Qt::NoModifier);
}

// The splash is driven through static functions, so its window, bitmap source, enabled flag and
// progress outlast a test. Each test must therefore begin by putting them back.
class Splash : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::MakeApplication(); }
  void SetUp() override {
    // Hiding comes first, so that setting the progress to 0 below only stores the value and
    // touches no window left over from before.
    CSplashWnd::HideSplashScreen();
    CSplashWnd::SetBitmapSource({});
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::SetSplashProgress(0, "");
    frame_.show();
    // The frame starts visible but disabled. A test can then see that closing the splash both
    // shows it and enables it again.
    frame_.setEnabled(false);
  }
  void TearDown() override {
    // The splash has to go before `frame_`, which it shows again on closing and which is destroyed
    // after this.
    CSplashWnd::HideSplashScreen();
    QApplication::processEvents();
  }
  QWidget frame_;
};

TEST_F(Splash, TheBarAndTheTextBoxOverTheBitmap) {
  struct Case {
    int w, h;
    QRect bar;  // left, top, width, height
  } cases[] = {
      {420, 300, QRect(70, 273, 280, 21)},
      {600, 400, QRect(100, 372, 400, 20)},
      {100, 320, QRect(16, 297, 67, 16)},  // from 320 on the bar is 5 % tall
      {100, 319, QRect(16, 290, 67, 22)},
  };
  // The expected numbers fit edges cut down to whole pixels: left at 1/6 and right at 5/6 of the
  // width, bottom at 98 % of the height, top at 91 %, or 93 % from 320 on. For 100x319 that gives
  // 16 to 83 and 290 to 312, hence width 67 and height 22.
  for (const Case& c : cases) EXPECT_EQ(CSplashWnd::ProgressBarRect(c.w, c.h), c.bar) << c.w << "x" << c.h;

  CSplashWnd::ShowSplashScreen(&frame_);
  CSplashWnd* splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->size(), QSize(420, 300));  // the bitmap's
  EXPECT_EQ(splash->ProgressBar()->geometry(), QRect(70, 273, 280, 21));
  EXPECT_EQ(platform::ControlIdOf(splash->ProgressBar()), 1175);
  EXPECT_EQ(splash->ProgressBar()->minimum(), 0);
  EXPECT_EQ(splash->ProgressBar()->maximum(), 100);
  // The text box has the bar's left edge and size and lies 42 pixels higher, two bar heights,
  // which leaves a gap of one bar height between them.
  EXPECT_EQ(splash->TextBox()->geometry(), QRect(70, 231, 280, 21));
  EXPECT_EQ(platform::ControlIdOf(splash->TextBox()), 1019);
  EXPECT_TRUE(splash->TextBox()->isReadOnly());
  EXPECT_TRUE(splash->isVisible());
  EXPECT_FALSE(frame_.isVisible());  // hidden under the splash
}

// The same click is sent at both values, so only the progress decides. At 61 a mouse move and a
// button release are tried first and must leave the splash open.
TEST_F(Splash, AClickAt50KeepsItAt61ClosesIt) {
  CSplashWnd::ShowSplashScreen(&frame_);
  CSplashWnd* splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  CSplashWnd::SetSplashProgress(50, "Setting standard values");
  EXPECT_EQ(splash->ProgressBar()->value(), 50);
  EXPECT_EQ(splash->TextBox()->toPlainText(), "Setting standard values");
  QMouseEvent left = Press(Qt::LeftButton);
  // The event is addressed to the frame here and to the splash further down; the return value is
  // false in both cases, whether the splash closes or not.
  EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&frame_, &left));
  EXPECT_EQ(CSplashWnd::Current(), splash);

  CSplashWnd::SetSplashProgress(61, "Requesting stored configs from ZUDE");
  QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), QPointF(4, 4), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QMouseEvent release = Press(Qt::LeftButton, QEvent::MouseButtonRelease);
  CSplashWnd::PreTranslateAppMessage(splash, &move);
  CSplashWnd::PreTranslateAppMessage(splash, &release);
  EXPECT_EQ(CSplashWnd::Current(), splash);
  // the event is still handled as usual: false
  EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(splash, &left));
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_TRUE(frame_.isVisible());
  EXPECT_TRUE(frame_.isEnabled());
}

// Any mouse button, a press on the window caption, a plain key and a key with Alt each close the
// splash. The table holds functions, so each event is made when its case runs.
TEST_F(Splash, WhatClosesItAbove60) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QEvent>()> event;
  } cases[] = {
      {"left", [] { return NewPress(Qt::LeftButton); }},
      {"right", [] { return NewPress(Qt::RightButton); }},
      {"middle", [] { return NewPress(Qt::MiddleButton); }},
      {"caption", [] { return NewPress(Qt::LeftButton, QEvent::NonClientAreaMouseButtonPress); }},
      {"key", []() -> std::unique_ptr<QEvent> { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"); }},
      {"system key", []() -> std::unique_ptr<QEvent> { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier); }},
  };
  for (const Case& c : cases) {
    // The case before has enabled the frame by closing its splash, so it must be disabled again
    // for the check below to mean anything.
    frame_.setEnabled(false);
    CSplashWnd::ShowSplashScreen(&frame_);
    ASSERT_NE(CSplashWnd::Current(), nullptr) << c.what;
    CSplashWnd::SetSplashProgress(75, "Requesting stored FIG Files from ZUDE");
    std::unique_ptr<QEvent> e = c.event();
    CSplashWnd::PreTranslateAppMessage(&frame_, e.get());
    EXPECT_EQ(CSplashWnd::Current(), nullptr) << c.what;
    EXPECT_TRUE(frame_.isVisible()) << c.what;
    EXPECT_TRUE(frame_.isEnabled()) << c.what;
  }
}

TEST_F(Splash, At100ItClosesWithoutASplashTheValueIsKept) {
  CSplashWnd::ShowSplashScreen(&frame_);
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  CSplashWnd::SetSplashProgress(98, "Finishing check of curent state.");
  EXPECT_NE(CSplashWnd::Current(), nullptr);
  // 98 leaves the splash open and 100 closes it without any input, with the same effect on the
  // frame as a click.
  CSplashWnd::SetSplashProgress(100, "Finishing initialization");
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_TRUE(frame_.isVisible());
  EXPECT_TRUE(frame_.isEnabled());

  // without a splash only the value is stored
  frame_.setEnabled(false);
  CSplashWnd::SetSplashProgress(42, "Nelo loaded");
  CSplashWnd::SetSplashProgress(100, "Finishing initialization");
  EXPECT_EQ(CSplashWnd::SplashProgress(), 100);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  // The frame stays disabled: it is the closing of a splash that enables it, not the value 100 as
  // such.
  EXPECT_FALSE(frame_.isEnabled());
  // a splash made later shows the stored value
  CSplashWnd::SetSplashProgress(48, "COM port(s) initialized");
  CSplashWnd::ShowSplashScreen(&frame_);
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  EXPECT_EQ(CSplashWnd::Current()->ProgressBar()->value(), 48);
}

// Three reasons for no new splash: switched off, one already open, no bitmap. Since a splash hides
// its frame, each refusal must also leave the frame's visibility alone.
TEST_F(Splash, DisabledSecondOrWithoutItsBitmap) {
  CSplashWnd::EnableSplashScreen(false);
  CSplashWnd::ShowSplashScreen(&frame_);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_TRUE(frame_.isVisible());

  CSplashWnd::EnableSplashScreen(true);
  CSplashWnd::ShowSplashScreen(&frame_);
  CSplashWnd* first = CSplashWnd::Current();
  ASSERT_NE(first, nullptr);
  QWidget other;
  other.show();
  CSplashWnd::ShowSplashScreen(&other);  // a second one: nothing
  EXPECT_EQ(CSplashWnd::Current(), first);
  EXPECT_TRUE(other.isVisible());
  CSplashWnd::HideSplashScreen();
  CSplashWnd::HideSplashScreen();  // none left: nothing

  // bitmap 120 missing: no splash, and the frame is left as it is
  CSplashWnd::SetBitmapSource([](int) { return QPixmap(); });
  QWidget hidden;
  CSplashWnd::ShowSplashScreen(&hidden);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_FALSE(hidden.isVisible());
  CSplashWnd::ShowSplashScreen(&frame_);
  EXPECT_TRUE(frame_.isVisible());
}

TEST_F(Splash, Picture) {
  CSplashWnd::ShowSplashScreen(&frame_);
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  CSplashWnd::SetSplashProgress(42, "Nelo loaded");
  // Lets pending layout and paint events run before the window is grabbed.
  QApplication::processEvents();
  const auto file = PictureFile("mainprogram_splash.png");
  EXPECT_TRUE(CSplashWnd::Current()->grab().save(QString::fromStdString(file.string()), "PNG"));
}

class WaitBox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::MakeApplication(); }
  std::string Text(CWaitAnimationDlg& box) { return platform::GetWindowText(box.GetDlgItem(IDC_WAIT_TEXT)); }
  StandInFrame frame_;
};

TEST_F(WaitBox, FillsInTenTicksAndStaysFull) {
  CWaitAnimationDlg box(&frame_);
  EXPECT_EQ(box.Template().id, 188);
  EXPECT_EQ(box.Template().caption, "Please Wait");
  // The arguments are a number handed back on Cancel, the seconds that fill the bar, the text, the
  // unit and whether Cancel is hidden. This text has no place for the time, so 10 and "seconds" do
  // not appear in it.
  box.Show(0, 10, IDS_CLOSING, "seconds", true);
  ASSERT_TRUE(box.IsOpen());
  EXPECT_EQ(box.windowTitle(), "Please Wait");
  EXPECT_EQ(Text(box), "Closing the Service Controller Software\n\nPlease wait.");
  // the main frame's box: no Cancel to be seen
  ASSERT_NE(box.GetDlgItem(platform::IDCANCEL), nullptr);
  EXPECT_FALSE(box.GetDlgItem(platform::IDCANCEL)->isVisible());
  QProgressBar* bar = box.ProgressBar();
  EXPECT_EQ(platform::ControlIdOf(bar), 1190);
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 10);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(box.Animation()->IsPlaying());
  EXPECT_EQ(platform::ControlIdOf(box.Animation()), 1189);
  EXPECT_EQ(box.Animation()->FrameCount(), 16);

  // The timer handler is called directly, so the test need not wait for real ticks.
  for (int tick = 1; tick <= 10; ++tick) {
    box.OnTimer(kWaitTimerId);
    EXPECT_EQ(bar->value(), tick);
  }
  box.OnTimer(kWaitTimerId);
  box.OnTimer(kWaitTimerId);
  // After 12 ticks the bar stands at its maximum of 10, while the elapsed count goes on to 12. The
  // two must not be taken for the same value.
  EXPECT_EQ(bar->value(), 10);
  EXPECT_EQ(box.Elapsed(), 12);
  box.OnTimer(4711);  // another timer
  EXPECT_EQ(box.Elapsed(), 12);

  box.Close();
  EXPECT_FALSE(box.IsOpen());
  EXPECT_FALSE(box.Animation()->IsPlaying());
  box.Close();  // not open: nothing
  // A tick arriving after the box has closed is no longer counted.
  box.OnTimer(kWaitTimerId);
  EXPECT_EQ(box.Elapsed(), 12);
}

// Here the text takes up the 90 and the unit. Cancel sends the message set beforehand to the
// frame's view, with the 5 from `Show` as its first parameter and 0 as the second, and then closes
// the box.
TEST_F(WaitBox, CancelReportsToTheFramesView) {
  CWaitAnimationDlg box(&frame_);
  box.SetCancelMessage(platform::WM_USER + 19);
  box.Show(5, 90, IDS_WAIT_INITIALIZATION, "seconds", false);
  EXPECT_EQ(Text(box),
            "Waiting for initialization and settings of the KORVA.\nIt takes up to 90 seconds.\nPlease wait.");
  EXPECT_TRUE(box.GetDlgItem(platform::IDCANCEL)->isVisible());
  EXPECT_EQ(box.ProgressBar()->maximum(), 90);
  ASSERT_TRUE(platform::driver::Click(&box, platform::IDCANCEL));
  EXPECT_EQ(frame_.viewMessages, (std::vector<StandInFrame::ViewMessage>{{platform::WM_USER + 19, 5, 0}}));
  EXPECT_FALSE(box.IsOpen());
  EXPECT_FALSE(box.Animation()->IsPlaying());
}

// Qt passes a parent's disabled state on to its children, so a box belonging to a disabled frame
// could be left with a dead Cancel button. The operator must still be able to stop the wait.
TEST_F(WaitBox, ADisabledFrameLeavesItsCancelWorking) {
  frame_.show();
  frame_.setEnabled(false);  // as during the device start-up
  CWaitAnimationDlg box(&frame_);
  box.SetCancelMessage(platform::WM_USER + 19);
  box.Show(4, 120, IDS_WAIT_MCI, "seconds", false);
  EXPECT_TRUE(box.isEnabled());
  ASSERT_TRUE(platform::driver::Click(&box, platform::IDCANCEL));
  EXPECT_EQ(frame_.viewMessages, (std::vector<StandInFrame::ViewMessage>{{platform::WM_USER + 19, 4, 0}}));
  // the frame enabled or disabled afterwards leaves the box as it is
  box.Show(4, 120, IDS_WAIT_MCI, "seconds", false);
  // The frame is already disabled, so it is enabled first; otherwise the second call would change
  // nothing and test nothing.
  frame_.setEnabled(true);
  frame_.setEnabled(false);
  EXPECT_TRUE(box.GetDlgItem(platform::IDCANCEL)->isEnabled());
  box.Close();
}

TEST_F(WaitBox, ShownAgainItStartsAnew) {
  CWaitAnimationDlg box(&frame_);
  box.Show(1, 20, IDS_WAIT_ENCODER_STATUS, "seconds", false);
  EXPECT_EQ(Text(box), "Waiting for the status of the encoders.\nIt takes not more than 20 seconds.");
  for (int i = 0; i < 3; ++i) box.OnTimer(kWaitTimerId);
  EXPECT_EQ(box.ProgressBar()->value(), 3);
  // The box is still open with 3 ticks counted. A second `Show` without `Close` must reset the
  // count and the bar and replace the maximum of 20 by 40.
  box.Show(2, 40, 4711, "seconds", true);  // a string the table lacks: the dialog's own text
  EXPECT_TRUE(box.IsOpen());
  EXPECT_EQ(box.Elapsed(), 0);
  EXPECT_EQ(box.ProgressBar()->value(), 0);
  EXPECT_EQ(box.ProgressBar()->maximum(), 40);
  EXPECT_EQ(Text(box), "please wait a moment");
  // Cancel without a cancel message only closes
  box.GetDlgItem(platform::IDCANCEL)->show();
  ASSERT_TRUE(platform::driver::Click(&box, platform::IDCANCEL));
  EXPECT_TRUE(frame_.viewMessages.empty());
  EXPECT_FALSE(box.IsOpen());

  // a box of no frame
  CWaitAnimationDlg lone;
  // A cancel message is set, but there is no frame to receive it; the click must still close the
  // box.
  lone.SetCancelMessage(platform::WM_USER + 19);
  lone.Show(0, 5, IDS_WAIT_MCI, "seconds", false);
  ASSERT_TRUE(platform::driver::Click(&lone, platform::IDCANCEL));
  EXPECT_FALSE(lone.IsOpen());
}

// The ticks put the bar at a visible part of its length, 30 of 90 and 4 of 10, and five animation
// steps move the picture on without waiting for its timer.
TEST_F(WaitBox, Pictures) {
  struct Case {
    const char* file;
    int stringId;
    int seconds;
    bool hideCancel;
    int ticks;
  } cases[] = {
      {"mainprogram_wait_initialization.png", IDS_WAIT_INITIALIZATION, 90, false, 30},
      {"mainprogram_wait_closing.png", IDS_CLOSING, 10, true, 4},
  };
  for (const Case& c : cases) {
    CWaitAnimationDlg box(&frame_);
    box.Show(0, c.seconds, c.stringId, "seconds", c.hideCancel);
    for (int i = 0; i < c.ticks; ++i) box.OnTimer(kWaitTimerId);
    for (int i = 0; i < 5; ++i) box.Animation()->Step();
    QApplication::processEvents();
    EXPECT_TRUE(box.grab().save(QString::fromStdString(PictureFile(c.file).string()), "PNG")) << c.file;
    box.Close();
  }
}

}  // namespace
}  // namespace vyd::mainprogram
