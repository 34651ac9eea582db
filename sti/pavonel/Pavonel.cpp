/*
 * Runs one end of an STI-C connection on worker threads and translates between message text and
 * typed events. Inbound, ReceiveIt queues frames, the data-link thread feeds them to the socket,
 * and the receive chain parses each whole message and raises its events. Outbound, the Send_
 * requests queue records, the send thread hands them to the socket, and the frame-out chain raises
 * SendIt with the finished frames. The socket is shared under ZNT_lock and each queue has its own
 * lock, while m_ControlLock keeps Init, Open, Close and release apart. FinalConstruct follows
 * Create, and Open must follow Init, which stops the link threads.
 */
#include "sti/pavonel/Pavonel.h"

#include <algorithm>
#include <limits>

#include "common/Format.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "sti/pavonel/StatusText.h"

namespace vyd::sti {

using platform::E_INVALIDARG;
using platform::E_POINTER;
using platform::FAILED;
using platform::S_OK;

// The controller's sinks on the parser: the typed results become the controller's receive
// events, raised on the same thread while the parser runs; the parse errors are answered
// to the peer through the controller's own requests.
class CPavonel::ParserSink final : public _IQuenlorEvents,
                                   public _IQuenlorActionEvents,
                                   public _IQuenlorConfigEvents,
                                   public _IQuenlorFigFileEvents,
                                   public _IQuenlorFibGridEvents,
                                   public _IQuenlorRessourceEvents,
                                   public _IQuenlorInfoEvents,
                                   public _IQuenlorSupervisionEvents {
 public:
  // The sink keeps a plain pointer, so owner and parser link do not keep each other alive. The
  // owner outlives a parse because the receive thread that runs it holds the object.
  explicit ParserSink(CPavonel* owner) : owner_(owner) {}

  // _IQuenlorEvents: answered, not passed on
  void Parse_Error_GBG() override { owner_->Send_PRERROR_GBG(); }
  // These answers are made while Parse is still running: the request goes back into the same
  // parser for the text and only queues a record. Its result is not looked at, so an answer that
  // cannot be built is simply not sent.
  void Parse_Error_SYN(const std::string& PCmd, const std::string& PExt) override { owner_->Send_PRERROR_SYN(PCmd, PExt); }
  void Parse_Error_SEM(const std::string& PCmd, const std::string& PExt) override { owner_->Send_PRERROR_SEM(PCmd, PExt); }
  void Parse_Error_PRT(const std::string& PCmd, const std::string& PExt) override { owner_->Send_PRERROR_PRT(PCmd, PExt); }
  void Parse_Error_UKN(const std::string& PCmd, const std::string& PExt) override { owner_->Send_PRERROR_UKN(PCmd, PExt); }
  // Errors in a configuration or FIG file name the block they concern and go out as that command's
  // own ERR message, not as a PRERROR.
  void Parse_Error_CONFDEF(const std::string& PName, const std::string& PCause) override {
    owner_->Send_CONFDEF_ERR(PName, PCause);
  }
  void Parse_Error_FIGFILE(const std::string& PName, const std::string& PCause) override {
    owner_->Send_FIGFILE_ERR(PName, PCause);
  }
  // These three commands have no name to report, so the answer carries the cause alone.
  void Parse_Error_RESOURC(const std::string& PCause) override { owner_->Send_RESOURC_ERR(PCause); }
  void Parse_Error_CONNAME(const std::string& PCause) override { owner_->Send_CONNAME_ERR(PCause); }
  void Parse_Error_FIGNAME(const std::string& PCause) override { owner_->Send_FIGNAME_ERR(PCause); }

  // The typed service events carry no components.
  void Parsed_ServiceComponent(uint32_t, uint8_t, uint16_t) override {}

  // _IQuenlorActionEvents -> _ISTI_LogicalActionEvents
  void Parsed_RCONFIG_DEF(const std::string& PName, uint32_t PUTC, uint32_t DFCT) override {
    // Each handler below follows this pattern: Raise calls the lambda for the sinks of one event
    // interface. The lambda captures by reference, so the arguments are good only during the call,
    // and a client that needs a string later must copy it.
    owner_->Raise<_ISTI_LogicalActionEvents>([&](_ISTI_LogicalActionEvents& s) { s.Receive_RCONFIG_DEF(PName, PUTC, DFCT); });
  }
  void Parsed_RCONFIG_ACK() override {
    owner_->Raise<_ISTI_LogicalActionEvents>([&](_ISTI_LogicalActionEvents& s) { s.Receive_RCONFIG_ACK(); });
  }
  void Parsed_RCONFIG_ERR(const std::string& PCause) override {
    owner_->Raise<_ISTI_LogicalActionEvents>([&](_ISTI_LogicalActionEvents& s) { s.Receive_RCONFIG_ERR(PCause); });
  }
  // _IQuenlorConfigEvents -> _ISTI_LogicalConfigEvents
  void Parsed_CONFDEF_INF(const std::string& PName) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_CONFDEF_INF(PName); });
  }
  void Parsed_CONFDEF_DEL(const std::string& PName) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_CONFDEF_DEL(PName); });
  }
  void Parsed_CONFDEF_ERR(const std::string& PName, const std::string& PCause) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_CONFDEF_ERR(PName, PCause); });
  }
  // A configuration can come in two forms: here as a block in one string, and through the handlers
  // from Parsed_CONFDEF_DEF to Parsed_CONFDEF_END as the typed fields of its single messages. Both
  // are passed on as the parser raises them; nothing is collected here.
  void Parsed_CONFDEF(const std::string& PBlock) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_CONFDEF(PBlock); });
  }
  void Parsed_CONFDEF_DEF(const std::string& PName, uint8_t PNChan, uint16_t PNStrm, uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_CONFDEF_DEF(PName, PNChan, PNStrm, PNComp, PNServ, PNFigf); });
  }
  void Parsed_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection, uint16_t PSize) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_Channel_DEF(PSubChId, POption, PProtection, PSize); });
  }
  void Parsed_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_TableChannel_DEF(PSubChId, PTable, PIndex); });
  }
  void Parsed_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_SUBStream_DEF(PSTID, PSubChId); });
  }
  // The maximum rate stands before the average here and in the two stream events below, while the
  // STLIMIT events have the average first. Both are uint32_t, so the compiler does not notice a
  // swap.
  void Parsed_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_FIGStream_DEF(PSTID, PBPSmax, PBPSave); });
  }
  void Parsed_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_FIBStream_DEF(PSTID, PBPSmax, PBPSave); });
  }
  void Parsed_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave, uint8_t PPLen, uint8_t PPType, uint8_t PPLevel) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_PMCStream_DEF(PSTID, PBPSmax, PBPSave, PPLen, PPType, PPLevel); });
  }
  void Parsed_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PASCTy, uint32_t PSCCA) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_AComponent_DEF(PCmpId, PSTID, PSubChId, PASCTy, PSCCA); });
  }
  void Parsed_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_SComponent_DEF(PCmpId, PSTID, PSubChId, PDSCTy, PExtDSCTy, PSCCA); });
  }
  void Parsed_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA, uint16_t PSCId, uint16_t PPA, uint16_t PDG) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_PComponent_DEF(PCmpId, PSTID, PSubChId, PDSCTy, PExtDSCTy, PSCCA, PSCId, PPA, PDG); });
  }
  void Parsed_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_FComponent_DEF(PCmpId, PSTID, PFIDCId, PDSCTy, PExtDSCTy, PSCCA); });
  }
  void Parsed_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_EComponent_DEF(PCmpId, PSPID, PExtCmpId); });
  }
  // The service id has 16 bits here and 32 in Parsed_DService_DEF, so the two events cannot share
  // a handler without cutting ids.
  void Parsed_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_PService_DEF(PSId, PLocal, PCAId); });
  }
  void Parsed_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_DService_DEF(PSId, PLocal, PCAId); });
  }
  // The spelling changes on the way, from UseFIGFile at the parser to USEFIGFile at the client's
  // interface; a search for one name misses the other.
  void Parsed_UseFIGFile_DEF(const std::string& PName) override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_USEFIGFile_DEF(PName); });
  }
  void Parsed_CONFDEF_END() override {
    owner_->Raise<_ISTI_LogicalConfigEvents>([&](_ISTI_LogicalConfigEvents& s) { s.Receive_CONFDEF_END(); });
  }
  // _IQuenlorFigFileEvents -> _ISTI_LogicalFigFileEvents
  void Parsed_FIGFILE_INF(const std::string& PName) override {
    owner_->Raise<_ISTI_LogicalFigFileEvents>([&](_ISTI_LogicalFigFileEvents& s) { s.Receive_FIGFILE_INF(PName); });
  }
  void Parsed_FIGFILE_DEL(const std::string& PName) override {
    owner_->Raise<_ISTI_LogicalFigFileEvents>([&](_ISTI_LogicalFigFileEvents& s) { s.Receive_FIGFILE_DEL(PName); });
  }
  void Parsed_FIGFILE_ERR(const std::string& PName, const std::string& PCause) override {
    owner_->Raise<_ISTI_LogicalFigFileEvents>([&](_ISTI_LogicalFigFileEvents& s) { s.Receive_FIGFILE_ERR(PName, PCause); });
  }
  // As with CONFDEF, the whole block has its own event beside those for its DEF, REC and END
  // messages.
  void Parsed_FIGFILE(const std::string& PBlock) override {
    owner_->Raise<_ISTI_LogicalFigFileEvents>([&](_ISTI_LogicalFigFileEvents& s) { s.Receive_FIGFILE(PBlock); });
  }
  void Parsed_FIGFILE_DEF(const std::string& PName, uint8_t NRecs) override {
    owner_->Raise<_ISTI_LogicalFigFileEvents>([&](_ISTI_LogicalFigFileEvents& s) { s.Receive_FIGFILE_DEF(PName, NRecs); });
  }
  void Parsed_FIGFILE_REC(const std::string& PData) override {
    owner_->Raise<_ISTI_LogicalFigFileEvents>([&](_ISTI_LogicalFigFileEvents& s) { s.Receive_FIGFILE_REC(PData); });
  }
  void Parsed_FIGFILE_END() override {
    owner_->Raise<_ISTI_LogicalFigFileEvents>([&](_ISTI_LogicalFigFileEvents& s) { s.Receive_FIGFILE_END(); });
  }
  // _IQuenlorFibGridEvents -> _ISTI_LogicalFibGridEvents
  void Parsed_FIBGRID_ACT(uint32_t PUTC) override {
    owner_->Raise<_ISTI_LogicalFibGridEvents>([&](_ISTI_LogicalFibGridEvents& s) { s.Receive_FIBGRID_ACT(PUTC); });
  }
  void Parsed_FIBGRID_ERR(const std::string& PCause) override {
    owner_->Raise<_ISTI_LogicalFibGridEvents>([&](_ISTI_LogicalFibGridEvents& s) { s.Receive_FIBGRID_ERR(PCause); });
  }
  void Parsed_FIBGRID(const std::string& PBlock) override {
    owner_->Raise<_ISTI_LogicalFibGridEvents>([&](_ISTI_LogicalFibGridEvents& s) { s.Receive_FIBGRID(PBlock); });
  }
  void Parsed_FIBGRID_DEF() override {
    owner_->Raise<_ISTI_LogicalFibGridEvents>([&](_ISTI_LogicalFibGridEvents& s) { s.Receive_FIBGRID_DEF(); });
  }
  void Parsed_FIBGRID_REC(const std::string& PAllocation) override {
    owner_->Raise<_ISTI_LogicalFibGridEvents>([&](_ISTI_LogicalFibGridEvents& s) { s.Receive_FIBGRID_REC(PAllocation); });
  }
  void Parsed_FIBGRID_END() override {
    owner_->Raise<_ISTI_LogicalFibGridEvents>([&](_ISTI_LogicalFibGridEvents& s) { s.Receive_FIBGRID_END(); });
  }
  // _IQuenlorRessourceEvents -> _ISTI_LogicalRessourceEvents
  void Parsed_RESOURC(const std::string& PBlock) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_RESOURC(PBlock); });
  }
  void Parsed_RESOURC_DEF(uint16_t PNMsg) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_RESOURC_DEF(PNMsg); });
  }
  void Parsed_CHANCAP_MSC(uint16_t PCapUnit) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_CHANCAP_MSC(PCapUnit); });
  }
  void Parsed_CHANCAP_FIC(uint16_t PBPSmax) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_CHANCAP_FIC(PBPSmax); });
  }
  void Parsed_STLIMIT_SUB(uint8_t PNSUBSt, uint32_t BPSmax) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_STLIMIT_SUB(PNSUBSt, BPSmax); });
  }
  // Average before maximum, the other way round than in the stream definitions of a configuration.
  // Keep the order when passing the values on.
  void Parsed_STLIMIT_FIB(uint8_t PNFIBSt, uint32_t BPSave, uint32_t BPSmax) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_STLIMIT_FIB(PNFIBSt, BPSave, BPSmax); });
  }
  void Parsed_STLIMIT_FIG(uint8_t PNFIGSt, uint32_t BPSave, uint32_t BPSmax) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_STLIMIT_FIG(PNFIGSt, BPSave, BPSmax); });
  }
  void Parsed_STLIMIT_PMC(uint8_t PNPMCSt, uint32_t BPSave, uint32_t BPSmax) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_STLIMIT_PMC(PNPMCSt, BPSave, BPSmax); });
  }
  void Parsed_IDALLOC_SUB(uint8_t PSubIdLo, uint8_t PSubIdHi) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDALLOC_SUB(PSubIdLo, PSubIdHi); });
  }
  // The range for DS ids is 32 bits wide, the PS range below 16 bits.
  void Parsed_IDALLOC_DS(uint32_t PDSIdLo, uint32_t PDSIdHi) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDALLOC_DS(PDSIdLo, PDSIdHi); });
  }
  void Parsed_IDALLOC_PS(uint16_t PPSIdLo, uint16_t PPSIdHi) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDALLOC_PS(PPSIdLo, PPSIdHi); });
  }
  void Parsed_IDALLOC_SC(uint16_t PSCIdLo, uint16_t PSCIdHi) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDALLOC_SC(PSCIdLo, PSCIdHi); });
  }
  void Parsed_IDALLOC_FIDC(uint8_t PFIDCIdLo, uint8_t PFIDCIdHi) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDALLOC_FIDC(PFIDCIdLo, PFIDCIdHi); });
  }
  void Parsed_IDALLOC_LIH(uint16_t PLSNLo, uint16_t PLSNHi) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDALLOC_LIH(PLSNLo, PLSNHi); });
  }
  void Parsed_IDALLOC_LIS(uint16_t PLSNLo, uint16_t PLSNHi) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDALLOC_LIS(PLSNLo, PLSNHi); });
  }
  void Parsed_IDALLOC_LNH(uint16_t PLSNLo, uint16_t PLSNHi) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDALLOC_LNH(PLSNLo, PLSNHi); });
  }
  void Parsed_IDALLOC_LNS(uint16_t PLSNLo, uint16_t PLSNHi) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDALLOC_LNS(PLSNLo, PLSNHi); });
  }
  void Parsed_IDLIMIT_SUB(uint8_t PNSub) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDLIMIT_SUB(PNSub); });
  }
  void Parsed_IDLIMIT_DS(uint16_t PNDS) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDLIMIT_DS(PNDS); });
  }
  void Parsed_IDLIMIT_PS(uint16_t PNPS) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDLIMIT_PS(PNPS); });
  }
  void Parsed_IDLIMIT_SC(uint16_t PNSC) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDLIMIT_SC(PNSC); });
  }
  void Parsed_IDLIMIT_SCS(uint8_t PNSCS) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDLIMIT_SCS(PNSCS); });
  }
  void Parsed_IDLIMIT_FIDC(uint8_t PNFIDC) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_IDLIMIT_FIDC(PNFIDC); });
  }
  void Parsed_PACKCON_DEF(uint8_t PLen, uint8_t PType, uint8_t PLevel, uint16_t PSubChId, uint16_t PPA) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_PACKCON_DEF(PLen, PType, PLevel, PSubChId, PPA); });
  }
  // The high part comes before the low one. Both have the same type, so an exchange would compile
  // and change the meaning.
  void Parsed_FIGBLCK_DEF(uint8_t PFIGType, uint32_t PFIGExtHigh, uint32_t PFIGExtLow) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_FIGBLCK_DEF(PFIGType, PFIGExtHigh, PFIGExtLow); });
  }
  void Parsed_ANNSEND_DEF(uint8_t PClusterId, uint16_t PAnnType) override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_ANNSEND_DEF(PClusterId, PAnnType); });
  }
  void Parsed_RESOURC_END() override {
    owner_->Raise<_ISTI_LogicalRessourceEvents>([&](_ISTI_LogicalRessourceEvents& s) { s.Receive_RESOURC_END(); });
  }
  // _IQuenlorInfoEvents -> _ISTI_LogicalInfoEvents
  void Parsed_CONINFO_INF() override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_CONINFO_INF(); });
  }
  void Parsed_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_CONINFO_DEF(PMaxNum, PUsedNum); });
  }
  void Parsed_CONNAME_INF() override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_CONNAME_INF(); });
  }
  void Parsed_CONNAME_DEF(uint8_t PNRec) override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_CONNAME_DEF(PNRec); });
  }
  void Parsed_CONNAME_REC(const std::string& PName) override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_CONNAME_REC(PName); });
  }
  void Parsed_CONNAME_END() override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_CONNAME_END(); });
  }
  void Parsed_CONNAME_ERR(const std::string& PCause) override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_CONNAME_ERR(PCause); });
  }
  void Parsed_FIGINFO_INF() override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_FIGINFO_INF(); });
  }
  void Parsed_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_FIGINFO_DEF(PMaxNum, PUsedNum); });
  }
  void Parsed_FIGNAME_INF() override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_FIGNAME_INF(); });
  }
  void Parsed_FIGNAME_DEF(uint8_t PNRec) override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_FIGNAME_DEF(PNRec); });
  }
  void Parsed_FIGNAME_REC(const std::string& PName) override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_FIGNAME_REC(PName); });
  }
  void Parsed_FIGNAME_END() override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_FIGNAME_END(); });
  }
  void Parsed_FIGNAME_ERR(const std::string& PCause) override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_FIGNAME_ERR(PCause); });
  }
  // The frame count PDFCT is 16 bits wide here and in Parsed_STERROR_DEF, while the RCONFIG
  // definition passes DFCT as 32 bits.
  void Parsed_COUNTER_DEF(uint16_t PCIFcount, uint32_t PUTC, uint16_t PDFCT) override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_COUNTER_DEF(PCIFcount, PUTC, PDFCT); });
  }
  void Parsed_CONNAME(const std::string& PBlock) override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_CONNAME(PBlock); });
  }
  void Parsed_FIGNAME(const std::string& PBlock) override {
    owner_->Raise<_ISTI_LogicalInfoEvents>([&](_ISTI_LogicalInfoEvents& s) { s.Receive_FIGNAME(PBlock); });
  }
  // _IQuenlorSupervisionEvents -> _ISTI_LogicalSupervisionEvents
  void Parsed_PRERROR_GBG() override {
    owner_->Raise<_ISTI_LogicalSupervisionEvents>([&](_ISTI_LogicalSupervisionEvents& s) { s.Receive_PRERROR_GBG(); });
  }
  // The PRERROR messages here are reports received from the peer. They go to the clients and are
  // not answered, unlike the Parse_Error events above, which stand for errors this end found.
  void Parsed_PRERROR_UKN(const std::string& PCmd, const std::string& Ext) override {
    owner_->Raise<_ISTI_LogicalSupervisionEvents>([&](_ISTI_LogicalSupervisionEvents& s) { s.Receive_PRERROR_UKN(PCmd, Ext); });
  }
  void Parsed_PRERROR_SYN(const std::string& PCmd, const std::string& Ext) override {
    owner_->Raise<_ISTI_LogicalSupervisionEvents>([&](_ISTI_LogicalSupervisionEvents& s) { s.Receive_PRERROR_SYN(PCmd, Ext); });
  }
  void Parsed_PRERROR_SEM(const std::string& PCmd, const std::string& Ext) override {
    owner_->Raise<_ISTI_LogicalSupervisionEvents>([&](_ISTI_LogicalSupervisionEvents& s) { s.Receive_PRERROR_SEM(PCmd, Ext); });
  }
  void Parsed_PRERROR_PRT(const std::string& PCmd, const std::string& Ext) override {
    owner_->Raise<_ISTI_LogicalSupervisionEvents>([&](_ISTI_LogicalSupervisionEvents& s) { s.Receive_PRERROR_PRT(PCmd, Ext); });
  }
  void Parsed_ALARMST_DEF(const std::string& PState, uint32_t PUTC) override {
    owner_->Raise<_ISTI_LogicalSupervisionEvents>([&](_ISTI_LogicalSupervisionEvents& s) { s.Receive_ALARMST_DEF(PState, PUTC); });
  }
  void Parsed_STERROR_DEF(uint16_t PSTID, uint8_t PTID, uint8_t PErrType, uint16_t PDFCT) override {
    owner_->Raise<_ISTI_LogicalSupervisionEvents>([&](_ISTI_LogicalSupervisionEvents& s) { s.Receive_STERROR_DEF(PSTID, PTID, PErrType, PDFCT); });
  }

 private:
  // Not owned; set once by the constructor.
  CPavonel* owner_;
};

