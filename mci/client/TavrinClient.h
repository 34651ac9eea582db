#pragma once
// A configuration object of the server Tavrin, offered to its clients through the six
// interfaces of the object itself (IMCIConfiguration), so that a client calls it as it
// would call a CTavrin of its own process. Each instance is a new object of the server,
// with a parser of its own; it counts as a lock of the server until the instance is
// destroyed.
//
//   std::shared_ptr<vyd::mci::CTavrinClient> cfg;
//   if (vyd::mci::CTavrinClient::Create(&cfg) == S_OK) cfg->Set(block);
//
// Refusals come back with the object's status and its message in the error information
// of the calling thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mci/TavrinInterfaces.h"
#include "mci/server/TavrinBusInterfaces.h"
#include "platform/component/Component.h"
#include "platform/component/Runtime.h"

namespace vyd::mci {

inline constexpr const char* kTavrinBusName = "com.vandrel.Tavrin";

class CTavrinClient final : public IMCIConfiguration {
  struct Token {};

 public:
  // A new object of the server (started by the bus when it is not running). With no
  // runtime, the process's own connection to the bus.
  static HRESULT Create(std::shared_ptr<CTavrinClient>* object,
                        component::Runtime* runtime = nullptr,
                        const component::CreateOptions& options = {});

  explicit CTavrinClient(Token) {}

  // The remote object, for connecting to _ITavrinEvents (component::Advise).
  std::shared_ptr<component::IUnknown> Object() const { return m_Tavrin; }

  // ITavrin
  HRESULT get_Name(std::string* pVal) override;
  HRESULT put_Name(std::string_view newVal) override;
  HRESULT Get(std::string* Block) override;
  HRESULT Set(std::string_view Block) override;
  HRESULT get_UsedCUs(uint16_t* pVal) override;

