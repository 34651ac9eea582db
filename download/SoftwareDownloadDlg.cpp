/*
 * Lets the user choose a kind of software and a file, hands both to the device object as a start
 * request and shows what the download reports back. The selected kind decides the labels, the
 * visible bars, the default file and the device call that Start makes. Reports come in through
 * ReportProgress, ResetContent and AddLine, which move their work to the dialog's thread before
 * they touch a widget. The request carries pointers to this object and its two cancel signals, so
 * the dialog must outlive the download; m_running, taken from the latest report, holds back OK and
 * Close for that reason.
 */
#include "download/SoftwareDownloadDlg.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <cstring>

#include "common/Format.h"
#include "common/QtText.h"
#include "download/ComInterface.h"
#include "download/DownloadKinds.h"
#include "download/Korva.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/FileDialog.h"

namespace vyd::download {
namespace {

// Runs the call on the dialog's thread and waits for it (a sent message).
void OnDialogThread(QObject* dialog, const std::function<void()>& call) {
  // A blocking queued call from the dialog's own thread would wait for itself for ever, so such a
  // call runs directly.
  if (QThread::currentThread() == dialog->thread()) {
    call();
    return;
  }
  // The worker stands still until the dialog's event loop has run the call. The dialog's thread
  // must therefore not block on the worker, or each would wait for the other.
  QMetaObject::invokeMethod(dialog, call, Qt::BlockingQueuedConnection);
}

}  // namespace

CSoftwareDownloadDlg::CSoftwareDownloadDlg(QWidget* parent, platform::DialogTemplate t) : Dialog(std::move(t), parent) {
  MapNotify(IDC_DL_KIND, platform::CBN_SELCHANGE, [this] { OnSelChangeKind(); });
  MapCommand(IDC_DL_BROWSE, [this] { OnBrowse(); });
  MapCommand(IDC_DL_START, [this] { OnStart(); });
  MapCommand(IDC_DL_CANCEL, [this] { OnCancelDownload(); });
}

CSoftwareDownloadDlg::~CSoftwareDownloadDlg() {
  DestroyControls();
}

void CSoftwareDownloadDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Software :", 7, 9, 40, 8);
  m_kinds = b.Combo(IDC_DL_KIND, 50, 7, 140, 100, platform::CBS_DROPDOWNLIST);
  b.Text("File :", 7, 27, 40, 8);
  b.Edit(IDC_DL_FILE, 50, 25, 140, 12, platform::ES_READONLY | platform::ES_AUTOHSCROLL);
  m_browse = b.PushButton(IDC_DL_BROWSE, "Browse...", 195, 24, 40, 14);
  b.Text("", 7, 48, 40, 8, platform::SS_LEFT, IDC_DL_LABEL_1002);
  m_bar1002 = b.Control(new QProgressBar(), IDC_DL_BAR_1002, 50, 47, 185, 10);
  b.Text("", 7, 63, 40, 8, platform::SS_LEFT, IDC_DL_LABEL_1003);
  m_bar1003 = b.Control(new QProgressBar(), IDC_DL_BAR_1003, 50, 62, 185, 10);
  b.Text("", 7, 78, 40, 8, platform::SS_LEFT, IDC_DL_LABEL_1004);
  m_bar1004 = b.Control(new QProgressBar(), IDC_DL_BAR_1004, 50, 77, 185, 10);
  b.Text("CRC Errors :", 7, 95, 45, 8);
  m_retries = b.Edit(IDC_DL_RETRIES, 50, 93, 40, 12, platform::ES_READONLY);
  m_messages = b.Control(new QListWidget(), IDC_DL_MESSAGES, 7, 110, 228, 89);
  m_start = b.PushButton(IDC_DL_START, "Start", 240, 7, 45, 14, true);
  m_cancelButton = b.PushButton(IDC_DL_CANCEL, "Cancel", 240, 24, 45, 14, false, platform::WS_DISABLED);
  m_close = b.PushButton(platform::IDCANCEL, "Close", 240, 41, 45, 14);
  for (QProgressBar* bar : {m_bar1002, m_bar1003, m_bar1004}) bar->setTextVisible(false);
}

void CSoftwareDownloadDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_DL_FILE, m_filePath);
  platform::DDX_CBIndex(dx, IDC_DL_KIND, m_kindIndex);
  // The label members are named after the control's own number, the constants after the bar beside
  // it: IDC_DL_LABEL_1003 is control 1010, hence m_label1010.
  platform::DDX_Text(dx, IDC_DL_LABEL_1003, m_label1010);
  platform::DDX_Text(dx, IDC_DL_LABEL_1004, m_label1000);
  platform::DDX_Text(dx, IDC_DL_LABEL_1002, m_label1012);
}

