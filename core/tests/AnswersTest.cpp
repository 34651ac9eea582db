// The ensemble provider's answers as envelopes for the main program, one table; the
// stored configuration through a configuration object of this process.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/Answers.h"
#include "core/Envelope.h"
#include "mci/Tavrin.h"

namespace vyd::core {
namespace {

// Pins the exact text of the answer envelopes, blank lines and padding included, by comparing
// whole strings. An AnswerCase holds the finished result beside the wanted one, so the answer
// functions run while the table is being built and the loop after it only compares. An optional
// without a value means that the input yields no envelope. The second test hands ConfdefAnswer a
// configuration object along with the block, and there the wanted text differs from the block
// passed in.
struct AnswerCase {
  const char* name;
  std::optional<std::string> envelope;
  std::optional<std::string> expected;
};

TEST(Answers, EveryAnswerOfTheEnsembleProvider) {
  const std::string conname = "CONNAME DEF 3;\nCONNAME REC Morning;\nCONNAME REC Noon;\nCONNAME REC Night;\nCONNAME END;\n";
  // Frame counts are split by 250: 3100 is 12 x 250 + 100 and gives 12:100, while 65535 gives
  // 262:035, so the first part may outgrow its two digits. RCONFIG and ALARMST take seconds (23400
  // gives 06:30:00), COUNTER takes milliseconds (45296789 gives 12:34:56.789).
  const AnswerCase cases[] = {
      {"RCONFIG DEF", RconfigDefAnswer("Morning", 23400, 3100),
       "[COMMAND]\nMorning\nEXECUTE\n\n[DATA]\n06:30:00 12:100\n\n[END]"},
      {"RCONFIG DEF with a frame count of 256 and more keeps it whole", RconfigDefAnswer("M", 0, 65535),
       "[COMMAND]\nM\nEXECUTE\n\n[DATA]\n00:00:00 262:035\n\n[END]"},
      {"RCONFIG ACK", RconfigAckAnswer(), "[COMMAND]\nPending_Config\nACK\n\n[END]"},
      {"RCONFIG ERR", RconfigErrAnswer("NOT_STORED"),
       "[COMMAND]\nPending_Config\nERROR\n\n[DATA]\nRECONFIG NOT_STORED\n\n[END]"},
      {"a cause holding [ and a line break", RconfigErrAnswer("A[B\nC"),
       "[COMMAND]\nPending_Config\nERROR\n\n[DATA]\nRECONFIG A B C\n\n[END]"},
      {"CONFDEF ERR", ConfdefErrAnswer("Morning", "UNKNOWN"),
       "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nCONFDEF Morning UNKNOWN\n\n[END]"},
      {"FIGFILE block", FigFileAnswer("FIGFILE DEF F1 1;\nFIGFILE REC 0123;\nFIGFILE END;\n"),
       "[COMMAND]\nCURRENT\nFIGINF\n\n[FIGFILE]\nFIGFILE DEF F1 1;\nFIGFILE REC 0123;\nFIGFILE END;\n\n[END]"},
      {"FIGFILE block of EnsGlobFigs_All", FigFileAnswer("FIGFILE DEF EnsGlobFigs_All 1;\nFIGFILE END;"),
       std::nullopt},
      {"a FIG file whose name only holds EnsGlobFigs_All", FigFileAnswer("FIGFILE DEF XEnsGlobFigs_All 0;\nFIGFILE END;"),
       "[COMMAND]\nCURRENT\nFIGINF\n\n[FIGFILE]\nFIGFILE DEF XEnsGlobFigs_All 0;\nFIGFILE END;\n\n[END]"},
      {"FIGFILE block without its DEF", FigFileAnswer("FIGFILE END;"), std::nullopt},
      {"FIGFILE DEF without a count", FigFileAnswer("FIGFILE DEF F1;\nFIGFILE END;"), std::nullopt},
      {"FIGFILE ERR", FigFileErrAnswer("F1", "UNKNOWN"),
       "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nFIGFILE F1 UNKNOWN\n\n[END]"},
      {"FIGFILE ERR of EnsGlobFigs_All", FigFileErrAnswer("EnsGlobFigs_All", "UNKNOWN"), std::nullopt},
      {"COUNTER DEF", CounterDefAnswer(1234, 45296789, 4999),
       "[COMMAND]\nCURRENT\nCOUNTER\n\n[DATA]\n04:234 12:34:56.789 19:249\n\n[END]"},
      {"CONNAME ERR", ConnameErrAnswer("NONE"), "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nCONNAME NONE\n\n[END]"},
      {"FIGNAME ERR", FignameErrAnswer("NONE"), "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nFIGNAME NONE\n\n[END]"},
      {"CONNAME with three names", ConnameAnswer(conname),
       "[COMMAND]\nCURRENT\nCONFINF\n\n[MCI]\nMorning\nNoon\nNight\n\n[END]"},
      {"FIGNAME", FignameAnswer("FIGNAME DEF 2;\nFIGNAME REC F1;\nFIGNAME REC F2;\nFIGNAME END;"),
       "[COMMAND]\nCURRENT\nFIGINF\n\n[FIGFILE]\nF1\nF2\n\n[END]"},
      {"PRERROR GBG", PrerrorGbgAnswer(), "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nPRERROR GBG\n\n[END]"},
      {"PRERROR SYN", PrerrorAnswer("SYN", "RCONFIG", "REQ"),
       "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nPRERROR SYN RCONFIG REQ\n\n[END]"},
      {"ALARMST", AlarmstDefAnswer("ALARM", 3723),
       "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nALARMST DEF ALARM 01:02:03\n\n[END]"},
      {"STERROR", SterrorDefAnswer(0x123, 2, 'O', 751),
       "[COMMAND]\nCURRENT\nERROR\n\n[DATA]\nSTERROR DEF 123 2 O 03:001\n\n[END]"},
  };
  for (const auto& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what tells which row failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.envelope, c.expected);
  }
  // One flag serves both calls on purpose. It is still true when the plain text is passed, so the
  // last check shows that LinkText also clears it and does not only set it.
  bool changed = false;
  EXPECT_EQ(LinkText("a[b", &changed), "a b");
  EXPECT_TRUE(changed);
  EXPECT_EQ(LinkText("plain", &changed), "plain");
  EXPECT_FALSE(changed);
  // The names keep the order of the block, and the last one ends with a line break too.
  EXPECT_EQ(NamesOfBlock(conname, "CONNAME"), "Morning\nNoon\nNight\n");
}

TEST(Answers, TheStoredConfigurationWithAndWithoutFigFiles) {
  std::shared_ptr<mci::CTavrin> cfg;
  ASSERT_EQ(mci::CTavrin::CreateInstance(&cfg), platform::S_OK);
  // The last number of the DEF line, 2, counts the two USEFIGF lines.
  const std::string withFigs =
      "CONFDEF DEF Cfg1 1 0 1 1 2;\n"
      "SUBCHAN DEF 1 L 0 2 96;\n"
      "CMPNENT DEF 5 A 100 1 0 N;\n"
      "SERVICE DEF C001 0 0 1 N 5;\n"
      "USEFIGF DEF FIG1;\n"
      "USEFIGF DEF FIG2;\n"
      "CONFDEF END;";
  // The FIG files leave the MCI text: their USEFIGF lines become names under [FIGFILE] and the
  // count in the DEF line falls from 2 to 0. The N of the SERVICE line comes back as 0, while the
  // N of the CMPNENT line stays.
  EXPECT_EQ(ConfdefAnswer(*cfg, withFigs),
            "[COMMAND]\nCfg1\nCONFINF\n\n[MCI]\n"
            "CONFDEF DEF Cfg1 1 0 1 1 0;\nSUBCHAN DEF 1 L 0 2 96;\nCMPNENT DEF 5 A 100 1 0 N;\n"
            "SERVICE DEF C001 0 0 1 0 5;\nCONFDEF END;\n\n[FIGFILE]\nFIG1\nFIG2\n\n[END]");
  // A fresh object for each block, so nothing of the configuration before it can show up in the
  // answer.
  std::shared_ptr<mci::CTavrin> other;
  ASSERT_EQ(mci::CTavrin::CreateInstance(&other), platform::S_OK);
  // Without USEFIGF lines the [FIGFILE] section is left out altogether, not written empty.
  EXPECT_EQ(ConfdefAnswer(*other, "CONFDEF DEF Cfg2 0 0 0 0 0;\nCONFDEF END;"),
            "[COMMAND]\nCfg2\nCONFINF\n\n[MCI]\nCONFDEF DEF Cfg2 0 0 0 0 0;\nCONFDEF END;\n\n[END]");
  // A block that is no valid configuration must give no envelope at all, not one with part of the
  // text.
  std::shared_ptr<mci::CTavrin> bad;
  ASSERT_EQ(mci::CTavrin::CreateInstance(&bad), platform::S_OK);
  EXPECT_EQ(ConfdefAnswer(*bad, "CONFDEF DEF Bad 5 0 0 0 0;\nSUBCHAN DEF 99 X;\nCONFDEF END;"), std::nullopt);
}

}  // namespace
}  // namespace vyd::core
