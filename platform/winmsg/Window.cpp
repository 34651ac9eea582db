/*
 * Keeps this process's windows in a table of shared cores and carries messages to them from the
 * same thread, from other threads and from other processes. A local message goes straight to the
 * queue of the window's thread; one for another process is encoded, sent to the socket named after
 * the title, decoded there and put in the same kind of queue. The queues hand messages back
 * through DispatchToWindow, which picks the handler. Sends wait on a slot while the waiting thread
 * goes on serving its own sent messages. The table's lock and a core's lock are taken one after
 * the other here, never nested, and handlers run with neither held.
 */
#include "platform/winmsg/Window.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"
#include "platform/winmsg/MessageHub.h"
#include "platform/winmsg/RuntimeSocket.h"
#include "platform/winmsg/SocketNames.h"
#include "platform/winmsg/ThreadQueue.h"
#include "platform/winmsg/WireMessage.h"

namespace vyd::platform {

namespace winmsg {

// The state behind a Window, shared by the Window object, the table and whoever is using it at the
// moment. The serial and queue are set in Create before the core enters the table and stay fixed
// afterwards, so they are read without the mutex; the other fields need it. A window is live while
// created is true and destroyed is false; destruction leaves created set.
struct WindowCore {
  uint64_t serial = 0;
  std::shared_ptr<ThreadQueue> queue;
  mutable std::mutex mutex;
  std::string title;
  std::string socketName;
  // The hub's number for the window's socket; 0 means that there is no socket to remove.
  uint64_t endpoint = 0;
  bool created = false;
  bool destroyed = false;
  // Keyed by the low 16 bits of the command id, the part that dispatch compares.
  std::map<UINT, Window::Handler> commands;
  std::map<UINT, Window::Handler> messages;
  // Only the handlers by timer id; the running timers themselves live in the thread's queue.
  std::map<UINT_PTR, std::function<void()>> timers;
  Window::Handler any;
};

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<uint64_t, std::shared_ptr<WindowCore>> windows;
  // Starts at 1 because serial 0 marks a null handle and, in the queues, a timer that belongs to
  // no window.
  std::atomic<uint64_t> nextSerial{1};
  // Ids handed out for thread timers start at 65536, above whatever fits in 16 bits.
  std::atomic<uint64_t> nextThreadTimer{0x10000};
};

// The table is never deleted, so a Window with static lifetime can still remove itself while the
// process is shutting down.
Registry& Windows() {
  static auto* r = new Registry;  // used until the process ends
  return *r;
}

int OwnPid() { return static_cast<int>(::getpid()); }

// The returned pointer keeps the core in memory after the table is unlocked, but not the window
// alive: it may be destroyed at any moment, so callers still check the flags.
std::shared_ptr<WindowCore> FindLocal(uint64_t serial) {
  Registry& r = Windows();
  std::lock_guard<std::mutex> g(r.mutex);
  auto it = r.windows.find(serial);
  return it == r.windows.end() ? nullptr : it->second;
}

// Takes the core's mutex, which is not recursive, so the caller must not hold it. The answer is a
// snapshot that another thread can outdate at once.
bool LiveCore(const std::shared_ptr<WindowCore>& core) {
  if (!core) return false;
  std::lock_guard<std::mutex> g(core->mutex);
  return core->created && !core->destroyed;
}

// Datagrams that arrive on a window's socket.
void DeliverToWindow(const std::weak_ptr<WindowCore>& weak, Datagram& d) {
  // The hub's callback holds only a weak pointer, so a datagram that comes after the core has gone
  // is dropped here.
  auto core = weak.lock();
  if (!core) return;
  auto m = DecodeWire(d.bytes);
  if (!m) {
    LogF(LogLevel::Warning, "dropped a malformed message of %zu bytes from process %d", d.bytes.size(),
         static_cast<int>(d.pid));
    return;
  }
  Message msg;
  msg.message = m->message;
  msg.wParam = m->wParam;
  msg.lParam = m->lParam;
  msg.data = std::move(m->data);
  // The sender's process id comes with the datagram, not from the decoded message.
  msg.senderPid = static_cast<int>(d.pid);
  if (m->kind == WireKind::Post) {
    // A post has no way back to its sender, so a full queue shows only in this process's log; the
    // sender's PostMessage has already returned true.
    if (!core->queue->Post(core->serial, std::move(msg)))
      LogF(LogLevel::Warning, "dropped message %u from process %d: the queue is full", m->message,
           static_cast<int>(d.pid));
  } else if (m->kind == WireKind::Send) {
    // The answer will go to this name, so it is checked before the message is queued. A dropped
    // send is not answered, and its sender waits until its time-out.
    if (!IsReplySocketName(m->replyTo)) {
      LogF(LogLevel::Warning, "dropped message %u from process %d: no valid reply address", m->message,
           static_cast<int>(d.pid));
      return;
    }
    msg.sent = true;
    IncomingSend s;
    s.window = core->serial;
    s.message = std::move(msg);
    s.replyTo = m->replyTo;
    // Goes back with the answer, so that the sending process can find the slot that waits for it.
    s.requestId = m->requestId;
    core->queue->AddSent(std::move(s));
  }
}

// The socket file of a window of another process, after a change of its title.
std::string CurrentSocketName(int pid, uint64_t serial) {
  // A title change renames the socket file, but the process id and serial in the name stay the
  // same, so they identify the window.
  DIR* dir = ::opendir(SocketFolder().c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    auto entry = ParseWindowSocketName(e->d_name);
    if (entry && entry->pid == pid && entry->serial == serial) {
      // Copied before the folder is closed, since the entry's memory belongs to the open folder.
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Sends a datagram to a window of another process, following a change of its title.
SendOutcome SendToWindow(const WindowHandle& window, const std::string& bytes, uint32_t waitMs) {
  // Without a socket name a window of another process cannot be reached at all.
  if (window.SocketName().empty()) return SendOutcome::Missing;
  SendOutcome out = SendDatagram(window.SocketName(), bytes.data(), bytes.size(), waitMs);
  if (out == SendOutcome::Missing) {
    std::string now = CurrentSocketName(window.Pid(), window.Serial());
    // Tried once more, and only under a different name; if that is missing too, the caller gets
    // Missing.
    if (!now.empty() && now != window.SocketName()) out = SendDatagram(now, bytes.data(), bytes.size(), waitMs);
  }
  return out;
}

// Ends the window in a fixed order: mark it destroyed, close its socket, stop its timers, take it
// out of the table, then run the WM_DESTROY handler on the calling thread. That handler therefore
// sees a window that is already gone: IsCreated gives false and Handle a null handle.
void DestroyCore(const std::shared_ptr<WindowCore>& core) {
  Window::Handler onDestroy;
  uint64_t endpoint;
  {
    std::lock_guard<std::mutex> g(core->mutex);
    if (!core->created || core->destroyed) return;
    // Set under the same lock as the check above, so of two calls at once, or a call from within
    // the handler, only the first goes on.
    core->destroyed = true;
    endpoint = core->endpoint;
    core->endpoint = 0;
    auto it = core->messages.find(WM_DESTROY);
    // Copied here and called after the lock is released, because the handler may call Window
    // methods that take this mutex.
    if (it != core->messages.end()) onDestroy = it->second;
  }
  if (endpoint) MessageHub::Get().Remove(endpoint);
  core->queue->KillTimersOf(core->serial);
  {
    Registry& r = Windows();
    std::lock_guard<std::mutex> g(r.mutex);
    r.windows.erase(core->serial);
  }
  if (onDestroy) {
    Message m;
    m.message = WM_DESTROY;
    m.senderPid = OwnPid();
    onDestroy(m);
  }
}

using SteadyClock = std::chrono::steady_clock;

// Rounds up, so 0.3 ms left counts as 1 and poll still sleeps instead of spinning with a time-out
// of 0. Once the deadline has passed the result is 0 or negative.
int64_t MsLeft(SteadyClock::time_point deadline) {
  return std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
}

// Waits for the result of a send; meanwhile serves what is sent to the calling thread.
SendResult AwaitSlot(const std::shared_ptr<ThreadQueue>& queue, const std::shared_ptr<SendSlot>& slot,
                     SteadyClock::time_point deadline) {
  SendResult r;
  for (;;) {
    // Serving comes first in each round: the thread that should answer may itself be waiting for a
    // send to this one, and neither would finish otherwise.
    queue->ServeSent();
    LRESULT result;
    uint32_t status;
    std::string text;
    // Looked at before the deadline, so an answer that is already there counts even when the time
    // is up or the time-out was 0.
    if (slot->Done(&result, &status, &text)) {
      r.status = status == kReplyHandled ? SendStatus::Ok : SendStatus::NoWindow;
      r.result = result;
      r.text = std::move(text);
      break;
    }
    int64_t left = MsLeft(deadline);
    if (left <= 0) {
      r.status = SendStatus::Timeout;
      break;
    }
    // Waits on the wake-up alone, not on WaitFd: timers are not served here, so a due timer would
    // make poll return at once, again and again. The time is capped because poll takes an int.
    pollfd p{queue->WakeFd(), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 0x7FFFFFFF)));
    // Empties the wake-up before the next round looks at the queue and the slot, so whatever
    // caused it is still found. The loop ends when a read yields nothing, which needs a
    // non-blocking descriptor.
    uint64_t v;
    while (::read(queue->WakeFd(), &v, sizeof v) > 0) {
    }
  }
  // what arrived for the thread's loop meanwhile is still queued: let the loop see it
  if (queue->HasWork()) queue->Wake();
  return r;
}

}  // namespace

// Looks for a handler from the most specific to the most general: command or timer id, then
// message number, then the catch-all. The handler is copied under the lock and run after it, so it
// may replace itself or destroy its window. True means that the window existed, even if nothing
// handled the message.
bool DispatchToWindow(uint64_t window, const Message& message, LRESULT* result) {
  auto core = FindLocal(window);
  if (!core) return false;
  Window::Handler handler;
  std::function<void()> timerHandler;
  {
    std::lock_guard<std::mutex> g(core->mutex);
    if (!core->created || core->destroyed) return false;
    if (message.message == WM_COMMAND) {
      // Only the low word selects the handler: wParam 0x00010005 finds command 5, whatever the
      // high word holds.
      auto it = core->commands.find(LOWORD(message.wParam));
      if (it != core->commands.end()) handler = it->second;
    } else if (message.message == WM_TIMER) {
      auto it = core->timers.find(message.wParam);
      if (it != core->timers.end()) timerHandler = it->second;
    }
    // A command or timer id without its own handler falls through to the handler for WM_COMMAND or
    // WM_TIMER as a whole.
    if (!handler && !timerHandler) {
      auto it = core->messages.find(message.message);
      if (it != core->messages.end())
        handler = it->second;
      else if (core->any)
        handler = core->any;
    }
  }
  *result = 0;
  // Timer handlers return nothing, so the result stays 0.
  if (timerHandler) {
    timerHandler();
  } else if (handler) {
    *result = handler(message);
  } else if (message.message == WM_CLOSE) {
    DestroyCore(core);
  }
  return true;
}

}  // namespace winmsg

