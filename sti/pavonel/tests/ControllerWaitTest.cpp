// The controller's threads on a clock of the test (SteppedClock), which moves only when
// the test moves it: an idle link wakes none of them, work that arrives is taken at once,
// the periods still pace what goes out (one record per SendElapseTime), and the
// acknowledgement time-out counts its ticks only while a frame waits for its
// acknowledgement, as many as TimeOutCounts. The peer on the far side runs in real time.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "sti/pavonel/Pavonel.h"
#include "sti/pavonel/tests/ControllerFixture.h"
#include "sti/pavonel/tests/PavonelRecorder.h"
#include "sti/pavonel/tests/SocketPeer.h"
#include "sti/transport/tests/TransportFixture.h"

namespace vyd::sti {
namespace {

using platform::S_OK;
using testing::kForeign;
using testing::kLocal;
using testing::View;
using Lines = std::vector<std::string>;

struct TipDisplay : IStatusDisplay {
  std::mutex m;
  std::vector<std::string> tips;
  void ShowTip(const std::string& text) override {
    std::lock_guard<std::mutex> g(m);
    tips.push_back(text);
  }
  void SetAnimated(bool) override {}
  std::vector<std::string> Tips() {
    std::lock_guard<std::mutex> g(m);
    return tips;
  }
};

class SteppedControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // the status texts are in local time, here UTC
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ctl = CPavonel::Create(&clock);
    ctl->SetStatusDisplay(display);
    ASSERT_EQ(ctl->FinalConstruct(), S_OK);
    rec = testing::PavonelRecorder::Attach(*ctl);
    peer = std::make_shared<testing::SocketPeer>(kForeign, kLocal, 80);
    // the peer loses what comes from the controller while `lose` is set (no acknowledgements)
    peer->dropOut = [this](const std::string&) { return lose.load(); };
    ctl->ConnectionPoint<_ISTI_DataLinkEvents>().Advise(peer);
    peer->Start(ctl.get());
  }
  void TearDown() override {
    peer->Stop();
    clock.RunFree();
    ctl->FinalRelease();
  }

  // Until the condition holds (looked at in real time between the steps), the clock moves
  // on whenever a thread of the controller waits for a time: by the shortest such wait.
  bool RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      uint32_t step = platform::kInfinite;
      for (uint32_t ms : clock.Pending()) step = std::min(step, ms);
      if (step != platform::kInfinite) {
        clock.Advance(step);
        // The peer runs in real time: one of its ticks for every step, so that the clock
        // does not run through a whole time-out before the peer has looked at its frames.
        int seen = 0;
        peer->WaitFor([&] { return ++seen >= 2; }, 50);
      } else {
        // nothing timed: the peer's next tick is awaited (it runs every 5 ms)
        int seen = 0;
        peer->WaitFor([&] { return ++seen >= 2; }, 50);
      }
    }
    return done();
  }
  // Every thread of the controller waits, and none for a time: for its work only.
  bool WaitingForWorkOnly() {
    const std::vector<uint32_t> pending = clock.Pending();
    return pending.size() >= 6 &&
           std::all_of(pending.begin(), pending.end(), [](uint32_t ms) { return ms == platform::kInfinite; });
  }
  // Init and Open in mode B; true once both ends are ESTABLISHED and the link is quiet.
  bool Connect(int16_t timeOutCount = 80) {
    if (ctl->Init(kLocal, kForeign, 'B', 0, timeOutCount, 128) != S_OK) return false;
    ctl->Open();
    return RunUntil([&] {
      return ctl->State() == ESTABLISHED && peer->State() == ESTABLISHED && peer->AllAcknowledged() &&
             WaitingForWorkOnly();
    });
  }
  size_t FramesWith(const std::string& data) {
    size_t n = 0;
    for (const std::string& f : peer->FramesIn()) n += View(f).data == data;
    return n;
  }

  platform::SteppedClock clock{0, 1719997500000};
  std::shared_ptr<TipDisplay> display = std::make_shared<TipDisplay>();
  std::atomic<bool> lose{false};
  std::shared_ptr<CPavonel> ctl;
  std::shared_ptr<testing::PavonelRecorder> rec;
  std::shared_ptr<testing::SocketPeer> peer;
};

