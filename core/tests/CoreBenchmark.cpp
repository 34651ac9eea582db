// Queuing and flushing a command envelope of 200 lines on a channel whose peer window
// and mailslot exist (the messages are read away as they come), and the section rule on
// an envelope of the same size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/Envelope.h"
#include "core/channel/MailslotChannel.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::core {
namespace {

std::string Envelope200() {
  std::string mci;
  for (int i = 0; i < 196; ++i) mci += "USESTRM DEF " + std::to_string(100 + i) + " 01 0000 0000;\n";
  return MakeEnvelope("Morning", "STORE", {{kSectionSpp, "P1"}, {kSectionMci, mci}});
}

void BM_QueueAndFlush200Lines(benchmark::State& state) {
  platform::Window peer;
  peer.Create("Benchmark Peer");
  auto reader = platform::Mailslot::Create("\\\\.\\MAILSLOT\\BENCHPEER", 8000, 0);
  CMailslotChannel channel("benchmark");
  channel.Open("Benchmark Peer", "\\\\.\\MAILSLOT\\BENCHOWN", "\\\\.\\MAILSLOT\\BENCHPEER", 4000, 4001);
  const std::string envelope = Envelope200();
  std::string message;
  for (auto _ : state) {
    channel.Queue(envelope, true);
    benchmark::DoNotOptimize(channel.Flush(true));
    while (reader->Waiting() > 0) reader->Read(message);
    platform::PumpMessages();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * envelope.size()));
}
BENCHMARK(BM_QueueAndFlush200Lines);

void BM_SectionRule(benchmark::State& state) {
  const std::string envelope = Envelope200();
  for (auto _ : state) benchmark::DoNotOptimize(EnvelopeSections::Of(envelope));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * envelope.size()));
}
BENCHMARK(BM_SectionRule);

}  // namespace
}  // namespace vyd::core

BENCHMARK_MAIN();
