#include "tools/station-check/DayActs.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/ui/DriveRequest.h"
#include "platform/winmsg/Window.h"
#include "tools/station-check/StationFiles.h"

namespace vyd::stationcheck {

namespace fs = std::filesystem;
using platform::drive::Answer;
using platform::drive::Drive;
using platform::drive::Request;

// One request; false with the answer's text when it was not done.
bool Do(const std::string& window, const std::string& target, const std::string& action,
        std::vector<std::string> args, std::string& detail) {
  const Answer a = Drive(window, Request{target, action, std::move(args)}, 15000);
  if (!a.done) detail = window + " " + target + " " + action + ": " + a.text;
  return a.done;
}
// A read's text, or nothing with the reason in detail.
std::optional<std::string> Get(const std::string& window, const std::string& target, const std::string& action,
                               std::vector<std::string> args, std::string& detail) {
  const Answer a = Drive(window, Request{target, action, std::move(args)}, 15000);
  if (!a.done) {
    detail = window + " " + target + " " + action + ": " + a.text;
    return std::nullopt;
  }
  return a.text;
}

// The title of the program's active modal window, or "" when none is open.
std::string ModalTitle(const std::string& window) {
  const Answer a = Drive(window, Request{"modal", "title", {}}, 15000);
  return a.done ? a.text : std::string();
}



// An operator's action, done once. When it is still running (it opened a modal window, or
// it waits for a server), the next act comes only when a modal window is open or the
// program is idle again, as an operator waits for a busy program.
Act Action(const std::string& window, const std::string& target, const std::string& action,
           std::vector<std::string> args) {
  std::string what = action;
  for (const std::string& a : args) what += " " + a;
  auto running = std::make_shared<bool>(false);
  return {what + " (" + window + ", " + target + ")", [=](std::string& d) {
            if (!*running) {
              // an action on a window that is no modal one waits until the commands before
              // it have ended (a command that opened a dialog goes on after its OK)
              if (target != "modal") {
                const Answer busy = Drive(window, Request{"self", "busy", {}}, 15000);
                if (!busy.done || busy.text != "idle") return d = "the program is busy: " + busy.text, false;
              }
              const Answer a = Drive(window, Request{target, action, args}, 15000);
              if (!a.done) return d = window + " " + target + " " + action + ": " + a.text, false;
              if (a.text != "running") return true;
              *running = true;
            }
            if (!ModalTitle(window).empty()) return true;
            const Answer busy = Drive(window, Request{"self", "busy", {}}, 15000);
            if (busy.done && busy.text == "idle") return true;
            // the command closed the window it came to (the editor's Export hides it)
            if (!platform::FindWindow(window)) return true;
            d = "the program is busy: " + busy.text;
            return false;
          }};
}
Act WaitModal(const std::string& window, const std::string& title) {
  return {"the window \"" + title + "\" of " + window, [=](std::string& d) {
            const std::string shown = ModalTitle(window);
            if (shown == title) return true;
            d = shown.empty() ? "no modal window open" : "\"" + shown + "\" is open";
            return false;
          }};
}
Act WaitNoModal(const std::string& window) {
  return {"every modal window of " + window + " closed", [=](std::string& d) {
            const std::string shown = ModalTitle(window);
            if (shown.empty()) return true;
            d = "\"" + shown + "\" is still open";
            return false;
          }};
}
Act WaitText(const std::string& window, const std::string& target, int id, const std::string& text) {
  return {"control " + Ids(id) + " of " + window + " showing \"" + text + "\"", [=](std::string& d) {
            const auto shown = Get(window, target, "text", {Ids(id)}, d);
            if (shown && *shown == text) return true;
            if (shown) d = "it shows \"" + *shown + "\"";
            return false;
          }};
}

std::vector<std::string> Rows(const std::string& text) {
  std::vector<std::string> out = platform::drive::Lines(text);
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::optional<double> SecondsSince(int64_t timeOfDayUs, int64_t launchUs) {
  if (timeOfDayUs < 0) return std::nullopt;
  return static_cast<double>(DayDifferenceUs(timeOfDayUs, launchUs)) / 1e6;
}

int64_t LaunchUs() {
  const std::string text = ReadAll(OutputFolder() / "mavrok.started");
  return text.empty() ? 0 : static_cast<int64_t>(std::strtod(text.c_str(), nullptr) * 1e6);
}

// Whether the main window shows and takes input: visible and enabled, the splash gone.
// Whether the simulator has answered the conformity check's last question, the one for
// the CURRENT configuration, asked at or after the check's log line (seconds after the
// launch; the log has whole seconds).
bool ConformityCheckAnswered(int64_t launchUs, double checkSeconds) {
  const SimulatorLog sim = ReadSimulatorLog();
  double asked = -1;
  for (size_t i = 0; i < sim.received.size(); ++i) {
    if (!sim.received[i].rfind("CONFDEF INF CURRENT", 0) == 0) continue;
    const std::optional<double> s = SecondsSince(sim.receivedAt[i], launchUs);
    if (s && *s >= checkSeconds - 1.0) asked = *s;
  }
  if (asked < 0) return false;
  for (size_t i = 0; i < sim.sent.size(); ++i) {
    if (!sim.sent[i].rfind("CONFDEF END", 0) == 0) continue;
    const std::optional<double> s = SecondsSince(sim.sentAt[i], launchUs);
    if (s && *s >= asked) return true;
  }
  return false;
}

// What the device has not yet taken of the requests for its encoders' settings (1B, 34,
// 50, 38 to each encoder the main program asks), or "" once it has taken them all.
std::string EncoderSettingsMissing() {
  const EmulatorRecord emulator = ReadEmulatorRecord();
  if (emulator.ports.empty()) return "no device port in the emulator's record";
  const std::string& port = emulator.ports.front();
  std::vector<std::string> encoders;
  for (const EmulatorLine& l : emulator.On(port))
    if (l.bytes.size() > 6 && l.data.rfind("A4 ", 0) == 0) {
      const std::string address = l.data.substr(3, 2);
      if (std::find(encoders.begin(), encoders.end(), address) == encoders.end()) encoders.push_back(address);
    }
  if (encoders.empty()) return "no request for an encoder's settings yet";
  std::string missing;
  for (const std::string& address : encoders)
    for (const char* request : {"1B", "34", "50", "38"})
      if (!emulator.Delivered(port, "A4 " + address + " " + request))
        missing += (missing.empty() ? "" : ", ") + ("A4 " + address + " " + request);
  return missing.empty() ? missing : "not taken yet: " + missing;
}

bool MainWindowReady(std::string& detail) {
  const auto windows = Get(kMain, "self", "windows", {}, detail);
  if (!windows) return false;
  bool ready = false;
  for (const std::string& line : Rows(*windows)) {
    const std::vector<std::string> f = platform::drive::Fields(line);
    if (f.size() < 4) continue;
    if (f[0] == kMain) ready = f[2] == "visible" && f[3] == "enabled";
    if (f[2] == "visible" && f[1].find("Splash") != std::string::npos) return detail = "the splash shows", false;
    // the wait for the device's initialisation: the operator waits for it to close
    if (f[2] == "visible" && f[0] == "Please Wait") {
      std::string said;
      const auto text = Get(kMain, "title:Please Wait", "text", {"1191"}, said);
      detail = "the main program still waits for the device (\"Please Wait\": " + (text ? *text : said) + ")";
      return false;
    }
  }
  if (!ready) {
    // which windows show, for the one who reads the failure
    std::string shown;
    for (const std::string& line : Rows(*windows)) {
      const std::vector<std::string> f = platform::drive::Fields(line);
      if (f.size() >= 4 && f[2] == "visible") shown += (shown.empty() ? "" : ", ") + ("\"" + f[0] + "\" " + f[3]);
    }
    detail = "the main window is hidden or disabled (shown: " + (shown.empty() ? std::string("none") : shown) + ")";
  }
  return ready;
}

// The editor names a stream as the main program wrote it: blanks become "_".
std::string EditorName(std::string name) {
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}


// The next wall-clock time (now or later) with that local time of day.
int64_t NextLocalTimeUs(int hour, int minute, int second) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  std::time_t at = std::mktime(&local);
  if (at + 60 < now) at += 86400;
  return static_cast<int64_t>(at) * 1000000;
}

// A label as the editor shows it: 16 characters, padded with blanks.
std::string Label16(std::string label) {
  label.resize(16, ' ');
  return label;
}

// Until the tree shows at least that many top-level items with the text in them.
Act WaitRows(const std::string& window, int id, size_t rows, const std::string& text) {
  return {"tree " + Ids(id) + " of " + window + " with " + std::to_string(rows) + " item(s) \"" + text + "\"",
          [=](std::string& d) {
            const Answer box = Drive(window, Request{"modal", "box", {}}, 15000);
            if (box.done) throw std::runtime_error(window + " says: " + box.text);
            const auto items = Get(window, "self", "items", {Ids(id)}, d);
            if (!items) return false;
            size_t top = 0;
            for (const std::string& l : Rows(*items))
              if (l.find('/') == std::string::npos && l.find(text) != std::string::npos) ++top;
            if (top >= rows) return true;
            d = "it shows: " + *items;
            return false;
          }};
}

// The label control edits in place: the preset label goes (Delete at every character),
// then the label is typed.
Act TypeLabel(const std::string& window, const std::string& label) {
  return {"the label \"" + label + "\" typed", [=](std::string& d) {
            if (!Do(window, "modal", "key", {Ids(kEdLabel), "Home"}, d)) return false;
            for (int i = 0; i < 16; ++i)
              if (!Do(window, "modal", "key", {Ids(kEdLabel), "Delete"}, d)) return false;
            return Do(window, "modal", "keys", {Ids(kEdLabel), label}, d);
          }};
}

// The questions a command asks: each box answered so, and its text noted; done when no
// box is open any more.
Act AnswerBoxes(const std::string& window, const std::string& answer) {
  return {"the questions of " + window + " answered " + answer, [=](std::string& d) {
            for (int i = 0; i < 10; ++i) {
              const Answer box = Drive(window, Request{"modal", "box", {}}, 15000);
              if (!box.done) return true;
              std::string text = box.text;
              std::replace(text.begin(), text.end(), '\n', ' ');
              std::printf("  %s asks: %s-> %s\n", window.c_str(), text.c_str(), answer.c_str());
              // a box that only tells takes its OK
              if (!Do(window, "modal", "answer", {answer}, d) && !Do(window, "modal", "answer", {"OK"}, d)) return false;
            }
            d = "the questions do not end";
            return false;
          }};
}

// The shutdown as the operator does it: the main window closed, each question it asks
// answered Yes, until the main program has ended with "Mavrok stopped" (*closing is set
// from the close on: the main program may end).
Script Shutdown(bool* closing) {
  Script s({{"the main window closed", [closing](std::string& d) {
               const platform::WindowHandle w = platform::FindWindow(kMain);
               if (!w || !platform::PostMessage(w, platform::WM_CLOSE)) return d = "the main window took no close", false;
               *closing = true;
               return true;
             }},
            {"its questions answered", [](std::string& d) {
               if (fs::exists(OutputFolder() / "mavrok.ended")) return true;
               const Answer box = Drive(kMain, Request{"modal", "box", {}}, 15000);
               if (box.done) {
                 std::string text = box.text;
                 std::replace(text.begin(), text.end(), '\n', ' ');
                 const bool yes = Do(kMain, "modal", "answer", {"Yes"}, d);
                 if (yes || Do(kMain, "modal", "answer", {"OK"}, d))
                   std::printf("  the main program asks: %s-> %s\n", text.c_str(), yes ? "Yes" : "OK");
               }
               d = "the main program has not ended";
               return false;
             }},
            {"\"Mavrok stopped\" in the log", [](std::string& d) {
               std::string last;
               for (const LogLine& l : LogLines())
                 if (!l.text.empty()) last = l.text;
               if (last.find("Mavrok stopped") != std::string::npos) return true;
               d = "the day's log ends with \"" + last + "\"";
               return false;
             }}});
  s.done_ = "the main program ended after its questions";
  return s;
}

fs::path OnAirBeforeRestartFile() { return OutputFolder() / "day-on-air.MKC"; }

namespace {
bool StartsWithText(const std::string& s, const char* start) { return s.rfind(start, 0) == 0; }

// The MCI messages that carry the configuration itself (its DEF names it under its stored
// name and counts its FIG files, USEFIGF names them by their stored names).
std::vector<std::string> CarriedMci(const std::vector<std::string>& messages) {
  std::vector<std::string> out;
  for (std::string m : messages) {
    while (!m.empty() && (m.back() == '\r' || m.back() == ' ')) m.pop_back();
    if (StartsWithText(m, "CONFDEF ") || StartsWithText(m, "USEFIGF ")) continue;
    out.push_back(m);
  }
  return out;
}
std::vector<std::string> FigRecords(const std::vector<std::string>& messages) {
  std::vector<std::string> out;
  for (const std::string& m : messages)
    if (StartsWithText(m, "FIGFILE REC ")) out.push_back(m);
  return out;
}
std::string Seconds(int64_t us) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(us) / 1e6);
  return text;
}
}  // namespace

