/*
 * Edits one FIG 0/6 linkage set together with its optional id list, whose ids are kept as hex
 * text. DecodeFig fills the fields from the item, InitFigDialog carries them into the controls,
 * and EncodeFig hands fields, combo selections and list lines to the coder. P/D, ILS and the
 * qualifier together fix the width of an id, so a change of one of them empties the list and sets
 * the entry area up anew. The handlers work between UpdateData(true) and UpdateData(false),
 * because the entry texts live in m_strEcc and m_strReference and reach the controls only through
 * that exchange.
 */
#include "figencoding/ui/dialogs/ServiceLinkingDlg.h"

#include <QCheckBox>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/TextHelpers.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/LanguageLinkingLtoCoders.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {

using platform::CBS_DROPDOWN;
using platform::CBS_DROPDOWNLIST;
using platform::CBS_SORT;

constexpr int kKey = 6;
// Bit 6 (0x40) of the document's force-OE mask; its position equals the FIG extension in kKey.
// OeForced() tests it.
constexpr uint32_t kForceOeBit = 1u << 6;

platform::DialogTemplate Template150() { return {150, "Nelo: Service Linking (0/6)", 279, 338}; }

// The controls of the entry area, hidden before the kind shows its own.
constexpr int kEntryControls[] = {
    CServiceLinkingDlg::IDC_ENTRY,           CServiceLinkingDlg::IDC_ECC,
    CServiceLinkingDlg::IDC_COUNTRY,         CServiceLinkingDlg::IDC_REFERENCE,
    CServiceLinkingDlg::IDC_GROUP_SERVICE,   CServiceLinkingDlg::IDC_GROUP_RDS_PI,
    CServiceLinkingDlg::IDC_GROUP_DUMMY,     CServiceLinkingDlg::IDC_CAPTION_SERVICE,
    CServiceLinkingDlg::IDC_CAPTION_RDS_PI,  CServiceLinkingDlg::IDC_CAPTION_DUMMY_LIST,
    CServiceLinkingDlg::IDC_COUNTRY_CAPTION, CServiceLinkingDlg::IDC_REF16_CAPTION,
    CServiceLinkingDlg::IDC_REF32_CAPTION,   CServiceLinkingDlg::IDC_PROG_REF_CAPTION,
    CServiceLinkingDlg::IDC_DUMMY_CAPTION,   CServiceLinkingDlg::IDC_ECC_CAPTION,
    CServiceLinkingDlg::IDC_COVERAGE_CAPTION, CServiceLinkingDlg::IDC_COVERAGE,
};

// A leading hex number of a text ("%x"), none when it does not read.
std::optional<uint32_t> LeadingHex(std::string_view text, size_t width = 0) { return ScanHex(text, width); }

}  // namespace

CServiceLinkingDlg::CServiceLinkingDlg() : CFigDialog(nullptr, kKey, Template150()) { MapHandlers(); }

CServiceLinkingDlg::CServiceLinkingDlg(CNeloView* view) : CFigDialog(view, kKey, Template150()) {
  MapHandlers();
  ResetFields();
}

// The controls go while the ports, selectors and texts still exist. The handlers capture this, and
// the base destructor runs only after those members are gone.
CServiceLinkingDlg::~CServiceLinkingDlg() { DestroyControls(); }

// Leaves a national soft link for programme services without an id list. The entry texts are not
// touched, and m_strLsnText is derived again from m_strLsn when the dialog is set up.
void CServiceLinkingDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_nContinuation = 0;
  m_nOtherEnsemble = 0;
  m_nIdListFlag = 0;
  m_nDataCheck = 0;
  m_nPd = 0;
  m_nLa = 0;
  m_nSh = 0;
  m_nIls = 0;
  m_strLsn.clear();
  m_nShorthand = 0;
  m_nIdLq = 0;
  m_nIds = 0;  // the texts stay; only the first m_nIds count
}

// Country, reference and coverage share OnEntryPartChanged, as a change there only detaches the
// parts from the chosen entry. The ECC has its own handler because it also decides which countries
// are offered.
void CServiceLinkingDlg::MapHandlers() {
  MapCommand(IDC_OK, [this] { OnOK(); });
  MapCommand(IDC_CANCEL, [this] { OnCancel(); });
  MapCommand(IDC_OTHER_ENSEMBLE, [this] { OnOtherEnsemble(); });
  MapCommand(IDC_ID_LIST_PRESENT, [this] { ShowIdListPart(); });
  MapCommand(IDC_DATA_SERVICES, [this] { OnDataServices(); });
  MapNotify(IDC_ILS, platform::CBN_SELCHANGE, [this] { OnIlsChanged(); });
  MapNotify(IDC_SOFT_HARD, platform::CBN_SELCHANGE, [this] { OnSoftHardChanged(); });
  MapNotify(IDC_IDLQ, platform::CBN_SELCHANGE, [this] { OnIdLqChanged(); });
  MapCommand(IDC_INSERT, [this] { OnInsert(); });
  MapCommand(IDC_DELETE, [this] { OnDelete(); });
  MapNotify(IDC_ID_LIST, platform::LBN_SELCHANGE, [this] { ShowSelectedId(); });
  MapNotify(IDC_ENTRY, platform::CBN_SELCHANGE, [this] { OnEntryChanged(); });
  MapNotify(IDC_ECC, platform::CBN_SELCHANGE, [this] { OnEccChanged(); });
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnEntryPartChanged(); });
  MapNotify(IDC_REFERENCE, platform::EN_CHANGE, [this] { OnEntryPartChanged(); });
  MapNotify(IDC_COVERAGE, platform::CBN_SELCHANGE, [this] { OnEntryPartChanged(); });
}

