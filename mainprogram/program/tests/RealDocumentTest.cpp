// The windows on the real document: the adapter CDocUiAdapter over the document as the
// program runs it, started as the program starts it (OnNewDocument), on the real
// control-file core on a private bus (controller, profile database, MCI configuration
// server), with the ensemble-provider simulator tovaly at the other end of the STI-C link,
// the FIG-encoding program nelo, and the KORVA emulator's device behind the real device
// link library libkelvra.so on a pseudo-terminal. The device answers the SPP id that the
// start-up sends it, and that answer connects the link to the ensemble provider.
//
// The adapter's answers, the System Status panel and the main view on a two-way and a
// one-way link (the link state the view reports is read from the telegram the emulated
// device received), what the adapter says the document is doing, and the stored-items
// dialog after the core listed what the ensemble multiplexer stores. Saves the pictures
// mainprogram_realdoc_*.png in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/QtText.h"
#include "core/testing/CoreClient.h"
#include "mainprogram/config/LabelData.h"
#include "mainprogram/config/tests/ChannelTestHost.h"
#include "mainprogram/program/KestrinClient.h"
#include "mainprogram/program/ProgramAdapters.h"
#include "mainprogram/ui/controls/GroupCheckBox.h"
#include "mainprogram/ui/controls/LedStatic.h"
#include "mainprogram/ui/dialogs/SystemStatusDlg.h"
#include "mainprogram/ui/dialogs/ZudeDialogs.h"
#include "mainprogram/ui/shell/DeviceLinkLibrary.h"
#include "mainprogram/ui/shell/MavrokView.h"
#include "platform/IniFile.h"
#include "platform/ScriptedMessageService.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/DialogDriver.h"
#include "platform/winmsg/MessageLoop.h"
#include "profiles/profile/ProfileInterfaces.h"
#include "tools/korva-emulator/KorvaEmulator.h"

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

// The document as the program runs it; only the machine's clock is never set.
class RealDoc final : public CMavrokDoc {
 public:
  explicit RealDoc(const Context& context) : CMavrokDoc(context) {
    m_setSystemClock = [](const timespec&) {
      errno = EPERM;
      return -1;
    };
  }
  ~RealDoc() override {
    m_bRunning = false;
    m_evShutdown.Set();
    JoinReconfigThread(20000);
  }
};

// One private bus for the whole test program: the document's profile database client is
// made on the process's own connection to the session bus, which stays on the first bus.
class BusEnvironment final : public ::testing::Environment {
 public:
  void TearDown() override;
};
const ::testing::Environment* const kBusEnvironment = ::testing::AddGlobalTestEnvironment(new BusEnvironment);

// The outline of a tree of the stored-items dialog, one item a line, indented by its
// depth, a bold item marked with " *".
std::string Outline(QTreeWidgetItem* item, int depth) {
  std::string out = std::string(static_cast<size_t>(depth) * 2, ' ') + FromQString(item->text(0)) +
                    (item->font(0).bold() ? " *" : "") + "\n";
  for (int i = 0; i < item->childCount(); ++i) out += Outline(item->child(i), depth + 1);
  return out;
}

