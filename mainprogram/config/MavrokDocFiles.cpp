// The configuration files of the document: ".MKT" (without MCI) and ".MKC" (with MCI) in
// the profile folders of the station folder, the CURRENT mirror "CURRENT.MKC", and the FIG
// file copies in the folder "<title>_ff" beside each file. Text with CR LF line ends;
// every file is replaced through a temporary file, so that a failed save leaves the old
// one whole.
#include <algorithm>
#include <filesystem>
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

namespace vyd::mainprogram {

using namespace docinternal;
namespace fs = std::filesystem;

namespace {

// "\n" becomes "\r\n" (a "\r\n" stays as it is).
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasSeparator(const std::string& path) { return path.find_first_of("\\/") != std::string::npos; }

bool MakeFolder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(LocalPath(folder), ec);
  return fs::is_directory(LocalPath(folder), ec);
}

std::string FigExtension(const CFIGFileData& f) { return f.GetType() == kFigFileConditional ? ".DFF" : ".FIG"; }

std::string ReplaceBlanks(std::string text) {
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

// Two configurations with the same content: name, profile, ids, streams, labels, MCI
// and FIG files (each in its file form and with its FIG text).
bool SameConfiguration(const CConfiguration& a, const CConfiguration& b) {
  if (a.GetName() != b.GetName() || a.GetProfileName() != b.GetProfileName() || a.GetId() != b.GetId() ||
      a.GetProfileId() != b.GetProfileId() || a.GetMCIData().Format(1) != b.GetMCIData().Format(1) ||
      a.GetStreamList().size() != b.GetStreamList().size() || a.GetLabelList().size() != b.GetLabelList().size() ||
      a.GetFigFileList().size() != b.GetFigFileList().size())
    return false;
  for (size_t i = 0; i < a.GetStreamList().size(); ++i)
    if (a.GetStreamList()[i].Format(1) != b.GetStreamList()[i].Format(1)) return false;
  for (size_t i = 0; i < a.GetLabelList().size(); ++i)
    if (a.GetLabelList()[i].GetText() != b.GetLabelList()[i].GetText()) return false;
  for (size_t i = 0; i < a.GetFigFileList().size(); ++i) {
    const CFIGFileData& fa = a.GetFigFileList()[i];
    const CFIGFileData& fb = b.GetFigFileList()[i];
    if (fa.Format(1) != fb.Format(1) || fa.GetFigText() != fb.GetFigText()) return false;
  }
  return true;
}

// An MCI text that opens a configuration block and never closes it: the file ended
// inside it.
bool McIBlockWithoutEnd(const std::string& mci) {
  std::istringstream in(mci);
  std::string raw;
  bool opened = false;
  while (std::getline(in, raw)) {
    const std::string line(Trim(raw));
    if (line.empty()) continue;
    if (!opened) {
      if (!EqualsNoCase(std::string_view(line).substr(0, 11), "CONFDEF DEF")) return false;
      opened = true;
    } else if (EqualsNoCase(line, "CONFDEF END;") || EqualsNoCase(line, "CONFDEF END")) {
      return false;
    }
  }
  return opened;
}

}  // namespace

// ---- damaged files

std::string CMavrokDoc::KeepDamagedFile(const std::string& path, const std::string& why) {
  std::error_code ec;
  std::string aside = path + ".damaged";
  for (int n = 1; fs::exists(LocalPath(aside), ec) && n < 1000; ++n) aside = path + ".damaged." + std::to_string(n);
  fs::rename(LocalPath(path), LocalPath(aside), ec);
  std::string text = "The file " + path + " is damaged (" + why + ")";
  if (ec) {
    text += "; it could not be moved aside: " + ec.message();
    aside.clear();
  } else {
    text += "; it is kept as " + aside + " and not used";
  }
  platform::LogLine(platform::LogLevel::Error, text);
  m_log.Write("ERR", kSourceMK, text);
  m_log.Flush();
  Dialogs().ShowError(text);
  return aside;
}

void CMavrokDoc::LoadStoredMap(const std::string& folder, const char* fileName, const std::function<bool()>& load) {
  const std::string path = folder + fileName;
  std::error_code ec;
  if (!fs::exists(LocalPath(path), ec)) return;  // a new station: nothing stored yet
  if (load()) return;
  KeepDamagedFile(path, "it does not read whole");
}

// ---- FIG file copies

bool CMavrokDoc::WriteFigFileCopy(const std::string& folder, const std::string& subFolder,
                                  const std::string& fileName, CFIGFileData& figFile) {
  std::string name = figFile.GetName();
  std::string file = fileName;
  if (name.size() > 12) {
    name.resize(12);
    figFile.SetName(name);
    file = name + FigExtension(figFile);
  }
  if (!IsValidFileNamePart(name) || !IsValidFileNamePart(subFolder, 64)) {
    LogRefusedName("FIG file name", name);
    return false;
  }
  if (!MakeFolder(folder) || !MakeFolder(folder + "/" + subFolder)) return false;
  const std::string text = figFile.Format(6) + "\n" + figFile.Format(3) + "\n";
  std::string error;
  if (!AtomicReplaceFile(LocalPath(folder + "/" + subFolder + "/" + file), WithCrLf(text), &error)) {
    platform::LogF(platform::LogLevel::Error, "FIG file copy %s not written: %s", file.c_str(), error.c_str());
    return false;
  }
  return true;
}

bool CMavrokDoc::ReadFigFile(const std::string& path, CFIGFileData& figFile) {
  const std::optional<std::string> bytes = ReadWholeFile(LocalPath(path));
  if (!bytes) return false;
  std::istringstream in(*bytes);
  std::string raw;
  bool block = false;
  while (std::getline(in, raw)) {
    const std::string line(Trim(raw));
    if (line.empty()) continue;
    // the head of the block ends the header part and is no line of the FIG text; copies
    // written before the text was read without it hold the head once more for each time
    // they were written: they read as one
    if (EqualsNoCase(line, "[FIGFILE]") || EqualsNoCase(line, "[ConditionalFIGFILE]")) {
      block = true;
      continue;
    }
    figFile.Fill(line, block ? 3 : 6);
  }
  return true;
}

// ---- writing

bool CMavrokDoc::SaveConfigFile(const std::string& pathIn, bool current, const CConfiguration& configuration,
                                bool addToRecent, bool updateViews) {
  std::string path = pathIn;
  const std::string fileName = FileNameOf(path);
  const size_t dot = fileName.rfind('.');
  std::string title = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  if (!current && EqualsNoCase(title, "CURRENT")) {
    platform::AfxMessageBox(kMsgNoCurrentName, platform::MB_OK);
    return false;
  }
  // The view's part of a save (below) belongs to the save of what the view shows: a save
  // in CURRENT mode or of another configuration (a converted copy) leaves the shown
  // configuration, WORK and the modified mark as they are.
  CConfiguration shownBefore;
  bool savesShown = false;
  if (!current) {
    DocGuard g(m_cs);
    shownBefore = m_cfgShown;
    savesShown = SameConfiguration(configuration, m_cfgShown);
  }
  CConfiguration cfg;
  if (current) {
    DocGuard g(m_cs);
    cfg = m_cfgCurrent;
  } else {
    cfg = configuration;
    const std::string oldName = cfg.GetName();
    const std::string newName = MakeValidName(title);
    cfg.SetName(newName);
    // the control-file core completes the configuration under its new name
    {
      DocGuard g(m_cs);
      m_cfgConversion = cfg;
    }
    m_bConversionTarget = true;
    m_eventFlags.SetFlag(6, false);
    SendConfigCommand(kCmdAutoModify, 2, cfg);
    WaitForEvent(nullptr, 6, 60);
    {
      DocGuard g(m_cs);
      cfg = m_cfgConversion;
    }
    cfg.SetName(newName);
    if (!EqualsNoCase(oldName, newName)) cfg.RenameFigFile(oldName, newName);
    m_bConversionTarget = false;
  }
  const std::string profile = cfg.GetProfileName();
  if (!profile.empty() && !IsValidProfileName(profile)) {
    LogRefusedName("profile name", profile);
    return false;
  }
  // a file that is not written is reported in the protocol file as well (the caller tells
  // the operator)
  auto notWritten = [&](const std::string& why) {
    const std::string text = "Configuration file " + path + " not written: " + why;
    platform::LogLine(platform::LogLevel::Error, text);
    m_log.Write("ERR", kSourceMK, text);
    return false;
  };
  const std::string profileFolder = ProgramFolder() + profile;
  if (!current) {
    if (HasSeparator(path)) {
      const std::string folderName = FileNameOf(FolderOf(path));
      if (!EqualsNoCase(folderName, profile) &&
          platform::AfxMessageBox(kMsgWrongFolder, platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
        path = profileFolder + "/" + fileName;
    } else {
      path = profileFolder + "/" + path;
    }
    // the profile folder is made when a file is written into it (also when the caller
    // named it already, as the view's reconfiguration does)
    const std::string folder = FolderOf(path);
    if (EqualsNoCase(FileNameOf(folder), profile) && !MakeFolder(folder))
      return notWritten("the profile folder " + folder + " cannot be made");
  }
  // the FIG file copies first: a configuration file is written only with all of them
  const std::string copyFolder = current ? ProgramFolder() : profileFolder;
  const std::string subFolder = title + "_ff";
  std::string listLines, blocks;
  bool copiesOk = true;
  for (CFIGFileData& f : cfg.GetFigFileList()) {
    const bool written = WriteFigFileCopy(copyFolder, subFolder, f.GetName() + FigExtension(f), f);
    if (written)
      listLines += f.Format(1) + "\n";
    else
      copiesOk = false;
    blocks += Format("[%s%s]\n%s\n%s\n\n", f.GetType() == kFigFileConditional ? "DFF_" : "FF_", f.GetName().c_str(),
                     f.Format(6).c_str(), f.Format(3).c_str());
  }
  if (!copiesOk) return notWritten("a FIG file copy failed");
  std::string text;
  if (current) text += cfg.GetName() + (cfg.IsFromSchedule() ? "!!!" : "");
  text += "\n\n[SPP]\n" + profile + "\n\n[STREAM]\n";
  for (const CStreamData& s : cfg.GetStreamList()) text += s.Format(1) + "\n";
  text += "\n[LABEL]\n";
  for (const CLabelData& l : cfg.GetLabelList()) text += l.GetText() + "\n";
  text += "\n[MCI]\n" + cfg.GetMCIData().Format(1) + "\n";
  text += "[FIGConfigData]\n" + listLines + "\n" + blocks + "\n";
  text += "[SPPContent]\n" + cfg.GetProfileBlock(m_pKestrin) + "\n\n\n";
  text += "[SystemInfo]\n" + FormatSettingsReport() + "\n";
  std::string error;
  if (!AtomicReplaceFile(LocalPath(path), WithCrLf(text), &error)) return notWritten(error);
  {
    DocGuard g(m_cs);
    m_cfgLastWritten = current ? m_cfgCurrent : cfg;
    // the shown configuration as it was written, unless the operator changed it while the
    // core completed it (the changes are newer than the file: they stay, and so does the
    // modified mark)
    if (savesShown && SameConfiguration(m_cfgShown, shownBefore)) {
      if (m_nViewTab == kConfigNew) m_nViewTab = kConfigWork;
      if (m_nViewTab == kConfigWork) {
        m_cfgShown = cfg;
        m_cfgWork = m_cfgShown;
        SetModifiedFlag(false);
      }
    }
    if (m_nViewTab == kConfigCurrent) m_cfgShown = m_cfgCurrent;
  }
  if (updateViews) UpdateViews(nullptr, kHintUpdateAll, nullptr);
  if (!current && addToRecent && m_context.app) m_context.app->AddToRecentFileList(path, kRecentConfiguration);
  if (!current && m_context.ferrow) m_context.ferrow->Send("DATABSE DEF CONFDEF;");
  return true;
}

// ---- reading

bool CMavrokDoc::OpenConfigFile(const std::string& pathIn, int target, CConfiguration* configuration, bool silent,
                                bool programFolderFile, const std::string* targetProfile) {
  std::string path = pathIn;
  std::string title;
  if (path.empty()) {
    FileDialogRequest request;
    request.open = true;
    request.defaultExtension = "MKT";
    request.filter = "Configurations *.MKT;*.MKC|*.MKT;*.MKC| All Files (*.*) |*.*||";
    request.hideReadOnly = true;
    request.overwritePrompt = true;
    request.keepCurrentFolder = true;
    {
      DocGuard g(m_cs);
      request.initialFolder = ProgramFolder() + m_cfgCurrent.GetProfileName();
    }
    const std::optional<FileDialogChoice> choice = Dialogs().RunFileDialog(request);
    if (!choice) return false;  // nothing was read
    // the chosen file as it is; only the title, which names the configuration, loses its
    // blanks
    path = choice->path;
    title = ReplaceBlanks(choice->title);
  } else {
    const std::string name = FileNameOf(path);
    title = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
  }
  const std::optional<std::string> bytes = ReadWholeFile(LocalPath(path));
  if (!bytes) {
    if (target != kConfigCurrent && !silent) platform::AfxMessageBox(Format(kMsgCannotLoad, path.c_str()), platform::MB_OK);
    return false;
  }
  if (target == 10 && !configuration) return false;
  const std::string folderName(Trim(FileNameOf(FolderOf(path))));

  if (target != kConfigCurrent && target != kConfigNext && target != 10) {
    std::string workName;
    {
      DocGuard g(m_cs);
      workName = m_cfgWork.GetName();
    }
    if (IsModified() && !workName.empty() &&
        platform::AfxMessageBox(platform::FormatString(kMsgSaveBeforeLoad, {workName}),
                                platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
      SaveConfigAs();
  }

  CConfiguration cfg;
  std::istringstream in(*bytes);
  std::string raw;
  bool rereadFromStart = false;
  if (target == kConfigCurrent) {
    std::getline(in, raw);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string name = raw;
    if (name.find("!!!") != std::string::npos) {
      cfg.SetFromSchedule(true);
      name = name.substr(0, name.find('!'));
    } else {
      cfg.SetFromSchedule(false);
    }
    if (EqualsNoCase(std::string(Trim(name)), "[STREAM]")) {
      name = "CUR_CONFIG";
      rereadFromStart = true;
    } else if (name.empty()) {
      name = "CUR_CONFIG";
    }
    cfg.SetName(name);
  } else {
    cfg.SetName(title);
    cfg.SetFromSchedule(false);
  }
  if (rereadFromStart) {
    in.clear();
    in.seekg(0);
  }
  const bool sppSection = target == kConfigCurrent || programFolderFile;
  enum { kNone, kStream, kMci, kLabel, kFig, kSpp, kSppContent, kSystemInfo } section = kNone;
  std::string sppText;
  int refused = 0;  // stream and label lines that did not read
  // the file as this program writes it: its profile section first, its settings report
  // last, after everything that is read back
  bool profileHeader = false, settingsHeader = false;
  CCodecTable& codecs = m_codecs[0];
  while (std::getline(in, raw)) {
    const std::string line(Trim(raw));
    if (line.empty()) continue;
    if (EqualsNoCase(line, "[STREAM]")) { section = kStream; continue; }
    if (EqualsNoCase(line, "[MCI]")) { section = kMci; continue; }
    if (EqualsNoCase(line, "[LABEL]")) { section = kLabel; continue; }
    if (EqualsNoCase(line, "[FIGConfigData]")) { section = kFig; continue; }
    if (EqualsNoCase(line, "[SPPContent]")) { section = kSppContent; continue; }
    if (EqualsNoCase(line, "[SystemInfo]")) {
      section = kSystemInfo;
      settingsHeader = true;
      continue;
    }
    if (EqualsNoCase(line, "[SPP]")) {
      profileHeader = true;
      if (sppSection) section = kSpp;
      continue;
    }
    switch (section) {
      case kStream: {
        CStreamData stream;
        if (!stream.Fill(line, 1)) {
          ++refused;
          break;
        }
        if (stream.GetType() == 0 && !stream.IsExternal() && !stream.IsVirtual()) {
          if (stream.GetCodecAddress() < 10) {
            const uint32_t id = stream.GetId();
            if (id >= 1 && id <= kCodecTableSize) {
              codecs[id - 1].SetAssigned(true);
              stream.SetCodecAddress(codecs[id - 1].GetAddress());
            } else {
              stream.SetCodecAddress(kNoCodecAddress);  // the stream names no codec
            }
          } else {
            for (const CCodecData& codec : codecs)
              if (codec.GetAddress() == stream.GetCodecAddress()) {
                stream.SetId(static_cast<uint32_t>(codec.GetNumber()));
                break;
              }
          }
        }
        cfg.GetStreamList().push_back(stream);
        break;
      }
      case kMci:
        cfg.GetMCIData().Fill(line, 1);
        break;
      case kLabel: {
        CLabelData label;
        if (label.SetText(line))
          cfg.GetLabelList().push_back(label);
        else
          ++refused;
        break;
      }
      case kFig: {
        CFIGFileData f;
        if (f.Fill(line, 1)) cfg.GetFigFileList().push_back(f);
        break;
      }
      case kSpp:
        cfg.SetProfileName(line);
        break;
      case kSppContent:
        sppText += line;
        break;
      default:
        break;
    }
  }
  // a file that ended inside its configuration block, or (written with its profile
  // section) before its settings report, is cut off: it is not taken for a configuration
  // (files of the old form, without a profile section, end where their sections end)
  const bool openMci = McIBlockWithoutEnd(cfg.GetMCIData().GetTextRef());
  if (openMci || (profileHeader && !settingsHeader)) {
    const std::string why = openMci ? "it ends inside its MCI block" : "it ends before its [SystemInfo] section";
    if (target == kConfigCurrent) {
      KeepDamagedFile(path, why);
    } else {
      const std::string text = "Configuration file " + path + " is not read: " + why;
      platform::LogLine(platform::LogLevel::Error, text);
      m_log.Write("ERR", kSourceMK, text);
      if (!silent) platform::AfxMessageBox(Format(kMsgCannotLoad, path.c_str()), platform::MB_OK);
    }
    return false;
  }
  if (refused > 0) {
    const std::string text = Format("Configuration file %s: %d line(s) of its streams and labels do not read and are "
                                    "left out",
                                    path.c_str(), refused);
    platform::LogLine(platform::LogLevel::Warning, text);
    m_log.Write("INF", kSourceMK, text);
  }
  // the profile
  if (target != kConfigCurrent && !programFolderFile) {
    // the profile the file carries, as the profile database names it (a profile it knows
    // keeps its name); the folder's name without one
    std::string profile = folderName;
    const std::string spp(Trim(sppText));
    if (target != kConfigNext && !spp.empty() && m_pKestrin) {
      std::string added;
      if (platform::SUCCEEDED(m_pKestrin->AddProfile(spp, &added)) && !added.empty()) {
        if (IsValidProfileName(added))
          profile = added;
        else
          LogRefusedName("profile name of the profile database", added);
      }
    }
    cfg.SetProfileName(profile);
  }
  // the FIG file copies
  const std::string& profile = cfg.GetProfileName();
  const bool profileOk = profile.empty() || IsValidProfileName(profile);
  for (CFIGFileData& f : cfg.GetFigFileList()) {
    if (!IsValidFileNamePart(f.GetName()) || !profileOk || !IsValidFileNamePart(title + "_ff", 64)) {
      LogRefusedName("FIG file copy", f.GetName());
      continue;
    }
    const std::string copy = (target == kConfigCurrent || programFolderFile)
                                 ? ProgramFolder() + title + "_ff/" + f.GetName() + FigExtension(f)
                                 : ProgramFolder() + profile + "/" + title + "_ff/" + f.GetName() + FigExtension(f);
    ReadFigFile(copy, f);
  }
  // into the target
  switch (target) {
    case kConfigCurrent: {
      {
        std::lock_guard<std::recursive_mutex> fig(FigListSection());
        DocGuard g(m_cs);
        const bool fromSchedule = cfg.IsFromSchedule();
        m_cfgCurrent = cfg;
        m_cfgCurrent.SetFromSchedule(fromSchedule);
        m_cfgCurrent.LoadProfileLimits(m_pKestrin);
      }
      BuildConditionalFigMenus();
      {
        DocGuard g(m_cs);
        m_cfgShown = m_cfgCurrent;
        m_nViewTab = kConfigCurrent;
        MarkAssignedCodecs(m_cfgCurrent);
      }
      break;
    }
    case kConfigNext: {
      {
        DocGuard g(m_cs);
        m_cfgNext = cfg;
        m_cfgNext.LoadProfileLimits(m_pKestrin);
      }
      OnViewNextConfig();
      break;
    }
    case 10:
      *configuration = cfg;
      if (m_bCommandHandlerConnected && targetProfile && !EqualsNoCase(*targetProfile, configuration->GetProfileName()) &&
          !ConvertConfiguration(*configuration, *targetProfile))
        configuration->SetProfileName(*targetProfile);
      break;
    default: {
      {
        DocGuard g(m_cs);
        m_cfgWork = cfg;
        m_cfgWork.LoadProfileLimits(m_pKestrin);
      }
      ShowWorkConfig(false);
      SetModifiedFlag(false);
      if (m_context.app) m_context.app->AddToRecentFileList(path, kRecentConfiguration);
      break;
    }
  }
  return true;
}

// ---- the commands

void CMavrokDoc::OnSaveConfig() {
  StoreShownConfig(false);
  CConfiguration shown;
  std::string name, currentName;
  {
    DocGuard g(m_cs);
    shown = m_cfgShown;
    currentName = m_cfgCurrent.GetName();
  }
  name = GetConfigName(m_nViewTab);
  if (Trim(name).empty()) {
    // an empty name is never a file name (".MKT")
    platform::AfxMessageBox(kMsgEnterConfigName, platform::MB_OK);
    return;
  }
  const std::string fileName = name + (shown.GetMCIData().IsEmpty() ? ".MKT" : ".MKC");
  if (EqualsNoCase(currentName, name) &&
      platform::AfxMessageBox(kMsgSaveUnderCurrentName, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  if (!SaveConfigFile(fileName, false, shown, true, true)) platform::AfxMessageBox(kMsgCannotSave, platform::MB_OK);
}

bool CMavrokDoc::SaveWorkConfig() {
  if (m_nViewTab == kConfigWork || m_nViewTab == kConfigNew) {
    // WORK is what the view shows: the Save command
    OnSaveConfig();
    return !IsModified();
  }
  CConfiguration work;
  std::string currentName;
  {
    DocGuard g(m_cs);
    work = m_cfgWork;
    currentName = m_cfgCurrent.GetName();
  }
  const std::string name(Trim(work.GetName()));
  if (name.empty()) {
    platform::AfxMessageBox(kMsgEnterConfigName, platform::MB_OK);
    return false;
  }
  if (EqualsNoCase(currentName, name) &&
      platform::AfxMessageBox(kMsgSaveUnderCurrentName, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return false;
  const std::string fileName = name + (work.GetMCIData().IsEmpty() ? ".MKT" : ".MKC");
  {
    DocGuard g(m_cs);
    m_cfgLastWritten = CConfiguration();
  }
  if (!SaveConfigFile(fileName, false, work, true, true)) {
    platform::AfxMessageBox(kMsgCannotSave, platform::MB_OK);
    return false;
  }
  {
    // WORK as it was written: completed by the core, under its file's name
    DocGuard g(m_cs);
    if (!m_cfgLastWritten.GetName().empty()) m_cfgWork = m_cfgLastWritten;
  }
  SetModifiedFlag(false);
  return true;
}

bool CMavrokDoc::SaveConfigAs() {
  CConfiguration shown;
  std::string currentName, nextName;
  {
    DocGuard g(m_cs);
    shown = m_cfgShown;
    currentName = m_cfgCurrent.GetName();
    nextName = m_cfgNext.GetName();
  }
  FileDialogRequest request;
  request.open = false;
  request.fileName =
      (m_nViewTab == kConfigNew || m_nViewTab == kConfigWork) ? shown.GetName() : GetConfigName(m_nViewTab);
  if (shown.GetMCIData().IsEmpty()) {
    request.defaultExtension = "MKT";
    request.filter = "Configurations *.MKT|*.MKT| All Files (*.*) |*.*||";
  } else {
    request.defaultExtension = "MKC";
    request.filter = "Configs with MCI *.MKC|*.MKC| All Files (*.*) |*.*||";
  }
  request.hideReadOnly = true;
  request.overwritePrompt = true;
  request.initialFolder = ProgramFolder() + shown.GetProfileName();
  const std::optional<FileDialogChoice> choice = Dialogs().RunFileDialog(request);
  if (!choice) return true;
  if (ReplaceBlanks(choice->title).size() > 12) {
    platform::AfxMessageBox(Format(kMsgNameTooLong, 12), platform::MB_OK);
    return false;
  }
  const std::string folder = FolderOf(choice->path);
  const std::string file = ReplaceBlanks(FileNameOf(choice->path));
  const std::string path = folder.empty() ? file : folder + "/" + file;
  const std::string name = file.substr(0, file.find('.'));
  if (EqualsNoCase(name, currentName)) {
    if (platform::AfxMessageBox(kMsgSaveUnderCurrentName, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
      return true;
  } else if (EqualsNoCase(name, nextName)) {
    if (platform::AfxMessageBox(kMsgSaveUnderNextName, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
      return true;
  }
  if (!SaveConfigFile(path, false, shown, true, true)) {
    platform::AfxMessageBox(kMsgCannotSave, platform::MB_OK);
    return false;
  }
  return true;
}

void CMavrokDoc::OnOpenConfig() { OpenConfigFile("", kConfigWork, nullptr, false, false, nullptr); }

void CMavrokDoc::SaveCurrentConfig() {
  CConfiguration current;
  {
    DocGuard g(m_cs);
    current = m_cfgCurrent;
  }
  SaveConfigFile(ProgramFolder() + "CURRENT.MKC", true, current, false, true);
  // the three maps are written as one state: the channel's thread changes them under the lock
  DocGuard g(m_cs);
  m_idMap.Save(ProgramFolder());
  m_mciMap.Save(ProgramFolder());
  m_ffMap.Save(ProgramFolder());
}

}  // namespace vyd::mainprogram
