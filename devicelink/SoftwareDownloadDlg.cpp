/*
 * Shows a modal dialog that runs one software download at a time on a worker thread and displays
 * its progress. The worker gets the handle of m_Window and reports through its messages: progress,
 * lines for the list, and message boxes whose answer goes back to it. The progress messages also
 * carry the busy state, which enables the buttons and decides whether the dialog may close. In the
 * other direction, the shared m_Cancel object tells the worker to stop. Idle is reported before
 * the thread has ended, so a new start and closing both pass through FinishWorker first.
 */
#include "devicelink/SoftwareDownloadDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "common/Format.h"
#include "common/QtText.h"
#include "devicelink/ItemDataComboBox.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::devicelink {
namespace {

using platform::LogLevel;

// These ids tie the parts together: CreateControls gives them to the controls, and the command
// mapping and DoDataExchange find the controls by them.
constexpr int kKindList = 1013;
constexpr int kFileName = 1005;
constexpr int kBrowse = 1040;
constexpr int kStart = 1001;
constexpr int kCancel = 1008;
constexpr int kCrcErrors = 1007;
constexpr int kProgramLabel = 1012;
constexpr int kProgramBar = 1002;
constexpr int kDataLabel = 1010;
constexpr int kDataBar = 1003;
constexpr int kEpromLabel = 1000;
constexpr int kEpromBar = 1004;
constexpr int kMessages = 1009;
// The Close button carries the standard cancel id, so it arrives in OnCancel just as Esc does and
// meets the same busy check.
constexpr int kClose = platform::IDCANCEL;
constexpr int kUpdate = 1006;
constexpr int kNotifyMsg = 1011;
constexpr int kIdentify = 1014;

// How long a new Start waits for the end of a worker that has reported idle already.
constexpr uint32_t kWorkerEndWaitMs = 30000;

// An empty label means that the kind has no such part, and OnSelChangeKind hides the bar that goes
// with it. The QIB entry has to stay first, as KindOf falls back to it. Its audio type of -1 is
// not used, because OnStart sends QIB down a separate path.
constexpr DownloadKind kKinds[] = {
    {"QIB Software", kKindQib, -1, "pb", "qib_", "QIB Files|*.pb;*.?pb|All Files (*.*)|*.*||", "Program :", "Data :",
     "Eprom :"},
    {"Audio Codec Software", kKindAudioCodec, 0, "0", "la_v", "Codec Files|*.0|All Files|*.*||", "Decoder :",
     "Encoder :", "Controller :"},
    {"Audio Decoder Software", kKindAudioDecoder, 1, "4", "dc_v", "Decoder Files|*.4|All Files|*.*||", "Decoder :", "",
     "Controller :"},
    {"Audio Encoder Software", kKindAudioEncoder, 2, "0", "le_v", "Encoder Files|*.0|All Files|*.*||", "",
     "Encoder :", "Controller :"},
};

}  // namespace

const DownloadKind* DownloadKinds(size_t* count) {
  if (count) *count = std::size(kKinds);
  return kKinds;
}

