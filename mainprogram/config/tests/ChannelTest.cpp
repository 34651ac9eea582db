// The command channel to the control-file core: the mailslot link's records and limits,
// the document's senders record by record, and every envelope the core answers with,
// against the in-process peer of ChannelTestHost.h.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "common/Format.h"
#include "common/TextFile.h"
#include "mainprogram/config/tests/ChannelTestHost.h"
#include "mainprogram/ui/StreamTypes.h"
#include "platform/Log.h"
#include "platform/ScriptedMessageService.h"
#include "platform/process/Process.h"

namespace vyd::mainprogram::testing {
namespace {

namespace fs = std::filesystem;

// ---- the link alone

class LinkTest : public ::testing::Test {
 protected:
  // The protocol is set first so that the link can log from the start. A failed ASSERT here keeps
  // the test body from running without a connection.
  void SetUp() override {
    link.SetProtocol(&protocol);
    ASSERT_TRUE(link.Connect(kCommandHandlerTitle, kCmdOwnSlot, kCmdPeerSlot, kCmdReadId, kCmdProcessId, kCmdConnectId));
    ASSERT_TRUE(link.IsPeerOpen());
  }
  // The core's window back after it was gone: it reads what waits in its mailslot.
  void ReopenCoreWindow() {
    // Tests call this inside ASSERT_NO_FATAL_FAILURE, because a failed ASSERT leaves only this
    // method and not the test.
    std::string error;
    ASSERT_TRUE(peer.window.Create(kCommandHandlerTitle, &error)) << error;
    // Reads into the same records and messages as before, so TakeRecords works on, but adds
    // nothing to the peer's notes.
    peer.window.OnCommand(kCmdReadId, [this](const platform::Message&) -> platform::LRESULT {
      CorePeer::ReadAll(peer.ownCmd.get(), peer.records, peer.messages);
      return 0;
    });
    peer.window.OnCommand(kCmdProcessId, [](const platform::Message&) -> platform::LRESULT { return 0; });
  }
  // The link is declared last and so is destroyed first, while the peer and the protocol it was
  // given still exist.
  CorePeer peer;
  RecordingProtocol protocol;
  CMailslotLink link;
};

TEST_F(LinkTest, RecordsOfTextsQueuedWholeAndLineByLine) {
  struct Case {
    std::string text;
    bool lineByLine;
    std::vector<std::string> records;
  };
  // Line by line, an empty line in the middle is a record of its own, a line end at the end adds
  // none, and an empty text gives no record at all. Queued whole, an empty text is one empty
  // record and inner line ends stay in the record.
  const std::vector<Case> cases = {
      {"a\n\nc", true, {"a", "", "c"}},
      {"a\n", true, {"a"}},
      {"", true, {}},
      {"", false, {""}},
      {"one\ntwo", false, {"one\ntwo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(link.Queue(c.text, c.lineByLine));
    EXPECT_TRUE(link.Flush(true));
    EXPECT_EQ(peer.TakeRecords(), c.records);
  }
  // The notes have been growing since the connect in SetUp: five flushes, five pairs of read and
  // process.
  EXPECT_EQ(peer.notes, (std::vector<std::string>{"connect 4004", "read", "process", "read", "process", "read",
                                                  "process", "read", "process", "read", "process"}));
}

TEST_F(LinkTest, ARecordOf7997CharactersGoesOutOneOf7998IsRefusedAndLogged) {
  for (bool lineByLine : {false, true}) {
    SCOPED_TRACE(lineByLine);
    // 7997 characters, two line ends and the closing NUL make exactly 8000 bytes, the largest
    // message; one character more would not fit, even into an empty buffer.
    EXPECT_TRUE(link.Queue(std::string(7997, 'x'), lineByLine));
    EXPECT_TRUE(link.Flush(true));
    std::vector<std::string> records = peer.TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].size(), 7997u);
    EXPECT_EQ(peer.messages.back().size(), 8000u);  // the record, "\n\n" and the NUL

    EXPECT_FALSE(link.Queue(std::string(7998, 'y'), lineByLine));
    // A refused record leaves nothing behind in the buffer, so the next flush has nothing to
    // deliver.
    EXPECT_EQ(link.GetBuffer(), "");
    EXPECT_TRUE(link.Flush(true));
    EXPECT_TRUE(peer.TakeRecords().empty());
  }
  // One log record for each of the two ways of queuing; the text names the size that was refused.
  ASSERT_EQ(protocol.Records().size(), 2u);
  EXPECT_EQ(protocol.Records()[0].category, "ERR");
  EXPECT_NE(protocol.Records()[0].text.find("7998"), std::string::npos);
}

TEST_F(LinkTest, AFullBufferGoesOutInPartsAndOnlyTheLastIsProcessed) {
  // Drops the note of the connect, so that the list compared at the end holds this flush alone.
  peer.notes.clear();
  // Each record takes 3002 bytes with its line ends. Two fit a message, the third would bring it
  // to 9006, so the first two are closed into a part of their own.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(link.Queue(std::string(3000, static_cast<char>('a' + i)), false));
  EXPECT_TRUE(link.Flush(true));
  const std::vector<std::string> records = peer.TakeRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2], std::string(3000, 'c'));
  EXPECT_EQ(peer.messages.size(), 2u);
  // The core is told to read after both parts but to process only once, when the whole text is
  // there.
  EXPECT_EQ(peer.notes, (std::vector<std::string>{"read", "read", "process"}));
}

TEST_F(LinkTest, AFlushWhileTheCoreWindowIsGoneKeepsEverythingAndNothingGoesTwice) {
  peer.window.Destroy();
  EXPECT_TRUE(link.Queue("first", false));
  // Flush reports false while the core's window is missing, yet "first" stays queued and is
  // delivered later.
  EXPECT_FALSE(link.Flush(true));
  // an overflow while the window is missing keeps the earlier part as well
  EXPECT_TRUE(link.Queue(std::string(7990, 'z'), false));
  EXPECT_FALSE(link.Flush(true));
  EXPECT_TRUE(peer.messages.empty()) << "nothing is written without the window";
  ASSERT_NO_FATAL_FAILURE(ReopenCoreWindow());
  // Queued after the window is back, this must still come last: what waited goes out ahead of it.
  EXPECT_TRUE(link.Queue("second", false));
  EXPECT_TRUE(link.Flush(true));
  EXPECT_EQ(peer.TakeRecords(), (std::vector<std::string>{"first", std::string(7990, 'z'), "second"}));
  EXPECT_TRUE(link.Flush(true));
  EXPECT_TRUE(peer.TakeRecords().empty()) << "a later flush writes nothing again";
}

// A core whose window stays away: what waits for it is bounded. Once kMaxPendingParts
// parts wait, further messages are refused whole; what waited goes out whole and in order
// when the window is back.
TEST_F(LinkTest, WhileTheWindowIsMissingAtMostTheBoundWaitsAndFurtherMessagesAreRefusedWhole) {
  peer.window.Destroy();
  // each message: one record that fills a part, and a small one (line by line)
  auto message = [&](size_t n) {
    // 7980 characters nearly fill a part. The small record still fits behind them, the next
    // message's big one does not, so every message takes one part.
    const bool big = link.Queue(std::string(7980, static_cast<char>('a' + n % 26)), false);
    const bool small = link.Queue(Format("end %zu", n), true);
    // The flush marks the end of a message for the link. Its result is of no use here, since it is
    // false as long as the window is missing.
    link.Flush(true);
    return big && small;
  };
  // The loop below ends with the first refused message, which is not counted as accepted. Its
  // limit of four times the bound stops it should nothing be refused.
  size_t accepted = 0;
  while (accepted < 4 * kMaxPendingParts && message(accepted)) ++accepted;
  // The parts that are closed fill the bound, and one more message sits in the buffer that is not
  // closed yet.
  EXPECT_EQ(accepted, kMaxPendingParts + 1) << "the parts that wait and the buffer";
  EXPECT_EQ(link.PendingMessages(), kMaxPendingParts);
  EXPECT_FALSE(message(accepted)) << "a second message is refused as well";
  // Two refusals: the message that ended the loop and the one just above.
  EXPECT_EQ(link.RefusedMessages(), 2u);
  EXPECT_EQ(link.PendingMessages(), kMaxPendingParts) << "refused messages take no room";
  // Logging only the first refusal keeps a long absence of the core from filling the log.
  ASSERT_EQ(protocol.Records().size(), 1u) << "the filling is logged once";
  EXPECT_EQ(protocol.Records()[0].category, "ERR");

  ASSERT_NO_FATAL_FAILURE(ReopenCoreWindow());
  EXPECT_TRUE(link.Queue("after", false));
  EXPECT_TRUE(link.Flush(true));
  const std::vector<std::string> records = peer.TakeRecords();
  // Each accepted message brought two records, and "after" is the one more.
  ASSERT_EQ(records.size(), 2 * accepted + 1);
  for (size_t n = 0; n < accepted; ++n) {
    // The letter changes with the message, so a lost or swapped part is noticed and not just a
    // wrong count.
    ASSERT_EQ(records[2 * n], std::string(7980, static_cast<char>('a' + n % 26))) << n;
    ASSERT_EQ(records[2 * n + 1], Format("end %zu", n));
  }
  EXPECT_EQ(records.back(), "after");
  EXPECT_EQ(link.PendingMessages(), 0u);
  // Delivery resets the count of refusals; the number goes into the second log record instead.
  EXPECT_EQ(link.RefusedMessages(), 0u);
  ASSERT_EQ(protocol.Records().size(), 2u);
  EXPECT_NE(protocol.Records()[1].text.find("2 messages"), std::string::npos) << protocol.Records()[1].text;
}

