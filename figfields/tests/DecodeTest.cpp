// BR_Decode: the decoded-FIG record, results, header flags and the decoding walk's rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "figfields/tests/CodecTesting.h"
#include "figfields/tests/FigBuilder.h"

namespace vyd::brannic::testing {
namespace {

// 0xA5 is the fill a record holds before decoding, so a byte that still has it counts as not
// written. The helper's fill shows elsewhere too: an extension word that is left alone reads
// 0xA5A5.
bool Untouched(const void* p, size_t size) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < size; ++i) {
    if (b[i] != 0xA5) return false;
  }
  return true;
}

// three short sub-channel entries: Length 10
std::vector<uint8_t> ThreeSubChannels() {
  // Each entry is 6 + 10 + 1 + 1 + 6 = 24 bits, or 3 bytes. Three entries and the type header byte
  // give the Length of 10, and the FIG header makes it 11 bytes in all.
  return Fig0(1, Bits()(5, 6)(300, 10)(0, 1)(1, 1)(9, 6)  //
                     (6, 6)(400, 10)(0, 1)(0, 1)(1, 6)   //
                     (7, 6)(500, 10)(0, 1)(1, 1)(2, 6));
}

// a short entry, then a long-form entry whose "CUsize" lies past the data field
std::vector<uint8_t> Overrun() {
  // Both entries take 3 bytes here, but a long form needs 32 bits: 6 + 10 + 1 + 3 + 2 + 10. Only 2
  // of the last 10 bits are carried, so the second entry ends 8 bits short.
  return Fig0(1, Bits()(1, 6)(0, 10)(0, 1)(0, 1)(0, 6)(2, 6)(1, 10)(1, 1)(0, 3)(0, 2)(0, 2));
}

TEST(Decode, NullFigReturns1024AndWritesNothing) {
  BrDecodedFig record;
  std::memset(&record, 0xA5, sizeof record);
  // The end pointer starts at a known address, the record itself, so that the last check can tell
  // whether the call changed it.
  const uint8_t* end = reinterpret_cast<const uint8_t*>(&record);
  uint16_t count = 0xA5A5;
  EXPECT_EQ(BR_Decode(&record, nullptr, &end, &count), 1024);
  EXPECT_TRUE(Untouched(&record, sizeof record));
  EXPECT_EQ(count, 0xA5A5);
  EXPECT_EQ(end, reinterpret_cast<const uint8_t*>(&record));
}

TEST(Decode, PaddingByteWritesOnlyTheHeaderWords) {
  Decoded d = DecodeFig({0x00});
  EXPECT_EQ(d.status, 4);
  EXPECT_EQ(d.record.type, 0);
  EXPECT_EQ(d.record.headerFlags, 0);
  EXPECT_EQ(d.record.stage, 2u);
  EXPECT_EQ(d.record.errorBits, 0u);
  EXPECT_EQ(d.record.figType, 0u);
  EXPECT_EQ(d.record.length, 0u);
  EXPECT_TRUE(Untouched(reinterpret_cast<const uint8_t*>(&d.record) + 2, 10));  // extension .. attributes
  // One range check covers the type header and the entry together, which relies on the two lying
  // next to each other in the record.
  EXPECT_TRUE(Untouched(d.record.typeHeader, sizeof d.record.typeHeader + sizeof d.record.entry));
  // 0xEEEE is what the helper puts into the caller's count beforehand, so a padding byte leaves
  // that count unwritten.
  EXPECT_EQ(d.count, 0xEEEE);
  EXPECT_EQ(d.endOffset(), 1);
}

