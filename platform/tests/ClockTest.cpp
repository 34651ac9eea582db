#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/Clock.h"

namespace vyd::platform {
namespace {

TEST(Clock, TickCountWrapsAt32Bits) {
  ManualClock c(0xFFFFFF00u);
  uint32_t start = c.TickCount();
  c.Advance(0x200);
  EXPECT_EQ(c.TickCount(), 0x100u);
  EXPECT_EQ(TicksSince(start, c.TickCount()), 0x200u);
}

TEST(Clock, DefaultClockCanBeReplaced) {
  ManualClock manual(5, 86400000);
  SetDefaultClock(&manual);
  EXPECT_EQ(DefaultClock().TickCount(), 5u);
  EXPECT_EQ(DefaultClock().UtcTime().day, 2);
  SetDefaultClock(nullptr);
  EXPECT_GT(DefaultClock().UnixTimeMs(), 1600000000000LL);
}

TEST(Clock, LocalTimeHonoursTZ) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // 2026-07-01 10:00:00.250 UTC is 12:00 in summer time
  ManualClock c(0, 1782900000250LL);
  SystemTime utc = c.UtcTime();
  SystemTime local = c.LocalTime();
  EXPECT_EQ(utc.year, 2026);
  EXPECT_EQ(utc.month, 7);
  EXPECT_EQ(utc.day, 1);
  EXPECT_EQ(utc.hour, 10);
  EXPECT_EQ(utc.milliseconds, 250);
  EXPECT_EQ(local.hour, 12);
  EXPECT_EQ(FromUtcTime(utc), 1782900000);
  EXPECT_EQ(FromLocalTime(local), 1782900000);
  SystemTime bad = utc;
  bad.month = 13;
  EXPECT_EQ(FromUtcTime(bad), -1);
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// A stepped clock ends a wait only when its time has passed on the clock, or when its
// event comes first; a pause ends by its time or its wake. The test sees what waits.
TEST(SteppedClock, WaitsEndByTheirEventOrByAdvancedTime) {
  SteppedClock clock(0xFFFFFF00u);
  Event ack, stop(Event::Kind::Manual);
  std::atomic<int> result{-2};
  std::thread waiter([&] { result = clock.WaitAny({&ack, &stop}, 1501); });
  ASSERT_TRUE(clock.WaitForWaiter(1501));
  EXPECT_EQ(clock.Pending(), std::vector<uint32_t>{1501});
  clock.Advance(1500);
  EXPECT_EQ(result.load(), -2);  // not yet
  clock.Advance(1);
  waiter.join();
  EXPECT_EQ(result.load(), kWaitTimeout);
  EXPECT_EQ(clock.TickCount(), 0xFFFFFF00u + 1501u);  // across the wrap

  // the event ends the wait, whatever the time
  std::thread second([&] { result = clock.WaitAny({&ack, &stop}, 1501); });
  ASSERT_TRUE(clock.WaitForWaiter(1501));
  stop.Set();
  second.join();
  EXPECT_EQ(result.load(), 1);

  // a pause with a wake that is set already ends at once
  clock.Sleep(8000, &stop);
  // a pause of 0 and a wait of 0 end at once
  clock.Sleep(0);
  EXPECT_EQ(clock.WaitAny({&ack}, 0), kWaitTimeout);

  const auto h = clock.History();
  ASSERT_EQ(h.size(), 5u);
  EXPECT_FALSE(h[0].signalled);
  EXPECT_TRUE(h[1].signalled);
  EXPECT_TRUE(h[2].pause);
  EXPECT_TRUE(h[2].signalled);
  EXPECT_EQ(h[2].ms, 8000u);

  // run free: every wait without its event ends at once
  clock.RunFree();
  EXPECT_EQ(clock.WaitAny({&ack}, 20000), kWaitTimeout);
  ack.Set();
  EXPECT_EQ(clock.WaitAny({&ack}, 20000), 0);
  EXPECT_FALSE(clock.WaitForWaiter(20000, 0));

  // every wait is numbered as it begins; a wait without a limit is one too, and running
  // free does not end it
  const size_t n = clock.BegunCount();
  EXPECT_EQ(n, 7u);
  Event never;
  std::thread idle([&] { result = clock.WaitAny({&never}, kInfinite); });
  SteppedClock::Begun b;
  ASSERT_TRUE(clock.WaitForBegun(n, &b));
  EXPECT_EQ(b.ms, kInfinite);
  EXPECT_TRUE(clock.WaitForWaiter(kInfinite));
  EXPECT_FALSE(clock.BegunWait(n).ended);
  never.Set();
  idle.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_TRUE(clock.BegunWait(n).ended);
  EXPECT_TRUE(clock.BegunWait(n).signalled);
  EXPECT_FALSE(clock.BegunWait(0).signalled);
  EXPECT_EQ(clock.History().size(), 7u);  // waits without a limit are not in the history
}

// A wait whose event has come already does not wait: it never shows as pending, so a test
// that moves the time on whenever a thread waits does not move it for this wait.
TEST(SteppedClock, AWaitWhoseEventHasComeNeverShowsAsPending) {
  SteppedClock clock(0, 1000);
  Event answer;
  std::atomic<bool> stop{false};
  std::atomic<int> seen{0};
  std::thread watcher([&] {
    while (!stop)
      if (!clock.Pending().empty()) ++seen;
  });
  for (int i = 0; i < 100000; ++i) {
    answer.Set();
    ASSERT_EQ(clock.WaitAny({&answer}, 5000), 0);
  }
  stop = true;
  watcher.join();
  EXPECT_EQ(seen.load(), 0);
  EXPECT_EQ(clock.UnixTimeMs(), 1000);
  EXPECT_EQ(clock.BegunCount(), 100000u);
  ASSERT_EQ(clock.History().size(), 100000u);
  EXPECT_TRUE(clock.History().back().signalled);
}

// A wait whose event comes while it waits is on its way out from that moment: it no longer
// shows as pending, also before its thread has run again, so that a test that moves the
// time on whenever a thread waits does not move it under a thread that is waking up.
TEST(SteppedClock, AWaitIsNoLongerPendingOnceItsEventHasCome) {
  SteppedClock clock(0, 1000);
  Event answer;
  Event looked;  // the next wait begins only once the test has looked: else it could be the pending one
  constexpr size_t kRounds = 2000;
  std::thread waiter([&] {
    for (size_t i = 0; i < kRounds; ++i) {
      clock.WaitAny({&answer}, 5000);
      looked.Wait(kInfinite);
    }
  });
  int seen = 0;
  for (size_t i = 0; i < kRounds; ++i) {
    SteppedClock::Begun b;
    ASSERT_TRUE(clock.WaitForBegun(i, &b));
    answer.Set();
    if (!clock.Pending().empty()) ++seen;
    looked.Set();
  }
  waiter.join();
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(clock.UnixTimeMs(), 1000);
  ASSERT_EQ(clock.History().size(), kRounds);
  for (const SteppedClock::Record& r : clock.History()) EXPECT_TRUE(r.signalled);
}

// The waits to a wall-clock time: never over before the time, an event ends them (also one
// that was signalled before the wait, also when the time has passed already), and on a
// clock of its own the time left goes to WaitAny in whole milliseconds, rounded up,
// bounded by the re-check time.
TEST(Clock, SystemClockWaitToAWallClockTimeNeverEndsEarly) {
  SystemClock clock;
  Event e;
  for (int64_t aheadUs : {0LL, 700LL, 2500LL, 30000LL}) {
    const int64_t due = clock.UnixTimeUs() + aheadUs;
    EXPECT_EQ(clock.WaitAnyUntil({&e}, due, 60000), kWaitTimeout);
    // (a few microseconds of leeway for a wall clock that the time service slews)
    EXPECT_GE(clock.UnixTimeUs(), due - 20) << aheadUs;
  }
  e.Set();
  EXPECT_EQ(clock.WaitAnyUntil({&e}, clock.UnixTimeUs() - 1000000, 60000), 0);
  Event other;
  std::thread t([&] { e.Set(); });
  EXPECT_EQ(clock.WaitAnyUntil({&other, &e}, clock.UnixTimeUs() + 60000000, 60000), 1);
  t.join();
  // the re-check bound ends a wait before its time
  const int64_t far = clock.UnixTimeUs() + 60000000;
  EXPECT_EQ(clock.WaitAnyUntil({&other}, far, 1), kWaitTimeout);
  EXPECT_LT(clock.UnixTimeUs(), far);
}

TEST(Clock, WaitForAnyUntilAWallClockTime) {
  using Wall = std::chrono::system_clock;
  Event a, b{Event::Kind::Manual};
  EXPECT_EQ(WaitForAnyUntil({&a, &b}, Wall::now() - std::chrono::seconds(1)), kWaitTimeout);
  b.Set();
  EXPECT_EQ(WaitForAnyUntil({&a, &b}, Wall::now() - std::chrono::seconds(1)), 1);
  EXPECT_TRUE(b.IsSet());  // manual-reset stays signalled
  const auto due = Wall::now() + std::chrono::milliseconds(5);
  EXPECT_EQ(WaitForAnyUntil({&a}, due), kWaitTimeout);
  EXPECT_GE(Wall::now(), due);
}

TEST(SteppedClock, AWaitToAWallClockTimeTakesTheWholeMillisecondsLeftRoundedUp) {
  SteppedClock clock(0, 1000000);
  Event e;
  struct Case {
    int64_t dueUs;
    uint32_t maxMs;
    uint32_t pending;
  };
  for (const Case& c : {Case{1000000000 + 2500, 1000, 3}, Case{1000000000 + 5000000, 1000, 1000},
                        Case{1000000000 + 1000, 1000, 1}}) {
    const int64_t start = clock.UnixTimeUs();
    std::atomic<int> r{99};
    std::thread t([&] { r = clock.WaitAnyUntil({&e}, c.dueUs + (start - 1000000000), c.maxMs); });
    ASSERT_TRUE(clock.WaitForWaiter(c.pending)) << c.dueUs;
    clock.Advance(c.pending);
    t.join();
    EXPECT_EQ(r.load(), kWaitTimeout);
  }
  // a time that has passed waits for nothing
  EXPECT_EQ(clock.WaitAnyUntil({&e}, clock.UnixTimeUs(), 1000), kWaitTimeout);
  e.Set();
  EXPECT_EQ(clock.WaitAnyUntil({&e}, clock.UnixTimeUs() - 5, 1000), 0);
}

TEST(DeadlineTiming, FineSlackWhileItLastsAndTheOldTimingAfterwards) {
  const int slackBefore = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  int policyBefore = 0;
  sched_param paramBefore{};
  ASSERT_EQ(pthread_getschedparam(pthread_self(), &policyBefore, &paramBefore), 0);
  {
    DeadlineTiming timing;
    // 1 us; a real-time thread has none at all (newer kernels)
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    EXPECT_TRUE(slack == 1000 || (timing.Realtime() && slack == 0)) << slack;
    int policy = 0;
    sched_param param{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
    // real-time only where the process may; then a low priority
    if (timing.Realtime()) {
      EXPECT_EQ(policy, SCHED_FIFO);
      EXPECT_EQ(param.sched_priority, 10);
    } else {
      EXPECT_EQ(policy, policyBefore);
    }
  }
  EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), slackBefore);
  int policyAfter = 0;
  sched_param paramAfter{};
  ASSERT_EQ(pthread_getschedparam(pthread_self(), &policyAfter, &paramAfter), 0);
  EXPECT_EQ(policyAfter, policyBefore);
  EXPECT_EQ(paramAfter.sched_priority, paramBefore.sched_priority);
}

}  // namespace
}  // namespace vyd::platform
