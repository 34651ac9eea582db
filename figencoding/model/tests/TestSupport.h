/*
 * Lets tests put exact bytes on disk and read them back, and gives them controls that live in
 * memory without a window. The fakes keep their state in public members, so a test can set it
 * beforehand and read it after the tested code has called the port.
 */
#pragma once
// Test helpers of the Nelo model: settings files in the test's sandbox, and fake controls
// that record what the lookups do to them.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "figencoding/model/ComboPort.h"
#include "platform/testing/Sandbox.h"

namespace vyd::figencoding::test {

// Writes the text as it stands (no line-end conversion) to a file of the sandbox.
inline std::filesystem::path WriteFile(const std::string& name, std::string_view text) {
  const std::filesystem::path path = vyd::testing::SandboxFolder() / "data" / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // The stream closes as the function returns, so the caller finds the whole text in the file.
  return path;
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The base is virtual so that a derived fake can share one IControlPort with its own port
// interface.
class FakeControl : public virtual IControlPort {
 public:
  void Enable(bool enable) override { enabled = enable; }
  bool IsEnabled() const override { return enabled; }
  void Show(bool show) override { visible = show; }
  bool IsVisible() const override { return visible; }
  std::string GetText() const override { return text; }
  void SetText(std::string_view t) override { text = std::string(t); }

  bool enabled = true;
  bool visible = true;
  std::string text;
};

class FakeCheck : public ICheckPort, public FakeControl {
 public:
  int GetCheck() const override { return state; }
  void SetCheck(int s) override { state = s; }
  int state = 0;
};

class FakeCombo : public IComboPort, public FakeControl {
 public:
  void ResetContent() override {
    lines.clear();
    selection = kComboNone;
  }
  int AddString(std::string_view t) override {
    lines.emplace_back(t);
    return static_cast<int>(lines.size()) - 1;
  }
  // countFails makes the count fail while the lines stay, for the error path of a caller.
  int GetCount() const override { return countFails ? kComboNone : static_cast<int>(lines.size()); }
  std::string GetLBText(int index) const override {
    return index >= 0 && index < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(index)]
                                                                : std::string();
  }
  int GetCurSel() const override { return selection; }
  // An index out of range clears the selection: with three lines, SetCurSel(3) deselects and
  // returns kComboNone.
  int SetCurSel(int index) override {
    selection = index >= 0 && index < static_cast<int>(lines.size()) ? index : kComboNone;
    return selection;
  }
  std::string Selected() const { return GetLBText(selection); }

  std::vector<std::string> lines;
  int selection = kComboNone;
  bool countFails = false;
};

}  // namespace vyd::figencoding::test
