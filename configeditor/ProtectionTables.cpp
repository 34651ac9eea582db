/*
 * Answers size, level and index questions about sub-channel protection from two fixed tables. The
 * EEP factors are laid out at compile time and feed the long-form size; the UEP rows are read from
 * the configuration object's table, either by a scan or through a map built from the same rows.
 * Both ways settle on the first row when a bit rate and level occur twice.
 */
#include "configeditor/ProtectionTables.h"

#include "mci/STI_Channel.h"

namespace vyd::configeditor {
namespace {

// The factors of the configuration object's EEP sets, laid out by position.
constexpr std::array<int8_t, kEepFactorPositions> MakeFactors() {
  std::array<int8_t, kEepFactorPositions> f{};
  // Starts at 1 so that positions 0 and 8, which stand for level 0, stay 0.
  for (size_t level = 1; level <= 4; ++level) {
    f[level] = static_cast<int8_t>(mci::STI_Channel::kEEPFactorA[level]);
    f[8 + level] = static_cast<int8_t>(mci::STI_Channel::kEEPFactorB[level]);
  }
  return f;
}
constexpr std::array<int8_t, kEepFactorPositions> kFactors = MakeFactors();
static_assert(kFactors[1] == 12 && kFactors[4] == 4 && kFactors[9] == 27 && kFactors[12] == 15);
static_assert(kFactors[0] == 0 && kFactors[5] == 0 && kFactors[8] == 0);

}  // namespace

UepRow UepTableRow(size_t index) {
  const mci::UEPEntry& e = mci::STI_Channel::UEPTable().at(index);
  return {e.size, e.protection, e.bitRate};
}

const std::array<int8_t, kEepFactorPositions>& EepFactors() { return kFactors; }

int EepFactor(unsigned option, unsigned level) {
  // Option 1 with level 2 reads position 10; option 1 with level 5 gives 13, just past the table,
  // and so factor 0.
  const size_t position = option != 0 ? 8 + size_t{level} : size_t{level};
  return position < kFactors.size() ? kFactors[position] : 0;
}

uint32_t LongFormSize(unsigned option, unsigned level, uint32_t bitRate) {
  // Multiplies in 64 bits before dividing, so that the product cannot overflow and only the final
  // remainder is lost. At 64 kbit/s and level 1, option 0 gives 64 x 12 / 8 = 96 and option 1
  // gives 64 x 27 / 32 = 54.
  const auto factor = static_cast<uint64_t>(EepFactor(option, level));
  const uint64_t size = option != 0 ? uint64_t{bitRate} * factor / 32 : uint64_t{bitRate} * factor / 8;
  return static_cast<uint32_t>(size);
}

uint16_t UepLevel(size_t index) { return index < kUepRows ? UepTableRow(index).level : 1; }

uint16_t UepIndexOf(uint32_t bitRate, unsigned level) {
  for (size_t i = 0; i < kUepRows; ++i) {
    const UepRow row = UepTableRow(i);
    if (row.bitRate == bitRate && row.level == level) return static_cast<uint16_t>(i);
  }
  return kNoUepIndex;
}

// An index past the table counts as level 1, so the search is then for the bit rate's level 1 row.
uint16_t UepIndexForBitRate(uint32_t bitRate, size_t index) { return UepIndexOf(bitRate, UepLevel(index)); }

const UepLookup& UepLevelLookup() {
  static const UepLookup lookup = [] {
    UepLookup l;
    for (size_t i = 0; i < kUepRows; ++i) {
      const UepRow row = UepTableRow(i);
      // emplace leaves an existing level alone, which keeps the lowest index, as UepIndexOf does.
      l[row.bitRate].emplace(row.level, UepChoice{row.size, static_cast<uint16_t>(i)});
    }
    return l;
  }();
  return lookup;
}

std::vector<UepLevelEntry> UepLevelsOfBitRate(uint32_t bitRate) {
  std::vector<UepLevelEntry> levels;
  const UepLookup& lookup = UepLevelLookup();
  // The map's key has 16 bits: without this test 65664 would be cut to 128 and find that bit
  // rate's levels.
  if (bitRate > 0xFFFF) return levels;
  const auto it = lookup.find(static_cast<uint16_t>(bitRate));
  if (it == lookup.end()) return levels;
  for (const auto& [level, choice] : it->second) levels.push_back({level, choice.size, choice.index});
  return levels;
}

}  // namespace vyd::configeditor
