// The server vyd_core on a private bus with the real STI controller and profile database,
// a fake main program on the two mailslot channels (this test's thread) and a socket
// peer playing the ensemble provider behind the main program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Envelope.h"
#include "core/VYDCore.h"
#include "core/testing/CoreClient.h"
#include "core/testing/FakeMainProgram.h"
#include "profiles/profile/ProfileInterfaces.h"
#include "platform/Folders.h"
#include "platform/Status.h"
#include "platform/component/Runtime.h"
#include "platform/component/Server.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/testing/ChildProcess.h"
#include "sti/pavonel/tests/SocketPeer.h"

namespace vyd::core {
namespace {

using platform::S_OK;
using testing::FakeMainProgram;
using testing::MailslotDataLink;
using vyd::testing::PrivateBus;
namespace component = vyd::component;

// Milliseconds, used as the upper limit of the waits. One test waits with it for the profile
// time-out, which comes 20 s after the request, so it must stay clearly above 20000.
constexpr uint32_t kWait = 30000;

// Gives a new client of the bus with each call; two calls in one test stand for two separate
// clients. The tests call it once their PrivateBus is running and shut the runtime down at the
// end.
std::shared_ptr<component::Runtime> Connect() { return testing::ConnectClient(); }

// The editor's side of the core's events. It notes what arrives so that a test can compare it
// later; the notes are written while the test's thread may be reading them, hence the lock around
// them.
class EditorSink final : public _IVYDCoreEvents {
 public:
  // Counted without the lock, since the counter is atomic and nothing else has to change together
  // with it.
  void CloseGUI() override { ++closes; }
  void DefineConfig(const std::string& PConfig, const std::string& PStreams,
                    const std::shared_ptr<component::IUnknown>& PSPP) override {
    // One lock covers both notes, so a test that finds an entry in defines also finds the profile
    // object that came with it.
    std::lock_guard<std::mutex> g(mutex);
    defines.push_back(PConfig + "|" + PStreams);
    // Holds the profile of the latest DefineConfig; an earlier one is let go.
    profile = PSPP;
  }
  void ModifyConfig(const std::string& PConfig, const std::string& PStreams, const std::string& PLabel,
                    const std::shared_ptr<component::IUnknown>& PSPP) override {
    Edit("ModifyConfig", PConfig, PStreams, PLabel, PSPP);
  }
  void ShowConfig(const std::string& PConfig, const std::string& PStreams, const std::string& PLabel,
                  const std::shared_ptr<component::IUnknown>& PSPP) override {
    Edit("ShowConfig", PConfig, PStreams, PLabel, PSPP);
  }
  // "<event>|<configuration>|<streams>|<label>|<the profile's block>"
  std::vector<std::string> Edits() {
    // Returns a copy, so the caller can walk through it while further events are added. Two calls
    // give two separate vectors, whose iterators must not be mixed.
    std::lock_guard<std::mutex> g(mutex);
    return edits;
  }
  std::atomic<int> closes{0};
  std::mutex mutex;
  std::vector<std::string> defines;
  std::vector<std::string> edits;
  std::shared_ptr<component::IUnknown> profile;

 private:
  // The shared part of ModifyConfig and ShowConfig. An empty label leaves its place empty, so the
  // entry then has two bars in a row before the profile's block, as in "S1 1\nS2 2||".
  void Edit(const char* what, const std::string& config, const std::string& streams, const std::string& label,
            const std::shared_ptr<component::IUnknown>& spp) {
    // the profile is asked from this process, as the editor does
    std::string block = "(no profile)";
    // Stays empty when the event brings no object or one without this interface; the entry then
    // ends in "(no profile)", which no expected row contains, so the comparison fails with a
    // readable text.
    std::shared_ptr<profiles::IProviderProfile> p;
    if (spp && component::Query(spp, &p) == S_OK) p->Get(&block);
    // Taken only after the profile has been asked: that call goes to another process, and the
    // test's thread should not be kept from reading the notes meanwhile.
    std::lock_guard<std::mutex> g(mutex);
    edits.push_back(std::string(what) + "|" + config + "|" + streams + "|" + label + "|" + block);
  }
};

// The editor's round trip: DEFINE raises DefineConfig with the profile object, which the
// editor asks from its own process; the editor's answer becomes the DEFINE envelope.
TEST(CoreServer, DefineGivesTheEditorAProfileItQueriesItself) {
  // Declared before everything that talks over it, so it is destroyed last, after the sinks,
  // proxies and channels of this test.
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto editorRuntime = Connect();
  std::shared_ptr<IVYDCore> core;
  ASSERT_EQ(editorRuntime->CreateInstance(kCoreBusName, &core), S_OK) << bus.Output();
  auto editor = std::make_shared<EditorSink>();
  uint32_t cookie = 0;
  // The sink must be registered before the first DEFINE is sent, because the test waits for an
  // event which would otherwise have no receiver.
  ASSERT_EQ(component::Advise<_IVYDCoreEvents>(core, std::shared_ptr<_IVYDCoreEvents>(editor), &cookie), S_OK);
  // a profile in the database the core uses
  std::shared_ptr<profiles::IKestrin> kestrin;
  ASSERT_EQ(editorRuntime->CreateInstance("com.vandrel.Kestrin", &kestrin), S_OK);
  // The number after RESOURC DEF is the count of lines up to RESOURC END: here two, CHANCAP and
  // IDALLOC.
  const std::string block = "RESOURC DEF 2;\nCHANCAP DEF MSC 600;\nIDALLOC DEF DS 1 A;\nRESOURC END;";
  ASSERT_EQ(kestrin->InsertProfile("P1", block), S_OK);
  // The text as the database gives it back. The editor's answer is compared with this and not with
  // the inserted block, so the test does not depend on how the database writes a block out.
  std::string stored;
  {
    std::shared_ptr<component::IUnknown> p;
    // The object is fetched as a plain IUnknown and then queried for the profile interface, the
    // same two steps the editor takes with the object of the event.
    ASSERT_EQ(kestrin->Get_Profile("P1", "IUnknown", &p), S_OK);
    std::shared_ptr<profiles::IProviderProfile> pp;
    ASSERT_EQ(component::Query(p, &pp), S_OK);
    ASSERT_EQ(pp->Get(&stored), S_OK);
  }

  FakeMainProgram main;
  ASSERT_TRUE(main.Start()) << bus.Output();
  // an unknown profile: the profile error, and the editor is not called
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCFG1\nDEFINE\n\n[SPP]\nNOSUCH\n\n[STREAM]\nS1\n\n[END]"));
  // The error is addressed to "CURRENT", although the command named CFG1 as its target.
  ASSERT_TRUE(main.WaitForEnvelope(ProfileErrorReply("CURRENT"), kWait)) << bus.Output();
  // Two stream lines, to show that the whole section reaches the editor as one text with its line
  // break kept.
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCFG1\nDEFINE\n\n[SPP]\nP1\n\n[STREAM]\nS1 1\nS2 2\n\n[END]"));
  // The event comes to this process separately from the command, so the sink is polled under its
  // lock instead of being read straight away.
  ASSERT_TRUE(FakeMainProgram::WaitFor(
      [&] {
        std::lock_guard<std::mutex> g(editor->mutex);
        return !editor->defines.empty();
      },
      kWait))
      << bus.Output();
  std::shared_ptr<component::IUnknown> profile;
  {
    std::lock_guard<std::mutex> g(editor->mutex);
    // Exactly one entry: this also proves that the DEFINE with the unknown profile before it
    // raised no event.
    EXPECT_EQ(editor->defines, std::vector<std::string>{"CFG1|S1 1\nS2 2"});
    // Copied out under the lock and queried after it, so no call to another process is made while
    // the sink is locked.
    profile = editor->profile;
  }
  ASSERT_TRUE(profile);
  std::shared_ptr<profiles::IProviderProfile> asked;
  ASSERT_EQ(component::Query(profile, &asked), S_OK);
  std::string text;
  // A call from this process on the object that the core handed over in the event; it shows that
  // the reference is usable outside the core and still valid after the event has returned.
  ASSERT_EQ(asked->Get(&text), S_OK);
  EXPECT_EQ(text, stored);

  // The editor's answer goes in through the interface and comes out on the main program's channel
  // as a DEFINE envelope with the configuration, its text and the label.
  ASSERT_EQ(core->Send_Defined("CFG1", "CONFDEF DEF CFG1;", "LABEL 1"), S_OK);
  ASSERT_TRUE(main.WaitForEnvelope(DefinedReply("CFG1", "CONFDEF DEF CFG1;", "LABEL 1"), kWait));
  // No DEFINE for CFG2 was ever sent in this test; the core passes the cancellation on under the
  // name it is given.
  ASSERT_EQ(core->Send_Defined_Canceld("CFG2"), S_OK);
  ASSERT_TRUE(main.WaitForEnvelope(DefinitionCancelledReply("CFG2"), kWait));
  editorRuntime->Shutdown();
}

// Follows one link from CONNECT to DISCONNECT. The core's frames go through the main program to
// the peer and the peer's come back the same way; requests enter as commands and as interface
// calls. The counts of received messages build on each other, so the order of the steps matters.
TEST(CoreServer, ConnectReachesOkAndFramesCrossBothChannels) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto a = Connect(), b = Connect();
  ASSERT_TRUE(a && b);
  std::shared_ptr<IVYDCore> ca, cb;
  ASSERT_EQ(a->CreateInstance(kCoreBusName, &ca), S_OK) << bus.Output();
  ASSERT_EQ(b->CreateInstance(kCoreBusName, &cb), S_OK) << bus.Output();
  // two clients, one object
  ASSERT_EQ(ca->put_TimeOutCountMax(7), S_OK);
  int32_t max = 0;
  ASSERT_EQ(cb->get_TimeOutCountMax(&max), S_OK);
  EXPECT_EQ(max, 7);
  // Set to 2 before the link is made, so that the probe value 7 does not stay in force for the
  // connection below.
  ASSERT_EQ(ca->put_TimeOutCountMax(2), S_OK);

