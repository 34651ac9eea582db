/*
 * Reads the process list from /proc, ends processes through descriptors and starts programs with
 * posix_spawn. The functions that end by name build on the list: its entries carry the executable
 * path that TryEndProcess checks again before it sends the signal. StartProgram records each child
 * in a shared table and gives it a waiting thread, which stores the exit code there for
 * WaitForProgram. The show command travels to the child in an environment variable that
 * StartupShowCommand reads on the other side.
 */
#include "platform/process/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "common/Files.h"
#include "platform/Folders.h"
#include "platform/Log.h"

extern char** environ;

namespace vyd::platform {
namespace {

// StartProgram writes this variable and StartupShowCommand reads it, so both ends must keep the
// same name and the decimal format.
constexpr const char* kShowVariable = "VYD_SHOW_CMD";

// A descriptor that names one process for as long as it is open (Linux 5.3).
int OpenProcessFd(int pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int SignalProcessFd(int fd, int signal) { return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0)); }

std::optional<std::string> ExecutableOf(int pid) {
  std::error_code ec;
  auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) return std::nullopt;
  std::string path = target.string();
  // Linux adds this suffix to the link's target once the executable's file has been unlinked, for
  // instance when a new build replaced it. Without the cut, such a running program would no longer
  // match by path or by name.
  static constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    path.resize(path.size() - kDeleted.size());
  return path;
}

// The real user of the process, from its status.
std::optional<uid_t> UserOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 4, "Uid:") == 0) {
      char* end = nullptr;
      // The line holds several ids, the real one first. strtoul skips the tab before it and stops
      // at the next blank, so "Uid:\t1000\t1001" gives 1000.
      unsigned long uid = std::strtoul(line.c_str() + 4, &end, 10);
      if (end == line.c_str() + 4) return std::nullopt;
      return static_cast<uid_t>(uid);
    }
  }
  return std::nullopt;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The exit codes of the programs started here, gathered by one waiting thread each.
struct Children {
  std::mutex mutex;
  std::condition_variable ended;
  // The key is the process id; an empty value means the program still runs. Entries stay after the
  // end, so an exit code can be asked for more than once. Access needs the mutex.
  std::map<int, std::optional<int>> codes;
};
Children& StartedChildren() {
  // Deliberately not destroyed: the waiting threads are detached and may still touch the table
  // while static objects are being torn down at exit.
  static auto* c = new Children;  // used until the process ends
  return *c;
}

}  // namespace

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> out;
  DIR* dir = ::opendir("/proc");
  if (!dir) return out;
  const uid_t me = ::getuid();
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    // Only names that are numbers throughout are processes; "self" or "meminfo" stops strtol early
    // and is passed over.
    if (pid <= 0 || *end != '\0') continue;
    auto uid = UserOf(static_cast<int>(pid));
    // A process may end between the directory read and these lookups. Its files are then gone, the
    // lookup gives nullopt, and the entry is left out rather than failing the whole list.
    if (!uid || *uid != me) continue;
    auto exe = ExecutableOf(static_cast<int>(pid));
    if (!exe) continue;
    out.push_back(ProcessEntry{static_cast<int>(pid), *exe, BaseName(*exe)});
  }
  ::closedir(dir);
  std::sort(out.begin(), out.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  return out;
}

