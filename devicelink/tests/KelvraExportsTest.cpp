// libkelvra.so as the main program uses it: loaded with dlopen, the nine names bound, a
// window that drains the receive queue on each notification as the main program does, and
// the emulator program's two devices on the other side: both come up, device 1 falls
// silent at the emulator's command and device 2 takes over.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Format.h"
#include "devicelink/Kelvra.h"
#include "devicelink/tests/EmulatorLines.h"
#include "platform/testing/ChildProcess.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::devicelink::testing {
namespace {

constexpr uint32_t kNotify = 32786;
constexpr uint32_t kWait = 20000;

class LoadedKelvra {
 public:
  LoadedKelvra() {
    handle_ = ::dlopen(KELVRA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle_, nullptr) << ::dlerror();
    if (!handle_) return;
    initPort = Bind<KelvraInitPortFn>("InitPort");
    deinitPort = Bind<KelvraDeinitPortFn>("DeinitPort");
    sendCommand = Bind<KelvraSendCommandFn>("SendCommand");
    getCommand = Bind<KelvraGetCommandFn>("GetCommand");
    resetFirstNoConnection = Bind<KelvraResetFirstNoConnectionFn>("ResetFirstNoConnection");
    setOfflineMode = Bind<KelvraSetOfflineModeFn>("SetOfflineMode");
    setMessageTarget = Bind<KelvraSetMessageTargetFn>("SetMessageTarget");
    setDebugStatus = Bind<KelvraSetDebugStatusFn>("SetDebugStatus");
    softwareDownload = Bind<KelvraSoftwareDownloadFn>("SoftwareDownload");
  }
  // True when the library has really left the process.
  bool Unload() {
    if (!handle_) return true;
    ::dlclose(handle_);
    handle_ = nullptr;
    void* still = ::dlopen(KELVRA_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!still) return true;
    ::dlclose(still);
    return false;
  }
  ~LoadedKelvra() { Unload(); }
  bool Loaded() const { return handle_ && initPort && deinitPort && sendCommand && getCommand &&
                               resetFirstNoConnection && setOfflineMode && setMessageTarget && setDebugStatus &&
                               softwareDownload; }

  KelvraInitPortFn initPort = nullptr;
  KelvraDeinitPortFn deinitPort = nullptr;
  KelvraSendCommandFn sendCommand = nullptr;
  KelvraGetCommandFn getCommand = nullptr;
  KelvraResetFirstNoConnectionFn resetFirstNoConnection = nullptr;
  KelvraSetOfflineModeFn setOfflineMode = nullptr;
  KelvraSetMessageTargetFn setMessageTarget = nullptr;
  KelvraSetDebugStatusFn setDebugStatus = nullptr;
  KelvraSoftwareDownloadFn softwareDownload = nullptr;

 private:
  template <class F>
  F Bind(const char* name) {
    void* symbol = ::dlsym(handle_, name);
    EXPECT_NE(symbol, nullptr) << name << " is not exported";
    return reinterpret_cast<F>(symbol);
  }
  void* handle_ = nullptr;
};

// The device-message handler of the main program: on each notification it drains the
// queue, setting the code to 0 before each call and stopping at a result of 0 or code 0.
struct MainWindow {
  explicit MainWindow(LoadedKelvra& k) : kelvra(k) {
    EXPECT_TRUE(window.Create("Mavrok"));
    window.OnCommand(kNotify, [this](const platform::Message&) -> platform::LRESULT {
      ++notifications;
      for (;;) {
        uint32_t code = 0;
        uint8_t buffer[300];
        if (kelvra.getCommand(&code, buffer) == 0 || code == 0) break;
        got.push_back(Describe(code, buffer));
      }
      return 0;
    });
  }
  // The code and the bytes the application reads of it.
  static std::string Describe(uint32_t code, const uint8_t* b) {
    size_t n = 0;
    switch (code) {
      case 28: n = 10; break;
      case 162: n = 14; break;
      case 224: n = 7; break;
      case 225: n = 15; break;
      case 232: n = 7; break;
      case 242: n = 4; break;
      case 245:
      case 246:
      case 230: n = 1; break;
      case 288: return "288 " + std::string(reinterpret_cast<const char*>(b));
      default: break;
    }
    std::string s = std::to_string(code);
    for (size_t i = 0; i < n; ++i) s += Format(" %02X", b[i]);
    return s;
  }
  bool Has(const std::string& prefix) const {
    for (const std::string& s : got)
      if (s.rfind(prefix, 0) == 0) return true;
    return false;
  }
  std::string Text() const {
    std::string s;
    for (const std::string& g : got) s += g + "\n";
    return s;
  }
  bool WaitFor(const std::function<bool()>& done) {
    return platform::WaitPumping(done, kWait) == platform::WaitOutcome::Done;
  }

