/*
 * Builds an about box: two lines of fixed text above an OK button.
 */
#include "figencoding/NeloAboutDlg.h"

#include "figencoding/model/NeloApp.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding {

CNeloAboutDlg::CNeloAboutDlg() : platform::Dialog({kAboutDialogId, kAboutTitle, 180, 62}) {}

void CNeloAboutDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text(kAboutVersionText, 14, 10, 150, 8);
  b.Text(kAboutDateText, 14, 24, 150, 8);
  // The button ends at 173 and 55, a margin of 7 inside 180 by 62.
  b.PushButton(platform::IDOK, "OK", 123, 41, 50, 14, true);
}

}  // namespace vyd::figencoding
