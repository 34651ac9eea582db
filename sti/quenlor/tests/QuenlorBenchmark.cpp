// Parsing a configuration block of 64 sub-channels and 64 services and building it back.
// Run by hand: build/benchmarks/quenlor_benchmark
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "sti/quenlor/Quenlor.h"

namespace {

using namespace vyd::sti;

// Used for sub-channels, streams, components and services alike, so the block holds 1 + 4 * 64 + 1
// = 258 messages. Sub-channel ids are cast to uint8_t, so a value above 256 would make them
// repeat.
constexpr int kEntries = 64;

// The block as the configuration server writes it: one builder line each, "\n" after each.
std::string BuildBlock(CQuenlor& q, size_t* messages) {
  std::string block;
  std::string m;
  size_t n = 0;
  const auto add = [&] {
    block += m;
    block += '\n';
    ++n;
  };
  // The four counts announce the records added below and must match the loops; the last one is 0
  // because the block names no FIG file.
  q.Create_CONFDEF_DEF("BENCH64", kEntries, kEntries, kEntries, kEntries, 0, &m);
  add();
  for (int i = 0; i < kEntries; ++i) {
    q.Create_Channel_DEF(static_cast<uint8_t>(i), 0, 2, 96, &m);
    add();
  }
  for (int i = 0; i < kEntries; ++i) {
    q.Create_SUBStream_DEF(static_cast<uint16_t>(0x100 + i), static_cast<uint8_t>(i), &m);
    add();
  }
  for (int i = 0; i < kEntries; ++i) {
    // Component i points at stream 0x100 + i and sub-channel i, both defined by the loops above.
    // 0xFFFFFFFF is the value the parser reports for a field written as "N".
    q.Create_AComponent_DEF(static_cast<uint16_t>(i), static_cast<uint16_t>(0x100 + i),
                            static_cast<uint8_t>(i), 0, 0xFFFFFFFF, &m);
    add();
  }
  // One pair per service: 255 is the value reported for an "N" in this place, and the service's
  // only component is number i.
  const std::vector<uint8_t> scids = {255};
  for (int i = 0; i < kEntries; ++i) {
    q.Create_PService_DEF(static_cast<uint16_t>(0xC000 + i), 0, 0, 1, scids,
                          std::vector<int16_t>{static_cast<int16_t>(i)}, &m);
    add();
  }
  q.Create_CONFDEF_END(&m);
  add();
  *messages = n;
  return block;
}

// Builds the block back from the parser's events, as the configuration server does.
struct Rebuilder : _IQuenlorConfigEvents {
  explicit Rebuilder(CQuenlor& p) : q(p) {}
  void Line() {
    out += m;
    out += '\n';
  }
  void Parsed_CONFDEF_DEF(const std::string& name, uint8_t a, uint16_t b, uint16_t c, uint16_t d,
                          uint16_t e) override {
    // Starts the text afresh with each block, so that one Rebuilder serves every iteration of the
    // benchmark.
    out.clear();
    q.Create_CONFDEF_DEF(name, a, b, c, d, e, &m);
    Line();
  }
  void Parsed_Channel_DEF(uint8_t id, uint8_t o, uint8_t p, uint16_t s) override {
    q.Create_Channel_DEF(id, o, p, s, &m);
    Line();
  }
  void Parsed_SUBStream_DEF(uint16_t st, uint8_t sub) override {
    q.Create_SUBStream_DEF(st, sub, &m);
    Line();
  }
  void Parsed_AComponent_DEF(uint16_t c, uint16_t st, uint8_t sub, uint8_t t, uint32_t scca) override {
    q.Create_AComponent_DEF(c, st, sub, t, scca, &m);
    Line();
  }
  // A service is written once its component pairs are complete: at the next service or
  // at the END.
  void Parsed_PService_DEF(uint16_t sid, uint8_t l, uint8_t ca) override {
    // Must come first: it writes the previous service from pending, scids and cmps, which the next
    // lines overwrite.
    Flush();
    pending = {sid, l, ca};
    scids.clear();
    cmps.clear();
    open = true;
  }
  // The service id is not needed, since pairs follow the service they belong to. The component id
  // is cast because the builder takes int16_t, while the event carries uint16_t.
  void Parsed_ServiceComponent(uint32_t, uint8_t scid, uint16_t cmp) override {
    scids.push_back(scid);
    cmps.push_back(static_cast<int16_t>(cmp));
  }
  void Flush() {
    // Nothing is waiting before the first service, or at the END of a block without services.
    if (!open) return;
    // The service event carries no pair count, so the count comes from the pairs collected since.
    q.Create_PService_DEF(pending.sid, pending.local, pending.caid,
                          static_cast<uint8_t>(scids.size()), scids, cmps, &m);
    Line();
    open = false;
  }
  void Parsed_CONFDEF_END() override {
    // No further service event follows the last service, so it has to be written here, ahead of
    // the END line.
    Flush();
    q.Create_CONFDEF_END(&m);
    Line();
  }

