// The audio boards' download: download mode, the eleven signal-processor files section
// by section, the controller file with its byte sum, then the boards are booted and
// searched again.
#include <vector>

#include "common/Format.h"
#include "download/DownloadJob.h"
#include "download/FileReader.h"
#include "download/Korva.h"

namespace vyd::download {
namespace {

constexpr uint8_t kBoardDestination = 5;
constexpr uint8_t kSubDownloadMode = 0x07;
constexpr uint8_t kSubPrepare = 0x08;
constexpr uint8_t kSubControllerStart = 0x04;
constexpr uint8_t kSubControllerData = 0x05;
constexpr uint8_t kSubControllerEnd = 0x06;
constexpr uint8_t kCmdEpromMode = 42;
constexpr uint8_t kCmdSearchCodecs = 31;
constexpr size_t kEntrySize = 16;
constexpr size_t kDataChunk = 84;
constexpr uint32_t kResponseWaitMs = 20000;
constexpr uint32_t kDownloadModeWaitMs = 90000;
constexpr uint32_t kEntryWaitMs = 10000;
constexpr uint32_t kCodecListSeconds = 120;

// A board telegram to all boards: 5, 0, 3, 0, length, 0xA4, 255, 0, sub-command, parameters.
void BuildBoard(CBoardTelegram& t, uint8_t subCommand, const uint8_t* parameters, size_t count) {
  std::vector<uint8_t> bytes = {255, 0, subCommand};
  // Parameters may be null with a count of 0, as the prepare and download-mode commands pass them;
  // nothing is added then.
  bytes.insert(bytes.end(), parameters, parameters + count);
  BuildBoardCommand(t, 0, bytes);
  t.SetByte(0, kBoardDestination);
}

// One try: a block that gets no answer within 20 seconds ends the step and is not sent a second
// time.
bool SendBoard(CDownloadJob& job, uint8_t subCommand, const uint8_t* parameters, size_t count) {
  CBoardTelegram t;
  BuildBoard(t, subCommand, parameters, count);
  return SendWithResponse(job, t, 1) != 0;
}

// The boards' boot command: a board telegram to the device itself, 255, 1.
void SendBoot(CDownloadJob& job) {
  CBoardTelegram t;
  BuildBoardCommand(t, 0, {255, 1});
  job.device->SendTelegram(t, -1);
}

void SendCommand(CDownloadJob& job, std::initializer_list<uint8_t> bytes) {
  CCommandTelegram t;
  BuildCommand(t, 0, bytes);
  job.device->SendTelegram(t, -1);
}

// A wait of whole seconds on the device's notification event (flag 0: a pause). The
// boards need these pauses between the steps, so a cancel does not shorten them: it is
// taken at the next wait for a download response, and after that the boards are booted
// and searched again with every pause in between.
bool WaitSeconds(CDownloadJob& job, int flag, uint32_t seconds) {
  return job.device->WaitForReplyEvent(flag, seconds);
}

// Waits for a download response (or the stop event); false on time-out or stop.
bool WaitResponse(CDownloadJob& job, uint32_t ms) {
  // WaitAny gets two events in either case; without a stop event this one, which is never set,
  // takes the second place.
  platform::Event never(platform::Event::Kind::Manual);
  platform::Event* stop = job.stopEvent ? job.stopEvent : &never;
  const int r = job.Clock().WaitAny({&job.device->DownloadResponseEvent(), stop}, ms);
  // WaitAny gives the index of the event: 0 the response, 1 the stop. Stop and time-out both
  // return false, so callers ask Cancelled() to tell them apart.
  if (r == 1) job.KeepStop();
  return r == 0;
}

// Type 0 takes both kinds of file. So does a number out of range, since CheckAudioFiles runs
// before AudioBoardDownload has checked the type.
bool TypeTakes(int type, uint8_t code) {
  if (type == 1) return code == CAudioDownloadJob::kDecoderCode;
  if (type == 2) return code == CAudioDownloadJob::kEncoderCode;
  return true;
}

std::string FileName(const std::string& base, int index) { return Format("%s.%d", base.c_str(), index); }

void FailBox(CDownloadJob& job, const std::string& text) {
  job.MessageLine(text);
  job.MessageBox(text);
}

}  // namespace

// Sends until a response comes, the job is cancelled or the tries are used up; the last two both
// give 0. A time-out raises retryCount even when no try is left, so one unanswered telegram with
// tries = 1 counts as 1.
int SendWithResponse(CDownloadJob& job, CTelegram& telegram, int tries) {
  for (int i = 0; i < tries; ++i) {
    if (job.Cancelled()) return 0;
    // Reset before sending: an answer left from an earlier telegram must not count, and a reset
    // after sending could wipe out a quick answer.
    job.device->DownloadResponseEvent().Reset();
    job.device->SendTelegram(telegram, -1);
    if (WaitResponse(job, kResponseWaitMs)) return 1;
    if (job.Cancelled()) return 0;
    ++job.retryCount;
  }
  return 0;
}

// Adds the file lengths to the totals without clearing them, so the caller has to pass zeros.
// Missing files are gathered first and named together in one message box.
int CheckAudioFiles(CAudioDownloadJob& job, int type, int64_t& decoderTotal, int64_t& encoderTotal) {
  std::string missing;
  for (size_t i = 0; i < CAudioDownloadJob::kFileCount; ++i) {
    const uint8_t code = job.codes[i];
    if (!TypeTakes(type, code)) continue;
    const std::string path = FileName(job.basePath, static_cast<int>(i));
    CFileReader f;
    if (!f.Open(path)) {
      missing += "\n" + path;
      continue;
    }
    (code == CAudioDownloadJob::kEncoderCode ? encoderTotal : decoderTotal) += f.Length();
  }
  if (!missing.empty()) {
    job.MessageBox(Format("Following files couldn't be found:%s", missing.c_str()));
    return 0;
  }
  // The controller file's length goes to the boards as 16 bits: a longer file cannot be
  // announced, so it is refused before the boards are touched.
  const std::string controller = FileName(job.basePath, 11);
  CFileReader c;
  if (c.Open(controller) && c.Length() > kMaxControllerFileLength) {
    FailBox(job, Format("File %s is too long for the controller (%d bytes, at most %d)!", controller.c_str(),
                        static_cast<int>(c.Length()), static_cast<int>(kMaxControllerFileLength)));
    return 0;
  }
  return 1;
}

// Reads the file as a row of 16-byte directory entries, each followed by its data if byte 9 is 0,
// up to an entry of zeros and two closing bytes. The file's code picks the sub-commands: code + 1
// for an entry, + 2 for data, + 3 for the closing bytes.
int SendAudioFile(CAudioDownloadJob& job, const std::string& path, uint8_t code, int32_t& progress, int64_t& sent,
                  int64_t total, uint32_t& extraFirstWait) {
  CFileReader file;
  if (!file.Open(path)) {
    FailBox(job, Format("File %s not found!", path.c_str()));
    return 0;
  }
  uint8_t entry[kEntrySize];
  for (;;) {
    if (file.Read(entry, kEntrySize) < kEntrySize) {
      FailBox(job, Format("File %s too short in directory entry!", path.c_str()));
      return 0;
    }
    bool zero = true;
    for (uint8_t b : entry) zero = zero && b == 0;
    if (zero) break;
    CBoardTelegram t;
    BuildBoard(t, static_cast<uint8_t>(code + 1), entry, kEntrySize);
    job.device->DownloadResponseEvent().Reset();
    job.device->SendTelegram(t, -1);
    // The first entry of the whole download may take 90 + 10 = 100 seconds; the extra is then set
    // to 0 through the reference, so later entries, in later files too, get 10 seconds.
    const bool answered = WaitResponse(job, extraFirstWait + kEntryWaitMs);
    extraFirstWait = 0;
    if (!answered) {
      if (job.Cancelled())
        job.MessageLine("Download canceled!");
      else
        FailBox(job, "No response after directory entry!");
      return 0;
    }
    // With byte 9 not 0 the entry has no data in the file, so the next 16 bytes are read as an
    // entry.
    if (entry[9] != 0) continue;
    // The length is 24 bits, high byte first: 0, 1, 44 gives 300, sent as blocks of 84, 84, 84 and
    // 48 bytes.
    uint32_t length = (static_cast<uint32_t>(entry[6]) << 16) | (static_cast<uint32_t>(entry[7]) << 8) | entry[8];
    while (length > 0) {
      const size_t n = length >= kDataChunk ? kDataChunk : length;
      uint8_t data[kDataChunk];
      if (file.Read(data, n) < n) {
        FailBox(job, Format("File %s too short in prg data!", path.c_str()));
        return 0;
      }
      if (!SendBoard(job, static_cast<uint8_t>(code + 2), data, n)) return 0;
      length -= static_cast<uint32_t>(n);
      sent += static_cast<int64_t>(n);
      // sent covers the data bytes of the files of this kind so far, while total is made of whole
      // file lengths, with entries and closing bytes; 84 of 1000 gives 8 + 1 = 9. The product is
      // formed in 64 bits, so large files do not overflow it.
      progress = total > 0 ? static_cast<int32_t>(sent * 100 / total + 1) : 100;
      if (progress > 100) progress = 100;
      job.ReportProgress();
    }
  }
  uint8_t closing[2];
  if (file.Read(closing, 2) < 2) {
    FailBox(job, Format("File %s too short !", path.c_str()));
    return 0;
  }
  return SendBoard(job, static_cast<uint8_t>(code + 3), closing, 2) ? 1 : 0;
}

// Announces the length, sends the file in blocks and ends with the sum of its bytes. An empty file
// skips the loop: length 0 and sum 0 are sent and progress stays as it was.
int SendControllerFile(CAudioDownloadJob& job, const std::string& path, int32_t& progress) {
  CFileReader file;
  if (!file.Open(path)) {
    FailBox(job, Format("File %s not found!", path.c_str()));
    return 0;
  }
  const int64_t total = file.Length();
  // Tested again because the file is opened anew here, and a longer length would lose its high
  // bits in the two bytes below.
  if (total > kMaxControllerFileLength) {
    FailBox(job, Format("File %s is too long for the controller (%d bytes, at most %d)!", path.c_str(),
                        static_cast<int>(total), static_cast<int>(kMaxControllerFileLength)));
    return 0;
  }
  const uint8_t length[2] = {static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total)};
  if (!SendBoard(job, kSubControllerStart, length, 2)) return 0;
  uint16_t sum = 0;
  int64_t sent = 0;
  while (sent < total) {
    const size_t n = total - sent >= static_cast<int64_t>(kDataChunk) ? kDataChunk : static_cast<size_t>(total - sent);
    uint8_t data[kDataChunk];
    if (file.Read(data, n) < n) {
      FailBox(job, Format("File %s too short !", path.c_str()));
      return 0;
    }
    // The sum wraps at 16 bits: 65535 + 2 gives 1.
    for (size_t i = 0; i < n; ++i) sum = static_cast<uint16_t>(sum + data[i]);
    if (!SendBoard(job, kSubControllerData, data, n)) return 0;
    sent += static_cast<int64_t>(n);
    // The total here counts just the bytes that are sent, so the last block brings exactly 100.
    progress = total > 0 ? static_cast<int32_t>(sent * 100 / total) : 100;
    job.ReportProgress();
  }
  const uint8_t end[2] = {static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)};
  return SendBoard(job, kSubControllerEnd, end, 2) ? 1 : 0;
}