// A message of several parts that would pass the bound is taken back whole, also the
// parts it had already closed; a smaller one after it still fits.
TEST_F(LinkTest, AMessageThatWouldPassTheBoundIsTakenBackWhole) {
  peer.window.Destroy();
  // With its line ends this takes 7992 bytes, so a second one never shares its message.
  const std::string part(7990, 'p');
  for (size_t n = 0; n < kMaxPendingParts; ++n) {
    ASSERT_TRUE(link.Queue(part, false)) << n;
    link.Flush(true);
  }
  // The last message is still in the buffer, which leaves exactly one free place among the waiting
  // parts.
  ASSERT_EQ(link.PendingMessages(), kMaxPendingParts - 1);
  // Kept to show later that taking a message back restores the buffer as well as the list of
  // parts.
  const std::string bufferBefore = link.GetBuffer();
  // its first record closes the waiting buffer into the last free place, its second
  // would need one more
  EXPECT_TRUE(link.Queue("long 1", false)) << "the waiting buffer takes the last place";
  EXPECT_EQ(link.PendingMessages(), kMaxPendingParts);
  EXPECT_FALSE(link.Queue(std::string(7990, 'x'), false)) << "a part more than the bound";
  // This record would fit by its size. It is refused because a message that lost one record must
  // not go out in pieces; the flush below ends that state.
  EXPECT_FALSE(link.Queue("long 3", false)) << "the rest of the message is dropped";
  EXPECT_FALSE(link.Flush(true));
  // The buffer closed for "long 1" is open again, so the count is back to where it was before the
  // message.
  EXPECT_EQ(link.PendingMessages(), kMaxPendingParts - 1) << "the message's parts are taken back";
  EXPECT_EQ(link.GetBuffer(), bufferBefore);
  EXPECT_EQ(link.RefusedMessages(), 1u);
  // "short" needs 7 bytes: 7992, 7 and the NUL make exactly 8000, so it joins the buffer and needs
  // no further place.
  EXPECT_TRUE(link.Queue("short", false)) << "a message that fits the buffer";
  EXPECT_FALSE(link.Flush(true));

  ASSERT_NO_FATAL_FAILURE(ReopenCoreWindow());
  EXPECT_TRUE(link.Flush(true));
  // All the full parts come first, then "short" from the end of the last message; nothing of the
  // long message may appear.
  std::vector<std::string> expected(kMaxPendingParts, part);
  expected.push_back("short");
  EXPECT_EQ(peer.TakeRecords(), expected);
}

TEST_F(LinkTest, ReceivedRecordsAndAnUnterminatedLastPiece) {
  // Two line ends close a record, so four in a row hold an empty record between them. The last
  // piece has none and is dropped.
  ASSERT_TRUE(peer.toMavrok->Write(std::string("r1\n\n\n\nr3\n\nunterminated") + '\0'));
  EXPECT_TRUE(link.Receive());
  // Starts out filled so that the check below can see that a PopMessage without a record empties
  // it.
  std::string text = "x";
  std::vector<std::string> got;
  while (link.PopMessage(text)) got.push_back(text);
  EXPECT_EQ(got, (std::vector<std::string>{"r1", "", "r3"}));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(link.Receive()) << "nothing waits";
}

// The command link takes the core's envelopes whole: the head of one that travels in two
// messages waits aside until its "[END]" comes, and a queue near its bound refuses an
// envelope whole (once in the log), so the document never reads a head without its tail.
TEST(CommandLink, TakesTheCoresEnvelopesWhole) {
  CorePeer peer;
  // Built by hand and not with the fixture, because the way of taking whole envelopes is chosen in
  // the link's constructor.
  CMailslotLink link(kCommandEnvelopes);
  ASSERT_TRUE(link.Connect(kCommandHandlerTitle, kCmdOwnSlot, kCmdPeerSlot, kCmdReadId, kCmdProcessId, kCmdConnectId));
  ASSERT_TRUE(peer.toMavrok);
  // The NUL ends the mailslot message. An ASSERT in here leaves only the lambda, so the test goes
  // on after a failed write.
  const auto write = [&](const std::string& records) { ASSERT_TRUE(peer.toMavrok->Write(records + '\0')); };
  const auto take = [&] {
    std::vector<std::string> got;
    for (std::string r; link.PopMessage(r);) got.push_back(r);
    return got;
  };
  write("[COMMAND]\n\nCfg1\n\nCONFINF\n\n\n\n[MCI]\n\nline1\n\n");
  EXPECT_TRUE(link.Receive());
  EXPECT_EQ(link.ReceivedCount(), 0u) << "the head waits for its tail";
  // [COMMAND], Cfg1, CONFINF, the empty record, [MCI] and line1 are the six held back.
  EXPECT_EQ(link.ReceivedAside(), 6u);
  write("line2\n\n\n\n[END]\n\n");
  EXPECT_TRUE(link.Receive());
  EXPECT_EQ(take(), (std::vector<std::string>{"[COMMAND]", "Cfg1", "CONFINF", "", "[MCI]", "line1", "line2", "",
                                               "[END]"}));

  // near the bound: 4090 records of whole envelopes wait, an envelope of 10 comes in two
  std::string pairs;
  // A pair takes 18 bytes, so 400 of them are 7200 and fit one message; they bring 800 records.
  for (int i = 0; i < 400; ++i) pairs += "[COMMAND]\n\n[END]\n\n";
  for (int m = 0; m < 5; ++m) {
    write(pairs);
    EXPECT_TRUE(link.Receive());
  }
  // Five messages brought 4000 records; these 45 pairs add 90 and make 4090.
  write(pairs.substr(0, 45 * 18));
  EXPECT_TRUE(link.Receive());
  ASSERT_EQ(link.ReceivedCount(), 4090u);
  std::vector<std::string> logged;
  // The sink refers to a local vector and is taken out again below, before the test can return
  // normally.
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) { logged.push_back(line); });
  // Five records of the head now, five of the tail next. Together with the 4090 that wait they
  // would make 4100, which is over the bound.
  write("[COMMAND]\n\nCURRENT\n\nCONFINF\n\n\n\n[MCI]\n\n");
  EXPECT_TRUE(link.Receive());
  write("C1\n\nC2\n\nC3\n\n\n\n[END]\n\n");
  EXPECT_TRUE(link.Receive());
  platform::SetLogSink(nullptr);
  EXPECT_EQ(link.ReceivedCount(), 4090u) << "refused whole";
  // The head that waited aside goes together with the envelope; if it stayed, it would be joined
  // to the next message.
  EXPECT_EQ(link.ReceivedAside(), 0u);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("no room for a whole message of 10"), std::string::npos) << logged[0];
  const std::vector<std::string> got = take();
  ASSERT_EQ(got.size(), 4090u);
  // Strict alternation shows that no record of the refused envelope slipped in between the pairs.
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i % 2 ? "[END]" : "[COMMAND]") << i;
}