void CServiceLinkingDlg::CreateControls(platform::DialogBuilder& b) {
  b.CheckBox(IDC_OTHER_ENSEMBLE, "Other Ensemble", 7, 7, 80, 10, platform::WS_TABSTOP);
  b.CheckBox(IDC_DATA_SERVICES, "Data Services", 100, 7, 80, 10, platform::WS_TABSTOP);
  // Hidden, yet still part of the data exchange, so a decoded continuation flag survives each
  // UpdateData(true) and is coded again.
  b.CheckBox(IDC_CONTINUATION, "Continuation Flag", 190, 7, 80, 10)->hide();
  b.Text("Int. Linkage Set Indicator", 7, 24, 100, 8);
  // The line index is the coded value here and in the soft/hard and actuator combos: the code
  // compares GetCurSel() with 1. Reordering the lines would change what is coded.
  b.Combo(IDC_ILS, 110, 22, 162, 60, CBS_DROPDOWNLIST, {"0: National Link", "1: International Link"});
  b.Text("Soft/ Hard Link", 7, 40, 100, 8);
  b.Combo(IDC_SOFT_HARD, 110, 38, 162, 60, CBS_DROPDOWNLIST, {"0: Soft Link( Related Services)", "1: Hard Link"});
  b.Text("Linkage Actuator", 7, 56, 100, 8);
  b.Combo(IDC_LINKAGE_ACTUATOR, 110, 54, 162, 60, CBS_DROPDOWNLIST,
          {"0: potential future link or deactivated link", "1: active link"});
  b.Text("Linkage Set Num. (1..fff)", 7, 72, 100, 8);
  // Editable, so a number that is not among the offered linkage sets can be typed.
  b.Combo(IDC_LSN, 110, 70, 50, 80, CBS_DROPDOWN);
  b.CheckBox(IDC_ID_LIST_PRESENT, "Id List present", 7, 90, 80, 10, platform::WS_TABSTOP);
  b.CheckBox(IDC_SHORTHAND, "Shorthand Indicator", 110, 90, 90, 10, platform::WS_TABSTOP);
  b.Text("Identifier List Qualifier", 7, 106, 100, 8, platform::SS_LEFT, IDC_IDLQ_CAPTION);
  // The lines are sorted, and their leading digits keep the sorted index equal to the qualifier
  // 0..2. A new line must keep that property, since the index is used as the value.
  b.Combo(IDC_IDLQ, 110, 104, 162, 60, CBS_DROPDOWN | CBS_SORT,
          {"0: Each Id represents a DAB SId", "1: Each Id represents an RDS Pi-Code",
           "2: Each Id represents an AM/FM-Service without RDS"});
  b.GroupBox("Id List", 7, 122, 265, 188, IDC_ID_GROUP);
  b.List(IDC_ID_LIST, 14, 134, 62, 150, platform::LBS_NOTIFY);
  b.PushButton(IDC_INSERT, "Insert", 14, 288, 30, 14);
  b.PushButton(IDC_DELETE, "Del", 46, 288, 30, 14);
  // The three group boxes lie on the same spot, as do the captions of the entry and of the
  // reference. SetupEntryControls shows the ones that fit the kind of id and hides the others.
  b.GroupBox("Service Id", 82, 132, 184, 110, IDC_GROUP_SERVICE);
  b.GroupBox("RDS PI-Code", 82, 132, 184, 110, IDC_GROUP_RDS_PI);
  b.GroupBox("Dummy Codes", 82, 132, 184, 110, IDC_GROUP_DUMMY);
  b.Text("Service", 88, 148, 60, 8, platform::SS_LEFT, IDC_CAPTION_SERVICE);
  b.Text("RDS PI", 88, 148, 60, 8, platform::SS_LEFT, IDC_CAPTION_RDS_PI);
  b.Text("Dummy Id List", 88, 148, 60, 8, platform::SS_LEFT, IDC_CAPTION_DUMMY_LIST);
  b.Combo(IDC_ENTRY, 88, 158, 172, 100, CBS_DROPDOWNLIST);
  b.Text("Ext. Country Code (0..ff)", 88, 178, 90, 8, platform::SS_LEFT, IDC_ECC_CAPTION);
  b.Combo(IDC_ECC, 180, 176, 80, 100, CBS_DROPDOWN);
  b.Text("Country Id", 88, 194, 90, 8, platform::SS_LEFT, IDC_COUNTRY_CAPTION);
  b.Combo(IDC_COUNTRY, 180, 192, 80, 100, CBS_DROPDOWNLIST);
  b.Text("Service Ref. (0..fff)", 88, 210, 90, 8, platform::SS_LEFT, IDC_REF16_CAPTION);
  b.Text("Service Ref. (0..fffff)", 88, 210, 90, 8, platform::SS_LEFT, IDC_REF32_CAPTION);
  b.Text("Progr. Ref. (0..ff)", 88, 210, 90, 8, platform::SS_LEFT, IDC_PROG_REF_CAPTION);
  b.Text("Dummy Id (0..ffff)", 88, 210, 90, 8, platform::SS_LEFT, IDC_DUMMY_CAPTION);
  b.Edit(IDC_REFERENCE, 180, 208, 80, 12);
  b.Text("Coverage area Code", 88, 226, 90, 8, platform::SS_LEFT, IDC_COVERAGE_CAPTION);
  b.Combo(IDC_COVERAGE, 180, 224, 80, 100, CBS_DROPDOWNLIST);
  OkButton(b, "OK", 166, 316, 50, 14);
  b.PushButton(IDC_CANCEL, "Cancel", 222, 316, 50, 14);
}

