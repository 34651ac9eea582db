// The sti-parse tool on a captured exchange read from a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/Sandbox.h"

namespace {

// The program in the build's bin folder: VYD_BIN_DIR, else beside the tests folder.
std::string ToolPath() {
  if (const char* bin = std::getenv("VYD_BIN_DIR"); bin && *bin) {
    return std::string(bin) + "/sti-parse";
  }
  // Only the folder of the helper path is used: /b/tests/sti-parse leads to /b/bin/sti-parse.
  const std::filesystem::path tests =
      std::filesystem::path(vyd::testing::HelperProgram("sti-parse")).parent_path();
  return (tests.parent_path() / "bin" / "sti-parse").string();
}

// Returns what the tool prints, with its error output mixed in. The arguments reach the shell as
// written, so callers put quotes around paths themselves.
std::string RunTool(const std::string& args) {
  const std::string command = "'" + ToolPath() + "' " + args + " 2>&1";
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose gives the exit status, and 0 is required even though both tests feed messages that
    // fail: a parse error is part of the output, not a failure of the tool.
    EXPECT_EQ(pclose(p), 0) << out;
  } else {
    ADD_FAILURE() << "cannot run " << command;
  }
  return out;
}

TEST(StiParseTool, PrintsTheEventsOfConfigurationAndProfileBlocksFromAFile) {
  const auto path = vyd::testing::SandboxFolder() / "capture.sti";
  {
    // The inner scope closes the file, and so flushes it, before the tool opens it. Binary mode
    // keeps the CR LF pairs exactly as written.
    std::ofstream f(path, std::ios::binary);
    // Three line endings are mixed on purpose: ";" with LF, CR LF without ";", and ";" with CR LF.
    f << "CONFDEF DEF CFG1 1 1 1 1 0;\n"
         "SUBCHAN DEF 1 L 0 2 96;\n"
         "USESTRM DEF 1 SUB 1;\n"
         "CMPNENT DEF 1 A 1 1 0 N;\n"
         "SERVICE DEF C221 0 0 1 N 1;\n"
         "CONFDEF END;\n"
         "RESOURC DEF 1\r\n"
         "CHANCAP DEF MSC 864\r\n"
         "RESOURC END\r\n"
         "XXXXXXX DEF;\r\n";
  }
  const std::string out = RunTool("'" + path.string() + "'");
  // The DEF message shows a result but no event; its event appears under the END, where the whole
  // block is replayed. Fields are printed in decimal, so service C221 becomes 49697, and "N"
  // becomes 4294967295 or 255 depending on the field.
  const char* expected[] = {
      "message: \"CONFDEF DEF CFG1 1 1 1 1 0\"\nresult: FOUND\n",
      "message: \"CONFDEF END\"\n"
      "event: Parsed_CONFDEF_DEF PName=\"CFG1\" PNChan=1 PNStrm=1 PNComp=1 PNServ=1 PNFigf=0\n"
      "event: Parsed_Channel_DEF PSubChId=1 POption=0 PProtection=2 PSize=96\n"
      "event: Parsed_SUBStream_DEF PSTID=1 PSubChId=1\n"
      "event: Parsed_AComponent_DEF PCmpId=1 PSTID=1 PSubChId=1 PASCTy=0 PSCCA=4294967295\n"
      "event: Parsed_PService_DEF PSId=49697 PLocal=0 PCAId=0\n"
      "event: Parsed_ServiceComponent PSId=49697 PSCIdS=255 PCmpId=1\n"
      "event: Parsed_CONFDEF_END\n"
      "event: Parsed_CONFDEF PBlock=\"CONFDEF DEF CFG1 1 1 1 1 0;\\nSUBCHAN DEF 1 L 0 2 96;\\n"
      "USESTRM DEF 1 SUB 1;\\nCMPNENT DEF 1 A 1 1 0 N;\\nSERVICE DEF C221 0 0 1 N 1;\\n"
      "CONFDEF END;\\n\"\nresult: FOUND\n",
      // Lines ended by CR LF without ";": the CR stays in each message.
      "message: \"RESOURC END\\r\"\n"
      "event: Parsed_RESOURC_DEF PNMsg=1\n"
      "event: Parsed_CHANCAP_MSC PCapUnit=864\n"
      "event: Parsed_RESOURC_END\n"
      "event: Parsed_RESOURC PBlock=\"RESOURC DEF 1\\r;\\nCHANCAP DEF MSC 864\\r;\\nRESOURC END\\r;\\n\"\n"
      "result: FOUND\n",
      "message: \"XXXXXXX DEF\"\nevent: Parse_Error_UKN PCmd=\"XXXXXXX\" PExt=\"DEF\"\nresult: NOT_FOUND\n",
      // ";" followed by CR LF leaves a piece of its own.
      "message: \"\\r\"\nevent: Parse_Error_GBG\nresult: ERR_GARBAGE\n",
  };
  // Each piece must appear unbroken, which fixes the order of lines inside it, but the order of
  // the pieces is not checked.
  for (const char* e : expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\nin:\n" << out;
}

TEST(StiParseTool, WholeTextInOneCallStopsAtTheFirstFailure) {
  const auto path = vyd::testing::SandboxFolder() / "whole.sti";
  {
    std::ofstream f(path, std::ios::binary);
    // No line feeds here: ";" alone separates the three messages.
    f << "RCONFIG ACK;RCONFIG ERR BAD;RCONFIG ACK;";
  }
  // The output is compared in full: one result for the whole call, the event of the first ACK
  // kept, and none for the ACK after the failure.
  EXPECT_EQ(RunTool("--whole '" + path.string() + "'"),
            "event: Parsed_RCONFIG_ACK\n"
            "event: Parse_Error_SEM PCmd=\"RCONFIG\" PExt=\"ERR\"\n"
            "result: ERR_SEMANTIC\n");
}

}  // namespace