// ---------------------------------------------------------------------------------------
// Life

std::shared_ptr<CPavonel> CPavonel::Create(platform::Clock* clock) {
  // The threads share the object itself; the clients share a handle whose last copy
  // stops the threads, then lets go of the object, which goes with its last thread.
  auto object = std::make_shared<CPavonel>(Key{}, clock);
  // Two separate counts are needed because a running thread holds the object. With one count,
  // threads that wait without a time limit would keep the object alive after the last client had
  // gone, and nobody would stop them. shared_from_this goes on handing out the inner owner, since
  // making the second shared_ptr leaves a weak pointer already in use alone.
  CPavonel* raw = object.get();
  // The lambda is mutable so that it can reset its own copy. Without the reset the object would
  // stay until the last weak pointer to the handle had gone too, because the deleter lives in the
  // control block.
  return std::shared_ptr<CPavonel>(raw, [object](CPavonel* p) mutable {
    p->FinalRelease();
    object.reset();
  });
}

// No thread starts here: the thread bodies need shared_from_this, which works only once a
// shared_ptr owns the object. That is left to FinalConstruct.
CPavonel::CPavonel(Key, platform::Clock* clock) : m_Clock(clock) {
  m_Socket.clock = clock;
  // The default factory; SetParserFactory replaces it, for example with one that returns null to
  // make the creation fail.
  m_ParserFactory = [] { return std::make_shared<CQuenlor>(); };
}

