#pragma once
// Events in the manner of the Win32 kernel events: auto-reset (one waiter takes the
// signal and resets it) and manual-reset (stays signalled until reset), with waits on
// one or several events. Every wait has a bound unless the caller passes kInfinite.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vyd::platform {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;
// Result of a wait that ran out of time.
inline constexpr int kWaitTimeout = -1;

class Event {
 public:
  enum class Kind { Auto, Manual };
  explicit Event(Kind kind = Kind::Auto, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // Releases the threads waiting now (manual-reset: all of them; auto-reset: one) and
  // leaves the event reset. With nobody waiting it only resets.
  void Pulse();
  // True when the event was signalled (and, for auto-reset, taken) within the time-out.
  bool Wait(uint32_t timeoutMs = kInfinite);
  bool IsSet() const;

 private:
  friend int WaitForAny(const std::vector<Event*>&, uint32_t);
  friend struct EventWaits;
  friend bool WaitForAll(const std::vector<Event*>&, uint32_t);
  bool manual_;
  bool signaled_;
  uint64_t pulseGeneration_ = 0;
  int waiters_ = 0;
  int autoPulseTokens_ = 0;
};

// Waits until one of the events is signalled and returns its index; when several are,
// the first in list order wins (and only that one is taken). kWaitTimeout on time-out.
int WaitForAny(const std::vector<Event*>& events, uint32_t timeoutMs = kInfinite);
// The same; *taken becomes true in the moment an event is taken (under the events' lock),
// so that another thread sees the waiter on its way out (the stepped clock's pending waits).
int WaitForAny(const std::vector<Event*>& events, uint32_t timeoutMs, std::atomic<bool>* taken);
// The same up to a wall-clock time: the wait ends when the system clock reaches it, also
// when the clock is set meanwhile (the kernel looks at the new time at once).
int WaitForAnyUntil(const std::vector<Event*>& events, std::chrono::system_clock::time_point wallDeadline);
// Waits until all events are signalled at once, then takes the auto-reset ones.
bool WaitForAll(const std::vector<Event*>& events, uint32_t timeoutMs = kInfinite);

}  // namespace vyd::platform
