/*
 * Builds a fixed list of well-formed FIGs, each with the type, extension and entry count a decoder
 * should report for it. The bytes come from the bit packer, while the expected values are written
 * by hand, so a decoder is checked against figures it did not produce. Many extensions appear in
 * several variants, so that optional parts are seen both present and absent. The list is built on
 * first use and then shared by the tests.
 */
#include "figfields/tests/FigCorpus.h"

#include "figfields/tests/FigBuilder.h"

namespace vyd::brannic::testing {

namespace {

// FIG 0/1 entries
Bits& ShortSubChannel(Bits& b, unsigned id, unsigned sad, unsigned table) {
  // 24 bits, so the entry takes 3 bytes. The 0 after the start address marks the short form.
  return b(id, 6)(sad, 10)(0, 1)(1, 1)(table, 6);
}
Bits& LongSubChannel(Bits& b, unsigned id, unsigned sad, unsigned option, unsigned level, unsigned size) {
  // 32 bits, so 4 bytes: the form bit is 1, and option, level and size replace the table fields.
  return b(id, 6)(sad, 10)(1, 1)(option, 3)(level, 2)(size, 10);
}

std::vector<CorpusFig> Build() {
  std::vector<CorpusFig> c;
  // The last argument is the number of entries a decode should report. It is not always the number
  // of items visible in the data: lists nested in one record count as 1.
  auto add = [&](std::string name, std::vector<uint8_t> bytes, unsigned type, unsigned ext, unsigned n) {
    c.push_back({std::move(name), std::move(bytes), type, ext, n});
  };

  // ---- FIG 0 ----
  add("0/0 ensemble", Fig0(0, Bits()(0x4FA1, 16)(0, 2)(0, 1)(7, 5)(201, 8)), 0, 0, 1);
  // The non-zero change field comes with one more byte at the end, so this entry has 5 bytes where
  // the one above has 4.
  add("0/0 with change", Fig0(0, Bits()(0x4FA1, 16)(1, 2)(1, 1)(31, 5)(249, 8)(3, 8), true), 0, 0, 1);
  {
    Bits b;
    ShortSubChannel(b, 1, 0, 5);
    // The long entry stands between two short ones, so the entries start at offsets 0, 3 and 7. A
    // walk with a fixed step would misread the third.
    LongSubChannel(b, 2, 72, 0, 2, 140);
    ShortSubChannel(b, 63, 1023, 63);
    add("0/1 short and long", Fig0(1, b), 0, 1, 3);
  }
  // Each component takes 16 bits whichever layout its leading 2 bits select, so the services are 7
  // and 5 bytes long.
  add("0/2 16-bit services",
      Fig0(2, Bits()(0xC221, 16)(0, 1)(0, 3)(2, 4)(0, 2)(2, 6)(1, 6)(1, 1)(0, 1)(3, 2)(0x123, 12)(0, 1)(1, 1)
                  (0xC222, 16)(1, 1)(5, 3)(1, 4)(1, 2)(63, 6)(9, 6)(1, 1)(1, 1)),
      0, 2, 2);
  add("0/2 32-bit service",
      Fig0(2, Bits()(0xE1C2, 16)(0x0123, 16)(0, 1)(1, 3)(2, 4)(3, 2)(0xABC, 12)(1, 1)(0, 1)(2, 2)(5, 6)(12, 6)(0, 1)(0, 1),
           false, false, true),
      0, 2, 1);
  // The flag after the three zero bits adds 16 bits at the end of the second entry, which makes it
  // 7 bytes instead of 5.
  add("0/3 with and without CA",
      Fig0(3, Bits()(0x001, 12)(0, 3)(0, 1)(0, 2)(60, 6)(3, 6)(1023, 10)
                  (0x7FE, 12)(0, 3)(1, 1)(0, 2)(5, 6)(17, 6)(0, 10)(0xBEEF, 16)),
      0, 3, 2);
  add("0/4 three entries",
      Fig0(4, Bits()(0, 1)(0, 1)(4, 6)(0x1111, 16)(0, 1)(1, 1)(63, 6)(0xFFFF, 16)(0, 1)(0, 1)(10, 6)(0, 16)), 0, 4, 3);
  add("0/5 short and long",
      Fig0(5, Bits()(0, 1)(0, 1)(3, 6)(0x09, 8)(1, 1)(0, 3)(0xFED, 12)(0x1D, 8)(0, 1)(1, 1)(60, 6)(0x7F, 8)), 0, 5, 3);
  // The entries are 2, 7 and 6 bytes long: one has no list, one has two 16-bit identifiers, and
  // one has a single identifier with an extra byte in front.
  add("0/6 16-bit ids",
      Fig0(6, Bits()(0, 1)(1, 1)(0, 1)(0, 1)(0x001, 12)          // no id list
                  (1, 1)(0, 1)(1, 1)(0, 1)(0xABC, 12)(0, 1)(2, 2)(1, 1)(2, 4)(0x1234, 16)(0x5678, 16)
                  (1, 1)(1, 1)(0, 1)(1, 1)(0x0F0, 12)(0, 1)(1, 2)(0, 1)(1, 4)(0xE0, 8)(0xD2D2, 16)),
      0, 6, 3);
  add("0/6 32-bit ids",
      Fig0(6, Bits()(1, 1)(0, 1)(1, 1)(0, 1)(0x555, 12)(0, 4)(2, 4)(0xE0D2, 16)(0x1234, 16)(0xE1D3, 16)(0x4321, 16),
           false, false, true),
      0, 6, 1);
  // The entries take 5, 4 and 1 bytes; the last has no components and is still counted.
  add("0/7 components",
      Fig0(7, Bits()(0, 2)(0, 2)(2, 4)(5, 6)(0x3FF, 10)(6, 6)(1, 10)   //
                  (0, 2)(3, 2)(1, 4)(0, 2)(0xFFF, 12)(513, 10)          //
                  (0, 2)(1, 2)(0, 4)),
      0, 7, 3);
  add("0/8 16-bit services",
      Fig0(8, Bits()(0xC221, 16)(0, 1)(0, 3)(1, 4)(0, 1)(0, 1)(7, 6)     //
                  (0xC222, 16)(1, 1)(0, 3)(2, 4)(1, 1)(0, 3)(0x987, 12)(0x5A, 8)),
      0, 8, 2);
  add("0/8 32-bit service",
      Fig0(8, Bits()(0xE1C2, 16)(0x0001, 16)(0, 1)(0, 3)(15, 4)(0, 1)(1, 1)(62, 6), false, false, true), 0, 8, 1);
  // The 2-bit number that opens each sub-field tells how many identifiers end it, here 1 and 2.
  // Both sub-fields belong to one record, hence one entry.
  add("0/9 two sub-fields, 16-bit ids",
      Fig0(9, Bits()(1, 1)(0, 1)(2, 6)(0xE0, 8)(0x12, 8)                 //
                  (1, 2)(4, 6)(0xE1, 8)(0xC001, 16)                      //
                  (2, 2)(0x3F, 6)(0xE2, 8)(0xC002, 16)(0xC003, 16)),
      0, 9, 1);
  add("0/9 one sub-field, 32-bit ids",
      Fig0(9, Bits()(1, 1)(1, 1)(1, 6)(0xE0, 8)(0x00, 8)(1, 2)(3, 6)(0xE0D1, 16)(0x0001, 16), false, false, true), 0, 9,
      1);
  add("0/9 not extended", Fig0(9, Bits()(0, 1)(0, 1)(0x22, 6)(0xE0, 8)(0x33, 8)), 0, 9, 1);
  add("0/10 short", Fig0(10, Bits()(0, 1)(59000, 17)(0, 1)(1, 1)(0, 1)(13, 5)(37, 6)), 0, 10, 1);
  // The flag after the 17-bit date adds seconds and milliseconds, 16 bits more than the short
  // form.
  add("0/10 with seconds", Fig0(10, Bits()(0, 1)(131071, 17)(1, 1)(0, 1)(1, 1)(23, 5)(59, 6)(58, 6)(999, 10)), 0, 10,
      1);
  // The 5-bit field before the ids matches their size in bytes: 3 bytes hold four ids and 4 bits
  // of fill, 1 byte holds one id and 3 bits. The lists are 5 and 3 bytes long, and the coordinates
  // form the second entry.
  add("0/11 TII lists and coordinates",
      Fig0(11, Bits()(0, 4)(1, 1)(5, 5)(33, 6)(0, 3)(8, 5)          // Length TII: 5 + 3
                   (0, 1)(12, 7)(0, 3)(3, 5)(1, 5)(2, 5)(3, 5)(31, 5).Align()
                   (1, 1)(70, 7)(0, 3)(1, 5)(17, 5).Align()
                   (1, 4)(0, 1)(31, 5)(63, 6)(0x7FFF, 16)(0x8001, 16)(0xABC, 12)(0x123, 12)),
      0, 11, 2);
  // The 2-bit code before the text is not a word count: 2 goes with 24 bytes, 3 with 16 and 0 with
  // 4, as the next two FIGs show. The first bit of that byte adds the language byte.
  add("0/12 OE, language, six words",
      Fig0(12, Bits()(0xE1C0, 16)(1, 1)(0, 3)(0, 2)(2, 2)(0x0F, 8).Text("0123456789abcdefghijklmn"), false, true), 0, 12,
      1);
  add("0/12 four words", Fig0(12, Bits()(0, 1)(0, 3)(0, 2)(3, 2).Text("ABCDEFGHIJKLMNOP")), 0, 12, 1);
  add("0/12 one word", Fig0(12, Bits()(0, 1)(0, 3)(0, 2)(0, 2).Text("WXYZ")), 0, 12, 1);
  // Two applications of one service still count as one entry. The second has length 0 and so no
  // data bytes.
  add("0/13 two applications",
      Fig0(13, Bits()(0xC221, 16)(1, 4)(2, 4)(0x002, 11)(3, 5).Text("abc")(0x7FF, 11)(0, 5)), 0, 13, 1);
  add("0/13 32-bit service",
      Fig0(13, Bits()(0xE1C0, 16)(0x0042, 16)(0, 4)(1, 4)(0x00D, 11)(5, 5).Text("slide"), false, false, true), 0, 13, 1);
  // The last bit of the flag byte decides whether two more identifiers follow, so the entries take
  // 5 and 9 bytes.
  add("0/16 with and without update",
      Fig0(16, Bits()(0xC221, 16)(0x1234, 16)(0, 2)(0, 4)(1, 1)(0, 1)  //
                   (0xC222, 16)(0xFFFF, 16)(0, 2)(0, 4)(0, 1)(1, 1)(0xC333, 16)(0x4321, 16)),
      0, 16, 2);
  // The third and fourth flag bits each add a byte, and the 2-bit count gives the fine codes: 1 in
  // the first service and 2 in the second. That makes entries of 7 and 6 bytes.
  add("0/17 programme types",
      Fig0(17, Bits()(0xC221, 16)(1, 1)(0, 1)(1, 1)(1, 1)(0, 2)(1, 2)(0x09, 8)(0, 2)(0, 1)(10, 5)(0, 2)(33, 6)(0xAA, 8)
                   (0xC222, 16)(0, 1)(1, 1)(0, 1)(0, 1)(0, 2)(2, 2)(0, 2)(0, 1)(31, 5)(0x01, 8)(0x02, 8)),
      0, 17, 2);
  add("0/18 announcement support",
      Fig0(18, Bits()(0xC221, 16)(0x0003, 16)(0, 3)(2, 5)(1, 8)(255, 8)(0xC222, 16)(0x8000, 16)(0, 3)(0, 5)), 0, 18, 2);
  // The second flag bit adds a region byte, so the entries are 4 and 5 bytes long.
  add("0/19 announcement switching",
      Fig0(19, Bits()(1, 8)(0x0002, 16)(1, 1)(0, 1)(17, 6)(2, 8)(0xFFFF, 16)(0, 1)(1, 1)(63, 6)(0, 2)(42, 6)), 0, 19, 2);
  add("0/20 short form with flags",
      Fig0(20, Bits()(0, 1)(1, 1)(12, 6)(0, 2)(5, 6)(1, 1)(1, 1)(1, 1)(0x1ABC, 13)(1, 1)(0x7FF, 11)(0, 1)(2, 3)
                   (0x1234, 16)(0xC0DE, 16)(0xFACE, 16)),
      0, 20, 1);
  add("0/20 long form",
      Fig0(20, Bits()(1, 1)(0, 2)(1, 1)(0x456, 12)(0, 2)(60, 6)(33, 6)(1023, 10)(0, 1)(1, 1)(0, 1)(77, 13)), 0, 20, 1);
  // The 3-bit field before each frequency list is its size in bytes, not its number of
  // frequencies: a single DAB frequency has 3 because it takes 5 + 19 bits.
  add("0/21 frequency lists",
      Fig0(21, Bits()(1, 5)(2, 6)(21, 5)                            // Length FI 6 + 4 + 5 + 6
                   (0xE0D1, 16)(0, 4)(1, 1)(3, 3)(5, 5)(0x7FFFF, 19)   // DAB ensemble, one frequency
                   (0xC221, 16)(8, 4)(0, 1)(1, 3)(0xB2, 8)             // FM, one frequency
                   (0x1234, 16)(12, 4)(0, 1)(2, 3)(0xABCD, 16)         // AM, one frequency
                   (0x4FA1, 16)(9, 4)(1, 1)(3, 3)(1, 8)(2, 8)(3, 8)),  // DRM, three frequencies
      0, 21, 1);
  // The first entry is 6 bytes. The second has two sub-identifiers of 6 bytes each after 2 bytes
  // of header, so 14 bytes.
  add("0/22 main and sub identifiers",
      Fig0(22, Bits()(0, 1)(5, 7)(0x1234, 16)(0x5678, 16)(9, 4)(10, 4)   //
                   (1, 1)(6, 7)(0, 5)(2, 3)(1, 5)(2000, 11)(0x1111, 16)(0x2222, 16)(31, 5)(1, 11)(0xFFFF, 16)(0, 16)),
      0, 22, 2);
  add("0/23 16-bit services", Fig0(23, Bits()(0xC221, 16)(0, 5)(1, 5)(2, 6)(0xC222, 16)(0, 5)(31, 5)(63, 6)), 0, 23, 2);
  add("0/23 32-bit service", Fig0(23, Bits()(0xE1C2, 16)(0x0102, 16)(0, 5)(3, 5)(4, 6), false, false, true), 0, 23, 1);
  add("0/24 other ensembles",
      Fig0(24, Bits()(0xC221, 16)(0, 1)(0, 3)(2, 4)(0x4FA1, 16)(0x4FA2, 16)(0xC222, 16)(0, 1)(7, 3)(0, 4)), 0, 24, 2);
  add("0/24 32-bit service",
      Fig0(24, Bits()(0xE1C2, 16)(0x0102, 16)(0, 1)(1, 3)(1, 4)(0x4FA3, 16), false, true, true), 0, 24, 1);
  add("0/25 OE announcement support",
      Fig0(25, Bits()(0xC221, 16)(0x0011, 16)(0, 4)(3, 4)(0x4F01, 16)(0x4F02, 16)(0x4F03, 16)), 0, 25, 1);
  add("0/26 OE announcement switching",
      Fig0(26, Bits()(3, 8)(0x0001, 16)(1, 1)(1, 1)(7, 6)(0x4F99, 16)(9, 8)(0, 2)(44, 6)  //
                   (4, 8)(0x0100, 16)(0, 1)(0, 1)(8, 6)(0x4F98, 16)(10, 8)),
      0, 26, 2);
  add("0/27 FM services", Fig0(27, Bits()(0xC221, 16)(0, 4)(2, 4)(0xD201, 16)(0xD202, 16)(0xC222, 16)(0, 4)(0, 4)),
      0, 27, 2);
  add("0/28 FM announcement switching",
      Fig0(28, Bits()(5, 8)(1, 1)(0, 1)(12, 6)(0xD301, 16)(6, 8)(0, 1)(0, 1)(63, 6)(0xD302, 16)), 0, 28, 2);
  add("0/29", Fig0(29, Bits()(5, 3)(0x1ABC, 13)), 0, 29, 1);
  // The optional parts add 2, 3 and 4 bytes to a base of 5. The last depends on a flag inside the
  // absolute part, which is clear in the third variant below.
  add("0/30 all parts",
      Fig0(30, Bits()(0x4FA1, 16)(45, 8)(200, 8)(0, 5)(1, 1)(1, 1)(1, 1)(3, 6)(512, 10)(77, 8)(0, 5)(1, 1)(1000, 10)(0, 4)
                   (60000, 17)(1234, 11)),
      0, 30, 1);
  add("0/30 base", Fig0(30, Bits()(0x4FA2, 16)(1, 8)(2, 8)(0, 5)(0, 1)(0, 1)(0, 1)), 0, 30, 1);
  add("0/30 absolute without date", Fig0(30, Bits()(0x4FA3, 16)(3, 8)(4, 8)(0, 5)(0, 1)(1, 1)(1, 1)(9, 8)(0, 5)(0, 1)(5, 10)),
      0, 30, 1);
  add("0/31", Fig0(31, Bits().Raw({0xDE, 0xAD, 0xBE, 0xEF, 0x42})), 0, 31, 1);

  // ---- FIG 1 ----
  add("1/0 ensemble label", Fig1(0, Bits()(0x4FA1, 16).Text(Label("Vandrel DAB"))(0xFF00, 16)), 1, 0, 1);
  add("1/1 service label", Fig1(1, Bits()(0xC221, 16).Text(Label("Radio Eins\x8e"))(0xF800, 16), 0, true), 1, 1, 1);
  add("1/2 region-specific label",
      Fig1(2, Bits()(1, 1)(1, 1)(12, 6)(0x55, 8)(0x09, 8).Text(Label("Regional"))(0xF000, 16)(0xE0, 8)(2, 4)(0, 4)), 1,
      2, 1);
  add("1/2 plain", Fig1(2, Bits()(0, 1)(0, 1)(3, 6)(0x0F, 8).Text(Label("Plain"))(0x8000, 16)), 1, 2, 1);
  add("1/3 region label", Fig1(3, Bits()(0, 2)(42, 6).Text(Label("Region 42"))(0xFC00, 16)), 1, 3, 1);
  add("1/4 component label, 16-bit",
      Fig1(4, Bits()(0, 1)(0, 3)(3, 4)(0xC221, 16).Text(Label("Traffic"))(0xFE00, 16)), 1, 4, 1);
  // The first data bit, not a type header flag, selects the 32-bit service identifier.
  add("1/4 component label, 32-bit",
      Fig1(4, Bits()(1, 1)(0, 3)(15, 4)(0xE1C2, 16)(0x0102, 16).Text(Label("Data service"))(0xF000, 16), 4), 1, 4, 1);
  add("1/5 data service label", Fig1(5, Bits()(0xE0D1, 16)(0x2345, 16).Text(Label("EPG"))(0xE000, 16)), 1, 5, 1);

  // ---- FIG 5 ----
  add("5/0 long form with conditional access",
      Fig5(0, Bits()(17, 6)(1000, 10)(1, 1)(0, 1)(0, 1)(4095, 13)(1, 1)(2047, 11)(0, 1)(5, 3)(0xCAFE, 16)(0x1234, 16)
                  (0x5678, 16),
           true),
      5, 0, 1);
  add("5/0 long form", Fig5(0, Bits()(1, 6)(2, 10)(0, 1)(1, 1)(0, 1)(3, 13)(4, 16)(5, 16), true, false, 3), 5, 0, 1);
  // With the first type header flag clear, the data is a plain run of bytes instead of the long
  // form's fields.
  add("5/0 short form", Fig5(0, Bits().Raw({1, 2, 3, 4, 5, 6, 7})), 5, 0, 1);
  add("5/1 two TMC messages", Fig5(1, Bits()(0x1ABC, 13)(0xABCDEF, 24)(0x0123, 13)(0x456789, 24).Align(), false, true, 2),
      5, 1, 2);
  // The middle message has every bit set, so a wrong bit boundary would show in its neighbours.
  add("5/1 three TMC messages",
      Fig5(1, Bits()(1, 13)(2, 24)(0x1FFF, 13)(0xFFFFFF, 24)(5, 13)(6, 24).Align()), 5, 1, 3);
  add("5/2 first area", Fig5(2, Bits().Raw({9, 8, 7, 6})), 5, 2, 1);
  add("5/2 second area", Fig5(2, Bits().Raw({0xA0, 0xA1, 0xA2}), false, true), 5, 2, 1);

  // ---- FIG 6 and 7 ----
  add("6 access control", Fig6(3, Bits().Raw({0x11, 0x22, 0x33, 0x44, 0x55}), 2), 6, 3, 1);
  add("6 extension 40", Fig6(40, Bits().Raw({0x01})), 6, 40, 1);
  // Type 7 has no type header and so no extension of its own; 0 is the value a decode reports.
  add("7 in-house data", Fig7({0x70, 0x71, 0x72}), 7, 0, 1);
  return c;
}

}  // namespace

const std::vector<CorpusFig>& Corpus() {
  // Built once, even if several threads ask first, and kept until the program ends. Callers may
  // therefore hold pointers to its elements, as the concurrency test does.
  static const std::vector<CorpusFig> corpus = Build();
  return corpus;
}

}  // namespace vyd::brannic::testing
