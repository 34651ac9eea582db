// The device object against the emulated device on a pseudo-terminal, through its own
// serial interface: identification (device information, codec list, board queries),
// slave units, every reply code, the access state and the login, the notification of a
// batch that ends with console text, the slave-unit search, and the trace without the
// password.
//
// The device object's waits run on a manual clock. A wait that must run out does so
// because the test posts itself an "advance" when the device takes the request that it
// will not answer: the nested wait handles that message and finds its time over.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "download/tests/DeviceBench.h"
#include "platform/Log.h"
#include "platform/ScriptedMessageService.h"

namespace vyd::download::testing {
namespace {

constexpr uint32_t kAdvanceCommand = 41000;
constexpr const char* kPassword = "s3cret";

korva::DownloadBoardModel Board(uint8_t address, std::vector<std::pair<uint8_t, uint8_t>> parameters,
                                std::string name, std::string version, std::optional<uint8_t> boot) {
  korva::DownloadBoardModel b;
  b.address = address;
  b.parameters = std::move(parameters);
  b.name = std::move(name);
  b.version = std::move(version);
  b.bootVersion = boot;
  return b;
}

class KorvaBench {
 public:
  // portClock: the clock of the interface's send thread (its acknowledgement waits);
  // the real one when none is given.
  explicit KorvaBench(platform::Clock* portClock = nullptr) {
    std::string error;
    started_ = device.Start(&error);
    EXPECT_TRUE(started_) << error;
    MapPort("COM1", device.PortPath());
    platform::AppProfile("Download").DeleteSection(kSection);
    SetPortSetting("Port", "COM1");
    EXPECT_TRUE(window.Create());
    window.OnCommand(KORVA_TG, [this](const platform::Message&) -> platform::LRESULT {
      ++telegramPosts;
      if (processing) korva.ProcessReceived();
      return 0;
    });
    window.OnCommand(KORVA_NOTIFY, [this](const platform::Message&) -> platform::LRESULT {
      ++notifyPosts;
      if (onNotify) onNotify();
      return 0;
    });
    window.OnCommand(kAdvanceCommand, [this](const platform::Message& m) -> platform::LRESULT {
      clock.Advance(static_cast<uint32_t>(m.lParam));
      return 0;
    });
    device.Line().SetObserver([this](const korva::Received& r) {
      std::lock_guard<std::mutex> g(lock_);
      if (r.telegram.size() > 6 && r.telegram[5] == TGT_TEXT)
        texts_.push_back(std::string(r.telegram.begin() + 6, r.telegram.end() - 1));
      if (runOutCode_ && r.telegram.size() > 6 && r.telegram[5] == TGT_COMMAND &&
          r.telegram[6] == *runOutCode_ && (!runOutWhen_ || runOutWhen_()))
        platform::PostMessage(window.Handle(), platform::WM_COMMAND, kAdvanceCommand, runOutMs_);
    });
    korva.SetDialogs(&dialogs);
    korva.SetInterfaceClock(portClock);
    korva.ConnectInterface(window.Handle(), KORVA_TG, KORVA_NOTIFY);
  }
  ~KorvaBench() {
    korva.CloseLink(true);
    device.Stop();
  }

  bool Open() { return started_ && korva.OpenLink(); }
  // Opens the link and brings it up with a device-information request.
  void Connect() {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(korva.RequestDeviceInfo(true, 6));
    ASSERT_TRUE(WaitUntil([&] { return korva.GetLinkState() == 1; }));
  }
  // Each time the device takes command code (and when holds), the wait after it runs out.
  void RunOutOn(uint8_t code, uint32_t ms, std::function<bool()> when = {}) {
    std::lock_guard<std::mutex> g(lock_);
    runOutCode_ = code;
    runOutMs_ = ms;
    runOutWhen_ = std::move(when);
  }
  // The console texts the device got.
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> g(lock_);
    return texts_;
  }

  platform::ManualClock clock;
  korva::DownloadDevice device;
  platform::Window window;
  ScriptedDialogs dialogs;
  CKorva korva{&clock};
  bool processing = true;
  int telegramPosts = 0;
  int notifyPosts = 0;
  std::function<void()> onNotify;

