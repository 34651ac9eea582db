// The messages of every family, one at a time: results, error events and the arguments
// of the events raised.
#include <string>
#include <vector>

#include "sti/quenlor/tests/ParserFixture.h"

namespace vyd::sti::testing {
namespace {

// Each test feeds short protocol messages to a parser and compares the whole outcome: the result
// code together with the texts of the events raised, in order. Most tests are tables of a context,
// a message and the expected outcome. Check hands such a table to RunTable, which runs the rows
// one by one through RunIn and then asks the parser whether a block is still pending. The tests on
// splitting and on the first failure call Run with a whole text instead, since there the number of
// messages in one call matters. Expected outcomes come from small helpers such as Found, Syn, Sem,
// Ukn and Prt, so a row shows which kind of refusal it wants.
struct Case {
  Context context;
  std::string message;
  Outcome expected;
};

// Takes the run method as a member pointer, so the loop does not fix how a message reaches the
// parser. A row fails on its own: the EXPECT macros record the failure and the loop goes on, so
// one run reports every bad row of a table.
void RunTable(ParserTest& t, const std::vector<Case>& cases,
              Outcome (ParserTest::*run)(Context, std::string_view)) {
  for (const auto& c : cases) {
    // The rows share the same EXPECT lines, so without this trace a failure would not tell which
    // message caused it.
    SCOPED_TRACE(c.message);
    EXPECT_EQ((t.*run)(c.context, c.message), c.expected);
    // A message that opens a block and leaves it open fails its row even when the outcome matches.
    // This is why CONFDEF DEF, RESOURC DEF, FIGFILE DEF, FIBGRID DEF and CONNAME DEF stand in
    // these tables with failing forms only. It also keeps a pending block of one row from changing
    // the outcome of the next.
    EXPECT_TRUE(t.parser.PendingBlock().empty()) << "left a block open";
  }
}

class MessageTest : public ParserTest {
 protected:
  // The pointer is named through MessageTest, not ParserTest, because C++ lets a derived class
  // form a pointer to an inherited protected member only through its own name. A method inherited
  // from ParserTest still gives a pointer to a ParserTest member, which is the type RunTable
  // takes.
  void Check(const std::vector<Case>& cases) { RunTable(*this, cases, &MessageTest::RunIn); }
};

// The longest name that the families with a name limit accept; k17 is the first length they
// refuse. Use the two as a pair when adding a name field, so that both sides of the limit are
// covered.
const std::string k16(16, 'N');
const std::string k17(17, 'N');
// One character more than a word may have. The tables use it to show where the word limit applies
// and, in the service records, where a word lies too far back to be looked at.
const std::string k61(61, 'A');

// --- Splitting and the first check ------------------------------------------------------

TEST_F(MessageTest, TextIsCutIntoMessagesAtSemicolonsAndLineFeeds) {
  const Lines ack = {"Parsed_RCONFIG_ACK"};
  EXPECT_EQ(Run("RCONFIG ACK"), Found(ack));
  // Two messages give two events but one result. The closing semicolon adds nothing, so a text may
  // end with or without a delimiter.
  EXPECT_EQ(Run("RCONFIG ACK;RCONFIG ACK;"), Found({ack[0], ack[0]}));
  EXPECT_EQ(Run("RCONFIG ACK\nRCONFIG ACK"), Found({ack[0], ack[0]}));
  EXPECT_EQ(Run("RCONFIG ACK;\n;\n"), Found(ack)) << "delimiters in a row give no piece";
  // The blank before the semicolon matters as well: it must not count as a further word, or the
  // message would fail like "RCONFIG ACK X", which is a syntax error.
  EXPECT_EQ(Run(" \t\r RCONFIG ACK ;"), Found(ack)) << "leading white space removed";
  EXPECT_EQ(Run("RCONFIG\tACK\v;"), Found(ack)) << "any C white space between words";
  // ";" then CR LF: the CR is a piece of its own, empty once its white space is gone.
  EXPECT_EQ(Run("RCONFIG ACK;\r\n"), (Outcome{ERR_GARBAGE, {ack[0], "Parse_Error_GBG"}}));
}

// A text that holds nothing but delimiters has no message and so no result to report. The caller's
// variable then keeps its old value, which means a caller must set it beforehand if it wants to
// tell this case from a parsed one. A piece of blanks is different: it counts as a message and is
// garbage, as the next test shows.
TEST_F(MessageTest, TextWithoutMessagesLeavesTheResultUnwritten) {
  for (const char* text : {"", ";", ";;\n\n;"}) {
    SCOPED_TRACE(text);
    // 99 stands for a result that the parser did not touch, and the empty list demands that no
    // event was raised either.
    EXPECT_EQ(Run(text), (Outcome{static_cast<_ParseResult>(99), {}}));
  }
  // Without a place for the result the messages are still parsed.
  EXPECT_EQ(parser.Parse("RCONFIG ACK", nullptr), platform::S_OK);
  // The event is the only proof here that parsing took place, because the return value alone would
  // be the same if the text had been skipped.
  EXPECT_EQ(recorder->Take(), Lines{"Parsed_RCONFIG_ACK"});
}

// The shape of the first two words is checked before their meaning: seven characters, then three.
// A wrong length is garbage, and its event carries no arguments. With the right lengths but no
// known type, the message is unknown and the event repeats both words. Letter case counts, so
// "rconfig ack" passes the shape check and is then unknown. A known family with a strange
// extension, such as RCONFIG XYZ, is unknown too and not a syntax error.
TEST_F(MessageTest, GarbageAndUnknownTypes) {
  const Outcome gbg{ERR_GARBAGE, {"Parse_Error_GBG"}};
  Check({
      {Context::None, "RCONFIG", gbg},
      {Context::None, "   ", gbg},
      {Context::None, "RCONFIGX ACK", gbg},
      {Context::None, "RCONFI ACK", gbg},
      {Context::None, "RCONFIG AC", gbg},
      {Context::None, "RCONFIG ACKS", gbg},
      {Context::None, k61 + " ACK", gbg},
      {Context::None, "XXXXXXX DEF", {NOT_FOUND, {"Parse_Error_UKN PCmd=\"XXXXXXX\" PExt=\"DEF\""}}},
      {Context::None, "rconfig ack", {NOT_FOUND, {"Parse_Error_UKN PCmd=\"rconfig\" PExt=\"ack\""}}},
      {Context::None, "RCONFIG XYZ", Ukn("RCONFIG", "XYZ")},
  });
}

// Events of messages before the failure stay raised, while the result is that of the failing
// message. Each text ends in a valid RCONFIG ACK, so a parser that went on would show a second
// Parsed_RCONFIG_ACK and fail the comparison. Both a semantic error and an unknown type stop the
// call.
TEST_F(MessageTest, TheFirstFailingMessageEndsTheCall) {
  EXPECT_EQ(Run("RCONFIG ACK; RCONFIG ERR BAD; RCONFIG ACK"),
            (Outcome{ERR_SEMANTIC,
                     {"Parsed_RCONFIG_ACK", "Parse_Error_SEM PCmd=\"RCONFIG\" PExt=\"ERR\""}}));
  EXPECT_EQ(Run("RCONFIG ACK; XXXXXXX DEF; RCONFIG ACK"),
            (Outcome{NOT_FOUND,
                     {"Parsed_RCONFIG_ACK", "Parse_Error_UKN PCmd=\"XXXXXXX\" PExt=\"DEF\""}}));
}

// --- Reconfiguration ------------------------------------------------------------------

TEST_F(MessageTest, Reconfiguration) {
  // Builds the expected event from values already converted: the time in seconds and the frame
  // count as one number. 12:30:05 is 12 * 3600 + 30 * 60 + 5 = 45005, and 03:100 is 3 * 250 + 100
  // = 850, so the high part of a count is worth 250.
  const auto def = [](const char* name, uint32_t utc, uint32_t cif) {
    return Found({std::string("Parsed_RCONFIG_DEF PName=\"") + name +
                  "\" PUTC=" + std::to_string(utc) + " DFCT=" + std::to_string(cif)});
  };
  // A wrong number of words is a syntax error, while a word that cannot be read as its field is a
  // semantic one. The parts of a time are limited by their digits and not by the clock: 99:99:99
  // is accepted and gives 356400 + 5940 + 99 = 362439. In the same way 99:999 gives 99 * 250 + 999
  // = 25749, although the low part is above 249. Fewer digits are fine, so 4:5 is 1005. Causes
  // must match a listed word exactly, including its case.
  Check({
      {Context::None, "RCONFIG DEF CFG1 12:30:05 03:100", def("CFG1", 45005, 850)},
      {Context::None, "RCONFIG DEF CFG1 1:2:3 4:5", def("CFG1", 3723, 1005)},
      {Context::None, "RCONFIG DEF " + k17 + " 0:0:0 0:0", def(k17.c_str(), 0, 0)},
      // Times and counts at their limits: two digits each, three for the low part.
      {Context::None, "RCONFIG DEF C 99:99:99 99:999", def("C", 362439, 25749)},
      {Context::None, "RCONFIG DEF C 100:00:00 00:000", Sem("RCONFIG", "DEF")},
      {Context::None, "RCONFIG DEF C 00:00:000 00:000", Sem("RCONFIG", "DEF")},
      {Context::None, "RCONFIG DEF C 00:00:00 100:000", Sem("RCONFIG", "DEF")},
      {Context::None, "RCONFIG DEF C 00:00:00 00:1000", Sem("RCONFIG", "DEF")},
      {Context::None, "RCONFIG DEF C 12:30 03:100", Sem("RCONFIG", "DEF")},
      {Context::None, "RCONFIG DEF C 12:30:05 N", Sem("RCONFIG", "DEF")},
      {Context::None, "RCONFIG DEF C 12:30:05", Syn("RCONFIG", "DEF")},
      {Context::None, "RCONFIG DEF C 12:30:05 03:100 X", Syn("RCONFIG", "DEF")},
      // The name has no limit of its own, but no word may exceed 60 characters.
      {Context::None, "RCONFIG DEF " + k61 + " 12:30:05 03:100", Sem("RCONFIG", "DEF")},
      {Context::None, "RCONFIG ACK", Found({"Parsed_RCONFIG_ACK"})},
      {Context::None, "RCONFIG ACK X", Syn("RCONFIG", "ACK")},
      {Context::None, "RCONFIG ERR LATE", Found({"Parsed_RCONFIG_ERR PCause=\"LATE\""})},
      {Context::None, "RCONFIG ERR NAME", Found({"Parsed_RCONFIG_ERR PCause=\"NAME\""})},
      {Context::None, "RCONFIG ERR INST", Found({"Parsed_RCONFIG_ERR PCause=\"INST\""})},
      {Context::None, "RCONFIG ERR PEND", Found({"Parsed_RCONFIG_ERR PCause=\"PEND\""})},
      {Context::None, "RCONFIG ERR NRES", Found({"Parsed_RCONFIG_ERR PCause=\"NRES\""})},
      {Context::None, "RCONFIG ERR NONE", Found({"Parsed_RCONFIG_ERR PCause=\"NONE\""})},
      {Context::None, "RCONFIG ERR NAMES", Sem("RCONFIG", "ERR")},
      {Context::None, "RCONFIG ERR late", Sem("RCONFIG", "ERR")},
      {Context::None, "RCONFIG ERR", Syn("RCONFIG", "ERR")},
      // Requests that only the ensemble provider reads.
      {Context::None, "RCONFIG REQ CFG1 01:02:03 04:234", Ukn("RCONFIG", "REQ")},
      {Context::None, "RCONFIG INF", Ukn("RCONFIG", "INF")},
      {Context::None, "RCONFIG CAN", Ukn("RCONFIG", "CAN")},
  });
}

// --- Configuration messages and records -----------------------------------------------------

TEST_F(MessageTest, ConfigurationMessages) {
  // Names are held to 16 characters here, unlike in RCONFIG DEF. CONFDEF DEF needs a name and five
  // numbers, and four numbers are a syntax error. The digits of a number are limited as well as
  // its value: 007 is refused in the first place although it is just 7. N, which other records
  // accept for an absent value, is refused as the last number. CONFDEF END without a block is a
  // protocol error, since the message itself is well formed.
  Check({
      {Context::None, "CONFDEF INF CFG1", Found({"Parsed_CONFDEF_INF PName=\"CFG1\""})},
      {Context::None, "CONFDEF INF " + k16, Found({"Parsed_CONFDEF_INF PName=\"" + k16 + "\""})},
      {Context::None, "CONFDEF INF " + k17, Sem("CONFDEF", "INF")},
      {Context::None, "CONFDEF INF", Syn("CONFDEF", "INF")},
      {Context::None, "CONFDEF DEL CFG1", Found({"Parsed_CONFDEF_DEL PName=\"CFG1\""})},
      {Context::None, "CONFDEF DEL " + k17, Sem("CONFDEF", "DEL")},
      {Context::None, "CONFDEF DEL CFG1 X", Syn("CONFDEF", "DEL")},
      {Context::None, "CONFDEF ERR CFG1 NOSPACE",
       Found({"Parsed_CONFDEF_ERR PName=\"CFG1\" PCause=\"NOSPACE\""})},
      {Context::None, "CONFDEF ERR CFG1 USEFIGF",
       Found({"Parsed_CONFDEF_ERR PName=\"CFG1\" PCause=\"USEFIGF\""})},
      {Context::None, "CONFDEF ERR CFG1 BOGUS", Sem("CONFDEF", "ERR")},
      {Context::None, "CONFDEF ERR " + k17 + " USED", Sem("CONFDEF", "ERR")},
      {Context::None, "CONFDEF ERR CFG1", Syn("CONFDEF", "ERR")},
      {Context::None, "CONFDEF DEF CFG1 1 1 1 1", Syn("CONFDEF", "DEF")},
      {Context::None, "CONFDEF DEF CFG1 007 0 0 0 0", Sem("CONFDEF", "DEF")},
      {Context::None, "CONFDEF DEF CFG1 0 12345 0 0 0", Sem("CONFDEF", "DEF")},
      {Context::None, "CONFDEF DEF CFG1 0 0 0 0 100", Sem("CONFDEF", "DEF")},
      {Context::None, "CONFDEF DEF CFG1 x 0 0 0 0", Sem("CONFDEF", "DEF")},
      {Context::None, "CONFDEF DEF CFG1 0 0 0 0 N", Sem("CONFDEF", "DEF")},
      {Context::None, "CONFDEF DEF " + k17 + " 0 0 0 0 0", Sem("CONFDEF", "DEF")},
      {Context::None, "CONFDEF END", Prt("CONFDEF", "END")},
      {Context::None, "CONFDEF REQ CFG1", Ukn("CONFDEF", "REQ")},
  });
}

// An absent value is reported as the largest number of its field: N gives 255 in a byte and 65535
// in a 16-bit field, and a size left out gives 65535 too. The receiver of the event therefore
// cannot tell N from a written 255, as the rows for 63 and 255 show by their equal values.
TEST_F(MessageTest, SubChannelRecords) {
  // The fifth value belongs to the L form; the S form ignores it, so a trailing 99 changes
  // nothing. An identifier that is no number breaks the syntax, while one that is a number but too
  // large, such as 256, is a semantic error. The form letter follows the same split: LL has the
  // wrong length and is a syntax error, X has the right length but no meaning. In context None a
  // good record is a protocol error.
  Check({
      {Context::SubChannel, "SUBCHAN DEF 5 L 1 2 300",
       Found({"Parsed_Channel_DEF PSubChId=5 POption=1 PProtection=2 PSize=300"})},
      {Context::SubChannel, "SUBCHAN DEF 5 L 1 2",
       Found({"Parsed_Channel_DEF PSubChId=5 POption=1 PProtection=2 PSize=65535"})},
      {Context::SubChannel, "SUBCHAN DEF 63 L N N N",
       Found({"Parsed_Channel_DEF PSubChId=63 POption=255 PProtection=255 PSize=65535"})},
      {Context::SubChannel, "SUBCHAN DEF 255 L 255 255 65535",
       Found({"Parsed_Channel_DEF PSubChId=255 POption=255 PProtection=255 PSize=65535"})},
      {Context::SubChannel, "SUBCHAN DEF 5 S 1 20",
       Found({"Parsed_TableChannel_DEF PSubChId=5 PTable=1 PIndex=20"})},
      {Context::SubChannel, "SUBCHAN DEF 5 S 1 20 99",
       Found({"Parsed_TableChannel_DEF PSubChId=5 PTable=1 PIndex=20"})},
      {Context::SubChannel, "SUBCHAN DEF x L 1 2 3", Syn("SUBCHAN", "DEF")},
      {Context::SubChannel, "SUBCHAN DEF 5 L 1", Syn("SUBCHAN", "DEF")},
      {Context::SubChannel, "SUBCHAN DEF 5 L 1 2 3 4", Syn("SUBCHAN", "DEF")},
      {Context::SubChannel, "SUBCHAN DEF 5 LL 1 2 3", Syn("SUBCHAN", "DEF")},
      {Context::SubChannel, "SUBCHAN DEF 5 X 1 2 3", Sem("SUBCHAN", "DEF")},
      // Numbers that do not fit the width of their field are refused.
      {Context::SubChannel, "SUBCHAN DEF 256 L 1 2 3", Sem("SUBCHAN", "DEF")},
      {Context::SubChannel, "SUBCHAN DEF 5 L 1 2 65536", Sem("SUBCHAN", "DEF")},
      {Context::SubChannel, "SUBCHAN DEF 5 S 1 99999999999999999999999", Sem("SUBCHAN", "DEF")},
      {Context::SubChannel, "SUBCHAN DEF 5 L 1 2 3" + std::string(60, '0'), Sem("SUBCHAN", "DEF")},
      {Context::None, "SUBCHAN DEF 5 L 1 2 3", Prt("SUBCHAN", "DEF")},
      {Context::None, "SUBCHAN INF 5", Ukn("SUBCHAN", "INF")},
  });
}

// The stream identifier is hexadecimal in either case, so 1A and 1a are both 26, while rates and
// sub-channels are decimal. A rate of -1 is accepted and arrives as 4294967295, the same value as
// the largest rate written out; one more, 4294967296, no longer fits and is refused.
TEST_F(MessageTest, StreamRecords) {
  // The number of words is checked for all stream types together, and the type then decides
  // whether its own fields are there. So "3 FIG 100" has a count that SUB uses and passes the
  // syntax check, but fails semantically for want of a second rate. "3 SUB 5 6 7" has a count that
  // no type uses and is a syntax error. The single letter of PMC is reported as its character
  // code, A as 65, and AB is refused.
  Check({
      {Context::Stream, "USESTRM DEF 1A SUB 5", Found({"Parsed_SUBStream_DEF PSTID=26 PSubChId=5"})},
      {Context::Stream, "USESTRM DEF 1a SUB 5 9", Found({"Parsed_SUBStream_DEF PSTID=26 PSubChId=5"})},
      {Context::Stream, "USESTRM DEF FFFF FIG 16000 8000",
       Found({"Parsed_FIGStream_DEF PSTID=65535 PBPSmax=16000 PBPSave=8000"})},
      {Context::Stream, "USESTRM DEF 2 FIB 1 2", Found({"Parsed_FIBStream_DEF PSTID=2 PBPSmax=1 PBPSave=2"})},
      {Context::Stream, "USESTRM DEF 2 FIG -1 4294967295",
       Found({"Parsed_FIGStream_DEF PSTID=2 PBPSmax=4294967295 PBPSave=4294967295"})},
      {Context::Stream, "USESTRM DEF 3 PMC 100 50 96 A 2",
       Found({"Parsed_PMCStream_DEF PSTID=3 PBPSmax=100 PBPSave=50 PPLen=96 PPType=65 PPLevel=2"})},
      {Context::Stream, "USESTRM DEF 3 PMC 100 50", Sem("USESTRM", "DEF")},
      {Context::Stream, "USESTRM DEF 3 PMC 100 50 96 AB 2", Sem("USESTRM", "DEF")},
      {Context::Stream, "USESTRM DEF 3 PMC 100 50 96 A N", Sem("USESTRM", "DEF")},
      {Context::Stream, "USESTRM DEF 3 FIG 100", Sem("USESTRM", "DEF")},
      {Context::Stream, "USESTRM DEF 3 FIG 4294967296 0", Sem("USESTRM", "DEF")},
      {Context::Stream, "USESTRM DEF 3 SUB N", Sem("USESTRM", "DEF")},
      {Context::Stream, "USESTRM DEF 3 SUB 256", Sem("USESTRM", "DEF")},
      {Context::Stream, "USESTRM DEF 3 XYZ 5", Sem("USESTRM", "DEF")},
      {Context::Stream, "USESTRM DEF 10000 SUB 5", Sem("USESTRM", "DEF")},
      {Context::Stream, "USESTRM DEF ZZ SUB 5", Syn("USESTRM", "DEF")},
      {Context::Stream, "USESTRM DEF 3 SU 5", Syn("USESTRM", "DEF")},
      {Context::Stream, "USESTRM DEF 3 SUB 5 6 7", Syn("USESTRM", "DEF")},
      {Context::None, "USESTRM INF", Ukn("USESTRM", "INF")},
  });
}

// Decimal and hexadecimal fields stand side by side: in the P record 1A is 26 and 3E8 is 1000, but
// 133 is decimal. That 133 is 128 + 5, and the event splits it into PDG=1 and PDSCTy=5; a plain 5
// gives PDG=0. An access value of N becomes 4294967295, so the highest value still distinct from
// it is FFFFFFFE.
TEST_F(MessageTest, ComponentRecords) {
  // The row "3 A 1A 5" passes because four values is the count of the E form; the A form then
  // finds two fields missing. With five values, a count no form has, the same record is a syntax
  // error. The E form is stricter about its own fields and refuses N for the last one.
  Check({
      {Context::Component, "CMPNENT DEF 3 A 1A 5 0 N",
       Found({"Parsed_AComponent_DEF PCmpId=3 PSTID=26 PSubChId=5 PASCTy=0 PSCCA=4294967295"})},
      {Context::Component, "CMPNENT DEF 3 A 1A 5 0 0",
       Found({"Parsed_AComponent_DEF PCmpId=3 PSTID=26 PSubChId=5 PASCTy=0 PSCCA=0"})},
      // A long form with too few words reads its missing fields as absent.
      {Context::Component, "CMPNENT DEF 3 A 1A 5",
       Found({"Parsed_AComponent_DEF PCmpId=3 PSTID=26 PSubChId=5 PASCTy=255 PSCCA=4294967295"})},
      {Context::Component, "CMPNENT DEF 4 S 1A 5 2 N 12",
       Found({"Parsed_SComponent_DEF PCmpId=4 PSTID=26 PSubChId=5 PDSCTy=2 PExtDSCTy=65535 PSCCA=18"})},
      {Context::Component, "CMPNENT DEF 5 P 1A 5 133 N N 3E8 7",
       Found({"Parsed_PComponent_DEF PCmpId=5 PSTID=26 PSubChId=5 PDSCTy=5 PExtDSCTy=65535 "
              "PSCCA=4294967295 PSCId=1000 PPA=7 PDG=1"})},
      {Context::Component, "CMPNENT DEF 5 P 1A 5 5 100 FFFFFFFE 3E8 7",
       Found({"Parsed_PComponent_DEF PCmpId=5 PSTID=26 PSubChId=5 PDSCTy=5 PExtDSCTy=256 "
              "PSCCA=4294967294 PSCId=1000 PPA=7 PDG=0"})},
      {Context::Component, "CMPNENT DEF 6 F 1A 7 2 N N",
       Found({"Parsed_FComponent_DEF PCmpId=6 PSTID=26 PFIDCId=7 PDSCTy=2 PExtDSCTy=65535 "
              "PSCCA=4294967295"})},
      {Context::Component, "CMPNENT DEF 65535 E 4001 9",
       Found({"Parsed_EComponent_DEF PCmpId=65535 PSPID=16385 PExtCmpId=9"})},
      {Context::Component, "CMPNENT DEF 3 E XYZ 9", Sem("CMPNENT", "DEF")},
      {Context::Component, "CMPNENT DEF 3 E 4001 N", Sem("CMPNENT", "DEF")},
      {Context::Component, "CMPNENT DEF 3 X 1 2", Sem("CMPNENT", "DEF")},
      {Context::Component, "CMPNENT DEF 3 A 1A 5 0 100000000", Sem("CMPNENT", "DEF")},
      {Context::Component, "CMPNENT DEF 65536 E 4001 9", Sem("CMPNENT", "DEF")},
      {Context::Component, "CMPNENT DEF 3 AA 1A 5 0 N", Syn("CMPNENT", "DEF")},
      {Context::Component, "CMPNENT DEF x A 1A 5 0 N", Syn("CMPNENT", "DEF")},
      {Context::Component, "CMPNENT DEF 3 A 1A 5 0", Syn("CMPNENT", "DEF")},
      {Context::None, "CMPNENT DEF 3 E 4001 9", Prt("CMPNENT", "DEF")},
  });
}

TEST_F(MessageTest, ServiceRecords) {
  // The record with the highest number of pairs: six words up to the count 12, then 24 words of
  // pairs, 30 in all.
  std::string twelve = "SERVICE DEF 1A2B 0 0 12";
  // The service event comes first and its component events follow in the order of the pairs, so
  // the expected list is built in step with the message.
  Lines twelveEvents = {"Parsed_PService_DEF PSId=6699 PLocal=0 PCAId=0"};
  for (int i = 0; i < 12; ++i) {
    // The first number of a pair is hexadecimal and the second decimal. Indexing the literal gives
    // the digit for i, so for i = 10 the message holds "A 110" and the event says PSCIdS=10
    // PCmpId=110. The blank has to be a std::string, because adding a char to a literal would move
    // a pointer instead of joining text.
    twelve += std::string(" ") + "0123456789AB"[i] + " " + std::to_string(100 + i);
    twelveEvents.push_back("Parsed_ServiceComponent PSId=6699 PSCIdS=" + std::to_string(i) +
                           " PCmpId=" + std::to_string(100 + i));
  }
  // The length of the identifier selects the event: four digits give a PService, eight a DService,
  // and six are a syntax error. Text after the pairs is ignored but still bound by the word limit,
  // so k61 fails there and passes only as the 31st word. For the row with 13 pairs, substr(23)
  // drops "SERVICE DEF 1A2B 0 0 12" and keeps the pairs; the thirteenth lies beyond the 30 words,
  // and the record is refused. A count larger than the pairs present, such as 3 with one pair, is
  // refused too.
  Check({
      {Context::Service, "SERVICE DEF 1A2B 0 1 2 N 3 2 4",
       Found({"Parsed_PService_DEF PSId=6699 PLocal=0 PCAId=1",
              "Parsed_ServiceComponent PSId=6699 PSCIdS=255 PCmpId=3",
              "Parsed_ServiceComponent PSId=6699 PSCIdS=2 PCmpId=4"})},
      {Context::Service, "SERVICE DEF E01A2B3C 1 0 1 0 5",
       Found({"Parsed_DService_DEF PSId=3759811388 PLocal=1 PCAId=0",
              "Parsed_ServiceComponent PSId=3759811388 PSCIdS=0 PCmpId=5"})},
      {Context::Service, "SERVICE DEF 1A2B 0 0 0 words after the pairs",
       Found({"Parsed_PService_DEF PSId=6699 PLocal=0 PCAId=0"})},
      // Twelve pairs fill the 30 words; a 31st word is not seen at all.
      {Context::Service, twelve, Found(twelveEvents)},
      {Context::Service, twelve + " " + k61, Found(twelveEvents)},
      {Context::Service, "SERVICE DEF 1A2B 0 0 13" + twelve.substr(23) + " 12 112", Sem("SERVICE", "DEF")},
      {Context::Service, "SERVICE DEF 1A2B 0 0 3 N 1", Sem("SERVICE", "DEF")},
      {Context::Service, "SERVICE DEF 1A2B 0 0 1 N x", Sem("SERVICE", "DEF")},
      {Context::Service, "SERVICE DEF 1A2B 0 0 1 100 1", Sem("SERVICE", "DEF")},
      {Context::Service, "SERVICE DEF ZZZZ 0 0 0", Sem("SERVICE", "DEF")},
      {Context::Service, "SERVICE DEF 1A2B N 0 0", Sem("SERVICE", "DEF")},
      {Context::Service, "SERVICE DEF 1A2B 0 0 0 " + k61, Sem("SERVICE", "DEF")},
      {Context::Service, "SERVICE DEF 1A2B3C 0 0 0", Syn("SERVICE", "DEF")},
      {Context::Service, "SERVICE DEF 1A2B 0 0", Syn("SERVICE", "DEF")},
  });
}

// The record is a single name with the 16-character limit. A missing name is a syntax error, and a
// good record without its context is a protocol error, so both the message and the place it
// arrives in are checked.
TEST_F(MessageTest, FigFileUseRecords) {
  Check({
      {Context::FigFileUse, "USEFIGF DEF FIG1", Found({"Parsed_UseFIGFile_DEF PName=\"FIG1\""})},
      {Context::FigFileUse, "USEFIGF DEF " + k16, Found({"Parsed_UseFIGFile_DEF PName=\"" + k16 + "\""})},
      {Context::FigFileUse, "USEFIGF DEF " + k17, Sem("USEFIGF", "DEF")},
      {Context::FigFileUse, "USEFIGF DEF", Syn("USEFIGF", "DEF")},
      {Context::None, "USEFIGF DEF FIG1", Prt("USEFIGF", "DEF")},
  });
}

// --- Profile records ----------------------------------------------------------------

TEST_F(MessageTest, ProfileRecords) {
  // Short name for the context most rows share; the RESOURC rows and the last two run without a
  // context.
  const Context p = Context::Profile;
  // IDALLOC bounds are hexadecimal, so 10 to 20 is 16 to 32, while IDLIMIT counts are decimal.
  // STLIMIT SUB has one rate, the maximum; the other types give the average first, and a missing
  // maximum reads as 4294967295. The FIGBLCK mask is 64 bits wide and is reported in two halves:
  // 1FFFFFFFFF gives 31 above and 4294967295 below, and 17 digits are too many. FIGBLCK differs
  // from its neighbours in reading words that are no numbers as 0. ANNSEND refuses N, which
  // CHANCAP and IDALLOC accept.
  Check({
      {Context::None, "RESOURC INF", Ukn("RESOURC", "INF")},
      {Context::None, "RESOURC ERR NRECORD", Ukn("RESOURC", "ERR")},
      {Context::None, "RESOURC DEF x", Syn("RESOURC", "DEF")},
      {Context::None, "RESOURC DEF", Syn("RESOURC", "DEF")},
      {Context::None, "RESOURC DEF 65536", Sem("RESOURC", "DEF")},
      {Context::None, "RESOURC END", Prt("RESOURC", "END")},
      {p, "CHANCAP DEF MSC 864", Found({"Parsed_CHANCAP_MSC PCapUnit=864"})},
      {p, "CHANCAP DEF FIC N", Found({"Parsed_CHANCAP_FIC PBPSmax=65535"})},
      {p, "CHANCAP DEF MSX 1", Sem("CHANCAP", "DEF")},
      {p, "CHANCAP DEF MS 1", Syn("CHANCAP", "DEF")},
      {p, "CHANCAP DEF MSC", Syn("CHANCAP", "DEF")},
      {p, "CHANCAP DEF MSC 65536", Sem("CHANCAP", "DEF")},
      {p, "STLIMIT DEF SUB 4 384000", Found({"Parsed_STLIMIT_SUB PNSUBSt=4 BPSmax=384000"})},
      {p, "STLIMIT DEF SUB 4 384000 9", Found({"Parsed_STLIMIT_SUB PNSUBSt=4 BPSmax=384000"})},
      {p, "STLIMIT DEF FIB 1 100 200", Found({"Parsed_STLIMIT_FIB PNFIBSt=1 BPSave=100 BPSmax=200"})},
      {p, "STLIMIT DEF FIG 2 100", Found({"Parsed_STLIMIT_FIG PNFIGSt=2 BPSave=100 BPSmax=4294967295"})},
      {p, "STLIMIT DEF PMC N 1 2", Found({"Parsed_STLIMIT_PMC PNPMCSt=255 BPSave=1 BPSmax=2"})},
      {p, "STLIMIT DEF XYZ 1 2", Sem("STLIMIT", "DEF")},
      {p, "STLIMIT DEF SUBX 1 2", Syn("STLIMIT", "DEF")},
      {p, "STLIMIT DEF SUB 1", Syn("STLIMIT", "DEF")},
      {p, "IDALLOC DEF SUB 0 3F", Found({"Parsed_IDALLOC_SUB PSubIdLo=0 PSubIdHi=63"})},
      {p, "IDALLOC DEF DS 0 FFFFFFFF", Found({"Parsed_IDALLOC_DS PDSIdLo=0 PDSIdHi=4294967295"})},
      {p, "IDALLOC DEF PS N N", Found({"Parsed_IDALLOC_PS PPSIdLo=65535 PPSIdHi=65535"})},
      {p, "IDALLOC DEF SC 1 FFFF", Found({"Parsed_IDALLOC_SC PSCIdLo=1 PSCIdHi=65535"})},
      {p, "IDALLOC DEF FIDC 1 3", Found({"Parsed_IDALLOC_FIDC PFIDCIdLo=1 PFIDCIdHi=3"})},
      {p, "IDALLOC DEF LIH 10 20", Found({"Parsed_IDALLOC_LIH PLSNLo=16 PLSNHi=32"})},
      {p, "IDALLOC DEF LIS 10 20", Found({"Parsed_IDALLOC_LIS PLSNLo=16 PLSNHi=32"})},
      {p, "IDALLOC DEF LNH 10 20", Found({"Parsed_IDALLOC_LNH PLSNLo=16 PLSNHi=32"})},
      {p, "IDALLOC DEF LNS 10 20", Found({"Parsed_IDALLOC_LNS PLSNLo=16 PLSNHi=32"})},
      {p, "IDALLOC DEF XY 1 2", Sem("IDALLOC", "DEF")},
      {p, "IDALLOC DEF SUB 0 100", Sem("IDALLOC", "DEF")},
      {p, "IDALLOC DEF DS 0 100000000", Sem("IDALLOC", "DEF")},
      {p, "IDALLOC DEF SUB 0", Syn("IDALLOC", "DEF")},
      {p, "IDLIMIT DEF SUB 8", Found({"Parsed_IDLIMIT_SUB PNSub=8"})},
      {p, "IDLIMIT DEF DS 300", Found({"Parsed_IDLIMIT_DS PNDS=300"})},
      {p, "IDLIMIT DEF PS 301", Found({"Parsed_IDLIMIT_PS PNPS=301"})},
      {p, "IDLIMIT DEF SC 302", Found({"Parsed_IDLIMIT_SC PNSC=302"})},
      {p, "IDLIMIT DEF SCS 4", Found({"Parsed_IDLIMIT_SCS PNSCS=4"})},
      {p, "IDLIMIT DEF FIDC N", Found({"Parsed_IDLIMIT_FIDC PNFIDC=255"})},
      {p, "IDLIMIT DEF XY 1", Sem("IDLIMIT", "DEF")},
      {p, "IDLIMIT DEF SUB 256", Sem("IDLIMIT", "DEF")},
      {p, "IDLIMIT DEF SUB", Syn("IDLIMIT", "DEF")},
      {p, "PACKCON DEF 96 A 2 5 3FF",
       Found({"Parsed_PACKCON_DEF PLen=96 PType=65 PLevel=2 PSubChId=5 PPA=1023"})},
      {p, "PACKCON DEF 96 A 2 5 XYZ", Sem("PACKCON", "DEF")},
      {p, "PACKCON DEF 96 AB 2 5 3FF", Sem("PACKCON", "DEF")},
      {p, "PACKCON DEF 96 A 2 5", Syn("PACKCON", "DEF")},
      {p, "FIGBLCK DEF 0", Found({"Parsed_FIGBLCK_DEF PFIGType=0 PFIGExtHigh=0 PFIGExtLow=0"})},
      {p, "FIGBLCK DEF 6 1FFFFFFFFF",
       Found({"Parsed_FIGBLCK_DEF PFIGType=6 PFIGExtHigh=31 PFIGExtLow=4294967295"})},
      {p, "FIGBLCK DEF 6 FFFFFFFFFFFFFFFF",
       Found({"Parsed_FIGBLCK_DEF PFIGType=6 PFIGExtHigh=4294967295 PFIGExtLow=4294967295"})},
      {p, "FIGBLCK DEF 1 3F", Found({"Parsed_FIGBLCK_DEF PFIGType=1 PFIGExtHigh=0 PFIGExtLow=63"})},
      {p, "FIGBLCK DEF x y", Found({"Parsed_FIGBLCK_DEF PFIGType=0 PFIGExtHigh=0 PFIGExtLow=0"})},
      {p, "FIGBLCK DEF 6 10000000000000000", Sem("FIGBLCK", "DEF")},
      {p, "FIGBLCK DEF 256 0", Sem("FIGBLCK", "DEF")},
      {p, "FIGBLCK DEF", Syn("FIGBLCK", "DEF")},
      {p, "FIGBLCK DEF 1 2 3", Syn("FIGBLCK", "DEF")},
      {p, "ANNSEND DEF 1F 7FF", Found({"Parsed_ANNSEND_DEF PClusterId=31 PAnnType=2047"})},
      {p, "ANNSEND DEF 1F N", Sem("ANNSEND", "DEF")},
      {p, "ANNSEND DEF 100 1", Sem("ANNSEND", "DEF")},
      {p, "ANNSEND DEF 1F", Syn("ANNSEND", "DEF")},
      {Context::None, "CHANCAP INF", Ukn("CHANCAP", "INF")},
      {Context::None, "IDLIMIT DEF SUB 8", Prt("IDLIMIT", "DEF")},
  });
}

// --- FIG files, FIB grid, information, supervision --------------------------------------

TEST_F(MessageTest, FigFileMessages) {
  // A data record is handed on as text and is bound only by the word limit: 60 characters pass, 61
  // are a semantic error. Data must be one word, since a blank inside it makes a syntax error.
  // Causes are checked per family, so a word outside this family's list, such as NCHAN, is
  // refused.
  Check({
      {Context::None, "FIGFILE INF F1", Found({"Parsed_FIGFILE_INF PName=\"F1\""})},
      {Context::None, "FIGFILE DEL F1", Found({"Parsed_FIGFILE_DEL PName=\"F1\""})},
      {Context::None, "FIGFILE DEL " + k17, Sem("FIGFILE", "DEL")},
      {Context::None, "FIGFILE ERR F1 FIGCAP", Found({"Parsed_FIGFILE_ERR PName=\"F1\" PCause=\"FIGCAP\""})},
      {Context::None, "FIGFILE ERR F1 CONTENT", Found({"Parsed_FIGFILE_ERR PName=\"F1\" PCause=\"CONTENT\""})},
      {Context::None, "FIGFILE ERR F1 NCHAN", Sem("FIGFILE", "ERR")},
      {Context::None, "FIGFILE ERR F1", Syn("FIGFILE", "ERR")},
      {Context::None, "FIGFILE DEF F1", Syn("FIGFILE", "DEF")},
      {Context::None, "FIGFILE DEF F1 x", Sem("FIGFILE", "DEF")},
      {Context::None, "FIGFILE DEF F1 256", Sem("FIGFILE", "DEF")},
      {Context::None, "FIGFILE DEF " + k17 + " 1", Sem("FIGFILE", "DEF")},
      {Context::None, "FIGFILE SEL F1", Ukn("FIGFILE", "SEL")},
      {Context::None, "FIGFILE DES F1", Ukn("FIGFILE", "DES")},
      {Context::None, "FIGFILE REC 0011", Prt("FIGFILE", "REC")},
      {Context::FigFile, "FIGFILE REC 00112233", Found({"Parsed_FIGFILE_REC PData=\"00112233\""})},
      {Context::FigFile, "FIGFILE REC " + std::string(60, 'F'),
       Found({"Parsed_FIGFILE_REC PData=\"" + std::string(60, 'F') + "\""})},
      {Context::FigFile, "FIGFILE REC " + std::string(61, 'F'), Sem("FIGFILE", "REC")},
      {Context::FigFile, "FIGFILE REC 00 11", Syn("FIGFILE", "REC")},
  });
}

TEST_F(MessageTest, FibGridMessages) {
  // An allocation is exactly 50 characters. The rows with 49 and 51 expect a syntax error, not the
  // semantic error that an overlong name or data word gives, because here the length is part of
  // the record's form.
  const std::string grid(50, 'a');
  Check({
      {Context::None, "FIBGRID ACT 01:00:00", Found({"Parsed_FIBGRID_ACT PUTC=3600"})},
      {Context::None, "FIBGRID ACT 23:59:59", Found({"Parsed_FIBGRID_ACT PUTC=86399"})},
      {Context::None, "FIBGRID ACT x", Sem("FIBGRID", "ACT")},
      {Context::None, "FIBGRID ACT", Syn("FIBGRID", "ACT")},
      {Context::None, "FIBGRID ERR GRID", Found({"Parsed_FIBGRID_ERR PCause=\"GRID\""})},
      {Context::None, "FIBGRID ERR NREC", Found({"Parsed_FIBGRID_ERR PCause=\"NREC\""})},
      {Context::None, "FIBGRID ERR FOO", Sem("FIBGRID", "ERR")},
      {Context::None, "FIBGRID INF", Ukn("FIBGRID", "INF")},
      {Context::None, "FIBGRID DEF X", Syn("FIBGRID", "DEF")},
      {Context::None, "FIBGRID REC " + grid, Prt("FIBGRID", "REC")},
      {Context::FibGrid, "FIBGRID REC " + grid, Found({"Parsed_FIBGRID_REC PAllocation=\"" + grid + "\""})},
      {Context::FibGrid, "FIBGRID REC " + grid.substr(1), Syn("FIBGRID", "REC")},
      {Context::FibGrid, "FIBGRID REC " + grid + "a", Syn("FIBGRID", "REC")},
  });
}

// The totals in CONINFO and FIGINFO must be real numbers: N is a syntax error there and not an
// absent value, and 256 is a semantic error because it does not fit a byte. GRID is a cause of
// FIBGRID but not of FIGNAME, so the lists of causes must stay separate.
TEST_F(MessageTest, InformationMessages) {
  // COUNTER has a time with a fourth part and reports it in milliseconds: 10:20:30:400 is 37230 *
  // 1000 + 400 = 37230400. The fourth part is required, so the three-part time that RCONFIG uses
  // is refused, and it has at most three digits. The largest time, 362439999, still fits 32 bits.
  Check({
      {Context::None, "CONINFO INF", Found({"Parsed_CONINFO_INF"})},
      {Context::None, "CONINFO DEF 20 3", Found({"Parsed_CONINFO_DEF PMaxNum=20 PUsedNum=3"})},
      {Context::None, "CONINFO DEF 20 x", Syn("CONINFO", "DEF")},
      {Context::None, "CONINFO DEF 20", Syn("CONINFO", "DEF")},
      {Context::None, "CONINFO DEF 256 0", Sem("CONINFO", "DEF")},
      {Context::None, "CONINFO INF X", Syn("CONINFO", "INF")},
      {Context::None, "FIGINFO INF", Found({"Parsed_FIGINFO_INF"})},
      {Context::None, "FIGINFO DEF 255 1", Found({"Parsed_FIGINFO_DEF PMaxNum=255 PUsedNum=1"})},
      {Context::None, "FIGINFO DEF N 1", Syn("FIGINFO", "DEF")},
      {Context::None, "CONNAME INF", Found({"Parsed_CONNAME_INF"})},
      {Context::None, "CONNAME ERR NREC", Found({"Parsed_CONNAME_ERR PCause=\"NREC\""})},
      {Context::None, "CONNAME ERR NRECX", Sem("CONNAME", "ERR")},
      {Context::None, "CONNAME DEF x", Syn("CONNAME", "DEF")},
      {Context::None, "CONNAME DEF 256", Sem("CONNAME", "DEF")},
      {Context::None, "CONNAME REC CFG1", Prt("CONNAME", "REC")},
      {Context::ConfigName, "CONNAME REC CFG1", Found({"Parsed_CONNAME_REC PName=\"CFG1\""})},
      {Context::ConfigName, "CONNAME REC " + k17, Sem("CONNAME", "REC")},
      {Context::None, "FIGNAME INF", Found({"Parsed_FIGNAME_INF"})},
      {Context::None, "FIGNAME ERR NREC", Found({"Parsed_FIGNAME_ERR PCause=\"NREC\""})},
      {Context::None, "FIGNAME ERR GRID", Sem("FIGNAME", "ERR")},
      {Context::FigName, "FIGNAME REC F1", Found({"Parsed_FIGNAME_REC PName=\"F1\""})},
      {Context::FigName, "FIGNAME REC", Syn("FIGNAME", "REC")},
      {Context::None, "COUNTER DEF 01:100 10:20:30:400 02:005",
       Found({"Parsed_COUNTER_DEF PCIFcount=350 PUTC=37230400 PDFCT=505"})},
      {Context::None, "COUNTER DEF 99:999 99:99:99:999 99:999",
       Found({"Parsed_COUNTER_DEF PCIFcount=25749 PUTC=362439999 PDFCT=25749"})},
      {Context::None, "COUNTER DEF 01:100 10:20:30 02:005", Sem("COUNTER", "DEF")},
      {Context::None, "COUNTER DEF 01:100 10:20:30:4000 02:005", Sem("COUNTER", "DEF")},
      {Context::None, "COUNTER DEF 01:100 10:20:30:400", Syn("COUNTER", "DEF")},
      {Context::None, "COUNTER INF", Ukn("COUNTER", "INF")},
  });
}

// A PRERROR is a report from the other side and is itself parsed with success, so it raises
// Parsed_PRERROR events and not Parse_Error ones. The words it quotes need not name a known type,
// and they may be shorter than a real one: RCON ER passes. Only more than seven or three
// characters are refused.
TEST_F(MessageTest, SupervisionMessages) {
  // STERROR fixes the number of digits: three for the stream, so 1A is refused although it is a
  // good number, and one for the second field, so 33 is refused. Words that are no numbers, such
  // as XYZ or x, are syntax errors instead. In the accepted row 1A2 is 418, the letter E is
  // reported as its code 69, and 04:010 is 4 * 250 + 10 = 1010.
  Check({
      {Context::None, "PRERROR GBG", Found({"Parsed_PRERROR_GBG"})},
      {Context::None, "PRERROR GBG X", Syn("PRERROR", "GBG")},
      {Context::None, "PRERROR UKN XXXXXXX DEF", Found({"Parsed_PRERROR_UKN PCmd=\"XXXXXXX\" Ext=\"DEF\""})},
      {Context::None, "PRERROR SYN SUBCHAN DEF", Found({"Parsed_PRERROR_SYN PCmd=\"SUBCHAN\" Ext=\"DEF\""})},
      {Context::None, "PRERROR SEM RCON ER", Found({"Parsed_PRERROR_SEM PCmd=\"RCON\" Ext=\"ER\""})},
      {Context::None, "PRERROR PRT CONFDEF END", Found({"Parsed_PRERROR_PRT PCmd=\"CONFDEF\" Ext=\"END\""})},
      {Context::None, "PRERROR SYN SUBCHANX DEF", Sem("PRERROR", "SYN")},
      {Context::None, "PRERROR SYN SUBCHAN DEFX", Sem("PRERROR", "SYN")},
      {Context::None, "PRERROR SYN SUBCHAN", Syn("PRERROR", "SYN")},
      {Context::None, "PRERROR DEF", Ukn("PRERROR", "DEF")},
      {Context::None, "ALARMST DEF ALARM 01:02:03", Found({"Parsed_ALARMST_DEF PState=\"ALARM\" PUTC=3723"})},
      {Context::None, "ALARMST DEF ALAR 01:02:03", Sem("ALARMST", "DEF")},
      {Context::None, "ALARMST DEF ALARM 01-02-03", Sem("ALARMST", "DEF")},
      {Context::None, "ALARMST DEF ALARM", Syn("ALARMST", "DEF")},
      {Context::None, "ALARMST INF", Ukn("ALARMST", "INF")},
      {Context::None, "STERROR DEF 1A2 3 E 04:010",
       Found({"Parsed_STERROR_DEF PSTID=418 PTID=3 PErrType=69 PDFCT=1010"})},
      {Context::None, "STERROR DEF 1A 3 E 04:010", Sem("STERROR", "DEF")},
      {Context::None, "STERROR DEF 1A2 33 E 04:010", Sem("STERROR", "DEF")},
      {Context::None, "STERROR DEF 1A2 3 E 04:1000", Sem("STERROR", "DEF")},
      {Context::None, "STERROR DEF XYZ 3 E 04:010", Syn("STERROR", "DEF")},
      {Context::None, "STERROR DEF 1A2 x E 04:010", Syn("STERROR", "DEF")},
      {Context::None, "STERROR DEF 1A2 3 E", Syn("STERROR", "DEF")},
      {Context::None, "STERROR INF", Ukn("STERROR", "INF")},
  });
}

}  // namespace
}  // namespace vyd::sti::testing
