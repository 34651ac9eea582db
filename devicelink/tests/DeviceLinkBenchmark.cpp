// The cost of a telegram on the host: the frame writer, the block parser, and received
// bytes up to the receive queue, for the shortest telegram worth sending (10 bytes on the
// line) and the longest (258). At 38400 baud a byte takes 260 us on the line, so 1 % of a
// telegram's wire time is 26 us for 10 bytes and 670 us for 258.
// Run by hand: build/benchmarks/devicelink_benchmark
#include <benchmark/benchmark.h>

#include <vector>

#include "devicelink/SerialDeviceLink.h"
#include "devicelink/TelegramFrame.h"

namespace {

using namespace vyd::devicelink;

std::vector<uint8_t> TelegramOfFrame(int frameSize) {
  const int length = frameSize - 3;
  std::vector<uint8_t> t(kTelegramSize, 0xFE);  // start bytes inside the data on purpose
  t[0] = 7;
  t[1] = 0;
  t[2] = 3;
  t[3] = 0;
  t[4] = static_cast<uint8_t>(length);
  t[5] = TGT_COMMAND;
  return t;
}

std::vector<uint8_t> FrameOf(int frameSize) {
  const std::vector<uint8_t> t = TelegramOfFrame(frameSize);
  std::vector<uint8_t> f(kMaxFrameSize);
  f.resize(BuildTelegramFrame(t.data(), TG_START_BYTE, f.data()));
  return f;
}

struct NullPort final : FrameWriter {
  uint64_t bytes = 0;
  bool PortWrite(const uint8_t*, uint32_t size) override {
    bytes += size;
    return true;
  }
};

struct StillLink final : ParserLink {
  uint32_t acks = 0;
  uint32_t TickCount() override { return 1000; }
  void ReceiveAck(uint8_t) override { ++acks; }
};

void BM_WriteTelegram(benchmark::State& state) {
  const std::vector<uint8_t> t = TelegramOfFrame(static_cast<int>(state.range(0)));
  NullPort port;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteTelegram(port, t.data(), TG_START_BYTE));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(port.bytes));
}
BENCHMARK(BM_WriteTelegram)->Arg(10)->Arg(258);

void BM_ParseTelegramBlock(benchmark::State& state) {
  const std::vector<uint8_t> f = FrameOf(static_cast<int>(state.range(0)));
  StillLink link;
  FrameBuffer frame = {};
  FrameParserState parser;
  for (auto _ : state) {
    uint32_t position = 0;
    benchmark::DoNotOptimize(
        ParseTelegramBlock(position, f.data(), static_cast<uint32_t>(f.size()), frame, parser, link));
    parser.State = 0;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.size()));
}
BENCHMARK(BM_ParseTelegramBlock)->Arg(10)->Arg(258);

// A block of received bytes (one telegram) through the stale-frame check, the parser and
// PushReceived into the link's receive queue, which the application then drains.
void BM_BytesToInQueue(benchmark::State& state) {
  const std::vector<uint8_t> f = FrameOf(static_cast<int>(state.range(0)));
  StillLink link;
  TelegramReader reader;
  CSerialDeviceLink serial;
  const TelegramReader::Deliver deliver = [&](const TelegramRecord& r) { serial.PushReceived(r); };
  TelegramRecord out;
  for (auto _ : state) {
    reader.HandleBlock(f.data(), static_cast<uint32_t>(f.size()), link, deliver);
    serial.PopReceived(out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.size()));
}
BENCHMARK(BM_BytesToInQueue)->Arg(10)->Arg(258);

// The same bytes arriving in the 512-byte blocks of the receive thread: many short
// telegrams back to back.
void BM_BlockOfShortTelegramsToInQueue(benchmark::State& state) {
  const std::vector<uint8_t> one = FrameOf(10);
  std::vector<uint8_t> block;
  while (block.size() + one.size() <= kReadBlockSize) block.insert(block.end(), one.begin(), one.end());
  const size_t count = block.size() / one.size();
  StillLink link;
  TelegramReader reader;
  CSerialDeviceLink serial;
  const TelegramReader::Deliver deliver = [&](const TelegramRecord& r) { serial.PushReceived(r); };
  TelegramRecord out;
  for (auto _ : state) {
    reader.HandleBlock(block.data(), static_cast<uint32_t>(block.size()), link, deliver);
    while (serial.PopReceived(out)) benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_BlockOfShortTelegramsToInQueue);

}  // namespace

BENCHMARK_MAIN();
