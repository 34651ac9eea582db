// The main frame as a real window on the offscreen platform, found by its title "Mavrok":
// its creation, place, bars and panes, the two-pass close, the device log switches, the
// reconnect and state-check timers on the timers' test time, the parallel-port input
// message, the editor's disable and enable requests, and pictures of the main window in
// CURRENT, NEXT and WORK mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

#include <memory>

#include "common/QtText.h"
#include "mainprogram/config/tests/TestSupport.h"
#include "mainprogram/ui/dialogs/WaitAnimationDlg.h"
#include "mainprogram/ui/shell/MainFrame.h"
#include "mainprogram/ui/tests/ViewFixture.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/DialogDriver.h"
#include "platform/winmsg/Window.h"

namespace vyd::mainprogram::testing {
namespace {

class MainFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MakeApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    platform::QtMessagePump::Install();
  }
  void SetUp() override { timeline_.Install(); }
  // the frame owns its view
  void TearDown() override { frame_.reset(); }
  CMainFrame::Context FrameContext() {
    CMainFrame::Context ctx;
    ctx.document = &doc_;
    ctx.deviceLink = &link_;
    ctx.profile = &profile_;
    ctx.documentCommand = [this](int id) {
      docCommands_.push_back(id);
      return true;
    };
    ctx.applicationCommand = [](int) { return false; };
    ctx.setMainWindow = [](IFrameWindow*) {};
    ctx.showSplash = [this](QWidget*) { ++splashes_; };
    return ctx;
  }
  void Open(bool withView = false) {
    frame_ = std::make_unique<CMainFrame>(FrameContext());
    std::string error;
    ASSERT_TRUE(frame_->Create(&error)) << error;
    if (withView) {
      CMavrokView::Context vc;
      vc.document = &doc_;
      vc.deviceLink = &link_;
      vc.enableMainWindow = [this](bool on) { frame_->setEnabled(on); };
      vc.postToMainWindow = [this](int id) { platform::PostMessage(frame_->Hwnd(), platform::WM_COMMAND, id); };
      vc.postToView = vc.postToMainWindow;
      vc.initialConfigSwitch = [] { return false; };
      view_ = new CMavrokView(vc);
      frame_->SetView(view_);
      view_->OnInitialUpdate();
    }
  }
  // Lets the posted messages arrive.
  static void Pump() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  FakeProfile profile_;
  FakeUiDocument doc_;
  RecordingDeviceLink link_;
  platform::ManualClock clock_;
  TimerTimeline timeline_{&clock_};
  std::vector<int> docCommands_;
  int splashes_ = 0;
  CMavrokView* view_ = nullptr;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(MainFrameTest, CreationMakesTheWindowMavrok) {
  profile_.WriteProfileInt("DEBUG", "MK->Korva_Bin", 1);
  Open();
  // the device link's switches at construction, then its notification target
  EXPECT_EQ(link_.debugCalls, (std::vector<std::pair<int, int>>{{1, 0}}));
  ASSERT_EQ(link_.targets.size(), 1u);
  EXPECT_EQ(link_.targets[0], frame_->Hwnd());
  EXPECT_EQ(platform::FindWindow("Mavrok"), frame_->Hwnd());
  EXPECT_EQ(FromQString(frame_->windowTitle()), "Mavrok");
  EXPECT_EQ(splashes_, 1);
  EXPECT_TRUE(frame_->isHidden());
  EXPECT_EQ(frame_->pos(), QPoint(2, 145));
  // no sizing border, no maximise box
  EXPECT_FALSE(frame_->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(frame_->windowFlags() & Qt::WindowMinimizeButtonHint);
  // toolbar 205 with the menu's commands, the menu with the log switch checked
  ASSERT_NE(frame_->ToolBar(), nullptr);
  EXPECT_GT(frame_->ToolBar()->actions().size(), 10);
  QAction* bin = frame_->MenuAction(ID_LOG_BINARY);
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(FromQString(bin->text()), "LOG Data to SM (Bin)");
  EXPECT_TRUE(bin->isChecked());
  EXPECT_EQ(frame_->MenuAction(ID_LOG_TEXT), nullptr);  // no menu item
  // the panes
  doc_.panes[59146] = true;
  doc_.panes[59145] = true;
  frame_->OnIdleUpdate();
  EXPECT_EQ(frame_->PaneText(1), "ZUDE err");
  EXPECT_EQ(frame_->PaneText(2), "");
  EXPECT_EQ(frame_->PaneText(3), "Inp. err");
  EXPECT_EQ(frame_->PaneText(4), "not connected");
  doc_.panes.clear();
  doc_.panes[59144] = true;
  doc_.deviceConnected = true;
  frame_->OnIdleUpdate();
  EXPECT_EQ(frame_->PaneText(1), "");
  EXPECT_EQ(frame_->PaneText(2), "Enc. err");
  EXPECT_EQ(frame_->PaneText(4), "connected");
}

TEST_F(MainFrameTest, PlaceIsReadAndKept) {
  profile_.WriteProfileInt("WINDOWS\\MAIN", "X", 0);
  profile_.WriteProfileInt("WINDOWS\\MAIN", "Y", 0);
  Open();
  EXPECT_EQ(frame_->pos(), QPoint(1, 0));
  frame_->move(70, 80);
  frame_->DestroyWindow();
  EXPECT_EQ(profile_.Get("WINDOWS\\MAIN", "X"), "70");
  EXPECT_EQ(profile_.Get("WINDOWS\\MAIN", "Y"), "80");
  EXPECT_FALSE(platform::IsWindow(frame_->Hwnd()));
  frame_.reset();
  // a minimised frame leaves the stored place alone
  Open();
  EXPECT_EQ(frame_->pos(), QPoint(70, 80));
  frame_->ActivateFrame();
  frame_->showMinimized();
  frame_->move(300, 300);
  frame_.reset();
  EXPECT_EQ(profile_.Get("WINDOWS\\MAIN", "X"), "70");
  EXPECT_EQ(profile_.Get("WINDOWS\\MAIN", "Y"), "80");
}

TEST_F(MainFrameTest, FirstCloseShutsDownAndTheSecondClosesAtOnce) {
  Open();
  frame_->ActivateFrame();
  doc_.modified = true;
  frame_->close();
  EXPECT_EQ(doc_.closeQuestions, 1);
  EXPECT_FALSE(doc_.modified);
  EXPECT_FALSE(frame_->IsFirstClosePending());
  EXPECT_TRUE(frame_->isVisible());
  ASSERT_TRUE(frame_->WaitBox()->IsOpen());
  EXPECT_EQ(platform::driver::Text(frame_->WaitBox(), IDC_WAIT_TEXT),
            "Closing the Service Controller Software\n\nPlease wait.");
  EXPECT_EQ(frame_->WaitBox()->Limit(), 10);
  EXPECT_EQ(docCommands_, std::vector<int>{ID_SHUTDOWN});
  EXPECT_EQ(frame_->Timers().Period(kCloseTimer), std::optional<uint32_t>(6000));
  // the second request closes at once, without the timer
  frame_->close();
  EXPECT_FALSE(frame_->isVisible());
  EXPECT_FALSE(frame_->WaitBox()->IsOpen());
  EXPECT_FALSE(frame_->Timers().IsRunning(kCloseTimer));
  EXPECT_EQ(doc_.closeQuestions, 1);
  EXPECT_EQ(docCommands_, std::vector<int>{ID_SHUTDOWN});
  EXPECT_FALSE(platform::IsWindow(frame_->Hwnd()));
}

TEST_F(MainFrameTest, CloseTimerClosesAfterSixSeconds) {
  Open();
  frame_->ActivateFrame();
  // WM_CLOSE from another program (or the editor) is a close request too
  ASSERT_TRUE(platform::PostMessage(platform::FindWindow("Mavrok"), platform::WM_CLOSE));
  Pump();
  EXPECT_EQ(docCommands_, std::vector<int>{ID_SHUTDOWN});
  EXPECT_TRUE(frame_->isVisible());
  timeline_.Advance(5999);
  Pump();
  EXPECT_TRUE(frame_->isVisible());
  timeline_.Advance(1);
  Pump();
  EXPECT_FALSE(frame_->isVisible());
  EXPECT_FALSE(frame_->WaitBox()->IsOpen());
}

TEST_F(MainFrameTest, RefusedCloseLeavesEverythingAsItWas) {
  Open();
  frame_->ActivateFrame();
  doc_.canClose = false;
  doc_.modified = true;
  frame_->close();
  EXPECT_TRUE(frame_->IsFirstClosePending());
  EXPECT_TRUE(doc_.modified);
  EXPECT_FALSE(frame_->WaitBox()->IsOpen());
  EXPECT_TRUE(docCommands_.empty());
  EXPECT_FALSE(frame_->Timers().IsRunning(kCloseTimer));
  doc_.canClose = true;
  frame_->close();  // the next request tries again
  EXPECT_FALSE(frame_->IsFirstClosePending());
  EXPECT_EQ(doc_.closeQuestions, 2);
}

TEST_F(MainFrameTest, DeviceLogSwitchesToggleAndAreStored) {
  Open();
  EXPECT_EQ(link_.debugCalls, (std::vector<std::pair<int, int>>{{0, 0}}));
  frame_->SendCommand(ID_LOG_BINARY);
  EXPECT_EQ(profile_.Get("DEBUG", "MK->Korva_Bin"), "1");
  EXPECT_TRUE(frame_->MenuAction(ID_LOG_BINARY)->isChecked());
  frame_->SendCommand(ID_LOG_BINARY);
  EXPECT_EQ(profile_.Get("DEBUG", "MK->Korva_Bin"), "0");
  EXPECT_FALSE(frame_->MenuAction(ID_LOG_BINARY)->isChecked());
  frame_->SendCommand(ID_LOG_TEXT);
  EXPECT_EQ(profile_.Get("DEBUG", "MK->Korva_Text"), "1");
  EXPECT_EQ(link_.debugCalls, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 0}, {0, 1}}));
  EXPECT_TRUE(frame_->TextLog());
  EXPECT_FALSE(frame_->BinaryLog());
}

