// station-check: drives a running station (scripts/station) through its own channels and
// checks the main flow step by step: the windows of its programs (found by title, sent
// window commands), the files an operator prepares and the station writes, the day's log
// file of the main program, what the ensemble-provider simulator logged (its output file)
// and what the KORVA emulator recorded of the telegrams it got. It never calls into a
// program's code. It prints each step with its result and exits with 1 at the first step
// that fails.
//
//   station-check [--steps N] [--timeout SECONDS] [--lead SECONDS]
//       the flow's steps up to step N (default all), in the order 1, 2, 3, 5a, 5b, 4, 5c:
//       the faults of step 5 come before the reconfiguration of step 4, so that the
//       reconfiguration runs on a link that came back; --lead: how far ahead the
//       reconfiguration is scheduled (default 120 s)
//   station-check ... --reconfigurations N [--spacing SECONDS]
//       step 4 schedules N reconfigurations that far apart (default 45 s) and gives the
//       percentiles of the reconfiguration telegrams' times after their due times
//   station-check files     step 6, after the station has ended: what the flow wrote
//       reads back whole
//   station-check close     closes the main window (the shutdown)
//   station-check post TITLE COMMAND   posts a window command to the window of that title
//   station-check time-start LAUNCH_US, idle-cpu SECONDS   the figures of the start-up
//       benchmark (StartTiming.h, tools/station-check/station-bench)
//   station-check drive TITLE TARGET ACTION [ARGUMENT ...]   one request of the remote
//       driver to the window of that title (platform/ui/README-RemoteDriver.md), its
//       answer printed
//   station-check day [--steps N] [--timeout S] [--go-on]   the operator's first day through the
//       station's windows, to the shutdown (DayFlow.h); day-restart: the main program
//       started again in the same folder; day-files: after the end, the day's files
//
// It works in the station folder ($VYD_HOME) and the runtime folder of the station it is
// started beside; scripts/station writes the programs' output to $VYD_HOME/output.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
#include "tools/station-check/DayFlow.h"
#include "tools/station-check/StationFiles.h"
#include "tools/station-check/StationProcesses.h"
#include "tools/station-check/StartTiming.h"
#include "tools/station-check/StationSteps.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vyd::stationcheck;

// The window commands of the operator's menus that the flow uses.
constexpr int kLastScheduleFile = 57625;  // "Korva Scheduler": File/Last File, the first entry
constexpr int kStartScheduler = 32804;    // "Korva Scheduler": Start
constexpr int kRequestCounter = 33187;    // "Mavrok": the frame counter of the ensemble provider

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


// When the station started mavrok (scripts/station writes the time), or 0.
int64_t MavrokStartedUs() {
  const std::string text = ReadAll(OutputFolder() / "mavrok.started");
  if (text.empty()) return 0;
  return static_cast<int64_t>(std::strtod(text.c_str(), nullptr) * 1e6);
}

// Seconds since the station started mavrok, or -1.
double SinceMavrokStart() {
  const int64_t started = MavrokStartedUs();
  if (started == 0) return -1;
  return static_cast<double>(WallClockUs() - started) / 1e6;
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


// The STI-C link broke after the time and came back: the log's alarm 83 set (broken) at
// or after it and cleared after that, and every device told so (167 with state 1, then 0).
bool LinkBrokeAndCameBack(int64_t sinceUs, std::string& detail) {
  const std::vector<LogLine> log = LogLines();
  size_t set = log.size();
  for (size_t i = 0; i < log.size() && set == log.size(); ++i)
    if (log[i].text.find("ALARM 00083 : set") != std::string::npos && AtOrAfter(log[i].timeOfDayUs, sinceUs, 1000000))
      set = i;
  if (set == log.size()) return detail = "the link has not been reported broken (alarm 83)", false;
  bool cleared = false;
  for (size_t i = set + 1; i < log.size() && !cleared; ++i)
    cleared = log[i].text.find("ALARM 00083 : cleared") != std::string::npos;
  if (!cleared) return detail = "the link is broken and not back yet (alarm 83 set)", false;
  const EmulatorRecord emulator = ReadEmulatorRecord();
  for (const std::string& port : emulator.ports) {
    int64_t down = -1;
    bool up = false;
    for (const EmulatorLine& l : emulator.On(port)) {
      if (!l.taken || !AtOrAfter(l.timeOfDayUs, sinceUs)) continue;
      if (down < 0 && l.data.rfind("6C A7 01", 0) == 0) down = l.timeOfDayUs;
      if (down >= 0 && l.timeOfDayUs >= down && l.data.rfind("6C A7 00", 0) == 0) up = true;
    }
    if (down < 0) return detail = "the device on " + port + " was not told the link is down (167 1)", false;
    if (!up) return detail = "the device on " + port + " was not told the link is up again (167 0)", false;
  }
  return true;
}

// A counter request of the operator (the main window's command) answered by the
// simulator after the time.
bool CounterAnswered(int64_t sinceUs) {
  const SimulatorLog sim = ReadSimulatorLog();
  return sim.GotSince("COUNTER", sinceUs) && sim.SentSince("COUNTER DEF", sinceUs);
}

// The main program's system check after the link came up ran through: its last request to
// the ensemble provider, the CURRENT configuration, was answered after the time. A fault
// put on the station while the check runs makes the check fail, and the main program then
// connects the link anew ten seconds later, which would cut into the next step.
bool SystemCheckRan(int64_t sinceUs) {
  const SimulatorLog sim = ReadSimulatorLog();
  return sim.GotSince("CONFDEF INF CURRENT", sinceUs) && sim.SentSince("CONFDEF END", sinceUs);
}

std::string Seconds(int64_t us) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(us) / 1e6);
  return text;
}

