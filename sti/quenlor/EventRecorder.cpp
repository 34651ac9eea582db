/*
 * Turns parser callbacks into text records held in memory. Attach creates a recorder and
 * subscribes it to eight connection points. From then on each callback hands its event name and
 * labelled arguments to Add, which joins them with spaces and appends the result to lines_. Text
 * arguments go through Quote and numbers are printed in decimal, so a record contains no raw line
 * break from an argument. All the interfaces share the one list, so it keeps the order in which
 * the callbacks ran, across interfaces too. Nothing here takes a lock, so callbacks and readers of
 * the list must not overlap.
 */
#include "sti/quenlor/EventRecorder.h"

#include <cstdio>

namespace vyd::sti {

// Builds the recorder with make_shared because the same shared_ptr is then passed to every Advise
// call, converting each time to the interface that the point expects. Each call makes a new
// recorder with its own list, so attaching twice to one parser gives two separate records. The
// parser is kept as a plain pointer and is not owned.
std::shared_ptr<EventRecorder> EventRecorder::Attach(CQuenlor& parser) {
  auto r = std::make_shared<EventRecorder>();
  r->parser_ = &parser;
  // The index ties a cookie to its connection point, and Detach uses the same numbering. A new
  // interface needs a slot in cookies_, an Advise here and an Unadvise with the same index there.
  r->cookies_[0] = parser.ConnectionPoint<_IQuenlorEvents>().Advise(r);
  r->cookies_[1] = parser.ConnectionPoint<_IQuenlorActionEvents>().Advise(r);
  r->cookies_[2] = parser.ConnectionPoint<_IQuenlorConfigEvents>().Advise(r);
  r->cookies_[3] = parser.ConnectionPoint<_IQuenlorRessourceEvents>().Advise(r);
  r->cookies_[4] = parser.ConnectionPoint<_IQuenlorFigFileEvents>().Advise(r);
  r->cookies_[5] = parser.ConnectionPoint<_IQuenlorFibGridEvents>().Advise(r);
  r->cookies_[6] = parser.ConnectionPoint<_IQuenlorInfoEvents>().Advise(r);
  r->cookies_[7] = parser.ConnectionPoint<_IQuenlorSupervisionEvents>().Advise(r);
  return r;
}

// Gives each cookie back to the connection point that issued it, in the order used by Attach. The
// recorded lines are left alone, so Lines and Take still work afterwards.
void EventRecorder::Detach() {
  // Covers a recorder that was not made by Attach and a second Detach call: in both cases parser_
  // is null and there is nothing to undo.
  if (!parser_) return;
  parser_->ConnectionPoint<_IQuenlorEvents>().Unadvise(cookies_[0]);
  parser_->ConnectionPoint<_IQuenlorActionEvents>().Unadvise(cookies_[1]);
  parser_->ConnectionPoint<_IQuenlorConfigEvents>().Unadvise(cookies_[2]);
  parser_->ConnectionPoint<_IQuenlorRessourceEvents>().Unadvise(cookies_[3]);
  parser_->ConnectionPoint<_IQuenlorFigFileEvents>().Unadvise(cookies_[4]);
  parser_->ConnectionPoint<_IQuenlorFibGridEvents>().Unadvise(cookies_[5]);
  parser_->ConnectionPoint<_IQuenlorInfoEvents>().Unadvise(cookies_[6]);
  parser_->ConnectionPoint<_IQuenlorSupervisionEvents>().Unadvise(cookies_[7]);
  // Clearing the pointer marks the cookies as spent. They keep their old values, so parser_ is the
  // only sign of whether they are still in use.
  parser_ = nullptr;
}

// Hands over the lines since the last Take, or since the start. With no events in between, the
// result is an empty vector. The subscriptions stay in place, so recording goes on into the
// emptied list.
std::vector<std::string> EventRecorder::Take() {
  std::vector<std::string> out;
  // The swap moves the whole buffer without copying strings and leaves lines_ as the fresh empty
  // vector.
  out.swap(lines_);
  return out;
}

// Walks the text byte by byte and writes a quoted form that can be read back without doubt. For
// example, the four bytes a, tab, quote, b become a\t\"b between quotes, eight characters in all.
// An empty text gives just the two quotes. Bytes from 0x80 up pass through unchanged, so
// multi-byte characters are not broken up.
std::string EventRecorder::Quote(std::string_view text) {
  std::string out;
  // Room for the text and its two quotes. Each escape makes the result longer than this, and the
  // string then grows by itself.
  out.reserve(text.size() + 2);
  out += '"';
  for (const char ch : text) {
    // Plain char may be signed, in which case a byte such as 0xC3 would be negative and pass the
    // test for less than 0x20 below. As unsigned char it is 195 and is kept as it is.
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      // The backslash must be escaped because it starts every other escape. Otherwise a text
      // holding a backslash followed by the letter n would look the same as a line feed; now the
      // first gives \\n and the second \n.
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Catches the control characters that have no short form above. Examples: 0x07 gives \x07
        // and 0x7F gives \x7F, while a space (0x20) fails both tests and is copied.
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          // The value is padded to two digits, so an escape is four characters long and, with the
          // terminator, takes five of the eight bytes. The fixed length also shows where it ends:
          // byte 0x01 followed by the letter A is \x01A.
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

// Joins the event name and the arguments in the order given. Values are inserted as they stand, so
// they must already be formatted by Text or Num. The argument list only has to live for the
// duration of the call, since everything is copied into the line.
void EventRecorder::Add(const char* event, std::initializer_list<Arg> args) {
  std::string line(event);
  for (const Arg& a : args) {
    line += ' ';
    line += a.name;
    line += '=';
    line += a.value;
  }
  lines_.push_back(std::move(line));
}

// With an empty argument list the loop in Add does not run, and the record is the bare event name
// with no trailing space.
void EventRecorder::Parse_Error_GBG() {
  Add("Parse_Error_GBG", {});
}

// An empty argument is still written, as PExt="", so the number of fields in this record does not
// depend on the input.
void EventRecorder::Parse_Error_SYN(const std::string& PCmd, const std::string& PExt) {
  Add("Parse_Error_SYN", {Text("PCmd", PCmd), Text("PExt", PExt)});
}

void EventRecorder::Parse_Error_SEM(const std::string& PCmd, const std::string& PExt) {
  Add("Parse_Error_SEM", {Text("PCmd", PCmd), Text("PExt", PExt)});
}

void EventRecorder::Parse_Error_PRT(const std::string& PCmd, const std::string& PExt) {
  Add("Parse_Error_PRT", {Text("PCmd", PCmd), Text("PExt", PExt)});
}

void EventRecorder::Parse_Error_UKN(const std::string& PCmd, const std::string& PExt) {
  Add("Parse_Error_UKN", {Text("PCmd", PCmd), Text("PExt", PExt)});
}

void EventRecorder::Parse_Error_CONFDEF(const std::string& PName, const std::string& PCause) {
  Add("Parse_Error_CONFDEF", {Text("PName", PName), Text("PCause", PCause)});
}

void EventRecorder::Parse_Error_FIGFILE(const std::string& PName, const std::string& PCause) {
  Add("Parse_Error_FIGFILE", {Text("PName", PName), Text("PCause", PCause)});
}

void EventRecorder::Parse_Error_RESOURC(const std::string& PCause) {
  Add("Parse_Error_RESOURC", {Text("PCause", PCause)});
}

void EventRecorder::Parse_Error_CONNAME(const std::string& PCause) {
  Add("Parse_Error_CONNAME", {Text("PCause", PCause)});
}

void EventRecorder::Parse_Error_FIGNAME(const std::string& PCause) {
  Add("Parse_Error_FIGNAME", {Text("PCause", PCause)});
}

// DFCT is a 32-bit value here and its label has no leading P, unlike the 16-bit PDFCT of
// Parsed_COUNTER_DEF. Anything that compares or searches the text needs the exact label.
void EventRecorder::Parsed_RCONFIG_DEF(const std::string& PName, uint32_t PUTC, uint32_t DFCT) {
  Add("Parsed_RCONFIG_DEF", {Text("PName", PName), Num("PUTC", PUTC), Num("DFCT", DFCT)});
}

void EventRecorder::Parsed_RCONFIG_ACK() {
  Add("Parsed_RCONFIG_ACK", {});
}

void EventRecorder::Parsed_RCONFIG_ERR(const std::string& PCause) {
  Add("Parsed_RCONFIG_ERR", {Text("PCause", PCause)});
}

void EventRecorder::Parsed_CONFDEF_INF(const std::string& PName) {
  Add("Parsed_CONFDEF_INF", {Text("PName", PName)});
}

void EventRecorder::Parsed_CONFDEF_DEL(const std::string& PName) {
  Add("Parsed_CONFDEF_DEL", {Text("PName", PName)});
}

void EventRecorder::Parsed_CONFDEF_ERR(const std::string& PName, const std::string& PCause) {
  Add("Parsed_CONFDEF_ERR", {Text("PName", PName), Text("PCause", PCause)});
}

// The block is one argument and gives one record however long it is; line breaks inside it appear
// as \r and \n. This event name is also the start of others such as Parsed_CONFDEF_DEF, so a
// search for it should include the space that follows.
void EventRecorder::Parsed_CONFDEF(const std::string& PBlock) {
  Add("Parsed_CONFDEF", {Text("PBlock", PBlock)});
}

// The five counts are all integers, so the compiler would not notice two of them swapped. Keep
// label, parameter and signature order in step when editing; the same goes for the other numeric
// events.
void EventRecorder::Parsed_CONFDEF_DEF(const std::string& PName, uint8_t PNChan, uint16_t PNStrm, uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf) {
  Add("Parsed_CONFDEF_DEF", {Text("PName", PName), Num("PNChan", PNChan), Num("PNStrm", PNStrm), Num("PNComp", PNComp), Num("PNServ", PNServ), Num("PNFigf", PNFigf)});
}

void EventRecorder::Parsed_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection, uint16_t PSize) {
  Add("Parsed_Channel_DEF", {Num("PSubChId", PSubChId), Num("POption", POption), Num("PProtection", PProtection), Num("PSize", PSize)});
}

void EventRecorder::Parsed_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex) {
  Add("Parsed_TableChannel_DEF", {Num("PSubChId", PSubChId), Num("PTable", PTable), Num("PIndex", PIndex)});
}

void EventRecorder::Parsed_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId) {
  Add("Parsed_SUBStream_DEF", {Num("PSTID", PSTID), Num("PSubChId", PSubChId)});
}

