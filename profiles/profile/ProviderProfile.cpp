/*
 * Keeps a service provider's limits in keyed tables, fills them from a profile block and writes
 * them back as one. Loading runs through event sinks: the parser calls them while it reads, they
 * call the same set methods that clients use, and the allocated ids are then copied to the usable
 * ids. Locking moves ranges from the usable to the locked table and unlocking moves them back,
 * while the allocated table stays as the reference for a full unlock. Writing walks the tables in
 * a fixed order and asks the parser's builders for each message. An object comes from
 * CreateInstance, which attaches parser, builders and sinks before anyone can use it.
 */
#include "profiles/profile/ProviderProfile.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <new>
#include <utility>

#include "platform/MessageService.h"
#include "sti/quenlor/Quenlor.h"

namespace vyd::profiles {

using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::E_POINTER;
using platform::S_FALSE;
using platform::S_OK;

namespace {

// The type words that Get writes and the queries read; any other word may be stored.
constexpr const char* kIdTypes[] = {"SUB", "DS", "PS", "SC", "FIDC", "LIH", "LIS", "LNH", "LNS"};

// The getters return signed 32-bit counts, but a list can hold more ids than that: the single
// range 0 to 0xFFFFFFFF counts 4294967296 and is reported as 2147483647.
int32_t Saturated(uint64_t count) {
  return static_cast<int32_t>(std::min<uint64_t>(count, INT32_MAX));
}

// Unsigned ids travel in 4-byte signed elements, bit for bit.
int32_t Element(uint32_t v) {
  // 0xFFFFFFFF becomes -1 here, and Id turns -1 back into 0xFFFFFFFF, so ids above INT32_MAX
  // survive the round trip. Compare or sort ids only after Id, since as signed elements the high
  // ones would come first.
  return static_cast<int32_t>(v);
}
uint32_t Id(int32_t e) {
  return static_cast<uint32_t>(e);
}

// Flattens the ranges row by row: 1 to 5 and 9 to 9 become the elements 1, 5, 9, 9, two rows of a
// low and a high id. MoveRanges reads this same layout.
VariantArray RangeRows(const IdRangeList& list) {
  std::vector<int32_t> e;
  e.reserve(list.Ranges().size() * 2);
  for (const IdRange& r : list.Ranges()) {
    e.push_back(Element(r.low));
    e.push_back(Element(r.high));
  }
  return VariantArray::Rows(2, std::move(e));
}

// Passes hr through unchanged, so a method can set the error information and leave in one return
// statement.
HRESULT Refuse(HRESULT hr, const char* text) {
  platform::SetErrorInfo(text, kProviderProfileProgId);
  return hr;
}

// A text as the system's code page sees it: up to its first zero character.
std::string_view CText(const std::string& s) {
  return std::string_view(s.c_str());
}

}  // namespace

// --- the parser's events while Set runs ---------------------------------------------------

class CProviderProfile::RessourceSink final : public sti::_IQuenlorRessourceEvents {
 public:
  // The sink keeps a plain reference to the profile that owns it, so it must not be called after
  // that profile is gone; Set connects it only while a parse runs. The results of the set methods
  // are dropped, because the events return nothing.
  explicit RessourceSink(CProviderProfile& p) : p_(p) {}
  void Parsed_CHANCAP_MSC(uint16_t PCapUnit) override { p_.Set_CHANCAP("MSC", PCapUnit); }
  void Parsed_CHANCAP_FIC(uint16_t PBPSmax) override { p_.Set_CHANCAP("FIC", PBPSmax); }
  void Parsed_STLIMIT_SUB(uint8_t PNSUBSt, uint32_t BPSmax) override {
    // This message carries a single rate, which is stored as both maximum and average.
    p_.Set_STLIMIT("SUB", PNSUBSt, BPSmax, BPSmax);
  }
  // The events give BPSave before BPSmax; Set_STLIMIT takes BPSmax first.
  void Parsed_STLIMIT_FIB(uint8_t PNFIBSt, uint32_t BPSave, uint32_t BPSmax) override {
    p_.Set_STLIMIT("FIB", PNFIBSt, BPSmax, BPSave);
  }
  void Parsed_STLIMIT_FIG(uint8_t PNFIGSt, uint32_t BPSave, uint32_t BPSmax) override {
    p_.Set_STLIMIT("FIG", PNFIGSt, BPSmax, BPSave);
  }
  void Parsed_STLIMIT_PMC(uint8_t PNPMCSt, uint32_t BPSave, uint32_t BPSmax) override {
    p_.Set_STLIMIT("PMC", PNPMCSt, BPSmax, BPSave);
  }
  void Parsed_IDALLOC_SUB(uint8_t lo, uint8_t hi) override { p_.Set_IDALLOC("SUB", lo, hi); }
  void Parsed_IDALLOC_DS(uint32_t lo, uint32_t hi) override { p_.Set_IDALLOC("DS", lo, hi); }
  void Parsed_IDALLOC_PS(uint16_t lo, uint16_t hi) override { p_.Set_IDALLOC("PS", lo, hi); }
  void Parsed_IDALLOC_SC(uint16_t lo, uint16_t hi) override { p_.Set_IDALLOC("SC", lo, hi); }
  void Parsed_IDALLOC_FIDC(uint8_t lo, uint8_t hi) override { p_.Set_IDALLOC("FIDC", lo, hi); }
  void Parsed_IDALLOC_LIH(uint16_t lo, uint16_t hi) override { p_.Set_IDALLOC("LIH", lo, hi); }
  void Parsed_IDALLOC_LIS(uint16_t lo, uint16_t hi) override { p_.Set_IDALLOC("LIS", lo, hi); }
  void Parsed_IDALLOC_LNH(uint16_t lo, uint16_t hi) override { p_.Set_IDALLOC("LNH", lo, hi); }
  void Parsed_IDALLOC_LNS(uint16_t lo, uint16_t hi) override { p_.Set_IDALLOC("LNS", lo, hi); }
  void Parsed_IDLIMIT_SUB(uint8_t n) override { p_.Set_IDLIMIT("SUB", n); }
  void Parsed_IDLIMIT_DS(uint16_t n) override { p_.Set_IDLIMIT("DS", n); }
  void Parsed_IDLIMIT_PS(uint16_t n) override { p_.Set_IDLIMIT("PS", n); }
  void Parsed_IDLIMIT_SC(uint16_t n) override { p_.Set_IDLIMIT("SC", n); }
  void Parsed_IDLIMIT_SCS(uint8_t n) override { p_.Set_IDLIMIT("SCS", n); }
  void Parsed_IDLIMIT_FIDC(uint8_t n) override { p_.Set_IDLIMIT("FIDC", n); }
  void Parsed_PACKCON_DEF(uint8_t PLen, uint8_t PType, uint8_t PLevel, uint16_t PSubChId,
                          uint16_t PPA) override {
    p_.Set_PACKCON(PLen, PType, PLevel, static_cast<uint8_t>(PSubChId), PPA);
  }
  void Parsed_FIGBLCK_DEF(uint8_t PFIGType, uint32_t PFIGExtHigh, uint32_t PFIGExtLow) override {
    p_.Set_FIGBLCK(PFIGType, PFIGExtHigh, PFIGExtLow);
  }
  void Parsed_ANNSEND_DEF(uint8_t PClusterId, uint16_t PAnnType) override {
    p_.Set_ANNSEND(PClusterId, PAnnType);
  }

