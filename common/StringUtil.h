#pragma once
// Small text helpers on byte strings (Windows-1252 or ASCII).
#include <string>
#include <string_view>
#include <vector>

namespace vyd {

// Case-insensitive comparison of ASCII letters, as the Win32 profile and file-name
// functions compare names.
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);
std::string ToUpperAscii(std::string_view s);
std::string ToLowerAscii(std::string_view s);

// Blanks, tabs, CR and LF off both ends.
std::string_view Trim(std::string_view s);
std::string_view TrimRight(std::string_view s);

// Splits at every occurrence of sep (empty fields kept).
std::vector<std::string> Split(std::string_view s, char sep);

}  // namespace vyd
