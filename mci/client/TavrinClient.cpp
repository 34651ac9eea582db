/*
 * Turns local calls on a configuration object into calls on a remote one reached over the bus.
 * Create obtains the main interface first and then asks that object for its five others, so the
 * methods need an instance Create has completed. A call passes the checks made on this side, has
 * its unions and id variants turned into their wire forms, and goes out through the pointer of its
 * interface. Results take the way back, converted only when the status is a success. The instance
 * keeps no copy of the configuration: its only state is the six remote pointers.
 */
#include "mci/client/TavrinClient.h"

#include "mci/server/TavrinWire.h"

namespace vyd::mci {

using platform::E_POINTER;
using platform::FAILED;
using platform::S_OK;
using platform::SUCCEEDED;

namespace {

// A list asked for without its parameters: the object's own answer to that.
HRESULT NoParameter() {
  // E_FAIL says little by itself, so the message is what tells a caller that an output pointer was
  // missing. The scalar getters answer a null pointer differently, with E_POINTER and no message.
  platform::SetErrorInfo("Error in the parameter !", kTavrinProgId);
  return platform::E_FAIL;
}

// Tells "no list given" from "a list with nothing in it". A default IdVariant holds std::monostate
// and gives false; one holding an empty vector gives true.
bool HasIds(const IdVariant& v) { return !std::holds_alternative<std::monostate>(v); }

// A text crosses the bus only up to its first NUL: a name is refused here, where it is
// still whole, with the object's own answer.
HRESULT BadName(std::string_view name) {
  // A null result means the name is acceptable; otherwise the returned text is itself the message
  // to report, so it is handed on unchanged.
  const char* refusal = NameRefusal(name);
  if (!refusal) return S_OK;
  platform::SetErrorInfo(refusal, kTavrinProgId);
  return platform::E_FAIL;
}

}  // namespace

// Builds the proxy in a local pointer and hands it over only once all six interfaces are held. The
// caller's pointer is emptied first, so after any later failure it is null, never a half-connected
// object. Returning early drops the local pointer, and with it the interfaces already obtained.
HRESULT CTavrinClient::Create(std::shared_ptr<CTavrinClient>* object, component::Runtime* runtime,
                              const component::CreateOptions& options) {
  if (!object) return E_POINTER;
  object->reset();
  // std::make_shared needs a public constructor. Token is a private type that this member can name
  // and outside code cannot, which steers callers to Create.
  auto made = std::make_shared<CTavrinClient>(Token{});
  // This step has to come first, because the queries below are all made on m_Tavrin. The caller's
  // options go along whether or not a runtime is given.
  HRESULT hr = runtime ? runtime->CreateInstance(kTavrinBusName, &made->m_Tavrin, options)
                       : component::CreateInstance(kTavrinBusName, &made->m_Tavrin, options);
  if (FAILED(hr)) return hr;
  // The remaining interfaces are asked of the object just created rather than created themselves,
  // so that all six pointers reach the same configuration. A sub-channel added through one is then
  // counted by the others.
  if (FAILED(hr = component::Query(made->m_Tavrin, &made->m_SubChannel))) return hr;
  if (FAILED(hr = component::Query(made->m_Tavrin, &made->m_Stream))) return hr;
  if (FAILED(hr = component::Query(made->m_Tavrin, &made->m_Component))) return hr;
  if (FAILED(hr = component::Query(made->m_Tavrin, &made->m_Service))) return hr;
  if (FAILED(hr = component::Query(made->m_Tavrin, &made->m_FigFile))) return hr;
  *object = std::move(made);
  // Returns S_OK itself instead of hr: FAILED lets other success codes through, and a caller
  // comparing the result with S_OK would take one of those for a failure.
  return S_OK;
}

// --- ITavrin ------------------------------------------------------------------------------

HRESULT CTavrinClient::get_Name(std::string* pVal) {
  // A null output pointer is refused on this side, before a call goes out.
  if (!pVal) return E_POINTER;
  return m_Tavrin->get_Name(pVal);
}
HRESULT CTavrinClient::put_Name(std::string_view newVal) {
  // The check comes before the bus call, so a refused name leaves the remote object's name as it
  // was.
  if (HRESULT hr = BadName(newVal); FAILED(hr)) return hr;
  return m_Tavrin->put_Name(std::string(newVal));
}
HRESULT CTavrinClient::Get(std::string* Block) {
  if (!Block) return E_POINTER;
  return m_Tavrin->Get(Block);
}
HRESULT CTavrinClient::Set(std::string_view Block) { return m_Tavrin->Set(std::string(Block)); }
HRESULT CTavrinClient::get_UsedCUs(uint16_t* pVal) {
  if (!pVal) return E_POINTER;
  return m_Tavrin->get_UsedCUs(pVal);
}

// --- counters and lists -------------------------------------------------------------------

#define VYD_COUNT(member, method, type)              \
  HRESULT CTavrinClient::method(type* pVal) {        \
    if (!pVal) return E_POINTER;                     \
    return member->method(pVal);                     \
  }
// The ids arrive in a local vector and move into the caller's variant only on success, so PIds
// keeps its former content after a failure. The variant then holds the signed alternative,
// vector<int32_t>. A missing pointer is answered by NoParameter, not E_POINTER.
#define VYD_LIST(member, method)                                \
  HRESULT CTavrinClient::method(IdVariant* PIds, uint16_t* PNumber) { \
    if (!PIds || !PNumber) return NoParameter();                \
    std::vector<int32_t> ids;                                   \
    const HRESULT hr = member->method(&ids, PNumber);           \
    if (SUCCEEDED(hr)) *PIds = std::move(ids);                  \
    return hr;                                                  \
  }
// A variant cannot travel as such, so it is split into a flag and a plain list of signed ids. The
// flag keeps an absent list apart from an empty one: with false, the server ignores the list and
// rebuilds an empty variant. PNumber is sent as given, without being compared with the length of
// the list.
#define VYD_REPLACE(member, method)                                           \
  HRESULT CTavrinClient::method(const IdVariant& PIds, uint16_t PNumber) {    \
    return member->method(HasIds(PIds), wire::SignedIds(PIds), PNumber);      \
  }

// The first argument picks the remote interface that owns the method. The type given to VYD_COUNT
// must match the declaration in the class: 32 bits for the three service counters, 16 for the
// others. GetDSIds and GetPSIds are not in this table because their ids are unsigned.
VYD_COUNT(m_SubChannel, get_NChan, uint16_t)
VYD_COUNT(m_Stream, get_NStrm, uint16_t)
VYD_COUNT(m_Stream, get_NSUBStrm, uint16_t)
VYD_COUNT(m_Stream, get_NFIGStrm, uint16_t)
VYD_COUNT(m_Stream, get_NFIBStrm, uint16_t)
VYD_COUNT(m_Stream, get_NPMCStrm, uint16_t)
VYD_COUNT(m_Component, get_NComp, uint16_t)
VYD_COUNT(m_Component, get_NAComp, uint16_t)
VYD_COUNT(m_Component, get_NSComp, uint16_t)
VYD_COUNT(m_Component, get_NPComp, uint16_t)
VYD_COUNT(m_Component, get_NFComp, uint16_t)
VYD_COUNT(m_Component, get_NEComp, uint16_t)
VYD_COUNT(m_Service, get_NServ, uint32_t)
VYD_COUNT(m_Service, get_NDServ, uint32_t)
VYD_COUNT(m_Service, get_NPServ, uint32_t)
VYD_COUNT(m_FigFile, get_NFigf, uint16_t)
VYD_LIST(m_SubChannel, GetSubChIds)
VYD_LIST(m_Stream, GetSTIDs)
VYD_LIST(m_Stream, GetPMCSTIDs)
VYD_LIST(m_Stream, GetFIGSTIDs)
VYD_LIST(m_Stream, GetFIBSTIDs)
VYD_LIST(m_Stream, GetSUBSTIDs)
VYD_LIST(m_Component, GetCmpIds)
VYD_LIST(m_Component, GetFIDCIds)
VYD_LIST(m_Component, GetAIds)
VYD_LIST(m_Component, GetPIds)
VYD_LIST(m_Component, GetSIds)
VYD_LIST(m_Component, GetEIds)
VYD_LIST(m_Component, GetFIds)
VYD_LIST(m_Component, GetSCIds)
VYD_REPLACE(m_SubChannel, ReplaceSubChIds)
VYD_REPLACE(m_Stream, ReplaceSTIDs)
VYD_REPLACE(m_Component, ReplaceCmpIds)
VYD_REPLACE(m_Component, ReplaceFIDCIds)
VYD_REPLACE(m_Component, ReplaceSCIds)
VYD_REPLACE(m_Service, ReplaceDSIds)
VYD_REPLACE(m_Service, ReplacePSIds)
#undef VYD_COUNT
#undef VYD_LIST
#undef VYD_REPLACE

HRESULT CTavrinClient::GetDSIds(IdVariant* PIds, uint16_t* PNumber) {
  if (!PIds || !PNumber) return NoParameter();
  // Service ids use all 32 bits, so this list is unsigned, unlike those of VYD_LIST. An id of
  // 0xE0000001 stays 3758096385 here; as int32_t it would read -536870911. Callers find
  // vector<uint32_t> in the variant.
  std::vector<uint32_t> ids;
  const HRESULT hr = m_Service->GetDSIds(&ids, PNumber);
  if (SUCCEEDED(hr)) *PIds = std::move(ids);
  return hr;
}

HRESULT CTavrinClient::GetPSIds(IdVariant* PIds, uint16_t* PNumber) {
  if (!PIds || !PNumber) return NoParameter();
  // Unsigned as in GetDSIds, so that both service lists reach the caller as the same alternative
  // of the variant.
  std::vector<uint32_t> ids;
  const HRESULT hr = m_Service->GetPSIds(&ids, PNumber);
  if (SUCCEEDED(hr)) *PIds = std::move(ids);
  return hr;
}

// --- IMCISubChannel -------------------------------------------------------------------------

HRESULT CTavrinClient::AddSubChannel(uint8_t PSubChId, _TE_CHANNEL PChannelType,
                                     _TU_CHANNEL PChannel) {
  // A union does not record which member is in use, so ToWire needs the type to pick what to copy.
  // The type also travels beside it as a 32-bit number, and the server unpacks by it. The two must
  // therefore come from the same PChannelType.
  return m_SubChannel->AddSubChannel(PSubChId, static_cast<int32_t>(PChannelType),
                                     wire::ToWire(PChannelType, PChannel));
}

// Both ids are 16 bits wide here, though AddSubChannel takes 8. They are passed on unnarrowed, so
// the remote object judges the value the caller gave.
HRESULT CTavrinClient::ChangeSubChannelId(uint16_t POldSubChId, uint16_t PNewSubChId) {
  return m_SubChannel->ChangeSubChannelId(POldSubChId, PNewSubChId);
}

HRESULT CTavrinClient::ChangeSubChannel(uint8_t PSubChId, _TE_CHANNEL PChannelType,
                                        _TU_CHANNEL PChannel) {
  return m_SubChannel->ChangeSubChannel(PSubChId, static_cast<int32_t>(PChannelType),
                                        wire::ToWire(PChannelType, PChannel));
}

HRESULT CTavrinClient::GetSubChannel(uint8_t PSubChId, _TE_CHANNEL* PChannelType,
                                     _TU_CHANNEL* PChannel) {
  if (!PChannelType || !PChannel) return E_POINTER;
  int32_t type = 0;
  bus::ChannelUnion w;
  const HRESULT hr = m_SubChannel->GetSubChannel(PSubChId, &type, &w);
  // The type is stored first because FromWire reads it back through PChannelType to choose the
  // union member. After a failure both outputs keep what the caller had in them.
  if (SUCCEEDED(hr)) {
    *PChannelType = static_cast<_TE_CHANNEL>(type);
    *PChannel = wire::FromWire(*PChannelType, w);
  }
  return hr;
}

HRESULT CTavrinClient::RemoveSubChannel(uint8_t PSubChId) {
  return m_SubChannel->RemoveSubChannel(PSubChId);
}

HRESULT CTavrinClient::Reduce_CUs(uint16_t PMaxCUs, int32_t* result) {
  // Two answers come back: the status of the call and the number the remote object writes to
  // result.
  if (!result) return E_POINTER;
  return m_SubChannel->Reduce_CUs(PMaxCUs, result);
}

// --- IMCIStream -------------------------------------------------------------------------------

HRESULT CTavrinClient::AddStream(uint16_t PSTID, _TE_STREAM PStreamType, _TU_STREAM PStream) {
  // Stream ids are 16 bits wide. As with sub-channels, the same type both guides the packing and
  // goes along for the unpacking.
  return m_Stream->AddStream(PSTID, static_cast<int32_t>(PStreamType), wire::ToWire(PStreamType, PStream));
}

HRESULT CTavrinClient::RemoveStream(uint16_t PSTID) { return m_Stream->RemoveStream(PSTID); }

HRESULT CTavrinClient::ChangeStreamId(uint16_t POldSTID, uint16_t PNewSTID) {
  return m_Stream->ChangeStreamId(POldSTID, PNewSTID);
}

HRESULT CTavrinClient::ChangeStream(uint16_t PSTID, _TE_STREAM PStreamType, _TU_STREAM PStream) {
  return m_Stream->ChangeStream(PSTID, static_cast<int32_t>(PStreamType), wire::ToWire(PStreamType, PStream));
}

HRESULT CTavrinClient::GetStream(uint16_t PSTID, _TE_STREAM* PStreamType, _TU_STREAM* PStream) {
  if (!PStreamType || !PStream) return E_POINTER;
  int32_t type = 0;
  bus::StreamUnion w;
  const HRESULT hr = m_Stream->GetStream(PSTID, &type, &w);
  // Same order as in GetSubChannel: the type must be in place before the union is rebuilt from it.
  if (SUCCEEDED(hr)) {
    *PStreamType = static_cast<_TE_STREAM>(type);
    *PStream = wire::FromWire(*PStreamType, w);
  }
  return hr;
}

// --- IMCIComponent ----------------------------------------------------------------------------

HRESULT CTavrinClient::AddComponent(uint16_t PCmpId, _TE_COMPONENT PComponentType,
                                    _TU_COMPONENT PComponent) {
  return m_Component->AddComponent(PCmpId, static_cast<int32_t>(PComponentType),
                                   wire::ToWire(PComponentType, PComponent));
}

HRESULT CTavrinClient::RemoveComponent(uint16_t PCmpId) {
  return m_Component->RemoveComponent(PCmpId);
}

HRESULT CTavrinClient::ChangeComponentId(uint16_t POldCmpId, uint16_t PNewCmpId) {
  return m_Component->ChangeComponentId(POldCmpId, PNewCmpId);
}

HRESULT CTavrinClient::ChangeComponent(uint16_t PCmpId, _TE_COMPONENT PComponentType,
                                       _TU_COMPONENT PComponent) {
  return m_Component->ChangeComponent(PCmpId, static_cast<int32_t>(PComponentType),
                                      wire::ToWire(PComponentType, PComponent));
}

HRESULT CTavrinClient::GetComponent(uint16_t PCmpId, _TE_COMPONENT* PComponentType,
                                    _TU_COMPONENT* PComponent) {
  if (!PComponentType || !PComponent) return E_POINTER;
  int32_t type = 0;
  bus::ComponentUnion w;
  const HRESULT hr = m_Component->GetComponent(PCmpId, &type, &w);
  // w is read only after a success, when the remote object has filled it in, and the stored type
  // selects the member to rebuild.
  if (SUCCEEDED(hr)) {
    *PComponentType = static_cast<_TE_COMPONENT>(type);
    *PComponent = wire::FromWire(*PComponentType, w);
  }
  return hr;
}

// --- IMCIService ------------------------------------------------------------------------------

HRESULT CTavrinClient::AddService(uint32_t PSId, _TE_SERVICE PServiceType, _TU_SERVICE PService) {
  return m_Service->AddService(PSId, static_cast<int32_t>(PServiceType),
                               wire::ToWire(PServiceType, PService));
}

// PSCIdS is 8 bits wide here but 16 in RemoveComponentFromService; each width follows the
// interface being implemented.
HRESULT CTavrinClient::AddComponentToService(uint32_t PSId, uint8_t PSCIdS, uint16_t PCmpId) {
  return m_Service->AddComponentToService(PSId, PSCIdS, PCmpId);
}

HRESULT CTavrinClient::RemoveService(uint32_t PSId) { return m_Service->RemoveService(PSId); }

HRESULT CTavrinClient::RemoveComponentFromService(uint32_t PSId, uint16_t PSCIdS) {
  return m_Service->RemoveComponentFromService(PSId, PSCIdS);
}

HRESULT CTavrinClient::ChangeDataServiceId(uint32_t POldSId, uint32_t PNewSId) {
  return m_Service->ChangeDataServiceId(POldSId, PNewSId);
}

// Takes 16-bit ids where ChangeDataServiceId takes 32. A wider id would be cut at the call:
// 0x12345 would arrive as 0x2345.
HRESULT CTavrinClient::ChangeProgramServiceId(uint16_t POldSId, uint16_t PNewSId) {
  return m_Service->ChangeProgramServiceId(POldSId, PNewSId);
}

HRESULT CTavrinClient::ChangeService(uint32_t PSId, _TE_SERVICE PServiceType,
                                     _TU_SERVICE PService) {
  return m_Service->ChangeService(PSId, static_cast<int32_t>(PServiceType),
                                  wire::ToWire(PServiceType, PService));
}

HRESULT CTavrinClient::GetService(uint32_t PSId, _TE_SERVICE* PServiceType,
                                  _TU_SERVICE* PService) {
  if (!PServiceType || !PService) return E_POINTER;
  int32_t type = 0;
  bus::ServiceUnion w;
  const HRESULT hr = m_Service->GetService(PSId, &type, &w);
  // The service union follows the rule of the other three getters: type first, then the union read
  // by it, and neither after a failure.
  if (SUCCEEDED(hr)) {
    *PServiceType = static_cast<_TE_SERVICE>(type);
    *PService = wire::FromWire(*PServiceType, w);
  }
  return hr;
}

HRESULT CTavrinClient::GetMaxServCompInServ(uint8_t* PMaxNum) {
  if (!PMaxNum) return E_POINTER;
  return m_Service->GetMaxServCompInServ(PMaxNum);
}

// --- IMCIFigFile ------------------------------------------------------------------------------

HRESULT CTavrinClient::AddFIGFile(std::string_view PName) {
  // Refused as in put_Name, before anything is sent, so the remote list of files is unchanged.
  if (HRESULT hr = BadName(PName); FAILED(hr)) return hr;
  return m_FigFile->AddFIGFile(std::string(PName));
}
HRESULT CTavrinClient::RemoveFIGFile(std::string_view PName) {
  return m_FigFile->RemoveFIGFile(std::string(PName));
}
HRESULT CTavrinClient::RemoveFIGFiles() { return m_FigFile->RemoveFIGFiles(); }
HRESULT CTavrinClient::GetFIGFiles(std::string* PFIGFiles) {
  if (!PFIGFiles) return E_POINTER;
  return m_FigFile->GetFIGFiles(PFIGFiles);
}

}  // namespace vyd::mci
