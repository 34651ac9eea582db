#pragma once
// Processes of the station: the list of this user's processes with their executables,
// ending processes by the exact name of their executable (only this user's, never the
// caller), and starting a program by its absolute path with arguments and a working
// folder, without a shell.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winmsg/Messages.h"

namespace vyd::platform {

struct ProcessEntry {
  int pid = 0;
  std::string executable;  // the full path of the executable
  std::string name;        // its file name ("vyd_core")
};

// The processes of this user whose executable can be read, in the order of their ids.
std::vector<ProcessEntry> ListProcesses();
// Those whose executable's file name is exactly name (case counts).
std::vector<ProcessEntry> FindProcessesByName(std::string_view name);
// The station folder of a process of this user, from the $VYD_HOME and $HOME it was
// started with (as StationFolder gives it to the calling process), canonical where it
// exists; nullopt when its environment cannot be read (it has gone, or is not ours).
std::optional<std::filesystem::path> StationFolderOfProcess(int pid);

// Ends the process at once (as TerminateProcess does) when it still runs the executable
// it was listed with and belongs to this user; then waits up to waitMs for it to be gone.
// False (error says why) when it could not be ended, or did not end within the wait.
bool EndProcess(const ProcessEntry& process, uint32_t waitMs = 0, std::string* error = nullptr);

// The same, telling the steps apart as OpenProcess and TerminateProcess do: whether the
// process could be taken hold of (it exists, is this user's and still runs the listed
// executable), whether the signal went out, and whether it was gone within the wait.
struct EndProcessResult {
  bool opened = false;      // taken hold of
  bool terminated = false;  // the signal was sent
  bool ended = false;       // gone within the wait (always false with a wait of 0)
  int errorCode = 0;        // the errno of the step that failed (ETIMEDOUT for the wait)
  std::string error;
};
EndProcessResult TryEndProcess(const ProcessEntry& process, uint32_t waitMs);
// Ends every process of this user whose executable's file name is exactly name, except
// the calling process, each waited for up to waitMs. Returns how many were ended.
size_t EndProcessesByName(std::string_view name, uint32_t waitMs = 1000);

struct StartRequest {
  std::string program;                 // an absolute path
  std::vector<std::string> arguments;  // passed as they are, without a shell
  std::string workingFolder;           // empty: the caller's
  int showCommand = SW_SHOWNORMAL;     // how the program should show its window
};
// Starts the program; returns its process id, or -1 (error says why).
int StartProgram(const StartRequest& request, std::string* error = nullptr);
// The exit code of a program started with StartProgram (128 + n when signal n ended it),
// nullopt while it still runs at the end of the wait.
std::optional<int> WaitForProgram(int pid, uint32_t timeoutMs);

// The installation's bin folder, where the station's programs lie: $VYD_BIN_DIR when
// set, else the running program's folder when it is named "bin", else the "bin" beside
// it, else the program's folder itself.
std::filesystem::path InstallationBinFolder();
// The show command that the starting program asked for (SW_SHOWNORMAL when started
// otherwise).
int StartupShowCommand();

}  // namespace vyd::platform
