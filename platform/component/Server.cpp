/*
 * Runs a program as a bus server, or writes or removes its activation file when the command line
 * ends in a registration switch. A run makes the Qt application first, then the runtime, then the
 * classes, and claims the bus name last. The main thread then stays in the event loop until the
 * idle monitor, a lost bus connection or QuitServer posts a quit. Teardown goes the other way: the
 * name is given up, then objects are released, the connection closed and the application
 * destroyed. Two process-wide flags link QuitServer to the running ServerMain.
 */
#include "platform/component/Server.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "common/Files.h"
#include "common/StringUtil.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/QueuedCall.h"
#include "platform/component/Runtime.h"

namespace vyd::component {

using vyd::platform::FAILED;
using vyd::platform::LogLevel;
using vyd::platform::LogLine;

// ======================================================================= command line

std::string JoinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

// Because each dash or slash starts a new try, "--RegServer" matches at its second dash, and
// "/opt/x -RegServer" gets past the slashes of the path. "-RegServer -v" gives Run: the rests
// compared are "RegServer -v" and "v".
ServerCommand ParseServerCommandLine(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '-' && line[i] != '/') continue;
    std::string_view rest = line.substr(i + 1);
    if (EqualsNoCase(rest, "UnregServer")) return ServerCommand::Unregister;
    if (EqualsNoCase(rest, "RegServer")) return ServerCommand::Register;
  }
  return ServerCommand::Run;
}

// ======================================================================= activation files

std::string LastWord(std::string_view busName) {
  // A name without a dot is returned whole; one that ends in a dot gives an empty word.
  size_t dot = busName.rfind('.');
  return std::string(dot == std::string_view::npos ? busName : busName.substr(dot + 1));
}

std::filesystem::path ActivationFolder() {
  // A variable that is set but empty counts as unset. This one names the folder itself, so nothing
  // is appended to it, unlike the data folders below.
  if (const char* v = std::getenv("VYD_DBUS_SERVICE_DIR"); v && *v) return v;
  std::filesystem::path data;
  if (const char* v = std::getenv("XDG_DATA_HOME"); v && *v)
    data = v;
  else if (const char* h = std::getenv("HOME"); h && *h)
    data = std::filesystem::path(h) / ".local/share";
  else
    data = "/tmp";
  return data / "dbus-1" / "services";
}

std::filesystem::path ActivationFilePath(const std::filesystem::path& folder, std::string_view busName) {
  return folder / (std::string(busName) + ".service");
}

namespace {

// One word of the Exec line, quoted for the bus's shell-like parsing when it needs it.
std::string ExecWord(const std::string& word) {
  // An empty word starts as not plain and comes out as '', since unquoted it would vanish from the
  // Exec line.
  bool plain = !word.empty();
  for (char c : word) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              std::string_view("/._-+=:,@%").find(c) != std::string_view::npos;
    if (!ok) plain = false;
  }
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and the quoting reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace

std::string ActivationFileText(std::string_view busName, const std::filesystem::path& program,
                               const std::vector<std::string>& arguments) {
  std::string exec = ExecWord(program.string());
  for (const auto& a : arguments) exec += " " + ExecWord(a);
  return "[D-BUS Service]\nName=" + std::string(busName) + "\nExec=" + exec + "\n";
}

bool RegisterServer(std::string_view busName, const std::filesystem::path& program) {
  std::filesystem::path folder = ActivationFolder();
  std::error_code ec;
  // The result is not looked at here: without the folder the write below fails, and that is what
  // gets logged.
  std::filesystem::create_directories(folder, ec);
  std::filesystem::path file = ActivationFilePath(folder, busName);
  std::string error;
  if (!vyd::AtomicReplaceFile(file, ActivationFileText(busName, program), &error)) {
    LogLine(LogLevel::Error, "cannot write the activation file " + file.string() + ": " + error);
    return false;
  }
  LogLine(LogLevel::Info, "registered " + std::string(busName) + " in " + file.string());
  return true;
}

bool UnregisterServer(std::string_view busName) {
  std::filesystem::path file = ActivationFilePath(ActivationFolder(), busName);
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (ec) {
    LogLine(LogLevel::Error, "cannot remove the activation file " + file.string() + ": " + ec.message());
    return false;
  }
  LogLine(LogLevel::Info, "unregistered " + std::string(busName));
  return true;
}

// ======================================================================= the server

namespace {
// True from just before the event loop starts until it has returned; outside that span QuitServer
// does nothing.
std::atomic<bool> g_running{false};
std::atomic<bool> g_quitAtOnce{false};
}  // namespace

void QuitServer() {
  if (!g_running) return;
  // Set before the quit is posted, so that ServerMain finds it once the loop has returned and
  // skips the exit pause.
  g_quitAtOnce = true;
  if (auto* app = QCoreApplication::instance())
    vyd::platform::PostQueued(app, [] { QCoreApplication::quit(); });
}

int ServerMain(int argc, char** argv, const ServerInfo& info) {
  vyd::platform::SetLogProgramName(LastWord(info.busName));
  switch (ParseServerCommandLine(JoinCommandLine(argc, argv))) {
    case ServerCommand::Register:
    {
      std::error_code ec;
      // The link gives the absolute path the activation file needs, however the program was
      // called; argv[0] may be relative.
      std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
      if (ec) {
        LogLine(LogLevel::Error, "cannot tell the path of this program: " + ec.message());
        return 1;
      }
      return RegisterServer(info.busName, self) ? 0 : 1;
    }
    case ServerCommand::Unregister:
      return UnregisterServer(info.busName) ? 0 : 1;
    case ServerCommand::Run:
      break;
  }
  vyd::platform::EnterStationFolder();

  std::unique_ptr<QCoreApplication> app =
      info.makeApplication ? info.makeApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);

