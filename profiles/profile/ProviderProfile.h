#pragma once
// The profile object: one service-provider profile in memory, the limits that the
// ensemble provider grants to this service provider. Channel capacity, stream limits,
// allocated ids and id limits, packet-mode connections, blocked FIG extensions,
// announcement clusters, and the numbers of MCIs and FIG files the multiplexer stores.
//
// It loads itself from a profile block (the STI-C RESOURC block) with Set, through its own
// STI parser, and writes itself back as one with Get, through the parser's builders; a
// copy is Get on one object and Set on a new one, which carries neither the two memory
// limits nor any locks. Clients reserve ids while they build configurations: a locked id
// leaves the usable list of its type until it is unlocked (memory only, ended by Set).
//
// The object lives in the process that makes it (CreateProviderProfile); the profile
// database hands such objects to other processes as object references through the
// glue of ProfileInterfaces.xml. It is used by one thread at a time and locks nothing:
// the parser's events arrive inside Set, on the calling thread.
//
//   std::shared_ptr<vyd::profiles::IProviderProfile> profile;
//   if (vyd::profiles::CreateProviderProfile(&profile) == S_OK) profile->Set(block);
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/VariantArray.h"
#include "profiles/profile/IdRangeList.h"
#include "profiles/profile/ProfileInterfaces.h"
#include "sti/quenlor/QuenlorInterfaces.h"

namespace vyd::sti {
class CQuenlor;
}

