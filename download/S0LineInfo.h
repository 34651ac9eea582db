#pragma once
// What the device reports of its S0 interface: six channel records (reply 68), two
// common bytes, a text (from the status reply), and two codec telephone numbers with
// their six numbers each (reply 80).
#include <array>
#include <cstdint>
#include <string>

#include "download/CodecTelNr.h"

namespace vyd::download {

class CReply;

struct S0Channel {
  uint8_t state = 0;
  uint8_t second = 0;
  uint16_t value = 0;
  std::string text1;  // from byte 24 of reply 68
  std::string text2;  // from byte 15
};

class CS0LineInfo {
 public:
  static constexpr int kChannels = 6;

  // Reply 68: one channel record (channel index in byte 7; above 5 nothing changes).
  void FillChannel(const CReply& reply);
  // Reply 80: the numbers of the first codec telephone number from byte 7, and when the
  // reply is longer than 64 bytes those of the second from byte 61. A field of 0xFF, and
  // a field the reply does not reach, leaves its number as it is.
  void FillNumbers(const CReply& reply);

  const S0Channel& Channel(int i) const { return channels_.at(static_cast<size_t>(i)); }
  uint8_t Common(int i) const { return common_.at(static_cast<size_t>(i)); }
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  CCodecTelNr& CodecNumber(int i) { return codec_.at(static_cast<size_t>(i)); }
  const CCodecTelNr& CodecNumber(int i) const { return codec_.at(static_cast<size_t>(i)); }

 private:
  std::array<S0Channel, kChannels> channels_{};
  std::array<uint8_t, 2> common_{};
  std::string text_;
  std::array<CCodecTelNr, 2> codec_{};
};

}  // namespace vyd::download
