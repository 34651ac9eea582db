#pragma once
// The FIG-file map: the FIG files stored on the ensemble provider's multiplexer (their
// prefixed names, see CfgIdMng) with the time each was last activated, and
// how many the profile lets the multiplexer keep (MaxFIGFiles; 5 until it is known).
// Before a reconfiguration it plans which FIG files must be deleted to make room for the
// ones the new configuration needs: the ones activated longest ago, never one the new
// configuration uses or one that is on air in CURRENT.
//
// FFMAP.BIN: int32 version 1, int32 capacity, int32 count, then per entry int32 version 1,
// the name as an archive string and the activation time as uint32 seconds since 1970.
#include <ctime>
#include <string>
#include <vector>

#include "mainprogram/config/StoredMap.h"

namespace vyd::mainprogram {

class CConfiguration;
class CSchedulerData;
class CfgIdMng;

struct CFFMapEntry {
  std::string Name;
  std::time_t ActivationTime = InitialActivationTime();

  static constexpr size_t kMinBytes = 4 + 1 + 4;
  static CFFMapEntry Read(platform::ArchiveReader& in);
  void Write(platform::ArchiveWriter& out) const;
  bool operator==(const CFFMapEntry&) const = default;
};

class CFFMap : public CStoredMap<CFFMapEntry> {
 public:
  static constexpr int kInitialCapacity = 5;
  static constexpr const char* kFileName = "FFMAP.BIN";

  explicit CFFMap(platform::Clock* clock = nullptr) : CStoredMap(kInitialCapacity, clock) {}

  // Which stored FIG files to delete so that the item's FIG files fit: fills the delete
  // list and returns its size. When even that does not make room, the item's last FIG
  // files that are not stored yet move to the front of the overflow item's list (a FIG
  // file stored already needs no room). The overflow item must be another item than the
  // one planned.
  int PlanReconfiguration(CSchedulerData& item, std::vector<std::string>& deleteList, CfgIdMng& ids,
                          const CConfiguration& current, CSchedulerData& overflow) const;

  // The folder's FFMAP.BIN; the folder is the station folder with its trailing '/'.
  bool Load(const std::string& folder) { return LoadFile(folder, kFileName); }
  bool Save(const std::string& folder) const { return SaveFile(folder, kFileName); }

  CFFMap& GetMap() { return *this; }
  const CFFMap& GetMap() const { return *this; }
};

}  // namespace vyd::mainprogram
