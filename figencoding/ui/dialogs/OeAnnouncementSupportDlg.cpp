/*
 * Edits a FIG 0/25 as three groups: one service of another ensemble, its 16 support flags, and a
 * list of EIds. DecodeFig fills the members from m_pItem, InitFigDialog puts them into the
 * controls, and EncodeFig gives them to the coder and takes back its form of the texts. The flags
 * are held twice, as hex text and as selected types, and a handler on either side updates the
 * other. The EId list is outside DoDataExchange, so OnOK has to copy its lines into the members
 * before the base class goes on.
 */
#include "figencoding/ui/dialogs/OeAnnouncementSupportDlg.h"

#include <QCheckBox>
#include <QListWidget>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/OeFmAnnouncementCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/AnnouncementSupportDlg.h"
#include "figencoding/ui/dialogs/SelectorSteps.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {

constexpr int kKey = 25;

platform::DialogTemplate Template143() { return {143, "Nelo: OE Announcement Support (0/25)", 335, 250}; }

}  // namespace

COeAnnouncementSupportDlg::COeAnnouncementSupportDlg() : CFigDialog(nullptr, kKey, Template143()) { MapHandlers(); }

COeAnnouncementSupportDlg::COeAnnouncementSupportDlg(CNeloView* view) : CFigDialog(view, kKey, Template143()) {
  MapHandlers();
  ResetFields();
}

// Called before the ports, selectors and strings of this class are destroyed, which happens ahead
// of the base destructor.
COeAnnouncementSupportDlg::~COeAnnouncementSupportDlg() { DestroyControls(); }

void COeAnnouncementSupportDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bContinuation = 0;
  // The count and the vector are reset together, as the loop in InitFigDialog is bounded by both.
  m_nEIdCount = 0;
  m_szEIds.clear();
  m_strAsuFlags.clear();
  m_strEnsembleRef.clear();
  m_strServiceRef.clear();
  m_strServiceId.clear();
}

void COeAnnouncementSupportDlg::MapHandlers() {
  MapCommand(IDC_INSERT, [this] { OnInsertEId(); });
  MapCommand(IDC_DELETE, [this] { OnDeleteEId(); });
  MapNotify(IDC_TYPES, platform::LBN_SELCHANGE, [this] { OnSelchangeTypes(); });
  MapNotify(IDC_ASU_FLAGS, platform::EN_CHANGE, [this] { OnChangeAsuFlags(); });
  MapNotify(IDC_EID_LIST, platform::LBN_SELCHANGE, [this] { OnSelchangeEIdList(); });
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeCountry(); });
  // The reference edit shares the country's handler, since the two together make the SId; the
  // EId's country and reference are paired in the same way below.
  MapNotify(IDC_SERVICE_REF, platform::EN_CHANGE, [this] { OnSelchangeCountry(); });
  MapNotify(IDC_SERVICE, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapNotify(IDC_ENSEMBLE, platform::CBN_SELCHANGE, [this] { OnSelchangeEnsemble(); });
  MapNotify(IDC_EID_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeEIdCountry(); });
  MapNotify(IDC_ENSEMBLE_REF, platform::EN_CHANGE, [this] { OnSelchangeEIdCountry(); });
}

