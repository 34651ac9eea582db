/*
 * Computes a 16-bit CRC one byte at a time through a single table shared by all callers and
 * guarded by a mutex.
 */
#include "sti/transport/Crc16.h"

#include <mutex>

namespace vyd::sti {

void CRC16_BuildTable(uint16_t* table, uint16_t polynomial) {
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t reg = 0;
    uint8_t byte = static_cast<uint8_t>(i);
    for (int bit = 0; bit < 8; ++bit) {
      // For byte 1 only the eighth step shifts out a 1, so entry 1 is the polynomial itself.
      const bool out = ((reg >> 15) ^ (byte >> 7)) & 1;
      reg = static_cast<uint16_t>(reg << 1);
      if (out) reg ^= polynomial;
      byte = static_cast<uint8_t>(byte << 1);
    }
    table[i] = reg;
  }
}

namespace {
struct CrcTable {
  std::mutex mutex;
  bool built = false;
  uint16_t polynomial = 0;
  uint16_t entries[256] = {};
};
CrcTable& Table() {
  static CrcTable t;
  return t;
}
}  // namespace

uint16_t CRC16_Compute(const uint8_t* bytes, size_t count, uint16_t polynomial) {
  CrcTable& t = Table();
  // Held until the return, because a call with another polynomial would overwrite entries still
  // being read.
  std::lock_guard<std::mutex> g(t.mutex);
  if (!t.built || t.polynomial != polynomial) {
    CRC16_BuildTable(t.entries, polynomial);
    t.polynomial = polynomial;
    t.built = true;
  }
  uint16_t reg = 0xFFFF;
  for (size_t i = 0; i < count; ++i)
    reg = static_cast<uint16_t>(t.entries[((reg >> 8) ^ bytes[i]) & 0xFF] ^ (reg << 8));
  // With count 0 this gives 0.
  return static_cast<uint16_t>(~reg);
}

}  // namespace vyd::sti
