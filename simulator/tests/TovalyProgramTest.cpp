// The program tovaly started as the station starts it, offscreen, in a station folder of
// its own, against a stand-in for the core's end in this test (the window "VYD Command
// Handler", its mailslot and a transport connection of its own, served by this thread's
// loop): connection, the link ESTABLISHED in mode B, a configuration defined and switched
// to by a reconfiguration request, and the end on WM_CLOSE. The request's time is UTC
// (as the core's test script gives it) and the simulator reads it as local time: TZ=UTC.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Format.h"
#include "platform/Clock.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"
#include "simulator/TovalyLink.h"
#include "simulator/tests/StandInCore.h"
#include "simulator/tests/TovalyFixture.h"

namespace vyd::simulator {
namespace {

namespace fs = std::filesystem;
using testing::StandInCore;
using testing::operator+;
using Steps = std::vector<std::string>;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = vyd::testing::SandboxFolder() / "station" / "tovaly";
    fs::create_directories(home);
    // the name is found without regard to case
    std::ofstream(home / "TOVALY.INI", std::ios::binary) << "[Command Handler]\r\nMCIStore=3\r\n";
    ASSERT_TRUE(core.Create());
  }
  void TearDown() override {
    if (stepTimer) platform::KillThreadTimer(stepTimer);
  }
  void StartTovaly() {
    const char* bin = std::getenv("VYD_BIN_DIR");
    ASSERT_TRUE(bin);
    tovaly = std::make_unique<vyd::testing::ChildProcess>((fs::path(bin) / "tovaly").string(),
                                                          std::vector<std::string>{},
                                                          std::vector<std::string>{"VYD_HOME=" + home.string()});
    ASSERT_TRUE(tovaly->Started());
  }
  bool Until(const std::function<bool()>& done, uint32_t ms = 20000) {
    return platform::WaitPumping(done, ms, {.recheckMs = 10}) == platform::WaitOutcome::Done;
  }
  // Sends the messages and collects what comes back until `count` messages have arrived.
  Steps Exchange(const Steps& messages, size_t count) {
    for (const std::string& m : messages) EXPECT_TRUE(core.Send(m)) << m;
    Steps got;
    Until([&] {
      for (std::string& m : core.TakeReceived()) got.push_back(std::move(m));
      return got.size() >= count;
    });
    return got;
  }
  void Establish() {
    ASSERT_TRUE(Until([&] { return core.Connected(); })) << "tovaly did not connect";
    core.OpenTransport('B');
    stepTimer = platform::SetThreadTimer(0, 10, [this](platform::UINT_PTR) { core.Step(); });
    ASSERT_TRUE(Until([&] { return core.State() == sti::ESTABLISHED; })) << "the link was not established";
  }
  int Close() {
    EXPECT_TRUE(platform::PostMessage(platform::FindWindow(kTovalyWindowTitle), platform::WM_CLOSE));
    std::optional<int> status;
    Until([&] { return (status = tovaly->Wait(0)).has_value(); }, 20000);
    return status.value_or(-1);
  }

  fs::path home;
  StandInCore core;
  std::unique_ptr<vyd::testing::ChildProcess> tovaly;
  platform::UINT_PTR stepTimer = 0;
};

TEST_F(ProgramTest, DefinesAConfigurationAndSwitchesToItAtTheRequestedTime) {
  StartTovaly();
  Establish();
  EXPECT_EQ(core.Commands().front(), 4444u);
  EXPECT_EQ(Exchange({"CONINFO INF;"}, 1), Steps{"CONINFO DEF 03 00;"});

  const Steps conf = testing::ConfA();
  // two seconds ahead, not across midnight
  platform::Clock& clock = platform::DefaultClock();
  if (clock.UnixTime() % 86400 > 86390) Until([] { return false; }, 12000);
  const platform::SystemTime at = platform::ToSystemTime(clock.UnixTimeMs() + 2000, false);
  const std::string request = Format("RCONFIG REQ A %02d:%02d:%02d 00:000;", at.hour, at.minute, at.second);
  std::string definition = request;
  definition.replace(8, 3, "DEF");
  EXPECT_EQ(Exchange(conf + Steps{request}, 1), Steps{definition});

  // before the switch CURRENT is the empty configuration; after it, A's block
  Steps current;
  const uint32_t start = clock.TickCount();
  while (current != conf && platform::TicksSince(start, clock.TickCount()) < 20000) {
    ASSERT_TRUE(core.Send("CONFDEF INF CURRENT;"));
    current.clear();
    Until([&] {
      for (std::string& m : core.TakeReceived()) current.push_back(std::move(m));
      return !current.empty() && current.back() == "CONFDEF END;";
    });
  }
  EXPECT_EQ(current, conf);
  EXPECT_EQ(Exchange({"RCONFIG INF;"}, 1), Steps{"RCONFIG ERR NONE;"});

  EXPECT_EQ(Close(), 0);
}

}  // namespace
}  // namespace vyd::simulator
