/*
 * Builds a short byte key for one entry of a decoded FIG. WriteKey puts down the type and
 * extension, has Fig0Record find the words of a FIG 0 entry in the state, and lets the routine of
 * the FIG type append the naming fields through a KeyBuilder. A field that is present in some
 * forms of an entry goes in after the flag that announces it, so keys of different forms do not
 * run together.
 */
#include "figfields/FigKeys.h"

#include "figfields/FigTables.h"

namespace vyd::brannic {

namespace {

// Stops storing at the capacity, so what is written is a prefix of the key and length() tells how
// much fitted. full() turns true when a byte is refused, not when the buffer is filled: a 19-byte
// key in 19 bytes leaves it false.
class KeyBuilder {
 public:
  // A null out counts as capacity 0, so the first byte is refused and nothing is stored through
  // the pointer.
  KeyBuilder(uint8_t* out, size_t capacity) : out_(out), capacity_(out ? capacity : 0) {}
  // "byte": the low 8 bits of the word
  void Byte(uint32_t value) {
    if (length_ >= capacity_) {
      full_ = true;
      return;
    }
    out_[length_++] = static_cast<uint8_t>(value);
  }
  // "word": the whole word, least significant byte first
  void Word(uint32_t value) {
    // 0x0000C221 goes out as 21 C2 00 00. Each byte checks the room by itself, so a full buffer
    // can cut a word in the middle.
    for (int i = 0; i < 4; ++i) Byte(value >> (8 * i));
  }
  bool full() const { return full_; }
  size_t length() const { return length_; }