void COeAnnouncementSupportDlg::CreateControls(platform::DialogBuilder& b) {
  using platform::CBS_DROPDOWNLIST;
  b.CheckBox(IDC_CONTINUATION, "Continuation Flag", 5, 5, 102, 10)->hide();
  b.GroupBox("Service Id", 5, 20, 324, 58, 1346);
  b.Text("Service", 41, 35, 27, 10);
  b.Combo(IDC_SERVICE, 71, 33, 120, 130, CBS_DROPDOWNLIST);
  b.Text("Country Id (0..f)", 19, 56, 50, 10, platform::SS_LEFT, 1234);
  b.Combo(IDC_COUNTRY, 71, 54, 83, 166, CBS_DROPDOWNLIST);
  b.Text("Service Ref. (0..fff)", 171, 57, 63, 8, platform::SS_LEFT, 1014);
  b.Edit(IDC_SERVICE_REF, 236, 55, 20, 12);
  b.GroupBox("Announcement Types", 5, 85, 120, 123, 1347);
  platform::ListBox* types = b.List(IDC_TYPES, 15, 101, 100, 72, platform::LBS_NOTIFY);
  // Several types can be chosen at once, because the flags are independent bits of one 16-bit
  // value.
  types->setSelectionMode(QAbstractItemView::MultiSelection);
  b.Text("Asu Flags (0..ffff)", 17, 185, 57, 8);
  b.Edit(IDC_ASU_FLAGS, 77, 180, 40, 14);
  b.GroupBox("List of Other Ensemble EIds", 130, 85, 200, 160, 1348);
  b.List(IDC_EID_LIST, 139, 101, 66, 55, platform::LBS_NOTIFY);
  b.PushButton(IDC_INSERT, "Insert", 210, 120, 44, 14);
  b.PushButton(IDC_DELETE, "Del", 210, 139, 44, 14);
  b.GroupBox("Other Ensemble EId", 140, 162, 185, 75, 1349);
  b.Text("Ensemble", 161, 176, 32, 10);
  b.Combo(IDC_ENSEMBLE, 195, 175, 120, 56, CBS_DROPDOWNLIST);
  b.Text("Country Id (0..f)", 145, 196, 50, 10, platform::SS_LEFT, 1235);
  b.Combo(IDC_EID_COUNTRY, 195, 195, 80, 120, CBS_DROPDOWNLIST);
  b.Text("Ensemble", 160, 215, 32, 8);
  b.Text("Ref. (0..fff)", 159, 224, 35, 8);
  b.Edit(IDC_ENSEMBLE_REF, 196, 215, 20, 12);
  OkButton(b, "OK", 5, 215, 50, 14);
  b.PushButton(platform::IDCANCEL, "Cancel", 72, 215, 50, 14);
}

void COeAnnouncementSupportDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_ASU_FLAGS, m_strAsuFlags);
  // Four hex digits hold the 16 flags, up to ffff.
  platform::DDV_MaxChars(dx, m_strAsuFlags, 4);
  platform::DDX_Check(dx, IDC_CONTINUATION, m_bContinuation);
  platform::DDX_Text(dx, IDC_ENSEMBLE_REF, m_strEnsembleRef);
  platform::DDX_Text(dx, IDC_SERVICE_REF, m_strServiceRef);
  // Three digits are the 12 bits of the reference; the country id supplies the top digit of the
  // four-digit SId.
  platform::DDV_MaxChars(dx, m_strServiceRef, 3);
}

std::vector<QWidget*> COeAnnouncementSupportDlg::ServerModeAllowed() { return {GetDlgItem(IDC_EID_LIST)}; }

const CDataLists* COeAnnouncementSupportDlg::Lists() const { return DataListsOf(Document()); }

