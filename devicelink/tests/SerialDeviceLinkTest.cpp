// The serial link against an emulated device on a pseudo-terminal: what the send thread
// makes of the device's answers, the notifications, byte mode, the builders, the port
// names, and opening and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devicelink/tests/EmulatorLines.h"
#include "devicelink/tests/LinkBench.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"

namespace vyd::devicelink::testing {
namespace {

using A = PlannedAnswer;

struct Send {
  char name;
  uint32_t delay = 0;
};

struct SendCase {
  std::string name;
  bool connectFirst = false;  // one acknowledged telegram (and its 241) before the case
  bool ackMode = true;
  bool offline = false;
  bool silent = false;
  std::vector<PlannedAnswer> plan;  // the device's answers, one per telegram it gets
  std::vector<Send> telegrams;
  std::string seen;                   // what reaches the device, by name
  std::vector<std::string> statuses;  // what the receive queue holds afterwards
};

// The send thread's conduct, case by case: attempts, time-outs, the connection's status
// telegrams and the post-send delay. Every time-out runs out on the stepped clock only
// where the device gave no usable acknowledgement.
TEST(SerialDeviceLink, SendThreadAnswersTheDevice) {
  const SendCase cases[] = {
      {.name = "the first acknowledged telegram after opening gives 241",
       .telegrams = {{'A'}, {'B'}},
       .seen = "AB",
       .statuses = {"241"}},
      {.name = "code 2 then code 1: one 242 for attempt 1, then the post-send delay",
       .plan = {A::Refuse(), A::Ack()},
       .telegrams = {{'A', 700}},
       .seen = "AA",
       .statuses = {NotAck(1, 'A'), "241"}},
      {.name = "an unknown acknowledgement code: the next attempt, without a 242",
       .plan = {A::Ack(7), A::Ack()},
       .telegrams = {{'A'}},
       .seen = "AA",
       .statuses = {"241"}},
      {.name = "unknown codes on every attempt: dropped after three, no 242 and no 244",
       .plan = {A::Ack(7), A::Ack(3), A::Ack(255)},
       .telegrams = {{'A'}, {'B'}},
       .seen = "AAAB",
       .statuses = {"241"}},
      {.name = "a silent device: three 242, then 244 once",
       .silent = true,
       .telegrams = {{'A'}},
       .seen = "AAA",
       .statuses = {NotAck(1, 'A'), NotAck(2, 'A'), NotAck(3, 'A'), "244"}},
      {.name = "a telegram lost three times is dropped; the next one connects",
       .plan = {A::Lose(), A::LoseAck(), A::Lose()},
       .telegrams = {{'A'}, {'B'}},
       .seen = "AAAB",
       .statuses = {NotAck(1, 'A'), NotAck(2, 'A'), NotAck(3, 'A'), "244", "241"}},
      {.name = "three time-outs over two telegrams, the next attempt acknowledged: no 240",
       .connectFirst = true,
       .plan = {A::Refuse(), A::LoseAck(), A::LoseAck(), A::LoseAck(), A::Ack()},
       .telegrams = {{'A'}, {'B'}},
       .seen = "AAABB",
       .statuses = {NotAck(1, 'A'), NotAck(2, 'A'), NotAck(3, 'A'), NotAck(1, 'B')}},
      {.name = "three time-outs over two telegrams that stay unanswered: 240, later 241",
       .connectFirst = true,
       .plan = {A::Refuse(), A::LoseAck(), A::LoseAck(), A::LoseAck(), A::Lose(), A::LoseAck()},
       .telegrams = {{'A'}, {'B'}, {'C'}},
       .seen = "AAABBBC",
       .statuses = {NotAck(1, 'A'), NotAck(2, 'A'), NotAck(3, 'A'), NotAck(1, 'B'), NotAck(2, 'B'), NotAck(3, 'B'),
                    "240", "241"}},
      {.name = "an acknowledgement with a wrong CRC counts as none",
       .plan = {A::CorruptAck(), A::Ack()},
       .telegrams = {{'A'}},
       .seen = "AA",
       .statuses = {NotAck(1, 'A'), "241"}},
      {.name = "acknowledgement mode off: written once, no status, no post-send delay",
       .connectFirst = true,
       .ackMode = false,
       .plan = {A::LoseAck(), A::LoseAck()},
       .telegrams = {{'A', 5000}, {'B', 8000}},
       .seen = "AB",
       .statuses = {}},
      {.name = "acknowledgement mode off on a fresh link still reports the link up",
       .ackMode = false,
       .plan = {A::LoseAck()},
       .telegrams = {{'A'}},
       .seen = "A",
       .statuses = {"241"}},
      {.name = "offline: taken without being sent, 241 after the first",
       .offline = true,
       .telegrams = {{'A', 3000}, {'B'}},
       .seen = "",
       .statuses = {"241"}},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkBench bench;
    ASSERT_TRUE(bench.Open());
    int expectedPosts = 0;
    size_t from = 0;
    if (c.connectFirst) {
      ASSERT_TRUE(bench.Queue('X'));
      bench.Drive();
      ASSERT_EQ(bench.TakeReceived(), std::vector<std::string>{"241"});
      expectedPosts = 1;
      from = 1;
    }
    bench.device.PlanAnswers(c.plan);
    bench.device.SetSilent(c.silent);
    bench.link->SetAckMode(c.ackMode ? 1 : 0);
    bench.link->SetOfflineMode(c.offline ? 1 : 0);
    for (const Send& s : c.telegrams) ASSERT_TRUE(bench.Queue(s.name, s.delay));
    bench.Drive();
    if (!c.ackMode) {
      ASSERT_TRUE(bench.device.WaitForReceived(from + c.seen.size()));
    }
    EXPECT_EQ(bench.Seen(from), c.seen);
    EXPECT_EQ(bench.TakeReceived(), c.statuses);
    // no pause of a post-send delay where no acknowledgement was waited for
    if (!c.ackMode || c.offline) {
      for (const auto& r : bench.clock.History()) EXPECT_FALSE(r.pause && r.ms >= 3000) << r.ms;
    }
    // one notification per record
    expectedPosts += static_cast<int>(c.statuses.size());
    EXPECT_TRUE(bench.WaitForPosts(expectedPosts));
    platform::PumpMessages();
    EXPECT_EQ(bench.posts, expectedPosts);
    EXPECT_EQ(bench.strayPosts, 0);
    EXPECT_EQ(bench.link->IsConnected(), !c.silent);
  }
}

// A late acknowledgement must not count for the next telegram: each attempt starts with
// the acknowledgement cleared, so the next telegram waits for its own.
TEST(SerialDeviceLink, ALateAcknowledgementCountsForNothing) {
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  ASSERT_TRUE(bench.Queue('X'));
  bench.Drive();
  ASSERT_EQ(bench.TakeReceived(), std::vector<std::string>{"241"});

  bench.device.HoldAcks();  // the device answers, but too late
  ASSERT_TRUE(bench.Queue('A'));
  for (int attempt = 1; attempt <= 3; ++attempt) {
    ASSERT_TRUE(bench.clock.WaitForWaiter(kAckWaitMs));
    ASSERT_TRUE(bench.device.WaitForReceived(1 + static_cast<size_t>(attempt)));
    bench.clock.Advance(kAckWaitMs);
  }
  ASSERT_TRUE(bench.WaitForPosts(5));
  EXPECT_EQ(bench.TakeReceived(), (std::vector<std::string>{NotAck(1, 'A'), NotAck(2, 'A'), NotAck(3, 'A'), "240"}));
  // the three acknowledgements arrive now; a telegram of the device behind them shows
  // when they have been read
  bench.device.ReleaseAcks();
  bench.device.Send(Bytes{3, 0, 7, 0, 0, TGT_TEXT_REPLY, 'o', 'k', 0});
  ASSERT_TRUE(bench.WaitForPosts(6));
  EXPECT_EQ(bench.link->GetAckCode(), TG_ACK_OK);

  // B is never acknowledged in time: it must wait and time out, not count as done
  bench.device.PlanAnswers({A::LoseAck(), A::Ack()});
  ASSERT_TRUE(bench.Queue('B'));
  ASSERT_TRUE(bench.clock.WaitForWaiter(kAckWaitMs)) << "the late acknowledgement was taken for B";
  ASSERT_TRUE(bench.device.WaitForReceived(5));
  bench.clock.Advance(kAckWaitMs);
  ASSERT_TRUE(bench.WaitForPosts(8));
  EXPECT_EQ(bench.TakeReceived(), (std::vector<std::string>{"telegram 03 00 07 00 09 72 6F 6B 00", NotAck(1, 'B'), "241"}));
  EXPECT_EQ(bench.Seen(), "XAAABB");
}

// Every record put into the receive queue is announced by one posted WM_COMMAND with the
// notification id; while a download runs, records still queue but nothing is posted.
TEST(SerialDeviceLink, OnePostPerTelegramAndNoneWhileADownloadRuns) {
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  const Bytes t1 = {3, 0, 7, 0, 8, TGT_COMMAND, 28, 1};
  const Bytes t2 = {3, 0, 7, 0, 9, TGT_TEXT, 'h', 'i', 0};
  bench.device.Send(t1);
  bench.device.Send(t2);
  ASSERT_TRUE(bench.WaitForPosts(2));
  platform::PumpMessages();
  EXPECT_EQ(bench.posts, 2);

  DownloadActive.store(1);
  bench.device.Send(t1);
  ASSERT_TRUE(bench.WaitForQueued(3));
  platform::PumpMessages();
  EXPECT_EQ(bench.posts, 2);
  DownloadActive.store(0);
  bench.device.Send(t2);
  ASSERT_TRUE(bench.WaitForPosts(3));
  platform::PumpMessages();
  EXPECT_EQ(bench.posts, 3);
  EXPECT_EQ(bench.strayPosts, 0);
  const std::string a = "telegram 03 00 07 00 08 6C 1C 01", b = "text hi";
  EXPECT_EQ(bench.TakeReceived(), (std::vector<std::string>{a, b, a, b}));

  // without a window nothing is posted, and the telegram still queues
  bench.link->SetMessageTarget(platform::WindowHandle());
  bench.device.Send(t1);
  ASSERT_TRUE(bench.WaitForQueued(1));
  platform::PumpMessages();
  EXPECT_EQ(bench.posts, 3);
}

// The log lines of a test, from any thread.
class LogLines {
 public:
  LogLines() {
    platform::SetLogSink([this](platform::LogLevel, const std::string& line) {
      std::lock_guard<std::mutex> g(lock_);
      lines_.push_back(line);
    });
  }
  ~LogLines() { platform::SetLogSink({}); }
  int Count(const std::string& part) {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(part) != l.npos; }));
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// A numbered command telegram: its bytes 6 and 7 hold the number.
Bytes Numbered(size_t n) {
  return {7, 0, 3, 0, 8, TGT_COMMAND, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)};
}

