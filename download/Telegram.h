#pragma once
// The telegrams of the download program: what it exchanges with a KORVA device over the
// serial line.
//
// A frame on the line is the start byte 0xFE, the telegram and its CRC-16/X-25 (low byte
// first); there is no end byte and no escaping. Telegram positions count from the
// destination byte (position 0):
//   0 destination (7 the device's controller), 1 sub-address (0 the device itself,
//   0x71..0x7F a slave unit behind it), 2 source (3 this program), 3 zero,
//   4 length L (positions 0 .. L-1, header included, CRC excluded), 5 type, 6.. data.
// The device acknowledges every telegram this program sends with a type 'x' telegram
// (code 1 received correctly, 2 received with a CRC error); this program acknowledges
// nothing it receives.
//
// The classes: CTelegramData is a plain byte buffer (300 bytes unless told, with one
// more byte in front of position 0 for the start byte); CTelegram gives it the frame's
// meaning and sends itself with up to three attempts and reads itself from the line with
// its CRC checked; the six classes below it differ in their header template and in the
// class of their clones. The builders fill a telegram of a kind; the reader
// (TelegramReader.h) makes received frames into telegrams of the class of their type.
// Ten statistics counters, shared by all telegrams, count what sending and receiving saw.
//
// Sending runs on the serial interface's send thread, reading on its receive thread
// (ComInterface.h); the acknowledgement code and event are what passes between them.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "download/Object.h"

namespace vyd::download {

class CComInterface;

inline constexpr uint8_t TG_START_BYTE = 0xFE;

// Telegram types (position 5).
inline constexpr uint8_t TGT_COMMAND = 0x6C;          // 'l': command code, parameters
inline constexpr uint8_t TGT_TEXT = 0x70;             // 'p': console text with its NUL
inline constexpr uint8_t TGT_TEXT_REPLY = 0x72;       // 'r': console text answer of the device
inline constexpr uint8_t TGT_TEXT_LINE = 0x30;        // '0': console text line of the device
inline constexpr uint8_t TGT_ACK = 0x78;              // 'x': acknowledgement, code at position 6
inline constexpr uint8_t TGT_LINK_STATE = 0x80;       // inside the program: 0 link down, 1 up
inline constexpr uint8_t TGT_DL_RESPONSE = 0x81;      // download response: code, detail
inline constexpr uint8_t TGT_ENCODER_COMMAND = 0xA4;  // to an audio board: its address, the command
inline constexpr uint8_t TGT_ENCODER_REPLY = 0xA5;    // an audio board's answer: its address, the answer
inline constexpr uint8_t TGT_S0_COMMAND = 0xC4;
inline constexpr uint8_t TGT_S0_REPLY = 0xC5;
inline constexpr uint8_t TGT_N = 0x6E;  // 'n': accepted and ignored

// Acknowledgement codes.
inline constexpr uint8_t TG_ACK_OK = 1;
inline constexpr uint8_t TG_ACK_CRC_ERROR = 2;

// Header bytes.
inline constexpr uint8_t kDeviceAddress = 7;
inline constexpr uint8_t kS0Address = 9;
inline constexpr uint8_t kProgramAddress = 3;
inline constexpr size_t kHeaderSize = 6;
// The length byte is one byte: no telegram is longer.
inline constexpr size_t kMaxTelegramLength = 255;

inline constexpr size_t kTelegramCapacity = 300;
// A received frame (telegram and CRC, without the start byte) is at most this long.
inline constexpr size_t kMaxReceivedFrame = 295;
// Sending: the interface's acknowledgement time-out and the attempts per telegram.
inline constexpr uint32_t kAckTimeoutMs = 1501;
inline constexpr int kSendAttempts = 3;
// Reading: each stage of a frame (its first five bytes, then the rest) must come within.
inline constexpr uint32_t kReadStageTimeoutMs = 2000;

// CRC-16/X-25 of a byte range: reflected polynomial 0x8408, start 0xFFFF, complemented.
uint16_t CalcTelegramCrc(const uint8_t* data, size_t length);

// The statistics counters, in the order the System Panel prints them.
enum class TelegramCounter : int {
  SentWithoutProblems = 0,  // acknowledged at the first attempt
  SentWithoutSuccess,       // no attempt acknowledged
  OneRepetition,            // acknowledged at the second attempt
  TwoRepetitions,           // acknowledged at the third attempt
  ThreeRepetitions,         // all three attempts failed
  WrongCrcSignalled,        // acknowledgements with code 2
  NoCrcSignalled,           // attempts without an acknowledgement in time
  ReceivedCorrect,          // frames with a good CRC, acknowledgements included
  ReceivedWrong,            // frames with a bad CRC
  CrcMessage,               // acknowledgements received
};
inline constexpr size_t kTelegramCounterCount = 10;

// The counters are shared by all telegrams of the program and written by the send and
// the receive thread; they are atomic so that the System Panel reads whole values.
class TelegramStatistics {
 public:
  static void Add(TelegramCounter c) {
    counters_[static_cast<size_t>(c)].fetch_add(1, std::memory_order_relaxed);
  }
  static uint32_t Get(TelegramCounter c) {
    return counters_[static_cast<size_t>(c)].load(std::memory_order_relaxed);
  }
  static std::array<uint32_t, kTelegramCounterCount> Snapshot();
  // The System Panel's "reseterrorcounter".
  static void Reset();