// A fault of step 5: the program of the station ended at once, as a crash ends it.
struct Crash {
  int phase = 0;
  pid_t before = 0, after = 0;
  int64_t killedUs = 0, askedUs = 0;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A command to every emulated device ("N faults 0"), through the emulator's command pipe
// in the output folder; never waits for a reader that is not there.
bool TellEmulator(size_t devices, const std::string& command, std::string* error) {
  const std::string pipe = (OutputFolder() / "korva-emulator.in").string();
  const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = "the emulator takes no commands (" + pipe + "): " + std::strerror(errno);
    return false;
  }
  std::string lines;
  for (size_t d = 1; d <= devices; ++d) lines += std::to_string(d) + " " + command + "\n";
  const bool ok = ::write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  ::close(fd);
  if (!ok) *error = "the command did not reach the emulator";
  return ok;
}

struct FaultCount {
  size_t telegrams = 0, lost = 0, corrupted = 0;
};

// The telegrams of one port: each run of telegrams the line lost or corrupted is followed
// by the one sent again, which the device took; a lost one is that telegram byte for
// byte, a corrupted one that telegram with one byte changed. detail: the first that is
// not so.
FaultCount CheckFaults(const std::vector<EmulatorLine>& lines, std::string& detail) {
  FaultCount c;
  c.telegrams = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].injected) continue;
    size_t j = i;
    while (j < lines.size() && lines[j].injected) ++j;
    if (j == lines.size()) {
      detail = "the telegram the line spoilt at " + lines[i].timeText + " on " + lines[i].port + " was not sent again";
      return c;
    }
    const EmulatorLine& again = lines[j];
    if (!again.taken) {
      detail = "the telegram sent again at " + again.timeText + " on " + again.port + " was not taken (" +
               again.action + ")";
      return c;
    }
    for (size_t k = i; k < j; ++k) {
      const EmulatorLine& spoilt = lines[k];
      const bool lost = spoilt.action == "lost";
      size_t differ = spoilt.bytes.size() == again.bytes.size() ? 0 : 99;
      for (size_t b = 0; differ < 99 && b < spoilt.bytes.size(); ++b) differ += spoilt.bytes[b] != again.bytes[b];
      if (differ != (lost ? 0u : 1u)) {
        detail = "the telegram after the one spoilt at " + spoilt.timeText + " on " + spoilt.port +
                 " is not that one sent again";
        return c;
      }
      ++(lost ? c.lost : c.corrupted);
    }
    i = j;
  }
  return c;
}

