/*
 * Ends leftover companion processes of this station. CompanionExecutables builds the list of
 * paths, the constructor brings them to real paths, and Run passes each listed process to
 * TerminateCompanionProcess, which filters by executable, then by station, before ending it.
 * Failures are shown or logged and do not stop the run.
 */
#include "mainprogram/ui/shell/CompanionCleanup.h"

#include "common/Format.h"
#include "mainprogram/config/ProgramContext.h"
#include "platform/Log.h"
#include "platform/MessageService.h"

namespace vyd::mainprogram {

namespace fs = std::filesystem;

std::vector<fs::path> CompanionExecutables(const fs::path& binFolder, IProgramProfile& profile) {
  std::vector<fs::path> out;
  for (const char* name : kCompanionNames) out.push_back(binFolder / name);
  const std::string ferrow = profile.GetProfileString("Companions", "Ferrow", "");
  if (!ferrow.empty()) {
    const fs::path p(ferrow);
    // A relative setting must be a bare file name: "tools/ferrow" differs from its own filename()
    // "ferrow", so it is only logged and adds nothing to the list.
    if (p.is_absolute())
      out.push_back(p.lexically_normal());
    else if (p.has_filename() && p.filename() == p && p != "." && p != "..")
      out.push_back(binFolder / p);
    else
      platform::LogLine(platform::LogLevel::Warning,
                        "[Companions] Ferrow= names neither an absolute path nor a file name: " + ferrow);
  }
  return out;
}

bool EnumerateProcesses(const ProcessCallback& callback) {
  for (const platform::ProcessEntry& p : platform::ListProcesses())
    if (!callback(p.pid, 0, p.executable)) break;
  return true;
}

CCompanionCleanup::CCompanionCleanup(std::vector<fs::path> executables, fs::path stationFolder)
    : executables_(std::move(executables)), stationFolder_(std::move(stationFolder)) {
  // the kernel names a process's executable by its real path
  for (fs::path& e : executables_) {
    std::error_code ec;
    // IsCompanion compares whole paths, so a symlinked bin folder would match no process without
    // this. weakly_canonical accepts a path whose last parts do not exist; on an error the path
    // stays as given.
    fs::path real = fs::weakly_canonical(e, ec);
    if (!ec) e = real;
  }
  std::error_code ec;
  fs::path real = fs::weakly_canonical(stationFolder_, ec);
  stationFolder_ = ec ? stationFolder_.lexically_normal() : real;
}

bool CCompanionCleanup::OfAnotherStation(int processId) const {
  // An empty result yields false, so the process is not spared.
  const std::optional<fs::path> folder = platform::StationFolderOfProcess(processId);
  return folder && *folder != stationFolder_;
}

bool CCompanionCleanup::IsCompanion(const std::string& executable) const {
  for (const fs::path& e : executables_)
    if (e == fs::path(executable)) return true;
  return false;
}

bool CCompanionCleanup::TerminateCompanionProcess(int processId, int, const std::string& executable) {
  if (!IsCompanion(executable)) return true;
  const std::string name = fs::path(executable).filename().string();
  // Checked after the executable, so the station is looked up only for companions. Leaving this
  // out would end the programs of a station running from the same installation.
  if (OfAnotherStation(processId)) {
    platform::LogF(platform::LogLevel::Info, "process %d (%s) belongs to another station: it is left running", processId,
                   name.c_str());
    return true;
  }
  platform::ProcessEntry entry{processId, executable, name};
  const platform::EndProcessResult r = platform::TryEndProcess(entry, kCompanionEndWaitMs);
  // Order matters: terminated says something only once the process could be opened, and ended only
  // once it was terminated.
  if (!r.opened) {
    platform::AfxMessageBox(Format("Terminating of process %s failed ! (%d)", name.c_str(), r.errorCode));
  } else if (!r.terminated) {
    platform::AfxMessageBox(Format("Terminating of process %s failed !! (%d)", name.c_str(), r.errorCode));
  } else {
    // Recorded as soon as termination succeeded, so Ended() can include a process that was still
    // there when the wait ran out.
    ended_.push_back(processId);
    if (!r.ended)
      platform::LogF(platform::LogLevel::Warning, "process %d (%s) was ended but had not gone after %u ms", processId,
                     name.c_str(), kCompanionEndWaitMs);
  }
  return true;
}

void CCompanionCleanup::Run() {
  EnumerateProcesses(
      [this](int pid, int task, const std::string& exe) { return TerminateCompanionProcess(pid, task, exe); });
}

}  // namespace vyd::mainprogram
