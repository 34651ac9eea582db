#pragma once
// The interfaces of the STI parser (Quenlor): the parse method, the seven builder
// interfaces that write every STI-C message the station sends, and the eight event
// interfaces through which the parser reports what it has read.
//
// Texts are byte strings in Windows-1252 throughout; a component that carries them over
// D-Bus converts at that boundary. Numbers have the widths of the message fields: 8, 16
// or 32 bits, unsigned, each event argument receiving the low bits of the value read (a
// field written "N" arrives with all bits set).
//
// The sinks are called synchronously, in connection order, on the thread that runs
// Parse, before Parse goes on. Text arguments are valid for the duration of the call.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Status.h"

namespace vyd::sti {

using platform::HRESULT;

// The result of IQuenlor::Parse.
enum _ParseResult : int32_t {
  FOUND = 0,         // parsed (its event raised, or stored in the open block)
  NOT_FOUND = 1,     // no family knows the message type
  ERR_GARBAGE = 2,   // not a message: fewer than two words, or a type not of 7 / action not of 3
  ERR_SYNTAX = 3,    // word count, a form word or a mandatory number does not fit
  ERR_SEMANTIC = 4,  // the form is right but a value is not allowed
  ERR_PROTOCOL = 5,  // not allowed now (block state)
  ERR_UNKNOWN = 6,   // the type is known, the action is not
};

// "FOUND", "NOT_FOUND", ... ("?" for any other value).
const char* ParseResultName(_ParseResult result);

// The registration names of the parser class; the ProgID is the source of the error
// information that the builders set.
inline constexpr const char* kQuenlorProgId = "Quenlor.Quenlor.1";
inline constexpr const char* kQuenlorVersionIndependentProgId = "Quenlor.Quenlor";
inline constexpr const char* kQuenlorDescription = "Quenlor Class";

// A variant that holds a one-dimensional array, as the service builders take their lists
// of SCIdS values (bytes) and component ids (16-bit integers). An empty variant or one of
// another element type is refused by the builders.
using ArrayVariant = std::variant<std::monostate,         // empty
                                  std::vector<uint8_t>,   // bytes
                                  std::vector<int16_t>,   // 16-bit integers
                                  std::vector<int32_t>>;  // 32-bit integers

// ---------------------------------------------------------------------------------------
// Parsing

class IQuenlor {
 public:
  virtual ~IQuenlor() = default;
  // Parses one or more messages (ended by ";" or a line feed) and raises their events.
  // PResult receives the result of the last message handled; it is left as it was when
  // the text holds no message at all. Always S_OK.
  virtual HRESULT Parse(std::string_view PMessages, _ParseResult* PResult) = 0;
};

// ---------------------------------------------------------------------------------------
// Builders. Each writes the text of one message, ended by ";", into *PMessage (E_POINTER
// when PMessage is null). Ranges and lengths are not checked: the caller keeps to them.

class IQuenlorAction {
 public:
  virtual ~IQuenlorAction() = default;
  // PUTC: seconds since midnight UTC; DFCT: CIF count.
  virtual HRESULT Create_RCONFIG_REQ(std::string_view PName, uint32_t PUTC, uint32_t DFCT,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_RCONFIG_INF(std::string* PMessage) = 0;
  virtual HRESULT Create_RCONFIG_CAN(std::string* PMessage) = 0;
};

class IQuenlorConfig {
 public:
  virtual ~IQuenlorConfig() = default;
  virtual HRESULT Create_CONFDEF_INF(std::string_view PName, std::string* PMessage) = 0;
  virtual HRESULT Create_CONFDEF_DEL(std::string_view PName, std::string* PMessage) = 0;
  virtual HRESULT Create_CONFDEF_ERR(std::string_view PName, std::string_view PCause,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_CONFDEF_DEF(std::string_view PName, uint8_t PNChan, uint16_t PNStrm,
                                     uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection,
                                     uint16_t PSize, std::string* PMessage) = 0;
  virtual HRESULT Create_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex,
                                          std::string* PMessage) = 0;
  virtual HRESULT Create_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId,
                                       std::string* PMessage) = 0;
  virtual HRESULT Create_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave,
                                       std::string* PMessage) = 0;
  virtual HRESULT Create_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave,
                                       std::string* PMessage) = 0;
  virtual HRESULT Create_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave,
                                       uint8_t PPLen, uint8_t PPType, uint8_t PPLevel,
                                       std::string* PMessage) = 0;
  // PSCCA 0xFFFFFFFF and PExtDSCTy 0xFFFF are written "N".
  virtual HRESULT Create_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                        uint8_t PASCTy, uint32_t PSCCA,
                                        std::string* PMessage) = 0;
  virtual HRESULT Create_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                        uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA,
                                        std::string* PMessage) = 0;
  // The type word is PDSCTy + 128 when PDG is not 0.
  virtual HRESULT Create_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                        uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA,
                                        uint16_t PSCId, uint16_t PPA, uint16_t PDG,
                                        std::string* PMessage) = 0;
  virtual HRESULT Create_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId,
                                        uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA,
                                        std::string* PMessage) = 0;
  virtual HRESULT Create_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId,
                                        std::string* PMessage) = 0;
  // PSCIdS: bytes (255 is written "N"); PCmpId: 16-bit integers; each with at least PNComp
  // elements. Otherwise E_FAIL with the error information "Falscher Parameter !" and
  // PMessage untouched.
  virtual HRESULT Create_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId,
                                      uint8_t PNComp, const ArrayVariant& PSCIdS,
                                      const ArrayVariant& PCmpId, std::string* PMessage) = 0;
  virtual HRESULT Create_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId,
                                      uint8_t PNComp, const ArrayVariant& PSCIdS,
                                      const ArrayVariant& PCmpId, std::string* PMessage) = 0;
  virtual HRESULT Create_USEFIGFile_DEF(std::string_view PName, std::string* PMessage) = 0;
  virtual HRESULT Create_CONFDEF_END(std::string* PMessage) = 0;
};

