/*
 * Joins two sources of commands to one document: window messages that other programs send to the
 * endpoint, and the actions of the menus, toolbar and tray icon. Both kinds mostly end in
 * OnCommand, which runs the frame's own commands and passes the rest to the view. The two import
 * paths, OnImport and OnMsgEcSecondary, drive the document through a fixed series of calls and
 * then refresh panes and command states. Create has to run before the other methods are used,
 * because it makes the bars, panes, actions and view they work on.
 */
#include "figencoding/ui/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "common/QtText.h"
#include "common/TextFile.h"
#include "figencoding/model/PIC.h"
#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "platform/Log.h"
#include "platform/winmsg/Window.h"

namespace vyd::figencoding {

// Set by the constructor and cleared by the destructor. Code that reaches the frame through it,
// such as CNeloDocBinding, tests it for null on each call.
CMainFrame* g_pMainFrame = nullptr;

namespace {

using platform::LRESULT;
using platform::Message;

// The notification message of the tray icon (WM_USER + 70), kept for its peers' sake.
[[maybe_unused]] constexpr unsigned kTrayNotify = kWmUser + 70;

QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

}  // namespace

// Neither document nor link is deleted by the frame, so both have to outlive it. The bars, the
// view and the endpoint's window do not exist until Create has run.
CMainFrame::CMainFrame(INeloDocument* document, CPIC* link)
    : m_strPeerTitle(kNeloPeerTitle),
      m_strOwnSlot(kNeloOwnMailslot),
      m_strPeerSlot(kNeloPeerMailslot),
      m_pDocument(document),
      m_pLink(link),
      m_endpoint(this) {
  g_pMainFrame = this;
}

// The global is cleared only while it still names this frame, so destroying an older frame does
// not cut off a newer one.
CMainFrame::~CMainFrame() {
  m_trayIcon.Hide();
  if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

// The order of the steps matters: each later step uses widgets or actions made by an earlier one.
// When the endpoint cannot be made, the bars, the tray icon and the view already exist, and the
// command handlers and the view's first update are skipped.
bool CMainFrame::Create(std::string* error) {
  // PreCreateWindow: a fixed frame with its fixed title, no maximise box, no close box
  setWindowTitle(ToQString(m_strTitle));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
  setObjectName("NeloMainFrame");

  // OnCreate: bars, tray icon
  BuildToolBar();
  BuildStatusBar();
  // This has to follow BuildToolBar, because the menus reuse actions that the toolbar has put into
  // m_actions. Fetching them with at() would throw if they were not there yet.
  BuildMenu();
  BuildTray();

  m_pView = new CNeloView(m_pDocument, this);
  setCentralWidget(m_pView);

  // the window the other programs address
  if (!m_endpoint.Create(m_strTitle, error)) return false;
  platform::Window& w = m_endpoint.Endpoint();
  if (m_pLink) m_pLink->SetMainWindow(w.Handle());
  // The request only posts the second command and returns, so the sender's message is answered
  // without waiting for the import, which runs when kCmdImport is handled.
  w.OnCommand(kCmdImportRequest, [this](const Message&) -> LRESULT {
    platform::PostMessage(m_endpoint.Endpoint().Handle(), platform::WM_COMMAND, kCmdImport, 0);
    return 0;
  });
  w.OnCommand(kCmdImport, [this](const Message&) -> LRESULT {
    OnImport();
    return 0;
  });
  w.OnCommand(kCmdShowImportFig, [this](const Message&) -> LRESULT {
    if (m_pView && m_pDocument) m_pView->CheckImportFile();
    return 0;
  });
  w.OnCommand(kCmdConnectLink, [this](const Message&) -> LRESULT {
    if (m_pLink) m_pLink->Connect(m_strPeerTitle, m_strOwnSlot, m_strPeerSlot, kPicCmdRead, kPicCmdProcess);
    return 0;
  });
  // Reading and processing are separate steps: this one only lets the link take data in, and
  // OnMsgEcSecondary later fetches the lines when kCmdLinkProcess arrives.
  w.OnCommand(kCmdLinkRead, [this](const Message&) -> LRESULT {
    if (m_pLink) m_pLink->Receive();
    return 0;
  });
  // As with the import request, the work is put off to a posted command, so the notification
  // returns before the received file is handled.
  w.OnCommand(kCmdLinkNotify, [this](const Message&) -> LRESULT {
    platform::PostMessage(m_endpoint.Endpoint().Handle(), platform::WM_COMMAND, kCmdLinkProcess, 0);
    return 0;
  });
  w.OnCommand(kCmdLinkProcess, [this](const Message&) -> LRESULT {
    OnMsgEcSecondary();
    return 0;
  });
  // menu commands that reach the window from outside (the program's own tests use them)
  for (const auto& [id, action] : m_actions) {
    (void)action;
    // A plain copy of the id is needed because C++17 does not let a lambda capture a structured
    // binding. Only actions already in m_actions get a handler, so this loop comes after the bars
    // are built. The tray's Exit is not among them, as BuildTray does not use MakeAction.
    const int command = id;
    w.OnCommand(static_cast<platform::UINT>(command), [this, command](const Message&) -> LRESULT {
      OnCommand(command);
      return 0;
    });
  }

  // started hidden: the first activation leaves it invisible; the view's first update
  // places it
  m_pView->OnInitialUpdate();
  setFixedSize(450, 93);
  UpdateStatusTexts();
  return true;
}

// The prompt holds two texts split at the first line break: "Show Statistics\nStatistics" gives
// the status tip "Show Statistics" and the tool tip "Statistics". Without a break, as in "shows
// Status Dialog", only the status tip is set. The action is entered under its id, so a second call
// with the same id would replace the entry while the first action lives on.
QAction* CMainFrame::MakeAction(int id, const QString& text, const char* prompt) {
  auto* action = new QAction(text, this);
  action->setObjectName(QString::number(id));
  if (prompt) {
    const QString p = QString::fromLatin1(prompt);
    const int nl = p.indexOf('\n');
    action->setStatusTip(nl < 0 ? p : p.left(nl));
    if (nl >= 0) action->setToolTip(p.mid(nl + 1));
  }
  connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  m_actions[id] = action;
  return action;
}

// Export, Cancel and Statistics have separate ids for menu and toolbar and therefore two actions
// each. The other toolbar commands share one action with the menu, so one enabled state serves
// both places.
void CMainFrame::BuildMenu() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu("&File");
  file->addAction(MakeAction(ID_LOCAL_SETUP, "Local Setup", nullptr));
  QMenu* fig = bar->addMenu("F&IG File");
  fig->addAction(MakeAction(ID_EXPORT_FIG_FILE, "Export FIG File", "Export FIG File\nExport FIG File"));
  fig->addAction(MakeAction(ID_CANCEL_FIG_FILE, "Cancel FIG File", "Cancel FIG File\nCancel File"));
  QMenu* coding = bar->addMenu("&Coding");
  coding->addAction(m_actions.at(ID_FIG_BROWSER));
  coding->addAction(m_actions.at(ID_FIG_LIST));
  QMenu* view = bar->addMenu("&View");
  view->addAction(m_actions.at(ID_VIEW_SPP));
  view->addAction(m_actions.at(ID_VIEW_STATUS));
  view->addAction(MakeAction(ID_VIEW_STATISTICS, "Statistics", "Show Statistics\nStatistics"));
  view->addAction(m_actions.at(ID_ENSEMBLE_GLOBAL_DATA));
  view->addSeparator();
  QAction* toolbar = MakeAction(ID_VIEW_TOOLBAR, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar");
  // Both bars start shown, so their check marks start set. From then on OnCommand sets the marks
  // from the real state of the bars.
  toolbar->setCheckable(true);
  toolbar->setChecked(true);
  view->addAction(toolbar);
  QAction* status = MakeAction(ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar\nToggle StatusBar");
  status->setCheckable(true);
  status->setChecked(true);
  view->addAction(status);
  QMenu* window = bar->addMenu("&Window");
  window->addAction(MakeAction(ID_CLOSE_ALL, "Close All", nullptr));
  QMenu* help = bar->addMenu("&Help");
  help->addAction(MakeAction(ID_HELP_FINDER, "&Help Topics", nullptr));
  help->addAction(MakeAction(ID_ABOUT_NELO, "&About Nelo...", nullptr));
  // The states depend on the document, which can change without a command passing through the
  // frame, so they are worked out again whenever a menu opens.
  for (QMenu* menu : {file, fig, coding, view, window, help})
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
}

void CMainFrame::BuildToolBar() {
  m_wndToolBar = addToolBar("Toolbar");
  m_wndToolBar->setObjectName("59392");
  m_wndToolBar->setMovable(false);
  m_wndToolBar->setIconSize(QSize(16, 15));
  QStyle* s = style();
  // Creates the action, enters it in m_actions through MakeAction and puts it on the toolbar,
  // where BuildMenu can then pick it up by its id.
  auto add = [&](int id, const QString& text, const char* prompt, QStyle::StandardPixmap icon) {
    QAction* a = MakeAction(id, text, prompt);
    a->setIcon(s->standardIcon(icon));
    m_wndToolBar->addAction(a);
  };
  add(ID_TB_EXPORT_FIG_FILE, "Export FIG File", "Export FIG File\nExport FIG File", QStyle::SP_DialogSaveButton);
  add(ID_TB_CANCEL_FIG_FILE, "Cancel FIG File", "Cancel FIG File\nCancel File", QStyle::SP_DialogCancelButton);
  m_wndToolBar->addSeparator();
  add(ID_FIG_BROWSER, "FIG Browser", "Open FIG Browser\nFIG Browser", QStyle::SP_FileDialogContentsView);
  add(ID_FIG_LIST, "FIG List", "Open FIG List\nFIG List", QStyle::SP_FileDialogListView);
  add(ID_VIEW_SPP, "Service Provider Profile", "Show Service Provider Profile\nSPP Show",
      QStyle::SP_FileDialogInfoView);
  add(ID_TB_STATISTICS, "Statistics", "Show Statistics\nStatistics", QStyle::SP_FileDialogDetailedView);
  add(ID_VIEW_STATUS, "Status/ Errors/ Warnings", "shows Status Dialog", QStyle::SP_MessageBoxInformation);
  add(ID_ENSEMBLE_GLOBAL_DATA, "Ensemble Global Data", "Show Ensemble Global Data (EGD)", QStyle::SP_DriveNetIcon);
}

void CMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  m_pane1 = new QLabel(Blanks(kPane1Blanks), bar);
  m_pane2 = new QLabel(Blanks(kPane2Blanks), bar);
  for (QLabel* pane : {m_pane1, m_pane2}) {
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setObjectName(pane == m_pane1 ? "10009" : "10010");
  }
  // Each pane is at least as wide as its blanks or the named status text, whichever is wider, plus
  // 8 pixels. This keeps the panes from changing width when UpdateStatusTexts swaps one text for
  // another.
  const QFontMetrics fm(m_pane1->font());
  m_pane1->setMinimumWidth(std::max(fm.horizontalAdvance(Blanks(kPane1Blanks)), fm.horizontalAdvance(kStatusSpDeputy)) + 8);
  m_pane2->setMinimumWidth(std::max(fm.horizontalAdvance(Blanks(kPane2Blanks)), fm.horizontalAdvance(kStatusWarnings)) + 8);
  bar->addPermanentWidget(m_pane1);
  bar->addPermanentWidget(m_pane2);
}

// The tray menu has no parent widget and is owned by m_trayMenu, while the icon gets only a plain
// pointer to it. Its two actions stay outside m_actions, so UpdateCommandStates never disables
// them.
void CMainFrame::BuildTray() {
  m_trayMenu = std::make_unique<QMenu>();
  QAction* about = m_trayMenu->addAction("&About Nelo..");
  QAction* exit = m_trayMenu->addAction("E&xit");
  m_trayMenu->setDefaultAction(about);
  connect(about, &QAction::triggered, this, [this] { OnCommand(ID_ABOUT_NELO); });
  connect(exit, &QAction::triggered, this, [this] { OnCommand(ID_APP_EXIT); });
  m_trayIcon.SetIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
  m_trayIcon.SetToolTip(m_strTitle);
  m_trayIcon.SetContextMenu(m_trayMenu.get());
  m_trayIcon.OnActivated([this](QSystemTrayIcon::ActivationReason reason) {
    // a double click runs the menu's first item, the About box
    if (reason == QSystemTrayIcon::DoubleClick) OnCommand(ID_ABOUT_NELO);
  });
  // without a notification area the program goes on without its icon (one log line)
  m_trayIcon.Show();
}

// Commands can come from window messages as well as from actions, and a message is not held back
// by a disabled action. For that reason export and the FIG browser test IsCommandEnabled again
// here. Each command ends with a refresh of the states, since it may have changed what they depend
// on.
void CMainFrame::OnCommand(int id) {
  switch (id) {
    case ID_EXPORT_FIG_FILE:
    case ID_TB_EXPORT_FIG_FILE:
      if (IsCommandEnabled(id) && m_pDocument) m_pDocument->ExportFigFile();
      break;
    case ID_CANCEL_FIG_FILE:
    case ID_TB_CANCEL_FIG_FILE:
      if (m_pDocument) m_pDocument->CancelFigFile();
      break;
    case ID_VIEW_SPP:
      if (m_pView && m_pDocument) m_pDocument->ShowProfile();
      break;
    case ID_VIEW_TOOLBAR:
      // isHidden() tells whether the bar itself was hidden. It stays false when only the frame is
      // off screen, whereas isVisible() would be false in both cases and the toggle would go wrong
      // while the frame is hidden.
      m_wndToolBar->setVisible(m_wndToolBar->isHidden());
      m_actions.at(ID_VIEW_TOOLBAR)->setChecked(!m_wndToolBar->isHidden());
      break;
    case ID_VIEW_STATUS_BAR:
      statusBar()->setVisible(statusBar()->isHidden());
      m_actions.at(ID_VIEW_STATUS_BAR)->setChecked(!statusBar()->isHidden());
      break;
    case ID_HELP_FINDER:
      break;  // help does nothing on this system
    case ID_ABOUT_NELO:
      if (m_about) m_about();
      break;
    case ID_APP_EXIT:
      // Closing leads to closeEvent, which shuts the dialogs and ends the program.
      close();
      break;
    case ID_FIG_BROWSER:
      if (IsCommandEnabled(id) && m_pView) m_pView->OnCommand(id);
      break;
    case ID_LOCAL_SETUP:
      break;  // always disabled
    default:
      if (m_pView) m_pView->OnCommand(id);
      break;
  }
  UpdateCommandStates();
}

// Without a document the export and browser commands count as enabled, so callers still have to
// test the document pointer themselves, as OnCommand does for export.
bool CMainFrame::IsCommandEnabled(int id) const {
  switch (id) {
    case ID_EXPORT_FIG_FILE:
    case ID_TB_EXPORT_FIG_FILE:
      return !m_pDocument || m_pDocument->GetWorkMode() != kWorkModeShow;
    case ID_FIG_BROWSER:
      return !m_pDocument || m_pDocument->GetFigFileType() != kFigFileConditional;
    case ID_LOCAL_SETUP:
      return false;
    default:
      return true;
  }
}

// The toolbar can also be hidden through QMainWindow's own context menu, which bypasses OnCommand,
// so its check mark is read back from the widget. The lookup needs the action made by BuildMenu.
void CMainFrame::UpdateCommandStates() {
  for (const auto& [id, action] : m_actions) action->setEnabled(IsCommandEnabled(id));
  if (m_wndToolBar) m_actions.at(ID_VIEW_TOOLBAR)->setChecked(!m_wndToolBar->isHidden());
}

QAction* CMainFrame::CommandAction(int id) const {
  const auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

// Starts from blanks and overwrites them only when a case matches. A combination without a text,
// such as SP in server mode, leaves the first pane blank. In EP mode a file provider of 1 shows
// "Mode: SP deputy" and any other value "Mode: EP".
void CMainFrame::UpdateStatusTexts() {
  QString mode = Blanks(kPane1Blanks);
  QString state = Blanks(kPane2Blanks);
  if (m_pDocument) {
    const int provider = m_pDocument->GetProviderMode();
    const int work = m_pDocument->GetWorkMode();
    if (provider == kProviderModeSp && work == kWorkModeCoding)
      mode = kStatusCoding;
    else if (provider == kProviderModeSp && work == kWorkModeShow)
      mode = kStatusShow;
    else if (provider == kProviderModeEp)
      mode = m_pDocument->GetFigFileProvider() == 1 ? kStatusSpDeputy : kStatusEp;
    // An error takes precedence, so with both an error and messages the pane reads "ERROR".
    if (m_pDocument->HasError())
      state = kStatusError;
    else if (m_pDocument->HasMessages())
      state = kStatusWarnings;
  }
  m_pane1->setText(mode);
  m_pane2->setText(state);
  UpdateCommandStates();
}

// A pane number other than 1 or 2 gives an empty string. The text is not trimmed: a pane without a
// status returns its blanks, 30 for the first and 20 for the second.
std::string CMainFrame::PaneText(int pane) const {
  const QLabel* label = pane == 1 ? m_pane1 : pane == 2 ? m_pane2 : nullptr;
  return label ? FromQString(label->text()) : std::string();
}

// With normal set, a minimised frame is also restored, while show() leaves the window state as it
// is.
void CMainFrame::ShowAndForeground(bool normal) {
  if (normal)
    showNormal();
  else
    show();
  raise();
  activateWindow();
}

// Settings are read and the new MCI is applied before the import. The decisions after it use the
// file type and modes that the document reports once the import is done.
void CMainFrame::OnImport() {
  if (!m_pView || !m_pDocument) return;
  m_pDocument->ReadSettings();
  m_pView->RefreshFigBrowser();
  m_pDocument->ApplyNewMciToImportFile();
  m_pDocument->ImportFigFile();
  UpdateStatusTexts();
  // This file type also disables the FIG browser command in IsCommandEnabled, so a browser that is
  // already open is closed to match.
  if (m_pDocument->GetFigFileType() == kFigFileConditional) {
    if (IFigBrowserWindow* browser = m_pView->FigBrowser()) browser->DestroyWindow();
  }
  if (m_pDocument->GetProviderMode() == kProviderModeSp && m_pDocument->GetWorkMode() == kWorkModeCoding &&
      m_pDocument->IsGenerate()) {
    m_pDocument->ExportFigFile();  // the frame stays hidden
  } else {
    ShowAndForeground(true);
  }
  UpdateCommandStates();
}

// Collects the waiting lines in m_strReceived, logs them and then lets the document import or
// refuse them. The text has to be complete before ImportReceivedFigFile, because the document gets
// it from this member through CNeloDocBinding::ReceivedText.
void CMainFrame::OnMsgEcSecondary() {
  if (!m_pView) return;
  m_strReceived.clear();
  // a FIG file that lost records in the link's queue is taken out of it but not processed
  const size_t dropped = m_pLink ? m_pLink->DroppedRecords() : 0;
  size_t kept = 0;
  if (m_pLink) {
    std::string line;
    while (m_pLink->GetReceivedLine(line)) {
      // Every line gets a line break, the last one included.
      m_strReceived += line;
      m_strReceived += '\n';
      ++kept;
    }
  }
  {
    // The log is only a record: if it cannot be opened, the import goes on without it. Without a
    // document it goes to the current directory.
    TextFileWriter log;
    const std::filesystem::path folder = m_pDocument ? m_pDocument->GetFolder() : std::filesystem::path(".");
    if (log.Open(folder / kReceivedLogFile, true)) {
      std::string text = "\n\nIn function CMainFrame::OnMsgEC_secondary():\n";
      text += "=================================================\n\n";
      // The readable part stops at the first null character, or takes the whole text when there is
      // none. The byte dump below still covers everything received.
      text += m_strReceived.substr(0, m_strReceived.find('\0'));
      text += "\n\n---> in ASCII (dec):\n";
      text += PicByteDump(m_strReceived);
      log.WriteString(text);
      log.Close();
    }
  }
  show();
  if (m_pDocument) {
    m_pDocument->ReadSettings();
    // The document is told the total and the number that arrived: with 5 lines kept and 3 dropped
    // it gets 8 and 5.
    if (dropped > 0) {
      m_pDocument->RefuseReceivedFigFile(kept + dropped, kept);
    } else {
      m_pDocument->ImportReceivedFigFile();
    }
  }
  UpdateStatusTexts();
  raise();
  activateWindow();
}

// The qualified name is needed to reach the free function, since the bare name would find this
// member first. Without a link the result is false.
bool CMainFrame::SendMailslotText(const std::string& text) {
  return m_pLink && figencoding::SendMailslotText(*m_pLink, text);
}

void CMainFrame::HideFrame() { hide(); }

// In server mode the frame does not stay on screen after a size change. The hiding is deferred to
// the event loop, and the mode is tested again there because it may have changed in the meantime.
// With the frame as the timer's context, nothing runs once the frame is destroyed.
void CMainFrame::OnSize() {
  if (!m_pDocument || m_pDocument->GetWorkMode() != kWorkModeServer) return;
  // after the framework's handling of the size change (a minimise shows the frame last)
  QTimer::singleShot(0, this, [this] {
    if (m_pDocument && m_pDocument->GetWorkMode() == kWorkModeServer) hide();
  });
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // only a size change of the frame on screen counts (not its first showing)
  if (isVisible() && event->oldSize().isValid() && event->oldSize() != event->size()) OnSize();
}

// Minimising arrives as a change of window state, so it is passed to OnSize from here as well as
// from resizeEvent.
void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) OnSize();
}

// The flag is set before anything else and never reset, so a further close event, for instance one
// raised while quitting, is accepted without repeating the shutdown.
void CMainFrame::closeEvent(QCloseEvent* event) {
  event->accept();
  if (m_bClosing) return;
  m_bClosing = true;
  if (m_pView) m_pView->CloseAllDialogs();
  m_trayIcon.Hide();
  // the program ends with its frame (the main program's shutdown sends WM_CLOSE)
  QCoreApplication::quit();
}

}  // namespace vyd::figencoding
