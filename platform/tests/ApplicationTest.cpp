// The application start: which application and platform a program gets for the display
// its session offers, and programs started with no display, with one that does not
// exist, and with one that accepts the connection but is no X server.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/Application.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"

namespace vyd::platform {
namespace {

namespace fs = std::filesystem;

// A listening unix socket at a path, for as long as the object lives.
class UnixListener {
 public:
  // ok() turns true only once the socket listens. Nothing here accepts: the kernel completes a
  // connect from the listen queue, which is enough for a probe that only connects.
  explicit UnixListener(const fs::path& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The zeroed address and the size less one keep the path terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // bind creates the socket file but not its folders, so they must exist first.
    fs::create_directories(path.parent_path());
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 4) == 0;
  }
  // Closing a unix socket leaves its file behind. The file is removed too, so that the path is
  // really gone afterwards.
  ~UnixListener() {
    if (fd_ >= 0) ::close(fd_);
    std::error_code ec;
    fs::remove(path_, ec);
  }
  bool ok() const { return ok_; }

 private:
  fs::path path_;
  int fd_ = -1;
  bool ok_ = false;
};

// A TCP listener on the loopback that accepts every connection and closes it at once:
// it answers like a port, not like an X server.
class RefusingTcpServer {
 public:
  // Binds to port 0, so the kernel picks a free port and getsockname tells which. On a failure
  // port_ stays 0 and no thread starts; Display() is then empty, which the tests assert against.
  RefusingTcpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    port_ = ntohs(addr.sin_port);
    // Started last, when fd_ is final: the thread reads it without a lock.
    thread_ = std::thread([this] {
      while (!stop_) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c >= 0) ::close(c);
      }
    });
  }
  // The order matters: stop_ is set before shutdown wakes the blocked accept, so the loop sees it
  // and ends. The descriptor is closed only after the join, as its number could otherwise be
  // reused while the thread still accepts on it.
  ~RefusingTcpServer() {
    stop_ = true;
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  // The DISPLAY that reaches it (TCP port 6000 + number).
  std::string Display() const { return port_ > 6000 ? "127.0.0.1:" + std::to_string(port_ - 6000) : ""; }

 private:
  int fd_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it while the thread reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One row of the table: the display settings and kind that go in, and the plan expected for them.
struct PlanCase {
  const char* name;
  DisplayEnvironment env;
  ApplicationKind kind;
  bool widgets;
  // Qt platform names in the order they are to be tried, empty in the rows without widgets.
  const char* platform;
  // True where offscreen stands in for a display that was not found, false where offscreen was
  // asked for.
  bool headless;
};

TEST(ApplicationPlan, FollowsTheDisplayTheSessionOffers) {
  const fs::path folder = vyd::testing::SandboxFolder() / "displays";
  // Display number 5 is the socket X5 in the X11 folder. No X97 is made, so :97 stands for a
  // display whose server is missing.
  UnixListener x5(folder / "x11" / "X5");
  UnixListener wayland(folder / "run" / "wayland-test");
  ASSERT_TRUE(x5.ok() && wayland.ok());
  RefusingTcpServer tcp;
  // An empty string would turn the TCP row into one with no display at all.
  ASSERT_FALSE(tcp.Display().empty());

  // Points each row at the test's own socket folders, so that the sockets of the machine's real
  // session play no part in the result.
  auto env = [&](std::string display, std::string waylandDisplay, std::string qpa = "") {
    DisplayEnvironment e;
    e.display = std::move(display);
    e.waylandDisplay = std::move(waylandDisplay);
    e.runtimeDir = (folder / "run").string();
    e.qpaPlatform = std::move(qpa);
    e.x11SocketFolder = (folder / "x11").string();
    e.connectTimeoutMs = 200;
    return e;
  };
  using K = ApplicationKind;
  // A Wayland socket puts wayland first and keeps xcb behind it, even with a dead :97. A single
  // platform asked for gets offscreen as its fallback without a display being there, while a list
  // is taken as it stands. The server kinds get widgets only with a display or a real platform
  // asked for; asking for offscreen gives them none.
  const PlanCase cases[] = {
      {"nothing set, gui", env("", ""), K::Gui, true, "offscreen", true},
      {"nothing set, tray server", env("", ""), K::TrayServer, true, "offscreen", true},
      {"nothing set, server", env("", ""), K::Server, false, "", false},
      {"nothing set, tray icon server", env("", ""), K::TrayIconServer, false, "", false},
      {"display without a server, tray icon server", env(":97", ""), K::TrayIconServer, false, "", false},
      {"local X server, tray icon server", env(":5", ""), K::TrayIconServer, true, "xcb;offscreen", false},
      {"display without a server", env(":97", ""), K::TrayServer, true, "offscreen", true},
      {"display without a server, server", env(":97", ""), K::Server, false, "", false},
      {"display with a screen, no server", env(":97.0", ""), K::Gui, true, "offscreen", true},
      {"malformed display", env("nonsense", ""), K::Gui, true, "offscreen", true},
      {"local X server", env(":5", ""), K::Gui, true, "xcb;offscreen", false},
      {"local X server, screen 1", env("unix:5.1", ""), K::Server, true, "xcb;offscreen", false},
      {"X server over TCP", env(tcp.Display(), ""), K::TrayServer, true, "xcb;offscreen", false},
      {"wayland socket", env(":97", "wayland-test"), K::Gui, true, "wayland;xcb;offscreen", false},
      {"wayland socket by path", env("", (folder / "run" / "wayland-test").string()), K::Server, true,
       "wayland;xcb;offscreen", false},
      {"wayland name without a socket", env("", "wayland-9"), K::Gui, true, "offscreen", true},
      {"offscreen asked for", env(":5", "", "offscreen"), K::Gui, true, "offscreen", false},
      {"offscreen asked for, server", env(":5", "", "offscreen"), K::Server, false, "", false},
      {"offscreen asked for, tray icon server", env(":5", "", "offscreen"), K::TrayIconServer, false, "", false},
      {"xcb asked for", env("", "", "xcb"), K::TrayServer, true, "xcb;offscreen", false},
      {"a list asked for", env("", "", "wayland;offscreen"), K::Gui, true, "wayland;offscreen", false},
  };
  // EXPECT rather than ASSERT, so that one wrong row does not hide the others; the row's name
  // tells them apart.
  for (const PlanCase& c : cases) {
    const ApplicationPlan plan = PlanApplication(c.kind, c.env);
    EXPECT_EQ(plan.widgets, c.widgets) << c.name;
    EXPECT_EQ(plan.platform, c.platform) << c.name;
    EXPECT_EQ(plan.headless, c.headless) << c.name;
  }
}

// Asks twice with the same settings, with only the socket changed in between, so the answer has to
// come from the socket and not from the display's name.
TEST(ApplicationPlan, FindsNoDisplayWhereTheSocketIsGone) {
  const fs::path folder = vyd::testing::SandboxFolder() / "gone";
  DisplayEnvironment e;
  e.display = ":3";
  e.x11SocketFolder = (folder / "x11").string();
  {
    // The inner block ends the listener, and with it the socket file, before the second look.
    UnixListener x3(folder / "x11" / "X3");
    ASSERT_TRUE(x3.ok());
    EXPECT_EQ(FindDisplay(e), DisplayKind::X11);
  }
  EXPECT_EQ(FindDisplay(e), DisplayKind::None);
}

// A program started from a session without a display, as D-Bus activation or ssh start
// it, comes up in each kind.
TEST(ApplicationStart, ProgramsComeUpWithoutADisplay) {
  // Declared before the children run and alive until the test ends, as two rows connect to its
  // port.
  RefusingTcpServer tcp;
  ASSERT_FALSE(tcp.Display().empty());
  struct Case {
    const char* name;
    std::vector<std::string> env;
    const char* kind;
    const char* expected;
  };
  // Plain names remove the variables. QT_QPA_PLATFORM has to go as well: the test's own start sets
  // it to offscreen, and a child that inherited it would count as one that asked for offscreen,
  // which for a server means no widgets.
  const std::vector<std::string> none = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  // The removals stay in front and the row's own setting follows them, so DISPLAY appears first as
  // a removal and then as DISPLAY=:97.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> e = none;
    e.insert(e.end(), extra.begin(), extra.end());
    return e;
  };
  const Case cases[] = {
      {"no display, gui", none, "gui", "widgets=1 platform=offscreen"},
      {"no display, tray server", none, "tray", "widgets=1 platform=offscreen"},
      {"no display, server", none, "server", "widgets=0 platform=-"},
      {"no display, tray icon server", none, "trayicon", "widgets=0 platform=-"},
      {"missing display, tray server", with({"DISPLAY=:97"}), "tray", "widgets=1 platform=offscreen"},
      {"missing wayland display", with({"WAYLAND_DISPLAY=wayland-97"}), "gui", "widgets=1 platform=offscreen"},
      // The port accepts, so the probe counts it as a display; Qt's own connection fails and
      // the offscreen fallback takes over.
      {"a port that is no X server", with({"DISPLAY=" + tcp.Display()}), "tray", "widgets=1 platform=offscreen"},
      {"a port that is no X server, server", with({"DISPLAY=" + tcp.Display()}), "server",
       "widgets=1 platform=offscreen"},
  };
  for (const Case& c : cases) {
    vyd::testing::ChildProcess p(vyd::testing::HelperProgram("app_helper"), {c.kind}, c.env);
    ASSERT_TRUE(p.Started()) << c.name;
    // Output to a pipe is buffered by the C library, so the line normally arrives as the helper
    // exits, and the bound covers its whole run. A helper that returns 2 or 3 prints nothing and
    // stops the test here.
    const auto line = p.ReadLine(20000);
    ASSERT_TRUE(line) << c.name;
    EXPECT_EQ(*line, c.expected) << c.name;
    // The raw waitpid status: a helper ended by a signal has no exit code, so WIFEXITED is asked
    // before WEXITSTATUS.
    const auto status = p.Wait(20000);
    ASSERT_TRUE(status) << c.name;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << c.name;
  }
}

}  // namespace
}  // namespace vyd::platform
