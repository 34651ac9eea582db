#pragma once
// The configuration document of the main program (Mavrok): the one object that holds what
// the program works with and from which the rest of the program is reached.
//
// It keeps the configurations the operator works with (CURRENT on air, NEXT scheduled,
// WORK being edited, and the copy shown and edited in the main view, selected by the view
// tab), the state the KORVA devices report, the device settings, the maps of what the
// multiplexer stores, the scheduler, the alarm tables, the numbered answer flags, the
// protocol file and the document lock. It answers the commands of the View and File
// menus, the hidden commands other parts of the program and other programs send to the
// main window "Mavrok", and runs the modal waits in which the user-interface thread waits
// for answers while it goes on handling window messages.
//
// Threads. Everything here runs on the user-interface thread, except what the
// reconfiguration thread reads. The words both threads write are atomics. CURRENT, NEXT,
// the maps, the scheduler and the shown configuration change on the user-interface thread
// under the document lock (m_cs, which the same thread may enter again); other threads
// read them under it. CURRENT's FIG file list is also guarded by the global FIG-list
// section (FigListSection), which the conditional-FIG menus, the status panel and the
// switching of conditional FIGs hold while they read or reorder it. Whoever holds both
// takes the FIG-list section first, then the document lock.
//
// The document knows no window toolkit: it reaches the application object, the device
// link, the profile database, the views, the Ferrow channel and the shared settings
// through the interfaces of MavrokApp.h, DeviceLink.h, ProfileDatabase.h and
// MavrokViews.h. Its WM_COMMAND handlers are served on the main window through
// ServeCommands. Operations that the configuration files, the command channel, the
// reconfiguration thread, the device reconfiguration and the device settings file bring
// are pure virtual here; the program's document class provides them.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mainprogram/config/AlarmTable.h"
#include "mainprogram/config/CfgIdMng.h"
#include "mainprogram/config/CodecData.h"
#include "mainprogram/config/CommandData.h"
#include "mainprogram/config/ConfigSheet.h"
#include "mainprogram/config/Configuration.h"
#include "mainprogram/config/DeviceLink.h"
#include "mainprogram/config/FFMap.h"
#include "mainprogram/config/MCIMap.h"
#include "mainprogram/config/MavrokApp.h"
#include "mainprogram/config/MavrokDialogs.h"
#include "mainprogram/config/MavrokViews.h"
#include "mainprogram/config/ProfileDatabase.h"
#include "mainprogram/config/Scheduler.h"
#include "mainprogram/config/TtlInputSettings.h"
#include "mainprogram/links/EventFlags.h"
#include "mainprogram/links/FerrowChannel.h"
#include "mainprogram/links/MailslotLink.h"
#include "mainprogram/links/ProtocolFile.h"
#include "platform/Event.h"
#include "platform/Thread.h"
#include "platform/winmsg/Window.h"

namespace vyd::platform {
class Clock;
}

