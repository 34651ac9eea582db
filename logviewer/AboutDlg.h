#pragma once
// The About box of the log viewer (dialog 100): the program's icon, its name and version,
// and OK.
#include "platform/ui/Dialog.h"

namespace vyd::logviewer {

inline constexpr const char* kAboutTitle = "Info \xFC" "ber Lanthe";
inline constexpr const char* kAboutVersion = "Lanthe Version 1.1";

class CAboutDlg : public platform::Dialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
};

}  // namespace vyd::logviewer
