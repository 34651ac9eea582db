/*
 * Collects trace texts of several channels, masks the secrets in them and shows them in one
 * scrolling text control. AddTrace, TraceDebug and PostFerrow enter through Submit; texts of other
 * threads wait in m_inbox until one posted event makes the window's thread take them. Deliver then
 * calls the method of the channel, which ends in Append, TraceBuffer and Show. The filter is
 * applied on delivery, and what it rejects is not kept. In the other direction, OnSend passes the
 * command line to the device link or the STI callback.
 */
#include "mainprogram/ui/dialogs/TraceWindowDlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "common/QtText.h"
#include "devicelink/KelvraSettings.h"
#include "mainprogram/config/DeviceLink.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/QueuedCall.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {

namespace {

constexpr int kLinesInView = 24;
// The event that tells the window on its thread that texts wait in its inbox.
const QEvent::Type kInboxEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Indexed by the filter value, 0 to 4; the empty entry 5 has no separator, so OnFilterChanged must
// not index with it.
const char* const kSeparators[5] = {
    "-----------         All         -----------\n", "----------- Service Multiplexer -----------\n",
    "-----------   Transport Layer   -----------\n", "-----------   Command Handler   -----------\n",
    "-----------   Ferrow   -----------\n"};

}  // namespace

// ---- the text rules

void TraceBuffer::Append(std::string_view text, bool records) {
  // Taken before the trim, so that step 4 can tell an untouched buffer from one whose older half
  // was just cut.
  const size_t before = text_.size();
  // 1. the limit: the older half goes
  if (text_.size() >= limit_) text_.replace(0, text_.size() / 2, "\r\n");
  // With the default limit, 32768 characters lose their first 16384 and get a line break in front,
  // leaving 16386. The limit is checked only before the append, so the new text may carry the
  // buffer past it.
  const size_t start = text_.size();
  // 3. the pieces between the line breaks
  size_t last = 0;
  int newlines = 0;
  char pending = 0;  // the character of the break just inserted
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') {
      pending = 0;
      newlines = 0;
      continue;
    }
    // In "a\r\nb" the '\r' writes the break and the '\n' is skipped. In "a\n\nb" the characters
    // are equal, so each is a break of its own.
    if (pending && c != pending) {
      // "\r\n" or "\n\r": the second character belongs to the same break
      pending = 0;
      last = i + 1;
      continue;
    }
    pending = c;
    // Only bare '\n' characters count: "x\n\ny" becomes two lines without a gap, while a third
    // '\n' in a row starts a new count and writes a break.
    if (records && c == '\n' && ++newlines == 2) {
      // the empty line between two records
      newlines = 0;
      last = i + 1;
      continue;
    }
    if (i > last) text_.append(text.substr(last, i - last));
    text_.append("\r\n");
    last = i + 1;
  }
  // The rest behind the last break stays an open line, which the next Append continues.
  if (last < text.size()) text_.append(text.substr(last));
  // 4. nothing inserted: the whole text becomes one line break
  if (text_.size() == start && text_.size() == before) text_ = "\r\n";
}

int TraceBuffer::LineCount() const {
  int lines = 1;
  for (size_t at = text_.find("\r\n"); at != std::string::npos; at = text_.find("\r\n", at + 2)) ++lines;
  return lines;
}

int TraceBuffer::FirstVisibleLine() const {
  const int lines = LineCount();
  return lines > kLinesInView ? lines - kLinesInView : 0;
}

std::string MaskTraceSecrets(std::string text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    // An empty string is found at every position and the search would advance by 0, so the loop
    // below would never end.
    if (secret.empty()) continue;
    // The replacement keeps the length, so the search resumes just behind the asterisks; it
    // therefore ends even for a secret that consists of asterisks.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + secret.size()))
      text.replace(at, secret.size(), std::string(secret.size(), '*'));
  }
  return text;
}

