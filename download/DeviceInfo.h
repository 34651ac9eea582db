#pragma once
// The device information of a KORVA device (reply code 28): the interface board's (QIB)
// software version, the hardware type byte, the S0 interface's software version and the
// STI option, with the model and the version texts derived from them.
#include <cstdint>
#include <string>

namespace vyd::download {

class CReply;

class CDeviceInfo {
 public:
  // The type byte before any reply came.
  static constexpr uint8_t kNoType = 0xFF;

  // Takes bytes 8, 9, 12, 13, 14 and bit 0 of byte 16 of the reply, each one the reply holds.
  void Fill(const CReply& reply);

  uint8_t QibMajor() const { return qibMajor_; }
  uint8_t QibMinor() const { return qibMinor_; }
  uint8_t Type() const { return type_; }
  uint8_t S0Major() const { return s0Major_; }
  uint8_t S0Minor() const { return s0Minor_; }
  bool HasSti() const { return sti_; }
  void SetType(uint8_t type) { type_ = type; }

  // The predicates of the type byte, all false while it is 0xFF.
  bool IsT1() const { return Known() && (type_ & 0x08); }
  bool IsT2() const { return Known() && (type_ & 0x02); }
  bool IsT3() const { return Known() && (type_ & 0x10); }
  bool IsT4() const { return Known() && !(type_ & 0x18); }
  bool HasBit0() const { return Known() && (type_ & 0x01); }
  // Bit 3 set, or bit 4 set with bit 5 clear (T AND 0x70 = 0x50 is one such case).
  bool HasS0Interface() const;

  // "?" without a reply; else "KORVA T1" (bit 3), "KORVA T2" (bit 1), "KORVA T3" (bit 4),
  // "KORVA T4", the first that holds.
  std::string GetModelText() const;
  // "%x.%02x" of the QIB version, followed by " (STI)" with the STI option.
  std::string GetQibVersionText() const;
  // "%x.%02x" of the S0 version.
  std::string GetS0VersionText() const;

 private:
  bool Known() const { return type_ != kNoType; }
  uint8_t qibMajor_ = 0;
  uint8_t qibMinor_ = 0;
  uint8_t type_ = kNoType;
  uint8_t s0Major_ = 0;
  uint8_t s0Minor_ = 0;
  bool sti_ = false;
};

}  // namespace vyd::download
