/*
 * Hands out ids and packet addresses and fills the editor's combo boxes from what is left. Flat
 * pools are ordered sets, found by kind through Pool8 and Pool16, so the first element is the
 * smallest free id. PSIds and DSIds sit in maps keyed by their leading hex digits, and whatever
 * takes an id must also drop a group it empties. Packet addresses are kept per stream, with one
 * extra key for the proposals. The country table comes from the settings file when the model is
 * built and is only looked up afterwards, until it is loaded again.
 */
#include "configeditor/EditorModel.h"

#include <algorithm>
#include <filesystem>

#include "common/Files.h"
#include "common/Format.h"
#include "common/Hex.h"
#include "common/StringUtil.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace vyd::configeditor {
namespace {

constexpr std::string_view kSubChId = "SubChId";
constexpr std::string_view kCompId = "CompId";
constexpr std::string_view kSCId = "SCId";
constexpr std::string_view kFIDCId = "FIDCId";
constexpr std::string_view kSPID = "SPID";
constexpr std::string_view kPSId = "PSId";
constexpr std::string_view kDSId = "DSId";

// The reads of the settings files, in characters.
constexpr size_t kPathCharacters = 300;
constexpr size_t kEccCharacters = 20;
constexpr size_t kCountryCharacters = 100;
// The key numbers tried run from ecc00 to ecc99, and in each ECC section from country01 to
// country15.
constexpr int kMaxEccKeys = 100;
constexpr int kMaxCountryKeys = 15;

// The precision pads with zeros, so the digit positions are fixed: 0xD210 gives 'D' and 0x0123
// gives '0'.
char PsCountry(uint16_t id) { return Format("%0.4X", id)[0]; }
// With 0xE0D12345 the ECC is "E0" and the country 'D'. Taking, reserving and releasing all rely on
// these same keys.
std::string DsEcc(uint32_t id) { return Format("%0.8X", id).substr(0, 2); }
char DsCountry(uint32_t id) { return Format("%0.8X", id)[2]; }

// "%02X" of a value read from the text as sscanf's "%02X" reads it: blanks, then one or
// two hex digits.
std::optional<unsigned> ReadEcc(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  unsigned value = 0;
  size_t digits = 0;
  while (pos < text.size() && digits < 2) {
    const int d = HexDigitValue(text[pos]);
    if (d < 0) break;
    value = value * 16 + static_cast<unsigned>(d);
    ++digits;
    ++pos;
  }
  // What follows the digits is ignored: " E0 x" gives 0xE0 and "Fx" gives 0xF, but "G1" gives
  // nothing.
  if (digits == 0) return std::nullopt;
  return value;
}

}  // namespace

std::string MakeModulePath(std::string_view fileName) {
  const std::filesystem::path folder = platform::StationFolder();
  if (auto found = FindFileNoCase(folder, fileName)) return found->string();
  return (folder / std::string(fileName)).string();
}

CEditorModel::CEditorModel() {
  LoadCountryTable();
  for (uint16_t id = 0; id <= kMaxCompId; ++id) m_CompIds.insert(id);
  // Without this first candidate a new configuration would have no packet address to propose.
  m_PacketAddresses[kCandidateKey].insert(1);
}

// Null means that the kind has no flat 16-bit pool; callers then go on to the grouped kinds.
std::set<uint16_t>* CEditorModel::Pool16(std::string_view kind) {
  if (kind == kSCId) return &m_SCIds;
  if (kind == kSPID) return &m_SPIds;
  if (kind == kCompId) return &m_CompIds;
  return nullptr;
}

const std::set<uint16_t>* CEditorModel::Pool16(std::string_view kind) const {
  // The other overload only picks a member's address and changes nothing, and the result is const
  // again.
  return const_cast<CEditorModel*>(this)->Pool16(kind);
}

std::set<uint8_t>* CEditorModel::Pool8(std::string_view kind) {
  if (kind == kSubChId) return &m_SubChIds;
  if (kind == kFIDCId) return &m_FIDCIds;
  return nullptr;
}