using namespace winmsg;

bool WindowHandle::IsLocal() const { return serial_ != 0 && pid_ == static_cast<int>(::getpid()); }

Window::Window() : core_(std::make_shared<WindowCore>()) {}

// If the window is still live, its WM_DESTROY handler runs inside this destructor, so what the
// handler uses must outlive the Window.
Window::~Window() { Destroy(); }

// Binds the socket first, then fills the core, enters it in the table and last lets the hub
// deliver to it. A failure to name or bind the socket returns before the core is marked created.
bool Window::Create(std::string_view title, std::string* error) {
  std::shared_ptr<WindowCore> core = core_;
  {
    std::lock_guard<std::mutex> g(core->mutex);
    if (core->created && !core->destroyed) {
      if (error) *error = "the window exists already";
      return false;
    }
  }
  if (core->created) {
    // a window object is created once; a destroyed one starts afresh with its handlers
    auto fresh = std::make_shared<WindowCore>();
    {
      // Only the handlers move to the new core. It gets a new serial below, so old handles do not
      // reach the new window, and timers must be started again.
      std::lock_guard<std::mutex> g(core->mutex);
      fresh->commands = core->commands;
      fresh->messages = core->messages;
      fresh->timers = core->timers;
      fresh->any = core->any;
    }
    core_ = fresh;
    core = fresh;
  }
  // Drawn before the socket is bound because the socket's name contains it. A failed Create uses
  // up its serial.
  const uint64_t serial = Windows().nextSerial.fetch_add(1);
  std::string socketName;
  int fd = -1;
  if (!title.empty()) {
    try {
      socketName = WindowSocketName(title, OwnPid(), serial, MaxSocketFileName());
    } catch (const std::exception& e) {
      if (error) *error = e.what();
      return false;
    }
    std::string why;
    fd = BindNewSocket(socketName, &why);
    if (fd < 0) {
      if (error) *error = why;
      LogF(LogLevel::Error, "cannot create the window \"%.*s\": %s", static_cast<int>(title.size()), title.data(),
           why.c_str());
      return false;
    }
  }
  {
    std::lock_guard<std::mutex> g(core->mutex);
    core->serial = serial;
    // This ties the window to the calling thread, whose loop will run its handlers.
    core->queue = ThreadQueue::ForCurrentThread();
    core->title = std::string(title);
    core->socketName = socketName;
    core->created = true;
  }
  {
    Registry& r = Windows();
    std::lock_guard<std::mutex> g(r.mutex);
    r.windows[serial] = core;
  }
  if (fd >= 0) {
    // DeliverToWindow uses the queue and serial, so the hub gets the callback only after both are
    // set. The weak pointer keeps the callback from holding the core in memory.
    std::weak_ptr<WindowCore> weak = core;
    uint64_t endpoint =
        MessageHub::Get().Add(fd, socketName, kMaxWireSize, [weak](Datagram& d) { DeliverToWindow(weak, d); });
    std::lock_guard<std::mutex> g(core->mutex);
    core->endpoint = endpoint;
  }
  return true;
}

