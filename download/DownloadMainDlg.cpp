/*
 * Runs the program's main window: a software download dialog extended by the device link, menus
 * and hardware identification. Buttons, menu entries and messages posted to the endpoint meet in
 * one command table, so an action has the same handler whichever way it was asked for. After the
 * dialog has opened, a posted command opens the link, identifies the device and starts the poll
 * timer. Incoming telegrams then drive the link state, which shows or hides the wait window and
 * starts a new identification when the link comes up. m_running and m_identifying keep polling and
 * identification from getting in the way of work under way.
 */
#include "download/DownloadMainDlg.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "common/QtText.h"
#include "download/AboutDlg.h"
#include "download/ComInterface.h"
#include "download/InfoReport.h"
#include "download/RichMessageDlg.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::download {

CDownloadMainDlg::CDownloadMainDlg(QWidget* parent, platform::Clock* clock)
    : CSoftwareDownloadDlg(parent, {IDD, kMainWindowTitle, 290, 206}),
      m_korva(clock),
      m_dialogs(this),
      m_panel(this) {
  MapCommand(IDC_IDENTIFY_HARDWARE, [this] { OnIdentifyHardware(); });
  MapCommand(IDC_SEARCH_CODECS, [this] { OnSearchCodecs(); });
  MapCommand(IDC_VIEW_INFO, [this] { OnViewInfo(); });
  MapCommand(KORVA_TG, [this] { OnKorvaTelegram(); });
  // Notifications are accepted here but need no action.
  MapCommand(KORVA_NOTIFY, [] {});
  MapCommand(COM_PORT, [this] { OnComPort(); });
  MapCommand(SYSTEM_PANEL, [this] { OnSystemPanel(); });
  MapCommand(BRING_WINDOW_TO_TOP, [this] { OnBringWindowToTop(); });
  MapCommand(INIT_KORVA_COMM, [this] { OnInitKorvaComm(); });
  MapCommand(ID_SHOW_ALL_SELECTIONS, [this] { OnShowAllSelections(); });
  m_korva.SetDialogs(&m_dialogs);
  m_korva.SetInterfaceName(kInterfaceName);
  // the device's telegrams and notifications come as posted commands to the endpoint;
  // other programs find the window by its title, as on the desktop of the original
  if (!m_endpoint.Create(kMainWindowTitle)) m_endpoint.Create();
  m_endpoint.OnMessage(platform::WM_COMMAND, [this](const platform::Message& m) -> platform::LRESULT {
    // The command id is the low word of wParam; the high word can carry a notification code and is
    // masked off.
    SendCommand(static_cast<int>(m.wParam & 0xFFFF));
    return 0;
  });
  m_endpoint.OnMessage(platform::WM_CLOSE, [this](const platform::Message&) -> platform::LRESULT {
    // A close request is ignored while a download runs, since ending the dialog would take the
    // link away from the worker.
    if (m_running == 0) EndDialog(platform::IDCANCEL);
    return 0;
  });
  m_endpoint.OnCommand(KORVA_TG, [this](const platform::Message&) -> platform::LRESULT {
    SendCommand(KORVA_TG);
    return 0;
  });
  for (uint32_t id : {KORVA_NOTIFY, BRING_WINDOW_TO_TOP, INIT_KORVA_COMM}) {
    // The id is captured by value because the handler runs long after the loop variable is gone.
    m_endpoint.OnCommand(id, [this, id](const platform::Message&) -> platform::LRESULT {
      SendCommand(static_cast<int>(id));
      return 0;
    });
  }
  m_endpoint.OnTimer(kPollTimer, [this] { OnPollTimer(); });
  setWindowIcon(QIcon::fromTheme("network-wired"));
}

CDownloadMainDlg::~CDownloadMainDlg() {
  // The order matters: the timer stops first so that no poll meets a closing link, the download is
  // joined before the link closes under it, and the text sink lets go of its edit before the
  // controls are destroyed.
  if (m_timerId) m_endpoint.KillTimer(m_timerId);
  m_korva.JoinDownload(5000);
  m_korva.TextSink().SetEdit(nullptr);
  m_korva.CloseLink(true);
  DestroyControls();
}

void CDownloadMainDlg::CreateControls(platform::DialogBuilder& b) {
  CSoftwareDownloadDlg::CreateControls(b);
  m_identify = b.PushButton(IDC_IDENTIFY_HARDWARE, "Identify Hardware", 240, 110, 45, 24);
  m_viewInfo = b.PushButton(IDC_VIEW_INFO, "View Info", 240, 140, 45, 24);
  m_searchCodecs = b.PushButton(IDC_SEARCH_CODECS, "Search Codecs", 240, 170, 45, 24);
  for (QPushButton* p : {m_identify, m_viewInfo, m_searchCodecs}) {
    p->setStyleSheet("text-align: center");
    // The line break splits a caption over two lines, so that "Identify Hardware" fits a button 45
    // units wide.
    p->setText(p->text().replace(' ', '\n'));
  }
}

