// The label block of the editor's document: the lines it writes byte for byte, the lines
// it leaves out, the line ends, reading with the coding of the setting, and the reports of
// bad lines, which are left out while the lines after them are read.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "configeditor/ExtLabel.h"
#include "configeditor/VYD_GUIDoc.h"
#include "platform/ScriptedMessageService.h"

namespace vyd::configeditor {
namespace {

// A document for its label records only: no configuration object, the coding of extended
// labels chosen by the test.
class LabelBlockTest : public ::testing::Test {
 protected:
  std::unique_ptr<CVYD_GUIDoc> NewDoc() {
    CVYD_GUIDoc::Services services;
    services.extendedLabelsInUcs2 = [this] { return ucs2; };
    return std::make_unique<CVYD_GUIDoc>(services);
  }
  void SetUp() override { doc = NewDoc(); }

  static LabelRecord Label(char16_t type, const char* hex, uint16_t mask, const char* text) {
    LabelRecord r;
    r.type = type;
    r.hexLabel = hex;
    r.mask = mask;
    r.text = text;
    return r;
  }
  static ExtLabelRecord Ext(char16_t type, std::vector<std::pair<const char*, uint16_t>> segments,
                            const std::u16string& text) {
    ExtLabelRecord r;
    r.type = type;
    r.segmentCount = static_cast<uint8_t>(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) r.segments[i] = {segments[i].second, segments[i].first, u""};
    r.text = text;
    return r;
  }