 private:
  CProviderProfile& p_;
};

// Writes the two memory limits directly. They lie outside the tables, so ClearTables does not
// touch them, and a block without these messages leaves the earlier values in place. The used
// numbers are ignored.
class CProviderProfile::InfoSink final : public sti::_IQuenlorInfoEvents {
 public:
  explicit InfoSink(CProviderProfile& p) : p_(p) {}
  void Parsed_CONINFO_DEF(uint8_t PMaxNum, uint8_t /*PUsedNum*/) override { p_.m_MciLimit = PMaxNum; }
  void Parsed_FIGINFO_DEF(uint8_t PMaxNum, uint8_t /*PUsedNum*/) override { p_.m_FigFileLimit = PMaxNum; }

 private:
  CProviderProfile& p_;
};

// A PRERROR message in the text empties the tables.
class CProviderProfile::SupervisionSink final : public sti::_IQuenlorSupervisionEvents {
 public:
  // Clearing removes what earlier messages of the same block have stored. Set does not learn of
  // it: unless the parser throws or a disconnect fails, it still returns S_OK.
  explicit SupervisionSink(CProviderProfile& p) : p_(p) {}
  void Parsed_PRERROR_GBG() override { p_.ClearTables(); }
  void Parsed_PRERROR_UKN(const std::string&, const std::string&) override { p_.ClearTables(); }
  void Parsed_PRERROR_SYN(const std::string&, const std::string&) override { p_.ClearTables(); }
  void Parsed_PRERROR_SEM(const std::string&, const std::string&) override { p_.ClearTables(); }
  void Parsed_PRERROR_PRT(const std::string&, const std::string&) override { p_.ClearTables(); }