void Window::Destroy() { DestroyCore(core_); }

bool Window::IsCreated() const { return LiveCore(core_); }

// The socket name in the handle is the one at this moment. After a title change an older handle
// still compares equal, since only process id and serial count, and senders look up the new name.
WindowHandle Window::Handle() const {
  std::lock_guard<std::mutex> g(core_->mutex);
  if (!core_->created || core_->destroyed) return {};
  return WindowHandle(OwnPid(), core_->serial, core_->socketName);
}

std::string Window::Title() const {
  std::lock_guard<std::mutex> g(core_->mutex);
  return core_->title;
}

bool Window::SetTitle(std::string_view title, std::string* error) {
  std::shared_ptr<WindowCore> core = core_;
  std::string oldName;
  uint64_t endpoint;
  uint64_t serial;
  {
    std::lock_guard<std::mutex> g(core->mutex);
    // Without a live window the title is only stored, and a later Create sets its own.
    if (!core->created || core->destroyed) {
      core->title = std::string(title);
      return true;
    }
    oldName = core->socketName;
    endpoint = core->endpoint;
    serial = core->serial;
  }
  std::string newName = title.empty() ? std::string() : WindowSocketName(title, OwnPid(), serial, MaxSocketFileName());
  // The name is unchanged when, for example, both titles are empty; the socket needs no work then.
  if (newName == oldName) {
    std::lock_guard<std::mutex> g(core->mutex);
    core->title = std::string(title);
    return true;
  }
  // A window that keeps a title keeps its socket and endpoint, and only the name changes. Losing
  // the title removes the socket; gaining one binds a new socket.
  if (!oldName.empty() && !newName.empty()) {
    if (!MessageHub::Get().Rename(endpoint, newName)) {
      if (error) *error = "cannot rename the socket of the window to " + newName;
      return false;
    }
  } else if (newName.empty()) {
    MessageHub::Get().Remove(endpoint);
    endpoint = 0;
  } else {
    std::string why;
    int fd = BindNewSocket(newName, &why);
    if (fd < 0) {
      if (error) *error = why;
      return false;
    }
    std::weak_ptr<WindowCore> weak = core;
    endpoint = MessageHub::Get().Add(fd, newName, kMaxWireSize, [weak](Datagram& d) { DeliverToWindow(weak, d); });
  }
  // Written only after the socket work has succeeded, so a returned failure leaves the old title
  // and name in place.
  std::lock_guard<std::mutex> g(core->mutex);
  core->title = std::string(title);
  core->socketName = newName;
  core->endpoint = endpoint;
  return true;
}

