#pragma once
// The poppler tools (package poppler-utils: pdfinfo, pdftotext, pdftoppm) that read back
// what a test printed to PDF. A missing tool fails the test that needs it, saying which
// package to install; it is never skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/ChildProcess.h"

namespace vyd::testing {

inline std::optional<std::string> FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// Runs the tool to its end; its standard output, or nullopt (with a failure) when it is
// missing or does not succeed.
inline std::optional<std::string> RunTool(const std::string& name, const std::vector<std::string>& args) {
  const std::optional<std::string> tool = FindTool(name);
  if (!tool) {
    ADD_FAILURE() << name << " is missing: the PDF checks need the package poppler-utils (scripts/setup-deps)";
    return std::nullopt;
  }
  vyd::testing::ChildProcess child(*tool, args);
  if (!child.Started()) {
    ADD_FAILURE() << name << " could not be started";
    return std::nullopt;
  }
  child.CloseInput();
  std::string out;
  while (std::optional<std::string> line = child.ReadLine(30000)) out += *line + "\n";
  const std::optional<int> status = child.Wait(30000);
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    ADD_FAILURE() << name << " failed on " << ::testing::PrintToString(args);
    return std::nullopt;
  }
  return out;
}

}  // namespace vyd::testing
