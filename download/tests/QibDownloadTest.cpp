// The interface board's download against the emulated boot loader: the boot signs and
// their files, the blocks with their addresses, the 'y'/'x' handshake, flash programming
// with its step bytes, the port switched to 19200 8N1 and back, and the failures (no boot
// sign, three CRC errors, a silent boot loader, missing files, a cancel).
#include <gtest/gtest.h>

#include "download/tests/DownloadBench.h"

namespace vyd::download::testing {
namespace {

using korva::DownloadLoaders;

// Connecting is left to SetUpDevice instead of SetUp, because a test may have to change the port
// settings first. Tests that go through several cases build a separate bench for each.
class QibDownloadTest : public ::testing::Test {
 protected:
  // The hardware type decides which boot sign is expected, and so which files are checked before
  // the reset: 0x10 expects B, 0x08 expects S, 0x00 expects none.
  void SetUpDevice(uint8_t hardware) {
    bench.device.UpdateUnit(0, [&](korva::DownloadUnitModel& u) { u.hardwareType = hardware; });
    bench.Connect();
  }
  // Starts from fresh settings on each call, so changes of an earlier call are not kept. It has to
  // be called before Run.
  void SetBoot(const std::function<void(DownloadLoaders::BootSettings&)>& change) {
    DownloadLoaders::BootSettings s;
    s.signDelayMs = 2500;
    change(s);
    bench.loaders->SetBoot(s);
  }
  // Returns only after the download has ended, so the recorder, the boxes and the loader's blocks
  // can be read as final results.
  void Run(const std::string& base) {
    ASSERT_TRUE(bench.korva.StartQibDownload(bench.Request(base)));
    ASSERT_TRUE(bench.WaitForEnd());
  }
  std::vector<std::string> Boxes() { return bench.boxes.Texts(); }

