#pragma once
// The category filter of the log viewer: its five entries, the category each selects, and
// the operator's selection kept in the program's settings (section "Filter", one value
// per entry: 1 selected, 0 not; a missing value counts as selected).
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::platform {
class AppProfile;
}

namespace vyd::logviewer {

inline constexpr int kFilterEntryCount = 5;
// The entries in the list's order. Text up to the tab: the settings value name ("TL "
// keeps its blank); the first three characters, trimmed: the category.
inline constexpr std::array<std::string_view, kFilterEntryCount> kFilterEntries = {
    "INF\t: General Information", "TL \t: STI-C Messages", "ERR\t: ZUDE Alarms", "ALM\t: SMUX Alarms ",
    "MCI\t: MCI related Events",
};
inline constexpr const char* kFilterSection = "Filter";

std::string_view FilterValueName(std::string_view entry);
std::string_view FilterCategory(std::string_view entry);

// The selection of each entry, as stored.
std::array<bool, kFilterEntryCount> ReadFilterSelection(const platform::AppProfile& settings);
// Writes 1 or 0 for every entry.
void WriteFilterSelection(platform::AppProfile& settings, const std::array<bool, kFilterEntryCount>& selected);
// The categories of the selected entries.
std::vector<std::string> SelectedCategories(const std::array<bool, kFilterEntryCount>& selected);

}  // namespace vyd::logviewer
