#pragma once
// The loaders of a device as the download program (download/) loads software into it:
// the interface board's boot loader, the S0 unit's programming mode and the audio boards'
// download mode. It sits in front of a DownloadDevice's responder: what is no loader's
// business goes to the device as before.
//
// Boot loader (the download program's variant):
//   - the console text "reset" to the device itself (acknowledged as usual) starts it:
//     after the boot delay it sends its boot sign ('B', 'S' or 'A', or a wrong one), and
//     from then on it acknowledges no telegram and answers in single bytes; the host's
//     echo of the sign is recorded;
//   - a 0x24 block (file index, 0, word address little-endian, data) is answered 'y', or
//     'x' when told so for that send, or nothing when that send is to be lost (sends are
//     counted from 0 over the whole boot);
//   - 0x2C (program the flash) is answered with the flash bytes: by default 'y', 'p', the
//     set number of step bytes '`' and 'w'; a test gives its own sequence (error bytes
//     'q' to 'u', 'x'); after a 'w' or an 'x' the device restarts by itself;
//   - 0x28 (restart) ends the boot loader: the device is itself again.
//   The boot delay is longer than the host's quiet time after "reset" (its acknowledgement
//   wait and the 5000 ms after it) less its own pauses, so that the first block leaves the
//   host as soon as it is built.
// S0 unit (telegrams to destination 9): 0xC4 0xC0 enters programming mode, answered with
// a download response (0x81) of the set status and detail; each 0x24 block (slot, file
// code, 0, byte offset little-endian, data) with status 15 detail 0 (slot 0), unless that
// block is to be lost; 0x2C (the channel block) programs the flash: the set status and
// detail; 0xC4 0xC1 leaves programming mode. Each answer may be withheld.
// Audio boards (0xA4 telegrams to destination 5, board address 255): every sub-command is
// answered with reply code 43 unless it is to be lost; the boot command (0xA4 to the
// device, 255, 1) reboots the boards, after which the codec search (command 31) answers
// with the new codec list. Commands 42 (download mode on and off) are recorded.
//
// Everything received is recorded. Every call may come from any thread.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "tools/korva-emulator/DownloadDevice.h"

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
  struct S0Settings {
    std::optional<std::pair<uint8_t, uint8_t>> enterAnswer = std::make_pair<uint8_t, uint8_t>(0x21, 0);
    std::optional<std::pair<uint8_t, uint8_t>> programAnswer = std::make_pair<uint8_t, uint8_t>(0x01, 0);
    std::set<int> lostBlocks;  // block sends (from 0) that get no acknowledgement
  };
  struct S0Block {
    uint8_t slot = 0;
    uint8_t fileCode = 0;
    uint32_t offset = 0;
    Bytes data;
    bool acknowledged = false;
  };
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

 private:
  std::vector<Bytes> Answer(const Bytes& telegram);
  std::vector<Bytes> AnswerBoot(const Bytes& telegram);
  std::vector<Bytes> AnswerS0(const Bytes& telegram);
  std::vector<Bytes> AnswerAudio(const Bytes& telegram);
  void Later(uint32_t ms, Bytes raw);
  void RunTimer();

  DownloadDevice& device_;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  BootSettings boot_;
  S0Settings s0_;
  AudioSettings audio_;

  bool inBoot_ = false;
  uint8_t signSent_ = 0;
  size_t inputAtSign_ = 0;
  int resets_ = 0;
  int restarts_ = 0;
  int flashCommands_ = 0;
  int bootSends_ = 0;
  std::vector<BootBlock> bootBlocks_;

  bool s0Programming_ = false;
  int s0Enters_ = 0;
  int s0Leaves_ = 0;
  int s0Sends_ = 0;
  std::vector<S0Block> s0Blocks_;
  std::optional<Bytes> s0Channel_;

  int audioSends_ = 0;
  std::vector<Bytes> audioTelegrams_;
  std::vector<uint8_t> code42_;
  int boots_ = 0;
  int searches_ = 0;

  // single bytes that go out later (the boot sign)
  struct Due {
    std::chrono::steady_clock::time_point at;
    Bytes raw;
  };
  std::vector<Due> due_;
  bool stopping_ = false;
  std::thread timer_;
};

}  // namespace vyd::korva
