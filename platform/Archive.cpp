/*
 * Turns values into archive bytes and back. The writer appends to its own buffer, and the wider
 * integers are built from the narrower ones, so the byte order is settled in the 16-bit functions
 * alone. The reader moves a position through bytes it does not own; they must outlive it. Every
 * read checks what is left before it touches the data, and values must be read in the order and
 * with the types they were written, since nothing in the bytes names them.
 */
#include "platform/Archive.h"

#include <cstring>

#include "common/Cp1252.h"

namespace vyd::platform {

void ArchiveWriter::WriteU16(uint16_t v) {
  WriteU8(static_cast<uint8_t>(v));
  WriteU8(static_cast<uint8_t>(v >> 8));
}

void ArchiveWriter::WriteU32(uint32_t v) {
  WriteU16(static_cast<uint16_t>(v));
  WriteU16(static_cast<uint16_t>(v >> 16));
}

void ArchiveWriter::WriteU64(uint64_t v) {
  WriteU32(static_cast<uint32_t>(v));
  WriteU32(static_cast<uint32_t>(v >> 32));
}

// The bit pattern is copied with memcpy, as reading a float through an integer pointer is
// undefined in C++.
void ArchiveWriter::WriteFloat(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  WriteU32(u);
}

void ArchiveWriter::WriteDouble(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  WriteU64(u);
}

void ArchiveWriter::WriteBytes(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

// A length of 300 is written as FF 2C 01. The 16-bit form ends below 0xFFFE because the reader
// takes that value for the wide string marker; a length of exactly 0xFFFE uses the 32-bit form.
void ArchiveWriter::WriteString(std::string_view s) {
  const size_t n = s.size();
  if (n < 255) {
    WriteU8(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    WriteU8(0xFF);
    WriteU16(static_cast<uint16_t>(n));
  } else {
    // Checked before the first byte goes out, so a refused string leaves the buffer unchanged.
    if (n >= 0xFFFFFFFFu) throw ArchiveError("string too long for an archive");
    WriteU8(0xFF);
    WriteU16(0xFFFF);
    WriteU32(static_cast<uint32_t>(n));
  }
  WriteBytes(s.data(), n);
}

// 0xFFFF is the escape, so a count of 65535 itself already needs the long form: FF FF FF FF 00 00.
void ArchiveWriter::WriteCount(uint32_t count) {
  if (count < 0xFFFF) {
    WriteU16(static_cast<uint16_t>(count));
  } else {
    WriteU16(0xFFFF);
    WriteU32(count);
  }
}

void ArchiveWriter::WriteStringList(const std::vector<std::string>& list) {
  WriteCount(static_cast<uint32_t>(list.size()));
  for (const auto& s : list) WriteString(s);
}

void ArchiveReader::Need(size_t n) const {
  // The position never passes the size, so the subtraction cannot wrap, whereas pos_ + n could for
  // a huge n.
  if (n > size_ - pos_) throw ArchiveError("unexpected end of archive");
}

uint8_t ArchiveReader::ReadU8() {
  Need(1);
  return data_[pos_++];
}

uint16_t ArchiveReader::ReadU16() {
  Need(2);
  uint16_t v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
  pos_ += 2;
  return v;
}

uint32_t ArchiveReader::ReadU32() {
  // Asking for all four bytes first keeps the position in place when a value is cut short. The
  // halves are read in separate statements because the order within one expression is not fixed.
  Need(4);
  uint32_t lo = ReadU16();
  uint32_t hi = ReadU16();
  return lo | hi << 16;
}

uint64_t ArchiveReader::ReadU64() {
  Need(8);
  uint64_t lo = ReadU32();
  uint64_t hi = ReadU32();
  return lo | hi << 32;
}

float ArchiveReader::ReadFloat() {
  uint32_t u = ReadU32();
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

double ArchiveReader::ReadDouble() {
  uint64_t u = ReadU64();
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

void ArchiveReader::ReadBytes(void* out, size_t size) {
  Need(size);
  // memcpy must not get a null pointer even for no bytes, and an empty buffer may have one.
  if (size) std::memcpy(out, data_ + pos_, size);
  pos_ += size;
}

std::string ArchiveReader::ReadString() {
  bool wide = false;
  uint64_t n = ReadU8();
  if (n == 0xFF) {
    n = ReadU16();
    if (n == 0xFFFE) {  // wide string marker, then the prefix again
      wide = true;
      n = ReadU8();
      if (n == 0xFF) {
        n = ReadU16();
        if (n == 0xFFFF) n = ReadU32();
      }
    } else if (n == 0xFFFF) {
      n = ReadU32();
    }
  }
  if (!wide) {
    Need(static_cast<size_t>(n));
    std::string s(reinterpret_cast<const char*>(data_ + pos_), static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return s;
  }
  // The rest is halved instead of doubling n, which keeps the check free of overflow, and it comes
  // before memory is reserved.
  if (n > (size_ - pos_) / 2) throw ArchiveError("unexpected end of archive");
  std::u16string w;
  w.reserve(static_cast<size_t>(n));
  for (uint64_t i = 0; i < n; ++i) w += static_cast<char16_t>(ReadU16());
  return Utf8ToCp1252(Utf16ToUtf8(w));
}

uint32_t ArchiveReader::ReadCount() {
  uint16_t c = ReadU16();
  if (c != 0xFFFF) return c;
  return ReadU32();
}

std::vector<std::string> ArchiveReader::ReadStringList() {
  uint32_t n = ReadCount();
  std::vector<std::string> list;
  // every string takes at least one byte: a count beyond what is left is a damaged file
  if (n > Remaining()) throw ArchiveError("unexpected end of archive");
  // The count is at most the number of bytes left by now, so a damaged file cannot ask for a
  // reservation out of proportion.
  list.reserve(n);
  for (uint32_t i = 0; i < n; ++i) list.push_back(ReadString());
  return list;
}

}  // namespace vyd::platform
