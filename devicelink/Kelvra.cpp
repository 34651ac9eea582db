// The exports of libkelvra.so: each hands its call to the library's one application
// object, made when the library is loaded, and turns any exception into 0.
#include "devicelink/Kelvra.h"

#include <exception>

#include "devicelink/KelvraApp.h"
#include "devicelink/SoftwareDownloadDlg.h"
#include "platform/Log.h"

namespace {

vyd::devicelink::CKelvraApp& MakeApp() {
  static vyd::devicelink::CKelvraApp app;
  app.SetDownloadDialog(&vyd::devicelink::RunSoftwareDownloadDialog);
  return app;
}

vyd::devicelink::CKelvraApp& App() {
  static vyd::devicelink::CKelvraApp& app = MakeApp();
  return app;
}

// Made at load, so that the links and the dispatcher are there before the first call.
[[maybe_unused]] const bool g_made = (App(), true);

template <class F>
int32_t Guarded(const char* name, F&& call) {
  try {
    return call();
  } catch (const std::exception& e) {
    vyd::platform::LogF(vyd::platform::LogLevel::Error, "%s: %s", name, e.what());
  } catch (...) {
    vyd::platform::LogF(vyd::platform::LogLevel::Error, "%s: an unknown exception", name);
  }
  return 0;
}

}  // namespace

extern "C" {

int32_t InitPort(int32_t* port1, int32_t* port2, uint32_t baud, char parity, uint32_t notifyId) {
  return Guarded("InitPort", [&] { return App().InitPort(port1, port2, baud, parity, notifyId); });
}

int32_t DeinitPort(void) {
  return Guarded("DeinitPort", [] { return App().DeinitPort(); });
}

int32_t SendCommand(uint32_t code, const void* data) {
  return Guarded("SendCommand", [&] { return App().SendCommand(code, data); });
}

int32_t GetCommand(uint32_t* code, uint8_t* buffer) {
  return Guarded("GetCommand", [&] { return App().GetCommand(code, buffer); });
}

int32_t ResetFirstNoConnection(void) {
  return Guarded("ResetFirstNoConnection", [] { return App().ResetFirstNoConnection(); });
}

int32_t SetOfflineMode(int32_t flag) {
  return Guarded("SetOfflineMode", [&] { return App().SetOfflineMode(flag); });
}

int32_t SetMessageTarget(const KelvraWindow* window) {
  return Guarded("SetMessageTarget", [&] { return App().SetMessageTarget(window); });
}

int32_t SetDebugStatus(int32_t binary, int32_t text) {
  return Guarded("SetDebugStatus", [&] { return App().SetDebugStatus(binary, text); });
}

int32_t SoftwareDownload(const KelvraWindow* parent) {
  return Guarded("SoftwareDownload", [&] { return App().SoftwareDownload(parent); });
}

}  // extern "C"
