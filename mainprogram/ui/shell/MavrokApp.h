#pragma once
// The application object of the main program Mavrok (CMavrokApp): the spine of the
// operator station. It makes sure that only one main program runs, ends the companion
// programs left over from an earlier run, binds the device link library (Kelvra) and,
// when TTL inputs or outputs are configured, the parallel-port library (Dunlex),
// registers the two document types (configurations, schedules), opens one document of
// each, and on the way out releases all of it again. When the message loop is left other
// than through its normal end (an exception), a guard still shuts the device link and
// the companion programs down. It is what the configuration document takes as its
// application object (IMavrokApp: the main window, the recent files, the parallel-port
// library), and its device link library object is the document's IDeviceLink.
//
// The program's main (once the frame exists) is, in short:
//
//   auto qt = platform::StartApplication(argc, argv, {ApplicationKind::Gui, "Mavrok"});
//   platform::EnterStationFolder();
//   platform::QtMessagePump::Install();
//   CMavrokApp app({.configDocument = ..., .scheduleDocument = ...});
//   return app.RunProgram(Arguments(argc, argv));
//
// Start-up (InitInstance), in this order:
//    1. a window titled "Mavrok" exists: FALSE, silently (a second instance)
//    2. (ActiveX containment and 3-D controls: nothing here)
//    3. the thread is named "Main"
//    4. the settings (~/.config/Vandrel/Mavrok.ini): the recent-file lists "Recent File
//       List"/"File%d" and "Recent Scl List"/"Scl%d" (6 each), Settings/PreviewPages (0)
//    5. the C locale of all categories from the user's environment
//    6. the application folder (the station folder, ending in '/')
//    7. the switches -IC, -SP, -DBG, -WOE (CommandLine.h)
//    8. the companion clean-up (CompanionCleanup.h)
//    9. (COM: nothing; the local servers are reached on the session bus per call)
//   10. the context help with "MKContex.hlp" and flag 1; failure: FALSE, silently
//   11. libkelvra.so from the installation's library folder; not loadable: 32778
//       "It is not possible to load Kelvra.dll !", FALSE
//   12. its nine functions; one missing: 32786 "Cannot initialize Kelvra.dll !", FALSE
//       (the library stays loaded until ExitInstance)
//   13. FIG/FigI or FIG/FigO nonzero: LoadDunlex("Dunlex.Dll"), result not checked
//   14. FIG/SendDelayInMs (500) and FIG/DeleteInMs (750)
//   15. the document types 128 and 136
//   16. (the shell's file types: this platform keeps no registry of them)
//   17. the framework's command line: its show-splash setting enables the splash screen;
//       a file named there is not opened
//   18. a new, untitled document of each type, in this order (the configuration frame
//       shows the splash, the document starts the device and the command handler); the
//       first document of the type whose new-file name is "MK" is the configuration
//       document
//   19. the main window is disabled (the document enables it when the device start-up
//       is complete)
//   20. splash progress 60, "Requesting informations from ZUDE"
//   21. the main window is remembered
//   22. a registered scheduler window gets WM_COMMAND 32819
//   23. TRUE
// A start that ends early (FALSE) still runs ExitInstance, as the framework does.
//
// End (ExitInstance): the schedule list saved and deleted; document and main window
// forgotten; a pause of 1000 ms (the device link's threads, stopped by the shutdown
// command, end); the device link library freed; UnloadDunlex; the FIG delays written
// back; exit-done set; the configuration list saved.
//
// The end after an abnormal exit from the loop (exit-done still false): DeinitPort, a
// pause of 2000 ms, the device link library freed, UnloadDunlex, and WM_CLOSE posted to
// the windows "VYD Command Handler", "Nelo" and "Ferrow Server" where they exist.
//
// Every framework message box of the program (platform AfxMessageBox) goes through
// DoMessageBox: the title "Mavrok Application"; OK, OK/Cancel, Yes/No and Yes/No/Cancel
// boxes without an icon of their own get the exclamation icon.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mainprogram/config/MavrokApp.h"
#include "mainprogram/ui/shell/CommandLine.h"
#include "mainprogram/ui/shell/DeviceLinkLibrary.h"
#include "mainprogram/ui/shell/DocTemplate.h"
#include "mainprogram/ui/shell/ParallelPortLibrary.h"
#include "mainprogram/ui/shell/RecentFileList.h"
#include "platform/winmsg/Window.h"

