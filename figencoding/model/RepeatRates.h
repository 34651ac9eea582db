#pragma once
// The repetition periods of the FIGs that the FIG-encoding program codes: one period in
// milliseconds per FIG key (type x 100 + extension) 0 to 105, that is FIG 0/0 to 0/31
// (keys 0 to 31, keys 32 to 99 being unused) and FIG 1/0 to 1/5 (100 to 105). Every
// period is 1000 ms until the settings file names a repetition class for it in section
// [RepeatRates], key "fig%03d":
//
//   A 100   AB 500   B 1000   BC 5000   C 10000   CD 15000   D 30000   DE 60000   E 120000
//
// The value is searched for "AB", "BC", "CD", "DE", "A", "B", "C", "D", "E" in this order
// and the first one found anywhere in it decides (two-letter classes win over single
// letters; only upper-case letters count); a value holding none gives 1000, an empty or
// missing value leaves the period as it was.
//
// The program has one table, filled once when its document is made; GetRepeatRate and
// the FIC byte-rate estimates read it. NextSlowerRate gives the period of the next slower
// class, which other-ensemble FIGs take.
#include <array>
#include <filesystem>
#include <string_view>

namespace vyd::figencoding {

class CRepeatRates {
 public:
  static constexpr int kKeys = 106;
  static constexpr int kDefaultPeriod = 1000;

  CRepeatRates() { Reset(); }
  // Every period back to 1000 ms.
  void Reset();
  // Fills the table from the settings file; 0.
  int Load(const std::filesystem::path& settingsPath);
  // The period of a key; 1000 for a key outside 0 to 105.
  int Get(int key) const;

 private:
  std::array<int, kKeys> m_periods{};
};

// The period of a class value as the settings file gives it (see above).
int RepeatClassPeriod(std::string_view value);

// The program's table.
CRepeatRates& TheRepeatRates();
int LoadRepeatRates(const std::filesystem::path& settingsPath);
int GetRepeatRate(int key);
int NextSlowerRate(int period);

}  // namespace vyd::figencoding
