// Nelo's link to the ensemble controller: the records of the pending text, and the
// exchange with a scripted peer program (nelo_controller_peer) that owns the window
// "Ensemble Controller for TZ482" and the mailslot MUXNELOMAIL in this test's runtime
// folder. This test's thread owns the window "Nelo", whose commands 4004, 4002 and 4003
// run the link as the main frame does.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "common/Format.h"
#include "figencoding/model/PIC.h"
#include "figencoding/model/tests/PeerText.h"
#include "figencoding/model/tests/TestSupport.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/ScriptedMessageService.h"
#include "platform/testing/HelperProcess.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::figencoding {
namespace {

using platform::WaitOutcome;
using platform::WaitPumping;
using test::Escape;
using test::ReadBytes;
using test::Unescape;
using vyd::testing::HelperProcess;

constexpr uint32_t kWait = 20000;

// The log lines of a stretch of the test.
class LogRecord {
 public:
  LogRecord() {
    platform::SetLogSink([this](platform::LogLevel, const std::string& line) {
      std::lock_guard<std::mutex> g(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogRecord() { platform::SetLogSink({}); }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

size_t OpenDescriptors() {
  size_t n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  while (dirent* e = d ? ::readdir(d) : nullptr) n += e->d_name[0] != '.';
  if (d) ::closedir(d);
  return n;
}

std::vector<std::string> TakeAll(CPIC& pic) {
  std::vector<std::string> records;
  for (std::string r; pic.GetReceivedLine(r);) records.push_back(r);
  return records;
}

TEST(PicQueue, EachLineIsOneRecord) {
  struct Case {
    std::vector<std::string> texts;
    std::string pending;
  };
  const std::vector<Case> cases = {
      {{"A\nB"}, "A\n\nB\n\n"},
      {{"A\n"}, "A\n\n\n\n"},  // an empty last record
      {{""}, "\n\n"},
      {{"\n"}, "\n\n\n\n"},
      {{"AB\n\nC"}, "AB\n\n\n\nC\n\n"},
      {{"A", "B\nC"}, "A\n\nB\n\nC\n\n"},
  };
  for (const Case& c : cases) {
    CPIC pic;
    for (const std::string& t : c.texts) EXPECT_EQ(pic.QueueText(t), 1) << Escape(t);
    EXPECT_EQ(pic.Pending(), c.pending) << Escape(c.texts.back());
  }
}

TEST(PicUnconnected, NothingIsSentAndAPeerWithoutMailslotIsReported) {
  platform::ScriptedMessageService boxes;
  const std::filesystem::path logs = vyd::testing::SandboxFolder() / "data" / "unconnected";
  std::filesystem::create_directories(logs);
  CPIC pic(logs);
  EXPECT_EQ(pic.CmdRead(), 0);
  EXPECT_EQ(pic.CmdProcess(), 0);
  ASSERT_EQ(pic.QueueText("A"), 1);
  EXPECT_EQ(pic.Send(1), 0);  // no main window
  platform::Window nelo;
  ASSERT_TRUE(nelo.Create("Nelo"));
  pic.SetMainWindow(nelo.Handle());
  EXPECT_EQ(pic.Send(1), 0);  // no peer
  EXPECT_EQ(pic.Pending(), "A\n\n");

  EXPECT_EQ(pic.Connect(kNeloPeerTitle, kNeloOwnMailslot, kNeloPeerMailslot, kPicCmdRead, kPicCmdProcess), 0);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Fehler bei Connect Mailslot!"});
  EXPECT_FALSE(pic.IsPeerOpen());
  EXPECT_FALSE(pic.IsOwnOpen());
  EXPECT_EQ(pic.PeerTitle(), kNeloPeerTitle);
  EXPECT_EQ(pic.CmdRead(), 4000);
  EXPECT_EQ(pic.CmdProcess(), 4001);
  EXPECT_EQ(pic.Send(1), 0);
  EXPECT_EQ(pic.Pending(), "A\n\n");
  EXPECT_TRUE(std::filesystem::is_empty(logs));  // no send, no log
}

// One message the peer read (4000) as it printed it.
struct PeerMessage {
  size_t size = 0;
  std::string bytes;
  int left = -1;
};

class PicLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(peer_.Line(), "ready");
    nelo_.OnCommand(kPicPeerConnect, [this](const platform::Message&) -> platform::LRESULT {
      connectResult_ =
          pic_.Connect(kNeloPeerTitle, kNeloOwnMailslot, kNeloPeerMailslot, kPicCmdRead, kPicCmdProcess);
      ++connects_;
      return 0;
    });
    nelo_.OnCommand(kPicPeerWrote, [this](const platform::Message&) -> platform::LRESULT {
      pic_.Receive();
      ++reads_;
      return 0;
    });
    ASSERT_TRUE(nelo_.Create("Nelo"));
    pic_.SetMainWindow(nelo_.Handle());
  }

  void Peer(const std::string& command, const std::string& answer) {
    peer_.Command(command);
    ASSERT_EQ(peer_.Line(), answer) << command;
  }
  // A command after which the peer sends to "Nelo": this thread serves the window until
  // the handler has run, then takes the peer's answer.
  void PeerSending(const std::string& command, const int& counter, const std::string& answer) {
    const int before = counter;
    peer_.Command(command);
    ASSERT_EQ(WaitPumping([&] { return counter > before; }, kWait), WaitOutcome::Done) << command;
    ASSERT_EQ(peer_.Line(), answer) << command;
  }
  void Connect() {
    Peer("window", "window created");
    Peer("mailslot", "mailslot created");
    PeerSending("connect", connects_, "connect sent 1");
    ASSERT_EQ(connectResult_, 1);
    ASSERT_TRUE(pic_.IsPeerOpen());
    ASSERT_TRUE(pic_.IsOwnOpen());
  }
  // The next message the peer read.
  PeerMessage Read() {
    const std::string line = peer_.Line();
    PeerMessage m;
    const std::string head = "4000 message ";
    const size_t left = line.rfind(" left ");
    if (line.compare(0, head.size(), head) != 0 || left == std::string::npos) {
      ADD_FAILURE() << "not a message: " << line;
      return m;
    }
    const size_t sizeEnd = line.find(' ', head.size());
    m.size = std::stoul(line.substr(head.size(), sizeEnd - head.size()));
    m.bytes = Unescape(line.substr(sizeEnd + 1, left - sizeEnd - 1));
    m.left = std::stoi(line.substr(left + 6));
    return m;
  }

  HelperProcess peer_{"nelo_controller_peer"};
  platform::Window nelo_;
  CPIC pic_;
  int connects_ = 0;
  int connectResult_ = -1;
  int reads_ = 0;
};

TEST_F(PicLink, AFigFileOf20000CharactersGoesOutAsThreeMessagesAndOneProcess) {
  Connect();
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 250; ++i) {
    std::string line = Format("%03d ", i) + std::string(76, static_cast<char>('a' + i % 26));
    lines.push_back(line);
    text += (i ? "\n" : "") + line;
  }
  ASSERT_TRUE(SendMailslotText(pic_, text));
  EXPECT_EQ(pic_.Pending(), "");
  std::vector<std::string> records;
  for (int message = 0; message < 3; ++message) {
    SCOPED_TRACE(message);
    const PeerMessage m = Read();
    EXPECT_LT(m.size, 8000u);
    EXPECT_EQ(m.size, m.bytes.size());
    EXPECT_EQ(m.left, 0);
    ASSERT_GE(m.bytes.size(), 3u);
    EXPECT_EQ(m.bytes.substr(m.bytes.size() - 3), std::string("\n\n\0", 3));
    const std::string body = m.bytes.substr(0, m.bytes.size() - 1);
    for (size_t start = 0, sep; (sep = body.find("\n\n", start)) != std::string::npos; start = sep + 2)
      records.push_back(body.substr(start, sep - start));
  }
  EXPECT_EQ(peer_.Line(), "command 4001");
  EXPECT_EQ(records, lines);
  Peer("close", "window closed");  // and nothing else came
}

TEST_F(PicLink, ASendWhileThePeerWindowIsClosedWritesNothingAndTheNextOneDeliversOnce) {
  Connect();
  Peer("close", "window closed");
  ASSERT_EQ(pic_.QueueText("A"), 1);
  EXPECT_EQ(pic_.Send(1), 0);
  EXPECT_EQ(pic_.Pending(), "A\n\n");
  Peer("window", "window created");
  EXPECT_EQ(pic_.Send(1), 1);
  const PeerMessage m = Read();
  EXPECT_EQ(m.bytes, std::string("A\n\n\0", 4));
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(peer_.Line(), "command 4001");
  EXPECT_EQ(pic_.Pending(), "");
}

TEST_F(PicLink, ARecordThatCannotFitIsRefusedWithoutWritingOrPoking) {
  Connect();
  struct Case {
    size_t length;
    bool sent;
  };
  for (const Case& c : std::vector<Case>{{7997, true}, {7998, false}, {8000, false}}) {
    SCOPED_TRACE(c.length);
    const std::string line(c.length, 'L');
    LogRecord log;
    EXPECT_EQ(SendMailslotText(pic_, "first\n" + line), c.sent);
    if (c.sent) {
      const PeerMessage m = Read();  // the short record went out before the long one
      EXPECT_EQ(m.bytes, std::string("first\n\n\0", 8));
      const PeerMessage big = Read();
      EXPECT_EQ(big.size, 8000u);
      EXPECT_EQ(big.bytes, line + std::string("\n\n\0", 3));
      EXPECT_EQ(peer_.Line(), "command 4001");
    } else {
      EXPECT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(pic_.Pending(), "");
      // the peer has been told nothing: the next thing it reads is the next file
      ASSERT_TRUE(SendMailslotText(pic_, "Z"));
      const PeerMessage m = Read();
      EXPECT_EQ(m.bytes, std::string("Z\n\n\0", 4));
      EXPECT_EQ(m.left, 0);
      EXPECT_EQ(peer_.Line(), "command 4001");
    }
  }
  Peer("close", "window closed");
}

TEST_F(PicLink, AFailedSendDropsTheRestOfTheFile) {
  Connect();
  Peer("close", "window closed");
  std::string text;
  for (int i = 0; i < 250; ++i) text += std::string(80, 'q') + "\n";
  EXPECT_EQ(pic_.QueueText(text), 0);  // at the first intermediate send
  EXPECT_EQ(pic_.Pending(), "");
  EXPECT_FALSE(SendMailslotText(pic_, text));
  EXPECT_FALSE(SendMailslotText(pic_, "short"));  // at the last send
  EXPECT_EQ(pic_.Pending(), "");
  Peer("window", "window created");
  ASSERT_TRUE(SendMailslotText(pic_, "Z"));
  const PeerMessage m = Read();
  EXPECT_EQ(m.bytes, std::string("Z\n\n\0", 4));
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(peer_.Line(), "command 4001");
}

TEST_F(PicLink, AWriteThePeerDoesNotTakeKeepsTheText) {
  Connect();
  Peer("mailslot-close", "mailslot closed");
  ASSERT_EQ(pic_.QueueText("A"), 1);
  EXPECT_EQ(pic_.Send(1), 0);
  EXPECT_EQ(pic_.Pending(), "A\n\n");
  Peer("mailslot", "mailslot created");  // nothing was poked in between
  PeerSending("connect", connects_, "connect sent 1");
  EXPECT_EQ(pic_.Send(1), 1);
  const PeerMessage m = Read();
  EXPECT_EQ(m.bytes, std::string("A\n\n\0", 4));
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(peer_.Line(), "command 4001");
}

TEST_F(PicLink, ReceivedMessagesAreCutIntoRecords) {
  Connect();
  struct Case {
    const char* message;  // escaped
    std::vector<std::string> records;
    size_t logLines;
  };
  const std::vector<Case> cases = {
      {"A\\n\\nB\\n\\n\\0", {"A", "B"}, 0},
      {"X\\n\\nY\\0", {"X", "Y"}, 1},  // the last record without its empty line is kept
      {"X\\n\\nY", {"X", "Y"}, 1},     // without the zero the text ends with the message
      {"A\\n\\n\\n\\nB\\n\\n", {"A", "", "B"}, 0},
      {"P\\n\\n\\0Q\\n\\n", {"P"}, 0},  // the text ends at the first zero
      {"\\0", {}, 0},
      {"R\\xE9\\n\\n\\0", {"R\xE9"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    LogRecord log;
    PeerSending(std::string("write ") + c.message, reads_, "wrote 1 1 1");
    EXPECT_EQ(TakeAll(pic_), c.records);
    EXPECT_EQ(log.Lines().size(), c.logLines);
  }
  std::string none;
  EXPECT_EQ(pic_.GetReceivedLine(none), 0);
}

// The records of one FIG file wait for the process command in a queue of a bound: a file
// of exactly the bound's records is whole; from the next record on the file has lost
// records: what came first stays (for the log), the rest is counted, once logged, and
// the file counts as not whole until it is taken. The next file is whole again.
TEST_F(PicLink, AFigFileThatReachesTheQueuesBoundIsMarkedAsNotWhole) {
  Connect();
  constexpr int kPerMessage = 1300;
  struct Case {
    size_t records;
    size_t dropped;
  };
  const std::vector<Case> cases = {{kPicMaxQueuedRecords - 1, 0}, {kPicMaxQueuedRecords, 0},
                                   {kPicMaxQueuedRecords + 1, 1}, {4 * kPerMessage, 4 * kPerMessage - kPicMaxQueuedRecords}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    LogRecord log;
    for (size_t sent = 0; sent < c.records;) {
      std::string message;
      for (int r = 0; r < kPerMessage && sent < c.records; ++r, ++sent) message += Format("%04zu\\n\\n", sent);
      PeerSending("write " + message, reads_, "wrote 1 1 1");
    }
    EXPECT_EQ(pic_.Queued(), std::min(c.records, kPicMaxQueuedRecords));
    EXPECT_EQ(pic_.DroppedRecords(), c.dropped);
    EXPECT_EQ(log.Lines().size(), c.dropped ? 1u : 0u);  // said once, at the first record dropped
    const std::vector<std::string> records = TakeAll(pic_);
    ASSERT_EQ(records.size(), std::min(c.records, kPicMaxQueuedRecords));
    EXPECT_EQ(records.front(), "0000");  // the head of the file stays
    EXPECT_EQ(records.back(), Format("%04zu", records.size() - 1));
    EXPECT_EQ(pic_.DroppedRecords(), 0u);  // taken: the next file starts whole
  }
  PeerSending("write next\\n\\n", reads_, "wrote 1 1 1");
  EXPECT_EQ(pic_.DroppedRecords(), 0u);
  EXPECT_EQ(TakeAll(pic_), std::vector<std::string>{"next"});
}

TEST_F(PicLink, TheLogsHoldTheLastMessageAndItsBytes) {
  Connect();
  ASSERT_EQ(pic_.QueueText("A\nB"), 1);
  ASSERT_EQ(pic_.Send(0), 1);
  EXPECT_EQ(Read().bytes, std::string("A\n\nB\n\n\0", 7));
  EXPECT_EQ(ReadBytes(platform::StationFolder() / "sent.txt"),
            "In function CPIC::Send():\r\n"
            "=========================\r\n"
            "\r\n"
            "A\r\n\r\nB\r\n\r\n"
            "\r\n\r\n---> in ASCII (dec):\r\n"
            "065 010 010 066 010 010 ");

  PeerSending("write 0123456789\\xE9B\\n\\n\\0", reads_, "wrote 1 1 1");
  EXPECT_EQ(ReadBytes(platform::StationFolder() / "received.txt"),
            "In function CPIC::Receive():\r\n"
            "============================\r\n"
            "\r\n"
            "0123456789\xE9"
            "B\r\n\r\n"
            "\r\n\r\n---> in ASCII (dec):\r\n"
            "048 049 050 051 052 053 054 055 056 057 \r\n"
            "233 066 010 010 ");

  // a second send rewrites the log; ten bytes end with a line end
  ASSERT_EQ(pic_.QueueText("1234\n56"), 1);
  ASSERT_EQ(pic_.Send(1), 1);
  Read();
  EXPECT_EQ(peer_.Line(), "command 4001");
  EXPECT_EQ(ReadBytes(platform::StationFolder() / "sent.txt"),
            "In function CPIC::Send():\r\n"
            "=========================\r\n"
            "\r\n"
            "1234\r\n\r\n56\r\n\r\n"
            "\r\n\r\n---> in ASCII (dec):\r\n"
            "049 050 051 052 010 010 053 054 010 010 \r\n");
}

TEST_F(PicLink, ASecondConnectReplacesTheMailslotsOfTheFirst) {
  Connect();
  const size_t descriptors = OpenDescriptors();
  PeerSending("connect", connects_, "connect sent 1");
  EXPECT_EQ(connectResult_, 1);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  PeerSending("write R\\n\\n\\0", reads_, "wrote 1 1 1");
  EXPECT_EQ(TakeAll(pic_), std::vector<std::string>{"R"});
  ASSERT_EQ(pic_.QueueText("S"), 1);
  ASSERT_EQ(pic_.Send(1), 1);
  const PeerMessage m = Read();
  EXPECT_EQ(m.bytes, std::string("S\n\n\0", 4));
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(peer_.Line(), "command 4001");
}

}  // namespace
}  // namespace vyd::figencoding
