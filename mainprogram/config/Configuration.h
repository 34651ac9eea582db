#pragma once
// One multiplex configuration as the main program holds it: its name, streams, label
// lines, MCI block and FIG files, the service-provider profile it belongs to with the
// limits that profile grants, and the two id words of the name prefix under which it is
// stored at the ensemble provider's multiplexer ("%02x%1x%s" of configuration id, profile
// id and name). The configuration document keeps several (CURRENT, NEXT, WORK, the shown
// one) and copies them into each other by value.
#include <cstdint>
#include <string>
#include <vector>

#include "mainprogram/config/FIGFileData.h"
#include "mainprogram/config/MCIData.h"
#include "mainprogram/config/ProfileDatabase.h"
#include "mainprogram/config/StreamData.h"

namespace vyd::mainprogram {

class CSchedulerData;

inline constexpr uint16_t kNoId = 0xFFFF;

class CConfiguration {
 public:
  std::string& GetName() { return m_Name; }
  const std::string& GetName() const { return m_Name; }
  void SetName(const std::string& name) { m_Name = name; }
  std::string& GetProfileName() { return m_ProfileName; }
  const std::string& GetProfileName() const { return m_ProfileName; }
  void SetProfileName(const std::string& name) { m_ProfileName = name; }
  CStreamList& GetStreamList() { return m_Streams; }
  const CStreamList& GetStreamList() const { return m_Streams; }
  CLabelList& GetLabelList() { return m_Labels; }
  const CLabelList& GetLabelList() const { return m_Labels; }
  CMCIData& GetMCIData() { return m_Mci; }
  const CMCIData& GetMCIData() const { return m_Mci; }
  CFIGFileList& GetFigFileList() { return m_FigFiles; }
  const CFIGFileList& GetFigFileList() const { return m_FigFiles; }

  int32_t GetMaxSubStreams() const { return m_MaxSubStreams; }
  int32_t GetSubBpsMax() const { return m_SubBpsMax; }
  int32_t GetMaxFigStreams() const { return m_MaxFigStreams; }
  int32_t GetFigBpsMax() const { return m_FigBpsMax; }
  int32_t GetFigBpsAve() const { return m_FigBpsAve; }
  int32_t GetFicCapacity() const { return m_FicCapacity; }
  void SetFicCapacity(int32_t capacity) { m_FicCapacity = capacity; }
  uint16_t GetProfileId() const { return m_ProfileId; }
  void SetProfileId(uint16_t id) { m_ProfileId = id; }
  uint16_t GetId() const { return m_Id; }
  void SetId(uint16_t id) { m_Id = id; }
  bool IsFromSchedule() const { return m_FromSchedule != 0; }
  void SetFromSchedule(bool on) { m_FromSchedule = on ? 1 : 0; }
  bool IsEndOfBroadcast() const;

  // Id and profile id from the prefix of a stored name; 0xFFFF for a part that is not
  // hexadecimal, and for both when the name has 3 characters or less.
  void SetIdsFromName(const std::string& prefixedName);
  // "%02x%1x%s" of the ids and the name; the End Of Broadcast configuration keeps its name.
  std::string GetIdName() const;

  // Fills the six limits from the profile named ProfileName; FALSE without a database or
  // when a query fails (limits read before the failure keep their new values).
  bool LoadProfileLimits(IKestrin* database);
  // The limits that LoadProfileLimits reads, taken from another configuration.
  void TakeProfileLimits(const CConfiguration& from) {
    m_MaxSubStreams = (m_MaxSubStreams & ~0xFF) | (from.m_MaxSubStreams & 0xFF);
    m_SubBpsMax = from.m_SubBpsMax;
    m_MaxFigStreams = (m_MaxFigStreams & ~0xFF) | (from.m_MaxFigStreams & 0xFF);
    m_FigBpsMax = from.m_FigBpsMax;
    m_FigBpsAve = from.m_FigBpsAve;
    m_FicCapacity = from.m_FicCapacity;
  }
  // The profile's SPP text block; "?" when the database has no such profile, "NULL" when
  // there is no database.
  std::string GetProfileBlock(IKestrin* database) const;

  // The FIG file names in list order (only the selected ones with the flag), without the
  // names of the exclusion list (compared without regard to case).
  void GetFigFileNames(std::vector<std::string>& names, bool selectedOnly,
                       const std::vector<std::string>* exclude = nullptr) const;
  // The first FIG file of that name (blanks around both names ignored, no regard to case;
  // the stored names it looks at lose their blanks); nullptr when none.
  CFIGFileData* FindFigFile(const std::string& name);
  // Gives the FIG file of the old name the new one (made valid), and the label lines that
  // pointed at it; FALSE when another FIG file has the new name or none has the old one.
  bool RenameFigFile(const std::string& oldName, const std::string& newName);
  // Renames the configuration and the FIG file that bore its old name.
  bool Rename(const std::string& newName);
  // The rate in kbit/s that the stream with the id could have on the STI output line.
  int GetRemainingCapacity(uint32_t streamId, int usedSlots, int controlFileLength) const;
  // Selects exactly the FIG files that the item names.
  void ActivateFigFilesOf(const CSchedulerData& item);

 private:
  std::string m_Name;
  CStreamList m_Streams;
  CLabelList m_Labels;
  CMCIData m_Mci;
  CFIGFileList m_FigFiles;
  std::string m_ProfileName;
  int32_t m_MaxSubStreams = 0;
  int32_t m_SubBpsMax = 0;
  int32_t m_MaxFigStreams = 0;
  int32_t m_FigBpsMax = 0;
  int32_t m_FigBpsAve = 0;
  int32_t m_FicCapacity = 0;
  uint16_t m_ProfileId = kNoId;
  uint16_t m_Id = kNoId;
  int32_t m_FromSchedule = 0;
};

}  // namespace vyd::mainprogram
