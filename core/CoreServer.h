#pragma once
// The server vyd_core as a function: registration switches, or the server with its one
// core object (tray icon, STI controller, profile database) on the session bus.
namespace vyd::core {

int RunCoreServer(int argc, char** argv);

}  // namespace vyd::core
