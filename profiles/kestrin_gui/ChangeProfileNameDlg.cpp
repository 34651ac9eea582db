/*
 * Moves the profile name between m_ProfileName and the dialog's one edit field, and lets OK
 * through only when ProfileNameRefusal has nothing against the name.
 */
#include "profiles/kestrin_gui/ChangeProfileNameDlg.h"

#include "platform/MessageService.h"
#include "platform/ui/DialogBuilder.h"
#include "profiles/database/SppRecord.h"

namespace vyd::profiles {

CChangeProfileNameDlg::CChangeProfileNameDlg()
    : platform::Dialog({IDD_CHANGE_PROFILE_NAME, "Change Profile Name", 150, 48}) {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void CChangeProfileNameDlg::CreateControls(platform::DialogBuilder& b) {
  b.Edit(IDC_PROFILE_NAME, 7, 7, 136, 12);
  b.PushButton(platform::IDOK, "OK", 50, 27, 50, 14, true);
}

void CChangeProfileNameDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_PROFILE_NAME, m_ProfileName);
  platform::DDV_MaxChars(dx, m_ProfileName, kEditedNameLength);
  // The name is checked only on its way out of the edit, so a starting name that would be refused
  // can still be shown and corrected.
  if (dx.SaveAndValidate()) {
    const std::string why = ProfileNameRefusal(m_ProfileName, kEditedNameLength);
    if (!why.empty()) platform::FailWithMessage(dx, why);
  }
}

}  // namespace vyd::profiles