// The early start of the companions: the core's program and Nelo start as the document is
// made, and the start of the channels then starts the core no second time while it runs
// (here the programs are gone from the program folder once they run, so a second start
// would fail and say so). A core whose window is there already is not started at all.
TEST(CompanionsStartEarly, TheCoreStartsOnceAndTheChannelsConnect) {
  const fs::path bin = ProgramFolder() + "earlybin";
  fs::create_directories(bin);
  ::setenv("VYD_BIN_DIR", bin.c_str(), 1);
  // Guards the lines, because the sink may be called from another thread than the one that clears
  // and reads them.
  std::mutex loggedLock;
  std::vector<std::string> logged;
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> g(loggedLock);
    logged.push_back(line);
  });
  for (bool coreThere : {false, true}) {
    SCOPED_TRACE(coreThere ? "the core's window is there" : "no core yet");
    {
      std::lock_guard<std::mutex> g(loggedLock);
      logged.clear();
    }
    for (const char* name : {"vyd_gui", "nelo"}) {
      // With exec the sleep takes over the shell's process, so the signal sent to the pid later
      // ends the sleep itself. The temporary stream is closed at the end of the statement, before
      // the file is made executable.
      std::ofstream(bin / name) << "#!/bin/sh\nexec sleep 60\n";
      fs::permissions(bin / name, fs::perms::owner_all);
    }
    std::unique_ptr<CorePeer> peer;
    // In the second run the peer must exist before the host, since the search for the core's
    // window happens while the document is made.
    if (coreThere) peer = std::make_unique<CorePeer>();
    FakeDialogs dialogs;
    ChannelHost host(nullptr, true, &dialogs, /*startCompanionsEarly=*/true);
    const int core = host.doc->m_earlyCorePid, nelo = host.doc->m_earlyNeloPid;
    // The core is started only if its window was missing; Nelo is started in both runs.
    EXPECT_EQ(core > 0, !coreThere);
    EXPECT_GT(nelo, 0);
    fs::remove(bin / "vyd_gui");
    fs::remove(bin / "nelo");
    if (!peer) peer = std::make_unique<CorePeer>();  // the core's window appears
    // Has to succeed although the programs are gone from the folder by now, so it must make do
    // with the core that runs.
    ASSERT_TRUE(host.doc->StartCommandHandler(5));
    EXPECT_EQ(dialogs.splash, (std::vector<std::string>{"10 loading Vydora", "36 Connected with Command Handler",
                                                        "38 Connected with Transport Layer", "40 Vydora initialized"}));
    {
      std::lock_guard<std::mutex> g(loggedLock);
      for (const std::string& line : logged) EXPECT_EQ(line.find("not started"), std::string::npos) << line;
    }
    for (int pid : {core, nelo}) {
      // No core was started in the second run. The check matters because kill takes 0 for the
      // caller's whole process group and negative numbers for other groups.
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      // Waiting collects the ended program, so no process is left over for the next run.
      EXPECT_TRUE(platform::WaitForProgram(pid, 10000).has_value());
    }
  }
  // Needed before the locals go, as the sink refers to both the vector and its lock.
  platform::SetLogSink(nullptr);
  ::unsetenv("VYD_BIN_DIR");
}

// ---- the document's senders

class DocChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ChannelHost>(nullptr, true, &dialogs);
    Doc().m_context.streamTypeName = GetStiStreamTypeName;
    // These three values return in the CONNECT envelope as four hex digits each: EP:1a2b, SP:0010
    // and, for 128, CL:0080.
    Doc().m_nEpId = 0x1A2B;
    Doc().m_nSppId = 0x10;
    Doc().m_nCfLength = 128;
    ASSERT_TRUE(Doc().StartCommandHandler(5));
    EXPECT_EQ(dialogs.splash, (std::vector<std::string>{"10 loading Vydora", "36 Connected with Command Handler",
                                                        "38 Connected with Transport Layer", "40 Vydora initialized"}));
    Doc().SetCommandHandlerConnected(true);
    // Throws away what the start of the channels sent, so that a test sees its own records alone.
    peer.TakeRecords();
  }
  // The host goes first, while the peer and the dialogs that its document uses still exist.
  void TearDown() override { host.reset(); }
  ChannelDoc& Doc() { return *host->doc; }
  // The document's window handles what the peer posted.
  void Answer(const std::vector<std::string>& lines) { peer.Answer(Doc(), lines); }

  // Builds the records expected of a sender: header, name, word, an empty record, each section
  // closed by an empty record, then [END] and a last empty one. Without sections that makes six
  // records.
  static std::vector<std::string> Envelope(const std::string& name, const std::string& word,
                                           const std::vector<std::vector<std::string>>& sections) {
    std::vector<std::string> r = {"[COMMAND]", name, word, ""};
    for (const auto& s : sections) {
      r.insert(r.end(), s.begin(), s.end());
      r.push_back("");
    }
    r.push_back("[END]");
    r.push_back("");
    return r;
  }

  CorePeer peer;
  FakeDialogs dialogs;
  std::unique_ptr<ChannelHost> host;
};

// A small configuration with one stream, in profile SPP_A. The two switches decide which sections
// a sender has to leave out.
CConfiguration Config(const std::string& name, bool withMci, bool withLabels) {
  CConfiguration c;
  c.SetName(name);
  c.SetProfileName("SPP_A");
  CStreamData s;
  s.SetName("Radio1");
  s.SetId(1);
  c.GetStreamList().push_back(s);
  if (withMci) c.GetMCIData().GetTextRef() = "CONFDEF DEF X 1 0 0 0 0;\nCONFDEF END;\n";
  if (withLabels) {
    CLabelData l;
    l.SetText("00001234 52616469 6f203120 20202020 20202020 S P Radio 1           LABELS");
    c.GetLabelList().push_back(l);
  }
  return c;
}

