#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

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

}  // namespace
}  // namespace vyd::platform
