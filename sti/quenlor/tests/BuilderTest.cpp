// The builders: the text of every message byte for byte, and the round trip of the texts
// that the parser reads back.
#include <functional>
#include <string>
#include <vector>

#include "sti/quenlor/tests/ParserFixture.h"

namespace vyd::sti::testing {
namespace {

using Build = std::function<HRESULT(CQuenlor&, std::string*)>;
// Wraps one builder call in a function that can be run later with another out pointer. The m
// written in the rows is the parameter of this lambda, so B(Create_RCONFIG_INF(m)) becomes a
// function returning q.Create_RCONFIG_INF(m). The lambda captures nothing, so its arguments cannot
// use local variables of Rows. The row that needs the two local arrays spells out its own lambda
// for that reason.
#define B(call) [](CQuenlor& q, std::string* m) { return q.call; }

// Tells the first test below what to do with a text after comparing it. Block rows are not run
// alone because a lone DEF would leave a block open and fail the idle check at the end of the
// loop. For None rows the comparison of the text is the whole test.
enum class Back {
  Event,    // parses back (alone or in its block) to the events given
  Request,  // a request that only the ensemble provider reads: ERR_UNKNOWN
  Block,    // opens or closes a block: read back in the block tests below
  None,     // a text the parser refuses (arguments outside the message language)
};

// One builder call with its arguments, the exact text it must write and what the parser makes of
// that text. The last two members have defaults, so Request, Block and None rows can stop after
// the third.
struct Row {
  Build build;
  // Compared byte for byte, so field widths count. PRERROR pads or cuts its two words to 7 and 3
  // characters: "RCON" and "AC" gain blanks, "CONFDEFX" and "ENDX" lose their last letter. The
  // FIGBLCK mask has two digits for types 1, 3 and 5, eight for type 0, sixteen for type 6 with
  // the high word first, and none for type 2, which leaves a blank before the ";". For type 0 a
  // high word of 5 is not written and reads back as 0.
  std::string text;
  Back back;
  // The block a record has to stand in to be read. FIGFILE REC, for one, is a protocol failure
  // outside a FIGFILE block. None means that the text is parsed on its own.
  Context context = Context::None;
  // Events of the message itself, without those of the block around it. SERVICE rows list one more
  // event for each component pair.
  Lines events = {};
};

// Both the writing test and the null pointer test walk this list, so a builder added here is
// covered by both. The order of the rows carries no meaning, since each one is checked to leave
// the parser idle. Values are chosen at the edges of their fields, such as 255, 65535 and
// 0xFFFFFFFF, to show how each is printed and what it reads back to.
std::vector<Row> Rows() {
  // Captured by value in the row that uses it, because the function object outlives this call. The
  // 255 is written as N and read back as 255, while the 3 is written as a plain number.
  const std::vector<uint8_t> scids = {255, 3};
  // Paired with scids by position, and written as pairs after the count: 255 with 1 and 3 with 2
  // give "2 N 1 3 2". The element type must be int16_t, as the service builders refuse component
  // ids of another width.
  const std::vector<int16_t> cmps = {1, 2};
  // The RCONFIG times are seconds of the day and a count with 250 steps to the unit: 3723 is
  // 01:02:03, and 1234 is 4 * 250 + 234, written 04:234. In the row with the cut values 300 hours
  // become 300 - 256 = 44, and 70000 / 250 = 280 becomes 24. In the packet component rows PDG is
  // the top bit of the type number, so type 5 with PDG 1 is written as 128 + 5 = 133 and read back
  // as 5 and 1.
  return {
      // IQuenlorAction
      {B(Create_RCONFIG_REQ("CFG1", 3723, 1234, m)), "RCONFIG REQ CFG1 01:02:03 04:234;", Back::Request},
      {B(Create_RCONFIG_REQ("C", 86399, 0, m)), "RCONFIG REQ C 23:59:59 00:000;", Back::Request},
      // Every printed value is cut to 8 bits.
      {B(Create_RCONFIG_REQ("C", 300 * 3600, 70000, m)), "RCONFIG REQ C 44:00:00 24:000;", Back::Request},
      {B(Create_RCONFIG_INF(m)), "RCONFIG INF;", Back::Request},
      {B(Create_RCONFIG_CAN(m)), "RCONFIG CAN;", Back::Request},
      // IQuenlorConfig
      {B(Create_CONFDEF_INF("CFG1", m)), "CONFDEF INF CFG1;", Back::Event, Context::None,
       {"Parsed_CONFDEF_INF PName=\"CFG1\""}},
      {B(Create_CONFDEF_DEL("CFG1", m)), "CONFDEF DEL CFG1;", Back::Event, Context::None,
       {"Parsed_CONFDEF_DEL PName=\"CFG1\""}},
      {B(Create_CONFDEF_ERR("CFG1", "NOSPACE", m)), "CONFDEF ERR CFG1 NOSPACE;", Back::Event,
       Context::None, {"Parsed_CONFDEF_ERR PName=\"CFG1\" PCause=\"NOSPACE\""}},
      {B(Create_CONFDEF_DEF("CFG1", 2, 1, 1, 1, 1, m)), "CONFDEF DEF CFG1 2 1 1 1 1;", Back::Block},
      {B(Create_Channel_DEF(1, 2, 3, 400, m)), "SUBCHAN DEF 1 L 2 3 400;", Back::Event,
       Context::SubChannel, {"Parsed_Channel_DEF PSubChId=1 POption=2 PProtection=3 PSize=400"}},
      {B(Create_Channel_DEF(255, 255, 255, 65535, m)), "SUBCHAN DEF 255 L 255 255 65535;",
       Back::Event, Context::SubChannel,
       {"Parsed_Channel_DEF PSubChId=255 POption=255 PProtection=255 PSize=65535"}},
      {B(Create_TableChannel_DEF(63, 1, 20, m)), "SUBCHAN DEF 63 S 1 20;", Back::Event,
       Context::SubChannel, {"Parsed_TableChannel_DEF PSubChId=63 PTable=1 PIndex=20"}},
      {B(Create_SUBStream_DEF(0x1A, 5, m)), "USESTRM DEF 1A SUB 5;", Back::Event, Context::Stream,
       {"Parsed_SUBStream_DEF PSTID=26 PSubChId=5"}},
      {B(Create_FIGStream_DEF(0xFFFF, 16000, 8000, m)), "USESTRM DEF FFFF FIG 16000 8000;",
       Back::Event, Context::Stream, {"Parsed_FIGStream_DEF PSTID=65535 PBPSmax=16000 PBPSave=8000"}},
      // "%d" of a 32-bit field is signed; it reads back to the same bits.
      {B(Create_FIGStream_DEF(1, 0xFFFFFFFF, 0x80000000, m)), "USESTRM DEF 1 FIG -1 -2147483648;",
       Back::Event, Context::Stream,
       {"Parsed_FIGStream_DEF PSTID=1 PBPSmax=4294967295 PBPSave=2147483648"}},
      {B(Create_FIBStream_DEF(2, 1, 2, m)), "USESTRM DEF 2 FIB 1 2;", Back::Event, Context::Stream,
       {"Parsed_FIBStream_DEF PSTID=2 PBPSmax=1 PBPSave=2"}},
      {B(Create_PMCStream_DEF(3, 100, 50, 96, 'A', 2, m)), "USESTRM DEF 3 PMC 100 50 96 A 2;",
       Back::Event, Context::Stream,
       {"Parsed_PMCStream_DEF PSTID=3 PBPSmax=100 PBPSave=50 PPLen=96 PPType=65 PPLevel=2"}},
      {B(Create_AComponent_DEF(3, 0x1A, 5, 0, 0xFFFFFFFF, m)), "CMPNENT DEF 3 A 1A 5 0 N;",
       Back::Event, Context::Component,
       {"Parsed_AComponent_DEF PCmpId=3 PSTID=26 PSubChId=5 PASCTy=0 PSCCA=4294967295"}},
      {B(Create_AComponent_DEF(3, 0x1A, 5, 0, 0, m)), "CMPNENT DEF 3 A 1A 5 0 0;", Back::Event,
       Context::Component, {"Parsed_AComponent_DEF PCmpId=3 PSTID=26 PSubChId=5 PASCTy=0 PSCCA=0"}},
      {B(Create_SComponent_DEF(4, 0x1A, 5, 2, 0xFFFF, 0x12, m)), "CMPNENT DEF 4 S 1A 5 2 N 12;",
       Back::Event, Context::Component,
       {"Parsed_SComponent_DEF PCmpId=4 PSTID=26 PSubChId=5 PDSCTy=2 PExtDSCTy=65535 PSCCA=18"}},
      {B(Create_PComponent_DEF(5, 0x1A, 5, 5, 0xFFFF, 0xFFFFFFFF, 1000, 7, 1, m)),
       "CMPNENT DEF 5 P 1A 5 133 N N 3E8 7;", Back::Event, Context::Component,
       {"Parsed_PComponent_DEF PCmpId=5 PSTID=26 PSubChId=5 PDSCTy=5 PExtDSCTy=65535 "
        "PSCCA=4294967295 PSCId=1000 PPA=7 PDG=1"}},
      {B(Create_PComponent_DEF(5, 0x1A, 5, 5, 0x100, 0xFFFFFFFE, 1000, 7, 0, m)),
       "CMPNENT DEF 5 P 1A 5 5 100 FFFFFFFE 3E8 7;", Back::Event, Context::Component,
       {"Parsed_PComponent_DEF PCmpId=5 PSTID=26 PSubChId=5 PDSCTy=5 PExtDSCTy=256 "
        "PSCCA=4294967294 PSCId=1000 PPA=7 PDG=0"}},
      {B(Create_FComponent_DEF(6, 0x1A, 7, 2, 0x100, 0, m)), "CMPNENT DEF 6 F 1A 7 2 100 0;",
       Back::Event, Context::Component,
       {"Parsed_FComponent_DEF PCmpId=6 PSTID=26 PFIDCId=7 PDSCTy=2 PExtDSCTy=256 PSCCA=0"}},
      {B(Create_EComponent_DEF(65535, 0x4001, 9, m)), "CMPNENT DEF 65535 E 4001 9;", Back::Event,
       Context::Component, {"Parsed_EComponent_DEF PCmpId=65535 PSPID=16385 PExtCmpId=9"}},
      {[=](CQuenlor& q, std::string* m) { return q.Create_PService_DEF(0x1A2, 0, 1, 2, scids, cmps, m); },
       "SERVICE DEF 01A2 0 1 2 N 1 3 2;", Back::Event, Context::Service,
       {"Parsed_PService_DEF PSId=418 PLocal=0 PCAId=1",
        "Parsed_ServiceComponent PSId=418 PSCIdS=255 PCmpId=1",
        "Parsed_ServiceComponent PSId=418 PSCIdS=3 PCmpId=2"}},
      {[](CQuenlor& q, std::string* m) {
         // The same id 0x1A2 as in the row above, but written with eight hexadecimal digits
         // instead of four. The width has to stay fixed: 01A2 reads back as a PService event and
         // 000001A2 as a DService event, both with the id 418.
         return q.Create_DService_DEF(0x1A2, 1, 0, 1, std::vector<uint8_t>{0},
                                      std::vector<int16_t>{5}, m);
       },
       "SERVICE DEF 000001A2 1 0 1 0 5;", Back::Event, Context::Service,
       {"Parsed_DService_DEF PSId=418 PLocal=1 PCAId=0",
        "Parsed_ServiceComponent PSId=418 PSCIdS=0 PCmpId=5"}},
      {[](CQuenlor& q, std::string* m) {
         // With a component count of 0, two empty arrays of the right element types are accepted.
         // The text ends after the count, and a single event comes back.
         return q.Create_DService_DEF(0xE01A2B3C, 0, 0, 0, std::vector<uint8_t>{},
                                      std::vector<int16_t>{}, m);
       },
       "SERVICE DEF E01A2B3C 0 0 0;", Back::Event, Context::Service,
       {"Parsed_DService_DEF PSId=3759811388 PLocal=0 PCAId=0"}},
      // More elements than PNComp: only PNComp are written.
      {[](CQuenlor& q, std::string* m) {
         // The count is 1, so the pair 8 and 9 is left out. The component id -1 is printed with
         // its sign and reads back as 65535, the same 16 bits without a sign.
         return q.Create_PService_DEF(0xFFFF, 255, 255, 1, std::vector<uint8_t>{7, 8},
                                      std::vector<int16_t>{-1, 9}, m);
       },
       "SERVICE DEF FFFF 255 255 1 7 -1;", Back::Event, Context::Service,
       {"Parsed_PService_DEF PSId=65535 PLocal=255 PCAId=255",
        "Parsed_ServiceComponent PSId=65535 PSCIdS=7 PCmpId=65535"}},
      {B(Create_USEFIGFile_DEF("FIG1", m)), "USEFIGF DEF FIG1;", Back::Event, Context::FigFileUse,
       {"Parsed_UseFIGFile_DEF PName=\"FIG1\""}},
      {B(Create_CONFDEF_END(m)), "CONFDEF END;", Back::Block},
      // IQuenlorFigFile
      {B(Create_FIGFILE_INF("F1", m)), "FIGFILE INF F1;", Back::Event, Context::None,
       {"Parsed_FIGFILE_INF PName=\"F1\""}},
      {B(Create_FIGFILE_DEL("F1", m)), "FIGFILE DEL F1;", Back::Event, Context::None,
       {"Parsed_FIGFILE_DEL PName=\"F1\""}},
      {B(Create_FIGFILE_SEL("F1", m)), "FIGFILE SEL F1;", Back::Request},
      {B(Create_FIGFILE_DES("F1", m)), "FIGFILE DES F1;", Back::Request},
      {B(Create_FIGFILE_ERR("F1", "FIGCAP", m)), "FIGFILE ERR F1 FIGCAP;", Back::Event,
       Context::None, {"Parsed_FIGFILE_ERR PName=\"F1\" PCause=\"FIGCAP\""}},
      {B(Create_FIGFILE_DEF("F1", 2, m)), "FIGFILE DEF F1 2;", Back::Block},
      {B(Create_FIGFILE_REC("00112233", m)), "FIGFILE REC 00112233;", Back::Event,
       Context::FigFile, {"Parsed_FIGFILE_REC PData=\"00112233\""}},
      {B(Create_FIGFILE_END(m)), "FIGFILE END;", Back::Block},
      // IQuenlorFibGrid
      {B(Create_FIBGRID_INF(m)), "FIBGRID INF;", Back::Request},
      {B(Create_FIBGRID_ERR("GRID", m)), "FIBGRID ERR GRID;", Back::Event, Context::None,
       {"Parsed_FIBGRID_ERR PCause=\"GRID\""}},
      // IQuenlorRessource
      {B(Create_RESOURC_INF(m)), "RESOURC INF;", Back::Request},
      {B(Create_RESOURC_ERR("NRECORD", m)), "RESOURC ERR NRECORD;", Back::Request},
      {B(Create_RESOURC_DEF(3, m)), "RESOURC DEF 3;", Back::Block},
      {B(Create_RESOURC_END(m)), "RESOURC END;", Back::Block},
      {B(Create_CHANCAP_DEF_MSC(864, m)), "CHANCAP DEF MSC 864;", Back::Event, Context::Profile,
       {"Parsed_CHANCAP_MSC PCapUnit=864"}},
      {B(Create_CHANCAP_DEF_FIC(65535, m)), "CHANCAP DEF FIC 65535;", Back::Event, Context::Profile,
       {"Parsed_CHANCAP_FIC PBPSmax=65535"}},
      {B(Create_STLIMIT_SUB(4, 384000, m)), "STLIMIT DEF SUB 4 384000;", Back::Event,
       Context::Profile, {"Parsed_STLIMIT_SUB PNSUBSt=4 BPSmax=384000"}},
      {B(Create_STLIMIT_FIB(1, 100, 200, m)), "STLIMIT DEF FIB 1 100 200;", Back::Event,
       Context::Profile, {"Parsed_STLIMIT_FIB PNFIBSt=1 BPSave=100 BPSmax=200"}},
      {B(Create_STLIMIT_FIG(2, 0xFFFFFFFF, 5, m)), "STLIMIT DEF FIG 2 -1 5;", Back::Event,
       Context::Profile, {"Parsed_STLIMIT_FIG PNFIGSt=2 BPSave=4294967295 BPSmax=5"}},
      {B(Create_STLIMIT_PMC(255, 1, 2, m)), "STLIMIT DEF PMC 255 1 2;", Back::Event,
       Context::Profile, {"Parsed_STLIMIT_PMC PNPMCSt=255 BPSave=1 BPSmax=2"}},
      {B(Create_IDALLOC_SUB(0, 0x3F, m)), "IDALLOC DEF SUB 0 3F;", Back::Event, Context::Profile,
       {"Parsed_IDALLOC_SUB PSubIdLo=0 PSubIdHi=63"}},
      {B(Create_IDALLOC_DS(0, 0xFFFFFFFF, m)), "IDALLOC DEF DS 0 FFFFFFFF;", Back::Event,
       Context::Profile, {"Parsed_IDALLOC_DS PDSIdLo=0 PDSIdHi=4294967295"}},
      {B(Create_IDALLOC_PS(0xC000, 0xCFFF, m)), "IDALLOC DEF PS C000 CFFF;", Back::Event,
       Context::Profile, {"Parsed_IDALLOC_PS PPSIdLo=49152 PPSIdHi=53247"}},
      {B(Create_IDALLOC_SC(1, 0xFFFF, m)), "IDALLOC DEF SC 1 FFFF;", Back::Event, Context::Profile,
       {"Parsed_IDALLOC_SC PSCIdLo=1 PSCIdHi=65535"}},
      {B(Create_IDALLOC_FIDC(1, 3, m)), "IDALLOC DEF FIDC 1 3;", Back::Event, Context::Profile,
       {"Parsed_IDALLOC_FIDC PFIDCIdLo=1 PFIDCIdHi=3"}},
      {B(Create_IDALLOC_LIH(0x10, 0x20, m)), "IDALLOC DEF LIH 10 20;", Back::Event,
       Context::Profile, {"Parsed_IDALLOC_LIH PLSNLo=16 PLSNHi=32"}},
      {B(Create_IDALLOC_LIS(0x10, 0x20, m)), "IDALLOC DEF LIS 10 20;", Back::Event,
       Context::Profile, {"Parsed_IDALLOC_LIS PLSNLo=16 PLSNHi=32"}},
      {B(Create_IDALLOC_LNH(0x10, 0x20, m)), "IDALLOC DEF LNH 10 20;", Back::Event,
       Context::Profile, {"Parsed_IDALLOC_LNH PLSNLo=16 PLSNHi=32"}},
      {B(Create_IDALLOC_LNS(0xFFF, 0xFFFF, m)), "IDALLOC DEF LNS FFF FFFF;", Back::Event,
       Context::Profile, {"Parsed_IDALLOC_LNS PLSNLo=4095 PLSNHi=65535"}},
      {B(Create_IDLIMIT_SUB(8, m)), "IDLIMIT DEF SUB 8;", Back::Event, Context::Profile,
       {"Parsed_IDLIMIT_SUB PNSub=8"}},
      {B(Create_IDLIMIT_DS(300, m)), "IDLIMIT DEF DS 300;", Back::Event, Context::Profile,
       {"Parsed_IDLIMIT_DS PNDS=300"}},
      {B(Create_IDLIMIT_PS(301, m)), "IDLIMIT DEF PS 301;", Back::Event, Context::Profile,
       {"Parsed_IDLIMIT_PS PNPS=301"}},
      {B(Create_IDLIMIT_SC(65535, m)), "IDLIMIT DEF SC 65535;", Back::Event, Context::Profile,
       {"Parsed_IDLIMIT_SC PNSC=65535"}},
      {B(Create_IDLIMIT_SCS(4, m)), "IDLIMIT DEF SCS 4;", Back::Event, Context::Profile,
       {"Parsed_IDLIMIT_SCS PNSCS=4"}},
      {B(Create_IDLIMIT_FIDC(255, m)), "IDLIMIT DEF FIDC 255;", Back::Event, Context::Profile,
       {"Parsed_IDLIMIT_FIDC PNFIDC=255"}},
      {B(Create_PACKCON_DEF(96, 'A', 2, 5, 0x3FF, m)), "PACKCON DEF 96 A 2 5 3FF;", Back::Event,
       Context::Profile, {"Parsed_PACKCON_DEF PLen=96 PType=65 PLevel=2 PSubChId=5 PPA=1023"}},
      // The mask word by FIG type.
      {B(Create_FIGBLCK_DEF(1, 0, 0x3F, m)), "FIGBLCK DEF 1 3F;", Back::Event, Context::Profile,
       {"Parsed_FIGBLCK_DEF PFIGType=1 PFIGExtHigh=0 PFIGExtLow=63"}},
      {B(Create_FIGBLCK_DEF(5, 0, 7, m)), "FIGBLCK DEF 5 07;", Back::Event, Context::Profile,
       {"Parsed_FIGBLCK_DEF PFIGType=5 PFIGExtHigh=0 PFIGExtLow=7"}},
      {B(Create_FIGBLCK_DEF(0, 0, 0x3F, m)), "FIGBLCK DEF 0 0000003F;", Back::Event,
       Context::Profile, {"Parsed_FIGBLCK_DEF PFIGType=0 PFIGExtHigh=0 PFIGExtLow=63"}},
      {B(Create_FIGBLCK_DEF(0, 5, 1, m)), "FIGBLCK DEF 0 00000001;", Back::Event, Context::Profile,
       {"Parsed_FIGBLCK_DEF PFIGType=0 PFIGExtHigh=0 PFIGExtLow=1"}},
      {B(Create_FIGBLCK_DEF(6, 1, 0, m)), "FIGBLCK DEF 6 0000000100000000;", Back::Event,
       Context::Profile, {"Parsed_FIGBLCK_DEF PFIGType=6 PFIGExtHigh=1 PFIGExtLow=0"}},
      {B(Create_FIGBLCK_DEF(6, 0xFFFFFFFF, 0xFFFFFFFF, m)), "FIGBLCK DEF 6 FFFFFFFFFFFFFFFF;",
       Back::Event, Context::Profile,
       {"Parsed_FIGBLCK_DEF PFIGType=6 PFIGExtHigh=4294967295 PFIGExtLow=4294967295"}},
      {B(Create_FIGBLCK_DEF(3, 0, 0xAB, m)), "FIGBLCK DEF 3 AB;", Back::Event, Context::Profile,
       {"Parsed_FIGBLCK_DEF PFIGType=3 PFIGExtHigh=0 PFIGExtLow=171"}},
      {B(Create_FIGBLCK_DEF(2, 0, 0, m)), "FIGBLCK DEF 2 ;", Back::Event, Context::Profile,
       {"Parsed_FIGBLCK_DEF PFIGType=2 PFIGExtHigh=0 PFIGExtLow=0"}},
      {B(Create_ANNSEND_DEF(0x1F, 0x7FF, m)), "ANNSEND DEF 1F 7FF;", Back::Event, Context::Profile,
       {"Parsed_ANNSEND_DEF PClusterId=31 PAnnType=2047"}},
      // IQuenlorInfo
      {B(Create_CONINFO_INF(m)), "CONINFO INF;", Back::Event, Context::None, {"Parsed_CONINFO_INF"}},
      {B(Create_CONINFO_DEF(20, 3, m)), "CONINFO DEF 20 3;", Back::Event, Context::None,
       {"Parsed_CONINFO_DEF PMaxNum=20 PUsedNum=3"}},
      {B(Create_CONNAME_INF(m)), "CONNAME INF;", Back::Event, Context::None, {"Parsed_CONNAME_INF"}},
      {B(Create_CONNAME_DEF(2, m)), "CONNAME DEF 2;", Back::Block},
      {B(Create_CONNAME_REC("CFG1", m)), "CONNAME REC CFG1;", Back::Event, Context::ConfigName,
       {"Parsed_CONNAME_REC PName=\"CFG1\""}},
      {B(Create_CONNAME_END(m)), "CONNAME END;", Back::Block},
      {B(Create_CONNAME_ERR("NREC", m)), "CONNAME ERR NREC;", Back::Event, Context::None,
       {"Parsed_CONNAME_ERR PCause=\"NREC\""}},
      {B(Create_FIGINFO_INF(m)), "FIGINFO INF;", Back::Event, Context::None, {"Parsed_FIGINFO_INF"}},
      {B(Create_FIGINFO_DEF(255, 1, m)), "FIGINFO DEF 255 1;", Back::Event, Context::None,
       {"Parsed_FIGINFO_DEF PMaxNum=255 PUsedNum=1"}},
      {B(Create_FIGNAME_INF(m)), "FIGNAME INF;", Back::Event, Context::None, {"Parsed_FIGNAME_INF"}},
      {B(Create_FIGNAME_DEF(1, m)), "FIGNAME DEF 1;", Back::Block},
      {B(Create_FIGNAME_REC("F1", m)), "FIGNAME REC F1;", Back::Event, Context::FigName,
       {"Parsed_FIGNAME_REC PName=\"F1\""}},
      {B(Create_FIGNAME_END(m)), "FIGNAME END;", Back::Block},
      {B(Create_FIGNAME_ERR("NREC", m)), "FIGNAME ERR NREC;", Back::Event, Context::None,
       {"Parsed_FIGNAME_ERR PCause=\"NREC\""}},
      {B(Create_COUNTER_REQ(m)), "COUNTER INF;", Back::Request},
      // IQuenlorSupervision
      {B(Create_PRERROR_GBG(m)), "PRERROR GBG;", Back::Event, Context::None, {"Parsed_PRERROR_GBG"}},
      {B(Create_PRERROR_SYN("SUBCHAN", "DEF", m)), "PRERROR SYN SUBCHAN DEF;", Back::Event,
       Context::None, {"Parsed_PRERROR_SYN PCmd=\"SUBCHAN\" Ext=\"DEF\""}},
      {B(Create_PRERROR_UKN("RCON", "AC", m)), "PRERROR UKN RCON    AC ;", Back::Event,
       Context::None, {"Parsed_PRERROR_UKN PCmd=\"RCON\" Ext=\"AC\""}},
      {B(Create_PRERROR_SEM("CONFDEFX", "ENDX", m)), "PRERROR SEM CONFDEF END;", Back::Event,
       Context::None, {"Parsed_PRERROR_SEM PCmd=\"CONFDEF\" Ext=\"END\""}},
      {B(Create_PRERROR_PRT("FIGFILE", "REC", m)), "PRERROR PRT FIGFILE REC;", Back::Event,
       Context::None, {"Parsed_PRERROR_PRT PCmd=\"FIGFILE\" Ext=\"REC\""}},
      {B(Create_ALARMST_INF(m)), "ALARMST INF;", Back::Request},
      {B(Create_STERROR_INF(m)), "STERROR INF;", Back::Request},
      // Texts are C texts: they end at a zero character, as does a "%c" field of 0.
      {B(Create_CONFDEF_INF(std::string_view("AB\0CD", 5), m)), "CONFDEF INF AB;", Back::Event,
       Context::None, {"Parsed_CONFDEF_INF PName=\"AB\""}},
      {B(Create_PACKCON_DEF(96, 0, 2, 5, 0x3FF, m)), "PACKCON DEF 96 ;", Back::None},
      // No lengths are checked: a name too long for the parser is written as it is.
      {B(Create_CONFDEF_INF("ABCDEFGHIJKLMNOPQ", m)), "CONFDEF INF ABCDEFGHIJKLMNOPQ;", Back::None},
  };
}

// Adds nothing to the fixture but the name of the suite. The parser, Run and RunIn come from
// ParserTest.
class BuilderTest : public ParserTest {};

TEST_F(BuilderTest, EveryBuilderWritesItsMessageAndTheParserReadsItBack) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.text);
    // A start value that no builder writes: a builder that appended to the string, or left it
    // alone, would fail the comparison below.
    std::string text = "untouched";
    // Stops at the first builder that fails, because its text would be of no use to the checks
    // that follow.
    ASSERT_EQ(row.build(parser, &text), platform::S_OK);
    EXPECT_EQ(text, row.text);
    switch (row.back) {
      case Back::Event:
        // The context puts a record into a block of the right family, and the events compared are
        // those of the record. The idle check after the switch then shows that nothing of that
        // block is left open.
        EXPECT_EQ(RunIn(row.context, text), Found(row.events));
        break;
      // The braces are needed: without them the jump to the later case labels would pass the
      // initialization of the two strings, which does not compile.
      case Back::Request: {
        const std::string type = text.substr(0, 7);
        // The action is the three characters after the seven of the type and one blank: "RCONFIG
        // REQ CFG1 ..." gives "RCONFIG" and "REQ". Both must come back in the error for an unknown
        // message, which shows that the parser cut the text properly before refusing it.
        const std::string action = text.substr(8, 3);
        EXPECT_EQ(Run(text), Ukn(type.c_str(), action.c_str()));
        break;
      }
      case Back::Block:
      case Back::None:
        break;
    }
    // Holds for each kind of row: Event and Request rows must not leave a block open, and Block
    // and None rows were not given to the parser.
    EXPECT_TRUE(parser.PendingBlock().empty());
  }
}

