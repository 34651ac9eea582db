/*
 * Edits a FIG 0/26 in two halves: the cluster, flags and region of the current ensemble, and the
 * cluster, EId and optional region of another one. DecodeFig fills the members, InitFigDialog
 * spreads them over the controls, and EncodeFig collects the values for the coder. Not everything
 * travels through DoDataExchange: the new flag and the other ensemble's region are set and read
 * directly at their controls, and the EId goes through a selector bound to ports and to
 * m_strEnsembleRef. The region flag decides whether the other ensemble's region controls are
 * visible.
 */
#include "figencoding/ui/dialogs/OeAnnouncementSwitchingDlg.h"

#include <QLabel>
#include <QListWidget>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/TextHelpers.h"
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

constexpr int kKey = 26;

platform::DialogTemplate Template144() { return {144, "Nelo: OE Announcement Switching (0/26)", 303, 285}; }

}  // namespace

// Fields are not reset here; this form without a view just maps the handlers.
COeAnnouncementSwitchingDlg::COeAnnouncementSwitchingDlg() : CFigDialog(nullptr, kKey, Template144()) {
  MapHandlers();
}

COeAnnouncementSwitchingDlg::COeAnnouncementSwitchingDlg(CNeloView* view) : CFigDialog(view, kKey, Template144()) {
  MapHandlers();
  ResetFields();
}

// Comes ahead of the destruction of the ports and strings, which are gone by the time the base
// destructor runs.
COeAnnouncementSwitchingDlg::~COeAnnouncementSwitchingDlg() { DestroyControls(); }

void COeAnnouncementSwitchingDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bNewFlag = 0;
  m_strRegionId.clear();
  m_strOeRegionId.clear();
  // -1 lies outside the 16-bit range of an EId and so stands for none, while 0 could be read as a
  // number.
  m_nEId = -1;
  m_strAswFlags.clear();
  m_strEnsembleRef.clear();
  m_bRegionPresent = 0;
  m_strClusterId.clear();
  m_strOeClusterId.clear();
}

void COeAnnouncementSwitchingDlg::MapHandlers() {
  MapNotify(IDC_TYPES, platform::LBN_SELCHANGE, [this] { OnSelchangeTypes(); });
  MapNotify(IDC_ASW_FLAGS, platform::EN_CHANGE, [this] { OnChangeAswFlags(); });
  MapCommand(IDC_REGION_PRESENT, [this] { OnRegionPresent(); });
  MapNotify(IDC_ENSEMBLE, platform::CBN_SELCHANGE, [this] { OnSelchangeEnsemble(); });
  MapNotify(IDC_EID_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeEIdCountry(); });
  // Either part of the EId, country or reference, leads to the same handler, which reads both.
  MapNotify(IDC_ENSEMBLE_REF, platform::EN_CHANGE, [this] { OnSelchangeEIdCountry(); });
}

void COeAnnouncementSwitchingDlg::CreateControls(platform::DialogBuilder& b) {
  using platform::CBS_DROPDOWN;
  using platform::CBS_DROPDOWNLIST;
  b.GroupBox("Current Ensemble", 4, 7, 294, 147, 1346);
  b.Text("New flag", 13, 25, 29, 8);
  // The order of the lines matters: the line's index is the flag's value, both when it is set in
  // InitFigDialog and when it is read in EncodeFig.
  b.Combo(IDC_NEW_FLAG, 55, 20, 160, 50, CBS_DROPDOWNLIST,
          {"0: repeated announcement", "1: newly introduced announcement"});
  b.GroupBox("Announcement Types", 13, 40, 120, 105, 1347);
  platform::ListBox* types = b.List(IDC_TYPES, 23, 53, 100, 68, platform::LBS_NOTIFY);
  // One announcement can set several flag bits, so several types may be selected together.
  types->setSelectionMode(QAbstractItemView::MultiSelection);
  b.Text("Asw Flags (0..ffff)", 23, 130, 58, 8);
  b.Edit(IDC_ASW_FLAGS, 83, 124, 40, 14);
  b.GroupBox("", 147, 40, 139, 38, 1348);
  b.Text("Cluster Id (0x01..0xFE)", 157, 47, 80, 8);
  b.Combo(IDC_CLUSTER, 158, 59, 102, 54, CBS_DROPDOWN);
  b.GroupBox("Region ", 147, 85, 140, 60, 1264);
  b.Text("Region Id Lower Part (0..3f)", 158, 114, 91, 8);
  b.Edit(IDC_REGION_LOWER, 254, 112, 25, 12);
  b.GroupBox("Other Ensemble", 4, 161, 294, 100, 1349);
  b.Text("Cluster Id (0x01..0xFE)", 14, 176, 51, 8);
  b.Combo(IDC_OE_CLUSTER, 67, 174, 102, 69, CBS_DROPDOWN);
  b.CheckBox(IDC_REGION_PRESENT, "Region flag", 182, 176, 52, 10, platform::WS_TABSTOP);
  b.GroupBox("Other Ensemble EId", 8, 193, 176, 60, 1350);
  b.Text("Ensemble", 16, 205, 33, 10);
  b.Combo(IDC_ENSEMBLE, 50, 203, 120, 62, CBS_DROPDOWNLIST);
  b.Text("Country Id", 15, 222, 35, 10, platform::SS_LEFT, 1235);
  b.Combo(IDC_EID_COUNTRY, 50, 220, 80, 110, CBS_DROPDOWNLIST);
  b.Text("Ensemble Reference (0..fff)", 55, 239, 89, 8);
  b.Edit(IDC_ENSEMBLE_REF, 148, 237, 20, 12);
  b.GroupBox("Region ", 191, 193, 102, 60, IDC_OE_REGION_GROUP);
  b.Text("Region Id Lower Part (0..3f)", 196, 219, 55, 18, platform::SS_LEFT, IDC_OE_REGION_CAPTION)->setWordWrap(true);
  b.Edit(IDC_OE_REGION_LOWER, 256, 221, 25, 12);
  OkButton(b, "OK", 20, 268, 50, 14);
  b.PushButton(platform::IDCANCEL, "Cancel", 228, 268, 50, 14);
}

