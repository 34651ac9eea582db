#pragma once
// The control-file core (coclass VYDCore): the one object of the server vyd_core, shared
// by every client (the configuration editor creates it; the main program and the
// simulator reach it through its hidden window "VYD Command Handler" and three mailslot
// channels). It holds the STI controller (Pavonel) with its nine interfaces and the
// profile database (Kestrin), turns the main program's command envelopes and the
// editor's calls into STI-C requests, carries the controller's transport frames to the
// main program and the simulator and back, and manages the STI-C link (LinkManager.h).
//
// Threads: the window, its timers and the forwarding of frames run on the thread that
// made the object (the server's main thread, with the Qt loop). Calls of IVYDCore and the
// controller's events arrive on other threads of the multithreaded apartment. The
// channels and the link fields have locks of their own; the object lock (re-entrant) is
// held by the command parser for a whole command and while the editor's events are
// raised. A timer armed on another thread is started on the window's thread.
//
// The controller's nine interfaces are replaced whole: a restart puts a new set in place
// under a lock of its own, and every call path works on the set it took (a set of the
// ended controller fails its calls with RPC_E_DISCONNECTED and is let go). The profile
// database's reference is kept the same way; a database whose server has ended is let go
// and made again at its next use.
//
// The collaborators come in through CoreSetup, so that the object can be made with
// stand-ins (tests) or with the real tray icon, controller and database (vyd_core's main).
#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/CoreInterfaces.h"
#include "core/ConfigChecks.h"
#include "core/LinkManager.h"
#include "core/TestScript.h"
#include "core/channel/ChannelNames.h"
#include "core/channel/MailslotChannel.h"
#include "platform/component/Interface.h"
#include "platform/winmsg/Window.h"
#include "mci/TavrinInterfaces.h"
#include "profiles/kestrin/KestrinInterfaces.h"
#include "sti/pavonel/PavonelInterfaces.h"