// After the handle's deleter has run, this second call finds m_Released set and returns at once.
// It does the work only when no handle did it before.
CPavonel::~CPavonel() { FinalRelease(); }

// Stored without a lock while StatusThreadProc reads the pointer, so the display has to be set
// before FinalConstruct starts that thread.
void CPavonel::SetStatusDisplay(std::shared_ptr<IStatusDisplay> display) { m_Display = std::move(display); }
// The factory is used when Open next has to make a parser link; a link that exists keeps its
// parser.
void CPavonel::SetParserFactory(ParserFactory factory) { m_ParserFactory = std::move(factory); }

HRESULT CPavonel::FinalConstruct() {
  m_StopEvent.Reset();
  m_PauseEvent.Reset();
  m_StatusStopEvent.Reset();
  // The status thread alone starts here and runs until FinalRelease, across every Init, Open and
  // Close. It holds the object through self, so the members it uses cannot go before it ends.
  m_StatusThread.Start("PavonelStatus", [self = shared_from_this()] { self->StatusThreadProc(); });
  return S_OK;
}

// Ends the object's work for good and returns whether the threads ended in time. Afterwards Init,
// OpenLink and Close see m_Released and do nothing. A further call returns true at once, whatever
// the first one returned.
bool CPavonel::FinalRelease() {
  std::lock_guard<std::recursive_mutex> control(m_ControlLock);
  if (m_Released) return true;
  m_Released = true;
  m_StopEvent.Set();
  bool ended = true;
  // Join stands before "&& ended" so that it is called for every thread; the other way round, the
  // first failure would skip the remaining joins.
  for (platform::WorkerThread* t : {&m_SendThread, &m_DataLinkThread, &m_AckTimeOutThread})
    ended = t->Join(kJoinBoundMs) && ended;
  ended = m_FrameOutChain.Join(kJoinBoundMs) && ended;
  ended = m_ReceiveChain.Join(kJoinBoundMs) && ended;
  // The status thread has its own event and is stopped last, so it can still show the states the
  // link passes through while the other threads end.
  m_StatusStopEvent.Set();
  ended = m_StatusThread.Join(kJoinBoundMs) && ended;
  if (!ended) platform::LogLine(platform::LogLevel::Error, "Pavonel: a worker thread did not end within 5000 ms");
  // The parser link goes after the joins, so a receive thread that ended in time has finished its
  // parse with the sinks still connected.
  ReleaseParserLink();
  {
    std::lock_guard<std::recursive_mutex> g(m_FrameQueueLock);
    m_FrameQueue.clear();
  }
  {
    // Messages still held here have already been taken out of the transport, so nothing can
    // deliver them any more; the log keeps their number.
    std::lock_guard<std::mutex> g(m_ReceivedLock);
    if (!m_Received.empty())
      platform::LogLine(platform::LogLevel::Warning,
                        Format("Pavonel: %u received messages were not delivered before the end",
                               static_cast<unsigned>(m_Received.size())));
  }
  return ended;
}

void CPavonel::SinkFailed(const char* what) {
  platform::LogLine(platform::LogLevel::Error, std::string("Pavonel: an event sink failed: ") + what);
}

// ---------------------------------------------------------------------------------------
// Threads

void CPavonel::JoinWorker(platform::WorkerThread& thread) {
  // A thread that stops the link from one of its own event handlers goes on serving.
  if (thread.Id() == std::this_thread::get_id()) return;
  // The join is bounded, so a handler that never returns costs the caller this time and a log line
  // but does not block Init or Close for ever.
  if (!thread.Join(kJoinBoundMs))
    platform::LogLine(platform::LogLevel::Error, "Pavonel: thread '" + thread.Name() + "' did not end within 5000 ms");
}

void CPavonel::JoinChain(ThreadChain& chain) {
  if (!chain.Join(kJoinBoundMs))
    platform::LogLine(platform::LogLevel::Error, "Pavonel: a thread chain did not end within 5000 ms");
}

// Stops the threads that Open starts and leaves the status thread running, which waits on another
// event. Records, frames and held messages stay in their queues for the threads of the next Open.
void CPavonel::StopLinkThreads() {
  m_StopEvent.Set();
  JoinWorker(m_SendThread);
  JoinChain(m_FrameOutChain);
  JoinChain(m_ReceiveChain);
  JoinWorker(m_DataLinkThread);
  JoinWorker(m_AckTimeOutThread);
  // The event is cleared only after the joins, since a thread that had not looked yet would miss
  // the stop. A worker that called this from its own handler finds the event clear when it returns
  // to its loop, and so goes on.
  m_StopEvent.Reset();
}

// Has to follow each change of the socket. The frame-out, receive, acknowledgement and status
// threads wait without a time limit once they find nothing to do, so a change that sets no event
// would go unnoticed until the next one. The send and data-link threads are not woken: they wait
// for their own queues.
void CPavonel::TransportChanged() {
  m_FrameOutWork.Set();
  m_ReceiveWork.Set();
  m_AckTimeOutWork.Set();
  m_StatusWork.Set();
}

