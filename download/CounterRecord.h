#pragma once
// The device's two counter records (reply 21, from bytes 7 and 20): four unsigned 24-bit
// values, low byte first, and one byte each.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vyd::download {

class CReply;

class CCounterRecord {
 public:
  static constexpr size_t kSize = 13;
  // The record from position p of the reply; values the reply does not reach stay.
  void Fill(const CReply& reply, size_t p);
  uint32_t Value(int i) const { return values_.at(static_cast<size_t>(i)); }
  uint8_t Extra() const { return extra_; }

 private:
  std::array<uint32_t, 4> values_{};
  uint8_t extra_ = 0;
};

}  // namespace vyd::download
