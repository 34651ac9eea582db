#pragma once
// The settings file that the settings page shares with the FIG-encoding program. The
// pointer file "nelo.ini" in the station folder names it in [NELO] INI_FILE (a relative
// name counts from the station folder); without that key it is "nelo_sett.ini" in the
// station folder. Both are looked up again for every read and write, so a changed
// pointer file counts at once.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vyd::settings {

std::filesystem::path PointerFilePath();
std::filesystem::path SettingsFilePath();

// A value of the settings file read into a buffer of bufferSize characters (terminator
// included); empty when the file, section or key is missing.
std::string ReadSetting(std::string_view section, std::string_view key, size_t bufferSize);
// Writes a value; a failure is not reported.
void WriteSetting(std::string_view section, std::string_view key, std::string_view value);

}  // namespace vyd::settings
