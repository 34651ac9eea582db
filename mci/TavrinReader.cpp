// Reading a CONFDEF block: ITavrin::Set and the receiver of the parser's configuration
// events, which turns every record into an element through the object's own interfaces.
#include <new>

#include "mci/Tavrin.h"
#include "mci/TavrinHelpers.h"

namespace vyd::mci {

using namespace detail;

// Connected to the parser only while Set runs; forwards each configuration event that
// the object takes to its handler.
class CTavrin::ParserSink final : public sti::_IQuenlorConfigEvents {
 public:
  explicit ParserSink(CTavrin& owner) : m_Owner(owner) {}

  // The handlers return an HRESULT but the events return void, so a refusal ends here. A record
  // the object turns down is left out, the parser goes on with the next one, and Set learns
  // nothing of it, because it judges the read by its two flags and the result of Parse.
  void Parsed_CONFDEF_DEF(const std::string& PName, uint8_t PNChan, uint16_t PNStrm,
                          uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf) override {
    m_Owner.OnParsed_CONFDEF_DEF(PName, PNChan, PNStrm, PNComp, PNServ, PNFigf);
  }
  void Parsed_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection,
                          uint16_t PSize) override {
    m_Owner.OnParsed_Channel_DEF(PSubChId, POption, PProtection, PSize);
  }
  void Parsed_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex) override {
    m_Owner.OnParsed_TableChannel_DEF(PSubChId, PTable, PIndex);
  }
  void Parsed_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId) override {
    m_Owner.OnParsed_SUBStream_DEF(PSTID, PSubChId);
  }
  void Parsed_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) override {
    m_Owner.OnParsed_FIGStream_DEF(PSTID, PBPSmax, PBPSave);
  }
  void Parsed_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) override {
    m_Owner.OnParsed_FIBStream_DEF(PSTID, PBPSmax, PBPSave);
  }
  void Parsed_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave, uint8_t PPLen,
                            uint8_t PPType, uint8_t PPLevel) override {
    m_Owner.OnParsed_PMCStream_DEF(PSTID, PBPSmax, PBPSave, PPLen, PPType, PPLevel);
  }
  void Parsed_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PASCTy,
                             uint32_t PSCCA) override {
    m_Owner.OnParsed_AComponent_DEF(PCmpId, PSTID, PSubChId, PASCTy, PSCCA);
  }
  void Parsed_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy,
                             uint16_t PExtDSCTy, uint32_t PSCCA) override {
    m_Owner.OnParsed_SComponent_DEF(PCmpId, PSTID, PSubChId, PDSCTy, PExtDSCTy, PSCCA);
  }
  void Parsed_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy,
                             uint16_t PExtDSCTy, uint32_t PSCCA, uint16_t PSCId, uint16_t PPA,
                             uint16_t PDG) override {
    m_Owner.OnParsed_PComponent_DEF(PCmpId, PSTID, PSubChId, PDSCTy, PExtDSCTy, PSCCA, PSCId,
                                    PPA, PDG);
  }
  void Parsed_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId, uint8_t PDSCTy,
                             uint16_t PExtDSCTy, uint32_t PSCCA) override {
    m_Owner.OnParsed_FComponent_DEF(PCmpId, PSTID, PFIDCId, PDSCTy, PExtDSCTy, PSCCA);
  }
  void Parsed_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId) override {
    m_Owner.OnParsed_EComponent_DEF(PCmpId, PSPID, PExtCmpId);
  }
  void Parsed_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId) override {
    m_Owner.OnParsed_PService_DEF(PSId, PLocal, PCAId);
  }
  void Parsed_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId) override {
    m_Owner.OnParsed_DService_DEF(PSId, PLocal, PCAId);
  }
  void Parsed_ServiceComponent(uint32_t PSId, uint8_t PSCIdS, uint16_t PCmpId) override {
    m_Owner.OnParsed_ServiceComponent(PSId, PSCIdS, PCmpId);
  }
  void Parsed_UseFIGFile_DEF(const std::string& PName) override {
    m_Owner.OnParsed_UseFIGFile_DEF(PName);
  }
  void Parsed_CONFDEF_END() override { m_Owner.OnBlockEnd(); }

 private:
  // A plain reference, because the object itself holds this sink in m_Sink; a shared pointer back
  // to it would keep both alive for ever.
  CTavrin& m_Owner;
};

// Needs m_Parser to be set, which Set checks first, and m_Builders to point to a CQuenlor, because
// the static_cast checks nothing at run time.
void CTavrin::ResetParserBlock() {
  auto* quenlor = static_cast<sti::CQuenlor*>(m_Builders);
  if (quenlor->PendingBlock().empty()) return;
  // A piece that is no message aborts the open block; the END of the aborted block then
  // closes it without any event.
  sti::_ParseResult r = sti::FOUND;
  m_Parser->Parse("?;", &r);
  // The pending text is fetched again after the abort. The blank keeps END a word of its own: a
  // pending "ABC" is sent as "ABC END;". The outcome in r is not looked at.
  m_Parser->Parse(quenlor->PendingBlock() + " END;", &r);
}

