// The document's modal waits on the user-interface thread: a flag set before, a flag
// raised by a message handled during the wait, a second wait from a handler, the wait
// box's Cancel, the program quitting, the pause of flag 17 on the test's clock, the
// variant that ends with the command handler, and a worker thread that hands the
// scheduler's next item over while the user-interface thread waits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "mainprogram/config/tests/DocTestHost.h"

namespace vyd::mainprogram::testing {
namespace {

constexpr int kRaise3 = 40001;
constexpr int kRaise4 = 40002;
constexpr int kRaise5 = 40003;
constexpr int kNested = 40004;
constexpr int kQuit = 40005;

class DocWait : public ::testing::Test {
 protected:
  DocWait() : host_(&clock_) {
    for (auto [id, flag] : {std::pair{kRaise3, 3u}, std::pair{kRaise4, 4u}, std::pair{kRaise5, 5u}})
      Doc().MapCommand(id, [this, id = id, flag = flag] {
        order_.push_back(id);
        Doc().m_eventFlags.SetFlag(flag, true);
      });
    Doc().MapCommand(kQuit, [] { platform::PostQuitMessage(0); });
  }
  TestDoc& Doc() { return *host_.doc; }
  void PostMessage(platform::UINT message, platform::WPARAM wParam = 0) {
    platform::PostMessage(host_.window.Handle(), message, wParam);
  }

