/*
 * Fills 300-byte buffers with command, encoder and console text telegrams, and copies, clones and
 * archives them. The builders check the size first, then write header, type, payload, length and
 * delay through the bounds-checked byte access. Length() is virtual and reads byte 4 in a
 * telegram, so copying and archiving depend on that byte: a telegram still at length 0 passes on
 * no bytes.
 */
#include "devicelink/Telegram.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/Format.h"
#include "devicelink/TelegramFrame.h"

namespace vyd::devicelink {
namespace {

// Both checks come before the first write, so a refused call leaves the telegram as it was. Three
// payload bytes give length 9 in byte 4; the largest payload is 249 bytes. The length counts
// header and payload but not the CRC, which is added when the frame is built.
bool Build(CTelegram& telegram, int32_t delay, uint8_t type, std::span<const uint8_t> bytes) {
  const size_t length = bytes.size() + kHeaderSize;
  if (length > CTelegram::kMaxTelegramLength || (!bytes.empty() && bytes.data() == nullptr)) return false;
  // The object's class decides here: a plain CTelegram leaves bytes 0 to 3 untouched, the derived
  // telegrams fill them.
  telegram.WriteHeader(0);
  telegram.SetByte(5, type);
  if (!bytes.empty()) telegram.WriteBytes(kHeaderSize, bytes.data(), static_cast<uint32_t>(bytes.size()));
  telegram.SetLength(static_cast<uint32_t>(length));
  telegram.SetDelay(delay);
  return true;
}

}  // namespace

CTelegramBuffer::CTelegramBuffer() : Data(new uint8_t[kBufferSize]()) {}

CTelegramBuffer::CTelegramBuffer(const CTelegramBuffer& other) : Data(new uint8_t[kBufferSize]()) { CopyFrom(other); }

CTelegramBuffer& CTelegramBuffer::operator=(const CTelegramBuffer& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

// After an assignment the target's bytes beyond the copied count stay as they were; in a
// copy-constructed object they are zero. Length() runs on the source, a complete object, so it
// yields a telegram's byte 4 even while only the base part of the new object exists.
void CTelegramBuffer::CopyFrom(const CTelegramBuffer& other) {
  Capacity = other.Capacity;
  const uint32_t n = std::min(other.Length(), std::min(Capacity, kBufferSize));
  std::memcpy(Data.get(), other.Data.get(), n);
}

std::unique_ptr<CTelegramBuffer> CTelegramBuffer::Clone() const { return std::make_unique<CTelegramBuffer>(*this); }

void CTelegramBuffer::Serialize(platform::ArchiveWriter& archive) const {
  const uint32_t n = std::min(Length(), Capacity);
  archive.WriteU32(n);
  archive.WriteBytes(Data.get(), n);
}

void CTelegramBuffer::Serialize(platform::ArchiveReader& archive) { LoadBytes(archive); }

void CTelegramBuffer::LoadBytes(platform::ArchiveReader& archive) {
  const uint32_t n = archive.ReadU32();
  // A count the buffer cannot hold leaves the bytes in the archive, and everything read
  // after them would be read from the wrong place: the archive is damaged.
  if (n > Capacity) throw platform::ArchiveError(Format("a telegram of %u bytes does not fit its %u", n, Capacity));
  archive.ReadBytes(Data.get(), n);
}

uint8_t CTelegramBuffer::GetByte(uint32_t position) const { return position < Capacity ? Data[position] : 0; }

bool CTelegramBuffer::SetByte(uint32_t position, uint8_t value) {
  if (position >= Capacity) return false;
  Data[position] = value;
  return true;
}

uint8_t* CTelegramBuffer::BytesAt(uint32_t position) { return position < Capacity ? Data.get() + position : nullptr; }

const uint8_t* CTelegramBuffer::BytesAt(uint32_t position) const {
  return position < Capacity ? Data.get() + position : nullptr;
}

bool CTelegramBuffer::WriteBytes(uint32_t position, const void* source, uint32_t count) {
  // Testing the position first keeps the subtraction from wrapping below zero. With 300 bytes,
  // position 290 takes a count of 10 but refuses 11.
  if (position > Capacity || count > Capacity - position) return false;
  if (count == 0) return true;
  if (!source) return false;
  std::memcpy(Data.get() + position, source, count);
  return true;
}

CTelegram::CTelegram() { SetByte(4, 0); }

bool CTelegram::SetLength(uint32_t n) {
  if (n > kMaxTelegramLength) return false;
  return SetByte(4, static_cast<uint8_t>(n));
}

std::unique_ptr<CTelegramBuffer> CTelegram::Clone() const { return std::make_unique<CTelegram>(*this); }

void CTelegram::Serialize(platform::ArchiveWriter& archive) const {
  CTelegramBuffer::Serialize(archive);
  archive.WriteI32(Delay);
}

void CTelegram::Serialize(platform::ArchiveReader& archive) {
  // The order must match the writing overload: the counted bytes first, then the delay.
  LoadBytes(archive);
  Delay = archive.ReadI32();
}

void CTelegram::WriteHeader(uint8_t) {}

void CTelegram::WriteStandardHeader(uint8_t subAddress) {
  SetByte(0, kDeviceAddress);
  SetByte(1, subAddress);
  SetByte(2, kHostAddress);
  SetByte(3, 0);
}

// Without its own override a clone would be a plain CTelegram, whose WriteHeader writes nothing.
std::unique_ptr<CTelegramBuffer> CCommandTelegram::Clone() const { return std::make_unique<CCommandTelegram>(*this); }

std::unique_ptr<CTelegramBuffer> CEncoderTelegram::Clone() const { return std::make_unique<CEncoderTelegram>(*this); }

std::unique_ptr<CTelegramBuffer> CTextTelegram::Clone() const { return std::make_unique<CTextTelegram>(*this); }

bool BuildCommandTelegram(CTelegram& telegram, int32_t delay, std::span<const uint8_t> bytes) {
  return Build(telegram, delay, TGT_COMMAND, bytes);
}

bool BuildCommandTelegram(CTelegram& telegram, int32_t delay, std::initializer_list<uint8_t> bytes) {
  return Build(telegram, delay, TGT_COMMAND, std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

bool BuildEncoderTelegram(CTelegram& telegram, int32_t delay, std::span<const uint8_t> bytes) {
  return Build(telegram, delay, TGT_ENCODER_COMMAND, bytes);
}

bool BuildEncoderTelegram(CTelegram& telegram, int32_t delay, std::initializer_list<uint8_t> bytes) {
  return Build(telegram, delay, TGT_ENCODER_COMMAND, std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

bool BuildTextTelegram(CTelegram& telegram, std::string_view text, int32_t delay, uint8_t subAddress) {
  // The receiver would take the first NUL as the end of the text, so the length is computed from
  // the part before it. Three characters give length 10: six header bytes, the text at 6 to 8 and
  // the NUL at 9.
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const size_t length = text.size() + kHeaderSize + 1;
  if (length > CTelegram::kMaxTelegramLength) return false;
  telegram.WriteHeader(subAddress);
  telegram.SetByte(5, TGT_TEXT);
  // Empty text may come with a null pointer; WriteBytes accepts a count of 0 before it looks at
  // the source.
  telegram.WriteBytes(kHeaderSize, text.data(), static_cast<uint32_t>(text.size()));
  telegram.SetByte(static_cast<uint32_t>(kHeaderSize + text.size()), 0);
  telegram.SetLength(static_cast<uint32_t>(length));
  telegram.SetDelay(delay);
  return true;
}

}  // namespace vyd::devicelink