// An unknown kind gives the first entry, so callers can use the reference without a check.
const DownloadKind& KindOf(int kind) {
  for (const DownloadKind& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[0];
}

// The cancel object is held by a shared pointer that is also handed to the worker, so both sides
// use the same flag and event. The link may be null; Start and Cancel then do nothing.
CSoftwareDownloadDlg::CSoftwareDownloadDlg(CDownloadLink* link, QWidget* parent)
    : platform::Dialog({kTemplateId, "Software Download", 290, 212}, parent),
      m_Link(link),
      m_Cancel(std::make_shared<DownloadCancel>()) {
  MapNotify(kKindList, platform::CBN_SELCHANGE, [this] { OnSelChangeKind(); });
  MapCommand(kBrowse, [this] { OnBrowse(); });
  MapCommand(kStart, [this] { OnStart(); });
  MapCommand(kCancel, [this] { OnCancelDownload(); });
  MapCommand(kUpdate, [] {});  // the hidden "update" button does nothing
  m_Window.OnMessage(platform::WM_COPYDATA, [this](const platform::Message& m) { return OnCopyData(m); });
  m_Window.OnMessage(WM_DOWNLOAD_LIST, [this](const platform::Message& m) { return OnList(m); });
  m_Window.OnMessage(WM_DOWNLOAD_BOX, [this](const platform::Message& m) { return OnBox(m); });
}

CSoftwareDownloadDlg::~CSoftwareDownloadDlg() {
  // The worker goes first: its messages are handled by functions that touch the controls destroyed
  // next.
  StopWorker();
  DestroyControls();
}

void CSoftwareDownloadDlg::StopWorker() {
  if (!m_Thread) return;
  if (m_Thread->Running()) {
    // Only when the dialog goes by other means than its buttons (Close is refused while
    // busy): the run ends at its next look at the flag; its calls find no window now.
    m_Cancel->Flag.store(1);
    m_Cancel->Event.Set();
  }
  // The window is destroyed before the join. A worker waiting for an answer from this window could
  // not end while this thread sat in the join.
  m_Window.Destroy();
  m_Thread.reset();  // joins
}

bool CSoftwareDownloadDlg::WorkerRunning() const { return m_Thread && m_Thread->Running(); }

// A run that has ended but was not yet collected by FinishWorker gives its own result. While a run
// is going, the value is that of the run before it.
int CSoftwareDownloadDlg::LastResult() const {
  if (m_Thread && !m_Thread->Running()) return m_Thread->Result();
  return m_LastResult;
}

void CSoftwareDownloadDlg::CreateControls(platform::DialogBuilder& b) {
  m_Kind = b.Control(new CItemDataComboBox(b.Dialog()), kKindList, 7, 7, 160, 12, platform::WS_TABSTOP);
  // Qt emits activated for a choice by the user, not for one made in code. That is why
  // OnInitDialog calls OnSelChangeKind itself after selecting the first kind.
  connect(m_Kind, &QComboBox::activated, this, [this] { SendCommand(kKindList, platform::CBN_SELCHANGE); });
  b.Edit(kFileName, 7, 25, 215, 13, platform::ES_AUTOHSCROLL | platform::ES_READONLY);
  b.PushButton(kBrowse, "Browse", 228, 24, 55, 14);
  b.Text("Program :", 7, 48, 45, 8, platform::SS_LEFT, kProgramLabel);
  m_ProgramBar = b.Control(new QProgressBar(b.Dialog()), kProgramBar, 55, 46, 167, 12);
  b.Text("Data :", 7, 65, 45, 8, platform::SS_LEFT, kDataLabel);
  m_DataBar = b.Control(new QProgressBar(b.Dialog()), kDataBar, 55, 63, 167, 12);
  b.Text("Eprom :", 7, 82, 45, 8, platform::SS_LEFT, kEpromLabel);
  m_EpromBar = b.Control(new QProgressBar(b.Dialog()), kEpromBar, 55, 80, 167, 12);
  b.Text("CRC Errors :", 7, 100, 45, 8);
  b.Edit(kCrcErrors, 55, 98, 40, 13, platform::ES_AUTOHSCROLL | platform::ES_READONLY);
  m_List = b.Control(new QListWidget(b.Dialog()), kMessages, 7, 118, 215, 87, platform::WS_TABSTOP);
  m_List->setSelectionMode(QAbstractItemView::NoSelection);
  m_List->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_Start = b.PushButton(kStart, "Start", 228, 45, 55, 14);
  // Cancel starts disabled; the first progress message that says busy enables it.
  m_CancelButton = b.PushButton(kCancel, "Cancel", 228, 63, 55, 14, false, platform::WS_DISABLED);
  b.PushButton(kUpdate, "update", 228, 118, 55, 14, false, platform::WS_DISABLED)->setVisible(false);
  b.PushButton(kNotifyMsg, "Notify Msg", 228, 136, 55, 14, false, platform::WS_DISABLED)->setVisible(false);
  b.PushButton(kIdentify, "Identify Hardware", 228, 154, 55, 14)->setVisible(false);
  m_Close = b.PushButton(kClose, "Close", 228, 191, 55, 14);
  for (QProgressBar* bar : {m_ProgramBar, m_DataBar, m_EpromBar}) bar->setTextVisible(false);
  // The template has no default button: Enter presses none (Qt would make the first
  // button, Browse, the default and open the file dialog during a run).
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
}

// One list serves both directions: UpdateData(true) reads the controls into the members and
// UpdateData(false) writes them back. A member changed in code is therefore lost if a read comes
// before the write.
void CSoftwareDownloadDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Control(dx, kKindList, m_Kind);
  platform::DDX_Control(dx, kClose, m_Close);
  platform::DDX_Control(dx, kCancel, m_CancelButton);
  platform::DDX_Control(dx, kStart, m_Start);
  platform::DDX_Control(dx, kMessages, m_List);
  platform::DDX_Control(dx, kCrcErrors, m_CrcErrors);
  platform::DDX_Control(dx, kProgramBar, m_ProgramBar);
  platform::DDX_Control(dx, kDataBar, m_DataBar);
  platform::DDX_Control(dx, kEpromBar, m_EpromBar);
  platform::DDX_Text(dx, kFileName, FileName);
  platform::DDX_CBIndex(dx, kKindList, KindIndex);
  platform::DDX_Text(dx, kProgramLabel, ProgramLabel);
  platform::DDX_Text(dx, kDataLabel, DataLabel);
  platform::DDX_Text(dx, kEpromLabel, EpromLabel);
}

