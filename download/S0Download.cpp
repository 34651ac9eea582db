// The S0 unit's download: programming mode, the channel block and up to two protocol
// files in acknowledged blocks, flash programming, and the end of programming mode.
#include <vector>

#include "common/Format.h"
#include "download/DownloadJob.h"
#include "download/FileReader.h"
#include "download/Korva.h"
#include "download/SerialInterface.h"

namespace vyd::download {
namespace {

// The two types for telegrams that carry data: file blocks, and the channel block whose sending
// starts the flash programming.
constexpr uint8_t kTypeBlock = 0x24;
constexpr uint8_t kTypeChannelBlock = 0x2C;
constexpr uint8_t kEnterProgramming = 0xC0;
constexpr uint8_t kLeaveProgramming = 0xC1;
constexpr size_t kChannelBlockSize = 20;
// File bytes per block. SendS0File puts seven bytes in front of them, so a full block has 106 data
// bytes.
constexpr size_t kBlockData = 99;
constexpr uint32_t kEnterWaitMs = 20000;
constexpr uint32_t kBlockWaitMs = 7000;
constexpr int kBlockSends = 4;
constexpr uint32_t kProgramWaitMs = 120000;
constexpr uint8_t kCode1tr6 = 0x40;
constexpr uint8_t kCodeDss1 = 0x42;

// A telegram to the S0 unit: 9, sub-address, 3, 0, length, type, data.
void BuildS0(CS0Telegram& t, uint8_t type, const std::vector<uint8_t>& data) {
  // BuildS0Command lays out the whole telegram first; only then can the type at byte 5 be
  // replaced.
  BuildS0Command(t, data);
  t.SetByte(5, type);
}

// Has to run before a telegram is sent: a response left from an earlier step would otherwise end
// the next wait and be judged as its answer.
void ClearResponse(CDownloadJob& job) {
  job.device->DownloadResponseEvent().Reset();
  job.device->ClearDownloadResponse();
}

// Waits on the download-response event and the stop event. Without a slot (-1) the first
// response ends the wait; with slot 0 the wait goes on, with the time left, until that
// slot's acknowledgement has come. False on time-out or stop.
bool WaitForResponse(CDownloadJob& job, uint32_t ms, int slot) {
  CKorva& device = *job.device;
  platform::Clock& clock = job.Clock();
  platform::Event never(platform::Event::Kind::Manual);
  // Without a stop event in the job, a local one that is not set by anything takes its place, so
  // index 1 of the wait below means stop in either case.
  platform::Event* stop = job.stopEvent ? job.stopEvent : &never;
  const uint32_t start = clock.TickCount();
  for (;;) {
    // Tested before the time check, so an acknowledgement that arrives at the last moment still
    // counts.
    if (slot == 0 && device.SlotZeroAcknowledged()) return true;
    const uint32_t passed = platform::TicksSince(start, clock.TickCount());
    if (passed >= ms) return false;
    const int r = clock.WaitAny({&device.DownloadResponseEvent(), stop}, ms - passed);
    if (r == 1) {
      job.KeepStop();
      return false;
    }
    if (r != 0) return false;
    if (slot < 0) return true;
  }
}

// The answer to the enter-programming-mode telegram; empty when it is the good one.
std::string JudgeEnter(uint8_t status, uint8_t detail) {
  // These two statuses pass whatever the detail is. The detail is weighed for status 0x01, where
  // 0x00 and 0x02 pass.
  if (status == 0x21 || status == 0xE1) return {};
  if (status != 0x01) return "Illegal response after enter programm mode!";
  if (detail == 0x00 || detail == 0x02) return {};
  if (detail == 0x40) return "Memory error detected!";
  if (detail == 0x80 || detail == 0x81) return "Error clearing flash eprom!";
  return "unknown_stat";
}

// An empty text means success, as in JudgeEnter, but here status 0x01 is the one accepted: 0x21 is
// refused whatever its detail.
std::string JudgeProgramming(uint8_t status, uint8_t detail) {
  if (status != 0x01) return "Illegal response after start of programming";
  switch (detail) {
    case 0x00:
    case 0xFF: return {};
    case 0x50:
    case 0x51: return "Checksum error!";
    case 0x60:
    case 0x61:
    case 0x70: return "Error programming FLASH EPROMs!";
    case 0x71: return "Error programming FLASH EPROMs (EDSS1)!";
    default: return "unknown error";
  }
}

}  // namespace

// Goes through the three names before giving up, so each missing file gets its own line and the
// user a single box. A file has to exist even if the channel block later makes S0Download skip it.
int CheckS0Files(CDownloadJob& job) {
  bool missing = false;
  for (const char* ext : {".ch", ".1tr", ".eds"}) {
    const std::string path = job.basePath + ext;
    if (CFileReader::CanOpen(path)) continue;
    job.MessageLine(Format("File %s not found", path.c_str()));
    missing = true;
  }
  if (missing) {
    job.MessageBox("Not all files are available");
    return 0;
  }
  return 1;
}

// Sends one block at a time and goes on when slot 0 has acknowledged it. The progress reference is
// to a field of the job, so ReportProgress can show it. An empty file sends nothing and still
// returns 1.
int SendS0File(CDownloadJob& job, const std::string& path, uint8_t fileCode, int32_t& progress) {
  CKorva& device = *job.device;
  device.ClearSlotZeroAcknowledged();
  ClearResponse(job);
  CFileReader file;
  if (!file.Open(path)) {
    job.MessageLine(Format("File %s not found", path.c_str()));
    return 0;
  }
  job.MessageLine(Format("Transmitting %s", path.c_str()));
  const int64_t total = file.Length();
  int64_t sent = 0;
  bool failed = false;
  size_t n = 0;
  uint8_t data[kBlockData];
  // A block shorter than 99 bytes is the last: 250 bytes go as 99, 99 and 52. With 198 bytes the
  // third read gives 0 and ends the loop.
  do {
    n = file.Read(data, kBlockData);
    if (n == 0) break;
    // The last four bytes are the block's offset in the file, low byte first, so sent may grow
    // only after this. The fourth block starts at 297 and carries 29 01 00 00 in hex.
    std::vector<uint8_t> bytes = {0, fileCode, 0, static_cast<uint8_t>(sent), static_cast<uint8_t>(sent >> 8),
                                  static_cast<uint8_t>(sent >> 16), static_cast<uint8_t>(sent >> 24)};
    bytes.insert(bytes.end(), data, data + n);
    CS0Telegram block;
    BuildS0(block, kTypeBlock, bytes);
    sent += static_cast<int64_t>(n);
    bool outstanding = true;
    int sends = 1;
    device.ClearSlotZeroAcknowledged();
    device.SendTelegram(block, -1);
    // Counts the block as soon as it is sent, so 100 can show while the last acknowledgement is
    // still awaited.
    progress = total > 0 ? static_cast<int32_t>(sent * 100 / total) : 100;
    job.ReportProgress();
    while (outstanding && !failed) {
      // The result is not needed: the flag and the cancel state below tell acknowledgement, cancel
      // and time-out apart, in that order.
      if (!device.SlotZeroAcknowledged()) WaitForResponse(job, kBlockWaitMs, 0);
      if (device.SlotZeroAcknowledged()) {
        outstanding = false;
        device.ClearSlotZeroAcknowledged();
      } else if (job.Cancelled()) {
        // the block's handshake ends with the cancel
        failed = true;
      } else if (sends >= kBlockSends) {
        job.MessageLine("No Response received!");
        failed = true;
      } else {
        // The same telegram goes out again with its offset unchanged. The first send counts as 1,
        // so there are at most three repeats, and a silent unit is given up after 4 x 7 seconds.
        ++sends;
        device.ClearSlotZeroAcknowledged();
        device.SendTelegram(block, -1);
        ++job.retryCount;
        job.ReportProgress();
      }
    }
  } while (!failed && !job.Cancelled() && n == kBlockData);
  file.Close();
  // A cancel outranks the result of the blocks: even if the last one was acknowledged, the file
  // counts as not sent.
  if (job.Cancelled()) {
    job.MessageLine("Download canceled");
    return 0;
  }
  if (failed) return 0;
  job.MessageLine(Format("%d Bytes transmitted", static_cast<int>(sent)));
  return 1;
}

int S0Download(CDownloadJob& job) {
  CKorva& device = *job.device;
  CComInterface* port = device.Interface();
  if (!port) return 0;
  // 1.
  if (!CheckS0Files(job)) return 0;
  // 2.
  const bool waitedForAck = port->WaitsForAck();
  port->SetWaitForAck(false);
  // 3.
  job.ClearMessages();
  job.MessageLine("Starting S0 download");
  job.running = 1;
  job.firstProgress = job.secondProgress = job.retryCount = 0;
  job.ReportProgress();
  job.ClearCancel();

  // The common exit for failures after the start: it clears the running state and restores the
  // acknowledgement setting. The message must be written before it is called.
  auto fail = [&] {
    job.running = 0;
    job.ReportProgress();
    port->SetWaitForAck(waitedForAck);
    return 0;
  };
  // 4., 5.
  ClearResponse(job);
  CS0Telegram enter;
  BuildS0(enter, TGT_S0_COMMAND, {kEnterProgramming});
  device.SendTelegram(enter, -1);
  if (!WaitForResponse(job, kEnterWaitMs, -1)) {
    job.MessageLine("No response after start of booting!");
    return fail();
  }
  if (const std::string e = JudgeEnter(device.DownloadStatus(), device.DownloadDetail()); !e.empty()) {
    job.MessageLine(e);
    return fail();
  }
  // 6.
  const std::string channelPath = job.basePath + ".ch";
  CFileReader ch;
  if (!ch.Open(channelPath)) {
    job.MessageLine(Format("File %s not found", channelPath.c_str()));
    return fail();
  }
  std::vector<uint8_t> channel(kChannelBlockSize);
  // Shrinks the block to what the file really held; the same length is later sent to the unit.
  channel.resize(ch.Read(channel.data(), kChannelBlockSize));
  ch.Close();
  // Tests an inclusive range for a non-zero byte. Bytes beyond a short channel block count as
  // zero.
  auto any = [&](size_t from, size_t to) {
    for (size_t i = from; i <= to && i < channel.size(); ++i)
      if (channel[i] != 0) return true;
    return false;
  };
  // 7.
  if (any(0, 2) && !SendS0File(job, job.basePath + ".1tr", kCode1tr6, job.firstProgress)) return fail();
  if (any(5, 7) && !SendS0File(job, job.basePath + ".eds", kCodeDss1, job.secondProgress)) return fail();
  // 8.
  job.MessageLine("Programming of the FLASH EPROM");
  // The file blocks use the same response event and status, so both are cleared before the answer
  // to programming is awaited.
  ClearResponse(job);
  CS0Telegram program;
  BuildS0(program, kTypeChannelBlock, channel);
  device.SendTelegram(program, -1);
  if (!WaitForResponse(job, kProgramWaitMs, -1)) {
    job.MessageLine("No response after start of FLASH programming!");
    return fail();
  }
  if (const std::string e = JudgeProgramming(device.DownloadStatus(), device.DownloadDetail()); !e.empty()) {
    job.MessageLine(e);
    return fail();
  }
  // 9.
  CS0Telegram leave;
  BuildS0(leave, TGT_S0_COMMAND, {kLeaveProgramming});
  // No answer is awaited here; the download counts as finished once this telegram has been handed
  // over.
  device.SendTelegram(leave, -1);
  job.MessageLine("Download finished");
  port->SetWaitForAck(waitedForAck);
  job.running = 0;
  job.ReportProgress();
  return 1;
}

}  // namespace vyd::download