TEST_F(DocChannel, EverySenderRecordByRecord) {
  const CConfiguration noMci = Config("Morning", false, false);
  const CConfiguration withMci = Config("Morning", true, true);
  // Both configurations hold the same stream, so this one text serves for both; the checks concern
  // its place in the envelope and not its format.
  const std::string stream = noMci.GetStreamList()[0].Format(0);
  const std::string mci = "CONFDEF DEF X 1 0 0 0 0;\nCONFDEF END;";  // without the line end of its last line
  const std::string label = withMci.GetLabelList()[0].GetText();
  struct Case {
    const char* what;
    std::function<void()> send;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {"CONNECT", [&] { Doc().SendConnect(false); },
       Envelope("CURRENT", "CONNECT", {{"[DATA]", "EP:1a2b", "SP:0010", "CL:0080"}})},
      {"DISCONNECT", [&] { Doc().SendDisconnect(false); }, Envelope("CURRENT", "DISCONNECT", {})},
      {"CANCEL", [&] { Doc().RequestCancel(); }, Envelope("Pending_Config", "CANCEL", {})},
      {"STERROR", [&] { Doc().RequestStiErrorInfo(); }, Envelope("CURRENT", "ERROR", {{"[DATA]", "STERROR INF"}})},
      {"ALARMST", [&] { Doc().RequestAlarmStateInfo(); }, Envelope("CURRENT", "ERROR", {{"[DATA]", "ALARMST INF"}})},
      // the COUNTER request names its word, though the command table writes none for it
      {"COUNTER", [&] { Doc().RequestCounter(false); }, {"[COMMAND]", "CFDebug", "COUNTER", "", "[END]", ""}},
      {"SPPROFILE", [&] { Doc().RequestSpProfile(); }, Envelope("CURRENT", "SPPROFILE", {})},
      {"SPPROFILE NAMES", [&] { Doc().RequestSpProfileNames(); },
       Envelope("CURRENT", "SPPROFILE", {{"[DATA]", "NAMES"}})},
      {"SPCONFIG", [&] { Doc().SendSpConfig(); },
       Envelope("CONFIGURATION", "SPCONFIG",
                {{"[DATA]", "SP_CONF_SPID             00000010 00000000 ", "SP_CONF_EPID             00001a2b 00000000 ",
                  "SP_CONF_TRANSFER_MODE    00000001 00000000"}})},
      {"CONFINF name", [&] { Doc().RequestConfigInfo("0a1Morning"); },
       Envelope("CURRENT", "CONFINF", {{"[MCI]", "0a1Morning"}})},
      {"CONFINF all", [&] { Doc().RequestConfigInfo(""); }, Envelope("CURRENT", "CONFINF", {{"[MCI]", ""}})},
      {"FIGINF name", [&] { Doc().RequestFigFileInfo("0a1LABELS"); },
       Envelope("CURRENT", "FIGINF", {{"[FIGFILE]", "0a1LABELS"}})},
      {"FIGINF all", [&] { Doc().RequestFigFileInfo(""); }, Envelope("CURRENT", "FIGINF", {})},
      {"STIMESSAGE", [&] { Doc().SendStiMessage("COUNTER INF;\nCONINFO INF;"); },
       Envelope("CURRENT", "STIMESSAGE", {{"[DATA]", "COUNTER INF;", "CONINFO INF;"}})},
      {"DELETE", [&] { Doc().SendDeleteStored("0a1Morning", {"0a1LABELS", "0a1PTY"}, "SPP_A"); },
       Envelope("CURRENT", "DELETE", {{"[MCI]", "0a1Morning"}, {"[FIGFILE]", "0a1LABELS", "0a1PTY"}})},
      {"DELETE nothing", [&] { Doc().SendDeleteStored("", {}, "SPP_A"); }, {}},
      {"DEFINE without MCI", [&] { Doc().SendConfigCommand(kCmdDefine, 0, noMci); },
       Envelope("Morning", "DEFINE", {{"[SPP]", "SPP_A"}, {"[STREAM]", stream}})},
      {"MODIFY with MCI and labels", [&] { Doc().SendConfigCommand(kCmdDefine, 1, withMci); },
       [&] {
         auto r = Envelope("Morning", "MODIFY",
                           {{"[SPP]", "SPP_A"}, {"[STREAM]", stream}, {"[MCI]", mci}, {"[LABEL]", label}});
         // These answers carry one more empty record ahead of [END] than Envelope writes, so it is
         // put in before the last two.
         r.insert(r.end() - 2, "");
         return r;
       }()},
      {"AUTOMODIFY CONFIGNAME", [&] { Doc().SendConfigCommand(kCmdAutoModify, 2, withMci); },
       [&] {
         // Mode 2 leaves the label out although the configuration has one, and names its purpose
         // in a padded [DATA] record.
         auto r = Envelope("Morning", "AUTOMODIFY",
                           {{"[SPP]", "SPP_A"}, {"[STREAM]", stream}, {"[MCI]", mci}, {"[DATA]", "CONFIGNAME      "}});
         r.insert(r.end() - 2, "");
         return r;
       }()},
      {"AUTOMODIFY SPP", [&] { Doc().SendConfigCommand(kCmdAutoModify, 3, withMci); },
       [&] {
         // Mode 3 sends the label as well, unlike mode 2, and has a lasting effect on the document
         // that is checked after the loop.
         auto r = Envelope("Morning", "AUTOMODIFY",
                           {{"[SPP]", "SPP_A"}, {"[STREAM]", stream}, {"[MCI]", mci}, {"[LABEL]", label},
                            {"[DATA]", "SPP             "}});
         r.insert(r.end() - 2, "");
         return r;
       }()},
      {"AUTOMODIFY without MCI", [&] { Doc().SendConfigCommand(kCmdAutoModify, 1, noMci); }, {}},
      {"SHOW", [&] { Doc().SendShowConfig(withMci); },
       Envelope("Morning", "SHOW", {{"[SPP]", "SPP_A"}, {"[STREAM]", stream}, {"[MCI]", mci}, {"[LABEL]", label}})},
      {"SHOW unnamed", [&] { Doc().SendShowConfig(CConfiguration()); },
       Envelope("???", "SHOW", {{"[SPP]", ""}, {"[MCI]", ""}})},
      {"ACTIVATE FIG files", [&] { Doc().SendActivateFigFiles({"LABELS"}); },
       Envelope("CURRENT", "ACTIVATE", {{"[FIGFILE]", "0a1LABELS"}})},
      {"DEACTIVATE FIG files", [&] { Doc().SendDeactivateFigFiles({"LABELS"}); },
       Envelope("CURRENT", "DEACTIVATE", {{"[FIGFILE]", "0a1LABELS"}})},
      {"ACTIVATE nothing", [&] { Doc().SendActivateFigFiles({}); }, {}},
  };
  // Id 0a and profile 1 give the prefix "0a1" that the FIG file senders put before LABELS. They
  // have to be set before the loop sends anything.
  Doc().m_cfgCurrent.SetId(0x0a);
  Doc().m_cfgCurrent.SetProfileId(1);
  // Cleared so that the check after the loop proves that a sender in the list set it.
  Doc().m_eventFlags.SetFlag(6, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.send();
    // TakeRecords empties the list, so each case is compared with its own records; an empty list
    // means that the sender must stay silent.
    EXPECT_EQ(peer.TakeRecords(), c.records);
  }
  // Nothing was sent, so no answer will come; the flag has to be set at once for whoever waits for
  // it.
  EXPECT_TRUE(Doc().m_eventFlags.IsFlagSet(6)) << "AUTOMODIFY without MCI has nothing to modify";
  EXPECT_TRUE(Doc().m_bRegenerateFig) << "mode SPP regenerates the FIG files";
  // SHOW is the sender that leaves the document in show mode and waiting for the editor; later
  // answers are judged by these two flags.
  EXPECT_TRUE(Doc().m_bShowMode && Doc().m_bEditorWait) << "SHOW";
}

TEST_F(DocChannel, ConnectedOnlySendersSendNothingWithoutTheLink) {
  Doc().SetCommandHandlerConnected(false);
  Doc().RequestCancel();
  Doc().RequestSpProfile();
  Doc().RequestSpProfileNames();
  Doc().SendSpConfig();
  Doc().RequestConfigInfo("x");
  Doc().RequestFigFileInfo("x");
  Doc().SendDeleteStored("m", {"f"}, "p");
  Doc().SendActivateFigFiles({"f"});
  CSchedulerData item;
  item.SetConfigName("Morning");
  CConfiguration cfg = Config("Morning", true, false);
  // The result must be false here, so that the caller does not take the configuration for stored.
  EXPECT_FALSE(Doc().StoreForActivation(item, true, true, false, cfg, item));
  EXPECT_TRUE(peer.TakeRecords().empty());
  // these go out all the same
  Doc().SendConnect(false);
  // A connect has to pass without the link, since it is what brings the link up.
  Doc().SendDisconnect(false);
  Doc().RequestStiErrorInfo();
  EXPECT_EQ(peer.TakeEnvelopes().size(), 3u);
}

