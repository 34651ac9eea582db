#pragma once
// Where the station keeps its files at run time.
//   station folder: $VYD_HOME, else ~/.local/share/Vandrel/Station; every file that the
//                   programs keep "beside the program" lives here, and every program makes
//                   it its working directory at start.
//   runtime folder: $XDG_RUNTIME_DIR/vandrel, else /tmp/vandrel-<uid>, mode 0700; holds
//                   the sockets and shared segments.
//   settings:       ~/.config/<maker key>/<Program>.ini (XDG_CONFIG_HOME is honoured).
// Each folder is created on first use.
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace vyd::platform {

class FolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::filesystem::path StationFolder();
// The station folder that these values of $VYD_HOME and $HOME give (null or empty: not
// set; then the user's home from the password database); nothing is created.
std::filesystem::path StationFolderFor(const char* vydHome, const char* home);
// Makes the station folder the working directory; false (and a log line) on failure.
bool EnterStationFolder();
// Throws FolderError when the folder cannot be made, or is not ours or not private.
std::filesystem::path RuntimeFolder();
std::filesystem::path SettingsFolder(std::string_view makerKey = "Vandrel");
// The folder of the running program's executable (the installation's bin folder).
std::filesystem::path ProgramFolder();

}  // namespace vyd::platform
