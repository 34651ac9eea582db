#pragma once
// The local-server side: a program that offers its classes on the session bus under one
// well-known name, registers itself for activation on "RegServer", removes that on
// "UnregServer", and ends by itself once no client has held any of its objects for its
// idle delay.
//
//   int main(int argc, char** argv) {
//     vyd::component::ServerInfo info;
//     info.busName = "com.vandrel.Tavrin";
//     info.apartment = vyd::component::Apartment::Single;
//     info.idleDelayMs = 5000;
//     info.exitPauseMs = 1000;
//     info.classes.push_back({"", vyd::component::Instancing::PerRequest,
//                             [](std::shared_ptr<vyd::component::IUnknown>* object) { ... }});
//     return vyd::component::ServerMain(argc, argv, info);
//   }
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/Component.h"
#include "platform/component/Interface.h"

class QCoreApplication;

namespace vyd::component {

enum class Instancing {
  // One object, made at server start, handed to every client; when making it failed,
  // every creation request gets that failure. It lives as long as the server.
  Shared,
  // A new object for each creation request, at an object path of its own; it is released
  // when its last client lets go.
  PerRequest,
};

// Makes an object; a failure returns its status and leaves the error info set.
using ObjectFactory = std::function<HRESULT(std::shared_ptr<IUnknown>* object)>;

struct ClassInfo {
  // The path of the class object; empty: "/" and the last word of the bus name.
  std::string path;
  Instancing instancing = Instancing::Shared;
  ObjectFactory create;
};

struct ServerInfo {
  std::string busName;
  std::vector<ClassInfo> classes;
  Apartment apartment = Apartment::Single;
  // After the last client lock is gone: this long without a new one ends the server...
  uint32_t idleDelayMs = 3000;
  // ...and after the class objects are withdrawn the server pauses this long before it
  // releases its objects and ends.
  uint32_t exitPauseMs = 2000;
  // The Qt application of the server (a QApplication for servers with windows); by
  // default a QCoreApplication.
  std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)> makeApplication;
};

// Runs the server program: registration switches or the server itself. Returns the exit
// code: 0 after a registration step that worked or a server run, 1 on failure.
int ServerMain(int argc, char** argv, const ServerInfo& info);

// Ends the running server from its own code (an Exit command): its loop ends, its class
// objects are withdrawn and released, whatever clients still hold them.
void QuitServer();

// ---- command line

enum class ServerCommand { Run, Register, Unregister };

// The command line after the program name. Each "-" or "/" in it is looked at in turn;
// the whole rest of the line after it is compared without case with "UnregServer", then
// "RegServer" (so a switch must end the line). Anything else runs the server.
ServerCommand ParseServerCommandLine(std::string_view commandLine);
// The arguments after the program name joined by blanks.
std::string JoinCommandLine(int argc, char** argv);

// ---- activation files

// Where RegServer writes: $VYD_DBUS_SERVICE_DIR when set, else the services folder of the
// session bus in the user's data folder ($XDG_DATA_HOME or ~/.local/share, dbus-1/services).
std::filesystem::path ActivationFolder();
// The activation file of a bus name, naming the program (an absolute path) and arguments.
std::string ActivationFileText(std::string_view busName, const std::filesystem::path& program,
                               const std::vector<std::string>& arguments = {});
std::filesystem::path ActivationFilePath(const std::filesystem::path& folder, std::string_view busName);
// Writes or removes the activation file in ActivationFolder(); false with a log line on
// failure (removing a file that is not there succeeds).
bool RegisterServer(std::string_view busName, const std::filesystem::path& program);
bool UnregisterServer(std::string_view busName);

// The last word of a bus name ("com.vandrel.Tavrin" -> "Tavrin").
std::string LastWord(std::string_view busName);

}  // namespace vyd::component