  FakeMainProgram main;
  ASSERT_TRUE(main.Start()) << bus.Output();
  // The way back from the peer: it sends its frames through this link, which hands them to the
  // core over the main program's channel.
  MailslotDataLink link(main);
  sti::testing::SocketPeer peer(kDefaultEpId, kDefaultSpId);
  // The way out: each frame the core gives to the main program is passed to the peer. Set before
  // CONNECT, so that the first frame of the connection is not lost.
  main.onFrame = [&](const std::string& frame) { peer.SendIt(frame); };
  peer.Start(&link);

  // The ids are hexadecimal and must agree with the defaults the peer was made with: EP:0100 is
  // 256, the id the core itself reports before any CONNECT.
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nCONNECT\n\n[DATA]\nEP:0100\nSP:0300\nCL:0080\n\n[END]"));
  ASSERT_TRUE(main.WaitForEnvelope(LinkUpReply(), kWait)) << bus.Output();
  // Exactly one envelope so far: the connection is reported once, with no broken or failed link
  // before it.
  EXPECT_EQ(main.Envelopes(), std::vector<std::string>{LinkUpReply()});
  EXPECT_GT(main.FramesRead(), 0u);  // the core's frames reached the main program
  EXPECT_GT(link.sent.load(), 0);     // and the peer's reached the core
  EXPECT_EQ(peer.State(), sti::ESTABLISHED);

  // a request travels to the ensemble provider
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nACTIVATE\n\n[MCI]\nMorning\n06:30:00 12:100\n\n[END]"));
  // Making the connection delivers no message of its own to the peer, so the first one received is
  // the request.
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return !peer.Received().empty(); }, kWait));
  // The two lines under [MCI] are joined by a space and framed as one message: "Morning" and
  // "06:30:00 12:100" become "RCONFIG REQ Morning 06:30:00 12:100;".
  EXPECT_EQ(peer.Received(), std::vector<std::string>{"RCONFIG REQ Morning 06:30:00 12:100;"});

  // an unknown word and a request over the interface
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nFOO\n\n[END]"));
  ASSERT_TRUE(main.WaitForEnvelope(UnknownReply(), kWait));
  int32_t result = 0;
  // Asked through the second client while the link was requested by the main program: both use the
  // one link of the core. The result is 1 on success; with the link down a request gives 0.
  ASSERT_EQ(cb->ActivateFIGFile("FIG1", &result), S_OK);
  EXPECT_EQ(result, 1);
  // Received() keeps growing, so the number waited for is the total of this test and not of the
  // last step.
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return peer.Received().size() == 2; }, kWait));
  EXPECT_EQ(peer.Received().back(), "FIGFILE SEL FIG1;");

  // raw messages and a script of the station folder on the link
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nSTIMESSAGE\n\n[DATA]\nCOUNTER REQ;\n\n[END]"));
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return peer.Received().size() == 3; }, kWait));
  // The text under [DATA] goes out as it stands, with no words added.
  EXPECT_EQ(peer.Received().back(), "COUNTER REQ;");
  {
    // Opened in binary mode, so the line ends are exactly the CR LF written here. The command
    // below asks for "script1.ini" in lower case, so the file has to be found whatever the case of
    // its name.
    std::ofstream script(platform::StationFolder() / "Script1.ini", std::ios::binary);
    // Of the two messages, only the first is expected at the peer. Its ids 0300 0100 are those of
    // this link and are taken off before sending; the second names 0301, which is not the service
    // provider connected here.
    script << "[TXMessages]\r\nmsgnum=2\r\nmsg1=0300 0100 FIGINFO INF;\r\nmsg2=0301 0100 CONINFO INF;\r\n";
  }
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nSTIMESSAGE\n\n[DATA]\nscript1.ini\n\n[END]"));
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return peer.Received().size() == 4; }, kWait));
  // The total is 4 and the last message is msg1's, so msg2 has added nothing up to here.
  EXPECT_EQ(peer.Received().back(), "FIGINFO INF;");
  // a name with a folder is refused
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nSTIMESSAGE\n\n[DATA]\n../Script1.ini\n\n[END]"));
  // The same file, reached through "..", gets an error reply although it exists: the script must
  // be named by itself, without a path.
  ASSERT_TRUE(main.WaitForEnvelope(Internl1Reply(), kWait));

  // the link goes down on request
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nDISCONNECT\n\n[END]"));
  // Either form of the reply will do. The second wait needs just 1 ms, because an envelope that
  // came during the first wait has already been collected.
  const bool down = main.WaitForEnvelope(LinkDownReply(true), kWait) || main.WaitForEnvelope(LinkDownReply(false), 1);
  EXPECT_TRUE(down) << bus.Output();
  // The peer is stopped while the main program and the link it sends through still exist.
  peer.Stop();
  a->Shutdown();
  b->Shutdown();
}

