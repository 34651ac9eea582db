// The application object of the main program on the offscreen platform, with stand-in
// documents and frames, stand-in device link and parallel-port libraries, a stepped clock
// for its pauses and the settings in memory: the single instance, the library bindings and
// their messages, the start-up in its order, the recent files, the commands, the message
// boxes, and the end, normal and after an exception in the loop.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "mainprogram/config/ProgramContext.h"
#include "mainprogram/config/tests/DocTestHost.h"
#include "mainprogram/config/tests/TestSupport.h"
#include "mainprogram/ui/dialogs/SplashWnd.h"
#include "mainprogram/ui/shell/MainWindow.h"
#include "mainprogram/ui/shell/MavrokApp.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/Thread.h"
#include "platform/testing/Sandbox.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::mainprogram {
namespace {

namespace fs = std::filesystem;
using testing::StandInConfigDocument;
using testing::StandInFrame;
using testing::StandInLog;
using testing::StandInScheduleDocument;

// Subfolders named full, none, nodownload and nottlread are sets of test libraries; Env picks one
// by name, so a load or binding failure is chosen by folder and not by a switch in the code.
const fs::path kStandIns = STANDIN_FOLDER;

// The press goes through QApplication, so filters installed on the application see it before the
// widget does. sendEvent returns after delivery, which lets a test check the splash on the very
// next line.
void Click(QWidget* w) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// A titled window of the test that counts the messages it gets.
class Endpoint {
 public:
  // The handlers are registered before Create, so a message that arrives as soon as the window
  // exists is already counted. They capture this, so an Endpoint must stay where it was built.
  // EXPECT is used because a constructor cannot leave through ASSERT, which returns a value-less
  // result.
  explicit Endpoint(const std::string& title) {
    window_.OnMessage(platform::WM_CLOSE, [this](const platform::Message&) {
      ++closes;
      return platform::LRESULT(0);
    });
    // WM_USER serves as a marker: once it has arrived, messages posted to the same window before
    // it have arrived too.
    window_.OnMessage(platform::WM_USER, [this](const platform::Message&) {
      ++markers;
      return platform::LRESULT(0);
    });
    window_.OnCommand(ID_LINK_SCHEDULER, [this](const platform::Message&) {
      ++linkCommands;
      return platform::LRESULT(0);
    });
    std::string error;
    created = window_.Create(title, &error);
    EXPECT_TRUE(created) << error;
  }
  platform::WindowHandle Handle() const { return window_.Handle(); }
  int closes = 0;
  int markers = 0;
  int linkCommands = 0;
  bool created = false;

