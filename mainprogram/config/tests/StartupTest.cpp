// The start-up (OnNewDocument) and the shutdown (33185) of the document in its headless
// host, as recorded sequences: the splash texts, the device link's calls, the companion
// windows' messages, the envelopes the core's stand-in reads, the maps and the protocol
// file's lines; and the administration commands around them (the link speed, the copy of
// the profile files, the TTL inputs, the enabling rules).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/Files.h"
#include "common/Format.h"
#include "mainprogram/config/tests/ChannelTestHost.h"
#include "platform/AppProfile.h"
#include "platform/Clock.h"
#include "platform/ScriptedMessageService.h"

namespace vyd::mainprogram::testing {
namespace {

namespace fs = std::filesystem;

// Everything the protocol files of the station folder hold.
std::string ProtocolText() {
  std::string all;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(ProgramFolder()) / "Logfiles", ec), end; !ec && it != end; it.increment(ec)) {
    std::ifstream in(it->path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}
void ClearProtocolFiles() {
  std::error_code ec;
  fs::remove_all(fs::path(ProgramFolder()) / "Logfiles", ec);
}

// The device link library, every call into one sequence; InitPort takes the ports the
// test names as taken.
class RecordingLink final : public IDeviceLink {
 public:
  explicit RecordingLink(std::vector<std::string>& events) : events_(events) {}
  int InitPort(int* port1, int* port2, int baud, char parity, uint32_t id) override {
    events_.push_back(Format("InitPort(%d, %d, %d, %c, %u)", *port1, *port2, baud, parity, id));
    bool ok = true;
    if (takenPort1) *port1 = 0, ok = false;
    if (takenPort2 && *port2 != 0) *port2 = 0, ok = false;
    return ok ? 1 : 0;
  }
  int DeinitPort() override {
    events_.push_back("DeinitPort");
    if (throwOnDeinit) throw std::runtime_error("deinit");
    return 1;
  }
  int SendCommand(unsigned code, const void* data) override {
    const auto* b = static_cast<const uint8_t*>(data);
    events_.push_back(data ? Format("SendCommand(%u, %d)", code, b[0]) : Format("SendCommand(%u)", code));
    return 1;
  }
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override {
    events_.push_back("ResetFirstNoConnection");
    return 1;
  }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle& w) override {
    events_.push_back(w ? "SetMessageTarget(window)" : "SetMessageTarget(none)");
    return 1;
  }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }

  bool takenPort1 = false, takenPort2 = false, throwOnDeinit = false;

 private:
  std::vector<std::string>& events_;
};

// A companion program's window that records what it gets.
struct Companion {
  Companion(const char* title, std::vector<std::string>& events) {
    std::string error;
    EXPECT_TRUE(window.Create(title, &error)) << error;
    window.OnMessage(platform::WM_CLOSE, [&events, title](const platform::Message&) -> platform::LRESULT {
      events.push_back(std::string("WM_CLOSE ") + title);
      return 0;
    });
  }
  ~Companion() { window.Destroy(); }
  platform::Window window;
};

// One main program's document with the core's stand-in, the recording device link and
// the dialogs' stand-in.
struct Station {
  Station() {
    // no FIG-encoding program is started from the tests
    host.doc->m_strNeloPath = "/nonexistent/nelo-not-here";
    host.doc->m_context.deviceLink = &link;
    // the core's stand-in records the shutdown command among the other events
    peer.window.OnCommand(kCmdNeloExport, [this](const platform::Message&) -> platform::LRESULT {
      bool disconnectRead = false;
      for (const std::string& r : peer.records) disconnectRead |= r.find("DISCONNECT") != std::string::npos;
      events.push_back(disconnectRead ? "core 4020 (DISCONNECT read)" : "core 4020 (no DISCONNECT yet)");
      return 0;
    });
  }
  std::vector<std::string> events;
  RecordingLink link{events};
  FakeDialogs dialogs;
  CorePeer peer;
  // the process's clock: the shutdown's wait for the DISCONNECT answer runs its 5 s
  ChannelHost host{nullptr, true, &dialogs};
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // A new station (the previous one gone first), with no files of an earlier start.
  void Reset() {
    station.reset();
    ClearProtocolFiles();
    for (const char* f : {"IDMAP.BIN", "MCIMAP.BIN", "FFMAP.BIN", "CURRENT.MKC"}) fs::remove(ProgramFolder() + f);
    station = std::make_unique<Station>();
  }
  ChannelDoc& Doc() { return *station->host.doc; }
  std::vector<std::string>& Events() { return station->events; }
  FakeDialogs& Dialogs() { return station->dialogs; }
  ChannelHost& Host() { return station->host; }
  RecordingLink& Link() { return station->link; }

