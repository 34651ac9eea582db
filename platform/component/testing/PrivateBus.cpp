/*
 * Runs a throwaway D-Bus session bus for a test and points the test process at it. Start makes a
 * temporary folder with a config and an activation folder, forks dbus-daemon, reads its address
 * from one pipe and hands the other to a reader thread, then exports the address and opens a named
 * Qt connection. The query methods look that connection up again by name, so they work from a
 * successful Start until Stop. The reader thread appends the daemon's stderr to output_ under
 * mutex_ and signals changed_, on which WaitForOutput sleeps. Stop ends the bus clients and the
 * daemon, joins the reader and removes the folder.
 */
#include "platform/component/testing/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QStringList>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/testing/ChildProcess.h"

extern char** environ;

namespace vyd::testing {
namespace {

// Numbers the buses of this process for their connection names; atomic, so that buses made on
// different threads get different numbers.
std::atomic<int> g_buses{0};

// Escapes text for use between XML tags. It is one pass over the input, so the ampersands it
// inserts are not escaped again.
std::string XmlText(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '&') r += "&amp;";
    else if (c == '<') r += "&lt;";
    else if (c == '>') r += "&gt;";
    else r += c;
  }
  return r;
}

// Returns the first executable match in PATH order, or an empty string. With "/a::/b" the search
// starts at 0, 3 and 4; the middle entry is empty and is skipped instead of meaning the current
// directory.
std::string FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + program;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    // The last entry has no colon after it, so the loop ends here once that entry has been tried.
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return {};
}

// An activation file's Exec word, quoted for the daemon's shell-like reading.
std::string Quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

}  // namespace

