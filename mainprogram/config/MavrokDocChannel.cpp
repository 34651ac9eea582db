// The document's command channel to the control-file core: the start of both channels,
// the reading and processing of the core's envelopes, and the profile and error answers.
#include <algorithm>
#include <cctype>
#include <chrono>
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
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/WindowWait.h"

namespace vyd::mainprogram {

using namespace docinternal;

namespace {

// Stands in when the document has no dialogs, so callers need no null check. It holds no state,
// and its questions are answered as if the operator had cancelled: no file, no name, no settings.
class NoDialogs final : public IMavrokDialogs {
 public:
  void SetSplashText(const std::string&, int) override {}
  void AddTrace(int, const std::string&) override {}
  void ShowError(const std::string&) override {}
  void OpenWaitBox(int, int, const std::string&, const std::string&) override {}
  void CloseWaitBox(int) override {}
  void EnableMainWindow(bool) override {}
  // Reported as enabled, so the end of a processing pass has no reason to enable it again.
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
  void ShowPrintList(const std::string&) override {}
  int RunButtonBox(const std::string&, const std::string&, uint32_t,
                   const std::vector<std::pair<std::string, int>>& buttons) override {
    // The last button counts as the answer, given as the code paired with it; without buttons the
    // answer is 2.
    return buttons.empty() ? 2 : buttons.back().second;
  }
  void EndButtonBox(int) override {}
  void SetStatusPane(int, const std::string&) override {}
  std::optional<ComSettings> RunComSettingsDialog(bool, const ComSettings&) override { return std::nullopt; }
  void ScheduleReconnect(uint32_t) override {}
  int RunButtonMessageBox(const std::string&, const std::string&, const std::vector<std::string>& buttons) override {
    // Here the answer is the index of the last button, not a code: three buttons give 2.
    return buttons.empty() ? 0 : static_cast<int>(buttons.size()) - 1;
  }
};

// The section a line belongs to while an envelope is read. It returns to kSecNone once a command
// is complete, and lines are then passed over until the next header.
enum SectionState : uint8_t {
  kSecNone = 0,
  kSecStream = 1,
  kSecMci = 2,
  kSecLabel = 3,
  kSecCommand = 4,
  kSecData = 5,
  kSecEnd = 6,
  kSecFigFile = 7,
  kSecSpp = 8,
};

// The whole line has to match a header, in any case. The -1 for an ordinary line keeps it apart
// from kSecNone, which is 0 and has no header of its own.
int HeaderState(const std::string& line) {
  static const std::pair<const char*, int> kHeaders[] = {
      {"[STREAM]", kSecStream}, {"[MCI]", kSecMci},         {"[LABEL]", kSecLabel}, {"[COMMAND]", kSecCommand},
      {"[DATA]", kSecData},     {"[END]", kSecEnd},         {"[FIGFILE]", kSecFigFile}, {"[SPP]", kSecSpp},
  };
  for (const auto& [text, state] : kHeaders)
    if (EqualsNoCase(line, text)) return state;
  return -1;
}

// Gives the text up to the first blank, tab or line end: "OK 12" gives "OK". Blank text gives an
// empty string, which matches none of the answer words.
std::string FirstWord(const std::string& text) {
  const std::string t(Trim(text));
  const size_t end = t.find_first_of(" \t\r\n");
  return end == std::string::npos ? t : t.substr(0, end);
}

// A steady clock, so that setting the system time cannot stretch or shorten the interval measured
// between two resync requests.
int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

namespace docinternal {

// Both kinds of slash count. A name without a slash gives an empty string, and so does a file
// directly under the root, such as "/x".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LocalPath(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// An absolute path that exists is used as it stands. From any other setting only the file name is
// kept, in lower case and without ".exe", and looked for in the installation's program folder:
// "Tovaly.exe" becomes "tovaly" there. That last path is not checked, so a missing program shows
// only when it is started.
std::string ResolveProgram(const std::string& setting) {
  const std::filesystem::path given(LocalPath(setting));
  std::error_code ec;
  // With the error code the check does not throw; a path that cannot be examined counts as not
  // existing.
  if (given.is_absolute() && std::filesystem::exists(given, ec)) return given.string();
  std::string name = given.filename().string();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The length test keeps a name that is just ".exe" from being cut down to nothing.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return (platform::InstallationBinFolder() / name).string();
}

}  // namespace docinternal

IMavrokDialogs& CMavrokDoc::Dialogs() {
  // One shared object is enough for every document, as NoDialogs has no state.
  static NoDialogs none;
  return m_context.dialogs ? *m_context.dialogs : none;
}

// Leaves the refusal in the program log and in the protocol file, without a box, so a bad name
// from the core does not hold up the processing of its envelope.
void CMavrokDoc::LogRefusedName(const std::string& what, const std::string& name) {
  const std::string text = Format("%s \"%s\" refused: not a valid file name", what.c_str(), name.c_str());
  platform::LogLine(platform::LogLevel::Error, text);
  m_log.Write("ERR", kSourceMK, text);
}

// The handlers capture the document itself, so the command map must not be used after the document
// is gone.
void CMavrokDoc::MapChannelCommands() {
  MapCommand(kCmdReceiveCommandHandler, [this] { OnReceiveCommandHandler(); });
  MapCommand(kCmdProcessCommandHandler, [this] { OnProcessCommandHandler(); });
  MapCommand(kCmdViewSpStatus, [this] { OnViewSpStatus(); });
  MapCommand(kCmdRestartCommandHandler, [this] { OnRestartCommandHandler(); });
  MapCommand(kCmdSaveCurrentConfig, [this] { SaveCurrentConfig(); });
  MapCommand(kCmdSaveConfig, [this] { OnSaveConfig(); });
  MapCommand(kCmdSaveConfigAs, [this] { OnSaveConfigAs(); });
  MapCommand(kCmdOpenConfig, [this] { OnOpenConfig(); });
  MapCommand(kCmdNeloExport, [this] { OnNeloExport(); });
  MapCommand(kCmdNeloCancel, [this] { OnNeloCancel(); });
  MapCommand(kCmdFigConfigOverview, [this] { OnFigConfigOverview(); });
  MapCommand(kCmdZudeDatabaseInfo, [this] { OnZudeDatabaseInfo(); });
  MapCommand(kCmdFigFileInfo, [this] { OnFigFileInfo(); });
  MapCommand(kCmdMciInfo, [this] { OnMciInfo(); });
  MapCommand(kCmdEditMci, [this] { OnEditMci(); });
}

// ---- start of both channels

bool CMavrokDoc::StartCommandHandler(int progressBase) {
  // Brings up the command channel first and the second channel only after it, with the splash text
  // counted on from progressBase. The core is started only when neither an early start still runs
  // nor its window is found, which avoids a second core.
  IMavrokDialogs& ui = Dialogs();
  // (started already when the companions started early and the core still runs)
  if (!TakeEarlyStart(m_earlyCorePid) && !platform::FindWindow(kCommandHandlerTitle)) StartCoreProgram();
  ui.SetSplashText("loading Vydora", progressBase + 5);
  // The protocol and the trace sink are set before Connect, so they are in place as soon as the
  // link can carry anything.
  m_cmdLink.SetProtocol(&m_log);
  // The sink asks Dialogs() at each call instead of keeping the reference, so it follows a later
  // change of the context's dialogs.
  m_cmdLink.SetTraceSink([this](const std::string& text) { Dialogs().AddTrace(kTraceCommandHandler, text); });
  const bool connected =
      m_cmdLink.Connect(kCommandHandlerTitle, kCmdOwnSlot, kCmdPeerSlot, kCmdReadId, kCmdProcessId, kCmdConnectId);
  if (connected) {
    ui.SetSplashText("Connected with Command Handler", progressBase + 31);
  } else {
    ui.SetSplashText("Error while connecting with Command Handler", progressBase + 31);
    platform::AfxMessageBox("Error while connecting with Command Handler", platform::MB_OK);
  }
  m_cmdLink.SetTrace(true);
  // Both links look for the same window title, so a second attempt is made only when the first has
  // found the core.
  if (connected) {
    m_tlLink.SetProtocol(&m_log);
    if (m_tlLink.Connect(kCommandHandlerTitle, kTlOwnSlot, kTlPeerSlot, kTlReadId, kTlProcessId, kTlConnectId)) {
      ui.SetSplashText("Connected with Transport Layer", progressBase + 33);
    } else {
      ui.SetSplashText("Error while connecting Transport Layer", progressBase + 33);
      platform::AfxMessageBox("Error while connecting Transport Layer", platform::MB_OK);
    }
  }
  ui.SetSplashText("Vydora initialized", progressBase + 35);
  if (m_context.withSimulator) StartSimulator();
  // The result is true after a failed connection as well; the operator has been told of that by
  // the splash text and the box.
  return true;
}

// Gives the process number, or a negative value after logging the reason. The working folder is
// the resolved program's own folder, so it has to be set after the program path.
int CMavrokDoc::StartCoreProgram() {
  platform::StartRequest request;
  request.program = ResolveProgram(m_strVydPath);
  request.workingFolder = FolderOf(request.program);
  request.showCommand = platform::SW_SHOWMINNOACTIVE;
  std::string error;
  const int pid = platform::StartProgram(request, &error);
  if (pid < 0) platform::LogF(platform::LogLevel::Error, "%s not started: %s", request.program.c_str(), error.c_str());
  return pid;
}

// Starts both programs ahead of their connections and keeps their process numbers, so that the
// later start can tell through TakeEarlyStart that nothing more needs to be started.
void CMavrokDoc::StartCompanionsEarly() {
  if (!platform::FindWindow(kCommandHandlerTitle)) m_earlyCorePid = StartCoreProgram();
  m_earlyNeloPid = StartNeloProgram();
}

// An early start can be used once: the number is reset to -1 whatever the result, so a second call
// gives false. The wait of 0 only asks whether the program has ended, and no value means that it
// still runs.
bool CMavrokDoc::TakeEarlyStart(int& pid) {
  const int started = pid;
  pid = -1;
  return started > 0 && !platform::WaitForProgram(started, 0).has_value();
}

// False covers both a program that could not be started and one whose window did not appear in
// time. StartCommandHandler does not depend on the result.
bool CMavrokDoc::StartSimulator() {
  platform::StartRequest request;
  request.program = ResolveProgram("Tovaly.exe");
  request.workingFolder = ProgramFolder();
  request.showCommand = platform::SW_SHOWMINNOACTIVE;
  std::string error;
  if (platform::StartProgram(request, &error) < 0) {
    platform::LogF(platform::LogLevel::Error, "%s not started: %s", request.program.c_str(), error.c_str());
    return false;
  }
  // The simulator's window is the sign that it is up (its own channel to the core follows).
  if (platform::WaitForWindow(kSimulatorWindowTitle, kSimulatorWaitMs, {.clock = &m_clock})) return true;
  platform::LogF(platform::LogLevel::Warning, "the simulator's window \"%s\" did not appear within %u ms",
                 kSimulatorWindowTitle, kSimulatorWaitMs);
  return false;
}

// ---- receiving

void CMavrokDoc::OnReceiveCommandHandler() { m_cmdLink.Receive(); }

// Empties the queue of the command link in one pass. Each record is split into lines, headers
// switch the section, a finished command line runs completion(), and "[END]" runs endAction(). The
// locals below outlive a single record but not the pass, so sections spread over several records
// work together only while those records are popped in the same pass.
void CMavrokDoc::OnProcessCommandHandler() {
  IMavrokDialogs& ui = Dialogs();
  // the working set of the pass
  uint8_t state = kSecNone;
  CCommandData command;
  // The three targets point into the document's configurations, so writing through them needs the
  // lock. While one is null, the lines of its section are dropped.
  CStreamList* streamTarget = nullptr;
  CMCIData* mciTarget = nullptr;
  CLabelList* labelTarget = nullptr;
  // What was shown before a DEFINE or MODIFY answer, kept for the editor's cancel. It is valid
  // only while backupTaken is true.
  CConfiguration backup;
  bool backupTaken = false;
  // The multiplex data from before an automatic change, handed to GenerateFigFileWithEncoder
  // beside the new configuration.
  CMCIData savedMci;
  // Labels of an automatic change wait here until "[END]", so an answer without labels leaves the
  // former ones in place.
  CLabelList tempLabels;
  bool mciList = false;
  bool figList = false;
  // A refresh of a map from the multiplexer's list: the names the list reports, taken into
  // the map whole at "[END]", so that the reconfiguration thread never sees a map half
  // refreshed.
  bool mciRefresh = false;
  bool figRefresh = false;
  std::vector<std::string> reportedMcis;
  std::vector<std::string> reportedFigs;
  std::string sppName;
  std::vector<std::string> sppLines;

  auto unsetTargets = [&] {
    streamTarget = nullptr;
    mciTarget = nullptr;
    labelTarget = nullptr;
  };
  auto copyCurrentToShown = [&] {
    if (m_nViewTab == kConfigCurrent) {
      // giveCurrentProfile already holds this lock when it calls here, so the lock must allow the
      // same thread to take it a second time.
      DocGuard g(m_cs);
      m_cfgShown = m_cfgCurrent;
    }
  };
  // Makes the named profile the current one. When its limits cannot be loaded the name is taken
  // all the same and the former limits stay.
  auto giveCurrentProfile = [&](const std::string& name) {
    // the profile database is asked without the lock
    CConfiguration limits;
    limits.SetProfileName(name);
    const bool loaded = limits.LoadProfileLimits(m_pKestrin);
    DocGuard g(m_cs);
    m_cfgCurrent.SetProfileName(name);
    if (loaded) m_cfgCurrent.TakeProfileLimits(limits);
    m_strCurrentProfile = name;
    copyCurrentToShown();
  };

  // Runs when Fill reports a complete command, before the sections that follow it are read. It
  // therefore chooses where their lines will go. It may also change the command's code, and that
  // decides what endAction does at "[END]".
  auto completion = [&]() {
    const int code = command.GetCode();
    switch (code) {
      case kCmdDefine:
      case kCmdModify:
        if (command.GetLineIndex() > 2) {  // completed again by a [DATA] line: the editor's CANCEL
          DocGuard g(m_cs);
          // the shown configuration goes back to what it was before this answer took it; an
          // answer that came in show mode took nothing, and what is shown stays
          if (backupTaken) m_cfgShown = backup;
          m_bEditorWait = false;
          // With this code endAction finds nothing to do, so the cancelled answer is neither
          // stored nor turned into a file.
          command.SetCode(kCmdUnknown);
          unsetTargets();
          break;
        }
        if (m_bShowMode) {
          unsetTargets();
          ui.AddTrace(kTraceDevice, "Receiving Configuration from VYD, but MK is in Show Mode!\n");
        } else {
          DocGuard g(m_cs);
          // The copy has to be made before the name, labels and multiplex data are overwritten
          // below.
          backup = m_cfgShown;
          backupTaken = true;
          m_cfgShown.SetName(command.GetName());
          m_cfgShown.GetLabelList().clear();
          m_cfgShown.GetMCIData() = CMCIData();
          mciTarget = &m_cfgShown.GetMCIData();
          labelTarget = &m_cfgShown.GetLabelList();
          streamTarget = &m_cfgShown.GetStreamList();
          // The streams are kept and only their change marks cleared, because stream lines arrive
          // as changes to existing entries. Labels and multiplex data come complete and start
          // empty.
          m_cfgShown.GetStreamList().ClearChangeFlags();
          SetModifiedFlag(true);
          // From here on a further DEFINE or MODIFY is turned away until show mode ends.
          m_bShowMode = true;
        }
        break;
      case kCmdAutoModify: {
        // which configuration the answer goes into, and the targets in it, under the lock:
        // a store of the reconfiguration thread may wait for it
        DocGuard g(m_cs);
        CConfiguration* target;
        // A pending store takes precedence over a conversion, and the shown configuration is the
        // target only when neither is under way. The store branch leaves savedMci empty.
        if (m_bStoreConversion) {
          target = &m_cfgStore;
          target->SetName(command.GetName());
          target->GetMCIData() = CMCIData();
        } else if (m_bConversionTarget) {
          target = &m_cfgConversion;
          target->SetName(command.GetName());
          savedMci = target->GetMCIData();
          target->GetMCIData() = CMCIData();
        } else {
          target = &m_cfgShown;
          target->SetName(command.GetName());
          savedMci = target->GetMCIData();
          target->GetMCIData() = CMCIData();
        }
        mciTarget = &target->GetMCIData();
        streamTarget = &target->GetStreamList();
        streamTarget->ClearChangeFlags();
        labelTarget = &tempLabels;
        break;
      }
      case kCmdAck:
        // Set before the event, so that a thread released by the event already finds the flag.
        m_bAckReceived = 1;
        m_evAck.Set();
        break;
      case kCmdExecute: {
        command.Rewind();
        int h = 0, m = 0, s = 0, fc = 0;
        const std::string text = command.GetText();
        // ReadTime and ReadFrameCount refuse an hour above 23 and a count above 4999
        if (command.ReadTime(h, m, s) && command.ReadFrameCount(fc)) {
          ExecuteFromCommandHandler(h, m, s, fc, false);
          break;
        }
        const std::string error = "EXECUTE refused: " + text;
        platform::LogLine(platform::LogLevel::Error, error);
        m_log.Write("ERR", kSourceMK, error);
        break;
      }
      case kCmdCounter: {
        command.Rewind();
        command.NextToken(6);
        int h = 0, m = 0, s = 0, ms = 0, fc = 0;
        const bool timeOk = command.ReadTimeAndFrame(h, m, s, ms);
        const bool countOk = timeOk && command.ReadFrameCount(fc);
        // The reference time, the flag and the event stay untouched after an unreadable answer, so
        // a waiter is not released with wrong values.
        if (!countOk) {
          const std::string error = "COUNTER refused: " + command.GetText();
          platform::LogLine(platform::LogLevel::Error, error);
          m_log.Write("ERR", kSourceMK, error);
          break;
        }
        // The answer carries only a time of day. It is moved to local time and then joined with
        // today's date from the document's clock to make a full time value.
        AddLocalTimeOffset(h, m, s, &m_clock);
        std::time_t now = m_clock.UnixTime();
        std::tm day{};
        localtime_r(&now, &day);
        day.tm_hour = h;
        day.tm_min = m;
        day.tm_sec = s;
        // The -1 lets mktime find out by itself whether summer time applies on that day.
        day.tm_isdst = -1;
        m_tRefTime = std::mktime(&day);
        m_nRefFrameCount = static_cast<uint32_t>(fc);
        if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_GET_FRAME_COUNTER, nullptr);
        // The reference time and count are stored by now, so whoever is released by the flag or
        // the event reads the new values.
        m_eventFlags.SetFlag(10, true);
        m_evCounter.Set();
        break;
      }
      case kCmdConfigError: {
        // The box comes before the lock; otherwise other threads would be held up until the
        // operator closes it.
        platform::AfxMessageBox(kMsgConfigErrorTodo, platform::MB_OK);
        DocGuard g(m_cs);
        mciTarget = &m_cfgShown.GetMCIData();
        labelTarget = &m_cfgShown.GetLabelList();
        streamTarget = &m_cfgShown.GetStreamList();
        break;
      }
      case kCmdSpProfile: {
        Views().SetStatusBarText(kMsgProfileReceived);
        const std::string word = FirstWord(command.GetText());
        if (EqualsNoCase(word, "NAMES")) {
          // A list of names changes the command's code, so that "[END]" stores the lines as the
          // list of profiles and does not take the first of them up as the current profile.
          command.SetCode(kCmdSpProfileList);
        } else if (EqualsNoCase(word, "OK") || EqualsNoCase(word, "LOCAL")) {
          m_bProfileAccepted = true;
        } else {
          m_bProfileAccepted = false;
          HandleProfileAnswer(command);
        }
        break;
      }
      case kCmdSpConfig:
        SendSpConfig();
        break;
      case kCmdConfInf: {
        DocGuard g(m_cs);
        // The choice is copied for the rest of this answer. If the document's flag changes while
        // the lines are read, they are still all treated in the same way.
        mciRefresh = m_bRefreshMciMap;
        reportedMcis.clear();
        if (!mciRefresh) {
          m_cfgRequested.SetName(command.GetName());
          m_cfgRequested.GetLabelList().clear();
          m_cfgRequested.GetMCIData() = CMCIData();
          m_cfgRequested.GetStreamList().clear();
          // The current configuration supplies the profile name here; the name, labels, streams
          // and multiplex data come from the answer.
          m_cfgRequested.SetProfileName(m_cfgCurrent.GetProfileName());
          mciTarget = &m_cfgRequested.GetMCIData();
          labelTarget = &m_cfgRequested.GetLabelList();
          streamTarget = &m_cfgRequested.GetStreamList();
        }
        mciList = true;
        break;
      }
      case kCmdFigInf:
        figRefresh = m_bRefreshFfMap;
        reportedFigs.clear();
        figList = true;
        break;
      case kCmdConnect: {
        // OK and RESYNC mean the link is up: state 0 goes to the device and alarm 83 is cleared.
        // BROKEN and any other word mean it is down: state 1 is sent and the alarm is set.
        const std::string word = FirstWord(command.GetText());
        uint8_t linkState;
        if (EqualsNoCase(word, "OK")) {
          linkState = 0;
          if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_SET_LINK_STATE, &linkState);
          if (m_bEpLinkLost) {
            m_bEpLinkLost = false;
            Views().SetStatusBarText(kMsgEpLinkBack);
            m_log.Write("INF", kSourceMK, kMsgEpLinkBack);
          }
          HandleAlarmMessage(83, false, -1, "");
          SetCommandHandlerConnected(true);
          // The state check is posted, not called, so it runs after this pass; while a check is
          // under way no second one is asked for.
          if (!IsSystemCheckRunning()) PostToMainWindow(kCmdCheckState);
        } else if (EqualsNoCase(word, "BROKEN")) {
          linkState = 1;
          if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_SET_LINK_STATE, &linkState);
          HandleAlarmMessage(83, true, -1, " (broken)");
          SetCommandHandlerConnected(false);
          TellEpLinkLost(kMsgEpLinkBroken);
        } else if (EqualsNoCase(word, "RESYNC")) {
          // On a link that is already up, the device state and the alarm are right, so only a
          // resync that brings the link back sends them.
          if (!m_bCommandHandlerConnected) {
            linkState = 0;
            if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_SET_LINK_STATE, &linkState);
            HandleAlarmMessage(83, false, -1, "");
          }
          if (m_bEpLinkLost) {
            m_bEpLinkLost = false;
            Views().SetStatusBarText(kMsgEpLinkBack);
            m_log.Write("INF", kSourceMK, kMsgEpLinkBack);
          }
          SetCommandHandlerConnected(true);
          const int64_t now = SteadyNowMs();
          // Lets the first request through and then at most one in ten seconds. After one accepted
          // at 0 ms, another at 4000 is ignored and one at 10001 is taken. An ignored request does
          // not move the time, so a steady stream of them cannot put the next check off.
          if ((!m_bHadResync || now - m_nLastResyncMs > 10000) && !IsSystemCheckRunning()) {
            PostToMainWindow(kCmdCheckState);
            m_nLastResyncMs = now;
            m_bHadResync = true;
            m_log.Write("INF", kSourceMK, "ZUDE resync request");
          } else {
            m_log.Write("INF", kSourceMK, "ZUDE resync request ignored (busy)");
          }
        } else {
          linkState = 1;
          if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_SET_LINK_STATE, &linkState);
          HandleAlarmMessage(83, true, -1, "");
          // Has to be read before the next line sets the state to not connected.
          const bool wasConnected = m_bCommandHandlerConnected;
          SetCommandHandlerConnected(false);
          // a connection request that failed is told by whoever asked for it (the start-up's
          // box); a link that was up and is now refused is told here
          if (wasConnected) TellEpLinkLost(kMsgEpLinkFailed);
        }
        // Raised for good and bad answers alike, so a waiter must look at the connection state to
        // learn the result.
        m_eventFlags.SetFlag(7, true);
        break;
      }
      case kCmdDisconnect:
        SetCommandHandlerConnected(false);
        m_eventFlags.SetFlag(4, true);
        break;
      case kCmdSppChange: {
        const std::string newName = FirstWord(command.GetText());
        if (!IsValidProfileName(newName)) {
          LogRefusedName("SPPCHANGE profile name", newName);
          // Clearing the code keeps endAction from making a profile current whose name was
          // refused.
          command.SetCode(kCmdUnknown);
          break;
        }
        // The old name is the first line of an "[SPP]" section, so that section must come before
        // the command in the same pass. Both names are checked before either becomes part of a
        // path.
        if (!IsValidProfileName(sppName)) {
          LogRefusedName("SPPCHANGE old profile name", sppName);
          command.SetCode(kCmdUnknown);
          break;
        }
        std::error_code ec;
        std::filesystem::rename(ProgramFolder() + sppName, ProgramFolder() + newName, ec);
        // endAction gives the document the profile held in sppName, so it has to carry the new
        // name by then.
        sppName = newName;
        break;
      }
      case kCmdCheckMci:
        m_bCheckMciResult = EqualsNoCase(FirstWord(command.GetText()), "OK");
        break;
      case kCmdGetMaxRate:
        m_strMaxRateAnswer = command.GetText();
        m_eventFlags.SetFlag(9, true);
        break;
      default:
        break;
    }
  };

  // Runs at "[END]", when all sections have been taken in, and goes by the code that completion()
  // left behind. It is called without the lock, and each case takes it only for the short copies,
  // because file generation and database questions can last.
  auto endAction = [&]() {
    switch (command.GetCode()) {
      case kCmdDefine: {
        StoreShownConfig(false);
        std::string name;
        {
          // Only the name is fetched under the lock, which is released before the file is created.
          DocGuard g(m_cs);
          name = m_cfgShown.GetName();
        }
        CreateFigFile(true, name, false, nullptr);
        m_bEditorWait = false;
        break;
      }
      case kCmdModify: {
        StoreShownConfig(false);
        CConfiguration shown;
        {
          DocGuard g(m_cs);
          // The file is generated from a copy, so other threads can use the shown configuration
          // meanwhile.
          shown = m_cfgShown;
        }
        GenerateFigFileWithEncoder(shown, nullptr);
        m_bEditorWait = false;
        break;
      }
      case kCmdAutoModify: {
        bool storeAnswered = false;
        {
          DocGuard g(m_cs);
          if (!tempLabels.empty()) {
            if (m_bConversionTarget)
              m_cfgConversion.GetLabelList() = tempLabels;
            else
              m_cfgShown.GetLabelList() = tempLabels;
          }
          if (m_bStoreConversion) {
            m_bStoreAnswered = true;
            storeAnswered = true;
          }
          m_bStoreConversion = false;
        }
        // The event is set after the lock is released, so the waiting thread does not run straight
        // into it. The shown configuration is stored only when it was the target of this answer.
        if (storeAnswered)
          m_evStore.Set();
        else if (!m_bConversionTarget)
          StoreShownConfig(false);
        if (m_bRegenerateFig) {
          // The request for a new file counts once and is taken back before the work begins.
          m_bRegenerateFig = false;
          CConfiguration cfg;
          {
            DocGuard g(m_cs);
            cfg = m_bConversionTarget ? m_cfgConversion : m_cfgShown;
          }
          // the profile database is asked without the lock
          CConfiguration limits;
          limits.SetProfileName(cfg.GetProfileName());
          if (limits.LoadProfileLimits(m_pKestrin)) {
            // The limits go into the copy, which the generation uses, and into the document's own
            // configuration, which would otherwise keep the old ones.
            cfg.TakeProfileLimits(limits);
            DocGuard g(m_cs);
            (m_bConversionTarget ? m_cfgConversion : m_cfgShown).TakeProfileLimits(limits);
          }
          GenerateFigFileWithEncoder(cfg, &savedMci);
        }
        m_eventFlags.SetFlag(6, true);
        m_bConversionTarget = false;
        break;
      }
      case kCmdShow:
        m_bEditorWait = false;
        break;
      case kCmdError:
        HandleProfileAnswer(command);
        break;
      case kCmdSpProfile:
        if (m_bProfileAccepted) {
          InitProfileLimits();
          m_eventFlags.SetFlag(5, true);
          if (m_context.ferrow) m_context.ferrow->Send(Format("DATABSE DEF RESOURC %s;", sppName.c_str()));
          std::string oldProfile;
          {
            DocGuard g(m_cs);
            // Must be read before giveCurrentProfile replaces the name, as the conformity check is
            // given the previous profile.
            oldProfile = m_cfgCurrent.GetProfileName();
          }
          giveCurrentProfile(sppName);
          if (!IsSystemCheckRunning()) CheckSystemConformity(false, &oldProfile, false);
          CheckFicCapacity(true);
          RequestSpProfileNames();
        } else {
          // The flag is raised for a profile that was not accepted too, so a waiter does not stay
          // behind. The name is still made current, but without the system and capacity checks.
          m_eventFlags.SetFlag(5, true);
          giveCurrentProfile(sppName);
        }
        break;
      case kCmdConfInf: {
        {
          DocGuard g(m_cs);
          if (mciRefresh) {
            m_mciMap.BeginUpdate();
            for (const std::string& name : reportedMcis) m_mciMap.Add(name);
            m_mciMap.MergeBackup();
          } else {
            m_cfgRequested.SetIdsFromName(m_cfgRequested.GetName());
          }
          // The identifier map is derived from both name maps, so it is rebuilt under the same
          // lock whenever either may have changed.
          m_idMap.RebuildFromMaps(m_mciMap, m_ffMap);
        }
        m_eventFlags.SetFlag(1, true);
        break;
      }
      case kCmdFigInf: {
        {
          DocGuard g(m_cs);
          if (figRefresh) {
            m_ffMap.BeginUpdate();
            for (const std::string& name : reportedFigs) m_ffMap.Add(name);
          }
          m_ffMap.MergeBackup();
          // The refreshed files can change the identifiers as well, so the map is derived anew
          // before flag 2 releases a waiter.
          m_idMap.RebuildFromMaps(m_mciMap, m_ffMap);
        }
        m_eventFlags.SetFlag(2, true);
        break;
      }
      case kCmdSppChange:
        giveCurrentProfile(sppName);
        RequestSpProfileNames();
        break;
      case kCmdCheckMci:
        m_eventFlags.SetFlag(8, true);
        break;
      case kCmdSpProfileList:
        m_profileNames = sppLines;
        break;
      default:
        break;
    }
  };

  ui.AddTrace(kTraceCommandHandler, "VYD >> MK\n");
  std::string record;
  while (m_cmdLink.PopMessage(record)) {
    ui.AddTrace(kTraceCommandHandler, record + "\n");
    record = std::string(Trim(record));
    size_t pos = 0;
    bool endOfRecord = false;
    // Cuts the record at line feeds. For "[MCI]\nAB", 8 characters long, the first cut is at 5 and
    // pos becomes 6; the second line ends at 8 and is marked as the last. An empty record gives
    // one empty line and leaves the loop.
    while (!endOfRecord && pos <= record.size()) {
      size_t end = record.find('\n', pos);
      if (end == std::string::npos) end = record.size();
      std::string line = record.substr(pos, end - pos);
      // Without this a header ending in a carriage return would not match its text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const bool last = end >= record.size();
      pos = end + 1;
      // Empty lines are skipped except in a "[DATA]" section, where they belong to the command and
      // are passed to Fill.
      if (line.empty() && state != kSecData) {
        if (last) break;
        continue;
      }
      const int header = HeaderState(line);
      if (header >= 0) {
        state = static_cast<uint8_t>(header);
        if (header == kSecEnd) {
          endAction();
          // Anything behind "[END]" in the same record is left unread.
          endOfRecord = true;
        }
      } else if (state == kSecCommand || state == kSecData) {
        // the completion actions take the lock where they need it (some of them wait)
        if (command.Fill(line)) {
          // Called without the lock, unlike the section lines below.
          completion();
          state = kSecNone;
        }
      } else {
        // the targets are the document's configurations and maps: each line goes in whole
        // under the lock
        DocGuard g(m_cs);
        switch (state) {
          case kSecStream:
            if (streamTarget) {
              CStreamData stream;
              // A line that matches a stream in the list changes that entry; only one that changes
              // nothing there is appended as a new stream.
              if (stream.Fill(line, 0) && !streamTarget->ApplyStreamChanges(stream)) streamTarget->push_back(stream);
            }
            break;
          case kSecMci:
            if (mciList) {
              if (mciRefresh) {
                const std::string name(Trim(line));
                // Reported names are tested before they reach the map; a refused one is logged and
                // the rest of the list is still taken.
                if (IsValidFileNamePart(name))
                  reportedMcis.push_back(name);
                else
                  LogRefusedName("CONFINF name", name);
              } else if (mciTarget) {
                mciTarget->Fill(line, 0);
              }
            } else if (mciTarget) {
              mciTarget->Fill(line, 0);
            }
            break;
          case kSecLabel:
            if (labelTarget) {
              CLabelData label;
              if (label.SetText(line)) labelTarget->push_back(label);
            }
            break;
          case kSecEnd:
            // The section state outlives a record, so this is reached when the record after an
            // "[END]" starts with an ordinary line. The finished command is then forgotten.
            command = CCommandData();
            break;
          case kSecFigFile:
            if (figList) {
              if (figRefresh) {
                const std::string name(Trim(line));
                if (IsValidFileNamePart(name))
                  reportedFigs.push_back(name);
                else
                  LogRefusedName("FIGINF name", name);
              } else {
                // Outside a refresh the lines describe a single file, and they fill the answer
                // that was asked for.
                m_figFileAnswer.Fill(line, 0);
              }
            }
            break;
          case kSecSpp: {
            const std::string t(Trim(line));
            if (!t.empty()) {
              // The first line names the profile the command is about. It is also kept as a list
              // entry, because the same section carries the answer to NAMES.
              if (sppName.empty()) sppName = t;
              sppLines.push_back(t);
            }
            break;
          }
          default:
            break;
        }
      }
      if (last) break;
    }
  }
  // The views are refreshed once per pass, after the last record, however many records came.
  UpdateViews(nullptr, kHintUpdateAll, nullptr);
  Views().UpdateStatusPanel();
  // While an editor answer is still awaited the main window stays disabled.
  if (!m_bEditorWait && !ui.IsMainWindowEnabled()) ui.EnableMainWindow(true);
}

