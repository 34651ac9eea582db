/*
 * Plays the S0 unit's side of a software download: Take sorts each telegram by its command byte,
 * updates the state or the record, and appends any reply to the caller's list. The other methods
 * configure the unit or return copies of what it holds, under the same mutex. Blocks are accepted
 * outside programming mode too, and nothing resets the record between downloads.
 */
#include "tools/korva-emulator/S0Unit.h"

#include "common/Format.h"

namespace vyd::korva {
namespace {

constexpr uint8_t kHost = 3;
constexpr uint8_t kS0Command = 0xC4;
constexpr uint8_t kEnter = 0xC0;
constexpr uint8_t kLeave = 0xC1;
constexpr uint8_t kDownloadResponse = 0x81;
constexpr uint8_t kBlock = 0x24;
constexpr uint8_t kProgram = 0x2C;
constexpr size_t kBlockHeader = 13;

// The fifth byte is the telegram's length and must match the eight bytes listed.
Bytes Response(uint8_t status, uint8_t detail) {
  return {kHost, 0, kS0UnitAddress, 0, 8, kDownloadResponse, status, detail};
}

// The caller ensures that at + 3 is inside t; bytes 10 02 00 00 give 0x210.
uint32_t Le32(const Bytes& t, size_t at) {
  return static_cast<uint32_t>(t[at]) | (static_cast<uint32_t>(t[at + 1]) << 8) |
         (static_cast<uint32_t>(t[at + 2]) << 16) | (static_cast<uint32_t>(t[at + 3]) << 24);
}

}  // namespace

void S0Unit::Set(Settings settings) {
  std::lock_guard<std::mutex> g(lock_);
  settings_ = std::move(settings);
}

bool S0Unit::Take(const Bytes& t, std::vector<Bytes>& replies) {
  // Six bytes are needed because the command is read from t[5].
  if (t.size() < 6 || t[0] != kS0UnitAddress) return false;
  std::lock_guard<std::mutex> g(lock_);
  if (t[5] == kS0Command && t.size() >= 7 && t[6] == kEnter) {
    ++enters_;
    programming_ = true;
    if (settings_.enterAnswer) replies.push_back(Response(settings_.enterAnswer->first, settings_.enterAnswer->second));
  } else if (t[5] == kS0Command && t.size() >= 7 && t[6] == kLeave) {
    ++leaves_;
    programming_ = false;
  } else if (t[5] == kBlock && t.size() >= kBlockHeader) {
    Block b;
    b.slot = t[6];
    b.fileCode = t[7];
    b.offset = Le32(t, 9);
    b.data.assign(t.begin() + kBlockHeader, t.end());
    // Repeats count as sends too: with lostBlocks {0} the first send goes unanswered and its
    // repeat, send 1, is acknowledged.
    const int send = sends_++;
    b.acknowledged = settings_.lostBlocks.count(send) == 0;
    if (b.acknowledged) replies.push_back(Response(15, b.slot));
    blocks_.push_back(std::move(b));
  } else if (t[5] == kProgram) {
    // A telegram of just six bytes stores an empty block, which still counts as programmed.
    channel_ = Bytes(t.begin() + 6, t.end());
    if (settings_.programAnswer)
      replies.push_back(Response(settings_.programAnswer->first, settings_.programAnswer->second));
  }
  // Unknown or too short commands are also consumed, without a reply.
  return true;
}

bool S0Unit::InProgramming() const {
  std::lock_guard<std::mutex> g(lock_);
  return programming_;
}

int S0Unit::Enters() const {
  std::lock_guard<std::mutex> g(lock_);
  return enters_;
}

int S0Unit::Leaves() const {
  std::lock_guard<std::mutex> g(lock_);
  return leaves_;
}

std::vector<S0Unit::Block> S0Unit::Blocks() const {
  std::lock_guard<std::mutex> g(lock_);
  return blocks_;
}

Bytes S0Unit::File(uint8_t fileCode) const {
  std::lock_guard<std::mutex> g(lock_);
  Bytes out;
  // Data is joined in order of arrival, ignoring offsets, so a block acknowledged twice appears
  // twice.
  for (const Block& b : blocks_)
    if (b.fileCode == fileCode && b.acknowledged) out.insert(out.end(), b.data.begin(), b.data.end());
  return out;
}

std::optional<Bytes> S0Unit::ChannelBlock() const {
  std::lock_guard<std::mutex> g(lock_);
  return channel_;
}

std::string S0Unit::Describe() const {
  std::lock_guard<std::mutex> g(lock_);
  return Format("S0 unit: %s, %zu blocks%s", programming_ ? "programming" : "running", blocks_.size(),
                channel_ ? ", channel block programmed" : "");
}

}  // namespace vyd::korva
