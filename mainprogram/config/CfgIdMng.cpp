/*
 * Hands out the ids behind the name prefix and translates between names and ids in both
 * directions. Two lists hold the state, profiles and entries, tied together by the profile id.
 * Name-based calls run through FindEntryByNames and FindOrAddEntry, which may add records, while
 * the const lookups leave both lists alone. Load and Save carry only the profiles; the entries
 * come back through RebuildFromMaps, and RemoveUnused trims both lists against the same two maps.
 * An id that does not fit the prefix ends as nullptr, kNoId or an empty name.
 */
#include "mainprogram/config/CfgIdMng.h"

#include <algorithm>
#include <filesystem>

#include "common/Files.h"
#include "common/Format.h"
#include "common/Hex.h"
#include "common/StringUtil.h"
#include "mainprogram/config/BaseData.h"
#include "mainprogram/config/FFMap.h"
#include "mainprogram/config/MCIMap.h"
#include "mainprogram/config/ProgramContext.h"
#include "platform/Archive.h"

namespace vyd::mainprogram {

namespace {

// Every record of IDMAP.BIN takes at least its id and a one-byte length.
constexpr size_t kMinProfileRecordBytes = 2 + 1;

std::string Cut16(std::string s) {
  if (s.size() > 16) s.resize(16);
  return s;
}

// The two parts of a prefix, each a hexadecimal field; a part that is not one is 0.
void ReadPrefix(std::string_view name, uint16_t& id, uint16_t& profileId) {
  // The name must have more than three characters, which both callers test first; substr throws
  // when its start lies beyond the end. "1G3News" gives id 0 and profile id 3, because one bad
  // character voids its whole part.
  id = static_cast<uint16_t>(ScanWholeHexField(name.substr(0, 2)).value_or(0));
  profileId = static_cast<uint16_t>(ScanWholeHexField(name.substr(2, 1)).value_or(0));
}

// Both parts of a stored name's prefix, when they are hexadecimal digits throughout.
bool ReadStrictPrefix(std::string_view name, uint16_t& id, uint16_t& profileId) {
  // At least one character has to follow the prefix. Unlike ReadPrefix, a part that is not
  // hexadecimal rejects the name, so RebuildFromMaps does not enter foreign names under id 0.
  if (name.size() < 4) return false;
  for (size_t i = 0; i < 3; ++i)
    if (HexDigitValue(name[i]) < 0) return false;
  id = static_cast<uint16_t>(HexDigitValue(name[0]) * 16 + HexDigitValue(name[1]));
  profileId = static_cast<uint16_t>(HexDigitValue(name[2]));
  return true;
}

}  // namespace

void CfgIdMng::Refuse(const std::string& text) {
  if (m_Protocol && m_Protocol->IsOn()) m_Protocol->Write("ERR", kSourceMK, text);
}

ProfileIdEntry* CfgIdMng::FindProfile(std::string_view profileName) {
  // Profile names are compared exactly, case included, whereas entry names are compared without
  // regard to case.
  for (ProfileIdEntry& p : m_Profiles)
    if (p.ProfileName == profileName) return &p;
  return nullptr;
}

const ProfileIdEntry* CfgIdMng::FindProfileById(uint16_t profileId) const {
  for (const ProfileIdEntry& p : m_Profiles)
    if (p.ProfileId == profileId) return &p;
  return nullptr;
}

ProfileIdEntry* CfgIdMng::FindOrAddProfile(std::string_view profileName, bool automatic, uint16_t id) {
  const std::string name(Trim(profileName));
  if (ProfileIdEntry* p = FindProfile(name)) return p;
  const uint16_t newId = automatic ? NextFreeProfileId() : id;
  // With ids 1 to 15 taken, NextFreeProfileId returns 16 and the request ends here. An id given by
  // the caller is not tested for being in use; RebuildFromMaps looks it up beforehand.
  if (newId > kMaxProfileId) {
    Refuse(vyd::Format("CfgIdMng: no profile id for profile %s (at most 15 profiles)", name.c_str()));
    return nullptr;
  }
  // A list keeps its elements in place, so pointers handed out earlier stay valid when records are
  // added.
  m_Profiles.push_back({newId, name});
  return &m_Profiles.back();
}

uint16_t CfgIdMng::GetProfileIdOf(std::string_view profileName) {
  const ProfileIdEntry* p = FindOrAddProfile(profileName, true);
  return p ? p->ProfileId : kNoId;
}

uint16_t CfgIdMng::NextFreeProfileId() const {
  // Takes the first gap: with 1, 2 and 4 in use the result is 3. The limit of 15 is applied by
  // FindOrAddProfile, not here.
  uint16_t id = 1;
  while (FindProfileById(id)) ++id;
  return id;
}

std::string CfgIdMng::GetProfileNameById(uint16_t profileId) const {
  const ProfileIdEntry* p = FindProfileById(profileId);
  return p ? p->ProfileName : std::string();
}

CfgIdEntry* CfgIdMng::FindEntryByNames(std::string_view name, std::string_view profileName) {
  const uint16_t profileId = GetProfileIdOf(profileName);
  if (profileId == kNoId) return nullptr;
  const std::string_view wanted = Trim(name);
  for (CfgIdEntry& e : m_Entries)
    if (e.ProfileId == profileId && EqualsNoCase(e.Name, wanted)) return &e;
  return nullptr;
}

const CfgIdEntry* CfgIdMng::LookUpEntry(std::string_view name, std::string_view profileName) const {
  const std::string profile(Trim(profileName));
  const ProfileIdEntry* p = nullptr;
  // Own loop instead of GetProfileIdOf, which would add a missing profile and cannot be called
  // from a const method.
  for (const ProfileIdEntry& candidate : m_Profiles)
    if (candidate.ProfileName == profile) {
      p = &candidate;
      break;
    }
  if (!p) return nullptr;
  const std::string_view wanted = Trim(name);
  for (const CfgIdEntry& e : m_Entries)
    if (e.ProfileId == p->ProfileId && EqualsNoCase(e.Name, wanted)) return &e;
  return nullptr;
}

CfgIdEntry* CfgIdMng::FindEntryByIds(uint16_t id, uint16_t profileId) {
  for (CfgIdEntry& e : m_Entries)
    if (e.Id == id && e.ProfileId == profileId) return &e;
  return nullptr;
}

const CfgIdEntry* CfgIdMng::FindEntryByIds(uint16_t id, uint16_t profileId) const {
  // The other overload only reads m_Entries, so the cast changes nothing and the search exists
  // once.
  return const_cast<CfgIdMng*>(this)->FindEntryByIds(id, profileId);
}

uint16_t CfgIdMng::NextFreeId() const {
  if (m_Entries.empty()) return 1;
  uint16_t largest = 0;
  for (const CfgIdEntry& e : m_Entries) largest = std::max(largest, e.Id);
  // Ids are counted over all profiles together. A largest id of 144 gives 145; from then on gaps
  // are filled, so 1, 2 and 145 give 3.
  if (largest <= 144) return static_cast<uint16_t>(largest + 1);
  uint32_t id = 1;
  // The search may run past kMaxId: with 1 to 255 all taken it returns 256, and AddEntry turns
  // that down.
  while (id < kNoId && std::any_of(m_Entries.begin(), m_Entries.end(), [&](const CfgIdEntry& e) { return e.Id == id; }))
    ++id;
  return static_cast<uint16_t>(id);
}

CfgIdEntry* CfgIdMng::AddEntry(std::string_view name, std::string_view profileName, uint16_t id, uint16_t profileId,
                               bool byIds) {
  const std::string trimmed(Trim(name));
  std::string profile(profileName);
  // An empty name arises when RebuildFromMaps meets a profile id without a record. With byIds set,
  // the name built here serves only the refusal text; otherwise it also goes into the search by
  // name, which adds a missing profile.
  if (profile.empty()) profile = vyd::Format("DMProfile%x", static_cast<unsigned>(profileId));
  if (id > kMaxId || profileId > kMaxProfileId) {
    Refuse(vyd::Format("CfgIdMng: no id for %s of profile %s (ids %x/%x do not fit the name prefix)",
                       trimmed.c_str(), profile.c_str(), static_cast<unsigned>(id), static_cast<unsigned>(profileId)));
    return nullptr;
  }
  if (byIds) {
    // Ids and name must all agree here, so a second entry with the same ids but another name can
    // be appended.
    for (CfgIdEntry& e : m_Entries)
      if (e.Id == id && e.ProfileId == profileId && EqualsNoCase(e.Name, trimmed)) return &e;
  } else {
    CfgIdEntry* byName = FindEntryByNames(trimmed, profile);
    if (byName && byName->Id == id && byName->ProfileId == profileId) return byName;
    // In this mode a pair of ids stays unique: an entry that already holds it is returned even
    // when its name differs from the one asked for.
    if (CfgIdEntry* same = FindEntryByIds(id, profileId)) return same;
  }
  // The braces follow the declaration order of CfgIdEntry, profile id first. Both ids have the
  // same type, so a swap would compile unnoticed.
  m_Entries.push_back({profileId, id, trimmed});
  return &m_Entries.back();
}

CfgIdEntry* CfgIdMng::FindOrAddEntry(std::string_view name, std::string_view profileName) {
  // The search also adds the profile when it is missing, so the id fetched next belongs to an
  // existing record unless the profile was refused.
  if (CfgIdEntry* e = FindEntryByNames(name, profileName)) return e;
  const uint16_t profileId = GetProfileIdOf(profileName);
  if (profileId == kNoId) return nullptr;
  return AddEntry(name, Trim(profileName), NextFreeId(), profileId, false);
}

uint16_t CfgIdMng::GetProfileId(std::string_view name, std::string_view profileName) {
  const CfgIdEntry* e = FindOrAddEntry(Trim(name), Trim(profileName));
  return e ? e->Id : kNoId;
}

void CfgIdMng::RemoveIdName(std::string_view prefixedName) {
  uint16_t id = 0, profileId = 0;
  if (!ParseIdPrefix(prefixedName, id, profileId)) return;
  auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                         [&](const CfgIdEntry& e) { return e.Id == id && e.ProfileId == profileId; });
  // Pointers to the erased entry are dead from here on; those to other entries stay valid.
  if (it != m_Entries.end()) m_Entries.erase(it);
}

