// The protection tables: UEP rows against ETSI EN 300 401, the EEP factors and the four
// lookups.
#include <gtest/gtest.h>

#include <vector>

#include "configeditor/ProtectionTables.h"

namespace vyd::configeditor {
namespace {

TEST(ProtectionTables, UepRowsAsTheStandardGivesThem) {
  struct Row {
    size_t index;
    uint16_t size, level, bitRate;
  };
  // EN 300 401, table of the UEP sub-channel sizes: index, CUs, protection level, kbit/s.
  const Row rows[] = {{0, 16, 5, 32},    {4, 35, 1, 32},    {5, 24, 5, 48},
                      {37, 140, 1, 128}, {60, 280, 2, 320}, {63, 416, 1, 384}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.index);
    const UepRow row = UepTableRow(r.index);
    EXPECT_EQ(row.size, r.size);
    EXPECT_EQ(row.level, r.level);
    EXPECT_EQ(row.bitRate, r.bitRate);
    EXPECT_EQ(UepLevel(r.index), r.level);
  }
  EXPECT_EQ(UepLevel(64), 1);
  EXPECT_EQ(UepLevel(200), 1);
}

TEST(ProtectionTables, EepFactorsAndLongFormSizes) {
  const std::array<int8_t, 13> factors = {0, 12, 8, 6, 4, 0, 0, 0, 0, 27, 21, 18, 15};
  EXPECT_EQ(EepFactors(), factors);
  struct Row {
    unsigned option, level;
    uint32_t bitRate, size;
  };
  const Row rows[] = {
      {0, 2, 40, 40},   // 40 x 8 / 8
      {1, 2, 64, 42},   // 64 x 21 / 32
      {0, 1, 48, 72},   {0, 4, 40, 20}, {1, 4, 64, 30}, {3, 1, 32, 27},  // every option but 0 is set B
      {0, 3, 41, 30},   // the division truncates
      {0, 5, 64, 0},    {1, 5, 64, 0},  {0, 0, 64, 0},  // no factor for these levels
      {7, 200, 64, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.option) + "/" + std::to_string(r.level) + "/" + std::to_string(r.bitRate));
    EXPECT_EQ(LongFormSize(r.option, r.level, r.bitRate), r.size);
  }
}

TEST(ProtectionTables, LookupsFor40And48And64Kbits) {
  EXPECT_TRUE(UepLevelsOfBitRate(40).empty());
  EXPECT_EQ(UepIndexForBitRate(40, 2), kNoUepIndex);
  EXPECT_EQ(UepLevelsOfBitRate(48), (std::vector<UepLevelEntry>{
                                        {1, 52, 9}, {2, 42, 8}, {3, 35, 7}, {4, 29, 6}, {5, 24, 5}}));
  EXPECT_EQ(UepLevelsOfBitRate(64), (std::vector<UepLevelEntry>{
                                        {1, 70, 18}, {2, 58, 17}, {3, 48, 16}, {4, 42, 15}, {5, 32, 14}}));
  // The index of a bit rate with the level of another row: row 2 is level 3 at 32 kbit/s.
  EXPECT_EQ(UepIndexForBitRate(48, 2), 7);
  EXPECT_EQ(UepIndexForBitRate(64, 2), 16);
  // Row 35 is level 3 at 128 kbit/s; 192 kbit/s at level 3 is row 45.
  EXPECT_EQ(UepIndexForBitRate(192, 35), 45);
  // 56 kbit/s has no level 1; beyond the table the level is 1.
  EXPECT_EQ(UepIndexForBitRate(56, 4), kNoUepIndex);
  EXPECT_EQ(UepIndexForBitRate(64, 64), 18);
  EXPECT_EQ(UepIndexOf(384, 3), 62);
  EXPECT_TRUE(UepLevelsOfBitRate(0x10040).empty());
}

}  // namespace
}  // namespace vyd::configeditor
