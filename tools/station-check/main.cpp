// station-check: drives a running station (scripts/station) through its own channels and
// checks the main flow step by step: the windows of its programs, the day's log file of
// the main program, and what the KORVA emulator recorded of the telegrams it got. It
// prints each step with its result and exits with 1 at the first step that fails.
//
//   station-check [--steps N] [--timeout SECONDS]   the flow's steps 1 .. N (default all)
//   station-check close                               closes the main window (the shutdown)
//
// It works in the station folder ($VYD_HOME) and the runtime folder of the station it is
// started beside; scripts/station writes the programs' output to $VYD_HOME/output.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Folders.h"
#include "platform/winmsg/Messages.h"
#include "platform/winmsg/Window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every day's log file of the main program (a run across midnight writes two).
std::string LogText() {
  std::string all;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(vyd::platform::StationFolder() / "Logfiles", ec), end; !ec && it != end;
       it.increment(ec))
    files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) all += ReadAll(f);
  return all;
}

fs::path OutputFolder() { return vyd::platform::StationFolder() / "output"; }
std::string EmulatorText() { return ReadAll(OutputFolder() / "korva-emulator.txt"); }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The telegrams the emulated device on this port took (acknowledged) with these first
// data bytes (type and code, as hex).
bool DeviceGot(const std::string& emulator, const std::string& port, const std::string& bytes) {
  std::istringstream in(emulator);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(port + " < ", 0) != 0 || line.find("(acknowledged") == std::string::npos) continue;
    // "COM1 < LL DD SS ... 6C 1C ..." : the type and code follow the five header bytes
    std::istringstream words(line.substr(port.size() + 3));
    std::vector<std::string> b;
    for (std::string w; words >> w && w[0] != '(';) b.push_back(w);
    std::string data;
    for (size_t i = 5; i < b.size(); ++i) data += (data.empty() ? "" : " ") + b[i];
    if (data.rfind(bytes, 0) == 0) return true;
  }
  return false;
}

std::vector<std::string> Ports(const std::string& emulator) {
  std::vector<std::string> out;
  std::istringstream in(emulator);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("COM", 0) == 0 && line.find('=') != std::string::npos) out.push_back(line.substr(0, line.find('=')));
  return out;
}

// The records of the profile the simulator grants (RES0 .. of its "Provider Profile").
std::vector<std::string> SimulatorProfile() {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(vyd::platform::StationFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "tovaly.ini") continue;
    std::istringstream in(ReadAll(it->path()));
    bool inProfile = false;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') inProfile = line == "[Provider Profile]";
      if (inProfile && line.rfind("RES", 0) == 0 && line.find('=') != std::string::npos)
        out.push_back(line.substr(line.find('=') + 1));
    }
  }
  return out;
}

struct Step {
  std::string name;
  std::function<bool(std::string& detail)> done;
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
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - std::strtod(text.c_str(), nullptr);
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

}  // namespace

int main(int argc, char** argv) {
  int lastStep = 99;
  double timeout = 120;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "close") return Close();
    if (arg == "--steps" && i + 1 < argc) {
      lastStep = std::atoi(argv[++i]);
    } else if (arg == "--timeout" && i + 1 < argc) {
      timeout = std::strtod(argv[++i], nullptr);
    } else {
      std::fprintf(stderr, "usage: station-check [--steps N] [--timeout SECONDS] | station-check close\n");
      return 2;
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  double startupSeconds = -1;
  std::vector<Step> steps;
  // 1. the start-up: the main program's window, the core's, the simulator's, the ports open
  //    on the emulator, and "Mavrok started" in the day's log
  steps.push_back({"1 start-up to \"Mavrok started\"", [&](std::string& detail) {
                     for (const char* title : {"Mavrok", "VYD Command Handler", "RO Rovedoriz"})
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
                     const std::string emulator = EmulatorText();
                     const std::vector<std::string> ports = Ports(emulator);
                     if (ports.empty()) {
                       detail = "the emulator gave no ports";
                       return false;
                     }
                     for (const std::string& port : ports)
                       if (emulator.find(port + " < ") == std::string::npos) {
                         detail = "no telegram reached the device on " + port;
                         return false;
                       }
                     char text[96];
                     std::snprintf(text, sizeof text, "start-up %.2f s; ports %zu", startupSeconds, ports.size());
                     detail = text;
                     return true;
                   }});
  // 2. the device conversation: device information (28), codec list (56), stream
  //    configuration (88) and alarm status (29) asked and acknowledged, and the system check
  steps.push_back({"2 device conversation", [&](std::string& detail) {
                     const std::string emulator = EmulatorText();
                     const std::vector<std::string> ports = Ports(emulator);
                     if (ports.empty()) return detail = "no ports", false;
                     const std::string port = ports.front();
                     for (const auto& [bytes, what] : std::vector<std::pair<std::string, std::string>>{
                              {"6C 1C", "device information (28)"},
                              {"6C 38", "codec list (56)"},
                              {"6C 58", "stream configuration (88)"},
                              {"6C 1D", "alarm status (29)"}})
                       if (!DeviceGot(emulator, port, bytes)) return detail = "the device got no " + what, false;
                     const std::string log = LogText();
                     if (log.find("Check system conformity") == std::string::npos)
                       return detail = "no system check in the log", false;
                     detail = "telegrams " + std::to_string(Count(emulator, port + " < ")) + " on " + port;
                     return true;
                   }});

  // 3. the STI-C link to the simulator: the core answered CONNECT with OK once its link
  //    was ESTABLISHED, which the main program tells the device (167, state 0); then the
  //    simulator's profile (the RESOURC block of its settings) is in the profile database
  //    as its newest profile, so the current one
  steps.push_back({"3 STI-C link ESTABLISHED, the simulator's profile current", [&](std::string& detail) {
                     const std::string emulator = EmulatorText();
                     const std::vector<std::string> ports = Ports(emulator);
                     if (ports.empty()) return detail = "no ports", false;
                     if (!DeviceGot(emulator, ports.front(), "6C A7 00"))
                       return detail = "the device was not told the STI-C link is up (167 0)", false;
                     const std::vector<std::string> granted = SimulatorProfile();
                     if (granted.empty()) return detail = "the simulator's settings hold no profile", false;
                     const std::string database = ReadAll(vyd::platform::StationFolder() / "kestrin.sdb");
                     const size_t last = database.rfind("SPP ");
                     if (last == std::string::npos) return detail = "no profile in kestrin.sdb", false;
                     const std::string newest = database.substr(last);
                     for (const std::string& record : granted)
                       if (newest.find(record) == std::string::npos)
                         return detail = "the newest profile lacks \"" + record + "\"", false;
                     detail = newest.substr(0, newest.find('\n'));
                     return true;
                   }});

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
        detail, timeout);
    const double took = std::chrono::duration<double>(Clock::now() - begun).count();
    std::printf("step %s: %s (%s; %.1f s)\n", steps[i].name.c_str(), ok ? "ok" : "FAILED", detail.c_str(), took);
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