TEST_F(MainFrameTest, StateCheckWaitsWhileTheDocumentIsBusy) {
  Open();
  frame_->ScheduleStateCheck(10000);
  doc_.busy = true;
  timeline_.Advance(10000);
  Pump();
  EXPECT_TRUE(docCommands_.empty());
  EXPECT_TRUE(frame_->Timers().IsRunning(kStateCheckTimer));
  doc_.busy = false;
  timeline_.Advance(9999);
  Pump();
  EXPECT_TRUE(docCommands_.empty());
  timeline_.Advance(1);
  Pump();
  EXPECT_EQ(docCommands_, std::vector<int>{ID_CHECK_STATE_RECONFIGURE});
  EXPECT_FALSE(frame_->Timers().IsRunning(kStateCheckTimer));
  timeline_.Advance(30000);
  Pump();
  EXPECT_EQ(docCommands_.size(), 1u);
}

TEST_F(MainFrameTest, ReconnectPostsOnceAfterItsDelay) {
  Open();
  frame_->ScheduleReconnect(10000);
  timeline_.Advance(6000);
  frame_->ScheduleReconnect(10000);  // a running one starts again
  timeline_.Advance(9999);
  Pump();
  EXPECT_TRUE(docCommands_.empty());
  timeline_.Advance(1);
  Pump();
  EXPECT_EQ(docCommands_, std::vector<int>{ID_RECONNECT_ZUDE});
  timeline_.Advance(20000);
  Pump();
  EXPECT_EQ(docCommands_.size(), 1u);
}