// The maximum comes before the average here and in the FIB and PMC stream events. The STLIMIT
// events have them the other way round, so their argument lists cannot be copied across.
void EventRecorder::Parsed_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) {
  Add("Parsed_FIGStream_DEF", {Num("PSTID", PSTID), Num("PBPSmax", PBPSmax), Num("PBPSave", PBPSave)});
}

void EventRecorder::Parsed_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) {
  Add("Parsed_FIBStream_DEF", {Num("PSTID", PSTID), Num("PBPSmax", PBPSmax), Num("PBPSave", PBPSave)});
}

void EventRecorder::Parsed_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave, uint8_t PPLen, uint8_t PPType, uint8_t PPLevel) {
  Add("Parsed_PMCStream_DEF", {Num("PSTID", PSTID), Num("PBPSmax", PBPSmax), Num("PBPSave", PBPSave), Num("PPLen", PPLen), Num("PPType", PPType), Num("PPLevel", PPLevel)});
}

void EventRecorder::Parsed_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PASCTy, uint32_t PSCCA) {
  Add("Parsed_AComponent_DEF", {Num("PCmpId", PCmpId), Num("PSTID", PSTID), Num("PSubChId", PSubChId), Num("PASCTy", PASCTy), Num("PSCCA", PSCCA)});
}

