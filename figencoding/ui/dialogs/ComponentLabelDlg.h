#pragma once
// The service component label dialog, FIG 1/4 (template 173, "Nelo: Service Component
// Label [1/4]"): the service (16-bit SId of a programme service or 32-bit SId of a data
// service), the component's SCIdS, a 16-character label and its short-label mask. The
// component is picked from the known components; an other-ensemble label may switch to
// free input of SId and SCIdS. A new FIG 1/4 is always an other-ensemble label. The X-PAD
// label dialog (FIG 1/6, XpadLabelDlg.h) is this dialog with the application type added.
// The coding is CComponentLabelCoder's.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/dialogs/LabelDialogSupport.h"

namespace vyd::figencoding {

struct CComponentLabelValues;

class CComponentLabelDlg : public CFigDialog {
 public:
  static constexpr int kTemplate = 173;
  static constexpr int IDC_OTHER_ENSEMBLE = 1355;
  static constexpr int IDC_DATA_SERVICE = 1307;
  static constexpr int IDC_FREE_INPUT = 1397;
  static constexpr int IDC_COMPONENTS_CAPTION = 1395;
  static constexpr int IDC_COMPONENT = 1316;
  static constexpr int IDC_SCIDS_CAPTION = 1396;
  static constexpr int IDC_SCIDS = 1312;
  static constexpr int IDC_SERVICE = 1019;
  static constexpr int IDC_COUNTRY = 1272;
  static constexpr int IDC_REF_LONG_CAPTION = 1308;
  static constexpr int IDC_REF_SHORT_CAPTION = 1309;
  static constexpr int IDC_SERVICE_REF = 1273;
  static constexpr int IDC_ECC_CAPTION = 1310;
  static constexpr int IDC_ECC = 1306;
  static constexpr int IDC_LABEL = 1452;

  explicit CComponentLabelDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  int m_bOtherEnsemble = 0;
  int m_bDataService = 0;
  std::string m_szLabel;
  int m_nCharFlags = 0;
  std::string m_strServiceId;
  std::string m_strSCIdS;
  ServiceSelector m_serviceSelector;
  ComponentSelector m_componentSelector;
  QLabel* m_staticSCIdS = nullptr;
  QLabel* m_staticComponents = nullptr;
  QCheckBox* m_checkDataService = nullptr;
  QLineEdit* m_editServiceRef = nullptr;
  QCheckBox* m_checkFreeInput = nullptr;
  platform::ComboBox* m_comboComponent = nullptr;
  QLineEdit* m_editSCIdS = nullptr;
  QCheckBox* m_checkOtherEnsemble = nullptr;
  QLabel* m_staticEcc = nullptr;
  QLabel* m_staticServiceRefLong = nullptr;
  QLabel* m_staticServiceRefShort = nullptr;
  platform::ComboBox* m_comboEcc = nullptr;
  platform::ComboBox* m_comboService = nullptr;
  platform::ComboBox* m_comboCountry = nullptr;
  std::string m_strServiceRef;
  std::string m_strSCIdSEdit;
  std::string m_strEcc;
  CMirrel* m_ctlLabel = nullptr;
  std::string m_strLabelHex = kBlankLabelHex;
  // 1 in the FIG 1/4 window, 0 in the FIG 1/6 window.
  unsigned char m_bComponentLabel = 1;

 protected:
  // The derived dialog's construction: its key and template.
  CComponentLabelDlg(CNeloView* view, int key, platform::DialogTemplate t);

  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  // The template's lines between the ECC and the label group (the X-PAD type of FIG 1/6).
  virtual void CreateExtraControls(platform::DialogBuilder&) {}

  // The members and control readings the coding takes.
  void FillValues(CComponentLabelValues& v);
  // The read-back record into the members.
  void TakeValues(const CComponentLabelValues& v);

  void OnSelchangeCountry();
  void OnChangeServiceRef() { OnSelchangeCountry(); }
  void OnSelchangeService();
  void OnSelchangeEcc();
  void OnDataService();
  void OnOtherEnsemble();
  void OnFreeInput();
  void OnSelchangeComponent();

 private:
  void MapHandlers();
  bool Checked(const QCheckBox* box) const { return box && box->isChecked(); }

  CDialogPorts m_ports;
};

}  // namespace vyd::figencoding
