#pragma once
// A pacer for tests: the polling thread's pause between passes waits until the test lets
// it run one more pass (or asks it to stop), so a test sees the thread pass by pass; the
// pause after a stop returns at once. Every pause is recorded.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "parport/PortAccess.h"
#include "platform/Event.h"

namespace vyd::parport::testing {

class GatedPacer final : public Pacer {
 public:
  void Pause(PauseKind kind, uint32_t ms, platform::Event* wake) override;

  // Waits until the thread has finished n passes in all (it then waits in its pause).
  bool WaitForPasses(int n, uint32_t timeoutMs = 10000);
  int Passes() const;
  // Lets the waiting thread run one more pass and waits until it has.
  bool RunPass(uint32_t timeoutMs = 10000);
  // From now on no pause waits.
  void Release();
  // A thread that does not hear the stop request in its pause (it stays until released).
  void IgnoreWake(bool ignore) { ignoreWake_ = ignore; }
  std::vector<std::pair<PauseKind, uint32_t>> Pauses() const;
  // The nice value and the name of the thread that last paused between passes.
  int ThreadNice() const;
  std::string ThreadName() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int passes_ = 0;
  std::vector<std::pair<PauseKind, uint32_t>> pauses_;
  platform::Event grant_{platform::Event::Kind::Auto};
  platform::Event released_{platform::Event::Kind::Manual};
  std::atomic<bool> ignoreWake_{false};
  int threadNice_ = 0;
  std::string threadName_;
};

}  // namespace vyd::parport::testing
