/*
 * Drives the service component label window and serves as the base of a derived label dialog.
 * DecodeFig passes the coder's record to TakeValues, InitFigDialog binds the controls and lets the
 * data lists fill and select the combos, and EncodeFig sends the result of FillValues through the
 * coder and takes the record back. The data lists reach the controls through two selectors, which
 * hold ports to the widgets and pointers to string members. Handlers that use the selectors
 * therefore call UpdateData(true) before the lists work and UpdateData(false) afterwards.
 */
#include "figencoding/ui/dialogs/ComponentLabelDlg.h"

#include "common/Format.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/LabelCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::figencoding {

namespace {
// Flags of the service combo: an OE label lists the other-ensemble services, an own label
// the configuration's; free input lets the operator type the SId.
constexpr int kOeServices = kServiceOe16 | kServiceOe32;                       // 0x60
constexpr int kOwnServices = kServiceConf16 | kServiceConf32;                  // 0x06
constexpr int kComponentsOe = 0x1F;   // free input shown, every component list
// Differs from the value above in bit 0 alone, the free input bit.
constexpr int kComponentsOwn = 0x1E;  // the same without free input
}  // namespace

// The fields are reset here, which leaves m_strServiceId empty; InitFigDialog takes that as the
// mark of a new label unless DecodeFig fills it first.
CComponentLabelDlg::CComponentLabelDlg(CNeloView* view)
    : CFigDialog(view, 104, platform::DialogTemplate{kTemplate, "Nelo: Service Component Label [1/4]", 286, 253}) {
  MapHandlers();
  ResetFields();
  m_bComponentLabel = 1;
}

// Calls no ResetFields and leaves m_bComponentLabel at its initial 1, so both are up to the
// derived constructor. A virtual call from here would reach only this class's version anyway.
CComponentLabelDlg::CComponentLabelDlg(CNeloView* view, int key, platform::DialogTemplate t)
    : CFigDialog(view, key, std::move(t)) {
  MapHandlers();
}

// The SCIdS edit and the label control have no handler; their contents are picked up by the data
// exchange and by FillValues.
void CComponentLabelDlg::MapHandlers() {
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeCountry(); });
  MapNotify(IDC_SERVICE_REF, platform::EN_CHANGE, [this] { OnChangeServiceRef(); });
  MapNotify(IDC_SERVICE, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapNotify(IDC_ECC, platform::CBN_SELCHANGE, [this] { OnSelchangeEcc(); });
  MapCommand(IDC_DATA_SERVICE, [this] { OnDataService(); });
  MapCommand(IDC_OTHER_ENSEMBLE, [this] { OnOtherEnsemble(); });
  MapCommand(IDC_FREE_INPUT, [this] { OnFreeInput(); });
  MapNotify(IDC_COMPONENT, platform::CBN_SELCHANGE, [this] { OnSelchangeComponent(); });
}

void CComponentLabelDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bOtherEnsemble = 0;
  m_bDataService = 0;
  m_szLabel.clear();
  m_nCharFlags = 0;
  m_strServiceId.clear();
  m_strSCIdS.clear();
  m_strServiceRef.clear();
  // A blank label is a filled hex text, not an empty string, so the label control has a complete
  // value to show.
  m_strLabelHex = kBlankLabelHex;
}

void CComponentLabelDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.CheckBox(IDC_OTHER_ENSEMBLE, "Other Ensemble", 7, 5, 66, 10, WS_TABSTOP);
  b.CheckBox(IDC_DATA_SERVICE, "Data Service", 80, 5, 62, 10, WS_TABSTOP);
  b.CheckBox(IDC_FREE_INPUT, "free input", 146, 5, 44, 11, WS_TABSTOP);
  b.Text("Service Components (SId/SCIdS)", 22, 19, 110, 10, SS_LEFT, IDC_COMPONENTS_CAPTION);
  b.Combo(IDC_COMPONENT, 21, 32, 130, 83, CBS_DROPDOWNLIST);
  b.Text("SCIdS (0..f)", 176, 34, 40, 10, SS_LEFT, IDC_SCIDS_CAPTION);
  b.Edit(IDC_SCIDS, 219, 32, 40, 14, ES_AUTOHSCROLL);
  b.GroupBox("Service Id", 7, 49, 270, 80, 1271);
  b.Text("Service", 39, 68, 27, 10);
  b.Combo(IDC_SERVICE, 72, 65, 120, 130, CBS_DROPDOWNLIST);
  b.Text("Country Id (0..f)", 15, 89, 52, 10);
  b.Combo(IDC_COUNTRY, 72, 88, 80, 163, CBS_DROPDOWNLIST);
  // This caption and the next occupy almost the same spot, one for the five-digit reference of a
  // 32-bit SId and one for the three-digit reference of a 16-bit SId. The service selector
  // receives them as caption32 and caption16.
  b.Text("Service Ref. (0..fffff)", 166, 88, 67, 8, SS_LEFT, IDC_REF_LONG_CAPTION);
  b.Text("Service Ref. (0..fff)", 170, 89, 63, 8, SS_LEFT, IDC_REF_SHORT_CAPTION);
  b.Edit(IDC_SERVICE_REF, 234, 86, 33, 14, ES_AUTOHSCROLL);
  b.Text("Extend. Country Code (0..ff)", 99, 112, 89, 10, SS_LEFT, IDC_ECC_CAPTION);
  // Unlike the other combos this one accepts typed text, so its value is the window text and not
  // only a selected line.
  b.Combo(IDC_ECC, 191, 109, 76, 180, CBS_DROPDOWN);
  CreateExtraControls(b);
  b.GroupBox("Label", 7, 151, 270, 61);
  b.Text("String", 23, 171, 22, 8);
  b.Text("Hex", 28, 185, 16, 8);
  PlaceLabelControl(b, IDC_LABEL, 50, 169, 217, 28);
  OkButton(b, "OK", 38, 232, 50, 14);
  b.PushButton(IDCANCEL, "Cancel", 181, 232, 50, 14);
}

// The two service kind check boxes are bound as controls only; their state is read with Checked,
// and m_bDataService and m_bOtherEnsemble are not exchanged.
void CComponentLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Control(dx, IDC_SCIDS_CAPTION, m_staticSCIdS);
  DDX_Control(dx, IDC_COMPONENTS_CAPTION, m_staticComponents);
  DDX_Control(dx, IDC_DATA_SERVICE, m_checkDataService);
  DDX_Control(dx, IDC_SERVICE_REF, m_editServiceRef);
  DDX_Control(dx, IDC_FREE_INPUT, m_checkFreeInput);
  DDX_Control(dx, IDC_COMPONENT, m_comboComponent);
  DDX_Control(dx, IDC_SCIDS, m_editSCIdS);
  DDX_Control(dx, IDC_OTHER_ENSEMBLE, m_checkOtherEnsemble);
  DDX_Control(dx, IDC_ECC_CAPTION, m_staticEcc);
  DDX_Control(dx, IDC_REF_LONG_CAPTION, m_staticServiceRefLong);
  DDX_Control(dx, IDC_REF_SHORT_CAPTION, m_staticServiceRefShort);
  DDX_Control(dx, IDC_ECC, m_comboEcc);
  DDX_Control(dx, IDC_SERVICE, m_comboService);
  DDX_Control(dx, IDC_COUNTRY, m_comboCountry);
  DDX_Control(dx, IDC_LABEL, m_ctlLabel);
  DDX_Text(dx, IDC_SERVICE_REF, m_strServiceRef);
  // Five characters fit the longer reference, 0..fffff; the limit does not tighten for a 16-bit
  // SId.
  DDV_MaxChars(dx, m_strServiceRef, 5);
  DDX_Text(dx, IDC_SCIDS, m_strSCIdSEdit);
  DDX_CBString(dx, IDC_ECC, m_strEcc);
  DDX_HexLabel(dx, IDC_LABEL, m_strLabelHex);
}

