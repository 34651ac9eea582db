#pragma once
// The STI parser object: parses STI-C text and raises one event per message (a block's
// events once its END has arrived and its counts match), and writes the text of every
// message the station sends.
//
// One object serves one client: it is used from one thread at a time and takes no locks
// of its own. Its block state lasts as long as the object and carries over from one
// Parse call to the next, so a block may arrive in any number of calls.
//
//   auto parser = std::make_shared<vyd::sti::CQuenlor>();
//   parser->ConnectionPoint<vyd::sti::_IQuenlorConfigEvents>().Advise(mySink);
//   vyd::sti::_ParseResult r;
//   parser->Parse(text, &r);
#include <string>
#include <string_view>
#include <vector>

#include "platform/EventSource.h"
#include "sti/quenlor/QuenlorInterfaces.h"

namespace vyd::sti {

class MessageWords;

// An open block takes at most the records its DEF message announces plus this margin (so
// that a block a few records off still ends in its count error at the END); the FIB
// grid, which announces no count, takes at most kMaxFibGridRecords. The record past the
// limit is refused with ERR_PROTOCOL, which aborts the block.
inline constexpr int64_t kBlockRecordMargin = 16;
inline constexpr int64_t kMaxFibGridRecords = 1024;

class CQuenlor final : public IQuenlor,
                       public IQuenlorAction,
                       public IQuenlorConfig,
                       public IQuenlorFigFile,
                       public IQuenlorFibGrid,
                       public IQuenlorRessource,
                       public IQuenlorInfo,
                       public IQuenlorSupervision {
 public:
  CQuenlor();
  ~CQuenlor() override;
  CQuenlor(const CQuenlor&) = delete;
  CQuenlor& operator=(const CQuenlor&) = delete;

  // The connection point of one of the eight event interfaces.
  template <typename Sink>
  platform::EventSource<Sink>& ConnectionPoint();

  // The block state, as a sink sees it while an event is raised.
  const std::string& PendingBlock() const { return m_PendingBlock; }
  bool Replaying() const { return m_Replaying; }
  bool BlockAborted() const { return m_BlockAborted; }
  size_t StoredMessages() const { return m_BlockMessages.size(); }
  // Forgets a block whose END has not arrived (its stored messages are dropped, no event
  // is raised), so that the next text starts outside any block. For a client whose texts
  // are whole (a profile block given to the profile object), and for a link whose
  // connection was set up anew (the peer does not go on with a block it had begun); not
  // within one connection, which may deliver a block in pieces.
  void DiscardBlock() { DropBlock(); }

  // IQuenlor
  HRESULT Parse(std::string_view PMessages, _ParseResult* PResult) override;

  // IQuenlorAction
  HRESULT Create_RCONFIG_REQ(std::string_view PName, uint32_t PUTC, uint32_t DFCT,
                             std::string* PMessage) override;
  HRESULT Create_RCONFIG_INF(std::string* PMessage) override;
  HRESULT Create_RCONFIG_CAN(std::string* PMessage) override;

  // IQuenlorConfig
  HRESULT Create_CONFDEF_INF(std::string_view PName, std::string* PMessage) override;
  HRESULT Create_CONFDEF_DEL(std::string_view PName, std::string* PMessage) override;
  HRESULT Create_CONFDEF_ERR(std::string_view PName, std::string_view PCause,
                             std::string* PMessage) override;
  HRESULT Create_CONFDEF_DEF(std::string_view PName, uint8_t PNChan, uint16_t PNStrm,
                             uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf,
                             std::string* PMessage) override;
  HRESULT Create_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection,
                             uint16_t PSize, std::string* PMessage) override;
  HRESULT Create_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex,
                                  std::string* PMessage) override;
  HRESULT Create_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId, std::string* PMessage) override;
  HRESULT Create_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave,
                               std::string* PMessage) override;
  HRESULT Create_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave,
                               std::string* PMessage) override;
  HRESULT Create_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave, uint8_t PPLen,
                               uint8_t PPType, uint8_t PPLevel, std::string* PMessage) override;
  HRESULT Create_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PASCTy,
                                uint32_t PSCCA, std::string* PMessage) override;
  HRESULT Create_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy,
                                uint16_t PExtDSCTy, uint32_t PSCCA, std::string* PMessage) override;
  HRESULT Create_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy,
                                uint16_t PExtDSCTy, uint32_t PSCCA, uint16_t PSCId, uint16_t PPA,
                                uint16_t PDG, std::string* PMessage) override;
  HRESULT Create_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId, uint8_t PDSCTy,
                                uint16_t PExtDSCTy, uint32_t PSCCA, std::string* PMessage) override;
  HRESULT Create_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId,
                                std::string* PMessage) override;
  HRESULT Create_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId, uint8_t PNComp,
                              const ArrayVariant& PSCIdS, const ArrayVariant& PCmpId,
                              std::string* PMessage) override;
  HRESULT Create_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId, uint8_t PNComp,
                              const ArrayVariant& PSCIdS, const ArrayVariant& PCmpId,
                              std::string* PMessage) override;
  HRESULT Create_USEFIGFile_DEF(std::string_view PName, std::string* PMessage) override;
  HRESULT Create_CONFDEF_END(std::string* PMessage) override;

  // IQuenlorFigFile
  HRESULT Create_FIGFILE_INF(std::string_view PName, std::string* PMessage) override;
  HRESULT Create_FIGFILE_DEL(std::string_view PName, std::string* PMessage) override;
  HRESULT Create_FIGFILE_SEL(std::string_view PName, std::string* PMessage) override;
  HRESULT Create_FIGFILE_DES(std::string_view PName, std::string* PMessage) override;
  HRESULT Create_FIGFILE_ERR(std::string_view PName, std::string_view PCause,
                             std::string* PMessage) override;
  HRESULT Create_FIGFILE_DEF(std::string_view PName, uint8_t NRecs, std::string* PMessage) override;
  HRESULT Create_FIGFILE_REC(std::string_view PData, std::string* PMessage) override;
  HRESULT Create_FIGFILE_END(std::string* PMessage) override;

  // IQuenlorFibGrid
  HRESULT Create_FIBGRID_INF(std::string* PMessage) override;
  HRESULT Create_FIBGRID_ERR(std::string_view PCause, std::string* PMessage) override;

  // IQuenlorRessource
  HRESULT Create_RESOURC_INF(std::string* PMessage) override;
  HRESULT Create_RESOURC_ERR(std::string_view PCause, std::string* PMessage) override;
  HRESULT Create_RESOURC_DEF(uint32_t PNMsg, std::string* PMessage) override;
  HRESULT Create_RESOURC_END(std::string* PMessage) override;
  HRESULT Create_CHANCAP_DEF_MSC(uint16_t PCapUnits, std::string* PMessage) override;
  HRESULT Create_CHANCAP_DEF_FIC(uint16_t PBPSmax, std::string* PMessage) override;
  HRESULT Create_STLIMIT_SUB(uint8_t PNSUBSt, uint32_t BPSmax, std::string* PMessage) override;
  HRESULT Create_STLIMIT_FIB(uint8_t PNFIBSt, uint32_t BPSave, uint32_t BPSmax,
                             std::string* PMessage) override;
  HRESULT Create_STLIMIT_FIG(uint8_t PNFIGSt, uint32_t BPSave, uint32_t BPSmax,
                             std::string* PMessage) override;
  HRESULT Create_STLIMIT_PMC(uint8_t PNPMCSt, uint32_t BPSave, uint32_t BPSmax,
                             std::string* PMessage) override;
  HRESULT Create_IDALLOC_SUB(uint8_t PSubIdLo, uint8_t PSubIdHi, std::string* PMessage) override;
  HRESULT Create_IDALLOC_DS(uint32_t PDSIdLo, uint32_t PDSIdHi, std::string* PMessage) override;
  HRESULT Create_IDALLOC_PS(uint16_t PPSIdLo, uint16_t PPSIdHi, std::string* PMessage) override;
  HRESULT Create_IDALLOC_SC(uint16_t PSCIdLo, uint16_t PSCIdHi, std::string* PMessage) override;
  HRESULT Create_IDALLOC_FIDC(uint8_t PFIDCIdLo, uint8_t PFIDCIdHi, std::string* PMessage) override;
  HRESULT Create_IDALLOC_LIH(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) override;
  HRESULT Create_IDALLOC_LIS(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) override;
  HRESULT Create_IDALLOC_LNH(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) override;
  HRESULT Create_IDALLOC_LNS(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) override;
  HRESULT Create_IDLIMIT_SUB(uint8_t PNSub, std::string* PMessage) override;
  HRESULT Create_IDLIMIT_DS(uint16_t PNDS, std::string* PMessage) override;
  HRESULT Create_IDLIMIT_PS(uint16_t PNPS, std::string* PMessage) override;
  HRESULT Create_IDLIMIT_SC(uint16_t PNSC, std::string* PMessage) override;
  HRESULT Create_IDLIMIT_SCS(uint8_t PNSCS, std::string* PMessage) override;
  HRESULT Create_IDLIMIT_FIDC(uint8_t PNFIDC, std::string* PMessage) override;
  HRESULT Create_PACKCON_DEF(uint8_t PLen, uint8_t PType, uint8_t PLevel, uint16_t PSubChId,
                             uint16_t PPA, std::string* PMessage) override;
  HRESULT Create_FIGBLCK_DEF(uint8_t PFIGType, uint32_t PFIGExtHigh, uint32_t PFIGExtLow,
                             std::string* PMessage) override;
  HRESULT Create_ANNSEND_DEF(uint8_t PClusterId, uint16_t PAnnType, std::string* PMessage) override;

  // IQuenlorInfo
  HRESULT Create_CONINFO_INF(std::string* PMessage) override;
  HRESULT Create_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum, std::string* PMessage) override;
  HRESULT Create_CONNAME_INF(std::string* PMessage) override;
  HRESULT Create_CONNAME_DEF(uint8_t PNRec, std::string* PMessage) override;
  HRESULT Create_CONNAME_REC(std::string_view PName, std::string* PMessage) override;
  HRESULT Create_CONNAME_END(std::string* PMessage) override;
  HRESULT Create_CONNAME_ERR(std::string_view PCause, std::string* PMessage) override;
  HRESULT Create_FIGINFO_INF(std::string* PMessage) override;
  HRESULT Create_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum, std::string* PMessage) override;
  HRESULT Create_FIGNAME_INF(std::string* PMessage) override;
  HRESULT Create_FIGNAME_DEF(uint8_t PNRec, std::string* PMessage) override;
  HRESULT Create_FIGNAME_REC(std::string_view PName, std::string* PMessage) override;
  HRESULT Create_FIGNAME_END(std::string* PMessage) override;
  HRESULT Create_FIGNAME_ERR(std::string_view PCause, std::string* PMessage) override;
  HRESULT Create_COUNTER_REQ(std::string* PMessage) override;

  // IQuenlorSupervision
  HRESULT Create_PRERROR_GBG(std::string* PMessage) override;
  HRESULT Create_PRERROR_UKN(std::string_view PCmd, std::string_view Ext,
                             std::string* PMessage) override;
  HRESULT Create_PRERROR_SYN(std::string_view PCmd, std::string_view Ext,
                             std::string* PMessage) override;
  HRESULT Create_PRERROR_SEM(std::string_view PCmd, std::string_view Ext,
                             std::string* PMessage) override;
  HRESULT Create_PRERROR_PRT(std::string_view PCmd, std::string_view Ext,
                             std::string* PMessage) override;
  HRESULT Create_ALARMST_INF(std::string* PMessage) override;
  HRESULT Create_STERROR_INF(std::string* PMessage) override;

 private:
  // One message (a piece without its delimiter and leading white space).
  _ParseResult ParseMessage(std::string_view text);
  // The family parsers, offered the message in this order.
  _ParseResult ParseAction(const MessageWords& m);
  _ParseResult ParseConfig(const MessageWords& m);
  _ParseResult ParseRessource(const MessageWords& m);
  _ParseResult ParseFigFile(const MessageWords& m);
  _ParseResult ParseFibGrid(const MessageWords& m);
  _ParseResult ParseInfo(const MessageWords& m);
  _ParseResult ParseSupervision(const MessageWords& m);

  // Block checks. Each returns true when it has decided the message's result.
  bool OpeningCheck(_ParseResult& result);
  bool IdleCheck(_ParseResult& result) const;
  // An aborted block swallows the record (FOUND); a record outside its block fails, and
  // so does one past the block's record limit.
  bool RecordCheck(std::string_view block, _ParseResult& result);
  // A validated DEF message: opens the block and stores the message; true while
  // replaying, when the caller raises the DEF event instead.
  bool OpenBlock(const MessageWords& m, std::string_view block);
  // A validated record: stored; true while replaying, when the caller raises its event.
  bool StoreRecord(const MessageWords& m);
  // The END of a block: Done with the result, RaiseEnd while replaying, or Close after
  // the END has been stored: the caller applies the count rule, then replays.
  enum class EndStep { Done, RaiseEnd, Close };
  EndStep EndCheck(const MessageWords& m, std::string_view block, _ParseResult& result);
  // Parses the stored messages again, raising their events; the block text of the
  // messages that answered FOUND. The caller raises the whole-block event, then EndReplay.
  _ParseResult Replay(std::string& block);
  void EndReplay();
  void DropBlock();
  // A count field of the stored DEF message, read again.
  int64_t StoredCount(size_t word) const;
  // The most records the open block takes, from its stored DEF message.
  int64_t RecordLimit() const;

  void RaiseError(_ParseResult result, const MessageWords& m);

  std::string m_PendingBlock;
  std::vector<std::string> m_BlockMessages;
  bool m_Replaying = false;
  bool m_BlockAborted = false;
  // The most records of the block being collected (set when its DEF is stored).
  int64_t m_BlockRecordLimit = 0;

  platform::EventSource<_IQuenlorEvents> m_QuenlorEvents;
  platform::EventSource<_IQuenlorActionEvents> m_ActionEvents;
  platform::EventSource<_IQuenlorConfigEvents> m_ConfigEvents;
  platform::EventSource<_IQuenlorRessourceEvents> m_RessourceEvents;
  platform::EventSource<_IQuenlorFigFileEvents> m_FigFileEvents;
  platform::EventSource<_IQuenlorFibGridEvents> m_FibGridEvents;
  platform::EventSource<_IQuenlorInfoEvents> m_InfoEvents;
  platform::EventSource<_IQuenlorSupervisionEvents> m_SupervisionEvents;
};