 private:
  CProviderProfile& p_;
};

// --- creation -------------------------------------------------------------------------------

CProviderProfile::CProviderProfile(Token) {}

CProviderProfile::~CProviderProfile() = default;

HRESULT CProviderProfile::CreateInstance(std::shared_ptr<CProviderProfile>* object,
                                         const ParserFactory& factory) {
  // The caller's pointer is reset before anything can fail and assigned only at the end, so it
  // never holds a half-built object.
  if (!object) return E_POINTER;
  object->reset();
  const auto fail = [](const char* text) {
    platform::SetErrorInfo(text, kProviderProfileProgId);
    platform::MessageBox(text, kProfileMessageCaption, platform::MB_OK);
    return E_FAIL;
  };
  std::shared_ptr<CProviderProfile> made;
  try {
    // make_shared needs a public constructor; the private Token type, which outside code cannot
    // name, steers creation through this function.
    made = std::make_shared<CProviderProfile>(Token{});
  } catch (const std::bad_alloc&) {
    // Running out of memory for the object itself is reported by the result alone, without error
    // information or a message box.
    return platform::E_OUTOFMEMORY;
  }
  std::shared_ptr<sti::IQuenlor> parser;
  try {
    // An empty factory selects the default parser. A factory that throws is treated like one that
    // returns null: both end in the same refusal below.
    parser = factory ? factory() : std::make_shared<sti::CQuenlor>();
  } catch (const std::exception&) {
    parser.reset();
  }
  if (!parser) return fail(kParserCreateFailed);
  // A cast across to another interface of the same object. The pointer owns nothing and is valid
  // only as long as m_Parser holds the parser, which is why the two are stored together.
  auto* builders = dynamic_cast<sti::IQuenlorRessource*>(parser.get());
  if (!builders) return fail(kParserRessourceFailed);
  made->m_Parser = std::move(parser);
  made->m_Builders = builders;
  // The connection points of the parser's events; a parser without them cannot load.
  made->m_Quenlor = dynamic_cast<sti::CQuenlor*>(made->m_Parser.get());
  // The sinks are made once and reused by each Set. They can be made only now because they need
  // the address of the finished object, which the shared pointer keeps fixed.
  made->m_RessourceSink = std::make_shared<RessourceSink>(*made);
  made->m_InfoSink = std::make_shared<InfoSink>(*made);
  made->m_SupervisionSink = std::make_shared<SupervisionSink>(*made);
  *object = std::move(made);
  return S_OK;
}

HRESULT CreateProviderProfile(std::shared_ptr<IProviderProfile>* object) {
  if (!object) return E_POINTER;
  object->reset();
  std::shared_ptr<CProviderProfile> made;
  const HRESULT hr = CProviderProfile::CreateInstance(&made);
  // On failure the caller's pointer stays null, and the error information set by CreateInstance is
  // left as it is.
  if (platform::FAILED(hr)) return hr;
  *object = std::move(made);
  return S_OK;
}

HRESULT CProviderProfile::InterfaceSupportsErrorInfo(std::string_view interfaceName) {
  for (const char* name :
       {"IProviderProfile", "IProviderCapacity", "IProviderStreamLimits", "IProviderIDLimits"})
    if (interfaceName == name) return S_OK;
  // S_FALSE is itself a success code, so a caller has to compare with S_OK; a FAILED test would
  // not tell the two answers apart.
  return S_FALSE;
}

// Allocated, usable and locked ids go together, so that no lock or usable id of an earlier profile
// outlives the allocation it came from. A new table that belongs to the block has to be added here
// too, or it would carry over into the next load.
void CProviderProfile::ClearTables() {
  m_ChannelCapacity.clear();
  m_StreamLimits.clear();
  m_AllocatedIds.clear();
  m_IdLimits.clear();
  m_PacketConnections.clear();
  m_FigBlocks.clear();
  m_Announcements.clear();
  m_LockedIds.clear();
  m_UsableIds.clear();
}

// --- set and clear -----------------------------------------------------------------------

HRESULT CProviderProfile::Set_CHANCAP(const std::string& PType, uint16_t PWert) {
  m_ChannelCapacity[PType] = PWert;
  return S_OK;
}

HRESULT CProviderProfile::Set_STLIMIT(const std::string& PType, uint16_t PNStreams, uint32_t PBPSmax,
                                      uint32_t PBPSave) {
  // The order here is that of the struct's fields: streams, maximum, average. Both rates have the
  // same type, so swapping them would compile unnoticed.
  m_StreamLimits[PType] = StreamLimit{PNStreams, PBPSmax, PBPSave};
  return S_OK;
}

HRESULT CProviderProfile::Set_IDALLOC(const std::string& PType, uint32_t PIDLow, uint32_t PIDHigh) {
  // Ranges accumulate: 1 to 5 followed by 6 to 9 gives the one range 1 to 9. The usable ids do not
  // change here; ids added by a direct call become usable with Unlock_All_IDs or
  // Unlock_All_IDs_FromType, which copy the allocated list again.
  m_AllocatedIds[PType].Add(PIDLow, PIDHigh);
  return S_OK;
}

HRESULT CProviderProfile::Set_IDLIMIT(const std::string& PType, uint16_t PNumber) {
  // The number is only reported by Possible and written by Get. Locking and Get_Ids do not consult
  // it.
  m_IdLimits[PType] = PNumber;
  return S_OK;
}

HRESULT CProviderProfile::Set_PACKCON(uint8_t PPLen, uint8_t PPType, uint8_t PPLevel, uint8_t PSubChId,
                                      uint16_t PPA) {
  // Connections have no key, so nothing is replaced: the same values set twice are two entries,
  // and Get builds a message for each.
  m_PacketConnections.push_back(PacketConnection{PPLen, PPType, PPLevel, PSubChId, PPA});
  return S_OK;
}

HRESULT CProviderProfile::Set_FIGBLCK(uint16_t PFIGType, uint32_t PFIGExtHigh, uint32_t PFIGExtLow) {
  // FIG types are 8 bits wide in the profile block; a wider one would be filed under
  // its low bits, as another type.
  if (PFIGType > 255) return Refuse(E_INVALIDARG, "The FIG type is too big,\nuse a value in range 0..255 !");
  // The high word fills bits 32 to 63 and the low word bits 0 to 31: high 1 and low 2 give
  // 0x0000000100000002. The widening must come before the shift, because shifting a 32-bit value
  // by 32 is undefined.
  m_FigBlocks[static_cast<uint8_t>(PFIGType)] = (uint64_t{PFIGExtHigh} << 32) | PFIGExtLow;
  return S_OK;
}

HRESULT CProviderProfile::Set_ANNSEND(uint8_t PClusterId, uint16_t PAnnType) {
  m_Announcements[PClusterId] = PAnnType;
  return S_OK;
}

HRESULT CProviderProfile::Clear_CHANCAP() {
  m_ChannelCapacity.clear();
  return S_OK;
}
HRESULT CProviderProfile::Clear_STLIMIT() {
  m_StreamLimits.clear();
  return S_OK;
}
HRESULT CProviderProfile::Clear_IDALLOC() {
  // With the reference gone, a later Unlock_All_IDs leaves no usable ids at all, while
  // Unlock_All_IDs_FromType finds no entry and changes nothing.
  m_AllocatedIds.clear();
  return S_OK;
}
HRESULT CProviderProfile::Clear_PACKCON() {
  m_PacketConnections.clear();
  return S_OK;
}
HRESULT CProviderProfile::Clear_FIGBLCK() {
  m_FigBlocks.clear();
  return S_OK;
}
HRESULT CProviderProfile::Clear_ANNSEND() {
  m_Announcements.clear();
  return S_OK;
}

HRESULT CProviderProfile::Set_MemoryLimit(uint16_t PMCIs, uint16_t PFIGFile) {
  // Because 0xFFFF means "keep", it cannot be stored as a limit through this method; 0 can.
  if (PMCIs != 0xFFFF) m_MciLimit = PMCIs;
  if (PFIGFile != 0xFFFF) m_FigFileLimit = PFIGFile;
  return S_OK;
}

// --- the profile block ------------------------------------------------------------------------

HRESULT CProviderProfile::Set(const std::string& Block) {
  // Done before the first check, so a refused or failed load leaves no ids usable from the profile
  // that was there before.
  ClearTables();
  if (!m_Quenlor) return Refuse(E_FAIL, "The parser offers no events to connect to");
  auto& ressource = m_Quenlor->ConnectionPoint<sti::_IQuenlorRessourceEvents>();
  auto& info = m_Quenlor->ConnectionPoint<sti::_IQuenlorInfoEvents>();
  auto& supervision = m_Quenlor->ConnectionPoint<sti::_IQuenlorSupervisionEvents>();

  // The sinks are connected for the parse only: whatever happens, every sink that was
  // connected is disconnected again, in the order Supervision, Info, Ressource.
  struct Connections {
    decltype(ressource)& r;
    decltype(info)& i;
    decltype(supervision)& s;
    // A cookie of 0 means "not connected", matching what a failed Advise returns.
    uint32_t rc = 0, ic = 0, sc = 0;
    bool Disconnect() {
      bool ok = true;
      // Each cookie is set to 0 before its Unadvise, so a second Disconnect does nothing for it.
      // The call stands to the left of && so that it runs even when an earlier one has failed.
      if (sc != 0) ok = s.Unadvise(std::exchange(sc, 0)) && ok;
      if (ic != 0) ok = i.Unadvise(std::exchange(ic, 0)) && ok;
      if (rc != 0) ok = r.Unadvise(std::exchange(rc, 0)) && ok;
      return ok;
    }
    // Covers the early returns below and exceptions that the catch does not take. After the
    // explicit Disconnect it finds only zero cookies.
    ~Connections() { Disconnect(); }
  } c{ressource, info, supervision};

  // When one of the later connections fails, the return runs the destructor of c, which takes back
  // those already made.
  c.rc = ressource.Advise(m_RessourceSink);
  if (c.rc == 0) return Refuse(E_FAIL, "The profile cannot connect to the parser's events");
  c.ic = info.Advise(m_InfoSink);
  if (c.ic == 0) return Refuse(E_FAIL, "The profile cannot connect to the parser's events");
  c.sc = supervision.Advise(m_SupervisionSink);
  if (c.sc == 0) return Refuse(E_FAIL, "The profile cannot connect to the parser's events");

  // A failure is only noted here and reported further down, so that disconnecting and discarding
  // the block happen on this path as well.
  bool parsed = true;
  try {
    sti::_ParseResult result = sti::FOUND;
    m_Parser->Parse(Block, &result);  // the result is not examined
  } catch (const std::exception&) {
    parsed = false;
  }
  // Called explicitly because the destructor could not report the result, and before DiscardBlock,
  // so that no sink is connected while the block is dropped.
  const bool disconnected = c.Disconnect();
  // A block without its END would otherwise hold the parser and swallow the next text.
  m_Quenlor->DiscardBlock();
  if (!parsed) return Refuse(E_FAIL, "The parser failed while it read the profile block");
  if (!disconnected) return Refuse(E_FAIL, "The profile cannot disconnect from the parser's events");
  // A separate copy: locking takes ids out of the usable list only, and the allocated list stays
  // whole for Get and for a full unlock. Both refusals above return before this line, so after
  // them the usable ids are still empty.
  m_UsableIds = m_AllocatedIds;
  m_LockedIds.clear();
  return S_OK;
}

HRESULT CProviderProfile::Get(std::string* PBlock) {
  if (!PBlock) return E_POINTER;
  PBlock->clear();
  sti::IQuenlorRessource& b = *m_Builders;
  std::string body;
  uint32_t count = 0;
  std::string message;
  // The builder call is this function's argument, so it has already filled message when the body
  // runs. A message whose builder fails is left out and not counted, which keeps the number in the
  // block's head equal to the messages that follow.
  const auto add = [&](HRESULT hr) {
    if (platform::FAILED(hr)) return;
    body += message;
    body += '\n';
    ++count;
  };
  const auto u8 = [](uint32_t v) { return static_cast<uint8_t>(v); };
  const auto u16 = [](uint32_t v) { return static_cast<uint16_t>(v); };

  // Only the type words looked up in this method reach the block. Entries stored under other words
  // stay in memory and are skipped without an error.
  if (auto it = m_ChannelCapacity.find("MSC"); it != m_ChannelCapacity.end())
    add(b.Create_CHANCAP_DEF_MSC(u16(it->second), &message));
  if (auto it = m_ChannelCapacity.find("FIC"); it != m_ChannelCapacity.end())
    add(b.Create_CHANCAP_DEF_FIC(u16(it->second), &message));

  if (auto it = m_StreamLimits.find("SUB"); it != m_StreamLimits.end())
    add(b.Create_STLIMIT_SUB(u8(it->second.streams), it->second.bpsMax, &message));
  if (auto it = m_StreamLimits.find("FIB"); it != m_StreamLimits.end())
    add(b.Create_STLIMIT_FIB(u8(it->second.streams), it->second.bpsAve, it->second.bpsMax, &message));
  if (auto it = m_StreamLimits.find("FIG"); it != m_StreamLimits.end())
    add(b.Create_STLIMIT_FIG(u8(it->second.streams), it->second.bpsAve, it->second.bpsMax, &message));
  if (auto it = m_StreamLimits.find("PMC"); it != m_StreamLimits.end())
    add(b.Create_STLIMIT_PMC(u8(it->second.streams), it->second.bpsAve, it->second.bpsMax, &message));

  // each type's builder, at its width
  for (const char* type : kIdTypes) {
    auto it = m_AllocatedIds.find(type);
    if (it == m_AllocatedIds.end()) continue;
    const std::string_view t = type;
    // One message per stored range: SUB ids 1 to 5 and 9 to 9 give two messages. Loading them
    // again rebuilds the same list, since the ranges have gaps between them.
    for (const IdRange& r : it->second.Ranges()) {
      if (t == "SUB")
        add(b.Create_IDALLOC_SUB(u8(r.low), u8(r.high), &message));
      else if (t == "DS")
        add(b.Create_IDALLOC_DS(r.low, r.high, &message));
      else if (t == "PS")
        add(b.Create_IDALLOC_PS(u16(r.low), u16(r.high), &message));
      else if (t == "SC")
        add(b.Create_IDALLOC_SC(u16(r.low), u16(r.high), &message));
      else if (t == "FIDC")
        add(b.Create_IDALLOC_FIDC(u8(r.low), u8(r.high), &message));
      else if (t == "LIH")
        add(b.Create_IDALLOC_LIH(u16(r.low), u16(r.high), &message));
      else if (t == "LIS")
        add(b.Create_IDALLOC_LIS(u16(r.low), u16(r.high), &message));
      else if (t == "LNH")
        add(b.Create_IDALLOC_LNH(u16(r.low), u16(r.high), &message));
      else
        add(b.Create_IDALLOC_LNS(u16(r.low), u16(r.high), &message));
    }
  }

  // Returns a pointer rather than a value so that an absent limit (null) differs from a limit of
  // 0, which is still written.
  const auto limit = [&](const char* type) -> const uint32_t* {
    auto it = m_IdLimits.find(type);
    return it == m_IdLimits.end() ? nullptr : &it->second;
  };
  if (auto* n = limit("SUB")) add(b.Create_IDLIMIT_SUB(u8(*n), &message));
  if (auto* n = limit("DS")) add(b.Create_IDLIMIT_DS(u16(*n), &message));
  if (auto* n = limit("PS")) add(b.Create_IDLIMIT_PS(u16(*n), &message));
  if (auto* n = limit("SC")) add(b.Create_IDLIMIT_SC(u16(*n), &message));
  if (auto* n = limit("SCS")) add(b.Create_IDLIMIT_SCS(u8(*n), &message));
  if (auto* n = limit("FIDC")) add(b.Create_IDLIMIT_FIDC(u8(*n), &message));

  // Connections are written in the order they were set; the two maps after them in ascending order
  // of FIG type and cluster id.
  for (const PacketConnection& p : m_PacketConnections)
    add(b.Create_PACKCON_DEF(p.length, p.type, p.level, p.subChId, p.address, &message));
  for (const auto& [type, mask] : m_FigBlocks)
    add(b.Create_FIGBLCK_DEF(type, static_cast<uint32_t>(mask >> 32), static_cast<uint32_t>(mask), &message));
  for (const auto& [cluster, types] : m_Announcements)
    add(b.Create_ANNSEND_DEF(cluster, u16(types), &message));

  // PBlock was cleared at the start, so the caller gets the empty text and no head or end without
  // content.
  if (count == 0) return S_OK;
  std::string head, end;
  // The head carries the message count, which is known only now; that is why the body is collected
  // first and the head put in front of it.
  b.Create_RESOURC_DEF(count, &head);
  b.Create_RESOURC_END(&end);
  PBlock->reserve(head.size() + 1 + body.size() + end.size());
  *PBlock = head + "\n" + body + end;
  return S_OK;
}

// --- ids: queries and locks --------------------------------------------------------------------

HRESULT CProviderProfile::Get_Ids(const std::string& PType, uint32_t* PNumber, VariantArray* PID) {
  if (!PNumber || !PID) return E_POINTER;
  auto it = m_UsableIds.find(PType);
  // Count can reach 2^32, one more than PNumber can hold, so the comparison is made in 64 bits. An
  // unknown type counts as 0 and gives an empty list with S_OK.
  const uint64_t usable = it == m_UsableIds.end() ? 0 : it->second.Count();
  // never more places than there are usable ids, however many the caller asks for
  const size_t places = static_cast<size_t>(std::min<uint64_t>(*PNumber, usable));
  std::vector<int32_t> ids;
  try {
    // All the memory is taken here, where a failure can still be answered with a refusal; the
    // push_back calls below then never need to grow the vector.
    ids.reserve(places);
  } catch (const std::exception&) {
    *PNumber = 0;
    *PID = VariantArray();
    return Refuse(E_FAIL, "There is no room for so many ids");
  }
  if (it != m_UsableIds.end()) {
    // With usable ranges 1 to 3 and 7 to 9 and a request for 5, this yields 1, 2, 3, 7, 8. The ids
    // are only listed, not reserved; a caller reserves them with Lock_IDs.
    for (const IdRange& r : it->second.Ranges()) {
      // 64 bits, so that a range up to 0xFFFFFFFF ends
      for (uint64_t id = r.low; id <= r.high && ids.size() < places; ++id)
        ids.push_back(Element(static_cast<uint32_t>(id)));
      if (ids.size() == places) break;
    }
  }
  *PNumber = static_cast<uint32_t>(ids.size());
  *PID = VariantArray::List(std::move(ids));
  return S_OK;
}

HRESULT CProviderProfile::Get_Valid_IDs(const std::string& PType, VariantArray* PIds, uint32_t* PNumber) {
  if (!PIds || !PNumber) return E_POINTER;
  *PNumber = 0;
  *PIds = VariantArray();
  // Tested before the id table, so ranges stored under this word cannot be read here. The
  // comparison ends at the first zero character, whereas the table lookup below uses the whole
  // string.
  if (CText(PType) == "CLUSTER") {
    if (m_Announcements.empty()) return S_OK;
    std::vector<int32_t> e;
    e.reserve(m_Announcements.size() * 2);
    for (const auto& [cluster, types] : m_Announcements) {
      // One row per cluster, id first, in ascending order because the map is sorted.
      e.push_back(cluster);
      e.push_back(Element(types));
    }
    *PNumber = static_cast<uint32_t>(m_Announcements.size());
    *PIds = VariantArray::Rows(2, std::move(e));
    return S_OK;
  }
  auto it = m_UsableIds.find(PType);
  // An unknown type is not an error: the outputs keep the empty values set above. For a known one
  // PNumber counts ranges, not ids.
  if (it == m_UsableIds.end()) return S_OK;
  *PIds = RangeRows(it->second);
  *PNumber = static_cast<uint32_t>(it->second.Ranges().size());
  return S_OK;
}

HRESULT CProviderProfile::Get_Locked_Ids(const std::string& PType, VariantArray* PIds, uint32_t* PNumber) {
  if (!PIds || !PNumber) return E_POINTER;
  *PNumber = 0;
  *PIds = VariantArray();
  auto it = m_LockedIds.find(PType);
  // A type that has never been locked has no entry. The rows have the layout that Unlock_IDs
  // reads.
  if (it == m_LockedIds.end()) return S_OK;
  *PIds = RangeRows(it->second);
  *PNumber = static_cast<uint32_t>(it->second.Ranges().size());
  return S_OK;
}

HRESULT CProviderProfile::Get_FIGBLCK(uint16_t PFIGType, uint32_t* PFIGExtHigh, uint32_t* PFIGExtLow) {
  if (!PFIGExtHigh || !PFIGExtLow) return E_POINTER;
  auto it = m_FigBlocks.find(static_cast<uint8_t>(PFIGType));
  // A type without an entry reads as mask 0, so the caller cannot tell it from a type stored with
  // an empty mask.
  const uint64_t mask = it == m_FigBlocks.end() ? 0 : it->second;
  *PFIGExtHigh = static_cast<uint32_t>(mask >> 32);
  *PFIGExtLow = static_cast<uint32_t>(mask);
  return S_OK;
}

// Moves each row whole or not at all. With SUB ids 1 to 10 usable, locking the row 3 to 5 leaves 1
// to 2 and 6 to 10 usable and 3 to 5 locked; unlocking that row merges everything back into 1 to
// 10. From and to must be different tables.
HRESULT CProviderProfile::MoveRanges(const std::string& type, const VariantArray& ids, uint32_t number,
                                     RangeTable& from, RangeTable& to, int32_t* isOk) {
  if (!isOk) return E_POINTER;
  *isOk = 1;
  // Zero rows succeed before the array is looked at, so the variant may then be empty.
  if (number == 0) return S_OK;
  if (!ids.IsArray()) {
    *isOk = 0;
    return Refuse(E_FAIL, "The ids are not an array of 4-byte integers");
  }
  // nothing is read beyond the array
  if (ids.Dimensions() != 2 || ids.Columns() != 2 || number > ids.Count()) {
    *isOk = 0;
    return Refuse(E_INVALIDARG, "The ids are not as many rows of a low and a high id as the number says");
  }
  for (uint32_t row = 0; row < number; ++row) {
    const uint32_t low = Id(ids.At(row, 0));
    const uint32_t high = Id(ids.At(row, 1));
    auto it = from.find(type);
    // A type without an entry and a row that no single stored range contains fail alike. The
    // method still returns S_OK, so the caller has to look at isOk.
    if (it == from.end() || !it->second.Remove(low, high)) {
      *isOk = 0;
      break;
    }
    // Added only after Remove has succeeded, so an id is never put in the target without leaving
    // the source. The first row moved for a type creates its list.
    to[type].Add(low, high);
  }
  return S_OK;
}

HRESULT CProviderProfile::Lock_IDs(const std::string& PType, const VariantArray& PIds, uint16_t PNumber,
                                   int32_t* PIsOk) {
  // The row count is 16 bits wide here, against 32 in Unlock_IDs, so one call locks at most 65535
  // rows.
  return MoveRanges(PType, PIds, PNumber, m_UsableIds, m_LockedIds, PIsOk);
}

HRESULT CProviderProfile::Unlock_IDs(const std::string& PType, const VariantArray& PID, uint32_t PNumber,
                                     int32_t* PIsOk) {
  return MoveRanges(PType, PID, PNumber, m_LockedIds, m_UsableIds, PIsOk);
}

HRESULT CProviderProfile::Unlock_All_IDs_FromType(const std::string& PType) {
  auto it = m_AllocatedIds.find(PType);
  // A type without allocated ids is left alone, including any usable or locked ranges it still
  // has. Unlock_All_IDs differs: it replaces the whole usable table and empties the locked one.
  if (it == m_AllocatedIds.end()) return S_OK;
  m_UsableIds[PType] = it->second;
  m_LockedIds[PType] = IdRangeList();
  return S_OK;
}

HRESULT CProviderProfile::Unlock_All_IDs() {
  m_UsableIds = m_AllocatedIds;
  m_LockedIds.clear();
  return S_OK;
}

HRESULT CProviderProfile::Check_IDs(const std::string& PKey, const VariantArray& PID, uint32_t PNumber,
                                    int32_t* PIsOk) {
  if (!PIsOk) return E_POINTER;
  *PIsOk = 0;
  // Answered before the array and the type are looked at, so zero ids are in order even for an
  // unknown type.
  if (PNumber == 0) {
    *PIsOk = 1;
    return S_OK;
  }
  if (!PID.IsArray()) return Refuse(E_FAIL, "The ids are not an array of 4-byte integers");
  // nothing is read beyond the array
  if (PNumber > PID.Elements().size())
    return Refuse(E_INVALIDARG, "The array holds fewer ids than the number says");
  auto it = m_UsableIds.find(PKey);
  // PIsOk is still 0 here: no id of an unknown type is usable.
  if (it == m_UsableIds.end()) return S_OK;
  const std::vector<int32_t>& ids = PID.Elements();
  // Reads a flat list of single ids, not rows of ranges. With 1 to 5 usable, the ids 2, 4 give 1,
  // and 2, 7 give 0, where the loop ends at 7.
  for (uint32_t i = 0; i < PNumber; ++i) {
    if (!it->second.Contains(Id(ids[i]))) {
      *PIsOk = 0;
      return S_OK;
    }
    *PIsOk = 1;
  }
  return S_OK;
}

// --- counts --------------------------------------------------------------------------------------

int32_t CProviderProfile::Possible(const std::string& type) const {
  // A stored limit wins even when it is 0 or larger than the allocation: 100 allocated ids with a
  // limit of 20 give 20, and without a limit 100.
  if (auto it = m_IdLimits.find(type); it != m_IdLimits.end()) return Saturated(it->second);
  auto it = m_AllocatedIds.find(type);
  return it == m_AllocatedIds.end() ? 0 : Saturated(it->second.Count());
}

// Falls as ids are locked and ignores the id limit: 100 allocated ids with 30 of them locked give
// 70.
int32_t CProviderProfile::Usable(const std::string& type) const {
  auto it = m_UsableIds.find(type);
  return it == m_UsableIds.end() ? 0 : Saturated(it->second.Count());
}

// Each use defines one getter. The expression is evaluated after the null check, and the macro is
// undefined after the last use.
#define VYD_COUNT(member, expression)               \
  HRESULT CProviderProfile::member(int32_t* pVal) { \
    if (!pVal) return E_POINTER;                    \
    *pVal = expression;                             \
    return S_OK;                                    \
  }

VYD_COUNT(get_SUB_ID_Possible, Possible("SUB"))
VYD_COUNT(get_SUB_ID_Usable, Usable("SUB"))
VYD_COUNT(get_DS_ID_Possible, Possible("DS"))
VYD_COUNT(get_DS_ID_Usable, Usable("DS"))
VYD_COUNT(get_PS_ID_Possible, Possible("PS"))
VYD_COUNT(get_PS_ID_Usable, Usable("PS"))
VYD_COUNT(get_SC_ID_Possible, Possible("SC"))
VYD_COUNT(get_SC_ID_Usable, Usable("SC"))
VYD_COUNT(get_FIDC_ID_Possible, Possible("FIDC"))
VYD_COUNT(get_FIDC_ID_Usable, Usable("FIDC"))
VYD_COUNT(get_LIH_Usable, Usable("LIH"))
VYD_COUNT(get_LIS_Usable, Usable("LIS"))
VYD_COUNT(get_LNH_Usable, Usable("LNH"))
VYD_COUNT(get_LNS_Usable, Usable("LNS"))

#undef VYD_COUNT

HRESULT CProviderProfile::get_SCS_ID_Possible(int32_t* pVal) {
  if (!pVal) return E_POINTER;
  if (auto it = m_IdLimits.find("SCS"); it != m_IdLimits.end()) {
    *pVal = Saturated(it->second);
    return S_OK;
  }
  // Without a limit of its own the number follows the DS allocation: 5 ids give 5, 30 give 12. The
  // cap applies only to this fallback; a stored limit of 40 is returned as 40.
  auto it = m_AllocatedIds.find("DS");
  *pVal = static_cast<int32_t>(std::min<uint64_t>(it == m_AllocatedIds.end() ? 0 : it->second.Count(), 12));
  return S_OK;
}

HRESULT CProviderProfile::get_MSC(int32_t* pVal) {
  if (!pVal) return E_POINTER;
  // Values enter the table through Set_CHANCAP as 16-bit numbers, so the conversion to int32_t
  // loses nothing.
  auto it = m_ChannelCapacity.find("MSC");
  *pVal = it == m_ChannelCapacity.end() ? 0 : static_cast<int32_t>(it->second);
  return S_OK;
}

HRESULT CProviderProfile::get_FIC(int32_t* pVal) {
  if (!pVal) return E_POINTER;
  auto it = m_ChannelCapacity.find("FIC");
  *pVal = it == m_ChannelCapacity.end() ? 0 : static_cast<int32_t>(it->second);
  return S_OK;
}

// --- stream limits ------------------------------------------------------------------------------

HRESULT CProviderProfile::StreamLimits(const char* type, uint8_t* streams, uint32_t* bpsMax,
                                       uint32_t* bpsAve) const {
  auto it = m_StreamLimits.find(type);
  // A missing type takes the struct's default values, so the outputs are written in either case
  // and no old value stays in them.
  const StreamLimit l = it == m_StreamLimits.end() ? StreamLimit{} : it->second;
  *streams = static_cast<uint8_t>(l.streams);
  *bpsMax = l.bpsMax;
  // Null for SUB, whose query has no output for an average. The other two pointers are written
  // unchecked, so the public methods below test them first.
  if (bpsAve) *bpsAve = l.bpsAve;
  return S_OK;
}

HRESULT CProviderProfile::Get_SubChannelLimit(uint8_t* PNSubSt, uint32_t* PBPSmax) {
  if (!PNSubSt || !PBPSmax) return E_POINTER;
  return StreamLimits("SUB", PNSubSt, PBPSmax, nullptr);
}
HRESULT CProviderProfile::Get_FIBLimits(uint8_t* PNFIBSt, uint32_t* PBPSmax, uint32_t* PBPSave) {
  if (!PNFIBSt || !PBPSmax || !PBPSave) return E_POINTER;
  return StreamLimits("FIB", PNFIBSt, PBPSmax, PBPSave);
}
HRESULT CProviderProfile::Get_FIGLimits(uint8_t* PNFIGSt, uint32_t* PBPSmax, uint32_t* PBPSave) {
  if (!PNFIGSt || !PBPSmax || !PBPSave) return E_POINTER;
  return StreamLimits("FIG", PNFIGSt, PBPSmax, PBPSave);
}
HRESULT CProviderProfile::Get_PMCLimits(uint8_t* PNPMCSt, uint32_t* PBPSmax, uint32_t* PBPSave) {
  if (!PNPMCSt || !PBPSmax || !PBPSave) return E_POINTER;
  return StreamLimits("PMC", PNPMCSt, PBPSmax, PBPSave);
}

// --- memory limits ----------------------------------------------------------------------------

HRESULT CProviderProfile::get_MaxFIGFiles(uint16_t* pVal) {
  // The value is 0 until Set_MemoryLimit or a FIGINFO message in a loaded block gives one.
  if (!pVal) return E_POINTER;
  *pVal = m_FigFileLimit;
  return S_OK;
}

HRESULT CProviderProfile::get_MaxMCIs(uint16_t* pVal) {
  // Like the FIG file limit, but its message in the block is CONINFO.
  if (!pVal) return E_POINTER;
  *pVal = m_MciLimit;
  return S_OK;
}

}  // namespace vyd::profiles
