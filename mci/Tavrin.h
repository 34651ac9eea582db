#pragma once
// The MCI configuration object: one multiplex configuration of the service provider held
// as linked elements (sub-channels, streams, components, services, FIG-file references),
// edited through the five element interfaces and converted to and from the STI-C
// configuration block (CONFDEF) through ITavrin.
//
// Every method takes the object's lock for its whole run. The lock is re-entrant: while
// Set runs, the parser raises the block's events on the same thread and the handlers
// build the elements through the object's own interfaces.
//
//   std::shared_ptr<vyd::mci::CTavrin> cfg;
//   if (vyd::mci::CTavrin::CreateInstance(&cfg) == S_OK) {
//     cfg->Set(block);
//     uint16_t cus = 0;
//     cfg->get_UsedCUs(&cus);
//   }
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "mci/STI_Channel.h"
#include "mci/STI_Component.h"
#include "mci/STI_Element.h"
#include "mci/STI_Service.h"
#include "mci/STI_Stream.h"
#include "mci/TavrinInterfaces.h"
#include "platform/EventSource.h"
#include "sti/quenlor/Quenlor.h"

namespace vyd::mci {

// Texts of the object's creation.
inline constexpr const char* kParserCreateFailed = "Failed to create connection to Parser !";
inline constexpr const char* kParserConfigFailed =
    "Failed to get the configuration interface of the Parser !";
inline constexpr const char* kParserMessageCaption = "Hallo";

// The FIG-file names in the order of their UTF-16 code units (a prefix first, case
// counts).
struct FigNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

class CTavrin final : public IMCIConfiguration {
  struct Token {};

 public:
  // Makes the STI parser of a new object; an empty result is a failure. The default
  // makes the parser of this process.
  using ParserFactory = std::function<std::shared_ptr<sti::IQuenlor>()>;
  // Shows a message of the creation (text, caption).
  using MessageBox = std::function<void(const std::string&, const std::string&)>;

  // A new empty object with a parser of its own. When the parser cannot be made, or
  // offers no builders, the message is shown (by default as a message box of the
  // platform's message service, caption "Hallo", an OK button) and the creation fails
  // with E_FAIL.
  static HRESULT CreateInstance(std::shared_ptr<CTavrin>* object,
                                const ParserFactory& factory = {}, const MessageBox& box = {});

  explicit CTavrin(Token);
  ~CTavrin() override;
  CTavrin(const CTavrin&) = delete;
  CTavrin& operator=(const CTavrin&) = delete;

  // Whether the interface of that name reports its refusals as error information (all
  // six do).
  static HRESULT InterfaceSupportsErrorInfo(std::string_view interfaceName);

  // The connection point of _ITavrinEvents. The object never raises these events.
  platform::EventSource<_ITavrinEvents>& Events() { return m_Events; }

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
  class ParserSink;
  friend class ParserSink;

  using Lock = std::lock_guard<std::recursive_mutex>;

  // Deletes every element: FIG files, services, components, streams, sub-channels.
  void DeleteAll();
  // Aborts a block that a Set left open in the parser, so the next one starts clean.
  void ResetParserBlock();

  uint16_t CountStreams(uint32_t type) const;
  uint16_t CountComponents(uint32_t type) const;
  HRESULT StreamList(IdVariant* PIds, uint16_t* PNumber, uint32_t type);
  // type 0: every component; field: the id written for each (CmpId, FIDCId, SCId).
  enum class ComponentField { CmpId, FIDCId, SCId };
  HRESULT ComponentList(IdVariant* PIds, uint16_t* PNumber, uint32_t type, ComponentField field);
  HRESULT ServiceList(IdVariant* PIds, uint16_t* PNumber, bool data);
  HRESULT ReplaceServiceIds(const IdVariant& PIds, uint16_t PNumber, bool data);

  // The block reader: the configuration events of the parser while Set runs.
  HRESULT OnParsed_CONFDEF_DEF(const std::string& PName, uint8_t PNChan, uint16_t PNStrm,
                               uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf);
  HRESULT OnParsed_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection,
                               uint16_t PSize);
  HRESULT OnParsed_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex);
  HRESULT OnParsed_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId);
  HRESULT OnParsed_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave);
  HRESULT OnParsed_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave);
  HRESULT OnParsed_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave,
                                 uint8_t PPLen, uint8_t PPType, uint8_t PPLevel);
  HRESULT OnParsed_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                  uint8_t PASCTy, uint32_t PSCCA);
  HRESULT OnParsed_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                  uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA);
  HRESULT OnParsed_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                  uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA,
                                  uint16_t PSCId, uint16_t PPA, uint16_t PDG);
  HRESULT OnParsed_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId,
                                  uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA);
  HRESULT OnParsed_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId);
  HRESULT OnParsed_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId);
  HRESULT OnParsed_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId);
  HRESULT OnParsed_ServiceComponent(uint32_t PSId, uint8_t PSCIdS, uint16_t PCmpId);
  HRESULT OnParsed_UseFIGFile_DEF(const std::string& PName);
  // The block is complete (the reader's own marker: the block was read as a whole).
  void OnBlockEnd();
  // A component record names a stream that the block may have left out.
  void CompleteStream(uint16_t PSTID, bool subChannelStream, uint8_t PSubChId);

  mutable std::recursive_mutex m_Lock;
  std::string m_Name;
  std::map<uint32_t, std::unique_ptr<STI_Channel>> m_Channels;
  std::map<uint32_t, std::unique_ptr<STI_Stream>> m_Streams;
  std::map<uint32_t, std::unique_ptr<STI_Component>> m_Components;
  std::map<uint32_t, std::unique_ptr<STI_Service>> m_Services;
  std::map<std::string, std::unique_ptr<STI_FIGFile>, FigNameLess> m_FigFiles;
  uint16_t m_UsedCUs = 0;

  std::shared_ptr<sti::IQuenlor> m_Parser;
  sti::IQuenlorConfig* m_Builders = nullptr;
  platform::EventSource<sti::_IQuenlorConfigEvents>* m_ParserEvents = nullptr;
  std::shared_ptr<ParserSink> m_Sink;
  platform::EventSource<sti::_IQuenlorConfigEvents>::Cookie m_SinkCookie = 0;
  // The reading of one block: whether its DEF has replaced the configuration, and
  // whether its END has arrived.
  bool m_ReadStarted = false;
  bool m_ReadComplete = false;

  platform::EventSource<_ITavrinEvents> m_Events;
};

}  // namespace vyd::mci