 private:
  bool started_ = false;
  std::mutex lock_;
  std::vector<std::string> texts_;
  std::optional<uint8_t> runOutCode_;
  uint32_t runOutMs_ = 0;
  std::function<bool()> runOutWhen_;
};

TEST(KorvaDevice, IdentifiesTheDeviceAndItsBoards) {
  KorvaBench bench;
  bench.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) {
    u.hardwareType = 0x18;
    u.qibMajor = 2;
    u.qibMinor = 5;
    u.sti = true;
    u.s0Major = 1;
    u.s0Minor = 3;
    u.boards = {
        Board(0x85, {{24, 2}, {19, 0x13}, {54, 0}, {50, 7}, {12, 7}, {42, 3}}, "Codec A", "V2.10", 0x21),
        Board(0x86, {{24, 17}, {54, 1}}, "Dec B", "BOOT:4.700", std::nullopt)};
    u.boards[0].answer80 = 4;
    u.boards[0].ctEnabled = true;
  });
  ASSERT_TRUE(bench.Open());
  ASSERT_TRUE(bench.korva.RequestDeviceInfo(true, 6));
  CDeviceInfo& info = bench.korva.DeviceInfo();
  EXPECT_EQ(info.GetModelText(), "KORVA T1");
  EXPECT_EQ(info.GetQibVersionText(), "2.05 (STI)");
  EXPECT_EQ(info.GetS0VersionText(), "1.03");
  EXPECT_TRUE(info.HasS0Interface());

  ASSERT_TRUE(bench.korva.RequestCodecList(true, 6));
  ASSERT_EQ(bench.korva.BoardCount(), 2u);
  for (CAudioCodecBoard& b : bench.korva.BoardsCopy()) {
    EXPECT_TRUE(b.RequestParameterList());
    EXPECT_TRUE(b.RequestBoardInformation());
    EXPECT_TRUE(b.RequestAnswer80());
  }
  std::vector<CAudioCodecBoard> boards;
  ASSERT_TRUE(WaitUntil([&] {
    boards = bench.korva.BoardsCopy();
    return boards[0].Answer80Byte() == 4 && boards[1].Answer80Byte() == 3 && boards[1].Type() == 17;
  }));
  const CAudioCodecBoard& codec = boards[0];
  const CAudioCodecBoard& decoder = boards[1];
  EXPECT_EQ(codec.Type(), 2);
  EXPECT_EQ(codec.StatusBits(), 0x03);  // bit 4 cleared
  EXPECT_TRUE(codec.StateOk());
  EXPECT_EQ(codec.Parameter50(), 7);
  EXPECT_EQ(codec.Encoder().bitRate, 7);
  EXPECT_EQ(codec.Encoder().BitRate(), 128000u);
  EXPECT_EQ(codec.Decoder().bitRate, 3);
  EXPECT_EQ(codec.Name(), "Codec A");
  EXPECT_EQ(codec.VersionText(), "V2.10");
  EXPECT_EQ(codec.BootEpromText(), "2.1");
  EXPECT_TRUE(codec.CtEnabled());
  EXPECT_EQ(codec.AddressText(), "85 (2/2)");
  EXPECT_EQ(codec.TypeText(), "Layer II Codec");
  EXPECT_EQ(codec.AesEbuText(), "yes");
  EXPECT_FALSE(decoder.StateOk());
  EXPECT_EQ(decoder.Name(), "Dec B");
  EXPECT_EQ(decoder.BootEpromVersion(), 0x47);  // 109 bytes and "BOOT:4.700"
  EXPECT_EQ(decoder.BootEpromText(), "-");
  EXPECT_EQ(decoder.TypeText(), "Decoder T2");
  EXPECT_FALSE(decoder.CtEnabled());

  bench.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) {
    u.alarms = {0x01, 0, 0, 0, 0};
    u.statusByte = 0x3C;
    u.s0Text = "S0 up";
  });
  ASSERT_TRUE(bench.korva.RequestStatus(true, 2));
  EXPECT_TRUE(bench.korva.Alarms().IsActive(1));
  EXPECT_FALSE(bench.korva.Alarms().IsActive(kLinkDownAlarm));
  EXPECT_EQ(bench.korva.StatusByte(), 0x3C);
  EXPECT_EQ(bench.korva.S0LineInfo().Text(), "S0 up");
  EXPECT_EQ(bench.korva.GetLinkState(), 1);
}