void EnsureQtApplication() {
  // QCoreApplication keeps references to argc and argv, so these must outlive it and are static.
  // An application the test already made is used as it is.
  static int argc = 1;
  static char name[] = "vyd-test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

std::string BuiltProgram(const std::string& name) {
  const char* bin = std::getenv("VYD_BIN_DIR");
  if (bin && *bin) return std::string(bin) + "/" + name;
  // Without VYD_BIN_DIR the path is derived from the running executable: /b/tests/t gives
  // /b/bin/name. If the link cannot be read, exe stays empty and the result is the relative path
  // bin/name.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path().parent_path() / "bin" / name).string();
}

// Same derivation as BuiltProgram, but from the build root: /b/tests/t gives
// /b/share/dbus-1/services.
std::filesystem::path PrivateBus::BuiltServiceFolder() {
  const char* build = std::getenv("VYD_BUILD_DIR");
  std::filesystem::path root;
  if (build && *build) {
    root = build;
  } else {
    std::error_code ec;
    root = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
  }
  return root / "share" / "dbus-1" / "services";
}

PrivateBus::PrivateBus() : PrivateBus(Options{}) {}

PrivateBus::PrivateBus(Options options) : options_(std::move(options)) { Start(); }

PrivateBus::~PrivateBus() { Stop(); }

// A step that fails a check stores its reason in failure_ and returns. The constructor still
// completes, so the destructor runs Stop, which tests its members before releasing what they hold.
void PrivateBus::Start() {
  EnsureQtApplication();
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vyd-bus-XXXXXX";
  // mkdtemp replaces the six X characters in place, so tmpl holds the real folder name afterwards.
  // folder_ is set after that, which keeps Stop from removing anything when this fails.
  if (!::mkdtemp(tmpl.data())) {
    failure_ = std::string("cannot make the bus folder: ") + std::strerror(errno);
    return;
  }
  folder_ = tmpl;
  serviceFolder_ = folder_ / "services";
  std::filesystem::create_directories(serviceFolder_);
  std::filesystem::path socket = folder_ / "socket";
  // A Unix socket address holds 108 bytes on Linux, including the terminator, so long paths are
  // refused early. The part added to TMPDIR is 22 characters: /tmp gives 26, and a TMPDIR of 78
  // reaches 100 and is rejected.
  if (socket.string().size() >= 100) {
    failure_ = "the bus socket path is too long: " + socket.string();
    return;
  }

  std::string config =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n"
      "  <listen>unix:path=" + XmlText(socket.string()) + "</listen>\n"
      "  <auth>EXTERNAL</auth>\n"
      "  <servicedir>" + XmlText(serviceFolder_.string()) + "</servicedir>\n";
  // The daemon prefers the first folder listed when two define the same service, so files from
  // WriteActivationFile win over these folders, and these over the built services.
  for (const auto& f : options_.serviceFolders) config += "  <servicedir>" + XmlText(f.string()) + "</servicedir>\n";
  if (options_.builtServices) config += "  <servicedir>" + XmlText(BuiltServiceFolder().string()) + "</servicedir>\n";
  // Any client may own any name, send to any destination and eavesdrop, so a test can stand in for
  // a service without a policy of its own.
  config +=
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n"
      "  <limit name=\"service_start_timeout\">" + std::to_string(options_.serviceStartTimeoutMs) + "</limit>\n"
      "</busconfig>\n";
  std::filesystem::path configFile = folder_ / "bus.conf";
  {
    // The enclosing block closes the stream, so the buffered text is written out before the daemon
    // reads the file.
    std::ofstream out(configFile);
    out << config;
    if (!out) {
      failure_ = "cannot write " + configFile.string();
      return;
    }
  }

  std::string daemon = FindInPath("dbus-daemon");
  if (daemon.empty()) {
    failure_ = "dbus-daemon is not installed";
    return;
  }
  int addressPipe[2], outputPipe[2];
  // Close-on-exec keeps the pipe ends out of the programs the test starts. The copies dup2 makes
  // in the child lack the flag, so the daemon keeps just descriptors 1 and 2.
  if (::pipe2(addressPipe, O_CLOEXEC) != 0) {
    failure_ = "pipe failed";
    return;
  }
  if (::pipe2(outputPipe, O_CLOEXEC) != 0) {
    ::close(addressPipe[0]);
    ::close(addressPipe[1]);
    failure_ = "pipe failed";
    return;
  }
  // --nofork keeps the daemon our direct child, so daemon_ is its real pid; --print-address=1
  // writes to the address pipe, and --nosyslog leaves messages on stderr for the reader.
  std::vector<std::string> argStore{daemon, "--config-file=" + configFile.string(), "--nofork", "--print-address=1",
                                    "--nosyslog"};
  // The pointers refer into argStore, which must not grow after this point. envStore and envp
  // below follow the same rule.
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  // A variable the options change or remove is left out of the inherited ones.
  auto changed = [this](const char* entry) {
    for (const std::string& change : options_.environment) {
      const std::string name = change.substr(0, change.find('='));
      // The check for '=' after the name stops FOO from matching FOOBAR=1. A change FOO=2 drops an
      // inherited FOO=1 and is added below; a bare FOO drops it and adds nothing.
      if (std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=') return true;
    }
    return false;
  };
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "VYD_DEBUG=", 10) == 0 || std::strncmp(*e, "DBUS_STARTER_", 13) == 0 || changed(*e))
      continue;
    envStore.emplace_back(*e);
  }
  if (options_.debugLog) envStore.emplace_back("VYD_DEBUG=1");
  for (const std::string& change : options_.environment)
    if (change.find('=') != std::string::npos) envStore.push_back(change);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t parent = ::getpid();
  daemon_ = ::fork();
  if (daemon_ == 0) {
    // The daemon goes with the test process, even when the test crashes.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the test died between fork and prctl, no death signal would ever arrive, so the changed
    // parent pid is checked as well. _exit skips the exit handlers copied from the test.
    if (::getppid() != parent) ::_exit(1);
    ::dup2(addressPipe[1], 1);
    ::dup2(outputPipe[1], 2);
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    ::execve(daemon.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(addressPipe[1]);
  ::close(outputPipe[1]);
  if (daemon_ < 0) {
    ::close(addressPipe[0]);
    ::close(outputPipe[0]);
    failure_ = "fork failed";
    return;
  }
  // Set before the thread starts, because ReadOutput reads it without the lock. Reading begins
  // before the wait for the address, so a full stderr pipe cannot block the daemon and Output()
  // has text for the failure message.
  outputFd_ = outputPipe[0];
  reader_ = std::thread([this] { ReadOutput(); });

  // The daemon prints its address once it listens.
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (line.find('\n') == std::string::npos) {
    // The remaining time is recomputed each round, so interruptions and partial reads do not
    // extend the ten seconds.
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) break;
    pollfd p{addressPipe[0], POLLIN, 0};
    int r = ::poll(&p, 1, left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[512];
    ssize_t n = ::read(addressPipe[0], buf, sizeof buf);
    // Zero means the write ends are all closed, as when execve fails and the child exits. The
    // parent closed its own copy above, so this shows without waiting for the deadline.
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  ::close(addressPipe[0]);
  size_t nl = line.find('\n');
  if (nl == std::string::npos) {
    failure_ = "dbus-daemon did not start: " + Output();
    return;
  }
  address_ = line.substr(0, nl);

  // The variable is process-wide and Stop puts back the value found here, so overlapping buses
  // must be stopped in reverse order of their start.
  if (const char* prev = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    previousAddress_ = prev;
    hadPreviousAddress_ = true;
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  ::unsetenv("DBUS_STARTER_ADDRESS");
  ::unsetenv("DBUS_STARTER_BUS_TYPE");

  // Qt finds connections by name, so a reused name would return an earlier bus's connection. The
  // first bus of process 4200 gets vyd-private-bus-4200-1.
  connectionName_ = "vyd-private-bus-" + std::to_string(::getpid()) + "-" + std::to_string(++g_buses);
  QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(address_), QString::fromStdString(connectionName_));
  if (!c.isConnected()) {
    failure_ = "cannot connect to the private bus: " + c.lastError().message().toStdString();
    address_.clear();
    return;
  }
  // The programs the bus starts see it as their session bus too.
  QDBusMessage update = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("UpdateActivationEnvironment"));
  // The call takes a string-to-string dictionary, and QtDBus can marshal this map type only once
  // it is registered.
  qDBusRegisterMetaType<QMap<QString, QString>>();
  QMap<QString, QString> env;
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromStdString(address_));
  update << QVariant::fromValue(env);
  c.call(update);
}