  std::unique_ptr<Station> station;
};

TEST_F(StartupTest, TheStartUpRunsItsStepsInOrderAndWritesTheStartLine) {
  Doc().m_nSppId = 0x0102;
  ASSERT_TRUE(Doc().OnNewDocument());
  EXPECT_EQ(Dialogs().splash, (std::vector<std::string>{"5 Get VYD initial values", "10 loading Vydora",
                                                       "36 Connected with Command Handler",
                                                       "38 Connected with Transport Layer", "40 Vydora initialized",
                                                       "42 Nelo loaded", "48 COM port(s) initialized",
                                                       "50 Setting standard values"}));
  // one device on COM1 at 19200 baud, no parity, notified with 32786; nothing shown
  ASSERT_FALSE(Events().empty());
  EXPECT_EQ(Events().front(), "InitPort(1, 0, 19200, N, 32786)");
  EXPECT_TRUE(Dialogs().buttonBoxes.empty());
  EXPECT_FALSE(Doc().m_bTwoDevices);
  EXPECT_TRUE(Doc().m_bConnectPending);
  // the standard settings follow the port's opening: the SPP id (which the device answers,
  // and that answer connects to the ensemble provider), then the stream ids
  const auto at = [&](const std::string& e) { return std::find(Events().begin(), Events().end(), e); };
  ASSERT_NE(at("SendCommand(92, 2)"), Events().end()) << ::testing::PrintToString(Events());
  ASSERT_NE(at("SendCommand(90, 1)"), Events().end()) << ::testing::PrintToString(Events());
  EXPECT_LT(at("InitPort(1, 0, 19200, N, 32786)"), at("SendCommand(92, 2)"));
  EXPECT_LT(at("SendCommand(92, 2)"), at("SendCommand(90, 1)"));
  EXPECT_EQ(Dialogs().connectChecks, std::vector<uint32_t>{kSppIdWaitMs});
  EXPECT_EQ(Host().views.statusText.rfind("The connection to the Ensemble Provider waits up to 30 s", 0), 0u)
      << Host().views.statusText;
  // both channels to the core are up
  EXPECT_TRUE(Doc().m_cmdLink.IsPeerOpen());
  EXPECT_TRUE(Doc().m_tlLink.IsPeerOpen());
  // CURRENT.MKC is missing: the conformity check decides
  EXPECT_TRUE(Doc().m_bCurrentFileMissing);
  EXPECT_EQ(Host().views.title, "");
  EXPECT_EQ(Doc().m_bReconfigCancelled.load(), 0);
  const std::string log = ProtocolText();
  EXPECT_NE(log.find(" INF MK        Mavrok started"), std::string::npos) << log;
  EXPECT_NE(log.find(" INF MK        The connection to the Ensemble Provider waits up to 30 s for the Service "
                     "Multiplexer to answer the SPP id 258"),
            std::string::npos)
      << log;
  // without -SP the trace window stays closed; with it, it opens at the end
  EXPECT_FALSE(Host().views.traceOpen);
}

// Started for the initial configuration, the program leaves the device alone until the
// operator has confirmed the settings: nothing is sent and nothing waits for an answer.
TEST_F(StartupTest, TheStartForTheInitialConfigurationSendsNoStandardSettings) {
  Doc().m_bInitialConfigSwitch = true;
  ASSERT_TRUE(Doc().OnNewDocument());
  EXPECT_FALSE(Doc().m_bConnectPending);
  EXPECT_TRUE(Dialogs().connectChecks.empty());
  for (const std::string& e : Events()) EXPECT_EQ(e.rfind("SendCommand(9", 0), std::string::npos) << e;
}