class QEvent;
class QObject;

namespace vyd::platform {
class Clock;
}

namespace vyd::mainprogram {

class IConfigDocument;
class IFrameWindow;
class IProgramProfile;

// Commands the application object handles.
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_MRU_FIRST = 57616;
inline constexpr int ID_SCL_MRU_FIRST = 57625;
// What New and Open send to the main window (the document's commands).
inline constexpr int ID_NEW_CONFIGURATION = 32774;
inline constexpr int ID_OPEN_CONFIGURATION = 32789;
// What the scheduler window gets at the end of start-up.
inline constexpr int ID_LINK_SCHEDULER = 32819;

inline constexpr uint32_t kExitPauseMs = 1000;
inline constexpr uint32_t kAbnormalEndPauseMs = 2000;
inline constexpr size_t kRecentListSize = 6;
inline constexpr size_t kRecentDisplayLength = 30;

// What the application object works with (the defaults are the real ones).
struct MavrokAppEnvironment {
  // The program settings (ProgramProfile() when none is given).
  IProgramProfile* profile = nullptr;
  // The pauses (the process's clock when none is given).
  platform::Clock* clock = nullptr;
  // Where libkelvra.so and libdunlex.so lie (the installation's lib folder when empty).
  std::filesystem::path libraryFolder;
  // Where the companion programs lie (the installation's bin folder when empty).
  std::filesystem::path binFolder;
  // The context help library's start (help does nothing on this platform: success
  // when none is given).
  std::function<bool(const std::string& helpFile, int flag)> initContextHelp;
  // The about box (command 57664).
  std::function<void()> runAboutBox;
  // The document, frame and view of each document type.
  CDocTemplate::Factory configDocument;
  CDocTemplate::Factory scheduleDocument;
};

class CMavrokApp : public IMavrokApp {
 public:
  using Environment = MavrokAppEnvironment;

  explicit CMavrokApp(Environment environment = {});
  ~CMavrokApp() override;
  CMavrokApp(const CMavrokApp&) = delete;
  CMavrokApp& operator=(const CMavrokApp&) = delete;

  // The application object of the process (none outside its lifetime).
  static CMavrokApp* Current();

  // The framework's start: InitInstance, then Run, or ExitInstance when the start ended
  // early. The arguments are those after the program's name.
  int RunProgram(const std::vector<std::string>& arguments, std::function<int()> loop = {});

  bool InitInstance(const std::vector<std::string>& arguments);
  int ExitInstance();
  // The loop (the Qt event loop unless another is given) under the guard of the
  // abnormal end; the loop's exit code through ExitInstance. The loop does not run when
  // there is no main window and the program was not started for automation.
  int Run(std::function<int()> loop = {});

  // For every event of the program, before it is handled: the splash window first.
  // False: the event is handled as usual.
  bool PreTranslateMessage(QObject* receiver, QEvent* event);

  // Opens the configuration file into the configuration document and returns it,
  // whatever the result; none without a configuration document.
  IConfigDocument* OpenDocumentFile(const std::string& path);
  // kRecentConfiguration: the framework's list; kRecentScheduler: the schedule list.
  void AddToRecentFileList(const std::string& path, int kind) override;
  // A recent-file command (57616 + n or 57625 + n); false for another id or an empty
  // entry.
  bool OnOpenRecentFile(int id);
  // The application's commands (57664, 57600, 57601, 57665, the recent files); false for
  // an id it does not handle. Exit (57665) asks the main window to close, which runs the
  // program's shutdown.
  bool OnCommand(int id);

  struct RecentMenu {
    bool enabled = false;  // false: the menu shows its placeholder, disabled
    std::vector<CRecentFileList::MenuEntry> entries;
  };
  // The menu lines of a recent-file list; without the list (after the end) disabled.
  RecentMenu OnUpdateRecentFileMenu(bool schedule) const;
  const CRecentFileList* RecentFiles() const { return recentFiles_.get(); }
  const CRecentFileList* RecentSchedules() const { return recentSchedules_.get(); }

  int DoMessageBox(std::string_view text, uint32_t type, uint32_t helpId);
  // The help context of the box being shown (help id + 0x30000), 0 without one.
  uint32_t PromptContext() const { return promptContext_; }