// The out queue refuses a telegram once it holds its bound and keeps, in order, all it
// took; once the send thread has taken some, it queues again. Both turns are logged.
TEST(SerialDeviceLink, TheOutQueueIsBoundedAndKeepsWhatItTook) {
  LogLines log;
  LinkBench bench;  // not opened: nothing takes from the queue
  for (size_t i = 0; i < kOutQueueLimit; ++i) ASSERT_TRUE(bench.link->QueueTelegram(Numbered(i), 0)) << i;
  EXPECT_FALSE(bench.link->QueueTelegram(Numbered(kOutQueueLimit), 0));
  EXPECT_FALSE(bench.link->SendCommandTelegram(Bytes{2, 28, 9}, 0));
  EXPECT_EQ(bench.link->OutQueueCount(), kOutQueueLimit);
  EXPECT_EQ(bench.link->OutQueueRefusals(), 2u);
  const std::vector<TelegramRecord> queued = bench.link->QueuedTelegrams();
  ASSERT_EQ(queued.size(), kOutQueueLimit);
  for (size_t i = 0; i < kOutQueueLimit; ++i) {
    ASSERT_EQ(queued[i].Telegram[6], i >> 8) << i;
    ASSERT_EQ(queued[i].Telegram[7], i & 0xFF) << i;
  }
  EXPECT_EQ(log.Count(Format("out queue holds %zu entries", kOutQueueLimit)), 1);
  EXPECT_EQ(log.Count("takes entries again"), 0);

  // offline, the opened link takes every telegram without sending it
  bench.link->SetOfflineMode(1);
  ASSERT_TRUE(bench.Open());
  EXPECT_EQ(platform::WaitPumping([&] { return bench.link->OutQueueCount() == 0; }, kRealWaitMs, {.recheckMs = 2}),
            platform::WaitOutcome::Done);
  EXPECT_TRUE(bench.link->QueueTelegram(Numbered(1), 0));
  EXPECT_EQ(log.Count("out queue takes entries again; 2 were refused"), 1);
}

