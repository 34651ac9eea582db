// The S0 unit's download against the emulated unit: the channel block and the protocol
// files it asks for, the block handshake with a lost block and a silent unit, the
// answers to programming mode and to flash programming, and the final box.
#include <gtest/gtest.h>

#include "download/tests/DownloadBench.h"

namespace vyd::download::testing {
namespace {

using korva::DownloadLoaders;

// Byte 1 asks for the .1tr file and byte 6 for the .eds file. The size checks allow blocks too
// short for these bytes, and 0x5A at byte 10 is a mark that shows whether the block arrives as it
// was written.
std::vector<uint8_t> Channel(bool tr6, bool dss1, size_t size = 20) {
  std::vector<uint8_t> c(size, 0);
  if (tr6 && size > 1) c[1] = 1;
  if (dss1 && size > 6) c[6] = 1;
  if (size > 10) c[10] = 0x5A;
  return c;
}

// Both protocol files are written whatever the channel block says, so a test can show that its
// bytes, and not the files on disk, decide what is sent. The two patterns differ, which reveals
// files that were mixed up.
void WriteS0(const std::string& name, const std::vector<uint8_t>& channel, size_t tr6, size_t dss1) {
  WriteFixture(name + ".ch", channel);
  WriteFixture(name + ".1tr", Pattern(tr6, 3));
  WriteFixture(name + ".eds", Pattern(dss1, 8));
}

// Each test gets its own connected bench. Run carries one download through to its end, and
// ExpectBox then judges the message shown.
class S0DownloadTest : public ::testing::Test {
 protected:
  S0DownloadTest() { bench.Connect(); }
  // A failed ASSERT leaves this function only, so the calling test still goes on to its own
  // checks.
  void Run(const std::string& base) {
    ASSERT_TRUE(bench.korva.StartS0Download(bench.Request(base)));
    ASSERT_TRUE(bench.WaitForEnd());
  }
  // Exactly one box may have been shown since the bench was made or its boxes were cleared, so a
  // second run in the same test needs a Clear first.
  void ExpectBox(const char* text) {
    const auto shown = bench.boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, text);
    EXPECT_EQ(shown[0].caption, "KORVA");
  }
  DownloadBench bench;
};

TEST_F(S0DownloadTest, AChannelBlockWithoutProtocolFilesIsProgrammedAtOnce) {
  WriteS0("s0none", Channel(false, false), 50, 50);
  Run(FixtureBase("s0none"));
  EXPECT_TRUE(bench.loaders->S0Blocks().empty());
  ASSERT_TRUE(bench.loaders->S0ChannelBlock());
  EXPECT_EQ(*bench.loaders->S0ChannelBlock(), Channel(false, false));
  EXPECT_EQ(bench.loaders->S0Enters(), 1);
  // Leaving programming mode is waited for, as the unit may take it in after the end of the
  // download has been seen.
  EXPECT_TRUE(bench.loaders->WaitFor([&] { return bench.loaders->S0Leaves() == 1; }, 5000));
  EXPECT_EQ(bench.recorder.Lines(), (std::vector<std::string>{"Starting S0 download", "Programming of the FLASH EPROM",
                                                              "Download finished"}));
  ExpectBox("Download was successful");
  // The acknowledgement wait has to be on after the run, since without it the interface writes
  // each telegram once and never repeats it.
  EXPECT_TRUE(bench.korva.Interface()->WaitsForAck());
}

TEST_F(S0DownloadTest, BothProtocolFilesGoInBlocksAndAShortChannelBlockAsItStands) {
  // Twelve bytes still include the two deciding bytes and the mark, and the unit must receive
  // twelve, not a block filled up to a fixed size.
  const auto channel = Channel(true, true, 12);
  WriteS0("s0both", channel, 150, 198);
  Run(FixtureBase("s0both"));
  // The .1tr file arrives under 0x40 and the .eds file under 0x42.
  EXPECT_EQ(bench.loaders->S0File(0x40), Pattern(150, 3));
  EXPECT_EQ(bench.loaders->S0File(0x42), Pattern(198, 8));
  const auto blocks = bench.loaders->S0Blocks();
  // 150 = 99 + 51; 198 = 99 + 99 and no empty block after it
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].offset, 0u);
  EXPECT_EQ(blocks[1].offset, 99u);
  EXPECT_EQ(blocks[1].data.size(), 51u);
  // Offsets count within each file: the fourth block is the second of the .eds file, so it starts
  // at 99 and not at 150 + 99.
  EXPECT_EQ(blocks[3].offset, 99u);
  for (const auto& b : blocks) EXPECT_EQ(b.slot, 0);
  EXPECT_EQ(*bench.loaders->S0ChannelBlock(), channel);
  const std::string base = FixtureBase("s0both");
  EXPECT_TRUE(bench.recorder.HasLine("Transmitting " + base + ".1tr"));
  EXPECT_TRUE(bench.recorder.HasLine("150 Bytes transmitted"));
  EXPECT_TRUE(bench.recorder.HasLine("198 Bytes transmitted"));
  const auto last = bench.recorder.Reports().back();
  EXPECT_EQ(last.first, 100);
  EXPECT_EQ(last.second, 100);
  EXPECT_EQ(last.running, 0);
  ExpectBox("Download was successful");
}

