/*
 * Moves a FIG between its bytes and the decoding state, and lists a state to a listener.
 * DecodeFig, EncodeFig and ListFig each open a FieldPort for their direction and run the same
 * transfer routines over it. For FIG 0, kFig0Dispatch pairs a transfer, which works on the
 * current-entry block, with a rule that computes the length from the record. Counted entries pass
 * through that block one at a time, to or from the entry array. Failures gather as bits in
 * s.errors, and s.stage records how far the walk got.
 */
#include "figfields/FigWalk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "figfields/Brannic.h"
#include "figfields/FigFields.h"

namespace vyd::brannic {

namespace {

using namespace fields;

// The width must stay below 32, as shifting 1u by 32 is undefined. Counts are masked at each use
// because a state about to be encoded may hold larger words: 29 read as a 4-bit count is 13.
inline uint32_t Bits(uint32_t value, unsigned width) { return value & ((1u << width) - 1); }
inline uint32_t Flag(uint32_t value) { return value & 1; }
inline uint32_t PdFlag(const CodecState& s) { return Flag(s.fig0Header[2]); }

// How one entry's transfer ended.
enum class EntryResult : uint8_t {
  kDone,  // every field moved
  kStop,  // the entry is dropped and the entry loop stops (its error bit is set, or the
          // input ran out / the output is full: the port is exhausted)
  kEnd,   // a count out of range: the walk ends with stage 32
};

// Leaves the calling transfer as soon as a move fails, so fields after it are not touched. It
// expands to a bare if, and an else written after it would attach to that if.
#define BR_MOVE(expr) \
  if (!(expr)) return EntryResult::kStop

// For a count or list that would overrun its slots. The port is not exhausted by this, so
// DecodeCounted drops the entry but keeps the ones before it, while EncodeCounted fails.
EntryResult Bound(CodecState& s) {
  s.errors |= BR_ERR_LENGTH;
  return EntryResult::kStop;
}

// Decoding has chains of its own; the other directions share the encode chains.
const ChainSet& Chains(const FieldPort& p) { return p.reading() ? kDecodeChains : kEncodeChains; }
uint32_t DataStage(const FieldPort& p) { return p.reading() ? 4 : 64; }

EntryResult Plain(FieldPort& p, const FieldArray& a) {
  BR_MOVE(p.Move(a));
  return EntryResult::kDone;
}

// ---- entries of the FIG 0 extensions with an entry counter ----

EntryResult Entry0_1(FieldPort& p) { return Plain(p, Fields(kFig0_1)); }

// The count can be read once the head has moved, since decoding fills w[6] there. A 4-bit count
// reaches 15, so 13 to 15 are refused before a component is moved.
EntryResult Entry0_2(FieldPort& p) {
  CodecState& s = p.state();
  BR_MOVE(p.Move(Fields(kFig0_2)));
  uint32_t n = Bits(s.fig0_2.current[6], 4);
  if (n > 12) {
    s.errors |= BR_ERR_TOO_MANY_COMPONENTS;
    return EntryResult::kStop;
  }
  for (uint32_t i = 0; i < n; ++i) BR_MOVE(p.MoveElement(kFig0_2Components, i, static_cast<int>(i)));
  return EntryResult::kDone;
}

EntryResult Entry0_3(FieldPort& p) { return Plain(p, Fields(kFig0_3)); }
EntryResult Entry0_4(FieldPort& p) { return Plain(p, Fields(kFig0_4)); }
EntryResult Entry0_5(FieldPort& p) { return Plain(p, Fields(kFig0_5)); }

// The entry ends after the head unless w[2] is set. The three count limits each fill 27 bytes by
// Length0_6: 3 + 6 * 4, 3 + 8 * 3 and 3 + 12 * 2. A count of 0 or above the limit ends the whole
// walk with stage 32, not just this entry.
EntryResult Entry0_6(FieldPort& p) {
  CodecState& s = p.state();
  uint32_t* w = s.fig0_6.current;
  BR_MOVE(p.Move(Fields(kFig0_6)));
  if (!Flag(w[2])) return EntryResult::kDone;
  BR_MOVE(p.Move(Fields(kFig0_6IdList)));
  uint32_t n = Bits(w[11], 4);
  bool pd = PdFlag(s) != 0;
  uint32_t max = pd ? 6 : Flag(w[5]) ? 8 : 12;
  if (n < 1 || n > max) return EntryResult::kEnd;
  const ElementGroup& ids = pd ? kFig0_6Ids32 : kFig0_6Ids16;
  for (uint32_t i = 0; i < n; ++i) BR_MOVE(p.MoveElement(ids, i, static_cast<int>(i)));
  return EntryResult::kDone;
}

EntryResult Entry0_7(FieldPort& p) {
  CodecState& s = p.state();
  BR_MOVE(p.Move(Fields(kFig0_7)));
  uint32_t n = Bits(s.fig0_7.current[4], 4);
  // Of the 4-bit counts this refuses 15 alone, and like FIG 0/6 it ends the walk instead of
  // dropping the entry.
  if (n > 14) return EntryResult::kEnd;
  for (uint32_t i = 0; i < n; ++i) BR_MOVE(p.MoveElement(kFig0_7Components, i, static_cast<int>(i)));
  return EntryResult::kDone;
}

EntryResult Entry0_8(FieldPort& p) { return Plain(p, Fields(kFig0_8)); }

// s.shortForm decides here whether TII lists follow, while Length0_11 goes by the low bit of w[2].
// The two must agree, or the next entry's offset would not match the bytes moved.
EntryResult Entry0_11(FieldPort& p) {
  CodecState& s = p.state();
  uint32_t* w = s.fig0_11.current;
  BR_MOVE(p.Move(Fields(kFig0_11)));
  if (!s.shortForm) return EntryResult::kDone;
  uint32_t lengthTii = Bits(w[7], 5);
  uint32_t sum = 0;
  // lengthTii is in bytes and each list uses up its sub-identifier bytes plus 2. With lengthTii 9,
  // lists of 3 and 2 bytes give 5 + 4 = 9 and the loop ends after two.
  for (uint32_t j = 0; sum < lengthTii; ++j) {
    if (j == kFig0_11TiiLists.slots) return Bound(s);
    BR_MOVE(p.MoveElement(kFig0_11TiiLists, j, static_cast<int>(j)));
    uint32_t lengthSubId = Bits(w[38 + j], 5);
    // Whole 5-bit identifiers in the given bytes: 5 bytes hold 8, and 3 bytes hold 24 / 5 = 4 with
    // 4 bits over.
    uint32_t ids = lengthSubId * 8 / 5;
    // Each list owns 24 slots, at 24 * j. A length of 15 gives exactly 24 identifiers; 16 gives
    // 25, which would run into the next list.
    if (ids > 24) return Bound(s);
    for (uint32_t k = 0; k < ids; ++k) {
      BR_MOVE(p.MoveElement(kFig0_11SubIds, 24 * j + k, static_cast<int>(j), static_cast<int>(k)));
    }
    // The next list starts on a byte boundary, so the bits left over by the 5-bit identifiers must
    // be passed first.
    BR_MOVE(p.Align(Fields(kFig0_11Padding)));
    sum += lengthSubId + 2;
  }
  return EntryResult::kDone;
}

EntryResult Entry0_13(FieldPort& p) {
  CodecState& s = p.state();
  uint32_t* w = s.fig0_13.current;
  BR_MOVE(p.Move(Fields(kFig0_13)));
  uint32_t n = Bits(w[5], 4);
  // The 4-bit count can exceed the slots of the record, so it is checked before the first element
  // moves.
  if (n > kFig0_13Applications.slots) return Bound(s);
  for (uint32_t i = 0; i < n; ++i) {
    BR_MOVE(p.MoveElement(kFig0_13Applications, i, static_cast<int>(i)));
    uint32_t length = Bits(w[19 + i], 5);
    if (length >= 24) {
      // neither copied nor skipped
      s.errors |= BR_ERR_LENGTH;
      continue;
    }
    // Each application has a 24-byte buffer, the first at word 32. The thirteenth ends at 128 + 13
    // * 24 = 440 bytes, the size of the record.
    BR_MOVE(p.MoveRaw(BR_W(fig0_13.current, 32) + 24 * i, length, false, "application data"));
  }
  return EntryResult::kDone;
}

EntryResult Entry0_16(FieldPort& p) { return Plain(p, Fields(kFig0_16)); }
EntryResult Entry0_17(FieldPort& p) { return Plain(p, Fields(kFig0_17)); }

// Moves a head and then as many elements as it announces. count must be a reference: the arguments
// are bound before the head moves, and when decoding, the count arrives in the state with that
// move. A copy would hold the previous entry's value.
EntryResult Repeated(FieldPort& p, const FieldArray& head, const uint32_t& count, unsigned width,
                     const ElementGroup& group) {
  BR_MOVE(p.Move(head));
  uint32_t n = Bits(count, width);
  if (n > group.slots) return Bound(p.state());
  for (uint32_t i = 0; i < n; ++i) BR_MOVE(p.MoveElement(group, i, static_cast<int>(i)));
  return EntryResult::kDone;
}

EntryResult Entry0_18(FieldPort& p) {
  return Repeated(p, Fields(kFig0_18), p.state().fig0_18.current[5], 5, kFig0_18Clusters);
}
EntryResult Entry0_19(FieldPort& p) { return Plain(p, Fields(kFig0_19)); }
EntryResult Entry0_20(FieldPort& p) { return Plain(p, Fields(kFig0_20)); }

// Walks frequency lists until their sizes, 3 bytes of head plus lfl each, reach lengthFi. Lists
// with lfl 6 and 3 give 9 + 6 = 15.
EntryResult Entry0_21(FieldPort& p) {
  CodecState& s = p.state();
  uint32_t* w = s.fig0_21.current;
  BR_MOVE(p.Move(Fields(kFig0_21)));
  uint32_t lengthFi = Bits(w[4], 5);
  uint32_t sum = 0;
  for (uint32_t j = 0; sum < lengthFi; ++j) {
    if (j == kFig0_21Lists.slots) return Bound(s);
    BR_MOVE(p.MoveElement(kFig0_21Lists, j, static_cast<int>(j)));
    uint32_t rm = Bits(w[12 + j], 4);
    uint32_t lfl = Bits(w[26 + j], 3);
    // For a value of rm that none of the branches takes, n stays 0 and the null group is not
    // dereferenced. A new branch must set both.
    const ElementGroup* group = nullptr;
    uint32_t n = 0;
    if (rm == 0 || rm == 1) {
      group = &kFig0_21Frequencies24;
      n = lfl / 3;
    } else if (rm >= 8 && rm <= 10) {
      group = &kFig0_21Frequencies8;
      n = lfl;
    } else if (rm == 12) {
      group = &kFig0_21Frequencies16;
      n = lfl / 2;
    }
    for (uint32_t k = 0; k < n; ++k) {
      // lfl has 3 bits, so a list has at most 7 frequencies and seven slots per list are enough
      // even at one byte each.
      BR_MOVE(p.MoveElement(*group, 7 * j + k, static_cast<int>(j), static_cast<int>(k)));
    }
    sum += lfl + 3;
  }
  return EntryResult::kDone;
}

EntryResult Entry0_22(FieldPort& p) {
  CodecState& s = p.state();
  BR_MOVE(p.Move(Fields(kFig0_22)));
  // As in FIG 0/11, the form flag of the state selects the list here, while Length0_22 reads w[2]
  // of the record.
  if (!s.longForm) return EntryResult::kDone;
  uint32_t n = Bits(s.fig0_22.current[9], 3);
  if (n > kFig0_22SubIds.slots) return Bound(s);
  for (uint32_t i = 0; i < n; ++i) BR_MOVE(p.MoveElement(kFig0_22SubIds, i, static_cast<int>(i)));
  return EntryResult::kDone;
}

EntryResult Entry0_23(FieldPort& p) { return Plain(p, Fields(kFig0_23)); }
EntryResult Entry0_24(FieldPort& p) {
  return Repeated(p, Fields(kFig0_24), p.state().fig0_24.current[6], 4, kFig0_24EIds);
}
EntryResult Entry0_25(FieldPort& p) {
  return Repeated(p, Fields(kFig0_25), p.state().fig0_25.current[5], 4, kFig0_25EIds);
}
EntryResult Entry0_26(FieldPort& p) { return Plain(p, Fields(kFig0_26)); }
EntryResult Entry0_27(FieldPort& p) {
  return Repeated(p, Fields(kFig0_27), p.state().fig0_27.current[4], 4, kFig0_27Pis);
}
EntryResult Entry0_28(FieldPort& p) { return Plain(p, Fields(kFig0_28)); }

// ---- entry lengths in bytes ----

uint32_t Length0_1(const CodecState&, const uint32_t* w) { return Flag(w[4]) ? 4 : 3; }
// These rules must give the bytes the matching transfer moves, as the offset of the next entry is
// built from them. Here two components give 2 * 2 + 3 = 7 bytes, or 9 with the PD flag, which
// counts like one more pair of bytes.
uint32_t Length0_2(const CodecState& s, const uint32_t* w) { return 2 * (Bits(w[6], 4) + PdFlag(s)) + 3; }
uint32_t Length0_3(const CodecState&, const uint32_t* w) { return Flag(w[4]) ? 7 : 5; }
uint32_t Length0_4(const CodecState&, const uint32_t*) { return 3; }
uint32_t Length0_5(const CodecState&, const uint32_t* w) { return Flag(w[2]) ? 3 : 2; }
// The PD flag is tested before w[5], in the same order as the limit in Entry0_6. Three identifiers
// take 15, 12 or 9 bytes.
uint32_t Length0_6(const CodecState& s, const uint32_t* w) {
  if (!Flag(w[2])) return 2;
  uint32_t perId = PdFlag(s) ? 4 : Flag(w[5]) ? 3 : 2;
  return 3 + Bits(w[11], 4) * perId;
}
// Four components take 4 * 3 + 1 = 13 bytes when w[3] is 3, and 9 otherwise.
uint32_t Length0_7(const CodecState&, const uint32_t* w) {
  return Bits(w[4], 4) * (Bits(w[3], 2) == 3 ? 3 : 2) + 1;
}
uint32_t Length0_8(const CodecState& s, const uint32_t* w) {
  return (PdFlag(s) ? 4 : 2) + 1 + (Flag(w[7]) ? 2 : 1) + Flag(w[4]);
}
// Adds up the lists again as Entry0_11 did, so a last list that passes lengthTii is counted in
// full. The bound of 10 keeps the reads within the length words even for a record that did not
// come from decoding.
uint32_t Length0_11(const CodecState&, const uint32_t* w) {
  // by the form the GATy selects: coordinates (odd) or TII lists (even)
  if (Flag(Bits(w[2], 4))) return 9;
  uint32_t lengthTii = Bits(w[7], 5);
  uint32_t sum = 0;
  for (uint32_t j = 0; j < 10 && sum < lengthTii; ++j) sum += Bits(w[38 + j], 5) + 2;
  return 3 + sum;
}
// The count is cut to 13, the number of application buffers, so that a record filled by a caller
// cannot lead the loop past the length words.
uint32_t Length0_13(const CodecState& s, const uint32_t* w) {
  uint32_t length = (PdFlag(s) ? 4 : 2) + 1;
  uint32_t n = std::min<uint32_t>(Bits(w[5], 4), 13);
  for (uint32_t i = 0; i < n; ++i) length += 2 + Bits(w[19 + i], 5);
  return length;
}
uint32_t Length0_16(const CodecState&, const uint32_t* w) { return Flag(w[7]) ? 9 : 5; }
uint32_t Length0_17(const CodecState&, const uint32_t* w) {
  return 4 + Flag(w[5]) + Flag(w[6]) + Bits(w[8], 2);
}
uint32_t Length0_18(const CodecState&, const uint32_t* w) { return 5 + Bits(w[5], 5); }
uint32_t Length0_19(const CodecState&, const uint32_t* w) { return Flag(w[5]) ? 5 : 4; }
// Each optional part adds its bytes: from 2 + 2 = 4 with no flag set to 5 + 4 + 4 + 2 = 15 with
// all three.
uint32_t Length0_20(const CodecState&, const uint32_t* w) {
  return (Flag(w[2]) ? 5 : 2) + (Flag(w[13]) ? 4 : 0) + (Flag(w[15]) ? 4 : 0) + 2;
}
uint32_t Length0_21(const CodecState&, const uint32_t* w) { return Bits(w[4], 5) + 2; }
// The long form takes 6 bytes per sub-identifier and 2 more, so three give 20; the short form is
// fixed at 6.
uint32_t Length0_22(const CodecState&, const uint32_t* w) { return Flag(w[2]) ? 6 * Bits(w[9], 3) + 2 : 6; }
uint32_t Length0_23(const CodecState& s, const uint32_t*) { return PdFlag(s) ? 6 : 4; }
// With the PD flag and three identifiers this is 4 + 6 + 1 = 11 bytes.
uint32_t Length0_24(const CodecState& s, const uint32_t* w) {
  return (PdFlag(s) ? 4 : 2) + 2 * Bits(w[6], 4) + 1;
}
uint32_t Length0_25(const CodecState&, const uint32_t* w) { return 2 * Bits(w[5], 4) + 5; }
uint32_t Length0_26(const CodecState&, const uint32_t* w) { return 7 + Flag(w[5]); }
uint32_t Length0_27(const CodecState&, const uint32_t* w) { return 2 * Bits(w[4], 4) + 3; }
uint32_t Length0_28(const CodecState&, const uint32_t*) { return 4; }

// ---- FIG 0 extensions decoded as one record ----

EntryResult Single0_0(FieldPort& p) {
  BR_MOVE(p.RunChain(Chains(p).fig0_0));
  return EntryResult::kDone;
}

// The record has no count of sub-fields, so s.length decides how many are moved, in encoding and
// listing too. If EncodeFig has to compute the Length, Size0_9 leads to 4 and just the head is
// written.
EntryResult Single0_9(FieldPort& p) {
  CodecState& s = p.state();
  uint32_t* w = s.fig0_9;
  BR_MOVE(p.Move(Fields(kFig0_9)));
  // Bytes after the type header. All callers turn away Length 0 first, so this does not wrap.
  uint32_t last = s.length - 1;
  if (!Flag(w[0]) || last == 3) return EntryResult::kDone;
  bool pd = PdFlag(s) != 0;
  // Starts at the 3 bytes of the head and grows by each sub-field. With the PD flag clear and
  // three services it adds 2 * 3 + 2 = 8, so a Length of 12 (last = 11) holds one such sub-field.
  uint32_t running = 3;
  for (uint32_t j = 0; running < last; ++j) {
    // Leaves the loop with the error bit set but still counts as done, so the eight sub-fields
    // already moved stand.
    if (j == 8) {
      s.errors |= BR_ERR_TOO_MANY_ENTRIES;
      break;
    }
    BR_MOVE(p.MoveElement(kFig0_9SubFields, j, static_cast<int>(j)));
    uint32_t services = Bits(w[5 + j], 2);
    if (services < 1 || services > 3) return EntryResult::kEnd;
    for (uint32_t k = 0; k < services; ++k) {
      // Four service slots are set aside per sub-field, although the check above lets at most
      // three through.
      BR_MOVE(p.MoveElement(kFig0_9Services, 4 * j + k, static_cast<int>(j), static_cast<int>(k)));
    }
    running += (pd ? 4 : 2) * services + 1 + (pd ? 0 : 1);
  }
  return EntryResult::kDone;
}

EntryResult Single0_10(FieldPort& p) {
  BR_MOVE(p.RunChain(Chains(p).fig0_10));
  return EntryResult::kDone;
}

// the raw 32-bit words by "FF": first word and number of words
constexpr uint32_t kRawWordsFirst[4] = {6, 6, 6, 8};
// Both tables are indexed by the same 2-bit value and belong together: the two longest rows, 6 + 6
// and 8 + 4, end at word 12, which is the end of the 48-byte record.
constexpr uint32_t kRawWordsCount[4] = {1, 2, 6, 4};

EntryResult Single0_12(FieldPort& p) {
  CodecState& s = p.state();
  BR_MOVE(p.Move(Fields(kFig0_12)));
  uint32_t ff = Bits(s.fig0_12[4], 2);
  // The head must move first, as it brings the value that selects the words.
  BR_MOVE(p.MoveRaw(BR_W(fig0_12, kRawWordsFirst[ff]), 4 * kRawWordsCount[ff], false, "raw words"));
  return EntryResult::kDone;
}

EntryResult Single0_29(FieldPort& p) {
  BR_MOVE(p.RunChain(Chains(p).fig0_29));
  return EntryResult::kDone;
}

// The absolute part follows when word 6 says so, and Size0_30 tests the same word.
EntryResult Single0_30(FieldPort& p) {
  BR_MOVE(p.Move(Fields(kFig0_30)));
  if (Flag(p.state().fig0_30[6])) BR_MOVE(p.Move(Fields(kFig0_30Absolute)));
  return EntryResult::kDone;
}

// Five bytes kept as they are, the whole record of this extension.
EntryResult Single0_31(FieldPort& p) {
  BR_MOVE(p.MoveRaw(BR_OFF(fig0_31), 4, false, "raw bytes"));
  BR_MOVE(p.MoveRaw(BR_OFF(fig0_31) + 4, 1, false, "raw byte"));
  return EntryResult::kDone;
}

// record lengths in bytes (without the type header)
uint32_t Size0_0(const CodecState&, const uint32_t* w) { return Bits(w[1], 2) != 0 ? 5 : 4; }
uint32_t Size0_9(const CodecState&, const uint32_t*) {
  return 3;  // the record keeps no number of sub-fields: none are counted
}
uint32_t Size0_10(const CodecState&, const uint32_t* w) { return Flag(w[4]) ? 6 : 4; }
// The largest case is 2 + 1 + 1 + 24 = 28 bytes, which with the type header makes Length 29.
uint32_t Size0_12(const CodecState& s, const uint32_t* w) {
  return (Flag(s.fig0Header[1]) ? 2 : 0) + 1 + Flag(w[1]) + 4 * kRawWordsCount[Bits(w[4], 2)];
}
uint32_t Size0_29(const CodecState&, const uint32_t*) { return 2; }
// The parts nest: w[11] counts only when w[6] is set. The sum runs from 5 to 5 + 2 + 1 + 2 + 4 =
// 14, and with the type header that gives the 6 to 15 in the row of this extension.
uint32_t Size0_30(const CodecState&, const uint32_t* w) {
  return 5 + (Flag(w[4]) ? 2 : 0) + Flag(w[5]) + (Flag(w[6]) ? 2 + (Flag(w[11]) ? 4 : 0) : 0);
}
uint32_t Size0_31(const CodecState&, const uint32_t*) { return 5; }

// ---- the FIG 0 dispatch ----

using Transfer = EntryResult (*)(FieldPort&);
using LengthRule = uint32_t (*)(const CodecState&, const uint32_t* record);

enum class Kind : uint8_t { kRefused, kCounted, kSingle };

// Offsets are used instead of pointers, so one constant table serves every CodecState. Singles
// leave words, entries and counter at 0, so kind must be tested before those are used.
struct Fig0Routine {
  Kind kind;
  Transfer transfer;
  LengthRule length;  // entry length (counted) or record length (single)
  uint16_t maxEntries;
  uint16_t words;       // words of one entry record
  uint32_t current;     // state offset of the current-entry block (the record of a single)
  uint32_t entries;     // state offset of the entry array
  uint32_t counter;     // state offset of the entry counter
};

#define BR_COUNTED(ext)                                                                            \
  Fig0Routine {                                                                                    \
    Kind::kCounted, Entry0_##ext, Length0_##ext, decltype(CodecState::fig0_##ext)::kMax,           \
        decltype(CodecState::fig0_##ext)::kWords, BR_OFF(fig0_##ext.current), BR_OFF(fig0_##ext.entries), \
        BR_OFF(fig0_##ext.counter)                                                                 \
  }
#define BR_SINGLE(ext) \
  Fig0Routine { Kind::kSingle, Single0_##ext, Size0_##ext, 1, 0, BR_OFF(fig0_##ext), 0, 0 }

constexpr Fig0Routine kRefused{Kind::kRefused, nullptr, nullptr, 0, 0, 0, 0, 0};

// The place in the list is the extension number, so the order matters. All 32 values of the 5-bit
// extension have a place, and 14 and 15 are refused.
constexpr Fig0Routine kFig0Dispatch[32] = {
    BR_SINGLE(0),   BR_COUNTED(1),  BR_COUNTED(2),  BR_COUNTED(3),  BR_COUNTED(4),  BR_COUNTED(5),
    BR_COUNTED(6),  BR_COUNTED(7),  BR_COUNTED(8),  BR_SINGLE(9),   BR_SINGLE(10),  BR_COUNTED(11),
    BR_SINGLE(12),  BR_COUNTED(13), kRefused,       kRefused,       BR_COUNTED(16), BR_COUNTED(17),
    BR_COUNTED(18), BR_COUNTED(19), BR_COUNTED(20), BR_COUNTED(21), BR_COUNTED(22), BR_COUNTED(23),
    BR_COUNTED(24), BR_COUNTED(25), BR_COUNTED(26), BR_COUNTED(27), BR_COUNTED(28), BR_SINGLE(29),
    BR_SINGLE(30),  BR_SINGLE(31),
};

#undef BR_COUNTED
#undef BR_SINGLE

// Null stands for an extension that is refused by the table or by the profile. Reads the extension
// from the type header, so when decoding it must run after the fig0Header chain.
const Fig0Routine* Fig0(const CodecState& s, const CodecProfile& profile) {
  unsigned ext = Bits(s.fig0Header[3], 5);
  const Fig0Routine& r = kFig0Dispatch[ext];
  if (r.kind == Kind::kRefused || profile.Refuses(ext)) return nullptr;
  return &r;
}

// The index is not checked here; callers keep it below maxEntries. words is in 32-bit units, so
// the product is scaled by 4 to a byte offset.
uint8_t* EntryRecord(CodecState& s, const Fig0Routine& r, uint32_t index) {
  return StateBytes(s, r.entries + index * r.words * 4u);
}
const uint32_t* EntryWords(const CodecState& s, const Fig0Routine& r, uint32_t index) {
  return reinterpret_cast<const uint32_t*>(StateBytes(s, r.entries + index * r.words * 4u));
}

// Notes how an entry's transfer stopped: an exhausted port is error bit 4, a count out of range
// ends the walk with stage 32.
void NoteStop(FieldPort& p, EntryResult result) {
  if (p.exhausted()) p.state().errors |= BR_ERR_LENGTH;
  if (result == EntryResult::kEnd) p.state().stage = 32;
}

// Decodes entries until they fill the Length. Each is built in the current block and copied to the
// array when complete, so a dropped entry leaves no trace in the array or the counter. False means
// the walk ended early; an entry dropped for another reason still gives true and stage 4, with its
// error bit set.
bool DecodeCounted(FieldPort& p, const Fig0Routine& r) {
  CodecState& s = p.state();
  uint32_t* current = &StateWord(s, r.current);
  uint32_t& counter = StateWord(s, r.counter);
  counter = 0;
  uint32_t offset = 0;
  // The type header alone is a FIG without entries, not an error. The loop below would try to read
  // one before testing.
  if (s.length == 1) {
    s.stage = 4;
    return true;
  }
  uint32_t last = s.length - 1;
  do {
    // Checked before the transfer, so the copy below stays inside the array. Entries that end
    // exactly at last leave the loop before this test, so a full array is no error.
    if (counter >= r.maxEntries) {
      s.errors |= BR_ERR_TOO_MANY_ENTRIES;
      break;
    }
    // Reached when the length rule counted past the end. The loop tests offset != last so that
    // such an overshoot comes round once more and is reported here.
    if (offset > last) {
      s.errors |= BR_ERR_LENGTH;
      break;
    }
    current[0] = offset;
    EntryResult result = r.transfer(p);
    if (result != EntryResult::kDone) {
      NoteStop(p, result);
      if (p.exhausted() || result == EntryResult::kEnd) return false;
      break;
    }
    // The rule needs the finished record, since flags and counts arrive with the transfer. Three
    // 3-byte entries bring offset to 9 and end the loop at Length 10.
    current[1] = r.length(s, current);
    offset += current[1];
    std::memcpy(EntryRecord(s, r, counter), current, r.words * 4u);
    ++counter;
  } while (offset != last);
  s.stage = 4;
  return true;
}

// Writes entries until their lengths add up to the Length. The entry counter is not read here; it
// matters when ComputeLength derives the Length from it. Offset and length are worked out anew in
// the current block, and the records in the array stay as they were.
bool EncodeCounted(FieldPort& p, const Fig0Routine& r, unsigned ext) {
  CodecState& s = p.state();
  uint32_t* current = &StateWord(s, r.current);
  if (s.length == 1) {
    s.stage = 64;
    return true;
  }
  uint32_t last = s.length - 1;
  uint32_t offset = 0;
  uint32_t n = 0;
  do {
    if (n >= r.maxEntries || offset > last) {
      s.errors |= n >= r.maxEntries ? BR_ERR_TOO_MANY_ENTRIES : BR_ERR_LENGTH;
      if (ext == 5) std::fputs("Breaking in encode 00/05\n", stdout);
      break;
    }
    std::memcpy(current, EntryRecord(s, r, n), r.words * 4u);
    current[0] = offset;
    EntryResult result = r.transfer(p);
    // Unlike decoding, any entry that does not go through fails the whole FIG, because the entries
    // before it would not fill the Length.
    if (result != EntryResult::kDone) {
      NoteStop(p, result);
      return false;
    }
    current[1] = r.length(s, current);
    offset += current[1];
    ++n;
  } while (offset != last);
  s.stage = 64;
  // An error bit can be set although the loop went on, as Entry0_13 does for a long application,
  // so the bits decide and not the way the loop ended.
  return s.errors == 0;
}

// Needs no offset or length, as the record is all there is after the type header. The stage moves
// on when every part has been transferred.
bool MoveSingle(FieldPort& p, const Fig0Routine& r) {
  EntryResult result = r.transfer(p);
  if (result != EntryResult::kDone) {
    NoteStop(p, result);
    return false;
  }
  p.state().stage = DataStage(p);
  return true;
}

// ---- FIG 1 ----

EntryResult Fig1_2(FieldPort& p) {
  BR_MOVE(p.Move(Fields(kFig1_2Head)));
  BR_MOVE(p.MoveRaw(BR_W(fig1_2, 5), 16, false, "label"));
  BR_MOVE(p.Move(Fields(kFig1_2Tail)));
  p.state().stage = DataStage(p);
  return EntryResult::kDone;
}

// Moves the data of FIG 1/ext; false for an extension the codec does not know (error bit 2)
// or when the port is exhausted.
bool MoveFig1(FieldPort& p, unsigned ext) {
  const ChainSet& c = Chains(p);
  switch (ext) {
    case 0: return p.RunChain(c.fig1_0);
    case 1: return p.RunChain(c.fig1_1);
    case 2: return Fig1_2(p) == EntryResult::kDone;
    case 3: return p.RunChain(c.fig1_3);
    case 4: return p.RunChain(c.fig1_4);
    case 5: return p.RunChain(c.fig1_5);
    default: p.state().errors |= BR_ERR_EXTENSION; return false;
  }
}

// ---- FIG 5, 6 and 7 raw data ----

constexpr uint32_t kRawCapacity = 28;

// FIG 5/2 has two data areas of 28 bytes in its 60-byte record, at 4 to 31 and 32 to 59, chosen by
// a header flag. Word 0 holds the byte count for either.
uint32_t Fig5_2Area(const CodecState& s) { return BR_OFF(fig5_2) + (Flag(s.fig5Header[1]) ? 32u : 4u); }

// Decodes the TMC messages of FIG 5/1.
bool DecodeTmc(FieldPort& p) {
  CodecState& s = p.state();
  auto& a = s.fig5_1;
  a.counter = 0;
  int64_t offset = 0;
  // Signed 64-bit, so that a Length of 1 gives -1 and no messages instead of wrapping to a huge
  // limit. The 2 are the type header and the last data byte: a single 37-bit message needs 5 data
  // bytes, Length 6, and the loop ends at offset 4.
  int64_t limit = static_cast<int64_t>(s.length) - 2;
  while (offset < limit) {
    if (a.counter >= a.kMax) {
      s.errors |= BR_ERR_TOO_MANY_ENTRIES;
      break;
    }
    a.current[0] = static_cast<uint32_t>(offset);
    a.current[1] = 4;
    a.current[2] = p.bit();
    a.current[3] = 5;
    if (!p.Move(Fields(kFig5_1Message))) {
      s.errors |= BR_ERR_LENGTH;
      return false;
    }
    // Messages of 37 bits follow each other without padding, and offset tracks the byte in which
    // the next one begins. The first ends at bit 5 of byte 4, so 4 is added; the second ends at
    // bit 2 of byte 9, so 5 is added.
    offset += p.bit() < 5 ? 5 : 4;
    std::memcpy(a.entries[a.counter], a.current, sizeof a.current);
    ++a.counter;
  }
  // Passes the bits left in the last byte, 6 of them after two messages, so that the position is a
  // whole byte again.
  p.SkipPartialByte();
  s.stage = 4;
  return true;
}

// Mirrors DecodeTmc, with the number of messages set by the Length and not by the counter. Running
// past the array fails here, whereas decoding keeps what it has.
bool EncodeTmc(FieldPort& p) {
  CodecState& s = p.state();
  auto& a = s.fig5_1;
  int64_t offset = 0;
  int64_t limit = static_cast<int64_t>(s.length) - 2;
  for (uint32_t n = 0; offset < limit; ++n) {
    if (n >= a.kMax) {
      s.errors |= BR_ERR_TOO_MANY_ENTRIES;
      return false;
    }
    std::memcpy(a.current, a.entries[n], sizeof a.current);
    a.current[0] = static_cast<uint32_t>(offset);
    a.current[1] = 4;
    a.current[2] = p.bit();
    a.current[3] = 5;
    if (!p.Move(Fields(kFig5_1Message))) {
      s.errors |= BR_ERR_LENGTH;
      return false;
    }
    offset += p.bit() < 5 ? 5 : 4;
  }
  p.SkipPartialByte();
  s.stage = 64;
  return true;
}

// Copies `count` raw bytes of the data field between the port and a state buffer that holds
// at most `capacity`; a count beyond it sets error bit 4 and copies nothing.
bool MoveRawData(FieldPort& p, uint32_t offset, uint32_t count, uint32_t capacity, const char* name) {
  // Tested before the move because the count comes from the FIG or from the caller's state, and
  // the buffer has a fixed size.
  if (count > capacity) {
    p.state().errors |= BR_ERR_LENGTH;
    return false;
  }
  if (!p.MoveRaw(offset, count, false, name)) {
    p.state().errors |= BR_ERR_LENGTH;
    return false;
  }
  return true;
}

}  // namespace

// Decodes one FIG into s. Problems are reported in s.errors, while the outcome says whether the
// header was complete and where reading stopped. The input limit can be set once the FIG header
// has given the Length, and the type header must be read before the extension can be chosen.
DecodeOutcome DecodeFig(CodecState& s, const CodecProfile& profile, const uint8_t* fig, size_t size) {
  DecodeOutcome out;
  FieldPort p = FieldPort::Reading(s, fig, size);
  const ChainSet& c = kDecodeChains;
  auto here = [&] { return fig + p.byte(); };
  auto truncated = [&] {
    s.errors |= BR_ERR_LENGTH;
    out.end = here();
    return out;
  };
  s.stage = 1;
  s.errors = 0;
  if (!p.RunChain(c.figHeader)) return truncated();
  // a FIG's fields come from its own bytes, never from the FIG after it
  p.LimitInput(1 + static_cast<size_t>(s.length));
  // A FIG with nothing after its first byte is complete; it also keeps the length - 1 expressions
  // below from wrapping.
  if (s.length == 0) {
    out.headerComplete = true;
    out.end = here();
    return out;
  }
  switch (s.figType) {
    case 0: {
      if (!p.RunChain(c.fig0Header)) return truncated();
      out.headerComplete = true;
      const Fig0Routine* r = Fig0(s, profile);
      if (!r) {
        s.errors |= BR_ERR_EXTENSION;
        return out;  // no position
      }
      if (r->kind == Kind::kCounted) {
        // The result is not needed: the error bits and the stage already hold it, and the position
        // is reported either way.
        DecodeCounted(p, *r);
      } else {
        MoveSingle(p, *r);
      }
      break;
    }
    case 1: {
      if (!p.RunChain(c.fig1Header)) return truncated();
      out.headerComplete = true;
      unsigned ext = Bits(s.fig1Header[2], 3);
      if (!MoveFig1(p, ext)) {
        // An unknown extension has its own error bit from MoveFig1. For the known ones a failure
        // means the bytes ran out, which MoveFig1 does not record.
        if (ext > 5) return out;  // no position
        s.errors |= BR_ERR_LENGTH;
      }
      break;
    }
    case 5: {
      if (!p.RunChain(c.fig5Header)) return truncated();
      out.headerComplete = true;
      switch (Bits(s.fig5Header[3], 3)) {
        case 0:
          if (Flag(s.fig5Header[0])) {
            if (!p.RunChain(c.fig5_0Long)) s.errors |= BR_ERR_LENGTH;
          } else if (MoveRawData(p, BR_OFF(fig5_0), s.length - 1, kRawCapacity, "data field")) {
            // The count sits right behind the 28 data bytes, which fill words 0 to 6.
            s.fig5_0[7] = s.length - 1;  // the stage stays 3
          }
          break;
        case 1:
          DecodeTmc(p);
          break;
        case 2:
          if (MoveRawData(p, Fig5_2Area(s), s.length - 1, kRawCapacity, "data field")) {
            s.fig5_2[0] = s.length - 1;
            s.stage = 4;
          }
          break;
        default:
          s.errors |= BR_ERR_EXTENSION;
          break;
      }
      break;
    }
    case 6:
      if (!p.RunChain(c.fig6Header)) return truncated();
      out.headerComplete = true;
      if (MoveRawData(p, BR_OFF(fig6Data), s.length - 1, kRawCapacity, "data field")) {
        s.fig6Count = s.length - 1;
        s.stage = 4;
      }
      break;
    case 7:
      // Length 31 in type 7 is the end marker and not a data field, so no bytes are read for it.
      if (s.length == 31) {
        s.errors |= BR_ERR_END_MARKER;
      } else {
        // There is no type header, so all Length bytes are data and the count is not reduced by 1.
        if (!MoveRawData(p, BR_W(fig7, 1), s.length, 32, "data field")) return truncated();
        s.fig7[0] = s.length;
        s.stage = 4;
      }
      out.headerComplete = true;
      break;
    default:
      s.errors |= BR_ERR_UNKNOWN_TYPE;
      out.headerComplete = true;
      return out;  // no position
  }
  // After an entry error this is the point where the walk stopped, which can lie before the end
  // given by the Length.
  out.end = here();
  return out;
}

// Works out the Length from what the state holds, counting 1 for the type header where there is
// one. Zero means it cannot be told, for an unknown type or extension or a count beyond its array,
// and EncodeFig then refuses the FIG.
uint32_t ComputeLength(const CodecState& s, const CodecProfile& profile) {
  switch (Bits(s.figType, 3)) {
    case 0: {
      const Fig0Routine* r = Fig0(s, profile);
      if (!r) return 0;
      if (r->kind == Kind::kSingle) return 1 + r->length(s, &StateWord(s, r->current));
      uint32_t counter = StateWord(s, r->counter);
      // Protects the loop below, which reads one record per counted entry.
      if (counter > r->maxEntries) return 0;
      uint64_t length = 1;
      for (uint32_t i = 0; i < counter; ++i) {
        length += r->length(s, EntryWords(s, *r, i));
      }
      return static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
    }
    case 1:
      switch (Bits(s.fig1Header[2], 3)) {
        case 0:
        case 1: return 21;
        // The two flags add 1 and 2 bytes independently, giving 21 to 24.
        case 2: return 21 + Flag(s.fig1_2[1]) + 2 * Flag(s.fig1_2[0]);
        case 3: return 20;
        case 4: return Flag(s.fig1_4[0]) ? 24 : 22;
        case 5: return 23;
        default: return 0;
      }
    case 5:
      switch (Bits(s.fig5Header[3], 3)) {
        case 0:
          if (Flag(s.fig5Header[0])) return Flag(s.fig5_0[10]) ? 13 : 9;
          return s.fig5_0[7] > kRawCapacity ? 0 : s.fig5_0[7] + 1;
        case 1:
          if (s.fig5_1.counter > s.fig5_1.kMax) return 0;
          // Messages are packed at 37 bits and rounded up to bytes: two give (74 + 7) / 8 = 10,
          // plus the type header 11.
          return (37 * s.fig5_1.counter + 7) / 8 + 1;
        case 2: return s.fig5_2[0] > kRawCapacity ? 0 : s.fig5_2[0] + 1;
        default: return 0;
      }
    case 6: return s.fig6Count > kRawCapacity ? 0 : s.fig6Count + 1;
    // No 1 is added, as FIG 7 has no type header.
    case 7: return s.fig7[0];
    default: return 0;
  }
}

// Encodes s into out. The result is filled in at the very end, so after a failure it gives no end
// or length even though out may already hold some bytes.
EncodeOutcome EncodeFig(CodecState& s, const CodecProfile& profile, uint8_t* out, size_t capacity) {
  EncodeOutcome result;
  s.stage = 16;
  s.errors = 0;
  // Length 0 asks for the Length to be computed. The value is stored in the state, so encoding the
  // same state again after changing its entries needs the Length set back to 0.
  if (s.length == 0) s.length = ComputeLength(s, profile);
  // The largest Length written is 29, which leaves 28 bytes after a type header, the same as
  // kRawCapacity.
  if (s.length == 0 || s.length >= 30) {
    s.errors = BR_ERR_LENGTH;
    return result;
  }
  FieldPort p = FieldPort::Writing(s, out, capacity);
  const ChainSet& c = kEncodeChains;
  bool written = p.RunChain(c.figHeader);
  if (written) {
    switch (Bits(s.figType, 3)) {
      case 0: {
        written = p.RunChain(c.fig0Header);
        if (!written) break;
        const Fig0Routine* r = Fig0(s, profile);
        if (!r) {
          s.errors |= BR_ERR_EXTENSION;
          written = false;
        } else if (r->kind == Kind::kCounted) {
          written = EncodeCounted(p, *r, Bits(s.fig0Header[3], 5));
        } else {
          written = MoveSingle(p, *r);
        }
        break;
      }
      case 1:
        written = p.RunChain(c.fig1Header) && MoveFig1(p, Bits(s.fig1Header[2], 3));
        break;
      case 5:
        written = p.RunChain(c.fig5Header);
        if (!written) break;
        switch (Bits(s.fig5Header[3], 3)) {
          case 0:
            written = Flag(s.fig5Header[0]) ? p.RunChain(c.fig5_0Long)
                                            : MoveRawData(p, BR_OFF(fig5_0), s.fig5_0[7], kRawCapacity, "data field");
            break;
          case 1: written = EncodeTmc(p); break;
          case 2:
            written = MoveRawData(p, Fig5_2Area(s), s.fig5_2[0], kRawCapacity, "data field");
            if (written) s.stage = 64;
            break;
          default:
            s.errors |= BR_ERR_EXTENSION;
            written = false;
            break;
        }
        break;
      case 6:
        written = p.RunChain(c.fig6Header) && MoveRawData(p, BR_OFF(fig6Data), s.fig6Count, kRawCapacity, "data field");
        if (written) s.stage = 64;
        break;
      case 7:
        written = MoveRawData(p, BR_W(fig7, 1), s.fig7[0], 32, "data field");
        if (written) s.stage = 64;
        break;
      default:
        s.errors |= BR_ERR_UNKNOWN_TYPE;
        written = false;
        break;
    }
  }
  // Covers the chains, whose failure does not set an error bit in this function.
  if (p.exhausted()) s.errors |= BR_ERR_LENGTH;
  size_t used = p.output().Used();
  // A Length set by the caller may disagree with the data. With Length 10 and 5 raw bytes in FIG
  // 5/0, 1 + 1 + 5 = 7 bytes are written where 11 are needed.
  if (written && used != 1 + static_cast<size_t>(s.length)) {
    // the entries do not fill the FIG's Length: the bytes would not be a FIG
    s.errors |= BR_ERR_LENGTH;
    written = false;
  }
  if (!written || s.errors != 0) return result;
  result.end = out + used;
  result.written = used;
  return result;
}

// Walks the state like an encoder but reports to the listener, announcing each part before its
// fields. It overwrites the current-entry blocks as it copies entries into them.
void ListFig(CodecState& s, const CodecProfile& profile, FigListener& listener) {
  FieldPort p = FieldPort::Listing(s, listener);
  const ChainSet& c = kEncodeChains;
  listener.OnPart(ListPart::kFigHeader, 0, 0, 0);
  p.RunChain(c.figHeader);
  if (s.length == 0) return;
  // A count beyond the buffer is passed over without an error bit, unlike in MoveRawData, so the
  // listing shows the part without its data.
  auto raw = [&](uint32_t offset, uint32_t count, uint32_t capacity) {
    if (count <= capacity) p.MoveRaw(offset, count, false, "data field");
  };
  switch (Bits(s.figType, 3)) {
    case 0: {
      listener.OnPart(ListPart::kTypeHeader, 0, 0, 0);
      p.RunChain(c.fig0Header);
      const Fig0Routine* r = Fig0(s, profile);
      if (!r) return;
      if (r->kind == Kind::kSingle) {
        listener.OnPart(ListPart::kRecord, 0, 0, 0);
        r->transfer(p);
        return;
      }
      uint32_t* current = &StateWord(s, r->current);
      // Goes by the counter, unlike EncodeCounted, and cuts it to the array so that an oversized
      // counter does not read past it.
      uint32_t n = std::min<uint32_t>(StateWord(s, r->counter), r->maxEntries);
      for (uint32_t i = 0; i < n; ++i) {
        std::memcpy(current, EntryRecord(s, *r, i), r->words * 4u);
        // Offset and length are the ones stored in the record, as decoding left them; they are not
        // computed anew.
        listener.OnPart(ListPart::kEntry, static_cast<int>(i), current[0], current[1]);
        r->transfer(p);
      }
      return;
    }
    case 1: {
      listener.OnPart(ListPart::kTypeHeader, 0, 0, 0);
      p.RunChain(c.fig1Header);
      unsigned ext = Bits(s.fig1Header[2], 3);
      // Checked before the record is announced, so an unknown extension lists its header alone and
      // MoveFig1 sets no error bit.
      if (ext > 5) return;
      listener.OnPart(ListPart::kRecord, 0, 0, 0);
      MoveFig1(p, ext);
      return;
    }
    case 5:
      listener.OnPart(ListPart::kTypeHeader, 0, 0, 0);
      p.RunChain(c.fig5Header);
      switch (Bits(s.fig5Header[3], 3)) {
        case 0:
          listener.OnPart(ListPart::kRecord, 0, 0, 0);
          if (Flag(s.fig5Header[0])) {
            p.RunChain(c.fig5_0Long);
          } else {
            raw(BR_OFF(fig5_0), s.fig5_0[7], kRawCapacity);
          }
          return;
        case 1: {
          auto& a = s.fig5_1;
          uint32_t n = std::min<uint32_t>(a.counter, a.kMax);
          for (uint32_t i = 0; i < n; ++i) {
            std::memcpy(a.current, a.entries[i], sizeof a.current);
            listener.OnPart(ListPart::kEntry, static_cast<int>(i), a.current[0], a.current[1]);
            p.Move(Fields(kFig5_1Message));
          }
          return;
        }
        case 2:
          listener.OnPart(ListPart::kRecord, 0, 0, 0);
          raw(Fig5_2Area(s), s.fig5_2[0], kRawCapacity);
          return;
        default:
          return;
      }
    case 6:
      listener.OnPart(ListPart::kTypeHeader, 0, 0, 0);
      p.RunChain(c.fig6Header);
      listener.OnPart(ListPart::kRecord, 0, 0, 0);
      raw(BR_OFF(fig6Data), s.fig6Count, kRawCapacity);
      return;
    case 7:
      // The end marker has no data to list, so nothing follows the FIG header.
      if (s.length == 31) return;
      listener.OnPart(ListPart::kRecord, 0, 0, 0);
      raw(BR_W(fig7, 1), s.fig7[0], 32);
      return;
    default:
      return;
  }
}

}  // namespace vyd::brannic
