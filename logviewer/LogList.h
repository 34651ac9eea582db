#pragma once
// The rows of the log viewer's list: the lines of the store whose Type is one of the
// selected categories, in file order, and the row to go back to after a filter change.
//
// A row shows the line's Time, Type, Direction and Message columns, except that its Time
// cell is empty when the time equals that of the row listed before it: a run of lines of
// one second shows its time once, on its first row (a line filtered out between them does
// not break the run). Each row keeps its line, so the line's own time is at hand even where
// the cell is empty.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/HugePageAllocator.h"
#include "logviewer/LogLine.h"

namespace vyd::logviewer {

// "%d:%d:%d" as the C library reads it (blanks before each number, a sign, digits); false
// unless all three numbers were read.
bool ParseTimeText(std::string_view text, int& hours, int& minutes, int& seconds);

class LogList {
 public:
  // Lists the store's lines whose Type column equals one of the categories, without regard
  // to case. The list refers to the store until the next Fill or Clear.
  void Fill(const LogLineStore& store, const std::vector<std::string>& categories);
  void Clear();

  size_t RowCount() const { return rows_.size(); }
  // The cell of a row as shown (column 0 is empty for a repeated time).
  std::string_view Cell(size_t row, int column) const;
  // The row's own line, and its time whether or not the cell shows it.
  CLogLine Line(size_t row) const { return (*store_)[rows_[row].line]; }
  std::string_view LineTime(size_t row) const { return Line(row).GetColumn(kTimeColumn); }
  size_t LineIndex(size_t row) const { return rows_[row].line; }

  // The row to select for a target time: the first row whose Time cell, read as
  // "%d:%d:%d", is at or after the target's second of the day (a target that does not read
  // as three numbers counts as 0), or whose unreadable Time cell equals the target exactly.
  std::optional<size_t> FindTarget(std::string_view target) const;

 private:
  struct Row {
    size_t line;
    bool repeated;  // the time is the same as the row's before
  };
  const LogLineStore* store_ = nullptr;
  std::vector<Row, HugePageAllocator<Row>> rows_;
};

}  // namespace vyd::logviewer
