/*
 * Keeps announcement clusters with their flags and names, one entry per cluster id, with Load
 * passing each settings value through SetEntry.
 */
#include "figencoding/model/ClusterList.h"

#include "figencoding/model/LabelledValue.h"

namespace vyd::figencoding {

CClusterEntry* CClusterList::Find(int clusterId) const {
  return FindFirst([&](const CClusterEntry& e) { return e.m_nClusterId == clusterId; });
}

CClusterEntry* CClusterList::SetEntry(int clusterId, int announcementFlags, std::string_view name, int keep) {
  auto set = [&](CClusterEntry& e) {
    e.m_nClusterId = clusterId;
    e.m_nAnnouncementFlags = announcementFlags;
    e.m_strName = ToLabel16(name);
  };
  CClusterEntry* entry = Find(clusterId);
  if (!entry) return AppendNew(set);
  // Flags and name change together: keep 0 replaces both, any other keep returns the entry
  // untouched, so a non-null result does not prove that the passed values were stored.
  if (keep == 0) set(*entry);
  return entry;
}

int CClusterList::Load(const std::filesystem::path& settingsPath) {
  ForEachLocalDefault(settingsPath, "Cluster%02d", 100, [&](const std::string& value) {
    const LabelledValue v = ScanLabelledValue(value, {{'x', 2}, {'x', 4}});
    SetEntry(static_cast<int>(v.fields[0]), static_cast<int>(v.fields[1]), v.label, 1);
  });
  return 0;
}

}  // namespace vyd::figencoding
