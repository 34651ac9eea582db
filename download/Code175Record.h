#pragma once
// The record of the device's reply 175: bytes 7 and 8, and six texts from bytes 9, 21,
// 30, 51, 59 and 64 (each up to its NUL).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vyd::download {

class CReply;

class CCode175Record {
 public:
  static constexpr std::array<size_t, 6> kTextPositions = {9, 21, 30, 51, 59, 64};
  // Fields the reply does not reach stay as they are.
  void Fill(const CReply& reply);
  uint8_t Byte(int i) const { return bytes_.at(static_cast<size_t>(i)); }
  const std::string& Text(int i) const { return texts_.at(static_cast<size_t>(i)); }

 private:
  std::array<uint8_t, 2> bytes_{};
  std::array<std::string, 6> texts_{};
};

}  // namespace vyd::download
