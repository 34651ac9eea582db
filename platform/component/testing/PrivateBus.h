#pragma once
// A session bus of the test's own: a dbus-daemon with its own configuration, socket and
// service folders (the bus's own folder, where a test writes activation files, and the
// activation files of the built servers in build/share/dbus-1/services). Making one
// points DBUS_SESSION_BUS_ADDRESS of the test process at it, so every program the test
// starts and every server the bus starts lives on it; the servers run in the test's
// station and runtime folders. Destroying it ends the daemon and every program still
// connected to it.
//
//   vyd::testing::PrivateBus bus;
//   ASSERT_TRUE(bus.Running()) << bus.Failure();
//   bus.WriteActivationFile("com.vandrel.Tavrin", vyd::testing::BuiltProgram("tavrin"));
//
// The programs the bus starts write their standard error into the bus's output, which a
// test can wait on (WaitForOutput) to see what a server decided.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vyd::testing {

// A Qt application object for the test process (QtDBus needs one); made once.
void EnsureQtApplication();

// A program of the build's bin folder ($VYD_BIN_DIR).
std::string BuiltProgram(const std::string& name);

class PrivateBus {
 public:
  struct Options {
    // Further service folders (after the bus's own).
    std::vector<std::filesystem::path> serviceFolders;
    // Also the built servers' activation files.
    bool builtServices = true;
    // How long the daemon waits for an activated program to claim its name.
    uint32_t serviceStartTimeoutMs = 20000;
    // The started programs log their debug lines (VYD_DEBUG).
    bool debugLog = true;
    // Changes to the environment of the daemon and so of every program it starts:
    // "NAME=value" sets a variable, a plain "NAME" removes it.
    std::vector<std::string> environment;
  };

  PrivateBus();
  explicit PrivateBus(Options options);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool Running() const { return daemon_ > 0 && !address_.empty(); }
  const std::string& Failure() const { return failure_; }
  const std::string& Address() const { return address_; }
  pid_t DaemonPid() const { return daemon_; }

  // The bus's own service folder.
  const std::filesystem::path& ServiceFolder() const { return serviceFolder_; }
  static std::filesystem::path BuiltServiceFolder();
  // Writes an activation file into the bus's own service folder (and has the daemon read
  // its folders again).
  bool WriteActivationFile(const std::string& busName, const std::string& program,
                           const std::vector<std::string>& args = {});
  // Has the daemon read its service folders again.
  void ReloadConfig();

  // The process that owns the name; 0 when nobody does.
  pid_t PidOf(const std::string& busName);
  bool HasOwner(const std::string& busName);

  // What the programs started by the bus wrote to their standard error.
  std::string Output() const;
  // Waits until the output holds text count times.
  bool WaitForOutput(const std::string& text, uint32_t timeoutMs, size_t count = 1);
  size_t CountOutput(const std::string& text) const;

 private:
  void Start();
  void Stop();
  void ReadOutput();

  Options options_;
  std::filesystem::path folder_;
  std::filesystem::path serviceFolder_;
  std::string address_;
  std::string failure_;
  std::string connectionName_;
  pid_t daemon_ = -1;
  int outputFd_ = -1;
  std::thread reader_;
  bool stopReading_ = false;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  std::string previousAddress_;
  bool hadPreviousAddress_ = false;
};

}  // namespace vyd::testing