TEST(Decode, SubChannelsWithTheirAttributeWord) {
  Decoded d = DecodeFig(ThreeSubChannels());
  ASSERT_EQ(d.bytes.size(), 11u);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.count, 3);
  EXPECT_EQ(d.record.count, 3);
  EXPECT_EQ(d.record.type, 0);
  EXPECT_EQ(d.record.extension, 1);
  EXPECT_EQ(d.record.attributes, 0x00011D04u);
  EXPECT_EQ(d.record.stage, 4u);
  EXPECT_EQ(d.record.length, 10u);
  EXPECT_EQ(d.record.typeHeader[3], 1u);
  EXPECT_EQ(d.word(0), 0u);  // offset
  EXPECT_EQ(d.word(1), 3u);  // length
  EXPECT_EQ(d.word(2), 5u);  // SbChId
  EXPECT_EQ(d.word(3), 300u);  // SAD
  EXPECT_EQ(d.word(4), 0u);
  EXPECT_EQ(d.word(5), 1u);
  EXPECT_EQ(d.word(6), 9u);
  // One FIG header byte plus the Length of 10.
  EXPECT_EQ(d.endOffset(), 11);
}

TEST(Decode, HeaderFlags) {
  struct Case {
    const char* name;
    // The flag word has its own bit order: C/N is 1, P/D is 2 and OE is 4, so C/N with P/D gives
    // 3. Charset 15 sets the top four bits of a FIG 1 type header and must not show up as flags;
    // the same goes for the two leading bits of FIG 5.
    std::vector<uint8_t> fig;
    uint8_t flags;
  } cases[] = {
      {"FIG 0 C/N and P/D", Fig0(23, Bits()(0xE1C2, 16)(0x0102, 16)(0, 5)(3, 5)(4, 6), true, false, true), 3},
      {"FIG 0 OE alone", Fig0(17, Bits()(0xC221, 16)(0, 8)(0, 8), false, true, false), 4},
      {"FIG 0 all three", Fig0(23, Bits()(0xE1C2, 16)(0x0102, 16)(0, 5)(3, 5)(4, 6), true, true, true), 7},
      {"FIG 1 OE", Fig1(1, Bits()(0xC221, 16).Text(Label("x"))(0, 16), 15, true), 4},
      {"FIG 1 charset only", Fig1(1, Bits()(0xC221, 16).Text(Label("x"))(0, 16), 15, false), 0},
      {"FIG 5 flags stay clear", Fig5(2, Bits().Raw({1}), true, true, 7), 0},
  };
  for (const auto& c : cases) {
    Decoded d = DecodeFig(c.fig);
    EXPECT_EQ(d.status, 0) << c.name;
    EXPECT_EQ(d.record.headerFlags, c.flags) << c.name;
  }
}

// C/N and P/D each without the other: the header flag, the type-header word and the listed
// field of each by name, and the P/D flag selects the 32-bit service identifiers.
TEST(Decode, CnAndPdFlagsEachAlone) {
  struct Case {
    const char* name;
    bool cn, oe, pd;
    uint8_t flags;
  } cases[] = {
      {"C/N alone", true, false, false, 1},
      {"P/D alone", false, false, true, 2},
      {"C/N and OE", true, true, false, 5},
      {"P/D and OE", false, true, true, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // FIG 0/23, which allows all three flags
    Bits entry;
    // P/D puts 16 more bits in front of the service identifier, so the entry grows from 32 to 48
    // bits, which is the 4 or 6 expected as its length below.
    if (c.pd) entry(0xE1C2, 16);
    entry(0xC221, 16)(0, 5)(3, 5)(4, 6);
    Decoded d = DecodeFig(Fig0(23, entry, c.cn, c.oe, c.pd));
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.record.headerFlags, c.flags);
    EXPECT_EQ(d.record.headerFlags & 1, c.cn ? 1 : 0);  // C/N
    EXPECT_EQ(d.record.headerFlags & 2, c.pd ? 2 : 0);  // P/D
    EXPECT_EQ(d.record.headerFlags & 4, c.oe ? 4 : 0);  // OE
    EXPECT_EQ(d.record.typeHeader[0], c.cn ? 1u : 0u);  // "C/N flag"
    EXPECT_EQ(d.record.typeHeader[1], c.oe ? 1u : 0u);  // "OE flag"
    EXPECT_EQ(d.record.typeHeader[2], c.pd ? 1u : 0u);  // "P/D flag"
    EXPECT_EQ(d.record.typeHeader[3], 23u);             // "Ext."
    // The listing takes no argument: it reads the state left by the last decode, so no other FIG
    // may be decoded in between. The same holds for writing the bytes back further down.
    const ListedFig listed = ListDecodedFig();
    std::vector<std::pair<std::string, uint32_t>> header;
    for (const ListedField& f : listed.typeHeader) header.emplace_back(f.name, f.value);
    EXPECT_EQ(header, (std::vector<std::pair<std::string, uint32_t>>{
                          {"C/N flag", c.cn}, {"OE flag", c.oe}, {"P/D flag", c.pd}, {"Ext.", 23}}));
    EXPECT_EQ(d.count, 1);
    EXPECT_EQ(d.word(1), c.pd ? 6u : 4u);  // the entry's length
    // Without P/D this word is not part of the entry and may still hold a value from an earlier
    // FIG, so it is compared only when the flag is set. The fields after it keep their word
    // positions either way.
    if (c.pd) {
      EXPECT_EQ(d.word(2), 0xE1C2u);  // "ServId E"
    }
    EXPECT_EQ(d.word(3), 0xC221u);            // "ServId"
    EXPECT_EQ(d.word(5), 3u);                 // "Region Id upper"
    EXPECT_EQ(d.word(6), 4u);                 // "Region Id lower"
    // written back with each flag in its own bit of the type header
    EXPECT_EQ(Hex(EncodeStateBytes()), Hex(d.bytes));
    // In the type header byte the flags run C/N, OE, P/D from the top bit. OE with P/D is
    // therefore 0x60 here, although the record's flag word for the same FIG is 6.
    EXPECT_EQ(d.bytes[1] & 0xE0, (c.cn ? 0x80 : 0) | (c.oe ? 0x40 : 0) | (c.pd ? 0x20 : 0));
  }
}