// The ensemble provider's answers, sent by the socket peer, as the main program gets them.
TEST(CoreServer, TheAnswersOfTheEnsembleProviderReachTheMainProgram) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto a = Connect();
  std::shared_ptr<IVYDCore> core;
  ASSERT_EQ(a->CreateInstance(kCoreBusName, &core), S_OK) << bus.Output();
  FakeMainProgram main;
  ASSERT_TRUE(main.Start()) << bus.Output();
  MailslotDataLink link(main);
  sti::testing::SocketPeer peer(kDefaultEpId, kDefaultSpId);
  main.onFrame = [&](const std::string& frame) { peer.SendIt(frame); };
  peer.Start(&link);
  // No CL or CF here: the packet size is left to the core, and the connection must come up all the
  // same.
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nCONNECT\n\n[DATA]\nEP:0100\nSP:0300\n\n[END]"));
  ASSERT_TRUE(main.WaitForEnvelope(LinkUpReply(), kWait)) << bus.Output();

  // One answer of the provider, in one or several messages, and the single envelope it must lead
  // to.
  struct Row {
    const char* name;
    std::vector<std::string> messages;
    std::string expected;  // empty: the core says nothing
  };
  // The rows run in order on one link. Numbers are read without their leading zeros: "01:100
  // 10:20:30:400 02:005" gives 1, 100, 10, 20, 30, 400, 2, 5. An ERR answer loses its "ERR" in the
  // reply, so "CONFDEF ERR CFG1 NOSPACE;" becomes "CONFDEF CFG1 NOSPACE". An answer in several
  // messages is collected up to its END and gives one reply: the three CONNAME REC lines arrive as
  // "A\nB\nC".
  const Row rows[] = {
      {"RCONFIG DEF", {"RCONFIG DEF Morning 06:30:00 12:100;"}, ExecuteReply("Morning", 6, 30, 0, 12, 100)},
      {"RCONFIG ACK", {"RCONFIG ACK;"}, ReconfigAckReply()},
      {"CONFDEF ERR", {"CONFDEF ERR CFG1 NOSPACE;"}, EpErrorReply("CONFDEF CFG1 NOSPACE")},
      {"FIGFILE ERR", {"FIGFILE ERR F1 FIGCAP;"}, EpErrorReply("FIGFILE F1 FIGCAP")},
      {"FIGFILE ERR of EnsGlobFigs_All", {"FIGFILE ERR EnsGlobFigs_All FIGCAP;"}, ""},
      {"COUNTER DEF", {"COUNTER DEF 01:100 10:20:30:400 02:005;"}, CounterReply(1, 100, 10, 20, 30, 400, 2, 5)},
      {"CONNAME with three names",
       {"CONNAME DEF 3;", "CONNAME REC A;", "CONNAME REC B;", "CONNAME REC C;", "CONNAME END;"},
       StoredConfigNamesReply("A\nB\nC")},
      {"ALARMST", {"ALARMST DEF ALARM 01:02:03;"}, AlarmStateReply("ALARM", 1, 2, 3)},
      {"CONFDEF without FIG files", {"CONFDEF DEF Cfg2 0 0 0 0 0;", "CONFDEF END;"},
       StoredConfigReply("Cfg2", "CONFDEF DEF Cfg2 0 0 0 0 0;\nCONFDEF END;", "")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The envelopes of the earlier rows stay in the list; this is the index at which the row's own
    // first envelope will stand.
    const size_t before = main.Envelopes().size();
    for (const auto& m : row.messages) peer.Send(m);
    // a silent answer is followed by an acknowledgement, which must come first
    if (row.expected.empty()) peer.Send("RCONFIG ACK;");
    ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return main.Envelopes().size() > before; }, kWait)) << bus.Output();
    // For a silent row, the envelope at this index must be the acknowledgement's. Had the core
    // spoken about the silent answer, that envelope would stand here instead and the row would
    // fail.
    EXPECT_EQ(main.Envelopes()[before], row.expected.empty() ? ReconfigAckReply() : row.expected);
  }

  // the profile database's events: a changed database gives the names, a new current
  // profile the new profile reply, which stops the profile time-out
  std::shared_ptr<profiles::IKestrin> kestrin;
  ASSERT_EQ(a->CreateInstance("com.vandrel.Kestrin", &kestrin), S_OK);
  std::string added;
  // The database chooses the name itself and returns it in added. The names reply is caused by the
  // database's event, not by a command, and is addressed to "CURRENT".
  ASSERT_EQ(kestrin->AddProfile("RESOURC DEF 1;\nCHANCAP DEF MSC 120;\nRESOURC END;", &added), S_OK);
  ASSERT_TRUE(main.WaitForEnvelope(ProfileNamesReply("CURRENT", added), kWait)) << bus.Output();
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nSPPROFILE\n\n[END]"));
  // Waits until the profile request has reached the peer, so that its time-out is already running
  // when the current profile changes.
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return peer.Received().size() >= 4; }, kWait));
  ASSERT_EQ(kestrin->Select_Current_Profile(added), S_OK);
  ASSERT_TRUE(main.WaitForEnvelope(NewProfileReply(added), kWait)) << bus.Output();
  // 20 s after the request no time-out has come
  FakeMainProgram::WaitFor([] { return false; }, 21000);
  // A list of all envelopes is searched, since the time-out reply could stand anywhere among them.
  for (const auto& e : main.Envelopes()) EXPECT_NE(e, ProfileTimeoutReply());
  peer.Stop();
  a->Shutdown();
}

