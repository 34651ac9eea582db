/*
 * Turns component definition lines into list entries. ParseComponentLine reads kind and number,
 * for packet mode also SCId and packet address, and calls SetEntry only after all the words it
 * needs have been read, so a malformed line changes nothing. SetEntry relies on Find to decide
 * between appending and overwriting.
 */
#include "figencoding/model/ComponentList.h"

#include <string>

#include "figencoding/model/ConfDefWords.h"
#include "figencoding/model/TextScanner.h"

namespace vyd::figencoding {

CComponentEntry* CComponentList::Find(int kind, int number) const {
  return FindFirst([&](const CComponentEntry& e) {
    return e.m_nKind == kind && e.m_nNumber == number &&
           (kind != kComponentPacket || (e.m_nSCId == -1 && e.m_nPacketAddress == -1));
  });
}

CComponentEntry* CComponentList::SetEntry(int kind, int number, int scid, int packetAddress, int keep) {
  if (kind < 0 || kind > 3) return nullptr;
  auto set = [&](CComponentEntry& e) {
    e.m_nKind = kind;
    e.m_nNumber = number;
    e.m_nSCId = scid;
    e.m_nPacketAddress = packetAddress;
  };
  CComponentEntry* entry = Find(kind, number);
  if (!entry) return AppendNew(set);
  if (keep == 0) set(*entry);
  return entry;
}

int CComponentList::ParseComponentLine(std::string_view line) {
  if (line.empty()) return 1;
  ConfDefWords tokens(line);
  std::string type, token;
  if (!tokens.Skip() || !tokens.Take(type)) return 1;
  int kind = 0;
  // The first letter found decides, so a word holding both A and P counts as audio.
  // CDataLists::ParseConfDef tests A, S, P and F in the same order; change both together.
  if (type.find('A') != std::string::npos)
    kind = kComponentAudio;
  else if (type.find('S') != std::string::npos)
    kind = kComponentData;
  else if (type.find('P') != std::string::npos)
    kind = kComponentPacket;
  else if (type.find('F') != std::string::npos)
    kind = kComponentFidc;
  else if (type.find('E') != std::string::npos)
    return 0;
  else
    return 1;
  if (!tokens.Skip() || !tokens.Take(token)) return 1;
  const auto number = ScanDecimal(token);
  if (!number) return 1;
  int scid = -1, packetAddress = -1;
  if (kind == kComponentPacket) {
    if (!tokens.Skip() || !tokens.Skip() || !tokens.Skip() || !tokens.Take(token)) return 1;
    const auto id = ScanHex(token);
    if (!id) return 1;
    const std::string& rest = tokens.Rest();
    // The address may end the line with no blank behind it, where Take would fail; find then gives
    // npos and substr keeps the whole rest.
    const auto address = ScanHex(std::string_view(rest).substr(0, rest.find(' ')));
    if (!address) return 1;
    scid = static_cast<int>(*id);
    packetAddress = static_cast<int>(*address);
  }
  SetEntry(kind, *number, scid, packetAddress, 0);
  return 0;
}

}  // namespace vyd::figencoding