  platform::ManualClock clock_{0, 1700000000000};
  DocHost host_;
  std::vector<int> order_;
};

TEST_F(DocWait, AFlagSetBeforeEndsTheWaitWithoutHandlingAnythingAndIsCleared) {
  Doc().m_eventFlags.SetFlag(3, true);
  host_.Post(kRaise4);
  EXPECT_TRUE(Doc().WaitForEvent(nullptr, 3, 10));
  EXPECT_TRUE(order_.empty());
  EXPECT_FALSE(Doc().m_eventFlags.IsFlagSet(3));
  host_.Pump();
  EXPECT_EQ(order_, std::vector<int>{kRaise4});
}

TEST_F(DocWait, AFlagRaisedByAMessageHandledInTheWait) {
  host_.Post(kRaise4);
  host_.Post(kRaise3);
  EXPECT_TRUE(Doc().WaitForEvent(&Doc().m_bAbortWait, 3, 10));
  EXPECT_EQ(order_, (std::vector<int>{kRaise4, kRaise3}));
  EXPECT_FALSE(Doc().m_eventFlags.IsFlagSet(3));
  EXPECT_TRUE(Doc().m_eventFlags.IsFlagSet(4));  // other flags stay
}

TEST_F(DocWait, ASecondWaitFromAHandlerEndsFirstThenTheOuterOne) {
  bool inner = false;
  Doc().MapCommand(kNested, [&] {
    order_.push_back(kNested);
    host_.Post(kRaise4);  // the outer wait's flag comes first, while the inner wait runs
    host_.Post(kRaise5);
    inner = Doc().WaitForEvent(nullptr, 5, 10);
    order_.push_back(-kNested);
  });
  host_.Post(kNested);
  EXPECT_TRUE(Doc().WaitForEvent(nullptr, 4, 10));
  EXPECT_TRUE(inner);
  EXPECT_EQ(order_, (std::vector<int>{kNested, kRaise4, kRaise5, -kNested}));
}

TEST_F(DocWait, TheWaitBoxsCancelEndsTheWaitWithFailureAtOnce) {
  PostMessage(kCmdWaitBoxCancel);
  EXPECT_FALSE(Doc().WaitForEvent(&Doc().m_bAbortWait, 3, 10));
  EXPECT_EQ(Doc().m_bAbortWait, 0);
  EXPECT_EQ(clock_.TickCount(), 0u);  // no time passed
  // the Cancel wins over an answer handled in the same pass
  PostMessage(kCmdWaitBoxCancel);
  host_.Post(kRaise3);
  EXPECT_FALSE(Doc().WaitForEvent(&Doc().m_bAbortWait, 3, 10));
  EXPECT_FALSE(Doc().m_eventFlags.IsFlagSet(3));
  // a pause is cancelled the same way
  PostMessage(kCmdWaitBoxCancel);
  EXPECT_FALSE(Doc().WaitForEvent(&Doc().m_bAbortWait, CEventFlags::kPauseFlag, 3));
  host_.Pump();
}

TEST_F(DocWait, QuittingEndsTheWaitWithFailureAndLeavesTheQuitForTheLoop) {
  host_.Post(kQuit);
  EXPECT_FALSE(Doc().WaitForEvent(nullptr, 3, 10));
  EXPECT_FALSE(Doc().m_eventFlags.IsFlagSet(3));
  EXPECT_FALSE(Doc().WaitForEvent(nullptr, 4, 10));  // still quitting
  EXPECT_EQ(platform::RunMessageLoop(), 0);
}

TEST_F(DocWait, Flag17IsAPauseOfItsSecondsOnTheDocumentsClock) {
  constexpr int kAdvance = 40010, kCheck = 40011;
  bool stillWaiting = false;
  Doc().MapCommand(kAdvance, [&] {
    clock_.Advance(2999);
    host_.Post(kCheck);
  });
  Doc().MapCommand(kCheck, [&] {
    stillWaiting = true;  // 2999 ms did not end the pause
    clock_.Advance(1);
  });
  host_.Post(kAdvance);
  EXPECT_TRUE(Doc().WaitForEvent(nullptr, CEventFlags::kPauseFlag, 3));
  EXPECT_TRUE(stillWaiting);
  EXPECT_EQ(clock_.TickCount(), 3000u);

  // any other flag that does not come in its time: FALSE
  host_.Post(kAdvance);
  EXPECT_FALSE(Doc().WaitForEvent(nullptr, 3, 3));
}

TEST_F(DocWait, TheCommandHandlerVariantEndsWithTheCommandHandler) {
  EXPECT_FALSE(Doc().WaitForCommandHandlerEvent(nullptr, 3, 10));  // not connected: at once
  EXPECT_EQ(clock_.TickCount(), 0u);

  Doc().SetCommandHandlerConnected(true);
  host_.Post(kRaise3);
  EXPECT_TRUE(Doc().WaitForCommandHandlerEvent(nullptr, 3, 10));

  constexpr int kLinkDown = 40020;
  Doc().MapCommand(kLinkDown, [this] { Doc().SetCommandHandlerConnected(false); });
  host_.Post(kLinkDown);
  EXPECT_FALSE(Doc().WaitForCommandHandlerEvent(nullptr, 3, 10));
  // the loss set the abort word; the next modal wait starts afresh
  EXPECT_FALSE(Doc().WaitForEvent(&Doc().m_bAbortWait, 3, 0));
  host_.Post(kRaise3);
  EXPECT_TRUE(Doc().WaitForEvent(&Doc().m_bAbortWait, 3, 10));
}

TEST_F(DocWait, AWorkerHandsTheNextItemOverWhileTheUserInterfaceWaits) {
  Doc().files[ProgramFolder() + "SPP_A/Evening.MKC"] = CConfiguration();
  Doc().files[ProgramFolder() + "SPP_A/Evening.MKC"].SetName("Evening");
  CSchedulerData item;
  item.SetProfileName("SPP_A");
  item.SetConfigName("Evening");
  item.SetTime(20, 0, 0);
  CScheduler::Position position = Doc().m_scheduler.AddItem(item);

  std::thread::id handledOn;
  std::atomic<bool> sent{false};
  std::thread reconfiguration([&] {
    Doc().m_scheduler.SetNextItem(position);  // sends 33182 and waits for it
    sent = true;
    Doc().m_eventFlags.SetFlag(6, true);
    host_.Post(kCmdChangeDirectories);  // wakes the waiting loop
  });
  Doc().MapCommand(kCmdNewNextConfigData, [&] {
    handledOn = std::this_thread::get_id();
    EXPECT_FALSE(sent);
    Doc().OnNewNextConfigData();
  });
  EXPECT_TRUE(Doc().WaitForEvent(nullptr, 6, 30));
  reconfiguration.join();
  EXPECT_EQ(handledOn, std::this_thread::get_id());
  EXPECT_EQ(Doc().m_reconfigItem.GetConfigName(), "Evening");
  EXPECT_EQ(Doc().m_cfgNext.GetName(), "Evening");
  EXPECT_EQ(Doc().opened.back(), (TestDoc::Opened{ProgramFolder() + "SPP_A/Evening.MKC", 10, true, false}));
}

// The simulator's start ("-WOE") waits for the simulator's window, on the document's
// clock: it ends as soon as the window is there, and at 1000 ms when it never comes.
// Here "Tovaly.exe" is a program that starts and opens no window of its own.
class SimulatorStart : public DocWait {
 protected:
  SimulatorStart() {
    const std::filesystem::path bin = ProgramFolder() + "simbin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "tovaly") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(bin / "tovaly", std::filesystem::perms::owner_all);
    ::setenv("VYD_BIN_DIR", bin.c_str(), 1);
  }
  ~SimulatorStart() override {
    ::unsetenv("VYD_BIN_DIR");
    simulator_.Destroy();
  }
  static constexpr int kAppear = 40030, kAdvance = 40031, kCheck = 40032;
  platform::Window simulator_;
};

TEST_F(SimulatorStart, TheWaitEndsWhenTheSimulatorsWindowAppears) {
  Doc().MapCommand(kAppear, [this] {
    std::string error;
    EXPECT_TRUE(simulator_.Create("RO Rovedoriz", &error)) << error;
  });
  host_.Post(kAppear);
  EXPECT_TRUE(Doc().StartSimulator());
  EXPECT_EQ(clock_.TickCount(), 0u);
  // a window that is there already: no wait at all
  EXPECT_TRUE(Doc().StartSimulator());
}

TEST_F(SimulatorStart, WithoutTheWindowTheWaitEndsAtItsBound) {
  bool stillWaiting = false;
  Doc().MapCommand(kAdvance, [&] {
    clock_.Advance(CMavrokDoc::kSimulatorWaitMs - 1);
    host_.Post(kCheck);
  });
  Doc().MapCommand(kCheck, [&] {
    stillWaiting = true;
    clock_.Advance(1);
  });
  host_.Post(kAdvance);
  EXPECT_FALSE(Doc().StartSimulator());
  EXPECT_TRUE(stillWaiting) << "999 ms did not end the wait";
  EXPECT_EQ(clock_.TickCount(), CMavrokDoc::kSimulatorWaitMs);
}

TEST_F(SimulatorStart, ASimulatorThatDoesNotStartIsNotWaitedFor) {
  std::filesystem::remove(ProgramFolder() + "simbin/tovaly");
  bool handled = false;
  Doc().MapCommand(kAdvance, [&] {
    handled = true;
    clock_.Advance(CMavrokDoc::kSimulatorWaitMs);
  });
  host_.Post(kAdvance);  // ends a wait that should not be there
  EXPECT_FALSE(Doc().StartSimulator());
  EXPECT_FALSE(handled);
  host_.Pump();
  EXPECT_TRUE(handled);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
