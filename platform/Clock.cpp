#include "platform/Clock.h"

#include <atomic>
#include <chrono>

namespace vyd::platform {

SystemTime ToSystemTime(int64_t unixMs, bool local) {
  int64_t secs = unixMs / 1000;
  int64_t ms = unixMs % 1000;
  if (ms < 0) {
    ms += 1000;
    --secs;
  }
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  if (local)
    localtime_r(&t, &tm);
  else
    gmtime_r(&t, &tm);
  SystemTime st;
  st.year = tm.tm_year + 1900;
  st.month = tm.tm_mon + 1;
  st.dayOfWeek = tm.tm_wday;
  st.day = tm.tm_mday;
  st.hour = tm.tm_hour;
  st.minute = tm.tm_min;
  st.second = tm.tm_sec;
  st.milliseconds = static_cast<int>(ms);
  return st;
}

namespace {
std::tm ToTm(const SystemTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  return tm;
}
bool Valid(const SystemTime& t) {
  return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 && t.hour < 24 &&
         t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 61;
}
}  // namespace

int64_t FromUtcTime(const SystemTime& t) {
  if (!Valid(t)) return -1;
  std::tm tm = ToTm(t);
  return static_cast<int64_t>(timegm(&tm));
}

int64_t FromLocalTime(const SystemTime& t) {
  if (!Valid(t)) return -1;
  std::tm tm = ToTm(t);
  return static_cast<int64_t>(mktime(&tm));
}

SystemTime Clock::UtcTime() { return ToSystemTime(UnixTimeMs(), false); }
SystemTime Clock::LocalTime() { return ToSystemTime(UnixTimeMs(), true); }

uint32_t SystemClock::TickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());
}

int64_t SystemClock::UnixTimeMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {
SystemClock& System() {
  static SystemClock c;
  return c;
}
std::atomic<Clock*> g_clock{nullptr};
}  // namespace

Clock& DefaultClock() {
  Clock* c = g_clock.load(std::memory_order_acquire);
  return c ? *c : System();
}

void SetDefaultClock(Clock* clock) { g_clock.store(clock, std::memory_order_release); }

}  // namespace vyd::platform
