/*
 * Exchanges text with a peer program over two mailslots, following each successful write with a
 * command to the peer's window. SendMailslotText passes a text to QueueText, which collects its
 * lines in m_strPending and calls Send whenever the next line would overfill the message; a last
 * Send writes the remainder. In the other direction Receive cuts one message into records in
 * m_lines, and GetReceivedLine hands them out oldest first. Sending needs a prior Connect and
 * SetMainWindow.
 */
#include "figencoding/model/PIC.h"

#include <string>

#include "common/Format.h"
#include "common/TextFile.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/MessageService.h"

namespace vyd::figencoding {

using platform::LogF;
using platform::LogLevel;

CPIC::CPIC(std::optional<std::filesystem::path> logFolder) {
  if (logFolder) {
    m_LogFolder = *logFolder;
  } else {
    try {
      m_LogFolder = platform::StationFolder();
    } catch (const std::exception&) {
      m_LogFolder.clear();  // relative names: the working directory, which is the station folder
    }
  }
}

CPIC::~CPIC() = default;

CPIC& ThePIC() {
  static CPIC* link = new CPIC;  // never destroyed: the process's sockets end with it
  return *link;
}

// The title and commands are stored and both old mailslots closed before anything can fail, so a
// call that gives 0 leaves the new title with no mailslot open. Pending text and queued records of
// an earlier connection stay.
int CPIC::Connect(std::string_view peerTitle, std::string_view ownSlot, std::string_view peerSlot,
                  int cmdRead, int cmdProcess) {
  m_strPeerTitle = std::string(peerTitle);
  m_nCmdRead = cmdRead;
  m_nCmdProcess = cmdProcess;
  if (!m_lines) m_lines = std::make_unique<std::deque<std::string>>();
  // a peer that connects again gets fresh mailslots; the own one must go before it can be
  // made again under its name
  m_hPeerSlot.reset();
  m_hOwnSlot.reset();
  if (!OpenPeerSlot(peerSlot)) return 0;
  CreateOwnSlot(ownSlot);
  return 1;
}

int CPIC::OpenPeerSlot(std::string_view name) {
  std::string error;
  m_hPeerSlot = platform::MailslotWriter::Open(name, kPicMaxMessage, &error);
  if (!m_hPeerSlot) {
    LogF(LogLevel::Warning, "the mailslot %.*s cannot be opened: %s", static_cast<int>(name.size()),
         name.data(), error.c_str());
    platform::AfxMessageBox(kPicConnectFailed);
    return 0;
  }
  return 1;
}

int CPIC::CreateOwnSlot(std::string_view name) {
  std::string error;
  m_hOwnSlot = platform::Mailslot::Create(name, kPicMaxMessage, kPicReadTimeoutMs, &error);
  if (!m_hOwnSlot)
    LogF(LogLevel::Warning, "the mailslot %.*s cannot be created: %s", static_cast<int>(name.size()),
         name.data(), error.c_str());
  return 1;
}

// Works in two passes: the first only measures, the second appends. The last part stays pending on
// return, so the caller has to follow with Send.
int CPIC::QueueText(std::string_view text) {
  // a record that can never be sent refuses the whole text, before anything goes out
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    const size_t length = (end == std::string_view::npos ? text.size() : end) - start;
    // The longest record that passes has 7997 characters: with two line feeds and the zero byte it
    // fills the 8000 bytes exactly.
    if (length >= kPicMaxRecord) {
      LogF(LogLevel::Error,
           "a record of %zu characters does not fit a mailslot message of %u bytes; the text is not sent",
           length, kPicMaxMessage);
      return 0;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // The 3 covers the two line feeds and the zero byte. With 7000 characters pending, a line of
    // 997 gives 8000 and causes a send first, while one of 996 is appended and leaves 7998
    // pending.
    if (m_strPending.size() + line.size() + 3 >= kPicMaxMessage) {
      if (!Send(0)) {
        // the rest must not go out without its beginning
        LogF(LogLevel::Warning, "a message to \"%s\" could not be sent; the rest of the text is dropped",
             m_strPeerTitle.c_str());
        m_strPending.clear();
        return 0;
      }
    }
    m_strPending.append(line);
    m_strPending.append(kPicRecordSeparator);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return 1;
}

int CPIC::Send(int notifyProcess) {
  if (!platform::IsWindow(m_MainWindow)) return 0;
  // The zero byte is not in m_strPending yet, so 7999 characters are the most that fit. A longer
  // text is dropped because keeping it would make every later send fail too.
  if (m_strPending.size() >= kPicMaxMessage) {
    LogF(LogLevel::Error, "%zu characters do not fit a mailslot message of %u bytes and are dropped",
         m_strPending.size(), kPicMaxMessage);
    m_strPending.clear();
    return 0;
  }
  const platform::WindowHandle peer =
      m_strPeerTitle.empty() ? platform::WindowHandle() : platform::FindWindow(m_strPeerTitle);
  if (!peer) return 0;  // written with the next send
  // The zero byte goes on a copy, so text kept after a failed write can be extended and sent
  // again.
  std::string message = m_strPending;
  message.push_back('\0');
  if (!m_hPeerSlot || !m_hPeerSlot->Write(message)) {
    LogF(LogLevel::Warning, "the mailslot of \"%s\" took no message of %zu bytes", m_strPeerTitle.c_str(),
         message.size());
    return 0;
  }
  WriteLog(kPicSentLog, kPicSentHeader, m_strPending);
  // The write has to come before this command, which tells the peer that a message is waiting; the
  // process command follows only once this one has been handled.
  platform::SendMessage(peer, platform::WM_COMMAND, static_cast<platform::WPARAM>(m_nCmdRead), 0);
  m_strPending.clear();
  if (notifyProcess == 1)
    platform::SendMessage(peer, platform::WM_COMMAND, static_cast<platform::WPARAM>(m_nCmdProcess), 0);
  return 1;
}

void CPIC::Receive() {
  std::string message;
  bool read = false;
  if (m_hOwnSlot) read = m_hOwnSlot->Read(message, kPicMaxMessage) == platform::MailslotRead::Message;
  const std::string text = message.substr(0, message.find('\0'));
  WriteLog(kPicReceivedLog, kPicReceivedHeader, text);
  if (!read || message.empty()) return;
  if (!m_lines) m_lines = std::make_unique<std::deque<std::string>>();
  size_t start = 0;
  // Empty records count: "A\n\n\n\nB\n\n" yields "A", an empty record and "B", matching the empty
  // lines that QueueText sends.
  for (size_t sep; (sep = text.find(kPicRecordSeparator, start)) != std::string::npos; start = sep + 2)
    QueueRecord(text.substr(start, sep - start));
  if (start < text.size()) {
    LogF(LogLevel::Warning, "the last record of a message from \"%s\" has no empty line after it; it is kept",
         m_strPeerTitle.c_str());
    QueueRecord(text.substr(start));
  }
}

void CPIC::QueueRecord(std::string record) {
  // With 4096 records waiting, the next one is the first to be dropped. m_lines must exist here,
  // which Receive ensures.
  if (m_lines->size() >= kPicMaxQueuedRecords) {
    // the file can no longer be whole: what came is kept for the log, the rest is counted
    if (m_nDroppedRecords++ == 0)
      LogF(LogLevel::Warning,
           "the FIG file from \"%s\" has more than %zu records; the records after them are dropped and the "
           "file will be refused",
           m_strPeerTitle.c_str(), kPicMaxQueuedRecords);
    return;
  }
  m_lines->push_back(std::move(record));
}

int CPIC::GetReceivedLine(std::string& out) {
  if (!m_lines || m_lines->empty()) return 0;
  out = std::move(m_lines->front());
  m_lines->pop_front();
  // A caller that wants DroppedRecords has to ask before taking the last record, as the count is
  // cleared here.
  if (m_lines->empty()) m_nDroppedRecords = 0;
  return 1;
}

std::string PicByteDump(std::string_view text) {
  std::string dump = "\n\n---> in ASCII (dec):\n";
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast to unsigned char keeps bytes above 127 positive: 0xE9 prints as 233, not -23.
    dump += Format("%03d ", static_cast<int>(static_cast<unsigned char>(text[i])));
    if ((i + 1) % 10 == 0) dump += '\n';
  }
  return dump;
}

void CPIC::WriteLog(const char* file, std::string_view header, std::string_view text) const {
  TextFileWriter log;
  if (!log.Open(m_LogFolder / file)) return;  // no log; the exchange goes on
  std::string content(header);
  content.append(text.substr(0, text.find('\0')));  // the text as "%s" writes it
  content += PicByteDump(text);
  log.WriteString(content);
  log.Close();
}

bool SendMailslotText(CPIC& link, std::string_view text) {
  if (!link.IsPeerOpen()) {
    // no ensemble controller announced itself (command 4004) since the program started
    LogF(LogLevel::Warning, "the FIG file could not be sent: the ensemble controller \"%s\" never connected",
         kNeloPeerTitle);
    return false;
  }
  if (!link.QueueText(text)) return false;
  // Only this last message is followed by the process command, so the peer is told once per text,
  // after all parts are written.
  if (link.Send(1)) return true;
  // kept, it would go out at the front of the next file
  LogF(LogLevel::Warning, "the FIG file could not be sent to \"%s\"", link.PeerTitle().c_str());
  link.DropPending();
  return false;
}

}  // namespace vyd::figencoding