const std::set<uint8_t>* CEditorModel::Pool8(std::string_view kind) const {
  return const_cast<CEditorModel*>(this)->Pool8(kind);
}

void CEditorModel::SetFreeIds(std::string_view kind, const std::vector<int32_t>& ids, size_t count) {
  // A count beyond the list is cut to its length.
  count = std::min(count, ids.size());
  if (auto* pool = Pool8(kind)) {
    pool->clear();
    for (size_t i = 0; i < count; ++i) pool->insert(static_cast<uint8_t>(ids[i]));
  } else if (kind == kSCId || kind == kSPID) {
    auto* pool16 = Pool16(kind);
    pool16->clear();
    for (size_t i = 0; i < count; ++i) pool16->insert(static_cast<uint16_t>(ids[i]));
  } else if (kind == kPSId || kind == kDSId) {
    // Earlier ids stay, as nothing is cleared here. A DSId with its top bit set arrives negative
    // and regains its value in the cast; a PSId above 0xFFFF is dropped by ReleaseId.
    for (size_t i = 0; i < count; ++i) ReleaseId(kind, static_cast<uint32_t>(ids[i]));
  }
}

int32_t CEditorModel::TakeFreeId(std::string_view kind) {
  if (auto* pool = Pool8(kind)) {
    if (pool->empty()) return -1;
    const uint8_t id = *pool->begin();
    pool->erase(pool->begin());
    return id;
  }
  if (auto* pool = Pool16(kind)) {
    if (pool->empty()) return -1;
    const uint16_t id = *pool->begin();
    pool->erase(pool->begin());
    return id;
  }
  if (kind == kPSId) {
    if (m_PSIds.empty()) return -1;
    auto group = m_PSIds.begin();
    // No group in the map is empty, so there is a first id to read. The erase below keeps that
    // true for the next call.
    const uint16_t id = *group->second.begin();
    group->second.erase(group->second.begin());
    if (group->second.empty()) m_PSIds.erase(group);
    return id;
  }
  if (kind == kDSId) {
    if (m_DSIds.empty()) return -1;
    auto ecc = m_DSIds.begin();
    auto group = ecc->second.begin();
    const uint32_t id = *group->second.begin();
    group->second.erase(group->second.begin());
    if (group->second.empty()) ecc->second.erase(group);
    if (ecc->second.empty()) m_DSIds.erase(ecc);
    // An ECC of 80 or more makes the result negative: 0xE0000001 comes out as -536870911, and a
    // cast to uint32_t restores it. Callers therefore cannot take every negative value for "none".
    return static_cast<int32_t>(id);
  }
  return -1;
}

bool CEditorModel::ReserveId(std::string_view kind, uint32_t id) {
  // The range is tested before the cast; otherwise 0x105 would take id 5 out of the pool.
  if (auto* pool = Pool8(kind)) return id <= 0xFF && pool->erase(static_cast<uint8_t>(id)) > 0;
  if (auto* pool = Pool16(kind)) return id <= 0xFFFF && pool->erase(static_cast<uint16_t>(id)) > 0;
  if (kind == kPSId) {
    if (id > 0xFFFF) return false;
    // The group is looked up with find, since operator[] would leave an empty group behind when
    // the id is not free.
    const auto group = m_PSIds.find(PsCountry(static_cast<uint16_t>(id)));
    if (group == m_PSIds.end() || group->second.erase(static_cast<uint16_t>(id)) == 0) return false;
    if (group->second.empty()) m_PSIds.erase(group);
    return true;
  }
  if (kind == kDSId) {
    const auto ecc = m_DSIds.find(DsEcc(id));
    if (ecc == m_DSIds.end()) return false;
    const auto group = ecc->second.find(DsCountry(id));
    if (group == ecc->second.end() || group->second.erase(id) == 0) return false;
    if (group->second.empty()) ecc->second.erase(group);
    if (ecc->second.empty()) m_DSIds.erase(ecc);
    return true;
  }
  return false;
}

