// The test server and test clients as separate programs on a private bus: sharing,
// events, per-request objects, the idle end, registration and activation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/Files.h"
#include "platform/Status.h"
#include "platform/component/Runtime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/component/tests/ComponentTest.h"
#include "platform/testing/Sandbox.h"

namespace vyd::componenttest {
namespace {

using vyd::platform::HRESULT;
using testing::ChildProcess;
using testing::PrivateBus;
namespace component = vyd::component;

// An upper bound for one wait, not a fixed sleep. The timing checks in these tests compare only
// against lower bounds, so a slow machine does not fail them.
constexpr uint32_t kWait = 15000;
// Must equal the name built into the server program, because /RegServer writes that name without
// being told it.
constexpr const char* kName = "com.vandrel.ComponentTest";

std::string ServerProgram() { return vyd::testing::HelperProgram("component_test_server"); }

// A test client program, driven by lines.
class Client {
 public:
  explicit Client(const std::vector<std::string>& args = {})
      : process_(vyd::testing::HelperProgram("component_test_client"), args) {}

  // Sends a command and returns its answer; the events that came before it are kept.
  std::string Do(const std::string& command) {
    // The two bracketed texts are returned like answers, so a comparison with "ok" fails and shows
    // whether writing or reading broke down.
    if (!process_.WriteLine(command)) return "<no input>";
    for (;;) {
      auto line = process_.ReadLine(kWait);
      if (!line) return "<no answer>";
      // rfind from position 0 tests only the prefix. "event " has six characters, so "event Tick
      // 7" is kept as "Tick 7".
      if (line->rfind("event ", 0) == 0) {
        events_.push_back(line->substr(6));
        continue;
      }
      return *line;
    }
  }
  // Waits until count events have come.
  bool WaitForEvents(size_t count) {
    // The count covers every event since the client started, including those Do collected. Lines
    // that are not events are dropped here, so no command may still be waiting for its answer. The
    // bound starts again with each line read.
    while (events_.size() < count) {
      auto line = process_.ReadLine(kWait);
      if (!line) return false;
      if (line->rfind("event ", 0) == 0) events_.push_back(line->substr(6));
    }
    return true;
  }
  const std::vector<std::string>& Events() const { return events_; }
  ChildProcess& Process() { return process_; }

 private:
  ChildProcess process_;
  std::vector<std::string> events_;
};

pid_t PidFrom(const std::string& answer) {
  // Any other answer, such as an error text, gives 0, which the ASSERT_GT checks in the tests
  // reject.
  return answer.rfind("pid ", 0) == 0 ? static_cast<pid_t>(std::stol(answer.substr(4))) : 0;
}

uint32_t MsSince(std::chrono::steady_clock::time_point t) {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}

// ---------------------------------------------------------------- sharing and events

struct Apartments {
  const char* server;
  // Only "multi" adds a switch to the client's arguments; "single" is what the client does without
  // one.
  const char* client;
};
// GoogleTest finds this by argument-dependent lookup and prints "single server, multi clients"
// instead of the raw bytes of the struct.
void PrintTo(const Apartments& a, std::ostream* os) { *os << a.server << " server, " << a.client << " clients"; }

class SharedObject : public ::testing::TestWithParam<Apartments> {};

TEST_P(SharedObject, TwoClientsShareItsStateAndGetItsEventsInOrder) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  // This only makes the server known to the bus; the first "create" below is what gets it started.
  ASSERT_TRUE(bus.WriteActivationFile(kName, ServerProgram(), {"--apartment", GetParam().server, "--idle-ms", "500"}));
  std::vector<std::string> clientArgs;
  if (std::string(GetParam().client) == "multi") clientArgs.push_back("--multi");
  // Declared after the bus, so the clients are destroyed first and the bus outlives them.
  Client a(clientArgs), b(clientArgs);

  ASSERT_EQ(a.Do("create"), "ok");
  ASSERT_EQ(b.Do("create"), "ok");
  // Both clients subscribe before the first change, because the lists below are compared from the
  // very first event.
  ASSERT_EQ(a.Do("advise"), "ok");
  ASSERT_EQ(b.Do("advise"), "ok");
  EXPECT_EQ(a.Do("pid"), b.Do("pid"));