// The command words of the main program: what the ensemble provider receives and the
// reply envelope, one row each.
TEST(CoreServer, TheCommandWordsAsATable) {
  // All rows share one core, one link and one database. A row must therefore leave the link up,
  // and rows that change the database have an effect on those after them.
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto a = Connect();
  std::shared_ptr<IVYDCore> core;
  ASSERT_EQ(a->CreateInstance(kCoreBusName, &core), S_OK) << bus.Output();
  std::shared_ptr<profiles::IKestrin> kestrin;
  ASSERT_EQ(a->CreateInstance("com.vandrel.Kestrin", &kestrin), S_OK);
  // Five lines are announced and five follow. "IDLIMIT DEF SUB 2" is what the rows with three
  // sub-channels run into.
  ASSERT_EQ(kestrin->InsertProfile("P1", "RESOURC DEF 5;\nCHANCAP DEF MSC 120;\nIDALLOC DEF SUB 0 3;\n"
                                         "IDALLOC DEF PS C000 C00F;\nIDLIMIT DEF SUB 2;\nIDLIMIT DEF SCS 3;\nRESOURC END;"),
            S_OK);
  // Never made current, so that the rows at the end can rename it; the current profile keeps its
  // name.
  ASSERT_EQ(kestrin->InsertProfile("P2", "RESOURC DEF 1;\nCHANCAP DEF MSC 60;\nRESOURC END;"), S_OK);
  // P1 as the database writes it, needed because the expected notes of the editor's events end
  // with this text.
  std::string p1;
  {
    std::shared_ptr<component::IUnknown> object;
    std::shared_ptr<profiles::IProviderProfile> profile;
    ASSERT_EQ(kestrin->Get_Profile("P1", "IUnknown", &object), S_OK);
    ASSERT_EQ(component::Query(object, &profile), S_OK);
    ASSERT_EQ(profile->Get(&p1), S_OK);
  }
  auto editor = std::make_shared<EditorSink>();
  uint32_t cookie = 0;
  ASSERT_EQ(component::Advise<_IVYDCoreEvents>(core, std::shared_ptr<_IVYDCoreEvents>(editor), &cookie), S_OK);
  FakeMainProgram main;
  ASSERT_TRUE(main.Start()) << bus.Output();
  // P1 is the current profile
  ASSERT_EQ(kestrin->Select_Current_Profile("P1"), S_OK);
  // Waited for before the table starts. If this envelope came later, it would be taken for the
  // first row's reply.
  ASSERT_TRUE(main.WaitForEnvelope(NewProfileReply("P1"), kWait)) << bus.Output();
  MailslotDataLink link(main);
  sti::testing::SocketPeer peer(kDefaultEpId, kDefaultSpId);
  main.onFrame = [&](const std::string& frame) { peer.SendIt(frame); };
  peer.Start(&link);
  // CF:00A0 is 160, which gives a packet size of 128.
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nCONNECT\n\n[DATA]\nEP:0100\nSP:0300\nCF:00A0\n\n[END]"));
  ASSERT_TRUE(main.WaitForEnvelope(LinkUpReply(), kWait)) << bus.Output();

  // The numbers after the name announce the lines that follow: one sub-channel, one component and
  // one service, and in the last place no FIG files. The SERVICE line has an "N" that the core
  // writes as "0" when it builds a configuration itself, but passes on unchanged to the editor.
  const std::string fits =
      "CONFDEF DEF Cfg1 1 0 1 1 0;\nSUBCHAN DEF 1 L 0 2 96;\nCMPNENT DEF 5 A 100 1 0 N;\n"
      "SERVICE DEF C001 0 0 1 N 5;\nCONFDEF END;";
  // Three sub-channels against P1's limit of two. STORE must refuse it before anything is sent to
  // the provider.
  const std::string tooMany =
      "CONFDEF DEF Big 3 0 0 0 0;\nSUBCHAN DEF 1 L 0 2 16;\nSUBCHAN DEF 2 L 0 2 16;\nSUBCHAN DEF 3 L 0 2 16;\n"
      "CONFDEF END;";
  // Like the fitting configuration, but with the short S form of the sub-channel line; the row
  // that uses it expects AUTOMODIFY to fail with the stream error.
  const std::string level5 =
      "CONFDEF DEF L5 1 0 1 1 0;\nSUBCHAN DEF 1 S 0 0;\nCMPNENT DEF 5 A 100 1 0 N;\n"
      "SERVICE DEF C001 0 0 1 N 5;\nCONFDEF END;";
  // [END] follows rest directly, so each section passed in must close with its own blank line.
  // With an empty rest, FOO becomes "[COMMAND]\nCURRENT\nFOO\n\n[END]".
  const auto command = [](const std::string& target, const std::string& word, const std::string& rest) {
    return "[COMMAND]\n" + target + "\n" + word + "\n\n" + rest + "[END]";
  };
  // A command and all its effects. The last two fields have defaults, so a row that raises no
  // editor event and leaves the names alone can omit them.
  struct Row {
    const char* name;
    std::string envelope;
    std::string reply;                 // empty: none
    std::vector<std::string> toPeer;   // what the ensemble provider receives, in order
    std::string edit = {};             // the editor's event it raises, as EditorSink notes it
    std::string names = {};            // the profile database's names afterwards (when not empty)
  };
  // The sections that MODIFY and SHOW share. It ends in a blank line, so a [LABEL] section can be
  // added behind it.
  const std::string modify = "[SPP]\nP1\n\n[STREAM]\nS1 1\nS2 2\n\n[MCI]\n" + fits + "\n\n";
  // The order counts at the end: the second SPPCHANGE row turns P2 into P3, and the last one names
  // P3 and must change nothing. In the STORE row, two FIG-file names and one block F3 make three
  // files, so the header's last number goes from 0 to 3, three USEFIGF lines are put in before
  // CONFDEF END, and F3's own block follows the configuration. In DELSTREAM, the only sub-channel
  // goes with its component and service, so all the header's counts become 0.
  const Row rows[] = {
      {"CONNECT with blank data", command("CURRENT", "CONNECT", "[DATA]\n  \n\n"), "", {}},
      {"CONNECT with CF:0120 is refused", command("CURRENT", "CONNECT", "[DATA]\nEP:0100\nSP:0300\nCF:0120\n\n"),
       LinkFailedReply(), {}},
      {"ACTIVATE", command("CURRENT", "ACTIVATE", "[MCI]\nMorning\n06:30:00 12:100\n\n"), "",
       {"RCONFIG REQ Morning 06:30:00 12:100;"}},
      {"ACTIVATE out of range", command("CURRENT", "ACTIVATE", "[MCI]\nMorning\n24:30:00 12:100\n\n"), "", {}},
      {"FOO", command("CURRENT", "FOO", ""), UnknownReply(), {}},
      {"SPPROFILE names in lower case", command("CURRENT", "SPPROFILE", "[DATA]\nnames\n\n"), "", {}},
      // a command without its [END] is never carried out; the next envelope is, by itself
      {"no [END]", "[COMMAND]\nCfg1\nCHECKMCI\n\n[SPP]\nP1\n\n[MCI]\n" + fits, "", {}},
      {"a target of 20 characters", command("ABCDEFGHIJKLMNOPQRST", "FOO", ""), "", {}},
      {"a FIG-file name of 17 characters", command("CURRENT", "DEACTIVATE", "[FIGFILE]\nF1 ABCDEFGHIJKLMNOPQ\n\n"), "",
       {}},
      {"a profile name of 18 characters",
       command("Cfg1", "CHECKMCI", "[SPP]\nABCDEFGHIJKLMNOPQR\n\n[MCI]\n" + fits + "\n\n"), "", {}},
      {"AUTOMODIFY DELSTREAM",
       command("Cfg1", "AUTOMODIFY", "[SPP]\nP1\n\n[MCI]\n" + fits + "\n\n[STREAM]\nS1 100 100 0 0 FFFFFFFF 0 0 0 4\n\n[DATA]\nDELSTREAM\n\n"),
       // the sub-channel goes, and with it its component and the service left empty
       AutoModifyReply("Cfg1", "CONFDEF DEF Cfg1 0 0 0 0 0;\nCONFDEF END;", std::nullopt),
       {}},
      {"STORE that does not fit", command("Big", "STORE", "[SPP]\nP1\n\n[MCI]\n" + tooMany + "\n\n"),
       ProfileErrorReply("Big"), {}},
      {"STORE with two names and a block",
       command("Cfg1", "STORE",
               "[SPP]\nP1\n\n[MCI]\n" + fits + "\n\n[FIGFILE]\nF1\nF2\nFIGFILE DEF F3 1;\nFIGFILE REC 0102;\nFIGFILE END;\n\n"),
       "",
       {"CONFDEF DEF Cfg1 1 0 1 1 3;", "SUBCHAN DEF 1 L 0 2 96;", "CMPNENT DEF 5 A 100 1 0 N;",
        "SERVICE DEF C001 0 0 1 0 5;", "USEFIGF DEF F1;", "USEFIGF DEF F2;", "USEFIGF DEF F3;", "CONFDEF END;",
        "FIGFILE DEF F3 1;", "FIGFILE REC 0102;", "FIGFILE END;"}},
      {"CHECKMCI", command("Cfg1", "CHECKMCI", "[SPP]\nP1\n\n[MCI]\n" + fits + "\n\n"), CheckMciReply("Cfg1", 1), {}},
      {"CHECKMCI with an unknown profile", command("Cfg1", "CHECKMCI", "[SPP]\nNOSUCH\n\n[MCI]\n" + fits + "\n\n"),
       CheckMciReply("Cfg1", 0), {}},
      {"AUTOMODIFY CONFIGNAME",
       command("Renamed", "AUTOMODIFY", "[SPP]\nP1\n\n[MCI]\n" + fits + "\n\n[STREAM]\nS1 100 100 0 0 C0 0 0 0 0\n\n[DATA]\nCONFIGNAME\n\n"),
       AutoModifyReply("Renamed",
                       "CONFDEF DEF Renamed 1 0 1 1 0;\nSUBCHAN DEF 1 L 0 2 96;\nCMPNENT DEF 5 A 100 1 0 N;\n"
                       "SERVICE DEF C001 0 0 1 0 5;\nCONFDEF END;",
                       std::nullopt),
       {}},
      {"AUTOMODIFY STREAM at level 5",
       command("L5", "AUTOMODIFY", "[SPP]\nP1\n\n[MCI]\n" + level5 + "\n\n[STREAM]\nS1 100 100 0 0 60 0 0 1 8\n\n[DATA]\nSTREAM\n\n"),
       AutoModifyErrorReply("L5", "AMODIFY STRM"), {}},
      {"AUTOMODIFY SPP with too many sub-channels",
       command("Big", "AUTOMODIFY", "[SPP]\nP1\n\n[MCI]\n" + tooMany + "\n\n[STREAM]\nS1 100 100 0 0 C0 0 0 0 0\n\n[DATA]\nSPP\n\n"),
       AutoModifyErrorReply("Big", "AMODIFY SPP_"), {}},
      {"GETMAXRATE for type 4",
       command("Cfg1", "GETMAXRATE", "[SPP]\nP1\n\n[MCI]\n" + fits + "\n\n[STREAM]\nF1 200 200 4 0 1770 0 0 0 0\n\n"),
       GetMaxRateReply("Cfg1", "0200 07D0 0"), {}},

      // the editor's words: the [MCI] text, the streams, the label and the profile
      {"MODIFY with a label", command("Cfg1", "MODIFY", modify + "[LABEL]\nS1 Morning\n\n"), "", {},
       "ModifyConfig|" + fits + "|S1 1\nS2 2|S1 Morning|" + p1},
      {"MODIFY without a label", command("Cfg1", "MODIFY", modify), "", {}, "ModifyConfig|" + fits + "|S1 1\nS2 2||" + p1},
      {"MODIFY with an unknown profile",
       command("Cfg1", "MODIFY", "[SPP]\nNOSUCH\n\n[STREAM]\nS1 1\n\n[MCI]\n" + fits + "\n\n"),
       ProfileErrorReply("CURRENT"), {}},
      {"MODIFY without [MCI]", command("Cfg1", "MODIFY", "[SPP]\nP1\n\n[STREAM]\nS1 1\n\n"), "", {}},
      {"SHOW with a label", command("Cfg1", "SHOW", modify + "[LABEL]\nS2 Noon\n\n"), "", {},
       "ShowConfig|" + fits + "|S1 1\nS2 2|S2 Noon|" + p1},
      {"SHOW without a label", command("Cfg1", "SHOW", modify), "", {}, "ShowConfig|" + fits + "|S1 1\nS2 2||" + p1},
      {"SHOW with an unknown profile",
       command("Cfg1", "SHOW", "[SPP]\nNOSUCH\n\n[STREAM]\nS1 1\n\n[MCI]\n" + fits + "\n\n"),
       ProfileErrorReply("CURRENT"), {}},
      {"SHOW without [STREAM]", command("Cfg1", "SHOW", "[SPP]\nP1\n\n[MCI]\n" + fits + "\n\n"), "", {}},

      // requests to the ensemble provider
      {"DELETE: the configurations first, whatever the order of the sections",
       command("CURRENT", "DELETE", "[FIGFILE]\nF1 F2\n\n[MCI]\nC1\nC2\n\n"), "",
       {"CONFDEF DEL C1;", "CONFDEF DEL C2;", "FIGFILE DEL F1;", "FIGFILE DEL F2;"}},
      {"DELETE of FIG files alone", command("CURRENT", "DELETE", "[FIGFILE]\nF3\n\n"), "", {"FIGFILE DEL F3;"}},
      {"CANCEL", command("CURRENT", "CANCEL", ""), "", {"RCONFIG CAN;"}},
      {"ACK does nothing", command("CURRENT", "ACK", ""), "", {}},
      {"EXECUTE does nothing", command("CURRENT", "EXECUTE", ""), "", {}},
      {"ERROR with both words: the alarm state first",
       command("CURRENT", "ERROR", "[DATA]\nSTERROR ALARMST\n\n"), "", {"ALARMST INF;", "STERROR INF;"}},
      {"ERROR with STERROR alone", command("CURRENT", "ERROR", "[DATA]\nSTERROR\n\n"), "", {"STERROR INF;"}},
      {"ERROR without [DATA]", command("CURRENT", "ERROR", ""), "", {}},
      {"CONFINF with [MCI]", command("CURRENT", "CONFINF", "[MCI]\nCfg1\n\n"), "", {"CONFDEF INF Cfg1;"}},
      {"CONFINF without [MCI]", command("CURRENT", "CONFINF", ""), "", {"CONNAME INF;"}},
      {"FIGINF without [FIGFILE]", command("CURRENT", "FIGINF", ""), "", {"FIGNAME INF;"}},
      {"FIGINF with two names", command("CURRENT", "FIGINF", "[FIGFILE]\nF1\nF2\n\n"), "",
       {"FIGFILE INF F1;", "FIGFILE INF F2;"}},
      {"REQEXECUTE", command("CURRENT", "REQEXECUTE", ""), "", {"RCONFIG INF;"}},

      // the profile database: the current profile keeps its name
      {"SPPCHANGE onto the current profile's name", command("CURRENT", "SPPCHANGE", "[SPP]\nP2\n\n[DATA]\nP1\n\n"),
       Internl1Reply(), {}, "", "P1\nP2"},
      {"SPPCHANGE", command("CURRENT", "SPPCHANGE", "[SPP]\nP2\n\n[DATA]\nP3\n\n"), "", {}, "", "P1\nP3"},
      {"SPPCHANGE without [DATA]", command("CURRENT", "SPPCHANGE", "[SPP]\nP3\n\n"), "", {}, "", "P1\nP3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The three positions are taken before the command is sent, so that each check below looks
    // only at what this row has added.
    const size_t before = main.Envelopes().size();
    const size_t peerBefore = peer.Received().size();
    const size_t editsBefore = editor->Edits().size();
    ASSERT_TRUE(main.SendCommand(row.envelope));
    // A row without a reply cannot be waited for, so an unknown word is sent behind it. Commands
    // are answered in order, so its reply shows that the row's command is finished.
    if (row.reply.empty()) {
      ASSERT_TRUE(main.SendCommand(command("CURRENT", "FOO", "")));
    }
    ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return main.Envelopes().size() > before; }, kWait)) << bus.Output();
    // For a silent row the reply to FOO must be the first new envelope; anything the row's command
    // had answered would stand before it.
    EXPECT_EQ(main.Envelopes()[before], row.reply.empty() ? UnknownReply() : row.reply);
    // Messages reach the peer over the link and may arrive after the reply envelope, so the
    // expected number is awaited before comparing.
    if (!row.toPeer.empty()) {
      ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return peer.Received().size() >= peerBefore + row.toPeer.size(); },
                                           kWait));
    }
    // One copy for both iterators below; the peer's list may go on growing meanwhile.
    const auto got = peer.Received();
    // The whole remainder is compared, so an extra message or a wrong order fails the row, and a
    // row with no expected messages must have produced none.
    EXPECT_EQ(std::vector<std::string>(got.begin() + static_cast<std::ptrdiff_t>(peerBefore), got.end()), row.toPeer);
    // the editor's event, raised inside the command, reaches this process on its own way
    if (!row.edit.empty()) {
      ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return editor->Edits().size() > editsBefore; }, kWait));
    }
    // Taken once, because Edits() returns a new vector with every call and both iterators must
    // come from the same one.
    std::vector<std::string> edits = editor->Edits();
    // Either no new event or exactly the one expected; a second event for the same command would
    // fail the row.
    EXPECT_EQ(std::vector<std::string>(edits.begin() + static_cast<std::ptrdiff_t>(editsBefore), edits.end()),
              row.edit.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.edit});
    // An empty text means that the row does not look at the database.
    if (!row.names.empty()) {
      // the names of this test's profiles (the station's file may hold others)
      std::string names, line;
      ASSERT_EQ(kestrin->Get_ProfileNames(&names), S_OK);
      // Keeps the lines of two characters that start with P and joins them again with line breaks,
      // so the database's order is kept: after P2 is renamed the result is "P1\nP3".
      std::istringstream lines(names);
      std::string mine;
      while (std::getline(lines, line))
        if (line.size() == 2 && line[0] == 'P') mine += (mine.empty() ? "" : "\n") + line;
      EXPECT_EQ(mine, row.names);
    }
  }
  peer.Stop();
  a->Shutdown();
}