namespace vyd::mainprogram {

// The WM_COMMAND ids of the main window.
enum MavrokCommand : int {
  kCmdSaveConfig = 1133,
  kCmdSaveConfigAs = 1028,
  kCmdEditMci = 1011,
  kCmdNeloButton = 1012,
  kCmdMciInfo = 1134,
  kCmdReceiveCommandHandler = kCmdReceiveFromCore,  // 4000
  kCmdProcessCommandHandler = kCmdProcessFromCore,  // 4001
  kCmdNeloExport = 4020,
  kCmdNeloCancel = 4021,
  kCmdOpenConfig = 32789,
  kCmdCreateExecute = 32833,
  kCmdOpenDeviceLink = 32835,
  kCmdRunDebugCommandFile = 32837,
  kCmdRequestCounterHidden = 32838,
  kCmdToggleDebugSwitch = 33100,
  kCmdToggleCommandHandlerTrace = 33101,
  kCmdReceiveTransportLayer = kTlReceiveFromCore,  // 4005
  kCmdForwardTransportLayer = kTlForwardFromCore,  // 4006
  kCmdViewSpStatus = 33136,
  kCmdRestartCommandHandler = 33138,
  kCmdViewMultiplexerConfiguration = 33141,
  kCmdLoadMultiplexerConfiguration = 33142,
  kCmdSaveMultiplexerConfiguration = 33143,
  kCmdFigConfigOverview = 33158,
  kCmdFigFileInfo = 33170,
  kCmdZudeDatabaseInfo = 33179,
  kCmdMainViewOk = 1070,
  kCmdWaitBoxCancel = 1043,  // a window message to the main view, not a command
  kCmdTtlInputChanged = 1224,  // a window message of the parallel-port library
  kCmdViewCurrentConfig = 32771,
  kCmdViewNextConfig = 32772,
  kCmdViewWorkConfig = 32773,
  kCmdNewConfig = 32774,
  kCmdLinkSchedulerDocument = 32819,
  kCmdShowNewCurrentConfig = 32824,
  kCmdChangeDirectories = 32826,
  kCmdUnused32828 = 32828,
  kCmdClearCurrentConfig = 32830,
  kCmdProtocolFiles = 33122,
  kCmdSystemPanel = 33134,
  kCmdTraceTest = 33135,
  kCmdSyncTime = 33144,
  kCmdSoftwareDownload = 33147,
  kCmdRequestCurrentAtStartup = 33154,
  kCmdKillFigStreams = 33165,
  kCmdUpdateAll = kCommandUpdateAll,                  // 33166
  kCmdNewNextConfig = 33168,
  kCmdClearNextConfig = kCommandClearNextConfig,      // 33169
  kCmdRefreshCurrentConfig = 33181,
  kCmdNewNextConfigData = kCommandNewNextConfigData,  // 33182
  kCmdInitialConfigDone = 33183,
  kCmdShutdown = 33185,
  kCmdReconnectZude = 33186,
  kCmdRequestCounter = 33187,
  kCmdCheckState = 33190,
  kCmdCheckStateAndReconfigure = 33193,
  kCmdDeleteUnusedStuff = 33194,
  kCmdFerrowMessage = 33195,
  kCmdReconfigurationEnded = 33196,
  kCmdSchedulerReselect = 33197,
  kCmdSaveCurrentConfig = 33198,
  kCmdZudeIdMapping = 33172,
  kCmdSelectProfileForWork = 33178,
  kCmdShowLogFile = 33180,
  kCmdSendSettingsToInactiveDevice = 33189,
  kCmdCopyProfileFiles = 33191,
  kCmdConvertConfigurations = 33200,
  // the bound of the wait for the device's SPP id answer has passed (the main frame's
  // timer, ScheduleConnectCheck)
  kCmdCheckSppIdAnswer = 33199,
  // the connection to the ensemble provider that came due while the start-up ran
  kCmdConnectAfterStartup = 33202,
  kCmdAppExit = 57665,
  kCmdAlarmPriorityConfiguration = 33203,
  kCmdTtlInputSettings = 33204,
  kCmdPaneEncoderError = 59144,
  kCmdPaneInputError = 59145,
  kCmdPaneZudeError = 59146,
};

// Configuration kinds (GetConfigName, CountShownStreamTypes, CheckStreamCodecs).
enum ConfigKind : int {
  kConfigCurrent = 1,
  kConfigNext = 2,
  kConfigNew = 3,
  kConfigWork = 4,
  kConfigShown = 9,
};

// The hint of UpdateViews that refreshes everything.
inline constexpr int kHintUpdateAll = 100;
// The parallel-port library's first command id and its pin message.
inline constexpr int kFirstFigCommandId = 10000;
inline constexpr uint32_t kTtlInputMessage = 1224;

// The strings of the document's messages.
inline constexpr const char* kMsgSaveUnderCurrentName =
    "You want to save this configuration under the name \nof the current config. This may cause some "
    "unsynchrone\nbehaviour at startup when the current config is requested \nby the Mavrok.\nSave the config with "
    "this name ?";
inline constexpr const char* kMsgNoSelectedEncoder =
    "The stream %1 has no selected encoder.\nPlease check your encoder settings and/or \nyour stream definition.";
inline constexpr const char* kMsgSaveChanges = "Save changes to %1?";
inline constexpr const char* kMsgControllerRestarted =
    "The request did not reach the Ensemble Provider: the STI controller had ended. It is started again and the "
    "link to the Ensemble Provider comes back by itself; repeat the request once the link is up.";
// The STI-C link to the ensemble provider, as the core reports it.
inline constexpr const char* kMsgEpLinkBroken =
    "The STI-C link to the Ensemble Provider is lost: its acknowledgements stopped. The link is opened again "
    "by itself; requests to the Ensemble Provider wait until it is up (status bar: \"ZUDE err\").";
inline constexpr const char* kMsgEpLinkFailed =
    "No STI-C link to the Ensemble Provider: it did not answer the connection request.";
inline constexpr const char* kMsgEpLinkBack = "The STI-C link to the Ensemble Provider is up again";
inline constexpr const char* kMsgEpLinkDownRequest =
    "The request did not reach the Ensemble Provider: the STI-C link to it is down (Internal VYD error (%1)). The "
    "link is opened again by itself; repeat the request once it is up.";
inline constexpr uint32_t kSppIdWaitMs = 30000;
inline constexpr const char* kMsgWaitingForSppIdStart =
    "The connection to the Ensemble Provider waits up to %1 s for the Service Multiplexer to answer the SPP id %2";
inline constexpr const char* kMsgWaitingForSppId =
    "No SPP id from the Service Multiplexer within %1 s: the connection to the Ensemble Provider waits for it";
inline constexpr const char* kMsgTryingReconfiguration = "Trying a reconfiguration at %1";
inline constexpr const char* kMsgReconfigConfigMissing = "Reconfiguration of %1 canceled: the file %2 was not found";
inline constexpr const char* kMsgReconfigLinkLost =
    "Reconfiguration of %1 failed: the STI-C link to the Ensemble Provider was lost";
inline constexpr const char* kMsgExternTriggerOnly =
    "This conditional FIG can only be triggered over an extern trigger device.\nIf you don't have such a device, "
    "change the configuration on the property page \"Conditional FIG FILES\".";
inline constexpr const char* kMsgNoRegistryRights =
    "You have no rights to write to the registry!\nPlease login with administrator rights!";
inline constexpr const char* kMsgKestrinNotCreated = "Failed to create the component: Kestrin.";
inline constexpr const char* kTraceTestText = "text\nnochmal text\n\ttabtext\n text ohne nl";

// The section that guards CURRENT's FIG file list while the conditional-FIG menus, the
// status panel and the conditional-FIG switching read or reorder it.
std::recursive_mutex& FigListSection();

// The enabling and ticking of a command's menu item or button.
struct CommandUi {
  bool enabled = true;
  bool checked = false;
  bool operator==(const CommandUi&) const = default;
};

class CMavrokDoc {
 public:
  // What the document reaches outside itself; whatever is not given: none (the views and
  // the profile database), the program settings, the process's clocks.
  struct Context {
    IMavrokApp* app = nullptr;
    IMavrokViews* views = nullptr;
    IDeviceLink* deviceLink = nullptr;
    IKestrin* kestrin = nullptr;
    IFerrowLink* ferrow = nullptr;
    IVydSharedSettings* shared = nullptr;
    IProgramProfile* profile = nullptr;
    platform::Clock* clock = nullptr;
    ISteadyClock* steadyClock = nullptr;
    IMavrokDialogs* dialogs = nullptr;
    // The "-WOE" switch: the command handler's start also starts the simulator.
    bool withSimulator = false;
    // The "-SP" switch: the trace window opens at the end of the start-up.
    bool systemPanelSwitch = false;
    // The core's program and Nelo are started as the document is made, so that they come
    // up while the profile database object is made; the start-up then connects to the
    // core and takes Nelo as started (the real program; tests start what they need).
    bool startCompanionsEarly = false;
    // Makes the profile database object when the document is constructed (none given:
    // the context's kestrin is taken as it is); a null result is the failure "Failed to
    // create the component: Kestrin.". releaseKestrin lets it go at shutdown.
    std::function<IKestrin*()> createKestrin;
    std::function<void()> releaseKestrin;
    // The name of an STI stream type (GetStiStreamTypeName of the operator interface);
    // none: "???".
    const char* (*streamTypeName)(uint16_t type) = nullptr;
  };

