/*
 * Defines the boundary between the STI controller and the code around it: calls enter through pure
 * virtual methods, and news comes back through sink callbacks. Longer messages are passed piece by
 * piece, as an opening DEF call, further calls for the entries and a closing END call; several
 * also have a form that takes one block of text. Nothing here stores state or checks a sequence,
 * so implementers and callers have to keep the order themselves. Method names do not repeat across
 * the interfaces, so one class can implement several of them without a clash.
 */
#pragma once
// The C++ interfaces of the STI controller, as declared in PavonelInterfaces.xml: one
// abstract class per interface (methods return a status; out arguments are pointers)
// and one sink class per event interface, whose events do nothing unless a sink
// overrides them. Texts are byte strings in Windows-1252.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Status.h"

namespace vyd::sti {

// The general connection interface: it sets up, opens and closes the link and passes whole
// messages as text. All methods are pure, so adding one here makes each implementing class
// abstract until it defines the new method too.
class ISTI_Logical {
 public:
  // The virtual destructor lets an object be deleted through a pointer to this interface; without
  // it such a delete would be undefined behaviour.
  virtual ~ISTI_Logical() = default;
  virtual ::vyd::platform::HRESULT Send(const std::string& PMessage) = 0;
  // All six parameters have the same type, so the compiler accepts two swapped arguments without
  // complaint; check the order at the call. The type is signed and ends at 32767: a port of 40000
  // has the same 16 bits as -25536. Five of the values can be read back through the getters below,
  // while PPDU_Size has no getter in this interface.
  virtual ::vyd::platform::HRESULT Init(int16_t PLocalPort, int16_t PForeignPort, int16_t PMode, int16_t PRepeat, int16_t PTimeOutCount, int16_t PPDU_Size) = 0;
  // As with the other getters, the result travels through pVal and the return value is the status,
  // so test the status before using what pVal points to.
  virtual ::vyd::platform::HRESULT get_LocalPort(int16_t* pVal) = 0;
  virtual ::vyd::platform::HRESULT get_ForeignPort(int16_t* pVal) = 0;
  virtual ::vyd::platform::HRESULT get_TransferMode(int16_t* pVal) = 0;
  virtual ::vyd::platform::HRESULT get_Repeats(int16_t* pVal) = 0;
  virtual ::vyd::platform::HRESULT get_TimeOutCounts(int16_t* pVal) = 0;
  virtual ::vyd::platform::HRESULT Open() = 0;
  virtual ::vyd::platform::HRESULT Close() = 0;
  virtual ::vyd::platform::HRESULT get_SendElapseTime(uint32_t* pVal) = 0;
  // The elapse time is not among the Init arguments; it is set and read through its own pair of
  // methods, as an unsigned 32-bit value.
  virtual ::vyd::platform::HRESULT put_SendElapseTime(uint32_t newVal) = 0;
  virtual ::vyd::platform::HRESULT get_SocketState(int16_t* pVal) = 0;
};

// Outgoing half of the RCONFIG exchange. What comes back arrives separately, through the DEF, ACK
// and ERR events of _ISTI_LogicalActionEvents, so the status returned here is not the other side's
// answer.
class ISTI_LogicalAction {
 public:
  virtual ~ISTI_LogicalAction() = default;
  // DFCT is 32 bits wide here and in Receive_RCONFIG_DEF, but the counter event
  // Receive_COUNTER_DEF delivers PDFCT in 16 bits. Passing that value on to this call widens it
  // without loss.
  virtual ::vyd::platform::HRESULT Send_RCONFIG_REQ(const std::string& PName, uint32_t PUTC, uint32_t DFCT) = 0;
  virtual ::vyd::platform::HRESULT Send_RCONFIG_INF() = 0;
  virtual ::vyd::platform::HRESULT Send_RCONFIG_CAN() = 0;
};

// Outgoing configuration messages. A definition can go out as one text through Send_CONFDEF, or
// entry by entry between Send_CONFDEF_DEF and Send_CONFDEF_END.
class ISTI_LogicalConfig {
 public:
  virtual ~ISTI_LogicalConfig() = default;
  virtual ::vyd::platform::HRESULT Send_CONFDEF_INF(const std::string& PName) = 0;
  virtual ::vyd::platform::HRESULT Send_CONFDEF_DEL(const std::string& PName) = 0;
  virtual ::vyd::platform::HRESULT Send_CONFDEF_ERR(const std::string& PName, const std::string& PCause) = 0;
  virtual ::vyd::platform::HRESULT Send_CONFDEF(const std::string& PBlock) = 0;
  // Opens a definition and states its totals up front, so the caller must know them before sending
  // the first entry. With one channel, one stream, one component, one service and no FIG file the
  // counts are 1, 1, 1, 1, 0. PNChan is 8 bits wide and the other four are 16, so a channel count
  // of 300 would be narrowed to 44.
  virtual ::vyd::platform::HRESULT Send_CONFDEF_DEF(const std::string& PName, uint8_t PNChan, uint16_t PNStrm, uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf) = 0;
  virtual ::vyd::platform::HRESULT Send_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection, uint16_t PSize) = 0;
  virtual ::vyd::platform::HRESULT Send_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex) = 0;
  virtual ::vyd::platform::HRESULT Send_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) = 0;
  virtual ::vyd::platform::HRESULT Send_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) = 0;
  // Takes the same identifier and two rates as the FIG and FIB stream calls, followed by three
  // more bytes. Those three share one type, so their order is not checked by the compiler.
  virtual ::vyd::platform::HRESULT Send_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave, uint8_t PPLen, uint8_t PPType, uint8_t PPLevel) = 0;
  virtual ::vyd::platform::HRESULT Send_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PASCTy, uint32_t PSCCA) = 0;
  virtual ::vyd::platform::HRESULT Send_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) = 0;
  // The first six parameters match Send_SComponent_DEF in order and type; the last three are
  // extra. A change to the shared part has to be made in both, and in the matching Receive events.
  virtual ::vyd::platform::HRESULT Send_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA, uint16_t PSCId, uint16_t PPA, uint16_t PDG) = 0;
  virtual ::vyd::platform::HRESULT Send_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) = 0;
  // Unlike the other component calls, this one carries no stream identifier and no PSCCA, just
  // three 16-bit identifiers in a row that are easy to swap.
  virtual ::vyd::platform::HRESULT Send_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId) = 0;
  // The component count is passed apart from the two vectors, so the caller keeps all three in
  // step: for two components PNComp is 2 and both vectors hold two entries. PCmpId holds signed
  // values here, while the component calls above take uint16_t; 40000 there has the same bits as
  // -25536 here.
  virtual ::vyd::platform::HRESULT Send_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId, uint8_t PNComp, const std::vector<uint8_t>& PSCIdS, const std::vector<int16_t>& PCmpId) = 0;
  // Differs from Send_PService_DEF in the width of PSId, 32 bits instead of 16. Choosing the other
  // call for a wide identifier would cut it: 0x12345678 would become 0x5678.
  virtual ::vyd::platform::HRESULT Send_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId, uint8_t PNComp, const std::vector<uint8_t>& PSCIdS, const std::vector<int16_t>& PCmpId) = 0;
  virtual ::vyd::platform::HRESULT Send_USEFIGFile_DEF(const std::string& PName) = 0;
  virtual ::vyd::platform::HRESULT Send_CONFDEF_END() = 0;
};