TEST(Decode, TypeAndExtensionResults) {
  // An unknown type stops at stage 2 with error 1, while a known type with an unknown extension
  // reaches stage 3 with error 2. The FIG 5 cases still report a position, 2, just after the FIG
  // header and type header; the other rejected FIGs report none.
  struct Case {
    const char* name;
    std::vector<uint8_t> fig;
    int32_t status;
    uint32_t errors;
    uint32_t stage;
    long endOffset;  // -1: no position
  } cases[] = {
      {"FIG 1/6", Fig1(6, Bits().Raw({1, 2, 3})), 2, 2, 3, -1},
      {"FIG 1/7", Fig1(7, Bits().Raw({1})), 2, 2, 3, -1},
      {"FIG 2", RawFig(0x43, {1, 2, 3}), 1, 1, 2, -1},
      {"FIG 3", RawFig(0x62, {1, 2}), 1, 1, 2, -1},
      {"FIG 4", RawFig(0x81, {1}), 1, 1, 2, -1},
      {"FIG 5/3", Fig5(3, Bits().Raw({1, 2})), 2, 2, 3, 2},
      {"FIG 5/7", Fig5(7, Bits().Raw({1})), 2, 2, 3, 2},
      {"FIG 0/14", Fig0(14, Bits().Raw({1, 2})), 2, 2, 3, -1},
      {"FIG 0/15", Fig0(15, Bits().Raw({1, 2})), 2, 2, 3, -1},
      {"end marker", {0xFF}, 8, 8, 2, 1},
  };
  for (const auto& c : cases) {
    Decoded d = DecodeFig(c.fig);
    EXPECT_EQ(d.status, c.status) << c.name;
    EXPECT_EQ(d.record.errorBits, c.errors) << c.name;
    EXPECT_EQ(d.record.stage, c.stage) << c.name;
    EXPECT_EQ(d.endOffset(), c.endOffset) << c.name;
    // The type is the top three bits of the header byte, so 0x43 gives 2 and 0xFF gives 7. It is
    // recorded even when the FIG is rejected.
    EXPECT_EQ(d.record.type, c.fig[0] >> 5) << c.name;
  }
}

TEST(Decode, UnknownTypeLeavesTheExtensionWordAlone) {
  // 0x62 is 011 00010 in binary: type 3 with Length 2. Both are recorded, but the extension word
  // keeps its fill because the type is refused first.
  Decoded d = DecodeFig(RawFig(0x62, {1, 2}));
  EXPECT_EQ(d.record.extension, 0xA5A5);
  EXPECT_EQ(d.record.figType, 3u);
  EXPECT_EQ(d.record.length, 2u);
}

