/*
 * Two modal editors built on CFigDialog that move one FIG between its stored item, the dialog's
 * members and the controls. DecodeFig turns the item into members, InitFigDialog builds the
 * selectors and shows those members, the handlers keep combos and edits in step, and EncodeFig
 * hands the values to a coder. Handlers that change a member first pull the controls in with
 * UpdateData(true) and push the members back with UpdateData(false). The selectors hold raw
 * pointers to ports and to dialog members, so they must be built before any fill or lookup. In the
 * 0/27 dialog the list box itself is the working copy of the PI codes.
 */
#include "figencoding/ui/dialogs/FmAnnouncementDlgs.h"

#include <QLabel>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/TextHelpers.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/OeFmAnnouncementCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/SelectorSteps.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {

platform::DialogTemplate Template165() { return {165, "Nelo: FM Announcement Support (0/27)", 310, 255}; }
platform::DialogTemplate Template166() { return {166, "Nelo: FM Announcement Switching (0/28)", 223, 276}; }

// The template's coverage-area lines, which the RDS PI fill replaces.
constexpr const char* kTemplateCoverageLines[] = {
    "0 / Local",      "1 / International", "2 / National",     "3 / Supra regional",
    "4 / Regional 1", "5 / Regional 2",    "6 / Regional 3",   "7 / Regional 4",
    "8 / Regional 5", "9 / Regional 6",    "A / Regional 7",   "B / Regional 8",
    "C / Regional 9", "D / Regional 10",   "E / Regional 11",  "F / Regional 12"};

void AddTemplateCoverageLines(platform::ComboBox* combo) {
  for (const char* line : kTemplateCoverageLines) combo->AddString(line);
}

}  // namespace

// ---- the RDS PI controls ------------------------------------------------------------------

void CRdsPiControls::Build(QWidget* pi, QWidget* country, QWidget* coverage, QWidget* reference,
                           std::string* referenceText) {
  // The ports are made first because the selector below keeps plain pointers to them. This object
  // owns the ports, so the selector is valid just as long as they are, and a second Build renews
  // both together. A widget that is not a ComboBox reaches its port as a null pointer.
  m_pi = std::make_unique<CComboPort>(dynamic_cast<platform::ComboBox*>(pi));
  m_country = std::make_unique<CComboPort>(dynamic_cast<platform::ComboBox*>(country));
  m_coverage = std::make_unique<CComboPort>(dynamic_cast<platform::ComboBox*>(coverage));
  m_reference = std::make_unique<CControlPort>(reference);
  m_selector = RdsPiSelector{};
  m_selector.piCombo = m_pi.get();
  m_selector.countryCombo = m_country.get();
  m_selector.referenceEdit = m_reference.get();
  // Points at a string member of the dialog. The lookups write the reference there, and it appears
  // in the edit when the dialog calls UpdateData(false).
  m_selector.referenceText = referenceText;
  m_selector.coverageAreaCombo = m_coverage.get();
}

// Without lists nothing is filled, and the coverage combo keeps the lines it got when the controls
// were created.
void CRdsPiControls::Fill(const CDataLists* lists) {
  if (lists) lists->FillRdsPiCombo(kRdsPiLocal, &m_selector, -1);
}

void CRdsPiControls::OnChosenPi() { SelectRdsPiText(ChosenPiText(m_pi.get()), &m_selector); }

void CRdsPiControls::OnPartChanged() {
  if (m_pi) m_pi->SetCurSel(0);
}

// ---- FIG 0/27 --------------------------------------------------------------------------

CFmAnnouncementSupportDlg::CFmAnnouncementSupportDlg() : CFigDialog(nullptr, 27, Template165()) { MapHandlers(); }

// The fields are reset here for a dialog with a view; the default constructor relies on the
// initial values given in the class. A virtual call inside a constructor reaches this class's own
// ResetFields.
CFmAnnouncementSupportDlg::CFmAnnouncementSupportDlg(CNeloView* view) : CFigDialog(view, 27, Template165()) {
  MapHandlers();
  ResetFields();
}

