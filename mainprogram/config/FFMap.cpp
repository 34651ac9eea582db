/*
 * Reads and writes the records of the FIG-file map and works out what must leave it before a
 * reconfiguration. Planning leaves the map itself unchanged: the caller gets the outcome as names
 * in the delete list and as FIG files moved from the item to the overflow item. Deletion is tried
 * first, and the item is shortened only when no stored file may go.
 */
#include "mainprogram/config/FFMap.h"

#include <algorithm>
#include <iterator>

#include "mainprogram/config/CfgIdMng.h"
#include "mainprogram/config/Configuration.h"
#include "mainprogram/config/SchedulerData.h"

namespace vyd::mainprogram {

std::time_t InitialActivationTime() {
  return static_cast<std::time_t>(platform::FromLocalTime(kInitialActivationLocalTime));
}

CFFMapEntry CFFMapEntry::Read(platform::ArchiveReader& in) {
  ReadEntryVersion(in);
  CFFMapEntry e;
  e.Name = in.ReadString();
  e.ActivationTime = ReadActivationTime(in);
  return e;
}

void CFFMapEntry::Write(platform::ArchiveWriter& out) const {
  out.WriteI32(kMapFileVersion);
  out.WriteString(Name);
  WriteActivationTime(out, ActivationTime);
}

int CFFMap::PlanReconfiguration(CSchedulerData& item, std::vector<std::string>& deleteList, CfgIdMng& ids,
                                const CConfiguration& current, CSchedulerData& overflow) const {
  deleteList.clear();
  std::vector<std::string> needed;
  int missing = 0;
  for (const CFIGFileData& fig : item.GetFigFiles()) {
    needed.push_back(ids.FormatIdName(item.GetId(), fig.GetName(), item.GetProfileId()));
    if (!Contains(needed.back())) ++missing;
  }
  // The room left once the missing files are stored. With capacity 5, four files stored and two
  // missing it is 5 - 2 - 4 = -1, so one place has to be found.
  int free = m_Capacity - missing - static_cast<int>(m_Entries.size());
  if (free >= 0) return 0;

  // Never deleted: what the item needs, and what belongs to CURRENT's broadcast (a
  // conditional FIG file that its condition keeps off included).
  std::vector<std::string> kept = needed;
  for (const CFIGFileData& fig : current.GetFigFileList())
    if (fig.BelongsToBroadcast())
      if (auto name = CfgIdMng::BuildIdName(current.GetId(), fig.GetName(), current.GetProfileId()))
        kept.push_back(*name);
  std::vector<CFFMapEntry> candidates;
  for (const CFFMapEntry& e : m_Entries)
    if (std::none_of(kept.begin(), kept.end(), [&](const std::string& k) { return EqualsNoCase(k, e.Name); }))
      candidates.push_back(e);

  CFIGFileList& figs = item.GetFigFiles();
  while (free < 0) {
    if (!candidates.empty()) {
      auto oldest = Oldest(candidates.begin(), candidates.end());
      deleteList.push_back(oldest->Name);
      candidates.erase(oldest);
    } else {
      // the last FIG file that would take new room waits; one stored already takes none
      auto last = std::find_if(figs.rbegin(), figs.rend(), [&](const CFIGFileData& fig) {
        return !Contains(ids.FormatIdName(item.GetId(), fig.GetName(), item.GetProfileId()));
      });
      // Every file still in the item is stored already, so nothing more can be moved and the loop
      // has to end here.
      if (last == figs.rend()) break;
      const CFIGFileData waiting = *last;
      // next(last).base() points at the element that last refers to. The copy above is needed
      // because the erase removes that element. Files are taken from the back and put in at the
      // front, which keeps their order.
      figs.erase(std::next(last).base());
      overflow.GetFigFiles().insert(overflow.GetFigFiles().begin(), waiting);
    }
    ++free;
  }
  return static_cast<int>(deleteList.size());
}

}  // namespace vyd::mainprogram
