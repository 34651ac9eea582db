#pragma once
// The link of the FIG-encoding program to the ensemble controller, a program outside the
// station that runs on the same machine, finds this program's main window by its title
// "Nelo" and is found by its own title "Ensemble Controller for TZ482". The link is a pair
// of mailslots and window commands: each side reads its own mailslot and writes into the
// other's, and after writing pokes the other side's window with a command.
//
// Wire form of one mailslot message, both ways: records, each followed by an empty line
// ("\n\n"), and one terminating zero byte; at most 8000 bytes. A record of 7998
// characters or more therefore never fits and is refused (logged, nothing written).
//
//   peer -> program  4004  connect: the main frame runs Connect with the names below
//                    4002  a message waits in NELOMAIL: the frame runs Receive
//                    4003  process: the frame takes the queued records as one FIG file
//   program -> peer  4000  a message waits in MUXNELOMAIL (sent after every write)
//                    4001  process what was sent (after the last message of a FIG file)
//
// The commands to the peer are sent (the send waits until the peer's window has handled
// each). Send looks for the peer's window before it writes: when the window is missing,
// nothing is written and the pending text stays for the next send. Each send rewrites
// the log "sent.txt" and each receive "received.txt" in the station folder: a header,
// the text, and its bytes in decimal ("%03d ", ten to a line).
//
// Only peers of this user reach the mailslot and the window (the platform's sockets check
// the sender's credentials); a message larger than 8000 bytes is dropped unread.
//
// One CPIC serves the process (ThePIC()); it is used from the user-interface thread only
// and has no lock.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mailslot/Mailslot.h"
#include "platform/winmsg/Window.h"

namespace vyd::figencoding {

// The names and commands of the ensemble controller link, as the main frame passes them.
inline constexpr const char* kNeloOwnMailslot = "\\\\.\\MAILSLOT\\NELOMAIL";
inline constexpr const char* kNeloPeerMailslot = "\\\\.\\MAILSLOT\\MUXNELOMAIL";
inline constexpr const char* kNeloPeerTitle = "Ensemble Controller for TZ482";
inline constexpr int kPicCmdRead = 4000;
inline constexpr int kPicCmdProcess = 4001;
inline constexpr int kPicPeerWrote = 4002;
inline constexpr int kPicPeerProcess = 4003;
inline constexpr int kPicPeerConnect = 4004;

inline constexpr uint32_t kPicMaxMessage = 8000;
inline constexpr uint32_t kPicReadTimeoutMs = 500;
// A record of this many characters or more does not fit a message.
inline constexpr size_t kPicMaxRecord = kPicMaxMessage - 2;
inline constexpr const char* kPicRecordSeparator = "\n\n";
// The received records waiting to be taken, the lines of one FIG file: at most this many.
// A record that finds the queue full is dropped and counted (the first one of a file is
// logged); the file has then lost records and is refused whole when the peer says
// "process" (4003): its records are taken out, but never processed.
inline constexpr size_t kPicMaxQueuedRecords = 4096;

inline constexpr const char* kPicSentLog = "sent.txt";
inline constexpr const char* kPicReceivedLog = "received.txt";
inline constexpr const char* kPicConnectFailed = "Fehler bei Connect Mailslot!";

class CPIC {
 public:
  // logFolder: where "sent.txt" and "received.txt" go (default: the station folder).
  explicit CPIC(std::optional<std::filesystem::path> logFolder = std::nullopt);
  ~CPIC();
  CPIC(const CPIC&) = delete;
  CPIC& operator=(const CPIC&) = delete;

  // The program's main window; without it Send gives 0.
  void SetMainWindow(const platform::WindowHandle& window) { m_MainWindow = window; }

