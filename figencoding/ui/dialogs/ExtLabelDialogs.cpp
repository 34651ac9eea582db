/*
 * Binds the keys of six FIG 2 dialogs to factories, each of which builds its dialog only when it
 * is called with a view. A key is a hundred times the FIG type plus the extension, so FIG 2/3
 * gives 203; 202 is not registered here.
 */
#include "figencoding/ui/dialogs/ExtLabelDialogs.h"

#include <memory>

#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/dialogs/ExtComponentLabelDlg.h"
#include "figencoding/ui/dialogs/ExtEnsembleLabelDlg.h"
#include "figencoding/ui/dialogs/ExtRegionLabelDlg.h"
#include "figencoding/ui/dialogs/ExtServiceLabelDlg.h"
#include "figencoding/ui/dialogs/ExtXpadLabelDlg.h"

namespace vyd::figencoding {

void RegisterExtLabelDialogs() {
  RegisterFigDialog(200, [](CNeloView* view) { return std::make_unique<CExtEnsembleLabelDlg>(view); });
  RegisterFigDialog(201, [](CNeloView* view) { return std::make_unique<CExtServiceLabelDlg>(view); });
  RegisterFigDialog(203, [](CNeloView* view) { return std::make_unique<CExtRegionLabelDlg>(view); });
  RegisterFigDialog(204, [](CNeloView* view) { return std::make_unique<CExtComponentLabelDlg>(view); });
  // The class for 205 comes from ExtServiceLabelDlg.h, where it shares a base with the one for
  // 201.
  RegisterFigDialog(205, [](CNeloView* view) { return std::make_unique<CExtDataServiceLabelDlg>(view); });
  RegisterFigDialog(206, [](CNeloView* view) { return std::make_unique<CExtXpadLabelDlg>(view); });
}

}  // namespace vyd::figencoding
