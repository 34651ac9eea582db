/*
 * Takes the start-up and idle figures of a station from outside its processes and prints them on
 * standard output. The start timing polls the remote driver, the emulator's record and the
 * simulator's log; each helper returns an empty value while its moment has not come, so the loop
 * asks again until the three are there or the time is up. The idle figures wait for the two files
 * to stop changing, find the station's processes through /proc and compare two readings of their
 * processor ticks around one sleep.
 */
#include "tools/station-check/StartTiming.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Folders.h"
#include "platform/ui/DriveRequest.h"
#include "tools/station-check/StationFiles.h"

namespace vyd::stationcheck {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Whether the main window is shown: the window "Mavrok" answers that it is visible.
bool MainWindowShown() {
  using namespace platform::drive;
  const Answer a = Drive("Mavrok", Request{"self", "windows", {}}, 2000);
  if (!a.done) return false;
  for (const std::string& line : Lines(a.text)) {
    const std::vector<std::string> f = Fields(line);
    // The first line named Mavrok decides, shown or not; a line with fewer than three fields has
    // no state to read and is passed over.
    if (f.size() >= 3 && f[0] == "Mavrok") return f[2] == "visible";
  }
  return false;
}

// Microseconds after the launch of the record's time of day.
int64_t AfterLaunch(int64_t timeOfDayUs, int64_t launchUs) { return DayDifferenceUs(timeOfDayUs, launchUs); }

// The device link up: on every port the first telegram of this start that the device
// took; the latest of them.
std::optional<int64_t> DeviceLinkUp(const EmulatorRecord& record, int64_t launchUs) {
  // With no ports listed yet the loop below would not run, and latest would report the link up at
  // the launch itself.
  if (record.ports.empty()) return std::nullopt;
  int64_t latest = 0;
  for (const std::string& port : record.ports) {
    std::optional<int64_t> first;
    for (const EmulatorLine& l : record.lines) {
      if (l.port != port || !l.taken || !AtOrAfter(l.timeOfDayUs, launchUs)) continue;
      first = AfterLaunch(l.timeOfDayUs, launchUs);
      break;
    }
    // One silent port keeps the whole link down, so the result is the moment of the slowest port.
    if (!first) return std::nullopt;
    latest = std::max(latest, *first);
  }
  return latest;
}

// The STI-C link connected: the first message of this start that the simulator received
// (its log keeps the lines of earlier starts before them).
std::optional<int64_t> StiLinkUp(const SimulatorLog& log, int64_t launchUs) {
  // The launch is cut to its whole millisecond for the comparison, so a message of that same
  // millisecond counts. With a launch at .500700 and a message logged at .500 the difference is
  // -700 us, which is raised to 0.
  for (const int64_t at : log.receivedAt)
    if (AtOrAfter(at, launchUs, 1000)) return std::max<int64_t>(0, AfterLaunch(at, launchUs));
  return std::nullopt;
}

// Milliseconds with one decimal: 812400 us gives "812.4"; a moment that never came gives "none".
std::string Ms(const std::optional<int64_t>& us) {
  if (!us) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(*us) / 1000.0);
  return text;
}

// Reads to the end of the stream without asking for a size, because files under /proc report a
// size of 0. A file that cannot be opened gives an empty text.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The processes whose environment names this station's folder: pid and program name.
std::map<pid_t, std::string> StationPids() {
  std::map<pid_t, std::string> found;
  std::error_code ec;
  // Both folders are made canonical before they are compared, so a symbolic link or a ".." in the
  // variable does not hide a process.
  const std::string station = fs::weakly_canonical(platform::StationFolder(), ec).string();
  DIR* dir = ::opendir("/proc");
  if (!dir) return found;
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    // Passes over entries that are not process numbers, and this tool itself, which may run with
    // the same environment.
    if (pid <= 0 || *end != '\0' || pid == ::getpid()) continue;
    const std::string base = std::string("/proc/") + e->d_name;
    const std::string env = ReadText(base + "/environ");
    bool ours = false;
    // The entries of environ are separated by NUL characters, so the text is cut at each of them;
    // 9 below is the length of "VYD_HOME=".
    for (size_t at = 0; at < env.size();) {
      const size_t stop = env.find('\0', at);
      const std::string v = env.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
      if (v.rfind("VYD_HOME=", 0) == 0) ours = fs::weakly_canonical(v.substr(9), ec).string() == station;
      if (stop == std::string::npos) break;
      at = stop + 1;
    }
    if (!ours) continue;
    // by the program file (a thread may have renamed the process's comm)
    std::string name = fs::read_symlink(base + "/exe", ec).filename().string();
    // Linux adds this ending to the link when the program file was removed or replaced while the
    // process runs.
    if (const size_t d = name.find(" (deleted)"); d != std::string::npos) name.resize(d);
    if (name.empty()) {
      name = ReadText(base + "/comm");
      while (!name.empty() && name.back() == '\n') name.pop_back();
    }
    found[static_cast<pid_t>(pid)] = name;
  }
  ::closedir(dir);
  return found;
}