// The order matters: widget pointers first, then the selectors built on them, then the lists that
// work through the selectors. The exchange to the controls comes after that, so it shows the
// strings as the list calls left them.
void CComponentLabelDlg::InitFigDialog() {
  // the controls, as the exchange binds them
  m_staticSCIdS = GetDlgItemAs<QLabel>(IDC_SCIDS_CAPTION);
  m_staticComponents = GetDlgItemAs<QLabel>(IDC_COMPONENTS_CAPTION);
  m_checkDataService = GetDlgItemAs<QCheckBox>(IDC_DATA_SERVICE);
  m_editServiceRef = GetDlgItemAs<QLineEdit>(IDC_SERVICE_REF);
  m_checkFreeInput = GetDlgItemAs<QCheckBox>(IDC_FREE_INPUT);
  m_comboComponent = GetDlgItemAs<platform::ComboBox>(IDC_COMPONENT);
  m_editSCIdS = GetDlgItemAs<QLineEdit>(IDC_SCIDS);
  m_checkOtherEnsemble = GetDlgItemAs<QCheckBox>(IDC_OTHER_ENSEMBLE);
  m_staticEcc = GetDlgItemAs<QLabel>(IDC_ECC_CAPTION);
  m_staticServiceRefLong = GetDlgItemAs<QLabel>(IDC_REF_LONG_CAPTION);
  m_staticServiceRefShort = GetDlgItemAs<QLabel>(IDC_REF_SHORT_CAPTION);
  m_comboEcc = GetDlgItemAs<platform::ComboBox>(IDC_ECC);
  m_comboService = GetDlgItemAs<platform::ComboBox>(IDC_SERVICE);
  m_comboCountry = GetDlgItemAs<platform::ComboBox>(IDC_COUNTRY);
  m_ctlLabel = GetDlgItemAs<CMirrel>(IDC_LABEL);
  INeloDocument* doc = Document();

  // 2. the selectors
  m_ports.Clear();
  // The old selector pointed into the ports just cleared, so it is emptied before the new ports
  // are entered.
  m_serviceSelector = ServiceSelector{};
  m_serviceSelector.serviceCombo = m_ports.Combo(m_comboService);
  m_serviceSelector.eccCombo = m_ports.Combo(m_comboEcc);
  // The selector gets the address of the member, so a change made through it is visible to the
  // exchange and to FillValues.
  m_serviceSelector.eccText = &m_strEcc;
  m_serviceSelector.eccCaption = m_ports.Control(m_staticEcc);
  m_serviceSelector.countryCombo = m_ports.Combo(m_comboCountry);
  m_serviceSelector.referenceEdit = m_ports.Control(m_editServiceRef);
  m_serviceSelector.referenceText = &m_strServiceRef;
  m_serviceSelector.caption16 = m_ports.Control(m_staticServiceRefShort);
  m_serviceSelector.caption32 = m_ports.Control(m_staticServiceRefLong);
  m_serviceSelector.longSIdCheck = m_ports.Check(m_checkDataService);
  m_componentSelector = ComponentSelector{};
  m_componentSelector.componentCombo = m_ports.Combo(m_comboComponent);
  m_componentSelector.componentCaption = m_ports.Control(m_staticComponents);
  m_componentSelector.scidsEdit = m_ports.Control(m_editSCIdS);
  m_componentSelector.scidsText = &m_strSCIdSEdit;
  m_componentSelector.scidsCaption = m_ports.Control(m_staticSCIdS);
  m_componentSelector.freeInputCheck = m_ports.Control(m_checkFreeInput);

  // 3. a new FIG 1/4 is an other-ensemble label
  if (m_bComponentLabel == 1 && m_strServiceId.empty()) m_bOtherEnsemble = 1;
  const unsigned long sid = HexOr(m_strServiceId, 0);
  const bool oe = m_bOtherEnsemble != 0;
  CDataLists* lists = DataListsOf(doc);

  // 4. the services of the label's kind; the service combo is taken only by free input
  if (m_checkOtherEnsemble) m_checkOtherEnsemble->setChecked(oe);
  if (lists) {
    lists->FillServiceCombo(oe ? kOeServices : kOwnServices, m_bDataService, m_bOtherEnsemble, &m_serviceSelector);
    // The third argument is the inverse of the other-ensemble flag: 0 for an other-ensemble label,
    // 1 for an own one. The later SelectService calls follow the same rule.
    lists->SelectService(sid, m_bDataService, oe ? 0 : 1, &m_serviceSelector);
  }
  if (m_comboService) m_comboService->setEnabled(false);

  // 5. the SCIdS edit only with free input
  if (m_editSCIdS) m_editSCIdS->hide();
  if (m_staticSCIdS) m_staticSCIdS->hide();
  const int scids = static_cast<int>(HexOr(m_strSCIdS, 0));

  // 6. the components of the label's kind
  if (oe && m_checkFreeInput) m_checkFreeInput->setChecked(false);
  if (lists) {
    lists->FillComponentCombo(oe ? kComponentsOe : kComponentsOwn, m_bDataService, m_bOtherEnsemble,
                              &m_componentSelector);
    // Uses the same sid as the service selection above, so both combos refer to one service; scids
    // tells its components apart.
    lists->SelectComponent(sid, scids, oe ? 0 : 1, &m_componentSelector);
  }

  // 7. the label control
  UpdateData(false);
  if (m_ctlLabel) {
    if (doc) m_ctlLabel->SetCharacterSet(static_cast<short>(doc->CodingContext().GetCharacterSet()));
    // The label's hex text has already been exchanged; the short-label mask marks characters of
    // that text.
    m_ctlLabel->SetSelctedChars(m_nCharFlags);
  }
}

