// FIG files on air, from the document to the ensemble provider and back: the real document
// (its reconfiguration thread, its conformity check, its FIG file commands) on the real
// control-file core on a private bus (with the real controller, profile database and MCI
// configuration server) and the ensemble-provider simulator tovaly as a program of its own
// at the other end of the STI-C link. What reaches the ensemble provider is read from the
// simulator's output file, each line with its time. The device side is a link that records
// the switch telegram with its time; the FIG files' way does not pass the device.
//
// A static FIG file (STAT) and a conditional one (COND) of configuration Alpha are made
// CURRENT by an as-soon-as-possible reconfiguration; the main window shows what the
// document holds (pictures mainprogram_onair_current.png and
// mainprogram_onair_current_off.png in the build folder).
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/QtText.h"
#include "core/testing/CoreClient.h"
#include "mainprogram/config/tests/ChannelTestHost.h"
#include "mainprogram/program/KestrinClient.h"
#include "mainprogram/program/ProgramAdapters.h"
#include "mainprogram/ui/shell/MavrokView.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/DialogDriver.h"
#include "platform/winmsg/MessageLoop.h"
#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::mainprogram::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWaitMs = 90000;

// The profile the ensemble provider grants (as the station's simulator settings give it),
// known to the profile database under the name P1.
const std::vector<std::string> kProfile = {
    "RESOURC DEF 7;",          "CHANCAP DEF MSC 864;",      "CHANCAP DEF FIC 1000;",
    "IDALLOC DEF SUB 0 3F;",   "IDALLOC DEF SC 1 FF;",      "IDALLOC DEF FIDC 0 3;",
    "IDALLOC DEF PS D100 D1FF;", "IDALLOC DEF DS E0D00001 E0D000FF;", "RESOURC END;"};

bool PumpUntil(const std::function<bool()>& done, uint32_t ms = kWaitMs) {
  platform::WaitOptions options;
  options.recheckMs = 20;
  platform::WaitPumping(done, ms, options);
  return done();
}

// The device link: the switch telegram with the wall-clock time it left at.
class SwitchRecorder final : public IDeviceLink {
 public:
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  int SendCommand(unsigned code, const void*) override {
    if (code == SM_SMUX_RECONFIG) {
      std::lock_guard<std::mutex> g(lock_);
      switches_.push_back(platform::DefaultClock().UnixTimeMs());
    }
    return 1;
  }
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }
  std::vector<int64_t> Switches() {
    std::lock_guard<std::mutex> g(lock_);
    return switches_;
  }

 private:
  std::mutex lock_;
  std::vector<int64_t> switches_;
};

// The document as the program runs it; only the machine's clock is never set.
class OnAirDoc final : public CMavrokDoc {
 public:
  explicit OnAirDoc(const Context& context) : CMavrokDoc(context) {
    m_setSystemClock = [](const timespec&) {
      errno = EPERM;
      return -1;
    };
  }
  ~OnAirDoc() override {
    m_bRunning = false;
    m_evShutdown.Set();
    JoinReconfigThread(20000);
  }
};

// A line of the simulator's output file: the time of the day in milliseconds, and the
// message with its direction ("-> " reached the simulator, "<- " is its answer).
struct TovalyLine {
  int64_t ms;
  std::string text;
};

// One private bus for the whole test program: the document's profile database client is
// made on the process's own connection to the session bus, as in the program, and that
// connection stays on the first bus.
class OnAir;
class BusEnvironment final : public ::testing::Environment {
 public:
  void TearDown() override;
};
const ::testing::Environment* const kBusEnvironment = ::testing::AddGlobalTestEnvironment(new BusEnvironment);

