#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
}  // namespace vyd::platform
