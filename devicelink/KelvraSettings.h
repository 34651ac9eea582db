#pragma once
// The library's settings file, Kelvra.ini in the per-user settings folder
// (~/.config/Vandrel/Kelvra.ini): [Ports] maps the COM names to devices (platform/serial),
// and [Device] holds the two secrets the device conversation needs, the service word of the
// service login (code 308) and the default device password (code 309).
//
// The file holds secrets, so whoever writes it writes it readable by its owner only
// (WriteKelvraSetting), and the secrets never go into a log or a trace in the clear: a
// trace shows a login or password telegram through MaskSecrets.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::devicelink {

inline constexpr const char* kSettingsProgram = "Kelvra";
inline constexpr const char* kDeviceSection = "Device";
inline constexpr const char* kServiceWordKey = "ServiceWord";
inline constexpr const char* kDefaultPasswordKey = "DefaultPassword";
inline constexpr const char* kDefaultServiceWord = "borek";
inline constexpr const char* kDefaultDevicePassword = "!ohnezugriffs!!";

// Where the secrets of codes 308 and 309 come from.
class DeviceSecrets {
 public:
  virtual ~DeviceSecrets() = default;
  virtual std::string ServiceWord() = 0;
  virtual std::string DefaultPassword() = 0;
};

// The secrets as [Device] of Kelvra.ini holds them, read anew at each call; a missing
// value gives the delivered default.
class KelvraSettings final : public DeviceSecrets {
 public:
  std::string ServiceWord() override;
  std::string DefaultPassword() override;
};

// The path of Kelvra.ini.
std::string KelvraSettingsPath();
// Writes one value into Kelvra.ini (nullopt removes it). A file that does not exist yet is
// made with mode 0600, and one that is more open is narrowed to 0600 first, so that the
// secrets beside the value are never readable by others.
bool WriteKelvraSetting(std::string_view section, std::string_view key, std::optional<std::string_view> value);

// A telegram (bytes 0 .. L-1) as a trace may show it: the text of a service login
// ("he <word>") or of a password ("passwd <password>") in a console text telegram is
// replaced by '*' characters; every other telegram comes back as it is.
std::vector<uint8_t> MaskSecrets(std::span<const uint8_t> telegram);

}  // namespace vyd::devicelink
