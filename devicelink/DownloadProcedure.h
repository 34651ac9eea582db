#pragma once
// The software download of the device link library: what its two procedures share (the
// interface board, QibDownload.h, and the audio boards, AudioBoardDownload.h) and how the
// download dialog (SoftwareDownloadDlg.h) starts them on a worker thread.
//
// A procedure reaches the device only through the download link (DownloadLink.h). It
// reaches the dialog only through the dialog's window, from its worker thread:
//   - its progress as WM_COPYDATA with dwData = 1006 and the five 32-bit integers of
//     DownloadProgress, sent (the worker waits until the dialog has shown it);
//   - the lines of the message list and its message boxes as the messages
//     WM_DOWNLOAD_LIST and WM_DOWNLOAD_BOX, also sent: Qt widgets live on the dialog's
//     thread only, so the list and the boxes are the dialog's, and the worker waits for
//     the operator's answer.
// Without a window (a procedure run on its own, in tests) nothing is reported, no list is
// kept, and boxes go to the process's message service on the calling thread.
//
// The cancel flag and the cancel event belong to the dialog and to every run it started
// (shared, so a run never reads them after the dialog has gone); the flag is atomic, the
// event wakes an audio-board procedure out of its waits. The thread parameters are handed
// over to the worker, which owns them from then on.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "devicelink/DownloadLink.h"
#include "platform/Event.h"
#include "platform/winmsg/Messages.h"
#include "platform/winmsg/Window.h"

namespace vyd::devicelink {

// The identifier of the progress report.
inline constexpr uint32_t kDownloadProgressId = 1006;
// How long a starter waits for its worker's started event.
inline constexpr uint32_t kThreadStartWaitMs = 5000;

// The progress report: five signed 32-bit integers, in this order (20 bytes).
struct DownloadProgress {
  int32_t ProgramPercent = 0;
  int32_t DataPercent = 0;
  int32_t EpromPercent = 0;
  int32_t CrcErrors = 0;
  int32_t Busy = 0;

  // The 20 bytes of the report (little-endian, as the structure lies in memory).
  std::string Encode() const;
  // False when the block is not 20 bytes long.
  static bool Decode(std::string_view bytes, DownloadProgress& out);
  bool operator==(const DownloadProgress&) const = default;
};
static_assert(sizeof(DownloadProgress) == 20);

// Messages the dialog's window serves for a procedure on its worker thread.
//   WM_DOWNLOAD_LIST: wParam kListAppend (data: the line) or kListClear.
//   WM_DOWNLOAD_BOX: lParam the box type (MB_ flags), data the caption, a NUL and the
//   text; the result is the button chosen.
inline constexpr platform::UINT WM_DOWNLOAD_LIST = platform::WM_APP + 0x120;
inline constexpr platform::UINT WM_DOWNLOAD_BOX = platform::WM_APP + 0x121;
inline constexpr platform::WPARAM kListAppend = 0;
inline constexpr platform::WPARAM kListClear = 1;
// The caption of the framework's boxes of this library.
inline constexpr const char* kDownloadBoxCaption = "Kelvra.dll";

// The dialog's cancel flag and cancel event, shared with the runs it started.
struct DownloadCancel {
  std::atomic<int32_t> Flag{0};
  platform::Event Event{platform::Event::Kind::Auto};
};

class CDownloadProcedure {
 public:
  explicit CDownloadProcedure(CDownloadLink& link);
  virtual ~CDownloadProcedure() = default;
  CDownloadProcedure(const CDownloadProcedure&) = delete;
  CDownloadProcedure& operator=(const CDownloadProcedure&) = delete;

  int32_t ProgramPercent = 0;
  int32_t DataPercent = 0;
  int32_t EpromPercent = 0;
  int32_t CrcErrors = 0;
  int32_t Busy = 0;
  // The dialog's cancel flag and (audio boards only) its cancel event; a procedure made
  // without a dialog has its own.
  std::shared_ptr<DownloadCancel> Cancel;
  bool UseCancelEvent = false;
  // The window that keeps the message list (none: no list).
  platform::WindowHandle MessageList;
  CDownloadLink* Link;
  // The chosen file's path without its extension.
  std::string BaseName;
  platform::WindowHandle NotifyWindow;
  uint32_t NotifyId = kDownloadProgressId;

