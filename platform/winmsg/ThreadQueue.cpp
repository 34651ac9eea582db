/*
 * Gives each thread a queue of posted messages and calls, sent messages, timers and a quit flag,
 * with descriptors that wake the thread when something arrives. Other threads add work under
 * mutex_ and then call Wake; the owning thread runs PumpPending, which serves sent messages ahead
 * of posted ones and fires timers last. Handlers run with mutex_ released, so they may post, set
 * timers or pump again. A sent message is answered once through ReplyState, which goes to a
 * SendSlot in this process or to a reply socket of another.
 */
#include "platform/winmsg/ThreadQueue.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/winmsg/RuntimeSocket.h"
#include "platform/winmsg/SocketNames.h"
#include "platform/winmsg/WireMessage.h"

namespace vyd::platform {

namespace winmsg {

// Only the first completion counts. The waiter is locked into a shared_ptr so that its queue lives
// through Wake, which runs after the mutex is released.
void SendSlot::Complete(LRESULT result, uint32_t status, std::string text) {
  std::shared_ptr<ThreadQueue> waiter;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (done_) return;
    done_ = true;
    result_ = result;
    status_ = status;
    text_ = std::move(text);
    waiter = waiter_.lock();
  }
  if (waiter) waiter->Wake();
}

// Leaves the outputs untouched until the slot is complete; each of them may be null.
bool SendSlot::Done(LRESULT* result, uint32_t* status, std::string* text) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!done_) return false;
  if (result) *result = result_;
  if (status) *status = status_;
  if (text) *text = text_;
  return true;
}

namespace {

// The reply to a sender in another process. A sender that has gone is not waited for.
void ReplyRemote(const IncomingSend& s, LRESULT result, uint32_t status, std::string_view text = {}) {
  // Only names in the form of a reply socket are answered; with any other the reply is dropped.
  if (!IsReplySocketName(s.replyTo)) return;
  WireMessage reply;
  reply.kind = WireKind::Reply;
  reply.requestId = s.requestId;
  reply.message = s.message.message;
  reply.status = status;
  reply.result = result;
  if (text.size() > kMaxMessageData) {
    LogF(LogLevel::Warning, "the answer to message %u is cut to %zu of its %zu bytes", s.message.message,
         kMaxMessageData, text.size());
    text = text.substr(0, kMaxMessageData);
  }
  reply.data = std::string(text);
  std::string bytes = EncodeWire(reply);
  // Can hold this thread for up to a second while the sender's queue is full.
  SendOutcome out = SendDatagram(s.replyTo, bytes.data(), bytes.size(), 1000);
  if (out == SendOutcome::Busy)
    LogF(LogLevel::Warning, "the reply to message %u could not be delivered: the sender does not read", s.message.message);
}

// The answers of the sent messages whose handlers run on this thread, innermost last
// (a handler in a nested loop may serve further sent messages).
thread_local std::vector<std::shared_ptr<ReplyState>> t_replies;

}  // namespace

// done_ is set under the lock but the answer goes out after it, because a remote reply may block.
// A second call returns false and sends nothing.
bool ReplyState::Complete(LRESULT result, uint32_t status, std::string_view text) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (done_) return false;
    done_ = true;
  }
  if (send_.slot)
    send_.slot->Complete(result, status, std::string(text));
  else
    ReplyRemote(send_, result, status, text);
  return true;
}

bool ReplyState::Done() {
  std::lock_guard<std::mutex> g(mutex_);
  return done_;
}

// Covers a deferred answer that nobody gave: when the last reference goes, the sender gets 0
// instead of waiting on. After an earlier Complete this does nothing.
ReplyState::~ReplyState() { Complete(0, kReplyHandled); }

// Has an effect only while the handler runs, since ServeOneSent looks at the flag right after it
// returns. Whoever defers must keep the state from CurrentReply, or the destructor answers.
void ReplyState::Defer() {
  std::lock_guard<std::mutex> g(mutex_);
  deferred_ = true;
}

bool ReplyState::Deferred() {
  std::lock_guard<std::mutex> g(mutex_);
  return deferred_;
}