TEST_F(S0DownloadTest, ABlockLostOnceIsSentAgainWithTheSameOffset) {
  WriteS0("s0lost", Channel(true, false), 200, 10);
  DownloadLoaders::S0Settings s;
  // The numbers count sends from 0, so the second one is lost. 200 bytes make blocks of 99, 99 and
  // 2, and with the repeat the unit sees four.
  s.lostBlocks = {1};
  bench.loaders->SetS0(s);
  Run(FixtureBase("s0lost"));
  const auto blocks = bench.loaders->S0Blocks();
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_FALSE(blocks[1].acknowledged);
  EXPECT_EQ(blocks[2].offset, blocks[1].offset);
  EXPECT_EQ(blocks[2].data, blocks[1].data);
  EXPECT_EQ(bench.recorder.Reports().back().retries, 1);
  EXPECT_EQ(bench.loaders->S0File(0x40), Pattern(200, 3));
  ExpectBox("Download was successful");
}

TEST_F(S0DownloadTest, AUnitThatAnswersNoBlockFailsAfterFourSends) {
  WriteS0("s0mute", Channel(true, false), 30, 10);
  DownloadLoaders::S0Settings s;
  // These are the first send of the only block and its three repeats.
  s.lostBlocks = {0, 1, 2, 3};
  bench.loaders->SetS0(s);
  const uint32_t before = bench.deviceClock.TickCount();
  Run(FixtureBase("s0mute"));
  // Each of the four sends has to wait its full 7000 ticks for an answer, so at least 28000 pass
  // on the device clock.
  EXPECT_GE(platform::TicksSince(before, bench.deviceClock.TickCount()), 4u * 7000u);
  EXPECT_EQ(bench.loaders->S0Blocks().size(), 4u);
  EXPECT_TRUE(bench.recorder.HasLine("No Response received!"));
  EXPECT_EQ(bench.recorder.Reports().back().retries, 3);
  // A failed protocol file ends the run: the channel block is not sent and programming mode is not
  // left.
  EXPECT_FALSE(bench.loaders->S0ChannelBlock());
  EXPECT_EQ(bench.loaders->S0Leaves(), 0);
  ExpectBox("Download failed");
}

