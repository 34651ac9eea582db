/*
 * Keeps labels under a key of three ids and fills them from a settings file: LoadFromIni passes
 * each parsed value to SetEntry, which looks the key up with Find before it appends.
 */
#include "figencoding/model/RdsPiList.h"

#include "common/StringUtil.h"
#include "figencoding/model/LabelledValue.h"

namespace vyd::figencoding {

CRdsPiEntry* CRdsPiList::Find(int countryCode, int coverageArea, int programmeReference) const {
  return FindFirst([&](const CRdsPiEntry& e) {
    return e.m_nCountryCode == countryCode && e.m_nCoverageArea == coverageArea &&
           e.m_nProgrammeReference == programmeReference;
  });
}

CRdsPiEntry* CRdsPiList::SetEntry(int countryCode, int coverageArea, int programmeReference,
                                  std::string_view label, int keep) {
  auto set = [&](CRdsPiEntry& e) {
    e.m_nCountryCode = countryCode;
    e.m_nCoverageArea = coverageArea;
    e.m_nProgrammeReference = programmeReference;
    e.m_strLabel = ToLabel16(label);
  };
  CRdsPiEntry* entry = Find(countryCode, coverageArea, programmeReference);
  if (!entry) return AppendNew(set);
  if (keep == 0) set(*entry);
  return entry;
}

// Keep 1 leaves existing labels alone: with equal ids in RDSPI00 and RDSPI07 the label of 00
// stays. Entries of an earlier load stay too, so a label changed in the file does not replace one
// already in the list.
int CRdsPiList::LoadFromIni(const std::filesystem::path& settingsPath, int otherEnsemble) {
  ForEachLocalDefault(settingsPath, otherEnsemble ? "OE_RDSPI%02d" : "RDSPI%02d", 100,
                      [&](const std::string& value) {
                        // A value such as 1 2 0A 'Radio' gives the ids 1, 2 and 10.
                        const LabelledValue v = ScanLabelledValue(value, {{'x', 1}, {'x', 1}, {'x', 2}});
                        // The label loses its trailing white space; the entry pads it back with blanks.
                        SetEntry(static_cast<int>(v.fields[0]), static_cast<int>(v.fields[1]),
                                 static_cast<int>(v.fields[2]), TrimRight(v.label), 1);
                      });
  return 0;
}

}  // namespace vyd::figencoding
