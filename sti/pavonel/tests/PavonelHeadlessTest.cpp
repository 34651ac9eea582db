// pavonel started by bus activation from a session without a display (as from an ssh
// login or a service manager): it comes up without its tray icon, answers, and ends by
// itself when idle.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Status.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/testing/ChildProcess.h"
#include "sti/pavonel/Pavonel.h"

namespace vyd::sti {
namespace {

using platform::S_OK;
namespace component = vyd::component;
constexpr const char* kName = "com.vandrel.Pavonel";

// One session variant: name labels the case in the test's name, and environment goes unchanged
// into the options of the private bus.
struct Headless {
  const char* name;
  std::vector<std::string> environment;
};
// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter by its case
// name instead of a dump of its bytes.
void PrintTo(const Headless& h, std::ostream* os) { *os << h.name; }

class PavonelHeadless : public ::testing::TestWithParam<Headless> {};

TEST_P(PavonelHeadless, ComesUpAnswersAndEndsWhenIdle) {
  // The environment has to be in the options before the bus is constructed, because the
  // constructor receives it.
  vyd::testing::PrivateBus::Options options;
  options.environment = GetParam().environment;
  vyd::testing::PrivateBus bus(options);
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  component::Runtime::Options ro;
  ro.apartment = component::Apartment::Multi;
  std::shared_ptr<component::Runtime> client;
  ASSERT_EQ(component::Runtime::Create(ro, &client), S_OK);
  {
    // The inner scope drops the client's reference before the wait below; a reference still held
    // would keep the server from going idle.
    std::shared_ptr<ISTI_Logical> logical;
    ASSERT_EQ(client->CreateInstance(kName, &logical), S_OK) << bus.Output();
    int16_t state = 0;
    ASSERT_EQ(logical->get_SocketState(&state), S_OK);
    EXPECT_EQ(state, 110);  // not initialised
  }
  const pid_t server = bus.PidOf(kName);
  ASSERT_GT(server, 0);
  EXPECT_TRUE(vyd::testing::WaitForProcessExit(server, 20000)) << bus.Output();
  client->Shutdown();
}

// The generator's string becomes the last part of the test's name, as in
// Sessions/PavonelHeadless.ComesUpAnswersAndEndsWhenIdle/NoDisplay, so each name must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Sessions, PavonelHeadless,
    ::testing::Values(Headless{"NoDisplay", {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}},
                      Headless{"MissingDisplay", {"DISPLAY=:97", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}},
                      Headless{"MissingWaylandDisplay", {"DISPLAY", "WAYLAND_DISPLAY=wayland-97", "QT_QPA_PLATFORM"}}),
    [](const ::testing::TestParamInfo<Headless>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vyd::sti