TEST_F(S0DownloadTest, TheAnswersToProgrammingModeAndFlashProgrammingAreJudged) {
  struct Case {
    // An empty value means that the unit gives no answer. Otherwise the pair is the answer's
    // status byte and its detail byte.
    std::optional<std::pair<uint8_t, uint8_t>> enter;
    std::optional<std::pair<uint8_t, uint8_t>> program;
    const char* line;
  };
  // The first byte passes for 0x01, 0x21 and 0xE1, which share the low five bits, while 0x05 is
  // illegal. The second byte then names the error; 0x00 and 0x02 let the run go on to flash
  // programming, whose answer is judged in the same two stages.
  const Case cases[] = {
      {std::nullopt, std::make_pair(1, 0), "No response after start of booting!"},
      {std::make_pair(0x01, 0x40), std::make_pair(1, 0), "Memory error detected!"},
      {std::make_pair(0x01, 0x81), std::make_pair(1, 0), "Error clearing flash eprom!"},
      {std::make_pair(0x01, 0x33), std::make_pair(1, 0), "unknown_stat"},
      {std::make_pair(0x05, 0x00), std::make_pair(1, 0), "Illegal response after enter programm mode!"},
      {std::make_pair(0xE1, 0x00), std::nullopt, "No response after start of FLASH programming!"},
      {std::make_pair(0x01, 0x02), std::make_pair(1, 0x51), "Checksum error!"},
      {std::make_pair(0x21, 0x00), std::make_pair(1, 0x70), "Error programming FLASH EPROMs!"},
      {std::make_pair(0x21, 0x00), std::make_pair(1, 0x71), "Error programming FLASH EPROMs (EDSS1)!"},
      {std::make_pair(0x21, 0x00), std::make_pair(1, 0x12), "unknown error"},
      {std::make_pair(0x21, 0x00), std::make_pair(2, 0x00), "Illegal response after start of programming"},
  };
  WriteS0("s0judge", Channel(false, false), 10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // ExpectBox accepts one box only, so the one from the previous case has to go.
    bench.boxes.Clear();
    DownloadLoaders::S0Settings s;
    s.enterAnswer = c.enter;
    s.programAnswer = c.program;
    bench.loaders->SetS0(s);
    Run(FixtureBase("s0judge"));
    EXPECT_EQ(bench.recorder.Lines().back(), c.line);
    ExpectBox("Download failed");
  }
  EXPECT_EQ(bench.loaders->S0Leaves(), 0);
}

TEST_F(S0DownloadTest, MissingFilesAreNamedBeforeAnythingIsSent) {
  // The channel block asks for both protocol files, and neither is written.
  WriteFixture("s0miss.ch", Channel(true, true));
  Run(FixtureBase("s0miss"));
  const std::string base = FixtureBase("s0miss");
  // Both names are listed in one run, so the search does not stop at the first missing file, and
  // no start line comes before them.
  EXPECT_EQ(bench.recorder.Lines(),
            (std::vector<std::string>{"File " + base + ".1tr not found", "File " + base + ".eds not found"}));
  EXPECT_EQ(bench.boxes.Texts(), (std::vector<std::string>{"Not all files are available", "Download failed"}));
  EXPECT_EQ(bench.loaders->S0Enters(), 0);
}

TEST_F(S0DownloadTest, CancelDuringAProtocolFileEndsItAsCanceled) {
  WriteS0("s0cancel", Channel(true, false), 99 * 4, 10);
  DownloadLoaders::S0Settings s;
  // The first block is acknowledged and every send of the second is lost, which keeps the download
  // waiting while it is cancelled.
  s.lostBlocks = {1, 2, 3, 4};
  bench.loaders->SetS0(s);
  bench.deviceClock.SetCap(20000);
  ASSERT_TRUE(bench.korva.StartS0Download(bench.Request(FixtureBase("s0cancel"))));
  // Two blocks received means that the second is now unanswered, so the cancel falls into its
  // acknowledgement wait.
  ASSERT_TRUE(WaitUntil([&] { return bench.loaders->S0Blocks().size() == 2; }, 20000));
  bench.Cancel();
  ASSERT_TRUE(bench.WaitForEnd(15000));
  // No repeat follows the cancel. The last line tells a cancel from an error, while the box has
  // the same text for both.
  EXPECT_EQ(bench.loaders->S0Blocks().size(), 2u);
  EXPECT_EQ(bench.recorder.Lines().back(), "Download canceled");
  EXPECT_FALSE(bench.loaders->S0ChannelBlock());
  ExpectBox("Download failed");
}

}  // namespace
}  // namespace vyd::download::testing