 private:
  // Declared last and therefore destroyed first, while the counters its handlers write to still
  // exist.
  platform::Window window_;
};

// Dispatches messages while it waits, since posted messages reach the Endpoint handlers through
// the loop. The condition is checked again at intervals of 10 ms, and false comes back when the
// limit of 5000 runs out first.
bool PumpUntil(const std::function<bool()>& done) {
  return platform::WaitPumping(done, 5000, {.recheckMs = 10}) == platform::WaitOutcome::Done;
}

class MavrokAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::MakeApplication(); }

  // The splash, the start switches and the debug switch belong to the process and not to one
  // CMavrokApp, so what an earlier test left in them is reset here before the next application
  // object is built.
  void SetUp() override {
    clock_.RunFree();  // the pauses pass at once and are recorded
    CSplashWnd::HideSplashScreen();
    CSplashWnd::SetBitmapSource({});
    // The progress decides whether a click closes the splash (60 keeps it, 61 closes it), so it
    // goes back to 0.
    CSplashWnd::SetSplashProgress(0, "");
    Switches().Set({});
    SetDebugSwitch(false);
    binFolder_ = vyd::testing::SandboxFolder() / "data" / "empty-bin";
    fs::create_directories(binFolder_);
    // Created without a title on purpose: the instance check reacts to a window titled "Mavrok",
    // and a main window of that name would make the start end as a second instance.
    mainWindow_.Create();
  }
  // Events still queued run here, while the frames, documents and main window of the fixture
  // exist; the members are destroyed only after TearDown.
  void TearDown() override {
    CSplashWnd::HideSplashScreen();
    QApplication::processEvents();
  }

  // The environment points at members of the fixture and its callbacks capture this, so an
  // application built from it must end before the fixture does. The tests keep theirs as a local
  // variable for that reason.
  CMavrokApp::Environment Env(const std::string& standIns = "full") {
    CMavrokApp::Environment e;
    e.profile = &profile_;
    e.clock = &clock_;
    e.libraryFolder = kStandIns / standIns;
    e.binFolder = binFolder_;
    e.runAboutBox = [this] { ++aboutBoxes_; };
    // Plays the part of document creation during InitInstance. The order inside matters: the frame
    // gets its handle, becomes the main window, and then shows the splash, before the document is
    // handed back.
    e.configDocument = [this] {
      events_.push_back("configuration document");
      auto frame = std::make_unique<StandInFrame>();
      frame->handle = mainWindow_.Handle();
      // the main frame makes itself the main window and shows the splash when it is made,
      // before its document starts
      CMavrokApp::Current()->SetMainWindow(frame.get());
      // Taken while the start is still in progress, so a test can prove that the main window
      // handle is already known at this point and not just after InitInstance has returned.
      mainWindowWhenStarting_ = CMavrokApp::Current()->GetMainFrameHwnd();
      ShowSplashScreen(frame.get());
      configFrame_ = frame.get();
      // Ownership moves into frames_, yet configFrame_ stays valid because the frame itself does
      // not move. Frames pile up over a test that starts several applications, so an older one
      // lives until the fixture goes, and configFrame_ names the latest.
      frames_.push_back(std::move(frame));
      return OpenedDocument{&configDoc_, configFrame_};
    };
    // Unlike the configuration frame, this one neither becomes the main window nor shows a splash.
    e.scheduleDocument = [this] {
      events_.push_back("schedule document");
      auto frame = std::make_unique<StandInFrame>();
      scheduleFrame_ = frame.get();
      frames_.push_back(std::move(frame));
      return OpenedDocument{&scheduleDoc_, scheduleFrame_};
    };
    return e;
  }

  // The clock's history also holds entries that are no pauses; these are dropped, and the lengths
  // of the rest come back in the order they were asked for. A normal end gives {1000}, one after
  // an exception in the loop {2000}.
  std::vector<uint32_t> Pauses() const {
    std::vector<uint32_t> out;
    for (const auto& r : clock_.History())
      if (r.pause) out.push_back(r.ms);
    return out;
  }

  testing::FakeProfile profile_;
  platform::SteppedClock clock_;
  platform::ScriptedMessageService boxes_;
  fs::path binFolder_;
  std::vector<std::string> events_;
  std::vector<std::unique_ptr<StandInFrame>> frames_;
  StandInFrame* configFrame_ = nullptr;
  StandInFrame* scheduleFrame_ = nullptr;
  StandInConfigDocument configDoc_;
  StandInScheduleDocument scheduleDoc_;
  int aboutBoxes_ = 0;
  platform::Window mainWindow_;  // the main frame's endpoint (untitled here)
  platform::WindowHandle mainWindowWhenStarting_;
};

TEST_F(MavrokAppTest, ASecondInstanceEndsSilentlyAndLeavesTheSettingsAlone) {
  Endpoint running("Mavrok");
  // Gives the running program a setting that a wrong write-back could disturb. The normal end also
  // writes DeleteInMs and Scl1, so their absence below shows that ExitInstance skipped saving
  // here.
  profile_.WriteProfileInt("FIG", "SendDelayInMs", 300);
  CMavrokApp app(Env());
  // The debug switch is passed so that Switches().dbg, still false afterwards, shows that the
  // command line had no effect.
  EXPECT_FALSE(app.InitInstance({"-DBG"}));
  EXPECT_EQ(app.ExitInstance(), 0);  // the framework ends a start that failed so
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(app.Templates().empty());
  EXPECT_FALSE(app.IsDeviceLinkLoaded());
  EXPECT_FALSE(Switches().dbg);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  // the running program's settings stay as they are
  EXPECT_EQ(profile_.Get("FIG", "SendDelayInMs"), "300");
  EXPECT_FALSE(profile_.Has("FIG", "DeleteInMs"));
  EXPECT_FALSE(profile_.Has("Recent Scl List", "Scl1"));
  EXPECT_TRUE(app.ExitDone());
}

