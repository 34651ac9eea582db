// station-check day-faults and day-faults-start: the operator's day when things go wrong,
// on the station that the day and its restart left (TwoRadios on the air).
//
// day-faults, on the running station: a reconfiguration is stored at the ensemble provider
// and waits for its request when the simulator ends as a crash ends it; the operator is
// told that the STI-C link is lost, the item shows that its request failed, and the maps
// give up what the ensemble provider never answered; the simulator started again, the link
// comes back and CURRENT is on the air again. Then the STI controller (pavonel) ends: the
// next request brings it back with the link. The day ends with the shutdown.
//
// day-faults-start, after station-test has damaged IDMAP.BIN, cut CURRENT.MKC short and
// named a COM port that does not exist: the start-up says which port it cannot open and
// the operator chooses the emulator's in the port dialog; the damaged files are kept aside
// and said; the station comes up and talks to the device and the ensemble provider.
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/DriveRequest.h"
#include "platform/winmsg/Window.h"
#include "tools/station-check/DayActs.h"
#include "tools/station-check/DayFlow.h"
#include "tools/station-check/StationFiles.h"
#include "tools/station-check/StationProcesses.h"
#include "tools/station-check/StationSteps.h"

namespace vyd::stationcheck {
namespace {

namespace fs = std::filesystem;
using platform::drive::Answer;
using platform::drive::Drive;
using platform::drive::Request;

constexpr const char* kScheduler = "Korva Scheduler";
constexpr int kSchedulerList = 1047;
constexpr const char* kErrorWindow = "title:Error";
constexpr int kErrorList = 1312;
constexpr int kRequestCounter = 33187;  // the view's counter request, as its timer sends it
// the sheet's start a minute after the one proposed: the store comes at once, the request
// (two minutes before the start) a minute later
constexpr int kLaterSeconds = 60;

// The texts the main program tells the operator (its own words).
constexpr const char* kLinkLost = "The STI-C link to the Ensemble Provider is lost";
constexpr const char* kLinkBack = "The STI-C link to the Ensemble Provider is up again";
constexpr const char* kReconfigurationFailed = "failed: the STI-C link to the Ensemble Provider was lost";

std::string Seconds(int64_t us) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(us) / 1e6);
  return text;
}

bool PostCommand(const char* title, int command) {
  const platform::WindowHandle w = platform::FindWindow(title);
  return w && platform::PostMessage(w, platform::WM_COMMAND, static_cast<platform::WPARAM>(command));
}

// The first log line since the time that holds the text; its time of day, or -1.
int64_t LoggedSince(const std::string& text, int64_t sinceUs) {
  for (const LogLine& l : LogLines())
    if (l.text.find(text) != std::string::npos && AtOrAfter(l.timeOfDayUs, sinceUs, 1000000)) return l.timeOfDayUs;
  return -1;
}

// The error list's lines (the window "Error" of the main program), or nothing.
std::optional<std::string> ErrorList(std::string& detail) {
  return Get(kMain, kErrorWindow, "lines", {Ids(kErrorList)}, detail);
}

// The Reconfig of the CURRENT view through the sheet "Reconfiguration", the day's FIG
// file chosen, the start the given seconds after the proposed one.
Script ReconfigureCurrent(DayState& state, int laterSeconds) {
  std::vector<Act> acts{Action(kMain, "self", "menu", {"View/Current Config"}),
                        WaitText(kMain, "self", kShownName, kDayConfig)};
  for (Act& act : ReconfigSheetActs(state, laterSeconds)) acts.push_back(std::move(act));
  Script s(std::move(acts));
  s.done_ = "scheduled";
  return s;
}

// Whether the day's configuration went to the simulator (stored, its FIG file too) since
// the time; its stored name, or nothing.
std::optional<std::string> StoredSince(int64_t sinceUs) {
  const SimulatorLog sim = ReadSimulatorLog();
  const std::vector<std::string> block = sim.StoredConfigurationSince(kDayConfig, sinceUs);
  if (block.empty() || sim.StoredFigFileSince(kDayConfig, sinceUs).empty()) return std::nullopt;
  return FirstWordAfter(block.front(), "CONFDEF DEF ");
}

// The scheduler window's line of the day's configuration that holds the text.
bool SchedulerShows(const std::string& text, std::string& detail) {
  const auto lines = Get(kScheduler, "self", "lines", {Ids(kSchedulerList)}, detail);
  if (!lines) return false;
  for (const std::string& l : Rows(*lines))
    if (l.find(kDayConfig) != std::string::npos && l.find(text) != std::string::npos) return true;
  detail = "the scheduler list shows: " + *lines;
  return false;
}