void EventRecorder::Parsed_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) {
  Add("Parsed_SComponent_DEF", {Num("PCmpId", PCmpId), Num("PSTID", PSTID), Num("PSubChId", PSubChId), Num("PDSCTy", PDSCTy), Num("PExtDSCTy", PExtDSCTy), Num("PSCCA", PSCCA)});
}

// The first six fields match Parsed_SComponent_DEF in label and order; PSCId, PPA and PDG follow
// them.
void EventRecorder::Parsed_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA, uint16_t PSCId, uint16_t PPA, uint16_t PDG) {
  Add("Parsed_PComponent_DEF", {Num("PCmpId", PCmpId), Num("PSTID", PSTID), Num("PSubChId", PSubChId), Num("PDSCTy", PDSCTy), Num("PExtDSCTy", PExtDSCTy), Num("PSCCA", PSCCA), Num("PSCId", PSCId), Num("PPA", PPA), Num("PDG", PDG)});
}

// The third field is PFIDCId, where the neighbouring component events with PSTID have PSubChId.
void EventRecorder::Parsed_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) {
  Add("Parsed_FComponent_DEF", {Num("PCmpId", PCmpId), Num("PSTID", PSTID), Num("PFIDCId", PFIDCId), Num("PDSCTy", PDSCTy), Num("PExtDSCTy", PExtDSCTy), Num("PSCCA", PSCCA)});
}