std::optional<std::string> CfgIdMng::BuildIdName(uint16_t id, std::string_view name, uint16_t profileId) {
  if (id > kMaxId || profileId > kMaxProfileId) return std::nullopt;
  // Id 26 of profile 3 with the name News gives "1a3News". The prefix leaves 13 characters for the
  // name, and the rest is cut off.
  return Cut16(vyd::Format("%02x%1x", static_cast<unsigned>(id), static_cast<unsigned>(profileId)) + std::string(name));
}

std::string CfgIdMng::FormatIdName(uint16_t id, std::string_view name, uint16_t profileId) {
  if (auto built = BuildIdName(id, name, profileId)) return *built;
  Refuse(vyd::Format("CfgIdMng: no stored name for %s (ids %x/%x do not fit the name prefix)",
                     std::string(name).c_str(), static_cast<unsigned>(id), static_cast<unsigned>(profileId)));
  return {};
}

std::string CfgIdMng::MakeIdName(std::string_view name, std::string_view profileName, const CfgIdEntry* entry) {
  if (!entry) entry = FindEntryByNames(name, profileName);
  if (!entry) entry = FindOrAddEntry(name, profileName);
  if (!entry) return {};
  // The name stored in the entry is used, not the argument, so the spelling first entered is kept
  // when only the case differs.
  return FormatIdName(entry->Id, entry->Name, entry->ProfileId);
}