  explicit CMavrokDoc(const Context& context);
  virtual ~CMavrokDoc();
  CMavrokDoc(const CMavrokDoc&) = delete;
  CMavrokDoc& operator=(const CMavrokDoc&) = delete;

  // ---- start-up and shutdown (MavrokDocStartup.cpp)
  // The start-up of the main program, once after construction; FALSE only when the
  // framework's own new-document step fails.
  bool OnNewDocument();
  // The steps of the start-up; OnNewDocument runs them and then what came due meanwhile.
  bool RunStartup();
  // The framework's own new-document step (the program's document may refuse).
  virtual bool OnFrameworkNewDocument() { return true; }
  // WM_COMMAND 33185: the orderly shutdown, once.
  void OnShutdown();
  bool IsShutDown() const { return m_bShutdownDone; }
  // 33186, 33189, 33191, 33172, 33180, 33183, 33200.
  void OnReconnectZude();
  void OnSendSettingsToInactiveDevice();
  void OnCopyProfileFiles();
  // The recursive copy of 33191: source [+ "/" + relative] into destination + "/" +
  // CURRENT's profile [+ "/" + relative]; ".mkt" files and symbolic links are left out.
  bool CopyProfileFolder(const std::string& destination, const std::string& source, const std::string& relative);
  void OnZudeIdMapping();
  void OnShowLogFile();
  void OnInitialConfigDone();
  // The connection to the ensemble provider waits for the device's SPP id answer (code
  // 92, the connection-pending mark). The wait has a bound (kSppIdWaitMs on the main
  // frame's timer): when it passes, the log and the status bar say so and the device is
  // asked again (SM_SET_SPP_ID with the SPPID setting); when it passes once more, the
  // operator gets the lost-link box, whose Retry, Setup and Baud Rate wait again.
  void SendStandardSettings();
  void WaitForSppIdAnswer();
  void OnSppIdWaitOver();
  // 33202: the connection to the ensemble provider that came due during the start-up.
  void OnConnectAfterStartup();
  void OnConvertConfigurations();
  // Message 1224 of the parallel-port library: input 1 to 5 and its new level.
  void OnTtlInput(int input, bool level);
  // The program to start for the log viewer (the station's lanthe when empty).
  std::string m_strLogViewerProgram;

  // ---- framework overrides
  // Reads the file into WORK; the reader's result.
  bool OnOpenDocument(const std::string& path);
  bool OnSaveDocument(const std::string& path);
  bool SaveModified();
  // Saves WORK under its own name into its profile folder, whatever the view shows
  // (the framework's save question names WORK); FALSE after message 32782 or 32818.
  bool SaveWorkConfig();
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

  // ---- the shown configuration
  using StreamPosition = int;  // an index of the stream list; -1 names none
  CConfiguration& GetShownConfig() { return m_cfgShown; }
  CConfiguration& GetNextConfig() { return m_cfgNext; }
  StreamPosition GetFirstShownStreamPosition();
  CStreamData& GetNextShownStream(StreamPosition& position);
  CStreamData& GetShownStreamAt(StreamPosition position);
  StreamPosition FindShownStreamPosition(int index);
  StreamPosition AddShownStream(const CStreamData& stream);
  void RemoveShownStream(StreamPosition position);
  // The smallest id from first to last that no stream of the shown configuration uses;
  // last + 1 when all are used.
  uint32_t GetFreeStreamId(uint32_t first, uint32_t last);
  uint32_t GetFreeStreamId(int /*ignored*/, uint32_t start, uint32_t end) { return GetFreeStreamId(start, end); }
  std::string GetConfigName(int kind);
  void StoreShownConfig(bool updateViews);
  void ReloadShownStreams();
  void CountShownStreamTypes(int kind);
  bool CheckStreamCodecs(int kind);
  CCodecTable& GetCodecTable(int& count);
  void UpdateViews(const void* sender, int hint, const void* object);
  // The first codec table's assigned flags from the audio streams of the configuration; a
  // second stream on an assigned codec loses its codec (address 255).
  void MarkAssignedCodecs(CConfiguration& configuration);

  // ---- lock and waits
  void Lock() { m_cs.lock(); }
  void Unlock() { m_cs.unlock(); }
  // Waits for the answer flag while the thread's messages are handled, in steps of at most
  // 500 ms. abort: the abort word (nullptr: a local one), which ends the wait with FALSE
  // when it is not 0. Flag 17 is never raised: waiting for it is a pause (TRUE at its end).
  // FALSE when the program quits meanwhile. The abort word and the flag are cleared at the
  // end. (The operator interface's WaitForEvent(flag, value, seconds) is this function:
  // abort word, flag number, seconds.)
  bool WaitForEvent(std::atomic<int>* abort, unsigned flag, int seconds);
  // The same while talking to the control-file core: it also ends, with FALSE, when the
  // command handler goes, and waits for messages without the 500 ms steps.
  bool WaitForCommandHandlerEvent(std::atomic<int>* abort, unsigned flag, int seconds);
  // Ends the modal wait in progress with failure (the wait box's Cancel).
  void SetRequestPending() { m_bAbortWait = 1; }
  void SetRequestPending(uint64_t /*value*/) { SetRequestPending(); }
  void SetCommandHandlerConnected(bool connected);
  bool IsCommandHandlerConnected() const { return m_bCommandHandlerConnected; }
  // The device link is up (the status bar's device pane): the flag that the link-up and
  // link-lost notices keep, with one device as with a pair (the pair's own connection
  // states from the redundancy report are the status panel's).
  bool IsDeviceConnected() const { return m_bDeviceInitialised; }
  bool CanStartReconfiguration() const;
  // Enters an immediate reconfiguration into the schedule and starts it.
  void TryReconfigurationAt(CSchedulerData& item);
  void TryReconfigurationAt(CSchedulerData& item, bool /*modified*/) { TryReconfigurationAt(item); }

