/*
 * Works out which alarm bits are active, newly raised, changed or latched. A block update runs its
 * bytes through UpdateByte, while SetAlarm switches a single alarm, numbered from 1. Changed bits
 * add up from call to call, except that the last three bytes of the extended form are set afresh
 * by each block.
 */
#include "download/AlarmBits.h"

#include <vector>

namespace vyd::download {

void CAlarmBits::UpdateByte(size_t i, uint8_t& b, bool assignChanged) {
  // Masks the caller's byte in place. The lines below compare it with the old active_, which is
  // therefore stored last: old 0x01 and b 0x03 give new and changed 0x02.
  b &= enable_[i];
  latched_[i] |= static_cast<uint8_t>(b & ~active_[i]);
  new_[i] = static_cast<uint8_t>(b & ~active_[i]);
  if (assignChanged)
    changed_[i] = static_cast<uint8_t>(active_[i] ^ b);
  else
    changed_[i] |= static_cast<uint8_t>(active_[i] ^ b);
  active_[i] = b;
}

void CAlarmBits::Update(uint8_t* b) {
  if (!extended_) {
    for (size_t i = 0; i < count_; ++i) UpdateByte(i, b[i], false);
    for (size_t i = count_; i < kMaxBytes; ++i) active_[i] = new_[i] = changed_[i] = 0;
    return;
  }
  for (size_t i = 0; i < 5; ++i) UpdateByte(i, b[i], false);
  for (size_t k = 0; k < 3; ++k) UpdateByte(5 + k, b[kExtendedSource[k]], true);
}

void CAlarmBits::UpdateAllSet() {
  std::vector<uint8_t> all(SourceSize(), 0xFF);
  Update(all.data());
}

void CAlarmBits::SetAlarm(int alarm, bool on) {
  if (alarm < 1) return;
  const size_t k = static_cast<size_t>(alarm - 1) / 8;
  if (k >= count_) return;
  const uint8_t bit = static_cast<uint8_t>(1u << ((alarm - 1) % 8));
  if (on) {
    if (active_[k] & bit) return;
    const uint8_t m = bit & enable_[k];
    latched_[k] |= m;
    // Assigned, not added, so new_ shows only this alarm in its byte.
    new_[k] = m;
    changed_[k] |= m;
    active_[k] |= m;
  } else {
    if (!(active_[k] & bit)) return;
    active_[k] &= static_cast<uint8_t>(~bit);
    changed_[k] |= bit;
  }
}

bool CAlarmBits::IsActive(int alarm) const {
  if (alarm < 1) return false;
  const size_t k = static_cast<size_t>(alarm - 1) / 8;
  return k < count_ && (active_[k] & (1u << ((alarm - 1) % 8)));
}

bool CAlarmBits::AnyChanged() const {
  for (size_t i = 0; i < count_; ++i)
    if (changed_[i]) return true;
  return false;
}

}  // namespace vyd::download
