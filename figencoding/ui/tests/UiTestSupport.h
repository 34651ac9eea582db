#pragma once
// The Qt application of the editor's tests (offscreen), the message pump of the windows,
// and pictures of windows in the build folder.
#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/qt/QtMessagePump.h"

namespace vyd::figencoding::testing {

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "nelo_ui_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    new QApplication(argc, argv);  // lives until the process ends
    QApplication::setQuitOnLastWindowClosed(false);
    platform::QtMessagePump::Install();
  }
}

// Lets posted messages and queued calls arrive.
inline void Pump(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) QApplication::processEvents();
}

// Waits (up to timeoutMs) until the condition holds, serving events meanwhile.
template <class F>
bool WaitFor(F&& condition, int timeoutMs = 5000) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (condition()) return true;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return condition();
}

// Draws the widget into <build folder>/<name>.png; the file's path ("" when there is no
// build folder).
inline std::string SavePicture(QWidget* widget, const std::string& name) {
  const char* build = std::getenv("VYD_BUILD_DIR");
  if (!build) return {};
  const std::filesystem::path file = std::filesystem::path(build) / (name + ".png");
  const QPixmap picture = widget->grab();
  if (picture.isNull() || !picture.save(QString::fromStdString(file.string()), "PNG")) return {};
  return file.string();
}

}  // namespace vyd::figencoding::testing