void Window::OnCommand(UINT id, Handler handler) {
  std::lock_guard<std::mutex> g(core_->mutex);
  // Cut to 16 bits to match the LOWORD lookup in dispatch: ids 0x10005 and 5 share one entry.
  core_->commands[id & 0xFFFF] = std::move(handler);
}

void Window::OnMessage(UINT message, Handler handler) {
  std::lock_guard<std::mutex> g(core_->mutex);
  // Dispatch runs a copy, so a handler replaced while it runs still finishes; the new one serves
  // later messages.
  core_->messages[message] = std::move(handler);
}

// Sets only what runs when the timer fires; SetTimer starts it.
void Window::OnTimer(UINT_PTR id, std::function<void()> handler) {
  std::lock_guard<std::mutex> g(core_->mutex);
  core_->timers[id] = std::move(handler);
}

void Window::OnAnyMessage(Handler handler) {
  std::lock_guard<std::mutex> g(core_->mutex);
  core_->any = std::move(handler);
}

// The qualified name is needed because the member hides the free function. Without a live window
// Handle is null, and the call gives false.
bool Window::SetTimer(UINT_PTR id, uint32_t elapseMs) { return platform::SetTimer(Handle(), id, elapseMs); }

bool Window::KillTimer(UINT_PTR id) { return platform::KillTimer(Handle(), id); }