void ServeOneSent(IncomingSend send) {
  const uint64_t window = send.window;
  auto state = std::make_shared<ReplyState>(std::move(send));
  // Pushed for the time of the handler so that CurrentReply finds it; a nested loop puts its own
  // state on top and takes it off again.
  t_replies.push_back(state);
  LRESULT result = 0;
  const bool handled = DispatchToWindow(window, state->Sent(), &result);
  t_replies.pop_back();
  // A handler may have completed the reply already, and then this call changes nothing. When no
  // window took the message, the sender is told so even if the reply was deferred.
  if (!handled || !state->Deferred()) state->Complete(result, handled ? kReplyHandled : kReplyNoWindow);
}

std::shared_ptr<ReplyState> CurrentReply() { return t_replies.empty() ? nullptr : t_replies.back(); }

}  // namespace winmsg

namespace {
thread_local std::shared_ptr<ThreadQueue> t_queue;

struct CreationHook {
  std::mutex mutex;
  std::function<void(ThreadQueue&)> hook;
};
CreationHook& Hook() {
  static auto* h = new CreationHook;
  return *h;
}
}  // namespace

// Reaches only queues made afterwards; those that exist are not passed to the new hook.
void ThreadQueue::SetCreationHook(std::function<void(ThreadQueue&)> hook) {
  std::lock_guard<std::mutex> g(Hook().mutex);
  Hook().hook = std::move(hook);
}

std::shared_ptr<ThreadQueue> ThreadQueue::ForCurrentThread() {
  if (!t_queue) {
    // Stored before the hook runs, so a hook that calls ForCurrentThread gets this queue and does
    // not make another.
    t_queue = std::make_shared<ThreadQueue>();
    std::function<void(ThreadQueue&)> hook;
    {
      std::lock_guard<std::mutex> g(Hook().mutex);
      // Copied so that it runs without the lock; a hook may then set another hook without blocking
      // itself.
      hook = Hook().hook;
    }
    if (hook) hook(*t_queue);
  }
  return t_queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::CurrentIfAny() { return t_queue; }

ThreadQueue::ThreadQueue() : thread_(std::this_thread::get_id()) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  // Both descriptors must be non-blocking, because ConsumeWake reads each until a read fails.
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (epoll_ < 0 || wake_ < 0 || timerFd_ < 0)
    LogF(LogLevel::Error, "the message queue of a thread cannot be made: %s", std::strerror(errno));
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = wake_;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
  ev.data.fd = timerFd_;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, timerFd_, &ev);
}

// Posted messages and calls that remain are dropped without being run.
ThreadQueue::~ThreadQueue() {
  // senders still waiting on this thread learn at once that nobody will serve them
  for (auto& s : sent_) {
    if (s.slot)
      s.slot->Complete(0, winmsg::kReplyNoWindow);
    else
      winmsg::ReplyRemote(s, 0, winmsg::kReplyNoWindow);
  }
  if (epoll_ >= 0) ::close(epoll_);
  if (wake_ >= 0) ::close(wake_);
  if (timerFd_ >= 0) ::close(timerFd_);
}

// Adds one to the eventfd's counter, so several wakes before the next read merge into one.
void ThreadQueue::Wake() {
  uint64_t one = 1;
  ssize_t n = ::write(wake_, &one, sizeof one);
  (void)n;
}

bool ThreadQueue::Post(uint64_t window, Message message) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    // A full queue refuses the message, and the caller learns it from the result.
    if (posted_.size() >= kMaxPosted) return false;
    posted_.push_back(Posted{window, std::move(message), {}});
  }
  Wake();
  return true;
}

// Calls share the queue and its limit with messages, so both run in the order they were posted.
bool ThreadQueue::PostCall(std::function<void()> call) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (posted_.size() >= kMaxPosted) return false;
    posted_.push_back(Posted{0, {}, std::move(call)});
  }
  Wake();
  return true;
}

void ThreadQueue::AddSent(winmsg::IncomingSend send) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    sent_.push_back(std::move(send));
  }
  Wake();
}