bool CPavonel::AwaitingAcknowledgement() {
  std::lock_guard<std::recursive_mutex> g(ZNT_lock());
  // The two window positions differ while a frame has been read for sending and not yet
  // acknowledged. In the unacknowledged mode no answer is expected, so the positions do not count.
  return m_Socket.mode != kZntModeUnacknowledged && m_Socket.winRead != m_Socket.winAck;
}

// Hands the oldest queued record to the transport. Returns true when there was one, even if
// nothing was sent, because the result tells SendThreadProc to keep its period before the next
// look.
bool CPavonel::SendOneRecord() {
  std::lock_guard<std::recursive_mutex> g(m_SendQueueLock);
  if (m_SendQueue.empty()) return false;
  ZNT_AppRecord& record = m_SendQueue.front();
  // A negative length becomes 0, and one that is too large leaves a place for the terminating
  // zero.
  const int length = std::clamp<int>(record.textLength, 0, kZntRecordTextArea - 1);
  std::string text;
  // Line feed and carriage return begin and end a frame, so they must not occur within the text.
  // "AB\r\nC;" goes out as "ABC;". Removing characters only shortens the text, so the result fits
  // back into the record.
  for (int i = 0; i < length; ++i)
    if (record.text[i] != '\r' && record.text[i] != '\n') text += record.text[i];
  std::copy(text.begin(), text.end(), record.text);
  record.text[text.size()] = '\0';
  record.textLength = static_cast<int16_t>(text.size());
  // A record left empty, such as a white-space piece from SendBlock, is not sent. The threads are
  // woken only when the transport accepted the record.
  if (!text.empty() && ZNT_send_pdu(&m_Socket, record) >= 0) TransportChanged();
  // The record leaves the queue in every case; one that the transport refused is not offered
  // again.
  m_SendQueue.pop_front();
  return true;
}

// Each loop below: after a piece of work the next look comes one period later; after a
// look that found nothing, the thread waits (without a time limit) for its work to
// arrive and looks at once, since its last piece of work lies a period back at least.
// A thread that starts looks first one period after its start, as before any look
// (what was queued while no thread ran is taken then).
namespace {

// One such wait: false when one of the ends (stop, pause) came instead.
bool WaitForTurn(platform::Clock& clock, std::vector<platform::Event*> ends, uint32_t periodMs, bool paced,
                 platform::Event& work) {
  // While paced, the work event is left out of the wait: new work does not shorten the period, and
  // a time-out is the normal result.
  if (paced) return clock.WaitAny(ends, periodMs) == platform::kWaitTimeout;
  // The work event goes last, behind the ends, so its index is the number of ends: with stop and
  // pause at 0 and 1, work is 2. A lower index means that the thread has to end.
  ends.push_back(&work);
  return clock.WaitAny(ends, platform::kInfinite) == static_cast<int>(ends.size() - 1);
}

}  // namespace

// Sends at most one record in each period, which spaces out the messages to the peer. The period
// is read anew for every wait, so a new value from put_SendElapseTime counts from the next one.
void CPavonel::SendThreadProc() {
  platform::Clock& clock = TheClock();
  bool paced = true;
  for (;;) {
    if (!WaitForTurn(clock, {&m_StopEvent}, m_SendElapseTime.load(), paced, m_SendWork)) return;
    paced = SendOneRecord();
  }
}

// Takes one frame from the socket, raises SendIt with it and ends; the next frame is the business
// of the next thread in the chain. Several frames can thus be on their way to slow handlers while
// their order stays that of the socket.
void CPavonel::FrameOutThreadProc(ThreadChain::Link& link) {
  // a thread of the chain comes after a frame (or with Open): one period first
  platform::Clock& clock = TheClock();
  bool paced = true;
  for (;;) {
    if (!WaitForTurn(clock, {&m_StopEvent}, m_FrameOutElapseTime, paced, m_FrameOutWork)) return;
    // Only the first wait is paced. This thread leaves after its first frame, so each later look
    // follows one that found nothing and may come as soon as work arrives.
    paced = false;
    std::string frame;
    // The size is read at each look, so a change through put_MaxPacketSize counts from the next
    // frame.
    if (ZNT_next_frame(&m_Socket, &frame, m_MaxPacketSize.load()) <= 0) continue;
    // the frame may wait for its acknowledgement now, and a closing link may have closed
    m_AckTimeOutWork.Set();
    m_StatusWork.Set();
    // The hand-over comes before the event, so the next thread can fetch its frame while a handler
    // is busy here. AwaitTurn then holds this thread until those before it are through, which
    // keeps the SendIt events in order.
    link.HandOver();
    if (!link.AwaitTurn({&m_StopEvent})) return;
    Raise<_ISTI_DataLinkEvents>([&](_ISTI_DataLinkEvents& s) { s.SendIt(frame); });
    return;
  }
}

// Delivers one message and ends, as the frame-out thread does with a frame. The message is claimed
// first and taken from the queue only when the thread's turn has come; a stop or pause in between
// therefore loses nothing.
void CPavonel::ReceiveThreadProc(ThreadChain::Link& link) {
  // a thread of the chain comes after a message (or with Open): one period first
  platform::Clock& clock = TheClock();
  bool paced = true;
  for (;;) {
    if (!WaitForTurn(clock, {&m_StopEvent, &m_PauseEvent}, m_ReceiveElapseTime, paced, m_ReceiveWork)) return;
    paced = false;
    if (!ClaimReceived()) continue;
    // The claim must be made before the hand-over: the claims then follow the order of the chain,
    // which TakeReceived relies on when it takes the oldest message.
    link.HandOver();
    if (!link.AwaitTurn({&m_StopEvent, &m_PauseEvent})) {
      // Stopped before its turn: the message stays held for the next receive thread.
      UnclaimReceived();
      return;
    }
    std::string message;
    bool firstOfConnection = false;
    // An empty queue means there is nothing to deliver for this turn. The chain has been handed
    // over already, so reception goes on without this thread.
    if (!TakeReceived(&message, &firstOfConnection)) return;
    // The old block has to go before the new message is parsed, or that message would be taken as
    // a continuation of it.
    if (firstOfConnection) DropUnfinishedBlock();
    // The typed events come first, raised from within the parse; the plain text follows to the
    // clients of _ISTI_LogicalEvents, whether or not the parser understood it.
    ParseMessage(message);
    Raise<_ISTI_LogicalEvents>([&](_ISTI_LogicalEvents& s) { s.Receive(message); });
    return;
  }
}

std::string CPavonel::ReceivedText(const ZNT_AppRecord& record) {
  // The length is limited to the text area, so a wrong length in the record cannot read beyond it.
  // "CONNAME INF;" with length 12 becomes the 11 characters "CONNAME INF".
  std::string text(record.text, static_cast<size_t>(std::clamp<int>(record.textLength, 0, kZntRecordTextArea - 1)));
  // A message of 255 characters without a ';' keeps all of them.
  if (!text.empty() && text.back() == ';') text.pop_back();
  return text;
}

// Reserves a message for the calling thread without removing it. The first m_ReceivedClaimed
// entries of m_Received belong to threads that wait for their turn; the entries behind them are
// free.
bool CPavonel::ClaimReceived() {
  std::lock_guard<std::mutex> g(m_ReceivedLock);
  // Limits how many threads can wait behind a slow handler. Beyond that, messages stay in the
  // transport's buffer until TakeReceived frees a place and sets m_ReceiveWork.
  if (m_ReceivedClaimed >= kMaxWaitingReceives) return false;
  // The transport is read only when every held message is claimed. With 3 held and 1 claimed, the
  // second held one is reserved and nothing is read, so messages kept over an Init or a stop come
  // before newer ones.
  if (m_Received.size() <= m_ReceivedClaimed) {
    ZNT_AppRecord record;
    if (ZNT_read_msg(&m_Socket, &record) <= 0) return false;
    m_Received.push_back(ReceivedText(record));
  }
  ++m_ReceivedClaimed;
  return true;
}

// Gives back the reservation and leaves the message in the queue, where the next ClaimReceived
// finds it unclaimed.
void CPavonel::UnclaimReceived() {
  {
    std::lock_guard<std::mutex> g(m_ReceivedLock);
    if (m_ReceivedClaimed > 0) --m_ReceivedClaimed;
  }
  // Set after the lock is released: a thread that found the limit reached is waiting for this
  // event and can look at once.
  m_ReceiveWork.Set();
}

// Removes the oldest message and tells whether it is the first of a new connection. The flag is
// only ever set to true, so the caller has to pass it in as false.
bool CPavonel::TakeReceived(std::string* message, bool* firstOfConnection) {
  // Turns come in the order of the claims, so the oldest held message is this thread's.
  std::lock_guard<std::mutex> g(m_ReceivedLock);
  if (m_ReceivedClaimed > 0) --m_ReceivedClaimed;
  // a place among the waiting messages is free again for the next receive thread
  m_ReceiveWork.Set();
  if (m_Received.empty()) return false;
  *message = std::move(m_Received.front());
  m_Received.pop_front();
  // Messages held at the last Init belong to the old connection and are counted off first. With 2
  // held, the count goes 2, 1, 0 over two calls, and the third message is reported as the first of
  // the new connection. The pending flag is cleared then, so this happens once for each Init.
  if (m_HeldFromOldConnection > 0) {
    --m_HeldFromOldConnection;
  } else if (m_NewConnectionPending) {
    m_NewConnectionPending = false;
    *firstOfConnection = true;
  }
  return true;
}

