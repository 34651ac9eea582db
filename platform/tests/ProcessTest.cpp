/*
 * Starts real programs and checks how they are found by name, waited for and ended, what a start
 * hands over or refuses, and how the bin folder and show command come from the environment. The
 * ending tests run copies of the helper in its wait mode, which stay alive until a signal ends
 * them, so an exit status proves who ended them. Files go to the sandbox's data folder. The
 * environment is shared by the whole process, so the test that changes it puts VYD_BIN_DIR back
 * and clears VYD_SHOW_CMD.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process/Process.h"
#include "platform/testing/Sandbox.h"

namespace vyd::platform {
namespace {

namespace fs = std::filesystem;

// A copy of the helper under a name that no other test process uses, so that ending
// programs by name never reaches the helpers of tests running beside this one.
std::string HelperCopy(const std::string& name) {
  fs::path to = vyd::testing::SandboxFolder() / "data" / name;
  fs::copy_file(vyd::testing::HelperProgram("proc_helper"), to, fs::copy_options::overwrite_existing);
  // Replaces the mode of the copy with read, write and execute for the owner, so it can be started
  // whatever mode the source had.
  fs::permissions(to, fs::perms::owner_all);
  return to.string();
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Process, EndingByExactNameSparesALongerName) {
  // The test's own pid makes the name unique among running tests. For pid 1234 the two programs
  // are vydp1234 and vydp1234x, one a prefix of the other.
  const std::string base = "vydp" + std::to_string(::getpid());
  const std::string shortExe = HelperCopy(base);
  const std::string longExe = HelperCopy(base + "x");
  std::string error;
  int shortPid = StartProgram({.program = shortExe, .arguments = {"wait"}}, &error);
  ASSERT_GT(shortPid, 0) << error;
  int longPid = StartProgram({.program = longExe, .arguments = {"wait"}}, &error);
  ASSERT_GT(longPid, 0) << error;

  auto found = FindProcessesByName(base);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].pid, shortPid);
  EXPECT_EQ(found[0].executable, shortExe);
  // A name one digit short must find nothing, so a match on the beginning of a name would fail
  // here.
  EXPECT_TRUE(FindProcessesByName(base.substr(0, base.size() - 1)).empty());
  EXPECT_TRUE(FindProcessesByName("VYDP" + base.substr(4)).empty());  // case counts

  EXPECT_EQ(EndProcessesByName(base, 5000), 1u);
  // 128 + 9 is the shell's way to write "ended by signal 9" (SIGKILL). The helper's own exit codes
  // are 1, 2 and 3, so 137 cannot come from it.
  EXPECT_EQ(WaitForProgram(shortPid, 5000), 128 + 9);
  // With a time-out of 0 this only looks: no exit status yet means that the program still runs.
  EXPECT_FALSE(WaitForProgram(longPid, 0));
  EXPECT_TRUE(FindProcessesByName(base).empty());
  EXPECT_EQ(EndProcessesByName(base, 1000), 0u);

  auto spared = FindProcessesByName(base + "x");
  ASSERT_EQ(spared.size(), 1u);
  // an entry that no longer fits the process is not ended
  ProcessEntry wrong = spared[0];
  // The pid stays right and only the path is wrong, as when a pid has been given to another
  // program since the entry was read.
  wrong.executable = shortExe;
  EXPECT_FALSE(EndProcess(wrong, 0, &error));
  EXPECT_FALSE(WaitForProgram(longPid, 0));
  EXPECT_TRUE(EndProcess(spared[0], 5000, &error)) << error;
  EXPECT_EQ(WaitForProgram(longPid, 5000), 128 + 9);
}

// The result has a flag for each step: opened, terminated, ended. A failure at the first step
// leaves opened false and gives ESRCH, both for a pid that runs another program and for one that
// is gone.
TEST(Process, EndingTellsItsStepsApart) {
  const std::string exe = HelperCopy("vydq" + std::to_string(::getpid()));
  std::string error;
  int pid = StartProgram({.program = exe, .arguments = {"wait"}}, &error);
  ASSERT_GT(pid, 0) << error;
  const std::string name = fs::path(exe).filename().string();

  // another program now: not taken hold of
  EndProcessResult other = TryEndProcess({pid, exe + "x", name}, 1000);
  EXPECT_FALSE(other.opened);
  EXPECT_EQ(other.errorCode, ESRCH);
  EXPECT_FALSE(WaitForProgram(pid, 0));

  EndProcessResult ended = TryEndProcess({pid, exe, name}, 5000);
  EXPECT_TRUE(ended.opened);
  EXPECT_TRUE(ended.terminated);
  EXPECT_TRUE(ended.ended) << ended.error;
  EXPECT_EQ(ended.errorCode, 0);
  EXPECT_EQ(WaitForProgram(pid, 5000), 128 + 9);

  // gone: nothing to take hold of
  EndProcessResult gone = TryEndProcess({pid, exe, name}, 1000);
  EXPECT_FALSE(gone.opened);
  EXPECT_EQ(gone.errorCode, ESRCH);
  // Pid 0 names no single process; for kill() it would mean the caller's whole process group.
  EXPECT_FALSE(TryEndProcess({0, exe, name}, 0).opened);
}

TEST(Process, TheCallerIsNeverEnded) {
  auto self = FindProcessesByName(fs::read_symlink("/proc/self/exe").filename().string());
  ASSERT_FALSE(self.empty());
  bool listed = false;
  // Other runs of the same test program may be listed too, so this looks for the own pid instead
  // of expecting one entry.
  for (const auto& p : self) listed = listed || p.pid == ::getpid();
  EXPECT_TRUE(listed);
  std::string error;
  // Pid and path are the test's own, so without the refusal this call would end the test program
  // itself.
  EXPECT_FALSE(EndProcess({::getpid(), fs::read_symlink("/proc/self/exe").string(), "x"}, 0, &error));
}

TEST(Process, StartPassesArgumentsAsTheyAreWithoutAShell) {
  const fs::path work = vyd::testing::SandboxFolder() / "data" / "work folder";
  fs::create_directories(work);
  const fs::path report = vyd::testing::SandboxFolder() / "data" / "report.txt";
  StartRequest r;
  r.program = vyd::testing::HelperProgram("proc_helper");
  // A shell would split, unquote, expand or run these, and an unquoted empty argument would
  // vanish. Here each must arrive as one argument, the empty one as a bare "arg=" line.
  r.arguments = {"report", report.string(), "a b", "\"quoted\"", "$HOME", "", "; rm -rf /", "*"};
  r.workingFolder = work.string();
  r.showCommand = SW_SHOWMINNOACTIVE;
  std::string error;
  int pid = StartProgram(r, &error);
  ASSERT_GT(pid, 0) << error;
  // The helper closes the report before it ends with 3, so the file is complete once this wait
  // returns.
  EXPECT_EQ(WaitForProgram(pid, 10000), 3);
  EXPECT_EQ(ReadFile(report), "cwd=" + work.string() +
                                  "\nshow=7\narg=a b\narg=\"quoted\"\narg=$HOME\narg=\narg=; rm -rf /\narg=*\n");
}

TEST(Process, StartRefusesWhatItCannotRun) {
  struct Case {
    StartRequest request;
    const char* reason;
  } cases[] = {
      {{.program = "proc_helper"}, "not an absolute path"},
      {{.program = (vyd::testing::SandboxFolder() / "missing").string()}, "cannot run"},
      {{.program = vyd::testing::HelperProgram("proc_helper"), .workingFolder = "/no/such/folder"},
       "no such working folder"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(StartProgram(c.request, &error), -1) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(Process, TheInstallationsBinFolderAndTheShowCommand) {
  const char* given = std::getenv("VYD_BIN_DIR");
  // Copied into a string, because the pointer from getenv may no longer be valid after the setenv
  // below.
  const std::string saved = given ? given : "";
  const fs::path other = vyd::testing::SandboxFolder() / "data" / "bin";
  fs::create_directories(other);
  ::setenv("VYD_BIN_DIR", other.c_str(), 1);
  EXPECT_EQ(InstallationBinFolder(), other);
  ::unsetenv("VYD_BIN_DIR");
  // the tests lie in build/tests, beside build/bin (once a program has been built there)
  const fs::path own = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path expected = fs::is_directory(own.parent_path() / "bin") ? own.parent_path() / "bin" : own;
  EXPECT_EQ(InstallationBinFolder(), expected);
  ::setenv("VYD_BIN_DIR", (other / "missing").c_str(), 1);
  // A folder that does not exist counts as if the variable were not set.
  EXPECT_EQ(InstallationBinFolder(), expected);
  if (given)
    ::setenv("VYD_BIN_DIR", saved.c_str(), 1);
  else
    ::unsetenv("VYD_BIN_DIR");

  // Text that is no number, an empty value and the number 12 all fall back to SW_SHOWNORMAL, as an
  // unset variable does.
  struct Case {
    const char* value;
    int show;
  } cases[] = {{nullptr, SW_SHOWNORMAL}, {"7", SW_SHOWMINNOACTIVE}, {"0", SW_HIDE},
               {"x", SW_SHOWNORMAL},     {"12", SW_SHOWNORMAL},     {"", SW_SHOWNORMAL}};
  for (const Case& c : cases) {
    if (c.value)
      ::setenv("VYD_SHOW_CMD", c.value, 1);
    else
      ::unsetenv("VYD_SHOW_CMD");
    EXPECT_EQ(StartupShowCommand(), c.show) << (c.value ? c.value : "unset");
  }
  ::unsetenv("VYD_SHOW_CMD");
}

}  // namespace
}  // namespace vyd::platform
