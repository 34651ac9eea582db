#pragma once
// The simulator's end of the ensemble-provider channel to the control-file core: two
// mailslots and the core's window.
//
// Connect creates the simulator's own mailslot (the core writes into it), looks for the
// core's window "VYD Command Handler" for up to 9999 ms, sends it WM_COMMAND 4444 (the
// core then opens the simulator's mailslot and creates its own), and opens the core's
// mailslot for writing. Outgoing records (one transport frame each) collect in a buffer,
// each followed by an empty line ("\n\n"); Flush writes the buffer as one mailslot
// message and posts WM_COMMAND 4445 (read) and 4446 (process) to the core's window. When
// the core has written, it posts 4447 to the simulator's window "RO Rovedoriz", whose
// handler calls Read: the messages are joined while they fill 8000 bytes, cut into
// records at every empty line, and queued for Pop.
//
// A mailslot message holds at most 8000 bytes, the buffer's text and a terminating zero:
// a record of 7998 characters or more can never be written, and is logged and dropped.
// A write that the core's mailslot does not take leaves the buffer unwritten: the next
// flush writes it.
//
// The record queue holds at most kTovalyMaxQueuedRecords records. A message whose records
// would pass the bound is refused whole (what waits stays, in order); a spell of refusals
// is logged when it begins and with its count when the queue takes again. The core's
// transport sends again what the simulator does not acknowledge, so a refused frame
// comes back once the dialog has taken what waits.
//
// Used from the dialog's thread only (timers and window handlers); no locking.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/mailslot/Mailslot.h"
#include "platform/mailslot/RecordQueue.h"

namespace vyd::platform {
class Clock;
}

namespace vyd::simulator {

// The channel as the simulator and the core use it.
inline constexpr const char* kTovalyOwnMailslot = "\\\\.\\MAILSLOT\\EPVYDTLH";
inline constexpr const char* kTovalyPeerMailslot = "\\\\.\\MAILSLOT\\VYDTLHEP";
inline constexpr const char* kTovalyPeerWindow = "VYD Command Handler";
inline constexpr const char* kTovalyWindowTitle = "RO Rovedoriz";
inline constexpr int kTovalyConnectId = 4444;
inline constexpr int kTovalyReadId = 4445;
inline constexpr int kTovalyProcessId = 4446;
// What the core posts to "RO Rovedoriz" after writing (the simulator handles only 4447).
inline constexpr int kTovalyCoreWroteId = 4447;
inline constexpr int kTovalyCoreProcessId = 4448;

inline constexpr uint32_t kTovalyMessageSize = 8000;
inline constexpr uint32_t kTovalyReadTimeoutMs = 500;
inline constexpr uint32_t kTovalyFindWindowMs = 9999;
// The pause between two looks for the core's window.
inline constexpr uint32_t kTovalyFindWindowPauseMs = 100;
// Records of this many characters or more cannot be written.
inline constexpr size_t kTovalyMaxRecord = 7998;
inline constexpr const char* kTovalyRecordSeparator = "\n\n";
// The records that wait for the dialog at most (it takes one per receive tick).
inline constexpr size_t kTovalyMaxQueuedRecords = 4096;

class CTovalyLink {
 public:
  // The pause between looks for the peer window; the default sleeps. The clock (the
  // process's when null) bounds the look.
  using Pause = std::function<void(uint32_t ms)>;
  explicit CTovalyLink(platform::Clock* clock = nullptr, Pause pause = {});
  ~CTovalyLink();
  CTovalyLink(const CTovalyLink&) = delete;
  CTovalyLink& operator=(const CTovalyLink&) = delete;

  // connectId -1: opens the peer mailslot, then creates the own one. Otherwise: creates
  // the own mailslot, looks for the peer window, sends it the connect id and opens the
  // peer mailslot. True when both mailslots are open. A failed connect leaves the own
  // mailslot created and the peer closed.
  bool Connect(std::string_view peerTitle, std::string_view ownMailslot, std::string_view peerMailslot, int readId,
               int processId, int connectId);
  // Closes both mailslots and drops the record queue; true when both were open.
  bool Close();

  // Adds a record to the outgoing buffer (split: each line of the text is a record).
  void Send(std::string_view text, bool split);
  // Writes the buffer and notifies the peer window; 1 when the window was found, else 0
  // (the buffer then stays; what was written stays in the peer's mailslot and is not
  // written again by a later flush, so that each record reaches the peer once). An empty
  // buffer writes and tells nothing (0).
  int Flush(bool notify);
  // Reads the own mailslot and queues its records.
  void Read();
  // The oldest queued record; false when none waits.
  bool Pop(std::string* record);

  bool IsOwnOpen() const { return own_ != nullptr; }
  bool IsPeerOpen() const { return peer_ != nullptr; }
  size_t Queued() const { return queue_ ? queue_->Size() : 0; }
  // Records refused at the queue's bound since the link was connected.
  uint64_t Refused() const { return queue_ ? queue_->Refused() : 0; }
  const std::string& Buffer() const { return buffer_; }

 private:
  platform::Clock& TheClock() const;

  platform::Clock* clock_;
  Pause pause_;
  std::string peerTitle_;
  int readId_ = 0;
  int processId_ = 0;
  std::string buffer_;
  size_t written_ = 0;  // how much of buffer_ a flush has written to the peer's mailslot
  std::unique_ptr<platform::MailslotWriter> peer_;
  std::unique_ptr<platform::Mailslot> own_;
  std::unique_ptr<platform::RecordQueue> queue_;
};

}  // namespace vyd::simulator