void COeAnnouncementSupportDlg::InitFigDialog() {
  // 1. the service selector: 16-bit SIds of other ensembles, typable
  m_service.Build(GetDlgItem(IDC_SERVICE), GetDlgItem(IDC_COUNTRY), GetDlgItem(IDC_SERVICE_REF), &m_strServiceRef);
  // 2. a new FIG takes the FIG browser's service
  TakeCurrentServiceSId(Document(), 0, m_strServiceId);
  // 3. and 4. the other ensembles' services, the FIG's one selected
  const CDataLists* lists = Lists();
  // Needs both steps before it: the selector must be bound, and m_strServiceId must already hold
  // the browser's service if one was taken.
  FillServicesAndSelect(lists, 0, true, m_strServiceId, m_service.Selector());
  // 5. the types of the flags
  auto* types = GetDlgItemAs<platform::ListBox>(IDC_TYPES);
  FillAnnouncementTypeList(types);
  // The types must be in the list before they can be selected. Empty or unreadable flag text
  // counts as 0, so no flag is set.
  SelectAnnouncementFlags(types, ScanHex(m_strAsuFlags, 4).value_or(0));
  // 6. the ensembles of the default ECC
  m_ensemblePort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_ENSEMBLE));
  m_eidCountryPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_EID_COUNTRY));
  m_ensembleRefPort = std::make_unique<CControlPort>(GetDlgItem(IDC_ENSEMBLE_REF));
  // Starts from an empty selector, so that no pointer to a replaced port is left in it. The ports
  // and m_strEnsembleRef belong to the dialog and must outlast its use.
  m_ensembleSelector = EnsembleSelector{};
  m_ensembleSelector.ensembleCombo = m_ensemblePort.get();
  m_ensembleSelector.countryCombo = m_eidCountryPort.get();
  m_ensembleSelector.referenceEdit = m_ensembleRefPort.get();
  m_ensembleSelector.referenceText = &m_strEnsembleRef;
  if (lists) lists->FillEnsembleCombo(&m_ensembleSelector, -1);
  // 7. the FIG's EIds, none selected
  if (m_nEIdCount > 0) {
    if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_EID_LIST)) {
      list->ResetContent();
      // The smaller of count and vector size ends the loop: a count of 5 with 3 texts adds 3 lines
      // and reads nothing beyond the vector.
      for (int i = 0; i < m_nEIdCount && i < static_cast<int>(m_szEIds.size()); ++i)
        list->AddString(m_szEIds[static_cast<size_t>(i)]);
      // With no line selected, Del does nothing until the operator picks one.
      list->SetCurSel(-1);
    }
  }
}

// Builds an EId from the country and reference fields and appends it to the list. Each check
// reports its own field and leaves the list unchanged when it fails.
void COeAnnouncementSupportDlg::OnInsertEId() {
  // The exchange can fail on the length limits of the flags or the service reference; nothing is
  // inserted then.
  if (!UpdateData(true)) return;
  // Only the first character of the combo's line is the country digit. An empty text stays empty
  // here and goes on to the check.
  std::string country = m_eidCountryPort ? m_eidCountryPort->GetText().substr(0, 1) : std::string();
  int check = CheckNumberField(country, 1, 0xF, 0, 'x');
  if (check != kNumberValid) {
    ReportValueError(check, "EId: Country Id");
    return;
  }
  std::string reference = m_strEnsembleRef;
  check = CheckNumberField(reference, 3, 0xFFF, 0, 'x');
  if (check != kNumberValid) {
    ReportValueError(check, "EId: Ensemble Reference");
    return;
  }
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_EID_LIST);
  if (!list) return;
  // Tested before adding, so a list already at the limit takes no further line.
  if (list->GetCount() >= kMaxOeAnnouncementEIds) {
    platform::AfxMessageBox(kOnly11EIdsText);
    return;
  }
  // Country "E" and reference "1C5" give the line "E1C5", the country being the top digit.
  list->AddString(country + reference);
  UpdateData(false);
}

void COeAnnouncementSupportDlg::OnDeleteEId() {
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_EID_LIST);
  if (!list || list->GetCurSel() < 0) return;
  list->DeleteString(list->GetCurSel());
  list->SetCurSel(list->GetCount() - 1);
}

void COeAnnouncementSupportDlg::OnSelchangeTypes() {
  UpdateData(true);  // what is typed elsewhere stays
  // The text is rebuilt from the selected types, replacing whatever was typed in the flags field.
  m_strAsuFlags = SelectedAnnouncementFlagsText(GetDlgItemAs<platform::ListBox>(IDC_TYPES));
  UpdateData(false);
}

void COeAnnouncementSupportDlg::OnChangeAsuFlags() {
  UpdateData(true);
  // The controls are written back only when the helper returns true; otherwise the edit is left
  // alone while the operator types.
  if (SelectAnnouncementFlagsText(GetDlgItemAs<platform::ListBox>(IDC_TYPES), m_strAsuFlags)) UpdateData(false);
}