void EventRecorder::Parsed_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId) {
  Add("Parsed_EComponent_DEF", {Num("PCmpId", PCmpId), Num("PSPID", PSPID), Num("PExtCmpId", PExtCmpId)});
}

// Identifiers are printed in decimal like any other number: a PSId of 0xD210 appears as
// PSId=53776.
void EventRecorder::Parsed_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId) {
  Add("Parsed_PService_DEF", {Num("PSId", PSId), Num("PLocal", PLocal), Num("PCAId", PCAId)});
}

// PSId is 32 bits wide here and 16 in Parsed_PService_DEF, but the label is the same. Only the
// event name tells the two kinds of record apart.
void EventRecorder::Parsed_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId) {
  Add("Parsed_DService_DEF", {Num("PSId", PSId), Num("PLocal", PLocal), Num("PCAId", PCAId)});
}

void EventRecorder::Parsed_ServiceComponent(uint32_t PSId, uint8_t PSCIdS, uint16_t PCmpId) {
  Add("Parsed_ServiceComponent", {Num("PSId", PSId), Num("PSCIdS", PSCIdS), Num("PCmpId", PCmpId)});
}

void EventRecorder::Parsed_UseFIGFile_DEF(const std::string& PName) {
  Add("Parsed_UseFIGFile_DEF", {Text("PName", PName)});
}

void EventRecorder::Parsed_CONFDEF_END() {
  Add("Parsed_CONFDEF_END", {});
}

void EventRecorder::Parsed_RESOURC(const std::string& PBlock) {
  Add("Parsed_RESOURC", {Text("PBlock", PBlock)});
}

void EventRecorder::Parsed_RESOURC_DEF(uint16_t PNMsg) {
  Add("Parsed_RESOURC_DEF", {Num("PNMsg", PNMsg)});
}

void EventRecorder::Parsed_CHANCAP_MSC(uint16_t PCapUnit) {
  Add("Parsed_CHANCAP_MSC", {Num("PCapUnit", PCapUnit)});
}

void EventRecorder::Parsed_CHANCAP_FIC(uint16_t PBPSmax) {
  Add("Parsed_CHANCAP_FIC", {Num("PBPSmax", PBPSmax)});
}

// Has no average, unlike the three STLIMIT events that follow. The rate labels in this group are
// BPSave and BPSmax, without the leading P used by the stream events.
void EventRecorder::Parsed_STLIMIT_SUB(uint8_t PNSUBSt, uint32_t BPSmax) {
  Add("Parsed_STLIMIT_SUB", {Num("PNSUBSt", PNSUBSt), Num("BPSmax", BPSmax)});
}

void EventRecorder::Parsed_STLIMIT_FIB(uint8_t PNFIBSt, uint32_t BPSave, uint32_t BPSmax) {
  Add("Parsed_STLIMIT_FIB", {Num("PNFIBSt", PNFIBSt), Num("BPSave", BPSave), Num("BPSmax", BPSmax)});
}

void EventRecorder::Parsed_STLIMIT_FIG(uint8_t PNFIGSt, uint32_t BPSave, uint32_t BPSmax) {
  Add("Parsed_STLIMIT_FIG", {Num("PNFIGSt", PNFIGSt), Num("BPSave", BPSave), Num("BPSmax", BPSmax)});
}

void EventRecorder::Parsed_STLIMIT_PMC(uint8_t PNPMCSt, uint32_t BPSave, uint32_t BPSmax) {
  Add("Parsed_STLIMIT_PMC", {Num("PNPMCSt", PNPMCSt), Num("BPSave", BPSave), Num("BPSmax", BPSmax)});
}

