/*
 * Looks up linkage sets by number and link type together and appends the pair when it is not there
 * yet.
 */
#include "figencoding/model/LinkageSetList.h"

namespace vyd::figencoding {

// Link type outranks the number: (type 0, LSN 0xFFF) comes before (type 1, LSN 0).
int CLinkageSetEntry::Compare(const CLinkageSetEntry& other) const {
  if (m_nLinkType != other.m_nLinkType) return m_nLinkType < other.m_nLinkType ? -1 : 1;
  if (m_nLsn != other.m_nLsn) return m_nLsn < other.m_nLsn ? -1 : 1;
  return 0;
}

CLinkageSetEntry* CLinkageSetList::Find(int lsn, int linkType) const {
  CLinkageSetEntry probe;
  probe.SetLsn(lsn);
  probe.SetLinkType(linkType);
  return FindFirst([&](const CLinkageSetEntry& e) { return e.Compare(probe) == 0; });
}

CLinkageSetEntry* CLinkageSetList::SetEntry(int lsn, int linkType, int keep) {
  if (linkType < 0 || linkType > 3) return nullptr;
  // Cut to 12 bits before the lookup, so 0x1123 finds an existing 0x123 instead of adding a second
  // entry.
  lsn &= 0xFFF;
  auto set = [&](CLinkageSetEntry& e) {
    e.SetLsn(lsn);
    e.SetLinkType(linkType);
  };
  CLinkageSetEntry* entry = Find(lsn, linkType);
  if (!entry) return AppendNew(set);
  if (keep == 0) set(*entry);
  return entry;
}

}  // namespace vyd::figencoding