// An id too large for its pool is ignored, and one that is already free changes nothing because
// the pools are sets.
void CEditorModel::ReleaseId(std::string_view kind, uint32_t id) {
  if (auto* pool = Pool8(kind)) {
    if (id <= 0xFF) pool->insert(static_cast<uint8_t>(id));
  } else if (auto* pool16 = Pool16(kind)) {
    if (id <= 0xFFFF) pool16->insert(static_cast<uint16_t>(id));
  } else if (kind == kPSId) {
    // Indexing creates the country group again if its last id had been taken.
    if (id <= 0xFFFF) m_PSIds[PsCountry(static_cast<uint16_t>(id))].insert(static_cast<uint16_t>(id));
  } else if (kind == kDSId) {
    m_DSIds[DsEcc(id)][DsCountry(id)].insert(id);
  }
}

size_t CEditorModel::CountFreeIds(std::string_view kind) const {
  if (auto* pool = Pool8(kind)) return pool->size();
  // Of the 16-bit pools only this one is counted; "SPID" and "CompId" fall through to 0.
  if (kind == kSCId) return m_SCIds.size();
  size_t n = 0;
  if (kind == kPSId) {
    for (const auto& [country, ids] : m_PSIds) n += ids.size();
  } else if (kind == kDSId) {
    for (const auto& [ecc, countries] : m_DSIds)
      for (const auto& [country, ids] : countries) n += ids.size();
  }
  return n;
}

uint16_t CEditorModel::TakeFreeCompId() {
  // The pool is the one that TakeFreeId uses for "CompId", but the unsigned result needs a "none"
  // value above the highest component id.
  if (m_CompIds.empty()) return 0xFFFF;
  const uint16_t id = *m_CompIds.begin();
  m_CompIds.erase(m_CompIds.begin());
  return id;
}

// A kind matches one of these sources at most. The ids come out ascending even for the grouped
// kinds, because the digits '0' to '9' sort before 'A' to 'F' just as their values do.
std::vector<uint32_t> CEditorModel::FreeIds(std::string_view kind) const {
  std::vector<uint32_t> ids;
  if (auto* pool = Pool8(kind)) ids.assign(pool->begin(), pool->end());
  if (auto* pool = Pool16(kind)) ids.assign(pool->begin(), pool->end());
  if (kind == kPSId)
    for (const auto& [country, group] : m_PSIds) ids.insert(ids.end(), group.begin(), group.end());
  if (kind == kDSId)
    for (const auto& [ecc, countries] : m_DSIds)
      for (const auto& [country, group] : countries) ids.insert(ids.end(), group.begin(), group.end());
  return ids;
}

void CEditorModel::FillIdCombo(IComboList& list, std::string_view kind, size_t maxCount) const {
  list.ResetContent();
  // The padding gives 5 as "05" in the decimal form and 0x1F as "01F" in the hex form.
  const auto add = [&](uint32_t id, const char* format) {
    const int index = list.AddString(Format(format, id));
    list.SetItemData(index, static_cast<intptr_t>(id));
  };
  size_t n = 0;
  if (const auto* pool = Pool8(kind)) {
    for (auto it = pool->begin(); it != pool->end() && n < maxCount; ++it, ++n) add(*it, "%0.2d");
  } else if (kind == kSCId || kind == kSPID) {
    const auto* pool16 = Pool16(kind);
    for (auto it = pool16->begin(); it != pool16->end() && n < maxCount; ++it, ++n) add(*it, "%0.3X");
  }
}

void CEditorModel::FillEccCombo(IComboList& list, std::string_view kind) const {
  list.ResetContent();
  // The list is emptied before this test, so another kind leaves no old entries standing.
  if (kind != kDSId) return;
  for (const auto& [ecc, countries] : m_DSIds) {
    const int index = list.AddString(ecc);
    // The keys come from DsEcc and are two hex digits, so "E0" gives 224.
    list.SetItemData(index, static_cast<intptr_t>(ParseHex(ecc, 2).value_or(0)));
  }
}

