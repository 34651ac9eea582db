/*
 * Makes names usable as file and folder names, judges names that must be taken as they are, and
 * shifts a UTC time of day to local time. Repair and check are separate steps: an empty name
 * passes through the repair unchanged and is still refused by the check.
 */
#include "mainprogram/config/Names.h"

#include "common/Files.h"
#include "common/StringUtil.h"
#include "platform/Clock.h"

namespace vyd::mainprogram {

std::string MakeValidName(std::string& name) {
  // Trimming comes before the cut, so outer blanks don't use up the length: " My/Mix! " leaves
  // "My/Mix!" in the argument and returns "My_MixI".
  name = std::string(Trim(name));
  std::string valid = name;
  for (char& c : valid) {
    if (c == ' ' || c == '/' || c == '\\')
      c = '_';
    else if (c == '!')
      c = 'I';
  }
  if (valid.size() > kMaxNameLength) valid.resize(kMaxNameLength);
  return valid;
}

std::string MakeValidNameOf(std::string_view name) {
  std::string copy(name);
  return MakeValidName(copy);
}

bool IsValidFileNamePart(std::string_view name, size_t maxLength) {
  if (name.empty() || name.size() > maxLength || name == ".") return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    // As a signed char, a byte from 0x80 up would be negative and be refused as a control
    // character.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return IsSafeFileName(name);
}

void AddLocalTimeOffset(int& hours, int& minutes, int& seconds, platform::Clock* clock) {
  platform::Clock& c = clock ? *clock : platform::DefaultClock();
  const int64_t nowMs = c.UnixTimeMs();
  // Both broken-down forms of one moment, each read back as if it were local time: the
  // difference is the local offset, daylight saving included.
  platform::SystemTime utc = platform::ToSystemTime(nowMs, false);
  platform::SystemTime local = platform::ToSystemTime(nowMs, true);
  const int64_t asLocalUtc = platform::FromUtcTime(utc);
  const int64_t asLocalLocal = platform::FromUtcTime(local);
  const int64_t span = asLocalLocal - asLocalUtc;
  const int64_t magnitude = span < 0 ? -span : span;
  const int sign = span < 0 ? -1 : 1;
  hours += sign * static_cast<int>(magnitude / 3600);
  minutes += sign * static_cast<int>((magnitude / 60) % 60);
  seconds += sign * static_cast<int>(magnitude % 60);
  // Seconds carry into minutes before minutes carry into hours, and the hours wrap without a date:
  // 01:10 with an offset of -3:30 becomes -2:-20 and ends as 21:40.
  while (seconds > 59) {
    seconds -= 60;
    ++minutes;
  }
  while (seconds < 0) {
    seconds += 60;
    --minutes;
  }
  while (minutes > 59) {
    minutes -= 60;
    ++hours;
  }
  while (minutes < 0) {
    minutes += 60;
    --hours;
  }
  while (hours > 23) hours -= 24;
  while (hours < 0) hours += 24;
}

}  // namespace vyd::mainprogram
