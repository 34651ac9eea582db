/*
 * Sets, reads and waits for numbered flags; SetFlag changes the bit before it raises the signal,
 * so a WaitForFlag woken by that signal finds the new value.
 */
#include "mainprogram/links/EventFlags.h"

namespace vyd::mainprogram {

CEventFlags::CEventFlags(ISteadyClock* clock)
    : m_Change(std::make_shared<WaitCondition>()), m_Clock(clock ? clock : &DefaultSteadyClock()) {
  for (auto& w : m_Words) w.store(0);
}

bool CEventFlags::SetFlag(unsigned n, bool on) {
  if (n >= kFlagCount) return false;
  const auto bit = static_cast<uint16_t>(1u << (n % 16));
  if (on)
    m_Words[n / 16].fetch_or(bit);
  else
    m_Words[n / 16].fetch_and(static_cast<uint16_t>(~bit));
  {
    // Taking the waiter's mutex keeps the signal from falling between its test of m_Signalled and
    // its sleep, where the wake-up would be lost.
    std::lock_guard<std::mutex> g(m_Change->mutex);
    m_Signalled = true;
  }
  m_Change->cv.notify_one();
  return true;
}

bool CEventFlags::IsFlagSet(unsigned n) const {
  if (n >= kFlagCount) return false;
  return (m_Words[n / 16].load() >> (n % 16)) & 1u;
}

bool CEventFlags::WaitForFlag(unsigned n, uint32_t timeoutMs) {
  if (n >= kFlagCount) return false;
  if (IsFlagSet(n)) return true;
  const int64_t deadline = m_Clock->NowMs() + static_cast<int64_t>(timeoutMs);
  std::unique_lock<std::mutex> lock(m_Change->mutex);
  for (;;) {
    if (m_Signalled) {
      m_Signalled = false;  // auto-reset: this waiter takes the signal
      if (IsFlagSet(n)) return true;
      continue;
    }
    if (m_Clock->NowMs() >= deadline) break;
    m_Clock->WaitUntil(m_Change, lock, deadline);
  }
  // The flag itself decides after the deadline, so one raised at the last moment still counts.
  return IsFlagSet(n);
}

}  // namespace vyd::mainprogram
