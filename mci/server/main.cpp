// tavrin: the MCI configuration server. Offers the configuration object on the session
// bus as com.vandrel.Tavrin, a new object with a parser of its own for every creation
// request, and serves the calls one at a time on its main thread. "RegServer" and
// "UnregServer" write and remove its activation file. It ends 5 s after its last object
// has been released, and 1 s later its process exits.
#include <memory>

#include "mci/Tavrin.h"
#include "mci/server/TavrinBusObject.h"
#include "platform/Log.h"
#include "platform/component/Server.h"
#include "platform/qt/Application.h"

int main(int argc, char** argv) {
  namespace component = vyd::component;
  component::ServerInfo info;
  info.busName = "com.vandrel.Tavrin";
  info.apartment = component::Apartment::Single;
  info.idleDelayMs = 5000;
  info.exitPauseMs = 1000;
  // With a display a creation failure shows its message box; without one it goes to the
  // log, so a headless server never waits for a box nobody sees.
  info.makeApplication = [](int& c, char** v) {
    return vyd::platform::StartApplication(c, v, {vyd::platform::ApplicationKind::Server, ""});
  };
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