// Clears a block whose end the old connection never delivered. The parser link can outlive an
// Init, and the parser with its half-read block, so this state has to be dropped explicitly.
void CPavonel::DropUnfinishedBlock() {
  // The parse lock keeps any running parse away while the block is inspected and discarded.
  std::lock_guard<std::recursive_mutex> g(m_ParseLock);
  const ParserLink link = LinkedParser();
  if (!link.created || !link.object || link.object->PendingBlock().empty()) return;
  platform::LogLine(platform::LogLevel::Warning,
                    Format("Pavonel: the %s block of the connection before had not ended; it is dropped",
                           link.object->PendingBlock().c_str()));
  link.object->DiscardBlock();
}

// Moves every complete message out of the transport before Init resets the socket. The peer has
// had its acknowledgement for them and would not send them again.
void CPavonel::HoldTransportMessages() {
  // The lock of the held messages is taken before the transport's, the order in which
  // ClaimReceived gets to the transport as well; the reverse order in one place could lock two
  // threads against each other.
  std::lock_guard<std::mutex> g(m_ReceivedLock);
  std::lock_guard<std::recursive_mutex> t(ZNT_lock());
  ZNT_AppRecord record;
  while (ZNT_read_msg(&m_Socket, &record) > 0) m_Received.push_back(ReceivedText(record));
  // what is read from now on comes on the connection that the reset socket makes
  m_HeldFromOldConnection = m_Received.size();
  m_NewConnectionPending = true;
  // What remains in the ring after the last whole message is the beginning of one whose end did
  // not arrive. It cannot be completed on the new connection, so it is only counted for the log.
  const int rest = RingUsed(m_Socket.recvWrite, m_Socket.recvRead, kZntReceiveFifoSize);
  if (rest > 0)
    platform::LogLine(platform::LogLevel::Warning,
                      Format("Pavonel: %d received characters of an incomplete message are dropped with the link", rest));
}

// Passes one message, already without its semicolon, through the parser. The results arrive at
// ParserSink during the call and are raised from there, so client handlers run with the parse lock
// held.
void CPavonel::ParseMessage(const std::string& message) {
  std::lock_guard<std::recursive_mutex> g(m_ParseLock);
  // The parser stays alive for the whole parse, also when a client's handler closes the
  // link (and so releases the parser link) from within it.
  const ParserLink link = LinkedParser();
  // After Close there is no parser link. The message is then not parsed, but the receive thread
  // still raises its plain text.
  if (!link.created) return;
  // The result is not used: errors come back through the Parse_Error events, where they are
  // answered to the peer.
  _ParseResult result = FOUND;
  link.quenlor->Parse(message, &result);
}

// Feeds the oldest received frame to the socket and returns whether there was one, which paces
// DataLinkThreadProc.
bool CPavonel::TakeOneFrame() {
  bool reconnect = false;
  {
    std::lock_guard<std::recursive_mutex> g(m_FrameQueueLock);
    if (m_FrameQueue.empty()) return false;
    const std::string text = std::move(m_FrameQueue.front());
    m_FrameQueue.pop_front();
    reconnect = ZNT_receive_bytes(&m_Socket, text.data(), static_cast<int>(text.size())) == kZntReconnected;
  }
  // A frame can bring a message, an acknowledgement or a change of state, so all the threads that
  // depend on the socket are woken, whatever the result was.
  TransportChanged();
  // Raised after the queue lock has been released, so that a slow handler does not hold up
  // ReceiveIt on the relay's thread.
  if (reconnect) Raise<_ISTI_DataLinkEvents>([](_ISTI_DataLinkEvents& s) { s.ZudeReconnectNeeded(); });
  return true;
}

// Takes one frame a period while frames are waiting, then sleeps until ReceiveIt queues the next.
// Stop and pause both end it; frames still queued stay for its successor.
void CPavonel::DataLinkThreadProc() {
  platform::Clock& clock = TheClock();
  bool paced = true;
  for (;;) {
    if (!WaitForTurn(clock, {&m_StopEvent, &m_PauseEvent}, m_DataLinkElapseTime, paced, m_DataLinkWork)) return;
    paced = TakeOneFrame();
  }
}

void CPavonel::AckTimeOutThreadProc() {
  // The time-out counts ticks only while a frame waits for its acknowledgement: the ticks
  // run then, one a period; with nothing unacknowledged the thread waits for a frame to go.
  platform::Clock& clock = TheClock();
  for (;;) {
    if (!AwaitingAcknowledgement()) {
      // Index 2 is the work event, 0 and 1 are stop and pause. After a wake the condition is
      // tested again, since TransportChanged also reports changes that leave nothing
      // unacknowledged.
      if (clock.WaitAny({&m_StopEvent, &m_PauseEvent, &m_AckTimeOutWork}, platform::kInfinite) != 2) return;
      continue;
    }
    // The work event is not part of this wait, so traffic cannot make the ticks come faster: each
    // check of the time-out stands for one full period.
    if (clock.WaitAny({&m_StopEvent, &m_PauseEvent}, m_AckTimeOutElapseTime) != platform::kWaitTimeout) return;
    // Each call counts one tick for the waiting frame. The time-out is reached after the number of
    // ticks given to Init, and the frame-out thread is woken to repeat the window.
    if (ZNT_check_ack_timeout(&m_Socket) == kZntAckTimeout) {
      // the window goes out again
      m_FrameOutWork.Set();
      Raise<_ISTI_DataLinkEvents>([](_ISTI_DataLinkEvents& s) { s.AckTimeOut(); });
    }
  }
}

// Shows the state of the connection on the display from the start of the object to its release.
// The first look comes at once, so the display is right before any change happens.
void CPavonel::StatusThreadProc() {
  // The state is looked at when it may have changed, at most once every 100 ms (a change
  // within them shows with the next look).
  StatusText status;
  platform::Clock& clock = TheClock();
  for (;;) {
    const int state = ZNT_get_state(&m_Socket);
    // StatusText decides whether there is anything new to show. The result may be empty, and so
    // may its tip, in which case the tip on display stays.
    const auto update = status.OnState(state, clock.LocalTime());
    if (update && m_Display) {
      m_Display->SetAnimated(update->animated);
      if (update->tip) m_Display->ShowTip(*update->tip);
    }
    // The first wait leaves out the work event and so enforces the pause between two looks; the
    // second sleeps until something changes. Each returns 0 for stop.
    if (clock.WaitAny({&m_StatusStopEvent}, kStatusPeriodMs) == 0) break;
    if (clock.WaitAny({&m_StatusStopEvent, &m_StatusWork}, platform::kInfinite) == 0) break;
  }
  // At the end the display is left still, also when the last state was an animated one.
  if (m_Display) m_Display->SetAnimated(false);
}

// ---------------------------------------------------------------------------------------
// ISTI_Logical

HRESULT CPavonel::Send(const std::string& PMessage) { return QueueRecord(PMessage); }

// Resets the socket with new parameters. All values are checked before the first lock is taken, so
// a refused call leaves threads, socket and queues as they were. The link threads are not started
// again here; that is for Open.
HRESULT CPavonel::Init(int16_t PLocalPort, int16_t PForeignPort, int16_t PMode, int16_t PRepeat,
                       int16_t PTimeOutCount, int16_t PPDU_Size) {
  // The PDU size and the repeat count come from outside; values that would overrun a
  // buffer or break the frame layout are refused and change nothing.
  if (PPDU_Size < kMinPduSize || PPDU_Size > kMaxPduSize)
    return platform::Error(Format("The PDU size %d is outside the range %d to %d.", PPDU_Size, kMinPduSize, kMaxPduSize),
                           E_INVALIDARG);
  // Zero is allowed.
  if (PRepeat < 0 || PRepeat > kMaxRepeats)
    return platform::Error(Format("The repeat count %d is outside the range 0 to %d.", PRepeat, kMaxRepeats),
                           E_INVALIDARG);
  if (PTimeOutCount < kMinTimeOutCount)
    return platform::Error(Format("The time-out count %d is outside the range %d to %d.", PTimeOutCount,
                                  kMinTimeOutCount, std::numeric_limits<int16_t>::max()),
                           E_INVALIDARG);
  std::lock_guard<std::recursive_mutex> control(m_ControlLock);
  // After the release there is nothing to set up. The call succeeds without effect, as Open and
  // Close do.
  if (m_Released) return S_OK;
  // The threads must have stopped before the socket is set up anew, otherwise one of them could
  // work on it halfway through the reset.
  StopLinkThreads();
  // Messages acknowledged to the peer and not read yet are kept, as the queues are.
  HoldTransportMessages();
  m_MaxPacketSize = PPDU_Size;
  ZNT_init_socket(&m_Socket, PLocalPort, PForeignPort, PMode, PRepeat, PTimeOutCount);
  // Of the waiting threads, the status thread is the one that still runs here, and it shows the
  // state after the reset.
  TransportChanged();
  return S_OK;
}

// The port is converted to the signed type of the interface: a port of 40000 would come back as
// -25536.
HRESULT CPavonel::get_LocalPort(int16_t* pVal) {
  if (!pVal) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(ZNT_lock());
  *pVal = static_cast<int16_t>(m_Socket.localPort);
  return S_OK;
}

HRESULT CPavonel::get_ForeignPort(int16_t* pVal) {
  if (!pVal) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(ZNT_lock());
  *pVal = static_cast<int16_t>(m_Socket.foreignPort);
  return S_OK;
}

