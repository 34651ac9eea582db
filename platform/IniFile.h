#pragma once
// Private profile (INI) files with the Win32 semantics the programs rely on:
// - section and key names are compared without case; the first match counts;
// - values lose the blanks around them, and one pair of enclosing quotes;
// - a missing file, section or key gives the default (its trailing blanks removed);
// - a value read into a buffer of n characters is cut to n - 1;
// - writing creates the file, the section and the key; writing no value deletes the key,
//   deleting a section removes it with all its keys; other lines stay as they are;
// - struct values are the bytes as upper-case hex followed by a sum byte; a value whose
//   size or sum does not match leaves the caller's buffer unchanged.
// Every call reads the file anew, so writes of another program are seen at once. Files are
// written with CR LF line ends and replaced atomically.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vyd::platform {

class IniFile {
 public:
  static constexpr size_t kNoLimit = static_cast<size_t>(-1);

  explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& Path() const { return path_; }

  // GetPrivateProfileString with a buffer of bufferSize characters (terminator included).
  std::string GetString(std::string_view section, std::string_view key, std::string_view def = "",
                        size_t bufferSize = kNoLimit) const;
  // The value when the key exists.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // GetPrivateProfileInt: leading blanks, an optional sign and decimal digits; a value
  // without digits gives 0, a missing key the default.
  int GetInt(std::string_view section, std::string_view key, int def) const;
  // The key names of a section, in file order (GetPrivateProfileString with no key).
  std::vector<std::string> GetKeys(std::string_view section) const;
  // The section names, in file order.
  std::vector<std::string> GetSections() const;
  // The key=value pairs of a section, in file order (GetPrivateProfileSection).
  std::vector<std::pair<std::string, std::string>> GetSection(std::string_view section) const;
  bool GetStruct(std::string_view section, std::string_view key, void* data, size_t size) const;

  // WritePrivateProfileString; nullopt deletes the key.
  bool WriteString(std::string_view section, std::string_view key,
                   std::optional<std::string_view> value);
  bool WriteInt(std::string_view section, std::string_view key, int value);
  bool DeleteSection(std::string_view section);
  bool WriteStruct(std::string_view section, std::string_view key, const void* data, size_t size);

 private:
  bool Modify(std::string_view section, std::optional<std::string_view> key,
              std::optional<std::string_view> value);
  std::filesystem::path path_;
};

// GetPrivateProfileInt's reading of a text: 0 when it starts with no number.
int ProfileTextToInt(std::string_view text);

}  // namespace vyd::platform
