#pragma once
// The CRC-16 that guards a transport frame: polynomial 0x1021, most significant bit first,
// no reflection, register start 0xFFFF, result complemented (the CRC-16/GENIBUS set; its
// check value over "123456789" is 0xD64E).
#include <cstddef>
#include <cstdint>

namespace vyd::sti {

inline constexpr uint16_t kZntCrcPolynomial = 0x1021;

// Fills the 256 entries of a byte-wise table: entry i is the register after feeding the
// byte i into a register that starts at 0.
void CRC16_BuildTable(uint16_t* table, uint16_t polynomial);

// The CRC of count bytes. The table is built on first use and again only when the
// polynomial differs from the one it was built for. Safe from any thread.
uint16_t CRC16_Compute(const uint8_t* bytes, size_t count, uint16_t polynomial);
inline uint16_t CRC16_Compute(const char* bytes, size_t count, uint16_t polynomial) {
  return CRC16_Compute(reinterpret_cast<const uint8_t*>(bytes), count, polynomial);
}

}  // namespace vyd::sti
