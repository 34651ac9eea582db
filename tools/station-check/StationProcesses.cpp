/*
 * Finds, ends and restarts programs through Linux's /proc and plain system calls, keeping no state
 * between calls. A process belongs to the station when its program file has the wanted name and
 * the VYD_HOME in its environment resolves to the same folder as this program's own. To restart a
 * program, its image must be read before it is killed, because the /proc entries it comes from
 * vanish with the process; StartDetached then needs nothing but that image and an output file.
 */
#include "tools/station-check/StationProcesses.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/Folders.h"

namespace vyd::stationcheck {

namespace fs = std::filesystem;

namespace {

// Empty when the process is gone, also when it ends while its file is read (the read
// then fails, and the stream library throws for that).
std::string ReadProcFile(pid_t pid, const char* name) {
  try {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return {};
  }
}

std::string ReadLink(const std::string& path) {
  char buffer[4096];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

// Splits a block of zero-terminated strings: "A=1\0B=2\0" gives "A=1" and "B=2", with no empty
// part after the last zero. A last string without its zero is kept.
std::vector<std::string> Split0(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\0', start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// Resolves links and dot parts so that two spellings of one folder compare equal; the path need
// not exist, and on an error it is compared as written.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  const fs::path c = fs::weakly_canonical(path, ec);
  return ec ? path : c.string();
}

}  // namespace

std::string ProgramFile(pid_t pid) {
  std::string exe = ReadLink("/proc/" + std::to_string(pid) + "/exe");
  // a program file rebuilt while it runs reads " (deleted)"
  if (const size_t d = exe.rfind(" (deleted)"); d != std::string::npos && d + 10 == exe.size()) exe.resize(d);
  return exe;
}

bool Running(pid_t pid) {
  if (pid <= 0) return false;
  const std::string status = ReadProcFile(pid, "status");
  if (status.empty()) return false;
  // The leading newline ties the match to the start of a line, so a program name containing
  // "State:" cannot match. The 7 added below is the length of this search text.
  const size_t at = status.find("\nState:");
  if (at == std::string::npos) return true;
  const size_t state = status.find_first_not_of(" \t", at + 7);
  return state == std::string::npos || (status[state] != 'Z' && status[state] != 'X');
}

std::vector<pid_t> StationProcesses(const std::string& program) {
  std::vector<pid_t> found;
  const std::string station = Canonical(platform::StationFolder().string());
  DIR* dir = ::opendir("/proc");
  if (!dir) return found;
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    // Skips entries that are not process ids, such as "self" (no digits, so 0), and this process
    // itself.
    if (pid <= 0 || *end != '\0' || pid == ::getpid()) continue;
    const std::string exe = ProgramFile(static_cast<pid_t>(pid));
    if (fs::path(exe).filename() != program) continue;
    bool ours = false;
    for (const std::string& v : Split0(ReadProcFile(static_cast<pid_t>(pid), "environ")))
      if (v.rfind("VYD_HOME=", 0) == 0) ours = Canonical(v.substr(9)) == station;
    if (ours && Running(static_cast<pid_t>(pid))) found.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(dir);
  return found;
}

pid_t StationProcess(const std::string& program, std::string* error) {
  const std::vector<pid_t> found = StationProcesses(program);
  if (found.size() == 1) return found.front();
  if (error)
    *error = found.empty() ? "no " + program + " runs for this station"
                           : std::to_string(found.size()) + " processes of " + program + " run for this station";
  return 0;
}

bool ReadProcessImage(pid_t pid, ProcessImage* image, std::string* error) {
  const std::string base = "/proc/" + std::to_string(pid);
  image->program = ReadLink(base + "/exe");
  if (const size_t d = image->program.rfind(" (deleted)");
      d != std::string::npos && d + 10 == image->program.size())
    image->program.resize(d);
  image->folder = ReadLink(base + "/cwd");
  image->env = Split0(ReadProcFile(pid, "environ"));
  if (image->program.empty() || image->folder.empty() || image->env.empty()) {
    if (error) *error = "process " + std::to_string(pid) + " cannot be read";
    return false;
  }
  return true;
}

bool Kill(pid_t pid, double seconds, std::string* error) {
  // ESRCH means the process is already gone, which is the wanted result. The id must be positive:
  // kill takes 0 as the caller's whole process group.
  if (::kill(pid, SIGKILL) != 0 && errno != ESRCH) {
    if (error) *error = "process " + std::to_string(pid) + " cannot be ended: " + std::strerror(errno);
    return false;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  // The process need not be a child of this one, so waitpid cannot serve and its state is polled.
  // A zombie already counts as ended.
  while (Running(pid)) {
    if (std::chrono::steady_clock::now() >= end) {
      if (error) *error = "process " + std::to_string(pid) + " still runs";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

pid_t StartDetached(const ProcessImage& image, const fs::path& output, std::string* error) {
  // the child starts the program and ends, so that the program is nobody's child here;
  // its id comes back through a pipe
  int ids[2];
  // O_CLOEXEC closes both ends at execve, so the started program does not inherit the pipe.
  if (::pipe2(ids, O_CLOEXEC) != 0) {
    if (error) *error = std::string("no pipe: ") + std::strerror(errno);
    return 0;
  }
  // Everything that allocates is done before the fork, leaving the children little but system
  // calls. envp points into env, which must stay unchanged until execve.
  std::vector<std::string> env = image.env;
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = image.program;
  char* argv[] = {program.data(), nullptr};
  const std::string out = output.string();
  const pid_t child = ::fork();
  if (child < 0) {
    if (error) *error = std::string("cannot fork: ") + std::strerror(errno);
    ::close(ids[0]);
    ::close(ids[1]);
    return 0;
  }
  if (child == 0) {
    ::close(ids[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      // The files are opened before chdir, so a relative output path is taken from the caller's
      // folder.
      const int in = ::open("/dev/null", O_RDONLY);
      const int log = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (in >= 0) ::dup2(in, 0);
      if (log >= 0) {
        ::dup2(log, 1);
        ::dup2(log, 2);
      }
      if (::chdir(image.folder.c_str()) != 0) ::_exit(126);
      ::execve(program.c_str(), argv, envp.data());
      ::_exit(127);
    }
    // A failed second fork sends -1, which the parent rejects below.
    const int32_t id = static_cast<int32_t>(grandchild);
    (void)!::write(ids[1], &id, sizeof id);
    ::_exit(grandchild > 0 ? 0 : 1);
  }
  ::close(ids[1]);
  int32_t id = 0;
  // With the parent's write end closed, this returns 0 instead of blocking if the child ends
  // without writing.
  const ssize_t n = ::read(ids[0], &id, sizeof id);
  ::close(ids[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (n != static_cast<ssize_t>(sizeof id) || id <= 0) {
    if (error) *error = "cannot start " + image.program;
    return 0;
  }
  // The id proves the fork only: a failing chdir or execve shows later, as the process ending with
  // 126 or 127.
  return static_cast<pid_t>(id);
}

}  // namespace vyd::stationcheck
