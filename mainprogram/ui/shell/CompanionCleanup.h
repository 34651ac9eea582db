#pragma once
// The clean-up of companion programs left over from an earlier run of the main program:
// before it starts its own instances, the main program ends them without a close request,
// one after the other. Only processes of this user whose executable is the installation's
// program are ended: vyd_gui, vyd_core, kestrin, tovaly, pavonel and nelo in the
// installation's bin folder, and the outside program Ferrow by the executable that the
// setting [Companions] Ferrow= of Mavrok.ini names (an absolute path, or a file name in
// the bin folder; none by default). A program of the same name elsewhere is left alone,
// and so is one of another station: several stations may run from one installation, each
// with its own station folder, and a process belongs to the station whose folder its
// environment names ($VYD_HOME, else the default under $HOME; Folders.h). A process whose
// environment cannot be read counts as this station's.
//
// A process that cannot be taken hold of shows "Terminating of process %s failed ! (%d)",
// one that cannot be ended "Terminating of process %s failed !! (%d)" (the file name and
// the error number), each through the program's message boxes; the clean-up goes on.
// After each ended process it waits until the process is gone, at most 1000 ms.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "platform/process/Process.h"

namespace vyd::mainprogram {

class IProgramProfile;

inline constexpr const char* kCompanionNames[] = {"vyd_gui", "vyd_core", "kestrin", "tovaly", "pavonel", "nelo"};
inline constexpr uint32_t kCompanionEndWaitMs = 1000;

// The executables to end: the companions in the bin folder and Ferrow by its setting.
std::vector<std::filesystem::path> CompanionExecutables(const std::filesystem::path& binFolder,
                                                        IProgramProfile& profile);

// Calls the callback with the id, the task id (0 here) and the executable of every
// process of this user, in the order of their ids, until it returns false. TRUE when the
// enumeration ran.
using ProcessCallback = std::function<bool(int processId, int taskId, const std::string& executable)>;
bool EnumerateProcesses(const ProcessCallback& callback);

class CCompanionCleanup {
 public:
  // stationFolder: the station whose companions are ended (the calling program's).
  explicit CCompanionCleanup(std::vector<std::filesystem::path> executables,
                             std::filesystem::path stationFolder = platform::StationFolder());

  // The callback of the enumeration: ends the process when its executable is one of the
  // companions'. Always true (the enumeration goes on).
  bool TerminateCompanionProcess(int processId, int taskId, const std::string& executable);
  // Runs it over the processes of this user.
  void Run();

  // The processes ended so far.
  const std::vector<int>& Ended() const { return ended_; }

 private:
  bool IsCompanion(const std::string& executable) const;
  bool OfAnotherStation(int processId) const;

  std::vector<std::filesystem::path> executables_;
  std::filesystem::path stationFolder_;
  std::vector<int> ended_;
};

}  // namespace vyd::mainprogram
