#pragma once
// Ensembles with names, from the settings file: [LocalDefault] "Ensemble%02d", or
// "OE_Ensemble%02d" for other ensembles (the only ones the document loads), 00 to 10
// (eleven keys), each "%01x %03x '%16c'" (country id, ensemble reference, name).
#include <filesystem>
#include <string>
#include <string_view>

#include "figencoding/model/OwnedList.h"
#include "figencoding/model/TextHelpers.h"

namespace vyd::figencoding {

class CEnsembleIdEntry {
 public:
  int GetCountryId() const { return m_nCountryId; }
  int GetReference() const { return m_nReference; }
  // Country id x 4096 + reference.
  int GetEnsembleId() const { return m_nCountryId * 4096 + m_nReference; }
  std::string GetName() const { return m_strName; }

 private:
  friend class CEnsembleIdList;
  int m_nCountryId = 0;  // 4 bits
  int m_nReference = 0;  // 12 bits
  std::string m_strName = std::string(kLabelLength, ' ');
};

class CEnsembleIdList : public COwnedList<CEnsembleIdEntry> {
 public:
  static constexpr int kKeys = 11;

  CEnsembleIdEntry* Find(int countryId, int reference) const;
  CEnsembleIdEntry* SetEntry(int countryId, int reference, std::string_view name, int keep);
  // The keys 00 to 10 up to the first empty one; the first value of an ensemble wins. 0.
  int Load(const std::filesystem::path& settingsPath, int otherEnsemble);
};

}  // namespace vyd::figencoding
