/*
 * Gives the download procedures their reporting to the dialog and runs each one on a worker
 * thread. A start function packs the caller's values into DownloadThreadParams, Start hands them
 * to a new thread, and the thread body copies them into a procedure, signals Started and runs it.
 * Progress, list lines and boxes reach the dialog as messages with time-outs; without a notify
 * window a box is shown directly. The link is passed as a bare pointer and must outlive the
 * thread.
 */
#include "devicelink/DownloadProcedure.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "devicelink/AudioBoardDownload.h"
#include "devicelink/QibDownload.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/Thread.h"

namespace vyd::devicelink {
namespace {

using platform::LogLevel;

// A box waits for the operator as long as it takes; a list line or a report is served at
// once unless the dialog's thread is stuck.
constexpr uint32_t kBoxWaitMs = 0x7FFFFFFF;
constexpr uint32_t kDialogWaitMs = platform::kDefaultSendTimeoutMs;

// Writes the low byte first whatever the machine's byte order: 300 (0x12C) becomes 2C 01 00 00.
// The unsigned copy keeps the shifts well defined for negative values.
void PutInt(std::string& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

int32_t GetInt(std::string_view in, size_t at) {
  uint32_t u = 0;
  // The cast through uint8_t stops a char of 0x80 or more from being sign-extended over the higher
  // bytes.
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

std::string DownloadProgress::Encode() const {
  std::string out;
  out.reserve(sizeof(DownloadProgress));
  // This order is the message layout: values of 4 bytes at offsets 0, 4, 8, 12 and 16, which
  // Decode reads back by position.
  for (int32_t v : {ProgramPercent, DataPercent, EpromPercent, CrcErrors, Busy}) PutInt(out, v);
  return out;
}

bool DownloadProgress::Decode(std::string_view bytes, DownloadProgress& out) {
  // Any other size is refused before a field is touched, so out keeps its old values and GetInt
  // stays within the bytes.
  if (bytes.size() != sizeof(DownloadProgress)) return false;
  out.ProgramPercent = GetInt(bytes, 0);
  out.DataPercent = GetInt(bytes, 4);
  out.EpromPercent = GetInt(bytes, 8);
  out.CrcErrors = GetInt(bytes, 12);
  out.Busy = GetInt(bytes, 16);
  return true;
}

CDownloadProcedure::CDownloadProcedure(CDownloadLink& link)
    : Cancel(std::make_shared<DownloadCancel>()), Link(&link) {}

DownloadProgress CDownloadProcedure::Progress() const {
  return {ProgramPercent, DataPercent, EpromPercent, CrcErrors, Busy};
}

void CDownloadProcedure::ReportProgress() {
  if (!NotifyWindow) return;
  const platform::SendResult r =
      platform::SendCopyData(NotifyWindow, 0, NotifyId, Progress().Encode(), kDialogWaitMs);
  // A missing window is not worth a warning, since the dialog may simply have been closed; either
  // way the download goes on.
  if (!r.Ok() && r.status != platform::SendStatus::NoWindow)
    platform::LogLine(LogLevel::Warning, "Software Download: the progress report did not reach the dialog");
}

void CDownloadProcedure::AddMessage(std::string_view text) {
  platform::LogF(LogLevel::Info, "Software Download: %.*s", static_cast<int>(text.size()), text.data());
  if (!MessageList) return;
  platform::SendMessageTimeout(MessageList, WM_DOWNLOAD_LIST, kListAppend, 0, kDialogWaitMs, text);
}

void CDownloadProcedure::ClearMessages() {
  if (!MessageList) return;
  platform::SendMessageTimeout(MessageList, WM_DOWNLOAD_LIST, kListClear, 0, kDialogWaitMs);
}

int CDownloadProcedure::ShowBox(std::string_view text, std::string_view caption, uint32_t type) {
  if (!NotifyWindow) return platform::MessageBox(text, caption, type);
  std::string data(caption);
  data.push_back('\0');
  data.append(text);
  const platform::SendResult r = platform::SendMessageTimeout(NotifyWindow, WM_DOWNLOAD_BOX, 0,
                                                              static_cast<platform::LPARAM>(type), kBoxWaitMs, data);
  if (r.Ok()) return static_cast<int>(r.result);
  // The dialog has gone: nobody can answer.
  platform::LogF(LogLevel::Warning, "Software Download: the box \"%.*s\" could not be shown",
                 static_cast<int>(text.size()), text.data());
  // The default button of the box type stands in for an answer, so the worker goes on instead of
  // waiting for a dialog that is gone.
  return platform::DefaultButtonOf(type);
}

void CDownloadProcedure::ShowMessage(std::string_view text) {
  ShowBox(text, kDownloadBoxCaption, platform::MB_OK);
}

void CDownloadProcedure::SetNotifyTarget(const platform::WindowHandle& window, uint32_t id) {
  NotifyWindow = window;
  NotifyId = id;
}

void CDownloadProcedure::Pause(uint32_t ms) { Link->GetClock().Sleep(ms); }

// Rounds down and stops at 100: 1 of 3 gives 33, 5 of 4 gives 100, and an empty total gives 0
// instead of a division by zero.
int32_t CDownloadProcedure::Percent(uint64_t done, uint64_t total) {
  if (total == 0) return 0;
  const uint64_t p = done * 100 / total;
  return static_cast<int32_t>(std::min<uint64_t>(p, 100));
}

// Shows 1 before anything is done: 0 of 200 gives 1, 199 of 200 gives 99 + 1 = 100, and the cap
// keeps 200 of 200 from giving 101.
int32_t CDownloadProcedure::PercentPlusOne(uint64_t done, uint64_t total) {
  if (total == 0) return 0;
  return static_cast<int32_t>(std::min<uint64_t>(done * 100 / total + 1, 100));
}

// ------------------------------------------------------------------------- threads

DownloadThread::DownloadThread(const char* name, std::function<int()> body)
    : done_(std::make_shared<platform::Event>(platform::Event::Kind::Manual)),
      result_(std::make_shared<std::atomic<int>>(0)) {
  // The event and the result are captured as shared pointers, not through this, so the thread does
  // not depend on the object itself.
  thread_ = std::thread([name = std::string(name), body = std::move(body), done = done_, result = result_] {
    platform::SetCurrentThreadName(name);
    try {
      // An exception that left the thread function would end the process; after a caught one the
      // result keeps its initial 0, which is also the audio procedure's failure value.
      result->store(body());
    } catch (const std::exception& e) {
      platform::LogF(LogLevel::Error, "Software Download: %s", e.what());
    } catch (...) {
      platform::LogLine(LogLevel::Error, "Software Download: an unknown exception");
    }
    // Set last, after the result is stored, so whoever sees the event also finds the final result.
    done->Set();
  });
}

// Blocks until the body returns and does not ask it to stop; a caller that wants an early end has
// to cancel first.
DownloadThread::~DownloadThread() {
  if (thread_.joinable()) thread_.join();
}

bool DownloadThread::Join(uint32_t timeoutMs) {
  if (!done_->Wait(timeoutMs)) return false;
  if (thread_.joinable()) thread_.join();
  return true;
}

namespace {

std::unique_ptr<DownloadThread> Start(const char* name, DownloadThreadParams params,
                                      int (*body)(DownloadThreadParams&)) {
  auto started = std::make_shared<platform::Event>(platform::Event::Kind::Manual);
  params.Started = started;
  // The thread takes the parameters: they live as long as it needs them.
  auto owned = std::make_shared<DownloadThreadParams>(std::move(params));
  std::unique_ptr<DownloadThread> thread;
  try {
    thread = std::make_unique<DownloadThread>(name, [owned, body] { return body(*owned); });
  } catch (const std::exception& e) {
    platform::LogF(LogLevel::Error, "Software Download: no thread: %s", e.what());
    return nullptr;
  }
  // A late start is only logged: the thread exists and owns its parameters, so the caller gets it
  // all the same.
  if (!started->Wait(kThreadStartWaitMs))
    platform::LogLine(LogLevel::Warning, "Software Download: the download thread did not start within 5000 ms");
  return thread;
}

DownloadThreadParams Params(CDownloadLink* link, const std::string& baseName, const platform::WindowHandle& window,
                            uint32_t notifyId, std::shared_ptr<DownloadCancel> cancel,
                            const platform::WindowHandle& messageList) {
  DownloadThreadParams p;
  p.BaseName = baseName;
  p.NotifyWindow = window;
  p.NotifyId = notifyId;
  p.Link = link;
  p.Cancel = cancel ? std::move(cancel) : std::make_shared<DownloadCancel>();
  p.MessageList = messageList;
  return p;
}

template <class Procedure>
void Prepare(Procedure& procedure, const DownloadThreadParams& params) {
  procedure.BaseName = params.BaseName;
  procedure.SetNotifyTarget(params.NotifyWindow, params.NotifyId);
  procedure.Cancel = params.Cancel;
  procedure.MessageList = params.MessageList;
  procedure.UseCancelEvent = params.UseCancelEvent;
}

}  // namespace

std::unique_ptr<DownloadThread> StartQibDownload(CDownloadLink* link, const std::string& baseName,
                                                 const platform::WindowHandle& window, uint32_t notifyId,
                                                 std::shared_ptr<DownloadCancel> cancel,
                                                 const platform::WindowHandle& messageList) {
  if (!link) return nullptr;
  DownloadThreadParams p = Params(link, baseName, window, notifyId, std::move(cancel), messageList);
  p.UseCancelEvent = false;
  return Start("QibDownload", std::move(p), &QibDownloadThread);
}

std::unique_ptr<DownloadThread> StartAudioDownload(CDownloadLink* link, const std::string& baseName, int audioType,
                                                   const platform::WindowHandle& window, uint32_t notifyId,
                                                   std::shared_ptr<DownloadCancel> cancel,
                                                   const platform::WindowHandle& messageList) {
  if (!link) return nullptr;
  DownloadThreadParams p = Params(link, baseName, window, notifyId, std::move(cancel), messageList);
  p.AudioType = audioType;
  p.UseCancelEvent = true;
  return Start("AudioDownload", std::move(p), &AudioDownloadThread);
}

int QibDownloadThread(DownloadThreadParams& params) {
  CQibDownload procedure(*params.Link);
  Prepare(procedure, params);
  // Signalled after the parameters are copied but before the long run, so Start returns while the
  // download is under way.
  if (params.Started) params.Started->Set();
  return procedure.RunQibDownload();
}

int AudioDownloadThread(DownloadThreadParams& params) {
  CAudioBoardDownload procedure(*params.Link);
  Prepare(procedure, params);
  const int type = params.AudioType;
  if (params.Started) params.Started->Set();
  const int result = procedure.RunAudioDownload(type);
  // The thread counts as finished only once the box is answered or given up, so Join does not
  // succeed before that.
  procedure.ShowBox(result ? "Download was successful" : "Download failed", "KORVA", platform::MB_OK);
  return result;
}

std::string StripExtension(std::string_view path) {
  // drive + directory + name: the extension starts at the last dot of the last part
  const size_t slash = path.find_last_of("/\\");
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  // A dot before the name belongs to a directory: a.1/fw stays whole, while a.1/fw.bin becomes
  // a.1/fw.
  if (dot == std::string_view::npos || dot < nameStart) return std::string(path);
  return std::string(path.substr(0, dot));
}

}  // namespace vyd::devicelink
