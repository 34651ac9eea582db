#pragma once
// Window timers of the main program's windows (SetTimer and KillTimer of a window): each
// timer id of a window runs on its own period and calls the handler it was set with;
// setting a running id again restarts it from now with the new period.
//
// The windows take their timers from MakeTimerHost(): Qt timers in the program, and in
// tests the timers of a TimerTimeline, whose time moves only when the test advances it,
// so that a test of a 6000 ms close timer or a 250 ms countdown neither sleeps nor
// depends on the machine's speed. The timeline can move a ManualClock along, so that the
// wall clock that a window reads (the countdown of the status panel) follows the timers.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/winmsg/Messages.h"

namespace vyd::platform {
class ManualClock;
}

namespace vyd::mainprogram {

class ITimerHost {
 public:
  virtual ~ITimerHost() = default;
  // Starts (or restarts) the timer id with the period; tick runs at every period.
  virtual void SetTimer(platform::UINT_PTR id, uint32_t elapseMs, std::function<void()> tick) = 0;
  // False when the timer does not run.
  virtual bool KillTimer(platform::UINT_PTR id) = 0;
  // The period of a running timer; nothing when it does not run.
  virtual std::optional<uint32_t> Period(platform::UINT_PTR id) const = 0;
  bool IsRunning(platform::UINT_PTR id) const { return Period(id).has_value(); }
};

using TimerHostFactory = std::function<std::unique_ptr<ITimerHost>()>;
// The timers of a new window: from the factory in place, else Qt timers.
std::unique_ptr<ITimerHost> MakeTimerHost();
// Puts a factory in place for the process (empty: Qt timers again).
void SetTimerHostFactory(TimerHostFactory factory);

// Timers on the Qt event loop of the thread.
std::unique_ptr<ITimerHost> MakeQtTimerHost();

// Test time for window timers: every host it makes runs on it. Advance moves the time on
// and runs the ticks that fall due, in the order of their times (timers due at the same
// moment in the order they were set), each at its own moment; a tick may set and kill
// timers. While the timeline is in place (Install), every new window takes its timers.
class TimerTimeline {
 public:
  explicit TimerTimeline(platform::ManualClock* clock = nullptr) : clock_(clock) {}
  ~TimerTimeline();
  TimerTimeline(const TimerTimeline&) = delete;
  TimerTimeline& operator=(const TimerTimeline&) = delete;

  // Makes the timeline the factory of the process until it goes.
  void Install();
  std::unique_ptr<ITimerHost> MakeHost();
  void Advance(uint32_t ms);
  uint64_t Now() const { return now_; }

 private:
  class Host;
  struct Entry {
    Host* host = nullptr;
    platform::UINT_PTR id = 0;
    uint32_t period = 0;
    uint64_t due = 0;
    uint64_t order = 0;
    std::function<void()> tick;
  };
  friend class Host;
  void Set(Host* host, platform::UINT_PTR id, uint32_t ms, std::function<void()> tick);
  bool Kill(Host* host, platform::UINT_PTR id);
  std::optional<uint32_t> PeriodOf(const Host* host, platform::UINT_PTR id) const;
  void Forget(Host* host);

  platform::ManualClock* clock_;
  uint64_t now_ = 0;
  uint64_t order_ = 0;
  bool installed_ = false;
  std::vector<Entry> entries_;
};

}  // namespace vyd::mainprogram
