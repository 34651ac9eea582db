// The clean-up of companion programs left over from an earlier run: helper processes
// under the companions' names, in the installation's bin folder and elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mainprogram/config/tests/TestSupport.h"
#include "mainprogram/ui/shell/CompanionCleanup.h"
#include "platform/ScriptedMessageService.h"
#include "platform/process/Process.h"
#include "platform/testing/Sandbox.h"

namespace vyd::mainprogram {
namespace {

namespace fs = std::filesystem;

// A helper program copied under a name into a folder of the test's own.
std::string Helper(const fs::path& folder, const std::string& name) {
  fs::create_directories(folder);
  const fs::path to = folder / name;
  // A copy gives the process an executable that really has this folder and name, which is what the
  // clean-up goes by. Overwriting allows for a copy left by an earlier run.
  fs::copy_file(vyd::testing::HelperProgram("proc_helper"), to, fs::copy_options::overwrite_existing);
  // Replaces all permission bits with read, write and execute for the owner, so the copy can be
  // started and overwritten later.
  fs::permissions(to, fs::perms::owner_all);
  return to.string();
}

// Starts the helper in its waiting mode and returns its pid. The caller has to see that it ends
// and collect it with WaitForProgram.
int StartWaiting(const std::string& exe) {
  std::string error;
  const int pid = platform::StartProgram({.program = exe, .arguments = {"wait"}}, &error);
  EXPECT_GT(pid, 0) << error;
  return pid;
}

// A helper started with these values of $VYD_HOME and $HOME in its environment (nullopt:
// unset), as the programs of a station get them from the station's start.
int StartWaitingWith(const std::string& exe, std::optional<std::string> vydHome, std::optional<std::string> home) {
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  } saved[] = {{"VYD_HOME", {}}, {"HOME", {}}};
  // Copied into a string, because a pointer from getenv may become invalid with the next setenv. A
  // variable that is not set stays nullopt and is unset again later.
  for (Saved& v : saved)
    if (const char* now = std::getenv(v.name)) v.value = now;
  // Tells unset from empty: nullopt removes the variable, an empty string sets it to nothing. The
  // station test below needs both.
  const auto put = [](const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  };
  // The child inherits the environment at its start, so the variables are changed just before it
  // and restored right after.
  put("VYD_HOME", vydHome);
  put("HOME", home);
  const int pid = StartWaiting(exe);
  for (const Saved& v : saved) put(v.name, v.value);
  return pid;
}

TEST(CompanionCleanup, TheExecutablesOfTheInstallation) {
  testing::FakeProfile profile;
  const fs::path bin = "/opt/vandrel/bin";
  std::vector<fs::path> expected;
  // The vectors are compared element by element, so the order of the names matters as well.
  for (const char* n : {"vyd_gui", "vyd_core", "kestrin", "tovaly", "pavonel", "nelo"}) expected.push_back(bin / n);
  EXPECT_EQ(CompanionExecutables(bin, profile), expected);

  // A bare file name is taken from the bin folder. An absolute path is accepted and normalized, so
  // "bin/../bin" shrinks to "bin". Relative paths with a folder part or ".." add nothing to the
  // list.
  struct Case {
    const char* setting;
    const char* ferrow;  // "" none
  } cases[] = {
      {"ferrow_server", "/opt/vandrel/bin/ferrow_server"},
      {"/usr/local/ferrow/bin/../bin/ferrow", "/usr/local/ferrow/bin/ferrow"},
      {"../ferrow", ""},
      {"sub/ferrow", ""},
      {"..", ""},
  };
  for (const Case& c : cases) {
    profile.WriteProfileString("Companions", "Ferrow", c.setting);
    std::vector<fs::path> with = expected;
    if (*c.ferrow) with.push_back(c.ferrow);
    EXPECT_EQ(CompanionExecutables(bin, profile), with) << c.setting;
  }
}

TEST(CompanionCleanup, EndsTheInstallationsProgramsOnly) {
  const fs::path root = vyd::testing::SandboxFolder() / "data" / "cleanup";
  const fs::path bin = root / "bin";
  const int core = StartWaiting(Helper(bin, "vyd_core"));
  const int nelo = StartWaiting(Helper(bin, "nelo"));
  // Lies outside the bin folder and has a name of its own; it is found through the profile setting
  // alone.
  const int ferrow = StartWaiting(Helper(root / "ferrow", "FerrowServer"));
  // the same names elsewhere, and a name the list lacks in the bin folder
  const int otherCore = StartWaiting(Helper(root / "elsewhere", "vyd_core"));
  // The match is case-sensitive: "NELO" is not "nelo", although it lies in the right folder.
  const int upper = StartWaiting(Helper(bin, "NELO"));
  const int lanthe = StartWaiting(Helper(bin, "lanthe"));

  testing::FakeProfile profile;
  profile.WriteProfileString("Companions", "Ferrow", (root / "ferrow" / "FerrowServer").string());
  platform::ScriptedMessageService boxes;
  CCompanionCleanup cleanup(CompanionExecutables(bin, profile));
  cleanup.Run();

  // A program ended by a signal reports 128 plus the signal number, here 137 for SIGKILL.
  EXPECT_EQ(platform::WaitForProgram(core, 5000), 128 + 9);
  EXPECT_EQ(platform::WaitForProgram(nelo, 5000), 128 + 9);
  EXPECT_EQ(platform::WaitForProgram(ferrow, 5000), 128 + 9);
  // With a timeout of 0 the call does not wait, and no value means that the program is still
  // running.
  for (int spared : {otherCore, upper, lanthe}) EXPECT_FALSE(platform::WaitForProgram(spared, 0)) << spared;
  std::vector<int> ended = cleanup.Ended();
  // Both lists are sorted, since the processes need not be found in the order they were started.
  std::sort(ended.begin(), ended.end());
  std::vector<int> expected = {core, nelo, ferrow};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ended, expected);
  EXPECT_TRUE(boxes.Shown().empty());