void EventRecorder::Parsed_IDALLOC_SUB(uint8_t PSubIdLo, uint8_t PSubIdHi) {
  Add("Parsed_IDALLOC_SUB", {Num("PSubIdLo", PSubIdLo), Num("PSubIdHi", PSubIdHi)});
}

void EventRecorder::Parsed_IDALLOC_DS(uint32_t PDSIdLo, uint32_t PDSIdHi) {
  Add("Parsed_IDALLOC_DS", {Num("PDSIdLo", PDSIdLo), Num("PDSIdHi", PDSIdHi)});
}

void EventRecorder::Parsed_IDALLOC_PS(uint16_t PPSIdLo, uint16_t PPSIdHi) {
  Add("Parsed_IDALLOC_PS", {Num("PPSIdLo", PPSIdLo), Num("PPSIdHi", PPSIdHi)});
}

void EventRecorder::Parsed_IDALLOC_SC(uint16_t PSCIdLo, uint16_t PSCIdHi) {
  Add("Parsed_IDALLOC_SC", {Num("PSCIdLo", PSCIdLo), Num("PSCIdHi", PSCIdHi)});
}

void EventRecorder::Parsed_IDALLOC_FIDC(uint8_t PFIDCIdLo, uint8_t PFIDCIdHi) {
  Add("Parsed_IDALLOC_FIDC", {Num("PFIDCIdLo", PFIDCIdLo), Num("PFIDCIdHi", PFIDCIdHi)});
}

// This event and the next three have the same labels, PLSNLo and PLSNHi, so the event name is the
// only thing that separates their records. The two bounds are written as received; their order is
// not checked.
void EventRecorder::Parsed_IDALLOC_LIH(uint16_t PLSNLo, uint16_t PLSNHi) {
  Add("Parsed_IDALLOC_LIH", {Num("PLSNLo", PLSNLo), Num("PLSNHi", PLSNHi)});
}

void EventRecorder::Parsed_IDALLOC_LIS(uint16_t PLSNLo, uint16_t PLSNHi) {
  Add("Parsed_IDALLOC_LIS", {Num("PLSNLo", PLSNLo), Num("PLSNHi", PLSNHi)});
}

void EventRecorder::Parsed_IDALLOC_LNH(uint16_t PLSNLo, uint16_t PLSNHi) {
  Add("Parsed_IDALLOC_LNH", {Num("PLSNLo", PLSNLo), Num("PLSNHi", PLSNHi)});
}

void EventRecorder::Parsed_IDALLOC_LNS(uint16_t PLSNLo, uint16_t PLSNHi) {
  Add("Parsed_IDALLOC_LNS", {Num("PLSNLo", PLSNLo), Num("PLSNHi", PLSNHi)});
}

void EventRecorder::Parsed_IDLIMIT_SUB(uint8_t PNSub) {
  Add("Parsed_IDLIMIT_SUB", {Num("PNSub", PNSub)});
}

void EventRecorder::Parsed_IDLIMIT_DS(uint16_t PNDS) {
  Add("Parsed_IDLIMIT_DS", {Num("PNDS", PNDS)});
}

void EventRecorder::Parsed_IDLIMIT_PS(uint16_t PNPS) {
  Add("Parsed_IDLIMIT_PS", {Num("PNPS", PNPS)});
}

void EventRecorder::Parsed_IDLIMIT_SC(uint16_t PNSC) {
  Add("Parsed_IDLIMIT_SC", {Num("PNSC", PNSC)});
}

void EventRecorder::Parsed_IDLIMIT_SCS(uint8_t PNSCS) {
  Add("Parsed_IDLIMIT_SCS", {Num("PNSCS", PNSCS)});
}

void EventRecorder::Parsed_IDLIMIT_FIDC(uint8_t PNFIDC) {
  Add("Parsed_IDLIMIT_FIDC", {Num("PNFIDC", PNFIDC)});
}

