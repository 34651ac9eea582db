// tavrin started by bus activation from a session without a display (as from an ssh
// login or a service manager): it comes up, answers, and ends by itself when idle.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "mci/client/TavrinClient.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/testing/ChildProcess.h"

namespace vyd::mci {
namespace {

using platform::S_OK;

// Starts the server on a private bus in each of several environments and takes it through one
// short client session. The parameter's environment goes into the bus options, so it is in place
// before the client's first call. The test then creates a configuration, reads back its block,
// drops it and waits for the server process to exit.
struct Headless {
  const char* name;
  std::vector<std::string> environment;
};
// GoogleTest finds this by argument lookup and prints the case name in failure messages.
void PrintTo(const Headless& h, std::ostream* os) { *os << h.name; }

class TavrinHeadless : public ::testing::TestWithParam<Headless> {};

TEST_P(TavrinHeadless, ComesUpAnswersAndEndsWhenIdle) {
  vyd::testing::PrivateBus::Options options;
  options.environment = GetParam().environment;
  vyd::testing::PrivateBus bus(options);
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  component::Runtime::Options ro;
  ro.apartment = component::Apartment::Multi;
  std::shared_ptr<component::Runtime> client;
  ASSERT_EQ(component::Runtime::Create(ro, &client), S_OK);
  {
    // The inner scope drops the configuration before the wait below, so this client no longer
    // holds an object when idleness is tested.
    std::shared_ptr<CTavrinClient> configuration;
    ASSERT_EQ(CTavrinClient::Create(&configuration, client.get()), S_OK) << bus.Output();
    ASSERT_EQ(configuration->put_Name("Headless"), S_OK);
    std::string block;
    ASSERT_EQ(configuration->Get(&block), S_OK);
    EXPECT_EQ(block, "CONFDEF DEF Headless 0 0 0 0 0;\nCONFDEF END;");
  }
  // The client runtime stays up until the exit has been seen, so its shutdown cannot be what ended
  // the server.
  const pid_t server = bus.PidOf(kTavrinBusName);
  ASSERT_GT(server, 0);
  EXPECT_TRUE(vyd::testing::WaitForProcessExit(server, 20000)) << bus.Output();
  client->Shutdown();
}

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// GoogleTest needs unique names of letters and digits here, which rules out spaces and hyphens in
// Headless::name.
INSTANTIATE_TEST_SUITE_P(
    Sessions, TavrinHeadless,
    ::testing::Values(Headless{"NoDisplay", kNoDisplay},
                      Headless{"MissingDisplay", {"DISPLAY=:97", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}},
                      Headless{"MissingWaylandDisplay", {"DISPLAY", "WAYLAND_DISPLAY=wayland-97", "QT_QPA_PLATFORM"}}),
    [](const ::testing::TestParamInfo<Headless>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vyd::mci