  // The spared helpers would wait on after the test, so it ends and collects them itself.
  for (int spared : {otherCore, upper, lanthe}) {
    kill(spared, SIGKILL);
    EXPECT_EQ(platform::WaitForProgram(spared, 5000), 128 + 9);
  }
}

// Two stations run from one build folder on one machine: one bin folder, a station
// folder each. The clean-up of each station ends its own companions only, the station
// told by the folder that a process's environment names.
TEST(CompanionCleanup, TwoStationsOfOneBuildEndOnlyTheirOwnCompanions) {
  const fs::path root = vyd::testing::SandboxFolder() / "data" / "stations";
  const fs::path bin = root / "bin";
  const fs::path a = root / "station-a", b = root / "station-b", home = root / "home";
  // The station folder that applies when $VYD_HOME is unset or empty, derived from $HOME.
  const fs::path byDefault = home / ".local/share/Vandrel/Station";
  // The folders must exist, because the path "station-b/../station-a" below can be resolved only
  // through a real station-b.
  for (const fs::path& f : {a, b, byDefault}) fs::create_directories(f);
  // All stations run the same two executables, so their paths cannot tell whose process it is.
  const std::string core = Helper(bin, "vyd_core"), kestrin = Helper(bin, "kestrin");

  struct Companion {
    const char* name;
    std::string exe;
    std::optional<std::string> vydHome, home;
    // The letters sort in the order in which the stations are cleaned up; the comparison in the
    // loop relies on that.
    char station;  // 'a', 'b' or 'd' (the default folder under home)
    int pid = 0;
  } companions[] = {
      {"vyd_core of A", core, a.string(), home.string(), 'a'},
      {"kestrin of A", kestrin, a.string(), home.string(), 'a'},
      {"vyd_core of A by another path", core, (b / ".." / "station-a").string(), home.string(), 'a'},
      {"vyd_core of B", core, b.string(), home.string(), 'b'},
      {"kestrin of B", kestrin, b.string(), home.string(), 'b'},
      {"vyd_core of the default station", core, std::nullopt, home.string(), 'd'},
      {"kestrin of the default station, $VYD_HOME empty", kestrin, std::string(), home.string(), 'd'},
  };
  for (Companion& c : companions) c.pid = StartWaitingWith(c.exe, c.vydHome, c.home);

  testing::FakeProfile profile;
  platform::ScriptedMessageService boxes;
  for (const auto& [station, folder] : {std::pair{'a', a}, std::pair{'b', b}, std::pair{'d', byDefault}}) {
    SCOPED_TRACE(station);
    CCompanionCleanup cleanup(CompanionExecutables(bin, profile), folder);
    cleanup.Run();
    std::vector<int> expected;
    for (const Companion& c : companions) {
      if (c.station == station) {
        expected.push_back(c.pid);
        EXPECT_EQ(platform::WaitForProgram(c.pid, 5000), 128 + 9) << c.name;
      } else if (c.station > station) {
        // Stations whose turn is still to come must be untouched. Those with a smaller letter
        // ended in an earlier pass and are not checked again.
        EXPECT_FALSE(platform::WaitForProgram(c.pid, 0)) << c.name;
      }
    }
    std::vector<int> ended = cleanup.Ended();
    std::sort(ended.begin(), ended.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ended, expected);
  }
  EXPECT_TRUE(boxes.Shown().empty());
  for (const Companion& c : companions)
    if (!platform::WaitForProgram(c.pid, 0)) {
      // Reached by helpers that a failed expectation left running, so that they do not outlive the
      // test.
      kill(c.pid, SIGKILL);
      platform::WaitForProgram(c.pid, 5000);
    }
}

