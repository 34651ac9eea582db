#pragma once
// The device link library Kelvra (libkelvra.so, devicelink/Kelvra.h) as the main
// program binds it: loaded at start-up by its absolute path in the installation's library
// folder, its nine functions bound by name in this order: InitPort, DeinitPort,
// SendCommand, GetCommand, ResetFirstNoConnection, SetOfflineMode, SetMessageTarget,
// SetDebugStatus, SoftwareDownload. Each returns 1 on success and 0 when it failed.
//
// The bound functions are process-wide: every part of the main program reaches them
// through DeviceLink() once the application object has bound them, and the document
// through the library object as its IDeviceLink (mainprogram/config/DeviceLink.h), which
// gives 0 for a function that is not bound.
#include <cstdint>
#include <filesystem>
#include <string>

#include "devicelink/Kelvra.h"
#include "mainprogram/config/DeviceLink.h"

namespace vyd::mainprogram {

// The name the program's messages give the library.
inline constexpr const char* kKelvraDisplayName = "Kelvra.dll";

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

class CDeviceLinkLibrary : public IDeviceLink {
 public:
  enum class Result {
    Bound,            // loaded, all nine functions bound
    NotLoaded,        // the file could not be loaded
    MissingFunction,  // loaded, but a function is missing (the library stays loaded)
  };

  CDeviceLinkLibrary() = default;
  // Frees a library still loaded.
  ~CDeviceLinkLibrary() override;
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

  // The library as the document calls it.
  int InitPort(int* port1, int* port2, int baud, char parity, uint32_t notificationId) override;
  int DeinitPort() override;
  int SendCommand(unsigned code, const void* data) override;
  int GetCommand(int* code, uint8_t* buffer) override;
  int ResetFirstNoConnection() override;
  int SetOfflineMode(bool offline) override;
  int SetMessageTarget(const platform::WindowHandle& window) override;
  int SetDebugStatus(int32_t binary, int32_t text) override;
  int SoftwareDownload(const platform::WindowHandle& parent) override;

 private:
  void* handle_ = nullptr;
  DeviceLinkFunctions functions_;
};

}  // namespace vyd::mainprogram
