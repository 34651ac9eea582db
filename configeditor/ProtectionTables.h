#pragma once
// The protection tables by which the configuration editor sizes sub-channels (ETSI EN 300
// 401): the 64 UEP profiles of short-form sub-channels (the configuration object's own
// table, mci/STI_Channel.h) and the EEP factors of options A and B of long-form
// sub-channels, with the lookups of the document, the channel panel, the show view and
// the print report. Fixed data, built once and only read.
//
// Long form: option 0 is EEP set A (size = factor x bit rate / 8), any other option set B
// (size = factor x bit rate / 32); the level is the sub-channel's protection 1 to 4.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace vyd::configeditor {

struct UepRow {
  uint16_t size;     // capacity units
  uint16_t level;    // protection level 1 to 5
  uint16_t bitRate;  // kbit/s
};

inline constexpr size_t kUepRows = 64;
// The UEP index of "no such row".
inline constexpr uint16_t kNoUepIndex = 64;

// Row index (below 64) of the UEP table, in the standard's order.
UepRow UepTableRow(size_t index);

// The factors as 13 signed bytes: positions 1 to 4 the option A factors of the levels 1
// to 4, positions 9 to 12 the option B factors; every other position 0.
inline constexpr size_t kEepFactorPositions = 13;
const std::array<int8_t, kEepFactorPositions>& EepFactors();
// The factor of an option and level: position level (option 0) or 8 + level; 0 where the
// position holds none or lies beyond the table (level 5 of option B).
int EepFactor(unsigned option, unsigned level);

// Long-form size: option 0 bit rate x A factor / 8, else bit rate x B factor / 32; the
// divisions truncate. A level without a factor gives 0.
uint32_t LongFormSize(unsigned option, unsigned level, uint32_t bitRate);

// The level of a row; 1 for an index above 63.
uint16_t UepLevel(size_t index);
// The first index whose bit rate is bitRate and whose level is the level of the row
// index; kNoUepIndex when there is none.
uint16_t UepIndexForBitRate(uint32_t bitRate, size_t index);
// The first index of the bit rate and level; kNoUepIndex when there is none.
uint16_t UepIndexOf(uint32_t bitRate, unsigned level);

struct UepChoice {
  uint16_t size;
  uint16_t index;
};
// The lookup by bit rate: bit rate -> level (ascending) -> size and index.
using UepLookup = std::map<uint16_t, std::map<uint16_t, UepChoice>>;
const UepLookup& UepLevelLookup();
struct UepLevelEntry {
  uint16_t level;
  uint16_t size;
  uint16_t index;
  bool operator==(const UepLevelEntry&) const = default;
};
// The UEP levels of a bit rate, ascending, each with its size and index; none for a bit
// rate without a row.
std::vector<UepLevelEntry> UepLevelsOfBitRate(uint32_t bitRate);

}  // namespace vyd::configeditor
