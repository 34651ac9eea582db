// Windows served by the Qt event loop of their thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/testing/HelperProcess.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::platform {
namespace {

using vyd::testing::HelperProcess;

// Tests share one application object and one installed pump. Each makes its own windows and ends
// the loop with PostQuitMessage, whose code Exec returns.
class QtPump : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QCoreApplication keeps references to argc and argv, so they are static and outlive this
    // function.
    static int argc = 1;
    static char name[] = "platform_qt_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // lives until the process ends
    QtMessagePump::Install();
  }
  // Runs the application's loop until a handler quits it (or the bound runs out: 1).
  static int Exec() {
    // Without this bound a message that is never served would hang the test. After 20 seconds Exec
    // returns 1, which no test here expects; the timer ends with this call if a handler quits
    // first.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(20000);
    return QCoreApplication::exec();
  }
};

TEST_F(QtPump, WindowsAreServedByTheQtEventLoop) {
  HelperProcess peer("winmsg_helper");
  ASSERT_EQ(peer.Line(), "ready");
  Window w;
  std::vector<WPARAM> got;
  bool sentServed = false;
  // The 300 posts and the one send may finish in either order, so both handlers check for the
  // other's part and the later one quits the loop.
  w.OnAnyMessage([&](const Message& m) -> LRESULT {
    if (m.message == WM_COMMAND) got.push_back(m.wParam);
    if (got.size() == 300 && sentServed) PostQuitMessage(0);
    return 0;
  });
  // a sent message does not queue behind the posted ones
  w.OnMessage(WM_USER + 1, [&](const Message& m) -> LRESULT {
    sentServed = true;
    if (got.size() == 300) PostQuitMessage(0);
    // The helper sends message 1025, which is WM_USER + 1 (1024 + 1), with lParam 1000, so its
    // answer must read 1001.
    return m.lParam + 1;
  });
  ASSERT_TRUE(w.Create("Mavrok"));
  peer.Command("post 300 Mavrok");
  peer.Command("send 1025 0 1000 Mavrok");
  // The loop runs before the helper's lines are read: its send is answered on this thread, so
  // waiting here for "sent" first would block both sides.
  EXPECT_EQ(Exec(), 0);
  EXPECT_EQ(peer.Line(), "posted 300");
  EXPECT_EQ(peer.Line(), "sending");
  EXPECT_EQ(peer.Line(), "sent Ok 1001");
  ASSERT_EQ(got.size(), 300u);
  // The posts carry 1 to 300 as wParam, so this finds a lost, doubled or reordered message.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i + 1);
}

TEST_F(QtPump, WindowTimersAndQtEventsTakeTurns) {
  Window w;
  int ticks = 0;
  bool qtTimer = false;
  w.OnTimer(1, [&] {
    // Quits only when both kinds of timer have fired. If one kept the other from running, Exec
    // would end with 1.
    if (++ticks >= 3 && qtTimer) PostQuitMessage(0);
  });
  ASSERT_TRUE(w.Create());
  w.SetTimer(1, 10);
  QTimer::singleShot(15, [&] { qtTimer = true; });
  EXPECT_EQ(Exec(), 0);
  EXPECT_GE(ticks, 3);
}

TEST_F(QtPump, WaitPumpingRunsTheQtLoop) {
  Window w;
  bool flag = false;
  w.OnCommand(1, [&](const Message&) -> LRESULT {
    flag = true;
    return 0;
  });
  ASSERT_TRUE(w.Create());

  bool qtFlag = false;
  // The condition turns true in a Qt timer, so the wait can only succeed if it runs Qt events and
  // not just window messages.
  QTimer::singleShot(10, [&] { qtFlag = true; });
  EXPECT_EQ(WaitPumping([&] { return qtFlag; }, 10000), WaitOutcome::Done);

  PostMessage(w.Handle(), WM_COMMAND, 1);
  EXPECT_EQ(WaitPumping([&] { return flag; }, 10000), WaitOutcome::Done);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitPumping([] { return false; }, 100), WaitOutcome::TimedOut);
  // the time-out counts in whole milliseconds of the tick count
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(99));

  // The handler moves the clock from 5 to 2005, so the 2000 ms time-out is reached without that
  // time really passing.
  ManualClock clock(5);
  w.OnCommand(2, [&](const Message&) -> LRESULT {
    clock.Advance(2000);
    return 0;
  });
  PostMessage(w.Handle(), WM_COMMAND, 2);
  EXPECT_EQ(WaitPumping([] { return false; }, 2000, {.clock = &clock}), WaitOutcome::TimedOut);

  // a condition that another thread makes true, looked at again every few milliseconds
  std::atomic<bool> other{false};
  // Setting the flag posts nothing that would wake the loop; recheckMs makes the wait look again
  // by itself.
  std::thread t([&] { other = true; });
  EXPECT_EQ(WaitPumping([&] { return other.load(); }, 10000, {.recheckMs = 10}), WaitOutcome::Done);
  t.join();
}

