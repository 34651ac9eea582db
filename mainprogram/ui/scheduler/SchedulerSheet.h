#pragma once
// The scheduler item sheet CPSSchedulerCfg: which configuration to put on air, which of
// its FIG files go with it, at what time and on which days. Its four pages, in this
// order:
//   CPPScheduleKonfiguration  dialog 153 "Configuration"      name, End Of Broadcast
//   CPPScheduleFIGFiles       dialog 174 "FIG Configuration"  the FIG files of the file
//   CPPScheduleZeiten         dialog 154 "Activation times"   start (and stop) time
//   CPPScheduleTage           dialog 155 "Activation types"   daily, weekly, once
// The sheet only collects values: the caller fills the pages' members before it runs,
// chooses wizard mode, removes pages and sets the reconfiguration modes, and reads the
// members afterwards (Finish gives ID_WIZFINISH, OK of the tabbed sheet IDOK).
//
// Uses: the scheduler window adds items with all four pages as a wizard and edits them
// as a tabbed sheet; the main view's Reconfiguration (FIG and times pages), Express
// Reconfiguration (FIG page only, m_bFigPageLast) and End Of Broadcast (times page only)
// and the TTL input settings (configuration and FIG pages, m_bFigPageLast) run it in
// wizard mode with the reconfiguration modes set.
//
// Configuration files are looked for as <program folder><profile>/<name>.MKC; a name
// that cannot be part of a file name (a path separator, "..") counts as a file that does
// not exist.
#include <QDateTime>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mainprogram/config/FIGFileData.h"
#include "mainprogram/ui/shell/ViewCommands.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"

class QDateTimeEdit;
class QListWidget;
class QTimer;

namespace vyd::platform {
class Clock;
}

namespace vyd::mainprogram {

class IProgramProfile;
class CPSSchedulerCfg;

inline constexpr int IDD_SCHEDULE_KONFIGURATION = 153;
inline constexpr int IDD_SCHEDULE_FIGFILES = 174;
inline constexpr int IDD_SCHEDULE_ZEITEN = 154;
inline constexpr int IDD_SCHEDULE_TAGE = 155;
inline constexpr int IDB_SCHEDULE_PAGE = 131;

enum ScheduleSheetControl : int {
  IDC_SCHED_CONFIG_NAME = 1102,
  IDC_SCHED_END_OF_BROADCAST = 1252,
  IDC_SCHED_BROWSE = 1110,
  IDC_SCHED_UNUSED_COMBO1 = 1065,
  IDC_SCHED_UNUSED_COMBO2 = 1107,
  IDC_SCHED_FIG_LIST = 1295,
  IDC_SCHED_FIG_SELECTED = 1317,
  IDC_SCHED_FIG_CAPACITY = 1316,
  IDC_SCHED_START_HOUR = 1060,
  IDC_SCHED_START_MINUTE = 1061,
  IDC_SCHED_START_SECOND = 1062,
  IDC_SCHED_STOP_HOUR = 1063,
  IDC_SCHED_STOP_MINUTE = 1054,
  IDC_SCHED_STOP_SECOND = 1064,
  IDC_SCHED_TIME_PICKER = 1272,
  IDC_SCHED_DAILY = 1056,
  IDC_SCHED_WEEKLY = 1057,
  IDC_SCHED_ONCE = 1058,
  IDC_SCHED_WEEKDAY = 1059,
  IDC_SCHED_DATE = 1098,
};

// Notification of the FIG list: a line's check changed.
inline constexpr int CLBN_CHKCHANGE = 40;
// Notification of the time picker: its time changed.
inline constexpr int DTN_DATETIMECHANGE = -759;

inline constexpr int IDS_ILLEGAL_DAY = 32793;
inline constexpr int IDS_ILLEGAL_MONTH = 32794;
inline constexpr int IDS_DATE_SEPARATOR = 32795;
inline constexpr int IDS_ENTER_WEEKDAY = 32796;
inline constexpr int IDS_CONFIG_MISSING = 32852;
inline constexpr const char* kMsgIllegalDay = "You entered an illegal day. The value must be between 1 and 31.\n";
inline constexpr const char* kMsgIllegalMonth = "You entered an illegal month. The value must be between 1 and 12 !";
inline constexpr const char* kMsgDateSeparator = "Day and month must be separated by an point!";
inline constexpr const char* kMsgEnterWeekday = "You have to enter a weekday !";
inline constexpr const char* kMsgConfigMissing =
    "The configuration %1 does not exist!\nMaybe it is in a different directory or \nyou did not create the MCI "
    "block with \nthe Vydora.";
inline constexpr const char* kConfigFilter = "Configs with MCI *.MKC|*.MKC||";

// The file a configuration name of a profile stands for: <program folder><profile>/<name>.MKC
// (the folder given, the program folder when empty); nothing when the profile or the name
// cannot be part of a path.
std::optional<std::string> ConfigFilePath(const std::string& profile, const std::string& name,
                                          const std::string& folder = {});

// ---- the configuration page
class CPPScheduleKonfiguration : public platform::PropertyPage {
 public:
  explicit CPPScheduleKonfiguration(CPSSchedulerCfg& sheet);

