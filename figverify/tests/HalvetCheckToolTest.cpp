// halvet-check with kestrin on a private bus: a file of frames as hex lines, checked against
// the current profile; the counts and scanned ids it prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "figverify/tests/FigCatalogue.h"
#include "figverify/tests/HalvetFixture.h"
#include "platform/Folders.h"
#include "platform/component/Component.h"
#include "platform/component/testing/PrivateBus.h"

namespace vyd::figverify {
namespace {

using namespace testing;

// Collects what the command prints until it closes its output. The status is the raw one from
// pclose, to be read with WEXITSTATUS; when no pipe opens, it is left as it was.
std::string RunTool(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "no pipe";
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  *status = ::pclose(pipe);
  return out;
}

TEST(HalvetCheckTool, PrintsTheCountsAndScannedIdsOfAFileOfFrames) {
  EnsureApplication();
  // Declared before the database pointer, so the pointer is released first, while the bus still
  // exists.
  vyd::testing::PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  std::shared_ptr<profiles::IKestrin> db;
  ASSERT_EQ(component::CreateInstance("com.vandrel.Kestrin", &db), S_OK) << bus.Output();
  ASSERT_EQ(db->InsertProfile("ToolTest", Block(TestRecords())), S_OK);
  // The first run below names no profile and so takes this one as CURRENT.
  ASSERT_EQ(db->Select_Current_Profile("ToolTest"), S_OK);

  const auto file = platform::StationFolder() / "frames.txt";
  {
    // The inner block closes the stream, which puts the whole file on disk before the tool reads
    // it.
    std::ofstream out(file);
    out << "# two frames and a line that is no frame\n"
        << Hex(Frame({Fig("0/1 SUB 1 14 2"), Fig("1/1 C001"), Fig("0/2 DS 3 comps SC 050")})) << "FF\n\n"
        << Hex(Frame({Fig("0/1 SUB 0 0"), Fig("5/0 SUB 21"), Fig("1/1 1234")})) << "\r\n"
        << "0A01X\n";
  }
  int status = 0;
  const std::string output =
      RunTool(vyd::testing::BuiltProgram("halvet-check") + " --passed " + file.string() + " 2>/dev/null", &status);
  // SUB 14 lies outside 0 to 9 and SC 050 below 100, so their entries are missing from the first
  // frame. In counts FIGs, out counts entries passed: 0/1 comes in twice and leaves with 2 + 2 =
  // 4. The FF after the first frame's FIGs is not in the passed text.
  EXPECT_EQ(output,
            "passed " + Hex(Frame({Fig("0/1 SUB 1 2"), Fig("1/1 C001"), Fig("0/2 DS 2 comps")})) + "\n" +
                "passed " + Hex(Frame({Fig("0/1 SUB 0 0")})) + "\n"
                "frames 2 profile CURRENT\n"
                "FIG     in      out\n"
                "0/1    2       4\n"
                "0/2    1       1\n"
                "1/1    2       0\n"
                "5/0    1       0\n"
                "SUB  valid 00 01 02 03\n"
                "SUB  false 14 21\n"
                "SC   valid\n"
                "SC   false 050\n"
                "FIDC valid 01\n"
                "FIDC false\n"
                "PS   valid C001\n"
                "PS   false 1234\n"
                "DS   valid E1000010\n"
                "DS   false\n");
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the line that is no frame

  // Here stderr joins the output, since the text searched may come from either stream; the run
  // above dropped it to compare stdout exactly.
  const std::string unknown =
      RunTool(vyd::testing::BuiltProgram("halvet-check") + " --profile Nobody " + file.string() + " 2>&1", &status);
  EXPECT_NE(unknown.find("\"Nobody\""), std::string::npos) << unknown;
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace vyd::figverify
