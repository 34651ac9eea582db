#pragma once
// The reply flags of a device object: 112 numbered flags, each set by the handling of one
// kind of reply on the user-interface thread and cleared by the request that waits for it
// (on that thread or on a download's worker thread). Atomic, so that a worker sees a
// flag as soon as it is set. Flag 0 is never set: a wait for it is a pure pause.
#include <array>
#include <atomic>
#include <cstdint>

namespace vyd::download {

class CReplyFlags {
 public:
  static constexpr int kCount = 112;

  void Set(int flag) {
    if (flag > 0 && flag < kCount) words_[Word(flag)].fetch_or(Bit(flag));
  }
  void Clear(int flag) {
    if (flag >= 0 && flag < kCount) words_[Word(flag)].fetch_and(~Bit(flag));
  }
  bool Test(int flag) const { return flag >= 0 && flag < kCount && (words_[Word(flag)].load() & Bit(flag)); }
  void ClearAll() {
    for (auto& w : words_) w.store(0);
  }

 private:
  static size_t Word(int flag) { return static_cast<size_t>(flag) / 32; }
  static uint32_t Bit(int flag) { return 1u << (flag % 32); }
  std::array<std::atomic<uint32_t>, (kCount + 31) / 32> words_{};
};

}  // namespace vyd::download
