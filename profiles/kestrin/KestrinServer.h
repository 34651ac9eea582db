#pragma once
// The server kestrin as a function: registration switches, or the server with its one
// database object (tray icon, STI controller, profile editor) on the session bus. The
// program's main calls it; a test harness may also be told of the object once it is
// made (on the server's thread).
#include <functional>

namespace vyd::profiles {

class CKestrin;

int RunKestrinServer(int argc, char** argv, const std::function<void(CKestrin&)>& made = {});

}  // namespace vyd::profiles
