// The interface-board download end to end: the dialog on the offscreen platform starts it,
// the library's link carries it to the emulator's boot loader on a pseudo-terminal, and
// the boot loader keeps what it received for comparison.
#include <gtest/gtest.h>

#include <QProgressBar>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "devicelink/QibDownload.h"
#include "devicelink/tests/DownloadBench.h"

namespace vyd::devicelink::testing {
namespace {

using korva::BootLoader;
using Lines = std::vector<std::string>;

int Bar(const DialogRun& run, int id) { return platform::FindControlAs<QProgressBar>(run.dlg.get(), id)->value(); }

bool Enabled(const DialogRun& run, int id) { return platform::FindControl(run.dlg.get(), id)->isEnabled(); }

// Whole lines are compared, so a line that merely contains the text is not counted. The tests use
// it to tell a message shown once from one shown again.
int Count(const Lines& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Whether the device got the console text "reset" or a telegram of the boot type.
bool DeviceGot(korva::KorvaDevice& device, uint8_t type, const std::string& text = {}) {
  for (const korva::Received& r : device.History()) {
    // Byte 5 holds the telegram's type. The size is tested first because a telegram of fewer than
    // six bytes has no such byte to read.
    if (r.telegram.size() < 6 || r.telegram[5] != type) continue;
    if (text.empty()) return true;
    // The text starts at byte 6 and ends before the first zero. Without a zero, std::find returns
    // end() and the rest of the telegram is the text; a telegram of exactly six bytes gives an
    // empty one.
    if (std::string(r.telegram.begin() + 6, std::find(r.telegram.begin() + 6, r.telegram.end(), 0)) == text)
      return true;
  }
  return false;
}

// ------------------------------------------------------------------ pure rules

TEST(QibDownloadRules, TheHardwareTypeSelectsTheExpectedSign) {
  // The table also pins the order of the other rules: 0x18 has bits 4 and 3 set and gives 'B',
  // 0x09 has bits 3 and 0 set and gives 'S'. 255 gives 0 although bit 4 is set in it, so that
  // value must be handled before the bits are looked at. A sign of 0 means that none is expected.
  struct Case {
    uint8_t hardware;
    uint8_t sign;
  };
  // The rules in their order: bit 4 comes first, so the 0x50 pattern of the second rule
  // always has met it already.
  for (const Case c : {Case{255, 0}, Case{0x10, 'B'}, Case{0x18, 'B'}, Case{0x08, 'S'}, Case{0x09, 'S'},
                       Case{0x50, 'B'}, Case{0x51, 'B'}, Case{0x01, 'B'}, Case{0x03, 'B'}, Case{0x00, 0},
                       Case{0x60, 0}, Case{0x20, 0}, Case{0xFE, 'B'}})
    EXPECT_EQ(ExpectedBootSign(c.hardware), c.sign) << int(c.hardware);
  // BootName makes a stem, not a complete file name: the letter is g for 'B', s for 'S' and
  // missing for other signs, but the dot stays. ProgramFile then adds "pb" and DataFile "yb", so
  // "x.g" becomes "x.gpb" and "x." becomes "x.yb".
  EXPECT_EQ(BootName("/d/x", 'B'), "/d/x.g");
  EXPECT_EQ(BootName("/d/x", 'S'), "/d/x.s");
  EXPECT_EQ(BootName("/d/x", 'A'), "/d/x.");
  EXPECT_EQ(BootName("/d/x", 0), "/d/x.");
  EXPECT_EQ(ProgramFile(BootName("x", 'B')), "x.gpb");
  EXPECT_EQ(DataFile(BootName("x", 'A')), "x.yb");
}

// Byte 4 is the length of the whole telegram: 12 bytes before the data plus 3 of data make 15. The
// address goes out with its lowest byte first, 0x01020304 as 04 03 02 01. One telegram object is
// rebuilt three times, so the shorter telegrams also show that nothing of the data block stays
// behind.
TEST(QibDownloadRules, BootTelegramsHaveTheirLayout) {
  CCommandTelegram t;
  const uint8_t bytes[3] = {0xAA, 0xFE, 0x01};
  BuildBootDataBlock(t, 1, 0x01020304, bytes, 3);
  EXPECT_EQ(Bytes(t.Bytes().begin(), t.Bytes().end()),
            (Bytes{7, 0, 3, 0, 15, 0x24, 1, 0, 0x04, 0x03, 0x02, 0x01, 0xAA, 0xFE, 0x01}));
  BuildBootTelegram(t, TGT_BOOT_PROGRAM_FLASH);
  EXPECT_EQ(Bytes(t.Bytes().begin(), t.Bytes().end()), (Bytes{7, 0, 3, 0, 12, 0x2C, 0, 0, 0, 0, 0, 0}));
  BuildBootTelegram(t, TGT_BOOT_RESTART);
  EXPECT_EQ(Bytes(t.Bytes().begin(), t.Bytes().end()), (Bytes{7, 0, 3, 0, 12, 0x28, 0, 0, 0, 0, 0, 0}));
}

// A total of 0 must give 0 instead of a division by zero, fractions are cut off (100 / 11 gives
// 9), and a count beyond the total stays at 100. The last case occurs in practice when the loader
// sends twelve progress bytes where eleven make a full bar.
TEST(QibDownloadRules, PercentIsComputedWideAndKeptInRange) {
  EXPECT_EQ(CDownloadProcedure::Percent(0, 0), 0);
  EXPECT_EQ(CDownloadProcedure::Percent(99, 100), 99);
  EXPECT_EQ(CDownloadProcedure::Percent(1, 11), 9);
  EXPECT_EQ(CDownloadProcedure::Percent(12, 11), 100);
  // 50 MB would overflow 32 bits when multiplied by 100
  EXPECT_EQ(CDownloadProcedure::Percent(50'000'000, 100'000'000), 50);
}

// ------------------------------------------------------------------ end to end

class QibDownload : public ::testing::Test {
 protected:
  void SetUp() override { bench_ = std::make_unique<DownloadBench>(); }
  void TearDown() override { bench_.reset(); }
  // The accessors go through bench_ on each call, so they follow a test that replaces the bench in
  // its loop. A reference kept from before such a replacement would dangle.
  DownloadBench& bench() { return *bench_; }
  BootLoader& boot() { return bench_->Responder().Boot(); }
  std::unique_ptr<DownloadBench> bench_;
};

// Runs a complete download for each sign. Hardware types 3 and 8 make the procedure expect 'B' and
// 'S'; type 0 expects none, which is how the sign 'A' and its file names without a letter are
// accepted.
TEST_F(QibDownload, TheBootSignPicksTheFilesAndTheFlashIsProgrammed) {
  struct Case {
    uint8_t sign;
    uint8_t hardware;  // lets the procedure expect this sign (or none)
    const char* program;
    const char* data;
    const char* boot;
  };
  const Case cases[] = {{'B', 3, ".gpb", ".gyb", ".g"}, {'S', 8, ".spb", ".syb", ".s"}, {'A', 0, ".pb", ".yb", "."}};
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.sign)));
    // The assignment builds the new bench before it destroys the old one, so both exist for a
    // moment. Each case starts with a fresh device, boot loader and list of message boxes.
    bench_ = std::make_unique<DownloadBench>();
    // The device is set up before Connect, so whatever the connection learns from it already
    // belongs to this case.
    bench().Responder().SetHardwareType(c.hardware);
    boot().SetSign(c.sign);
    ASSERT_TRUE(bench().Connect());
    const std::string base = bench().Base("release");
    // The sizes are chosen around the 99-byte block: 100 leaves a last block of a single byte, and
    // 250 needs three blocks. Different lengths and seeds make a mix-up of the two files visible.
    const Bytes program = Pattern(100, 1);
    const Bytes data = Pattern(250, 9);
    WriteFile(base + c.program, program);
    WriteFile(base + c.data, data);

