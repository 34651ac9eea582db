/*
 * Receives the calls that come over the bus and carries them into the CTavrin held in m_Object. On
 * the way in, type numbers become enumerations, wire structs become unions, and a flag with a list
 * becomes an id variant; on the way out the same is done in reverse. Converted outputs are written
 * only when CTavrin reports success, and its status is returned unchanged. The conversions mirror
 * those of CTavrinClient, so a change to one side's wire form has to be made on the other as well.
 */
#include "mci/server/TavrinBusObject.h"

#include "mci/server/TavrinWire.h"
#include "platform/Log.h"

namespace vyd::mci {

using platform::SUCCEEDED;

namespace {

// The VARIANT of a replacement: an array of 32-bit ids, or none.
IdVariant Variant(bool hasIds, const std::vector<int32_t>& ids) {
  // The flag alone decides. With true and no ids the result is a variant holding an empty vector;
  // with false it is an empty variant, even if ids holds something.
  return hasIds ? IdVariant(ids) : IdVariant();
}

}  // namespace

// The line is logged before m_Object lets go of its CTavrin, since members are destroyed after the
// destructor's body. The CTavrin itself ends here only if no other shared_ptr holds it.
CTavrinBusObject::~CTavrinBusObject() {
  platform::LogLine(platform::LogLevel::Debug, "configuration object released");
}

// --- ITavrin ------------------------------------------------------------------------------

HRESULT CTavrinBusObject::get_Name(std::string* pVal) { return m_Object->get_Name(pVal); }
// The status comes straight from CTavrin, as does any message it leaves in the error information,
// so nothing may be called after it here that could replace that message.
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
// Undoes the split made by the client's macro of the same name: flag and list become one variant
// again, and PNumber is passed on as received.
#define VYD_REPLACE(method)                                                                \
  HRESULT CTavrinBusObject::method(bool PHasIds, const Ints& PIds, uint16_t PNumber) {     \
    return m_Object->method(Variant(PHasIds, PIds), PNumber);                              \
  }
// Counters need no conversion, so the bus's own output pointer goes directly to CTavrin.
#define VYD_COUNT(method, type) \
  HRESULT CTavrinBusObject::method(type* pVal) { return m_Object->method(pVal); }

// In these lists CTavrin fills a variant and SignedIds takes the 32-bit ids out of it, after a
// success only. The replacements of service ids also use the signed form, although the service
// lists themselves are read as unsigned.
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
  // Uses UnsignedIds because the bus method returns vector<uint32_t>. An id with its top bit set
  // thus stays positive, as the client's GetDSIds expects.
  IdVariant ids;
  const HRESULT hr = m_Object->GetDSIds(&ids, PNumber);
  if (SUCCEEDED(hr)) *PIds = wire::UnsignedIds(ids);
  return hr;
}

HRESULT CTavrinBusObject::GetPSIds(std::vector<uint32_t>* PIds, uint16_t* PNumber) {
  IdVariant ids;
  const HRESULT hr = m_Object->GetPSIds(&ids, PNumber);
  // After a failure the variant is not looked at and PIds is left alone.
  if (SUCCEEDED(hr)) *PIds = wire::UnsignedIds(ids);
  return hr;
}

// --- IMCISubChannel -------------------------------------------------------------------------

HRESULT CTavrinBusObject::AddSubChannel(uint8_t PSubChId, int32_t PChannelType,
                                        const bus::ChannelUnion& PChannel) {
  // The enumeration is needed before the call, because FromWire uses it to choose which part of
  // the wire struct goes into the union. The same value then tells CTavrin how to read that union.
  const auto type = static_cast<_TE_CHANNEL>(PChannelType);
  return m_Object->AddSubChannel(PSubChId, type, wire::FromWire(type, PChannel));
}

HRESULT CTavrinBusObject::ChangeSubChannelId(uint16_t POldSubChId, uint16_t PNewSubChId) {
  return m_Object->ChangeSubChannelId(POldSubChId, PNewSubChId);
}

HRESULT CTavrinBusObject::ChangeSubChannel(uint8_t PSubChId, int32_t PChannelType,
                                           const bus::ChannelUnion& PChannel) {
  // Converted as in AddSubChannel; the id names the sub-channel that is to take the new type and
  // content.
  const auto type = static_cast<_TE_CHANNEL>(PChannelType);
  return m_Object->ChangeSubChannel(PSubChId, type, wire::FromWire(type, PChannel));
}

