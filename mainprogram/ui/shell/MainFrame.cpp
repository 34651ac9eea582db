/*
 * Builds a fixed-size Qt main window paired with a platform message endpoint, and runs its
 * commands, timers, status panes and two-step close. Menu, toolbar and WM_COMMAND messages at the
 * endpoint enter SendCommand, which tries the frame's own ids, then the view, the document
 * callback and the application callback. Timer handlers post messages to the endpoint instead of
 * doing the work themselves. The toolbar and panes exist only after Create. DestroyWindow is the
 * common end, reached from the second close and from the destructor, and destroyed_ lets it run
 * once.
 */
#include "mainprogram/ui/shell/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

#include "common/QtText.h"
#include "mainprogram/config/DeviceLink.h"
#include "mainprogram/config/ProgramContext.h"
#include "mainprogram/ui/MavrokMenus.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/dialogs/SplashWnd.h"
#include "mainprogram/ui/dialogs/WaitAnimationDlg.h"
#include "mainprogram/ui/shell/MainWindow.h"
#include "mainprogram/ui/shell/MavrokApp.h"
#include "mainprogram/ui/shell/MavrokView.h"
#include "mainprogram/ui/shell/UiDocument.h"

namespace vyd::mainprogram {
namespace {

constexpr const char* kDebugSection = "DEBUG";
constexpr const char* kBinaryKey = "MK->Korva_Bin";
constexpr const char* kTextKey = "MK->Korva_Text";
constexpr const char* kPlaceSection = "WINDOWS\\MAIN";
constexpr int kIdleUpdateMs = 250;

std::string StringOf(int id) { return LoadMavrokString(id).value_or(std::string()); }

}  // namespace

// profile_ is chosen from ctx_, not from the parameter, which has been moved from by then; ctx_
// must therefore stay declared before profile_.
CMainFrame::CMainFrame(Context context)
    : ctx_(std::move(context)),
      profile_(ctx_.profile ? *ctx_.profile : ProgramProfile()),
      endpoint_(this),
      timers_(MakeTimerHost()) {
  // overlapped with caption, system menu and minimise box: no sizing border, no maximise
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  binaryLog_ = profile_.GetProfileInt(kDebugSection, kBinaryKey, 0) != 0;
  textLog_ = profile_.GetProfileInt(kDebugSection, kTextKey, 0) != 0;
  // The stored switches reach the library at construction, before Create gives it a message
  // target.
  if (ctx_.deviceLink) ctx_.deviceLink->SetDebugStatus(binaryLog_ ? 1 : 0, textLog_ ? 1 : 0);
  if (ctx_.setMainWindow)
    ctx_.setMainWindow(this);
  else if (CMavrokApp* app = CMavrokApp::Current())
    app->SetMainWindow(this);
  reconnectTimer_ = 0;
  stateCheckTimer_ = 0;
  firstClosePending_ = true;
  waitBox_ = std::make_unique<CWaitAnimationDlg>(this);
}

CMainFrame::~CMainFrame() {
  DestroyWindow();
  // The process-wide pointer is cleared only while it still names this frame, so a frame
  // registered later keeps its place.
  if (ProgramMainWindow() == this) SetProgramMainWindow(nullptr);
}

bool CMainFrame::Create(std::string* error) {
  // The endpoint's window is created before anything else because its handle is what the device
  // link gets as its message target further down.
  platform::Window& window = endpoint_.Endpoint();
  // 1. the window
  if (!window.Create({}, error)) return false;
  window.OnMessage(platform::WM_COMMAND, [this](const platform::Message& m) -> platform::LRESULT {
    // The command id is the low 16 bits of wParam; the upper half is ignored.
    SendCommand(platform::LOWORD(m.wParam));
    return 0;
  });
  window.OnMessage(kTtlPinMessage, [this](const platform::Message& m) -> platform::LRESULT {
    // The low byte of lParam is the input number: 0x0103 gives input 3. A wParam other than 0
    // reports the input as on.
    const int input = static_cast<int>(m.lParam & 0xFF);
    // the library numbers its inputs 1 to 5; anything else is no input of ours
    if (ctx_.document && input >= 1 && input <= 5) ctx_.document->OnTtlInput(input, m.wParam != 0);
    return 0;
  });
  // 2. the device link library's notifications come here
  if (ctx_.deviceLink) ctx_.deviceLink->SetMessageTarget(window.Handle());
  // 3. the toolbar 205 and the status bar with its five panes
  toolBar_ = addToolBar("Standard");
  toolBar_->setObjectName(QString::number(IDR_MAIN_TOOLBAR));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setIconSize(QSize(16, 15));
  for (int id : LoadMavrokToolbar(IDR_MAIN_TOOLBAR)) {
    // An id of 0 in the toolbar resource stands for a separator.
    if (id == 0) {
      toolBar_->addSeparator();
      continue;
    }
    QAction* a = toolBar_->addAction(QIcon(ToolbarImage(IDR_MAIN_TOOLBAR, id)), ToQString(ToolbarTip(id)));
    a->setObjectName(QString::number(id));
    a->setToolTip(ToQString(ToolbarTip(id)));
    a->setStatusTip(ToQString(ToolbarTip(id)));
    // The id is captured by value because the loop variable is gone by the time the action is
    // triggered.
    QObject::connect(a, &QAction::triggered, this, [this, id] { SendCommand(id); });
  }
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  for (size_t i = 0; i < kStatusPanes.size(); ++i) {
    // The label is made without a parent; adding it to the status bar below makes the bar its
    // owner.
    panes_[i] = new QLabel;
    panes_[i]->setObjectName(QString::number(kStatusPanes[i]));
    if (i == 0) {
      // the message pane takes the width the other panes leave; a long text is cut, it does
      // not widen the frame
      panes_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      bar->addWidget(panes_[i], 1);
    } else {
      panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      panes_[i]->setAlignment(Qt::AlignCenter);
      // The width is measured from the pane's full text plus 10 pixels, so the pane does not
      // collapse when OnIdleUpdate empties it.
      panes_[i]->setMinimumWidth(panes_[i]->fontMetrics().horizontalAdvance(ToQString(StringOf(kStatusPanes[i]))) + 10);
      bar->addPermanentWidget(panes_[i]);
    }
  }
  SetMessageText(kIdleMessage);
  // (the fourth pane, "Inp. err", is a pane like the others here: no disabled style)
  // 4. the title
  setWindowTitle(kMainFrameTitle);
  // The endpoint gets the same title as the Qt window; InitInstance in MavrokApp.cpp looks for a
  // window of this title to recognise a second start.
  if (!window.SetTitle(kMainFrameTitle, error)) return false;
  // 5. the menu with the images of toolbar 128
  if (std::optional<MenuItemDef> menu = LoadMavrokMenu(IDR_MAIN_MENU)) {
    for (const MenuItemDef& popup : menu->items) {
      QMenu* m = menuBar()->addMenu(ToQString(popup.text));
      FillMenu(*m, popup, [this](int id) { SendCommand(id); });
    }
  }
  // The check mark starts from the stored switch, and OnLogToggle keeps it in step afterwards.
  if (QAction* a = MenuAction(ID_LOG_BINARY)) {
    a->setCheckable(true);
    a->setChecked(binaryLog_);
  }
  // Both marks start set to match toolBarVisible_ and statusBarVisible_, which begin as true.
  for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR})
    if (QAction* a = MenuAction(id)) {
      a->setCheckable(true);
      a->setChecked(true);
    }
  // With this constraint Qt holds the window at its layout's size hint, so the user cannot resize
  // it and the frame follows its content.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // the idle update of the panes
  auto* idle = new QTimer(this);
  // The timer is a child of the frame and goes with it. At 250 ms the panes are refreshed about
  // four times a second by asking the document, so the document need not announce its changes.
  QObject::connect(idle, &QTimer::timeout, this, [this] { OnIdleUpdate(); });
  idle->start(kIdleUpdateMs);
  // 6. the splash over the frame
  if (ctx_.showSplash)
    ctx_.showSplash(this);
  else
    ShowSplashScreen(this);
  // 7. the main window of the process
  SetProgramMainWindow(this);
  // 8. the place
  int x = profile_.GetProfileInt(kPlaceSection, "X", 2);
  const int y = profile_.GetProfileInt(kPlaceSection, "Y", 145);
  // Only the pair 0, 0 is altered, to 1, 0; a stored X of 0 with Y 145 is used as it stands.
  if (x == 0 && y == 0) x = 1;
  move(x, y);
  // 9. hidden until the splash closes or the framework activates it
  hide();
  return true;
}

