/*
 * Reads ticks and wall time from the system, converts between Unix and broken-down time, and runs
 * timed waits in real or simulated time. Real waits go through the event functions, with a last
 * plain sleep when a wall-clock deadline is close. The stepped clock parks a thread on the
 * caller's events plus a private time-up event, which Advance and RunFree set once simulated time
 * has passed. One mutex guards that clock's time, waiter list and records, and is released while a
 * thread waits for its events, so that the test can move time on.
 */
#include "platform/Clock.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/Log.h"
#include "platform/Thread.h"
#include "platform/WaitRecord.h"

namespace vyd::platform {

SystemTime ToSystemTime(int64_t unixMs, bool local) {
  int64_t secs = unixMs / 1000;
  int64_t ms = unixMs % 1000;
  // Division rounds towards zero, so times before 1970 need a borrow: -1 ms gives secs 0 and ms
  // -1, which becomes -1 s and 999 ms, that is 23:59:59.999.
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
  // A negative value lets mktime find out for itself whether daylight saving time applies at that
  // local time.
  tm.tm_isdst = -1;
  return tm;
}
// Each field is checked on its own, without regard to the length of the month; second 60 passes as
// a leap second.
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

int Clock::WaitAny(const std::vector<Event*>& events, uint32_t timeoutMs) { return WaitForAny(events, timeoutMs); }

int Clock::WaitAnyUntil(const std::vector<Event*>& events, int64_t unixUs, uint32_t maxMs) {
  const int64_t leftUs = unixUs - UnixTimeUs();
  if (leftUs <= 0) return WaitAny(events, 0);
  // Rounded up so that the wait does not end just short of the time: 1500 us left gives 2 ms,
  // where plain division would give 1.
  const int64_t leftMs = (leftUs + 999) / 1000;
  // The smaller value is picked in 64 bits, before the cast; a far deadline cast first would wrap
  // into a short wait.
  return WaitAny(events, static_cast<uint32_t>(std::min<int64_t>(leftMs, maxMs)));
}

void Clock::Sleep(uint32_t ms, Event* wake) {
  // Zero doubles as the mark for a pause that is not recorded, because it is too short or
  // recording is off.
  const int64_t startUs = ms >= kRecordedWaitMs && RecordingWaits() ? WaitRecordNowUs() : 0;
  if (wake) {
    if (wake->Wait(ms)) return;
  } else if (ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  if (startUs) RecordFixedWait("pause", startUs, ms);
}

SystemTime Clock::UtcTime() { return ToSystemTime(UnixTimeMs(), false); }
SystemTime Clock::LocalTime() { return ToSystemTime(UnixTimeMs(), true); }

// The steady clock keeps ticks unaffected by changes to the wall clock. The cast keeps the low 32
// bits, so the count wraps after about 49.7 days.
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

// Overrides the base version, whose whole milliseconds are too coarse for the final approach.
int64_t SystemClock::UnixTimeUs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int SystemClock::WaitAnyUntil(const std::vector<Event*>& events, int64_t unixUs, uint32_t maxMs) {
  using Wall = std::chrono::system_clock;
  int64_t nowUs = UnixTimeUs();
  if (unixUs - nowUs <= 0) return WaitForAny(events, 0);
  if (unixUs - nowUs > kFinalApproachUs) {
    const int64_t boundUs = nowUs + static_cast<int64_t>(maxMs) * 1000;
    // With 10 s to go, a maxMs of 3000 ends the wait at 3 s, well before the final approach begins
    // at 9.998 s. A maxMs of 9999 falls inside the approach, so the deadline decides instead.
    const bool bounded = boundUs < unixUs - kFinalApproachUs;
    const int r =
        WaitForAnyUntil(events, Wall::time_point(std::chrono::microseconds(bounded ? boundUs : unixUs - kFinalApproachUs)));
    if (r != kWaitTimeout || bounded) return r;
    nowUs = UnixTimeUs();
    // the clock was set back meanwhile: the caller looks at the time again
    if (unixUs - nowUs > kFinalApproachUs) return kWaitTimeout;
  } else {
    // The sleep below does not watch the events, so a signal already present has to be taken here.
    const int r = WaitForAny(events, 0);
    if (r != kWaitTimeout) return r;
  }
  // The final approach: a sleep for the rest (at most kFinalApproachUs) to an absolute
  // time of the monotonic clock, so that a step of the wall clock now cannot stretch it.
  const int64_t leftNs = std::max<int64_t>(unixUs - nowUs, 0) * 1000;
  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  const int64_t dueNs = static_cast<int64_t>(due.tv_sec) * 1000000000 + due.tv_nsec + leftNs;
  // tv_nsec must stay below one second: 5 s 999500000 ns plus 1500000 ns is carried over to 6 s
  // 1000000 ns.
  due.tv_sec = static_cast<time_t>(dueNs / 1000000000);
  due.tv_nsec = static_cast<long>(dueNs % 1000000000);
  // The due time is absolute, so resuming after a signal handler does not lengthen the sleep.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
  }
  return kWaitTimeout;
}

// (Newer kernels give a real-time thread no timer slack at all, and give a thread that
// goes back to normal scheduling the default slack; the destructor sets the old one after.)
DeadlineTiming::DeadlineTiming(int realtimePriority) {
  const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  if (slack > 0) {
    oldSlackNs_ = slack;
    prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);  // 1 us (0 would mean the default)
  }
  sched_param old{};
  if (pthread_getschedparam(pthread_self(), &oldPolicy_, &old) != 0) return;
  oldPriority_ = old.sched_priority;
  // realtime_ stays false here, which keeps the destructor from touching a policy this object did
  // not set.
  if (oldPolicy_ == SCHED_FIFO || oldPolicy_ == SCHED_RR) return;  // real-time already
  const int lo = sched_get_priority_min(SCHED_FIFO), hi = sched_get_priority_max(SCHED_FIFO);
  sched_param p{};
  p.sched_priority = std::clamp(realtimePriority, lo, hi);
  // asks only for what the process may already do: without the right the kernel refuses
  const int e = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
  if (e == 0) {
    realtime_ = true;
    return;
  }
  static std::atomic<bool> told{false};
  if (!told.exchange(true))
    LogF(LogLevel::Info, "thread \"%s\" runs without real-time priority (SCHED_FIFO %d: %s); its timing may suffer under load",
         CurrentThreadName().c_str(), p.sched_priority, std::strerror(e));
}