std::vector<std::string> ReadTraceSecrets() {
  devicelink::KelvraSettings settings;
  return {settings.ServiceWord(), settings.DefaultPassword()};
}

// ---- the window

CTraceWindowDlg::CTraceWindowDlg() : CTraceWindowDlg(Context{}) {}

CTraceWindowDlg::CTraceWindowDlg(Context context)
    : Dialog({IDD_TRACE_WINDOW, "System Panel", 380, 260}), m_ctx(std::move(context)) {
  MapNotify(IDC_TRACE_FILTER, platform::CBN_SELCHANGE, [this] { OnFilterChanged(); });
  MapCommand(platform::IDOK, [this] { OnSend(); });
}

CTraceWindowDlg::~CTraceWindowDlg() {
  // Cleared first, so that other threads stop filling the inbox while the window goes down.
  m_open = false;
  if (IsRunning()) EndDialog(platform::IDCANCEL);
  DestroyControls();
}

void CTraceWindowDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Channel :", 7, 9, 34, 8);
  b.Combo(IDC_TRACE_FILTER, 44, 7, 100, 90, platform::CBS_DROPDOWNLIST,
          {"All", "Service MUX", "Transport Layer", "Command Handler", "Ferrow", ""});
  // Stays hidden: it only lends its rectangle to the text control that OnInitDialog creates.
  b.Text("", 7, 24, 366, 206, platform::SS_LEFT, IDC_TRACE_PLACEHOLDER)->hide();
  b.Text("Command :", 7, 241, 40, 8);
  b.Edit(IDC_TRACE_COMMAND, 48, 239, 212, 12);
  b.PushButton(platform::IDOK, "Send", 266, 238, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 323, 238, 50, 14);
}

void CTraceWindowDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_CBIndex(dx, IDC_TRACE_FILTER, m_nFilter);
  platform::DDX_Text(dx, IDC_TRACE_COMMAND, m_strCommand);
}

bool CTraceWindowDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // 1. the text control in the place of the placeholder
  QWidget* place = GetDlgItem(IDC_TRACE_PLACEHOLDER);
  if (!m_text) {
    m_text = new QPlainTextEdit(this);
    platform::SetControlId(m_text, IDC_TRACE_TEXT);
  }
  m_text->setGeometry(place->geometry());
  m_text->setFrameShape(QFrame::Box);
  m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  // 2. the font: Courier New, fixed pitch
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // pointSize() is -1 for a font sized in pixels; 8 points are used then.
  font.setPointSize(this->font().pointSize() > 0 ? this->font().pointSize() : 8);
  m_text->setFont(font);
  // 3. the tab stops: steps of the first stop plus 50 twips
  const qreal twip = logicalDpiX() / 1440.0;
  // A twip is 1/1440 inch, so at 96 dpi the 50 twips add about 3.3 pixels.
  m_text->setTabStopDistance(m_text->tabStopDistance() + 50 * twip);
  // 4. read-only
  m_text->setReadOnly(true);
  m_text->show();
  // Each opening starts with an empty text. m_open is set last, when the control is ready to take
  // texts.
  m_buffer.Clear();
  Show();
  m_open = true;
  return true;
}

void CTraceWindowDlg::Open() {
  if (IsOpen()) return;
  // Loaded before Create, because Append masks with m_secrets; a secret changed later takes effect
  // at the next opening.
  m_secrets = m_ctx.secrets ? m_ctx.secrets() : ReadTraceSecrets();
  Create();
}

void CTraceWindowDlg::OnCancel() {
  m_open = false;
  EndDialog(platform::IDCANCEL);
}

// With the empty entry (5) selected no channel matches, so nothing gets through.
bool CTraceWindowDlg::Passes(int channel) const {
  return IsOpen() && (m_nFilter == kTraceAll || m_nFilter == channel);
}

void CTraceWindowDlg::Append(int channel, std::string_view text, bool records) {
  if (!Passes(channel)) return;
  m_buffer.Append(MaskTraceSecrets(std::string(text), m_secrets), records);
  Show();
}