std::string CfgIdMng::MakeIdNameForIds(std::string_view name, std::string_view profileName, uint16_t id,
                                       uint16_t profileId) {
  const CfgIdEntry* entry = FindEntryByIds(id, profileId);
  // The ids passed in serve only the search. When no entry holds them, the name is looked up or
  // added and the result may carry other ids.
  if (!entry) entry = FindOrAddEntry(name, profileName);
  if (!entry) return {};
  return FormatIdName(entry->Id, entry->Name, entry->ProfileId);
}

std::string CfgIdMng::MakeIdNameOrUnknown(std::string_view name, std::string_view shown, std::string_view profileName,
                                          bool lookupOnly, const CfgIdEntry* entry) {
  if (Trim(name).empty() || Trim(profileName).empty()) return "??????";
  // Even with lookupOnly set, this search adds a missing profile record; the flag holds back only
  // the new entry.
  if (!entry) entry = FindEntryByNames(name, profileName);
  if (!entry && !lookupOnly) entry = FindOrAddEntry(name, profileName);
  // The three question marks fill the place of the prefix, so StripIdPrefix still gives back the
  // shown text as far as it was kept.
  if (!entry) return Cut16("???" + std::string(shown));
  return FormatIdName(entry->Id, shown, entry->ProfileId);
}

