#pragma once
// The programme service label dialog, FIG 1/1 (template 171, "Nelo: Programme Service
// Label [1/1]"): a 16-bit SId, a 16-character label and its short-label mask, on the
// frame of the service label dialogs (ServiceLabelDlgBase.h). The coding is
// CServiceLabelCoder's.
#include "figencoding/ui/dialogs/ServiceLabelDlgBase.h"

namespace vyd::figencoding {

class CServiceLabelDlg : public CServiceLabelDlgBase {
 public:
  static constexpr int kTemplate = 171;

  explicit CServiceLabelDlg(CNeloView* view);

  CFigList* EncodeFig() override;
  int DecodeFig() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void InitFigDialog() override;
};

}  // namespace vyd::figencoding
