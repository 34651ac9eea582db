#pragma once
// The FIG 2/3 dialog 195 "Nelo: Extended Region Label [2/3]" (key 203, close message
// 1052): a region, picked from the region label list (upper part 0) or typed as its lower
// part, and its extended label, shown read-only and changed on the extended label page
// ("Edit"). Picking a region whose label is stored loads that label. OK codes one FIG 2/3
// per segment (CExtRegionLabelCoder), replacing the records of the stored label.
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

class CExtRegionLabelDlg : public CFigDialog {
 public:
  explicit CExtRegionLabelDlg(CNeloView* view);
  ~CExtRegionLabelDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  void OnSelchangeRegion();
  void OnChangeRegionLower();
  void OnEdit();

  int m_nRegionId = 0;
  int m_nStoredSegments = 0;
  CExtLabel m_label{kExtLabelCapacity};
  RegionSelector m_regionSelector;
  QLabel* m_staticEncoding = nullptr;
  CLabelRichEdit* m_richLabel = nullptr;
  QLineEdit* m_editRegionLower = nullptr;
  QLabel* m_staticRegion = nullptr;
  platform::ComboBox* m_comboRegion = nullptr;
  std::string m_strRegionLower;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

 private:
  void BuildSelector();
  std::unique_ptr<CComboPort> m_regionPort;
  std::unique_ptr<CControlPort> m_lowerPort;
};

}  // namespace vyd::figencoding
