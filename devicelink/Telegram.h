#pragma once
// Telegram objects: the small objects in which the software download procedures build the
// telegrams they send (they do not go through SendCommand). A CTelegramBuffer is 300 bytes;
// a CTelegram adds the post-send delay its builder sets and reads its type and length from
// the telegram's bytes 5 and 4; CCommandTelegram, CEncoderTelegram and CTextTelegram differ
// only in their class. The builders below fill an object with a command, encoder or console
// text telegram; the bytes 0 .. L-1 of a built object are a telegram without its CRC,
// which the download link queues on the active link (DownloadLink.h).
//
// Every access is checked against the 300 bytes, and no telegram grows past 255 bytes: a
// write that would not fit changes nothing and says so.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

#include "platform/Archive.h"

namespace vyd::devicelink {

class CTelegramBuffer {
 public:
  static constexpr uint32_t kBufferSize = 300;

  // 300 bytes, all zero.
  CTelegramBuffer();
  virtual ~CTelegramBuffer() = default;
  // Copies Capacity and then Length() bytes of the source.
  CTelegramBuffer(const CTelegramBuffer& other);
  CTelegramBuffer& operator=(const CTelegramBuffer& other);

  virtual const char* RuntimeClassName() const { return "CTelegramBuffer"; }
  virtual uint32_t MaxLength() const { return 0; }
  virtual uint8_t Type() const { return 0; }
  virtual uint32_t Length() const { return Capacity; }
  // Telegrams: byte 4 = n (false, with nothing changed, for n above 255). The buffer keeps
  // its length.
  virtual bool SetLength(uint32_t) { return false; }
  // A new object of the same class with a copy of the contents.
  virtual std::unique_ptr<CTelegramBuffer> Clone() const;
  // Stores Length() as 32 bits and that many bytes. Loading reads the count and the bytes;
  // a count above Capacity is a damaged archive (ArchiveError), and the object keeps its
  // contents.
  virtual void Serialize(platform::ArchiveWriter& archive) const;
  virtual void Serialize(platform::ArchiveReader& archive);

  // Byte access; a position outside the buffer reads 0 and writes nothing.
  uint8_t GetByte(uint32_t position) const;
  bool SetByte(uint32_t position, uint8_t value);
  // The bytes from the position on; null for a position outside the buffer.
  uint8_t* BytesAt(uint32_t position);
  const uint8_t* BytesAt(uint32_t position) const;
  // Copies count bytes to the position; false, with nothing written, when they would not
  // fit in the buffer or the source is null.
  bool WriteBytes(uint32_t position, const void* source, uint32_t count);

  std::unique_ptr<uint8_t[]> Data;
  uint32_t Capacity = kBufferSize;

 protected:
  void CopyFrom(const CTelegramBuffer& other);
  void LoadBytes(platform::ArchiveReader& archive);
};

class CTelegram : public CTelegramBuffer {
 public:
  static constexpr uint32_t kMaxTelegramLength = 255;

  // Length byte 0, delay 0.
  CTelegram();
  CTelegram(const CTelegram& other) = default;
  CTelegram& operator=(const CTelegram& other) = default;

  const char* RuntimeClassName() const override { return "CTelegram"; }
  uint32_t MaxLength() const override { return 254; }
  uint8_t Type() const override { return GetByte(5); }
  uint32_t Length() const override { return GetByte(4); }
  bool SetLength(uint32_t n) override;
  std::unique_ptr<CTelegramBuffer> Clone() const override;
  // The buffer's form followed by Delay as 32 bits.
  void Serialize(platform::ArchiveWriter& archive) const override;
  void Serialize(platform::ArchiveReader& archive) override;
  // Bytes 0 .. 3 of the header: nothing here; the three telegram classes write
  // 7, sub-address, 3, 0.
  virtual void WriteHeader(uint8_t subAddress);

  void SetDelay(int32_t ms) { Delay = ms; }
  // The telegram's bytes 0 .. L-1.
  std::span<const uint8_t> Bytes() const { return {Data.get(), Length()}; }

  int32_t Delay = 0;  // post-send delay in ms that the builders set

 protected:
  void WriteStandardHeader(uint8_t subAddress);
};

class CCommandTelegram : public CTelegram {
 public:
  const char* RuntimeClassName() const override { return "CCommandTelegram"; }
  std::unique_ptr<CTelegramBuffer> Clone() const override;
  void WriteHeader(uint8_t subAddress) override { WriteStandardHeader(subAddress); }
};

class CEncoderTelegram : public CCommandTelegram {
 public:
  const char* RuntimeClassName() const override { return "CEncoderTelegram"; }
  std::unique_ptr<CTelegramBuffer> Clone() const override;
};

class CTextTelegram : public CTelegram {
 public:
  const char* RuntimeClassName() const override { return "CTextTelegram"; }
  std::unique_ptr<CTelegramBuffer> Clone() const override;
  void WriteHeader(uint8_t subAddress) override { WriteStandardHeader(subAddress); }
};

// WriteHeader(0); byte 5 'l'; the bytes from 6 on (the first is the command code); byte 4
// = count + 6; Delay = delay. False, with the object unchanged, when count + 6 exceeds 255.
bool BuildCommandTelegram(CTelegram& telegram, int32_t delay, std::span<const uint8_t> bytes);
bool BuildCommandTelegram(CTelegram& telegram, int32_t delay, std::initializer_list<uint8_t> bytes);
// The same with byte 5 = 0xA4; the first byte is the board address, the second the
// sub-command.
bool BuildEncoderTelegram(CTelegram& telegram, int32_t delay, std::span<const uint8_t> bytes);
bool BuildEncoderTelegram(CTelegram& telegram, int32_t delay, std::initializer_list<uint8_t> bytes);
// WriteHeader(sub-address); byte 5 'p'; the text (up to a NUL in it) and a NUL from byte 6
// on; byte 4 = text length + 7; Delay = delay. False, with the object unchanged, when the
// text is longer than 248 characters.
bool BuildTextTelegram(CTelegram& telegram, std::string_view text, int32_t delay, uint8_t subAddress);

}  // namespace vyd::devicelink
