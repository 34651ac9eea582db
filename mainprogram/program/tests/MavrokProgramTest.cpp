// The program mavrok as the station starts it, without a display (offscreen): on a
// private session bus with the built servers (the control-file core vyd_core and its
// controller, profile database and configuration server), the KORVA emulator on a
// pseudo-terminal as device 1, and the real configuration editor that starts the core.
// The test waits for the start-up's line in the day's protocol file, keeps the picture of
// the main window, closes the main window and waits for the program's own end, with its
// shutdown line in the protocol file and no program of the station left running. Started
// with the simulator of the ensemble provider (-WOE), the test follows the device's first
// telegrams up to the connection of the link to the ensemble provider.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devicelink/KelvraSettings.h"
#include "platform/AppProfile.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/process/Process.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"
#include "platform/winmsg/Window.h"

namespace vyd::mainprogram {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kStartMs = 120000;
constexpr uint32_t kEndMs = 90000;

// Everything the day's protocol files hold (a run across midnight writes two).
std::string ProtocolText() {
  std::string all;
  std::error_code ec;
  for (fs::directory_iterator it(vyd::testing::SandboxFolder() / "station" / "Logfiles", ec), end; !ec && it != end;
       it.increment(ec)) {
    std::ifstream in(it->path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

bool Until(const std::function<bool()>& done, uint32_t ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// The station's programs of this build that still run.
std::vector<std::string> StationProgramsRunning(const fs::path& bin) {
  std::vector<std::string> out;
  for (const platform::ProcessEntry& p : platform::ListProcesses())
    for (const char* name : {"mavrok", "vyd_core", "vyd_gui", "nelo", "kestrin", "pavonel", "tavrin"})
      if (fs::path(p.executable) == bin / name) out.push_back(p.name + " " + std::to_string(p.pid));
  return out;
}

TEST(MavrokProgram, StartsOnTheEmulatedDeviceWithTheRealCoreAndEndsCleanlyOnClose) {
  const char* binText = std::getenv("VYD_BIN_DIR");
  ASSERT_TRUE(binText);
  const fs::path bin(binText);
  const fs::path picture = fs::path(PICTURE_FOLDER) / "mainprogram_mavrok_main.png";
  std::error_code ec;
  fs::remove(picture, ec);

  // one KORVA device on a pseudo-terminal; its port becomes COM1 in Kelvra.ini
  vyd::testing::ChildProcess korva((bin / "korva-emulator").string(), {"--devices", "1", "--write-ports"});
  ASSERT_TRUE(korva.Started());
  const std::optional<std::string> port = korva.ReadLine(30000);
  ASSERT_TRUE(port.has_value());
  ASSERT_EQ(port->rfind("COM1=", 0), 0u) << *port;

  {
    vyd::testing::PrivateBus bus;
    ASSERT_TRUE(bus.Running()) << bus.Failure();
    vyd::testing::ChildProcess mavrok((bin / "mavrok").string(), {},
                                      {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), "QT_QPA_PLATFORM=offscreen",
                                       "VYD_WINDOW_PICTURE=" + picture.string()});
    ASSERT_TRUE(mavrok.Started());

    // the start-up's line in the day's protocol file, and the picture of the main window
    ASSERT_TRUE(Until([] { return ProtocolText().find("INF MK        Mavrok started") != std::string::npos; }, kStartMs))
        << ProtocolText() << "\n" << bus.Output();
    bool pictured = false;
    for (int i = 0; i < 20 && !pictured; ++i) {
      const std::optional<std::string> line = mavrok.ReadLine(kStartMs / 20);
      if (!line) break;
      pictured = line->rfind("picture ", 0) == 0;
      EXPECT_EQ(*line, "picture " + picture.string());
    }
    EXPECT_TRUE(pictured);
    EXPECT_TRUE(fs::exists(picture));
    const platform::WindowHandle main = platform::FindWindow("Mavrok");
    ASSERT_TRUE(main);
    EXPECT_TRUE(platform::FindWindow("VYD Command Handler")) << bus.Output();

    // the close: the shutdown, then the window goes and the program ends by itself
    ASSERT_TRUE(platform::PostMessage(main, platform::WM_CLOSE));
    const std::optional<int> status = mavrok.Wait(kEndMs);
    if (!status && std::getenv("MAVROK_TEST_STACKS"))
      std::system(("gdb -batch -p " + std::to_string(mavrok.Pid()) + " -ex 'thread apply all bt 30' 1>&2").c_str());
    ASSERT_TRUE(status.has_value()) << "mavrok did not end\n" << bus.Output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    const std::string log = ProtocolText();
    EXPECT_NE(log.find("INF MK        Mavrok stopped"), std::string::npos) << log;
    EXPECT_LT(log.find("Mavrok started"), log.find("Mavrok stopped"));
    // the device link library talked to the emulated device on its port: at the latest
    // the shutdown told it that the control-file link is down (167, state 1)
    std::vector<std::string> heard;
    for (std::optional<std::string> line; (line = korva.ReadLine(10000));) {
      heard.push_back(*line);
      if (line->rfind("COM1 < ", 0) == 0 && line->find(" A7 01") != std::string::npos) break;
    }
    ASSERT_FALSE(heard.empty()) << "the emulated device got no telegram";
    EXPECT_NE(heard.back().find(" A7 01"), std::string::npos) << ::testing::PrintToString(heard);
    // the core was told to end (4020) and its window goes
    EXPECT_TRUE(Until([] { return !platform::FindWindow("VYD Command Handler"); }, 30000));
  }
  // with the bus gone, nothing of the station runs on
  korva.CloseInput();
  korva.Kill(SIGTERM);
  EXPECT_TRUE(korva.Wait(10000).has_value());
  EXPECT_TRUE(Until([&] { return StationProgramsRunning(bin).empty(); }, 30000))
      << ::testing::PrintToString(StationProgramsRunning(bin));
}

// A telegram the emulated device received, from its line "COM1 < 03 00 ... (acknowledged,
// code 1) at 12:34:56.789012": the bytes and the time of the day in microseconds.
struct Heard {
  std::vector<int> bytes;
  int64_t us = 0;
  std::string line;
  // The command code of a command telegram ('l'), or -1.
  int Code() const { return bytes.size() > 6 && bytes[5] == 0x6C ? bytes[6] : -1; }
};
std::optional<Heard> ParseHeard(const std::string& line) {
  if (line.rfind("COM1 < ", 0) != 0) return std::nullopt;
  Heard h;
  h.line = line;
  std::istringstream in(line.substr(7, line.find("  (") - 7));
  for (std::string byte; in >> byte;) h.bytes.push_back(std::stoi(byte, nullptr, 16));
  const size_t at = line.rfind(" at ");
  int hh = 0, mm = 0, ss = 0;
  long us = 0;
  if (at == std::string::npos || std::sscanf(line.c_str() + at + 4, "%d:%d:%d.%ld", &hh, &mm, &ss, &us) != 4)
    return std::nullopt;
  h.us = ((hh * 60LL + mm) * 60 + ss) * 1000000 + us;
  return h;
}

// The start-up against a device that speaks only when asked: the program sends the
// station's SPP id with its standard settings, and the device's answer to it connects the
// link to the ensemble provider (the simulator, started with -WOE). The view's first
// request (162) reaches the device before the link is up, the link comes up at once, and
// the link state the view reports once a connection stands is 0.
TEST(MavrokProgram, TheDeviceAnswersTheStartUpsSppIdAndTheEnsembleProviderLinkComesUp) {
  const char* binText = std::getenv("VYD_BIN_DIR");
  ASSERT_TRUE(binText);
  const fs::path bin(binText);
  const fs::path home = vyd::testing::SandboxFolder() / "station";
  fs::create_directories(home);
  // the ids of the STI-C link: the simulator's own port and the service provider's
  platform::AppProfile settings("Mavrok");
  ASSERT_TRUE(settings.WriteProfileInt("CONFIG", "SPPID", 257));
  ASSERT_TRUE(settings.WriteProfileInt("CONFIG", "EPID", 256));
  ASSERT_TRUE(settings.WriteProfileInt("CONFIG", "SyncTime", 0));
  const fs::path tovalyOut = home / "tovaly-startup.txt";
  std::error_code ec;
  fs::remove(tovalyOut, ec);
  std::ofstream(home / "Tovaly.ini", std::ios::binary)
      << "[Command Handler]\r\nMCIStore=4\r\nFIGFileStore=8\r\nOutputFile=" << tovalyOut.string()
      << "\r\n\r\n[Provider Profile]\r\nRES0=RESOURC DEF 7;\r\nRES1=CHANCAP DEF MSC 864;\r\n"
         "RES2=CHANCAP DEF FIC 1000;\r\nRES3=RESOURC END;\r\n";

  vyd::testing::ChildProcess korva((bin / "korva-emulator").string(), {"--devices", "1", "--write-ports"});
  ASSERT_TRUE(korva.Started());
  const std::optional<std::string> port = korva.ReadLine(30000);
  ASSERT_TRUE(port.has_value());
  ASSERT_EQ(port->rfind("COM1=", 0), 0u) << *port;

  std::vector<Heard> heard;
  {
    vyd::testing::PrivateBus bus;
    ASSERT_TRUE(bus.Running()) << bus.Failure();
    vyd::testing::ChildProcess mavrok((bin / "mavrok").string(), {"-WOE"},
                                      {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), "QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(mavrok.Started());
    // what the device receives, until the view reports a standing connection (167, 0)
    bool connected = false;
    for (std::optional<std::string> line; !connected && (line = korva.ReadLine(kStartMs));) {
      if (std::optional<Heard> h = ParseHeard(*line)) {
        heard.push_back(*h);
        connected = h->Code() == 167 && h->bytes.size() > 7 && h->bytes[7] == 0;
      }
    }
    std::string all;
    for (const Heard& h : heard) all += h.line + "\n";
    EXPECT_TRUE(connected) << all << ProtocolText() << bus.Output();
    ASSERT_FALSE(heard.empty());
    auto first = [&](int code) {
      return std::find_if(heard.begin(), heard.end(), [code](const Heard& h) { return h.Code() == code; });
    };
    // the standard settings come first: the SPP id (257, high byte first), the stream ids
    ASSERT_NE(first(92), heard.end()) << all;
    EXPECT_EQ(first(92), heard.begin()) << all;
    EXPECT_EQ(std::vector<int>(first(92)->bytes.begin() + 7, first(92)->bytes.end()), (std::vector<int>{1, 1})) << all;
    EXPECT_LT(first(92), first(90)) << all;
    // the view's request is on the line before the link's initialisation (the device
    // information, 28), which follows the first telegram within 2 s
    ASSERT_NE(first(162), heard.end()) << all;
    ASSERT_NE(first(28), heard.end()) << all;
    EXPECT_LT(first(162), first(28)) << all;
    EXPECT_LT(first(162), first(167)) << all;
    EXPECT_LE(first(28)->us - heard.front().us, 2000000) << all;
    // the log and the status bar said what the connection waited for; it did not wait long
    const std::string log = ProtocolText();
    EXPECT_NE(log.find("The connection to the Ensemble Provider waits up to 30 s for the Service Multiplexer to "
                       "answer the SPP id 257"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("No SPP id from the Service Multiplexer"), std::string::npos) << log;

    if (const platform::WindowHandle main = platform::FindWindow("Mavrok")) platform::PostMessage(main, platform::WM_CLOSE);
    const std::optional<int> status = mavrok.Wait(kEndMs);
    if (!status) mavrok.Kill(SIGKILL);
    EXPECT_TRUE(status.has_value()) << "mavrok did not end\n" << bus.Output();
    if (const platform::WindowHandle sim = platform::FindWindow("RO Rovedoriz")) platform::PostMessage(sim, platform::WM_CLOSE);
    Until([] { return !platform::FindWindow("RO Rovedoriz"); }, 20000);
  }
  korva.CloseInput();
  korva.Kill(SIGTERM);
  EXPECT_TRUE(korva.Wait(10000).has_value());
  for (const char* key : {"SPPID", "EPID", "SyncTime"}) settings.WriteProfileString("CONFIG", key, std::nullopt);
  fs::remove(home / "Tovaly.ini", ec);
  EXPECT_TRUE(Until([&] { return StationProgramsRunning(bin).empty(); }, 30000))
      << ::testing::PrintToString(StationProgramsRunning(bin));
}

// A port that is no device: the start-up names the path and the reason in the day's
// protocol file and asks the operator (box 7024). A close while the box waits for its
// answer shuts the program down; the box ends with it and the start-up goes no further.
TEST(MavrokProgram, ACloseWhileTheStartUpAsksAboutTheSerialPortEndsTheProgram) {
  const char* binText = std::getenv("VYD_BIN_DIR");
  ASSERT_TRUE(binText);
  const fs::path bin(binText);
  const fs::path missing = vyd::testing::SandboxFolder() / "no-such-tty";
  ASSERT_TRUE(devicelink::WriteKelvraSetting("Ports", "COM1", missing.string()));
  {
    vyd::testing::PrivateBus bus;
    ASSERT_TRUE(bus.Running()) << bus.Failure();
    vyd::testing::ChildProcess mavrok((bin / "mavrok").string(), {},
                                      {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), "QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(mavrok.Started());
    const std::string named = "COM1 cannot be opened: " + missing.string() + ": No such file or directory";
    ASSERT_TRUE(Until([&] { return ProtocolText().find(named) != std::string::npos; }, kStartMs))
        << ProtocolText() << "\n" << bus.Output();
    const platform::WindowHandle main = platform::FindWindow("Mavrok");
    ASSERT_TRUE(main);
    ASSERT_TRUE(platform::PostMessage(main, platform::WM_CLOSE));
    const std::optional<int> status = mavrok.Wait(kEndMs);
    if (!status) mavrok.Kill(SIGKILL);
    ASSERT_TRUE(status.has_value()) << "mavrok waits behind the port box\n" << bus.Output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    const std::string log = ProtocolText();
    EXPECT_NE(log.find("INF MK        Mavrok stopped"), std::string::npos) << log;
    // the start-up ended at the box: no configuration was opened after the shutdown
    EXPECT_EQ(log.find("CURRENT", log.find("Mavrok stopped")), std::string::npos) << log;
  }
  EXPECT_TRUE(Until([&] { return StationProgramsRunning(bin).empty(); }, 30000))
      << ::testing::PrintToString(StationProgramsRunning(bin));
  EXPECT_TRUE(devicelink::WriteKelvraSetting("Ports", "COM1", std::nullopt));
}

}  // namespace
}  // namespace vyd::mainprogram
