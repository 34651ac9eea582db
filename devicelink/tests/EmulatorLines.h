#pragma once
// The KORVA emulator's record lines as the tests compare them: a received telegram's line
// ends with the time it was read (" at HH:MM:SS.uuuuuu"), which the comparisons leave out.
#include <cctype>
#include <optional>
#include <string>

namespace vyd::devicelink::testing {

// Whether the line ends with " at " and a time of day to the microsecond.
inline bool EndsWithReceiveTime(const std::string& line) {
  static const std::string kForm = " at 00:00:00.000000";
  if (line.size() < kForm.size()) return false;
  const std::string tail = line.substr(line.size() - kForm.size());
  for (size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(kForm[i])) != 0;
    if (digit ? !std::isdigit(static_cast<unsigned char>(tail[i])) : tail[i] != kForm[i]) return false;
  }
  return true;
}

// The line without its receive time; no line gives "<no line>".
inline std::string Untimed(const std::optional<std::string>& line) {
  if (!line) return "<no line>";
  static const size_t kTime = std::string(" at 00:00:00.000000").size();
  return EndsWithReceiveTime(*line) ? line->substr(0, line->size() - kTime) : *line;
}

}  // namespace vyd::devicelink::testing