bool CSoftwareDownloadDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  for (QProgressBar* bar : {m_bar1002, m_bar1003, m_bar1004}) bar->setRange(0, 100);
  m_kindIndex = -1;
  FillKinds();
  return true;
}

void CSoftwareDownloadDlg::OnOK() {
  if (m_running == 0) Dialog::OnOK();
}

void CSoftwareDownloadDlg::OnCancel() {
  if (m_running == 0) Dialog::OnCancel();
}

// The kind is the entry's item data, not its index, because the list offered depends on the
// device. Without a list or a selection the answer is kKindQib, so callers have a kind to work
// with.
int CSoftwareDownloadDlg::SelectedKind() const {
  if (!m_kinds) return kKindQib;
  const int sel = m_kinds->GetCurSel();
  return sel < 0 ? kKindQib : static_cast<int>(m_kinds->GetItemData(sel));
}

void CSoftwareDownloadDlg::FillKinds() {
  if (!m_kinds) return;
  // 1.
  const int sel = m_kinds->GetCurSel();
  // Has to be read before ResetContent, which discards the entries together with their item data.
  const int remembered = sel >= 0 ? static_cast<int>(m_kinds->GetItemData(sel)) : -1;
  m_kinds->ResetContent();
  // 2. to 4.
  for (int kind : OfferedKinds(m_device, m_showAll)) {
    const int i = m_kinds->AddString(KindOf(kind).text);
    m_kinds->SetItemData(i, kind);
  }
  // 5.
  int select = 0;
  // The remembered kind is found again by its value, since its index may have moved: the third of
  // three kinds is at index 1 once the one before it is no longer offered. If it is gone, entry 0
  // stays selected.
  for (int i = 0; i < m_kinds->GetCount(); ++i)
    if (static_cast<int>(m_kinds->GetItemData(i)) == remembered) select = i;
  m_kinds->SetCurSel(select);
  // a kind that has left the list counts as the previous one, so that the new kind's
  // default file replaces its file
  ApplySelection(remembered >= 0 ? remembered : -1);
}

void CSoftwareDownloadDlg::OnSelChangeKind() {
  int previous = kKindQib;
  // m_kindIndex still names the entry from before the change, because ApplySelection brings it up
  // to date only afterwards. If it fits no entry, kKindQib counts as the previous kind.
  if (m_kinds && m_kindIndex >= 0 && m_kindIndex < m_kinds->GetCount())
    previous = static_cast<int>(m_kinds->GetItemData(m_kindIndex));
  ApplySelection(previous);
}

void CSoftwareDownloadDlg::ApplySelection(int previousKind) {
  // Updated before UpdateData(false), which writes m_kindIndex into the list as well; a stale
  // index would put the old selection back.
  m_kindIndex = m_kinds ? m_kinds->GetCurSel() : -1;
  const int kind = SelectedKind();
  const KindInfo& info = KindOf(kind);
  // A null label marks a bar that the kind does not use: its text becomes empty and the bar is
  // hidden.
  m_label1012 = info.label1002 ? info.label1002 : "";
  m_label1010 = info.label1003 ? info.label1003 : "";
  m_label1000 = info.label1004 ? info.label1004 : "";
  if (m_bar1002) m_bar1002->setVisible(info.label1002 != nullptr);
  if (m_bar1003) m_bar1003->setVisible(info.label1003 != nullptr);
  if (m_bar1004) m_bar1004->setVisible(info.label1004 != nullptr);
  // Refilling the list with the same kind still selected keeps a file the user has browsed for;
  // only a change of kind replaces it.
  if (previousKind != kind) m_filePath = DefaultSoftwareFile(m_iniPath, kind, m_device);
  UpdateData(false);
}

void CSoftwareDownloadDlg::SetDefaultFile() {
  // Unlike ApplySelection, this replaces the file even when the kind is unchanged.
  m_filePath = DefaultSoftwareFile(m_iniPath, SelectedKind(), m_device);
  UpdateData(false);
}

void CSoftwareDownloadDlg::OnBrowse() {
  const BrowseFilter f = BrowseFilterOf(SelectedKind());
  platform::FileDialogRequest r;
  r.open = true;
  r.defaultExt = f.defaultExt;
  r.filter = f.filter;
  const auto chosen = platform::RunFileDialog(this, r);
  if (!chosen) return;
  m_filePath = RemoveExtension(*chosen);
  UpdateData(false);
}

