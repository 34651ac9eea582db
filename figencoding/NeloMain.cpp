// nelo: the FIG-encoding program. It starts hidden in the notification area with its frame
// "Nelo"; the main program hands it a FIG file through "neloimport.fst" and WM_COMMAND
// 4020 and gets "neloexport.fst" back with 4020 (or 4021 on cancel); in the EP
// installation the ensemble controller sends and receives FIG files over the mailslot link.
#include <memory>
#include <string>

#include "figencoding/NeloAboutDlg.h"
#include "figencoding/model/KestrinBusClient.h"
#include "figencoding/model/NeloApp.h"
#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/PIC.h"
#include "figencoding/ui/MainFrame.h"
#include "figencoding/ui/NeloDocBinding.h"
#include "figencoding/ui/dialogs/ExtLabelDialogs.h"
#include "figencoding/ui/dialogs/LabelDialogs.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/ToolWindowSet.h"
#include "figencoding/ui/dialogs/ServiceInfoDialogs.h"
#include "figencoding/ui/dialogs/FigDialogs.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/qt/Application.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/WindowPicture.h"

int main(int argc, char** argv) {
  using namespace vyd;
  using namespace vyd::figencoding;
  // a program that lives in the tray: hidden windows never end it, its frame's close does
  auto app = platform::StartApplication(argc, argv, {platform::ApplicationKind::TrayServer, "Nelo"});
  platform::EnterStationFolder();
  platform::QtMessagePump::Install();
  if (!CNeloApp::CheckSingleInstance()) return 0;

  // the ensemble controller link lives as long as the program
  CPIC link;
  CNeloDoc document(KestrinBusFactory(), platform::StationFolder());
  CNeloDocBinding binding(document);
  document.ReadSettings();

  // the FIG dialogs make themselves known to the view by their keys
  RegisterExtLabelDialogs();
  RegisterLabelDialogs();
  RegisterServiceInfoDialogs();
  RegisterFigDialogs();
  CMainFrame frame(&binding, &link);
  binding.SetMainFrame(&frame);
  frame.SetAboutHandler([] {
    CNeloAboutDlg about;
    about.DoModal();
  });
  std::string error;
  if (!frame.Create(&error)) {
    platform::LogLine(platform::LogLevel::Error, "the window \"Nelo\" cannot be made: " + error);
    return 1;
  }
  // the view's tool windows: FIG browser, FIG list, Status, Statistics, Test, EGD
  if (CNeloView* view = frame.GetView()) InstallToolWindows(*view);
  platform::SaveWindowPictureWhenShown(&frame);
  return app->exec();
}
