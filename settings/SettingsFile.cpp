/*
 * Finds the settings INI file and reads or writes single values in it. An entry in nelo.ini in the
 * station folder may name the file; without one, nelo_sett.ini in the same folder is used. Each
 * read or write resolves the path again, so a changed entry takes effect at the next call.
 */
#include "settings/SettingsFile.h"

#include <algorithm>

#include "common/Files.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace vyd::settings {
namespace {

// The entry of the folder with the name without regard to case, else the name as given.
std::filesystem::path InFolder(const std::filesystem::path& folder, const std::string& name) {
  if (auto found = FindFileNoCase(folder, name)) return *found;
  return folder / name;
}

}  // namespace

std::filesystem::path PointerFilePath() { return InFolder(platform::StationFolder(), "nelo.ini"); }

std::filesystem::path SettingsFilePath() {
  const std::filesystem::path station = platform::StationFolder();
  std::optional<std::string> named = platform::IniFile(PointerFilePath()).Find("NELO", "INI_FILE");
  if (!named || named->empty()) return InFolder(station, "nelo_sett.ini");
  std::string name = *named;
  std::replace(name.begin(), name.end(), '\\', '/');  // names written on the other platform
  std::filesystem::path path(name);
  // A relative name counts from the station folder, not the working directory: "cfg\a.ini" has
  // become "cfg/a.ini" above and ends up in the station's cfg folder.
  if (path.is_relative()) path = station / path;
  const std::filesystem::path folder = path.parent_path();
  return InFolder(folder, path.filename().string());
}

std::string ReadSetting(std::string_view section, std::string_view key, size_t bufferSize) {
  return platform::IniFile(SettingsFilePath()).GetString(section, key, "", bufferSize);
}

void WriteSetting(std::string_view section, std::string_view key, std::string_view value) {
  platform::IniFile(SettingsFilePath()).WriteString(section, key, value);
}

}  // namespace vyd::settings