  // ---- commands of the View and File menus and the hidden commands
  void OnViewCurrentConfig();
  void OnViewNextConfig();
  void OnViewWorkConfig() { ShowWorkConfig(false); }
  void ShowWorkConfig(bool openWhenUnnamed);
  void OnNewConfig();
  void OnSyncTime();
  void OnRequestCurrentAtStartup();
  void OnSoftwareDownload();
  void OnUpdateAll() { UpdateViews(nullptr, kHintUpdateAll, nullptr); }
  void OnNewNextConfig();
  void OnClearNextConfig();
  // NEXT := the item's configuration (clear: a new empty one).
  void SetNextConfig(const CSchedulerData& item, const CConfiguration& configuration, bool clear);
  void OnShowNewCurrentConfig();
  void OnRefreshCurrentConfig();
  void OnClearCurrentConfig();
  void OnExternalFigTrigger(int id);
  void OnInternalFigTrigger(int id);
  void OnSystemPanel();
  void OnTraceTest();
  // The scheduler's copy of its next item becomes the pending reconfiguration item, and
  // NEXT follows it.
  void OnNewNextConfigData();
  void OnAlarmPriorityConfiguration();

  // ---- conditional-FIG menus
  void BuildConditionalFigMenus();
  MenuEntries GetExternalTriggerMenu();
  MenuEntries GetInternalTriggerMenu();

  // ---- command routing
  // Runs the handler of the command; FALSE when the document has none.
  bool OnCommand(int id);
  // The enabling and ticking of a command; nothing for a command without update rule.
  std::optional<CommandUi> GetCommandUi(int id);
  // Adds (or replaces) the handler of a command.
  void MapCommand(int id, std::function<void()> handler);
  // Serves the document's commands on the main window: every WM_COMMAND the window has
  // no handler of its own for comes to OnCommand.
  void ServeCommands(platform::Window& window);
  // Posts the command to the main window.
  void PostToMainWindow(int id);

  // ---- program settings
  void ReadStartupSettings();
  void WriteStartupSettings();
  void ReadVydSettings();
  void WriteVydSettings();
  FigInputSettings ReadFigInputSettings();
  int ApplyFigInputSettings(const FigInputSettings& settings, const platform::WindowHandle& window,
                            int firstCommandId, bool save);
  void ApplyStoredFigInputSettings();
  FigOutputSettings ReadFigOutputSettings();
  void ApplyFigOutputSettings(const FigOutputSettings& settings, bool save);
  void ApplyStoredFigOutputSettings();
  void OnTtlInputSettings();

  // ---- alarms
  void LoadAlarmTables();
  void HandleAlarmMessage(int alarm, bool state, int encoder, const std::string& text);
  void HandleSystemAlarmBits(const uint8_t* bytes);
  void HandleEncoderAlarmBits(uint8_t address, const uint8_t* bytes);
  // Two-device operation: the alarm bytes of one device (224), and an encoder's alarm
  // bytes from one device (encoder sub-command 230).
  void HandleDeviceAlarmBits(int device, const uint8_t* bytes);
  void HandleDeviceEncoderAlarmBits(int device, uint8_t address, const uint8_t* bytes);
  void LogAlarmChange(int alarm, bool state, int encoder, const std::string& text);
  void SendAlarmOutputs();
  std::string FormatSysAlarmDef();
  std::string FormatEncAlarmDef();

  // ---- what the operator interface reads besides
  bool HasLsdHsdInputOption() const { return (m_nDeviceOptions & 0x02) != 0; }
  int GetHsdDataRate() const { return m_nHsdDataRate; }
  // DELETE for the MCI and the FIG files, then one for each further MCI name.
  void SendDeleteStored(const std::string& mciName, const std::vector<std::string>& figFileNames,
                        const std::vector<std::string>& mciNames);
  bool ConvertConfigs(const std::string& oldProfile, const std::string& newProfile,
                      const std::vector<std::string>& names) {
    return ConvertConfigurations(oldProfile, newProfile, names, false);
  }
  std::string GetSettingsText() { return FormatSettingsReport(); }

  // ---- the channels to the control-file core (MavrokDocChannel.cpp)
  // Brings both channels up (once, at the first document's start): starts the
  // configuration editor when the core's window is missing, connects the command-handler
  // link and then the transport-layer link, and with "-WOE" starts the simulator. TRUE.
  bool StartCommandHandler(int progressBase);
  void OnReceiveCommandHandler();
  void OnProcessCommandHandler();
  // Every ERROR envelope, and SPPROFILE answers other than "NAMES", "OK" and "LOCAL".
  void HandleProfileAnswer(CCommandData& command);
  void OnViewSpStatus();
  void OnRestartCommandHandler() { StartCommandHandler(0); }
  // Starts the ensemble-provider simulator "Tovaly.exe" (minimised, not activated) and
  // waits until its window "RO Rovedoriz" is there, at most kSimulatorWaitMs on the
  // document's clock; the messages keep flowing meanwhile. A simulator that does not
  // start is logged and not waited for. True when the window is there.
  static constexpr uint32_t kSimulatorWaitMs = 1000;
  bool StartSimulator();

  // ---- requests to the control-file core (MavrokDocSend.cpp)
  // kind: kCmdDefine, kCmdModify or kCmdAutoModify; mode 1 STREAM, 2 CONFIGNAME, 3 SPP,
  // 4 DELSTREAM, else none.
  void SendConfigCommand(int kind, int mode, const CConfiguration& configuration);
  void SendShownConfigCommand(int kind, int mode);
  void SendShowConfig(const CConfiguration& configuration);
  void OnEditMci();
  virtual void SendActivate(CSchedulerData& item, bool manual, bool withFigFiles, bool withMci, bool pendingFigFilesOnly);
  void SendActivateFigFiles(const std::vector<std::string>& names);
  void SendActivateFigFile(const std::string& name) { SendActivateFigFiles({name}); }
  void SendDeactivateFigFiles(const std::vector<std::string>& names);
  void SendDeactivateFigFile(const std::string& name) { SendDeactivateFigFiles({name}); }
  virtual void SendDeleteStored(const std::string& mciName, const std::vector<std::string>& figFileNames,
                                const std::string& profileName);
  virtual void RequestCancel();
  void RequestStiErrorInfo();
  void RequestAlarmStateInfo();
  virtual bool RequestCounter(bool wait);
  void RequestSpProfile();
  void RequestSpProfileNames();
  void SendSpConfig();
  // FALSE when not connected, when the multiplexer has no room, or when the answer that
  // completes the MCI did not come.
  virtual bool StoreForActivation(CSchedulerData& item, bool withMci, bool withFigFiles, bool staticOnly,
                          CConfiguration& configuration, CSchedulerData& itemCopy);
  void SendFigFileNow(const CFIGFileData& figFile);
  virtual void RequestConfigInfo(const std::string& name);
  virtual void RequestFigFileInfo(const std::string& name);
  bool SendConnect(bool wait);
  bool SendDisconnect(bool wait);
  void SendStiMessage(const std::string& text);
  bool SendCheckMci(const CConfiguration& configuration);
  bool RequestMaxRate(uint32_t streamId, uint32_t& rate, const CConfiguration& configuration);
  void RequestConfigFromZude(const std::string& name, bool intoCurrent);
  void OnMciInfo();