DeadlineTiming::~DeadlineTiming() {
  if (realtime_) {
    sched_param old{};
    old.sched_priority = oldPriority_;
    pthread_setschedparam(pthread_self(), oldPolicy_, &old);
  }
  if (oldSlackNs_ > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(oldSlackNs_), 0, 0, 0);
}

SteppedClock::SteppedClock(uint32_t startTick, int64_t startUnixMs)
    : startTick_(startTick), startUnixMs_(startUnixMs) {}

SteppedClock::~SteppedClock() { RunFree(); }

uint32_t SteppedClock::TickCount() {
  std::lock_guard<std::mutex> g(lock_);
  // The 64-bit sum is cut to 32 bits, so a test can start near the wrap: start 0xFFFFFFF0 plus 32
  // ms reads 16.
  return static_cast<uint32_t>(startTick_ + elapsed_);
}

int64_t SteppedClock::UnixTimeMs() {
  std::lock_guard<std::mutex> g(lock_);
  return startUnixMs_ + static_cast<int64_t>(elapsed_);
}

int SteppedClock::WaitTimed(const std::vector<Event*>& events, uint32_t ms, bool pause) {
  // An event that has come already ends the wait before it begins: the wait never shows
  // as pending, so that a test does not move the time on for a wait that does not wait.
  if (!events.empty()) {
    const int r = WaitForAny(events, 0);
    if (r != kWaitTimeout) {
      std::lock_guard<std::mutex> g(lock_);
      begun_.push_back(Begun{ms, pause, true, true});
      if (ms != kInfinite) history_.push_back(begun_.back());
      waitersChanged_.notify_all();
      return r;
    }
  }
  // Lives on this thread's stack while waiters_ points to it, so it must leave the list before the
  // function returns.
  Waiter w;
  w.ms = ms;
  w.events = events;
  {
    std::lock_guard<std::mutex> g(lock_);
    // Kept as an index because begun_ may move its elements as it grows; entries are not removed,
    // so the number stays good.
    w.number = begun_.size();
    begun_.push_back(Begun{ms, pause, false, false});
    if (ms == kInfinite) {
      w.due = UINT64_MAX;
    } else {
      w.due = elapsed_ + ms;
      // These waits do not wait for Advance. In free mode time jumps along: a 200 ms pause begun
      // at 500 moves the clock to 700.
      if (free_ || ms == 0) {
        elapsed_ = std::max(elapsed_, w.due);
        w.timeUp.Set();
      }
    }
    waiters_.push_back(&w);
  }
  waitersChanged_.notify_all();
  std::vector<Event*> all = events;
  // Placed last so that a caller's event wins when both are set. With two events time-up has index
  // 2, which the size check below turns into a time-out.
  all.push_back(&w.timeUp);
  const int r = WaitForAny(all, kInfinite, &w.taken);
  const bool signalled = r >= 0 && static_cast<size_t>(r) < events.size();
  {
    std::lock_guard<std::mutex> g(lock_);
    waiters_.remove(&w);
    Begun& b = begun_[w.number];
    b.ended = true;
    b.signalled = signalled;
    if (ms != kInfinite) history_.push_back(b);
  }
  waitersChanged_.notify_all();
  return signalled ? r : kWaitTimeout;
}

