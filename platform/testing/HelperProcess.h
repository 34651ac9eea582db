#pragma once
// A helper program started by a test, talked to line by line: the test writes commands to
// its standard input and reads its answers from its standard output (each read waits at
// most a bound, so that a broken helper fails the test instead of hanging it).
#include <poll.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/testing/Sandbox.h"

namespace vyd::testing {

class HelperProcess {
 public:
  explicit HelperProcess(const std::string& program, const std::vector<std::string>& args = {}) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    const std::string exe = HelperProgram(program);
    std::vector<std::string> store{exe};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  ~HelperProcess() {
    CloseInput();
    if (pid_ > 0) {
      // a helper that does not end by itself within the bound is ended
      if (!WaitEnd(2000)) Kill();
      Wait();
    }
    if (fromChild_ >= 0) ::close(fromChild_);
  }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  int Pid() const { return pid_; }
  void Command(const std::string& line) {
    std::string s = line + "\n";
    ssize_t n = ::write(toChild_, s.data(), s.size());
    (void)n;
  }
  // The next line of output ("<timeout>" or "<eof>" when none comes).
  std::string Line(int timeoutMs = 20000) {
    for (;;) {
      size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      pollfd p{fromChild_, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) return "<timeout>";
      char buf[4096];
      ssize_t n = ::read(fromChild_, buf, sizeof buf);
      if (n <= 0) return "<eof>";
      buffer_.append(buf, static_cast<size_t>(n));
    }
  }
  // Whether a whole line waits (without waiting).
  bool LineReady() {
    if (buffer_.find('\n') != std::string::npos) return true;
    pollfd p{fromChild_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char buf[4096];
    ssize_t n = ::read(fromChild_, buf, sizeof buf);
    if (n > 0) buffer_.append(buf, static_cast<size_t>(n));
    return buffer_.find('\n') != std::string::npos;
  }
  void CloseInput() {
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
  }
  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  // Waits up to timeoutMs for the helper to end (without reaping it).
  bool WaitEnd(int timeoutMs) {
    if (pid_ <= 0) return true;
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (fd < 0) return true;
    pollfd p{fd, POLLIN, 0};
    int rc = ::poll(&p, 1, timeoutMs);
    ::close(fd);
    return rc > 0;
  }
  int Wait() {
    if (pid_ <= 0) return status_;
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  int status_ = 0;
  std::string buffer_;
};

}  // namespace vyd::testing