// A device that sends while the application takes nothing: the in queue keeps the first
// records up to its bound, drops what comes then without a notification, and takes
// again once the application has taken one. Nothing it took is lost or reordered.
TEST(SerialDeviceLink, TheInQueueIsBoundedAndKeepsWhatItTook) {
  LogLines log;
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  const size_t extra = 5;
  for (size_t i = 0; i < kInQueueLimit + extra; ++i) bench.device.Send(Numbered(i));
  ASSERT_TRUE(platform::WaitPumping([&] { return bench.link->InQueueRefusals() == extra; }, kRealWaitMs,
                                    {.recheckMs = 2}) == platform::WaitOutcome::Done);
  EXPECT_EQ(log.Count(Format("in queue holds %zu entries", kInQueueLimit)), 1);
  EXPECT_EQ(bench.link->InQueueCount(), kInQueueLimit);
  TelegramRecord first;
  ASSERT_TRUE(bench.link->PopReceived(first));
  EXPECT_EQ(first.Telegram[7], 0);
  const size_t marker = 0xABCD;
  bench.device.Send(Numbered(marker));
  ASSERT_TRUE(platform::WaitPumping([&] { return log.Count("in queue takes entries again") == 1; }, kRealWaitMs,
                                    {.recheckMs = 2}) == platform::WaitOutcome::Done);
  EXPECT_EQ(log.Count(Format("in queue takes entries again; %zu were refused", extra)), 1);
  EXPECT_EQ(bench.link->InQueueCount(), kInQueueLimit);

  // one notification for each record taken, none for those dropped
  ASSERT_TRUE(bench.WaitForPosts(static_cast<int>(kInQueueLimit + 1)));
  platform::PumpMessages();
  EXPECT_EQ(bench.posts, static_cast<int>(kInQueueLimit + 1));
  TelegramRecord r;
  for (size_t i = 1; i < kInQueueLimit; ++i) {
    ASSERT_TRUE(bench.link->PopReceived(r)) << i;
    ASSERT_EQ(r.Telegram[6] * 256 + r.Telegram[7], i) << i;
  }
  ASSERT_TRUE(bench.link->PopReceived(r));
  EXPECT_EQ(r.Telegram[6] * 256 + r.Telegram[7], marker);
  EXPECT_FALSE(bench.link->PopReceived(r));
}