TEST(KorvaDevice, TheCodecListGivesBoardsAndSlaveUnitsWhichSendWithTheirSubAddress) {
  KorvaBench bench;
  bench.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) {
    u.boards = {Board(0x85, {{24, 2}}, "A", "V1", 0x10), Board(0x86, {{24, 3}}, "B", "V1", 0x10)};
    u.codecList = std::vector<uint8_t>{0x85, 0x72, 0x86};
  });
  korva::DownloadUnitModel unit;
  unit.hardwareType = 0x02;
  bench.device.SetUnit(0x72, unit);
  bench.Connect();
  ASSERT_TRUE(bench.korva.RequestCodecList(true, 6));
  const auto boards = bench.korva.BoardsCopy();
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0].Address(), 0x85);
  EXPECT_EQ(boards[1].Address(), 0x86);
  ASSERT_EQ(bench.korva.WithBoards([](CAudioBoardList& l) { return l.SlaveCount(); }), 1u);
  CKorva* slave = bench.korva.WithBoards([](CAudioBoardList& l) { return l.Slave(0); });
  EXPECT_EQ(slave->GetSubAddress(), 0x72);
  EXPECT_EQ(slave->Interface(), bench.korva.Interface());
  const size_t before = bench.device.Line().History().size();
  ASSERT_TRUE(slave->RequestDeviceInfo());
  ASSERT_TRUE(bench.device.Line().WaitForReceived(before + 1));
  const Bytes sent = bench.device.Line().History()[before].telegram;
  EXPECT_EQ(sent[1], 0x72);
  EXPECT_EQ(sent[6], kCmdDeviceInfo);
}

TEST(KorvaDevice, EveryReplyOfTheDeviceFillsItsRecord) {
  KorvaBench bench;
  bench.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) {
    for (size_t i = 1; i <= 20; ++i) u.configParameters[i] = static_cast<uint8_t>(i * 3);
    u.counters[0] = 0x10;
    u.counters[13] = 0x20;
    u.boards = {Board(0x85, {{24, 2}}, "A", "V1", 0x10)};
    u.boards[0].decoderByte = 0x5E;
    u.s0Channels[0] = {3, 4, 0x1234, "chan", "two"};
    u.storedNumbers[0] = {"0301", "", "77", "\xFF", "", "9"};
    u.storedNumbers[1] = {"55"};
    u.alarms = {0, 0, 0x08, 0, 0};
    u.code174 = 0x3A;
    u.code175Texts = {"alpha", "beta", "gamma", "d", "e", "last"};
  });
  bench.Connect();
  ASSERT_TRUE(bench.korva.RequestCodecList(true, 6));
  bench.korva.S0LineInfo().CodecNumber(0).Number(3) = "kept";
  struct Case {
    uint8_t code;
    int flag;
  };
  for (const Case& c : {Case{3, kFlagConfigParameters}, Case{21, kFlagCounters}, Case{36, kFlagBoardBytes},
                        Case{68, kFlagS0}, Case{80, kFlagStoredNumbers}, Case{172, kFlagAlarmUpdate},
                        Case{174, kFlagCode174}, Case{175, kFlagCode175}}) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_TRUE(bench.korva.Request(c.code, c.flag, true, 2, false));
  }
  CKorva& k = bench.korva;
  EXPECT_EQ(k.ConfigParameters().Get(20), 60);
  EXPECT_EQ(k.Counter(0).Value(0), 0x10u);
  EXPECT_EQ(k.Counter(1).Value(0), 0x20u);
  EXPECT_EQ(k.BoardsCopy()[0].Decoder().parameterE, 0x5E);
  EXPECT_EQ(k.S0LineInfo().Channel(0).value, 0x1234);
  EXPECT_EQ(k.S0LineInfo().Channel(0).text1, "chan");
  EXPECT_EQ(k.S0LineInfo().Channel(0).text2, "two");
  EXPECT_EQ(k.S0LineInfo().CodecNumber(0).Number(0), "0301");
  EXPECT_EQ(k.S0LineInfo().CodecNumber(0).Number(3), "kept");
  EXPECT_EQ(k.S0LineInfo().CodecNumber(0).Number(5), "9");
  EXPECT_EQ(k.S0LineInfo().CodecNumber(1).Number(0), "55");
  EXPECT_TRUE(k.Alarms().IsActive(20));
  EXPECT_EQ(k.Code174(), 0x3A);
  EXPECT_EQ(k.Code175().Text(0), "alpha");
  EXPECT_EQ(k.Code175().Text(5), "last");
  // reply 43 sets the download-response event
  k.DownloadResponseEvent().Reset();
  ASSERT_TRUE(k.Request(43, 0, false, 0, false));
  EXPECT_TRUE(WaitUntil([&] { return k.DownloadResponseEvent().IsSet(); }));
}

