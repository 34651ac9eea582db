// IMCIStream: adding, changing, reading, renumbering and removing streams.
#include <new>
#include <set>

#include "mci/Tavrin.h"
#include "mci/TavrinHelpers.h"

namespace vyd::mci {

using namespace detail;

namespace {

constexpr const char* kNoStream = "There exists no stream with this ID !";

// The parameter has 32 bits so that ReplaceSTIDs can test its ids unshortened. As a 16-bit value
// 0x10001 would pass as 1.
HRESULT CheckSTID(uint32_t id) { return id > 0xFFF ? TooBig("STID", "[0,0xFFF]") : S_OK; }

// Each rate is bounded on its own, and 0 is accepted for both.
HRESULT CheckRates(uint32_t BPSmax, uint32_t BPSave) {
  if (BPSmax > 228000) return TooBig("BPSmax", "[0,228000]");
  if (BPSave > 228000) return TooBig("BPSave", "[0,228000]");
  return S_OK;
}

HRESULT CheckPMC(const _TS_PMC_STREAM& p) {
  if (HRESULT hr = CheckRates(p.BPSmax, p.BPSave); FAILED(hr)) return hr;
  if (p.PLen != 0 && p.PLen != 24 && p.PLen != 48 && p.PLen != 72 && p.PLen != 96) {
    return Fail("The PLen is not valid,\nuse a value in set {0,24,48,72,96} !");
  }
  if (p.PType != 'U' && p.PType != 'E') {
    return Fail("The PType is not valid,\nuse a value in set {U,E} !");
  }
  // PLevel matters for type U only; with type E any value passes.
  if (p.PType == 'U') {
    if (p.PLevel < 1) return TooSmall("PLevel", "[1,5]");
    if (p.PLevel > 5) return TooBig("PLevel", "[1,5]");
  }
  return S_OK;
}

// Callers return S_OK without a change for other values. The switches in AddStream and
// ChangeStream rely on this and have no default case.
bool KnownStreamType(_TE_STREAM t) {
  return t == _TE_STREAM::SUB || t == _TE_STREAM::FIG || t == _TE_STREAM::FIB ||
         t == _TE_STREAM::PMC;
}

}  // namespace

// Takes no lock, so the caller must hold m_Lock. The type is compared exactly: kTypeStream does
// not stand for all kinds here, as it does in StreamList.
uint16_t CTavrin::CountStreams(uint32_t type) const {
  uint16_t n = 0;
  for (const auto& entry : m_Streams) {
    if (entry.second->GetType() == type) ++n;
  }
  return n;
}

HRESULT CTavrin::get_NStrm(uint16_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  *pVal = static_cast<uint16_t>(m_Streams.size());
  return S_OK;
}

HRESULT CTavrin::get_NSUBStrm(uint16_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  *pVal = CountStreams(kTypeSubChannelStream);
  return S_OK;
}

HRESULT CTavrin::get_NFIGStrm(uint16_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  *pVal = CountStreams(kTypeFIGStream);
  return S_OK;
}

HRESULT CTavrin::get_NFIBStrm(uint16_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  *pVal = CountStreams(kTypeFIBStream);
  return S_OK;
}

HRESULT CTavrin::get_NPMCStrm(uint16_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  *pVal = CountStreams(kTypePMCStream);
  return S_OK;
}

// Works in two rounds over the kind: the first checks the values and finds the sub-channel, the
// second builds the object. Nothing is created until the record and the STID have both been
// accepted.
HRESULT CTavrin::AddStream(uint16_t PSTID, _TE_STREAM PStreamType, _TU_STREAM PStream) {
  Lock g(m_Lock);
  if (!KnownStreamType(PStreamType)) return S_OK;
  constexpr const char* kPresent = "There allways exists a stream with this ID !";
  if (HRESULT hr = CheckSTID(PSTID); FAILED(hr)) return hr;
  // Set for SUB streams only, and read only in the SUB case of the second switch.
  STI_Channel* channel = nullptr;
  switch (PStreamType) {
    case _TE_STREAM::SUB: {
      const auto it = m_Channels.find(PStream.SUB.SubChId);
      if (it == m_Channels.end()) return Fail("There exists no subchannel with this ID !");
      // The stream will refer to a sub-channel that m_Channels owns. That is why RemoveSubChannel
      // removes the streams before the sub-channel.
      channel = it->second.get();
      break;
    }
    case _TE_STREAM::FIG:
      if (HRESULT hr = CheckRates(PStream.FIG.BPSmax, PStream.FIG.BPSave); FAILED(hr)) return hr;
      break;
    case _TE_STREAM::FIB:
      if (HRESULT hr = CheckRates(PStream.FIB.BPSmax, PStream.FIB.BPSave); FAILED(hr)) return hr;
      break;
    case _TE_STREAM::PMC:
      if (HRESULT hr = CheckPMC(PStream.PMC); FAILED(hr)) return hr;
      break;
  }
  // The STID is tested after the values, so a bad record under a used STID is reported as a bad
  // record.
  if (m_Streams.count(PSTID) != 0) return Fail(kPresent);
  try {
    // The map holds all kinds through the base class. GetType is what later tells which derived
    // class an entry has.
    std::unique_ptr<STI_Stream> stream;
    switch (PStreamType) {
      case _TE_STREAM::SUB:
        stream = std::make_unique<STI_SubChannelStream>(PSTID, channel);
        break;
      case _TE_STREAM::FIG:
        stream = std::make_unique<STI_FIGStream>(PSTID, PStream.FIG.BPSmax, PStream.FIG.BPSave);
        break;
      case _TE_STREAM::FIB:
        stream = std::make_unique<STI_FIBStream>(PSTID, PStream.FIB.BPSmax, PStream.FIB.BPSave);
        break;
      case _TE_STREAM::PMC:
        stream = std::make_unique<STI_PMCStream>(PSTID, PStream.PMC.BPSmax, PStream.PMC.BPSave,
                                                 PStream.PMC.PLen, PStream.PMC.PType,
                                                 PStream.PMC.PLevel);
        break;
    }
    m_Streams.emplace(PSTID, std::move(stream));
  } catch (const std::bad_alloc&) {
    return Fail("Not enough memory to allocate a new Stream-Object !");
  }
  return S_OK;
}

HRESULT CTavrin::RemoveStream(uint16_t PSTID) {
  Lock g(m_Lock);
  if (HRESULT hr = CheckSTID(PSTID); FAILED(hr)) return hr;
  auto it = m_Streams.find(PSTID);
  if (it == m_Streams.end()) return Fail(kNoStream);
  // Its components go first (and out of their services); their results do not stop this.
  for (const uint32_t cmpId : it->second->GetReferrerIds()) {
    // CmpIds go no higher than 9999 in AddComponentToService's check, so they fit the 16-bit
    // parameter.
    RemoveComponent(static_cast<uint16_t>(cmpId));
  }
  // The stream is looked up again so that the erase does not depend on an iterator obtained before
  // the removals. If the stream is gone by now, the call still succeeds.
  it = m_Streams.find(PSTID);
  if (it != m_Streams.end()) m_Streams.erase(it);
  return S_OK;
}

HRESULT CTavrin::ChangeStreamId(uint16_t POldSTID, uint16_t PNewSTID) {
  Lock g(m_Lock);
  if (HRESULT hr = CheckSTID(POldSTID); FAILED(hr)) return hr;
  if (HRESULT hr = CheckSTID(PNewSTID); FAILED(hr)) return hr;
  auto node = m_Streams.find(POldSTID);
  if (node == m_Streams.end()) return Fail(kNoStream);
  // The stream's own STID counts as taken too, so a change from 5 to 5 is refused.
  if (m_Streams.count(PNewSTID) != 0) {
    return Fail("There allways exists a stream with this new ID !");
  }
  // Moving the node keeps the stream object at its address, so pointers to it remain valid. The id
  // inside the object and the map key must be set together.
  auto moved = m_Streams.extract(node);
  moved.mapped()->SetId(PNewSTID);
  moved.key() = PNewSTID;
  m_Streams.insert(std::move(moved));
  return S_OK;
}

// A stream keeps its kind for life; a record of another kind is refused. To change the kind,
// remove the stream and add a new one.
HRESULT CTavrin::ChangeStream(uint16_t PSTID, _TE_STREAM PStreamType, _TU_STREAM PStream) {
  Lock g(m_Lock);
  if (!KnownStreamType(PStreamType)) return S_OK;
  if (HRESULT hr = CheckSTID(PSTID); FAILED(hr)) return hr;
  const auto it = m_Streams.find(PSTID);
  if (it == m_Streams.end()) return Fail(kNoStream);
  STI_Stream& stream = *it->second;
  // The values are checked as AddStream checks them, last: a changed stream must still
  // write a line that the block reader accepts.
  switch (PStreamType) {
    case _TE_STREAM::SUB: {
      // The sub-channel is looked up before the kind is compared, so an unknown SubChId is the
      // error reported even if the stream is no SUB stream.
      const auto ch = m_Channels.find(PStream.SUB.SubChId);
      if (ch == m_Channels.end()) return Fail("There exists no channel with this ID !");
      if (stream.GetType() != kTypeSubChannelStream) {
        return Fail("The stream is not a channel-stream !");
      }
      // The downcast is valid only because GetType was compared just above. The stream moves to
      // the other sub-channel and keeps its STID.
      static_cast<STI_SubChannelStream&>(stream).SetChannel(ch->second.get());
      break;
    }
    case _TE_STREAM::FIG:
      if (stream.GetType() != kTypeFIGStream) return Fail("The stream is not a FIG-stream !");
      // The check comes before SetRates, so refused values leave the old rates in place.
      if (HRESULT hr = CheckRates(PStream.FIG.BPSmax, PStream.FIG.BPSave); FAILED(hr)) return hr;
      stream.SetRates(PStream.FIG.BPSmax, PStream.FIG.BPSave);
      break;
    case _TE_STREAM::FIB:
      if (stream.GetType() != kTypeFIBStream) return Fail("The stream is not a FIB-stream !");
      if (HRESULT hr = CheckRates(PStream.FIB.BPSmax, PStream.FIB.BPSave); FAILED(hr)) return hr;
      stream.SetRates(PStream.FIB.BPSmax, PStream.FIB.BPSave);
      break;
    case _TE_STREAM::PMC:
      if (stream.GetType() != kTypePMCStream) return Fail("The stream is not a PMC-stream !");
      if (HRESULT hr = CheckPMC(PStream.PMC); FAILED(hr)) return hr;
      static_cast<STI_PMCStream&>(stream).SetParameters(PStream.PMC.BPSmax, PStream.PMC.BPSave,
                                                        PStream.PMC.PLen, PStream.PMC.PType,
                                                        PStream.PMC.PLevel);
      break;
  }
  return S_OK;
}

HRESULT CTavrin::GetStream(uint16_t PSTID, _TE_STREAM* PStreamType, _TU_STREAM* PStream) {
  Lock g(m_Lock);
  if (!PStreamType || !PStream) return E_POINTER;
  if (HRESULT hr = CheckSTID(PSTID); FAILED(hr)) return hr;
  const auto it = m_Streams.find(PSTID);
  if (it == m_Streams.end()) return Fail(kNoStream);
  const STI_Stream& stream = *it->second;
  switch (stream.GetType()) {
    case kTypeSubChannelStream: {
      // 255 lies outside the valid range of 0 to 63, so it cannot be mistaken for a real SubChId
      // if the call leaves it unset.
      uint8_t id = 0xFF;
      static_cast<const STI_SubChannelStream&>(stream).GetSubChId(&id);
      *PStreamType = _TE_STREAM::SUB;
      PStream->SUB.SubChId = id;
      return S_OK;
    }
    case kTypeFIGStream:
      *PStreamType = _TE_STREAM::FIG;
      PStream->FIG = {stream.GetBPSmax(), stream.GetBPSave()};
      return S_OK;
    case kTypeFIBStream:
      *PStreamType = _TE_STREAM::FIB;
      PStream->FIB = {stream.GetBPSmax(), stream.GetBPSave()};
      return S_OK;
    case kTypePMCStream: {
      // The values are collected in a local record and handed over whole, so the caller's record
      // gets no partly filled PMC member.
      _TS_PMC_STREAM p{};
      static_cast<const STI_PMCStream&>(stream).GetParameters(&p.BPSmax, &p.BPSave, &p.PLen,
                                                              &p.PType, &p.PLevel);
      *PStreamType = _TE_STREAM::PMC;
      PStream->PMC = p;
      return S_OK;
    }
    // An unknown type fails with both outputs untouched.
    default:
      return Fail("It's a unknown stream type !");
  }
}

// kTypeStream selects every stream, any other type only its own kind. With five streams, two of
// them FIG, GetFIGSTIDs asks for room for five and lists two.
HRESULT CTavrin::StreamList(IdVariant* PIds, uint16_t* PNumber, uint32_t type) {
  Lock g(m_Lock);
  std::vector<uint32_t> ids;
  for (const auto& [id, stream] : m_Streams) {
    if (type == kTypeStream || stream->GetType() == type) ids.push_back(id);
  }
  // Every list needs room for all streams, also the lists of one kind.
  return WriteIds<int32_t>(PIds, PNumber, m_Streams.size(), ids);
}

HRESULT CTavrin::GetSTIDs(IdVariant* PIds, uint16_t* PNumber) {
  return StreamList(PIds, PNumber, kTypeStream);
}
HRESULT CTavrin::GetPMCSTIDs(IdVariant* PIds, uint16_t* PNumber) {
  return StreamList(PIds, PNumber, kTypePMCStream);
}
HRESULT CTavrin::GetFIGSTIDs(IdVariant* PIds, uint16_t* PNumber) {
  return StreamList(PIds, PNumber, kTypeFIGStream);
}
HRESULT CTavrin::GetFIBSTIDs(IdVariant* PIds, uint16_t* PNumber) {
  return StreamList(PIds, PNumber, kTypeFIBStream);
}
HRESULT CTavrin::GetSUBSTIDs(IdVariant* PIds, uint16_t* PNumber) {
  return StreamList(PIds, PNumber, kTypeSubChannelStream);
}

// The ids go to the streams by position in the map, the order in which GetSTIDs lists them. A list
// that was read, edited and written back therefore reaches the same streams.
HRESULT CTavrin::ReplaceSTIDs(const IdVariant& PIds, uint16_t PNumber) {
  Lock g(m_Lock);
  const auto ids = ReadIds(PIds, PNumber);
  if (!ids) return Fail(kErrorInParameter);
  // Ids beyond the number of streams are ignored, and neither their range nor their uniqueness is
  // tested.
  if (ids->size() < m_Streams.size()) return Fail(kNotEnoughIds);
  std::set<uint32_t> given;
  size_t k = 0;
  // This pass only checks. An error at the last id still leaves every stream with its old STID.
  for (auto it = m_Streams.begin(); it != m_Streams.end(); ++it, ++k) {
    const uint32_t id = (*ids)[k];
    if (HRESULT hr = CheckSTID(id); FAILED(hr)) return hr;
    if (!given.insert(id).second) return Fail("The STIDs are not unique !");
  }
  // Building a new map lets streams exchange ids: for STIDs 1 and 2 the list 2, 1 swaps them,
  // though each new id is still in use when the loop starts.
  decltype(m_Streams) renumbered;
  k = 0;
  for (auto& [old, stream] : m_Streams) {
    const uint32_t id = (*ids)[k++];
    stream->SetId(id);
    renumbered.emplace(id, std::move(stream));
  }
  // The old map now holds only emptied pointers and goes away with the local variable.
  m_Streams.swap(renumbered);
  return S_OK;
}

}  // namespace vyd::mci
