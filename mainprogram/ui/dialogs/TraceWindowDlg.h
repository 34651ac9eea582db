#pragma once
// The communication trace window (CTraceWindowDlg, dialog 181 "System Panel"): one
// scrolling text of what the program exchanges with the service multiplexer, the
// control-file core (transport layer and command handler) and the outside program Ferrow,
// with the channel filter (combo 1232: "All", "Service MUX", "Transport Layer", "Command
// Handler", "Ferrow" and an empty entry) and a command line (edit 1019, Send = 1): a text
// command to the device (code 288) or, with the filter at "Transport Layer", an STI-C
// message to the ensemble provider. Cancel (2) destroys the window; while it is closed,
// every trace call returns at once.
//
// The text control is read-only, "Courier New", 32 tab stops; it keeps the last 24 lines in
// view, and when its text limit is reached it drops the older half. The service word and
// the device password ([Device] of Kelvra.ini) never show: every occurrence is masked.
//
// Threads. The window lives on the user-interface thread and only that thread touches it.
// The document's links trace from the reconfiguration thread as well, the Ferrow channel
// from its own threads: AddTrace, TraceDebug and PostFerrow may be called from any thread.
// A text from another thread waits in the window's inbox until the user-interface thread
// takes it; a text of the user-interface thread first takes what waits, so every text
// reaches the window in the order of the calls. What waits is bounded by the window's text
// limit: past it the oldest waiting texts go first (the window would drop them anyway),
// logged once per filling.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/Dialog.h"

class QPlainTextEdit;

namespace vyd::mainprogram {

class IDeviceLink;

inline constexpr int IDD_TRACE_WINDOW = 181;
inline constexpr int IDC_TRACE_FILTER = 1232;
inline constexpr int IDC_TRACE_COMMAND = 1019;
inline constexpr int IDC_TRACE_PLACEHOLDER = 1167;
inline constexpr int IDC_TRACE_TEXT = 117;
inline constexpr unsigned kSmTextCommand = 288;

enum TraceChannel : int {
  kTraceAll = 0,
  kTraceServiceMux = 1,
  kTraceTransport = 2,
  kTraceCmdHandler = 3,
  kTraceFerrow = 4,
  kTraceNone = 5,
};

// The text of the trace control with its rules: line breaks "\r\n", the limit, the text
// reset, the first visible line.
class TraceBuffer {
 public:
  explicit TraceBuffer(size_t limit = 32767) : limit_(limit) {}
  // Appends as the trace control does (records: the second "\n" of two in a row is
  // dropped).
  void Append(std::string_view text, bool records);
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }
  // Lines as the control counts them (the last one may be empty).
  int LineCount() const;
  // The first line in view: 0, or the line count minus 24.
  int FirstVisibleLine() const;
  // The caret sits at the end of the text.
  size_t Caret() const { return text_.size(); }
  size_t Limit() const { return limit_; }

 private:
  std::string text_;
  size_t limit_;
};

// Every occurrence of a secret (of at least one character) replaced by as many '*'.
std::string MaskTraceSecrets(std::string text, const std::vector<std::string>& secrets);
// The service word and the device password from [Device] of Kelvra.ini.
std::vector<std::string> ReadTraceSecrets();

class CTraceWindowDlg : public platform::Dialog {
 public:
  struct Context {
    IDeviceLink* deviceLink = nullptr;
    // CMavrokDoc::SendStiMessage; none: no document yet.
    std::function<void(const std::string&)> sendStiMessage;
    // The "-DBG" switch.
    std::function<bool()> debugSwitch;
    // The secrets to mask (default: ReadTraceSecrets at each Open).
    std::function<std::vector<std::string>()> secrets;
  };

  CTraceWindowDlg();
  explicit CTraceWindowDlg(Context context);
  ~CTraceWindowDlg() override;

  void SetContext(Context context) { m_ctx = std::move(context); }
  // Creates the window (without owner and parent) when it is not open.
  void Open();
  bool IsOpen() const { return IsWindowCreated() && IsRunning(); }

  void TraceDevice(std::string_view text);
  void AppendDevice(std::string_view text);
  // From any thread.
  void TraceDebug(std::string_view text);
  void TraceTransportLayer(std::string_view text);
  void AppendTransportLayer(std::string_view text);
  void TraceCommandHandler(std::string_view text);
  void AppendCommandHandler(std::string_view text);
  void AppendCommandHandlerRecords(std::string_view text);
  void AppendFerrow(std::string_view text);
  // The document's panes (MavrokDialogs.h: 0 command handler, 1 transport layer, 2 the
  // device) to the Trace operation of their channel. From any thread.
  void AddTrace(int pane, std::string_view text);
  // From any thread: the text reaches AppendFerrow on the user-interface thread.
  void PostFerrow(std::string text);
  // Texts of other threads that wait for the user-interface thread.
  size_t WaitingTexts();

  int m_nFilter = 0;
  std::string m_strCommand;

  QPlainTextEdit* TextControl() const { return m_text; }
  const TraceBuffer& Buffer() const { return m_buffer; }
  // The lines in view, first to last (tests and pictures).
  std::vector<std::string> VisibleLines() const;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnCancel() override;
  bool event(QEvent* e) override;

 private:
  bool Passes(int channel) const;
  void Append(int channel, std::string_view text, bool records);
  void Show();
  void OnFilterChanged();
  void OnSend();
  // Kinds of texts in the inbox besides the panes 0 to 2.
  static constexpr int kInboxDebug = 10;
  static constexpr int kInboxFerrow = 11;
  // A text of any thread on its way to the window.
  void Submit(int kind, std::string_view text);
  void TakeInbox();
  void Deliver(int kind, std::string_view text);

  struct Inbox {
    std::mutex lock;
    std::deque<std::pair<int, std::string>> texts;
    size_t characters = 0;
    size_t dropped = 0;
    bool wakePosted = false;
  };
  Inbox m_inbox;
  const std::thread::id m_uiThread = std::this_thread::get_id();
  // Set while the window is open: other threads leave at once while it is closed.
  std::atomic<bool> m_open{false};

  Context m_ctx;
  TraceBuffer m_buffer;
  std::vector<std::string> m_secrets;
  QPlainTextEdit* m_text = nullptr;
};

}  // namespace vyd::mainprogram
