#pragma once
// The acts of the day's flows (station-check day, day-restart, day-faults): what an
// operator does in the station's windows through the remote driver
// (platform/ui/README-RemoteDriver.md), each act tried again until it is done, and the
// day's configuration with the controls it uses.
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/station-check/StationFiles.h"

namespace vyd::stationcheck {

// The day's configuration and its two audio streams, one on each encoder of the device.
inline constexpr const char* kDayConfig = "TwoRadios";
struct DayStream {
  const char* name;
  const char* service;
  int encoderLine;  // its encoder: the line of the encoder page, its slot in the reconfiguration telegram
};
inline constexpr DayStream kStreams[] = {{"Radio One", "Radio One", 0}, {"Radio Two", "Radio Two", 1}};

// The main program's menu commands and controls the day uses.
inline constexpr const char* kMain = "Mavrok";
inline constexpr const char* kEditor = "VYD_GUI";
inline constexpr const char* kNelo = "Nelo";
inline constexpr int kConfigNameEdit = 1394;  // "Configuration Name": the name
inline constexpr int kShownName = 1096;       // main view: the configuration's name
inline constexpr int kShownProfile = 1097;    // main view: its profile
inline constexpr int kStreamList = 1405;      // main view: the streams
inline constexpr int kFigList = 1295;         // main view: the FIG files
inline constexpr int kActivateFF = 1298;      // main view: Activate FF
inline constexpr int kWizNext = 12324;
// the scheduler sheet's activation times page: the start
inline constexpr int kStartHour = 1060;
inline constexpr int kStartMinute = 1061;
inline constexpr int kStartPicker = 1272;
inline constexpr int kStartSecond = 1062;
inline constexpr int kSheetFigList = 1295;  // the scheduler sheet's FIG files page
inline constexpr int kWizFinish = 12325;
// the stream wizard's pages
inline constexpr int kTypeAudio = 1016;
inline constexpr int kStreamName = 1095;
inline constexpr int kCodecList = 1073;
inline constexpr int kModeList = 1025;
inline constexpr int kSamplingList = 1026;
inline constexpr int kRateList = 1023;
inline constexpr int kRateKind = 1429;
// the configuration editor's work view
inline constexpr int kEdStreams = 1001;
inline constexpr int kEdComponents = 1002;
inline constexpr int kEdServices = 1003;
inline constexpr int kEdNewComponent = 1004;
inline constexpr int kEdInsert = 1005;
inline constexpr int kEdNewService = 1065;
inline constexpr int kEdChannels = 1000;
inline constexpr int kEdSetChannel = 1008;  // the channel panel's "Set"
inline constexpr int kEdChannelId = 1000;   // the channel panel's sub-channel id
inline constexpr int kEdForeground = 1024;  // the component sheet: "Foreground Sound"
inline constexpr int kEdLabel = 1091;       // the service sheet's label control
inline constexpr int kEdInsertService = 1090;  // the insert sheet: the service

// One act of a step: tried again until it gives true (what it waits for is not there yet)
// within the step's time; it throws when waiting cannot mend it.
struct Act {
  std::string what;
  std::function<bool(std::string& detail)> run;
};

// A step made of acts done one after the other, each once.
class Script {
 public:
  explicit Script(std::vector<Act> acts) : acts_(std::move(acts)) {}
  bool operator()(std::string& detail) {
    while (next_ < acts_.size()) {
      std::string why;
      if (!acts_[next_].run(why)) {
        detail = acts_[next_].what + (why.empty() ? "" : ": " + why);
        return false;
      }
      if (std::getenv("STATION_CHECK_TRACE")) std::printf("  done: %s\n", acts_[next_].what.c_str());
      ++next_;
    }
    detail = done_;
    return true;
  }
  std::string done_;

