// The link handling with a controller and timers of the test's own: a virtual clock runs
// the window's timers, the controller records its calls and takes the state it is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Envelope.h"
#include "core/LinkManager.h"

namespace vyd::core {
namespace {

using platform::HRESULT;
using platform::S_OK;
using Lines = std::vector<std::string>;

// Records Send, Init, Open and Close as text. Open and Close leave state alone, so a test moves
// the link by setting state before it advances the clock. Apart from get_SocketState, the getters
// return S_OK without writing to their pointer.
class FakeController final : public sti::ISTI_Logical {
 public:
  HRESULT Send(const std::string& m) override { return calls.push_back("Send " + m), S_OK; }
  HRESULT Init(int16_t local, int16_t foreign, int16_t mode, int16_t repeat, int16_t count, int16_t pdu) override {
    calls.push_back("Init " + std::to_string(local) + " " + std::to_string(foreign) + " " + std::to_string(mode) +
                    " " + std::to_string(repeat) + " " + std::to_string(count) + " " + std::to_string(pdu));
    // Init drops the link, so a test that wants it up again has to set kStateEstablished after
    // this call, not before.
    state = kStateClosed;
    return S_OK;
  }
  HRESULT get_LocalPort(int16_t*) override { return S_OK; }
  HRESULT get_ForeignPort(int16_t*) override { return S_OK; }
  HRESULT get_TransferMode(int16_t*) override { return S_OK; }
  HRESULT get_Repeats(int16_t*) override { return S_OK; }
  HRESULT get_TimeOutCounts(int16_t*) override { return S_OK; }
  HRESULT Open() override { return calls.push_back("Open"), S_OK; }
  HRESULT Close() override { return calls.push_back("Close"), S_OK; }
  HRESULT get_SendElapseTime(uint32_t*) override { return S_OK; }
  HRESULT put_SendElapseTime(uint32_t) override { return S_OK; }
  HRESULT get_SocketState(int16_t* v) override { return *v = state, S_OK; }

  Lines calls;
  int16_t state = 110;
};

// Timers on a virtual clock: each runs every period until killed; Advance fires what is
// due in time order.
class FakeTimers final : public ILinkTimers {
 public:
  // Arming a running id starts its period afresh. The armed list keeps the history, also of timers
  // killed since, which lets tests check a period without waiting for it.
  void ArmTimer(uint32_t id, uint32_t ms) override {
    timers[id] = {ms, now + ms};
    armed.push_back(std::to_string(id) + "@" + std::to_string(ms));
  }
  void KillTimer(uint32_t id) override { timers.erase(id); }
  bool Running(uint32_t id) const { return timers.count(id) != 0; }
  void Advance(uint64_t ms, CLinkManager& link) {
    const uint64_t end = now + ms;
    for (;;) {
      uint32_t next = 0;
      // Starting one past end lets a timer due exactly at end still fire. Among equal times the
      // lowest id goes first, because the map is ordered and the comparison is strict.
      uint64_t due = end + 1;
      for (const auto& [id, t] : timers)
        if (t.due < due) due = t.due, next = id;
      if (due > end) break;
      now = due;
      // The next due time is set before OnTimer runs, so the link may kill or re-arm this timer in
      // its handler without the change being overwritten. A period of zero would hold the loop at
      // the same instant unless the handler killed the timer.
      timers[next].due = now + timers[next].period;
      link.OnTimer(next);
    }
    now = end;
  }
  struct T {
    uint32_t period;
    uint64_t due;
  };
  std::map<uint32_t, T> timers;
  uint64_t now = 0;
  Lines armed;
};

class Link : public ::testing::Test {
 protected:
  // The link asks for count_ through a lambda, so a test can change it after construction. The
  // profile time-out leaves a marker text in replies_, where its order among the envelopes shows.
  Link()
      : link_(LinkSetup{&timers_, [this](const std::string& e) { replies_.push_back(e); },
                        [this] { return count_; }, [this] { replies_.push_back("profile time-out"); }}) {
    link_.SetController(controller_);
  }
  void Advance(uint64_t ms) { timers_.Advance(ms, link_); }
  // Connect and let the controller come up at once.
  void Up() {
    // The 50 ms cover the Init and Open that follow Connect, the 1000 ms the next poll of the
    // state. The lists are emptied at the end so that a test sees just what happens once the link
    // is up. A failed ASSERT leaves only this helper, not the test that called it.
    link_.Connect(256, 768, 128);
    Advance(50);
    controller_->state = kStateEstablished;
    Advance(1000);
    ASSERT_EQ(replies_, Lines{LinkUpReply()});
    replies_.clear();
    controller_->calls.clear();
  }

