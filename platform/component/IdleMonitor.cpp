/*
 * Runs one restartable delay on tick values that the caller passes in; no timer lives here, so the
 * owner has to call Check once the time given by MsUntilCheck has passed.
 */
#include "platform/component/IdleMonitor.h"

#include "platform/Clock.h"

namespace vyd::component {

void IdleMonitor::Arm(uint32_t now) {
  armed_ = true;
  since_ = now;
}

void IdleMonitor::LocksChanged(size_t locks, uint32_t now) {
  // A report of 0 after 0 is no fall.
  bool fell = locks == 0 && locks_ > 0;
  locks_ = locks;
  if (fell) Arm(now);
}

void IdleMonitor::Activity(uint32_t now) {
  if (locks_ == 0) Arm(now);
}

std::optional<uint32_t> IdleMonitor::MsUntilCheck(uint32_t now) const {
  if (!armed_) return std::nullopt;
  uint32_t passed = vyd::platform::TicksSince(since_, now);
  return passed >= delayMs_ ? 0 : delayMs_ - passed;
}

IdleMonitor::Verdict IdleMonitor::Check(uint32_t now) {
  if (!armed_ || vyd::platform::TicksSince(since_, now) < delayMs_) return Verdict::NotYet;
  armed_ = false;
  return locks_ > 0 ? Verdict::Stay : Verdict::End;
}

}  // namespace vyd::component
