// The device object's audio board list under two threads at once, against the emulated
// device: a download worker empties the list, asks for the codec list and queries the
// boards, as the audio download's worker does, while the user-interface thread handles
// the replies (which rebuild and fill the list) and builds what the window shows from it.
// Afterwards the list is whole: every board in its place with its data.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "download/DownloadKinds.h"
#include "download/InfoReport.h"
#include "download/tests/DownloadBench.h"

namespace vyd::download::testing {
namespace {

korva::DownloadBoardModel Codec(uint8_t address, const char* name) {
  korva::DownloadBoardModel b;
  b.address = address;
  b.name = name;
  b.parameters = {{24, 2}, {19, 0x13}, {54, 0}, {50, 7}};
  return b;
}

TEST(BoardListThreads, TheWorkerAndTheWindowAtOnceLeaveTheListWhole) {
  DownloadBench bench;
  bench.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) {
    u.boards = {Codec(0x85, "Codec A"), Codec(0x86, "Codec B"), Codec(0x87, "Codec C")};
  });
  bench.Connect();
  CKorva& korva = bench.korva;

  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::atomic<int> rounds{0};
  std::thread worker([&] {
    while (!stop.load()) {
      // what the audio download's worker does with the list
      korva.WithBoards([](const CAudioBoardList& list) {
        int codecs = 0;
        for (size_t i = 0; i < list.Count(); ++i) codecs += list.Board(i)->Kind() == BoardKind::Codec ? 1 : 0;
        return codecs;
      });
      korva.ClearBoards();
      if (!korva.RequestCodecList(true, 6, true)) continue;
      for (CAudioCodecBoard& b : korva.BoardsCopy()) {
        b.RequestParameterList();
        b.RequestBoardInformation();
      }
      korva.WithBoards([](const CAudioBoardList& list) {
        bool ok = list.Count() > 0;
        for (size_t i = 0; i < list.Count(); ++i) ok = ok && list.Board(i)->StateOk();
        return ok;
      });
      ++rounds;
    }
    done.store(true);
  });

  // the window: the replies are handled while it reads the list for the kinds and the
  // report, and asks for the codec list of its own
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  int reads = 0;
  while (std::chrono::steady_clock::now() < until) {
    WaitUntil([] { return false; }, 5);
    OfferedKinds(&korva, false);
    BuildInfoReport(korva);
    korva.RequestCodecList(false);
    ++reads;
  }
  stop.store(true);
  // the worker's last round waits for replies that this thread handles
  const bool ended = WaitUntil([&] { return done.load(); }, 30000);
  worker.join();
  ASSERT_TRUE(ended);
  EXPECT_GT(reads, 10);
  EXPECT_GT(rounds.load(), 0);

  // the answers to the last round's queries complete the list
  const char* names[] = {"Codec A", "Codec B", "Codec C"};
  std::vector<CAudioCodecBoard> boards;
  ASSERT_TRUE(WaitUntil([&] {
    boards = korva.BoardsCopy();
    if (boards.size() != 3) return false;
    for (size_t i = 0; i < boards.size(); ++i)
      if (boards[i].Type() != 2 || boards[i].Name() != names[i]) return false;
    return true;
  }));
  for (size_t i = 0; i < boards.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(boards[i].Address(), 0x85 + i);
    EXPECT_EQ(boards[i].Name(), names[i]);
    EXPECT_TRUE(boards[i].StateOk());
    EXPECT_EQ(boards[i].Sender(), &korva);
  }
  EXPECT_EQ(OfferedKinds(&korva, false).at(1), kKindAudioCodec);
}

}  // namespace
}  // namespace vyd::download::testing
