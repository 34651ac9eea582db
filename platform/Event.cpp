#include "platform/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vyd::platform {
namespace {

// One lock and one condition for all events of the process: waits on several events
// need a common condition, and the station's threads are few.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::condition_variable& Changed() {
  static std::condition_variable cv;
  return cv;
}

using SteadyClock = std::chrono::steady_clock;

bool WaitUntil(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, SteadyClock::time_point deadline) {
  if (timeoutMs == kInfinite) {
    Changed().wait(lock);
    return true;
  }
  return Changed().wait_until(lock, deadline) != std::cv_status::timeout || SteadyClock::now() < deadline;
}

}  // namespace

Event::Event(Kind kind, bool initiallySet) : manual_(kind == Kind::Manual), signaled_(initiallySet) {}

Event::~Event() = default;

void Event::Set() {
  std::lock_guard<std::mutex> g(Lock());
  signaled_ = true;
  Changed().notify_all();
}

void Event::Reset() {
  std::lock_guard<std::mutex> g(Lock());
  signaled_ = false;
}

void Event::Pulse() {
  std::lock_guard<std::mutex> g(Lock());
  signaled_ = false;
  if (waiters_ > 0) {
    if (manual_)
      ++pulseGeneration_;
    else
      autoPulseTokens_ = 1;
    Changed().notify_all();
  }
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> g(Lock());
  return signaled_;
}

bool Event::Wait(uint32_t timeoutMs) { return WaitForAny({this}, timeoutMs) == 0; }

// The common body of the waits on several events.
struct EventWaits {
  // Takes the signal of the first signalled (or, with pulses, pulsed) event in list
  // order; kWaitTimeout when none is. The lock is held.
  static int TakeFirst(const std::vector<Event*>& events, const std::vector<uint64_t>& seen, bool pulses) {
    for (size_t i = 0; i < events.size(); ++i) {
      Event* e = events[i];
      if (e->signaled_) {
        if (!e->manual_) e->signaled_ = false;
        return static_cast<int>(i);
      }
      if (!pulses) continue;
      if (e->manual_ && e->pulseGeneration_ != seen[i]) return static_cast<int>(i);
      if (!e->manual_ && e->autoPulseTokens_ > 0) {
        --e->autoPulseTokens_;
        return static_cast<int>(i);
      }
    }
    return kWaitTimeout;
  }

  // waitStep waits for a change and gives false once the time is up.
  template <class WaitStep>
  static int WaitAny(const std::vector<Event*>& events, bool pollOnly, WaitStep waitStep,
                     std::atomic<bool>* taken = nullptr) {
    std::unique_lock<std::mutex> lock(Lock());
    std::vector<uint64_t> seen(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
      ++events[i]->waiters_;
      seen[i] = events[i]->pulseGeneration_;
    }
    int result = kWaitTimeout;
    for (;;) {
      result = TakeFirst(events, seen, true);
      if (result != kWaitTimeout || pollOnly) break;
      if (!waitStep(lock)) {
        // one last look: a signal may have come with the time-out
        result = TakeFirst(events, seen, false);
        break;
      }
    }
    for (Event* e : events) {
      if (--e->waiters_ == 0) e->autoPulseTokens_ = 0;
    }
    if (taken && result != kWaitTimeout) taken->store(true);
    return result;
  }
};

int WaitForAny(const std::vector<Event*>& events, uint32_t timeoutMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs == kInfinite ? 0 : timeoutMs);
  return EventWaits::WaitAny(events, timeoutMs == 0,
                     [&](std::unique_lock<std::mutex>& lock) { return WaitUntil(lock, timeoutMs, deadline); });
}

int WaitForAny(const std::vector<Event*>& events, uint32_t timeoutMs, std::atomic<bool>* taken) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs == kInfinite ? 0 : timeoutMs);
  return EventWaits::WaitAny(
      events, timeoutMs == 0, [&](std::unique_lock<std::mutex>& lock) { return WaitUntil(lock, timeoutMs, deadline); },
      taken);
}

int WaitForAnyUntil(const std::vector<Event*>& events, std::chrono::system_clock::time_point wallDeadline) {
  using Wall = std::chrono::system_clock;
  return EventWaits::WaitAny(events, Wall::now() >= wallDeadline, [&](std::unique_lock<std::mutex>& lock) {
    // an absolute wait on the real-time clock: a change of the clock moves its end
    return Changed().wait_until(lock, wallDeadline) != std::cv_status::timeout || Wall::now() < wallDeadline;
  });
}

bool WaitForAll(const std::vector<Event*>& events, uint32_t timeoutMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs == kInfinite ? 0 : timeoutMs);
  std::unique_lock<std::mutex> lock(Lock());
  for (;;) {
    bool all = true;
    for (Event* e : events) all = all && e->signaled_;
    if (all) {
      for (Event* e : events)
        if (!e->manual_) e->signaled_ = false;
      return true;
    }
    if (timeoutMs == 0) return false;
    if (!WaitUntil(lock, timeoutMs, deadline)) return false;
  }
}

}  // namespace vyd::platform