// The controls go while the ports, the selectors and the strings they point to still exist;
// members are destroyed after this body has run.
CFmAnnouncementSupportDlg::~CFmAnnouncementSupportDlg() { DestroyControls(); }

// The count and the vector are cleared together because InitFigDialog uses both to bound its loop.
void CFmAnnouncementSupportDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_strServiceId.clear();
  m_strPiCodes.clear();
  m_nPiCount = 0;
}

// The lambdas capture this, so the mappings must not outlive the dialog. Controls that are parts
// of one id share a handler: country and service reference for the service, and country, coverage
// area and programme reference for the PI code.
void CFmAnnouncementSupportDlg::MapHandlers() {
  MapCommand(IDC_OK, [this] { OnOK(); });
  MapCommand(IDC_CANCEL, [this] { OnCancel(); });
  MapCommand(IDC_INSERT, [this] { OnInsertPi(); });
  MapCommand(IDC_DELETE, [this] { OnDeletePi(); });
  MapNotify(IDC_PI_LIST, platform::LBN_SELCHANGE, [this] { OnSelchangePiList(); });
  MapNotify(IDC_SERVICE, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeCountry(); });
  MapNotify(IDC_SERVICE_REF, platform::EN_CHANGE, [this] { OnSelchangeCountry(); });
  MapNotify(IDC_RDS_PI, platform::CBN_SELCHANGE, [this] { OnSelchangeRdsPi(); });
  MapNotify(IDC_PI_COUNTRY, platform::CBN_SELCHANGE, [this] { OnChangePiPart(); });
  MapNotify(IDC_COVERAGE, platform::CBN_SELCHANGE, [this] { OnChangePiPart(); });
  MapNotify(IDC_PROGRAMME_REF, platform::EN_CHANGE, [this] { OnChangePiPart(); });
}

void CFmAnnouncementSupportDlg::CreateControls(platform::DialogBuilder& b) {
  using platform::CBS_DROPDOWNLIST;
  b.GroupBox("Programm Service Id", 7, 10, 296, 65, 1219);
  b.Text("Service", 28, 30, 28, 8, platform::SS_LEFT, 1239);
  b.Combo(IDC_SERVICE, 60, 30, 120, 91, CBS_DROPDOWNLIST);
  b.Text(" Country Id (0..f)", 7, 55, 50, 10, platform::SS_LEFT, 1237);
  b.Combo(IDC_COUNTRY, 60, 55, 80, 100, CBS_DROPDOWNLIST);
  b.Text("Service Ref. (0..fff)", 163, 55, 63, 8, platform::SS_LEFT, 1236);
  b.Edit(IDC_SERVICE_REF, 230, 55, 25, 14);
  b.GroupBox("List of Programm Identifications", 7, 85, 296, 139, 1220);
  b.List(IDC_PI_LIST, 15, 115, 80, 60, platform::LBS_NOTIFY);
  b.PushButton(IDC_INSERT, "Insert", 15, 192, 30, 14);
  b.PushButton(IDC_DELETE, "Del", 65, 192, 30, 14);
  b.GroupBox("RDS PI-Code", 112, 100, 188, 113, 1226);
  b.Text("RDS PI", 138, 115, 28, 10);
  b.Combo(IDC_RDS_PI, 170, 115, 120, 78, CBS_DROPDOWNLIST);
  b.Text("Country Id", 129, 140, 35, 8, platform::SS_LEFT, 1227);
  b.Combo(IDC_PI_COUNTRY, 170, 140, 80, 72, CBS_DROPDOWNLIST);
  b.Text("Coverage-area Code", 118, 165, 50, 18, platform::SS_LEFT, 1232)->setWordWrap(true);
  // The coverage lines are added at creation, so the combo has its sixteen codes even when no data
  // lists are at hand later.
  AddTemplateCoverageLines(b.Combo(IDC_COVERAGE, 170, 165, 90, 72, CBS_DROPDOWNLIST));
  b.Text("Programm Ref. (0 ..ff)", 119, 190, 49, 18, platform::SS_LEFT, 1229)->setWordWrap(true);
  b.Edit(IDC_PROGRAMME_REF, 170, 190, 20, 14);
  OkButton(b, "OK", 35, 234, 50, 14);
  b.PushButton(IDC_CANCEL, "Cancel", 182, 234, 50, 14);
}

