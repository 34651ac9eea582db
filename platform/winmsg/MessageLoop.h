#pragma once
// The loop of a thread that owns windows or timers, and the waits that keep it running.
// On a thread with a Qt event loop (after QtMessagePump::Install, platform/qt) these
// calls go to Qt; on any other thread they run the plain loop here, which serves the
// thread's queue (ThreadQueue.h) and nothing else.
#include <cstdint>
#include <functional>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/winmsg/Messages.h"

namespace vyd::platform {

enum class WaitOutcome {
  Done,      // the condition came true
  TimedOut,  // the time ran out first
  Quitting,  // the program (or the thread's loop) is ending; the quit request stays
             // in force for the loop outside
};

struct WaitOptions {
  // Look at the condition again at least this often even when no message arrives
  // (for conditions that another thread changes); kInfinite: only when messages
  // arrive or the time runs out.
  uint32_t recheckMs = kInfinite;
  // The clock of the time-out; the process's default clock when none is given.
  Clock* clock = nullptr;
};

// Handles the thread's messages, timers and queued calls until done() is true or
// timeoutMs (kInfinite: no limit) has passed. done() is asked first (a condition that
// holds already returns Done without handling anything), after every batch of messages,
// and on every re-check. Handlers of the thread's windows may run inside, and may wait
// in their turn (nested waits); only the innermost wait looks at its condition.
WaitOutcome WaitPumping(const std::function<bool()>& done, uint32_t timeoutMs, const WaitOptions& options = {});

// Runs the thread's loop until PostQuitMessage; returns the quit code.
int RunMessageLoop();
// Asks the calling thread's loop to end with the code.
void PostQuitMessage(int code);
// Handles what waits now (sent and posted messages, due timers) without waiting.
// Returns how many were handled.
size_t PumpMessages();
// The oldest message posted to the calling thread's windows, left in the queue.
bool PeekMessage(Message& out);
// Queues a call on the calling thread's loop (behind the messages posted already).
bool PostCall(std::function<void()> call);

// The loop of a thread that is not the plain loop (the Qt pump implements it).
class LoopDriver {
 public:
  virtual ~LoopDriver() = default;
  virtual WaitOutcome WaitPumping(const std::function<bool()>& done, uint32_t timeoutMs, const WaitOptions& options) = 0;
  virtual int Run() = 0;
  virtual void Quit(int code) = 0;
  virtual size_t PumpMessages() = 0;
};

}  // namespace vyd::platform