TEST(KorvaDevice, AWorkerWaitsForItsReplyOnTheNotificationEvent) {
  KorvaBench bench;
  bench.Connect();
  std::atomic<int> result{-1};
  std::thread worker([&] { result = bench.korva.RequestStatus(true, 6, true) ? 1 : 0; });
  EXPECT_TRUE(WaitUntil([&] { return result.load() != -1; }));  // the user-interface thread dispatches
  worker.join();
  EXPECT_EQ(result.load(), 1);
}

TEST(KorvaDevice, TheAccessLevelFollowsByte31OfALongStatus) {
  KorvaBench bench;
  bench.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) {
    u.longStatus = true;
    u.accessByte = 0x0F;
  });
  bench.Connect();
  ASSERT_TRUE(bench.korva.RequestStatus(true, 2));
  EXPECT_EQ(bench.korva.GetAccessLevel(), 0x0E);  // L = 32
  bench.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) { u.longStatus = false; });
  ASSERT_TRUE(bench.korva.RequestStatus(true, 2));
  EXPECT_EQ(bench.korva.GetAccessLevel(), 0x0E);  // L = 31 leaves it
}

TEST(KorvaDevice, TheAccessStateIsOpenLockedOrNoDevice) {
  {
    KorvaBench bench;
    ASSERT_TRUE(bench.Open());
    // before any telegram got through the link is not up: no device, nothing sent
    EXPECT_EQ(bench.korva.GetAccessState(false), 0);
    EXPECT_EQ(bench.device.Line().History().size(), 0u);
    EXPECT_EQ(bench.korva.GetAccessLevel(), 0);
  }
  {
    KorvaBench bench;
    bench.Connect();
    EXPECT_EQ(bench.korva.GetAccessState(false), 2);
    EXPECT_EQ(bench.korva.GetAccessLevel(), 1);
  }
  {
    KorvaBench bench;
    bench.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) { u.password = kPassword; });
    bench.RunOutOn(kCmdSystemParameters, 2000);
    bench.Connect();
    EXPECT_EQ(bench.korva.GetAccessState(false), 1);
  }
}

TEST(KorvaDevice, LoginAsksForThePasswordOnlyWhenTheDeviceIsLocked) {
  {
    SCOPED_TRACE("open: no dialog");
    KorvaBench bench;
    bench.Connect();
    EXPECT_TRUE(bench.korva.Login({}, false));
    EXPECT_EQ(bench.dialogs.logins, 0);
    EXPECT_TRUE(bench.dialogs.waitTexts.empty());
  }
  struct Case {
    std::string name;
    std::optional<std::string> typed;
    bool result;
    std::vector<std::string> texts;  // the console texts the device gets
    std::vector<std::string> waitTexts;
  };
  const std::string show = std::string("show ") + kCheckingPasswordText;
  const Case cases[] = {
      {"the right password", kPassword, true, {std::string("help ") + kPassword}, {show, "hide"}},
      {"a wrong one", std::string("guess"), false, {"help guess"}, {show, "hide"}},
      {"Cancel", std::nullopt, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KorvaBench bench;
    bench.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) { u.password = kPassword; });
    // a locked device does not answer the system-parameter request
    bench.RunOutOn(kCmdSystemParameters, 2000, [&] { return !bench.device.Unit(0).IsOpen(); });
    bench.Connect();
    bench.dialogs.passwords = {c.typed};
    std::vector<std::string> log;
    platform::SetLogDebug(true);
    platform::SetLogSink([&](platform::LogLevel, const std::string& line) { log.push_back(line); });
    EXPECT_EQ(bench.korva.Login({}, false), c.result);
    platform::SetLogSink({});
    platform::SetLogDebug(false);
    EXPECT_EQ(bench.dialogs.logins, 1);
    EXPECT_EQ(bench.Texts(), c.texts);
    EXPECT_EQ(bench.dialogs.waitTexts, c.waitTexts);
    EXPECT_EQ(bench.device.Unit(0).IsOpen(), c.result);
    // the trace shows the login, never the password
    bool traced = false;
    for (const std::string& line : log) {
      EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
      EXPECT_EQ(line.find("guess"), std::string::npos) << line;
      traced = traced || line.find("help ********") != std::string::npos;
    }
    EXPECT_EQ(traced, c.typed.has_value());
  }
}

