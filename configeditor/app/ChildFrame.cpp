/*
 * Builds the window around one configuration document and sees that the core gets at most one
 * answer for it, by Export or Cancel. The mode picks the upper pane once, in the constructor; the
 * work view below it reaches the frame through the callbacks in m_Frame. Export and Cancel test
 * m_bReady, m_bClosed and m_bAnswered, then whether a view still runs a command. If one does, the
 * request is kept in m_Pending and taken up again from the event loop once the views report their
 * commands done. Close runs m_Close once, and the frame's owner may replace that function.
 */
#include "configeditor/app/ChildFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <initializer_list>
#include <sstream>

#include "configeditor/IdPools.h"
#include "configeditor/app/MainFrame.h"
#include "configeditor/app/VYD_GUIApp.h"
#include "configeditor/ui/InfoView.h"
#include "configeditor/ui/InfoViewShow.h"
#include "configeditor/ui/WorkView.h"
#include "platform/Log.h"
#include "platform/MessageService.h"

namespace vyd::configeditor {

CChildFrame::CChildFrame(CVYD_GUIApp& app, std::unique_ptr<CVYD_GUIDoc> doc, QWidget* parent)
    : QWidget(parent), m_App(app), m_pDoc(std::move(doc)) {
  setWindowTitle(kEditorTitle);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_pToolBar = new QToolBar(this);
  m_pToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QAction* spp = m_pToolBar->addAction(EditorIcon(168), "Service Provider Profile");
  spp->setStatusTip("Shows SPP !");
  spp->setToolTip("Shows SPP !");
  QAction* exp = m_pToolBar->addAction(EditorIcon(172), "Export");
  exp->setStatusTip("Transfers MCI-Config to Mavrok !");
  exp->setToolTip(exp->statusTip());
  QAction* cancel = m_pToolBar->addAction(EditorIcon(174), "Cancel");
  cancel->setStatusTip("Cancels prepared MCI-Config and goes back to Mavrok !");
  cancel->setToolTip(cancel->statusTip());
  connect(spp, &QAction::triggered, this, [this] { OnShowProfile(); });
  connect(exp, &QAction::triggered, this, [this] { OnExport(); });
  connect(cancel, &QAction::triggered, this, [this] { OnCancel(); });
  const bool show = m_App.GetMode() == kModeShow;
  cancel->setVisible(!show);
  layout->addWidget(m_pToolBar);

  m_pSplitter = new CSplitter(Qt::Vertical, this);
  m_pWork = new CSplitter_WorkView(*m_pDoc);
  if (show) {
    m_pShow = new CSplitter_InfoViewShow(*m_pDoc);
    m_pShow->OnInitialUpdate();
    m_pUpper = m_pShow;
    m_pPanels = m_pShow;
  } else {
    m_pInfo = new CSplitter_InfoView(*m_pDoc);
    m_pInfo->OnInitialUpdate();
    m_pUpper = m_pInfo;
    m_pPanels = m_pInfo;
  }
  m_pSplitter->addWidget(m_pUpper);
  m_pSplitter->addWidget(m_pWork);
  // The callbacks are in place before OnInitialUpdate, so the view can already set the title, lock
  // the frame or close it from there.
  m_pWork->m_Frame.setTitle = [this](const std::string& title) { setWindowTitle(QString::fromStdString(title)); };
  m_pWork->m_Frame.enable = [this](bool on) { setEnabled(on); };
  m_pWork->m_Frame.close = [this] { Close(); };
  m_pWork->OnInitialUpdate();
  // The upper pane as high as its groups, so that it needs no scrolling.
  m_pUpper->setMinimumSize(m_pUpper->childrenRect().bottomRight().x() + 8,
                           m_pUpper->childrenRect().bottomRight().y() + 8);
  m_pWork->setMinimumSize(m_pWork->childrenRect().bottomRight().x() + 8,
                          m_pWork->childrenRect().bottomRight().y() + 8);
  // The upper pane keeps the height of its groups; the work view takes the rest.
  m_pUpper->setMaximumHeight(m_pUpper->minimumHeight());
  m_pSplitter->setStretchFactor(0, 0);
  m_pSplitter->setStretchFactor(1, 1);
  layout->addWidget(m_pSplitter, 1);

  m_pStatus = new QStatusBar(this);
  m_pModePane = new QLabel(this);
  m_pModePane->setFixedWidth(50);
  m_pStatus->addPermanentWidget(m_pModePane);
  layout->addWidget(m_pStatus);
  for (platform::DialogHost* view : std::initializer_list<platform::DialogHost*>{m_pWork, m_pInfo, m_pShow})
    if (view) view->SetCommandsDone([this] {
        // The call is queued, not direct, so that the command's own call stack has unwound before
        // an Export or a close may destroy the view it ran in.
        if (m_Pending != Pending::kNothing)
          QMetaObject::invokeMethod(this, [this] { RunPending(); }, Qt::QueuedConnection);
      });
  // Default way to close: a frame that is its own window deletes itself later from the event loop,
  // an embedded one asks its parent widget to close. CMainFrame::AddChildFrame puts its own
  // function here.
  m_Close = [this] {
    if (window() == this)
      deleteLater();
    else if (parentWidget())
      parentWidget()->close();
  };
}

// Members are destroyed before the QWidget base deletes its children, so without this explicit
// delete the views would outlive the m_pDoc they were built on.
CChildFrame::~CChildFrame() {
  // The views go before the document they show.
  delete m_pSplitter;
  m_pSplitter = nullptr;
}

void CChildFrame::Prepare() { m_pModePane->setText(QString::fromStdString(m_App.GetMode())); }

std::string CChildFrame::StatusMode() const { return m_pModePane->text().toStdString(); }

bool CChildFrame::CommandRunning() const {
  for (const platform::DialogHost* view : std::initializer_list<const platform::DialogHost*>{m_pWork, m_pInfo, m_pShow})
    if (view && view->CommandsRunning() > 0) return true;
  return false;
}

void CChildFrame::Defer(Pending what) {
  // the first of them counts: an Export or Cancel closes the frame itself
  if (m_Pending == Pending::kNothing) m_Pending = what;
  platform::LogLine(platform::LogLevel::Info, "configuration editor: a command still runs; the frame's " +
                                                  std::string(what == Pending::kExport   ? "Export"
                                                              : what == Pending::kCancel ? "Cancel"
                                                                                         : "close") +
                                                  " follows when it has returned");
}

void CChildFrame::RunPending() {
  if (CommandRunning()) return;  // another command began meanwhile: it ends the wait again
  const Pending what = m_Pending;
  // Cleared before the call below, so that a request deferred anew during it is not wiped out, and
  // a second queued call finds kNothing.
  m_Pending = Pending::kNothing;
  switch (what) {
    case Pending::kExport:
      OnExport();
      break;
    case Pending::kCancel:
      OnCancel();
      break;
    case Pending::kClose:
      Close();
      break;
    case Pending::kNothing:
      break;
  }
}

void CChildFrame::Close() {
  if (m_bClosed) return;
  if (CommandRunning()) {
    Defer(Pending::kClose);
    return;
  }
  // Set before m_Close runs, since closing the window can lead back here; the second entry then
  // returns at once.
  m_bClosed = true;
  if (m_Close) m_Close();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  // a close of the window (its sub-window, the main frame) under a running command waits
  if (CommandRunning()) {
    event->ignore();
    Defer(Pending::kClose);
    return;
  }
  QWidget::closeEvent(event);
}

// Sorts the lines kept into a normal and an extended list, then joins them with the marker
// between. With nothing blocked the block goes back unchanged, byte for byte; otherwise each
// normal line ends in a newline and the last extended one does not.
std::string CChildFrame::FilterLabelBlock(const std::string& block, bool programmeBlocked, bool dataBlocked) {
  if (!programmeBlocked && !dataBlocked) return block;
  std::vector<std::string> normal, extended;
  bool inExtended = false;
  std::istringstream in(block);
  std::string line;
  while (std::getline(in, line)) {
    // The carriage return is dropped only for comparing; the line itself is exported with it.
    std::string bare = line;
    if (!bare.empty() && bare.back() == '\r') bare.pop_back();
    if (bare == kExtLabelMarker) {
      inExtended = true;
      continue;
    }
    // The kind letters of the line: 'S' or 'C', then 'P' or 'D'.
    std::istringstream words(bare);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    bool drop = false;
    // The search starts at the second word and the first matching pair decides, so an "S P" inside
    // a later label text has no say. With programmes blocked, a line with the words "12 S P" is
    // dropped, while "12 C P" stays because only 'S' lines are filtered.
    for (size_t i = 1; i + 1 < w.size(); ++i) {
      if ((w[i] == "S" || w[i] == "C") && (w[i + 1] == "P" || w[i + 1] == "D")) {
        drop = w[i] == "S" && ((w[i + 1] == "P" && programmeBlocked) || (w[i + 1] == "D" && dataBlocked));
        break;
      }
    }
    if (!drop) (inExtended ? extended : normal).push_back(line);
  }
  std::string out;
  for (const std::string& l : normal) out += l + "\n";
  if (!extended.empty()) {
    out += std::string(kExtLabelMarker) + "\n";
    for (size_t i = 0; i < extended.size(); ++i) out += extended[i] + (i + 1 < extended.size() ? "\n" : "");
  }
  return out;
}

void CChildFrame::OnExport() {
  // A configuration is answered once: a command still queued for a closed frame (or one
  // served while the answer travels) is dropped.
  if (!m_bReady || m_bClosed || m_bAnswered) return;
  if (CommandRunning()) {
    Defer(Pending::kExport);
    return;
  }
  CVYD_GUIApp::EnableMainProgram(true);
  std::string labels = m_pDoc->GetLabelBlock();
  if (m_App.GetMode() != kModeShow) {
    // A failed check leaves m_bAnswered false, so the user can correct the entries and export
    // again.
    if (!m_pWork->CheckBeforeExport()) return;
    const uint32_t blocked = FigBlockLow(m_pDoc->m_pProfile.get(), 1);
    // Bit 1 blocks the programme labels and bit 5 the data labels: 0x22 blocks both, 0x20 only the
    // data ones.
    const bool programme = (blocked & 0x02) != 0;
    const bool data = (blocked & 0x20) != 0;
    if (programme) platform::AfxMessageBox(kProgramLabelsBlocked);
    if (data) platform::AfxMessageBox(kDataLabelsBlocked);
    // What the messages say: the blocked kind's service labels are not exported.
    labels = FilterLabelBlock(labels, programme, data);
  }
  // Set before the sending, because commands may be served while it runs and must not answer a
  // second time.
  m_bAnswered = true;
  m_App.SendConfigToCore(m_pDoc->GetName(), m_pDoc->GetMCIText(), labels);
  Close();
}

void CChildFrame::OnCancel() {
  if (!m_bReady || m_bClosed || m_bAnswered) return;
  if (CommandRunning()) {
    Defer(Pending::kCancel);
    return;
  }
  CVYD_GUIApp::EnableMainProgram(true);
  const std::string mode = m_App.GetMode();
  if (mode == kModeShow) {
    if (m_App.MainFrame()) m_App.MainFrame()->hide();
    Close();
    return;
  }
  if (mode != kModeModify && mode != kModeDefine) return;
  if (platform::AfxMessageBox(kReallyCancel, platform::MB_YESNO) != platform::IDYES) return;
  // The question box serves events while it is open, so an Export may have answered in the
  // meantime.
  if (m_bAnswered) return;
  m_bAnswered = true;
  m_App.CancelConfigToCore(m_pDoc->GetName());
  Close();
}

void CChildFrame::OnShowProfile() {
  if (!m_pKestrin || !m_pDoc->m_pTavrin) return;
  uint16_t nchan = 0, nscomp = 0, nfcomp = 0;
  uint32_t nd = 0, np = 0;
  m_pDoc->m_pSubChannels->get_NChan(&nchan);
  m_pDoc->m_pServices->get_NDServ(&nd);
  m_pDoc->m_pServices->get_NPServ(&np);
  m_pDoc->m_pComponents->get_NSComp(&nscomp);
  m_pDoc->m_pComponents->get_NFComp(&nfcomp);
  // The service counts are cut to their low 16 bits: 0x10002 would be passed as 2.
  m_pKestrin->ShowProfile_Usage(m_pDoc->m_pProfile, nchan, nd & 0xFFFF, np & 0xFFFF, nscomp, nfcomp);
}

}  // namespace vyd::configeditor
