/*
 * Works out the folders for the station's data, settings and runtime files from environment
 * variables, with fallbacks where one is unset or empty. The data and settings folders are created
 * if possible and their paths returned either way, while the runtime folder must pass checks of
 * type, owner and access or an exception is thrown.
 */
#include "platform/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Log.h"

namespace vyd::platform {
namespace {

std::filesystem::path HomeFor(const char* home) {
  if (home && *home) return home;
  if (passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
  return "/tmp";
}

std::filesystem::path Home() { return HomeFor(std::getenv("HOME")); }

// Creation errors are dropped here; they surface when the folder is used, as in the chdir of
// EnterStationFolder.
std::filesystem::path EnsureDir(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return p;
}

}  // namespace

// Works only from its arguments and creates nothing. A vydHome is taken as it stands, without the
// subfolders added below a home folder.
std::filesystem::path StationFolderFor(const char* vydHome, const char* home) {
  if (vydHome && *vydHome) return vydHome;
  return HomeFor(home) / ".local/share/Vandrel/Station";
}

std::filesystem::path StationFolder() { return EnsureDir(StationFolderFor(std::getenv("VYD_HOME"), std::getenv("HOME"))); }

bool EnterStationFolder() {
  std::filesystem::path p = StationFolder();
  if (::chdir(p.c_str()) != 0) {
    LogLine(LogLevel::Error, "cannot enter the station folder " + p.string() + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

std::filesystem::path RuntimeFolder() {
  std::filesystem::path p;
  if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v && *v)
    p = std::filesystem::path(v) / "vandrel";
  else
    p = "/tmp/vandrel-" + std::to_string(::getuid());
  if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST)
    throw FolderError("cannot create the runtime folder " + p.string() + ": " + std::strerror(errno));
  struct stat st {};
  // lstat does not follow links, so a symbolic link under this name fails the folder test below.
  if (::lstat(p.c_str(), &st) != 0)
    throw FolderError("cannot examine the runtime folder " + p.string() + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    throw FolderError("the runtime folder " + p.string() + " is not a folder of this user");
  // The mask picks the group and other bits: 0755 leaves 055 and is tightened, 0700 leaves 0 and
  // needs no chmod.
  if ((st.st_mode & 077) != 0 && ::chmod(p.c_str(), 0700) != 0)
    throw FolderError("the runtime folder " + p.string() + " cannot be made private");
  return p;
}

std::filesystem::path SettingsFolder(std::string_view makerKey) {
  std::filesystem::path base;
  if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && *v)
    base = v;
  else
    base = Home() / ".config";
  return EnsureDir(base / std::string(makerKey));
}

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The fallback is the working directory, which EnterStationFolder changes for the whole process.
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

}  // namespace vyd::platform
