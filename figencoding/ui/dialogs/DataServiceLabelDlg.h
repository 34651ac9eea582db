#pragma once
// The data service label dialog, FIG 1/5 (template 172, "Nelo: Data Service Label [1/5]"):
// a 32-bit SId (ECC, country id, 20-bit service reference), a 16-character label and its
// short-label mask; the 32-bit counterpart of the programme service label dialog. A new
// label is always an other-ensemble label; the OE flag stays while the window is open.
// The coding is CDataServiceLabelCoder's.
#include <QCheckBox>
#include <QLineEdit>

#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/dialogs/LabelDialogSupport.h"

namespace vyd::figencoding {

inline constexpr const char* kAudioServiceNotHandledText = "' is a Audio Service which can not be handled by this FIG !";

class CDataServiceLabelDlg : public CFigDialog {
 public:
  static constexpr int kTemplate = 172;
  static constexpr int IDC_OTHER_ENSEMBLE = 1269;
  static constexpr int IDC_SERVICE = 1019;
  static constexpr int IDC_COUNTRY = 1272;
  static constexpr int IDC_SERVICE_REF = 1273;
  static constexpr int IDC_ECC = 1306;
  static constexpr int IDC_LABEL = 1452;

  explicit CDataServiceLabelDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  int m_bOtherEnsemble = 0;
  std::string m_szLabel;
  int m_nCharFlags = 0;
  std::string m_strServiceId;
  ServiceSelector m_serviceSelector;
  QLineEdit* m_editServiceRef = nullptr;
  QCheckBox* m_checkOtherEnsemble = nullptr;
  platform::ComboBox* m_comboEcc = nullptr;
  platform::ComboBox* m_comboService = nullptr;
  platform::ComboBox* m_comboCountry = nullptr;
  std::string m_strServiceRef;
  std::string m_strEcc;
  CMirrel* m_ctlLabel = nullptr;
  std::string m_strLabelHex = kBlankLabelHex;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

  void OnSelchangeCountry();
  void OnChangeServiceRef() { OnSelchangeCountry(); }
  void OnSelchangeService();
  void OnSelchangeEcc();
  void OnOtherEnsemble();

 private:
  CDialogPorts m_ports;
};

}  // namespace vyd::figencoding
