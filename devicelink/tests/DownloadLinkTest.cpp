// The download link: the device information record, telegram objects queued on the active
// link without their delay, the reset text, the cancellable wait, byte mode of the active
// link, and the replies shared with a download thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "devicelink/DownloadLink.h"
#include "devicelink/tests/KelvraBench.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::devicelink::testing {
namespace {

// A clock whose time passes as it is read: a wait through it ends after a known number of
// looks, without real time.
class ReadingClock final : public platform::Clock {
 public:
  uint32_t TickCount() override { return tick.fetch_add(500) + 500; }
  int64_t UnixTimeMs() override { return tick.load(); }
  std::atomic<uint32_t> tick{1000};
};

TEST(DownloadLink, DeviceInfoKeepsItsBytes) {
  DeviceInfo info;
  EXPECT_EQ(info.HardwareType, 255) << "not known before the first reply";
  const uint8_t reply[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  info.Parse(reply);
  EXPECT_EQ(info, (DeviceInfo{.Data1 = 1, .Data2 = 2, .HardwareType = 5, .Data6 = 6, .Data7 = 7, .Bit9 = 1}));
  const uint8_t even[10] = {9, 9, 9, 9, 9, 0x42, 9, 9, 9, 0xFE};
  info.Parse(even);
  EXPECT_EQ(info.HardwareType, 0x42);
  EXPECT_EQ(info.Bit9, 0);
}

// Telegram objects go to the active link with no post-send delay, whatever they carry.
TEST(DownloadLink, SendsTelegramObjectsWithoutTheirDelay) {
  for (bool two : {false, true}) {
    SCOPED_TRACE(two ? "a pair" : "one device");
    KelvraBench bench(2);
    ASSERT_TRUE(bench.Init(two));
    CDownloadLink& download = bench.app->DownloadLink;
    CCommandTelegram t;
    ASSERT_TRUE(BuildCommandTelegram(t, 5000, {43, 1, 2}));
    const size_t mark = bench.clock1.BegunCount();
    EXPECT_TRUE(download.SendTelegram(t));
    EXPECT_TRUE(download.SendReset());
    ASSERT_TRUE(bench.WaitIdle());
    const auto h = bench.emulator.Device(1).History();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(Hex(h[0].telegram), "07 00 03 00 09 6C 2B 01 02");
    EXPECT_EQ(Hex(h[1].telegram), "07 00 03 00 0C 70 72 65 73 65 74 00");
    for (size_t i = mark; i < bench.clock1.BegunCount(); ++i) EXPECT_FALSE(bench.clock1.BegunWait(i).pause);
    EXPECT_EQ(bench.emulator.Device(2).History().size(), two ? 2u : 0u);
    EXPECT_TRUE(download.IsConnected());
    // byte mode is the active link's
    EXPECT_EQ(&download.ByteWanted(), &bench.app->Link1.ByteWanted());
    EXPECT_EQ(&download.LastByte(), &bench.app->Link1.LastByte());
    download.SetAckMode(0);
    EXPECT_FALSE(bench.app->Link1.GetAckMode());
    EXPECT_EQ(bench.app->Link2.GetAckMode(), !two);
    download.SetAckMode(1);
    uint8_t b = 0;
    std::thread taker([&] { EXPECT_TRUE(download.WaitByte(b, 20000)); });
    EXPECT_EQ(platform::WaitPumping([&] { return download.ByteWanted().load() == 1; }, kRealWait, {.recheckMs = 2}),
              platform::WaitOutcome::Done);
    bench.emulator.Device(1).SendNoise({0x5A});
    taker.join();
    EXPECT_EQ(b, 0x5A);
    download.ByteWanted().store(0);
  }
}

TEST(DownloadLink, WaitSecondsPassesIsCancelledOrEndsAtAQuit) {
  CKelvraApp app;
  ReadingClock clock;
  CDownloadLink download([&app]() -> CDeviceLink& { return app.GetActiveLink(); }, &clock);

  // the time passes on the link's clock while the thread's queue is served
  bool served = false;
  platform::PostCall([&] { served = true; });
  const uint32_t start = clock.tick.load();
  EXPECT_TRUE(download.WaitSeconds(3));
  EXPECT_GE(clock.tick.load() - start, 3000u);
  EXPECT_TRUE(served);

  // a cancel from another thread, or one that comes before the wait, ends it
  CDownloadLink idle([&app]() -> CDeviceLink& { return app.GetActiveLink(); });
  std::thread canceller([&] { idle.CancelWait(); });
  EXPECT_FALSE(idle.WaitSeconds(600));
  canceller.join();
  // a handler that runs during the wait cancels it too
  platform::PostCall([&] { idle.CancelWait(); });
  EXPECT_FALSE(idle.WaitSeconds(600));

  // a quit ends the wait and stays for the loop outside
  platform::PostQuitMessage(7);
  EXPECT_FALSE(download.WaitSeconds(600));
  EXPECT_EQ(platform::RunMessageLoop(), 7);
  // nothing left over: the next wait runs its time
  EXPECT_TRUE(download.WaitSeconds(1));
}

// The device information and the encoder byte are written by GetCommand's thread and read
// by the download thread: each read sees one whole record.
TEST(DownloadLink, RepliesCrossThreadsWhole) {
  CKelvraApp app;
  CDownloadLink& download = app.DownloadLink;
  const uint8_t a[10] = {0, 1, 1, 0, 0, 1, 1, 1, 0, 1};
  const uint8_t b[10] = {0, 2, 2, 0, 0, 2, 2, 2, 0, 0};
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      download.ParseDeviceInfo(i % 2 ? a : b);
      download.SetEncoderInfoByte(static_cast<uint8_t>(i % 2 ? 81 : 82));
    }
    done = true;
  });
  int torn = 0;
  while (!done) {
    const DeviceInfo d = download.GetDeviceInfo();
    const bool whole = (d.HardwareType == 255 && d.Data1 == 0) ||
                       (d.Data1 == 1 && d.Data2 == 1 && d.HardwareType == 1 && d.Data6 == 1 && d.Data7 == 1) ||
                       (d.Data1 == 2 && d.Data2 == 2 && d.HardwareType == 2 && d.Data6 == 2 && d.Data7 == 2);
    if (!whole) ++torn;
    const uint8_t e = download.GetEncoderInfoByte();
    if (e != 80 && e != 81 && e != 82) ++torn;
  }
  writer.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace vyd::devicelink::testing
