#pragma once
// Windows in the manner of Win32 top-level windows, as the station's programs use them to
// reach each other: a window has a title and handlers for commands and messages; any
// program of the same user finds it by its title (FindWindow), posts it messages
// (PostMessage, returns at once) or sends it messages (SendMessage, waits for the
// handler's result).
//
// A window belongs to the thread that created it and its handlers run on that thread,
// served by the thread's loop (the Qt event loop, platform/qt/QtMessagePump.h, or the
// plain loop of MessageLoop.h). Messages to one window are handled in the order they were
// posted. A thread that waits in SendMessage keeps serving the messages sent to its own
// windows, so that two programs (or two threads) that send to each other at the same
// moment both finish. A send to a window of the calling thread runs the handler at once.
//
// A titled window has a socket in the runtime folder named after its title (see
// SocketNames.h); a window without a title is reachable only inside its process, through
// its handle. A window that has been destroyed, or whose program has died, is not found;
// the socket file left behind by a dead program is removed by whoever finds it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/winmsg/Messages.h"

namespace vyd::platform {

namespace winmsg {
struct WindowCore;
class ReplyState;
}

// Names one window of this or another process (the HWND of the original). A null handle
// names none.
class WindowHandle {
 public:
  WindowHandle() = default;
  WindowHandle(int pid, uint64_t serial, std::string socketName)
      : pid_(pid), serial_(serial), socketName_(std::move(socketName)) {}

  explicit operator bool() const { return serial_ != 0; }
  bool IsLocal() const;
  int Pid() const { return pid_; }
  uint64_t Serial() const { return serial_; }
  // The socket file of a titled window ("" for a window without a title).
  const std::string& SocketName() const { return socketName_; }
  bool operator==(const WindowHandle& o) const { return pid_ == o.pid_ && serial_ == o.serial_; }
  bool operator!=(const WindowHandle& o) const { return !(*this == o); }

 private:
  int pid_ = 0;
  uint64_t serial_ = 0;
  std::string socketName_;
};

// What became of a send.
enum class SendStatus {
  Ok,        // the handler ran; its result is there
  NoWindow,  // the window does not exist (any more)
  Timeout,   // the handler did not finish within the time-out
  Failed,    // the message could not be delivered (too large, no socket)
};
struct SendResult {
  SendStatus status = SendStatus::Failed;
  LRESULT result = 0;
  // the text the handler answered with (ReplyMessage), else empty
  std::string text;
  bool Ok() const { return status == SendStatus::Ok; }
};

// How long SendMessage waits for a handler when the caller names no time-out.
inline constexpr uint32_t kDefaultSendTimeoutMs = 30000;

class Window {
 public:
  using Handler = std::function<LRESULT(const Message&)>;

  Window();
  // Destroys the window.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window on the calling thread. With a title, the window can be found by
  // other programs; creation then fails when the runtime folder cannot hold its socket.
  bool Create(std::string_view title = {}, std::string* error = nullptr);
  // Destroys the window: WM_DESTROY reaches its handler, its timers stop, it is no longer
  // found and messages still queued for it are dropped (waiting senders get NoWindow).
  void Destroy();
  bool IsCreated() const;

  WindowHandle Handle() const;
  std::string Title() const;
  bool SetTitle(std::string_view title, std::string* error = nullptr);

  // Handlers may be set before or after Create (from any thread; they run on the
  // window's thread). A handler set again replaces the earlier one.
  // WM_COMMAND with LOWORD(wParam) == id (any notification code).
  void OnCommand(UINT id, Handler handler);
  // Any message number (a WM_COMMAND without a command handler of its id comes here).
  void OnMessage(UINT message, Handler handler);
  // WM_TIMER of one timer id.
  void OnTimer(UINT_PTR id, std::function<void()> handler);
  // Everything that has no handler of its own.
  void OnAnyMessage(Handler handler);
  // A message without any handler gives 0, except WM_CLOSE, which destroys the window.

  // Starts the timer id of the window (WM_TIMER with wParam = id every elapseMs);
  // a timer that runs already starts again from now with the new time. False when the
  // window has not been created.
  bool SetTimer(UINT_PTR id, uint32_t elapseMs);
  // False when the timer does not run.
  bool KillTimer(UINT_PTR id);

 private:
  std::shared_ptr<winmsg::WindowCore> core_;
};

// The default handling of a message (for handlers that pass a message on): WM_CLOSE
// destroys the window (of this process), everything else gives 0.
LRESULT DefWindowProc(const WindowHandle& window, const Message& message);

// The window of any program of this user with this title (compared as FindWindow does:
// the whole title, letters without regard to case); the newest when several have it.
WindowHandle FindWindow(std::string_view title);
// Whether the window exists.
bool IsWindow(const WindowHandle& window);

// Queues a message for the window and returns at once; false when the window does not
// exist or its queue is full.
bool PostMessage(const WindowHandle& window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Runs the window's handler for the message (on the window's thread) and gives its
// result; while it waits, the calling thread serves messages sent to its own windows.
SendResult SendMessageTimeout(const WindowHandle& window, UINT message, WPARAM wParam, LPARAM lParam,
                              uint32_t timeoutMs, std::string_view data = {});
// The same with the default time-out; 0 when the send failed.
LRESULT SendMessage(const WindowHandle& window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// WM_COPYDATA: the data word and a block of bytes (at most 64 KiB between processes),
// sent synchronously.
SendResult SendCopyData(const WindowHandle& window, WPARAM from, UINT_PTR dataWord, std::string_view bytes,
                        uint32_t timeoutMs = kDefaultSendTimeoutMs);

// The answer to the sent message whose handler runs now (Win32's ReplyMessage, with a text
// besides the result). A handler that is about to run a modal loop, or that answers with
// a text, takes it and answers; the sender gets that answer at once and the value the
// handler returns later is not sent. Taken outside the handler of a sent message (a
// posted message, a timer), it is empty and Reply does nothing.
class SentReply {
 public:
  SentReply() = default;
  explicit operator bool() const { return state_ != nullptr; }
  // Answers the sender with the result and a text (at most 64 KiB reach another process;
  // a longer text is cut there and a log line says so); false when the sender has been
  // answered already or there is none.
  bool Reply(LRESULT result, std::string_view text = {}) const;
  bool Replied() const;
  // The handler answers later, through this SentReply or a copy (kept by a timer of the
  // window's thread, say); the value it returns is not sent. A sender that nobody answers
  // gets the result 0 once the last copy has gone (or its own time-out).
  void Defer() const;

 private:
  friend SentReply CurrentReply();
  std::shared_ptr<winmsg::ReplyState> state_;
};
SentReply CurrentReply();
// Answers the sent message being handled now (CurrentReply().Reply).
bool ReplyMessage(LRESULT result, std::string_view text = {});

// Timers by handle, for windows of this process.
bool SetTimer(const WindowHandle& window, UINT_PTR id, uint32_t elapseMs);
bool KillTimer(const WindowHandle& window, UINT_PTR id);

// A timer without a window: its procedure runs in the loop of the calling thread every
// elapseMs. id 0 asks for a new id; a running id is restarted. Returns the id.
UINT_PTR SetThreadTimer(UINT_PTR id, uint32_t elapseMs, std::function<void(UINT_PTR)> proc);
bool KillThreadTimer(UINT_PTR id);

// Requests to the program that owns a window (posted; its handlers of the WM_VYD_
// messages apply them).
bool EnableWindow(const WindowHandle& window, bool enable);
bool ShowWindow(const WindowHandle& window, int showCommand);
bool SetWindowTopmost(const WindowHandle& window, bool topmost);

}  // namespace vyd::platform