void PrivateBus::Stop() {
  // The clients' pids are gathered first, because the daemon has to be alive and the connection
  // open to ask for them.
  std::vector<pid_t> connected;
  if (!connectionName_.empty()) {
    QDBusConnection c(QString::fromStdString(connectionName_));
    if (c.isConnected()) {
      QDBusMessage list = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("/org/freedesktop/DBus"),
                                                         QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("ListNames"));
      QDBusMessage names = c.call(list);
      if (names.type() == QDBusMessage::ReplyMessage && !names.arguments().isEmpty()) {
        for (const QString& n : names.arguments()[0].toStringList()) {
          // Unique names start with a colon and each connection has exactly one, so well-known
          // names are skipped as repeats of the same clients.
          if (!n.startsWith(':') || n == c.baseService()) continue;
          pid_t pid = PidOf(n.toStdString());
          // Other connections of the test itself appear here too, so its own pid is left out.
          // PidOf gives 0 for a client that has left meanwhile.
          if (pid > 0 && pid != ::getpid() && pid != daemon_) connected.push_back(pid);
        }
      }
    }
    QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
    connectionName_.clear();
  }
  // The programs still on the bus were started for this test: end them with it.
  for (pid_t pid : connected) ::kill(pid, SIGTERM);
  if (daemon_ > 0) {
    ::kill(daemon_, SIGTERM);
    if (!WaitForProcessExit(daemon_, 5000)) ::kill(daemon_, SIGKILL);
    int status = 0;
    ::waitpid(daemon_, &status, 0);
    daemon_ = -1;
  }
  // The clients were all signalled before this loop, so they shut down side by side while it waits
  // for them in turn.
  for (pid_t pid : connected)
    if (!WaitForProcessExit(pid, 5000)) ::kill(pid, SIGKILL);
  if (reader_.joinable()) {
    {
      // The reader checks this flag at intervals of about 100 ms at most while idle, so the join
      // is short. The descriptor is closed after the join because the thread still polls it until
      // then.
      std::lock_guard<std::mutex> g(mutex_);
      stopReading_ = true;
    }
    reader_.join();
  }
  if (outputFd_ >= 0) ::close(outputFd_);
  outputFd_ = -1;
  if (!address_.empty()) {
    if (hadPreviousAddress_)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_.c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  // VYD_KEEP_SANDBOX keeps the folder whatever its value, even empty. The error code stops a
  // failed removal from throwing out of the destructor.
  if (!folder_.empty() && !std::getenv("VYD_KEEP_SANDBOX")) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

void PrivateBus::ReadOutput() {
  for (;;) {
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (stopReading_) return;
    }
    pollfd p{outputFd_, POLLIN, 0};
    // The timeout lets the loop return to the stop flag while the daemon is silent.
    int r = ::poll(&p, 1, 100);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(outputFd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // every writer is gone; wait for the stop
      std::unique_lock<std::mutex> g(mutex_);
      // At end of file poll returns at once, so without this pause the loop would spin until Stop.
      changed_.wait_for(g, std::chrono::milliseconds(100));
      if (stopReading_) return;
      continue;
    }
    {
      std::lock_guard<std::mutex> g(mutex_);
      output_.append(buf, static_cast<size_t>(n));
    }
    if (std::getenv("VYD_BUS_ECHO")) (void)!::write(2, buf, static_cast<size_t>(n));
    changed_.notify_all();
  }
}

