#pragma once
// The per-user settings of a program, in place of its registry key: the file
// <settings folder>/<maker key>/<Program>.ini. Sections stand for the keys below the
// program's key; a section with '\' is a sub-key ("Settings\Ports"). Missing values give
// the default; strings and integers are kept as text, binary values as hex. Value names
// keep their blanks, as registry value names do ("TL " is not "TL").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniFile.h"

namespace vyd::platform {

class AppProfile {
 public:
  AppProfile(std::string_view program, std::string_view makerKey = "Vandrel");

  int GetProfileInt(std::string_view section, std::string_view entry, int def) const;
  std::string GetProfileString(std::string_view section, std::string_view entry,
                               std::string_view def = "") const;
  std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view section,
                                                       std::string_view entry) const;
  bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
  // nullopt removes the entry.
  bool WriteProfileString(std::string_view section, std::string_view entry,
                          std::optional<std::string_view> value);
  bool WriteProfileBinary(std::string_view section, std::string_view entry, const void* data, size_t size);
  bool DeleteSection(std::string_view section);

  const std::filesystem::path& Path() const { return file_.Path(); }

 private:
  IniFile file_;
};

}  // namespace vyd::platform