// The names of this process's threads.
std::vector<std::string> ThreadNames() {
  std::vector<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    names.push_back(name);
  }
  return names;
}
int CountOf(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// Close ends both threads within its bounds, here from a post-send pause of 8 s and from
// an acknowledgement wait; afterwards the link opens again and talks.
TEST(SerialDeviceLink, CloseEndsTheThreadsWithinItsBounds) {
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  // each thread names itself as it starts
  EXPECT_EQ(platform::WaitPumping(
                [] {
                  const auto names = ThreadNames();
                  return CountOf(names, "SendTgThread") == 1 && CountOf(names, "ReceiveTgThread") == 1;
                },
                kRealWaitMs, {.recheckMs = 2}),
            platform::WaitOutcome::Done);
  ASSERT_TRUE(bench.Queue('A', 8000));
  ASSERT_TRUE(bench.clock.WaitForWaiter(8000));  // acknowledged; the pause runs
  ASSERT_TRUE(bench.Queue('B'));
  const size_t mark = bench.clock.BegunCount();
  bench.Close();
  EXPECT_FALSE(bench.link->ThreadsRunning());
  EXPECT_EQ(CountOf(ThreadNames(), "SendTgThread"), 0);
  EXPECT_EQ(CountOf(ThreadNames(), "ReceiveTgThread"), 0);
  EXPECT_FALSE(bench.link->IsPortOpen());
  EXPECT_EQ(bench.link->OutQueueCount(), 0u);  // B is thrown away
  // Close's own waits: 500 ms, each thread's end (in time), 1000 ms
  std::vector<std::string> waits;
  for (size_t i = mark; i < bench.clock.BegunCount(); ++i) {
    const auto b = bench.clock.BegunWait(i);
    waits.push_back(Format("%s %u %s", b.pause ? "pause" : "wait", b.ms, b.signalled ? "ended by its event" : "ran out"));
  }
  EXPECT_EQ(waits, (std::vector<std::string>{"pause 500 ran out", "wait 2500 ended by its event",
                                             "wait 2500 ended by its event", "pause 1000 ran out"}));
  EXPECT_EQ(bench.Seen(), "A");

  // open again: the threads start anew, and a close from an acknowledgement wait
  ASSERT_TRUE(bench.Open());
  bench.device.PlanAnswers({A::LoseAck()});
  ASSERT_TRUE(bench.Queue('C'));
  ASSERT_TRUE(bench.clock.WaitForWaiter(kAckWaitMs));
  ASSERT_TRUE(bench.device.WaitForReceived(2));  // Close throws away what has not gone out
  bench.Close();
  EXPECT_FALSE(bench.link->ThreadsRunning());
  EXPECT_EQ(bench.Seen(), "AC");
  // A's pause and C's wait were cut short by Close: no status for either
  EXPECT_EQ(bench.TakeReceived(), std::vector<std::string>{});
}

// A link with no open port and no thread has nothing to close: Close takes none of its
// pauses (which an open link's Close keeps, above), and what was queued still goes.
TEST(SerialDeviceLink, CloseOfALinkThatIsNotOpenTakesNoPause) {
  struct Case {
    const char* name;
    bool openFirst;        // opened and closed before
    const char* openName;  // a failed open first ("" for none)
  } cases[] = {
      {"never opened", false, ""},
      {"a port that does not open", false, "/dev/pts/no-such-port"},
      {"closed already", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkBench bench;
    if (c.openFirst) {
      ASSERT_TRUE(bench.Open());
      bench.Close();
    }
    if (*c.openName) {
      std::string name = c.openName;
      EXPECT_FALSE(bench.link->Open(name));
    }
    ASSERT_TRUE(bench.Queue('A'));
    ASSERT_TRUE(bench.Queue('B'));
    const size_t mark = bench.clock.BegunCount();
    // On the stepped clock a pause ends only when the test advances it: a Close that
    // pauses does not come back by itself.
    platform::Event closed(platform::Event::Kind::Manual);
    std::thread closer([&] {
      bench.link->Close();
      closed.Set();
    });
    const bool returned = closed.Wait(kRealWaitMs);
    EXPECT_TRUE(returned) << "Close did not return";
    if (!returned) bench.clock.RunFree();
    closer.join();
    EXPECT_EQ(bench.clock.BegunCount(), mark) << "Close began a wait or a pause";
    EXPECT_EQ(bench.link->OutQueueCount(), 0u);
    EXPECT_FALSE(bench.link->ThreadsRunning());
    EXPECT_FALSE(bench.link->IsPortOpen());
    // and the link still opens and talks afterwards
    ASSERT_TRUE(bench.Open());
    ASSERT_TRUE(bench.Queue('C'));
    bench.Drive();
    EXPECT_EQ(bench.Seen(), "C");
    bench.Close();
  }
}

// A port that another link holds does not open; the name comes back empty.
TEST(SerialDeviceLink, ABusyPortDoesNotOpen) {
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  CSerialDeviceLink other(&bench.clock);
  std::string name = "COM1";
  EXPECT_FALSE(other.Open(name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(other.IsPortOpen());
  EXPECT_FALSE(other.ThreadsRunning());
  std::string missing = "/dev/pts/no-such-port";
  EXPECT_FALSE(other.Open(missing));
  EXPECT_EQ(missing, "");
  bench.Close();
  name = "COM1";
  EXPECT_TRUE(other.Open(name));
  EXPECT_EQ(name, "COM1");
  bench.clock.RunFree();
  other.Close();
}

// When the device's side hangs up, the read says so once with its system error, every
// write attempt says so too, and the attempts run out as with a silent device.
TEST(SerialDeviceLink, AHungUpPeerIsReportedAndTheLinkStillCloses) {
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  ASSERT_TRUE(bench.Queue('X'));
  bench.Drive();
  ASSERT_EQ(bench.TakeReceived(), std::vector<std::string>{"241"});

  bench.device.HangUp();
  ASSERT_TRUE(bench.WaitForPosts(2));
  EXPECT_EQ(bench.TakeReceived(), std::vector<std::string>{"text \n<read CE -5>\n"});
  ASSERT_TRUE(bench.Queue('A'));
  for (int attempt = 1; attempt <= 3; ++attempt) {
    ASSERT_TRUE(bench.clock.WaitForWaiter(kAckWaitMs));
    bench.clock.Advance(kAckWaitMs);
  }
  ASSERT_TRUE(bench.WaitForPosts(2 + 7));
  const std::string write = "text \n<write CE -5>\n";
  EXPECT_EQ(bench.TakeReceived(), (std::vector<std::string>{write, NotAck(1, 'A'), write, NotAck(2, 'A'), write,
                                                            NotAck(3, 'A'), "240"}));
  bench.Close();
  EXPECT_FALSE(bench.link->ThreadsRunning());
}

// The names a port opens under, each mapped through [Ports] to the device.
TEST(SerialDeviceLink, PortNames) {
  struct Case {
    std::string given;
    std::string key;     // the [Ports] entry it reaches
    std::string opened;  // the link's port name
  } cases[] = {
      {"COM9", "COM9", "COM9"},
      {"COM10", "COM10", "\\\\.\\COM10"},
      {"  com3 ", "COM3", "COM3"},
      {"\\\\.\\COM12", "COM12", "\\\\.\\COM12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    LinkBench bench;
    MapPort(c.key, bench.device.PortPath());
    EXPECT_EQ(bench.link->GetPortName(), kDefaultPortName);
    ASSERT_TRUE(bench.Open(c.given));
    EXPECT_EQ(bench.link->GetPortName(), c.opened);
    ASSERT_TRUE(bench.Queue('A'));
    bench.Drive();
    EXPECT_EQ(bench.Seen(), "A");
  }
  // a device path is used as it is given
  LinkBench bench;
  ASSERT_TRUE(bench.Open(bench.device.PortPath()));
  EXPECT_EQ(bench.link->GetPortName(), bench.device.PortPath());
}

// Configure reaches the other side of the line.
TEST(SerialDeviceLink, ConfigureSetsTheLine) {
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  for (uint32_t baud : {38400u, 9600u, 115200u}) {
    ASSERT_TRUE(bench.link->Configure(baud, 'E'));
    platform::SerialLineSettings s;
    ASSERT_TRUE(bench.device.LineSettings(&s));
    EXPECT_EQ(s.baud, baud);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.stopBits, 1);
    EXPECT_FALSE(s.hardwareFlow);
    EXPECT_FALSE(s.softwareFlow);
    EXPECT_TRUE(s.raw);
  }
  EXPECT_FALSE(bench.link->Configure(38401, 'N'));
  EXPECT_FALSE(bench.link->Configure(38400, 'Q'));
}

// The builders: the telegrams on the line, and lengths that do not fit refused with
// nothing queued.
TEST(SerialDeviceLink, BuildersQueueTheirTelegramsOrNothing) {
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  auto buffer = [](size_t n, uint8_t first) {
    Bytes b(n + 1);
    b[0] = static_cast<uint8_t>(n);
    for (size_t i = 1; i <= n; ++i) b[i] = static_cast<uint8_t>(first + i - 1);
    return b;
  };
  struct Case {
    std::string name;
    int kind;  // 0 raw, 1 command, 2 encoder
    Bytes buffer;
    bool queued;
    Bytes telegram;
  } cases[] = {
      {"raw", 0, {3, 'r', 'o', 'k'}, true, {7, 0, 3, 0, 8, 'r', 'o', 'k'}},
      {"command", 1, {2, 28, 9}, true, {7, 0, 3, 0, 8, 'l', 28, 9}},
      {"encoder", 2, {3, 57, 1, 2}, true, {7, 0, 3, 0, 10, 0xA4, 0x21, 57, 1, 2}},
      {"raw of 250 fills 255", 0, buffer(250, 'p'), true, {}},
      {"raw of 251 is refused", 0, buffer(251, 'p'), false, {}},
      {"raw of 0 is no telegram", 0, {0, 'p'}, false, {}},
      {"command of 249 fills 255", 1, buffer(249, 1), true, {}},
      {"command of 250 is refused", 1, buffer(250, 1), false, {}},
      {"encoder of 248 fills 255", 2, buffer(248, 1), true, {}},
      {"encoder of 249 is refused", 2, buffer(249, 1), false, {}},
      {"a buffer shorter than its count is refused", 1, {5, 28, 1}, false, {}},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    if (c.kind == 0) ok = bench.link->SendRawTelegram(c.buffer, 0);
    if (c.kind == 1) ok = bench.link->SendCommandTelegram(c.buffer, 0);
    if (c.kind == 2) ok = bench.link->SendEncoderTelegram(0x21, c.buffer, 0);
    EXPECT_EQ(ok, c.queued);
    if (ok) bench.Drive();
    const auto h = bench.device.History();
    ASSERT_EQ(h.size(), seen + (c.queued ? 1 : 0));
    if (!c.queued) continue;
    const Bytes& t = h.back().telegram;
    EXPECT_TRUE(h.back().crcOk);
    if (!c.telegram.empty()) {
      EXPECT_EQ(t, c.telegram);
    } else {
      EXPECT_EQ(t.size(), 255u);
      EXPECT_EQ(t[4], 255);
      EXPECT_EQ(t.back(), c.buffer.back());
    }
    ++seen;
  }
  // a queued telegram whose buffer is shorter than its length, or with a length below 6
  EXPECT_FALSE(bench.link->QueueTelegram(Bytes{7, 0, 3, 0, 9, 'l', 1}, 0));
  EXPECT_FALSE(bench.link->QueueTelegram(Bytes{7, 0, 3, 0, 5, 'l', 1}, 0));
  EXPECT_EQ(bench.link->OutQueueCount(), 0u);
}

// An empty queue leaves the send thread asleep; two telegrams queued while it is busy
// wake it once, and both go out in order.
TEST(SerialDeviceLink, TheSendThreadWakesWhenTheQueueFills) {
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  ASSERT_TRUE(bench.clock.WaitForWaiter(platform::kInfinite));  // asleep with nothing queued
  EXPECT_EQ(bench.link->WakeCount(), 0u);
  ASSERT_TRUE(bench.Queue('A', 300));
  ASSERT_TRUE(bench.clock.WaitForWaiter(300));  // A's pause: the thread is busy
  ASSERT_TRUE(bench.Queue('B'));
  ASSERT_TRUE(bench.Queue('C'));
  EXPECT_EQ(bench.link->WakeCount(), 2u);  // A, then B into the empty queue; not C
  bench.Drive();
  EXPECT_EQ(bench.Seen(), "ABC");
}

// Byte mode: bytes come in order from a queue, none is lost while the waiter is busy; a
// matched byte of WaitAnyByte is echoed; afterwards telegrams are parsed again.
TEST(SerialDeviceLink, ByteModeKeepsEveryByteInOrder) {
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  std::string got;
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    uint8_t b = 0;
    for (int i = 0; i < 4; ++i)
      if (bench.link->WaitByte(b, 20000)) got += static_cast<char>(b);
    done = true;
  });
  ASSERT_TRUE(bench.clock.WaitForWaiter(20000));  // byte mode is on
  EXPECT_EQ(bench.link->ByteWanted().load(), 1);
  bench.device.SendNoise({'y', 'z', 0xFE, 'w'});
  waiter.join();
  EXPECT_EQ(got, "yz\xFEw");
  EXPECT_EQ(bench.link->LastByte().load(), 'w');
  EXPECT_EQ(bench.link->ByteWanted().load(), 1);  // WaitByte leaves it set

  // a wait that runs out
  uint8_t b = 0;
  std::thread late([&] { done = bench.link->WaitByte(b, 250); });
  ASSERT_TRUE(bench.clock.WaitForWaiter(250));
  bench.clock.Advance(250);
  late.join();
  EXPECT_FALSE(done.load());

  // WaitAnyByte skips bytes outside its set and echoes the one it takes
  bench.link->ByteWanted().store(0);
  bool matched = false;
  uint8_t sign = 0;
  const uint8_t signs[] = {'A', 'S', 'B'};
  std::thread boot([&] { matched = bench.link->WaitAnyByte(sign, 20000, 3, signs); });
  ASSERT_TRUE(bench.clock.WaitForWaiter(20000));
  bench.device.SendNoise({'x', 'q', 'B', 'y'});
  boot.join();
  EXPECT_TRUE(matched);
  EXPECT_EQ(sign, 'B');
  EXPECT_EQ(bench.link->ByteWanted().load(), 0);
  ASSERT_TRUE(bench.device.WaitForInput(1));
  EXPECT_EQ(bench.device.Input(), Bytes{'B'});

  // telegrams again
  bench.device.Send(Bytes{3, 0, 7, 0, 0, TGT_TEXT_LINE, 'r', 0});
  ASSERT_TRUE(bench.WaitForPosts(1));
  EXPECT_EQ(bench.TakeReceived(), std::vector<std::string>{"telegram 03 00 07 00 08 30 72 00"});
}

// The send log: made empty in the station folder when a debug value is set at opening.
TEST(SerialDeviceLink, SendLogWithDebugValues) {
  const auto path = vyd::testing::SandboxFolder() / "station" / kSendLogName;
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  EXPECT_FALSE(bench.link->SendLogOpen());
  EXPECT_FALSE(std::filesystem::exists(path));
  bench.Close();
  { std::ofstream(path) << "old"; }
  bench.link->SetDebugValue2(3);
  ASSERT_TRUE(bench.Open());
  EXPECT_TRUE(bench.link->SendLogOpen());
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_EQ(bench.link->GetDebugValue2(), 3);
  EXPECT_EQ(bench.link->GetDebugValue1(), 0);
}

// The emulator program: it maps COM1 and COM2 in Kelvra.ini, prints what the devices get
// and takes commands; a link opened as "COM1" talks to it.
TEST(SerialDeviceLink, TheEmulatorProgramTalksToALinkOnCom1) {
  const char* bin = std::getenv("VYD_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  vyd::testing::ChildProcess emulator(std::string(bin) + "/korva-emulator", {"--devices", "2", "--write-ports"});
  ASSERT_TRUE(emulator.Started());
  const auto com1 = emulator.ReadLine(kRealWaitMs);
  const auto com2 = emulator.ReadLine(kRealWaitMs);
  ASSERT_TRUE(com1 && com2);
  EXPECT_EQ(com1->rfind("COM1=/dev/pts/", 0), 0u) << *com1;
  EXPECT_EQ(com2->rfind("COM2=/dev/pts/", 0), 0u) << *com2;
  // the program writes the lines before it takes commands: "status" answers after them
  ASSERT_TRUE(emulator.WriteLine("status"));
  ASSERT_TRUE(emulator.ReadLine(kRealWaitMs));
  ASSERT_TRUE(emulator.ReadLine(kRealWaitMs));
  EXPECT_EQ(platform::SerialDevicePath("COM2"), com2->substr(5));

  platform::SteppedClock clock;
  size_t cursor = 0;
  CSerialDeviceLink link(&clock);
  std::string name = "COM1";
  ASSERT_TRUE(link.Open(name));
  ASSERT_TRUE(link.Configure(38400, 'N'));
  auto queued = [&](size_t n) {
    return platform::WaitPumping([&] { return link.InQueueCount() >= n; }, kRealWaitMs, {.recheckMs = 2}) ==
           platform::WaitOutcome::Done;
  };
  auto take = [&] {
    TelegramRecord r;
    EXPECT_TRUE(link.PopReceived(r));
    return Describe(r);
  };

  ASSERT_TRUE(link.QueueTelegram(Tg('A'), 0));
  const std::optional<std::string> first = emulator.ReadLine(kRealWaitMs);
  ASSERT_TRUE(first);
  EXPECT_TRUE(EndsWithReceiveTime(*first)) << *first;
  EXPECT_EQ(Untimed(first), "COM1 < 07 00 03 00 07 6C 41  (acknowledged, code 1)");
  ASSERT_TRUE(queued(1));
  EXPECT_EQ(take(), "241");

  ASSERT_TRUE(emulator.WriteLine("nak 1"));
  EXPECT_EQ(emulator.ReadLine(kRealWaitMs), "COM1: the next 1 telegrams are answered with code 2");
  ASSERT_TRUE(link.QueueTelegram(Tg('B'), 0));
  EXPECT_EQ(Untimed(emulator.ReadLine(kRealWaitMs)), "COM1 < 07 00 03 00 07 6C 42  (refused, code 2)");
  EXPECT_EQ(Untimed(emulator.ReadLine(kRealWaitMs)), "COM1 < 07 00 03 00 07 6C 42  (acknowledged, code 1)");
  ASSERT_TRUE(queued(1));
  EXPECT_EQ(take(), NotAck(1, 'B'));

  ASSERT_TRUE(emulator.WriteLine("send 03 00 07 00 00 72 6F 6B 00"));
  EXPECT_EQ(emulator.ReadLine(kRealWaitMs), "COM1 > 03 00 07 00 09 72 6F 6B 00");
  ASSERT_TRUE(queued(1));
  EXPECT_EQ(take(), "telegram 03 00 07 00 09 72 6F 6B 00");

  ASSERT_TRUE(emulator.WriteLine("1 hangup"));
  EXPECT_EQ(emulator.ReadLine(kRealWaitMs), "COM1: hung up");
  ASSERT_TRUE(queued(1));
  EXPECT_EQ(take(), "text \n<read CE -5>\n");

  for (platform::SteppedClock::Begun b; clock.WaitForBegun(cursor, &b, 0);) ++cursor;
  CloseDriven(link, clock, cursor);
  ASSERT_TRUE(emulator.WriteLine("quit"));
  EXPECT_EQ(emulator.Wait(kRealWaitMs), 0);
}

}  // namespace
}  // namespace vyd::devicelink::testing
