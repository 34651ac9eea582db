#pragma once
// Field descriptors: one per field of a FIG header, type header or entry. Every reference
// into the decoding state is a byte offset into CodecState, so the same constant tables
// serve any instance of the state.
#include <cstddef>
#include <cstdint>

#include "figfields/CodecState.h"

namespace vyd::brannic {

// Called with the field's store after it was read, or before it is written.
using SwitchAction = void (*)(CodecState& state, const uint32_t* store);

// long form = value AND 1; short form = 1 - long form
void FormSwitch(CodecState& state, const uint32_t* store);
// TMId 3 = ((value AND 3) equals 3); TMId not 3 = 1 - that
void TmIdSwitch(CodecState& state, const uint32_t* store);
// P/D 0 = (value not equal 1)
void IdentifierSwitch(CodecState& state, const uint32_t* store);

inline constexpr int32_t kNoReference = -1;

struct FieldDescriptor {
  char name[40];               // the field's label, NUL-padded
  int16_t bits;                // 1 to 24; negative: the width is the word behind widthSource
  int16_t count;               // consecutive values of this field
  int32_t widthSource;         // state offset of a 16-bit width, or kNoReference
  uint32_t conditionWord;      // state offset; present when (word AND mask) is not 0
  uint16_t conditionMask;      // 0xFFFF for unconditional fields
  uint32_t store;              // state offset of the value
  SwitchAction afterRead;
  SwitchAction beforeWrite;
};

struct FieldArray {
  const FieldDescriptor* fields;
  uint16_t count;
};

template <size_t N>
constexpr FieldArray Fields(const FieldDescriptor (&fields)[N]) {
  return {fields, static_cast<uint16_t>(N)};
}

// A repeated part of an entry: its fields' stores are the last element of arrays of
// `slots` words; each element is read there and then copied to its own slot.
struct ElementGroup {
  FieldArray fields;
  uint16_t slots;
};

// One link of a chain of descriptor groups run one after another.
struct DescriptorGroup {
  const FieldDescriptor* fields;
  uint16_t count;
  uint16_t last;          // 1 ends the chain
  int32_t repeatCount;    // state offset of a 16-bit count, or kNoReference
  int32_t rawBuffer;      // state offset, or kNoReference
  uint16_t rawBytes;
  uint16_t stage;         // written to the stage word when the chain ends
};

}  // namespace vyd::brannic