void COeAnnouncementSupportDlg::OnSelchangeEIdList() {
  UpdateData(true);  // what is typed elsewhere stays
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_EID_LIST);
  // Shows the chosen EId in the fields below the list; with no line selected the fields are set
  // for EId 0.
  if (list && list->GetCurSel() >= 0)
    SelectEnsembleIdText(list->GetText(list->GetCurSel()), &m_ensembleSelector);
  else
    SelectEnsembleId(0, &m_ensembleSelector);
  UpdateData(false);
}

void COeAnnouncementSupportDlg::OnSelchangeCountry() {
  UpdateData(true);
  // Nothing is written back unless a service was reselected, so a half-typed reference stays as it
  // is.
  if (ReselectTypedService(Lists(), m_service.Selector(), 0, 0)) UpdateData(false);
}

void COeAnnouncementSupportDlg::OnSelchangeService() {
  UpdateData(true);
  SelectChosenService(Lists(), m_service.Selector());
  UpdateData(false);
}

void COeAnnouncementSupportDlg::OnSelchangeEnsemble() {
  UpdateData(true);
  SelectEnsembleIdText(m_ensemblePort ? SelectedLineText(*m_ensemblePort) : std::string(), &m_ensembleSelector);
  UpdateData(false);
}

void COeAnnouncementSupportDlg::OnSelchangeEIdCountry() {
  UpdateData(true);
  int eid = 0;
  // A result of 0 means that the fields could be read. With anything else eid is not used and the
  // ensemble selection stays.
  if (ReadEnsembleId(&m_ensembleSelector, eid) == 0) SelectEnsembleId(eid, &m_ensembleSelector);
  UpdateData(false);
}

void COeAnnouncementSupportDlg::OnOK() {
  INeloDocument* doc = Document();
  // In other work modes the members keep the EIds they had and the list's lines are not taken.
  if (doc && doc->GetWorkMode() == kWorkModeCoding) {
    if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_EID_LIST)) m_szEIds = list->Lines();
    // Follows the vector's size, so count and texts agree when EncodeFig passes them both on.
    m_nEIdCount = static_cast<int>(m_szEIds.size());
  }
  CFigDialog::OnOK();
}

CFigList* COeAnnouncementSupportDlg::EncodeFig() {
  INeloDocument* doc = Document();
  COeAnnouncementSupportCoder coder(doc ? &doc->CodingContext() : nullptr);
  COeAnnouncementSupportValues v;
  v.m_pItem = m_pItem;
  v.m_bContinuation = m_bContinuation != 0;
  v.m_strCountryCombo = m_service.CountryText();
  v.m_strServiceRef = m_strServiceRef;
  v.m_strAsuFlags = m_strAsuFlags;
  v.m_szEIds = m_szEIds;
  v.m_nEIdCount = m_nEIdCount;
  CFigList* list = coder.Encode(v);
  // A failed coding returns before any member is changed, so the operator's input is still there
  // to be corrected.
  if (!list) return nullptr;
  m_pItem = v.m_pItem;
  // The coder may have rewritten the texts, so the members take its version along with the item.
  m_strServiceId = v.m_strServiceId;
  m_strServiceRef = v.m_strServiceRef;
  m_strAsuFlags = v.m_strAsuFlags;
  m_szEIds = v.m_szEIds;
  m_nEIdCount = v.m_nEIdCount;
  m_bContinuation = v.m_bContinuation ? 1 : 0;
  return list;
}

int COeAnnouncementSupportDlg::DecodeFig() {
  COeAnnouncementSupportCoder coder(nullptr);
  COeAnnouncementSupportValues v;
  const int result = coder.Decode(m_pItem, v);
  // Nothing is copied on an error or without an item, so the members keep their former values.
  if (result != 0 || !m_pItem) return result;
  m_bContinuation = v.m_bContinuation ? 1 : 0;
  m_strServiceId = v.m_strServiceId;
  m_strServiceRef = v.m_strServiceRef;
  m_strAsuFlags = v.m_strAsuFlags;
  m_szEIds = v.m_szEIds;
  m_nEIdCount = v.m_nEIdCount;
  return 0;
}

}  // namespace vyd::figencoding
