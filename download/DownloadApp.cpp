/*
 * Starts the download program: it joins the arguments into one string, sets up the platform
 * services and the message pump, then runs the main dialog modally. The exit code is 0 however the
 * dialog ended.
 */
#include "download/DownloadApp.h"

#include "download/DownloadKinds.h"
#include "download/DownloadMainDlg.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/qt/Application.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/WindowPicture.h"

namespace vyd::download {

std::string CDownloadApp::CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    // A file name with a blank that arrives as two arguments becomes one again: "my" and
    // "files.ini" give "my files.ini".
    if (!line.empty()) line += ' ';
    line += argv[i];
  }
  return line;
}

int CDownloadApp::Run(int argc, char** argv) {
  platform::SetLogProgramName("download");
  const std::string commandLine = CommandLine(argc, argv);
  auto app = platform::StartApplication(argc, argv, {platform::ApplicationKind::Gui, "Download"});
  platform::EnterStationFolder();
  platform::QtMessagePump::Install();

  CDownloadMainDlg dialog;
  dialog.SetIniPath(DefaultIniPath(commandLine));
  platform::SaveWindowPictureWhenShown(&dialog);
  dialog.DoModal();
  return 0;
}

}  // namespace vyd::download
