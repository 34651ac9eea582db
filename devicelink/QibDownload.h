#pragma once
// The interface-board download: new software for the device's interface board (the QIB).
//
// The procedure resets the device (console text "reset"), waits for the boot loader's
// sign ('A', 'S' or 'B', the board variant), which the link writes back at once, and
// sends the program file and the data file of that variant in numbered blocks (telegram
// 0x24, at most 99 file bytes, a word address counting 3-byte words), each answered by a
// single byte: 'y' received, 'x' CRC error (three attempts per block). It then asks the
// loader to program its flash (0x2C) and follows its one-letter answers until 'w'
// (programmed), 'x' (CRC error) or Cancel. A run that did not program the flash restarts
// the device (0x28). The boot telegrams go out with the link's acknowledgements off, and
// while the device boots the library refuses the application's commands and posts no
// notifications (DownloadActive); both are put back on every way out.
//
// Files, from the chosen base name x: sign 'B' x.gpb and x.gyb, 'S' x.spb and x.syb, any
// other x.pb and x.yb. Progress: Program row the program file, Data row the data file,
// Eprom row the programming steps (steps × 100 / 11).
//
// The loader's answers are taken from the link's byte queue, each byte once; a wait of
// 20000 ms without a byte during programming handles nothing.
#include <cstdint>
#include <cstdio>
#include <string>

#include "devicelink/DownloadProcedure.h"

namespace vyd::devicelink {

inline constexpr uint8_t TGT_BOOT_DATA_BLOCK = 0x24;
inline constexpr uint8_t TGT_BOOT_PROGRAM_FLASH = 0x2C;
inline constexpr uint8_t TGT_BOOT_RESTART = 0x28;
inline constexpr uint32_t kBootBlockBytes = 99;
inline constexpr uint32_t kBootBlockHeader = 12;
inline constexpr int kProgrammingSteps = 11;
inline constexpr uint32_t kBootSignWaitMs = 20000;
inline constexpr uint32_t kProgramAnswerWaitMs = 20000;
inline constexpr uint32_t kBlockAnswerBudgetMs = 1000;
inline constexpr int kBlockAttempts = 3;

// The sign the device information lets expect ('B', 'S', or 0 for none).
uint8_t ExpectedBootSign(uint8_t hardwareType);
// BaseName + ".g", ".s" or "." by the sign.
std::string BootName(const std::string& baseName, uint8_t sign);
// The program and the data file of a boot name.
inline std::string ProgramFile(const std::string& bootName) { return bootName + "pb"; }
inline std::string DataFile(const std::string& bootName) { return bootName + "yb"; }

// Builds the boot data block of n file bytes (1 to 99) at the word address into t.
void BuildBootDataBlock(CTelegram& t, uint8_t part, uint32_t address, const uint8_t* bytes, uint32_t n);
// The programming and the restart telegram.
void BuildBootTelegram(CTelegram& t, uint8_t type);

class CQibDownload : public CDownloadProcedure {
 public:
  explicit CQibDownload(CDownloadLink& link) : CDownloadProcedure(link) {}

  // The whole procedure: 1 when the flash was programmed ('w'), else 0; shows its result.
  int RunQibDownload();
  // True when the program and the data file of the sign can be opened for reading;
  // otherwise shows "Not all file are available".
  bool CheckQibFiles(uint8_t sign);
  // The program file as part 0 into ProgramPercent, then the data file as part 1 into
  // DataPercent; false when a file cannot be opened or a transfer fails.
  bool TransferQibFiles(const std::string& bootName);
  bool TransferQibFile(std::FILE* file, uint8_t part, uint32_t startAddress, int32_t& percent);
  void SendProgramFlash();
  void SendRestart();

 private:
  // The programming phase after the files: true when 'w' came.
  bool Programme();
};

}  // namespace vyd::devicelink
