// The document's exchange with the FIG-encoding program (Nelo): neloimport.fst written
// here with WM_COMMAND 4020 to the window "Nelo", neloexport.fst read back on Nelo's 4020
// (4021 when the operator cancels); and the FIG file commands and the inspection of what
// the multiplexer stores.
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>

#include "common/Files.h"
#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "mainprogram/config/Names.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/process/Process.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/WindowWait.h"

namespace vyd::mainprogram {

using namespace docinternal;

namespace {

// Moves FIG files between the document's configurations, the encoding program and the multiplexer.
// CreateFigFile and GenerateFigFileWithEncoder choose a record and pass it to SendToNelo, which
// sets m_bNeloBusy once the command is posted. OnNeloExport clears that flag, merges the answer by
// name into the shown or the conversion configuration and, after a generate run, raises event 11,
// on which the generating loop waits. The configurations and maps are shared with other threads
// under m_cs, so the longer operations copy what they need before they wait or open a dialog.
constexpr const char* kNeloTitle = "Nelo";
// The error text in SendToNelo spells this wait out as 10 s; change the two together.
constexpr uint32_t kNeloWindowWaitMs = 10000;
inline constexpr const char* kMsgNewFigFile =
    "{\\rtf1\\ansi The FIG File does not exist!\\par\\par Shall the new FIG File be a static or a conditional FIG "
    "File?}";  // 7015

// Puts a CR before an LF only where none stands there yet, so text that already has CRLF line ends
// is not doubled: "a\nb\r\n" becomes "a\r\nb\r\n".
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

// A line without '=' counts as a key as a whole; blanks around the key are dropped, so "Mode = X"
// gives "Mode".
std::string KeyOf(const std::string& line) {
  const size_t eq = line.find('=');
  return std::string(Trim(eq == std::string::npos ? line : line.substr(0, eq)));
}

bool HasFigFile(const CConfiguration& cfg, const std::string& name) {
  return std::any_of(cfg.GetFigFileList().begin(), cfg.GetFigFileList().end(),
                     [&](const CFIGFileData& f) { return EqualsNoCase(Trim(f.GetName()), Trim(name)); });
}

}  // namespace

// Drops the process id: SendToNelo judges success by whether the window appears, not by whether
// the process started.
void CMavrokDoc::StartNelo() { StartNeloProgram(); }

// Returns a negative number when the start fails, after logging the reason. The program is started
// minimized without taking the focus, with the folder that holds the exchange files as its working
// folder.
int CMavrokDoc::StartNeloProgram() {
  platform::StartRequest request;
  request.program = ResolveProgram(m_strNeloPath);
  request.workingFolder = ProgramFolder();
  request.showCommand = platform::SW_SHOWMINNOACTIVE;
  std::string error;
  const int pid = platform::StartProgram(request, &error);
  if (pid < 0)
    platform::LogF(platform::LogLevel::Warning, "%s not started: %s", request.program.c_str(), error.c_str());
  return pid;
}

// Writes the import file and posts the command; the answer arrives later in OnNeloExport. A call
// during a running exchange returns without doing anything. With previousMci set, the old and the
// new MCI are both written, so the receiver can tell them apart.
void CMavrokDoc::SendToNelo(bool generate, const CFIGFileData& figFile, bool show, const CConfiguration& configuration,
                            const CMCIData* previousMci) {
  if (m_bNeloBusy) return;
  // What is handed over, read under the document lock (the records may be the document's
  // own); the wait for Nelo's window below runs without the lock, so that the receive
  // thread, the reconfiguration thread and the handlers that run inside the wait are not
  // held up behind it.
  CFIGFileData fig;
  CConfiguration config;
  std::optional<CMCIData> previous;
  {
    DocGuard g(m_cs);
    fig = figFile;
    config = configuration;
    if (previousMci) previous = *previousMci;
  }
  if (!platform::FindWindow(kNeloTitle)) {
    StartNelo();
    // the hand-over needs the window: wait for it (the messages keep flowing)
    platform::WaitForWindow(kNeloTitle, kNeloWindowWaitMs);
    // The window itself is looked up again and decides, not the result of the wait.
    if (!platform::FindWindow(kNeloTitle)) {
      const std::string text = "Nelo did not open its window within 10 s; the FIG file " + fig.GetName() +
                               " was not handed over";
      platform::LogLine(platform::LogLevel::Error, text);
      m_log.Write("ERR", kSourceMK, text);
    }
    // a hand-over that went through while this one waited comes first
    if (m_bNeloBusy) return;
  }
  std::error_code ec;
  // An export left from an earlier exchange must not be read as the answer to this one. With the
  // error code passed in, a file that is not there raises no exception.
  std::filesystem::remove(ProgramFolder() + "neloexport.fst", ec);
  std::string text = "[Header]\n";
  // generate takes precedence over show; with both false the mode is FIGFILE_CODING.
  text += Format("%s=%s\n", "Mode", generate ? "FIGFILE_GENERATE" : show ? "FIGFILE_SHOW" : "FIGFILE_CODING");
  // Format 6 goes into the [Header] section and format 3 into the body sections. OnNeloExport
  // reads the lines back through Fill with the same two numbers, so both sides must change
  // together.
  text += fig.Format(6);
  text += config.GetMCIData().Format(6);
  text += "\n[SPP]\n" + config.GetProfileName() + "\n\n";
  // The new MCI decides whether MCI sections are written: when it is empty, a previous one is left
  // out as well.
  if (!config.GetMCIData().IsEmpty()) {
    if (previous) {
      text += "[MCI]\n" + previous->Format(3) + "\n";
      text += "[MCI_NEW]\n" + config.GetMCIData().Format(3) + "\n";
    } else {
      text += "[MCI]\n" + config.GetMCIData().Format(3) + "\n";
    }
  }
  if (!config.GetLabelList().empty()) {
    text += "[LABEL]\n";
    // label is a copy, so the name put in below reaches the import file but not the configuration.
    for (CLabelData label : config.GetLabelList()) {
      if (generate) {
        // a label line of the editor carries display text where the FIG file's name stands
        std::string name;
        if (!label.GetLabelName(name) || !HasFigFile(config, name)) label.SetLabelName(fig.GetName());
      }
      text += label.GetText() + "\n";
    }
    text += "\n";
  }
  text += fig.Format(3) + "\n";
  std::string error;
  // The file is replaced in one step, so the other program does not meet a half-written one. On
  // failure the method leaves before m_bNeloBusy is set, and the next hand-over can go ahead.
  if (!AtomicReplaceFile(ProgramFolder() + "neloimport.fst", WithCrLf(text), &error)) {
    platform::LogF(platform::LogLevel::Error, "neloimport.fst not written: %s", error.c_str());
    return;
  }
  // Looked up once more because the window may have closed in the meantime. Without it no command
  // is posted and the busy flag stays clear, as no answer would come to reset it.
  if (const platform::WindowHandle nelo = platform::FindWindow(kNeloTitle)) {
    platform::SetWindowTopmost(nelo, true);
    platform::PostMessage(nelo, platform::WM_COMMAND, static_cast<platform::WPARAM>(kCmdNeloExport), 0);
    m_bNeloBusy = true;
  }
}

// Reads the export line by line, collects the FIG file in a local record and merges it into the
// target after the whole file is read. Label and MCI lines go into the target directly while
// reading.
void CMavrokDoc::OnNeloExport() {
  if (m_bClosing) return;
  // Cleared before the file is looked at, so that a missing export or a refused name does not
  // block the next hand-over.
  m_bNeloBusy = false;
  const bool toConversion = m_bConversionTarget;
  // The lock is created unlocked because it is needed for m_cfgShown but not taken for the
  // conversion target. As a lock object it can also be released early, before the storing and
  // sending below.
  std::unique_lock<std::recursive_mutex> lock(m_cs, std::defer_lock);
  if (!toConversion) lock.lock();
  CConfiguration& target = toConversion ? m_cfgConversion : m_cfgShown;
  const std::optional<std::string> bytes = ReadWholeFile(ProgramFolder() + "neloexport.fst");
  if (!bytes) return;
  // Lines ahead of the first section head fall into kNone and are skipped.
  enum { kNone, kHeader, kLabels, kFig } section = kNone;
  enum { kUnset, kCoding, kGenerate, kShow } mode = kUnset;
  CFIGFileData record;
  std::istringstream in(*bytes);
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string line(Trim(raw));
    if (line.empty()) continue;
    if (EqualsNoCase(line, "[Header]")) {
      section = kHeader;
      continue;
    }
    if (EqualsNoCase(line, "[LABEL]")) {
      target.GetLabelList().clear();
      section = kLabels;
      continue;
    }
    // the head starts the FIG text; it is no line of it
    if (EqualsNoCase(line, "[FIGFILE]") || EqualsNoCase(line, "[ConditionalFIGFILE]")) {
      section = kFig;
      continue;
    }
    // Worked out anew for each line from the mode read so far, so the Mode entry has to stand
    // before the label and FIG lines; those that come earlier are dropped.
    const bool taking = mode == kCoding || mode == kGenerate;
    switch (section) {
      case kHeader:
        if (KeyOf(line) == "Mode") {
          // Without '=' find gives npos, and npos + 1 wraps to 0: the value is then the whole line
          // "Mode", which matches none of the three modes.
          const std::string value(Trim(line.substr(line.find('=') + 1)));
          if (value == "FIGFILE_CODING")
            mode = kCoding;
          else if (value == "FIGFILE_GENERATE")
            mode = kGenerate;
          else if (value == "FIGFILE_SHOW")
            mode = kShow;
        } else {
          // SendToNelo writes the entries of the record and of the MCI data into one [Header], so
          // a header line is offered to both on the way back.
          record.Fill(line, 6);
          target.GetMCIData().Fill(line, 6);
        }
        break;
      case kLabels:
        if (taking) {
          CLabelData label;
          if (label.SetText(line)) target.GetLabelList().push_back(label);
        }
        break;
      case kFig:
        if (taking) record.Fill(line, 3);
        break;
      default:
        break;
    }
  }
  // A record that was just shown, or an export with no known mode, is not merged, and event 11 is
  // not raised for it.
  if (mode != kCoding && mode != kGenerate) return;
  // The name comes from another program's file and later becomes part of file names, as in
  // CreateFigFile, so it is checked before it enters the list.
  if (!IsValidFileNamePart(Trim(record.GetName()))) {
    LogRefusedName("FIGFILE name of neloexport.fst", record.GetName());
    return;
  }
  // a FIG file coded for CURRENT goes on air at once (stored and activated below): it
  // belongs to CURRENT's broadcast, and a conditional one starts switched on
  if (!toConversion && m_nViewTab == kConfigCurrent) {
    record.SetSelected(true);
    if (record.GetType() == kFigFileConditional) record.SetCondFlag(true);
  }
  CFIGFileList& files = target.GetFigFileList();
  // A file of the same name, whatever its case, is replaced in place and keeps its position; a new
  // one goes to the end.
  auto it = std::find_if(files.begin(), files.end(),
                         [&](const CFIGFileData& f) { return EqualsNoCase(f.GetName(), record.GetName()); });
  if (it != files.end())
    *it = record;
  else
    files.push_back(record);
  if (!toConversion) {
    // The tab is noted while the lock is held, so the steps after the unlock go by one and the
    // same value.
    const int tab = m_nViewTab;
    lock.unlock();
    // The record went into m_cfgShown while the save below writes m_cfgCurrent, so the shown
    // configuration has to be stored first.
    StoreShownConfig(false);
    if (tab == kConfigCurrent) {
      SaveConfigFile(ProgramFolder() + "CURRENT.MKC", true, m_cfgCurrent, false, true);
      // Sent before it is activated: the activation names the file and does not carry it.
      SendFigFileNow(record);
      SendActivateFigFile(record.GetName());
      BuildConditionalFigMenus();
    } else if (tab == kConfigWork) {
      SetModifiedFlag(true);
    }
  }
  // Raised after the merge, so that GenerateFigFileWithEncoder goes on to its next FIG file only
  // when this one is in place.
  if (mode == kGenerate) m_eventFlags.SetFlag(11, true);
  UpdateViews(nullptr, kHintUpdateAll, nullptr);
}