// The connection to the ensemble provider waits for the device's SPP id answer, but not
// without end: the main frame's timer (here fired by hand) gives the bound.
TEST_F(StartupTest, TheWaitForTheSppIdAnswerHasABoundThenAsksAgainThenOffersTheLostLinkBox) {
  Doc().m_nSppId = 0x0101;
  ASSERT_TRUE(Doc().OnNewDocument());
  ASSERT_TRUE(Doc().m_bConnectPending);
  EXPECT_EQ(Dialogs().connectChecks, std::vector<uint32_t>{kSppIdWaitMs});
  // the first bound: the log and the status bar say so, and the device is asked again
  Events().clear();
  Doc().OnCommand(kCmdCheckSppIdAnswer);
  const std::string said = "No SPP id from the Service Multiplexer within 30 s";
  EXPECT_NE(ProtocolText().find(" INF MK        " + said), std::string::npos) << ProtocolText();
  EXPECT_EQ(Host().views.statusText.rfind(said, 0), 0u) << Host().views.statusText;
  EXPECT_EQ(Events(), std::vector<std::string>{"SendCommand(92, 1)"});
  EXPECT_EQ(Dialogs().connectChecks.size(), 2u);
  EXPECT_TRUE(Dialogs().buttonBoxes.empty());
  // the second: the operator chooses; Retry waits again
  Events().clear();
  Dialogs().boxAnswers = {100};
  Doc().OnCommand(kCmdCheckSppIdAnswer);
  EXPECT_EQ(Dialogs().buttonBoxes,
            std::vector<std::string>{"No Connection to Service Multiplexer 100 101 103 102 2"});
  // (alarm 85, the lost link, sets the alarm outputs first)
  EXPECT_EQ(Events(), (std::vector<std::string>{"SendCommand(26, 0)", "ResetFirstNoConnection", "SendCommand(162)"}));
  EXPECT_EQ(Dialogs().connectChecks.size(), 3u);
  // the round starts again: asked once more, then the box; Cancel stops the waiting
  Doc().OnCommand(kCmdCheckSppIdAnswer);
  Dialogs().boxAnswers = {2};
  Doc().OnCommand(kCmdCheckSppIdAnswer);
  EXPECT_EQ(Dialogs().buttonBoxes.size(), 2u);
  EXPECT_EQ(Dialogs().connectChecks.size(), 4u);
  // an answer that came ends the wait: a late timer does nothing
  Doc().m_bConnectPending = false;
  Events().clear();
  Doc().OnCommand(kCmdCheckSppIdAnswer);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Dialogs().buttonBoxes.size(), 2u);
}

// A device map that is there but does not read is kept aside under a name of its own,
// and the shutdown's new map does not go over it.
TEST_F(StartupTest, ADamagedMapIsKeptAsideAndTheOperatorIsTold) {
  const std::string damaged("\x05\x00\x00\x00garbage", 11);
  for (const char* file : {"IDMAP.BIN", "MCIMAP.BIN", "FFMAP.BIN"}) {
    SCOPED_TRACE(file);
    Reset();
    for (const char* old : {".damaged", ".damaged.1"}) fs::remove(ProgramFolder() + file + old);
    ASSERT_TRUE(AtomicReplaceFile(ProgramFolder() + file, damaged));
    // a damaged copy of an earlier start is there already: it stays as well
    ASSERT_TRUE(AtomicReplaceFile(ProgramFolder() + file + ".damaged", "earlier"));
    ASSERT_TRUE(Doc().OnNewDocument());
    EXPECT_FALSE(fs::exists(ProgramFolder() + file));
    EXPECT_EQ(ReadWholeFile(ProgramFolder() + file + ".damaged.1").value_or(""), damaged);
    EXPECT_EQ(ReadWholeFile(ProgramFolder() + file + ".damaged").value_or(""), "earlier");
    ASSERT_EQ(Dialogs().errors.size(), 1u);
    EXPECT_NE(Dialogs().errors[0].find(std::string(file) + " is damaged"), std::string::npos) << Dialogs().errors[0];
    EXPECT_NE(ProtocolText().find(" ERR MK        The file " + ProgramFolder() + file + " is damaged"),
              std::string::npos);
    Doc().OnCommand(kCmdShutdown);
    EXPECT_TRUE(fs::exists(ProgramFolder() + file)) << "the shutdown writes a new one";
    EXPECT_EQ(ReadWholeFile(ProgramFolder() + file + ".damaged.1").value_or(""), damaged);
    for (const char* old : {".damaged", ".damaged.1"}) fs::remove(ProgramFolder() + file + old);
  }
  // a map that reads is not touched, and a missing one is no error
  Reset();
  ASSERT_TRUE(Doc().OnNewDocument());
  EXPECT_TRUE(Dialogs().errors.empty());
}

TEST_F(StartupTest, TheSystemPanelSwitchOpensTheTraceWindowAtTheEnd) {
  Doc().m_context.systemPanelSwitch = true;
  ASSERT_TRUE(Doc().OnNewDocument());
  ASSERT_FALSE(Host().views.calls.empty());
  EXPECT_EQ(Host().views.calls.back(), "OpenTraceWindow");
}

