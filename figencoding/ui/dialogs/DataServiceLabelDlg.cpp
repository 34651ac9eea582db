#include "figencoding/ui/dialogs/DataServiceLabelDlg.h"

#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/LabelCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::figencoding {

CDataServiceLabelDlg::CDataServiceLabelDlg(CNeloView* view)
    : CFigDialog(view, 105, platform::DialogTemplate{kTemplate, "Nelo: Data Service Label [1/5]", 276, 215}) {
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeCountry(); });
  MapNotify(IDC_SERVICE_REF, platform::EN_CHANGE, [this] { OnChangeServiceRef(); });
  MapNotify(IDC_SERVICE, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapNotify(IDC_ECC, platform::CBN_SELCHANGE, [this] { OnSelchangeEcc(); });
  MapCommand(IDC_OTHER_ENSEMBLE, [this] { OnOtherEnsemble(); });
  ResetFields();
}

void CDataServiceLabelDlg::ResetFields() {
  // the ECC text stays
  CFigDialog::ResetFields();
  m_bOtherEnsemble = 0;
  m_szLabel.clear();
  m_nCharFlags = 0;
  m_strServiceId.clear();
  m_strServiceRef.clear();
  m_strLabelHex = kBlankLabelHex;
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
  b.Combo(IDC_ECC, 187, 86, 76, 185, CBS_DROPDOWN);
  b.GroupBox("Service Label", 7, 115, 262, 64);
  b.Text("String", 20, 138, 21, 8);
  b.Text("Hex", 23, 153, 17, 8);
  PlaceLabelControl(b, IDC_LABEL, 45, 136, 217, 28);
  OkButton(b, "OK", 31, 194, 50, 14);
  b.PushButton(IDCANCEL, "Cancel", 175, 194, 50, 14);
}

void CDataServiceLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Control(dx, IDC_SERVICE_REF, m_editServiceRef);
  DDX_Control(dx, IDC_OTHER_ENSEMBLE, m_checkOtherEnsemble);
  DDX_Control(dx, IDC_ECC, m_comboEcc);
  DDX_Control(dx, IDC_SERVICE, m_comboService);
  DDX_Control(dx, IDC_COUNTRY, m_comboCountry);
  DDX_Control(dx, IDC_LABEL, m_ctlLabel);
  DDX_Text(dx, IDC_SERVICE_REF, m_strServiceRef);
  DDX_CBString(dx, IDC_ECC, m_strEcc);
  DDX_HexLabel(dx, IDC_LABEL, m_strLabelHex);
}

void CDataServiceLabelDlg::InitFigDialog() {
  m_editServiceRef = GetDlgItemAs<QLineEdit>(IDC_SERVICE_REF);
  m_checkOtherEnsemble = GetDlgItemAs<QCheckBox>(IDC_OTHER_ENSEMBLE);
  m_comboEcc = GetDlgItemAs<platform::ComboBox>(IDC_ECC);
  m_comboService = GetDlgItemAs<platform::ComboBox>(IDC_SERVICE);
  m_comboCountry = GetDlgItemAs<platform::ComboBox>(IDC_COUNTRY);
  m_ctlLabel = GetDlgItemAs<CMirrel>(IDC_LABEL);
  INeloDocument* doc = Document();

  // 1. the selector: service, ECC, country, reference; no captions, no long-SId check
  m_ports.Clear();
  m_serviceSelector = ServiceSelector{};
  m_serviceSelector.serviceCombo = m_ports.Combo(m_comboService);
  m_serviceSelector.eccCombo = m_ports.Combo(m_comboEcc);
  m_serviceSelector.eccText = &m_strEcc;
  m_serviceSelector.countryCombo = m_ports.Combo(m_comboCountry);
  m_serviceSelector.referenceEdit = m_ports.Control(m_editServiceRef);
  m_serviceSelector.referenceText = &m_strServiceRef;

  // 2. a new label is an other-ensemble label, of the current service when it is a data service
  if (m_strServiceId.empty()) {
    m_bOtherEnsemble = 1;
    if (const CServiceEntry* service = doc ? doc->GetCurrentService() : nullptr) {
      if (!service->GetLongSId())
        ReportValueError(1, "Service '" + service->GetLabel() + kAudioServiceNotHandledText);
      else
        service->FormatSId(m_strServiceId);
    }
  }

  // 3. and 4. the 32-bit services of the label's kind, its service selected
  if (CDataLists* lists = DataListsOf(doc)) {
    lists->FillServiceCombo(m_bOtherEnsemble ? kServiceOe32 | kServiceTyped : kServiceConf32, 1, m_bOtherEnsemble,
                            &m_serviceSelector);
    if (!m_strServiceId.empty())
      lists->SelectService(HexOr(m_strServiceId, 0), 1, m_bOtherEnsemble ? 0 : 1, &m_serviceSelector);
  }

  // 5. the members, the OE flag and the label control
  UpdateData(false);
  if (m_checkOtherEnsemble) m_checkOtherEnsemble->setChecked(m_bOtherEnsemble != 0);
  if (m_ctlLabel) {
    if (doc) m_ctlLabel->SetCharacterSet(static_cast<short>(doc->CodingContext().GetCharacterSet()));
    m_ctlLabel->SetSelctedChars(m_nCharFlags);
  }
}

