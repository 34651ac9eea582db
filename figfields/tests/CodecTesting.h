#pragma once
// Helpers of the codec tests: decoding through the C export from a buffer of the FIG's exact
// size, and views of the decoded record.
#include <cstdint>
#include <cstring>
#include <vector>

#include "figfields/Brannic.h"
#include "figfields/FigCodec.h"

namespace vyd::brannic::testing {

struct Decoded {
  int32_t status = 0;
  BrDecodedFig record;
  uint16_t count = 0xEEEE;
  std::vector<uint8_t> bytes;   // the buffer decoded
  const uint8_t* end = nullptr;
  long endOffset() const { return end ? end - bytes.data() : -1; }
  uint32_t word(size_t i) const { return record.entry.words[i]; }
  uint8_t byte(size_t i) const { return record.entry.bytes[i]; }
};

// Decodes with BR_Decode from a heap buffer that holds exactly the FIG; the record starts
// filled with the byte 0xA5.
inline Decoded DecodeFig(const std::vector<uint8_t>& fig) {
  Decoded d;
  d.bytes = fig;
  std::memset(&d.record, 0xA5, sizeof d.record);
  d.status = BR_Decode(&d.record, d.bytes.data(), &d.end, &d.count);
  return d;
}

// Decodes with the bounded interface from a buffer of the given bytes.
inline Decoded DecodeBounded(const std::vector<uint8_t>& input) {
  Decoded d;
  d.bytes = input;
  std::memset(&d.record, 0xA5, sizeof d.record);
  d.status = Decode(&d.record, d.bytes.empty() ? nullptr : d.bytes.data(), d.bytes.size(), &d.end, &d.count);
  return d;
}

// Writes the state's FIG as it stands.
inline std::vector<uint8_t> EncodeStateBytes(int32_t* status = nullptr) {
  std::vector<uint8_t> out(30);
  uint8_t* end = nullptr;
  int32_t rc = EncodeState(out.data(), out.size(), &end);
  if (status) *status = rc;
  if (!end) return {};
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

}  // namespace vyd::brannic::testing
