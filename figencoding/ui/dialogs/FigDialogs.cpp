/*
 * Enters the editing dialogs for a set of FIG 0 extensions in the dialog table, each under its
 * extension as key, so that FIG 0/18 has key 18.
 */
#include "figencoding/ui/dialogs/FigDialogs.h"

#include <memory>

#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/dialogs/AnnouncementSupportDlg.h"
#include "figencoding/ui/dialogs/AnnouncementSwitchingDlg.h"
#include "figencoding/ui/dialogs/OeAnnouncementSupportDlg.h"
#include "figencoding/ui/dialogs/OeAnnouncementSwitchingDlg.h"
#include "figencoding/ui/dialogs/FmAnnouncementDlgs.h"
#include "figencoding/ui/dialogs/LocalServiceAreaDlg.h"
#include "figencoding/ui/dialogs/RegionDefinitionDlg.h"
#include "figencoding/ui/dialogs/FrequencyInfoDlg.h"
#include "figencoding/ui/dialogs/TransmitterIdDlg.h"
#include "figencoding/ui/dialogs/ServiceLinkingDlg.h"

namespace vyd::figencoding {

namespace {

// The dialog class is fixed at compile time, so the lambda captures nothing and can outlive this
// call. A class used here needs a constructor that takes the view.
template <class Dialog>
void Register(int key) {
  RegisterFigDialog(key, [](CNeloView* view) { return std::make_unique<Dialog>(view); });
}

}  // namespace

// The keys are all different, so no line replaces another and their order does not matter.
void RegisterFigDialogs() {
  Register<CServiceLinkingDlg>(6);
  Register<CAnnouncementSupportDlg>(18);
  Register<CAnnouncementSwitchingDlg>(19);
  Register<COeAnnouncementSupportDlg>(25);
  Register<COeAnnouncementSwitchingDlg>(26);
  Register<CFmAnnouncementSupportDlg>(27);
  Register<CFmAnnouncementSwitchingDlg>(28);
  Register<CLocalServiceAreaDlg>(23);
  Register<CRegionDefinitionDlg>(11);
  Register<CFrequencyInfoDlg>(21);
  Register<CTransmitterIdDlg>(22);
}

}  // namespace vyd::figencoding
