/*
 * Looks up, adds and loads named ensembles; Load scans the settings values and hands them to
 * SetEntry, which uses Find to keep one entry for each pair of country id and reference.
 */
#include "figencoding/model/EnsembleIdList.h"

#include "figencoding/model/LabelledValue.h"

namespace vyd::figencoding {

// Both numbers form the key: reference 234 under country 1 and under country 2 are two entries.
CEnsembleIdEntry* CEnsembleIdList::Find(int countryId, int reference) const {
  return FindFirst(
      [&](const CEnsembleIdEntry& e) { return e.m_nCountryId == countryId && e.m_nReference == reference; });
}

CEnsembleIdEntry* CEnsembleIdList::SetEntry(int countryId, int reference, std::string_view name, int keep) {
  auto set = [&](CEnsembleIdEntry& e) {
    e.m_nCountryId = countryId;
    e.m_nReference = reference;
    e.m_strName = ToLabel16(name);
  };
  CEnsembleIdEntry* entry = Find(countryId, reference);
  if (!entry) return AppendNew(set);
  if (keep == 0) set(*entry);
  return entry;
}

int CEnsembleIdList::Load(const std::filesystem::path& settingsPath, int otherEnsemble) {
  ForEachLocalDefault(settingsPath, otherEnsemble ? "OE_Ensemble%02d" : "Ensemble%02d", kKeys,
                      [&](const std::string& value) {
                        const LabelledValue v = ScanLabelledValue(value, {{'x', 1}, {'x', 3}});
                        // With keep 1, a second "1 234" line finds the entry of the first and
                        // leaves its name alone.
                        SetEntry(static_cast<int>(v.fields[0]), static_cast<int>(v.fields[1]), v.label, 1);
                      });
  return 0;
}

}  // namespace vyd::figencoding