TEST_F(StartupTest, PortsThatAreNotFreeShowTheirBoxThenThePortDialogAndCancelEndsTheProgram) {
  struct Row {
    const char* name;
    int port2;
    bool taken1, taken2;
  };
  const Row rows[] = {
      {"one device, its port taken", 0, true, false},
      {"two devices, both taken", 2, true, true},
      {"two devices, the first taken", 2, true, false},
      {"two devices, the second taken", 2, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    Host().profile.WriteProfileInt("CONFIG", "COMPort2", row.port2);
    Link().takenPort1 = row.taken1;
    Link().takenPort2 = row.taken2;
    Dialogs().buttonBoxes.clear();
    Doc().linkCalls.clear();
    // the port dialog is cancelled: the framework's exit command goes to the main window
    Doc().recordOpenDeviceLink = false;
    std::vector<int> posted;
    Host().window.OnCommand(kCmdAppExit, [&posted](const platform::Message&) -> platform::LRESULT {
      posted.push_back(kCmdAppExit);
      return 0;
    });
    // the ports' devices as Kelvra.ini names them, neither there
    platform::AppProfile("Kelvra").WriteProfileString("Ports", "COM1", "/dev/ttyS99-none");
    platform::AppProfile("Kelvra").WriteProfileString("Ports", "COM2", "/dev/ttyS98-none");
    ASSERT_TRUE(Doc().OnNewDocument());
    Host().Pump();
    EXPECT_EQ(Doc().m_bTwoDevices, row.port2 != 0);
    EXPECT_EQ(Dialogs().buttonBoxes, (std::vector<std::string>{"Mavrok 1"}));
    // the box keeps its text; the log and the status bar say which device and why
    const std::string reason1 = "COM1 cannot be opened: /dev/ttyS99-none: No such file or directory";
    const std::string reason2 = "COM2 cannot be opened: /dev/ttyS98-none: No such file or directory";
    EXPECT_EQ(ProtocolText().find(reason1) != std::string::npos, row.taken1) << ProtocolText();
    EXPECT_EQ(ProtocolText().find(reason2) != std::string::npos, row.taken2 && row.port2 != 0);
    EXPECT_NE(Host().views.statusText.find(row.taken1 ? reason1 : reason2), std::string::npos)
        << Host().views.statusText;
    EXPECT_EQ(Doc().linkCalls, (std::vector<std::string>{"open device link 1"}));
    EXPECT_EQ(posted, (std::vector<int>{kCmdAppExit}));
  }
}

TEST_F(StartupTest, TheScheduledItemOnAirNowBecomesCurrentAndIsWrittenToCurrentMkc) {
  // a configuration of profile P1 on disk and a schedule with a daily item an hour ago
  CConfiguration on;
  on.SetName("Morning");
  on.SetProfileName("P1");
  fs::create_directories(ProgramFolder() + "P1");
  ASSERT_TRUE(Doc().SaveConfigFile(ProgramFolder() + "P1/Morning.MKC", false, on, false, false));
  const std::time_t hourAgo = platform::DefaultClock().UnixTime() - 3600;
  std::tm tm{};
  localtime_r(&hourAgo, &tm);
  CSchedulerData item;
  item.SetConfigName("Morning");
  item.SetProfileName("P1");
  item.SetTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
  const std::string scl = ProgramFolder() + "startup.scl";
  {
    CScheduler writer(nullptr, nullptr, nullptr, &Host().profile, &platform::DefaultClock());
    writer.AddItem(item);
    ASSERT_TRUE(writer.Save(scl));
  }
  struct Row {
    const char* name;
    bool startAfterLoading;
    bool becomesCurrent;
  };
  for (const Row row : {Row{"start after loading", true, true}, Row{"only loaded", false, false}}) {
    SCOPED_TRACE(row.name);
    Reset();
    fs::remove(ProgramFolder() + "CURRENT.MKC");
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      Doc().m_cfgCurrent = CConfiguration();
    }
    Host().profile.WriteProfileInt("Scheduler", "AutoLoad", 1);
    Host().profile.WriteProfileInt("Scheduler", "StartAfterLoading", row.startAfterLoading ? 1 : 0);
    Host().profile.WriteProfileString("Scheduler", "SclFile", scl);
    ASSERT_TRUE(Doc().OnNewDocument());
    EXPECT_EQ(Doc().GetConfigName(kConfigCurrent), row.becomesCurrent ? "Morning" : "");
    EXPECT_EQ(fs::exists(ProgramFolder() + "CURRENT.MKC"), row.becomesCurrent);
    EXPECT_EQ(Doc().m_bCurrentFileMissing, !row.becomesCurrent);
    if (row.becomesCurrent) {
      EXPECT_EQ(Doc().m_nViewTab, kConfigCurrent);
      EXPECT_EQ(Doc().GetConfigName(kConfigShown), "Morning");
    }
  }
}