// CONNECT's data without an ensemble provider, row by row: the ids the core keeps, and
// the ports and packet size it sets up the STI controller with. A value that does not
// fit is refused with the CONNECT error and changes nothing.
TEST(CoreServer, TheConnectDataAsATable) {
  // No peer is started here: the table looks at what the core takes over from the data, which
  // needs no answering provider.
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto a = Connect();
  std::shared_ptr<IVYDCore> core;
  ASSERT_EQ(a->CreateInstance(kCoreBusName, &core), S_OK) << bus.Output();
  // the core's controller: one object for every client
  std::shared_ptr<sti::ISTI_Logical> controller;
  // Shares the controller that the core uses, so what the core sets up can be read here directly.
  ASSERT_EQ(a->CreateInstance(kControllerBusName, &controller), S_OK) << bus.Output();
  std::shared_ptr<sti::ISTI_DataLink> dataLink;
  // The ports belong to the controller's logical interface and the packet size to its data link;
  // both are asked of the same object.
  ASSERT_EQ(component::Query(controller, &dataLink), S_OK);
  FakeMainProgram main;
  ASSERT_TRUE(main.Start()) << bus.Output();
  // Empty data leaves out the [DATA] section altogether. This differs from the row with blank
  // data, where the section is there but holds nothing but spaces.
  const auto command = [](const std::string& data) {
    return "[COMMAND]\nCURRENT\nCONNECT\n\n" + (data.empty() ? std::string() : "[DATA]\n" + data + "\n\n") + "[END]";
  };
  // The last three fields describe the state after the row, not the change it makes; a refused or
  // ignored row repeats the values of the row before it.
  struct Row {
    const char* name;
    std::string data;
    std::string reply;  // empty: none
    uint16_t ep, sp;    // afterwards, in the core and as the controller's ports
    int16_t packet;     // afterwards, the controller's packet size
  };
  // CF counts 32 bytes more than the packet: 00C0 is 192 and gives 160, 0100 is 256 and gives 224,
  // while 0120 would give 256 and is refused. CL is taken as it is: 0090 gives 144. With neither,
  // the size is 128 again, even right after a row that set 144. EP:10110 must not be cut to 16
  // bits, as that would leave 0110, an ordinary id.
  const Row rows[] = {
      {"two lines", "EP:0110\nSP:0310", "", 0x110, 0x310, 128},
      {"one line, CF:00C0 less 32", "EP:0111 SP:0311 CF:00C0", "", 0x111, 0x311, 160},
      {"CF:00A0 gives 128", "EP:0112\nSP:0312\nCF:00A0", "", 0x112, 0x312, 128},
      {"CL:0090 is the packet size itself", "EP:0113\nSP:0313\nCL:0090", "", 0x113, 0x313, 144},
      {"lower-case digits and a leading 0x", "EP:0x1a4\nSP:3b5", "", 0x1A4, 0x3B5, 128},
      {"CF:0120 is refused", "EP:0114\nSP:0314\nCF:0120", LinkFailedReply(), 0x1A4, 0x3B5, 128},
      {"an ensemble-provider id beyond 16 bits is refused", "EP:10110\nSP:0315", LinkFailedReply(), 0x1A4, 0x3B5,
       128},
      {"a service-provider id beyond 16 bits is refused", "EP:0116\nSP:FFFFFFFFFFFF0316", LinkFailedReply(), 0x1A4,
       0x3B5, 128},
      {"a negative id is refused", "EP:-110\nSP:0317", LinkFailedReply(), 0x1A4, 0x3B5, 128},
      {"the highest ids pass", "EP:FFFE\nSP:FFFF", "", 0xFFFE, 0xFFFF, 128},
      {"SP alone does nothing", "SP:0318", "", 0xFFFE, 0xFFFF, 128},
      {"EP without a number does nothing", "EP:\nSP:0319", "", 0xFFFE, 0xFFFF, 128},
      {"blank data does nothing", "  \n  ", "", 0xFFFE, 0xFFFF, 128},
      {"no data does nothing", "", "", 0xFFFE, 0xFFFF, 128},
      {"back to ordinary ids", "EP:0120\nSP:0320\nCF:0100", "", 0x120, 0x320, 224},
  };
  // The rows must run in this order, since each starts from the ids and packet size the previous
  // one left.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = main.Envelopes().size();
    ASSERT_TRUE(main.SendCommand(command(row.data)));
    // With no provider there, an accepted CONNECT has nothing to answer yet, so FOO's reply marks
    // the point at which the data has been dealt with.
    if (row.reply.empty()) {
      ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nFOO\n\n[END]"));
    }
    ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return main.Envelopes().size() > before; }, kWait)) << bus.Output();
    EXPECT_EQ(main.Envelopes()[before], row.reply.empty() ? UnknownReply() : row.reply);
    // The interface gives this id as a signed 16-bit number while the other is unsigned. FFFE
    // therefore arrives as -2 and is cast back before it is compared.
    int16_t ep = 0;
    uint16_t sp = 0;
    ASSERT_EQ(core->get_EP_ID(&ep), S_OK);
    ASSERT_EQ(core->get_SP_ID(&sp), S_OK);
    EXPECT_EQ(static_cast<uint16_t>(ep), row.ep);
    EXPECT_EQ(sp, row.sp);
    // the controller is set up a moment later, on the core's timer
    int16_t local = 0, foreign = 0, packet = 0;
    // All three values must be right in the same look. The service provider's id is the
    // controller's local port and the ensemble provider's the foreign one. The variables keep what
    // the last look read, for the message below.
    const bool set = FakeMainProgram::WaitFor(
        [&] {
          return controller->get_LocalPort(&local) == S_OK && controller->get_ForeignPort(&foreign) == S_OK &&
                 dataLink->get_MaxPacketSize(&packet) == S_OK && static_cast<uint16_t>(local) == row.sp &&
                 static_cast<uint16_t>(foreign) == row.ep && packet == row.packet;
        },
        5000);
    EXPECT_TRUE(set) << "ports " << static_cast<uint16_t>(local) << " " << static_cast<uint16_t>(foreign)
                     << ", packet size " << packet;
  }
  a->Shutdown();
}

