#pragma once
// The one application start of every program and server of the station. A program says
// what it needs; the platform makes the fitting Qt application object, on the display the
// session offers or, where there is none, without one:
//
//   int main(int argc, char** argv) {
//     auto app = vyd::platform::StartApplication(argc, argv, {ApplicationKind::Gui, "Lanthe"});
//     ...
//     return app->exec();
//   }
//
// A display counts as present when DISPLAY or WAYLAND_DISPLAY names one whose socket
// answers. Without one, a program that needs widgets runs on the offscreen platform (one
// log line says so), and a server without widgets, or whose only widget is its tray icon,
// gets a plain QCoreApplication (no platform plugin, no fonts: where there is no display
// there is no tray either). A server never fails to start for want of a display: its
// tray icon is then missing, and its message boxes go to the log. Even where the probe found a display, Qt is given the
// offscreen platform as its last choice, so a display that refuses the connection
// still leaves a running program. A QT_QPA_PLATFORM of the environment is honoured
// (tests set "offscreen"), with the offscreen platform added as the fallback.
#include <QCoreApplication>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vyd::platform {

enum class ApplicationKind {
  // A program with windows: always a QApplication.
  Gui,
  // A server with windows of its own (and a tray icon): a QApplication that does not end
  // when its last window closes.
  TrayServer,
  // A server whose only widgets are its tray icon and the icon's menu: a QApplication
  // where a display is reachable (or a platform other than offscreen is asked for), else
  // a QCoreApplication; it never ends on a closed window. Its code makes the icon only
  // where TrayIcon::Available() says so.
  TrayIconServer,
  // A server without widgets: a QApplication only where a display is reachable (for its
  // message boxes), else a QCoreApplication; it never ends on a closed window.
  Server,
};

struct ApplicationOptions {
  ApplicationKind kind = ApplicationKind::Gui;
  // The title of the program's message boxes and log lines; empty leaves them as they are.
  std::string title;
};

// Makes the application object, then puts the message service that fits it in place
// (Qt message boxes on a real display, the log otherwise).
std::unique_ptr<QCoreApplication> StartApplication(int& argc, char** argv, const ApplicationOptions& options);

// ---- the decision, apart from Qt (for tests)

// What the session offers, read from the environment.
struct DisplayEnvironment {
  std::string display;         // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string runtimeDir;      // XDG_RUNTIME_DIR
  std::string qpaPlatform;     // QT_QPA_PLATFORM
  // Where the local X servers have their sockets.
  std::string x11SocketFolder = "/tmp/.X11-unix";
  // How long a display's socket may take to accept.
  int connectTimeoutMs = 500;

  static DisplayEnvironment FromProcess();
};

enum class DisplayKind { None, X11, Wayland };

// The display the session can reach: Wayland first, then X11; None when neither socket
// accepts a connection.
DisplayKind FindDisplay(const DisplayEnvironment& env);

struct ApplicationPlan {
  // QApplication (true) or QCoreApplication.
  bool widgets = false;
  // The platform list for QT_QPA_PLATFORM; empty when no QApplication is made.
  std::string platform;
  // The offscreen platform was chosen because no display was found (worth a log line).
  bool headless = false;
};

ApplicationPlan PlanApplication(ApplicationKind kind, const DisplayEnvironment& env);

}  // namespace vyd::platform