void CSoftwareDownloadDlg::OnStart() {
  if (!m_device) return;
  // 1.
  m_cancel.store(0);
  m_cancelEvent.Reset();
  // 2.
  m_filePath = RemoveExtension(m_filePath);
  UpdateData(false);
  // 3.
  DownloadStartRequest r;
  r.basePath = m_filePath;
  r.notifyWindow = this;
  // This word comes back with each report, and OnCopyData accepts a report only if it matches.
  r.copyDataId = kProgressCopyDataId;
  r.messageList = this;
  // The address is passed, not the value, so a Cancel pressed after the start still reaches the
  // running download.
  r.cancelWord = &m_cancel;
  // the interface board's download gets the event too, so that its pauses end on Cancel
  r.stopEvent = &m_cancelEvent;
  const int kind = SelectedKind();
  switch (kind) {
    case kKindS0: m_device->StartS0Download(r); break;
    case kKindAudioCodec:
    case kKindAudioEncoder:
    case kKindAudioDecoder:
    case kKindAudioDecoderBoard:
      // The four audio kinds share one device call; only this type tells them apart.
      r.downloadType = AudioDownloadType(kind);
      m_device->StartAudioBoardDownload(r);
      break;
    default: m_device->StartQibDownload(r); break;
  }
}

void CSoftwareDownloadDlg::OnCancelDownload() {
  if (!m_device) return;
  // The word is set before the event, so code woken by the event already reads 1 here.
  m_cancel.store(1);
  m_cancelEvent.Set();
  if (CComInterface* port = m_device->Interface()) port->CancelRawMode();
}

void CSoftwareDownloadDlg::OnProgress(const DownloadProgress& p) {
  if (m_bar1002) m_bar1002->setValue(p.first);
  if (m_bar1003) m_bar1003->setValue(p.second);
  if (m_bar1004) m_bar1004->setValue(p.third);
  if (m_retries) platform::SetWindowText(m_retries, Format("%d", p.retries));
  // The buttons follow the report, not the click: Cancel only asks for the end, and Start, Close,
  // Browse and the kind list come back with the report whose running value is 0.
  const bool running = p.running != 0;
  for (QWidget* w : {static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_close), static_cast<QWidget*>(m_browse),
                     static_cast<QWidget*>(m_kinds)})
    if (w) w->setEnabled(!running);
  if (m_cancelButton) m_cancelButton->setEnabled(running);
  m_running = p.running;
}

bool CSoftwareDownloadDlg::OnCopyData(uint32_t dataWord, const void* data, size_t size) {
  // The size must match exactly because the bytes are copied straight into the structure; false
  // tells the caller that the message was not handled.
  if (dataWord != kProgressCopyDataId || size != sizeof(DownloadProgress)) return false;
  DownloadProgress p;
  std::memcpy(&p, data, sizeof p);
  OnProgress(p);
  return true;
}

void CSoftwareDownloadDlg::ReportProgress(uint32_t copyDataId, const DownloadProgress& progress) {
  const DownloadProgress copy = progress;
  // Goes through OnCopyData so that the word is checked, and from there to the virtual OnProgress,
  // where a derived dialog can take part.
  OnDialogThread(this, [this, copyDataId, copy] { OnCopyData(copyDataId, &copy, sizeof copy); });
}

void CSoftwareDownloadDlg::ResetContent() {
  OnDialogThread(this, [this] {
    if (m_messages) m_messages->clear();
  });
}

void CSoftwareDownloadDlg::AddLine(std::string_view text) {
  // Converted before the call is handed over, so the lambda owns its text and does not hold a view
  // of the caller's memory.
  const QString line = ToQString(text);
  OnDialogThread(this, [this, line] {
    if (!m_messages) return;
    m_messages->addItem(line);
    m_messages->scrollToItem(m_messages->item(m_messages->count() - 1), QAbstractItemView::PositionAtTop);
  });
}

// Reads the list widget without OnDialogThread, so it must be called on the dialog's thread.
std::vector<std::string> CSoftwareDownloadDlg::MessageLines() const {
  std::vector<std::string> out;
  if (!m_messages) return out;
  for (int i = 0; i < m_messages->count(); ++i) out.push_back(FromQString(m_messages->item(i)->text()));
  return out;
}

}  // namespace vyd::download