void CTraceWindowDlg::Show() {
  if (!m_text) return;
  QString shown = ToQString(m_buffer.Text());
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_text->setPlainText(shown);
  // Moving the caret can scroll the view, so the scroll bar is set after it. Without line wrap its
  // value is a line number, which VisibleLines relies on too.
  QTextCursor caret = m_text->textCursor();
  caret.movePosition(QTextCursor::End);
  m_text->setTextCursor(caret);
  // the last 24 lines in view
  m_text->verticalScrollBar()->setValue(m_buffer.FirstVisibleLine());
}

std::vector<std::string> CTraceWindowDlg::VisibleLines() const {
  std::vector<std::string> lines;
  if (!m_text) return lines;
  const int first = m_text->verticalScrollBar()->value();
  QTextBlock block = m_text->document()->findBlockByNumber(first);
  for (int i = 0; i < kLinesInView && block.isValid(); ++i, block = block.next())
    lines.push_back(FromQString(block.text()));
  return lines;
}

void CTraceWindowDlg::TraceDevice(std::string_view text) {
  if (Passes(kTraceServiceMux)) AppendDevice(text);
}
void CTraceWindowDlg::AppendDevice(std::string_view text) { Append(kTraceServiceMux, text, false); }
void CTraceWindowDlg::TraceDebug(std::string_view text) { Submit(kInboxDebug, text); }
void CTraceWindowDlg::TraceTransportLayer(std::string_view text) {
  if (Passes(kTraceTransport)) AppendTransportLayer(text);
}
void CTraceWindowDlg::AppendTransportLayer(std::string_view text) { Append(kTraceTransport, text, false); }
void CTraceWindowDlg::TraceCommandHandler(std::string_view text) {
  if (Passes(kTraceCmdHandler)) AppendCommandHandler(text);
}
void CTraceWindowDlg::AppendCommandHandler(std::string_view text) { Append(kTraceCmdHandler, text, false); }
void CTraceWindowDlg::AppendCommandHandlerRecords(std::string_view text) { Append(kTraceCmdHandler, text, true); }
void CTraceWindowDlg::AppendFerrow(std::string_view text) { Append(kTraceFerrow, text, false); }

void CTraceWindowDlg::AddTrace(int pane, std::string_view text) {
  // Other pane numbers end here, so a caller cannot reach the inbox kinds 10 and 11.
  if (pane >= 0 && pane <= 2) Submit(pane, text);
}

void CTraceWindowDlg::PostFerrow(std::string text) { Submit(kInboxFerrow, text); }

// ---- texts of any thread

void CTraceWindowDlg::Submit(int kind, std::string_view text) {
  if (std::this_thread::get_id() == m_uiThread) {
    TakeInbox();  // what other threads traced before comes first
    Deliver(kind, text);
    return;
  }
  // A quick test without the lock; a text that slips in while the window closes is discarded by
  // Passes if it is delivered after that.
  if (!m_open) return;
  bool wake = false;
  bool filled = false;
  {
    std::lock_guard<std::mutex> g(m_inbox.lock);
    m_inbox.texts.emplace_back(kind, std::string(text));
    m_inbox.characters += text.size();
    // The newest text stays even if it alone exceeds the limit. With a limit of 32767, three
    // waiting texts of 10000 and a new one of 5000 make 35000; dropping the oldest leaves 25000.
    while (m_inbox.characters > m_buffer.Limit() && m_inbox.texts.size() > 1) {
      m_inbox.characters -= m_inbox.texts.front().second.size();
      m_inbox.texts.pop_front();
      filled = m_inbox.dropped++ == 0;
    }
    // One event serves all texts queued until TakeInbox clears the flag under the same lock, so a
    // text is either taken by that pass or posts a new event.
    wake = !m_inbox.wakePosted;
    m_inbox.wakePosted = true;
  }
  if (filled)
    platform::LogLine(platform::LogLevel::Warning,
                      "trace window: more text waits than the window holds; the oldest waiting texts are dropped");
  // the event carries nothing: the texts stay in the inbox under its lock
  if (wake) {
    auto* e = new QEvent(kInboxEvent);
    platform::HandOff(this);
    QCoreApplication::postEvent(this, e);
  }
}

