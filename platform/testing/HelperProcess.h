#pragma once
// A helper program built beside the test programs, started by a test and talked to line by
// line (a ChildProcess found by its name). Line() gives "<no line>" when none comes in
// time or the output has ended, so that expectations on it read plainly.
#include <string>
#include <vector>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"

namespace vyd::testing {

class HelperProcess {
 public:
  explicit HelperProcess(const std::string& program, const std::vector<std::string>& args = {})
      : child_(HelperProgram(program), args) {}
  // A helper that does not end by itself within 2000 ms of its input closing is killed.
  ~HelperProcess() {
    child_.CloseInput();
    if (!child_.Wait(2000)) child_.Kill(9);
  }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  int Pid() const { return child_.Pid(); }
  void Command(const std::string& line) { child_.WriteLine(line); }
  // The next line of output, or "<no line>".
  std::string Line(int timeoutMs = 20000) {
    return child_.ReadLine(static_cast<uint32_t>(timeoutMs)).value_or("<no line>");
  }
  void CloseInput() { child_.CloseInput(); }
  void Kill() { child_.Kill(9); }
  // Waits for the helper to end and gives its wait status.
  int Wait() { return child_.Wait(60000).value_or(-1); }

 private:
  ChildProcess child_;
};

}  // namespace vyd::testing
