// station-check: drives a running station (scripts/station) through its own channels and
// checks the main flow step by step: the windows of its programs (found by title, sent
// window commands), the files an operator prepares and the station writes, the day's log
// file of the main program, what the ensemble-provider simulator logged (its output file)
// and what the KORVA emulator recorded of the telegrams it got. It never calls into a
// program's code. It prints each step with its result and exits with 1 at the first step
// that fails.
//
//   station-check [--steps N] [--timeout SECONDS] [--lead SECONDS] [--quiet-faults]
//       the flow's steps 1 .. N (default all); --lead: how far ahead the reconfiguration
//       of step 4 is scheduled (default 120 s)
//   station-check close     closes the main window (the shutdown)
//   station-check post TITLE COMMAND   posts a window command to the window of that title
//
// It works in the station folder ($VYD_HOME) and the runtime folder of the station it is
// started beside; scripts/station writes the programs' output to $VYD_HOME/output.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppProfile.h"
#include "platform/Folders.h"
#include "platform/winmsg/Messages.h"
#include "platform/winmsg/Window.h"
#include "tools/station-check/StationFiles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vyd::stationcheck;

// The window commands of the operator's menus that the flow uses.
constexpr int kLastScheduleFile = 57625;  // "Korva Scheduler": File/Last File, the first entry
constexpr int kStartScheduler = 32804;    // "Korva Scheduler": Start

// The configuration the flow defines: two programme services on the two encoders.
constexpr const char* kConfigName = "TwoServices";

bool Post(const char* title, int command) {
  const vyd::platform::WindowHandle w = vyd::platform::FindWindow(title);
  return w && vyd::platform::PostMessage(w, vyd::platform::WM_COMMAND, static_cast<vyd::platform::WPARAM>(command));
}

// A picture of the main window at this step ($VYD_WINDOW_PICTURE with "-<step>").
std::string Picture(int step) {
  const vyd::platform::WindowHandle w = vyd::platform::FindWindow("Mavrok");
  if (!w) return "no main window for the picture";
  const vyd::platform::SendResult r =
      vyd::platform::SendMessageTimeout(w, vyd::platform::WM_VYD_PICTURE, static_cast<vyd::platform::WPARAM>(step), 0, 10000);
  if (!r.Ok()) return "the picture request was not served";
  return r.result == 1 ? "picture " + std::to_string(step) + " taken" : "no picture (VYD_WINDOW_PICTURE unset)";
}

struct Step {
  std::string name;
  std::function<bool(std::string& detail)> done;
  double timeout = 0;  // 0: the common time-out
};