    DialogRun run(bench());
    ASSERT_EQ(run.Run(0, base), 1);
    EXPECT_EQ(boot().File(0), program);
    EXPECT_EQ(boot().File(1), data);
    EXPECT_TRUE(DeviceGot(bench().Device(), 'p', "reset"));
    EXPECT_EQ(run.List(), (Lines{"Resetting System to Start Booting", "Booting file " + base + c.boot,
                                 "Start programming FLASH-EPROM!", "Programming FLASH-EPROM completed!"}));
    ASSERT_EQ(bench().boxes.Texts(), Lines{"Download was successful"});
    EXPECT_EQ(bench().boxes.Shown()[0].caption, kDownloadBoxCaption);
    EXPECT_EQ(Bar(run, 1002), 100);
    EXPECT_EQ(Bar(run, 1003), 100);
    EXPECT_EQ(Bar(run, 1004), 100);  // eleven 0x60
    EXPECT_EQ(run.Text(1007), "0");
    EXPECT_TRUE(Enabled(run, 1001));
    EXPECT_FALSE(Enabled(run, 1008));
    // The download has to give the link back: the global flag is cleared and acknowledgements are
    // on again, otherwise the application's commands at the end of the loop would not go through.
    EXPECT_EQ(DownloadActive.load(), 0);
    EXPECT_TRUE(bench().app->Link1.GetAckMode());
    // A successful download sends no restart telegram; that belongs to the failure path, as the
    // tests below show.
    EXPECT_EQ(boot().Restarts(), 0);
    EXPECT_EQ(boot().GetState(), BootLoader::State::Off);
    // The split into blocks depends on the file sizes, which are the same for all three signs, so
    // it is checked once.
    if (first) {
      SavePicture(run.dlg.get(), "software_download_qib_done.png");
      // 100 bytes go out as 99 at word address 0 and 1 at 33; 250 as 99, 99 and 52
      struct Block {
        uint8_t part;
        uint32_t address;
        size_t size;
      };
      // Addresses advance by one for three bytes: 99 / 3 = 33, and after two full blocks 198 / 3 =
      // 66. Both files start again at address 0 and are told apart by the part number.
      std::vector<Block> got;
      for (const BootLoader::Block& b : boot().Blocks()) got.push_back({b.part, b.address, b.data.size()});
      ASSERT_EQ(got.size(), 5u);
      const Block want[] = {{0, 0, 99}, {0, 33, 1}, {1, 0, 99}, {1, 33, 99}, {1, 66, 52}};
      for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(got[i].part, want[i].part) << i;
        EXPECT_EQ(got[i].address, want[i].address) << i;
        EXPECT_EQ(got[i].size, want[i].size) << i;
      }
      first = false;
    }
    // The application's commands go through again.
    EXPECT_EQ(bench().app->SendCommand(SM_GET_DEVICE_INFO, nullptr), 1);
  }
}

