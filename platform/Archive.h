#pragma once
// The byte layout of the framework's archives, in both directions: little-endian
// integers; strings with a length prefix (one byte below 255; 0xFF and a 16-bit length
// below 0xFFFE; 0xFF, 0xFFFF and a 32-bit length above) and their single-byte characters;
// counts as 16 bits below 0xFFFF, else 0xFFFF and 32 bits. Reading past the end throws
// ArchiveError, so a truncated file is an error and never a read outside the data.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::platform {

class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ArchiveWriter {
 public:
  void WriteU8(uint8_t v) { bytes_.push_back(v); }
  void WriteU16(uint16_t v);
  void WriteU32(uint32_t v);
  void WriteU64(uint64_t v);
  void WriteI8(int8_t v) { WriteU8(static_cast<uint8_t>(v)); }
  void WriteI16(int16_t v) { WriteU16(static_cast<uint16_t>(v)); }
  void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
  void WriteI64(int64_t v) { WriteU64(static_cast<uint64_t>(v)); }
  void WriteBool(bool v) { WriteI32(v ? 1 : 0); }  // BOOL is 32 bits
  void WriteFloat(float v);
  void WriteDouble(double v);
  void WriteBytes(const void* data, size_t size);
  void WriteString(std::string_view s);
  void WriteCount(uint32_t count);
  void WriteStringList(const std::vector<std::string>& list);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::vector<uint8_t> bytes_;
};

class ArchiveReader {
 public:
  ArchiveReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit ArchiveReader(std::string_view bytes) : ArchiveReader(bytes.data(), bytes.size()) {}
  explicit ArchiveReader(const std::vector<uint8_t>& bytes) : ArchiveReader(bytes.data(), bytes.size()) {}

  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();
  uint64_t ReadU64();
  int8_t ReadI8() { return static_cast<int8_t>(ReadU8()); }
  int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
  int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
  int64_t ReadI64() { return static_cast<int64_t>(ReadU64()); }
  bool ReadBool() { return ReadI32() != 0; }
  float ReadFloat();
  double ReadDouble();
  void ReadBytes(void* out, size_t size);
  // A string in the single-byte form; a wide string (the 0xFFFE marker) is read and its
  // characters kept as Windows-1252 ('?' where the code page has none).
  std::string ReadString();
  uint32_t ReadCount();
  std::vector<std::string> ReadStringList();

  size_t Position() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ == size_; }

 private:
  void Need(size_t n) const;
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace vyd::platform