// Step 6, after the station has ended: the day's log closed with "Mavrok stopped", the
// profile database, the profile ids, the maps of what is stored at the simulator, the
// CURRENT configuration and the operator's configuration file read back whole.
int Files() {
  std::vector<std::string> done;
  const auto fail = [](const std::string& why) {
    std::printf("step 6 files: FAILED (%s)\n", why.c_str());
    return 1;
  };
  const std::vector<LogLine> log = LogLines();
  std::string last;
  for (const LogLine& l : log)
    if (!l.text.empty()) last = l.text;
  if (last.find("Mavrok stopped") == std::string::npos)
    return fail("the day's log does not end with \"Mavrok stopped\" but \"" + last + "\"");
  done.push_back("the log ends with \"Mavrok stopped\"");

  std::string error;
  std::vector<ProfileRecord> profiles;
  if (!ReadProfileDatabase(&profiles, &error)) return fail(error);
  if (profiles.empty()) return fail("kestrin.sdb holds no profile");
  for (const std::string& record : SimulatorProfile())
    if (profiles.back().text.find(record) == std::string::npos)
      return fail("the newest profile of kestrin.sdb lacks \"" + record + "\"");
  const std::string profile = profiles.back().name;
  done.push_back("kestrin.sdb " + std::to_string(profiles.size()) + " profile(s)");

  std::vector<ProfileId> ids;
  if (!ReadProfileIds(&ids, &error)) return fail(error);
  const auto id = std::find_if(ids.begin(), ids.end(), [&](const ProfileId& p) { return p.profile == profile; });
  if (id == ids.end()) return fail("IDMAP.BIN has no id for the profile " + profile);
  done.push_back("IDMAP.BIN " + profile + " = " + std::to_string(id->id));

  std::vector<std::string> configurations, figFiles;
  if (!ReadStoredMapNames("MCIMAP.BIN", true, &configurations, &error)) return fail(error);
  if (!ReadStoredMapNames("FFMAP.BIN", false, &figFiles, &error)) return fail(error);
  char digit[8];
  std::snprintf(digit, sizeof digit, "%1x", static_cast<unsigned>(id->id));
  const auto stored = std::find_if(configurations.begin(), configurations.end(), [&](const std::string& n) {
    return n.size() == 3 + std::strlen(kConfigName) && n.compare(3, std::string::npos, kConfigName) == 0 &&
           n[2] == digit[0];
  });
  if (stored == configurations.end()) return fail("MCIMAP.BIN does not hold the flow's configuration");
  done.push_back("MCIMAP.BIN " + *stored + ", FFMAP.BIN " + std::to_string(figFiles.size()) + " FIG file(s)");

  const CurrentFile current = ReadCurrentFile();
  if (current.name != kConfigName) return fail("CURRENT.MKC names \"" + current.name + "\"");
  for (const char* record : {"SERVICE DEF D101 ", "SERVICE DEF D102 "})
    if (current.mci.find(record) == std::string::npos) return fail(std::string("CURRENT.MKC lacks ") + record);
  const fs::path file = vyd::platform::StationFolder() / profile / (std::string(kConfigName) + ".MKC");
  if (ReadAll(file).find("[MCI]") == std::string::npos) return fail("the configuration file " + file.string() + " is gone");
  done.push_back("CURRENT.MKC " + current.name + ", " + file.filename().string());

  std::string text;
  for (const std::string& d : done) text += (text.empty() ? "" : "; ") + d;
  std::printf("step 6 files: ok (%s)\n", text.c_str());
  return 0;
}

// What the flow learns on its way and later steps use.
struct Flow {
  double leadSeconds = 120;
  std::string profile;          // the current profile (the simulator's)
  int64_t dueStartUs = 0;       // the scheduled start S of step 4
  std::string storedName;       // the name the configuration is stored under at the simulator
  int korvaTime = 15;           // the scheduler's KorvaTime
  int reconfigurations = 1;     // how many step 4 schedules (a measurement of the due times)
  int spacingSeconds = 45;      // between them
};

}  // namespace

