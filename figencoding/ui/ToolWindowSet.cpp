/*
 * Makes one object of each tool window class and passes its ownership to the view's setters as a
 * unique_ptr. Each object is given the address of the view, so the view has to outlive them all.
 */
#include "figencoding/ui/ToolWindowSet.h"

#include <memory>

#include "figencoding/ui/EnsembleGlobalDataDlg.h"
#include "figencoding/ui/FigBrowserDlg.h"
#include "figencoding/ui/FigListDlg.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/StatusDlgs.h"
#include "figencoding/ui/TestDlg.h"

namespace vyd::figencoding {

void InstallToolWindows(CNeloView& view) {
  view.SetFigBrowser(std::make_unique<CFigBrowserDlg>(&view));
  view.SetFigListWindow(std::make_unique<CFigListDlg>(&view));
  view.SetStatusDialog(std::make_unique<CStatusDlg>(&view));
  view.SetStatisticsDialog(std::make_unique<CStatisticsDlg>(&view));
  view.SetTestDialog(std::make_unique<CTestDlg>(&view));
  view.SetEgdDialog(std::make_unique<CEnsembleGlobalDataDlg>(&view));
}

}  // namespace vyd::figencoding