  const std::string& GetConfigName() const { return m_strConfigName; }
  void SetConfigName(const std::string& name) { m_strConfigName = name; }
  const std::string& GetProfileName() const { return m_strProfileName; }
  void SetProfileName(const std::string& name) { m_strProfileName = name; }
  // Cuts the name before its first '.', and opens the configuration file for reading.
  bool ConfigFileExists();

  bool OnSetActive() override;
  int OnWizardNext() override;
  bool OnApply() override;

  std::string m_strConfigName;
  std::string m_strProfileName;
  int m_bEndOfBroadcast = 0;
  // The program's file chooser of Browse: the chosen file's name as it lists it (none:
  // CFileOpenDlg on the profile's folder).
  std::function<std::optional<std::string>(const std::string& folder, const std::string& filter)> runFileChooser;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;

 private:
  void EnableName();
  void OnBrowse();
  CPSSchedulerCfg& m_sheet;
};

// ---- the FIG page
class CPPScheduleFIGFiles : public platform::PropertyPage {
 public:
  explicit CPPScheduleFIGFiles(CPSSchedulerCfg& sheet);

  void SetReconfigMode(bool on) { m_bReconfigMode = on; }
  bool IsReconfigMode() const { return m_bReconfigMode; }
  // Reads the FIG files of the configuration file; FALSE when it cannot be opened.
  bool LoadFigFiles();
  // Unchecks what goes beyond the FIC capacity; TRUE while fewer than the maximum are
  // checked.
  bool CheckSelection();
  void UpdateListState();

  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnWizardFinish() override;

  CFIGFileList m_figFiles;          // the FIG files of the configuration file
  CFIGFileList m_selectedFigFiles;  // the chosen ones
  int m_nMaxFigFiles = 0;
  int m_nFicCapacity = 0;
  std::string m_strSelected;  // 1317
  std::string m_strCapacity;  // 1316
  QListWidget* List() const { return m_list; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void Fill();
  void ReadBack();
  CPSSchedulerCfg& m_sheet;
  QListWidget* m_list = nullptr;
  bool m_bReconfigMode = false;
  bool m_bUpdating = false;
};

// ---- the times page
class CPPScheduleZeiten : public platform::PropertyPage {
 public:
  explicit CPPScheduleZeiten(CPSSchedulerCfg& sheet);
  ~CPPScheduleZeiten() override;

  void SetReconfigMode(bool on) { m_bReconfigMode = on; }
  bool IsReconfigMode() const { return m_bReconfigMode; }
  // Keeps the picked start at least the sheet's lead ahead of the present moment (a time
  // more than 59 minutes back stays).
  void KeepStartAfterLead();
  QDateTimeEdit* Picker() const { return m_picker; }

  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnWizardFinish() override;