HRESULT CTavrinBusObject::GetSubChannel(uint8_t PSubChId, int32_t* PChannelType,
                                        bus::ChannelUnion* PChannel) {
  // CTavrin writes its own enumeration and union, not the wire types, so it gets locals. They
  // start from zero and are converted below.
  _TE_CHANNEL type{};
  _TU_CHANNEL c{};
  const HRESULT hr = m_Object->GetSubChannel(PSubChId, &type, &c);
  // ToWire is given the type CTavrin has just reported, so the struct is filled from the member
  // that is in use. The client reverses this with the number sent beside it.
  if (SUCCEEDED(hr)) {
    *PChannelType = static_cast<int32_t>(type);
    *PChannel = wire::ToWire(type, c);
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

HRESULT CTavrinBusObject::AddStream(uint16_t PSTID, int32_t PStreamType, const bus::StreamUnion& PStream) {
  // The number becomes an enumeration once, in a local, so that unpacking and the call on CTavrin
  // cannot disagree on the kind of stream.
  const auto type = static_cast<_TE_STREAM>(PStreamType);
  return m_Object->AddStream(PSTID, type, wire::FromWire(type, PStream));
}

HRESULT CTavrinBusObject::RemoveStream(uint16_t PSTID) { return m_Object->RemoveStream(PSTID); }

HRESULT CTavrinBusObject::ChangeStreamId(uint16_t POldSTID, uint16_t PNewSTID) {
  return m_Object->ChangeStreamId(POldSTID, PNewSTID);
}

HRESULT CTavrinBusObject::ChangeStream(uint16_t PSTID, int32_t PStreamType, const bus::StreamUnion& PStream) {
  const auto type = static_cast<_TE_STREAM>(PStreamType);
  return m_Object->ChangeStream(PSTID, type, wire::FromWire(type, PStream));
}

HRESULT CTavrinBusObject::GetStream(uint16_t PSTID, int32_t* PStreamType, bus::StreamUnion* PStream) {
  _TE_STREAM type{};
  _TU_STREAM s{};
  const HRESULT hr = m_Object->GetStream(PSTID, &type, &s);
  // Both outputs are set together or not at all: a type without its matching struct would make the
  // client unpack the wrong member.
  if (SUCCEEDED(hr)) {
    *PStreamType = static_cast<int32_t>(type);
    *PStream = wire::ToWire(type, s);
  }
  return hr;
}

// --- IMCIComponent ----------------------------------------------------------------------------

HRESULT CTavrinBusObject::AddComponent(uint16_t PCmpId, int32_t PComponentType,
                                       const bus::ComponentUnion& PComponent) {
  const auto type = static_cast<_TE_COMPONENT>(PComponentType);
  return m_Object->AddComponent(PCmpId, type, wire::FromWire(type, PComponent));
}

HRESULT CTavrinBusObject::RemoveComponent(uint16_t PCmpId) {
  return m_Object->RemoveComponent(PCmpId);
}

HRESULT CTavrinBusObject::ChangeComponentId(uint16_t POldCmpId, uint16_t PNewCmpId) {
  return m_Object->ChangeComponentId(POldCmpId, PNewCmpId);
}

HRESULT CTavrinBusObject::ChangeComponent(uint16_t PCmpId, int32_t PComponentType,
                                          const bus::ComponentUnion& PComponent) {
  // The new type may differ from the one the component had, so the union is unpacked by the type
  // in this call and not by anything stored.
  const auto type = static_cast<_TE_COMPONENT>(PComponentType);
  return m_Object->ChangeComponent(PCmpId, type, wire::FromWire(type, PComponent));
}

HRESULT CTavrinBusObject::GetComponent(uint16_t PCmpId, int32_t* PComponentType,
                                       bus::ComponentUnion* PComponent) {
  _TE_COMPONENT type{};
  _TU_COMPONENT c{};
  const HRESULT hr = m_Object->GetComponent(PCmpId, &type, &c);
  // Type and union come from the same successful call, so they belong together when they are
  // packed.
  if (SUCCEEDED(hr)) {
    *PComponentType = static_cast<int32_t>(type);
    *PComponent = wire::ToWire(type, c);
  }
  return hr;
}

// --- IMCIService ------------------------------------------------------------------------------

HRESULT CTavrinBusObject::AddService(uint32_t PSId, int32_t PServiceType, const bus::ServiceUnion& PService) {
  // The type decides how the service union is unpacked, while PSId stays 32 bits wide whatever the
  // kind of service.
  const auto type = static_cast<_TE_SERVICE>(PServiceType);
  return m_Object->AddService(PSId, type, wire::FromWire(type, PService));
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

// The ids stay at 16 bits across the bus, the width the client's method takes, so nothing is cut
// on this side.
HRESULT CTavrinBusObject::ChangeProgramServiceId(uint16_t POldSId, uint16_t PNewSId) {
  return m_Object->ChangeProgramServiceId(POldSId, PNewSId);
}

HRESULT CTavrinBusObject::ChangeService(uint32_t PSId, int32_t PServiceType,
                                        const bus::ServiceUnion& PService) {
  const auto type = static_cast<_TE_SERVICE>(PServiceType);
  return m_Object->ChangeService(PSId, type, wire::FromWire(type, PService));
}

HRESULT CTavrinBusObject::GetService(uint32_t PSId, int32_t* PServiceType, bus::ServiceUnion* PService) {
  _TE_SERVICE type{};
  _TU_SERVICE s{};
  const HRESULT hr = m_Object->GetService(PSId, &type, &s);
  // Packed by the reported type, as in the other getters; after a refusal only the status and the
  // error information have meaning.
  if (SUCCEEDED(hr)) {
    *PServiceType = static_cast<int32_t>(type);
    *PService = wire::ToWire(type, s);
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
// The names come back as one string, written by CTavrin directly into the bus's output.
HRESULT CTavrinBusObject::GetFIGFiles(std::string* PFIGFiles) {
  return m_Object->GetFIGFiles(PFIGFiles);
}

}  // namespace vyd::mci