  // ---- configuration files (MavrokDocFiles.cpp)
  // target: 1 CURRENT, 2 NEXT, 10 the given configuration, any other value WORK.
  virtual bool OpenConfigFile(const std::string& path, int target, CConfiguration* configuration, bool silent,
                              bool programFolderFile, const std::string* targetProfile);
  virtual bool SaveConfigFile(const std::string& path, bool current, const CConfiguration& configuration,
                              bool addToRecent, bool updateViews);
  bool WriteFigFileCopy(const std::string& folder, const std::string& subFolder, const std::string& fileName,
                        CFIGFileData& figFile);
  bool ReadFigFile(const std::string& path, CFIGFileData& figFile);
  virtual void OnSaveConfig();
  void OnSaveConfigAs() { SaveConfigAs(); }
  bool SaveConfigAs();
  virtual void OnOpenConfig();
  void SaveCurrentConfig();
  // A file of the station that did not read whole is moved aside ("<name>.damaged", or
  // "<name>.damaged.N" when that exists), so that nothing is written over it; the log and
  // the operator (the error list) are told. The new path, or "" when it could not be moved.
  std::string KeepDamagedFile(const std::string& path, const std::string& why);
  // A device map of the station folder read at start-up: a file that is there and does
  // not read is kept aside.
  void LoadStoredMap(const std::string& folder, const char* fileName, const std::function<bool()>& load);

  // ---- the FIG-encoding program (MavrokDocNelo.cpp)
  void StartNelo();
  // Starts the core's program and Nelo without waiting for either (the early start of
  // the companions); each one's process is remembered for the start-up's own step.
  void StartCompanionsEarly();
  // True once per early start whose process still runs (the start-up's step then starts
  // nothing); false when there was none or it has ended.
  static bool TakeEarlyStart(int& pid);
  int StartCoreProgram();
  int StartNeloProgram();
  void SendToNelo(bool generate, const CFIGFileData& figFile, bool show, const CConfiguration& configuration,
                  const CMCIData* previousMci);
  void OnNeloExport();
  void OnNeloCancel() { m_bNeloBusy = false; }
  void CreateFigFile(bool generate, const std::string& name, bool show, const CMCIData* previousMci);
  // The name under which a FIG file of the configuration is stored at the multiplexer (the
  // names the FIG-file map holds): with the configuration's own ids when it has them, else
  // with those of the id manager's entry for its name and profile, which is looked up and
  // never added. None when neither gives ids.
  std::optional<std::string> StoredFigFileName(const CConfiguration& configuration, const std::string& figName) const;
  void ActivateFigFile(const CFIGFileData& figFile);
  void DeactivateFigFile(const CFIGFileData& figFile);
  void RenameFigFile(const CFIGFileData& figFile);
  void RemoveFigFileFromWorkConfig(const CFIGFileData& figFile);
  void OnFigConfigOverview();
  void OnZudeDatabaseInfo();
  void OnFigFileInfo();
  CommandUi OnUpdateNeloButton();
  void GenerateFigFileWithEncoder(const CConfiguration& configuration, const CMCIData* previousMci);

  // ---- operations the reconfiguration thread, the device set-up, the device
  // reconfiguration, the conformity check and the device settings file bring
  virtual void StartReconfiguration();
  // An EXECUTE of the core (createdLocally FALSE) or one made here on a one-way link.
  virtual void ExecuteFromCommandHandler(int hour, int minute, int second, int frameCount, bool createdLocally);

  // ---- the reconfiguration thread (MavrokDocReconfig.cpp)
  // The body of the thread "Reconfig Thread": one reconfiguration of the scheduler's next
  // item. TRUE when the configuration went on air.
  bool RunReconfiguration();
  virtual bool ExecuteReconfiguration(CSchedulerData item);
  // The FIG files of CURRENT that find no room on the multiplexer even after the switch:
  // logged, and CURRENT no longer broadcasts them.
  void HoldBackFigFiles(const CSchedulerData& item);
  // Blocks until the wall-clock time (seconds since 1970), the event, the shutdown event
  // or, unless withoutLinkDown, the link-down event; the event may be none. TRUE when the
  // time has come, resultOnEvent for the event, FALSE for shutdown or link down, and
  // FALSE at once when the link is down as the wait begins (unless withoutLinkDown).
  bool WaitUntilTime(std::time_t time, platform::Event* event, bool resultOnEvent, bool withoutLinkDown);
  // The same to a time in microseconds since 1970.
  bool WaitUntilUs(int64_t unixUs, platform::Event* event, bool resultOnEvent, bool withoutLinkDown);
  // The device switch: waits for the wall-clock time (microseconds since 1970; only the
  // cancel and the shutdown events end the wait early), sets state 3 and sends the
  // reconfiguration telegram of the scheduler's execution item. FALSE when the wait ended
  // early (nothing was sent). The thread has the finest timing the process may give it
  // meanwhile (platform::DeadlineTiming).
  bool SwitchDeviceAt(int64_t dueUs);
  // Waits until the item's start less KorvaTime for the EXECUTE; TRUE when it came.
  bool WaitForExecute(const CSchedulerData& item, std::atomic<int32_t>& cancelled);
  void SetReconfigState(uint8_t state);
  // Joins the reconfiguration thread within the bound; FALSE when it did not end.
  bool JoinReconfigThread(uint32_t timeoutMs);
  // The program ends: the reconfiguration thread is told so and joined (within 5000 ms),
  // so that it touches nothing of the windows that go before the document.
  void EndThreads();
  bool IsReconfigThreadRunning() const { return m_reconfigThread.Running(); }
  // The PC clock was set: the waits of the reconfiguration thread look at the time again.
  void NotifyClockChanged() { m_evClockChanged.Set(); }
  // The configuration id manager's prefix text (the CURRENT configuration's id prefix
  // while a re-keyed store is resynchronised); under m_cs.
  std::string m_strIdPrefix;
  // A due start that had to wait for the running thread's end.
  std::atomic<bool> m_bReconfigStartDeferred{false};
  // How long a wait of the thread sleeps at most before it looks at the clock again.
  uint32_t m_nWaitRecheckMs = 1000;