// What the faults learn on their way.
struct Faults {
  DayState reconfiguration;
  int64_t scheduledUs = 0;
  std::string storedName;
  ProcessImage simulator;
  pid_t simulatorBefore = 0, simulatorAfter = 0;
  int64_t killedUs = 0, toldUs = 0, failedUs = 0, restartedUs = 0, backUs = 0;
  pid_t controllerBefore = 0;
  int64_t controllerKilledUs = 0, askedUs = 0;
  int phase = 0;
};

}  // namespace

int RunDayFaults(const DayOptions& options) {
  StepNotes notes;
  std::vector<Step> steps;
  Faults f;
  const std::optional<fs::path> currentFile = FindInStation("current.mkc");
  const ConfigurationContent onAir = currentFile ? ReadConfigurationContent(*currentFile) : ConfigurationContent();

  // f1. the day's configuration reconfigured again, a minute later than proposed: stored
  //     at the ensemble provider at once, its request due a minute later
  Script reconfigure = ReconfigureCurrent(f.reconfiguration, kLaterSeconds);
  steps.push_back({1, "f1 a reconfiguration stored and waiting for its request", [&](std::string& detail) {
                     if (f.scheduledUs == 0) f.scheduledUs = WallClockUs();
                     if (!onAir.read || onAir.name != kDayConfig)
                       throw std::runtime_error(std::string("CURRENT is not ") + kDayConfig + " at the start");
                     if (!reconfigure(detail)) return false;
                     const std::optional<std::string> stored = StoredSince(f.scheduledUs);
                     if (!stored) return detail = "not stored at the simulator yet (CONFDEF and FIGFILE DEF)", false;
                     if (ReadSimulatorLog().GotSince("RCONFIG REQ", f.scheduledUs))
                       throw std::runtime_error("the request went out with the store; no reconfiguration waits");
                     f.storedName = *stored;
                     detail = "stored as " + f.storedName + ", due " + TimeOfDay(f.reconfiguration.dueStartUs);
                     return true;
                   }, 90});

  // f2. the simulator ends as a crash ends it; when the request goes out it finds no
  //     ensemble provider: the operator is told that the link is lost (the error list, the
  //     log; "Internal VYD error" never stands alone), within the acknowledgement time-outs
  //     after the request
  steps.push_back({2, "f2 the simulator killed: the operator told that the STI-C link is lost", [&](std::string& detail) {
                     std::string error;
                     if (f.phase == 0) {
                       f.simulatorBefore = StationProcess("tovaly", &error);
                       if (!f.simulatorBefore) return detail = error, false;
                       if (!ReadProcessImage(f.simulatorBefore, &f.simulator, &error)) return detail = error, false;
                       f.killedUs = WallClockUs();
                       if (!Kill(f.simulatorBefore, 10, &error)) throw std::runtime_error(error);
                       std::printf("  the simulator (pid %d) killed at %s\n", static_cast<int>(f.simulatorBefore),
                                   TimeOfDay(f.killedUs).c_str());
                       f.phase = 1;
                     }
                     if (LoggedSince(kLinkLost, f.killedUs) < 0)
                       return detail = "the log does not say yet that the link is lost", false;
                     if (f.toldUs == 0) f.toldUs = WallClockUs();
                     const auto errors = ErrorList(detail);
                     if (!errors) return false;
                     if (errors->find(kLinkLost) == std::string::npos)
                       return detail = "the error list does not show it: " + *errors, false;
                     for (const LogLine& l : LogLines())
                       if (AtOrAfter(l.timeOfDayUs, f.killedUs, 1000000) &&
                           l.text.find("Internal VYD error (1)!") != std::string::npos)
                         throw std::runtime_error("the main program logs \"" + l.text + "\" without its cause");
                     const int64_t requested = f.reconfiguration.dueStartUs - 119 * 1000000LL;
                     detail = "told " + Seconds(f.toldUs - f.killedUs) + " after the kill, " +
                              Seconds(f.toldUs - std::max(requested, f.killedUs)) + " after the request was due";
                     return true;
                   }, 240});

  // f3. the reconfiguration shows that it failed: the scheduler's item, the status bar's
  //     reason in the log, and the maps give up the names the ensemble provider never
  //     answered
  steps.push_back({3, "f3 the failed request shown, the unanswered names out of the maps", [&](std::string& detail) {
                     const int64_t failed = LoggedSince(kReconfigurationFailed, f.killedUs);
                     if (failed < 0) return detail = "the log does not say that the reconfiguration failed", false;
                     if (!SchedulerShows("no ack from EP!", detail)) return false;
                     if (LoggedSince("no longer name MCI " + f.storedName, f.killedUs) < 0)
                       return detail = "the maps still name " + f.storedName + " (no line of its removal)", false;
                     f.failedUs = WallClockUs();
                     detail = "the item \"no ack from EP!\"; " + f.storedName + " out of the maps";
                     return true;
                   }, 60});

  // f4. the simulator started again as the main program started it: the link comes back
  //     (the operator told), the check finds the new ensemble provider empty and CURRENT is
  //     on the air again
  steps.push_back({4, "f4 the simulator started again: the link back, CURRENT on the air again", [&](std::string& detail) {
                     std::string error;
                     if (f.phase == 1) {
                       f.restartedUs = WallClockUs();
                       f.simulatorAfter = StartDetached(f.simulator, OutputFolder() / "tovaly-again.txt", &error);
                       if (!f.simulatorAfter) throw std::runtime_error(error);
                       f.phase = 2;
                     }
                     if (!Running(f.simulatorAfter)) throw std::runtime_error("the new simulator has ended");
                     const int64_t back = LoggedSince(kLinkBack, f.restartedUs);
                     if (back < 0) return detail = "the log does not say yet that the link is up again", false;
                     if (f.backUs == 0) f.backUs = WallClockUs();
                     if (!OnAirAgain(onAir, f.restartedUs, "simulator's start", detail)) return false;
                     detail = "the link back " + Seconds(f.backUs - f.restartedUs) + " after the start; " + detail;
                     return true;
                   }, 240});

  // f5. the STI controller ends as a crash ends it between two requests; the next request
  //     starts it again, and the link comes back
  steps.push_back({5, "f5 pavonel killed: the next request brings the link back", [&](std::string& detail) {
                     std::string error;
                     if (f.phase == 2) {
                       f.controllerBefore = StationProcess("pavonel", &error);
                       if (!f.controllerBefore) return detail = error, false;
                       f.controllerKilledUs = WallClockUs();
                       if (!Kill(f.controllerBefore, 10, &error)) throw std::runtime_error(error);
                       if (!PostCommand(kMain, kRequestCounter)) return detail = "the main window took no command", false;
                       f.askedUs = WallClockUs();
                       f.phase = 3;
                     }
                     const std::vector<pid_t> now = StationProcesses("pavonel");
                     if (now.empty() || now.front() == f.controllerBefore) return detail = "no new pavonel yet", false;
                     const int64_t back = LoggedSince("ALARM 00083 : cleared", f.controllerKilledUs);
                     if (back < 0) return detail = "the link is not back yet (alarm 83)", false;
                     if (f.phase == 3) {
                       if (!PostCommand(kMain, kRequestCounter)) return detail = "the main window took no command", false;
                       f.askedUs = WallClockUs();
                       f.phase = 4;
                     }
                     const SimulatorLog sim = ReadSimulatorLog();
                     if (!sim.GotSince("COUNTER", f.askedUs) || !sim.SentSince("COUNTER DEF", f.askedUs))
                       return detail = "the request after the link came back is not answered", false;
                     detail = "pavonel " + std::to_string(f.controllerBefore) + " -> " + std::to_string(now.front()) +
                              "; the link back and the next request answered " +
                              Seconds(WallClockUs() - f.controllerKilledUs) + " after the kill";
                     return true;
                   }, 120});

  bool closing = false;
  Script shutdown = Shutdown(&closing);
  steps.push_back({6, "f6 shutdown", std::ref(shutdown), 60});
  return RunSteps(steps, options.lastStep, options.timeout, notes, [&] { return closing; }, options.goOn);
}

