#pragma once
// The configuration id manager: the names under which configurations and FIG files are
// stored at the ensemble provider's multiplexer.
//
// The multiplexer stores names of at most 16 characters and knows nothing of
// service-provider profiles, so every stored name carries a prefix of three hexadecimal
// characters: two for a configuration id and one for a profile id ("%02x%1x%s", cut to 16
// characters). CfgIdMng keeps the two tables behind the prefix: profile name → profile id
// (persisted in IDMAP.BIN in the station folder), and (profile, name) → configuration id
// (rebuilt from the names the multiplexer reports through the MCI and FIG-file maps).
//
// The prefix has room for profile ids 1..15 and configuration ids up to 255. When no id
// of that range is free, the id manager refuses: the lookups give no entry, the id
// results kNoId, the name builders an empty name, and the protocol file gets an "ERR"
// line. It never builds a longer prefix.
//
// Names given to the id manager are taken without their leading and trailing blanks.
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::mainprogram {

class CFFMap;
class CMCIMap;
class IProtocolLog;

struct ProfileIdEntry {
  uint16_t ProfileId = 0;
  std::string ProfileName;
  bool operator==(const ProfileIdEntry&) const = default;
};

struct CfgIdEntry {
  uint16_t ProfileId = 0;
  uint16_t Id = 0;
  std::string Name;
  bool operator==(const CfgIdEntry&) const = default;
};

class CfgIdMng {
 public:
  static constexpr uint16_t kMaxProfileId = 0xF;
  static constexpr uint16_t kMaxId = 0xFF;
  static constexpr uint16_t kNoId = 0xFFFF;

  explicit CfgIdMng(IProtocolLog* protocol = nullptr) : m_Protocol(protocol) {}
  // Where refusals are written ("ERR" lines); none writes nothing.
  void SetProtocol(IProtocolLog* protocol) { m_Protocol = protocol; }

  // Profile table.
  // The record of the name, added when missing with the id given (with the automatic
  // flag the next free one); nullptr when the id does not fit the prefix.
  ProfileIdEntry* FindOrAddProfile(std::string_view profileName, bool automatic, uint16_t id = 0);
  // kNoId when the profile cannot be added.
  uint16_t GetProfileIdOf(std::string_view profileName);
  uint16_t NextFreeProfileId() const;
  // Empty when no record has the id.
  std::string GetProfileNameById(uint16_t profileId) const;

  // Entry table.
  // The first entry of the profile (added when missing) whose name equals the name
  // without regard to case.
  CfgIdEntry* FindEntryByNames(std::string_view name, std::string_view profileName);
  // The entry of the name and profile, looked up only: neither the profile nor the entry
  // is added; nullptr when either is missing.
  const CfgIdEntry* LookUpEntry(std::string_view name, std::string_view profileName) const;
  CfgIdEntry* FindEntryByIds(uint16_t id, uint16_t profileId);
  const CfgIdEntry* FindEntryByIds(uint16_t id, uint16_t profileId) const;
  // One above the largest id while that is at most 144, else the smallest free id.
  uint16_t NextFreeId() const;
  CfgIdEntry* AddEntry(std::string_view name, std::string_view profileName, uint16_t id, uint16_t profileId,
                       bool byIds);
  // The entry of the name and profile; a new entry with a new id only when none exists.
  CfgIdEntry* FindOrAddEntry(std::string_view name, std::string_view profileName);
  // The configuration id of FindOrAddEntry; kNoId when refused.
  uint16_t GetProfileId(std::string_view name, std::string_view profileName);
  // Removes the first entry with the ids of the prefixed name.
  void RemoveIdName(std::string_view prefixedName);

  // Naming helpers; every result is cut to 16 characters.
  // "%02x%1x%s"; empty (and an "ERR" line) when an id does not fit the prefix.
  std::string FormatIdName(uint16_t id, std::string_view name, uint16_t profileId);
  // The same without the protocol line; nullopt when an id does not fit.
  static std::optional<std::string> BuildIdName(uint16_t id, std::string_view name, uint16_t profileId);
  std::string MakeIdName(std::string_view name, std::string_view profileName, const CfgIdEntry* entry = nullptr);
  std::string MakeIdNameForIds(std::string_view name, std::string_view profileName, uint16_t id,
                               uint16_t profileId);
  // "??????" without a name or profile; "???" and the shown text for an unknown entry
  // with the lookup-only flag.
  std::string MakeIdNameOrUnknown(std::string_view name, std::string_view shown, std::string_view profileName,
                                  bool lookupOnly, const CfgIdEntry* entry = nullptr);
  std::string GetNameOfIds(uint16_t profileId, uint16_t id) const;
  std::string GetProfileOfIdName(std::string_view prefixedName) const;
  // TRUE only when the profile record and the entry of the prefix's ids both exist.
  bool CheckIdName(std::string_view prefixedName, std::string& name, std::string& profileName) const;
  // FALSE (and 0xFFFF twice) for a name of 3 characters or less; a part that is not
  // hexadecimal reads as 0.
  static bool ParseIdPrefix(std::string_view name, uint16_t& id, uint16_t& profileId);
  static std::string GetIdPrefix(std::string_view name);
  static std::string StripIdPrefix(std::string_view name);

  static constexpr const char* kIdMapFile = "IDMAP.BIN";
  // IDMAP.BIN in the folder (a damaged file leaves the table as it was).
  bool Load(const std::string& folder);
  bool Save(const std::string& folder) const;
  // Drops the profiles and entries that no stored name uses any more.
  void RemoveUnused(const CMCIMap& mciMap, const CFFMap& ffMap);
  // Enters the profiles and entries of the stored names.
  void RebuildFromMaps(const CMCIMap& mciMap, const CFFMap& ffMap);

  const std::list<ProfileIdEntry>& GetProfiles() const { return m_Profiles; }
  const std::list<CfgIdEntry>& GetEntries() const { return m_Entries; }

 private:
  ProfileIdEntry* FindProfile(std::string_view profileName);
  const ProfileIdEntry* FindProfileById(uint16_t profileId) const;
  void Refuse(const std::string& text);

  IProtocolLog* m_Protocol;
  // Insertion order, which IDMAP.BIN keeps.
  std::list<ProfileIdEntry> m_Profiles;
  std::list<CfgIdEntry> m_Entries;
};

}  // namespace vyd::mainprogram