class OnAir : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "mavrokonair_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    platform::QtMessagePump::Install();
  }

  void SetUp() override {
    if (!bus) {
      bus = std::make_unique<vyd::testing::PrivateBus>();
      ASSERT_TRUE(bus->Running()) << bus->Failure();
      holder = std::make_unique<core::testing::CoreHolder>();
      ASSERT_TRUE(holder->Held()) << bus->Output();
      ASSERT_EQ(holder->Runtime().CreateInstance("com.vandrel.Kestrin", &kestrin), platform::S_OK) << bus->Output();
      std::string block;
      for (const std::string& line : kProfile) block += (block.empty() ? "" : "\n") + line;
      ASSERT_EQ(kestrin->InsertProfile("P1", block), platform::S_OK);
    }
    ASSERT_TRUE(holder && holder->Held());
    StartTovaly();

    host = std::make_unique<BasicDocHost<OnAirDoc>>(nullptr, true, &dialogs);
    Doc().m_context.deviceLink = &device;
    kestrinClient = CreateKestrinClient();
    ASSERT_TRUE(kestrinClient);
    Doc().m_pKestrin = kestrinClient.get();
    Doc().m_log.SwitchOn();
    // an as-soon-as-possible reconfiguration switches 6 s ahead, the device 2 s before
    Doc().m_scheduler.SetKorvaTime(2);
    Doc().m_scheduler.SetAsapTime(4);
    ASSERT_TRUE(PumpUntil([] { return static_cast<bool>(platform::FindWindow(kCommandHandlerTitle)); }))
        << bus->Output();
    // the simulator's ports: the service provider one above the ensemble provider
    Doc().m_nEpId = 256;
    Doc().m_nSppId = 257;
    ASSERT_TRUE(Doc().StartCommandHandler(5));
    ASSERT_TRUE(Doc().SendConnect(true)) << bus->Output() << TovalyText();
    ASSERT_TRUE(Doc().IsCommandHandlerConnected());
    Doc().RequestCounter(true);
    Doc().CheckSystemConformity(true, nullptr, false);
    ASSERT_TRUE(Doc().m_bProfileAccepted) << TovalyText();
    EXPECT_EQ(Doc().m_strCurrentProfile, "P1");
    // the scheduler runs, as the operator switches it on
    Doc().m_scheduler.Start(false, "");
  }

  void TearDown() override {
    if (host) {
      Doc().m_bRunning = false;
      Doc().m_evShutdown.Set();
      PumpUntil([&] { return !Doc().IsReconfigThreadRunning(); }, 20000);
    }
    host.reset();
    kestrinClient.reset();
    StopTovaly();
  }

  OnAirDoc& Doc() { return *host->doc; }

 public:
  static void EndBus() {
    kestrin.reset();
    holder.reset();
    bus.reset();
  }

 protected:

  fs::path TovalyHome() const { return vyd::testing::SandboxFolder() / "station" / "tovaly"; }
  fs::path TovalyOutput() const { return TovalyHome() / "tovaly.txt"; }

  void StartTovaly() {
    fs::create_directories(TovalyHome());
    std::string ini = Format("[Command Handler]\r\nMCIStore=4\r\nFIGFileStore=%d\r\nOutputFile=", figStore) +
                      TovalyOutput().string() +
                      "\r\n\r\n[Provider Profile]\r\n";
    for (size_t i = 0; i < kProfile.size(); ++i) ini += Format("RES%zu=%s\r\n", i, kProfile[i].c_str());
    std::ofstream(TovalyHome() / "Tovaly.ini", std::ios::binary) << ini;
    const char* bin = std::getenv("VYD_BIN_DIR");
    ASSERT_TRUE(bin);
    tovaly = std::make_unique<vyd::testing::ChildProcess>(
        (fs::path(bin) / "tovaly").string(), std::vector<std::string>{},
        std::vector<std::string>{"VYD_HOME=" + TovalyHome().string(), "DBUS_SESSION_BUS_ADDRESS=" + bus->Address()});
    ASSERT_TRUE(tovaly->Started());
    ASSERT_TRUE(PumpUntil([] { return static_cast<bool>(platform::FindWindow("RO Rovedoriz")); }));
  }
  void StopTovaly() {
    if (!tovaly) return;
    if (const platform::WindowHandle w = platform::FindWindow("RO Rovedoriz")) platform::PostMessage(w, platform::WM_CLOSE);
    std::optional<int> status;
    PumpUntil([&] { return (status = tovaly->Wait(0)).has_value(); }, 20000);
    if (!status) tovaly->Kill(SIGKILL);
    tovaly.reset();
  }

  // The document's protocol file of the day.
  std::string ProtocolText() {
    std::ifstream in(host->doc->m_log.PathOf(std::time(nullptr)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string TovalyText() const {
    std::ifstream in(TovalyOutput(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<TovalyLine> TovalyLines() const {
    std::vector<TovalyLine> out;
    std::ifstream in(TovalyOutput(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      int h = 0, m = 0, s = 0, ms = 0, n = 0;
      if (std::sscanf(line.c_str(), "%d:%d:%d.%d %n", &h, &m, &s, &ms, &n) != 4) continue;
      out.push_back({((h * 60 + m) * 60 + s) * 1000LL + ms, line.substr(static_cast<size_t>(n))});
    }
    return out;
  }
  // The lines that reached the simulator and begin with the text.
  std::vector<TovalyLine> Received(const std::string& begin) const {
    std::vector<TovalyLine> out;
    for (const TovalyLine& l : TovalyLines())
      if (l.text.rfind("-> " + begin, 0) == 0) out.push_back(l);
    return out;
  }
  // The simulator's answers that begin with the text.
  std::vector<TovalyLine> Answered(const std::string& begin) const {
    std::vector<TovalyLine> out;
    for (const TovalyLine& l : TovalyLines())
      if (l.text.rfind("<- " + begin, 0) == 0) out.push_back(l);
    return out;
  }
  // The simulator's refusals of the given kind ("FIGFILE", "CONFDEF") of stored data: the
  // start-up's question for the ensemble-global FIG file, which the simulator does not
  // keep, is none.
  std::vector<TovalyLine> Refused(const std::string& kind) const {
    std::vector<TovalyLine> out;
    for (const TovalyLine& l : Answered(kind + " ERR"))
      if (l.text.find("EnsGlobFigs_All") == std::string::npos) out.push_back(l);
    return out;
  }
  // How often the document's protocol file records the start of a system check.
  size_t SystemChecks() {
    const std::string text = ProtocolText();
    size_t count = 0;
    for (size_t at = text.find("Check system conformity"); at != std::string::npos;
         at = text.find("Check system conformity", at + 1))
      ++count;
    return count;
  }
  // Everything the document has sent so far has reached the simulator: the document's
  // list request, sent last, has.
  void AllSent() {
    platform::PumpMessages();
    const size_t before = Received("FIGNAME INF").size();
    Doc().RequestFigFileInfo("");
    ASSERT_TRUE(PumpUntil([&] { return Received("FIGNAME INF").size() > before; })) << TovalyText();
    platform::PumpMessages();
  }

  // A configuration file of profile P1, written by the document (the core completes it).
  void WriteConfiguration(const std::string& name, const std::vector<CFIGFileData>& figs) {
    CConfiguration c;
    c.SetName(name);
    c.SetProfileName("P1");
    CStreamData s;
    s.SetName("Radio1");
    s.SetId(1);
    s.SetType(0);
    s.SetRate(96);
    c.GetStreamList().push_back(s);
    c.GetMCIData().GetTextRef() = "CONFDEF DEF " + name +
                                  " 1 0 1 1 0;\nSUBCHAN DEF 1 L 0 2 96;\nCMPNENT DEF 5 A 100 1 0 N;\n"
                                  "SERVICE DEF D101 0 0 1 N 5;\nCONFDEF END;";
    c.GetFigFileList() = figs;
    ASSERT_TRUE(Doc().SaveConfigFile(ProgramFolder() + "P1/" + name + ".MKC", false, c, false, false));
  }
  static CFIGFileData Fig(const std::string& name, uint8_t type, int bps) {
    CFIGFileData f;
    f.SetFigText("FIGFILE DEF " + name + " 1;\r\nFIGFILE REC 0102;\r\nFIGFILE END;");
    f.SetName(name);
    f.SetType(type);
    f.SetFigBps(bps);
    if (type == kFigFileConditional) f.SetCondition(0x05);
    return f;
  }

  // Makes the configuration CURRENT by an as-soon-as-possible item with these FIG files,
  // as the scheduler would, and waits for the end of the reconfiguration.
  void Reconfigure(const std::string& name, const std::vector<CFIGFileData>& figs) {
    CSchedulerData item;
    item.SetConfigName(name);
    item.SetItemName(name);
    item.SetProfileName("P1");
    for (const CFIGFileData& f : figs) {
      CFIGFileData entry;
      entry.SetName(f.GetName());
      entry.SetType(f.GetType());
      item.GetFigFiles().push_back(entry);
    }
    const std::time_t at = std::time(nullptr) + 10;
    std::tm tm{};
    localtime_r(&at, &tm);
    item.SetTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
    item.SetDate(tm.tm_mon + 1, tm.tm_mday);
    item.SetAsap(true);
    Doc().TryReconfigurationAt(item);
    ASSERT_TRUE(PumpUntil([&] { return Doc().IsReconfigThreadRunning(); }, 5000));
    WaitForTheReconfiguration(name);
  }
  void WaitForTheReconfiguration(const std::string& name) {
    ASSERT_TRUE(PumpUntil([&] {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      return !Doc().IsReconfigThreadRunning() && Doc().m_cfgCurrent.GetName() == name;
    })) << TovalyText();
    AllSent();
  }
  std::string Stored(const std::string& fig) {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    return Doc().m_idMap.FormatIdName(Doc().m_cfgCurrent.GetId(), fig, Doc().m_cfgCurrent.GetProfileId());
  }
  const CFIGFileData CurrentFig(const std::string& fig) {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    const CFIGFileData* f = Doc().m_cfgCurrent.FindFigFile(fig);
    return f ? *f : CFIGFileData();
  }

  // Alpha on air: STAT runs, COND is stored and switched on by its condition.
  void AlphaOnAir() {
    WriteConfiguration("Alpha", {Fig("STAT", kFigFileStatic, 200), Fig("COND", kFigFileConditional, 100)});
    Reconfigure("Alpha", {Fig("STAT", kFigFileStatic, 200), Fig("COND", kFigFileConditional, 100)});
    ASSERT_EQ(Doc().ToggleConditionalFigs(0x05, false), 1);
    AllSent();
    ASSERT_TRUE(CurrentFig("COND").RunsNow());
  }

  // the room of the simulator's FIG file store
  int figStore = 8;
  static inline std::unique_ptr<vyd::testing::PrivateBus> bus;
  static inline std::unique_ptr<core::testing::CoreHolder> holder;
  static inline std::shared_ptr<profiles::IKestrin> kestrin;
  std::unique_ptr<vyd::testing::ChildProcess> tovaly;
  FakeDialogs dialogs;
  SwitchRecorder device;
  std::unique_ptr<IKestrin> kestrinClient;
  std::unique_ptr<BasicDocHost<OnAirDoc>> host;
};

void BusEnvironment::TearDown() { OnAir::EndBus(); }

// The switch time of the configuration's reconfiguration request (its time of the day in
// milliseconds), or -1.
int64_t SwitchTimeOf(const std::vector<TovalyLine>& requests, const std::string& storedName) {
  for (const TovalyLine& l : requests) {
    int h = 0, m = 0, s = 0;
    const std::string head = "-> RCONFIG REQ " + storedName + " ";
    if (l.text.rfind(head, 0) == 0 && std::sscanf(l.text.c_str() + head.size(), "%d:%d:%d", &h, &m, &s) == 3)
      return ((h * 60 + m) * 60 + s) * 1000LL;
  }
  return -1;
}

// The clean-up after a reconfiguration (and on the operator's request) keeps what belongs
// to CURRENT's broadcast: the static FIG file that runs, and the conditional one while its
// condition keeps it off. The condition switches the conditional one on and off with
// ACTIVATE and DEACTIVATE of the file stored once.
TEST_F(OnAir, TheFigFilesOfTheBroadcastStayStoredWhileTheConditionSwitchesTheConditionalOne) {
  WriteConfiguration("Alpha", {Fig("STAT", kFigFileStatic, 200), Fig("COND", kFigFileConditional, 100)});
  Reconfigure("Alpha", {Fig("STAT", kFigFileStatic, 200), Fig("COND", kFigFileConditional, 100)});
  const std::string stat = Stored("STAT"), cond = Stored("COND");
  EXPECT_EQ(Received("FIGFILE DEF " + stat).size(), 1u) << TovalyText();
  EXPECT_EQ(Received("FIGFILE DEF " + cond).size(), 1u);
  EXPECT_EQ(Received("FIGFILE SEL " + stat).size(), 1u);
  EXPECT_TRUE(Received("FIGFILE SEL " + cond).empty()) << "the condition is off";
  // the clean-up after the switch deleted nothing of the broadcast
  EXPECT_TRUE(Received("FIGFILE DEL").empty()) << TovalyText();
  EXPECT_TRUE(CurrentFig("STAT").RunsNow());
  EXPECT_TRUE(CurrentFig("COND").BelongsToBroadcast());
  EXPECT_FALSE(CurrentFig("COND").RunsNow());
  // the FIC capacity of profile P1, as the profile database gives it
  EXPECT_EQ(Doc().m_cfgCurrent.GetFicCapacity(), 1000);

  struct Step {
    const char* what;
    bool runs;
    size_t selects, deselects;
  };
  const Step steps[] = {{"switched on", true, 1, 0}, {"switched off", false, 1, 1}, {"switched on again", true, 2, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_EQ(Doc().ToggleConditionalFigs(0x05, false), 1);
    // the clean-up as the reconfiguration thread asks for it
    host->Post(kCmdDeleteUnusedStuff);
    AllSent();
    EXPECT_EQ(CurrentFig("COND").RunsNow(), step.runs);
    EXPECT_EQ(Received("FIGFILE SEL " + cond).size(), step.selects) << TovalyText();
    EXPECT_EQ(Received("FIGFILE DES " + cond).size(), step.deselects);
    EXPECT_EQ(Received("FIGFILE DEF " + cond).size(), 1u) << "stored once";
    EXPECT_TRUE(Received("FIGFILE DEL").empty());
    EXPECT_TRUE(Received("FIGFILE ERR").empty());
  }
}

// The link to the ensemble provider goes and comes back with a provider that lost its
// stores: the conformity check stores both FIG files again and activates both, the
// conditional one being switched on.
TEST_F(OnAir, AfterALinkLossTheConformityCheckStoresAndActivatesBothAgain) {
  AlphaOnAir();
  const std::string stat = Stored("STAT"), cond = Stored("COND");
  const size_t checksBefore = SystemChecks();
  StopTovaly();
  std::error_code ec;
  fs::remove(TovalyOutput(), ec);
  StartTovaly();
  // the device reports the service provider's id again once the link to the ensemble
  // provider is back: the document connects again and checks the conformity
  Doc().m_bConnectPending = true;
  const uint8_t sppId[kDeviceBufferSize] = {0x01, 0x01};
  Doc().DispatchDeviceMessage(SM_SET_SPP_ID, sppId);
  ASSERT_TRUE(PumpUntil([&] { return !Received("RCONFIG REQ").empty(); })) << TovalyText() << ProtocolText();
  ASSERT_TRUE(PumpUntil([&] { return !Doc().IsReconfigThreadRunning(); })) << TovalyText();
  AllSent();
  EXPECT_EQ(Received("FIGFILE DEF " + stat).size(), 1u) << TovalyText();
  EXPECT_EQ(Received("FIGFILE DEF " + cond).size(), 1u);
  EXPECT_EQ(Received("FIGFILE SEL " + stat).size(), 1u);
  EXPECT_EQ(Received("FIGFILE SEL " + cond).size(), 1u);
  EXPECT_TRUE(Received("FIGFILE DEL").empty()) << TovalyText() << ProtocolText();
  EXPECT_TRUE(CurrentFig("STAT").RunsNow());
  EXPECT_TRUE(CurrentFig("COND").RunsNow());
  // the core's CONNECT answer during the return starts no second check
  EXPECT_EQ(SystemChecks() - checksBefore, 1u) << ProtocolText();
}

// The name a line of the simulator stores under: the word after the head ("CONFDEF DEF ").
std::string StoredNameIn(const std::vector<TovalyLine>& lines, const std::string& head) {
  if (lines.empty()) return {};
  const std::string rest = lines.front().text.substr(3 + head.size());
  return rest.substr(0, rest.find_first_of(" ;"));
}

// The ensemble provider goes after the reconfiguration stored Alpha for it and before it
// answered the request: the item says that no answer came, the maps forget what was stored
// for the lost provider (a provider that comes back holds none of it), and the operator
// reads that the STI-C link is lost, not a bare internal error.
TEST_F(OnAir, AReconfigurationThatLosesTheEnsembleProviderSaysSoAndKeepsOnlyWhatWasAnswered) {
  WriteConfiguration("Alpha", {Fig("STAT", kFigFileStatic, 200)});
  // within the store time: stored at once, the request 9 s later
  Doc().m_scheduler.SetMaxMciTime(129);
  CSchedulerData item;
  item.SetConfigName("Alpha");
  item.SetItemName("Alpha");
  item.SetProfileName("P1");
  CFIGFileData entry;
  entry.SetName("STAT");
  entry.SetType(kFigFileStatic);
  item.GetFigFiles().push_back(entry);
  const std::time_t at = std::time(nullptr) + 128;
  std::tm tm{};
  localtime_r(&at, &tm);
  item.SetTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
  item.SetDate(tm.tm_mon + 1, tm.tm_mday);
  Doc().TryReconfigurationAt(item);
  ASSERT_TRUE(PumpUntil([&] { return !Received("FIGFILE DEF ").empty() && !Received("CONFDEF DEF ").empty(); }, 30000))
      << TovalyText() << ProtocolText();
  AllSent();
  ASSERT_TRUE(Received("RCONFIG REQ").empty()) << "the request is still to come";
  const std::string mci = StoredNameIn(Received("CONFDEF DEF "), "CONFDEF DEF ");
  const std::string fig = StoredNameIn(Received("FIGFILE DEF "), "FIGFILE DEF ");
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    ASSERT_TRUE(Doc().m_mciMap.Contains(mci)) << mci;
    ASSERT_TRUE(Doc().m_ffMap.Contains(fig)) << fig;
  }
  tovaly->Kill(SIGKILL);
  PumpUntil([&] { return tovaly->Wait(0).has_value(); }, 10000);
  tovaly.reset();

  ASSERT_TRUE(PumpUntil([&] { return !Doc().IsReconfigThreadRunning(); }, 60000)) << ProtocolText();
  platform::PumpMessages();
  EXPECT_FALSE(Doc().IsCommandHandlerConnected());
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    EXPECT_FALSE(Doc().m_mciMap.Contains(mci));
    EXPECT_FALSE(Doc().m_ffMap.Contains(fig));
    CScheduler::Position last = Doc().m_scheduler.GetLastItemPosition();
    ASSERT_TRUE(last);
    EXPECT_EQ(Doc().m_scheduler.GetItemAt(last).GetState(), kStateNoAckFromEP);
  }
  const std::string protocol = ProtocolText();
  EXPECT_NE(protocol.find(platform::FormatString(kMsgReconfigLinkLost, {"Alpha"})), std::string::npos) << protocol;
  EXPECT_NE(protocol.find("The maps no longer name"), std::string::npos);
  EXPECT_EQ(std::count(dialogs.errors.begin(), dialogs.errors.end(), std::string(kMsgEpLinkBroken)), 1)
      << "told once of the loss";
  for (const std::string& e : dialogs.errors) EXPECT_EQ(e.rfind("Internal VYD error", 0), std::string::npos) << e;
}

// Nothing runs when the ensemble provider goes: the next request (the counter's, as its
// timer sends it) finds the link lost and the operator is told once; the core opens the
// link again by itself when the provider is back, and the status bar and the protocol say so.
TEST_F(OnAir, AnIdleLinkLostIsToldAtTheNextRequestAndItsReturnToo) {
  tovaly->Kill(SIGKILL);
  PumpUntil([&] { return tovaly->Wait(0).has_value(); }, 10000);
  tovaly.reset();
  EXPECT_FALSE(Doc().RequestCounter(true));
  ASSERT_TRUE(PumpUntil([&] { return !Doc().IsCommandHandlerConnected(); }, 30000)) << ProtocolText();
  ASSERT_TRUE(PumpUntil([&] { return !dialogs.errors.empty(); }, 10000));
  EXPECT_EQ(dialogs.errors.front(), kMsgEpLinkBroken);
  EXPECT_EQ(host->views.statusText, kMsgEpLinkBroken);
  // a second request while the link is down names the link
  EXPECT_FALSE(Doc().RequestCounter(true));
  platform::PumpMessages();
  EXPECT_EQ(std::count(dialogs.errors.begin(), dialogs.errors.end(), std::string(kMsgEpLinkBroken)), 1);
  for (const std::string& e : dialogs.errors) EXPECT_EQ(e.rfind("Internal VYD error", 0), std::string::npos) << e;

  StartTovaly();
  ASSERT_TRUE(PumpUntil([&] { return Doc().IsCommandHandlerConnected(); })) << ProtocolText();
  PumpUntil([&] { return ProtocolText().find(kMsgEpLinkBack) != std::string::npos; }, 10000);
  EXPECT_NE(ProtocolText().find(kMsgEpLinkBack), std::string::npos);
  EXPECT_TRUE(Doc().RequestCounter(true));
}

// Alpha made CURRENT again with another list of FIG files: the MCI stored under CURRENT's
// name no longer matches, so the configuration is stored under new ids beside the one on
// air; the switch goes to the new name, the names of the old ids go after it, and CURRENT
// carries the new ids.
TEST_F(OnAir, ReconfiguringToTheConfigurationOnAirWithOtherFigFilesStoresItUnderNewIds) {
  AlphaOnAir();
  std::string oldName;
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    oldName = Doc().m_cfgCurrent.GetIdName();
  }
  const std::string oldStat = Stored("STAT"), oldCond = Stored("COND");
  const std::vector<CFIGFileData> figs = {Fig("STAT", kFigFileStatic, 200), Fig("COND", kFigFileConditional, 100),
                                          Fig("EXTRA", kFigFileStatic, 50)};
  WriteConfiguration("Alpha", figs);
  Reconfigure("Alpha", figs);
  std::string newName;
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    newName = Doc().m_cfgCurrent.GetIdName();
    EXPECT_TRUE(Doc().m_mciMap.Contains(newName));
    EXPECT_FALSE(Doc().m_mciMap.Contains(oldName)) << "the old ids' MCI is gone";
  }
  EXPECT_NE(newName, oldName);
  EXPECT_EQ(CfgIdMng::StripIdPrefix(newName), "Alpha");
  EXPECT_FALSE(Doc().m_bRekeyed.load());
  const int64_t switchAt = SwitchTimeOf(Received("RCONFIG REQ"), newName);
  ASSERT_GE(switchAt, 0) << TovalyText();
  for (const char* fig : {"STAT", "EXTRA"}) {
    SCOPED_TRACE(fig);
    const std::vector<TovalyLine> stores = Received("FIGFILE DEF " + Stored(fig));
    ASSERT_EQ(stores.size(), 1u) << TovalyText();
    EXPECT_LT(stores[0].ms, switchAt);
    EXPECT_EQ(Received("FIGFILE SEL " + Stored(fig)).size(), 1u) << TovalyText();
    EXPECT_TRUE(CurrentFig(fig).RunsNow());
  }
  for (const std::string& gone : {oldStat, oldCond}) {
    SCOPED_TRACE(gone);
    const std::vector<TovalyLine> deletes = Received("FIGFILE DEL " + gone);
    ASSERT_EQ(deletes.size(), 1u) << TovalyText();
    EXPECT_GE(deletes[0].ms, switchAt);
  }
  EXPECT_TRUE(Refused("FIGFILE").empty()) << TovalyText();
  EXPECT_TRUE(Refused("CONFDEF").empty()) << TovalyText();
}

class OnAirSmallStore : public OnAir {
 protected:
  OnAirSmallStore() { figStore = 3; }
};

// A reconfiguration to a configuration without them: Alpha's FIG files stay on air until
// the switch and are deleted after it; the new configuration's FIG file that finds no room
// before the switch is stored after it.
TEST_F(OnAirSmallStore, AReconfigurationThatDropsTheStaticFileDeletesItAfterTheSwitch) {
  AlphaOnAir();
  const std::string stat = Stored("STAT"), cond = Stored("COND");
  WriteConfiguration("Gamma", {Fig("NEWS", kFigFileStatic, 300), Fig("MORE", kFigFileStatic, 50)});
  Reconfigure("Gamma", {Fig("NEWS", kFigFileStatic, 300), Fig("MORE", kFigFileStatic, 50)});
  const std::string news = Stored("NEWS"), more = Stored("MORE");
  const int64_t switchAt = SwitchTimeOf(Received("RCONFIG REQ"), Doc().m_cfgCurrent.GetIdName());
  ASSERT_GE(switchAt, 0) << TovalyText();
  for (const std::string& gone : {stat, cond}) {
    SCOPED_TRACE(gone);
    const std::vector<TovalyLine> deletes = Received("FIGFILE DEL " + gone);
    ASSERT_EQ(deletes.size(), 1u) << TovalyText();
    EXPECT_GE(deletes[0].ms, switchAt) << TovalyText();
  }
  // the FIG file without room before the switch comes after it
  const std::vector<TovalyLine> stores = Received("FIGFILE DEF " + more);
  ASSERT_EQ(stores.size(), 1u) << TovalyText();
  EXPECT_GE(stores[0].ms, switchAt);
  EXPECT_LT(Received("FIGFILE DEF " + news).at(0).ms, switchAt);
  EXPECT_TRUE(Received("FIGFILE ERR").empty()) << TovalyText();
  EXPECT_TRUE(CurrentFig("NEWS").RunsNow());
  EXPECT_TRUE(CurrentFig("MORE").RunsNow());
  // the device switched at its time before the switch
  ASSERT_EQ(device.Switches().size(), 2u);
  const int64_t deviceAt = device.Switches().back() % (24 * 3600 * 1000LL);
  EXPECT_LT(deviceAt, switchAt);
}

// A configuration with more FIG files than the multiplexer's store holds: the one that
// finds no room even after the switch has freed Alpha's is held back (neither stored nor
// activated, and off in CURRENT), the others are stored and run.
TEST_F(OnAirSmallStore, AFigFileThatFindsNoRoomEvenAfterTheSwitchIsHeldBack) {
  AlphaOnAir();
  const std::vector<CFIGFileData> figs = {Fig("D1", kFigFileStatic, 50), Fig("D2", kFigFileStatic, 50),
                                          Fig("D3", kFigFileStatic, 50), Fig("D4", kFigFileStatic, 50)};
  WriteConfiguration("Delta", figs);
  Reconfigure("Delta", figs);
  const int64_t switchAt = SwitchTimeOf(Received("RCONFIG REQ"), Doc().m_cfgCurrent.GetIdName());
  ASSERT_GE(switchAt, 0) << TovalyText();
  for (const char* fig : {"D1", "D2", "D3"}) {
    SCOPED_TRACE(fig);
    EXPECT_EQ(Received("FIGFILE DEF " + Stored(fig)).size(), 1u) << TovalyText();
    EXPECT_EQ(Received("FIGFILE SEL " + Stored(fig)).size(), 1u) << TovalyText();
    EXPECT_TRUE(CurrentFig(fig).RunsNow());
  }
  EXPECT_LT(Received("FIGFILE DEF " + Stored("D1")).at(0).ms, switchAt);
  EXPECT_TRUE(Received("FIGFILE DEF " + Stored("D4")).empty()) << TovalyText();
  EXPECT_TRUE(Received("FIGFILE SEL " + Stored("D4")).empty()) << TovalyText();
  EXPECT_FALSE(CurrentFig("D4").RunsNow());
  EXPECT_TRUE(Refused("FIGFILE").empty()) << TovalyText();
  EXPECT_NE(ProtocolText().find("FIG file D4 is not stored"), std::string::npos) << ProtocolText();
}

// The main window on the document with Alpha on air: both FIG files run and take their
// FIC rate from the profile's 1000 bytes/s; the conditional one switched off shows "off"
// and gives its rate back.
TEST_F(OnAir, TheMainWindowShowsWhatRunsNow) {
  AlphaOnAir();
  CDocUiAdapter adapter(Doc(), host->views);
  CMavrokView::Context context;
  context.document = &adapter;
  context.deviceLink = &device;
  context.enableMainWindow = [](bool) {};
  context.postToMainWindow = [](int) {};
  context.postToView = [](int) {};
  context.initialConfigSwitch = [] { return false; };
  CMavrokView view(context);
  view.OnInitialUpdate();
  view.resize(900, 700);
  view.show();
  Doc().OnViewCurrentConfig();
  struct Look {
    const char* picture;
    std::map<std::string, std::string> states;
    const char* fic;
  };
  const std::string stat = Stored("STAT"), cond = Stored("COND");
  const Look looks[] = {
      {"mainprogram_onair_current.png", {{stat, "running"}, {cond, "running"}}, "700 from 1000 Bytes/s"},
      {"mainprogram_onair_current_off.png", {{stat, "running"}, {cond, "off"}}, "800 from 1000 Bytes/s"},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.picture);
    if (&look != &looks[0]) {
      ASSERT_EQ(Doc().ToggleConditionalFigs(0x05, false), 1);
      AllSent();
    }
    view.OnUpdate(nullptr, 0, nullptr);
    QApplication::processEvents();
    QListWidget* list = view.FigList();
    std::map<std::string, std::string> states;
    for (int i = 0; i < list->count(); ++i) {
      const QStringList fields = list->item(i)->text().split('\t');
      ASSERT_GE(fields.size(), 3);
      states[FromQString(fields[0])] = FromQString(fields[2]);
    }
    EXPECT_EQ(states, look.states);
    EXPECT_EQ(platform::driver::Text(&view, IDC_FREE_FIC), look.fic);
    EXPECT_TRUE(view.grab().save(QString::fromStdString((fs::path(PICTURE_FOLDER) / look.picture).string()), "PNG"));
  }
}

}  // namespace
}  // namespace vyd::mainprogram::testing