// A WM_CLOSE handler may call this for its own window, since dispatch holds no lock while it runs;
// the WM_DESTROY handler then runs nested inside it.
LRESULT DefWindowProc(const WindowHandle& window, const Message& message) {
  if (message.message == WM_CLOSE && window.IsLocal()) {
    if (auto core = FindLocal(window.Serial())) DestroyCore(core);
  }
  return 0;
}

// Gathers the socket files that match the title, sorts them newest first and returns the first
// whose window proves to be alive. A file alone is no proof, as a dead program leaves its files
// behind.
WindowHandle FindWindow(std::string_view title) {
  if (title.empty()) return {};
  struct Candidate {
    std::string name;
    WindowSocketEntry entry;
    int64_t stamp = 0;
  };
  std::vector<Candidate> found;
  DIR* dir = nullptr;
  try {
    dir = ::opendir(SocketFolder().c_str());
  } catch (const std::exception& e) {
    LogF(LogLevel::Error, "no windows can be found: %s", e.what());
    return {};
  }
  if (!dir) return {};
  while (dirent* e = ::readdir(dir)) {
    auto entry = ParseWindowSocketName(e->d_name);
    if (!entry || !WindowTitleMatches(*entry, title)) continue;
    Candidate c;
    c.name = e->d_name;
    c.entry = *entry;
    struct stat st {};
    // The time in nanoseconds, so 5 s and 7 ns give 5000000007. If the file has vanished since it
    // was listed, the stamp stays 0 and it sorts last.
    if (::stat(SocketPath(c.name).c_str(), &st) == 0)
      c.stamp = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    found.push_back(std::move(c));
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    // With equal times the higher serial goes first, which within one process is the window
    // created later.
    if (a.stamp != b.stamp) return a.stamp > b.stamp;
    return a.entry.serial > b.entry.serial;
  });
  for (const Candidate& c : found) {
    // Windows of this process are checked in the table, without probing a socket.
    if (c.entry.pid == OwnPid()) {
      auto core = FindLocal(c.entry.serial);
      if (!LiveCore(core)) continue;
      std::lock_guard<std::mutex> g(core->mutex);
      // A file name that the window no longer uses, or does not use yet, is passed over.
      if (core->socketName != c.name) continue;
      return WindowHandle(c.entry.pid, c.entry.serial, c.name);
    }
    switch (ProbeSocket(c.name)) {
      case SocketState::Alive:
        return WindowHandle(c.entry.pid, c.entry.serial, c.name);
      case SocketState::Dead:
        RemoveIfDead(c.name);
        break;
      case SocketState::Missing:
        break;
    }
  }
  return {};
}

bool IsWindow(const WindowHandle& window) {
  if (!window) return false;
  if (window.IsLocal()) return LiveCore(FindLocal(window.Serial()));
  if (window.SocketName().empty()) return false;
  SocketState s = ProbeSocket(window.SocketName());
  // Missing may only mean that the title has changed, so the window is looked up once more by
  // process id and serial.
  if (s == SocketState::Missing) {
    std::string now = CurrentSocketName(window.Pid(), window.Serial());
    if (!now.empty()) s = ProbeSocket(now);
  }
  return s == SocketState::Alive;
}