template <>
inline platform::EventSource<_IQuenlorEvents>& CQuenlor::ConnectionPoint<_IQuenlorEvents>() {
  return m_QuenlorEvents;
}
template <>
inline platform::EventSource<_IQuenlorActionEvents>&
CQuenlor::ConnectionPoint<_IQuenlorActionEvents>() {
  return m_ActionEvents;
}
template <>
inline platform::EventSource<_IQuenlorConfigEvents>&
CQuenlor::ConnectionPoint<_IQuenlorConfigEvents>() {
  return m_ConfigEvents;
}
template <>
inline platform::EventSource<_IQuenlorRessourceEvents>&
CQuenlor::ConnectionPoint<_IQuenlorRessourceEvents>() {
  return m_RessourceEvents;
}
template <>
inline platform::EventSource<_IQuenlorFigFileEvents>&
CQuenlor::ConnectionPoint<_IQuenlorFigFileEvents>() {
  return m_FigFileEvents;
}
template <>
inline platform::EventSource<_IQuenlorFibGridEvents>&
CQuenlor::ConnectionPoint<_IQuenlorFibGridEvents>() {
  return m_FibGridEvents;
}
template <>
inline platform::EventSource<_IQuenlorInfoEvents>& CQuenlor::ConnectionPoint<_IQuenlorInfoEvents>() {
  return m_InfoEvents;
}
template <>
inline platform::EventSource<_IQuenlorSupervisionEvents>&
CQuenlor::ConnectionPoint<_IQuenlorSupervisionEvents>() {
  return m_SupervisionEvents;
}

}  // namespace vyd::sti