std::string CfgIdMng::GetNameOfIds(uint16_t profileId, uint16_t id) const {
  const CfgIdEntry* e = FindEntryByIds(id, profileId);
  return e ? e->Name : std::string("???");
}

std::string CfgIdMng::GetProfileOfIdName(std::string_view prefixedName) const {
  if (prefixedName.size() <= 3) return "???";
  const uint16_t profileId = static_cast<uint16_t>(ScanWholeHexField(prefixedName.substr(2, 1)).value_or(0));
  // A digit of 0 and a character that is not hexadecimal both arrive as 0 and count as no profile.
  if (profileId == 0) return "???";
  const ProfileIdEntry* p = FindProfileById(profileId);
  return p ? p->ProfileName : std::string("???");
}

bool CfgIdMng::CheckIdName(std::string_view prefixedName, std::string& name, std::string& profileName) const {
  name.clear();
  profileName.clear();
  const std::string_view trimmed = Trim(prefixedName);
  if (trimmed.size() <= 3) return false;
  uint16_t id = 0, profileId = 0;
  ReadPrefix(trimmed, id, profileId);
  const ProfileIdEntry* p = FindProfileById(profileId);
  const CfgIdEntry* e = FindEntryByIds(id, profileId);
  // Each output is filled on its own, so after a false result one of the two names may still be
  // set.
  if (p) profileName = p->ProfileName;
  if (e) name = e->Name;
  return p && e;
}

bool CfgIdMng::ParseIdPrefix(std::string_view name, uint16_t& id, uint16_t& profileId) {
  const std::string_view trimmed = Trim(name);
  if (trimmed.size() <= 3) {
    id = kNoId;
    profileId = kNoId;
    return false;
  }
  ReadPrefix(trimmed, id, profileId);
  return true;
}

// Names of fewer than four characters come back whole here and from StripIdPrefix too, so joining
// the two results would double them.
std::string CfgIdMng::GetIdPrefix(std::string_view name) {
  return std::string(name.size() < 4 ? name : name.substr(0, 3));
}

std::string CfgIdMng::StripIdPrefix(std::string_view name) {
  return std::string(name.size() < 4 ? name : name.substr(3));
}

bool CfgIdMng::Load(const std::string& folder) {
  auto bytes = ReadWholeFile(std::filesystem::path(folder) / kIdMapFile);
  if (!bytes) return false;
  try {
    platform::ArchiveReader in(*bytes);
    const uint32_t count = in.ReadU32();
    // Turns down a count the remaining bytes cannot hold before the loop starts. The product is
    // formed in 64 bits because three times a large count overflows 32.
    if (static_cast<uint64_t>(count) * kMinProfileRecordBytes > in.Remaining()) return false;
    // Filled apart from m_Profiles, which is replaced only after the last check; each early return
    // and a caught ArchiveError therefore leave the old table in place.
    std::list<ProfileIdEntry> profiles;
    for (uint32_t i = 0; i < count; ++i) {
      ProfileIdEntry p;
      p.ProfileId = in.ReadU16();
      p.ProfileName = in.ReadString();
      // an id that does not fit the name prefix was not written by this program
      if (p.ProfileId > kMaxProfileId) return false;
      auto same = std::find_if(profiles.begin(), profiles.end(),
                               [&](const ProfileIdEntry& q) { return q.ProfileName == p.ProfileName; });
      // For a repeated name the later id wins, but the record keeps its first position.
      if (same != profiles.end())
        *same = p;
      else
        profiles.push_back(std::move(p));
    }
    // Bytes left over after the last record also make the file count as damaged.
    if (!in.AtEnd()) return false;
    m_Profiles = std::move(profiles);
    return true;
  } catch (const platform::ArchiveError&) {
    return false;
  }
}

