#pragma once
// A sub-channel of the multiplex: its size in capacity units (CUs) in the short form (a
// table switch and an index into the UEP sub-channel size table of EN 300 401) or in the
// long form (an EEP option, a protection level and an explicit size). Its Id is the
// SubChId; its referrers are the sub-channel streams in it.
#include <array>
#include <cstdint>

#include "mci/STI_Element.h"

namespace vyd::mci {

// One row of the UEP sub-channel size table (the table the short form indexes).
struct UEPEntry {
  uint16_t size;       // capacity units
  uint8_t protection;  // protection level 1..5
  uint16_t bitRate;    // kbit/s
};

class STI_Channel final : public STI_Element {
 public:
  // Long form.
  STI_Channel(uint32_t SubChId, uint8_t Option, uint8_t Protection, uint16_t Size);
  // Short form; the size comes from the table.
  STI_Channel(uint32_t SubChId, uint8_t Table, uint8_t Index);

  uint32_t GetType() const override { return kTypeChannel; }
  std::string GetDescription(sti::IQuenlorConfig& parser) override;

  bool SetLongForm(uint8_t Option, uint8_t Protection, uint16_t Size);
  // Index 0..63 (the callers check it; a larger one gives the size 0).
  void SetShortForm(uint8_t Table, uint8_t Index);
  bool GetParameters(uint8_t* Option, uint8_t* Protection, uint16_t* Size, uint8_t* Table,
                     uint8_t* Index) const;
  uint16_t GetSize() const { return m_Size; }
  bool IsLongForm() const { return m_Option != 0xFF && m_Protection != 0xFF; }
  uint8_t GetTable() const { return m_Table; }
  uint8_t GetIndex() const { return m_Index; }
  uint8_t GetOption() const { return m_Option; }
  uint8_t GetProtection() const { return m_Protection; }

  // One step towards a smaller size; returns the new size, the old one when no step is
  // possible.
  uint16_t ReduceSize();

  // The 64 rows of the UEP table; the size of a row (0 for an index beyond the table).
  static const std::array<UEPEntry, 64>& UEPTable();
  static uint16_t UEPSize(uint8_t index);
  // CUs per bit-rate unit of EEP sets A (8 kbit/s) and B (32 kbit/s) by protection level;
  // entry 0 is no level.
  static constexpr std::array<uint16_t, 5> kEEPFactorA = {0, 12, 8, 6, 4};
  static constexpr std::array<uint16_t, 5> kEEPFactorB = {0, 27, 21, 18, 15};

 private:
  uint8_t m_Index = 0xFF;
  uint8_t m_Table = 0xFF;
  uint16_t m_Size = 0xFFFF;
  uint8_t m_Protection = 0xFF;
  uint8_t m_Option = 0xFF;
};

}  // namespace vyd::mci