  bool ucs2 = true;
  std::unique_ptr<CVYD_GUIDoc> doc;
  platform::ScriptedMessageService messages;
};

constexpr const char* kRadioOneHex = "524144494F204F4E4520202020202020";
constexpr const char* kNewsHex = "4E455753202020202020202020202020";

TEST_F(LabelBlockTest, RadioOneNormalAndExtendedLines) {
  doc->m_ServiceLabels[0xD3E1] = Label(u'P', kRadioOneHex, 0xF800, "RADIO ONE");
  doc->m_ComponentLabels[0xD3E1][1] = Label(u'P', kRadioOneHex, 0xF800, "RADIO ONE");
  EXPECT_EQ(doc->GetLabelBlock(),
            "0000D3E1 524144494F204F4E4520202020202020 F800 S P RADIO ONE       \n"
            "0000D3E1 524144494F204F4E4520202020202020 F800 C P 1 RADIO ONE       \n");

  doc->m_ExtServiceLabels[0xD3E1] = Ext(u'P', {{"0052006100640069006F0020004F006E", 0xAA80}, {"0065", 0}}, u"Radio One");
  EXPECT_EQ(doc->GetExtLabelLines(),
            "0000D3E1 a 0052006100640069006F0020004F006E AA80 0065 0000 S P Radio One       \n");
  // The extended part ends the block without a line feed (and without the last text's
  // padding).
  EXPECT_EQ(doc->GetLabelBlock(),
            "0000D3E1 524144494F204F4E4520202020202020 F800 S P RADIO ONE       \n"
            "0000D3E1 524144494F204F4E4520202020202020 F800 C P 1 RADIO ONE       \n"
            "\\EXTLABEL\n"
            "0000D3E1 a 0052006100640069006F0020004F006E AA80 0065 0000 S P Radio One");
  // The coding digit follows the setting.
  ucs2 = false;
  EXPECT_EQ(doc->GetExtLabelLines(),
            "0000D3E1 2 0052006100640069006F0020004F006E AA80 0065 0000 S P Radio One       \n");
}

TEST_F(LabelBlockTest, LinesThatAreLeftOut) {
  // A service without component labels is not written.
  doc->m_ServiceLabels[0xD001] = Label(u'P', kRadioOneHex, 0, "ALONE");
  // The single blank component of a programme service is not written, its service is.
  doc->m_ServiceLabels[0xD002] = Label(u'P', kRadioOneHex, 0, "BLANK COMPONENT");
  doc->m_ComponentLabels[0xD002][0] = Label(u'P', kBlankHexLabel, 0, "");
  // The same component of a data service is written.
  doc->m_ServiceLabels[0xE0D00003] = Label(u'D', kNewsHex, 0x8000, "DATA");
  doc->m_ComponentLabels[0xE0D00003][0] = Label(u'D', kBlankHexLabel, 0, "");
  // Two components of a programme service are both written.
  doc->m_ComponentLabels[0xD004][0] = Label(u'P', kBlankHexLabel, 0, "");
  doc->m_ComponentLabels[0xD004][2] = Label(u'P', kNewsHex, 0, "NEWS");
  // SId 0 is never written.
  doc->m_ServiceLabels[0] = Label(u'P', kNewsHex, 0, "ZERO");
  doc->m_ComponentLabels[0][1] = Label(u'P', kNewsHex, 0, "ZERO");
  EXPECT_EQ(doc->GetLabelBlock(),
            "0000D002 524144494F204F4E4520202020202020 0000 S P BLANK COMPONENT \n"
            "E0D00003 4E455753202020202020202020202020 8000 S D DATA            \n"
            "0000D004 20202020202020202020202020202020 0000 C P 0                 \n"
            "0000D004 4E455753202020202020202020202020 0000 C P 2 NEWS            \n"
            "E0D00003 20202020202020202020202020202020 0000 C D 0                 \n");

  // Extended lines: the single empty component label of a programme service is left out,
  // that of a data service is written, a service label of another type letter and SId 0
  // are left out.
  doc->m_ExtComponentLabels[0xD002][0] = Ext(u'P', {}, u"");
  doc->m_ExtComponentLabels[0xE0D00003][0] = Ext(u'D', {}, u"");
  doc->m_ExtServiceLabels[0xD005] = Ext(u'X', {{"0041", 0}}, u"A");
  doc->m_ExtServiceLabels[0] = Ext(u'P', {{"0041", 0}}, u"A");
  doc->m_ExtComponentLabels[0][0] = Ext(u'D', {{"0041", 0}}, u"A");
  EXPECT_EQ(doc->GetExtLabelLines(), "E0D00003 8 C D 0                 \n");
  // Without extended lines there is no extended part.
  doc->m_ExtComponentLabels.erase(0xE0D00003);
  EXPECT_EQ(doc->GetExtLabelLines(), "");
  EXPECT_EQ(doc->GetLabelBlock().back(), '\n');
  EXPECT_EQ(doc->GetLabelBlock().find("EXTLABEL"), std::string::npos);
}

TEST_F(LabelBlockTest, EmptyBlock) {
  EXPECT_EQ(doc->GetLabelBlock(), "");
  EXPECT_TRUE(doc->ReadLabelBlock(""));
  EXPECT_TRUE(doc->ReadLabelBlock("  \n \n"));
  EXPECT_TRUE(doc->m_ServiceLabels.empty());
  EXPECT_TRUE(doc->m_ComponentLabels.empty());
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(LabelBlockTest, ReadingKeepsTheControlsFormAndTheRestOfTheLineAsText) {
  ASSERT_TRUE(doc->ReadLabelBlock(
      "  0000D3E1 524144494f204f4e4520202020202020 FF80 S P RADIO ONE        FIG1\n"
      "0000D3E1 524144494F204F4E45202020202020ZZ F800 C P 1 RADIO\n"));
  const LabelRecord& service = doc->m_ServiceLabels.at(0xD3E1);
  EXPECT_EQ(service.hexLabel, kRadioOneHex);     // upper case, as the control gives it
  EXPECT_EQ(service.mask, 0xFF00);               // at most 8 short-label characters
  EXPECT_EQ(service.unicodeLabel, u"RADIO ONE       ");
  EXPECT_EQ(service.type, u'P');
  EXPECT_EQ(service.text, "RADIO ONE        FIG1");  // the rest of the line
  // The label field gets no test of its own: what the control makes of it is stored.
  const LabelRecord& component = doc->m_ComponentLabels.at(0xD3E1).at(1);
  EXPECT_EQ(component.hexLabel, kRadioOneHex);
  EXPECT_EQ(component.text, "RADIO");
  EXPECT_TRUE(messages.Texts().empty());
}

// A count digit of 9 is one UCS-2 segment, 1 one UTF-8 segment; the label is converted to
// the setting's coding where the two differ.
TEST_F(LabelBlockTest, CountDigitsWithConversion) {
  struct Row {
    const char* line;
    bool ucs2;
    uint8_t count;
    const char* hex;
    uint16_t flags;
  };
  const Row rows[] = {
      {"0000D3E1 9 00520041 8000 S P RA", false, 1, "5241", 0x8000},
      {"0000D3E1 9 00520041 8000 S P RA", true, 1, "00520041", 0x8000},
      {"0000D3E1 1 5241 4000 S P RA", true, 1, "00520041", 0x2000},
      {"0000D3E1 1 5241 4000 S P RA", false, 1, "5241", 0x4000},
      // Radio One in UCS-2 becomes one UTF-8 segment, the marks kept.
      {"0000D3E1 a 0052006100640069006F0020004F006E AA80 0065 0000 S P Radio One", false, 1,
       "526164696F204F6E65", 0xF800},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.line) + (r.ucs2 ? " to UCS-2" : " to UTF-8"));
    ucs2 = r.ucs2;
    doc = NewDoc();
    ASSERT_TRUE(doc->ReadLabelBlock(std::string("\\EXTLABEL\n") + r.line));
    const ExtLabelRecord& record = doc->m_ExtServiceLabels.at(0xD3E1);
    EXPECT_EQ(record.segmentCount, r.count);
    EXPECT_EQ(record.segments[0].hex, r.hex);
    EXPECT_EQ(record.segments[0].flags, r.flags);
    EXPECT_EQ(record.type, u'P');
  }
  const ExtLabelRecord& record = doc->m_ExtServiceLabels.at(0xD3E1);
  EXPECT_EQ(record.segments[0].text, u"Radio One");
  EXPECT_EQ(record.text, u"Radio One");
}

TEST_F(LabelBlockTest, ExtendedComponentLinesAndTheirFields) {
  ASSERT_TRUE(doc->ReadLabelBlock(
      "\\EXTLABEL\n"
      "0000D3E1 9 0041 8000 C P 3 Text with  blanks\n"
      "E0D00003 0 C D 0\n"
      "E0D00004 0 S D"));  // the fields run to the end of the line
  EXPECT_EQ(doc->m_ExtComponentLabels.at(0xD3E1).at(3).text, u"Text with  blanks");
  EXPECT_EQ(doc->m_ExtComponentLabels.at(0xD3E1).at(3).segments[0].text, u"A");
  EXPECT_EQ(doc->m_ExtComponentLabels.at(0xE0D00003).at(0).segmentCount, 0);
  EXPECT_EQ(doc->m_ExtComponentLabels.at(0xE0D00003).at(0).type, u'D');
  EXPECT_EQ(doc->m_ExtServiceLabels.at(0xE0D00004).type, u'D');
  EXPECT_EQ(doc->m_ExtServiceLabels.at(0xE0D00004).text, u"");
}

// A segment's hex runs to the next blank; only its first 32 digits count, and the flag
// field behind the blank is read all the same.
TEST_F(LabelBlockTest, SegmentHexOfMoreThan32Digits) {
  ucs2 = false;
  doc = NewDoc();
  ASSERT_TRUE(doc->ReadLabelBlock(
      "\\EXTLABEL\n"
      "0000D3E1 2 4142434445464748494A4B4C4D4E4F50515253545556575859 8000 5A 8000 S P long"));
  const ExtLabelRecord& record = doc->m_ExtServiceLabels.at(0xD3E1);
  EXPECT_EQ(record.segmentCount, 2);
  EXPECT_EQ(record.segments[0].hex, "4142434445464748494A4B4C4D4E4F50");
  EXPECT_EQ(record.segments[0].flags, 0x8000);
  EXPECT_EQ(record.segments[1].hex, "5A");
  EXPECT_EQ(record.text, u"long");
}

// Each check: the line, its message and the second box with the offending characters. The
// bad line is left out; the line after it is read; the result is false.
TEST_F(LabelBlockTest, BadLinesAreReportedAndLeftOut) {
  struct Row {
    const char* name;
    bool extended;
    const char* line;
    std::vector<std::string> boxes;
  };
  const Row rows[] = {
      {"SId", false, "0000D3G1 524144494F204F4E4520202020202020 F800 S P X", {"The ServId is incorrect !", "0000D3G1"}},
      {"short SId", false, "D3E1", {"The ServId is incorrect !", "D3E1"}},
      {"mask", false, "0000D3E1 524144494F204F4E4520202020202020 F8Z0 S P X", {"The label_flag is incorrect !", "F8Z0"}},
      {"line type", false, "0000D3E1 524144494F204F4E4520202020202020 F800 X P X", {"Unknown Type in Label Block !"}},
      {"SCIdS", false, "0000D3E1 524144494F204F4E4520202020202020 F800 C P G X", {"The sc_ids is incorrect !", "G"}},
      {"extended SId", true, "0000D3E 9 0041 8000 S P X", {"The ServId is incorrect !", "0000D3E "}},
      {"count digit", true, "0000D3E1 g 0041 8000 S P X", {"The Segment Count is incorrect !", "g"}},
      {"segment without a blank", true, "0000D3E1 9 0041", {"The hex label string is incorrect !", "0041"}},
      {"segments missing", true, "0000D3E1 b 0041 8000", {"The hex label string is incorrect !", ""}},
      {"flag field", true, "0000D3E1 9 0041 80 S P X", {"The label_flag is incorrect !", "80 S"}},
      {"extended line type", true, "0000D3E1 9 0041 8000 X P X", {"Unknown Type in Label Block !"}},
      {"extended SCIdS", true, "0000D3E1 9 0041 8000 C P Q X", {"The sc_ids is incorrect !", "Q"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    doc = NewDoc();
    messages.Clear();
    const std::string block =
        r.extended ? std::string("\\EXTLABEL\n0000D001 9 0041 8000 S P Before\n") + r.line +
                         "\n0000D002 9 0042 8000 S P After"
                   : std::string("0000D001 4E455753202020202020202020202020 0000 S P Before\n") + r.line +
                         "\n0000D002 4E455753202020202020202020202020 0000 S P After\n";
    EXPECT_FALSE(doc->ReadLabelBlock(block));
    EXPECT_EQ(messages.Texts(), r.boxes);
    if (r.extended) {
      const auto& services = doc->m_ExtServiceLabels;
      EXPECT_EQ(services.size(), 2u);
      EXPECT_EQ(services.count(0xD001) + services.count(0xD002), 2u);
      EXPECT_TRUE(doc->m_ExtComponentLabels.empty());
    } else {
      EXPECT_EQ(doc->m_ServiceLabels.size(), 2u);
      EXPECT_EQ(doc->m_ServiceLabels.count(0xD001) + doc->m_ServiceLabels.count(0xD002), 2u);
      EXPECT_TRUE(doc->m_ComponentLabels.empty());
    }
  }
}

// The line type "X" stops that line with its message; the lines before it are stored, and
// so is every line after it.
TEST_F(LabelBlockTest, UnknownLineType) {
  EXPECT_FALSE(doc->ReadLabelBlock(
      "0000D001 4E455753202020202020202020202020 0000 S P NEWS\n"
      "0000D001 4E455753202020202020202020202020 0000 X P NEWS\n"
      "0000D001 4E455753202020202020202020202020 0000 C P 0 NEWS\n"
      "\\EXTLABEL\n"
      "0000D001 9 0041 8000 S P A"));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unknown Type in Label Block !"});
  EXPECT_EQ(doc->m_ServiceLabels.count(0xD001), 1u);
  EXPECT_EQ(doc->m_ComponentLabels.at(0xD001).count(0), 1u);
  EXPECT_EQ(doc->m_ExtServiceLabels.count(0xD001), 1u);
}

TEST_F(LabelBlockTest, ReadingStopsAtAnEmptyLine) {
  EXPECT_TRUE(doc->ReadLabelBlock(
      "0000D001 4E455753202020202020202020202020 0000 S P NEWS\n"
      "\n"
      "0000D002 4E455753202020202020202020202020 0000 S P NEWS\n"));
  EXPECT_EQ(doc->m_ServiceLabels.size(), 1u);
  // "\EXTLABEL" with nothing after it.
  EXPECT_TRUE(doc->ReadLabelBlock("0000D003 4E455753202020202020202020202020 0000 S P NEWS\n\\EXTLABEL\n"));
  EXPECT_EQ(doc->m_ServiceLabels.size(), 2u);
}

// What the writer makes of records that no reader could have made: a new record's empty
// hex label is written as 16 blanks, a line break in a text as a blank; the block reads
// back without a complaint.
TEST_F(LabelBlockTest, RecordsOfTheViewsStayReadable) {
  doc->m_ServiceLabels[0xD3E1] = Label(u'P', "", 0, "");
  doc->m_ComponentLabels[0xD3E1][1] = Label(u'P', "4142", 0x8000, "two\nlines");
  doc->m_ExtServiceLabels[0xD3E1] = Ext(u'P', {{"0041000A0042", 0}}, u"A\nB");
  const std::string block = doc->GetLabelBlock();
  EXPECT_EQ(block,
            "0000D3E1 20202020202020202020202020202020 0000 S P                 \n"
            "0000D3E1 41422020202020202020202020202020 8000 C P 1 two lines       \n"
            "\\EXTLABEL\n"
            "0000D3E1 9 0041000A0042 0000 S P A B");
  auto again = NewDoc();
  EXPECT_TRUE(again->ReadLabelBlock(block));
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(again->GetLabelBlock(), block);
}

// A block with every kind of line: written, read and written again it is the same text.
TEST_F(LabelBlockTest, WriteReadWriteGivesTheSameText) {
  for (bool coding : {true, false}) {
    SCOPED_TRACE(coding ? "UCS-2" : "UTF-8");
    ucs2 = coding;
    doc = NewDoc();
    doc->m_ServiceLabels[0xD3E1] = Label(u'P', kRadioOneHex, 0xF800, "RADIO ONE");
    doc->m_ComponentLabels[0xD3E1][0] = Label(u'P', kRadioOneHex, 0xF800, "RADIO ONE");
    doc->m_ComponentLabels[0xD3E1][1] = Label(u'P', kNewsHex, 0xF000, "NEWS");
    doc->m_ServiceLabels[0xE0D00003] = Label(u'D', kNewsHex, 0x8000, "A LONGER DATA TEXT THAN SIXTEEN");
    doc->m_ComponentLabels[0xE0D00003][0] = Label(u'D', kBlankHexLabel, 0, "");
    const std::u16string text = u"Radio One";
    CExtLabel label(8);
    label.SetEncoding(coding);
    ShortLabelBits bits = {0xF8000000u, 0};
    label.SetText(text, &bits);
    ExtLabelRecord ext;
    StoreExtLabel(label, ext);
    ext.type = u'P';
    ext.text = text;
    doc->m_ExtServiceLabels[0xD3E1] = ext;
    doc->m_ExtComponentLabels[0xD3E1][0] = ext;
    ext.type = u'D';
    ext.text = u"Z\u00FCrich";
    label.SetText(ext.text);
    StoreExtLabel(label, ext);
    doc->m_ExtComponentLabels[0xE0D00003][2] = ext;
    doc->m_ExtServiceLabels[0xE0D00003] = ext;

    const std::string first = doc->GetLabelBlock();
    auto copy = NewDoc();
    ASSERT_TRUE(copy->ReadLabelBlock(first));
    EXPECT_EQ(copy->GetLabelBlock(), first);
    EXPECT_EQ(copy->m_ExtComponentLabels.at(0xE0D00003).at(2).text, u"Z\u00FCrich");
    EXPECT_EQ(copy->m_ServiceLabels.at(0xD3E1).unicodeLabel, u"RADIO ONE       ");
    EXPECT_NE(first.find("\\EXTLABEL\n"), std::string::npos);
  }
  EXPECT_TRUE(messages.Texts().empty());
}

// An extended label record as the reader makes it from segment hex in a coding: the hex
// and the text of each segment as the label gives them back.
ExtLabelRecord ExtFromHex(bool ucs2, char16_t type, std::vector<std::pair<const char*, uint16_t>> segments,
                          const std::u16string& text) {
  CExtLabel label(kExtLabelCapacity);
  label.SetEncoding(ucs2);
  label.SetSegmentCount(segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    label.SetSegmentHex(i, segments[i].first);
    label.SetSegmentFlags(i, segments[i].second);
  }
  ExtLabelRecord r;
  StoreExtLabel(label, r);
  r.type = type;
  r.text = text;
  return r;
}

struct LabelMaps {
  std::map<uint32_t, LabelRecord> services;
  std::map<uint32_t, std::map<uint8_t, LabelRecord>> components;
  std::map<uint32_t, ExtLabelRecord> extServices;
  std::map<uint32_t, std::map<uint8_t, ExtLabelRecord>> extComponents;
};

LabelMaps MapsOf(const CVYD_GUIDoc& d) {
  return {{d.m_ServiceLabels.begin(), d.m_ServiceLabels.end()},
          {d.m_ComponentLabels.begin(), d.m_ComponentLabels.end()},
          {d.m_ExtServiceLabels.begin(), d.m_ExtServiceLabels.end()},
          {d.m_ExtComponentLabels.begin(), d.m_ExtComponentLabels.end()}};
}

void ExpectSameRecords(const LabelMaps& a, const LabelMaps& b) {
  EXPECT_TRUE(a.services == b.services);
  EXPECT_TRUE(a.components == b.components);
  EXPECT_TRUE(a.extServices == b.extServices);
  EXPECT_TRUE(a.extComponents == b.extComponents);
  for (const auto& [sid, r] : a.extServices) {
    const auto other = b.extServices.find(sid);
    if (other == b.extServices.end()) continue;
    EXPECT_EQ(other->second.segmentCount, r.segmentCount) << std::hex << sid;
    for (size_t i = 0; i < r.segmentCount; ++i) {
      EXPECT_EQ(other->second.segments[i].hex, r.segments[i].hex) << std::hex << sid << " segment " << i;
      EXPECT_EQ(other->second.segments[i].flags, r.segments[i].flags) << std::hex << sid << " segment " << i;
    }
  }
}

// Every kind of record, written as a block and read back, gives the same records; the
// block written from them again is the same text. The texts are 16 characters long, so
// that the line's padding of the text to 16 characters does not enter.
TEST_F(LabelBlockTest, EveryRecordKindReadsBackFromTheBlockAsItWasWritten) {
  const std::u16string radio = u"Radio One Region";
  struct Row {
    const char* name;
    bool ucs2;
    std::function<void(CVYD_GUIDoc&, bool)> fill;
  };
  auto normal = [](CVYD_GUIDoc& d, bool) {
    LabelRecord r = Label(u'P', kRadioOneHex, 0xF800, "RADIO ONE SERVIC");
    r.unicodeLabel = u"RADIO ONE       ";
    d.m_ServiceLabels[0xD3E1] = r;
    r.text = "RADIO ONE NEWSES";
    d.m_ComponentLabels[0xD3E1][1] = r;
    LabelRecord data = Label(u'D', kNewsHex, 0xF000, "NEWS DATA SERVIC");
    data.unicodeLabel = u"NEWS            ";
    d.m_ServiceLabels[0xE1C01234] = data;
    d.m_ComponentLabels[0xE1C01234][0] = data;
  };
  const Row rows[] = {
      {"normal service and component lines of both types", true, normal},
      {"extended service lines, UCS-2", true,
       [&](CVYD_GUIDoc& d, bool c) {
         d.m_ExtServiceLabels[0xD3E1] = ExtFromHex(c, u'P', {{"0052006100640069006F0020004F006E", 0xAA80}, {"0065", 0}}, radio);
         d.m_ExtServiceLabels[0xE1C01234] = ExtFromHex(c, u'D', {{"00440061007400610020", 0x8000}}, u"Data of a servic");
       }},
      {"extended service lines, UTF-8", false,
       [&](CVYD_GUIDoc& d, bool c) {
         d.m_ExtServiceLabels[0xD3E1] = ExtFromHex(c, u'P', {{"526164696F204F6E65", 0xF800}}, radio);
         d.m_ExtServiceLabels[0xE1C01234] = ExtFromHex(c, u'D', {{"5AC3BC72696368", 0x8000}}, u"Z\u00FCrich Stadtfunk");
       }},
      {"extended component lines and labels without segments", true,
       [&](CVYD_GUIDoc& d, bool c) {
         d.m_ExtComponentLabels[0xD3E1][3] = ExtFromHex(c, u'P', {{"0041", 0x8000}}, u"Text with blanks");
         d.m_ExtComponentLabels[0xD3E1][4] = ExtFromHex(c, u'P', {}, u"Component four..");
         d.m_ExtComponentLabels[0xE0D00003][0] = ExtFromHex(c, u'D', {}, u"Data component 0");
         d.m_ExtServiceLabels[0xE0D00004] = ExtFromHex(c, u'D', {}, u"Data service, no");
       }},
      {"an empty first segment, UTF-8", false,
       [&](CVYD_GUIDoc& d, bool c) { d.m_ExtServiceLabels[0x6F0] = ExtFromHex(c, u'P', {{"", 0xAA80}, {"060202", 0xF800}}, radio); }},
      {"an empty first segment, UCS-2", true,
       [&](CVYD_GUIDoc& d, bool c) { d.m_ExtServiceLabels[0x6F0] = ExtFromHex(c, u'P', {{"", 0xAA80}, {"0041", 0xF800}}, radio); }},
      {"one empty segment only, UTF-8", false,
       [&](CVYD_GUIDoc& d, bool c) { d.m_ExtServiceLabels[0xAD3E1] = ExtFromHex(c, u'P', {{"", 0x8000}}, radio); }},
      {"empty segments in the middle and at the end, UCS-2", true,
       [&](CVYD_GUIDoc& d, bool c) {
         d.m_ExtComponentLabels[0xD3E1][2] = ExtFromHex(c, u'P', {{"0041", 0x8000}, {"", 0}, {"0042", 0x8000}, {"", 0x4000}}, radio);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ucs2 = row.ucs2;
    doc = NewDoc();
    messages.Clear();
    row.fill(*doc, row.ucs2);
    const LabelMaps written = MapsOf(*doc);
    const std::string block = doc->GetLabelBlock();
    auto copy = NewDoc();
    EXPECT_TRUE(copy->ReadLabelBlock(block)) << block;
    EXPECT_TRUE(messages.Texts().empty()) << block;
    ExpectSameRecords(written, MapsOf(*copy));
    EXPECT_EQ(copy->GetLabelBlock(), block);
  }
}

// Lines whose segment hex leaves a segment empty (one NUL byte, a single digit, an odd
// digit count under UCS-2), and the lines that were written from them with the segment's
// hex field left empty: read, written and read again they give the same records, and the
// segments keep their own flags.
TEST_F(LabelBlockTest, ASegmentThatComesOutEmptyKeepsItsPlace) {
  struct Row {
    const char* line;
    bool ucs2;
    std::vector<std::pair<std::string, uint16_t>> segments;  // as read (empty: not checked)
    const char* written;                                      // the line written ("" not checked)
  };
  const Row rows[] = {
      {"000006F0 2 0 AA80 060202 F800 S P X", false, {{"", 0xAA80}, {"060202", 0xF800}},
       "000006F0 2 00 AA80 060202 F800 S P X"},
      {"000006F0 2  AA80 060202 F800 S P X", false, {{"", 0xAA80}, {"060202", 0xF800}},
       "000006F0 2 00 AA80 060202 F800 S P X"},
      {"000AD3E1 1 00 8000 S P x", false, {{"", 0x8000}}, "000AD3E1 1 00 8000 S P x"},
      {"000AD3E1 1  8000 S P x", false, {{"", 0x8000}}, "000AD3E1 1 00 8000 S P x"},
      {"000AD3E1 a 000 8000 0041 4000 S P x", true, {{"", 0x8000}, {"0041", 0x4000}},
       "000AD3E1 a 00 8000 0041 4000 S P x"},
      {"000AD3E1 9  8000 C P 2 x", true, {{"", 0x8000}}, "000AD3E1 9 00 8000 C P 2 x"},
      // read into the other coding
      {"000006F0 2 0 AA80 060202 F800 S P X", true, {}, ""},
      {"000AD3E1 a 000 8000 0041 4000 S P x", false, {}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.line) + (row.ucs2 ? " (UCS-2)" : " (UTF-8)"));
    ucs2 = row.ucs2;
    doc = NewDoc();
    messages.Clear();
    ASSERT_TRUE(doc->ReadLabelBlock(std::string("\\EXTLABEL\n") + row.line));
    EXPECT_TRUE(messages.Texts().empty());
    if (!row.segments.empty()) {
      const bool component = std::string(row.line).find(" C ") != std::string::npos;
      ASSERT_EQ(component ? doc->m_ExtComponentLabels.size() : doc->m_ExtServiceLabels.size(), 1u);
      const ExtLabelRecord& r = component ? doc->m_ExtComponentLabels.begin()->second.begin()->second
                                          : doc->m_ExtServiceLabels.begin()->second;
      ASSERT_EQ(r.segmentCount, row.segments.size());
      for (size_t i = 0; i < row.segments.size(); ++i) {
        EXPECT_EQ(r.segments[i].hex, row.segments[i].first) << i;
        EXPECT_EQ(r.segments[i].flags, row.segments[i].second) << i;
      }
    }
    const std::string block = doc->GetLabelBlock();
    if (*row.written) {
      EXPECT_EQ(block, std::string("\\EXTLABEL\n") + row.written);
    }
    auto copy = NewDoc();
    EXPECT_TRUE(copy->ReadLabelBlock(block)) << block;
    EXPECT_TRUE(messages.Texts().empty()) << block;
    ExpectSameRecords(MapsOf(*doc), MapsOf(*copy));
    EXPECT_EQ(copy->GetLabelBlock(), block);
  }
}

}  // namespace
}  // namespace vyd::configeditor
