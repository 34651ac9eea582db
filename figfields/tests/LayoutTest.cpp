// The codec's tables against the FIG layouts as this codec lays them out: the row of every
// type and extension (entry record, Length range and header flags allowed), and the entry
// word each field of every extension arrives in. Field stores that were swapped would pass
// a decode-then-encode round trip, since encoding swaps them back; here each decoded word
// is compared with the value the test's own bit packer put into the FIG.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "figfields/FigTables.h"
#include "figfields/tests/CodecTesting.h"
#include "figfields/tests/FigBuilder.h"
#include "figfields/tests/FigCorpus.h"

namespace vyd::brannic::testing {
namespace {

// ---- the per-(type, extension) table ----

constexpr uint8_t CN = 1, PD = 2, OE = 4;

// One expected row, written out by hand so that the codec's table is compared with a second
// source. The length limits count the bytes after the FIG header: 0/0 has one byte of its own
// header plus four or five of data, hence 5 and 6.
struct RowText {
  unsigned type;
  unsigned extension;
  bool present;         // an entry record is handed out and taken in
  uint16_t recordBytes;
  uint8_t minLength;
  uint8_t maxLength;
  uint8_t flags;        // header flags allowed
};

// Every row that is not all zero; FIG 7 uses row 6/1.
constexpr RowText kRowTexts[] = {
    {0, 0, true, 24, 5, 6, 0},        {0, 1, true, 40, 4, 29, CN},
    {0, 2, true, 292, 4, 29, CN},     {0, 3, true, 40, 6, 29, CN},
    {0, 4, true, 24, 4, 28, CN},      {0, 5, true, 32, 3, 29, 0},
    {0, 6, true, 208, 3, 29, CN | PD | OE},
    {0, 7, true, 244, 2, 29, CN},     {0, 8, true, 52, 5, 29, CN},
    {0, 9, true, 416, 4, 29, CN | PD},
    {0, 10, true, 40, 5, 7, 0},       {0, 11, true, 1168, 4, 29, CN},
    {0, 12, true, 48, 6, 29, OE},     {0, 13, false, 0, 6, 29, PD},
    {0, 16, true, 40, 6, 29, OE},     {0, 17, true, 68, 5, 29, OE},
    {0, 18, true, 120, 6, 29, CN},    {0, 19, true, 36, 5, 29, 0},
    {0, 20, true, 96, 5, 29, 0},      {0, 21, true, 524, 6, 29, CN | OE},
    {0, 22, true, 104, 3, 29, CN},    {0, 23, true, 28, 5, 29, CN | PD | OE},
    {0, 24, true, 76, 4, 29, CN | PD | OE},
    {0, 25, true, 72, 6, 29, CN},     {0, 26, true, 44, 8, 29, 0},
    {0, 27, true, 72, 4, 29, CN},     {0, 28, true, 28, 5, 29, 0},
    {0, 29, true, 8, 3, 3, 0},        {0, 30, true, 64, 6, 15, CN | OE},
    {0, 31, true, 5, 6, 6, 0},
    {1, 0, true, 28, 21, 21, OE},     {1, 1, true, 28, 21, 21, OE},
    {1, 2, true, 52, 21, 24, 0},      {1, 3, true, 32, 20, 20, 0},
    {1, 4, true, 44, 22, 24, OE},     {1, 5, true, 36, 23, 23, OE},
    {5, 0, true, 84, 1, 29, 0},       {5, 1, true, 28, 1, 29, 0},
    {5, 2, true, 60, 1, 29, 0},
    {6, 0, true, 8, 1, 29, 0},        {6, 1, true, 36, 1, 29, 0},
};

// Null means that the pair has no row, which the callers take as a row of zeros.
const RowText* FindRow(unsigned type, unsigned extension) {
  for (const RowText& r : kRowTexts) {
    if (r.type == type && r.extension == extension) return &r;
  }
  return nullptr;
}

// Packs the minimum length into bits 0 to 7, the maximum into bits 8 to 15 and the flags from bit
// 16 up. For 0/1 that is 4 | 29 << 8 | 1 << 16 = 0x11D04; a missing row gives 0.
uint32_t AttributeWord(const RowText* r) {
  return r ? uint32_t{r->minLength} | uint32_t{r->maxLength} << 8 | uint32_t{r->flags} << 16 : 0;
}

// Walks the whole table and not just the listed rows, so a row the codec has and the list lacks
// fails too.
TEST(Tables, EveryRowOfThePerTypeAndExtensionTable) {
  for (unsigned type = 0; type < kRowTypes; ++type) {
    for (unsigned ext = 0; ext < kRowExtensions; ++ext) {
      SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(ext));
      const RowText* text = FindRow(type, ext);
      const FigRow& row = Row(type, ext);
      EXPECT_EQ(row.attributes, AttributeWord(text));
      // Checked apart from the attributes because 0/13 has lengths and a flag but no entry record.
      EXPECT_EQ(row.present != 0, text && text->present);
      EXPECT_EQ(row.recordBytes, text ? text->recordBytes : 0);
    }
  }
}

// The attribute word reaches the decoded record from the row of the FIG's type and
// extension: FIG 7 from row 6/1, a FIG 6 of extension 32 or more none.
TEST(Tables, TheDecodedRecordCarriesTheAttributeWordOfItsRow) {
  // Corpus() hands out a const reference, so the two FIG 6 examples are added to a copy.
  std::vector<CorpusFig> figs = Corpus();
  figs.push_back({"6/0", Fig6(0, Bits().Raw({1, 2})), 6, 0, 1});
  figs.push_back({"6/1", Fig6(1, Bits().Raw({3})), 6, 1, 1});
  for (const CorpusFig& fig : figs) {
    SCOPED_TRACE(fig.name);
    Decoded d = DecodeFig(fig.bytes);
    ASSERT_EQ(d.status, 0);
    // A FIG without a row gives a null text here and so an expected word of 0. Type 7 expects the
    // word of row 6/1, 0x1D01.
    const RowText* text = fig.type == 7 ? FindRow(6, 1) : FindRow(fig.type, fig.extension);
    EXPECT_EQ(d.record.attributes, AttributeWord(text));
  }
}

// ---- entry words ----

// Packs a FIG's data field with the test's bit packer and notes, for every field of the
// first entry, the entry-record word its value must arrive in (raw bytes: the record's
// bytes from an offset).
class Entry {
 public:
  // a field of the first entry, expected in word `word`
  Entry& operator()(unsigned word, uint32_t value, unsigned width) {
    // The order of the calls is the order of the bits in the FIG, while the word number is free:
    // the long form of 0/5 packs words 6 and 7 before word 5.
    bits_(value, width);
    words_.push_back({word, value, width});
    return *this;
  }
  // bits that belong to no word of the first entry: later entries, padding
  Entry& Other(uint32_t value, unsigned width) {
    bits_(value, width);
    return *this;
  }
  // bytes copied verbatim to the record from byte `offset`
  Entry& Raw(size_t offset, const std::string& bytes) {
    bits_.Text(bytes);
    raws_.emplace_back(offset, bytes);
    return *this;
  }
  // Padding gets no expected word, so its bits are not compared with anything.
  Entry& Align() {
    bits_.Align();
    return *this;
  }

