/*
 * Takes device parameter replies into one codec slot and turns the slot into display texts.
 * SetParameters walks a reply, passes each pair to SetParameter and a closing name entry to
 * SetNameFromReply. The kind of slot is worked out from m_Address and m_Equipment at each
 * question, so the address must be set before a reply is taken.
 */
#include "mainprogram/config/CodecData.h"

#include "common/Format.h"

namespace vyd::mainprogram {

void CCodecData::SetParameter(uint8_t code, uint8_t value) {
  switch (code) {
    case 2:
      // The level is signed: a value byte of 0xFE is stored as -2.
      m_LevelIn = static_cast<int8_t>(value);
      break;
    case 5:
      m_Impedance = value;
      break;
    case 9:
      m_Interface = value;
      break;
    case 14:
      m_Copy = value;
      break;
    case 15:
      m_CopyRight = value;
      break;
    case 19:
      m_Pad = value;
      break;
    case 24:
      m_Equipment = value;
      // IsAdrConverter reads m_Equipment, so the byte is stored first. On address 113 the value 1
      // (model 1, variant 0) reserves 3 slots; other kinds leave the count as it was.
      if (IsAdrConverter()) m_ReservedSlots = 3;
      break;
    default:
      break;
  }
}

void CCodecData::SetParameters(const uint8_t* data, size_t length) {
  if (!data) return;
  for (size_t offset = 0; offset < length; offset += 2) {
    // Tested in code position only, so a value byte of 57 starts no name. In 24, 19, 57, 'A', 'B'
    // the pair sets the model that SetNameFromReply then checks.
    if (data[offset] == 57) {
      SetNameFromReply(data + offset + 1, length - offset - 1);
      return;
    }
    // A last code without its value byte is no parameter: nothing is read past the data.
    if (offset + 1 >= length) return;
    SetParameter(data[offset], data[offset + 1]);
  }
}

void CCodecData::SetNameFromReply(const uint8_t* text, size_t length) {
  if (!IsDabEncoder() && !IsDabPlusEncoder()) return;
  size_t n = 0;
  while (n < length && text[n] != 0) ++n;
  m_Name.assign(reinterpret_cast<const char*>(text), n);
}

int CCodecData::GetEncoderNumber() const {
  if (m_Address == 255) return -1;
  int number = 0;
  // Address 129 gives 1, 130 gives 2 and 132 gives 3. The skipped 131 takes the number of the next
  // counted address, also 3.
  for (int address = 129; address <= 254; ++address) {
    if ((address & 3) == 3) continue;
    ++number;
    if (address >= m_Address) return number;
  }
  return -1;
}

std::string CCodecData::FormatSlotLine(int index) const {
  const int n = index + 1;
  if (IsDabPlusEncoder()) return Format("%15d    DAB+ Encoder, Adr. %d", n, GetEncoderNumber());
  if (IsDabEncoder()) return Format("%15d    DAB Encoder, Adr. %d", n, GetEncoderNumber());
  // Stands before the next test because an ADR converter is also an external audio source.
  if (IsAdrConverter()) return Format("%15d    ADR Converter extern", n);
  if (IsExtAudioSource()) return Format("%15d    Ext. Audio Src.", n);
  // Address 6 reads as Extension 1, Slot 3; address 2 has no extension bits and reads as Basic,
  // Slot 3.
  if (OnExtension()) return Format("%15d    Extension %d, Slot %3d", n, ExtensionNumber(), SlotNumber());
  return Format("%15d    Basic, Slot %3d", n, SlotNumber());
}

std::string CCodecData::FormatTitle(int index) const {
  const int n = index + 1;
  if (IsDabPlusEncoder()) return Format("Encoder %2d : KORVA QX5 DAB+, Adr. %d", n, GetEncoderNumber());
  if (IsDabEncoder()) return Format("Encoder %2d : KORVA QX5 DAB, Adr. %d", n, GetEncoderNumber());
  if (IsAdrConverter()) return Format("ADR Converter %2d", n) + std::string(17, ' ');
  if (IsExtAudioSource()) return Format("Ext. Audio Src. %2d", n);
  if (OnExtension())
    return Format("Encoder %2d : Extension %3d, Slot %3d", n, ExtensionNumber(), SlotNumber());
  return Format("Encoder %2d : Basic Unit,    Slot %3d", n, SlotNumber());
}

std::string CCodecData::FormatParameters() const {
  return std::string(64, '-') +
         Format("\nAudio Encoder %02x\nLevel In : %d\nImpedance : %d\nDigital Input : %d\nOriginal : %d\n"
                "Copyright : %d\nPAD : %d\n",
                m_Address, m_LevelIn, m_Impedance, m_Interface, m_Copy, m_CopyRight, m_Pad);
}

std::string CCodecData::GetModelText() const {
  switch (GetModel()) {
    case 1:
      // Equipment 0x21 is model 1 with variant 1. With variant 0 the address decides: outside
      // 113..128 the text is "?".
      if (GetVariant() != 0) return "Decoder T3";
      if (IsAdrConverter()) return "ADR Converter";
      return "?";
    case 2:
    case 4:
      return "Layer II Codec";
    case 3:
    case 5:
      return "Layer III Codec";
    case 6:
    case 7:
      return "Decoder";
    case 8:
      return "Decoder T2";
    case 9:
    case 10:
      return "Layer II/III Codec";
    case 11:
    case 14:
      return "Layer II Encoder";
    case 12:
    case 15:
      return "Layer III Encoder";
    case 13:
    case 16:
      return "Layer II/III Encoder";
    case 18:
      return "KORVA QX5 DAB";
    case 19:
      return "KORVA QX5 DAB+";
    default:
      return "?";
  }
}

}  // namespace vyd::mainprogram
