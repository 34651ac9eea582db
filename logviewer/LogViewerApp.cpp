/*
 * Starts the log viewer, runs its dialog modally and returns when that closes. The application
 * object, the station folder and the message pump are set up before the dialog is built.
 */
#include "logviewer/LogViewerApp.h"

#include <string>

#include "logviewer/MessageBrowserDlg.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/qt/Application.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/WindowEndpoint.h"
#include "platform/ui/WindowPicture.h"

namespace vyd::logviewer {

int CLogViewerApp::Run(int argc, char** argv) {
  platform::SetLogProgramName("lanthe");
  auto app = platform::StartApplication(argc, argv, {platform::ApplicationKind::Gui, "Lanthe"});
  platform::EnterStationFolder();
  platform::QtMessagePump::Install();

  CMessageBrowserDlg dialog(platform::StationFolder());
  // the main program looks for this window before it starts another viewer
  platform::WindowEndpoint endpoint(&dialog);
  // The endpoint is declared after the dialog it points to, so it is destroyed before it. If it
  // cannot be created, that is logged and the viewer runs on.
  std::string error;
  if (!endpoint.Create("Message Browser", &error))
    platform::LogLine(platform::LogLevel::Warning, "other programs cannot find the window: " + error);
  platform::SaveWindowPictureWhenShown(&dialog);
  dialog.DoModal();
  return 0;
}

}  // namespace vyd::logviewer
