// The interface board's download: reset, boot sign, the two files in numbered blocks
// with the boot loader's 'y'/'x' handshake, then flash programming with its status bytes.
#include <algorithm>
#include <vector>

#include "common/Format.h"
#include "download/DownloadJob.h"
#include "download/FileReader.h"
#include "download/Korva.h"
#include "download/SerialInterface.h"

namespace vyd::download {
namespace {

constexpr uint8_t kTypeBlock = 0x24;     // '$'
constexpr uint8_t kTypeProgram = 0x2C;   // ','
constexpr uint8_t kTypeRestart = 0x28;   // '('
// A multiple of three, so that a full block moves the word address by a whole number: 99 / 3 = 33.
constexpr size_t kBlockData = 99;
constexpr uint32_t kBootSignWaitMs = 20000;
constexpr uint32_t kBlockAnswerMs = 1000;
constexpr uint32_t kFlashByteWaitMs = 15000;
constexpr int kBlockSends = 3;
constexpr int kFlashSteps = 12;
// Raw reads are made in slices, so that a cancel ends them soon.
constexpr uint32_t kReadSliceMs = 1000;

// A command telegram of the boot loader whose type byte is replaced.
void BuildLoaderCommand(CCommandTelegram& t, uint8_t type) {
  BuildCommand(t, 0, {0, 0, 0, 0, 0, 0});
  t.SetByte(5, type);
}

void SendLoaderCommand(CDownloadJob& job, uint8_t type) {
  CCommandTelegram t;
  BuildLoaderCommand(t, type);
  job.device->SendTelegram(t, -1);
}

// A raw byte within the time, in slices; false on time-out or cancel.
bool ReadAnswerByte(CDownloadJob& job, CComInterface& port, uint8_t& out, uint32_t ms) {
  platform::Clock& clock = port.GetClock();
  const uint32_t start = clock.TickCount();
  for (;;) {
    if (job.Cancelled()) return false;
    // The time left is worked out anew for each slice, so the slices together keep to ms: with ms
    // 1000 and 300 passed, the next read waits at most 700.
    const uint32_t passed = platform::TicksSince(start, clock.TickCount());
    if (passed >= ms) return false;
    if (port.ReadByte(out, std::min(kReadSliceMs, ms - passed))) return true;
  }
}

struct LineSettings {
  uint32_t baud = 0;
  int dataBits = 0;
  char parity = 'N';
  std::string stopBits;
};

// Reads the user's line settings in the form Configure takes. A negative baud rate becomes 0, and
// a stop bits text other than "1.5" or "2" becomes "1".
LineSettings ReadLineSettings(const CComInterface& port) {
  LineSettings s;
  s.baud = static_cast<uint32_t>(std::max(0, port.GetSettingInt("BaudRate", kDefaultBaudRate)));
  s.dataBits = port.GetSettingInt("DataBits", kDefaultDataBits);
  s.parity = ParityOfSetting(port.GetSettingInt("Parity", kDefaultParity));
  const std::string stop = port.GetSettingString("StopBits", kDefaultStopBits);
  s.stopBits = stop == "1.5" ? "1.5" : stop == "2" ? "2" : "1";
  return s;
}

}  // namespace

// The result ends inside the file extension, and the callers append "pb" or "yb": sign 'B' leads
// to ".gpb" and ".gyb", sign 'A' to plain ".pb" and ".yb".
std::string QibStem(const std::string& basePath, char bootSign) {
  switch (bootSign) {
    case 'B': return basePath + ".g";
    case 'S': return basePath + ".s";
    default: return basePath + ".";
  }
}

// Works out from the device type which boot sign to expect, so that the files can be checked
// before the reset. The first matching test decides: 0x09 gives 'S' through bit 0x08 although bit
// 0x01 is set too. A result of 0 means no expectation, and QibStem then takes its default stem.
char ExpectedBootSign(uint8_t h) {
  if (h == CDeviceInfo::kNoType) return 0;
  if (h & 0x10) return 'B';
  if ((h & 0x08) != 0 || (h & 0x70) == 0x50 || (h & 0x38) == 0x10) return 'S';
  if (h & 0x01) return 'B';
  return 0;
}

int CheckQibFiles(CDownloadJob& job, char bootSign) {
  const std::string stem = QibStem(job.basePath, bootSign);
  bool missing = false;
  for (const char* ext : {"pb", "yb"}) {
    const std::string path = stem + ext;
    // The loop goes on after a missing file, so the user sees each missing name before the one
    // message box.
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

// Sends one file block by block and waits for the loader's answer to each before reading the next.
// The result is 0 without a port, on a cancel, on silence or after the third 'x'. An empty file
// sends no block and gives 1. The progress reference is a field of the job, so it must be written
// before ReportProgress is called.
int SendQibFile(CDownloadJob& job, CFileReader& file, uint8_t fileIndex, uint32_t startAddress, int32_t& progress) {
  CComInterface* port = job.device->Interface();
  if (!port) return 0;
  job.ReportProgress();
  const int64_t total = file.Length();
  int64_t sent = 0;
  uint32_t address = startAddress;
  CCommandTelegram block;
  uint8_t data[kBlockData];
  size_t n = file.Read(data, kBlockData);
  while (n > 0) {
    // file index, 0, the word address, then the data from byte 12
    std::vector<uint8_t> bytes = {fileIndex, 0, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                                  static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 24)};
    bytes.insert(bytes.end(), data, data + n);
    BuildCommand(block, 0, bytes);
    block.SetByte(5, kTypeBlock);
    // The length follows the data actually read, so a short last block is sent short: 99 data
    // bytes give 111, 10 give 22.
    block.SetLength(n + 12);
    // The address counts words of three bytes, not bytes. It moves on before the block is sent,
    // but the telegram already holds the old value, and a resend uses the same telegram.
    address += static_cast<uint32_t>(n / 3);
    sent += static_cast<int64_t>(n);
    // The product is formed in 64 bits and cut to whole percent: 198 of 1000 bytes show as 19.
    progress = total > 0 ? static_cast<int32_t>(sent * 100 / total) : 100;
    job.ReportProgress();

    bool accepted = false;
    bool answered = false;
    // Only an 'x' leads to another send of the same block, up to three sends in all. Silence or a
    // cancel leaves the loop at once.
    for (int send = 0; send < kBlockSends && !accepted; ++send) {
      job.device->SendTelegram(block, -1);
      platform::Clock& clock = port->GetClock();
      const uint32_t start = clock.TickCount();
      // Cleared for each send, so that an 'x' to the first send does not pass for an answer to the
      // second.
      answered = false;
      for (;;) {
        const uint32_t passed = platform::TicksSince(start, clock.TickCount());
        uint8_t b = 0;
        // The time runs from the send and is not extended by unknown bytes: after one at 400 ms,
        // 600 ms remain for the real answer.
        if (passed >= kBlockAnswerMs || !ReadAnswerByte(job, *port, b, kBlockAnswerMs - passed)) break;
        if (b == 'y') {
          answered = accepted = true;
          break;
        }
        if (b == 'x') {
          answered = true;
          ++job.retryCount;
          break;
        }
        job.MessageLine(Format("Unknown message: %xh", b));
      }
      if (!answered) break;
    }
    // ReadAnswerByte returns false for a time-out and for a cancel alike, so the job is asked
    // which of the two it was.
    if (!answered) {
      job.MessageLine(job.Cancelled() ? "Download aborted" : "System does not respond");
      return 0;
    }
    // Reached when the loader answered the last send too, but with 'x' each time.
    if (!accepted) {
      job.MessageLine("Can't transmit Tg correct");
      job.MessageLine("Please try download again");
      return 0;
    }
    n = file.Read(data, kBlockData);
  }
  return 1;
}

// Sends "pb" as file 0 and then "yb" as file 1, both from address 0, and stops at the first
// failure. Each entry points at its own progress field of the job, so the two bars move
// separately.
int SendQibFiles(CDownloadJob& job, const std::string& stem) {
  const struct {
    const char* ext;
    uint8_t index;
    int32_t* progress;
  } files[] = {{"pb", 0, &job.firstProgress}, {"yb", 1, &job.secondProgress}};
  for (const auto& f : files) {
    CFileReader file;
    if (!file.Open(stem + f.ext)) return 0;
    if (!job.Pause(1000)) return 0;
    if (!SendQibFile(job, file, f.index, 0, *f.progress)) return 0;
    file.Close();
    job.ReportProgress();
  }
  return 1;
}

// Runs the whole download and returns 1 only after the loader has reported status 0x77. The two
// early returns, for no port and for missing files, come before the line or the device is touched.
// Past them, control must reach the closing steps, which undo the changes to the port in order.
int QibDownload(CDownloadJob& job, bool programFlash) {
  CKorva& device = *job.device;
  CComInterface* port = device.Interface();
  if (!port) return 0;
  auto* serial = dynamic_cast<CSerialInterface*>(port);

  // 1. the line must run at 19200 8N1 for the boot loader
  const LineSettings user = ReadLineSettings(*port);
  // The user's settings were read before any change because the end of the download restores them.
  // A line already at 19200 8N1 is not reconfigured at either end.
  const bool switchPort = !(user.baud == 19200 && user.dataBits == 8 && user.parity == 'N' && user.stopBits == "1");
  // 2., 3.
  job.ClearMessages();
  // With a linked device the type is known, so missing files are found before it is reset.
  // Otherwise the check has to wait for the boot sign.
  if (device.GetLinkState() == 1) {
    const char expected = ExpectedBootSign(device.DeviceInfo().Type());
    if (!CheckQibFiles(job, expected)) return 0;
  }
  // 4.
  job.running = 1;
  job.firstProgress = job.secondProgress = job.thirdProgress = job.retryCount = 0;
  job.ReportProgress();
  // 5., 6.
  port->PauseReceive(true);
  job.Pause(100);
  job.MessageLine("Resetting System to Start Booting");
  if (device.GetLinkState() == 1) {
    // The reset is requested before the line is switched below, while the port still runs at the
    // settings the device was linked with.
    device.ResetDevice();
    job.Pause(250);
  } else {
    job.MessageLine("KORVA have to be switched on now!");
  }
  // 7.
  port->SetWaitForAck(false);
  if (switchPort && serial) serial->Configure(19200, 8, 'N', "1");

  bool success = false;
  // 8. to 11.
  static const uint8_t kSigns[] = {'A', 'S', 'B'};
  uint8_t sign = 0;
  // Cancelled is asked again after the wait, since a cancel may come during those 20 seconds and
  // the transfer must not start then.
  if (!job.Cancelled() && port->WaitForByte(sign, kBootSignWaitMs, sizeof kSigns, kSigns) && !job.Cancelled()) {
    port->PauseReceive(false);
    if (sign == 'A' || sign == 'S' || sign == 'B') {
      const std::string stem = QibStem(job.basePath, static_cast<char>(sign));
      job.MessageLine(Format("Booting file %s", stem.c_str()));
      // The files are checked again because the sign received may differ from the one expected,
      // and with it the stem.
      if (job.Pause(2000) && CheckQibFiles(job, static_cast<char>(sign)) && SendQibFiles(job, stem)) {
        if (programFlash) {
          SendLoaderCommand(job, kTypeProgram);
          int steps = 0;
          bool ended = false;
          // Only 0x77, 0x78 or a cancel ends this loop. Fifteen silent seconds just start the next
          // wait, and the EPROM error bytes are reported while listening goes on.
          while (!ended && !job.Cancelled()) {
            uint8_t b = 0;
            if (!ReadAnswerByte(job, *port, b, kFlashByteWaitMs)) continue;
            switch (b) {
              case 0x60:
                ++steps;
                // Twelve steps make up the bar, cut to whole percent: step 1 shows 8, step 6 shows
                // 50, step 12 shows 100.
                job.thirdProgress = steps * 100 / kFlashSteps;
                job.ReportProgress();
                break;
              case 0x70: job.MessageLine("Start programming FLASH-EPROM!"); break;
              case 0x71: job.MessageLine("EPROM 2: Byte-programming error!"); break;
              case 0x72: job.MessageLine("EPROM 2: Error in erase FLASH-EPROM!"); break;
              case 0x73: job.MessageLine("EPROM 1: VPP-Error!"); break;
              case 0x74: job.MessageLine("EPROM 1: Byte programming error!"); break;
              case 0x75: job.MessageLine("EPROM 1: Error in erase FLASH-EPROM!"); break;
              case 0x77:
                job.MessageLine("Programming FLASH-EPROM completed!");
                success = true;
                job.thirdProgress = 100;
                job.ReportProgress();
                ended = true;
                break;
              case 0x78:
                job.MessageLine("CRC-ERROR  in transfering data!");
                job.MessageLine("Please try transfer again!");
                ended = true;
                break;
              case 0x79: job.MessageLine("CRC-check ok!"); break;
              default: break;
            }
          }
        } else {
          // the files are in, the flash stays as it was: no success
          SendLoaderCommand(job, kTypeRestart);
        }
      }
    } else {
      job.MessageLine(Format("Invalid BOOT sign (%02x)", sign));
    }
  }
  // 12. to 14. Every way out of the boot loader passes here: the line goes back to
  // telegrams (the byte reads of steps 10 and 11 left raw mode on).
  port->EndRawMode();
  port->PauseReceive(false);
  if (!success) {
    // the restart is sent even after a cancel: the boot loader must not be left running
    job.Clock().Sleep(1500);
    SendLoaderCommand(job, kTypeRestart);
    job.Clock().Sleep(500);
    job.MessageBox("KORVA was reseted");
  }
  // Acknowledgement comes back on only after the last loader command, as it was off for the whole
  // exchange with the loader.
  port->SetWaitForAck(true);
  port->ClearAckCode();
  // Must stay behind the restart command and its pause: the loader listens at 19200 8N1 and would
  // not understand a telegram sent at the user's settings.
  if (switchPort && serial) serial->Configure(user.baud, user.dataBits, user.parity, user.stopBits);
  // 15.
  job.running = 0;
  job.ReportProgress();
  job.MessageBox(success ? "Download was successful" : "Download failed");
  return success ? 1 : 0;
}

}  // namespace vyd::download
