// The start-up of the configuration document (OnNewDocument), its orderly shutdown
// (33185) and the administration commands of the File, Settings and Administration menus
// that are no configuration editing: reconnect, settings to the inactive device, the link
// speed, the copy of the profile files, the id mapping, the log viewer, the end of the
// initial configuration, the conversion of several configurations and the TTL inputs.
#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "mainprogram/config/Names.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/process/Process.h"

namespace vyd::mainprogram {

using docinternal::DocGuard;
namespace fs = std::filesystem;

namespace {

constexpr const char* kMsgReallySendToInactive = "Do you really want to send all settings to the inactive KORVA ?";
constexpr const char* kMsgDestinationNotCreated = "Destination folder could not be created!";
constexpr const char* kMsgCouldNotCopy = "Could not copy files!";
constexpr const char* kNeloWindow = "Nelo";
constexpr const char* kLogViewerWindow = "Message Browser";
constexpr const char* kCompanionWindowsToClose[] = {docinternal::kSimulatorWindowTitle, "Ferrow Server"};
constexpr unsigned kDisconnectFlag = 4;
constexpr int kShutdownDisconnectSeconds = 5;

// The section that guards CURRENT's FIG file list, then the document lock.
class CurrentGuard {
 public:
  explicit CurrentGuard(std::recursive_mutex& documentLock) : fig_(FigListSection()), document_(documentLock) {}

