// By hand: how late the reconfiguration thread's wait ends after its due wall-clock time
// (the device switch at E - KorvaTime is sent right after it), with every core busy.
// Prints p50, p99 and the maximum in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "mainprogram/config/MavrokDoc.h"
#include "platform/Clock.h"

namespace {
using namespace vyd::mainprogram;

class BenchDoc final : public CMavrokDoc {
 public:
  using CMavrokDoc::CMavrokDoc;
  bool DetectEncoders() override { return true; }
  int ChangeLinkSpeed() override { return 1; }
};

void BM_WaitLateness(benchmark::State& state) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i)
    load.emplace_back([&] {
      volatile uint64_t x = 0;
      while (!stop) x = x + 1;
    });
  CMavrokDoc::Context c;
  BenchDoc doc(c);
  doc.SetCommandHandlerConnected(true);
  std::vector<double> late;
  vyd::platform::SystemClock clock;
  for (auto _ : state) {
    const std::time_t due = clock.UnixTime() + 1;
    doc.WaitUntilTime(due, nullptr, false, true);
    const int64_t lateUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() -
        static_cast<int64_t>(due) * 1000000;
    late.push_back(static_cast<double>(lateUs));
  }
  stop = true;
  for (auto& t : load) t.join();
  std::sort(late.begin(), late.end());
  auto pct = [&](double p) { return late[std::min(late.size() - 1, static_cast<size_t>(p * late.size()))]; };
  state.counters["p50_us"] = pct(0.50);
  state.counters["p99_us"] = pct(0.99);
  state.counters["max_us"] = late.back();
}
BENCHMARK(BM_WaitLateness)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