void CDownloadMainDlg::BuildMenus() {
  // A second pass would add another menu bar and push the controls down again.
  if (m_menuBar) return;
  m_menuBar = new QMenuBar(this);
  m_systemPopup = m_menuBar->addMenu("System");
  QAction* port = m_systemPopup->addAction("COM Port");
  QAction* panel = m_systemPopup->addAction("System Panel");
  m_showAllAction = m_systemPopup->addAction("Show All Download Selections");
  m_showAllAction->setCheckable(true);
  connect(port, &QAction::triggered, this, [this] { SendCommand(COM_PORT); });
  connect(panel, &QAction::triggered, this, [this] { SendCommand(SYSTEM_PANEL); });
  connect(m_showAllAction, &QAction::triggered, this, [this] { SendCommand(ID_SHOW_ALL_SELECTIONS); });
  connect(m_systemPopup, &QMenu::aboutToShow, this, [this] { UpdateMenu(); });
  // the controls stand below the menu bar
  const int h = m_menuBar->sizeHint().height();
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Child dialogs and popups are windows of their own with screen positions, so only real
    // controls move. With a bar 24 pixels high, a control at y = 100 goes to 124 and the dialog
    // grows by 24.
    if (w == m_menuBar || w->isWindow()) continue;
    w->move(w->x(), w->y() + h);
  }
  setFixedSize(width(), height() + h);
  m_menuBar->setGeometry(0, 0, width(), h);

  // the window menu: a separator, "&COM Port", "&System Panel", and the About entry
  m_systemMenu = new QMenu(this);
  m_systemMenu->addSeparator();
  connect(m_systemMenu->addAction("&COM Port"), &QAction::triggered, this, [this] { OnSysCommand(COM_PORT); });
  connect(m_systemMenu->addAction("&System Panel"), &QAction::triggered, this,
          [this] { OnSysCommand(SYSTEM_PANEL); });
  if (std::string(kAboutMenuText).size() > 0) {
    m_systemMenu->addSeparator();
    connect(m_systemMenu->addAction(ToQString(kAboutMenuText)), &QAction::triggered, this,
            [this] { OnSysCommand(IDM_ABOUTBOX); });
  }
}

void CDownloadMainDlg::UpdateMenu() {
  // Qt flips a checkable action by itself on a click, so the mark is set again from m_showAll,
  // which holds the true state. setChecked does not emit triggered, so this cannot loop back into
  // the command.
  if (m_showAllAction) m_showAllAction->setChecked(m_showAll);
}

bool CDownloadMainDlg::OnInitDialog() {
  CSoftwareDownloadDlg::OnInitDialog();
  BuildMenus();
  m_wait.Create(this);
  // Both commands are posted, not called, so that OnInitDialog can return before the link set-up,
  // which may wait for the device, starts from the message loop.
  platform::PostMessage(m_endpoint.Handle(), platform::WM_COMMAND, BRING_WINDOW_TO_TOP, 0);
  platform::PostMessage(m_endpoint.Handle(), platform::WM_COMMAND, INIT_KORVA_COMM, 0);
  return true;
}

void CDownloadMainDlg::contextMenuEvent(QContextMenuEvent* event) {
  if (m_systemMenu) m_systemMenu->popup(event->globalPos());
}

void CDownloadMainDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::AltModifier) && m_systemMenu) {
    m_systemMenu->popup(mapToGlobal(QPoint(0, 0)));
    return;
  }
  CSoftwareDownloadDlg::keyPressEvent(event);
}

bool CDownloadMainDlg::OnSysCommand(int id) {
  // The low four bits of a system command id are reserved by Windows and are masked off, so
  // IDM_ABOUTBOX must have them clear to match.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about(this);
    about.DoModal();
    return true;
  }
  if (id == static_cast<int>(COM_PORT)) {
    OnComPort();
    return true;
  }
  if (id == static_cast<int>(SYSTEM_PANEL)) {
    OnSystemPanel();
    return true;
  }
  return false;
}

void CDownloadMainDlg::OnInitKorvaComm() {
  // 1. to 3.
  m_korva.SetInterfaceName(kInterfaceName);
  // The endpoint and its two message ids are handed over before OpenLink, so that telegrams have a
  // destination from the start.
  m_korva.ConnectInterface(m_endpoint.Handle(), KORVA_TG, KORVA_NOTIFY);
  m_panel.Attach(&m_korva);
  // 4., 5.
  if (!m_korva.OpenLink()) {
    // the message as it stands, and below it the port with its path and the system's reason
    const CComInterface* line = m_korva.Interface();
    const std::string problem = line ? line->OpenProblem() : std::string();
    platform::MessageBox(problem.empty() ? std::string(kPortNotOpenedText) : std::string(kPortNotOpenedText) + "\n\n" + problem,
                         "Error", platform::MB_OK);
  } else {
    AttachDevice(&m_korva);
    OnIdentifyHardware();
    // the default file of the kind for the model that the device reported
    SetDefaultFile();
  }
  // 6. to 8.
  FillKinds();
  // The poll starts even when the port did not open. An id of 0 marks a timer that could not be
  // set, and the destructor then has nothing to kill.
  m_timerId = m_endpoint.SetTimer(kPollTimer, kPollPeriodMs) ? kPollTimer : 0;
  platform::PostMessage(m_endpoint.Handle(), platform::WM_COMMAND, BRING_WINDOW_TO_TOP, 0);
}