TEST_F(BuilderTest, EveryBuilderRefusesANullOut) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.text);
    // The arguments are the same as in the test above, where they succeed, so the null pointer is
    // the sole reason for the refusal. Rows whose text the parser would not read are included, as
    // the text plays no part here.
    EXPECT_EQ(row.build(parser, nullptr), platform::E_POINTER);
  }
}

// Whole blocks written with the builders, one line each as the configuration server and
// the profile object write them, parse back to their records.
TEST_F(BuilderTest, BlocksWrittenByTheBuildersParseBack) {
  std::string block;
  // The ASSERT leaves this lambda, not the test. After a failed builder the line is missing from
  // the block, and the comparison of the whole text further down then ends the test.
  const auto add = [&](HRESULT hr, const std::string& line) {
    ASSERT_EQ(hr, platform::S_OK);
    // A builder ends its text with ";" and no line feed. Adding one here gives the form the parser
    // uses for the whole-block event, so the same text can be expected there.
    block += line + "\n";
  };
  // Reused for each line. In the calls below the builder writes m and add reads it within one
  // argument list. That works in either order of evaluation because add takes the line by
  // reference. Taken by value, m could be copied before the builder has filled it.
  std::string m;
  CQuenlor& q = parser;
  // The counts 2 4 5 2 1 must match the lines that follow: two channels, four streams, five
  // components, two services and one FIG file. The groups must also keep this order, since the END
  // checks them one after the other. A line added below needs its count raised here, and its text
  // and event in the lists further down.
  add(q.Create_CONFDEF_DEF("RT", 2, 4, 5, 2, 1, &m), m);
  add(q.Create_Channel_DEF(1, 2, 3, 400, &m), m);
  add(q.Create_TableChannel_DEF(2, 1, 20, &m), m);
  add(q.Create_SUBStream_DEF(0x10, 1, &m), m);
  add(q.Create_FIGStream_DEF(0x11, 16000, 8000, &m), m);
  add(q.Create_FIBStream_DEF(0x12, 1, 2, &m), m);
  add(q.Create_PMCStream_DEF(0x13, 100, 50, 96, 'B', 2, &m), m);
  add(q.Create_AComponent_DEF(1, 0x10, 1, 0, 0xFFFFFFFF, &m), m);
  add(q.Create_SComponent_DEF(2, 0x10, 1, 3, 0xFFFF, 5, &m), m);
  // The most involved line: the stream id 0x13 is printed in hexadecimal, type 5 with PDG 1
  // becomes 133, the second 0xFFFFFFFF becomes N, and 1000 is written as 3E8. It reads back as
  // PSTID=19, PDSCTy=5, PDG=1 and PSCId=1000.
  add(q.Create_PComponent_DEF(3, 0x13, 9, 5, 0x20, 0xFFFFFFFF, 1000, 7, 1, &m), m);
  add(q.Create_FComponent_DEF(4, 0x11, 7, 2, 0xFFFF, 0, &m), m);
  add(q.Create_EComponent_DEF(5, 0x4001, 9, &m), m);
  // The id 0xC221 has four digits and reads back as 49697. The pairs are 0 with 1 and 255 with 2,
  // written "0 1 N 2".
  add(q.Create_PService_DEF(0xC221, 0, 0, 2, std::vector<uint8_t>{0, 255},
                            std::vector<int16_t>{1, 2}, &m), m);
  // The id 0xE0C22101 has eight digits and reads back as 3770818817. Both services are counted
  // together in the DEF, whichever builder wrote them.
  add(q.Create_DService_DEF(0xE0C22101, 1, 0, 1, std::vector<uint8_t>{4}, std::vector<int16_t>{3},
                            &m), m);
  add(q.Create_USEFIGFile_DEF("FIG1", &m), m);
  add(q.Create_CONFDEF_END(&m), m);
  // Written out by hand rather than taken from the builders, so that a mistake in a builder cannot
  // also slip into the expectation.
  std::string expectedBlock;
  for (const auto& line : {"CONFDEF DEF RT 2 4 5 2 1;", "SUBCHAN DEF 1 L 2 3 400;",
                           "SUBCHAN DEF 2 S 1 20;", "USESTRM DEF 10 SUB 1;",
                           "USESTRM DEF 11 FIG 16000 8000;", "USESTRM DEF 12 FIB 1 2;",
                           "USESTRM DEF 13 PMC 100 50 96 B 2;", "CMPNENT DEF 1 A 10 1 0 N;",
                           "CMPNENT DEF 2 S 10 1 3 N 5;", "CMPNENT DEF 3 P 13 9 133 20 N 3E8 7;",
                           "CMPNENT DEF 4 F 11 7 2 N 0;", "CMPNENT DEF 5 E 4001 9;",
                           "SERVICE DEF C221 0 0 2 0 1 N 2;", "SERVICE DEF E0C22101 1 0 1 4 3;",
                           "USEFIGF DEF FIG1;", "CONFDEF END;"}) {
    expectedBlock += std::string(line) + "\n";
  }
  // An ASSERT, because the events below are worked out from this text and would mean little for
  // another one.
  ASSERT_EQ(block, expectedBlock);
  // Sixteen messages give twenty events: each has its own, the three component pairs of the two
  // services add one each, and the whole block comes last. Hexadecimal ids come back as decimal
  // numbers, for example stream 10 as PSTID=16.
  EXPECT_EQ(Run(block),
            Found({"Parsed_CONFDEF_DEF PName=\"RT\" PNChan=2 PNStrm=4 PNComp=5 PNServ=2 PNFigf=1",
                   "Parsed_Channel_DEF PSubChId=1 POption=2 PProtection=3 PSize=400",
                   "Parsed_TableChannel_DEF PSubChId=2 PTable=1 PIndex=20",
                   "Parsed_SUBStream_DEF PSTID=16 PSubChId=1",
                   "Parsed_FIGStream_DEF PSTID=17 PBPSmax=16000 PBPSave=8000",
                   "Parsed_FIBStream_DEF PSTID=18 PBPSmax=1 PBPSave=2",
                   "Parsed_PMCStream_DEF PSTID=19 PBPSmax=100 PBPSave=50 PPLen=96 PPType=66 PPLevel=2",
                   "Parsed_AComponent_DEF PCmpId=1 PSTID=16 PSubChId=1 PASCTy=0 PSCCA=4294967295",
                   "Parsed_SComponent_DEF PCmpId=2 PSTID=16 PSubChId=1 PDSCTy=3 PExtDSCTy=65535 PSCCA=5",
                   "Parsed_PComponent_DEF PCmpId=3 PSTID=19 PSubChId=9 PDSCTy=5 PExtDSCTy=32 "
                   "PSCCA=4294967295 PSCId=1000 PPA=7 PDG=1",
                   "Parsed_FComponent_DEF PCmpId=4 PSTID=17 PFIDCId=7 PDSCTy=2 PExtDSCTy=65535 PSCCA=0",
                   "Parsed_EComponent_DEF PCmpId=5 PSPID=16385 PExtCmpId=9",
                   "Parsed_PService_DEF PSId=49697 PLocal=0 PCAId=0",
                   "Parsed_ServiceComponent PSId=49697 PSCIdS=0 PCmpId=1",
                   "Parsed_ServiceComponent PSId=49697 PSCIdS=255 PCmpId=2",
                   "Parsed_DService_DEF PSId=3770818817 PLocal=1 PCAId=0",
                   "Parsed_ServiceComponent PSId=3770818817 PSCIdS=4 PCmpId=3",
                   "Parsed_UseFIGFile_DEF PName=\"FIG1\"", "Parsed_CONFDEF_END",
                   "Parsed_CONFDEF PBlock=" + EventRecorder::Quote(expectedBlock)}));

  // The other blocks: the builders' DEF and END texts open and close them.
  struct Other {
    // Each function takes just the out pointer, with its arguments already fixed. The parser is
    // reached through the captured reference q.
    std::vector<std::function<HRESULT(std::string*)>> lines;
    // One more than the number of lines, as no record here raises a second event: four lines for
    // RESOURC give 5.
    size_t events;  // DEF, records, END, block
  };
  const Other others[] = {
      {{[&](std::string* o) { return q.Create_RESOURC_DEF(2, o); },
        [&](std::string* o) { return q.Create_CHANCAP_DEF_MSC(864, o); },
        [&](std::string* o) { return q.Create_ANNSEND_DEF(1, 2, o); },
        [&](std::string* o) { return q.Create_RESOURC_END(o); }},
       5},
      {{[&](std::string* o) { return q.Create_FIGFILE_DEF("F1", 1, o); },
        [&](std::string* o) { return q.Create_FIGFILE_REC("0011", o); },
        [&](std::string* o) { return q.Create_FIGFILE_END(o); }},
       4},
      {{[&](std::string* o) { return q.Create_CONNAME_DEF(2, o); },
        [&](std::string* o) { return q.Create_CONNAME_REC("A", o); },
        [&](std::string* o) { return q.Create_CONNAME_REC("B", o); },
        [&](std::string* o) { return q.Create_CONNAME_END(o); }},
       5},
      {{[&](std::string* o) { return q.Create_FIGNAME_DEF(0, o); },
        [&](std::string* o) { return q.Create_FIGNAME_END(o); }},
       3},
  };
  for (const auto& other : others) {
    std::string text;
    for (const auto& line : other.lines) {
      // The string m of the first half is used again. Each builder replaces its content, so
      // nothing of the line before gets into the block.
      ASSERT_EQ(line(&m), platform::S_OK);
      text += m + "\n";
    }
    SCOPED_TRACE(text);
    const Outcome o = Run(text);
    EXPECT_EQ(o.result, FOUND);
    // An ASSERT, since the check after it reads the last event and needs the list to be filled.
    ASSERT_EQ(o.events.size(), other.events) << o;
    // The quoted block must start right after the first blank of the event, which makes PBlock its
    // first parameter. In "Parsed_FIGNAME PBlock=..." the blank is at 14 and the match has to be
    // at 15. If the text is not found, npos differs from that position and the check fails.
    EXPECT_EQ(o.events.back().find("PBlock=" + EventRecorder::Quote(text)), o.events.back().find(' ') + 1)
        << o.events.back();
  }
}

