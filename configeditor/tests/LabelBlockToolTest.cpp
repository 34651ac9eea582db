// The label-block tool on blocks the editor wrote: written back unchanged, in either
// coding and with CR LF line ends, its records printed, bad lines reported.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "configeditor/ExtLabel.h"
#include "configeditor/VYD_GUIDoc.h"
#include "platform/testing/Sandbox.h"

namespace vyd::configeditor {
namespace {

// Runs the label-block program through the shell and compares its output and exit status with what
// each test expects. Most input comes from EditorBlock, which fills a CVYD_GUIDoc and takes its
// GetLabelBlock text, so the program is measured against the editor's own writer. A test saves
// that text with WriteFile, hands the path to RunTool and looks at the returned ToolRun. The
// program is looked up in VYD_BIN_DIR, or in the current directory when that is unset.
std::string ToolPath() {
  const char* bin = std::getenv("VYD_BIN_DIR");
  return std::string(bin ? bin : ".") + "/label-block";
}

struct ToolRun {
  int status;
  std::string out;
};

// The shell sees args as written, so callers put paths in single quotes themselves and may add a
// redirection. Error messages are dropped unless withErrors merges them into out.
ToolRun RunTool(const std::string& args, bool withErrors = false) {
  const std::string command = "'" + ToolPath() + "' " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
  // -1 remains if popen fails and is also set when the shell dies by a signal, so neither can pass
  // for an expected 0, 1 or 2.
  ToolRun r{-1, {}};
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Output is read to its end before this wait; a child still writing to a full pipe would
    // otherwise not finish normally. pclose gives a wait status, from which WEXITSTATUS takes the
    // exit code.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return r;
}

std::string WriteFile(const std::string& name, const std::string& content) {
  const auto path = vyd::testing::SandboxFolder() / name;
  // Binary mode keeps CR and LF bytes as given. The temporary stream closes at the end of this
  // statement, so the content is written before a tool opens the path.
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

LabelRecord Label(char16_t type, const char* hex, uint16_t mask, const char* text) {
  LabelRecord r;
  r.type = type;
  r.hexLabel = hex;
  r.mask = mask;
  r.text = text;
  return r;
}

// A block of every line kind as the editor writes it, with a programme service whose one
// blank component the writer leaves out.
std::string EditorBlock(bool ucs2) {
  CVYD_GUIDoc::Services services;
  services.extendedLabelsInUcs2 = [ucs2] { return ucs2; };
  CVYD_GUIDoc doc(services);
  // The mask marks the characters of the short label, highest bit first: F800 has five leading
  // ones and picks RADIO.
  doc.m_ServiceLabels[0xD3E1] = Label(u'P', "524144494F204F4E4520202020202020", 0xF800, "RADIO ONE");
  doc.m_ComponentLabels[0xD3E1][0] = Label(u'P', "524144494F204F4E4520202020202020", 0xF800, "RADIO ONE");
  doc.m_ComponentLabels[0xD3E1][1] = Label(u'P', "4E455753202020202020202020202020", 0xF000, "NEWS");
  // The hex ends in 0A instead of a padding 20, which the text "TWO" does not show, so the block
  // must carry the stored hex.
  doc.m_ServiceLabels[0xD3E2] = Label(u'P', "54574F2020202020202020202020200A", 0xC000, "TWO");
  doc.m_ComponentLabels[0xD3E2][0] = Label(u'P', kBlankHexLabel, 0, "");
  doc.m_ServiceLabels[0xE0D00003] = Label(u'D', "4441544120202020202020202020200A", 0x8000, "DATA");
  doc.m_ComponentLabels[0xE0D00003][0] = Label(u'D', kBlankHexLabel, 0, "");
  CExtLabel label(8);
  label.SetEncoding(ucs2);
  const ShortLabelBits bits = {0xF8000000u, 0};
  label.SetText(u"Radio One", &bits);
  ExtLabelRecord ext;
  StoreExtLabel(label, ext);
  ext.text = u"Radio One";
  // The map keeps its own copy, so ext can be changed and reused for the component below.
  doc.m_ExtServiceLabels[0xD3E1] = ext;
  ext.type = u'D';
  label.SetText(u"Z\u00FCrich Verkehr");
  StoreExtLabel(label, ext);
  ext.text = u"Z\u00FCrich Verkehr";
  doc.m_ExtComponentLabels[0xE0D00003][0] = ext;
  return doc.GetLabelBlock();
}

TEST(LabelBlockTool, WritesABlockOfTheEditorBackUnchanged) {
  for (bool ucs2 : {true, false}) {
    SCOPED_TRACE(ucs2 ? "UCS-2" : "UTF-8");
    const std::string block = EditorBlock(ucs2);
    // Checks the input itself first: an echo test would prove nothing about these cases if the
    // block lacked them.
    ASSERT_NE(block.find("0000D3E2 54574F2020202020202020202020200A C000 S P"), std::string::npos);
    ASSERT_EQ(block.find("0000D3E2 20202020"), std::string::npos);  // its component is left out
    const ToolRun file = RunTool("--block '" + WriteFile("block.txt", block) + "'");
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.out, block);
    const ToolRun in = RunTool("--block - < '" + WriteFile("block.txt", block) + "'");
    EXPECT_EQ(in.out, block);
  }
}

TEST(LabelBlockTool, CrLfLineEndsComeBack) {
  std::string block;
  for (char c : EditorBlock(true)) {
    if (c == '\n') block += '\r';
    block += c;
  }
  const ToolRun run = RunTool("--block '" + WriteFile("crlf.txt", block) + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, block);
}

TEST(LabelBlockTool, PrintsTheRecordsAndConvertsOnRequest) {
  const std::string path = WriteFile("block.txt", EditorBlock(true));
  const ToolRun run = RunTool("'" + path + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("service 0000D3E1 P mask F800 hex 524144494F204F4E4520202020202020 "
                         "label \"RADIO ONE       \" text \"RADIO ONE       \"\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("component 0000D3E1/1 P mask F000"), std::string::npos);
  // Eight two-byte characters fill the first segment and "e" goes into the second. AA80 has five
  // ones at every other bit, one for each two-byte character of "Radio".
  EXPECT_NE(run.out.find("extended service 0000D3E1 P UCS-2 2 segments [0052006100640069006F0020004F006E AA80 "
                         "\"Radio On\"] [0065 0000 \"e\"] text \"Radio One       \""),
            std::string::npos);
  EXPECT_NE(run.out.find("\nblock:\n0000D3E1 "), std::string::npos);
  EXPECT_NE(run.out.find("Z\xC3\xBCrich Verkehr"), std::string::npos);  // UTF-8 for the terminal

  // In UTF-8 the label of nine characters is one segment.
  const ToolRun utf8 = RunTool("--block --utf8 '" + path + "'");
  EXPECT_NE(utf8.out.find("0000D3E1 1 526164696F204F6E65 F800 S P Radio One"), std::string::npos) << utf8.out;
}

TEST(LabelBlockTool, BadLinesAreReportedAndTheOthersKept) {
  const std::string path = WriteFile("bad.txt",
                                     "0000D001 4E455753202020202020202020202020 0000 S P NEWS\n"
                                     "0000D001 4E455753202020202020202020202020 0000 X P NEWS\n"
                                     "0000D001 4E455753202020202020202020202020 0000 C P 1 NEWS\n");
  const ToolRun run = RunTool("--block '" + path + "'", true);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("label-block: Unknown Type in Label Block !"), std::string::npos);
  // The text went in as four characters and comes back padded with spaces to sixteen.
  EXPECT_NE(run.out.find("0000D001 4E455753202020202020202020202020 0000 S P NEWS            \n"), std::string::npos);
  EXPECT_NE(run.out.find("0000D001 4E455753202020202020202020202020 0000 C P 1 NEWS            \n"), std::string::npos);
  EXPECT_EQ(RunTool("--nonsense").status, 2);
  EXPECT_EQ(RunTool("'" + (vyd::testing::SandboxFolder() / "missing.txt").string() + "'").status, 1);
}

}  // namespace
}  // namespace vyd::configeditor
