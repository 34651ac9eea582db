// CheckAgainstProfile and a STREAM modification on a configuration of 64 sub-channels,
// with the configuration object and the profile object in this process.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "common/Format.h"
#include "core/ConfigChecks.h"
#include "mci/Tavrin.h"
#include "profiles/profile/ProviderProfile.h"

namespace vyd::core {
namespace {

// 64 short-form sub-channels of 48 kbit/s at level 3 (35 CUs), each with a stream, an
// audio component and a programme service.
std::string Block64() {
  // The counts in the DEF line must match the loops below. The 64 sub-channels take 64 x 35 = 2240
  // CUs.
  std::string b = "CONFDEF DEF Big 64 0 64 64 0;\n";
  for (int i = 0; i < 64; ++i) b += Format("SUBCHAN DEF %d S 0 7;\n", i);
  // Component i + 1 carries stream 0x100 + i in sub-channel i; the SERVICE lines refer to the same
  // i + 1.
  for (int i = 0; i < 64; ++i) b += Format("CMPNENT DEF %d A %X %d 0 N;\n", i + 1, 0x100 + i, i);
  for (int i = 0; i < 64; ++i) b += Format("SERVICE DEF %X 0 0 1 N %d;\n", 0xC000 + i, i + 1);
  return b + "CONFDEF END;";
}

// The stream ids are those of the components in Block64, so the lines find their sub-channels. C0
// is 192, three times the new rate of 64 kbit/s.
std::string Streams64() {
  std::string s;
  for (int i = 0; i < 64; ++i) s += Format("S%d %X %X 0 0 C0 0 0 0 10\n", i, 0x100 + i, 0x100 + i);
  return s;
}

// The ranges just have to cover Block64: 0 to 3F holds its 64 sub-channel ids, and C000 to C0FF
// its services up to C03F.
ProfileView Profile() {
  std::shared_ptr<profiles::CProviderProfile> p;
  profiles::CProviderProfile::CreateInstance(&p);
  p->Set("RESOURC DEF 4;\nCHANCAP DEF MSC 3456;\nIDALLOC DEF SUB 0 3F;\nIDALLOC DEF PS C000 C0FF;\n"
         "IDLIMIT DEF SCS 3;\nRESOURC END;");
  ProfileView v;
  v.profile = p;
  v.capacity = p;
  v.limits = p;
  return v;
}

void BM_CheckAgainstProfile64(benchmark::State& state) {
  std::shared_ptr<mci::CTavrin> c;
  mci::CTavrin::CreateInstance(&c);
  const platform::HRESULT loaded = c->Set(Block64());
  const ProfileView p = Profile();
  // One check before the timing, so that a configuration refused early is reported instead of
  // being measured as a fast run.
  const int r = CheckAgainstProfile(*c, p);
  if (loaded != platform::S_OK || r != kCheckFits)
    state.SkipWithError(Format("the configuration does not fit (load %08X, check %d)", static_cast<unsigned>(loaded), r).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(CheckAgainstProfile(*c, p));
}
BENCHMARK(BM_CheckAgainstProfile64);

void BM_AutoModifyStreams64(benchmark::State& state) {
  const std::string block = Block64(), streams = Streams64();
  const ProfileView p = Profile();
  // The modification changes the object, so each round loads a new one; creating and loading it
  // are part of the measured time.
  for (auto _ : state) {
    std::shared_ptr<mci::CTavrin> c;
    mci::CTavrin::CreateInstance(&c);
    c->Set(block);
    benchmark::DoNotOptimize(AutoModifyStreams(streams, *c, p, {}));
  }
}
BENCHMARK(BM_AutoModifyStreams64);

}  // namespace
}  // namespace vyd::core

BENCHMARK_MAIN();