  // ---- the Ferrow channel (MavrokDocFerrow.cpp)
  // WM_COMMAND 33195: every message of every text Ferrow sent.
  void HandleFerrowMessage();
  void HandleFerrowRequest(const std::string& message);
  // The document's channel, constructed closed; the texts of the context's Ferrow link
  // go here unless the context names another.
  CFerrowChannel m_ferrow;
  // The channel HandleFerrowMessage reads.
  CFerrowChannel* m_pFerrowIn = &m_ferrow;

  // ---- the device side without a window (MavrokDocDevice.cpp)
  void OnReceiveTransportLayer();
  void OnForwardTransportLayer();
  // A code-85 telegram of the device to the core (data: channel byte, length, text).
  void RelayDeviceTransportData(const uint8_t* data);
  void OnRunDebugCommandFile();
  void TransmitDeviceSettings();
  // The local EXECUTE on a one-way link (command 32833).
  virtual void CreateExecute();
  // The device's frame count (0..4999) at that time of day today.
  virtual int TimeToFrameCount(int hour, int minute, int second, int milliseconds);
  // The time of day of a frame count; sets the PC clock with SyncTime.
  void FrameCountToTime(int& hour, int& minute, int& second, int frameCount);
  bool SetPCClock(int hour, int minute, int second, int milliseconds);
  // Sets the system clock: 0 or -1 with errno (the default does so only when the process
  // holds the right; tests put their own in place).
  std::function<int(const timespec&)> m_setSystemClock;
  static std::function<int(const timespec&)> DefaultClockSetter();
  int32_t m_nDebugSwitch = 0;
  int32_t m_nCommandHandlerTraceSwitch = 0;
  // ---- the conformity check and the profile conversion (MavrokDocConformity.cpp)
  virtual bool InitProfileLimits();
  virtual bool CheckSystemConformity(bool requestProfile, const std::string* previousProfile,
                                     bool forceReconfiguration);
  virtual bool CheckFicCapacity(bool deactivate);
  // Converts one configuration to another profile; FALSE when that failed (after a
  // time-out the configuration is left as it was).
  virtual bool ConvertConfiguration(CConfiguration& configuration, const std::string& targetProfile);
  virtual bool ConvertConfigurations(const std::string& oldProfile, const std::string& newProfile,
                                     const std::vector<std::string>& names, bool quiet);
  // TRUE when it failed or there was nothing to convert.
  bool ConvertSchedulerList(bool quiet);
  // DELETE for what the multiplexer stores and neither CURRENT nor keepName uses (all of
  // it with deleteAll); nothing without the command-handler link.
  void DeleteUnusedStuff(bool deleteAll, const std::string* keepName);
  // ---- the device settings file and the settings report (MavrokDocMcf.cpp)
  bool SaveMultiplexerConfiguration(const std::string& path);
  bool LoadMultiplexerConfiguration(const std::string& path, bool transmit);
  virtual std::string FormatSettingsReport();
  static constexpr const char* kMcfFilter = "Settings *.mcf|*.mcf| All Files (*.*)|*.*||";
  // ---- the device link status (MavrokDocLink.cpp)
  // The requests of a device initialisation, and the wait for its STI settings reply.
  virtual void FinishInitialization(int showWait, int seconds);
  // The device requests of the initialisation (keep-alive, device information, codec
  // list, parameters, stream configuration, settings 161, 93, alarms, encoder status).
  void SendInitialisationRequests();
  // 240, 241 and 244 of the device link library.
  virtual void HandleDeviceLinkCode(unsigned code);
  // The connection to the ensemble provider that completes the start-up; 1, or 0 when the
  // operator gives up.
  virtual int HandleConnectionLoss();
  // The "-IC" switch of the start.
  std::atomic<bool> m_bInitialConfigSwitch{false};
  std::atomic<bool> m_bLostLinkBoxOpen{false};
  // The connection to the ensemble provider runs (HandleConnectionLoss): it makes its own
  // conformity check, so the CONNECT answer it waits for must not ask for another.
  std::atomic<bool> m_bEpConnecting{false};
  // A system check runs: the conformity check itself, or the connection to the ensemble
  // provider that ends with one.
  bool IsSystemCheckRunning() const { return m_bSystemCheckRunning || m_bEpConnecting; }
  // ---- device set-up (MavrokDocSetup.cpp)
  // The port dialog loop; FALSE when the operator cancels.
  virtual bool OpenDeviceLink(bool flag);
  bool DetectEncodersOnInactiveDevice(int device);
  void ShowPortsNotFree(int port1, int port2, int port1After, int port2After);
  // ---- the settings sheet and the first configuration (MavrokDocSheets.cpp)
  // "Multiplexer Configuration" (command 32827): the settings sheet, then what its pages
  // changed goes to the device.
  void OnMultiplexerConfiguration();
  // The first multiplexer configuration (the wizard with the encoder detection; command
  // 33140, which after TRUE clears the "-IC" start state). TRUE when the settings were sent.
  virtual bool DetectEncoders();
  // The values the sheet's pages start from (the shared settings are read first), and the
  // values of the device pages taken back into the document.
  ConfigSheetValues PrepareConfigSheetValues();
  void TakeConfigSheetValues(const ConfigSheetValues& values);
  // The stream id list of the device: the numbers of the first table's ten codecs, then
  // 4000 to 4009.
  void GetStreamIdList(uint16_t ids[20]) const;
  // The operator interface's sheets (none: no sheet runs).
  IMultiplexerConfigSheets* m_pConfigSheets = nullptr;
  // Brings the device's serial link back to 19200 baud (the lost-link box's " Baud Rate "
  // button); the device-initialised flag at its end.
  virtual int ChangeLinkSpeed();
  // Does nothing (and so succeeds): the Ferrow channel stays closed.
  virtual void StartFerrow() {}

