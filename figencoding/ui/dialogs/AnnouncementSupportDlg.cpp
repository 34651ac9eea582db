/*
 * Edits the announcement flags and the cluster list of one service. DecodeFig fills the members
 * from the stored item, InitFigDialog fills the controls from the members, and the handlers keep
 * the two in step while the user edits. The flags edit and the type list show the same value, so a
 * change in either rewrites the other. The cluster list box holds the edited clusters until OnOK
 * copies them to m_szClusterIds, from which EncodeFig hands them to the coder.
 */
#include "figencoding/ui/dialogs/AnnouncementSupportDlg.h"

#include <QListWidget>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/TextHelpers.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/AnnouncementCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/SelectorSteps.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

// The order carries the meaning, since the index is the bit number: "News flash" at index 4 is
// 0x0010. Moving an entry would change what a selected line codes.
const char* const kAnnouncementTypes[kAnnouncementTypeCount] = {
    "Alarm",          "Road Traffic flash", "Transport flash",       "Warning/Service",
    "News flash",     "Area weather flash", "Event announcement",    "Special event",
    "Programme Information", "Sport report", "Financial report"};

void FillAnnouncementTypeList(platform::ListBox* types) {
  if (!types) return;
  types->ResetContent();
  for (const char* type : kAnnouncementTypes) types->AddString(type);
}

unsigned SelectedAnnouncementFlags(const platform::ListBox* types) {
  unsigned flags = 0;
  for (int i = 0; types && i < types->count() && i < kAnnouncementTypeCount; ++i)
    if (types->item(i)->isSelected()) flags |= 1u << i;
  return flags;
}

void SelectAnnouncementFlags(platform::ListBox* types, unsigned flags) {
  if (!types) return;
  // Without the blocker each setSelected could announce a selection change, and OnSelchangeTypes
  // would then rewrite the flags text from the lines. A typed "8000", whose bit has no line, would
  // turn into "0000".
  const QSignalBlocker block(types);
  for (int i = 0; i < types->count(); ++i) types->item(i)->setSelected(i < kAnnouncementTypeCount && (flags >> i) & 1u);
}

std::string SelectedAnnouncementFlagsText(const platform::ListBox* types) {
  return Format("%04x", SelectedAnnouncementFlags(types));
}

bool SelectAnnouncementFlagsText(platform::ListBox* types, const std::string& flagsText) {
  SelectAnnouncementFlags(types, 0);
  // The check gets a copy, so the text that is scanned below is the one the caller passed.
  std::string copy = flagsText;
  if (CheckNumberField(copy, 4, 0xFFFF, 0, 'x') != kNumberValid) return false;
  SelectAnnouncementFlags(types, ScanHex(flagsText, 4).value_or(0));
  return true;
}

namespace {

constexpr int kKey = 18;

platform::DialogTemplate Template135() { return {135, "Nelo: Announcement Support (0/18)", 287, 252}; }

}  // namespace

CAnnouncementSupportDlg::CAnnouncementSupportDlg() : CFigDialog(nullptr, kKey, Template135()) { MapHandlers(); }

// The object with a view starts from empty fields. Called from a constructor, ResetFields is this
// class's version even if a derived class overrides it.
CAnnouncementSupportDlg::CAnnouncementSupportDlg(CNeloView* view) : CFigDialog(view, kKey, Template135()) {
  MapHandlers();
  ResetFields();
}

// Done in the body, while m_service and the other members still exist; the base class destructor
// runs only after they are gone.
CAnnouncementSupportDlg::~CAnnouncementSupportDlg() { DestroyControls(); }

void CAnnouncementSupportDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_strAsuFlags.clear();
  m_strServiceRef.clear();
  m_strClusterId.clear();
  // An empty service id is what marks a new FIG for InitFigDialog, so it has to be cleared with
  // the rest.
  m_strServiceId.clear();
  m_szClusterIds.clear();
  m_nClusterCount = 0;
}