TEST(Decode, EndMarkerHasTheAttributeWordOfItsDataRow) {
  // The single byte 0xFF reads as type 7 with Length 31. No data bytes follow it, and none are
  // needed for the marker to be recognised.
  Decoded d = DecodeFig({0xFF});
  EXPECT_EQ(d.status, 8);
  EXPECT_EQ(d.record.type, 7);
  EXPECT_EQ(d.record.extension, 0);
  EXPECT_EQ(d.record.attributes, 0x00001D01u);
  EXPECT_EQ(d.record.length, 31u);
  EXPECT_EQ(d.count, 1);
}

TEST(Decode, EntryLimitAndOverrun) {
  // nine short entries and a spare byte: Length 29
  Bits nine;
  for (unsigned i = 0; i < 9; ++i) nine(i + 1, 6)(10 * i, 10)(0, 1)(0, 1)(i, 6);
  // The spare byte leaves data after the ninth entry, so the walk does not simply end with the
  // data field. Nine entries of 3 bytes, this byte and the type header make the Length 29.
  nine(0, 8);
  Decoded limit = DecodeFig(Fig0(1, nine));
  ASSERT_EQ(limit.record.length, 29u);
  EXPECT_EQ(limit.status, 16);
  EXPECT_EQ(limit.count, 9);
  EXPECT_EQ(limit.record.stage, 4u);

  // a long-form entry at offset 3 of a data field of 6 bytes runs past Length minus 1
  Decoded overrun = DecodeFig(Overrun());
  ASSERT_EQ(overrun.record.length, 7u);
  EXPECT_EQ(overrun.status, 4);
  EXPECT_EQ(overrun.count, 1);
  EXPECT_EQ(overrun.word(2), 1u);
}

TEST(Decode, OverrunIsNotReadFromTheNextFig) {
  // the same overrunning FIG followed by another FIG in one buffer
  std::vector<uint8_t> stream = Overrun();
  std::vector<uint8_t> next = Fig0(4, Bits()(0, 1)(0, 1)(4, 6)(0x1111, 16));
  stream.insert(stream.end(), next.begin(), next.end());
  Decoded d = DecodeBounded(stream);
  EXPECT_EQ(d.status, 4);
  EXPECT_EQ(d.count, 1);
  EXPECT_LE(d.endOffset(), 8);
}

TEST(Decode, SubChannelsOfLengthOneHaveNoEntry) {
  // Length 1 covers the type header alone. The walk still reaches stage 4 and looks up the
  // attribute word, so the result 16 is what shows that nothing was stored.
  Decoded d = DecodeFig(Fig0(1, Bits()));
  EXPECT_EQ(d.status, 16);
  EXPECT_EQ(d.record.stage, 4u);
  EXPECT_EQ(d.record.attributes, 0x00011D04u);
  EXPECT_EQ(d.record.count, 0xA5A5);  // the count is not written
  EXPECT_EQ(d.count, 0xEEEE);
}

TEST(Decode, AbsentFieldsKeepTheValuesOfAnEarlierFig) {
  // long form first: Option, Plevel, CUsize
  DecodeFig(Fig0(1, Bits()(3, 6)(3, 10)(1, 1)(2, 3)(1, 2)(99, 10)));
  // The entry area lives on between calls, and a form writes only its own fields: words 5 and 6
  // for the short form, 7 to 9 for the long one. Word 4, the form bit, tells which of them belong
  // to the current FIG.
  Decoded shortForm = DecodeFig(Fig0(1, Bits()(4, 6)(4, 10)(0, 1)(1, 1)(17, 6)));
  EXPECT_EQ(shortForm.word(2), 4u);
  EXPECT_EQ(shortForm.word(5), 1u);
  EXPECT_EQ(shortForm.word(6), 17u);
  EXPECT_EQ(shortForm.word(7), 2u);   // from the long-form FIG
  EXPECT_EQ(shortForm.word(8), 1u);
  EXPECT_EQ(shortForm.word(9), 99u);
  Decoded longForm = DecodeFig(Fig0(1, Bits()(5, 6)(5, 10)(1, 1)(0, 3)(0, 2)(7, 10)));
  EXPECT_EQ(longForm.word(5), 1u);   // from the short-form FIG
  EXPECT_EQ(longForm.word(6), 17u);
  EXPECT_EQ(longForm.word(9), 7u);
}

