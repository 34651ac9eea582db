#pragma once
// The device link library Kelvra (libkelvra.so) as the main program binds it: loaded at
// start-up by its absolute path in the installation's library folder, its nine functions
// bound by name in this order: InitPort, DeinitPort, SendCommand, GetCommand,
// ResetFirstNoConnection, SetOfflineMode, SetMessageTarget, SetDebugStatus,
// SoftwareDownload. Each returns 1 on success and 0 when it failed.
//
// What the program counts on (the library's side is built in devicelink/):
//   InitPort(&port1, &port2, baud, parity, notifyId)  opens one port, or a redundant pair
//                        when port2 is not 0; sets the number of each port it could not
//                        open to 0; from then on posts WM_COMMAND notifyId (32786) to the
//                        message target for every telegram it puts into its queue
//   DeinitPort()         closes the ports and ends their threads
//   SendCommand(code, data)  queues one application command (SM_ codes) with its data
//   GetCommand(&code, buffer)  takes the oldest received telegram; 0 when none waited
//   ResetFirstNoConnection()  re-arms the report of a missing connection
//   SetOfflineMode(flag)  queued telegrams are taken without being sent
//   SetMessageTarget(window)  the window of this process that gets the notifications
//   SetDebugStatus(binary, text)  the send-log flags of both links
//   SoftwareDownload(parent)  the software download of the device
// The functions are process-wide: every part of the main program calls them through
// DeviceLink() once the application object has bound them.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vyd::platform {
class WindowHandle;
}

namespace vyd::mainprogram {

// The file of the library in the installation's library folder, and the name the
// program's messages give it.
inline constexpr const char* kKelvraLibraryFile = "libkelvra.so";
inline constexpr const char* kKelvraDisplayName = "Kelvra.dll";

using KelvraWindow = platform::WindowHandle;
using KelvraInitPortFn = int32_t (*)(int32_t*, int32_t*, uint32_t, char, uint32_t);
using KelvraDeinitPortFn = int32_t (*)();
using KelvraSendCommandFn = int32_t (*)(uint32_t, const void*);
using KelvraGetCommandFn = int32_t (*)(uint32_t*, uint8_t*);
using KelvraResetFirstNoConnectionFn = int32_t (*)();
using KelvraSetOfflineModeFn = int32_t (*)(int32_t);
using KelvraSetMessageTargetFn = int32_t (*)(const KelvraWindow*);
using KelvraSetDebugStatusFn = int32_t (*)(int32_t, int32_t);
using KelvraSoftwareDownloadFn = int32_t (*)(const KelvraWindow*);

// The bound functions; all null while the library is not bound.
struct DeviceLinkFunctions {
  KelvraInitPortFn InitPort = nullptr;
  KelvraDeinitPortFn DeinitPort = nullptr;
  KelvraSendCommandFn SendCommand = nullptr;
  KelvraGetCommandFn GetCommand = nullptr;
  KelvraResetFirstNoConnectionFn ResetFirstNoConnection = nullptr;
  KelvraSetOfflineModeFn SetOfflineMode = nullptr;
  KelvraSetMessageTargetFn SetMessageTarget = nullptr;
  KelvraSetDebugStatusFn SetDebugStatus = nullptr;
  KelvraSoftwareDownloadFn SoftwareDownload = nullptr;

  bool AllBound() const;
};

// The functions of the running program (set by the application object's library).
const DeviceLinkFunctions& DeviceLink();

class CDeviceLinkLibrary {
 public:
  enum class Result {
    Bound,            // loaded, all nine functions bound
    NotLoaded,        // the file could not be loaded
    MissingFunction,  // loaded, but a function is missing (the library stays loaded)
  };

  CDeviceLinkLibrary() = default;
  // Frees a library still loaded.
  ~CDeviceLinkLibrary();
  CDeviceLinkLibrary(const CDeviceLinkLibrary&) = delete;
  CDeviceLinkLibrary& operator=(const CDeviceLinkLibrary&) = delete;

  // Loads the library file (an absolute path) and binds the nine functions. What went
  // wrong is in the error text (the loader's message, or the first missing function).
  // When they are all bound, they become the program's DeviceLink().
  Result Load(const std::filesystem::path& file, std::string* error = nullptr);
  bool IsLoaded() const { return handle_ != nullptr; }
  const DeviceLinkFunctions& Functions() const { return functions_; }
  // Unbinds the functions and frees the library; nothing when none is loaded.
  void Free();

 private:
  void* handle_ = nullptr;
  DeviceLinkFunctions functions_;
};

}  // namespace vyd::mainprogram