  // Sends NotifyWindow the progress of the current fields (and waits until it is shown).
  void ReportProgress();
  // Appends a line to the message list and scrolls it to the top of the list's view.
  void AddMessage(std::string_view text);
  void ClearMessages();
  // A modal box with the text, an OK button and the library's caption.
  void ShowMessage(std::string_view text);
  // A box owned by NotifyWindow; the button chosen.
  int ShowBox(std::string_view text, std::string_view caption, uint32_t type);
  void SetNotifyTarget(const platform::WindowHandle& window, uint32_t id);

  bool Cancelled() const { return Cancel->Flag.load() != 0; }
  // Pauses ms of the link's time.
  void Pause(uint32_t ms);

  // done × 100 / total in 64 bits, kept within 0 to 100 (0 for an empty total).
  static int32_t Percent(uint64_t done, uint64_t total);
  int32_t PercentPlusOne(uint64_t done, uint64_t total);
  DownloadProgress Progress() const;
};

// What the dialog hands to a worker thread.
struct DownloadThreadParams {
  std::shared_ptr<platform::Event> Started;
  std::string BaseName;
  int AudioType = 0;  // audio boards only
  platform::WindowHandle NotifyWindow;
  uint32_t NotifyId = kDownloadProgressId;
  CDownloadLink* Link = nullptr;
  std::shared_ptr<DownloadCancel> Cancel;
  platform::WindowHandle MessageList;
  bool UseCancelEvent = false;  // none for the interface board
};

// A started worker; its owner (the dialog) joins it once the run has ended.
class DownloadThread {
 public:
  // Starts the body on a thread of the name.
  DownloadThread(const char* name, std::function<int()> body);
  // Joins the thread (every run ends: its waits are bounded, and the owner cancels it
  // before it goes).
  ~DownloadThread();
  DownloadThread(const DownloadThread&) = delete;
  DownloadThread& operator=(const DownloadThread&) = delete;
  bool Running() const { return !done_->IsSet(); }
  // Waits at most timeoutMs for the end; true when the thread has ended.
  bool Join(uint32_t timeoutMs);
  // The run's result (1 success, 0 failure), once the thread has ended.
  int Result() const { return result_->load(); }

 private:
  std::shared_ptr<platform::Event> done_;
  std::shared_ptr<std::atomic<int>> result_;
  std::thread thread_;
};

// Start a worker at normal priority and wait up to 5000 ms for its started event (the
// thread has taken its parameters by then). Null when no thread could be started.
std::unique_ptr<DownloadThread> StartQibDownload(CDownloadLink* link, const std::string& baseName,
                                                 const platform::WindowHandle& window, uint32_t notifyId,
                                                 std::shared_ptr<DownloadCancel> cancel,
                                                 const platform::WindowHandle& messageList);
std::unique_ptr<DownloadThread> StartAudioDownload(CDownloadLink* link, const std::string& baseName, int audioType,
                                                   const platform::WindowHandle& window, uint32_t notifyId,
                                                   std::shared_ptr<DownloadCancel> cancel,
                                                   const platform::WindowHandle& messageList);

// The bodies of the two workers: prepare the procedure from the parameters, set the
// started event, run. The audio worker then shows "Download was successful" or "Download
// failed" (caption "KORVA") owned by NotifyWindow. The result of the run.
int QibDownloadThread(DownloadThreadParams& params);
int AudioDownloadThread(DownloadThreadParams& params);

// Splits a path into drive, directory, name and extension and joins it again without the
// extension ("/a/b/x.gpb" gives "/a/b/x"; a dot in a directory is no extension).
std::string StripExtension(std::string_view path);

}  // namespace vyd::devicelink