void CEditorModel::FillCountryCombo(IComboList& list, std::string_view ecc, std::string_view kind) const {
  list.ResetContent();
  const auto add = [&](char country) {
    const int index = list.AddString(std::string(1, country));
    list.SetItemData(index, static_cast<unsigned char>(country));
  };
  if (kind == kPSId) {
    for (const auto& [country, ids] : m_PSIds) add(country);
  } else if (kind == kDSId) {
    // The ECC is compared as text and must be in the key's form, two upper-case digits.
    const auto it = m_DSIds.find(std::string(ecc));
    if (it == m_DSIds.end()) return;
    for (const auto& [country, ids] : it->second) add(country);
  }
}

void CEditorModel::FillServiceIdCombo(IComboList& list, std::string_view ecc, char country,
                                      std::string_view kind) const {
  list.ResetContent();
  if (kind == kPSId) {
    const auto group = m_PSIds.find(country);
    if (group == m_PSIds.end()) return;
    for (uint16_t id : group->second) {
      // The country digit is left out of the text: 0xD210 is listed as "210". The item data keeps
      // the full id.
      const int index = list.AddString(Format("%0.4X", id).substr(1));
      list.SetItemData(index, id);
    }
  } else if (kind == kDSId) {
    const auto countries = m_DSIds.find(std::string(ecc));
    if (countries == m_DSIds.end()) return;
    const auto group = countries->second.find(country);
    if (group == countries->second.end()) return;
    for (uint32_t id : group->second) {
      // ECC and country are left out here: 0xE0D12345 is listed as "12345".
      const int index = list.AddString(Format("%0.8X", id).substr(3));
      list.SetItemData(index, static_cast<intptr_t>(id));
    }
  }
}

std::string CEditorModel::ShowCountry(IPictureStatic& picture, std::string_view ecc, char country, int width,
                                      int height) const {
  const auto countries = m_Countries.find(std::string(ecc));
  if (countries != m_Countries.end()) {
    const auto entry = countries->second.find(country);
    if (entry != countries->second.end()) {
      picture.Show(true);
      // An entry without a banner passes -1 on as its bitmap, and the picture is shown all the
      // same.
      picture.SetBitmap(entry->second.bitmap, width, height);
      return entry->second.name;
    }
  }
  picture.Show(false);
  return "unknown";
}

const std::set<uint16_t>& CEditorModel::PacketAddresses(uint16_t stream) const {
  // The shared empty set gives a reference that stays valid, and the look-up adds no key for an
  // unknown stream.
  static const std::set<uint16_t> kNone;
  const auto it = m_PacketAddresses.find(stream);
  return it == m_PacketAddresses.end() ? kNone : it->second;
}

bool CEditorModel::IsPacketAddressFree(uint16_t stream, uint16_t address) const {
  return PacketAddresses(stream).count(address) == 0;
}

// The candidates' key is searched too, so an address that is already proposed counts as used.
bool CEditorModel::UsedAnywhere(uint16_t address) const {
  return std::any_of(m_PacketAddresses.begin(), m_PacketAddresses.end(),
                     [&](const auto& entry) { return entry.second.count(address) > 0; });
}

// Records the use and moves the proposal on. In a new model the candidate is 1; when a stream uses
// it, 1 leaves the candidates and 2 joins them. Another stream may then use 1 as well, which
// leaves 2 in place.
void CEditorModel::UsePacketAddress(uint16_t stream, uint16_t address) {
  m_PacketAddresses[stream].insert(address);
  m_PacketAddresses[kCandidateKey].erase(address);
  // The bound keeps 0xFFFF + 1 from wrapping round to address 0.
  if (address < 0xFFFF && !UsedAnywhere(static_cast<uint16_t>(address + 1)))
    m_PacketAddresses[kCandidateKey].insert(static_cast<uint16_t>(address + 1));
}

void CEditorModel::ReleasePacketAddress(uint16_t stream, uint16_t address) {
  if (m_PacketAddresses[stream].erase(address) == 0) return;
  // This runs after the erase, so it sees only the other holders: the address is proposed again
  // once no stream uses it.
  if (!UsedAnywhere(address)) m_PacketAddresses[kCandidateKey].insert(address);
}

