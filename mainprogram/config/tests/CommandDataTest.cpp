// The [COMMAND] section of the envelopes, its token reader and writer, and MCI blocks.
#include <gtest/gtest.h>

#include <vector>

#include "mainprogram/config/CommandData.h"
#include "mainprogram/config/MCIData.h"

namespace vyd::mainprogram {
namespace {

// Feeds the lines until the record reports the command complete; the number of lines
// it took (0 when it never completed).
size_t Feed(CCommandData& c, const std::vector<std::string>& lines) {
  // Stops at the first line that completes the command, so a surplus line at the end of a case is
  // never fed: "ack" has three lines and takes two.
  for (size_t i = 0; i < lines.size(); ++i)
    if (c.Fill(lines[i])) return i + 1;
  return 0;
}

// One command as it arrives: the configuration name, the keyword, then the parameter lines that
// the keyword calls for.
struct Envelope {
  const char* name;
  std::vector<std::string> lines;
  int32_t code;
  // Counts the closing empty line of the multi-line commands as well: SPPROFILE takes name,
  // keyword, two parameters and the empty line, five in all, though the empty line leaves no trace
  // in the text.
  size_t completesAfter;
  const char* text;
};

TEST(CommandSection, EnvelopesOfTheCore) {
  // The keyword decides when a command is complete: at once, after one parameter line, or at an
  // empty line. An unknown keyword, which includes a known one in lower case, completes at once,
  // so its parameter line is not taken.
  const Envelope cases[] = {
      {"execute", {"CURRENT", "EXECUTE", "12:30:05 07:123", "more"}, kCmdExecute, 3, "12:30:05 07:123"},
      {"ack", {"Pending_Config", "ACK", "x"}, kCmdAck, 2, ""},
      {"connect", {"CURRENT", "CONNECT", "OK"}, kCmdConnect, 3, "OK"},
      {"disconnect", {"CURRENT", "DISCONNECT", "ERROR"}, kCmdDisconnect, 3, "ERROR"},
      {"error", {"Pending_Config", "ERROR", "RECONFIG 3"}, kCmdError, 3, "RECONFIG 3"},
      {"counter", {"CURRENT", "COUNTER", "07:123 12:30:05.250 07:124"}, kCmdCounter, 3, "07:123 12:30:05.250 07:124"},
      {"sppchange", {"CURRENT", "SPPCHANGE", "OLD NEW"}, kCmdSppChange, 3, "OLD NEW"},
      {"epconnection", {"CURRENT", "EPCONNECTION", "UP"}, kCmdEpConnection, 3, "UP"},
      {"checkmci", {"CURRENT", "CHECKMCI", "OK"}, kCmdCheckMci, 3, "OK"},
      {"stimessage", {"CURRENT", "STIMESSAGE", "X"}, kCmdStiMessage, 3, "X"},
      {"activate", {"CURRENT", "ACTIVATE", "12:00:00"}, kCmdActivate, 3, "12:00:00"},
      {"strinfo", {"CURRENT", "STRINFO", "S"}, kCmdStrInfo, 3, "S"},
      {"spprofile", {"CURRENT", "SPPROFILE", "PROFILE1", "OK", ""}, kCmdSpProfile, 5, "PROFILE1\nOK"},
      {"figinfo", {"CURRENT", "FIGINFO", "A", ""}, kCmdFigInfo, 4, "A"},
      {"getmaxrate", {"CURRENT", "GETMAXRATE", "1 2 3", "4 5 6", "7 8 9", ""}, kCmdGetMaxRate, 6,
       "1 2 3\n4 5 6\n7 8 9"},
      {"define", {"NEWS", "DEFINE"}, kCmdDefine, 2, ""},
      {"modify", {"NEWS", "MODIFY"}, kCmdModify, 2, ""},
      {"automodify", {"NEWS", "AUTOMODIFY"}, kCmdAutoModify, 2, ""},
      {"show", {"NEWS", "SHOW"}, kCmdShow, 2, ""},
      {"confinf", {"CURRENT", "CONFINF"}, kCmdConfInf, 2, ""},
      {"figinf", {"CURRENT", "FIGINF"}, kCmdFigInf, 2, ""},
      {"spconfig", {"CURRENT", "SPCONFIG"}, kCmdSpConfig, 2, ""},
      {"lower case is unknown", {"CURRENT", "execute", "12:30:05"}, kCmdUnknown, 2, ""},
      {"unknown", {"CURRENT", "HELLO"}, kCmdUnknown, 2, ""},
  };
  for (const Envelope& e : cases) {
    CCommandData c;
    EXPECT_EQ(Feed(c, e.lines), e.completesAfter) << e.name;
    EXPECT_EQ(c.GetCode(), e.code) << e.name;
    EXPECT_EQ(c.GetText(), e.text) << e.name;
    // Holds because none of the names is longer than the 16 characters that the record keeps.
    EXPECT_EQ(c.GetName(), e.lines[0]) << e.name;
  }
}

TEST(CommandSection, TheNameLineIsCutTo16Characters) {
  CCommandData c;
  c.Fill("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(c.GetName(), "ABCDEFGHIJKLMNOP");
}

TEST(CommandSection, FormatWithAndWithoutHeader) {
  // The header is the name line and the keyword, with two exceptions. CANCEL is always addressed
  // to Pending_Config, whatever name was set, and a code without a keyword to send leaves the
  // second line empty but keeps the line break.
  struct Case {
    int32_t code;
    const char* header;
  } cases[] = {
      {kCmdStore, "NEWS\nSTORE"},
      {kCmdCancel, "Pending_Config\nCANCEL"},
      {kCmdCounter, "NEWS\n"},
      {kCmdEpConnection, "NEWS\n"},
      {kCmdSppChange, "NEWS\n"},
      {kCmdSpProfileList, "NEWS\n"},
      {kCmdUnknown, "NEWS\n"},
      {kCmdGetMaxRate, "NEWS\nGETMAXRATE"},
  };
  for (const Case& c : cases) {
    CCommandData cmd;
    cmd.SetName("NEWS");
    cmd.SetCode(c.code);
    cmd.SetText("EP:1\nSP:2");
    // Header and text are fetched separately: the header does not contain the parameter text, and
    // the text comes back the same for every code.
    EXPECT_EQ(cmd.Format(true), c.header) << c.code;
    EXPECT_EQ(cmd.Format(false), "EP:1\nSP:2");
  }
}

TEST(CommandTokens, TimesAndFrameCountsOfTheExecuteLine) {
  CCommandData c;
  Feed(c, {"CURRENT", "EXECUTE", "12:30:05 07:123"});
  int h = -1, m = -1, s = -1, frames = -1;
  // Both readers advance one common read position, so the time must be read before the frame count
  // that follows it in the line.
  ASSERT_TRUE(c.ReadTime(h, m, s));
  EXPECT_EQ(h, 12);
  EXPECT_EQ(m, 30);
  EXPECT_EQ(s, 5);
  ASSERT_TRUE(c.ReadFrameCount(frames));
  EXPECT_EQ(frames, 7 * 250 + 123);
  EXPECT_EQ(c.NextToken(-1), "");  // nothing left
}

// The four numbers are expected even when the read fails, because the readers write every output
// in either case.
struct TimeCase {
  const char* text;
  bool ok;
  int h, m, s, ms;
  bool timeOk;  // ReadTime of the same text, which stops after the seconds
};

TEST(CommandTokens, TimeReadersRefuseBadAndOutOfRangeFields) {
  // A bad field becomes 0 and the later ones are still read: "12:xx:05.250" fails but yields 12,
  // 0, 5 and 250. With "23:59:59.-01" only the milliseconds are bad, so ReadTime accepts the same
  // text.
  const TimeCase cases[] = {
      {"12:30:05.250", true, 12, 30, 5, 250, true},
      {"12:xx:05.250", false, 12, 0, 5, 250, false},
      {"24:00:00.000", false, 0, 0, 0, 0, false},
      {"23:60:00.000", false, 23, 0, 0, 0, false},
      {"23:59:61.000", false, 23, 59, 0, 0, false},
      {"23:59:59.-01", false, 23, 59, 59, 0, true},
      {"12:30", false, 12, 30, 0, 0, false},  // the text ends inside the token
      {"", false, 0, 0, 0, 0, false},
  };
  for (const TimeCase& t : cases) {
    CCommandData c;
    c.SetText(t.text);
    // Starting at -1 tells an output that was set to 0 from one that was never written.
    int h = -1, m = -1, s = -1, ms = -1;
    EXPECT_EQ(c.ReadTimeAndFrame(h, m, s, ms), t.ok) << t.text;
    EXPECT_EQ(h, t.h) << t.text;
    EXPECT_EQ(m, t.m) << t.text;
    EXPECT_EQ(s, t.s) << t.text;
    EXPECT_EQ(ms, t.ms) << t.text;
    // The first read has used up the text; without going back to the start ReadTime would find
    // nothing.
    c.Rewind();
    EXPECT_EQ(c.ReadTime(h, m, s), t.timeOk) << t.text;
  }
}

TEST(CommandTokens, FrameCountsLieBetween0And4999) {
  // The count is seconds times 250 plus frames: 19 * 250 + 249 = 4999 is the last valid one, and
  // 20:000 would be 5000 and gives 0. Digits before a stray character count, so "12x" is 12 and
  // the sum 1762. A refused field counts as 0 in the result, which is why "-1:100" fails with 100
  // and "07:1" with 1750.
  struct Case {
    const char* text;
    bool ok;
    int frames;
  } cases[] = {
      {"00:000", true, 0},   {"19:249", true, 4999}, {"20:000", false, 0}, {"07:12x", true, 1762},
      {"-1:100", false, 100}, {"0x:100", true, 100},  {"07:1", false, 1750}, {"ab:cde", false, 0},
  };
  for (const auto& c : cases) {
    CCommandData cmd;
    cmd.SetText(c.text);
    int frames = -1;
    EXPECT_EQ(cmd.ReadFrameCount(frames), c.ok) << c.text;
    EXPECT_EQ(frames, c.frames) << c.text;
  }
}

TEST(CommandTokens, NextTokenByLengthAndBySeparator) {
  CCommandData c;
  c.SetText("  AB CDEFG\nH");
  EXPECT_EQ(c.NextToken(-1), "");  // leading separators give one empty token
  EXPECT_EQ(c.NextToken(-1), "AB");
  EXPECT_EQ(c.NextToken(3), "CDE");
  EXPECT_EQ(c.NextToken(-1), "FG");  // the rest of the longer token comes next
  EXPECT_EQ(c.NextToken(5), "H");    // cut at the end
  EXPECT_EQ(c.NextToken(-1), "");
  c.Rewind();
  uint32_t v = 0;
  // The empty token before the leading blanks is met again after the rewind and is no number; the
  // second call reaches AB.
  EXPECT_FALSE(c.ReadHex(v));
  EXPECT_TRUE(c.ReadHex(v));
  EXPECT_EQ(v, 0xABu);
}

TEST(CommandTokens, AppendValueBuildsParameterTexts) {
  CCommandData c;
  c.SetText("old");
  c.ClearText();
  c.AppendValue("EP:1", -1);
  c.AppendValue("SP:2", -1);
  c.AppendValue("CF:0080", -1);
  EXPECT_EQ(c.GetText(), "EP:1 SP:2 CF:0080");

  CCommandData a;
  a.ClearText();
  // A width pads the value: STREAM is filled up to 16 characters, and the one separating blank
  // comes on top before NEWS.
  a.AppendValue("STREAM", 16);
  a.AppendValue("NEWS", -1);
  EXPECT_EQ(a.GetText(), "STREAM           NEWS");

  // a run of widths that adds up to zero does not start the text again
  CCommandData z;
  z.ClearText();
  z.AppendValue("A", 1);
  z.AppendValue("B", -1);
  z.AppendValue("C", -1);
  EXPECT_EQ(z.GetText(), "A B C");
}

TEST(MciBlock, LinesAppendAndTheRateKeyReads) {
  CMCIData m;
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_TRUE(m.Fill("CONFDEF DEF NEWS;", 0));
  EXPECT_TRUE(m.Fill("SUBCHAN DEF 1;\n", 1));
  EXPECT_TRUE(m.Fill("", 0));
  // Each line ends in exactly one line break: the one already present in the second line is not
  // doubled, and the empty line adds a break of its own.
  EXPECT_EQ(m.GetTextRef(), "CONFDEF DEF NEWS;\nSUBCHAN DEF 1;\n\n");
  for (int mode : {0, 1, 3}) EXPECT_EQ(m.Format(mode), m.GetTextRef());
  // Mode 6 stands for the rate alone and gives nothing until a rate has been read; the stored
  // lines do not show up in it.
  EXPECT_EQ(m.Format(6), "");
  EXPECT_EQ(m.Format(2), "");

  EXPECT_TRUE(m.Fill("MCI_BPS= 1200", 6));
  EXPECT_EQ(m.GetMciBps(), 1200);
  EXPECT_EQ(m.Format(6), "MCI_BPS=1200\n");
  // Another key, or the key without a value, is accepted and leaves the rate alone.
  EXPECT_TRUE(m.Fill("FIG_BPS=77", 6));
  EXPECT_TRUE(m.Fill("MCI_BPS", 6));
  EXPECT_EQ(m.GetMciBps(), 1200);
  // A value that is no number fails and also resets the rate to 0, so the old 1200 is lost.
  EXPECT_FALSE(m.Fill("MCI_BPS=many", 6));
  EXPECT_EQ(m.GetMciBps(), 0);
}

}  // namespace
}  // namespace vyd::mainprogram