// Moves the checks and texts in both directions. The drop-down selections for link type, actuator
// and qualifier are not exchanged; they are read from and written to the combos directly.
void CServiceLinkingDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, IDC_CONTINUATION, m_nContinuation);
  platform::DDX_Check(dx, IDC_OTHER_ENSEMBLE, m_nOtherEnsemble);
  platform::DDX_Check(dx, IDC_ID_LIST_PRESENT, m_nIdListFlag);
  platform::DDX_Check(dx, IDC_DATA_SERVICES, m_nDataCheck);
  platform::DDX_Check(dx, IDC_SHORTHAND, m_nShorthand);
  // the number shows as it is (no line is chosen for it): an empty one stays empty
  if (dx.SaveAndValidate()) {
    platform::DDX_CBString(dx, IDC_LSN, m_strLsnText);
  } else if (auto* lsn = dynamic_cast<platform::ComboBox*>(dx.PrepareCtrl(IDC_LSN))) {
    // The text is written after the selection is cleared, so it is what remains in the field even
    // when it matches none of the lines.
    lsn->SetCurSel(-1);
    lsn->SetWindowText(m_strLsnText);
  }
  platform::DDX_CBString(dx, IDC_ECC, m_strEcc);
  platform::DDX_Text(dx, IDC_REFERENCE, m_strReference);
}

std::vector<QWidget*> CServiceLinkingDlg::ServerModeAllowed() { return {GetDlgItem(IDC_ID_LIST)}; }

// Null without a document or without data lists. Callers must test the result; the entry controls
// then stay unfilled and nothing can be inserted.
const CDataLists* CServiceLinkingDlg::Lists() const {
  INeloDocument* doc = Document();
  return doc ? doc->CodingContext().GetDataLists() : nullptr;
}

bool CServiceLinkingDlg::OeForced() const {
  INeloDocument* doc = Document();
  return doc && (doc->GetForceOeMask() & kForceOeBit) != 0;
}

platform::ListBox* CServiceLinkingDlg::IdList() { return GetDlgItemAs<platform::ListBox>(IDC_ID_LIST); }
platform::ComboBox* CServiceLinkingDlg::Combo(int id) { return GetDlgItemAs<platform::ComboBox>(id); }