// ---- profile and error answers

// The operator learns of a lost link to the ensemble provider once per loss: in the status
// bar, in the error list and in the log.
void CMavrokDoc::TellEpLinkLost(const char* text) {
  // The mark is taken back when CONNECT brings OK or RESYNC, and the next loss is then told again.
  if (m_bEpLinkLost) return;
  m_bEpLinkLost = true;
  Views().SetStatusBarText(text);
  Dialogs().ShowError(text);
  m_log.Write("ERR", kSourceMK, text);
  m_log.Flush();
}

// Turns a profile refusal or an error report into a message and releases whoever waits for the
// failed request. The message goes to the error list unless shown says the matter has already been
// dealt with; the protocol entry is written either way.
void CMavrokDoc::HandleProfileAnswer(CCommandData& command) {
  IMavrokDialogs& ui = Dialogs();
  std::string text;
  bool shown = false;
  const int code = command.GetCode();
  if (code == kCmdSpProfile) {
    const std::string word = FirstWord(command.GetText());
    if (word == "NONE")
      text = "No Profile received";
    else if (word == "ERROR")
      text = "Error in received profile";
  } else if (code == kCmdError) {
    const std::string report = command.GetText();
    text = platform::FormatString(kMsgErrorReceived, {report});
    command.Rewind();
    // The kind of error is read as exactly seven characters, so the names compared below are seven
    // long, even where the word itself is longer.
    const std::string type = command.NextToken(7);
    auto reloadShown = [&] { ReloadShownStreams(); };
    auto rconfigPend = [&] {
      shown = true;
      // The item is cancelled only after a yes, and only when there is a scheduler.
      if (platform::AfxMessageBox(kMsgCancelReconfig, platform::MB_YESNO) == platform::IDYES && m_pSchedulerDoc)
        m_pSchedulerDoc->CancelNextItem();
    };
    if (type == "RCONFIG") {
      const std::string cause = command.NextToken(4);
      if (cause == "PEND")
        rconfigPend();
      else if (cause == "LATE")
        text = kMsgTooLateToCancel;
    } else if (type == "RECONFI") {
      // "RECONFIG PEND" is cut after seven characters into "RECONFI", which leaves "G PEND". The
      // next four characters are therefore "G PE".
      if (command.NextToken(4) == "G PE") rconfigPend();
    } else if (type == "FIGFILE") {
      const std::string name = command.NextToken(-1);
      const std::string cause = command.NextToken(-1);
      if (cause == "UNKNOWN") {
        DocGuard g(m_cs);  // the map and the answer the user-interface thread waits for
        // The unknown name leaves the map in every case. For CURRENT an empty answer counts as a
        // normal result and raises flag 2. For the file just asked for, the wait is aborted
        // instead. For another name that the map did not hold either, the whole list is requested
        // again.
        const bool removed = m_ffMap.Remove(name);
        if (name == "CURRENT") {
          m_figFileAnswer = CFIGFileData();
          m_figFileAnswer.SetName("CURRENT");
          m_eventFlags.SetFlag(2, true);
        } else if (name == m_figFileAnswer.GetName()) {
          m_figFileAnswer = CFIGFileData();
          m_figFileAnswer.SetName(name);
          m_bAbortWait = 1;
        } else if (!removed) {
          RequestFigFileInfo("");
        }
      }
    } else if (type == "CONFDEF") {
      ui.CloseWaitBox(4);
      const std::string name = command.NextToken(-1);
      const std::string cause = command.NextToken(-1);
      // A lock that can be opened early: the requested configuration is emptied under it, and it
      // is released before the flag or the abort lets the waiting thread go on.
      std::unique_lock g(m_cs);  // the configuration the user-interface thread asked for
      if (name == "CURRENT" && cause == "UNKNOWN") {
        m_cfgRequested = CConfiguration();
        g.unlock();
        m_eventFlags.SetFlag(1, true);
      } else if (cause == "UNKNOWN" && name == m_cfgRequested.GetName()) {
        text = platform::FormatString(kMsgConfigNotStored, {name});
        m_cfgRequested = CConfiguration();
        g.unlock();
        m_bAbortWait = 1;
      } else if (cause == "USED") {
        // Set before the request, so that CONFINF treats the answer as a list of names for the map
        // and leaves the requested configuration alone.
        m_bRefreshMciMap = true;
        RequestConfigInfo("");
      } else if (cause == "NOSPACE") {
        m_evCancel.Set();
      }
    } else if (type == "USESTRM" || type == "SUBCHAN" || type == "CMPNENT" || type == "SERVICE") {
      command.NextToken(3);
    } else if (type == "AMODIFY") {
      // The core turned down a change that is already visible, so the shown streams are loaded
      // again, and the text names the cause where there is one.
      const std::string cause = command.NextToken(4);
      if (cause == "CIND") {
        reloadShown();
      } else if (cause == "STRM") {
        reloadShown();
        text = kMsgStreamIdUsed;
      } else if (cause == "CPTY") {
        reloadShown();
        text = kMsgNoCapacity;
      } else if (cause == "STRL") {
        reloadShown();
        text = kMsgBadProtection;
      } else if (cause == "SPP_") {
        shown = true;
        // A running conversion is not interrupted by a question. It is marked as failed first, and
        // then flag 6 releases its wait, so the waiter finds the mark.
        if (m_bConversionRunning) {
          m_bConversionFailed = true;
          m_eventFlags.SetFlag(6, true);
        } else if (platform::AfxMessageBox(kMsgKeepOldProfile, platform::MB_YESNO) == platform::IDYES) {
          reloadShown();
        }
      }
    } else if (type == "MODIFYE") {
      if (command.NextToken(4) == "CPTY") {
        reloadShown();
        text = kMsgNoCapacity;
      }
    } else if (type == "INTERNL") {
      const std::string word = command.NextToken(-1);
      // the core names the cause where it knows one the operator can act on
      if (command.NextToken(-1) == "STICTRL")
        text = kMsgControllerRestarted;
      else if (!m_bCommandHandlerConnected)
        text = platform::FormatString(kMsgEpLinkDownRequest, {word});
      else
        text = Format("Internal VYD error (%s)!", word.c_str());
      // the core could not send the request: whoever waits for its answer fails now
      m_bAbortWait = 1;
    } else if (type == "CONFERR") {
      if (command.NextToken(4) == "XXXX") {
        reloadShown();
        text = kMsgUnspecifiedMci;
      } else {
        m_bRefreshMciMap = true;
        // An old flag or abort would end the wait below at once, so both are cleared before the
        // list is requested.
        m_eventFlags.SetFlag(1, false);
        m_bAbortWait = 0;
        RequestConfigInfo("");
        WaitForEvent(&m_bAbortWait, 1, 40);
        // An abort of the first wait must not end the second one too.
        m_bAbortWait = 0;
        RequestFigFileInfo("");
        WaitForEvent(&m_bAbortWait, 2, 40);
      }
    } else if (type == "ALARMST") {
      // Ferrow gets the report as it came, before any of its fields are examined here.
      if (m_context.ferrow) m_context.ferrow->Send(Format("%s;", report.c_str()));
      if (command.NextToken(3) == "DEF") {
        const std::string word = command.NextToken(5);
        if (word.size() == 5) {
          bool changedAny = false;
          bool allBinary = true;
          for (int i = 1; i <= 5; ++i) {
            // The five characters stand for alarms 90 to 94, so "00001" sets 94 and clears 90 to
            // 93. A character other than 0 or 1 leaves its alarm alone.
            const int alarm = 89 + i;
            const char c = word[static_cast<size_t>(i - 1)];
            if (c == '0' || c == '1') {
              const bool on = c == '1';
              for (CAlarmTable& table : m_alarms) table.SetAlarmChecked(alarm, on);
              if (m_alarms[0].IsChanged(alarm)) {
                changedAny = true;
                shown = true;
                const std::string who = command.NextToken(-1);
                ui.ShowError(Format("%s : %s : %s", who.c_str(), m_alarms[0].GetName(alarm).c_str(),
                                    on ? "active" : "inactive"));
                if (!on && i == 5) {
                  // When alarm 94 ends, a check with reconfiguration is due. If a check is already
                  // running, a state check is scheduled 10 seconds later instead.
                  if (IsSystemCheckRunning())
                    ui.ScheduleStateCheck(10000);
                  else
                    PostToMainWindow(kCmdCheckStateAndReconfigure);
                }
                // The marks are cleared in all three tables, so the next scan of changed alarms
                // does not report this one again.
                for (CAlarmTable& table : m_alarms) table.ClearChanged(alarm);
              }
            } else {
              allBinary = false;
              shown = true;
            }
          }
          if (!changedAny && allBinary) shown = false;
        }
      }
    } else if (type == "STERROR") {
      if (m_context.ferrow) m_context.ferrow->Send(Format("%s;", report.c_str()));
      if (command.NextToken(3) == "DEF") {
        uint32_t id = 0, streamType = 0;
        long frameCount = 0;
        // The fields are read in order and reading stops at the first failure, so each later field
        // is trusted only if the earlier ones were good.
        const bool ok = command.ReadHex(id) && command.ReadHex(streamType);
        const std::string kind = ok ? command.NextToken(-1) : std::string();
        // the count as it came (up to 99 * 250 + 999); above 5000 it is not shown
        const std::string count = kind.size() == 1 ? command.NextToken(6) : std::string();
        // Two digits, one separator and three digits are required; the separator itself may be any
        // character.
        const bool countOk = count.size() == 6 && std::isdigit(static_cast<unsigned char>(count[0])) &&
                             std::isdigit(static_cast<unsigned char>(count[1])) &&
                             std::all_of(count.begin() + 3, count.end(),
                                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
        // The first number counts blocks of 250: "12:100" gives 12 * 250 + 100 = 3100.
        if (countOk) frameCount = std::stol(count.substr(0, 2)) * 250 + std::stol(count.substr(3, 3));
        if (ok && kind.size() == 1 && countOk) {
          const char* word;
          uint8_t errorCode;
          // The word goes into the message and the code into the stream's error state; an unknown
          // letter is still reported, with code 4.
          switch (kind[0]) {
            case 'C': word = "content"; errorCode = 1; break;
            case 'F': word = "format"; errorCode = 0; break;
            case 'I': word = "inconsistency"; errorCode = 2; break;
            case 'N': word = "no"; errorCode = 3; break;
            default: word = "unknown"; errorCode = 4; break;
          }
          const char* typeName = m_context.streamTypeName ? m_context.streamTypeName(static_cast<uint16_t>(streamType))
                                                          : "???";
          if (frameCount > 5000)
            text = Format("Stream with ID %x (%s) has %s error", id, typeName, word);
          else
            text = Format("Stream with ID %x (%s) has %s error (FC:%ld)", id, typeName, word, frameCount);
          shown = true;
          {
            DocGuard g(m_cs);
            if (CStreamData* s = m_cfgCurrent.GetStreamList().FindById(id)) s->SetErrorState(errorCode);
            // The shown configuration is a copy of its own, so the stream in it is marked as well
            // while the current one is on view.
            if (m_nViewTab == kConfigCurrent)
              if (CStreamData* s = m_cfgShown.GetStreamList().FindById(id)) s->SetErrorState(errorCode);
          }
          // The views are updated after the lock has been released.
          if (m_nViewTab == kConfigCurrent) UpdateViews(nullptr, 0, nullptr);
        }
      }
    } else if (type == "PRERROR") {
      const std::string a = command.NextToken(3);
      const std::string b = command.NextToken(7);
      const std::string c = command.NextToken(3);
      // The core does not know the configuration that was asked for; raising flag 1 ends the wait
      // for it.
      if (a == "UKN" && b == "CONFDEF" && c == "ERR") m_eventFlags.SetFlag(1, true);
    }
  }
  if (!shown) ui.ShowError(text);
  m_log.Write("ERR", kSourceMK, text);
  // With the wait for the editor over, the end of the processing pass can enable the main window
  // again.
  m_bEditorWait = false;
}

void CMavrokDoc::OnViewSpStatus() {
  // The device is asked for fresh states first, on each call, including one that goes on to hide
  // the window.
  if (m_context.deviceLink) {
    m_context.deviceLink->SendCommand(SM_GET_ENCODER_STATUS, nullptr);
    m_context.deviceLink->SendCommand(SM_GET_ALARM_STATUS, nullptr);
  }
  IMavrokDialogs& ui = Dialogs();
  ui.ShowAlarmDialog(!ui.IsAlarmDialogVisible());
}

}  // namespace vyd::mainprogram