// Finds the record for a name and hands it over. With generate the given name is used without
// asking; otherwise the user picks one in the dialog, and a cancel ends the call.
void CMavrokDoc::CreateFigFile(bool generate, const std::string& name, bool show, const CMCIData* previousMci) {
  if (m_bNeloBusy) return;
  IMavrokDialogs& ui = Dialogs();
  CConfiguration shown;
  {
    DocGuard g(m_cs);
    // The dialogs below may stay open for long, so the method works on a copy and does not hold
    // the lock meanwhile.
    shown = m_cfgShown;
  }
  const std::string copyFolder = ProgramFolder() + shown.GetProfileName() + "/" + shown.GetName() + "_ff";
  // the FIG-file map holds the names as stored at the multiplexer
  auto stored = [&](const std::string& figName) {
    DocGuard g(m_cs);
    const std::optional<std::string> storedName = StoredFigFileName(shown, figName);
    return storedName && m_ffMap.Contains(*storedName);
  };
  std::string chosen = name;
  if (generate) {
    // When generating, a file already stored at the multiplexer brings a message and the work goes
    // on; when editing, it ends the call. Showing a stored file is allowed.
    if (stored(name)) platform::AfxMessageBox(kMsgFigFileOnZudeGenerate, platform::MB_OK);
  } else {
    const std::optional<std::string> answer = ui.RunFigFileDialog(shown.GetFigFileList(), name, copyFolder, false);
    if (!answer) return;
    chosen = *answer;
    if (!show && stored(chosen)) {
      platform::AfxMessageBox(kMsgFigFileOnZudeEdit, platform::MB_OK);
      return;
    }
  }
  CFIGFileData record;
  bool found = false;
  // The configuration's own record comes first; the files in the "_ff" folder are tried after it,
  // .FIG before .DFF.
  if (const CFIGFileData* f = shown.FindFigFile(chosen)) {
    record = *f;
    // The chosen name becomes part of a path, so a name that is no valid file name is not looked
    // up on disk.
    found = true;
  } else if (IsValidFileNamePart(chosen)) {
    found = ReadFigFile(copyFolder + "/" + chosen + ".FIG", record) ||
            ReadFigFile(copyFolder + "/" + chosen + ".DFF", record);
  }
  // The record goes by the chosen name, whatever name was read with it.
  if (found) record.SetName(chosen);
  if (!found) {
    if (generate) {
      record = CFIGFileData();
      record.SetType(kFigFileStatic);
      // A new FIG file can be started in the New and Work tabs; in the other tabs the user gets a
      // message instead.
      record.SetName(chosen);
    } else if (m_nViewTab == kConfigNew || m_nViewTab == kConfigWork) {
      const int button = ui.RunButtonMessageBox("Create new FIG File", kMsgNewFigFile,
                                                {" Static ", " Conditional ", " Cancel "});
      // Button 0 is static and 1 conditional; another result, such as 2 for Cancel, creates
      // nothing.
      if (button != 0 && button != 1) return;
      record = CFIGFileData();
      record.SetType(button == 0 ? kFigFileStatic : kFigFileConditional);
      record.SetName(chosen);
      // A record just created has no content to show, so it is handed over for coding.
      show = false;
    } else {
      platform::AfxMessageBox(kMsgNoFigToCurrent, platform::MB_OK);
      return;
    }
  }
  SendToNelo(generate, record, show, shown, previousMci);
}