// For a window of this process, true means that the message is in its queue. For another process
// it means only that the datagram was sent; the queue there may still refuse it.
bool PostMessage(const WindowHandle& window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return false;
  if (window.IsLocal()) {
    auto core = FindLocal(window.Serial());
    if (!LiveCore(core)) return false;
    Message m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.senderPid = OwnPid();
    return core->queue->Post(core->serial, std::move(m));
  }
  WireMessage w;
  w.kind = WireKind::Post;
  w.message = message;
  w.wParam = wParam;
  w.lParam = lParam;
  // Each attempt to send may wait up to 2000 ms for a receiver that takes no messages.
  SendOutcome out = SendToWindow(window, EncodeWire(w), 2000);
  if (out == SendOutcome::Busy)
    LogF(LogLevel::Warning, "message %u not posted: the window of process %d takes no messages", message, window.Pid());
  return out == SendOutcome::Sent;
}

SendResult SendMessageTimeout(const WindowHandle& window, UINT message, WPARAM wParam, LPARAM lParam,
                              uint32_t timeoutMs, std::string_view data) {
  SendResult r;
  if (!window) {
    r.status = SendStatus::NoWindow;
    return r;
  }
  // One fixed deadline covers both the delivery and the wait for the answer, so a slow delivery
  // shortens the wait.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  Message m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.data = std::string(data);
  m.sent = true;
  m.senderPid = OwnPid();
  // The caller needs a queue even if it has no window: the slot wakes it when the answer comes.
  auto queue = ThreadQueue::ForCurrentThread();
  if (window.IsLocal()) {
    auto core = FindLocal(window.Serial());
    if (!LiveCore(core)) {
      r.status = SendStatus::NoWindow;
      return r;
    }
    // On the window's own thread the handler runs within this call, and the time-out does not
    // apply.
    if (core->queue == queue) {
      // the handler runs here and now, with an answer of its own as for any sent message
      auto slot = std::make_shared<SendSlot>(queue);
      IncomingSend s;
      s.window = core->serial;
      s.message = std::move(m);
      s.slot = slot;
      core.reset();
      ServeOneSent(std::move(s));
      uint32_t status = kReplyNoWindow;
      slot->Done(&r.result, &status, &r.text);
      r.status = status == kReplyHandled ? SendStatus::Ok : SendStatus::NoWindow;
      return r;
    }
    // The sender and the queued message share the slot, so an answer that comes after the time-out
    // still has somewhere to go.
    auto slot = std::make_shared<SendSlot>(queue);
    IncomingSend s;
    s.window = core->serial;
    s.message = std::move(m);
    s.slot = slot;
    {
      // hold nothing of the target while waiting: a thread that ends meanwhile gives up
      // its queue, which answers the waiting senders
      std::shared_ptr<ThreadQueue> target = core->queue;
      core.reset();
      target->AddSent(std::move(s));
    }
    return AwaitSlot(queue, slot, deadline);
  }
  // The size limit holds only between processes; sends within this process have returned above.
  if (data.size() > kMaxMessageData) {
    r.status = SendStatus::Failed;
    return r;
  }
  MessageHub& hub = MessageHub::Get();
  std::string replyTo = hub.ReplySocket();
  if (replyTo.empty()) {
    r.status = SendStatus::Failed;
    return r;
  }
  WireMessage w;
  w.kind = WireKind::Send;
  w.requestId = hub.NewRequestId();
  w.message = message;
  w.wParam = wParam;
  w.lParam = lParam;
  w.replyTo = replyTo;
  w.data = std::string(data);
  auto slot = std::make_shared<SendSlot>(queue);
  // Registered before the datagram leaves, because the answer could otherwise arrive before anyone
  // expects it.
  hub.ExpectReply(w.requestId, slot);
  // A deadline already passed becomes 0, as a negative number would turn into a huge unsigned
  // wait. The upper cap of 268435455 ms is about three days.
  int64_t left = std::max<int64_t>(MsLeft(deadline), 0);
  SendOutcome out = SendToWindow(window, EncodeWire(w), static_cast<uint32_t>(std::min<int64_t>(left, 0xFFFFFFF)));
  switch (out) {
    case SendOutcome::Sent:
      r = AwaitSlot(queue, slot, deadline);
      break;
    case SendOutcome::Missing:
    case SendOutcome::Dead:
      r.status = SendStatus::NoWindow;
      break;
    // The receiver took no message in the time given, which for the caller is the same as a
    // time-out.
    case SendOutcome::Busy:
      r.status = SendStatus::Timeout;
      break;
    case SendOutcome::TooLarge:
    case SendOutcome::Failed:
      r.status = SendStatus::Failed;
      break;
  }
  // Reached from each case above, so no entry for a finished or abandoned send stays in the hub.
  hub.ForgetReply(w.requestId);
  return r;
}

