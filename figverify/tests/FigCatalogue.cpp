#include "figverify/tests/FigCatalogue.h"

#include <array>
#include <stdexcept>

namespace vyd::figverify::testing {

namespace {

using brannic::testing::Bits;
namespace en = brannic::testing;

// ---- layouts -----------------------------------------------------------------------------

// FIG 0/1, short form: SubChId 6, Start Address 10, S/L 0, Table switch 1, Table index 6.
Bits SubChannel(Bits b, uint32_t id, uint32_t sad, uint32_t index) { return b(id, 6)(sad, 10)(0, 1)(0, 1)(index, 6); }
// FIG 0/2, one service component: TMId 2, (A/D)SCTy 6 and SubChId or FIDCId 6, or SCId 12;
// P/S 1, CA flag 1.
Bits Component(Bits b, uint32_t tmId, uint32_t type, uint32_t id, bool primary = false) {
  b(tmId, 2);
  if (tmId == 3)
    b(id, 12);
  else
    b(type, 6)(id, 6);
  return b(primary, 1)(0, 1);
}
Bits Label(Bits b, const std::string& text) {
  std::string l = text;
  l.resize(16, ' ');
  return b.Text(l);
}

std::map<std::string, CatalogueFig> Build() {
  std::map<std::string, CatalogueFig> c;
  auto add = [&](const std::string& name, Bytes codec, Bytes standard, bool inStandard = true) {
    c[name] = {std::move(codec), std::move(standard), inStandard};
  };
  const Fig0Header pd{false, false, true};
  const Fig0Header oe{false, true, false};
  auto sub = [](uint32_t id, uint32_t sad, uint32_t index) {
    return Entry()("SbChId", id)("SAD", sad)("Long form", 0)("Tswitch", 0)("Tindex", index);
  };

  // FIG 0/1: sub-channels
  add("0/1 SUB 1 14 2", MakeFig0(1, {sub(1, 0, 5), sub(0x14, 12, 6), sub(2, 24, 7)}),
      en::Fig0(1, SubChannel(SubChannel(SubChannel(Bits(), 1, 0, 5), 0x14, 12, 6), 2, 24, 7)));
  add("0/1 SUB 1 2", MakeFig0(1, {sub(1, 0, 5), sub(2, 24, 7)}),
      en::Fig0(1, SubChannel(SubChannel(Bits(), 1, 0, 5), 2, 24, 7)));
  // SubChId 0 at address 0: zero bytes in the data field
  add("0/1 SUB 0 0", MakeFig0(1, {sub(0, 0, 0), sub(3, 0, 0)}),
      en::Fig0(1, SubChannel(SubChannel(Bits(), 0, 0, 0), 3, 0, 0)));
  // long form: SubChId 6, Start Address 10, S/L 1, Option 3, Protection level 2, size 10
  add("0/1 SUB 0 long",
      MakeFig0(1, {Entry()("SbChId", 0)("SAD", 0)("Long form", 1)("Option", 0)("Plevel", 2)("CUsize", 0x48)}),
      en::Fig0(1, Bits()(0, 6)(0, 10)(1, 1)(0, 3)(2, 2)(0x48, 10)));
  add("0/1 SUB 28 OE", MakeFig0(1, {sub(0x28, 0, 1)}, oe), en::Fig0(1, SubChannel(Bits(), 0x28, 0, 1), false, true));
  add("0/1 SUB 5", MakeFig0(1, {sub(5, 100, 3)}), en::Fig0(1, SubChannel(Bits(), 5, 100, 3)));

  // FIG 0/2: SId 16 (or 32 with P/D), Local flag 1, CAId 3, number of components 4, components
  auto service = [](uint32_t sid, std::vector<std::array<uint32_t, 3>> comps, bool pd) {
    Entry e;
    if (pd) e("ServId E", sid >> 16);
    e("ServId", sid & 0xFFFF)("Locflag", 0)("CAId", 0)("Numbcomp", static_cast<uint32_t>(comps.size()));
    for (size_t i = 0; i < comps.size(); ++i) {
      const int k = static_cast<int>(i);
      e.Element("TMId", k, comps[i][0]).Element("SCTy", k, comps[i][1]).Element("P/S flag", k, i == 0);
      e.Element(comps[i][0] == 3 ? "SCId" : "SbChId", k, comps[i][2]).Element("CA flag", k, 0);
    }
    return e;
  };
  auto serviceBits = [](Bits b, uint32_t sid, std::vector<std::array<uint32_t, 3>> comps, bool pd) {
    b(sid, pd ? 32 : 16)(0, 1)(0, 3)(static_cast<uint32_t>(comps.size()), 4);
    for (size_t i = 0; i < comps.size(); ++i) b = Component(b, comps[i][0], comps[i][1], comps[i][2], i == 0);
    return b;
  };
  add("0/2 PS 1234", MakeFig0(2, {service(0x1234, {{0, 0, 1}}, false)}),
      en::Fig0(2, serviceBits(Bits(), 0x1234, {{0, 0, 1}}, false)));
  add("0/2 DS 3 comps SC 050", MakeFig0(2, {service(0xE1000010, {{0, 0, 3}, {3, 0, 0x050}, {2, 5, 1}}, true)}, pd),
      en::Fig0(2, serviceBits(Bits(), 0xE1000010, {{0, 0, 3}, {3, 0, 0x050}, {2, 5, 1}}, true), false, false, true));
  add("0/2 DS 2 comps", MakeFig0(2, {service(0xE1000010, {{0, 0, 3}, {2, 5, 1}}, true)}, pd),
      en::Fig0(2, serviceBits(Bits(), 0xE1000010, {{0, 0, 3}, {2, 5, 1}}, true), false, false, true));
  add("0/2 PS C001 SUB 1E, C002 SC 123",
      MakeFig0(2, {service(0xC001, {{1, 5, 0x1E}}, false), service(0xC002, {{3, 0, 0x123}}, false)}),
      en::Fig0(2, serviceBits(serviceBits(Bits(), 0xC001, {{1, 5, 0x1E}}, false), 0xC002, {{3, 0, 0x123}}, false)));
  add("0/2 PS C002", MakeFig0(2, {service(0xC002, {{3, 0, 0x123}}, false)}),
      en::Fig0(2, serviceBits(Bits(), 0xC002, {{3, 0, 0x123}}, false)));

  // FIG 0/3: SCId 12, Rfa 3, CAOrg flag 1, DG flag 1, Rfu 1, DSCTy 6, SubChId 6, Packet address 10
  auto packet = [](uint32_t sc, uint32_t subch) {
    return Entry()("SCId", sc)("SCTy", 5)("SubchId", subch)("Paddr", 0x3FF);
  };
  auto packetBits = [](Bits b, uint32_t sc, uint32_t subch) {
    return b(sc, 12)(0, 3)(0, 1)(0, 1)(0, 1)(5, 6)(subch, 6)(0x3FF, 10);
  };
  add("0/3 ok, SC 050, SUB 28",
      MakeFig0(3, {packet(0x101, 2), packet(0x050, 3), packet(0x102, 0x28)}),
      en::Fig0(3, packetBits(packetBits(packetBits(Bits(), 0x101, 2), 0x050, 3), 0x102, 0x28)));
  add("0/3 ok", MakeFig0(3, {packet(0x101, 2)}), en::Fig0(3, packetBits(Bits(), 0x101, 2)));

  // FIG 0/4: Rfa 1, M/F 1, SubChId or FIDCId 6, CAOrg 16
  add("0/4 FIDC 2, SUB C",
      MakeFig0(4, {Entry()("M/F", 1)("SubChId", 2)("SCCA", 0x1111), Entry()("M/F", 0)("SubChId", 0xC)("SCCA", 2)}),
      en::Fig0(4, Bits()(0, 1)(1, 1)(2, 6)(0x1111, 16)(0, 1)(0, 1)(0xC, 6)(2, 16)));
  add("0/4 FIDC 2", MakeFig0(4, {Entry()("M/F", 1)("SubChId", 2)("SCCA", 0x1111)}),
      en::Fig0(4, Bits()(0, 1)(1, 1)(2, 6)(0x1111, 16)));

  // FIG 0/5: L/S 1; short: MSC/FIC 1, SubChId or FIDCId 6; long: Rfa 3, SCId 12; Language 8
  auto langLong = [](uint32_t sc, uint32_t lang) { return Entry()("L/S flag", 1)("SCId", sc)("Language", lang); };
  auto langShort = [](uint32_t fic, uint32_t id, uint32_t lang) {
    return Entry()("L/S flag", 0)("MSC/FIC flag", fic)("SubChId", id)("Language", lang);
  };
  add("0/5 SC 1FF, SUB 3, FIDC 7",
      MakeFig0(5, {langLong(0x1FF, 8), langShort(0, 3, 9), langShort(1, 7, 10)}),
      en::Fig0(5, Bits()(1, 1)(0, 3)(0x1FF, 12)(8, 8)(0, 1)(0, 1)(3, 6)(9, 8)(0, 1)(1, 1)(7, 6)(10, 8)));
  add("0/5 SC 1FF, SUB 3", MakeFig0(5, {langLong(0x1FF, 8), langShort(0, 3, 9)}),
      en::Fig0(5, Bits()(1, 1)(0, 3)(0x1FF, 12)(8, 8)(0, 1)(0, 1)(3, 6)(9, 8)));

  // FIG 0/6: Id list flag 1, LA 1, S/H 1, ILS 1, LSN 12; with the list: P/D 0: Rfu 1,
  // IdLQ 2, Shd 1, number of Ids 4, Ids of 16 bits (ILS 1: ECC 8 before each); P/D 1: Rfu 4,
  // number of Ids 4, Ids of 32 bits
  auto link = [](uint32_t flag, uint32_t sh, uint32_t ils, uint32_t lsn) {
    return Entry()("Id list flag", flag)("LA", 0)("S/H", sh)("ILS", ils)("LSN", lsn);
  };
  Entry noList = link(0, 1, 0, 5);
  Entry lnh = link(1, 1, 0, 1)("IdLQ", 0)("Number Ids", 2).Element("Id", 0, 0xC010).Element("Id", 1, 0x2222);
  Entry lnhOne = link(1, 1, 0, 1)("IdLQ", 0)("Number Ids", 1).Element("Id", 0, 0xC010);
  Entry lis = link(1, 0, 1, 0x20)("IdLQ", 0)("Number Ids", 1).Element("ECC", 0, 0xE1).Element("Id", 0, 0xC011);
  auto linkBits = [](Bits b, uint32_t flag, uint32_t sh, uint32_t ils, uint32_t lsn) {
    return b(flag, 1)(0, 1)(sh, 1)(ils, 1)(lsn, 12);
  };
  add("0/6 LNH 1 PS C010 2222, LIS 20",
      MakeFig0(6, {noList, lnh, lis}),
      en::Fig0(6, linkBits(linkBits(linkBits(Bits(), 0, 1, 0, 5), 1, 1, 0, 1)(0, 1)(0, 2)(0, 1)(2, 4)(0xC010, 16)(
                                                                                 0x2222, 16),
                                    1, 0, 1, 0x20)(0, 1)(0, 2)(0, 1)(1, 4)(0xE1, 8)(0xC011, 16)));
  add("0/6 LNH 1 PS C010", MakeFig0(6, {noList, lnhOne}),
      en::Fig0(6, linkBits(linkBits(Bits(), 0, 1, 0, 5), 1, 1, 0, 1)(0, 1)(0, 2)(0, 1)(1, 4)(0xC010, 16)));
  add("0/6 LNS 2 IdLQ 1",
      MakeFig0(6, {link(1, 0, 0, 2)("IdLQ", 1)("Number Ids", 1).Element("Id", 0, 0x1111)}),
      en::Fig0(6, linkBits(Bits(), 1, 0, 0, 2)(0, 1)(1, 2)(0, 1)(1, 4)(0x1111, 16)));
  Entry lih = link(1, 1, 1, 3)("Number Ids", 2)
                  .Element("ServId E", 0, 0xE200)
                  .Element("ServId", 0, 0x0000)
                  .Element("ServId E", 1, 0xE100)
                  .Element("ServId", 1, 0x0100);
  Entry lns = link(1, 0, 0, 4)("Number Ids", 1).Element("ServId E", 0, 0xE100).Element("ServId", 0, 0x0005);
  add("0/6 P/D LIH 3 DS false, LNS 4", MakeFig0(6, {lih, lns}, pd),
      en::Fig0(6,
               linkBits(linkBits(Bits(), 1, 1, 1, 3)(0, 4)(2, 4)(0xE2000000u, 32)(0xE1000100u, 32), 1, 0, 0, 4)(
                   0, 4)(1, 4)(0xE1000005u, 32),
               false, false, true));
  add("0/6 P/D LNS 4", MakeFig0(6, {lns}, pd),
      en::Fig0(6, linkBits(Bits(), 1, 0, 0, 4)(0, 4)(1, 4)(0xE1000005u, 32), false, false, true));

  // FIG 0/7 of the codec: Rfa 2, TMId 2, number of components 4; each component SubChId or
  // FIDCId 6 (TMId 0 to 2) or Rfa 2 and SCId 12 (TMId 3), then Ext DSCTy 10
  Entry streams = Entry()("TMId", 0)("Numb Serv comp", 2)
                      .Element("SubChId/FIDCId", 0, 1)
                      .Element("Ext DSCTy", 0, 0x3FF)
                      .Element("SubChId/FIDCId", 1, 0x15)
                      .Element("Ext DSCTy", 1, 1);
  Entry streamsOne = Entry()("TMId", 0)("Numb Serv comp", 1).Element("SubChId/FIDCId", 0, 1).Element("Ext DSCTy", 0, 0x3FF);
  Entry packets = Entry()("TMId", 3)("Numb Serv comp", 1).Element("SCId", 0, 0x020).Element("Ext DSCTy", 0, 7);
  add("0/7 SUB 1 15, SC 020", MakeFig0(7, {streams, packets}),
      en::Fig0(7, Bits()(0, 2)(0, 2)(2, 4)(1, 6)(0x3FF, 10)(0x15, 6)(1, 10)(0, 2)(3, 2)(1, 4)(0, 2)(0x020, 12)(7, 10)),
      false);
  add("0/7 SUB 1", MakeFig0(7, {streamsOne}), en::Fig0(7, Bits()(0, 2)(0, 2)(1, 4)(1, 6)(0x3FF, 10)), false);

  // FIG 0/8: SId 16 (32), Ext flag 1, Rfa 3, SCIdS 4, L/S 1; short: MSC/FIC 1, SubChId or
  // FIDCId 6; long: Rfa 3, SCId 12
  add("0/8 SC 110, FIDC 6, PS 1234",
      MakeFig0(8, {Entry()("Servid", 0xC003)("SCIdS", 1)("L/S Flag", 1)("SCId", 0x110),
                   Entry()("Servid", 0xC004)("SCIdS", 2)("L/S Flag", 0)("MSC/FIC Flag", 1)("SubChId", 6),
                   Entry()("Servid", 0x1234)("SCIdS", 3)("L/S Flag", 0)("MSC/FIC Flag", 0)("SubChId", 1)}),
      en::Fig0(8, Bits()(0xC003, 16)(0, 1)(0, 3)(1, 4)(1, 1)(0, 3)(0x110, 12)(0xC004, 16)(0, 1)(0, 3)(2, 4)(0, 1)(1, 1)(
                      6, 6)(0x1234, 16)(0, 1)(0, 3)(3, 4)(0, 1)(0, 1)(1, 6)));
  add("0/8 SC 110", MakeFig0(8, {Entry()("Servid", 0xC003)("SCIdS", 1)("L/S Flag", 1)("SCId", 0x110)}),
      en::Fig0(8, Bits()(0xC003, 16)(0, 1)(0, 3)(1, 4)(1, 1)(0, 3)(0x110, 12)));

  // FIG 0/16: SId 16, PNum 16, Rfa 2, Rfu 4, Continuation flag 1, Update flag 1, New SId
  // 16 and New PNum 16 with the Update flag
  auto number = [](uint32_t sid, uint32_t update, uint32_t newSid) {
    Entry e = Entry()("Servid", sid)("PNum", 0x1234)("Update flag", update);
    if (update) e("New SId", newSid)("New PNum", 0x5678);
    return e;
  };
  auto numberBits = [](Bits b, uint32_t sid, uint32_t update, uint32_t newSid) {
    b(sid, 16)(0x1234, 16)(0, 2)(0, 4)(0, 1)(update, 1);
    if (update) b(newSid, 16)(0x5678, 16);
    return b;
  };
  add("0/16 C005, new 0001, C008",
      MakeFig0(16, {number(0xC005, 1, 0xC006), number(0xC007, 1, 0x0001), number(0xC008, 0, 0)}),
      en::Fig0(16, numberBits(numberBits(numberBits(Bits(), 0xC005, 1, 0xC006), 0xC007, 1, 0x0001), 0xC008, 0, 0)));
  add("0/16 C005, C008", MakeFig0(16, {number(0xC005, 1, 0xC006), number(0xC008, 0, 0)}),
      en::Fig0(16, numberBits(numberBits(Bits(), 0xC005, 1, 0xC006), 0xC008, 0, 0)));

  // FIG 0/17: SId 16, S/D 1, P/S 1, L flag 1, CC flag 1, Rfa 2, NFC 2, Rfa 2, Rfu 1,
  // International code 5
  auto type = [](uint32_t sid) { return Entry()("SId", sid)("S/D", 1)("Int Code", 10); };
  auto typeBits = [](Bits b, uint32_t sid) { return b(sid, 16)(1, 1)(0, 1)(0, 1)(0, 1)(0, 2)(0, 2)(0, 2)(0, 1)(10, 5); };
  add("0/17 C009, 0009", MakeFig0(17, {type(0xC009), type(0x0009)}),
      en::Fig0(17, typeBits(typeBits(Bits(), 0xC009), 0x0009)));
  add("0/17 C009", MakeFig0(17, {type(0xC009)}), en::Fig0(17, typeBits(Bits(), 0xC009)));

  // FIG 0/18: SId 16, ASu flags 16, Rfa 3, number of clusters 5, Cluster Ids 8
  add("0/18 C00A, 000A",
      MakeFig0(18, {Entry()("SId", 0xC00A)("Asu flags", 3)("Num cluster", 1).Element("Cluster Id", 0, 5),
                    Entry()("SId", 0x000A)("Asu flags", 1)("Num cluster", 0)}),
      en::Fig0(18, Bits()(0xC00A, 16)(3, 16)(0, 3)(1, 5)(5, 8)(0x000A, 16)(1, 16)(0, 3)(0, 5)));
  add("0/18 C00A",
      MakeFig0(18, {Entry()("SId", 0xC00A)("Asu flags", 3)("Num cluster", 1).Element("Cluster Id", 0, 5)}),
      en::Fig0(18, Bits()(0xC00A, 16)(3, 16)(0, 3)(1, 5)(5, 8)));

  // FIG 0/19: Cluster Id 8, ASw flags 16, New flag 1, Region flag 1, SubChId 6
  auto swtch = [](uint32_t subch) { return Entry()("Cluster Id", 1)("Asw flags", 2)("SubChId", subch); };
  auto swtchBits = [](Bits b, uint32_t subch) { return b(1, 8)(2, 16)(0, 1)(0, 1)(subch, 6); };
  add("0/19 SUB 4 32", MakeFig0(19, {swtch(4), swtch(0x32)}), en::Fig0(19, swtchBits(swtchBits(Bits(), 4), 0x32)));
  add("0/19 SUB 4", MakeFig0(19, {swtch(4)}), en::Fig0(19, swtchBits(Bits(), 4)));

  // FIG 0/20 of the codec: L/S 1; long: Rfa 2, Packet flag 1, SCId 12, Rfu 2, DSCTy 6,
  // SubChId 6, Packet address 10; short: MSC/FIC 1, SubChId or FIDCId 6, Rfa 2, SCTy 6;
  // then F1, F2, F3 and LFN 13
  auto trigger = [](uint32_t packetFlag, uint32_t sc, uint32_t subch) {
    return Entry()("L/S Flag", 1)("Packet flag ", packetFlag)("SCId ", sc)("DSCTy ", 5)("SubchId / FIDCId ", subch)(
        "Packet address ", 0x10)("LFN", 1);
  };
  auto triggerBits = [](Bits b, uint32_t packetFlag, uint32_t sc, uint32_t subch) {
    return b(1, 1)(0, 2)(packetFlag, 1)(sc, 12)(0, 2)(5, 6)(subch, 6)(0x10, 10)(0, 1)(0, 1)(0, 1)(1, 13);
  };
  Entry triggerShort = Entry()("L/S Flag", 0)("MSC/ FIC flag", 1)("SubchId / FIDCId ", 9)("A/D SCTy ", 2)("LFN", 2);
  add("0/20 long SC 105 SUB 5, long SC 106, short FIDC 9",
      MakeFig0(20, {trigger(1, 0x105, 5), trigger(0, 0x106, 0x3C), triggerShort}),
      en::Fig0(20, triggerBits(triggerBits(Bits(), 1, 0x105, 5), 0, 0x106, 0x3C)(0, 1)(1, 1)(9, 6)(0, 2)(2, 6)(0, 1)(
                       0, 1)(0, 1)(2, 13)),
      false);
  add("0/20 long SC 105 SUB 5, long SC 106", MakeFig0(20, {trigger(1, 0x105, 5), trigger(0, 0x106, 0x3C)}),
      en::Fig0(20, triggerBits(triggerBits(Bits(), 1, 0x105, 5), 0, 0x106, 0x3C)), false);

  // FIG 0/23 of the codec: SId 16 (32), Rfa 5, Region Id upper 5, lower 6
  auto region = [](uint32_t sid) {
    return Entry()("ServId E", sid >> 16)("ServId", sid & 0xFFFF)("Region Id upper", 1)("Region Id lower", 2);
  };
  add("0/23 DS E10000AA, E2000000", MakeFig0(23, {region(0xE10000AA), region(0xE2000000)}, pd),
      en::Fig0(23, Bits()(0xE10000AAu, 32)(0, 5)(1, 5)(2, 6)(0xE2000000u, 32)(0, 5)(1, 5)(2, 6), false, false, true),
      false);
  add("0/23 DS E10000AA", MakeFig0(23, {region(0xE10000AA)}, pd),
      en::Fig0(23, Bits()(0xE10000AAu, 32)(0, 5)(1, 5)(2, 6), false, false, true), false);

  // FIG 0/27: SId 16, Rfu 4, number of PI codes 4, PI codes 16
  add("0/27 C00B, 000B",
      MakeFig0(27, {Entry()("SId", 0xC00B)("Num PI codes", 1).Element("PI", 0, 0xD123),
                    Entry()("SId", 0x000B)("Num PI codes", 0)}),
      en::Fig0(27, Bits()(0xC00B, 16)(0, 4)(1, 4)(0xD123, 16)(0x000B, 16)(0, 4)(0, 4)));
  add("0/27 C00B", MakeFig0(27, {Entry()("SId", 0xC00B)("Num PI codes", 1).Element("PI", 0, 0xD123)}),
      en::Fig0(27, Bits()(0xC00B, 16)(0, 4)(1, 4)(0xD123, 16)));

  // FIG 0/0: EId 16, Change flags 2, Al flag 1, CIF count 13
  add("0/0", MakeFig0(0, {Entry()("Ens.Id", 0x4FFF)("CIF high", 1)("CIF low", 2)}),
      en::Fig0(0, Bits()(0x4FFF, 16)(0, 2)(0, 1)(1, 5)(2, 8)));
  // FIG 0/10: Rfu 1, MJD 17, LSI 1, Conf. ind. 1, UTC flag 1, hours 5, minutes 6
  add("0/10", MakeFig0(10, {Entry()("MJD", 0xEA60)("Hours", 12)("Minutes", 34)}),
      en::Fig0(10, Bits()(0, 1)(0xEA60, 17)(0, 1)(0, 1)(0, 1)(12, 5)(34, 6)));
  // FIG 0/13 (the checker's codec knows it not): SId 16, SCIdS 4, number of applications
  // 4, application type 11, data length 5, data
  add("0/13", en::Fig0(13, Bits()(0xC001, 16)(0, 4)(1, 4)(2, 11)(1, 5)(0xAB, 8)),
      en::Fig0(13, Bits()(0xC001, 16)(0, 4)(1, 4)(2, 11)(1, 5)(0xAB, 8)));

  // FIG 0/6 whose second entry says it has an id list of no ids: a count out of its range
  add("0/6 no list, Number Ids 0",
      en::Fig0(6, linkBits(linkBits(Bits(), 0, 1, 0, 5), 1, 0, 0, 4)(0, 1)(0, 2)(0, 1)(0, 4)),
      en::Fig0(6, linkBits(linkBits(Bits(), 0, 1, 0, 5), 1, 0, 0, 4)(0, 1)(0, 2)(0, 1)(0, 4)));

  // FIG 1/0, 1/1, 1/4, 1/5: the identifier, the label (16 bytes), the character flag field 16
  add("1/0", MakeFig1(0, Entry()("Ens.Id", 0x4FFF)("Ch.flags", 0xFF00), "Ensemble"),
      en::Fig1(0, Label(Bits()(0x4FFF, 16), "Ensemble")(0xFF00, 16)));
  add("1/1 C001", MakeFig1(1, Entry()("SId", 0xC001)("Ch.flags", 0xFF00), "Radio One"),
      en::Fig1(1, Label(Bits()(0xC001, 16), "Radio One")(0xFF00, 16)));
  add("1/1 1234", MakeFig1(1, Entry()("SId", 0x1234)("Ch.flags", 0xF000), "Other"),
      en::Fig1(1, Label(Bits()(0x1234, 16), "Other")(0xF000, 16)));
  add("1/1 1234 OE", MakeFig1(1, Entry()("SId", 0x1234)("Ch.flags", 0xF000), "Other", true),
      en::Fig1(1, Label(Bits()(0x1234, 16), "Other")(0xF000, 16), 0, true));
  // FIG 1/4: P/D 1, Rfa 3, SCIdS 4, SId 16 (32 with P/D)
  add("1/4 DS E1000002",
      MakeFig1(4, Entry()("P/D", 1)("SCIdS", 2)("ServId E", 0xE100)("ServId", 0x0002)("Ch.flags", 0xFF00), "Data"),
      en::Fig1(4, Label(Bits()(1, 1)(0, 3)(2, 4)(0xE1000002u, 32), "Data")(0xFF00, 16)));
  add("1/4 PS 4444", MakeFig1(4, Entry()("P/D", 0)("SCIdS", 1)("ServId", 0x4444)("Ch.flags", 0xFF00), "Comp"),
      en::Fig1(4, Label(Bits()(0, 1)(0, 3)(1, 4)(0x4444, 16), "Comp")(0xFF00, 16)));
  add("1/5 DS E1000003", MakeFig1(5, Entry()("SId high", 0xE100)("SId low", 0x0003)("Ch.flags", 0xFF00), "Data Five"),
      en::Fig1(5, Label(Bits()(0xE1000003u, 32), "Data Five")(0xFF00, 16)));
  add("1/5 DS E3000000", MakeFig1(5, Entry()("SId high", 0xE300)("SId low", 0)("Ch.flags", 0xFF00), "Foreign"),
      en::Fig1(5, Label(Bits()(0xE3000000u, 32), "Foreign")(0xFF00, 16)));

  // FIG 5/0 of the codec with D1: SubChId 6, Packet address 10, F1, F2, Rfa 1, LFN 13,
  // then the paging user group 32
  auto paging = [](uint32_t subch) { return Entry()("SubChId", subch)("Packet address", 0x20)("LFN", 3)("PUG high", 1)("PUG2 low", 2); };
  auto pagingBits = [](uint32_t subch) {
    return Bits()(subch, 6)(0x20, 10)(0, 1)(0, 1)(0, 1)(3, 13)(1, 16)(2, 16);
  };
  add("5/0 SUB 7", MakeFig5Paging(paging(7)), en::Fig5(0, pagingBits(7), true), false);
  add("5/0 SUB 21", MakeFig5Paging(paging(0x21)), en::Fig5(0, pagingBits(0x21), true), false);
  return c;
}

}  // namespace

const std::map<std::string, CatalogueFig>& Catalogue() {
  static const std::map<std::string, CatalogueFig> catalogue = Build();
  return catalogue;
}

const Bytes& Fig(const std::string& name) {
  const auto it = Catalogue().find(name);
  if (it == Catalogue().end()) throw std::out_of_range("no FIG " + name);
  return it->second.codec;
}

}  // namespace vyd::figverify::testing