// A flag and not a queue entry: PumpPending stops at it with posted messages still waiting. A
// later request replaces the code.
void ThreadQueue::RequestQuit(int code) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    quit_ = true;
    quitCode_ = code;
  }
  Wake();
}

// Writes the code even when it returns false.
bool ThreadQueue::QuitRequested(int* code) {
  std::lock_guard<std::mutex> g(mutex_);
  if (code) *code = quitCode_;
  return quit_;
}

void ThreadQueue::TakeQuit() {
  std::lock_guard<std::mutex> g(mutex_);
  quit_ = false;
}

size_t ThreadQueue::ServeSent() {
  size_t served = 0;
  for (;;) {
    winmsg::IncomingSend s;
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (sent_.empty()) break;
      // Taken out before it is served, with the lock released, so a nested loop in the handler
      // goes on with the next message and does not serve this one twice.
      s = std::move(sent_.front());
      sent_.pop_front();
    }
    winmsg::ServeOneSent(std::move(s));
    ++served;
  }
  return served;
}

// True means an entry was taken, even if its window no longer exists.
bool ThreadQueue::DispatchOnePosted() {
  Posted p;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (posted_.empty()) return false;
    p = std::move(posted_.front());
    posted_.pop_front();
  }
  if (p.call) {
    p.call();
  } else {
    LRESULT ignored = 0;
    winmsg::DispatchToWindow(p.window, p.message, &ignored);
  }
  return true;
}

// Works in two passes: due timers are copied under the lock, then run without it.
size_t ThreadQueue::FireDueTimers() {
  struct Due {
    uint64_t window;
    UINT_PTR id;
    uint64_t generation;
    std::function<void(UINT_PTR)> proc;
  };
  std::vector<Due> due;
  {
    std::lock_guard<std::mutex> g(mutex_);
    const uint32_t now = DefaultClock().TickCount();
    for (Timer& t : timers_) {
      if (TicksSince(t.start, now) >= t.elapse) {
        // Counts from now, not from the missed time: a timer of 100 ms started at 1000 and seen at
        // 1350 fires once and is next due at 1450.
        t.start = now;
        due.push_back(Due{t.window, t.id, t.generation, t.proc});
      }
    }
  }
  size_t fired = 0;
  for (Due& d : due) {
    {
      // a handler before this one may have killed or reset the timer
      std::lock_guard<std::mutex> g(mutex_);
      // The generation tells a reset timer from the copied one: if SetTimer raised it from 7 to 8
      // meanwhile, the copy is stale and the new timer waits its full time.
      bool live = false;
      for (const Timer& t : timers_)
        if (t.window == d.window && t.id == d.id && t.generation == d.generation) live = true;
      if (!live) continue;
    }
    if (d.window == 0) {
      if (d.proc) d.proc(d.id);
    } else {
      Message m;
      m.message = WM_TIMER;
      m.wParam = d.id;
      m.senderPid = static_cast<int>(::getpid());
      LRESULT ignored = 0;
      // A timer whose window did not take the message is removed, or it would come due again and
      // again.
      if (!winmsg::DispatchToWindow(d.window, m, &ignored)) KillTimer(d.window, d.id);
    }
    ++fired;
  }
  ArmTimer();
  return fired;
}

size_t ThreadQueue::PumpPending() {
  // Must come before the queues are looked at; clearing afterwards could swallow the wake for work
  // that arrived in between.
  ConsumeWake();
  size_t handled = ServeSent();
  size_t waiting;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Limits the pass to what waits now, so handlers that keep posting cannot hold off the timers.
    // With 3 waiting messages that each post another, 3 run and 3 stay for the next pass.
    waiting = posted_.size();
  }
  for (size_t i = 0; i < waiting; ++i) {
    handled += ServeSent();
    if (QuitRequested()) break;
    if (!DispatchOnePosted()) break;
    ++handled;
  }
  handled += ServeSent();
  if (!QuitRequested()) handled += FireDueTimers();
  // The wake for leftover work was consumed above, so it is raised again or the thread could sleep
  // on a filled queue.
  if (HasWork()) Wake();
  return handled;
}

