#pragma once
// Names of configurations, FIG files, streams and profiles, and the local-time offset of
// times that arrive in UTC.
//
// Configuration, FIG file and stream names have at most 16 characters; profile names
// given by the profile database's AddProfile have 17. Configuration and profile names
// become file and folder names in the station folder, so a name that arrives from
// outside (the control-file core, a configuration file, the outside program Ferrow) is
// checked with IsValidFileNamePart before it reaches a path.
#include <cstddef>
#include <string>
#include <string_view>

namespace vyd::platform {
class Clock;
}

namespace vyd::mainprogram {

inline constexpr size_t kMaxNameLength = 16;
inline constexpr size_t kMaxProfileNameLength = 17;

// Removes leading and trailing white space from the name itself, then returns a copy in
// which every blank, '/' and '\' is '_' and every '!' is 'I', cut to 16 characters.
std::string MakeValidName(std::string& name);
// The same for a name the caller does not want trimmed in place.
std::string MakeValidNameOf(std::string_view name);

// A name may become a file or folder name: not empty, at most maxLength characters, no
// path separator, no "..", no control character, and not ".".
bool IsValidFileNamePart(std::string_view name, size_t maxLength = kMaxNameLength);
// The same bound as profile names carry (17 characters).
inline bool IsValidProfileName(std::string_view name) {
  return IsValidFileNamePart(name, kMaxProfileNameLength);
}

// Adds the present difference between local time and UTC (daylight saving included) to a
// time of day given in UTC; the result is always a valid time of day. The present time
// comes from the clock (the process's clock when none is given).
void AddLocalTimeOffset(int& hours, int& minutes, int& seconds, platform::Clock* clock = nullptr);

}  // namespace vyd::mainprogram