  // The same parser that raises the events, so the Create_ methods run while its Parse call is
  // still in progress. It must outlive the use of this object.
  CQuenlor& q;
  std::string out;
  std::string m;
  struct {
    uint16_t sid;
    uint8_t local, caid;
  } pending{};
  bool open = false;
  std::vector<uint8_t> scids;
  std::vector<int16_t> cmps;
};

void BM_ParseAndBuildBack(benchmark::State& state) {
  CQuenlor parser;
  size_t messages = 0;
  // Built once outside the timed loop, as both the input and the text expected back.
  const std::string block = BuildBlock(parser, &messages);
  auto rebuilder = std::make_shared<Rebuilder>(parser);
  parser.ConnectionPoint<_IQuenlorConfigEvents>().Advise(rebuilder);
  for (auto _ : state) {
    _ParseResult r;
    parser.Parse(block, &r);
    // Both tests are needed: after a failed parse, out could still hold the matching text of the
    // iteration before. The comparison is part of the measured time.
    if (r != FOUND || rebuilder->out != block) {
      state.SkipWithError("the block did not come back unchanged");
      break;
    }
    benchmark::DoNotOptimize(rebuilder->out.data());
  }
  // kIsRate divides the total by the elapsed time: 258 messages times the iterations gives
  // messages per second.
  state.counters["messages/s"] = benchmark::Counter(
      static_cast<double>(messages) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseAndBuildBack);

// The same block arriving one message per call, as the STI controller hands it over.
void BM_ParseMessagePerCall(benchmark::State& state) {
  CQuenlor parser;
  size_t messages = 0;
  const std::string block = BuildBlock(parser, &messages);
  std::vector<std::string> lines;
  // Every message ends in '\n', so find succeeds each time and pos finally lands on block.size().
  // The extra - 1 drops the ";" in front of the line feed.
  for (size_t pos = 0; pos < block.size();) {
    const size_t end = block.find('\n', pos);
    lines.push_back(block.substr(pos, end - pos - 1));  // without ";" and line feed
    pos = end + 1;
  }
  // The interface itself serves as the sink, so events are delivered but no text is built back in
  // the measured time.
  auto sink = std::make_shared<_IQuenlorConfigEvents>();
  parser.ConnectionPoint<_IQuenlorConfigEvents>().Advise(sink);
  for (auto _ : state) {
    // The parser keeps a block open between calls, from its DEF to its END, so each pass feeds all
    // lines in order and leaves no block open for the next.
    for (const auto& line : lines) {
      _ParseResult r;
      parser.Parse(line, &r);
      benchmark::DoNotOptimize(r);
    }
  }
  state.counters["messages/s"] = benchmark::Counter(
      static_cast<double>(messages) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseMessagePerCall);

// Measures the builder alone; nothing is parsed. The string is new in each iteration, so its
// growth is timed as well.
void BM_BuildBlock(benchmark::State& state) {
  CQuenlor parser;
  size_t messages = 0;
  for (auto _ : state) {
    std::string block = BuildBlock(parser, &messages);
    benchmark::DoNotOptimize(block.data());
  }
  // Each BuildBlock call sets messages to the same 258 rather than adding to it, so it is
  // multiplied by the iterations here.
  state.counters["messages/s"] = benchmark::Counter(
      static_cast<double>(messages) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildBlock);

}  // namespace

BENCHMARK_MAIN();