// The mode is a character and comes back as its code, 'B' as 66. The step through unsigned char
// keeps codes above 127 from turning negative.
HRESULT CPavonel::get_TransferMode(int16_t* pVal) {
  if (!pVal) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(ZNT_lock());
  *pVal = static_cast<int16_t>(static_cast<unsigned char>(m_Socket.mode));
  return S_OK;
}

HRESULT CPavonel::get_Repeats(int16_t* pVal) {
  if (!pVal) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(ZNT_lock());
  *pVal = m_Socket.repeatCount;
  return S_OK;
}

HRESULT CPavonel::get_TimeOutCounts(int16_t* pVal) {
  if (!pVal) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(ZNT_lock());
  *pVal = m_Socket.timeOutCount;
  return S_OK;
}

HRESULT CPavonel::Open() {
  // The message box waits for the user. Held under the control lock, it would block a Close or
  // release from another thread all that time. Open returns S_OK in this case too.
  if (!OpenLink()) platform::AfxMessageBox(kParserCreationFailed);  // without the control lock
  return S_OK;
}

// Opens the connection, makes sure there is a parser link and starts the threads that are not
// running. Returns false only when the parser could not be made.
bool CPavonel::OpenLink() {
  std::lock_guard<std::recursive_mutex> control(m_ControlLock);
  if (m_Released) return true;
  char mode;
  {
    std::lock_guard<std::recursive_mutex> g(ZNT_lock());
    // An attempt that still waits for the peer's answer goes back to CLOSED, so that a repeated
    // Open starts the connection from the beginning.
    if (m_Socket.state == SYN_SENT) m_Socket.state = CLOSED;
    ZNT_open_connection(&m_Socket);
    // Copied under the transport lock, because the choice of threads below is made without it.
    mode = m_Socket.mode;
  }
  TransportChanged();
  // The parser link comes before the threads: a receive thread that finds none passes its message
  // on without the typed events.
  if (!CreateParserLink()) return false;
  // Every thread body holds the object.
  const std::shared_ptr<CPavonel> self = shared_from_this();
  // Each thread is tested by itself, since the threads can be in different states: Close stops the
  // receiving side and leaves these two running, so an Open after it starts only what is missing.
  if (!m_FrameOutChain.Running()) m_FrameOutChain.Start([self](ThreadChain::Link& l) { self->FrameOutThreadProc(l); });
  if (!m_SendThread.Running()) m_SendThread.Start("PavonelSend", [self] { self->SendThreadProc(); });
  // The receiving side runs in the acknowledged mode only. In another mode frames handed to
  // ReceiveIt are queued, but no thread is started to take them.
  if (mode == kZntModeAcknowledged) {
    if (!m_ReceiveChain.Running()) m_ReceiveChain.Start([self](ThreadChain::Link& l) { self->ReceiveThreadProc(l); });
    if (!m_DataLinkThread.Running()) m_DataLinkThread.Start("PavonelDataLink", [self] { self->DataLinkThreadProc(); });
    if (!m_AckTimeOutThread.Running())
      m_AckTimeOutThread.Start("PavonelAckTime", [self] { self->AckTimeOutThreadProc(); });
  }
  return true;
}

HRESULT CPavonel::Close() {
  std::lock_guard<std::recursive_mutex> control(m_ControlLock);
  if (m_Released) return S_OK;
  int16_t busy;
  {
    std::lock_guard<std::recursive_mutex> g(ZNT_lock());
    // A link that is already closing is not closed a second time, so repeated calls of Close are
    // harmless to the sequence in progress.
    if (m_Socket.state != CLOSING) ZNT_close_connection(&m_Socket);
    // Read in the same hold of the lock as the closing, so no other thread can change the socket
    // between the two.
    busy = ZNT_get_busy(&m_Socket);
  }
  TransportChanged();
  // Pause ends only the receiving side. The send and frame-out threads do not wait on this event
  // and go on, so frames the closing socket still produces can leave. With a higher busy value the
  // receiving side goes on as well.
  if (busy < 2) {
    m_PauseEvent.Set();
    JoinChain(m_ReceiveChain);
    JoinWorker(m_DataLinkThread);
    JoinWorker(m_AckTimeOutThread);
    // Cleared after the joins; left set, it would end the threads of the next Open at their first
    // wait.
    m_PauseEvent.Reset();
  }
  // From here on the typed requests and SendBlock return S_OK without queuing anything, until Open
  // makes a new link. Send does not need the parser and still queues its text.
  ReleaseParserLink();
  return S_OK;
}

HRESULT CPavonel::get_SendElapseTime(uint32_t* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = m_SendElapseTime.load();
  return S_OK;
}

// A period below the minimum is refused and the old one stays. A wait that is already running
// keeps its length; the new period begins with the one after it.
HRESULT CPavonel::put_SendElapseTime(uint32_t newVal) {
  if (newVal < kMinSendElapseTime)
    return platform::Error(Format("The send period %u ms is outside the range %u to %u ms.", newVal, kMinSendElapseTime,
                                  std::numeric_limits<uint32_t>::max()),
                           E_INVALIDARG);
  m_SendElapseTime = newVal;
  return S_OK;
}

