#pragma once
// The editing dialog of FIG 0/17, programme type (template 146): for one programme
// service (16-bit SId) of the own or another ensemble the static/dynamic and
// primary/secondary flags, the international programme type, an optional coarse code, up
// to two fine codes and the language of the audio. The coding is CProgrammeTypeCoder's.
#include <memory>
#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/dialogs/InfoFigDialog.h"

namespace vyd::figencoding {

class CProgrammeTypeDlg : public CInfoFigDialog {
 public:
  explicit CProgrammeTypeDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;
  // Refills the international code combo for the document's international table.
  void FillProgrammeTypeCombo();

  // The FIG values (the flags L, European, OE and CC are also the checks of their boxes).
  std::string m_strServiceId;
  int m_nStaticDynamic = 0;
  int m_nPrimarySecondary = 0;
  int m_nLanguage = 8;
  int m_nIntCode = 0;
  int m_nCoarse = 0;
  int m_nFineCodes = 0;
  int m_nFine1 = 0, m_nFine2 = 0;
  // Exchanged with the controls.
  int m_bLanguage = 1;
  int m_bEuropean = 1;
  std::string m_strServiceRef;
  int m_bCoarseCode = 0;
  int m_bOtherEnsemble = 0;
  std::string m_strCoarseCode;
  int m_bFineCode1 = 0, m_bFineCode2 = 0;
  std::string m_strFineCode1, m_strFineCode2;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

 private:
  void ShowLanguage();
  void FillCodeCombos();
  void OnOtherEnsemble();
  void OnSelchangeService();
  void OnChangeServiceId();
  void OnSpecifyLanguage();
  void OnEuropeanLanguage();
  void OnSelchangeEuropean();
  void OnSelchangeOther();
  void OnChangeLanguageCode();
  void OnSpecify();

  std::unique_ptr<CComboPort> m_serviceCombo, m_countryCombo;
  std::unique_ptr<CControlPort> m_referenceEdit;
  ServiceSelector m_serviceSelector;
  bool m_bInHandler = false;
};

}  // namespace vyd::figencoding
