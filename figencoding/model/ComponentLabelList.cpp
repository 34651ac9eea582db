/*
 * Keeps component labels under the triple of SId, long-SId flag and SCIdS. Settings values and
 * configuration lines both end in SetEntry, which looks the triple up and then appends or
 * overwrites. The settings pass keep 1 and leave a listed label alone, whereas a configuration
 * line passes keep 0 and blanks it, so labels have to be set after the configuration lines are
 * read.
 */
#include "figencoding/model/ComponentLabelList.h"

#include "figencoding/model/ConfDefWords.h"
#include "figencoding/model/LabelledValue.h"
#include "figencoding/model/TextScanner.h"

namespace vyd::figencoding {

// The SId is compared as given, so with flag 0 it must already be cut to 16 bits, as SetEntry does
// before its own lookup: 1D220 is stored as D220.
CComponentLabelEntry* CComponentLabelList::Find(uint32_t sid, int longSId, int scids) const {
  return FindFirst([&](const CComponentLabelEntry& e) {
    return e.m_nSId == sid && e.m_nLongSId == longSId && e.m_nSCIdS == scids;
  });
}

CComponentLabelEntry* CComponentLabelList::SetEntry(uint32_t sid, int longSId, int scids,
                                                    std::string_view label, int keep) {
  if (longSId == 0)
    sid &= 0xFFFFu;
  else if (longSId != 1)
    return nullptr;
  auto set = [&](CComponentLabelEntry& e) {
    e.m_nSId = sid;
    e.m_nLongSId = longSId;
    e.m_nSCIdS = scids;
    e.m_strLabel = ToLabel16(label);
  };
  CComponentLabelEntry* entry = Find(sid, longSId, scids);
  if (!entry) return AppendNew(set);
  if (keep == 0) set(*entry);
  return entry;
}

int CComponentLabelList::LoadFromIni(const std::filesystem::path& settingsPath, int otherEnsemble) {
  ForEachLocalDefault(
      settingsPath, otherEnsemble ? "OE_ServComp%02d" : "ServComp%02d", 100, [&](const std::string& value) {
        const LabelledValue v = ScanLabelledValue(value, {{'x', 8}, {'d', 1}, {'x', 1}});
        SetEntry(v.fields[0], static_cast<int>(v.fields[1]), static_cast<int>(v.fields[2]), v.label, 1);
      });
  return 0;
}

int CComponentLabelList::AddFromServiceDef(std::string_view line) {
  if (line.empty()) return 1;
  ConfDefWords words(line);
  std::string word;
  if (!words.Take(word)) return 1;
  int longSId = 0;
  if (word.size() == 4)
    longSId = 0;
  else if (word.size() == 8)
    longSId = 1;
  else
    return 1;
  const auto sid = ScanHex(word);
  if (!sid) return 1;
  if (!words.Skip() || !words.Skip() || !words.Take(word)) return 1;
  const auto count = ScanDecimal(word);
  if (!count) return 1;
  // With count 2 and the pairs "0 5 1 6" this stores SCIdS 0 and 1. If no blank follows the 6, the
  // last Skip fails, but component 1 is already stored.
  for (int i = 0; i < *count; ++i) {
    if (!words.Take(word)) break;
    if (word.find('N') == std::string::npos) {
      const auto scids = ScanHex(word);
      if (!scids) return 1;
      SetEntry(*sid, longSId, static_cast<int>(*scids), "", 0);
    }
    if (!words.Skip()) break;
  }
  return 0;
}

}  // namespace vyd::figencoding
