// Calls from several threads are serialised under the library's lock: each caller's record
// and keys belong to its own FIG.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "figfields/tests/CodecTesting.h"
#include "figfields/tests/FigCorpus.h"

namespace vyd::brannic::testing {
namespace {

TEST(Concurrency, EachCallerGetsItsOwnFig) {
  const auto& corpus = Corpus();
  std::vector<const CorpusFig*> figs;
  for (const auto& fig : corpus) {
    // Only FIGs with several entries are kept, so that a count or record taken from another
    // thread's FIG has more chance to differ.
    if (fig.type == 0 && fig.entries > 1) figs.push_back(&fig);
  }
  ASSERT_GE(figs.size(), 4u);
  // what each FIG decodes to alone
  std::vector<BrDecodedFig> alone(figs.size());
  for (size_t i = 0; i < figs.size(); ++i) {
    // The reference records are decoded before any thread starts, so no other call can influence
    // them.
    Decoded d = DecodeFig(figs[i]->bytes);
    ASSERT_EQ(d.status, 0);
    alone[i] = d.record;
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 400; ++round) {
        // Thread 2 in round 5 takes index 7 modulo the list size. With the four FIGs demanded
        // above, threads in the same round have different indexes.
        size_t i = (t + static_cast<size_t>(round)) % figs.size();
        // Each round decodes its own copy, so an end pointer into another caller's buffer cannot
        // match.
        std::vector<uint8_t> bytes = figs[i]->bytes;
        BrDecodedFig record;
        const uint8_t* end = nullptr;
        uint16_t count = 0;
        std::vector<uint8_t> keys(kKeyRoom);
        std::vector<uint16_t> lengths(kLengthRoom);
        // Odd and even rounds use different entry points, so both contend with each other.
        int32_t status = round % 2 ? BR_Decode(&record, bytes.data(), &end, &count)
                                   : BR_GetKey(bytes.data(), &end, keys.data(), &record, &count, lengths.data());
        if (status != 0 || count != figs[i]->entries || record.extension != alone[i].extension ||
            record.length != alone[i].length || record.entry.words[1] != alone[i].entry.words[1] ||
            record.entry.words[2] != alone[i].entry.words[2] || end != bytes.data() + bytes.size()) {
          ++mismatches;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace vyd::brannic::testing