TEST_F(SteppedControllerTest, AnIdleLinkWakesNoThread) {
  ASSERT_TRUE(Connect());
  const size_t begun = clock.BegunCount();
  const size_t frames = peer->FramesIn().size();
  // a long time on the controller's clock, and some in real time (twenty of the peer's
  // ticks): no thread of the controller looks at anything
  clock.Advance(60000);
  int ticks = 0;
  peer->WaitFor([&] { return ++ticks >= 20; });
  EXPECT_EQ(clock.BegunCount(), begun);
  EXPECT_TRUE(WaitingForWorkOnly());
  EXPECT_EQ(peer->FramesIn().size(), frames);
  EXPECT_EQ(rec->Count("AckTimeOut"), 0u);
  // the state was shown when it changed, not by a look every period
  const std::vector<std::string> tips = display->Tips();
  EXPECT_NE(std::find(tips.begin(), tips.end(), "Pavonel connect at 03.07 09:05:00 !"), tips.end());
}

TEST_F(SteppedControllerTest, WorkIsTakenAtOnceAndTheSendPeriodPacesTheRecords) {
  ASSERT_TRUE(Connect());
  // the send thread's period apart from the others' 25 ms
  ASSERT_EQ(ctl->put_SendElapseTime(40), S_OK);
  ASSERT_EQ(ctl->Send("CONNAME INF;"), S_OK);
  ASSERT_EQ(ctl->Send("FIGNAME INF;"), S_OK);
  // the first record reaches the peer while the clock stands still
  ASSERT_TRUE(peer->WaitFor([&] { return peer->Received().size() >= 1; }));
  EXPECT_EQ(peer->Received(), Lines{"CONNAME INF;"});
  // the second waits for the send period
  ASSERT_TRUE(clock.WaitForWaiter(40));
  EXPECT_EQ(ctl->QueuedTexts(), Lines{"FIGNAME INF;"});
  clock.Advance(40);
  ASSERT_TRUE(RunUntil([&] { return peer->Received().size() >= 2; }));
  EXPECT_EQ(peer->Received(), (Lines{"CONNAME INF;", "FIGNAME INF;"}));
  // a frame from the peer is taken at once as well: its message is raised while the
  // clock stands still (after the period the last delivery began)
  ASSERT_TRUE(RunUntil([&] { return WaitingForWorkOnly(); }));
  peer->Send("COUNTER INF;");
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"COUNTER INF\""));
}

TEST_F(SteppedControllerTest, TheTimeOutCountsItsTicksOnlyWhileAFrameWaits) {
  ASSERT_TRUE(Connect(8));  // 8 ticks of 25 ms
  // nothing waits for an acknowledgement: the time passes without a time-out
  clock.Advance(10 * 8 * 25);
  EXPECT_EQ(rec->Count("AckTimeOut"), 0u);
  lose = true;
  const uint32_t sent = clock.TickCount();
  ASSERT_EQ(ctl->Send("RCONFIG INF;"), S_OK);
  ASSERT_TRUE(RunUntil([&] { return rec->Count("AckTimeOut") > 0; }));
  EXPECT_GE(clock.TickCount() - sent, 8u * 25);
  // the frame goes again after the time-out, and once acknowledged the link is quiet again
  ASSERT_TRUE(RunUntil([&] { return FramesWith("RCONFIG INF;") >= 2; }));
  lose = false;
  ASSERT_TRUE(RunUntil([&] { return peer->Received() == Lines{"RCONFIG INF;"} && WaitingForWorkOnly(); }));
}

}  // namespace
}  // namespace vyd::sti
