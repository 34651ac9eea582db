#pragma once
// How the log list is split across the printed page: the Time column stands in front of
// every group, and as many further columns join a group as fit the width budget.
#include <utility>
#include <vector>

namespace vyd::logviewer {

// The budget in list pixels: the page width in printer dots × 0.01 × the screen's pixels
// per centimetre × 2/3.
double PrintWidthBudget(int pageWidthDots, double screenPixelsPerCm);

// The groups (first and last list column) of a list whose column widths are given: the
// columns from the second on are summed on top of the first's width; when the sum exceeds
// the budget, or the last column is reached, the columns since the last group (the one
// just added included) form a group, and the sum starts again at the first's width. A
// list of one column has no group.
std::vector<std::pair<int, int>> PrintColumnGroups(const std::vector<int>& widths, double budget);

}  // namespace vyd::logviewer
