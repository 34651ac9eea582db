#pragma once
// A received telegram as the records read it: positions 0 .. L-1 and nothing beyond.
// A field that lies past the length is absent (Has is false, a byte reads as 0, a text
// is empty), so a short reply never fills a record from bytes the device did not send.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "download/Telegram.h"

namespace vyd::download {

class CReply {
 public:
  explicit CReply(const CTelegramData& t)
      : data_(t.Address(0)), length_(std::min(t.GetLength(), t.Capacity())) {}
  CReply(const uint8_t* data, size_t length) : data_(data), length_(data ? length : 0) {}

  size_t Length() const { return length_; }
  // Whether positions pos .. pos+count-1 all lie inside the telegram.
  bool Has(size_t pos, size_t count = 1) const { return pos <= length_ && count <= length_ - pos; }
  uint8_t operator[](size_t pos) const { return pos < length_ ? data_[pos] : 0; }
  std::optional<uint8_t> Byte(size_t pos) const {
    if (pos >= length_) return std::nullopt;
    return data_[pos];
  }
  // The text from pos up to its NUL, at most max characters, cut at the length.
  std::string Text(size_t pos, size_t max = std::string::npos) const {
    std::string s;
    for (size_t p = pos; p < length_ && s.size() < max && data_[p] != 0; ++p)
      s += static_cast<char>(data_[p]);
    return s;
  }
  const uint8_t* Data() const { return data_; }

 private:
  const uint8_t* data_;
  size_t length_;
};

}  // namespace vyd::download