// utime + stime of a process (its threads included), in clock ticks; -1 when it is gone.
long long CpuTicks(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  // The program name stands in parentheses and may itself hold blanks or parentheses, so the
  // fields are counted from the last ')'. The text after ") " begins with field 3, which is why
  // the loop starts at 3.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream in(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

}  // namespace

int RunTimeStart(int argc, char** argv, int first) {
  if (first >= argc) {
    std::fprintf(stderr, "usage: station-check time-start LAUNCH_US [--timeout SECONDS]\n");
    return 2;
  }
  const int64_t launchUs = std::atoll(argv[first]);
  double timeout = 60;
  // An option without a value after it is ignored, since the loop stops one argument early.
  for (int i = first + 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--timeout") timeout = std::strtod(argv[++i], nullptr);
  // The deadline runs on the steady clock, so a change of the wall clock does not move it; the
  // launch time is compared with the wall clock.
  const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long>(timeout * 1000));
  std::optional<int64_t> window, device, stic;
  // Set one second back so that the first pass reads the files at once.
  auto lastRecord = Clock::now() - std::chrono::seconds(1);
  while (Clock::now() < end) {
    // The window has no time of its own, so its moment is when the answer arrived, the waiting
    // between two questions included.
    if (!window && MainWindowShown()) window = WallClockUs() - launchUs;
    // the record's lines carry their own times: it is read less often than the window is asked
    if (Clock::now() - lastRecord >= std::chrono::milliseconds(20)) {
      lastRecord = Clock::now();
      const EmulatorRecord record = ReadEmulatorRecord();
      if (!device) device = DeviceLinkUp(record, launchUs);
      if (!stic) stic = StiLinkUp(ReadSimulatorLog(), launchUs);
    }
    if (window && device && stic) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::printf("window_ms=%s device_ms=%s stic_ms=%s\n", Ms(window).c_str(), Ms(device).c_str(), Ms(stic).c_str());
  return window && device && stic ? 0 : 1;
}

int RunIdleCpu(int argc, char** argv, int first) {
  if (first >= argc) {
    std::fprintf(stderr, "usage: station-check idle-cpu SECONDS [--settle SECONDS]\n");
    return 2;
  }
  const double seconds = std::strtod(argv[first], nullptr);
  double settle = 30;
  for (int i = first + 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--settle") settle = std::strtod(argv[++i], nullptr);
  // quiet: the simulator's log and the emulator's record unchanged for 3 s
  const fs::path files[] = {OutputFolder() / "tovaly.txt", OutputFolder() / "korva-emulator.txt"};
  // A file that cannot be read gives the same error value each time, so a missing file counts as
  // unchanged.
  auto sizes = [&] {
    std::vector<uintmax_t> s;
    std::error_code ec;
    for (const fs::path& f : files) s.push_back(fs::file_size(f, ec));
    return s;
  };
  const auto settleEnd = Clock::now() + std::chrono::milliseconds(static_cast<long>(settle * 1000));
  auto quietSince = Clock::now();
  std::vector<uintmax_t> last = sizes();
  while (Clock::now() < settleEnd && Clock::now() - quietSince < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<uintmax_t> now = sizes();
    if (now != last) quietSince = Clock::now();
    last = now;
  }
  const std::map<pid_t, std::string> pids = StationPids();
  std::map<pid_t, long long> before;
  for (const auto& [pid, name] : pids) before[pid] = CpuTicks(pid);
  const auto begun = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
  // The share is taken over the time that really passed, as a sleep may last longer than asked.
  const double wall = std::chrono::duration<double>(Clock::now() - begun).count();
  const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
  for (const auto& [pid, name] : pids) {
    const long long after = CpuTicks(pid);
    if (before[pid] < 0 || after < 0) {
      std::printf("idle_cpu %s %d gone\n", name.c_str(), static_cast<int>(pid));
      continue;
    }
    // With 100 ticks per second, 6 ticks over 10 s are 0.06 s of 10 s, so 0.60%. Several busy
    // threads can bring a process above 100%.
    const double share = static_cast<double>(after - before[pid]) / ticks / wall * 100.0;
    std::printf("idle_cpu %s %d %.2f%%\n", name.c_str(), static_cast<int>(pid), share);
  }
  std::printf("idle_cpu over %.1f s\n", wall);
  return 0;
}

}  // namespace vyd::stationcheck