TEST_F(DocChannel, WaitingSendersEndWithTheAnswerOrTheirTimeOut) {
  // the core answers every envelope as the test says, the moment it processes it
  std::vector<std::vector<std::string>> answers;
  // Replaces the peer's own handler: on each process command it takes the next scripted answer,
  // writes it as one message and posts the two commands for it. With no answer left it stays
  // silent.
  peer.window.OnCommand(kCmdProcessId, [&](const platform::Message&) -> platform::LRESULT {
    peer.records.clear();
    peer.pending.clear();
    if (answers.empty()) return 0;
    std::string message;
    for (const std::string& l : answers.front()) message += l + "\n\n";
    answers.erase(answers.begin());
    peer.toMavrok->Write(message + '\0');
    // Receive has to be posted before process: the first brings the records into the link, the
    // second works through them.
    platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, kCmdReceiveCommandHandler);
    platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, kCmdProcessCommandHandler);
    return 0;
  });
  answers = {{"[COMMAND]", "CURRENT", "CONNECT", "[DATA]", "OK", "[END]"}};
  Doc().SetCommandHandlerConnected(false);
  // True makes the sender wait for the answer, and its result then tells what the answer said.
  EXPECT_TRUE(Doc().SendConnect(true));
  EXPECT_TRUE(Doc().IsCommandHandlerConnected());

  answers = {{"[COMMAND]", "CURRENT", "CONNECT", "[DATA]", "BROKEN", "[END]"}};
  EXPECT_FALSE(Doc().SendConnect(true)) << "answered, but the link is broken";

  answers = {{"[COMMAND]", "CURRENT", "DISCONNECT", "[DATA]", "OK", "[END]"}};
  EXPECT_TRUE(Doc().SendDisconnect(true));

  answers = {{"[COMMAND]", "Morning", "CHECKMCI", "[DATA]", "OK", "[END]"}};
  EXPECT_TRUE(Doc().SendCheckMci(Config("Morning", true, false)));
  answers = {{"[COMMAND]", "Morning", "CHECKMCI", "[DATA]", "ERROR", "[END]"}};
  EXPECT_FALSE(Doc().SendCheckMci(Config("Morning", true, false)));
  // No answer is scripted for this call; without MCI data it succeeds without asking the core.
  EXPECT_TRUE(Doc().SendCheckMci(Config("Morning", false, false))) << "nothing to check";

  Doc().m_nLineInterface = 1;
  uint32_t rate = 0;
  // The lines start with a stream id and give the rate in hex. The first belongs to stream 2, so
  // the second must be picked: c0.
  answers = {{"[COMMAND]", "Morning", "GETMAXRATE", "[DATA]", "2 40 0", "1 c0 0", "", "[END]"}};
  EXPECT_TRUE(Doc().RequestMaxRate(1, rate, Config("Morning", true, false)));
  EXPECT_EQ(rate, 0xc0u);
  answers = {{"[COMMAND]", "Morning", "GETMAXRATE", "[DATA]", "2 40 0", "", "[END]"}};
  EXPECT_FALSE(Doc().RequestMaxRate(1, rate, Config("Morning", true, false))) << "no line of the stream";

  answers = {{"[COMMAND]", "CURRENT", "COUNTER", "[DATA]", "00:000 10:11:12.013 03:004", "[END]"}};
  EXPECT_TRUE(Doc().RequestCounter(true));
  // A count has 250 frames to its first part: 03:004 is 3 * 250 + 4 = 754.
  EXPECT_EQ(Doc().m_nRefFrameCount.load(), 754u);

  // the core's INTERNL answer: the request failed at once; without an STI-C link the
  // operator learns that the link is the cause
  answers = {{"[COMMAND]", "CURRENT", "ERROR", "[DATA]", "INTERNL 1", "[END]"}};
  Doc().m_bCommandHandlerConnected = false;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Doc().SendCheckMci(Config("Morning", true, false)));
  // Well under five seconds shows that the failure came from the answer and not from the end of
  // the waiting time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(dialogs.errors.back(), platform::FormatString(kMsgEpLinkDownRequest, {"1"}));
  answers = {{"[COMMAND]", "CURRENT", "ERROR", "[DATA]", "INTERNL 1", "[END]"}};
  // The same answer with the link up must give the plain internal error, so the cause named above
  // depends on the link's state alone.
  Doc().m_bCommandHandlerConnected = true;
  EXPECT_FALSE(Doc().SendCheckMci(Config("Morning", true, false)));
  EXPECT_EQ(dialogs.errors.back(), "Internal VYD error (1)!");
}

// ---- what the core sends

