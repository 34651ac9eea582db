/*
 * Moves bit fields between FIG bytes and the 32-bit words of a CodecState, as descriptor tables
 * direct. A FieldPort is made for one direction, and its Move hands an array of descriptors to
 * ReadFields, WriteFields or the listener. The state steers the walk besides holding the values: a
 * word set by one field can decide whether a later one is present or how wide it is, so the order
 * of descriptors matters. The first failed move marks the port exhausted, and later moves then
 * fail at once.
 */
#include "figfields/FieldPort.h"

#include <algorithm>
#include <cstring>

namespace vyd::brannic {

void FormSwitch(CodecState& s, const uint32_t* store) {
  // The two words are always opposite, so fields conditioned on one of them exclude those
  // conditioned on the other.
  s.longForm = *store & 1;
  s.shortForm = 1 - s.longForm;
}

void TmIdSwitch(CodecState& s, const uint32_t* store) {
  s.tmId3 = (*store & 3) == 3 ? 1 : 0;
  s.tmIdNot3 = 1 - s.tmId3;
}

void IdentifierSwitch(CodecState& s, const uint32_t* store) { s.pd0 = *store != 1 ? 1 : 0; }

bool BitCursor::Take(unsigned width, uint32_t& value) {
  Normalize();
  // Checked before any bit is consumed, so a failed read leaves the position and the caller's
  // value as they were.
  if (width > 32 || width > BitsLeft()) return false;
  uint32_t v = 0;
  while (width > 0) {
    unsigned avail = 8 - bit;
    unsigned take = std::min(avail, width);
    // Five bits from bit 6 of the bytes 03 E0: the first round takes 2 bits (3), the second takes
    // 3 bits (7), and v becomes 3 << 3 | 7 = 31.
    uint32_t chunk = (static_cast<uint32_t>(data[byte]) >> (avail - take)) & ((1u << take) - 1);
    v = (v << take) | chunk;
    bit += take;
    width -= take;
    if (bit == 8) {
      bit = 0;
      ++byte;
    }
  }
  value = v;
  return true;
}

bool BitSink::Put(unsigned width, uint32_t value) {
  Normalize();
  if (width > 32) return false;
  if (width == 0) return true;
  size_t endBit = byte * 8 + bit + width;
  // Rounds up to whole bytes: 5 bits from bit 6 of byte 0 end at bit 11 and need a capacity of 2.
  if ((endBit + 7) / 8 > capacity) return false;
  while (width > 0) {
    unsigned avail = 8 - bit;
    unsigned take = std::min(avail, width);
    uint32_t chunk = (value >> (width - take)) & ((1u << take) - 1);
    // At bit 3 the mask is E0, which keeps the three bits already written. At bit 0 the old byte
    // is dropped, so the output buffer need not be cleared beforehand.
    uint8_t keep = bit ? static_cast<uint8_t>(data[byte] & (0xFF << avail)) : 0;
    data[byte] = static_cast<uint8_t>(keep | (chunk << (avail - take)));
    bit += take;
    width -= take;
    if (bit == 8) {
      bit = 0;
      ++byte;
    }
  }
  return true;
}

unsigned FieldWidth(const CodecState& s, const FieldDescriptor& f) {
  if (f.bits >= 0) return static_cast<unsigned>(f.bits);
  if (f.widthSource == kNoReference) return 0;
  // A width above 32 taken from the state is refused later by Take or Put.
  return StateWord(s, static_cast<uint32_t>(f.widthSource)) & 0xFFFF;
}

bool FieldPresent(const CodecState& s, const FieldDescriptor& f) {
  return (StateWord(s, f.conditionWord) & f.conditionMask) != 0;
}

namespace {

// The store of value k of a field, shifted by delta words; null outside the state.
uint32_t* StoreOf(CodecState& s, const FieldDescriptor& f, ptrdiff_t delta, int k) {
  // delta and k count words, the store counts bytes. delta may be negative, hence the signed sum
  // and the check at both ends.
  ptrdiff_t offset = static_cast<ptrdiff_t>(f.store) + 4 * (delta + k);
  if (offset < 0 || static_cast<size_t>(offset) + 4 > sizeof(CodecState)) return nullptr;
  return &StateWord(s, static_cast<uint32_t>(offset));
}

}  // namespace

bool ReadFields(CodecState& s, const FieldDescriptor* fields, size_t n, BitCursor& in, ptrdiff_t delta) {
  in.Normalize();
  for (size_t i = 0; i < n; ++i) {
    const FieldDescriptor& f = fields[i];
    // Tested as each field's turn comes, so it sees the switch words that earlier fields of the
    // same array have just set.
    if (!FieldPresent(s, f)) continue;
    unsigned width = FieldWidth(s, f);
    for (int k = 0; k < f.count; ++k) {
      uint32_t* store = StoreOf(s, f, delta, k);
      uint32_t value = 0;
      if (!store || !in.Take(width, value)) return false;
      *store = value;
      if (f.afterRead) f.afterRead(s, store);
    }
  }
  return true;
}

bool ReadFieldsRepeated(CodecState& s, const FieldDescriptor* fields, size_t n, uint32_t repeat,
                        BitCursor& in) {
  for (uint32_t i = 0; i < repeat; ++i) {
    if (!ReadFields(s, fields, n, in, static_cast<ptrdiff_t>(i))) return false;
  }
  return true;
}

bool WriteFields(CodecState& s, const FieldDescriptor* fields, size_t n, BitSink& out, ptrdiff_t delta) {
  out.Normalize();
  for (size_t i = 0; i < n; ++i) {
    const FieldDescriptor& f = fields[i];
    if (!FieldPresent(s, f)) continue;
    for (int k = 0; k < f.count; ++k) {
      uint32_t* store = StoreOf(s, f, delta, k);
      if (!store) return false;
      if (f.beforeWrite) f.beforeWrite(s, store);
      // The width is looked up after the before-write action, which may have changed the state.
      if (!out.Put(FieldWidth(s, f), *store)) return false;
    }
  }
  return true;
}

bool WriteFieldsRepeated(CodecState& s, const FieldDescriptor* fields, size_t n, uint32_t repeat,
                         BitSink& out) {
  for (uint32_t i = 0; i < repeat; ++i) {
    if (!WriteFields(s, fields, n, out, static_cast<ptrdiff_t>(i))) return false;
  }
  return true;
}

FieldPort FieldPort::Reading(CodecState& state, const uint8_t* data, size_t size) {
  FieldPort p(Direction::kRead, state);
  p.in_.data = data;
  p.in_.size = data ? size : 0;
  return p;
}

FieldPort FieldPort::Writing(CodecState& state, uint8_t* data, size_t capacity) {
  FieldPort p(Direction::kWrite, state);
  p.out_.data = data;
  p.out_.capacity = data ? capacity : 0;
  return p;
}

FieldPort FieldPort::Listing(CodecState& state, FieldListener& listener) {
  FieldPort p(Direction::kList, state);
  p.listener_ = &listener;
  return p;
}

bool FieldPort::Move(const FieldArray& a, ptrdiff_t delta, int outer, int inner) {
  if (exhausted_) return false;
  switch (direction_) {
    case Direction::kRead:
      return ReadFields(state_, a.fields, a.count, in_, delta) || Fail();
    case Direction::kWrite:
      return WriteFields(state_, a.fields, a.count, out_, delta) || Fail();
    case Direction::kList:
      for (size_t i = 0; i < a.count; ++i) {
        const FieldDescriptor& f = a.fields[i];
        if (!FieldPresent(state_, f)) continue;
        for (int k = 0; k < f.count; ++k) {
          uint32_t* store = StoreOf(state_, f, delta, k);
          if (!store) return Fail();
          // Runs the same action as writing does, so the listing shows the fields that encoding
          // would write.
          if (f.beforeWrite) f.beforeWrite(state_, store);
          listener_->OnField(f, outer, inner, *store);
        }
      }
      return true;
  }
  return false;
}

bool FieldPort::MoveElement(const ElementGroup& g, size_t index, int outer, int inner) {
  if (exhausted_) return false;
  if (g.slots == 0 || index >= g.slots) return Fail();
  ptrdiff_t last = static_cast<ptrdiff_t>(g.slots) - 1;
  // Descriptors name the last slot, so the shift is zero or negative: with 4 slots, index 1 gives
  // 1 - 3 = -2 words.
  ptrdiff_t toSlot = static_cast<ptrdiff_t>(index) - last;
  if (direction_ != Direction::kRead) return Move(g.fields, toSlot, outer, inner);
  // Each element passes through the last slot on its way to its own. Read elements in ascending
  // order, or a lower index overwrites a finished last element.
  if (!Move(g.fields)) return false;
  for (size_t i = 0; i < g.fields.count; ++i) {
    const FieldDescriptor& f = g.fields.fields[i];
    uint32_t* slot = StoreOf(state_, f, toSlot, 0);
    if (!slot) return Fail();
    *slot = StateWord(state_, f.store);
  }
  return true;
}

bool FieldPort::MoveRaw(uint32_t stateOffset, size_t size, bool nul, const char* name) {
  if (exhausted_) return false;
  if (stateOffset + size + (nul ? 1 : 0) > sizeof(CodecState)) return Fail();
  uint8_t* buffer = StateBytes(state_, stateOffset);
  switch (direction_) {
    case Direction::kRead:
      in_.Normalize();
      // The first test keeps the subtraction from wrapping around when the position is already
      // past the end.
      if (in_.byte > in_.size || size > in_.size - in_.byte) return Fail();
      if (size) std::memcpy(buffer, in_.data + in_.byte, size);
      if (nul) buffer[size] = 0;
      in_.byte += size;
      // Raw bytes start at the current byte whatever the bit position, so a partly read byte must
      // be skipped or aligned before this call.
      in_.bit = 0;
      return true;
    case Direction::kWrite:
      out_.Normalize();
      if (out_.byte > out_.capacity || size > out_.capacity - out_.byte) return Fail();
      if (size) std::memcpy(out_.data + out_.byte, buffer, size);
      out_.byte += size;
      out_.bit = 0;
      return true;
    case Direction::kList:
      listener_->OnRaw(name, buffer, size);
      return true;
  }
  return false;
}

bool FieldPort::Align(const FieldArray& padding) {
  if (exhausted_) return false;
  switch (direction_) {
    case Direction::kRead:
      SkipPartialByte();
      return true;
    case Direction::kWrite:
      out_.Normalize();
      // The padding must be present and its bits must land on the byte boundary, or the loop does
      // not end there. After 5 bits, a one-bit padding field is moved three times.
      while (out_.bit != 0) {
        if (!Move(padding)) return false;
        out_.Normalize();
      }
      return true;
    case Direction::kList:
      return true;
  }
  return false;
}

bool FieldPort::RunChain(const DescriptorGroup* chain) {
  for (const DescriptorGroup* g = chain;; ++g) {
    FieldArray a{g->fields, g->count};
    if (g->repeatCount != kNoReference) {
      // Fetched when the group is reached, so an earlier group of the chain can supply the count.
      // With 0 no fields move, but the group's raw bytes still do.
      uint32_t n = StateWord(state_, static_cast<uint32_t>(g->repeatCount)) & 0xFFFF;
      for (uint32_t i = 0; i < n; ++i) {
        if (!Move(a, static_cast<ptrdiff_t>(i), static_cast<int>(i))) return false;
      }
    } else if (!Move(a)) {
      return false;
    }
    if (g->rawBuffer != kNoReference &&
        !MoveRaw(static_cast<uint32_t>(g->rawBuffer), g->rawBytes, direction_ == Direction::kRead, "label")) {
      return false;
    }
    if (g->last) break;
  }
  // Reached only when the whole chain has moved; after a failure the stage word still shows the
  // last stage completed.
  state_.stage = chain[0].stage;
  return true;
}

void FieldPort::SkipPartialByte() {
  if (direction_ == Direction::kWrite) {
    out_.Normalize();
    // Put has already left the unused low bits 0, so stepping over them needs no write.
    if (out_.bit) {
      ++out_.byte;
      out_.bit = 0;
    }
  } else {
    in_.Normalize();
    if (in_.bit) {
      ++in_.byte;
      in_.bit = 0;
    }
  }
}

}  // namespace vyd::brannic
