/*
 * Drives the interface-board download as one run from reset to result. RunQibDownload finds the
 * boot name from the loader's sign, TransferQibFiles sends both files through TransferQibFile, and
 * Programme follows the flashing. Each step reports by a bool, and a false from one of them leads
 * to the same restart branch. The percent members carry the progress, which ReportProgress shows
 * after they change.
 */
#include "devicelink/QibDownload.h"

#include <memory>

#include "common/Format.h"
#include "devicelink/DeviceLink.h"

namespace vyd::devicelink {
namespace {

constexpr uint32_t kAfterDownloadActiveMs = 100;
constexpr uint32_t kAfterResetMs = 250;
constexpr uint32_t kAfterBootSignMs = 2000;
constexpr uint32_t kBeforeFirstBlockMs = 1000;
constexpr uint32_t kBeforeRestartMs = 1500;
constexpr uint32_t kAfterRestartMs = 500;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

bool CanOpen(const std::string& path) { return static_cast<bool>(OpenForReading(path)); }

// The length is needed only as the total for the percentage, so a failed seek gives 0 instead of
// ending the transfer. The old position is restored because reading starts from it.
uint64_t FileLength(std::FILE* f) {
  const long at = std::ftell(f);
  if (std::fseek(f, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(f);
  std::fseek(f, at, SEEK_SET);
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}

// Puts the link and the library back on every way out of a run: the download flag, the
// acknowledgements and byte mode, and an idle dialog.
class RunGuard {
 public:
  RunGuard(CDownloadProcedure& p) : p_(p) {}
  ~RunGuard() {
    // The two flags and Busy say what is still to be undone. The normal path undoes the same
    // things itself and clears them, so this does its work only when an exception leaves the run.
    if (downloadActive) DownloadActive.store(0);
    if (ackOff) {
      p_.Link->SetAckMode(1);
      p_.Link->ByteWanted().store(0);
    }
    if (p_.Busy) {
      p_.Busy = 0;
      // An exception that left a destructor would end the program, so a failing progress report is
      // swallowed here.
      try {
        p_.ReportProgress();
      } catch (...) {
      }
    }
  }
  bool downloadActive = false;
  bool ackOff = false;

 private:
  CDownloadProcedure& p_;
};

}  // namespace

// The order of the tests decides: 0x18 gives 'B' by bit 0x10 although bit 0x08 is set, and 0x09
// gives 'S' although bit 0x01 is set.
uint8_t ExpectedBootSign(uint8_t h) {
  if (h == DeviceInfo::kUnknownHardware) return 0;
  if (h & 0x10) return 'B';
  if ((h & 0x08) || (h & 0x70) == 0x50) return 'S';
  if (h & 0x01) return 'B';
  return 0;
}

std::string BootName(const std::string& baseName, uint8_t sign) {
  switch (sign) {
    case 'B': return baseName + ".g";
    case 'S': return baseName + ".s";
    default: return baseName + ".";
  }
}

void BuildBootTelegram(CTelegram& t, uint8_t type) {
  BuildCommandTelegram(t, 0, {0, 0, 0, 0, 0, 0});
  // Byte 5 is the type, so it is written after the command telegram has been built.
  t.SetByte(5, type);
}

void BuildBootDataBlock(CTelegram& t, uint8_t part, uint32_t address, const uint8_t* bytes, uint32_t n) {
  BuildBootTelegram(t, TGT_BOOT_DATA_BLOCK);
  t.SetByte(6, part);
  t.SetByte(7, 0);
  // The address goes out low byte first: 0x1234 becomes 34 12 00 00 in bytes 8 to 11.
  for (int i = 0; i < 4; ++i) t.SetByte(8 + i, static_cast<uint8_t>((address >> (8 * i)) & 0xFF));
  t.WriteBytes(kBootBlockHeader, bytes, n);
  // The length follows the file bytes: a full block is 99 + 12 = 111 long, a last block of 2 bytes
  // is 14.
  t.SetLength(n + kBootBlockHeader);
}

bool CQibDownload::CheckQibFiles(uint8_t sign) {
  const std::string boot = BootName(BaseName, sign);
  if (CanOpen(ProgramFile(boot)) && CanOpen(DataFile(boot))) return true;
  ShowMessage("Not all file are available");
  return false;
}

void CQibDownload::SendProgramFlash() {
  CCommandTelegram t;
  BuildBootTelegram(t, TGT_BOOT_PROGRAM_FLASH);
  Link->SendTelegram(t);
}

void CQibDownload::SendRestart() {
  CCommandTelegram t;
  BuildBootTelegram(t, TGT_BOOT_RESTART);
  Link->SendTelegram(t);
}

int CQibDownload::RunQibDownload() {
  ClearMessages();
  // With a connected device the files are checked before anything is reset, so missing ones end
  // the run with the device untouched. Without a connection the check has to wait for the sign.
  if (Link->IsConnected() && !CheckQibFiles(ExpectedBootSign(Link->GetDeviceInfo().HardwareType))) return 0;

  RunGuard guard(*this);
  Busy = 1;
  ProgramPercent = DataPercent = EpromPercent = CrcErrors = 0;
  ReportProgress();

  DownloadActive.store(1);
  guard.downloadActive = true;
  Pause(kAfterDownloadActiveMs);
  AddMessage("Resetting System to Start Booting");
  Link->SetAckMode(0);
  guard.ackOff = true;
  if (Link->IsConnected()) {
    Link->SendReset();
    Pause(kAfterResetMs);
  } else {
    AddMessage("KORVA have to be switched on now!");
  }

  bool programmed = false;
  static constexpr uint8_t kSigns[] = {'A', 'S', 'B'};
  uint8_t sign = 0;
  if (Link->WaitAnyByte(sign, kBootSignWaitMs, 3, kSigns)) {
    const std::string boot = BootName(BaseName, sign);
    AddMessage(Format("Booting file %s", boot.c_str()));
    Pause(kAfterBootSignMs);
    // The files are checked again because the sign that came may differ from the expected one, or
    // no check was made before.
    if (CheckQibFiles(sign) && TransferQibFiles(boot)) programmed = Programme();
  }

  // DownloadActive falls before the restart, but the acknowledgements stay off until the restart
  // telegram has been sent and its pause is over.
  DownloadActive.store(0);
  guard.downloadActive = false;
  if (!programmed) {
    Pause(kBeforeRestartMs);
    SendRestart();
    Pause(kAfterRestartMs);
    ShowMessage("KORVA was reseted");
  }
  Link->SetAckMode(1);
  Link->ByteWanted().store(0);
  guard.ackOff = false;
  Busy = 0;
  ReportProgress();
  ShowMessage(programmed ? "Download was successful" : "Download failed");
  return programmed ? 1 : 0;
}

bool CQibDownload::TransferQibFiles(const std::string& bootName) {
  File program = OpenForReading(ProgramFile(bootName));
  if (!program) return false;
  // Byte mode goes on before the first block leaves, so that its answer cannot be taken
  // for line noise (the link is out of byte mode since the boot sign).
  uint8_t none = 0;
  Link->WaitByte(none, 0);
  Pause(kBeforeFirstBlockMs);
  const bool programOk = TransferQibFile(program.get(), 0, 0, ProgramPercent);
  ReportProgress();
  if (!programOk) return false;
  File data = OpenForReading(DataFile(bootName));
  if (!data) return false;
  Pause(kBeforeFirstBlockMs);
  const bool dataOk = TransferQibFile(data.get(), 1, 0, DataPercent);
  ReportProgress();
  return dataOk;
}

// Sends one block at a time and reads on only after its 'y'. A file of 200 bytes goes out as 99,
// 99 and 2 bytes at the word addresses 0, 33 and 66. An empty file returns true without a block
// being sent.
bool CQibDownload::TransferQibFile(std::FILE* file, uint8_t part, uint32_t startAddress, int32_t& percent) {
  ReportProgress();
  const uint64_t length = FileLength(file);
  CCommandTelegram block;
  uint32_t address = startAddress;
  uint64_t sent = 0;
  platform::Clock& clock = Link->GetClock();
  uint8_t bytes[kBootBlockBytes];
  for (;;) {
    const size_t n = std::fread(bytes, 1, kBootBlockBytes, file);
    if (n == 0) return true;
    BuildBootDataBlock(block, part, address, bytes, static_cast<uint32_t>(n));
    address += static_cast<uint32_t>(n / 3);
    sent += n;
    percent = Percent(sent, length);
    ReportProgress();

    bool received = false;
    bool answered = false;  // the last attempt got 'y' or 'x'
    for (int attempt = 0; attempt < kBlockAttempts && !received; ++attempt) {
      answered = false;
      Link->SendTelegram(block);
      const uint32_t start = clock.TickCount();
      for (;;) {
        if (Cancelled()) break;
        // The 1000 ms cover the whole attempt, not each byte: after an unknown byte at 300 ms, the
        // next wait has 700 ms left. So a stream of stray bytes cannot hold the attempt open.
        const uint32_t spent = platform::TicksSince(start, clock.TickCount());
        if (spent >= kBlockAnswerBudgetMs) break;
        uint8_t b = 0;
        if (!Link->WaitByte(b, kBlockAnswerBudgetMs - spent)) break;
        if (b == 'y') {
          received = answered = true;
          break;
        }
        if (b == 'x') {
          ++CrcErrors;
          answered = true;
          break;
        }
        AddMessage(Format("Unknown message: %xh", b));
      }
    }
    if (received) continue;
    // The last attempt alone picks the message: two 'x' followed by silence are reported as no
    // response, silence followed by a last 'x' as a transmission error.
    if (!answered) {
      AddMessage(Cancelled() ? "Download aborded" : "System does not respond");
      return false;
    }
    AddMessage("Can't transmit Tg correct");
    AddMessage("Please try download again");
    return false;
  }
}

// The letters 'q' to 'u' only add a message, and the loop goes on. A 'y' here reports the CRC
// check and does not end it either.
bool CQibDownload::Programme() {
  SendProgramFlash();
  int steps = 0;
  bool programmed = false;
  for (bool done = false; !done;) {
    uint8_t b = 0;
    if (Link->WaitByte(b, kProgramAnswerWaitMs)) {
      switch (b) {
        case 0x60:
          ++steps;
          // The third 0x60 gives 300 / 11, so 27 percent.
          EpromPercent = Percent(static_cast<uint64_t>(steps), kProgrammingSteps);
          ReportProgress();
          break;
        case 'p': AddMessage("Start programming FLASH-EPROM!"); break;
        case 'q': AddMessage("EPROM 2: Byte-programming error!"); break;
        case 'r': AddMessage("EPROM 2: Error in erase FLASH-EPROM!"); break;
        case 's': AddMessage("EPROM 1: VPP-Error!"); break;
        case 't': AddMessage("EPROM 1: Byte programming error!"); break;
        case 'u': AddMessage("EPROM 1: Error in erase FLASH-EPROM!"); break;
        case 'w':
          AddMessage("Programming FLASH-EPROM completed!");
          programmed = done = true;
          break;
        case 'x':
          AddMessage("CRC-ERROR  in transfering data!");
          AddMessage("Please try transfer again!");
          done = true;
          break;
        case 'y': AddMessage("CRC-check ok!"); break;
        default: break;
      }
    }
    if (Cancelled()) done = true;
  }
  Link->ByteWanted().store(0);
  return programmed;
}

}  // namespace vyd::devicelink