// Builds the name under which the multiplexer keeps a FIG file. The configuration's own two ids
// are used when both are set; otherwise they are looked up by configuration and profile name. An
// empty name or an unknown configuration gives nullopt. The map is read here, so the caller holds
// m_cs.
std::optional<std::string> CMavrokDoc::StoredFigFileName(const CConfiguration& configuration,
                                                          const std::string& figName) const {
  const std::string name(Trim(figName));
  if (name.empty()) return std::nullopt;
  if (configuration.GetId() != kNoId && configuration.GetProfileId() != kNoId)
    return CfgIdMng::BuildIdName(configuration.GetId(), name, configuration.GetProfileId());
  const CfgIdEntry* entry = m_idMap.LookUpEntry(configuration.GetName(), configuration.GetProfileName());
  if (!entry) return std::nullopt;
  return CfgIdMng::BuildIdName(entry->Id, name, entry->ProfileId);
}

// ---- the FIG file commands

void CMavrokDoc::ActivateFigFile(const CFIGFileData& figFile) {
  int sum = figFile.GetFigBps();
  int capacity;
  std::string storedName;
  {
    DocGuard g(m_cs);
    for (const CFIGFileData& f : m_cfgCurrent.GetFigFileList())
      if (f.RunsNow()) sum += f.GetFigBps();
    capacity = m_cfgCurrent.GetFicCapacity();
    storedName = m_idMap.FormatIdName(m_cfgCurrent.GetId(), figFile.GetName(), m_cfgCurrent.GetProfileId());
  }
  // Reaching the capacity counts as too much: with a capacity of 100 and 70 already running, a
  // file of 30 gives 100 and is refused, while one of 29 gives 99 and goes through.
  if (sum >= capacity) {
    platform::AfxMessageBox(kMsgNoFicCapacity, platform::MB_OK);
  } else {
    bool isStored;
    {
      DocGuard g(m_cs);
      isStored = m_ffMap.Contains(storedName);
    }
    // An activation names a stored file, so one that is not in the map is sent first. While
    // m_bRekeyed is set it cannot be stored, and the activation is given up too.
    if (!isStored) {
      if (m_bRekeyed) {
        platform::AfxMessageBox(kMsgNoStoreWhileRekeyed, platform::MB_OK);
        return;
      }
      SendFigFileNow(figFile);
    }
    SendActivateFigFile(figFile.GetName());
    {
      DocGuard g(m_cs);
      m_ffMap.SetActivationTime(storedName);
    }
    // Posted, not called, so the views are refreshed after this command has returned.
    PostToMainWindow(kCmdUpdateAll);
  }
  if (m_nViewTab == kConfigCurrent) {
    DocGuard g(m_cs);
    // The CURRENT tab shows a copy, which is brought in line with m_cfgCurrent here.
    m_cfgShown = m_cfgCurrent;
  }
}