  // With 80 the period P is 80 / 40 = 2 seconds, from which the pauses and the disconnect wait in
  // the tests follow.
  uint16_t count_ = 80;
  FakeTimers timers_;
  std::shared_ptr<FakeController> controller_ = std::make_shared<FakeController>();
  CLinkManager link_;
  Lines replies_;
};

TEST_F(Link, ComesUpOnceAndStopsTheFallbackAndTheFailure) {
  link_.Connect(256, 768, 128);
  Advance(50);
  // Connect(256, 768, 128) becomes an Init with the second argument as the local port and the
  // first as the foreign one.
  EXPECT_EQ(controller_->calls, (Lines{"Init 768 256 66 0 80 128", "Open"}));
  EXPECT_TRUE(timers_.Running(kTimerSimulatorFallback) && timers_.Running(kTimerConnectFailure));
  controller_->state = kStateEstablished;
  Advance(1000);
  EXPECT_EQ(replies_, Lines{LinkUpReply()});
  for (uint32_t id : {kTimerPoll, kTimerSimulatorFallback, kTimerConnectFailure, kTimerReopen, kTimerReopenNow})
    EXPECT_FALSE(timers_.Running(id)) << id;
  Advance(60000);
  EXPECT_EQ(replies_, Lines{LinkUpReply()});
  EXPECT_EQ(link_.Counter(), 0);
  EXPECT_FALSE(link_.SimulatorOnly());
}

TEST_F(Link, FallsBackToTheSimulatorAfterTenSecondsAndFailsAfterTwenty) {
  link_.Connect(256, 768, 128);
  Advance(50);
  controller_->calls.clear();
  // The ten seconds run from the step at 50 ms, not from Connect, so the fallback falls at 10050
  // on this clock.
  Advance(9999);
  EXPECT_TRUE(controller_->calls.empty());
  EXPECT_FALSE(link_.SimulatorOnly());
  Advance(1);
  // The service-provider id 768 gives way to the ensemble-provider id plus one, 256 + 1 = 257.
  EXPECT_EQ(controller_->calls, (Lines{"Init 257 256 66 0 80 128", "Open"}));
  EXPECT_EQ(link_.SpId(), 257);
  EXPECT_TRUE(link_.SimulatorOnly());  // frames go only to the simulator from now on
  controller_->calls.clear();
  Advance(10000);
  EXPECT_EQ(controller_->calls, Lines{"Init 257 256 66 0 80 128"});
  EXPECT_EQ(replies_, Lines{LinkFailedReply()});
  EXPECT_FALSE(timers_.Running(kTimerPoll));
  // a new connect restores the service-provider id it is given
  link_.Connect(256, 768, 96);
  Advance(50);
  EXPECT_EQ(link_.SpId(), 768);
  EXPECT_FALSE(link_.SimulatorOnly());
}

TEST_F(Link, TheThirdTimeOutReportsBrokenOnceAndReopensWithGrowingPauses) {
  Up();
  link_.OnAckTimeOut();
  link_.OnAckTimeOut();
  Advance(1000);
  EXPECT_TRUE(replies_.empty());
  EXPECT_FALSE(timers_.Running(kTimerReopen));
  link_.OnAckTimeOut();  // the third
  Advance(50);
  EXPECT_EQ(replies_, Lines{LinkBrokenReply()});
  EXPECT_EQ(controller_->calls, Lines{"Init 768 256 66 0 80 128"});
  EXPECT_EQ(link_.ReopenPause(), 4000u);  // 2 x P for the first loss
  // a resynchronisation request while broken is held back
  link_.OnZudeReconnectNeeded();
  EXPECT_EQ(replies_, Lines{LinkBrokenReply()});
  controller_->calls.clear();
  Advance(3999);
  EXPECT_TRUE(controller_->calls.empty());
  Advance(1);
  EXPECT_EQ(controller_->calls, Lines{"Open"});
  // Reopening sets the count back to 0, not to -1, so three more time-outs make a new loss even
  // though the link has not come up again. The pause then gains one P: 3 x 2000 = 6000 ms.
  EXPECT_EQ(link_.Counter(), 0);
  // lost again before it came up: no second BROKEN, the pause grows
  for (int i = 0; i < 3; ++i) link_.OnAckTimeOut();
  Advance(50);
  EXPECT_EQ(replies_, Lines{LinkBrokenReply()});
  EXPECT_EQ(link_.ReopenPause(), 6000u);
  Advance(6000);
  controller_->state = kStateEstablished;
  Advance(1000);
  EXPECT_EQ(replies_, (Lines{LinkBrokenReply(), LinkUpReply()}));
  EXPECT_FALSE(link_.Broken());
  // up again: a resynchronisation request is reported now
  link_.OnZudeReconnectNeeded();
  EXPECT_EQ(replies_.back(), LinkResyncReply());
}

// The controller's server ended and the controller was made anew: the link the main
// program asked for is opened again on the new controller; one it gave up or never asked
// for stays closed.
TEST_F(Link, AControllerMadeAnewReopensTheLinkTheMainProgramWants) {
  Up();
  auto next = std::make_shared<FakeController>();
  // The new controller goes in first, since the reopening begun by ControllerRestarted has to
  // reach it and not the old one.
  link_.SetController(next);
  link_.ControllerRestarted();
  Advance(50);
  EXPECT_EQ(replies_, Lines{LinkBrokenReply()});
  EXPECT_EQ(next->calls, Lines{"Init 768 256 66 0 80 128"});
  Advance(link_.ReopenPause());
  EXPECT_EQ(next->calls, (Lines{"Init 768 256 66 0 80 128", "Open"}));
  next->state = kStateEstablished;
  Advance(1000);
  EXPECT_EQ(replies_, (Lines{LinkBrokenReply(), LinkUpReply()}));
  EXPECT_TRUE(controller_->calls.empty());  // the old one is not called again

  struct Case {
    const char* what;
    std::function<void(CLinkManager&, FakeController&, FakeTimers&)> before;
  };
  const auto up = [](CLinkManager& link, FakeController& controller, FakeTimers& timers) {
    link.Connect(256, 768, 128);
    timers.Advance(50, link);
    controller.state = kStateEstablished;
    timers.Advance(1000, link);
  };
  const Case cases[] = {
      {"never connected", [](CLinkManager&, FakeController&, FakeTimers&) {}},
      {"disconnected",
       [&](CLinkManager& link, FakeController& controller, FakeTimers& timers) {
         up(link, controller, timers);
         link.Disconnect();
       }},
      {"given up after 20 s",
       [](CLinkManager& link, FakeController&, FakeTimers&) { link.Connect(256, 768, 128); }},
      {"shut down",
       [&](CLinkManager& link, FakeController& controller, FakeTimers& timers) {
         up(link, controller, timers);
         link.ShutdownClose();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTimers timers;
    Lines replies;
    CLinkManager link(LinkSetup{&timers, [&](const std::string& e) { replies.push_back(e); },
                                [] { return uint16_t{80}; }, nullptr});
    auto controller = std::make_shared<FakeController>();
    link.SetController(controller);
    c.before(link, *controller, timers);
    // Long enough for a connect that never comes up to fail at 20050 ms, which is what makes the
    // third case a link given up.
    timers.Advance(25000, link);
    auto made = std::make_shared<FakeController>();
    link.SetController(made);
    replies.clear();
    link.ControllerRestarted();
    // A minute is twice the longest pause, so a delayed reopening would show up too.
    timers.Advance(60000, link);
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(made->calls.empty());
  }
}

TEST_F(Link, ThePauseStopsGrowingAtThirtySeconds) {
  Up();
  std::vector<uint32_t> pauses;
  // No round lets the link come up again, so the pause grows by P each time: 4000 + 13 x 2000 =
  // 30000 at index 13. Without the ceiling the last round would reach 34000.
  for (int loss = 0; loss < 16; ++loss) {
    for (int i = 0; i < 3; ++i) link_.OnAckTimeOut();
    Advance(50);
    pauses.push_back(link_.ReopenPause());
    Advance(link_.ReopenPause());
  }
  EXPECT_EQ(pauses.front(), 4000u);
  EXPECT_EQ(pauses[13], 30000u);
  EXPECT_EQ(pauses.back(), 30000u);
}

TEST_F(Link, TimeOutsAreNotCountedBeforeTheLinkCameUp) {
  link_.Connect(256, 768, 128);
  Advance(50);
  // Five are more than the three that break a link once it was up; here the count stays at -1 and
  // no reopening is armed.
  for (int i = 0; i < 5; ++i) link_.OnAckTimeOut();
  Advance(100);
  EXPECT_FALSE(timers_.Running(kTimerReopen));
  EXPECT_EQ(link_.Counter(), -1);
}

TEST_F(Link, DisconnectWhileClosingGivesOk) {
  Up();
  link_.Disconnect();
  Advance(50);
  EXPECT_EQ(controller_->calls, Lines{"Close"});
  // A link still closing when the wait ends counts as down. The wait starts with the Close, so the
  // answer falls 3050 ms after Disconnect at the latest.
  controller_->state = kStateClosing;
  Advance(2999);
  EXPECT_TRUE(replies_.empty());
  Advance(1);  // (80 / 40 + 1) s
  EXPECT_EQ(replies_, Lines{LinkDownReply(true)});
  // a link that stays up gives ERROR
  replies_.clear();
  controller_->state = kStateEstablished;
  link_.Disconnect();
  Advance(3050);
  EXPECT_EQ(replies_, Lines{LinkDownReply(false)});
}

TEST_F(Link, TheProfileTimeOutComesAtOnceWhenTheLinkIsClosed) {
  controller_->state = kStateClosed;
  // A closed socket shortens the wait to 10 ms. With the link established the same call arms 20000
  // ms, which is checked through the armed list instead of being waited for.
  link_.ArmProfileTimeout();
  Advance(9);
  EXPECT_TRUE(replies_.empty());
  Advance(1);
  EXPECT_EQ(replies_, Lines{"profile time-out"});
  EXPECT_FALSE(timers_.Running(kTimerProfileTimeout));
  replies_.clear();
  controller_->state = kStateEstablished;
  link_.ArmProfileTimeout();
  EXPECT_EQ(timers_.armed.back(), "1003@20000");
}

TEST_F(Link, APeriodOfZeroIsTakenAsOneSecond) {
  count_ = 20;  // below 40: P would be 0
  // 20 / 40 is 0 in whole numbers; the one-second floor keeps a timer derived from P from getting
  // a period of zero.
  EXPECT_EQ(link_.Period(), 1000u);
  link_.Connect(256, 768, 128);
  Advance(50);
  EXPECT_EQ(timers_.armed.back(), "1011@20000");
  EXPECT_NE(std::find(timers_.armed.begin(), timers_.armed.end(), "1007@500"), timers_.armed.end());
}

TEST_F(Link, WithoutAControllerTheConnectFailsAfterTwentySeconds) {
  link_.SetController(nullptr);
  link_.Connect(256, 768, 128);
  // 50 ms for the first step and 20000 ms until the failure; the fallback at ten seconds passes
  // with no controller to call.
  Advance(20050);
  EXPECT_EQ(replies_, Lines{LinkFailedReply()});
  EXPECT_EQ(link_.SocketState(), kStateUnknown);
}

TEST_F(Link, ShutdownClosesAfterAHundredMilliseconds) {
  Up();
  link_.ShutdownClose();
  Advance(99);
  EXPECT_TRUE(controller_->calls.empty());
  Advance(1);
  EXPECT_EQ(controller_->calls, Lines{"Close"});
  // At -1 time-outs are not counted, so late ones do not start a reopening after the shutdown.
  EXPECT_EQ(link_.Counter(), -1);
}

TEST_F(Link, ThePropertiesDoNotTouchTheLink) {
  link_.SetEpId(-2);
  link_.SetSpId(0xFFFF);
  link_.SetTimeOutCountMax(5);
  EXPECT_EQ(link_.EpId(), -2);
  EXPECT_EQ(link_.SpId(), 0xFFFF);
  EXPECT_EQ(link_.TimeOutCountMax(), 5);
  // The ids are compared as 16-bit values: -2 is 0xFFFE there, and one more gives the 0xFFFF set
  // as the service-provider id.
  EXPECT_TRUE(link_.SimulatorOnly());  // 0xFFFE + 1
  EXPECT_TRUE(controller_->calls.empty());
  EXPECT_TRUE(timers_.armed.empty());
}

}  // namespace
}  // namespace vyd::core
