#pragma once
// Alarm bits of a device or an audio board: alarms 1 .. 8 x n in n bytes (5 unless the
// owner sets another count, at most 8); alarm a is bit (a-1) mod 8 of byte (a-1) div 8.
// Beside the alarms now active the record keeps those that became active with the last
// update (new), those that became active since it was cleared (latched), those whose
// state changed, and a mask of the alarms that count (all on at first).
//
// The device object's alarm 33 means that the link to the device is down.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vyd::download {

class CAlarmBits {
 public:
  static constexpr size_t kMaxBytes = 8;
  static constexpr size_t kDefaultBytes = 5;
  // The extended layout reads three more alarm bytes from these source positions.
  static constexpr size_t kExtendedSource[3] = {25, 26, 27};
  // How many source bytes an update reads.
  size_t SourceSize() const { return extended_ ? 28 : count_; }

  void SetByteCount(size_t n) { count_ = n > kMaxBytes ? kMaxBytes : n; }
  size_t ByteCount() const { return count_; }
  void SetExtendedLayout(bool on) { extended_ = on; }
  bool ExtendedLayout() const { return extended_; }

  // Takes the alarm bytes b (SourceSize() of them), masking them in place.
  void Update(uint8_t* b);
  // Every alarm of the record on (the bytes in use all ones), as Update does it.
  void UpdateAllSet();
  // Sets or clears one alarm as if the device had reported it; ignored outside the bytes in use.
  void SetAlarm(int alarm, bool on);
  bool IsActive(int alarm) const;
  bool AnyChanged() const;
  // Empties the changed bits (the owner has seen them).
  void ClearChanged() { changed_.fill(0); }
  void ClearLatched() { latched_.fill(0); }

  const std::array<uint8_t, kMaxBytes>& Active() const { return active_; }
  const std::array<uint8_t, kMaxBytes>& New() const { return new_; }
  const std::array<uint8_t, kMaxBytes>& Latched() const { return latched_; }
  const std::array<uint8_t, kMaxBytes>& Changed() const { return changed_; }
  std::array<uint8_t, kMaxBytes>& EnableMask() { return enable_; }

 private:
  void UpdateByte(size_t i, uint8_t& b, bool assignChanged);

  std::array<uint8_t, kMaxBytes> active_{};
  std::array<uint8_t, kMaxBytes> new_{};
  std::array<uint8_t, kMaxBytes> latched_{};
  std::array<uint8_t, kMaxBytes> enable_ = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::array<uint8_t, kMaxBytes> changed_{};
  bool extended_ = false;
  size_t count_ = kDefaultBytes;
};

}  // namespace vyd::download
