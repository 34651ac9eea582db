#pragma once
// The MCI map: the multiplex configurations stored on the ensemble provider's
// multiplexer (their prefixed names), with the FIG files each uses (prefixed names too),
// the time each was last activated, and how many the profile lets the multiplexer keep
// (MaxMCIs; 3 until it is known).
//
// MCIMAP.BIN: int32 version 1, int32 capacity, int32 count, then per entry int32 version
// 1, the spare text and the name as archive strings, the activation time as uint32
// seconds since 1970 and the FIG file names as an archive string list.
#include <ctime>
#include <string>
#include <vector>

#include "mainprogram/config/FIGFileData.h"
#include "mainprogram/config/StoredMap.h"

namespace vyd::mainprogram {

class CfgIdMng;

struct CMCIMapEntry {
  // Never filled by this program; carried along by copies and the file.
  std::string Spare;
  std::string Name;
  std::vector<std::string> FigFileNames;
  std::time_t ActivationTime = InitialActivationTime();

  static constexpr size_t kMinBytes = 4 + 1 + 1 + 4 + 2;
  static CMCIMapEntry Read(platform::ArchiveReader& in);
  void Write(platform::ArchiveWriter& out) const;
  bool operator==(const CMCIMapEntry&) const = default;
};

class CMCIMap : public CStoredMap<CMCIMapEntry> {
 public:
  static constexpr int kInitialCapacity = 3;
  static constexpr const char* kFileName = "MCIMAP.BIN";

  explicit CMCIMap(platform::Clock* clock = nullptr) : CStoredMap(kInitialCapacity, clock) {}

  // A new entry with the prefixed names of the FIG files as the id manager knows them
  // (without adding ids); FALSE when the map is full.
  bool AddWithFigFiles(const std::string& name, const CFIGFileList& figFiles, const std::string& profileName,
                       CfgIdMng& ids);
  // TRUE when an entry has the name; differs is 0 when that entry's FIG files are those
  // of the records (as a set, with the name's prefix), else 1.
  bool FindMatching(const std::string& name, const CFIGFileList& figFiles, int& differs,
                    const std::string& profileName, CfgIdMng& ids) const;
  // The entry activated longest ago among those of another name.
  bool HasName(const std::string& name, std::string& oldest) const;

  bool Load(const std::string& folder) { return LoadFile(folder, kFileName); }
  bool Save(const std::string& folder) const { return SaveFile(folder, kFileName); }

  CMCIMap& GetMap() { return *this; }
  const CMCIMap& GetMap() const { return *this; }
};

}  // namespace vyd::mainprogram
