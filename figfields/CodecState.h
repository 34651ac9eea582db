#pragma once
// The decoding state of the FIG codec: everything the walks read and write lives here,
// with no storage of their own. The library keeps one instance for the whole process;
// another user of the walks keeps its own.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vyd::brannic {

// An extension decoded as a run of entries: the block its fields are read into, every
// entry kept so far and their number.
template <size_t Words, size_t Max>
struct EntryArea {
  static constexpr size_t kWords = Words;
  static constexpr size_t kMax = Max;
  uint32_t current[Words];
  uint32_t entries[Max][Words];
  uint32_t counter;
};

struct CodecState {
  uint32_t one = 1;   // condition word of the unconditional fields; never written
  uint32_t zero = 0;  // the padding bits after a TII list; never written

  // walk
  uint32_t stage;
  uint32_t errors;
  uint32_t figType;  // "Type"
  uint32_t length;   // "Length"

  // switch words set by the form, TMId and 16-bit identifier switches
  uint32_t longForm;
  uint32_t shortForm;
  uint32_t tmId3;
  uint32_t tmIdNot3;
  uint32_t pd0;

  // type headers
  uint32_t fig0Header[4];  // C/N flag, OE flag, P/D flag, Ext.
  uint32_t fig1Header[4];  // Charset, OE flag, Ext., (not written)
  uint32_t fig5Header[4];  // D1, D2, TCId, Ext.
  uint32_t fig6Header[2];  // First/Last, Ext. (also the entry record of row 6/0)
  uint32_t fig7[9];        // byte count, 32 raw bytes (also the entry record of row 6/1)
  uint32_t fig6Count;      // the FIG 6 data field
  uint32_t fig6Data[7];    // 28 bytes

  // FIG 0
  uint32_t fig0_0[6];
  EntryArea<10, 9> fig0_1;
  EntryArea<73, 5> fig0_2;
  EntryArea<10, 5> fig0_3;
  EntryArea<6, 9> fig0_4;
  EntryArea<8, 14> fig0_5;
  EntryArea<52, 14> fig0_6;
  EntryArea<61, 29> fig0_7;
  EntryArea<13, 4> fig0_8;
  uint32_t fig0_9[104];
  uint32_t fig0_10[10];
  EntryArea<292, 4> fig0_11;
  uint32_t fig0_12[12];
  EntryArea<110, 9> fig0_13;
  EntryArea<10, 5> fig0_16;
  EntryArea<17, 3> fig0_17;
  EntryArea<30, 5> fig0_18;
  EntryArea<9, 5> fig0_19;
  EntryArea<24, 5> fig0_20;
  EntryArea<131, 4> fig0_21;
  EntryArea<26, 4> fig0_22;
  EntryArea<7, 7> fig0_23;
  EntryArea<19, 7> fig0_24;
  EntryArea<18, 5> fig0_25;
  EntryArea<11, 3> fig0_26;
  EntryArea<18, 9> fig0_27;
  EntryArea<7, 7> fig0_28;
  uint32_t fig0_29[2];
  uint32_t fig0_30[16];
  uint32_t fig0_31[2];  // 5 bytes

  // FIG 1
  uint32_t fig1_0[7];
  uint32_t fig1_1[7];
  uint32_t fig1_2[13];
  uint32_t fig1_3[8];
  uint32_t fig1_4[11];
  uint32_t fig1_5[9];

  // FIG 5
  uint32_t fig5_0[21];
  EntryArea<7, 7> fig5_1;
  uint32_t fig5_2[15];
};

static_assert(std::is_standard_layout_v<CodecState>);

// The 32-bit word at a byte offset of the state.
inline uint32_t& StateWord(CodecState& s, uint32_t offset) {
  return *reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(&s) + offset);
}
inline const uint32_t& StateWord(const CodecState& s, uint32_t offset) {
  return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(&s) + offset);
}
inline uint8_t* StateBytes(CodecState& s, uint32_t offset) {
  return reinterpret_cast<uint8_t*>(&s) + offset;
}
inline const uint8_t* StateBytes(const CodecState& s, uint32_t offset) {
  return reinterpret_cast<const uint8_t*>(&s) + offset;
}

}  // namespace vyd::brannic
