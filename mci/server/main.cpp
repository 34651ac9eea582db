// tavrin: the MCI configuration server. Offers the configuration object on the session
// bus as com.vandrel.Tavrin, a new object with a parser of its own for every creation
// request, and serves the calls one at a time on its main thread. "RegServer" and
// "UnregServer" write and remove its activation file. It ends 5 s after its last object
// has been released, and 1 s later its process exits.
#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <memory>

#include "mci/Tavrin.h"
#include "mci/server/TavrinBusObject.h"
#include "platform/Log.h"
#include "platform/component/Server.h"
#include "platform/ui/QtMessageService.h"

namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// With a display the creation's message is a message box; without one (and on the
// offscreen platform, where the display cannot be reached) it goes to the log, so a
// headless server never waits for a box nobody sees.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
  std::unique_ptr<QCoreApplication> app;
  const bool wayland = Set("WAYLAND_DISPLAY");
  const bool x11 = Set("DISPLAY");
  if (Set("QT_QPA_PLATFORM") || wayland || x11) {
    if (!Set("QT_QPA_PLATFORM")) {
      ::setenv("QT_QPA_PLATFORM", wayland ? "wayland;xcb;offscreen" : "xcb;offscreen", 1);
    }
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  vyd::platform::InstallMessageService();
  return app;
}

}  // namespace

int main(int argc, char** argv) {
  namespace component = vyd::component;
  component::ServerInfo info;
  info.busName = "com.vandrel.Tavrin";
  info.apartment = component::Apartment::Single;
  info.idleDelayMs = 5000;
  info.exitPauseMs = 1000;
  info.makeApplication = MakeApplication;
  info.classes.push_back(
      {"", component::Instancing::PerRequest, [](std::shared_ptr<component::IUnknown>* object) {
         std::shared_ptr<vyd::mci::CTavrin> configuration;
         const vyd::platform::HRESULT hr = vyd::mci::CTavrin::CreateInstance(&configuration);
         if (vyd::platform::FAILED(hr)) return hr;
         *object = std::make_shared<vyd::mci::CTavrinBusObject>(std::move(configuration));
         vyd::platform::LogLine(vyd::platform::LogLevel::Debug, "configuration object made");
         return vyd::platform::S_OK;
       }});
  return component::ServerMain(argc, argv, info);
}