  Runtime::Options options;
  options.apartment = info.apartment;
  // For com.vandrel.Tavrin the prefix is /Tavrin, so objects handed out become /Tavrin/1,
  // /Tavrin/2 and so on.
  options.exportPrefix = "/" + LastWord(info.busName);
  std::shared_ptr<Runtime> runtime;
  if (FAILED(Runtime::Create(options, &runtime))) {
    auto e = vyd::platform::GetErrorInfo();
    LogLine(LogLevel::Error, "cannot start " + info.busName + ": " + (e ? e->description : std::string("no bus")));
    return 1;
  }
  // Done before the factories run, so that code in them that asks for Runtime::Default() gets this
  // connection instead of opening another.
  Runtime::SetDefault(runtime);

  // The class objects, and the shared objects with them, are made before the name is
  // claimed: the first creation request already finds them.
  for (const ClassInfo& c : info.classes) {
    std::string path = c.path.empty() ? "/" + LastWord(info.busName) : c.path;
    HRESULT hr;
    if (c.instancing == Instancing::Shared) {
      std::shared_ptr<IUnknown> object;
      // Clears what earlier calls left, so that a factory failing without setting error info is
      // not reported with an unrelated text.
      vyd::platform::ClearErrorInfo();
      // A failed or missing factory does not stop the server: the status is stored with the class
      // and handed to its creation requests.
      HRESULT made = c.create ? c.create(&object) : vyd::platform::E_UNEXPECTED;
      std::optional<vyd::platform::ErrorInfo> error;
      if (FAILED(made)) {
        error = vyd::platform::GetErrorInfo();
        vyd::platform::LogF(LogLevel::Warning, "the object of %s could not be made (0x%08X%s%s)", path.c_str(),
                            static_cast<unsigned>(made), error ? ": " : "",
                            error ? error->description.c_str() : "");
      } else if (!object) {
        // Success without an object is turned into a failure, so that clients get a status and not
        // an empty reference.
        made = vyd::platform::E_POINTER;
      }
      hr = runtime->AddSharedClass(path, std::move(object), made, std::move(error));
    } else {
      // The factory is only stored here; its first call comes with a creation request.
      hr = runtime->AddPerRequestClass(path, c.create);
    }
    if (FAILED(hr)) {
      auto e = vyd::platform::GetErrorInfo();
      LogLine(LogLevel::Error, "cannot offer the class " + path + ": " + (e ? e->description : std::string()));
      runtime->ReleaseObjects();
      runtime->Shutdown();
      Runtime::SetDefault(nullptr);
      return 1;
    }
  }

  g_quitAtOnce = false;
  // Both users of this call it on an inner thread, hence the post to the application. It leaves
  // g_quitAtOnce alone, so an idle end or a lost bus still gets the exit pause.
  auto quit = [] {
    if (auto* a = QCoreApplication::instance())
      vyd::platform::PostQueued(a, [] { QCoreApplication::quit(); });
  };
  runtime->OnDisconnected(quit);
  if (FAILED(runtime->StartServing(info.busName, info.idleDelayMs, quit))) {
    auto e = vyd::platform::GetErrorInfo();
    LogLine(LogLevel::Error, "cannot serve " + info.busName + ": " + (e ? e->description : std::string()));
    runtime->ReleaseObjects();
    runtime->Shutdown();
    Runtime::SetDefault(nullptr);
    return 1;
  }
  g_running = true;
  LogLine(LogLevel::Debug, info.busName + " serves as " + runtime->UniqueName());
  app->exec();
  g_running = false;

  // Comes before the pause and the release, so that no new client can be given an object that is
  // about to go.
  runtime->StopServing();
  if (!g_quitAtOnce && info.exitPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(info.exitPauseMs));
  // Objects are destroyed on this thread while the connection and the application still exist, as
  // their destructors may use either.
  runtime->ReleaseObjects();
  runtime->Shutdown();
  Runtime::SetDefault(nullptr);
  LogLine(LogLevel::Debug, info.busName + " has ended");
  app.reset();
  return 0;
}

}  // namespace vyd::component