 private:
  static std::array<std::atomic<uint32_t>, kTelegramCounterCount> counters_;
};
// The System Panel's "showerrorcounter" text of the counters.
std::string FormatTelegramStatistics();

// The byte buffer of a telegram.
class CTelegramData : public CObject {
  DECLARE_RUNTIME_CLASS(CTelegramData)
 public:
  explicit CTelegramData(size_t capacity = kTelegramCapacity);
  ~CTelegramData() override = default;
  CTelegramData(const CTelegramData&) = default;
  CTelegramData& operator=(const CTelegramData&) = default;

  // The slots of the telegram, in the order of the framework's table.
  // The start byte; -1: none.
  virtual int GetStartByte() const { return -1; }
  // The type; -1: none.
  virtual int GetType() const { return -1; }
  // The length; for the plain buffer its capacity.
  virtual size_t GetLength() const { return capacity_; }
  virtual bool SetLength(size_t length) {
    (void)length;
    return false;
  }
  // Sends the telegram through the interface; the plain buffer succeeds without doing anything.
  virtual bool Send(CComInterface& port) {
    (void)port;
    return true;
  }
  virtual std::unique_ptr<CTelegramData> Clone() const;
  // The length as 4 bytes, then that many bytes from position 0. A stored length beyond
  // the capacity is a damaged archive (ArchiveError); the buffer is left as it was.
  void Serialize(CArchive& ar) override;
  // Reads the telegram from the line after its start byte; the plain buffer reads nothing.
  virtual bool Receive(CComInterface& port) {
    (void)port;
    return false;
  }

  size_t Capacity() const { return capacity_; }
  // Byte access by position (0 .. capacity-1): reading outside gives 0, writing outside
  // does nothing.
  uint8_t GetByte(size_t position) const { return position < capacity_ ? buffer_[position + 1] : 0; }
  void SetByte(size_t position, uint8_t value) {
    if (position < capacity_) buffer_[position + 1] = value;
  }
  // The address of a position, nullptr outside the buffer.
  uint8_t* Address(size_t position) { return position < capacity_ ? &buffer_[position + 1] : nullptr; }
  const uint8_t* Address(size_t position) const {
    return position < capacity_ ? &buffer_[position + 1] : nullptr;
  }
  // Copies bytes to a position; false (nothing copied) when they do not fit.
  bool CopyBytes(size_t position, const uint8_t* data, size_t count);
  // The bytes of positions 0 .. count-1.
  std::vector<uint8_t> Bytes(size_t count) const;

 protected:
  // The start byte's place in front of position 0.
  uint8_t* Frame() { return buffer_.data(); }
  const uint8_t* Frame() const { return buffer_.data(); }
  void CopyFromBuffer(const CTelegramData& other, size_t count);

 private:
  size_t capacity_;
  std::vector<uint8_t> buffer_;  // capacity + 1: the start byte, then positions 0 ..
};

// A telegram with its frame: start byte 0xFE, type at position 5, length at position 4,
// sent with attempts and read with its CRC checked.
class CTelegram : public CTelegramData {
  DECLARE_RUNTIME_CLASS(CTelegram)
 public:
  explicit CTelegram(size_t capacity = kTelegramCapacity) : CTelegramData(capacity) {}

  int GetStartByte() const override { return TG_START_BYTE; }
  int GetType() const override { return GetByte(5); }
  size_t GetLength() const override { return GetByte(4); }
  // Writes position 4; false for a length the byte cannot hold.
  bool SetLength(size_t length) override;
  // Up to three attempts, each written and acknowledged (see Telegram.cpp).
  bool Send(CComInterface& port) override;
  std::unique_ptr<CTelegramData> Clone() const override;
  // The buffer's form, then the post-send delay as 4 bytes.
  void Serialize(CArchive& ar) override;
  // Reads positions 0 .. L+1 from the line (each stage within 2000 ms) and checks the
  // CRC; an acknowledgement goes to the interface. True for a telegram for the device
  // object.
  bool Receive(CComInterface& port) override;

