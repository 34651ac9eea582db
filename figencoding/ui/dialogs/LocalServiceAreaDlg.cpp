/*
 * Carries a FIG 0/23 from its coded item to the controls and back. DecodeFig turns m_pItem into
 * flags and two id texts, InitFigDialog binds the service and region selectors to the controls and
 * selects those ids, and EncodeFig gives the edited parts to the coder. In between, the handlers
 * read the controls into the members with UpdateData(true), let a selector function change them,
 * and write them back with UpdateData(false). The selectors hold raw pointers to the ports and to
 * the dialog's own strings, so both must stay in place while a selector is in use.
 */
#include "figencoding/ui/dialogs/LocalServiceAreaDlg.h"

#include <QCheckBox>
#include <QLabel>

#include "figencoding/model/DataLists.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/LsaOeServicesCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/SelectorSteps.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"

namespace vyd::figencoding {

namespace {

constexpr int kKey = 23;
// Bit 23 has the same number as the dialog's key; as a mask it is 0x800000.
constexpr uint32_t kForceOeBit = 1u << 23;

platform::DialogTemplate Template168() { return {168, "Nelo: Local Service Area (0/23)", 268, 210}; }

}  // namespace

// Maps the handlers without a view; the fields keep the initial values of their declarations.
CLocalServiceAreaDlg::CLocalServiceAreaDlg() : CFigDialog(nullptr, kKey, Template168()) { MapHandlers(); }

CLocalServiceAreaDlg::CLocalServiceAreaDlg(CNeloView* view) : CFigDialog(view, kKey, Template168()) {
  MapHandlers();
  ResetFields();
}

// The call stands here because the base destructor runs after this class's ports, selectors and
// strings are destroyed.
CLocalServiceAreaDlg::~CLocalServiceAreaDlg() { DestroyControls(); }

// An empty m_strServiceId or m_strRegionId tells InitFigDialog that there is nothing stored to
// select.
void CLocalServiceAreaDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bContinuation = 0;
  m_bOtherEnsemble = 0;
  m_bDataService = 0;
  m_strServiceId.clear();
  m_strRegionId.clear();
}

void CLocalServiceAreaDlg::MapHandlers() {
  MapCommand(IDC_OK, [this] { OnOK(); });
  MapCommand(IDC_CANCEL, [this] { OnCancel(); });
  MapCommand(IDC_OTHER_ENSEMBLE, [this] { OnOtherEnsemble(); });
  MapCommand(IDC_DATA_SERVICE, [this] { OnDataService(); });
  MapNotify(IDC_SERVICE, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapNotify(IDC_REGION, platform::CBN_SELCHANGE, [this] { OnSelchangeRegion(); });
  // Country and reference are both parts of the SId, so a change of either one rebuilds it in the
  // same handler.
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnChangeServiceId(); });
  MapNotify(IDC_SERVICE_REF, platform::EN_CHANGE, [this] { OnChangeServiceId(); });
  MapNotify(IDC_ECC, platform::CBN_SELCHANGE, [this] { OnSelchangeEcc(); });
}