namespace vyd::core {

using platform::HRESULT;

// Registration names of the class.
inline constexpr const char* kCoreBusName = "com.vandrel.VYDCore";
inline constexpr const char* kCoreAppId = "VYD_Core";
inline constexpr const char* kCoreProgId = "VYD_Core.VYDCore.1";
inline constexpr const char* kCoreVersionIndependentProgId = "VYD_Core.VYDCore";
inline constexpr const char* kCoreDescription = "VYDCore Class";
inline constexpr const char* kCLSID_VYDCore = "{5C3B9A41-7E2D-4F08-9B16-2D4A8E7C0F31}";
inline constexpr const char* kLIBID_VYD_CORELib = "{A8D2E6F0-1B4C-4D79-8E35-6F9B0C2D4A17}";
inline constexpr const char* kIID_IVYDCore = "{3E7F1C92-5A0B-4C6D-9F28-B14D7E3A6C05}";
inline constexpr const char* kDIID__IVYDCoreEvents = "{D04B6E18-93A7-4F2C-8B51-7C2E9A0D3F64}";

// String resources.
inline constexpr const char* kString101 = "VYD_Core";
inline constexpr const char* kString102 = "Creation of TrayIcon failed !";
inline constexpr const char* kString103 = "Failed to create the component: Pavonel and its interfaces.";
inline constexpr const char* kString104 = "Failed to create the component: Kestrin and its interfaces.";
// The tray icon: callback message, menu and the three icons in their order.
inline constexpr platform::UINT WM_TRAY_CALLBACK = 5000;
inline constexpr int IDR_TRAY_MENU = 172;
inline constexpr int IDI_TRAY_ICONS[3] = {173, 176, 175};
inline constexpr int kTrayAnimationMs = 250;
inline constexpr const char* kTrayCommandFormat = "VYD_Core {[COMMAND] %s %s}";
inline constexpr const char* kTrayLastCommandFormat = "VYD_Core execute last command %d.%m %H:%M:%S";

// The commands of the window "VYD Command Handler".
inline constexpr platform::UINT ID_READ_COMMAND = 3000;
inline constexpr platform::UINT ID_FORWARD_SIMULATOR = 3001;
inline constexpr platform::UINT ID_FORWARD_TRANSPORT = 3002;
inline constexpr platform::UINT ID_PROFILE_TIMEOUT = 3003;
// The STI controller's server has ended: the controller is made anew (through activation).
inline constexpr platform::UINT ID_RESTART_CONTROLLER = 3004;
// The bus names of the two servers the core holds.
inline constexpr const char* kControllerBusName = "com.vandrel.Pavonel";
inline constexpr const char* kKestrinBusName = "com.vandrel.Kestrin";
inline constexpr platform::UINT ID_SHUTDOWN = 4020;
inline constexpr platform::UINT ID_APP_EXIT = 57665;
// The pauses of 4020 and 57665, as single-shot timers of the window.
inline constexpr uint32_t kTimerShutdownPause = 1020;
inline constexpr uint32_t kTimerExitPause = 1021;
inline constexpr uint32_t kShutdownPauseMs = 2000;
// A timer armed or killed from another thread (wParam the id, lParam the time; -1 kills).
inline constexpr platform::UINT WM_CORE_TIMER = platform::WM_APP + 0x120;

inline constexpr const char* kEnsembleGlobalFigFile = "EnsGlobFigs_All";
inline constexpr const char* kLinkNotEstablished = "The STI-C link is not established";
inline constexpr const char* kNoController = "The STI controller (Pavonel) is not available";
inline constexpr const char* kControllerEnded =
    "The STI controller (Pavonel) had ended: it is started again and the STI-C link re-opened";
// The cause word of the INTERNL 1 answer to a command that failed so.
inline constexpr const char* kCauseControllerEnded = "STICTRL";
inline constexpr const char* kNoKestrin = "The profile database (Kestrin) is not available";
// The longest target, command word or name the command reader takes.
inline constexpr size_t kMaxCommandWord = 19;
// Profile names (AddProfile makes them 17 characters long), and the names of
// configurations and FIG files.
inline constexpr size_t kMaxProfileName = 17;
inline constexpr size_t kMaxConfigName = 16;

// The tray icon as the object drives it (Qt: CoreTray.h); calls from any thread.
class ICoreTray {
 public:
  virtual ~ICoreTray() = default;
  virtual void SetTip(const std::string& tip) = 0;
  virtual void SetAnimated(bool animated) = 0;
  virtual void Remove() = 0;
};

struct CoreSetup {
  // The tray icon for the window; null where the desktop has none.
  std::function<std::shared_ptr<ICoreTray>(const platform::WindowHandle& window)> makeTray;
  // The shared STI controller (Pavonel), asked for ISTI_Logical.
  std::function<HRESULT(std::shared_ptr<sti::ISTI_Logical>*)> makeController;
  // The profile database (Kestrin).
  std::function<HRESULT(std::shared_ptr<profiles::IKestrin>*)> makeKestrin;
  // Runs ended each time the controller's server has gone, for as long as the returned
  // token lives (the bus tells when the name loses its owner); none when not set.
  std::function<std::shared_ptr<void>(std::function<void()> ended)> watchControllerEnd;
  // A new MCI configuration object (Tavrin) for a stored configuration's answer.
  std::function<HRESULT(std::shared_ptr<mci::IMCIConfiguration>*)> makeConfiguration;
  // The shared settings of the checks (default: automatic protection off, levels 3).
  std::function<CheckSettings()> checkSettings;
  // The shared time-out count (default: VYD_TimeoutCount).
  std::function<uint16_t()> timeoutCount;
  // The clock of the test script (default: the process's).
  platform::Clock* clock = nullptr;
  // Where test scripts are (default: the station folder).
  std::filesystem::path scriptFolder;
  // The local time of the tooltip (default: the system clock).
  std::function<std::time_t()> now;
  // Exit has run: the server must end now.
  std::function<void()> onExit;
};

class CVYDCore final : public IVYDCore, public component::ConnectionPoint<_IVYDCoreEvents>, private ILinkTimers {
  struct Token {};

 public:
  static std::shared_ptr<CVYDCore> Create(CoreSetup setup);
  CVYDCore(Token, CoreSetup setup);
  ~CVYDCore() override;
  CVYDCore(const CVYDCore&) = delete;
  CVYDCore& operator=(const CVYDCore&) = delete;

  // The window, the tray icon, the controller with its six sinks, the database with its
  // sink. Without a tray one log line; without the controller message 103, without the
  // database message 104 (through the message service): the object works without them.
  HRESULT FinalConstruct();
  // The script handle, the tray icon, the link (closed), the sinks, the references, the
  // channels and the window.
  void FinalRelease();

