// The main of every test program: each test process gets folders of its own (station,
// runtime, settings, home), so that tests run in parallel and never touch the user's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

namespace {

// The sandbox is made before anything else of the program runs: libraries that the test
// program links (the shared settings, for one) read the environment while they are
// loaded, before main. A function of the program's pre-initialisation makes the folders
// and starts the program again with their environment; the second start finds the
// sandbox in kSandboxVariable. Only C library calls here: nothing else is initialised yet.
constexpr const char* kSandboxVariable = "VYD_TEST_SANDBOX";

const char* FindIn(char** envp, const char* name) {
  const size_t n = std::strlen(name);
  for (char** e = envp; e && *e; ++e)
    if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
  return nullptr;
}

void StartInSandbox(int, char** argv, char** envp) {
  if (FindIn(envp, kSandboxVariable)) return;  // the second start
  const char* tmp = FindIn(envp, "TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vyd-test-XXXXXX";
  if (!::mkdtemp(tmpl.data())) return;  // main says so
  const std::string root = tmpl;
  for (const char* sub : {"station", "run", "config", "home", "data"}) ::mkdir((root + "/" + sub).c_str(), 0700);

  char exe[4096] = {};
  const ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string build = len > 0 ? std::string(exe, static_cast<size_t>(len)) : std::string();
  for (int up = 0; up < 2; ++up) build = build.substr(0, std::min(build.size(), build.find_last_of('/')));  // build/tests/x

  const std::string set[] = {
      std::string(kSandboxVariable) + "=" + root,
      "VYD_HOME=" + root + "/station",
      "XDG_RUNTIME_DIR=" + root + "/run",
      "XDG_CONFIG_HOME=" + root + "/config",
      "XDG_DATA_HOME=" + root + "/data",
      "HOME=" + root + "/home",
      // no test reaches the user's session bus by accident; bus tests start their own
      "DBUS_SESSION_BUS_ADDRESS=unix:path=" + root + "/no-bus",
  };
  // set only where the caller has not: Qt without a display, and where the build put the programs
  const std::string defaults[] = {"QT_QPA_PLATFORM=offscreen", "VYD_BUILD_DIR=" + build, "VYD_BIN_DIR=" + build + "/bin"};

  std::vector<std::string> env;
  for (char** e = envp; e && *e; ++e) {
    bool replaced = false;
    for (const std::string& s : set) replaced = replaced || std::strncmp(*e, s.c_str(), s.find('=') + 1) == 0;
    if (!replaced) env.emplace_back(*e);
  }
  for (const std::string& s : set) env.push_back(s);
  for (const std::string& d : defaults)
    if (!FindIn(envp, d.substr(0, d.find('=')).c_str())) env.push_back(d);
  std::vector<char*> envv;
  for (std::string& e : env) envv.push_back(e.data());
  envv.push_back(nullptr);
  ::execve("/proc/self/exe", argv, envv.data());
  ::rmdir((root + "/station").c_str());  // failed: main makes the sandbox itself
  for (const char* sub : {"station", "run", "config", "home", "data"}) ::rmdir((root + "/" + sub).c_str());
  ::rmdir(root.c_str());
}

__attribute__((section(".preinit_array"), used)) void (*const kStartInSandbox)(int, char**, char**) = StartInSandbox;

// The same environment, set in this process, when the start in the sandbox failed.
bool MakeSandbox(std::filesystem::path& root) {
  namespace fs = std::filesystem;
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vyd-test-XXXXXX";
  char* made = ::mkdtemp(tmpl.data());
  if (!made) {
    std::perror("mkdtemp");
    return false;
  }
  root = made;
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
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  fs::path build = exe.parent_path().parent_path();
  ::setenv("VYD_BUILD_DIR", build.c_str(), 0);
  ::setenv("VYD_BIN_DIR", (build / "bin").c_str(), 0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  fs::path root;
  const char* handed = std::getenv(kSandboxVariable);
  if (handed && *handed && fs::is_directory(handed)) {
    root = handed;  // started again in its sandbox
  } else {
    std::fprintf(stderr, "the test program could not start in its sandbox; the libraries saw the caller's folders\n");
    if (!MakeSandbox(root)) return 2;
  }
  ::unsetenv(kSandboxVariable);  // programs the tests start make sandboxes of their own
  vyd::testing::g_sandbox = root;

  ::testing::InitGoogleMock(&argc, argv);
  int rc = RUN_ALL_TESTS();

  if (!std::getenv("VYD_KEEP_SANDBOX")) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return rc;
}
