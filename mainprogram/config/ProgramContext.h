#pragma once
// What the main program's configuration records take from the program around them: the
// per-user program settings (the registry key "Mavrok"), the station folder that stands
// for the program folder, the "-DBG" switch with the trace window's debug pane, the
// character set of the shared settings, and the daily protocol file. The program shell
// puts the real ones in place at start-up; tests put fakes in place. Nothing here knows
// a window or Qt.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vyd::platform {
class AppProfile;
}

namespace vyd::mainprogram {

// The application's per-user program settings (GetProfileInt and friends). A missing key
// gives the default; a section may name a sub-key with a backslash ("TtlInput\1P").
class IProgramProfile {
 public:
  virtual ~IProgramProfile() = default;
  virtual int GetProfileInt(std::string_view section, std::string_view key, int def) = 0;
  virtual std::string GetProfileString(std::string_view section, std::string_view key,
                                       std::string_view def) = 0;
  virtual bool WriteProfileInt(std::string_view section, std::string_view key, int value) = 0;
  virtual bool WriteProfileString(std::string_view section, std::string_view key,
                                  std::string_view value) = 0;
};

// The settings file of the main program, ~/.config/Vandrel/Mavrok.ini.
class AppProgramProfile final : public IProgramProfile {
 public:
  explicit AppProgramProfile(std::string_view program = "Mavrok");
  ~AppProgramProfile() override;
  int GetProfileInt(std::string_view section, std::string_view key, int def) override;
  std::string GetProfileString(std::string_view section, std::string_view key,
                               std::string_view def) override;
  bool WriteProfileInt(std::string_view section, std::string_view key, int value) override;
  bool WriteProfileString(std::string_view section, std::string_view key,
                          std::string_view value) override;

 private:
  std::unique_ptr<platform::AppProfile> profile_;
};

// The daily protocol file as its writers see it (the links' CProtocolFile implements it).
class IProtocolLog {
 public:
  virtual ~IProtocolLog() = default;
  virtual bool IsOn() = 0;
  // One record per non-empty line of the text: time, category (3 characters) and the
  // 9-character source column.
  virtual void Write(std::string_view category, std::string_view source, std::string_view text) = 0;
};

// The source column of the main program's own records.
inline constexpr std::string_view kSourceMK = "MK       ";

// The program settings in use: the one the shell put in place, else Mavrok.ini.
IProgramProfile& ProgramProfile();
// Puts a profile in place (nullptr goes back to Mavrok.ini); the caller keeps it alive.
void SetProgramProfile(IProgramProfile* profile);

// The program folder of the original layout: the station folder, with a trailing '/'.
std::string ProgramFolder();

// The "-DBG" switch and the trace window's debug pane. TraceDebug shows the text only
// while the switch is on and a debug trace is in place.
bool IsDebugSwitchOn();
void SetDebugSwitch(bool on);
void SetDebugTrace(std::function<void(const std::string&)> trace);
void TraceDebug(const std::string& text);

// The label character set of the shared settings (NELO_CharSet); 0 until the shell puts
// a reader in place.
uint16_t SharedCharSet();
void SetSharedCharSetReader(std::function<uint16_t()> reader);

}  // namespace vyd::mainprogram