  // IVYDCore
  HRESULT AutoModifyConfig(const std::string& PConfigName, const std::string& PSPP, const std::string& PStreams,
                           std::string* PConfig, const std::string& PData, std::string* PLabels,
                           std::string* Result) override;
  HRESULT StoreMCI(const std::string& PSPP, const std::string& PConfig, const std::string& PFIGFile,
                   int32_t* Result) override;
  HRESULT StoreFIGFile(const std::string& PFIGFile, int32_t* Result) override;
  HRESULT ActivateConfig(const std::string& PConfig, uint32_t PUTC, uint16_t PFCT, int32_t* Result) override;
  HRESULT ActivateFIGFile(const std::string& PFIGFile, int32_t* Result) override;
  HRESULT DeactivateFIGFile(const std::string& PFIGFile, int32_t* Result) override;
  HRESULT UnstoreConfig(const std::string& PConfig, int32_t* Result) override;
  HRESULT UnstoreFIGFile(const std::string& PFIGFile, int32_t* Result) override;
  HRESULT CancelReconfig() override;
  HRESULT RequestCounter() override;
  HRESULT ReadProfile() override;
  HRESULT ReadConfig(const std::string& PMCI, int32_t* pResult) override;
  HRESULT ReadFIGFile(const std::string& PFIGFile, int32_t* pResult) override;
  HRESULT ReadStoredConfigNames() override;
  HRESULT ReadStoredFIGFileNames() override;
  HRESULT CheckMCI(const std::string& PConfig, const std::string& PSPP, int32_t* Result) override;
  HRESULT Send_Defined(const std::string& PName, const std::string& PMCI, const std::string& PLabel) override;
  HRESULT Send_Error_CU(const std::string& PName) override;
  HRESULT Send_Modified(const std::string& PName, const std::string& PMCI, const std::string& PLabel) override;
  HRESULT Send_FinishShow(const std::string& PName) override;
  HRESULT RequestAlarmstate() override;
  HRESULT RequestStreamerror() override;
  HRESULT Connect(uint16_t PEP, uint16_t PSP, uint16_t PUDP_Size, int32_t* pResult) override;
  HRESULT Disconnect(int32_t* pResult) override;
  HRESULT get_TimeOutCountMax(int32_t* pVal) override;
  HRESULT put_TimeOutCountMax(int32_t newVal) override;
  HRESULT get_EP_ID(int16_t* pVal) override;
  HRESULT put_EP_ID(int16_t newVal) override;
  HRESULT get_SP_ID(uint16_t* pVal) override;
  HRESULT put_SP_ID(uint16_t newVal) override;
  HRESULT Debug(const std::string& DebugMsg) override;
  HRESULT ReadProfileNames(std::string* PNames) override;
  HRESULT Send_Defined_Canceld(const std::string& PName) override;
  HRESULT Send_Modified_Canceld(const std::string& PName) override;
  HRESULT ReadMaxStreamRate(const std::string& PMCI, const std::string& PSPP, const std::string& PStream,
                            std::string* PMaxRates) override;

  // The controller's events (sinks call them).
  void OnSendIt(const std::string& PMessage);
  void OnAckTimeOut();
  void OnZudeReconnectNeeded();

  // The answers of the ensemble provider and the profile database's events.
  void OnReceive_RCONFIG_DEF(const std::string& PName, uint32_t PUTC, uint32_t DFCT);
  void OnReceive_RCONFIG_ACK();
  void OnReceive_RCONFIG_ERR(const std::string& PCause);
  void OnReceive_CONFDEF(const std::string& PBlock);
  void OnReceive_CONFDEF_ERR(const std::string& PName, const std::string& PCause);
  void OnReceive_FIGFILE(const std::string& PBlock);
  void OnReceive_FIGFILE_ERR(const std::string& PName, const std::string& PCause);
  void OnReceive_COUNTER_DEF(uint16_t PCIFcount, uint32_t PUTC, uint16_t PDFCT);
  void OnReceive_CONNAME_ERR(const std::string& PCause);
  void OnReceive_FIGNAME_ERR(const std::string& PCause);
  void OnReceive_CONNAME(const std::string& PBlock);
  void OnReceive_FIGNAME(const std::string& PBlock);
  void OnReceive_PRERROR_GBG();
  void OnReceive_PRERROR(const char* kind, const std::string& PCmd, const std::string& Ext);
  void OnReceive_ALARMST_DEF(const std::string& PState, uint32_t PUTC);
  void OnReceive_STERROR_DEF(uint16_t PSTID, uint8_t PTID, uint8_t PErrType, uint16_t PDFCT);
  void OnReceivedNewProfile(const std::string& PProfileName);
  void OnChangeProfileName(const std::string& oldName, const std::string& newName);
  void OnKestrinChanged();

  // The window's handlers.
  void ReadCommandMessage();
  // One command envelope; under the object lock.
  void ParseCommandMessage(const std::string& text);
  void SendProfileNames(const std::string& target);
  void ForwardSimulatorFrame();
  void ForwardTransportLayerFrame();
  void SendProfileTimeout();
  void OnShutdown();
  void OnAppExit();

  // For the server's main and tests.
  platform::WindowHandle Window() const { return window_.Handle(); }
  bool HasController() const { return Refs()->logical != nullptr; }
  bool HasKestrin() const { return TheKestrin() != nullptr; }
  CLinkManager& Link() { return link_; }
  std::recursive_mutex& Lock() { return lock_; }

 private:
  class DataLinkSink;
  class ActionSink;
  class ConfigSink;
  class FigFileSink;
  class InfoSink;
  class SupervisionSink;
  class KestrinSink;

