/*
 * Runs the program's start-up, message loop and shutdown, and handles the application's own
 * commands and message boxes. RunProgram goes through InitInstance, then Run, and normally ends in
 * ExitInstance, which also follows a start that failed. If an exception leaves the loop, a guard
 * in Run does a shorter clean-up instead. InitInstance reads settings, loads the libraries and
 * opens the documents, and ExitInstance writes the settings back before or after unloading as each
 * step needs. Settings and clock come from the environment when it supplies them, otherwise from
 * the program's defaults.
 */
#include "mainprogram/ui/shell/MavrokApp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <clocale>
#include <exception>
#include <fstream>

#include "common/StringUtil.h"
#include "mainprogram/config/ProgramContext.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/dialogs/SplashWnd.h"
#include "mainprogram/ui/shell/CompanionCleanup.h"
#include "mainprogram/ui/shell/MainWindow.h"
#include "mainprogram/ui/shell/ShellInterfaces.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/Thread.h"
#include "platform/process/Process.h"

namespace vyd::mainprogram {

namespace fs = std::filesystem;

namespace {

// The running application object, set by its constructor and cleared by its destructor; it is not
// owned here.
CMavrokApp* g_app = nullptr;

constexpr const char* kMainWindowTitle = "Mavrok";
constexpr const char* kCompanionWindows[] = {"VYD Command Handler", "Nelo", "Ferrow Server"};

fs::path DefaultLibraryFolder() {
  const fs::path bin = platform::InstallationBinFolder();
  const fs::path lib = bin.parent_path() / "lib";
  std::error_code ec;
  // For a bin folder /opt/p/bin this gives /opt/p/lib if that is a folder, otherwise bin itself.
  // The error_code form makes a missing folder count as false instead of throwing.
  return fs::is_directory(lib, ec) ? lib : bin;
}

}  // namespace

// Gives every event of the program to PreTranslateMessage before it is handled.
class CMavrokApp::EventFilter : public QObject {
 public:
  explicit EventFilter(CMavrokApp& app) : app_(app) {}
  bool eventFilter(QObject* watched, QEvent* event) override { return app_.PreTranslateMessage(watched, event); }

