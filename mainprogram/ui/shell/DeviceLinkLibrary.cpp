#include "mainprogram/ui/shell/DeviceLinkLibrary.h"

#include <dlfcn.h>


namespace vyd::mainprogram {
namespace {

DeviceLinkFunctions& ProgramTable() {
  static DeviceLinkFunctions table;
  return table;
}

template <class Fn>
bool Bind(void* handle, const char* name, Fn& out, std::string& firstMissing) {
  void* symbol = ::dlsym(handle, name);
  out = reinterpret_cast<Fn>(symbol);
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
  Free();
  if (!file.is_absolute()) {
    if (error) *error = "not an absolute path: " + file.string();
    return Result::NotLoaded;
  }
  ::dlerror();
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
  if (!missing.empty()) {
    if (error) *error = file.string() + " has no function " + missing;
    return Result::MissingFunction;
  }
  ProgramTable() = functions_;
  return Result::Bound;
}

void CDeviceLinkLibrary::Free() {
  if (!handle_) return;
  ProgramTable() = DeviceLinkFunctions{};
  functions_ = DeviceLinkFunctions{};
  ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace vyd::mainprogram
