/*
 * Checks where the station, runtime, settings and program folders lie and in what state they are
 * handed out. The tests work below the sandbox folder and steer the code through environment
 * variables. A test that redirects a variable sets it back at its end, since the variable belongs
 * to the whole process and later tests would follow it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Folders.h"
#include "platform/testing/Sandbox.h"

namespace fs = std::filesystem;

namespace vyd::platform {
namespace {

TEST(Folders, FollowTheEnvironment) {
  const fs::path root = vyd::testing::SandboxFolder();
  EXPECT_EQ(StationFolder(), root / "station");
  EXPECT_EQ(RuntimeFolder(), root / "run" / "vandrel");
  EXPECT_EQ(SettingsFolder(), root / "config" / "Vandrel");
  struct stat st {};
  ASSERT_EQ(stat(RuntimeFolder().c_str(), &st), 0);
  // The mask removes the file type bits, leaving the permissions: owner only.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(EnterStationFolder());
  EXPECT_EQ(fs::current_path(), root / "station");
}

TEST(Folders, StationFolderIsCreatedOnFirstUse) {
  const fs::path root = vyd::testing::SandboxFolder();
  setenv("VYD_HOME", (root / "fresh" / "station").c_str(), 1);
  EXPECT_TRUE(fs::is_directory(StationFolder()));
  setenv("VYD_HOME", (root / "station").c_str(), 1);
}

TEST(Folders, ARuntimeFolderOpenToOthersIsMadePrivate) {
  const fs::path root = vyd::testing::SandboxFolder();
  fs::create_directories(root / "run" / "vandrel");
  // An explicit chmod, because the umask would cut the mode of a newly created folder.
  chmod((root / "run" / "vandrel").c_str(), 0777);
  // Called for its effect: it must tighten a folder that already exists.
  RuntimeFolder();
  struct stat st {};
  ASSERT_EQ(stat((root / "run" / "vandrel").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Folders, ARuntimeFolderThatIsAFileIsRefused) {
  const fs::path root = vyd::testing::SandboxFolder();
  fs::create_directories(root / "other");
  // A plain file now stands where the runtime folder would have to be.
  FILE* f = fopen((root / "other" / "vandrel").c_str(), "w");
  fclose(f);
  setenv("XDG_RUNTIME_DIR", (root / "other").c_str(), 1);
  EXPECT_THROW(RuntimeFolder(), FolderError);
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
}

TEST(Folders, ProgramFolderIsTheExecutablesFolder) {
  EXPECT_TRUE(fs::exists(ProgramFolder() / "platform_core_tests"));
}

}  // namespace
}  // namespace vyd::platform
