// pavonel: the local server of the STI controller. One controller object for all clients
// (the control-file core and the profile database share one STI-C link), its state on
// the tray icon, the end a few seconds after the last client has let go (3000 ms, then a
// pause of 2000 ms), or at once when the operator chooses Exit.
//
//   pavonel              serves com.vandrel.Pavonel on the session bus
//   pavonel /RegServer   writes its activation file; -UnregServer removes it
#include <memory>
#include <string>

#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/component/Server.h"
#include "platform/qt/Application.h"
#include "sti/pavonel/Pavonel.h"
#include "sti/pavonel/PavonelTray.h"
#include "platform/ui/TrayIcon.h"

namespace {

using vyd::platform::HRESULT;
namespace component = vyd::component;

// Without a tray (no display): the status texts go to the log.
class LoggedStatus final : public vyd::sti::IStatusDisplay {
 public:
  void ShowTip(const std::string& text) override { vyd::platform::LogLine(vyd::platform::LogLevel::Info, text); }
  void SetAnimated(bool) override {}
};

// The class object's one controller, made at server start with its tray icon.
HRESULT MakeController(std::shared_ptr<component::IUnknown>* object) {
  auto controller = vyd::sti::CPavonel::Create();
  vyd::sti::CPavonel* raw = controller.get();
  if (vyd::platform::TrayIcon::Available()) {
    // Exit: the object's shutdown, then the server ends at once, whatever clients are
    // still connected.
    auto tray = std::make_shared<vyd::sti::PavonelTray>([raw] {
      raw->FinalRelease();
      component::QuitServer();
    });
    controller->SetStatusDisplay(tray);
  } else {
    vyd::platform::LogLine(vyd::platform::LogLevel::Info,
                           "no notification area: the program runs without its tray icon");
    controller->SetStatusDisplay(std::make_shared<LoggedStatus>());
  }
  const HRESULT hr = controller->FinalConstruct();
  *object = controller;
  return hr;
}

}  // namespace

int main(int argc, char** argv) {
  component::ServerInfo info;
  info.busName = "com.vandrel.Pavonel";
  info.apartment = component::Apartment::Multi;
  info.idleDelayMs = 3000;
  info.exitPauseMs = 2000;
  info.makeApplication = [](int& c, char** v) {
    return vyd::platform::StartApplication(c, v, {vyd::platform::ApplicationKind::TrayIconServer, "Pavonel"});
  };
  info.classes.push_back({"", component::Instancing::Shared, MakeController});
  return component::ServerMain(argc, argv, info);
}