// Also runs for a changed service reference and, through OnSelchangeEcc, for a changed ECC. The
// SId is put together from the selector's current fields and then selected again, so the service
// combo follows the typed parts. The configuration value read back is not used; the check box
// decides.
void CComponentLabelDlg::OnSelchangeCountry() {
  CDataLists* lists = DataListsOf(Document());
  if (!lists) return;
  UpdateData(true);
  unsigned long sid = 0;
  int longSId = 0;
  int configuration = 0;
  lists->ReadServiceId(&m_serviceSelector, sid, longSId, configuration);
  lists->SelectService(sid, longSId, Checked(m_checkOtherEnsemble) ? 0 : 1, &m_serviceSelector);
  UpdateData(false);
}

// With no line selected an empty text is passed on.
void CComponentLabelDlg::OnSelchangeService() {
  CDataLists* lists = DataListsOf(Document());
  if (!lists) return;
  UpdateData(true);
  std::string text;
  if (m_comboService && m_comboService->GetCurSel() >= 0) text = m_comboService->GetLBText(m_comboService->GetCurSel());
  lists->SelectServiceText(text, &m_serviceSelector);
  UpdateData(false);
}

void CComponentLabelDlg::OnSelchangeEcc() {
  UpdateData(true);
  // The chosen line is stored and written out before OnSelchangeCountry runs, because that handler
  // starts with UpdateData(true) and would otherwise replace m_strEcc with whatever the combo's
  // text field holds at that moment.
  if (m_comboEcc && m_comboEcc->GetCurSel() >= 0) m_strEcc = m_comboEcc->GetLBText(m_comboEcc->GetCurSel());
  UpdateData(false);
  OnSelchangeCountry();
}

// Switches between 16-bit and 32-bit SIds, which changes the content of both combos, so both are
// refilled.
void CComponentLabelDlg::OnDataService() {
  CDataLists* lists = DataListsOf(Document());
  if (!lists) return;
  UpdateData(true);
  const int longSId = Checked(m_checkDataService) ? 1 : 0;
  const int oe = Checked(m_checkOtherEnsemble) ? 1 : 0;
  const bool freeInput = Checked(m_checkFreeInput);
  // 0x66 is kOeServices and kOwnServices together (0x60 | 0x06), so both kinds are requested here,
  // unlike at the start of the dialog. Ticked free input adds bit 0, giving 0x67.
  lists->FillServiceCombo(freeInput ? 0x67 : 0x66, longSId, oe, &m_serviceSelector);
  lists->FillComponentCombo(oe ? kComponentsOe : kComponentsOwn, longSId, oe, &m_componentSelector);
  UpdateData(false);
}

void CComponentLabelDlg::OnOtherEnsemble() {
  // the OE flag is fixed while the window is open
  if (m_checkOtherEnsemble) m_checkOtherEnsemble->setChecked(m_bOtherEnsemble != 0);
  UpdateData(false);
}

// Swaps two ways of naming the component: either the component list is visible and the service
// fields are locked, or the SCIdS edit is visible and the service fields accept input.
void CComponentLabelDlg::OnFreeInput() {
  UpdateData(true);
  const bool freeInput = Checked(m_checkFreeInput);
  if (m_comboComponent) m_comboComponent->setVisible(!freeInput);
  if (m_staticComponents) m_staticComponents->setVisible(!freeInput);
  if (m_editSCIdS) m_editSCIdS->setVisible(freeInput);
  if (m_staticSCIdS) m_staticSCIdS->setVisible(freeInput);
  // The casts give the elements one common type, without which the braced list could not be
  // deduced in the range-for.
  for (QWidget* typed : {static_cast<QWidget*>(m_comboService), static_cast<QWidget*>(m_comboCountry),
                         static_cast<QWidget*>(m_comboEcc), static_cast<QWidget*>(m_editServiceRef)})
    if (typed) typed->setEnabled(freeInput);
  UpdateData(false);
}