  // The index counts words of four bytes from the start of the entry record: the 24 bytes of 0/0
  // are words 0 to 5.
  struct Word {
    unsigned index;
    uint32_t value;
    unsigned width;
  };
  const Bits& bits() const { return bits_; }
  const std::vector<Word>& words() const { return words_; }
  const std::vector<std::pair<size_t, std::string>>& raws() const { return raws_; }

 private:
  Bits bits_;
  std::vector<Word> words_;
  std::vector<std::pair<size_t, std::string>> raws_;
};

// Keeps the FIG with the entry it was packed from, so the bytes and the expected words come from
// the same calls and cannot drift apart.
struct Layout {
  std::string name;
  std::vector<uint8_t> fig;
  Entry entry;
};

// header flags of a FIG 0
struct Header0 {
  bool cn = false;
  bool oe = false;
  bool pd = false;
};

// The FIG has to be built before the entry is moved into the result, since a moved-from entry can
// no longer be relied on for its bits. L1 and L5 keep the same order.
Layout L0(std::string name, unsigned ext, Entry e, Header0 h = {}) {
  std::vector<uint8_t> fig = Fig0(ext, e.bits(), h.cn, h.oe, h.pd);
  return {std::move(name), std::move(fig), std::move(e)};
}
Layout L1(std::string name, unsigned ext, Entry e) {
  std::vector<uint8_t> fig = Fig1(ext, e.bits());
  return {std::move(name), std::move(fig), std::move(e)};
}
Layout L5(std::string name, unsigned ext, Entry e, bool d1 = false) {
  std::vector<uint8_t> fig = Fig5(ext, e.bits(), d1);
  return {std::move(name), std::move(fig), std::move(e)};
}

// The values are positional in the order cn, oe, pd, which is not the order of the CN, PD and OE
// table bits.
constexpr Header0 kPd{false, false, true};
constexpr Header0 kOe{false, true, false};

// One FIG per form of every extension with entry fields; the values of fields of one width
// differ, and the one-bit fields of an extension differ in at least one of its FIGs.
void AddFig0Layouts(std::vector<Layout>& l) {
  // Word 5 is only there when word 1 is not 0, so the next FIG, with 0 in word 1, is one byte
  // shorter.
  l.push_back(L0("0/0", 0, Entry()(0, 0x4FA1, 16)(1, 2, 2)(2, 1, 1)(3, 17, 5)(4, 0x5A, 8)(5, 0xC3, 8)));
  l.push_back(L0("0/0 no change", 0, Entry()(0, 0x4FA2, 16)(1, 0, 2)(2, 0, 1)(3, 30, 5)(4, 0xA5, 8)));
  // Word 4 picks the form: 0 fills words 5 and 6, 1 fills words 7 to 9. Words 2 and 3 are common
  // to both.
  l.push_back(L0("0/1 short", 1, Entry()(2, 21, 6)(3, 700, 10)(4, 0, 1)(5, 1, 1)(6, 42, 6)));
  l.push_back(L0("0/1 long", 1, Entry()(2, 9, 6)(3, 333, 10)(4, 1, 1)(7, 5, 3)(8, 2, 2)(9, 777, 10)));
  // Component fields are stored as columns 13 words apart, starting at words 8, 21, 34, 47 and 60,
  // and component i is at the column start plus i. The 12-bit number of component 1 goes to 34 + 1
  // = 35, in the column where component 0 has its second 6-bit field.
  l.push_back(L0("0/2 16-bit", 2,
                 Entry()(3, 0xC221, 16)(4, 1, 1)(5, 6, 3)(6, 2, 4)
                        (8, 1, 2)(21, 9, 6)(34, 17, 6)(47, 1, 1)(60, 0, 1)    // component 0
                        (9, 3, 2)(35, 0xABC, 12)(48, 0, 1)(61, 1, 1)));       // component 1
  // A 32-bit service id arrives as two halves, the high one in word 2 and the low one in word 3. A
  // 16-bit id uses word 3 alone.
  l.push_back(L0("0/2 32-bit", 2,
                 Entry()(2, 0xE1C2, 16)(3, 0x0102, 16)(4, 0, 1)(5, 2, 3)(6, 1, 4)
                        (8, 2, 2)(21, 40, 6)(34, 3, 6)(47, 0, 1)(60, 1, 1),
                 kPd));
  l.push_back(L0("0/2 16-bit, flags", 2,
                 Entry()(3, 0xC222, 16)(4, 1, 1)(5, 0, 3)(6, 1, 4)(8, 0, 2)(21, 5, 6)(34, 6, 6)(47, 0, 1)(60, 1, 1)));
  l.push_back(L0("0/3", 3, Entry()(2, 0x9AB, 12)(3, 5, 3)(4, 1, 1)(5, 2, 2)(6, 44, 6)(7, 13, 6)(8, 0x2F1, 10)(9, 0xBEEF, 16)));
  // The two one-bit fields are 1 and 0 here and 0 and 1 in the next FIG, so swapped stores show up
  // in both.
  l.push_back(L0("0/4", 4, Entry()(2, 1, 1)(3, 0, 1)(4, 37, 6)(5, 0x1234, 16)));
  l.push_back(L0("0/4 main", 4, Entry()(2, 0, 1)(3, 1, 1)(4, 12, 6)(5, 0x4321, 16)));
  l.push_back(L0("0/5 short", 5, Entry()(2, 0, 1)(3, 1, 1)(4, 37, 6)(5, 0x1D, 8)));
  l.push_back(L0("0/5 long", 5, Entry()(2, 1, 1)(6, 6, 3)(7, 0xFED, 12)(5, 0x42, 8)));
  // "Id list flag", "LA", "S/H", "ILS": each pair differs in one of the three FIGs
  l.push_back(L0("0/6 16-bit ids with ECC", 6,
                 Entry()(2, 1, 1)(3, 0, 1)(4, 1, 1)(5, 1, 1)(6, 0xABC, 12)(7, 1, 1)(8, 2, 2)(9, 0, 1)(11, 2, 4)
                        (12, 0xE0, 8)(25, 0x1234, 16)(13, 0xD1, 8)(26, 0x5678, 16)));
  l.push_back(L0("0/6 16-bit ids", 6,
                 Entry()(2, 1, 1)(3, 1, 1)(4, 0, 1)(5, 0, 1)(6, 0x123, 12)(7, 0, 1)(8, 1, 2)(9, 1, 1)(11, 2, 4)
                        (25, 0x4321, 16)(26, 0x8765, 16)));
  // With the P/D flag set, the four bits after the 12-bit number arrive together in word 7;
  // without it they are split over words 7, 8 and 9. The ids move as well, to the columns at words
  // 38 and 45.
  l.push_back(L0("0/6 32-bit ids", 6,
                 Entry()(2, 1, 1)(3, 1, 1)(4, 0, 1)(5, 1, 1)(6, 0x555, 12)(7, 9, 4)(11, 2, 4)
                        (38, 0xE0D2, 16)(45, 0x1234, 16)(39, 0xE1D3, 16)(46, 0x4321, 16),
                 kPd));
  l.push_back(L0("0/7 sub-channels", 7,
                 Entry()(2, 1, 2)(3, 2, 2)(4, 2, 4)(5, 11, 6)(19, 0x155, 10)(6, 22, 6)(20, 0x2AA, 10)));
  // Word 2 tells the two forms apart. The 10-bit sizes go to words 19 and 20 in both, but the
  // components use the columns at words 33 and 47 in place of the sub-channel column at word 5.
  l.push_back(L0("0/7 components", 7,
                 Entry()(2, 2, 2)(3, 3, 2)(4, 2, 4)(33, 1, 2)(47, 0x123, 12)(19, 0x3C3, 10)(34, 2, 2)(48, 0x456, 12)
                        (20, 7, 10)));
  // "Ext Flag", "L/S Flag", "MSC/FIC Flag"
  l.push_back(L0("0/8 16-bit short", 8,
                 Entry()(3, 0xC221, 16)(4, 1, 1)(5, 5, 3)(6, 9, 4)(7, 0, 1)(8, 1, 1)(9, 45, 6)(12, 0xA5, 8)));
  l.push_back(L0("0/8 32-bit long", 8,
                 Entry()(2, 0xE1C2, 16)(3, 0x0042, 16)(4, 0, 1)(5, 3, 3)(6, 6, 4)(7, 1, 1)(10, 2, 3)(11, 0x987, 12), kPd));
  // Word 4 is 0, so the FIG ends without the extra byte that the first 0/8 FIG delivers in word
  // 12.
  l.push_back(L0("0/8 16-bit short, no extension", 8,
                 Entry()(3, 0xC333, 16)(4, 0, 1)(5, 1, 3)(6, 2, 4)(7, 0, 1)(8, 1, 1)(9, 3, 6)));
  // Sub-field i has its ids from word 68 + 4i on. Word 5 says that sub-field 0 has one id, at word
  // 68; word 6 says that sub-field 1 has two, at words 72 and 73.
  l.push_back(L0("0/9 16-bit", 9,
                 Entry()(0, 1, 1)(1, 0, 1)(2, 0x2A, 6)(3, 0xE0, 8)(4, 0x5C, 8)
                        (5, 1, 2)(14, 0x13, 6)(23, 0xE1, 8)(68, 0xC001, 16)                      // sub-field 0
                        (6, 2, 2)(15, 0x24, 6)(24, 0xE2, 8)(72, 0xC002, 16)(73, 0xC003, 16)));  // sub-field 1
  l.push_back(L0("0/9 32-bit", 9,
                 Entry()(0, 1, 1)(1, 1, 1)(2, 5, 6)(3, 0x12, 8)(4, 0x34, 8)
                        (5, 2, 2)(14, 0x3E, 6)(32, 0xE0D1, 16)(68, 0x0001, 16)(33, 0xE0D2, 16)(69, 0x0002, 16),
                 kPd));
  // "Extended", "LSI", "CI", "UTC flag"
  l.push_back(L0("0/10", 10,
                 Entry()(0, 0, 1)(1, 59000, 17)(2, 1, 1)(3, 0, 1)(4, 1, 1)(5, 13, 5)(6, 37, 6)(7, 58, 6)(8, 999, 10)));
  // 131071 is the largest value of 17 bits, so a mask that is too narrow fails here. Any two of
  // the one-bit words 0, 2, 3 and 4 differ in at least one of the two 0/10 FIGs.
  l.push_back(L0("0/10 other flags", 10,
                 Entry()(0, 1, 1)(1, 131071, 17)(2, 0, 1)(3, 0, 1)(4, 1, 1)(5, 23, 5)(6, 2, 6)(7, 44, 6)(8, 1, 10)));
  // 0x8001 has its top bit set and is still expected as plain 0x8001: the word holds the raw bits
  // with no sign extension.
  l.push_back(L0("0/11 coordinates", 11,
                 Entry()(2, 1, 4)(3, 1, 1)(4, 21, 5)(5, 42, 6)(288, 0x7FFF, 16)(289, 0x8001, 16)(290, 0xABC, 12)
                        (291, 0x123, 12)));
  // List i has its 5-bit values from word 48 + 24i on, one more than the number in word 38 + i: 3
  // there gives four values, 2 gives three. List 0 takes 36 bits, so the alignment fills it up to
  // 40 before list 1 starts.
  l.push_back(L0("0/11 TII lists", 11,
                 Entry()(2, 2, 4)(3, 0, 1)(4, 7, 5)(5, 50, 6)(6, 5, 3)(7, 9, 5)
                        (8, 1, 1)(18, 100, 7)(28, 6, 3)(38, 3, 5)(48, 11, 5)(49, 12, 5)(50, 13, 5)(51, 14, 5)
                        .Align()                                                       // list 0
                        (9, 0, 1)(19, 27, 7)(29, 1, 3)(39, 2, 5)(72, 21, 5)(73, 22, 5)(74, 23, 5)
                        .Align()));                                                    // list 1
  // The eight raw bytes go to offsets 24 to 31 and the sixteen of the next FIG to 32 to 47, which
  // ends the 48-byte record. Word 0 is packed only here, where the OE flag is set.
  l.push_back(L0("0/12 eight raw bytes", 12,
                 Entry()(0, 0xE1C0, 16)(1, 1, 1)(2, 5, 3)(3, 2, 2)(4, 1, 2)(5, 0x0F, 8).Raw(24, "ABCDEFGH"), kOe));
  l.push_back(L0("0/12 sixteen raw bytes", 12,
                 Entry()(1, 0, 1)(2, 2, 3)(3, 1, 2)(4, 3, 2).Raw(32, "0123456789abcdef")));
}

void AddLaterFig0Layouts(std::vector<Layout>& l) {
  l.push_back(L0("0/16", 16,
                 Entry()(2, 0xC221, 16)(3, 0x1234, 16)(4, 3, 2)(5, 10, 4)(6, 0, 1)(7, 1, 1)(8, 0xC333, 16)
                        (9, 0x4321, 16)));
  // Word 7 is 0, so the two fields that fill words 8 and 9 in the FIG above are left out.
  l.push_back(L0("0/16 continued", 16, Entry()(2, 0xC222, 16)(3, 0x5678, 16)(4, 1, 2)(5, 6, 4)(6, 1, 1)(7, 0, 1)));
  // "S/D", "P/S", "L flag", "NCC", "Rfu"
  l.push_back(L0("0/17 language, coarse and fine codes", 17,
                 Entry()(2, 0xC221, 16)(3, 1, 1)(4, 0, 1)(5, 1, 1)(6, 1, 1)(7, 1, 2)(8, 2, 2)(9, 0x09, 8)(10, 3, 2)
                        (11, 0, 1)(12, 10, 5)(13, 0, 2)(14, 33, 6)(15, 0xAA, 8)(16, 0x55, 8)));
  l.push_back(L0("0/17 language and one fine code", 17,
                 Entry()(2, 0xC222, 16)(3, 0, 1)(4, 1, 1)(5, 1, 1)(6, 0, 1)(7, 3, 2)(8, 1, 2)(9, 0x0F, 8)(10, 2, 2)
                        (11, 1, 1)(12, 31, 5)(15, 0x12, 8)));
  // Words 5 and 6 switch parts on and off: no language byte for word 9 here, but words 13 and 14
  // are present. Over the three 0/17 FIGs word 8 is 2, 1 and 0, and as many fine code bytes close
  // the FIG.
  l.push_back(L0("0/17 coarse code", 17,
                 Entry()(2, 0xC223, 16)(3, 0, 1)(4, 0, 1)(5, 0, 1)(6, 1, 1)(7, 2, 2)(8, 0, 2)(10, 1, 2)(11, 1, 1)
                        (12, 4, 5)(13, 3, 2)(14, 17, 6)));
  l.push_back(L0("0/18", 18, Entry()(2, 0xC221, 16)(3, 0x0C03, 16)(4, 5, 3)(5, 2, 5)(6, 0x11, 8)(7, 0xEE, 8)));
  l.push_back(L0("0/19 with region", 19,
                 Entry()(2, 7, 8)(3, 0x0402, 16)(4, 0, 1)(5, 1, 1)(6, 17, 6)(7, 2, 2)(8, 42, 6)));
  l.push_back(L0("0/19 new", 19, Entry()(2, 9, 8)(3, 0x0001, 16)(4, 1, 1)(5, 0, 1)(6, 3, 6)));
  // "L/S Flag", "MSC/ FIC flag", "Packet flag ", "F1", "F2", "F3", "F5", "Rfa 3"
  l.push_back(L0("0/20 short", 20,
                 Entry()(2, 0, 1)(3, 1, 1)(4, 12, 6)(5, 2, 2)(6, 5, 6)(13, 0, 1)(14, 0, 1)(15, 0, 1)(16, 0x1ABC, 13)));
  // The long form has no bit for word 3, so none is expected: that word keeps what an earlier FIG
  // left. Word 13 brings in words 17 to 21, and word 15 brings in words 22 and 23.
  l.push_back(L0("0/20 long, F1 and F3", 20,
                 Entry()(2, 1, 1)(7, 1, 2)(8, 0, 1)(9, 0x456, 12)(10, 2, 2)(11, 60, 6)(4, 33, 6)(12, 1023, 10)
                        (13, 1, 1)(14, 0, 1)(15, 1, 1)(16, 77, 13)(17, 0, 1)(18, 300, 11)(19, 1, 1)(20, 5, 3)
                        (21, 0x5A5A, 16)(22, 0xC0DE, 16)(23, 0xFACE, 16)));
  l.push_back(L0("0/20 short, F1", 20,
                 Entry()(2, 0, 1)(3, 0, 1)(4, 40, 6)(5, 1, 2)(6, 9, 6)(13, 1, 1)(14, 0, 1)(15, 0, 1)(16, 5, 13)
                        (17, 1, 1)(18, 1, 11)(19, 1, 1)(20, 1, 3)(21, 0x0102, 16)));
  l.push_back(L0("0/20 long, F1 and F2", 20,
                 Entry()(2, 1, 1)(7, 3, 2)(8, 0, 1)(9, 0x789, 12)(10, 1, 2)(11, 2, 6)(4, 8, 6)(12, 2, 10)
                        (13, 1, 1)(14, 1, 1)(15, 0, 1)(16, 1, 13)(17, 1, 1)(18, 2, 11)(19, 0, 1)(20, 6, 3)
                        (21, 0x3344, 16)));
  // Word 4 is the size of all lists in bytes: 3 + 6 for list 0, 3 + 2 for list 1 and 3 + 2 for
  // list 2 make 19. Words 26 to 28 give the frequency bytes of each list. Frequencies of list i
  // start at word 82 + 7i, so a list added here must also raise word 4.
  l.push_back(L0("0/21", 21,
                 Entry()(2, 9, 5)(3, 33, 6)(4, 19, 5)
                        (5, 0xE0D1, 16)(12, 0, 4)(19, 1, 1)(26, 6, 3)(33, 5, 5)(82, 0x7FFFE, 19)(34, 10, 5)
                        (83, 0x12345, 19)                                                  // list 0: DAB
                        (6, 0xC221, 16)(13, 8, 4)(20, 0, 1)(27, 2, 3)(89, 0xB2, 8)(90, 0x5C, 8)  // list 1: FM
                        (7, 0x1234, 16)(14, 12, 4)(21, 1, 1)(28, 2, 3)(96, 0xABCD, 16)));        // list 2: AM
  l.push_back(L0("0/22 main identifier", 22,
                 Entry()(2, 0, 1)(3, 5, 7)(4, 0x1234, 16)(5, 0x5678, 16)(6, 9, 4)(7, 10, 4)));
  // Word 2 is 1, which leaves words 4 to 7 of the main form unfilled. Word 9 counts the
  // sub-identifiers, whose four columns start at words 10, 14, 18 and 22.
  l.push_back(L0("0/22 sub-identifiers", 22,
                 Entry()(2, 1, 1)(3, 6, 7)(8, 3, 5)(9, 2, 3)
                        (10, 1, 5)(14, 2000, 11)(18, 0x1111, 16)(22, 0x2222, 16)
                        (11, 31, 5)(15, 1, 11)(19, 0xFFFF, 16)(23, 0x0101, 16)));
  l.push_back(L0("0/23 16-bit", 23, Entry()(3, 0xC221, 16)(4, 17, 5)(5, 9, 5)(6, 33, 6)));
  l.push_back(L0("0/23 32-bit", 23, Entry()(2, 0xE1C2, 16)(3, 0x0102, 16)(4, 3, 5)(5, 20, 5)(6, 4, 6), kPd));
  // Word 6 counts the ensemble ids that follow from word 7 on: two here, one in the 32-bit FIG
  // below. Words 5 of 0/25 and 4 of 0/27 do the same for their lists.
  l.push_back(L0("0/24 16-bit", 24,
                 Entry()(3, 0xC221, 16)(4, 1, 1)(5, 5, 3)(6, 2, 4)(7, 0x4FA1, 16)(8, 0x4FA2, 16)));
  l.push_back(L0("0/24 32-bit", 24, Entry()(2, 0xE1C2, 16)(3, 0x0102, 16)(4, 0, 1)(5, 3, 3)(6, 1, 4)(7, 0x4FA3, 16),
                 kPd));
  l.push_back(L0("0/25", 25,
                 Entry()(2, 0xC221, 16)(3, 0x0011, 16)(4, 9, 4)(5, 3, 4)(6, 0x4F01, 16)(7, 0x4F02, 16)(8, 0x4F03, 16)));
  l.push_back(L0("0/26 with region", 26,
                 Entry()(2, 3, 8)(3, 0x0001, 16)(4, 0, 1)(5, 1, 1)(6, 7, 6)(7, 0x4F99, 16)(8, 9, 8)(9, 2, 2)(10, 44, 6)));
  l.push_back(L0("0/26 new", 26,
                 Entry()(2, 4, 8)(3, 0x0100, 16)(4, 1, 1)(5, 0, 1)(6, 8, 6)(7, 0x4F98, 16)(8, 10, 8)));
  l.push_back(L0("0/27", 27, Entry()(2, 0xC221, 16)(3, 5, 4)(4, 2, 4)(5, 0xD201, 16)(6, 0xD202, 16)));
  l.push_back(L0("0/28", 28, Entry()(2, 5, 8)(3, 1, 1)(4, 0, 1)(5, 12, 6)(6, 0xD301, 16)));
  l.push_back(L0("0/28 other flags", 28, Entry()(2, 6, 8)(3, 0, 1)(4, 1, 1)(5, 63, 6)(6, 0xD302, 16)));
  l.push_back(L0("0/29", 29, Entry()(0, 5, 3)(1, 0x1ABC, 13)));
  // "DSF", "TDF", "ADF", "d and t flag "
  l.push_back(L0("0/30 all parts", 30,
                 Entry()(0, 0x4FA1, 16)(1, 45, 8)(2, 200, 8)(3, 7, 5)(4, 1, 1)(5, 1, 1)(6, 1, 1)(7, 3, 6)(8, 512, 10)
                        (9, 77, 8)(10, 9, 5)(11, 1, 1)(12, 1000, 10)(13, 6, 4)(14, 60000, 17)(15, 1234, 11)));
  l.push_back(L0("0/30 Doppler shift", 30,
                 Entry()(0, 0x4FA2, 16)(1, 1, 8)(2, 2, 8)(3, 4, 5)(4, 1, 1)(5, 0, 1)(6, 0, 1)(7, 5, 6)(8, 6, 10)));
  l.push_back(L0("0/30 time delay", 30,
                 Entry()(0, 0x4FA3, 16)(1, 3, 8)(2, 4, 8)(3, 1, 5)(4, 0, 1)(5, 1, 1)(6, 0, 1)(9, 9, 8)));
  // Words 4, 5 and 6 each switch on a part, and word 11 a last one inside the third. It is 0 here,
  // so words 13 to 15 are missing and the FIG is four bytes shorter than the one with all parts,
  // which reaches the longest Length of 15.
  l.push_back(L0("0/30 absolute without date", 30,
                 Entry()(0, 0x4FA4, 16)(1, 5, 8)(2, 6, 8)(3, 2, 5)(4, 1, 1)(5, 1, 1)(6, 1, 1)(7, 1, 6)(8, 2, 10)(9, 3, 8)
                        (10, 4, 5)(11, 0, 1)(12, 7, 10)));
  l.push_back(L0("0/31", 31, Entry().Raw(0, "\xDE\xAD\xBE\xEF\x42")));
}

void AddFig1And5Layouts(std::vector<Layout>& l) {
  // On the air the label stands between the id and the 16-bit character flags, but in the record
  // both words come first and the label starts at byte 8. The flags are therefore packed last
  // although they are word 1.
  l.push_back(L1("1/0", 0, Entry()(0, 0x4FA1, 16).Raw(8, Label("Vandrel DAB"))(1, 0xFF00, 16)));
  l.push_back(L1("1/1", 1, Entry()(0, 0xC221, 16).Raw(8, Label("Radio Eins"))(1, 0xF800, 16)));
  // Word 0 set to 1 appends the country part, words 10 to 12, after the character flags. Word 1
  // set to 1, as in the next FIG, puts a byte for word 4 in front of word 3.
  l.push_back(L1("1/2 country", 2,
                 Entry()(0, 1, 1)(1, 0, 1)(2, 12, 6)(3, 0x09, 8).Raw(20, Label("Regional"))(9, 0xF000, 16)(10, 0xE0, 8)
                        (11, 2, 4)(12, 5, 4)));
  l.push_back(L1("1/2 fine code", 2,
                 Entry()(0, 0, 1)(1, 1, 1)(2, 3, 6)(4, 0x55, 8)(3, 0x0F, 8).Raw(20, Label("Plain"))(9, 0x8000, 16)));
  l.push_back(L1("1/3", 3, Entry()(0, 2, 2)(1, 42, 6).Raw(12, Label("Region 42"))(2, 0xFC00, 16)));
  l.push_back(L1("1/4 16-bit", 4,
                 Entry()(0, 0, 1)(1, 5, 3)(2, 3, 4)(4, 0xC221, 16).Raw(20, Label("Traffic"))(10, 0xFE00, 16)));
  // The size of the id follows from the first bit of the entry, not from a header flag as in FIG
  // 0: a 1 adds the high half in word 3.
  l.push_back(L1("1/4 32-bit", 4,
                 Entry()(0, 1, 1)(1, 2, 3)(2, 15, 4)(3, 0xE1C2, 16)(4, 0x0102, 16).Raw(20, Label("Data service"))
                        (10, 0xF000, 16)));
  l.push_back(L1("1/5", 5, Entry()(0, 0xE0D1, 16)(1, 0x2345, 16).Raw(16, Label("EPG"))(2, 0xE000, 16)));

  // "F1", "F2", "Rfa1", "F3", "Rfa"
  l.push_back(L5("5/0 without conditional access", 0,
                 Entry()(8, 1, 6)(9, 2, 10)(10, 0, 1)(11, 1, 1)(12, 0, 1)(13, 3, 13)(19, 4, 16)(20, 5, 16), true));
  // Word 10 set to 1 inserts 32 bits, words 14 to 18, between word 13 and words 19 and 20. The
  // one-bit words 14 and 16 are 0 and 1 here and the other way round in the next FIG.
  l.push_back(L5("5/0 with conditional access", 0,
                 Entry()(8, 17, 6)(9, 1000, 10)(10, 1, 1)(11, 0, 1)(12, 0, 1)(13, 4095, 13)(14, 0, 1)(15, 2047, 11)
                        (16, 1, 1)(17, 5, 3)(18, 0xCAFE, 16)(19, 0x1234, 16)(20, 0x5678, 16),
                 true));
  l.push_back(L5("5/0 with conditional access and F3", 0,
                 Entry()(8, 2, 6)(9, 3, 10)(10, 1, 1)(11, 0, 1)(12, 0, 1)(13, 1, 13)(14, 1, 1)(15, 4, 11)(16, 0, 1)
                        (17, 2, 3)(18, 0x0A0B, 16)(19, 0x0C0D, 16)(20, 0x0E0F, 16),
                 true));
  // A message takes 13 + 24 = 37 bits, so the second one starts in the middle of a byte. Both make
  // 74 bits, padded to 80; only the first is compared word by word.
  l.push_back(L5("5/1", 1, Entry()(4, 0x1ABC, 13)(5, 0xABCDEF, 24).Other(0x0123, 13).Other(0x456789, 24).Align()));
}

std::vector<Layout> Layouts() {
  std::vector<Layout> l;
  AddFig0Layouts(l);
  AddLaterFig0Layouts(l);
  AddFig1And5Layouts(l);
  return l;
}

// A status or end offset that is wrong stops the test at that FIG, since its words would mean
// little. Wrong words are all reported, and the trace names the FIG and shows its bytes.
TEST(Layouts, EveryFieldArrivesInItsEntryWord) {
  for (const Layout& c : Layouts()) {
    SCOPED_TRACE(c.name + ": " + Hex(c.fig));
    Decoded d = DecodeFig(c.fig);
    ASSERT_EQ(d.status, 0);
    // The decoder must stop exactly at the end of the FIG, which also covers the later entries
    // that have no expected words.
    ASSERT_EQ(d.endOffset(), static_cast<long>(c.fig.size()));
    for (const Entry::Word& w : c.entry.words()) EXPECT_EQ(d.word(w.index), w.value) << "word " << w.index;
    for (const auto& [offset, bytes] : c.entry.raws()) {
      // The length is passed explicitly, so the comparison does not depend on a terminating zero
      // in the record.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.record.entry.bytes[offset]), bytes.size()), bytes)
          << "bytes from " << offset;
    }
  }
}

}  // namespace
}  // namespace vyd::brannic::testing