void CMavrokDoc::DeactivateFigFile(const CFIGFileData& figFile) {
  SendDeactivateFigFile(figFile.GetName());
  PostToMainWindow(kCmdUpdateAll);
  if (m_nViewTab == kConfigCurrent) {
    DocGuard g(m_cs);
    m_cfgShown = m_cfgCurrent;
  }
}

// Asks until a free name is entered or the user cancels. Works in the Work tab alone.
void CMavrokDoc::RenameFigFile(const CFIGFileData& figFile) {
  if (m_nViewTab != kConfigWork) return;
  for (;;) {
    const std::optional<std::string> entered = Dialogs().AskFigFileName(figFile.GetName());
    if (!entered) break;
    // The name is made valid before the search for duplicates, so the check is made on the name
    // that will really be stored.
    const std::string name = MakeValidNameOf(*entered);
    bool exists;
    {
      DocGuard g(m_cs);
      exists = HasFigFile(m_cfgShown, name);
    }
    if (exists) {
      platform::AfxMessageBox(kMsgFigFileExists, platform::MB_OK);
      continue;
    }
    {
      DocGuard g(m_cs);
      // Labels refer to a FIG file by its name and must follow the rename. They go first because
      // figFile may be the very record renamed below, and its old name is needed for the
      // comparison.
      for (CLabelData& label : m_cfgShown.GetLabelList()) {
        std::string labelName;
        if (label.GetLabelName(labelName) && EqualsNoCase(labelName, figFile.GetName())) label.SetLabelName(name);
      }
      if (CFIGFileData* f = m_cfgShown.FindFigFile(figFile.GetName())) f->SetName(name);
    }
    SetModifiedFlag(true);
    break;
  }
  // Reached after a cancel as well as after a rename.
  StoreShownConfig(true);
}

