// Loading and writing a profile of 500 id ranges, and checking 64 ids against it.
#include <benchmark/benchmark.h>

#include <string>

#include "profiles/profile/ProviderProfile.h"

namespace vyd::profiles {
namespace {

// 500 DS ranges of 10 ids with gaps of 10, and the channel capacity.
std::string Block500() {
  // 501 counts the records between the first line and the END: the CHANCAP and the 500 ranges.
  std::string b = "RESOURC DEF 501;\nCHANCAP DEF MSC 864;\n";
  char line[64];
  for (uint32_t i = 0; i < 500; ++i) {
    // The first lines are 1000 1009 and 1014 101D. The gaps keep neighbours from merging, so 500
    // separate ranges remain.
    std::snprintf(line, sizeof line, "IDALLOC DEF DS %X %X;\n", 0x1000 + i * 20, 0x1000 + i * 20 + 9);
    b += line;
  }
  return b + "RESOURC END;";
}

std::shared_ptr<CProviderProfile> Made() {
  std::shared_ptr<CProviderProfile> p;
  CProviderProfile::CreateInstance(&p);
  return p;
}

void BM_Set500Ranges(benchmark::State& state) {
  const std::string block = Block500();
  auto p = Made();
  // Set replaces the content, so each pass loads the same profile again.
  for (auto _ : state) benchmark::DoNotOptimize(p->Set(block));
  int32_t usable = 0;
  p->get_DS_ID_Usable(&usable);
  // 500 ranges of 10 ids. A load that failed is reported as an error and not as a good time.
  if (usable != 5000) state.SkipWithError("the profile did not load");
}
BENCHMARK(BM_Set500Ranges);

void BM_Get500Ranges(benchmark::State& state) {
  const std::string block = Block500();
  auto p = Made();
  p->Set(block);
  std::string text;
  for (auto _ : state) {
    p->Get(&text);
    benchmark::DoNotOptimize(text.data());
  }
  if (text != block) state.SkipWithError("the block came back otherwise");
}
BENCHMARK(BM_Get500Ranges);

void BM_CheckIds64(benchmark::State& state) {
  auto p = Made();
  p->Set(Block500());
  std::vector<int32_t> ids;
  // i * 7 stays below 500 (63 * 7 = 441), so each id falls in a different range; i % 10 keeps it
  // within the ten ids. For i = 12 that is range 84, offset 2.
  for (uint32_t i = 0; i < 64; ++i) ids.push_back(static_cast<int32_t>(0x1000 + (i * 7) % 500 * 20 + i % 10));
  const VariantArray list = VariantArray::List(ids);
  int32_t ok = 0;
  for (auto _ : state) {
    p->Check_IDs("DS", list, 64, &ok);
    benchmark::DoNotOptimize(ok);
  }
  if (ok != 1) state.SkipWithError("an id was not usable");
}
BENCHMARK(BM_CheckIds64);

}  // namespace
}  // namespace vyd::profiles

BENCHMARK_MAIN();
