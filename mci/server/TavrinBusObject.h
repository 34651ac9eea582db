/*
 * Declares the server's end of a remote configuration: one class that implements the six bus
 * interfaces and passes their calls to a CTavrin it shares ownership of. Its signatures use what
 * the bus can carry, so types are 32-bit numbers, unions are wire structs, and an optional list is
 * a flag with a vector. The class adds no configuration state of its own, and what a client sets
 * lives in the CTavrin behind it.
 */
#pragma once
// A configuration object as the server offers it on the bus: the generated interfaces of
// TavrinBusInterfaces.xml, each call carried into the object's own CTavrin, the unions
// taken from and put into the structs they travel as (TavrinWire.h). Refusals keep the
// object's status and error information, which the bus takes back to the client.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mci/Tavrin.h"
#include "mci/server/TavrinBusInterfaces.h"
#include "platform/component/Interface.h"

namespace vyd::mci {

// One object implements all the interfaces, which is what lets a client create it by one of them
// and query it for the rest. The ConnectionPoint base adds the events, to which a client connects
// through the remote object.
class CTavrinBusObject final : public bus::ITavrin,
                               public bus::IMCISubChannel,
                               public bus::IMCIStream,
                               public bus::IMCIComponent,
                               public bus::IMCIService,
                               public bus::IMCIFigFile,
                               public component::ConnectionPoint<bus::_ITavrinEvents> {
 public:
  // The pointer must not be null: the forwarding methods use m_Object without checking it.
  // Ownership is shared, so the creator may keep a pointer of its own.
  explicit CTavrinBusObject(std::shared_ptr<CTavrin> object) : m_Object(std::move(object)) {}
  ~CTavrinBusObject() override;
  // Gives direct access to the local object, without wire conversion. The reference is good only
  // as long as this object, or another owner, keeps the CTavrin alive.
  CTavrin& Object() { return *m_Object; }

  using Ints = std::vector<int32_t>;

  // ITavrin
  HRESULT get_Name(std::string* pVal) override;
  // Texts come in as std::string, the form the bus delivers, where the client's interface takes
  // std::string_view.
  HRESULT put_Name(const std::string& newVal) override;
  HRESULT Get(std::string* Block) override;
  HRESULT Set(const std::string& Block) override;
  HRESULT get_UsedCUs(uint16_t* pVal) override;

  // IMCISubChannel
  HRESULT get_NChan(uint16_t* pVal) override;
  // PChannelType must describe PChannel: it is the only sign of which part of the struct was
  // filled in by the sender.
  HRESULT AddSubChannel(uint8_t PSubChId, int32_t PChannelType, const bus::ChannelUnion& PChannel) override;
  HRESULT ChangeSubChannelId(uint16_t POldSubChId, uint16_t PNewSubChId) override;
  HRESULT ChangeSubChannel(uint8_t PSubChId, int32_t PChannelType,
                           const bus::ChannelUnion& PChannel) override;
  // Both outputs are written on success only, so their content means nothing when the status is a
  // failure.
  HRESULT GetSubChannel(uint8_t PSubChId, int32_t* PChannelType, bus::ChannelUnion* PChannel) override;
  HRESULT GetSubChIds(Ints* PIds, uint16_t* PNumber) override;
  // PHasIds false means that no list was given, and PIds is then ignored. True with an empty PIds
  // is a different request, which reaches CTavrin as a list of no ids.
  HRESULT ReplaceSubChIds(bool PHasIds, const Ints& PIds, uint16_t PNumber) override;
  HRESULT RemoveSubChannel(uint8_t PSubChId) override;
  HRESULT Reduce_CUs(uint16_t PMaxCUs, int32_t* result) override;

  // IMCIStream
  HRESULT get_NStrm(uint16_t* pVal) override;
  // The const reference is to the wire struct; CTavrin gets a union newly built from it, so the
  // caller's struct is not changed.
  HRESULT AddStream(uint16_t PSTID, int32_t PStreamType, const bus::StreamUnion& PStream) override;
  HRESULT RemoveStream(uint16_t PSTID) override;
  HRESULT ChangeStreamId(uint16_t POldSTID, uint16_t PNewSTID) override;
  HRESULT ChangeStream(uint16_t PSTID, int32_t PStreamType, const bus::StreamUnion& PStream) override;
  HRESULT GetStream(uint16_t PSTID, int32_t* PStreamType, bus::StreamUnion* PStream) override;
  HRESULT GetSTIDs(Ints* PIds, uint16_t* PNumber) override;
  HRESULT ReplaceSTIDs(bool PHasIds, const Ints& PIds, uint16_t PNumber) override;
  HRESULT GetPMCSTIDs(Ints* PIds, uint16_t* PNumber) override;
  HRESULT GetFIGSTIDs(Ints* PIds, uint16_t* PNumber) override;
  HRESULT GetFIBSTIDs(Ints* PIds, uint16_t* PNumber) override;
  HRESULT GetSUBSTIDs(Ints* PIds, uint16_t* PNumber) override;
  HRESULT get_NSUBStrm(uint16_t* pVal) override;
  HRESULT get_NFIGStrm(uint16_t* pVal) override;
  HRESULT get_NFIBStrm(uint16_t* pVal) override;
  HRESULT get_NPMCStrm(uint16_t* pVal) override;

  // IMCIComponent
  HRESULT get_NComp(uint16_t* pVal) override;
  HRESULT AddComponent(uint16_t PCmpId, int32_t PComponentType,
                       const bus::ComponentUnion& PComponent) override;
  HRESULT RemoveComponent(uint16_t PCmpId) override;
  HRESULT ChangeComponentId(uint16_t POldCmpId, uint16_t PNewCmpId) override;
  HRESULT ChangeComponent(uint16_t PCmpId, int32_t PComponentType,
                          const bus::ComponentUnion& PComponent) override;
  // The number written to PComponentType has to be read before PComponent, since it tells how to
  // unpack the struct.
  HRESULT GetComponent(uint16_t PCmpId, int32_t* PComponentType, bus::ComponentUnion* PComponent) override;
  HRESULT GetCmpIds(Ints* PIds, uint16_t* PNumber) override;
  HRESULT ReplaceCmpIds(bool PHasIds, const Ints& PIds, uint16_t PNumber) override;
  HRESULT GetFIDCIds(Ints* PIds, uint16_t* PNumber) override;
  HRESULT ReplaceFIDCIds(bool PHasIds, const Ints& PIds, uint16_t PNumber) override;
  HRESULT get_NAComp(uint16_t* pVal) override;
  HRESULT get_NSComp(uint16_t* pVal) override;
  HRESULT get_NPComp(uint16_t* pVal) override;
  HRESULT get_NFComp(uint16_t* pVal) override;
  HRESULT get_NEComp(uint16_t* pVal) override;
  HRESULT GetAIds(Ints* PIds, uint16_t* PNumber) override;
  HRESULT GetPIds(Ints* PIds, uint16_t* PNumber) override;
  HRESULT GetSIds(Ints* PIds, uint16_t* PNumber) override;
  HRESULT GetEIds(Ints* PIds, uint16_t* PNumber) override;
  HRESULT GetFIds(Ints* PIds, uint16_t* PNumber) override;
  HRESULT GetSCIds(Ints* PIds, uint16_t* PNumber) override;
  HRESULT ReplaceSCIds(bool PHasIds, const Ints& PIds, uint16_t PNumber) override;

  // IMCIService
  HRESULT get_NServ(uint32_t* pVal) override;
  HRESULT AddService(uint32_t PSId, int32_t PServiceType, const bus::ServiceUnion& PService) override;
  // The service is named by a 32-bit id and the component by a 16-bit one. PSCIdS is 8 bits here,
  // but 16 in the matching removal.
  HRESULT AddComponentToService(uint32_t PSId, uint8_t PSCIdS, uint16_t PCmpId) override;
  HRESULT RemoveService(uint32_t PSId) override;
  HRESULT RemoveComponentFromService(uint32_t PSId, uint16_t PSCIdS) override;
  HRESULT ChangeDataServiceId(uint32_t POldSId, uint32_t PNewSId) override;
  HRESULT ChangeProgramServiceId(uint16_t POldSId, uint16_t PNewSId) override;
  HRESULT ChangeService(uint32_t PSId, int32_t PServiceType, const bus::ServiceUnion& PService) override;
  HRESULT GetService(uint32_t PSId, int32_t* PServiceType, bus::ServiceUnion* PService) override;
  // Unsigned, unlike the Ints used by the other lists, so that ids from 0x80000000 upwards do not
  // turn negative.
  HRESULT GetDSIds(std::vector<uint32_t>* PIds, uint16_t* PNumber) override;
  HRESULT GetPSIds(std::vector<uint32_t>* PIds, uint16_t* PNumber) override;
  // Takes signed Ints although GetDSIds returns unsigned ids: the same 32 bits travel, only read
  // differently, so 0xFFFFFFFF goes in as -1.
  HRESULT ReplaceDSIds(bool PHasIds, const Ints& PIds, uint16_t PNumber) override;
  HRESULT ReplacePSIds(bool PHasIds, const Ints& PIds, uint16_t PNumber) override;
  HRESULT GetMaxServCompInServ(uint8_t* PMaxNum) override;
  HRESULT get_NDServ(uint32_t* pVal) override;
  HRESULT get_NPServ(uint32_t* pVal) override;

  // IMCIFigFile
  HRESULT get_NFigf(uint16_t* pVal) override;
  HRESULT AddFIGFile(const std::string& PName) override;
  HRESULT RemoveFIGFile(const std::string& PName) override;
  HRESULT RemoveFIGFiles() override;
  HRESULT GetFIGFiles(std::string* PFIGFiles) override;

 private:
  // Set once by the constructor and not replaced by any method here, so one bus object stays with
  // one configuration for its whole life.
  std::shared_ptr<CTavrin> m_Object;
};

}  // namespace vyd::mci
