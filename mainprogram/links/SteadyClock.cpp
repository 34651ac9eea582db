/*
 * Implements the bounded waits twice, on the real steady clock and on a simulated one that moves
 * only by Advance. A simulated wait registers its condition in m_Sleepers, blocks without a
 * timeout and removes itself on waking; Advance moves m_Now and notifies the registered
 * conditions. The waits counted in m_Waits let a test hold back until another thread has
 * registered.
 */
#include "mainprogram/links/SteadyClock.h"

#include <algorithm>
#include <chrono>

namespace vyd::mainprogram {

int64_t SystemSteadyClock::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SystemSteadyClock::WaitUntil(const std::shared_ptr<WaitCondition>& condition, std::unique_lock<std::mutex>& lock,
                                  int64_t deadlineMs) {
  // The deadline counts from the steady clock's epoch, as NowMs does, so callers form it as
  // NowMs() plus a timeout.
  const std::chrono::steady_clock::time_point deadline{std::chrono::milliseconds(deadlineMs)};
  condition->cv.wait_until(lock, deadline);
}

ISteadyClock& DefaultSteadyClock() {
  static SystemSteadyClock clock;
  return clock;
}

int64_t SimulatedSteadyClock::NowMs() {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_Now;
}

void SimulatedSteadyClock::WaitUntil(const std::shared_ptr<WaitCondition>& condition,
                                     std::unique_lock<std::mutex>& lock, int64_t deadlineMs) {
  {
    std::lock_guard<std::mutex> g(m_Lock);
    // A deadline already reached neither blocks nor counts as a wait.
    if (m_Now >= deadlineMs) return;
    m_Sleepers.push_back(condition);
    ++m_Waits;
  }
  m_WaitBegun.notify_all();
  // An advance takes the condition's lock before it notifies, so it cannot slip in
  // between the registration above and this wait.
  condition->cv.wait(lock);
  std::lock_guard<std::mutex> g(m_Lock);
  // Several waiters may share one condition, so each removes just one entry.
  auto it = std::find(m_Sleepers.begin(), m_Sleepers.end(), condition);
  if (it != m_Sleepers.end()) m_Sleepers.erase(it);
}

void SimulatedSteadyClock::Advance(int64_t ms) {
  std::vector<std::shared_ptr<WaitCondition>> sleepers;
  {
    std::lock_guard<std::mutex> g(m_Lock);
    m_Now += ms;
    // Copied so that m_Lock is free before a condition's lock is taken; a waiter takes them in the
    // opposite order, and holding both here could deadlock.
    sleepers = m_Sleepers;
  }
  for (const auto& s : sleepers) {
    std::lock_guard<std::mutex> g(s->mutex);
    s->cv.notify_all();
  }
}

uint64_t SimulatedSteadyClock::WaitsBegun() {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_Waits;
}

bool SimulatedSteadyClock::AwaitWaitsBegun(uint64_t count, int64_t realBoundMs) {
  std::unique_lock<std::mutex> lock(m_Lock);
  return m_WaitBegun.wait_for(lock, std::chrono::milliseconds(realBoundMs), [&] { return m_Waits >= count; });
}

}  // namespace vyd::mainprogram
