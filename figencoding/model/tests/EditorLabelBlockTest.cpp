// The configuration editor's label block in Nelo: the block written by the editor's own
// writer (CVYD_GUIDoc::GetLabelBlock), its lines given the FIG file's name as the main
// program does for a generate (CLabelData), imported by Nelo's own import of
// neloimport.fst, written back by Nelo's export of the "[LABEL]" section and read by the
// editor's own reader again. Extended labels with empty segments (the editor writes them
// as "00") arrive whole, in either coding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "configeditor/ExtLabel.h"
#include "configeditor/VYD_GUIDoc.h"
#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/coders/ExtLabelCoders.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "mainprogram/config/LabelData.h"
#include "platform/ScriptedMessageService.h"
#include "platform/testing/Sandbox.h"

namespace vyd::figencoding::test {
namespace {

constexpr const char* kFigFile = "OWN.FIG";
constexpr const char* kNewsHex = "4E455753202020202020202020202020";

struct Segment {
  const char* hex;  // "" for a segment without characters
  uint16_t flags;
};

// An extended label record as the editor keeps it, made by the editor's own label model.
configeditor::ExtLabelRecord EditorExtLabel(bool ucs2, char16_t type, const std::vector<Segment>& segments,
                                            const std::u16string& text) {
  configeditor::CExtLabel label(configeditor::kExtLabelCapacity);
  label.SetEncoding(ucs2);
  label.SetSegmentCount(segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    label.SetSegmentHex(i, segments[i].hex);
    label.SetSegmentFlags(i, segments[i].flags);
  }
  configeditor::ExtLabelRecord record;
  configeditor::StoreExtLabel(label, record);
  record.type = type;
  record.text = text;
  return record;
}

configeditor::LabelRecord EditorLabel(char16_t type, const char* text) {
  configeditor::LabelRecord r;
  r.type = type;
  r.hexLabel = kNewsHex;
  r.mask = 0xF000;
  r.text = text;
  return r;
}

// The segments of a record: hex (as the editor's model gives it back) and flags.
std::vector<std::pair<std::string, uint16_t>> SegmentsOf(const configeditor::ExtLabelRecord& r) {
  std::vector<std::pair<std::string, uint16_t>> segments;
  for (size_t i = 0; i < r.segmentCount; ++i) segments.emplace_back(r.segments[i].hex, r.segments[i].flags);
  return segments;
}

class EditorLabelBlockTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    folder_ = vyd::testing::SandboxFolder() / (GetParam() ? "ucs2" : "utf8");
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "nelo_sett.ini", std::ios::binary | std::ios::trunc)
        << "[provider]\r\nprovider_mode=SP\r\n[application]\r\nhalvet=0\r\n";
    factory_.kestrin->profiles["P1"] = std::make_shared<FakeProfile>();
    factory_.kestrin->egd = "FIGFILE DEF EGD 1;\nFIGFILE REC 040902e102;\nFIGFILE END;\n";
  }
  std::unique_ptr<configeditor::CVYD_GUIDoc> EditorDoc() {
    configeditor::CVYD_GUIDoc::Services services;
    const bool ucs2 = GetParam();
    services.extendedLabelsInUcs2 = [ucs2] { return ucs2; };
    return std::make_unique<configeditor::CVYD_GUIDoc>(services);
  }

  std::filesystem::path folder_;
  FakeFactory factory_;
  platform::ScriptedMessageService boxes_;
};