// Returns a copy made under the lock, since the reader may append at any moment.
std::string PrivateBus::Output() const {
  std::lock_guard<std::mutex> g(mutex_);
  return output_;
}

size_t PrivateBus::CountOutput(const std::string& text) const {
  std::lock_guard<std::mutex> g(mutex_);
  size_t n = 0;
  // Matches do not overlap, as the search resumes after each one: "aa" is found twice in "aaaa",
  // at 0 and 2.
  for (size_t pos = output_.find(text); pos != std::string::npos; pos = output_.find(text, pos + text.size())) ++n;
  return n;
}

// The count covers all output since the start, and text that is already there satisfies it at
// once. To await a new occurrence, pass CountOutput(text) + 1.
bool PrivateBus::WaitForOutput(const std::string& text, uint32_t timeoutMs, size_t count) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> g(mutex_);
  // Counts here instead of calling CountOutput, which would lock mutex_ a second time on this
  // thread and deadlock.
  auto enough = [&] {
    size_t n = 0;
    for (size_t pos = output_.find(text); pos != std::string::npos; pos = output_.find(text, pos + text.size())) ++n;
    return n >= count;
  };
  return changed_.wait_until(g, deadline, enough);
}

bool PrivateBus::WriteActivationFile(const std::string& busName, const std::string& program,
                                     const std::vector<std::string>& args) {
  std::string exec = Quote(program);
  for (const auto& a : args) exec += " " + Quote(a);
  std::ofstream out(serviceFolder_ / (busName + ".service"));
  out << "[D-BUS Service]\nName=" << busName << "\nExec=" << exec << "\n";
  out.close();
  // Checked after close, so a failed flush is caught too.
  if (!out) return false;
  ReloadConfig();
  return true;
}

// The call blocks for the reply, so the daemon has handled the request before WriteActivationFile
// returns. Without a connection it does nothing.
void PrivateBus::ReloadConfig() {
  if (connectionName_.empty()) return;
  QDBusConnection c(QString::fromStdString(connectionName_));
  c.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));
}

// Accepts unique names, as Stop passes, and well-known ones. Returns 0 without a connection or
// when the daemon answers with an error, as it does for a name nobody owns.
pid_t PrivateBus::PidOf(const std::string& busName) {
  if (connectionName_.empty()) return 0;
  QDBusConnection c(QString::fromStdString(connectionName_));
  QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                    QStringLiteral("/org/freedesktop/DBus"),
                                                    QStringLiteral("org.freedesktop.DBus"),
                                                    QStringLiteral("GetConnectionUnixProcessID"));
  ask << QString::fromStdString(busName);
  QDBusMessage reply = c.call(ask);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
  return static_cast<pid_t>(reply.arguments()[0].toUInt());
}

// Asking this does not start an activatable service. False can also mean that there is no
// connection or that the call failed.
bool PrivateBus::HasOwner(const std::string& busName) {
  if (connectionName_.empty()) return false;
  QDBusConnection c(QString::fromStdString(connectionName_));
  QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                    QStringLiteral("/org/freedesktop/DBus"),
                                                    QStringLiteral("org.freedesktop.DBus"),
                                                    QStringLiteral("NameHasOwner"));
  ask << QString::fromStdString(busName);
  QDBusMessage reply = c.call(ask);
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() && reply.arguments()[0].toBool();
}

}  // namespace vyd::testing
