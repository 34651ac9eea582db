#pragma once
// One codec slot of a KORVA service multiplexer: an encoder or decoder board in a slot of
// the basic unit or of an extension, an external audio source (with its ADR converter),
// or a DAB or DAB+ audio encoder on an address of its own. The configuration document
// holds three tables of ten (the configured codecs and one table for each device); the
// device receive loop fills them from device replies, the device settings file saves
// them and the device set-up sends them.
//
// Addresses: 0..112 a board slot (slot = (address & 3) + 1, extension =
// (address >> 2) & 0x1F, 0 the basic unit); 113..128 an external audio source; 129..254
// a DAB (model code 18) or DAB+ (model code 19) encoder; 255 an empty slot.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vyd::mainprogram {

class CCodecData {
 public:
  CCodecData() = default;
  CCodecData(const CCodecData&) = default;
  CCodecData& operator=(const CCodecData&) = default;

  uint8_t GetAddress() const { return m_Address; }
  void SetAddress(uint8_t address) { m_Address = address; }
  bool IsAssigned() const { return m_Assigned != 0; }
  void SetAssigned(bool assigned) { m_Assigned = assigned ? 1 : 0; }
  uint8_t GetReservedSlots() const { return m_ReservedSlots; }
  uint8_t GetReservedSlotCount() const { return m_ReservedSlots; }
  void SetReservedSlots(uint8_t count) { m_ReservedSlots = count; }
  int32_t GetNumber() const { return m_Number; }
  void SetNumber(int32_t number) { m_Number = number; }
  bool IsSynchronous() const { return m_Synchronous != 0; }
  void SetSynchronous(bool on) { m_Synchronous = on ? 1 : 0; }
  bool IsDisabled() const { return m_Disabled != 0; }
  void SetDisabled(bool on) { m_Disabled = on ? 1 : 0; }
  int32_t GetPad() const { return m_Pad; }
  void SetPad(int32_t v) { m_Pad = v; }
  int32_t GetLevelIn() const { return m_LevelIn; }
  void SetLevelIn(int32_t v) { m_LevelIn = v; }
  int32_t GetImpedance() const { return m_Impedance; }
  void SetImpedance(int32_t v) { m_Impedance = v; }
  int32_t GetInterface() const { return m_Interface; }
  void SetInterface(int32_t v) { m_Interface = v; }
  int32_t GetCopy() const { return m_Copy; }
  void SetCopy(int32_t v) { m_Copy = v; }
  int32_t GetCopyRight() const { return m_CopyRight; }
  void SetCopyRight(int32_t v) { m_CopyRight = v; }
  int32_t GetLci() const { return m_Lci; }
  void SetLci(int32_t v) { m_Lci = v; }
  std::string GetInfoText() const { return m_InfoText; }
  void SetInfoText(const std::string& text) { m_InfoText = text; }
  std::string GetName() const { return m_Name; }
  void SetName(const std::string& name) { m_Name = name; }
  uint8_t GetEquipment() const { return m_Equipment; }
  void SetEquipment(uint8_t equipment) { m_Equipment = equipment; }
  // Bits 0..4 of the model byte, and bits 5..7.
  int GetModel() const { return m_Equipment & 0x1F; }
  int GetVariant() const { return (m_Equipment >> 5) & 0x07; }

  bool IsExtAudioSource() const { return m_Address >= 113 && m_Address <= 128; }
  bool IsAdrConverter() const { return IsExtAudioSource() && GetModel() == 1 && GetVariant() == 0; }
  bool IsDabEncoder() const { return m_Address >= 129 && GetModel() == 18; }
  bool IsDabPlusEncoder() const { return m_Address >= 129 && GetModel() == 19; }

  // One device parameter (code, value); codes without a field are ignored.
  void SetParameter(uint8_t code, uint8_t value);
  // A device parameter reply: (code, value) pairs, a code 57 taking the rest as the name.
  void SetParameters(const uint8_t* data, size_t length);
  // The name entry of a parameter reply, up to its first zero byte or its end; kept only
  // for a DAB or DAB+ encoder.
  void SetNameFromReply(const uint8_t* text, size_t length);

  // The number of a DAB or DAB+ encoder among the encoder addresses 129..254 (those with
  // both low bits set do not count); -1 for 255.
  int GetEncoderNumber() const;
  // The line of the stream page's codec choice list, and the codec's title.
  std::string FormatSlotLine(int index) const;
  std::string FormatTitle(int index) const;
  // The encoder settings block of the device set-up.
  std::string FormatParameters() const;
  std::string GetModelText() const;

 private:
  int ExtensionNumber() const { return (m_Address >> 2) & 0x1F; }
  int SlotNumber() const { return (m_Address & 3) + 1; }
  bool OnExtension() const { return (m_Address & 0x7C) != 0; }

  uint8_t m_Address = 0;
  int32_t m_Assigned = 0;
  uint8_t m_ReservedSlots = 0;
  int32_t m_Number = 0;
  int32_t m_Synchronous = 0;
  int32_t m_Disabled = 0;
  int32_t m_Pad = 0;
  int32_t m_LevelIn = 2;
  int32_t m_Impedance = 1;
  int32_t m_Interface = 0;
  int32_t m_Copy = 0;
  int32_t m_CopyRight = 0;
  int32_t m_Lci = 60;
  std::string m_InfoText;
  std::string m_Name;
  uint8_t m_Equipment = 0;
};

inline constexpr size_t kCodecTableSize = 10;
using CCodecTable = std::array<CCodecData, kCodecTableSize>;

}  // namespace vyd::mainprogram
