/*
 * Turns a store of log lines into the filtered rows of the list and finds the row for a given
 * time. Fill walks the store once and keeps line indices and a flag for a repeated time, not text,
 * so the store has to outlive the rows. Cell goes back to the store for its text, and FindTarget
 * searches what Cell shows, reading times with ParseTimeText.
 */
#include "logviewer/LogList.h"

#include "common/StringUtil.h"

namespace vyd::logviewer {
namespace {

// One "%d" of the C library: white space, an optional sign, at least one digit.
bool ReadNumber(std::string_view text, size_t& pos, int& value) {
  while (pos < text.size() && IsLogBlank(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  const size_t digits = pos;
  long long v = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // Further digits are consumed but no longer counted, so the value stays at or below 999999999
    // and fits an int: "1234567890" gives 123456789.
    if (v < 100000000) v = v * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == digits) return false;
  value = static_cast<int>(negative ? -v : v);
  return true;
}

}  // namespace

bool ParseTimeText(std::string_view text, int& hours, int& minutes, int& seconds) {
  size_t pos = 0;
  int h = 0, m = 0, s = 0;
  if (!ReadNumber(text, pos, h)) return false;
  if (pos >= text.size() || text[pos++] != ':') return false;
  if (!ReadNumber(text, pos, m)) return false;
  if (pos >= text.size() || text[pos++] != ':') return false;
  if (!ReadNumber(text, pos, s)) return false;
  // The results are written only once all three numbers are read, so a failed call leaves them as
  // they were. Text after the seconds is ignored.
  hours = h;
  minutes = m;
  seconds = s;
  return true;
}

void LogList::Clear() {
  rows_.clear();
  store_ = nullptr;
}

void LogList::Fill(const LogLineStore& store, const std::vector<std::string>& categories) {
  rows_.clear();
  store_ = &store;
  if (categories.empty()) return;
  rows_.reserve(store.size());  // only the rows written take memory
  std::string_view previous;  // the Time column of the row listed last
  bool any = false;
  const size_t count = store.size();
  for (size_t i = 0; i < count; ++i) {
    const CLogLine line = store[i];
    const std::string_view type = line.GetColumn(kTypeColumn);
    if (type.empty()) continue;
    bool match = false;
    for (const std::string& category : categories) {
      if (EqualsNoCase(type, category)) {
        match = true;
        break;
      }
    }
    if (!match) continue;
    const std::string_view time = line.GetColumn(kTimeColumn);
    rows_.push_back({i, any && time == previous});
    previous = time;
    any = true;
  }
}

std::string_view LogList::Cell(size_t row, int column) const {
  if (column == kTimeColumn && rows_[row].repeated) return {};
  return Line(row).GetColumn(column);
}

std::optional<size_t> LogList::FindTarget(std::string_view target) const {
  int h = 0, m = 0, s = 0;
  // "01:02:03" becomes 3600 + 120 + 3 = 3723.
  const long long targetSecond = ParseTimeText(target, h, m, s) ? h * 3600LL + m * 60LL + s : 0;
  for (size_t row = 0; row < rows_.size(); ++row) {
    const std::string_view cell = Cell(row, kTimeColumn);
    if (ParseTimeText(cell, h, m, s)) {
      if (h * 3600LL + m * 60LL + s >= targetSecond) return row;
    } else if (cell == target) {
      return row;
    }
  }
  return std::nullopt;
}

}  // namespace vyd::logviewer