namespace vyd::profiles {

using component::VariantArray;
using platform::HRESULT;

// Registration names and identifiers of the class and its interfaces.
inline constexpr const char* kProviderProfileProgId = "Profile.ProviderProfile.1";
inline constexpr const char* kProviderProfileVersionIndependentProgId = "Profile.ProviderProfile";
inline constexpr const char* kProviderProfileDescription = "ProviderProfile Class";
inline constexpr const char* kCLSID_ProviderProfile = "{66786BF4-DD12-11D2-94FA-00E0291BDFE3}";
inline constexpr const char* kLIBID_Profile = "{EF110391-41D8-4081-9E8A-9993B21A333F}";
inline constexpr const char* kIID_IProviderProfile = "{66786BF3-DD12-11D2-94FA-00E0291BDFE3}";
inline constexpr const char* kIID_IProviderCapacity = "{2C513F77-6BFB-4FC3-A686-F9545BB0AFA5}";
inline constexpr const char* kIID_IProviderStreamLimits = "{D2C7C629-A535-4B3B-990B-2463FDC0308D}";
inline constexpr const char* kIID_IProviderIDLimits = "{8CAE1392-E026-11D2-94FC-00E0291BDFE3}";
inline constexpr const char* kIID_IMemoryLimits = "{2D637451-C66A-440E-BBE7-3FCCFBD1DA2A}";
inline constexpr const char* kDIID__IProviderProfileEvents = "{0454D712-86CD-4E6F-BEEA-7A7E07009DA2}";

// The message boxes of a failed creation.
inline constexpr const char* kProfileMessageCaption = "Component Profile !";
inline constexpr const char* kParserCreateFailed = "Failed to create connection to Parser !";
inline constexpr const char* kParserRessourceFailed =
    "Failed to get the profile builders (IQuenlorRessource) of the Parser !";

class CProviderProfile final : public IProviderProfile,
                               public IProviderCapacity,
                               public IProviderStreamLimits,
                               public IProviderIDLimits,
                               public IMemoryLimits,
                               public component::ConnectionPoint<_IProviderProfileEvents> {
  struct Token {};

 public:
  // Makes the parser object (by default a Quenlor of this process).
  using ParserFactory = std::function<std::shared_ptr<sti::IQuenlor>()>;

  // Makes an object with empty tables and both memory limits 0. When the parser cannot
  // be made, or offers no profile builders, a message box (caption "Component Profile !")
  // says so and the result is E_FAIL without an object.
  static HRESULT CreateInstance(std::shared_ptr<CProviderProfile>* object, const ParserFactory& factory = {});

  explicit CProviderProfile(Token);
  ~CProviderProfile() override;
  CProviderProfile(const CProviderProfile&) = delete;
  CProviderProfile& operator=(const CProviderProfile&) = delete;

  // S_OK for the interfaces whose failures set error information (all but IMemoryLimits).
  static HRESULT InterfaceSupportsErrorInfo(std::string_view interfaceName);

  // IProviderProfile: the set methods store under any type word; a key that is present
  // is replaced (Set_IDALLOC adds to the type's list instead).
  HRESULT Set_CHANCAP(const std::string& PType, uint16_t PWert) override;
  HRESULT Set_STLIMIT(const std::string& PType, uint16_t PNStreams, uint32_t PBPSmax,
                      uint32_t PBPSave) override;
  HRESULT Set_IDALLOC(const std::string& PType, uint32_t PIDLow, uint32_t PIDHigh) override;
  HRESULT Set_IDLIMIT(const std::string& PType, uint16_t PNumber) override;
  HRESULT Set_PACKCON(uint8_t PPLen, uint8_t PPType, uint8_t PPLevel, uint8_t PSubChId,
                      uint16_t PPA) override;
  // E_INVALIDARG for a FIG type above 255.
  HRESULT Set_FIGBLCK(uint16_t PFIGType, uint32_t PFIGExtHigh, uint32_t PFIGExtLow) override;
  HRESULT Set_ANNSEND(uint8_t PClusterId, uint16_t PAnnType) override;
  HRESULT Clear_CHANCAP() override;
  HRESULT Clear_STLIMIT() override;
  // The allocated ids only: usable and locked ids stay.
  HRESULT Clear_IDALLOC() override;
  HRESULT Clear_PACKCON() override;
  HRESULT Clear_FIGBLCK() override;
  HRESULT Clear_ANNSEND() override;
  // Range arrays: two columns, (row, 0) the low and (row, 1) the high id. PNumber rows are
  // taken; E_FAIL (PIsOk 0) when PIds holds no array, E_INVALIDARG (PIsOk 0) for rows
  // that are not of two columns or fewer rows than PNumber. A row that cannot be moved
  // stops the call with PIsOk 0; the rows before it stay moved.
  HRESULT Lock_IDs(const std::string& PType, const VariantArray& PIds, uint16_t PNumber,
                   int32_t* PIsOk) override;
  HRESULT Unlock_IDs(const std::string& PType, const VariantArray& PID, uint32_t PNumber,
                     int32_t* PIsOk) override;
  // At most PNumber usable ids of the type in ascending order, as a list of exactly the
  // ids written (never longer than the type's usable count); PNumber = their number.
  HRESULT Get_Ids(const std::string& PType, uint32_t* PNumber, VariantArray* PID) override;
  HRESULT Unlock_All_IDs_FromType(const std::string& PType) override;
  HRESULT Unlock_All_IDs() override;
  // Loads the object from a profile block: every table is emptied first (the memory
  // limits stay), every lock ends. E_FAIL when the parser's events cannot be connected or
  // disconnected, or the parser fails.
  HRESULT Set(const std::string& Block) override;
  // The profile block; the empty text for a profile without any message.
  HRESULT Get(std::string* PBlock) override;
  // 0xFFFF leaves a limit as it is.
  HRESULT Set_MemoryLimit(uint16_t PMCIs, uint16_t PFIGFile) override;
  // The usable ranges of a type, or with "CLUSTER" the announcement clusters (cluster id,
  // announcement types); an empty variant and PNumber 0 when there are none.
  HRESULT Get_Valid_IDs(const std::string& PType, VariantArray* PIds, uint32_t* PNumber) override;
  HRESULT Get_FIGBLCK(uint16_t PFIGType, uint32_t* PFIGExtHigh, uint32_t* PFIGExtLow) override;
  HRESULT Get_Locked_Ids(const std::string& PType, VariantArray* PIds, uint32_t* PNumber) override;

  // IProviderCapacity: 0 when absent.
  HRESULT get_MSC(int32_t* pVal) override;
  HRESULT get_FIC(int32_t* pVal) override;

  // IProviderStreamLimits: all 0 when the type has no limit.
  HRESULT Get_SubChannelLimit(uint8_t* PNSubSt, uint32_t* PBPSmax) override;
  HRESULT Get_FIBLimits(uint8_t* PNFIBSt, uint32_t* PBPSmax, uint32_t* PBPSave) override;
  HRESULT Get_FIGLimits(uint8_t* PNFIGSt, uint32_t* PBPSmax, uint32_t* PBPSave) override;
  HRESULT Get_PMCLimits(uint8_t* PNPMCSt, uint32_t* PBPSmax, uint32_t* PBPSave) override;

  // IProviderIDLimits. Possible: the id limit of the type when the profile has one, else
  // the number of allocated ids; usable: the number of usable ids; both at most INT32_MAX.
  HRESULT get_SUB_ID_Possible(int32_t* pVal) override;
  HRESULT get_SUB_ID_Usable(int32_t* pVal) override;
  HRESULT get_DS_ID_Possible(int32_t* pVal) override;
  HRESULT get_DS_ID_Usable(int32_t* pVal) override;
  HRESULT get_PS_ID_Possible(int32_t* pVal) override;
  HRESULT get_PS_ID_Usable(int32_t* pVal) override;
  HRESULT get_SC_ID_Possible(int32_t* pVal) override;
  HRESULT get_SC_ID_Usable(int32_t* pVal) override;
  HRESULT get_FIDC_ID_Possible(int32_t* pVal) override;
  HRESULT get_FIDC_ID_Usable(int32_t* pVal) override;
  // The id limit "SCS", else the number of allocated "DS" ids but at most 12.
  HRESULT get_SCS_ID_Possible(int32_t* pVal) override;
  HRESULT get_LIH_Usable(int32_t* pVal) override;
  HRESULT get_LIS_Usable(int32_t* pVal) override;
  HRESULT get_LNH_Usable(int32_t* pVal) override;
  HRESULT get_LNS_Usable(int32_t* pVal) override;
  // PIsOk 1 when each of the first PNumber ids of PID is usable (or PNumber is 0), else 0.
  // E_FAIL when PID holds no array, E_INVALIDARG when it holds fewer than PNumber ids.
  HRESULT Check_IDs(const std::string& PKey, const VariantArray& PID, uint32_t PNumber,
                    int32_t* PIsOk) override;

  // IMemoryLimits
  HRESULT get_MaxFIGFiles(uint16_t* pVal) override;
  HRESULT get_MaxMCIs(uint16_t* pVal) override;

 private:
  class RessourceSink;
  class InfoSink;
  class SupervisionSink;
  friend class RessourceSink;
  friend class InfoSink;
  friend class SupervisionSink;

  struct StreamLimit {
    uint16_t streams = 0;
    uint32_t bpsMax = 0;
    uint32_t bpsAve = 0;
  };
  struct PacketConnection {
    uint8_t length = 0;
    uint8_t type = 0;
    uint8_t level = 0;
    uint8_t subChId = 0;
    uint16_t address = 0;
  };
  using RangeTable = std::map<std::string, IdRangeList>;

  // The nine tables that Set empties (the memory limits stay).
  void ClearTables();
  int32_t Possible(const std::string& type) const;
  int32_t Usable(const std::string& type) const;
  // Moves rows of a range array from one table to another (Lock_IDs, Unlock_IDs).
  HRESULT MoveRanges(const std::string& type, const VariantArray& ids, uint32_t number, RangeTable& from,
                     RangeTable& to, int32_t* isOk);
  HRESULT StreamLimits(const char* type, uint8_t* streams, uint32_t* bpsMax, uint32_t* bpsAve) const;

  std::map<std::string, uint32_t> m_ChannelCapacity;
  std::map<std::string, StreamLimit> m_StreamLimits;
  RangeTable m_AllocatedIds;
  std::map<std::string, uint32_t> m_IdLimits;
  std::vector<PacketConnection> m_PacketConnections;
  std::map<uint8_t, uint64_t> m_FigBlocks;
  std::map<uint8_t, uint32_t> m_Announcements;
  RangeTable m_UsableIds;
  RangeTable m_LockedIds;
  uint16_t m_MciLimit = 0;
  uint16_t m_FigFileLimit = 0;

  // The parser, its builders and its three connection points, for the object's life.
  std::shared_ptr<sti::IQuenlor> m_Parser;
  sti::IQuenlorRessource* m_Builders = nullptr;
  sti::CQuenlor* m_Quenlor = nullptr;
  std::shared_ptr<RessourceSink> m_RessourceSink;
  std::shared_ptr<InfoSink> m_InfoSink;
  std::shared_ptr<SupervisionSink> m_SupervisionSink;
};

// The in-process factory of the class: a new profile object as IProviderProfile (which
// also answers the query interfaces), or E_FAIL as CProviderProfile::CreateInstance.
HRESULT CreateProviderProfile(std::shared_ptr<IProviderProfile>* object);

}  // namespace vyd::profiles
