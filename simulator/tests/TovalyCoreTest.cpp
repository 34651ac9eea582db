// The program tovaly against the real control-file core on a private bus (vyd_core with
// its STI controller and profile database): the simulator opens the ensemble-provider
// channel on the core's window, the core's link comes up on the simulator's ports (the
// service-provider id one above the ensemble provider's, so the frames go only to the
// simulator channel), and a request of the core is answered by the simulator. Then the
// exchange of the stand-in test with the real core between them: a fake main program
// stores a configuration (checked against a profile of the database, the configuration
// loaded by the MCI configuration server), activates it a few seconds ahead and asks for
// the current configuration until the simulator has switched to it. The request's time is
// UTC and the simulator reads it as local time: TZ=UTC.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Format.h"
#include "core/Envelope.h"
#include "core/VYDCore.h"
#include "core/testing/FakeMainProgram.h"
#include "platform/Clock.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"
#include "platform/winmsg/MessageLoop.h"
#include "profiles/kestrin/KestrinInterfaces.h"
#include "simulator/TovalyLink.h"
#include "sti/pavonel/tests/PavonelRecorder.h"

namespace vyd::simulator {
namespace {

namespace fs = std::filesystem;
namespace component = vyd::component;
using platform::S_OK;

constexpr uint32_t kWait = 30000;

bool Until(const std::function<bool()>& done, uint32_t ms = kWait) {
  return platform::WaitPumping(done, ms, {.recheckMs = 20}) == platform::WaitOutcome::Done;
}

TEST(TovalyWithTheCore, TheCoresLinkComesUpOnTheSimulatorChannelAndARequestIsAnswered) {
  vyd::testing::PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  component::Runtime::Options options;
  options.apartment = component::Apartment::Multi;
  std::shared_ptr<component::Runtime> runtime;
  ASSERT_EQ(component::Runtime::Create(options, &runtime), S_OK);
  std::shared_ptr<core::IVYDCore> vydCore;
  ASSERT_EQ(runtime->CreateInstance(core::kCoreBusName, &vydCore), S_OK) << bus.Output();
  // the controller the core made, to see what the simulator answers
  std::shared_ptr<sti::ISTI_Logical> controller;
  ASSERT_EQ(runtime->CreateInstance("com.vandrel.Pavonel", &controller), S_OK) << bus.Output();
  auto recorder = sti::testing::PavonelRecorder::AttachTo(controller);
  ASSERT_TRUE(recorder);

  const fs::path home = vyd::testing::SandboxFolder() / "station" / "tovaly";
  fs::create_directories(home);
  const char* bin = std::getenv("VYD_BIN_DIR");
  ASSERT_TRUE(bin);
  vyd::testing::ChildProcess tovaly((fs::path(bin) / "tovaly").string(), {},
                                    {"VYD_HOME=" + home.string(), "DBUS_SESSION_BUS_ADDRESS=" + bus.Address()});
  ASSERT_TRUE(tovaly.Started());
  ASSERT_TRUE(Until([] { return static_cast<bool>(platform::FindWindow(kTovalyWindowTitle)); }));

  int32_t result = 0;
  ASSERT_EQ(vydCore->Connect(256, 257, 128, &result), S_OK);
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(Until([&] {
    int16_t state = 0;
    return controller->get_SocketState(&state) == S_OK && state == sti::ESTABLISHED;
  })) << bus.Output();

  ASSERT_EQ(vydCore->ReadProfile(), S_OK);
  // the four requests of ReadProfile, answered in their order
  ASSERT_TRUE(recorder->WaitForLine("Receive PMessage=\"FIGFILE ERR EnsGlobFigs_All UNKNOWN\"", kWait));
  std::vector<std::string> answers;
  for (const auto& l : recorder->Lines())
    if (l.rfind("Receive PMessage=", 0) == 0) answers.push_back(l);
  EXPECT_EQ(answers, (std::vector<std::string>{"Receive PMessage=\"CONINFO DEF 04 00\"",
                                                "Receive PMessage=\"FIGINFO DEF 08 00\"",
                                                "Receive PMessage=\"RESOURC DEF 0\"",
                                                "Receive PMessage=\"RESOURC END\"",
                                                "Receive PMessage=\"FIGFILE ERR EnsGlobFigs_All UNKNOWN\""}));
  // after the fallback ids every frame went to the simulator (none to a main program)
  int16_t local = 0;
  ASSERT_EQ(controller->get_LocalPort(&local), S_OK);
  EXPECT_EQ(local, 257);

  ASSERT_TRUE(platform::PostMessage(platform::FindWindow(kTovalyWindowTitle), platform::WM_CLOSE));
  std::optional<int> status;
  Until([&] { return (status = tovaly.Wait(0)).has_value(); });
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  runtime->Shutdown();
}

// The main program's envelopes, through the core, to the simulator and back.
TEST(TovalyWithTheCore, AConfigurationStoredAndActivatedThroughTheCoreBecomesCurrentAtTheRequestedTime) {
  using core::testing::FakeMainProgram;
  vyd::testing::PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  component::Runtime::Options options;
  options.apartment = component::Apartment::Multi;
  std::shared_ptr<component::Runtime> runtime;
  ASSERT_EQ(component::Runtime::Create(options, &runtime), S_OK);
  std::shared_ptr<core::IVYDCore> vydCore;
  ASSERT_EQ(runtime->CreateInstance(core::kCoreBusName, &vydCore), S_OK) << bus.Output();
  std::shared_ptr<profiles::IKestrin> kestrin;
  ASSERT_EQ(runtime->CreateInstance("com.vandrel.Kestrin", &kestrin), S_OK) << bus.Output();
  ASSERT_EQ(kestrin->InsertProfile("P1", "RESOURC DEF 5;\nCHANCAP DEF MSC 120;\nIDALLOC DEF SUB 0 3;\n"
                                         "IDALLOC DEF PS C000 C00F;\nIDLIMIT DEF SUB 2;\nIDLIMIT DEF SCS 3;\nRESOURC END;"),
            S_OK);
  FakeMainProgram main;
  ASSERT_TRUE(main.Start()) << bus.Output();

  const fs::path home = vyd::testing::SandboxFolder() / "station" / "tovaly";
  fs::create_directories(home);
  std::ofstream(home / "Tovaly.ini", std::ios::binary) << "[Command Handler]\r\nMCIStore=3\r\n";
  const char* bin = std::getenv("VYD_BIN_DIR");
  ASSERT_TRUE(bin);
  vyd::testing::ChildProcess tovaly((fs::path(bin) / "tovaly").string(), {},
                                    {"VYD_HOME=" + home.string(), "DBUS_SESSION_BUS_ADDRESS=" + bus.Address()});
  ASSERT_TRUE(tovaly.Started());
  ASSERT_TRUE(Until([] { return static_cast<bool>(platform::FindWindow(kTovalyWindowTitle)); }));

  const auto command = [](const std::string& target, const std::string& word, const std::string& rest) {
    return "[COMMAND]\n" + target + "\n" + word + "\n\n" + rest + "[END]";
  };
  // the simulator's ports: the service provider one above the ensemble provider
  ASSERT_TRUE(main.SendCommand(command("CURRENT", "CONNECT", "[DATA]\nEP:0100\nSP:0101\n\n")));
  ASSERT_TRUE(main.WaitForEnvelope(core::LinkUpReply(), kWait)) << bus.Output();
  // the simulator's store of three, empty
  ASSERT_TRUE(main.SendCommand(command("CURRENT", "CONFINF", "")));
  ASSERT_TRUE(main.WaitForEnvelope(core::StoredConfigNamesReply(""), kWait)) << bus.Output();

  // stored with a FIG file of its own; the core writes the block as the MCI configuration
  // server gives it
  const std::string config =
      "CONFDEF DEF A 1 0 1 1 0;\nSUBCHAN DEF 1 L 0 2 96;\nCMPNENT DEF 5 A 100 1 0 N;\n"
      "SERVICE DEF C001 0 0 1 N 5;\nCONFDEF END;";
  ASSERT_TRUE(main.SendCommand(command(
      "A", "STORE", "[SPP]\nP1\n\n[MCI]\n" + config + "\n\n[FIGFILE]\nFIGFILE DEF F3 1;\nFIGFILE REC 0102;\nFIGFILE END;\n\n")));
  ASSERT_TRUE(main.SendCommand(command("CURRENT", "CONFINF", "")));
  ASSERT_TRUE(main.WaitForEnvelope(core::StoredConfigNamesReply("A"), kWait)) << bus.Output();
  ASSERT_TRUE(main.SendCommand(command("CURRENT", "FIGINF", "")));
  ASSERT_TRUE(main.WaitForEnvelope(core::StoredFigFileNamesReply("F3"), kWait)) << bus.Output();

  // before the switch the current configuration is the empty one
  const std::string empty = core::StoredConfigReply("CURRENT", "CONFDEF DEF CURRENT 0 0 0 0 0;\nCONFDEF END;", "");
  ASSERT_TRUE(main.SendCommand(command("CURRENT", "CONFINF", "[MCI]\nCURRENT\n\n")));
  ASSERT_TRUE(main.WaitForEnvelope(empty, kWait)) << bus.Output();

  // three seconds ahead, not across midnight
  platform::Clock& clock = platform::DefaultClock();
  if (clock.UnixTime() % 86400 > 86390) Until([] { return false; }, 12000);
  const platform::SystemTime at = platform::ToSystemTime(clock.UnixTimeMs() + 3000, false);
  ASSERT_TRUE(main.SendCommand(
      command("CURRENT", "ACTIVATE", Format("[MCI]\nA\n%02d:%02d:%02d 00:000\n\n", at.hour, at.minute, at.second))));
  ASSERT_TRUE(main.WaitForEnvelope(core::ExecuteReply("A", at.hour, at.minute, at.second, 0, 0), kWait))
      << bus.Output();
  const uint32_t asked = clock.TickCount();

  const std::string current =
      core::StoredConfigReply("A",
                              "CONFDEF DEF A 1 0 1 1 0;\nSUBCHAN DEF 1 L 0 2 96;\nCMPNENT DEF 5 A 100 1 0 N;\n"
                              "SERVICE DEF C001 0 0 1 0 5;\nCONFDEF END;",
                              "F3");
  // asked once a second until the simulator answers with A
  bool switched = false;
  std::vector<std::string> seen;
  while (!switched && platform::TicksSince(asked, clock.TickCount()) < kWait) {
    const size_t before = main.Envelopes().size();
    ASSERT_TRUE(main.SendCommand(command("CURRENT", "CONFINF", "[MCI]\nCURRENT\n\n")));
    ASSERT_TRUE(FakeMainProgram::WaitFor(
        [&] {
          const auto e = main.Envelopes();
          for (size_t i = before; i < e.size(); ++i)
            if (e[i] == current || e[i] == empty) return true;
          return false;
        },
        kWait))
        << bus.Output();
    const auto e = main.Envelopes();
    for (size_t i = before; i < e.size(); ++i) {
      seen.push_back(e[i]);
      switched = switched || e[i] == current;
    }
    if (!switched) Until([] { return false; }, 1000);
  }
  EXPECT_TRUE(switched) << "last envelopes: " << (seen.empty() ? std::string() : seen.back());
  // not a second before the requested time (the request was made within its second)
  EXPECT_GE(platform::TicksSince(asked, clock.TickCount()) + 1000, 2000u);
  // the reconfiguration is done: nothing is pending
  ASSERT_EQ(vydCore->Debug("RCONFIG INF;"), S_OK);
  ASSERT_TRUE(main.WaitForEnvelope(core::ReconfigErrorReply("NONE"), kWait)) << bus.Output();

  ASSERT_TRUE(platform::PostMessage(platform::FindWindow(kTovalyWindowTitle), platform::WM_CLOSE));
  std::optional<int> status;
  Until([&] { return (status = tovaly.Wait(0)).has_value(); });
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  runtime->Shutdown();
}

}  // namespace
}  // namespace vyd::simulator
