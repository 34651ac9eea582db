/*
 * Keeps one repetition period per FIG key in a single program-wide table and answers lookups from
 * it. Loading turns the class texts of the settings file into milliseconds; the free functions
 * pass on to the table, so a lookup made before loading gets the default.
 */
#include "figencoding/model/RepeatRates.h"

#include <string>
#include <string_view>

#include "common/Format.h"
#include "platform/IniFile.h"

namespace vyd::figencoding {

int RepeatClassPeriod(std::string_view text) {
  static constexpr struct {
    const char* name;
    int period;
  } kClasses[] = {{"AB", 500}, {"BC", 5000}, {"CD", 15000}, {"DE", 60000}, {"A", 100},
                  {"B", 1000}, {"C", 10000}, {"D", 30000},  {"E", 120000}};
  // The table order decides, not the position in the text: "CLASS B" gives 100, as "A" is tried
  // before "B".
  for (const auto& c : kClasses)
    if (text.find(c.name) != std::string_view::npos) return c.period;
  return CRepeatRates::kDefaultPeriod;
}

void CRepeatRates::Reset() {
  m_periods.fill(kDefaultPeriod);
}

int CRepeatRates::Load(const std::filesystem::path& settingsPath) {
  const platform::IniFile ini(settingsPath);
  for (int key = 0; key < kKeys; ++key) {
    const std::string value = ini.GetString("RepeatRates", Format("fig%03d", key), "", 200);
    // Loading does not reset first, so a key absent here keeps what an earlier load set.
    if (value.empty()) continue;
    m_periods[static_cast<size_t>(key)] = RepeatClassPeriod(value);
  }
  return 0;
}

int CRepeatRates::Get(int key) const {
  if (key < 0 || key >= kKeys) return kDefaultPeriod;
  return m_periods[static_cast<size_t>(key)];
}

CRepeatRates& TheRepeatRates() {
  static CRepeatRates table;
  return table;
}

int LoadRepeatRates(const std::filesystem::path& settingsPath) {
  return TheRepeatRates().Load(settingsPath);
}

int GetRepeatRate(int key) {
  return TheRepeatRates().Get(key);
}

int NextSlowerRate(int period) {
  // 500 gives 1000, as 100 does: two-letter classes go to the next single letter. 120000 stays.
  switch (period) {
    case 100:
    case 500:
      return 1000;
    case 1000:
    case 5000:
      return 10000;
    case 10000:
    case 15000:
      return 30000;
    case 30000:
    case 60000:
    case 120000:
      return 120000;
    default:
      return 1000;
  }
}

}  // namespace vyd::figencoding
