// The program tovaly against the real control-file core on a private bus (vyd_core with
// its STI controller and profile database): the simulator opens the ensemble-provider
// channel on the core's window, the core's link comes up on the simulator's ports (the
// service-provider id one above the ensemble provider's, so the frames go only to the
// simulator channel), and a request of the core is answered by the simulator.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/VYDCore.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"
#include "platform/winmsg/MessageLoop.h"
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

}  // namespace
}  // namespace vyd::simulator
