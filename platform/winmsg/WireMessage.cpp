/*
 * Turns a window message into one datagram and back. EncodeWire lays down a fixed header and then
 * the two variable texts; DecodeWire reads the same offsets and gives a message only when size,
 * magic, version, kind and lengths fit. A refusal shows in the return value: an empty string or
 * nullopt.
 */
#include "platform/winmsg/WireMessage.h"

namespace vyd::platform::winmsg {
namespace {

constexpr uint32_t kMagic = 0x4D445956;  // "VYDM" read as little-endian
constexpr uint8_t kVersion = 1;

void Put(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t Get(std::string_view in, size_t at, int bytes) {
  uint64_t v = 0;
  // A negative char would fill the higher bytes with ones, hence the step through unsigned char.
  // The caller makes sure that at + bytes lies inside the text.
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

}  // namespace

std::string EncodeWire(const WireMessage& m) {
  if (m.replyTo.size() > kMaxReplyName || m.data.size() > kMaxMessageData) return {};
  std::string out;
  out.reserve(kWireHeaderSize + m.replyTo.size() + m.data.size());
  Put(out, kMagic, 4);
  Put(out, kVersion, 1);
  Put(out, static_cast<uint8_t>(m.kind), 1);
  Put(out, m.replyTo.size(), 2);
  Put(out, m.requestId, 8);
  Put(out, m.message, 4);
  Put(out, m.status, 4);
  Put(out, m.wParam, 8);
  // A negative value travels as its two's complement: -1 becomes eight 0xFF bytes and is cast back
  // when decoded.
  Put(out, static_cast<uint64_t>(m.lParam), 8);
  Put(out, static_cast<uint64_t>(m.result), 8);
  Put(out, m.data.size(), 4);
  Put(out, 0, 4);
  // The fields above add up to kWireHeaderSize (8 + 8 + 8 + 24 + 8 = 56), where DecodeWire expects
  // the name, so the two functions must change together.
  out += m.replyTo;
  out += m.data;
  return out;
}

std::optional<WireMessage> DecodeWire(std::string_view in) {
  // Must come first: the reads at fixed offsets below check no bounds.
  if (in.size() < kWireHeaderSize || in.size() > kMaxWireSize) return std::nullopt;
  if (Get(in, 0, 4) != kMagic || Get(in, 4, 1) != kVersion) return std::nullopt;
  uint8_t kind = static_cast<uint8_t>(Get(in, 5, 1));
  if (kind < 1 || kind > 3) return std::nullopt;
  size_t nameLength = Get(in, 6, 2);
  size_t dataLength = Get(in, 48, 4);
  if (nameLength > kMaxReplyName || dataLength > kMaxMessageData) return std::nullopt;
  // A name of 5 and data of 10 bytes need exactly 71 bytes; this also keeps both substr calls
  // below within the text.
  if (kWireHeaderSize + nameLength + dataLength != in.size()) return std::nullopt;
  WireMessage m;
  m.kind = static_cast<WireKind>(kind);
  m.requestId = Get(in, 8, 8);
  m.message = static_cast<UINT>(Get(in, 16, 4));
  m.status = static_cast<uint32_t>(Get(in, 20, 4));
  m.wParam = Get(in, 24, 8);
  m.lParam = static_cast<LPARAM>(Get(in, 32, 8));
  m.result = static_cast<LRESULT>(Get(in, 40, 8));
  m.replyTo = std::string(in.substr(kWireHeaderSize, nameLength));
  m.data = std::string(in.substr(kWireHeaderSize + nameLength, dataLength));
  if (m.kind == WireKind::Send && m.replyTo.empty()) return std::nullopt;
  return m;
}

}  // namespace vyd::platform::winmsg
