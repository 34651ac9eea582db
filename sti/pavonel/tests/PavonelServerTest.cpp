// The server pavonel on a private bus, with this test process as its clients: one shared
// controller for all of them, a link through the bus to a socket peer, the idle end and
// the registration.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/Files.h"
#include "platform/Status.h"
#include "platform/component/Runtime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/testing/Sandbox.h"
#include "sti/pavonel/tests/PavonelRecorder.h"
#include "sti/pavonel/tests/SocketPeer.h"

namespace vyd::sti {
namespace {

using platform::S_OK;
using vyd::testing::ChildProcess;
using vyd::testing::PrivateBus;
using Lines = std::vector<std::string>;
namespace component = vyd::component;

// Upper bound in milliseconds for waits that normally end much sooner; it is not an expected
// duration.
constexpr uint32_t kWait = 20000;
constexpr const char* kName = "com.vandrel.Pavonel";
// The controller's own address and that of the far side. The socket peer is constructed with the
// two swapped.
constexpr int16_t kLocal = 0x0300;
constexpr int16_t kForeign = 0x0100;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed creation
// therefore goes on to the caller, which has to check the pointer.
std::shared_ptr<component::Runtime> Connect() {
  component::Runtime::Options options;
  options.apartment = component::Apartment::Multi;
  std::shared_ptr<component::Runtime> r;
  EXPECT_EQ(component::Runtime::Create(options, &r), S_OK);
  return r;
}

// Based on the steady clock, so a change of the system time cannot distort the measured intervals.
uint32_t MsSince(std::chrono::steady_clock::time_point t) {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}

// Each test gets its own bus and thus its own server process. The runtimes are declared after bus_
// and so are destroyed before it.
class PavonelServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.Running()) << bus_.Failure();
    a_ = Connect();
    b_ = Connect();
    ASSERT_TRUE(a_ && b_);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at a failed assertion, so either runtime may still be
    // null.
    for (auto* r : {&a_, &b_})
      if (*r) (*r)->Shutdown();
  }
  template <class T>
  std::shared_ptr<T> Create(component::Runtime& r) {
    // A failed creation is reported here and leaves the pointer null for the calling test to
    // check.
    std::shared_ptr<T> object;
    EXPECT_EQ(r.CreateInstance(kName, &object), S_OK);
    return object;
  }

  PrivateBus bus_;
  std::shared_ptr<component::Runtime> a_, b_;
};

TEST_F(PavonelServer, TwoClientsShareOneController) {
  auto la = Create<ISTI_Logical>(*a_);
  auto lb = Create<ISTI_Logical>(*b_);
  ASSERT_TRUE(la && lb);
  EXPECT_GT(bus_.PidOf(kName), 0);

  int16_t state = 0;
  ASSERT_EQ(lb->get_SocketState(&state), S_OK);
  EXPECT_EQ(state, NOT_INIT);
  // Set through client A and read back through client B: the values can match only if both reach
  // the same controller.
  ASSERT_EQ(la->Init(0x0765, 0x0123, 'B', 1, 40, 96), S_OK);
  int16_t v = 0;
  ASSERT_EQ(lb->get_LocalPort(&v), S_OK);
  EXPECT_EQ(v, 0x0765);
  ASSERT_EQ(lb->get_ForeignPort(&v), S_OK);
  EXPECT_EQ(v, 0x0123);
  ASSERT_EQ(lb->get_SocketState(&state), S_OK);
  EXPECT_EQ(state, CLOSED);
  std::shared_ptr<ISTI_DataLink> db;
  ASSERT_EQ(component::Query(lb, &db), S_OK);
  ASSERT_EQ(db->get_MaxPacketSize(&v), S_OK);
  EXPECT_EQ(v, 96);

  // a refusal crosses with its status and text
  platform::ClearErrorInfo();
  // Only the size 300 is outside 33 to 255. The error information was cleared just before, so the
  // text checked below must stem from this call.
  EXPECT_EQ(la->Init(1, 2, 'B', 0, 80, 300), platform::E_INVALIDARG);
  const auto info = platform::GetErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->description, "The PDU size 300 is outside the range 33 to 255.");
}