void CMainFrame::SetView(CMavrokView* view) {
  view_ = view;
  // Qt's central widget belongs to the main window, so view_ is only a plain pointer to it.
  setCentralWidget(view);
}

QAction* CMainFrame::MenuAction(int id) const {
  // The search goes by object name, the id in decimal such as "32840". It starts at the menu bar,
  // so a toolbar action of the same name is not returned.
  for (QAction* a : menuBar()->findChildren<QAction*>(QString::number(id))) return a;
  return nullptr;
}

void CMainFrame::SetMessageText(const std::string& text) {
  message_ = text;
  // While a tip is showing only message_ changes; event() puts the new text in the pane once the
  // tip ends.
  if (panes_[0] && !showingTip_) panes_[0]->setText(ToQString(text));
}

bool CMainFrame::event(QEvent* e) {
  // the fly-by help of the menu and the toolbar stands in the message pane while the
  // pointer is on a command, in place of the message, which comes back after it (instead
  // of the status bar's own temporary message drawn over the pane)
  if (e->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    // An empty tip means the pointer has left the command, which brings the stored message back.
    showingTip_ = !tip.isEmpty();
    if (panes_[0]) panes_[0]->setText(showingTip_ ? tip : ToQString(message_));
    // Not passing the event on keeps QMainWindow from showing the tip in the status bar as well.
    return true;
  }
  return QMainWindow::event(e);
}