HRESULT CPavonel::get_SocketState(int16_t* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = ZNT_get_state(&m_Socket);
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// ISTI_DataLink

HRESULT CPavonel::ReceiveIt(const std::string& PMessage) {
  // The caller's thread only stores the frame and returns; all work on the socket is left to
  // DataLinkThreadProc.
  std::lock_guard<std::recursive_mutex> g(m_FrameQueueLock);
  if (m_FrameQueue.size() >= kMaxQueuedFrames) {
    // A relay faster than the data-link thread: the frame is lost like one lost on the
    // line, and the peer's time-out sends it again.
    platform::LogLine(platform::LogLevel::Warning,
                      Format("Pavonel: the queue of received frames is full (%u frames); a frame of %u characters is dropped",
                             static_cast<unsigned>(kMaxQueuedFrames), static_cast<unsigned>(PMessage.size())));
    // A dropped frame is not an error for the caller: it gets S_OK as for a queued one.
    return S_OK;
  }
  m_FrameQueue.push_back(PMessage);
  // Set after the frame is in the queue, so a thread woken by it finds the frame.
  m_DataLinkWork.Set();
  return S_OK;
}

HRESULT CPavonel::get_MaxPacketSize(int16_t* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = m_MaxPacketSize.load();
  return S_OK;
}

HRESULT CPavonel::put_MaxPacketSize(int16_t newVal) {
  if (newVal < kMinPduSize || newVal > kMaxPduSize)
    return platform::Error(Format("The PDU size %d is outside the range %d to %d.", newVal, kMinPduSize, kMaxPduSize),
                           E_INVALIDARG);
  m_MaxPacketSize = newVal;
  // A thread whose last look found nothing waits without limit; it is woken to look again with the
  // new size.
  m_FrameOutWork.Set();
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// Queues and the parser link

HRESULT CPavonel::QueueRecord(std::string_view text) {
  // One place of the text area is kept for the terminating zero, so the longest message is one
  // character shorter than the area. A longer one is refused, not cut.
  if (text.size() > static_cast<size_t>(kZntRecordTextArea - 1))
    return platform::Error(Format("The message of %u characters is longer than the %d an STI-C record holds.",
                                  static_cast<unsigned>(text.size()), kZntRecordTextArea - 1),
                           E_INVALIDARG);
  ZNT_AppRecord record;
  {
    // Both ports are copied in one hold of the lock, so an Init in between cannot mix old and new.
    // The record keeps the ports of this moment, even if it is sent later.
    std::lock_guard<std::recursive_mutex> g(ZNT_lock());
    record.localPort = m_Socket.localPort;
    record.foreignPort = m_Socket.foreignPort;
  }
  std::copy(text.begin(), text.end(), record.text);
  record.text[text.size()] = '\0';
  record.textLength = static_cast<int16_t>(text.size());
  std::lock_guard<std::recursive_mutex> g(m_SendQueueLock);
  m_SendQueue.push_back(record);
  // Set after the push, for the same reason as in ReceiveIt.
  m_SendWork.Set();
  return S_OK;
}

// Cuts a block into its messages and queues each as a record of its own. The text is not checked
// by the parser, yet a parser link must exist, as for the typed requests.
HRESULT CPavonel::SendBlock(const std::string& block) {
  if (!LinkedParser().created) return S_OK;
  // The pieces: up to and including each ';' (the rest when there is none), without their
  // leading white space. A piece of white space only becomes an empty record.
  std::vector<std::string_view> pieces;
  // The pieces are views into the caller's block and copy nothing; QueueRecord copies the text
  // before the block can go away.
  std::string_view rest(block);
  while (!rest.empty()) {
    const size_t semicolon = rest.find(';');
    const size_t end = semicolon == std::string_view::npos ? rest.size() : semicolon + 1;
    std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(end);
    // "A;\r\n B;C" gives the pieces "A;", "B;" and "C". White space after the last semicolon gives
    // an empty piece, which takes a place in the queue until SendOneRecord drops it.
    const size_t first = piece.find_first_not_of(" \t\r\n");
    pieces.push_back(first == std::string_view::npos ? std::string_view() : piece.substr(first));
  }
  // All or nothing: a block with a message too long for a record is refused whole.
  for (const auto& p : pieces)
    if (p.size() > static_cast<size_t>(kZntRecordTextArea - 1))
      return platform::Error(Format("A message of %u characters in the block is longer than the %d an STI-C record holds.",
                                    static_cast<unsigned>(p.size()), kZntRecordTextArea - 1),
                             E_INVALIDARG);
  // Held over the whole loop, so that no message of another thread gets between the messages of
  // the block. QueueRecord takes the same lock again, which needs the recursive mutex. Its result
  // can be ignored, since the lengths have been checked above.
  std::lock_guard<std::recursive_mutex> g(m_SendQueueLock);
  for (const auto& p : pieces) QueueRecord(p);
  return S_OK;
}

// Returns a copy. Its shared pointers keep parser and sink alive for the caller, even if
// ReleaseParserLink runs in the meantime, and no lock is held while the parser is used.
CPavonel::ParserLink CPavonel::LinkedParser() {
  std::lock_guard<std::mutex> g(m_ParserLinkLock);
  return m_Parser;
}

// The common path of the typed requests: build lets the parser write the message text, which then
// goes to the send queue. Without a parser link the call returns S_OK and sends nothing; an error
// from build is returned and nothing is queued.
template <class Build>
HRESULT CPavonel::Request(Build&& build) {
  const ParserLink link = LinkedParser();
  if (!link.created) return S_OK;
  std::string text;
  const HRESULT hr = build(link, &text);
  if (FAILED(hr)) return hr;
  return QueueRecord(text);
}

bool CPavonel::CreateParserLink() {
  // The control lock keeps creation and release apart; the link's own lock is taken only
  // to look at it and to put the new one in place.
  if (LinkedParser().created) return true;
  std::shared_ptr<CQuenlor> parser;
  // An exception from the factory is caught here and treated like a null result, so OpenLink can
  // report both in the same way.
  try {
    parser = m_ParserFactory ? m_ParserFactory() : nullptr;
  } catch (const std::exception& e) {
    platform::LogLine(platform::LogLevel::Error, std::string("Pavonel: the parser could not be made: ") + e.what());
  }
  if (!parser) return false;
  ParserLink link;
  // The shared pointer owns the parser. The pointers below are views of the same object, one for
  // each interface, and are valid only as long as it is held.
  link.object = parser;
  link.quenlor = parser.get();
  link.action = parser.get();
  link.config = parser.get();
  link.figFile = parser.get();
  link.fibGrid = parser.get();
  link.ressource = parser.get();
  link.info = parser.get();
  link.supervision = parser.get();
  link.sink = std::make_shared<ParserSink>(this);
  // One connection is made for each event interface, all with the same sink. The index of each
  // cookie has to match the one used in ReleaseParserLink, because a cookie belongs to the
  // connection point that gave it.
  link.cookies[0] = parser->ConnectionPoint<_IQuenlorEvents>().Advise(link.sink);
  link.cookies[1] = parser->ConnectionPoint<_IQuenlorActionEvents>().Advise(link.sink);
  link.cookies[2] = parser->ConnectionPoint<_IQuenlorConfigEvents>().Advise(link.sink);
  link.cookies[3] = parser->ConnectionPoint<_IQuenlorFigFileEvents>().Advise(link.sink);
  link.cookies[4] = parser->ConnectionPoint<_IQuenlorFibGridEvents>().Advise(link.sink);
  link.cookies[5] = parser->ConnectionPoint<_IQuenlorRessourceEvents>().Advise(link.sink);
  link.cookies[6] = parser->ConnectionPoint<_IQuenlorInfoEvents>().Advise(link.sink);
  link.cookies[7] = parser->ConnectionPoint<_IQuenlorSupervisionEvents>().Advise(link.sink);
  // The link is marked as created and published only when it is complete, so no thread can see one
  // with missing connections.
  link.created = true;
  std::lock_guard<std::mutex> g(m_ParserLinkLock);
  m_Parser = std::move(link);
  return true;
}

// Takes the link out under its lock and disconnects the sinks afterwards, without the lock, so
// that LinkedParser is never held up by the disconnecting. A second call finds nothing created and
// returns.
void CPavonel::ReleaseParserLink() {
  ParserLink link;
  {
    std::lock_guard<std::mutex> g(m_ParserLinkLock);
    if (!m_Parser.created) return;
    link = std::move(m_Parser);
    // Needed after the move: moving a bool only copies it, so created would stay true while the
    // pointers had gone.
    m_Parser = ParserLink();
  }
  // A parse that is running keeps its own copy of the link, and the parser with it.
  CQuenlor& p = *link.object;
  // In the same order as the Advise calls, each with its own cookie.
  p.ConnectionPoint<_IQuenlorEvents>().Unadvise(link.cookies[0]);
  p.ConnectionPoint<_IQuenlorActionEvents>().Unadvise(link.cookies[1]);
  p.ConnectionPoint<_IQuenlorConfigEvents>().Unadvise(link.cookies[2]);
  p.ConnectionPoint<_IQuenlorFigFileEvents>().Unadvise(link.cookies[3]);
  p.ConnectionPoint<_IQuenlorFibGridEvents>().Unadvise(link.cookies[4]);
  p.ConnectionPoint<_IQuenlorRessourceEvents>().Unadvise(link.cookies[5]);
  p.ConnectionPoint<_IQuenlorInfoEvents>().Unadvise(link.cookies[6]);
  p.ConnectionPoint<_IQuenlorSupervisionEvents>().Unadvise(link.cookies[7]);
}

// ---------------------------------------------------------------------------------------
// Looking inside

TSocketState CPavonel::State() { return ZNT_get_state(&m_Socket); }

size_t CPavonel::QueuedRecords() {
  std::lock_guard<std::recursive_mutex> g(m_SendQueueLock);
  return m_SendQueue.size();
}

// Copies the texts under the lock, so the result stays usable while the send thread empties the
// queue. A negative length is shown as an empty text.
std::vector<std::string> CPavonel::QueuedTexts() {
  std::lock_guard<std::recursive_mutex> g(m_SendQueueLock);
  std::vector<std::string> texts;
  for (const auto& r : m_SendQueue) texts.emplace_back(r.text, static_cast<size_t>(std::max<int16_t>(r.textLength, 0)));
  return texts;
}

size_t CPavonel::QueuedFrames() {
  std::lock_guard<std::recursive_mutex> g(m_FrameQueueLock);
  return m_FrameQueue.size();
}

// Counts all held messages, including those already claimed by a thread that waits for its turn.
size_t CPavonel::HeldMessages() {
  std::lock_guard<std::mutex> g(m_ReceivedLock);
  return m_Received.size();
}

bool CPavonel::ParserCreated() { return LinkedParser().created; }

// Looks a thread up by a fixed lower-case word; an unknown word gives false, the same as a stopped
// thread. The argument must not be null, since a string is built from it.
bool CPavonel::ThreadRunning(const char* which) {
  const std::string w = which;
  if (w == "send") return m_SendThread.Running();
  if (w == "frameout") return m_FrameOutChain.Running();
  if (w == "receive") return m_ReceiveChain.Running();
  if (w == "datalink") return m_DataLinkThread.Running();
  if (w == "acktimeout") return m_AckTimeOutThread.Running();
  if (w == "status") return m_StatusThread.Running();
  return false;
}

// ---------------------------------------------------------------------------------------
// The request family

HRESULT CPavonel::Send_CONFDEF(const std::string& PBlock) { return SendBlock(PBlock); }
// Whole blocks, here and in Send_CONFDEF, take the text as it is and are cut at the semicolons,
// unlike the requests below, which have the parser build one message from typed values.
HRESULT CPavonel::Send_FIGFILE(const std::string& PBlock) { return SendBlock(PBlock); }

// Each request below differs only in the parser interface and the Create_ function it calls. The
// lambda runs before Request returns, so capturing the arguments by reference is enough. S_OK
// means queued, or skipped for want of a parser link, not sent.
HRESULT CPavonel::Send_RCONFIG_REQ(const std::string& PName, uint32_t PUTC, uint32_t DFCT) {
  return Request([&](const ParserLink& p, std::string* m) { return p.action->Create_RCONFIG_REQ(PName, PUTC, DFCT, m); });
}

HRESULT CPavonel::Send_RCONFIG_INF() {
  return Request([&](const ParserLink& p, std::string* m) { return p.action->Create_RCONFIG_INF(m); });
}

HRESULT CPavonel::Send_RCONFIG_CAN() {
  return Request([&](const ParserLink& p, std::string* m) { return p.action->Create_RCONFIG_CAN(m); });
}

HRESULT CPavonel::Send_CONFDEF_INF(const std::string& PName) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_CONFDEF_INF(PName, m); });
}

HRESULT CPavonel::Send_CONFDEF_DEL(const std::string& PName) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_CONFDEF_DEL(PName, m); });
}

// Also the answer to an error in a received configuration: ParserSink calls it from within the
// parse, on the receive thread.
HRESULT CPavonel::Send_CONFDEF_ERR(const std::string& PName, const std::string& PCause) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_CONFDEF_ERR(PName, PCause, m); });
}

HRESULT CPavonel::Send_CONFDEF_DEF(const std::string& PName, uint8_t PNChan, uint16_t PNStrm, uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_CONFDEF_DEF(PName, PNChan, PNStrm, PNComp, PNServ, PNFigf, m); });
}

HRESULT CPavonel::Send_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection, uint16_t PSize) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_Channel_DEF(PSubChId, POption, PProtection, PSize, m); });
}