bool OnAirAgain(const ConfigurationContent& before, int64_t sinceUs, const std::string& since, std::string& detail) {
  const SimulatorLog sim = ReadSimulatorLog();
  const std::vector<std::string> block = sim.StoredConfigurationSince(before.name, sinceUs);
  if (block.empty()) return detail = "the ensemble provider was not given " + before.name + " since the " + since, false;
  const std::string storedName = FirstWordAfter(block.front(), "CONFDEF DEF ");
  if (CarriedMci(block) != CarriedMci(before.mci))
    throw std::runtime_error("the ensemble provider was given another " + before.name + " than was on the air: " +
                             block.front() + " ...");
  int64_t acceptedAt = -1;
  for (size_t i = 0; i < sim.sent.size(); ++i)
    if (StartsWithText(sim.sent[i], ("RCONFIG DEF " + storedName + " ").c_str()) && i < sim.sentAt.size() &&
        sim.sentAt[i] >= 0 && AtOrAfter(sim.sentAt[i], sinceUs, 1000))
      acceptedAt = sim.sentAt[i];
  if (!sim.GotSince("RCONFIG REQ " + storedName + " ", sinceUs))
    return detail = storedName + " stored, its reconfiguration not requested yet", false;
  if (acceptedAt < 0) return detail = "the reconfiguration of " + storedName + " not accepted", false;
  if (!before.figRecords.empty()) {
    const std::vector<std::string> fig = sim.StoredFigFileSince(before.name, sinceUs);
    if (fig.empty()) return detail = "the FIG file of " + before.name + " not stored again", false;
    if (FigRecords(fig) != FigRecords(before.figRecords))
      throw std::runtime_error("the FIG file given again differs from the one on the air: " + fig.front());
    const std::string figName = FirstWordAfter(fig.front(), "FIGFILE DEF ");
    if (!sim.GotSince("FIGFILE SEL " + figName, sinceUs)) return detail = "the FIG file " + figName + " not selected", false;
  }
  // the device: the first reconfiguration telegram it took since, with both encoders' slots
  const EmulatorRecord emulator = ReadEmulatorRecord();
  std::string atDevice;
  for (const std::string& port : emulator.ports) {
    std::optional<EmulatorLine> took;
    for (const EmulatorLine& l : emulator.On(port))
      if (!took && l.taken && l.data.rfind("6C A5", 0) == 0 && AtOrAfter(l.timeOfDayUs, sinceUs)) took = l;
    if (!took) return detail = "the device on " + port + " has not taken a reconfiguration telegram since the " + since, false;
    std::vector<std::string> b(took->bytes.begin() + std::min<size_t>(5, took->bytes.size()), took->bytes.end());
    for (const DayStream& s : kStreams) {
      const size_t at = 2 + 2 + 3 * static_cast<size_t>(s.encoderLine);
      if (b.size() <= at + 2 || b[at] != "10" || b[at + 2] != "02")
        throw std::runtime_error("the reconfiguration telegram on " + port + " (" + took->data.substr(0, 42) +
                                 " ...) does not carry " + s.name);
    }
    atDevice += (atDevice.empty() ? "" : ", ") + port + " " + Seconds(DayDifferenceUs(took->timeOfDayUs, sinceUs));
  }
  detail = "stored as " + storedName + "; accepted " + Seconds(DayDifferenceUs(acceptedAt, sinceUs)) +
           " and on the air at the device (" + atDevice + ") after the " + since;
  return true;
}

