// Writing and reading the block of a configuration of 64 sub-channels, 64 streams, 64
// components and 32 services. Run by hand: build/benchmarks/mci_benchmark
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "mci/Tavrin.h"

namespace {

using namespace vyd::mci;

// Times Get, Set and the two together on CTavrin objects in this process, with no bus between.
// Build makes the source configuration, and the benchmarks call it before their timed loops, so
// building is not measured. Calls that return a status go through Check, which prints the step's
// name and aborts on anything but S_OK, so a failed call cannot pass as a fast one.
void Check(HRESULT hr, const char* what) {
  if (hr != vyd::platform::S_OK) {
    std::fprintf(stderr, "%s failed\n", what);
    std::abort();
  }
}

// 64 sub-channels (long and short form); 56 SUB streams, 4 FIB and 4 PMC streams; 48
// audio components, 8 packet-mode, 4 FIDC and 4 external ones; 24 programme services
// with two audio components each and 8 data services with two data components each.
std::shared_ptr<CTavrin> Build() {
  std::shared_ptr<CTavrin> t;
  Check(CTavrin::CreateInstance(&t), "CreateInstance");
  Check(t->put_Name("BENCH64"), "Name");
  for (uint8_t i = 0; i < 64; ++i) {
    _TU_CHANNEL c{};
    if (i % 2 == 0) {
      c.L = {0, 3, 12};
      Check(t->AddSubChannel(i, _TE_CHANNEL::LONG_FORM, c), "AddSubChannel");
    } else {
      // The remainder keeps the table index within 0 to 23: i = 23 gives 23, i = 25 gives 1.
      c.S = {0, static_cast<uint8_t>(i % 24), 0};
      Check(t->AddSubChannel(i, _TE_CHANNEL::SHORT_FORM, c), "AddSubChannel");
    }
  }
  for (uint16_t i = 0; i < 64; ++i) {
    _TU_STREAM s{};
    const uint16_t stid = static_cast<uint16_t>(0x100 + i);
    if (i < 56) {
      s.SUB.SubChId = static_cast<uint8_t>(i);
      Check(t->AddStream(stid, _TE_STREAM::SUB, s), "AddStream SUB");
    } else if (i < 60) {
      s.FIB = {16000, 8000};
      Check(t->AddStream(stid, _TE_STREAM::FIB, s), "AddStream FIB");
    } else {
      s.PMC = {32000, 16000, 96, 'U', 3};
      Check(t->AddStream(stid, _TE_STREAM::PMC, s), "AddStream PMC");
    }
  }
  for (uint16_t i = 0; i < 64; ++i) {
    _TU_COMPONENT c{};
    // Component i uses stream i, so the ranges below must fit those of the streams: 48 to 55 fall
    // on SUB streams, 56 to 59 on the FIB streams 0x138 to 0x13B. External components leave stid
    // unused.
    const uint16_t stid = static_cast<uint16_t>(0x100 + i);
    if (i < 48) {
      c.A = {stid, 0, 0, i % 3 == 0 ? 0x10u : kNoSCCA};
      Check(t->AddComponent(i, _TE_COMPONENT::A, c), "AddComponent A");
    } else if (i < 56) {
      c.P = {stid, 0, 60, 0x10, kNoSCCA, static_cast<uint16_t>(i), 0x30, 1};
      Check(t->AddComponent(i, _TE_COMPONENT::P, c), "AddComponent P");
    } else if (i < 60) {
      c.F = {stid, static_cast<uint8_t>(i), 2, kNoExtDSCTy, kNoSCCA};
      Check(t->AddComponent(i, _TE_COMPONENT::F, c), "AddComponent F");
    } else {
      c.E = {0x42, i};
      Check(t->AddComponent(i, _TE_COMPONENT::E, c), "AddComponent E");
    }
  }
  for (uint16_t i = 0; i < 32; ++i) {
    _TU_SERVICE s{};
    const bool data = i >= 24;
    const uint32_t sid = data ? 0xE0000000u + i : 0xC000u + i;
    Check(t->AddService(sid, data ? _TE_SERVICE::DATA : _TE_SERVICE::PROG, s), "AddService");
    // Service i takes components 2i and 2i + 1. The last programme service, 23, gets 46 and 47,
    // still audio; the first data service, 24, gets 48 and 49. Service 31 ends with 62 and 63, so
    // each component is placed once.
    Check(t->AddComponentToService(sid, 255, static_cast<uint16_t>(2 * i)), "AddComponentToService");
    Check(t->AddComponentToService(sid, 255, static_cast<uint16_t>(2 * i + 1)),
          "AddComponentToService");
  }
  return t;
}

void BM_Get(benchmark::State& state) {
  auto t = Build();
  std::string block;
  for (auto _ : state) {
    Check(t->Get(&block), "Get");
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["bytes"] = static_cast<double>(block.size());
}
BENCHMARK(BM_Get);

void BM_Set(benchmark::State& state) {
  auto source = Build();
  std::string block;
  Check(source->Get(&block), "Get");
  std::shared_ptr<CTavrin> t;
  Check(CTavrin::CreateInstance(&t), "CreateInstance");
  // The same object is filled over and over, so from the second round on Set also has to replace
  // the previous contents.
  for (auto _ : state) Check(t->Set(block), "Set");
  std::string again;
  Check(t->Get(&again), "Get");
  // Compared after the timed loop, so the check that the text survives the round trip costs no
  // measured time.
  if (again != block) {
    std::fprintf(stderr, "Set(Get(x)) differs\n");
    std::abort();
  }
}
BENCHMARK(BM_Set);

void BM_SetThenGet(benchmark::State& state) {
  auto source = Build();
  std::string block, again;
  Check(source->Get(&block), "Get");
  std::shared_ptr<CTavrin> t;
  Check(CTavrin::CreateInstance(&t), "CreateInstance");
  for (auto _ : state) {
    Check(t->Set(block), "Set");
    Check(t->Get(&again), "Get");
  }
}
BENCHMARK(BM_SetThenGet);

}  // namespace

BENCHMARK_MAIN();