int RunDayFaultsStart(const DayOptions& options) {
  StepNotes notes;
  std::vector<Step> steps;
  int64_t launchUs = 0;
  // s1. the COM port that does not exist: the start-up says so, and the operator chooses
  //     the emulator's port (COM1) in the port dialog
  bool portChosen = false;
  steps.push_back({1, "s1 a COM port that does not exist: said, and the emulator's chosen", [&](std::string& detail) {
                     launchUs = LaunchUs();
                     if (launchUs == 0) return detail = "the main program has not been launched yet", false;
                     if (LoggedSince("cannot be opened", launchUs) < 0 && !portChosen)
                       return detail = "the log does not say yet which port cannot be opened", false;
                     const Answer box = Drive(kMain, Request{"modal", "box", {}}, 15000);
                     if (box.done) {
                       std::string text = box.text;
                       std::replace(text.begin(), text.end(), '\n', ' ');
                       std::printf("  the main program says: %s-> OK\n", text.c_str());
                       Do(kMain, "modal", "answer", {"OK"}, detail);
                       return detail = "a box answered", false;
                     }
                     const std::string shown = ModalTitle(kMain);
                     if (!shown.empty() && !portChosen) {
                       const auto controls = Get(kMain, "modal", "controls", {}, detail);
                       if (!controls) return false;
                       // the port dialog: its first port list gets COM1; before it, the notice
                       // of the port that is not free has only its OK
                       std::string portList;
                       for (const std::string& line : Rows(*controls)) {
                         const std::vector<std::string> c = platform::drive::Fields(line);
                         if (c.size() >= 2 && c[1].find("ComboBox") != std::string::npos) {
                           portList = c[0];
                           break;
                         }
                       }
                       if (portList.empty()) {
                         if (!Do(kMain, "modal", "button", {"OK"}, detail)) return false;
                         std::printf("  the notice \"%s\" answered: OK\n", shown.c_str());
                         return detail = "the notice answered", false;
                       }
                       if (!Do(kMain, "modal", "choosetext", {portList, "COM1"}, detail)) return false;
                       if (!Do(kMain, "modal", "button", {"OK"}, detail)) return false;
                       portChosen = true;
                       std::printf("  in \"%s\": COM1 chosen, OK\n", shown.c_str());
                       return detail = "the port chosen", false;
                     }
                     if (!MainWindowReady(detail)) return false;
                     const EmulatorRecord emulator = ReadEmulatorRecord();
                     bool up = false;
                     for (const EmulatorLine& l : emulator.lines)
                       up = up || (l.taken && l.data.rfind("6C A7 00", 0) == 0 && AtOrAfter(l.timeOfDayUs, launchUs));
                     if (!up) return detail = "the device has not been told the STI-C link is up since the start", false;
                     detail = std::string(portChosen ? "COM1 chosen in the port dialog" : "no port dialog") +
                              "; the device and the STI-C link up " + Seconds(WallClockUs() - launchUs) +
                              " after the launch";
                     return portChosen;
                   }, 120});
  // s2. the damaged files kept aside and said
  steps.push_back({2, "s2 the damaged IDMAP.BIN and CURRENT.MKC kept aside and said", [&](std::string& detail) {
                     std::string said;
                     for (const char* file : {"IDMAP.BIN", "CURRENT.MKC"}) {
                       if (!FindInStation(std::string(file) + ".damaged"))
                         return detail = std::string("no ") + file + ".damaged in the station folder", false;
                       if (LoggedSince(std::string(file) + " is damaged", launchUs) < 0)
                         return detail = std::string("the log does not say that ") + file + " is damaged", false;
                       said += (said.empty() ? "" : ", ") + std::string(file) + ".damaged";
                     }
                     const auto errors = ErrorList(detail);
                     if (!errors) return false;
                     if (errors->find("is damaged") == std::string::npos)
                       return detail = "the error list does not show it: " + *errors, false;
                     detail = "kept as " + said + ", in the log and the error list";
                     return true;
                   }, 30});
  // s3. the station works: the conformity check has run, a request is answered
  int64_t askedUs = 0;
  steps.push_back({3, "s3 the station comes up and answers", [&](std::string& detail) {
                     if (LoggedSince("Check system conformity", launchUs) < 0)
                       return detail = "no conformity check since the start", false;
                     if (askedUs == 0) {
                       if (!PostCommand(kMain, kRequestCounter)) return detail = "the main window took no command", false;
                       askedUs = WallClockUs();
                     }
                     const SimulatorLog sim = ReadSimulatorLog();
                     if (!sim.GotSince("COUNTER", askedUs) || !sim.SentSince("COUNTER DEF", askedUs))
                       return detail = "the request is not answered yet", false;
                     detail = "the conformity check ran, a request answered";
                     return true;
                   }, 120});
  bool closing = false;
  Script shutdown = Shutdown(&closing);
  steps.push_back({4, "s4 shutdown", std::ref(shutdown), 60});
  return RunSteps(steps, options.lastStep, options.timeout, notes, [&] { return closing; }, options.goOn);
}

}  // namespace vyd::stationcheck