bool MapsHoldTheDay(int64_t sinceUs, std::string& detail) {
  for (const LogLine& l : LogLines())
    if (l.text.find("no stored name") != std::string::npos && AtOrAfter(l.timeOfDayUs, sinceUs, 1000000))
      throw std::runtime_error("the main program logs \"" + l.text + "\"");
  std::string error;
  std::vector<std::string> configurations, figFiles;
  if (!ReadStoredMapNames("MCIMAP.BIN", true, &configurations, &error)) return detail = error, false;
  if (!ReadStoredMapNames("FFMAP.BIN", false, &figFiles, &error)) return detail = error, false;
  const auto names = [](const std::vector<std::string>& v) {
    std::string t;
    for (const std::string& n : v) t += (t.empty() ? "" : ", ") + n;
    return t.empty() ? std::string("none") : t;
  };
  const auto holds = [](const std::vector<std::string>& v) {
    return std::any_of(v.begin(), v.end(), [](const std::string& n) {
      return n.size() > 3 && n.compare(3, std::string::npos, kDayConfig) == 0;
    });
  };
  if (!holds(configurations)) return detail = "MCIMAP.BIN names " + names(configurations), false;
  if (!holds(figFiles)) return detail = "FFMAP.BIN names " + names(figFiles), false;
  std::vector<ProfileId> ids;
  if (!ReadProfileIds(&ids, &error)) return detail = error, false;
  if (ids.empty()) return detail = "IDMAP.BIN holds no profile", false;
  detail = "MCIMAP.BIN " + names(configurations) + ", FFMAP.BIN " + names(figFiles) + ", IDMAP.BIN " +
           std::to_string(ids.size()) + " profile(s); no \"no stored name\" in the log";
  return true;
}