int SteppedClock::WaitAny(const std::vector<Event*>& events, uint32_t timeoutMs) {
  return WaitTimed(events, timeoutMs, false);
}

void SteppedClock::Sleep(uint32_t ms, Event* wake) {
  std::vector<Event*> events;
  if (wake) events.push_back(wake);
  WaitTimed(events, ms, true);
}

void SteppedClock::Advance(uint32_t ms) {
  std::lock_guard<std::mutex> g(lock_);
  elapsed_ += ms;
  // A 300 ms wait begun at 1000 is due at 1300: advancing by 200 leaves it waiting, another 100
  // ends it. The thread removes itself from the list later.
  for (Waiter* w : waiters_)
    if (w->due <= elapsed_) w->timeUp.Set();
}

// Skips waiters whose time is up but whose threads have not left the list yet; otherwise a
// finished wait could pass for the next one of the same length.
bool SteppedClock::WaitForWaiter(uint32_t ms, uint32_t realTimeoutMs) {
  std::unique_lock<std::mutex> g(lock_);
  return waitersChanged_.wait_for(g, std::chrono::milliseconds(realTimeoutMs), [&] {
    return std::any_of(waiters_.begin(), waiters_.end(),
                       [&](const Waiter* w) { return w->ms == ms && !w->timeUp.IsSet(); });
  });
}

std::vector<uint32_t> SteppedClock::Pending() const {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<uint32_t> out;
  for (const Waiter* w : waiters_) {
    if (w->timeUp.IsSet()) continue;
    // an event that has come, or (looked at after it) one the waiter took already: the
    // waiter is on its way out and the time must not move under it
    if (std::any_of(w->events.begin(), w->events.end(), [](Event* e) { return e->IsSet(); })) continue;
    // Taking an auto-reset event clears its signal, so IsSet alone would miss it. Reading taken
    // first would leave a gap in which the event could be taken unseen.
    if (w->taken) continue;
    out.push_back(w->ms);
  }
  return out;
}

// Time moves to the latest due time among the pending timed waits: dues of 700 and 900 leave the
// clock at 900 or later. The flag makes later timed waits end in WaitTimed itself.
void SteppedClock::RunFree() {
  std::lock_guard<std::mutex> g(lock_);
  free_ = true;
  for (Waiter* w : waiters_) {
    if (w->ms == kInfinite) continue;
    elapsed_ = std::max(elapsed_, w->due);
    w->timeUp.Set();
  }
}

bool SteppedClock::WaitForBegun(size_t number, Begun* out, uint32_t realTimeoutMs) {
  std::unique_lock<std::mutex> g(lock_);
  if (!waitersChanged_.wait_for(g, std::chrono::milliseconds(realTimeoutMs), [&] { return begun_.size() > number; }))
    return false;
  if (out) *out = begun_[number];
  return true;
}

// An unknown number gives a default Begun, which looks like a zero-length wait still running;
// BegunCount tells the two apart.
SteppedClock::Begun SteppedClock::BegunWait(size_t number) const {
  std::lock_guard<std::mutex> g(lock_);
  return number < begun_.size() ? begun_[number] : Begun{};
}

size_t SteppedClock::BegunCount() const {
  std::lock_guard<std::mutex> g(lock_);
  return begun_.size();
}

std::vector<SteppedClock::Record> SteppedClock::History() const {
  std::lock_guard<std::mutex> g(lock_);
  return history_;
}

// Leaves begun_ alone, so wait numbers carry on after a clear.
void SteppedClock::ClearHistory() {
  std::lock_guard<std::mutex> g(lock_);
  history_.clear();
}

namespace {
SystemClock& System() {
  static SystemClock c;
  return c;
}
std::atomic<Clock*> g_clock{nullptr};
}  // namespace

Clock& DefaultClock() {
  // Loaded once, so a switch between the test and the use cannot yield null. Acquire pairs with
  // the release in SetDefaultClock, making the clock's construction visible along with its
  // pointer.
  Clock* c = g_clock.load(std::memory_order_acquire);
  return c ? *c : System();
}

void SetDefaultClock(Clock* clock) { g_clock.store(clock, std::memory_order_release); }

}  // namespace vyd::platform
