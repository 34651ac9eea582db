#pragma once
// The S0 unit of an emulated device (telegrams to destination 9) in its programming mode,
// as the download program (download/) loads its software:
//   - 0xC4 0xC0 enters programming mode, answered with a download response (0x81) of the
//     set status and detail;
//   - each 0x24 block (slot, file code, 0, byte offset little-endian, data) with status 15
//     and the block's slot as detail, unless that block send (from 0) is to be lost;
//   - 0x2C (the channel block) programs the flash: the set status and detail;
//   - 0xC4 0xC1 leaves programming mode.
// Each answer may be withheld (nullopt). Everything received is recorded.
//
// Every call may come from any thread; the device's thread drives the unit.
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/korva-emulator/KorvaDevice.h"

namespace vyd::korva {

inline constexpr uint8_t kS0UnitAddress = 9;

class S0Unit {
 public:
  struct Settings {
    std::optional<std::pair<uint8_t, uint8_t>> enterAnswer = std::make_pair<uint8_t, uint8_t>(0x21, 0);
    std::optional<std::pair<uint8_t, uint8_t>> programAnswer = std::make_pair<uint8_t, uint8_t>(0x01, 0);
    std::set<int> lostBlocks;  // block sends (from 0) that get no acknowledgement
  };
  struct Block {
    uint8_t slot = 0;
    uint8_t fileCode = 0;
    uint32_t offset = 0;
    Bytes data;
    bool acknowledged = false;
  };

  S0Unit() = default;
  S0Unit(const S0Unit&) = delete;
  S0Unit& operator=(const S0Unit&) = delete;

  void Set(Settings settings);
  // Whether the telegram is the unit's (destination 9); its replies are added.
  bool Take(const Bytes& telegram, std::vector<Bytes>& replies);

  bool InProgramming() const;
  int Enters() const;
  int Leaves() const;
  std::vector<Block> Blocks() const;
  // The data of the acknowledged blocks of a file code, in order.
  Bytes File(uint8_t fileCode) const;
  std::optional<Bytes> ChannelBlock() const;
  std::string Describe() const;

 private:
  mutable std::mutex lock_;
  Settings settings_;
  bool programming_ = false;
  int enters_ = 0;
  int leaves_ = 0;
  int sends_ = 0;
  std::vector<Block> blocks_;
  std::optional<Bytes> channel_;
};

}  // namespace vyd::korva
