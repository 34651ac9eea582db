// The command envelope: the section rule over its cases, and every reply writer against
// the text the main program reads.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Envelope.h"

namespace vyd::core {
namespace {

// One text and one header for GetSection. An expected std::nullopt stands both for a header that
// is not there and for a section holding nothing but white space; an empty string is never the
// expected result.
struct SectionCase {
  const char* name;
  const char* text;
  const char* header;
  std::optional<std::string> expected;
};

// The cases fix the rule: take the first occurrence of the header, run to the next [ or the end of
// the text, then strip blanks, tabs and line ends from both sides. In the last-section case the
// raw content is "\n  EP:0100\nSP:0300  " and the result "EP:0100\nSP:0300": the inner line break
// stays. Content therefore cannot carry a [ of its own, as "RECONFIG [bad]" comes back as
// "RECONFIG".
TEST(Envelope, TheSectionRule) {
  const SectionCase cases[] = {
      {"the command section", "[COMMAND]\nCFG1\nACTIVATE\n\n[MCI]\nCFG1\n06:30:00 12:100\n\n[END]", kSectionCommand,
       "CFG1\nACTIVATE"},
      {"a section in the middle", "[COMMAND]\nCFG1\nACTIVATE\n\n[MCI]\nCFG1\n06:30:00 12:100\n\n[END]", kSectionMci,
       "CFG1\n06:30:00 12:100"},
      {"a missing header", "[COMMAND]\nCURRENT\nCANCEL\n\n[END]", kSectionData, std::nullopt},
      {"sections in another order", "[DATA]\nOK\n\n[COMMAND]\nCURRENT\nCONNECT\n\n[END]", kSectionCommand,
       "CURRENT\nCONNECT"},
      {"data before the command", "[DATA]\nOK\n\n[COMMAND]\nCURRENT\nCONNECT\n\n[END]", kSectionData, "OK"},
      {"nothing but blanks and new lines", "[COMMAND]\nCURRENT\nCONNECT\n\n[DATA]\n \t\r\n\n\n[END]", kSectionData,
       std::nullopt},
      {"a single character", "[COMMAND]\nCURRENT\nX\n\n[DATA]\n1\n\n[END]", kSectionData, "1"},
      {"the last section runs to the end", "[COMMAND]\nCURRENT\nX\n\n[DATA]\n  EP:0100\nSP:0300  ", kSectionData,
       "EP:0100\nSP:0300"},
      {"the first occurrence counts", "[DATA]\nfirst\n\n[DATA]\nsecond\n\n[END]", kSectionData, "first"},
      {"content stops at any [", "[COMMAND]\nCURRENT\nX\n\n[DATA]\nRECONFIG [bad]\n\n[END]", kSectionData,
       "RECONFIG"},
      {"the header is matched with its case", "[data]\nOK\n\n[END]", kSectionData, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected side is an optional, so a missing section and an empty string would count as
    // different results.
    EXPECT_EQ(GetSection(c.text, c.header), c.expected);
  }
  // Of() splits a whole envelope in one call. Sections absent from the text must stay without a
  // value, which the last check reads through the optionals' conversion to bool.
  const auto all = EnvelopeSections::Of("[COMMAND]\nCURRENT\nSTORE\n\n[SPP]\nP1\n\n[FIGFILE]\nF1 F2\n\n[END]");
  EXPECT_EQ(all.command, "CURRENT\nSTORE");
  EXPECT_EQ(all.spp, "P1");
  EXPECT_EQ(all.figFile, "F1 F2");
  EXPECT_FALSE(all.stream || all.mci || all.label || all.data);
}

struct ReplyCase {
  const char* name;
  // Holds the finished reply: the writers run while the table is being built, before the loop sets
  // its trace, so an exception from one of them would not be reported with a case name.
  std::string text;
  const char* expected;
};

// Numbers are written with leading zeros to a width that depends on the field. CounterReply(3, 7,
// 12, 30, 5, 24, 1, 9) gives 03:007 12:30:05.024 01:009, so 7 and 24 take three digits while 3 and
// 5 take two. StreamErrorReply writes 0x2A as 02a, three lower-case hexadecimal digits, but its
// next argument, 3, without padding.
TEST(Envelope, EveryReplyTheCoreWrites) {
  // An optional section is left out together with its header: AutoModifyReply with std::nullopt
  // for the labels goes from [MCI] straight to [END]. Content is passed on as given: the
  // GETMAXRATE text ends in a line break of its own, so one more empty line stands before [END].
  const ReplyCase cases[] = {
      {"profile error", ProfileErrorReply("CURRENT"), "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nCONFERR SPP_\n\n[END]"},
      {"profile error of STORE", ProfileErrorReply("CFG1"), "[COMMAND]\nCFG1\nERROR\n\n[DATA]\nCONFERR SPP_\n\n[END]"},
      {"AUTOMODIFY error", AutoModifyErrorReply("CFG1", "CONFERR 0003"),
       "[COMMAND]\nCFG1\nERROR\n\n[DATA]\nCONFERR 0003\n\n[END]"},
      {"AUTOMODIFY reply with labels", AutoModifyReply("CFG1", "CONFDEF DEF CFG1;\nCONFDEF END;", std::string("L1")),
       "[COMMAND]\nCFG1\nAUTOMODIFY\n\n[MCI]\nCONFDEF DEF CFG1;\nCONFDEF END;\n\n[LABEL]\nL1\n\n[END]"},
      {"AUTOMODIFY reply without labels", AutoModifyReply("CFG1", "M", std::nullopt),
       "[COMMAND]\nCFG1\nAUTOMODIFY\n\n[MCI]\nM\n\n[END]"},
      {"CHECKMCI fits", CheckMciReply("CFG1", 1), "[COMMAND]\nCFG1\nCHECKMCI\n\n[DATA]\nOK\n\n[END]"},
      {"CHECKMCI does not fit", CheckMciReply("CFG1", 0), "[COMMAND]\nCFG1\nCHECKMCI\n\n[DATA]\nERROR\n\n[END]"},
      {"GETMAXRATE", GetMaxRateReply("CFG1", "0010 0040 1\n"),
       "[COMMAND]\nCFG1\nGETMAXRATE\n\n[DATA]\n0010 0040 1\n\n\n[END]"},
      {"profile names", ProfileNamesReply("CURRENT", "P1\nP2"),
       "[COMMAND]\nCURRENT\nSPPROFILE\n\n[SPP]\nP1\nP2\n\n[DATA]\nNAMES\n\n[END]"},
      {"UNKNOWN", UnknownReply(), "[COMMAND]\nCURRENT\nUNKNOWN\n\n[END]"},
      {"INTERNL 1", Internl1Reply(), "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nINTERNL 1\n\n[END]"},
      {"INTERNL 1 with its cause", Internl1Reply("STICTRL"),
       "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nINTERNL 1 STICTRL\n\n[END]"},
      {"INTERNL 2", Internl2Reply(), "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nINTERNL 2\n\n[END]"},
      {"link up", LinkUpReply(), "[COMMAND]\nCURRENT\nCONNECT\n\n[DATA]\nOK\n\n[END]"},
      {"link failed", LinkFailedReply(), "[COMMAND]\nCURRENT\nCONNECT\n\n[DATA]\nERROR\n\n[END]"},
      {"link broken", LinkBrokenReply(), "[COMMAND]\nCURRENT\nCONNECT\n\n[DATA]\nBROKEN\n\n[END]"},
      {"resynchronise", LinkResyncReply(), "[COMMAND]\nCURRENT\nCONNECT\n\n[DATA]\nRESYNC\n\n[END]"},
      {"link down", LinkDownReply(true), "[COMMAND]\nCURRENT\nDISCONNECT\n\n[DATA]\nOK\n\n[END]"},
      {"link not down", LinkDownReply(false), "[COMMAND]\nCURRENT\nDISCONNECT\n\n[DATA]\nERROR\n\n[END]"},
      {"profile time-out", ProfileTimeoutReply(), "[COMMAND]\nCURRENT\nSPPROFILE\n\n[DATA]\nERROR\n\n[END]"},
      {"execution time", ExecuteReply("Morning", 6, 30, 0, 12, 100),
       "[COMMAND]\nMorning\nEXECUTE\n\n[DATA]\n06:30:00 12:100\n\n[END]"},
      {"reconfiguration accepted", ReconfigAckReply(), "[COMMAND]\nPending_Config\nACK\n\n[END]"},
      {"reconfiguration refused", ReconfigErrorReply("NO_SUCH_CONFIG"),
       "[COMMAND]\nPending_Config\nERROR\n\n[DATA]\nRECONFIG NO_SUCH_CONFIG\n\n[END]"},
      {"stored configuration with FIG files", StoredConfigReply("CFG1", "B1\nB2", "F1\nF2"),
       "[COMMAND]\nCFG1\nCONFINF\n\n[MCI]\nB1\nB2\n\n[FIGFILE]\nF1\nF2\n\n[END]"},
      {"stored configuration without FIG files", StoredConfigReply("CFG1", "B1", ""),
       "[COMMAND]\nCFG1\nCONFINF\n\n[MCI]\nB1\n\n[END]"},
      {"stored configuration names", StoredConfigNamesReply("C1\nC2\nC3"),
       "[COMMAND]\nCURRENT\nCONFINF\n\n[MCI]\nC1\nC2\nC3\n\n[END]"},
      {"stored FIG file", StoredFigFileReply("FIGFILE DEF F1 1;\nFIGFILE END;"),
       "[COMMAND]\nCURRENT\nFIGINF\n\n[FIGFILE]\nFIGFILE DEF F1 1;\nFIGFILE END;\n\n[END]"},
      {"stored FIG-file names", StoredFigFileNamesReply("F1\nF2"),
       "[COMMAND]\nCURRENT\nFIGINF\n\n[FIGFILE]\nF1\nF2\n\n[END]"},
      {"frame counter", CounterReply(3, 7, 12, 30, 5, 24, 1, 9),
       "[COMMAND]\nCURRENT\nCOUNTER\n\n[DATA]\n03:007 12:30:05.024 01:009\n\n[END]"},
      {"ensemble-provider error", EpErrorReply("PRERROR GBG"),
       "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nPRERROR GBG\n\n[END]"},
      {"alarm state", AlarmStateReply("ALARM", 1, 2, 3),
       "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nALARMST DEF ALARM 01:02:03\n\n[END]"},
      {"stream error", StreamErrorReply(0x2A, 3, 'O', 2, 45),
       "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nSTERROR DEF 02a 3 O 02:045\n\n[END]"},
      {"new profile", NewProfileReply("2026121704_30_00"),
       "[COMMAND]\nCURRENT\nSPPROFILE\n\n[SPP]\n2026121704_30_00\n\n[DATA]\nOK\n\n[END]"},
      {"profile name changed", ProfileNameChangedReply("OLD", "NEW"),
       "[COMMAND]\nCURRENT\nSPPCHANGE\n\n[SPP]\nOLD\n\n[DATA]\nNEW\n\n[END]"},
      {"defined", DefinedReply("CFG1", "M", "L"), "[COMMAND]\nCFG1\nDEFINE\n\n[MCI]\nM\n\n[LABEL]\nL\n\n[END]"},
      {"definition cancelled", DefinitionCancelledReply("CFG1"),
       "[COMMAND]\nCFG1\nDEFINE\n\n[DATA]\nCANCEL\n\n[END]"},
      {"modified", ModifiedReply("CFG1", "M", "L"), "[COMMAND]\nCFG1\nMODIFY\n\n[MCI]\nM\n\n[LABEL]\nL\n\n[END]"},
      {"modification cancelled", ModificationCancelledReply("CFG1"),
       "[COMMAND]\nCFG1\nMODIFY\n\n[DATA]\nCANCEL\n\n[END]"},
      {"shown", ShownReply("CFG1"), "[COMMAND]\nCFG1\nSHOW\n\n[DATA]\nOK\n\n[END]"},
      {"capacity error", CapacityErrorReply("CFG1"), "[COMMAND]\nCFG1\nERROR\n\n[DATA]\nMODIFYE CPTY\n\n[END]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares down to the last line break. The reading check below would not notice a changed
    // blank line, since the section rule strips white space around the content.
    EXPECT_EQ(c.text, c.expected);
    // and every reply reads back by the section rule
    const auto s = EnvelopeSections::Of(c.text);
    // Fatal, because the next line dereferences the optional; a failure here ends the test and
    // leaves the remaining cases unchecked.
    ASSERT_TRUE(s.command.has_value());
    // The content comes back trimmed, so a line break inside it shows that two non-blank parts are
    // there, a name and a keyword, as in "CFG1\nERROR".
    EXPECT_EQ(s.command->find('\n') != std::string::npos, true);
  }
}

}  // namespace
}  // namespace vyd::core