// Connects the sink, lets Parse drive the handlers, and disconnects again. The handlers run inside
// the Parse call, so the two flags already tell how far the read came when it returns.
HRESULT CTavrin::Set(std::string_view Block) {
  Lock g(m_Lock);
  if (!m_Parser || !m_ParserEvents) return Fail(kParserCreateFailed);
  // The configuration is replaced only once the parser has checked the whole block and
  // raises its DEF event; a block that the parser refuses leaves it as it was.
  m_ReadStarted = false;
  m_ReadComplete = false;
  // The sink is built on the first call and kept for later ones; only the connection is made anew
  // each time. A failed allocation becomes a refusal instead of an exception that leaves the
  // interface.
  if (!m_Sink) {
    try {
      m_Sink = std::make_shared<ParserSink>(*this);
    } catch (const std::bad_alloc&) {
      return Fail("Failed to advise to the Parser");
    }
  }
  m_SinkCookie = m_ParserEvents->Advise(m_Sink);
  if (m_SinkCookie == 0) return Fail("Failed to advise to the Parser");

  sti::_ParseResult result = sti::NOT_FOUND;
  const HRESULT parsed = m_Parser->Parse(Block, &result);
  // Runs after a failed Parse too, so that no unfinished block stays pending for the next Set. The
  // flags are read only afterwards, so this step must raise no end event: that would make a
  // cut-off block count as complete.
  ResetParserBlock();

  // The result is kept rather than tested at once, so the cookie and both flags are cleared on
  // every path below.
  const bool unadvised = m_ParserEvents->Unadvise(m_SinkCookie);
  m_SinkCookie = 0;
  // Both events must have come. A text without a configuration gives false && false and is refused
  // below even if Parse itself reports success.
  const bool complete = m_ReadStarted && m_ReadComplete;
  m_ReadStarted = false;
  m_ReadComplete = false;
  if (!unadvised) return Fail("Failed to unadvise to the Parser");
  if (platform::FAILED(parsed) || !complete) return Fail("Failed to read the config !");
  return S_OK;
}

// --- the handlers -------------------------------------------------------------------------

HRESULT CTavrin::OnParsed_CONFDEF_DEF(const std::string& PName, uint8_t /*PNChan*/,
                                      uint16_t /*PNStrm*/, uint16_t /*PNComp*/,
                                      uint16_t /*PNServ*/, uint16_t /*PNFigf*/) {
  // The five counts of the event go unused; the elements come one by one with the later events.
  Lock g(m_Lock);
  // Only the first DEF of a Set empties the configuration. With two blocks in one text, the second
  // sets the name again and adds its records to those of the first.
  if (!m_ReadStarted) {
    DeleteAll();
    m_ReadStarted = true;
  }
  // The flag is already set here, so a refused name, say one of 17 characters where 16 are
  // allowed, does not stop the records that follow from being added.
  return put_Name(PName);
}

void CTavrin::OnBlockEnd() {
  Lock g(m_Lock);
  // An end without a DEF before it changes nothing, so Set still refuses.
  if (m_ReadStarted) m_ReadComplete = true;
}

HRESULT CTavrin::OnParsed_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection,
                                      uint16_t PSize) {
  _TU_CHANNEL c{};
  c.L = {POption, PProtection, PSize};
  return AddSubChannel(PSubChId, _TE_CHANNEL::LONG_FORM, c);
}

HRESULT CTavrin::OnParsed_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex) {
  // The event carries no size; the braces leave S.Size at 0.
  _TU_CHANNEL c{};
  c.S.Table = PTable;
  c.S.Index = PIndex;
  return AddSubChannel(PSubChId, _TE_CHANNEL::SHORT_FORM, c);
}

HRESULT CTavrin::OnParsed_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId) {
  _TU_STREAM s{};
  s.SUB.SubChId = PSubChId;
  return AddStream(PSTID, _TE_STREAM::SUB, s);
}

HRESULT CTavrin::OnParsed_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) {
  _TU_STREAM s{};
  s.FIG = {PBPSmax, PBPSave};
  return AddStream(PSTID, _TE_STREAM::FIG, s);
}

HRESULT CTavrin::OnParsed_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) {
  _TU_STREAM s{};
  s.FIB = {PBPSmax, PBPSave};
  return AddStream(PSTID, _TE_STREAM::FIB, s);
}

