#pragma once
// Time for the station's logic: a millisecond tick count that wraps at 32 bits, and the
// wall clock as UTC and local time (the C library's local time, so TZ holds). Logic
// that waits or times out takes its time from a Clock that a test can replace.
#include <cstdint>
#include <ctime>

namespace vyd::platform {

// The broken-down time of the Win32 SYSTEMTIME.
struct SystemTime {
  int year = 1970;
  int month = 1;      // 1..12
  int dayOfWeek = 4;  // 0 = Sunday
  int day = 1;        // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, wrapping from 0xFFFFFFFF to 0.
  virtual uint32_t TickCount() = 0;
  // Milliseconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t UnixTimeMs() = 0;

  SystemTime UtcTime();
  SystemTime LocalTime();
  std::time_t UnixTime() { return static_cast<std::time_t>(UnixTimeMs() / 1000); }
};

// Milliseconds from an earlier tick to a later one, across the wrap.
inline uint32_t TicksSince(uint32_t earlier, uint32_t later) { return later - earlier; }

SystemTime ToSystemTime(int64_t unixMs, bool local);
// Seconds since 1970 of a UTC broken-down time (timegm); -1 when it is not valid.
int64_t FromUtcTime(const SystemTime& t);
// Seconds since 1970 of a local broken-down time (mktime); -1 when it is not valid.
int64_t FromLocalTime(const SystemTime& t);

class SystemClock final : public Clock {
 public:
  uint32_t TickCount() override;
  int64_t UnixTimeMs() override;
};

// A clock that moves only when told to; for tests.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(uint32_t startTick = 0, int64_t startUnixMs = 0)
      : tick_(startTick), unixMs_(startUnixMs) {}
  uint32_t TickCount() override { return tick_; }
  int64_t UnixTimeMs() override { return unixMs_; }
  void Advance(uint32_t ms) {
    tick_ += ms;
    unixMs_ += ms;
  }
  void SetTick(uint32_t tick) { tick_ = tick; }
  void SetUnixTimeMs(int64_t ms) { unixMs_ = ms; }

 private:
  uint32_t tick_;
  int64_t unixMs_;
};

// The clock of the process: the system clock unless a test put another in place.
Clock& DefaultClock();
// Puts a clock in place (nullptr goes back to the system clock). The caller keeps it
// alive while it is in place.
void SetDefaultClock(Clock* clock);

}  // namespace vyd::platform
