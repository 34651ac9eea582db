// kestrin: the local server of the profile database. One database object for all clients
// (the main program, the FIG-encoding program, the configuration editor, the control-
// file core), its tray icon, the STI controller it listens to, the profile editor of
// libkestrin_gui.so for its dialogs. It serves on its main thread, also while a dialog
// is open, and ends 3000 ms after its last client has let go (then a pause of 2000 ms),
// or at once when the operator chooses Exit.
//
//   kestrin              serves com.vandrel.Kestrin on the session bus
//   kestrin /RegServer   writes its activation file; -UnregServer removes it
#include "profiles/kestrin/KestrinServer.h"

int main(int argc, char** argv) {
  return vyd::profiles::RunKestrinServer(argc, argv);
}
