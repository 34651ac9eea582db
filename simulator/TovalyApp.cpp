/*
 * Brings up the Qt application before the dialog, since widgets need it, and keeps it alive until
 * the dialog is gone; the exit code is 0 however the dialog ended.
 */
#include "simulator/TovalyApp.h"

#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/qt/Application.h"
#include "platform/qt/QtMessagePump.h"
#include "simulator/TovalyDlg.h"

namespace vyd::simulator {

int CTovalyApp::Run(int argc, char** argv) {
  platform::SetLogProgramName("tovaly");
  auto app = platform::StartApplication(argc, argv, {platform::ApplicationKind::Gui, "Tovaly"});
  platform::EnterStationFolder();
  platform::QtMessagePump::Install();

  CTovalyDlg dialog;
  dialog.DoModal();
  return 0;
}

}  // namespace vyd::simulator