// Removes the record from the shown list alone: labels that name it stay, and no file on disk is
// deleted. The state before the removal is stored first; the removal itself is marked as a
// modification.
void CMavrokDoc::RemoveFigFileFromWorkConfig(const CFIGFileData& figFile) {
  if (m_nViewTab != kConfigWork) return;
  StoreShownConfig(true);
  {
    DocGuard g(m_cs);
    CFIGFileList& files = m_cfgShown.GetFigFileList();
    auto it = std::find_if(files.begin(), files.end(),
                           [&](const CFIGFileData& f) { return EqualsNoCase(f.GetName(), figFile.GetName()); });
    if (it != files.end()) files.erase(it);
  }
  SetModifiedFlag(true);
}

// The dialog works on a copy of the list, which is written back when it is confirmed. Otherwise
// the streams are loaded again and the modified mark is cleared.
void CMavrokDoc::OnFigConfigOverview() {
  StoreShownConfig(false);
  CFIGFileList files;
  {
    DocGuard g(m_cs);
    files = m_cfgShown.GetFigFileList();
  }
  if (Dialogs().RunFigConfigOverview(files, m_nViewTab == kConfigCurrent)) {
    {
      DocGuard g(m_cs);
      m_cfgShown.GetFigFileList() = files;
    }
    SetModifiedFlag(true);
  } else {
    ReloadShownStreams();
    SetModifiedFlag(false);
  }
  UpdateViews(nullptr, kHintUpdateAll, nullptr);
}

