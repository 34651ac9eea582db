#pragma once
// The FIG 2/6 dialog 196 "Nelo: Extended X-PAD User Application Label [2/6]" (key 206,
// close message 1055): a service component (SId of 16 or 32 bits and SCIdS, chosen with
// the selectors of the FIG 2/4 dialog it derives from), an X-PAD application type and an
// extended label, shown read-only and changed on the extended label page ("Edit"). OK
// codes one FIG 2/6 per segment (CExtXpadLabelCoder), replacing the records of the stored
// label; like the other dialogs it codes in coding mode only.
#include "figencoding/model/ExtLabel.h"
#include "figencoding/ui/dialogs/ExtComponentLabelDlg.h"

namespace vyd::platform {
class CItemDataComboBox;
}

namespace vyd::figencoding {

class CLabelRichEdit;

inline constexpr int IDC_XPAD_APP_TYPE = 1464;

class CExtXpadLabelDlg : public CExtComponentLabelDlg {
 public:
  explicit CExtXpadLabelDlg(CNeloView* view);
  ~CExtXpadLabelDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  void OnChangeServiceId();
  void OnSelchangeService();
  void OnSelchangeEcc();
  void OnDataService();
  void OnSelchangeComponent();
  void OnEdit();

  QLabel* m_staticEncoding = nullptr;
  CLabelRichEdit* m_richLabel = nullptr;
  platform::CItemDataComboBox* m_comboXpadAppType = nullptr;
  CExtLabel m_label{kExtLabelCapacity};
  int m_nStoredSegments = 0;
  int m_nXpadAppType = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
};

}  // namespace vyd::figencoding
