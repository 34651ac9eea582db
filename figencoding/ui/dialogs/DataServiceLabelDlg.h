#pragma once
// The data service label dialog, FIG 1/5 (template 172, "Nelo: Data Service Label [1/5]"):
// a 32-bit SId (ECC, country id, 20-bit service reference), a 16-character label and its
// short-label mask, on the frame of the service label dialogs (ServiceLabelDlgBase.h) with
// the ECC combo of its own. The coding is CDataServiceLabelCoder's.
#include <string>

#include "figencoding/ui/dialogs/ServiceLabelDlgBase.h"

namespace vyd::figencoding {

class CDataServiceLabelDlg : public CServiceLabelDlgBase {
 public:
  static constexpr int kTemplate = 172;
  static constexpr int IDC_ECC = 1306;

  explicit CDataServiceLabelDlg(CNeloView* view);

  CFigList* EncodeFig() override;
  int DecodeFig() override;

  platform::ComboBox* m_comboEcc = nullptr;
  std::string m_strEcc;  // kept by ResetFields

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

  void OnSelchangeEcc();
};

}  // namespace vyd::figencoding
