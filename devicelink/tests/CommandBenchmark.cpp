// The cost of a received telegram on the application's side: GetCommand taking it from the
// receive queue and decoding it into code and buffer, and the redundancy dispatcher
// re-tagging it (a standby device's reply, and an active one's handed out with its copy).
// At 38400 baud a byte takes 260 us on the line, so 1 % of a telegram's wire time is
// 2.6 us per byte of its frame (L + 3): 70 us for a 29 reply, 229 us for a 169 reply.
// Run by hand: build/benchmarks/devicelink_command_benchmark
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "devicelink/CommandCodes.h"
#include "devicelink/KelvraApp.h"
#include "devicelink/RedundancyDispatcher.h"

namespace {

using namespace vyd::devicelink;

// A reply of the device: [3, 0, 7, 0, L, type, code or board, ...] with a pattern behind.
TelegramRecord Reply(uint8_t type, std::vector<uint8_t> head, size_t length) {
  TelegramRecord r;
  const uint8_t h[] = {3, 0, 7, 0, static_cast<uint8_t>(length), type};
  std::memcpy(r.Telegram, h, sizeof h);
  for (size_t i = 6; i < length; ++i) r.Telegram[i] = static_cast<uint8_t>(i);
  std::memcpy(r.Telegram + 6, head.data(), head.size());
  return r;
}

struct Kind {
  const char* name;
  TelegramRecord record;
};
std::vector<Kind> Kinds() {
  return {
      {"29 alarm status", Reply(TGT_COMMAND, {29}, 24)},
      {"169 device record", Reply(TGT_COMMAND, {169}, 85)},
      {"85 transport data", Reply(TGT_COMMAND, {85, 1}, 255)},
      {"encoder 56", Reply(TGT_ENCODER_REPLY, {0x21, 56}, 110)},
  };
}

void SetBudget(benchmark::State& state, const TelegramRecord& r) {
  state.counters["budget_us"] = (r.Length() + 3) * 10.0 / 38400.0 * 1e6 / 100.0;
}

struct NoTimer final : KeepAliveTimerHost {
  void Start(uint32_t, std::function<void()>) override {}
  void Stop() override {}
};

void BM_GetCommand(benchmark::State& state) {
  const Kind kind = Kinds()[static_cast<size_t>(state.range(0))];
  state.SetLabel(kind.name);
  NoTimer timer;
  CKelvraApp app(CKelvraApp::Options{.timer = &timer});
  uint8_t buffer[kCommandBufferSize];
  for (auto _ : state) {
    app.Link1.PushReceived(kind.record);
    uint32_t code = 0;
    benchmark::DoNotOptimize(app.GetCommand(&code, buffer));
    benchmark::DoNotOptimize(code);
    benchmark::ClobberMemory();
  }
  SetBudget(state, kind.record);
}
BENCHMARK(BM_GetCommand)->DenseRange(0, 3);

// The standby device's reply: drained, re-tagged and handed out as the copy.
void BM_RetagStandby(benchmark::State& state) {
  const Kind kind = Kinds()[static_cast<size_t>(state.range(0))];
  state.SetLabel(kind.name);
  NoTimer timer;
  CKelvraApp app(CKelvraApp::Options{.timer = &timer});
  app.TwoDevices.store(1);
  uint8_t buffer[kCommandBufferSize];
  for (auto _ : state) {
    app.Link2.PushReceived(kind.record);
    uint32_t code = 0;
    benchmark::DoNotOptimize(app.GetCommand(&code, buffer));
    benchmark::ClobberMemory();
  }
  SetBudget(state, kind.record);
  app.TwoDevices.store(0);
}
BENCHMARK(BM_RetagStandby)->DenseRange(0, 3);

// The active device's reply: handed out under its own code, then its copy.
void BM_RetagActive(benchmark::State& state) {
  const Kind kind = Kinds()[static_cast<size_t>(state.range(0))];
  state.SetLabel(kind.name);
  NoTimer timer;
  CKelvraApp app(CKelvraApp::Options{.timer = &timer});
  app.TwoDevices.store(1);
  uint8_t buffer[kCommandBufferSize];
  for (auto _ : state) {
    app.Link1.PushReceived(kind.record);
    for (int i = 0; i < 2; ++i) {
      uint32_t code = 0;
      benchmark::DoNotOptimize(app.GetCommand(&code, buffer));
    }
    benchmark::ClobberMemory();
  }
  SetBudget(state, kind.record);
  app.TwoDevices.store(0);
}
BENCHMARK(BM_RetagActive)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