class RealDocument : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "mavrokrealdoc_tests";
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
    // no map, configuration or settings file of an earlier test
    for (const char* f : {"IDMAP.BIN", "MCIMAP.BIN", "FFMAP.BIN", "CURRENT.MKC", "standard.mcf", "neloimport.fst"})
      fs::remove(ProgramFolder() + f);
    StartTovaly();

    // one KORVA device on a pseudo-terminal; its port becomes COM1 in Kelvra.ini
    std::string error;
    ASSERT_TRUE(emulator.Start(1, &error)) << error;
    ASSERT_TRUE(emulator.WritePortSettings());
    ASSERT_EQ(library.Load(KELVRA_LIBRARY_PATH, &error), CDeviceLinkLibrary::Result::Bound) << error;

    host = std::make_unique<BasicDocHost<RealDoc>>(nullptr, true, &dialogs);
    Doc().m_context.deviceLink = &library;
    // as the main frame does: no logs of the library, its notifications to the window
    // "Mavrok"
    EXPECT_EQ(library.SetDebugStatus(0, 0), 1);
    EXPECT_EQ(library.SetMessageTarget(host->window.Handle()), 1);
    kestrinClient = CreateKestrinClient();
    ASSERT_TRUE(kestrinClient);
    Doc().m_pKestrin = kestrinClient.get();
    Doc().m_log.SwitchOn();
    // an as-soon-as-possible reconfiguration switches 6 s ahead, the device 2 s before
    Doc().m_scheduler.SetKorvaTime(2);
    Doc().m_scheduler.SetAsapTime(4);
    // the simulator's ports: the service provider one above the ensemble provider
    Doc().m_nEpId = 256;
    Doc().m_nSppId = 257;
    adapter = std::make_unique<CDocUiAdapter>(Doc(), host->views);
    // the connection to the ensemble provider runs behind wait box 4
    dialogs.onWaitBox = [this](int slot) {
      if (slot == 4) busyWhileConnecting.push_back(adapter->IsBusy());
    };

    ASSERT_TRUE(PumpUntil([] { return static_cast<bool>(platform::FindWindow(kCommandHandlerTitle)); }))
        << bus->Output();
    PrepareStart();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Doc().OnNewDocument());
    // the device's answer to the SPP id connects the link to the ensemble provider
    ASSERT_TRUE(PumpUntil([&] {
      return Doc().IsCommandHandlerConnected() && Doc().IsDeviceConnected() && Doc().m_bProfileAccepted &&
             !Doc().m_bEpConnecting;
    })) << ProtocolText() << TovalyText() << bus->Output();
    ASSERT_FALSE(Doc().m_bConnectPending);
    EXPECT_EQ(Doc().m_strCurrentProfile, "P1");
  }

  // What the station holds before the program starts: the standard start finds no
  // configuration on air and no maps.
  virtual void PrepareStart() {}

  void TearDown() override {
    view.reset();
    panel.reset();
    if (host) {
      Doc().m_bRunning = false;
      Doc().m_evShutdown.Set();
      PumpUntil([&] { return !Doc().IsReconfigThreadRunning(); }, 20000);
    }
    if (library.IsLoaded()) {
      library.SetMessageTarget(platform::WindowHandle());
      library.DeinitPort();
      library.Free();
    }
    adapter.reset();
    host.reset();
    kestrinClient.reset();
    if (const platform::WindowHandle nelo = platform::FindWindow("Nelo")) {
      platform::PostMessage(nelo, platform::WM_CLOSE);
      PumpUntil([] { return !platform::FindWindow("Nelo"); }, 20000);
    }
    StopTovaly();
    emulator.Stop();
  }

 public:
  static void EndBus() {
    kestrin.reset();
    holder.reset();
    bus.reset();
  }

 protected:
  RealDoc& Doc() { return *host->doc; }

  fs::path TovalyHome() const { return vyd::testing::SandboxFolder() / "station" / "tovaly-realdoc"; }
  fs::path TovalyOutput() const { return TovalyHome() / "tovaly.txt"; }
  void StartTovaly() {
    fs::create_directories(TovalyHome());
    std::error_code ec;
    fs::remove(TovalyOutput(), ec);
    std::string ini = "[Command Handler]\r\nMCIStore=4\r\nFIGFileStore=8\r\nOutputFile=" + TovalyOutput().string() +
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

  std::string ProtocolText() {
    std::ifstream in(Doc().m_log.PathOf(std::time(nullptr)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string TovalyText() const {
    std::ifstream in(TovalyOutput(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The device is asked (as the document's own requests ask it) and its reply has been
  // handled: the reply sets the event flag.
  void AskTheDevice(unsigned code, int flag) {
    Doc().m_eventFlags.SetFlag(flag, false);
    ASSERT_EQ(library.SendCommand(code, nullptr), 1);
    ASSERT_TRUE(PumpUntil([&] { return Doc().m_eventFlags.IsFlagSet(flag); }, 20000)) << code;
  }
  // The station's standard settings of the device as the document reads them when it
  // works without its device (the Offline choice): the document's own file of the
  // settings, saved for a one-way link.
  void ReadStandardSettingsWithoutBackChannel() {
    const std::string path = ProgramFolder() + "standard.mcf";
    ASSERT_TRUE(Doc().SaveMultiplexerConfiguration(path));
    platform::IniFile ini(path);
    const int32_t uni = 1;
    ASSERT_TRUE(ini.WriteStruct("General", "Uni", &uni, sizeof uni));
    ASSERT_TRUE(Doc().LoadMultiplexerConfiguration(path, false));
  }
  // The link state (167) the main view's timer 6 sends, as the device received it.
  int LinkStateTheViewSends() {
    const size_t before = emulator.Device(1).History().size();
    view->OnViewTimer(kTimerLinkState);
    std::optional<int> state;
    PumpUntil(
        [&] {
          const std::vector<korva::Received> all = emulator.Device(1).History();
          for (size_t i = before; i < all.size(); ++i) {
            const korva::Bytes& t = all[i].telegram;
            if (t.size() > 7 && t[5] == 0x6C && t[6] == 167) state = t[7];
          }
          return state.has_value();
        },
        20000);
    return state.value_or(-1);
  }

  CMavrokView::Context ViewContext() {
    CMavrokView::Context context;
    context.document = adapter.get();
    context.commands = adapter.get();
    context.deviceLink = &library;
    context.enableMainWindow = [](bool) {};
    context.postToMainWindow = [](int) {};
    context.postToView = [](int) {};
    context.initialConfigSwitch = [] { return false; };
    return context;
  }
  // The main view after the document's start-up, as the program makes it.
  void OpenView() {
    view = std::make_unique<CMavrokView>(ViewContext());
    view->OnInitialUpdate();
    view->resize(900, 700);
    view->show();
    QApplication::processEvents();
  }
  void OpenPanel() {
    panel = std::make_unique<CSystemStatusDlg>(nullptr);
    panel->SetDocument(adapter.get());
    panel->show();
    panel->UpdateStatus();
    QApplication::processEvents();
  }
  // The operator's double click on the first line of the view's FIG file list (its Nelo
  // command).
  void DoubleClickFirstFigFile() {
    QListWidget* list = view->FigList();
    ASSERT_GE(list->count(), 1);
    list->setCurrentRow(0);
    list->item(0)->setSelected(true);
    emit list->itemDoubleClicked(list->item(0));
    QApplication::processEvents();
  }
  static void Picture(QWidget* w, const std::string& name) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString((fs::path(PICTURE_FOLDER) / name).string()), "PNG")) << name;
  }

  // A configuration file of profile P1, written by the document (the core completes it).
  void WriteConfiguration(const std::string& name, const std::vector<CFIGFileData>& figs) {
    fs::create_directories(ProgramFolder() + "P1");
    ASSERT_TRUE(Doc().SaveConfigFile(ProgramFolder() + "P1/" + name + ".MKC", false, MakeConfiguration(name, figs),
                                     false, false));
  }
  static CConfiguration MakeConfiguration(const std::string& name, const std::vector<CFIGFileData>& figs) {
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
    return c;
  }
  static CFIGFileData Fig(const std::string& name, int bps) {
    CFIGFileData f;
    f.SetFigText("FIGFILE DEF " + name + " 1;\r\nFIGFILE REC 0102;\r\nFIGFILE END;");
    f.SetName(name);
    f.SetType(kFigFileStatic);
    f.SetFigBps(bps);
    return f;
  }
  // The configuration goes on air by an as-soon-as-possible item with its FIG files, as
  // the scheduler would start it, and the reconfiguration ends.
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
    ASSERT_TRUE(PumpUntil([&] {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      return !Doc().IsReconfigThreadRunning() && Doc().m_cfgCurrent.GetName() == name;
    })) << TovalyText() << ProtocolText();
  }
  std::string Stored(const std::string& fig) {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    return Doc().m_idMap.FormatIdName(Doc().m_cfgCurrent.GetId(), fig, Doc().m_cfgCurrent.GetProfileId());
  }

  static inline std::unique_ptr<vyd::testing::PrivateBus> bus;
  static inline std::unique_ptr<core::testing::CoreHolder> holder;
  static inline std::shared_ptr<profiles::IKestrin> kestrin;
  platform::ScriptedMessageService boxes;
  std::unique_ptr<vyd::testing::ChildProcess> tovaly;
  korva::KorvaEmulator emulator;
  CDeviceLinkLibrary library;
  FakeDialogs dialogs;
  std::unique_ptr<IKestrin> kestrinClient;
  std::unique_ptr<BasicDocHost<RealDoc>> host;
  std::unique_ptr<CDocUiAdapter> adapter;
  std::vector<bool> busyWhileConnecting;
  std::unique_ptr<CMavrokView> view;
  std::unique_ptr<CSystemStatusDlg> panel;
};

void BusEnvironment::TearDown() { RealDocument::EndBus(); }

// The profile database as the document reaches it, with the device's answer to the SPP id
// let in during the first question that follows the sending of the SPP id: the answer
// arrives while the start-up still reads CURRENT.MKC, as on a busy station.
class SppAnswerInTheStartUp final : public IKestrin {
 public:
  SppAnswerInTheStartUp(IKestrin& real, CMavrokDoc& doc) : real_(real), doc_(doc) {}
  HRESULT Get_Profile(std::string_view name, std::string_view riid, std::shared_ptr<IUnknown>* profile) override {
    if (!pumped && doc_.m_bConnectPending) {
      pumped = PumpUntil([&] { return !doc_.m_bConnectPending; }, 20000);
      startingUpWhenAnswered = doc_.m_bStartingUp;
    }
    return real_.Get_Profile(name, riid, profile);
  }
  HRESULT AddProfile(std::string_view block, std::string* name) override { return real_.AddProfile(block, name); }
  bool pumped = false;
  bool startingUpWhenAnswered = false;

 private:
  IKestrin& real_;
  CMavrokDoc& doc_;
};

// A restart with a configuration on air: CURRENT.MKC holds Alpha, the ensemble provider
// (a simulator that starts empty) holds nothing.
class RealDocumentRestart : public RealDocument {
 protected:
  void PrepareStart() override {
    WriteConfiguration("Alpha", {Fig("STAT", 200)});
    // Alpha as it was on air, its FIG file selected with it, written as the program writes
    // the configuration on air
    CConfiguration alpha;
    ASSERT_TRUE(Doc().OpenConfigFile(ProgramFolder() + "P1/Alpha.MKC", 10, &alpha, true, false, nullptr));
    ASSERT_EQ(alpha.GetFigFileList().size(), 1u);
    alpha.GetFigFileList().front().SetSelected(true);
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      Doc().m_cfgCurrent = alpha;
    }
    ASSERT_TRUE(Doc().SaveConfigFile(ProgramFolder() + "CURRENT.MKC", true, alpha, false, false));
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      Doc().m_cfgCurrent = CConfiguration();
    }
    early = std::make_unique<SppAnswerInTheStartUp>(*kestrinClient, Doc());
    Doc().m_pKestrin = early.get();
  }
  void TearDown() override {
    RealDocument::TearDown();
    early.reset();
  }
  bool Reached(const std::string& begin) const { return TovalyText().find("-> " + begin) != std::string::npos; }
  std::unique_ptr<SppAnswerInTheStartUp> early;
};

// The device answers the SPP id while the start-up still reads what was on air: the
// connection waits for the end of the start-up, and the conformity check then finds Alpha
// in CURRENT.MKC and puts it on air again (its MCI, its request and its FIG file reach the
// ensemble provider), with no refusal of a name on the way.
TEST_F(RealDocumentRestart, TheConfigurationOnAirGoesOnAirAgainWhenTheDeviceAnswersDuringTheStartUp) {
  ASSERT_TRUE(early->pumped) << ProtocolText();
  EXPECT_TRUE(early->startingUpWhenAnswered);
  ASSERT_TRUE(PumpUntil([&] { return Reached("RCONFIG REQ") && Reached("FIGFILE SEL"); }))
      << TovalyText() << ProtocolText();
  ASSERT_TRUE(PumpUntil([&] {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    return !Doc().IsReconfigThreadRunning() && Doc().m_cfgCurrent.GetName() == "Alpha";
  })) << ProtocolText();
  EXPECT_TRUE(Reached("CONFDEF DEF ")) << TovalyText();
  const std::string fig = Stored("STAT");
  EXPECT_TRUE(Reached("FIGFILE DEF " + fig)) << fig << TovalyText();
  EXPECT_TRUE(Reached("FIGFILE SEL " + fig)) << fig;
  const std::string protocol = ProtocolText();
  const size_t started = protocol.find("Mavrok started"), check = protocol.find("Check system conformity");
  ASSERT_NE(started, std::string::npos) << protocol;
  EXPECT_LT(started, check) << "the check follows the start-up\n" << protocol;
  EXPECT_EQ(protocol.find("no stored name"), std::string::npos) << protocol;
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    EXPECT_TRUE(Doc().m_ffMap.Contains(fig)) << "the maps name what the provider stores";
  }
}

