/*
 * Runs a thread's message loop and the waits that keep handling messages meanwhile. Calls go to
 * the queue's LoopDriver if it has one; otherwise they alternate between PumpPending and a poll on
 * the queue's descriptor. A quit request ends both loops, but just RunMessageLoop takes it; a
 * nested wait leaves it for the loop outside.
 */
#include "platform/winmsg/MessageLoop.h"

#include <poll.h>

#include <algorithm>

#include "platform/WaitRecord.h"
#include "platform/winmsg/ThreadQueue.h"

namespace vyd::platform {
namespace {

void WaitForWork(ThreadQueue& q, uint32_t maxMs) {
  pollfd p{q.WaitFd(), POLLIN, 0};
  // poll takes a signed int, where -1 means no limit. A wait of 3000000000 ms is cut to
  // 2147483647; the callers loop and work out the rest.
  int timeout = maxMs == kInfinite ? -1 : static_cast<int>(std::min<uint32_t>(maxMs, 0x7FFFFFFF));
  ::poll(&p, 1, timeout);
}

WaitOutcome Pump(const std::function<bool()>& done, uint32_t timeoutMs, const WaitOptions& options);

}  // namespace

WaitOutcome WaitPumping(const std::function<bool()>& done, uint32_t timeoutMs, const WaitOptions& options) {
  // a wait of a fixed time (its condition never came) goes into the record of such waits
  const bool record = timeoutMs != kInfinite && timeoutMs >= kRecordedWaitMs && RecordingWaits();
  const int64_t startUs = record ? WaitRecordNowUs() : 0;
  const WaitOutcome outcome = Pump(done, timeoutMs, options);
  if (record && outcome == WaitOutcome::TimedOut) RecordFixedWait("wait", startUs, timeoutMs);
  return outcome;
}

namespace {

WaitOutcome Pump(const std::function<bool()>& done, uint32_t timeoutMs, const WaitOptions& options) {
  auto q = ThreadQueue::ForCurrentThread();
  if (LoopDriver* driver = q->Driver()) return driver->WaitPumping(done, timeoutMs, options);
  Clock& clock = options.clock ? *options.clock : DefaultClock();
  // A condition that already holds wins over a quit request here; inside the loop the quit is
  // looked at first.
  if (done()) return WaitOutcome::Done;
  if (q->QuitRequested()) return WaitOutcome::Quitting;
  const uint32_t start = clock.TickCount();
  for (;;) {
    q->PumpPending();
    if (q->QuitRequested()) return WaitOutcome::Quitting;
    if (done()) return WaitOutcome::Done;
    uint32_t wait = kInfinite;
    if (timeoutMs != kInfinite) {
      uint32_t passed = TicksSince(start, clock.TickCount());
      if (passed >= timeoutMs) return WaitOutcome::TimedOut;
      wait = timeoutMs - passed;
    }
    // The nearest of three reasons to wake: with 1000 ms allowed, 400 passed, a re-check every 50
    // and a timer due in 200, it sleeps 50. This relies on kInfinite being larger than any real
    // delay.
    wait = std::min({wait, options.recheckMs, q->NextTimerDelay()});
    // Work that came in since the pump is handled before sleeping.
    if (q->HasWork()) continue;
    WaitForWork(*q, wait);
  }
}

}  // namespace

int RunMessageLoop() {
  auto q = ThreadQueue::ForCurrentThread();
  if (LoopDriver* driver = q->Driver()) return driver->Run();
  for (;;) {
    q->PumpPending();
    int code = 0;
    if (q->QuitRequested(&code)) {
      q->TakeQuit();
      return code;
    }
    if (q->HasWork()) continue;
    WaitForWork(*q, q->NextTimerDelay());
  }
}

void PostQuitMessage(int code) {
  auto q = ThreadQueue::ForCurrentThread();
  if (LoopDriver* driver = q->Driver())
    driver->Quit(code);
  else
    q->RequestQuit(code);
}

size_t PumpMessages() {
  auto q = ThreadQueue::ForCurrentThread();
  if (LoopDriver* driver = q->Driver()) return driver->PumpMessages();
  // A quit request is not taken here; the loop outside still finds it.
  return q->PumpPending();
}

bool PeekMessage(Message& out) { return ThreadQueue::ForCurrentThread()->PeekPosted(out); }

bool PostCall(std::function<void()> call) { return ThreadQueue::ForCurrentThread()->PostCall(std::move(call)); }

}  // namespace vyd::platform