std::string CMainFrame::PaneText(int index) const {
  if (index < 0 || index >= static_cast<int>(panes_.size()) || !panes_[index]) return {};
  return FromQString(panes_[index]->text());
}

void CMainFrame::RecalcLayout() {
  // The pending layout changes are carried out first, so that adjustSize works with current size
  // hints.
  if (QLayout* l = layout()) l->activate();
  adjustSize();
}

void CMainFrame::ActivateFrame(bool showIt) {
  RecalcLayout();
  if (showIt) {
    show();
    raise();
  }
}

void CMainFrame::DestroyWindow() {
  if (destroyed_) return;
  // Set before the rest, so that a call arriving during the teardown, or the destructor's call
  // after a normal close, returns at once.
  destroyed_ = true;
  // A minimised window keeps the place stored earlier.
  if (!isMinimized()) {
    profile_.WriteProfileInt(kPlaceSection, "X", pos().x());
    profile_.WriteProfileInt(kPlaceSection, "Y", pos().y());
  }
  timers_->KillTimer(kCloseTimer);
  timers_->KillTimer(kReconnectTimer);
  timers_->KillTimer(kStateCheckTimer);
  if (waitBox_) waitBox_->Close();
  endpoint_.Endpoint().Destroy();
  hide();
}

bool CMainFrame::SendCommand(int id) {
  switch (id) {
    case ID_VIEW_TOOLBAR:
      OnToggleBar(true);
      return true;
    case ID_VIEW_STATUS_BAR:
      OnToggleBar(false);
      return true;
    case ID_FIT_TO_VIEW:
      RecalcLayout();
      return true;
    case ID_LOG_BINARY:
      OnLogToggle(true);
      return true;
    case ID_LOG_TEXT:
      OnLogToggle(false);
      return true;
    default:
      break;
  }
  // The first handler that returns true ends the search; false means that nobody took the id.
  if (RouteFromView(id)) return true;
  return ctx_.applicationCommand && ctx_.applicationCommand(id);
}

bool CMainFrame::RouteFromView(int id) {
  if (view_ && view_->SendCommand(id)) return true;
  return ctx_.documentCommand && ctx_.documentCommand(id);
}

platform::LRESULT CMainFrame::SendToActiveView(platform::UINT message, platform::WPARAM wParam, platform::LPARAM) {
  // Unlike SendCommand, this route leaves out the frame's own commands and the application's; only
  // the view and the document are asked.
  if (message == platform::WM_COMMAND) return RouteFromView(platform::LOWORD(wParam)) ? 1 : 0;
  // the wait box's Cancel: the view ends the document's wait
  if (message == kMsgSetRequestPending && view_) return view_->OnSetRequestPendingMessage(wParam);
  return 0;
}

void CMainFrame::OnToggleBar(bool toolbar) {
  bool& flag = toolbar ? toolBarVisible_ : statusBarVisible_;
  // The flag, not the widget's state, decides, because isVisible() is also false for a bar whose
  // frame is hidden.
  flag = !flag;
  if (toolbar)
    toolBar_->setVisible(flag);
  else
    statusBar()->setVisible(flag);
  if (QAction* a = MenuAction(toolbar ? ID_VIEW_TOOLBAR : ID_VIEW_STATUS_BAR)) a->setChecked(flag);
  // Showing or hiding a bar changes the size hint, so the fixed-size frame has to be fitted again.
  RecalcLayout();
}

void CMainFrame::OnLogToggle(bool binary) {
  bool& flag = binary ? binaryLog_ : textLog_;
  flag = !flag;
  // The library takes both switches in one call, so the unchanged one is sent along; only the
  // changed one is written to the settings.
  if (ctx_.deviceLink) ctx_.deviceLink->SetDebugStatus(binaryLog_ ? 1 : 0, textLog_ ? 1 : 0);
  profile_.WriteProfileInt(kDebugSection, binary ? kBinaryKey : kTextKey, flag ? 1 : 0);
  if (binary)
    if (QAction* a = MenuAction(ID_LOG_BINARY)) a->setChecked(flag);
}