// A peer on the far side of SendIt and ReceiveIt, reached through the bus, as the core
// carries the frames to the ensemble provider.
TEST_F(PavonelServer, ALinkThroughTheBusCarriesRequestsAndAnswers) {
  auto peerRuntime = Connect();
  ASSERT_TRUE(peerRuntime);
  auto link = Create<ISTI_DataLink>(*peerRuntime);
  ASSERT_TRUE(link);
  // The addresses are swapped against the controller's Init, since the peer is the other end of
  // the same link.
  auto peer = std::make_shared<testing::SocketPeer>(kForeign, kLocal);
  uint32_t cookie = 0;
  ASSERT_EQ(component::Advise<_ISTI_DataLinkEvents>(link, std::shared_ptr<_ISTI_DataLinkEvents>(peer), &cookie), S_OK);
  // The peer is advised and started before Init and Open, so it does not miss the first frame. It
  // gets a raw pointer, so link must live until Stop.
  peer->Start(link.get());

  auto la = Create<ISTI_Logical>(*a_);
  auto lb = Create<ISTI_Logical>(*b_);
  auto ra = testing::PavonelRecorder::AttachTo(la);
  auto rb = testing::PavonelRecorder::AttachTo(lb);
  ASSERT_TRUE(ra && rb);

  ASSERT_EQ(la->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
  ASSERT_EQ(la->Open(), S_OK);
  // A opens the link but B is asked for the state, and the peer must agree as well.
  auto established = [&] {
    int16_t s = 0;
    return lb->get_SocketState(&s) == S_OK && s == ESTABLISHED && peer->State() == ESTABLISHED;
  };
  ASSERT_TRUE(peer->WaitFor(established, kWait));
  // every client sees the frames too
  const std::string syn = "SendIt PMessage=" + EventRecorder::Quote(peer->FramesIn().front());
  EXPECT_TRUE(ra->WaitForLine(syn, kWait));
  EXPECT_TRUE(rb->WaitForLine(syn, kWait));
  // without a tray the status texts go to the log
  EXPECT_TRUE(bus_.WaitForOutput("Pavonel connect at ", kWait)) << bus_.Output();

  std::shared_ptr<ISTI_LogicalAction> action;
  ASSERT_EQ(component::Query(lb, &action), S_OK);
  // 45005 seconds are 12 * 3600 + 30 * 60 + 5, sent as 12:30:05; 850 is 3 * 250 + 100, sent as
  // 03:100.
  ASSERT_EQ(action->Send_RCONFIG_REQ("CFG1", 45005, 850), S_OK);
  ASSERT_TRUE(peer->WaitFor([&] { return !peer->Received().empty(); }, kWait));
  EXPECT_EQ(peer->Received(), Lines{"RCONFIG REQ CFG1 12:30:05 03:100;"});

  peer->Send("RCONFIG DEF CFG1 12:30:05 03:100;");
  // The specific event comes before the general Receive, whose text has lost the closing
  // semicolon. Waiting for the last line thus ensures that both are recorded.
  const Lines expected = {"Receive_RCONFIG_DEF PName=\"CFG1\" PUTC=45005 DFCT=850",
                          "Receive PMessage=\"RCONFIG DEF CFG1 12:30:05 03:100\""};
  for (auto* r : {ra.get(), rb.get()}) {
    ASSERT_TRUE(r->WaitForLine(expected.back(), kWait));
    EXPECT_EQ(r->TakeMessages(), expected);
  }

  peer->Stop();
  ASSERT_EQ(la->Close(), S_OK);
}

TEST_F(PavonelServer, TheServerEndsAbout5sAfterTheLastClientAndStaysWhileOneIsConnected) {
  auto la = Create<ISTI_Logical>(*a_);
  ASSERT_TRUE(la);
  const pid_t server = bus_.PidOf(kName);
  ASSERT_GT(server, 0);
  auto lb = Create<ISTI_Logical>(*b_);
  la.reset();  // A lets go; B still holds the object
  const auto released = std::chrono::steady_clock::now();
  // 6500 ms is longer than the roughly 5 s idle end, so a server that ignored B's reference would
  // be gone by now.
  EXPECT_FALSE(vyd::testing::WaitForProcessExit(server, 6500));
  EXPECT_TRUE(vyd::testing::ProcessAlive(server));
  int16_t state = 0;
  EXPECT_EQ(lb->get_SocketState(&state), S_OK);

  lb.reset();
  const auto last = std::chrono::steady_clock::now();
  ASSERT_TRUE(vyd::testing::WaitForProcessExit(server, kWait)) << bus_.Output();
  // The bound is 100 ms below the 5000 ms sum, to allow for timing differences between the two
  // processes.
  EXPECT_GE(MsSince(last), 4900u);  // 3000 ms idle, 2000 ms pause
  EXPECT_LT(MsSince(last), 12000u);
  EXPECT_GE(MsSince(released), 6500u);
  EXPECT_FALSE(bus_.HasOwner(kName));
}

TEST(PavonelRegistration, RegServerWritesAndUnregServerRemovesTheActivationFile) {
  // The sandbox folder is handed to the child processes through the variable below, which keeps
  // the test's service file out of the user's own folder.
  const auto folder = vyd::testing::SandboxFolder() / "services";
  const auto file = folder / "com.vandrel.Pavonel.service";
  const std::string env = "VYD_DBUS_SERVICE_DIR=" + folder.string();
  const std::string program = vyd::testing::BuiltProgram("pavonel");
  {
    ChildProcess reg(program, {"/RegServer"}, {env});
    auto status = reg.Wait(kWait);
    ASSERT_TRUE(status);
    // The exit code has a meaning only if the process ended normally, so WIFEXITED is tested
    // first.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  auto text = vyd::ReadWholeFile(file);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "[D-BUS Service]\nName=com.vandrel.Pavonel\nExec=" + program + "\n");
  {
    // Uses a dash and lower case where the registration used a slash and mixed case, so both
    // spellings of a switch are exercised.
    ChildProcess unreg(program, {"-unregserver"}, {env});
    auto status = unreg.Wait(kWait);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace vyd::sti
