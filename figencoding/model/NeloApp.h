#pragma once
// What the FIG-encoding program's application object decides without a window: the one
// instance a user runs (a window "Nelo" already there ends the start with a message), and
// the texts of its About box (dialog 100). The program shell (figencoding/ui) builds the
// frame, view and box on them.
#include <string_view>

namespace vyd::figencoding {

inline constexpr const char* kNeloWindowTitle = "Nelo";
inline constexpr const char* kNeloAlreadyRunningText =
    "A Nelo is already running (see tray notification \"Nelo\" in Taskbar)!\nEnd this Nelo via tray notification before "
    "restart the programm.";
inline constexpr int kAboutDialogId = 100;
inline constexpr const char* kAboutTitle = "Nelo: About Nelo";
inline constexpr const char* kAboutVersionText = "Nelo Version 4.6.1.5";
inline constexpr const char* kAboutDateText = "Date: 1/2011";
inline constexpr int ID_APP_ABOUT = 57664;

class CNeloApp {
 public:
  // Step 2 of the start: false (after the message) when a window "Nelo" exists.
  static bool CheckSingleInstance();
};

}  // namespace vyd::figencoding
