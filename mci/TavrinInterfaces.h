#pragma once
// The interfaces of the MCI configuration object (Tavrin): ITavrin and the five element
// interfaces IMCISubChannel, IMCIStream, IMCIComponent, IMCIService and IMCIFigFile, the
// event interface _ITavrinEvents, and the value types of the type library TAVRINLib that
// they all use.
//
// Every method returns S_OK, or E_FAIL after setting the error information of the
// calling thread (platform/Status.h) to the refusal's message; the source of that
// information is the class's program id kTavrinProgId. A refused request leaves the
// configuration unchanged unless the method says otherwise. A null output pointer gives
// E_POINTER.
//
// Texts are byte strings in Windows-1252. Lists of ids travel as an IdVariant holding an
// array of 32-bit ids plus a separate 16-bit count PNumber: the caller sets PNumber to the
// number of places it wants, the object to the number of ids it wrote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Status.h"

namespace vyd::mci {

using platform::HRESULT;

// Registration names of the class.
inline constexpr const char* kTavrinProgId = "Tavrin.Tavrin.1";
inline constexpr const char* kTavrinVersionIndependentProgId = "Tavrin.Tavrin";
inline constexpr const char* kTavrinDescription = "Tavrin Class";

// The fixed identifiers of the class, its application, its type library and its
// interfaces; every program that creates, queries or connects to them uses these.
inline constexpr const char* kCLSID_Tavrin = "{D64627EB-D86B-4E12-AA20-4E879E4F1D5F}";
inline constexpr const char* kAPPID_Tavrin = "{4DD88CCB-CC24-4268-BE69-7E687ABD11A2}";
inline constexpr const char* kLIBID_TAVRINLib = "{239AEB09-3BF3-4D52-B50C-6166ED75B626}";
inline constexpr const char* kIID_ITavrin = "{B2E46FFE-6290-4DE6-A01D-05652444D3F5}";
inline constexpr const char* kIID_IMCISubChannel = "{202ED1D3-F455-45BA-A5DE-7EE5E25CBB52}";
inline constexpr const char* kIID_IMCIStream = "{F93DEC46-976E-4616-81C1-6235B840D5AF}";
inline constexpr const char* kIID_IMCIComponent = "{54567672-781F-4D68-868B-E4890D299D43}";
inline constexpr const char* kIID_IMCIService = "{F48F2ADC-96FA-4297-9B6E-437A3B34661E}";
inline constexpr const char* kIID_IMCIFigFile = "{B4D6A69F-25AC-4D3F-9D19-2888A129321E}";
inline constexpr const char* kDIID__ITavrinEvents = "{4FB76CE4-2305-42E0-95CB-6A8700D45BBB}";

// The range refusals: the field's name and its range text fill the two "%s".
inline constexpr const char* kTooBigFormat = "The %s is too big,\nuse a value in range %s !";
inline constexpr const char* kTooSmallFormat = "The %s is too small,\nuse a value in range %s !";

// The name of a configuration and the names of its FIG files are single words of the
// configuration block: 1 to 16 characters, none of them a blank (space, tab, line feed,
// vertical tab, form feed, carriage return, which part the words of a message), a ';'
// (which ends a message) or a NUL (which ends a text). Every other character comes back
// unchanged when the block is read.
inline constexpr size_t kMaxNameLength = 16;
inline constexpr const char* kNameTooLong =
    "The name is too long,\nuse a name with max 16 characters !";
inline constexpr const char* kNameTooShort =
    "The name is too short,\nuse a name with min 1 character !";
inline constexpr const char* kNameNotValid =
    "The name is not valid,\nuse a name without blanks, ';' or NUL characters !";

// The message that refuses the name, or nullptr when the name is good.
inline const char* NameRefusal(std::string_view name) {
  if (name.size() > kMaxNameLength) return kNameTooLong;
  if (name.empty()) return kNameTooShort;
  static constexpr std::string_view kNotInAName(" \t\n\v\f\r;\0", 8);
  if (name.find_first_of(kNotInAName) != std::string_view::npos) return kNameNotValid;
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Enumerations (32-bit values). A value outside its enumeration is carried as it is.

enum class _TE_CHANNEL : int32_t { SHORT_FORM = 0, LONG_FORM = 1 };
enum class _TE_STREAM : int32_t { SUB = 0, FIG = 1, FIB = 2, PMC = 3 };
enum class _TE_COMPONENT : int32_t {
  A = 0,  // audio
  S = 1,  // stream-mode data
  P = 2,  // packet-mode data
  F = 3,  // FIDC
  E = 4,  // external
};
enum class _TE_SERVICE : int32_t { PROG = 0, DATA = 1 };

// ---------------------------------------------------------------------------------------
// Records, fields in their declared order and widths.

struct _TS_SHORT_CHANNEL {
  uint8_t Table;
  uint8_t Index;
  uint16_t Size;
};
struct _TS_LONG_CHANNEL {
  uint8_t Option;
  uint8_t Protection;
  uint16_t Size;
};
struct _TS_SUB_STREAM {
  uint8_t SubChId;
};
struct _TS_FIG_STREAM {
  uint32_t BPSmax;
  uint32_t BPSave;
};
struct _TS_FIB_STREAM {
  uint32_t BPSmax;
  uint32_t BPSave;
};
struct _TS_PMC_STREAM {
  uint32_t BPSmax;
  uint32_t BPSave;
  uint8_t PLen;
  uint8_t PType;  // the character 'U' or 'E'
  uint8_t PLevel;
};
// SubChId of the A, S and P records is output only: the sub-channel of the stream.
struct _TS_A_COMPONENT {
  uint16_t STID;
  uint8_t SubChId;
  uint8_t SCTy;  // the ASCTy
  uint32_t SCCA;
};
struct _TS_S_COMPONENT {
  uint16_t STID;
  uint8_t SubChId;
  uint8_t SCTy;  // the DSCTy
  uint16_t ExtDSCTy;
  uint32_t SCCA;
};
struct _TS_P_COMPONENT {
  uint16_t STID;
  uint8_t SubChId;
  uint8_t SCTy;  // the DSCTy
  uint16_t ExtDSCTy;
  uint32_t SCCA;
  uint16_t SCId;
  uint16_t PA;
  uint16_t DG;
};
struct _TS_F_COMPONENT {
  uint16_t STID;
  uint8_t FIDCId;
  uint8_t SCTy;  // the DSCTy
  uint16_t ExtDSCTy;
  uint32_t SCCA;
};
struct _TS_E_COMPONENT {
  uint16_t SPID;
  uint16_t ExtCmpId;
};

// Room for the components of one service in its record.
inline constexpr size_t kServiceRecordEntries = 15;

struct _TS_PROG_SERVICE {
  uint8_t Local;
  uint8_t CAId;
  uint8_t NComp;
  uint8_t SCIdS[kServiceRecordEntries];
  uint16_t CmpId[kServiceRecordEntries];
};
struct _TS_DATA_SERVICE {
  uint8_t Local;
  uint8_t CAId;
  uint8_t NComp;
  uint8_t SCIdS[kServiceRecordEntries];
  uint16_t CmpId[kServiceRecordEntries];
};

// Unions, passed by value; the enumeration passed beside one says which member is meant.
union _TU_CHANNEL {
  _TS_SHORT_CHANNEL S;
  _TS_LONG_CHANNEL L;
};
union _TU_STREAM {
  _TS_SUB_STREAM SUB;
  _TS_FIG_STREAM FIG;
  _TS_FIB_STREAM FIB;
  _TS_PMC_STREAM PMC;
};
union _TU_COMPONENT {
  _TS_A_COMPONENT A;
  _TS_S_COMPONENT S;
  _TS_P_COMPONENT P;
  _TS_F_COMPONENT F;
  _TS_E_COMPONENT E;
};
union _TU_SERVICE {
  _TS_PROG_SERVICE P;
  _TS_DATA_SERVICE D;
};

// A list of ids: an array of 32-bit elements (the object writes signed ones, and unsigned
// ones for the service lists); the replacement methods read either. An empty variant
// stands for a parameter that holds no array.
using IdVariant = std::variant<std::monostate, std::vector<int32_t>, std::vector<uint32_t>>;

// ---------------------------------------------------------------------------------------
// Interfaces

class ITavrin {
 public:
  virtual ~ITavrin() = default;
  // The configuration's name; the empty text when none is set.
  virtual HRESULT get_Name(std::string* pVal) = 0;
  // A name as NameRefusal allows it; a refused name leaves the old one.
  virtual HRESULT put_Name(std::string_view newVal) = 0;
  // The configuration as a CONFDEF block.
  virtual HRESULT Get(std::string* Block) = 0;
  // Replaces the configuration by the one the block describes.
  virtual HRESULT Set(std::string_view Block) = 0;
  // The sum of the capacity units of all sub-channels.
  virtual HRESULT get_UsedCUs(uint16_t* pVal) = 0;
};

class IMCISubChannel {
 public:
  virtual ~IMCISubChannel() = default;
  virtual HRESULT get_NChan(uint16_t* pVal) = 0;
  virtual HRESULT AddSubChannel(uint8_t PSubChId, _TE_CHANNEL PChannelType,
                                _TU_CHANNEL PChannel) = 0;
  virtual HRESULT ChangeSubChannelId(uint16_t POldSubChId, uint16_t PNewSubChId) = 0;
  virtual HRESULT ChangeSubChannel(uint8_t PSubChId, _TE_CHANNEL PChannelType,
                                   _TU_CHANNEL PChannel) = 0;
  virtual HRESULT GetSubChannel(uint8_t PSubChId, _TE_CHANNEL* PChannelType,
                                _TU_CHANNEL* PChannel) = 0;
  virtual HRESULT GetSubChIds(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT ReplaceSubChIds(const IdVariant& PIds, uint16_t PNumber) = 0;
  // Removes the sub-channel, its streams and their components.
  virtual HRESULT RemoveSubChannel(uint8_t PSubChId) = 0;
  // Shrinks the sub-channels until UsedCUs is at most PMaxCUs; result 1 when it fits.
  virtual HRESULT Reduce_CUs(uint16_t PMaxCUs, int32_t* result) = 0;
};

class IMCIStream {
 public:
  virtual ~IMCIStream() = default;
  virtual HRESULT get_NStrm(uint16_t* pVal) = 0;
  virtual HRESULT AddStream(uint16_t PSTID, _TE_STREAM PStreamType, _TU_STREAM PStream) = 0;
  // Removes the stream and its components.
  virtual HRESULT RemoveStream(uint16_t PSTID) = 0;
  virtual HRESULT ChangeStreamId(uint16_t POldSTID, uint16_t PNewSTID) = 0;
  virtual HRESULT ChangeStream(uint16_t PSTID, _TE_STREAM PStreamType, _TU_STREAM PStream) = 0;
  virtual HRESULT GetStream(uint16_t PSTID, _TE_STREAM* PStreamType, _TU_STREAM* PStream) = 0;
  virtual HRESULT GetSTIDs(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT ReplaceSTIDs(const IdVariant& PIds, uint16_t PNumber) = 0;
  virtual HRESULT GetPMCSTIDs(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT GetFIGSTIDs(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT GetFIBSTIDs(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT GetSUBSTIDs(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT get_NSUBStrm(uint16_t* pVal) = 0;
  virtual HRESULT get_NFIGStrm(uint16_t* pVal) = 0;
  virtual HRESULT get_NFIBStrm(uint16_t* pVal) = 0;
  virtual HRESULT get_NPMCStrm(uint16_t* pVal) = 0;
};

class IMCIComponent {
 public:
  virtual ~IMCIComponent() = default;
  virtual HRESULT get_NComp(uint16_t* pVal) = 0;
  virtual HRESULT AddComponent(uint16_t PCmpId, _TE_COMPONENT PComponentType,
                               _TU_COMPONENT PComponent) = 0;
  // Removes the component and takes it out of every service.
  virtual HRESULT RemoveComponent(uint16_t PCmpId) = 0;
  virtual HRESULT ChangeComponentId(uint16_t POldCmpId, uint16_t PNewCmpId) = 0;
  virtual HRESULT ChangeComponent(uint16_t PCmpId, _TE_COMPONENT PComponentType,
                                  _TU_COMPONENT PComponent) = 0;
  virtual HRESULT GetComponent(uint16_t PCmpId, _TE_COMPONENT* PComponentType,
                               _TU_COMPONENT* PComponent) = 0;
  virtual HRESULT GetCmpIds(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT ReplaceCmpIds(const IdVariant& PIds, uint16_t PNumber) = 0;
  virtual HRESULT GetFIDCIds(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT ReplaceFIDCIds(const IdVariant& PIds, uint16_t PNumber) = 0;
  virtual HRESULT get_NAComp(uint16_t* pVal) = 0;
  virtual HRESULT get_NSComp(uint16_t* pVal) = 0;
  virtual HRESULT get_NPComp(uint16_t* pVal) = 0;
  virtual HRESULT get_NFComp(uint16_t* pVal) = 0;
  virtual HRESULT get_NEComp(uint16_t* pVal) = 0;
  // Note the order: packet mode before stream mode, external before FIDC.
  virtual HRESULT GetAIds(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT GetPIds(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT GetSIds(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT GetEIds(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT GetFIds(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT GetSCIds(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT ReplaceSCIds(const IdVariant& PIds, uint16_t PNumber) = 0;
};

class IMCIService {
 public:
  virtual ~IMCIService() = default;
  virtual HRESULT get_NServ(uint32_t* pVal) = 0;
  virtual HRESULT AddService(uint32_t PSId, _TE_SERVICE PServiceType, _TU_SERVICE PService) = 0;
  // PSCIdS 255: the service chooses the SCIdS.
  virtual HRESULT AddComponentToService(uint32_t PSId, uint8_t PSCIdS, uint16_t PCmpId) = 0;
  virtual HRESULT RemoveService(uint32_t PSId) = 0;
  virtual HRESULT RemoveComponentFromService(uint32_t PSId, uint16_t PSCIdS) = 0;
  virtual HRESULT ChangeDataServiceId(uint32_t POldSId, uint32_t PNewSId) = 0;
  virtual HRESULT ChangeProgramServiceId(uint16_t POldSId, uint16_t PNewSId) = 0;
  virtual HRESULT ChangeService(uint32_t PSId, _TE_SERVICE PServiceType,
                                _TU_SERVICE PService) = 0;
  virtual HRESULT GetService(uint32_t PSId, _TE_SERVICE* PServiceType,
                             _TU_SERVICE* PService) = 0;
  virtual HRESULT GetDSIds(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT GetPSIds(IdVariant* PIds, uint16_t* PNumber) = 0;
  virtual HRESULT ReplaceDSIds(const IdVariant& PIds, uint16_t PNumber) = 0;
  virtual HRESULT ReplacePSIds(const IdVariant& PIds, uint16_t PNumber) = 0;
  virtual HRESULT GetMaxServCompInServ(uint8_t* PMaxNum) = 0;
  virtual HRESULT get_NDServ(uint32_t* pVal) = 0;
  virtual HRESULT get_NPServ(uint32_t* pVal) = 0;
};

class IMCIFigFile {
 public:
  virtual ~IMCIFigFile() = default;
  virtual HRESULT get_NFigf(uint16_t* pVal) = 0;
  // A name as NameRefusal allows it, not yet present.
  virtual HRESULT AddFIGFile(std::string_view PName) = 0;
  virtual HRESULT RemoveFIGFile(std::string_view PName) = 0;
  virtual HRESULT RemoveFIGFiles() = 0;
  // The names in their order, separated by line feeds.
  virtual HRESULT GetFIGFiles(std::string* PFIGFiles) = 0;
};

// All six interfaces of one configuration object, as the object itself (CTavrin) and its
// stand-in in a client of the server (CTavrinClient) offer them.
class IMCIConfiguration : public ITavrin,
                          public IMCISubChannel,
                          public IMCIStream,
                          public IMCIComponent,
                          public IMCIService,
                          public IMCIFigFile {};

// The object's event interface. Clients may connect to it; the object raises neither.
class _ITavrinEvents {
 public:
  virtual ~_ITavrinEvents() = default;
  virtual void DeleteComponent(uint16_t /*PCmpId*/) {}
  virtual void RemoveSCFromService(uint8_t /*PSCIdS*/, uint16_t /*PCmpId*/) {}
};

}  // namespace vyd::mci
