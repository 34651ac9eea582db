#pragma once
// What the main view's commands (CMavrokView, MavrokViewCommands.cpp) need besides the
// display's IUiDocument: the document operations behind the commands, the sheets and
// dialogs they open, and the rules that need no window (the command states, the edit
// change mask, the stream sorts, the reconfiguration times and the countdown text).
//
// The stream sheet (CPSStreamCfg) and the scheduler item sheet (CPSSchedulerCfg) are
// reached through IViewSheets: the program gives its sheets, tests a fake. Times come from
// the clock given (the process's clock when none).
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "mainprogram/config/CodecData.h"
#include "mainprogram/config/Configuration.h"
#include "mainprogram/config/SchedulerData.h"
#include "mainprogram/config/StreamData.h"

namespace vyd::mainprogram {

// The view's commands and window messages besides its buttons' ids (MavrokView.h).
inline constexpr int kCmdExpressReconfig = 33174;
inline constexpr int kCmdUpdateCancelStatus = 33173;
inline constexpr int kCmdSelectProfile = 33178;
inline constexpr int kCmdRefreshAll = 33166;
inline constexpr int kCmdDeviceNotification = 32786;
inline constexpr unsigned kMsgSetRequestPending = 0x0400 + 19;  // WM_USER + 19
inline constexpr int kNotifyDoubleClick = -3;                     // NM_DBLCLK

// The document operations of the view's commands.
class IViewCommandDocument {
 public:
  virtual ~IViewCommandDocument() = default;
  // The shown configuration back into its source (the views refreshed with the flag).
  virtual void StoreShownConfig(bool updateViews) = 0;
  virtual void ReloadShownStreams() = 0;
  // The view mode (4: the shown configuration becomes WORK).
  virtual void SetViewMode(int mode) = 0;
  // The shown configuration's stream list: add (refreshes, marks modified), remove and
  // replace at a position.
  virtual void AddShownStream(const CStreamData& stream) = 0;
  virtual void RemoveShownStream(int position) = 0;
  virtual void ReplaceShownStream(int position, const CStreamData& stream) = 0;
  // Command 3 (AUTOMODIFY) with mode 1 STREAM, 2 CONFIGNAME, 3 SPP, 4 DELSTREAM.
  virtual void SendShownConfigCommand(int command, int mode) = 0;
  virtual bool CanStartReconfiguration() = 0;
  // Saves the shown configuration under the file name (its name with ".MKC"); FALSE when
  // the file was not written.
  virtual bool SaveShownConfigFile(const std::string& fileName) = 0;
  virtual void TryReconfigurationAt(CSchedulerData& item, bool modified) = 0;
  virtual void OnViewNextConfig() = 0;
  // Scheduler/MinMciTime and Scheduler/MaxMciTime with the caller's default.
  virtual int GetSchedulerSetting(const std::string& key, int defaultValue) = 0;
  // The first device's codec table, to mark encoder entries (un)assigned.
  virtual CCodecTable& GetCodecTableForUpdate() = 0;
  // The per-type stream counters (types 0 to 8), up or down by one.
  virtual void CountStreamType(int type, int delta) = 0;
  // The device and line settings of the STI input warning.
  virtual bool IsOffline() = 0;
  virtual bool HasLsdHsdInputOption() = 0;
  virtual bool IsHsdInputOn() = 0;
  virtual bool IsLsdInputOn() = 0;
  virtual std::vector<std::string> GetProfileNames() = 0;
  virtual void UpdateViews(int hint) = 0;
  // Renames the shown configuration (its FIG files named after it follow).
  virtual void RenameShownConfig(const std::string& name) = 0;
  // The FIG file commands of the view's buttons.
  virtual void CreateFigFile(const std::string& name, bool notWork, const CFIGFileData* record) = 0;
  virtual void ActivateFigFile(const CFIGFileData& record) = 0;
  virtual void DeactivateFigFile(const CFIGFileData& record) = 0;
  virtual void RenameFigFile(const CFIGFileData& record) = 0;
  virtual void RemoveFigFileFromWorkConfig(const CFIGFileData& record) = 0;
  // The timers' and notifications' work.
  virtual void StartReconfiguration() = 0;
  virtual void RequestCounter(int mode) = 0;
  virtual void SetRequestPending(uint64_t value) = 0;
  virtual void ReceiveDeviceMessages() = 0;
};

// The sheets and dialogs the commands open.
class IViewSheets {
 public:
  virtual ~IViewSheets() = default;
  struct StreamSheet {
    std::string title = "Stream Configuration";
    bool edit = false;  // edit mode (OK) or wizard (Finish)
    int startPage = 0;
    CConfiguration configuration;
    CCodecTable codecs{};
    CStreamData stream;  // the stream edited
    std::string warning; // the STI input warning (empty: none)
  };
  // The stream read back after Finish or OK; nothing after Cancel.
  virtual std::optional<CStreamData> RunStreamSheet(const StreamSheet& sheet) = 0;
  struct SchedulerSheet {
    std::string title;
    std::vector<int> removedPages;  // removed by index, in this order
    std::string configName;
    std::string profileName;
    std::time_t proposed = 0;
    bool reconfigurationMode = true;
    int ficCapacity = 0;
    // The sheet ends on the FIG page (Express Reconfiguration).
    bool figPageLast = false;
  };
  struct SchedulerChoice {
    int hour = 0, minute = 0, second = 0;
    std::string itemName;
    std::vector<std::string> figFiles;
  };
  // After Finish (12325); nothing after Cancel.
  virtual std::optional<SchedulerChoice> RunSchedulerSheet(const SchedulerSheet& sheet) = 0;
  // Dialog 229 on the profiles; the chosen name after OK.
  virtual std::optional<std::string> SelectProfile(const std::vector<std::string>& profiles,
                                                   const std::string& currentProfile, const std::string& preset) = 0;
  // Dialog 217 with the item word; the entered name after OK.
  virtual std::optional<std::string> AskName(const std::string& item) = 0;
  // The box of string 7019 "Reconfiguring in a different profile!" with " OK ".
  virtual void ShowOtherProfileBox() = 0;
};

// The strings of the view's messages.
inline constexpr int IDS_COPY_TO_WORK = 32815;
inline constexpr int IDS_DELETE_STREAM = 7002;
inline constexpr int IDS_BACKCHANNEL_PROBLEM = 32834;
inline constexpr int IDS_ENTER_CONFIG_NAME = 32818;
inline constexpr int IDS_DEFINE_MCI_FIRST = 32811;
inline constexpr int IDS_END_OF_BROADCAST = 7009;
inline constexpr int IDS_NAME_CURRENT = 7035;
inline constexpr const char* kMsgCopyToWork =
    "You can only modify configurations in the mode <Work Config>.\nDo you want to copy the configuration to <Work "
    "Config> ?";
inline constexpr const char* kMsgDeleteStream =
    "If you delete this stream, all references of this stream in the\nMCI configuration will be deleted too! "
    "\n\nDelete stream ?";
inline constexpr const char* kMsgBackchannelProblem =
    "There is a problem with the controlfile backchannel! No reconfiguration possible!";
inline constexpr const char* kMsgEnterConfigName = "You have to enter a configname first!";
inline constexpr const char* kMsgCannotSaveConfig =  // 32782
    "It was not possible to create the file for saving the configuration!";
inline constexpr const char* kMsgDefineMciFirst =
    "To activate a configuration you have to define the MCI with the Vydora first.";
inline constexpr const char* kMsgEndOfBroadcast =
    "The \"End Of Broadcast\" function will delete\nall of your Services in the Ensemble.\n\nDo you really want to "
    "delete the Services from the Ensemble ?";
inline constexpr const char* kMsgNameCurrent =
    "It is not allowed to save a configuration with the name CURRENT !\nPlease choose a different name.";
inline constexpr const char* kLogCancelRequest = "Request cancel of pending reconfiguration (2)";
inline constexpr const char* kCountdownFormat = "Next Reconfig :\n          %s\nSeconds Left : %d";

// The state words a command's enabling reads.
struct ViewCommandState {
  int viewMode = 1;
  bool hasName = false;
  bool mciEmpty = true;
  bool busy = false;
  bool backChannelOff = false;
  bool commandHandlerConnected = false;
  bool streamDeleteAllowed = false;
  bool figInfoAllowed = false;
  bool modified = false;
};
// Enabled or not; nothing for a command the view does not rule.
std::optional<bool> ViewCommandEnabled(int id, const ViewCommandState& state);

// The 16-bit change mask of an edited stream, and whether anything that makes the view
// modified changed.
struct StreamEdit {
  uint16_t mask = 0;
  bool modified = false;
};
StreamEdit CompareStreams(const CStreamData& before, const CStreamData& after);

// The stable sorts 1034 (name ascending), 1035 (type ascending), 1036 (rate ascending),
// 1037 (coding mode descending): passes swapping neighbours until one swaps nothing.
// FALSE for another id.
bool SortStreams(CStreamList& streams, int id);

// The page a double click opens by the column (0 name, 1 type, 2 rate, 3 coding mode):
// Type 0, Stream Rate 3, Coding Mode 2, any other 1.
int EditPageOfColumn(int column);

// The STI input warning of the stream sheet ("" when offline).
std::string StreamInputWarning(bool offline, bool option, bool hsd, bool lsd);

// The date (month 1-12, day) of a local time, and the start of the item on that date; when
// it lies before the proposed time, the date moves one day later.
void PlaceItemOnDate(CSchedulerData& item, std::time_t proposed, bool oneDayRule);

// The countdown text of static 1236.
std::string FormatCountdown(std::time_t start, std::time_t now);

}  // namespace vyd::mainprogram