// Asks the multiplexer for a stored FIG file, waits for the answer and hands it over for showing,
// together with the configuration it belongs to.
void CMavrokDoc::RequestFigFileFromStore(const std::string& storedName) {
  IMavrokDialogs& ui = Dialogs();
  ui.OpenWaitBox(6, 120, kMsgWaitFigFiles, "seconds");
  m_bAbortWait = 0;
  std::string cfgName, profile;
  std::unique_lock g(m_cs);
  if (!m_idMap.CheckIdName(storedName, cfgName, profile)) {
    // An id the map does not know is treated as belonging to CURRENT.
    cfgName = m_cfgCurrent.GetName();
    profile = m_cfgCurrent.GetProfileName();
  }
  g.unlock();
  const std::string figName = CfgIdMng::StripIdPrefix(storedName);
  // The three parts are joined into paths below, so they are checked first. An empty profile is
  // accepted.
  if (!IsValidFileNamePart(figName) || !IsValidFileNamePart(cfgName) ||
      (!profile.empty() && !IsValidProfileName(profile))) {
    LogRefusedName("stored FIG file name", storedName);
    ui.CloseWaitBox(6);
    return;
  }
  const std::string folder = ProgramFolder() + profile + "/" + cfgName + "_ff/";
  CFIGFileData record;
  if (ReadFigFile(folder + figName + ".FIG", record) || ReadFigFile(folder + figName + ".DFF", record)) {
    // The local file supplies the record's other data; its text is emptied so that it cannot pass
    // for the text stored at the multiplexer.
    record.SetFigText("");
  } else {
    record = CFIGFileData();
    record.SetName(figName);
  }
  {
    DocGuard lock(m_cs);
    // Put in place before the request goes out, since the answer may arrive on another thread.
    m_figFileAnswer = record;
  }
  // Cleared before the request: a flag left from an earlier answer would end the wait at once.
  m_eventFlags.SetFlag(2, false);
  RequestFigFileInfo(storedName);
  if (WaitForEvent(&m_bAbortWait, 2, 40)) {
    ui.CloseWaitBox(6);
    CConfiguration cfg;
    OpenConfigFile(ProgramFolder() + profile + "/" + cfgName + ".MKC", 10, &cfg, false, false, nullptr);
    CFIGFileData answer;
    {
      DocGuard lock(m_cs);
      answer = m_figFileAnswer;
    }
    SendToNelo(false, answer, true, cfg, nullptr);
  }
  ui.CloseWaitBox(6);
}

