#pragma once
// The programme service label dialog, FIG 1/1 (template 171, "Nelo: Programme Service
// Label [1/1]"): a 16-bit SId, a 16-character label and its short-label mask. A new label
// is always an other-ensemble label; the OE flag is decided when the window opens and
// stays while it is open. The coding is CServiceLabelCoder's.
#include <QCheckBox>
#include <QLineEdit>

#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/dialogs/LabelDialogSupport.h"

namespace vyd::figencoding {

inline constexpr const char* kDataServiceNotHandledText = "' is a Data Service which can not be handled by this FIG !";

class CServiceLabelDlg : public CFigDialog {
 public:
  static constexpr int kTemplate = 171;
  static constexpr int IDC_OTHER_ENSEMBLE = 1269;
  static constexpr int IDC_SERVICE = 1019;
  static constexpr int IDC_COUNTRY = 1272;
  static constexpr int IDC_SERVICE_REF = 1273;
  static constexpr int IDC_LABEL = 1452;

  explicit CServiceLabelDlg(CNeloView* view);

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
  platform::ComboBox* m_comboService = nullptr;
  platform::ComboBox* m_comboCountry = nullptr;
  std::string m_strServiceRef;
  CMirrel* m_ctlLabel = nullptr;
  std::string m_strLabelHex = kBlankLabelHex;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

  void OnSelchangeCountry();
  void OnChangeServiceRef() { OnSelchangeCountry(); }
  void OnSelchangeService();
  void OnOtherEnsemble();

 private:
  CDialogPorts m_ports;
};

}  // namespace vyd::figencoding