void CDownloadMainDlg::OnBringWindowToTop() {
  raise();
  activateWindow();
}

void CDownloadMainDlg::OnKorvaTelegram() {
  // The state is read on both sides of ProcessReceived, because only the step from 0 to 1 calls
  // for an identification; telegrams on a link that is already up must not repeat it.
  const int before = m_korva.GetLinkState();
  m_korva.ProcessReceived();
  const int after = m_korva.GetLinkState();
  if (after == 1)
    m_wait.Hide();
  else
    m_wait.Show(kNoConnectionText);
  if (before == 0 && after == 1) OnIdentifyHardware();
}

void CDownloadMainDlg::OnPollTimer() {
  // Polls pause during a download so that their requests do not mix with its telegrams.
  if (m_running != 0) return;
  // A request that still waits to go out asks what this one would: while the device
  // takes no telegrams (each then takes its three attempts, longer than the period),
  // the poll adds none to the send queue.
  if (CComInterface* port = m_korva.Interface(); port && port->GetSendQueueCount() > 0) return;
  m_korva.RequestDeviceInfo(false);
}

void CDownloadMainDlg::OnComPort() {
  if (CComInterface* port = m_korva.Interface()) port->EditSettings(true);
  m_korva.RequestDeviceInfo(false);
}

void CDownloadMainDlg::OnSystemPanel() {
  if (!m_panel.IsWindowCreated()) m_panel.Attach(&m_korva);
  m_panel.show();
  m_panel.raise();
}

void CDownloadMainDlg::OnShowAllSelections() {
  m_showAll = !m_showAll;
  UpdateMenu();
  FillKinds();
}

void CDownloadMainDlg::OnIdentifyHardware() {
  // 1.; an identification that runs already (a link that came up while it waits) is not
  // started a second time
  if (m_running != 0 || m_identifying) return;
  // From here on the method must reach its end, where the flag is cleared and the wait window
  // hidden; an early return would block later identifications.
  m_identifying = true;
  // 2.
  m_wait.Show(kReadingDataText);
  bool identified = false;
  // 3.
  if (m_korva.RequestDeviceInfo(true, 6)) {
    if (m_korva.RequestCodecList(true, 6)) {
      // the queries go to the boards of the list as it stands; their answers fill the list
      for (CAudioCodecBoard& b : m_korva.BoardsCopy()) {
        b.RequestParameterList();
        b.RequestBoardInformation();
        b.RequestAnswer80();
        m_korva.WaitForReply(0, 1);
      }
      // Success means that the device information and the codec list were both answered; a board
      // that stays silent does not count as a failure.
      identified = true;
    }
    m_korva.RequestStatus(false);
  }
  // 4., 5.
  FillKinds();
  m_wait.Hide();
  m_identifying = false;
  // The warning is left out when a download has started in the meantime.
  if (!identified && m_running == 0)
    platform::MessageBox(kIdentifyFailedText, "Error", platform::MB_OK | platform::MB_ICONWARNING);
}

void CDownloadMainDlg::OnSearchCodecs() {
  m_korva.SendText("set cr", -1, 500);
  // The report opens only after a successful search, and after the identification, so that it
  // shows the data just read.
  if (m_korva.SearchSlaveUnits(true, 120, CQtDeviceDialogs::OwnerOf(this))) {
    OnIdentifyHardware();
    OnViewInfo();
  }
}

void CDownloadMainDlg::OnViewInfo() {
  CRichMessageDlg box(this);
  box.m_title = "Information";
  box.SetBody(BuildInfoReport(m_korva), true);
  box.AddButton(1, true, true, " Close ");
  box.Show();
}

void CDownloadMainDlg::EnableDeviceButtons(bool on) {
  for (QPushButton* p : {m_identify, m_viewInfo, m_searchCodecs})
    if (p) p->setEnabled(on);
}

void CDownloadMainDlg::OnProgress(const DownloadProgress& p) {
  CSoftwareDownloadDlg::OnProgress(p);
  // Each report sets the buttons anew, so the final one with running = 0 releases them.
  EnableDeviceButtons(p.running == 0);
}

}  // namespace vyd::download
