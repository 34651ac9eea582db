#pragma once
// The command line of the main program: the four switches of its own, and what the
// framework reads from it.
//
// Switches (each argument compared without regard to case; an argument made only of
// switches, "-DBG-SP", sets each of them; a switch inside another text, a file name that
// holds "-IC", sets nothing):
//   -IC   initial-configuration start: the view enables the main window at once and asks
//         the document for the initial configuration; the device receive loop leaves out
//         its start-up steps; the document clears the switch during its device start-up
//   -SP   the document opens the System Panel trace window at start
//   -DBG  debug mode (traces, no back-channel check for reconfigurations, no offline
//         device link from the lost-connection box)
//   -WOE  the document starts the ensemble-provider simulator once the command handler is
//         connected
// The framework's flags ("/Embedding", "/Automation", also with "-", without regard to
// case) say that the program was started by another program: no splash screen then, and
// an automated start keeps running without a main window.
#include <atomic>
#include <string>
#include <vector>

namespace vyd::mainprogram {

struct StartSwitches {
  bool ic = false;
  bool sp = false;
  bool dbg = false;
  bool woe = false;
  bool operator==(const StartSwitches&) const = default;
};

// The switches of the arguments (without the program's own name).
StartSwitches ReadStartSwitches(const std::vector<std::string>& arguments);

// The switch flags of the running program: false until the start-up reads the command
// line; read by every part of the program, -IC also cleared by the document.
struct SwitchFlags {
  std::atomic<bool> ic{false};
  std::atomic<bool> sp{false};
  std::atomic<bool> dbg{false};
  std::atomic<bool> woe{false};
  void Set(const StartSwitches& s);
  StartSwitches Get() const;
};
SwitchFlags& Switches();

// What the framework's command-line parse gives the main program.
struct CCommandLineInfo {
  bool m_bShowSplash = true;
  bool m_bRunEmbedded = false;
  bool m_bRunAutomated = false;
  // The first argument that is no flag (a file name; the main program does not open it).
  std::string m_strFileName;
};
CCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace vyd::mainprogram
