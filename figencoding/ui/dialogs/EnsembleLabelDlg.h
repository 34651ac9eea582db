#pragma once
// The ensemble label dialog, FIG 1/0 (template 155, "Nelo: Ensemble Label [1/0]"): the
// EId (country id and 12-bit ensemble reference), a 16-character label and its short-label
// mask. A new label is always an other-ensemble label; the own ensemble's label is only
// shown and modified. The coding is CEnsembleLabelCoder's.
#include <QLabel>
#include <QLineEdit>

#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/dialogs/LabelDialogSupport.h"

namespace vyd::figencoding {

class CEnsembleLabelDlg : public CFigDialog {
 public:
  static constexpr int kTemplate = 155;
  static constexpr int IDC_OTHER_ENSEMBLE = 1113;
  static constexpr int IDC_ENSEMBLE = 1316;
  static constexpr int IDC_ENSEMBLE_CAPTION = 1460;
  static constexpr int IDC_COUNTRY = 1114;
  static constexpr int IDC_ENSEMBLE_REF = 1115;
  static constexpr int IDC_LABEL = 1451;

  explicit CEnsembleLabelDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  std::string m_strEnsembleId;
  int m_bOtherEnsemble = 0;
  int m_nCharFlags = 0;
  EnsembleSelector m_ensembleSelector;
  QLabel* m_staticEnsemble = nullptr;
  QLineEdit* m_editEnsembleRef = nullptr;
  platform::ComboBox* m_comboEnsemble = nullptr;
  platform::ComboBox* m_comboCountry = nullptr;
  std::string m_strEnsembleRef;
  int m_nOtherEnsembleCheck = 0;
  CMirrel* m_ctlLabel = nullptr;
  std::string m_strLabelHex = kBlankLabelHex;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

  void OnOtherEnsemble();
  void OnSelchangeEnsemble();
  void OnSelchangeCountry();
  void OnChangeEnsembleRef() { OnSelchangeCountry(); }

 private:
  CDialogPorts m_ports;
};

}  // namespace vyd::figencoding