int main(int argc, char** argv) {
  // each step's line as it ends, also into a file or a pipe
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Flow flow;
  int lastStep = 99;
  double timeout = 120;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "close") return Close();
    if (arg == "files") return Files();
    if (arg == "drive") return RunDrive(argc, argv, i + 1);
    if (arg == "time-start") return RunTimeStart(argc, argv, i + 1);
    if (arg == "idle-cpu") return RunIdleCpu(argc, argv, i + 1);
    if (arg == "day" || arg == "day-restart" || arg == "day-faults" || arg == "day-faults-start") {
      std::setlocale(LC_ALL, "");
      DayOptions day;
      for (int j = i + 1; j < argc; ++j) {
        const std::string option = argv[j];
        if (option == "--go-on") day.goOn = true;
        else if (option == "--steps" && j + 1 < argc) day.lastStep = std::atoi(argv[++j]);
        else if (option == "--timeout" && j + 1 < argc) day.timeout = std::strtod(argv[++j], nullptr);
      }
      if (arg == "day-faults") return RunDayFaults(day);
      if (arg == "day-faults-start") return RunDayFaultsStart(day);
      return arg == "day" ? RunDay(day) : RunDayRestart(day);
    }
    if (arg == "day-files") return RunDayFiles();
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
    } else if (arg == "--reconfigurations" && i + 1 < argc) {
      flow.reconfigurations = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--spacing" && i + 1 < argc) {
      flow.spacingSeconds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr,
                   "usage: station-check [--steps N] [--timeout SECONDS] [--lead SECONDS] [--reconfigurations N [--spacing S]] | files | close | post TITLE COMMAND\n");
      return 2;
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::setlocale(LC_ALL, "");  // the main program writes its dates in the locale's form
  flow.korvaTime = vyd::platform::AppProfile("Mavrok").GetProfileInt("Scheduler", "KorvaTime", 15);

  double startupSeconds = -1;
  StepNotes notes;  // printed under the step's result
  std::vector<Step> steps;
  // 1. the start-up: the main program's window, the core's, the simulator's, the ports open
  //    on the emulator, and "Mavrok started" in the day's log
  steps.push_back({1, "1 start-up to \"Mavrok started\"", [&](std::string& detail) {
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
                     // launch to the "Mavrok started" line by the line's own time, and launch
                     // to the moment this check saw it, apart
                     const std::optional<double> logged = SecondsToMavrokStarted(MavrokStartedUs());
                     char text[160];
                     std::snprintf(text, sizeof text, "launch to \"Mavrok started\" %.2f s (its log line), seen by "
                                   "the check %.2f s; ports %zu; ", logged.value_or(-1), startupSeconds,
                                   emulator.ports.size());
                     detail = text + Picture(1);
                     return true;
                   }});
  // 2. the device conversation: device information (28), codec list (56), stream
  //    configuration (88) and alarm status (29) asked and acknowledged, and the system check
  steps.push_back({2, "2 device conversation", [&](std::string& detail) {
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
  steps.push_back({3, "3 STI-C link ESTABLISHED, the simulator's profile current", [&](std::string& detail) {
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
                     if (!SystemCheckRan(MavrokStartedUs())) return detail = "the system check has not run through", false;
                     flow.profile = newest->name;
                     detail = "profile " + flow.profile + "; stored lists asked";
                     return true;
                   }});

  // 5a. the simulator ends as a crash ends it and is started again as the main program
  //     started it (its program, folder and environment); the operator's next request
  //     finds the link dead: after the acknowledgement time-outs the core reports it
  //     broken and opens it again on the new simulator, the main program checks the
  //     system anew (the new simulator is asked for its stored lists), and a request after
  //     that is answered
  Crash simulator;
  steps.push_back({5, "5a the simulator killed and started again: the link comes back", [&](std::string& detail) {
                     std::string error;
                     switch (simulator.phase) {
                       case 0: {
                         simulator.before = StationProcess("tovaly", &error);
                         if (!simulator.before) return detail = error, false;
                         ProcessImage image;
                         if (!ReadProcessImage(simulator.before, &image, &error)) return detail = error, false;
                         simulator.killedUs = WallClockUs();
                         if (!Kill(simulator.before, 10, &error)) throw std::runtime_error(error);
                         simulator.after = StartDetached(image, OutputFolder() / "tovaly-again.txt", &error);
                         if (!simulator.after) throw std::runtime_error(error);
                         std::printf("  the simulator (pid %d) killed at %s and started again (pid %d)\n",
                                     static_cast<int>(simulator.before), TimeOfDay(simulator.killedUs).c_str(),
                                     static_cast<int>(simulator.after));
                         simulator.phase = 1;
                         [[fallthrough]];
                       }
                       case 1: {
                         const vyd::platform::WindowHandle w = vyd::platform::FindWindow("RO Rovedoriz");
                         if (!w || w.Pid() != simulator.after) return detail = "the new simulator has no window yet", false;
                         if (!Post("Mavrok", kRequestCounter)) return detail = "the main window took no command", false;
                         simulator.askedUs = WallClockUs();
                         simulator.phase = 2;
                         [[fallthrough]];
                       }
                       case 2: {
                         if (!Running(simulator.after)) throw std::runtime_error("the new simulator has ended");
                         if (!LinkBrokeAndCameBack(simulator.killedUs, detail)) return false;
                         if (!ReadSimulatorLog().GotSince("CONNAME INF", simulator.killedUs))
                           return detail = "the new simulator was not asked for its stored configurations", false;
                         if (!SystemCheckRan(simulator.killedUs))
                           return detail = "the system check on the new simulator has not run through", false;
                         notes.lines.push_back("the link came back " + Seconds(WallClockUs() - simulator.askedUs) +
                                              " after the request that found it dead");
                         if (!Post("Mavrok", kRequestCounter)) return detail = "the main window took no command", false;
                         simulator.askedUs = WallClockUs();
                         simulator.phase = 3;
                         [[fallthrough]];
                       }
                       default:
                         if (!CounterAnswered(simulator.askedUs))
                           return detail = "the request after the link came back is not answered", false;
                         detail = "pid " + std::to_string(simulator.before) + " -> " + std::to_string(simulator.after) +
                                  "; the next request answered";
                         return true;
                     }
                   }});

  // 5b. the STI controller (pavonel) ends as a crash ends it between two of the
  //     operator's requests: the next request fails and starts it again through the bus's
  //     activation, the link comes back on the new controller, and a request after that is
  //     answered
  Crash controller;
  steps.push_back({5, "5b pavonel killed between two requests: the next request starts it again",
                   [&](std::string& detail) {
                     std::string error;
                     switch (controller.phase) {
                       case 0:
                         if (!Post("Mavrok", kRequestCounter)) return detail = "the main window took no command", false;
                         controller.askedUs = WallClockUs();
                         controller.phase = 1;
                         [[fallthrough]];
                       case 1:
                         if (!CounterAnswered(controller.askedUs))
                           return detail = "the first request is not answered", false;
                         controller.before = StationProcess("pavonel", &error);
                         if (!controller.before) return detail = error, false;
                         controller.killedUs = WallClockUs();
                         if (!Kill(controller.before, 10, &error)) throw std::runtime_error(error);
                         std::printf("  pavonel (pid %d) killed at %s\n", static_cast<int>(controller.before),
                                     TimeOfDay(controller.killedUs).c_str());
                         if (!Post("Mavrok", kRequestCounter)) throw std::runtime_error("the main window took no command");
                         controller.askedUs = WallClockUs();
                         controller.phase = 2;
                         [[fallthrough]];
                       case 2: {
                         const std::vector<pid_t> running = StationProcesses("pavonel");
                         if (running.size() != 1 || running.front() == controller.before)
                           return detail = "pavonel has not been started again", false;
                         controller.after = running.front();
                         if (!LinkBrokeAndCameBack(controller.killedUs, detail)) return false;
                         if (!SystemCheckRan(controller.killedUs))
                           return detail = "the system check after the link came back has not run through", false;
                         notes.lines.push_back("the link came back " + Seconds(WallClockUs() - controller.askedUs) +
                                              " after the request that started pavonel again");
                         if (!Post("Mavrok", kRequestCounter)) return detail = "the main window took no command", false;
                         controller.askedUs = WallClockUs();
                         controller.phase = 3;
                         [[fallthrough]];
                       }
                       default:
                         if (!CounterAnswered(controller.askedUs))
                           return detail = "the request after the link came back is not answered", false;
                         detail = "pid " + std::to_string(controller.before) + " -> " + std::to_string(controller.after) +
                                  " (started by the bus); the next request answered";
                         return true;
                     }
                   }});

  // 4. a configuration with two services, a reconfiguration two minutes ahead: the
  //    operator's configuration file and scheduler list (what the configuration editor
  //    and the scheduler's item sheet would have written), then the scheduler window's
  //    File/Last File and Start; the reconfiguration thread stores the configuration at the
  //    simulator (CONFDEF block), requests the reconfiguration (RCONFIG REQ) and, at the
  //    execution time the simulator names less KorvaTime, the device gets the
  //    reconfiguration telegram (165); at the execution time the configuration is CURRENT
  bool scheduled = false;
  std::vector<ScheduleItem> items;
  steps.push_back({4, "4 reconfiguration of a two-service configuration on time", [&](std::string& detail) {
                     if (!scheduled) {
                       std::string error;
                       // further reconfigurations (--reconfigurations) alternate between two
                       // configurations of the same services; the last is the flow's
                       const std::string other = std::string(kConfigName) + "B";
                       if (!WriteConfigurationFile(flow.profile, kConfigName, &error) ||
                           (flow.reconfigurations > 1 && !WriteConfigurationFile(flow.profile, other, &error)))
                         return detail = error, false;
                       flow.dueStartUs = (WallClockUs() / 1000000 + static_cast<int64_t>(flow.leadSeconds)) * 1000000;
                       for (int i = 0; i < flow.reconfigurations; ++i)
                         items.push_back({(flow.reconfigurations - 1 - i) % 2 == 0 ? std::string(kConfigName) : other,
                                          flow.dueStartUs / 1000000 + static_cast<int64_t>(i) * flow.spacingSeconds});
                       if (!WriteSchedule(flow.profile, items, &error)) return detail = error, false;
                       if (!Post("Korva Scheduler", kLastScheduleFile) || !Post("Korva Scheduler", kStartScheduler))
                         return detail = "the scheduler window took no command", false;
                       scheduled = true;
                       std::printf("  scheduled %s (profile %s) for %s", items.front().configuration.c_str(),
                                   flow.profile.c_str(), TimeOfDay(flow.dueStartUs).c_str());
                       if (items.size() > 1)
                         std::printf(" and %zu more, %d s apart", items.size() - 1, flow.spacingSeconds);
                       std::printf("\n");
                     }
                     const std::string log = LogText();
                     if (log.find("Scheduler started") == std::string::npos)
                       return detail = "the scheduler did not start", false;
                     const SimulatorLog sim = ReadSimulatorLog();
                     const std::optional<std::string> stored = sim.StoredConfiguration(items.front().configuration);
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
                     // each reconfiguration telegram (165) first reached the device between
                     // 100 ms before and 1 s after its due time, the execution time less
                     // KorvaTime
                     const EmulatorRecord emulator = ReadEmulatorRecord();
                     std::vector<std::string> timings;
                     std::vector<double> lateness;
                     for (const std::string& port : emulator.ports) {
                       std::vector<EmulatorLine> reconfigurations;
                       for (const EmulatorLine& l : emulator.On(port))
                         if (l.data.rfind("6C A5", 0) == 0) reconfigurations.push_back(l);
                       if (reconfigurations.empty()) return detail = "no reconfiguration telegram (165) on " + port, false;
                       for (size_t i = 0; i < items.size(); ++i) {
                         const int64_t dueUs = items[i].unixSeconds * 1000000 - static_cast<int64_t>(flow.korvaTime) * 1000000;
                         const EmulatorLine* first = nullptr;
                         const EmulatorLine* took = nullptr;  // the first the device took
                         bool taken = false;
                         for (const EmulatorLine& l : reconfigurations) {
                           const int64_t d = DayDifferenceUs(l.timeOfDayUs, dueUs);
                           if (d < -5000000 || d > 5000000) continue;
                           if (!first) first = &l;
                           if (!took && l.taken) took = &l;
                           taken = taken || l.taken;
                         }
                         if (!first) {
                           if (WallClockUs() > dueUs + 5000000)
                             throw std::runtime_error("no reconfiguration telegram on " + port + " near its due time " +
                                                      TimeOfDay(dueUs));
                           return detail = "reconfiguration " + std::to_string(i + 1) + " of " +
                                           std::to_string(items.size()) + " not yet on " + port, false;
                         }
                         if (!taken) return detail = "the reconfiguration telegram was not delivered on " + port, false;
                         // its block (from byte 7 of the telegram) carries the two audio
                         // streams in the slots of their encoders, 0x21 and 0x22, the first
                         // two of the device's codec list: 128 kbit/s in 8 kbit/s units
                         // (0x10), stereo on a DAB encoder (device code 0), 48 kHz (2); the
                         // other audio slots and the external streams stay empty
                         {
                           std::string expected;
                           for (int slot = 0; slot < 10; ++slot) expected += slot < 2 ? " 10 00 02" : " 00 00 00";
                           for (int k = 0; k < 10; ++k) expected += " 00 00 00";
                           std::string got;
                           for (size_t b = 9; b < took->bytes.size() && b < 9 + 60; ++b) got += " " + took->bytes[b];
                           if (got != expected)
                             throw std::runtime_error("the reconfiguration telegram on " + port + " at " + took->timeText +
                                                      " carries the slots" + got + ", not" + expected);
                           timings.push_back(port + ": the telegram's encoder slots 1 and 2:" + got.substr(0, 18) +
                                             ", the others and the external streams empty");
                         }
                         const int64_t lateUs = DayDifferenceUs(first->timeOfDayUs, dueUs);
                         if (lateUs < -100000 || lateUs > 1000000) {
                           detail = "the reconfiguration telegram came " + std::to_string(lateUs / 1000) +
                                    " ms from its due time " + TimeOfDay(dueUs) + " on " + port;
                           throw std::runtime_error(detail);
                         }
                         lateness.push_back(static_cast<double>(lateUs) / 1000.0);
                         char line[160];
                         std::snprintf(line, sizeof line, "%s: due %s, received %s (%+.3f ms)", port.c_str(),
                                       TimeOfDay(dueUs).c_str(), first->timeText.c_str(), lateness.back());
                         timings.push_back(line);
                       }
                     }
                     const CurrentFile current = ReadCurrentFile();
                     if (current.name != kConfigName)
                       return detail = "CURRENT.MKC names \"" + current.name + "\", not " + kConfigName + " yet", false;
                     for (const char* record : {"SERVICE DEF D101 ", "SERVICE DEF D102 "})
                       if (current.mci.find(record) == std::string::npos)
                         return detail = std::string("CURRENT.MKC lacks ") + record, false;
                     if (lateness.size() > 1) {
                       std::sort(lateness.begin(), lateness.end());
                       const auto at = [&](double q) {
                         return lateness[std::min(lateness.size() - 1, static_cast<size_t>(q * lateness.size()))];
                       };
                       char line[160];
                       std::snprintf(line, sizeof line, "%zu reconfiguration telegrams after their due time: p50 %+.3f ms, "
                                     "p99 %+.3f ms, max %+.3f ms",
                                     lateness.size(), at(0.5), at(0.99), lateness.back());
                       timings.push_back(line);
                     }
                     notes.lines = timings;
                     detail = "stored as " + flow.storedName + ", CURRENT; " + Picture(4);
                     return true;
                   },
                   flow.leadSeconds + (flow.reconfigurations - 1) * flow.spacingSeconds + 90});


  // 5c. the faults of the line: with a fault rate on (scripts/station --faults), every
  //     telegram the line lost or corrupted during the steps before was sent again until
  //     the device took it; the fault rate then goes back to 0 for the shutdown
  bool faultsOff = false;
  size_t offBefore = 0;
  steps.push_back({5, "5c line faults: every telegram lost or corrupted was sent again and taken",
                   [&](std::string& detail) {
                     const std::string record = ReadAll(OutputFolder() / "korva-emulator.txt");
                     if (Count(record, "telegrams are lost or corrupted on the line") == 0) {
                       detail = "no fault rate on the lines (scripts/station --faults PERCENT)";
                       return true;
                     }
                     const EmulatorRecord emulator = ReadEmulatorRecord();
                     if (!faultsOff) {
                       offBefore = Count(record, "no faults on the line");
                       std::string error;
                       if (!TellEmulator(emulator.ports.size(), "faults 0", &error)) throw std::runtime_error(error);
                       faultsOff = true;
                     }
                     if (Count(record, "no faults on the line") < offBefore + emulator.ports.size())
                       return detail = "the emulator has not taken the fault rate 0 yet", false;
                     std::string summary;
                     for (const std::string& port : emulator.ports) {
                       const FaultCount c = CheckFaults(emulator.On(port), detail);
                       if (!detail.empty()) return false;
                       if (c.lost + c.corrupted == 0) return detail = "no fault was injected on " + port, false;
                       summary += (summary.empty() ? "" : "; ") + port + ": " + std::to_string(c.telegrams) +
                                  " telegrams, " + std::to_string(c.lost) + " lost and " + std::to_string(c.corrupted) +
                                  " corrupted, each sent again and taken";
                     }
                     detail = summary;
                     return true;
                   }});

  return RunSteps(steps, lastStep, timeout, notes);
}
