#pragma once
// The FIG 2/4 dialog 193 "Nelo: Service Component Label [2/4]" (key 204, close message
// 1053): it shows one stored FIG 2/4 record, the service component (SId of 16 or 32 bits
// and SCIdS) and one segment of its extended label; OK, the component combo and the SCIdS
// edit are disabled, nothing is coded from it. It is also the base of the FIG 2/6 dialog,
// which reuses its members, selectors and initialisation with the segment controls off
// (m_bSegmentControls false).
#include <memory>
#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vyd::platform {
class ComboBox;
}

namespace vyd::figencoding {

class CDataLists;

inline constexpr int IDC_COMP_OTHER_ENSEMBLE = 1355;
inline constexpr int IDC_COMP_DATA_SERVICE = 1307;
inline constexpr int IDC_COMP_FREE_INPUT = 1397;
inline constexpr int IDC_COMP_COMPONENT = 1317;
inline constexpr int IDC_COMP_SCIDS = 1312;
inline constexpr int IDC_COMP_SERVICE = 1019;
inline constexpr int IDC_COMP_COUNTRY = 1272;
inline constexpr int IDC_COMP_SERVICE_REF = 1273;
inline constexpr int IDC_COMP_ECC = 1306;

class CExtComponentLabelDlg : public CFigDialog {
 public:
  explicit CExtComponentLabelDlg(CNeloView* view);
  ~CExtComponentLabelDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override { return nullptr; }
  int DecodeFig() override;

  int m_bOtherEnsemble = 0;
  int m_bDataService = 0;
  int m_nCharFlags = 0;
  std::string m_strServiceId;
  std::string m_strSCIdS;
  int m_nSegmentIndex = 0;
  int m_nSegmentCount = 0;
  bool m_bUcs2 = false;
  std::string m_strSegmentHex;
  ServiceSelector m_serviceSelector;
  ComponentSelector m_componentSelector;
  std::string m_strServiceRef;
  std::string m_strSCIdSEdit;
  std::string m_strEcc;
  bool m_bSegmentControls = true;

 protected:
  // The dialog of another key and template on these members (FIG 2/6).
  CExtComponentLabelDlg(CNeloView* view, int key, platform::DialogTemplate t);

  void CreateControls(platform::DialogBuilder& b) override;
  // The service and component controls of both templates, with the check boxes' states.
  void CreateServiceControls(platform::DialogBuilder& b, bool dataServiceEnabled);
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  void BuildSelectors();
  bool IsChecked(int id);
  CDataLists* Lists() const;

  std::unique_ptr<CComboPort> m_servicePort;
  std::unique_ptr<CComboPort> m_eccPort;
  std::unique_ptr<CControlPort> m_eccCaptionPort;
  std::unique_ptr<CComboPort> m_countryPort;
  std::unique_ptr<CControlPort> m_referencePort;
  std::unique_ptr<CControlPort> m_caption16Port;
  std::unique_ptr<CControlPort> m_caption32Port;
  std::unique_ptr<CCheckPort> m_dataServicePort;
  std::unique_ptr<CComboPort> m_componentPort;
  std::unique_ptr<CControlPort> m_componentCaptionPort;
  std::unique_ptr<CControlPort> m_scidsPort;
  std::unique_ptr<CControlPort> m_scidsCaptionPort;
};

}  // namespace vyd::figencoding