// Outgoing FIG file messages. SEL and DES exist in this direction alone; the sink class for FIG
// files has no events for them.
class ISTI_LogicalFigFile {
 public:
  virtual ~ISTI_LogicalFigFile() = default;
  virtual ::vyd::platform::HRESULT Send_FIGFILE_INF(const std::string& PName) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGFILE_DEL(const std::string& PName) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGFILE_SEL(const std::string& PName) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGFILE_DES(const std::string& PName) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGFILE_ERR(const std::string& PName, const std::string& PCause) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGFILE(const std::string& PBlock) = 0;
  // NRecs announces the records that follow through Send_FIGFILE_REC, before Send_FIGFILE_END
  // closes the run. As a uint8_t it can state at most 255 records.
  virtual ::vyd::platform::HRESULT Send_FIGFILE_DEF(const std::string& PName, uint8_t NRecs) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGFILE_REC(const std::string& PData) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGFILE_END() = 0;
};

// Requests and error replies for the FIB grid. The grid data itself flows one way, inwards,
// through _ISTI_LogicalFibGridEvents.
class ISTI_LogicalFibGrid {
 public:
  virtual ~ISTI_LogicalFibGrid() = default;
  virtual ::vyd::platform::HRESULT Send_FIBGRID_INF() = 0;
  virtual ::vyd::platform::HRESULT Send_FIBGRID_ERR(const std::string& PCause) = 0;
};

