#pragma once
// Dummy ids with names, from the settings file: for the current ensemble [LocalDefault]
// "Dummy%02d", for other ensembles "OE_Dummy%02d", 00 to 99, each "%04x '%16c'" (id,
// name).
#include <filesystem>
#include <string>
#include <string_view>

#include "figencoding/model/OwnedList.h"
#include "figencoding/model/TextHelpers.h"

namespace vyd::figencoding {

class CDummyIdEntry {
 public:
  int GetId() const { return m_nId; }
  std::string GetName() const { return m_strName; }

 private:
  friend class CDummyIdList;
  int m_nId = 0;  // 16 bits
  std::string m_strName = std::string(kLabelLength, ' ');
};

class CDummyIdList : public COwnedList<CDummyIdEntry> {
 public:
  CDummyIdEntry* Find(int id) const;
  CDummyIdEntry* SetEntry(int id, std::string_view name, int keep);
  // The current-ensemble (otherEnsemble 0) or other-ensemble keys up to the first empty
  // one; the first value of an id wins. 0.
  int Load(const std::filesystem::path& settingsPath, int otherEnsemble);
};

}  // namespace vyd::figencoding
