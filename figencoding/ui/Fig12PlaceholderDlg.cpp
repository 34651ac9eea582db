/*
 * Builds the object under number 12 with a minimal, control-free template.
 */
#include "figencoding/ui/Fig12PlaceholderDlg.h"

namespace vyd::figencoding {

CFig12PlaceholderDlg::CFig12PlaceholderDlg(CNeloView* view)
    : CFigDialog(view, 12, platform::DialogTemplate{0, "Nelo", 10, 10}) {}

}  // namespace vyd::figencoding