 private:
  std::vector<Act> acts_;
  size_t next_ = 0;
};

// What the day learns on its way.
struct DayState {
  int64_t dueStartUs = 0;  // the reconfiguration's start
  std::string profile;
};

// A control id as the driver's argument.
inline std::string Ids(int id) { return std::to_string(id); }

// One request; false with the answer's text when it was not done.
bool Do(const std::string& window, const std::string& target, const std::string& action,
        std::vector<std::string> args, std::string& detail);

// A read's text, or nothing with the reason in detail.
std::optional<std::string> Get(const std::string& window, const std::string& target, const std::string& action,
                               std::vector<std::string> args, std::string& detail);

// The title of the program's active modal window, or "" when none is open.
std::string ModalTitle(const std::string& window);

// An operator's action, done once. When it is still running (it opened a modal window, or
// it waits for a server), the next act comes only when a modal window is open or the
// program is idle again, as an operator waits for a busy program.
Act Action(const std::string& window, const std::string& target, const std::string& action,
           std::vector<std::string> args);

Act WaitModal(const std::string& window, const std::string& title);

Act WaitNoModal(const std::string& window);

Act WaitText(const std::string& window, const std::string& target, int id, const std::string& text);

std::vector<std::string> Rows(const std::string& text);

std::optional<double> SecondsSince(int64_t timeOfDayUs, int64_t launchUs);

int64_t LaunchUs();

// Whether the main window shows and takes input: visible and enabled, the splash gone.
// Whether the simulator has answered the conformity check's last question, the one for
// the CURRENT configuration, asked at or after the check's log line (seconds after the
// launch; the log has whole seconds).
bool ConformityCheckAnswered(int64_t launchUs, double checkSeconds);

// What the device has not yet taken of the requests for its encoders' settings (1B, 34,
// 50, 38 to each encoder the main program asks), or "" once it has taken them all.
std::string EncoderSettingsMissing();

bool MainWindowReady(std::string& detail);

// The editor names a stream as the main program wrote it: blanks become "_".
std::string EditorName(std::string name);

// The next wall-clock time (now or later) with that local time of day.
int64_t NextLocalTimeUs(int hour, int minute, int second);

// A label as the editor shows it: 16 characters, padded with blanks.
std::string Label16(std::string label);

// Until the tree shows at least that many top-level items with the text in them.
Act WaitRows(const std::string& window, int id, size_t rows, const std::string& text);

// The label control edits in place: the preset label goes (Delete at every character),
// then the label is typed.
Act TypeLabel(const std::string& window, const std::string& label);

// The questions a command asks: each box answered so, and its text noted; done when no
// box is open any more.
Act AnswerBoxes(const std::string& window, const std::string& answer);

// The shutdown as the operator does it: the main window closed, each question it asks
// answered Yes, until the main program has ended with "Mavrok stopped" (*closing is set
// from the close on: the main program may end).
Script Shutdown(bool* closing);

// The acts of Configuration/Reconfig through the sheet "Reconfiguration": the sheet
// opened, the day's FIG file chosen on its FIG files page, the start (the proposed one,
// or laterSeconds after it typed into the sheet's time picker) kept in state.dueStartUs,
// Finish, and no box after it.
std::vector<Act> ReconfigSheetActs(DayState& state, int laterSeconds);

// The copy of CURRENT.MKC that the day leaves for the restart (output/day-on-air.MKC).
std::filesystem::path OnAirBeforeRestartFile();

// Whether what was on the air (the content of a configuration file) is on the air again
// since the wall-clock time: given to the ensemble provider (the simulator's CONFDEF with
// the same MCI messages, its FIG file with the same records), requested and accepted
// (RCONFIG REQ and DEF), the FIG file selected (FIGFILE SEL), and the device's
// reconfiguration telegram (165) with both encoders; detail: the figures from the time
// ("since" names it) or what is missing.
bool OnAirAgain(const ConfigurationContent& before, int64_t sinceUs, const std::string& since, std::string& detail);

// Whether the maps on disk name the day's configuration and FIG file and the main program
// logged no stored name it could not make since the time.
bool MapsHoldTheDay(int64_t sinceUs, std::string& detail);

}  // namespace vyd::stationcheck