  ASSERT_EQ(a.Do("set alpha"), "ok");
  EXPECT_EQ(b.Do("get"), "value alpha");
  // Do returns only after the answer, so all 200 ticks are asked for before A sets omega. That
  // fixes one order across calls from two processes.
  ASSERT_EQ(b.Do("burst 200"), "ok");
  ASSERT_EQ(a.Do("set omega"), "ok");

  // Each client expects 1 + 200 + 1 = 202 events, those caused by its own calls included. The
  // number after the value goes up with each set, and the ticks do not advance it.
  std::vector<std::string> expected{"ValueChanged alpha 1"};
  for (int i = 0; i < 200; ++i) expected.push_back("Tick " + std::to_string(i));
  expected.push_back("ValueChanged omega 2");
  ASSERT_TRUE(a.WaitForEvents(expected.size()));
  ASSERT_TRUE(b.WaitForEvents(expected.size()));
  EXPECT_EQ(a.Events(), expected);
  EXPECT_EQ(b.Events(), expected);

  // the server calls back into a client that waits for it
  EXPECT_EQ(a.Do("ask mine"), "name mine");
}

INSTANTIATE_TEST_SUITE_P(Apartments, SharedObject,
                         ::testing::Values(Apartments{"single", "single"}, Apartments{"multi", "multi"},
                                           Apartments{"single", "multi"}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // parts are joined without spaces, as in "singleServermultiClients".
                           return std::string(info.param.server) + "Server" + info.param.client + "Clients";
                         });

// ---------------------------------------------------------------- per-request objects

TEST(PerRequestObject, EachClientHasItsOwnAndItGoesWithTheClient) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  Client a, b;
  ASSERT_EQ(a.Do("counter"), "ok");
  ASSERT_EQ(b.Do("counter"), "ok");
  // Separate totals prove separate objects: A reaches 5 and then 6, untouched by the 2 that B adds
  // in between. The server numbers them by creation, so A has counter 1 and B counter 2.
  EXPECT_EQ(a.Do("add 5"), "total 5");
  EXPECT_EQ(b.Do("add 2"), "total 2");
  EXPECT_EQ(a.Do("add 1"), "total 6");
  std::string pid = a.Do("counter-pid");
  EXPECT_EQ(pid, b.Do("counter-pid"));
  ASSERT_TRUE(bus.WaitForOutput("test counter 2 made", kWait));

  ASSERT_EQ(a.Do("release-counter"), "ok");
  EXPECT_TRUE(bus.WaitForOutput("test counter 1 released", kWait)) << bus.Output();
  // SIGKILL gives the client no chance to release anything, so the server has to notice the loss
  // by itself.
  b.Process().Kill(SIGKILL);
  EXPECT_TRUE(bus.WaitForOutput("test counter 2 released", kWait)) << bus.Output();

  // a new object from the same server, within its idle delay
  ASSERT_EQ(a.Do("counter"), "ok");
  // A total of 3 and not 9 shows a fresh object, and the unchanged pid below shows that the server
  // did not restart in between.
  EXPECT_EQ(a.Do("add 3"), "total 3");
  EXPECT_EQ(a.Do("counter-pid"), pid);
}

// ---------------------------------------------------------------- the idle end

TEST(IdleEnd, TheServerEndsItsIdleDelayAfterTheLastRelease) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  ASSERT_TRUE(bus.WriteActivationFile(kName, ServerProgram(), {"--idle-ms", "600", "--pause-ms", "100"}));
  Client a;
  ASSERT_EQ(a.Do("create"), "ok");
  pid_t server = PidFrom(a.Do("pid"));
  ASSERT_GT(server, 0);
  ASSERT_EQ(a.Do("release"), "ok");
  auto released = std::chrono::steady_clock::now();
  // The bus started this server, so the test has no ChildProcess for it and follows it by the pid
  // the client reported.
  ASSERT_TRUE(testing::WaitForProcessExit(server, kWait));
  EXPECT_GE(MsSince(released), 600u);
  EXPECT_TRUE(bus.WaitForOutput("600 ms without client locks: com.vandrel.ComponentTest ends", kWait)) << bus.Output();
  EXPECT_FALSE(bus.HasOwner(kName));

  // the next client starts a new one
  ASSERT_EQ(a.Do("create"), "ok");
  // The same client process creates again after its first server is gone, so its runtime must cope
  // with a new owner of the name.
  pid_t next = PidFrom(a.Do("pid"));
  EXPECT_GT(next, 0);
  EXPECT_NE(next, server);
}