// Exchanges just the two edits; the combos are read through their ports and the PI codes straight
// from the list box. The limits count characters: two hex digits cover 0..ff for the programme
// reference, three cover 0..fff for the service reference.
void CFmAnnouncementSupportDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_PROGRAMME_REF, m_strProgrammeRef);
  platform::DDV_MaxChars(dx, m_strProgrammeRef, 2);
  platform::DDX_Text(dx, IDC_SERVICE_REF, m_strServiceRef);
  platform::DDV_MaxChars(dx, m_strServiceRef, 3);
}

std::vector<QWidget*> CFmAnnouncementSupportDlg::ServerModeAllowed() { return {GetDlgItem(IDC_PI_LIST)}; }

const CDataLists* CFmAnnouncementSupportDlg::Lists() const { return DataListsOf(Document()); }

// A FIG that already has an item keeps its service; the service can be chosen only while m_pItem
// is null, that is, for a new FIG.
void CFmAnnouncementSupportDlg::AfterCreate() { EnableService(m_pItem == nullptr); }
void CFmAnnouncementSupportDlg::EnableServiceCombo() { EnableService(true); }
void CFmAnnouncementSupportDlg::DisableServiceCombo() { EnableService(false); }

// The three controls are switched together because the combo is a lookup for the same service id
// that the country and the reference spell out. Leaving one enabled would let the id change
// through it.
void CFmAnnouncementSupportDlg::EnableService(bool enable) {
  for (int id : {IDC_SERVICE, IDC_SERVICE_REF, IDC_COUNTRY})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

// The order matters: the selectors come first since the fills work through them, then the service
// id is settled, and after that the service combo is filled and set to that id.
void CFmAnnouncementSupportDlg::InitFigDialog() {
  // 1. the selectors
  m_service.Build(GetDlgItem(IDC_SERVICE), GetDlgItem(IDC_COUNTRY), GetDlgItem(IDC_SERVICE_REF), &m_strServiceRef);
  m_rdsPi.Build(GetDlgItem(IDC_RDS_PI), GetDlgItem(IDC_PI_COUNTRY), GetDlgItem(IDC_COVERAGE),
                GetDlgItem(IDC_PROGRAMME_REF), &m_strProgrammeRef);
  // 2. a new FIG takes the FIG browser's service
  TakeCurrentServiceSId(Document(), 0, m_strServiceId);
  // 3. and 4. the configuration's services
  const CDataLists* lists = Lists();
  FillServicesAndSelect(lists, 0, false, m_strServiceId, m_service.Selector());
  // 5. the FIG's PI codes, none selected
  if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_PI_LIST)) {
    // Emptied first, so that running this again does not double the lines.
    list->ResetContent();
    // Bounded by the count and by the vector's size, so a count larger than the vector cannot read
    // past its end.
    for (int i = 0; i < m_nPiCount && i < static_cast<int>(m_strPiCodes.size()); ++i)
      list->AddString(m_strPiCodes[static_cast<size_t>(i)]);
    // With no line selected, Del removes nothing until the user picks a code.
    list->SetCurSel(-1);
  }
  // 6. the local RDS PI codes and the parts
  m_rdsPi.Fill(lists);
}