// The sending side is just a request and an error reply; the many resource values come back one
// event at a time through _ISTI_LogicalRessourceEvents.
class ISTI_LogicalRessource {
 public:
  virtual ~ISTI_LogicalRessource() = default;
  virtual ::vyd::platform::HRESULT Send_RESOURC_INF() = 0;
  virtual ::vyd::platform::HRESULT Send_RESOURC_ERR(const std::string& PCause) = 0;
};

// Carries the information messages for configurations and FIG files in two parallel sets, CON and
// FIG. Both sets can be sent and received, so either side can ask or answer; COUNTER_REQ goes out
// only and its values return through Receive_COUNTER_DEF.
class ISTI_LogicalInfo {
 public:
  virtual ~ISTI_LogicalInfo() = default;
  virtual ::vyd::platform::HRESULT Send_CONINFO_INF() = 0;
  virtual ::vyd::platform::HRESULT Send_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) = 0;
  virtual ::vyd::platform::HRESULT Send_CONNAME_INF() = 0;
  virtual ::vyd::platform::HRESULT Send_CONNAME_DEF(uint8_t PNRec) = 0;
  virtual ::vyd::platform::HRESULT Send_CONNAME_REC(const std::string& PName) = 0;
  virtual ::vyd::platform::HRESULT Send_CONNAME_END() = 0;
  virtual ::vyd::platform::HRESULT Send_CONNAME_ERR(const std::string& PCause) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGINFO_INF() = 0;
  virtual ::vyd::platform::HRESULT Send_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGNAME_INF() = 0;
  virtual ::vyd::platform::HRESULT Send_FIGNAME_DEF(uint8_t PNRec) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGNAME_REC(const std::string& PName) = 0;
  virtual ::vyd::platform::HRESULT Send_FIGNAME_END() = 0;
  virtual ::vyd::platform::HRESULT Send_FIGNAME_ERR(const std::string& PCause) = 0;
  virtual ::vyd::platform::HRESULT Send_COUNTER_REQ() = 0;
};

// The PRERROR messages exist in both directions with the same arguments. ALARMST and STERROR go
// out as INF without arguments and come back as DEF events with the data.
class ISTI_LogicalSupervision {
 public:
  virtual ~ISTI_LogicalSupervision() = default;
  // Takes no command text, unlike the other four PRERROR calls, which name the command concerned
  // in PCmd.
  virtual ::vyd::platform::HRESULT Send_PRERROR_GBG() = 0;
  virtual ::vyd::platform::HRESULT Send_PRERROR_UKN(const std::string& PCmd, const std::string& Ext) = 0;
  virtual ::vyd::platform::HRESULT Send_PRERROR_SYN(const std::string& PCmd, const std::string& Ext) = 0;
  virtual ::vyd::platform::HRESULT Send_PRERROR_SEM(const std::string& PCmd, const std::string& Ext) = 0;
  virtual ::vyd::platform::HRESULT Send_PRERROR_PRT(const std::string& PCmd, const std::string& Ext) = 0;
  virtual ::vyd::platform::HRESULT Send_ALARMST_INF() = 0;
  virtual ::vyd::platform::HRESULT Send_STERROR_INF() = 0;
};

// The direction is the reverse of ISTI_Logical: here the method takes in a received message, and
// the SendIt event hands out one to be sent.
class ISTI_DataLink {
 public:
  virtual ~ISTI_DataLink() = default;
  virtual ::vyd::platform::HRESULT ReceiveIt(const std::string& PMessage) = 0;
  virtual ::vyd::platform::HRESULT get_MaxPacketSize(int16_t* pVal) = 0;
  virtual ::vyd::platform::HRESULT put_MaxPacketSize(int16_t newVal) = 0;
};