TEST_F(StartupTest, AProfileDatabaseThatCannotBeMadeIsReportedAndTheDocumentGoesOn) {
  platform::ScriptedMessageService boxes;
  boxes.Answer(platform::IDOK);
  CMavrokDoc::Context c = Doc().m_context;
  c.kestrin = nullptr;
  c.createKestrin = [] { return static_cast<IKestrin*>(nullptr); };
  ChannelDoc doc(c);
  EXPECT_EQ(doc.m_pKestrin, nullptr);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kMsgKestrinNotCreated}));
}

TEST_F(StartupTest, TheShutdownRunsItsStepsInOrder) {
  ASSERT_TRUE(Doc().OnNewDocument());
  Host().Pump();
  Events().clear();
  station->peer.TakeRecords();
  Companion nelo("Nelo", Events()), rovedoriz("RO Rovedoriz", Events()), ferrow("Ferrow Server", Events());
  bool released = false;
  Doc().m_context.releaseKestrin = [&released] { released = true; };
  Doc().m_profile.WriteProfileInt("Scheduler", "AutoLoad", 0);

  const auto before = std::chrono::steady_clock::now();
  Doc().OnCommand(kCmdShutdown);
  const auto waited = std::chrono::steady_clock::now() - before;
  Host().Pump();
  // without an answer to DISCONNECT the wait ends after its 5 s
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  // in the order of delivery: Nelo's close arrives while the DISCONNECT answer is waited
  // for, the later posts after the shutdown's end
  EXPECT_EQ(Events(), (std::vector<std::string>{"SendCommand(167, 1)", "SetMessageTarget(none)", "WM_CLOSE Nelo",
                                                "DeinitPort", "core 4020 (DISCONNECT read)", "WM_CLOSE RO Rovedoriz",
                                                "WM_CLOSE Ferrow Server"}));
  // DISCONNECT went to the core before 4020, without an answer the wait ended after 5 s
  bool disconnect = false;
  for (const std::string& r : station->peer.records) disconnect |= r.find("DISCONNECT") != std::string::npos;
  EXPECT_TRUE(disconnect);
  EXPECT_FALSE(Doc().m_bRunning);
  EXPECT_TRUE(Doc().m_bClosing);
  EXPECT_EQ(Doc().m_pKestrin, nullptr);
  EXPECT_TRUE(released);
  for (const char* f : {"IDMAP.BIN", "MCIMAP.BIN", "FFMAP.BIN"}) EXPECT_TRUE(fs::exists(ProgramFolder() + f)) << f;
  const std::string log = ProtocolText();
  const size_t started = log.find("INF MK        Mavrok started"), stopped = log.find("INF MK        Mavrok stopped");
  ASSERT_NE(stopped, std::string::npos) << log;
  EXPECT_LT(started, stopped);
  // "Mavrok stopped" stays the last record: an alarm the device still brings is not
  // written, and the protocol file is on again at the next start
  Doc().m_log.Write("ALM", "ENC  2   ", "ALARM 00045 : set");
  EXPECT_EQ(ProtocolText(), log);
  EXPECT_EQ(Doc().m_profile.GetProfileInt("ProtocolFiles", "MK", 0), 1);
  // a second request does nothing
  Events().clear();
  Doc().OnCommand(kCmdShutdown);
  EXPECT_TRUE(Events().empty());
}

TEST_F(StartupTest, WithoutCompanionsOnlyTheDeviceCommandsTheMapsAndTheLineRemainAndDeinitMayThrow) {
  station->peer.window.Destroy();
  Link().throwOnDeinit = true;
  Doc().OnCommand(kCmdShutdown);
  EXPECT_EQ(Events(), (std::vector<std::string>{"SendCommand(167, 1)", "SetMessageTarget(none)", "DeinitPort"}));
  for (const char* f : {"IDMAP.BIN", "MCIMAP.BIN", "FFMAP.BIN"}) EXPECT_TRUE(fs::exists(ProgramFolder() + f)) << f;
  EXPECT_NE(ProtocolText().find("Mavrok stopped"), std::string::npos);
}