  // The STI controller's interfaces, made together and replaced whole.
  struct ControllerRefs {
    std::shared_ptr<sti::ISTI_Logical> logical;
    std::shared_ptr<sti::ISTI_LogicalAction> action;
    std::shared_ptr<sti::ISTI_LogicalConfig> config;
    std::shared_ptr<sti::ISTI_LogicalFigFile> figFile;
    std::shared_ptr<sti::ISTI_LogicalFibGrid> fibGrid;
    std::shared_ptr<sti::ISTI_LogicalRessource> ressource;
    std::shared_ptr<sti::ISTI_LogicalInfo> info;
    std::shared_ptr<sti::ISTI_LogicalSupervision> supervision;
    std::shared_ptr<sti::ISTI_DataLink> dataLink;
  };
  // The present set (never null; empty without a controller) and its replacement.
  std::shared_ptr<const ControllerRefs> Refs() const;
  void SetRefs(std::shared_ptr<const ControllerRefs> refs);
  // The profile database as it is held (null when it is not), and as a use needs it: one
  // whose server had ended is made again first.
  std::shared_ptr<profiles::IKestrin> TheKestrin() const;
  std::shared_ptr<profiles::IKestrin> KestrinForUse();
  // A call of the profile database; a database whose server has ended is let go, made
  // again and asked once more. kNoKestrin without one.
  template <class F>
  HRESULT CallKestrin(F&& call);
  // Lets go of a database whose server has ended (when it is still the one held).
  void DropKestrin(const std::shared_ptr<profiles::IKestrin>& gone);

  // ILinkTimers
  void ArmTimer(uint32_t id, uint32_t ms) override;
  void KillTimer(uint32_t id) override;

  void SetupWindow();
  HRESULT ConnectController();
  // Under kestrinLock_. The first connection shows message 104 when it fails; a later one
  // (after the database's server had ended) logs.
  void ConnectKestrin(bool first);
  void DisconnectController();
  void ReleaseController();
  // Whether a call of the controller failed because its server has ended; the window then
  // makes it anew (once, whoever noticed first).
  bool ControllerEnded(HRESULT hr);
  void RestartController();
  bool OpenChannel(CMailslotChannel& channel, const ChannelNames& names);
  // Writes one envelope on the command channel, line by line, with both ids.
  void Reply(const std::string& envelope);
  void SetTip(const std::string& tip);
  // A request to the ensemble provider: needs the controller and an established link;
  // send gets the controller's interfaces.
  template <class F>
  HRESULT Request(F&& send);
  void FireCloseGUI();
  // The profile of that name with the interfaces of the checks (empty without one).
  ProfileView ProfileOf(const std::string& name);
  HRESULT NewConfiguration(std::shared_ptr<mci::IMCIConfiguration>* configuration);
  // Logs texts of the link that hold characters the envelope cannot carry.
  void NoteLinkText(std::initializer_list<std::string_view> texts, const char* what);
  void CloseChannels();

  CoreSetup setup_;
  std::recursive_mutex lock_;
  platform::Window window_;
  std::thread::id windowThread_;
  CMailslotChannel command_{"command channel", kCommandEnvelopes};
  CMailslotChannel transport_{"transport-layer channel"};
  CMailslotChannel simulator_{"simulator channel"};
  CLinkManager link_;
  std::shared_ptr<ICoreTray> tray_;
  std::unique_ptr<CTestScript> script_;

  mutable std::mutex refsLock_;
  std::shared_ptr<const ControllerRefs> refs_;  // under refsLock_
  std::shared_ptr<profiles::IKestrin> kestrin_;  // under refsLock_
  // Connecting, letting go of and releasing the database, one at a time; also guards
  // kestrinSink_ and kestrinCookie_.
  std::mutex kestrinLock_;
  std::atomic<bool> kestrinLost_{false};  // its server had ended: made again at the next use
  std::shared_ptr<void> controllerWatch_;

  std::shared_ptr<DataLinkSink> dataLinkSink_;
  std::shared_ptr<ActionSink> actionSink_;
  std::shared_ptr<ConfigSink> configSink_;
  std::shared_ptr<FigFileSink> figFileSink_;
  std::shared_ptr<InfoSink> infoSink_;
  std::shared_ptr<SupervisionSink> supervisionSink_;
  std::shared_ptr<KestrinSink> kestrinSink_;
  uint32_t cookies_[6] = {};
  uint32_t kestrinCookie_ = 0;

  bool constructed_ = false;
  std::atomic<bool> released_{false};
  bool shuttingDown_ = false;
  bool exiting_ = false;
  std::atomic<bool> restartPosted_{false};
  // The controller was made again after its server had ended, and the link that it
  // re-opens is not up yet.
  std::atomic<bool> reopening_{false};
};

}  // namespace vyd::core
