#pragma once
// The editing dialog of FIG 0/24, other-ensemble services (template 158): for one service
// (a 16-bit programme SId or a 32-bit data SId) its conditional access id and the list of
// the other ensembles (EIds) that also carry it. The EId list box is the working copy of
// the EIds while the window is open; the coding (COeServicesCoder's) splits a long list over
// several FIGs. A stored FIG keeps its service: the view disables the service controls.
#include <memory>
#include <string>
#include <vector>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/dialogs/InfoFigDialog.h"

namespace vyd::figencoding {

class COeServicesDlg : public CInfoFigDialog {
 public:
  explicit COeServicesDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;
  void AfterCreate() override;
  void EnableServiceCombo();
  void DisableServiceCombo();

  int m_bLongSId = 0;
  std::vector<std::string> m_strEIds;
  int m_nEIdCount = 0;
  std::string m_strCaId;
  std::string m_strServiceId;
  std::string m_strEnsembleRef;
  std::string m_strServiceRef;
  std::string m_strEcc;

 protected:
  int OkButtonId() const override { return 1167; }
  int CancelButtonId() const override { return 1168; }
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  std::vector<QWidget*> ServerModeAllowed() override { return {GetDlgItem(1161)}; }
  std::vector<int> ServerModeReturnLists() override { return {1161}; }

 private:
  void BuildSelectors();
  void OnInsertEId();
  void OnDeleteEId();
  void OnSelchangeEIdList();
  void OnSelchangeEnsemble();
  void OnChangeEnsembleId();
  void OnDataService();
  void OnSelchangeService();
  void OnChangeServiceId();
  void OnSelchangeEcc();

  std::unique_ptr<CComboPort> m_serviceCombo, m_eccCombo, m_countryCombo, m_ensembleCombo, m_eidCountryCombo;
  std::unique_ptr<CControlPort> m_eccCaption, m_referenceEdit, m_caption16, m_caption32, m_ensembleRefEdit;
  std::unique_ptr<CCheckPort> m_longSIdCheck;
  ServiceSelector m_serviceSelector;
  EnsembleSelector m_ensembleSelector;
};

}  // namespace vyd::figencoding