TEST_F(BuilderTest, ServiceBuildersRefuseArraysOfTheWrongKindOrLength) {
  // The valid halves of the cases: bytes for the SCIdS and 16-bit integers for the component ids,
  // both as long as the component count of 2 used in the calls. Each row pairs one of them with
  // one bad array, so the refusal can be put down to that array.
  const std::vector<uint8_t> bytes2 = {1, 2};
  const std::vector<int16_t> ids2 = {1, 2};
  struct Case {
    const char* what;
    // A variant, so a row can hold arrays of several element types or none at all, which is
    // std::monostate. The element type has to match exactly: 16-bit SCIdS and 32-bit component ids
    // are refused although their values 1 and 2 would fit.
    ArrayVariant scids;
    ArrayVariant cmpids;
  } cases[] = {
      {"empty SCIdS", std::monostate{}, ids2},
      {"empty component ids", bytes2, std::monostate{}},
      {"SCIdS of 16-bit integers", std::vector<int16_t>{1, 2}, ids2},
      {"component ids of bytes", bytes2, std::vector<uint8_t>{1, 2}},
      {"component ids of 32-bit integers", bytes2, std::vector<int32_t>{1, 2}},
      {"too few SCIdS", std::vector<uint8_t>{1}, ids2},
      {"too few component ids", bytes2, std::vector<int16_t>{1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Runs each row against both service builders, 0 for PService and 1 for DService, which must
    // refuse the same arrays in the same way.
    for (int data = 0; data < 2; ++data) {
      std::string text = "untouched";
      // Cleared before each call, so that the error information read below can come from this call
      // and not from the round before.
      platform::ClearErrorInfo();
      const HRESULT hr = data ? parser.Create_DService_DEF(1, 0, 0, 2, c.scids, c.cmpids, &text)
                              : parser.Create_PService_DEF(1, 0, 0, 2, c.scids, c.cmpids, &text);
      EXPECT_EQ(hr, platform::E_FAIL);
      // A refused call leaves the out string as it was, so a caller never sees the beginning of a
      // message.
      EXPECT_EQ(text, "untouched");
      const auto info = platform::GetErrorInfo();
      // Must stop here if no error information was set, because the next lines read through it.
      ASSERT_TRUE(info);
      EXPECT_EQ(info->description, "Falscher Parameter !");
      EXPECT_EQ(info->source, "Quenlor.Quenlor.1");
    }
  }
  // The same arrays with PNComp within them are accepted.
  std::string text;
  // The arrays may be longer than the component count but not shorter. Here the count is 1, the
  // SCIdS just suffice and the second component id is ignored. The text ends in "1 1 1": the
  // count, then the pair of SCIdS 1 and component 1.
  EXPECT_EQ(parser.Create_PService_DEF(1, 0, 0, 1, std::vector<uint8_t>{1},
                                       std::vector<int16_t>{1, 2}, &text),
            platform::S_OK);
  EXPECT_EQ(text, "SERVICE DEF 0001 0 0 1 1 1;");
}

}  // namespace
}  // namespace vyd::sti::testing
