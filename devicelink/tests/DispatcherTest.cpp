// The redundancy dispatcher: routing, the re-tagging of both devices' telegrams, the
// answers flags, the keep-alive and the choice of the active device, first over two links
// whose queues the test fills and reads (no port), then with two emulated devices through
// the application: a hand-over, none while the standby is in alarm, and GetCommand on two
// threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "devicelink/RedundancyDispatcher.h"
#include "devicelink/tests/KelvraBench.h"
#include "platform/winmsg/ThreadQueue.h"

namespace vyd::devicelink::testing {
namespace {

Bytes Seq(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// A device's telegram [3, 0, 7, 0, L, type, bytes] with its CRC behind.
TelegramRecord Rec(uint8_t type, const Bytes& bytes) {
  TelegramRecord r;
  Bytes t = Cat({3, 0, 7, 0, 0, type}, bytes);
  t[4] = static_cast<uint8_t>(t.size());
  std::memcpy(r.Telegram, t.data(), t.size());
  const uint16_t crc = CalcTelegramCrc(r.Telegram, r.Length());
  r.Telegram[r.Length()] = static_cast<uint8_t>(crc);
  r.Telegram[r.Length() + 1] = static_cast<uint8_t>(crc >> 8);
  return r;
}
// A status telegram of a link: [7, 0, 3, 0, 12, 'l', code, 0 ...].
TelegramRecord Status(uint8_t code, const Bytes& extra = {}) {
  TelegramRecord r;
  const Bytes t = Cat({7, 0, 3, 0, 12, TGT_COMMAND, code}, extra);
  std::memcpy(r.Telegram, t.data(), t.size());
  return r;
}
std::string HexOf(const TelegramRecord& r) { return Hex(r.Telegram, r.Length()); }

// Two links that are never opened: what is queued stays, what is pushed waits.
struct Pair {
  ManualTimer timer;
  CSerialDeviceLink link1;
  CSerialDeviceLink link2;
  CRedundancyDispatcher d{&link1, &link2, &timer};

  CSerialDeviceLink& Link(int n) { return n == 1 ? link1 : link2; }
  std::vector<std::string> PopAll() {
    std::vector<std::string> out;
    for (TelegramRecord r; d.PopReceived(r);) out.push_back(HexOf(r));
    return out;
  }
  // The codes (byte 6) queued for the device.
  std::vector<int> Sent(int n) {
    std::vector<int> out;
    for (const TelegramRecord& r : Link(n).QueuedTelegrams()) out.push_back(r.Telegram[6]);
    return out;
  }
  // The device's link reports 241 and the application drains it.
  void BringUp(int n) {
    Link(n).PushReceived(Status(SM_CONNECTION_OK));
    PopAll();
  }
  // The device's keep-alive answer.
  void KeepAlive(int n, uint8_t s1, uint8_t s2) {
    Link(n).PushReceived(Rec(TGT_COMMAND, {170, s1, s2}));
    PopAll();
  }
};

TEST(Dispatcher, RoutesByModeAndHoldsBackForASilentDevice) {
  Pair p;
  const Bytes t = {7, 0, 3, 0, 7, TGT_COMMAND, 28};
  EXPECT_EQ(p.d.GetMode(), RDZ_MODE_BOTH);
  EXPECT_TRUE(p.d.QueueTelegram(t, 0));
  EXPECT_EQ(p.link1.OutQueueCount(), 1u);
  EXPECT_EQ(p.link2.OutQueueCount(), 1u);

  // mode 1, device 1 not answering: queued while at most one waits, device 2 gets none
  Pair q;
  q.d.SetMode(RDZ_MODE_DEVICE1);
  EXPECT_TRUE(q.d.QueueTelegram(t, 0));
  EXPECT_TRUE(q.d.SendCommandTelegram(Bytes{1, 29}, 0));
  EXPECT_FALSE(q.d.SendRawTelegram(Bytes{2, 'p', 0}, 0));
  EXPECT_FALSE(q.d.SendEncoderTelegram(0x21, Bytes{1, 5}, 0));
  EXPECT_EQ(q.Sent(1), (std::vector<int>{28, 29}));
  EXPECT_EQ(q.link2.OutQueueCount(), 0u);
  // once it answers, everything goes
  q.BringUp(1);
  EXPECT_TRUE(q.d.SendEncoderTelegram(0x21, Bytes{1, 5}, 0));
  EXPECT_EQ(q.link1.OutQueueCount(), 3u);

  // mode 2: device 2 only
  Pair r;
  r.d.SetMode(RDZ_MODE_DEVICE2);
  EXPECT_TRUE(r.d.QueueTelegram(t, 0));
  EXPECT_EQ(r.link1.OutQueueCount(), 0u);
  EXPECT_EQ(r.link2.OutQueueCount(), 1u);

  for (uint8_t m : {0, 1, 2, 3, 7, 255}) {
    r.d.SetMode(m);
    EXPECT_EQ(r.d.GetMode(), m == 1 || m == 2 ? m : 3) << int(m);
  }
}

struct RetagCase {
  std::string name;
  TelegramRecord telegram;
  std::string retag;  // DD stands for the device; "" when nothing is re-tagged
};

std::vector<RetagCase> RetagCases() {
  const uint8_t l = TGT_COMMAND, e = TGT_ENCODER_REPLY;
  std::vector<RetagCase> cases = {
      {"29 gives 224 with its first six bytes", Rec(l, Cat({29}, Seq(17, 0x40))),
       "07 00 03 00 0E 6C E0 DD 40 41 42 43 44 45"},
      {"162 gives 225", Rec(l, Cat({162}, Seq(14, 1))), "07 00 03 00 16 6C E1 DD " + Hex(Seq(14, 1))},
      {"56 gives 226 as long as it plus one", Rec(l, {56, 0x21, 0x22, 0}), "07 00 03 00 0B 6C E2 DD 21 22 00"},
      {"169 gives 228", Rec(l, Cat({169}, Seq(78, 1))), "07 00 03 00 56 6C E4 DD " + Hex(Seq(78, 1))},
      {"168 gives 229", Rec(l, {168, 1}), "07 00 03 00 09 6C E5 DD 01"},
      {"88 gives 231", Rec(l, Cat({88}, Seq(80, 1))), "07 00 03 00 58 6C E7 DD " + Hex(Seq(80, 1))},
      {"161 gives 233", Rec(l, Cat({161}, Seq(13, 1))), "07 00 03 00 15 6C E9 DD " + Hex(Seq(13, 1))},
      {"encoder 52 gives 230 with five bytes", Rec(e, {0x21, 52, 1, 2, 3, 4, 5}),
       "03 00 07 00 0E A5 21 E6 DD 01 02 03 04 05"},
      {"encoder 56 gives 231", Rec(e, Cat({0x21, 56}, Seq(102, 1))),
       "03 00 07 00 6F A5 21 E7 DD " + Hex(Seq(102, 1))},
      {"encoder 27 gives 232", Rec(e, {0x21, 27, 1, 2, 3}), "03 00 07 00 0C A5 21 E8 DD 01 02 03"},
      {"encoder 80 gives 233", Rec(e, Cat({0x21, 80}, Seq(8, 1))), "03 00 07 00 11 A5 21 E9 DD " + Hex(Seq(8, 1))},
      {"a 0xA4 telegram is re-tagged like a reply", Rec(TGT_ENCODER_COMMAND, {0x21, 27, 9}),
       "03 00 07 00 0A A4 21 E8 DD 09"},
      {"29 shorter than its layout", Rec(l, Cat({29}, Seq(10, 1))), ""},
      {"encoder 56 shorter than its layout", Rec(e, Cat({0x21, 56}, Seq(90, 1))), ""},
      {"a console answer", Rec(TGT_TEXT_REPLY, {'o', 'k', 0}), ""},
      {"transport data", Rec(l, {85, 1, 'S', 'T', 'I'}), ""},
      {"device information", Rec(l, Cat({28}, Seq(10, 1))), ""},
      {"an encoder sub-command without a copy", Rec(e, {0x21, 70, 1, 2}), ""},
  };
  for (uint8_t sub : {2, 5, 9, 14, 15, 19, 24})
    cases.push_back({"encoder " + std::to_string(sub) + " gives 234", Rec(e, {0x21, sub, 7, 8, 9}),
                     "03 00 07 00 0C A5 21 EA DD " + Format("%02X", sub) + " 07 08"});
  return cases;
}

std::string ForDevice(std::string s, int device) {
  for (size_t at; (at = s.find("DD")) != std::string::npos;) s.replace(at, 2, Format("%02X", device));
  return s;
}

// Every telegram of the tables from the standby device (its copy only) and from the
// active one (itself, then its copy).
TEST(Dispatcher, RetagsBothDevicesTelegrams) {
  for (const RetagCase& c : RetagCases()) {
    SCOPED_TRACE(c.name);
    Pair p;
    p.link2.PushReceived(c.telegram);
    const std::vector<std::string> standby = p.PopAll();
    EXPECT_EQ(standby, c.retag.empty() ? std::vector<std::string>{} : std::vector<std::string>{ForDevice(c.retag, 2)});
    p.link1.PushReceived(c.telegram);
    std::vector<std::string> active = {HexOf(c.telegram)};
    if (!c.retag.empty()) active.push_back(ForDevice(c.retag, 1));
    EXPECT_EQ(p.PopAll(), active);
    EXPECT_EQ(p.d.GetActive(), 1);
  }
}

// A device coming up: its 241 (the standby's too), 232 with its status and the answers
// flags, 246, and once 230 through the active link.
TEST(Dispatcher, ADeviceComingUp) {
  Pair p;
  const std::string ok241 = HexOf(Status(SM_CONNECTION_OK));
  p.link2.PushReceived(Status(SM_CONNECTION_OK));
  EXPECT_EQ(p.PopAll(), (std::vector<std::string>{ok241, "07 00 03 00 0E 6C E8 02 00 00 00 01 01 01",
                                                 "07 00 03 00 08 6C F6 02", "07 00 03 00 08 6C E6 02"}));
  EXPECT_TRUE(p.d.DeviceAnswers(2));
  EXPECT_FALSE(p.d.DeviceAnswers(1));
  EXPECT_EQ(p.link1.InQueueCount(), 0u);
  // the active device: its own 241 first, and its 230 last
  p.link1.PushReceived(Status(SM_CONNECTION_OK));
  EXPECT_EQ(p.PopAll(), (std::vector<std::string>{ok241, "07 00 03 00 0E 6C E8 01 00 00 01 01 01 01",
                                                 "07 00 03 00 08 6C F6 01", "07 00 03 00 08 6C E6 01"}));
  // a 241 of a device that answers already gives no 230
  p.KeepAlive(2, 0x80, 0x40);
  p.link2.PushReceived(Status(SM_CONNECTION_OK));
  EXPECT_EQ(p.PopAll(), (std::vector<std::string>{ok241, "07 00 03 00 0E 6C E8 02 80 40 01 01 01 01",
                                                 "07 00 03 00 08 6C F6 02"}));
}

// The loss of a link: a hand-over when the other device answers and is not in alarm, else
// the application gets the loss itself; 232 and 245 either way.
TEST(Dispatcher, LossOfALink) {
  struct Case {
    std::string name;
    uint8_t lost;              // the device whose link reports
    uint8_t code;              // 240 or 244
    bool otherAnswers;
    uint8_t otherStatus2;
    bool handOver;
    std::string statusInfo;    // the 232
  } cases[] = {
      {"active lost, standby answers: hand-over", 1, 240, true, 0x00, true, "07 00 03 00 0E 6C E8 01 00 00 00 01 01 02"},
      {"244 the same", 1, 244, true, 0x40, true, "07 00 03 00 0E 6C E8 01 00 00 00 01 01 02"},
      {"standby in alarm: none", 1, 240, true, 0x80, false, "07 00 03 00 0E 6C E8 01 00 00 00 01 01 01"},
      {"standby not answering: none", 1, 240, false, 0x00, false, "07 00 03 00 0E 6C E8 01 00 00 00 00 01 01"},
      {"the standby lost", 2, 240, true, 0x00, false, "07 00 03 00 0E 6C E8 02 00 00 01 00 01 01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    const uint8_t other = c.lost == 1 ? 2 : 1;
    p.BringUp(c.lost);
    if (c.otherAnswers) p.BringUp(other);
    p.KeepAlive(2, 0x80, c.lost == 1 ? c.otherStatus2 : 0);
    const size_t before1 = p.link1.OutQueueCount(), before2 = p.link2.OutQueueCount();
    p.Link(c.lost).PushReceived(Status(c.code));
    std::vector<std::string> got = p.PopAll();
    const std::string loss = HexOf(Status(c.code));
    std::string emptied = loss;
    emptied.replace(15, 2, "00");  // the type byte
    std::vector<std::string> expected;
    if (c.lost == 1) expected.push_back(c.handOver ? emptied : loss);
    expected.push_back(c.statusInfo);
    expected.push_back(Format("07 00 03 00 08 6C F5 %02X", c.lost));
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(p.d.DeviceAnswers(c.lost));
    EXPECT_EQ(p.d.GetActive(), c.handOver ? 2 : 1);
    std::vector<int> toOther;
    const auto queued = p.Link(other).QueuedTelegrams();
    for (size_t i = other == 1 ? before1 : before2; i < queued.size(); ++i) toOther.push_back(queued[i].Telegram[6]);
    EXPECT_EQ(toOther, c.handOver ? (std::vector<int>{171, 29, 162, 170}) : std::vector<int>{});
    if (c.handOver) {
      // the telegrams went straight to the link, each without a delay
      for (const TelegramRecord& r : queued) EXPECT_EQ(r.PostSendDelay, 0u);
      // from now on device 2's telegrams come under their own codes, device 1's as copies
      p.link1.PushReceived(Rec(TGT_COMMAND, {168, 1}));
      p.link2.PushReceived(Status(SM_TG_NOT_ACKNOWLEDGED, {1, 0x6C, 29, 1}));
      EXPECT_EQ(p.PopAll(), (std::vector<std::string>{"07 00 03 00 09 6C E5 01 01",
                                                     "07 00 03 00 0C 6C F2 01 6C 1D 02 00"}));
    }
  }
}

// The keep-alive answer decides the active device.
TEST(Dispatcher, KeepAliveAnswers) {
  struct Case {
    std::string name;
    uint8_t device, s1, s2;
    uint8_t shownS1;          // status 1 as the application sees it
    bool otherAnswers;
    uint8_t active;           // afterwards
    std::string statusInfo;   // the 232
    bool polledAgain;
  } cases[] = {
      {"the active reports active", 1, 0x00, 0x00, 0x00, true, 1, "07 00 03 00 0E 6C E8 01 00 00 01 01 01 01", false},
      {"the active reports standby while the other answers", 1, 0x80, 0x00, 0x80, true, 2,
       "07 00 03 00 0E 6C E8 01 80 00 01 01 01 02", true},
      {"the active reports standby, misses the other, which does not answer: stays", 1, 0x80, 0x40, 0x00, false, 1,
       "07 00 03 00 0E 6C E8 01 00 40 01 00 01 01", false},
      {"the active reports standby, the other does not answer, no miss: the other", 1, 0x80, 0x00, 0x80, false, 2,
       "07 00 03 00 0E 6C E8 01 80 00 01 00 01 02", true},
      {"the standby reports active", 2, 0x00, 0x00, 0x00, true, 2, "07 00 03 00 0E 6C E8 02 00 00 01 01 01 02", true},
      {"the standby reports standby", 2, 0x80, 0x80, 0x80, true, 1, "07 00 03 00 0E 6C E8 02 80 80 01 01 01 01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    p.BringUp(c.device);
    if (c.otherAnswers) p.BringUp(c.device == 1 ? 2 : 1);
    const TelegramRecord answer = Rec(TGT_COMMAND, {170, c.s1, c.s2});
    p.Link(c.device).PushReceived(answer);
    std::vector<std::string> expected;
    if (c.device == 1) {
      TelegramRecord shown = answer;
      shown.Telegram[7] = c.shownS1;
      expected.push_back(HexOf(shown));
    }
    expected.push_back(c.statusInfo);
    EXPECT_EQ(p.PopAll(), expected);
    EXPECT_EQ(p.d.GetActive(), c.active);
    EXPECT_EQ(p.d.GetStatus1(c.device), c.s1);
    EXPECT_EQ(p.d.GetStatus2(c.device), c.s2);
    EXPECT_EQ(p.Sent(c.device), c.polledAgain ? std::vector<int>{170} : std::vector<int>{});
  }
}

// Every 5000 ms each device that does not answer is polled, unless its link still holds a
// telegram; a device that answers is not.
TEST(Dispatcher, KeepAliveTimer) {
  Pair p;
  EXPECT_FALSE(p.d.KeepAliveTimerRunning());
  p.d.StartKeepAliveTimer();
  p.d.StartKeepAliveTimer();
  EXPECT_EQ(p.timer.starts, 1) << "started once";
  EXPECT_EQ(p.timer.interval, 5000u);
  p.timer.Fire();
  EXPECT_EQ(p.Sent(1), std::vector<int>{170});
  EXPECT_EQ(p.Sent(2), std::vector<int>{170});
  p.timer.Fire();  // the first keep-alives wait still
  EXPECT_EQ(p.link1.OutQueueCount(), 1u);
  EXPECT_EQ(p.link2.OutQueueCount(), 1u);

  Pair q;
  q.BringUp(1);
  q.d.StartKeepAliveTimer();
  q.timer.Fire();
  EXPECT_EQ(q.link1.OutQueueCount(), 0u);
  EXPECT_EQ(q.Sent(2), std::vector<int>{170});
  q.d.StopKeepAliveTimer();
  EXPECT_FALSE(q.timer.Running());
  EXPECT_FALSE(q.d.KeepAliveTimerRunning());
}

// The library's own timer: a thread timer of the starting thread's loop, every 5000 ms,
// stopped from any thread.
TEST(Dispatcher, TheLibrarysTimerRunsInTheStartingThreadsLoop) {
  auto queue = platform::ThreadQueue::ForCurrentThread();
  ASSERT_EQ(queue->NextTimerDelay(), platform::kInfinite);
  CSerialDeviceLink link1, link2;
  CRedundancyDispatcher d(&link1, &link2);
  d.StartKeepAliveTimer();
  const uint32_t due = queue->NextTimerDelay();
  EXPECT_GT(due, 4000u);
  EXPECT_LE(due, kKeepAliveIntervalMs);
  std::thread([&] { d.StopKeepAliveTimer(); }).join();
  EXPECT_EQ(queue->NextTimerDelay(), platform::kInfinite);
  d.StartKeepAliveTimer();
  EXPECT_LE(queue->NextTimerDelay(), kKeepAliveIntervalMs);
}  // the dispatcher's end stops it

// Code 227 through the application: the mode of the pair; with one device nothing.
TEST(Dispatcher, SelectDeviceThroughTheApplication) {
  ManualTimer timer;
  CKelvraApp app(CKelvraApp::Options{.timer = &timer});
  const uint8_t two = 2;
  EXPECT_EQ(app.SendCommand(SM_SELECT_DEVICE, &two), 1);
  EXPECT_EQ(app.Dispatcher.GetMode(), RDZ_MODE_BOTH) << "one device: no effect";
  app.TwoDevices.store(1);
  EXPECT_EQ(app.SendCommand(SM_SELECT_DEVICE, &two), 1);
  EXPECT_EQ(app.Dispatcher.GetMode(), RDZ_MODE_DEVICE2);
  EXPECT_EQ(app.Link1.OutQueueCount() + app.Link2.OutQueueCount(), 0u) << "227 sends nothing";
  EXPECT_EQ(app.SendCommand(SM_GET_DEVICE_INFO, nullptr), 1);
  EXPECT_EQ(app.Link1.OutQueueCount(), 0u);
  EXPECT_EQ(app.Link2.OutQueueCount(), 1u);
  const uint8_t seven = 7;
  EXPECT_EQ(app.SendCommand(SM_SELECT_DEVICE, &seven), 1);
  EXPECT_EQ(app.Dispatcher.GetMode(), RDZ_MODE_BOTH);
  EXPECT_EQ(app.SendCommand(SM_SELECT_DEVICE, nullptr), 0);
  app.TwoDevices.store(0);
}

// GetCommand on two threads at once: every telegram of both devices comes out exactly as
// often as it should, none twice, none lost.
TEST(Dispatcher, TwoThreadsInGetCommandLoseAndDuplicateNothing) {
  ManualTimer timer;
  CKelvraApp app(CKelvraApp::Options{.timer = &timer});
  app.TwoDevices.store(1);
  constexpr int kEach = 3000;
  std::map<std::string, int> expected;
  for (int i = 0; i < kEach; ++i) {
    const uint8_t hi = static_cast<uint8_t>(i >> 8), lo = static_cast<uint8_t>(i);
    Bytes alarm = Cat({29, hi, lo}, Seq(15, 0));
    app.Link1.PushReceived(Rec(TGT_COMMAND, alarm));
    app.Link2.PushReceived(Rec(TGT_COMMAND, alarm));
    app.Link1.PushReceived(Rec(TGT_COMMAND, {168, lo}));
    const std::string six = Format("%02X %02X 00 01 02 03", hi, lo);
    ++expected["29 " + six + " 06 07 08 09 0A 0B 0C 0D 0E"];
    ++expected["224 01 " + six];
    ++expected["224 02 " + six];
    ++expected[Format("168 %02X", lo)];
    ++expected[Format("229 01 %02X", lo)];
  }
  std::vector<std::string> got[2];
  auto drain = [&](int t) {
    for (;;) {
      uint32_t code = 0;
      uint8_t buffer[kCommandBufferSize];
      size_t n = 0;
      if (app.GetCommand(&code, buffer, &n) == 0) break;
      if (code) got[t].push_back((Got{code, Hex(buffer, n)}).Text());
    }
  };
  std::thread a(drain, 0), b(drain, 1);
  a.join();
  b.join();
  std::map<std::string, int> counted;
  for (const auto& list : got)
    for (const std::string& s : list) ++counted[s];
  EXPECT_EQ(counted.size(), expected.size());
  EXPECT_TRUE(counted == expected);
  EXPECT_EQ(app.Dispatcher.RetagQueueCount(), 0u);
  app.TwoDevices.store(0);
}

// The main program's loop stops at the first telegram without a result, such as the
// active device's keep-alive answer; what the dispatcher queued behind it is announced, so
// the next notification fetches it and nothing waits for unrelated traffic.
TEST(Dispatcher, QueuedRecordsAreAnnounced) {
  ManualTimer timer;
  CKelvraApp app(CKelvraApp::Options{.timer = &timer});
  app.TwoDevices.store(1);
  platform::Window window;
  ASSERT_TRUE(window.Create());
  std::vector<std::string> got;
  int loops = 0;
  window.OnCommand(kNotify, [&](const platform::Message&) -> platform::LRESULT {
    ++loops;
    for (;;) {  // as the main program drains: code 0 before each call, stop at 0
      uint32_t code = 0;
      uint8_t buffer[kCommandBufferSize];
      size_t n = 0;
      if (app.GetCommand(&code, buffer, &n) == 0 || code == 0) break;
      got.push_back((Got{code, Hex(buffer, n)}).Text());
    }
    return 0;
  });
  const platform::WindowHandle target = window.Handle();
  app.SetMessageTarget(&target);
  app.Link1.SetNotifyCommandId(kNotify);
  app.Link2.SetNotifyCommandId(kNotify);
  app.Link1.PushReceived(Rec(TGT_COMMAND, {170, 0, 0}));
  EXPECT_EQ(platform::WaitPumping([&] { return !got.empty(); }, kRealWait), platform::WaitOutcome::Done);
  EXPECT_EQ(got, std::vector<std::string>{"232 01 00 00 00 00 01 01 00"});
  EXPECT_EQ(loops, 2);
  app.TwoDevices.store(0);
}

// The pair on two emulated devices through the application: both come up; the active one
// goes silent and the standby takes over; then the same with the standby in alarm.
TEST(Dispatcher, HandOverWithTwoEmulatedDevices) {
  KelvraBench bench(2);
  ASSERT_TRUE(bench.Init(true));
  EXPECT_TRUE(bench.timer.Running());
  EXPECT_EQ(bench.app->SendCommand(SM_GET_ENCODER_STATUS, nullptr), 1);
  // each device's 232 of its 241 and of its keep-alive answer, the last of its replies
  const auto up = bench.DrainUntil([](const std::vector<std::string>& all) {
    return Only(all, {"232 01"}).size() == 2 && Only(all, {"232 02"}).size() == 2 && HasPrefix(all, "230 01") &&
           HasPrefix(all, "230 02");
  });
  EXPECT_TRUE(HasPrefix(up, "232 02 80 00")) << "device 2 reports itself standby";
  EXPECT_TRUE(HasPrefix(up, "225 02"));
  EXPECT_TRUE(HasPrefix(up, "162 ")) << "the active device under its own code";
  std::vector<std::string> connected = Only(up, {"246"});
  std::sort(connected.begin(), connected.end());
  EXPECT_EQ(connected, (std::vector<std::string>{"246 01", "246 02"}));
  CRedundancyDispatcher& d = bench.app->Dispatcher;
  EXPECT_TRUE(d.DeviceAnswers(1) && d.DeviceAnswers(2));
  EXPECT_EQ(d.GetActive(), 1);
  EXPECT_EQ(d.GetStatus1(2), 0x80);

  // device 1 falls silent
  const size_t seen2 = bench.emulator.Device(2).History().size();
  bench.emulator.Device(1).SetSilent(true);
  bench.driver1.AdvanceAckWaits(true);
  EXPECT_EQ(bench.app->SendCommand(SM_GET_ALARM_STATUS, nullptr), 1);
  const auto lost = bench.DrainUntil([](const std::vector<std::string>& all) {
    return HasPrefix(all, "245 01") && HasPrefix(all, "29 ") && HasPrefix(all, "232 02 00 00");
  });
  EXPECT_FALSE(HasPrefix(lost, "240")) << "a hand-over hides the loss";
  EXPECT_EQ(Only(lost, {"242"}), (std::vector<std::string>{"242 01 6C 1D 01", "242 02 6C 1D 01", "242 03 6C 1D 01"}));
  EXPECT_EQ(Only(lost, {"232 01", "245"}), (std::vector<std::string>{"232 01 00 00 00 01 01 02 00", "245 01"}));
  EXPECT_EQ(d.GetActive(), 2);
  std::string codes;
  const auto h2 = bench.emulator.Device(2).History();
  for (size_t i = seen2; i < h2.size(); ++i) codes += std::to_string(h2[i].telegram[6]) + " ";
  EXPECT_EQ(codes, "29 171 29 162 170 ");
  EXPECT_EQ(bench.emulator.Responder(2).GetRole(), korva::Role::Active);
  EXPECT_EQ(bench.emulator.Responder(1).GetRole(), korva::Role::Standby);

  // the silent device is polled by the timer; the one that answers is not
  ASSERT_TRUE(bench.emulator.Device(1).WaitForReceived(5));  // 162, 170 and three tries of 29
  const size_t seen1 = bench.emulator.Device(1).History().size();
  ASSERT_EQ(seen1, 5u);
  bench.timer.Fire();
  ASSERT_TRUE(bench.WaitIdle());
  ASSERT_TRUE(bench.emulator.Device(1).WaitForReceived(seen1 + 1));
  EXPECT_EQ(bench.emulator.Device(1).History()[seen1].telegram[6], 170);
  EXPECT_EQ(bench.emulator.Device(2).History().size(), h2.size());
}

TEST(Dispatcher, NoHandOverWhileTheStandbyIsInAlarm) {
  KelvraBench bench(2);
  bench.emulator.Responder(2).SetAlarm(true);
  ASSERT_TRUE(bench.Init(true));
  EXPECT_EQ(bench.app->SendCommand(SM_GET_ENCODER_STATUS, nullptr), 1);
  const auto up = bench.DrainUntil([](const std::vector<std::string>& all) {
    return Only(all, {"232 01"}).size() == 2 && Only(all, {"232 02"}).size() == 2 && HasPrefix(all, "230 01") &&
           HasPrefix(all, "230 02");
  });
  EXPECT_TRUE(HasPrefix(up, "232 02 80 80")) << "device 2 reports itself standby and in alarm";
  CRedundancyDispatcher& d = bench.app->Dispatcher;
  EXPECT_EQ(d.GetStatus2(2), 0x80);

  const size_t seen2 = bench.emulator.Device(2).History().size();
  bench.emulator.Device(1).SetSilent(true);
  bench.driver1.AdvanceAckWaits(true);
  EXPECT_EQ(bench.app->SendCommand(SM_GET_ALARM_STATUS, nullptr), 1);
  const auto lost = bench.DrainUntil([](const std::vector<std::string>& all) { return HasPrefix(all, "245 01"); });
  EXPECT_EQ(Only(lost, {"240", "232 01", "245"}),
            (std::vector<std::string>{"240", "232 01 00 00 00 01 01 01 00", "245 01"}));
  EXPECT_EQ(d.GetActive(), 1);
  ASSERT_TRUE(bench.WaitIdle());
  std::string codes;
  const auto h2 = bench.emulator.Device(2).History();
  for (size_t i = seen2; i < h2.size(); ++i) codes += std::to_string(h2[i].telegram[6]) + " ";
  EXPECT_EQ(codes, "29 ") << "no take-over";
  EXPECT_EQ(bench.emulator.Responder(2).GetRole(), korva::Role::Standby);
}

}  // namespace
}  // namespace vyd::devicelink::testing
