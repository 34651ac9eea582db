// The audio-board download end to end: the dialog starts it, the library's link carries
// the download telegrams to the emulator's audio boards, which answer each with 'l' 43;
// a window on the test's thread drains GetCommand, which sets ResponseEvent.
#include <gtest/gtest.h>

#include <QProgressBar>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/Format.h"
#include "devicelink/AudioBoardDownload.h"
#include "devicelink/tests/DownloadBench.h"

namespace vyd::devicelink::testing {
namespace {

using korva::AudioBoards;
using Lines = std::vector<std::string>;

constexpr int kCodecIndex = 1;
constexpr int kDecoderIndex = 2;
constexpr int kEncoderIndex = 3;

// A directory entry: program data of n bytes follow it unless noData.
Bytes Entry(uint32_t n, uint8_t seed, bool noData = false) {
  Bytes e = Pattern(16, seed);
  e[6] = static_cast<uint8_t>(n >> 16);
  e[7] = static_cast<uint8_t>(n >> 8);
  e[8] = static_cast<uint8_t>(n);
  e[9] = noData ? 1 : 0;
  if (e[0] == 0) e[0] = 1;  // never the closing entry
  return e;
}

// A board file of entries (with their data), the closing entry and 2 trailing bytes.
Bytes BoardFile(const std::vector<std::pair<Bytes, Bytes>>& entries, uint8_t trailer) {
  Bytes f;
  for (const auto& [entry, data] : entries) {
    f.insert(f.end(), entry.begin(), entry.end());
    f.insert(f.end(), data.begin(), data.end());
  }
  f.insert(f.end(), 16, 0);
  f.push_back(trailer);
  f.push_back(0x5A);
  return f;
}

class AudioDownload : public ::testing::Test {
 public:
  void SetUp() override {
    bench_ = std::make_unique<DownloadBench>();
    ASSERT_TRUE(bench().Connect());
    bench().driver.Idle(true);
    base_ = bench().Base("la_v0107");
  }
  void TearDown() override { bench_.reset(); }
  DownloadBench& bench() { return *bench_; }
  AudioBoards& boards() { return bench_->Responder().Boards(); }

  // Files .0 to .10: one entry of 10 + i bytes each; .4 holds 200 bytes of program data;
  // .9 only the closing entry; .10 an entry without data and one with 5 bytes; .11 the
  // controller file of 300 bytes.
  void WriteRelease() {
    for (int i = 0; i <= 10; ++i) {
      const uint8_t seed = static_cast<uint8_t>(0x10 * i + 1);
      Bytes f;
      if (i == 4)
        f = BoardFile({{Entry(200, seed), Pattern(200, seed)}}, 0xA4);
      else if (i == 9)
        f = BoardFile({}, 0xA9);
      else if (i == 10)
        f = BoardFile({{Entry(77, seed, true), {}}, {Entry(5, seed + 1), Pattern(5, seed)}}, 0xAA);
      else
        f = BoardFile({{Entry(10 + i, seed), Pattern(10 + i, seed)}}, static_cast<uint8_t>(0xA0 + i));
      files_[i] = f;
      WriteFile(Format("%s.%d", base_.c_str(), i), f);
    }
    files_[11] = Pattern(300, 0x77);
    WriteFile(base_ + ".11", files_[11]);
  }
  // The program data pieces the device got, by their sizes.
  std::vector<size_t> Pieces(uint8_t operation) {
    std::vector<size_t> sizes;
    for (const korva::Received& r : bench().Device().History())
      if (r.telegram.size() > 9 && r.telegram[0] == 5 && r.telegram[5] == 0xA4 && r.telegram[8] == operation)
        sizes.push_back(r.telegram.size() - 9);
    return sizes;
  }
  int Bar(const DialogRun& run, int id) { return platform::FindControlAs<QProgressBar>(run.dlg.get(), id)->value(); }
  bool BarShown(const DialogRun& run, int id) {
    return !platform::FindControlAs<QProgressBar>(run.dlg.get(), id)->isHidden();
  }

