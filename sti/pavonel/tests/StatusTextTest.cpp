// The texts of the tray icon, from the sequence of link states the status thread reads.
#include <gtest/gtest.h>

#include <mutex>

#include "sti/pavonel/StatusText.h"
#include "sti/pavonel/tests/ControllerFixture.h"

namespace vyd::sti {
namespace {

// Two levels are checked: StatusText alone, fed tables of link states with one time per row, and
// the status thread of a real controller linked to a SocketPeer. In the second case the texts and
// icon changes arrive at a RecordingDisplay, whose event order the test examines. The times are
// fixed, so whole texts can be compared.
platform::SystemTime At(int day, int month, int hour, int minute, int second) {
  platform::SystemTime t;
  t.year = 2024;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

// "" in tip: the tooltip stays; "-": no update at all (the group did not change).
struct Step {
  int state;
  const char* tip;
  bool animated;
};

void RunSteps(const std::vector<Step>& steps) {
  // One StatusText serves the whole table, because its answer to a state depends on the states
  // before it.
  StatusText st;
  int second = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("state " + std::to_string(s.state));
    // The second advances on each row, also on one without an update, so the expected text carries
    // the row's index: SYN_RCVD is row 4 and shows 09:05:04.
    const auto u = st.OnState(s.state, At(3, 7, 9, 5, second++));
    if (std::string(s.tip) == "-") {
      EXPECT_FALSE(u.has_value());
      continue;
    }
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->animated, s.animated);
    if (*s.tip == 0)
      EXPECT_FALSE(u->tip.has_value());
    else
      EXPECT_EQ(u->tip.value_or("(none)"), s.tip);
  }
}

TEST(StatusText, ConnectLoseAndReconnect) {
  RunSteps({
      {NOT_INIT, "-", false},  // shown as if at start
      {CLOSED, "Pavonel building connection canceld at 03.07 09:05:01 !", false},
      {SYN_SENT, "Pavonel try to connecting since 03.07 09:05:02 !", false},
      {SYN_SENT, "-", false},
      {SYN_RCVD, "Pavonel connect at 03.07 09:05:04 !", true},
      {ESTABLISHED, "-", true},  // the same group
      {SYN_SENT, "Pavonel try to reconnecting since 03.07 09:05:06 !", false},
      {CLOSED, "", false},       // reconnecting: the text stays
      {SYN_SENT, "", false},     // still reconnecting
      {ESTABLISHED, "Pavonel reconnect at 03.07 09:05:09 !", true},
      {CLOSING, "Pavonel try to close since 03.07 09:05:10 !", false},
      {TIME_WAIT, "Pavonel wait for closing since 03.07 09:05:11 !", false},
      {CLOSED, "Pavonel lost connection at 03.07 09:05:12 !", false},
      {LAST_ACK, "-", false},
      {NOT_INIT, "Pavonel is uninitilized since 03.07 09:05:14 !", false},
  });
}

// Without a connection in this run, LAST_ACK gives the cancelled text, where the other table, once
// connected, ends in the lost one. Likewise NOT_INIT gives the started text here.
TEST(StatusText, StatesOfEachGroupAndOutsideValues) {
  RunSteps({
      {99, "-", false},
      {111, "-", false},
      {END_WAIT_1, "Pavonel wait for closing since 03.07 09:05:02 !", false},
      {END_WAIT_2, "-", false},
      {CLOSE_WAIT, "-", false},
      {LAST_ACK, "Pavonel building connection canceld at 03.07 09:05:05 !", false},
      {NOT_INIT, "Pavonel started at 03.07 09:05:06 !", false},
  });
  EXPECT_EQ(StatusText::Build("%d.%m %H:%M:%S", At(1, 12, 23, 59, 58)), "01.12 23:59:58");
  // A result of 120 characters is answered with the fixed error text, not with a cut one.
  EXPECT_EQ(StatusText::Build(std::string(120, 'x').c_str(), At(1, 1, 0, 0, 0)), "Error in building string !");
}

// The status thread of a controller drives the display of its process.
struct RecordingDisplay : IStatusDisplay {
  // The controller's status thread writes the events while the test thread reads them, so Events
  // hands out a copy made under the lock.
  std::mutex m;
  std::vector<std::string> events;
  void ShowTip(const std::string& text) override {
    std::lock_guard<std::mutex> g(m);
    events.push_back(text);
  }
  void SetAnimated(bool animated) override {
    std::lock_guard<std::mutex> g(m);
    events.push_back(animated ? "animated" : "still");
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> g(m);
    return events;
  }
};

TEST(StatusThread, ShowsTheConnectTextAndTurnsTheIcon) {
  // 2024-07-03 09:05:00 UTC; the texts use local time, here UTC
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // Nothing advances this clock, so the connect text must show exactly 09:05:00.
  platform::ManualClock clock(0, 1719997500000);
  auto ctl = CPavonel::Create(&clock);
  auto display = std::make_shared<RecordingDisplay>();
  ctl->SetStatusDisplay(display);
  ASSERT_EQ(ctl->FinalConstruct(), platform::S_OK);
  // The ports are swapped against those given to Init: the peer's local port is the controller's
  // foreign one.
  auto peer = std::make_shared<testing::SocketPeer>(testing::kForeign, testing::kLocal);
  ctl->ConnectionPoint<_ISTI_DataLinkEvents>().Advise(peer);
  peer->Start(ctl.get());
  ASSERT_EQ(ctl->Init(testing::kLocal, testing::kForeign, 'B', 0, 80, 128), platform::S_OK);
  ctl->Open();
  ASSERT_TRUE(peer->WaitFor([&] {
    const auto e = display->Events();
    return std::find(e.begin(), e.end(), "Pavonel connect at 03.07 09:05:00 !") != e.end();
  }));
  const auto e = display->Events();
  const auto connect = std::find(e.begin(), e.end(), "Pavonel connect at 03.07 09:05:00 !");
  // This guards the connect - 1 below, which needs an event before the text.
  ASSERT_NE(connect, e.begin());
  EXPECT_EQ(*(connect - 1), "animated");
  // The peer's thread calls into the controller, so it is joined before the controller is
  // released.
  peer->Stop();
  ctl->FinalRelease();
  EXPECT_EQ(display->Events().back(), "still");  // the animation stops with the thread
}

}  // namespace
}  // namespace vyd::sti