  DownloadBench bench;
};

// Both file names must begin with the same two letters, since the test cuts the base name from the
// first two characters of program.
struct SignCase {
  uint8_t hardware;
  char sign;
  const char* program;
  const char* data;
};

TEST_F(QibDownloadTest, EachBootSignTakesItsTwoFilesAndTheFlashIsProgrammed) {
  const SignCase cases[] = {
      {0x10, 'B', "qb.gpb", "qb.gyb"},  // expected B
      {0x08, 'S', "qs.spb", "qs.syb"},  // expected S
      {0x00, 'A', "qa.pb", "qa.yb"},    // nothing expected
      {0x08, 'B', "qx.gpb", "qx.gyb"},  // S expected, B received: the files of B are checked again and used
  };
  for (const SignCase& c : cases) {
    SCOPED_TRACE(std::string("sign ") + c.sign + " " + c.program);
    DownloadBench local;
    local.device.UpdateUnit(0, [&](korva::DownloadUnitModel& u) { u.hardwareType = c.hardware; });
    local.Connect();
    DownloadLoaders::BootSettings s;
    s.signDelayMs = 2500;
    s.sign = static_cast<uint8_t>(c.sign);
    local.loaders->SetBoot(s);
    // 100 bytes give blocks of 99 and 1, 250 bytes give 99, 99 and 52; both files therefore end in
    // a short block.
    const auto program = Pattern(100, 1);
    const auto data = Pattern(250, 9);
    // "qb.gpb" gives "qb". The request names only this base; the program adds the endings that
    // belong to the sign.
    const std::string stem = std::string(c.program).substr(0, 2);
    WriteFixture(c.program, program);
    WriteFixture(c.data, data);
    if (c.sign == 'B' && c.hardware == 0x08) {
      // the expected sign's files must be there for the check before the reset
      WriteFixture("qx.spb", program);
      WriteFixture("qx.syb", data);
    }
    ASSERT_TRUE(local.korva.StartQibDownload(local.Request(FixtureBase(stem))));
    ASSERT_TRUE(local.WaitForEnd());

    // Index 0 is the program file and index 1 the data file, each put together again from the
    // received blocks.
    EXPECT_EQ(local.loaders->BootFile(0), program);
    EXPECT_EQ(local.loaders->BootFile(1), data);
    EXPECT_TRUE(local.loaders->EchoSeen());
    const auto blocks = local.loaders->BootBlocks();
    ASSERT_GE(blocks.size(), 2u);
    // 100 bytes: 99 at word address 0, then 1 at 33
    EXPECT_EQ(blocks[0].fileIndex, 0);
    EXPECT_EQ(blocks[0].address, 0u);
    EXPECT_EQ(blocks[0].data.size(), 99u);
    // Addresses count words of three bytes: the 99 bytes of the first block are 33 words, so the
    // next block starts at 33.
    EXPECT_EQ(blocks[1].address, 33u);
    EXPECT_EQ(blocks[1].data.size(), 1u);
    // the data file starts at address 0 again
    EXPECT_EQ(blocks[2].fileIndex, 1);
    EXPECT_EQ(blocks[2].address, 0u);
    EXPECT_EQ(local.loaders->FlashCommands(), 1);
    // After a success the loader counts no restart; the failing runs further down expect exactly
    // one.
    EXPECT_EQ(local.loaders->Restarts(), 0);

    const auto lines = local.recorder.Lines();
    // The stem depends on the sign received, not on the one expected, which matters in the last
    // case, where S is expected and B arrives.
    const std::string stemPath = QibStem(FixtureBase(stem), c.sign);
    EXPECT_EQ(lines.front(), "Resetting System to Start Booting");
    EXPECT_TRUE(local.recorder.HasLine("Booting file " + stemPath));
    EXPECT_TRUE(local.recorder.HasLine("Start programming FLASH-EPROM!"));
    EXPECT_TRUE(local.recorder.HasLine("CRC-check ok!"));
    EXPECT_EQ(lines.back(), "Programming FLASH-EPROM completed!");
    EXPECT_EQ(local.boxes.Texts(), std::vector<std::string>{"Download was successful"});

    // The first report marks the run as started. The last one marks it as ended, with the three
    // bars full.
    const auto reports = local.recorder.Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().running, 1);
    EXPECT_EQ(reports.back().running, 0);
    EXPECT_EQ(reports.back().first, 100);
    EXPECT_EQ(reports.back().second, 100);
    EXPECT_EQ(reports.back().third, 100);
    for (uint32_t id : local.recorder.ids) EXPECT_EQ(id, kProgressCopyDataId);
    // the acknowledgement wait is back on
    EXPECT_TRUE(local.korva.Interface()->WaitsForAck());
  }
}

TEST_F(QibDownloadTest, TwelveStepBytesFillTheEpromBarStepByStep) {
  SetUpDevice(0x10);
  WriteFixture("st.gpb", Pattern(30, 1));
  WriteFixture("st.gyb", Pattern(30, 2));
  SetBoot([](auto& s) {
    // 'p' opens the programming, twelve '`' are the steps, and 'y' and 'w' close it.
    s.flashBytes = korva::Bytes{'p', '`', '`', '`', '`', '`', '`', '`', '`', '`', '`', '`', '`', 'y', 'w'};
  });
  Run(FixtureBase("st"));
  // Keeps a value only when it differs from the one before. Repeated reports collapse, while a bar
  // that fell back would still appear in the list.
  std::vector<int> thirds;
  for (const auto& r : bench.recorder.Reports())
    if (thirds.empty() || thirds.back() != r.third) thirds.push_back(r.third);
  // Step n of 12 shows 100 * n / 12 rounded down: step 5 gives 41, step 11 gives 91 and step 12
  // gives 100.
  EXPECT_EQ(thirds, (std::vector<int>{0, 8, 16, 25, 33, 41, 50, 58, 66, 75, 83, 91, 100}));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Download was successful"});
}

TEST_F(QibDownloadTest, AFileOf99TimesKBytesIsSentInKBlocks) {
  SetUpDevice(0x10);
  // An exact multiple of the block size is the edge case: 297 bytes must make three full blocks
  // and no empty fourth one.
  const auto program = Pattern(99 * 3, 4);
  WriteFixture("k3.gpb", program);
  WriteFixture("k3.gyb", Pattern(10, 5));
  Run(FixtureBase("k3"));
  const auto blocks = bench.loaders->BootBlocks();
  // Three blocks of the program and one of the 10 data bytes.
  ASSERT_EQ(blocks.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(blocks[i].data.size(), 99u);
    EXPECT_EQ(blocks[i].address, static_cast<uint32_t>(33 * i));
  }
  EXPECT_EQ(bench.loaders->BootFile(0), program);
}

TEST_F(QibDownloadTest, OneCrcErrorIsSentAgainAndCountedThreeEndTheDownload) {
  {
    SetUpDevice(0x10);
    WriteFixture("x1.gpb", Pattern(150, 1));
    WriteFixture("x1.gyb", Pattern(20, 2));
    // The numbers count sends, not blocks. Send 1 is the program's second block; its repetition is
    // send 2 and is accepted.
    SetBoot([](auto& s) { s.xSends = {1}; });
    Run(FixtureBase("x1"));
    const auto blocks = bench.loaders->BootBlocks();
    // Sends 0 and 1, the repetition of 1, and the single block of the data file.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[1].answer, 'x');
    EXPECT_EQ(blocks[2].address, blocks[1].address);
    EXPECT_EQ(blocks[2].data, blocks[1].data);
    EXPECT_EQ(bench.recorder.Reports().back().retries, 1);
    EXPECT_EQ(bench.loaders->BootFile(0), Pattern(150, 1));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Download was successful"});
  }
  // A new bench, so that blocks, retries and boxes count from zero; the files written above are
  // used again.
  DownloadBench other;
  other.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) { u.hardwareType = 0x10; });
  other.Connect();
  DownloadLoaders::BootSettings s;
  s.signDelayMs = 2500;
  // Sends 0, 1 and 2 are the same first block, refused each time. The third refusal ends the
  // download, so no fourth send follows.
  s.xSends = {0, 1, 2};
  other.loaders->SetBoot(s);
  ASSERT_TRUE(other.korva.StartQibDownload(other.Request(FixtureBase("x1"))));
  ASSERT_TRUE(other.WaitForEnd());
  EXPECT_EQ(other.loaders->BootBlocks().size(), 3u);
  EXPECT_TRUE(other.recorder.HasLine("Can't transmit Tg correct"));
  EXPECT_TRUE(other.recorder.HasLine("Please try download again"));
  EXPECT_EQ(other.recorder.Reports().back().retries, 3);
  // The restart may reach the emulated device only after the run has ended, so it is polled for
  // instead of read once.
  EXPECT_TRUE(other.loaders->WaitFor([&] { return other.loaders->Restarts() == 1; }, 5000));
  EXPECT_EQ(other.boxes.Texts(), (std::vector<std::string>{"KORVA was reseted", "Download failed"}));
}