TEST(CompanionCleanup, AProcessThatCannotBeTakenHoldOfIsReported) {
  const fs::path bin = vyd::testing::SandboxFolder() / "data" / "gone" / "bin";
  const std::string exe = Helper(bin, "kestrin");
  const int pid = StartWaiting(exe);
  kill(pid, SIGKILL);
  // Collecting the killed helper removes its process entry as well, so the pid no longer names a
  // process.
  ASSERT_EQ(platform::WaitForProgram(pid, 5000), 128 + 9);

  platform::SetApplicationTitle("Mavrok Application");
  platform::ScriptedMessageService boxes;
  testing::FakeProfile profile;
  CCompanionCleanup cleanup(CompanionExecutables(bin, profile));
  // the process was listed, then went before it was ended
  EXPECT_TRUE(cleanup.TerminateCompanionProcess(pid, 0, exe));
  EXPECT_TRUE(cleanup.TerminateCompanionProcess(pid, 0, (bin / "other").string()));  // no companion: nothing
  ASSERT_EQ(boxes.Texts().size(), 1u);
  // The box names the file without its folder and gives the system's error number, ESRCH for "no
  // such process".
  EXPECT_EQ(boxes.Texts()[0], "Terminating of process kestrin failed ! (" + std::to_string(ESRCH) + ")");
  EXPECT_EQ(boxes.Shown()[0].caption, "Mavrok Application");
  // A process that could not be ended is not counted as ended.
  EXPECT_TRUE(cleanup.Ended().empty());
}

TEST(CompanionCleanup, TheEnumerationCanBeStopped) {
  int calls = 0;
  // Stopping early is no failure: the enumeration still returns true.
  EXPECT_TRUE(EnumerateProcesses([&](int pid, int task, const std::string& exe) {
    ++calls;
    EXPECT_GT(pid, 0);
    EXPECT_EQ(task, 0);
    EXPECT_FALSE(exe.empty());
    // False stops the search, so the callback runs once however many processes there are.
    return false;
  }));
  EXPECT_EQ(calls, 1);
  bool self = false;
  EnumerateProcesses([&](int pid, int, const std::string&) {
    // Once found, the flag stays set while the search goes on through the remaining processes.
    self = self || pid == ::getpid();
    return true;
  });
  EXPECT_TRUE(self);
}

}  // namespace
}  // namespace vyd::mainprogram
