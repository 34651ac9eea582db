#include "mci/server/TavrinBusObject.h"

#include "mci/server/TavrinWire.h"
#include "platform/Log.h"

namespace vyd::mci {

using platform::SUCCEEDED;

namespace {

// The VARIANT of a replacement: an array of 32-bit ids, or none.
IdVariant Variant(bool hasIds, const std::vector<int32_t>& ids) {
  return hasIds ? IdVariant(ids) : IdVariant();
}

}  // namespace

CTavrinBusObject::~CTavrinBusObject() {
  platform::LogLine(platform::LogLevel::Debug, "configuration object released");
}

// --- ITavrin ------------------------------------------------------------------------------

HRESULT CTavrinBusObject::get_Name(std::string* pVal) { return m_Object->get_Name(pVal); }
HRESULT CTavrinBusObject::put_Name(const std::string& newVal) { return m_Object->put_Name(newVal); }
HRESULT CTavrinBusObject::Get(std::string* Block) { return m_Object->Get(Block); }
HRESULT CTavrinBusObject::Set(const std::string& Block) { return m_Object->Set(Block); }
HRESULT CTavrinBusObject::get_UsedCUs(uint16_t* pVal) { return m_Object->get_UsedCUs(pVal); }

// --- lists ----------------------------------------------------------------------------------

#define VYD_SIGNED_LIST(method)                                      \
  HRESULT CTavrinBusObject::method(Ints* PIds, uint16_t* PNumber) {  \
    IdVariant ids;                                                   \
    const HRESULT hr = m_Object->method(&ids, PNumber);              \
    if (SUCCEEDED(hr)) *PIds = wire::SignedIds(ids);                 \
    return hr;                                                       \
  }
#define VYD_REPLACE(method)                                                                \
  HRESULT CTavrinBusObject::method(bool PHasIds, const Ints& PIds, uint16_t PNumber) {     \
    return m_Object->method(Variant(PHasIds, PIds), PNumber);                              \
  }
#define VYD_COUNT(method, type) \
  HRESULT CTavrinBusObject::method(type* pVal) { return m_Object->method(pVal); }

VYD_SIGNED_LIST(GetSubChIds)
VYD_SIGNED_LIST(GetSTIDs)
VYD_SIGNED_LIST(GetPMCSTIDs)
VYD_SIGNED_LIST(GetFIGSTIDs)
VYD_SIGNED_LIST(GetFIBSTIDs)
VYD_SIGNED_LIST(GetSUBSTIDs)
VYD_SIGNED_LIST(GetCmpIds)
VYD_SIGNED_LIST(GetFIDCIds)
VYD_SIGNED_LIST(GetAIds)
VYD_SIGNED_LIST(GetPIds)
VYD_SIGNED_LIST(GetSIds)
VYD_SIGNED_LIST(GetEIds)
VYD_SIGNED_LIST(GetFIds)
VYD_SIGNED_LIST(GetSCIds)
VYD_REPLACE(ReplaceSubChIds)
VYD_REPLACE(ReplaceSTIDs)
VYD_REPLACE(ReplaceCmpIds)
VYD_REPLACE(ReplaceFIDCIds)
VYD_REPLACE(ReplaceSCIds)
VYD_REPLACE(ReplaceDSIds)
VYD_REPLACE(ReplacePSIds)
VYD_COUNT(get_NChan, uint16_t)
VYD_COUNT(get_NStrm, uint16_t)
VYD_COUNT(get_NSUBStrm, uint16_t)
VYD_COUNT(get_NFIGStrm, uint16_t)
VYD_COUNT(get_NFIBStrm, uint16_t)
VYD_COUNT(get_NPMCStrm, uint16_t)
VYD_COUNT(get_NComp, uint16_t)
VYD_COUNT(get_NAComp, uint16_t)
VYD_COUNT(get_NSComp, uint16_t)
VYD_COUNT(get_NPComp, uint16_t)
VYD_COUNT(get_NFComp, uint16_t)
VYD_COUNT(get_NEComp, uint16_t)
VYD_COUNT(get_NServ, uint32_t)
VYD_COUNT(get_NDServ, uint32_t)
VYD_COUNT(get_NPServ, uint32_t)
VYD_COUNT(get_NFigf, uint16_t)
#undef VYD_SIGNED_LIST
#undef VYD_REPLACE
#undef VYD_COUNT

HRESULT CTavrinBusObject::GetDSIds(std::vector<uint32_t>* PIds, uint16_t* PNumber) {
  IdVariant ids;
  const HRESULT hr = m_Object->GetDSIds(&ids, PNumber);
  if (SUCCEEDED(hr)) *PIds = wire::UnsignedIds(ids);
  return hr;
}

HRESULT CTavrinBusObject::GetPSIds(std::vector<uint32_t>* PIds, uint16_t* PNumber) {
  IdVariant ids;
  const HRESULT hr = m_Object->GetPSIds(&ids, PNumber);
  if (SUCCEEDED(hr)) *PIds = wire::UnsignedIds(ids);
  return hr;
}

// --- IMCISubChannel -------------------------------------------------------------------------

HRESULT CTavrinBusObject::AddSubChannel(uint8_t PSubChId, int32_t PChannelType, uint8_t PFirst,
                                        uint8_t PSecond, uint16_t PSize) {
  const wire::Channel w{PChannelType, PFirst, PSecond, PSize};
  return m_Object->AddSubChannel(PSubChId, static_cast<_TE_CHANNEL>(PChannelType), FromWire(w));
}

HRESULT CTavrinBusObject::ChangeSubChannelId(uint16_t POldSubChId, uint16_t PNewSubChId) {
  return m_Object->ChangeSubChannelId(POldSubChId, PNewSubChId);
}

HRESULT CTavrinBusObject::ChangeSubChannel(uint8_t PSubChId, int32_t PChannelType, uint8_t PFirst,
                                           uint8_t PSecond, uint16_t PSize) {
  const wire::Channel w{PChannelType, PFirst, PSecond, PSize};
  return m_Object->ChangeSubChannel(PSubChId, static_cast<_TE_CHANNEL>(PChannelType), FromWire(w));
}

HRESULT CTavrinBusObject::GetSubChannel(uint8_t PSubChId, int32_t* PChannelType, uint8_t* PFirst,
                                        uint8_t* PSecond, uint16_t* PSize) {
  _TE_CHANNEL type{};
  _TU_CHANNEL c{};
  const HRESULT hr = m_Object->GetSubChannel(PSubChId, &type, &c);
  if (SUCCEEDED(hr)) {
    const wire::Channel w = wire::ToWire(type, c);
    *PChannelType = w.type;
    *PFirst = w.first;
    *PSecond = w.second;
    *PSize = w.size;
  }
  return hr;
}

HRESULT CTavrinBusObject::RemoveSubChannel(uint8_t PSubChId) {
  return m_Object->RemoveSubChannel(PSubChId);
}

HRESULT CTavrinBusObject::Reduce_CUs(uint16_t PMaxCUs, int32_t* result) {
  return m_Object->Reduce_CUs(PMaxCUs, result);
}

// --- IMCIStream -------------------------------------------------------------------------------

HRESULT CTavrinBusObject::AddStream(uint16_t PSTID, int32_t PStreamType, uint8_t PSubChId,
                                    uint32_t PBPSmax, uint32_t PBPSave, uint8_t PPLen,
                                    uint8_t PPType, uint8_t PPLevel) {
  const wire::Stream w{PStreamType, PSubChId, PBPSmax, PBPSave, PPLen, PPType, PPLevel};
  return m_Object->AddStream(PSTID, static_cast<_TE_STREAM>(PStreamType), FromWire(w));
}

HRESULT CTavrinBusObject::RemoveStream(uint16_t PSTID) { return m_Object->RemoveStream(PSTID); }

HRESULT CTavrinBusObject::ChangeStreamId(uint16_t POldSTID, uint16_t PNewSTID) {
  return m_Object->ChangeStreamId(POldSTID, PNewSTID);
}

HRESULT CTavrinBusObject::ChangeStream(uint16_t PSTID, int32_t PStreamType, uint8_t PSubChId,
                                       uint32_t PBPSmax, uint32_t PBPSave, uint8_t PPLen,
                                       uint8_t PPType, uint8_t PPLevel) {
  const wire::Stream w{PStreamType, PSubChId, PBPSmax, PBPSave, PPLen, PPType, PPLevel};
  return m_Object->ChangeStream(PSTID, static_cast<_TE_STREAM>(PStreamType), FromWire(w));
}

HRESULT CTavrinBusObject::GetStream(uint16_t PSTID, int32_t* PStreamType, uint8_t* PSubChId,
                                    uint32_t* PBPSmax, uint32_t* PBPSave, uint8_t* PPLen,
                                    uint8_t* PPType, uint8_t* PPLevel) {
  _TE_STREAM type{};
  _TU_STREAM s{};
  const HRESULT hr = m_Object->GetStream(PSTID, &type, &s);
  if (SUCCEEDED(hr)) {
    const wire::Stream w = wire::ToWire(type, s);
    *PStreamType = w.type;
    *PSubChId = w.subChId;
    *PBPSmax = w.bpsMax;
    *PBPSave = w.bpsAve;
    *PPLen = w.pLen;
    *PPType = w.pType;
    *PPLevel = w.pLevel;
  }
  return hr;
}

// --- IMCIComponent ----------------------------------------------------------------------------

HRESULT CTavrinBusObject::AddComponent(uint16_t PCmpId, int32_t PComponentType, uint16_t PSTID,
                                       uint8_t PSubChId, uint8_t PSCTy, uint16_t PExtDSCTy,
                                       uint32_t PSCCA, uint16_t PSCId, uint16_t PPA,
                                       uint16_t PDG, uint8_t PFIDCId, uint16_t PSPID,
                                       uint16_t PExtCmpId) {
  const wire::Component w{PComponentType, PSTID, PSubChId, PSCTy, PExtDSCTy, PSCCA, PSCId,
                          PPA,            PDG,   PFIDCId,  PSPID, PExtCmpId};
  return m_Object->AddComponent(PCmpId, static_cast<_TE_COMPONENT>(PComponentType), FromWire(w));
}

HRESULT CTavrinBusObject::RemoveComponent(uint16_t PCmpId) {
  return m_Object->RemoveComponent(PCmpId);
}

HRESULT CTavrinBusObject::ChangeComponentId(uint16_t POldCmpId, uint16_t PNewCmpId) {
  return m_Object->ChangeComponentId(POldCmpId, PNewCmpId);
}

HRESULT CTavrinBusObject::ChangeComponent(uint16_t PCmpId, int32_t PComponentType,
                                          uint16_t PSTID, uint8_t PSubChId, uint8_t PSCTy,
                                          uint16_t PExtDSCTy, uint32_t PSCCA, uint16_t PSCId,
                                          uint16_t PPA, uint16_t PDG, uint8_t PFIDCId,
                                          uint16_t PSPID, uint16_t PExtCmpId) {
  const wire::Component w{PComponentType, PSTID, PSubChId, PSCTy, PExtDSCTy, PSCCA, PSCId,
                          PPA,            PDG,   PFIDCId,  PSPID, PExtCmpId};
  return m_Object->ChangeComponent(PCmpId, static_cast<_TE_COMPONENT>(PComponentType),
                                   FromWire(w));
}

HRESULT CTavrinBusObject::GetComponent(uint16_t PCmpId, int32_t* PComponentType, uint16_t* PSTID,
                                       uint8_t* PSubChId, uint8_t* PSCTy, uint16_t* PExtDSCTy,
                                       uint32_t* PSCCA, uint16_t* PSCId, uint16_t* PPA,
                                       uint16_t* PDG, uint8_t* PFIDCId, uint16_t* PSPID,
                                       uint16_t* PExtCmpId) {
  _TE_COMPONENT type{};
  _TU_COMPONENT c{};
  const HRESULT hr = m_Object->GetComponent(PCmpId, &type, &c);
  if (SUCCEEDED(hr)) {
    const wire::Component w = wire::ToWire(type, c);
    *PComponentType = w.type;
    *PSTID = w.stid;
    *PSubChId = w.subChId;
    *PSCTy = w.scty;
    *PExtDSCTy = w.extDSCTy;
    *PSCCA = w.scca;
    *PSCId = w.scid;
    *PPA = w.pa;
    *PDG = w.dg;
    *PFIDCId = w.fidcId;
    *PSPID = w.spid;
    *PExtCmpId = w.extCmpId;
  }
  return hr;
}

// --- IMCIService ------------------------------------------------------------------------------

HRESULT CTavrinBusObject::AddService(uint32_t PSId, int32_t PServiceType, uint8_t PLocal,
                                     uint8_t PCAId, uint8_t PNComp,
                                     const std::vector<uint8_t>& PSCIdS,
                                     const std::vector<uint16_t>& PCmpIds) {
  const wire::Service w{PServiceType, PLocal, PCAId, PNComp, PSCIdS, PCmpIds};
  return m_Object->AddService(PSId, static_cast<_TE_SERVICE>(PServiceType), FromWire(w));
}

HRESULT CTavrinBusObject::AddComponentToService(uint32_t PSId, uint8_t PSCIdS, uint16_t PCmpId) {
  return m_Object->AddComponentToService(PSId, PSCIdS, PCmpId);
}

HRESULT CTavrinBusObject::RemoveService(uint32_t PSId) { return m_Object->RemoveService(PSId); }

HRESULT CTavrinBusObject::RemoveComponentFromService(uint32_t PSId, uint16_t PSCIdS) {
  return m_Object->RemoveComponentFromService(PSId, PSCIdS);
}

HRESULT CTavrinBusObject::ChangeDataServiceId(uint32_t POldSId, uint32_t PNewSId) {
  return m_Object->ChangeDataServiceId(POldSId, PNewSId);
}

HRESULT CTavrinBusObject::ChangeProgramServiceId(uint16_t POldSId, uint16_t PNewSId) {
  return m_Object->ChangeProgramServiceId(POldSId, PNewSId);
}

HRESULT CTavrinBusObject::ChangeService(uint32_t PSId, int32_t PServiceType, uint8_t PLocal,
                                        uint8_t PCAId, uint8_t PNComp,
                                        const std::vector<uint8_t>& PSCIdS,
                                        const std::vector<uint16_t>& PCmpIds) {
  const wire::Service w{PServiceType, PLocal, PCAId, PNComp, PSCIdS, PCmpIds};
  return m_Object->ChangeService(PSId, static_cast<_TE_SERVICE>(PServiceType), FromWire(w));
}

HRESULT CTavrinBusObject::GetService(uint32_t PSId, int32_t* PServiceType, uint8_t* PLocal,
                                     uint8_t* PCAId, uint8_t* PNComp,
                                     std::vector<uint8_t>* PSCIdS,
                                     std::vector<uint16_t>* PCmpIds) {
  _TE_SERVICE type{};
  _TU_SERVICE s{};
  const HRESULT hr = m_Object->GetService(PSId, &type, &s);
  if (SUCCEEDED(hr)) {
    wire::Service w = wire::ToWire(type, s);
    *PServiceType = w.type;
    *PLocal = w.local;
    *PCAId = w.caid;
    *PNComp = w.ncomp;
    *PSCIdS = std::move(w.scids);
    *PCmpIds = std::move(w.cmpIds);
  }
  return hr;
}

HRESULT CTavrinBusObject::GetMaxServCompInServ(uint8_t* PMaxNum) {
  return m_Object->GetMaxServCompInServ(PMaxNum);
}

// --- IMCIFigFile ------------------------------------------------------------------------------

HRESULT CTavrinBusObject::AddFIGFile(const std::string& PName) {
  return m_Object->AddFIGFile(PName);
}
HRESULT CTavrinBusObject::RemoveFIGFile(const std::string& PName) {
  return m_Object->RemoveFIGFile(PName);
}
HRESULT CTavrinBusObject::RemoveFIGFiles() { return m_Object->RemoveFIGFiles(); }
HRESULT CTavrinBusObject::GetFIGFiles(std::string* PFIGFiles) {
  return m_Object->GetFIGFiles(PFIGFiles);
}

}  // namespace vyd::mci
