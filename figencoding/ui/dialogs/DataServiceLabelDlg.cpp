/*
 * Edits the label of a service with a 32-bit id by adding an ECC combo to the common label frame.
 * InitFigDialog hands the frame's selector this combo and the address of m_strEcc. EncodeFig and
 * DecodeFig supply the value type and the coder to the frame's templates.
 */
#include "figencoding/ui/dialogs/DataServiceLabelDlg.h"

#include "figencoding/model/coders/LabelCoders.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::figencoding {

CDataServiceLabelDlg::CDataServiceLabelDlg(CNeloView* view)
    : CServiceLabelDlgBase(view, 105, platform::DialogTemplate{kTemplate, "Nelo: Data Service Label [1/5]", 276, 215},
                           1) {
  MapNotify(IDC_ECC, platform::CBN_SELCHANGE, [this] { OnSelchangeEcc(); });
  ResetFields();
}

void CDataServiceLabelDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.CheckBox(IDC_OTHER_ENSEMBLE, "Other Ensemble", 7, 5, 66, 10, WS_TABSTOP);
  b.GroupBox("Service Id", 5, 27, 264, 80, 1271);
  b.Text("Service", 15, 42, 30, 10);
  b.Combo(IDC_SERVICE, 65, 40, 120, 130, CBS_DROPDOWNLIST | CBS_SORT);
  b.Text("Country Id (0..f)", 12, 68, 50, 10);
  b.Combo(IDC_COUNTRY, 65, 65, 83, 193, CBS_DROPDOWNLIST);
  b.Text("Service Ref. (0..fffff)", 154, 66, 64, 8);
  b.Edit(IDC_SERVICE_REF, 226, 63, 34, 14, ES_AUTOHSCROLL);
  b.Text("Extend. Country Code (0..ff)", 98, 88, 89, 10, SS_LEFT, 1157);
  // Unlike the two combos above, this one also accepts typed text, so its content need not be a
  // list entry.
  b.Combo(IDC_ECC, 187, 86, 76, 185, CBS_DROPDOWN);
  b.GroupBox("Service Label", 7, 115, 262, 64);
  b.Text("String", 20, 138, 21, 8);
  b.Text("Hex", 23, 153, 17, 8);
  PlaceLabelControl(b, IDC_LABEL, 45, 136, 217, 28);
  OkButton(b, "OK", 31, 194, 50, 14);
  b.PushButton(IDCANCEL, "Cancel", 175, 194, 50, 14);
}

void CDataServiceLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  CServiceLabelDlgBase::DoDataExchange(dx);
  platform::DDX_Control(dx, IDC_ECC, m_comboEcc);
  platform::DDX_CBString(dx, IDC_ECC, m_strEcc);
}

void CDataServiceLabelDlg::InitFigDialog() {
  // the selector with the ECC; the label's service among the 32-bit ones; the members
  // into the controls before the OE flag and the label control (the frame puts them in
  // again)
  BuildSelector();
  m_comboEcc = GetDlgItemAs<platform::ComboBox>(IDC_ECC);
  // Set after BuildSelector and before SelectService, so that the service is selected with the ECC
  // parts in place.
  m_serviceSelector.eccCombo = m_ports.Combo(m_comboEcc);
  m_serviceSelector.eccText = &m_strEcc;
  SelectService();
  UpdateData(false);
  ShowFlagAndLabel();
}

void CDataServiceLabelDlg::OnSelchangeEcc() {
  UpdateData(true);
  // During CBN_SELCHANGE the edit part of a drop-down combo can still hold the old text. The
  // string is therefore taken from the list entry; otherwise UpdateData(false) would write the old
  // ECC back over the new choice.
  if (m_comboEcc && m_comboEcc->GetCurSel() >= 0) m_strEcc = m_comboEcc->GetLBText(m_comboEcc->GetCurSel());
  UpdateData(false);
  OnSelchangeCountry();
}

CFigList* CDataServiceLabelDlg::EncodeFig() {
  CDataServiceLabelValues v;
  // The window text includes an ECC that was typed and not picked; m_strEcc serves only when there
  // is no combo.
  v.m_strEccCombo = m_comboEcc ? m_comboEcc->GetWindowText() : m_strEcc;
  return EncodeLabel<CDataServiceLabelCoder>(v);
}

int CDataServiceLabelDlg::DecodeFig() {
  CDataServiceLabelValues v;
  return DecodeLabel<CDataServiceLabelCoder>(v);
}

}  // namespace vyd::figencoding
