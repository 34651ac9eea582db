#pragma once
// A program that a test starts and talks to by lines: its standard input and output are
// pipes to the test, its standard error goes to the test's. Every wait has a bound. The
// process is killed and reaped when the object goes.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vyd::testing {

class ChildProcess {
 public:
  // env: "NAME=value" entries set in addition to the test's environment; a plain "NAME"
  // removes that variable.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  bool WriteLine(const std::string& line);
  // Closes its standard input.
  void CloseInput();
  // The next line it wrote (without the line end), or nullopt when none came in time or
  // its output ended.
  std::optional<std::string> ReadLine(uint32_t timeoutMs);

  void Kill(int signal);
  // Its exit status (the waitpid status), or nullopt when it did not end in time.
  std::optional<int> Wait(uint32_t timeoutMs);

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
  bool reaped_ = false;
  int status_ = 0;
};

// Waits until the process (any of this user's, not only a child) has ended.
bool WaitForProcessExit(pid_t pid, uint32_t timeoutMs);
bool ProcessAlive(pid_t pid);

}  // namespace vyd::testing
