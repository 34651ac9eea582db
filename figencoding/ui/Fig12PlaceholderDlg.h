#pragma once
// The place of FIG 0/12 among the view's FIG dialogs: FIG 0/12 has no editing dialog; the
// object exists so that every key of the FIG 0 range has its object, and it is never
// opened, shown or asked to code.
#include "figencoding/ui/FigDialog.h"

namespace vyd::figencoding {

class CFig12PlaceholderDlg : public CFigDialog {
 public:
  explicit CFig12PlaceholderDlg(CNeloView* view);
  CFigList* EncodeFig() override { return nullptr; }
  int DecodeFig() override { return 0; }

 protected:
  void CreateControls(platform::DialogBuilder&) override {}
};

}  // namespace vyd::figencoding
