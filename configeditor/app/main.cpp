// vyd_gui: the configuration editor. Started by the main program; it links itself to the
// control-file core and waits hidden for the core's events (configeditor/app/VYD_GUIApp.h).
// "RegServer" and "UnregServer" end it at once: the editor serves no objects.
#include <QApplication>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "configeditor/EditorApp.h"
#include "configeditor/app/ChildFrame.h"
#include "configeditor/app/MainFrame.h"
#include "configeditor/app/VYD_GUIApp.h"
#include "core/CoreInterfaces.h"
#include "profiles/kestrin/KestrinInterfaces.h"
#include "platform/Folders.h"
#include "platform/MessageService.h"
#include "platform/component/Component.h"
#include "platform/component/Interface.h"
#include "platform/component/Runtime.h"
#include "platform/qt/Application.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/WindowEndpoint.h"
#include "platform/winmsg/Window.h"

namespace {
bool IsRegistrationToken(const char* arg) {
  if (arg[0] != '-' && arg[0] != '/') return false;
  std::string word(arg + 1);
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
  return word == "regserver" || word == "unregserver";
}
}  // namespace

int main(int argc, char** argv) {
  using namespace vyd;
  for (int i = 1; i < argc; ++i)
    if (IsRegistrationToken(argv[i])) return 0;
  auto app = platform::StartApplication(argc, argv, {platform::ApplicationKind::Gui, configeditor::kEditorTitle});
  platform::QtMessagePump::Install();
  // relative names resolve in the station folder, as in every program of the station
  platform::EnterStationFolder();
  // One editor per user session: a window titled "VYD_GUI" in the runtime folder.
  if (platform::FindWindow(configeditor::kEditorTitle)) return 0;

  component::Runtime::Options options;
  options.apartment = component::Apartment::Single;
  std::shared_ptr<component::Runtime> runtime;
  if (component::Runtime::Create(options, &runtime) != platform::S_OK) {
    platform::AfxMessageBox(configeditor::kCannotCreateCore);
    return 1;
  }
  std::shared_ptr<core::IVYDCore> coreObject;
  if (platform::FAILED(component::CreateInstance("com.vandrel.VYDCore", &coreObject)) || !coreObject) {
    platform::AfxMessageBox(configeditor::kCannotCreateCore);
    runtime->Shutdown();
    return 1;
  }
  configeditor::CMainFrame frame;
  // The frame's close ends the program, also when the frame is hidden (the core's
  // CloseGUI between two configurations), where no last window closes.
  frame.m_OnClosed = [] { QCoreApplication::quit(); };
  platform::WindowEndpoint endpoint(&frame);
  auto editor = std::make_shared<configeditor::CVYD_GUIApp>(coreObject, &frame);
  editor->m_MakeKestrin = [] {
    std::shared_ptr<profiles::IKestrin> kestrin;
    if (platform::FAILED(component::CreateInstance("com.vandrel.Kestrin", &kestrin))) kestrin.reset();
    return kestrin;
  };
  configeditor::SetEditorApp(editor.get());
  uint32_t cookie = 0;
  // Without the connection the editor runs without events.
  const bool advised =
      platform::SUCCEEDED(component::Advise<core::_IVYDCoreEvents>(coreObject, editor, &cookie));
  // The window "VYD_GUI" comes once the editor listens to the core's events: whoever finds
  // it may have the core raise them. Like the menu, WM_COMMAND with Export or Cancel acts
  // on the active configuration.
  endpoint.Create(configeditor::kEditorTitle);
  endpoint.Endpoint().OnCommand(configeditor::ID_CONFIG_EXPORT, [&frame](const platform::Message&) {
    if (configeditor::CChildFrame* f = frame.ActiveChildFrame()) f->OnExport();
    return platform::LRESULT{0};
  });
  endpoint.Endpoint().OnCommand(configeditor::ID_CONFIG_CANCEL, [&frame](const platform::Message&) {
    if (configeditor::CChildFrame* f = frame.ActiveChildFrame()) f->OnCancel();
    return platform::LRESULT{0};
  });
  frame.hide();
  const int code = app->exec();
  if (advised) component::Unadvise<core::_IVYDCoreEvents>(coreObject, cookie);
  configeditor::SetEditorApp(nullptr);
  editor.reset();
  coreObject.reset();
  runtime->Shutdown();
  return code;
}
