#pragma once
// Service component labels, keyed by SId, long-SId flag and SCIdS: the components of the
// configuration (from its "SERVICE DEF" lines, labelled by the label import) and the
// other-ensemble defaults of the settings file ([LocalDefault] "OE_ServComp%02d"; the
// own-ensemble pattern "ServComp%02d" also reads), each "%08lx %1d %01x '%16c'" (SId,
// long-SId flag, SCIdS, label).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "figencoding/model/OwnedList.h"
#include "figencoding/model/TextHelpers.h"

namespace vyd::figencoding {

class CComponentLabelEntry {
 public:
  uint32_t GetSId() const { return m_nSId; }
  int GetLongSId() const { return m_nLongSId; }
  int GetSCIdS() const { return m_nSCIdS; }
  std::string GetLabel() const { return m_strLabel; }

 private:
  friend class CComponentLabelList;
  uint32_t m_nSId = 0;
  int m_nLongSId = 0;  // 0: 16-bit SId, 1: 32-bit SId
  int m_nSCIdS = 0;    // 4 bits
  std::string m_strLabel = std::string(kLabelLength, ' ');
};

class CComponentLabelList : public COwnedList<CComponentLabelEntry> {
 public:
  CComponentLabelEntry* Find(uint32_t sid, int longSId, int scids) const;
  // A long-SId flag of 0 takes the SId's low 16 bits, 1 the whole SId; any other flag
  // gives null and changes nothing.
  CComponentLabelEntry* SetEntry(uint32_t sid, int longSId, int scids, std::string_view label, int keep);
  int LoadFromIni(const std::filesystem::path& settingsPath, int otherEnsemble);
  // The components of a "SERVICE DEF" line: word 1 the SId (4 digits 16-bit, 8 digits
  // 32-bit), words 2 and 3 passed over, word 4 the component count n, then up to n pairs
  // of words whose first word is the SCIdS (a word holding "N" stands for none). Each
  // component gets a blank label. 1 for an empty line, a bad SId, a missing word before
  // the pairs or an SCIdS that is not hex (components before it stay); else 0.
  int AddFromServiceDef(std::string_view line);
};

}  // namespace vyd::figencoding