// Without a CONNECT there is no link. The same failure is checked from both sides: the interface
// caller gets an error code with a text, and the main program gets an error envelope.
TEST(CoreServer, ARequestWhileTheLinkIsDownFailsAndIsAnsweredInternl1) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto a = Connect();
  std::shared_ptr<IVYDCore> core;
  ASSERT_EQ(a->CreateInstance(kCoreBusName, &core), S_OK) << bus.Output();
  FakeMainProgram main;
  ASSERT_TRUE(main.Start()) << bus.Output();
  // Starts as 7, so that the 0 expected below can only have been written by the call.
  int32_t result = 7;
  // Cleared first, so that the text read afterwards belongs to this call.
  platform::ClearErrorInfo();
  EXPECT_EQ(core->ActivateConfig("Morning", 23400, 3100, &result), platform::E_FAIL);
  EXPECT_EQ(result, 0);
  // The text was set in the core's process and has to travel back with the failed call; the error
  // code alone would not tell the caller the cause.
  auto info = platform::GetErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->description, kLinkNotEstablished);
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nCOUNTER\n\n[END]"));
  // The plain form of the error, without a cause; the one with a cause is kept for a controller
  // that has ended.
  ASSERT_TRUE(main.WaitForEnvelope(Internl1Reply(), kWait)) << bus.Output();
  // the profile request keeps its time-out (20 s: the link was never initialised)
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nSPPROFILE\n\n[END]"));
  // This wait lasts about 20 s when all is well: the request cannot go out, yet the main program
  // must still hear that no profile came.
  ASSERT_TRUE(main.WaitForEnvelope(ProfileTimeoutReply(), kWait)) << bus.Output();
  a->Shutdown();
}