// Sink for messages as whole texts. Events return void, so a sink cannot report a failure to its
// caller through the return value. A sink that needs the text after the call should copy it,
// because the reference promises no longer lifetime.
class _ISTI_LogicalEvents {
 public:
  virtual ~_ISTI_LogicalEvents() = default;
  virtual void Receive([[maybe_unused]] const std::string& PMessage) {}
};

// Whoever drives the data link has to override SendIt, since the default body drops the message
// silently.
class _ISTI_DataLinkEvents {
 public:
  virtual ~_ISTI_DataLinkEvents() = default;
  virtual void SendIt([[maybe_unused]] const std::string& PMessage) {}
  // This event and the next carry no arguments, so a sink learns that something happened but not
  // which message it concerned.
  virtual void AckTimeOut() {}
  virtual void ZudeReconnectNeeded() {}
};

// Mark overrides in derived sinks with the override keyword. If a signature here changes, an
// unmarked method becomes a separate function and the empty default runs instead, without an
// error.
class _ISTI_LogicalActionEvents {
 public:
  virtual ~_ISTI_LogicalActionEvents() = default;
  virtual void Receive_RCONFIG_DEF([[maybe_unused]] const std::string& PName, [[maybe_unused]] uint32_t PUTC, [[maybe_unused]] uint32_t DFCT) {}
  virtual void Receive_RCONFIG_ACK() {}
  virtual void Receive_RCONFIG_ERR([[maybe_unused]] const std::string& PCause) {}
};

// Mirrors ISTI_LogicalConfig for incoming messages. A sink that assembles a configuration has to
// collect entries across calls, starting at Receive_CONFDEF_DEF and finishing at
// Receive_CONFDEF_END.
class _ISTI_LogicalConfigEvents {
 public:
  virtual ~_ISTI_LogicalConfigEvents() = default;
  virtual void Receive_CONFDEF_INF([[maybe_unused]] const std::string& PName) {}
  virtual void Receive_CONFDEF_DEL([[maybe_unused]] const std::string& PName) {}
  virtual void Receive_CONFDEF_ERR([[maybe_unused]] const std::string& PName, [[maybe_unused]] const std::string& PCause) {}
  virtual void Receive_CONFDEF([[maybe_unused]] const std::string& PBlock) {}
  virtual void Receive_CONFDEF_DEF([[maybe_unused]] const std::string& PName, [[maybe_unused]] uint8_t PNChan, [[maybe_unused]] uint16_t PNStrm, [[maybe_unused]] uint16_t PNComp, [[maybe_unused]] uint16_t PNServ, [[maybe_unused]] uint16_t PNFigf) {}
  virtual void Receive_Channel_DEF([[maybe_unused]] uint8_t PSubChId, [[maybe_unused]] uint8_t POption, [[maybe_unused]] uint8_t PProtection, [[maybe_unused]] uint16_t PSize) {}
  virtual void Receive_TableChannel_DEF([[maybe_unused]] uint8_t PSubChId, [[maybe_unused]] uint8_t PTable, [[maybe_unused]] uint8_t PIndex) {}
  virtual void Receive_SUBStream_DEF([[maybe_unused]] uint16_t PSTID, [[maybe_unused]] uint8_t PSubChId) {}
  virtual void Receive_FIGStream_DEF([[maybe_unused]] uint16_t PSTID, [[maybe_unused]] uint32_t PBPSmax, [[maybe_unused]] uint32_t PBPSave) {}
  virtual void Receive_FIBStream_DEF([[maybe_unused]] uint16_t PSTID, [[maybe_unused]] uint32_t PBPSmax, [[maybe_unused]] uint32_t PBPSave) {}
  virtual void Receive_PMCStream_DEF([[maybe_unused]] uint16_t PSTID, [[maybe_unused]] uint32_t PBPSmax, [[maybe_unused]] uint32_t PBPSave, [[maybe_unused]] uint8_t PPLen, [[maybe_unused]] uint8_t PPType, [[maybe_unused]] uint8_t PPLevel) {}
  virtual void Receive_AComponent_DEF([[maybe_unused]] uint16_t PCmpId, [[maybe_unused]] uint16_t PSTID, [[maybe_unused]] uint8_t PSubChId, [[maybe_unused]] uint8_t PASCTy, [[maybe_unused]] uint32_t PSCCA) {}
  virtual void Receive_SComponent_DEF([[maybe_unused]] uint16_t PCmpId, [[maybe_unused]] uint16_t PSTID, [[maybe_unused]] uint8_t PSubChId, [[maybe_unused]] uint8_t PDSCTy, [[maybe_unused]] uint16_t PExtDSCTy, [[maybe_unused]] uint32_t PSCCA) {}
  virtual void Receive_PComponent_DEF([[maybe_unused]] uint16_t PCmpId, [[maybe_unused]] uint16_t PSTID, [[maybe_unused]] uint8_t PSubChId, [[maybe_unused]] uint8_t PDSCTy, [[maybe_unused]] uint16_t PExtDSCTy, [[maybe_unused]] uint32_t PSCCA, [[maybe_unused]] uint16_t PSCId, [[maybe_unused]] uint16_t PPA, [[maybe_unused]] uint16_t PDG) {}
  virtual void Receive_FComponent_DEF([[maybe_unused]] uint16_t PCmpId, [[maybe_unused]] uint16_t PSTID, [[maybe_unused]] uint8_t PFIDCId, [[maybe_unused]] uint8_t PDSCTy, [[maybe_unused]] uint16_t PExtDSCTy, [[maybe_unused]] uint32_t PSCCA) {}
  virtual void Receive_EComponent_DEF([[maybe_unused]] uint16_t PCmpId, [[maybe_unused]] uint16_t PSPID, [[maybe_unused]] uint16_t PExtCmpId) {}
  // Delivers the identifier and two flags bytes, without the component count and lists that
  // Send_PService_DEF takes; the same holds for the DService event below.
  virtual void Receive_PService_DEF([[maybe_unused]] uint16_t PSId, [[maybe_unused]] uint8_t PLocal, [[maybe_unused]] uint8_t PCAId) {}
  virtual void Receive_DService_DEF([[maybe_unused]] uint32_t PSId, [[maybe_unused]] uint8_t PLocal, [[maybe_unused]] uint8_t PCAId) {}
  virtual void Receive_USEFIGFile_DEF([[maybe_unused]] const std::string& PName) {}
  virtual void Receive_CONFDEF_END() {}
};

