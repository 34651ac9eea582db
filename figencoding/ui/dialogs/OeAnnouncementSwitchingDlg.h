#pragma once
// The editing dialog of FIG 0/26 other-ensemble announcement switching (template 144): an
// announcement cluster of the current ensemble (cluster id, switching flags in step with
// the announcement types, New flag, region id lower part) linked to a cluster of another
// ensemble (its EId, cluster id and, with the region flag, its region id lower part). The
// coding is COeAnnouncementSwitchingCoder's.
#include <memory>
#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"

namespace vyd::platform {
class ComboBox;
}  // namespace vyd::platform

namespace vyd::figencoding {

class CDataLists;

class COeAnnouncementSwitchingDlg : public CFigDialog {
 public:
  enum : int {
    IDC_NEW_FLAG = 1047,
    IDC_TYPES = 1048,
    IDC_ASW_FLAGS = 1049,
    IDC_CLUSTER = 1316,
    IDC_REGION_LOWER = 1265,
    IDC_OE_CLUSTER = 1458,
    IDC_REGION_PRESENT = 1053,
    IDC_ENSEMBLE = 1459,
    IDC_EID_COUNTRY = 1051,
    IDC_ENSEMBLE_REF = 1052,
    IDC_OE_REGION_GROUP = 1241,
    IDC_OE_REGION_CAPTION = 1245,
    IDC_OE_REGION_LOWER = 1054,
  };

  COeAnnouncementSwitchingDlg();
  explicit COeAnnouncementSwitchingDlg(CNeloView* view);
  ~COeAnnouncementSwitchingDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;
  // Keeps the text, fills the combo with the profile's clusters, "FF" and the named
  // clusters of the settings, and gives the text back.
  void FillClusterCombo(platform::ComboBox* combo, std::string& text);

  int m_bNewFlag = 0;
  std::string m_strRegionId;
  std::string m_strOeRegionId;
  long m_nEId = -1;
  std::string m_strAswFlags;
  std::string m_strEnsembleRef;
  int m_bRegionPresent = 0;
  std::string m_strRegionLower;
  std::string m_strClusterId;
  std::string m_strOeClusterId;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

 private:
  void MapHandlers();
  const CDataLists* Lists() const;
  void ShowOeRegion(bool show);
  void OnSelchangeTypes();
  void OnChangeAswFlags();
  void OnRegionPresent();
  void OnSelchangeEnsemble();
  void OnSelchangeEIdCountry();

  std::unique_ptr<CComboPort> m_ensemblePort, m_eidCountryPort;
  std::unique_ptr<CControlPort> m_ensembleRefPort;
  EnsembleSelector m_ensembleSelector;
};

}  // namespace vyd::figencoding