void CLocalServiceAreaDlg::CreateControls(platform::DialogBuilder& b) {
  using platform::CBS_DROPDOWN;
  using platform::CBS_DROPDOWNLIST;
  b.CheckBox(IDC_DATA_SERVICE, "Data Service", 7, 7, 70, 10, platform::WS_TABSTOP);
  b.CheckBox(IDC_OTHER_ENSEMBLE, "Other Ensemble", 85, 7, 80, 10, platform::WS_TABSTOP);
  // Hidden from the operator but still part of DoDataExchange, so a decoded flag goes through the
  // box and comes back to EncodeFig.
  b.CheckBox(IDC_CONTINUATION, "Continuation Flag", 175, 7, 80, 10)->hide();
  b.GroupBox("Service Id", 5, 20, 258, 80, 1257);
  b.Text("Service", 12, 34, 50, 8, platform::SS_LEFT, IDC_SERVICE_CAPTION);
  b.Combo(IDC_SERVICE, 70, 32, 180, 100, CBS_DROPDOWNLIST);
  b.Text("Extend. Country Code (0..ff)", 12, 50, 100, 8, platform::SS_LEFT, IDC_ECC_CAPTION)->hide();
  b.Combo(IDC_ECC, 120, 48, 80, 100, CBS_DROPDOWN)->hide();
  b.Text(" Country Id (0..f)", 12, 66, 100, 8, platform::SS_LEFT, 1264);
  b.Combo(IDC_COUNTRY, 120, 64, 80, 100, CBS_DROPDOWNLIST);
  // Both reference captions lie on the same spot, and the selector gets both of them. Three hex
  // digits are 12 bits, which with the 4-bit country id make a 16-bit SId; five digits are 20
  // bits, which with the country id and the 8-bit ECC make 32.
  b.Text("Service Ref. (0..fff)", 12, 82, 100, 8, platform::SS_LEFT, IDC_REF16_CAPTION);
  b.Text("Service Ref. (0..fffff)", 12, 82, 100, 8, platform::SS_LEFT, IDC_REF32_CAPTION)->hide();
  b.Edit(IDC_SERVICE_REF, 120, 80, 40, 12);
  b.GroupBox("Region Id", 5, 105, 258, 75, 1271);
  b.Text("Region", 12, 119, 50, 8, platform::SS_LEFT, IDC_REGION_CAPTION);
  b.Combo(IDC_REGION, 70, 117, 180, 100, CBS_DROPDOWNLIST);
  b.Text("Region Id Upper Part (0..1f)", 12, 137, 100, 8, platform::SS_LEFT, 1273);
  b.Edit(IDC_REGION_UPPER, 120, 135, 25, 12);
  b.Text("Region Id Lower Part (0..3f)", 12, 155, 100, 8, platform::SS_LEFT, 1274);
  b.Edit(IDC_REGION_LOWER, 120, 153, 25, 12);
  OkButton(b, "OK", 30, 188, 50, 14);
  b.PushButton(IDC_CANCEL, "Cancel", 188, 188, 50, 14);
}

// The service, country and region combos are left out: they are filled, selected and read through
// their ports.
void CLocalServiceAreaDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, IDC_OTHER_ENSEMBLE, m_bOtherEnsemble);
  platform::DDX_Check(dx, IDC_CONTINUATION, m_bContinuation);
  platform::DDX_Check(dx, IDC_DATA_SERVICE, m_bDataService);
  platform::DDX_Text(dx, IDC_SERVICE_REF, m_strServiceRef);
  platform::DDX_Text(dx, IDC_REGION_UPPER, m_strRegionUpper);
  platform::DDX_Text(dx, IDC_REGION_LOWER, m_strRegionLower);
  platform::DDX_CBString(dx, IDC_ECC, m_strEcc);
}

const CDataLists* CLocalServiceAreaDlg::Lists() const { return DataListsOf(Document()); }

// Without a document nothing is forced.
bool CLocalServiceAreaDlg::OeForced() const {
  INeloDocument* doc = Document();
  return doc && (doc->GetForceOeMask() & kForceOeBit) != 0;
}