// Gathers a snapshot under the lock, shows it in the dialog and then carries out the user's choice
// with the lock released.
void CMavrokDoc::OnZudeDatabaseInfo() {
  IMavrokDialogs& ui = Dialogs();
  ZudeDatabaseView view;
  CfgIdMng ids;  // the dialog reads a copy: the channel's thread rebuilds the map meanwhile
  {
    DocGuard g(m_cs);
    ids = m_idMap;
    view.figFiles = m_ffMap.GetEntries();
    view.mcis = m_mciMap.GetEntries();
    view.profileNames = m_profileNames;
    view.currentFigFiles = m_cfgCurrent.GetFigFileList();
    view.currentName = m_cfgCurrent.GetName();
    view.currentProfile = m_cfgCurrent.GetProfileName();
    view.currentId = m_cfgCurrent.GetId();
    view.currentProfileId = m_cfgCurrent.GetProfileId();
    // The view keeps a pointer to the local copy, so ids has to live until the dialog has closed.
    view.ids = &ids;
  }
  const StoredDataChoice choice = ui.RunZudeDatabaseInfo(view);
  switch (choice.result) {
    case 2:
      // Escape and the close box end the dialog with 2 as well: they count as OK
      if (!choice.closedByCancel && !choice.name.empty()) RequestConfigFromZude(choice.name, false);
      break;
    case 1:
      if (!choice.name.empty()) RequestFigFileFromStore(choice.name);
      break;
    // Refreshes both lists one after the other, the MCIs on event 1 and the FIG files on event 2.
    // A timeout in the first brings a message but does not stop the second.
    case 3:
      m_bRefreshMciMap = true;
      m_eventFlags.SetFlag(1, false);
      m_bAbortWait = 0;
      RequestConfigInfo("");
      ui.OpenWaitBox(4, 120, kMsgWaitMci, "seconds");
      if (!WaitForEvent(&m_bAbortWait, 1, 120)) platform::AfxMessageBox(kMsgNoMciList, platform::MB_OK);
      ui.CloseWaitBox(4);
      ui.OpenWaitBox(6, 120, kMsgWaitFigFiles, "seconds");
      m_bAbortWait = 0;
      m_eventFlags.SetFlag(2, false);
      RequestFigFileInfo("");
      if (!WaitForEvent(&m_bAbortWait, 2, 120)) platform::AfxMessageBox(kMsgNoFigList, platform::MB_OK);
      ui.CloseWaitBox(6);
      // The dialog is opened again through a posted command, so this handler returns first and
      // repeated refreshes do not nest.
      PostToMainWindow(kCmdZudeDatabaseInfo);
      break;
    case 4: {
      std::string profile;
      {
        DocGuard g(m_cs);
        profile = m_cfgCurrent.GetProfileName();
      }
      // The FIG files are deleted with one call for the whole list, the MCIs with one call each.
      SendDeleteStored("", choice.figFileDeletes, profile);
      for (const std::string& mci : choice.mciDeletes) SendDeleteStored(mci, {}, profile);
      break;
    }
    default:
      break;
  }
}