TEST(Decode, TooManyComponentsKeepTheEntriesBefore) {
  // The first entry is complete in 5 bytes. The second announces 13 components of 16 bits, 26
  // bytes in all, and carries 10. The result is 32, not the 4 of an entry that overruns, and the
  // first entry is still handed out.
  Bits b;
  b(0xC221, 16)(0, 1)(0, 3)(1, 4)(0, 2)(0, 6)(1, 6)(0, 1)(0, 1);  // one component
  b(0xC222, 16)(0, 1)(0, 3)(13, 4);                               // 13 components
  for (int i = 0; i < 5; ++i) b(0, 16);
  Decoded d = DecodeFig(Fig0(2, b));
  EXPECT_EQ(d.record.errorBits, 32u);
  EXPECT_EQ(d.status, 32);
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.word(3), 0xC221u);
  EXPECT_EQ(d.record.stage, 4u);
}

TEST(Decode, LinkageCountOutOfRangeEndsWithStage32) {
  // Id list flag 1, 16-bit ids, ILS 0, Number Ids 13
  Bits b;
  // These fields fill 3 bytes, and 13 identifiers add 26. With the type header the Length is 30,
  // so the FIG itself is well formed and only the count is out of range.
  b(1, 1)(0, 1)(0, 1)(0, 1)(0x123, 12)(0, 1)(0, 2)(0, 1)(13, 4);
  for (int i = 0; i < 13; ++i) b(0x1000 + i, 16);
  Decoded d = DecodeFig(Fig0(6, b));
  EXPECT_EQ(d.record.stage, 32u);
  EXPECT_EQ(d.record.errorBits, 0u);
  EXPECT_EQ(d.status, 16);  // no entry was stored
  // the limits by kind of id: P/D 1 allows 6, ILS 1 allows 8
  struct Case {
    bool pd;
    unsigned ils;
    unsigned ids;
    uint32_t stage;
  } cases[] = {{false, 0, 12, 4}, {false, 1, 8, 4}, {false, 1, 9, 32}, {true, 0, 6, 4}, {true, 0, 7, 32},
               {false, 0, 0, 32}};
  // All three limits come to 24 bytes of identifiers: 12 of 2 bytes, 8 of 3 bytes, or 6 of 4
  // bytes. A count of 0 is out of range as well once the list flag is set.
  for (const auto& c : cases) {
    // the count is checked before the ids: a FIG out of range carries none
    unsigned carried = c.stage == 4 ? c.ids : 0;
    Bits e;
    e(1, 1)(0, 1)(0, 1)(c.ils, 1)(0x123, 12);
    if (c.pd) {
      e(0, 4)(c.ids, 4);
      for (unsigned i = 0; i < carried; ++i) e(0xE000, 16)(i, 16);
    } else {
      e(0, 1)(0, 2)(0, 1)(c.ids, 4);
      for (unsigned i = 0; i < carried; ++i) {
        // With ILS 1 an extra byte precedes each 16-bit identifier, which makes it 3 bytes long.
        if (c.ils) e(0xE0, 8);
        e(i, 16);
      }
    }
    Decoded x = DecodeFig(Fig0(6, e, false, false, c.pd));
    EXPECT_EQ(x.record.stage, c.stage) << c.pd << " " << c.ils << " " << c.ids;
  }
}

TEST(Decode, ServiceComponentCountOutOfRangeEndsAtOnce) {
  Bits b;
  b(0, 2)(0, 2)(1, 4)(1, 6)(2, 10);  // a good entry
  b(0, 2)(0, 2)(15, 4)(0, 16);       // 15 components
  Decoded d = DecodeFig(Fig0(7, b));
  // The result is 0 because one entry had already been stored, whereas the linkage case with no
  // entry returned 16. Only the stage of 32 shows that the walk stopped early.
  EXPECT_EQ(d.record.stage, 32u);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.count, 1);
}