 private:
  std::lock_guard<std::recursive_mutex> fig_;
  std::lock_guard<std::recursive_mutex> document_;
};

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The text after the last dot of a file name; the whole name when it has none.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace

void CMavrokDoc::MapStartupCommands() {
  MapCommand(kCmdShutdown, [this] { OnShutdown(); });
  MapCommand(kCmdReconnectZude, [this] { OnReconnectZude(); });
  MapCommand(kCmdSendSettingsToInactiveDevice, [this] { OnSendSettingsToInactiveDevice(); });
  MapCommand(kCmdCopyProfileFiles, [this] { OnCopyProfileFiles(); });
  MapCommand(kCmdZudeIdMapping, [this] { OnZudeIdMapping(); });
  MapCommand(kCmdShowLogFile, [this] { OnShowLogFile(); });
  MapCommand(kCmdInitialConfigDone, [this] { OnInitialConfigDone(); });
  MapCommand(kCmdConvertConfigurations, [this] { OnConvertConfigurations(); });
  MapCommand(kCmdCheckSppIdAnswer, [this] { OnSppIdWaitOver(); });
  MapCommand(kCmdConnectAfterStartup, [this] { OnConnectAfterStartup(); });
}

// ---- start-up

bool CMavrokDoc::OnNewDocument() {
  m_bStartingUp = true;
  m_bConnectDue = false;
  const bool started = RunStartup();
  m_bStartingUp = false;
  if (m_bConnectDue) {
    m_bConnectDue = false;
    if (started && !m_bShutdownDone) {
      m_log.Write("INF", kSourceMK, "The start-up is over: connecting to the ensemble provider");
      m_log.Flush();
      // from the message loop, as the device's answer would have started it; without a
      // main window (a document without its program) at once
      if (MainWindow())
        PostToMainWindow(kCmdConnectAfterStartup);
      else
        OnConnectAfterStartup();
    }
  }
  return started;
}

void CMavrokDoc::OnConnectAfterStartup() {
  if (m_bClosing || m_bShutdownDone || m_bStartingUp) return;
  HandleConnectionLoss();
}

bool CMavrokDoc::RunStartup() {
  const std::string folder = ProgramFolder();
  IMavrokDialogs& ui = Dialogs();
  // 1. the system table, then the tables of device 1 and device 2
  LoadAlarmTables();
  // 2.
  if (!OnFrameworkNewDocument()) return false;
  // 3.
  {
    CurrentGuard g(m_cs);
    m_cfgCurrent.GetStreamList().clear();
  }
  // 4.
  ui.SetSplashText("Get VYD initial values", 5);
  // 5.
  m_scheduler.LoadSettings();
  ReadVydSettings();
  // 6.
  StartCommandHandler(5);
  // 7. (started already when the companions started early and Nelo still runs)
  if (!TakeEarlyStart(m_earlyNeloPid)) StartNelo();
  ui.SetSplashText("Nelo loaded", 42);

  // 8. the serial ports
  const int port1 = m_profile.GetProfileInt("CONFIG", "COMPort", 1);
  const int port2 = m_profile.GetProfileInt("CONFIG", "COMPort2", 0);
  m_bTwoDevices = port2 != 0;
  m_nPort1 = port1;
  m_nPort2 = port2;
  int p1 = port1, p2 = port2;
  IDeviceLink* device = m_context.deviceLink;
  const bool opened = device && device->InitPort(&p1, &p2, 19200, 'N', kDeviceNotificationId) != 0;
  // 9. the operator is told which port is taken, then chooses in the port dialog;
  // cancelling it ends the program
  bool linkOpen = opened;
  if (!opened) {
    ShowPortsNotFree(port1, port2, p1, p2);
    linkOpen = OpenDeviceLink(true);
    if (!linkOpen) PostToMainWindow(kCmdAppExit);
  }
  // a close while the operator was asked about the ports: the start-up goes no further
  if (m_bShutdownDone) return false;
  // 10.
  ui.SetSplashText("COM port(s) initialized", 48);
  // 11. The wait box's Cancel reaches the main view as message 1043, which passes it on
  // to SetRequestPending (the main frame's wait box is made so).
  // 12.
  ApplyStoredFigInputSettings();
  ApplyStoredFigOutputSettings();
  // 13.
  ui.SetSplashText("Setting standard values", 50);
  // the start with -IC leaves the device to the initial configuration, which sends these
  // itself once the operator has confirmed the settings; without a port (the program
  // ends) nothing is sent and the status bar keeps the port's reason
  if (!m_bInitialConfigSwitch && linkOpen) {
    SendStandardSettings();
    m_bConnectPending = true;
    WaitForSppIdAnswer();
  }
  // 14.
  m_bCurrentFileMissing = !OpenConfigFile(folder + "CURRENT.MKC", kConfigCurrent, nullptr, true, true, nullptr);

  // 15. the schedule, and its item that should be on air now
  if (m_scheduler.GetAutoLoad() && m_scheduler.Load(m_scheduler.GetSclFile()) && m_scheduler.GetStartAfterLoading()) {
    CScheduler::Position current = nullptr;
    CSchedulerData item;
    bool found;
    {
      DocGuard g(m_cs);
      found = m_scheduler.FindCurrentItem(m_clock.UnixTime(), current, false) && current;
      if (found) item = *current;
    }
    if (found) {
      const std::string profile(TrimRight(item.GetProfileName()));
      const std::string name(TrimRight(item.GetConfigName()));
      std::string currentProfile;
      {
        DocGuard g(m_cs);
        currentProfile = m_cfgCurrent.GetProfileName();
      }
      CConfiguration configuration;
      bool read = false;
      if (!IsValidProfileName(profile))
        LogRefusedName("The profile name of the scheduler item", profile);
      else if (!IsValidFileNamePart(name))
        LogRefusedName("The configuration name of the scheduler item", name);
      else
        read = OpenConfigFile(folder + profile + "/" + name + ".MKC", 10, &configuration, true, false, &currentProfile);
      if (read) {
        configuration.ActivateFigFilesOf(item);
        {
          CurrentGuard g(m_cs);
          m_cfgCurrent = configuration;
        }
        BuildConditionalFigMenus();
        CConfiguration written;
        {
          DocGuard g(m_cs);
          m_cfgCurrent.LoadProfileLimits(m_pKestrin);
          m_cfgShown = m_cfgCurrent;
          m_nViewTab = kConfigCurrent;
          MarkAssignedCodecs(m_cfgCurrent);
          m_bCurrentFileMissing = false;
          written = m_cfgCurrent;
        }
        SaveConfigFile(folder + "CURRENT.MKC", true, written, false, false);
      }
    }
  }

  // 16. the maps of what the multiplexer stores
  LoadStoredMap(folder, CfgIdMng::kIdMapFile, [&] { return m_idMap.Load(folder); });
  // (a map of another version is not read either: it is kept aside too, not written over)
  LoadStoredMap(folder, CMCIMap::kFileName, [&] { return m_mciMap.Load(folder) && !m_mciMap.WasOtherVersion(); });
  LoadStoredMap(folder, CFFMap::kFileName, [&] { return m_ffMap.Load(folder) && !m_ffMap.WasOtherVersion(); });
  // 17.
  Views().SetDocumentTitle("");
  // 18.
  if (m_log.IsOn()) {
    m_log.Write("INF", kSourceMK, "Mavrok started");
    m_log.Flush();
  }
  // 19.
  if (m_context.systemPanelSwitch) OnSystemPanel();
  // 20.
  m_bReconfigCancelled = 0;
  return true;
}

// ---- shutdown

void CMavrokDoc::OnShutdown() {
  if (m_bShutdownDone) return;
  m_bShutdownDone = true;
  platform::LogLine(platform::LogLevel::Info, "the main program shuts down");
  IDeviceLink* device = m_context.deviceLink;
  // 1. the control-file link is down, as on a BROKEN answer
  const uint8_t linkDown = 1;
  if (device) device->SendCommand(SM_SET_LINK_STATE, &linkDown);
  // 2.
  if (device) device->SetMessageTarget(platform::WindowHandle());
  // 3.
  if (const platform::WindowHandle nelo = platform::FindWindow(kNeloWindow)) platform::PostMessage(nelo, platform::WM_CLOSE);
  // 4.
  m_ferrow.Stop();
  // 5. the reconfiguration thread leaves its waits, the loops stop
  m_bRunning = false;
  m_evShutdown.Set();
  m_bDeviceMessages = false;
  // 6.
  m_scheduler.Stop();
  if (m_scheduler.GetAutoLoad() && m_scheduler.GetStartAfterLoading() && !m_scheduler.GetFileName().empty())
    m_scheduler.Save(m_scheduler.GetFileName());
  // The thread ends on the shutdown event; it is given a bounded time (it may wait for
  // the user-interface thread, whose messages the wait keeps flowing).
  if (m_reconfigThread.Running() && !JoinReconfigThread(5000))
    platform::LogLine(platform::LogLevel::Warning, "the reconfiguration thread did not end within 5 s");
  // 7.
  m_bAbortWait = 1;
  m_eventFlags.SetFlag(kDisconnectFlag, false);
  m_bClosing = true;
  // 8. DISCONNECT, and up to 5 s for its answer (on a wait word of its own)
  SendDisconnect(false);
  WaitForEvent(nullptr, kDisconnectFlag, kShutdownDisconnectSeconds);
  // 9.
  if (m_context.releaseKestrin) m_context.releaseKestrin();
  m_pKestrin = nullptr;
  // 10.
  if (const platform::WindowHandle core = platform::FindWindow(kCommandHandlerTitle))
    platform::PostMessage(core, platform::WM_COMMAND, static_cast<platform::WPARAM>(kCmdNeloExport));
  // 11.
  for (const char* title : kCompanionWindowsToClose)
    if (const platform::WindowHandle w = platform::FindWindow(title)) platform::PostMessage(w, platform::WM_CLOSE);
  // 12. failures are not reported
  const std::string folder = ProgramFolder();
  {
    DocGuard g(m_cs);
    m_idMap.Save(folder);
    m_mciMap.Save(folder);
    m_ffMap.Save(folder);
  }
  // 13.
  if (m_log.IsOn()) {
    m_log.Write("INF", kSourceMK, "Mavrok stopped");
    m_log.Flush();
    // the last record: what the device or a timer still brings before the program ends
    // is not written after it
    m_log.Stop();
  }
  // 14.
  try {
    if (device) device->DeinitPort();
  } catch (...) {
  }
  // 15. a question still open (the start-up's port box, a dialog the close came through)
  // ends: nothing is left to answer it
  Dialogs().EndModalDialogs();
  platform::LogLine(platform::LogLevel::Info, "the main program's shutdown is done");
}

// ---- administration commands

void CMavrokDoc::OnReconnectZude() {
  try {
    SendDisconnect(true);
    SendConnect(true);
  } catch (...) {
  }
}

void CMavrokDoc::OnSendSettingsToInactiveDevice() {
  if (platform::AfxMessageBox(kMsgReallySendToInactive, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  const bool first = (m_nDeviceState[0] & 0x80) != 0, second = (m_nDeviceState[1] & 0x80) != 0;
  if (first == second) return;
  DetectEncodersOnInactiveDevice(first ? 1 : 2);
}

int CMavrokDoc::ChangeLinkSpeed() {
  // 1.
  if (m_bTwoDevices ? (m_bDeviceLinkUp[0] && m_bDeviceLinkUp[1]) : m_bDeviceInitialised.load()) return 1;
  // 2.
  int port1 = m_profile.GetProfileInt("CONFIG", "COMPort", 1);
  int port2 = m_profile.GetProfileInt("CONFIG", "COMPort2", 0);
  const std::optional<ComPortSettings> now = Dialogs().RunComPortSettingsDialog();
  if (!now) return 0;
  IDeviceLink* device = m_context.deviceLink;
  if (!device) return 0;
  // 3.
  m_bChangingLinkSpeed = true;
  if (device->InitPort(&port1, &port2, now->baud, now->parity, kDeviceNotificationId) == 0) {
    m_bChangingLinkSpeed = false;
    return 0;
  }
  // 4.
  WaitForEvent(nullptr, CEventFlags::kPauseFlag, 2);
  const uint8_t speed[2] = {19, 13};
  device->SendCommand(SM_SET_LINK_SPEED, speed);
  WaitForEvent(nullptr, CEventFlags::kPauseFlag, 5);
  // 5.
  m_bChangingLinkSpeed = false;
  m_bDeviceInitialised = false;
  port1 = m_profile.GetProfileInt("CONFIG", "COMPort", 1);
  port2 = m_profile.GetProfileInt("CONFIG", "COMPort2", 0);
  device->InitPort(&port1, &port2, 19200, 'N', kDeviceNotificationId);
  device->ResetFirstNoConnection();
  device->SendCommand(SM_GET_ENCODER_STATUS, nullptr);
  // 6.
  return m_bDeviceInitialised ? 1 : 0;
}

void CMavrokDoc::OnCopyProfileFiles() {
  const std::optional<std::string> chosen = Dialogs().RunCopyProfileFilesDialog();
  if (!chosen) return;
  std::string destination = docinternal::LocalPath(*chosen);
  while (!destination.empty() && destination.back() == ' ') destination.pop_back();
  std::error_code ec;
  if (destination.empty() || (!fs::create_directories(destination, ec) && !fs::is_directory(destination, ec))) {
    platform::AfxMessageBox(kMsgDestinationNotCreated, platform::MB_OK);
    return;
  }
  std::string profile;
  {
    DocGuard g(m_cs);
    profile = std::string(TrimRight(m_cfgCurrent.GetProfileName()));
  }
  if (!IsValidProfileName(profile)) {
    LogRefusedName("The profile name of CURRENT", profile);
    platform::AfxMessageBox(kMsgCouldNotCopy, platform::MB_OK);
    return;
  }
  if (!CopyProfileFolder(destination, ProgramFolder() + profile, ""))
    platform::AfxMessageBox(kMsgCouldNotCopy, platform::MB_OK);
}

bool CMavrokDoc::CopyProfileFolder(const std::string& destinationIn, const std::string& source,
                                   const std::string& relative) {
  // 1.
  if (relative == "." || relative == "..") return true;
  // 2.
  std::string destination = destinationIn;
  while (!destination.empty() && destination.back() == ' ') destination.pop_back();
  if (destination.empty()) return false;
  if (destination.back() == '/' || destination.back() == '\\') destination.pop_back();
  std::string profile;
  {
    DocGuard g(m_cs);
    profile = std::string(TrimRight(m_cfgCurrent.GetProfileName()));
  }
  // 3. (its failure is ignored)
  const std::string target =
      destination + "/" + profile + (relative.empty() ? std::string() : "/" + relative);
  std::error_code ec;
  fs::create_directories(target, ec);
  // 4.
  const std::string from = relative.empty() ? source : source + "/" + relative;
  bool result = true;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    std::error_code sec;
    // a link could lead out of the profile folder: it is not followed, and not copied
    if (entry.is_symlink(sec)) continue;
    if (entry.is_directory(sec)) {
      if (!CopyProfileFolder(destination, source, relative.empty() ? name : relative + "/" + name)) result = false;
      continue;
    }
    if (!entry.is_regular_file(sec)) continue;
    if (LowerCase(ExtensionOf(name)) == "mkt") continue;
    const fs::path copy = fs::path(target) / name;
    std::error_code cec;
    if (!fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing, cec)) {
      result = false;
      continue;
    }
    // the copy's attributes become normal: it can be written
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, cec);
  }
  return result;
}

void CMavrokDoc::OnZudeIdMapping() {
  CfgIdMng ids;  // a copy: the channel's thread rebuilds the map while the dialog is open
  {
    DocGuard g(m_cs);
    ids = m_idMap;
  }
  Dialogs().RunIdMappingDialog(ids);
}

void CMavrokDoc::OnShowLogFile() {
  if (const platform::WindowHandle viewer = platform::FindWindow(kLogViewerWindow)) {
    platform::ShowWindow(viewer, platform::SW_SHOWNORMAL);
    return;
  }
  platform::StartRequest request;
  request.program =
      m_strLogViewerProgram.empty() ? (platform::InstallationBinFolder() / "lanthe").string() : m_strLogViewerProgram;
  request.showCommand = platform::SW_SHOWNORMAL;
  std::string error;
  if (platform::StartProgram(request, &error) < 0)
    platform::LogF(platform::LogLevel::Warning, "%s not started: %s", request.program.c_str(), error.c_str());
}

void CMavrokDoc::SendStandardSettings() {
  IDeviceLink* device = m_context.deviceLink;
  if (!device) return;
  // the device's identity on the link: this station's SPP id, which the device answers
  // under code 92, and the ids of the ten codec streams and their ten data streams
  const uint32_t spp = m_nSppId;
  device->SendCommand(SM_SET_SPP_ID, &spp);
  uint16_t ids[20];
  GetStreamIdList(ids);
  device->SendCommand(SM_SET_STREAM_IDS, ids);
}

void CMavrokDoc::WaitForSppIdAnswer() {
  m_nSppIdWaits = 0;
  // the operator sees what the connection waits for, and the log keeps it
  const std::string text =
      platform::FormatString(kMsgWaitingForSppIdStart, {std::to_string(kSppIdWaitMs / 1000), std::to_string(m_nSppId)});
  m_log.Write("INF", kSourceMK, text);
  Views().SetStatusBarText(text);
  Dialogs().ScheduleConnectCheck(kSppIdWaitMs);
}

void CMavrokDoc::OnSppIdWaitOver() {
  if (!m_bConnectPending || m_bClosing || m_bShutdownDone) return;
  ++m_nSppIdWaits;
  const std::string text = platform::FormatString(kMsgWaitingForSppId, {std::to_string(kSppIdWaitMs / 1000)});
  m_log.Write("INF", kSourceMK, text);
  m_log.Flush();
  Views().SetStatusBarText(text);
  IDeviceLink* device = m_context.deviceLink;
  if (m_nSppIdWaits == 1) {
    // the device is asked again: it answers its SPP id under code 92
    const uint32_t spp = m_nSppId;
    if (device) device->SendCommand(SM_SET_SPP_ID, &spp);
    Dialogs().ScheduleConnectCheck(kSppIdWaitMs);
    return;
  }
  // the operator chooses, as for a device that does not answer at all
  m_nLostLinkChoice = 0;
  HandleDeviceLinkCode(SM_NO_CONNECTION);
  // Retry, Setup and Baud Rate wait again; Offline connects without the device, Cancel
  // leaves the connection to the operator's Reconnect
  const int choice = m_nLostLinkChoice;
  if (m_bConnectPending && !m_bClosing && (choice == 100 || choice == 101 || choice == 103)) WaitForSppIdAnswer();
}

void CMavrokDoc::OnInitialConfigDone() {
  if (!OpenDeviceLink(true)) {
    if (const platform::WindowHandle w = MainWindow()) platform::PostMessage(w, platform::WM_CLOSE);
    return;
  }
  Dialogs().EnableMainWindow(true);
  m_bConnectPending = true;
  WaitForSppIdAnswer();
  DetectEncoders();
  m_bInitialConfigSwitch = false;
}

void CMavrokDoc::OnConvertConfigurations() {
  ConvertRequest request;
  std::string work;
  {
    DocGuard g(m_cs);
    request.profiles = m_profileNames;
    request.newProfile = m_cfgCurrent.GetProfileName();
    work = m_cfgWork.GetProfileName();
  }
  if (!work.empty() && !EqualsNoCase(work, request.newProfile)) {
    request.oldProfile = work;
  } else {
    for (const std::string& p : request.profiles)
      if (!EqualsNoCase(p, request.newProfile)) {
        request.oldProfile = p;
        break;
      }
  }
  request.programFolder = ProgramFolder();
  const std::optional<ConvertChoice> choice = Dialogs().RunConvertConfigsDialog(request);
  if (!choice) return;
  ConvertConfigurations(choice->oldProfile, choice->newProfile, choice->names, false);
}

void CMavrokDoc::OnTtlInput(int input, bool level) {
  for (const CTtlInputSettings& settings : m_ttlInputs) {
    const CTtlEdgeAction* action = settings.GetEdgeAction(input, level);
    if (!action || action->m_nAction != CTtlEdgeAction::kReconfiguration) continue;
    std::string currentProfile;
    {
      DocGuard g(m_cs);
      currentProfile = m_cfgCurrent.GetProfileName();
    }
    // 1.
    CSchedulerData item;
    if (!item.SetFromTriggerText(action->m_strParameter, currentProfile)) continue;
    // 2.
    item.SetEndOfBroadcast(false);
    item.SetCurrentFolder(false);
    // 3.
    const int minMci = m_profile.GetProfileInt("Scheduler", "MinMciTime", 100);
    const std::time_t now = m_clock.UnixTime();
    std::time_t when;
    {
      DocGuard g(m_cs);
      const CScheduler::Position next = m_scheduler.GetNextItem();
      const uint8_t state = m_nReconfigState;
      if (!next || state == 0 || state == 1) {
        when = now + minMci + 6;
      } else {
        when = next->GetNextStartTime(now, false) + minMci + 6;
        CScheduler::Position after = nullptr;
        if (m_scheduler.FindItemAfterNext(after) && after && after->IsOnce() &&
            after->GetNextStartTime(now, false) <= when) {
          if (!m_scheduler.RemoveItemObject(after)) {
            // not in the list: it moves one hour earlier instead
            const std::time_t earlier = after->GetNextStartTime(now, false) - 3600;
            std::tm tm{};
            localtime_r(&earlier, &tm);
            after->SetTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
            after->SetDate(tm.tm_mon + 1, tm.tm_mday);
          }
        }
      }
    }
    // 4.
    std::tm tm{};
    localtime_r(&when, &tm);
    item.SetTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
    item.SetDate(tm.tm_mon + 1, tm.tm_mday);
    item.SetAsap(true);
    TryReconfigurationAt(item);
  }
}

}  // namespace vyd::mainprogram