  std::unique_ptr<DownloadBench> bench_;
  std::string base_;
  std::map<int, Bytes> files_;
};

TEST_F(AudioDownload, ADecoderDownloadSendsItsThreeFilesAndTheController) {
  WriteRelease();
  bench().boxes.Answer({platform::IDYES, platform::IDOK});
  DialogRun run(bench());
  ASSERT_EQ(run.Run(kDecoderIndex, base_), 1);

  const std::vector<AudioBoards::BoardFile> got = boards().Files();
  ASSERT_EQ(got.size(), 3u);
  const int want[] = {4, 9, 10};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].flag, 0x00) << want[i];
    EXPECT_EQ(got[i].bytes, files_[want[i]]) << want[i];
    EXPECT_TRUE(got[i].complete) << want[i];
  }
  const AudioBoards::Controller controller = boards().GetController();
  EXPECT_EQ(controller.bytes, files_[11]);
  EXPECT_TRUE(controller.SumMatches());
  // 0x08 (the information byte starts at 80), 0x07, then .4: its entry, 200 bytes as 84,
  // 84 and 32, its end; .9: only its end; .10: an entry without data, one with 5 bytes,
  // the end; the controller in pieces of 84, 84, 84 and 48.
  EXPECT_EQ(boards().Operations(), (std::vector<uint8_t>{0x08, 0x07, 0x01, 0x02, 0x02, 0x02, 0x03, 0x03, 0x01, 0x01,
                                                         0x02, 0x03, 0x04, 0x05, 0x05, 0x05, 0x05, 0x06}));
  EXPECT_EQ(Pieces(0x02), (std::vector<size_t>{84, 84, 32, 5}));
  EXPECT_EQ(Pieces(0x05), (std::vector<size_t>{84, 84, 84, 48}));
  EXPECT_EQ(run.List(), (Lines{"Starting Audio Decoder Download", "Clearing EPROMS --- please wait", "OK",
                               "File " + base_ + ".4", "File " + base_ + ".9", "File " + base_ + ".10",
                               "File " + base_ + ".11", "Booting Codecs ....", "Searching Codecs ...."}));
  const std::vector<platform::MessageBoxRequest> shown = bench().boxes.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Activation of the software after reset! Reset?");
  EXPECT_EQ(shown[0].caption, "Question");
  EXPECT_EQ(shown[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
  EXPECT_EQ(shown[1].text, "Download was successful");
  EXPECT_EQ(shown[1].caption, "KORVA");
  EXPECT_FALSE(boards().DownloadMode());
  EXPECT_EQ(boards().ModeChanges(), 2);
  EXPECT_EQ(boards().Boots(), 1);
  EXPECT_EQ(boards().Searches(), 1);
  // The row counts program data against the files' whole lengths: (200 + 5) of 234 + 18 + 55
  // bytes, plus 1.
  EXPECT_EQ(Bar(run, 1002), 205 * 100 / 307 + 1);
  EXPECT_FALSE(BarShown(run, 1003));
  EXPECT_EQ(Bar(run, 1004), 100);
  EXPECT_EQ(run.Text(1007), "0");
  EXPECT_EQ(run.Text(1010), "");
  SavePicture(run.dlg.get(), "software_download_decoder_done.png");
}

TEST_F(AudioDownload, AnEncoderDownloadSendsItsEightFilesAndARepeatedPiece) {
  WriteRelease();
  bench().app->DownloadLink.SetEncoderInfoByte(79);  // no 0x08
  // The first encoder data piece is lost once on its way to the boards: the wait for its
  // answer runs out, and it goes again.
  boards().LoseAnswers(1, 0x82);
  std::atomic<int> passed{0};
  bench().driver.PassWhen([&](uint32_t ms) { return ms == kPieceWaitMs && boards().Unanswered() > passed; },
                          [&](uint32_t) { ++passed; });
  bench().boxes.Answer({platform::IDNO, platform::IDOK});
  DialogRun run(bench());
  ASSERT_EQ(run.Run(kEncoderIndex, base_), 1);

  const std::vector<AudioBoards::BoardFile> got = boards().Files();
  ASSERT_EQ(got.size(), 8u);
  const int want[] = {0, 1, 2, 3, 5, 6, 7, 8};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(got[i].flag, 0x80) << want[i];
    EXPECT_EQ(got[i].bytes, files_[want[i]]) << want[i];
  }
  EXPECT_EQ(boards().GetController().bytes, files_[11]);
  const std::vector<uint8_t> ops = boards().Operations();
  EXPECT_EQ(ops.front(), 0x07);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), 0x08), 0);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), 0x82), 8);
  EXPECT_EQ(Pieces(0x82).size(), 9u);  // the device got the first piece twice
  EXPECT_EQ(run.Text(1007), "1");
  EXPECT_EQ(Bar(run, 1002), 0);  // the Program row stays empty in an encoder download
  EXPECT_FALSE(BarShown(run, 1002));
  // 112 bytes of program data in files of 384 bytes
  EXPECT_EQ(Bar(run, 1003), 112 * 100 / 384 + 1);
  EXPECT_EQ(Bar(run, 1004), 100);
  // No: the boards are not restarted, but searched for.
  EXPECT_EQ(boards().Boots(), 0);
  EXPECT_EQ(boards().Searches(), 1);
  const Lines list = run.List();
  EXPECT_EQ(list.front(), "Starting Audio Encoder Download");
  EXPECT_EQ(list.back(), "Searching Codecs ....");
  EXPECT_EQ(std::count(list.begin(), list.end(), "Booting Codecs ...."), 0);
  EXPECT_EQ(bench().boxes.Texts(), (Lines{"Activation of the software after reset! Reset?", "Download was successful"}));
}