bool CTraceWindowDlg::event(QEvent* e) {
  platform::TakeOver(this);  // an event posted by another thread (Qt's queue keeps the order)
  if (e->type() != kInboxEvent) return Dialog::event(e);
  TakeInbox();
  return true;
}

size_t CTraceWindowDlg::WaitingTexts() {
  std::lock_guard<std::mutex> g(m_inbox.lock);
  return m_inbox.texts.size();
}

void CTraceWindowDlg::TakeInbox() {
  std::deque<std::pair<int, std::string>> texts;
  size_t dropped = 0;
  {
    std::lock_guard<std::mutex> g(m_inbox.lock);
    // Swapped out under the lock and delivered after it, so that other threads need not wait for
    // the control, and a trace made during delivery does not lock the mutex twice.
    texts.swap(m_inbox.texts);
    m_inbox.characters = 0;
    m_inbox.wakePosted = false;
    dropped = std::exchange(m_inbox.dropped, 0);
  }
  if (dropped > 0)
    platform::LogF(platform::LogLevel::Warning, "trace window: %zu waiting texts were dropped", dropped);
  for (const auto& [kind, text] : texts) Deliver(kind, text);
}

void CTraceWindowDlg::Deliver(int kind, std::string_view text) {
  switch (kind) {
    case 0: TraceCommandHandler(text); break;
    case 1: TraceTransportLayer(text); break;
    case 2: TraceDevice(text); break;
    case kInboxDebug:
      // The debug switch is asked on delivery, not when TraceDebug was called.
      if (m_ctx.debugSwitch && m_ctx.debugSwitch() && Passes(kTraceServiceMux)) AppendDevice(text);
      break;
    case kInboxFerrow: AppendFerrow(text); break;
    default: break;
  }
}

void CTraceWindowDlg::OnFilterChanged() {
  UpdateData(true);
  const bool send = m_nFilter >= 0 && m_nFilter <= 2;
  // Filters 0 to 2 allow sending, 3 and 4 disable it, and the empty entry 5 leaves both controls
  // as they were.
  if (m_nFilter >= 0 && m_nFilter <= 4) {
    GetDlgItem(platform::IDOK)->setEnabled(send);
    GetDlgItem(IDC_TRACE_COMMAND)->setEnabled(send);
  }
  switch (m_nFilter) {
    case kTraceAll:
    case kTraceServiceMux: AppendDevice(kSeparators[m_nFilter]); break;
    case kTraceTransport: AppendTransportLayer(kSeparators[m_nFilter]); break;
    case kTraceCmdHandler: AppendCommandHandler(kSeparators[m_nFilter]); break;
    case kTraceFerrow:
      // written whatever the filter lets through
      if (IsOpen()) {
        m_buffer.Append(kSeparators[kTraceFerrow], false);
        Show();
      }
      break;
    default: break;
  }
  UpdateData(false);
}

void CTraceWindowDlg::OnSend() {
  UpdateData(true);
  if (auto* edit = GetDlgItemAs<QLineEdit>(IDC_TRACE_COMMAND)) edit->selectAll();
  // Under any filter but the transport layer the text goes to the device; without a link or
  // callback nothing is sent.
  if (m_nFilter != kTraceTransport) {
    if (m_ctx.deviceLink) m_ctx.deviceLink->SendCommand(kSmTextCommand, m_strCommand.c_str());
  } else if (m_ctx.sendStiMessage) {
    m_ctx.sendStiMessage(m_strCommand);
  }
}

}  // namespace vyd::mainprogram