TEST_F(QibDownload, MissingFilesMeanNoReset) {
  ASSERT_TRUE(bench().Connect());
  const std::string base = bench().Base("absent");
  WriteFile(base + ".gpb", Pattern(10, 1));  // the data file is missing
  DialogRun run(bench());
  // Latches a busy state seen at any poll, because a look at the dialog after the worker has ended
  // would find it idle in either case.
  bool everBusy = false;
  ASSERT_TRUE(run.Start(0, base));
  DownloadBench::Until([&] {
    everBusy = everBusy || run.dlg->IsBusy();
    return !run.dlg->WorkerRunning();
  });
  EXPECT_EQ(run.dlg->LastResult(), 0);
  EXPECT_FALSE(everBusy);
  EXPECT_EQ(bench().boxes.Texts(), Lines{"Not all file are available"});
  // An empty list shows that the files are checked before the first step is reported, and so
  // before the device is disturbed.
  EXPECT_TRUE(run.List().empty());
  EXPECT_FALSE(DeviceGot(bench().Device(), 'p', "reset"));
  EXPECT_EQ(boot().Resets(), 0);
  EXPECT_TRUE(Enabled(run, 1001));
}

// The reset text goes out, but no sign comes back. When the wait for it runs out, the procedure
// sends the restart telegram, reports the failure and puts the link and the buttons back.
TEST_F(QibDownload, WithoutABootSignTheDeviceIsReset) {
  boot().SetSign(0);
  ASSERT_TRUE(bench().Connect());
  const std::string base = bench().Base("release");
  WriteFile(base + ".gpb", Pattern(10, 1));
  WriteFile(base + ".gyb", Pattern(10, 2));
  // Lets waits of this length run out on the bench's clock. It must be set before Run, which does
  // not return until the download has ended.
  bench().driver.Pass({kBootSignWaitMs});
  DialogRun run(bench());
  EXPECT_EQ(run.Run(0, base), 0);
  EXPECT_EQ(run.List(), Lines{"Resetting System to Start Booting"});
  EXPECT_EQ(bench().boxes.Texts(), (Lines{"KORVA was reseted", "Download failed"}));
  // The device takes the telegrams in its own time.
  EXPECT_TRUE(DownloadBench::Until([&] {
    return DeviceGot(bench().Device(), 'p', "reset") && DeviceGot(bench().Device(), TGT_BOOT_RESTART);
  }));
  EXPECT_EQ(DownloadActive.load(), 0);
  EXPECT_TRUE(bench().app->Link1.GetAckMode());
  EXPECT_TRUE(Enabled(run, 1001));
  EXPECT_TRUE(Enabled(run, platform::IDCANCEL));
}