// The PI parts as the controls hold them: reading stops at the first part combo without
// a selection; the parts not read stay 0.
static void ReadPiParts(const IComboPort* country, const IComboPort* coverage, const std::string& reference,
                        long& c, long& a, long& r) {
  // All three are set to 0 up front, so each early return leaves defined values. A part whose text
  // does not read as hex counts as 0 too.
  c = a = r = 0;
  if (!country || country->GetCurSel() < 0) return;
  c = static_cast<long>(ScanHex(SelectedLineText(*country)).value_or(0));
  if (!coverage || coverage->GetCurSel() < 0) return;
  a = static_cast<long>(ScanHex(SelectedLineText(*coverage)).value_or(0));
  r = static_cast<long>(ScanHex(reference).value_or(0));
}

// Joins the parts into one four-digit line and adds it to the list box. A failed exchange or a
// part out of range ends the method before the list is touched.
void CFmAnnouncementSupportDlg::OnInsertPi() {
  if (!UpdateData(true)) return;
  long country = 0, area = 0, reference = 0;
  ReadPiParts(m_rdsPi.Country(), m_rdsPi.Coverage(), m_strProgrammeRef, country, area, reference);
  // The widths in the format below are minimum widths, so a country of 16 would print as "10" and
  // make the line five digits long. These three checks keep each code at exactly four digits.
  if (country > 15) {
    ReportValueError(kNumberTooHigh, "CountryId");
    return;
  }
  if (area > 15) {
    ReportValueError(kNumberTooHigh, "Coverage-area Code");
    return;
  }
  if (reference > 0xFF) {
    ReportValueError(kNumberTooHigh, "Programm Reference");
    return;
  }
  // Country 13, area 10 and reference 5 give "da05". The line goes into the list box and not into
  // m_strPiCodes; EncodeFig reads the list box.
  if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_PI_LIST))
    list->AddString(Format("%01lx%01lx%02lx", country, area, reference));
  UpdateData(false);
}

void CFmAnnouncementSupportDlg::OnDeletePi() {
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_PI_LIST);
  if (!list) return;
  const int sel = list->GetCurSel();
  if (sel >= 0) list->DeleteString(sel);
  if (list->GetCount() > 0)
    list->SetCurSel(sel > 0 ? sel - 1 : 0);
  else
    list->SetCurSel(-1);
}

// Breaks a chosen code down into the PI controls, so it can serve as the start for another one.
// The first UpdateData saves a service reference typed meanwhile; the last one would otherwise
// overwrite it with the old member.
void CFmAnnouncementSupportDlg::OnSelchangePiList() {
  UpdateData(true);
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_PI_LIST);
  if (list && list->GetCurSel() >= 0) SelectRdsPiText(list->GetText(list->GetCurSel()), &m_rdsPi.Selector());
  UpdateData(false);
}

// The counterpart of OnSelchangeCountry: here the service combo leads and the country and
// reference follow.
void CFmAnnouncementSupportDlg::OnSelchangeService() {
  UpdateData(true);
  SelectChosenService(Lists(), m_service.Selector());
  UpdateData(false);
}

// Runs for the country combo and for each change of the reference edit. The members go back to the
// controls only when the lookup returns true; otherwise the typed text is left as it stands.
void CFmAnnouncementSupportDlg::OnSelchangeCountry() {
  UpdateData(true);
  if (ReselectTypedService(Lists(), m_service.Selector(), 0, 1)) UpdateData(false);
}

void CFmAnnouncementSupportDlg::OnSelchangeRdsPi() {
  UpdateData(true);
  m_rdsPi.OnChosenPi();
  UpdateData(false);
}

void CFmAnnouncementSupportDlg::OnChangePiPart() {
  UpdateData(true);
  m_rdsPi.OnPartChanged();
  UpdateData(false);
}

