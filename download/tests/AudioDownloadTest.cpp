// The audio boards' download against the emulated boards: the files of each download
// type, sections with and without program data, the 84-byte data telegrams, the
// controller file with its length and byte sum, the refused long controller file, the
// recovery after a missing boot sign, and the board-kind checks of the starter.
#include <gtest/gtest.h>

#include <numeric>

#include "download/tests/DownloadBench.h"

namespace vyd::download::testing {
namespace {

using korva::Bytes;
using korva::DownloadLoaders;

// A section: its 16-byte entry (data length at 6..8, high byte first; byte 9) and its data.
struct Section {
  uint32_t length;
  bool noData = false;
};

// A signal-processor file: the sections, the ending zero entry, the 2 closing bytes. The
// data bytes of all sections with data, in order, come back in data.
Bytes SignalFile(const std::vector<Section>& sections, uint8_t seed, Bytes* data) {
  Bytes f;
  for (size_t i = 0; i < sections.size(); ++i) {
    Bytes entry(16, 0);
    entry[0] = static_cast<uint8_t>(seed + i + 1);
    entry[6] = static_cast<uint8_t>(sections[i].length >> 16);
    entry[7] = static_cast<uint8_t>(sections[i].length >> 8);
    entry[8] = static_cast<uint8_t>(sections[i].length);
    entry[9] = sections[i].noData ? 1 : 0;
    f.insert(f.end(), entry.begin(), entry.end());
    if (sections[i].noData) continue;
    const Bytes d = Pattern(sections[i].length, static_cast<uint8_t>(seed + 17 * i));
    f.insert(f.end(), d.begin(), d.end());
    if (data) data->insert(data->end(), d.begin(), d.end());
  }
  f.insert(f.end(), 16, 0);
  f.push_back(0xC1);
  f.push_back(0xC2);
  return f;
}

korva::DownloadBoardModel Board(uint8_t address, uint8_t type) {
  korva::DownloadBoardModel b;
  b.address = address;
  b.parameters = {{24, type}, {19, 0x13}, {54, 0}, {50, 7}};
  return b;
}

class AudioDownloadTest : public ::testing::Test {
 protected:
  AudioDownloadTest() : bench(500) {}
  // A device with these boards, identified.
  void Identify(std::vector<korva::DownloadBoardModel> boards) {
    bench.device.UpdateUnit(0, [&](korva::DownloadUnitModel& u) { u.boards = boards; });
    bench.Connect();
    ASSERT_TRUE(bench.korva.RequestCodecList(true, 6));
    ASSERT_EQ(bench.korva.BoardCount(), boards.size());
    for (CAudioCodecBoard& b : bench.korva.BoardsCopy()) b.RequestParameterList();
    ASSERT_TRUE(WaitUntil([&] {
      for (const CAudioCodecBoard& b : bench.korva.BoardsCopy())
        if (b.Type() == 0) return false;
      return true;
    }));
  }
  void Run(const std::string& base, int type) {
    ASSERT_TRUE(bench.korva.StartAudioBoardDownload(bench.Request(base, type)));
    ASSERT_TRUE(bench.WaitForEnd(120000));
  }
  // The sub-commands of the board telegrams, in order.
  std::vector<uint8_t> SubCommands() {
    std::vector<uint8_t> s;
    for (const Bytes& t : bench.loaders->AudioTelegrams()) s.push_back(t[8]);
    return s;
  }