TEST_F(StartupTest, TheLinkSpeedChangeRunsItsSequenceOrStopsEarly) {
  // nothing to change: the device is initialised
  Doc().m_bDeviceInitialised = true;
  EXPECT_EQ(Doc().CMavrokDoc::ChangeLinkSpeed(), 1);
  EXPECT_TRUE(Events().empty());
  // the operator cancels the port dialog
  Doc().m_bDeviceInitialised = false;
  EXPECT_EQ(Doc().CMavrokDoc::ChangeLinkSpeed(), 0);
  EXPECT_TRUE(Events().empty());
}

TEST_F(StartupTest, CopyProfileFolderMirrorsTheTreeLeavesOutMktFilesAndLinks) {
  const fs::path source = fs::path(ProgramFolder()) / "P1";
  const fs::path dest = fs::path(ProgramFolder()) / "copy-dest";
  fs::remove_all(source);
  fs::remove_all(dest);
  fs::create_directories(source / "a" / "b");
  for (const fs::path& f : {source / "one.MKC", source / "two.mkt", source / "a" / "x.fig", source / "a" / "b" / "y.MKT",
                            source / "a" / "b" / "z.txt"})
    std::ofstream(f) << "data";
  fs::create_symlink("/etc", source / "outside");
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgCurrent.SetProfileName("P1");
  }
  EXPECT_TRUE(Doc().CopyProfileFolder(dest.string() + "/", source.string(), ""));
  std::vector<std::string> copied;
  for (auto it = fs::recursive_directory_iterator(dest); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) copied.push_back(fs::relative(it->path(), dest).string());
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"P1/a/b/z.txt", "P1/a/x.fig", "P1/one.MKC"}));
  EXPECT_FALSE(fs::exists(dest / "P1" / "outside"));
  EXPECT_FALSE(Doc().CopyProfileFolder("   ", source.string(), ""));
  EXPECT_TRUE(Doc().CopyProfileFolder(dest.string(), source.string(), ".."));
}

TEST_F(StartupTest, TheAdministrationItemsFollowTheirEnablingRules) {
  struct Row {
    const char* name;
    int id;
    bool connected, initialised, twoDevices;
    uint8_t tab;
    bool enabled;
  };
  const Row rows[] = {
      {"MCI Info, connected", kCmdMciInfo, true, false, false, 1, true},
      {"MCI Info, not connected", kCmdMciInfo, false, false, false, 1, false},
      {"Request Counter, connected", kCmdRequestCounter, true, false, false, 1, true},
      {"Zude Database Info, not connected", kCmdZudeDatabaseInfo, false, false, false, 1, false},
      {"Select Profile on WORK", kCmdSelectProfileForWork, false, false, false, kConfigWork, true},
      {"Select Profile on NEXT", kCmdSelectProfileForWork, false, false, false, kConfigNext, false},
      {"Software Download, one initialised device", kCmdSoftwareDownload, false, true, false, 1, true},
      {"Software Download, two devices", kCmdSoftwareDownload, false, true, true, 1, false},
      {"Software Download, not initialised", kCmdSoftwareDownload, false, false, false, 1, false},
      {"Send to Inactive, two devices", kCmdSendSettingsToInactiveDevice, false, false, true, 1, true},
      {"Send to Inactive, one device", kCmdSendSettingsToInactiveDevice, false, false, false, 1, false},
      {"MCI Config without streams", kCmdEditMci, true, false, false, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Doc().m_bCommandHandlerConnected = row.connected;
    Doc().m_bDeviceInitialised = row.initialised;
    Doc().m_bTwoDevices = row.twoDevices;
    Doc().m_nViewTab = row.tab;
    const std::optional<CommandUi> ui = Doc().GetCommandUi(row.id);
    ASSERT_TRUE(ui.has_value());
    EXPECT_EQ(ui->enabled, row.enabled);
  }
  // MCI Config with a stream, and not while an edit through the core runs
  Doc().m_cfgShown.GetStreamList().push_back(CStreamData());
  EXPECT_TRUE(Doc().GetCommandUi(kCmdEditMci)->enabled);
  Doc().m_bEditorWait = true;
  EXPECT_FALSE(Doc().GetCommandUi(kCmdEditMci)->enabled);
  // other tabs leave Select Profile as it is
  Doc().m_nViewTab = 9;
  EXPECT_FALSE(Doc().GetCommandUi(kCmdSelectProfileForWork).has_value());
}

TEST_F(StartupTest, SettingsGoToTheInactiveDeviceOnlyWhenExactlyOneIsInactive) {
  platform::ScriptedMessageService boxes;
  struct Row {
    const char* name;
    uint8_t state1, state2;
    bool sent;
  };
  for (const Row row : {Row{"both inactive", 0x80, 0x80, false}, Row{"neither", 0, 0, false},
                        Row{"device 2 inactive", 0, 0x80, true}}) {
    SCOPED_TRACE(row.name);
    boxes.Answer(platform::IDYES);
    Doc().m_nDeviceState[0] = row.state1;
    Doc().m_nDeviceState[1] = row.state2;
    Events().clear();
    Dialogs().waitBoxes.clear();
    // the wait box's Cancel ends the wait for the device's encoder list at once
    platform::PostMessage(Host().window.Handle(), kCmdWaitBoxCancel, 0);
    Doc().OnCommand(kCmdSendSettingsToInactiveDevice);
    Host().Pump();
    bool selected = false;
    for (const std::string& e : Events()) selected |= e.rfind("SendCommand(", 0) == 0;
    EXPECT_EQ(selected, row.sent);
  }
}

}  // namespace
}  // namespace vyd::mainprogram::testing

