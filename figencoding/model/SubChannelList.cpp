/*
 * Builds the sub-channel list from configuration lines: a line goes through the scanner, and its
 * id is appended once the keyword and the number have both been read.
 */
#include "figencoding/model/SubChannelList.h"

#include "common/Format.h"
#include "figencoding/model/TextScanner.h"

namespace vyd::figencoding {

std::string CSubChannelEntry::FormatId() const {
  return Format("%02d", m_nId);
}

CSubChannelEntry* CSubChannelList::Find(int id) const {
  return FindFirst([&](const CSubChannelEntry& e) { return e.m_nId == id; });
}

CSubChannelEntry* CSubChannelList::Add(int id) {
  return AppendNew([&](CSubChannelEntry& e) { e.m_nId = id; });
}

int CSubChannelList::AddFromSubchanDef(std::string_view line) {
  if (line.empty()) return 1;
  TextScanner scan(line);
  if (!scan.Literal("SUBCHAN DEF ")) return 1;
  // The width ends the number early: "SUBCHAN DEF 123" adds id 12.
  const auto id = scan.Decimal(2);
  if (!id) return 1;
  Add(*id);
  return 0;
}

}  // namespace vyd::figencoding
