/*
 * Holds the constant tables that say where each FIG type header and each extension's records lie
 * in CodecState, how large they are and which Length and flags are allowed. MakeRows fills the
 * (type, extension) table at compile time, taking sizes and limits of counted extensions from the
 * state's own areas. The assertions below it pin those numbers, so a changed layout stops the
 * build. TypeHeader and Row are the two ways in, and both give references to constants that last
 * for the whole program.
 */
#include "figfields/FigTables.h"

#include <array>

#include "figfields/Brannic.h"
#include "figfields/FigFields.h"

namespace vyd::brannic {

namespace {

// Packs the limits one per byte: Attributes(4, 29, CN) is 0x04 | 0x1D << 8 | 0x01 << 16 =
// 0x011D04. Each argument must fit 8 bits or it would spill into its neighbour.
constexpr uint32_t Attributes(uint32_t minLength, uint32_t maxLength, uint32_t flags) {
  return minLength | maxLength << 8 | flags << 16;
}

// One record without a counter: the kNoReference in the counter is what tells readers such as
// Fig0Record that index 0 is the sole entry. The size is given by hand here, unlike in BR_COUNTED.
constexpr FigRow Single(uint16_t bytes, uint32_t storage, uint32_t attributes) {
  return {1, bytes, kNoReference, static_cast<int32_t>(storage), attributes, 1};
}

// Takes record size, offsets and entry limit from the area itself, so the row follows the state
// when an area changes.
#define BR_COUNTED(area, attributes)                                                          \
  FigRow {                                                                                    \
    1, static_cast<uint16_t>(sizeof(CodecState::area.current)),                               \
        static_cast<int32_t>(BR_OFF(area.counter)), static_cast<int32_t>(BR_OFF(area.entries)), \
        attributes, static_cast<uint16_t>(decltype(CodecState::area)::kMax)                   \
  }

constexpr uint32_t CN = kFlagCN, PD = kFlagPD, OE = kFlagOE;

using RowTable = std::array<std::array<FigRow, kRowExtensions>, kRowTypes>;

// a row not listed: not present, no counter, no storage, attribute word 0
constexpr FigRow kAbsent{0, 0, kNoReference, kNoReference, 0, 0};

constexpr RowTable MakeRows() {
  RowTable t{};
  // Gives rows that are not filled below kNoReference in both offsets, the mark that Fig0Record
  // tests for.
  for (auto& rows : t) {
    for (auto& row : rows) row = kAbsent;
  }
  auto& f0 = t[0];
  f0[0] = Single(24, BR_OFF(fig0_0), Attributes(5, 6, 0));
  f0[1] = BR_COUNTED(fig0_1, Attributes(4, 29, CN));
  f0[2] = BR_COUNTED(fig0_2, Attributes(4, 29, CN));
  f0[3] = BR_COUNTED(fig0_3, Attributes(6, 29, CN));
  f0[4] = BR_COUNTED(fig0_4, Attributes(4, 28, CN));
  f0[5] = BR_COUNTED(fig0_5, Attributes(3, 29, 0));
  f0[6] = BR_COUNTED(fig0_6, Attributes(3, 29, CN | PD | OE));
  f0[7] = BR_COUNTED(fig0_7, Attributes(2, 29, CN));
  f0[8] = BR_COUNTED(fig0_8, Attributes(5, 29, CN));
  f0[9] = Single(416, BR_OFF(fig0_9), Attributes(4, 29, CN | PD));
  f0[10] = Single(40, BR_OFF(fig0_10), Attributes(5, 7, 0));
  f0[11] = BR_COUNTED(fig0_11, Attributes(4, 29, CN));
  f0[12] = Single(48, BR_OFF(fig0_12), Attributes(6, 29, OE));
  // decoded into the state, but no record is handed out or taken in
  f0[13] = {0, 0, kNoReference, kNoReference, Attributes(6, 29, PD), 9};
  // Extensions 14 and 15 are left out and stay kAbsent, matching the two refused places in the FIG
  // 0 dispatch.
  f0[16] = BR_COUNTED(fig0_16, Attributes(6, 29, OE));
  f0[17] = BR_COUNTED(fig0_17, Attributes(5, 29, OE));
  f0[18] = BR_COUNTED(fig0_18, Attributes(6, 29, CN));
  f0[19] = BR_COUNTED(fig0_19, Attributes(5, 29, 0));
  f0[20] = BR_COUNTED(fig0_20, Attributes(5, 29, 0));
  f0[21] = BR_COUNTED(fig0_21, Attributes(6, 29, CN | OE));
  f0[22] = BR_COUNTED(fig0_22, Attributes(3, 29, CN));
  f0[23] = BR_COUNTED(fig0_23, Attributes(5, 29, CN | PD | OE));
  f0[24] = BR_COUNTED(fig0_24, Attributes(4, 29, CN | PD | OE));
  f0[25] = BR_COUNTED(fig0_25, Attributes(6, 29, CN));
  f0[26] = BR_COUNTED(fig0_26, Attributes(8, 29, 0));
  f0[27] = BR_COUNTED(fig0_27, Attributes(4, 29, CN));
  f0[28] = BR_COUNTED(fig0_28, Attributes(5, 29, 0));
  f0[29] = Single(8, BR_OFF(fig0_29), Attributes(3, 3, 0));
  f0[30] = Single(64, BR_OFF(fig0_30), Attributes(6, 15, CN | OE));
  f0[31] = Single(5, BR_OFF(fig0_31), Attributes(6, 6, 0));

  auto& f1 = t[1];
  f1[0] = Single(28, BR_OFF(fig1_0), Attributes(21, 21, OE));
  f1[1] = Single(28, BR_OFF(fig1_1), Attributes(21, 21, OE));
  f1[2] = Single(52, BR_OFF(fig1_2), Attributes(21, 24, 0));
  f1[3] = Single(32, BR_OFF(fig1_3), Attributes(20, 20, 0));
  f1[4] = Single(44, BR_OFF(fig1_4), Attributes(22, 24, OE));
  f1[5] = Single(36, BR_OFF(fig1_5), Attributes(23, 23, OE));

  auto& f5 = t[5];
  f5[0] = Single(84, BR_OFF(fig5_0), Attributes(1, 29, 0));
  f5[1] = BR_COUNTED(fig5_1, Attributes(1, 29, 0));
  f5[2] = Single(60, BR_OFF(fig5_2), Attributes(1, 29, 0));

  auto& f6 = t[6];
  f6[0] = Single(8, BR_OFF(fig6Header), Attributes(1, 29, 0));
  // The table ends at type 6, so FIG 7, which has no extensions, borrows a free row. Row(7, 0)
  // gives kAbsent, not this row.
  f6[1] = Single(36, BR_OFF(fig7), Attributes(1, 29, 0));  // the row FIG 7 uses
  return t;
}

#undef BR_COUNTED

// Being constexpr, the finished table can be checked by the assertions that follow, with no work
// at start-up.
constexpr RowTable kRows = MakeRows();

// record sizes of the entry layouts
static_assert(kRows[0][1].recordBytes == 40 && kRows[0][2].recordBytes == 292 && kRows[0][3].recordBytes == 40);
static_assert(kRows[0][4].recordBytes == 24 && kRows[0][5].recordBytes == 32 && kRows[0][6].recordBytes == 208);
static_assert(kRows[0][7].recordBytes == 244 && kRows[0][8].recordBytes == 52 && kRows[0][11].recordBytes == 1168);
static_assert(kRows[0][16].recordBytes == 40 && kRows[0][17].recordBytes == 68 && kRows[0][18].recordBytes == 120);
static_assert(kRows[0][19].recordBytes == 36 && kRows[0][20].recordBytes == 96 && kRows[0][21].recordBytes == 524);
static_assert(kRows[0][22].recordBytes == 104 && kRows[0][23].recordBytes == 28 && kRows[0][24].recordBytes == 76);
static_assert(kRows[0][25].recordBytes == 72 && kRows[0][26].recordBytes == 44 && kRows[0][27].recordBytes == 72);
static_assert(kRows[0][28].recordBytes == 28 && kRows[5][1].recordBytes == 28);
// the entry limits of the FIG 0 dispatch
static_assert(kRows[0][1].maxEntries == 9 && kRows[0][2].maxEntries == 5 && kRows[0][3].maxEntries == 5);
// The limits follow from the shortest entry. FIG 0/5 entries take at least 2 bytes, and the 28
// bytes after the type header at Length 29 hold 28 / 2 = 14 of them.
static_assert(kRows[0][4].maxEntries == 9 && kRows[0][5].maxEntries == 14 && kRows[0][6].maxEntries == 14);
static_assert(kRows[0][7].maxEntries == 29 && kRows[0][8].maxEntries == 4 && kRows[0][11].maxEntries == 4);
static_assert(kRows[0][16].maxEntries == 5 && kRows[0][17].maxEntries == 3 && kRows[0][18].maxEntries == 5);
static_assert(kRows[0][19].maxEntries == 5 && kRows[0][20].maxEntries == 5 && kRows[0][21].maxEntries == 4);
static_assert(kRows[0][22].maxEntries == 4 && kRows[0][23].maxEntries == 7 && kRows[0][24].maxEntries == 7);
static_assert(kRows[0][25].maxEntries == 5 && kRows[0][26].maxEntries == 3 && kRows[0][27].maxEntries == 9);
static_assert(kRows[0][28].maxEntries == 7 && kRows[5][1].maxEntries == 7);
// Checked on the area because row 0/13 carries no record size. The 440 bytes are 32 words and 13
// buffers of 24 bytes for application data: 128 + 312.
static_assert(sizeof(CodecState::fig0_13.current) == 440 && decltype(CodecState::fig0_13)::kMax == 9);
// The largest entry record is that of FIG 0/11.
static_assert(BR_MAX_ENTRY_BYTES == 1168);

// Indexed by the FIG type. The row of type 7 covers its whole 36-byte block, a count word and 32
// data bytes, because that type has no separate header.
constexpr TypeHeaderRow kTypeHeaders[8] = {
    {1, 16, static_cast<int32_t>(BR_OFF(fig0Header))},
    {1, 16, static_cast<int32_t>(BR_OFF(fig1Header))},
    {0, 0, kNoReference},
    {0, 0, kNoReference},
    {0, 0, kNoReference},
    {1, 16, static_cast<int32_t>(BR_OFF(fig5Header))},
    {1, 8, static_cast<int32_t>(BR_OFF(fig6Header))},
    {1, 36, static_cast<int32_t>(BR_OFF(fig7))},
};

}  // namespace

// The mask keeps the index within the eight rows, so type 9 reads row 1.
const TypeHeaderRow& TypeHeader(unsigned type) { return kTypeHeaders[type & 7]; }

// Both bounds are checked before indexing, and an outside pair gets the same row as an unlisted
// one, so callers test the row and not their arguments.
const FigRow& Row(unsigned type, unsigned extension) {
  if (type >= kRowTypes || extension >= kRowExtensions) return kAbsent;
  return kRows[type][extension];
}

}  // namespace vyd::brannic