std::optional<std::filesystem::path> StationFolderOfProcess(int pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  if (!in) return std::nullopt;
  // entries "NAME=value", each ended by a zero byte; read no further than 1 MB
  constexpr std::streamsize kMaxEnvironment = 1 << 20;
  std::string data(static_cast<size_t>(kMaxEnvironment), '\0');
  in.read(data.data(), kMaxEnvironment);
  // Cut to what was really read, or the zero bytes of the buffer's unused rest would be walked as
  // empty entries.
  data.resize(static_cast<size_t>(in.gcount()));
  // nothing to read: the process has gone, is not ours, or was started without any
  // environment; its station folder cannot be told
  if (data.empty()) return std::nullopt;
  std::optional<std::string> vydHome, home;
  for (size_t at = 0; at < data.size();) {
    size_t end = data.find('\0', at);
    // The last entry may lack its zero byte when the data was cut at the limit; it then runs to
    // the end of the data.
    if (end == std::string::npos) end = data.size();
    const std::string_view entry(data.data() + at, end - at);
    if (entry.substr(0, 9) == "VYD_HOME=") vydHome = std::string(entry.substr(9));
    if (entry.substr(0, 5) == "HOME=") home = std::string(entry.substr(5));
    at = end + 1;
  }
  // A variable that was not set is passed as a null pointer, which keeps it distinct from one set
  // to an empty text.
  const std::filesystem::path folder =
      StationFolderFor(vydHome ? vydHome->c_str() : nullptr, home ? home->c_str() : nullptr);
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(folder, ec);
  // When links cannot be resolved, the path is only tidied as text, so the caller still gets a
  // folder.
  return ec ? folder.lexically_normal() : real;
}

std::vector<ProcessEntry> FindProcessesByName(std::string_view name) {
  std::vector<ProcessEntry> out;
  for (ProcessEntry& p : ListProcesses())
    if (p.name == name) out.push_back(std::move(p));
  return out;
}

EndProcessResult TryEndProcess(const ProcessEntry& process, uint32_t waitMs) {
  EndProcessResult r;
  // Returns r with the flags of the steps already done, so a caller can see how far the attempt
  // came before it failed.
  auto fail = [&r](int code, std::string why) {
    r.errorCode = code;
    r.error = std::move(why);
    return r;
  };
  if (process.pid <= 0 || process.pid == static_cast<int>(::getpid()))
    return fail(EINVAL, "not a process that may be ended");
  // the descriptor holds on to this very process, so that a new process that gets the
  // same id is never hit
  int fd = OpenProcessFd(process.pid);
  if (fd < 0) {
    const int code = errno;
    return fail(code, std::string("the process is gone: ") + std::strerror(code));
  }
  // Closes the descriptor on every return path below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Checked after the descriptor is open, and the order matters. If the id had passed to another
  // process before the open, the user or path normally differs here. If it passes on later, the
  // descriptor still names the old process and the signal fails instead of hitting the new one.
  auto uid = UserOf(process.pid);
  auto exe = ExecutableOf(process.pid);
  if (!uid || *uid != ::getuid()) return fail(EPERM, "the process belongs to another user");
  if (!exe || *exe != process.executable) return fail(ESRCH, "the process runs another program now");
  r.opened = true;
  if (SignalProcessFd(fd, SIGKILL) != 0) {
    const int code = errno;
    return fail(code, std::string("the process cannot be ended: ") + std::strerror(code));
  }
  r.terminated = true;
  if (waitMs == 0) return r;
  // A process descriptor becomes readable when its process ends, so this wait also works for
  // processes that are not children of the caller, where waitpid would not.
  pollfd p{fd, POLLIN, 0};
  int rc;
  do {
    // poll takes a signed int, and a negative value means no time limit. The cap keeps a wait such
    // as 0xFFFFFFFF from turning into -1.
    rc = ::poll(&p, 1, static_cast<int>(std::min<uint32_t>(waitMs, 0x7FFFFFFF)));
  } while (rc < 0 && errno == EINTR);
  if (rc <= 0) return fail(ETIMEDOUT, "the process did not end in time");
  r.ended = true;
  return r;
}

bool EndProcess(const ProcessEntry& process, uint32_t waitMs, std::string* error) {
  EndProcessResult r = TryEndProcess(process, waitMs);
  // Without a wait nobody looks whether the process has gone, so a sent signal counts as success;
  // with one, only the observed end does.
  const bool ok = waitMs == 0 ? r.terminated : r.ended;
  if (!ok && error) *error = r.error;
  return ok;
}

size_t EndProcessesByName(std::string_view name, uint32_t waitMs) {
  size_t ended = 0;
  // The processes are ended one after another, each with its own wait: three that do not go within
  // 1000 ms hold the caller for about three seconds.
  for (const ProcessEntry& p : FindProcessesByName(name)) {
    // TryEndProcess would refuse the caller too, but that would log a warning for a normal case.
    if (p.pid == static_cast<int>(::getpid())) continue;
    std::string why;
    if (EndProcess(p, waitMs, &why))
      ++ended;
    else
      LogF(LogLevel::Warning, "process %d (%s) not ended: %s", p.pid, p.name.c_str(), why.c_str());
  }
  return ended;
}

