// The label lines of the "[LABEL]" section: label FIG items from an import's lines, the
// other FIG files' lines kept, and the section written back; the FIG 2/1, 2/4 and 2/5
// records read back field by field.
#include <gtest/gtest.h>

#include "common/Hex.h"
#include "common/StringUtil.h"
#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/coders/ExtLabelCoders.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "platform/testing/Sandbox.h"

namespace vyd::figencoding::test {
namespace {

// Checks label lines in both directions: imported into FIG texts, then written back as lines. The
// file name at the end of a line decides its path. An own line becomes items in the list whose key
// is 100 times the FIG type plus the extension (201 for FIG 2/1), while another file's line is
// stored as text. The write methods put the lists' items first and the stored lines after them. A
// component line gives an item only if ConfComponents already has the component, so the tests
// enter it first.
std::string Label(const std::string& text) {
  std::string padded = text;
  padded.resize(16, ' ');
  return ToHex(padded.data(), padded.size(), true);
}
// FIG texts are compared in lower case. The cast to unsigned char is needed because std::tolower
// is undefined for negative char values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
// Keeps the list order, so comparing the result also checks order and number. A null list gives an
// empty vector.
std::vector<std::string> Texts(const CFigList* list) {
  std::vector<std::string> texts;
  for (CFigItem* item = list ? list->GetFirstItem() : nullptr; item; item = item->GetNext()) texts.push_back(item->Text());
  return texts;
}

class LabelLinesTest : public ::testing::Test {
 protected:
  LabelLinesTest() : doc(factory.Get(), vyd::testing::SandboxFolder()) {
    doc.ReadSettings();
    // The expected FIG 1 texts contain the character set as the upper digit of their second byte,
    // the 0 in 3501.
    doc.m_nCharSet = 0;
    // Has to follow ReadSettings, which empties the name. Lines are sorted into own and foreign by
    // it.
    doc.m_strFigFile = "OWN.FIG";
  }
  // Declared before doc because doc's constructor takes factory.Get(); members are built in this
  // order and destroyed in reverse.
  FakeFactory factory;
  CNeloDoc doc;
};

TEST_F(LabelLinesTest, ServiceAndComponentLines) {
  const std::string radio = Label("Radio One");
  EXPECT_EQ(doc.ImportLabelLine("0000c001 " + radio + " ff00 S P OWN.FIG"), 0);
  EXPECT_EQ(doc.ImportLabelLine("0000c002 " + radio + " ff00 S P"), 0);  // no name: own
  EXPECT_EQ(doc.ImportLabelLine("e0c01234 " + Label("Data") + " f000 S D OTHER.FIG"), 0);
  // 35 is FIG type 1 in the top three bits and length 21 below them: one byte 01, two of service
  // id, 16 of label and two of character flags.
  EXPECT_EQ(Texts(doc.GetServiceLibrary()->FindList(101)),
            (std::vector<std::string>{"3501c001" + Lower(radio) + "ff00", "3501c002" + Lower(radio) + "ff00"}));
  EXPECT_EQ(doc.GetServiceLibrary()->FindList(105)->GetCount(), 0);
  // Kept character for character, with the hex digits in the case they came in; own lines are
  // rebuilt from FIG texts instead.
  EXPECT_EQ(doc.m_strForeignLabels, "e0c01234 " + Label("Data") + " f000 S D OTHER.FIG\n");
  // the other file's label still reaches the lists
  ASSERT_NE(doc.m_DataLists.ConfServices().Find(0xe0c01234, 1), nullptr);
  // The key comes from the line: the id and kind 0 for a programme service. Kind 1 is a data
  // service.
  CFigItem* first = doc.GetServiceLibrary()->FindList(101)->GetFirstItem();
  EXPECT_EQ(first->GetImported(), 1);
  EXPECT_EQ(first->GetKeyValue(), 0xc001);
  EXPECT_EQ(first->GetKeyKind(), 0);
  // a component the MCI does not define gives no item and no message
  EXPECT_EQ(doc.ImportLabelLine("0000c001 " + Label("Comp") + " 0000 C P 3 OWN.FIG"), 0);
  EXPECT_EQ(doc.GetServiceLibrary()->FindList(104)->GetCount(), 0);
  EXPECT_TRUE(doc.m_Messages.empty());
  doc.m_DataLists.ConfComponents().SetEntry(0xc001, 0, 3, "", 0);
  // The same line now gives an item. Both calls return 0, so the return value alone does not tell
  // whether a label was taken.
  EXPECT_EQ(doc.ImportLabelLine("0000c001 " + Label("Comp") + " 0000 C P 3 OWN.FIG"), 0);
  // 36 is length 22, one byte more than a service label, because 03, the component number, stands
  // before the service id.
  EXPECT_EQ(Texts(doc.GetServiceLibrary()->FindList(104)), (std::vector<std::string>{"360403c001" + Lower(Label("Comp")) + "0000"}));
  // malformed lines
  for (const std::string& bad : {std::string("0000c001"), "0000c001 " + radio, "0000c001 " + radio + " ff00",
                                 "0000c001 zz" + radio.substr(2) + " ff00 S P", "0000c001 " + radio + " ff00 C P"}) {
    // The lines lack, in order, the label, the flags and the two letters; the fourth has digits
    // that are not hex, and the last is a C line without its component number.
    EXPECT_EQ(doc.ImportLabelLine(bad), 1) << bad;
  }

  std::string out;
  doc.WriteLabelSection(out);
  // Programme services come first, then components, then the kept lines. The line for c002 came
  // without a file name and is written with the own one.
  EXPECT_EQ(out, "[LABEL]\n"
                 "0000c001 " + Lower(radio) + " ff00 S P OWN.FIG\n"
                 "0000c002 " + Lower(radio) + " ff00 S P OWN.FIG\n"
                 "0000c001 " + Lower(Label("Comp")) + " 0000 C P 3 OWN.FIG\n"
                 "e0c01234 " + Label("Data") + " f000 S D OTHER.FIG\n"
                 "\n");
}

TEST_F(LabelLinesTest, ExtendedLabelLines) {
  // three UTF-8 segments: segment indexes 0, 1, 2, each with E = 0x20
  const std::string seg = Lower(Label("Segment"));
  // The digit after the id is the segment count, and each segment is followed by its own character
  // flags.
  EXPECT_EQ(doc.ImportExtLabelLine("0000c001 3 " + seg + " 8000 " + seg + " 0000 4142 4000 S P OWN.FIG"), 0);
  const auto figs = Texts(doc.GetServiceLibrary()->FindList(201));
  ASSERT_EQ(figs.size(), 3u);
  // 56 is FIG type 2 with length 22: one byte 01, two of id, one of E, two of flags and 16 of
  // text. The upper digit of the second byte is the segment index, hence 01, 11 and 21. E holds
  // the count minus one in its upper digit, (3 - 1) << 4 = 20.
  EXPECT_EQ(figs[0], "5601c001208000" + seg);
  EXPECT_EQ(figs[1], "5611c001200000" + seg);
  EXPECT_EQ(figs[2], "4821c00120400041" "42");
  CExtServiceLabelValues v;
  ASSERT_EQ(CExtServiceLabelCoder(nullptr).Decode(doc.GetServiceLibrary()->FindList(201)->GetLastItem(), v), 0);
  EXPECT_EQ(v.m_nSegmentIndex, 2);
  EXPECT_EQ(v.m_nSegmentCount, 3);
  EXPECT_FALSE(v.m_bUcs2);
  EXPECT_EQ(v.m_nCharFlags, 0x4000);
  EXPECT_EQ(v.m_strSegmentHex, "4142");
  EXPECT_EQ(v.m_strServiceId, "c001");
  EXPECT_EQ(v.m_pItem->GetKeyValue(), 0xc001);

  // UCS-2, a data service: "b" is three segments and E = 0xA0
  EXPECT_EQ(doc.ImportExtLabelLine("e0c01234 9 00410042 c000 S D OWN.FIG"), 0);
  const auto data = Texts(doc.GetServiceLibrary()->FindList(205));
  ASSERT_EQ(data.size(), 1u);
  // The digit 9 is 8 for UCS-2 plus a count of 1, so E is 80 with nothing added for the count.
  EXPECT_EQ(data[0], "4c05e0c0123480c00000410042");
  CExtDataServiceLabelValues d;
  CExtDataServiceLabelCoder(nullptr).Decode(doc.GetServiceLibrary()->FindList(205)->GetFirstItem(), d);
  EXPECT_TRUE(d.m_bUcs2);
  EXPECT_EQ(d.m_strServiceId, "e0c01234");
  // The reference is the low 20 bits of the 32-bit id, without the leading e0 and c.
  EXPECT_EQ(d.m_strServiceRef, "01234");
  EXPECT_EQ(d.m_pItem->GetKeyKind(), 1);
  EXPECT_EQ(doc.ImportExtLabelLine("e0c01235 b 0041 8000 0042 8000 0043 0000 S D OWN.FIG"), 0);
  // Hex digits 12 and 13 are the E byte, after two header bytes and the four-byte id: 80 for UCS-2
  // plus (3 - 1) << 4 gives a0.
  EXPECT_EQ(std::string(doc.GetServiceLibrary()->FindList(205)->GetLastItem()->Text()).substr(12, 2), "a0");

  // a component label of a data service
  doc.m_DataLists.ConfComponents().SetEntry(0xe0c01234, 1, 2, "", 0);
  // The letter C is left out here and the line is still read as a component's; the export puts it
  // in.
  EXPECT_EQ(doc.ImportExtLabelLine("e0c01234 1 4142 8000 D 2 OWN.FIG"), 0);
  CExtComponentLabelValues c;
  CExtComponentLabelCoder(nullptr).Decode(doc.GetServiceLibrary()->FindList(204)->GetFirstItem(), c);
  // In 82 the top bit marks a four-byte data service id and the low digit is component 2.
  EXPECT_EQ(std::string(c.m_pItem->Text()), "4b04" "82" "e0c01234" "00" "8000" "4142");
  EXPECT_EQ(c.m_bDataService, 1);
  EXPECT_EQ(c.m_strSCIdS, "2");
  EXPECT_EQ(c.m_strServiceId, "e0c01234");
  EXPECT_EQ(c.m_nSegmentCount, 1);
  EXPECT_EQ(c.m_strSegmentHex, "4142");
  // another file's line is kept
  EXPECT_EQ(doc.ImportExtLabelLine("0000c009 1 41 8000 S P OTHER.FIG"), 0);
  EXPECT_EQ(doc.m_strForeignExtLabels, "0000c009 1 41 8000 S P OTHER.FIG\n");
  // The count announces two segments but the line ends after one.
  EXPECT_EQ(doc.ImportExtLabelLine("0000c001 2 41 8000"), 1);

  std::string out;
  doc.WriteExtLabelSection(out);
  // Segments and flags are written in upper case, ids in lower case. The order is programme
  // services, data services, components, kept lines.
  EXPECT_EQ(out, "\\EXTLABEL\n"
                 "0000c001 3 " + ToUpperAscii(seg) + " 8000 " + ToUpperAscii(seg) + " 0000 4142 4000 S P OWN.FIG\n"
                 "e0c01234 9 00410042 C000 S D OWN.FIG\n"
                 "e0c01235 b 0041 8000 0042 8000 0043 0000 S D OWN.FIG\n"
                 "e0c01234 1 4142 8000 C D 2 OWN.FIG\n"
                 "0000c009 1 41 8000 S P OTHER.FIG\n");
}

// A segment without characters (as the editor writes it, "00", and the other forms that
// leave a segment empty) keeps the label: it is an empty segment of it, whose FIG carries
// the one NUL byte (or the bytes as given), and the export writes it back as "00", which
// reads again as the same FIGs.
TEST_F(LabelLinesTest, AnExtendedLabelWithAnEmptySegmentIsKept) {
  struct Case {
    const char* line;
    int key;
    std::vector<std::string> figs;
    const char* written;
  } cases[] = {
      {"0000c001 2 00 8000 4142 4000 S P OWN.FIG", 201, {"4701c00110800000", "4811c00110400041" "42"},
       "0000c001 2 00 8000 4142 4000 S P OWN.FIG"},
      {"0000c002 2 4142 4000 0041 8000 S P OWN.FIG", 201, {"4801c00210400041" "42", "4811c00210800000" "41"},
       "0000c002 2 4142 4000 00 8000 S P OWN.FIG"},
      {"e0c01234 a 0041 8000 0000 0000 S D OWN.FIG", 205,
       {"4a05e0c01234908000" "0041", "4a15e0c012349000000000"}, "e0c01234 a 0041 8000 00 0000 S D OWN.FIG"},
      {"0000c003 1 0 8000 S P OWN.FIG", 201, {"4701c00300800000"}, "0000c003 1 00 8000 S P OWN.FIG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh document for each case, so its lists hold no FIGs from the case before.
    CNeloDoc one(factory.Get(), vyd::testing::SandboxFolder());
    one.ReadSettings();
    one.m_strFigFile = "OWN.FIG";
    EXPECT_EQ(one.ImportExtLabelLine(c.line), 0);
    // front() is evaluated only when the check fails, which is when there is a message to show.
    EXPECT_TRUE(one.m_Messages.empty()) << one.m_Messages.front();
    EXPECT_EQ(one.m_bError, 0);
    EXPECT_EQ(Texts(one.GetServiceLibrary()->FindList(c.key)), c.figs);
    std::string out;
    one.WriteExtLabelSection(out);
    EXPECT_EQ(out, std::string("\\EXTLABEL\n") + c.written + "\n");
    // the written line reads as the same label and is written the same again
    CNeloDoc again(factory.Get(), vyd::testing::SandboxFolder());
    again.ReadSettings();
    again.m_strFigFile = "OWN.FIG";
    EXPECT_EQ(again.ImportExtLabelLine(c.written), 0);
    EXPECT_TRUE(again.m_Messages.empty());
    // Only the number is compared: a segment given as 0041 in UTF-8 is written as 00, so its bytes
    // need not come back the same.
    EXPECT_EQ(Texts(again.GetServiceLibrary()->FindList(c.key)).size(), c.figs.size());
    std::string rewritten;
    again.WriteExtLabelSection(rewritten);
    EXPECT_EQ(rewritten, out);
  }
  // another file's line passes through as it came
  EXPECT_EQ(doc.ImportExtLabelLine("0000c009 2 00 8000 41 8000 S P OTHER.FIG"), 0);
  EXPECT_EQ(doc.m_strForeignExtLabels, "0000c009 2 00 8000 41 8000 S P OTHER.FIG\n");
}

TEST_F(LabelLinesTest, ExportedExtendedLabelLinesReadBackAsTheSameLabels) {
  doc.m_DataLists.ConfComponents().SetEntry(0xc001, 0, 3, "", 0);
  // These lines already have the export's letter case, order and letter C, so the output can be
  // compared with them unchanged.
  const std::vector<std::string> lines = {
      "0000c001 2 41 8000 4142 4000 S P OWN.FIG",
      "e0c01234 a 0041 8000 00420043 A000 S D OWN.FIG",
      "0000c001 1 C3A4 8000 C P 3 OWN.FIG",
  };
  for (const std::string& line : lines) ASSERT_EQ(doc.ImportExtLabelLine(line), 0) << line;
  std::string out;
  doc.WriteExtLabelSection(out);
  EXPECT_EQ(out, "\\EXTLABEL\n" + lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");

  CNeloDoc again(factory.Get(), vyd::testing::SandboxFolder());
  again.ReadSettings();
  again.m_strFigFile = "OWN.FIG";
  // The component is entered in the second document too; without it the C line would return 0 but
  // give no item.
  again.m_DataLists.ConfComponents().SetEntry(0xc001, 0, 3, "", 0);
  // Starts behind the \EXTLABEL heading, which is not a label line.
  size_t start = out.find('\n') + 1;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    ASSERT_EQ(again.ImportExtLabelLine(out.substr(start, end - start)), 0);
  for (int key : {201, 205, 204})
    EXPECT_EQ(Texts(again.GetServiceLibrary()->FindList(key)), Texts(doc.GetServiceLibrary()->FindList(key))) << key;
}

TEST_F(LabelLinesTest, KeptExtendedLinesAloneAndDeletedLabels) {
  EXPECT_EQ(doc.ImportExtLabelLine("0000c009 1 41 8000 S P OTHER.FIG"), 0);
  auto* deleted = new CFigItem;
  deleted->SetText(("3501c005" + Lower(Label("Gone")) + "0000").c_str());
  // An item in the deleted library is still written as an own label line.
  doc.m_pDeletedServiceLibrary->FindList(101)->AddItem(deleted);
  std::string out;
  doc.WriteLabelSection(out);
  // One kept line is enough to bring in the \EXTLABEL part, which stands inside [LABEL] before the
  // closing blank line.
  EXPECT_EQ(out, "[LABEL]\n0000c005 " + Lower(Label("Gone")) + " 0000 S P OWN.FIG\n\\EXTLABEL\n0000c009 1 41 8000 S P OTHER.FIG\n\n");
}

}  // namespace
}  // namespace vyd::figencoding::test
