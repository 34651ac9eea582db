// kestrin: the local server of the profile database. One database object for all clients
// (the main program, the FIG-encoding program, the configuration editor, the control-
// file core), its tray icon, the STI controller it listens to, the profile editor of
// libkestrin_gui.so for its dialogs. It serves on its main thread, also while a dialog
// is open, and ends 3000 ms after its last client has let go (then a pause of 2000 ms),
// or at once when the operator chooses Exit.
//
//   kestrin              serves com.vandrel.Kestrin on the session bus
//   kestrin /RegServer   writes its activation file; -UnregServer removes it
#include <memory>

#include "platform/component/Component.h"
#include "platform/component/Server.h"
#include "platform/qt/Application.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/TrayIcon.h"
#include "profiles/kestrin/Kestrin.h"
#include "profiles/kestrin/KestrinTray.h"
#include "profiles/kestrin_gui/CtrlGUIKestrin.h"

namespace {

using vyd::platform::HRESULT;
namespace component = vyd::component;
namespace profiles = vyd::profiles;

HRESULT MakeDatabase(std::shared_ptr<component::IUnknown>* object) {
  profiles::KestrinSetup setup;
  setup.makeTray = [](const vyd::platform::WindowHandle& window) -> std::shared_ptr<profiles::IKestrinTray> {
    if (!vyd::platform::TrayIcon::Available()) return nullptr;
    auto tray = std::make_shared<profiles::KestrinTray>(window);
    if (!tray->Shown()) return nullptr;
    return tray;
  };
  setup.makeController = [](std::shared_ptr<vyd::sti::ISTI_Logical>* controller) {
    return component::CreateInstance("com.vandrel.Pavonel", controller);
  };
  setup.makeEditor = profiles::CreateCtrlGUIKestrin;
  setup.onExit = [] { component::QuitServer(); };
  auto database = profiles::CKestrin::Create(std::move(setup));
  const HRESULT hr = database->FinalConstruct();
  *object = database;
  return hr;
}

}  // namespace

int main(int argc, char** argv) {
  component::ServerInfo info;
  info.busName = profiles::kKestrinBusName;
  info.apartment = component::Apartment::Single;
  info.idleDelayMs = 3000;
  info.exitPauseMs = 2000;
  info.makeApplication = [](int& c, char** v) {
    auto app = vyd::platform::StartApplication(c, v, {vyd::platform::ApplicationKind::TrayServer, "Kestrin"});
    // the hidden window's commands are served by the Qt loop
    vyd::platform::QtMessagePump::Install();
    return app;
  };
  info.classes.push_back({"", component::Instancing::Shared, MakeDatabase});
  return component::ServerMain(argc, argv, info);
}