// Fifty bytes fit in one block, so each file is a single block. "xxx" and "---" use up three
// attempts at the program block. In "xy" the first attempt is refused and the second accepted, and
// the data block follows, which again makes three blocks at the loader.
TEST_F(QibDownload, BlockAnswersAreRetriedThreeTimes) {
  struct Case {
    const char* answers;  // of the boot loader to the first block's attempts
    // Wait lengths the clock may let run out. Just the case of the silent loader needs one; the
    // others are answered.
    std::set<uint32_t> silent;
    Lines last;
    const char* crcErrors;
    int result;
    size_t blocks;  // as the loader saw them
  };
  const Case cases[] = {
      {"xxx", {}, {"Can't transmit Tg correct", "Please try download again"}, "3", 0, 3},
      {"---", {kBlockAnswerBudgetMs}, {"System does not respond"}, "0", 0, 3},
      {"xy", {}, {"Programming FLASH-EPROM completed!"}, "1", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    bench_ = std::make_unique<DownloadBench>();
    ASSERT_TRUE(bench().Connect());
    const std::string base = bench().Base("release");
    WriteFile(base + ".gpb", Pattern(50, 1));
    WriteFile(base + ".gyb", Pattern(50, 2));
    boot().PlanBlockAnswers(c.answers);
    bench().driver.Pass(c.silent);
    DialogRun run(bench());
    EXPECT_EQ(run.Run(0, base), c.result);
    const Lines list = run.List();
    // Guards the iterator arithmetic below, which would step before the start of a shorter list.
    ASSERT_GE(list.size(), c.last.size());
    EXPECT_EQ(Lines(list.end() - static_cast<long>(c.last.size()), list.end()), c.last);
    EXPECT_EQ(run.Text(1007), c.crcErrors);
    EXPECT_TRUE(DownloadBench::Until([&] { return boot().Blocks().size() == c.blocks; }))
        << boot().Blocks().size();
    if (c.result) {
      // The program block arrived twice, yet the file holds its 50 bytes once: a repeated block
      // does not add to what the loader keeps.
      EXPECT_EQ(boot().File(0), Pattern(50, 1));
      continue;
    }
    EXPECT_EQ(bench().boxes.Texts(), (Lines{"KORVA was reseted", "Download failed"}));
    EXPECT_TRUE(DownloadBench::Until([&] { return boot().Restarts() == 1; }));
  }
}

// Each answer byte is handled on its own: 'p' announces the start, 'q' to 'u' report EPROM errors
// without ending the download, 0x60 moves the bar, '?' adds no line, 'y' reports a good CRC. 'w'
// ends with success and 'x' with failure.
TEST_F(QibDownload, TheLoadersProgrammingAnswersAreFollowed) {
  struct Case {
    Bytes answer;
    Lines lines;  // after "Booting file"
    // Percent on bar 1004, eleven 0x60 being full: one gives 100 / 11 = 9, eleven give 100, and
    // twelve are held at 100. The bar keeps its value when the download then fails.
    int eprom;
    int result;
  };
  auto answer = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  const Bytes elevenThenX = answer("p" + std::string(11, '\x60') + "x");
  const Bytes twelveThenW = answer("p" + std::string(12, '\x60') + "w");
  const Case cases[] = {
      {{'p', 'q', 0x60, 'r', 's', 't', 'u', '?', 'y', 'w'},
       {"Start programming FLASH-EPROM!", "EPROM 2: Byte-programming error!", "EPROM 2: Error in erase FLASH-EPROM!",
        "EPROM 1: VPP-Error!", "EPROM 1: Byte programming error!", "EPROM 1: Error in erase FLASH-EPROM!",
        "CRC-check ok!", "Programming FLASH-EPROM completed!"},
       9,
       1},
      {elevenThenX,
       {"Start programming FLASH-EPROM!", "CRC-ERROR  in transfering data!", "Please try transfer again!"},
       100,
       0},
      {twelveThenW, {"Start programming FLASH-EPROM!", "Programming FLASH-EPROM completed!"}, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    bench_ = std::make_unique<DownloadBench>();
    ASSERT_TRUE(bench().Connect());
    const std::string base = bench().Base("release");
    WriteFile(base + ".gpb", Pattern(20, 1));
    WriteFile(base + ".gyb", Pattern(20, 2));
    boot().SetProgramAnswer(c.answer);
    DialogRun run(bench());
    EXPECT_EQ(run.Run(0, base), c.result);
    Lines want = {"Resetting System to Start Booting", "Booting file " + base + ".g"};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(run.List(), want);
    EXPECT_EQ(Bar(run, 1004), c.eprom);
    const Lines boxes = c.result ? Lines{"Download was successful"} : Lines{"KORVA was reseted", "Download failed"};
    EXPECT_EQ(bench().boxes.Texts(), boxes);
  }
}

TEST_F(QibDownload, CancelWhileProgrammingAndTheApplicationsCommandsMeanwhile) {
  ASSERT_TRUE(bench().Connect());
  const std::string base = bench().Base("release");
  WriteFile(base + ".gpb", Pattern(20, 1));
  WriteFile(base + ".gyb", Pattern(20, 2));
  boot().SetProgramAnswer(Bytes{'p'});  // then nothing: a loader that hangs
  DialogRun run(bench());
  ASSERT_TRUE(run.Start(0, base));
  // Waits until the 'p' has been handled before the clock may let answer waits run out, so that
  // the silences counted below come after it.
  ASSERT_TRUE(DownloadBench::Until([&] { return Count(run.List(), "Start programming FLASH-EPROM!") == 1; }));
  bench().driver.Pass({kProgramAnswerWaitMs});
  // Several silences of 20000 ms after the 'p'.
  ASSERT_TRUE(DownloadBench::Until([&] {
    // The whole clock history is walked again at each poll, so the count starts from 0. An entry
    // that was not signalled is a wait that brought no byte; three of them show that the procedure
    // goes on waiting instead of giving up.
    int silences = 0;
    for (const auto& h : bench().clock.History()) silences += h.ms == kProgramAnswerWaitMs && !h.signalled;
    return silences >= 3;
  }));
  EXPECT_TRUE(run.dlg->IsBusy());
  EXPECT_FALSE(Enabled(run, 1001));
  EXPECT_FALSE(Enabled(run, platform::IDCANCEL));
  EXPECT_FALSE(Enabled(run, 1013));
  EXPECT_EQ(DownloadActive.load(), 1);
  // While DownloadActive is set, the application's command is refused with 0; the same call
  // returns 1 once the download has ended.
  EXPECT_EQ(bench().app->SendCommand(SM_GET_DEVICE_INFO, nullptr), 0);
  ASSERT_TRUE(platform::driver::Click(run.dlg.get(), 1008));
  EXPECT_EQ(run.Finish(), 0);
  // After the silences the 'p' was not handled again.
  EXPECT_EQ(Count(run.List(), "Start programming FLASH-EPROM!"), 1);
  EXPECT_EQ(bench().boxes.Texts(), (Lines{"KORVA was reseted", "Download failed"}));
  EXPECT_EQ(DownloadActive.load(), 0);
  EXPECT_TRUE(bench().app->Link1.GetAckMode());
  // The link must not be left expecting a byte for a procedure that has gone.
  EXPECT_EQ(bench().app->Link1.ByteWanted().load(), 0);
  EXPECT_EQ(bench().app->SendCommand(SM_GET_DEVICE_INFO, nullptr), 1);
  EXPECT_TRUE(Enabled(run, 1001));
  EXPECT_TRUE(DownloadBench::Until([&] { return boot().Restarts() == 1; }));
}

// A download link whose queue fails at the first boot data block.
class FailingLink : public CDownloadLink {
 public:
  FailingLink(CKelvraApp& app, platform::Clock& clock)
      : CDownloadLink([&app]() -> CDeviceLink& { return app.GetActiveLink(); }, &clock) {}
  // Other telegrams pass to the base class, so the exception comes in the middle of the download,
  // after the link has been taken over, and not before anything needs to be put back.
  bool SendTelegram(const CTelegram& t) override {
    if (t.Type() == TGT_BOOT_DATA_BLOCK) throw std::runtime_error("the queue is gone");
    return CDownloadLink::SendTelegram(t);
  }
};

TEST_F(QibDownload, AnExceptionStillPutsTheLinkBack) {
  ASSERT_TRUE(bench().Connect());
  const std::string base = bench().Base("release");
  WriteFile(base + ".gpb", Pattern(20, 1));
  WriteFile(base + ".gyb", Pattern(20, 2));
  FailingLink link(*bench().app, bench().clock);
  // This link is made by hand, so the test gives it the device information itself. Hardware type 3
  // expects the sign 'B', which matches the .gpb and .gyb files written above.
  link.ParseDeviceInfo(korva::KorvaResponder::DeviceInfo(3).data());
  platform::Window progress;
  ASSERT_TRUE(progress.Create());
  std::vector<DownloadProgress> reports;
  progress.OnMessage(platform::WM_COPYDATA, [&](const platform::Message& m) -> platform::LRESULT {
    DownloadProgress p;
    if (DownloadProgress::Decode(m.data, p)) reports.push_back(p);
    return 1;
  });
  // Both flags are set on the worker thread and read on the test's thread, hence atomic.
  std::atomic<bool> threw{false};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    CQibDownload procedure(link);
    procedure.BaseName = base;
    procedure.SetNotifyTarget(progress.Handle(), kDownloadProgressId);
    try {
      procedure.RunQibDownload();
    } catch (const std::runtime_error&) {
      threw = true;
    }
    done = true;
  });
  // Polling before the join leaves this thread free to take the progress reports sent to its
  // window while the worker runs.
  EXPECT_TRUE(DownloadBench::Until([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(threw);
  EXPECT_EQ(DownloadActive.load(), 0);
  EXPECT_TRUE(bench().app->Link1.GetAckMode());
  EXPECT_EQ(bench().app->Link1.ByteWanted().load(), 0);
  // At least two reports are required so that the first and the last are different ones: busy at
  // the start, idle after the exception.
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.front().Busy, 1);
  EXPECT_EQ(reports.back().Busy, 0);  // the dialog goes back to idle
  EXPECT_EQ(bench().app->SendCommand(SM_GET_DEVICE_INFO, nullptr), 1);
}

}  // namespace
}  // namespace vyd::devicelink::testing