int StartProgram(const StartRequest& request, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return -1;
  };
  const std::filesystem::path program = request.program;
  if (!program.is_absolute()) return fail("not an absolute path: " + request.program);
  if (::access(request.program.c_str(), X_OK) != 0)
    return fail("cannot run " + request.program + ": " + std::strerror(errno));
  std::error_code ec;
  if (!request.workingFolder.empty() && !std::filesystem::is_directory(request.workingFolder, ec))
    return fail("no such working folder: " + request.workingFolder);

  std::vector<std::string> argStore;
  argStore.push_back(request.program);
  argStore.insert(argStore.end(), request.arguments.begin(), request.arguments.end());
  // Pointers are taken only once argStore is complete, because a growing vector moves its strings
  // and would leave them dangling. The same holds for envStore and envp below.
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore;
  const std::string showPrefix = std::string(kShowVariable) + "=";
  // The value this program was itself started with is left out, so the child finds exactly one
  // entry, the one added below.
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, showPrefix.c_str(), showPrefix.size()) != 0) envStore.emplace_back(*e);
  envStore.push_back(showPrefix + std::to_string(request.showCommand));
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the folder in the child only; the caller's working folder belongs to all its threads
  // and stays as it is.
  if (!request.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.workingFolder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Blocked and ignored signals survive an exec. The child therefore starts with an empty mask and
  // default handling; otherwise a caller that ignores SIGPIPE, say, would hand that on.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, request.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, so rc is used here and not errno.
  if (rc != 0) return fail("cannot start " + request.program + ": " + std::strerror(rc));

  Children& c = StartedChildren();
  {
    std::lock_guard<std::mutex> g(c.mutex);
    // Entered before the thread starts: a WaitForProgram right after the return finds the id, and
    // this empty value cannot overwrite an exit code already stored.
    c.codes[pid] = std::nullopt;
  }
  // Waiting for the child also reaps it, so an ended program does not stay behind as a zombie even
  // if nobody asks for its code.
  std::thread([pid] {
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    int code = -1;
    // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 128 + 9 = 137. A failed waitpid
    // leaves -1.
    if (r == pid) code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    Children& c = StartedChildren();
    {
      std::lock_guard<std::mutex> g(c.mutex);
      c.codes[pid] = code;
    }
    c.ended.notify_all();
  }).detach();
  return pid;
}

std::optional<int> WaitForProgram(int pid, uint32_t timeoutMs) {
  Children& c = StartedChildren();
  std::unique_lock<std::mutex> lock(c.mutex);
  auto it = c.codes.find(pid);
  // An id that StartProgram did not record returns at once, with the same nullopt as a program
  // that is still running.
  if (it == c.codes.end()) return std::nullopt;
  auto ended = [&] { return c.codes[pid].has_value(); };
  c.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
  return c.codes[pid];
}

std::filesystem::path InstallationBinFolder() {
  std::error_code ec;
  if (const char* v = std::getenv("VYD_BIN_DIR"); v && *v && std::filesystem::is_directory(v, ec)) return v;
  std::filesystem::path own = ProgramFolder();
  if (own.filename() == "bin") return own;
  // A program in /opt/station/tools looks for /opt/station/bin.
  std::filesystem::path beside = own.parent_path() / "bin";
  if (std::filesystem::is_directory(beside, ec)) return beside;
  return own;
}

int StartupShowCommand() {
  const char* v = std::getenv(kShowVariable);
  if (!v || !*v) return SW_SHOWNORMAL;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  // Text after the number, as in "3x", or a number outside the known commands falls back to the
  // normal display.
  if (*end != '\0' || n < SW_HIDE || n > SW_RESTORE) return SW_SHOWNORMAL;
  return static_cast<int>(n);
}

}  // namespace vyd::platform