TEST_F(MainFrameTest, ParallelPortInputsReachTheDocument) {
  Open();
  const platform::WindowHandle mavrok = platform::FindWindow("Mavrok");
  struct Post {
    platform::WPARAM level;
    platform::LPARAM lParam;
  } posts[] = {{1, 0x1F03}, {0, 0x0001}, {1, 0x0005}, {1, 0x0000}, {1, 0x0006}, {1, 0x7F09}};
  for (const Post& p : posts) ASSERT_TRUE(platform::PostMessage(mavrok, kTtlPinMessage, p.level, p.lParam));
  Pump();
  EXPECT_EQ(doc_.ttlInputs, (std::vector<std::pair<int, bool>>{{3, true}, {1, false}, {5, true}}));
  EXPECT_EQ(kTtlPinMessage, 1224u);
}

TEST_F(MainFrameTest, CommandsAndTheEditorsRequestsFromOutside) {
  Open(true);
  frame_->ActivateFrame();
  const platform::WindowHandle mavrok = platform::FindWindow("Mavrok");
  // the configuration editor disables the main window while it defines, and enables it
  ASSERT_TRUE(platform::EnableWindow(mavrok, false));
  Pump();
  EXPECT_FALSE(frame_->isEnabled());
  ASSERT_TRUE(platform::EnableWindow(mavrok, true));
  Pump();
  EXPECT_TRUE(frame_->isEnabled());
  // a command the view has no handler for goes on to the document
  docCommands_.clear();
  ASSERT_TRUE(platform::PostMessage(mavrok, platform::WM_COMMAND, 32771));
  Pump();
  EXPECT_EQ(docCommands_, std::vector<int>{32771});
  // the toolbar and the status bar switch, the frame follows the view
  const int height = frame_->height();
  frame_->SendCommand(ID_VIEW_TOOLBAR);
  Pump();
  EXPECT_FALSE(frame_->IsToolBarVisible());
  EXPECT_TRUE(frame_->ToolBar()->isHidden());
  EXPECT_LT(frame_->height(), height);
  frame_->SendCommand(ID_VIEW_TOOLBAR);
  frame_->SendCommand(ID_VIEW_STATUS_BAR);
  Pump();
  EXPECT_TRUE(frame_->statusBar()->isHidden());
  frame_->SendCommand(ID_VIEW_STATUS_BAR);
  Pump();
  EXPECT_EQ(frame_->height(), height);
  EXPECT_GE(frame_->width(), view_->width());
}

