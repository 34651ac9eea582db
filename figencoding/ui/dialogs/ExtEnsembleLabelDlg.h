#pragma once
// The FIG 2/0 dialog 194 "Nelo: Extended Ensemble Label [2/0]" (key 200, close message
// 1049): an ensemble id (country and reference, or an ensemble of the id list for another
// ensemble) and its extended label, shown read-only and changed on the extended label page
// ("Edit"). OK codes one FIG 2/0 per segment (CExtEnsembleLabelCoder), replacing the
// records of the stored label.
#include <memory>
#include <string>

#include "figencoding/model/ExtLabel.h"
#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"

class QLabel;
class QLineEdit;

namespace vyd::platform {
class ComboBox;
}

namespace vyd::figencoding {

class CLabelRichEdit;

class CExtEnsembleLabelDlg : public CFigDialog {
 public:
  explicit CExtEnsembleLabelDlg(CNeloView* view);
  ~CExtEnsembleLabelDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  void OnOtherEnsemble();
  void OnSelchangeEnsemble();
  void OnSelchangeCountry();
  void OnChangeEnsembleRef() { OnSelchangeCountry(); }
  void OnEdit();

  CExtLabel m_label{kExtLabelCapacity};
  std::string m_strEnsembleId;
  int m_bOtherEnsemble = 0;
  int m_nStoredSegments = 0;
  EnsembleSelector m_ensembleSelector;
  QLabel* m_staticEncoding = nullptr;
  CLabelRichEdit* m_richLabel = nullptr;
  QLabel* m_staticEnsemble = nullptr;
  QLineEdit* m_editEnsembleRef = nullptr;
  platform::ComboBox* m_comboEnsemble = nullptr;
  platform::ComboBox* m_comboCountry = nullptr;
  std::string m_strEnsembleRef;
  int m_nOtherEnsembleCheck = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

 private:
  void BuildSelector();
  std::unique_ptr<CComboPort> m_ensemblePort;
  std::unique_ptr<CComboPort> m_countryPort;
  std::unique_ptr<CControlPort> m_referencePort;
};

}  // namespace vyd::figencoding
