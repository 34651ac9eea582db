#include "figencoding/ui/dialogs/ServiceLabelDlg.h"

#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/LabelCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::figencoding {

CServiceLabelDlg::CServiceLabelDlg(CNeloView* view)
    : CFigDialog(view, 101, platform::DialogTemplate{kTemplate, "Nelo: Programme Service Label [1/1]", 282, 202}) {
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeCountry(); });
  MapNotify(IDC_SERVICE_REF, platform::EN_CHANGE, [this] { OnChangeServiceRef(); });
  MapNotify(IDC_SERVICE, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapCommand(IDC_OTHER_ENSEMBLE, [this] { OnOtherEnsemble(); });
  ResetFields();
}

void CServiceLabelDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bOtherEnsemble = 0;
  m_szLabel.clear();
  m_nCharFlags = 0;
  m_strServiceId.clear();
  m_strServiceRef.clear();
  m_strLabelHex = kBlankLabelHex;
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

void CServiceLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Control(dx, IDC_SERVICE_REF, m_editServiceRef);
  DDX_Control(dx, IDC_OTHER_ENSEMBLE, m_checkOtherEnsemble);
  DDX_Control(dx, IDC_SERVICE, m_comboService);
  DDX_Control(dx, IDC_COUNTRY, m_comboCountry);
  DDX_Control(dx, IDC_LABEL, m_ctlLabel);
  DDX_Text(dx, IDC_SERVICE_REF, m_strServiceRef);
  DDX_HexLabel(dx, IDC_LABEL, m_strLabelHex);
}

void CServiceLabelDlg::InitFigDialog() {
  m_editServiceRef = GetDlgItemAs<QLineEdit>(IDC_SERVICE_REF);
  m_checkOtherEnsemble = GetDlgItemAs<QCheckBox>(IDC_OTHER_ENSEMBLE);
  m_comboService = GetDlgItemAs<platform::ComboBox>(IDC_SERVICE);
  m_comboCountry = GetDlgItemAs<platform::ComboBox>(IDC_COUNTRY);
  m_ctlLabel = GetDlgItemAs<CMirrel>(IDC_LABEL);
  INeloDocument* doc = Document();

  // 1. the selector: service, country, reference; no ECC, no captions, no long-SId check
  m_ports.Clear();
  m_serviceSelector = ServiceSelector{};
  m_serviceSelector.serviceCombo = m_ports.Combo(m_comboService);
  m_serviceSelector.countryCombo = m_ports.Combo(m_comboCountry);
  m_serviceSelector.referenceEdit = m_ports.Control(m_editServiceRef);
  m_serviceSelector.referenceText = &m_strServiceRef;

  // 2. a new label is an other-ensemble label, of the current service when it has one
  if (m_strServiceId.empty()) {
    m_bOtherEnsemble = 1;
    if (const CServiceEntry* service = doc ? doc->GetCurrentService() : nullptr) {
      if (service->GetLongSId())
        ReportValueError(1, "Service '" + service->GetLabel() + kDataServiceNotHandledText);
      else
        service->FormatSId(m_strServiceId);
    }
  }

  // 3. and 4. the services of the label's kind, its service selected
  if (CDataLists* lists = DataListsOf(doc)) {
    lists->FillServiceCombo(m_bOtherEnsemble ? kServiceOe16 | kServiceTyped : kServiceConf16, 0, m_bOtherEnsemble,
                            &m_serviceSelector);
    if (!m_strServiceId.empty())
      lists->SelectService(HexOr(m_strServiceId, 0), 0, m_bOtherEnsemble ? 0 : 1, &m_serviceSelector);
  }

  // 5. the OE flag
  if (m_checkOtherEnsemble) m_checkOtherEnsemble->setChecked(m_bOtherEnsemble != 0);

  // 6. the label control
  if (m_ctlLabel) {
    if (doc) m_ctlLabel->SetCharacterSet(static_cast<short>(doc->CodingContext().GetCharacterSet()));
    m_ctlLabel->SetSelctedChars(m_nCharFlags);
  }
}

void CServiceLabelDlg::OnSelchangeCountry() {
  CDataLists* lists = DataListsOf(Document());
  if (!lists) return;
  UpdateData(true);
  unsigned long sid = 0;
  int longSId = 0;
  int configuration = 0;
  lists->ReadServiceId(&m_serviceSelector, sid, longSId, configuration);
  const bool oe = m_checkOtherEnsemble && m_checkOtherEnsemble->isChecked();
  lists->SelectService(sid, 0, oe ? 0 : 1, &m_serviceSelector);
  UpdateData(false);
}

void CServiceLabelDlg::OnSelchangeService() {
  CDataLists* lists = DataListsOf(Document());
  if (!lists) return;
  UpdateData(true);
  if (m_comboService && m_comboService->GetCurSel() >= 0)
    lists->SelectServiceText(m_comboService->GetLBText(m_comboService->GetCurSel()), &m_serviceSelector);
  UpdateData(false);
}

void CServiceLabelDlg::OnOtherEnsemble() {
  // the OE flag was decided when the window opened
  if (m_checkOtherEnsemble) m_checkOtherEnsemble->setChecked(m_bOtherEnsemble != 0);
  UpdateData(false);
}

CFigList* CServiceLabelDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CServiceLabelCoder coder(doc ? &doc->CodingContext() : nullptr);
  CServiceLabelValues v;
  v.m_pItem = m_pItem;
  m_bOtherEnsemble = m_checkOtherEnsemble && m_checkOtherEnsemble->isChecked() ? 1 : 0;
  v.m_bOtherEnsemble = m_bOtherEnsemble != 0;
  v.m_strCountryCombo = m_comboCountry ? m_comboCountry->GetWindowText() : std::string();
  v.m_strServiceRef = m_strServiceRef;
  v.m_strLabelHex = m_strLabelHex;
  v.m_nSelectedChars = m_ctlLabel ? static_cast<uint32_t>(m_ctlLabel->GetSelctedChars()) : 0u;
  CFigList* list = coder.Encode(v);
  if (!list) return nullptr;
  m_strServiceRef = v.m_strServiceRef;
  m_szLabel = v.m_szLabel;
  if (v.m_pItem && v.m_pItem != m_pItem) {
    // the stored item, read back
    m_pItem = v.m_pItem;
    m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
    m_strServiceId = v.m_strServiceId;
    m_strLabelHex = v.m_strLabelHex;
    m_nCharFlags = static_cast<int>(v.m_nCharFlags);
  }
  return list;
}

int CServiceLabelDlg::DecodeFig() {
  CServiceLabelCoder coder(nullptr);
  CServiceLabelValues v;
  if (coder.Decode(m_pItem, v) != 0) return 1;
  m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
  m_strServiceId = v.m_strServiceId;
  m_strServiceRef = v.m_strServiceRef;
  m_strLabelHex = v.m_strLabelHex;
  m_szLabel = v.m_szLabel;
  m_nCharFlags = static_cast<int>(v.m_nCharFlags);
  return 0;
}

}  // namespace vyd::figencoding