TEST_F(AudioDownload, ACodecDownloadSendsEveryFileAfterClearing) {
  WriteRelease();
  bench().app->DownloadLink.SetEncoderInfoByte(80);
  bench().boxes.Answer({platform::IDYES, platform::IDOK});
  DialogRun run(bench());
  ASSERT_EQ(run.Run(kCodecIndex, base_), 1);
  const std::vector<AudioBoards::BoardFile> got = boards().Files();
  ASSERT_EQ(got.size(), 11u);
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(got[static_cast<size_t>(i)].bytes, files_[i]) << i;
    EXPECT_EQ(got[static_cast<size_t>(i)].flag, CAudioBoardDownload::BoardFlag(i)) << i;
  }
  const std::vector<uint8_t> ops = boards().Operations();
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[0], 0x08);
  EXPECT_EQ(ops[1], 0x07);
  EXPECT_TRUE(BarShown(run, 1002));
  EXPECT_TRUE(BarShown(run, 1003));
  EXPECT_EQ(run.Text(1012), "Decoder :");
  EXPECT_EQ(run.Text(1010), "Encoder :");
  EXPECT_EQ(run.Text(1000), "Controller :");
}

TEST_F(AudioDownload, FailuresLeaveDownloadModeRestartAndSearch) {
  struct Case {
    const char* name;
    std::optional<uint8_t> silent;  // an operation the boards leave unanswered
    std::set<uint32_t> passes;
    bool cancel;
    std::string last;  // the list line before the failure path's own
  };
  const Case cases[] = {
      {"no answer to 0x07", 0x07, {kClearWaitMs}, false, "No boot sign received!"},
      {"cancel while clearing", 0x07, {}, true, "Download canceled!"},
      {"no answer to an entry", 0x01, {kFirstEntryWaitMs + kEntryWaitMs}, false, "No response after directory entry!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bench_ = std::make_unique<DownloadBench>();
    ASSERT_TRUE(bench().Connect());
    bench().driver.Idle(true);
    WriteRelease();
    boards().SilenceOperation(c.silent);
    bench().driver.Pass(c.passes);
    DialogRun run(bench());
    ASSERT_TRUE(run.Start(kDecoderIndex, base_));
    if (c.cancel) {
      ASSERT_TRUE(DownloadBench::Until([&] { return boards().Clears() == 1 && run.dlg->IsBusy(); }));
      ASSERT_TRUE(platform::driver::Click(run.dlg.get(), 1008));
    }
    EXPECT_EQ(run.Finish(), 0);
    const Lines list = run.List();
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(Lines(list.end() - 3, list.end()), (Lines{c.last, "Booting Codecs ....", "Searching Codecs ...."}));
    // The failure path asks nothing.
    const Lines boxes = bench().boxes.Texts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Download failed");
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Activation of the software after reset! Reset?"), 0);
    EXPECT_TRUE(DownloadBench::Until([&] { return boards().Searches() == 1; }));
    EXPECT_FALSE(boards().DownloadMode());
    EXPECT_EQ(boards().Boots(), 1);
    EXPECT_TRUE(platform::FindControl(run.dlg.get(), 1001)->isEnabled());
    EXPECT_FALSE(platform::FindControl(run.dlg.get(), 1008)->isEnabled());
  }
}

TEST_F(AudioDownload, WhatIsRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    std::function<void(AudioDownload&)> prepare;
    Lines boxes;
    Lines list;
  };
  const Case cases[] = {
      {"a missing file",
       [](AudioDownload& t) {
         t.WriteRelease();
         std::filesystem::remove(t.base_ + ".9");
         std::filesystem::remove(t.base_ + ".4");
       },
       {"Following files couldn't be found:\n" + base_ + ".4\n" + base_ + ".9", "Download failed"},
       {"Not all files available !"}},
      {"a controller file of 65536 bytes",
       [](AudioDownload& t) {
         t.WriteRelease();
         WriteFile(t.base_ + ".11", Pattern(65536, 3));
       },
       {"File " + base_ + ".11 too long for the controller (at most 65535 bytes)!", "Download failed"},
       {"Starting Audio Decoder Download", "File " + base_ + ".11 too long for the controller (at most 65535 bytes)!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bench_ = std::make_unique<DownloadBench>();
    ASSERT_TRUE(bench().Connect());
    c.prepare(*this);
    const size_t before = bench().Device().History().size();
    DialogRun run(bench());
    bool everBusy = false;
    ASSERT_TRUE(run.Start(kDecoderIndex, base_));
    DownloadBench::Until([&] {
      everBusy = everBusy || run.dlg->IsBusy();
      return !run.dlg->WorkerRunning();
    });
    EXPECT_EQ(run.dlg->LastResult(), 0);
    EXPECT_FALSE(everBusy);
    EXPECT_EQ(bench().boxes.Texts(), c.boxes);
    EXPECT_EQ(run.List(), c.list);
    EXPECT_EQ(bench().Device().History().size(), before);
    EXPECT_TRUE(boards().Operations().empty());
  }
}

TEST_F(AudioDownload, AControllerFileOf65535BytesGoesThrough) {
  WriteRelease();
  files_[11] = Pattern(65535, 0xF0);
  WriteFile(base_ + ".11", files_[11]);
  bench().boxes.Answer({platform::IDNO, platform::IDOK});
  DialogRun run(bench());
  ASSERT_EQ(run.Run(kDecoderIndex, base_), 1);
  const AudioBoards::Controller controller = boards().GetController();
  EXPECT_EQ(controller.announced, 65535);
  EXPECT_EQ(controller.bytes, files_[11]);
  EXPECT_TRUE(controller.SumMatches());
}

}  // namespace
}  // namespace vyd::devicelink::testing