HRESULT CPavonel::Send_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_TableChannel_DEF(PSubChId, PTable, PIndex, m); });
}

HRESULT CPavonel::Send_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_SUBStream_DEF(PSTID, PSubChId, m); });
}

// Maximum rate before average, as in the matching receive event.
HRESULT CPavonel::Send_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_FIGStream_DEF(PSTID, PBPSmax, PBPSave, m); });
}

HRESULT CPavonel::Send_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_FIBStream_DEF(PSTID, PBPSmax, PBPSave, m); });
}

HRESULT CPavonel::Send_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave, uint8_t PPLen, uint8_t PPType, uint8_t PPLevel) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_PMCStream_DEF(PSTID, PBPSmax, PBPSave, PPLen, PPType, PPLevel, m); });
}

HRESULT CPavonel::Send_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PASCTy, uint32_t PSCCA) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_AComponent_DEF(PCmpId, PSTID, PSubChId, PASCTy, PSCCA, m); });
}

HRESULT CPavonel::Send_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_SComponent_DEF(PCmpId, PSTID, PSubChId, PDSCTy, PExtDSCTy, PSCCA, m); });
}

HRESULT CPavonel::Send_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA, uint16_t PSCId, uint16_t PPA, uint16_t PDG) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_PComponent_DEF(PCmpId, PSTID, PSubChId, PDSCTy, PExtDSCTy, PSCCA, PSCId, PPA, PDG, m); });
}

HRESULT CPavonel::Send_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_FComponent_DEF(PCmpId, PSTID, PFIDCId, PDSCTy, PExtDSCTy, PSCCA, m); });
}

HRESULT CPavonel::Send_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_EComponent_DEF(PCmpId, PSPID, PExtCmpId, m); });
}

// The service id is 16 bits wide here and 32 in Send_DService_DEF. Both vectors are wrapped with
// ArrayVariant for the parser's interface, and PNComp is passed beside them without being compared
// with their sizes here.
HRESULT CPavonel::Send_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId, uint8_t PNComp, const std::vector<uint8_t>& PSCIdS, const std::vector<int16_t>& PCmpId) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_PService_DEF(PSId, PLocal, PCAId, PNComp, ArrayVariant(PSCIdS), ArrayVariant(PCmpId), m); });
}

HRESULT CPavonel::Send_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId, uint8_t PNComp, const std::vector<uint8_t>& PSCIdS, const std::vector<int16_t>& PCmpId) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_DService_DEF(PSId, PLocal, PCAId, PNComp, ArrayVariant(PSCIdS), ArrayVariant(PCmpId), m); });
}

HRESULT CPavonel::Send_USEFIGFile_DEF(const std::string& PName) {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_USEFIGFile_DEF(PName, m); });
}

// A configuration can also be sent message by message. Each request then queues for itself, so
// unlike with SendBlock, records of another thread can come between its messages.
HRESULT CPavonel::Send_CONFDEF_END() {
  return Request([&](const ParserLink& p, std::string* m) { return p.config->Create_CONFDEF_END(m); });
}

HRESULT CPavonel::Send_FIGFILE_INF(const std::string& PName) {
  return Request([&](const ParserLink& p, std::string* m) { return p.figFile->Create_FIGFILE_INF(PName, m); });
}

HRESULT CPavonel::Send_FIGFILE_DEL(const std::string& PName) {
  return Request([&](const ParserLink& p, std::string* m) { return p.figFile->Create_FIGFILE_DEL(PName, m); });
}

HRESULT CPavonel::Send_FIGFILE_SEL(const std::string& PName) {
  return Request([&](const ParserLink& p, std::string* m) { return p.figFile->Create_FIGFILE_SEL(PName, m); });
}

HRESULT CPavonel::Send_FIGFILE_DES(const std::string& PName) {
  return Request([&](const ParserLink& p, std::string* m) { return p.figFile->Create_FIGFILE_DES(PName, m); });
}

// Used by clients and, for errors found in a received FIG file, by ParserSink.
HRESULT CPavonel::Send_FIGFILE_ERR(const std::string& PName, const std::string& PCause) {
  return Request([&](const ParserLink& p, std::string* m) { return p.figFile->Create_FIGFILE_ERR(PName, PCause, m); });
}

HRESULT CPavonel::Send_FIGFILE_DEF(const std::string& PName, uint8_t NRecs) {
  return Request([&](const ParserLink& p, std::string* m) { return p.figFile->Create_FIGFILE_DEF(PName, NRecs, m); });
}

HRESULT CPavonel::Send_FIGFILE_REC(const std::string& PData) {
  return Request([&](const ParserLink& p, std::string* m) { return p.figFile->Create_FIGFILE_REC(PData, m); });
}

HRESULT CPavonel::Send_FIGFILE_END() {
  return Request([&](const ParserLink& p, std::string* m) { return p.figFile->Create_FIGFILE_END(m); });
}

HRESULT CPavonel::Send_FIBGRID_INF() {
  return Request([&](const ParserLink& p, std::string* m) { return p.fibGrid->Create_FIBGRID_INF(m); });
}

HRESULT CPavonel::Send_FIBGRID_ERR(const std::string& PCause) {
  return Request([&](const ParserLink& p, std::string* m) { return p.fibGrid->Create_FIBGRID_ERR(PCause, m); });
}

HRESULT CPavonel::Send_RESOURC_INF() {
  return Request([&](const ParserLink& p, std::string* m) { return p.ressource->Create_RESOURC_INF(m); });
}

// Carries the cause alone, as do the CONNAME and FIGNAME errors below; ParserSink uses all three
// as answers to parse errors.
HRESULT CPavonel::Send_RESOURC_ERR(const std::string& PCause) {
  return Request([&](const ParserLink& p, std::string* m) { return p.ressource->Create_RESOURC_ERR(PCause, m); });
}

HRESULT CPavonel::Send_CONINFO_INF() {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_CONINFO_INF(m); });
}

HRESULT CPavonel::Send_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_CONINFO_DEF(PMaxNum, PUsedNum, m); });
}

HRESULT CPavonel::Send_CONNAME_INF() {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_CONNAME_INF(m); });
}

HRESULT CPavonel::Send_CONNAME_DEF(uint8_t PNRec) {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_CONNAME_DEF(PNRec, m); });
}

HRESULT CPavonel::Send_CONNAME_REC(const std::string& PName) {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_CONNAME_REC(PName, m); });
}

HRESULT CPavonel::Send_CONNAME_END() {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_CONNAME_END(m); });
}

HRESULT CPavonel::Send_CONNAME_ERR(const std::string& PCause) {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_CONNAME_ERR(PCause, m); });
}

HRESULT CPavonel::Send_FIGINFO_INF() {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_FIGINFO_INF(m); });
}

HRESULT CPavonel::Send_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_FIGINFO_DEF(PMaxNum, PUsedNum, m); });
}

HRESULT CPavonel::Send_FIGNAME_INF() {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_FIGNAME_INF(m); });
}

HRESULT CPavonel::Send_FIGNAME_DEF(uint8_t PNRec) {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_FIGNAME_DEF(PNRec, m); });
}

HRESULT CPavonel::Send_FIGNAME_REC(const std::string& PName) {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_FIGNAME_REC(PName, m); });
}

HRESULT CPavonel::Send_FIGNAME_END() {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_FIGNAME_END(m); });
}

HRESULT CPavonel::Send_FIGNAME_ERR(const std::string& PCause) {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_FIGNAME_ERR(PCause, m); });
}

HRESULT CPavonel::Send_COUNTER_REQ() {
  return Request([&](const ParserLink& p, std::string* m) { return p.info->Create_COUNTER_REQ(m); });
}

// The PRERROR requests tell the peer that one of its messages could not be accepted. ParserSink
// calls them while Parse is running, and if a handler has closed the link meanwhile, Request finds
// no parser link and the answer is left out.
HRESULT CPavonel::Send_PRERROR_GBG() {
  return Request([&](const ParserLink& p, std::string* m) { return p.supervision->Create_PRERROR_GBG(m); });
}

HRESULT CPavonel::Send_PRERROR_UKN(const std::string& PCmd, const std::string& Ext) {
  return Request([&](const ParserLink& p, std::string* m) { return p.supervision->Create_PRERROR_UKN(PCmd, Ext, m); });
}

HRESULT CPavonel::Send_PRERROR_SYN(const std::string& PCmd, const std::string& Ext) {
  return Request([&](const ParserLink& p, std::string* m) { return p.supervision->Create_PRERROR_SYN(PCmd, Ext, m); });
}

HRESULT CPavonel::Send_PRERROR_SEM(const std::string& PCmd, const std::string& Ext) {
  return Request([&](const ParserLink& p, std::string* m) { return p.supervision->Create_PRERROR_SEM(PCmd, Ext, m); });
}

HRESULT CPavonel::Send_PRERROR_PRT(const std::string& PCmd, const std::string& Ext) {
  return Request([&](const ParserLink& p, std::string* m) { return p.supervision->Create_PRERROR_PRT(PCmd, Ext, m); });
}

HRESULT CPavonel::Send_ALARMST_INF() {
  return Request([&](const ParserLink& p, std::string* m) { return p.supervision->Create_ALARMST_INF(m); });
}

HRESULT CPavonel::Send_STERROR_INF() {
  return Request([&](const ParserLink& p, std::string* m) { return p.supervision->Create_STERROR_INF(m); });
}

}  // namespace vyd::sti
