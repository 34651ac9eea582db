// The clean-up of companion programs left over from an earlier run: helper processes
// under the companions' names, in the installation's bin folder and elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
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
  fs::copy_file(vyd::testing::HelperProgram("proc_helper"), to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all);
  return to.string();
}

int StartWaiting(const std::string& exe) {
  std::string error;
  const int pid = platform::StartProgram({.program = exe, .arguments = {"wait"}}, &error);
  EXPECT_GT(pid, 0) << error;
  return pid;
}

TEST(CompanionCleanup, TheExecutablesOfTheInstallation) {
  testing::FakeProfile profile;
  const fs::path bin = "/opt/vandrel/bin";
  std::vector<fs::path> expected;
  for (const char* n : {"vyd_gui", "vyd_core", "kestrin", "tovaly", "pavonel", "nelo"}) expected.push_back(bin / n);
  EXPECT_EQ(CompanionExecutables(bin, profile), expected);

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
  const int ferrow = StartWaiting(Helper(root / "ferrow", "FerrowServer"));
  // the same names elsewhere, and a name the list lacks in the bin folder
  const int otherCore = StartWaiting(Helper(root / "elsewhere", "vyd_core"));
  const int upper = StartWaiting(Helper(bin, "NELO"));
  const int lanthe = StartWaiting(Helper(bin, "lanthe"));

  testing::FakeProfile profile;
  profile.WriteProfileString("Companions", "Ferrow", (root / "ferrow" / "FerrowServer").string());
  platform::ScriptedMessageService boxes;
  CCompanionCleanup cleanup(CompanionExecutables(bin, profile));
  cleanup.Run();

  EXPECT_EQ(platform::WaitForProgram(core, 5000), 128 + 9);
  EXPECT_EQ(platform::WaitForProgram(nelo, 5000), 128 + 9);
  EXPECT_EQ(platform::WaitForProgram(ferrow, 5000), 128 + 9);
  for (int spared : {otherCore, upper, lanthe}) EXPECT_FALSE(platform::WaitForProgram(spared, 0)) << spared;
  std::vector<int> ended = cleanup.Ended();
  std::sort(ended.begin(), ended.end());
  std::vector<int> expected = {core, nelo, ferrow};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ended, expected);
  EXPECT_TRUE(boxes.Shown().empty());

  for (int spared : {otherCore, upper, lanthe}) {
    kill(spared, SIGKILL);
    EXPECT_EQ(platform::WaitForProgram(spared, 5000), 128 + 9);
  }
}

TEST(CompanionCleanup, AProcessThatCannotBeTakenHoldOfIsReported) {
  const fs::path bin = vyd::testing::SandboxFolder() / "data" / "gone" / "bin";
  const std::string exe = Helper(bin, "kestrin");
  const int pid = StartWaiting(exe);
  kill(pid, SIGKILL);
  ASSERT_EQ(platform::WaitForProgram(pid, 5000), 128 + 9);

  platform::SetApplicationTitle("Mavrok Application");
  platform::ScriptedMessageService boxes;
  testing::FakeProfile profile;
  CCompanionCleanup cleanup(CompanionExecutables(bin, profile));
  // the process was listed, then went before it was ended
  EXPECT_TRUE(cleanup.TerminateCompanionProcess(pid, 0, exe));
  EXPECT_TRUE(cleanup.TerminateCompanionProcess(pid, 0, (bin / "other").string()));  // no companion: nothing
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], "Terminating of process kestrin failed ! (" + std::to_string(ESRCH) + ")");
  EXPECT_EQ(boxes.Shown()[0].caption, "Mavrok Application");
  EXPECT_TRUE(cleanup.Ended().empty());
}

TEST(CompanionCleanup, TheEnumerationCanBeStopped) {
  int calls = 0;
  EXPECT_TRUE(EnumerateProcesses([&](int pid, int task, const std::string& exe) {
    ++calls;
    EXPECT_GT(pid, 0);
    EXPECT_EQ(task, 0);
    EXPECT_FALSE(exe.empty());
    return false;
  }));
  EXPECT_EQ(calls, 1);
  bool self = false;
  EnumerateProcesses([&](int pid, int, const std::string&) {
    self = self || pid == ::getpid();
    return true;
  });
  EXPECT_TRUE(self);
}

}  // namespace
}  // namespace vyd::mainprogram
