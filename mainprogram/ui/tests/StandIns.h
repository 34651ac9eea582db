/*
 * Gives the tests one process-wide QApplication, recording implementations of the frame and
 * document interfaces, and a path for their pictures. A test hands a recording object to the
 * window it drives and afterwards reads the object's public vectors, which keep the calls in the
 * order they came. The answers are fixed or come from public fields, so a test sets those before
 * it triggers the call.
 */
#pragma once
// Stand-ins for what the main program's windows reach through interfaces: a frame with
// its active view, the configuration document and the schedule document.
#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "mainprogram/ui/shell/ShellInterfaces.h"
#include "mainprogram/ui/tests/StandInLibrary.h"

namespace vyd::mainprogram::testing {

// QApplication keeps references to argc and argv, so both are static and outlive this call. A
// second call finds the instance and does nothing.
inline void MakeApplication() {
  static int argc = 1;
  static char name[] = "mavrokui_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
}

class StandInFrame : public QWidget, public IFrameWindow {
 public:
  struct ViewMessage {
    platform::UINT message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
    bool operator==(const ViewMessage&) const = default;
  };
  StandInFrame() { resize(640, 480); }
  QWidget* Widget() override { return this; }
  platform::WindowHandle Hwnd() override { return handle; }
  bool SendCommand(int id) override {
    commands.push_back(id);
    return true;
  }
  platform::LRESULT SendToActiveView(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override {
    viewMessages.push_back({message, wParam, lParam});
    return 1;
  }
  platform::WindowHandle handle;
  std::vector<int> commands;
  std::vector<ViewMessage> viewMessages;
};

class StandInConfigDocument : public IConfigDocument {
 public:
  // The path is recorded even when the answer is a refusal, so failed attempts can be checked too.
  bool OpenConfigFile(const std::string& path) override {
    opened.push_back(path);
    return readable;
  }
  bool LoadSchedule(const std::string& path) override {
    schedules.push_back(path);
    return scheduleReadable;
  }
  bool readable = true;
  bool ConnectedDuringStartup() override { return connected; }
  bool scheduleReadable = true;
  bool connected = false;
  std::vector<std::string> opened;
  std::vector<std::string> schedules;
};

class StandInScheduleDocument : public IDocument {};

// Where the tests put their pictures: the build folder.
inline std::filesystem::path PictureFile(const std::string& name) {
  // An unset or empty variable falls back to the current directory.
  const char* build = std::getenv("VYD_BUILD_DIR");
  return std::filesystem::path(build && *build ? build : ".") / name;
}

}  // namespace vyd::mainprogram::testing
