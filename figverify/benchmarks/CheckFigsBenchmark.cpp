// Check_FIGs of the check engine over frames of FIG 0 and FIG 1, against a profile object of
// 64 id ranges (libprofile.so); run by hand: build/benchmarks/figverify_check_benchmark
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Format.h"
#include "figverify/FigCheck.h"
#include "figverify/tests/FigCatalogue.h"
#include "profiles/profile/ProviderProfile.h"

namespace {

using namespace vyd::figverify;
using namespace vyd::figverify::testing;

// 64 ranges: 8 of SUB, SC and FIDC each, 16 of PS and DS each, 2 of each linkage kind.
std::shared_ptr<vyd::profiles::IProviderProfile> Profile() {
  // Each range leaves a gap before the next, so a frame meets both true and false ids: SUB runs
  // 0-3, 8-B and so on up to 38-3B, SC 100-11F, 140-15F up to 2C0-2DF.
  std::vector<std::string> records;
  for (int i = 0; i < 8; ++i) {
    records.push_back(vyd::Format("IDALLOC DEF SUB %X %X", i * 8, i * 8 + 3));
    records.push_back(vyd::Format("IDALLOC DEF SC %X %X", 0x100 + i * 0x40, 0x100 + i * 0x40 + 0x1F));
    records.push_back(vyd::Format("IDALLOC DEF FIDC %X %X", i * 8, i * 8 + 3));
  }
  for (int i = 0; i < 16; ++i) {
    records.push_back(vyd::Format("IDALLOC DEF PS %X %X", 0xC000 + i * 0x10, 0xC000 + i * 0x10 + 7));
    records.push_back(vyd::Format("IDALLOC DEF DS %X %X", 0xE1000000u + i * 0x10, 0xE1000000u + i * 0x10 + 7));
  }
  for (const char* kind : {"LIH", "LIS", "LNH", "LNS"})
    for (int i = 0; i < 2; ++i) records.push_back(vyd::Format("IDALLOC DEF %s %X %X", kind, i * 8, i * 8 + 3));
  // The head of the block carries the record count, here 24 + 32 + 8 = 64, so it is taken from the
  // vector after the last record is in.
  std::string block = vyd::Format("RESOURC DEF %d;\n", static_cast<int>(records.size()));
  for (const auto& r : records) block += r + ";\n";
  block += "RESOURC END;";
  std::shared_ptr<vyd::profiles::IProviderProfile> p;
  vyd::profiles::CreateProviderProfile(&p);
  p->Set(block);
  return p;
}

std::string FrameOf(std::initializer_list<const char*> names) {
  std::vector<Bytes> figs;
  // Names must match the catalogue's keys exactly; Fig throws std::out_of_range for any other.
  for (const char* n : names) figs.push_back(Fig(n));
  return Frame(figs) + "\xFF";
}

void RunFrame(benchmark::State& state, const std::string& frame, size_t figsPerFrame) {
  auto profile = Profile();
  std::shared_ptr<vyd::profiles::IProviderIDLimits> limits;
  vyd::component::Query(profile, &limits);
  // One engine serves the whole loop, so its counts grow with each pass, while the same ids come
  // back every time.
  CFigCheck check;
  check.SetProfile(limits, {~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}});
  size_t figs = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(check.Check_FIGs(frame));
    // Nothing checks figsPerFrame against the frame: it must equal the number of names given to
    // FrameOf, or the FIGs rate is wrong.
    figs += figsPerFrame;
  }
  state.counters["FIGs"] = benchmark::Counter(static_cast<double>(figs), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}

// The catalogue's names tell verdicts for the ranges of FakeProfile.h, and this profile differs:
// SUB 28 lies inside 28-2B, while SUB 4 falls in the gap 4-7.
void BM_CheckFig0Frame(benchmark::State& state) {
  RunFrame(state,
           FrameOf({"0/1 SUB 1 14 2", "0/2 DS 3 comps SC 050", "0/3 ok, SC 050, SUB 28", "0/5 SC 1FF, SUB 3, FIDC 7",
                    "0/6 LNH 1 PS C010 2222, LIS 20", "0/8 SC 110, FIDC 6, PS 1234", "0/19 SUB 4 32"}),
           7);
}
BENCHMARK(BM_CheckFig0Frame);

void BM_CheckFig1Frame(benchmark::State& state) {
  RunFrame(state, FrameOf({"1/0", "1/1 C001", "1/1 1234", "1/4 DS E1000002", "1/5 DS E1000003"}), 5);
}
BENCHMARK(BM_CheckFig1Frame);

void BM_CheckMixedFrame(benchmark::State& state) {
  RunFrame(state, FrameOf({"0/1 SUB 1 14 2", "1/1 C001", "0/2 PS C001 SUB 1E, C002 SC 123", "1/4 DS E1000002"}), 4);
}
BENCHMARK(BM_CheckMixedFrame);

}  // namespace

BENCHMARK_MAIN();
