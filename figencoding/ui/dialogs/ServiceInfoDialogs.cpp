#include "figencoding/ui/dialogs/ServiceInfoDialogs.h"

#include <memory>

#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/dialogs/ComponentLanguageDlg.h"

namespace vyd::figencoding {

namespace {
template <class Dialog>
void Register(int key) {
  RegisterFigDialog(key, [](CNeloView* view) -> std::unique_ptr<CFigDialog> { return std::make_unique<Dialog>(view); });
}
}  // namespace

void RegisterServiceInfoDialogs() {
  Register<CComponentLanguageDlg>(5);
}

}  // namespace vyd::figencoding
