#pragma once
// One run of a software download (interface board, S0 unit or audio boards) and what it
// reports to the Software Download dialog.
//
// The run works on its own worker thread (CKorva's download starters). It reports to the
// dialog in three ways:
//   - progress: five 32-bit integers (first, second and third progress, retry count,
//     running) with the data word 1006, delivered as a blocking call into the dialog's
//     thread (in place of a sent WM_COPYDATA); a report is made at the start, after every
//     block and at the end;
//   - message lines: appended to the dialog's message list, the new line scrolled to the top;
//   - message boxes: shown on the user-interface thread while the worker waits for them.
// Cancel is the dialog's cancel word (any value but 0) and, where the dialog gives one,
// its cancel event; every wait of a run ends on it.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Event.h"

namespace vyd::download {

class CKorva;

// The data word of the progress reports.
inline constexpr uint32_t kProgressCopyDataId = 1006;

// The data block of a progress report: five 32-bit integers, 20 bytes.
struct DownloadProgress {
  int32_t first = 0;
  int32_t second = 0;
  int32_t third = 0;
  int32_t retries = 0;
  int32_t running = 0;
};
static_assert(sizeof(DownloadProgress) == 20);

// The window that gets the progress reports (the dialog). Report runs on the dialog's
// thread; the caller waits until it has been handled.
class CProgressTarget {
 public:
  virtual ~CProgressTarget() = default;
  // The data word and the 20-byte block; other data words are not the dialog's.
  virtual void ReportProgress(uint32_t copyDataId, const DownloadProgress& progress) = 0;
};

// The dialog's message list (list box 1009, unsorted). Calls may come from the worker.
class CMessageList {
 public:
  virtual ~CMessageList() = default;
  virtual void ResetContent() = 0;
  // Appends the line and scrolls so that it is the top line.
  virtual void AddLine(std::string_view text) = 0;
};

// What the dialog hands the starter (and the starter the worker).
struct DownloadStartRequest {
  std::string basePath;  // the chosen file without its extension
  CProgressTarget* notifyWindow = nullptr;
  uint32_t copyDataId = kProgressCopyDataId;
  platform::Event* stopEvent = nullptr;  // the dialog's cancel event, or none
  std::atomic<int>* cancelWord = nullptr;
  CMessageList* messageList = nullptr;
  int downloadType = 0;  // audio boards: 0 all files, 1 decoder, 2 encoder
};

class CDownloadJob {
 public:
  CDownloadJob() = default;
  virtual ~CDownloadJob() = default;
  CDownloadJob(const CDownloadJob&) = delete;
  CDownloadJob& operator=(const CDownloadJob&) = delete;

  // Takes the request and the device.
  void Fill(const DownloadStartRequest& request, CKorva* device);

  // ---- the reporting helpers
  void ReportProgress();
  void MessageLine(std::string_view text);
  void ClearMessages();
  // A plain message box with OK; the worker waits until it is closed.
  void MessageBox(std::string_view text);
  // Whether the dialog asked for a cancel.
  bool Cancelled() const { return cancelWord && cancelWord->load() != 0; }
  void ClearCancel() {
    if (cancelWord) cancelWord->store(0);
  }
  // A pause of the run's clock that ends early on a cancel; false when cancelled.
  bool Pause(uint32_t ms);
  // A cancel that a wait took from the stop event is kept, so that every later wait of
  // the run ends too.
  void KeepStop();
  platform::Clock& Clock() const;

  // ---- the fields, in their order
  int32_t firstProgress = 0;
  int32_t secondProgress = 0;
  int32_t thirdProgress = 0;
  int32_t retryCount = 0;
  int32_t running = 0;
  platform::Event* stopEvent = nullptr;
  std::atomic<int>* cancelWord = nullptr;
  CMessageList* messageList = nullptr;
  CKorva* device = nullptr;
  std::string basePath;
  CProgressTarget* notifyWindow = nullptr;
  uint32_t copyDataId = 0;
};

// The audio-board run: the job and one code byte per signal-processor file (0x80 an
// encoder file, 0x00 a decoder file).
class CAudioDownloadJob : public CDownloadJob {
 public:
  static constexpr size_t kFileCount = 11;
  static constexpr uint8_t kEncoderCode = 0x80;
  static constexpr uint8_t kDecoderCode = 0x00;
  const std::array<uint8_t, kFileCount> codes = {0x80, 0x80, 0x80, 0x80, 0x00, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00};
};

// ---- the procedures (each on the download worker thread)

// Interface board: boot loader and flash. 1 when the flash was programmed.
int QibDownload(CDownloadJob& job, bool programFlash);
// The program and data file of the stem for the boot sign ('B', 'S', 'A', or 0 for none).
int CheckQibFiles(CDownloadJob& job, char bootSign);
int SendQibFiles(CDownloadJob& job, const std::string& stem);
class CFileReader;
int SendQibFile(CDownloadJob& job, CFileReader& file, uint8_t fileIndex, uint32_t startAddress, int32_t& progress);
// The stem of the boot sign: B + ".g", B + ".s" or B + ".".
std::string QibStem(const std::string& basePath, char bootSign);
// The boot sign the device's hardware byte lets expect (0: none).
char ExpectedBootSign(uint8_t hardwareByte);

// S0 unit. 1 on success.
int S0Download(CDownloadJob& job);
int CheckS0Files(CDownloadJob& job);
int SendS0File(CDownloadJob& job, const std::string& path, uint8_t fileCode, int32_t& progress);

// Audio boards, type 0 (all files), 1 (decoder files), 2 (encoder files). 1 on success.
int AudioBoardDownload(CAudioDownloadJob& job, int type);
int CheckAudioFiles(CAudioDownloadJob& job, int type, int64_t& decoderTotal, int64_t& encoderTotal);
int SendAudioFile(CAudioDownloadJob& job, const std::string& path, uint8_t code, int32_t& progress, int64_t& sent,
                  int64_t total, uint32_t& extraFirstWait);
int SendControllerFile(CAudioDownloadJob& job, const std::string& path, int32_t& progress);
class CTelegram;
int SendWithResponse(CDownloadJob& job, CTelegram& telegram, int tries);

// The largest controller file whose length the 16-bit length field can announce.
inline constexpr int64_t kMaxControllerFileLength = 0xFFFF;

}  // namespace vyd::download
