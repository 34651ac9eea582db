// The cost of building the software download's telegrams: a boot data block of 99 file
// bytes (the interface board) and an audio piece of 84 bytes (the audio boards), each with
// its frame as the link writes it. At 38400 baud a byte takes 260 us on the line, so 1 %
// of the wire time of the 114-byte boot block frame is 297 us, and of the 96-byte audio
// piece frame 250 us.
// Run by hand: build/benchmarks/devicelink_download_benchmark
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "devicelink/AudioBoardDownload.h"
#include "devicelink/QibDownload.h"
#include "devicelink/TelegramFrame.h"

namespace {

using namespace vyd::devicelink;

std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 13);
  return b;
}

void BM_BootDataBlock(benchmark::State& state) {
  const std::vector<uint8_t> file = Bytes(kBootBlockBytes);
  CCommandTelegram t;
  uint8_t frame[kMaxFrameSize];
  uint32_t address = 0;
  for (auto _ : state) {
    BuildBootDataBlock(t, 0, address, file.data(), kBootBlockBytes);
    address += kBootBlockBytes / 3;
    benchmark::DoNotOptimize(BuildTelegramFrame(t.BytesAt(0), TG_START_BYTE, frame));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BootDataBlock);

void BM_AudioPiece(benchmark::State& state) {
  const std::vector<uint8_t> piece = Bytes(kAudioPieceBytes);
  CEncoderTelegram t;
  uint8_t frame[kMaxFrameSize];
  for (auto _ : state) {
    BuildBoardTelegram(t, kEncoderPartFlag | kOpProgramData, piece.data(), kAudioPieceBytes);
    benchmark::DoNotOptimize(BuildTelegramFrame(t.BytesAt(0), TG_START_BYTE, frame));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AudioPiece);

}  // namespace

BENCHMARK_MAIN();
