#include "platform/AppProfile.h"

#include "common/Hex.h"
#include "platform/Folders.h"

namespace vyd::platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A registry value name keeps its blanks ("TL " of the log viewer's filter); the INI
// reading trims key names, so a name with a blank at either end (or that begins with a
// quote) is written, and looked up, in double quotes.
std::string KeyName(std::string_view entry) {
  const bool quote = !entry.empty() && (IsBlank(entry.front()) || IsBlank(entry.back()) || entry.front() == '"' ||
                                        entry.front() == '\'');
  if (!quote) return std::string(entry);
  return "\"" + std::string(entry) + "\"";
}

}  // namespace

AppProfile::AppProfile(std::string_view program, std::string_view makerKey)
    : file_(SettingsFolder(makerKey) / (std::string(program) + ".ini")) {}

int AppProfile::GetProfileInt(std::string_view section, std::string_view entry, int def) const {
  std::optional<std::string> v = file_.Find(section, KeyName(entry));
  if (!v) return def;
  return ProfileTextToInt(*v);
}

std::string AppProfile::GetProfileString(std::string_view section, std::string_view entry,
                                         std::string_view def) const {
  std::optional<std::string> v = file_.Find(section, KeyName(entry));
  return v ? *v : std::string(def);
}

std::optional<std::vector<uint8_t>> AppProfile::GetProfileBinary(std::string_view section,
                                                                 std::string_view entry) const {
  std::optional<std::string> v = file_.Find(section, KeyName(entry));
  if (!v) return std::nullopt;
  return FromHex(*v);
}

bool AppProfile::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
  return file_.WriteInt(section, KeyName(entry), value);
}

bool AppProfile::WriteProfileString(std::string_view section, std::string_view entry,
                                    std::optional<std::string_view> value) {
  const std::string key = KeyName(entry);
  if (!value) return file_.WriteString(section, key, std::nullopt);
  // A registry string keeps its blanks and quotes; the INI reading strips one pair of
  // enclosing quotes, so such values are written quoted.
  const std::string_view v = *value;
  bool quote = !v.empty() && (IsBlank(v.front()) || IsBlank(v.back()) || v.front() == '"' || v.front() == '\'');
  if (!quote) return file_.WriteString(section, key, v);
  std::string quoted = "\"" + std::string(v) + "\"";
  return file_.WriteString(section, key, std::string_view(quoted));
}

bool AppProfile::WriteProfileBinary(std::string_view section, std::string_view entry, const void* data,
                                    size_t size) {
  std::string hex = ToHex(data, size, true);
  return file_.WriteString(section, KeyName(entry), std::string_view(hex));
}

bool AppProfile::DeleteSection(std::string_view section) { return file_.DeleteSection(section); }

}  // namespace vyd::platform
