// vyd_core: the local server of the control-file core. One core object for all clients
// (the configuration editor creates it; the main program and the simulator reach it by
// its window "VYD Command Handler" and its mailslots), its tray icon, the STI controller
// and the profile database it creates. It ends 3000 ms after its last client has let go,
// or through 57665 (the main program's shutdown 4020, or Exit in the tray menu) with
// exit code 0.
//
//   vyd_core              serves com.vandrel.VYDCore on the session bus
//   vyd_core /RegServer   writes its activation file; -UnregServer removes it
#include "core/CoreServer.h"

int main(int argc, char** argv) { return vyd::core::RunCoreServer(argc, argv); }
