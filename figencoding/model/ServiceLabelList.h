#pragma once
// Service labels, keyed by SId and long-SId flag: the services of the configuration
// (from its "SERVICE DEF" lines, labelled by the label coders and the label import), and
// the defaults of the settings file for the own ensemble ([LocalDefault] "Service%02d")
// and for other ensembles ("OE_Service%02d"), each "%08lx %1d '%16c'" (SId, long-SId flag,
// label).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "figencoding/model/OwnedList.h"
#include "figencoding/model/TextHelpers.h"

namespace vyd::figencoding {

class CServiceLabelEntry {
 public:
  uint32_t GetSId() const { return m_nSId; }
  std::string GetLabel() const { return m_strLabel; }
  int GetLongSId() const { return m_nLongSId; }

 private:
  friend class CServiceLabelList;
  uint32_t m_nSId = 0;
  std::string m_strLabel = std::string(kLabelLength, ' ');
  int m_nLongSId = 0;  // 0: 16-bit SId, 1: 32-bit SId
};

class CServiceLabelList : public COwnedList<CServiceLabelEntry> {
 public:
  CServiceLabelEntry* Find(uint32_t sid, int longSId) const;
  // A long-SId flag of 0 takes the SId's low 16 bits, 1 the whole SId; any other flag
  // gives null and changes nothing.
  CServiceLabelEntry* SetLabel(uint32_t sid, int longSId, std::string_view label, int keep);
  int LoadFromIni(const std::filesystem::path& settingsPath, int otherEnsemble);
  // The service of a line "SERVICE DEF <SId> ...": the SId word (at most 8 characters,
  // 32-bit when it has 8, else 16-bit) read as hex; the service's label becomes blank.
  // 1 for an empty line, a line that does not begin with the keyword, or no hex SId.
  int AddFromServiceDef(std::string_view line);
};

}  // namespace vyd::figencoding
