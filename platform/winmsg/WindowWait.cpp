/*
 * Two ways for a thread to wait until a name turns up in the runtime folder. WaitForRuntimeName
 * lets a helper thread block on the folder's inotify events and wake the caller's queue, so the
 * caller goes on pumping messages; FindWindowWithin blocks on the watch itself. Both start the
 * watch before their first look and look again a moment after news. Without a watch they fall back
 * to looking at a short interval.
 */
#include "platform/winmsg/WindowWait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "platform/Log.h"
#include "platform/Thread.h"
#include "platform/winmsg/RuntimeSocket.h"
#include "platform/winmsg/ThreadQueue.h"

namespace vyd::platform {

RuntimeFolderWatch::RuntimeFolderWatch() {
  std::string folder;
  try {
    folder = winmsg::SocketFolder().string();
  } catch (const std::exception& e) {
    LogF(LogLevel::Warning, "the runtime folder cannot be watched: %s", e.what());
    return;
  }
  notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notify_ >= 0 && ::inotify_add_watch(notify_, folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0) return;
  // errno is read before close, which may change it.
  LogF(LogLevel::Warning, "the runtime folder %s cannot be watched: %s", folder.c_str(), std::strerror(errno));
  if (notify_ >= 0) ::close(notify_);
  notify_ = -1;
}

RuntimeFolderWatch::~RuntimeFolderWatch() {
  if (notify_ >= 0) ::close(notify_);
}

bool RuntimeFolderWatch::TakeNews() {
  if (notify_ < 0) return false;
  // The events' contents do not matter, only that there were some. Reading on until the
  // non-blocking read fails empties the queue; an event left behind would make the next poll
  // return at once.
  alignas(inotify_event) char buffer[4096];
  bool any = false;
  while (::read(notify_, buffer, sizeof buffer) > 0) any = true;
  return any;
}

bool RuntimeFolderWatch::WaitForNews(uint32_t timeoutMs) {
  if (TakeNews()) return true;
  if (notify_ < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return false;
  }
  pollfd fd{notify_, POLLIN, 0};
  // poll takes a signed int, and a negative one means no limit: kInfinite becomes -1, while
  // 0x80000000 is capped at 0x7FFFFFFF instead of turning negative.
  const int wait = timeoutMs == kInfinite ? -1 : static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF));
  // A signal can end this early, also with false; FindWindowWithin works out the time left afresh,
  // so it merely looks once more.
  if (::poll(&fd, 1, wait) <= 0) return false;
  return TakeNews();
}

namespace {

// Wakes one thread's queue whenever the runtime folder has news, from a thread of its
// own that blocks on the folder's notifications.
class FolderWakeup {
 public:
  explicit FolderWakeup(std::shared_ptr<ThreadQueue> queue) : queue_(std::move(queue)) {
    if (!watch_.Watching()) return;
    stop_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stop_ < 0) {
      LogF(LogLevel::Warning, "the runtime folder's watch has no stop signal: %s", std::strerror(errno));
      return;
    }
    // Started last, when the members Run uses are set. After the early returns above there is no
    // thread, which is what Watching reports.
    thread_ = std::thread([this] { Run(); });
  }
  ~FolderWakeup() {
    if (thread_.joinable()) {
      uint64_t one = 1;
      // Run does not read the eventfd, so it stays readable and the stop is seen even when it
      // comes before the next poll. stop_ may be closed only after the join.
      ssize_t n = ::write(stop_, &one, sizeof one);
      (void)n;
      thread_.join();
    }
    if (stop_ >= 0) ::close(stop_);
  }
  FolderWakeup(const FolderWakeup&) = delete;
  FolderWakeup& operator=(const FolderWakeup&) = delete;

  bool Watching() const { return thread_.joinable(); }

 private:
  void Run() {
    SetCurrentThreadName("FolderWatch");
    bool settling = false;  // news came: one more look once the folder has been quiet a moment
    for (;;) {
      pollfd fds[2] = {{watch_.Fd(), POLLIN, 0}, {stop_, POLLIN, 0}};
      // News at 0 ms and at 15 ms wakes the queue both times and once more at about 35 ms, after
      // 20 ms of quiet; then the poll has no limit again.
      const int ready = ::poll(fds, 2, settling ? static_cast<int>(kFolderNewsSettleMs) : -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        LogF(LogLevel::Warning, "the watch of the runtime folder ended: %s", std::strerror(errno));
        return;
      }
      if (ready == 0) {
        settling = false;
        queue_->Wake();
        continue;
      }
      // The stop is looked at before the news, so a busy folder cannot hold up the join.
      if (fds[1].revents) return;
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
      if (watch_.TakeNews()) {
        queue_->Wake();
        settling = true;
      }
    }
  }

  RuntimeFolderWatch watch_;
  std::shared_ptr<ThreadQueue> queue_;
  int stop_ = -1;
  std::thread thread_;
};

}  // namespace

WaitOutcome WaitForRuntimeName(const std::function<bool()>& done, uint32_t timeoutMs, const WaitOptions& options) {
  // The watch begins before the first look, so that nothing created in between is missed.
  FolderWakeup wakeup(ThreadQueue::ForCurrentThread());
  WaitOptions o = options;
  // A shorter interval set by the caller stays: 20 remains 20, while 200 becomes 50.
  if (!wakeup.Watching()) o.recheckMs = std::min(o.recheckMs, kFolderRecheckMs);
  return WaitPumping(done, timeoutMs, o);
}

WindowHandle WaitForWindow(std::string_view title, uint32_t timeoutMs, const WaitOptions& options) {
  WindowHandle found;
  WaitForRuntimeName(
      [&] {
        found = FindWindow(title);
        return static_cast<bool>(found);
      },
      timeoutMs, options);
  return found;
}

WindowHandle FindWindowWithin(std::string_view title, uint32_t timeoutMs, Clock* clock) {
  Clock& c = clock ? *clock : DefaultClock();
  RuntimeFolderWatch watch;  // before the first look
  const uint32_t start = c.TickCount();
  bool settling = false;
  for (;;) {
    // The look comes before the time check, so a timeout of 0 still gives one look and a wait that
    // runs to its end is followed by a last one.
    if (WindowHandle found = FindWindow(title)) return found;
    const uint32_t passed = TicksSince(start, c.TickCount());
    if (passed >= timeoutMs) return {};
    uint32_t wait = timeoutMs - passed;
    if (!watch.Watching()) wait = std::min(wait, kFolderRecheckMs);
    // With 700 ms left the wait is 700 when watched and quiet, 50 when unwatched and 20 right
    // after news. If nothing new comes in those 20 ms, settling falls back to false and the next
    // wait is long again.
    if (settling) wait = std::min(wait, kFolderNewsSettleMs);
    settling = watch.WaitForNews(wait);
  }
}

}  // namespace vyd::platform
