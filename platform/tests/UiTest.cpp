// Message boxes and the tray icon on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/QueuedCall.h"
#include "platform/Log.h"
#include "platform/LoggingMessageService.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/QtMessageService.h"
#include "platform/ui/TrayIcon.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::platform {
namespace {

// Gives the tests one QApplication and the Qt message pump. A process can have only one
// application object, so one made by another suite is reused. The argument variables are static
// because QApplication keeps referring to them after this function returns.
class Ui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "platform_ui_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
    QtMessagePump::Install();
  }
};

// What a box showed, and the button to press in it.
struct Seen {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  bool onTop = false;
};

// Looks for the box every few milliseconds, notes it, and presses the button (or Escape
// when press is NoButton).
void AnswerBox(Seen* seen, QMessageBox::StandardButton press) {
  // Must be set up before Show, which does not return until the box is answered: the timer fires
  // from the event loop that runs meanwhile. The Seen object must live until then, as the lambda
  // holds only its pointer.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, seen, press] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      // Everything is noted before the press, because the press ends the box.
      seen->title = box->windowTitle();
      seen->text = box->text();
      seen->icon = box->icon();
      seen->buttons = box->standardButtons();
      // A box may have no default button, and the null pointer then becomes NoButton.
      seen->defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
      seen->onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      if (press == QMessageBox::NoButton)
        box->reject();
      else
        box->button(press)->click();
      // The timer is stopped so it cannot answer a later box, and deleted later because this code
      // runs inside its own signal.
      timer->stop();
      timer->deleteLater();
      return;
    }
  });
  timer->start(5);
}

TEST_F(Ui, AQtBoxShowsTheTypeAndGivesTheButtonPressed) {
  QtMessageService boxes;
  // Pressed and default button differ in some rows, so an answer taken from the default would
  // show. With MB_ABORTRETRYIGNORE and MB_DEFBUTTON3 the default is the third button, Ignore,
  // while Retry is pressed and IDRETRY expected. Without a default flag the first button is the
  // default, as Yes is in the third row.
  struct Case {
    uint32_t type;
    QMessageBox::StandardButton press;
    int answer;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
  } cases[] = {
      {MB_OK | MB_ICONERROR, QMessageBox::Ok, IDOK, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical},
      {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::No, IDNO,
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, QMessageBox::Question},
      {MB_YESNOCANCEL, QMessageBox::NoButton, IDCANCEL, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::Yes, QMessageBox::NoIcon},
      {MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON3, QMessageBox::Retry, IDRETRY,
       QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Ignore, QMessageBox::Warning},
      {MB_RETRYCANCEL | MB_ICONINFORMATION, QMessageBox::Cancel, IDCANCEL, QMessageBox::Retry | QMessageBox::Cancel,
       QMessageBox::Retry, QMessageBox::Information},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Seen seen;
    AnswerBox(&seen, c.press);
    // The text goes in as single-byte characters, 0xDF and 0xFC, and must reach the box as
    // Unicode. The literal is split after \xFC because the f that follows would be read as another
    // hex digit.
    EXPECT_EQ(boxes.Show({"Pa\xDFwort wird gepr\xFC" "ft", "KORVA", c.type}), c.answer);
    EXPECT_EQ(seen.title, QString::fromUtf8("KORVA"));
    EXPECT_EQ(seen.text, QString::fromUtf8("Paßwort wird geprüft"));
    EXPECT_EQ(seen.buttons, c.buttons);
    EXPECT_EQ(seen.defaultButton, c.defaultButton);
    EXPECT_EQ(seen.icon, c.icon);
  }
  Seen seen;
  AnswerBox(&seen, QMessageBox::Ok);
  EXPECT_EQ(boxes.Show({"top", "Nelo", MB_OK | MB_TOPMOST}), IDOK);
  EXPECT_TRUE(seen.onTop);
}

TEST_F(Ui, ABoxAskedForOnAWorkerAppearsOnTheMainThread) {
  QtMessageService boxes;
  Seen seen;
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // The timer needs a thread that runs Qt's event loop, so its creation is posted to the main
    // thread. It is posted before Show, which blocks the worker until the box is answered.
    PostQueued(QCoreApplication::instance(), [&] { AnswerBox(&seen, QMessageBox::Yes); });
    answer = boxes.Show({"Download was successful", "KORVA", MB_YESNO});
    // Set last, so once the main thread sees it, the answer is stored.
    done = true;
  });
  // The main thread has to pump messages here: a plain join would block it while the worker waits
  // for a box that only this thread can show. The condition is a bare flag, hence the recheck
  // every 10 ms.
  EXPECT_EQ(WaitPumping([&] { return done.load(); }, 20000, {.recheckMs = 10}), WaitOutcome::Done);
  worker.join();
  EXPECT_EQ(answer.load(), IDYES);
  EXPECT_EQ(seen.text, QString("Download was successful"));
}

TEST_F(Ui, OffscreenProgramsLogTheirBoxes) {
  InstallMessageService();
  EXPECT_NE(dynamic_cast<LoggingMessageService*>(&CurrentMessageService()), nullptr);
  // The message service is shared by the whole process, so the installed one is taken out again
  // for the tests that follow.
  SetMessageService(nullptr);
}

TEST_F(Ui, WithoutATrayTheProgramGoesOnAndSaysSoOnce) {
  std::mutex m;
  std::vector<std::string> lines;
  // The sink locks because a log line may come from any thread.
  SetLogSink([&](LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> g(m);
    lines.push_back(line);
  });
  ASSERT_FALSE(TrayIcon::Available());
  TrayIcon first, second;
  first.SetToolTip("VYD Command Handler");
  first.SetIcon(QIcon());
  EXPECT_FALSE(first.Show());
  EXPECT_FALSE(second.Show());
  EXPECT_FALSE(first.Show());
  EXPECT_FALSE(first.Visible());
  first.ShowBalloon("Nelo", "running");
  first.Hide();
  // The sink refers to local variables, so it is removed before they go out of scope.
  SetLogSink(nullptr);
  std::lock_guard<std::mutex> g(m);
  // Three failed calls of Show on two icons leave a single line, so the notice is given once for
  // all icons, not once for each. The balloon and Hide add none either.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "the desktop has no notification area: the program runs without its tray icon");
}

}  // namespace
}  // namespace vyd::platform