void CDataServiceLabelDlg::OnSelchangeCountry() {
  CDataLists* lists = DataListsOf(Document());
  if (!lists) return;
  UpdateData(true);
  unsigned long sid = 0;
  int longSId = 0;
  int configuration = 0;
  lists->ReadServiceId(&m_serviceSelector, sid, longSId, configuration);
  const bool oe = m_checkOtherEnsemble && m_checkOtherEnsemble->isChecked();
  lists->SelectService(sid, 1, oe ? 0 : 1, &m_serviceSelector);
  UpdateData(false);
}

void CDataServiceLabelDlg::OnSelchangeService() {
  CDataLists* lists = DataListsOf(Document());
  if (!lists) return;
  UpdateData(true);
  if (m_comboService && m_comboService->GetCurSel() >= 0)
    lists->SelectServiceText(m_comboService->GetLBText(m_comboService->GetCurSel()), &m_serviceSelector);
  UpdateData(false);
}

void CDataServiceLabelDlg::OnSelchangeEcc() {
  UpdateData(true);
  if (m_comboEcc && m_comboEcc->GetCurSel() >= 0) m_strEcc = m_comboEcc->GetLBText(m_comboEcc->GetCurSel());
  UpdateData(false);
  OnSelchangeCountry();
}

void CDataServiceLabelDlg::OnOtherEnsemble() {
  if (m_checkOtherEnsemble) m_checkOtherEnsemble->setChecked(m_bOtherEnsemble != 0);
  UpdateData(false);
}

CFigList* CDataServiceLabelDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CDataServiceLabelCoder coder(doc ? &doc->CodingContext() : nullptr);
  CDataServiceLabelValues v;
  v.m_pItem = m_pItem;
  m_bOtherEnsemble = m_checkOtherEnsemble && m_checkOtherEnsemble->isChecked() ? 1 : 0;
  v.m_bOtherEnsemble = m_bOtherEnsemble != 0;
  v.m_strEccCombo = m_comboEcc ? m_comboEcc->GetWindowText() : m_strEcc;
  v.m_strCountryCombo = m_comboCountry ? m_comboCountry->GetWindowText() : std::string();
  v.m_strServiceRef = m_strServiceRef;
  v.m_strLabelHex = m_strLabelHex;
  v.m_nSelectedChars = m_ctlLabel ? static_cast<uint32_t>(m_ctlLabel->GetSelctedChars()) : 0u;
  CFigList* list = coder.Encode(v);
  if (!list) return nullptr;
  m_strServiceRef = v.m_strServiceRef;
  m_szLabel = v.m_szLabel;
  if (v.m_pItem && v.m_pItem != m_pItem) {
    m_pItem = v.m_pItem;
    m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
    m_strServiceId = v.m_strServiceId;
    m_strLabelHex = v.m_strLabelHex;
    m_nCharFlags = static_cast<int>(v.m_nCharFlags);
  }
  return list;
}

int CDataServiceLabelDlg::DecodeFig() {
  CDataServiceLabelCoder coder(nullptr);
  CDataServiceLabelValues v;
  if (coder.Decode(m_pItem, v) != 0) return 1;
  m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
  m_strServiceId = v.m_strServiceId;
  m_strLabelHex = v.m_strLabelHex;
  m_szLabel = v.m_szLabel;
  m_nCharFlags = static_cast<int>(v.m_nCharFlags);
  return 0;
}

}  // namespace vyd::figencoding
