#pragma once
// The main program's end of one channel to the control-file core: a pair of mailslots, the
// one this program reads (created here) and the core's (opened for writing), with the
// core's window "VYD Command Handler", which gets two WM_COMMAND notifications after each
// write (read, then process).
//
// Wire form (the core writes and reads the same): a record is one line of text followed by
// "\n\n" (an empty record, just "\n\n", stands for an empty line); a mailslot message is
// one or more records and one NUL byte, below 8000 bytes in all. A record that cannot fit
// into one message (more than 7997 characters) is refused: it is logged and the sender
// told so.
//
// Records queued while the core's window is missing are kept, in order, and written by the
// next flush that finds the window; nothing is written twice. What waits is bounded: at
// most kMaxPendingParts whole parts of up to 8000 bytes wait (besides the buffer). A
// message (the records from one flush to the next) that would need one part more is
// refused whole: what it had queued is taken back, and its further records are dropped
// until its flush, so that what waits stays whole and in order. The first refusal while
// the window is missing is logged, and the number of refused messages when the window is
// back. A message that begins while the bound is reached first tries the window again.
// Senders hold the link's lock from their first queued record to their flush, so that
// envelopes of the user-interface thread and of the reconfiguration thread do not mix.
// Receive and PopMessage run on the user-interface thread only.
//
// What arrives waits in a receive queue of at most kMaxReceivedRecords records
// (platform/mailslot/RecordQueue.h), taken whole or refused whole, and logged by spells
// (one line when refusals begin, one with their number when the queue takes again). The
// command link takes whole envelopes only: an envelope of the core that travels in several
// messages waits aside until its "[END]", so the document never reads the head of an
// envelope without its tail; the transport-layer link takes each message's records whole.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/channel/ChannelNames.h"
#include "mainprogram/config/ProgramContext.h"
#include "platform/Log.h"
#include "platform/mailslot/Mailslot.h"
#include "platform/mailslot/RecordQueue.h"
#include "platform/winmsg/Messages.h"

namespace vyd::mainprogram {

// The longest record a message can carry: the record, its "\n\n" and the NUL in 8000 bytes.
inline constexpr size_t kMaxRecordLength = 7997;
inline constexpr size_t kMaxLinkMessage = 8000;
// The most parts (of up to 8000 bytes each) that wait for a missing window: about 1 MB.
inline constexpr size_t kMaxPendingParts = 128;
// The records that wait to be taken at most: far more than the longest envelope of the
// core has lines.
inline constexpr size_t kMaxReceivedRecords = 4096;
// The envelopes of the command link: "[COMMAND]" begins one, "[END]" ends it.
inline constexpr platform::EnvelopeMarks kCommandEnvelopes{"[COMMAND]", "[END]"};
// How long Connect looks for the core's window.
inline constexpr uint32_t kConnectWaitMs = 20000;

// The channels' names and ids, from the core's table of its channels (the main program is
// the peer of the command and transport-layer channels).
inline constexpr const char* kCommandHandlerTitle = core::kCoreWindowTitle;
inline constexpr const char* kCmdOwnSlot = core::kCommandChannel.peerMailslot;
inline constexpr const char* kCmdPeerSlot = core::kCommandChannel.coreMailslot;
inline constexpr const char* kTlOwnSlot = core::kTransportLayerChannel.peerMailslot;
inline constexpr const char* kTlPeerSlot = core::kTransportLayerChannel.coreMailslot;
inline constexpr int kCmdReadId = core::kCommandChannel.toCoreRead;
inline constexpr int kCmdProcessId = core::kCommandChannel.toCoreProcess;
inline constexpr int kCmdConnectId = core::kCommandChannel.openId;
inline constexpr int kTlReadId = core::kTransportLayerChannel.toCoreRead;
inline constexpr int kTlProcessId = core::kTransportLayerChannel.toCoreProcess;
inline constexpr int kTlConnectId = core::kTransportLayerChannel.openId;
// The ids the core posts to "Mavrok".
inline constexpr int kCmdReceiveFromCore = core::kCommandChannel.toPeerRead;
inline constexpr int kCmdProcessFromCore = core::kCommandChannel.toPeerProcess;
inline constexpr int kTlReceiveFromCore = core::kTransportLayerChannel.toPeerRead;
inline constexpr int kTlForwardFromCore = core::kTransportLayerChannel.toPeerProcess;

class CMailslotLink {
 public:
  // envelopes: the marks of the envelopes the link receives (the command link); none
  // for whole records.
  explicit CMailslotLink(std::optional<platform::EnvelopeMarks> envelopes = std::nullopt);
  ~CMailslotLink();
  CMailslotLink(const CMailslotLink&) = delete;
  CMailslotLink& operator=(const CMailslotLink&) = delete;