// The PI codes come from the list box, so inserts and deletes made in the dialog count.
// m_strPiCodes still holds what was last decoded. The item is taken over from the coder only on
// success, so a null result leaves m_pItem as it was.
CFigList* CFmAnnouncementSupportDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CFmAnnouncementSupportCoder coder(doc ? &doc->CodingContext() : nullptr);
  CFmAnnouncementSupportValues v;
  v.m_pItem = m_pItem;
  v.m_strCountryCombo = m_service.CountryText();
  v.m_strServiceRef = m_strServiceRef;
  if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_PI_LIST)) v.m_piLines = list->Lines();
  CFigList* list = coder.Encode(v);
  if (list) m_pItem = v.m_pItem;
  return list;
}

// Copies the coder's values only when the result is 0; any other result is handed back with the
// members unchanged. InitFigDialog later turns the service id and the codes into control contents.
int CFmAnnouncementSupportDlg::DecodeFig() {
  CFmAnnouncementSupportCoder coder(nullptr);
  CFmAnnouncementSupportValues v;
  const int result = coder.Decode(m_pItem, v);
  if (result != 0) return result;
  m_strServiceId = v.m_strServiceId;
  m_strPiCodes = v.m_strPiCodes;
  m_nPiCount = v.m_nPiCount;
  return 0;
}

// ---- FIG 0/28 --------------------------------------------------------------------------

CFmAnnouncementSwitchingDlg::CFmAnnouncementSwitchingDlg() : CFigDialog(nullptr, 28, Template166()) {
  MapHandlers();
}

CFmAnnouncementSwitchingDlg::CFmAnnouncementSwitchingDlg(CNeloView* view) : CFigDialog(view, 28, Template166()) {
  MapHandlers();
  ResetFields();
}

CFmAnnouncementSwitchingDlg::~CFmAnnouncementSwitchingDlg() { DestroyControls(); }

// The strings and flags must be empty for a new FIG, since DecodeFig copies nothing when there is
// no item. An empty m_strPiCode also tells InitFigDialog that there is no stored PI to select.
void CFmAnnouncementSwitchingDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bTriggerAllowed = 0;
  m_strPiCode.clear();
  m_bNewFlag = 0;
  m_strProgrammeRef.clear();
  m_strRegionLower.clear();
  m_strCondition.clear();
  m_bExternalTrigger = 0;
  m_strClusterId.clear();
}

void CFmAnnouncementSwitchingDlg::MapHandlers() {
  MapCommand(IDC_OK, [this] { OnOK(); });
  MapCommand(IDC_CANCEL, [this] { OnCancel(); });
  MapCommand(IDC_EXTERNAL_TRIGGER, [this] { OnExternalTrigger(); });
  MapNotify(IDC_RDS_PI, platform::CBN_SELCHANGE, [this] { OnSelchangeRdsPi(); });
  MapNotify(IDC_PI_COUNTRY, platform::CBN_SELCHANGE, [this] { OnChangePiPart(); });
  MapNotify(IDC_COVERAGE, platform::CBN_SELCHANGE, [this] { OnChangePiPart(); });
  MapNotify(IDC_PROGRAMME_REF, platform::EN_CHANGE, [this] { OnChangePiPart(); });
}

