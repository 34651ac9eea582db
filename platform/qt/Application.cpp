/*
 * Decides which Qt application object a program needs and on which platform plugin, then builds
 * it. StartApplication takes a snapshot of the display variables, and PlanApplication turns it
 * into a plan without changing anything. Unless the environment names a platform, FindDisplay
 * probes the Wayland and X11 sockets by really connecting, since a variable may name a display
 * that nobody serves. The plan must reach the environment before QApplication is constructed,
 * because Qt chooses its plugin there.
 */
#include "platform/qt/Application.h"

#include <QApplication>
#include <QGuiApplication>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/ui/QtMessageService.h"

namespace vyd::platform {
namespace {

// An unset variable and an empty one both give an empty text, and the code below treats them
// alike.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Waits for a non-blocking connect to finish; true when the peer accepted.
bool FinishConnect(int fd, int rc, int timeoutMs) {
  if (rc == 0) return true;
  if (errno != EINPROGRESS && errno != EAGAIN) return false;
  pollfd p{fd, POLLOUT, 0};
  if (::poll(&p, 1, timeoutMs) != 1) return false;
  // Writable only means that the attempt is over; SO_ERROR tells whether it succeeded or was, for
  // example, refused.
  int error = 0;
  socklen_t len = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

// A unix socket path; abstract names begin with '@'.
bool UnixSocketAccepts(const std::string& path, int timeoutMs) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const bool abstract = !path.empty() && path[0] == '@';
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  if (abstract) addr.sun_path[0] = '\0';
  // An abstract name is measured by its length alone, so a counted zero at the end would make it
  // another name; a file path counts its terminator. "@/tmp/.X11-unix/X0" adds 18 to the offset,
  // and "/tmp/.X11-unix/X0" adds 17 + 1.
  const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 0 : 1));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len);
  const bool ok = FinishConnect(fd, rc, timeoutMs);
  ::close(fd);
  return ok;
}

bool TcpAccepts(const std::string& host, int port, int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  // Tries the addresses in turn until one accepts. The time limit holds for each address, and the
  // name lookup above is not covered by it.
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    ok = FinishConnect(fd, ::connect(fd, a->ai_addr, a->ai_addrlen), timeoutMs);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return ok;
}

// DISPLAY is "[host]:number[.screen]"; an empty host or "unix" is the local server's
// socket (abstract first, as the X server listens on both), a host beginning with '/'
// a socket path of its own, any other host TCP port 6000 + number.
bool X11Reachable(const DisplayEnvironment& env) {
  const std::string& d = env.display;
  // The last colon counts, since the host part may hold colons itself.
  const size_t colon = d.rfind(':');
  if (d.empty() || colon == std::string::npos) return false;
  std::string host = d.substr(0, colon);
  // Cuts a protocol prefix: "tcp/box:1" leaves the host "box". A slash at the very start marks a
  // socket path and is kept.
  if (const size_t slash = host.find('/'); slash != std::string::npos && slash > 0) host = host.substr(slash + 1);
  std::string number = d.substr(colon + 1);
  if (const size_t dot = number.find('.'); dot != std::string::npos) number.resize(dot);
  // At most five digits keeps the number well inside an int for atoi; the port is checked against
  // its own bound below.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5)
    return false;
  if (!host.empty() && host[0] == '/') return UnixSocketAccepts(d, env.connectTimeoutMs);
  if (host.empty() || host == "unix") {
    const std::string path = env.x11SocketFolder + "/X" + number;
    return UnixSocketAccepts("@" + path, env.connectTimeoutMs) || UnixSocketAccepts(path, env.connectTimeoutMs);
  }
  // "box:1.0" has lost its screen by now and gives port 6001.
  const int port = 6000 + std::atoi(number.c_str());
  return port <= 65535 && TcpAccepts(host, port, env.connectTimeoutMs);
}

bool WaylandReachable(const DisplayEnvironment& env) {
  const std::string& w = env.waylandDisplay;
  if (w.empty()) return false;
  if (w[0] == '/') return UnixSocketAccepts(w, env.connectTimeoutMs);
  if (env.runtimeDir.empty()) return false;
  // A plain name such as "wayland-0" is relative to the runtime folder, which is why an empty
  // folder ends the search above.
  return UnixSocketAccepts(env.runtimeDir + "/" + w, env.connectTimeoutMs);
}

