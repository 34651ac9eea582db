// The core object in this process, with the real STI controller on a private bus and a
// profile database whose calls throw: the one way to raise an exception inside a
// command's work, which no server of the bus can show.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Envelope.h"
#include "core/VYDCore.h"
#include "core/testing/CoreClient.h"
#include "core/testing/FakeMainProgram.h"
#include "platform/component/Component.h"
#include "platform/component/testing/PrivateBus.h"

namespace vyd::core {
namespace {

using platform::E_NOTIMPL;
using platform::HRESULT;
using platform::S_OK;
using testing::FakeMainProgram;
using vyd::testing::PrivateBus;

constexpr uint32_t kWait = 30000;

// The calls of the profile database that no command of these tests makes.
class UnusedKestrinCalls : public profiles::IKestrin {
 public:
  HRESULT Select_Current_Profile(const std::string&) override { return E_NOTIMPL; }
  HRESULT ReadLocalProfiles(std::string*) override { return E_NOTIMPL; }
  HRESULT Select_Profile(std::string*) override { return E_NOTIMPL; }
  HRESULT ShowProfile(const std::shared_ptr<component::IUnknown>&) override { return E_NOTIMPL; }
  HRESULT ShowProfile_Usage(const std::shared_ptr<component::IUnknown>&, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t) override {
    return E_NOTIMPL;
  }
  HRESULT get_CurrentName(std::string*) override { return E_NOTIMPL; }
  HRESULT InsertProfile(const std::string&, const std::string&) override { return E_NOTIMPL; }
  HRESULT Get_EGD(std::string*) override { return E_NOTIMPL; }
  HRESULT ShutDown() override { return S_OK; }
  HRESULT Set_EGD(const std::string&) override { return E_NOTIMPL; }
  HRESULT AddProfile(const std::string&, std::string*) override { return E_NOTIMPL; }
};

// Each call that a command makes throws; the others are not used.
class ThrowingKestrin final : public UnusedKestrinCalls {
 public:
  HRESULT Get_Profile(const std::string&, const std::string&, std::shared_ptr<component::IUnknown>*) override {
    throw std::bad_alloc();
  }
  HRESULT Get_ProfileNames(std::string*) override { throw std::runtime_error("the table is broken"); }
  HRESULT Change_ProfileName(const std::string&, const std::string&) override { throw 7; }
};

// An exception inside a command's work, of whatever kind, is answered INTERNL 1, and the
// core goes on answering.
TEST(CoreObject, AnExceptionInsideACommandsWorkIsAnsweredInternl1) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto runtime = testing::ConnectClient();
  ASSERT_TRUE(runtime);
  CoreSetup setup;
  setup.makeController = [&](std::shared_ptr<sti::ISTI_Logical>* controller) {
    return runtime->CreateInstance(kControllerBusName, controller);
  };
  setup.makeKestrin = [](std::shared_ptr<profiles::IKestrin>* kestrin) {
    *kestrin = std::make_shared<ThrowingKestrin>();
    return S_OK;
  };
  auto core = CVYDCore::Create(std::move(setup));
  ASSERT_EQ(core->FinalConstruct(), S_OK);
  ASSERT_TRUE(core->HasController()) << bus.Output();
  ASSERT_TRUE(core->HasKestrin());
  FakeMainProgram main;
  ASSERT_TRUE(main.Start());

  struct Row {
    const char* name;
    std::string envelope;
  };
  const Row rows[] = {
      {"a standard exception", "[COMMAND]\nCURRENT\nSPPROFILE\n\n[DATA]\nNAMES\n\n[END]"},
      {"an allocation that fails", "[COMMAND]\nCfg1\nDEFINE\n\n[SPP]\nP1\n\n[STREAM]\nS1 1\n\n[END]"},
      {"something that is no exception class", "[COMMAND]\nCURRENT\nSPPCHANGE\n\n[SPP]\nP1\n\n[DATA]\nP2\n\n[END]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = main.Envelopes().size();
    ASSERT_TRUE(main.SendCommand(row.envelope));
    ASSERT_TRUE(main.SendCommand("[COMMAND]\nCURRENT\nFOO\n\n[END]"));
    ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return main.Envelopes().size() >= before + 2; }, kWait));
    const auto e = main.Envelopes();
    EXPECT_EQ(e[before], Internl1Reply());
    EXPECT_EQ(e[before + 1], UnknownReply());
  }
  core->FinalRelease();
  runtime->Shutdown();
}

// A profile database whose server ends now and then: every fourth call of an object
// fails as a call of an ended server does.
class EndingKestrin final : public UnusedKestrinCalls {
 public:
  HRESULT Get_ProfileNames(std::string* names) override {
    if (++calls_ % 4 == 0) return component::RPC_E_DISCONNECTED;
    *names = "P1";
    return S_OK;
  }
  HRESULT Get_Profile(const std::string&, const std::string&, std::shared_ptr<component::IUnknown>*) override {
    return platform::E_FAIL;
  }
  HRESULT Change_ProfileName(const std::string&, const std::string&) override { return E_NOTIMPL; }

 private:
  std::atomic<int> calls_{0};
};

// Calls of the core from other threads while the controller's server ends twice and the
// core makes it again on its window's thread, and while the profile database is let go
// and made again by those calls: every call works on a whole set of references (the
// race is one that ThreadSanitizer sees), and the core ends up with a new controller.
TEST(CoreObject, CallsOfOtherThreadsWhileTheControllerAndTheDatabaseAreMadeAgain) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto runtime = testing::ConnectClient();
  ASSERT_TRUE(runtime);
  CoreSetup setup;
  setup.makeController = [&](std::shared_ptr<sti::ISTI_Logical>* controller) {
    return runtime->CreateInstance(kControllerBusName, controller);
  };
  setup.watchControllerEnd = [&](std::function<void()> ended) {
    return runtime->WatchServerEnds(kControllerBusName, std::move(ended));
  };
  std::atomic<int> made{0};
  setup.makeKestrin = [&](std::shared_ptr<profiles::IKestrin>* kestrin) {
    ++made;
    *kestrin = std::make_shared<EndingKestrin>();
    return S_OK;
  };
  auto core = CVYDCore::Create(std::move(setup));
  ASSERT_EQ(core->FinalConstruct(), S_OK);
  ASSERT_TRUE(core->HasController()) << bus.Output();

  std::atomic<bool> stop{false};
  std::atomic<int> names{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&] {
      while (!stop) {
        (void)core->RequestCounter();
        int32_t result = 0;
        (void)core->ReadConfig("Cfg1", &result);
        std::string n;
        if (core->ReadProfileNames(&n) == S_OK && n == "P1") ++names;
        (void)core->HasController();
      }
    });
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const pid_t pid = bus.PidOf(kControllerBusName);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // the core's window runs here: the restart comes while the callers call
    ASSERT_TRUE(FakeMainProgram::WaitFor(
        [&] {
          const pid_t now = bus.PidOf(kControllerBusName);
          return now > 0 && now != pid && core->HasController();
        },
        kWait))
        << bus.Output();
  }
  ASSERT_TRUE(FakeMainProgram::WaitFor([&] { return made.load() > 2 && names.load() > 10; }, kWait));
  stop = true;
  for (auto& c : callers) c.join();
  int16_t state = 0;
  std::shared_ptr<sti::ISTI_Logical> controller;
  ASSERT_EQ(runtime->CreateInstance(kControllerBusName, &controller), S_OK);
  EXPECT_EQ(controller->get_SocketState(&state), S_OK);
  core->FinalRelease();
  runtime->Shutdown();
}

}  // namespace
}  // namespace vyd::core