TEST_F(DocChannel, EveryEnvelopeOfTheCoreChangesTheDocumentAsItShould) {
  Doc().m_log.SwitchOn();
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::function<void()> before;
    std::function<void()> check;
  };
  auto flag = [&](unsigned n) { return Doc().m_eventFlags.IsFlagSet(n); };
  // The cases run in this order on one document, and some build on what an earlier one left.
  // Worked values: "04:123" in EXECUTE is 4 * 250 + 123 = 1123, while "20:000" would be 5000 and
  // is over the limit of 4999.
  const std::vector<Case> cases = {
      {"CONNECT ok (lower case)", {"[COMMAND]", "CURRENT", "CONNECT", "[DATA]", "ok", "[END]"},
       [&] { Doc().SetCommandHandlerConnected(false); },
       [&] {
         EXPECT_TRUE(Doc().IsCommandHandlerConnected());
         EXPECT_TRUE(flag(7));
         // State 0 goes to the device for a link that is up; the broken and failed ones below send
         // 1.
         EXPECT_EQ(host->device.Taken(), (std::vector<FakeDeviceLink::Sent>{{SM_SET_LINK_STATE, 0}}));
       }},
      {"CONNECT BROKEN", {"[COMMAND]", "CURRENT", "CONNECT", "[DATA]", "BROKEN", "[END]"}, nullptr,
       [&] {
         EXPECT_FALSE(Doc().IsCommandHandlerConnected());
         EXPECT_TRUE(flag(7));
         EXPECT_TRUE(Doc().m_alarms[0].IsAlarmActive(83));
         const auto sent = host->device.Taken();
         // The ASSERT has to come first, because the next line reads the first element.
         ASSERT_FALSE(sent.empty());
         EXPECT_EQ(sent[0], (FakeDeviceLink::Sent{SM_SET_LINK_STATE, 1}));
       }},
      {"CONNECT ERROR", {"[COMMAND]", "CURRENT", "CONNECT", "[DATA]", "ERROR", "[END]"},
       [&] { Doc().SetCommandHandlerConnected(true); },
       [&] {
         EXPECT_FALSE(Doc().IsCommandHandlerConnected());
         const auto sent = host->device.Taken();
         ASSERT_FALSE(sent.empty());
         EXPECT_EQ(sent[0], (FakeDeviceLink::Sent{SM_SET_LINK_STATE, 1}));
       }},
      {"DISCONNECT", {"[COMMAND]", "CURRENT", "DISCONNECT", "[DATA]", "OK", "[END]"},
       [&] { Doc().SetCommandHandlerConnected(true); },
       [&] {
         EXPECT_FALSE(Doc().IsCommandHandlerConnected());
         EXPECT_TRUE(flag(4));
       }},
      {"EXECUTE", {"[COMMAND]", "Pending_Config", "EXECUTE", "[DATA]", "10:20:30 04:123", "[END]"}, nullptr,
       [&] { EXPECT_EQ(Doc().executes, (std::vector<std::string>{"10:20:30 1123 core"})); }},
      {"EXECUTE out of range", {"[COMMAND]", "Pending_Config", "EXECUTE", "[DATA]", "24:20:30 04:123", "[END]"},
       [&] { Doc().executes.clear(); }, [&] { EXPECT_TRUE(Doc().executes.empty()); }},
      {"EXECUTE frame count above 4999", {"[COMMAND]", "Pending_Config", "EXECUTE", "[DATA]", "10:20:30 20:000", "[END]"},
       nullptr, [&] { EXPECT_TRUE(Doc().executes.empty()); }},
      {"ACK", {"[COMMAND]", "Pending_Config", "ACK", "[END]"}, [&] { Doc().m_evAck.Reset(); },
       [&] {
         // The answer is reported in two ways, by the counter and by the event; Wait(0) only looks
         // at the event without waiting.
         EXPECT_EQ(Doc().m_bAckReceived.load(), 1);
         EXPECT_TRUE(Doc().m_evAck.Wait(0));
       }},
      {"COUNTER", {"[COMMAND]", "CURRENT", "COUNTER", "[DATA]", "00:000 10:11:12.013 03:004", "[END]"}, nullptr,
       [&] {
         EXPECT_EQ(Doc().m_nRefFrameCount.load(), 754u);
         EXPECT_TRUE(flag(10));
         // After the reference from the core the document asks the device for its own frame
         // counter.
         EXPECT_EQ(host->device.Taken(), (std::vector<FakeDeviceLink::Sent>{{SM_GET_FRAME_COUNTER, -1}}));
       }},
      {"COUNTER hour 24", {"[COMMAND]", "CURRENT", "COUNTER", "[DATA]", "00:000 24:11:12.013 03:005", "[END]"},
       [&] { Doc().m_eventFlags.SetFlag(10, false); },
       [&] {
         // The count of the case before is still there: a time with hour 24 is dropped whole, and
         // the flag stays down as well.
         EXPECT_EQ(Doc().m_nRefFrameCount.load(), 754u);
         EXPECT_FALSE(flag(10));
       }},
      {"CHECKMCI OK", {"[COMMAND]", "X", "CHECKMCI", "[DATA]", "OK", "[END]"}, nullptr,
       [&] {
         EXPECT_TRUE(Doc().m_bCheckMciResult);
         EXPECT_TRUE(flag(8));
       }},
      {"CHECKMCI ERROR", {"[COMMAND]", "X", "CHECKMCI", "[DATA]", "ERROR", "[END]"}, nullptr,
       [&] { EXPECT_FALSE(Doc().m_bCheckMciResult); }},
      {"GETMAXRATE without its empty line", {"[COMMAND]", "X", "GETMAXRATE", "[DATA]", "1 c0 0", "[END]"},
       [&] { Doc().m_eventFlags.SetFlag(9, false); }, [&] { EXPECT_FALSE(flag(9)); }},
      {"SPPROFILE NAMES", {"[COMMAND]", "CURRENT", "SPPROFILE", "[DATA]", "NAMES", "", "[SPP]", "SPP_A", "SPP_B", "[END]"},
       [&] { Doc().m_cfgCurrent.SetProfileName("OLD"); },
       [&] {
         // An answer with NAMES fills the list of names and nothing else; the profile in use stays
         // as it was.
         EXPECT_EQ(Doc().m_profileNames, (std::vector<std::string>{"SPP_A", "SPP_B"}));
         EXPECT_EQ(Doc().m_cfgCurrent.GetProfileName(), "OLD");
       }},
      {"SPPROFILE OK", {"[COMMAND]", "CURRENT", "SPPROFILE", "[SPP]", "SPP_A", "[DATA]", "OK", "", "[END]"},
       [&] {
         Doc().SetCommandHandlerConnected(true);
         peer.TakeRecords();
         // the check that an earlier CONNECT "OK" posted (33190) has run by now
         Doc().conformityChecks.clear();
       },
       [&] {
         EXPECT_TRUE(Doc().m_bProfileAccepted);
         EXPECT_TRUE(flag(5));
         EXPECT_EQ(Doc().m_cfgCurrent.GetProfileName(), "SPP_A");
         EXPECT_EQ(Doc().m_strCurrentProfile, "SPP_A");
         EXPECT_EQ(Doc().profileLimitInits, 1);
         // OLD is the name set by the case before: the check is given the former profile's name
         // although the new one is in place afterwards.
         EXPECT_EQ(Doc().conformityChecks, (std::vector<std::string>{"0 OLD 0"}));
         EXPECT_EQ(host->ferrow.texts.back(), "DATABSE DEF RESOURC SPP_A;");
         EXPECT_EQ(host->views.statusText, "Service Provider Profile received from EP");
         const std::vector<std::string> r = peer.TakeRecords();
         EXPECT_NE(std::find(r.begin(), r.end(), "NAMES"), r.end()) << "the names are asked for";
       }},
      {"SPPROFILE ERROR of the core's time-out", {"[COMMAND]", "CURRENT", "SPPROFILE", "[DATA]", "ERROR", "", "[END]"},
       nullptr,
       [&] {
         // A refused profile also clears the current profile name, so the one accepted before does
         // not stay in use.
         EXPECT_FALSE(Doc().m_bProfileAccepted);
         EXPECT_EQ(Doc().m_cfgCurrent.GetProfileName(), "");
         EXPECT_EQ(dialogs.errors.back(), "Error in received profile");
       }},
      {"CONFINF list", {"[COMMAND]", "CURRENT", "CONFINF", "[MCI]", "0a1Morning", "0b1Evening", "../x", "[END]"},
       [&] {
         Doc().m_bRefreshMciMap = true;
         Doc().m_mciMap.Add("051Old");
       },
       [&] {
         // The list replaces the map: 051Old is gone, and "../x" is left out because it is not a
         // stored name.
         ASSERT_EQ(Doc().m_mciMap.GetEntries().size(), 2u);
         EXPECT_EQ(Doc().m_mciMap.GetEntries()[1].Name, "0b1Evening");
         EXPECT_TRUE(flag(1));
       }},
      {"CONFINF configuration", {"[COMMAND]", "0a1Morning", "CONFINF", "[MCI]", "CONFDEF DEF 0a1Morning 1 0 0 0 0;", "[END]"},
       [&] { Doc().m_bRefreshMciMap = false; },
       [&] {
         // A name other than CURRENT makes this the content of one configuration. Its lines become
         // the text, each with a line end, and its id is read from the prefix "0a1".
         EXPECT_EQ(Doc().m_cfgRequested.GetName(), "0a1Morning");
         EXPECT_EQ(Doc().m_cfgRequested.GetMCIData().GetTextRef(), "CONFDEF DEF 0a1Morning 1 0 0 0 0;\n");
         EXPECT_EQ(Doc().m_cfgRequested.GetId(), 0x0a);
       }},
      {"FIGINF list", {"[COMMAND]", "CURRENT", "FIGINF", "[FIGFILE]", "0a1LABELS", "[END]"},
       [&] {
         Doc().m_bRefreshFfMap = true;
         Doc().m_eventFlags.SetFlag(2, false);
       },
       [&] {
         ASSERT_EQ(Doc().m_ffMap.GetEntries().size(), 1u);
         EXPECT_TRUE(flag(2));
       }},
      {"SPPCHANGE", {"[COMMAND]", "CURRENT", "SPPCHANGE", "[SPP]", "SPP_A", "[DATA]", "SPP_C", "[END]"},
       [&] {
         // The new folder must not exist yet and the old one must, or the renaming could not be
         // seen.
         fs::remove_all(ProgramFolder() + "SPP_C");
         fs::create_directories(ProgramFolder() + "SPP_A");
       },
       [&] {
         EXPECT_TRUE(fs::is_directory(ProgramFolder() + "SPP_C"));
         EXPECT_FALSE(fs::exists(ProgramFolder() + "SPP_A"));
         EXPECT_EQ(Doc().m_cfgCurrent.GetProfileName(), "SPP_C");
       }},
      {"SPPCHANGE to ../x", {"[COMMAND]", "CURRENT", "SPPCHANGE", "[SPP]", "SPP_C", "[DATA]", "../x", "[END]"}, nullptr,
       [&] {
         // A name that leads out of the program folder changes neither the folder nor the current
         // profile.
         EXPECT_TRUE(fs::is_directory(ProgramFolder() + "SPP_C"));
         EXPECT_FALSE(fs::exists(ProgramFolder() + "../x"));
         EXPECT_EQ(Doc().m_cfgCurrent.GetProfileName(), "SPP_C");
       }},
      {"lower-case header, lines after [END]",
       {"[command]", "CURRENT", "CONNECT", "[DATA]", "OK", "[END]", "[COMMAND]", "CURRENT", "DISCONNECT", "[END]"},
       [&] { Doc().SetCommandHandlerConnected(false); },
       [&] { EXPECT_TRUE(Doc().IsCommandHandlerConnected()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) c.before();
    // Drops what the preparation sent to the device, so a check sees only the effect of the
    // answer.
    host->device.Taken();
    Answer(c.lines);
    c.check();
  }
}

TEST_F(DocChannel, ResyncTwiceWithinTenSeconds) {
  Doc().m_log.SwitchOn();
  Doc().SetCommandHandlerConnected(false);
  for (int i = 0; i < 2; ++i) {
    // Cleared each time, so that the second answer has to set the flag itself even though its
    // request is ignored.
    Doc().m_eventFlags.SetFlag(7, false);
    Answer({"[COMMAND]", "CURRENT", "CONNECT", "[DATA]", "RESYNC", "[END]"});
    EXPECT_TRUE(Doc().m_eventFlags.IsFlagSet(7));
    EXPECT_TRUE(Doc().IsCommandHandlerConnected());
  }
  EXPECT_EQ(host->device.Taken(), (std::vector<FakeDeviceLink::Sent>{{SM_SET_LINK_STATE, 0}}))
      << "the link state goes to the device once";
  std::vector<std::string> lines;
  // Reads the protocol file back. The first 13 characters of a line are cut off for the comparison
  // below.
  for (const std::string& l : ReadTextLines(Doc().m_log.PathOf(std::time(nullptr))).value_or(std::vector<std::string>{}))
    if (l.find("ZUDE resync") != std::string::npos) lines.push_back(l.substr(13));
  ASSERT_GE(lines.size(), 2u);
  // Only the last two lines are compared, so earlier resync lines in the same file do no harm.
  EXPECT_EQ(lines[lines.size() - 2], "INF MK        ZUDE resync request");
  EXPECT_EQ(lines.back(), "INF MK        ZUDE resync request ignored (busy)");
}

TEST_F(DocChannel, ADefineAnswerThenTheEditorsCancel) {
  {
    // The shown configuration is shared state of the document, so it is written under the
    // document's lock.
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgShown = Config("Before", false, false);
  }
  Doc().m_nViewTab = kConfigWork;
  Doc().m_bShowMode = false;
  Doc().m_bEditorWait = true;
  // Stands for the main window that is disabled while the editor is open.
  dialogs.mainEnabled = false;
  // The [MCI] section comes before CANCEL, so the document may have taken new data by then; the
  // cancel has to bring back what was shown before.
  Answer({"[COMMAND]", "Morning", "DEFINE", "[MCI]", "CONFDEF DEF Morning 1 0 0 0 0;", "[DATA]", "CANCEL", "[END]"});
  EXPECT_EQ(Doc().m_cfgShown.GetName(), "Before");
  EXPECT_TRUE(Doc().m_cfgShown.GetMCIData().IsEmpty());
  EXPECT_FALSE(Doc().m_bEditorWait);
  EXPECT_TRUE(dialogs.mainEnabled) << "the main window is enabled again";
  EXPECT_TRUE(dialogs.figDialogs.empty()) << "[END] does nothing";
}

// In show mode the answer edits nothing, so the editor's CANCEL has nothing to undo: the
// configuration shown (CURRENT here, after SHOW) stays as it is.
TEST_F(DocChannel, TheEditorsCancelInShowModeKeepsTheShownConfiguration) {
  const CConfiguration shown = Config("Morning", true, true);
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgCurrent = shown;
    Doc().m_cfgShown = shown;
  }
  Doc().m_nViewTab = kConfigCurrent;
  // SHOW itself puts the document into show mode and lets it wait for the editor, as the two
  // ASSERTs below confirm.
  Doc().SendShowConfig(shown);
  ASSERT_TRUE(Doc().m_bShowMode);
  ASSERT_TRUE(Doc().m_bEditorWait);
  dialogs.mainEnabled = false;
  // The MCI text differs from the shown one in its number, so an answer that was taken over would
  // be noticed.
  Answer({"[COMMAND]", "Morning", "MODIFY", "[MCI]", "CONFDEF DEF Morning 9 0 0 0 0;", "[DATA]", "CANCEL", "[END]"});
  EXPECT_EQ(Doc().m_cfgShown.GetName(), "Morning");
  EXPECT_EQ(Doc().m_cfgShown.GetMCIData().GetTextRef(), shown.GetMCIData().GetTextRef());
  EXPECT_EQ(Doc().m_cfgShown.GetStreamList().size(), shown.GetStreamList().size());
  EXPECT_EQ(Doc().m_cfgShown.GetLabelList().size(), shown.GetLabelList().size());
  EXPECT_FALSE(Doc().m_bEditorWait);
  EXPECT_TRUE(dialogs.mainEnabled) << "the main window is enabled again";
}

