/*
 * Loads a shared library at run time, resolves nine functions from it by name and forwards calls
 * to them. Load fills the object's own table first and copies it to the process-wide table only
 * when no name was missing. Free clears both tables before it closes the library. The forwarding
 * methods go through the object's own table and give 0 for an entry that is null.
 */
#include "mainprogram/ui/shell/DeviceLinkLibrary.h"

#include <dlfcn.h>

#include "platform/winmsg/Window.h"


namespace vyd::mainprogram {
namespace {

// The table is built on the first call, so it does not depend on the order in which static objects
// are initialised.
DeviceLinkFunctions& ProgramTable() {
  static DeviceLinkFunctions table;
  return table;
}

template <class Fn>
bool Bind(void* handle, const char* name, Fn& out, std::string& firstMissing) {
  void* symbol = ::dlsym(handle, name);
  out = reinterpret_cast<Fn>(symbol);
  // Only the first failure is recorded: if GetCommand and SoftwareDownload are both absent, the
  // text names GetCommand.
  if (!symbol && firstMissing.empty()) firstMissing = name;
  return symbol != nullptr;
}

}  // namespace

bool DeviceLinkFunctions::AllBound() const {
  return InitPort && DeinitPort && SendCommand && GetCommand && ResetFirstNoConnection && SetOfflineMode &&
         SetMessageTarget && SetDebugStatus && SoftwareDownload;
}

const DeviceLinkFunctions& DeviceLink() { return ProgramTable(); }

CDeviceLinkLibrary::~CDeviceLinkLibrary() { Free(); }

CDeviceLinkLibrary::Result CDeviceLinkLibrary::Load(const std::filesystem::path& file, std::string* error) {
  // Dropping the old library first keeps its handle from being lost when handle_ is overwritten.
  Free();
  // A bare file name would make dlopen search the loader's own folders, so the caller has to
  // settle which file is meant.
  if (!file.is_absolute()) {
    if (error) *error = "not an absolute path: " + file.string();
    return Result::NotLoaded;
  }
  ::dlerror();
  // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
  // the library's symbols from serving libraries loaded afterwards.
  handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    if (error) *error = why ? why : "cannot load " + file.string();
    return Result::NotLoaded;
  }
  std::string missing;
  DeviceLinkFunctions& f = functions_;
  Bind(handle_, "InitPort", f.InitPort, missing);
  Bind(handle_, "DeinitPort", f.DeinitPort, missing);
  Bind(handle_, "SendCommand", f.SendCommand, missing);
  Bind(handle_, "GetCommand", f.GetCommand, missing);
  Bind(handle_, "ResetFirstNoConnection", f.ResetFirstNoConnection, missing);
  Bind(handle_, "SetOfflineMode", f.SetOfflineMode, missing);
  Bind(handle_, "SetMessageTarget", f.SetMessageTarget, missing);
  Bind(handle_, "SetDebugStatus", f.SetDebugStatus, missing);
  Bind(handle_, "SoftwareDownload", f.SoftwareDownload, missing);
  // The functions that were found stay in functions_ and can be called through this object, but
  // DeviceLink() does not get them.
  if (!missing.empty()) {
    if (error) *error = file.string() + " has no function " + missing;
    return Result::MissingFunction;
  }
  ProgramTable() = functions_;
  return Result::Bound;
}

static_assert(sizeof(int) == sizeof(int32_t), "the library's port numbers are the document's ints");

int CDeviceLinkLibrary::InitPort(int* port1, int* port2, int baud, char parity, uint32_t notificationId) {
  if (!functions_.InitPort) return 0;
  return functions_.InitPort(port1, port2, static_cast<uint32_t>(baud), parity, notificationId);
}

int CDeviceLinkLibrary::DeinitPort() { return functions_.DeinitPort ? functions_.DeinitPort() : 0; }

int CDeviceLinkLibrary::SendCommand(unsigned code, const void* data) {
  return functions_.SendCommand ? functions_.SendCommand(code, data) : 0;
}

int CDeviceLinkLibrary::GetCommand(int* code, uint8_t* buffer) {
  if (!functions_.GetCommand || !code) return 0;
  // The code goes in and comes out: the local carries the caller's value to the library and is
  // copied back whatever the call returned.
  uint32_t c = static_cast<uint32_t>(*code);
  const int taken = functions_.GetCommand(&c, buffer);
  *code = static_cast<int>(c);
  return taken;
}

int CDeviceLinkLibrary::ResetFirstNoConnection() {
  return functions_.ResetFirstNoConnection ? functions_.ResetFirstNoConnection() : 0;
}

int CDeviceLinkLibrary::SetOfflineMode(bool offline) {
  return functions_.SetOfflineMode ? functions_.SetOfflineMode(offline ? 1 : 0) : 0;
}

int CDeviceLinkLibrary::SetMessageTarget(const platform::WindowHandle& window) {
  // An empty handle is passed as a null pointer; otherwise the library gets the address of the
  // caller's own handle object.
  return functions_.SetMessageTarget ? functions_.SetMessageTarget(window ? &window : nullptr) : 0;
}

int CDeviceLinkLibrary::SetDebugStatus(int32_t binary, int32_t text) {
  return functions_.SetDebugStatus ? functions_.SetDebugStatus(binary, text) : 0;
}

int CDeviceLinkLibrary::SoftwareDownload(const platform::WindowHandle& parent) {
  return functions_.SoftwareDownload ? functions_.SoftwareDownload(parent ? &parent : nullptr) : 0;
}

void CDeviceLinkLibrary::Free() {
  if (!handle_) return;
  // The pointers lead into the library's code, so both tables are emptied before dlclose can unmap
  // it.
  ProgramTable() = DeviceLinkFunctions{};
  functions_ = DeviceLinkFunctions{};
  ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace vyd::mainprogram
