#pragma once
// The bookkeeping that the configuration editor keeps beside a configuration in work, one
// per document (configeditor/VYD_GUIDoc.h):
// - the free-id pools: which ids of each kind may still be given out, loaded from the
//   service-provider profile and changed as ids are taken and given back;
// - the packet addresses used in each packet-mode stream, and the candidates to propose
//   for a new packet-mode component;
// - the country table of the FIG-encoding program's settings file ("nelo_sett.ini",
//   named by [NELO] INI_FILE of "nelo.ini" in the station folder): the country name and
//   flag picture of an ECC and a country id.
//
// Id kinds are the texts "SubChId", "CompId", "SCId", "FIDCId", "SPID", "PSId" and
// "DSId", compared exactly; any other text gives the operation's "none" value. PSIds are
// grouped by their country id (the first of the digits "%0.4X"), DSIds by their ECC (the
// first two of "%0.8X") and, inside it, their country id (the third); a group that
// becomes empty goes at once.
//
// No operation reports an error. Every operation runs on the editor's user-interface
// thread.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "configeditor/ComboListPort.h"
#include "configeditor/PictureStaticPort.h"

namespace vyd::configeditor {

// The station folder's path of a file: where the editor finds the files that it keeps
// "beside the program" (an entry of that name without regard to case, else the name).
std::string MakeModulePath(std::string_view fileName);

// The first of the flag bitmaps; an entry's banner index counts from it.
inline constexpr int kFlagBitmapBase = 500;
// The stream key of the packet-address candidates; never a stream's key.
inline constexpr uint16_t kCandidateKey = 0xFFFF;
// The highest component id.
inline constexpr uint16_t kMaxCompId = 9999;

struct CountryEntry {
  std::string name;
  int bitmap = -1;  // flag bitmap resource id, -1 for none
  bool operator==(const CountryEntry&) const = default;
};
// ECC text ("%02X") -> country-id character -> entry.
using CountryTable = std::map<std::string, std::map<char, CountryEntry>>;

class CEditorModel {
 public:
  // Empty pools and tables, then the country table read, component ids 0 to 9999 free,
  // and the packet address 1 a candidate.
  CEditorModel();

  // "SubChId", "SCId", "FIDCId", "SPID": the pool becomes the first count ids (their low
  // 8 or 16 bits). "PSId", "DSId": the ids are added to their groups.
  void SetFreeIds(std::string_view kind, const std::vector<int32_t>& ids, size_t count);
  // The smallest free id, taken out of its pool (for "PSId" of the first country group,
  // for "DSId" of the first country group of the first ECC); -1 when there is none.
  int32_t TakeFreeId(std::string_view kind);
  // Takes the id out of its pool; false (and no change) when it is not free.
  bool ReserveId(std::string_view kind, uint32_t id);
  // Puts the id into its pool.
  void ReleaseId(std::string_view kind, uint32_t id);
  // "SubChId", "SCId", "FIDCId": the pool's size; "PSId", "DSId": over all groups; else 0.
  size_t CountFreeIds(std::string_view kind) const;
  // The smallest free component id, taken out; 0xFFFF when there is none.
  uint16_t TakeFreeCompId();

  // The smallest free ids of "SubChId", "SCId", "FIDCId" or "SPID", at most maxCount,
  // in the kind's display form ("%0.2d", "%0.3X"), the id as item data.
  void FillIdCombo(IComboList& list, std::string_view kind, size_t maxCount) const;
  // "DSId": one entry per ECC with free DSIds, its value as item data.
  void FillEccCombo(IComboList& list, std::string_view kind) const;
  // One entry per country group ("PSId"; "DSId" under the ECC), the character's code as
  // item data.
  void FillCountryCombo(IComboList& list, std::string_view ecc, std::string_view kind) const;
  // The free ids of the group: a PSId shown by its last three digits, a DSId by its last
  // five, the whole id as item data.
  void FillServiceIdCombo(IComboList& list, std::string_view ecc, char country, std::string_view kind) const;
  // Shows the flag of the country scaled to the size and gives its name; hides the
  // picture and gives "unknown" when the table has no such country.
  std::string ShowCountry(IPictureStatic& picture, std::string_view ecc, char country, int width, int height) const;

  bool IsPacketAddressFree(uint16_t stream, uint16_t address) const;
  void UsePacketAddress(uint16_t stream, uint16_t address);
  void ReleasePacketAddress(uint16_t stream, uint16_t address);
  // Addresses that other packet streams use and fresh candidates, never one used in the
  // stream, each once ("%0.3X", the address as item data), at most maxCount.
  void FillPacketAddressCombo(IComboList& list, uint16_t stream, size_t maxCount) const;

  // Reads the country table anew from the settings file; true.
  bool LoadCountryTable();
  std::string GetSettingsFilePath() const;

  // What the operations above keep, for the views that list them.
  const std::set<uint16_t>& PacketAddresses(uint16_t stream) const;
  const std::map<uint16_t, std::set<uint16_t>>& PacketAddressMap() const { return m_PacketAddresses; }
  const CountryTable& Countries() const { return m_Countries; }
  std::vector<uint32_t> FreeIds(std::string_view kind) const;

 private:
  std::set<uint16_t>* Pool16(std::string_view kind);
  const std::set<uint16_t>* Pool16(std::string_view kind) const;
  std::set<uint8_t>* Pool8(std::string_view kind);
  const std::set<uint8_t>* Pool8(std::string_view kind) const;
  bool UsedAnywhere(uint16_t address) const;

  std::set<uint8_t> m_SubChIds;
  std::set<uint16_t> m_SCIds;
  std::set<uint8_t> m_FIDCIds;
  std::set<uint16_t> m_SPIds;
  std::set<uint16_t> m_CompIds;
  std::map<char, std::set<uint16_t>> m_PSIds;
  std::map<std::string, std::map<char, std::set<uint32_t>>> m_DSIds;
  std::map<uint16_t, std::set<uint16_t>> m_PacketAddresses;
  CountryTable m_Countries;
};

}  // namespace vyd::configeditor
