/*
 * Carries out the operator's scheduler commands on an engine that belongs to the configuration
 * document, and mirrors the running state in the tray icon, the File menu and the views. Commands
 * enter through OnCommand; apart from the link command, their handlers do nothing until a
 * configuration document is linked. Once linked, they call the engine and redraw the views where
 * the list may have changed. Unlink has to run while the configuration document still exists,
 * because it writes into it. The current profile's name and the items of a consistency problem are
 * read under that document's m_cs.
 */
#include "mainprogram/ui/scheduler/SchedulerDoc.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

#include <ctime>
#include <mutex>

#include "common/Format.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/dialogs/ButtonMessageBox.h"
#include "mainprogram/ui/scheduler/SchedulerFrame.h"
#include "mainprogram/ui/scheduler/SchedulerView.h"
#include "mainprogram/ui/shell/MavrokApp.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/TrayIcon.h"

namespace vyd::mainprogram {
namespace {

// "%H:%M:%S" of an item's next start from the present moment.
std::string StartText(const CSchedulerData& item, std::time_t now) {
  // The start is reckoned from the caller's now and shown in local time. The date is dropped, so
  // starts on different days can give the same text.
  const std::time_t start = item.GetNextStartTime(now, false);
  std::tm tm{};
  localtime_r(&start, &tm);
  char text[16] = {};
  std::strftime(text, sizeof text, "%H:%M:%S", &tm);
  return text;
}

}  // namespace

// An id other than IDI_SCHEDULER_RUNNING gives the grey face.
QIcon SchedulerIcon(int id) {
  // a clock face: green while the scheduler runs, grey while it is stopped
  QPixmap pixmap(16, 16);
  // A new QPixmap has undefined contents, so it is cleared before the disc is drawn.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(id == IDI_SCHEDULER_RUNNING ? QColor(0x20, 0xB0, 0x20) : QColor(0x90, 0x90, 0x90));
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setPen(QPen(Qt::white, 1.5));
  p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
  p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
  return QIcon(pixmap);
}

CSchedulerDoc::CSchedulerDoc(Context context) : m_context(std::move(context)) {}

CSchedulerDoc::~CSchedulerDoc() { Unlink(); }

// Clears the back pointer only if it still names this document, so a scheduler document linked
// later keeps its registration. Calling it twice does no harm, as the second call finds no main
// document.
void CSchedulerDoc::Unlink() {
  if (m_pMainDoc && m_pMainDoc->m_pSchedulerDoc == this) m_pMainDoc->m_pSchedulerDoc = nullptr;
  m_pMainDoc = nullptr;
  m_pMainWnd = nullptr;
}

std::time_t CSchedulerDoc::Now() const {
  platform::Clock& clock = m_context.clock ? *m_context.clock : platform::DefaultClock();
  return clock.UnixTime();
}

// Without a linked document the state is 0, the value OnCancelNextItem takes as no reconfiguration
// under way.
uint8_t CSchedulerDoc::ReconfigState() const { return m_pMainDoc ? m_pMainDoc->m_nReconfigState.load() : 0; }

bool CSchedulerDoc::OnNewDocument() {
  // the framework's step: a new, empty document (the list itself is the engine's)
  m_strFileName.clear();
  const bool tray = m_context.trayAvailable ? m_context.trayAvailable() : platform::TrayIcon::Available();
  m_nTrayIcon = IDI_SCHEDULER_STOPPED;
  m_strTrayTip.clear();
  if (!tray) {
    platform::LogLine(platform::LogLevel::Warning, kNoTrayLogLine);
    return true;
  }
  m_tray = std::make_unique<platform::TrayIcon>();
  m_tray->SetIcon(SchedulerIcon(IDI_SCHEDULER_STOPPED));
  m_tray->SetToolTip("");
  if (!m_tray->Show()) {
    // An icon that could not be shown is dropped, so that UpdateTrayIcon later finds no tray and
    // only records the id and tooltip.
    m_tray.reset();
    platform::LogLine(platform::LogLevel::Warning, kNoTrayLogLine);
    return true;
  }
  UpdateTrayIcon();
  return true;
}

void CSchedulerDoc::UpdateTrayIcon() {
  m_nTrayIcon = m_bRunning ? IDI_SCHEDULER_RUNNING : IDI_SCHEDULER_STOPPED;
  m_strTrayTip = m_bRunning ? kMsgSchedulerRunning : kMsgSchedulerStopped;
  if (!m_tray) return;
  m_tray->SetIcon(SchedulerIcon(m_nTrayIcon));
  m_tray->SetToolTip(m_strTrayTip);
}

// Functions given in the context take precedence over the application object. If the application's
// configuration document is of another type, dynamic_cast gives null and the scheduler document
// stays unlinked.
void CSchedulerDoc::OnLinkMainDocument() {
  CMavrokDoc* doc = nullptr;
  IFrameWindow* frame = nullptr;
  if (m_context.mainDocument) {
    doc = m_context.mainDocument();
  } else if (CMavrokApp* app = CMavrokApp::Current()) {
    doc = dynamic_cast<CMavrokDoc*>(app->ConfigDocument());
  }
  if (m_context.mainFrame) {
    frame = m_context.mainFrame();
  } else if (CMavrokApp* app = CMavrokApp::Current()) {
    frame = app->MainFrame() ? app->MainFrame() : app->MainWindow();
  }
  LinkMainDocument(doc, frame);
}

void CSchedulerDoc::LinkMainDocument(CMavrokDoc* doc, IFrameWindow* mainFrame) {
  m_pMainDoc = doc;
  m_pMainWnd = mainFrame;
  if (m_pMainDoc) {
    m_pMainDoc->m_pSchedulerDoc = this;
    // an engine that started before the link (an immediate reconfiguration of the start-up)
    // is shown as running
    if (m_pMainDoc->m_scheduler.IsRunning() && !m_bRunning) {
      // The flag is set directly because SetRunning would call the engine's Start again and send
      // the Ferrow notice.
      m_bRunning = true;
      if (m_frame) m_frame->EnableFileMenu(false);
      UpdateTrayIcon();
    }
  }
  UpdateAllViews();
}

void CSchedulerDoc::LogProtocol(const char* text) {
  if (!m_pMainDoc || !m_pMainDoc->m_log.IsOn()) return;
  m_pMainDoc->m_log.Write("INF", kSourceMK, text);
  m_pMainDoc->m_log.Flush();
}

void CSchedulerDoc::SendFerrowNotice() {
  if (m_pMainDoc && m_pMainDoc->m_context.ferrow) m_pMainDoc->m_context.ferrow->Send(kFerrowSchedulerNotice);
}

// Drives the engine first and then brings flag, File menu and icon into line with it. Without a
// linked document it returns early, so the flag cannot say running while there is no engine.
void CSchedulerDoc::SetRunning(bool run, bool selectNext) {
  if (!m_pMainDoc) return;
  if (run) {
    LogProtocol("Scheduler started");
    std::string current;
    {
      // The name is copied under the lock, which is released again before Start is called.
      std::lock_guard<std::recursive_mutex> g(m_pMainDoc->m_cs);
      current = m_pMainDoc->m_cfgCurrent.GetName();
    }
    m_pMainDoc->m_scheduler.Start(selectNext, current);
    SendFerrowNotice();
  } else {
    LogProtocol("Scheduler stopped");
    m_pMainDoc->m_scheduler.Stop();
    UpdateAllViews();
  }
  m_bRunning = run;
  if (m_frame) m_frame->EnableFileMenu(!run);
  UpdateTrayIcon();
}

// There are two ways to cancel. With a reconfiguration state other than 0 only the cancel event is
// set, and the running reconfiguration has to react to it. With state 0 the engine is told to
// select again, with the cancelled state passed along.
void CSchedulerDoc::OnCancelNextItem() {
  if (!m_pMainDoc) return;
  LogProtocol("Request cancel of pending reconfiguration (1)");
  if (m_pMainDoc->m_nReconfigState.load() != 0) {
    // a reconfiguration is under way: it cancels itself
    m_pMainDoc->m_evCancel.Set();
    return;
  }
  m_pMainDoc->m_scheduler.SelectNextItem(false, kStateCancelledBySP);
  UpdateAllViews();
}

// The arguments must keep the order and types that the placeholders of the string resources
// expect. Both start times are reckoned from one now, so they can be compared. For too many FIG
// files the last number is the excess: with a capacity of 10 and items of 6 and 7 files it is 6 +
// 7 - 10 = 3. Another kind gives an empty text, for which OnCheckConsistency shows no box.
std::string CSchedulerDoc::FormatConsistencyMessage(uint8_t kind, const CSchedulerData& first,
                                                    const CSchedulerData& second, int value, int capacity) const {
  const std::time_t now = Now();
  const std::string a = first.GetItemName(), b = second.GetItemName();
  const std::string ta = StartText(first, now), tb = StartText(second, now);
  switch (kind) {
    case CScheduler::kSameStart:
      return vyd::Format(LoadMavrokString(IDS_SCHEDULER_SAME_TIME).value_or("").c_str(), a.c_str(), ta.c_str(),
                         b.c_str());
    case CScheduler::kTooClose:
      return vyd::Format(LoadMavrokString(IDS_SCHEDULER_TOO_CLOSE).value_or("").c_str(), a.c_str(), ta.c_str(),
                         b.c_str(), tb.c_str(), value);
    case CScheduler::kTooManyFigFiles: {
      const int na = static_cast<int>(first.GetFigFiles().size());
      const int nb = static_cast<int>(second.GetFigFiles().size());
      return vyd::Format(LoadMavrokString(IDS_SCHEDULER_FIG_FILES).value_or("").c_str(), capacity, a.c_str(),
                         ta.c_str(), na, b.c_str(), tb.c_str(), nb, na + nb - capacity);
    }
    default:
      return {};
  }
}

void CSchedulerDoc::OnCheckConsistency() {
  if (!m_pMainDoc) return;
  const int capacity = m_pMainDoc->m_ffMap.GetCapacity();
  CScheduler::Position first = nullptr, second = nullptr;
  uint8_t kind = CScheduler::kConsistent;
  int value = 0;
  std::string text;
  {
    // first and second point to items of the engine's list, so the text is made while the lock is
    // held. The lock ends before the modal box opens; otherwise other users of m_cs would wait
    // until the operator answers.
    std::lock_guard<std::recursive_mutex> g(m_pMainDoc->m_cs);
    if (m_pMainDoc->m_scheduler.CheckConsistency(capacity, first, second, kind, value) || !first || !second) return;
    text = FormatConsistencyMessage(kind, *first, *second, value, capacity);
  }
  if (text.empty()) return;
  if (m_context.showRichBox) {
    m_context.showRichBox(kConsistencyTitle, text);
    return;
  }
  CButtonMessageBox box(m_frame);
  box.SetTitle(kConsistencyTitle);
  box.SetRichText(true);
  box.SetMessageText(text);
  box.SetIcon(IDI_EXCLAMATION);
  box.AddButton(platform::IDOK, true, true, " OK ");
  box.DoModal();
}

// An empty optional means that no file was chosen, and the callers then leave everything
// unchanged.
std::optional<std::string> CSchedulerDoc::AskFile(bool open, const std::string& initialName) {
  platform::FileDialogRequest request;
  request.open = open;
  request.defaultExt = "SCL";
  request.filter = kSchedulerFilter;
  request.initialName = initialName;
  if (m_context.runFileDialog) return m_context.runFileDialog(request);
  return platform::RunFileDialog(m_frame, request);
}

void CSchedulerDoc::OnFileNew() {
  // The running check is repeated here because the handler is public and can be called without
  // passing the enabling rules.
  if (!m_pMainDoc || m_bRunning) return;
  m_pMainDoc->m_scheduler.Clear();
  UpdateAllViews();
}

void CSchedulerDoc::OnFileOpen() {
  if (!m_pMainDoc || m_bRunning) return;
  const std::optional<std::string> path = AskFile(true, "");
  if (!path) return;
  m_pMainDoc->m_scheduler.Load(*path);
  SendFerrowNotice();
  UpdateAllViews();
}

// Writes to the remembered name, or asks when there is none. Only Save As sets that name, so after
// Open a plain Save still asks.
void CSchedulerDoc::OnFileSave() {
  if (!m_pMainDoc) return;
  std::string path = m_strFileName;
  if (path.empty()) {
    const std::optional<std::string> chosen = AskFile(false, "");
    if (!chosen) return;
    path = *chosen;  // not remembered
  }
  m_pMainDoc->m_scheduler.Save(path);
}

void CSchedulerDoc::OnFileSaveAs() {
  if (!m_pMainDoc) return;
  const std::optional<std::string> chosen = AskFile(false, m_strFileName);
  if (!chosen) return;
  // The name is stored first, so that OnFileSave finds it and does not ask a second time.
  m_strFileName = *chosen;
  OnFileSave();
}

void CSchedulerDoc::OnConvertToCurrentProfile() {
  if (!m_pMainDoc) return;
  m_pMainDoc->ConvertSchedulerList(false);
  UpdateAllViews();
}

// The list holds plain pointers and owns nothing; a view has to be removed before it is destroyed.
void CSchedulerDoc::AddView(CSchedulerView* view) {
  if (view) m_views.push_back(view);
}

void CSchedulerDoc::RemoveView(CSchedulerView* view) { std::erase(m_views, view); }

void CSchedulerDoc::UpdateAllViews() {
  // A view must not add or remove views from its OnUpdate, since that would invalidate this loop's
  // iterators.
  for (CSchedulerView* v : m_views) v->OnUpdate();
}

void CSchedulerDoc::ReselectNextItem() {
  if (CSchedulerView* view = FirstView()) view->ReselectNextItem();
}

// True means the id belongs to the document, even if the handler had nothing to do. Start, Stop,
// Add and Delete have enabling rules below but no case here, so they return false.
bool CSchedulerDoc::OnCommand(int id) {
  switch (id) {
    case ID_SCL_NEW: OnFileNew(); return true;
    case ID_SCL_OPEN: OnFileOpen(); return true;
    case ID_SCL_SAVE: OnFileSave(); return true;
    case ID_SCL_SAVE_AS: OnFileSaveAs(); return true;
    case ID_SCL_CONVERT: OnConvertToCurrentProfile(); return true;
    case IDC_SCL_CANCEL: OnCancelNextItem(); return true;
    case IDC_SCL_SET_TIMES:
    case ID_SCL_REDRAW:
      if (m_pMainDoc) UpdateAllViews();
      return true;
    case IDC_SCL_CHECK: OnCheckConsistency(); return true;
    case ID_SCL_UPDATE_ALL:
      if (!m_pMainDoc) return true;
      UpdateAllViews();
      if (m_pMainDoc->m_context.views) m_pMainDoc->m_context.views->UpdateStatusPanel();
      return true;
    case ID_SCL_LINK: OnLinkMainDocument(); return true;
    default: return false;
  }
}

// An empty result differs from false: the frame lets such a command through and leaves its
// controls as they are. Stop and cancel are blocked once the reconfiguration state passes 2; a
// running scheduler in state 2 can still be stopped, in state 3 it cannot.
std::optional<bool> CSchedulerDoc::IsCommandEnabled(int id) const {
  const uint8_t state = ReconfigState();
  switch (id) {
    case ID_SCL_NEW:
    case ID_SCL_OPEN:
    case ID_SCL_START:
      return !m_bRunning;
    case ID_SCL_STOP:
      return m_bRunning && state <= 2;
    case IDC_SCL_CANCEL:
      return m_bNextItemSelected && state <= 2;
    case ID_SCL_SAVE:
    case ID_SCL_SAVE_AS:
    case ID_SCL_CONVERT:
    case ID_SCL_ADD:
    case ID_SCL_DELETE:
    case IDC_SCL_SET_TIMES:
    case IDC_SCL_CHECK:
      return true;
    default:
      return std::nullopt;
  }
}

}  // namespace vyd::mainprogram