  // IMCISubChannel
  HRESULT get_NChan(uint16_t* pVal) override;
  HRESULT AddSubChannel(uint8_t PSubChId, _TE_CHANNEL PChannelType,
                        _TU_CHANNEL PChannel) override;
  HRESULT ChangeSubChannelId(uint16_t POldSubChId, uint16_t PNewSubChId) override;
  HRESULT ChangeSubChannel(uint8_t PSubChId, _TE_CHANNEL PChannelType,
                           _TU_CHANNEL PChannel) override;
  HRESULT GetSubChannel(uint8_t PSubChId, _TE_CHANNEL* PChannelType,
                        _TU_CHANNEL* PChannel) override;
  HRESULT GetSubChIds(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT ReplaceSubChIds(const IdVariant& PIds, uint16_t PNumber) override;
  HRESULT RemoveSubChannel(uint8_t PSubChId) override;
  HRESULT Reduce_CUs(uint16_t PMaxCUs, int32_t* result) override;

  // IMCIStream
  HRESULT get_NStrm(uint16_t* pVal) override;
  HRESULT AddStream(uint16_t PSTID, _TE_STREAM PStreamType, _TU_STREAM PStream) override;
  HRESULT RemoveStream(uint16_t PSTID) override;
  HRESULT ChangeStreamId(uint16_t POldSTID, uint16_t PNewSTID) override;
  HRESULT ChangeStream(uint16_t PSTID, _TE_STREAM PStreamType, _TU_STREAM PStream) override;
  HRESULT GetStream(uint16_t PSTID, _TE_STREAM* PStreamType, _TU_STREAM* PStream) override;
  HRESULT GetSTIDs(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT ReplaceSTIDs(const IdVariant& PIds, uint16_t PNumber) override;
  HRESULT GetPMCSTIDs(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT GetFIGSTIDs(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT GetFIBSTIDs(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT GetSUBSTIDs(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT get_NSUBStrm(uint16_t* pVal) override;
  HRESULT get_NFIGStrm(uint16_t* pVal) override;
  HRESULT get_NFIBStrm(uint16_t* pVal) override;
  HRESULT get_NPMCStrm(uint16_t* pVal) override;

  // IMCIComponent
  HRESULT get_NComp(uint16_t* pVal) override;
  HRESULT AddComponent(uint16_t PCmpId, _TE_COMPONENT PComponentType,
                       _TU_COMPONENT PComponent) override;
  HRESULT RemoveComponent(uint16_t PCmpId) override;
  HRESULT ChangeComponentId(uint16_t POldCmpId, uint16_t PNewCmpId) override;
  HRESULT ChangeComponent(uint16_t PCmpId, _TE_COMPONENT PComponentType,
                          _TU_COMPONENT PComponent) override;
  HRESULT GetComponent(uint16_t PCmpId, _TE_COMPONENT* PComponentType,
                       _TU_COMPONENT* PComponent) override;
  HRESULT GetCmpIds(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT ReplaceCmpIds(const IdVariant& PIds, uint16_t PNumber) override;
  HRESULT GetFIDCIds(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT ReplaceFIDCIds(const IdVariant& PIds, uint16_t PNumber) override;
  HRESULT get_NAComp(uint16_t* pVal) override;
  HRESULT get_NSComp(uint16_t* pVal) override;
  HRESULT get_NPComp(uint16_t* pVal) override;
  HRESULT get_NFComp(uint16_t* pVal) override;
  HRESULT get_NEComp(uint16_t* pVal) override;
  HRESULT GetAIds(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT GetPIds(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT GetSIds(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT GetEIds(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT GetFIds(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT GetSCIds(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT ReplaceSCIds(const IdVariant& PIds, uint16_t PNumber) override;

  // IMCIService
  HRESULT get_NServ(uint32_t* pVal) override;
  HRESULT AddService(uint32_t PSId, _TE_SERVICE PServiceType, _TU_SERVICE PService) override;
  HRESULT AddComponentToService(uint32_t PSId, uint8_t PSCIdS, uint16_t PCmpId) override;
  HRESULT RemoveService(uint32_t PSId) override;
  HRESULT RemoveComponentFromService(uint32_t PSId, uint16_t PSCIdS) override;
  HRESULT ChangeDataServiceId(uint32_t POldSId, uint32_t PNewSId) override;
  HRESULT ChangeProgramServiceId(uint16_t POldSId, uint16_t PNewSId) override;
  HRESULT ChangeService(uint32_t PSId, _TE_SERVICE PServiceType, _TU_SERVICE PService) override;
  HRESULT GetService(uint32_t PSId, _TE_SERVICE* PServiceType, _TU_SERVICE* PService) override;
  HRESULT GetDSIds(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT GetPSIds(IdVariant* PIds, uint16_t* PNumber) override;
  HRESULT ReplaceDSIds(const IdVariant& PIds, uint16_t PNumber) override;
  HRESULT ReplacePSIds(const IdVariant& PIds, uint16_t PNumber) override;
  HRESULT GetMaxServCompInServ(uint8_t* PMaxNum) override;
  HRESULT get_NDServ(uint32_t* pVal) override;
  HRESULT get_NPServ(uint32_t* pVal) override;

  // IMCIFigFile
  HRESULT get_NFigf(uint16_t* pVal) override;
  HRESULT AddFIGFile(std::string_view PName) override;
  HRESULT RemoveFIGFile(std::string_view PName) override;
  HRESULT RemoveFIGFiles() override;
  HRESULT GetFIGFiles(std::string* PFIGFiles) override;

 private:
  std::shared_ptr<bus::ITavrin> m_Tavrin;
  std::shared_ptr<bus::IMCISubChannel> m_SubChannel;
  std::shared_ptr<bus::IMCIStream> m_Stream;
  std::shared_ptr<bus::IMCIComponent> m_Component;
  std::shared_ptr<bus::IMCIService> m_Service;
  std::shared_ptr<bus::IMCIFigFile> m_FigFile;
};

}  // namespace vyd::mci
