#pragma once
// The private folder tree of the running test process (see TestMain.cpp):
// station/ ($VYD_HOME), run/ ($XDG_RUNTIME_DIR), config/, home/, data/.
#include <filesystem>
#include <string>

namespace vyd::testing {
const std::filesystem::path& SandboxFolder();
// The path of a helper program built beside the test programs.
std::string HelperProgram(const std::string& name);
}