// The STI controller's server ends between two requests: the bus tells the core, which
// starts it again through activation at once, without waiting for a request; the link
// the main program asked for comes back on the new controller ("BROKEN", then "OK"),
// requests reach the ensemble provider again, and the profile database takes the
// provider's profiles from the new one.
TEST(CoreServer, AControllerThatEndedIsStartedAgainAtOnce) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto a = Connect();
  std::shared_ptr<IVYDCore> core;
  ASSERT_EQ(a->CreateInstance(kCoreBusName, &core), S_OK) << bus.Output();
  FakeMainProgram main;
  ASSERT_TRUE(main.Start()) << bus.Output();
  MailslotDataLink link(main);
  sti::testing::SocketPeer peer(kDefaultEpId, kDefaultSpId);
  main.onFrame = [&](const std::string& frame) { peer.SendIt(frame); };
  peer.Start(&link);
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nCONNECT\n\n[DATA]\nEP:0100\nSP:0300\n\n[END]"));
  ASSERT_TRUE(main.WaitForEnvelope(LinkUpReply(), kWait)) << bus.Output();
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nCOUNTER\n\n[END]"));
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return peer.Received().size() == 1; }, kWait));
  // Kept as the pattern for the same command after the restart, so the test does not have to spell
  // out the message.
  const std::string counterRequest = peer.Received().front();
  std::shared_ptr<profiles::IKestrin> kestrin;
  ASSERT_EQ(a->CreateInstance("com.vandrel.Kestrin", &kestrin), S_OK);
  std::string namesBefore;
  // The station's file may already hold profiles; the provider's new one is recognised later by
  // comparing with this list.
  ASSERT_EQ(kestrin->Get_ProfileNames(&namesBefore), S_OK);

  const pid_t first = bus.PidOf("com.vandrel.Pavonel");
  // Must hold before kill is called: a pid of 0 would signal the test's own process group and -1
  // nearly every process of the user.
  ASSERT_GT(first, 0);
  // SIGKILL cannot be caught, so the server cannot say goodbye; the core has to learn of its end
  // from the bus.
  ASSERT_EQ(::kill(first, SIGKILL), 0);
  // the name leaves the ended server (the core may have it taken again by a new one before
  // this looks)
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return bus.PidOf("com.vandrel.Pavonel") != first; }, kWait));

  // no request: the controller is started again all the same
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return bus.PidOf("com.vandrel.Pavonel") > 0; }, kWait)) << bus.Output();
  // Looked up again and compared, so that the pid seen is that of a new process.
  EXPECT_NE(bus.PidOf("com.vandrel.Pavonel"), first);
  // the link back on the new controller: BROKEN once, then OK
  ASSERT_TRUE(main.WaitForEnvelope(LinkBrokenReply(), kWait)) << bus.Output();
  // Counted rather than just awaited, because the LinkUpReply of the first CONNECT is still in the
  // list. No second CONNECT is sent: the core re-opens the link with the data it has.
  ASSERT_TRUE(FakeMainProgram::WaitFor(
      [&] {
        const auto e = main.Envelopes();
        return std::count(e.begin(), e.end(), LinkUpReply()) == 2;
      },
      kWait))
      << bus.Output();
  EXPECT_EQ(peer.State(), sti::ESTABLISHED);
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nCOUNTER\n\n[END]"));
  // Exactly two: re-opening the link has sent the provider no message besides the two counter
  // requests.
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return peer.Received().size() == 2; }, kWait)) << bus.Output();
  EXPECT_EQ(peer.Received().back(), counterRequest);
  // a profile of the ensemble provider after the restart reaches the database
  peer.Send("RESOURC DEF 1;");
  // One line is announced by RESOURC DEF 1, and this is it. The three messages make one profile,
  // complete with RESOURC END.
  peer.Send("CHANCAP DEF MSC 432;");
  peer.Send("RESOURC END;");
  std::string names;
  // The names are read again and again until they differ from before. The database was not
  // restarted here, so the proxy from the start of the test still serves.
  ASSERT_TRUE(FakeMainProgram::WaitFor(
      [&] { return platform::SUCCEEDED(kestrin->Get_ProfileNames(&names)) && names != namesBefore; }, kWait))
      << bus.Output();
  // it is the provider's current profile now
  std::string added;
  {
    std::istringstream lines(names);
    // Picks the name that the earlier list does not contain.
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && namesBefore.find(line) == std::string::npos) added = line;
  }
  ASSERT_FALSE(added.empty()) << names;
  // Sent because the profile came from the provider and so became the current one; no
  // Select_Current_Profile is called in this test.
  ASSERT_TRUE(main.WaitForEnvelope(NewProfileReply(added), kWait)) << ::testing::PrintToString(main.Envelopes());

  // it ends once more, and a command of the main program comes at once: whether it meets
  // the ended controller or the one made again while the link re-opens, the answer names
  // the cause, so that the operator is told what happened
  const pid_t second = bus.PidOf("com.vandrel.Pavonel");
  ASSERT_GT(second, 0);
  ASSERT_EQ(::kill(second, SIGKILL), 0);
  // Any other answer will do, whether no owner or a third server: the command must just not be
  // sent while the killed process still holds the name.
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return bus.PidOf("com.vandrel.Pavonel") != second; }, kWait));
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nCOUNTER\n\n[END]"));
  // The cause is part of the envelope here, unlike the plain error given when no link was ever
  // asked for.
  ASSERT_TRUE(main.WaitForEnvelope(Internl1Reply(kCauseControllerEnded), kWait))
      << ::testing::PrintToString(main.Envelopes());
  // The restart is not limited to the first time.
  EXPECT_TRUE(FakeMainProgram::WaitFor([&] { return bus.PidOf("com.vandrel.Pavonel") > 0; }, kWait)) << bus.Output();
  peer.Stop();
  a->Shutdown();
}

// The profile database's server ends: the core lets go of it and makes it again at its
// next use; the database reads its file again, and its events reach the main program
// again.
TEST(CoreServer, AProfileDatabaseThatEndedIsMadeAgainAtItsNextUse) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto a = Connect();
  std::shared_ptr<IVYDCore> core;
  ASSERT_EQ(a->CreateInstance(kCoreBusName, &core), S_OK) << bus.Output();
  FakeMainProgram main;
  ASSERT_TRUE(main.Start()) << bus.Output();
  std::shared_ptr<profiles::IKestrin> kestrin;
  ASSERT_EQ(a->CreateInstance(kKestrinBusName, &kestrin), S_OK);
  std::string first, namesBefore;
  // blocks of this test's own: a block stored already gives its name and no event
  ASSERT_EQ(kestrin->AddProfile("RESOURC DEF 1;\nCHANCAP DEF MSC 345;\nRESOURC END;", &first), S_OK);
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(kestrin->Get_ProfileNames(&namesBefore), S_OK);  // with those of the station's file
  // The reply lists all the names in the database, those of the station's file included, so the
  // whole list is expected and not just the new name.
  ASSERT_TRUE(main.WaitForEnvelope(ProfileNamesReply("CURRENT", namesBefore), kWait)) << bus.Output();

  const pid_t pid = bus.PidOf(kKestrinBusName);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  // The name must become free and stay so: unlike the controller, the database is not started
  // again by itself, and the next use has to find it gone.
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return !bus.HasOwner(kKestrinBusName); }, kWait));

  // the next use: the names, from a database made again
  const size_t before = main.Envelopes().size();
  // With NAMES under [DATA] the command asks the database for its names; without it, the provider
  // is asked for its profile.
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nSPPROFILE\n\n[DATA]\nNAMES\n\n[END]"));
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return main.Envelopes().size() > before; }, kWait)) << bus.Output();
  // The same list as before the kill. The server had no chance to save anything while ending, so
  // the profile must have been written to the file when it was added.
  EXPECT_EQ(main.Envelopes()[before], ProfileNamesReply("CURRENT", namesBefore)) << bus.Output();
  EXPECT_GT(bus.PidOf(kKestrinBusName), 0);
  EXPECT_NE(bus.PidOf(kKestrinBusName), pid);

  // the new database's events reach the core
  kestrin.reset();
  // A new proxy is needed, since the old one refers to an object in the process that ended. By now
  // the core has already had the database started again, and this connects to it.
  ASSERT_EQ(a->CreateInstance(kKestrinBusName, &kestrin), S_OK);
  std::string second, namesAfter;
  ASSERT_EQ(kestrin->AddProfile("RESOURC DEF 1;\nCHANCAP DEF MSC 678;\nRESOURC END;", &second), S_OK);
  // Two different blocks must get two names, also across the restart; a reused name would make the
  // checks below meaningless.
  ASSERT_NE(second, first);
  ASSERT_EQ(kestrin->Get_ProfileNames(&namesAfter), S_OK);
  EXPECT_NE(namesAfter.find(first), std::string::npos);
  EXPECT_NE(namesAfter.find(second), std::string::npos);
  // The event has to come from the new server, so this shows that the core registered for events
  // again when it made the database anew.
  EXPECT_TRUE(main.WaitForEnvelope(ProfileNamesReply("CURRENT", namesAfter), kWait))
      << ::testing::PrintToString(main.Envelopes()) << bus.Output();
  a->Shutdown();
}