void CMavrokDoc::OnFigFileInfo() {
  IMavrokDialogs& ui = Dialogs();
  std::vector<CFFMapEntry> entries;
  {
    DocGuard g(m_cs);
    entries = m_ffMap.GetEntries();
  }
  const StoredDataChoice choice = ui.RunFigFilesInfo(entries);
  if (choice.result == 1) {
    if (!choice.name.empty()) RequestFigFileFromStore(choice.name);
  } else if (choice.result == 2) {
    // Escape and the close box give 2 too: they count as OK
    if (choice.closedByCancel) return;
    ui.OpenWaitBox(6, 120, kMsgWaitFigFiles, "seconds");
    m_bAbortWait = 0;
    m_eventFlags.SetFlag(2, false);
    RequestFigFileInfo("");
    // The dialog opens again with the new list only if the answer came in time; after a timeout
    // the message is the end.
    if (WaitForEvent(&m_bAbortWait, 2, 120)) {
      ui.CloseWaitBox(6);
      PostToMainWindow(kCmdFigFileInfo);
    } else {
      platform::AfxMessageBox(kMsgNoFigList, platform::MB_OK);
      ui.CloseWaitBox(6);
    }
  }
}

// In the Current and Next tabs the button needs an existing FIG file, since none can be created
// there. Elsewhere it needs streams and a profile name. A running exchange disables it in both
// cases.
CommandUi CMavrokDoc::OnUpdateNeloButton() {
  DocGuard g(m_cs);
  CommandUi ui;
  if (m_nViewTab == kConfigCurrent || m_nViewTab == kConfigNext)
    ui.enabled = !m_cfgShown.GetFigFileList().empty() && !m_bNeloBusy;
  else
    ui.enabled = !m_bNeloBusy && !m_cfgShown.GetStreamList().empty() && !m_cfgShown.GetProfileName().empty();
  return ui;
}

// Runs the FIG files through the encoding program one at a time, waiting for event 11 after each
// hand-over. Without a previous MCI it takes the names in the labels; with one it hands over the
// existing FIG files again with the old and the new MCI.
void CMavrokDoc::GenerateFigFileWithEncoder(const CConfiguration& configuration, const CMCIData* previousMci) {
  IMavrokDialogs& ui = Dialogs();
  m_bAbortWait = 0;
  ui.OpenWaitBox(8, 30, kMsgSendingToNelo, "seconds");
  if (!previousMci) {
    // Holds names in upper case, so labels "News" and "NEWS" lead to one run.
    std::set<std::string> handled;
    // The search starts again at the first label after each run, so no iterator is held across the
    // wait, during which OnNeloExport may replace a label list.
    for (;;) {
      std::string next;
      for (const CLabelData& label : configuration.GetLabelList()) {
        std::string name;
        if (!label.GetLabelName(name)) continue;
        if (!handled.count(ToUpperAscii(name))) {
          next = name;
          break;
        }
      }
      if (next.empty()) break;
      // Cleared before the hand-over, so a late answer to the previous file that has already
      // arrived does not count for this one.
      m_eventFlags.SetFlag(11, false);
      CreateFigFile(true, next, false, nullptr);
      WaitForEvent(nullptr, 11, 30);
      // Marked whether or not the answer came in time. A name that timed out is thus not tried
      // again, and the loop comes to an end.
      handled.insert(ToUpperAscii(next));
    }
  } else {
    for (const CFIGFileData& f : configuration.GetFigFileList()) {
      m_eventFlags.SetFlag(11, false);
      SendToNelo(true, f, false, configuration, previousMci);
      WaitForEvent(nullptr, 11, 30);
    }
  }
  ui.CloseWaitBox(8);
}

}  // namespace vyd::mainprogram