TEST_F(MavrokAppTest, TheDeviceLinkLibraryMustLoadAndBind) {
  // The two ways to fail differ in what they leave behind: without a library nothing is loaded,
  // while one that lacks a needed function stays loaded until ExitInstance frees it.
  struct Case {
    const char* folder;
    const char* message;
    bool staysLoaded;
  } cases[] = {
      {"none", "It is not possible to load Kelvra.dll !", false},
      {"nodownload", "Cannot initialize Kelvra.dll !", true},
  };
  for (const Case& c : cases) {
    // A message service of its own per case starts with an empty record, so exactly one box can be
    // demanded in both rounds.
    platform::ScriptedMessageService boxes;
    events_.clear();
    CMavrokApp app(Env(c.folder));
    EXPECT_FALSE(app.InitInstance({})) << c.folder;
    ASSERT_EQ(boxes.Shown().size(), 1u) << c.folder;
    EXPECT_EQ(boxes.Shown()[0].text, c.message);
    EXPECT_EQ(boxes.Shown()[0].caption, "Mavrok Application");
    EXPECT_EQ(boxes.Shown()[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(app.IsDeviceLinkLoaded(), c.staysLoaded) << c.folder;
    EXPECT_TRUE(events_.empty()) << c.folder;
    // After a failed start the caller still has to call ExitInstance; in the nodownload case it is
    // what unloads the library.
    app.ExitInstance();
    EXPECT_FALSE(app.IsDeviceLinkLoaded());
  }
}

TEST_F(MavrokAppTest, AFailingContextHelpEndsTheStartSilently) {
  std::vector<std::string> asked;
  // With the folder "none" the device link library could not load and would raise a box. No box
  // therefore proves that the start stopped at the context help, ahead of that step.
  CMavrokApp::Environment e = Env("none");
  e.initContextHelp = [&](const std::string& file, int flag) {
    asked.push_back(file + " " + std::to_string(flag));
    return false;
  };
  CMavrokApp app(e);
  EXPECT_FALSE(app.InitInstance({}));
  EXPECT_EQ(asked, (std::vector<std::string>{"MKContex.hlp 1"}));
  EXPECT_TRUE(boxes_.Shown().empty());  // before the device link library
}

TEST_F(MavrokAppTest, TheStartUpInItsOrder) {
  // The values differ from one another, so a mix-up of two settings shows. Later the send delay is
  // changed to 450 while the delete delay stays at 800, which tests the saving of a changed and of
  // an untouched value.
  profile_.WriteProfileInt("FIG", "SendDelayInMs", 320);
  profile_.WriteProfileInt("FIG", "DeleteInMs", 800);
  profile_.WriteProfileInt("Settings", "PreviewPages", 2);
  profile_.WriteProfileString("Recent File List", "File1", "/cfg/a.MKC");
  Endpoint scheduler("");
  CMavrokApp app(Env());
  // Has to be set before InitInstance, because the start itself sends the link command to this
  // window.
  app.SetSchedulerWindow(scheduler.Handle());
  ASSERT_TRUE(app.InitInstance({"-dbg", "/configs/file-IC.MKC"}));

  EXPECT_EQ(events_, (std::vector<std::string>{"configuration document", "schedule document"}));
  ASSERT_EQ(app.Templates().size(), 2u);
  EXPECT_EQ(app.Templates()[0]->ResourceId(), 128);
  EXPECT_EQ(app.Templates()[1]->ResourceId(), 136);
  EXPECT_EQ(app.ConfigDocument(), &configDoc_);
  EXPECT_EQ(app.MainWindow(), configFrame_);
  EXPECT_EQ(app.MainFrame(), configFrame_);
  EXPECT_EQ(ProgramMainWindow(), configFrame_);
  EXPECT_EQ(app.GetMainFrameHwnd(), mainWindow_.Handle());
  EXPECT_EQ(mainWindowWhenStarting_, mainWindow_.Handle());
  EXPECT_TRUE(app.IsDeviceLinkLoaded());
  EXPECT_TRUE(DeviceLink().AllBound());
  EXPECT_FALSE(app.IsDunlexLoaded());  // FigI = FigO = 0
  EXPECT_EQ(app.SendDelayMs(), 320u);
  EXPECT_EQ(app.DeleteDelayMs(), 800u);
  EXPECT_EQ(app.PreviewPages(), 2);
  EXPECT_EQ(app.RecentFiles()->Entries(), (std::vector<std::string>{"/cfg/a.MKC"}));
  EXPECT_EQ(app.ApplicationFolder(), ProgramFolder());
  EXPECT_EQ(platform::CurrentThreadName(), "Main");
  // the switches: -dbg in lower case; the file name's "-IC" is none
  EXPECT_EQ(Switches().Get(), (StartSwitches{false, false, true, false}));
  EXPECT_TRUE(IsDebugSwitchOn());
  EXPECT_TRUE(boxes_.Shown().empty());

  // the splash stands over the hidden, disabled main frame at 60 %
  CSplashWnd* splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  EXPECT_FALSE(configFrame_->isVisible());
  EXPECT_FALSE(configFrame_->isEnabled());
  EXPECT_EQ(splash->ProgressBar()->value(), 60);
  EXPECT_EQ(splash->TextBox()->toPlainText(), "Requesting informations from ZUDE");
  // The loop has to be pumped for a queued command to arrive. The wait ends at the first one, and
  // the check for exactly 1 then rules out a second that came with it.
  ASSERT_TRUE(PumpUntil([&] { return scheduler.linkCommands > 0; }));
  EXPECT_EQ(scheduler.linkCommands, 1);

  // every event of the program passes the splash first: a click at 60 % leaves it, at
  // 61 % it closes the splash and shows the main frame
  Click(configFrame_);
  EXPECT_EQ(CSplashWnd::Current(), splash);
  SetSplashProgress(61, "Requesting stored configs from ZUDE");
  Click(configFrame_);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_TRUE(configFrame_->isVisible());
  EXPECT_TRUE(configFrame_->isEnabled());

  // the normal end through the loop
  StandInLog kelvra(kStandIns / "full" / "libkelvra.so");
  ASSERT_TRUE(kelvra.Ok());
  app.SetSendDelayMs(450);
  int loops = 0;
  // The comma expression counts the call and yields 7, which Run passes on as its own result. Run
  // also performs ExitInstance, so the test does not call it.
  EXPECT_EQ(app.Run([&] { return ++loops, 7; }), 7);
  EXPECT_EQ(loops, 1);
  EXPECT_TRUE(app.ExitDone());
  EXPECT_EQ(Pauses(), (std::vector<uint32_t>{1000}));
  EXPECT_EQ(kelvra.Text(), "");  // no DeinitPort: the shutdown command closed the port
  EXPECT_FALSE(app.IsDeviceLinkLoaded());
  EXPECT_EQ(profile_.Get("FIG", "SendDelayInMs"), "450");
  EXPECT_EQ(profile_.Get("FIG", "DeleteInMs"), "800");
  EXPECT_EQ(profile_.Get("Recent File List", "File1"), "/cfg/a.MKC");
  EXPECT_TRUE(profile_.Has("Recent Scl List", "Scl1"));
  // After the end the application forgets the document and frame, although the fixture still owns
  // both; the accessors have to cope with being asked at this stage.
  EXPECT_EQ(app.ConfigDocument(), nullptr);
  EXPECT_EQ(app.MainFrame(), nullptr);
  EXPECT_EQ(ProgramMainWindow(), nullptr);
  EXPECT_FALSE(app.GetMainFrameHwnd());
}

TEST_F(MavrokAppTest, TheSplashFollowsTheCommandLine) {
  // The splash is suppressed by either argument, one written with a slash and the other with a
  // dash. The start succeeds in all three cases.
  struct Case {
    std::vector<std::string> args;
    bool splash;
  } cases[] = {{{}, true}, {{"/Embedding"}, false}, {{"-Automation"}, false}};
  for (const Case& c : cases) {
    CMavrokApp app(Env());
    ASSERT_TRUE(app.InitInstance(c.args));
    EXPECT_EQ(CSplashWnd::Current() != nullptr, c.splash);
    EXPECT_EQ(CSplashWnd::IsSplashScreenEnabled(), c.splash);
    // The splash outlasts the check and is shared by the process. Left standing from the first
    // case, it would make the second see a splash that its own start never showed.
    CSplashWnd::HideSplashScreen();
    app.ExitInstance();
  }
}

TEST_F(MavrokAppTest, TheParallelPortLibraryOnlyWhenTtlIsConfigured) {
  // One non-zero value of the two is enough to ask for the library: 1 and 0 load it, as do 0 and
  // 3. In the last case it is asked for but lacks a function, and the start still succeeds.
  struct Case {
    const char* folder;
    int figI, figO;
    bool loaded;
  } cases[] = {
      {"full", 0, 0, false},
      {"full", 1, 0, true},
      {"full", 0, 3, true},
      {"nottlread", 1, 1, false},  // a library without TtlRead is not loaded
  };
  for (const Case& c : cases) {
    profile_.WriteProfileInt("FIG", "FigI", c.figI);
    profile_.WriteProfileInt("FIG", "FigO", c.figO);
    StandInLog dunlex(kStandIns / c.folder / "libdunlex.so");
    // The clock is shared by the cases, so pauses of the previous round would otherwise be counted
    // again.
    clock_.ClearHistory();
    {
      CMavrokApp app(Env(c.folder));
      ASSERT_TRUE(app.InitInstance({}));
      EXPECT_EQ(app.IsDunlexLoaded(), c.loaded) << c.folder << " " << c.figI << c.figO;
      app.ExitInstance();
      EXPECT_FALSE(app.IsDunlexLoaded());
    }
    if (c.loaded) {
      EXPECT_EQ(dunlex.Text(), "OutputDataPin(0,0) End ");
      // Of the two pauses, 1000 belongs to the normal end and is there without the library too;
      // 800 is added by unloading it, after its pins are set to 0.
      EXPECT_EQ(Pauses(), (std::vector<uint32_t>{1000, 800}));
    } else {
      EXPECT_EQ(dunlex.Text(), "");
      EXPECT_EQ(Pauses(), (std::vector<uint32_t>{1000}));
    }
    CSplashWnd::HideSplashScreen();
  }
}

TEST_F(MavrokAppTest, TheLibraryCanBeLoadedLaterByName) {
  CMavrokApp app(Env());
  ASSERT_TRUE(app.InitInstance({}));
  ASSERT_FALSE(app.IsDunlexLoaded());
  EXPECT_TRUE(app.LoadDunlex("dunlex.dll"));  // the Windows name in any case
  EXPECT_TRUE(app.IsDunlexLoaded());
  EXPECT_NE(app.Dunlex(), nullptr);
  EXPECT_NE(app.DunlexFunctions().TtlRead, nullptr);
  StandInLog dunlex(kStandIns / "full" / "libdunlex.so");
  // Unloading is more than freeing the file: the pins are cleared first and End is called after
  // that. The second call must add nothing, so the log below holds the pair once.
  app.UnloadDunlex();
  app.UnloadDunlex();  // none loaded: nothing
  EXPECT_FALSE(app.IsDunlexLoaded());
  EXPECT_EQ(app.Dunlex(), nullptr);
  EXPECT_EQ(dunlex.Text(), "OutputDataPin(0,0) End ");
  // of a relative name only the file name counts, in the library folder: not the
  // stand-in without TtlRead, but the full one
  app.LoadDunlex("../nottlread/libdunlex.so");
  EXPECT_TRUE(app.IsDunlexLoaded());
  app.ExitInstance();
}

TEST_F(MavrokAppTest, AnExceptionInTheLoopStillShutsTheCompanionsDown) {
  // The titles matter: the application finds the companion programs by their window titles, so
  // these three windows stand where the real ones would be.
  Endpoint handler("VYD Command Handler"), nelo("Nelo"), ferrow("Ferrow Server");
  CMavrokApp app(Env());
  ASSERT_TRUE(app.InitInstance({}));
  StandInLog kelvra(kStandIns / "full" / "libkelvra.so");
  ASSERT_TRUE(kelvra.Ok());

  // Run catches the exception itself and turns it into the result 1, so nothing is thrown at the
  // test.
  EXPECT_EQ(app.Run([]() -> int { throw std::runtime_error("a handler failed"); }), 1);
  EXPECT_FALSE(app.ExitDone());
  // Here the port is closed directly through the library, unlike the normal end, whose log stays
  // empty.
  EXPECT_EQ(kelvra.Text(), "DeinitPort ");
  EXPECT_EQ(Pauses(), (std::vector<uint32_t>{2000}));
  EXPECT_FALSE(app.IsDeviceLinkLoaded());
  ASSERT_TRUE(PumpUntil([&] { return handler.closes && nelo.closes && ferrow.closes; }));
  // The wait guarantees at least one close for each window, so a sum of 3 means exactly one
  // apiece.
  EXPECT_EQ(handler.closes + nelo.closes + ferrow.closes, 3);
  // ExitInstance did not run: nothing written back
  EXPECT_FALSE(profile_.Has("FIG", "SendDelayInMs"));
}

TEST_F(MavrokAppTest, AnExceptionFromAHandlerOfTheQtLoop) {
  Endpoint nelo("Nelo");
  CMavrokApp app(Env());
  ASSERT_TRUE(app.InitInstance({}));
  // The timer is due at once but fires only when a loop runs, so the exception starts inside Run
  // and has to pass through Qt's event dispatch, unlike one thrown by a loop function handed in.
  QTimer::singleShot(0, [] { throw std::runtime_error("a handler failed"); });
  EXPECT_EQ(app.Run(), 1);  // the program's own loop
  EXPECT_FALSE(app.ExitDone());
  EXPECT_EQ(Pauses(), (std::vector<uint32_t>{2000}));
  ASSERT_TRUE(PumpUntil([&] { return nelo.closes > 0; }));
}

TEST_F(MavrokAppTest, ANormalEndClosesNoCompanion) {
  Endpoint handler("VYD Command Handler"), nelo("Nelo"), ferrow("Ferrow Server");
  CMavrokApp app(Env());
  ASSERT_TRUE(app.InitInstance({}));
  EXPECT_EQ(app.Run([] { return 0; }), 0);
  EXPECT_TRUE(app.ExitDone());
  // a marker posted after the end arrives after anything the end posted
  for (Endpoint* e : {&handler, &nelo, &ferrow}) platform::PostMessage(e->Handle(), platform::WM_USER);
  ASSERT_TRUE(PumpUntil([&] { return handler.markers && nelo.markers && ferrow.markers; }));
  EXPECT_EQ(handler.closes + nelo.closes + ferrow.closes, 0);
  EXPECT_EQ(Pauses(), (std::vector<uint32_t>{1000}));
}

TEST_F(MavrokAppTest, CommandsAndRecentFiles) {
  profile_.WriteProfileString("Recent File List", "File1", "/cfg/a.MKC");
  profile_.WriteProfileString("Recent File List", "File2", "/cfg/b.MKC");
  profile_.WriteProfileString("Recent Scl List", "Scl1", "/s/x.SCL");
  profile_.WriteProfileString("Recent Scl List", "Scl2", "/s/y.SCL");
  // Both kinds of file are made to fail, because the two lists treat a failure differently: a
  // configuration entry stays, a schedule entry is removed.
  configDoc_.readable = false;
  configDoc_.scheduleReadable = false;
  CMavrokApp app(Env());
  ASSERT_TRUE(app.InitInstance({}));

  EXPECT_TRUE(app.OnCommand(ID_FILE_NEW));
  EXPECT_TRUE(app.OnCommand(ID_FILE_OPEN));
  // New and Open are not carried out by the application; it forwards them to the main frame as
  // that frame's own command numbers.
  EXPECT_EQ(configFrame_->commands, (std::vector<int>{32774, 32789}));
  EXPECT_TRUE(app.OnCommand(ID_APP_ABOUT));
  EXPECT_EQ(aboutBoxes_, 1);
  EXPECT_FALSE(app.OnCommand(4711));
  // Exit asks the main window to close
  int closes = 0;
  mainWindow_.OnMessage(platform::WM_CLOSE, [&closes](const platform::Message&) -> platform::LRESULT {
    ++closes;
    return 0;
  });
  EXPECT_TRUE(app.OnCommand(ID_APP_EXIT));
  EXPECT_TRUE(PumpUntil([&] { return closes == 1; }));

  // a configuration the document cannot read stays in the list
  EXPECT_TRUE(app.OnCommand(57617));
  EXPECT_EQ(configDoc_.opened, (std::vector<std::string>{"/cfg/b.MKC"}));
  EXPECT_EQ(app.RecentFiles()->Entries(), (std::vector<std::string>{"/cfg/a.MKC", "/cfg/b.MKC"}));
  // The document comes back although it cannot read the file, so a non-null result means that a
  // document took the request and not that the file was loaded.
  EXPECT_EQ(app.OpenDocumentFile("/cfg/c.MKC"), &configDoc_);
  // a schedule that cannot be loaded goes
  EXPECT_TRUE(app.OnCommand(57625));
  EXPECT_EQ(configDoc_.schedules, (std::vector<std::string>{"/s/x.SCL"}));
  EXPECT_EQ(app.RecentSchedules()->Entries(), (std::vector<std::string>{"/s/y.SCL"}));
  EXPECT_FALSE(app.OnCommand(57627));  // an empty entry
  EXPECT_FALSE(app.OnCommand(57622));  // beyond the list

  // The second argument selects the list, and a new entry goes to the front. With /s/y.SCL left
  // over, the schedules become z, y, which is the order the menu shows and ExitInstance saves.
  app.AddToRecentFileList("/s/z.SCL", kRecentScheduler);
  app.AddToRecentFileList("/cfg/d.MKC", kRecentConfiguration);
  EXPECT_EQ(app.RecentFiles()->Entries().front(), "/cfg/d.MKC");
  // Passing true asks for the schedule menu. Its texts carry a mnemonic digit counted from 1,
  // while the command numbers start at 57625.
  const CMavrokApp::RecentMenu menu = app.OnUpdateRecentFileMenu(true);
  EXPECT_TRUE(menu.enabled);
  ASSERT_EQ(menu.entries.size(), 2u);
  EXPECT_EQ(menu.entries[0].id, 57625);
  EXPECT_EQ(menu.entries[0].text, "&1 /s/z.SCL");
  EXPECT_EQ(menu.entries[1].text, "&2 /s/y.SCL");

  app.ExitInstance();
  EXPECT_EQ(profile_.Get("Recent Scl List", "Scl1"), "/s/z.SCL");
  EXPECT_EQ(profile_.Get("Recent Scl List", "Scl2"), "/s/y.SCL");
  EXPECT_EQ(profile_.Get("Recent Scl List", "Scl3"), "");
  EXPECT_EQ(profile_.Get("Recent File List", "File1"), "/cfg/d.MKC");
  EXPECT_FALSE(app.OnUpdateRecentFileMenu(true).enabled);  // the schedule list is gone
}

// A device that answers while the document starts: the connection its answer starts has
// run and let the main window take input; the start-up does not take that back.
TEST_F(MavrokAppTest, AConnectionMadeWhileTheDocumentStartedKeepsTheMainWindowEnabled) {
  for (const bool connected : {false, true}) {
    SCOPED_TRACE(connected);
    configDoc_.connected = connected;
    CMavrokApp app(Env());
    ASSERT_TRUE(app.InitInstance({}));
    // The start normally leaves the main frame disabled under the splash. With a connection
    // already made it must stay enabled, since nothing later would enable it on the connection's
    // behalf.
    EXPECT_EQ(configFrame_->isEnabled(), connected);
    app.ExitInstance();
  }
}

TEST_F(MavrokAppTest, WithoutAConfigurationDocument) {
  profile_.WriteProfileString("Recent File List", "File1", "/cfg/a.MKC");
  CMavrokApp::Environment e = Env();
  // An empty result stands for a document that could not be made. The start goes on regardless,
  // and the null document has to be handled by the calls that follow.
  e.configDocument = [] { return OpenedDocument{}; };
  CMavrokApp app(e);
  ASSERT_TRUE(app.InitInstance({}));
  EXPECT_EQ(app.ConfigDocument(), nullptr);
  EXPECT_EQ(app.OpenDocumentFile("/cfg/a.MKC"), nullptr);
  // the entry that no document opened goes
  EXPECT_TRUE(app.OnCommand(57616));
  EXPECT_TRUE(app.RecentFiles()->Entries().empty());
  // no main window: the loop does not run
  int loops = 0;
  // The loop is skipped and 0 returned, but ExitInstance still runs, so settings and libraries are
  // dealt with as at any normal end.
  EXPECT_EQ(app.Run([&] { return ++loops; }), 0);
  EXPECT_EQ(loops, 0);
  EXPECT_TRUE(app.ExitDone());
}

// The configuration document reaches both libraries through the application object: its
// FIG settings load, drive and unload the parallel-port library, its device code calls
// the device link library.
TEST_F(MavrokAppTest, TheDocumentReachesTheLibrariesThroughTheApplicationObject) {
  CMavrokApp app(Env());
  ASSERT_TRUE(app.InitInstance({}));
  StandInLog dunlex(kStandIns / "full" / "libdunlex.so");
  StandInLog kelvra(kStandIns / "full" / "libkelvra.so");
  ASSERT_TRUE(dunlex.Ok() && kelvra.Ok());
  CMavrokDoc::Context context;
  context.app = &app;
  // The interface belongs to the application, so the document's device calls use whatever library
  // the application has bound at the time.
  context.deviceLink = &app.DeviceLinkInterface();
  context.profile = &profile_;
  context.clock = &clock_;
  testing::TestDoc doc(context);

  FigInputSettings outputs;
  // A single output switch is enough to need the library. Applying it loads the library and then
  // sets it up in the order SetParameter, Begin, pins to 0.
  outputs.figO = 1;
  doc.ApplyFigInputSettings(outputs, {}, 10000, false);
  EXPECT_TRUE(app.IsDunlexLoaded());
  EXPECT_EQ(dunlex.Text(), "SetParameter Begin OutputDataPin(0,0) ");
  // Drops the pauses recorded so far, so that the 800 checked below can come only from unloading.
  clock_.ClearHistory();
  doc.ApplyFigInputSettings(FigInputSettings{}, {}, 10000, false);  // both switches off
  EXPECT_FALSE(app.IsDunlexLoaded());
  EXPECT_EQ(dunlex.Text(), "SetParameter Begin OutputDataPin(0,0) OutputDataPin(0,0) End ");
  EXPECT_EQ(Pauses(), (std::vector<uint32_t>{800}));

  IDeviceLink& device = app.DeviceLinkInterface();
  int port1 = 1, port2 = 0, code = 0;
  // GetCommand is given no length, so the buffer must have the full device size.
  uint8_t buffer[kDeviceBufferSize] = {};
  EXPECT_EQ(device.InitPort(&port1, &port2, 19200, 'N', kDeviceNotificationId), 1);
  EXPECT_EQ(device.SendCommand(SM_GET_ENCODER_STATUS, nullptr), 1);
  EXPECT_EQ(device.GetCommand(&code, buffer), 0);
  device.SetMessageTarget(mainWindow_.Handle());
  device.SetOfflineMode(true);
  // The log holds one word per call in call order, which shows that each interface method reaches
  // the library function of the same name and no other.
  EXPECT_EQ(kelvra.Text(), "InitPort SendCommand GetCommand SetMessageTarget SetOfflineMode ");
  app.ExitInstance();
  // unbound again: nothing is called, 0
  EXPECT_EQ(device.DeinitPort(), 0);
  EXPECT_EQ(kelvra.Text(), "InitPort SendCommand GetCommand SetMessageTarget SetOfflineMode ");
}

TEST_F(MavrokAppTest, EveryFrameworkBoxHasTheTitleAndTheIconRule) {
  CMavrokApp app(Env());
  // The exclamation mark is added when the caller named no icon and the buttons are OK, OK/Cancel,
  // Yes/No or Yes/No/Cancel. The other two button sets and boxes with an icon of their own pass
  // unchanged, and the default-button flag is kept. No InitInstance is needed for this.
  struct Case {
    uint32_t type;
    uint32_t shown;
  } cases[] = {
      {platform::MB_OK, platform::MB_OK | platform::MB_ICONEXCLAMATION},
      {platform::MB_OKCANCEL, platform::MB_OKCANCEL | platform::MB_ICONEXCLAMATION},
      {platform::MB_YESNO | platform::MB_DEFBUTTON2, platform::MB_YESNO | platform::MB_DEFBUTTON2 | platform::MB_ICONEXCLAMATION},
      {platform::MB_YESNOCANCEL, platform::MB_YESNOCANCEL | platform::MB_ICONEXCLAMATION},
      {platform::MB_ABORTRETRYIGNORE, platform::MB_ABORTRETRYIGNORE},
      {platform::MB_RETRYCANCEL, platform::MB_RETRYCANCEL},
      {platform::MB_OK | platform::MB_ICONQUESTION, platform::MB_OK | platform::MB_ICONQUESTION},
      {platform::MB_YESNO | platform::MB_ICONERROR, platform::MB_YESNO | platform::MB_ICONERROR},
  };
  for (const Case& c : cases) platform::AfxMessageBox("text", c.type);
  ASSERT_EQ(boxes_.Shown().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(boxes_.Shown()[i].type, cases[i].shown) << i;
    EXPECT_EQ(boxes_.Shown()[i].caption, "Mavrok Application");
  }

  // the help id is the prompt context while the box is shown
  struct Spy : platform::MessageService {
    CMavrokApp* app;
    std::vector<uint32_t> contexts;
    int Show(const platform::MessageBoxRequest&) override {
      // Read from inside Show because the context exists just for the time of the box; afterwards
      // it is 0 again.
      contexts.push_back(app->PromptContext());
      return platform::IDOK;
    }
  } spy;
  spy.app = &app;
  platform::SetMessageService(&spy);
  platform::AfxMessageBox("with help", platform::MB_OK, 0x123);
  platform::AfxMessageBox("without", platform::MB_OK);
  // Puts the fixture's service back before spy goes out of scope, so that no later box reaches a
  // destroyed object.
  platform::SetMessageService(&boxes_);
  // The help id is added to 0x30000, so 0x123 becomes 0x30123. A box without an id gives plain 0
  // and not 0x30000.
  EXPECT_EQ(spy.contexts, (std::vector<uint32_t>{0x30123, 0}));
  EXPECT_EQ(app.PromptContext(), 0u);
}

TEST_F(MavrokAppTest, ThreadsAreNamed) {
  // Two promises fix the order between the threads: the first hands over the worker's id, the
  // second holds the worker until its name has been set. Without the second it could read its name
  // too early.
  std::promise<int> started;
  std::promise<void> named;
  std::string seen;
  std::thread worker([&] {
    // The kernel's thread id is needed here, as SetThreadName takes a number and not a std::thread
    // id.
    started.set_value(static_cast<int>(::syscall(SYS_gettid)));
    named.get_future().wait();
    seen = platform::CurrentThreadName();
  });
  const int tid = started.get_future().get();
  CMavrokApp::SetThreadName(tid, "WaitForMmfMessageThread");
  named.set_value();
  // Joining first makes the worker's write to seen visible and finished before it is compared.
  worker.join();
  // Linux keeps 16 bytes for a thread name including the final zero, so the 23 characters given
  // are cut to 15 and the call does not fail for being too long.
  EXPECT_EQ(seen, "WaitForMmfMessa");  // 15 characters
  // The id -1 means the calling thread. This name has exactly 15 characters and therefore survives
  // whole.
  CMavrokApp::SetThreadName(-1, "Reconfig Thread");
  EXPECT_EQ(platform::CurrentThreadName(), "Reconfig Thread");
}

}  // namespace
}  // namespace vyd::mainprogram
