/*
 * Builds the about box: the constructor hands the id, title and size to the base dialog, and
 * CreateControls adds the text and the OK button.
 */
#include "labelcontrol/MirrelAboutDlg.h"

#include "platform/MessageService.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::labelcontrol {

CMirrelAboutDlg::CMirrelAboutDlg(QWidget* parent) : Dialog({IDD, "About Mirrel Control", 180, 48}, parent) {}

void CMirrelAboutDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Mirrel Control, Version 1.0", 10, 10, 160, 8);
  b.PushButton(platform::IDOK, "OK", 120, 27, 50, 14, true);
}

}  // namespace vyd::labelcontrol
