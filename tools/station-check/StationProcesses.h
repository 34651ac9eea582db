#pragma once
// The processes of the station that station-check is beside: found by their program and
// by the station folder in their environment, ended at once (a fault of the flow), and a
// program started again as it ran (its program file, folder and environment).
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vyd::stationcheck {

// What a process was started with.
struct ProcessImage {
  std::string program;           // the program file
  std::string folder;            // its working folder
  std::vector<std::string> env;  // its environment, "NAME=value"
};

// The running processes of the program (its file's name, such as "tovaly") whose
// environment names this station's folder.
std::vector<pid_t> StationProcesses(const std::string& program);
// One running process of the program: its id, or 0 when none or more than one runs.
pid_t StationProcess(const std::string& program, std::string* error);
bool ReadProcessImage(pid_t pid, ProcessImage* image, std::string* error);
// The program file the process runs (empty when it cannot be read).
std::string ProgramFile(pid_t pid);
// Whether the process runs (one that has ended but is not yet waited for does not).
bool Running(pid_t pid);
// Ends the process at once (SIGKILL) and waits until it is gone.
bool Kill(pid_t pid, double seconds, std::string* error);
// Starts the program in a session of its own, not a child of this process, its output
// appended to the file; its id, or 0.
pid_t StartDetached(const ProcessImage& image, const std::filesystem::path& output, std::string* error);

}  // namespace vyd::stationcheck
