#pragma once
// When a local server may end: each time its count of client locks falls to 0 (or a
// creation request ends without leaving a lock), the idle delay starts over. When the
// delay has run out, the server ends if there is still no lock, and stays otherwise
// (until the count falls to 0 again).
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vyd::component {

class IdleMonitor {
 public:
  enum class Verdict { NotYet, Stay, End };

  explicit IdleMonitor(uint32_t delayMs) : delayMs_(delayMs) {}

  // The lock count is now locks (tick now).
  void LocksChanged(size_t locks, uint32_t now);
  // A creation request ended; with no lock left this counts as a fall to 0.
  void Activity(uint32_t now);
  // Milliseconds until Check has something to say, or nullopt while no delay runs.
  std::optional<uint32_t> MsUntilCheck(uint32_t now) const;
  // At the end of the delay: End or Stay (and the delay is over); before: NotYet.
  Verdict Check(uint32_t now);

  size_t Locks() const { return locks_; }
  uint32_t DelayMs() const { return delayMs_; }

 private:
  void Arm(uint32_t now);

  uint32_t delayMs_;
  size_t locks_ = 0;
  bool armed_ = false;
  uint32_t since_ = 0;
};

}  // namespace vyd::component