  // Stores the peer's title and the two command ids, makes the received-record queue
  // when there is none, closes the mailslots of an earlier connection, opens the peer's
  // mailslot and, when that worked, creates the own mailslot. 1 when both steps ran, 0
  // when the peer's mailslot cannot be opened.
  int Connect(std::string_view peerTitle, std::string_view ownSlot, std::string_view peerSlot, int cmdRead,
              int cmdProcess);
  // Opens the peer's mailslot for writing (it must exist); on failure the message box
  // "Fehler bei Connect Mailslot!" and 0.
  int OpenPeerSlot(std::string_view name);
  // Creates the own mailslot (8000 bytes, 500 ms read time-out); 1 (a failure is logged
  // and leaves the link without an own mailslot).
  int CreateOwnSlot(std::string_view name);

  // Adds the text to the pending text, one record per line: the text is cut at every
  // "\n", and the part after the last one is a line too, even when empty. When a line
  // would make the pending text reach 8000 characters, the pending text is sent first
  // (Send 0). 1 when the whole text is queued; 0 when an intermediate send failed (the
  // pending text is then empty, nothing more is sent) or when a line is of 7998
  // characters or more (logged; nothing of the text is queued or sent).
  int QueueText(std::string_view text);
  // Writes the pending text as one message and pokes the peer (4000, and 4001 when
  // notifyProcess is 1); 1 on success, the pending text then empty. 0 when there is no
  // main window, when the peer's window is missing or its mailslot takes nothing (the
  // pending text stays), and when the pending text does not fit a message (refused and
  // logged, the pending text dropped); in each case nothing is written or poked.
  int Send(int notifyProcess);
  // Reads one message from the own mailslot (waiting up to the read time-out) and queues
  // its records (at most kPicMaxQueuedRecords wait; the ones that find the queue full are
  // dropped and counted).
  void Receive();
  // Moves the oldest queued record into out; 0 when none waits. Taking the last one ends
  // the waiting FIG file: the count of its dropped records starts again at 0.
  int GetReceivedLine(std::string& out);
  // The records of the waiting FIG file that found the queue full and were dropped; a file
  // with any is not whole and must not be processed. 0 for a whole file.
  size_t DroppedRecords() const { return m_nDroppedRecords; }

  const std::string& Pending() const { return m_strPending; }
  void DropPending() { m_strPending.clear(); }
  const std::string& PeerTitle() const { return m_strPeerTitle; }
  int CmdRead() const { return m_nCmdRead; }
  int CmdProcess() const { return m_nCmdProcess; }
  bool IsPeerOpen() const { return m_hPeerSlot != nullptr; }
  bool IsOwnOpen() const { return m_hOwnSlot != nullptr; }
  size_t Queued() const { return m_lines ? m_lines->size() : 0; }

 private:
  void WriteLog(const char* file, std::string_view header, std::string_view text) const;
  void QueueRecord(std::string record);

  std::filesystem::path m_LogFolder;
  platform::WindowHandle m_MainWindow;
  int m_nCmdRead = 0;
  int m_nCmdProcess = 0;
  std::string m_strPeerTitle;
  std::string m_strPending;
  std::unique_ptr<platform::MailslotWriter> m_hPeerSlot;
  std::unique_ptr<platform::Mailslot> m_hOwnSlot;
  std::unique_ptr<std::deque<std::string>> m_lines;
  size_t m_nDroppedRecords = 0;
};

// The link of the process, made on first use; it lives until the process ends.
CPIC& ThePIC();

// A FIG file to the ensemble controller: queues the text one record per line and sends
// it with the process notification. False when it could not be sent whole; the pending
// text is then empty, so nothing of it goes out with a later file.
bool SendMailslotText(CPIC& link, std::string_view text);

// The header lines of the logs and the byte dump that follows the text.
inline constexpr const char* kPicSentHeader = "In function CPIC::Send():\n=========================\n\n";
inline constexpr const char* kPicReceivedHeader =
    "In function CPIC::Receive():\n============================\n\n";
// "\n\n---> in ASCII (dec):\n", then every byte as "%03d " with "\n" after every tenth.
std::string PicByteDump(std::string_view text);

}  // namespace vyd::figencoding
