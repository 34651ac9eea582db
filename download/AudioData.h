#pragma once
// The audio parameters of an audio board: one record for its encoder and one for its
// decoder, filled from the board's parameters (the board answers with pairs of parameter
// code and value, and with single parameters) and from the device's reply 36.
//
// The program names few of the parameters; the others are kept as parameters A to E.
#include <cstdint>
#include <string>

#include "download/Object.h"

namespace vyd::download {

class CReply;

class CAudioData : public CObject {
  DECLARE_RUNTIME_CLASS(CAudioData)
 public:
  // An answer of the board for this record; the base handles none.
  virtual bool OnBoardTelegram(const CReply& reply) {
    (void)reply;
    return false;
  }
  // One board parameter; true when the record takes the code. The base takes none.
  virtual bool SetParameter(uint8_t code, uint8_t value) {
    (void)code;
    (void)value;
    return false;
  }
  virtual void CopyFrom(const CAudioData& other);
  virtual bool IsEqual(const CAudioData& other) const;
  // Packed low part, packed high part, B (int), C, bit rate, channel mode, A, sampling rate.
  void Serialize(CArchive& ar) override;

  // 32, 44 (for 44.1) or 48 kHz; 0 for any other code.
  int SamplingRateKHz() const;
  // Bit/s of the bit-rate code; 0 for a code without a rate.
  uint32_t BitRate() const;
  // "Stereo", "Joint Stereo", "Dual", "Mono (L+R)/2", "Mono Links", "Mono Rechts", "?".
  std::string ChannelModeText() const;

  uint8_t parameterA = 0xFF;
  uint8_t samplingRate = 0xFF;
  int32_t parameterB = 0;
  uint8_t bitRate = 0;
  uint8_t channelMode = 0xFF;
  uint8_t parameterC = 0;
  uint8_t packedLow = 0;   // low 5 bits of the packed parameter
  uint8_t packedHigh = 0;  // its high 3 bits
};

// Bit/s of a bit-rate code.
uint32_t BitRateOfCode(uint8_t code);

class CAudioEncoderData : public CAudioData {
  DECLARE_RUNTIME_CLASS(CAudioEncoderData)
 public:
  using CAudioData::CopyFrom;
  using CAudioData::IsEqual;
  // 2 A, 5 D, 9 B, 11 sampling rate, 12 bit rate, 13 channel mode, 34 C; 28 is taken
  // without effect.
  bool SetParameter(uint8_t code, uint8_t value) override;
  void CopyFrom(const CAudioEncoderData& other);
  bool IsEqual(const CAudioEncoderData& other) const;
  void Serialize(CArchive& ar) override;

  uint8_t parameterD = 0xFF;
};

class CAudioDecoderData : public CAudioData {
  DECLARE_RUNTIME_CLASS(CAudioDecoderData)
 public:
  using CAudioData::CopyFrom;
  using CAudioData::IsEqual;
  // The Q answer (sub-command 0x51): flag Q from byte 9, Q values 1 and 2 from bytes 10 and 11.
  bool OnBoardTelegram(const CReply& reply) override;
  // 3 A, 10 B, 35 C, 41 sampling rate, 42 bit rate, 43 channel mode, 46 the packed
  // parameter, 59 flag Q.
  bool SetParameter(uint8_t code, uint8_t value) override;
  void CopyFrom(const CAudioDecoderData& other);
  bool IsEqual(const CAudioDecoderData& other) const;
  void Serialize(CArchive& ar) override;

  uint8_t parameterE = 0xFF;
  int32_t flagQ = 0;
  uint8_t qValue2 = 0xFF;
  uint8_t qValue1 = 0xFF;
};

}  // namespace vyd::download