TEST(Decode, TiiListSkipsToTheByteBoundary) {
  // The four fill bits after list 0 are ones on purpose. If they were not skipped, the next eight
  // bits would be 1111 0000 and the MainId of list 1 would come out as 112 instead of 13.
  Decoded d = DecodeFig(Fig0(11, Bits()(0, 4)(0, 1)(1, 5)(2, 6)(0, 3)(8, 5)
                                     (0, 1)(12, 7)(0, 3)(3, 5)(1, 5)(2, 5)(3, 5)(4, 5)(0xF, 4)
                                     (0, 1)(13, 7)(0, 3)(1, 5)(9, 5)(0, 3)));
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.word(1), 11u);                        // 3 + (3 + 2) + (1 + 2)
  EXPECT_EQ(d.word(18), 12u);                       // MainId of list 0
  EXPECT_EQ(d.word(19), 13u);                       // MainId of list 1, read after the skip
  EXPECT_EQ(d.word(48 + 0), 1u);                    // list 0, ids 0 to 3
  EXPECT_EQ(d.word(48 + 3), 4u);
  // Each list has 24 words for its ids, so id j of list i is at word 48 + 24 * i + j.
  EXPECT_EQ(d.word(48 + 24), 9u);                   // list 1, id 0
  EXPECT_EQ(d.word(287), 9u);                       // the read slot holds the last id read
}

TEST(Decode, TmcMessagesAdvanceByFourOrFive) {
  // A message is 13 + 24 = 37 bits and the next one follows without padding. The three start at
  // bits 0, 37 and 74, which lie in bytes 0, 4 and 9, as the listed offsets show.
  DecodeFig(Fig5(1, Bits()(1, 13)(2, 24)(3, 13)(4, 24)(5, 13)(6, 24).Align()));
  ListedFig listed = ListDecodedFig();
  ASSERT_EQ(listed.entries.size(), 3u);
  EXPECT_EQ(listed.entries[0].offset, 0u);
  EXPECT_EQ(listed.entries[1].offset, 4u);
  EXPECT_EQ(listed.entries[2].offset, 9u);
  Decoded d = DecodeFig(Fig5(1, Bits()(0x1ABC, 13)(0xABCDEF, 24)(0x0123, 13)(0x456789, 24).Align()));
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.count, 2);
  EXPECT_EQ(d.word(0), 0u);
  EXPECT_EQ(d.word(1), 4u);
  EXPECT_EQ(d.word(2), 0u);  // began at bit 0
  EXPECT_EQ(d.word(3), 5u);
  EXPECT_EQ(d.word(4), 0x1ABCu);
  EXPECT_EQ(d.word(5), 0xABCDEFu);
  // Two messages are 74 bits, padded to 10 bytes, and the two header bytes come before them.
  EXPECT_EQ(d.endOffset(), 12);  // the partly read last byte is skipped
}

TEST(Decode, LabelsKeepTheirBytes) {
  // The literal is split because a hex escape takes in every hex digit that follows: joined up,
  // \x8e would swallow "abc" and \xff the digits. The pieces add up to 16 bytes, including a
  // control byte and bytes above 0x7F.
  std::string label = "\x01\x8e" "abc\xff" "0123456789";
  Decoded d = DecodeFig(Fig1(0, Bits()(0x4FA1, 16).Text(label)(0xFF00, 16), 2));
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.word(0), 0x4FA1u);
  EXPECT_EQ(d.word(1), 0xFF00u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.record.entry.bytes[8]), 16), label);
  EXPECT_EQ(d.byte(24), 0);
  EXPECT_EQ(d.record.typeHeader[0], 2u);  // charset

  Decoded plain = DecodeFig(Fig1(2, Bits()(0, 1)(0, 1)(3, 6)(0x0F, 8).Text(label)(0x8001, 16)));
  ASSERT_EQ(plain.status, 0);
  // The label fills bytes 20 to 35, so the flags in word 9, at byte 36, follow it directly. In the
  // ensemble label above, the byte after the label is 0.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&plain.record.entry.bytes[20]), 16), label);
  EXPECT_EQ(plain.word(9), 0x8001u);  // no NUL between label and flags
}

