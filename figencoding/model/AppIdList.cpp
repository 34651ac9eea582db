/*
 * Looks up application types by id and fills their list from the settings file, with Load passing
 * each value through SetEntry.
 */
#include "figencoding/model/AppIdList.h"

#include "figencoding/model/LabelledValue.h"

namespace vyd::figencoding {

CAppIdEntry* CAppIdList::Find(int id) const {
  return FindFirst([&](const CAppIdEntry& e) { return e.m_nId == id; });
}

CAppIdEntry* CAppIdList::SetEntry(int id, std::string_view name, int keep) {
  auto set = [&](CAppIdEntry& e) {
    e.m_nId = id;
    e.m_strName = ToLabel16(name);
  };
  CAppIdEntry* entry = Find(id);
  if (!entry) return AppendNew(set);
  // keep 0 overwrites the entry found; Load passes 1, so when type 004 is listed twice the second
  // name is dropped.
  if (keep == 0) set(*entry);
  return entry;
}

int CAppIdList::Load(const std::filesystem::path& settingsPath) {
  ForEachLocalDefault(settingsPath, "AppId%02d", 100, [&](const std::string& value) {
    const LabelledValue v = ScanLabelledValue(value, {{'x', 3}});
    SetEntry(static_cast<int>(v.fields[0]), v.label, 1);
  });
  return 0;
}

}  // namespace vyd::figencoding