void CAnnouncementSupportDlg::MapHandlers() {
  MapNotify(IDC_ASU_FLAGS, platform::EN_CHANGE, [this] { OnChangeAsuFlags(); });
  MapNotify(IDC_TYPES, platform::LBN_SELCHANGE, [this] { OnSelchangeTypes(); });
  MapCommand(IDC_INSERT, [this] { OnInsertCluster(); });
  MapCommand(IDC_DELETE, [this] { OnDeleteCluster(); });
  MapNotify(IDC_CLUSTER_LIST, platform::LBN_SELCHANGE, [this] { OnSelchangeClusterList(); });
  MapNotify(IDC_CLUSTER, platform::CBN_SELCHANGE, [this] { OnSelchangeClusterCombo(); });
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeCountry(); });
  // Shares the country's handler because a 16-bit SId is made of both: country "d" and reference
  // "210" give d210.
  MapNotify(IDC_SERVICE_REF, platform::EN_CHANGE, [this] { OnSelchangeCountry(); });
  MapNotify(IDC_SERVICE, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
}

void CAnnouncementSupportDlg::CreateControls(platform::DialogBuilder& b) {
  using platform::CBS_DROPDOWN;
  using platform::CBS_DROPDOWNLIST;
  b.GroupBox("Service Id", 5, 20, 255, 58, 1346);
  b.Text("Service", 31, 35, 26, 10);
  b.Combo(IDC_SERVICE, 63, 33, 120, 130, CBS_DROPDOWNLIST);
  b.Text("Country Id (0..f)", 10, 55, 51, 10, platform::SS_LEFT, 1234);
  b.Combo(IDC_COUNTRY, 63, 54, 80, 171, CBS_DROPDOWNLIST);
  b.Text("Service Ref. (0..fff)", 157, 56, 62, 8, platform::SS_LEFT, 1014);
  b.Edit(IDC_SERVICE_REF, 220, 54, 33, 14);
  b.GroupBox("Announcement Types", 5, 85, 135, 129, 1347);
  platform::ListBox* types = b.List(IDC_TYPES, 13, 98, 115, 68, platform::LBS_NOTIFY);
  // Several types can apply at once; in this mode a click toggles one line and leaves the others
  // selected.
  types->setSelectionMode(QAbstractItemView::MultiSelection);
  b.Text("Asu Flags (0..ffff)", 23, 194, 56, 8);
  b.Edit(IDC_ASU_FLAGS, 81, 192, 37, 12);
  b.GroupBox("Cluster Ids", 149, 85, 119, 129, 1348);
  b.List(IDC_CLUSTER_LIST, 160, 97, 45, 69, platform::LBS_NOTIFY);
  b.PushButton(IDC_INSERT, "Insert", 215, 115, 38, 12);
  b.PushButton(IDC_DELETE, "Del", 216, 147, 38, 12);
  b.Text("Cluster Id (0x01..0xFE)", 160, 180, 80, 8);
  b.Combo(IDC_CLUSTER, 159, 192, 102, 60, CBS_DROPDOWN);
  OkButton(b, "OK", 35, 231, 50, 14);
  b.PushButton(platform::IDCANCEL, "Cancel", 175, 231, 50, 14);
}

void CAnnouncementSupportDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_ASU_FLAGS, m_strAsuFlags);
  // Four hex digits cover the flags up to ffff, and the three allowed for the reference below
  // cover fff.
  platform::DDV_MaxChars(dx, m_strAsuFlags, 4);
  platform::DDX_Text(dx, IDC_SERVICE_REF, m_strServiceRef);
  platform::DDV_MaxChars(dx, m_strServiceRef, 3);
  ExchangeClusterText(dx, IDC_CLUSTER, m_strClusterId);
}

std::vector<QWidget*> CAnnouncementSupportDlg::ServerModeAllowed() { return {GetDlgItem(IDC_CLUSTER_LIST)}; }

const CDataLists* CAnnouncementSupportDlg::Lists() const { return DataListsOf(Document()); }

// A set m_pItem means that the dialog shows a stored FIG.
void CAnnouncementSupportDlg::AfterCreate() {
  if (m_pItem)
    DisableServiceCombo();
  else
    EnableServiceCombo();
}

void CAnnouncementSupportDlg::EnableServiceCombo() {
  if (QWidget* w = GetDlgItem(IDC_SERVICE)) w->setEnabled(true);
}

void CAnnouncementSupportDlg::DisableServiceCombo() {
  if (QWidget* w = GetDlgItem(IDC_SERVICE)) w->setEnabled(false);
}

