/*
 * Keeps user groups keyed by group number: settings values are scanned into a number and a label,
 * then stored through the update-or-append method.
 */
#include "figencoding/model/SugList.h"

#include "figencoding/model/LabelledValue.h"

namespace vyd::figencoding {

CSugEntry* CSugList::Find(uint32_t group) const {
  return FindFirst([&](const CSugEntry& e) { return e.m_nGroup == group; });
}

CSugEntry* CSugList::SetEntry(uint32_t group, std::string_view name, int keep) {
  auto set = [&](CSugEntry& e) {
    e.m_nGroup = group;
    e.m_strName = ToLabel16(name);
  };
  CSugEntry* entry = Find(group);
  if (!entry) return AppendNew(set);
  if (keep == 0) set(*entry);
  return entry;
}

int CSugList::LoadFromIni(const std::filesystem::path& settingsPath, int /*otherEnsemble*/) {
  ForEachLocalDefault(settingsPath, "SUG%02d", 100, [&](const std::string& value) {
    const LabelledValue v = ScanLabelledValue(value, {{'x', 8}});
    // With keep at 1, a group that appears twice keeps the name of its first key; 0 would
    // overwrite it.
    SetEntry(v.fields[0], v.label, 1);
  });
  return 0;
}

}  // namespace vyd::figencoding
