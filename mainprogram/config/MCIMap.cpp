/*
 * Stores which FIG files each multiplex configuration uses and compares that with the files of a
 * new one. AddWithFigFiles records the prefixed names, and FindMatching later builds the names
 * again from the prefix of the configuration's name to compare them without regard to case. Read
 * and Write must keep the same field order.
 */
#include "mainprogram/config/MCIMap.h"

#include "mainprogram/config/CfgIdMng.h"

namespace vyd::mainprogram {

CMCIMapEntry CMCIMapEntry::Read(platform::ArchiveReader& in) {
  ReadEntryVersion(in);
  CMCIMapEntry e;
  e.Spare = in.ReadString();
  e.Name = in.ReadString();
  e.ActivationTime = ReadActivationTime(in);
  e.FigFileNames = in.ReadStringList();
  return e;
}

void CMCIMapEntry::Write(platform::ArchiveWriter& out) const {
  out.WriteI32(kMapFileVersion);
  out.WriteString(Spare);
  out.WriteString(Name);
  WriteActivationTime(out, ActivationTime);
  out.WriteStringList(FigFileNames);
}

bool CMCIMap::AddWithFigFiles(const std::string& name, const CFIGFileList& figFiles, const std::string& profileName,
                              CfgIdMng& ids) {
  if (IsFull()) return false;
  CMCIMapEntry e;
  e.Name = name;
  // The id manager is asked with the configuration's plain name, so the prefix has to come off
  // first.
  const std::string configName = CfgIdMng::StripIdPrefix(name);
  for (const CFIGFileData& fig : figFiles)
    e.FigFileNames.push_back(ids.MakeIdNameOrUnknown(configName, fig.GetName(), profileName, true));
  return Append(std::move(e));
}

bool CMCIMap::FindMatching(const std::string& name, const CFIGFileList& figFiles, int& differs,
                           const std::string& /*profileName*/, CfgIdMng& /*ids*/) const {
  differs = 1;
  const CMCIMapEntry* e = Find(name);
  if (!e) return false;
  // A different number of files settles it: the entry exists, so the result is true, but differs
  // stays 1.
  if (e->FigFileNames.size() != figFiles.size()) return true;
  differs = 0;
  uint16_t id = 0, profileId = 0;
  CfgIdMng::ParseIdPrefix(name, id, profileId);
  std::vector<std::string> built;
  // A name that cannot be built becomes an empty string, which the search below skips, so it
  // matches no stored name.
  for (const CFIGFileData& fig : figFiles) built.push_back(CfgIdMng::BuildIdName(id, fig.GetName(), profileId).value_or(""));
  for (const std::string& stored : e->FigFileNames) {
    if (std::none_of(built.begin(), built.end(),
                     [&](const std::string& b) { return !b.empty() && EqualsNoCase(b, stored); })) {
      differs = 1;
      break;
    }
  }
  return true;
}

bool CMCIMap::HasName(const std::string& name, std::string& oldest) const {
  std::vector<CMCIMapEntry> others;
  for (const CMCIMapEntry& e : m_Entries)
    if (!EqualsNoCase(e.Name, name)) others.push_back(e);
  // Oldest is dereferenced below and needs at least one entry. Without another name the caller's
  // text stays untouched.
  if (others.empty()) return false;
  oldest = Oldest(others.begin(), others.end())->Name;
  return true;
}

}  // namespace vyd::mainprogram