void ThreadQueue::ConsumeWake() {
  uint64_t v;
  while (::read(wake_, &v, sizeof v) > 0) {
  }
  while (::read(timerFd_, &v, sizeof v) > 0) {
  }
}

bool ThreadQueue::HasWork() {
  std::lock_guard<std::mutex> g(mutex_);
  return !posted_.empty() || !sent_.empty();
}

// Copies the first posted message and leaves it in the queue; posted calls are passed over.
bool ThreadQueue::PeekPosted(Message& out) {
  std::lock_guard<std::mutex> g(mutex_);
  for (const Posted& p : posted_) {
    if (p.call) continue;
    out = p.message;
    return true;
  }
  return false;
}

// The time to the nearest timer: 150 ms into a 200 ms timer gives 50, an overdue one 0, and no
// timers kInfinite.
uint32_t ThreadQueue::NextTimerDelay() {
  std::lock_guard<std::mutex> g(mutex_);
  if (timers_.empty()) return kInfinite;
  const uint32_t now = DefaultClock().TickCount();
  uint32_t best = kInfinite;
  for (const Timer& t : timers_) {
    uint32_t passed = TicksSince(t.start, now);
    uint32_t left = passed >= t.elapse ? 0 : t.elapse - passed;
    if (left < best) best = left;
  }
  return best;
}

// Needs mutex_ free, as NextTimerDelay takes it. A zero it_value disarms a timerfd, which suits
// the case of no timers, and is why a delay of 0 needs its own branch. A delay of 1500 becomes 1 s
// and 500000000 ns.
void ThreadQueue::ArmTimer() {
  uint32_t delay = NextTimerDelay();
  itimerspec spec{};
  if (delay != kInfinite) {
    if (delay == 0) {
      spec.it_value.tv_nsec = 1;  // due now: wake at once
    } else {
      spec.it_value.tv_sec = delay / 1000;
      spec.it_value.tv_nsec = static_cast<long>(delay % 1000) * 1000000L;
    }
  }
  ::timerfd_settime(timerFd_, 0, &spec, nullptr);
}

// A timer with the same window and id is restarted with the new time and proc, not added twice.
void ThreadQueue::SetTimer(uint64_t window, UINT_PTR id, uint32_t elapseMs, std::function<void(UINT_PTR)> proc) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    const uint32_t now = DefaultClock().TickCount();
    Timer* found = nullptr;
    for (Timer& t : timers_)
      if (t.window == window && t.id == id) found = &t;
    if (!found) {
      timers_.push_back(Timer{});
      found = &timers_.back();
      found->window = window;
      found->id = id;
    }
    found->elapse = elapseMs;
    found->start = now;
    found->generation = ++timerGeneration_;
    found->proc = std::move(proc);
  }
  ArmTimer();
}

bool ThreadQueue::KillTimer(uint64_t window, UINT_PTR id) {
  bool found = false;
  {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->window == window && it->id == id) {
        timers_.erase(it);
        found = true;
        break;
      }
    }
  }
  if (found) ArmTimer();
  return found;
}

// Matches the window alone, so window 0 removes all timers that were set without a window.
void ThreadQueue::KillTimersOf(uint64_t window) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    std::erase_if(timers_, [window](const Timer& t) { return t.window == window; });
  }
  ArmTimer();
}

bool ThreadQueue::HasTimer(uint64_t window, UINT_PTR id) {
  std::lock_guard<std::mutex> g(mutex_);
  for (const Timer& t : timers_)
    if (t.window == window && t.id == id) return true;
  return false;
}

// Only the pointer is kept, so the caller has to keep the driver alive while it is set.
void ThreadQueue::SetDriver(LoopDriver* driver) {
  std::lock_guard<std::mutex> g(mutex_);
  driver_ = driver;
}

LoopDriver* ThreadQueue::Driver() {
  std::lock_guard<std::mutex> g(mutex_);
  return driver_;
}

}  // namespace vyd::platform