// The new flag combo, the EId's combos and the other ensemble's region edit are missing here on
// purpose of their direct handling; UpdateData leaves them untouched.
void COeAnnouncementSwitchingDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_ASW_FLAGS, m_strAswFlags);
  platform::DDX_Text(dx, IDC_ENSEMBLE_REF, m_strEnsembleRef);
  platform::DDX_Check(dx, IDC_REGION_PRESENT, m_bRegionPresent);
  platform::DDX_Text(dx, IDC_REGION_LOWER, m_strRegionLower);
  ExchangeClusterText(dx, IDC_CLUSTER, m_strClusterId);
  ExchangeClusterText(dx, IDC_OE_CLUSTER, m_strOeClusterId);
}

const CDataLists* COeAnnouncementSwitchingDlg::Lists() const { return DataListsOf(Document()); }

void COeAnnouncementSwitchingDlg::FillClusterCombo(platform::ComboBox* combo, std::string& text) {
  // only the cluster ids FIG 0/26 carries (01..fe): no "FF" line, no listed 00 or ff
  const std::string kept = text;
  // The full qualification is needed: inside the class the plain name finds this two-argument
  // member and hides the free function.
  vyd::figencoding::FillClusterCombo(combo, Lists(), nullptr, kMinOeClusterId, kMaxOeClusterId);
  text = kept;
}

// The edit, its group box and its caption are switched together, so no part is left standing
// alone.
void COeAnnouncementSwitchingDlg::ShowOeRegion(bool show) {
  for (int id : {IDC_OE_REGION_LOWER, IDC_OE_REGION_GROUP, IDC_OE_REGION_CAPTION})
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

void COeAnnouncementSwitchingDlg::InitFigDialog() {
  // 1. to 3.
  FillClusterCombo(GetDlgItemAs<platform::ComboBox>(IDC_CLUSTER), m_strClusterId);
  auto* types = GetDlgItemAs<platform::ListBox>(IDC_TYPES);
  FillAnnouncementTypeList(types);
  // The selection follows the filling, as there is nothing to select before it; empty or
  // unreadable text gives 0 and so no flags.
  SelectAnnouncementFlags(types, ScanHex(m_strAswFlags, 4).value_or(0));
  // The decoded id goes into the member that DoDataExchange ties to the edit, so the next
  // UpdateData(false) shows it.
  m_strRegionLower = m_strRegionId;
  // 4. the other ensemble's EId
  m_ensemblePort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_ENSEMBLE));
  m_eidCountryPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_EID_COUNTRY));
  m_ensembleRefPort = std::make_unique<CControlPort>(GetDlgItem(IDC_ENSEMBLE_REF));
  // Drops pointers to ports of an earlier initialisation, which the assignments above have
  // replaced. From here on the selector depends on the dialog's ports and on m_strEnsembleRef
  // staying alive.
  m_ensembleSelector = EnsembleSelector{};
  m_ensembleSelector.ensembleCombo = m_ensemblePort.get();
  m_ensembleSelector.countryCombo = m_eidCountryPort.get();
  m_ensembleSelector.referenceEdit = m_ensembleRefPort.get();
  m_ensembleSelector.referenceText = &m_strEnsembleRef;
  if (const CDataLists* lists = Lists()) lists->FillEnsembleCombo(&m_ensembleSelector, -1);
  // Runs after the ensemble combo is filled, so the EId's line can be found; a FIG without an EId
  // passes -1.
  SelectEnsembleId(m_nEId, &m_ensembleSelector);
  // 5. to 7.
  if (auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_NEW_FLAG)) combo->SetCurSel(m_bNewFlag ? 1 : 0);
  // Written straight to the edit, which has no exchange of its own. Without the region flag the
  // edit is not filled, and the next line hides it.
  if (m_bRegionPresent) platform::SetWindowText(GetDlgItem(IDC_OE_REGION_LOWER), m_strOeRegionId);
  ShowOeRegion(m_bRegionPresent != 0);
  FillClusterCombo(GetDlgItemAs<platform::ComboBox>(IDC_OE_CLUSTER), m_strOeClusterId);
}