TEST(IdleEnd, AServerStartedByHandThatNoClientAsksEndsAfterItsDelay) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  // Started directly and never asked for an object, so the delay has to run from the start and not
  // only from a last release.
  ChildProcess server(ServerProgram(), {"--idle-ms", "600", "--pause-ms", "100"});
  ASSERT_TRUE(server.Started());
  const auto started = std::chrono::steady_clock::now();
  const auto status = server.Wait(kWait);
  ASSERT_TRUE(status);
  // Wait hands back a raw wait status; WEXITSTATUS means something only once WIFEXITED holds.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_GE(MsSince(started), 600u);
  EXPECT_FALSE(bus.HasOwner(kName));
}

TEST(IdleEnd, TheServerStaysWhileAClientHoldsIt) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  // A longer delay than in the other idle tests, to leave B time to create its object after A has
  // let go.
  ASSERT_TRUE(bus.WriteActivationFile(kName, ServerProgram(), {"--idle-ms", "1500", "--pause-ms", "100"}));
  Client a, b;
  ASSERT_EQ(a.Do("create"), "ok");
  pid_t server = PidFrom(a.Do("pid"));
  ASSERT_EQ(a.Do("release"), "ok");  // no lock: the delay runs...
  ASSERT_EQ(b.Do("create"), "ok");   // ...and a client comes within it
  EXPECT_EQ(PidFrom(b.Do("pid")), server);
  // the delay runs out with B holding the object: the server stays
  ASSERT_TRUE(bus.WaitForOutput("client lock(s): com.vandrel.ComponentTest stays", kWait)) << bus.Output();
  // Only meaningful after the message above: before the delay has run out, the server would be
  // alive in any case.
  EXPECT_TRUE(testing::ProcessAlive(server));
  EXPECT_EQ(b.Do("set still"), "ok");
  EXPECT_EQ(b.Do("get"), "value still");
  ASSERT_EQ(b.Do("release"), "ok");
  EXPECT_TRUE(testing::WaitForProcessExit(server, kWait));
}

TEST(IdleEnd, AKilledClientsLockIsReleased) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  Client a;
  ASSERT_EQ(a.Do("create"), "ok");
  // The client now holds both the shared object and a counter. If either hold outlived the kill,
  // the server would stay and the wait for its exit would fail.
  ASSERT_EQ(a.Do("counter"), "ok");
  pid_t server = PidFrom(a.Do("pid"));
  ASSERT_GT(server, 0);
  a.Process().Kill(SIGKILL);
  auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(testing::WaitForProcessExit(server, kWait)) << bus.Output();
  EXPECT_GE(MsSince(killed), 400u);  // the built activation file's idle delay
  EXPECT_TRUE(bus.WaitForOutput("test counter 1 released", kWait));
}

// ---------------------------------------------------------------- registration and activation

