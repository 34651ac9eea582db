/*
 * Looks up, adds and loads dummy ids with their names: Load scans the settings values and passes
 * them to SetEntry, which asks Find first so that one id never gets two entries.
 */
#include "figencoding/model/DummyIdList.h"

#include "figencoding/model/LabelledValue.h"

namespace vyd::figencoding {

CDummyIdEntry* CDummyIdList::Find(int id) const {
  return FindFirst([&](const CDummyIdEntry& e) { return e.m_nId == id; });
}

CDummyIdEntry* CDummyIdList::SetEntry(int id, std::string_view name, int keep) {
  auto set = [&](CDummyIdEntry& e) {
    e.m_nId = id;
    e.m_strName = ToLabel16(name);
  };
  CDummyIdEntry* entry = Find(id);
  if (!entry) return AppendNew(set);
  // A non-zero keep leaves the entry found as it is and still returns it, which is how Load lets
  // the first name stand.
  if (keep == 0) set(*entry);
  return entry;
}

int CDummyIdList::Load(const std::filesystem::path& settingsPath, int otherEnsemble) {
  ForEachLocalDefault(settingsPath, otherEnsemble ? "OE_Dummy%02d" : "Dummy%02d", 100,
                      [&](const std::string& value) {
                        const LabelledValue v = ScanLabelledValue(value, {{'x', 4}});
                        SetEntry(static_cast<int>(v.fields[0]), v.label, 1);
                      });
  return 0;
}

}  // namespace vyd::figencoding
