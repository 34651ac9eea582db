// fig-decode: the printed fields of FIGs given as hex text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/testing/Sandbox.h"
#include "tools/fig-decode/FigPrinter.h"

namespace vyd::figdecode {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// FIG 0/1: two short entries and a long one; FIG 0/2: one service with two components;
// FIG 1/1: a service label.
constexpr const char* kSubChannels = "0b01152c491990011df4988c";
// The first byte holds the type in its top 3 bits and the length in the other 5: 0x08 is type 0
// with 8 bytes to follow. The last two bytes, c4 8d, are the second component: the top 2 bits give
// TMId 3, the next 12 give SCId 0x123, and the last two are P/S flag 0 and CA flag 1.
constexpr const char* kService = "0802c221020206c48d";
// 0x35 is type 1 with length 21: one type header byte, two of SId, sixteen of text and two of
// flags.
constexpr const char* kLabel = "3501c221526164696f2045696e73202020202020f800";

// Takes only lines the printer accepts. A refused line fails the calling test but does not stop
// it, because EXPECT_TRUE is not fatal.
std::string Printed(const std::string& line) {
  std::ostringstream out;
  FigPrinter printer(out);
  EXPECT_TRUE(printer.PrintLine(line, "test"));
  return out.str();
}

TEST(FigDecode, PrintsEveryEntryFieldByName) {
  std::string subChannels = Printed(kSubChannels);
  EXPECT_THAT(subChannels, HasSubstr("status 0: decoded"));
  EXPECT_THAT(subChannels, HasSubstr("FIG header: Type 0, Length 11 (0xB)"));
  EXPECT_THAT(subChannels, HasSubstr("type header: C/N flag 0, OE flag 0, P/D flag 0, Ext. 1"));
  EXPECT_THAT(subChannels, HasSubstr("FIG 0/1, header flags none, allowed C/N, Length 4 to 29"));
  EXPECT_THAT(subChannels, HasSubstr("count 3"));
  // The bytes 15 2c 49: 0x15 >> 2 is 5, its low 2 bits and 0x2c make 0x12C, and 0x49 splits into
  // 0, 1 and 9.
  EXPECT_THAT(subChannels, HasSubstr("entry 0: offset 0, length 3\n    SbChId 5\n    SAD 300 (0x12C)\n"
                                     "    Long form 0\n    Tswitch 1\n    Tindex 9\n"));
  // The offset is 6 because two entries of 3 bytes come first. In 98 8c the top bit marks the long
  // form, then come option 1, level 2 and the 10-bit size 0x08C.
  EXPECT_THAT(subChannels, HasSubstr("entry 2: offset 6, length 4\n    SbChId 7\n    SAD 500 (0x1F4)\n"
                                     "    Long form 1\n    Option 1\n    Plevel 2\n    CUsize 140 (0x8C)\n"));
  EXPECT_THAT(subChannels, HasSubstr("keys: 0001 0001 0001"));

  std::string service = Printed(kService);
  EXPECT_THAT(service, HasSubstr("FIG 0/2,"));
  EXPECT_THAT(service, HasSubstr("    ServId 49697 (0xC221)\n    Locflag 0\n    CAId 0\n    Numbcomp 2\n"
                                 "    TMId[0] 0\n    SCTy[0] 2\n    SbChId[0] 1\n    P/S flag[0] 1\n    CA flag[0] 0\n"
                                 "    TMId[1] 3\n    SCId[1] 291 (0x123)\n    P/S flag[1] 0\n    CA flag[1] 1\n"));
  EXPECT_THAT(service, Not(HasSubstr("ServId E")));

  std::string label = Printed(kLabel);
  EXPECT_THAT(label, HasSubstr("type header: Charset 0, OE flag 0, Ext. 1"));
  EXPECT_THAT(label, HasSubstr("record:\n    SId 49697 (0xC221)\n    label \"Radio Eins      \" "
                               "(526164696f2045696e73202020202020)\n    Ch.flags 63488 (0xF800)\n"));
  EXPECT_THAT(label, HasSubstr("keys: 01010021c20000"));
}

TEST(FigDecode, StreamsPaddingAndTheEndMarker) {
  // The service FIG fills bytes 0 to 8, the padding is byte 9, the label takes 10 to 31 and the
  // marker is 32. The space between the digits does not count towards the offsets.
  std::string printed = Printed(std::string(kService) + "00 " + kLabel + "ff0000");
  EXPECT_THAT(printed, HasSubstr("(test, byte 0)"));
  EXPECT_THAT(printed, HasSubstr("FIG 00 (test, byte 9)\n  status 4: padding"));
  EXPECT_THAT(printed, HasSubstr("(test, byte 10)"));
  EXPECT_THAT(printed, HasSubstr("FIG ff (test, byte 32)\n  status 8: end marker"));
  EXPECT_THAT(printed, HasSubstr("2 bytes after the end marker are not decoded"));
}

TEST(FigDecode, FaultsAreShown) {
  // The header announces 11 bytes and only 3 follow, so 8 are missing. The first entry has just 2
  // of its 3 bytes, which sets the entry error as well.
  EXPECT_THAT(Printed("0b01152c"), HasSubstr("the FIG's Length runs 8 bytes past the text"));
  EXPECT_THAT(Printed("0b01152c"), HasSubstr("error bits 4 (entry beyond the FIG's Length or its bytes)"));
  EXPECT_THAT(Printed("6201"), HasSubstr("status 1: unknown FIG type"));
  EXPECT_THAT(Printed("220e00"), HasSubstr("status 2: unknown or unsupported extension"));
  EXPECT_THAT(Printed("c3400102"), HasSubstr("keys: none for FIG type 6"));
  std::ostringstream out;
  FigPrinter printer(out);
  // One line holds a character that is no hex digit, the other an odd number of digits. Comment
  // and blank lines are accepted, yet none of the four counts as a printed FIG.
  EXPECT_FALSE(printer.PrintLine("0a0g", "test"));
  EXPECT_FALSE(printer.PrintLine("0a0", "test"));
  EXPECT_TRUE(printer.PrintLine("# a comment", "test"));
  EXPECT_TRUE(printer.PrintLine("   ", "test"));
  EXPECT_EQ(printer.figsPrinted(), 0);
}

TEST(FigDecode, TheProgramReadsHexLines) {
  // the programs are built into bin/ beside the test programs' tests/
  std::string bin = std::filesystem::path(vyd::testing::HelperProgram("fig-decode")).parent_path().parent_path() / "bin";
  std::string input = (vyd::testing::SandboxFolder() / "figs.txt").string();
  {
    FILE* f = std::fopen(input.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%s\n%s\n\n%s\n", kSubChannels, kService, kLabel);
    // Closing writes out the buffered text before the program opens the file.
    std::fclose(f);
  }
  // The single quotes keep a path with spaces together as one shell word.
  std::string command = std::string("'") + bin + "/fig-decode' '" + input + "'";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  EXPECT_THAT(output, HasSubstr("FIG 0/1,"));
  EXPECT_THAT(output, HasSubstr("    CUsize 140 (0x8C)"));
  EXPECT_THAT(output, HasSubstr("FIG 0/2,"));
  EXPECT_THAT(output, HasSubstr("    SCId[1] 291 (0x123)"));
  EXPECT_THAT(output, HasSubstr("FIG 1/1,"));
  EXPECT_THAT(output, HasSubstr("    Ch.flags 63488 (0xF800)"));
  EXPECT_THAT(output, HasSubstr("figs.txt line 4"));

  std::string bad = std::string("'") + bin + "/fig-decode' -e 0x12 2>/dev/null";
  p = popen(bad.c_str(), "r");
  ASSERT_NE(p, nullptr);
  // The output is read to its end so that the program can finish writing before pclose waits for
  // it.
  while (std::fread(buf, 1, sizeof buf, p) > 0) {
  }
  // The x in 0x12 is no hex digit, so the program reports the argument and ends with a status
  // other than 0.
  EXPECT_NE(pclose(p), 0);
}

}  // namespace
}  // namespace vyd::figdecode
