// Decoding a mixed corpus of FIGs (every type and extension the codec knows) through the
// library's C export; run by hand: build/benchmarks/figfields_decode_benchmark
#include <benchmark/benchmark.h>

#include "figfields/Brannic.h"
#include "figfields/FigCodec.h"
#include "figfields/tests/FigCorpus.h"

namespace {

using vyd::brannic::testing::Corpus;

// One iteration is a pass over the whole corpus, so the time per iteration covers all its FIGs;
// the FIGs counter gives the speed per FIG.
void BM_DecodeMixedCorpus(benchmark::State& state) {
  // Fetched before the timed loop, so that preparing the corpus is not measured.
  const auto& corpus = Corpus();
  BrDecodedFig record;
  const uint8_t* end = nullptr;
  uint16_t count = 0;
  size_t figs = 0;
  for (auto _ : state) {
    for (const auto& fig : corpus) {
      // DoNotOptimize makes the status count as used, so the compiler can't drop it as a dead
      // result.
      benchmark::DoNotOptimize(BR_Decode(&record, fig.bytes.data(), &end, &count));
    }
    figs += corpus.size();
  }
  // kIsRate divides the total by the measured time: 50 FIGs over 1000 passes in 0.5 s show as
  // 100000 per second.
  state.counters["FIGs"] = benchmark::Counter(static_cast<double>(figs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMixedCorpus);

void BM_DecodeAndKeyMixedCorpus(benchmark::State& state) {
  const auto& corpus = Corpus();
  BrDecodedFig record;
  const uint8_t* end = nullptr;
  uint16_t count = 0;
  // BR_GetKey is passed no capacities, so both arrays take their sizes from the library's
  // constants.
  uint8_t keys[vyd::brannic::kKeyRoom];
  uint16_t lengths[vyd::brannic::kLengthRoom];
  size_t figs = 0;
  for (auto _ : state) {
    for (const auto& fig : corpus) {
      benchmark::DoNotOptimize(BR_GetKey(fig.bytes.data(), &end, keys, &record, &count, lengths));
    }
    figs += corpus.size();
  }
  state.counters["FIGs"] = benchmark::Counter(static_cast<double>(figs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAndKeyMixedCorpus);

void BM_DecodeThenEncodeMixedCorpus(benchmark::State& state) {
  const auto& corpus = Corpus();
  BrDecodedFig record;
  const uint8_t* end = nullptr;
  uint16_t count = 0;
  uint8_t out[30];
  uint8_t* written = nullptr;
  size_t figs = 0;
  for (auto _ : state) {
    for (const auto& fig : corpus) {
      // Must come first: EncodeState gets no record and writes the FIG this call left in the
      // library's state.
      BR_Decode(&record, fig.bytes.data(), &end, &count);
      benchmark::DoNotOptimize(vyd::brannic::EncodeState(out, sizeof out, &written));
    }
    figs += corpus.size();
  }
  state.counters["FIGs"] = benchmark::Counter(static_cast<double>(figs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeThenEncodeMixedCorpus);

}  // namespace

BENCHMARK_MAIN();