bool CSoftwareDownloadDlg::OnInitDialog() {
  const bool focus = platform::Dialog::OnInitDialog();
  std::string error;
  // A failure here is only logged and the dialog still opens, though the worker's messages need
  // this window to be shown.
  if (!m_Window.IsCreated() && !m_Window.Create({}, &error))
    platform::LogF(LogLevel::Error, "Software Download: the dialog's window cannot be made: %s", error.c_str());
  for (QProgressBar* bar : {m_ProgramBar, m_DataBar, m_EpromBar}) {
    // The range matches the percentages that OnCopyData clamps to 0 to 100.
    bar->setRange(0, 100);
    bar->setValue(0);
  }
  m_Kind->ResetContent();
  for (const DownloadKind& k : kKinds) m_Kind->AddItem(k.text, k.kind);
  m_Kind->SelectByData(kKindQib);
  OnSelChangeKind();
  return focus;
}

// Works from KindIndex, which is as fresh as the last UpdateData(true), and not from the box
// itself. An index outside the list, such as -1 for no selection, counts as QIB.
int CSoftwareDownloadDlg::SelectedKind() const {
  if (KindIndex < 0 || KindIndex >= m_Kind->GetCount()) return kKindQib;
  return static_cast<int>(m_Kind->GetItemData(KindIndex));
}

void CSoftwareDownloadDlg::OnSelChangeKind() {
  // The read has to come first. It brings the new choice into KindIndex; without it the
  // UpdateData(false) at the end would put the previous kind back into the box.
  UpdateData(true);
  const int sel = m_Kind->GetCurSel();
  const DownloadKind& k = KindOf(sel < 0 ? kKindQib : static_cast<int>(m_Kind->GetItemData(sel)));
  ProgramLabel = k.programLabel;
  DataLabel = k.dataLabel;
  EpromLabel = k.epromLabel;
  m_ProgramBar->setVisible(*k.programLabel != 0);
  m_DataBar->setVisible(*k.dataLabel != 0);
  m_EpromBar->setVisible(*k.epromLabel != 0);
  // The name becomes the kind's prefix, so a file picked earlier has to be picked again after a
  // choice in the kind box.
  FileName = k.prefix;
  UpdateData(false);
}

void CSoftwareDownloadDlg::OnBrowse() {
  const DownloadKind& k = KindOf(SelectedKind());
  platform::FileDialogRequest request;
  request.open = true;
  request.defaultExt = k.defaultExt;
  request.filter = k.filter;
  const std::optional<std::string> chosen = platform::RunFileDialog(this, request);
  // A dialog left without a choice keeps the file name as it was.
  if (!chosen) return;
  FileName = StripExtension(*chosen);
  UpdateData(false);
}

// Collects the result of an ended worker and frees the thread; true means that no worker is left.
// False means it was still running after 30 seconds, and the callers then drop the request, so the
// user has to try again.
bool CSoftwareDownloadDlg::FinishWorker() {
  if (!m_Thread) return true;
  if (m_Thread->Running()) {
    // It has reported idle and shows its last box: serve it until the thread has ended.
    platform::WaitPumping([this] { return !m_Thread->Running(); }, kWorkerEndWaitMs, {.recheckMs = 20});
    if (m_Thread->Running()) return false;
  }
  m_LastResult = m_Thread->Result();
  m_Thread.reset();
  return true;
}

