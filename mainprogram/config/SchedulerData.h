#pragma once
// A scheduler item: a configuration of a profile, the FIG files to broadcast with it, and
// when to activate it (daily, weekly, once on a date, or as soon as possible).
//
// It computes its next start time and the moment it is due, writes and reads its line of
// the scheduler file (.SCL), reads and writes the scheduler texts exchanged with the
// outside program Ferrow (SCEDINF REC, RCONFIG DEF), reads trigger definitions
// ("profile|configuration FIG files"), and gives the lines with which the scheduler list
// shows it. Times are local times of the C library (TZ holds); "now" comes from the
// process's clock (platform/Clock.h), which a test may replace.
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mainprogram/config/BaseData.h"
#include "mainprogram/config/FIGFileData.h"

namespace vyd::mainprogram {

enum SchedulerState : int32_t {
  kStateRunning = 0,
  kStateScheduled = 1,
  kStatePending = 2,
  kStateNext = 3,
  kStateRunningAndNext = 4,
  kStateUnused = 5,
  kStateCancelRequested = 6,
  kStateCancelledByEP = 7,
  kStateCancelledBySP = 8,
  kStateNoAckFromEP = 9,
  // the reconfiguration gave up: its configuration file could not be read (the list shows
  // it; the engine treats it as pending)
  kStateConfigMissing = 10,
};

// The name of the End Of Broadcast configuration.
inline constexpr std::string_view kEndOfBroadcastName = "000EndOfBrdcst";

// One line of the scheduler list box and its item data (line within the item × 65536 +
// item index).
struct ListLine {
  std::string text;
  uint32_t itemData = 0;
  bool operator==(const ListLine&) const = default;
};
// The width of a text in the list box's font, in the units of the column widths.
using TextWidth = std::function<int(std::string_view)>;
// The column width limits of the scheduler list; 0 means no limit.
using ColumnWidths = std::array<int, 6>;

class CSchedulerData : public CBaseData {
 public:
  void SetTime(int hour, int minute, int second);
  void GetTime(int& hour, int& minute, int& second) const;
  // A negative value in either clears both; otherwise sets both and clears the weekday.
  void SetDate(int month, int day);
  void GetDate(int& month, int& day) const;
  // A weekday 1 (Sunday) to 7 (Saturday); a value of 0 or more clears the date.
  void SetWeekday(int weekday);
  int GetWeekday() const { return m_Weekday; }

  // 0 daily, 1 weekly, 2 once, -1 otherwise.
  int GetKind() const;
  bool IsDaily() const { return GetKind() == 0; }
  bool IsWeekly() const { return GetKind() == 1; }
  bool IsOnce() const { return GetKind() == 2; }

  // A running item that becomes next is "running and next" (4).
  void SetState(int32_t state);
  int32_t GetState() const { return m_State; }
  static std::string_view StateText(int32_t state);

  // The next start from the reference time (now when none is given). With the
  // time-of-day flag a daily or weekly item gives today's start even when it has passed.
  void GetNextStartTime(std::time_t* start, bool timeOfDay, const std::time_t* reference = nullptr) const;
  std::time_t GetNextStartTime(std::time_t reference, bool timeOfDay) const;
  // The span in seconds from the item's start to now (negative while the start lies
  // ahead); -1 while it has been handled and the next start has not come; keeps Triggered.
  int64_t CheckStart(std::time_t now, std::time_t reference);

  // "%H:%M:%S" of the start time of today (time-of-day flag).
  std::string GetStartTimeText() const;
  // "RCONFIG DEF %s %s;" of the configuration name (trimmed in place) and the start time.
  std::string FormatRconfigDef();
  // The item as a scheduler info record for Ferrow, without its terminating ';'.
  std::string FormatScedinfRec();
  std::string FormatFrameCount() const;
  int GetFrameCountHigh() const { return m_FrameCount / 250; }
  int GetFrameCountLow() const { return m_FrameCount % 250; }

  // The line of the scheduler file, and its reader.
  std::string FormatListLine();
  bool FillFromText(const std::string& line);
  // A scheduler info record from Ferrow without its "SCEDINF REC " head; the time is in
  // UTC. A date field 0 means "now + MinMciTime", accepted only with the allow-now flag.
  bool Parse(const std::string& text, bool allowNow);
  // "profile|configuration FIG files", the profile being optional.
  bool SetFromTriggerText(const std::string& text, const std::string& defaultProfile);

  // The lines with which the scheduler list shows the item: six columns of name, time,
  // date, weekday, first FIG file and kind (preview) or state, then one line per further
  // FIG file. A column wider than its limit is cut and ends in '~'.
  std::vector<ListLine> Draw(int index, const ColumnWidths& widths, bool preview, std::time_t reference,
                             const TextWidth& width) const;

  bool IsTriggered() const { return m_Triggered != 0; }
  void SetTriggered(bool on) { m_Triggered = on ? 1 : 0; }
  const std::string& GetItemName() const { return m_ItemName; }
  void SetItemName(const std::string& name) { m_ItemName = name; }
  bool IsEndOfBroadcast() const { return m_EndOfBroadcast != 0; }
  void SetEndOfBroadcast(bool on) { m_EndOfBroadcast = on ? 1 : 0; }
  int32_t GetReserved() const { return m_Reserved; }
  void SetReserved(int32_t v) { m_Reserved = v; }
  uint16_t GetFrameCount() const { return m_FrameCount; }
  void SetFrameCount(uint16_t count) { m_FrameCount = count; }
  const std::string& GetConfigName() const { return m_ConfigName; }
  void SetConfigName(const std::string& name) { m_ConfigName = name; }
  const std::string& GetProfileName() const { return m_ProfileName; }
  void SetProfileName(const std::string& name) { m_ProfileName = name; }
  bool GetUseStoredMci() const { return m_UseStoredMci != 0; }
  void SetUseStoredMci(bool on) { m_UseStoredMci = on ? 1 : 0; }
  bool IsCurrentFolder() const { return m_CurrentFolder != 0; }
  void SetCurrentFolder(bool on) { m_CurrentFolder = on ? 1 : 0; }
  bool IsAsap() const { return m_Asap != 0; }
  void SetAsap(bool on) { m_Asap = on ? 1 : 0; }
  uint16_t GetProfileId() const { return m_ProfileId; }
  void SetProfileId(uint16_t id) { m_ProfileId = id; }
  uint16_t GetId() const { return m_Id; }
  void SetId(uint16_t id) { m_Id = id; }
  CFIGFileList& GetFigFiles() { return m_FigFiles; }
  const CFIGFileList& GetFigFiles() const { return m_FigFiles; }

 private:
  std::time_t NextStart(bool timeOfDay, std::time_t reference) const;

  int32_t m_Triggered = 0;
  std::string m_ItemName;
  int32_t m_EndOfBroadcast = 0;
  int32_t m_Reserved = 0;
  uint16_t m_FrameCount = 0;
  int32_t m_State = kStatePending;
  int32_t m_Hour = -1;
  int32_t m_Minute = -1;
  int32_t m_Second = -1;
  int32_t m_Month = -1;
  int32_t m_Day = -1;
  int32_t m_Weekday = -1;
  std::string m_ConfigName;
  std::string m_ProfileName;
  int32_t m_UseStoredMci = 0;
  int32_t m_CurrentFolder = 0;
  int32_t m_Asap = 0;
  uint16_t m_ProfileId = 0xFFFF;
  uint16_t m_Id = 0xFFFF;
  CFIGFileList m_FigFiles;
};

}  // namespace vyd::mainprogram