void EventRecorder::Parsed_PACKCON_DEF(uint8_t PLen, uint8_t PType, uint8_t PLevel, uint16_t PSubChId, uint16_t PPA) {
  Add("Parsed_PACKCON_DEF", {Num("PLen", PLen), Num("PType", PType), Num("PLevel", PLevel), Num("PSubChId", PSubChId), Num("PPA", PPA)});
}

// The two extension words stay separate 32-bit decimals and are not joined into one number. A word
// with only its top bit set prints as 2147483648, not as a negative value.
void EventRecorder::Parsed_FIGBLCK_DEF(uint8_t PFIGType, uint32_t PFIGExtHigh, uint32_t PFIGExtLow) {
  Add("Parsed_FIGBLCK_DEF", {Num("PFIGType", PFIGType), Num("PFIGExtHigh", PFIGExtHigh), Num("PFIGExtLow", PFIGExtLow)});
}

void EventRecorder::Parsed_ANNSEND_DEF(uint8_t PClusterId, uint16_t PAnnType) {
  Add("Parsed_ANNSEND_DEF", {Num("PClusterId", PClusterId), Num("PAnnType", PAnnType)});
}

void EventRecorder::Parsed_RESOURC_END() {
  Add("Parsed_RESOURC_END", {});
}

void EventRecorder::Parsed_FIGFILE_INF(const std::string& PName) {
  Add("Parsed_FIGFILE_INF", {Text("PName", PName)});
}

void EventRecorder::Parsed_FIGFILE_DEL(const std::string& PName) {
  Add("Parsed_FIGFILE_DEL", {Text("PName", PName)});
}

void EventRecorder::Parsed_FIGFILE_ERR(const std::string& PName, const std::string& PCause) {
  Add("Parsed_FIGFILE_ERR", {Text("PName", PName), Text("PCause", PCause)});
}

void EventRecorder::Parsed_FIGFILE(const std::string& PBlock) {
  Add("Parsed_FIGFILE", {Text("PBlock", PBlock)});
}

void EventRecorder::Parsed_FIGFILE_DEF(const std::string& PName, uint8_t NRecs) {
  Add("Parsed_FIGFILE_DEF", {Text("PName", PName), Num("NRecs", NRecs)});
}

// The data is treated as text: printable bytes appear as they are and control bytes as escapes,
// with no conversion to hex digits.
void EventRecorder::Parsed_FIGFILE_REC(const std::string& PData) {
  Add("Parsed_FIGFILE_REC", {Text("PData", PData)});
}

void EventRecorder::Parsed_FIGFILE_END() {
  Add("Parsed_FIGFILE_END", {});
}

void EventRecorder::Parsed_FIBGRID_ACT(uint32_t PUTC) {
  Add("Parsed_FIBGRID_ACT", {Num("PUTC", PUTC)});
}

void EventRecorder::Parsed_FIBGRID_ERR(const std::string& PCause) {
  Add("Parsed_FIBGRID_ERR", {Text("PCause", PCause)});
}

void EventRecorder::Parsed_FIBGRID(const std::string& PBlock) {
  Add("Parsed_FIBGRID", {Text("PBlock", PBlock)});
}

void EventRecorder::Parsed_FIBGRID_DEF() {
  Add("Parsed_FIBGRID_DEF", {});
}

void EventRecorder::Parsed_FIBGRID_REC(const std::string& PAllocation) {
  Add("Parsed_FIBGRID_REC", {Text("PAllocation", PAllocation)});
}

void EventRecorder::Parsed_FIBGRID_END() {
  Add("Parsed_FIBGRID_END", {});
}

void EventRecorder::Parsed_CONINFO_INF() {
  Add("Parsed_CONINFO_INF", {});
}

// Both numbers are recorded as received, without checking that the used one stays within the
// maximum.
void EventRecorder::Parsed_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) {
  Add("Parsed_CONINFO_DEF", {Num("PMaxNum", PMaxNum), Num("PUsedNum", PUsedNum)});
}

void EventRecorder::Parsed_CONNAME_INF() {
  Add("Parsed_CONNAME_INF", {});
}

void EventRecorder::Parsed_CONNAME_DEF(uint8_t PNRec) {
  Add("Parsed_CONNAME_DEF", {Num("PNRec", PNRec)});
}

void EventRecorder::Parsed_CONNAME_REC(const std::string& PName) {
  Add("Parsed_CONNAME_REC", {Text("PName", PName)});
}