TEST(Registration, RegServerWritesAndUnregServerRemovesTheActivationFile) {
  const auto folder = vyd::testing::SandboxFolder() / "services";
  const auto file = folder / "com.vandrel.ComponentTest.service";
  // Passed to the child processes only, so this test's own environment stays as it was.
  const std::string env = "VYD_DBUS_SERVICE_DIR=" + folder.string();
  {
    ChildProcess reg(ServerProgram(), {"/RegServer"}, {env});
    auto status = reg.Wait(kWait);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  auto text = vyd::ReadWholeFile(file);
  ASSERT_TRUE(text);
  // Exec holds the bare program: with /RegServer copied into it, an activated server would
  // register again instead of serving. The comparison expects no quotes, so the helper's path must
  // not need any.
  EXPECT_EQ(*text, "[D-BUS Service]\nName=com.vandrel.ComponentTest\nExec=" + ServerProgram() + "\n");
  {
    ChildProcess unreg(ServerProgram(), {"-unregserver"}, {env});
    auto status = unreg.Wait(kWait);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Registration, TheFirstCreationStartsARegisteredServer) {
  // With false the bus starts without an activation file for the server, so only the registration
  // below can make it known.
  PrivateBus bus(PrivateBus::Options{{}, false});
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  {
    ChildProcess reg(ServerProgram(), {"/RegServer"}, {"VYD_DBUS_SERVICE_DIR=" + bus.ServiceFolder().string()});
    ASSERT_TRUE(reg.Wait(kWait));
  }
  // The bus was already running when the file was written and has to read its service folder
  // again. Registering alone must not start the server, hence the owner check that follows.
  bus.ReloadConfig();
  EXPECT_FALSE(bus.HasOwner(kName));
  Client a;
  ASSERT_EQ(a.Do("create"), "ok");
  EXPECT_TRUE(bus.HasOwner(kName));
  pid_t server = PidFrom(a.Do("pid"));
  EXPECT_EQ(bus.PidOf(kName), server);
}

class Creation : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body. Each test gets a new fixture and so
  // its own bus with nothing registered.
  void SetUp() override { ASSERT_TRUE(bus_.Running()) << bus_.Failure(); }
  HRESULT Create(std::shared_ptr<ITestShared>* s, uint32_t boundMs = component::kDefaultStartBoundMs) {
    std::shared_ptr<component::Runtime> runtime;
    component::Runtime::Options options;
    HRESULT hr = component::Runtime::Create(options, &runtime);
    if (vyd::platform::FAILED(hr)) return hr;
    component::CreateOptions create;
    create.boundMs = boundMs;
    hr = runtime->CreateInstance(kName, s, create);
    // The error text is read before the reset and Shutdown, so nothing they do can replace it. The
    // object is dropped while its runtime still exists, which leaves callers with only the result
    // and text_.
    auto info = vyd::platform::GetErrorInfo();
    text_ = info ? info->description : "";
    s->reset();
    runtime->Shutdown();
    return hr;
  }
  PrivateBus bus_{PrivateBus::Options{{}, false}};
  std::string text_;
};

TEST_F(Creation, FailsClearlyWhenNothingIsRegistered) {
  std::shared_ptr<ITestShared> s;
  EXPECT_EQ(Create(&s), vyd::platform::REGDB_E_CLASSNOTREG);
  EXPECT_NE(text_.find("The server com.vandrel.ComponentTest is not registered"), std::string::npos) << text_;
}

TEST_F(Creation, FailsWhenTheServerDoesNotComeUpWithinTheBound) {
  // The program starts but does not take its name on the bus, so the request can end only by
  // running into the bound.
  ASSERT_TRUE(bus_.WriteActivationFile(kName, ServerProgram(), {"--never-claim"}));
  std::shared_ptr<ITestShared> s;
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Create(&s, 800), vyd::platform::CO_E_SERVER_EXEC_FAILURE);
  // Allows 50 ms of timer slack below the 800 ms bound, yet still catches a failure reported at
  // once.
  EXPECT_GE(MsSince(started), 750u);
  EXPECT_EQ(text_, "The server com.vandrel.ComponentTest did not come up within 800 ms");
}

TEST_F(Creation, FailsWhenTheServerCannotStart) {
  // The name is registered but its program does not exist. The code is the same as for a server
  // that comes up too late, so the text has to tell the two apart.
  ASSERT_TRUE(bus_.WriteActivationFile(kName, (vyd::testing::SandboxFolder() / "no-such-program").string()));
  std::shared_ptr<ITestShared> s;
  EXPECT_EQ(Create(&s), vyd::platform::CO_E_SERVER_EXEC_FAILURE);
  EXPECT_NE(text_.find("The server com.vandrel.ComponentTest could not be started"), std::string::npos) << text_;
}

TEST_F(Creation, AFailedConstructionIsReturnedToEveryRequest) {
  // The 3000 ms delay keeps the failed server alive long enough to read its pid and send a second
  // request.
  ASSERT_TRUE(bus_.WriteActivationFile(
      kName, ServerProgram(), {"--fail-construct", "Creation of tray icon failed", "--idle-ms", "3000", "--pause-ms", "50"}));
  std::shared_ptr<ITestShared> s;
  EXPECT_EQ(Create(&s), -1);
  EXPECT_EQ(text_, "Creation of tray icon failed");
  pid_t server = bus_.PidOf(kName);
  ASSERT_GT(server, 0);
  Client other;
  // -1 as 32 bits is FFFFFFFF, so the second client, a separate process, receives the same code
  // and text. The pid check after it shows that one server answered both.
  EXPECT_EQ(other.Do("create"), "error FFFFFFFF Creation of tray icon failed");
  EXPECT_EQ(bus_.PidOf(kName), server);
  // with no client left the server ends as usual
  EXPECT_TRUE(testing::WaitForProcessExit(server, kWait));
}

}  // namespace
}  // namespace vyd::componenttest