// A result of 0 can mean a failed send or a handler that returned 0; callers that must tell them
// apart use SendMessageTimeout.
LRESULT SendMessage(const WindowHandle& window, UINT message, WPARAM wParam, LPARAM lParam) {
  SendResult r = SendMessageTimeout(window, message, wParam, lParam, kDefaultSendTimeoutMs);
  if (r.status == SendStatus::Timeout)
    LogF(LogLevel::Warning, "message %u to the window of process %d: no answer within %u ms", message, window.Pid(),
         kDefaultSendTimeoutMs);
  return r.Ok() ? r.result : 0;
}

SendResult SendCopyData(const WindowHandle& window, WPARAM from, UINT_PTR dataWord, std::string_view bytes,
                        uint32_t timeoutMs) {
  // The data word travels in lParam itself and the bytes in the message's data, unlike Win32,
  // where lParam points to a structure.
  return SendMessageTimeout(window, WM_COPYDATA, from, static_cast<LPARAM>(dataWord), timeoutMs, bytes);
}

bool SetTimer(const WindowHandle& window, UINT_PTR id, uint32_t elapseMs) {
  if (!window.IsLocal()) return false;
  auto core = FindLocal(window.Serial());
  if (!LiveCore(core)) return false;
  // Without a procedure the queue raises WM_TIMER, which dispatch takes to the handler of this id.
  core->queue->SetTimer(core->serial, id, elapseMs, nullptr);
  return true;
}

bool KillTimer(const WindowHandle& window, UINT_PTR id) {
  if (!window.IsLocal()) return false;
  auto core = FindLocal(window.Serial());
  if (!LiveCore(core)) return false;
  return core->queue->KillTimer(core->serial, id);
}

UINT_PTR SetThreadTimer(UINT_PTR id, uint32_t elapseMs, std::function<void(UINT_PTR)> proc) {
  auto queue = ThreadQueue::ForCurrentThread();
  if (id == 0) id = Windows().nextThreadTimer.fetch_add(1);
  // Window 0 marks a timer of the thread. Window serials start at 1, so the same id can be used by
  // both without a clash.
  queue->SetTimer(0, id, elapseMs, std::move(proc));
  return id;
}

// Works only on the thread that set the timer, as it looks in the calling thread's queue. It does
// not make a queue just to find it empty.
bool KillThreadTimer(UINT_PTR id) {
  auto queue = ThreadQueue::CurrentIfAny();
  return queue && queue->KillTimer(0, id);
}

// Copies of a SentReply share one state, so only the first answer through any of them counts and
// later ones give false.
bool SentReply::Reply(LRESULT result, std::string_view text) const {
  return state_ && state_->Complete(result, kReplyHandled, text);
}

bool SentReply::Replied() const { return state_ && state_->Done(); }

void SentReply::Defer() const {
  if (state_) state_->Defer();
}

SentReply CurrentReply() {
  SentReply r;
  r.state_ = winmsg::CurrentReply();
  return r;
}

// The qualified name is needed: with the using directive above, a plain CurrentReply() would be
// ambiguous between the two namespaces.
bool ReplyMessage(LRESULT result, std::string_view text) { return platform::CurrentReply().Reply(result, text); }

// Like the two functions below, true means that the request was posted, not that it was applied; a
// window without a handler for it ignores it.
bool EnableWindow(const WindowHandle& window, bool enable) {
  return PostMessage(window, WM_VYD_ENABLEWINDOW, enable ? 1 : 0, 0);
}

bool ShowWindow(const WindowHandle& window, int showCommand) {
  return PostMessage(window, WM_VYD_SHOWWINDOW, static_cast<WPARAM>(showCommand), 0);
}

bool SetWindowTopmost(const WindowHandle& window, bool topmost) {
  return PostMessage(window, WM_VYD_SETTOPMOST, topmost ? 1 : 0, 0);
}

}  // namespace vyd::platform