  LoadedKelvra& kelvra;
  platform::Window window;
  int notifications = 0;
  std::vector<std::string> got;
};

// The emulator's next line that starts with the text (lines before it are skipped).
std::optional<std::string> LineStarting(vyd::testing::ChildProcess& p, const std::string& text) {
  for (;;) {
    auto line = p.ReadLine(kWait);
    if (!line) return std::nullopt;
    if (line->rfind(text, 0) == 0) return line;
  }
}

TEST(KelvraExports, TheMainProgramDrivesTwoEmulatedDevices) {
  const char* bin = std::getenv("VYD_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  vyd::testing::ChildProcess emulator(std::string(bin) + "/korva-emulator", {"--devices", "2", "--write-ports"});
  ASSERT_TRUE(emulator.Started());
  ASSERT_TRUE(LineStarting(emulator, "COM1="));
  ASSERT_TRUE(LineStarting(emulator, "COM2="));
  // the lines are in Kelvra.ini once the program takes commands
  ASSERT_TRUE(emulator.WriteLine("status"));
  ASSERT_TRUE(LineStarting(emulator, "COM2="));

  LoadedKelvra kelvra;
  ASSERT_TRUE(kelvra.Loaded());
  MainWindow main(kelvra);
  const platform::WindowHandle handle = main.window.Handle();
  EXPECT_EQ(kelvra.setDebugStatus(0, 0), 1);
  EXPECT_EQ(kelvra.setMessageTarget(&handle), 1);
  int32_t port1 = 1, port2 = 2;
  ASSERT_EQ(kelvra.initPort(&port1, &port2, 19200, 'N', kNotify), 1);

  // the start-up requests: device information, and once both devices answer (a device
  // that does not gets at most one telegram at a time) the encoder status with the
  // keep-alive
  EXPECT_EQ(kelvra.sendCommand(28, nullptr), 1);
  ASSERT_TRUE(main.WaitFor([&] { return main.Has("28 ") && main.Has("230 01") && main.Has("230 02"); }))
      << main.Text();
  EXPECT_EQ(kelvra.sendCommand(162, nullptr), 1);
  ASSERT_TRUE(main.WaitFor([&] { return main.Has("232 02 80 00") && main.Has("225 02") && main.Has("225 01"); }))
      << main.Text();
  EXPECT_TRUE(main.Has("28 01 02 03 04 00 03 10 20 00 01"));
  EXPECT_TRUE(main.Has("162 "));
  EXPECT_TRUE(main.Has("246 01") && main.Has("246 02"));

  // device 1 goes silent; the next request finds it lost and device 2 takes over
  ASSERT_TRUE(emulator.WriteLine("1 silent on"));
  ASSERT_TRUE(LineStarting(emulator, "COM1: answers nothing"));
  EXPECT_EQ(kelvra.sendCommand(29, nullptr), 1);
  ASSERT_TRUE(main.WaitFor([&] { return main.Has("245 01") && main.Has("232 02 00 00 00 01 02 02"); })) << main.Text();
  EXPECT_FALSE(main.Has("240"));
  EXPECT_TRUE(main.Has("232 01 00 00 00 01 01 02"));
  EXPECT_TRUE(main.Has("29"));
  ASSERT_TRUE(emulator.WriteLine("status"));
  const auto com1 = LineStarting(emulator, "COM1=");
  const auto com2 = LineStarting(emulator, "COM2=");
  ASSERT_TRUE(com1 && com2);
  EXPECT_NE(com1->find("standby"), std::string::npos) << *com1;
  EXPECT_NE(com2->find("active"), std::string::npos) << *com2;

  // device 2 only from now on; the service login reaches it, its word masked in the trace
  const uint8_t deviceTwo = 2;
  EXPECT_EQ(kelvra.sendCommand(227, &deviceTwo), 1);
  EXPECT_EQ(kelvra.sendCommand(308, nullptr), 1);
  EXPECT_EQ(Untimed(LineStarting(emulator, "COM2 < 07 00 03 00 0F 70")),
            "COM2 < 07 00 03 00 0F 70 68 65 20 2A 2A 2A 2A 2A 00  (acknowledged, code 1)");
  ASSERT_TRUE(main.WaitFor([&] { return main.Has("288 OK"); }));

  // the rest of the nine
  EXPECT_EQ(kelvra.sendCommand(1, nullptr), 0) << "code 1 takes data";
  EXPECT_EQ(kelvra.getCommand(nullptr, nullptr), 0);
  EXPECT_EQ(kelvra.resetFirstNoConnection(), 1);
  EXPECT_EQ(kelvra.setOfflineMode(0), 1);
  EXPECT_EQ(kelvra.softwareDownload(&handle), 0) << "the download dialog is the next step";
  EXPECT_EQ(kelvra.setMessageTarget(nullptr), 1);
  EXPECT_EQ(kelvra.deinitPort(), 1);
  EXPECT_TRUE(kelvra.Unload());
  ASSERT_TRUE(emulator.WriteLine("quit"));
  EXPECT_EQ(emulator.Wait(kWait), 0);
}

}  // namespace
}  // namespace vyd::devicelink::testing