  int m_nStartHour = 0, m_nStartMinute = 0, m_nStartSecond = 0;
  int m_nStopHour = 0, m_nStopMinute = 0, m_nStopSecond = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  QDateTime AtToday(int hour, int minute, int second) const;
  CPSSchedulerCfg& m_sheet;
  QDateTimeEdit* m_picker = nullptr;
  QTimer* m_timer = nullptr;
  bool m_bReconfigMode = false;
};

// ---- the days page
class CPPScheduleTage : public platform::PropertyPage {
 public:
  explicit CPPScheduleTage(CPSSchedulerCfg& sheet);

  // Combo index 0..5 (mondays..saturdays) give weekdays 2..7, index 6 (sundays) gives 1.
  int GetWeekday() const;
  void SetWeekday(int weekday);
  static int WeekdayOfIndex(int index);
  static int IndexOfWeekday(int weekday);

  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnWizardFinish() override;

  int m_nKind = 0;  // 0 daily, 1 weekly, 2 once
  int m_nWeekdayIndex = -1;
  std::string m_strDate;
  int m_nDay = 0;
  int m_nMonth = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;

 private:
  CPSSchedulerCfg& m_sheet;
};

// ---- the sheet
class CPSSchedulerCfg : public platform::PropertySheet {
 public:
  // The program settings (Scheduler/MinMciTime, MaxMciTime) and the clock: the
  // program's unless given.
  CPSSchedulerCfg(const std::string& caption, QWidget* parent, IProgramProfile* profile = nullptr,
                  platform::Clock* clock = nullptr);
  CPSSchedulerCfg(int captionId, QWidget* parent, IProgramProfile* profile = nullptr, platform::Clock* clock = nullptr);
  ~CPSSchedulerCfg() override;

  std::time_t Now() const;
  IProgramProfile& Profile() const { return m_profile; }
  // Where the configuration files' profile folders lie (the program folder unless set).
  std::string m_strFolder;

  CPPScheduleKonfiguration m_konfig;
  CPPScheduleFIGFiles m_figs;
  CPPScheduleZeiten m_zeiten;
  CPPScheduleTage m_tage;
  // "MinMciTime" (default 60 s) + 5 s.
  std::time_t m_tsLead = 65;
  bool m_bFigPageLast = false;

 private:
  IProgramProfile& m_profile;
  platform::Clock* m_clock;
};

// The main view's and the TTL input's runs of the sheet. The view passes what it knows;
// the FIG file map's capacity comes from the caller of this function.
struct SchedulerSheetRun {
  std::string title;
  std::vector<int> removedPages;
  std::string configName;
  std::string profileName;
  std::time_t proposed = 0;
  bool reconfigurationMode = true;
  bool figPageLast = false;
  int maxFigFiles = 0;
  int ficCapacity = 0;
};
struct SchedulerSheetResult {
  int hour = 0, minute = 0, second = 0;
  std::string configName;
  std::string profileName;
  bool endOfBroadcast = false;
  std::vector<std::string> figFiles;
};
// Runs the sheet in wizard mode; the values after Finish, nothing after Cancel. runModal
// (when given) runs the prepared sheet in place of DoModal and returns its result (tests
// drive it from there).
std::optional<SchedulerSheetResult> RunSchedulerSheetWizard(const SchedulerSheetRun& run, QWidget* parent,
                                                            std::function<int(CPSSchedulerCfg&)> runModal = {},
                                                            IProgramProfile* profile = nullptr,
                                                            platform::Clock* clock = nullptr);

// The main view's run of the sheet (CProgramViewSheets' scheduler sheet runner): the view's
// request with the FIG file map's capacity (maxFigFiles, asked at each run).
std::function<std::optional<IViewSheets::SchedulerChoice>(const IViewSheets::SchedulerSheet&)>
MakeViewSchedulerSheetRunner(std::function<int()> maxFigFiles, QWidget* parent);

}  // namespace vyd::mainprogram