TEST_F(DocChannel, TwoDefineAnswersTheSecondIsDroppedInShowMode) {
  Doc().m_nViewTab = kConfigWork;
  Doc().m_bNeloBusy = true;  // the FIG file it offers to create is no matter here
  Doc().m_bShowMode = false;
  // Show mode is off, so the answer is taken; receiving it switches show mode on, and that is what
  // turns the next one away.
  Answer({"[COMMAND]", "Morning", "DEFINE", "[MCI]", "CONFDEF DEF Morning 1 0 0 0 0;", "[LABEL]", "L1 LABELS", "[END]"});
  EXPECT_EQ(Doc().m_cfgShown.GetName(), "Morning");
  EXPECT_EQ(Doc().m_cfgShown.GetMCIData().GetTextRef(), "CONFDEF DEF Morning 1 0 0 0 0;\n");
  EXPECT_EQ(Doc().m_cfgShown.GetLabelList().size(), 1u);
  EXPECT_TRUE(Doc().m_bShowMode);
  Answer({"[COMMAND]", "Other", "DEFINE", "[MCI]", "CONFDEF DEF Other 1 0 0 0 0;", "[END]"});
  EXPECT_EQ(Doc().m_cfgShown.GetName(), "Morning");
  // The dropped answer leaves a message in the device trace, while the plain traffic goes to the
  // command handler's trace.
  EXPECT_NE(dialogs.traces[kTraceDevice].find("Receiving Configuration from VYD, but MK is in Show Mode!"),
            std::string::npos);
  EXPECT_NE(dialogs.traces[kTraceCommandHandler].find("VYD >> MK\n"), std::string::npos);
}

TEST_F(DocChannel, AnAutomodifyAnswerGoesIntoTheConversionConfiguration) {
  // Directs the next AUTOMODIFY answer into the conversion configuration; the answer itself takes
  // the mark back.
  Doc().m_bConversionTarget = true;
  Doc().m_cfgConversion = Config("Morning", true, true);
  Answer({"[COMMAND]", "Morning", "AUTOMODIFY", "[MCI]", "CONFDEF DEF Morning 2 0 0 0 0;", "[LABEL]", "L2 LABELS",
          "[END]"});
  EXPECT_EQ(Doc().m_cfgConversion.GetMCIData().GetTextRef(), "CONFDEF DEF Morning 2 0 0 0 0;\n");
  // Still one label: those of the answer replace the old ones and are not added to them.
  ASSERT_EQ(Doc().m_cfgConversion.GetLabelList().size(), 1u);
  EXPECT_EQ(Doc().m_cfgConversion.GetLabelList()[0].GetText(), "L2 LABELS");
  EXPECT_TRUE(Doc().m_eventFlags.IsFlagSet(6));
  EXPECT_FALSE(Doc().m_bConversionTarget);
}

// ---- the profile and error answers

