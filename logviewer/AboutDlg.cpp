/*
 * Passes the dialog's template to the base class and places icon, version text and OK at fixed
 * positions when CreateControls is called.
 */
#include "logviewer/AboutDlg.h"

#include <QLabel>

#include "logviewer/ProgramIcon.h"
#include "platform/MessageService.h"

namespace vyd::logviewer {

CAboutDlg::CAboutDlg(QWidget* parent) : Dialog({100, kAboutTitle, 170, 50}, parent) {}

void CAboutDlg::CreateControls(platform::DialogBuilder& b) {
  // As its parent, the dialog deletes the label.
  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramPixmap(32));
  b.Control(icon, platform::IDC_STATIC, 11, 14, 21, 20);
  b.Text(kAboutVersion, 40, 14, 119, 8);
  b.PushButton(platform::IDOK, "OK", 113, 29, 50, 14, true, platform::WS_GROUP);
}

}  // namespace vyd::logviewer
