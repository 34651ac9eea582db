// settings-page [--wizard] [--picture FILE]
// Shows the settings page "Program Init" of the shared settings library in a property
// sheet (in wizard mode with --wizard), then prints what the sheet ended with and the
// shared settings. With --picture the sheet is drawn into FILE (PNG) instead of being
// run; without a display it is drawn offscreen.
#include <QPixmap>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/MessageService.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "platform/qt/Application.h"
#include "settings/VYDInitiation.h"

int main(int argc, char** argv) {
  bool wizard = false;
  const char* picture = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--wizard") == 0) {
      wizard = true;
    } else if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc) {
      picture = argv[++i];
    } else {
      std::fprintf(stderr, "usage: settings-page [--wizard] [--picture FILE]\n");
      return 2;
    }
  }
  auto app = vyd::platform::StartApplication(argc, argv, {vyd::platform::ApplicationKind::Gui, "settings-page"});

  std::unique_ptr<vyd::platform::PropertyPage> page(GetVYDIniPage());
  if (!page) return 1;
  vyd::platform::PropertySheet sheet("Configuration");
  if (wizard) sheet.SetWizardMode();
  sheet.AddPage(page.get());
  sheet.SetCloseCommand(page.get(), vyd::platform::IDOK);

  int result = 0;
  if (picture) {
    sheet.Create();
    sheet.adjustSize();
    if (!sheet.grab().save(QString::fromLocal8Bit(picture), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", picture);
      return 1;
    }
    sheet.EndDialog(vyd::platform::IDCANCEL);
    result = sheet.Result();
  } else {
    result = sheet.DoModal();
  }
  std::printf("result %d\n", result);
  std::printf("VYD_TimeoutCount=%u VYD_ProtectionLevelProgram=%u VYD_ProtectionLevelData=%d "
              "VYD_EditProtectionLevel=%d VYD_ProgramECC=%.4s NELO_DABMode=%u NELO_CharSet=%u "
              "VYD_Automodify_PL=%d VYD_DefineSCIdSForEveryComponent=%d NELO_ExtendedLabelEncodingFlag=%d\n",
              VYD_TimeoutCount, VYD_ProtectionLevelProgram, VYD_ProtectionLevelData, VYD_EditProtectionLevel,
              VYD_ProgramECC, NELO_DABMode, NELO_CharSet, VYD_Automodify_PL, VYD_DefineSCIdSForEveryComponent,
              NELO_ExtendedLabelEncodingFlag);
  return 0;
}