HRESULT CTavrin::OnParsed_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave,
                                        uint8_t PPLen, uint8_t PPType, uint8_t PPLevel) {
  _TU_STREAM s{};
  // Filled by position. The last three fields are all uint8_t, so reordering them in the record
  // would swap values without a compile error.
  s.PMC = {PBPSmax, PBPSave, PPLen, PPType, PPLevel};
  return AddStream(PSTID, _TE_STREAM::PMC, s);
}

void CTavrin::CompleteStream(uint16_t PSTID, bool subChannelStream, uint8_t PSubChId) {
  Lock g(m_Lock);
  // The first definition wins. If two components name stream 5 with sub-channels 3 and 4, the
  // first creates it on 3 and the second finds it present, so its 4 does not alter the stream.
  if (m_Streams.count(PSTID) != 0) return;
  // The block leaves out the streams whose components belong to services: the
  // component's line names the stream, which comes back from it. A refusal here makes
  // the component's own addition refuse in turn.
  _TU_STREAM s{};
  if (subChannelStream) {
    s.SUB.SubChId = PSubChId;
    AddStream(PSTID, _TE_STREAM::SUB, s);
  } else {
    // A component's line carries no bit rates, so both start at 0.
    s.FIG = {0, 0};
    AddStream(PSTID, _TE_STREAM::FIG, s);
  }
}

HRESULT CTavrin::OnParsed_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                         uint8_t PASCTy, uint32_t PSCCA) {
  // Held across both steps, so no other thread taking m_Lock gets between the stream and its
  // component. CompleteStream and this handler lock m_Lock in turn, so it must allow nested
  // locking by one thread.
  Lock g(m_Lock);
  CompleteStream(PSTID, true, PSubChId);
  _TU_COMPONENT c{};
  c.A = {PSTID, PSubChId, PASCTy, PSCCA};
  return AddComponent(PCmpId, _TE_COMPONENT::A, c);
}

HRESULT CTavrin::OnParsed_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                         uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) {
  Lock g(m_Lock);
  CompleteStream(PSTID, true, PSubChId);
  _TU_COMPONENT c{};
  c.S = {PSTID, PSubChId, PDSCTy, PExtDSCTy, PSCCA};
  return AddComponent(PCmpId, _TE_COMPONENT::S, c);
}

HRESULT CTavrin::OnParsed_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                         uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA,
                                         uint16_t PSCId, uint16_t PPA, uint16_t PDG) {
  Lock g(m_Lock);
  CompleteStream(PSTID, true, PSubChId);
  _TU_COMPONENT c{};
  // The mask keeps the low seven bits of PDSCTy: 0x85 is stored as 0x05. The stream-mode and FIDC
  // handlers pass the value unmasked.
  c.P = {PSTID, PSubChId, static_cast<uint8_t>(PDSCTy & 0x7F), PExtDSCTy, PSCCA, PSCId, PPA, PDG};
  return AddComponent(PCmpId, _TE_COMPONENT::P, c);
}

HRESULT CTavrin::OnParsed_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId,
                                         uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) {
  Lock g(m_Lock);
  // The stream comes back as a FIG stream, for which the sub-channel argument is not read; the 0
  // only fills the place.
  CompleteStream(PSTID, false, 0);
  _TU_COMPONENT c{};
  c.F = {PSTID, PFIDCId, PDSCTy, PExtDSCTy, PSCCA};
  return AddComponent(PCmpId, _TE_COMPONENT::F, c);
}

// An external component names no stream, so there is none to complete, and the single call needs
// no lock around it.
HRESULT CTavrin::OnParsed_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId) {
  _TU_COMPONENT c{};
  c.E = {PSPID, PExtCmpId};
  return AddComponent(PCmpId, _TE_COMPONENT::E, c);
}

// The 16-bit PSId widens to the 32 bits of AddService with zeros above: 0xD123 becomes 0x0000D123.
// Only Local and CAId are filled; the components arrive with their own events.
HRESULT CTavrin::OnParsed_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId) {
  _TU_SERVICE s{};
  s.P.Local = PLocal;
  s.P.CAId = PCAId;
  return AddService(PSId, _TE_SERVICE::PROG, s);
}

HRESULT CTavrin::OnParsed_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId) {
  _TU_SERVICE s{};
  s.D.Local = PLocal;
  s.D.CAId = PCAId;
  return AddService(PSId, _TE_SERVICE::DATA, s);
}

HRESULT CTavrin::OnParsed_ServiceComponent(uint32_t PSId, uint8_t PSCIdS, uint16_t PCmpId) {
  // Applied at once, with no queue, so the outcome depends on what the block's earlier records
  // have added. PSCIdS passes unchanged, so 255 keeps its meaning of letting the service choose.
  return AddComponentToService(PSId, PSCIdS, PCmpId);
}

HRESULT CTavrin::OnParsed_UseFIGFile_DEF(const std::string& PName) { return AddFIGFile(PName); }

}  // namespace vyd::mci
