#pragma once
// Identity keys of the entries of the FIG a decoding state holds: a short byte string per
// entry (FIG type, extension, then the fields that name what the entry is about), so that
// a caller can tell whether two FIGs speak of the same thing.
#include <cstddef>
#include <cstdint>

#include "figfields/CodecState.h"

namespace vyd::brannic {

inline constexpr size_t kMaxKeyLength = 19;  // FIG 0/26 with "Region Flag" set

enum class KeyStatus : uint8_t {
  kDone,
  kUnknownType,  // a FIG type without keys: only the type and extension bytes are written
  kNoRoom,       // the key does not fit the buffer
};

struct KeyResult {
  KeyStatus status;
  size_t length;  // bytes written
};

// Writes the key of entry `index` (entry record `index` of the extension's entry array; the
// record itself for an extension decoded as one record) to out.
KeyResult WriteKey(const CodecState& state, uint32_t index, uint8_t* out, size_t capacity);

}  // namespace vyd::brannic