class IQuenlorFigFile {
 public:
  virtual ~IQuenlorFigFile() = default;
  virtual HRESULT Create_FIGFILE_INF(std::string_view PName, std::string* PMessage) = 0;
  virtual HRESULT Create_FIGFILE_DEL(std::string_view PName, std::string* PMessage) = 0;
  virtual HRESULT Create_FIGFILE_SEL(std::string_view PName, std::string* PMessage) = 0;
  virtual HRESULT Create_FIGFILE_DES(std::string_view PName, std::string* PMessage) = 0;
  virtual HRESULT Create_FIGFILE_ERR(std::string_view PName, std::string_view PCause,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_FIGFILE_DEF(std::string_view PName, uint8_t NRecs,
                                     std::string* PMessage) = 0;
  // PData: one FIG as hexadecimal digits.
  virtual HRESULT Create_FIGFILE_REC(std::string_view PData, std::string* PMessage) = 0;
  virtual HRESULT Create_FIGFILE_END(std::string* PMessage) = 0;
};

class IQuenlorFibGrid {
 public:
  virtual ~IQuenlorFibGrid() = default;
  virtual HRESULT Create_FIBGRID_INF(std::string* PMessage) = 0;
  virtual HRESULT Create_FIBGRID_ERR(std::string_view PCause, std::string* PMessage) = 0;
};

class IQuenlorRessource {
 public:
  virtual ~IQuenlorRessource() = default;
  virtual HRESULT Create_RESOURC_INF(std::string* PMessage) = 0;
  virtual HRESULT Create_RESOURC_ERR(std::string_view PCause, std::string* PMessage) = 0;
  virtual HRESULT Create_RESOURC_DEF(uint32_t PNMsg, std::string* PMessage) = 0;
  virtual HRESULT Create_RESOURC_END(std::string* PMessage) = 0;
  virtual HRESULT Create_CHANCAP_DEF_MSC(uint16_t PCapUnits, std::string* PMessage) = 0;
  virtual HRESULT Create_CHANCAP_DEF_FIC(uint16_t PBPSmax, std::string* PMessage) = 0;
  virtual HRESULT Create_STLIMIT_SUB(uint8_t PNSUBSt, uint32_t BPSmax, std::string* PMessage) = 0;
  virtual HRESULT Create_STLIMIT_FIB(uint8_t PNFIBSt, uint32_t BPSave, uint32_t BPSmax,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_STLIMIT_FIG(uint8_t PNFIGSt, uint32_t BPSave, uint32_t BPSmax,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_STLIMIT_PMC(uint8_t PNPMCSt, uint32_t BPSave, uint32_t BPSmax,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_IDALLOC_SUB(uint8_t PSubIdLo, uint8_t PSubIdHi,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_IDALLOC_DS(uint32_t PDSIdLo, uint32_t PDSIdHi,
                                    std::string* PMessage) = 0;
  virtual HRESULT Create_IDALLOC_PS(uint16_t PPSIdLo, uint16_t PPSIdHi,
                                    std::string* PMessage) = 0;
  virtual HRESULT Create_IDALLOC_SC(uint16_t PSCIdLo, uint16_t PSCIdHi,
                                    std::string* PMessage) = 0;
  virtual HRESULT Create_IDALLOC_FIDC(uint8_t PFIDCIdLo, uint8_t PFIDCIdHi,
                                      std::string* PMessage) = 0;
  virtual HRESULT Create_IDALLOC_LIH(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) = 0;
  virtual HRESULT Create_IDALLOC_LIS(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) = 0;
  virtual HRESULT Create_IDALLOC_LNH(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) = 0;
  virtual HRESULT Create_IDALLOC_LNS(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) = 0;
  virtual HRESULT Create_IDLIMIT_SUB(uint8_t PNSub, std::string* PMessage) = 0;
  virtual HRESULT Create_IDLIMIT_DS(uint16_t PNDS, std::string* PMessage) = 0;
  virtual HRESULT Create_IDLIMIT_PS(uint16_t PNPS, std::string* PMessage) = 0;
  virtual HRESULT Create_IDLIMIT_SC(uint16_t PNSC, std::string* PMessage) = 0;
  virtual HRESULT Create_IDLIMIT_SCS(uint8_t PNSCS, std::string* PMessage) = 0;
  virtual HRESULT Create_IDLIMIT_FIDC(uint8_t PNFIDC, std::string* PMessage) = 0;
  virtual HRESULT Create_PACKCON_DEF(uint8_t PLen, uint8_t PType, uint8_t PLevel,
                                     uint16_t PSubChId, uint16_t PPA, std::string* PMessage) = 0;
  // The mask word depends on the FIG type: 0 eight digits, 1 and 5 at least two, 6 sixteen,
  // any other the bare digits (nothing at all for 0).
  virtual HRESULT Create_FIGBLCK_DEF(uint8_t PFIGType, uint32_t PFIGExtHigh, uint32_t PFIGExtLow,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_ANNSEND_DEF(uint8_t PClusterId, uint16_t PAnnType,
                                     std::string* PMessage) = 0;
};

class IQuenlorInfo {
 public:
  virtual ~IQuenlorInfo() = default;
  virtual HRESULT Create_CONINFO_INF(std::string* PMessage) = 0;
  virtual HRESULT Create_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum, std::string* PMessage) = 0;
  virtual HRESULT Create_CONNAME_INF(std::string* PMessage) = 0;
  virtual HRESULT Create_CONNAME_DEF(uint8_t PNRec, std::string* PMessage) = 0;
  virtual HRESULT Create_CONNAME_REC(std::string_view PName, std::string* PMessage) = 0;
  virtual HRESULT Create_CONNAME_END(std::string* PMessage) = 0;
  virtual HRESULT Create_CONNAME_ERR(std::string_view PCause, std::string* PMessage) = 0;
  virtual HRESULT Create_FIGINFO_INF(std::string* PMessage) = 0;
  virtual HRESULT Create_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum, std::string* PMessage) = 0;
  virtual HRESULT Create_FIGNAME_INF(std::string* PMessage) = 0;
  virtual HRESULT Create_FIGNAME_DEF(uint8_t PNRec, std::string* PMessage) = 0;
  virtual HRESULT Create_FIGNAME_REC(std::string_view PName, std::string* PMessage) = 0;
  virtual HRESULT Create_FIGNAME_END(std::string* PMessage) = 0;
  virtual HRESULT Create_FIGNAME_ERR(std::string_view PCause, std::string* PMessage) = 0;
  // Writes "COUNTER INF;".
  virtual HRESULT Create_COUNTER_REQ(std::string* PMessage) = 0;
};

class IQuenlorSupervision {
 public:
  virtual ~IQuenlorSupervision() = default;
  virtual HRESULT Create_PRERROR_GBG(std::string* PMessage) = 0;
  // PCmd is cut or padded with blanks to 7 characters, Ext to 3.
  virtual HRESULT Create_PRERROR_UKN(std::string_view PCmd, std::string_view Ext,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_PRERROR_SYN(std::string_view PCmd, std::string_view Ext,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_PRERROR_SEM(std::string_view PCmd, std::string_view Ext,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_PRERROR_PRT(std::string_view PCmd, std::string_view Ext,
                                     std::string* PMessage) = 0;
  virtual HRESULT Create_ALARMST_INF(std::string* PMessage) = 0;
  virtual HRESULT Create_STERROR_INF(std::string* PMessage) = 0;
};

// ---------------------------------------------------------------------------------------
// Event interfaces. Every method has an empty default, so that a sink implements only the
// events it takes.

// Parse errors and block count errors. PCmd and PExt are the type and action words of the
// failing message as they stand in the text.
class _IQuenlorEvents {
 public:
  virtual ~_IQuenlorEvents() = default;
  virtual void Parse_Error_GBG() {}
  virtual void Parse_Error_SYN(const std::string& /*PCmd*/, const std::string& /*PExt*/) {}
  virtual void Parse_Error_SEM(const std::string& /*PCmd*/, const std::string& /*PExt*/) {}
  virtual void Parse_Error_PRT(const std::string& /*PCmd*/, const std::string& /*PExt*/) {}
  // Also for a message type that no family knows.
  virtual void Parse_Error_UKN(const std::string& /*PCmd*/, const std::string& /*PExt*/) {}
  virtual void Parse_Error_CONFDEF(const std::string& /*PName*/, const std::string& /*PCause*/) {}
  virtual void Parse_Error_FIGFILE(const std::string& /*PName*/, const std::string& /*PCause*/) {}
  virtual void Parse_Error_RESOURC(const std::string& /*PCause*/) {}
  virtual void Parse_Error_CONNAME(const std::string& /*PCause*/) {}
  virtual void Parse_Error_FIGNAME(const std::string& /*PCause*/) {}
};

// RCONFIG messages.
class _IQuenlorActionEvents {
 public:
  virtual ~_IQuenlorActionEvents() = default;
  // PUTC: seconds since midnight UTC; DFCT: CIF count.
  virtual void Parsed_RCONFIG_DEF(const std::string& /*PName*/, uint32_t /*PUTC*/,
                                  uint32_t /*DFCT*/) {}
  virtual void Parsed_RCONFIG_ACK() {}
  virtual void Parsed_RCONFIG_ERR(const std::string& /*PCause*/) {}
};

// The configuration block and its messages.
class _IQuenlorConfigEvents {
 public:
  virtual ~_IQuenlorConfigEvents() = default;
  virtual void Parsed_CONFDEF_INF(const std::string& /*PName*/) {}
  virtual void Parsed_CONFDEF_DEL(const std::string& /*PName*/) {}
  virtual void Parsed_CONFDEF_ERR(const std::string& /*PName*/, const std::string& /*PCause*/) {}
  // The whole block, every message followed by ";" and a line feed.
  virtual void Parsed_CONFDEF(const std::string& /*PBlock*/) {}
  virtual void Parsed_CONFDEF_DEF(const std::string& /*PName*/, uint8_t /*PNChan*/,
                                  uint16_t /*PNStrm*/, uint16_t /*PNComp*/, uint16_t /*PNServ*/,
                                  uint16_t /*PNFigf*/) {}
  virtual void Parsed_Channel_DEF(uint8_t /*PSubChId*/, uint8_t /*POption*/,
                                  uint8_t /*PProtection*/, uint16_t /*PSize*/) {}
  virtual void Parsed_TableChannel_DEF(uint8_t /*PSubChId*/, uint8_t /*PTable*/,
                                       uint8_t /*PIndex*/) {}
  virtual void Parsed_SUBStream_DEF(uint16_t /*PSTID*/, uint8_t /*PSubChId*/) {}
  virtual void Parsed_FIGStream_DEF(uint16_t /*PSTID*/, uint32_t /*PBPSmax*/,
                                    uint32_t /*PBPSave*/) {}
  virtual void Parsed_FIBStream_DEF(uint16_t /*PSTID*/, uint32_t /*PBPSmax*/,
                                    uint32_t /*PBPSave*/) {}
  virtual void Parsed_PMCStream_DEF(uint16_t /*PSTID*/, uint32_t /*PBPSmax*/,
                                    uint32_t /*PBPSave*/, uint8_t /*PPLen*/, uint8_t /*PPType*/,
                                    uint8_t /*PPLevel*/) {}
  virtual void Parsed_AComponent_DEF(uint16_t /*PCmpId*/, uint16_t /*PSTID*/,
                                     uint8_t /*PSubChId*/, uint8_t /*PASCTy*/,
                                     uint32_t /*PSCCA*/) {}
  virtual void Parsed_SComponent_DEF(uint16_t /*PCmpId*/, uint16_t /*PSTID*/,
                                     uint8_t /*PSubChId*/, uint8_t /*PDSCTy*/,
                                     uint16_t /*PExtDSCTy*/, uint32_t /*PSCCA*/) {}
  // PDSCTy without bit 7; PDG is bit 7 of the type word (0 or 1).
  virtual void Parsed_PComponent_DEF(uint16_t /*PCmpId*/, uint16_t /*PSTID*/,
                                     uint8_t /*PSubChId*/, uint8_t /*PDSCTy*/,
                                     uint16_t /*PExtDSCTy*/, uint32_t /*PSCCA*/,
                                     uint16_t /*PSCId*/, uint16_t /*PPA*/, uint16_t /*PDG*/) {}
  virtual void Parsed_FComponent_DEF(uint16_t /*PCmpId*/, uint16_t /*PSTID*/,
                                     uint8_t /*PFIDCId*/, uint8_t /*PDSCTy*/,
                                     uint16_t /*PExtDSCTy*/, uint32_t /*PSCCA*/) {}
  virtual void Parsed_EComponent_DEF(uint16_t /*PCmpId*/, uint16_t /*PSPID*/,
                                     uint16_t /*PExtCmpId*/) {}
  virtual void Parsed_PService_DEF(uint16_t /*PSId*/, uint8_t /*PLocal*/, uint8_t /*PCAId*/) {}
  virtual void Parsed_DService_DEF(uint32_t /*PSId*/, uint8_t /*PLocal*/, uint8_t /*PCAId*/) {}
  // One per component of the service just reported.
  virtual void Parsed_ServiceComponent(uint32_t /*PSId*/, uint8_t /*PSCIdS*/,
                                       uint16_t /*PCmpId*/) {}
  virtual void Parsed_UseFIGFile_DEF(const std::string& /*PName*/) {}
  virtual void Parsed_CONFDEF_END() {}
};

// The profile block and its records.
class _IQuenlorRessourceEvents {
 public:
  virtual ~_IQuenlorRessourceEvents() = default;
  virtual void Parsed_RESOURC(const std::string& /*PBlock*/) {}
  virtual void Parsed_RESOURC_DEF(uint16_t /*PNMsg*/) {}
  virtual void Parsed_CHANCAP_MSC(uint16_t /*PCapUnit*/) {}
  virtual void Parsed_CHANCAP_FIC(uint16_t /*PBPSmax*/) {}
  virtual void Parsed_STLIMIT_SUB(uint8_t /*PNSUBSt*/, uint32_t /*BPSmax*/) {}
  virtual void Parsed_STLIMIT_FIB(uint8_t /*PNFIBSt*/, uint32_t /*BPSave*/, uint32_t /*BPSmax*/) {}
  virtual void Parsed_STLIMIT_FIG(uint8_t /*PNFIGSt*/, uint32_t /*BPSave*/, uint32_t /*BPSmax*/) {}
  virtual void Parsed_STLIMIT_PMC(uint8_t /*PNPMCSt*/, uint32_t /*BPSave*/, uint32_t /*BPSmax*/) {}
  virtual void Parsed_IDALLOC_SUB(uint8_t /*PSubIdLo*/, uint8_t /*PSubIdHi*/) {}
  virtual void Parsed_IDALLOC_DS(uint32_t /*PDSIdLo*/, uint32_t /*PDSIdHi*/) {}
  virtual void Parsed_IDALLOC_PS(uint16_t /*PPSIdLo*/, uint16_t /*PPSIdHi*/) {}
  virtual void Parsed_IDALLOC_SC(uint16_t /*PSCIdLo*/, uint16_t /*PSCIdHi*/) {}
  virtual void Parsed_IDALLOC_FIDC(uint8_t /*PFIDCIdLo*/, uint8_t /*PFIDCIdHi*/) {}
  virtual void Parsed_IDALLOC_LIH(uint16_t /*PLSNLo*/, uint16_t /*PLSNHi*/) {}
  virtual void Parsed_IDALLOC_LIS(uint16_t /*PLSNLo*/, uint16_t /*PLSNHi*/) {}
  virtual void Parsed_IDALLOC_LNH(uint16_t /*PLSNLo*/, uint16_t /*PLSNHi*/) {}
  virtual void Parsed_IDALLOC_LNS(uint16_t /*PLSNLo*/, uint16_t /*PLSNHi*/) {}
  virtual void Parsed_IDLIMIT_SUB(uint8_t /*PNSub*/) {}
  virtual void Parsed_IDLIMIT_DS(uint16_t /*PNDS*/) {}
  virtual void Parsed_IDLIMIT_PS(uint16_t /*PNPS*/) {}
  virtual void Parsed_IDLIMIT_SC(uint16_t /*PNSC*/) {}
  virtual void Parsed_IDLIMIT_SCS(uint8_t /*PNSCS*/) {}
  virtual void Parsed_IDLIMIT_FIDC(uint8_t /*PNFIDC*/) {}
  virtual void Parsed_PACKCON_DEF(uint8_t /*PLen*/, uint8_t /*PType*/, uint8_t /*PLevel*/,
                                  uint16_t /*PSubChId*/, uint16_t /*PPA*/) {}
  virtual void Parsed_FIGBLCK_DEF(uint8_t /*PFIGType*/, uint32_t /*PFIGExtHigh*/,
                                  uint32_t /*PFIGExtLow*/) {}
  virtual void Parsed_ANNSEND_DEF(uint8_t /*PClusterId*/, uint16_t /*PAnnType*/) {}
  virtual void Parsed_RESOURC_END() {}
};

// FIG-file messages and block.
class _IQuenlorFigFileEvents {
 public:
  virtual ~_IQuenlorFigFileEvents() = default;
  virtual void Parsed_FIGFILE_INF(const std::string& /*PName*/) {}
  virtual void Parsed_FIGFILE_DEL(const std::string& /*PName*/) {}
  virtual void Parsed_FIGFILE_ERR(const std::string& /*PName*/, const std::string& /*PCause*/) {}
  virtual void Parsed_FIGFILE(const std::string& /*PBlock*/) {}
  virtual void Parsed_FIGFILE_DEF(const std::string& /*PName*/, uint8_t /*NRecs*/) {}
  virtual void Parsed_FIGFILE_REC(const std::string& /*PData*/) {}
  virtual void Parsed_FIGFILE_END() {}
};

// FIB-grid messages and block.
class _IQuenlorFibGridEvents {
 public:
  virtual ~_IQuenlorFibGridEvents() = default;
  // PUTC: seconds since midnight UTC.
  virtual void Parsed_FIBGRID_ACT(uint32_t /*PUTC*/) {}
  virtual void Parsed_FIBGRID_ERR(const std::string& /*PCause*/) {}
  virtual void Parsed_FIBGRID(const std::string& /*PBlock*/) {}
  virtual void Parsed_FIBGRID_DEF() {}
  virtual void Parsed_FIBGRID_REC(const std::string& /*PAllocation*/) {}
  virtual void Parsed_FIBGRID_END() {}
};

// Information about stored configurations and FIG files, and the frame counter.
class _IQuenlorInfoEvents {
 public:
  virtual ~_IQuenlorInfoEvents() = default;
  virtual void Parsed_CONINFO_INF() {}
  virtual void Parsed_CONINFO_DEF(uint8_t /*PMaxNum*/, uint8_t /*PUsedNum*/) {}
  virtual void Parsed_CONNAME_INF() {}
  virtual void Parsed_CONNAME_DEF(uint8_t /*PNRec*/) {}
  virtual void Parsed_CONNAME_REC(const std::string& /*PName*/) {}
  virtual void Parsed_CONNAME_END() {}
  virtual void Parsed_CONNAME_ERR(const std::string& /*PCause*/) {}
  virtual void Parsed_FIGINFO_INF() {}
  virtual void Parsed_FIGINFO_DEF(uint8_t /*PMaxNum*/, uint8_t /*PUsedNum*/) {}
  virtual void Parsed_FIGNAME_INF() {}
  virtual void Parsed_FIGNAME_DEF(uint8_t /*PNRec*/) {}
  virtual void Parsed_FIGNAME_REC(const std::string& /*PName*/) {}
  virtual void Parsed_FIGNAME_END() {}
  virtual void Parsed_FIGNAME_ERR(const std::string& /*PCause*/) {}
  // PUTC: milliseconds since midnight UTC.
  virtual void Parsed_COUNTER_DEF(uint16_t /*PCIFcount*/, uint32_t /*PUTC*/, uint16_t /*PDFCT*/) {}
  virtual void Parsed_CONNAME(const std::string& /*PBlock*/) {}
  virtual void Parsed_FIGNAME(const std::string& /*PBlock*/) {}
};

// The ensemble provider's protocol-error and alarm reports.
class _IQuenlorSupervisionEvents {
 public:
  virtual ~_IQuenlorSupervisionEvents() = default;
  virtual void Parsed_PRERROR_GBG() {}
  virtual void Parsed_PRERROR_UKN(const std::string& /*PCmd*/, const std::string& /*Ext*/) {}
  virtual void Parsed_PRERROR_SYN(const std::string& /*PCmd*/, const std::string& /*Ext*/) {}
  virtual void Parsed_PRERROR_SEM(const std::string& /*PCmd*/, const std::string& /*Ext*/) {}
  virtual void Parsed_PRERROR_PRT(const std::string& /*PCmd*/, const std::string& /*Ext*/) {}
  // PUTC: seconds since midnight UTC.
  virtual void Parsed_ALARMST_DEF(const std::string& /*PState*/, uint32_t /*PUTC*/) {}
  // PErrType: the code of the error-type character.
  virtual void Parsed_STERROR_DEF(uint16_t /*PSTID*/, uint8_t /*PTID*/, uint8_t /*PErrType*/,
                                  uint16_t /*PDFCT*/) {}
};

}  // namespace vyd::sti