  DownloadBench bench;
};

TEST_F(AudioDownloadTest, ADecoderDownloadNeedsAndSendsOnlyTheDecoderFiles) {
  Identify({Board(0x85, 8)});  // a decoder
  Bytes data;
  WriteFixture("dec.4", SignalFile({{40}}, 4, &data));
  WriteFixture("dec.9", SignalFile({{10}, {5, true}}, 9, &data));
  WriteFixture("dec.10", SignalFile({{3}}, 10, &data));
  const Bytes controller = Pattern(200, 11);
  WriteFixture("dec.11", controller);
  Run(FixtureBase("dec"), 1);

  // no 0x08 for a decoder download; 0x07, then the decoder files' sub-commands (code 0x00:
  // 1 entry, 2 data, 3 end), then the controller file (4, 5, 6)
  const std::vector<uint8_t> expected = {0x07, 1, 2, 3, 1, 2, 1, 3, 1, 2, 3, 4, 5, 5, 5, 6};
  EXPECT_EQ(SubCommands(), expected);
  EXPECT_EQ(bench.loaders->AudioData(2), data);
  EXPECT_EQ(bench.loaders->AudioData(3), (Bytes{0xC1, 0xC2, 0xC1, 0xC2, 0xC1, 0xC2}));
  EXPECT_EQ(bench.loaders->AudioData(5), controller);
  EXPECT_EQ(bench.loaders->AudioData(4), (Bytes{0, 200}));
  const uint32_t sum = std::accumulate(controller.begin(), controller.end(), 0u);
  EXPECT_EQ(bench.loaders->AudioData(6), (Bytes{static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)}));
  for (const Bytes& t : bench.loaders->AudioTelegrams()) {
    EXPECT_EQ(t[0], 5);
    EXPECT_EQ(t[6], 255);
  }
  EXPECT_EQ(bench.loaders->Code42Values(), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(bench.loaders->Boots(), 1);
  EXPECT_GE(bench.loaders->CodecSearches(), 1);
  const std::string base = FixtureBase("dec");
  const auto lines = bench.recorder.Lines();
  EXPECT_EQ(lines.front(), "Starting Audio Decoder Download");
  EXPECT_TRUE(bench.recorder.HasLine("File " + base + ".4"));
  EXPECT_FALSE(bench.recorder.HasLine("File " + base + ".0"));
  EXPECT_TRUE(bench.recorder.HasLine("File " + base + ".11"));
  EXPECT_EQ(lines.back(), "Searching Codecs .... Please Wait");
  const auto last = bench.recorder.Reports().back();
  EXPECT_EQ(last.running, 0);
  EXPECT_EQ(last.third, 100);
  EXPECT_EQ(bench.boxes.Texts(), std::vector<std::string>{"Download was successful"});
  EXPECT_EQ(bench.korva.BoardCount(), 1u);
}

TEST_F(AudioDownloadTest, ASectionOf168BytesGoesInTwoTelegramsOf84) {
  Identify({Board(0x85, 11)});  // an encoder
  Bytes data;
  const std::vector<int> encoderFiles = {0, 1, 2, 3, 5, 6, 7, 8};
  for (int i : encoderFiles)
    WriteFixture("enc." + std::to_string(i), SignalFile(i == 0 ? std::vector<Section>{{168}} : std::vector<Section>{{1}},
                                                        static_cast<uint8_t>(i), &data));
  WriteFixture("enc.11", Pattern(10, 1));
  Run(FixtureBase("enc"), 2);
  std::vector<size_t> dataSizes;
  for (const Bytes& t : bench.loaders->AudioTelegrams())
    if (t[8] == 0x82) dataSizes.push_back(t.size() - 9);
  ASSERT_GE(dataSizes.size(), 2u);
  EXPECT_EQ(dataSizes[0], 84u);
  EXPECT_EQ(dataSizes[1], 84u);
  EXPECT_EQ(bench.loaders->AudioData(0x82), data);
  // an encoder download prepares the boards with 0x08 first
  EXPECT_EQ(SubCommands().front(), 0x08);
  // the length byte of a data telegram is 9 + its data bytes
  for (const Bytes& t : bench.loaders->AudioTelegrams()) {
    if (t[8] == 0x82) {
      EXPECT_EQ(t[4], t.size());
    }
  }
  EXPECT_EQ(bench.boxes.Texts(), std::vector<std::string>{"Download was successful"});
}

TEST_F(AudioDownloadTest, AControllerFileOf64KiBOrMoreIsRefusedBeforeTheBoardsAreTouched) {
  Identify({Board(0x85, 8)});
  for (int i : {4, 9, 10}) WriteFixture("big." + std::to_string(i), SignalFile({{4}}, 1, nullptr));
  WriteFixture("big.11", Pattern(70000, 1));
  Run(FixtureBase("big"), 1);
  EXPECT_TRUE(bench.loaders->AudioTelegrams().empty());
  EXPECT_TRUE(bench.loaders->Code42Values().empty());
  const auto texts = bench.boxes.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("too long"), std::string::npos);
  EXPECT_EQ(texts[1], "Download failed");
  EXPECT_TRUE(bench.recorder.Reports().empty());
}

TEST_F(AudioDownloadTest, NoAnswerToTheDownloadModeBootsAndSearchesTheBoardsAgain) {
  Identify({Board(0x85, 8)});
  for (int i : {4, 9, 10}) WriteFixture("nb." + std::to_string(i), SignalFile({{4}}, 1, nullptr));
  WriteFixture("nb.11", Pattern(10, 1));
  DownloadLoaders::AudioSettings s;
  s.lostSubCommands = {0x07};
  s.boardsAfterBoot = std::vector<korva::DownloadBoardModel>{Board(0x86, 8), Board(0x87, 8)};
  bench.loaders->SetAudio(s);
  const uint32_t before = bench.deviceClock.TickCount();
  Run(FixtureBase("nb"), 1);
  EXPECT_GE(platform::TicksSince(before, bench.deviceClock.TickCount()), 90000u);
  EXPECT_EQ(SubCommands(), std::vector<uint8_t>{0x07});
  EXPECT_TRUE(bench.recorder.HasLine("No boot sign received!"));
  EXPECT_EQ(bench.loaders->Code42Values(), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(bench.loaders->Boots(), 1);
  EXPECT_EQ(bench.loaders->CodecSearches(), 1);
  // the new codec list has come back
  EXPECT_EQ(bench.korva.BoardCount(), 2u);
  EXPECT_EQ(bench.recorder.Lines().back(), "Searching Codecs .... Please Wait");
  EXPECT_EQ(bench.boxes.Texts(), std::vector<std::string>{"Download failed"});
}

TEST_F(AudioDownloadTest, BoardsOfDifferentKindsAreRefused) {
  Identify({Board(0x85, 8), Board(0x86, 11)});
  Run(FixtureBase("mixed"), 0);
  EXPECT_TRUE(bench.loaders->AudioTelegrams().empty());
  const auto shown = bench.boxes.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "KORVA");
  EXPECT_EQ(shown[0].text,
            "There are different types of audio boards in the system (Codec/Encoder/Decoder) !\n"
            "The download will only work with one type.");
}

TEST_F(AudioDownloadTest, MissingFilesAreListedInOneBox) {
  Identify({Board(0x85, 2)});
  WriteFixture("ms.0", SignalFile({{4}}, 1, nullptr));
  Run(FixtureBase("ms"), 0);
  const auto texts = bench.boxes.Texts();
  ASSERT_EQ(texts.size(), 2u);
  const std::string base = FixtureBase("ms");
  EXPECT_EQ(texts[0].rfind("Following files couldn't be found:\n" + base + ".1\n" + base + ".2", 0), 0u);
  EXPECT_EQ(texts[0].find(base + ".0\n"), std::string::npos);
  EXPECT_EQ(texts[1], "Download failed");
  EXPECT_TRUE(bench.recorder.HasLine("Not all files available !"));
  EXPECT_TRUE(bench.loaders->AudioTelegrams().empty());
}

// A cancel during the audio download ends it at the next wait for a download response;
// the pauses between the steps run their full time whatever comes, and once the boards
// were told to enter their download mode, they are booted and searched again with every
// pause in between. Times are the device object's clock.
struct CancelPoint {
  const char* name;
  bool noBootSign;          // the boards never answer the download-mode command
  const char* cancelAtLine;  // the cancel comes as this message line is shown ("" none)
  bool cancelWhenListBack;   // the cancel comes when the searched list has come back
  const char* procedureLine;  // how the procedure reports its end, before the recovery
  uint32_t fromCancelLineToEnd;  // the pauses between the cancel line and that report
  bool succeeds;
};

void PrintTo(const CancelPoint& c, std::ostream* os) { *os << c.name; }

class AudioCancelTest : public ::testing::TestWithParam<CancelPoint> {
 protected:
  AudioCancelTest() : bench(500) {}
  DownloadBench bench;
};

uint32_t StampOf(const std::vector<DownloadRecorder::Stamp>& stamps, const std::string& line) {
  for (const auto& s : stamps)
    if (s.line == line) return s.at;
  ADD_FAILURE() << "no line " << line;
  return 0;
}

TEST_P(AudioCancelTest, TheBoardsAreBootedAndSearchedWithEveryPause) {
  const CancelPoint& c = GetParam();
  bench.device.UpdateUnit(0, [&](korva::DownloadUnitModel& u) { u.boards = {Board(0x85, 2)}; });
  bench.Connect();
  ASSERT_TRUE(bench.korva.RequestCodecList(true, 6));
  ASSERT_EQ(bench.korva.BoardCount(), 1u);
  for (int i = 0; i <= 10; ++i) WriteFixture("cp." + std::to_string(i), SignalFile({{90}}, static_cast<uint8_t>(i), nullptr));
  WriteFixture("cp.11", Pattern(20, 1));
  const std::string base = FixtureBase("cp");
  DownloadLoaders::AudioSettings s;
  if (c.noBootSign) s.lostSubCommands = {0x07};
  s.boardsAfterBoot = std::vector<korva::DownloadBoardModel>{Board(0x86, 2), Board(0x87, 2)};
  bench.loaders->SetAudio(s);
  const std::string cancelLine = std::string(c.cancelAtLine) == "file 3" ? "File " + base + ".3" : c.cancelAtLine;
  bench.recorder.clock = &bench.deviceClock;
  bench.recorder.onLine = [&](const std::string& line) {
    if (!cancelLine.empty() && line == cancelLine) bench.Cancel();
    // the last pause lasts long enough in real time for the cancel to meet it
    if (c.cancelWhenListBack && line == "Searching Codecs .... Please Wait") bench.deviceClock.SetCap(3000);
  };

  ASSERT_TRUE(bench.korva.StartAudioBoardDownload(bench.Request(base, 0)));
  if (c.cancelWhenListBack) {
    ASSERT_TRUE(WaitUntil([&] {
      return bench.recorder.HasLine("Searching Codecs .... Please Wait") && bench.korva.BoardCount() == 2;
    }, 60000));
    bench.Cancel();
  }
  ASSERT_TRUE(bench.WaitForEnd(120000));
  const uint32_t done = bench.deviceClock.TickCount();
  const auto stamps = bench.recorder.Stamps();

  if (*c.procedureLine) {
    EXPECT_TRUE(bench.recorder.HasLine(c.procedureLine));
    if (!cancelLine.empty()) {
      EXPECT_GE(StampOf(stamps, c.procedureLine) - StampOf(stamps, cancelLine), c.fromCancelLineToEnd);
    }
  }
  // download mode on and off, one boot, one search, the new list
  EXPECT_EQ(bench.loaders->Code42Values(), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(bench.loaders->Boots(), 1);
  EXPECT_EQ(bench.loaders->CodecSearches(), 1);
  EXPECT_EQ(bench.korva.BoardCount(), 2u);
  // the boot's pause before the search, and the pause after the list (20 s, after a
  // success 30 s)
  const uint32_t booting = StampOf(stamps, "Booting Codecs .... Please Wait");
  const uint32_t searching = StampOf(stamps, "Searching Codecs .... Please Wait");
  EXPECT_GE(searching - booting, 20000u);
  ASSERT_FALSE(stamps.empty());
  ASSERT_TRUE(stamps.back().line.empty());
  EXPECT_EQ(stamps.back().running, 0);
  EXPECT_GE(stamps.back().at - searching, c.succeeds ? 30000u : 20000u);
  EXPECT_EQ(bench.recorder.Lines().back(), "Searching Codecs .... Please Wait");
  if (c.succeeds) {
    // the pause of 5 s, then three board queries with a pause of 1 s each, for both boards
    EXPECT_GE(done - stamps.back().at, 5000u + 2 * 3 * 1000u);
    EXPECT_EQ(bench.boxes.Texts(), std::vector<std::string>{"Download was successful"});
  } else {
    EXPECT_EQ(bench.boxes.Texts(), std::vector<std::string>{"Download failed"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    CancelPoints, AudioCancelTest,
    ::testing::Values(
        // the pauses before the download mode (2 s, 2 s, 6 s) run out, then the
        // download-mode command's wait takes the cancel
        CancelPoint{"BeforeTheDownloadMode", false, "Clearing EPROMS --- please wait", false, "Download canceled!",
                    10000, false},
        CancelPoint{"WhileAFileGoes", false, "file 3", false, "Download canceled!", 0, false},
        CancelPoint{"AtTheBootAfterNoBootSign", true, "Booting Codecs .... Please Wait", false, "", 0, false},
        CancelPoint{"AtTheSearchAfterNoBootSign", true, "Searching Codecs .... Please Wait", false, "", 0, false},
        CancelPoint{"InTheLastPauseAfterNoBootSign", true, "", true, "No boot sign received!", 0, false},
        // after the last file nothing waits for a response any more: the download ends
        // as a success
        CancelPoint{"AtTheBootAfterTheFiles", false, "Booting Codecs .... Please Wait", false, "", 0, true}),
    [](const ::testing::TestParamInfo<CancelPoint>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vyd::download::testing
