/*
 * Describes FIG layouts as constant tables that reading and writing share: a field is a bit width,
 * the state word that holds its value, and a condition saying whether it is present. Table order
 * is bit order, and a condition on a flag reads a word that an earlier field or its switch action
 * has filled, so moving a line can break the layout and the fields after it. Repeated parts are
 * wrapped in an ElementGroup with an element count. Some layouts are linked into chains, and a
 * ChainSet gathers the chains of one direction under its stage numbers.
 */
#pragma once
// The field descriptors of every FIG header, type header and entry the codec knows, in
// bit order, and the chains of descriptor groups that the generic walks run. Field names,
// widths, conditions and stores follow the codec's entry-record layouts (FigTables.h).
#include <cstddef>

#include "figfields/FieldDescriptor.h"

namespace vyd::brannic::fields {

// byte offset of a state member, of word w of a state array
#define BR_OFF(member) static_cast<uint32_t>(offsetof(::vyd::brannic::CodecState, member))
// State arrays are made of 4-byte words, so word 3 of an array lies 12 bytes after its start.
#define BR_W(array, w) static_cast<uint32_t>(offsetof(::vyd::brannic::CodecState, array) + 4u * (w))

// A field is present when the state word at this offset has a bit of the mask set; a value of 2
// passes mask 3 but not mask 1.
struct Condition {
  uint32_t word;
  uint16_t mask;
};

// Unconditional fields go through the same test as the others, so they depend on the state's word
// "one" staying nonzero.
inline constexpr Condition kAlways{BR_OFF(one), 0xFFFF};
// The mask test cannot ask for zero, so each choice needs a second word for the opposite case:
// longForm and shortForm, tmId3 and tmIdNot3, pd0 and the P/D flag. The switch actions on the
// deciding fields have to keep each pair opposite.
inline constexpr Condition kLongForm{BR_OFF(longForm), 1};
inline constexpr Condition kShortForm{BR_OFF(shortForm), 1};
inline constexpr Condition kTmId3{BR_OFF(tmId3), 1};
inline constexpr Condition kTmIdNot3{BR_OFF(tmIdNot3), 1};
inline constexpr Condition kIds16{BR_OFF(pd0), 1};                 // 16-bit ids: P/D flag 0
inline constexpr Condition kPdFlag{BR_W(fig0Header, 2), 1};        // P/D flag 1: 32-bit ids
inline constexpr Condition kOeFlag{BR_W(fig0Header, 1), 1};
// Mask 1 suits a one-bit flag; a wider field needs a wider mask to catch its other nonzero values.
constexpr Condition If(uint32_t word, uint16_t mask = 1) { return {word, mask}; }

// Makes a single field of fixed width. The same action runs after a read and before a write, so in
// both directions the condition words are set before later fields are tested.
constexpr FieldDescriptor Field(const char* name, int16_t bits, uint32_t store, Condition when = kAlways,
                                SwitchAction action = nullptr) {
  FieldDescriptor d{};
  // Stops one short of the array, and d is zero-filled, so a long name is cut but still ends in a
  // zero.
  for (size_t i = 0; name[i] != '\0' && i + 1 < sizeof d.name; ++i) d.name[i] = name[i];
  d.bits = bits;
  d.count = 1;
  d.widthSource = kNoReference;
  d.conditionWord = when.word;
  d.conditionMask = when.mask;
  d.store = store;
  d.afterRead = action;
  d.beforeWrite = action;
  return d;
}

// ---- FIG header and type headers ----
inline constexpr FieldDescriptor kFigHeader[] = {
    Field("Type", 3, BR_OFF(figType)),
    Field("Length", 5, BR_OFF(length)),
};
// One byte, filled from the top bit: 0x45 gives OE flag 1 and Ext. 5. The P/D switch runs here, so
// the identifier width is settled before an entry is walked.
inline constexpr FieldDescriptor kFig0Header[] = {
    Field("C/N flag", 1, BR_W(fig0Header, 0)),
    Field("OE flag", 1, BR_W(fig0Header, 1)),
    Field("P/D flag", 1, BR_W(fig0Header, 2), kAlways, IdentifierSwitch),
    Field("Ext.", 5, BR_W(fig0Header, 3)),
};
// 0x0D gives Charset 0, OE flag 1 and Ext. 5. DecodeWith reads the flag and the extension by these
// word indices, so they must change together.
inline constexpr FieldDescriptor kFig1Header[] = {
    Field("Charset", 4, BR_W(fig1Header, 0)),
    Field("OE flag", 1, BR_W(fig1Header, 1)),
    Field("Ext.", 3, BR_W(fig1Header, 2)),
};
inline constexpr FieldDescriptor kFig5Header[] = {
    Field("D1", 1, BR_W(fig5Header, 0)),
    Field("D2", 1, BR_W(fig5Header, 1)),
    Field("TCId", 3, BR_W(fig5Header, 2)),
    Field("Ext.", 3, BR_W(fig5Header, 3)),
};
// Six extension bits allow 0 to 63, twice the range of FIG 0; 0x81 gives First/Last 2 and Ext. 1.
inline constexpr FieldDescriptor kFig6Header[] = {
    Field("First/Last", 2, BR_W(fig6Header, 0)),
    Field("Ext.", 6, BR_W(fig6Header, 1)),
};

// ---- FIG 0 ----
#define E0(ext, w) BR_W(fig0_##ext, w)
// For extensions whose state keeps a current entry record. Their tables start at word 2 and leave
// words 0 and 1 alone, whereas the main tables built on E0 start at word 0.
#define C0(ext, w) BR_W(fig0_##ext.current, w)

// Four bytes, or five when Ch.flag is nonzero. The mask is 3 because the flag has two bits: with
// mask 1, the value 2 would lose OccCh.
inline constexpr FieldDescriptor kFig0_0[] = {
    Field("Ens.Id", 16, E0(0, 0)),
    Field("Ch.flag", 2, E0(0, 1)),
    Field("Al.flag", 1, E0(0, 2)),
    Field("CIF high", 5, E0(0, 3)),
    Field("CIF low", 8, E0(0, 4)),
    Field("OccCh", 8, E0(0, 5), If(E0(0, 1), 3)),
};

// The first 17 bits are common. The short form adds 7 bits for 3 bytes in all, the long form 15
// bits for 4 bytes.
inline constexpr FieldDescriptor kFig0_1[] = {
    Field("SbChId", 6, C0(1, 2)),
    Field("SAD", 10, C0(1, 3)),
    Field("Long form", 1, C0(1, 4), kAlways, FormSwitch),
    Field("Tswitch", 1, C0(1, 5), kShortForm),
    Field("Tindex", 6, C0(1, 6), kShortForm),
    Field("Option", 3, C0(1, 7), kLongForm),
    Field("Plevel", 2, C0(1, 8), kLongForm),
    Field("CUsize", 10, C0(1, 9), kLongForm),
};

// The upper half of a 32-bit service id comes first, and only when the P/D flag is 1, so this part
// takes 3 or 5 bytes.
inline constexpr FieldDescriptor kFig0_2[] = {
    Field("ServId E", 16, C0(2, 2), kPdFlag),
    Field("ServId", 16, C0(2, 3)),
    Field("Locflag", 1, C0(2, 4)),
    Field("CAId", 3, C0(2, 5)),
    Field("Numbcomp", 4, C0(2, 6)),
};
// Two bytes in either case: with TMId 3 the 12-bit SCId replaces SCTy and SbChId. SCId and SbChId
// share word 46, so that word can only be interpreted together with TMId.
inline constexpr FieldDescriptor kFig0_2Component[] = {
    Field("TMId", 2, C0(2, 20), kAlways, TmIdSwitch),
    Field("SCTy", 6, C0(2, 33), kTmIdNot3),
    Field("SbChId", 6, C0(2, 46), kTmIdNot3),
    Field("SCId", 12, C0(2, 46), kTmId3),
    Field("P/S flag", 1, C0(2, 59)),
    Field("CA flag", 1, C0(2, 72)),
};

// Five bytes, or seven when the SCCA flag, stored earlier in the same entry, is set.
inline constexpr FieldDescriptor kFig0_3[] = {
    Field("SCId", 12, C0(3, 2)),
    Field("Rfa", 3, C0(3, 3)),
    Field("SCCA flag", 1, C0(3, 4)),
    Field("Rfu", 2, C0(3, 5)),
    Field("SCTy", 6, C0(3, 6)),
    Field("SubchId", 6, C0(3, 7)),
    Field("Paddr", 10, C0(3, 8)),
    Field("SCCA", 16, C0(3, 9), If(C0(3, 4))),
};

inline constexpr FieldDescriptor kFig0_4[] = {
    Field("Rfa", 1, C0(4, 2)),
    Field("M/F", 1, C0(4, 3)),
    Field("SubChId", 6, C0(4, 4)),
    Field("SCCA", 16, C0(4, 5)),
};

// Two bytes in the short form, three in the long. Language follows both forms, so it stands last
// although its word comes before those of the long form: stores need not follow bit order.
inline constexpr FieldDescriptor kFig0_5[] = {
    Field("L/S flag", 1, C0(5, 2), kAlways, FormSwitch),
    Field("MSC/FIC flag", 1, C0(5, 3), kShortForm),
    Field("SubChId", 6, C0(5, 4), kShortForm),
    Field("Rfa", 3, C0(5, 6), kLongForm),
    Field("SCId", 12, C0(5, 7), kLongForm),
    Field("Language", 8, C0(5, 5)),
};

inline constexpr FieldDescriptor kFig0_6[] = {
    Field("Id list flag", 1, C0(6, 2)),
    Field("LA", 1, C0(6, 3)),
    Field("S/H", 1, C0(6, 4)),
    Field("ILS", 1, C0(6, 5)),
    Field("LSN", 12, C0(6, 6)),
};
// One byte either way: 1 + 2 + 1 + 4 bits with 16-bit ids, 4 + 4 bits with 32-bit ids. The two Rfu
// fields can share word 7 because only one of them is present.
inline constexpr FieldDescriptor kFig0_6IdList[] = {
    Field("Rfu", 1, C0(6, 7), kIds16),
    Field("IdLQ", 2, C0(6, 8), kIds16),
    Field("Shd", 1, C0(6, 9), kIds16),
    Field("Rfu", 4, C0(6, 7), kPdFlag),
    Field("Number Ids", 4, C0(6, 11)),
};
// An id takes two bytes, or three when the ILS flag in word 5 puts an ECC before it.
inline constexpr FieldDescriptor kFig0_6Id16[] = {
    Field("ECC", 8, C0(6, 24), If(C0(6, 5))),
    Field("Id", 16, C0(6, 37)),
};
// The upper half carries no P/D condition here, so this table fits 32-bit ids only and has to be
// chosen as a whole.
inline constexpr FieldDescriptor kFig0_6Id32[] = {
    Field("ServId E", 16, C0(6, 44)),
    Field("ServId", 16, C0(6, 51)),
};

// TMId is given once per entry, so its switch settles the form of all the components that follow.
inline constexpr FieldDescriptor kFig0_7[] = {
    Field("Rfa", 2, C0(7, 2)),
    Field("TMId", 2, C0(7, 3), kAlways, TmIdSwitch),
    Field("Numb Serv comp", 4, C0(7, 4)),
};
// Three bytes for TMId 3 (2 + 12 + 10 bits), two otherwise (6 + 10 bits).
inline constexpr FieldDescriptor kFig0_7Component[] = {
    Field("Rfa1", 2, C0(7, 46), kTmId3),
    Field("SCId", 12, C0(7, 60), kTmId3),
    Field("SubChId/FIDCId", 6, C0(7, 18), kTmIdNot3),
    Field("Ext DSCTy", 10, C0(7, 32)),
};

// Runs from 4 bytes (16-bit id, short form, no Rfa) to 8 bytes (32-bit id, long form, Rfa). The
// closing Rfa byte depends on the Ext Flag read several fields earlier.
inline constexpr FieldDescriptor kFig0_8[] = {
    Field("Servid E", 16, C0(8, 2), kPdFlag),
    Field("Servid", 16, C0(8, 3)),
    Field("Ext Flag", 1, C0(8, 4)),
    Field("Rfa1", 3, C0(8, 5)),
    Field("SCIdS", 4, C0(8, 6)),
    Field("L/S Flag", 1, C0(8, 7), kAlways, FormSwitch),
    Field("MSC/FIC Flag", 1, C0(8, 8), kShortForm),
    Field("SubChId", 6, C0(8, 9), kShortForm),
    Field("Rfa2", 3, C0(8, 10), kLongForm),
    Field("SCId", 12, C0(8, 11), kLongForm),
    Field("Rfa", 8, C0(8, 12), If(C0(8, 4))),
};

inline constexpr FieldDescriptor kFig0_9[] = {
    Field("Extended", 1, E0(9, 0)),
    Field("LTOunique", 1, E0(9, 1)),
    Field("EnsLTO", 6, E0(9, 2)),
    Field("EnsECC", 8, E0(9, 3)),
    Field("InternalId", 8, E0(9, 4)),
};
// ECC is present only with 16-bit ids, so this part takes two bytes with them and one byte with
// 32-bit ids.
inline constexpr FieldDescriptor kFig0_9SubField[] = {
    Field("NumServices", 2, E0(9, 13)),
    Field("LTO", 6, E0(9, 22)),
    Field("ECC", 8, E0(9, 31), kIds16),
};
inline constexpr FieldDescriptor kFig0_9Service[] = {
    Field("ServId E", 16, E0(9, 67), kPdFlag),
    Field("ServId", 16, E0(9, 103)),
};

// Four bytes; a set UTC flag adds 6 + 10 bits of seconds and milliseconds, making six.
inline constexpr FieldDescriptor kFig0_10[] = {
    Field("Extended", 1, E0(10, 0)),
    Field("MJD", 17, E0(10, 1)),
    Field("LSI", 1, E0(10, 2)),
    Field("CI", 1, E0(10, 3)),
    Field("UTC flag", 1, E0(10, 4)),
    Field("Hours", 5, E0(10, 5)),
    Field("Minutes", 6, E0(10, 6)),
    Field("Seconds", 6, E0(10, 7), If(E0(10, 4))),
    Field("Millisec", 10, E0(10, 8), If(E0(10, 4))),
};

// Both forms share the first two bytes. The switch on GATy then selects one more byte that
// introduces the TII lists, or seven bytes of coordinates (16 + 16 + 12 + 12 bits).
inline constexpr FieldDescriptor kFig0_11[] = {
    Field("GATy", 4, C0(11, 2), kAlways, FormSwitch),
    Field("G/E flag", 1, C0(11, 3)),
    Field("Region Id high", 5, C0(11, 4)),
    Field("Region Id low", 6, C0(11, 5)),
    Field("Rfu", 3, C0(11, 6), kShortForm),
    Field("Length TII", 5, C0(11, 7), kShortForm),
    Field("Lat coarse", 16, C0(11, 288), kLongForm),
    Field("Long coarse", 16, C0(11, 289), kLongForm),
    Field("Lat extent", 12, C0(11, 290), kLongForm),
    Field("Long extent", 12, C0(11, 291), kLongForm),
};
inline constexpr FieldDescriptor kFig0_11TiiList[] = {
    Field("Rfa1", 1, C0(11, 17)),
    Field("MainId", 7, C0(11, 27)),
    Field("Rfa2", 3, C0(11, 37)),
    Field("Length SubId", 5, C0(11, 47)),
};
// Five-bit elements can end off a byte boundary: three take 15 bits and leave one to pad, one
// alone leaves three.
inline constexpr FieldDescriptor kFig0_11SubId[] = {
    Field("SubId", 5, C0(11, 287)),
};
// One bit wide so that it can be repeated up to the next byte boundary. Its word is the state's
// "zero", which lies outside the entry record.
inline constexpr FieldDescriptor kFig0_11Padding[] = {
    Field("Padding Bit", 1, BR_OFF(zero)),
};

// EId hangs on the OE flag of the type header and Language on the L-Flag of this entry, giving one
// to four bytes.
inline constexpr FieldDescriptor kFig0_12[] = {
    Field("EId", 16, E0(12, 0), kOeFlag),
    Field("L-Flag", 1, E0(12, 1)),
    Field("Rfa", 3, E0(12, 2)),
    Field("Rfu", 2, E0(12, 3)),
    Field("FF", 2, E0(12, 4)),
    Field("Language", 8, E0(12, 5), If(E0(12, 1))),
};

inline constexpr FieldDescriptor kFig0_13[] = {
    Field("ServId E", 16, C0(13, 2), kPdFlag),
    Field("ServId", 16, C0(13, 3)),
    Field("SCIdS", 4, C0(13, 4)),
    Field("ApplNum", 4, C0(13, 5)),
};
inline constexpr FieldDescriptor kFig0_13Application[] = {
    Field("ApplType", 11, C0(13, 18)),
    Field("ApplLen", 5, C0(13, 31)),
};

// Five bytes; a set Update flag adds the new id and the new number, four bytes more.
inline constexpr FieldDescriptor kFig0_16[] = {
    Field("Servid", 16, C0(16, 2)),
    Field("PNum", 16, C0(16, 3)),
    Field("Rfa", 2, C0(16, 4)),
    Field("Rfu", 4, C0(16, 5)),
    Field("Continuation flag", 1, C0(16, 6)),
    Field("Update flag", 1, C0(16, 7)),
    Field("New SId", 16, C0(16, 8), If(C0(16, 7))),
    Field("New PNum", 16, C0(16, 9), If(C0(16, 7))),
};

// NFC 1 passes mask 3 but not mask 2, so one fine code follows; NFC 2 or 3 passes both, so two
// follow. The entry runs from 4 to 8 bytes.
inline constexpr FieldDescriptor kFig0_17[] = {
    Field("SId", 16, C0(17, 2)),
    Field("S/D", 1, C0(17, 3)),
    Field("P/S", 1, C0(17, 4)),
    Field("L flag", 1, C0(17, 5)),
    Field("NCC", 1, C0(17, 6)),
    Field("Rfa1", 2, C0(17, 7)),
    Field("NFC", 2, C0(17, 8)),
    Field("Language", 8, C0(17, 9), If(C0(17, 5))),
    Field("Rfa2", 2, C0(17, 10)),
    Field("Rfu", 1, C0(17, 11)),
    Field("Int Code", 5, C0(17, 12)),
    Field("Rfa_1", 2, C0(17, 13), If(C0(17, 6))),
    Field("Coarse Code", 6, C0(17, 14), If(C0(17, 6))),
    Field("Fine Code 1", 8, C0(17, 15), If(C0(17, 8), 3)),
    Field("Fine Code 2", 8, C0(17, 16), If(C0(17, 8), 2)),
};

inline constexpr FieldDescriptor kFig0_18[] = {
    Field("SId", 16, C0(18, 2)),
    Field("Asu flags", 16, C0(18, 3)),
    Field("Rfa", 3, C0(18, 4)),
    Field("Num cluster", 5, C0(18, 5)),
};
inline constexpr FieldDescriptor kFig0_18Cluster[] = {
    Field("Cluster Id", 8, C0(18, 29)),
};

// Four bytes, or five with the Region flag; Rfa and Region Id Low share that condition because
// together they fill the extra byte.
inline constexpr FieldDescriptor kFig0_19[] = {
    Field("Cluster Id", 8, C0(19, 2)),
    Field("Asw flags", 16, C0(19, 3)),
    Field("New flag", 1, C0(19, 4)),
    Field("Region flag", 1, C0(19, 5)),
    Field("SubChId", 6, C0(19, 6)),
    Field("Rfa", 2, C0(19, 7), If(C0(19, 5))),
    Field("Region Id Low", 6, C0(19, 8), If(C0(19, 5))),
};

// Up to LFN the entry takes 4 bytes in the short form and 7 in the long; F1 and F3 then add four
// bytes each. SubchId / FIDCId is listed twice because its bit position differs between the forms,
// but both lines store to word 4.
inline constexpr FieldDescriptor kFig0_20[] = {
    Field("L/S Flag", 1, C0(20, 2), kAlways, FormSwitch),
    Field("MSC/ FIC flag", 1, C0(20, 3), kShortForm),
    Field("SubchId / FIDCId ", 6, C0(20, 4), kShortForm),
    Field("Rfa 1 ", 2, C0(20, 5), kShortForm),
    Field("A/D SCTy ", 6, C0(20, 6), kShortForm),
    Field("Rfa2 ", 2, C0(20, 7), kLongForm),
    Field("Packet flag ", 1, C0(20, 8), kLongForm),
    Field("SCId ", 12, C0(20, 9), kLongForm),
    Field("Rfu ", 2, C0(20, 10), kLongForm),
    Field("DSCTy ", 6, C0(20, 11), kLongForm),
    Field("SubchId / FIDCId ", 6, C0(20, 4), kLongForm),
    Field("Packet address ", 10, C0(20, 12), kLongForm),
    Field("F1", 1, C0(20, 13)),
    Field("F2", 1, C0(20, 14)),
    Field("F3", 1, C0(20, 15)),
    Field("LFN", 13, C0(20, 16)),
    Field("F5", 1, C0(20, 17), If(C0(20, 13))),
    Field("Time", 11, C0(20, 18), If(C0(20, 13))),
    Field("Rfa 3", 1, C0(20, 19), If(C0(20, 13))),
    Field("CAId", 3, C0(20, 20), If(C0(20, 13))),
    Field("SCCA", 16, C0(20, 21), If(C0(20, 13))),
    Field("Service user group field HIGH", 16, C0(20, 22), If(C0(20, 15))),
    Field("Service user group field LOW", 16, C0(20, 23), If(C0(20, 15))),
};

inline constexpr FieldDescriptor kFig0_21[] = {
    Field("Region Id high", 5, C0(21, 2)),
    Field("Region Id low", 6, C0(21, 3)),
    Field("Length FI", 5, C0(21, 4)),
};
inline constexpr FieldDescriptor kFig0_21List[] = {
    Field("Id Field", 16, C0(21, 11)),
    Field("R&M", 4, C0(21, 18)),
    Field("Cont. Flag", 1, C0(21, 25)),
    Field("Length Freq List", 3, C0(21, 32)),
};
// R&M selects among three layouts, which a mask test cannot express, so each has its own table.
// They all store Frequency at word 130, and its width and meaning follow from R&M.
inline constexpr FieldDescriptor kFig0_21Frequency24[] = {  // R&M 0 and 1
    Field("Control Field", 5, C0(21, 81)),
    Field("Frequency", 19, C0(21, 130)),
};
inline constexpr FieldDescriptor kFig0_21Frequency8[] = {  // R&M 8, 9 and 10
    Field("Frequency", 8, C0(21, 130)),
};
inline constexpr FieldDescriptor kFig0_21Frequency16[] = {  // R&M 12
    Field("Frequency", 16, C0(21, 130)),
};

// Six bytes with full coordinates in the short form, two in the long form, where Num SubId
// announces six-byte elements instead.
inline constexpr FieldDescriptor kFig0_22[] = {
    Field("M/S", 1, C0(22, 2), kAlways, FormSwitch),
    Field("MainId", 7, C0(22, 3)),
    Field("Lat coarse", 16, C0(22, 4), kShortForm),
    Field("Long coarse", 16, C0(22, 5), kShortForm),
    Field("Lat fine", 4, C0(22, 6), kShortForm),
    Field("Long fine", 4, C0(22, 7), kShortForm),
    Field("Rfu", 5, C0(22, 8), kLongForm),
    Field("Num SubId", 3, C0(22, 9), kLongForm),
};
inline constexpr FieldDescriptor kFig0_22SubId[] = {
    Field("SubId", 5, C0(22, 13)),
    Field("TD", 11, C0(22, 17)),
    Field("Lat offset", 16, C0(22, 21)),
    Field("Long offset", 16, C0(22, 25)),
};

inline constexpr FieldDescriptor kFig0_23[] = {
    Field("ServId E", 16, C0(23, 2), kPdFlag),
    Field("ServId", 16, C0(23, 3)),
    Field("Rfa", 5, C0(23, 4)),
    Field("Region Id upper", 5, C0(23, 5)),
    Field("Region Id lower", 6, C0(23, 6)),
};

inline constexpr FieldDescriptor kFig0_24[] = {
    Field("Servid E", 16, C0(24, 2), kPdFlag),
    Field("Servid", 16, C0(24, 3)),
    Field("Rfa", 1, C0(24, 4)),
    Field("CAId", 3, C0(24, 5)),
    Field("Num EIds", 4, C0(24, 6)),
};
inline constexpr FieldDescriptor kFig0_24EId[] = {
    Field("EId", 16, C0(24, 18)),
};

inline constexpr FieldDescriptor kFig0_25[] = {
    Field("Servid", 16, C0(25, 2)),
    Field("Asu flags", 16, C0(25, 3)),
    Field("Rfu", 4, C0(25, 4)),
    Field("Num EIds", 4, C0(25, 5)),
};
inline constexpr FieldDescriptor kFig0_25EId[] = {
    Field("EId", 16, C0(25, 17)),
};

// Seven bytes, or eight with the Region Flag. The flag governs only Region Id OE and its Rfa;
// Region Id CE is present regardless, filling the byte it shares with the two flags.
inline constexpr FieldDescriptor kFig0_26[] = {
    Field("Cluster Id CE", 8, C0(26, 2)),
    Field("Asw Flags", 16, C0(26, 3)),
    Field("New Flag", 1, C0(26, 4)),
    Field("Region Flag", 1, C0(26, 5)),
    Field("Region Id CE", 6, C0(26, 6)),
    Field("EId OE", 16, C0(26, 7)),
    Field("Cluster Id OE", 8, C0(26, 8)),
    Field("Rfa", 2, C0(26, 9), If(C0(26, 5))),
    Field("Region Id OE", 6, C0(26, 10), If(C0(26, 5))),
};

inline constexpr FieldDescriptor kFig0_27[] = {
    Field("SId", 16, C0(27, 2)),
    Field("Rfu", 4, C0(27, 3)),
    Field("Num PI codes", 4, C0(27, 4)),
};
inline constexpr FieldDescriptor kFig0_27Pi[] = {
    Field("PI", 16, C0(27, 17)),
};

inline constexpr FieldDescriptor kFig0_28[] = {
    Field("Cluster Id", 8, C0(28, 2)),
    Field("New flag", 1, C0(28, 3)),
    Field("Rfa", 1, C0(28, 4)),
    Field("Region Id", 6, C0(28, 5)),
    Field("PI", 16, C0(28, 6)),
};

inline constexpr FieldDescriptor kFig0_29[] = {
    Field("Orbit type", 3, E0(29, 0)),
    Field("Occurance handover", 13, E0(29, 1)),
};

// Five bytes, plus two with DSF and one with TDF. ADF is stored here but conditions nothing in
// this table, because the part it announces has a table of its own.
inline constexpr FieldDescriptor kFig0_30[] = {
    Field("EId", 16, E0(30, 0)),
    Field("Latitude", 8, E0(30, 1)),
    Field("Longitude", 8, E0(30, 2)),
    Field("Rfu", 5, E0(30, 3)),
    Field("DSF", 1, E0(30, 4)),
    Field("TDF", 1, E0(30, 5)),
    Field("ADF", 1, E0(30, 6)),
    Field("RfU Doppler Shift Difference", 6, E0(30, 7), If(E0(30, 4))),
    Field("Frequency diff 1", 10, E0(30, 8), If(E0(30, 4))),
    Field("Time Delay Difference", 8, E0(30, 9), If(E0(30, 5))),
};
// Continues in the same record at word 10. Two bytes, plus four (4 + 17 + 11 bits) when the d and
// t flag is set.
inline constexpr FieldDescriptor kFig0_30Absolute[] = {
    Field("Rfu Absolute Doppler shift", 5, E0(30, 10)),
    Field("d and t flag ", 1, E0(30, 11)),
    Field("Frequency diff 2", 10, E0(30, 12)),
    Field("Rfu date and time", 4, E0(30, 13), If(E0(30, 11))),
    Field("MJD", 17, E0(30, 14), If(E0(30, 11))),
    Field("UTC short form", 11, E0(30, 15), If(E0(30, 11))),
};

// ---- FIG 1 ----
#define E1(ext, w) BR_W(fig1_##ext, w)

// The 16 raw label bytes lie between the id and the flags, so the two cannot share one table; the
// chain places the raw bytes after the id group.
inline constexpr FieldDescriptor kFig1_0Id[] = {Field("Ens.Id", 16, E1(0, 0))};
inline constexpr FieldDescriptor kFig1_0Flags[] = {Field("Ch.flags", 16, E1(0, 1))};
inline constexpr FieldDescriptor kFig1_1Id[] = {Field("SId", 16, E1(1, 0))};
inline constexpr FieldDescriptor kFig1_1Flags[] = {Field("Ch.flags", 16, E1(1, 1))};
// Fine.code comes before Language in the FIG although its word comes after, so the lines must not
// be sorted by store.
inline constexpr FieldDescriptor kFig1_2Head[] = {
    Field("Cou.flag", 1, E1(2, 0)),
    Field("C/F.flag", 1, E1(2, 1)),
    Field("Coarse.code", 6, E1(2, 2)),
    Field("Fine.code", 8, E1(2, 4), If(E1(2, 1))),
    Field("Language", 8, E1(2, 3)),
};
// The last three fields depend on Cou.flag from the head, so the head has to be walked first.
inline constexpr FieldDescriptor kFig1_2Tail[] = {
    Field("Chr Flag.Field", 16, E1(2, 9)),
    Field("ECC", 8, E1(2, 10), If(E1(2, 0))),
    Field("Cou.Id", 4, E1(2, 11), If(E1(2, 0))),
    Field("Rfa", 4, E1(2, 12), If(E1(2, 0))),
};
inline constexpr FieldDescriptor kFig1_3Id[] = {
    Field("Rfa", 2, E1(3, 0)),
    Field("Region Id", 6, E1(3, 1)),
};
inline constexpr FieldDescriptor kFig1_3Flags[] = {Field("Ch.flags", 16, E1(3, 2))};
// The P/D bit is part of the identifier itself, so its own word 0 is the condition here, not
// kPdFlag, which reads the FIG 0 header. The identifier takes 3 or 5 bytes.
inline constexpr FieldDescriptor kFig1_4Id[] = {
    Field("P/D", 1, E1(4, 0)),
    Field("Rfa", 3, E1(4, 1)),
    Field("SCIdS", 4, E1(4, 2)),
    Field("ServId E", 16, E1(4, 3), If(E1(4, 0))),
    Field("ServId", 16, E1(4, 4)),
};
inline constexpr FieldDescriptor kFig1_4Flags[] = {Field("Ch.flags", 16, E1(4, 10))};
// A 32-bit id kept as two 16-bit halves, high half first: 0xE1C00098 becomes 0xE1C0 and 0x0098.
inline constexpr FieldDescriptor kFig1_5Id[] = {
    Field("SId high", 16, E1(5, 0)),
    Field("SId low", 16, E1(5, 1)),
};
inline constexpr FieldDescriptor kFig1_5Flags[] = {Field("Ch.flags", 16, E1(5, 2))};

// ---- FIG 5 ----
#define E5(ext, w) BR_W(fig5_##ext, w)

// Eight bytes, or twelve when F1 adds the 32 bits from F3 to SCCA. The two PUG halves are always
// present.
inline constexpr FieldDescriptor kFig5_0Long[] = {
    Field("SubChId", 6, E5(0, 8)),
    Field("Packet address", 10, E5(0, 9)),
    Field("F1", 1, E5(0, 10)),
    Field("F2", 1, E5(0, 11)),
    Field("Rfa1", 1, E5(0, 12)),
    Field("LFN", 13, E5(0, 13)),
    Field("F3", 1, E5(0, 14), If(E5(0, 10))),
    Field("Time", 11, E5(0, 15), If(E5(0, 10))),
    Field("Rfa", 1, E5(0, 16), If(E5(0, 10))),
    Field("CAId", 3, E5(0, 17), If(E5(0, 10))),
    Field("SCCA", 16, E5(0, 18), If(E5(0, 10))),
    Field("PUG high", 16, E5(0, 19)),
    Field("PUG2 low", 16, E5(0, 20)),
};
// A 37-bit message split over two words: the top 13 bits go to word 4 and the lower 24 to word 5,
// so bit 24 of the message is bit 0 of word 4.
inline constexpr FieldDescriptor kFig5_1Message[] = {
    Field("TMC Message high", 13, BR_W(fig5_1.current, 4)),
    Field("TMC Message low", 24, BR_W(fig5_1.current, 5)),
};

// ---- element groups of the repeated parts ----
inline constexpr ElementGroup kFig0_2Components{Fields(kFig0_2Component), 13};
// The count equals the distance between the stores of one element's fields: 24 + 13 = 37 here, and
// 44 + 7 = 51 for the 32-bit ids. Changing a count therefore also means moving stores in the
// tables above.
inline constexpr ElementGroup kFig0_6Ids16{Fields(kFig0_6Id16), 13};
inline constexpr ElementGroup kFig0_6Ids32{Fields(kFig0_6Id32), 7};
inline constexpr ElementGroup kFig0_7Components{Fields(kFig0_7Component), 14};
inline constexpr ElementGroup kFig0_9SubFields{Fields(kFig0_9SubField), 9};
// Stores 67 and 103 are 36 words apart. Nine sub-fields with a 2-bit NumServices can announce at
// most 9 x 3 = 27 services, which fits.
inline constexpr ElementGroup kFig0_9Services{Fields(kFig0_9Service), 36};
inline constexpr ElementGroup kFig0_11TiiLists{Fields(kFig0_11TiiList), 10};
// The 240 words after Length SubId's word 47 end at 287, right before Lat coarse at 288.
inline constexpr ElementGroup kFig0_11SubIds{Fields(kFig0_11SubId), 240};
inline constexpr ElementGroup kFig0_13Applications{Fields(kFig0_13Application), 13};
// Num cluster is five bits wide and can say 31, more than these 24 elements, so the announced
// number alone is no bound for the array.
inline constexpr ElementGroup kFig0_18Clusters{Fields(kFig0_18Cluster), 24};
inline constexpr ElementGroup kFig0_21Lists{Fields(kFig0_21List), 7};
// 49 is seven lists times seven, the highest value of the 3-bit Length Freq List. The three
// frequency groups use the same words, so their counts must agree.
inline constexpr ElementGroup kFig0_21Frequencies24{Fields(kFig0_21Frequency24), 49};
inline constexpr ElementGroup kFig0_21Frequencies8{Fields(kFig0_21Frequency8), 49};
inline constexpr ElementGroup kFig0_21Frequencies16{Fields(kFig0_21Frequency16), 49};
// Num SubId can say 7, but there is room for four elements, each field's store lying four words
// after the previous one.
inline constexpr ElementGroup kFig0_22SubIds{Fields(kFig0_22SubId), 4};
inline constexpr ElementGroup kFig0_24EIds{Fields(kFig0_24EId), 12};
inline constexpr ElementGroup kFig0_25EIds{Fields(kFig0_25EId), 12};
inline constexpr ElementGroup kFig0_27Pis{Fields(kFig0_27Pi), 13};

// ---- chains of descriptor groups; decoding chains end with stage 2, 3 or 4, encoding
// chains with 32, 48 or 64 ----
template <size_t N>
constexpr DescriptorGroup Group(const FieldDescriptor (&f)[N], bool last, uint16_t stage,
                                int32_t raw = kNoReference, uint16_t rawBytes = 0) {
  // Takes the field count from the array's type, so a table can grow without a number to update. A
  // raw offset other than kNoReference names the state bytes for rawBytes of raw data that follow
  // the fields.
  return {f, static_cast<uint16_t>(N), static_cast<uint16_t>(last ? 1 : 0), kNoReference, raw, rawBytes, stage};
}

// The stage is a template argument, so reading and writing get separate chains over the same field
// tables.
template <uint16_t S> inline constexpr DescriptorGroup kFigHeaderChain[] = {Group(kFigHeader, true, S)};
template <uint16_t S> inline constexpr DescriptorGroup kFig0HeaderChain[] = {Group(kFig0Header, true, S)};
template <uint16_t S> inline constexpr DescriptorGroup kFig1HeaderChain[] = {Group(kFig1Header, true, S)};
template <uint16_t S> inline constexpr DescriptorGroup kFig5HeaderChain[] = {Group(kFig5Header, true, S)};
template <uint16_t S> inline constexpr DescriptorGroup kFig6HeaderChain[] = {Group(kFig6Header, true, S)};
template <uint16_t S> inline constexpr DescriptorGroup kFig0_0Chain[] = {Group(kFig0_0, true, S)};
template <uint16_t S> inline constexpr DescriptorGroup kFig0_10Chain[] = {Group(kFig0_10, true, S)};
template <uint16_t S> inline constexpr DescriptorGroup kFig0_29Chain[] = {Group(kFig0_29, true, S)};
// Twenty bytes in all: 2 of id, 16 raw from word 2 on, 2 of flags. Only the second group is marked
// last; marking the first would end the chain before the flags.
template <uint16_t S> inline constexpr DescriptorGroup kFig1_0Chain[] = {
    Group(kFig1_0Id, false, S, static_cast<int32_t>(E1(0, 2)), 16), Group(kFig1_0Flags, true, S)};
template <uint16_t S> inline constexpr DescriptorGroup kFig1_1Chain[] = {
    Group(kFig1_1Id, false, S, static_cast<int32_t>(E1(1, 2)), 16), Group(kFig1_1Flags, true, S)};
template <uint16_t S> inline constexpr DescriptorGroup kFig1_3Chain[] = {
    Group(kFig1_3Id, false, S, static_cast<int32_t>(E1(3, 3)), 16), Group(kFig1_3Flags, true, S)};
// The raw bytes start at word 5, after the five identifier words, and fill words 5 to 8.
template <uint16_t S> inline constexpr DescriptorGroup kFig1_4Chain[] = {
    Group(kFig1_4Id, false, S, static_cast<int32_t>(E1(4, 5)), 16), Group(kFig1_4Flags, true, S)};
template <uint16_t S> inline constexpr DescriptorGroup kFig1_5Chain[] = {
    Group(kFig1_5Id, false, S, static_cast<int32_t>(E1(5, 4)), 16), Group(kFig1_5Flags, true, S)};
template <uint16_t S> inline constexpr DescriptorGroup kFig5_0LongChain[] = {Group(kFig5_0Long, true, S)};

// Bare pointers without lengths: the end of each chain is known only from its group marked last.
struct ChainSet {
  const DescriptorGroup* figHeader;
  const DescriptorGroup* fig0Header;
  const DescriptorGroup* fig1Header;
  const DescriptorGroup* fig5Header;
  const DescriptorGroup* fig6Header;
  const DescriptorGroup* fig0_0;
  const DescriptorGroup* fig0_10;
  const DescriptorGroup* fig0_29;
  const DescriptorGroup* fig1_0;
  const DescriptorGroup* fig1_1;
  const DescriptorGroup* fig1_3;
  const DescriptorGroup* fig1_4;
  const DescriptorGroup* fig1_5;
  const DescriptorGroup* fig5_0Long;
};

// The members all have the same pointer type, so the initializers must follow the order of
// ChainSet exactly; a swapped pair would still compile and apply the wrong layout.
template <uint16_t Header, uint16_t TypeHeader, uint16_t Data>
inline constexpr ChainSet kChains{
    kFigHeaderChain<Header>, kFig0HeaderChain<TypeHeader>, kFig1HeaderChain<TypeHeader>,
    kFig5HeaderChain<TypeHeader>, kFig6HeaderChain<TypeHeader>, kFig0_0Chain<Data>,
    kFig0_10Chain<Data>, kFig0_29Chain<Data>, kFig1_0Chain<Data>, kFig1_1Chain<Data>,
    kFig1_3Chain<Data>, kFig1_4Chain<Data>, kFig1_5Chain<Data>, kFig5_0LongChain<Data>};

// The arguments are the stages for the FIG header, the type header and the data. The two sets
// share no value, so a stage number also tells which direction it belongs to.
inline constexpr const ChainSet& kDecodeChains = kChains<2, 3, 4>;
inline constexpr const ChainSet& kEncodeChains = kChains<32, 48, 64>;

#undef E0
#undef C0
#undef E1
#undef E5

}  // namespace vyd::brannic::fields
