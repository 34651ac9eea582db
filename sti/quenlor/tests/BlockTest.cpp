// Blocks: collection over any number of calls, count checks at END, replay order and the
// abort rules.
#include <string>
#include <vector>

#include "platform/Log.h"
#include "sti/quenlor/tests/ParserFixture.h"

namespace vyd::sti::testing {
namespace {

using BlockTest = ParserTest;

// The messages of a text, as the parser cuts it.
std::vector<std::string> Messages(const std::string& text) {
  // Splits at ";" and at line feeds, dropping both and any empty piece. For "A;\nB" the piece
  // between ";" and the line feed has end == pos and is skipped, so the result is "A" and "B". The
  // pieces carry no terminator, so passing them to Run one by one also shows that the end of a
  // call ends a message.
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    // find_first_of gives npos when no separator is left. The min turns that into the text size,
    // so the last piece is kept whole and end + 1 cannot wrap to 0 and start the loop over.
    const size_t end = std::min(text.find_first_of(";\n", pos), text.size());
    if (end > pos) out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// The counts 2 1 1 1 1 stand for the SUBCHAN, USESTRM, CMPNENT, SERVICE and USEFIGF records that
// follow. Each message ends with ";" and a line feed, the form in which the parser hands the block
// back, so kConfigEvents can quote this same text. A record added here needs its count raised in
// the DEF, a place within its group and its event in the list below.
const char* const kConfigBlock =
    "CONFDEF DEF CFG1 2 1 1 1 1;\n"
    "SUBCHAN DEF 1 L 0 2 96;\n"
    "SUBCHAN DEF 2 S 1 10;\n"
    "USESTRM DEF 1 SUB 1;\n"
    "CMPNENT DEF 1 A 1 1 0 N;\n"
    "SERVICE DEF 1A2B 0 0 2 N 1 3 2;\n"
    "USEFIGF DEF FIG1;\n"
    "CONFDEF END;\n";

// Eight messages give eleven events: SERVICE raises one for itself and one for each of its two
// pairs, and the whole-block event closes the list. The service id is hexadecimal, 1A2B being
// 6699, while counts and sizes are decimal. N reads as all bits set in its field: 255 for PSCIdS,
// 4294967295 for PSCCA.
const Lines kConfigEvents = {
    "Parsed_CONFDEF_DEF PName=\"CFG1\" PNChan=2 PNStrm=1 PNComp=1 PNServ=1 PNFigf=1",
    "Parsed_Channel_DEF PSubChId=1 POption=0 PProtection=2 PSize=96",
    "Parsed_TableChannel_DEF PSubChId=2 PTable=1 PIndex=10",
    "Parsed_SUBStream_DEF PSTID=1 PSubChId=1",
    "Parsed_AComponent_DEF PCmpId=1 PSTID=1 PSubChId=1 PASCTy=0 PSCCA=4294967295",
    "Parsed_PService_DEF PSId=6699 PLocal=0 PCAId=0",
    "Parsed_ServiceComponent PSId=6699 PSCIdS=255 PCmpId=1",
    "Parsed_ServiceComponent PSId=6699 PSCIdS=3 PCmpId=2",
    "Parsed_UseFIGFile_DEF PName=\"FIG1\"",
    "Parsed_CONFDEF_END",
    "Parsed_CONFDEF PBlock=" + EventRecorder::Quote(kConfigBlock),
};

// After the END the block type is cleared and the stored messages are released, so a later call
// starts from idle.
TEST_F(BlockTest, ConfigurationBlockInOneCallRaisesAllItsEventsInOrder) {
  EXPECT_EQ(Run(kConfigBlock), Found(kConfigEvents));
  EXPECT_TRUE(parser.PendingBlock().empty());
  EXPECT_EQ(parser.StoredMessages(), 0u);
}

TEST_F(BlockTest, NoEventOfABlockBeforeItsEnd) {
  const auto messages = Messages(kConfigBlock);
  // The loop stops one short of the last message, the END. Each call before it must succeed
  // silently while the block type stays set.
  for (size_t i = 0; i + 1 < messages.size(); ++i) {
    SCOPED_TRACE(messages[i]);
    EXPECT_EQ(Run(messages[i]), Found({}));
    EXPECT_EQ(parser.PendingBlock(), "CONFDEF");
  }
  // The messages went in without ";" or line feed, yet the last expected event quotes the block
  // with both: the block text is put together from the stored messages, not copied from the input.
  EXPECT_EQ(Run(messages.back()), Found(kConfigEvents));
  // Three calls that cut the block anywhere between messages.
  const std::string text = kConfigBlock;
  // Both cuts fall on the first letter of a message, so no message is split over two calls. The
  // parts hold DEF and two SUBCHAN, then USESTRM, CMPNENT and SERVICE, then USEFIGF and END.
  const size_t a = text.find("USESTRM");
  const size_t b = text.find("USEFIGF");
  EXPECT_EQ(Run(text.substr(0, a)), Found({}));
  EXPECT_EQ(Run(text.substr(a, b - a)), Found({}));
  EXPECT_EQ(Run(text.substr(b)), Found(kConfigEvents));
}

// Every block family: one message per call and the whole block in one call give the same
// events, and only at the END.
TEST_F(BlockTest, MessagePerCallAndSingleCallGiveTheSameEvents) {
  const std::string grid(50, 'G');
  // A text added here must hold as many records as its DEF announces, or the END gives a count
  // error instead of the replay. It must also end each message with ";" and a line feed, because
  // the last check of the loop looks for it unchanged.
  const std::vector<std::string> blocks = {
      kConfigBlock,
      "RESOURC DEF 3;\nCHANCAP DEF MSC 864;\nIDALLOC DEF SUB 0 3F;\nFIGBLCK DEF 6 1F;\nRESOURC END;\n",
      "FIGFILE DEF F1 2;\nFIGFILE REC 0011;\nFIGFILE REC 2233;\nFIGFILE END;\n",
      "FIBGRID DEF;\nFIBGRID REC " + grid + ";\nFIBGRID END;\n",
      "CONNAME DEF 2;\nCONNAME REC CFG1;\nCONNAME REC CFG2;\nCONNAME END;\n",
      "FIGNAME DEF 1;\nFIGNAME REC F1;\nFIGNAME END;\n",
  };
  for (const auto& block : blocks) {
    SCOPED_TRACE(block);
    const Outcome whole = Run(block);
    ASSERT_EQ(whole.result, FOUND);
    const auto messages = Messages(block);
    // One event per message plus the whole-block event is the minimum. The configuration block
    // exceeds it, with 11 events for 8 messages, because of its service components. The check also
    // keeps the comparison below from passing on two empty lists.
    ASSERT_GE(whole.events.size(), messages.size() + 1) << whole;
    Lines perCall;
    for (size_t i = 0; i < messages.size(); ++i) {
      // The same parser takes the block a second time, which works because the END of the first
      // run left it idle.
      Outcome o = Run(messages[i]);
      EXPECT_EQ(o.result, FOUND);
      if (i + 1 < messages.size()) {
        EXPECT_TRUE(o.events.empty()) << o;
      }
      perCall.insert(perCall.end(), o.events.begin(), o.events.end());
    }
    EXPECT_EQ(perCall, whole.events);
    // The whole-block event carries every message, each with ";" and a line feed.
    EXPECT_NE(whole.events.back().find(EventRecorder::Quote(block)), std::string::npos);
  }
}

TEST_F(BlockTest, TheBlockTextKeepsTrailingWhiteSpaceOfItsMessages) {
  // Lines ended by CR LF: the CR stays at the end of the message.
  EXPECT_EQ(Run("  \tRESOURC DEF 0  \r\nRESOURC END"),
            Found({"Parsed_RESOURC_DEF PNMsg=0", "Parsed_RESOURC_END",
                   "Parsed_RESOURC PBlock=\"RESOURC DEF 0  \\r;\\nRESOURC END;\\n\""}));
}

TEST_F(BlockTest, BlocksOfTheOtherFamilies) {
  // Two different fill characters make a swapped record order visible. The FIB grid DEF carries no
  // count, so a block with two records and one with none are both replayed.
  const std::string grid1(50, '1');
  const std::string grid2(50, '2');
  struct Case {
    std::string text;
    Lines events;
  } cases[] = {
      {"RESOURC DEF 2;CHANCAP DEF MSC 864;STLIMIT DEF SUB 4 384000;RESOURC END",
       {"Parsed_RESOURC_DEF PNMsg=2", "Parsed_CHANCAP_MSC PCapUnit=864",
        "Parsed_STLIMIT_SUB PNSUBSt=4 BPSmax=384000", "Parsed_RESOURC_END",
        "Parsed_RESOURC PBlock=\"RESOURC DEF 2;\\nCHANCAP DEF MSC 864;\\n"
        "STLIMIT DEF SUB 4 384000;\\nRESOURC END;\\n\""}},
      {"FIGFILE DEF F1 2;FIGFILE REC 0011;FIGFILE REC 2233;FIGFILE END",
       {"Parsed_FIGFILE_DEF PName=\"F1\" NRecs=2", "Parsed_FIGFILE_REC PData=\"0011\"",
        "Parsed_FIGFILE_REC PData=\"2233\"", "Parsed_FIGFILE_END",
        "Parsed_FIGFILE PBlock=\"FIGFILE DEF F1 2;\\nFIGFILE REC 0011;\\nFIGFILE REC 2233;\\n"
        "FIGFILE END;\\n\""}},
      {"FIBGRID DEF;FIBGRID REC " + grid1 + ";FIBGRID REC " + grid2 + ";FIBGRID END",
       {"Parsed_FIBGRID_DEF", "Parsed_FIBGRID_REC PAllocation=\"" + grid1 + "\"",
        "Parsed_FIBGRID_REC PAllocation=\"" + grid2 + "\"", "Parsed_FIBGRID_END",
        "Parsed_FIBGRID PBlock=\"FIBGRID DEF;\\nFIBGRID REC " + grid1 + ";\\nFIBGRID REC " +
            grid2 + ";\\nFIBGRID END;\\n\""}},
      {"FIBGRID DEF;FIBGRID END",
       {"Parsed_FIBGRID_DEF", "Parsed_FIBGRID_END",
        "Parsed_FIBGRID PBlock=\"FIBGRID DEF;\\nFIBGRID END;\\n\""}},
      {"CONNAME DEF 1;CONNAME REC CFG1;CONNAME END",
       {"Parsed_CONNAME_DEF PNRec=1", "Parsed_CONNAME_REC PName=\"CFG1\"", "Parsed_CONNAME_END",
        "Parsed_CONNAME PBlock=\"CONNAME DEF 1;\\nCONNAME REC CFG1;\\nCONNAME END;\\n\""}},
      {"FIGNAME DEF 1;FIGNAME REC F1;FIGNAME END",
       {"Parsed_FIGNAME_DEF PNRec=1", "Parsed_FIGNAME_REC PName=\"F1\"", "Parsed_FIGNAME_END",
        "Parsed_FIGNAME PBlock=\"FIGNAME DEF 1;\\nFIGNAME REC F1;\\nFIGNAME END;\\n\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Run(c.text), Found(c.events));
  }
}

// --- Count checks at END ----------------------------------------------------------------

TEST_F(BlockTest, ConfigurationCountsAreCheckedGroupByGroup) {
  // The records are checked as runs in the order SUBCHAN, USESTRM, CMPNENT, SERVICE, USEFIGF. A
  // missing record is reported under its own group, a surplus one under the group due next: with
  // one SUBCHAN announced, a second one stands where USESTRM is expected and gives NSTRM. A record
  // left over after the last group gives NFIGF, as the lone SUBCHAN does after 0 0 0 0 0.
  const std::string sub = "SUBCHAN DEF 1 L 0 2 96;";
  const std::string strm = "USESTRM DEF 1 SUB 1;";
  const std::string cmp = "CMPNENT DEF 1 A 1 1 0 N;";
  const std::string serv = "SERVICE DEF 1A2B 0 0 0;";
  const std::string fig = "USEFIGF DEF FIG1;";
  // A count error comes with the result FOUND and is the sole event, so nothing of the mismatched
  // block is replayed.
  const auto error = [](const char* cause) {
    return Found({std::string("Parse_Error_CONFDEF PName=\"CFG1\" PCause=\"") + cause + "\""});
  };
  struct Case {
    std::string counts;
    std::string records;
    // An empty outcome marks a row whose block must be replayed. A first count of -1 without
    // records is one of them.
    Outcome expected;  // events of a mismatch; replay is checked by its first event
  } cases[] = {
      {"1 1 1 1 0", sub + strm + cmp + serv, {}},
      {"0 0 0 0 0", "", {}},
      {"-1 0 0 0 0", "", {}},
      {"1 1 1 1 0", strm + cmp + serv, error("NCHAN")},
      {"1 1 1 1 0", sub + strm + cmp + serv + fig, error("NFIGF")},
      {"1 1 1 1 0", strm + sub + cmp + serv, error("NCHAN")},
      {"1 1 1 1 0", sub + sub + strm + cmp + serv, error("NSTRM")},
      {"1 1 1 2 0", sub + strm + cmp + serv, error("NSERV")},
      {"1 1 2 1 0", sub + strm + cmp + serv, error("NCOMP")},
      {"0 0 0 0 2", fig, error("NFIGF")},
      {"0 0 0 0 0", sub, error("NFIGF")},
  };
  for (const auto& c : cases) {
    const std::string text = "CONFDEF DEF CFG1 " + c.counts + ";" + c.records + "CONFDEF END";
    SCOPED_TRACE(text);
    const Outcome o = Run(text);
    if (c.expected.events.empty()) {
      ASSERT_EQ(o.result, FOUND);
      ASSERT_FALSE(o.events.empty());
      EXPECT_EQ(o.events.front().rfind("Parsed_CONFDEF_DEF", 0), 0u) << o;
      // rfind from position 0 tests for a prefix. The blank before PBlock matters, as it tells the
      // whole-block event from Parsed_CONFDEF_DEF and Parsed_CONFDEF_END.
      EXPECT_EQ(o.events.back().rfind("Parsed_CONFDEF PBlock", 0), 0u) << o;
    } else {
      EXPECT_EQ(o, c.expected);
    }
    // A mismatch closes the block just as a replay does, so the next row starts from idle.
    EXPECT_TRUE(parser.PendingBlock().empty());
    EXPECT_EQ(parser.StoredMessages(), 0u);
  }
}

TEST_F(BlockTest, RecordCountsOfTheOtherBlocks) {
  // Too many and too few records give the same cause. RESOURC counts its record types together:
  // CHANCAP, STLIMIT and IDLIMIT make three against the two announced. The cause is NRECORD for
  // RESOURC and FIGFILE but NREC for the two name lists, and the FIGFILE error also carries the
  // name from its DEF.
  struct Case {
    std::string text;
    Outcome expected;
  } cases[] = {
      {"RESOURC DEF 2;CHANCAP DEF MSC 1;STLIMIT DEF SUB 1 2;IDLIMIT DEF SUB 3;RESOURC END",
       Found({"Parse_Error_RESOURC PCause=\"NRECORD\""})},
      {"RESOURC DEF 2;CHANCAP DEF MSC 1;RESOURC END", Found({"Parse_Error_RESOURC PCause=\"NRECORD\""})},
      {"FIGFILE DEF F1 2;FIGFILE REC 00;FIGFILE REC 11;FIGFILE REC 22;FIGFILE END",
       Found({"Parse_Error_FIGFILE PName=\"F1\" PCause=\"NRECORD\""})},
      {"FIGFILE DEF F1 1;FIGFILE END", Found({"Parse_Error_FIGFILE PName=\"F1\" PCause=\"NRECORD\""})},
      {"CONNAME DEF 1;CONNAME REC A;CONNAME REC B;CONNAME END", Found({"Parse_Error_CONNAME PCause=\"NREC\""})},
      {"FIGNAME DEF 2;FIGNAME REC A;FIGNAME END", Found({"Parse_Error_FIGNAME PCause=\"NREC\""})},
      // A count error is not a failure of the END: the next message is parsed.
      {"CONNAME DEF 0;CONNAME REC A;CONNAME END;RCONFIG ACK",
       Found({"Parse_Error_CONNAME PCause=\"NREC\"", "Parsed_RCONFIG_ACK"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Run(c.text), c.expected);
    EXPECT_TRUE(parser.PendingBlock().empty());
  }
}

// A peer that opens a block and sends records without end: past the announced count and
// a margin (the FIB grid has a fixed cap instead), the record is refused and the block
// aborted; a block only a few records off still ends in its count error.
TEST_F(BlockTest, ABlockPastItsRecordLimitIsAborted) {
  const std::string grid(50, 'G');
  struct Case {
    std::string def, record, end;
    // How many records are taken before one is refused. For CONFDEF the announced counts are
    // summed, 1 + 2 + 0 + 1 + 0 = 4, whatever the kind of the records: the row sends SUBCHAN
    // alone, though one is announced, and still gets to 4 plus the margin.
    int64_t limit;
    const char* action;  // of the record
  } cases[] = {
      {"CONFDEF DEF C 1 2 0 1 0", "SUBCHAN DEF 1 L 0 2 96", "CONFDEF END", 4 + kBlockRecordMargin, "DEF"},
      {"RESOURC DEF 3", "CHANCAP DEF MSC 864", "RESOURC END", 3 + kBlockRecordMargin, "DEF"},
      {"FIGFILE DEF F1 2", "FIGFILE REC 0011", "FIGFILE END", 2 + kBlockRecordMargin, "REC"},
      {"CONNAME DEF 1", "CONNAME REC C1", "CONNAME END", 1 + kBlockRecordMargin, "REC"},
      {"FIGNAME DEF 0", "FIGNAME REC F1", "FIGNAME END", kBlockRecordMargin, "REC"},
      {"FIBGRID DEF", "FIBGRID REC " + grid, "FIBGRID END", kMaxFibGridRecords, "REC"},
  };
  Lines log;
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) { log.push_back(line); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.def);
    // Emptied for each case, so that the comparison below finds exactly one line, and none from
    // the DEF or the accepted records.
    log.clear();
    ASSERT_EQ(Run(c.def), Found({}));
    for (int64_t i = 0; i < c.limit; ++i) ASSERT_EQ(Run(c.record), Found({})) << i;
    // The DEF is stored along with the records, hence the one added to the limit.
    EXPECT_EQ(parser.StoredMessages(), static_cast<size_t>(c.limit) + 1);
    // Message types are seven characters long in this table, so a fixed cut yields the type of the
    // DEF and of the record.
    const std::string type = c.def.substr(0, 7);
    EXPECT_EQ(Run(c.record), Prt(c.record.substr(0, 7).c_str(), c.action));
    EXPECT_TRUE(parser.BlockAborted());
    EXPECT_EQ(log, Lines{"Quenlor: the " + type + " block holds more than its " + std::to_string(c.limit) +
                         " records: the record is refused and the block aborted"});
    // the rest is swallowed and not stored; the END returns to idle
    EXPECT_EQ(Run(c.record), Found({}));
    // Neither the refused record nor the one after it was added, while those collected earlier are
    // held until the END.
    EXPECT_EQ(parser.StoredMessages(), static_cast<size_t>(c.limit) + 1);
    // The END of an aborted block is silent: no replay and no count error, although the counts do
    // not match.
    EXPECT_EQ(Run(c.end), Found({}));
    EXPECT_TRUE(parser.PendingBlock().empty());
    EXPECT_EQ(parser.StoredMessages(), 0u);
  }
  platform::SetLogSink({});
  // Within the margin the END decides, with the block's count error.
  std::string text = "FIGFILE DEF F1 2";
  // Exactly as many records as the limit allows. One more would abort the block, and its END would
  // then report nothing.
  for (int64_t i = 0; i < 2 + kBlockRecordMargin; ++i) text += ";FIGFILE REC 00";
  EXPECT_EQ(Run(text + ";FIGFILE END"), Found({"Parse_Error_FIGFILE PName=\"F1\" PCause=\"NRECORD\""}));
  EXPECT_TRUE(parser.PendingBlock().empty());
}

// --- Abort rules --------------------------------------------------------------------------

TEST_F(BlockTest, AnOpeningMessageInsideABlockAbortsIt) {
  EXPECT_EQ(Run("FIGFILE DEF F1 1"), Found({}));
  // The refused CONFDEF DEF opens no block of its own. The parser stays with the FIGFILE block,
  // which is why FIGFILE END is the message that closes it below.
  EXPECT_EQ(Run("CONFDEF DEF C 0 0 0 0 0"), Prt("CONFDEF", "DEF"));
  EXPECT_TRUE(parser.BlockAborted());
  // Records of any block are swallowed, the END returns the parser to idle.
  EXPECT_EQ(Run("FIGFILE REC 0011;SUBCHAN DEF 1 L 1 2 3;CHANCAP DEF MSC 1"), Found({}));
  EXPECT_EQ(Run("FIGFILE END"), Found({}));
  EXPECT_TRUE(parser.PendingBlock().empty());
  EXPECT_FALSE(parser.BlockAborted());
  EXPECT_EQ(Run("RCONFIG ACK"), Found({"Parsed_RCONFIG_ACK"}));
}

TEST_F(BlockTest, ABadRecordAbortsTheBlockAndTheRestIsSwallowed) {
  EXPECT_EQ(Run("CONFDEF DEF C 2 0 0 0 0;SUBCHAN DEF 1 L 1 2 3"), Found({}));
  EXPECT_EQ(Run("SUBCHAN DEF x L 1 2 3"), Syn("SUBCHAN", "DEF"));
  // A correct record after the failure is swallowed too, so the block cannot recover and the END
  // below finds nothing to replay.
  EXPECT_EQ(Run("SUBCHAN DEF 2 L 1 2 3"), Found({}));
  EXPECT_EQ(Run("CONFDEF END"), Found({}));
  EXPECT_TRUE(parser.PendingBlock().empty());
  // Idle again: the next block is collected and replayed as usual.
  EXPECT_EQ(Run("CONFDEF DEF D 0 0 0 0 0;CONFDEF END").events.size(), 3u);
}

TEST_F(BlockTest, WhatAnAbortedBlockAccepts) {
  // The answers fall into three groups: RCONFIG ACK and DEF are refused, reports and inquiries are
  // parsed, and records are swallowed without a word on their bad arguments. The COUNTER values
  // have 250 steps to the unit: 01:100 is 1 * 250 + 100 = 350 and 02:005 is 505. The time
  // 10:20:30:400 is 37230 seconds and 400 thousandths, giving 37230400.
  struct Case {
    std::string message;
    Outcome expected;
  } cases[] = {
      {"RCONFIG ACK", Prt("RCONFIG", "ACK")},
      {"RCONFIG DEF C 01:00:00 00:000", Prt("RCONFIG", "DEF")},
      {"RCONFIG ERR LATE", Found({"Parsed_RCONFIG_ERR PCause=\"LATE\""})},
      {"CONFDEF ERR C USED", Found({"Parsed_CONFDEF_ERR PName=\"C\" PCause=\"USED\""})},
      {"CONINFO INF", Found({"Parsed_CONINFO_INF"})},
      {"CONNAME INF", Found({"Parsed_CONNAME_INF"})},
      {"COUNTER DEF 01:100 10:20:30:400 02:005",
       Found({"Parsed_COUNTER_DEF PCIFcount=350 PUTC=37230400 PDFCT=505"})},
      {"PRERROR GBG", Found({"Parsed_PRERROR_GBG"})},
      {"FIBGRID REC bad", Found({})},
      {"SERVICE DEF x", Found({})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The DEF raises no event while the block is collected, so the failure of the record is the
    // whole outcome of this call.
    ASSERT_EQ(Run("CONFDEF DEF C 1 0 0 0 0;SUBCHAN DEF 1 X 1 2 3"), Sem("SUBCHAN", "DEF"));
    ASSERT_TRUE(parser.BlockAborted());
    EXPECT_EQ(Run(c.message), c.expected);
    EXPECT_TRUE(parser.BlockAborted()) << "still aborted";
    EXPECT_EQ(Run("CONFDEF END"), Found({}));
  }
}

TEST_F(BlockTest, AnOpeningMessageDropsAnAbortedBlockAndIsParsed) {
  EXPECT_EQ(Run("CONFDEF DEF C 1 0 0 0 0;garbage"), (Outcome{ERR_GARBAGE, {"Parse_Error_GBG"}}));
  EXPECT_TRUE(parser.BlockAborted());
  // A block that is still collecting refuses such a message, but an aborted one gives way to it.
  // FIGFILE INF counts as opening here, whereas CONINFO INF and CONNAME INF are parsed and leave
  // the block aborted, as the test above shows.
  EXPECT_EQ(Run("FIGFILE INF F1"), Found({"Parsed_FIGFILE_INF PName=\"F1\""}));
  EXPECT_FALSE(parser.BlockAborted());
  EXPECT_TRUE(parser.PendingBlock().empty());
  // The X fails inside the new block, so the next call again meets an aborted one, this time of
  // its own type. Its DEF must appear once in the replay, not twice.
  EXPECT_EQ(Run("RESOURC DEF 0;X;"), (Outcome{ERR_GARBAGE, {"Parse_Error_GBG"}}));
  EXPECT_EQ(Run("RESOURC DEF 0;RESOURC END"),
            Found({"Parsed_RESOURC_DEF PNMsg=0", "Parsed_RESOURC_END",
                   "Parsed_RESOURC PBlock=\"RESOURC DEF 0;\\nRESOURC END;\\n\""}));
}

// A discarded block leaves nothing behind: the next opening message is parsed, and the
// discarded records are not replayed with it.
TEST_F(BlockTest, ADiscardedBlockIsForgotten) {
  // The three texts leave a block collecting with a record, an aborted block, and a block that
  // holds its DEF alone.
  for (const char* torn : {"RESOURC DEF 1;CHANCAP DEF MSC 5", "RESOURC DEF 1;garbage", "CONFDEF DEF C 1 0 0 0 0"}) {
    SCOPED_TRACE(torn);
    Run(torn);
    // An aborted block still reports its type, so PendingBlock does not tell collecting from
    // aborted. BlockAborted does.
    EXPECT_FALSE(parser.PendingBlock().empty());
    parser.DiscardBlock();
    EXPECT_TRUE(parser.PendingBlock().empty());
    EXPECT_FALSE(parser.BlockAborted());
    EXPECT_EQ(parser.StoredMessages(), 0u);
    // If the old block were still open this DEF would be refused, and a leftover CHANCAP would
    // break the announced count of 0.
    EXPECT_EQ(Run("RESOURC DEF 0;RESOURC END"),
              Found({"Parsed_RESOURC_DEF PNMsg=0", "Parsed_RESOURC_END",
                     "Parsed_RESOURC PBlock=\"RESOURC DEF 0;\\nRESOURC END;\\n\""}));
  }
}

TEST_F(BlockTest, MessagesThatAreNotAllowedWhileABlockIsOpen) {
  // The block is still collecting when these arrive, and each of them aborts it. CONFDEF INF is
  // refused although it belongs to the family of the open block. "CONFDEF END X" fails on its
  // extra argument and does not close the block, so a proper END is still needed afterwards.
  struct Case {
    std::string message;
    Outcome expected;
  } cases[] = {
      {"RCONFIG ACK", Prt("RCONFIG", "ACK")},
      {"CONNAME DEF 1", Prt("CONNAME", "DEF")},
      {"FIBGRID ACT 01:00:00", Prt("FIBGRID", "ACT")},
      {"CONFDEF INF C", Prt("CONFDEF", "INF")},
      {"CHANCAP DEF MSC 1", Prt("CHANCAP", "DEF")},
      {"FIGFILE END", Prt("FIGFILE", "END")},
      {"CONFDEF END X", Syn("CONFDEF", "END")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_EQ(Run("CONFDEF DEF C 1 0 0 0 0"), Found({}));
    EXPECT_EQ(Run(c.message), c.expected);
    EXPECT_TRUE(parser.BlockAborted());
    EXPECT_EQ(Run("SUBCHAN DEF 1 L 1 2 3;CONFDEF END"), Found({}));
    EXPECT_TRUE(parser.PendingBlock().empty());
  }
}

TEST_F(BlockTest, MessagesWithoutBlockCheckPassThroughAnOpenBlock) {
  // These events are raised at once, ahead of the event of the CONFDEF DEF that precedes them in
  // the text, which waits for the END.
  EXPECT_EQ(Run("CONFDEF DEF C 1 0 0 0 0;CONFDEF ERR C USED;CONNAME INF;PRERROR GBG"),
            Found({"Parsed_CONFDEF_ERR PName=\"C\" PCause=\"USED\"", "Parsed_CONNAME_INF",
                   "Parsed_PRERROR_GBG"}));
  // The messages that passed through were not stored: the block text holds DEF, SUBCHAN and END,
  // and the announced count of 1 is met by the SUBCHAN.
  EXPECT_EQ(Run("SUBCHAN DEF 1 L 1 2 3;CONFDEF END"),
            Found({"Parsed_CONFDEF_DEF PName=\"C\" PNChan=1 PNStrm=0 PNComp=0 PNServ=0 PNFigf=0",
                   "Parsed_Channel_DEF PSubChId=1 POption=1 PProtection=2 PSize=3",
                   "Parsed_CONFDEF_END",
                   "Parsed_CONFDEF PBlock=\"CONFDEF DEF C 1 0 0 0 0;\\nSUBCHAN DEF 1 L 1 2 3;\\n"
                   "CONFDEF END;\\n\""}));
}

TEST_F(BlockTest, AFailureInsideABlockLeavesWhatWasParsedBefore) {
  // The FIGFILE block is complete and already replayed when the size 99999 fails. The rest of the
  // call is not read: had its CONFDEF END been reached, the pending type checked below would be
  // empty.
  const Outcome o = Run(
      "RCONFIG ACK;FIGFILE DEF F1 0;FIGFILE END;CONFDEF DEF C 1 0 0 0 0;"
      "SUBCHAN DEF 1 L 1 2 99999;SUBCHAN DEF 1 L 1 2 3;CONFDEF END;RCONFIG ACK");
  EXPECT_EQ(o, (Outcome{ERR_SEMANTIC,
                        {"Parsed_RCONFIG_ACK", "Parsed_FIGFILE_DEF PName=\"F1\" NRecs=0",
                         "Parsed_FIGFILE_END",
                         "Parsed_FIGFILE PBlock=\"FIGFILE DEF F1 0;\\nFIGFILE END;\\n\"",
                         "Parse_Error_SEM PCmd=\"SUBCHAN\" PExt=\"DEF\""}}));
  // The call stopped at the failure; the configuration block is aborted.
  EXPECT_EQ(parser.PendingBlock(), "CONFDEF");
  EXPECT_TRUE(parser.BlockAborted());
  // The unread messages are given again. The first is swallowed, the END returns to idle in the
  // middle of the call, and the RCONFIG ACK after it is parsed normally.
  EXPECT_EQ(Run("SUBCHAN DEF 1 L 1 2 3;CONFDEF END;RCONFIG ACK"), Found({"Parsed_RCONFIG_ACK"}));
}

TEST_F(BlockTest, ARecordOutsideItsBlockDoesNotAbortTheOpenOne) {
  // Outside any block nothing is aborted.
  EXPECT_EQ(Run("FIGFILE REC 00"), Prt("FIGFILE", "REC"));
  EXPECT_FALSE(parser.BlockAborted());
  // Inside another block it is a failure like any other.
  EXPECT_EQ(Run("RESOURC DEF 1"), Found({}));
  EXPECT_EQ(Run("SUBCHAN DEF 1 L 1 2 3"), Prt("SUBCHAN", "DEF"));
  EXPECT_TRUE(parser.BlockAborted());
  // One record was announced and none stored, but the END of an aborted block makes no count
  // check.
  EXPECT_EQ(Run("RESOURC END"), Found({}));
}

// A sink sees the block state of the moment: the replay runs with the block type set again
// by its DEF.
struct StateProbe : _IQuenlorConfigEvents {
  // Holds a reference, so that each callback asks the parser for its state while the event is
  // being raised.
  explicit StateProbe(CQuenlor& p) : parser(p) {}
  void Parsed_CONFDEF_DEF(const std::string&, uint8_t, uint16_t, uint16_t, uint16_t,
                          uint16_t) override {
    seen.push_back(Describe("DEF"));
  }
  void Parsed_CONFDEF_END() override { seen.push_back(Describe("END")); }
  void Parsed_CONFDEF(const std::string&) override { seen.push_back(Describe("block")); }
  std::string Describe(const char* what) const {
    // Gives "DEF replaying CONFDEF" during a replay and "DEF CONFDEF" outside one.
    return std::string(what) + (parser.Replaying() ? " replaying " : " ") + parser.PendingBlock();
  }
  CQuenlor& parser;
  std::vector<std::string> seen;
};

TEST_F(BlockTest, SinksSeeTheReplayState) {
  // The test keeps its own shared pointer to read the recorded states after Run.
  auto probe = std::make_shared<StateProbe>(parser);
  parser.ConnectionPoint<_IQuenlorConfigEvents>().Advise(probe);
  EXPECT_EQ(Run("CONFDEF DEF C 0 0 0 0 0;CONFDEF END").result, FOUND);
  // The replay flag and the block type still hold during the whole-block event, which comes after
  // the END event. Both are reset before Run returns.
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"DEF replaying CONFDEF", "END replaying CONFDEF",
                                                    "block replaying CONFDEF"}));
  EXPECT_FALSE(parser.Replaying());
  EXPECT_TRUE(parser.PendingBlock().empty());
}

// Sinks are called in connection order; a disconnected sink no longer hears.
TEST_F(BlockTest, SinksAreCalledInConnectionOrder) {
  struct Named : _IQuenlorActionEvents {
    Named(std::vector<std::string>& l, std::string n) : log(l), name(std::move(n)) {}
    void Parsed_RCONFIG_ACK() override { log.push_back(name); }
    std::vector<std::string>& log;
    std::string name;
  };
  std::vector<std::string> log;
  // The reference matters: sinks have to be added to the connection point of the parser itself,
  // not to a copy.
  auto& cp = parser.ConnectionPoint<_IQuenlorActionEvents>();
  // The value returned by Advise is what Unadvise needs later. That of the second sink is dropped
  // because the sink stays connected.
  const auto a = cp.Advise(std::make_shared<Named>(log, "a"));
  cp.Advise(std::make_shared<Named>(log, "b"));
  Run("RCONFIG ACK");
  cp.Unadvise(a);
  Run("RCONFIG ACK");
  // The first RCONFIG ACK reaches a and then b, the second reaches b alone.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));
}

}  // namespace
}  // namespace vyd::sti::testing