void CEditorModel::FillPacketAddressCombo(IComboList& list, uint16_t stream, size_t maxCount) const {
  list.ResetContent();
  size_t count = 0;
  // The sum counts shared addresses repeatedly and includes the stream's own, so it is only an
  // upper bound; the loops may run out before it is reached.
  for (const auto& [key, addresses] : m_PacketAddresses) count += addresses.size();
  count = std::min(count, maxCount);
  // A limit of 0 must end here, because the test below compares after counting up and would never
  // meet 0.
  if (count == 0) return;
  const std::set<uint16_t>& own = PacketAddresses(stream);
  size_t added = 0;
  // The map is ordered by key, so the candidates (0xFFFF) come last.
  for (const auto& [key, addresses] : m_PacketAddresses) {
    if (key == stream) continue;
    for (uint16_t address : addresses) {
      if (own.count(address)) continue;
      const std::string text = Format("%0.3X", address);
      // Several streams may hold the same address; the search for its text keeps it from being
      // listed again.
      if (list.FindString(kListNone, text) != kListNone) continue;
      const int index = list.AddString(text);
      list.SetItemData(index, address);
      if (++added == count) return;
    }
  }
}

std::string CEditorModel::GetSettingsFilePath() const {
  const platform::IniFile pointer(MakeModulePath("nelo.ini"));
  std::string path = pointer.GetString("NELO", "INI_FILE", MakeModulePath("nelo_sett.ini"), kPathCharacters + 1);
  // An empty path is handed on as it is, and LoadCountryTable then leaves the table empty.
  if (path.empty()) return path;
  // A name written on the other platform; a relative one counts from the station folder,
  // which is every program's working directory.
  std::replace(path.begin(), path.end(), '\\', '/');
  std::filesystem::path named(path);
  if (named.is_relative()) named = platform::StationFolder() / named;
  // Only the file name is matched without case; the folders must be spelled as they are on disk.
  if (auto found = FindFileNoCase(named.parent_path(), named.filename().string())) return found->string();
  return named.string();
}

bool CEditorModel::LoadCountryTable() {
  // Clearing first means that a reload keeps no country that has since gone from the file.
  m_Countries.clear();
  const std::string path = GetSettingsFilePath();
  if (path.empty()) return true;
  const platform::IniFile settings(path);
  for (int i = 0; i < kMaxEccKeys; ++i) {
    const std::string value = settings.GetString("ECCs", Format("ecc%02d", i), "", kEccCharacters + 1);
    // The ecc numbering must have no gaps: without ecc02, ecc03 is not read. An unreadable value,
    // or a missing country below, only skips that one entry.
    if (value.empty()) break;
    const auto ecc = ReadEcc(value);
    if (!ecc) continue;
    // Writing the value out again turns "e0" into "E0", which names the section and matches the
    // keys made by DsEcc.
    const std::string eccText = Format("%02X", *ecc);
    const std::string section = "ECC_" + eccText;
    for (int j = 1; j <= kMaxCountryKeys; ++j) {
      const std::string country = settings.GetString(section, Format("country%02d", j), "", kCountryCharacters + 1);
      const int banner = settings.GetInt(section, Format("bannerindex%02d", j), -1);
      if (country.empty()) continue;
      CountryEntry entry;
      const size_t slash = country.find('/');
      // In "D/ Germany" the first character is the key and the trimmed rest the name. Without a
      // slash, or with one in first place, the name is "?".
      entry.name = slash == std::string::npos || slash == 0 ? "?" : std::string(Trim(country.substr(slash + 1)));
      // Banner index 3 gives bitmap 503; a missing or negative index gives none.
      entry.bitmap = banner >= 0 ? banner + kFlagBitmapBase : -1;
      // The text is known not to be empty here, so it has a first character. A later key with the
      // same character replaces the earlier entry.
      m_Countries[eccText][country[0]] = std::move(entry);
    }
  }
  return true;
}

}  // namespace vyd::configeditor
