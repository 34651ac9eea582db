#include "figencoding/ui/dialogs/ServiceLabelDlg.h"

#include "figencoding/model/coders/LabelCoders.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::figencoding {

CServiceLabelDlg::CServiceLabelDlg(CNeloView* view)
    : CServiceLabelDlgBase(view, 101, platform::DialogTemplate{kTemplate, "Nelo: Programme Service Label [1/1]", 282, 202},
                           0) {
  ResetFields();
}

void CServiceLabelDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.CheckBox(IDC_OTHER_ENSEMBLE, "Other Ensemble", 7, 5, 66, 10, WS_TABSTOP);
  b.GroupBox("Service Id", 5, 27, 268, 58, 1271);
  b.Text("Service", 35, 45, 30, 10);
  b.Combo(IDC_SERVICE, 70, 40, 120, 130, CBS_DROPDOWNLIST | CBS_SORT);
  b.Text("Country Id (0..f)", 11, 61, 55, 10);
  b.Combo(IDC_COUNTRY, 70, 60, 83, 157, CBS_DROPDOWNLIST);
  b.Text("Service Reference (0..fff)", 158, 62, 86, 8);
  b.Edit(IDC_SERVICE_REF, 247, 60, 20, 14, ES_AUTOHSCROLL);
  b.GroupBox("Service Label", 7, 102, 268, 63);
  b.Text("String", 23, 123, 22, 8);
  b.Text("Hex", 28, 137, 16, 8);
  PlaceLabelControl(b, IDC_LABEL, 50, 121, 217, 28);
  OkButton(b, "OK", 60, 181, 50, 14);
  b.PushButton(IDCANCEL, "Cancel", 155, 181, 50, 14);
}

void CServiceLabelDlg::InitFigDialog() {
  // the selector of service, country and reference; the label's service among the 16-bit
  // ones; the OE flag and the label control (the frame then puts the members into the
  // controls)
  BuildSelector();
  SelectService();
  ShowFlagAndLabel();
}

CFigList* CServiceLabelDlg::EncodeFig() {
  CServiceLabelValues v;
  return EncodeLabel<CServiceLabelCoder>(v);
}

int CServiceLabelDlg::DecodeFig() {
  CServiceLabelValues v;
  if (DecodeLabel<CServiceLabelCoder>(v) != 0) return 1;
  m_strServiceRef = v.m_strServiceRef;  // the last three digits of the SId
  return 0;
}

}  // namespace vyd::figencoding