void COeAnnouncementSwitchingDlg::OnSelchangeTypes() {
  UpdateData(true);  // what is typed elsewhere stays
  // Selected types overwrite the typed flags, so the text and the list agree again.
  m_strAswFlags = SelectedAnnouncementFlagsText(GetDlgItemAs<platform::ListBox>(IDC_TYPES));
  UpdateData(false);
}

void COeAnnouncementSwitchingDlg::OnChangeAswFlags() {
  UpdateData(true);
  // Rewrites the controls only on a true result; in the other case the text under the operator's
  // cursor is not touched.
  if (SelectAnnouncementFlagsText(GetDlgItemAs<platform::ListBox>(IDC_TYPES), m_strAswFlags)) UpdateData(false);
}

void COeAnnouncementSwitchingDlg::OnRegionPresent() {
  UpdateData(true);
  // Ticking the box empties the edit before it appears, so a text left from an earlier tick does
  // not come back. Unticking hides the edit but leaves its text.
  if (m_bRegionPresent) platform::SetWindowText(GetDlgItem(IDC_OE_REGION_LOWER), "");
  ShowOeRegion(m_bRegionPresent != 0);
  UpdateData(false);
}

void COeAnnouncementSwitchingDlg::OnSelchangeEnsemble() {
  UpdateData(true);
  // Without a port the selector gets an empty text in place of a line.
  SelectEnsembleIdText(m_ensemblePort ? SelectedLineText(*m_ensemblePort) : std::string(), &m_ensembleSelector);
  UpdateData(false);
}

void COeAnnouncementSwitchingDlg::OnSelchangeEIdCountry() {
  UpdateData(true);
  int eid = 0;
  // The selection changes only if both parts could be read, which a result of 0 tells; an
  // incomplete reference leaves it alone.
  if (ReadEnsembleId(&m_ensembleSelector, eid) == 0) SelectEnsembleId(eid, &m_ensembleSelector);
  UpdateData(false);
}

CFigList* COeAnnouncementSwitchingDlg::EncodeFig() {
  INeloDocument* doc = Document();
  COeAnnouncementSwitchingCoder coder(doc ? &doc->CodingContext() : nullptr);
  COeAnnouncementSwitchingValues v;
  v.m_pItem = m_pItem;
  v.m_strClusterId = m_strClusterId;
  v.m_strAswFlags = m_strAswFlags;
  auto* newFlag = GetDlgItemAs<platform::ComboBox>(IDC_NEW_FLAG);
  v.m_nNewFlagSel = newFlag && newFlag->GetCurSel() == 1 ? 1 : 0;
  v.m_bRegionPresent = m_bRegionPresent != 0;
  // Both region texts come from the edits themselves, not from the members.
  v.m_strRegionId = platform::GetWindowText(GetDlgItem(IDC_REGION_LOWER));
  v.m_strOeCountryCombo = m_eidCountryPort ? m_eidCountryPort->GetText() : std::string();
  v.m_strEnsembleRef = m_strEnsembleRef;
  v.m_strOeClusterId = m_strOeClusterId;
  // The text is passed on even while the edit is hidden; m_bRegionPresent goes with it and tells
  // the coder whether there is a region.
  v.m_strOeRegionId = platform::GetWindowText(GetDlgItem(IDC_OE_REGION_LOWER));
  CFigList* list = coder.Encode(v);
  // Without a list the dialog keeps its present item.
  if (list) m_pItem = v.m_pItem;
  return list;
}

int COeAnnouncementSwitchingDlg::DecodeFig() {
  COeAnnouncementSwitchingCoder coder(nullptr);
  COeAnnouncementSwitchingValues v;
  const int result = coder.Decode(m_pItem, v);
  // The members are filled only from an item that was decoded with result 0; otherwise they stay
  // as they were.
  if (result != 0 || !m_pItem) return result;
  m_strClusterId = v.m_strClusterId;
  m_strAswFlags = v.m_strAswFlags;
  m_bNewFlag = v.m_bNewFlag ? 1 : 0;
  m_bRegionPresent = v.m_bRegionPresent ? 1 : 0;
  m_strRegionId = v.m_strRegionId;
  // Kept as a number, unlike the other ids; InitFigDialog lets the selector turn it into country
  // and reference.
  m_nEId = v.m_nEId;
  m_strOeClusterId = v.m_strOeClusterId;
  m_strOeRegionId = v.m_strOeRegionId;
  return 0;
}

}  // namespace vyd::figencoding