void CMainFrame::OnIdleUpdate() {
  // Before Create has made the labels there is nothing to update.
  if (!panes_[1]) return;
  IUiDocument* doc = ctx_.document;
  // Panes 1 to 3 show their own text or nothing, while pane 4 switches between two texts. Without
  // a document the three are blank and the last reads as not connected.
  for (size_t i = 1; i < 4; ++i) {
    const bool shown = doc && doc->IsPaneShown(kStatusPanes[i]);
    panes_[i]->setText(shown ? ToQString(StringOf(kStatusPanes[i])) : QString());
  }
  const bool connected = doc && doc->IsDeviceConnected();
  panes_[4]->setText(ToQString(StringOf(connected ? IDS_CONNECTED : IDS_NOT_CONNECTED)));
}

void CMainFrame::ScheduleReconnect(uint32_t delayMs) {
  // A reconnect still waiting is replaced, so the delay counts from the latest call.
  if (reconnectTimer_) timers_->KillTimer(reconnectTimer_);
  timers_->SetTimer(kReconnectTimer, delayMs, [this] { OnTimer(kReconnectTimer); });
  reconnectTimer_ = kReconnectTimer;
}

void CMainFrame::ScheduleStateCheck(uint32_t delayMs) {
  if (stateCheckTimer_) timers_->KillTimer(stateCheckTimer_);
  timers_->SetTimer(kStateCheckTimer, delayMs, [this] { OnTimer(kStateCheckTimer); });
  stateCheckTimer_ = kStateCheckTimer;
}

void CMainFrame::ScheduleConnectCheck(uint32_t delayMs) {
  // No member records this timer as set, so the old one is killed without asking.
  timers_->KillTimer(kConnectCheckTimer);
  timers_->SetTimer(kConnectCheckTimer, delayMs, [this] { OnTimer(kConnectCheckTimer); });
}

void CMainFrame::PostToSelf(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  platform::PostMessage(endpoint_.Endpoint().Handle(), message, wParam, lParam);
}

void CMainFrame::OnTimer(platform::UINT_PTR id) {
  switch (id) {
    case kCloseTimer:
      // firstClosePending_ is already false when this timer is set, so the posted request leads to
      // the second pass of OnClose.
      PostToSelf(platform::WM_CLOSE);
      timers_->KillTimer(kCloseTimer);
      break;
    case kStateCheckTimer:
      // While the document is busy the timer stays set, and the question is put again at its next
      // tick.
      if (!ctx_.document || !ctx_.document->IsBusy()) {
        timers_->KillTimer(kStateCheckTimer);
        stateCheckTimer_ = 0;
        PostToSelf(platform::WM_COMMAND, ID_CHECK_STATE_RECONFIGURE);
      }
      break;
    case kReconnectTimer:
      timers_->KillTimer(kReconnectTimer);
      // Zero marks the timer as no longer set, so the next ScheduleReconnect has nothing to kill.
      reconnectTimer_ = 0;
      PostToSelf(platform::WM_COMMAND, ID_RECONNECT_ZUDE);
      break;
    case kConnectCheckTimer:
      timers_->KillTimer(kConnectCheckTimer);
      PostToSelf(platform::WM_COMMAND, ID_CHECK_SPP_ID_ANSWER);
      break;
    default:
      break;
  }
}

void CMainFrame::closeEvent(QCloseEvent* event) { OnClose(event); }

void CMainFrame::OnClose(QCloseEvent* event) {
  if (destroyed_) {
    event->accept();
    return;
  }
  if (firstClosePending_) {
    // The first request is turned down in either case. If the document refuses, firstClosePending_
    // stays true and the next request asks it again.
    event->ignore();
    if (ctx_.document && !ctx_.document->CanCloseFrame()) return;
    if (ctx_.document) ctx_.document->SetModifiedFlag(false);
    // Cleared before the wait box and the shutdown command, so that a close request arriving from
    // here on takes the second pass.
    firstClosePending_ = false;
    waitBox_->Show(0, kCloseWaitSeconds, IDS_CLOSING, "seconds", true);
    SendToActiveView(platform::WM_COMMAND, ID_SHUTDOWN, 0);
    // The timer fires after 6 s, before the wait box's 10 s are over, so the second pass is what
    // normally closes the box.
    timers_->SetTimer(kCloseTimer, kCloseTimerMs, [this] { OnTimer(kCloseTimer); });
    return;
  }
  // the second pass
  waitBox_->Close();
  // The place is stored and the endpoint destroyed before Qt is allowed to close the window.
  DestroyWindow();
  event->accept();
}

}  // namespace vyd::mainprogram