  // The parallel-port library (ParallelPortLibrary.h); a name that is no absolute path
  // is taken as a file name in the installation's library folder, "Dunlex.Dll" standing
  // for libdunlex.so. TRUE when it is loaded afterwards (callers may ask IsDunlexLoaded).
  bool LoadDunlex(const std::string& path) override;
  bool IsDunlexLoaded() override { return dunlex_.IsLoaded(); }
  // All outputs low, End, the pause of 800 ms, the library freed; nothing when none is
  // loaded.
  void UnloadDunlex() override { dunlex_.Unload(); }
  // The bound functions while the library is loaded, else nullptr.
  IDunlex* Dunlex() override { return dunlex_.IsLoaded() ? &dunlex_ : nullptr; }
  const ParallelPortFunctions& DunlexFunctions() const { return dunlex_.Functions(); }

  bool IsDeviceLinkLoaded() const { return kelvra_.IsLoaded(); }
  const DeviceLinkFunctions& DeviceLinkFunctionsBound() const { return kelvra_.Functions(); }
  // The device link as the document calls it (0 from functions that are not bound).
  IDeviceLink& DeviceLinkInterface() { return kelvra_; }

  // The main window's endpoint; a null handle before the main window exists.
  platform::WindowHandle GetMainFrameHwnd() override;

  // Names a thread (-1: the calling thread; else the kernel's thread id in this process),
  // cut to the 15 characters Linux keeps.
  static void SetThreadName(int threadId, std::string_view name);

  // The program settings.
  int GetProfileInt(std::string_view section, std::string_view entry, int def);
  bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
  std::string GetProfileString(std::string_view section, std::string_view entry, std::string_view def);
  bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);

  // The scheduler side registers its window when its frame is made.
  void SetSchedulerWindow(const platform::WindowHandle& window) { schedulerWindow_ = window; }
  const platform::WindowHandle& SchedulerWindow() const { return schedulerWindow_; }
  // The main frame makes itself the main window when it is made (before its document
  // starts, which needs it); the first configuration frame is taken when none did.
  void SetMainWindow(IFrameWindow* frame);
  IFrameWindow* MainWindow() const { return mainWnd_; }
  // The main frame remembered at the end of the start-up.
  IFrameWindow* MainFrame() const { return mainFrame_; }
  IConfigDocument* ConfigDocument() const { return configDocument_; }
  const std::vector<std::unique_ptr<CDocTemplate>>& Templates() const { return templates_; }

  // The FIG output delays of the conditional FIG files.
  uint32_t SendDelayMs() const { return sendDelayMs_; }
  void SetSendDelayMs(uint32_t ms) { sendDelayMs_ = ms; }
  uint32_t DeleteDelayMs() const { return deleteDelayMs_; }
  void SetDeleteDelayMs(uint32_t ms) { deleteDelayMs_ = ms; }

  const std::string& ApplicationFolder() const { return appFolder_; }
  const std::filesystem::path& LibraryFolder() const { return libraryFolder_; }
  int PreviewPages() const { return previewPages_; }
  bool ExitDone() const { return exitDone_; }

 private:
  class EventFilter;
  IProgramProfile& Profile() const;
  platform::Clock& TheClock() const;
  // The end after an abnormal exit from the loop.
  void CleanUpAfterAbnormalEnd();

  Environment env_;
  std::filesystem::path libraryFolder_;
  std::filesystem::path binFolder_;
  std::string appFolder_;
  CDeviceLinkLibrary kelvra_;
  CParallelPortLibrary dunlex_;
  std::unique_ptr<CRecentFileList> recentFiles_;
  std::unique_ptr<CRecentFileList> recentSchedules_;
  std::vector<std::unique_ptr<CDocTemplate>> templates_;
  IConfigDocument* configDocument_ = nullptr;
  IFrameWindow* mainWnd_ = nullptr;
  IFrameWindow* mainFrame_ = nullptr;
  platform::WindowHandle schedulerWindow_;
  std::unique_ptr<EventFilter> eventFilter_;
  int previewPages_ = 0;
  bool runAutomated_ = false;
  uint32_t sendDelayMs_ = 500;
  uint32_t deleteDelayMs_ = 750;
  bool delaysRead_ = false;
  bool exitDone_ = false;
  int exitCode_ = 0;
  uint32_t promptContext_ = 0;
};

}  // namespace vyd::mainprogram