void CServiceLinkingDlg::ShowControl(int id, bool show) {
  if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

// Wraps the entry controls in ports and points both selectors at them. The selectors hold plain
// pointers to the ports and to m_strEcc and m_strReference, so replacing a port requires filling
// the selectors again, as done here. It has to run before the first SetupEntryControls or
// ShowIdText.
void CServiceLinkingDlg::MakePorts() {
  m_entryPort = std::make_unique<CComboPort>(Combo(IDC_ENTRY));
  m_eccPort = std::make_unique<CComboPort>(Combo(IDC_ECC));
  m_countryPort = std::make_unique<CComboPort>(Combo(IDC_COUNTRY));
  m_coveragePort = std::make_unique<CComboPort>(Combo(IDC_COVERAGE));
  m_eccCaptionPort = std::make_unique<CControlPort>(GetDlgItem(IDC_ECC_CAPTION));
  m_referencePort = std::make_unique<CControlPort>(GetDlgItem(IDC_REFERENCE));
  m_caption16Port = std::make_unique<CControlPort>(GetDlgItem(IDC_REF16_CAPTION));
  m_caption32Port = std::make_unique<CControlPort>(GetDlgItem(IDC_REF32_CAPTION));
  m_dataCheckPort = std::make_unique<CCheckPort>(GetDlgItemAs<QCheckBox>(IDC_DATA_SERVICES));

  m_serviceSelector = ServiceSelector{};
  m_serviceSelector.serviceCombo = m_entryPort.get();
  m_serviceSelector.eccCombo = m_eccPort.get();
  m_serviceSelector.eccText = &m_strEcc;
  m_serviceSelector.eccCaption = m_eccCaptionPort.get();
  m_serviceSelector.countryCombo = m_countryPort.get();
  m_serviceSelector.referenceEdit = m_referencePort.get();
  m_serviceSelector.referenceText = &m_strReference;
  m_serviceSelector.caption16 = m_caption16Port.get();
  m_serviceSelector.caption32 = m_caption32Port.get();
  m_serviceSelector.longSIdCheck = m_dataCheckPort.get();

  // Uses the same entry, country and reference controls as the service selector. Only one of the
  // two selectors is in use for a given kind of id, so they do not compete for them.
  m_rdsPiSelector = RdsPiSelector{};
  m_rdsPiSelector.piCombo = m_entryPort.get();
  m_rdsPiSelector.countryCombo = m_countryPort.get();
  m_rdsPiSelector.referenceEdit = m_referencePort.get();
  m_rdsPiSelector.referenceText = &m_strReference;
  m_rdsPiSelector.coverageAreaCombo = m_coveragePort.get();
}

// The qualifier combo is editable and may have no selection, which counts as 0. Methods that build
// or take apart ids call this first, so that the width they assume matches what is on the screen.
void CServiceLinkingDlg::RereadKind() {
  const platform::ComboBox* idlq = Combo(IDC_IDLQ);
  const int q = idlq ? idlq->GetCurSel() : -1;
  m_nIdLq = q >= 0 && q <= 2 ? q : 0;
  const platform::ComboBox* ils = Combo(IDC_ILS);
  m_nIls = ils && ils->GetCurSel() == 1 ? 1 : 0;
}

// The number last decoded, not the text being typed. Blank or unreadable text gives 0, which
// stands for no number and is shown as an empty field.
long CServiceLinkingDlg::StoredLsn() const {
  if (IsBlank(m_strLsn)) return 0;
  return static_cast<long>(ScanHex(m_strLsn).value_or(0));
}

// Rebuilds the number combo for one link type and brings the two link combos in line with it. A
// number above fff or a flag outside 0..1 leaves everything as it is.
void CServiceLinkingDlg::FillLinkageSetNumbers(long lsn, int ils, int sh, int oe) {
  if (lsn < 0 || lsn > 0xFFF || ils < 0 || ils > 1 || sh < 0 || sh > 1) return;
  // The list entries use a type of their own: international hard 0, international soft 1, national
  // hard 2, national soft 3. So ils 0 with sh 1 offers only the entries of type 2.
  const int linkType = ils ? (sh ? 0 : 1) : (sh ? 2 : 3);
  platform::ComboBox* combo = Combo(IDC_LSN);
  if (!combo) return;
  combo->ResetContent();
  combo->SetWindowText("");
  // For another ensemble no known numbers are offered; the field can still be typed into.
  if (!oe) {
    if (INeloDocument* doc = Document()) {
      if (const CDataLists* lists = doc->CodingContext().GetDataLists())
        for (const CLinkageSetEntry& e : lists->LinkageSets())
          if (e.GetLinkType() == linkType) combo->AddString(Format("%03x", e.GetLsn()));
    }
  }
  // Number 0 becomes an empty text, while 1a becomes "01a". The field is set as well as the
  // control, because the next UpdateData(false) writes it over the combo text.
  m_strLsnText = lsn == 0 ? std::string() : Format("%03x", static_cast<unsigned>(lsn));
  combo->SetWindowText(m_strLsnText);
  if (platform::ComboBox* c = Combo(IDC_ILS)) c->SetCurSel(ils);
  if (platform::ComboBox* c = Combo(IDC_SOFT_HARD)) c->SetCurSel(sh);
}

// Hides the whole entry area, then shows and fills the controls of the current kind. The order of
// the tests matters: P/D outranks the qualifier, which only applies to programme services. For
// another ensemble the entry combo and its caption stay hidden, so the parts are typed by hand.
void CServiceLinkingDlg::SetupEntryControls() {
  RereadKind();
  // Hiding everything first means each branch has to name only what it shows, and nothing remains
  // from the kind before.
  for (int id : kEntryControls) ShowControl(id, false);
  const CDataLists* lists = Lists();
  const bool oe = m_nOtherEnsemble != 0;
  if (m_nPd) {
    for (int id : {IDC_ECC, IDC_ECC_CAPTION, IDC_COUNTRY, IDC_REFERENCE, IDC_GROUP_SERVICE, IDC_COUNTRY_CAPTION,
                   IDC_REF32_CAPTION})
      ShowControl(id, true);
    if (lists) {
      if (oe) {
        lists->FillServiceCombo(kServiceTyped, 1, 1, &m_serviceSelector);
      } else {
        lists->FillServiceCombo(kServiceTyped | kServiceConf32 | kServiceLocal32 | kServiceOe32, 1, 0,
                                &m_serviceSelector);
      }
    }
    if (!oe) {
      ShowControl(IDC_ENTRY, true);
      ShowControl(IDC_CAPTION_SERVICE, true);
    }
    // A data service id always shows the ECC, so the ILS step at the end, which adds an ECC in
    // front of a programme id, must not run.
    return;
  }
  switch (m_nIdLq) {
    case 0:
    default:
      for (int id : {IDC_COUNTRY, IDC_REFERENCE, IDC_GROUP_SERVICE, IDC_COUNTRY_CAPTION, IDC_REF16_CAPTION})
        ShowControl(id, true);
      if (lists) {
        if (oe)
          lists->FillServiceCombo(kServiceTyped, 0, 1, &m_serviceSelector);
        else
          lists->FillServiceCombo(kServiceTyped | kServiceConf16 | kServiceLocal16 | kServiceOe16, 0, 0,
                                  &m_serviceSelector);
      }
      if (!oe) {
        ShowControl(IDC_ENTRY, true);
        ShowControl(IDC_CAPTION_SERVICE, true);
      }
      break;
    case 1:
      for (int id : {IDC_COUNTRY, IDC_REFERENCE, IDC_COUNTRY_CAPTION, IDC_COVERAGE, IDC_GROUP_RDS_PI,
                     IDC_PROG_REF_CAPTION, IDC_COVERAGE_CAPTION})
        ShowControl(id, true);
      // For another ensemble no source of PI codes is passed, so none is requested for the hidden
      // entry combo.
      if (lists) lists->FillRdsPiCombo(oe ? 0 : kRdsPiLocal | kRdsPiOe, &m_rdsPiSelector, -1);
      if (!oe) {
        ShowControl(IDC_ENTRY, true);
        ShowControl(IDC_CAPTION_RDS_PI, true);
      }
      break;
    case 2: {
      for (int id : {IDC_REFERENCE, IDC_GROUP_DUMMY, IDC_DUMMY_CAPTION}) ShowControl(id, true);
      platform::ComboBox* entry = Combo(IDC_ENTRY);
      if (entry) {
        entry->ResetContent();
        entry->AddString(kDummyIdNotDefinedLine);
      }
      if (!oe) {
        ShowControl(IDC_ENTRY, true);
        ShowControl(IDC_CAPTION_DUMMY_LIST, true);
        if (entry && lists) {
          for (const CDummyIdList* list : {&lists->LocalDummyIds(), &lists->OeDummyIds()})
            for (const CDummyIdEntry& e : *list) {
              const std::string name = e.GetName();
              // Each line begins with the id in four hex digits, because ShowIdText finds a line
              // by reading the number at its start. Id 18 gives "0012 <>" when it has no name.
              entry->AddString(IsBlank(name) ? Format("%04x <>", e.GetId())
                                             : Format("%04x <\"%s\">", e.GetId(), name.c_str()));
            }
        }
        if (entry) entry->SetCurSel(0);
        m_strReference.clear();
      }
      break;
    }
  }
  // An international programme id carries its ECC in front, whatever the qualifier, so the ECC
  // controls are added to those of the kind.
  if (m_nIls) {
    ShowControl(IDC_ECC, true);
    ShowControl(IDC_ECC_CAPTION, true);
    if (lists) lists->FillEccCombo(m_eccPort.get(), &m_strEcc, -1);
  }
}

// Shows or hides everything that depends on the id list check. The qualifier and shorthand
// controls need P/D 0 in addition. Ids already in the list box are kept while it is hidden.
void CServiceLinkingDlg::ShowIdListPart() {
  // The check is read back here, so a caller that has changed fields must call UpdateData(false)
  // first or lose those changes.
  UpdateData(true);
  const bool present = m_nIdListFlag != 0;
  for (int id : {IDC_ID_GROUP, IDC_ID_LIST, IDC_INSERT, IDC_DELETE}) ShowControl(id, present);
  const bool programme = present && !m_nPd;
  for (int id : {IDC_IDLQ, IDC_IDLQ_CAPTION, IDC_SHORTHAND}) ShowControl(id, programme);
  if (present)
    SetupEntryControls();
  else
    for (int id : kEntryControls) ShowControl(id, false);
  UpdateData(false);
}

// Runs the opposite way to OnInsert. The kind must be up to date (RereadKind), since the same
// digits split differently by kind. The texts are only changed in the fields; the caller's
// UpdateData(false) shows them.
void CServiceLinkingDlg::ShowIdText(const std::string& input, bool fromEntryCombo) {
  const CDataLists* lists = Lists();
  if (!lists) return;
  std::string text = input;
  TrimLeadingBlanks(text);
  if (m_nPd) {
    // A data service id is taken as one number of eight digits with its ECC inside, so nothing is
    // split off.
    if (const auto sid = LeadingHex(text, 8)) lists->SelectServiceEcc(*sid, &m_serviceSelector);
    return;
  }
  // With ILS a list line starts with two ECC digits: "e1d210" gives ECC e1 and leaves d210 for the
  // qualifier's own reading. Lines of the entry combo have no such prefix and must not lose their
  // first two digits.
  if (m_nIls && !fromEntryCombo) {
    const auto ecc = LeadingHex(text, 2);
    if (ecc) lists->FillEccCombo(m_eccPort.get(), &m_strEcc, static_cast<int>(*ecc));
    text = text.size() > 2 ? text.substr(2) : std::string();
  }
  switch (m_nIdLq) {
    case 0:
    default:
      if (const auto sid = LeadingHex(text, 4)) lists->SelectServiceEcc(*sid, &m_serviceSelector);
      break;
    case 1:
      SelectRdsPiText(text, &m_rdsPiSelector);
      break;
    case 2: {
      platform::ComboBox* entry = Combo(IDC_ENTRY);
      const auto id = LeadingHex(text, 4);
      int line = -1;
      if (entry && id) {
        for (int i = 0; i < entry->GetCount(); ++i) {
          const auto lead = LeadingHex(entry->GetLBText(i));
          if (lead && *lead == *id) {
            line = i;
            break;
          }
        }
      }
      if (entry) entry->SetCurSel(line >= 0 ? line : 0);
      // An id with a line shows its four digits. A national id from the list without a line is
      // shown too, with the combo on the placeholder.
      if (line >= 0)
        m_strReference = Format("%04x", *id);
      else if (!fromEntryCombo && !m_nIls && id)
        m_strReference = Format("%04x", *id);
      else
        m_strReference.clear();
      break;
    }
  }
}

// Without a selection only the kind is read again and the entry controls keep their contents.
void CServiceLinkingDlg::ShowSelectedId() {
  UpdateData(true);
  RereadKind();
  platform::ListBox* list = IdList();
  if (list && list->GetCurSel() >= 0) ShowIdText(list->GetText(list->GetCurSel()), false);
  UpdateData(false);
}

// Relies on the fields set by ResetFields or DecodeFig. The combos must be set before the id list
// part is shown, because SetupEntryControls reads the kind back from them, and the ports must
// exist by then.
void CServiceLinkingDlg::InitFigDialog() {
  // 1. the check takes P/D; the selector blocks name the entry controls
  m_nDataCheck = m_nPd;
  MakePorts();
  // 2. an exempted FIG 0/6 is an other-ensemble one
  if (OeForced()) m_nOtherEnsemble = 1;
  // 3. the qualifier and the actuator
  if (platform::ComboBox* c = Combo(IDC_IDLQ)) c->SetCurSel(m_nIdLq);
  if (platform::ComboBox* c = Combo(IDC_LINKAGE_ACTUATOR)) c->SetCurSel(m_nLa);
  // 4. the linkage set numbers of the link type
  FillLinkageSetNumbers(StoredLsn(), m_nIls, m_nSh, m_nOtherEnsemble);
  // 5. the stored ids, none selected
  platform::ListBox* list = IdList();
  if (list) {
    list->ResetContent();
    if (m_nIdListFlag)
      for (int i = 0; i < m_nIds && i < static_cast<int>(m_ids.size()); ++i) list->AddString(m_ids[static_cast<size_t>(i)]);
    list->SetCurSel(-1);
  }
  // 6. the values, the id list part, the first id shown
  UpdateData(false);
  // Comes after UpdateData(false) because it starts by reading the controls; the other way round,
  // the unset checks would overwrite the decoded flags.
  ShowIdListPart();
  if (list && list->GetCount() > 0) list->SetCurSel(0);
  ShowSelectedId();
}

// OE changes where numbers and entries come from but not the width of an id, so the list keeps its
// lines and only loses its selection.
void CServiceLinkingDlg::OnOtherEnsemble() {
  UpdateData(true);
  // With OE forced, clearing the check has no effect: the field goes back to 1, and
  // UpdateData(false) sets the check again before ShowIdListPart reads it.
  if (OeForced()) m_nOtherEnsemble = 1;
  FillLinkageSetNumbers(StoredLsn(), m_nIls, m_nSh, m_nOtherEnsemble);
  if (platform::ListBox* list = IdList()) list->SetCurSel(-1);
  UpdateData(false);
  ShowIdListPart();
}

// Clears the list box, from which EncodeFig takes the ids, together with the stored texts and
// their count.
void CServiceLinkingDlg::EmptyIdList() {
  if (platform::ListBox* list = IdList()) list->ResetContent();
  m_nIds = 0;
  m_ids.clear();
}

// P/D, ILS and the qualifier give every id of the list its width: when one of them changes
// the list is emptied, also while it is hidden, so that OK never codes ids of the old width.
void CServiceLinkingDlg::OnDataServices() {
  UpdateData(true);
  const int pd = m_nDataCheck ? 1 : 0;
  platform::ListBox* list = IdList();
  // Compares with the old m_nPd, so it has to stand before the assignment. The message appears
  // only when ids are about to be lost, and it offers no way back.
  if (list && list->GetCount() > 0 && pd != m_nPd) platform::AfxMessageBox(kProgrammeOrDataText);
  // Must be set before SetupEntryControls, which chooses between 16-bit and 32-bit services by it.
  m_nPd = pd;
  EmptyIdList();
  if (m_nIdListFlag) {
    for (int id : {IDC_IDLQ, IDC_IDLQ_CAPTION, IDC_SHORTHAND}) ShowControl(id, !m_nPd);
    SetupEntryControls();
  }
  UpdateData(false);
}

// International ids are two digits longer than national ones, hence the emptied list. The number
// combo is refilled because ILS is also part of the link type, and it returns to the stored
// number.
void CServiceLinkingDlg::OnIlsChanged() {
  UpdateData(true);
  const platform::ComboBox* ils = Combo(IDC_ILS);
  m_nIls = ils && ils->GetCurSel() == 1 ? 1 : 0;
  FillLinkageSetNumbers(StoredLsn(), m_nIls, m_nSh, m_nOtherEnsemble);
  EmptyIdList();
  if (m_nIdListFlag) SetupEntryControls();
  UpdateData(false);
}

// Soft or hard affects the link type but not the ids, so unlike OnIlsChanged this leaves the id
// list alone.
void CServiceLinkingDlg::OnSoftHardChanged() {
  UpdateData(true);
  const platform::ComboBox* sh = Combo(IDC_SOFT_HARD);
  m_nSh = sh && sh->GetCurSel() == 1 ? 1 : 0;
  const platform::ComboBox* ils = Combo(IDC_ILS);
  m_nIls = ils && ils->GetCurSel() == 1 ? 1 : 0;
  FillLinkageSetNumbers(StoredLsn(), m_nIls, m_nSh, m_nOtherEnsemble);
  UpdateData(false);
}

// SetupEntryControls reads the new qualifier itself. The control is visible only while the id list
// is present, so there is no test of the flag here.
void CServiceLinkingDlg::OnIdLqChanged() {
  UpdateData(true);
  EmptyIdList();
  SetupEntryControls();
  UpdateData(false);
}

// Builds one id text from the entry controls and appends it. Each check returns before the list is
// touched, so a rejected value adds nothing. The parts are joined in the order in which ShowIdText
// takes them apart: the ECC if ILS is set, then four digits.
void CServiceLinkingDlg::OnInsert() {
  UpdateData(true);
  RereadKind();
  platform::ListBox* list = IdList();
  const CDataLists* lists = Lists();
  if (!list || !lists) return;
  // The limits amount to the same 24 bytes for each width: 6 ids of 4 bytes, 8 of 3 bytes (ECC
  // plus 16 bits) or 12 of 2 bytes.
  const int limit = m_nPd ? 6 : (m_nIls ? 8 : 12);
  if (list->GetCount() >= limit) {
    platform::AfxMessageBox(Format(kOnlyIdsAllowedText, limit));
    return;
  }
  std::string text;
  if (m_nPd) {
    unsigned long sid = 0;
    int longSId = 0, configuration = 0;
    if (m_countryPort->GetCurSel() < 0) return;  // no country chosen: nothing to build
    lists->ReadServiceId(&m_serviceSelector, sid, longSId, configuration);
    text = Format("%08lx", sid);
  } else {
    if (m_nIls) {
      const auto ecc = ScanHex(m_strEcc);
      if (!ecc) {
        ReportValueError(kNumberIllegal, "Extend. Country Code");
        return;
      }
      if (*ecc > 255) {
        ReportValueError(kNumberTooHigh, "Extend. Country Code");
        return;
      }
      // Two digits with a leading zero, since ShowIdText cuts off exactly two: ECC 5 must become
      // "05".
      text = Format("%02x", *ecc);
    }
    switch (m_nIdLq) {
      case 0:
      default: {
        unsigned long sid = 0;
        int longSId = 0, configuration = 0;
        if (m_countryPort->GetCurSel() < 0) return;
        lists->ReadServiceId(&m_serviceSelector, sid, longSId, configuration);
        // The format gives at least four digits but does not cut longer numbers, so a value above
        // ffff would break the fixed width of the list.
        if (sid >= 0x10000) {
          ReportValueError(kNumberTooHigh, "Service Id");
          return;
        }
        text += Format("%04lx", sid);
        break;
      }
      case 1: {
        int country = 0, area = 0, reference = 0;
        // A non-zero result means the parts gave no PI code, and nothing is added.
        if (ReadRdsPi(&m_rdsPiSelector, country, area, reference) != 0) return;
        if (country >= 16) {
          ReportValueError(kNumberTooHigh, "CountryId");
          return;
        }
        if (area >= 16) {
          ReportValueError(kNumberTooHigh, "Coverage-area Code");
          return;
        }
        if (reference >= 256) {
          ReportValueError(kNumberTooHigh, "Programm Reference");
          return;
        }
        // One digit each for country and area and two for the reference: 13, 3 and 16 give "d310".
        // The range checks above keep each part within its digits.
        text += Format("%01x%01x%02x", country, area, reference);
        break;
      }
      case 2: {
        const auto id = ScanHex(m_strReference);
        if (!id) {
          ReportValueError(kNumberIllegal, "Dummy Code");
          return;
        }
        if (*id >= 0x10000) {
          ReportValueError(kNumberTooHigh, "Dummy Code");
          return;
        }
        text += Format("%04x", *id);
        break;
      }
    }
  }
  list->AddString(text);
  if (m_nIds < 0) m_nIds = 0;
  // Texts beyond the count may be left over, as ResetFields clears only the count. They are cut
  // off first so that the new id lands at position m_nIds.
  m_ids.resize(static_cast<size_t>(m_nIds));
  m_ids.push_back(text);
  ++m_nIds;
  UpdateData(false);
}

// Takes the line out of the list box, which is where EncodeFig gets the ids. Without a selection
// nothing happens.
void CServiceLinkingDlg::OnDelete() {
  UpdateData(true);
  platform::ListBox* list = IdList();
  if (list && list->GetCurSel() >= 0) list->DeleteString(list->GetCurSel());
  UpdateData(false);
}

// Spreads the chosen entry over the part controls. The flag true tells ShowIdText that the line
// carries no ECC prefix.
void CServiceLinkingDlg::OnEntryChanged() {
  UpdateData(true);
  RereadKind();
  platform::ComboBox* entry = Combo(IDC_ENTRY);
  if (entry && entry->GetCurSel() >= 0) ShowIdText(entry->GetLBText(entry->GetCurSel()), true);
  UpdateData(false);
}

void CServiceLinkingDlg::OnEccChanged() {
  UpdateData(true);
  // A different ECC no longer belongs to the chosen entry, so the entry goes back to its first
  // line.
  if (platform::ComboBox* entry = Combo(IDC_ENTRY)) entry->SetCurSel(0);
  // The ECC is taken from the chosen line, replacing the text that UpdateData(true) read, and the
  // countries are offered for that ECC. Unreadable text counts as 0.
  if (platform::ComboBox* ecc = Combo(IDC_ECC); ecc && ecc->GetCurSel() >= 0) {
    m_strEcc = ecc->GetLBText(ecc->GetCurSel());
    if (const CDataLists* lists = Lists())
      lists->FillCountryCombo(m_countryPort.get(), static_cast<int>(ScanHex(m_strEcc).value_or(0)), -1);
  }
  UpdateData(false);
}

void CServiceLinkingDlg::OnEntryPartChanged() {
  UpdateData(true);
  if (platform::ComboBox* entry = Combo(IDC_ENTRY)) entry->SetCurSel(0);
  UpdateData(false);
}

// Checks and the number text come from the fields, so the controls must have been read by
// UpdateData(true) before. Combo selections and ids are taken from the controls at this moment.
// Checking and coding the values is left to the coder.
CFigList* CServiceLinkingDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CServiceLinkingCoder coder(doc ? &doc->CodingContext() : nullptr);
  CServiceLinkingValues v;
  v.m_pItem = m_pItem;
  v.m_bContinuation = m_nContinuation != 0;
  v.m_bOtherEnsemble = m_nOtherEnsemble != 0;
  v.m_bDataServices = m_nPd != 0;  // the check shows it: both change together
  v.m_bIdListPresent = m_nIdListFlag != 0;
  // A missing combo gives 0 and an empty selection gives -1; the comparisons below turn both into
  // 0.
  auto sel = [this](int id) {
    const platform::ComboBox* c = Combo(id);
    return c ? c->GetCurSel() : 0;
  };
  v.m_nLaSel = sel(IDC_LINKAGE_ACTUATOR) == 1 ? 1 : 0;
  v.m_nShSel = sel(IDC_SOFT_HARD) == 1 ? 1 : 0;
  v.m_nIlsSel = sel(IDC_ILS) == 1 ? 1 : 0;
  const int q = sel(IDC_IDLQ);
  v.m_nIdLqSel = q >= 0 && q <= 2 ? q : 0;
  v.m_bShorthandCheck = m_nShorthand != 0;
  v.m_strLsn = m_strLsnText;
  if (platform::ListBox* list = IdList()) v.m_idLines = list->Lines();
  return coder.Encode(v);
}

// A failed decode or a missing item returns before any field is written, so the previous values
// remain.
int CServiceLinkingDlg::DecodeFig() {
  CServiceLinkingCoder coder(nullptr);
  CServiceLinkingValues v;
  const int result = coder.Decode(m_pItem, v);
  if (result != 0 || !m_pItem) return result;
  m_nContinuation = v.m_bContinuation ? 1 : 0;
  m_nOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
  m_nPd = v.m_bDataServices ? 1 : 0;
  m_nIdListFlag = v.m_bIdListPresent ? 1 : 0;
  m_nLa = v.m_bLa ? 1 : 0;
  m_nSh = v.m_bSh ? 1 : 0;
  m_nIls = v.m_bIls ? 1 : 0;
  m_strLsn = v.m_strLsn;
  m_nShorthand = v.m_bShd ? 1 : 0;
  m_nIdLq = v.m_nIdLq;
  // Count and texts are set together, as InitFigDialog lists only the first m_nIds texts. The data
  // services check is not set here; InitFigDialog derives it from m_nPd.
  m_ids = v.m_decodedIds;
  m_nIds = static_cast<int>(m_ids.size());
  return 0;
}

}  // namespace vyd::figencoding
