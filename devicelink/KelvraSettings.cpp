/*
 * Reads and writes the settings through an AppProfile made for each call, so no value is kept here
 * between calls. A write goes through MakePrivate first and is given up when the file cannot be
 * brought to mode 0600. MaskSecrets does not touch the file: it changes a copy of the telegram it
 * is given.
 */
#include "devicelink/KelvraSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "devicelink/TelegramFrame.h"
#include "platform/AppProfile.h"
#include "platform/Log.h"

namespace vyd::devicelink {
namespace {

constexpr mode_t kPrivateMode = 0600;

// Makes the file exist with mode 0600, or narrows an existing one to it.
bool MakePrivate(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // O_EXCL makes creation and mode one step, so a new file is never open to others even briefly.
  // EEXIST leads on to the narrowing below.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (errno != EEXIST) {
    platform::LogF(platform::LogLevel::Warning, "%s cannot be created: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // The mask takes in the set-id and sticky bits too, so 0644 and 04600 both go on to chmod.
  if ((st.st_mode & 07777) == kPrivateMode) return true;
  if (::chmod(path.c_str(), kPrivateMode) == 0) return true;
  platform::LogF(platform::LogLevel::Warning, "%s cannot be made private: %s", path.c_str(), std::strerror(errno));
  return false;
}

bool StartsWith(std::span<const uint8_t> bytes, size_t at, std::string_view prefix) {
  if (bytes.size() < at + prefix.size()) return false;
  return std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

}  // namespace

std::string KelvraSettings::ServiceWord() {
  return platform::AppProfile(kSettingsProgram).GetProfileString(kDeviceSection, kServiceWordKey, kDefaultServiceWord);
}

std::string KelvraSettings::DefaultPassword() {
  return platform::AppProfile(kSettingsProgram)
      .GetProfileString(kDeviceSection, kDefaultPasswordKey, kDefaultDevicePassword);
}

std::string KelvraSettingsPath() { return platform::AppProfile(kSettingsProgram).Path().string(); }

bool WriteKelvraSetting(std::string_view section, std::string_view key, std::optional<std::string_view> value) {
  platform::AppProfile settings(kSettingsProgram);
  if (!MakePrivate(settings.Path())) return false;
  return settings.WriteProfileString(section, key, value);
}

std::vector<uint8_t> MaskSecrets(std::span<const uint8_t> telegram) {
  std::vector<uint8_t> out(telegram.begin(), telegram.end());
  if (out.size() <= kHeaderSize || out[5] != TGT_TEXT) return out;
  for (std::string_view prefix : {std::string_view("he "), std::string_view("passwd ")}) {
    if (!StartsWith(telegram, kHeaderSize, prefix)) continue;
    // Masking keeps the length and stops at the first zero byte: "he abc" becomes "he ***".
    for (size_t i = kHeaderSize + prefix.size(); i < out.size() && out[i] != 0; ++i) out[i] = '*';
    break;
  }
  return out;
}

}  // namespace vyd::devicelink