class TextEdit : public COutputEdit {
 public:
  bool IsWindow() const override { return true; }
  size_t GetTextLength() const override { return text.size(); }
  void SetSel(size_t s, size_t) override { at = s; }
  void ReplaceSel(std::string_view t) override {
    text.insert(at, t);
    at += t.size();
  }
  int GetLineCount() const override { return 1; }
  int GetFirstVisibleLine() const override { return 0; }
  void LineScroll(int) override {}
  std::string text;
  size_t at = 0;
};

TEST(KorvaDevice, ABatchThatEndsWithConsoleTextNotifiesTheReplyBeforeIt) {
  KorvaBench bench;
  bench.Connect();
  TextEdit edit;
  bench.korva.TextSink().SetEdit(&edit);
  bench.device.SetTrailer(0, kCmdStatus,
                          {korva::DownloadDevice::TextTelegram(TGT_TEXT_REPLY, 0, "status sent")});
  // both telegrams wait in the queue before the batch is handled
  bench.processing = false;
  const int notified = bench.notifyPosts;
  ASSERT_TRUE(bench.korva.RequestStatus());
  ASSERT_TRUE(WaitUntil([&] { return bench.korva.Interface()->GetReceiveQueueCount() == 2; }));
  bench.korva.NotificationEvent().Reset();
  bench.korva.ProcessReceived();
  EXPECT_TRUE(bench.korva.ReplyFlags().Test(kFlagStatus));
  EXPECT_TRUE(bench.korva.NotificationEvent().IsSet());
  EXPECT_TRUE(WaitUntil([&] { return bench.notifyPosts == notified + 1; }));
  EXPECT_EQ(edit.text, "status sent");
  // and a request that waits for such a reply gets it
  bench.processing = true;
  EXPECT_TRUE(bench.korva.RequestStatus(true, 2));
}

TEST(KorvaDevice, TheSlaveUnitSearchListensOnAfterTheAnswer) {
  for (bool show : {true, false}) {
    SCOPED_TRACE(show);
    KorvaBench bench;
    bench.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) { u.slaveUnits = {0x71, 0x7F}; });
    bench.Connect();
    // the pause after the answer ends when the notification of the answer comes
    bool advanced = false;
    bench.onNotify = [&] {
      if (advanced || !bench.korva.ReplyFlags().Test(kFlagCodecList)) return;
      advanced = true;
      bench.clock.Advance(kSlaveSearchPauseSeconds * 1000);
    };
    EXPECT_TRUE(bench.korva.SearchSlaveUnits(show, 120, {}));
    EXPECT_TRUE(advanced);
    ASSERT_EQ(bench.korva.WithBoards([](CAudioBoardList& l) { return l.SlaveCount(); }), 2u);
    EXPECT_EQ(bench.korva.WithBoards([](CAudioBoardList& l) { return l.Slave(1)->GetSubAddress(); }), 0x7F);
    const auto history = bench.device.Line().History();
    EXPECT_EQ(history.back().telegram[6], kCmdSearchSlaveUnits);
    const std::vector<std::string> shown = {std::string("show ") + kSearchingSlaveUnitsText, "hide"};
    EXPECT_EQ(bench.dialogs.waitTexts, show ? shown : std::vector<std::string>{"hide"});
  }
}

TEST(KorvaDevice, ResetAndDisconnectGoToTheDevice) {
  KorvaBench bench;
  bench.Connect();
  ASSERT_TRUE(bench.korva.Disconnect());
  ASSERT_TRUE(bench.korva.ResetDevice());
  ASSERT_TRUE(WaitUntil([&] { return bench.Texts().size() == 1; }));
  EXPECT_EQ(bench.Texts(), std::vector<std::string>{"reset"});
  const auto history = bench.device.Line().History();
  ASSERT_GE(history.size(), 3u);
  EXPECT_EQ(history[history.size() - 2].telegram[6], kCmdDisconnect);
  // the link closes at once although the send thread pauses 5000 ms after the reset
  EXPECT_TRUE(bench.korva.CloseLink(false));
  EXPECT_FALSE(bench.korva.Interface()->IsRunning());
}

