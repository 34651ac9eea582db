#pragma once
// The message queue of one thread, in the manner of a Win32 thread's queue: messages
// posted to the thread's windows wait here in the order they came, messages sent to them
// wait here until the thread serves them, and the thread's window timers live here.
// A thread gets its queue when it first creates a window, sets a timer, sends, or runs
// a loop. The loop that serves the queue is the thread's Qt event loop (see
// platform/qt/QtMessagePump.h) or the plain loop of MessageLoop.h; either watches
// WaitFd(), which becomes readable whenever there is something to do.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/winmsg/Messages.h"

namespace vyd::platform {

class LoopDriver;
class ThreadQueue;

namespace winmsg {

// The result slot of a message that a thread sent and waits for.
class SendSlot {
 public:
  explicit SendSlot(std::weak_ptr<ThreadQueue> waiter) : waiter_(std::move(waiter)) {}
  void Complete(LRESULT result, uint32_t status, std::string text = {});
  bool Done(LRESULT* result = nullptr, uint32_t* status = nullptr, std::string* text = nullptr);

 private:
  std::mutex mutex_;
  bool done_ = false;
  LRESULT result_ = 0;
  uint32_t status_ = 0;
  std::string text_;
  std::weak_ptr<ThreadQueue> waiter_;
};

// A message sent to a window of a thread, waiting to be served.
struct IncomingSend {
  uint64_t window = 0;
  Message message;
  std::shared_ptr<SendSlot> slot;  // a sender of this process
  std::string replyTo;             // a sender of another process: its reply socket
  uint64_t requestId = 0;
};

// The answer to one sent message, given once: by the handler before it ends (ReplyMessage)
// or with its result when it ends.
class ReplyState {
 public:
  explicit ReplyState(IncomingSend send) : send_(std::move(send)) {}
  // A sender not answered by anyone gets the result 0 when the last holder lets go.
  ~ReplyState();
  // False when the sender has been answered already.
  bool Complete(LRESULT result, uint32_t status, std::string_view text = {});
  bool Done();
  // The handler answers later (through a SentReply it keeps); the end of the handler
  // does not answer.
  void Defer();
  bool Deferred();
  const Message& Sent() const { return send_.message; }

 private:
  std::mutex mutex_;
  bool done_ = false;
  bool deferred_ = false;
  IncomingSend send_;
};

// Runs the handler of a sent message on the calling thread (the window's) and answers the
// sender unless the handler did; the answer of the message being handled is CurrentReply().
void ServeOneSent(IncomingSend send);
std::shared_ptr<ReplyState> CurrentReply();

}  // namespace winmsg

class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
 public:
  // The most messages that may wait in one thread's queue (as in Win32).
  static constexpr size_t kMaxPosted = 10000;

  // The queue of the calling thread, made on first use.
  static std::shared_ptr<ThreadQueue> ForCurrentThread();
  // The queue of the calling thread if it has one.
  static std::shared_ptr<ThreadQueue> CurrentIfAny();
  // Called on the new queue's thread whenever a thread makes its queue (the Qt pump uses
  // it to serve the queues of threads that run a Qt event loop).
  static void SetCreationHook(std::function<void(ThreadQueue&)> hook);

  ThreadQueue();
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  std::thread::id ThreadId() const { return thread_; }
  bool OnOwnThread() const { return std::this_thread::get_id() == thread_; }
  // Readable when something waits: a wake-up (messages) or a timer.
  int WaitFd() const { return epoll_; }
  // Readable when the queue was woken (messages, not timers).
  int WakeFd() const { return wake_; }

  // --- any thread ---
  // Queues a message for a window of this thread; false when the queue is full.
  bool Post(uint64_t window, Message message);
  // Queues a call to run on this thread in turn with the posted messages.
  bool PostCall(std::function<void()> call);
  void AddSent(winmsg::IncomingSend send);
  void Wake();
  // Asks the thread's loop to end (PostQuitMessage).
  void RequestQuit(int code);

  // --- the owning thread ---
  // Serves every sent message that waits now; returns how many.
  size_t ServeSent();
  // Handles the oldest posted message or call; false when none waits.
  bool DispatchOnePosted();
  // Raises WM_TIMER (or calls the timer procedure) for every timer that is due.
  size_t FireDueTimers();
  // Handles what waits now: sent messages, the posted messages that were there at the
  // start, then the due timers. Returns how many were handled.
  size_t PumpPending();
  // Clears the wake-up and the timer signal (the work itself stays queued).
  void ConsumeWake();
  bool HasWork();
  // The oldest posted message, left in the queue; false when none.
  bool PeekPosted(Message& out);
  // Milliseconds until the next timer is due, kInfinite when none runs.
  uint32_t NextTimerDelay();

  // A quit request that the plain loop has not taken yet.
  bool QuitRequested(int* code = nullptr);
  void TakeQuit();

  // Timers of a window (window != 0) or of the thread (window 0, with a procedure).
  // Setting a timer that runs already restarts it with the new time.
  void SetTimer(uint64_t window, UINT_PTR id, uint32_t elapseMs, std::function<void(UINT_PTR)> proc);
  bool KillTimer(uint64_t window, UINT_PTR id);
  void KillTimersOf(uint64_t window);
  bool HasTimer(uint64_t window, UINT_PTR id);

  // The loop that serves this queue when it is not the plain loop (set by the Qt pump).
  void SetDriver(LoopDriver* driver);
  LoopDriver* Driver();

 private:
  struct Posted {
    uint64_t window = 0;
    Message message;
    std::function<void()> call;
  };
  struct Timer {
    uint64_t window = 0;
    UINT_PTR id = 0;
    uint32_t elapse = 0;
    uint32_t start = 0;
    uint64_t generation = 0;
    std::function<void(UINT_PTR)> proc;
  };
  void ArmTimer();

  std::thread::id thread_;
  int epoll_ = -1;
  int wake_ = -1;
  int timerFd_ = -1;
  std::mutex mutex_;
  std::deque<Posted> posted_;
  std::deque<winmsg::IncomingSend> sent_;
  std::vector<Timer> timers_;
  uint64_t timerGeneration_ = 0;
  bool quit_ = false;
  int quitCode_ = 0;
  LoopDriver* driver_ = nullptr;
};

namespace winmsg {
// Runs the handler of a window of this process on the calling thread and gives its
// result; false when the window does not exist (any more). Lives with the windows
// (Window.cpp).
bool DispatchToWindow(uint64_t window, const Message& message, LRESULT* result);
}

}  // namespace vyd::platform
