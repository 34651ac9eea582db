#pragma once
// The two parameter blocks of a device: 256 bytes each (indices 0 to 255), filled from
// the device's replies and written back to it one parameter at a time.
//   CConfigParameters: valid indices 1 to 255; filled by replies 1 and 3; a change goes
//     to the device as command 1.
//   CSystemParameters: valid indices 0 to 30; filled by reply 107 (0 to 29); a change
//     goes to the device as command 106.
// A change is sent as the six command bytes code, index, value, 0xFF, 0xFF, 0xFF; for
// configuration parameter 1 the send thread then pauses 5000 ms while the device works.
#include <array>
#include <cstddef>
#include <cstdint>

#include "download/Object.h"

namespace vyd::download {

class CTelegramSender;

class CParameterBuffer {
 public:
  static constexpr size_t kSize = 256;
  virtual ~CParameterBuffer() = default;

  void SetSender(CTelegramSender* sender) { sender_ = sender; }
  CTelegramSender* Sender() const { return sender_; }
  size_t FirstValidIndex() const { return first_; }

  // The byte; 0 below the first valid index or above 255.
  uint8_t Get(size_t index) const;
  // Stores the value (unless only-if-changed is asked and it is stored already) and, with
  // send, sends it to the device. False for an index outside the block's valid ones.
  virtual bool Set(size_t index, uint8_t value, bool send, bool onlyIfChanged) = 0;
  bool TestBit(size_t index, int bit) const;
  // Sets or clears a bit of the stored byte (nothing is sent).
  void SetBit(size_t index, int bit, bool on);
  // Copies count bytes (at most 255) from the first valid index on.
  void CopyFromFirst(const uint8_t* bytes, size_t count);

  // The 256 bytes and one further byte.
  void Serialize(CArchive& ar);

 protected:
  CParameterBuffer(size_t first, size_t last) : first_(first), last_(last) {}
  bool SetAndSend(size_t index, uint8_t value, bool send, bool onlyIfChanged, uint8_t code, uint32_t delay);

 private:
  bool InRange(size_t index) const { return index >= first_ && index < kSize; }
  std::array<uint8_t, kSize + 1> bytes_{};  // the last one travels in archives only
  size_t first_;
  size_t last_;  // the last index Set takes
  CTelegramSender* sender_ = nullptr;
};

class CConfigParameters : public CParameterBuffer {
 public:
  static constexpr uint8_t kSetCommand = 1;
  static constexpr uint32_t kIndex1DelayMs = 5000;
  CConfigParameters() : CParameterBuffer(1, 255) {}
  bool Set(size_t index, uint8_t value, bool send, bool onlyIfChanged = false) override;
};

class CSystemParameters : public CParameterBuffer {
 public:
  static constexpr uint8_t kSetCommand = 106;
  static constexpr size_t kStored = 31;  // indices 0 to 30
  CSystemParameters() : CParameterBuffer(0, 30) {}
  bool Set(size_t index, uint8_t value, bool send, bool onlyIfChanged = false) override;
};

}  // namespace vyd::download
