#pragma once
// The login dialog (dialog 162 "KORVA Login"): the device password, typed into an edit
// that hides what is typed. The device object runs it when the device is locked.
#include <string>

#include "platform/ui/Dialog.h"

namespace vyd::download {

inline constexpr int IDC_LOGIN_PASSWORD = 1195;

class CLoginDlg : public platform::Dialog {
 public:
  static constexpr int IDD = 162;
  explicit CLoginDlg(QWidget* parent = nullptr);
  ~CLoginDlg() override;

  std::string m_password;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
};

}  // namespace vyd::download
