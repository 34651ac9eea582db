/*
 * Declares one object that receives the callbacks of several parser interfaces and gathers them in
 * a single list of strings. A callback wraps its arguments with Text or Num and passes them to
 * Add, which is the only place where a line is appended. Callers look at the list through Lines or
 * empty it through Take. Attach and Detach bracket the time in which the parser feeds the
 * recorder; the list itself is independent of them and outlasts the connection.
 */
#pragma once
// A sink of all eight event interfaces of the STI parser that writes each event as one
// line of text: its name and its arguments, for example
//   Parsed_RCONFIG_DEF PName="CFG1" PUTC=45005 DFCT=850
// Texts are quoted, with backslash, quote, control characters and DEL escaped (\n, \r,
// \t, \xNN); other bytes are kept. Used by the sti-parse tool and by tests.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sti/quenlor/Quenlor.h"

namespace vyd::sti {

// Inheriting publicly from every interface lets one shared_ptr convert to each sink type. There is
// no user-declared constructor, so a recorder can also be created on its own; it then has no
// parser, its callbacks can be called directly, and Detach does nothing.
class EventRecorder final : public _IQuenlorEvents,
                            public _IQuenlorActionEvents,
                            public _IQuenlorConfigEvents,
                            public _IQuenlorRessourceEvents,
                            public _IQuenlorFigFileEvents,
                            public _IQuenlorFibGridEvents,
                            public _IQuenlorInfoEvents,
                            public _IQuenlorSupervisionEvents {
 public:
  // A recorder connected to all eight connection points of the parser.
  static std::shared_ptr<EventRecorder> Attach(CQuenlor& parser);
  // Disconnects from the parser it was attached to (the parser must still exist).
  void Detach();

  // Gives a view of the live list, not a copy. Later events show up through the same reference,
  // but appending may move the strings, so do not keep iterators or references to elements across
  // events. Take empties what this reference shows.
  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines recorded so far; the record is emptied.
  std::vector<std::string> Take();

  // A text argument as it appears in a line: quoted and escaped.
  static std::string Quote(std::string_view text);

  // _IQuenlorEvents
  void Parse_Error_GBG() override;
  // Each callback is marked override, so a change of signature in an interface stops the build
  // here instead of leaving the event unrecorded. The definition, its labels and this declaration
  // have to change together.
  void Parse_Error_SYN(const std::string& PCmd, const std::string& PExt) override;
  void Parse_Error_SEM(const std::string& PCmd, const std::string& PExt) override;
  void Parse_Error_PRT(const std::string& PCmd, const std::string& PExt) override;
  void Parse_Error_UKN(const std::string& PCmd, const std::string& PExt) override;
  void Parse_Error_CONFDEF(const std::string& PName, const std::string& PCause) override;
  void Parse_Error_FIGFILE(const std::string& PName, const std::string& PCause) override;
  void Parse_Error_RESOURC(const std::string& PCause) override;
  void Parse_Error_CONNAME(const std::string& PCause) override;
  void Parse_Error_FIGNAME(const std::string& PCause) override;
  // _IQuenlorActionEvents
  void Parsed_RCONFIG_DEF(const std::string& PName, uint32_t PUTC, uint32_t DFCT) override;
  void Parsed_RCONFIG_ACK() override;
  void Parsed_RCONFIG_ERR(const std::string& PCause) override;
  // _IQuenlorConfigEvents
  void Parsed_CONFDEF_INF(const std::string& PName) override;
  void Parsed_CONFDEF_DEL(const std::string& PName) override;
  void Parsed_CONFDEF_ERR(const std::string& PName, const std::string& PCause) override;
  void Parsed_CONFDEF(const std::string& PBlock) override;
  // The channel count is 8 bits wide and the other four counts are 16 bits.
  void Parsed_CONFDEF_DEF(const std::string& PName, uint8_t PNChan, uint16_t PNStrm, uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf) override;
  void Parsed_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection, uint16_t PSize) override;
  void Parsed_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex) override;
  void Parsed_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId) override;
  void Parsed_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) override;
  void Parsed_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) override;
  void Parsed_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave, uint8_t PPLen, uint8_t PPType, uint8_t PPLevel) override;
  void Parsed_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PASCTy, uint32_t PSCCA) override;
  void Parsed_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) override;
  void Parsed_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA, uint16_t PSCId, uint16_t PPA, uint16_t PDG) override;
  void Parsed_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) override;
  void Parsed_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId) override;
  void Parsed_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId) override;
  // Takes a 32-bit PSId, as does Parsed_ServiceComponent below, while Parsed_PService_DEF takes 16
  // bits. A 16-bit parameter here would cut off the upper half of the identifier.
  void Parsed_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId) override;
  void Parsed_ServiceComponent(uint32_t PSId, uint8_t PSCIdS, uint16_t PCmpId) override;
  void Parsed_UseFIGFile_DEF(const std::string& PName) override;
  void Parsed_CONFDEF_END() override;
  // _IQuenlorRessourceEvents
  void Parsed_RESOURC(const std::string& PBlock) override;
  void Parsed_RESOURC_DEF(uint16_t PNMsg) override;
  void Parsed_CHANCAP_MSC(uint16_t PCapUnit) override;
  // PBPSmax is 16 bits here, so it tops out at 65535, while the stream events carry a 32-bit value
  // under the same label.
  void Parsed_CHANCAP_FIC(uint16_t PBPSmax) override;
  void Parsed_STLIMIT_SUB(uint8_t PNSUBSt, uint32_t BPSmax) override;
  void Parsed_STLIMIT_FIB(uint8_t PNFIBSt, uint32_t BPSave, uint32_t BPSmax) override;
  void Parsed_STLIMIT_FIG(uint8_t PNFIGSt, uint32_t BPSave, uint32_t BPSmax) override;
  void Parsed_STLIMIT_PMC(uint8_t PNPMCSt, uint32_t BPSave, uint32_t BPSmax) override;
  void Parsed_IDALLOC_SUB(uint8_t PSubIdLo, uint8_t PSubIdHi) override;
  void Parsed_IDALLOC_DS(uint32_t PDSIdLo, uint32_t PDSIdHi) override;
  void Parsed_IDALLOC_PS(uint16_t PPSIdLo, uint16_t PPSIdHi) override;
  void Parsed_IDALLOC_SC(uint16_t PSCIdLo, uint16_t PSCIdHi) override;
  void Parsed_IDALLOC_FIDC(uint8_t PFIDCIdLo, uint8_t PFIDCIdHi) override;
  void Parsed_IDALLOC_LIH(uint16_t PLSNLo, uint16_t PLSNHi) override;
  void Parsed_IDALLOC_LIS(uint16_t PLSNLo, uint16_t PLSNHi) override;
  void Parsed_IDALLOC_LNH(uint16_t PLSNLo, uint16_t PLSNHi) override;
  void Parsed_IDALLOC_LNS(uint16_t PLSNLo, uint16_t PLSNHi) override;
  void Parsed_IDLIMIT_SUB(uint8_t PNSub) override;
  void Parsed_IDLIMIT_DS(uint16_t PNDS) override;
  void Parsed_IDLIMIT_PS(uint16_t PNPS) override;
  void Parsed_IDLIMIT_SC(uint16_t PNSC) override;
  void Parsed_IDLIMIT_SCS(uint8_t PNSCS) override;
  void Parsed_IDLIMIT_FIDC(uint8_t PNFIDC) override;
  // PSubChId is 16 bits wide in this event and 8 bits in the channel, stream and component events.
  // The printed text does not show the difference.
  void Parsed_PACKCON_DEF(uint8_t PLen, uint8_t PType, uint8_t PLevel, uint16_t PSubChId, uint16_t PPA) override;
  void Parsed_FIGBLCK_DEF(uint8_t PFIGType, uint32_t PFIGExtHigh, uint32_t PFIGExtLow) override;
  void Parsed_ANNSEND_DEF(uint8_t PClusterId, uint16_t PAnnType) override;
  void Parsed_RESOURC_END() override;
  // _IQuenlorFigFileEvents
  void Parsed_FIGFILE_INF(const std::string& PName) override;
  void Parsed_FIGFILE_DEL(const std::string& PName) override;
  void Parsed_FIGFILE_ERR(const std::string& PName, const std::string& PCause) override;
  void Parsed_FIGFILE(const std::string& PBlock) override;
  // NRecs is 8 bits, so it can announce at most 255 records. The recorder does not compare it with
  // the number of Parsed_FIGFILE_REC events that arrive.
  void Parsed_FIGFILE_DEF(const std::string& PName, uint8_t NRecs) override;
  void Parsed_FIGFILE_REC(const std::string& PData) override;
  void Parsed_FIGFILE_END() override;
  // _IQuenlorFibGridEvents
  void Parsed_FIBGRID_ACT(uint32_t PUTC) override;
  void Parsed_FIBGRID_ERR(const std::string& PCause) override;
  void Parsed_FIBGRID(const std::string& PBlock) override;
  void Parsed_FIBGRID_DEF() override;
  void Parsed_FIBGRID_REC(const std::string& PAllocation) override;
  void Parsed_FIBGRID_END() override;
  // _IQuenlorInfoEvents
  void Parsed_CONINFO_INF() override;
  void Parsed_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) override;
  void Parsed_CONNAME_INF() override;
  void Parsed_CONNAME_DEF(uint8_t PNRec) override;
  void Parsed_CONNAME_REC(const std::string& PName) override;
  void Parsed_CONNAME_END() override;
  void Parsed_CONNAME_ERR(const std::string& PCause) override;
  void Parsed_FIGINFO_INF() override;
  void Parsed_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) override;
  void Parsed_FIGNAME_INF() override;
  void Parsed_FIGNAME_DEF(uint8_t PNRec) override;
  void Parsed_FIGNAME_REC(const std::string& PName) override;
  void Parsed_FIGNAME_END() override;
  void Parsed_FIGNAME_ERR(const std::string& PCause) override;
  // The only callback in this group with a 32-bit argument; the other numbers here are 8 or 16
  // bits wide.
  void Parsed_COUNTER_DEF(uint16_t PCIFcount, uint32_t PUTC, uint16_t PDFCT) override;
  void Parsed_CONNAME(const std::string& PBlock) override;
  void Parsed_FIGNAME(const std::string& PBlock) override;
  // _IQuenlorSupervisionEvents
  void Parsed_PRERROR_GBG() override;
  void Parsed_PRERROR_UKN(const std::string& PCmd, const std::string& Ext) override;
  void Parsed_PRERROR_SYN(const std::string& PCmd, const std::string& Ext) override;
  void Parsed_PRERROR_SEM(const std::string& PCmd, const std::string& Ext) override;
  void Parsed_PRERROR_PRT(const std::string& PCmd, const std::string& Ext) override;
  void Parsed_ALARMST_DEF(const std::string& PState, uint32_t PUTC) override;
  void Parsed_STERROR_DEF(uint16_t PSTID, uint8_t PTID, uint8_t PErrType, uint16_t PDFCT) override;

 private:
  // One name=value pair on its way into a line. It exists only as a temporary while a callback
  // calls Add.
  struct Arg {
    // Not owned and written without escaping. The callbacks pass string literals, which stay valid
    // for the whole run and contain neither spaces nor quotes.
    const char* name;
    // The finished text, already quoted or converted to digits; Add does not look at it again.
    std::string value;
  };
  // Every string that comes from the parser must pass through here, since this is where quoting
  // happens. An unquoted value with a space in it could be mistaken for two fields.
  static Arg Text(const char* name, const std::string& value) { return {name, Quote(value)}; }
  // Taking uint32_t matters for the 8-bit arguments: they are widened to a number before printing,
  // so 65 gives 65 and not the letter A. A signed or 64-bit argument would need its own helper,
  // because converting it to uint32_t could change its value.
  static Arg Num(const char* name, uint32_t value) { return {name, std::to_string(value)}; }
  // Takes the arguments as a braced list, so events with no fields and events with nine use the
  // same function.
  void Add(const char* event, std::initializer_list<Arg> args);

  // One entry per event, oldest first. It has no size limit and grows until Take is called, so a
  // long run should collect the lines from time to time.
  std::vector<std::string> lines_;
  // Non-null exactly while the recorder counts as attached: set by Attach and cleared by Detach.
  // Not owned.
  CQuenlor* parser_ = nullptr;
  // One slot per interface, in the order of the base class list. The element type is the cookie of
  // the first interface, so the cookies of the other seven must be convertible to it. The values
  // mean something only while parser_ is set.
  platform::EventSource<_IQuenlorEvents>::Cookie cookies_[8] = {};
};

}  // namespace vyd::sti