void CFmAnnouncementSwitchingDlg::CreateControls(platform::DialogBuilder& b) {
  using platform::CBS_DROPDOWN;
  using platform::CBS_DROPDOWNLIST;
  b.GroupBox("", 7, 9, 208, 40, IDC_TRIGGER_GROUP);
  b.CheckBox(IDC_EXTERNAL_TRIGGER, "external trigger", 14, 22, 62, 10, platform::WS_TABSTOP);
  b.Text("Condition (0 .. 3f)", 102, 23, 53, 8, platform::SS_LEFT, IDC_CONDITION_CAPTION);
  b.Edit(IDC_CONDITION, 161, 22, 40, 14);
  b.CheckBox(IDC_NEW, "New", 15, 66, 31, 10, platform::WS_TABSTOP);
  b.Text("Cluster Id (0x01..0xFE)", 57, 66, 53, 8, platform::SS_LEFT, 1177);
  // CBS_DROPDOWN, unlike the other combos here, has an edit field, so a cluster id that is not in
  // the list can be typed. That is why the cluster travels as text in DoDataExchange.
  b.Combo(IDC_CLUSTER, 112, 64, 102, 71, CBS_DROPDOWN);
  b.GroupBox("Region ", 7, 85, 208, 36, 1240);
  b.Text("Region Id Lower Part (0..3f)", 15, 101, 92, 8, platform::SS_LEFT, 1243);
  b.Edit(IDC_REGION_LOWER, 112, 97, 25, 14);
  b.GroupBox("RDS PI-Code", 7, 127, 208, 119, 1245);
  b.Text("RDS PI", 35, 147, 26, 10);
  b.Combo(IDC_RDS_PI, 65, 147, 120, 63, CBS_DROPDOWNLIST);
  b.Text("Country Id", 25, 172, 36, 8, platform::SS_LEFT, 1246);
  b.Combo(IDC_PI_COUNTRY, 65, 172, 80, 72, CBS_DROPDOWNLIST);
  b.Text("Coverage-area Code", 13, 197, 48, 18, platform::SS_LEFT, 1247)->setWordWrap(true);
  AddTemplateCoverageLines(b.Combo(IDC_COVERAGE, 65, 197, 90, 72, CBS_DROPDOWNLIST));
  b.Text("Programm Ref. (0 ...ff)", 15, 222, 48, 18, platform::SS_LEFT, 1249)->setWordWrap(true);
  b.Edit(IDC_PROGRAMME_REF, 65, 222, 20, 14);
  OkButton(b, "OK", 21, 255, 50, 14);
  b.PushButton(IDC_CANCEL, "Cancel", 141, 255, 50, 14);
}

// DDV_MaxChars limits the length and not the value. The PI country and coverage combos are not
// exchanged here; EncodeFig reads them through the ports.
void CFmAnnouncementSwitchingDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, IDC_NEW, m_bNewFlag);
  platform::DDX_Text(dx, IDC_PROGRAMME_REF, m_strProgrammeRef);
  platform::DDV_MaxChars(dx, m_strProgrammeRef, 2);
  platform::DDX_Text(dx, IDC_REGION_LOWER, m_strRegionLower);
  platform::DDV_MaxChars(dx, m_strRegionLower, 2);
  platform::DDX_Text(dx, IDC_CONDITION, m_strCondition);
  platform::DDV_MaxChars(dx, m_strCondition, 2);
  platform::DDX_Check(dx, IDC_EXTERNAL_TRIGGER, m_bExternalTrigger);
  ExchangeClusterText(dx, IDC_CLUSTER, m_strClusterId);
}

const CDataLists* CFmAnnouncementSwitchingDlg::Lists() const { return DataListsOf(Document()); }

// Works from the members DecodeFig has set, or from reset ones for a new FIG. The trigger controls
// depend on the document's file type, the PI controls on m_strPiCode.
void CFmAnnouncementSwitchingDlg::InitFigDialog() {
  // 1. the trigger controls of a conditional FIG file
  INeloDocument* doc = Document();
  // Replaces the value DecodeFig stored: the type of the open file decides, and without a document
  // the result is 0.
  m_bTriggerAllowed = doc && doc->GetFigFileType() == kFigFileConditional ? 1 : 0;
  for (int id : {IDC_TRIGGER_GROUP, IDC_EXTERNAL_TRIGGER})
    if (QWidget* w = GetDlgItem(id)) w->setVisible(m_bTriggerAllowed != 0);
  // An external trigger takes the place of a condition, so the condition and its caption show only
  // when triggers are allowed and the box is not ticked.
  for (int id : {IDC_CONDITION_CAPTION, IDC_CONDITION})
    if (QWidget* w = GetDlgItem(id)) w->setVisible(m_bTriggerAllowed && !m_bExternalTrigger);
  // 2. the clusters, the text kept
  const CDataLists* lists = Lists();
  // The decoded or typed cluster is held in a local over the fill and put back, so the fill cannot
  // lose it.
  const std::string kept = m_strClusterId;
  FillClusterCombo(GetDlgItemAs<platform::ComboBox>(IDC_CLUSTER), lists, "FF");
  m_strClusterId = kept;
  // 3. and 4. the RDS PI controls, the stored PI
  m_rdsPi.Build(GetDlgItem(IDC_RDS_PI), GetDlgItem(IDC_PI_COUNTRY), GetDlgItem(IDC_COVERAGE),
                GetDlgItem(IDC_PROGRAMME_REF), &m_strProgrammeRef);
  // The combo needs its lines before the stored code can be looked up among them, so the fill
  // comes before SelectRdsPiText.
  m_rdsPi.Fill(lists);
  if (!m_strPiCode.empty()) SelectRdsPiText(m_strPiCode, &m_rdsPi.Selector());
}