// 0 stands for no sign at all, 'Z' for one that has no files.
TEST_F(QibDownloadTest, NoBootSignWithin20SecondsOrAWrongOneFails) {
  for (uint8_t sign : {uint8_t{0}, uint8_t{'Z'}}) {
    SCOPED_TRACE(sign);
    DownloadBench local;
    local.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) { u.hardwareType = 0x10; });
    local.Connect();
    WriteFixture("ns.gpb", Pattern(10, 1));
    WriteFixture("ns.gyb", Pattern(10, 2));
    DownloadLoaders::BootSettings s;
    // The sign is due long before the limit, so in the 'Z' case a sign does arrive in time and is
    // still not accepted.
    s.signDelayMs = 100;
    s.sign = sign;
    local.loaders->SetBoot(s);
    const uint32_t before = local.portClock.TickCount();
    ASSERT_TRUE(local.korva.StartQibDownload(local.Request(FixtureBase("ns"))));
    ASSERT_TRUE(local.WaitForEnd());
    // Measured on the port's clock, which the waits advance, not in real time. The bound holds for
    // 'Z' too: a wrong sign doesn't cut the wait short.
    EXPECT_GE(platform::TicksSince(before, local.portClock.TickCount()), 20000u);
    EXPECT_TRUE(local.loaders->BootBlocks().empty());
    EXPECT_TRUE(local.loaders->WaitFor([&] { return local.loaders->Restarts() == 1; }, 5000));
    EXPECT_EQ(local.boxes.Texts(), (std::vector<std::string>{"KORVA was reseted", "Download failed"}));
    // The failing path has to restore the acknowledgement wait and the reception as well, or the
    // normal telegrams after it would not work.
    EXPECT_TRUE(local.korva.Interface()->WaitsForAck());
    EXPECT_FALSE(local.korva.Interface()->IsReceivePaused());
  }
}

TEST_F(QibDownloadTest, ASilentBootLoaderEndsTheTransfer) {
  SetUpDevice(0x10);
  WriteFixture("sl.gpb", Pattern(120, 1));
  WriteFixture("sl.gyb", Pattern(20, 2));
  // 120 bytes make two blocks. The first is answered, the second gets no answer.
  SetBoot([](auto& s) { s.lostSends = {1}; });
  Run(FixtureBase("sl"));
  EXPECT_TRUE(bench.recorder.HasLine("System does not respond"));
  // Silence is not handled like 'x': the unanswered block is not sent again, so the count stays at
  // two.
  EXPECT_EQ(bench.loaders->BootBlocks().size(), 2u);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"KORVA was reseted", "Download failed"}));
}

