// The main frame over a test document: its start (hidden, fixed, titled "Nelo"), the
// status panes in each mode with pictures, the command states, and the window commands
// of the main program and the ensemble controller posted to the window "Nelo".
#include <gtest/gtest.h>

#include <QAction>
#include <QStatusBar>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "figencoding/model/PIC.h"
#include "figencoding/ui/MainFrame.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/tests/FakeNeloDocument.h"
#include "figencoding/ui/tests/UiTestSupport.h"
#include "platform/Folders.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/winmsg/Window.h"

namespace vyd::figencoding::testing {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// Runs a real main frame over a fake document that logs each call it gets, with message boxes
// answered by a script. Each test works in an emptied folder of its own name, which the frame's
// link and the import file share. Input reaches the frame either as a command posted to the window
// "Nelo", handled only once messages are served, so the test waits for its effect, or as a menu
// action triggered directly, which takes effect at once. Results are read from the call log, the
// panes, the boxes and the frame's visibility.
class MainFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    platform::SetMessageService(&messages_);
    folder_ = platform::StationFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A file left by an earlier run could meet a check by itself, such as received.txt in the log
    // test or neloimport.fst where it must be missing.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    doc_.folder = folder_;
    link_ = std::make_unique<CPIC>(folder_);
    frame_ = std::make_unique<CMainFrame>(&doc_, link_.get());
    std::string error;
    ASSERT_TRUE(frame_->Create(&error)) << error;
  }
  void TearDown() override {
    // The frame holds plain pointers to the link and the document, so it goes before the link; the
    // document is a member of the fixture and outlives both. The message service is unset last, so
    // boxes raised while the frame closes still reach the script.
    frame_.reset();
    link_.reset();
    platform::SetMessageService(nullptr);
  }
  // Posts a command to the window "Nelo" as another program would.
  void Post(int id) {
    // A failed assertion here ends only this helper, not the calling test. PostMessage just queues
    // the command: on return the frame has not acted yet, and the caller has to wait for a visible
    // result.
    const platform::WindowHandle nelo = platform::FindWindow("Nelo");
    ASSERT_TRUE(nelo);
    ASSERT_TRUE(platform::PostMessage(nelo, platform::WM_COMMAND, static_cast<platform::WPARAM>(id), 0));
  }
  // Serves messages until the call is in the log, or gives false on timeout. A call logged earlier
  // counts too, so wait for the last call expected before comparing the whole list.
  bool Called(const std::string& call) {
    return WaitFor([&] { return std::find(doc_.calls.begin(), doc_.calls.end(), call) != doc_.calls.end(); });
  }
  // Binary mode keeps the \r\n of the content as written. The temporary stream closes at the end
  // of the statement, so the file is complete before a command is posted.
  void WriteImportFile(const std::string& content) {
    std::ofstream(folder_ / "neloimport.fst", std::ios::binary) << content;
  }

  FakeNeloDocument doc_;
  platform::ScriptedMessageService messages_;
  fs::path folder_;
  std::unique_ptr<CPIC> link_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(MainFrameTest, StartsHiddenFixedAndTitledNelo) {
  EXPECT_FALSE(frame_->isVisible());
  EXPECT_EQ(frame_->windowTitle(), "Nelo");
  EXPECT_FALSE(frame_->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(frame_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  // Equal minimum and maximum sizes are what make the frame fixed.
  EXPECT_EQ(frame_->minimumSize(), QSize(450, 93));
  EXPECT_EQ(frame_->maximumSize(), QSize(450, 93));
  EXPECT_EQ(frame_->pos(), QPoint(10, 10));
  EXPECT_EQ(frame_->GetView()->m_bFramePlaced, 1);
  EXPECT_EQ(g_pMainFrame, frame_.get());
  EXPECT_EQ(g_pView, frame_->GetView());
  // the offscreen desktop has no tray: the frame is made all the same
  EXPECT_FALSE(frame_->HasTrayIcon());
  EXPECT_EQ(messages_.Shown().size(), 0u);
  // the menu and toolbar commands
  for (int id : {32806, 32786, 32803, 32807, 32779, 32798, 32808, 32781, 32809, 59392, 59393, 32799, 57667, 57664,
                 32801, 32802, 32805})
    EXPECT_NE(frame_->CommandAction(id), nullptr) << id;
  EXPECT_FALSE(frame_->IsCommandEnabled(32806));
  EXPECT_EQ(frame_->CommandAction(32807)->toolTip().toStdString(), "FIG Browser");
  EXPECT_EQ(frame_->CommandAction(32807)->statusTip().toStdString(), "Open FIG Browser");
  EXPECT_EQ(frame_->CommandAction(32808)->statusTip().toStdString(), "shows Status Dialog");
}

struct StatusCase {
  const char* name;
  int provider;
  int work;
  int figFileProvider;
  bool error;
  bool warnings;
  const char* pane1;
  const char* pane2;
};

TEST_F(MainFrameTest, StatusPanesInEachMode) {
  // A pane with nothing to say holds blanks, 30 in pane 1 and 20 in pane 2, not an empty text. The
  // cases keep pointers into these strings, so both must outlive the table.
  const std::string blanks30(30, ' ');
  const std::string blanks20(20, ' ');
  // The rows also fix which state wins: "ep" has an error and a warning and shows ERROR, and a FIG
  // file provider of 1 turns "Mode: EP" into "Mode: SP deputy".
  const StatusCase cases[] = {
      {"coding", kProviderModeSp, kWorkModeCoding, 0, false, false, "Mode: Coding", blanks20.c_str()},
      {"show", kProviderModeSp, kWorkModeShow, 0, false, true, "Mode: Show", "Warnings"},
      {"ep", kProviderModeEp, kWorkModeCoding, 0, true, true, "Mode: EP", "ERROR"},
      {"sp_deputy", kProviderModeEp, kWorkModeCoding, 1, false, false, "Mode: SP deputy", blanks20.c_str()},
      {"server", kProviderModeSp, kWorkModeServer, 0, true, false, blanks30.c_str(), "ERROR"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One frame serves all cases, so each field is set anew; otherwise the error of "ep" would
    // still stand in "sp_deputy".
    doc_.providerMode = c.provider;
    doc_.workMode = c.work;
    doc_.figFileProvider = c.figFileProvider;
    doc_.error = c.error;
    doc_.messages = c.warnings ? std::vector<std::string>{"a warning"} : std::vector<std::string>{};
    frame_->UpdateStatusTexts();
    EXPECT_EQ(frame_->PaneText(1), c.pane1);
    EXPECT_EQ(frame_->PaneText(2), c.pane2);
    // Server mode keeps the frame hidden; its picture is taken from the hidden widget.
    if (c.work != kWorkModeServer) frame_->show();
    Pump();
    EXPECT_FALSE(SavePicture(frame_.get(), std::string("nelo_frame_") + c.name).empty());
    EXPECT_FALSE(SavePicture(frame_->statusBar(), std::string("nelo_statusbar_") + c.name).empty());
    frame_->hide();
  }
}

TEST_F(MainFrameTest, GenerateImportsAndExportsWithoutEverShowingTheFrame) {
  doc_.onImport = [this] { doc_.generate = true; };
  Post(kCmdImportRequest);
  // The export is the last call of the chain, so once it is logged the full list can be compared,
  // order included.
  ASSERT_TRUE(Called("ExportFigFile"));
  EXPECT_EQ(doc_.calls, (Calls{"ReadSettings", "ApplyNewMciToImportFile", "ImportFigFile", "ExportFigFile"}));
  EXPECT_FALSE(frame_->isVisible());
  EXPECT_EQ(frame_->PaneText(1), "Mode: Coding");
}

TEST_F(MainFrameTest, ShowModeImportShowsTheFrameWithExportDisabled) {
  doc_.onImport = [this] { doc_.workMode = kWorkModeShow; };
  Post(kCmdImportRequest);
  ASSERT_TRUE(WaitFor([&] { return frame_->isVisible(); }));
  EXPECT_EQ(frame_->PaneText(1), "Mode: Show");
  EXPECT_FALSE(frame_->CommandAction(32786)->isEnabled());
  EXPECT_FALSE(frame_->CommandAction(32801)->isEnabled());
  EXPECT_TRUE(frame_->CommandAction(32803)->isEnabled());
  EXPECT_TRUE(frame_->CommandAction(32807)->isEnabled());
  // the disabled command does nothing
  frame_->CommandAction(32801)->trigger();
  // Triggering a disabled QAction emits nothing, and a trigger acts at once, so the log can be
  // checked without waiting.
  EXPECT_EQ(std::count(doc_.calls.begin(), doc_.calls.end(), "ExportFigFile"), 0);
  SavePicture(frame_.get(), "nelo_frame_after_show_import");
}

TEST_F(MainFrameTest, AConditionalFigFileDisablesTheFigBrowser) {
  doc_.onImport = [this] { doc_.figFileType = kFigFileConditional; };
  Post(kCmdImportRequest);
  ASSERT_TRUE(WaitFor([&] { return frame_->isVisible(); }));
  // Unlike show mode, a conditional file blocks only the browser here and leaves the export
  // command 32786 enabled.
  EXPECT_FALSE(frame_->CommandAction(32807)->isEnabled());
  EXPECT_TRUE(frame_->CommandAction(32786)->isEnabled());
}

TEST_F(MainFrameTest, MenuCommandsReachTheDocument) {
  frame_->CommandAction(32786)->trigger();
  frame_->CommandAction(32802)->trigger();
  frame_->CommandAction(32798)->trigger();
  frame_->CommandAction(57667)->trigger();  // help does nothing
  EXPECT_EQ(doc_.calls, (Calls{"ExportFigFile", "CancelFigFile", "ShowProfile"}));
  int abouts = 0;
  frame_->SetAboutHandler([&] { ++abouts; });
  frame_->CommandAction(57664)->trigger();
  EXPECT_EQ(abouts, 1);
  frame_->CommandAction(59393)->trigger();
  // isHidden() is used because the frame is never shown in this test: isVisible() would be false
  // for the status bar in both states.
  EXPECT_TRUE(frame_->statusBar()->isHidden());
  frame_->CommandAction(59393)->trigger();
  EXPECT_FALSE(frame_->statusBar()->isHidden());
}

TEST_F(MainFrameTest, ShowImportFigWithAnOddLineGivesTheSyntaxMessage) {
  messages_.Answer(platform::IDOK);
  // The folder is still empty, so the first request fails on opening the file.
  Post(kCmdShowImportFig);
  ASSERT_TRUE(WaitFor([&] { return !messages_.Shown().empty(); }));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Unable to open neloimport.fst !"});

  messages_.Clear();
  messages_.Answer(platform::IDOK);
  // Three hex digits leave half a byte over, which makes the line a syntax error.
  WriteImportFile("0a0\r\n[Header]\r\n");
  Post(kCmdShowImportFig);
  ASSERT_TRUE(WaitFor([&] { return !messages_.Shown().empty(); }));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Syntax Error in neloimport.fst"});
  EXPECT_FALSE(frame_->isVisible());

  // a line longer than 200 characters is read whole: 62 digits are too many for one FIG
  messages_.Clear();
  messages_.Answer(platform::IDOK);
  // This makes 203 digits in one line, just past the 200 mark.
  WriteImportFile(std::string(200, '0') + "0a0\r\n");
  Post(kCmdShowImportFig);
  ASSERT_TRUE(WaitFor([&] { return !messages_.Shown().empty(); }));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Syntax Error in neloimport.fst"});
}

TEST_F(MainFrameTest, ServerModeHidesTheFrameWhenItIsSized) {
  doc_.workMode = kWorkModeServer;
  frame_->show();
  ASSERT_TRUE(WaitFor([&] { return frame_->isVisible(); }));
  frame_->showMinimized();
  // Qt still counts a minimised window as visible, so a false isVisible() proves that the frame
  // hid itself on the size change.
  EXPECT_TRUE(WaitFor([&] { return !frame_->isVisible(); }));
}

TEST_F(MainFrameTest, ReceivedFigFileIsLoggedImportedAndShown) {
  // An empty file is enough: the fake document only logs the import, while the frame itself writes
  // the received text to the log.
  WriteImportFile("");
  Post(kCmdLinkNotify);
  ASSERT_TRUE(Called("ImportReceivedFigFile"));
  EXPECT_EQ(doc_.calls, (Calls{"ReadSettings", "ImportReceivedFigFile"}));
  EXPECT_TRUE(frame_->isVisible());
  std::ifstream log(folder_ / "received.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("In function CMainFrame::OnMsgEC_secondary():"), std::string::npos);
  EXPECT_NE(text.find("---> in ASCII (dec):"), std::string::npos);
}

}  // namespace
}  // namespace vyd::figencoding::testing
