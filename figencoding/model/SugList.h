#pragma once
// The service user groups that the FIG 0/20 dialog offers, from the settings file:
// [LocalDefault] "SUG%02d", each "%08lx '%16c'" (group, name).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "figencoding/model/OwnedList.h"
#include "figencoding/model/TextHelpers.h"

namespace vyd::figencoding {

class CSugEntry {
 public:
  uint32_t GetGroup() const { return m_nGroup; }
  std::string GetName() const { return m_strName; }

 private:
  friend class CSugList;
  uint32_t m_nGroup = 0;
  std::string m_strName = std::string(kLabelLength, ' ');
};

class CSugList : public COwnedList<CSugEntry> {
 public:
  CSugEntry* Find(uint32_t group) const;
  CSugEntry* SetEntry(uint32_t group, std::string_view name, int keep);
  // The keys "SUG%02d" 00 to 99 up to the first empty one (the list has no other-ensemble
  // keys; the flag is not used). 0.
  int LoadFromIni(const std::filesystem::path& settingsPath, int otherEnsemble = 0);
};

}  // namespace vyd::figencoding
