// The application object: opening one device or a pair (busy ports reported by their
// numbers), the notification target and id on both links, the settings file with the
// secrets, and every request of the call interface answered by the emulated device in
// the layout the application reads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "devicelink/tests/KelvraBench.h"
#include "platform/Log.h"

namespace vyd::devicelink::testing {
namespace {

Bytes Seq(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

// The bytes with each pair swapped (the stream ids go out high byte first; the device
// answers with what it got).
Bytes PairsSwapped(Bytes b) {
  for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

// A port that another link holds does not open, and InitPort says which by setting its
// number to 0; a port of a pair that did open is closed again.
TEST(KelvraApp, InitPortOnABusyPortSetsItsNumberTo0) {
  struct Case {
    std::string name;
    bool two;
    int busy;  // 1 or 2
    int32_t port1, port2;  // afterwards
  } cases[] = {
      {"one device, busy", false, 1, 0, 0},
      {"a pair, device 1 busy", true, 1, 0, 2},
      {"a pair, device 2 busy", true, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KelvraBench bench(2);
    platform::SteppedClock holderClock;
    CSerialDeviceLink holder(&holderClock);
    std::string name = "COM" + std::to_string(c.busy);
    ASSERT_TRUE(holder.Open(name));
    int32_t p1 = 1, p2 = c.two ? 2 : 0;
    EXPECT_EQ(bench.app->InitPort(&p1, &p2, 38400, 'N', kNotify), 0);
    EXPECT_EQ(p1, c.port1);
    EXPECT_EQ(p2, c.port2);
    EXPECT_FALSE(bench.app->Link1.IsPortOpen());
    EXPECT_FALSE(bench.app->Link2.IsPortOpen());
    holderClock.RunFree();
    holder.Close();
    // the port is free again: InitPort opens it
    p1 = 1;
    p2 = c.two ? 2 : 0;
    EXPECT_EQ(bench.app->InitPort(&p1, &p2, 38400, 'N', kNotify), 1);
    EXPECT_EQ(bench.app->Link2.IsPortOpen(), c.two);
  }
}

TEST(KelvraApp, InitPortRefusals) {
  KelvraBench bench(1);
  int32_t p1 = 1, p2 = 0;
  EXPECT_EQ(bench.app->InitPort(nullptr, &p2, 38400, 'N', kNotify), 0);
  // a rate the line has no setting for: the port opens but is no working port
  EXPECT_EQ(bench.app->InitPort(&p1, &p2, 12345, 'N', kNotify), 0);
  EXPECT_EQ(p1, 1) << "the port itself opened";
  // a null second port is one device
  EXPECT_EQ(bench.app->InitPort(&p1, nullptr, 38400, 'N', kNotify), 1);
  EXPECT_FALSE(bench.app->IsTwoDevices());
  // a port number that names nothing
  int32_t none = 77;
  EXPECT_EQ(bench.app->InitPort(&none, &p2, 38400, 'N', kNotify), 0);
  EXPECT_EQ(none, 0);
}

// The notification target and id reach both links at every InitPort, whether the target
// was set before it, while one device was configured, or after; the keep-alive timer runs
// only for a pair.
TEST(KelvraApp, TheTargetAndIdReachBothLinks) {
  KelvraBench bench(2);
  const platform::WindowHandle target = bench.window.Handle();
  EXPECT_EQ(bench.app->SetMessageTarget(&target), 1);
  EXPECT_EQ(bench.app->Link1.GetMessageTarget(), target);
  EXPECT_EQ(bench.app->Link2.GetMessageTarget(), target);
  int32_t p1 = 1, p2 = 0;
  ASSERT_EQ(bench.app->InitPort(&p1, &p2, 19200, 'N', kNotify), 1);
  EXPECT_FALSE(bench.timer.Running());
  EXPECT_EQ(bench.app->Link1.GetNotifyCommandId(), kNotify);
  EXPECT_EQ(bench.app->Link2.GetNotifyCommandId(), kNotify);

  p2 = 2;
  ASSERT_EQ(bench.app->InitPort(&p1, &p2, 19200, 'N', kNotify + 1), 1);
  EXPECT_TRUE(bench.timer.Running());
  EXPECT_EQ(bench.app->Link2.GetMessageTarget(), target);
  EXPECT_EQ(bench.app->Link2.GetNotifyCommandId(), kNotify + 1);
  // device 2's telegrams are announced to the window
  bench.window.OnCommand(kNotify + 1, [&](const platform::Message&) -> platform::LRESULT {
    ++bench.posts;
    return 0;
  });
  bench.emulator.Device(2).Send(Bytes{3, 0, 7, 0, 0, TGT_COMMAND, 168, 1});
  EXPECT_EQ(platform::WaitPumping([&] { return bench.posts >= 1; }, kRealWait), platform::WaitOutcome::Done);
  EXPECT_EQ(bench.Drain(), std::vector<std::string>{"229 02 01"});

  // none stops them on both
  EXPECT_EQ(bench.app->SetMessageTarget(nullptr), 1);
  EXPECT_FALSE(bench.app->Link1.GetMessageTarget());
  EXPECT_FALSE(bench.app->Link2.GetMessageTarget());
  p2 = 0;
  ASSERT_EQ(bench.app->InitPort(&p1, &p2, 19200, 'N', kNotify), 1);
  EXPECT_FALSE(bench.timer.Running());
}

TEST(KelvraApp, SettingsCallsAndTheDownloadExport) {
  KelvraBench bench(2);
  ASSERT_TRUE(bench.Init(true));
  EXPECT_EQ(bench.app->SetDebugStatus(1, 2), 1);
  for (CSerialDeviceLink* l : {&bench.app->Link1, &bench.app->Link2}) {
    EXPECT_EQ(l->GetDebugValue1(), 1);
    EXPECT_EQ(l->GetDebugValue2(), 2);
  }
  EXPECT_EQ(bench.app->SetOfflineMode(1), 1);
  EXPECT_TRUE(bench.app->Link1.IsOffline() && bench.app->Link2.IsOffline());
  EXPECT_EQ(bench.app->SetOfflineMode(0), 1);
  EXPECT_EQ(bench.app->ResetFirstNoConnection(), 1);
  EXPECT_TRUE(bench.app->Link1.IsFirstNoConnection() && bench.app->Link2.IsFirstNoConnection());

  std::vector<std::string> lines;
  platform::SetLogSink([&](platform::LogLevel, const std::string& l) { lines.push_back(l); });
  DownloadActive.store(1);
  EXPECT_EQ(bench.app->SoftwareDownload(nullptr), 0);
  platform::SetLogSink(nullptr);
  EXPECT_EQ(DownloadActive.load(), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Software Download"), std::string::npos);
}

// A command planned as two telegrams goes out whole or not at all: with room for one only
// in the out queue, nothing of it is queued and SendCommand gives 0, so that no half of a
// command reaches the device while the caller is told it was not sent.
TEST(KelvraApp, ACommandOfTwoTelegramsIsQueuedWholeOrNotAtAll) {
  struct Row {
    const char* name;
    uint32_t code;
    size_t room;
    int32_t result;
    size_t queued;  // of the command's telegrams
  };
  const Row rows[] = {
      {"95 with room for one", 95, 1, 0, 0},
      {"95 with room for two", 95, 2, 1, 2},
      {"304 with room for one", 304, 1, 0, 0},
      {"28 with room for one", 28, 1, 1, 1},
      {"28 with no room", 28, 0, 0, 0},
  };
  const Bytes data = {1, 2, 3, 4};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CKelvraApp app;  // not opened: nothing takes from the out queue
    const size_t waiting = kOutQueueLimit - row.room;
    for (size_t i = 0; i < waiting; ++i) ASSERT_TRUE(app.Link1.QueueTelegram(Bytes{7, 0, 3, 0, 7, 'l', 170}, 0));
    EXPECT_EQ(app.SendCommand(row.code, data.data()), row.result);
    const std::vector<TelegramRecord> queued = app.Link1.QueuedTelegrams();
    ASSERT_EQ(queued.size(), waiting + row.queued);
    for (size_t i = 0; i < waiting; ++i) ASSERT_EQ(queued[i].Telegram[6], 170) << i;
    for (size_t i = waiting; i < queued.size(); ++i) EXPECT_NE(queued[i].Telegram[6], 170) << i;
  }
}

// Kelvra.ini holds the secrets: written private, made private when it was not, and the
// secrets never shown in a trace.
TEST(KelvraApp, TheSettingsFileKeepsItsSecrets) {
  const std::string path = KelvraSettingsPath();
  ASSERT_TRUE(WriteKelvraSetting("Ports", "COM1", "/dev/null"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(WriteKelvraSetting(kDeviceSection, kDefaultPasswordKey, "geheim"));
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  KelvraSettings settings;
  EXPECT_EQ(settings.DefaultPassword(), "geheim");
  EXPECT_EQ(settings.ServiceWord(), "borek");

  struct Case {
    Bytes telegram;
    Bytes shown;
  } cases[] = {
      {{7, 0, 3, 0, 15, 'p', 'h', 'e', ' ', 'b', 'o', 'r', 'e', 'k', 0},
       {7, 0, 3, 0, 15, 'p', 'h', 'e', ' ', '*', '*', '*', '*', '*', 0}},
      {{7, 0, 3, 0, 16, 'p', 'p', 'a', 's', 's', 'w', 'd', ' ', 'x', 'y', 0},
       {7, 0, 3, 0, 16, 'p', 'p', 'a', 's', 's', 'w', 'd', ' ', '*', '*', 0}},
      {{7, 0, 3, 0, 12, 'p', 'r', 'e', 's', 'e', 't', 0}, {7, 0, 3, 0, 12, 'p', 'r', 'e', 's', 'e', 't', 0}},
      {{7, 0, 3, 0, 10, 'l', 'h', 'e', ' ', 'x'}, {7, 0, 3, 0, 10, 'l', 'h', 'e', ' ', 'x'}},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(MaskSecrets(c.telegram)), Hex(c.shown));
}

// Every request of the call interface answered by the emulated device, as the application
// reads the reply.
TEST(KelvraApp, EveryRequestGetsItsReply) {
  struct Case {
    uint32_t code;
    Bytes data;
    std::string reply;
  } cases[] = {
      {SM_GET_PARAMETER, {4}, "1 04 00"},
      {SM_SET_PARAMETER, {4, 9}, ""},
      {SM_GET_PARAMETER, {4}, "1 04 09"},
      {SM_GET_DEVICE_INFO, {}, "28 01 02 03 04 00 03 10 20 00 01"},
      {SM_GET_ALARM_STATUS, {}, "29 " + Hex(Bytes(15, 0))},
      {SM_GET_CODEC_LIST, {}, "56 02 21 22"},
      {SM_DETECT_ENCODERS, {}, "56 02 21 22"},
      {SM_TRANSPORT_DATA, {1, 3, 'S', 'T', 'I'}, "85 01 03 53 54 49"},
      {SM_CODE_86, {1, 2, 3, 4, 9, 8, 7, 6}, "86 01 02 03 04 09 08 01 06"},
      {SM_GET_STREAM_CONFIG, {}, "88 04 04 " + Hex(Bytes(8, 0)) + " 04 04 " + Hex(Bytes(68, 0))},
      {SM_GET_FRAME_COUNTER, {}, "89 09 53 0C 22 38"},
      {SM_SET_STREAM_IDS, Seq(40, 1), "90 " + Hex(PairsSwapped(Seq(40, 1)))},
      {SM_SET_SPP_ID, {0x34, 0x12, 0, 0}, "92 34 12"},
      {SM_GET_STATUS_161, {}, "161 01 1E 00 00 01 01 00 00 00 00 80 00 00"},
      {SM_GET_ENCODER_STATUS, {}, "162 80 80 00 00 00 00 00 00 00 00 80 80 00 01"},
      {SM_SET_LINK_STATE, {1}, "168 01"},
      {SM_GET_DEVICE_RECORD, {}, "169 " + Hex(Bytes(78, 0))},
      {SM_TEXT_COMMAND, {'v', 'e', 'r', 0}, "288 4F 4B 00 00"},
      {SM_SERVICE_LOGIN, {}, "288 4F 4B 00 00"},
      {SM_ENCODER_COMMAND, {0x21, 5, 1, 2}, "512 21 05 01 02 00 00 00 00 00 00"},
      {SM_ENCODER_COMMAND, {0x22, 80, 1, 2}, "512 22 50 00 00 3C 00 00 00 00 00"},
      {SM_ENCODER_COMMAND, {0x21, 27, 1, 2}, "512 21 1B 12 00 02 02 05 01 09 00 0E 00 0F 00 13 00 18 0B 39 00"},
  };
  // the device's clock at 12:34:56 local time: 1 887 333 frames since midnight, 2333 in the turn
  platform::SystemTime t = platform::ToSystemTime(0, true);
  t.year = 2024, t.month = 3, t.day = 5, t.hour = 12, t.minute = 34, t.second = 56;
  platform::ManualClock deviceClock(0, platform::FromLocalTime(t) * 1000);
  KelvraBench bench(1);
  bench.emulator.Responder(1).SetClock(&deviceClock);
  ASSERT_TRUE(bench.Init(false));
  bench.emulator.Responder(1).SetTransportEcho(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(bench.app->SendCommand(c.code, c.data.empty() ? nullptr : c.data.data()), 1);
    if (c.reply.empty()) {
      ASSERT_TRUE(bench.WaitIdle());
      continue;
    }
    const auto got = bench.DrainUntil([](const std::vector<std::string>& all) {
      return !Only(all, {"1 ", "28", "29", "56", "85", "86", "88", "89", "90", "92", "161", "162", "168", "169",
                         "288", "512"})
                  .empty();
    });
    EXPECT_EQ(Only(got, {"1 ", "28", "29", "56", "85", "86", "88", "89", "90", "92", "161", "162", "168", "169", "288",
                         "512"}),
              std::vector<std::string>{c.reply});
  }
  // the hardware type is set by a command; the device information reaches the download link
  std::ostringstream said;
  EXPECT_TRUE(bench.emulator.Command("1 hardware 9", said));
  ASSERT_EQ(bench.app->SendCommand(SM_GET_DEVICE_INFO, nullptr), 1);
  EXPECT_EQ(bench.DrainUntil([](const std::vector<std::string>& all) { return HasPrefix(all, "28 "); }),
            std::vector<std::string>{"28 01 02 03 04 00 09 10 20 00 01"});
  EXPECT_EQ(bench.app->DownloadLink.GetDeviceInfo().HardwareType, 9);
  // the encoder information reply leaves its byte
  ASSERT_EQ(bench.app->SendCommand(SM_ENCODER_COMMAND, Bytes{0x22, 56, 0, 0}.data()), 1);
  const auto info = bench.DrainUntil([](const std::vector<std::string>& all) { return HasPrefix(all, "512 22 38"); });
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].substr(0, 9), "512 22 38");
  EXPECT_EQ(bench.app->DownloadLink.GetEncoderInfoByte(), 81);
}

}  // namespace
}  // namespace vyd::devicelink::testing
