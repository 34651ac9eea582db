#pragma once
// Time for the station's logic: a millisecond tick count that wraps at 32 bits, and the
// wall clock as UTC and local time (the C library's local time, so TZ holds). Logic
// that waits or times out takes its time from a Clock that a test can replace: its
// timed waits on events and its pauses go through the clock too, so that a test clock
// (SteppedClock) decides when a time-out has run out.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <list>
#include <mutex>
#include <vector>

#include "platform/Event.h"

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
  // Microseconds since 1970-01-01 00:00:00 UTC (this clock's milliseconds unless it
  // knows better).
  virtual int64_t UnixTimeUs() { return UnixTimeMs() * 1000; }

  // Waits until one of the events is signalled, as WaitForAny does (the first in list
  // order wins; its index), or until timeoutMs of this clock's time have passed
  // (kWaitTimeout). This and Sleep wait in real time unless a clock says otherwise.
  virtual int WaitAny(const std::vector<Event*>& events, uint32_t timeoutMs);
  bool WaitEvent(Event& event, uint32_t timeoutMs) { return WaitAny({&event}, timeoutMs) == 0; }
  // Waits as WaitAny until this clock's wall-clock time reaches unixUs (microseconds since
  // 1970) or at most maxMs, whichever comes first; kWaitTimeout for either (the caller
  // looks at the time again). A time already reached only looks at the events. Here
  // through WaitAny with the whole milliseconds left, rounded up; the system clock waits
  // to the wall-clock time itself (see SystemClock).
  virtual int WaitAnyUntil(const std::vector<Event*>& events, int64_t unixUs, uint32_t maxMs);
  // Pauses ms of this clock's time; a pause ends early when wake is signalled (and takes
  // the signal of an auto-reset event).
  virtual void Sleep(uint32_t ms, Event* wake = nullptr);
};

// Milliseconds from an earlier tick to a later one, across the wrap.
inline uint32_t TicksSince(uint32_t earlier, uint32_t later) { return later - earlier; }

SystemTime ToSystemTime(int64_t unixMs, bool local);
// Seconds since 1970 of a UTC broken-down time (timegm); -1 when it is not valid.
int64_t FromUtcTime(const SystemTime& t);
// Seconds since 1970 of a local broken-down time (mktime); -1 when it is not valid.
int64_t FromLocalTime(const SystemTime& t);

// The waits of SystemClock::WaitAnyUntil: the events are watched until this long before
// the wall-clock time; the rest is a sleep to that time that no event ends (the final
// approach, free of the events' common lock). An event of those last microseconds counts
// as one that came after the time.
inline constexpr int64_t kFinalApproachUs = 2000;

class SystemClock final : public Clock {
 public:
  uint32_t TickCount() override;
  int64_t UnixTimeMs() override;
  int64_t UnixTimeUs() override;
  // Waits to the absolute wall-clock time (CLOCK_REALTIME), so that it ends on time also
  // when the PC clock is set meanwhile; maxMs still bounds the wait. Unless maxMs or a
  // clock set back ended it first, a time-out comes at the time, never before.
  int WaitAnyUntil(const std::vector<Event*>& events, int64_t unixUs, uint32_t maxMs) override;
};

// Timing for a thread that must act at a given wall-clock time, for the life of the
// object (made and ended on that thread): the smallest timer slack and, when the process
// already may use it, a real-time scheduling priority (SCHED_FIFO, a low one); when it may
// not, one log line (once per process) says so and the thread keeps its priority. The
// destructor gives the thread its old slack and scheduling back.
class DeadlineTiming {
 public:
  explicit DeadlineTiming(int realtimePriority = 10);
  ~DeadlineTiming();
  DeadlineTiming(const DeadlineTiming&) = delete;
  DeadlineTiming& operator=(const DeadlineTiming&) = delete;
  bool Realtime() const { return realtime_; }

 private:
  long oldSlackNs_ = -1;
  int oldPolicy_ = 0;
  int oldPriority_ = 0;
  bool realtime_ = false;
};

// A clock that moves only when told to; for tests of logic that reads the time. Its waits
// and pauses still take real time (see SteppedClock for a clock that drives them).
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

// A clock for tests of threads that wait: its time moves only when the test advances it,
// and a timed wait or a pause through it ends when its time has passed on this clock (or
// its event comes first). The test sees which waits are pending, so it advances exactly
// when the code under test waits, and nothing depends on how fast the machine is.
class SteppedClock final : public Clock {
 public:
  explicit SteppedClock(uint32_t startTick = 0, int64_t startUnixMs = 0);
  ~SteppedClock() override;

  uint32_t TickCount() override;
  int64_t UnixTimeMs() override;
  int WaitAny(const std::vector<Event*>& events, uint32_t timeoutMs) override;
  void Sleep(uint32_t ms, Event* wake = nullptr) override;

  // Moves the time on; the waits whose time has passed end (as timed out).
  void Advance(uint32_t ms);
  // Waits in real time, at most realTimeoutMs, until a wait or pause of this length
  // (kInfinite: a wait without a time limit) is pending; false when none came.
  bool WaitForWaiter(uint32_t ms, uint32_t realTimeoutMs = 10000);
  // The lengths of the waits and pauses pending now, oldest first: a wait whose event has
  // come is on its way out, not pending.
  std::vector<uint32_t> Pending() const;
  // From now on every timed wait and pause whose event has not come ends at once, as if
  // its time had passed; for tearing down the threads of a test. Waits without a time
  // limit still wait for their events.
  void RunFree();

  // Every wait and pause through the clock, numbered in the order they began (waits
  // without a time limit included), so that a test can follow what a thread does.
  struct Begun {
    uint32_t ms = 0;  // kInfinite for a wait without a time limit
    bool pause = false;
    bool ended = false;
    bool signalled = false;  // an event (or the wake of a pause) ended it
  };
  // Waits in real time until the wait with this number has begun; false when it did not
  // begin within realTimeoutMs.
  bool WaitForBegun(size_t number, Begun* out, uint32_t realTimeoutMs = 10000);
  // The state of a begun wait now.
  Begun BegunWait(size_t number) const;
  size_t BegunCount() const;

  // Every timed wait and pause that has ended, in the order they ended.
  using Record = Begun;
  std::vector<Record> History() const;
  void ClearHistory();

 private:
  struct Waiter {
    uint64_t due = 0;
    uint32_t ms = 0;
    size_t number = 0;
    Event timeUp{Event::Kind::Manual};
    std::vector<Event*> events;  // what else ends the wait
    std::atomic<bool> taken{false};  // the wait took its event or its time: it is ending
  };
  int WaitTimed(const std::vector<Event*>& events, uint32_t ms, bool pause);

  mutable std::mutex lock_;
  mutable std::condition_variable waitersChanged_;
  uint64_t elapsed_ = 0;  // ms advanced since construction
  uint32_t startTick_;
  int64_t startUnixMs_;
  bool free_ = false;
  std::list<Waiter*> waiters_;
  std::vector<Begun> begun_;
  std::vector<Record> history_;
};

// The clock of the process: the system clock unless a test put another in place.
Clock& DefaultClock();
// Puts a clock in place (nullptr goes back to the system clock). The caller keeps it
// alive while it is in place.
void SetDefaultClock(Clock* clock);

}  // namespace vyd::platform
