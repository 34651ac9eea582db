#pragma once
// The RDS PI codes that the FIG dialogs offer for FM services (FIG 0/21, 0/27, 0/28):
// the local defaults of the settings file, [LocalDefault] "RDSPI%02d", and those of other
// ensembles, "OE_RDSPI%02d", each "%01x %01x %02x '%16c'" (country, coverage area,
// programme reference, label). An entry is keyed by its three ids.
#include <filesystem>
#include <string>
#include <string_view>

#include "figencoding/model/OwnedList.h"
#include "figencoding/model/TextHelpers.h"

namespace vyd::figencoding {

class CRdsPiEntry {
 public:
  int GetCountryCode() const { return m_nCountryCode; }
  int GetCoverageArea() const { return m_nCoverageArea; }
  int GetProgrammeReference() const { return m_nProgrammeReference; }
  std::string GetLabel() const { return m_strLabel; }

 private:
  friend class CRdsPiList;
  int m_nCountryCode = 0;         // 0..15
  int m_nCoverageArea = 0;        // 0..15
  int m_nProgrammeReference = 0;  // 0..255
  std::string m_strLabel = std::string(kLabelLength, ' ');
};

class CRdsPiList : public COwnedList<CRdsPiEntry> {
 public:
  CRdsPiEntry* Find(int countryCode, int coverageArea, int programmeReference) const;
  // The entry of the ids, appended when there is none; its ids and label (16 characters)
  // are set when it is new or keep is 0. Null on a memory shortage.
  CRdsPiEntry* SetEntry(int countryCode, int coverageArea, int programmeReference, std::string_view label,
                        int keep);
  // The local ("RDSPI%02d") or other-ensemble ("OE_RDSPI%02d") keys 00 to 99 up to the
  // first empty one; the first value of an entry wins. 0.
  int LoadFromIni(const std::filesystem::path& settingsPath, int otherEnsemble);
};

}  // namespace vyd::figencoding