bool CfgIdMng::Save(const std::string& folder) const {
  platform::ArchiveWriter out;
  // Count first, then id and name of each record: Load reads in the same order, so the two must
  // change together.
  out.WriteU32(static_cast<uint32_t>(m_Profiles.size()));
  for (const ProfileIdEntry& p : m_Profiles) {
    out.WriteU16(p.ProfileId);
    out.WriteString(p.ProfileName);
  }
  return AtomicReplaceFile(std::filesystem::path(folder) / kIdMapFile,
                           std::string_view(reinterpret_cast<const char*>(out.Bytes().data()), out.Bytes().size()));
}

void CfgIdMng::RemoveUnused(const CMCIMap& mciMap, const CFFMap& ffMap) {
  for (auto it = m_Profiles.begin(); it != m_Profiles.end();) {
    const std::string digit = vyd::Format("%x", static_cast<unsigned>(it->ProfileId));
    // A profile goes only when neither map uses its digit, since either kind of stored name may
    // carry it.
    if (!mciMap.UsesProfileDigit(digit) && !ffMap.UsesProfileDigit(digit)) {
      TraceDebug(vyd::Format("CfgIdMng: remove profile %s\n", it->ProfileName.c_str()));
      it = m_Profiles.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_Entries.begin(); it != m_Entries.end();) {
    // Must be built as BuildIdName does it, in lower case with two places for the id: id 10 of
    // profile 2 gives "0a2".
    const std::string prefix =
        vyd::Format("%02x%1x", static_cast<unsigned>(it->Id), static_cast<unsigned>(it->ProfileId));
    if (!mciMap.ContainsPrefix(prefix) && !ffMap.ContainsPrefix(prefix)) {
      TraceDebug(vyd::Format("CfgIdMng: remove mci %s\n", prefix.c_str()));
      it = m_Entries.erase(it);
    } else {
      ++it;
    }
  }
}

void CfgIdMng::RebuildFromMaps(const CMCIMap& mciMap, const CFFMap& ffMap) {
  // The MCI names have to come first. Were the FIG-file pass earlier, its entries named "X" would
  // already hold the ids, and AddEntry would return them instead of entering the real names.
  for (const CMCIMapEntry& stored : mciMap.GetEntries()) {
    uint16_t id = 0, profileId = 0;
    if (!ReadStrictPrefix(stored.Name, id, profileId)) continue;
    if (!FindProfileById(profileId)) {
      const std::string name = vyd::Format("DProfile%x", static_cast<unsigned>(profileId));
      // Automatic is off so that the record gets the id found in the stored name; digit 3 becomes
      // "DProfile3".
      FindOrAddProfile(name, false, profileId);
      TraceDebug(vyd::Format("CfgIdMng: Profile found : %s %x\n", name.c_str(), static_cast<unsigned>(profileId)));
    }
    // Existing entries are kept, and of several stored names with the same ids the first one
    // supplies the name. A name cut by BuildIdName comes back in its cut form.
    AddEntry(StripIdPrefix(stored.Name), GetProfileNameById(profileId), id, profileId, false);
  }
  for (const CFFMapEntry& stored : ffMap.GetEntries()) {
    uint16_t id = 0, profileId = 0;
    if (!ReadStrictPrefix(stored.Name, id, profileId)) continue;
    if (FindEntryByIds(id, profileId)) continue;
    // a FIG-file-only entry
    AddEntry("X", GetProfileNameById(profileId), id, profileId, true);
  }
}

}  // namespace vyd::mainprogram
