#include "tools/station-check/DayFlow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/AppProfile.h"
#include "platform/Folders.h"
#include "platform/ui/DriveRequest.h"
#include "platform/winmsg/Window.h"
#include "tools/station-check/DayActs.h"
#include "tools/station-check/StationFiles.h"
#include "tools/station-check/StationProcesses.h"
#include "tools/station-check/StationSteps.h"

namespace vyd::stationcheck {
namespace {

namespace fs = std::filesystem;
using platform::drive::Answer;
using platform::drive::Drive;
using platform::drive::Request;

}  // namespace

std::optional<double> SecondsToMavrokStarted(int64_t launchUs) {
  if (launchUs == 0) return std::nullopt;
  for (const LogLine& l : LogLines()) {
    if (l.text.find("Mavrok started") == std::string::npos) continue;
    const std::optional<double> s = SecondsSince(l.timeOfDayUs, launchUs);
    // the log's times are of the second (an earlier run's line of the same day lies before)
    if (s && *s >= -1.0) return std::max(0.0, *s);
  }
  return std::nullopt;
}

int RunDrive(int argc, char** argv, int first) {
  if (argc - first < 3) {
    std::fprintf(stderr, "usage: station-check drive TITLE TARGET ACTION [ARGUMENT ...]\n");
    return 2;
  }
  Request r{argv[first + 1], argv[first + 2], {}};
  for (int i = first + 3; i < argc; ++i) r.args.emplace_back(argv[i]);
  const Answer a = Drive(argv[first], r, 15000);
  std::printf("%s%s", a.text.c_str(), a.text.empty() || a.text.back() != '\n' ? "\n" : "");
  return a.done ? 0 : 1;
}

int RunDay(const DayOptions& options) {
  StepNotes notes;
  std::vector<Step> steps;
  // the launch's time is written by scripts/station just before it starts the main program,
  // which may be after this check started: read when the steps run
  int64_t launchUs = 0;
  double seenReady = -1;  // when the check first saw the main window ready

  // d1. start-up: the main window shows and takes input, the STI-C link is up; the two
  //     figures apart: launch to the "Mavrok started" line (its own time) and launch to
  //     the moment the check sees the window ready
  steps.push_back({1, "d1 start-up: the main window ready, the link up", [&](std::string& detail) {
                     launchUs = LaunchUs();
                     const std::optional<double> started = SecondsToMavrokStarted(launchUs);
                     if (!started) return detail = "no \"Mavrok started\" of this run in the day's log", false;
                     if (!MainWindowReady(detail)) return false;
                     if (seenReady < 0) seenReady = static_cast<double>(WallClockUs() - launchUs) / 1e6;
                     const double seen = seenReady;
                     // the stream wizard needs the device's settings (its encoders' among
                     // them), and a dialog opened while the connection's conformity check
                     // still runs holds the start-up back: the operator waits for both
                     double initialised = -1;
                     for (const LogLine& l : LogLines()) {
                       if (l.text.find("Check system conformity") == std::string::npos) continue;
                       const std::optional<double> s = SecondsSince(l.timeOfDayUs, launchUs);
                       if (!s || *s < -1.0) continue;
                       initialised = std::max(0.0, *s);
                     }
                     if (initialised < 0)
                       return detail = "the start-up has not checked the system's conformity yet (no \"Check system "
                                       "conformity\" line in the log)",
                              false;
                     if (!ConformityCheckAnswered(launchUs, initialised))
                       return detail = "the conformity check still runs (the simulator has not yet given the CURRENT "
                                       "configuration it asks for last)",
                              false;
                     if (const std::string missing = EncoderSettingsMissing(); !missing.empty())
                       return detail = "the start-up has not read the device's settings yet (" + missing + ")", false;
                     const EmulatorRecord emulator = ReadEmulatorRecord();
                     if (emulator.ports.empty() || !emulator.Delivered(emulator.ports.front(), "6C A7 00"))
                       return detail = "the device was not told the STI-C link is up (167 0)", false;
                     const auto profile = Get(kMain, "self", "text", {Ids(kShownProfile)}, detail);
                     char text[200];
                     std::snprintf(text, sizeof text, "launch to \"Mavrok started\" %.2f s (its log line), to the "
                                   "main window seen ready %.2f s, to the conformity check %.0f s (log line)",
                                   *started, seen, initialised);
                     detail = text;
                     if (profile) detail += "; CURRENT in profile \"" + *profile + "\"";
                     return true;
                   }, 90});

  // d2. File/New: the name dialog, "TwoRadios"; the view shows the new configuration
  Script fileNew({Action(kMain, "self", "menu", {"File/New"}), WaitModal(kMain, "Configuration Name"),
                  Action(kMain, "modal", "type", {Ids(kConfigNameEdit), kDayConfig}),
                  Action(kMain, "modal", "click", {"1"}), WaitNoModal(kMain),
                  WaitText(kMain, "self", kShownName, kDayConfig)});
  fileNew.done_ = std::string("the view shows \"") + kDayConfig + "\"";
  steps.push_back({2, "d2 File/New \"TwoRadios\"", std::ref(fileNew)});

  // d3. two audio streams through the stream wizard, one on each encoder
  std::vector<Act> wizard;
  for (const DayStream& s : kStreams) {
    wizard.push_back(Action(kMain, "self", "menu", {"Configuration/Add stream"}));
    wizard.push_back(WaitModal(kMain, "Stream Configuration"));
    wizard.push_back(Action(kMain, "modal", "click", {Ids(kTypeAudio)}));
    wizard.push_back(Action(kMain, "modal", "click", {Ids(kWizNext)}));
    // the list offers the encoders no stream has yet: the first of them is this stream's
    wizard.push_back(Action(kMain, "modal", "choose", {Ids(kCodecList), "0"}));
    wizard.push_back(Action(kMain, "modal", "click", {Ids(kWizNext)}));
    wizard.push_back(Action(kMain, "modal", "type", {Ids(kStreamName), s.name}));
    wizard.push_back(Action(kMain, "modal", "click", {Ids(kWizNext)}));
    wizard.push_back(Action(kMain, "modal", "choosetext", {Ids(kModeList), "stereo"}));
    wizard.push_back(Action(kMain, "modal", "choosetext", {Ids(kSamplingList), "48 kHz"}));
    wizard.push_back(Action(kMain, "modal", "click", {Ids(kWizNext)}));
    // the rate page asks for the kind of the stream where the encoder codes both
    wizard.push_back({"the rate page", [](std::string& d) {
                        const auto state = Get(kMain, "modal", "state", {Ids(kRateKind)}, d);
                        if (!state) return false;
                        if (state->find("\tvisible") == std::string::npos) return true;
                        return Do(kMain, "modal", "choosetext", {Ids(kRateKind), "MPEG Stream"}, d);
                      }});
    wizard.push_back(Action(kMain, "modal", "choosetext", {Ids(kRateList), "128 kBit/s"}));
    wizard.push_back(Action(kMain, "modal", "click", {Ids(kWizFinish)}));
    wizard.push_back(WaitNoModal(kMain));
  }
  wizard.push_back({"the stream list showing both streams", [](std::string& d) {
                      const auto cells = Get(kMain, "self", "cells", {Ids(kStreamList)}, d);
                      if (!cells) return false;
                      for (const DayStream& s : kStreams)
                        if (cells->find(s.name) == std::string::npos) return d = std::string("no ") + s.name, false;
                      return true;
                    }});
  Script streams(std::move(wizard));
  streams.done_ = "Radio One and Radio Two on the two encoders";
  steps.push_back({3, "d3 two audio streams through the stream wizard", std::ref(streams)});

  // d4. the configuration editor: for each stream its sub-channel ("Set"), an audio
  //     component (">>>"), a programme service ("New") with the stream's label, and the
  //     component put into the service; then Config/Export back to the main program
  std::vector<Act> editor;
  editor.push_back(Action(kMain, "self", "menu", {"Configuration/MCI Config"}));
  editor.push_back({"the configuration editor showing the streams", [](std::string& d) {
                      const auto items = Get(kEditor, "self", "items", {Ids(kEdStreams)}, d);
                      if (!items) return false;
                      for (const DayStream& s : kStreams)
                        if (items->find(EditorName(s.name)) == std::string::npos)
                          return d = "no " + EditorName(s.name) + " in " + *items, false;
                      return true;
                    }});
  int row = 0;
  for (const DayStream& s : kStreams) {
    const std::string stream = EditorName(s.name);
    editor.push_back(Action(kEditor, "self", "item", {Ids(kEdStreams), stream}));
    // each sub-channel its own id (the panel offers 00 for every one)
    char subChannel[8];
    std::snprintf(subChannel, sizeof subChannel, "%02d", row);
    editor.push_back(Action(kEditor, "self", "choosetext", {Ids(kEdChannelId), subChannel}));
    editor.push_back(WaitText(kEditor, "self", kEdChannelId, subChannel));
    editor.push_back(Action(kEditor, "self", "click", {Ids(kEdSetChannel)}));
    editor.push_back(WaitRows(kEditor, kEdChannels, row + 1, "SubChId"));
    editor.push_back(Action(kEditor, "self", "click", {Ids(kEdNewComponent)}));
    editor.push_back(WaitModal(kEditor, "Create a Audio-Component !"));
    editor.push_back(Action(kEditor, "modal", "click", {Ids(kEdForeground)}));
    editor.push_back(Action(kEditor, "modal", "click", {"1"}));
    editor.push_back(WaitNoModal(kEditor));
    editor.push_back(WaitRows(kEditor, kEdComponents, row + 1, "CmpId"));
    editor.push_back(Action(kEditor, "self", "click", {Ids(kEdNewService)}));
    editor.push_back(WaitModal(kEditor, "Create a new Service !"));
    editor.push_back(Action(kEditor, "modal", "tab", {"Define Label"}));
    editor.push_back(TypeLabel(kEditor, s.service));
    editor.push_back(Action(kEditor, "modal", "click", {"1"}));
    editor.push_back(WaitNoModal(kEditor));
    editor.push_back(WaitRows(kEditor, kEdServices, 1, Label16(s.service)));
    editor.push_back(Action(kEditor, "self", "select", {Ids(kEdComponents), std::to_string(row)}));
    editor.push_back(Action(kEditor, "self", "click", {Ids(kEdInsert)}));
    editor.push_back(WaitModal(kEditor, "Add a Component to a Service !"));
    editor.push_back(Action(kEditor, "modal", "choosetext", {Ids(kEdInsertService), Label16(s.service)}));
    editor.push_back(Action(kEditor, "modal", "tab", {"Define Label"}));
    editor.push_back(TypeLabel(kEditor, s.service));
    editor.push_back(Action(kEditor, "modal", "click", {"1"}));
    editor.push_back(WaitNoModal(kEditor));
    ++row;
  }
  editor.push_back({"the services with their components and labels", [](std::string& d) {
                      const auto services = Get(kEditor, "self", "items", {Ids(kEdServices)}, d);
                      if (!services) return false;
                      for (const DayStream& s : kStreams)
                        if (services->find(Label16(s.service) + "/" + Label16(s.service)) == std::string::npos)
                          return d = std::string("no service \"") + s.service + "\" with a component in: " + *services,
                                 false;
                      return true;
                    }});
  editor.push_back(Action(kEditor, "self", "menu", {"Config/Export"}));
  editor.push_back(AnswerBoxes(kEditor, "Yes"));
  Script edit(std::move(editor));
  edit.done_ = "two programme services with their components and labels, exported";
  steps.push_back({4, "d4 services, components and labels in the configuration editor, Export", std::ref(edit), 90});

  // d5. the FIG file of the new configuration, generated in the FIG-encoding program from
  //     the editor's labels, coded there and handed back (FIG File/Export FIG File): the
  //     exchange file neloexport.fst names it, and the main view lists it
  // (a generated FIG file goes back at once without the window; a shown one waits for
  // the operator's Export)
  bool exportAsked = false;
  Script nelo({{"the FIG file back in the main program", [&exportAsked, &notes](std::string& d) {
                 const auto exported = FindInStation("neloexport.fst");
                 const auto figs = Get(kMain, "self", "lines", {Ids(kFigList)}, d);
                 const bool named = exported && ReadAll(*exported).find(std::string("FIGFILE=") + kDayConfig) != std::string::npos;
                 if (named && figs && figs->find(kDayConfig) != std::string::npos) return true;
                 if (named && figs && !Rows(*figs).empty()) {
                   // back, but the view shows no name for it (the name of a FIG file not yet
                   // stored comes from the id manager)
                   notes.lines.push_back("the main view lists the FIG file without its name: \"" + Rows(*figs).front() + "\"");
                   return true;
                 }
                 const auto windows = Get(kNelo, "self", "windows", {}, d);
                 const bool shown =
                     windows && windows->find(std::string(kNelo) + "\tQMainWindow\tvisible") != std::string::npos;
                 if (shown && !exportAsked) {
                   std::string ignored;
                   exportAsked = Do(kNelo, "self", "menu", {"FIG File/Export FIG File"}, ignored);
                 }
                 std::string why = exported ? "neloexport.fst is there" : "no neloexport.fst";
                 why += figs ? "; the main view's FIG files: \"" + *figs + "\"" : "";
                 why += shown ? "; Nelo shows" + std::string(exportAsked ? ", Export asked" : "") : "; Nelo does not show";
                 const auto mode = Get(kNelo, "self", "text", {"10009"}, d);
                 if (mode) why += "; Nelo's status \"" + *mode + "\"";
                 const std::string out = ReadAll(OutputFolder() / "mavrok.txt");
                 const size_t at = out.rfind("the FIG file could not be sent");
                 if (at != std::string::npos) why += "; " + out.substr(at, out.find('\n', at) - at);
                 d = why;
                 return false;
               }}});
  nelo.done_ = std::string("neloexport.fst written, the FIG file ") + kDayConfig + " in the main view";
  steps.push_back({5, "d5 the FIG file coded in the FIG-encoding program and handed back", std::ref(nelo), 30});

  // d6. Configuration/Reconfig at the proposed time: the sheet "Reconfiguration" with the
  //     FIG file chosen, Finish; the configuration file is written into the (new) profile
  //     folder and the scheduler holds the item
  DayState state;
  std::vector<Act> reconfigActs = ReconfigSheetActs(state, 0);
  reconfigActs.push_back({"the configuration written into the profile folder", [&state](std::string& d) {
    const std::string log = LogText();
    const size_t canceled = log.rfind("Reconfiguration canceled");
    if (canceled != std::string::npos) {
      const size_t begin = log.rfind('\n', canceled);
      throw std::runtime_error("the main program logs \"" +
                               log.substr(begin + 1, log.find('\n', canceled) - begin - 1) + "\"");
    }
    const auto profile = Get(kMain, "self", "text", {Ids(kShownProfile)}, d);
    if (!profile) return false;
    state.profile = *profile;
    const fs::path file = platform::StationFolder() / *profile / (std::string(kDayConfig) + ".MKC");
    if (!fs::exists(file)) return d = "no " + file.string() + " yet", false;
    return true;
  }});
  Script reconfig(std::move(reconfigActs));
  steps.push_back({6, "d6 Configuration/Reconfig at the proposed time", [&](std::string& detail) {
                     if (!reconfig(detail)) return false;
                     detail = std::string(kDayConfig) + ".MKC in the profile folder " + state.profile + ", due " +
                              TimeOfDay(state.dueStartUs);
                     return true;
                   }, 60});

  // d7. on air at its time: the simulator got the configuration (CONFDEF) and accepted the
  //     reconfiguration, the device got the reconfiguration telegram (165) with the encoder
  //     slots of the two streams at the execution time less KorvaTime, and CURRENT is the
  //     day's configuration
  const int korvaTime = platform::AppProfile("Mavrok").GetProfileInt("Scheduler", "KorvaTime", 15);
  steps.push_back({7, "d7 the reconfiguration on air at its time", [&](std::string& detail) {
                     if (state.dueStartUs == 0) throw std::runtime_error("no reconfiguration was scheduled");
                     const SimulatorLog sim = ReadSimulatorLog();
                     const std::optional<std::string> stored = sim.StoredConfiguration(kDayConfig);
                     if (!stored) return detail = "the simulator has not received the configuration (CONFDEF)", false;
                     for (const char* record : {"SERVICE DEF D100 ", "SERVICE DEF D101 ", "CONFDEF END;"})
                       if (stored->find(record) == std::string::npos)
                         return detail = std::string("the stored block lacks ") + record, false;
                     const std::string storedName = FirstWordAfter(*stored, "CONFDEF DEF ");
                     if (!sim.Got("RCONFIG REQ " + storedName + " "))
                       return detail = "no RCONFIG REQ of " + storedName + " at the simulator", false;
                     if (!sim.Sent("RCONFIG DEF " + storedName + " "))
                       return detail = "the simulator did not accept the reconfiguration", false;
                     const int64_t dueUs = state.dueStartUs - static_cast<int64_t>(korvaTime) * 1000000;
                     const EmulatorRecord emulator = ReadEmulatorRecord();
                     std::vector<std::string> timings;
                     std::string slotError;
                     for (const std::string& port : emulator.ports) {
                       // the first sent near the due time gives the time, the first the device
                       // took (the line may have lost or corrupted earlier ones) the slots
                       std::optional<EmulatorLine> first, took;
                       for (const EmulatorLine& l : emulator.On(port)) {
                         if (l.data.rfind("6C A5", 0) != 0 && !(l.injected && l.data.find(" A5 ") != std::string::npos))
                           continue;
                         const int64_t off = DayDifferenceUs(l.timeOfDayUs, dueUs);
                         if (off < -5000000 || off > 5000000) continue;
                         if (!first) first = l;
                         if (!took && l.taken && l.data.rfind("6C A5", 0) == 0) took = l;
                       }
                       const bool taken = took.has_value();
                       if (!first) {
                         if (WallClockUs() > dueUs + 5000000)
                           throw std::runtime_error("no reconfiguration telegram (165) on " + port + " near its due time " +
                                                    TimeOfDay(dueUs));
                         return detail = "the reconfiguration telegram is not due yet on " + port + " (" +
                                         TimeOfDay(dueUs) + ")", false;
                       }
                       if (!taken) return detail = "the reconfiguration telegram was not delivered on " + port, false;
                       const int64_t lateUs = DayDifferenceUs(first->timeOfDayUs, dueUs);
                       char line[200];
                       std::snprintf(line, sizeof line, "%s: reconfiguration telegram due %s, received %s (%+.3f ms)",
                                     port.c_str(), TimeOfDay(dueUs).c_str(), first->timeText.c_str(),
                                     static_cast<double>(lateUs) / 1000.0);
                       // the slots of the two encoders: 128 kbit/s (16 units of 8 kbit/s), DAB at 48 kHz
                       std::vector<std::string> b;
                       for (size_t i = 5; i < took->bytes.size(); ++i) b.push_back(took->bytes[i]);
                       for (const DayStream& s : kStreams) {
                         const size_t at = 2 + 2 + 3 * static_cast<size_t>(s.encoderLine);
                         if (b.size() <= at + 2 || b[at] != "10" || b[at + 2] != "02")
                           // the switch is still waited for: the day goes on from there
                           if (slotError.empty())
                             slotError = "the reconfiguration telegram on " + port + " (" + took->data.substr(0, 42) +
                                         " ...) does not carry " + s.name + " in encoder slot " +
                                         std::to_string(s.encoderLine) + "; " + line;
                       }
                       timings.push_back(line);
                       if (lateUs < -100000 || lateUs > 1000000) throw std::runtime_error(line);
                     }
                     const std::string before = slotError.empty() ? "" : slotError + "; ";
                     const CurrentFile current = ReadCurrentFile();
                     if (current.name != kDayConfig)
                       return detail = before + "CURRENT.MKC names \"" + current.name + "\", not " + kDayConfig + " yet",
                              false;
                     for (const char* record : {"SERVICE DEF D100 ", "SERVICE DEF D101 "})
                       if (current.mci.find(record) == std::string::npos)
                         return detail = before + std::string("CURRENT.MKC lacks ") + record, false;
                     // the main program's end of the switch (the FIG files' clean-up comes with it)
                     bool switched = false;
                     for (const LogLine& l : LogLines()) {
                       std::string t = l.text;
                       std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
                       if (t.find("successful") == std::string::npos || t.find("reconfiguration") == std::string::npos)
                         continue;
                       if (DayDifferenceUs(l.timeOfDayUs, state.dueStartUs) >= -1000000) switched = true;
                     }
                     if (!switched)
                       return detail = before + "no end of the switch in the day's log (\"... successful(l) "
                                                "reconfiguration\")", false;
                     if (!slotError.empty()) throw std::runtime_error(slotError + "; CURRENT then " + kDayConfig);
                     notes.lines = timings;
                     detail = "stored as " + storedName + "; CURRENT " + kDayConfig + " with its two services";
                     return true;
                   }, 240});

  // d8. the FIG file activated after the switch and on the air: the simulator got it
  //     stored (FIGFILE DEF) and selected (FIGFILE SEL); where the reconfiguration did not
  //     select it already, the operator does: the CURRENT view's FIG file, Activate FF
  // the FIG file's state at the simulator after the messages so far: stored (DEF, gone
  // with DEL) and selected (SEL, gone with DES or DEL)
  const auto figOnAir = [] {
    const SimulatorLog sim = ReadSimulatorLog();
    bool stored = false, selected = false;
    for (const std::string& m : sim.received) {
      if (m.rfind("FIGFILE ", 0) != 0 || FirstWordAfter(m, m.substr(0, 12)).find(kDayConfig) == std::string::npos)
        continue;
      const std::string verb = m.substr(8, 3);
      if (verb == "DEF") stored = true;
      if (verb == "SEL") selected = true;
      if (verb == "DES") selected = false;
      if (verb == "DEL") stored = selected = false;
    }
    return stored && selected;
  };
  // the main program's messages after the switch (its FIG files' clean-up comes some
  // messages after its log line) are over once the simulator's link has been quiet a second
  // (the switch itself shows there as the counter asked for at its time)
  const auto simulatorQuiet = [&state](std::string& d) {
    const SimulatorLog sim = ReadSimulatorLog();
    bool afterSwitch = false;
    for (size_t i = 0; i < sim.received.size() && i < sim.receivedAt.size(); ++i)
      if (sim.receivedAt[i] >= 0 && DayDifferenceUs(sim.receivedAt[i], state.dueStartUs) >= -500000) afterSwitch = true;
    if (!afterSwitch) return d = "the simulator's log holds nothing of the switch yet", false;
    if (DayDifferenceUs(sim.receivedAt.back(), WallClockUs()) <= -1000000) return true;
    d = "the main program still talks to the simulator after the switch";
    return false;
  };
  Script activate({{"the simulator's link quiet after the switch", simulatorQuiet},
                   {"the FIG file chosen in the CURRENT view", [&](std::string& d) {
                      if (figOnAir()) return true;
                      if (!Do(kMain, "self", "menu", {"View/Current Config"}, d)) return false;
                      if (!Do(kMain, "self", "select", {Ids(kFigList), "0"}, d)) return false;  // the day's only one
                      return Do(kMain, "self", "click", {Ids(kActivateFF)}, d);
                    }},
                   AnswerBoxes(kMain, "Yes"),
                   {"the FIG file on the air", [&](std::string& d) {
                      if (figOnAir()) return true;
                      d = "the FIG file is not stored and selected at the simulator (FIGFILE DEF and SEL, no DEL or DES "
                          "after them)";
                      return false;
                    }}});
  activate.done_ = std::string("the FIG file ") + kDayConfig + " stored and selected at the simulator";
  steps.push_back({8, "d8 the FIG file activated and on the air", std::ref(activate), 60});

  // d9. the shutdown: the main window closed, its save question answered Yes, every
  //     further question answered; the main program ends with "Mavrok stopped"
  bool closing = false;
  Script shutdown = Shutdown(&closing);
  steps.push_back({9, "d9 shutdown with the save question answered", std::ref(shutdown), 60});

  // d10. what was on the air at the end of the day, kept for the restart to compare with
  steps.push_back({10, "d10 what was on the air kept for the restart", [](std::string& detail) {
                     const std::optional<fs::path> current = FindInStation("current.mkc");
                     if (!current) return detail = "no CURRENT.MKC", false;
                     const ConfigurationContent content = ReadConfigurationContent(*current);
                     if (content.name != kDayConfig || content.mci.empty())
                       return detail = "CURRENT.MKC holds \"" + content.name + "\", not " + kDayConfig, false;
                     std::error_code ec;
                     fs::copy_file(*current, OnAirBeforeRestartFile(), fs::copy_options::overwrite_existing, ec);
                     if (ec) return detail = OnAirBeforeRestartFile().string() + ": " + ec.message(), false;
                     detail = std::to_string(content.streams.size()) + " streams, " + std::to_string(content.mci.size()) +
                              " MCI messages, " + std::to_string(content.figRecords.size()) + " FIG file records in " +
                              OnAirBeforeRestartFile().filename().string();
                     return true;
                   }});

  return RunSteps(steps, options.lastStep, options.timeout, notes, [&] { return closing; }, options.goOn);
}

int RunDayRestart(const DayOptions& options) {
  StepNotes notes;
  std::vector<Step> steps;
  int64_t launchUs = 0;  // read when the step runs (see RunDay)
  steps.push_back({1, "r1 restart in the same station folder: connected within its bounds",
                   [&](std::string& detail) {
                     launchUs = LaunchUs();
                     const std::optional<double> started = SecondsToMavrokStarted(launchUs);
                     if (!started) return detail = "no \"Mavrok started\" of this run in the day's log", false;
                     if (!MainWindowReady(detail)) return false;
                     const EmulatorRecord emulator = ReadEmulatorRecord();
                     bool up = false;
                     for (const EmulatorLine& l : emulator.lines)
                       up = up || (l.taken && l.data.rfind("6C A7 00", 0) == 0 && AtOrAfter(l.timeOfDayUs, launchUs));
                     if (!up) return detail = "the device has not been told the STI-C link is up (167 0) since the start", false;
                     // the restart runs on a copy of the build: every program of the station,
                     // the servers the bus starts among them, runs from the copy's programs
                     const fs::path mine = fs::path(ProgramFile(::getpid())).parent_path();
                     for (const char* program : {"mavrok", "vyd_core", "pavonel", "kestrin", "tovaly"}) {
                       const std::vector<pid_t> pids = StationProcesses(program);
                       if (pids.empty()) return detail = std::string(program) + " does not run", false;
                       for (const pid_t pid : pids)
                         if (const std::string file = ProgramFile(pid); fs::path(file).parent_path() != mine)
                           return detail = std::string(program) + " runs " + file + ", not the one in " + mine.string(), false;
                     }
                     // the schedule belongs to the station folder it is in, whatever folder that is
                     const std::string scl = platform::AppProfile("Mavrok").GetProfileString("Scheduler", "SclFile", "");
                     if (scl.empty() || fs::path(scl).is_absolute())
                       return detail = "the scheduler list is \"" + scl + "\", not a name in the station folder", false;
                     char text[120];
                     std::snprintf(text, sizeof text, "launch to \"Mavrok started\" %.2f s, to the main window ready "
                                   "%.2f s", *started, static_cast<double>(WallClockUs() - launchUs) / 1e6);
                     detail = text + std::string("; every program from ") + mine.string();
                     return true;
                   }, 60});
  steps.push_back({2, "r2 the same CURRENT shown", [&](std::string& detail) {
                     const auto name = Get(kMain, "self", "text", {Ids(kShownName)}, detail);
                     if (!name) return false;
                     if (*name != kDayConfig) return detail = "the view shows \"" + *name + "\"", false;
                     detail = std::string("CURRENT ") + kDayConfig;
                     return true;
                   }});
  // r3. CURRENT by its content: the streams, the MCI and the FIG file of what was on the
  //     air before the restart (CURRENT.MKC as the day left it)
  const ConfigurationContent before = ReadConfigurationContent(OnAirBeforeRestartFile());
  steps.push_back({3, "r3 CURRENT holds what was on the air before", [&](std::string& detail) {
                     if (!before.read) throw std::runtime_error("no " + OnAirBeforeRestartFile().string() + " of the day");
                     const std::optional<fs::path> current = FindInStation("current.mkc");
                     if (!current) return detail = "no CURRENT.MKC", false;
                     const ConfigurationContent now = ReadConfigurationContent(*current);
                     if (now.name != before.name) return detail = "CURRENT.MKC names \"" + now.name + "\"", false;
                     if (const std::string d = now.DifferenceTo(before); !d.empty()) return detail = d, false;
                     detail = before.name + ": " + std::to_string(before.streams.size()) + " streams, " +
                              std::to_string(before.mci.size()) + " MCI messages, " +
                              std::to_string(before.figRecords.size()) + " FIG file records as before";
                     return true;
                   }});
  // r4. on the air again: the ensemble provider (the simulator, started anew and empty)
  //     was given the configuration and its FIG file, accepted the reconfiguration and
  //     selected the FIG file; the device got the reconfiguration telegram with both
  //     encoders; the figures from the launch
  steps.push_back({4, "r4 CURRENT on the air again at the ensemble provider and the device", [&](std::string& detail) {
                     return OnAirAgain(before, launchUs, "launch", detail);
                   }, 240});
  // r5. the maps name what the ensemble provider now holds, and every stored name was found
  steps.push_back({5, "r5 the maps and the stored names", [&](std::string& detail) {
                     return MapsHoldTheDay(launchUs, detail);
                   }, 30});
  return RunSteps(steps, options.lastStep, options.timeout, notes, {}, options.goOn);
}

int RunDayFiles() {
  std::vector<std::string> done;
  const auto fail = [](const std::string& why) {
    std::printf("step files: FAILED (%s)\n", why.c_str());
    return 1;
  };
  std::string last;
  for (const LogLine& l : LogLines())
    if (!l.text.empty()) last = l.text;
  if (last.find("Mavrok stopped") == std::string::npos)
    return fail("the day's log does not end with \"Mavrok stopped\" but \"" + last + "\"");
  done.push_back("the log ends with \"Mavrok stopped\"");

  std::string error;
  std::vector<ProfileRecord> profiles;
  if (!ReadProfileDatabase(&profiles, &error)) return fail(error);
  if (profiles.empty()) return fail("kestrin.sdb holds no profile");
  done.push_back("kestrin.sdb " + std::to_string(profiles.size()) + " profile(s)");
  std::vector<ProfileId> ids;
  if (!ReadProfileIds(&ids, &error)) return fail(error);
  done.push_back("IDMAP.BIN " + std::to_string(ids.size()) + " id(s)");
  std::vector<std::string> configurations, figFiles;
  if (!ReadStoredMapNames("MCIMAP.BIN", true, &configurations, &error)) return fail(error);
  if (!ReadStoredMapNames("FFMAP.BIN", false, &figFiles, &error)) return fail(error);
  const auto stored = std::find_if(configurations.begin(), configurations.end(), [](const std::string& n) {
    return n.size() > 3 && n.compare(3, std::string::npos, kDayConfig) == 0;
  });
  const auto fig = std::find_if(figFiles.begin(), figFiles.end(),
                                [](const std::string& n) { return n.find(kDayConfig) != std::string::npos; });
  // the maps name what the ensemble provider holds: where the simulator, started again with
  // the station, told the main program it holds nothing (CONNAME DEF 00 last), they are empty
  std::vector<std::string> notes;
  if (stored == configurations.end() || fig == figFiles.end()) {
    const SimulatorLog sim = ReadSimulatorLog();
    std::string lastNames;
    for (const std::string& m : sim.sent)
      if (m.rfind("CONNAME DEF", 0) == 0) lastNames = m;
    if (lastNames.rfind("CONNAME DEF 00", 0) != 0) {
      if (stored == configurations.end()) return fail(std::string("MCIMAP.BIN does not hold ") + kDayConfig);
      return fail(std::string("FFMAP.BIN does not hold the FIG file ") + kDayConfig);
    }
    done.push_back("MCIMAP.BIN " + std::to_string(configurations.size()) + " and FFMAP.BIN " +
                   std::to_string(figFiles.size()) + " stored name(s)");
    notes.push_back(std::string("MCIMAP.BIN/FFMAP.BIN do not hold ") + kDayConfig +
                    ": the simulator, started again, reported no stored configuration (" + lastNames + ")");
  } else {
    done.push_back("MCIMAP.BIN " + *stored + ", FFMAP.BIN " + *fig);
  }

  const CurrentFile current = ReadCurrentFile();
  if (current.name != kDayConfig) return fail("CURRENT.MKC names \"" + current.name + "\"");
  for (const char* record : {"SERVICE DEF D100 ", "SERVICE DEF D101 ", "CONFDEF END;"})
    if (current.mci.find(record) == std::string::npos) return fail(std::string("CURRENT.MKC lacks ") + record);
  done.push_back("CURRENT.MKC " + current.name);

  // the configuration in its profile folder, whole; no file without a name beside it
  const std::string profile = profiles.back().name;
  const fs::path folder = platform::StationFolder() / profile;
  const std::string text = ReadAll(folder / (std::string(kDayConfig) + ".MKC"));
  if (text.find("[MCI]") == std::string::npos || text.find("CONFDEF END;") == std::string::npos)
    return fail((folder / (std::string(kDayConfig) + ".MKC")).string() + " is missing or does not read whole");
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() >= 4 && name[0] == '.') return fail("the profile folder holds a file without a name: " + name);
  }
  done.push_back(folder.filename().string() + "/" + kDayConfig + ".MKC");
  for (const char* name : {"neloexport.fst", "neloimport.fst"})
    if (!FindInStation(name)) return fail(std::string("no ") + name);

  std::string line;
  for (const std::string& d : done) line += (line.empty() ? "" : "; ") + d;
  std::printf("step files: ok (%s)\n", line.c_str());
  for (const std::string& n : notes) std::printf("  %s\n", n.c_str());
  return 0;
}

}  // namespace vyd::stationcheck
