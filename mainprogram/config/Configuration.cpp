/*
 * Works on one multiplex configuration: its id prefix, the limits of its profile, its FIG files
 * and the room left on the output line. FIG files, label lines and schedule items refer to each
 * other by name without regard to case, so a FIG file is renamed through RenameFigFile, which
 * takes the labels along. The profile methods look up m_ProfileName, which must be set before
 * them.
 */
#include "mainprogram/config/Configuration.h"

#include <algorithm>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/config/Names.h"
#include "mainprogram/config/SchedulerData.h"

namespace vyd::mainprogram {

// An exact comparison: unlike FIG file names, upper and lower case count here.
bool CConfiguration::IsEndOfBroadcast() const { return m_Name == kEndOfBroadcastName; }

void CConfiguration::SetIdsFromName(const std::string& prefixedName) {
  if (prefixedName.size() <= 3) {
    m_Id = kNoId;
    m_ProfileId = kNoId;
    return;
  }
  // "01aNews" gives id 1 and profile id 10. The parts are judged separately, so one can be kNoId
  // while the other is valid. m_Name is not touched.
  auto id = ScanWholeHexField(std::string_view(prefixedName).substr(0, 2));
  auto profileId = ScanWholeHexField(std::string_view(prefixedName).substr(2, 1));
  m_Id = id ? static_cast<uint16_t>(*id) : kNoId;
  m_ProfileId = profileId ? static_cast<uint16_t>(*profileId) : kNoId;
}

std::string CConfiguration::GetIdName() const {
  if (IsEndOfBroadcast()) return m_Name;
  // The widths are minimums: an id above 0xFF or a profile id above 0xF makes the prefix longer
  // than the three characters that SetIdsFromName reads back.
  return vyd::Format("%02x%1x%s", static_cast<unsigned>(m_Id), static_cast<unsigned>(m_ProfileId), m_Name.c_str());
}

bool CConfiguration::LoadProfileLimits(IKestrin* database) {
  if (!database) return false;
  std::shared_ptr<IUnknown> object;
  if (platform::FAILED(database->Get_Profile(m_ProfileName, IID_IProviderStreamLimits, &object)) || !object)
    return false;
  std::shared_ptr<IProviderStreamLimits> limits;
  std::shared_ptr<IProviderCapacity> capacity;
  // Both interfaces are fetched before the first limit is written, so a profile lacking one of
  // them changes nothing.
  if (platform::FAILED(component::Query(object, &limits)) || !limits) return false;
  if (platform::FAILED(component::Query(object, &capacity)) || !capacity) return false;

  uint8_t count = 0;
  uint32_t bpsMax = 0, bpsAve = 0;
  if (platform::FAILED(limits->Get_SubChannelLimit(&count, &bpsMax))) return false;
  // Only the low byte takes the count: 0x0105 with a count of 3 becomes 0x0103. TakeProfileLimits
  // keeps the upper bits in the same way.
  m_MaxSubStreams = (m_MaxSubStreams & ~0xFF) | count;
  m_SubBpsMax = static_cast<int32_t>(bpsMax);
  count = 0;
  bpsMax = 0;
  if (platform::FAILED(limits->Get_FIGLimits(&count, &bpsMax, &bpsAve))) return false;
  m_MaxFigStreams = (m_MaxFigStreams & ~0xFF) | count;
  m_FigBpsMax = static_cast<int32_t>(bpsMax);
  m_FigBpsAve = static_cast<int32_t>(bpsAve);
  int32_t fic = 0;
  if (platform::FAILED(capacity->get_FIC(&fic))) return false;
  m_FicCapacity = fic;
  return true;
}

std::string CConfiguration::GetProfileBlock(IKestrin* database) const {
  if (!database) return "NULL";
  std::shared_ptr<IUnknown> object;
  if (platform::FAILED(database->Get_Profile(m_ProfileName, IID_IProviderProfile, &object)) || !object) return "?";
  std::shared_ptr<IProviderProfile> profile;
  if (platform::FAILED(component::Query(object, &profile)) || !profile) return "?";
  std::string text;
  if (platform::FAILED(profile->Get(&text))) return "?";
  return text;
}

void CConfiguration::GetFigFileNames(std::vector<std::string>& names, bool selectedOnly,
                                     const std::vector<std::string>* exclude) const {
  // Emptied before the exclusion list is read, so the two must not be the same vector.
  names.clear();
  for (const CFIGFileData& fig : m_FigFiles) {
    if (selectedOnly && !fig.BelongsToBroadcast()) continue;
    if (exclude && std::any_of(exclude->begin(), exclude->end(),
                               [&](const std::string& n) { return EqualsNoCase(n, fig.GetName()); }))
      continue;
    names.push_back(fig.GetName());
  }
}

CFIGFileData* CConfiguration::FindFigFile(const std::string& name) {
  const std::string_view wanted = Trim(name);
  for (CFIGFileData& fig : m_FigFiles) {
    const std::string trimmed(Trim(fig.GetName()));
    // The trimmed name is written back as the search passes, so entries behind the match keep
    // their blanks.
    if (trimmed != fig.GetName()) fig.SetName(trimmed);
    if (EqualsNoCase(trimmed, wanted)) return &fig;
  }
  return nullptr;
}

bool CConfiguration::RenameFigFile(const std::string& oldName, const std::string& newName) {
  const std::string valid = MakeValidNameOf(newName);
  // A FIG file without a name would not read back from the configuration file.
  if (valid.empty()) return false;
  for (const CFIGFileData& fig : m_FigFiles)
    if (EqualsNoCase(fig.GetName(), valid)) return false;
  auto it = std::find_if(m_FigFiles.begin(), m_FigFiles.end(),
                         [&](const CFIGFileData& fig) { return EqualsNoCase(fig.GetName(), oldName); });
  if (it == m_FigFiles.end()) return false;
  // The labels are changed while the FIG file still bears its old name, since that name is what
  // they are compared with.
  for (CLabelData& label : m_Labels) {
    std::string labelName;
    if (label.GetLabelName(labelName) && EqualsNoCase(labelName, it->GetName())) label.SetLabelName(valid);
  }
  it->SetName(valid);
  return true;
}

bool CConfiguration::Rename(const std::string& newName) {
  const std::string oldName = m_Name;
  m_Name = newName;
  // The result is ignored: the configuration keeps its new name even when no FIG file could be
  // renamed.
  RenameFigFile(oldName, newName);
  return true;
}

int CConfiguration::GetRemainingCapacity(uint32_t streamId, int usedSlots, int controlFileLength) const {
  double used = static_cast<double>(m_Streams.size()) * static_cast<double>(1.33334f);
  bool anyFig = false;
  for (const CStreamData& s : m_Streams) {
    // FIG streams count only with the fixed share per stream, plus a single 3.53333 however many
    // there are.
    if (s.GetType() == kStreamFig)
      anyFig = true;
    else
      used += static_cast<double>(s.GetRate() / 3);
  }
  used += static_cast<double>(controlFileLength) * static_cast<double>(0.33334f);
  used += static_cast<double>(9.33334f);
  if (anyFig) used += 3.53333;
  // With 2 slots, a control file length of 128 and one non-FIG stream of rate 192, used is 1.33334
  // + 64 + 42.66752 + 9.33334 = 117.3342, and 128 less that is cut to 10. An overbooked line gives
  // a negative number.
  int free = static_cast<int>(static_cast<double>(usedSlots) * 64.0 - used);
  // A non-FIG stream's own rate is part of used, so it is given back: 10 + 64 = 74 in the example
  // above. An unknown id adds nothing.
  for (const CStreamData& s : m_Streams) {
    if (s.GetId() == streamId) {
      free += static_cast<int>(s.GetRate() / 3);
      break;
    }
  }
  return free;
}

void CConfiguration::ActivateFigFilesOf(const CSchedulerData& item) {
  for (CFIGFileData& fig : m_FigFiles) {
    const bool named = std::any_of(item.GetFigFiles().begin(), item.GetFigFiles().end(),
                                   [&](const CFIGFileData& f) { return EqualsNoCase(f.GetName(), fig.GetName()); });
    // Also clears the selection of files not named, so an item without FIG files deselects the
    // whole list.
    fig.SetSelected(named);
  }
}

}  // namespace vyd::mainprogram
