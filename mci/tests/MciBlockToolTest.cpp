// The mci-block tool on blocks read from a file and from standard input.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/Sandbox.h"

namespace {

// Runs the built command line tool through a shell and compares its exit status and printed text.
// WriteFile puts the input into the sandbox folder, ToolPath finds the program, and RunTool joins
// both streams into one string. The expected texts therefore hold refusals and results together,
// in the order in which they were printed.
std::string ToolPath() {
  if (const char* bin = std::getenv("VYD_BIN_DIR"); bin && *bin) {
    return std::string(bin) + "/mci-block";
  }
  // Only the folder of the helper path is used: /b/tests/mci-block leads to /b/bin/mci-block.
  const std::filesystem::path tests =
      std::filesystem::path(vyd::testing::HelperProgram("mci-block")).parent_path();
  return (tests.parent_path() / "bin" / "mci-block").string();
}

struct ToolRun {
  int status;
  std::string out;
};

// The arguments are shell text, so callers quote file names themselves and can pass a redirection
// such as < 'file'. A status of -1 means that the shell did not start or did not exit normally.
ToolRun RunTool(const std::string& args) {
  const std::string command = "'" + ToolPath() + "' " + args + " 2>&1";
  ToolRun r{-1, {}};
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return r;
}

// Binary mode keeps CR LF as given. The temporary stream closes at the end of its statement, so
// the content is complete before the path is handed out.
std::string WriteFile(const std::string& name, const std::string& content) {
  const auto path = vyd::testing::SandboxFolder() / name;
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

TEST(MciBlockTool, PrintsCountsCapacityAndTheBlockOfAFile) {
  // As stored by the station: CR LF line ends, the stream left out.
  const std::string path = WriteFile("cfg1.txt",
                                     "CONFDEF DEF Cfg1 2 1 2 1 1;\r\n"
                                     "SUBCHAN DEF 1 L 0 2 96;\r\n"
                                     "SUBCHAN DEF 2 S 0 37;\r\n"
                                     "USESTRM DEF 300 FIB 16000 8000;\r\n"
                                     "CMPNENT DEF 5 A 100 1 0 N;\r\n"
                                     "CMPNENT DEF 6 F 300 3 1 N N;\r\n"
                                     "SERVICE DEF C001 0 0 2 N 5 1 6;\r\n"
                                     "USEFIGF DEF FIG1;\r\n"
                                     "CONFDEF END;\r\n");
  const ToolRun r = RunTool("'" + path + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  // Component 5 names stream 100, which has no line of its own, and that gives the second stream.
  // On output both streams are carried by their components, so the USESTRM line goes and the
  // header's second count falls from 1 to 0. UsedCUs is 96 + 140, the 140 coming from index 37 of
  // the short form table. The N before component 5 comes back as 0.
  EXPECT_EQ(r.out,
            "name: Cfg1\n"
            "sub-channels: 2\n"
            "streams: 2 (SUB 1, FIG 0, FIB 1, PMC 0)\n"
            "components: 2 (A 1, S 0, P 0, F 1, E 0)\n"
            "services: 1 (programme 1, data 0)\n"
            "FIG files: 1\n"
            "UsedCUs: 236\n"
            "block:\n"
            "CONFDEF DEF Cfg1 2 0 2 1 1;\n"
            "SUBCHAN DEF 1 L 0 2 96;\n"
            "SUBCHAN DEF 2 S 0 37;\n"
            "CMPNENT DEF 5 A 100 1 0 N;\n"
            "CMPNENT DEF 6 F 300 3 1 N N;\n"
            "SERVICE DEF C001 0 0 2 0 5 1 6;\n"
            "USEFIGF DEF FIG1;\n"
            "CONFDEF END;\n");
}

TEST(MciBlockTool, NamesTheRecordsItLeftOutAndRefusesABlockItCannotRead) {
  const std::string partly = WriteFile("partly.txt",
                                       "CONFDEF DEF P 1 0 0 0 0;\nSUBCHAN DEF 64 S 0 1;\n"
                                       "CONFDEF END;\n");
  // Without an argument the tool reads standard input, as it does below for a single hyphen. A
  // refused record is reported first and does not change the exit status.
  ToolRun r = RunTool("< '" + partly + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("refused: The SubChId is too big,\nuse a value in range [0,63] !\n"
                       "name: P\nsub-channels: 0\n"),
            std::string::npos)
      << r.out;
  // The header announces two sub-channels and one follows, so the whole block is refused and no
  // counts are printed.
  const std::string bad = WriteFile("bad.txt", "CONFDEF DEF B 2 0 0 0 0;\nSUBCHAN DEF 1 S 0 1;\n"
                                               "CONFDEF END;\n");
  r = RunTool("- < '" + bad + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "refused: Failed to read the config !\n");
  r = RunTool("'" + (vyd::testing::SandboxFolder() / "missing.txt").string() + "'");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