TEST_F(QibDownloadTest, MissingFilesAreFoundBeforeTheReset) {
  SetUpDevice(0x10);
  // Only the program file is written; the .gyb file that sign B also needs is left out on purpose.
  WriteFixture("mf.gpb", Pattern(10, 1));
  Run(FixtureBase("mf"));
  EXPECT_EQ(bench.recorder.Lines(), std::vector<std::string>{"File " + FixtureBase("mf") + ".gyb not found"});
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Not all files are available"});
  // No reset and no progress report: the check comes before anything is done to the device, which
  // therefore keeps running normally.
  EXPECT_EQ(bench.loaders->Resets(), 0);
  EXPECT_TRUE(bench.recorder.Reports().empty());
}

TEST_F(QibDownloadTest, APortAt38400IsSwitchedForTheBootLoaderAndRestored) {
  // Has to precede SetUpDevice, because the port is opened with this speed when the bench
  // connects.
  SetPortSetting("BaudRate", 38400);
  SetUpDevice(0x10);
  std::vector<uint32_t> speeds;
  // The observer is called while the download is running, apart from the test's own thread, so the
  // list of speeds is guarded.
  std::mutex m;
  bench.device.Line().SetObserver([&](const korva::Received& r) {
    platform::SerialLineSettings ls;
    // Takes the line speed at the moment a telegram of type 0x24 arrives. The size is tested first
    // because byte 5 is read.
    if (r.telegram.size() > 5 && r.telegram[5] == 0x24 && bench.device.Line().LineSettings(&ls)) {
      std::lock_guard<std::mutex> g(m);
      speeds.push_back(ls.baud);
    }
  });
  WriteFixture("sp.gpb", Pattern(10, 1));
  WriteFixture("sp.gyb", Pattern(10, 2));
  platform::SerialLineSettings before;
  ASSERT_TRUE(bench.device.Line().LineSettings(&before));
  EXPECT_EQ(before.baud, 38400u);
  Run(FixtureBase("sp"));
  {
    std::lock_guard<std::mutex> g(m);
    // Without this check an empty list would let the loop below pass with no speed compared.
    ASSERT_FALSE(speeds.empty());
    for (uint32_t s : speeds) EXPECT_EQ(s, 19200u);
  }
  platform::SerialLineSettings after;
  // Read after the run has ended, when the port must be back at its configured speed.
  ASSERT_TRUE(bench.device.Line().LineSettings(&after));
  EXPECT_EQ(after.baud, 38400u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Download was successful"});
}

TEST_F(QibDownloadTest, APortAt19200IsLeftAlone) {
  // No BaudRate is set here, so the port opens at 19200, the speed the boot loader needs anyway.
  SetUpDevice(0x10);
  WriteFixture("lp.gpb", Pattern(10, 1));
  WriteFixture("lp.gyb", Pattern(10, 2));
  platform::SerialLineSettings before;
  ASSERT_TRUE(bench.device.Line().LineSettings(&before));
  Run(FixtureBase("lp"));
  platform::SerialLineSettings after;
  ASSERT_TRUE(bench.device.Line().LineSettings(&after));
  EXPECT_EQ(before.baud, 19200u);
  EXPECT_EQ(after.baud, 19200u);
}

TEST_F(QibDownloadTest, CancelEndsTheFlashLoopWhichHasNoLimitOfItsOwn) {
  SetUpDevice(0x10);
  WriteFixture("cf.gpb", Pattern(10, 1));
  WriteFixture("cf.gyb", Pattern(10, 2));
  // 'p' starts the programming and nothing follows, neither a step nor an end.
  SetBoot([](auto& s) { s.flashBytes = korva::Bytes{'p'}; });
  ASSERT_TRUE(bench.korva.StartQibDownload(bench.Request(FixtureBase("cf"))));
  ASSERT_TRUE(WaitUntil([&] { return bench.recorder.HasLine("Start programming FLASH-EPROM!"); }, 30000));
  // the loop waits on: status waits of 15 s each pass without an end (the port's waits
  // now take little real time)
  bench.portClock.SetCap(50);
  // Taken after the loop has begun, so that the time measured below lies wholly inside it.
  const uint32_t at = bench.portClock.TickCount();
  // 40 s on the port's clock is more than two of the 15 s waits, so the loop has gone on past at
  // least two that brought nothing.
  ASSERT_TRUE(WaitUntil([&] { return platform::TicksSince(at, bench.portClock.TickCount()) > 40000; }, 30000));
  EXPECT_TRUE(bench.korva.IsDownloadRunning());
  // A cancel at this point is treated as a failure: the device is restarted and both boxes appear.
  bench.Cancel();
  ASSERT_TRUE(bench.WaitForEnd());
  EXPECT_TRUE(bench.loaders->WaitFor([&] { return bench.loaders->Restarts() == 1; }, 5000));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"KORVA was reseted", "Download failed"}));
}

}  // namespace
}  // namespace vyd::download::testing
