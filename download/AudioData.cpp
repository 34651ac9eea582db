/*
 * Holds the audio settings of an encoder and a decoder as raw codes and turns some of them into
 * rates and text. SetParameter routes one code and value to a field, and its result tells the
 * caller whether the record knows that code; the decoder also takes a whole Q answer. Copying,
 * comparing and archiving in the derived records run the shared part first and then their own
 * fields, so a new field has to be added to all three.
 */
#include "download/AudioData.h"

#include "download/Reply.h"

namespace vyd::download {

IMPLEMENT_RUNTIME_CLASS(CAudioData, 1)
IMPLEMENT_RUNTIME_CLASS(CAudioEncoderData, 1)
IMPLEMENT_RUNTIME_CLASS(CAudioDecoderData, 1)

namespace {

struct BitRateEntry {
  uint8_t code;
  uint32_t bitsPerSecond;
};
// The codes have gaps, such as 9 and 10, and the rates do not rise with them (28 stands for
// 40000), so the table is searched instead of indexed.
constexpr BitRateEntry kBitRates[] = {
    {1, 32000},   {2, 48000},   {3, 64000},   {4, 80000},   {5, 96000},   {6, 112000},  {7, 128000},
    {8, 160000},  {11, 192000}, {13, 224000}, {15, 256000}, {17, 288000}, {19, 320000}, {21, 352000},
    {23, 384000}, {25, 416000}, {27, 448000}, {28, 40000},  {29, 56000},  {32, 62400},  {33, 124800},
    {34, 187200}, {35, 249600}, {36, 312000}, {37, 374400},
};
static_assert(sizeof kBitRates / sizeof kBitRates[0] == 25, "the bit-rate table has 25 codes");

}  // namespace

uint32_t BitRateOfCode(uint8_t code) {
  for (const BitRateEntry& e : kBitRates)
    if (e.code == code) return e.bitsPerSecond;
  // Also the result for bit-rate code 0, which a new record starts with and which has no entry.
  return 0;
}

void CAudioData::CopyFrom(const CAudioData& other) {
  parameterA = other.parameterA;
  samplingRate = other.samplingRate;
  parameterB = other.parameterB;
  bitRate = other.bitRate;
  channelMode = other.channelMode;
  parameterC = other.parameterC;
  packedLow = other.packedLow;
  packedHigh = other.packedHigh;
}

bool CAudioData::IsEqual(const CAudioData& other) const {
  return parameterA == other.parameterA && samplingRate == other.samplingRate &&
         parameterB == other.parameterB && bitRate == other.bitRate && channelMode == other.channelMode &&
         parameterC == other.parameterC && packedLow == other.packedLow && packedHigh == other.packedHigh;
}

// The same calls load and store, so their order is the archive format; it differs from the order
// of the fields in the class.
void CAudioData::Serialize(CArchive& ar) {
  ar.Byte(packedLow);
  ar.Byte(packedHigh);
  ar.Int(parameterB);
  ar.Byte(parameterC);
  ar.Byte(bitRate);
  ar.Byte(channelMode);
  ar.Byte(parameterA);
  ar.Byte(samplingRate);
}

int CAudioData::SamplingRateKHz() const {
  switch (samplingRate) {
    case 0:
      return 32;
    case 1:
      return 44;
    case 2:
      return 48;
    // Also reached by 0xFF, the value a new record starts with.
    default:
      return 0;
  }
}

uint32_t CAudioData::BitRate() const {
  return BitRateOfCode(bitRate);
}

std::string CAudioData::ChannelModeText() const {
  static const char* const kModes[] = {"Stereo",       "Joint Stereo", "Dual",
                                       "Mono (L+R)/2", "Mono Links",   "Mono Rechts"};
  // The bound keeps the index inside the six texts; the initial 0xFF gives "?".
  return channelMode < 6 ? kModes[channelMode] : "?";
}

// ---- encoder

bool CAudioEncoderData::SetParameter(uint8_t code, uint8_t value) {
  // Values are stored as they come, so an unknown sampling rate or channel mode is only noticed by
  // the readers above, which answer 0 or "?".
  switch (code) {
    case 2:
      parameterA = value;
      return true;
    case 5:
      parameterD = value;
      return true;
    case 9:
      parameterB = value;
      return true;
    case 11:
      samplingRate = value;
      return true;
    case 12:
      bitRate = value;
      return true;
    case 13:
      channelMode = value;
      return true;
    case 34:
      parameterC = value;
      return true;
    case 28:
      return true;  // known, without effect
    default:
      return false;
  }
}

// Overloads the base version and does not override it: a call through a CAudioData reference
// copies the shared fields alone.
void CAudioEncoderData::CopyFrom(const CAudioEncoderData& other) {
  CAudioData::CopyFrom(other);
  parameterD = other.parameterD;
}

bool CAudioEncoderData::IsEqual(const CAudioEncoderData& other) const {
  return CAudioData::IsEqual(other) && parameterD == other.parameterD;
}

void CAudioEncoderData::Serialize(CArchive& ar) {
  CAudioData::Serialize(ar);
  ar.Byte(parameterD);
}

// ---- decoder

bool CAudioDecoderData::OnBoardTelegram(const CReply& reply) {
  if (reply[7] != 0x51 || !reply.Has(7)) return false;
  // Each byte is optional: an answer that ends at byte 9 sets the flag and leaves both Q values as
  // they were.
  if (auto b = reply.Byte(9)) flagQ = *b != 0;
  if (auto b = reply.Byte(10)) qValue1 = *b;
  if (auto b = reply.Byte(11)) qValue2 = *b;
  return true;
}

bool CAudioDecoderData::SetParameter(uint8_t code, uint8_t value) {
  switch (code) {
    case 3:
      parameterA = value;
      return true;
    case 10:
      parameterB = value;
      return true;
    case 35:
      parameterC = value;
      return true;
    case 41:
      samplingRate = value;
      return true;
    case 42:
      bitRate = value;
      return true;
    case 43:
      channelMode = value;
      return true;
    case 46:
      // 0xA7 is 101 00111 in bits, so the low part becomes 7 and the high part 5.
      packedLow = value & 0x1F;
      packedHigh = static_cast<uint8_t>(value >> 5);
      return true;
    case 59:
      flagQ = value;
      return true;
    default:
      return false;
  }
}

void CAudioDecoderData::CopyFrom(const CAudioDecoderData& other) {
  CAudioData::CopyFrom(other);
  parameterE = other.parameterE;
  flagQ = other.flagQ;
  qValue2 = other.qValue2;
  qValue1 = other.qValue1;
}

bool CAudioDecoderData::IsEqual(const CAudioDecoderData& other) const {
  return CAudioData::IsEqual(other) && parameterE == other.parameterE && flagQ == other.flagQ &&
         qValue2 == other.qValue2 && qValue1 == other.qValue1;
}

void CAudioDecoderData::Serialize(CArchive& ar) {
  CAudioData::Serialize(ar);
  ar.Byte(parameterE);
  ar.Int(flagQ);
  ar.Byte(qValue2);
  ar.Byte(qValue1);
}

}  // namespace vyd::download