// The controller cannot be activated on this bus. The core must still start, answer commands and
// serve the profile names, and only requests to the provider fail.
TEST(CoreServer, WithoutTheControllerTheCoreLogs103AndStillAnswers) {
  PrivateBus::Options options;
  // Turns off the ready-made activation files, so that just the two programs written below can be
  // started by name.
  options.builtServices = false;
  PrivateBus bus(options);
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  // Core and database get their files one by one; none is written for the controller, so its
  // activation fails.
  ASSERT_TRUE(bus.WriteActivationFile(kCoreBusName, vyd::testing::BuiltProgram("vyd_core")));
  ASSERT_TRUE(bus.WriteActivationFile("com.vandrel.Kestrin", vyd::testing::BuiltProgram("kestrin")));
  auto a = Connect();
  std::shared_ptr<IVYDCore> core;
  ASSERT_EQ(a->CreateInstance(kCoreBusName, &core), S_OK) << bus.Output();
  EXPECT_TRUE(bus.WaitForOutput(kString103, kWait)) << bus.Output();
  // Logged a single time: the message must not be repeated at this point by further attempts to
  // reach the controller.
  EXPECT_EQ(bus.CountOutput(kString103), 1u);
  FakeMainProgram main;
  ASSERT_TRUE(main.Start()) << bus.Output();
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nFOO\n\n[END]"));
  ASSERT_TRUE(main.WaitForEnvelope(UnknownReply(), kWait)) << bus.Output();
  // the profile names need no controller
  ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nSPPROFILE\n\n[DATA]\nNAMES\n\n[END]"));
  // Looks for the two words instead of a complete envelope, since the names listed depend on the
  // station's file.
  ASSERT_TRUE(FakeMainProgram::WaitFor(
      [&] {
        for (const auto& e : main.Envelopes())
          if (e.find("SPPROFILE") != std::string::npos && e.find("NAMES") != std::string::npos) return true;
        return false;
      },
      kWait));
  // requests fail with a clear text
  platform::ClearErrorInfo();
  EXPECT_EQ(core->RequestCounter(), platform::E_FAIL);
  auto info = platform::GetErrorInfo();
  ASSERT_TRUE(info.has_value());
  // A text of its own, different from the one for a link that is down, so that the caller can tell
  // the two causes apart.
  EXPECT_EQ(info->description, kNoController);
  a->Shutdown();
}

// The shutdown command is posted to the core's window while a client is still connected, so the
// end is due to the command and not to the last client leaving.
TEST(CoreServer, TheShutdownCommandEndsTheCoreAfterTwoPauses) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  // started by the test, so that its exit status can be read
  vyd::testing::ChildProcess server(vyd::testing::BuiltProgram("vyd_core"), {}, {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()});
  ASSERT_TRUE(server.Started());
  // The core must own its name before a client asks for it; otherwise the bus would activate a
  // second one, and the test would watch the wrong process.
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return bus.PidOf(kCoreBusName) == server.Pid(); }, kWait))
      << bus.Output();
  auto a = Connect();
  std::shared_ptr<IVYDCore> core;
  ASSERT_EQ(a->CreateInstance(kCoreBusName, &core), S_OK) << bus.Output();
  // Confirms that the client talks to the process started here, the one whose exit status is read
  // below.
  EXPECT_EQ(bus.PidOf(kCoreBusName), server.Pid());
  auto editor = std::make_shared<EditorSink>();
  uint32_t cookie = 0;
  // Registered before the command is posted, so that both CloseGUI events are seen.
  ASSERT_EQ(component::Advise<_IVYDCoreEvents>(core, std::shared_ptr<_IVYDCoreEvents>(editor), &cookie), S_OK);
  FakeMainProgram main;
  ASSERT_TRUE(main.Start()) << bus.Output();

  // Taken before the message is posted, so the measured time includes both pauses in full.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(platform::PostMessage(platform::FindWindow(kCoreWindowTitle), platform::WM_COMMAND, ID_SHUTDOWN));
  const auto status = server.Wait(20000);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // An empty status means that the process had not ended within the 20 s of the wait.
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  // The lower limit shows that the pauses are really taken, with a little room for the timers; the
  // upper one is wide enough for a slow machine.
  EXPECT_GE(ms, 3900);
  EXPECT_LT(ms, 15000);
  // Events may still be on their way to this process when the server has already ended, so they
  // are given a moment.
  EXPECT_TRUE(FakeMainProgram::WaitFor([&] { return editor->closes.load() == 2; }, 5000));
  EXPECT_EQ(editor->closes.load(), 2);
  a->Shutdown();
}

// Starts the core by hand, connects one client, lets it go and measures how long the core lives
// on.
TEST(CoreServer, EndsThreeSecondsAfterItsLastClient) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  vyd::testing::ChildProcess server(vyd::testing::BuiltProgram("vyd_core"), {},
                                    {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()});
  ASSERT_TRUE(server.Started());
  // As long as this process does not own the name, a client would have another one activated and
  // this one would never see a client.
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return bus.PidOf(kCoreBusName) == server.Pid(); }, kWait))
      << bus.Output();
  auto a = Connect();
  std::shared_ptr<IVYDCore> core;
  ASSERT_EQ(a->CreateInstance(kCoreBusName, &core), S_OK) << bus.Output();
  int16_t ep = 0;
  ASSERT_EQ(core->get_EP_ID(&ep), S_OK);
  // The id before any CONNECT, 0100 in hexadecimal. The call also proves that the client is really
  // being served before it leaves.
  EXPECT_EQ(ep, 256);
  const auto start = std::chrono::steady_clock::now();
  // The proxy goes first and then the connection to the bus; after that the core has no client
  // left.
  core.reset();
  a->Shutdown();
  const auto status = server.Wait(20000);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  // Three seconds with 100 ms of room for the timers. Ending sooner would mean that a client
  // coming back shortly afterwards finds the core gone.
  EXPECT_GE(ms, 2900);
}

// Runs the program just to write its activation file and to remove it again. No bus is needed, and
// each run must end by itself with status 0.
TEST(CoreServer, RegistersAndUnregistersItsActivationFile) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("vyd_core_reg_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // Sends the file to this folder instead of the user's own service folder, which the test must
  // not touch.
  const std::vector<std::string> env{"VYD_DBUS_SERVICE_DIR=" + folder.string()};
  const auto file = component::ActivationFilePath(folder, kCoreBusName);
  {
    // The switch is given with a slash here and with a dash when unregistering, so both ways of
    // writing it are tried.
    vyd::testing::ChildProcess reg(vyd::testing::BuiltProgram("vyd_core"), {"/RegServer"}, env);
    const auto status = reg.Wait(20000);
    // The status is empty if the program has not ended in time, so it is tested before it is read.
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file);
  // The extra parentheses around the first argument keep the line from being read as the
  // declaration of a function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must give the bus name and, checked next, the program to start for it; activation
  // needs both.
  EXPECT_NE(text.find("Name=com.vandrel.VYDCore"), std::string::npos) << text;
  EXPECT_NE(text.find("vyd_core"), std::string::npos) << text;
  {
    vyd::testing::ChildProcess unreg(vyd::testing::BuiltProgram("vyd_core"), {"-UnregServer"}, env);
    const auto status = unreg.Wait(20000);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vyd::core
