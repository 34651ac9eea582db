// The id and label lists: entry rules, the value reader of the settings file, the FIG
// record readers and the configuration line readers, the linkage sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Format.h"
#include "figencoding/model/ComponentLabelList.h"
#include "figencoding/model/ComponentList.h"
#include "figencoding/model/LabelledValue.h"
#include "figencoding/model/LinkageSetList.h"
#include "figencoding/model/PtyLabelList.h"
#include "figencoding/model/RdsPiList.h"
#include "figencoding/model/RegionLabelList.h"
#include "figencoding/model/ServiceLabelList.h"
#include "figencoding/model/SubChannelList.h"
#include "figencoding/model/SugList.h"

namespace vyd::figencoding {
namespace {

// A label as hex pairs, the way FIG 1 records carry it.
std::string LabelHex(const std::string& label) {
  std::string hex;
  for (unsigned char c : label) hex += Format("%02x", c);
  return hex;
}

std::string Dump(const CServiceLabelList& list) {
  std::string out;
  for (const auto& e : list) out += Format("%08x/%d '%s' ", e.GetSId(), e.GetLongSId(), e.GetLabel().c_str());
  return out;
}

std::string Dump(const CComponentLabelList& list) {
  std::string out;
  for (const auto& e : list)
    out += Format("%08x/%d/%x '%s' ", e.GetSId(), e.GetLongSId(), e.GetSCIdS(), e.GetLabel().c_str());
  return out;
}

std::string Dump(const CRegionLabelList& list) {
  std::string out;
  for (const auto& e : list)
    out += Format("%02x/%02x '%s' ", e.GetUpperPart(), e.GetLowerPart(), e.GetLabel().c_str());
  return out;
}

std::string Dump(const CPtyLabelList& list) {
  std::string out;
  for (const auto& e : list)
    out += Format("%d/%d '%s' ", e.GetCoarseCode(), e.GetFineCode(), e.GetLabel().c_str());
  return out;
}

std::string Dump(const CComponentList& list) {
  std::string out;
  for (const auto& e : list)
    out += Format("%d/%d/%d/%d ", e.GetKind(), e.GetNumber(), e.GetSCId(), e.GetPacketAddress());
  return out;
}

TEST(IdLists, SetEntryNormalisesLabelsAndKeepsFirstValues) {
  CServiceLabelList services;
  ASSERT_NE(services.SetLabel(0xD123, 0, "Pop", 0), nullptr);
  EXPECT_EQ(services.Find(0xD123, 0)->GetLabel(), "Pop             ");
  services.SetLabel(0xD123, 0, "A label of twenty ch", 0);
  EXPECT_EQ(services.Find(0xD123, 0)->GetLabel(), "A label of twent");
  CServiceLabelEntry* kept = services.SetLabel(0xD123, 0, "Other", 1);
  EXPECT_EQ(kept, services.Find(0xD123, 0));
  EXPECT_EQ(kept->GetLabel(), "A label of twent");
  EXPECT_EQ(services.GetCount(), 1);

  // Flag 0 keeps the low 16 bits, 1 the whole SId, any other flag adds nothing.
  EXPECT_EQ(services.SetLabel(0x12345678, 0, "", 0)->GetSId(), 0x5678u);
  EXPECT_EQ(services.SetLabel(0x12345678, 1, "", 0)->GetSId(), 0x12345678u);
  EXPECT_EQ(services.SetLabel(0x1234, 2, "x", 0), nullptr);
  EXPECT_EQ(Dump(services),
            "0000d123/0 'A label of twent' 00005678/0 '                ' 12345678/1 '                ' ");

  CComponentLabelList components;
  EXPECT_EQ(components.SetEntry(0xAB12D123, 0, 3, "C", 0)->GetSId(), 0xD123u);
  EXPECT_EQ(components.SetEntry(0xD123, 2, 3, "C", 0), nullptr);
  EXPECT_EQ(components.SetEntry(0xD123, 0, 3, "D", 1)->GetLabel(), "C               ");
  EXPECT_EQ(components.SetEntry(0xD123, 0, 4, "D", 1)->GetLabel(), "D               ");
  EXPECT_EQ(components.GetCount(), 2);

  CRdsPiList pis;
  pis.SetEntry(0xD, 3, 0x12, "", 0);
  EXPECT_EQ(pis.Find(0xD, 3, 0x12)->GetLabel(), std::string(16, ' '));
  EXPECT_EQ(pis.Find(0xD, 3, 0x13), nullptr);

  CSugList sugs;
  sugs.SetEntry(0x12345678, "Group", 0);
  sugs.SetEntry(0x12345678, "Again", 1);
  EXPECT_EQ(sugs.Find(0x12345678)->GetName(), "Group           ");

  EXPECT_EQ(sugs.RemoveAll(), 0);
  EXPECT_EQ(sugs.RemoveAll(), 1);
  EXPECT_EQ(sugs.Find(0x12345678), nullptr);
}

TEST(IdLists, ProgrammeTypeLabelsFindCoarseAndFineCodes) {
  CPtyLabelList pty;
  pty.SetEntry(33, 7, "Fine seven", 0);
  EXPECT_EQ(pty.Find(33, -1), nullptr);  // a coarse-code lookup wants fine code -1
  EXPECT_NE(pty.Find(0, 7), nullptr);    // a fine code matches whatever its coarse code
  pty.SetEntry(33, -1, "Coarse", 0);
  EXPECT_EQ(pty.Find(33, -1)->GetLabel(), "Coarse          ");
  EXPECT_EQ(pty.Find(33, 7)->GetLabel(), "Fine seven      ");
}

TEST(LabelledValue, ReadsFieldsAndLabelWithinTheValue) {
  struct {
    const char* value;
    size_t fieldsRead;
    bool labelRead;
    const char* label;
  } cases[] = {
      {"d 3 12 'Radio Eins      '", 3, true, "Radio Eins      "},
      {"d 3 12 'Radio Eins      ' and more", 3, true, "Radio Eins      "},
      {"d 3 12 'abc'             tail", 3, true, "abc'            "},  // 16 characters, as the format takes
      {"d 3 12 'Radio'", 3, true, "Radio"},                            // short: up to the closing quote
      {"d 3 12 'Rock'n'roll'", 3, true, "Rock'n'roll"},
      {"d 3 12 'Radio", 3, true, "Radio"},  // no closing quote: all there is
      {"d 3 12 '", 3, true, ""},
      {"d 3 12", 3, false, ""},
      {"d 3 12 Radio", 3, false, ""},
      {"d 3", 2, false, ""},
      {"zz 3 12 'x'", 0, false, ""},
  };
  for (const auto& c : cases) {
    const LabelledValue v = ScanLabelledValue(c.value, {{'x', 1}, {'x', 1}, {'x', 2}});
    EXPECT_EQ(v.fieldsRead, c.fieldsRead) << c.value;
    EXPECT_EQ(v.labelRead, c.labelRead) << c.value;
    EXPECT_EQ(v.label, c.label) << c.value;
  }
  const LabelledValue v = ScanLabelledValue("d 3 12 'x'", {{'x', 1}, {'x', 1}, {'x', 2}});
  EXPECT_EQ(v.fields, (std::vector<uint32_t>{0xd, 3, 0x12}));
  // Widths as the formats have them: "%01x %03x" reads one and three digits.
  const LabelledValue w = ScanLabelledValue("d1234 'x'", {{'x', 1}, {'x', 3}});
  EXPECT_EQ(w.fields, (std::vector<uint32_t>{0xd, 0x123}));
  EXPECT_EQ(w.fieldsRead, 2u);
  EXPECT_FALSE(w.labelRead);  // "4 'x'" is left, where the quote should be
}

TEST(IdLists, Fig12RecordsGiveProgrammeTypeLabels) {
  const std::string news = LabelHex("News            ");
  const std::string sport = LabelHex("Sport           ");
  struct {
    std::string text;
    int result;
    std::string entries;
  } cases[] = {
      // 0x45: coarse code 5, fine code from characters 6-7, label from character 10.
      {"FIGFILE REC 3302450700" + news + ";", 0, "5/7 'News            ' "},
      // 0x25: coarse code 0x25, no fine code, label from character 8.
      {"FIGFILE REC  3302"
       "2500" +
           sport + ";",
       0, "37/-1 'Sport           ' "},
      {"FIGFILE REC 33022500" + sport + ";\nFIGFILE REC 3301aa" + news + ";\nFIGFILE REC 0502abcd;", 0,
       "37/-1 'Sport           ' "},  // FIG 1/1 and FIG 0/2 passed over
      {"FIGFILE REC 3302250a1f" + LabelHex("Tail") + ";", 0,
       "37/-1 ' Tail           ' "},  // not printable: blank
      {"FIGFILE REC 33022500" + LabelHex("Short") + ";", 0, "37/-1 'Short           ' "},
      {"", 1, ""},
      {"no records here", 0, ""},
      {"FIGFILE REC 33022500" + sport + ";FIGFILE REC 33022600" + news, 1, "37/-1 'Sport           ' "},
      {"FIGFILE REC xyz;", 1, ""},
      {"FIGFILE REC 3302;", 1, ""},
      {"FIGFILE REC 330245;", 1, ""},
  };
  for (const auto& c : cases) {
    CPtyLabelList pty;
    EXPECT_EQ(pty.AddFromFigText(c.text), c.result) << c.text;
    EXPECT_EQ(Dump(pty), c.entries) << c.text;
  }
}

TEST(IdLists, Fig13And011RecordsGiveRegionLabels) {
  CRegionLabelList regions;
  // FIG 1/3 for lower part 5, then FIG 0/11 for region 00/05: the label becomes blank.
  EXPECT_EQ(regions.AddFromFig("330305" + LabelHex("North           ")), 0);
  EXPECT_EQ(Dump(regions), "00/05 'North           ' ");
  EXPECT_EQ(regions.AddFromFig("050b0005aabb"), 0);
  EXPECT_EQ(Dump(regions), "00/05 '                ' ");
  // FIG 1/3 again, then FIG 0/11 for region 01/05: a second entry, 00/05 stays.
  EXPECT_EQ(regions.AddFromFig("3303c5" + LabelHex("North           ")), 0);  // lower part = 0xc5 AND 0x3f
  EXPECT_EQ(regions.AddFromFig("050B0045"), 0);
  EXPECT_EQ(Dump(regions), "00/05 'North           ' 01/05 '                ' ");
  // Other records change nothing; unreadable ones give 1.
  EXPECT_EQ(regions.AddFromFig("3301d123" + LabelHex("Service         ")), 0);
  EXPECT_EQ(regions.AddFromFig("0502d123"), 0);
  EXPECT_EQ(regions.AddFromFig("zz"), 1);
  EXPECT_EQ(regions.AddFromFig("050b0"), 1);
  EXPECT_EQ(regions.AddFromFig("3303"), 1);
  EXPECT_EQ(Dump(regions), "00/05 'North           ' 01/05 '                ' ");

  CRegionLabelList fromText;
  EXPECT_EQ(fromText.AddFromFigText("FIGFILE REC 050b0045;\r\nFIGFILE REC 330307" + LabelHex("West") + ";"),
            0);
  EXPECT_EQ(Dump(fromText), "01/05 '                ' 00/07 'West            ' ");
  EXPECT_EQ(fromText.AddFromFigText("FIGFILE REC 050b0046;FIGFILE REC zz;FIGFILE REC 050b0047;"), 1);
  EXPECT_EQ(Dump(fromText), "01/05 '                ' 00/07 'West            ' 01/06 '                ' ");
  EXPECT_EQ(fromText.AddFromFigText(""), 1);
}

TEST(IdLists, ServiceDefLinesGiveServicesAndComponents) {
  struct {
    const char* line;
    int serviceResult;
    const char* services;
    int componentResult;
    const char* components;
  } cases[] = {
      {"SERVICE DEF d123 x y 2 3 a N b ;", 0, "0000d123/0 '                ' ", 0,
       "0000d123/0/3 '                ' "},
      {"SERVICE DEF e1c0a001 x y 1 f a ;", 0, "e1c0a001/1 '                ' ", 0,
       "e1c0a001/1/f '                ' "},
      // A 6-character SId: 16-bit for the service reader, refused by the component reader.
      {"SERVICE DEF 12d123 x y 1 3 a ;", 0, "0000d123/0 '                ' ", 1, ""},
      // Nine characters: the service reader takes eight of them.
      {"SERVICE DEF e1c0a0019 x y 1 3 a ;", 0, "e1c0a001/1 '                ' ", 1, ""},
      // Three components declared, two pairs given.
      {"SERVICE DEF d123 x y 3 1 a 2 b ;", 0, "0000d123/0 '                ' ", 0,
       "0000d123/0/1 '                ' 0000d123/0/2 '                ' "},
      // An SCIdS that is not hex ends the reader; the one before stays.
      {"SERVICE DEF d123 x y 2 1 a g b ;", 0, "0000d123/0 '                ' ", 1,
       "0000d123/0/1 '                ' "},
      {"SERVICE DEF d123 x y", 0, "0000d123/0 '                ' ", 1, ""},
      {"SERVICE DEF d123 x y z 1 a ;", 0, "0000d123/0 '                ' ", 1, ""},
      {"SERVICE DEF zzzz x y 1 3 a ;", 1, "", 1, ""},
      {" SERVICE DEF d123 x y 1 3 a ;", 1, "", 1, ""},
      {"SERVICE DEF", 1, "", 1, ""},
      {"", 1, "", 1, ""},
  };
  for (const auto& c : cases) {
    CServiceLabelList services;
    CComponentLabelList components;
    EXPECT_EQ(services.AddFromServiceDef(c.line), c.serviceResult) << c.line;
    EXPECT_EQ(Dump(services), c.services) << c.line;
    EXPECT_EQ(components.AddFromServiceDef(c.line), c.componentResult) << c.line;
    EXPECT_EQ(Dump(components), c.components) << c.line;
  }
  // A service the configuration names again loses its label.
  CServiceLabelList services;
  services.SetLabel(0xD123, 0, "Labelled", 0);
  services.AddFromServiceDef("SERVICE DEF d123 x y 0 ;");
  EXPECT_EQ(Dump(services), "0000d123/0 '                ' ");
}

TEST(IdLists, SubchanDefLinesGiveSubChannels) {
  CSubChannelList subchannels;
  EXPECT_EQ(subchannels.AddFromSubchanDef("SUBCHAN DEF 05 L 3 ;"), 0);
  EXPECT_EQ(subchannels.AddFromSubchanDef("SUBCHAN DEF 05 S 1 ;"), 0);
  EXPECT_EQ(subchannels.AddFromSubchanDef("SUBCHAN DEF 123 S ;"), 0);  // two digits at most
  EXPECT_EQ(subchannels.AddFromSubchanDef("SUBCHAN DEF 7"), 0);
  EXPECT_EQ(subchannels.AddFromSubchanDef("SUBCHAN DEF x"), 1);
  EXPECT_EQ(subchannels.AddFromSubchanDef("SUBCHAN DEF"), 1);
  EXPECT_EQ(subchannels.AddFromSubchanDef("  SUBCHAN DEF 05"), 1);
  EXPECT_EQ(subchannels.AddFromSubchanDef(""), 1);
  std::vector<std::string> ids;
  for (const auto& e : subchannels) ids.push_back(e.FormatId());
  EXPECT_EQ(ids, (std::vector<std::string>{"05", "05", "12", "07"}));
  EXPECT_EQ(subchannels.Find(5), subchannels.GetAt(0));
  EXPECT_EQ(subchannels.Find(6), nullptr);
}

TEST(IdLists, CmpnentDefLinesGiveMciComponents) {
  CComponentList components;
  struct {
    const char* line;
    int result;
  } lines[] = {
      {"CMPNENT DEF 1 P 3 5 x y z 12 2B;", 0},
      {"CMPNENT DEF 2 P 3 5 x y z 13 2C;", 0},  // a second P component on sub-channel 5
      {"CMPNENT DEF 2 P 3 5 x y z 13 2C;", 0},  // every P line adds its own entry
      {"CMPNENT DEF 3 E 1 7 ;", 0},             // another provider's: ignored
      {"CMPNENT DEF 4 A 1 3 ;", 0},
      {"CMPNENT DEF 4 A 2 3 x ;", 0},  // the same audio component: one entry
      {"CMPNENT DEF 5 S 1 6 ;", 0},
      {"CMPNENT DEF 6 F 1 9 ;", 0},
      {"CMPNENT DEF 7 A 1 4", 1},  // the number is not followed by a blank
      {"CMPNENT DEF 7 X 1 4 ;", 1},
      {"CMPNENT DEF 7 A 1 z ;", 1},
      {"CMPNENT DEF 7 P 3 8 x y z 12 ;", 1},  // no packet address
      {"CMPNENT DEF 7 P 3 8 x y z", 1},
      {"CMPNENT DEF", 1},
      {"", 1},
  };
  for (const auto& l : lines) EXPECT_EQ(components.ParseComponentLine(l.line), l.result) << l.line;
  EXPECT_EQ(Dump(components), "2/5/18/43 2/5/19/44 2/5/19/44 0/3/-1/-1 1/6/-1/-1 3/9/-1/-1 ");
  EXPECT_EQ(components.Find(0, 3), components.GetAt(3));
  EXPECT_EQ(components.Find(2, 5), nullptr);  // P components are not found by kind and number
  EXPECT_EQ(components.SetEntry(4, 1, -1, -1, 0), nullptr);
  EXPECT_EQ(components.SetEntry(-1, 1, -1, -1, 0), nullptr);
}

TEST(LinkageSets, EntriesByLinkTypeThenLsn) {
  CLinkageSetList sets;
  CLinkageSetEntry* e = sets.SetEntry(0x1ABC, 2, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetLsn(), 0xABC);
  EXPECT_EQ(e->GetLinkType(), 2);
  EXPECT_EQ(sets.SetEntry(0xABC, 2, 1), e);
  EXPECT_EQ(sets.SetEntry(0x1ABC, 2, 0), e);
  EXPECT_EQ(sets.GetCount(), 1);
  EXPECT_EQ(sets.SetEntry(5, 4, 0), nullptr);
  EXPECT_EQ(sets.SetEntry(5, -1, 0), nullptr);
  EXPECT_EQ(sets.GetCount(), 1);
  EXPECT_EQ(sets.Find(0xABC, 2), e);
  EXPECT_EQ(sets.Find(0xABC, 3), nullptr);

  CLinkageSetEntry a, b;
  a.SetLsn(0x010);
  a.SetLinkType(3);
  b.SetLsn(0x200);
  b.SetLinkType(1);
  EXPECT_EQ(b.Compare(a), -1);
  EXPECT_EQ(a.Compare(b), 1);
  EXPECT_EQ(a.Compare(a), 0);
  b.SetLinkType(3);
  EXPECT_EQ(a.Compare(b), -1);  // same type: by LSN

  EXPECT_EQ(sets.RemoveAll(), 0);
  EXPECT_EQ(sets.RemoveAll(), 1);
  CLinkageSetEntry fresh;
  EXPECT_EQ(fresh.GetLsn(), 0);
  EXPECT_EQ(fresh.GetLinkType(), 0);
}

}  // namespace
}  // namespace vyd::figencoding
