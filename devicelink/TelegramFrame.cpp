/*
 * Turns a telegram into a line frame and recovers telegrams from received blocks, wherever the
 * block boundaries fall. TelegramReader keeps parser state and frame buffer between blocks;
 * ParseTelegramBlock hunts, collects and checks, and stops at each telegram to hand over. The
 * reader copies it, returns the state to hunting and delivers it.
 */
#include "devicelink/TelegramFrame.h"

#include <algorithm>
#include <array>

namespace vyd::devicelink {
namespace {

// Each entry is the result of shifting one byte value through eight bit steps. For 128, seven
// shifts leave 1 and the eighth gives 0x8408, as the assertion below checks.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint16_t r = static_cast<uint16_t>(i);
    for (int b = 0; b < 8; ++b) r = (r & 1) ? static_cast<uint16_t>((r >> 1) ^ 0x8408) : static_cast<uint16_t>(r >> 1);
    t[i] = r;
  }
  return t;
}
constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0x1189 && kCrcTable[128] == 0x8408, "reflected CCITT table");

}  // namespace

uint16_t CalcTelegramCrc(const uint8_t* data, size_t length) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ data[i]) & 0xFF]);
  return static_cast<uint16_t>(~crc);
}

// The length byte must already be set, as it alone decides how much is copied. L = 9 gives 12
// bytes: start byte, telegram at 1 to 9, CRC at 10 and 11. The CRC leaves out the start byte.
size_t BuildTelegramFrame(const uint8_t* telegram, uint8_t startByte, uint8_t* out) {
  const size_t length = telegram[4];
  out[0] = startByte;
  std::memcpy(out + 1, telegram, length);
  const uint16_t crc = CalcTelegramCrc(telegram, length);
  out[1 + length] = static_cast<uint8_t>(crc & 0xFF);
  out[2 + length] = static_cast<uint8_t>(crc >> 8);
  return length + 3;
}

bool WriteTelegram(FrameWriter& port, const uint8_t* telegram, uint8_t startByte) {
  uint8_t frame[kMaxFrameSize];
  const size_t size = BuildTelegramFrame(telegram, startByte, frame);
  return port.PortWrite(frame, static_cast<uint32_t>(size));
}

bool CheckTelegramFrame(const uint8_t* frame, uint32_t count) {
  // The start byte's place shifts everything by one, so the telegram's byte 4 is found at 5.
  const uint32_t length = frame[5];
  if (count <= length + 2) return false;
  const uint16_t stored = static_cast<uint16_t>(frame[1 + length] | (frame[2 + length] << 8));
  return stored == CalcTelegramCrc(frame + 1, length);
}

bool ParseTelegramBlock(uint32_t& position, const uint8_t* input, uint32_t length, FrameBuffer& frame,
                        FrameParserState& state, ParserLink& link) {
  while (state.State != 4) {
    if (state.State == 3) {
      // The check needs no input: a frame that ends with the block is handled now.
      if (!CheckTelegramFrame(frame, state.Position)) {
        state.State = 0;  // a wrong CRC: dropped, nothing is answered
        continue;
      }
      if (frame[1 + 5] == TGT_ACK) {
        link.ReceiveAck(frame[1 + 6]);
        state.State = 0;
        continue;
      }
      state.State = 4;
      break;
    }
    if (position >= length) return false;
    switch (state.State) {
      case 1:
      case 2: {
        const uint32_t n = std::min(state.Need, length - position);
        std::memcpy(frame + state.Position, input + position, n);
        state.Position += n;
        position += n;
        state.Need -= n;
        // The block ended inside this stage; the next call continues with the remaining Need.
        if (state.Need > 0) break;
        if (state.State == 2) {
          state.State = 3;
          break;
        }
        // The header is in: the length byte says how much follows. A length below the
        // six header bytes is no telegram; the frame is dropped and hunting goes on.
        const uint32_t l = frame[5];
        if (l < kMinTelegramLength) {
          state.State = 0;
          break;
        }
        // Five telegram bytes are in, so L - 5 and two CRC bytes remain. For L = 6 that is 3, and
        // Position ends at L + 3 = 9, just what the check requires.
        state.Need = l - 3;
        state.State = 2;
        break;
      }
      default:
        if (input[position++] == TG_START_BYTE) {
          state.State = 1;
          state.Position = 1;
          state.Need = 5;
          state.StartTick = link.TickCount();
        } else {
          state.State = 0;
        }
        break;
    }
  }
  return true;
}

void TelegramReader::HandleBlock(const uint8_t* block, uint32_t size, ParserLink& link, const Deliver& deliver) {
  // A stale partial frame would otherwise swallow the start of the new block as its missing bytes.
  // The age is looked at only when a block arrives.
  if (state_.State != 0 && TickElapsed(state_.StartTick, link.TickCount()) > kFrameTimeoutMs) state_.State = 0;
  uint32_t position = 0;
  while (position < size || state_.State == 3) {
    if (!ParseTelegramBlock(position, block, size, frame_, state_, link)) break;
    TelegramRecord record;
    std::memcpy(record.Telegram, frame_ + 1, static_cast<size_t>(frame_[5]) + 2);
    // Left at 4, the state would make the next parser call return this same telegram again without
    // consuming input.
    state_.State = 0;
    deliver(record);
  }
}

}  // namespace vyd::devicelink