TEST_F(DocChannel, EveryErrorReportRow) {
  Doc().m_log.SwitchOn();
  // Counts the cancelled items, which tells whether the operator's reply to the box reached the
  // scheduler.
  struct SchedulerDoc : ISchedulerDocument {
    void SetRunning(bool, bool) override {}
    void CancelNextItem() override { ++cancels; }
    int cancels = 0;
  } scheduler;
  Doc().m_pSchedulerDoc = &scheduler;
  platform::ScriptedMessageService boxes;
  auto flag = [&](unsigned n) { return Doc().m_eventFlags.IsFlagSet(n); };
  struct Case {
    std::string report;
    std::vector<std::string> errors;  // what the error list gets
    std::function<void()> before;
    std::function<void()> check;
  };
  // The reports run in this order on one document. An empty error list means that the report is
  // handled by a box, by a flag or in the protocol file alone.
  const std::vector<Case> cases = {
      {"RCONFIG LATE 0a1Morning", {"It was to late to cancel the reconfiguration !"}},
      {"RCONFIG PEND 0a1Morning", {}, [&] { boxes.Answer(platform::IDYES); },
       [&] {
         EXPECT_EQ(scheduler.cancels, 1);
         EXPECT_EQ(boxes.Texts().back(), "There is already a reconfiguration in progress. Cancel this reconfiguration ?");
       }},
      {"RECONFIG PEND 0a1Morning", {}, [&] { boxes.Answer(platform::IDNO); },
       [&] { EXPECT_EQ(scheduler.cancels, 1); }},
      {"RCONFIG INST x", {"Error message \"RCONFIG INST x\" received."}},
      {"FIGFILE CURRENT UNKNOWN", {"Error message \"FIGFILE CURRENT UNKNOWN\" received."},
       [&] { Doc().m_eventFlags.SetFlag(2, false); },
       [&] {
         // Although it is an error, the report answers the request for the list, so the flag that
         // ends the waiting is set.
         EXPECT_TRUE(flag(2));
         EXPECT_EQ(Doc().m_figFileAnswer.GetName(), "CURRENT");
       }},
      {"FIGFILE 0a1LABELS UNKNOWN", {"Error message \"FIGFILE 0a1LABELS UNKNOWN\" received."},
       [&] {
         Doc().m_figFileAnswer.SetName("0a1LABELS");
         Doc().m_ffMap.Add("0a1LABELS");
       },
       [&] {
         // The file named is the one being waited for: the waiting is broken off and the name
         // leaves the map. For another file the whole list is asked for instead, as the next case
         // shows.
         EXPECT_EQ(Doc().m_bAbortWait.load(), 1);
         EXPECT_FALSE(Doc().m_ffMap.Contains("0a1LABELS"));
         // Put back, because the mark would otherwise still be set for the cases that follow.
         Doc().m_bAbortWait = 0;
       }},
      {"FIGFILE 0a1OTHER UNKNOWN", {"Error message \"FIGFILE 0a1OTHER UNKNOWN\" received."},
       [&] { peer.TakeRecords(); },
       [&] { EXPECT_EQ(peer.TakeRecords(), Envelope("CURRENT", "FIGINF", {})) << "the whole list is asked for"; }},
      {"CONFDEF CURRENT UNKNOWN", {"Error message \"CONFDEF CURRENT UNKNOWN\" received."},
       [&] { Doc().m_eventFlags.SetFlag(1, false); }, [&] { EXPECT_TRUE(flag(1)); }},
      {"CONFDEF 0a1Morning UNKNOWN", {"The requested configuration 0a1Morning is not stored on the ZUDE."},
       [&] { Doc().m_cfgRequested.SetName("0a1Morning"); },
       [&] {
         // The requested name is cleared along with the waiting, so a late answer finds no request
         // to belong to.
         EXPECT_EQ(Doc().m_bAbortWait.load(), 1);
         EXPECT_EQ(Doc().m_cfgRequested.GetName(), "");
         Doc().m_bAbortWait = 0;
       }},
      {"CONFDEF 0a1Morning USED", {"Error message \"CONFDEF 0a1Morning USED\" received."},
       [&] { peer.TakeRecords(); },
       [&] {
         // A configuration in use means that the map may be out of date, so a full list is
         // requested and marked to replace it.
         EXPECT_TRUE(Doc().m_bRefreshMciMap);
         EXPECT_EQ(peer.TakeRecords(), Envelope("CURRENT", "CONFINF", {{"[MCI]", ""}}));
       }},
      {"CONFDEF 0a1Morning NOSPACE", {"Error message \"CONFDEF 0a1Morning NOSPACE\" received."},
       [&] { Doc().m_evCancel.Reset(); }, [&] { EXPECT_TRUE(Doc().m_evCancel.Wait(0)); }},
      {"USESTRM 1a ERR", {"Error message \"USESTRM 1a ERR\" received."}},
      {"AMODIFY STRM", {"A stream id is already used."}},
      {"AMODIFY CPTY", {"There are not enough capacity units availlable."}},
      {"AMODIFY STRL", {"The combination of the protection level and the data rate is not allowed. Select a "
                        "different data rate or change the protection level in the Vydora!"}},
      {"AMODIFY CIND", {"Error message \"AMODIFY CIND\" received."}},
      {"AMODIFY SPP_", {}, [&] { boxes.Answer(platform::IDNO); },
       [&] { EXPECT_NE(boxes.Texts().back().find("new profile"), std::string::npos); }},
      {"AMODIFY SPP_ converting", {}, [&] {
         // The same report as before, but a running conversion must not stop at a question: no
         // answer is scripted, and the conversion is marked as failed.
         Doc().m_bConversionRunning = true;
         Doc().m_eventFlags.SetFlag(6, false);
       },
       [&] {
         EXPECT_TRUE(Doc().m_bConversionFailed);
         EXPECT_TRUE(flag(6));
         Doc().m_bConversionRunning = false;
       }},
      {"MODIFYE CPTY", {"There are not enough capacity units availlable."}},
      {"MODIFYE XXXX", {"Error message \"MODIFYE XXXX\" received."}},
      {"INTERNL 1", {"Internal VYD error (1)!"}, nullptr, [&] { Doc().m_bAbortWait = 0; }},
      // the core knows the cause: the STI controller had ended and is made again
      {"INTERNL 1 STICTRL", {kMsgControllerRestarted}, nullptr, [&] { Doc().m_bAbortWait = 0; }},
      {"CONFERR XXXX", {"Unspecified error in MCI configuration"}},
      {"PRERROR UKN CONFDEF ERR", {"Error message \"PRERROR UKN CONFDEF ERR\" received."},
       [&] { Doc().m_eventFlags.SetFlag(1, false); }, [&] { EXPECT_TRUE(flag(1)); }},
      {"ALARMST DEF 0100X MUX1", {"MUX1 : " + Doc().m_alarms[0].GetName(91) + " : active"}, nullptr,
       [&] {
         // One report switches the alarm in both alarm sets and is also passed on with a semicolon
         // at its end.
         EXPECT_TRUE(Doc().m_alarms[0].IsAlarmActive(91));
         EXPECT_TRUE(Doc().m_alarms[1].IsAlarmActive(91));
         EXPECT_EQ(host->ferrow.texts.back(), "ALARMST DEF 0100X MUX1;");
       }},
      {"ALARMST DEF 00000 MUX1", {"MUX1 : " + Doc().m_alarms[0].GetName(91) + " : inactive"}, nullptr,
       [&] { EXPECT_FALSE(Doc().m_alarms[0].IsAlarmActive(91)); }},
      {"ALARMST DEF 00000", {"Error message \"ALARMST DEF 00000\" received."}},
      {"STERROR DEF 1a 0 F 00 000", {}, [&] {
         // The report names stream 1a, so the current configuration needs a stream with that id;
         // the next case uses it again.
         CStreamData s;
         s.SetId(0x1a);
         Doc().m_cfgCurrent.GetStreamList().push_back(s);
       },
       [&] { EXPECT_EQ(Doc().m_cfgCurrent.GetStreamList().FindById(0x1a)->GetErrorState(), 0); }},
      {"STERROR DEF 1a 0 C 20 001", {}, nullptr,
       [&] { EXPECT_EQ(Doc().m_cfgCurrent.GetStreamList().FindById(0x1a)->GetErrorState(), 1); }},
      {"SOMETHG ELSE", {"Error message \"SOMETHG ELSE\" received."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    if (c.before) c.before();
    dialogs.errors.clear();
    // The command is built by hand and given straight to the handler, so mailslot and envelope
    // play no part here.
    CCommandData command;
    command.SetCode(kCmdError);
    command.SetName("CURRENT");
    command.SetText(c.report);
    // Set before each report because every error has to end the waiting for the editor, whatever
    // else it does.
    Doc().m_bEditorWait = true;
    Doc().HandleProfileAnswer(command);
    EXPECT_EQ(dialogs.errors, c.errors);
    EXPECT_FALSE(Doc().m_bEditorWait);
    if (c.check) c.check();
  }
  // the stream reports reach the protocol file only
  std::vector<std::string> lines;
  for (const std::string& l : ReadTextLines(Doc().m_log.PathOf(std::time(nullptr))).value_or(std::vector<std::string>{}))
    if (l.find("Stream with ID") != std::string::npos) lines.push_back(l.substr(13));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "ERR MK        Stream with ID 1a (MSC sub-channel) has format error (FC:0)");
  EXPECT_EQ(lines.back(), "ERR MK        Stream with ID 1a (MSC sub-channel) has content error");
  // SPPROFILE NONE
  CCommandData profile;
  // Without a profile the same handler reports an error of its own.
  profile.SetCode(kCmdSpProfile);
  profile.SetText("NONE");
  dialogs.errors.clear();
  Doc().HandleProfileAnswer(profile);
  EXPECT_EQ(dialogs.errors, (std::vector<std::string>{"No Profile received"}));
}

TEST_F(DocChannel, SpStatusAsksTheDeviceAndTogglesTheAlarmDialog) {
  // Empties the list first, so that only the requests made by the command are compared.
  host->device.Taken();
  Doc().OnCommand(kCmdViewSpStatus);
  EXPECT_EQ(host->device.Taken(),
            (std::vector<FakeDeviceLink::Sent>{{SM_GET_ENCODER_STATUS, -1}, {SM_GET_ALARM_STATUS, -1}}));
  EXPECT_TRUE(dialogs.alarmVisible);
  // The second call hides the dialog again; the state of the dialog decides and not a separate
  // command.
  Doc().OnCommand(kCmdViewSpStatus);
  EXPECT_FALSE(dialogs.alarmVisible);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