// The message pane holds one text: a message given while the frame is still hidden (the
// start-up's "Trying a reconfiguration at ...") replaces "Ready" and nothing is drawn over
// it once the frame shows; a command's fly-by help stands in for the message while the
// pointer is on the command, and the message comes back after it.
TEST_F(MainFrameTest, TheMessagePaneShowsOneTextAtATime) {
  Open(true);
  EXPECT_EQ(frame_->PaneText(0), "Ready");
  const std::string trying = "Trying a reconfiguration at  Thu Jan  1 00:00:00 1970";
  frame_->SetMessageText(trying);
  frame_->ActivateFrame();
  Pump();
  QStatusBar* bar = frame_->statusBar();
  EXPECT_EQ(frame_->PaneText(0), trying);
  EXPECT_TRUE(bar->currentMessage().isEmpty()) << "a second text over the pane";
  QLabel* pane = frame_->findChild<QLabel*>("0");
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  EXPECT_TRUE(bar->grab().save(QString::fromStdString(PictureFile("mainprogram_main_message.png").string()), "PNG"));
  // a long text does not widen the frame
  const int width = frame_->width();
  frame_->SetMessageText(std::string(400, 'x'));
  Pump();
  EXPECT_EQ(frame_->width(), width);
  frame_->SetMessageText(trying);
  // the pointer on a toolbar command and off it again
  QStatusTipEvent on("Open an existing configuration");
  QApplication::sendEvent(frame_.get(), &on);
  EXPECT_EQ(frame_->PaneText(0), "Open an existing configuration");
  EXPECT_TRUE(bar->currentMessage().isEmpty());
  // a message that comes meanwhile shows after the help
  frame_->SetMessageText("Reconfiguration at  Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(frame_->PaneText(0), "Open an existing configuration");
  QStatusTipEvent off{QString()};
  QApplication::sendEvent(frame_.get(), &off);
  EXPECT_EQ(frame_->PaneText(0), "Reconfiguration at  Thu Jan  1 00:00:00 1970");
  EXPECT_TRUE(bar->currentMessage().isEmpty());
}

TEST_F(MainFrameTest, PicturesOfTheMainWindow) {
  FillShowcase(doc_);
  doc_.deviceConnected = true;
  doc_.panes[59144] = true;
  Open(true);
  frame_->ActivateFrame();
  struct Mode {
    int mode;
    const char* file;
  } modes[] = {{kViewCurrent, "mainprogram_main_current.png"},
               {kViewNext, "mainprogram_main_next.png"},
               {kViewWork, "mainprogram_main_work.png"}};
  for (const Mode& m : modes) {
    doc_.viewMode = m.mode;
    if (m.mode == kViewWork) {
      doc_.shown.SetName("EVENING");
      doc_.shown.SetProfileName("SPP_B");
    }
    view_->OnUpdate(nullptr, kRefreshButtonsHint, nullptr);
    frame_->OnIdleUpdate();
    Pump();
    EXPECT_TRUE(frame_->grab().save(QString::fromStdString(PictureFile(m.file).string()), "PNG"));
  }
}

}  // namespace
}  // namespace vyd::mainprogram::testing
