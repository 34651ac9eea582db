/*
 * Lays out a password prompt and ties its edit to m_password: CreateControls makes the edit under
 * IDC_LOGIN_PASSWORD, and DoDataExchange names the same id, so the two must change together.
 */
#include "download/LoginDlg.h"

#include <algorithm>

#include "platform/MessageService.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::download {

CLoginDlg::CLoginDlg(QWidget* parent) : Dialog({IDD, "KORVA Login", 180, 62}, parent) {}

CLoginDlg::~CLoginDlg() {
  std::fill(m_password.begin(), m_password.end(), '\0');
}

void CLoginDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Enter password for login :", 10, 10, 160, 8);
  b.Edit(IDC_LOGIN_PASSWORD, 10, 22, 160, 12, platform::ES_PASSWORD | platform::ES_AUTOHSCROLL);
  b.PushButton(platform::IDOK, "OK", 64, 42, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 120, 42, 50, 14);
}

void CLoginDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_LOGIN_PASSWORD, m_password);
}

}  // namespace vyd::download
