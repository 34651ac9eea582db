#pragma once
// The KORVA emulator's record lines as the tests compare them: a received telegram's line
// ends with the time it was read (" at HH:MM:SS.uuuuuu"), which the comparisons leave out.
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace vyd::devicelink::testing {

// The form of the receive time at the end of a line; each 0 stands for a digit.
inline constexpr std::string_view kReceiveTimeForm = " at 00:00:00.000000";

// Whether the line ends with " at " and a time of day to the microsecond.
inline bool EndsWithReceiveTime(const std::string& line) {
  const std::string_view form = kReceiveTimeForm;
  if (line.size() < form.size()) return false;
  const std::string_view tail = std::string_view(line).substr(line.size() - form.size());
  for (size_t i = 0; i < form.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(form[i])) != 0;
    if (digit ? !std::isdigit(static_cast<unsigned char>(tail[i])) : tail[i] != form[i]) return false;
  }
  return true;
}

// The line without its receive time; no line gives "<no line>".
inline std::string Untimed(const std::optional<std::string>& line) {
  if (!line) return "<no line>";
  return EndsWithReceiveTime(*line) ? line->substr(0, line->size() - kReceiveTimeForm.size()) : *line;
}

}  // namespace vyd::devicelink::testing
