// The main of every test program: each test process gets folders of its own (station,
// runtime, settings, home), so that tests run in parallel and never touch the user's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/Sandbox.h"

namespace vyd::testing {
namespace {
std::filesystem::path g_sandbox;
}

const std::filesystem::path& SandboxFolder() { return g_sandbox; }

std::string HelperProgram(const std::string& name) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path() / name).string();
}

}  // namespace vyd::testing

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vyd-test-XXXXXX";
  char* made = ::mkdtemp(tmpl.data());
  if (!made) {
    std::perror("mkdtemp");
    return 2;
  }
  fs::path root = made;
  vyd::testing::g_sandbox = root;
  for (const char* sub : {"station", "run", "config", "home", "data"}) fs::create_directories(root / sub);
  ::chmod((root / "run").c_str(), 0700);
  ::setenv("VYD_HOME", (root / "station").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("HOME", (root / "home").c_str(), 1);
  // no test reaches the user's session bus by accident; bus tests start their own
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-bus").string()).c_str(), 1);

  // Qt without a display, and where the build put the programs
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path build = exe.parent_path().parent_path();
    ::setenv("VYD_BUILD_DIR", build.c_str(), 0);
    ::setenv("VYD_BIN_DIR", (build / "bin").c_str(), 0);
  }

  ::testing::InitGoogleMock(&argc, argv);
  int rc = RUN_ALL_TESTS();

  if (!std::getenv("VYD_KEEP_SANDBOX")) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return rc;
}