class _ISTI_LogicalFigFileEvents {
 public:
  virtual ~_ISTI_LogicalFigFileEvents() = default;
  virtual void Receive_FIGFILE_INF([[maybe_unused]] const std::string& PName) {}
  virtual void Receive_FIGFILE_DEL([[maybe_unused]] const std::string& PName) {}
  virtual void Receive_FIGFILE_ERR([[maybe_unused]] const std::string& PName, [[maybe_unused]] const std::string& PCause) {}
  virtual void Receive_FIGFILE([[maybe_unused]] const std::string& PBlock) {}
  virtual void Receive_FIGFILE_DEF([[maybe_unused]] const std::string& PName, [[maybe_unused]] uint8_t NRecs) {}
  virtual void Receive_FIGFILE_REC([[maybe_unused]] const std::string& PData) {}
  virtual void Receive_FIGFILE_END() {}
};

// Receive_FIBGRID_DEF states no record count, unlike its FIG file counterpart, so a sink relies on
// Receive_FIBGRID_END to know that the records are complete.
class _ISTI_LogicalFibGridEvents {
 public:
  virtual ~_ISTI_LogicalFibGridEvents() = default;
  virtual void Receive_FIBGRID_ACT([[maybe_unused]] uint32_t PUTC) {}
  virtual void Receive_FIBGRID_ERR([[maybe_unused]] const std::string& PCause) {}
  virtual void Receive_FIBGRID([[maybe_unused]] const std::string& PBlock) {}
  virtual void Receive_FIBGRID_DEF() {}
  virtual void Receive_FIBGRID_REC([[maybe_unused]] const std::string& PAllocation) {}
  virtual void Receive_FIBGRID_END() {}
};

