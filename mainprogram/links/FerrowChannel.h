#pragma once
// The channel to the outside program Ferrow: a mailbox in shared memory that carries one
// zero-terminated text at a time, and on top of it a send queue, a receive queue and two
// worker threads.
//
// Mailbox. The block is the POSIX shared-memory object "FERROW_MK_SharedData" of 4096
// bytes (mode 0600, so only processes of the same user reach it); a first byte 0 means
// empty. Each direction has a manual-reset event, "MK_FERROW_Event" (the main program has
// put a text into the block) and "FERROW_MK_Event" (Ferrow has), each a process-shared
// mutex, condition and flag in a shared-memory object of that name (mode 0600). The side
// that creates the objects (the main program) removes their names when it closes. A text
// goes into the block only while neither event is signalled; the reader clears the block
// before it resets its event.
//
// Channel. Send queues a text (at most 50 wait); the send thread "SendMmfMessageThread"
// puts the oldest into the block whenever the mailbox is free. The receive thread
// "WaitForMmfMessageThread" takes each text that arrives into the receive queue (at most
// 50; one more is dropped) and posts WM_COMMAND with the notification id to the
// notification window. The main program constructs the channel closed: its texts then
// wait in the send queue until it is full.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "mainprogram/config/MavrokViews.h"
#include "platform/Event.h"
#include "platform/Thread.h"
#include "platform/winmsg/Window.h"

namespace vyd::mainprogram {

inline constexpr const char* kFerrowBlockName = "FERROW_MK_SharedData";
inline constexpr const char* kFerrowToPartnerEvent = "MK_FERROW_Event";
inline constexpr const char* kFerrowFromPartnerEvent = "FERROW_MK_Event";
inline constexpr size_t kFerrowBlockSize = 4096;
inline constexpr size_t kFerrowQueueLimit = 50;

// The mailbox's status codes.
enum FerrowStatus : int {
  kFerrowDone = 0,
  kFerrowNothingToSend = 21,
  kFerrowNotOpen = 101,
  kFerrowNoText = 102,
  kFerrowFree = 103,
  kFerrowNoTextGiven = 160,
  kFerrowAlreadyExists = 183,
};

// Raised by Open with the error code (errno, or 183 when the objects exist already).
struct FerrowOpenError {
  int code;
};

class CFerrowMailbox {
 public:
  // A prefix for the names of the shared objects (tests use their own); none: the names
  // above.
  explicit CFerrowMailbox(std::string namePrefix = {});
  ~CFerrowMailbox();
  CFerrowMailbox(const CFerrowMailbox&) = delete;
  CFerrowMailbox& operator=(const CFerrowMailbox&) = delete;

  // creator TRUE makes the events and the block (183 when they exist), FALSE opens the
  // existing ones; maps the block and clears its first byte. Throws FerrowOpenError.
  void Open(bool creator);
  void Close();
  bool IsOpen() const { return m_view != nullptr; }
  // 160 for no text, 21 when the block is not mapped or the text is empty; a text of
  // 4096 bytes or more with its zero does not fit and is refused with a log line (21).
  int Send(const char* text);
  // The text of the partner, waiting at most 20 ms; see Status.
  std::optional<std::string> Receive();
  // 103 when neither event is signalled, 0 otherwise (101 and 0 when not open).
  int IsFree();
  int Status() const { return m_status; }

 private:
  struct SharedEvent;
  SharedEvent* MapEvent(const std::string& name, bool creator);
  std::string Name(const char* base) const;

  std::string m_prefix;
  SharedEvent* m_toPartner = nullptr;
  SharedEvent* m_fromPartner = nullptr;
  std::mutex m_lock;
  bool m_creator = false;
  char* m_view = nullptr;
  std::atomic<int> m_status{0};
};

class CFerrowChannel final : public IFerrowLink {
 public:
  explicit CFerrowChannel(std::string namePrefix = {});
  CFerrowChannel(bool creator, const platform::WindowHandle& window, int commandId, std::string namePrefix = {});
  ~CFerrowChannel() override;
  CFerrowChannel(const CFerrowChannel&) = delete;
  CFerrowChannel& operator=(const CFerrowChannel&) = delete;

  bool Open(bool creator, const platform::WindowHandle& window, int commandId);
  void Stop();
  bool IsOpen() const { return m_mailbox.IsOpen(); }
  // Queues the text for Ferrow; FALSE when 50 texts wait already.
  bool Send(const std::string& text) override;
  // The oldest received text; FALSE when none waits.
  bool Receive(std::string& text);
  size_t SendQueueLength();
  // Where "MK -> API : " and "API -> MK : " lines go (the trace window, when it exists).
  void SetTrace(std::function<void(const std::string&)> trace);

 private:
  void SendLoop();
  void ReceiveLoop();
  void Trace(const std::string& text);

  CFerrowMailbox m_mailbox;
  std::deque<std::string> m_received;
  std::deque<std::string> m_toSend;
  platform::Event m_wakeUp{platform::Event::Kind::Auto};
  std::mutex m_sendLock;
  std::mutex m_receiveLock;
  bool m_sendRunning = false;
  bool m_receiveRunning = false;
  platform::WorkerThread m_sendThread;
  platform::WorkerThread m_receiveThread;
  platform::WindowHandle m_window;
  int m_commandId = 0;
  std::mutex m_traceLock;
  std::function<void(const std::string&)> m_trace;
};

}  // namespace vyd::mainprogram
