#pragma once
// The label control's about box (dialog 1): the control's name and version, and OK.
#include "platform/ui/Dialog.h"

namespace vyd::labelcontrol {

class CMirrelAboutDlg : public platform::Dialog {
 public:
  static constexpr int IDD = 1;
  explicit CMirrelAboutDlg(QWidget* parent = nullptr);

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
};

}  // namespace vyd::labelcontrol