// Reports resources as a series of small events between Receive_RESOURC_DEF and
// Receive_RESOURC_END. Limits and identifier ranges come separately, so a sink has to gather them
// itself.
class _ISTI_LogicalRessourceEvents {
 public:
  virtual ~_ISTI_LogicalRessourceEvents() = default;
  virtual void Receive_RESOURC([[maybe_unused]] const std::string& PBlock) {}
  virtual void Receive_RESOURC_DEF([[maybe_unused]] uint16_t PNMsg) {}
  virtual void Receive_CHANCAP_MSC([[maybe_unused]] uint16_t PCapUnit) {}
  virtual void Receive_CHANCAP_FIC([[maybe_unused]] uint16_t PBPSmax) {}
  // Passes a maximum rate alone; the three stream limits below put BPSave before BPSmax, so the
  // second argument means something different there.
  virtual void Receive_STLIMIT_SUB([[maybe_unused]] uint8_t PNSUBSt, [[maybe_unused]] uint32_t BPSmax) {}
  virtual void Receive_STLIMIT_FIB([[maybe_unused]] uint8_t PNFIBSt, [[maybe_unused]] uint32_t BPSave, [[maybe_unused]] uint32_t BPSmax) {}
  virtual void Receive_STLIMIT_FIG([[maybe_unused]] uint8_t PNFIGSt, [[maybe_unused]] uint32_t BPSave, [[maybe_unused]] uint32_t BPSmax) {}
  virtual void Receive_STLIMIT_PMC([[maybe_unused]] uint8_t PNPMCSt, [[maybe_unused]] uint32_t BPSave, [[maybe_unused]] uint32_t BPSmax) {}
  // The IDALLOC events pass a low and a high bound whose width depends on the kind of identifier:
  // 8 bits here, 32 for DS, 16 for PS. Storage shared between them needs 32 bits.
  virtual void Receive_IDALLOC_SUB([[maybe_unused]] uint8_t PSubIdLo, [[maybe_unused]] uint8_t PSubIdHi) {}
  virtual void Receive_IDALLOC_DS([[maybe_unused]] uint32_t PDSIdLo, [[maybe_unused]] uint32_t PDSIdHi) {}
  virtual void Receive_IDALLOC_PS([[maybe_unused]] uint16_t PPSIdLo, [[maybe_unused]] uint16_t PPSIdHi) {}
  virtual void Receive_IDALLOC_SC([[maybe_unused]] uint16_t PSCIdLo, [[maybe_unused]] uint16_t PSCIdHi) {}
  virtual void Receive_IDALLOC_FIDC([[maybe_unused]] uint8_t PFIDCIdLo, [[maybe_unused]] uint8_t PFIDCIdHi) {}
  virtual void Receive_IDALLOC_LIH([[maybe_unused]] uint16_t PLSNLo, [[maybe_unused]] uint16_t PLSNHi) {}
  virtual void Receive_IDALLOC_LIS([[maybe_unused]] uint16_t PLSNLo, [[maybe_unused]] uint16_t PLSNHi) {}
  virtual void Receive_IDALLOC_LNH([[maybe_unused]] uint16_t PLSNLo, [[maybe_unused]] uint16_t PLSNHi) {}
  virtual void Receive_IDALLOC_LNS([[maybe_unused]] uint16_t PLSNLo, [[maybe_unused]] uint16_t PLSNHi) {}
  virtual void Receive_IDLIMIT_SUB([[maybe_unused]] uint8_t PNSub) {}
  virtual void Receive_IDLIMIT_DS([[maybe_unused]] uint16_t PNDS) {}
  virtual void Receive_IDLIMIT_PS([[maybe_unused]] uint16_t PNPS) {}
  virtual void Receive_IDLIMIT_SC([[maybe_unused]] uint16_t PNSC) {}
  virtual void Receive_IDLIMIT_SCS([[maybe_unused]] uint8_t PNSCS) {}
  virtual void Receive_IDLIMIT_FIDC([[maybe_unused]] uint8_t PNFIDC) {}
  virtual void Receive_PACKCON_DEF([[maybe_unused]] uint8_t PLen, [[maybe_unused]] uint8_t PType, [[maybe_unused]] uint8_t PLevel, [[maybe_unused]] uint16_t PSubChId, [[maybe_unused]] uint16_t PPA) {}
  // The extension value arrives as two 32-bit halves. To join them, widen the high half to 64 bits
  // before shifting, since shifting a 32-bit value by 32 is undefined: high 1 and low 2 give
  // 4294967298.
  virtual void Receive_FIGBLCK_DEF([[maybe_unused]] uint8_t PFIGType, [[maybe_unused]] uint32_t PFIGExtHigh, [[maybe_unused]] uint32_t PFIGExtLow) {}
  virtual void Receive_ANNSEND_DEF([[maybe_unused]] uint8_t PClusterId, [[maybe_unused]] uint16_t PAnnType) {}
  virtual void Receive_RESOURC_END() {}
};