  // ---- the device receive loop (MavrokDocReceive.cpp), on WM_COMMAND 32786
  void ReceiveDeviceMessages();
  void DispatchDeviceMessage(unsigned code, const uint8_t* data);
  // ---- the devices' stream set-up (MavrokDocStreams.cpp)
  void SendSmuxReconfiguration(uint8_t frameCountHigh, uint8_t frameCountLow, const CStreamList& streams);
  void SendScheduledSmuxReconfiguration(const CSchedulerData& item);
  void OnDeviceAnswered(int device);
  void CheckDeviceStreamConfiguration(int device, const uint8_t* streamConfig);
  void HandleRedundancyStatus(const uint8_t* data);
  // 1 when a conditional FIG file of CURRENT matched the condition.
  virtual int ToggleConditionalFigs(int condition, bool wholeWord);
  // The three bytes of an audio stream's encoder slot, as the telegram carries them;
  // FALSE for a stream that has none.
  bool AudioSlotBytes(const CStreamData& stream, int& slot, uint8_t bytes[3]) const;

  // Off at shutdown: notifications then drain nothing.
  std::atomic<bool> m_bDeviceMessages{true};
  uint8_t m_nDeviceInfo[2] = {0, 0};

  // ---- members
  // The context: whatever the document reaches outside itself.
  Context m_context;
  IProgramProfile& m_profile;
  platform::Clock& m_clock;

