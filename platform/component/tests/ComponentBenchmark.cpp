// Run by hand: build/benchmarks/component_benchmark
// A method round trip through the bus, and an event that has to reach two clients; the
// server and the clients are connections of their own on a private bus.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Status.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/component/tests/ComponentTest.h"
#include "platform/component/tests/TestObjects.h"

namespace {

using namespace vyd::componenttest;
namespace component = vyd::component;
using vyd::platform::S_OK;

// The Setup server claims this name and both clients create their object by it.
constexpr const char* kName = "com.vandrel.ComponentTest";

// Counts the events that arrived.
class Counter : public _ITestSharedEvents {
 public:
  // The text is dropped and only the serial kept, which is all a waiter needs to tell how far this
  // client has got. The lock is released before the notify, so the woken thread can take it at
  // once.
  void ValueChanged(const std::string&, uint32_t serial) override {
    {
      std::lock_guard<std::mutex> g(mutex_);
      last_ = serial;
    }
    changed_.notify_all();
  }
  void WaitFor(uint32_t serial) {
    std::unique_lock<std::mutex> g(mutex_);
    // Compares with >= so that a waiter coming after further events returns at once. There is no
    // time limit.
    changed_.wait(g, [&] { return last_ >= serial; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t last_ = 0;
};

struct Setup {
  // The second value turns off the built servers' activation files: the server is a connection of
  // this process, so the bus has nothing to start.
  Setup() : bus(vyd::testing::PrivateBus::Options{{}, false}) {
    if (!bus.Running()) {
      std::fprintf(stderr, "no private bus: %s\n", bus.Failure().c_str());
      std::abort();
    }
    component::Runtime::Options options;
    options.apartment = component::Apartment::Multi;
    options.exportPrefix = "/ComponentTest";
    component::Runtime::Create(options, &server);
    object = std::make_shared<CTestShared>();
    server->AddSharedClass("/ComponentTest", object, S_OK);
    server->StartServing(kName, 600000, [] {});
    options.exportPrefix.clear();
    component::Runtime::Create(options, &a);
    component::Runtime::Create(options, &b);
    a->CreateInstance(kName, &sa);
    b->CreateInstance(kName, &sb);
    uint32_t cookie = 0;
    component::Advise<_ITestSharedEvents>(sa, ca, &cookie);
    component::Advise<_ITestSharedEvents>(sb, cb, &cookie);
  }
  ~Setup() {
    sa.reset();
    sb.reset();
    a->Shutdown();
    b->Shutdown();
    server->Shutdown();
  }
  // Declared first, so it is made before the runtimes that connect to it and destroyed after them.
  vyd::testing::PrivateBus bus;
  std::shared_ptr<component::Runtime> server, a, b;
  std::shared_ptr<CTestShared> object;
  std::shared_ptr<ITestShared> sa, sb;
  std::shared_ptr<Counter> ca = std::make_shared<Counter>(), cb = std::make_shared<Counter>();
  // Counts the SetValue calls of all benchmarks, in step with the serial that ValueChanged
  // carries. A new benchmark that sets a value must count it here too, or BM_SignalToTwoClients
  // waits for the wrong event.
  uint32_t serial = 0;
};

Setup& TheSetup() {
  static Setup* s = new Setup;
  return *s;
}

void BM_MethodRoundTrip(benchmark::State& state) {
  Setup& s = TheSetup();
  std::string value;
  for (auto _ : state) {
    if (s.sa->GetValue(&value) != S_OK) state.SkipWithError("call failed");
    benchmark::DoNotOptimize(value);
  }
}
// Real time, because the calling thread mostly waits for the daemon and the server, which its own
// CPU time would not show.
BENCHMARK(BM_MethodRoundTrip)->UseRealTime();

void BM_MethodRoundTripWithText(benchmark::State& state) {
  Setup& s = TheSetup();
  const std::string text(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    if (s.sa->Succeed(S_OK) != S_OK || s.sb->SetValue(text) != S_OK) state.SkipWithError("call failed");
    ++s.serial;
  }
  state.SetLabel("two calls per iteration");
}
BENCHMARK(BM_MethodRoundTripWithText)->Arg(16)->Arg(4096)->UseRealTime();

void BM_SignalToTwoClients(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    // raised in the server's process; done when both clients have it
    s.object->SetValue("v");
    ++s.serial;
    s.ca->WaitFor(s.serial);
    s.cb->WaitFor(s.serial);
  }
}
BENCHMARK(BM_SignalToTwoClients)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Made before the run so that starting the daemon and connecting is not measured.
  TheSetup();
  benchmark::RunSpecifiedBenchmarks();
  // Ends the connections and the daemon before the process exits. The static pointer is not
  // cleared, so nothing may call TheSetup after this.
  delete &TheSetup();
  benchmark::Shutdown();
  return 0;
}
