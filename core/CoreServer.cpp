/*
 * Describes the server to the component layer and hands control to its ServerMain, whose result is
 * returned to the caller. The description carries two callbacks: one makes the Qt application, the
 * other builds the core object. The second fills a CoreSetup with functions for the tray, the STI
 * controller, the profile database, the configuration client and the shared settings, and the core
 * receives them all at its creation.
 */
#include "core/CoreServer.h"

#include <memory>

#include "core/CoreTray.h"
#include "core/VYDCore.h"
#include "mci/client/TavrinClient.h"
#include "platform/component/Component.h"
#include "platform/component/Server.h"
#include "platform/qt/Application.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/TrayIcon.h"
#include "settings/VYDInitiation.h"

namespace vyd::core {

int RunCoreServer(int argc, char** argv) {
  namespace component = vyd::component;
  component::ServerInfo info;
  info.busName = kCoreBusName;
  info.apartment = component::Apartment::Multi;
  info.idleDelayMs = 3000;
  // The exit's pauses are the core's own (57665); the server ends at once after it.
  info.exitPauseMs = 0;
  info.makeApplication = [](int& c, char** v) {
    auto app = platform::StartApplication(c, v, {platform::ApplicationKind::TrayIconServer, "VYD_Core"});
    // the window "VYD Command Handler" is served by the Qt loop
    platform::QtMessagePump::Install();
    return app;
  };
  info.classes.push_back({"", component::Instancing::Shared, [](std::shared_ptr<component::IUnknown>* object) {
                            CoreSetup setup;
                            setup.makeTray = [](const platform::WindowHandle& window) -> std::shared_ptr<ICoreTray> {
                              // A null pointer stands for "no tray" in two cases: the desktop
                              // offers none, or the icon was made but could not be shown. In the
                              // second case the CoreTray is destroyed on return.
                              if (!platform::TrayIcon::Available()) return nullptr;
                              auto tray = std::make_shared<CoreTray>(window);
                              if (!tray->Shown()) return nullptr;
                              return tray;
                            };
                            setup.makeController = [](std::shared_ptr<sti::ISTI_Logical>* controller) {
                              return component::CreateInstance(kControllerBusName, controller);
                            };
                            setup.watchControllerEnd = [](std::function<void()> ended) {
                              return component::WatchServerEnds(kControllerBusName, std::move(ended));
                            };
                            setup.makeKestrin = [](std::shared_ptr<profiles::IKestrin>* kestrin) {
                              return component::CreateInstance(kKestrinBusName, kestrin);
                            };
                            setup.makeConfiguration = [](std::shared_ptr<mci::IMCIConfiguration>* configuration) {
                              std::shared_ptr<mci::CTavrinClient> client;
                              // Create fills a pointer of the concrete client type, so the result
                              // goes through a local and is then converted to the interface. It is
                              // handed over even when hr reports a failure.
                              const platform::HRESULT hr = mci::CTavrinClient::Create(&client);
                              *configuration = client;
                              return hr;
                            };
                            setup.checkSettings = [] {
                              // The globals are read inside the function, so each call gives their
                              // present values, not those at setup.
                              CheckSettings c;
                              c.automodifyPL = VYD_Automodify_PL != 0;
                              c.protectionLevelData = VYD_ProtectionLevelData;
                              c.protectionLevelProgram = VYD_ProtectionLevelProgram;
                              return c;
                            };
                            setup.timeoutCount = [] { return static_cast<uint16_t>(VYD_TimeoutCount); };
                            setup.onExit = [] { component::QuitServer(); };
                            // The setup is moved away here, so each function has to be set before
                            // this point.
                            auto core = CVYDCore::Create(std::move(setup));
                            // The result of this second step is the result of the whole creation;
                            // the object is stored in either case.
                            const platform::HRESULT hr = core->FinalConstruct();
                            *object = core;
                            return hr;
                          }});
  return component::ServerMain(argc, argv, info);
}

}  // namespace vyd::core
