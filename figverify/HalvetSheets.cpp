/*
 * Puts together the pages of two modal sheets and runs them: one edits the profile's id ranges and
 * the caller's masks, the other shows the engine's counts and scanned ids. Both walk kIdKinds for
 * their id pages, so its order is the page order. The pages are locals declared before the sheet
 * that takes their plain pointers, so they outlive it.
 */
#include "figverify/HalvetSheets.h"

#include <vector>

#include "figverify/PP_IDALOC.h"
#include "figverify/PP_LegalFigs.h"
#include "figverify/PP_Scanned_IDs.h"
#include "figverify/PP_State_FIG.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/WindowEndpoint.h"
#include "platform/ui/WindowPicture.h"
#include "platform/winmsg/Window.h"

namespace vyd::figverify {

bool RunDefineSheet(const std::shared_ptr<profiles::IProviderProfile>& profile, LegalMasks& masks) {
  std::vector<std::unique_ptr<CPP_IDALOC>> ranges;
  for (const IdKind& kind : kIdKinds) ranges.push_back(std::make_unique<CPP_IDALOC>(profile, kind.name, kind.format));
  CPP_FIG_0 fig0(profile, masks.fig0);
  CPP_FIG_1 fig1(profile, masks.fig1);
  CPP_FIG_5 fig5(profile, masks.fig5);

  platform::PropertySheet sheet(kDefineSheetTitle);
  for (auto& page : ranges) sheet.AddPage(page.get());
  sheet.AddPage(&fig0);
  sheet.AddPage(&fig1);
  sheet.AddPage(&fig5);
  // Any answer but OK returns before the first mask is written, so the caller's masks are never
  // half changed.
  if (sheet.DoModal() != platform::IDOK) return false;
  masks.fig0 = fig0.Mask();
  masks.fig1 = fig1.Mask();
  masks.fig5 = fig5.Mask();
  return true;
}

void RunStateReport(const CFigCheck& check) {
  if (platform::FindWindow(kStateSheetTitle)) return;
  CPP_State_FIG_0 fig0(check.InCounts(), check.OutCounts());
  CPP_State_FIG_1 fig1(check.InCounts(), check.OutCounts());
  CPP_State_FIG_5 fig5(check.InCounts(), check.OutCounts());
  std::vector<std::unique_ptr<CPP_Scanned_IDs>> scanned;
  for (const IdKind& kind : kIdKinds)
    scanned.push_back(std::make_unique<CPP_Scanned_IDs>(check.Scanned(), kind.name, kind.format));

  platform::PropertySheet sheet(kStateSheetTitle);
  sheet.AddPage(&fig0);
  sheet.AddPage(&fig1);
  sheet.AddPage(&fig5);
  for (auto& page : scanned) sheet.AddPage(page.get());
  // The endpoint gives the sheet the title FindWindow looks for above. It and the picture request
  // have to come before DoModal, which returns only once the sheet is closed.
  platform::WindowEndpoint endpoint(&sheet);
  std::string error;
  if (!endpoint.Create(kStateSheetTitle, &error))
    platform::LogLine(platform::LogLevel::Warning, "The state report cannot be found by its title: " + error);
  platform::SaveWindowPictureWhenShown(&sheet);
  sheet.DoModal();
}

}  // namespace vyd::figverify