TEST_F(QtPump, AWorkersSendIsServedInsideANestedWait) {
  Window w;
  std::thread worker;
  std::atomic<bool> workerDone{false};
  SendResult sent;
  WaitOutcome nested = WaitOutcome::TimedOut;
  w.OnMessage(WM_USER + 1, [](const Message& m) -> LRESULT { return static_cast<LRESULT>(m.wParam) * 2; });
  w.OnCommand(32824, [&](const Message&) -> LRESULT {
    // Taken on the window's own thread and copied into the worker, which then needs no access to
    // the Window object.
    const WindowHandle self = w.Handle();
    worker = std::thread([&, self] {
      sent = SendMessageTimeout(self, WM_USER + 1, 21, 0, 10000);
      workerDone = true;
    });
    // This thread is still inside a handler, so the worker's send can only be answered from this
    // wait. Its 15 seconds exceed the send's 10, so even a send that times out lets the worker
    // finish first. The answer is 21 * 2 = 42.
    nested = WaitPumping([&] { return workerDone.load(); }, 15000, {.recheckMs = 20});
    PostQuitMessage(0);
    return 0;
  });
  ASSERT_TRUE(w.Create("Mavrok"));
  PostMessage(w.Handle(), WM_COMMAND, 32824);
  EXPECT_EQ(Exec(), 0);
  // The join comes before the checks because the worker writes the result they read.
  worker.join();
  EXPECT_EQ(nested, WaitOutcome::Done);
  EXPECT_TRUE(sent.Ok());
  EXPECT_EQ(sent.result, 42);
}

TEST_F(QtPump, AQuitInsideANestedWaitEndsItAndTheLoop) {
  Window w;
  WaitOutcome nested = WaitOutcome::Done;
  w.OnCommand(1, [&](const Message&) -> LRESULT {
    // Posted from inside the handler and served by the nested wait below. Its quit must end that
    // wait at once with Quitting, and still reach the outer loop, which returns 3.
    PostMessage(w.Handle(), WM_COMMAND, 2);
    nested = WaitPumping([] { return false; }, 10000);
    return 0;
  });
  w.OnCommand(2, [](const Message&) -> LRESULT {
    PostQuitMessage(3);
    return 0;
  });
  ASSERT_TRUE(w.Create());
  PostMessage(w.Handle(), WM_COMMAND, 1);
  EXPECT_EQ(Exec(), 3);
  EXPECT_EQ(nested, WaitOutcome::Quitting);
}

// A QThread that runs its own Qt loop gets its windows served there.
TEST_F(QtPump, AQThreadServesItsOwnWindows) {
  Event ready;
  WindowHandle h;
  std::atomic<bool> onThread{false};
  int loopResult = -1;
  // (the thread's end is told through an event as well: QThread's own join is out of the
  // thread sanitizer's sight)
  Event finished(Event::Kind::Manual);
  QThread* thread = QThread::create([&] {
    {
      // The inner scope destroys the window on the thread that created it, before the end is told.
      Window w;
      w.OnMessage(WM_USER + 1, [&](const Message&) -> LRESULT {
        onThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        return 5;
      });
      w.OnMessage(WM_CLOSE, [](const Message&) -> LRESULT {
        PostQuitMessage(4);
        return 0;
      });
      w.Create("Worker Window");
      // Written before ready is set and read by the test only after its wait, so the event orders
      // the two threads' access to the handle.
      h = w.Handle();
      ready.Set();
      loopResult = RunMessageLoop();
    }
    finished.Set();
  });
  thread->start();
  ASSERT_TRUE(ready.Wait(10000));
  SendResult r = SendMessageTimeout(FindWindow("Worker Window"), WM_USER + 1, 0, 0, 10000);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.result, 5);
  EXPECT_TRUE(onThread.load());
  // The close handler quits with 4, which ends the worker's loop and becomes loopResult.
  PostMessage(h, WM_CLOSE);
  EXPECT_TRUE(finished.Wait(10000));
  EXPECT_TRUE(thread->wait(10000));
  EXPECT_EQ(loopResult, 4);
  // Deleting a QThread that still runs aborts the program, so this comes after the wait.
  delete thread;
}

}  // namespace
}  // namespace vyd::platform