namespace {

// A start time a number of seconds after h:m:s, as the picker's three fields.
void AddSeconds(int hms[3], int seconds) {
  const int total = ((hms[0] * 3600 + hms[1] * 60 + hms[2] + seconds) % 86400 + 86400) % 86400;
  hms[0] = total / 3600;
  hms[1] = total / 60 % 60;
  hms[2] = total % 60;
}

}  // namespace

std::vector<Act> ReconfigSheetActs(DayState& state, int laterSeconds) {
  return {Action(kMain, "self", "menu", {"Configuration/Reconfig"}),
          {"the sheet \"Reconfiguration\"", [](std::string& d) {
             const Answer box = Drive(kMain, Request{"modal", "box", {}}, 15000);
             if (box.done) {
               std::string ignored;
               Do(kMain, "modal", "answer", {"OK"}, ignored);  // the operator closes it
               throw std::runtime_error("Reconfig refused: " + box.text);
             }
             const std::string shown = ModalTitle(kMain);
             if (shown == "Reconfiguration") return true;
             d = shown.empty() ? "no sheet open" : "\"" + shown + "\" is open";
             return false;
           }},
          {"the sheet's FIG files page: the day's FIG file chosen, Next", [](std::string& d) {
             const auto page = Get(kMain, "modal", "state", {Ids(kStartHour)}, d);
             if (page && page->find("\tvisible") != std::string::npos) return true;  // the times page
             const auto lines = Get(kMain, "modal", "lines", {Ids(kSheetFigList)}, d);
             if (!lines) return false;
             const std::vector<std::string> rows = Rows(*lines);
             for (size_t i = 0; i < rows.size(); ++i)
               if (rows[i].rfind(kDayConfig, 0) == 0 &&
                   !Do(kMain, "modal", "select", {Ids(kSheetFigList), std::to_string(i)}, d))
                 return false;
             Do(kMain, "modal", "click", {Ids(kWizNext)}, d);
             return false;  // and look again
           }},
          {laterSeconds == 0 ? "the proposed start read" : "the start later than proposed",
           [&state, laterSeconds](std::string& d) {
             // the start is the time picker's (the sheet keeps it after the lead)
             int hms[3] = {0, 0, 0};
             const auto proposed = Get(kMain, "modal", "text", {Ids(kStartPicker)}, d);
             if (!proposed) return false;
             if (std::sscanf(proposed->c_str(), "%d:%d:%d", &hms[0], &hms[1], &hms[2]) != 3)
               return d = "the start picker shows \"" + *proposed + "\"", false;
             if (laterSeconds != 0) {
               // the operator types the time over the picker's fields
               AddSeconds(hms, laterSeconds);
               char at[16];
               std::snprintf(at, sizeof at, "%02d:%02d:%02d", hms[0], hms[1], hms[2]);
               if (!Do(kMain, "modal", "type", {Ids(kStartPicker), at}, d)) return false;
               const auto shown = Get(kMain, "modal", "text", {Ids(kStartPicker)}, d);
               if (!shown) return false;
               if (*shown != at)
                 throw std::runtime_error(std::string("the start picker shows ") + *shown + ", not " + at);
             }
             state.dueStartUs = NextLocalTimeUs(hms[0], hms[1], hms[2]);
             return true;
           }},
          Action(kMain, "modal", "click", {Ids(kWizFinish)}),
          {"the reconfiguration scheduled", [](std::string& d) {
             const Answer box = Drive(kMain, Request{"modal", "box", {}}, 15000);
             if (box.done) {
               std::string ignored;
               Do(kMain, "modal", "answer", {"OK"}, ignored);
               throw std::runtime_error("the reconfiguration's save said: " + box.text);
             }
             if (!ModalTitle(kMain).empty()) return d = "a window is still open", false;
             return true;
           }}};
}

}  // namespace vyd::stationcheck
