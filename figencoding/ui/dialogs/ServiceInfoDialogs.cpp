/*
 * Fills the dialog table with one factory per FIG key, so that a dialog object is built only when
 * its factory is called.
 */
#include "figencoding/ui/dialogs/ServiceInfoDialogs.h"

#include <memory>

#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/dialogs/ComponentLanguageDlg.h"
#include "figencoding/ui/dialogs/CountryLtoDlg.h"
#include "figencoding/ui/dialogs/DateTimeDlg.h"
#include "figencoding/ui/dialogs/ProgrammeNumberDlg.h"
#include "figencoding/ui/dialogs/ProgrammeTypeDlg.h"
#include "figencoding/ui/dialogs/ComponentTriggerDlg.h"
#include "figencoding/ui/dialogs/OeServicesDlg.h"
#include "figencoding/ui/dialogs/UserApplicationDlg.h"

namespace vyd::figencoding {

namespace {
// Dialog must derive from CFigDialog and be constructible from a view pointer. The caller of the
// factory owns the result.
template <class Dialog>
void Register(int key) {
  RegisterFigDialog(key, [](CNeloView* view) -> std::unique_ptr<CFigDialog> { return std::make_unique<Dialog>(view); });
}
}  // namespace

// Keys are type times 100 plus extension, so for type 0 the key is the extension alone: 0/24 is
// 24.
void RegisterServiceInfoDialogs() {
  Register<CComponentLanguageDlg>(5);
  Register<CCountryLtoDlg>(9);
  Register<CDateTimeDlg>(10);
  Register<CProgrammeNumberDlg>(16);
  Register<CUserApplicationDlg>(13);
  Register<CProgrammeTypeDlg>(17);
  Register<CComponentTriggerDlg>(20);
  Register<COeServicesDlg>(24);
}

}  // namespace vyd::figencoding