void EventRecorder::Parsed_CONNAME_END() {
  Add("Parsed_CONNAME_END", {});
}

void EventRecorder::Parsed_CONNAME_ERR(const std::string& PCause) {
  Add("Parsed_CONNAME_ERR", {Text("PCause", PCause)});
}

void EventRecorder::Parsed_FIGINFO_INF() {
  Add("Parsed_FIGINFO_INF", {});
}

void EventRecorder::Parsed_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) {
  Add("Parsed_FIGINFO_DEF", {Num("PMaxNum", PMaxNum), Num("PUsedNum", PUsedNum)});
}

void EventRecorder::Parsed_FIGNAME_INF() {
  Add("Parsed_FIGNAME_INF", {});
}

void EventRecorder::Parsed_FIGNAME_DEF(uint8_t PNRec) {
  Add("Parsed_FIGNAME_DEF", {Num("PNRec", PNRec)});
}

void EventRecorder::Parsed_FIGNAME_REC(const std::string& PName) {
  Add("Parsed_FIGNAME_REC", {Text("PName", PName)});
}

void EventRecorder::Parsed_FIGNAME_END() {
  Add("Parsed_FIGNAME_END", {});
}

void EventRecorder::Parsed_FIGNAME_ERR(const std::string& PCause) {
  Add("Parsed_FIGNAME_ERR", {Text("PCause", PCause)});
}

// The fields have different widths (16, 32 and 16 bits), but Num widens them all to 32 bits, so
// they print in the same way without padding.
void EventRecorder::Parsed_COUNTER_DEF(uint16_t PCIFcount, uint32_t PUTC, uint16_t PDFCT) {
  Add("Parsed_COUNTER_DEF", {Num("PCIFcount", PCIFcount), Num("PUTC", PUTC), Num("PDFCT", PDFCT)});
}

void EventRecorder::Parsed_CONNAME(const std::string& PBlock) {
  Add("Parsed_CONNAME", {Text("PBlock", PBlock)});
}

void EventRecorder::Parsed_FIGNAME(const std::string& PBlock) {
  Add("Parsed_FIGNAME", {Text("PBlock", PBlock)});
}

void EventRecorder::Parsed_PRERROR_GBG() {
  Add("Parsed_PRERROR_GBG", {});
}

// The second label is Ext in the four PRERROR events that carry texts, but PExt in the Parse_Error
// events. The two families also differ in name, so a search for one does not find the other.
void EventRecorder::Parsed_PRERROR_UKN(const std::string& PCmd, const std::string& Ext) {
  Add("Parsed_PRERROR_UKN", {Text("PCmd", PCmd), Text("Ext", Ext)});
}

void EventRecorder::Parsed_PRERROR_SYN(const std::string& PCmd, const std::string& Ext) {
  Add("Parsed_PRERROR_SYN", {Text("PCmd", PCmd), Text("Ext", Ext)});
}

void EventRecorder::Parsed_PRERROR_SEM(const std::string& PCmd, const std::string& Ext) {
  Add("Parsed_PRERROR_SEM", {Text("PCmd", PCmd), Text("Ext", Ext)});
}

void EventRecorder::Parsed_PRERROR_PRT(const std::string& PCmd, const std::string& Ext) {
  Add("Parsed_PRERROR_PRT", {Text("PCmd", PCmd), Text("Ext", Ext)});
}

// The state is written as quoted text, not mapped to a number, so an unexpected value is recorded
// just like a known one.
void EventRecorder::Parsed_ALARMST_DEF(const std::string& PState, uint32_t PUTC) {
  Add("Parsed_ALARMST_DEF", {Text("PState", PState), Num("PUTC", PUTC)});
}

// PSTID and PTID are different fields with similar labels. A search for PTID= does not match
// PSTID=, because the letter S stands between P and T there.
void EventRecorder::Parsed_STERROR_DEF(uint16_t PSTID, uint8_t PTID, uint8_t PErrType, uint16_t PDFCT) {
  Add("Parsed_STERROR_DEF", {Num("PSTID", PSTID), Num("PTID", PTID), Num("PErrType", PErrType), Num("PDFCT", PDFCT)});
}

}  // namespace vyd::sti