// The back channel of the control-file link: the adapter's one-way setting, the question
// whether a reconfiguration may start, the control-file LED of the System Status panel,
// the link state the main view sends the device and its End Of Broadcast command, for a
// two-way and a one-way link, the link to the ensemble provider up and down, and the
// device's back-channel input good and failed.
TEST_F(RealDocument, TheBackChannelAsTheAdapterThePanelAndTheViewSeeIt) {
  OpenView();
  OpenPanel();
  struct Step {
    const char* what;
    std::function<void()> act;
    bool oneWay;
    bool inputFailedBit;
    bool reconfigurationMayStart;
    bool cfLed;
    int linkState;
    bool endOfBroadcast;
    const char* picture;  // the panel's and the view's, with this middle part
  };
  const Step steps[] = {
      {"two-way, connected, the back channel good", [] {}, false, false, true, false, 0, true, nullptr},
      {"two-way, connected, the back-channel input failed",
       [&] {
         emulator.Responder(1).SetLineFailed(korva::LineInput::E1, true);
         AskTheDevice(SM_GET_ENCODER_STATUS, 3);
       },
       false, true, false, true, 0, true, "two_way"},
      {"two-way, not connected, the back-channel input failed", [&] { ASSERT_TRUE(Doc().SendDisconnect(true)); },
       false, true, false, true, 1, false, nullptr},
      {"one-way, not connected, the failed input still reported", [&] { ReadStandardSettingsWithoutBackChannel(); },
       true, true, true, false, 0, true, "one_way"},
      {"one-way, the device asked again", [&] { AskTheDevice(SM_GET_ENCODER_STATUS, 3); }, true, false, true, false,
       0, true, nullptr},
      // the device's STI settings reply makes the link two-way again
      {"two-way after the device's settings", [&] { AskTheDevice(SM_GET_STATUS_161, 12); }, false, false, true, false,
       1, false, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(adapter->IsBackChannelOff(), step.oneWay);
    EXPECT_EQ(adapter->IsUni(), step.oneWay);
    EXPECT_EQ((adapter->GetDeviceStatusFlags() & 0x01) != 0, step.inputFailedBit);
    EXPECT_EQ(adapter->CanStartReconfiguration(), step.reconfigurationMayStart);
    panel->UpdateStatus();
    EXPECT_EQ(panel->Led(IDC_LED_CF)->GetState(), step.cfLed ? 1 : 0);
    EXPECT_EQ(LinkStateTheViewSends(), step.linkState);
    EXPECT_EQ(view->GetCommandEnabled(IDC_END_OF_BROADCAST), std::optional<bool>(step.endOfBroadcast));
    if (step.picture) {
      Picture(panel.get(), std::string("mainprogram_realdoc_status_") + step.picture + ".png");
      view->OnUpdate(nullptr, 0, nullptr);
      Picture(view.get(), std::string("mainprogram_realdoc_view_") + step.picture + ".png");
    }
  }
}

// What the adapter says the document is doing: busy while the connection to the ensemble
// provider runs (at the start-up and again later), not while the lost-link box waits for
// the operator; the device and the links as they are; the panel's Cancel in the protocol
// file at once.
TEST_F(RealDocument, TheAdapterSaysWhatTheDocumentIsDoing) {
  EXPECT_EQ(busyWhileConnecting, std::vector<bool>{true}) << "the start-up's connection";
  EXPECT_FALSE(adapter->IsBusy());
  EXPECT_TRUE(adapter->IsDeviceConnected());
  EXPECT_TRUE(adapter->IsEpLinkUp());
  EXPECT_TRUE(adapter->IsCommandHandlerConnected());
  EXPECT_FALSE(adapter->IsRedundant());
  EXPECT_FALSE(adapter->IsOffline());
  // the device's two encoders, both running synchronously
  EXPECT_EQ(adapter->GetEncoderSlotsInUse(), 2);
  EXPECT_EQ(adapter->GetCodecTable()[0].GetAddress(), 0x21);
  EXPECT_EQ(adapter->GetCodecTable()[1].GetAddress(), 0x22);
  EXPECT_TRUE(adapter->AreEncodersSynchronous());
  EXPECT_EQ(adapter->GetProfileNames(), std::vector<std::string>{"P1"});

  // the panel's Cancel: its line is in the protocol file when the panel is done
  OpenPanel();
  ASSERT_TRUE(adapter->IsProtocolOn());
  panel->SendCommand(platform::IDCANCEL);
  EXPECT_NE(ProtocolText().find(" INF MK        Request cancel of pending reconfiguration (3)"), std::string::npos)
      << ProtocolText();

  // the link to the ensemble provider goes; the wait for the device's SPP id runs out
  // twice, the second time before the device's answer to the first is in: the lost-link
  // box waits for the operator, and nothing counts as busy
  ASSERT_TRUE(Doc().SendDisconnect(true));
  EXPECT_FALSE(adapter->IsEpLinkUp());
  std::vector<std::pair<bool, bool>> inBox;
  dialogs.onBox = [&] { inBox.emplace_back(adapter->IsBusy(), Doc().m_bLostLinkBoxOpen.load()); };
  dialogs.boxAnswers = {2};
  Doc().m_bConnectPending = true;
  Doc().OnCommand(kCmdCheckSppIdAnswer);
  Doc().OnCommand(kCmdCheckSppIdAnswer);
  EXPECT_EQ(inBox, (std::vector<std::pair<bool, bool>>{{false, true}}));
  dialogs.onBox = nullptr;
  // the device's answer to the repeated SPP id connects again, busy while it runs
  ASSERT_TRUE(PumpUntil([&] { return Doc().IsCommandHandlerConnected() && !Doc().m_bEpConnecting; }))
      << ProtocolText() << TovalyText();
  EXPECT_EQ(busyWhileConnecting, (std::vector<bool>{true, true}));
  EXPECT_FALSE(adapter->IsBusy());
  EXPECT_TRUE(adapter->IsEpLinkUp());
}

// The questions whose answer the windows' Parts tie to one piece of the document's state,
// each with that state set and put back: the CURRENT tab is refused while the conformity
// check's reconfiguration is planned, not because the start-up read no CURRENT.MKC; the
// document is busy while it connects to the ensemble provider or checks its conformity,
// not while the lost-link box waits for the operator; the pane "ZUDE err" shows a link to
// the ensemble provider that is down only on a two-way link; the wait for an answer is the
// wait for the configuration editor. Then the view's Rename: the FIG file named after the
// configuration and the label lines that name it follow the new name.
TEST_F(RealDocument, TheAdapterAnswersFromTheStateThePartsNameAndRenamesWithTheFigFile) {
  struct Row {
    const char* what;
    std::function<void(bool on)> state;
    std::function<bool()> ask;
    bool answer;
  };
  const Row rows[] = {
      {"CURRENT.MKC was not read at the start-up", [&](bool on) { Doc().m_bCurrentFileMissing = on; },
       [&] { return adapter->IsCurrentConfigUnknown(); }, false},
      {"the conformity check planned a reconfiguration", [&](bool on) { Doc().m_bStartupReconfiguration = on; },
       [&] { return adapter->IsCurrentConfigUnknown(); }, true},
      {"the connection to the ensemble provider runs", [&](bool on) { Doc().m_bEpConnecting = on; },
       [&] { return adapter->IsBusy(); }, true},
      {"the conformity check runs", [&](bool on) { Doc().m_bSystemCheckRunning = on; },
       [&] { return adapter->IsBusy(); }, true},
      {"the lost-link box waits for the operator", [&](bool on) { Doc().m_bLostLinkBoxOpen = on; },
       [&] { return adapter->IsBusy(); }, false},
      {"two-way link, the link to the ensemble provider down", [&](bool on) { Doc().m_bCommandHandlerConnected = !on; },
       [&] { return adapter->IsPaneShown(kCmdPaneZudeError); }, true},
      {"one-way link, the link to the ensemble provider down",
       [&](bool on) {
         Doc().m_bUni = on;
         Doc().m_bCommandHandlerConnected = !on;
       },
       [&] { return adapter->IsPaneShown(kCmdPaneZudeError); }, false},
      {"a request to the configuration editor waits for its answer", [&](bool on) { Doc().m_bEditorWait = on; },
       [&] { return adapter->IsWaitingForAnswer(); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(row.ask()) << "without the state";
    row.state(true);
    EXPECT_EQ(row.ask(), row.answer);
    row.state(false);
  }

  // Rename: the FIG file "Alpha" and the label that names it become "Beta"; "Other" stays
  CConfiguration alpha;
  alpha.SetName("Alpha");
  alpha.SetProfileName("P1");
  alpha.GetFigFileList() = {Fig("Alpha", 100), Fig("Other", 100)};
  for (const char* fig : {"Alpha", "Other"}) {
    CLabelData label;
    ASSERT_TRUE(label.SetText(std::string("0000D101 526164696F204F6E6520202020202020 F800 S P ") + fig));
    alpha.GetLabelList().push_back(label);
  }
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgShown = alpha;
  }
  adapter->RenameShownConfig("Beta");
  std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
  const CConfiguration& shown = Doc().m_cfgShown;
  EXPECT_EQ(shown.GetName(), "Beta");
  ASSERT_EQ(shown.GetFigFileList().size(), 2u);
  EXPECT_EQ(shown.GetFigFileList()[0].GetName(), "Beta");
  EXPECT_EQ(shown.GetFigFileList()[1].GetName(), "Other");
  std::vector<std::string> named;
  for (const CLabelData& label : shown.GetLabelList()) {
    std::string name;
    EXPECT_TRUE(label.GetLabelName(name));
    named.push_back(name);
  }
  EXPECT_EQ(named, (std::vector<std::string>{"Beta", "Other"}));
}

// A CURRENT that the multiplexer does not run (the simulator has nothing on air): the
// operator's check of target and actual state plans the reconfiguration that puts it on
// air, and until that has run the main view refuses its tab "CURRENT Config", as the
// document refuses View/Current Config (picture
// mainprogram_realdoc_view_reconfiguration_planned.png). (The check that the link's
// coming up posted may still be due: it finds the same and plans the same.)
TEST_F(RealDocument, TheCheckThatPlansAReconfigurationRefusesTheCurrentTab) {
  CConfiguration alpha;
  alpha.SetName("Alpha");
  alpha.SetProfileName("P1");
  CStreamData s;
  s.SetName("Radio1");
  s.SetId(1);
  s.SetType(0);
  s.SetRate(96);
  alpha.GetStreamList().push_back(s);
  alpha.GetMCIData().GetTextRef() =
      "CONFDEF DEF Alpha 1 0 1 1 0;\nSUBCHAN DEF 1 L 0 2 96;\nCMPNENT DEF 5 A 100 1 0 N;\n"
      "SERVICE DEF D101 0 0 1 N 5;\nCONFDEF END;";
  EXPECT_FALSE(adapter->IsCurrentConfigUnknown());
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgCurrent = alpha;
  }
  Doc().OnCommand(kCmdCheckStateAndReconfigure);
  ASSERT_TRUE(PumpUntil([&] { return Doc().m_bStartupReconfiguration.load(); })) << ProtocolText() << TovalyText();
  EXPECT_NE(ProtocolText().find("The name of the CURRENT config (CURRENT) is not the old one (Alpha)."),
            std::string::npos)
      << ProtocolText();
  EXPECT_TRUE(adapter->IsCurrentConfigUnknown());
  OpenView();
  EXPECT_FALSE(view->Tabs()->IsTabEnabled(0));
  EXPECT_TRUE(view->Tabs()->IsTabEnabled(2));
  ASSERT_TRUE(Doc().GetCommandUi(kCmdViewCurrentConfig).has_value());
  EXPECT_FALSE(Doc().GetCommandUi(kCmdViewCurrentConfig)->enabled);
  Picture(view.get(), "mainprogram_realdoc_view_reconfiguration_planned.png");
}

// A configuration with a static FIG file on air. The stored-items dialog: its Request List
// asks the core for the MCIs and FIG files the ensemble multiplexer stores, then the
// dialog comes again with the tree of profile P1, its configuration and the FIG file
// (picture mainprogram_realdoc_stored_items.png). The view's Nelo command on that FIG
// file: in WORK it is refused while the multiplexer stores it; in CURRENT it is handed to
// the FIG-encoding program to be shown.
TEST_F(RealDocument, TheStoredItemsAndTheFigFileOfTheConfigurationOnAir) {
  WriteConfiguration("Alpha", {Fig("STAT", 200)});
  Doc().m_scheduler.Start(false, "");
  Reconfigure("Alpha", {Fig("STAT", 200)});
  const std::string stat = Stored("STAT");
  ASSERT_TRUE(Doc().m_ffMap.Contains(stat)) << stat;

  std::string outline;
  int shown = 0;
  dialogs.onZude = [&](const ZudeDatabaseView& v) {
    StoredDataChoice choice;
    if (++shown == 1) {
      choice.result = 3;  // Request List
      return choice;
    }
    CZudeDatabaseDlg dialog(v, {});
    dialog.Create();
    for (int i = 0; i < dialog.Tree()->topLevelItemCount(); ++i) outline += Outline(dialog.Tree()->topLevelItem(i), 0);
    Picture(&dialog, "mainprogram_realdoc_stored_items.png");
    choice.result = 0;
    return choice;
  };
  Doc().OnCommand(kCmdZudeDatabaseInfo);
  ASSERT_TRUE(PumpUntil([&] { return shown == 2; })) << TovalyText();
  const std::string alpha = Doc().m_cfgCurrent.GetIdName();
  const std::string prefix = CfgIdMng::GetIdPrefix(alpha);
  // the profile, the configuration on air and its FIG file, all three CURRENT's (bold);
  // the times are those of their activation
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    for (size_t p = 0, e; p < outline.size(); p = e + 1) out.push_back(outline.substr(p, (e = outline.find('\n', p)) - p));
    return out;
  }();
  ASSERT_EQ(lines.size(), 3u) << outline;
  EXPECT_EQ(lines[0], "P1 *");
  EXPECT_EQ(lines[1].rfind("  [" + prefix + "] Alpha", 0), 0u) << outline;
  EXPECT_EQ(lines[1].substr(lines[1].size() - 2), " *") << outline;
  EXPECT_EQ(lines[2].rfind("    [" + prefix + "] STAT", 0), 0u) << outline;
  EXPECT_EQ(lines[2].substr(lines[2].size() - 2), " *") << outline;

  // the view on CURRENT, then on its copy in WORK: Nelo on the stored FIG file
  OpenView();
  Doc().OnViewCurrentConfig();
  view->OnUpdate(nullptr, 0, nullptr);
  ASSERT_EQ(view->FigList()->count(), 1);
  dialogs.figChoice = "STAT";
  const std::string handOver = ProgramFolder() + "neloimport.fst";
  fs::remove(handOver);
  ASSERT_TRUE(view->ConfirmModifyToWork(false));
  EXPECT_EQ(adapter->GetViewMode(), kViewWork);
  EXPECT_EQ(adapter->GetWorkConfig().GetName(), "Alpha");
  view->OnUpdate(nullptr, 0, nullptr);
  DoubleClickFirstFigFile();
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0].rfind("The Fig File you want to change is stored on the ZUDE", 0), 0u) << boxes.Texts()[0];
  EXPECT_FALSE(fs::exists(handOver)) << "nothing handed over";
  // in CURRENT it is shown
  boxes.Clear();
  Doc().OnViewCurrentConfig();
  view->OnUpdate(nullptr, 0, nullptr);
  DoubleClickFirstFigFile();
  EXPECT_TRUE(boxes.Texts().empty()) << ::testing::PrintToString(boxes.Texts());
  std::ifstream in(handOver, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Mode=FIGFILE_SHOW"), std::string::npos) << text;
}

}  // namespace
}  // namespace vyd::mainprogram::testing
