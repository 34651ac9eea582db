#pragma once
// User application types with operator-given names, from the settings file:
// [LocalDefault] "AppId%02d" 00 to 99, each "%03x '%16c'" (type, name). The FIG 0/13
// dialog offers them.
#include <filesystem>
#include <string>
#include <string_view>

#include "figencoding/model/OwnedList.h"
#include "figencoding/model/TextHelpers.h"

namespace vyd::figencoding {

class CAppIdEntry {
 public:
  int GetId() const { return m_nId; }
  std::string GetName() const { return m_strName; }

 private:
  friend class CAppIdList;
  int m_nId = 0;  // user application type (11 bits in FIG 0/13)
  std::string m_strName = std::string(kLabelLength, ' ');
};

class CAppIdList : public COwnedList<CAppIdEntry> {
 public:
  CAppIdEntry* Find(int id) const;
  CAppIdEntry* SetEntry(int id, std::string_view name, int keep);
  // The keys up to the first empty one; the first value of a type wins. 0.
  int Load(const std::filesystem::path& settingsPath);
};

}  // namespace vyd::figencoding