 private:
  uint8_t* out_;
  size_t capacity_;
  size_t length_ = 0;
  bool full_ = false;
};

inline bool Set(uint32_t flag) { return (flag & 1) != 0; }

// Null means the entry has no fields to add, and WriteKey then ends with the type and extension
// alone. The index is held against the size of the array, not the entry counter, so the caller
// keeps it below the number of entries.
const uint32_t* Fig0Record(const CodecState& s, unsigned ext, uint32_t index) {
  if (ext == 13) {
    // decoded into the state without a row of its own
    if (index >= s.fig0_13.kMax) return nullptr;
    return s.fig0_13.entries[index];
  }
  const FigRow& row = Row(0, ext);
  if (!row.present || row.storage == kNoReference) return nullptr;
  if (row.counter == kNoReference) {
    // An extension decoded as one record has entry 0 and no other.
    if (index != 0) return nullptr;
    return &StateWord(s, static_cast<uint32_t>(row.storage));
  }
  if (index >= row.maxEntries) return nullptr;
  return &StateWord(s, static_cast<uint32_t>(row.storage) + index * row.recordBytes);
}

// The longest key is that of extension 26 with w[5] set: 2 + 4 + 1 + 4 + 4 + 4 = 19 bytes, which
// is kMaxKeyLength. A field added here may have to raise that constant.
void Fig0Key(const CodecState& s, unsigned ext, const uint32_t* w, KeyBuilder& k) {
  uint32_t pd = s.fig0Header[2] & 1;
  uint32_t oe = s.fig0Header[1] & 1;
  switch (ext) {
    case 5:
      k.Byte(w[2]);
      if (!Set(w[2])) {
        k.Byte(w[3]);
        k.Word(w[4]);
      } else {
        k.Word(w[7]);
      }
      break;
    case 6:
      k.Byte(pd);
      k.Byte(w[2]);
      k.Word(w[6]);
      k.Byte(w[5]);
      k.Byte(w[4]);
      if (Set(w[2])) {
        k.Byte(w[8]);
        k.Byte(w[9]);
      }
      break;
    case 11:
      k.Word(w[4]);
      k.Word(w[5]);
      break;
    case 12:
      k.Byte(oe);
      k.Byte(w[1]);
      if (oe) k.Word(w[0]);
      if (Set(w[1])) k.Word(w[5]);
      break;
    case 13:
      k.Byte(pd);
      k.Word(w[3]);
      k.Word(w[4]);
      break;
    case 16:
      k.Byte(oe);
      k.Word(w[2]);
      k.Word(w[3]);
      break;
    case 17:
      k.Byte(oe);
      k.Word(w[2]);
      k.Byte(w[3]);
      break;
    case 18:
    case 25:
    case 27:
      k.Word(w[2]);
      break;
    case 19:
      k.Byte(w[5]);
      k.Word(w[2]);
      k.Word(w[6]);
      if (Set(w[5])) k.Word(w[8]);
      break;
    case 20:
      k.Byte(w[2]);
      k.Byte(w[3]);
      k.Byte(w[15]);
      k.Word(Set(w[2]) ? w[9] : w[4]);
      if (Set(w[15])) {
        k.Word(w[22]);
        k.Word(w[23]);
      }
      break;
    case 21:
      k.Word(w[2]);
      k.Word(w[3]);
      k.Byte(w[12]);  // the "R&M" of the first frequency list
      break;
    case 22:
      k.Byte(w[2]);
      k.Word(w[3]);
      break;
    case 23:
    case 24:
      k.Byte(pd);
      if (pd) k.Word(w[2]);
      k.Word(w[3]);
      break;
    case 26:
      k.Word(w[2]);
      k.Byte(w[5]);
      k.Word(w[7]);
      k.Word(w[8]);
      if (Set(w[5])) k.Word(w[10]);
      break;
    case 28:
      k.Word(w[2]);
      k.Word(w[6]);
      k.Word(w[5]);
      break;
    default:
      break;  // the key is the type and extension
  }
}

void Fig1Key(const CodecState& s, unsigned ext, KeyBuilder& k) {
  uint32_t oe = s.fig1Header[1] & 1;
  switch (ext) {
    case 0:
      k.Byte(oe);
      k.Word(s.fig1_0[0]);
      break;
    case 1:
      k.Byte(oe);
      k.Word(s.fig1_1[0]);
      break;
    case 2: {
      const uint32_t* w = s.fig1_2;
      k.Byte(w[1]);
      k.Byte(w[0]);
      k.Byte(w[3]);
      k.Byte(w[2]);
      if (Set(w[0])) {
        k.Byte(w[11]);
        k.Byte(w[10]);
      }
      if (Set(w[1])) k.Byte(w[4]);
      break;
    }
    case 3:
      k.Byte(s.fig1_3[1]);
      break;
    case 4: {
      const uint32_t* w = s.fig1_4;
      k.Byte(oe);
      k.Byte(w[0]);
      k.Byte(w[2]);
      if (Set(w[0])) k.Byte(w[3]);
      k.Word(w[4]);
      break;
    }
    case 5:
      k.Byte(oe);
      k.Word(s.fig1_5[0]);
      k.Word(s.fig1_5[1]);
      break;
    default:
      break;
  }
}

void Fig5Key(const CodecState& s, unsigned ext, KeyBuilder& k) {
  if (ext != 0) return;
  k.Byte(s.fig5Header[0]);
  if (Set(s.fig5Header[0])) {
    k.Byte(s.fig5_0[8]);
    k.Word(s.fig5_0[9]);
    k.Word(s.fig5_0[19]);
    k.Word(s.fig5_0[20]);
  }
}

}  // namespace

// Room for the first two bytes is checked before the type, so a buffer that is too small gives
// kNoRoom even for a type without keys.
KeyResult WriteKey(const CodecState& s, uint32_t index, uint8_t* out, size_t capacity) {
  KeyBuilder k(out, capacity);
  unsigned type = s.figType & 7;
  unsigned ext = 0;
  switch (type) {
    case 0: ext = s.fig0Header[3] & 31; break;
    case 1: ext = s.fig1Header[2] & 7; break;
    case 5: ext = s.fig5Header[3] & 7; break;
    case 6: ext = s.fig6Header[1]; break;
    default: break;
  }
  k.Byte(type);
  k.Byte(ext);
  if (k.full()) return {KeyStatus::kNoRoom, k.length()};
  switch (type) {
    case 0: {
      const uint32_t* record = Fig0Record(s, ext, index);
      if (record) Fig0Key(s, ext, record, k);
      break;
    }
    case 1: Fig1Key(s, ext, k); break;
    case 5: Fig5Key(s, ext, k); break;
    default: return {KeyStatus::kUnknownType, k.length()};
  }
  if (k.full()) return {KeyStatus::kNoRoom, k.length()};
  return {KeyStatus::kDone, k.length()};
}

}  // namespace vyd::brannic
