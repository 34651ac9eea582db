#pragma once
// The loaders of a device as the download program (download/) loads software into it:
// the device's boot loader (BootLoader.h), its S0 unit (S0Unit.h) and its audio boards
// (AudioBoards.h), the same emulations the device link library's tests meet behind
// KorvaResponder, put in front of a DownloadDevice's responder: what is no loader's
// business goes to the device as before.
//
// Boot loader: the console text "reset" to the device itself (acknowledged as usual)
// starts it; the boot delay later it sends its boot sign once ('B', 'S' or 'A', a wrong
// byte, or none at all), and from then on it acknowledges no telegram and answers in
// single bytes: a 0x24 block 'y', or 'x' when told so for that send, or nothing when that
// send is to be lost (sends are counted from 0 in each boot); 0x2C (program the flash) by
// default 'y', 'p', the set number of step bytes '`' and 'w', or the test's own sequence
// (error bytes 'q' to 'u', 'x'); after a 'w' or an 'x' the device restarts by itself, and
// 0x28 restarts it too. The boot delay is longer than the host's quiet time after "reset"
// (its acknowledgement wait and the 5000 ms after it) less its own pauses, so that the
// first block leaves the host as soon as it is built.
// S0 unit: telegrams to destination 9 (S0Unit.h).
// Audio boards: 0xA4 telegrams to destination 5, board address 255, each answered with
// reply code 43 unless it is to be lost; the boot command (0xA4 to the device, 255, 1)
// reboots the boards, after which the codec search (command 31) answers with the new
// codec list. Commands 42 (download mode on and off) are recorded.
//
// Everything received is recorded. Every call may come from any thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "tools/korva-emulator/AudioBoards.h"
#include "tools/korva-emulator/BootLoader.h"
#include "tools/korva-emulator/DownloadDevice.h"
#include "tools/korva-emulator/S0Unit.h"

namespace vyd::korva {

class DownloadLoaders {
 public:
  struct BootSettings {
    uint8_t sign = 'B';  // 0: the boot loader sends no sign
    uint32_t signDelayMs = 4000;
    std::set<int> xSends;     // sends answered 'x'
    std::set<int> lostSends;  // sends answered with nothing
    int flashSteps = 12;
    std::optional<Bytes> flashBytes;  // the answer to 0x2C instead of the default
  };
  struct BootBlock {
    uint8_t fileIndex = 0;
    uint32_t address = 0;
    Bytes data;
    char answer = 0;  // 'y', 'x' or 0 (lost)
  };
  using S0Settings = S0Unit::Settings;
  using S0Block = S0Unit::Block;
  struct AudioSettings {
    std::set<int> lostTelegrams;  // board telegrams (from 0) answered with nothing
    std::set<uint8_t> lostSubCommands;  // sub-commands never answered
    std::optional<std::vector<DownloadBoardModel>> boardsAfterBoot;
  };

  explicit DownloadLoaders(DownloadDevice& device);
  ~DownloadLoaders();
  DownloadLoaders(const DownloadLoaders&) = delete;
  DownloadLoaders& operator=(const DownloadLoaders&) = delete;

  void SetBoot(BootSettings settings);
  void SetS0(S0Settings settings);
  void SetAudio(AudioSettings settings);

  // ---- the boot loader's record
  bool InBootLoader() const;
  int Resets() const;    // "reset" texts that started the boot loader
  int Restarts() const;  // 0x28 commands
  int FlashCommands() const;
  // Whether the host wrote the boot sign back.
  bool EchoSeen() const;
  std::vector<BootBlock> BootBlocks() const;
  // The data of the accepted blocks of a file index, in order.
  Bytes BootFile(uint8_t fileIndex) const;

  // ---- the S0 unit's record
  bool S0InProgramming() const;
  int S0Enters() const;
  int S0Leaves() const;
  std::vector<S0Block> S0Blocks() const;
  Bytes S0File(uint8_t fileCode) const;
  std::optional<Bytes> S0ChannelBlock() const;

  // ---- the audio boards' record
  // Every board telegram to destination 5 (bytes 0 .. L-1), in order.
  std::vector<Bytes> AudioTelegrams() const;
  // The data of sub-command 'code' telegrams (bytes from 9), joined.
  Bytes AudioData(uint8_t subCommand) const;
  std::vector<uint8_t> Code42Values() const;
  int Boots() const;
  int CodecSearches() const;

  // Waits (real time) until the condition on this object holds.
  bool WaitFor(const std::function<bool()>& done, uint32_t timeoutMs = 20000) const;

  // The emulations themselves (the program's commands work on them).
  BootLoader& Boot() { return boot_; }
  S0Unit& S0() { return s0_; }
  AudioBoards& Boards() { return boards_; }

 private:
  std::vector<Bytes> Answer(const Bytes& telegram);

  DownloadDevice& device_;
  BootLoader boot_;
  S0Unit s0_;
  AudioBoards boards_;
  mutable std::mutex lock_;
  std::optional<std::vector<DownloadBoardModel>> boardsAfterBoot_;
};

}  // namespace vyd::korva