void CAnnouncementSupportDlg::SelectTypes(unsigned flags) {
  SelectAnnouncementFlags(GetDlgItemAs<platform::ListBox>(IDC_TYPES), flags);
}

void CAnnouncementSupportDlg::InitFigDialog() {
  // 1. the service selector: 16-bit SIds only, no ECC
  m_service.Build(GetDlgItem(IDC_SERVICE), GetDlgItem(IDC_COUNTRY), GetDlgItem(IDC_SERVICE_REF), &m_strServiceRef);
  // 2. a new FIG: flags "0" and the FIG browser's service
  if (m_strServiceId.empty()) m_strAsuFlags.assign(1, '0');
  // Has to follow the test for an empty id above, because it may fill m_strServiceId and a new FIG
  // would then no longer be recognised.
  TakeCurrentServiceSId(Document(), 0, m_strServiceId);
  // 3. and 4. the configuration's services, the FIG's one selected
  const CDataLists* lists = Lists();
  FillServicesAndSelect(lists, 0, false, m_strServiceId, m_service.Selector());
  // 5. the types of the flags
  FillAnnouncementTypeList(GetDlgItemAs<platform::ListBox>(IDC_TYPES));
  // A text that is not hex selects no type.
  SelectTypes(ScanHex(m_strAsuFlags, 4).value_or(0));
  // 6. the profile's clusters, then the named ones of the settings
  if (auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_CLUSTER)) {
    FillClusterCombo(combo, lists);
    // Starts the combo without a text; the last step then puts the first cluster of the FIG into
    // it, if there is one.
    m_strClusterId.clear();
  }
  // 7. the FIG's clusters
  if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_CLUSTER_LIST)) {
    list->ResetContent();
    if (m_nClusterCount > 0) {
      // The count and the vector are separate members, so the loop stops at the smaller of the
      // two.
      for (int i = 0; i < m_nClusterCount && i < static_cast<int>(m_szClusterIds.size()); ++i)
        list->AddString(m_szClusterIds[static_cast<size_t>(i)]);
      list->SetCurSel(0);
      m_strClusterId = list->GetText(0);
    } else {
      m_strClusterId.clear();
    }
  }
}

void CAnnouncementSupportDlg::OnSelchangeTypes() {
  UpdateData(true);  // what is typed elsewhere stays
  auto* types = GetDlgItemAs<platform::ListBox>(IDC_TYPES);
  if (!types) return;
  m_strAsuFlags = SelectedAnnouncementFlagsText(types);
  UpdateData(false);
}

// Runs on every change of the edit, so half-typed text arrives here too. When the text is no valid
// number the controls are not written back, and typing can go on.
void CAnnouncementSupportDlg::OnChangeAsuFlags() {
  UpdateData(true);
  if (SelectAnnouncementFlagsText(GetDlgItemAs<platform::ListBox>(IDC_TYPES), m_strAsuFlags)) UpdateData(false);
}

void CAnnouncementSupportDlg::OnInsertCluster() {
  // what is typed into the combo counts, not only the text last exchanged
  if (!UpdateData(true)) return;
  std::string text = m_strClusterId;
  TrimLeadingBlanks(text);
  // Only the first two characters count, so a longer combo line can be inserted as well: " 1fabc"
  // is trimmed to "1fabc" and cut to "1f", which is 31 and lies within 1..254. "ff" is above 0xFE
  // and is reported.
  if (text.size() > 2) text.resize(2);
  const int check = CheckNumberField(text, 2, 0xFE, 0x01, 'x');
  if (check != kNumberValid) {
    ReportValueError(check, "Cluster Id");
    return;
  }
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_CLUSTER_LIST);
  if (!list) return;
  // Tested before the line is added, so that an insertion cannot take the list past
  // kMaxClusterIds.
  if (list->GetCount() >= kMaxClusterIds) {
    platform::AfxMessageBox(kOnly1024ClustersText);
    return;
  }
  list->AddString(text);
  UpdateData(false);
}

