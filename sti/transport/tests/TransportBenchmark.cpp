// Packing and unpacking frames, and messages per second through two connections joined
// back to back. Run by hand: build/benchmarks/transport_benchmark
#include <benchmark/benchmark.h>

#include <string>

#include "sti/transport/tests/TransportFixture.h"

namespace {

using namespace vyd::sti;

ZNT_PDU DataPdu(int n) {
  return vyd::sti::testing::Pdu(0x0100, 0x0300, 517, 42, 0, 'S', "XXX", std::string(static_cast<size_t>(n), 'M'));
}

void BM_Pack(benchmark::State& state) {
  const ZNT_PDU pdu = DataPdu(static_cast<int>(state.range(0)));
  std::string frame;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZNT_pack_msg(pdu, &frame));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_Pack)->Arg(0)->Arg(96)->Arg(256);

void BM_Unpack(benchmark::State& state) {
  std::string frame;
  ZNT_pack_msg(DataPdu(static_cast<int>(state.range(0))), &frame);
  ZNT_Socket sock;
  ZNT_init_socket(&sock, 0x0300, 0x0100, 'B', 0, 80);
  ZNT_PDU pdu;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZNT_unpack_msg(sock, frame, &pdu));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_Unpack)->Arg(0)->Arg(96)->Arg(256);

// Messages of 40 characters from A to B through the whole transport (send FIFO, window,
// frames, line buffer, handlers, receive FIFO) with no delay between the two: every
// frame one side builds is fed to the other at once.
void BM_MessagesBackToBack(benchmark::State& state) {
  const int16_t p = static_cast<int16_t>(state.range(0));
  ZNT_Socket a, b;
  ZNT_init_socket(&a, 0x0300, 0x0100, 'B', 0, 80);
  ZNT_init_socket(&b, 0x0100, 0x0300, 'B', 0, 80);
  ZNT_open_connection(&a);
  std::string frame;
  ZNT_AppRecord rec;
  auto pump = [&] {
    bool moved = false;
    while (ZNT_next_frame(&a, &frame, p) > 0) {
      ZNT_receive_bytes(&b, frame.data(), static_cast<int>(frame.size()));
      moved = true;
    }
    while (ZNT_next_frame(&b, &frame, p) > 0) {
      ZNT_receive_bytes(&a, frame.data(), static_cast<int>(frame.size()));
      moved = true;
    }
    return moved;
  };
  while (pump()) {
  }
  if (ZNT_get_state(&a) != ESTABLISHED || ZNT_get_state(&b) != ESTABLISHED) {
    state.SkipWithError("link did not come up");
    return;
  }
  const std::string message = "CONFDEF DEF CONFIGURATION_1 12 34 56 7 8;";
  int64_t delivered = 0;
  for (auto _ : state) {
    ZNT_send_data(&a, message.data(), static_cast<int>(message.size()));
    pump();
    while (ZNT_read_msg(&b, &rec) > 0) ++delivered;
  }
  if (delivered != state.iterations()) state.SkipWithError("messages lost");
  state.SetItemsProcessed(delivered);
}
BENCHMARK(BM_MessagesBackToBack)->Arg(64)->Arg(128)->Arg(255);

}  // namespace

BENCHMARK_MAIN();
