/*
 * Keeps a device's parameter block in memory and turns a change of one parameter into a command
 * telegram. Both Set overrides hand over to SetAndSend and add only their command code and delay.
 * Bulk copy, bit changes and archive transfer work on the stored bytes alone and reach no device.
 */
#include "download/ParameterBuffer.h"

#include <algorithm>
#include <cstring>

#include "download/TelegramSender.h"

namespace vyd::download {

uint8_t CParameterBuffer::Get(size_t index) const {
  return InRange(index) ? bytes_[index] : 0;
}

bool CParameterBuffer::TestBit(size_t index, int bit) const {
  return InRange(index) && bit >= 0 && bit < 8 && (bytes_[index] & (1u << bit));
}

void CParameterBuffer::SetBit(size_t index, int bit, bool on) {
  if (!InRange(index) || bit < 0 || bit >= 8) return;
  if (on)
    bytes_[index] |= static_cast<uint8_t>(1u << bit);
  else
    bytes_[index] &= static_cast<uint8_t>(~(1u << bit));
}

void CParameterBuffer::CopyFromFirst(const uint8_t* bytes, size_t count) {
  // Cut to the room behind first_, so the extra archive byte stays untouched: with first_ 1 at
  // most 256 - 1 = 255 bytes go in, to indices 1 to 255.
  count = std::min({count, size_t{255}, kSize - first_});
  if (count) std::memcpy(&bytes_[first_], bytes, count);
}

void CParameterBuffer::Serialize(CArchive& ar) {
  ar.Bytes(bytes_.data(), bytes_.size());
}

bool CParameterBuffer::SetAndSend(size_t index, uint8_t value, bool send, bool onlyIfChanged, uint8_t code,
                                  uint32_t delay) {
  // Stricter than InRange, which lets reads and bit changes go up to 255 whatever last_ is.
  if (index < first_ || index > last_) return false;
  if (onlyIfChanged && bytes_[index] == value) return true;
  bytes_[index] = value;
  // Without a sender the value is still stored and the result is still true.
  if (send && sender_) {
    CCommandTelegram t;
    BuildCommand6(t, 0, {code, static_cast<uint8_t>(index), value, 0xFF, 0xFF, 0xFF});
    t.SetPostSendDelay(delay);
    sender_->SendTelegram(t, -1);
  }
  return true;
}

bool CConfigParameters::Set(size_t index, uint8_t value, bool send, bool onlyIfChanged) {
  return SetAndSend(index, value, send, onlyIfChanged, kSetCommand, index == 1 ? kIndex1DelayMs : 0);
}

bool CSystemParameters::Set(size_t index, uint8_t value, bool send, bool onlyIfChanged) {
  return SetAndSend(index, value, send, onlyIfChanged, kSetCommand, 0);
}

}  // namespace vyd::download
