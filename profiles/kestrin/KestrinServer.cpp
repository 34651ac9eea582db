/*
 * Fills a ServerInfo and hands it to ServerMain with two callbacks: one starts the Qt application,
 * the other builds the database object. The second packs tray, controller, server watch and editor
 * into a KestrinSetup as functions, so each is made only when the database object calls for it.
 * The operator's Exit travels back the same way, through onExit to QuitServer.
 */
#include "profiles/kestrin/KestrinServer.h"

#include <memory>

#include "platform/component/Component.h"
#include "platform/component/Server.h"
#include "platform/qt/Application.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/TrayIcon.h"
#include "profiles/kestrin/Kestrin.h"
#include "profiles/kestrin/KestrinTray.h"
#include "profiles/kestrin_gui/CtrlGUIKestrin.h"

namespace vyd::profiles {

int RunKestrinServer(int argc, char** argv, const std::function<void(CKestrin&)>& made) {
  namespace component = vyd::component;
  component::ServerInfo info;
  info.busName = kKestrinBusName;
  info.apartment = component::Apartment::Single;
  info.idleDelayMs = 3000;
  info.exitPauseMs = 2000;
  info.makeApplication = [](int& c, char** v) {
    auto app = platform::StartApplication(c, v, {platform::ApplicationKind::TrayServer, "Kestrin"});
    // the hidden window's commands are served by the Qt loop
    platform::QtMessagePump::Install();
    return app;
  };
  info.classes.push_back(
      {"", component::Instancing::Shared, [made](std::shared_ptr<component::IUnknown>* object) {
         KestrinSetup setup;
         setup.makeTray = [](const platform::WindowHandle& window) -> std::shared_ptr<IKestrinTray> {
           if (!platform::TrayIcon::Available()) return nullptr;
           auto tray = std::make_shared<KestrinTray>(window);
           // An icon that was made but could not be shown counts as no tray: returning null drops
           // the only reference and destroys it.
           if (!tray->Shown()) return nullptr;
           return tray;
         };
         setup.makeController = [](std::shared_ptr<sti::ISTI_Logical>* controller) {
           return component::CreateInstance("com.vandrel.Pavonel", controller);
         };
         setup.watchController = [](std::function<void()> started) {
           return component::WatchServerStarts("com.vandrel.Pavonel", std::move(started));
         };
         setup.makeEditor = CreateCtrlGUIKestrin;
         setup.onExit = [] { component::QuitServer(); };
         auto database = CKestrin::Create(std::move(setup));
         const platform::HRESULT hr = database->FinalConstruct();
         // Runs after FinalConstruct, so the callback finds the object constructed, and before the
         // object is handed to the server.
         if (made) made(*database);
         *object = database;
         return hr;
       }});
  return component::ServerMain(argc, argv, info);
}

}  // namespace vyd::profiles
