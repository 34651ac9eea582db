/*
 * Lets a test run the polling thread one pass at a time. The thread stops in Pause between passes,
 * after counting the pass and waking the waiting test, until it is granted another, released for
 * good, woken by its own event or out of time. Other kinds of pause are recorded and return at
 * once.
 */
#include "parport/tests/GatedPacer.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/Thread.h"

namespace vyd::parport::testing {

namespace {
// A thread that nobody lets on gives up after this long (a test gone wrong).
constexpr uint32_t kGiveUpMs = 60000;
}  // namespace

void GatedPacer::Pause(PauseKind kind, uint32_t ms, platform::Event* wake) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    pauses_.emplace_back(kind, ms);
    if (kind == PauseKind::BetweenPasses) {
      ++passes_;
      errno = 0;
      // Asked for by thread id, since on Linux each thread has its own nice value.
      threadNice_ = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
      threadName_ = platform::CurrentThreadName();
    }
  }
  changed_.notify_all();
  if (kind != PauseKind::BetweenPasses) return;
  std::vector<platform::Event*> events{&released_};
  if (wake && !ignoreWake_) events.push_back(wake);
  events.push_back(&grant_);
  platform::WaitForAny(events, kGiveUpMs);
}

// A count already reached returns at once.
bool GatedPacer::WaitForPasses(int n, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return passes_ >= n; });
}

int GatedPacer::Passes() const {
  std::lock_guard<std::mutex> g(mutex_);
  return passes_;
}

bool GatedPacer::RunPass(uint32_t timeoutMs) {
  // The count is read before the grant. Read afterwards, it could already include the new pass,
  // and the wait would be for one that nobody grants.
  const int next = Passes() + 1;
  grant_.Set();
  return WaitForPasses(next, timeoutMs);
}

void GatedPacer::Release() { released_.Set(); }

std::vector<std::pair<PauseKind, uint32_t>> GatedPacer::Pauses() const {
  std::lock_guard<std::mutex> g(mutex_);
  return pauses_;
}

}  // namespace vyd::parport::testing

namespace vyd::parport::testing {

int GatedPacer::ThreadNice() const {
  std::lock_guard<std::mutex> g(mutex_);
  return threadNice_;
}

std::string GatedPacer::ThreadName() const {
  std::lock_guard<std::mutex> g(mutex_);
  return threadName_;
}

}  // namespace vyd::parport::testing
