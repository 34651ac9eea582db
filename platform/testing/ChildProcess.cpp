/*
 * Runs a program with its standard input and output on pipes and talks to it line by line, with
 * time limits on reading and on waiting for its end. ReadLine collects chunks in buffer_ and hands
 * out complete lines; Wait reaps the child once and remembers its status, which Kill and the
 * destructor check. The two free functions look at a process by its id without reaping it.
 */
#include "platform/testing/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace vyd::testing {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  // Never negative, because poll takes a negative time-out as no limit.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  int inPipe[2], outPipe[2];
  // Close-on-exec keeps the child from inheriting the pipe ends themselves. If it held the write
  // end of its own input, it would never see end of file; the copies made by dup2 stay open.
  if (::pipe2(inPipe, O_CLOEXEC) != 0) return;
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    ::close(inPipe[0]);
    ::close(inPipe[1]);
    return;
  }
  // Everything the child needs is prepared before the fork.
  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argStore's strings, so argStore must not change from here on.
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& mine : env) {
      const std::string name = mine.substr(0, mine.find('='));
      // The '=' must follow directly: an override "PATH=/x" replaces PATH but not PATHEXT.
      if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
        replaced = true;
    }
    if (!replaced) envStore.push_back(entry);
  }
  // An entry without '=' is not added, yet the loop above has dropped the inherited variable of
  // that name, so "FOO" unsets FOO.
  for (const auto& mine : env)
    if (mine.find('=') != std::string::npos) envStore.push_back(mine);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = ::fork();
  // If the program cannot be run, the constructor still succeeds; the failure shows as exit code
  // 127 in the status from Wait.
  if (pid_ == 0) {
    ::dup2(inPipe[0], 0);
    ::dup2(outPipe[1], 1);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  // The child's ends are closed in the parent by now, so out_ reaches end of file once the child
  // and its heirs have closed their output.
  in_ = inPipe[1];
  out_ = outPipe[0];
  if (pid_ < 0) {
    ::close(in_);
    ::close(out_);
    in_ = out_ = -1;
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    // Killing alone would leave a zombie; Wait collects it.
    Kill(SIGKILL);
    Wait(5000);
  }
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
}

bool ChildProcess::WriteLine(const std::string& line) {
  if (in_ < 0) return false;
  std::string data = line + "\n";
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(in_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) ::close(in_);
  // Marks the pipe as closed, so the destructor does not close the number again.
  in_ = -1;
}

// After a chunk "a\nbc" the call returns "a" and keeps "bc" for the next one. Complete lines are
// still returned after end of file, but a last piece without a newline is not.
std::optional<std::string> ChildProcess::ReadLine(uint32_t timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    if (out_ < 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    int r = ::poll(&p, 1, MsLeft(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    char chunk[4096];
    ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(out_);
      out_ = -1;
      continue;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

void ChildProcess::Kill(int signal) {
  // Once reaped, the id may belong to another process.
  if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
}

// The exit is awaited first without reaping, so waitpid does not block past the time limit. The
// result is the raw wait status: exit code 3 comes back as 768, and WEXITSTATUS extracts it.
std::optional<int> ChildProcess::Wait(uint32_t timeoutMs) {
  if (pid_ <= 0) return std::nullopt;
  if (reaped_) return status_;
  if (!WaitForProcessExit(pid_, timeoutMs)) return std::nullopt;
  int status = 0;
  if (::waitpid(pid_, &status, 0) == pid_) {
    reaped_ = true;
    status_ = status;
    return status;
  }
  return std::nullopt;
}

bool ProcessAlive(pid_t pid) {
  if (pid <= 0) return false;
  // EPERM means that the process exists but may not be signalled.
  if (::kill(pid, 0) != 0) return errno == EPERM;
  // a zombie has ended
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[512];
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return false;
  buf[n] = 0;
  // The command name stands in parentheses and may itself contain ')', so the state letter is
  // found after the last one.
  const char* close = std::strrchr(buf, ')');
  return !(close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X'));
}

bool WaitForProcessExit(pid_t pid, uint32_t timeoutMs) {
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  // Without a process descriptor there is nothing to poll, so the answer is the state at this
  // moment and the time limit goes unused.
  if (fd < 0) return !ProcessAlive(pid);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, MsLeft(deadline));
    if (r < 0 && errno == EINTR) continue;
    ::close(fd);
    // The descriptor becomes readable when the process ends, even while it is still a zombie.
    return r > 0;
  }
}

}  // namespace vyd::testing