void CLocalServiceAreaDlg::ShowControl(int id, bool show) {
  if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

// OE: the SId is typed (no list); own: the configuration's services of both widths.
void CLocalServiceAreaDlg::FillService() {
  const CDataLists* lists = Lists();
  // Returning here also skips the two ShowControl calls, so the service list keeps its present
  // visibility.
  if (!lists) return;
  if (m_bOtherEnsemble)
    lists->FillServiceCombo(kServiceTyped, m_bDataService, 1, &m_serviceSelector);
  else
    lists->FillServiceCombo(kServiceConf16 | kServiceConf32, m_bDataService, 0, &m_serviceSelector);
  ShowControl(IDC_SERVICE, !m_bOtherEnsemble);
  ShowControl(IDC_SERVICE_CAPTION, !m_bOtherEnsemble);
}

// OE: the parts are typed (no list); own: the region labels, the parts not typable.
void CLocalServiceAreaDlg::FillRegion() {
  // The filling needs the lists, but the region combo is shown or hidden even without them.
  if (const CDataLists* lists = Lists())
    lists->FillRegionCombo(m_bOtherEnsemble ? kRegionEditable : kRegionLabels, &m_regionSelector);
  ShowControl(IDC_REGION, !m_bOtherEnsemble);
  ShowControl(IDC_REGION_CAPTION, !m_bOtherEnsemble);
}

void CLocalServiceAreaDlg::InitFigDialog() {
  // 1. an exempted FIG 0/23 is an other-ensemble one
  if (OeForced()) m_bOtherEnsemble = 1;
  // 2. the service selector; an 8-digit SId is a data service's
  m_servicePort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_SERVICE));
  // The ports wrap the controls for the selector and are owned by the dialog; the selector gets
  // plain pointers from get().
  m_eccPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_ECC));
  m_countryPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_COUNTRY));
  m_eccCaptionPort = std::make_unique<CControlPort>(GetDlgItem(IDC_ECC_CAPTION));
  m_referencePort = std::make_unique<CControlPort>(GetDlgItem(IDC_SERVICE_REF));
  m_caption16Port = std::make_unique<CControlPort>(GetDlgItem(IDC_REF16_CAPTION));
  m_caption32Port = std::make_unique<CControlPort>(GetDlgItem(IDC_REF32_CAPTION));
  m_dataCheckPort = std::make_unique<CCheckPort>(GetDlgItemAs<QCheckBox>(IDC_DATA_SERVICE));
  // When the dialog is initialised again, the old selector still points to the ports just
  // replaced, so it is emptied before it is bound to the new ones.
  m_serviceSelector = ServiceSelector{};
  m_serviceSelector.serviceCombo = m_servicePort.get();
  m_serviceSelector.eccCombo = m_eccPort.get();
  m_serviceSelector.eccText = &m_strEcc;
  m_serviceSelector.eccCaption = m_eccCaptionPort.get();
  m_serviceSelector.countryCombo = m_countryPort.get();
  m_serviceSelector.referenceEdit = m_referencePort.get();
  m_serviceSelector.referenceText = &m_strServiceRef;
  m_serviceSelector.caption16 = m_caption16Port.get();
  m_serviceSelector.caption32 = m_caption32Port.get();
  m_serviceSelector.longSIdCheck = m_dataCheckPort.get();
  unsigned long sid = 0;
  const bool stored = !m_strServiceId.empty();
  if (stored) {
    // Text that is not a hex number counts as SId 0; the stored flag, not the number, decides
    // below whether a service is selected.
    sid = ScanHex(m_strServiceId).value_or(0);
    // Eight hex digits are 32 bits, four are 16: "E0123456" sets the flag, "1234" leaves it as it
    // was. This must come before FillService, which passes the flag on to the list.
    if (m_strServiceId.size() == 8) m_bDataService = 1;
  }
  // 3. the services, the FIG's one selected with its ECC
  FillService();
  if (stored) {
    if (const CDataLists* lists = Lists()) lists->SelectServiceEcc(sid, &m_serviceSelector);
  }
  // 4. and 5. the regions, the FIG's one selected
  m_regionPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_REGION));
  m_upperPort = std::make_unique<CControlPort>(GetDlgItem(IDC_REGION_UPPER));
  m_lowerPort = std::make_unique<CControlPort>(GetDlgItem(IDC_REGION_LOWER));
  m_regionSelector = RegionSelector{};
  m_regionSelector.regionCombo = m_regionPort.get();
  m_regionSelector.upperEdit = m_upperPort.get();
  m_regionSelector.upperText = &m_strRegionUpper;
  m_regionSelector.lowerEdit = m_lowerPort.get();
  m_regionSelector.lowerText = &m_strRegionLower;
  FillRegion();
  // The region is selected after FillRegion, because filling sets up the combo in which the line
  // is looked for.
  if (!m_strRegionId.empty()) SelectRegionText(m_strRegionId, &m_regionSelector);
}