// Incoming counterpart of ISTI_LogicalInfo. Names can arrive record by record between DEF and END,
// or as one text through Receive_CONNAME and Receive_FIGNAME, so a sink should be ready for both
// forms.
class _ISTI_LogicalInfoEvents {
 public:
  virtual ~_ISTI_LogicalInfoEvents() = default;
  virtual void Receive_CONINFO_INF() {}
  virtual void Receive_CONINFO_DEF([[maybe_unused]] uint8_t PMaxNum, [[maybe_unused]] uint8_t PUsedNum) {}
  virtual void Receive_CONNAME_INF() {}
  virtual void Receive_CONNAME_DEF([[maybe_unused]] uint8_t PNRec) {}
  virtual void Receive_CONNAME_REC([[maybe_unused]] const std::string& PName) {}
  virtual void Receive_CONNAME_END() {}
  virtual void Receive_CONNAME_ERR([[maybe_unused]] const std::string& PCause) {}
  virtual void Receive_FIGINFO_INF() {}
  virtual void Receive_FIGINFO_DEF([[maybe_unused]] uint8_t PMaxNum, [[maybe_unused]] uint8_t PUsedNum) {}
  virtual void Receive_FIGNAME_INF() {}
  virtual void Receive_FIGNAME_DEF([[maybe_unused]] uint8_t PNRec) {}
  virtual void Receive_FIGNAME_REC([[maybe_unused]] const std::string& PName) {}
  virtual void Receive_FIGNAME_END() {}
  virtual void Receive_FIGNAME_ERR([[maybe_unused]] const std::string& PCause) {}
  virtual void Receive_COUNTER_DEF([[maybe_unused]] uint16_t PCIFcount, [[maybe_unused]] uint32_t PUTC, [[maybe_unused]] uint16_t PDFCT) {}
  virtual void Receive_CONNAME([[maybe_unused]] const std::string& PBlock) {}
  virtual void Receive_FIGNAME([[maybe_unused]] const std::string& PBlock) {}
};

// Incoming errors and alarms. Because the defaults are empty, a sink that leaves these out
// discards such reports without a trace.
class _ISTI_LogicalSupervisionEvents {
 public:
  virtual ~_ISTI_LogicalSupervisionEvents() = default;
  virtual void Receive_PRERROR_GBG() {}
  virtual void Receive_PRERROR_UKN([[maybe_unused]] const std::string& PCmd, [[maybe_unused]] const std::string& Ext) {}
  virtual void Receive_PRERROR_SYN([[maybe_unused]] const std::string& PCmd, [[maybe_unused]] const std::string& Ext) {}
  virtual void Receive_PRERROR_SEM([[maybe_unused]] const std::string& PCmd, [[maybe_unused]] const std::string& Ext) {}
  virtual void Receive_PRERROR_PRT([[maybe_unused]] const std::string& PCmd, [[maybe_unused]] const std::string& Ext) {}
  virtual void Receive_ALARMST_DEF([[maybe_unused]] const std::string& PState, [[maybe_unused]] uint32_t PUTC) {}
  virtual void Receive_STERROR_DEF([[maybe_unused]] uint16_t PSTID, [[maybe_unused]] uint8_t PTID, [[maybe_unused]] uint8_t PErrType, [[maybe_unused]] uint16_t PDFCT) {}
};

}  // namespace vyd::sti
