#pragma once
// The device telegram and its frame on the serial line to a KORVA device.
//
// A telegram is a string of bytes: destination address (7, the device), 0, source
// address (3, the host), 0, the length L (the bytes before the CRC, these header bytes
// included: 6 to 255), the telegram type and the data. On the line a frame is the start
// byte 0xFE, the telegram and its CRC (CRC-16/X-25, low byte first). There is no end byte
// and no byte stuffing: a 0xFE inside a telegram is data, and the length byte alone says
// where the frame ends. The device acknowledges every telegram the host sends with an
// acknowledgement telegram (type 'x', code 1 received correctly, 2 CRC error); the host
// acknowledges nothing.
//
// This file holds the frame writer and the block parser that a link's receive thread
// runs; the port, the threads and the queues are the serial link's (SerialDeviceLink.h).
// The parser hands acknowledgements to its link and every other complete, correct
// telegram to its caller; it never answers the device.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace vyd::devicelink {

inline constexpr uint8_t TG_START_BYTE = 0xFE;
// Acknowledgement codes (byte 6 of a TGT_ACK telegram).
inline constexpr uint8_t TG_ACK_OK = 1;
inline constexpr uint8_t TG_ACK_CRC_ERROR = 2;

// Telegram types (byte 5).
inline constexpr uint8_t TGT_COMMAND = 0x6C;          // 'l': byte 6 command code, parameters
inline constexpr uint8_t TGT_TEXT = 0x70;             // 'p': console text, NUL-ended
inline constexpr uint8_t TGT_TEXT_REPLY = 0x72;       // 'r': console text answer
inline constexpr uint8_t TGT_TEXT_LINE = 0x30;        // '0': console text line
inline constexpr uint8_t TGT_ACK = 0x78;              // 'x': byte 6 acknowledgement code
inline constexpr uint8_t TGT_ENCODER_COMMAND = 0xA4;  // byte 6 board address, byte 7 sub-command
inline constexpr uint8_t TGT_ENCODER_REPLY = 0xA5;

// Header bytes of the telegrams the host builds.
inline constexpr uint8_t kDeviceAddress = 7;
inline constexpr uint8_t kHostAddress = 3;
inline constexpr size_t kHeaderSize = 6;
inline constexpr uint32_t kMinTelegramLength = 6;
inline constexpr uint32_t kMaxTelegramLength = 255;
// The telegram field of a record, and the longest frame on the line (start byte, 255
// telegram bytes, CRC).
inline constexpr size_t kTelegramSize = 300;
inline constexpr size_t kMaxFrameSize = 1 + kMaxTelegramLength + 2;
// A frame whose rest has not come this long after its start byte is dropped.
inline constexpr uint32_t kFrameTimeoutMs = 1000;

// The unit the link queues: a telegram and how long the send thread pauses after the
// device has acknowledged it. Copying copies the delay and the first L + 5 bytes of the
// telegram (the telegram and its CRC); the bytes beyond stay as they are. A new record is
// zero-filled.
struct TelegramRecord {
  uint32_t PostSendDelay = 0;   // ms; 0 for received telegrams
  uint8_t Telegram[kTelegramSize] = {};

  TelegramRecord() = default;
  TelegramRecord(const TelegramRecord& other) { *this = other; }
  TelegramRecord& operator=(const TelegramRecord& other) {
    PostSendDelay = other.PostSendDelay;
    if (this != &other) std::memcpy(Telegram, other.Telegram, other.CopySize());
    return *this;
  }
  uint8_t Length() const { return Telegram[4]; }
  uint8_t Type() const { return Telegram[5]; }
  size_t CopySize() const { return static_cast<size_t>(Telegram[4]) + 5; }
};
static_assert(kMaxTelegramLength + 5 <= kTelegramSize, "a copy stays inside the record");

// CRC-16/X-25 (polynomial 0x1021 bit-reversed as 0x8408, start 0xFFFF, lowest bit of each
// byte first, result complemented); over "123456789" it is 0x906E.
uint16_t CalcTelegramCrc(const uint8_t* data, size_t length);

// Milliseconds from a tick to a later one, across the wrap of the 32-bit tick counter.
inline uint32_t TickElapsed(uint32_t startTick, uint32_t nowTick) { return nowTick - startTick; }

// Where WriteTelegram puts a frame: the port write of the serial link.
class FrameWriter {
 public:
  virtual ~FrameWriter() = default;
  virtual bool PortWrite(const uint8_t* data, uint32_t size) = 0;
};

// Builds the start byte, the L telegram bytes and the CRC (low byte, high byte) in one
// buffer and writes these L + 3 bytes in one write; the write's result.
bool WriteTelegram(FrameWriter& port, const uint8_t* telegram, uint8_t startByte);
// The frame of a telegram as WriteTelegram writes it, into out (kMaxFrameSize bytes);
// its size.
size_t BuildTelegramFrame(const uint8_t* telegram, uint8_t startByte, uint8_t* out);

// What the parser needs of its link: the time, and where an acknowledgement goes.
class ParserLink {
 public:
  virtual ~ParserLink() = default;
  virtual uint32_t TickCount() = 0;
  // The code of an acknowledgement telegram received (the link sets its acknowledgement
  // event).
  virtual void ReceiveAck(uint8_t code) = 0;
};

// The parser's state between blocks: State 0 hunting for the start byte, 1 header,
// 2 the rest, 3 check, 4 a telegram is complete; Need bytes still to copy in this stage;
// Position the next free place in the frame buffer; StartTick when the start byte came.
struct FrameParserState {
  int State = 0;
  uint32_t Need = 0;
  uint32_t Position = 0;
  uint32_t StartTick = 0;
};

// The frame buffer: byte 0 stands for the start byte, the telegram begins at byte 1.
inline constexpr size_t kFrameBufferSize = 1 + kTelegramSize;
using FrameBuffer = uint8_t[kFrameBufferSize];

// True when count (bytes stored, the start byte's place included) exceeds L + 2 and the
// two bytes behind the telegram, low byte first, are its CRC.
bool CheckTelegramFrame(const uint8_t* frame, uint32_t count);

// The block parser. Consumes input from position on and keeps a partial frame across
// calls in the state. Returns true, with position just behind the last byte consumed,
// when a complete, correct telegram other than an acknowledgement lies in the frame
// buffer (State 4; the caller takes it and sets State to 0); false when the input is
// used up first. A frame that ends exactly at the end of the input is checked at once.
// Frames with a wrong CRC, and frames whose length byte is below 6, are dropped and
// hunting goes on with the next byte; acknowledgements go to the link.
bool ParseTelegramBlock(uint32_t& position, const uint8_t* input, uint32_t length, FrameBuffer& frame,
                        FrameParserState& state, ParserLink& link);

// The receive side of one link: before each block a frame that is older than 1000 ms is
// dropped, then the block is parsed to its end and every complete telegram is handed to
// deliver as a record (the telegram and its CRC, the rest zero, no delay).
class TelegramReader {
 public:
  using Deliver = std::function<void(const TelegramRecord&)>;
  void HandleBlock(const uint8_t* block, uint32_t size, ParserLink& link, const Deliver& deliver);
  void Reset() { state_ = FrameParserState{}; }
  const FrameParserState& State() const { return state_; }

 private:
  FrameParserState state_;
  FrameBuffer frame_ = {};
};

}  // namespace vyd::devicelink
