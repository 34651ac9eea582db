#pragma once
// The bounded interface of the FIG codec library, under its C exports: each call names the
// size of the input and the room of every output, so that no FIG makes the codec read or
// write outside the caller's buffers. Results are those of the C exports (Brannic.h); a
// FIG that runs past the input or past a buffer gets error bit 4 and keeps what was decoded
// before. All calls share the library's one decoding state under one recursive lock.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "figfields/Brannic.h"
#include "figfields/CodecState.h"

namespace vyd::brannic {

// Room the C exports assume: BR_Encode's output, BR_GetKey's key and length buffers.
inline constexpr size_t kEncodeRoom = 30;
inline constexpr size_t kKeyRoom = 14 * 12;  // the most keys of the longest kind (FIG 0/6)
inline constexpr size_t kLengthRoom = 29;    // the most entries of any extension (FIG 0/7)

// Decodes the FIG in fig[0..size). record, end and count may be null.
BRANNIC_API int32_t Decode(BrDecodedFig* record, const uint8_t* fig, size_t size, const uint8_t** end,
                           uint16_t* count);

// Puts entry (entrySize bytes, at least the entry record of the type and extension its
// first word names) into the state and writes the state's FIG to out[0..capacity).
// 0 and *end after the FIG when a whole FIG was written; 1 and a null *end otherwise.
BRANNIC_API int32_t Encode(const void* entry, size_t entrySize, uint8_t* out, size_t capacity, uint8_t** end);

// Writes the state's FIG as it stands (no entry is put in first).
BRANNIC_API int32_t EncodeState(uint8_t* out, size_t capacity, uint8_t** end);

// The same walks over a decoding state of the caller's own, which the library neither
// shares nor locks: a user that keeps the FIG it decoded last (and may shorten its entry
// lists before it writes the FIG again) holds such a state. refusedFig0: bit e set makes
// FIG 0/e unknown (error bit 2, result 2), as FIG 0/14 and 0/15 are to the library's own
// state. Results as Decode and EncodeState.
BRANNIC_API int32_t DecodeInto(CodecState& state, uint32_t refusedFig0, BrDecodedFig* record, const uint8_t* fig,
                               size_t size, const uint8_t** end, uint16_t* count);
BRANNIC_API int32_t EncodeFrom(CodecState& state, uint32_t refusedFig0, uint8_t* out, size_t capacity,
                               uint8_t** end);

// Decodes the FIG and writes one key per entry; a key or length beyond its buffer stops the
// keys with the result 4 and *count the number of keys written. Without FIG bytes: no keys.
BRANNIC_API int32_t GetKey(const uint8_t* fig, size_t size, const uint8_t** end, uint8_t* keys,
                           size_t keyCapacity, BrDecodedFig* record, uint16_t* count, uint16_t* lengths,
                           size_t lengthCapacity);

// The fields of the FIG last decoded, by their descriptor names.
struct ListedField {
  std::string name;
  int outer = -1;  // element indices of a repeated part, -1 when not repeated
  int inner = -1;
  uint32_t value = 0;
  unsigned bits = 0;
  bool raw = false;  // raw bytes (a label, a data field) instead of a value
  std::vector<uint8_t> bytes;
};

struct ListedEntry {
  int index = 0;
  bool positioned = false;  // an entry of an extension with an entry counter
  uint32_t offset = 0;
  uint32_t length = 0;
  std::vector<ListedField> fields;
};

struct ListedFig {
  std::vector<ListedField> figHeader;
  std::vector<ListedField> typeHeader;
  std::vector<ListedEntry> entries;
};

BRANNIC_API ListedFig ListDecodedFig();

}  // namespace vyd::brannic
