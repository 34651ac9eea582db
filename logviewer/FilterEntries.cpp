/*
 * Derives setting names and categories from the filter entries and carries the selection between
 * the settings and an array in the order of kFilterEntries. Reading and writing share the same
 * value names, so a stored selection is found again.
 */
#include "logviewer/FilterEntries.h"

#include "logviewer/LogLine.h"
#include "platform/AppProfile.h"

namespace vyd::logviewer {

// Without a tab, find gives npos and the whole entry is the name.
std::string_view FilterValueName(std::string_view entry) { return entry.substr(0, entry.find('\t')); }

// "TL " becomes "TL", the form in which GetColumn returns a line's type.
std::string_view FilterCategory(std::string_view entry) { return TrimLogBlanks(entry.substr(0, 3)); }

std::array<bool, kFilterEntryCount> ReadFilterSelection(const platform::AppProfile& settings) {
  std::array<bool, kFilterEntryCount> selected{};
  for (int i = 0; i < kFilterEntryCount; ++i)
    selected[i] = settings.GetProfileInt(kFilterSection, FilterValueName(kFilterEntries[i]), 1) != 0;
  return selected;
}

void WriteFilterSelection(platform::AppProfile& settings, const std::array<bool, kFilterEntryCount>& selected) {
  for (int i = 0; i < kFilterEntryCount; ++i)
    settings.WriteProfileInt(kFilterSection, FilterValueName(kFilterEntries[i]), selected[i] ? 1 : 0);
}

// Keeps the entries' order; with nothing selected the list is empty.
std::vector<std::string> SelectedCategories(const std::array<bool, kFilterEntryCount>& selected) {
  std::vector<std::string> categories;
  for (int i = 0; i < kFilterEntryCount; ++i)
    if (selected[i]) categories.emplace_back(FilterCategory(kFilterEntries[i]));
  return categories;
}

}  // namespace vyd::logviewer
