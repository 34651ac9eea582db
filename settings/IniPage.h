#pragma once
// The settings page "Program Init" (dialog 107): the operator edits the shared settings
// (settings/VYDInitiation.h) in the property sheet of the program that shows it; the
// ECC, the DAB mode and the default country are kept also in the settings file shared
// with the FIG-encoding program (settings/SettingsFile.h).
//
// Controls: 1005 time-out in whole seconds (1 to 10), 1012 and 1013 the default
// protection levels of data (1 to 4) and programme (1 to 5) sub-channels, 1025
// "Editable", 1026 programme ECC, 1027 DAB mode, 1028 character set, 1029 default
// country, 1030 SCIdS for every component, 1031 extended-label coding.
//
// OK (also the command IDOK, which a sheet's close box may send), Apply, Back, Next and
// Finish write the values back when the controls read back without fault; a time-out
// outside 1 to 10 s shows the framework's message, writes nothing and keeps the page.
#include <string>

#include "platform/ui/PropertyPage.h"
#include "settings/VYDInitiation.h"

class QSlider;

namespace vyd::platform {
class ComboBox;
}

class VYDINITIATION_EXPORT CIniPage : public vyd::platform::PropertyPage {
 public:
  static constexpr int IDD = 107;

  CIniPage();
  ~CIniPage() override;

  void OnOK() override;
  int OnWizardBack() override;
  int OnWizardNext() override;
  bool OnWizardFinish() override;

 protected:
  void CreateControls(vyd::platform::DialogBuilder& b) override;
  void DoDataExchange(vyd::platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void OnSelChangeECC();
  void FillECCList();
  void FillCountryList(const std::string& ecc);
  // Reads the controls back and, when that succeeds, writes the shared settings and the
  // settings file; false when a check failed.
  bool WriteBack();

  // copies of the shared values, exchanged with the controls
  unsigned m_nTimeOut = 0;  // whole seconds
  int m_bEditProtection = 0;
  std::string m_strECC;
  int m_nDABMode = 0;  // index: mode - 1
  int m_nCharSet = 0;
  int m_bSCIdS = 0;

  QSlider* m_sliderData = nullptr;
  QSlider* m_sliderProgram = nullptr;
  vyd::platform::ComboBox* m_comboECC = nullptr;
  vyd::platform::ComboBox* m_comboCountry = nullptr;
  vyd::platform::ComboBox* m_comboExtLabel = nullptr;
};