// A device that stops taking telegrams: the send queue fills to its bound, every further
// request is refused (false), the operator is told once per filling and the log says it
// once; what was queued stays queued. The telegrams the silent device still gives up (one
// per three acknowledgement waits) let no request in until the queue has drained to its
// resume level, so the operator is not told again for each of them.
TEST(KorvaDevice, AFullSendQueueRefusesRequestsAndTellsTheOperatorOncePerFilling) {
  platform::ScriptedMessageService boxes;
  // the send thread's acknowledgement waits end only when the test lets them run out
  platform::SteppedClock portClock;
  KorvaBench bench(&portClock);
  bench.Connect();
  std::mutex logLock;
  std::vector<std::string> log;
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> g(logLock);
    log.push_back(line);
  });
  auto logged = [&](const std::string& part) {
    std::lock_guard<std::mutex> g(logLock);
    return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  size_t cursor = portClock.BegunCount();
  // Waits until the send thread waits for an acknowledgement (the next one it begins).
  auto awaitAckWait = [&] {
    for (;;) {
      platform::SteppedClock::Begun b;
      if (!portClock.WaitForBegun(cursor, &b)) return false;
      ++cursor;
      if (b.ms == kAckTimeoutMs && !b.pause) return true;
    }
  };
  // The telegram whose first acknowledgement wait is pending gets no answer three times;
  // the send thread then takes the next one and waits for its acknowledgement.
  auto giveUpOne = [&] {
    for (int attempt = 1; attempt <= 3; ++attempt) {
      if (attempt > 1 && !awaitAckWait()) return false;
      portClock.Advance(kAckTimeoutMs);
    }
    return awaitAckWait();
  };
  bench.device.Line().SetSilent(true);
  CComInterface& port = *bench.korva.Interface();
  // the send thread holds the first request from now on; the queue moves only by giveUpOne
  ASSERT_TRUE(bench.korva.RequestDeviceInfo(false));
  ASSERT_TRUE(awaitAckWait());
  ASSERT_EQ(port.GetSendQueueCount(), 0u);
  auto fill = [&](size_t expected) {
    size_t accepted = 0;
    while (accepted < kSendQueueBound + 2 && bench.korva.RequestDeviceInfo(false)) ++accepted;
    EXPECT_EQ(accepted, expected);
    EXPECT_EQ(port.GetSendQueueCount(), kSendQueueBound);
  };
  fill(kSendQueueBound);
  // every kind of request is refused now, with one box and one log line
  EXPECT_FALSE(bench.korva.RequestDeviceInfo(false));
  EXPECT_FALSE(bench.korva.SendText("help", -1, 0));
  EXPECT_FALSE(bench.korva.ResetDevice());
  EXPECT_FALSE(bench.korva.Disconnect());
  EXPECT_EQ(port.GetSendQueueCount(), kSendQueueBound);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, kSendQueueFullText);
  EXPECT_EQ(boxes.Shown()[0].caption, "Error");
  EXPECT_EQ(logged("the send queue is full (128 telegrams): telegrams are refused until it holds 64"), 1);

  // the device gives up telegrams one by one: still refused, nobody is told again, until
  // the queue has drained to its resume level
  ASSERT_GT(kSendQueueResumeLevel, 0u);
  ASSERT_LT(kSendQueueResumeLevel, kSendQueueBound - 1);
  while (port.GetSendQueueCount() > kSendQueueResumeLevel) {
    ASSERT_TRUE(giveUpOne()) << "the send thread took no further telegram at " << port.GetSendQueueCount();
    const size_t count = port.GetSendQueueCount();
    if (count == kSendQueueBound - 1 || count == kSendQueueResumeLevel + 1) {
      SCOPED_TRACE(count);
      EXPECT_FALSE(bench.korva.RequestDeviceInfo(false));
      EXPECT_EQ(port.GetSendQueueCount(), count);
    }
  }
  EXPECT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(logged("the send queue is full"), 1);
  EXPECT_EQ(logged("the send queue has room again"), 0);
  EXPECT_TRUE(bench.korva.RequestDeviceInfo(false));
  EXPECT_EQ(port.GetSendQueueCount(), kSendQueueResumeLevel + 1);
  EXPECT_EQ(logged("the send queue has room again (7 telegrams were refused)"), 1);
  EXPECT_EQ(boxes.Shown().size(), 1u);

  // filled again: told again
  fill(kSendQueueBound - kSendQueueResumeLevel - 1);
  EXPECT_FALSE(bench.korva.RequestDeviceInfo(false));
  EXPECT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(logged("the send queue is full"), 2);
  // emptied (the System Panel's flush): requests go again at once
  port.FlushQueues();
  EXPECT_TRUE(bench.korva.RequestDeviceInfo(false));
  EXPECT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(logged("the send queue has room again (2 telegrams were refused)"), 1);
  platform::SetLogSink({});
  port.FlushQueues();
}

}  // namespace
}  // namespace vyd::download::testing