// Picking a component also selects its service. A line starting "d210/3" gives sid 0xd210 and
// scids 3, so the SCIdS text becomes "3" and service d210 is selected.
void CComponentLabelDlg::OnSelchangeComponent() {
  CDataLists* lists = DataListsOf(Document());
  if (!lists) return;
  UpdateData(true);
  const int longSId = Checked(m_checkDataService) ? 1 : 0;
  const bool oe = Checked(m_checkOtherEnsemble);
  unsigned long sid = 0;
  unsigned long scids = 0;
  if (m_comboComponent && m_comboComponent->GetCurSel() >= 0) {
    // "SId/SCIdS" at the start of the line
    const std::string line = m_comboComponent->GetLBText(m_comboComponent->GetCurSel());
    TextScanner scan(line);
    const auto id = scan.Hex();
    // Without the slash both numbers stay 0, even if a first number was read; a slash with no
    // number after it keeps the SId and sets the SCIdS to 0.
    if (id && scan.Literal('/')) {
      const auto sc = scan.Hex();
      sid = *id;
      scids = sc ? *sc : 0;
    }
  }
  // Written even while the edit is hidden, since FillValues takes the SCIdS from this text and not
  // from the combo line.
  m_strSCIdSEdit = Format("%01lx", scids);
  lists->SelectService(sid, longSId, oe ? 0 : 1, &m_serviceSelector);
  UpdateData(false);
}

// Mixes two sources: the reference, SCIdS and label texts come from members, so the exchange must
// have run before, while check boxes, combos and the character mask are read from the controls
// directly.
void CComponentLabelDlg::FillValues(CComponentLabelValues& v) {
  v.m_pItem = m_pItem;
  v.m_bDataService = Checked(m_checkDataService);
  m_bOtherEnsemble = Checked(m_checkOtherEnsemble) ? 1 : 0;
  v.m_bOtherEnsemble = m_bOtherEnsemble != 0;
  v.m_strSCIdSEdit = m_strSCIdSEdit;
  // The window text covers a typed ECC as well as a chosen one; without the control the member
  // stands in.
  v.m_strEccCombo = m_comboEcc ? m_comboEcc->GetWindowText() : m_strEcc;
  v.m_strCountryCombo = m_comboCountry ? m_comboCountry->GetWindowText() : std::string();
  v.m_strServiceRef = m_strServiceRef;
  v.m_strLabelHex = m_strLabelHex;
  v.m_nSelectedChars = m_ctlLabel ? static_cast<uint32_t>(m_ctlLabel->GetSelctedChars()) : 0u;
}

// Serves both directions, after a decode and after a successful encode, so the members match the
// item in either case. m_strSCIdSEdit and m_strEcc are not set here.
void CComponentLabelDlg::TakeValues(const CComponentLabelValues& v) {
  m_pItem = v.m_pItem;
  m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
  m_bDataService = v.m_bDataService ? 1 : 0;
  m_strSCIdS = v.m_strSCIdS;
  m_strServiceId = v.m_strServiceId;
  m_strServiceRef = v.m_strServiceRef;
  m_strLabelHex = v.m_strLabelHex;
  m_szLabel = v.m_szLabel;
  m_nCharFlags = static_cast<int>(v.m_nCharFlags);
}

CFigList* CComponentLabelDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CComponentLabelCoder coder(doc ? &doc->CodingContext() : nullptr);
  CComponentLabelValues v;
  FillValues(v);
  CFigList* list = coder.Encode(v);
  // Leaving here keeps m_pItem and the label members as they were; only m_bOtherEnsemble has been
  // refreshed, by FillValues.
  if (!list) return nullptr;
  // Copied separately because TakeValues carries only m_strSCIdS, the value InitFigDialog starts
  // from.
  m_strSCIdSEdit = v.m_strSCIdSEdit;
  TakeValues(v);
  return list;
}

// Any failure code of the coder is reported as 1, and the members are then left untouched.
int CComponentLabelDlg::DecodeFig() {
  CComponentLabelCoder coder(nullptr);
  CComponentLabelValues v;
  if (coder.Decode(m_pItem, v) != 0) return 1;
  TakeValues(v);
  return 0;
}

}  // namespace vyd::figencoding
