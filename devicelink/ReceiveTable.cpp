#include "devicelink/ReceiveTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "devicelink/CommandCodes.h"
#include "devicelink/DownloadLink.h"

namespace vyd::devicelink {
namespace {

// One piece of a layout: what the buffer gets next.
enum class Op : uint8_t {
  End,
  Byte,          // [a]
  Range,         // bytes a .. b
  LengthMinus,   // [L - a]
  ToEnd,         // bytes a .. L-1
  CountNonZero,  // [n] and the n bytes from a on, n the non-zero bytes up to the first zero, at most 31
  Code86,        // (byte 13 AND 0x1F) + 3 bytes from 11 on
  Nul,           // a 0
};
struct Piece {
  Op op = Op::End;
  uint8_t a = 0;
  uint8_t b = 0;
};
constexpr Piece B(uint8_t n) { return {Op::Byte, n, n}; }
constexpr Piece R(uint8_t a, uint8_t b) { return {Op::Range, a, b}; }
constexpr Piece LengthMinus(uint8_t k) { return {Op::LengthMinus, k, 0}; }
constexpr Piece ToEnd(uint8_t a) { return {Op::ToEnd, a, 0}; }
constexpr Piece CountNonZero(uint8_t a) { return {Op::CountNonZero, a, 0}; }
constexpr Piece Code86() { return {Op::Code86, 11, 13}; }
constexpr Piece Nul() { return {Op::Nul, 0, 0}; }

constexpr uint32_t kMaxCount = 31;
constexpr uint8_t kCode86CountByte = 13;

// What a reply leaves besides the buffer.
enum class Effect : uint8_t {
  None,
  DeviceInfo,     // the ten bytes go to the download link's device information
  Response,       // sets the download response; no result
  EncoderInfo,    // byte `effectByte` goes to the encoder information byte
  ClearIfShort,   // when L <= effectLength, buffer byte effectByte = 0
};

struct Layout {
  uint8_t key = 0;
  std::array<Piece, 9> pieces{};
  Effect effect = Effect::None;
  uint8_t effectByte = 0;
  uint8_t effectLength = 0;
  // The least length: 0 takes the highest byte the pieces read; a layout that reads past
  // a short telegram (its last bytes read as 0) names it.
  uint8_t minLength = 0;
};

constexpr uint32_t ReadLength(const Layout& l, uint32_t base) {
  uint32_t need = base;
  for (const Piece& p : l.pieces) {
    switch (p.op) {
      case Op::Byte:
      case Op::Range: need = std::max<uint32_t>(need, p.b + 1u); break;
      case Op::LengthMinus:
      case Op::ToEnd:
      case Op::CountNonZero: need = std::max<uint32_t>(need, p.a); break;
      case Op::Code86: need = std::max<uint32_t>(need, kCode86CountByte + 1u); break;
      default: break;
    }
  }
  return need;
}
constexpr uint32_t MinLength(const Layout& l, uint32_t base) { return l.minLength ? l.minLength : ReadLength(l, base); }
// The buffer size of a layout without counted pieces.
constexpr uint32_t FixedSize(const Layout& l) {
  uint32_t n = 0;
  for (const Piece& p : l.pieces) {
    if (p.op == Op::Byte || p.op == Op::Nul) n += 1;
    if (p.op == Op::Range) n += p.b - p.a + 1u;
  }
  return n;
}

constexpr uint32_t kCommandBase = 7;  // byte 6, the code, is there
constexpr uint32_t kEncoderBase = 8;  // bytes 6 and 7, board and sub-command

// Command telegrams ('l'), by byte 6.
constexpr Layout kCommandLayouts[] = {
    {.key = 1, .pieces = {R(7, 8)}},
    {.key = 28, .pieces = {R(7, 16)}, .effect = Effect::DeviceInfo},
    {.key = 29, .pieces = {R(7, 12), R(15, 23)}},
    {.key = 43, .effect = Effect::Response},
    {.key = 56, .pieces = {CountNonZero(7)}},
    {.key = 85, .pieces = {B(7), LengthMinus(8), ToEnd(8)}},
    {.key = 86, .pieces = {R(7, 10), Code86()}},
    {.key = 88, .pieces = {R(7, 86)}},
    {.key = 89, .pieces = {R(7, 11)}},
    {.key = 90, .pieces = {R(7, 46)}},
    {.key = 92, .pieces = {B(8), B(7)}},
    {.key = 161, .pieces = {R(7, 19)}},
    {.key = 162, .pieces = {R(7, 20)}},
    {.key = 168, .pieces = {B(7)}},
    {.key = 169, .pieces = {R(7, 84)}},
    {.key = 224, .pieces = {R(7, 13)}},
    {.key = 225, .pieces = {R(7, 21)}},
    {.key = 226, .pieces = {B(7), CountNonZero(8)}},
    {.key = 228, .pieces = {R(7, 85)}},
    {.key = 229, .pieces = {R(7, 8)}},
    {.key = 230, .pieces = {B(7)}},
    {.key = 231, .pieces = {R(7, 87)}},
    // the dispatcher's telegram is 14 long: the eighth byte reads as 0
    {.key = 232, .pieces = {R(7, 14)}, .minLength = 14},
    {.key = 233, .pieces = {R(7, 20)}},
    {.key = 240},
    {.key = 241},
    {.key = 242, .pieces = {R(7, 10)}},
    {.key = 243, .pieces = {R(7, 9)}},
    {.key = 244},
    {.key = 245, .pieces = {B(7)}},
    {.key = 246, .pieces = {B(7)}},
};

// Encoder replies (0xA4, 0xA5), by byte 7; kOtherEncoder is the row of every other one.
constexpr Layout kEncoderLayouts[] = {
    {.key = 27, .pieces = {B(6), B(7), LengthMinus(7), ToEnd(8)}},
    {.key = 232, .pieces = {B(6), B(7), B(8), LengthMinus(7), ToEnd(9)}},
    {.key = 56,
     .pieces = {B(6), B(7), R(50, 59), Nul(), R(81, 93), Nul(), R(70, 77), Nul()},
     .effect = Effect::EncoderInfo,
     .effectByte = 109,
     .minLength = 110},
    {.key = 231,
     .pieces = {B(6), B(7), B(8), R(51, 60), Nul(), R(82, 94), Nul(), R(71, 78), Nul()},
     .effect = Effect::EncoderInfo,
     .effectByte = 110,
     .minLength = 111},
    {.key = 80, .pieces = {R(6, 15)}, .effect = Effect::ClearIfShort, .effectByte = 7, .effectLength = 14, .minLength = 8},
    {.key = 233, .pieces = {R(6, 16)}, .effect = Effect::ClearIfShort, .effectByte = 8, .effectLength = 15, .minLength = 8},
};
constexpr Layout kOtherEncoder = {.pieces = {R(6, 15)}, .minLength = 8};

static_assert(FixedSize(kCommandLayouts[1]) == 10, "28: ten bytes of device information");
static_assert(FixedSize(kCommandLayouts[2]) == 15, "29: fifteen alarm bytes");
static_assert(FixedSize(kCommandLayouts[7]) == 80, "88: eighty bytes of stream configuration");
static_assert(FixedSize(kCommandLayouts[14]) == 78, "169: 78 bytes of device record");
static_assert(FixedSize(kCommandLayouts[18]) == 79, "228: the device and 78 bytes");
static_assert(FixedSize(kCommandLayouts[21]) == 81, "231: the device and 80 bytes");
static_assert(FixedSize(kEncoderLayouts[2]) == 2 + 11 + 14 + 9, "encoder 56: three texts of 10, 13 and 8");
static_assert(MinLength(kCommandLayouts[5], kCommandBase) == 8, "85: L - 8 never wraps");
static_assert(MinLength(kEncoderLayouts[0], kEncoderBase) == 8, "encoder 27: L - 7 never wraps");

template <size_t N>
const Layout* Find(const Layout (&table)[N], uint8_t key) {
  for (const Layout& l : table)
    if (l.key == key) return &l;
  return nullptr;
}

// Runs the pieces over the telegram t (bytes from L on are 0) into out; false when a
// counted piece needs more than the telegram holds.
bool Run(const Layout& l, const uint8_t* t, uint32_t length, uint8_t* out, size_t& size, uint32_t& needed) {
  size = 0;
  for (const Piece& p : l.pieces) {
    switch (p.op) {
      case Op::End: break;
      case Op::Byte: out[size++] = t[p.a]; break;
      case Op::Range:
        std::memcpy(out + size, t + p.a, p.b - p.a + 1u);
        size += p.b - p.a + 1u;
        break;
      // a short encoder reply is read with zeros for what it lacks: nothing to its end
      case Op::LengthMinus: out[size++] = static_cast<uint8_t>(length > p.a ? length - p.a : 0); break;
      case Op::ToEnd:
        if (length > p.a) {
          std::memcpy(out + size, t + p.a, length - p.a);
          size += length - p.a;
        }
        break;
      case Op::CountNonZero: {
        uint32_t n = 0;
        while (n < kMaxCount && t[p.a + n] != 0) ++n;
        out[size++] = static_cast<uint8_t>(n);
        std::memcpy(out + size, t + p.a, n);
        size += n;
        break;
      }
      case Op::Code86: {
        const uint32_t n = (t[kCode86CountByte] & 0x1Fu) + 3;
        if (p.a + n > length) {
          needed = p.a + n;
          return false;
        }
        std::memcpy(out + size, t + p.a, n);
        size += n;
        break;
      }
      case Op::Nul: out[size++] = 0; break;
    }
  }
  return true;
}

}  // namespace

uint32_t LayoutLength(uint8_t type, uint8_t key) {
  if (type == TGT_COMMAND) {
    const Layout* l = Find(kCommandLayouts, key);
    return l ? MinLength(*l, kCommandBase) : 0;
  }
  if (type == TGT_ENCODER_COMMAND || type == TGT_ENCODER_REPLY) {
    const Layout* l = Find(kEncoderLayouts, key);
    return MinLength(l ? *l : kOtherEncoder, kEncoderBase);
  }
  return 0;
}

Decoded DecodeTelegram(const TelegramRecord& record, uint8_t* buffer, CDownloadLink* download) {
  Decoded d;
  const uint32_t length = record.Length();
  const uint8_t type = record.Type();
  // The telegram with nothing behind it: the CRC and older bytes read as 0.
  uint8_t t[kTelegramSize] = {};
  std::memcpy(t, record.Telegram, std::min<size_t>(length, kTelegramSize));

  if (type == TGT_TEXT_REPLY || type == TGT_TEXT || type == TGT_TEXT_LINE) {
    if (length < kHeaderSize) {
      d.status = Decoded::Status::Short;
      d.needed = kHeaderSize;
      return d;
    }
    size_t n = 0;
    if (type == TGT_TEXT_LINE) buffer[n++] = '\n';
    std::memcpy(buffer + n, t + kHeaderSize, length - kHeaderSize);
    n += length - kHeaderSize;
    buffer[n++] = 0;
    d.status = Decoded::Status::Result;
    d.code = SM_TEXT_COMMAND;
    d.size = n;
    return d;
  }

  const Layout* layout = nullptr;
  uint32_t base = 0;
  if (type == TGT_COMMAND) {
    base = kCommandBase;
    if (length < base) {
      d.status = Decoded::Status::Short;
      d.needed = base;
      return d;
    }
    layout = Find(kCommandLayouts, t[6]);
    if (!layout) return d;  // unlisted
    d.code = t[6];
  } else if (type == TGT_ENCODER_COMMAND || type == TGT_ENCODER_REPLY) {
    // Every encoder reply is read, into its zero-filled record: one too short for its
    // layout gives zeros for the bytes it lacks (GetCommand logs its length).
    base = kEncoderBase;
    layout = Find(kEncoderLayouts, t[7]);
    if (!layout) layout = &kOtherEncoder;
    d.code = SM_ENCODER_COMMAND;
  } else {
    return d;  // unlisted type
  }

  const uint32_t need = MinLength(*layout, base);
  if (length < need) {
    if (d.code != SM_ENCODER_COMMAND) {
      d.status = Decoded::Status::Short;
      d.needed = need;
      d.code = 0;
      return d;
    }
    d.zeroFilled = true;
    d.needed = need;
  }
  if (layout->effect == Effect::Response) {
    if (download) download->ResponseEvent.Set();
    d.status = Decoded::Status::NoResult;
    d.code = 0;
    return d;
  }

  uint8_t out[kTelegramSize];
  size_t size = 0;
  if (!Run(*layout, t, length, out, size, d.needed)) {
    d.status = Decoded::Status::Short;
    d.code = 0;
    return d;
  }
  switch (layout->effect) {
    case Effect::DeviceInfo:
      if (download) download->ParseDeviceInfo(out);
      break;
    case Effect::EncoderInfo:
      // a byte the reply does not hold is no information: the download link keeps its own
      if (layout->effectByte >= length)
        d.effectMissed = true;
      else if (download)
        download->SetEncoderInfoByte(t[layout->effectByte]);
      break;
    case Effect::ClearIfShort:
      if (length <= layout->effectLength) out[layout->effectByte] = 0;
      break;
    default: break;
  }
  std::memcpy(buffer, out, size);
  d.status = Decoded::Status::Result;
  d.size = size;
  return d;
}

}  // namespace vyd::devicelink