 private:
  CMavrokApp& app_;
};

// An empty folder in the environment selects the installation's own.
CMavrokApp::CMavrokApp(Environment environment)
    : env_(std::move(environment)),
      libraryFolder_(env_.libraryFolder.empty() ? DefaultLibraryFolder() : env_.libraryFolder),
      binFolder_(env_.binFolder.empty() ? platform::InstallationBinFolder() : env_.binFolder),
      dunlex_(env_.clock) {
  g_app = this;
  platform::SetApplicationTitle(kMessageBoxTitle);
  // The handler captures this object, which is why the destructor must replace it with an empty
  // one.
  platform::SetAfxMessageBoxHandler(
      [this](std::string_view text, uint32_t type, uint32_t helpId) { return DoMessageBox(text, type, helpId); });
  // The filter is installed only if the Qt application already exists, so that has to be
  // constructed before this object.
  if (QCoreApplication* qt = QCoreApplication::instance()) {
    eventFilter_ = std::make_unique<EventFilter>(*this);
    qt->installEventFilter(eventFilter_.get());
  }
}

CMavrokApp::~CMavrokApp() {
  // The Qt application may be gone before this object, and then there is nothing to remove the
  // filter from.
  if (eventFilter_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(eventFilter_.get());
  platform::SetAfxMessageBoxHandler({});
  // A later application object may have taken the place; its pointer is left alone.
  if (g_app == this) g_app = nullptr;
}

CMavrokApp* CMavrokApp::Current() { return g_app; }

IProgramProfile& CMavrokApp::Profile() const { return env_.profile ? *env_.profile : ProgramProfile(); }
platform::Clock& CMavrokApp::TheClock() const { return env_.clock ? *env_.clock : platform::DefaultClock(); }

int CMavrokApp::RunProgram(const std::vector<std::string>& arguments, std::function<int()> loop) {
  // A start that failed still passes through ExitInstance, so whatever was loaded up to that point
  // is released.
  if (!InitInstance(arguments)) return ExitInstance();
  return Run(std::move(loop));
}

bool CMavrokApp::InitInstance(const std::vector<std::string>& arguments) {
  // 1. one main program at a time; the second ends without a word
  if (platform::FindWindow(kMainWindowTitle)) return false;

  // 2. ActiveX containment and 3-D controls: Qt draws every control itself.

  // 3.
  SetThreadName(-1, "Main");

  // 4. the settings, and what the framework keeps in them
  IProgramProfile& profile = Profile();
  recentFiles_ = std::make_unique<CRecentFileList>("Recent File List", "File%d", kRecentListSize, kRecentDisplayLength);
  recentFiles_->ReadList(profile);
  recentSchedules_ = std::make_unique<CRecentFileList>("Recent Scl List", "Scl%d", kRecentListSize, kRecentDisplayLength);
  recentSchedules_->ReadList(profile);
  previewPages_ = profile.GetProfileInt("Settings", "PreviewPages", 0);

  // 5. numbers follow the user's language
  std::setlocale(LC_ALL, "");

  // 6. the folder of the files that lie "beside the program"
  appFolder_ = ProgramFolder();

  // 7.
  const StartSwitches switches = ReadStartSwitches(arguments);
  Switches().Set(switches);
  SetDebugSwitch(switches.dbg);

  // 8. companions left over from an earlier run
  CCompanionCleanup(CompanionExecutables(binFolder_, profile)).Run();

  // 9. COM: nothing to start; the local servers are reached on the session bus.

  // 10. context help
  if (env_.initContextHelp && !env_.initContextHelp("MKContex.hlp", 1)) return false;

  // 11., 12. the device link library by its absolute path, its nine functions
  std::string error;
  // Load refuses a relative path, so a library folder supplied by the environment has to be
  // absolute.
  const fs::path kelvra = libraryFolder_ / KELVRA_LIBRARY_FILE;
  // Either failure ends the start. The log gets the loader's detail, while the user sees a text
  // with the library's display name. After a missing function the library is still loaded, and
  // ExitInstance frees it.
  switch (kelvra_.Load(kelvra, &error)) {
    case CDeviceLinkLibrary::Result::Bound:
      break;
    case CDeviceLinkLibrary::Result::NotLoaded:
      platform::LogLine(platform::LogLevel::Error, "the device link library cannot be loaded: " + error);
      platform::AfxMessageBox(
          platform::FormatString(LoadMavrokString(IDS_CANNOT_LOAD).value_or(""), {kKelvraDisplayName}));
      return false;
    case CDeviceLinkLibrary::Result::MissingFunction:
      platform::LogLine(platform::LogLevel::Error, "the device link library cannot be bound: " + error);
      platform::AfxMessageBox(
          platform::FormatString(LoadMavrokString(IDS_CANNOT_INITIALIZE).value_or(""), {kKelvraDisplayName}));
      return false;
  }

  // 13. the parallel-port library only when TTL inputs or outputs are configured
  if (profile.GetProfileInt("FIG", "FigI", 0) != 0 || profile.GetProfileInt("FIG", "FigO", 0) != 0)
    LoadDunlex(kDunlexWindowsName);

  // 14.
  sendDelayMs_ = static_cast<uint32_t>(profile.GetProfileInt("FIG", "SendDelayInMs", 500));
  deleteDelayMs_ = static_cast<uint32_t>(profile.GetProfileInt("FIG", "DeleteInMs", 750));
  delaysRead_ = true;

  // 15.
  templates_.push_back(std::make_unique<CDocTemplate>(IDR_MAINFRAME, env_.configDocument));
  templates_.push_back(std::make_unique<CDocTemplate>(IDR_SCHEDULER_TYPE, env_.scheduleDocument));

  // 16. The shell's file types (DefaultIcon, ".MKT"): no registry of them here.

  // 17.
  const CCommandLineInfo info = ParseCommandLine(arguments);
  runAutomated_ = info.m_bRunAutomated;
  // This has to be settled before the documents are opened, since CMainFrame::Create brings up the
  // splash.
  EnableSplashScreen(info.m_bShowSplash);

  // 18. one untitled document of each type
  for (const std::unique_ptr<CDocTemplate>& t : templates_) {
    const OpenedDocument opened = t->OpenNewDocument();
    // Each type is opened, but only the one whose third field is "MK" supplies the configuration
    // document. The check for an empty list protects front() when the factory made no document.
    if (t->GetDocString(CDocTemplate::fileNewName) != "MK" || configDocument_ || t->Documents().empty()) continue;
    // The cast gives null for a document that does not implement IConfigDocument, and later uses
    // test for that.
    configDocument_ = dynamic_cast<IConfigDocument*>(t->Documents().front().document);
    // A CMainFrame may have registered itself from its constructor already; the opened frame is
    // used only if none has.
    if (!mainWnd_) SetMainWindow(opened.frame);
  }

  // 19. input waits for the device start-up, unless the device answered while the
  // document started and the connection it starts has run (and enabled the window) already
  if (mainWnd_ && mainWnd_->Widget() && !(configDocument_ && configDocument_->ConnectedDuringStartup()))
    mainWnd_->Widget()->setEnabled(false);

  // 20.
  SetSplashProgress(60, "Requesting informations from ZUDE");

  // 21.
  mainFrame_ = mainWnd_;

  // 22.
  if (schedulerWindow_) platform::PostMessage(schedulerWindow_, platform::WM_COMMAND, ID_LINK_SCHEDULER);

  // 23.
  return true;
}

int CMavrokApp::ExitInstance() {
  IProgramProfile& profile = Profile();
  // 1.
  if (recentSchedules_) {
    // The recent lists are created after the check for a running program, so a second instance has
    // none and writes none.
    recentSchedules_->WriteList(profile);
    recentSchedules_.reset();
  }
  // 2.
  configDocument_ = nullptr;
  // The frame pointers are dropped before the libraries are unloaded, so later calls find no
  // window instead of a stale one.
  mainFrame_ = nullptr;
  mainWnd_ = nullptr;
  SetProgramMainWindow(nullptr);
  // 3. the device link's threads, stopped by the shutdown command, end
  TheClock().Sleep(kExitPauseMs);
  // 4.
  kelvra_.Free();
  // 5.
  UnloadDunlex();
  // 6. Only what the start-up read is written back: a start that ended before (a
  // second instance) would write the defaults over the running program's settings.
  if (delaysRead_) {
    profile.WriteProfileInt("FIG", "SendDelayInMs", static_cast<int>(sendDelayMs_));
    profile.WriteProfileInt("FIG", "DeleteInMs", static_cast<int>(deleteDelayMs_));
  }
  // 7.
  exitDone_ = true;
  // 8. (COM: nothing) the framework's exit saves the configuration list
  if (recentFiles_) recentFiles_->WriteList(profile);
  // This is the loop's result when ExitInstance is called from Run.
  return exitCode_;
}

int CMavrokApp::Run(std::function<int()> loop) {
  // Qt lets no exception through its event handlers in a defined way, so the loop is
  // guarded twice: an exception that reaches here ends the loop, and whatever way Run is
  // left without ExitInstance having run, the guard cleans up.
  struct Guard {
    CMavrokApp& app;
    ~Guard() {
      // The destructor runs on the normal return too, where exitDone_ is already set and nothing
      // more happens.
      if (!app.exitDone_) app.CleanUpAfterAbnormalEnd();
    }
  } guard{*this};
  try {
    // Without a main window there is nothing to wait for, so the loop is skipped; an automated
    // start runs it all the same.
    if (!mainWnd_ && !runAutomated_) {
      platform::LogLine(platform::LogLevel::Warning, "no main window: the program ends");
      exitCode_ = 0;
    } else {
      // A loop passed in by the caller takes the place of Qt's own.
      exitCode_ = loop ? loop() : QCoreApplication::exec();
    }
    // The call stands inside the try, so an exception thrown during the shutdown is logged as
    // well, and the guard cleans up if exitDone_ was not reached.
    return ExitInstance();
  } catch (const std::exception& e) {
    platform::LogLine(platform::LogLevel::Error, std::string("the message loop ended with an exception: ") + e.what());
  } catch (...) {
    platform::LogLine(platform::LogLevel::Error, "the message loop ended with an exception");
  }
  // Reached only after a caught exception; the loop's exit code is not used.
  return 1;
}

void CMavrokApp::CleanUpAfterAbnormalEnd() {
  // This runs from the guard's destructor, where an exception that escaped would terminate the
  // process.
  try {
    // The port is closed while the function is still bound, because Free clears the table. The
    // pause comes before the unloading, as in ExitInstance, where it gives the device link's
    // threads time to end.
    if (const auto deinit = kelvra_.Functions().DeinitPort) deinit();
    TheClock().Sleep(kAbnormalEndPauseMs);
    kelvra_.Free();
    UnloadDunlex();
    // The companions are only asked to close, by a posted message; a title with no window is
    // passed over.
    for (const char* title : kCompanionWindows)
      if (platform::WindowHandle w = platform::FindWindow(title)) platform::PostMessage(w, platform::WM_CLOSE);
  } catch (...) {
    platform::LogLine(platform::LogLevel::Error, "the clean-up after the abnormal end failed");
  }
}

bool CMavrokApp::PreTranslateMessage(QObject* receiver, QEvent* event) {
  // The splash sees every event first, and the false result then lets the event go on to its
  // receiver.
  CSplashWnd::PreTranslateAppMessage(receiver, event);
  return false;
}

IConfigDocument* CMavrokApp::OpenDocumentFile(const std::string& path) {
  if (!configDocument_) return nullptr;
  configDocument_->OpenConfigFile(path);
  return configDocument_;
}

void CMavrokApp::AddToRecentFileList(const std::string& path, int kind) {
  // Any kind other than kRecentScheduler goes to the configuration list. Before InitInstance has
  // made the lists the path is dropped.
  CRecentFileList* list = kind == kRecentScheduler ? recentSchedules_.get() : recentFiles_.get();
  if (list) list->Add(path);
}

platform::WindowHandle CMavrokApp::GetMainFrameHwnd() { return mainWnd_ ? mainWnd_->Hwnd() : platform::WindowHandle(); }

bool CMavrokApp::OnOpenRecentFile(int id) {
  // The ids form one block per list, so the distance from the first id is the index:
  // ID_FILE_MRU_FIRST + 2 opens entry 2.
  if (recentFiles_ && id >= ID_FILE_MRU_FIRST && id < ID_FILE_MRU_FIRST + static_cast<int>(kRecentListSize)) {
    const size_t index = static_cast<size_t>(id - ID_FILE_MRU_FIRST);
    const std::string path = (*recentFiles_)[index];
    // An empty slot counts as not handled, so false goes back to the caller.
    if (path.empty()) return false;
    if (!OpenDocumentFile(path)) recentFiles_->Remove(index);
    return true;
  }
  if (recentSchedules_ && id >= ID_SCL_MRU_FIRST && id < ID_SCL_MRU_FIRST + static_cast<int>(kRecentListSize)) {
    const size_t index = static_cast<size_t>(id - ID_SCL_MRU_FIRST);
    const std::string path = (*recentSchedules_)[index];
    if (path.empty()) return false;
    // A schedule that cannot be loaded leaves the list; without a configuration document nothing
    // is tried and the entry stays.
    if (configDocument_ && !configDocument_->LoadSchedule(path)) recentSchedules_->Remove(index);
    return true;
  }
  return false;
}

bool CMavrokApp::OnCommand(int id) {
  switch (id) {
    case ID_APP_ABOUT:
      if (env_.runAboutBox) env_.runAboutBox();
      return true;
    case ID_FILE_NEW:
      // The framework's id is turned into the program's own and sent through the frame, which
      // offers it to the view and the document.
      if (mainWnd_) mainWnd_->SendCommand(ID_NEW_CONFIGURATION);
      return true;
    case ID_FILE_OPEN:
      if (mainWnd_) mainWnd_->SendCommand(ID_OPEN_CONFIGURATION);
      return true;
    case ID_APP_EXIT:
      // Posting the close request sends the exit through the frame's close handling instead of
      // ending the loop directly.
      if (mainWnd_ && mainWnd_->Hwnd()) platform::PostMessage(mainWnd_->Hwnd(), platform::WM_CLOSE);
      return true;
    default:
      return OnOpenRecentFile(id);
  }
}

CMavrokApp::RecentMenu CMavrokApp::OnUpdateRecentFileMenu(bool schedule) const {
  const CRecentFileList* list = schedule ? recentSchedules_.get() : recentFiles_.get();
  RecentMenu menu;
  if (!list) return menu;
  menu.entries = list->MenuEntries(schedule ? ID_SCL_MRU_FIRST : ID_FILE_MRU_FIRST);
  // An empty list disables the menu item.
  menu.enabled = !menu.entries.empty();
  return menu;
}

int CMavrokApp::DoMessageBox(std::string_view text, uint32_t type, uint32_t helpId) {
  uint32_t shown = type;
  // An icon is added only when the caller chose none: MB_YESNO becomes MB_YESNO with
  // MB_ICONEXCLAMATION, while a type that already has an icon is shown unchanged.
  if ((shown & platform::MB_ICONMASK) == 0) {
    switch (shown & platform::MB_TYPEMASK) {
      case platform::MB_OK:
      case platform::MB_OKCANCEL:
      case platform::MB_YESNO:
      case platform::MB_YESNOCANCEL:
        shown |= platform::MB_ICONEXCLAMATION;
        break;
      default:
        break;
    }
  }
  const uint32_t saved = promptContext_;
  // A help id of 0x20 becomes 0x30020; 0 keeps the context in force. The earlier value is put back
  // after the box, so a box opened from within another does not disturb the outer one's context.
  if (helpId != 0) promptContext_ = helpId + 0x30000;
  const int answer = platform::MessageBox(text, kMessageBoxTitle, shown);
  promptContext_ = saved;
  return answer;
}

bool CMavrokApp::LoadDunlex(const std::string& path) {
  fs::path file(path);
  // Folders in a relative path are discarded: "drivers/x.so" is looked for as x.so directly in the
  // library folder.
  if (!file.is_absolute()) {
    // only a file name, taken in the library folder; the Windows name stands for ours
    const std::string name = file.filename().string();
    file = libraryFolder_ / (EqualsNoCase(name, kDunlexWindowsName) ? std::string(DUNLEX_LIBRARY_FILE) : name);
  }
  std::string error;
  dunlex_.Load(file, &error);
  // A failure is only logged as a warning and told by the result, and the start goes on without
  // this library.
  if (!error.empty()) platform::LogLine(platform::LogLevel::Warning, "the parallel-port library is not loaded: " + error);
  return dunlex_.IsLoaded();
}

void CMavrokApp::SetThreadName(int threadId, std::string_view name) {
  // The value -1 means the calling thread.
  if (threadId == -1) {
    platform::SetCurrentThreadName(name);
    return;
  }
  // On Linux a thread of this process is renamed by writing to its comm file, for example
  // /proc/self/task/1234/comm. If no such thread exists the file does not open and nothing is
  // written.
  std::ofstream comm("/proc/self/task/" + std::to_string(threadId) + "/comm");
  if (comm) comm << platform::CutThreadName(name);
}

int CMavrokApp::GetProfileInt(std::string_view section, std::string_view entry, int def) {
  return Profile().GetProfileInt(section, entry, def);
}
bool CMavrokApp::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
  return Profile().WriteProfileInt(section, entry, value);
}
std::string CMavrokApp::GetProfileString(std::string_view section, std::string_view entry, std::string_view def) {
  return Profile().GetProfileString(section, entry, def);
}
bool CMavrokApp::WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) {
  return Profile().WriteProfileString(section, entry, value);
}

void CMavrokApp::SetMainWindow(IFrameWindow* frame) {
  mainWnd_ = frame;
  // The process-wide pointer follows mainWnd_, and a null frame clears both.
  SetProgramMainWindow(frame ? frame->Widget() : nullptr);
}

}  // namespace vyd::mainprogram
