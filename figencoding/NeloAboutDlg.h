#pragma once
// The About box of the FIG-encoding program (dialog 100): the program's name, version and
// date, and OK.
#include "platform/ui/Dialog.h"

namespace vyd::figencoding {

class CNeloAboutDlg : public platform::Dialog {
 public:
  CNeloAboutDlg();

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
};

}  // namespace vyd::figencoding