bool Until(const std::function<bool(std::string&)>& done, std::string& detail, double seconds) {
  const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  while (true) {
    detail.clear();
    if (done(detail)) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Seconds since the station started mavrok (scripts/station writes the time), or -1.
double SinceMavrokStart() {
  const std::string text = ReadAll(OutputFolder() / "mavrok.started");
  if (text.empty()) return -1;
  return static_cast<double>(WallClockUs()) / 1e6 - std::strtod(text.c_str(), nullptr);
}

int Close() {
  const vyd::platform::WindowHandle main = vyd::platform::FindWindow("Mavrok");
  if (!main) {
    std::printf("no window \"Mavrok\"\n");
    return 1;
  }
  if (!vyd::platform::PostMessage(main, vyd::platform::WM_CLOSE)) {
    std::printf("WM_CLOSE to \"Mavrok\" failed\n");
    return 1;
  }
  std::printf("closed \"Mavrok\"\n");
  return 0;
}

// What the flow learns on its way and later steps use.
struct Flow {
  double leadSeconds = 120;
  std::string profile;          // the current profile (the simulator's)
  int64_t dueStartUs = 0;       // the scheduled start S of step 4
  std::string storedName;       // the name the configuration is stored under at the simulator
  int korvaTime = 15;           // the scheduler's KorvaTime
  std::vector<std::string> notes;  // printed under the step's result
};

}  // namespace

int main(int argc, char** argv) {
  Flow flow;
  int lastStep = 99;
  double timeout = 120;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "close") return Close();
    if (arg == "post" && i + 2 < argc) {
      const bool ok = Post(argv[i + 1], std::atoi(argv[i + 2]));
      std::printf("%s\n", ok ? "posted" : "no such window");
      return ok ? 0 : 1;
    }
    if (arg == "--steps" && i + 1 < argc) {
      lastStep = std::atoi(argv[++i]);
    } else if (arg == "--timeout" && i + 1 < argc) {
      timeout = std::strtod(argv[++i], nullptr);
    } else if (arg == "--lead" && i + 1 < argc) {
      flow.leadSeconds = std::strtod(argv[++i], nullptr);
    } else {
      std::fprintf(stderr,
                   "usage: station-check [--steps N] [--timeout SECONDS] [--lead SECONDS] | station-check close\n");
      return 2;
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::setlocale(LC_ALL, "");  // the main program writes its dates in the locale's form
  flow.korvaTime = vyd::platform::AppProfile("Mavrok").GetProfileInt("Scheduler", "KorvaTime", 15);

  double startupSeconds = -1;
  std::vector<Step> steps;
  // 1. the start-up: the main program's window, the core's, the simulator's, the ports open
  //    on the emulator, and "Mavrok started" in the day's log
  steps.push_back({"1 start-up to \"Mavrok started\"", [&](std::string& detail) {
                     for (const char* title : {"Mavrok", "VYD Command Handler", "RO Rovedoriz", "Korva Scheduler"})
                       if (!vyd::platform::FindWindow(title)) {
                         detail = std::string("no window \"") + title + "\"";
                         return false;
                       }
                     const std::string log = LogText();
                     if (log.find("Mavrok started") == std::string::npos) {
                       detail = "no \"Mavrok started\" in the day's log";
                       return false;
                     }
                     if (startupSeconds < 0) startupSeconds = SinceMavrokStart();
                     const EmulatorRecord emulator = ReadEmulatorRecord();
                     if (emulator.ports.empty()) {
                       detail = "the emulator gave no ports";
                       return false;
                     }
                     for (const std::string& port : emulator.ports)
                       if (emulator.On(port).empty()) {
                         detail = "no telegram reached the device on " + port;
                         return false;
                       }
                     char text[96];
                     std::snprintf(text, sizeof text, "start-up %.2f s; ports %zu; ", startupSeconds,
                                   emulator.ports.size());
                     detail = text + Picture(1);
                     return true;
                   }});
  // 2. the device conversation: device information (28), codec list (56), stream
  //    configuration (88) and alarm status (29) asked and acknowledged, and the system check
  steps.push_back({"2 device conversation", [&](std::string& detail) {
                     const EmulatorRecord emulator = ReadEmulatorRecord();
                     if (emulator.ports.empty()) return detail = "no ports", false;
                     const std::string& port = emulator.ports.front();
                     for (const auto& [bytes, what] : std::vector<std::pair<std::string, std::string>>{
                              {"6C 1C", "device information (28)"},
                              {"6C 38", "codec list (56)"},
                              {"6C 58", "stream configuration (88)"},
                              {"6C 1D", "alarm status (29)"}})
                       if (!emulator.Delivered(port, bytes)) return detail = "the device got no " + what, false;
                     const std::string log = LogText();
                     if (log.find("Check system conformity") == std::string::npos)
                       return detail = "no system check in the log", false;
                     detail = "telegrams " + std::to_string(emulator.On(port).size()) + " on " + port;
                     return true;
                   }});

  // 3. the STI-C link to the simulator: the core answered CONNECT with OK once its link
  //    was ESTABLISHED, which the main program tells the device (167, state 0); the
  //    simulator's profile (the RESOURC block of its settings) is in the profile database
  //    as its newest profile, so the current one; and the system check asked the simulator
  //    for its stored configurations and FIG files
  steps.push_back({"3 STI-C link ESTABLISHED, the simulator's profile current", [&](std::string& detail) {
                     const EmulatorRecord emulator = ReadEmulatorRecord();
                     if (emulator.ports.empty()) return detail = "no ports", false;
                     if (!emulator.Delivered(emulator.ports.front(), "6C A7 00"))
                       return detail = "the device was not told the STI-C link is up (167 0)", false;
                     const std::vector<std::string> granted = SimulatorProfile();
                     if (granted.empty()) return detail = "the simulator's settings hold no profile", false;
                     const std::optional<ProfileRecord> newest = NewestProfile();
                     if (!newest) return detail = "no profile in kestrin.sdb", false;
                     for (const std::string& record : granted)
                       if (newest->text.find(record) == std::string::npos)
                         return detail = "the newest profile lacks \"" + record + "\"", false;
                     const SimulatorLog sim = ReadSimulatorLog();
                     for (const char* request : {"CONNAME INF", "FIGNAME INF"})
                       if (!sim.Got(request)) return detail = std::string("the simulator was not asked ") + request, false;
                     flow.profile = newest->name;
                     detail = "profile " + flow.profile + "; stored lists asked";
                     return true;
                   }});

  // 4. a configuration with two services, a reconfiguration two minutes ahead: the
  //    operator's configuration file and scheduler list (what the configuration editor
  //    and the scheduler's item sheet would have written), then the scheduler window's
  //    File/Last File and Start; the reconfiguration thread stores the configuration at the
  //    simulator (CONFDEF block), requests the reconfiguration (RCONFIG REQ) and, at the
  //    execution time the simulator names less KorvaTime, the device gets the
  //    reconfiguration telegram (165); at the execution time the configuration is CURRENT
  bool scheduled = false;
  steps.push_back({"4 reconfiguration of a two-service configuration on time", [&](std::string& detail) {
                     if (!scheduled) {
                       std::string error;
                       if (!WriteConfigurationFile(flow.profile, kConfigName, &error)) return detail = error, false;
                       flow.dueStartUs = (WallClockUs() / 1000000 + static_cast<int64_t>(flow.leadSeconds)) * 1000000;
                       if (!WriteSchedule(flow.profile, kConfigName, flow.dueStartUs / 1000000, &error))
                         return detail = error, false;
                       if (!Post("Korva Scheduler", kLastScheduleFile) || !Post("Korva Scheduler", kStartScheduler))
                         return detail = "the scheduler window took no command", false;
                       scheduled = true;
                       std::printf("  scheduled %s (profile %s) for %s\n", kConfigName, flow.profile.c_str(),
                                   TimeOfDay(flow.dueStartUs).c_str());
                     }
                     const std::string log = LogText();
                     if (log.find("Scheduler started") == std::string::npos)
                       return detail = "the scheduler did not start", false;
                     const SimulatorLog sim = ReadSimulatorLog();
                     const std::optional<std::string> stored = sim.StoredConfiguration(kConfigName);
                     if (!stored) return detail = "the simulator has not received the configuration", false;
                     for (const char* record : {"SERVICE DEF D101 ", "SERVICE DEF D102 ", "CONFDEF END;"})
                       if (stored->find(record) == std::string::npos)
                         return detail = std::string("the stored block lacks ") + record, false;
                     if (sim.Sent("CONFDEF ERR")) return detail = "the simulator refused the configuration", false;
                     flow.storedName = FirstWordAfter(*stored, "CONFDEF DEF ");
                     if (!sim.Got("RCONFIG REQ " + flow.storedName + " "))
                       return detail = "no RCONFIG REQ of " + flow.storedName + " at the simulator", false;
                     if (!sim.Sent("RCONFIG DEF " + flow.storedName + " "))
                       return detail = "the simulator did not accept the reconfiguration", false;
                     if (log.find("Reconfiguration at") == std::string::npos)
                       return detail = "no \"Reconfiguration at\" (the EXECUTE) in the log", false;
                     if (log.find("Reconfigure SM at") == std::string::npos)
                       return detail = "the device has not been switched yet (no \"Reconfigure SM at\")", false;
                     const EmulatorRecord emulator = ReadEmulatorRecord();
                     std::vector<std::string> timings;
                     for (const std::string& port : emulator.ports) {
                       const std::optional<EmulatorLine> first = emulator.First(port, "6C A5");
                       if (!first) return detail = "no reconfiguration telegram (165) on " + port, false;
                       if (!emulator.Delivered(port, "6C A5"))
                         return detail = "the reconfiguration telegram was not delivered on " + port, false;
                       const int64_t dueUs = flow.dueStartUs - static_cast<int64_t>(flow.korvaTime) * 1000000;
                       const int64_t lateUs = DayDifferenceUs(first->timeOfDayUs, dueUs);
                       if (lateUs < -100000 || lateUs > 1000000) {
                         detail = "the reconfiguration telegram came " + std::to_string(lateUs / 1000) +
                                  " ms from its due time " + TimeOfDay(dueUs) + " on " + port;
                         throw std::runtime_error(detail);
                       }
                       char line[160];
                       std::snprintf(line, sizeof line, "%s: due %s, received %s (%+.3f ms)", port.c_str(),
                                     TimeOfDay(dueUs).c_str(), first->timeText.c_str(),
                                     static_cast<double>(lateUs) / 1000.0);
                       timings.push_back(line);
                     }
                     const CurrentFile current = ReadCurrentFile();
                     if (current.name != kConfigName)
                       return detail = "CURRENT.MKC names \"" + current.name + "\", not " + kConfigName + " yet", false;
                     for (const char* record : {"SERVICE DEF D101 ", "SERVICE DEF D102 "})
                       if (current.mci.find(record) == std::string::npos)
                         return detail = std::string("CURRENT.MKC lacks ") + record, false;
                     flow.notes = timings;
                     detail = "stored as " + flow.storedName + ", CURRENT; " + Picture(4);
                     return true;
                   },
                   flow.leadSeconds + 90});

  int failed = 0;
  for (size_t i = 0; i < steps.size() && static_cast<int>(i) < lastStep; ++i) {
    std::string detail;
    try {
      const auto begun = Clock::now();
      const bool ok = Until(
          [&](std::string& d) {
            if (steps[i].done(d)) return true;
            if (fs::exists(OutputFolder() / "mavrok.ended")) throw std::runtime_error(d + "; mavrok has ended");
            return false;
          },
          detail, steps[i].timeout > 0 ? steps[i].timeout : timeout);
      const double took = std::chrono::duration<double>(Clock::now() - begun).count();
      std::printf("step %s: %s (%s; %.1f s)\n", steps[i].name.c_str(), ok ? "ok" : "FAILED", detail.c_str(), took);
      for (const std::string& note : flow.notes) std::printf("  %s\n", note.c_str());
      flow.notes.clear();
      if (!ok) {
        failed = 1;
        break;
      }
    } catch (const std::runtime_error& e) {
      std::printf("step %s: FAILED (%s)\n", steps[i].name.c_str(), e.what());
      failed = 1;
      break;
    }
  }
  return failed;
}
