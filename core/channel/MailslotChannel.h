#pragma once
// CMailslotChannel: the core's end of one mailslot channel (command channel, transport-
// layer channel, simulator channel; see ChannelNames.h). The core owns one mailslot that
// it creates and reads and opens the peer's mailslot for writing; after each write it
// posts the peer's window (found by its title) the first notification id and, on
// request, the second.
//
// Wire form: a message is one mailslot write of at most 7999 characters and a NUL; it
// holds records, each followed by an empty line ("\n\n"). Transport frames are queued as
// whole records; command envelopes line by line, so that every line of an envelope is a
// record of its own (the reader joins them again).
//
// What this class keeps safe:
//   - Flush looks for the peer window before it writes: without the window nothing is
//     written and the buffer keeps its text, so nothing reaches the peer twice later.
//   - Envelopes queued line by line are kept whole: when the buffer is full and the peer
//     window is missing, whole older envelopes are dropped (and logged), never single
//     lines of one. An envelope that cannot be delivered at all is dropped whole.
//   - A record or line of 7998 characters or more can never be written; it is refused
//     and logged.
//   - The receive queue holds at most kChannelQueueLimit records: a peer that writes
//     faster than the core takes its records gets its messages refused whole while the
//     queue would pass the bound; what waits is kept. A spell of refusals is logged
//     twice, when it begins and with its count when it ends.
//   - The command channel takes whole envelopes only (platform/mailslot/RecordQueue.h): an
//     envelope that travels in several messages waits aside until its "[END]" and then
//     goes into the queue whole, or is refused whole; the core never takes the head of an
//     envelope without its tail.
//   - Every call takes the channel's lock: the window thread and the threads of the
//     controller's events use a channel at the same time.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/Envelope.h"
#include "platform/mailslot/Mailslot.h"
#include "platform/mailslot/RecordQueue.h"

namespace vyd::core {

// The longest text of one message (the NUL makes it 8000 bytes).
inline constexpr size_t kChannelMaxText = 7999;
inline constexpr uint32_t kChannelMessageBytes = 8000;
inline constexpr uint32_t kChannelReadTimeoutMs = 500;
inline constexpr const char* kRecordSeparator = "\n\n";
// The records the receive queue holds at most (each at most one message long): far more
// than the longest envelope, a configuration block with its FIG files, has lines.
inline constexpr size_t kChannelQueueLimit = 4096;
// The envelopes of the command channel: "[COMMAND]" begins one, "[END]" ends it.
inline constexpr platform::EnvelopeMarks kCommandEnvelopes{kSectionCommand, kEnvelopeEnd};

class CMailslotChannel {
 public:
  // name: what the log calls the channel. envelopes: the marks of the envelopes the
  // channel carries (the command channel), none for whole records (frames).
  explicit CMailslotChannel(std::string name = "channel",
                            std::optional<platform::EnvelopeMarks> envelopes = std::nullopt);
  ~CMailslotChannel();
  CMailslotChannel(const CMailslotChannel&) = delete;
  CMailslotChannel& operator=(const CMailslotChannel&) = delete;

  // Stores the title and the ids, closes what is open, starts a new receive queue (the
  // outgoing buffer keeps its text), opens the peer mailslot and, only when that
  // worked, creates the own one. True exactly when the peer mailslot was opened.
  bool Open(std::string_view peerTitle, std::string_view ownMailslot, std::string_view peerMailslot,
            uint32_t firstId, uint32_t secondId);
  // Adds a whole record (lineByLine false) or every line of the text as a record.
  void Queue(std::string_view record, bool lineByLine);
  // Writes the buffer and notifies the peer; false (nothing written, the buffer kept)
  // when the peer window does not exist.
  bool Flush(bool postSecond);
  // One message: nothing without a write handle or for a text of 8000 characters or
  // more. True when it was written.
  bool Write(std::string_view text);
  // Reads what waits in the own mailslot into the receive queue.
  void Receive();
  // The oldest record; "" and false when none waits. On the command channel the records
  // wait as whole envelopes.
  bool PopMessage(std::string* text);
  // Closes both mailslots and drops the receive queue.
  void Close();

  // For the core and tests.
  bool CanWrite() const;
  bool CanRead() const;
  std::string Buffer() const;
  size_t Queued() const;
  // Records of an envelope that waits for its "[END]" (command channel).
  size_t Aside() const;
  const std::string& Name() const { return name_; }

 private:
  bool FlushLocked(bool postSecond);
  void QueueWholeLocked(std::string_view record);
  void QueueLinesLocked(std::string_view text);
  // Drops whole units from the front of the buffer (not the one being queued).
  bool DropOldestUnitLocked(size_t keepLast);

  const std::string name_;
  mutable std::recursive_mutex mutex_;
  std::string peerTitle_;
  uint32_t firstId_ = 0;
  uint32_t secondId_ = 0;
  std::string buffer_;
  // The sizes of the units (a whole record, or one envelope's records) in the buffer,
  // oldest first; they add up to the buffer's length.
  std::deque<size_t> units_;
  std::unique_ptr<platform::MailslotWriter> write_;
  std::unique_ptr<platform::Mailslot> read_;
  platform::RecordQueue queue_;
};

}  // namespace vyd::core