// With the force bit set, unticking the box has no lasting effect: the member is read as 0, set to
// 1 again, and the last UpdateData ticks the box. Both lists are refilled, since each depends on
// this flag.
void CLocalServiceAreaDlg::OnOtherEnsemble() {
  UpdateData(true);
  if (OeForced()) m_bOtherEnsemble = 1;
  FillService();
  FillRegion();
  UpdateData(false);
}

// The service list is filled for one setting of the data service flag, so a change of the box
// needs a new filling.
void CLocalServiceAreaDlg::OnDataService() {
  UpdateData(true);
  FillService();
  UpdateData(false);
}

void CLocalServiceAreaDlg::OnSelchangeService() {
  UpdateData(true);
  SelectChosenService(Lists(), m_serviceSelector);
  // The selector can change the check box through its port, while the member still holds the value
  // read before the selection. Without this line UpdateData(false) would put the old tick back.
  m_bDataService = m_dataCheckPort && m_dataCheckPort->GetCheck() ? 1 : 0;
  UpdateData(false);
}

void CLocalServiceAreaDlg::OnSelchangeRegion() {
  UpdateData(true);
  // With no line chosen, the typed region parts stay as they are.
  if (m_regionPort && m_regionPort->GetCurSel() >= 0) SelectRegionText(SelectedLineText(*m_regionPort), &m_regionSelector);
  UpdateData(false);
}

// Joins the SId's parts as they now stand and selects that service again, so that the list, the
// captions and the fields follow the typing.
void CLocalServiceAreaDlg::OnChangeServiceId() {
  UpdateData(true);
  const CDataLists* lists = Lists();
  if (!lists) return;
  unsigned long sid = 0;
  int longSId = 0, configuration = 0;
  lists->ReadServiceId(&m_serviceSelector, sid, longSId, configuration);
  lists->SelectService(sid, longSId, m_bOtherEnsemble ? 0 : 1, &m_serviceSelector);
  UpdateData(false);
}

void CLocalServiceAreaDlg::OnSelchangeEcc() {
  UpdateData(true);
  if (m_eccPort && m_eccPort->GetCurSel() >= 0) m_strEcc = SelectedLineText(*m_eccPort);
  // The chosen ECC must be in the control before OnChangeServiceId runs, because its own
  // UpdateData(true) reads the control into m_strEcc again.
  UpdateData(false);
  OnChangeServiceId();
}

CFigList* CLocalServiceAreaDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CLocalServiceAreaCoder coder(doc ? &doc->CodingContext() : nullptr);
  CLocalServiceAreaValues v;
  v.m_pItem = m_pItem;
  v.m_bContinuation = m_bContinuation != 0;
  v.m_bOtherEnsemble = m_bOtherEnsemble != 0;
  v.m_bDataService = m_bDataService != 0;
  // ECC and country are taken from the combos themselves; a missing port gives an empty text.
  v.m_strEccCombo = m_eccPort ? m_eccPort->GetText() : std::string();
  v.m_strCountryCombo = m_countryPort ? m_countryPort->GetText() : std::string();
  v.m_strServiceRef = m_strServiceRef;
  v.m_strRegionUpper = m_strRegionUpper;
  v.m_strRegionLower = m_strRegionLower;
  CFigList* list = coder.Encode(v);
  // The coder's item is taken over only when there is a list; after a failure the dialog keeps the
  // item it had.
  if (list) m_pItem = v.m_pItem;
  return list;
}

int CLocalServiceAreaDlg::DecodeFig() {
  CLocalServiceAreaCoder coder(nullptr);
  CLocalServiceAreaValues v;
  const int result = coder.Decode(m_pItem, v);
  // On an error, or with no item, the fields keep their former values; a missing item with result
  // 0 is passed on as 0.
  if (result != 0 || !m_pItem) return result;
  m_bContinuation = v.m_bContinuation ? 1 : 0;
  m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
  m_bDataService = v.m_bDataService ? 1 : 0;
  // Only the joined ids are kept here. InitFigDialog splits them into the typed parts, so decoding
  // has to come before it.
  m_strServiceId = v.m_strServiceId;
  m_strRegionId = v.m_strRegionId;
  return 0;
}

}  // namespace vyd::figencoding