  bool m_bSyncTime = true;
  uint8_t m_nViewTab = kConfigCurrent;
  ISchedulerDocument* m_pSchedulerDoc = nullptr;
  std::atomic<bool> m_bProfileAccepted{false};
  platform::Event m_evLinkDown{platform::Event::Kind::Auto};
  std::atomic<bool> m_bCommandHandlerConnected{false};
  CProtocolFile m_log;
  bool m_bTraceCommandHandler = false;
  bool m_bTraceTransportLayer = false;
  bool m_bTraceDevice = false;
  std::atomic<bool> m_bStartupPending{true};
  std::atomic<uint32_t> m_nRefFrameCount{0};
  std::atomic<std::time_t> m_tRefTime{0};
  std::atomic<bool> m_bRegenerateFig{false};
  // The store re-keyed CURRENT's configuration; m_savedIdEntry (under m_cs) holds its old
  // id entry meanwhile.
  std::atomic<bool> m_bRekeyed{false};
  CfgIdEntry m_savedIdEntry;
  std::atomic<bool> m_bConversionRunning{false};
  std::atomic<bool> m_bConversionFailed{false};
  bool m_bTwoDevices = false;
  int32_t m_nCodecCount[3] = {0, 0, 0};
  uint16_t m_wDeviceStatus[3] = {0, 0, 0};
  CAlarmTable m_alarms[3];
  CCodecTable m_codecs[3];
  uint8_t m_nLinkState[3] = {0, 0, 0};
  uint8_t m_nDeviceState[2] = {0x80, 0x80};
  uint8_t m_nDeviceState2[2] = {0, 0};
  bool m_bDeviceLinkUp[2] = {false, false};
  uint8_t m_nBoardVersion[2] = {0, 0};
  // The device's option byte (bit 1: LSD and HSD inputs), set by the device receive loop.
  uint8_t m_nDeviceOptions = 0;
  uint32_t m_nSppId = 0;
  uint32_t m_nEpId = 0;
  std::atomic<bool> m_bRunning{true};
  platform::Event m_evShutdown{platform::Event::Kind::Auto};
  std::atomic<bool> m_bOffline{false};
  std::atomic<bool> m_bUni{false};
  uint8_t m_nLineInterface = 0;
  uint8_t m_nLineClk = 0;
  uint8_t m_nFrameFormat = 0;
  uint8_t m_nOFirstSlot = 1;
  uint8_t m_nOUsedSlots = 1;
  uint8_t m_nE1Input = 0;
  uint8_t m_nIFirstSlot = 1;
  uint8_t m_nIUsedSlots = 1;
  uint8_t m_nHsdInput = 0;
  uint32_t m_nLsdInput = 0;
  uint8_t m_nHsdDataRate = 0;
  uint8_t m_nLsdDataRate = 0;
  std::atomic<int32_t> m_nFigI{0};
  int32_t m_nFigIDebug = 0;
  std::atomic<int32_t> m_nFigO{0};
  uint8_t m_nFigOCond[5] = {0, 0, 0, 0, 0};
  uint8_t m_nCfLength = 128;
  std::string m_strSppPath;
  std::string m_strVydPath;
  std::string m_strNeloPath;
  // The processes of the early start of the companions (-1: none).
  int m_earlyCorePid = -1;
  int m_earlyNeloPid = -1;
  bool m_bRequestCurrentAtStartup = false;
  bool m_bConnectPending = false;
  // The document's start-up (OnNewDocument) runs: it reads CURRENT.MKC, the schedule and
  // the maps, and its calls to the profile database keep the messages flowing meanwhile. A
  // device answer that would start the connection to the ensemble provider then only marks
  // it due: the connection, and its system check, run once the start-up has read what they
  // compare (command 33202).
  bool m_bStartingUp = false;
  // The link to the ensemble provider was reported lost and the operator was told; cleared
  // when the core reports it up again. User-interface thread.
  bool m_bEpLinkLost = false;
  void TellEpLinkLost(const char* text);
  bool m_bConnectDue = false;
  // How often the bound of the wait for the SPP id answer has passed since the mark was
  // set (WaitForSppIdAnswer, OnSppIdWaitOver).
  int m_nSppIdWaits = 0;
  // The button the operator chose in the last lost-link box.
  int m_nLostLinkChoice = 0;
  platform::WindowHandle m_hLostLinkBox;
  bool m_bCurrentFileMissing = false;
  CEventFlags m_eventFlags;
  bool m_bChangingLinkSpeed = false;
  std::atomic<bool> m_bSystemCheckRunning{false};
  std::atomic<bool> m_bRefreshMciMap{false};
  std::atomic<bool> m_bRefreshFfMap{false};
  CFIGFileData m_figFileAnswer;
  bool m_bCheckMciResult = false;
  std::string m_strMaxRateAnswer;
  std::atomic<bool> m_bShowMode{true};
  std::atomic<bool> m_bEditorWait{false};
  std::atomic<bool> m_bNeloBusy{false};
  bool m_bEncodersSynchronous = false;
  bool m_bInputOk = false;
  std::atomic<bool> m_bDeviceInitialised{false};
  // The initialisation after a link-up runs (its wait handles further notices).
  bool m_bInitialising = false;
  std::atomic<bool> m_bStartupReconfiguration{false};
  std::atomic<int> m_bAbortWait{0};
  uint8_t m_nStreamCount[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  uint8_t m_nStreamLimit[9] = {10, 0, 0, 0, 0, 0, 0, 0, 0};
  CConfiguration m_cfgShown;
  CConfiguration m_cfgNext;
  CConfiguration m_cfgCurrent;
  CConfiguration m_cfgWork;
  std::string m_strCurrentProfile;
  std::vector<std::string> m_profileNames;
  // A store waits for the AUTOMODIFY answer that fills m_cfgStore; a conversion for the one
  // that fills m_cfgConversion. The flags and the configurations change under m_cs.
  std::atomic<bool> m_bStoreConversion{false};
  platform::Event m_evStore{platform::Event::Kind::Auto};
  CConfiguration m_cfgStore;
  std::atomic<bool> m_bConversionTarget{false};
  CConfiguration m_cfgConversion;
  // The configuration as SaveConfigFile last wrote it (completed by the core, under its
  // file's name); under m_cs.
  CConfiguration m_cfgLastWritten;
  // What the last reconfiguration gave up on, for the status bar (33196); under m_cs.
  std::string m_strReconfigOutcome;
  // The stored names that the running reconfiguration's stores entered in the MCI map and
  // the FIG-file map before the ensemble provider answered its request; they leave the maps
  // again when the link to the ensemble provider is lost before that answer. Under m_cs.
  std::vector<std::string> m_unansweredMcis;
  std::vector<std::string> m_unansweredFigFiles;
  bool m_bTrackStores = false;
  CConfiguration m_cfgRequested;
  platform::Event m_evCounter{platform::Event::Kind::Auto};
  // The document lock (declared here, before the scheduler that shares it).
  std::recursive_mutex m_cs;
  platform::Event m_evCancel{platform::Event::Kind::Auto};
  CScheduler m_scheduler;
  // The reconfiguration words: cancelled, execute received, acknowledged, requested
  // through Ferrow, and the word the EXECUTE handling clears.
  std::atomic<int32_t> m_bReconfigCancelled{0};
  std::atomic<int32_t> m_bExecuteReceived{0};
  std::atomic<int32_t> m_bAckReceived{0};
  std::atomic<int32_t> m_bCancelByFerrow{0};
  std::atomic<int32_t> m_bExecuteWord{0};
  platform::Event m_evExecute{platform::Event::Kind::Auto};
  platform::Event m_evAck{platform::Event::Kind::Auto};
  CSchedulerData m_reconfigItem;
  CConfiguration m_cfgReconfig;
  platform::Event m_evThreadFinished{platform::Event::Kind::Auto};
  std::atomic<uint8_t> m_nReconfigState{0};
  platform::Event m_evClockChanged{platform::Event::Kind::Auto};
  platform::WorkerThread m_reconfigThread;
  std::atomic<int> m_nStopRequest{0};
  CMCIMap m_mciMap;
  CFFMap m_ffMap;
  CfgIdMng m_idMap;
  CTtlInputSettings m_ttlInputs[5];
  IKestrin* m_pKestrin;
  // The two channels to the control-file core.
  CMailslotLink m_cmdLink{kCommandEnvelopes};
  CMailslotLink m_tlLink;
  // Set while a store waits for the AUTOMODIFY answer that completes its MCI, and once
  // that answer has come.
  std::atomic<bool> m_bStoreAnswered{false};
  // The steady time of the last accepted resynchronisation (none: 0).
  int64_t m_nLastResyncMs = 0;
  bool m_bHadResync = false;
  // How long a store waits for the AUTOMODIFY answer that completes its MCI, after a pause
  // of its own.
  uint32_t m_nStoreAnswerWaitMs = 60000;
  uint32_t m_nStorePauseMs = 500;
  // The document is closing down (the shutdown flag): exports of the FIG-encoding program
  // are ignored.
  std::atomic<bool> m_bClosing{false};
  bool m_bShutdownDone = false;
  // The COM port numbers of the start-up, as they were before InitPort changed them.
  int m_nPort1 = 1;
  int m_nPort2 = 0;

 protected:
  IMavrokViews& Views();
  IMavrokDialogs& Dialogs();
  // The error line of a name from outside that cannot become a file or folder name.
  void LogRefusedName(const std::string& what, const std::string& name);
  platform::WindowHandle MainWindow();

 private:
  bool Wait(std::atomic<int>* abort, unsigned flag, int seconds, bool commandHandler);
  // Loads or unloads the parallel-port library for the switches; TRUE when this call
  // loaded it.
  bool UpdateDunlexPresence(int figI, int figO);
  void ScanChangedAlarms(int from, bool& systemDue, bool& encoderDue);
  void SendFerrowReports(bool systemDue, bool encoderDue);
  void MapDocumentCommands();
  void MapChannelCommands();
  void MapReconfigCommands();
  void MapConformityCommands();
  void MapSheetCommands();
  void MapDeviceCommands();
  void MapMcfCommands();
  void MapReceiveCommands();
  void MapStartupCommands();
  void StoreCodecList(int table, const uint8_t* addresses, int count);
  // One envelope: the header with the name and the command word, as records.
  void QueueCommandHeader(const std::string& name, int code);
  void QueueSection(const std::string& header);
  void QueueEnd();
  bool ReadConfigLines(std::istream& in, const std::string& path, int target, CConfiguration& cfg,
                       bool programFolderFile, const std::string& folderName, const std::string& title,
                       bool firstLineRead);
  void RequestFigFileFromStore(const std::string& storedName);
  void SendFigFileSwitch(const std::vector<std::string>& names, bool on);

  bool m_bModified = false;
  MenuEntries m_externalTriggers;
  MenuEntries m_internalTriggers;
  // The input settings of the last apply: the port the outputs need when no input is on.
  FigInputSettings m_figInput;
  std::map<int, std::function<void()>> m_commands;
};

}  // namespace vyd::mainprogram
