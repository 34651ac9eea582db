#pragma once
// The generic bit-field reader and writer, and the port through which the FIG walks move
// fields: it reads them from FIG bytes, writes them to FIG bytes or lists them to a
// listener, so that one routine per extension serves decoding, encoding and listing.
// Fields are numbered as in EN 300 401: bit 7 of a byte first, a field running from its
// start bit downwards into the following bytes.
#include <cstddef>
#include <cstdint>

#include "figfields/FieldDescriptor.h"

namespace vyd::brannic {

// A reading position in a bounded input. The bit position may exceed 7 (whole bytes are
// skipped first).
struct BitCursor {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t byte = 0;
  unsigned bit = 0;  // 0 = the most significant bit of data[byte] is the next to read

  void Normalize() {
    byte += bit / 8;
    bit %= 8;
  }
  size_t BitsLeft() const { return byte >= size ? 0 : (size - byte) * 8 - bit; }
  // Reads width bits (0 to 32), most significant first; false when they run past the input.
  bool Take(unsigned width, uint32_t& value);
};

// A writing position in a bounded output.
struct BitSink {
  uint8_t* data = nullptr;
  size_t capacity = 0;
  size_t byte = 0;
  unsigned bit = 0;

  void Normalize() {
    byte += bit / 8;
    bit %= 8;
  }
  // Writes the low width bits of value, most significant first. The bits of the current byte
  // above the bit position are kept; a partly filled byte is stored left-aligned with its
  // unused low bits 0. False when the bits run past the capacity (nothing is written then).
  bool Put(unsigned width, uint32_t value);
  // Bytes touched so far: the whole ones and a partly filled one.
  size_t Used() const { return byte + (bit ? 1 : 0); }
};

// Receives the fields of a listing walk.
class FieldListener {
 public:
  virtual ~FieldListener() = default;
  // outer and inner are the element indices of a repeated part (-1 when not repeated)
  virtual void OnField(const FieldDescriptor& field, int outer, int inner, uint32_t value) = 0;
  virtual void OnRaw(const char* name, const uint8_t* bytes, size_t size) = 0;
};

// The width a descriptor gives in this state (its bits, or the word behind its width source).
unsigned FieldWidth(const CodecState& state, const FieldDescriptor& field);
bool FieldPresent(const CodecState& state, const FieldDescriptor& field);

// Reads the fields of one array in order: a present field is read (count times) into its
// store shifted by storeDelta words, then its after-read action runs. An absent field leaves
// its store unchanged. False when a field runs past the input: that field and the ones after
// it are not read, the cursor stays before it.
bool ReadFields(CodecState& state, const FieldDescriptor* fields, size_t n, BitCursor& in,
                ptrdiff_t storeDelta = 0);
// Reads the whole array `repeat` times; element i of every field goes to store + i words.
bool ReadFieldsRepeated(CodecState& state, const FieldDescriptor* fields, size_t n, uint32_t repeat,
                        BitCursor& in);
// Writes the present fields of one array (before-write action first) from their stores
// shifted by storeDelta words. False when the output is full.
bool WriteFields(CodecState& state, const FieldDescriptor* fields, size_t n, BitSink& out,
                 ptrdiff_t storeDelta = 0);
// Writes the whole array `repeat` times; element i of every field taken from store + i words.
bool WriteFieldsRepeated(CodecState& state, const FieldDescriptor* fields, size_t n, uint32_t repeat,
                         BitSink& out);

enum class Direction : uint8_t { kRead, kWrite, kList };

// One walk's way of moving fields, with the state it works on.
class FieldPort {
 public:
  static FieldPort Reading(CodecState& state, const uint8_t* data, size_t size);
  static FieldPort Writing(CodecState& state, uint8_t* data, size_t capacity);
  static FieldPort Listing(CodecState& state, FieldListener& listener);

  Direction direction() const { return direction_; }
  bool reading() const { return direction_ == Direction::kRead; }
  CodecState& state() { return state_; }
  // True once the input ran out or the output was full; every later move fails.
  bool exhausted() const { return exhausted_; }

  // Moves the fields of one array, stores shifted by storeDelta words.
  bool Move(const FieldArray& fields, ptrdiff_t storeDelta = 0, int outer = -1, int inner = -1);
  // Moves element `index` of a repeated part: reading puts it in the read slots and copies
  // them to slot `index`; writing and listing take it from slot `index`. An index outside
  // the group's slots fails without moving anything.
  bool MoveElement(const ElementGroup& group, size_t index, int outer = -1, int inner = -1);
  // Moves `size` raw bytes between the byte position and a state buffer (at a state offset);
  // reading adds a NUL after them when nul is set (the buffer has room for it).
  bool MoveRaw(uint32_t stateOffset, size_t size, bool nul, const char* name);
  // Reading skips the rest of a partly read byte; writing fills it with padding bits.
  bool Align(const FieldArray& padding);
  // Runs a chain of descriptor groups; when it ends, the stage word takes the first group's
  // stage value.
  bool RunChain(const DescriptorGroup* chain);

  // The reading or writing position.
  size_t byte() const { return direction_ == Direction::kWrite ? out_.byte : in_.byte; }
  unsigned bit() const { return direction_ == Direction::kWrite ? out_.bit : in_.bit; }
  // Reads nothing at or after byte `size` of the input.
  void LimitInput(size_t size) {
    if (size < in_.size) in_.size = size;
  }
  // Moves past a partly read or written byte.
  void SkipPartialByte();
  const BitCursor& input() const { return in_; }
  const BitSink& output() const { return out_; }

 private:
  FieldPort(Direction d, CodecState& s) : direction_(d), state_(s) {}
  bool Fail() {
    exhausted_ = true;
    return false;
  }

  Direction direction_;
  CodecState& state_;
  BitCursor in_;
  BitSink out_;
  FieldListener* listener_ = nullptr;
  bool exhausted_ = false;
};

}  // namespace vyd::brannic
