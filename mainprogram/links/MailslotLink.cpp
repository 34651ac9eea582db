/*
 * Carries text records to and from a peer process over two mailslots, with window messages telling
 * the peer when to read and process. Queue gathers records in a buffer, and Flush writes it out if
 * the peer's window exists; otherwise the buffer stays, and full ones move to a bounded list of
 * parts. Receive splits what arrives into records, which PopMessage hands out one by one. The
 * outgoing state is guarded by a recursive lock, so a sender can hold it across several Queue
 * calls and the Flush.
 */
#include "mainprogram/links/MailslotLink.h"

#include <vector>

#include "common/Format.h"
#include "platform/Log.h"
#include "platform/winmsg/Window.h"
#include "platform/winmsg/WindowWait.h"

namespace vyd::mainprogram {

CMailslotLink::CMailslotLink(std::optional<platform::EnvelopeMarks> envelopes)
    : m_received("the receive queue of the link to the core", kMaxReceivedRecords, envelopes) {}

CMailslotLink::~CMailslotLink() { Close(); }

bool CMailslotLink::Connect(const std::string& peerTitle, const std::string& ownSlot, const std::string& peerSlot,
                            int readId, int processId, int connectCommand) {
  m_peerTitle = peerTitle;
  m_readId = readId;
  m_processId = processId;
  // Drops the slots and received records of an earlier connection; records still queued for
  // sending survive it.
  Close();
  // Has to come before the connect command, since the peer opens its ends while handling that
  // command.
  CreateOwnSlot(ownSlot);
  // The core's window appears when the core is up: woken by the runtime folder, not by
  // a timer; the user-interface thread stays blocked meanwhile.
  const platform::WindowHandle peer = platform::FindWindowWithin(peerTitle, kConnectWaitMs);
  if (!peer) return false;
  platform::SendMessageTimeout(peer, platform::WM_COMMAND, static_cast<platform::WPARAM>(connectCommand), 0,
                               platform::kDefaultSendTimeoutMs);
  return OpenPeerSlot(peerSlot);
}

bool CMailslotLink::CreateOwnSlot(const std::string& name) {
  std::string error;
  m_ownSlot = platform::Mailslot::Create(name, kMaxLinkMessage, platform::kMailslotReadTimeoutMs, &error);
  // A failure leaves m_ownSlot null: Receive then returns false, while sending still works.
  if (!m_ownSlot) platform::LogF(platform::LogLevel::Warning, "mailslot %s not created: %s", name.c_str(), error.c_str());
  return true;
}

bool CMailslotLink::OpenPeerSlot(const std::string& name) {
  m_peerSlot = platform::MailslotWriter::Open(name, kMaxLinkMessage);
  return m_peerSlot != nullptr;
}

bool CMailslotLink::Close() {
  m_peerSlot.reset();
  m_ownSlot.reset();
  m_received.Clear();
  return true;
}

void CMailslotLink::Report(platform::LogLevel level, const std::string& text) {
  platform::LogLine(level, text);
  if (m_protocol) m_protocol->Write("ERR", kSourceMK, text);
}

void CMailslotLink::Refuse(size_t length) {
  Report(platform::LogLevel::Error, Format("record of %zu characters to %s refused: a message carries at most %zu",
                                           length, m_peerTitle.c_str(), kMaxRecordLength));
}

void CMailslotLink::BeginMessage() {
  m_inMessage = true;
  m_refusing = false;
  // a window that is back takes what waits before the new message is judged
  if (m_pending.size() >= kMaxPendingParts) FlushParts(false);
  // These marks are taken after the flush attempt, so they describe only what still waits ahead of
  // this message.
  m_markPending = m_pending.size();
  m_markBuffer = m_buffer.size();
  m_messageWritten = false;
  if (m_pending.size() >= kMaxPendingParts) RefuseMessage();
}

void CMailslotLink::RefuseMessage() {
  if (!m_messageWritten) {
    // back to what waited before the message: its first part began with the buffer then
    if (m_pending.size() > m_markPending) {
      // With 126 parts and 100 buffered characters at the start, the message's first part is
      // m_pending[126], and its first 100 characters are the older text. They become the buffer
      // again, and the list shrinks to 126.
      m_buffer = m_pending[m_markPending].substr(0, m_markBuffer);
      m_pending.resize(m_markPending);
    } else {
      m_buffer.resize(m_markBuffer);
    }
  }
  m_refusing = true;
  // Only the first refusal is reported; the count runs on until a Flush reaches the window.
  if (m_refusedMessages++ == 0)
    Report(platform::LogLevel::Error,
           Format("window %s is missing and %zu parts wait for it: further messages to it are refused until it is back",
                  m_peerTitle.c_str(), m_pending.size()));
}

bool CMailslotLink::Queue(const std::string& text, bool lineByLine) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!m_inMessage) BeginMessage();
  if (m_refusing) return false;
  auto append = [&](std::string_view record, size_t extra) {
    if (m_refusing) return;
    // The total stays below 8000 to leave room for the NUL: 7990 buffered characters and a record
    // of 7 make 7999 and fit, while a record of 8 closes the part first.
    if (m_buffer.size() + record.size() + extra >= kMaxLinkMessage) {
      // the buffer goes out as one part; the process notification waits for the sender's flush
      if (FlushParts(false)) {
        m_messageWritten = true;
      } else if (m_pending.size() >= kMaxPendingParts && !m_messageWritten) {
        // one more part would pass the bound: the whole message is refused
        RefuseMessage();
        return;
      } else {
        // Also reached at the bound when part of this message is already written: its head cannot
        // be taken back, so the rest is kept.
        m_pending.push_back(std::move(m_buffer));
        // A moved-from string has unspecified content, so it is emptied explicitly.
        m_buffer.clear();
      }
    }
    m_buffer.append(record);
    m_buffer.append("\n\n");
  };
  if (!lineByLine) {
    if (text.size() > kMaxRecordLength) {
      Refuse(text.size());
      return false;
    }
    append(text, 2);
    return !m_refusing;
  }
  bool ok = true;
  size_t pos = 0;
  // "a\n\nb" gives three records, the middle one empty; a final newline adds none. After a refusal
  // the loop still runs on, so lines that are too long are still logged.
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + pos, end - pos);
    if (line.size() > kMaxRecordLength) {
      Refuse(line.size());
      ok = false;
    } else {
      append(line, 3);
    }
    pos = end + 1;
  }
  return ok && !m_refusing;
}