  // The header template of the class: positions 0 to 3 with the sub-address; nothing in
  // CTelegram itself.
  virtual void SetHeader(uint8_t subAddress) { (void)subAddress; }
  // The start byte, the L telegram bytes and the CRC written to the port in one write.
  virtual bool WriteFrame(CComInterface& port);

  // How long the send thread pauses after the device acknowledged this telegram (ms).
  uint32_t PostSendDelay() const { return postSendDelay_; }
  void SetPostSendDelay(uint32_t ms) { postSendDelay_ = ms; }

  // The CRC over positions 0 .. L-1, and whether positions L, L+1 hold it.
  uint16_t ComputeCrc() const;
  bool CrcMatches() const;

 private:
  uint32_t postSendDelay_ = 0;
};

// The classes of the telegram kinds: their header template and their clones.
#define VYD_DOWNLOAD_TELEGRAM_CLASS(Class)                                       \
  class Class : public CTelegram {                                               \
    DECLARE_RUNTIME_CLASS(Class)                                                 \
   public:                                                                       \
    explicit Class(size_t capacity = kTelegramCapacity) : CTelegram(capacity) {} \
    void SetHeader(uint8_t subAddress) override;                                 \
    std::unique_ptr<CTelegramData> Clone() const override;                       \
  };

// 'p', 'r', '0': 7, sub-address, 3, 0
VYD_DOWNLOAD_TELEGRAM_CLASS(CTextTelegram)
// 'l': 7, sub-address, 3, 0
VYD_DOWNLOAD_TELEGRAM_CLASS(CCommandTelegram)
// 0xA4, 0xA5: 7, sub-address, 3, 0
VYD_DOWNLOAD_TELEGRAM_CLASS(CBoardTelegram)
// 'n': 7, sub-address, 3, 0
VYD_DOWNLOAD_TELEGRAM_CLASS(CNTelegram)
// 0xC4, 0xC5: 9, sub-address, 3, 0
VYD_DOWNLOAD_TELEGRAM_CLASS(CS0Telegram)
// 0x80: 0, sub-address, 3, 0; made by the send thread, never sent to the device
VYD_DOWNLOAD_TELEGRAM_CLASS(CControlTelegram)

#undef VYD_DOWNLOAD_TELEGRAM_CLASS

// The builders. Each applies the class's header template (with sub-address 0 unless it
// takes one), the type, the data from position 6 and the length, and sets the post-send
// delay. A telegram whose length would not fit its length byte is not built (false).
bool BuildCommand(CTelegram& t, uint32_t delay, std::span<const uint8_t> bytes);
inline bool BuildCommand(CTelegram& t, uint32_t delay, std::initializer_list<uint8_t> bytes) {
  return BuildCommand(t, delay, std::span<const uint8_t>(bytes.begin(), bytes.size()));
}
// Six command bytes for a sub-address; length 12, no post-send delay.
bool BuildCommand6(CTelegram& t, uint8_t subAddress, const std::array<uint8_t, 6>& bytes);
// The text and its NUL; length = text length + 7.
bool BuildText(CTelegram& t, std::string_view text, uint32_t delay, uint8_t subAddress);
// count bytes as they are; length = count + 6.
bool BuildTextBytes(CTelegram& t, const uint8_t* bytes, size_t count, uint32_t delay, uint8_t subAddress);
// Type 0xA4: RS-485 address, then the board command.
bool BuildBoardCommand(CTelegram& t, uint32_t delay, std::span<const uint8_t> bytes);
inline bool BuildBoardCommand(CTelegram& t, uint32_t delay, std::initializer_list<uint8_t> bytes) {
  return BuildBoardCommand(t, delay, std::span<const uint8_t>(bytes.begin(), bytes.size()));
}
bool BuildS0Command(CTelegram& t, std::span<const uint8_t> bytes);
bool BuildControl(CTelegram& t, std::span<const uint8_t> bytes);
inline bool BuildControl(CTelegram& t, std::initializer_list<uint8_t> bytes) {
  return BuildControl(t, std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

// A telegram as one line for the program's trace: its type and its data, console texts
// as text. A console text that gives the device a password ("help" and a word) shows the
// word as asterisks, so no password reaches a log.
std::string DescribeTelegram(const CTelegramData& t);
// The same rule for a console text alone.
std::string MaskConsoleText(std::string_view text);

}  // namespace vyd::download
