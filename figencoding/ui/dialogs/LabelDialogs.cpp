/*
 * Ties the keys 100 to 106 to factories of the label dialogs; registering builds no dialog, since
 * the factory makes one when it is called with a view.
 */
#include "figencoding/ui/dialogs/LabelDialogs.h"

#include <memory>

#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/dialogs/ComponentLabelDlg.h"
#include "figencoding/ui/dialogs/DataServiceLabelDlg.h"
#include "figencoding/ui/dialogs/EnsembleLabelDlg.h"
#include "figencoding/ui/dialogs/PtyDownloadDlg.h"
#include "figencoding/ui/dialogs/RegionLabelDlg.h"
#include "figencoding/ui/dialogs/ServiceLabelDlg.h"
#include "figencoding/ui/dialogs/XpadLabelDlg.h"

namespace vyd::figencoding {

namespace {
template <class Dialog>
void Register(int key) {
  // The lambda captures nothing: the template argument alone fixes the dialog type, and the caller
  // owns the dialog it gets.
  RegisterFigDialog(key, [](CNeloView* view) -> std::unique_ptr<CFigDialog> { return std::make_unique<Dialog>(view); });
}
}  // namespace

void RegisterLabelDialogs() {
  Register<CEnsembleLabelDlg>(100);
  Register<CServiceLabelDlg>(101);
  Register<CPtyDownloadDlg>(102);
  Register<CRegionLabelDlg>(103);
  Register<CComponentLabelDlg>(104);
  Register<CDataServiceLabelDlg>(105);
  Register<CXpadLabelDlg>(106);
}

}  // namespace vyd::figencoding
