#pragma once
// The device link library's application object: one per process, made when libkelvra.so
// is loaded (Kelvra.cpp) and living until it is unloaded. It holds the serial links of
// device 1 and device 2, the redundancy dispatcher over both (wired at construction, device
// 1 active), the download link and the two-device flag, and carries out the nine exported
// calls (Kelvra.h): every call acts on the active object, which is the dispatcher when two
// devices are configured and the link of device 1 otherwise.
//
// The window that gets the notifications and their command id are kept here and given to
// both links at every InitPort, so that a target set before InitPort, or while one device
// was configured, reaches device 2 as well.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "devicelink/DownloadLink.h"
#include "devicelink/KelvraSettings.h"
#include "devicelink/RedundancyDispatcher.h"
#include "devicelink/SerialDeviceLink.h"
#include "platform/Clock.h"
#include "platform/winmsg/Window.h"

namespace vyd::devicelink {

class CKelvraApp {
 public:
  static constexpr const char* kAppName = "Kelvra.dll";

  // What a test puts in place of the library's own: a clock per link (the process clock
  // when null), the keep-alive timer and the source of the secrets.
  struct Options {
    platform::Clock* clock1 = nullptr;
    platform::Clock* clock2 = nullptr;
    KeepAliveTimerHost* timer = nullptr;
    DeviceSecrets* secrets = nullptr;
  };
  CKelvraApp() : CKelvraApp(Options{}) {}
  explicit CKelvraApp(const Options& options);
  ~CKelvraApp();
  CKelvraApp(const CKelvraApp&) = delete;
  CKelvraApp& operator=(const CKelvraApp&) = delete;

  // The exports (Kelvra.h says what each does); 1 for success, 0 for failure.
  int32_t InitPort(int32_t* port1, int32_t* port2, uint32_t baud, char parity, uint32_t notifyId);
  int32_t DeinitPort();
  int32_t SendCommand(uint32_t code, const void* data);
  // written (when not null) gets the number of bytes the buffer got.
  int32_t GetCommand(uint32_t* code, uint8_t* buffer, size_t* written = nullptr);
  int32_t ResetFirstNoConnection();
  int32_t SetOfflineMode(int32_t flag);
  int32_t SetMessageTarget(const platform::WindowHandle* window);
  int32_t SetDebugStatus(int32_t value1, int32_t value2);
  int32_t SoftwareDownload(const platform::WindowHandle* parent);
  // The download dialog SoftwareDownload runs (the library puts its own in place; the
  // application object itself has no widgets): its result is the export's.
  using DownloadDialogRunner = std::function<int(CDownloadLink& link, const platform::WindowHandle* parent)>;
  void SetDownloadDialog(DownloadDialogRunner runner);

  // The dispatcher with two devices, else the link of device 1.
  CDeviceLink& GetActiveLink();
  bool IsTwoDevices() const { return TwoDevices.load() != 0; }

  std::atomic<int32_t> TwoDevices{0};
  CSerialDeviceLink Link1;
  CSerialDeviceLink Link2;
  CRedundancyDispatcher Dispatcher;
  CDownloadLink DownloadLink;

 private:
  KelvraSettings m_Settings;
  DeviceSecrets& m_Secrets;
  std::mutex m_TargetLock;
  platform::WindowHandle m_MessageTarget;
  DownloadDialogRunner m_DownloadDialog;
};

}  // namespace vyd::devicelink
