#pragma once
// The sub-channels of the configuration, from its "SUBCHAN DEF" lines. Ids may repeat:
// every line adds an entry.
#include <string>
#include <string_view>

#include "figencoding/model/OwnedList.h"

namespace vyd::figencoding {

class CSubChannelEntry {
 public:
  int GetId() const { return m_nId; }
  // The id as "%02d".
  std::string FormatId() const;

 private:
  friend class CSubChannelList;
  int m_nId = 0;
};

class CSubChannelList : public COwnedList<CSubChannelEntry> {
 public:
  CSubChannelEntry* Find(int id) const;
  // Appends an entry of that id (no duplicate check); null on a memory shortage.
  CSubChannelEntry* Add(int id);
  // A line "SUBCHAN DEF <id> ..." with a decimal id of at most two characters: the id is
  // added; 0. 1 for an empty line, a line that does not begin with the keyword, or no id.
  int AddFromSubchanDef(std::string_view line);
};

}  // namespace vyd::figencoding