  // Sets the link up: closes what was open, creates the own slot, looks for the peer's
  // window for up to 20 s, sends it the connect command (the peer opens its ends before the
  // call returns) and opens the peer's slot. FALSE when no window came or the peer's slot
  // could not be opened.
  bool Connect(const std::string& peerTitle, const std::string& ownSlot, const std::string& peerSlot, int readId,
               int processId, int connectCommand);
  // Creates the reading mailslot (8000 bytes, 500 ms read time-out); always TRUE, a failure
  // is logged only.
  bool CreateOwnSlot(const std::string& name);
  bool OpenPeerSlot(const std::string& name);
  bool Close();

  // Appends a record (line by line: one record per line of the text) to the outgoing
  // buffer, flushing first (read notification only) when the buffer would grow too long.
  // FALSE when a record longer than 7997 characters was refused (the other lines of the
  // text are queued), and for every record of a message refused at the bound of what waits.
  bool Queue(const std::string& text, bool lineByLine);
  bool QueueText(std::string text, bool lineByLine) { return Queue(text, lineByLine); }
  // Writes what is queued and notifies the peer's window (and, when asked, the process
  // notification after the last part). FALSE, and everything kept for the next flush,
  // when the window is not there. Ends the message: the next record begins a new one.
  bool Flush(bool withProcess);
  // Writes the text and its NUL to the peer's slot when it is open and the text is below
  // 8000 characters; FALSE otherwise.
  bool Write(const std::string& text);

  // Reads the own slot and appends the records to the receive queue; FALSE when nothing
  // was read.
  bool Receive();
  bool PopMessage(std::string& text);

  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }
  std::recursive_mutex& LockObject() { return m_lock; }

  void SetTrace(bool on) { m_trace = on ? 1 : 0; }
  bool IsTraceOn() const { return m_trace != 0; }
  // Where the flushes are echoed while the trace flag is set, and where refusals go.
  void SetTraceSink(std::function<void(const std::string&)> sink) { m_traceSink = std::move(sink); }
  void SetProtocol(IProtocolLog* log) { m_protocol = log; }

  bool IsPeerOpen() const { return m_peerSlot != nullptr; }
  bool IsOwnSlotOpen() const { return m_ownSlot != nullptr; }
  const std::string& GetBuffer() const { return m_buffer; }
  size_t PendingMessages() const { return m_pending.size(); }
  // Messages refused since the window went missing.
  size_t RefusedMessages() const { return m_refusedMessages; }
  size_t ReceivedCount() const { return m_received.Size(); }
  // Records of an envelope that waits for its "[END]" (command link).
  size_t ReceivedAside() const { return m_received.Aside(); }

 private:
  // A text for the log (at this level) and the protocol file (ERR).
  void Report(platform::LogLevel level, const std::string& text);
  void Refuse(size_t length);
  // The buffer as one message (the buffer is kept for later when the window is missing).
  bool FlushParts(bool withProcess);
  // A message begins: refused whole while kMaxPendingParts parts wait for the window.
  void BeginMessage();
  // Takes back what the message queued (unless a part of it was written already) and
  // drops the rest of it.
  void RefuseMessage();

  int32_t m_trace = 0;
  std::recursive_mutex m_lock;
  int m_readId = 0;
  int m_processId = 0;
  std::string m_peerTitle;
  std::string m_buffer;
  // Whole messages that an overflowing Queue closed while the window was missing.
  std::deque<std::string> m_pending;
  // A message is being queued (from its first record to its flush), and it is refused.
  bool m_inMessage = false;
  bool m_refusing = false;
  // Where the message began: the parts that waited and the buffer's length then; and
  // whether a part of it has been written (the window came back meanwhile).
  size_t m_markPending = 0;
  size_t m_markBuffer = 0;
  bool m_messageWritten = false;
  size_t m_refusedMessages = 0;
  std::unique_ptr<platform::MailslotWriter> m_peerSlot;
  std::unique_ptr<platform::Mailslot> m_ownSlot;
  platform::RecordQueue m_received;
  std::function<void(const std::string&)> m_traceSink;
  IProtocolLog* m_protocol = nullptr;
};

}  // namespace vyd::mainprogram
