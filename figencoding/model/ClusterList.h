#pragma once
// Announcement clusters: the clusters that the service-provider profile grants (one entry
// per cluster id 0..255 with its non-zero announcement flags and a blank name, written at
// every profile), and the named local clusters of the settings file: [LocalDefault]
// "Cluster%02d" 00 to 99, each "%02x %04x '%16c'" (cluster id, announcement flags, name).
#include <filesystem>
#include <string>
#include <string_view>

#include "figencoding/model/OwnedList.h"
#include "figencoding/model/TextHelpers.h"

namespace vyd::figencoding {

class CClusterEntry {
 public:
  int GetClusterId() const { return m_nClusterId; }
  // Bit n: announcement type n.
  int GetAnnouncementFlags() const { return m_nAnnouncementFlags; }
  std::string GetName() const { return m_strName; }

 private:
  friend class CClusterList;
  int m_nClusterId = 0;  // 0..0xff
  int m_nAnnouncementFlags = 0;
  std::string m_strName = std::string(kLabelLength, ' ');
};

class CClusterList : public COwnedList<CClusterEntry> {
 public:
  CClusterEntry* Find(int clusterId) const;
  CClusterEntry* SetEntry(int clusterId, int announcementFlags, std::string_view name, int keep);
  // The keys up to the first empty one; the first value of a cluster id wins. 0.
  int Load(const std::filesystem::path& settingsPath);
};

}  // namespace vyd::figencoding
