#pragma once
// The X-PAD user application label dialog, FIG 1/6 (template 190, "Nelo: X-PAD User
// Application Label [1/6]"): the service component label dialog with the X-PAD
// application type (combo 1464). A new FIG 1/6 starts as an own-ensemble label. It codes
// only in coding mode, like the other dialogs of the standard guard; its show-only look
// holds in show mode alone. The coding is CXpadLabelCoder's.
#include "figencoding/ui/dialogs/ComponentLabelDlg.h"
#include "platform/ui/ItemDataComboBox.h"

namespace vyd::figencoding {

class CXpadLabelDlg : public CComponentLabelDlg {
 public:
  static constexpr int kTemplate = 190;
  static constexpr int IDC_APP_TYPE = 1464;

  explicit CXpadLabelDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  platform::CItemDataComboBox* m_comboXpadAppType = nullptr;
  unsigned char m_nXpadAppType = 0;

 protected:
  void CreateExtraControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
};

}  // namespace vyd::figencoding