bool Contains(const std::string& list, std::string_view name) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    // Compares whole entries: "xcb;offscreen" contains "offscreen" but not "off".
    if (std::string_view(list).substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::FromProcess() {
  DisplayEnvironment env;
  env.display = Env("DISPLAY");
  env.waylandDisplay = Env("WAYLAND_DISPLAY");
  env.runtimeDir = Env("XDG_RUNTIME_DIR");
  env.qpaPlatform = Env("QT_QPA_PLATFORM");
  return env;
}

DisplayKind FindDisplay(const DisplayEnvironment& env) {
  // Wayland goes first, so a session that offers both, as with an X server running inside Wayland,
  // counts as Wayland.
  if (WaylandReachable(env)) return DisplayKind::Wayland;
  if (X11Reachable(env)) return DisplayKind::X11;
  return DisplayKind::None;
}

ApplicationPlan PlanApplication(ApplicationKind kind, const DisplayEnvironment& env) {
  ApplicationPlan plan;
  // a server without windows needs widgets only for a real display
  const bool server = kind == ApplicationKind::Server || kind == ApplicationKind::TrayIconServer;
  if (!env.qpaPlatform.empty()) {
    // The environment chose.
    plan.widgets = !server || env.qpaPlatform != "offscreen";
    if (plan.widgets) {
      plan.platform = env.qpaPlatform;
      // Qt tries the entries from left to right, so "xcb" becomes "xcb;offscreen" and an
      // unreachable display does not end the program at start.
      if (!Contains(plan.platform, "offscreen")) plan.platform += ";offscreen";
    }
    return plan;
  }
  const DisplayKind display = FindDisplay(env);
  if (display == DisplayKind::None) {
    // Without a display a server does without widgets and leaves the platform empty, while the
    // other kinds still get their widgets, drawn offscreen.
    plan.widgets = !server;
    if (plan.widgets) {
      plan.platform = "offscreen";
      plan.headless = true;
    }
    return plan;
  }
  plan.widgets = true;
  // Under Wayland xcb stays as second choice, for an installation whose Wayland plugin cannot be
  // loaded.
  plan.platform = display == DisplayKind::Wayland ? "wayland;xcb;offscreen" : "xcb;offscreen";
  return plan;
}

// Qt keeps the reference to argc and the argv pointer, so both must outlive the returned
// application.
std::unique_ptr<QCoreApplication> StartApplication(int& argc, char** argv, const ApplicationOptions& options) {
  if (!options.title.empty()) SetApplicationTitle(options.title);
  // Taken before setenv below replaces QT_QPA_PLATFORM, so that the later check still sees what
  // the user had chosen.
  const DisplayEnvironment env = DisplayEnvironment::FromProcess();
  const ApplicationPlan plan = PlanApplication(options.kind, env);
  std::unique_ptr<QCoreApplication> app;
  if (plan.widgets) {
    ::setenv("QT_QPA_PLATFORM", plan.platform.c_str(), 1);
    auto gui = std::make_unique<QApplication>(argc, argv);
    // A server or tray program must go on running after its last window closes; only a Gui program
    // ends with it.
    if (options.kind != ApplicationKind::Gui) gui->setQuitOnLastWindowClosed(false);
    // The plugin really in use is known only after construction and may be a later entry of the
    // list than the one hoped for.
    const bool offscreen = QGuiApplication::platformName() == "offscreen";
    if (plan.headless) {
      LogLine(LogLevel::Info, "no display: running on the offscreen platform");
    } else if (offscreen && !Contains(env.qpaPlatform, "offscreen")) {
      LogLine(LogLevel::Info, "the display cannot be reached: running on the offscreen platform");
    }
    app = std::move(gui);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
    LogLine(LogLevel::Debug, "no display: messages go to the log");
  }
  InstallMessageService();
  return app;
}

}  // namespace vyd::platform
