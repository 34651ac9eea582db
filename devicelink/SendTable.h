#pragma once
// The send table: the telegrams SendCommand queues for an application command code and its
// data. Most codes are one command telegram ('l', the code's own number or another, and
// data bytes in a fixed order) with a post-send delay; a few are two telegrams, console
// texts ('p'), encoder commands (0xA4) or no telegram at all (227 selects the redundancy
// mode, 170 is the library's own keep-alive). Codes the table does not list send nothing.
//
// The caller's data come as a bare pointer: a code that takes data refuses a null pointer,
// and every count in the data is checked before a byte is read behind it (code 85 carries
// at most 247 bytes, code 288 at most 192 characters, code 309 reads at most 16).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devicelink/KelvraSettings.h"
#include "devicelink/TelegramFrame.h"

namespace vyd::devicelink {

// One telegram to queue: bytes 0 .. L-1 and the post-send delay.
struct OutTelegram {
  std::array<uint8_t, kMaxTelegramLength> bytes{};
  uint32_t delay = 0;
  std::span<const uint8_t> Bytes() const { return {bytes.data(), bytes[4]}; }
};

struct SendPlan {
  enum class Kind {
    Send,          // queue the telegrams (none for a code the table does not list, and 170)
    SelectDevice,  // 227: SetMode(mode) on the active object
    Refused,       // nothing is sent and SendCommand gives 0; reason says why
  };
  Kind kind = Kind::Send;
  std::array<OutTelegram, 2> telegrams{};
  size_t count = 0;
  uint8_t mode = 0;
  const char* reason = "";
  std::span<const OutTelegram> Telegrams() const { return {telegrams.data(), count}; }
};

// The plan for a code and its data. With two devices code 162 also carries the
// keep-alive; codes 308 and 309 take the service word and the default password from
// secrets.
SendPlan PlanSendCommand(uint32_t code, const uint8_t* data, bool twoDevices, DeviceSecrets& secrets);

}  // namespace vyd::devicelink
