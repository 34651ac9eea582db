// By hand, with every core busy: how late the reconfiguration thread's device switch is,
// from its due wall-clock time (E - KorvaTime) to the call of the device link's
// SendCommand with the reconfiguration telegram, and how long a message that the thread
// sends takes to come back from a user-interface thread that sits in a nested wait.
// Each prints p50, p99 and the maximum in microseconds.
//
// The benchmark keeps one busy loop per core running on its own; more load may be added
// from outside (e.g. one shell busy loop per core).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "mainprogram/config/MavrokDoc.h"
#include "platform/Clock.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace {
using namespace vyd::mainprogram;
namespace platform = vyd::platform;

class BenchDoc final : public CMavrokDoc {
 public:
  using CMavrokDoc::CMavrokDoc;
  bool DetectEncoders() override { return true; }
  int ChangeLinkSpeed() override { return 1; }
};

int64_t WallUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Notes the wall-clock time of the reconfiguration telegram.
class TimingDeviceLink final : public IDeviceLink {
 public:
  std::atomic<int64_t> sentAtUs{0};
  int InitPort(int*, int*, int, char, uint32_t) override { return 0; }
  int DeinitPort() override { return 0; }
  int SendCommand(unsigned code, const void*) override {
    if (code == SM_SMUX_RECONFIG) sentAtUs = WallUs();
    return 0;
  }
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 0; }
  int SetOfflineMode(bool) override { return 0; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 0; }
  int SetDebugStatus(int32_t, int32_t) override { return 0; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 0; }
};

// One busy loop per core for the life of the object.
class BusyCores {
 public:
  BusyCores() {
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
      threads_.emplace_back([this] {
        volatile uint64_t x = 0;
        while (!stop_) x = x + 1;
      });
  }
  ~BusyCores() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

void Report(benchmark::State& state, std::vector<double>& values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  auto pct = [&](double p) { return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))]; };
  state.counters["p50_us"] = pct(0.50);
  state.counters["p99_us"] = pct(0.99);
  state.counters["max_us"] = values.back();
}

// The device switch (the wait for E - KorvaTime, state 3, the telegram) on a thread of its
// own, as the reconfiguration thread runs it; the due times fall at random phases.
void BM_SwitchLateness(benchmark::State& state) {
  BusyCores load;
  TimingDeviceLink device;
  CMavrokDoc::Context c;
  c.deviceLink = &device;
  BenchDoc doc(c);
  doc.SetCommandHandlerConnected(true);
  std::mt19937 random(12345);
  std::uniform_int_distribution<int64_t> phase(20000, 60000);
  std::vector<double> late;
  for (auto _ : state) {
    const int64_t due = WallUs() + phase(random);
    device.sentAtUs = 0;
    std::thread thread([&] { doc.SwitchDeviceAt(due); });
    thread.join();
    if (device.sentAtUs == 0) {
      state.SkipWithError("no reconfiguration telegram");
      break;
    }
    late.push_back(static_cast<double>(device.sentAtUs - due));
  }
  Report(state, late);
}
BENCHMARK(BM_SwitchLateness)->Iterations(400)->Unit(benchmark::kMillisecond);

// The floor the machine gives: a bare sleep to an absolute wall-clock time with the same
// timing (platform::DeadlineTiming) and the same load, without the document.
void BM_BareSleepLateness(benchmark::State& state) {
  BusyCores load;
  std::mt19937 random(54321);
  std::uniform_int_distribution<int64_t> phase(20000, 60000);
  std::vector<double> late;
  for (auto _ : state) {
    const int64_t due = WallUs() + phase(random);
    int64_t woke = 0;
    std::thread thread([&] {
      platform::DeadlineTiming timing;
      timespec ts{static_cast<time_t>(due / 1000000), static_cast<long>(due % 1000000) * 1000};
      while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
      }
      woke = WallUs();
    });
    thread.join();
    late.push_back(static_cast<double>(woke - due));
  }
  Report(state, late);
}
BENCHMARK(BM_BareSleepLateness)->Iterations(400)->Unit(benchmark::kMillisecond);

// A message sent to a window of a user-interface thread that handles it inside a nested
// wait (a handler of its own that waits pumping), from a thread that waits for the answer.
void BM_SendRoundTripNested(benchmark::State& state) {
  BusyCores load;
  std::atomic<bool> stop{false};
  std::atomic<bool> nested{false};
  platform::WindowHandle handle;
  std::atomic<bool> ready{false};
  std::thread ui([&] {
    platform::Window window;
    window.Create();
    window.OnCommand(100, [](const platform::Message&) -> platform::LRESULT { return 42; });
    window.OnCommand(101, [&](const platform::Message&) -> platform::LRESULT {
      nested = true;
      platform::WaitPumping([&] { return stop.load(); }, platform::kInfinite, platform::WaitOptions{20, nullptr});
      return 0;
    });
    handle = window.Handle();
    ready = true;
    platform::WaitPumping([&] { return stop.load(); }, platform::kInfinite, platform::WaitOptions{20, nullptr});
    window.Destroy();
  });
  while (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  platform::PostMessage(handle, platform::WM_COMMAND, 101);
  while (!nested) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::vector<double> trip;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto t0 = std::chrono::steady_clock::now();
    const platform::SendResult r = platform::SendMessageTimeout(handle, platform::WM_COMMAND, 100, 0, 5000);
    const auto t1 = std::chrono::steady_clock::now();
    if (!r.Ok() || r.result != 42) {
      state.SkipWithError("send failed");
      break;
    }
    trip.push_back(static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count()));
  }
  stop = true;
  ui.join();
  Report(state, trip);
}
BENCHMARK(BM_SendRoundTripNested)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
