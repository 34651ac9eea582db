#pragma once
// The datagram that carries a window message between processes (little-endian):
//   0  u32  magic "VYDM"          4  u8 version (1)   5  u8 kind (1 post, 2 send, 3 reply)
//   6  u16  length of the reply socket name (send only)
//   8  u64  request id (send and reply)
//   16 u32  message               20 u32 status of a reply (0 handled, 1 no such window)
//   24 u64  wParam                32 i64 lParam        40 i64 result (reply)
//   48 u32  length of the data    52 u32 reserved (0)
//   56      reply socket name, then the data
// A datagram whose lengths do not add up to its size exactly is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/winmsg/Messages.h"

namespace vyd::platform::winmsg {

enum class WireKind : uint8_t { Post = 1, Send = 2, Reply = 3 };

inline constexpr size_t kWireHeaderSize = 56;
inline constexpr size_t kMaxReplyName = 255;
// The largest data block of one message (WM_COPYDATA).
inline constexpr size_t kMaxMessageData = 64 * 1024;
inline constexpr size_t kMaxWireSize = kWireHeaderSize + kMaxReplyName + kMaxMessageData;

inline constexpr uint32_t kReplyHandled = 0;
inline constexpr uint32_t kReplyNoWindow = 1;

struct WireMessage {
  WireKind kind = WireKind::Post;
  uint64_t requestId = 0;
  UINT message = 0;
  uint32_t status = kReplyHandled;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  std::string replyTo;
  std::string data;
};

// Empty when the message does not fit (reply name or data too long).
std::string EncodeWire(const WireMessage& m);
std::optional<WireMessage> DecodeWire(std::string_view bytes);

}  // namespace vyd::platform::winmsg