// Ticking the box discards the condition, and unticking it brings back an empty field.
// m_bTriggerAllowed needs no test here, because the box is hidden when triggers are not allowed.
void CFmAnnouncementSwitchingDlg::OnExternalTrigger() {
  UpdateData(true);
  if (m_bExternalTrigger) m_strCondition.clear();
  for (int id : {IDC_CONDITION_CAPTION, IDC_CONDITION})
    if (QWidget* w = GetDlgItem(id)) w->setVisible(!m_bExternalTrigger);
  UpdateData(false);
}

void CFmAnnouncementSwitchingDlg::OnSelchangeRdsPi() {
  UpdateData(true);
  m_rdsPi.OnChosenPi();
  UpdateData(false);
}

void CFmAnnouncementSwitchingDlg::OnChangePiPart() {
  UpdateData(true);
  m_rdsPi.OnPartChanged();
  UpdateData(false);
}

// The PI code goes to the coder as its three parts, taken from the controls; m_strPiCode is not
// used. As in the 0/27 dialog, the item is taken over only when a list comes back.
CFigList* CFmAnnouncementSwitchingDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CFmAnnouncementSwitchingCoder coder(doc ? &doc->CodingContext() : nullptr);
  CFmAnnouncementSwitchingValues v;
  v.m_pItem = m_pItem;
  v.m_strClusterId = m_strClusterId;
  v.m_bNewFlag = m_bNewFlag != 0;
  v.m_strRegionLower = m_strRegionLower;
  // The ports exist only after Build, so without them the part is passed as empty text.
  v.m_strPiCountryCombo = m_rdsPi.Country() ? m_rdsPi.Country()->GetText() : std::string();
  v.m_strPiCoverCombo = m_rdsPi.Coverage() ? m_rdsPi.Coverage()->GetText() : std::string();
  v.m_strProgrammeRef = m_strProgrammeRef;
  v.m_bTriggerAllowed = m_bTriggerAllowed != 0;
  v.m_bExternalTrigger = m_bExternalTrigger != 0;
  v.m_strCondition = m_strCondition;
  CFigList* list = coder.Encode(v);
  if (list) m_pItem = v.m_pItem;
  return list;
}

int CFmAnnouncementSwitchingDlg::DecodeFig() {
  CFmAnnouncementSwitchingCoder coder(nullptr);
  CFmAnnouncementSwitchingValues v;
  const int result = coder.Decode(m_pItem, v);
  // A result of 0 without an item also ends here, which leaves the reset fields of a new FIG
  // untouched.
  if (result != 0 || !m_pItem) return result;
  m_bTriggerAllowed = v.m_bTriggerAllowed ? 1 : 0;
  m_bExternalTrigger = v.m_bExternalTrigger ? 1 : 0;
  m_strCondition = v.m_strCondition;
  m_strClusterId = v.m_strClusterId;
  m_bNewFlag = v.m_bNewFlag ? 1 : 0;
  m_strRegionLower = v.m_strRegionLower;
  m_strPiCode = v.m_strPiCode;
  return 0;
}

}  // namespace vyd::figencoding