namespace vyd::mainprogram::testing {
namespace {

TEST_F(StartupTest, ATtlInputStartsItsConfigurationSoonOrAfterTheNextItem) {
  Doc().SetCommandHandlerConnected(true);
  Host().profile.WriteProfileInt("Scheduler", "MinMciTime", 100);
  Doc().m_ttlInputs[0].m_rising.m_nAction = CTtlEdgeAction::kReconfiguration;
  Doc().m_ttlInputs[0].m_rising.m_strParameter = "P1|Cfg1 ";
  Doc().m_ttlInputs[1].m_falling.m_nAction = CTtlEdgeAction::kReconfiguration;
  Doc().m_ttlInputs[1].m_falling.m_strParameter = "";  // no configuration named: no item
  const auto startOfLast = [this] {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    CScheduler::Position last = Doc().m_scheduler.GetLastItemPosition();
    return last ? last->GetNextStartTime(platform::DefaultClock().UnixTime(), false) : std::time_t(0);
  };

  // a text that is no item, and an edge without action: nothing
  Doc().OnTtlInput(2, false);
  Doc().OnTtlInput(1, false);
  EXPECT_EQ(Doc().m_scheduler.GetItemCount(), 0);

  // no reconfiguration under way: now + MinMciTime + 6 s, as soon as possible
  const std::time_t now = platform::DefaultClock().UnixTime();
  Doc().OnTtlInput(1, true);
  Host().Pump();
  ASSERT_EQ(Doc().m_scheduler.GetItemCount(), 1);
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    const CSchedulerData& item = *Doc().m_scheduler.GetLastItemPosition();
    EXPECT_EQ(item.GetConfigName(), "Cfg1");
    EXPECT_EQ(item.GetProfileName(), "P1");
    EXPECT_TRUE(item.IsAsap());
    EXPECT_FALSE(item.IsEndOfBroadcast());
  }
  EXPECT_NEAR(static_cast<double>(startOfLast() - now), 106.0, 3.0);

  // ACTIVATE has gone out for the next item: the TTL item follows it
  std::time_t nextStart;
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_scheduler.SetNextItem(Doc().m_scheduler.GetLastItemPosition());
    nextStart = Doc().m_scheduler.GetNextItem()->GetNextStartTime(now, false);
  }
  Doc().m_nReconfigState = 2;
  Doc().OnTtlInput(1, true);
  Host().Pump();
  ASSERT_EQ(Doc().m_scheduler.GetItemCount(), 2);
  EXPECT_NEAR(static_cast<double>(startOfLast() - nextStart), 106.0, 1.0);
}

}  // namespace
}  // namespace vyd::mainprogram::testing

