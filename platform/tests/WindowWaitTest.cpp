// Waiting for a window by the runtime folder's news: a window that appears ends the wait
// at once, one that never comes ends it at its bound.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/RuntimeSocket.h"
#include "platform/winmsg/ThreadQueue.h"
#include "platform/winmsg/Window.h"
#include "platform/winmsg/WindowWait.h"

namespace vyd::platform {
namespace {

// A window that another thread opens while this one waits for it ends the wait by
// itself: the wait's clock stands still and nothing looks again on a timer, so only the
// runtime folder's news can end it. Should that news not come, the guard ends the wait
// by its time (a failure, not a hang).
TEST(WindowWait, AWindowThatAppearsEndsTheWait) {
  ManualClock clock;
  auto queue = ThreadQueue::ForCurrentThread();
  Event found(Event::Kind::Manual), release(Event::Kind::Manual);
  std::thread owner;
  ASSERT_TRUE(PostCall([&] {
    owner = std::thread([&] {
      Window w;
      EXPECT_TRUE(w.Create("Appearing Window"));
      if (!found.Wait(10000)) queue->PostCall([&] { clock.Advance(20000); });
      release.Wait();
      w.Destroy();
    });
  }));
  const WindowHandle h = WaitForWindow("appearing WINDOW", 10000, {.clock = &clock});
  found.Set();
  EXPECT_TRUE(h);
  EXPECT_EQ(clock.TickCount(), 0u);
  release.Set();
  owner.join();
  PumpMessages();
}

// A name whose thing is not found at the first look after the name appeared (a window
// of this program is found once its thread has registered it, a moment after its socket
// is made): the wait looks once more a moment later, without further news.
TEST(WindowWait, ANameFoundOnlyAMomentAfterItAppearedEndsTheWait) {
  ManualClock clock;
  auto queue = ThreadQueue::ForCurrentThread();
  const std::filesystem::path file = winmsg::SocketFolder() / "appearing-name";
  std::filesystem::remove(file);
  std::atomic<bool> lookedAfterIt{false};
  Event ended(Event::Kind::Manual);
  std::thread maker;
  ASSERT_TRUE(PostCall([&] {
    maker = std::thread([&] {
      std::ofstream(file) << "x";
      if (!ended.Wait(10000)) queue->PostCall([&] { clock.Advance(20000); });
    });
  }));
  // the first look after the name is there finds nothing yet, every later one finds it
  const WaitOutcome outcome = WaitForRuntimeName(
      [&] { return std::filesystem::exists(file) && lookedAfterIt.exchange(true); }, 10000, {.clock = &clock});
  ended.Set();
  maker.join();
  PumpMessages();
  std::filesystem::remove(file);
  EXPECT_EQ(outcome, WaitOutcome::Done);
  EXPECT_EQ(clock.TickCount(), 0u);
}

// A window that never comes: the wait ends at its bound on its clock, not before.
TEST(WindowWait, AWindowThatNeverComesEndsTheWaitAtItsBound) {
  ManualClock clock;
  bool stillWaiting = false;
  ASSERT_TRUE(PostCall([&] {
    clock.Advance(999);
    PostCall([&] {
      stillWaiting = true;
      clock.Advance(1);
    });
  }));
  EXPECT_FALSE(WaitForWindow("No Such Window", 1000, {.clock = &clock}));
  EXPECT_TRUE(stillWaiting);
  EXPECT_EQ(clock.TickCount(), 1000u);
}

}  // namespace
}  // namespace vyd::platform