void CAnnouncementSupportDlg::OnDeleteCluster() {
  UpdateData(true);  // what is typed elsewhere stays
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_CLUSTER_LIST);
  if (!list) return;
  const int sel = list->GetCurSel();
  if (sel >= 0) {
    list->DeleteString(sel);
    list->SetCurSel(sel < list->GetCount() ? sel : -1);
  }
  UpdateData(false);
  // Called directly so that the combo text follows the new selection. With nothing selected it
  // returns early and the text stays.
  OnSelchangeClusterList();
}

void CAnnouncementSupportDlg::OnSelchangeClusterList() {
  UpdateData(true);  // what is typed elsewhere stays
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_CLUSTER_LIST);
  if (!list || list->GetCurSel() < 0) return;
  m_strClusterId = list->GetText(list->GetCurSel());
  UpdateData(false);
}

void CAnnouncementSupportDlg::OnSelchangeClusterCombo() {
  UpdateData(true);
  auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_CLUSTER);
  // Takes the whole line in place of the exchanged text; OnInsertCluster later cuts it down to the
  // id.
  if (combo && combo->GetCurSel() >= 0) m_strClusterId = combo->GetLBText(combo->GetCurSel());
  UpdateData(false);
}

void CAnnouncementSupportDlg::OnSelchangeCountry() {
  UpdateData(true);
  // On false nothing is written back, so a partly typed reference stays as it is.
  if (ReselectTypedService(Lists(), m_service.Selector(), 0, 1)) UpdateData(false);
}

void CAnnouncementSupportDlg::OnSelchangeService() {
  UpdateData(true);
  if (SelectChosenService(Lists(), m_service.Selector())) UpdateData(false);
}

void CAnnouncementSupportDlg::OnOK() {
  INeloDocument* doc = Document();
  // In other work modes the list box is not read and the members keep the clusters they had.
  if (doc && doc->GetWorkMode() == kWorkModeCoding) {
    m_szClusterIds.clear();
    if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_CLUSTER_LIST)) m_szClusterIds = list->Lines();
    // Set from the vector so that the count and the ids agree when EncodeFig reads them.
    m_nClusterCount = static_cast<int>(m_szClusterIds.size());
  }
  CFigDialog::OnOK();
}

CFigList* CAnnouncementSupportDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CAnnouncementSupportCoder coder(doc ? &doc->CodingContext() : nullptr);
  CAnnouncementSupportValues v;
  v.m_pItem = m_pItem;
  auto* country = GetDlgItemAs<platform::ComboBox>(IDC_COUNTRY);
  // The country has no member of its own, so its text is read from the combo; without the control
  // it is empty.
  v.m_strCountryCombo = country ? country->GetWindowText() : std::string();
  v.m_strServiceRef = m_strServiceRef;
  v.m_strAsuFlags = m_strAsuFlags;
  // Passes on the first m_nClusterCount ids, and the minimum keeps the end iterator inside the
  // vector: five ids with a count of 3 pass three, two ids with a count of 3 pass two.
  v.m_szClusterIds.assign(m_szClusterIds.begin(),
                          m_szClusterIds.begin() + std::min<size_t>(m_szClusterIds.size(), static_cast<size_t>(m_nClusterCount)));
  CFigList* list = coder.Encode(v);
  // On failure the members, m_pItem included, stay as they were.
  if (!list) return nullptr;
  m_pItem = v.m_pItem;
  // Not among the inputs set above; the id comes from the coder, and the members take over its
  // values so that they match the coded FIG.
  m_strServiceId = v.m_strServiceId;
  m_strServiceRef = v.m_strServiceRef;
  m_strAsuFlags = v.m_strAsuFlags;
  m_szClusterIds = v.m_szClusterIds;
  m_nClusterCount = v.m_nClusterCount;
  return list;
}

// Works on members alone, with no coding context and no control, so the object without a view can
// run it too. A nonzero result is returned before any member changes.
int CAnnouncementSupportDlg::DecodeFig() {
  CAnnouncementSupportCoder coder(nullptr);
  CAnnouncementSupportValues v;
  const int result = coder.Decode(m_pItem, v);
  if (result != 0) return result;
  m_strServiceId = v.m_strServiceId;
  m_strServiceRef = v.m_strServiceRef;
  m_strAsuFlags = v.m_strAsuFlags;
  m_szClusterIds = v.m_szClusterIds;
  m_nClusterCount = v.m_nClusterCount;
  return 0;
}

}  // namespace vyd::figencoding