// Refusals up to the login return at once, as the boards are still untouched. Later steps set ok
// instead of returning, so that a failure or a cancel still reaches step 14, which boots the
// boards and searches them again.
int AudioBoardDownload(CAudioDownloadJob& job, int type) {
  CKorva& device = *job.device;
  // 1.
  if (device.BoardCount() == 0) {
    job.MessageLine("Audio Board not available !");
    return 0;
  }
  // 2.
  job.ClearMessages();
  int64_t decoderTotal = 0, encoderTotal = 0;
  if (!CheckAudioFiles(job, type, decoderTotal, encoderTotal)) {
    job.MessageLine("Not all files available !");
    return 0;
  }
  // 3.
  static const char* const kStart[] = {"Starting Audio Codec Download", "Starting Audio Decoder Download",
                                       "Starting Audio Encoder Download"};
  // Has to come before type is used as the index into kStart.
  if (type < 0 || type > 2) {
    job.MessageLine("Unknown Download Type !");
    return 0;
  }
  job.MessageLine(kStart[type]);
  // 4.
  job.running = 1;
  job.firstProgress = job.secondProgress = job.thirdProgress = job.retryCount = 0;
  job.ReportProgress();
  job.ClearCancel();
  // 5.
  if (!device.Login(UiOwner{}, true)) {
    job.running = 0;
    job.ReportProgress();
    job.MessageLine("Download access not allowed !");
    return 0;
  }
  // 6.
  const uint8_t p7 = device.ConfigParameters().Get(7);
  if (p7 & 0x10) {
    job.MessageLine("Removing access protection !");
    // Bit 4 is cleared and the rest kept: 0x35 becomes 0x25 and is sent as "set b25".
    const uint8_t cleared = static_cast<uint8_t>(p7 & ~0x10);
    device.ConfigParameters().Set(7, cleared, false);
    device.SendText(Format("set b%02x", cleared), -1, 0);
  }
  // 7., 8.
  device.Disconnect();
  WaitSeconds(job, 0, 4);
  job.MessageLine("Clearing EPROMS --- please wait");
  WaitSeconds(job, 0, 2);
  SendCommand(job, {kCmdEpromMode, 1});
  WaitSeconds(job, 0, 2);
  // 9.
  if (type == 0 || type == 2) {
    // Sent for the types that include encoder files; no response is awaited, just the 6 seconds.
    CBoardTelegram t;
    BuildBoard(t, kSubPrepare, nullptr, 0);
    device.SendTelegram(t, -1);
    WaitSeconds(job, 0, 6);
  }
  // 10.
  bool ok = false;
  {
    CBoardTelegram t;
    BuildBoard(t, kSubDownloadMode, nullptr, 0);
    device.DownloadResponseEvent().Reset();
    device.SendTelegram(t, -1);
    ok = WaitResponse(job, kDownloadModeWaitMs);
    if (!ok) job.MessageLine(job.Cancelled() ? "Download canceled!" : "No boot sign received!");
  }
  if (ok) {
    // 11.
    job.MessageLine("OK");
    uint32_t extraFirstWait = kDownloadModeWaitMs;
    int64_t decoderSent = 0, encoderSent = 0;
    for (size_t i = 0; i < CAudioDownloadJob::kFileCount && ok; ++i) {
      const uint8_t code = job.codes[i];
      if (!TypeTakes(type, code)) continue;
      const std::string path = FileName(job.basePath, static_cast<int>(i));
      job.MessageLine(Format("File %s", path.c_str()));
      const bool encoder = code == CAudioDownloadJob::kEncoderCode;
      ok = SendAudioFile(job, path, code, encoder ? job.secondProgress : job.firstProgress,
                         encoder ? encoderSent : decoderSent, encoder ? encoderTotal : decoderTotal,
                         extraFirstWait) != 0;
    }
    // 12.
    if (ok) {
      const std::string controller = FileName(job.basePath, 11);
      job.MessageLine(Format("File %s", controller.c_str()));
      ok = SendControllerFile(job, controller, job.thirdProgress) != 0;
    }
  }
  if (ok) {
    // 13.
    WaitSeconds(job, 0, 2);
    SendCommand(job, {kCmdEpromMode, 0});
    WaitSeconds(job, 0, 4);
    job.MessageLine("Booting Codecs .... Please Wait");
    SendBoot(job);
    WaitSeconds(job, 0, 20);
    device.ClearBoards();
    // Cleared before the search is started, so that a codec list from earlier cannot end the wait
    // below at once.
    device.ReplyFlags().Clear(kFlagCodecList);
    SendCommand(job, {kCmdSearchCodecs});
    job.MessageLine("Searching Codecs .... Please Wait");
    WaitSeconds(job, kFlagCodecList, kCodecListSeconds);
    WaitSeconds(job, 0, 30);
    job.running = 0;
    job.ReportProgress();
    return 1;
  }
  // 14. the boards were put into their download mode: boot and search them again
  SendCommand(job, {kCmdEpromMode, 0});
  // Here the boards are removed before the boot, so the old list is already gone during the
  // 20-second pause.
  device.ClearBoards();
  job.MessageLine("Booting Codecs .... Please Wait");
  SendBoot(job);
  WaitSeconds(job, 0, 20);
  device.ReplyFlags().Clear(kFlagCodecList);
  SendCommand(job, {kCmdSearchCodecs});
  job.MessageLine("Searching Codecs .... Please Wait");
  WaitSeconds(job, kFlagCodecList, kCodecListSeconds);
  WaitSeconds(job, 0, 20);
  job.running = 0;
  job.ReportProgress();
  return 0;
}

}  // namespace vyd::download