// Starts the worker for the selected kind and returns at once. m_Busy is not set here but by the
// worker's progress messages. The cancel flag is cleared before the thread starts, or a cancel
// from the run before would end the new one.
void CSoftwareDownloadDlg::OnStart() {
  if (!m_Link) return;
  if (m_Busy || !FinishWorker()) return;
  const DownloadKind& k = KindOf(SelectedKind());
  const platform::WindowHandle window = m_Window.Handle();
  if (k.kind == kKindQib) {
    m_Cancel->Flag.store(0);
    FileName = StripExtension(FileName);
    m_Thread = StartQibDownload(m_Link, FileName, window, kDownloadProgressId, m_Cancel, window);
    UpdateData(false);
    return;
  }
  UpdateData(false);
  m_Cancel->Flag.store(0);
  m_Cancel->Event.Reset();
  FileName = StripExtension(FileName);
  m_Thread = StartAudioDownload(m_Link, FileName, k.audioType, window, kDownloadProgressId, m_Cancel, window);
  // Shows the file name without its extension, as it was handed to the worker.
  UpdateData(false);
}

void CSoftwareDownloadDlg::OnCancelDownload() {
  if (!m_Link) return;
  // The flag is set before the event, so a worker woken by the event already finds it. Nothing
  // waits here; the buttons change when the worker reports idle.
  m_Cancel->Flag.store(1);
  m_Cancel->Event.Set();
}

void CSoftwareDownloadDlg::OnOK() {
  if (m_Busy) return;  // Enter during a run
  // A run that has reported idle shows its result yet: the operator sees it first.
  if (!FinishWorker()) return;
  platform::Dialog::OnOK();
}

void CSoftwareDownloadDlg::OnCancel() {
  if (m_Busy) return;  // Close, Esc and the title-bar close during a run
  if (!FinishWorker()) return;
  platform::Dialog::OnCancel();
}

// Takes a message only if its id is the download's and its data decode; others get the default
// handling. Percentages outside the range are clamped, so 120 shows as 100.
platform::LRESULT CSoftwareDownloadDlg::OnCopyData(const platform::Message& m) {
  DownloadProgress p;
  if (static_cast<uint64_t>(m.lParam) != kDownloadProgressId || !DownloadProgress::Decode(m.data, p))
    return platform::DefWindowProc(m_Window.Handle(), m);
  m_ProgramBar->setValue(std::clamp(p.ProgramPercent, 0, 100));
  m_DataBar->setValue(std::clamp(p.DataPercent, 0, 100));
  m_EpromBar->setValue(std::clamp(p.EpromPercent, 0, 100));
  m_CrcErrors->setText(ToQString(Format("%d", p.CrcErrors)));
  // This is the place where the busy state changes. Start, Close and the kind box are enabled
  // exactly when Cancel is not.
  m_Busy = p.Busy != 0;
  m_Start->setEnabled(!m_Busy);
  m_Close->setEnabled(!m_Busy);
  m_Kind->setEnabled(!m_Busy);
  m_CancelButton->setEnabled(m_Busy);
  return 1;
}

platform::LRESULT CSoftwareDownloadDlg::OnList(const platform::Message& m) {
  if (m.wParam == kListClear) {
    m_List->clear();
    return 1;
  }
  // Messages other than a clear add one line, and the list scrolls so that the newest is visible.
  auto* item = new QListWidgetItem(ToQString(m.data));
  m_List->addItem(item);
  m_List->scrollToItem(item, QAbstractItemView::PositionAtTop);
  return 1;
}

// The data hold the caption, a zero byte and the text: in "Error\0No file" the zero is at 5, so
// the caption is the first 5 characters and the text starts at 6. Without a zero byte all of it is
// text and the caption stays empty. The box's style comes in lParam and the button pressed is the
// result.
platform::LRESULT CSoftwareDownloadDlg::OnBox(const platform::Message& m) {
  const size_t nul = m.data.find('\0');
  const std::string caption = nul == std::string::npos ? std::string() : m.data.substr(0, nul);
  const std::string text = nul == std::string::npos ? m.data : m.data.substr(nul + 1);
  return platform::MessageBox(text, caption, static_cast<uint32_t>(m.lParam));
}

// Gives 1 once the dialog has been shown and closed, whatever became of the download, and 0 when
// there is no QApplication to show it. The cast also fails for a plain QCoreApplication, which
// cannot carry widgets.
int RunSoftwareDownloadDialog(CDownloadLink& link, const platform::WindowHandle*) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    platform::LogLine(LogLevel::Error, "Software Download: no dialog without a Qt application in the process");
    return 0;
  }
  // The caller's window is a window of the station's message layer, not a widget: the
  // dialog is application-modal over every window of the program.
  CSoftwareDownloadDlg dialog(&link, QApplication::activeWindow());
  dialog.DoModal();
  return 1;
}

}  // namespace vyd::devicelink