TEST_P(EditorLabelBlockTest, AnEditorBlockWithEmptySegmentsIsImportedWholeAndComesBackTheSame) {
  const bool ucs2 = GetParam();
  // the editor's records: a programme service with a component, a data service, their
  // extended service labels with empty segments first, last and alone
  auto editor = EditorDoc();
  editor->m_ServiceLabels[0xC001] = EditorLabel(u'P', "NEWS");
  editor->m_ComponentLabels[0xC001][3] = EditorLabel(u'P', "NEWS");
  editor->m_ServiceLabels[0xE1C0A001] = EditorLabel(u'D', "NEWS");
  editor->m_ComponentLabels[0xE1C0A001][0] = EditorLabel(u'D', "NEWS");
  const char* a = ucs2 ? "0041" : "41";
  const char* bc = ucs2 ? "00420043" : "4243";
  editor->m_ExtServiceLabels[0xC001] =
      EditorExtLabel(ucs2, u'P', {{"", 0x8000}, {a, 0x8000}, {"", 0}, {bc, 0xA000}, {"", 0x4000}}, u"News");
  editor->m_ExtServiceLabels[0xE1C0A001] = EditorExtLabel(ucs2, u'D', {{"", 0}}, u"Data");
  const std::string block = editor->GetLabelBlock();
  ASSERT_NE(block.find(" 00 8000 "), std::string::npos) << block;  // the editor's empty segment

  // the main program's label lines of a generate: each line gets the FIG file's name
  std::string labels;
  for (size_t start = 0; start < block.size();) {
    const size_t end = std::min(block.find('\n', start), block.size());
    mainprogram::CLabelData line;
    line.SetText(block.substr(start, end - start));
    std::string name;
    if (!line.GetLabelName(name) || name != kFigFile) line.SetLabelName(kFigFile);
    labels += line.GetText() + "\r\n";
    start = end + 1;
  }
  std::ofstream(folder_ / kImportFileName, std::ios::binary | std::ios::trunc)
      << "[Header]\r\nMode=FIGFILE_GENERATE\r\nFIGFILE=" << kFigFile << "\r\nType=NOCOND\r\nCharset=0\r\nERROR=N\r\n\r\n"
      << "[SPP]\r\nP1\r\n\r\n"
      << "[MCI]\r\nCONFDEF DEF\r\nSERVICE DEF c001 a b 2 0 x 3 y \r\nSERVICE DEF e1c0a001 a b 1 0 x \r\nCONFDEF END\r\n\r\n"
      << "[LABEL]\r\n" << labels << "\r\n"
      << "[FIGFILE]\r\nFIGFILE DEF " << kFigFile << " 1;\r\nFIGFILE REC 0a0b104240001000123456;\r\nFIGFILE END;\r\n";

  // Nelo's import takes every label, the empty segments among them
  CNeloDoc nelo(factory_.Get(), folder_);
  nelo.ReadSettings();
  nelo.ImportFigFile();
  ASSERT_EQ(nelo.m_bError, 0) << (nelo.m_Messages.empty() ? "" : nelo.m_Messages.front()) << "\n" << labels;
  EXPECT_TRUE(nelo.m_Messages.empty());
  EXPECT_TRUE(boxes_.Texts().empty());
  EXPECT_TRUE(nelo.m_strForeignExtLabels.empty()) << nelo.m_strForeignExtLabels;
  struct Expected {
    int key;
    std::vector<int> segmentIndexes;
  };
  for (const Expected& e : {Expected{201, {0, 1, 2, 3, 4}}, Expected{205, {0}}}) {
    SCOPED_TRACE(e.key);
    const CFigList* list = nelo.GetServiceLibrary()->FindList(e.key);
    ASSERT_NE(list, nullptr);
    std::vector<int> indexes;
    for (CFigItem* item = list->GetFirstItem(); item; item = item->GetNext()) {
      CExtServiceLabelValues v;
      if (e.key == 201) {
        CExtServiceLabelCoder(nullptr).Decode(item, v);
      } else {
        CExtDataServiceLabelValues d;
        CExtDataServiceLabelCoder(nullptr).Decode(item, d);
        v = d;
      }
      EXPECT_EQ(v.m_bUcs2 != 0, ucs2);
      EXPECT_EQ(v.m_nSegmentCount, static_cast<int>(e.segmentIndexes.size()));
      indexes.push_back(v.m_nSegmentIndex);
    }
    EXPECT_EQ(indexes, e.segmentIndexes);
  }

  // Nelo's "[LABEL]" section, read by the editor: the same extended labels
  std::string section;
  nelo.WriteLabelSection(section);
  ASSERT_EQ(section.compare(0, 8, "[LABEL]\n"), 0) << section;
  auto back = EditorDoc();
  ASSERT_TRUE(back->ReadLabelBlock(section.substr(8))) << section << boxes_.Texts().size();
  EXPECT_TRUE(boxes_.Texts().empty());
  ASSERT_EQ(back->m_ExtServiceLabels.size(), 2u) << section;
  for (uint32_t sid : {0xC001u, 0xE1C0A001u}) {
    SCOPED_TRACE(sid);
    EXPECT_EQ(SegmentsOf(back->m_ExtServiceLabels[sid]), SegmentsOf(editor->m_ExtServiceLabels[sid])) << section;
    EXPECT_EQ(back->m_ExtServiceLabels[sid].type, editor->m_ExtServiceLabels[sid].type);
  }
}

INSTANTIATE_TEST_SUITE_P(BothCodings, EditorLabelBlockTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ucs2" : "Utf8"; });

}  // namespace
}  // namespace vyd::figencoding::test
