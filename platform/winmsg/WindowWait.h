#pragma once
// Waiting for another program's window (or mailslot) to appear, by event: the runtime
// folder is watched, and every name created in it (or renamed into it) wakes the waiting
// thread's loop, which then looks again. The thread's messages keep being handled while
// it waits, as in WaitPumping.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::platform {

// Handles the thread's messages until done() is true or timeoutMs have passed on the
// options' clock, looking at done() again whenever a name appears in the runtime folder
// (and at the options' recheck interval, if one is given). Where the folder cannot be
// watched, it looks every kFolderRecheckMs instead.
inline constexpr uint32_t kFolderRecheckMs = 50;
// A name can appear a moment before what it names is found by it (a window of this
// program is found once its thread has registered it, just after its socket is made):
// after each news of the folder the waiting thread looks once more this much later.
inline constexpr uint32_t kFolderNewsSettleMs = 20;
WaitOutcome WaitForRuntimeName(const std::function<bool()>& done, uint32_t timeoutMs,
                               const WaitOptions& options = {});

// The window with this title (as FindWindow finds it) once it exists, waiting at most
// timeoutMs for it; a null handle when it did not appear in time or the program quits.
WindowHandle WaitForWindow(std::string_view title, uint32_t timeoutMs, const WaitOptions& options = {});

// The runtime folder's news for one thread: WaitForNews blocks until a name has been
// created in (or renamed into) the folder since the last call, or the time is up.
class RuntimeFolderWatch {
 public:
  RuntimeFolderWatch();
  ~RuntimeFolderWatch();
  RuntimeFolderWatch(const RuntimeFolderWatch&) = delete;
  RuntimeFolderWatch& operator=(const RuntimeFolderWatch&) = delete;

  // False when the folder cannot be watched (WaitForNews then only waits its time).
  bool Watching() const { return notify_ >= 0; }
  // True when there was news (taken by this call), false when the time ran out.
  bool WaitForNews(uint32_t timeoutMs);
  // Readable while there is news.
  int Fd() const { return notify_; }
  // Takes the news that is there without waiting; true when there was any.
  bool TakeNews();

 private:
  int notify_ = -1;
};

// As WaitForWindow, but blocking the calling thread without handling its messages; the
// time is measured on the clock (the process's default clock when null).
WindowHandle FindWindowWithin(std::string_view title, uint32_t timeoutMs, Clock* clock = nullptr);

}  // namespace vyd::platform
