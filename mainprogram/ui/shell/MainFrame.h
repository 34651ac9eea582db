#pragma once
// The main frame of the configuration document (CMainFrame): the top-level window around
// the main view with the menu, the toolbar and the status bar. It is the window other
// programs and the device link library reach by the title "Mavrok": the library posts
// its notifications (WM_COMMAND 32786) to it, the parallel-port library its input
// changes (message 0x4C8, the id given to SetParameter2), the configuration editor its
// requests to disable and enable the window. It keeps the device link's debug switches,
// and it runs the two-pass close of the program.
//
// Its size follows the view (no sizing border, no maximise box). Commands are routed as
// the framework routes them: the frame's own (59392 toolbar, 59393 status bar, 32820 fit
// to the view, 32840 binary device log, 32839 text device log), then the active view,
// then the document, then the application object.
//
// Close: the first request (when the document agrees) marks the document unmodified,
// shows the wait box with string 7027 for 10 s, sends SHUTDOWN (33185) to the active view
// and starts the close timer 1 (6000 ms); the second request, from that timer or from
// anywhere else, closes the window at once.
//
// Timers: 1 the close, 14 the reconnect (ScheduleReconnect, posts 33186), 16 the state
// check (ScheduleStateCheck, posts 33193 once the document is no longer busy), 17 the
// bound of the wait for the device's SPP id (ScheduleConnectCheck, posts 33199).
//
// Settings: DEBUG "MK->Korva_Bin" and "MK->Korva_Text" (0), WINDOWS\MAIN "X" (2) and "Y"
// (145), the top-left corner (both 0: X = 1), written when the frame goes unless it is
// minimised.
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "mainprogram/ui/controls/TimerHost.h"
#include "mainprogram/ui/shell/ShellInterfaces.h"
#include "platform/ui/WindowEndpoint.h"

class QAction;
class QLabel;
class QToolBar;

namespace vyd::mainprogram {

class CMavrokView;
class CWaitAnimationDlg;
class IDeviceLink;
class IProgramProfile;
class IUiDocument;

inline constexpr const char* kMainFrameTitle = "Mavrok";
// The message pane's text while the program has said nothing.
inline constexpr const char* kIdleMessage = "Ready";
inline constexpr platform::UINT_PTR kCloseTimer = 1;
inline constexpr platform::UINT_PTR kReconnectTimer = 14;
inline constexpr platform::UINT_PTR kStateCheckTimer = 16;
inline constexpr platform::UINT_PTR kConnectCheckTimer = 17;
inline constexpr uint32_t kCloseTimerMs = 6000;
inline constexpr int kCloseWaitSeconds = 10;

enum MainFrameCommand : int {
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
  ID_FIT_TO_VIEW = 32820,
  ID_LOG_BINARY = 32840,
  ID_LOG_TEXT = 32839,
  ID_DEVICE_NOTIFICATION = 32786,
  ID_SHUTDOWN = 33185,
  ID_RECONNECT_ZUDE = 33186,
  ID_CHECK_SPP_ID_ANSWER = 33199,
  ID_CHECK_STATE_RECONFIGURE = 33193,
};

// The status bar's panes (their indicator ids).
inline constexpr std::array<int, 5> kStatusPanes = {0, 59146, 59144, 59145, 59143};
inline constexpr int IDS_CONNECTED = 32809;
inline constexpr int IDS_NOT_CONNECTED = 32808;
// The message of the parallel-port library's input changes.
inline constexpr platform::UINT kTtlPinMessage = 0x4C8;

class CMainFrame : public QMainWindow, public IFrameWindow {
 public:
  struct Context {
    IUiDocument* document = nullptr;
    IDeviceLink* deviceLink = nullptr;
    // The settings (the program's unless given).
    IProgramProfile* profile = nullptr;
    // The document's commands (those the view has no handler for): true when handled.
    std::function<bool(int)> documentCommand;
    // The application's commands: true when handled.
    std::function<bool(int)> applicationCommand;
    // Makes the frame the application's main window (the application object's unless
    // given).
    std::function<void(IFrameWindow*)> setMainWindow;
    // The splash window over the frame at creation (the program's splash unless given).
    std::function<void(QWidget*)> showSplash;
  };

  explicit CMainFrame(Context context);
  ~CMainFrame() override;

  // OnCreate: the endpoint, the device link's target, the bars, the title, the menu, the
  // splash, the place; the frame is hidden afterwards. False when it cannot be made.
  bool Create(std::string* error = nullptr);
  // The view the frame shows (it takes it as its central widget).
  void SetView(CMavrokView* view);
  // The document the frame asks (panes, close, state check, parallel-port inputs), when it
  // is made after the frame.
  void SetDocument(IUiDocument* document) { ctx_.document = document; }
  CMavrokView* View() const { return view_; }
  void ActivateFrame(bool show = true);
  // Writes the place (unless minimised) and destroys the window.
  void DestroyWindow();

  void ScheduleReconnect(uint32_t delayMs);
  void ScheduleStateCheck(uint32_t delayMs);
  void ScheduleConnectCheck(uint32_t delayMs);
  void OnTimer(platform::UINT_PTR id);
  // The idle update of the status panes.
  void OnIdleUpdate();
  // Re-lays out the frame and fits it to the view.
  void RecalcLayout();

  // IFrameWindow
  QWidget* Widget() override { return this; }
  platform::WindowHandle Hwnd() override { return endpoint_.Endpoint().Handle(); }
  bool SendCommand(int id) override;
  platform::LRESULT SendToActiveView(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // State (tests).
  bool BinaryLog() const { return binaryLog_; }
  bool TextLog() const { return textLog_; }
  bool IsFirstClosePending() const { return firstClosePending_; }
  ITimerHost& Timers() { return *timers_; }
  CWaitAnimationDlg* WaitBox() const { return waitBox_.get(); }
  QToolBar* ToolBar() const { return toolBar_; }
  std::string PaneText(int index) const;
  // The message pane (pane 0): each text replaces the one shown; the fly-by help of a
  // command stands in for it while the pointer is on the command.
  void SetMessageText(const std::string& text);
  QAction* MenuAction(int id) const;
  bool IsToolBarVisible() const { return toolBarVisible_; }
  bool IsStatusBarVisible() const { return statusBarVisible_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* e) override;

 private:
  void OnClose(QCloseEvent* event);
  void OnToggleBar(bool toolbar);
  void OnLogToggle(bool binary);
  bool RouteFromView(int id);
  void PostToSelf(platform::UINT message, platform::WPARAM wParam = 0, platform::LPARAM lParam = 0);

  Context ctx_;
  IProgramProfile& profile_;
  platform::WindowEndpoint endpoint_;
  std::unique_ptr<ITimerHost> timers_;
  std::unique_ptr<CWaitAnimationDlg> waitBox_;
  CMavrokView* view_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  std::array<QLabel*, 5> panes_{};
  std::string message_;      // the message pane's text
  bool showingTip_ = false;  // a command's fly-by help stands in the message pane
  bool binaryLog_ = false;
  bool textLog_ = false;
  platform::UINT_PTR reconnectTimer_ = 0;
  platform::UINT_PTR stateCheckTimer_ = 0;
  bool firstClosePending_ = true;
  bool toolBarVisible_ = true;
  bool statusBarVisible_ = true;
  bool destroyed_ = false;
  bool closing_ = false;
};

}  // namespace vyd::mainprogram
