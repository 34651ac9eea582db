#pragma once
// The clock of the main program's bounded waits: milliseconds of a steady clock that
// never wraps, and a wait on a condition until a moment of that clock.
//
// The system clock follows std::chrono::steady_clock. The simulated clock stands still
// until a test advances it; an advance wakes every wait it has passed, and the test can
// wait until a thread has begun a wait, so that waits of several threads run in simulated
// time without a test ever sleeping.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vyd::mainprogram {

// The lock and condition of a wait, shared with the clock for as long as it waits.
struct WaitCondition {
  std::mutex mutex;
  std::condition_variable cv;
};

class ISteadyClock {
 public:
  virtual ~ISteadyClock() = default;
  virtual int64_t NowMs() = 0;
  // Waits on the condition (its lock held by the caller) until it is notified or the
  // clock reaches the deadline; it may also return early, so the caller checks again.
  virtual void WaitUntil(const std::shared_ptr<WaitCondition>& condition, std::unique_lock<std::mutex>& lock,
                         int64_t deadlineMs) = 0;
};

class SystemSteadyClock final : public ISteadyClock {
 public:
  int64_t NowMs() override;
  void WaitUntil(const std::shared_ptr<WaitCondition>& condition, std::unique_lock<std::mutex>& lock,
                 int64_t deadlineMs) override;
};

// The system clock, for everything that is given no other.
ISteadyClock& DefaultSteadyClock();

class SimulatedSteadyClock final : public ISteadyClock {
 public:
  explicit SimulatedSteadyClock(int64_t startMs = 0) : m_Now(startMs) {}
  int64_t NowMs() override;
  void WaitUntil(const std::shared_ptr<WaitCondition>& condition, std::unique_lock<std::mutex>& lock,
                 int64_t deadlineMs) override;

  // Moves the clock on and wakes the waits.
  void Advance(int64_t ms);
  // The number of waits begun so far (each WaitUntil that blocked counts once).
  uint64_t WaitsBegun();
  // Blocks until at least count waits have begun; false when that did not happen within
  // the real-time bound (a test that would otherwise hang).
  bool AwaitWaitsBegun(uint64_t count, int64_t realBoundMs = 30000);

 private:
  std::mutex m_Lock;
  std::condition_variable m_WaitBegun;
  int64_t m_Now;
  uint64_t m_Waits = 0;
  std::vector<std::shared_ptr<WaitCondition>> m_Sleepers;
};

}  // namespace vyd::mainprogram
