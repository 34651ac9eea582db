/*
 * Turns the page width into a budget and cuts the columns after the first into consecutive groups
 * by it.
 */
#include "logviewer/ColumnGroups.h"

#include <cstddef>

namespace vyd::logviewer {

double PrintWidthBudget(int pageWidthDots, double screenPixelsPerCm) {
  return pageWidthDots * 0.01 * screenPixelsPerCm * 2.0 / 3.0;
}

std::vector<std::pair<int, int>> PrintColumnGroups(const std::vector<int>& widths, double budget) {
  std::vector<std::pair<int, int>> groups;
  const int count = static_cast<int>(widths.size());
  if (count < 2) return groups;
  long long sum = widths[0];
  int first = 1;
  for (int c = 1; c < count; ++c) {
    sum += widths[static_cast<size_t>(c)];
    // Widths 50, 100, 100, 100 and budget 200: 250 at column 2 closes (1, 2), then the last column
    // gives (3, 3).
    if (sum > budget || c == count - 1) {
      groups.emplace_back(first, c);
      first = c + 1;
      sum = widths[0];
    }
  }
  return groups;
}

}  // namespace vyd::logviewer