TEST(Decode, TypeHeadersAndEntryRows) {
  Decoded f0 = DecodeFig(Fig0(23, Bits()(0xC221, 16)(0, 5)(1, 5)(2, 6), true, true, false));
  EXPECT_EQ(f0.record.typeHeader[0], 1u);
  EXPECT_EQ(f0.record.typeHeader[1], 1u);
  EXPECT_EQ(f0.record.typeHeader[2], 0u);
  EXPECT_EQ(f0.record.typeHeader[3], 23u);

  Decoded f5 = DecodeFig(Fig5(2, Bits().Raw({9, 8}), true, false, 6));
  EXPECT_EQ(f5.record.typeHeader[0], 1u);
  EXPECT_EQ(f5.record.typeHeader[2], 6u);
  EXPECT_EQ(f5.record.typeHeader[3], 2u);
  // For these data FIGs word 0 is the number of data bytes and the bytes themselves start at byte
  // 4.
  EXPECT_EQ(f5.word(0), 2u);
  EXPECT_EQ(f5.byte(4), 9);
  EXPECT_EQ(f5.byte(5), 8);

  Decoded f6 = DecodeFig(Fig6(40, Bits().Raw({1, 2}), 3));
  EXPECT_EQ(f6.status, 0);
  EXPECT_EQ(f6.record.extension, 40);
  EXPECT_EQ(f6.record.attributes, 0u);
  EXPECT_EQ(f6.count, 1);
  EXPECT_EQ(f6.word(0), 3u);   // row 6/0: First/Last
  EXPECT_EQ(f6.word(1), 40u);  // and the extension
  EXPECT_TRUE(Untouched(&f6.record.typeHeader[2], 4));  // an 8-byte type header
  // Extension 40 above has attribute word 0, while extension 0 of the same type has one of its
  // own.
  Decoded f60 = DecodeFig(Fig6(0, Bits().Raw({1})));
  EXPECT_EQ(f60.record.attributes, 0x00001D01u);

  Decoded f7 = DecodeFig(Fig7({0x70, 0x71, 0x72}));
  EXPECT_EQ(f7.status, 0);
  EXPECT_EQ(f7.record.typeHeader[0], 3u);
  EXPECT_EQ(f7.record.attributes, 0x00001D01u);
  EXPECT_EQ(f7.word(0), 3u);
  EXPECT_EQ(f7.byte(4), 0x70);
  EXPECT_EQ(f7.byte(6), 0x72);
}

TEST(Decode, FigWithoutAnEntryRecordCountsOne) {
  // FIG 0/13 is decoded into the state but hands out no record
  DecodeFig(ThreeSubChannels());
  // The sub-channel FIG decoded just before leaves entries in the state. The untouched entry below
  // shows that those old entries are not handed out in place of a record.
  Decoded d = DecodeFig(Fig0(13, Bits()(0xC221, 16)(1, 4)(1, 4)(2, 11)(2, 5).Text("ab")));
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.record.attributes, 0x00021D06u);
  EXPECT_TRUE(Untouched(&d.record.entry, sizeof d.record.entry));
}

TEST(Decode, BoundedInterfaceWithoutBytes) {
  uint8_t one = 0x0A;
  BrDecodedFig record;
  const uint8_t* end = nullptr;
  uint16_t count = 0;
  // The byte announces Length 10, but the size given is 0, so the call returns 2048 with the end
  // at the start of the buffer. A null buffer gives 1024 even with a size of 5.
  EXPECT_EQ(Decode(&record, &one, 0, &end, &count), 2048);
  EXPECT_EQ(end, &one);
  EXPECT_EQ(Decode(&record, nullptr, 5, &end, &count), 1024);
}

}  // namespace
}  // namespace vyd::brannic::testing