bool CMailslotLink::FlushParts(bool withProcess) {
  const platform::WindowHandle peer = platform::FindWindow(m_peerTitle);
  if (!peer) return false;
  auto notifyRead = [&] { platform::PostMessage(peer, platform::WM_COMMAND, static_cast<platform::WPARAM>(m_readId), 0); };
  // Older parts go before the buffer to keep the order, each with its own read notification.
  while (!m_pending.empty()) {
    Write(m_pending.front());
    m_pending.pop_front();
    notifyRead();
  }
  Write(m_buffer);
  if (m_trace && m_traceSink) m_traceSink("MK >> VYD\n" + m_buffer);
  notifyRead();
  m_buffer.clear();
  // Posted after the last part only, so the peer is not told to process a message that is still
  // incomplete.
  if (withProcess)
    platform::PostMessage(peer, platform::WM_COMMAND, static_cast<platform::WPARAM>(m_processId), 0);
  return true;
}

bool CMailslotLink::Flush(bool withProcess) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // Cleared even when the window is missing: a refusal ends with its message, and the next one is
  // judged anew.
  m_inMessage = false;
  m_refusing = false;
  const bool written = FlushParts(withProcess);
  if (written && m_refusedMessages > 0) {
    Report(platform::LogLevel::Warning, Format("window %s is back: %zu messages to it were refused while it was missing",
                                               m_peerTitle.c_str(), m_refusedMessages));
    m_refusedMessages = 0;
  }
  return written;
}

bool CMailslotLink::Write(const std::string& text) {
  // 7999 characters and the NUL make exactly 8000 bytes.
  if (!m_peerSlot || text.size() >= kMaxLinkMessage) return false;
  std::string message = text;
  message.push_back('\0');
  return m_peerSlot->Write(message);
}

bool CMailslotLink::Receive() {
  if (!m_ownSlot) return false;
  std::string text;
  for (;;) {
    std::string piece;
    if (m_ownSlot->Read(piece, kMaxLinkMessage) != platform::MailslotRead::Message) break;
    text += piece;
    // A piece shorter than the maximum ends the read; a full one may have more behind it.
    if (piece.size() < kMaxLinkMessage) break;
  }
  if (text.empty()) return false;
  std::vector<std::string> records;
  size_t pos = 0;
  for (;;) {
    const size_t sep = text.find("\n\n", pos);
    // "a\n\n\n\nb\n\n" gives "a", an empty record and "b". Whatever follows the last separator
    // makes no record.
    if (sep == std::string::npos) break;
    records.push_back(text.substr(pos, sep - pos));
    pos = sep + 2;
  }
  // whole or not at all; the command link's envelopes whole
  m_received.Take(std::move(records));
  return true;
}

bool CMailslotLink::PopMessage(std::string& text) { return m_received.Pop(&text); }

}  // namespace vyd::mainprogram