namespace vyd::mainprogram::testing {
namespace {

// Only dialog 9142, answered as the test says; everything else as without dialogs.
class ConvertDialogs final : public IMavrokDialogs {
 public:
  void SetSplashText(const std::string&, int) override {}
  void AddTrace(int, const std::string&) override {}
  void ShowError(const std::string&) override {}
  void OpenWaitBox(int, int, const std::string&, const std::string&) override {}
  void CloseWaitBox(int) override {}
  void EnableMainWindow(bool) override {}
  bool IsMainWindowEnabled() override { return true; }
  void ScheduleStateCheck(uint32_t) override {}
  void ShowAlarmDialog(bool) override {}
  bool IsAlarmDialogVisible() override { return false; }
  std::optional<FileDialogChoice> RunFileDialog(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> RunFigFileDialog(const CFIGFileList&, const std::string&, const std::string&,
                                              bool) override {
    return std::nullopt;
  }
  std::optional<std::string> AskFigFileName(const std::string&) override { return std::nullopt; }
  bool RunFigConfigOverview(CFIGFileList&, bool) override { return false; }
  StoredDataChoice RunZudeDatabaseInfo(const ZudeDatabaseView&) override { return {}; }
  StoredDataChoice RunFigFilesInfo(const std::vector<CFFMapEntry>&) override { return {}; }
  StoredDataChoice RunMciInfo(const std::vector<CMCIMapEntry>&) override { return {}; }
  int RunButtonBox(const std::string&, const std::string&, uint32_t,
                   const std::vector<std::pair<std::string, int>>&) override {
    return 2;
  }
  void EndButtonBox(int) override {}
  std::optional<ComSettings> RunComSettingsDialog(bool, const ComSettings&) override { return std::nullopt; }
  void SetStatusPane(int, const std::string&) override {}
  void ScheduleReconnect(uint32_t) override {}
  void ShowPrintList(const std::string&) override {}
  int RunButtonMessageBox(const std::string&, const std::string&, const std::vector<std::string>&) override {
    return 0;
  }
  std::optional<ConvertChoice> RunConvertConfigsDialog(const ConvertRequest& request) override {
    requests.push_back(request);
    return choice;
  }
  std::optional<ComPortSettings> RunComPortSettingsDialog() override { return comPort; }
  std::vector<ConvertRequest> requests;
  std::optional<ConvertChoice> choice;
  std::optional<ComPortSettings> comPort;
};

TEST_F(StartupTest, TheLinkSpeedChangeAddressesTheDeviceAtItsSpeedThenAt19200) {
  ConvertDialogs dialogs;
  dialogs.comPort = ComPortSettings{9600, 'O'};
  Doc().m_context.dialogs = &dialogs;
  Host().profile.WriteProfileInt("CONFIG", "COMPort", 3);
  Doc().m_bDeviceInitialised = false;
  EXPECT_EQ(Doc().CMavrokDoc::ChangeLinkSpeed(), 0);  // the device has not reported again yet
  EXPECT_EQ(Events(), (std::vector<std::string>{"InitPort(3, 0, 9600, O, 32786)", "SendCommand(106, 19)",
                                                "InitPort(3, 0, 19200, N, 32786)", "ResetFirstNoConnection",
                                                "SendCommand(162)"}));
  EXPECT_FALSE(Doc().m_bChangingLinkSpeed);
  // the port does not open at the given speed: FALSE, the flag cleared
  Events().clear();
  Link().takenPort1 = true;
  EXPECT_EQ(Doc().CMavrokDoc::ChangeLinkSpeed(), 0);
  EXPECT_EQ(Events(), (std::vector<std::string>{"InitPort(3, 0, 9600, O, 32786)"}));
  EXPECT_FALSE(Doc().m_bChangingLinkSpeed);
  Doc().m_context.dialogs = &Dialogs();
}

TEST_F(StartupTest, ConvertMultipleConfigurationsPresetsTheProfilesAndConvertsTheChosenOnes) {
  ConvertDialogs convert;
  Doc().m_context.dialogs = &convert;
  struct Row {
    const char* name;
    std::string work;
    std::string expectedOld;
  };
  const Row rows[] = {
      {"WORK in another profile", "P3", "P3"},
      {"WORK in CURRENT's profile, other case", "p1", "P2"},
      {"WORK without a profile", "", "P2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    convert.requests.clear();
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      Doc().m_profileNames = {"p1", "P2", "P3"};
      Doc().m_cfgCurrent.SetProfileName("P1");
      Doc().m_cfgWork.SetProfileName(row.work);
    }
    Doc().OnCommand(kCmdConvertConfigurations);
    ASSERT_EQ(convert.requests.size(), 1u);
    EXPECT_EQ(convert.requests[0].newProfile, "P1");
    EXPECT_EQ(convert.requests[0].oldProfile, row.expectedOld);
    EXPECT_EQ(convert.requests[0].profiles, (std::vector<std::string>{"p1", "P2", "P3"}));
    EXPECT_EQ(convert.requests[0].programFolder, ProgramFolder());
  }
  // cancelled: nothing converted; "Convert": the chosen configurations, not quietly
  EXPECT_TRUE(Doc().conversions.empty());
  convert.choice = ConvertChoice{"P2", "P1", {"A", "B"}};
  Doc().OnCommand(kCmdConvertConfigurations);
  EXPECT_EQ(Doc().conversions, (std::vector<std::string>{"P2>P1 2"}));
  Doc().m_context.dialogs = &Dialogs();
}

}  // namespace
}  // namespace vyd::mainprogram::testing
