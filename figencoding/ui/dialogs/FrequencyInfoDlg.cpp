/*
 * Edits FIG 0/21, the frequency information, by way of one hex string, m_strRecord. DecodeFig
 * fetches the record, InitFigDialog and ShowFrequencyRecord spread it over the controls, and
 * BuildFrequencyRecord packs the controls into it again before OnOK lets the base class go on. The
 * line chosen in the range and modulation combo steers nearly everything: which id controls show,
 * how a typed frequency is checked, and how many bits an entry takes. OnRmChange therefore has to
 * run before an id or a frequency is shown. The ensemble and RDS PI selectors share the same
 * controls and point into ports and members of the dialog.
 */
#include "figencoding/ui/dialogs/FrequencyInfoDlg.h"

#include <QAbstractButton>

#include <cmath>
#include <cstdlib>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/TextHelpers.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/FrequencyTiiCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/ServiceLinkingDlg.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {

constexpr int kKey = 21;
// The bit number is the same 21 as the FIG's key; OeForced tests it in the document's mask.
constexpr uint32_t kForceOeBit = 1u << 21;

platform::DialogTemplate Template160() { return {160, "Nelo: Frequency Information (0/21)", 360, 287}; }

using D = CFrequencyInfoDlg;

// The id controls of the three kinds, hidden before a kind shows its own.
constexpr int kIdControls[] = {D::IDC_GROUP_ENSEMBLE,      D::IDC_GROUP_RDS_PI,         D::IDC_GROUP_DUMMY,
                               D::IDC_CAPTION_ENSEMBLE,    D::IDC_CAPTION_RDS_PI,       D::IDC_CAPTION_DUMMY,
                               D::IDC_ID_LIST,             D::IDC_COUNTRY_CAPTION,      D::IDC_COUNTRY,
                               D::IDC_COVERAGE_CAPTION,    D::IDC_COVERAGE,             D::IDC_ENSEMBLE_REF_CAPTION,
                               D::IDC_PROGRAMME_REF_CAPTION, D::IDC_DUMMY_ID_CAPTION,  D::IDC_CONTROL_FIELD_CAPTION,
                               D::IDC_CONTROL_FIELD};

// The next field's start bit after a field of `length` bits that began at `bit`.
int NextBit(int bit, int length) { return ((bit - length) % 8 + 8) % 8; }

// Takes a copy, so the caller's string keeps its blanks.
std::string TrimmedLeft(std::string text) {
  TrimLeadingBlanks(text);
  return text;
}

// The id list's chosen line as an id text: its first four characters after leading blanks,
// empty when they do not read as hex.
std::string ChosenIdText(const IComboPort* combo) {
  // A list line such as "00a1 <...>" gives "00a1"; the cut to four characters drops the name
  // behind the id. A missing port gives empty text.
  std::string text = combo ? TrimmedLeft(SelectedLineText(*combo)) : std::string();
  if (text.size() > 4) text.resize(4);
  if (!ScanHex(text)) text.clear();
  return text;
}

}  // namespace

CFrequencyInfoDlg::CFrequencyInfoDlg() : CFigDialog(nullptr, kKey, Template160()) { MapHandlers(); }

CFrequencyInfoDlg::CFrequencyInfoDlg(CNeloView* view) : CFigDialog(view, kKey, Template160()) {
  MapHandlers();
  ResetFields();
}

// Runs while the ports and the string they serve are still alive, since members are destroyed
// after the destructor's body.
CFrequencyInfoDlg::~CFrequencyInfoDlg() { DestroyControls(); }

// An empty record is what marks a new FIG for InitFigDialog, so it has to be cleared together with
// the key fields.
void CFrequencyInfoDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_strRecord.clear();
  m_bOtherEnsemble = 0;
  m_strRegionLower.clear();
  m_strRegionUpper.clear();
}

// The three controls that make up an id share OnIdPartChange. The handlers can be called before
// InitFigDialog has made the ports, which is why they test for them.
void CFrequencyInfoDlg::MapHandlers() {
  MapCommand(IDC_OK, [this] { OnOK(); });
  MapCommand(IDC_CANCEL, [this] { OnCancel(); });
  MapNotify(IDC_RM, platform::CBN_SELCHANGE, [this] { OnRmChange(); });
  MapCommand(IDC_OTHER_ENSEMBLE, [this] { OnOtherEnsemble(); });
  MapNotify(IDC_ID_LIST, platform::CBN_SELCHANGE, [this] { OnIdListChange(); });
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnIdPartChange(); });
  MapNotify(IDC_COVERAGE, platform::CBN_SELCHANGE, [this] { OnIdPartChange(); });
  MapNotify(IDC_ID, platform::EN_CHANGE, [this] { OnIdPartChange(); });
  MapCommand(IDC_INSERT, [this] { OnInsert(); });
  MapCommand(IDC_DELETE, [this] { OnDelete(); });
  MapNotify(IDC_FREQUENCY_LIST, platform::LBN_SELCHANGE, [this] { OnFrequencySelchange(); });
}

// The controls of the three id kinds lie on top of each other, as do the two captions of the
// continuity box. Only one set may be visible at a time; the loop at the end leaves the ensemble
// set showing.
void CFrequencyInfoDlg::CreateControls(platform::DialogBuilder& b) {
  using platform::CBS_DROPDOWNLIST;
  using platform::CBS_SORT;
  using platform::SS_LEFT;
  b.CheckBox(IDC_OTHER_ENSEMBLE, "Other Ensemble", 10, 6, 80, 10, platform::WS_TABSTOP);
  b.GroupBox("Key Parameters", 5, 18, 350, 134);
  b.GroupBox("Region Id", 10, 28, 150, 44, 1172);
  b.Text("Region Id Upper Part (0..1f)", 15, 40, 100, 8, SS_LEFT, 1175);
  b.Edit(IDC_REGION_UPPER, 125, 38, 25, 12);
  b.Text("Region Id Lower Part (0..3f)", 15, 56, 100, 8, SS_LEFT, 1176);
  b.Edit(IDC_REGION_LOWER, 125, 54, 25, 12);
  b.Text("Range and Modulation", 10, 82, 80, 8, SS_LEFT, 1183);
  // The line numbers follow from sorting by the leading digit: 0 and 1 are DAB, 2 and 3 FM, 4 is
  // AM with 9 kHz steps, 5 is AM with 5 kHz steps. KindOf, OnInsert and both record methods count
  // on this order, so a new line would shift them.
  b.Combo(IDC_RM, 10, 92, 150, 100, CBS_DROPDOWNLIST | CBS_SORT,
          {"0 /DAB, no Local Window", "1 /DAB, Local Window", "8 /FM, with RDS", "9 /FM,without RDS",
           "A /AM MW, LW, 9kHz Steps", "C /AM MW, SW, 5kHz Steps"});
  b.CheckBox(IDC_CONTINUITY, "", 10, 114, 10, 10, platform::WS_TABSTOP);
  b.Text("Continuous Output possible", 24, 115, 130, 8, SS_LEFT, IDC_CONTINUOUS_CAPTION);
  b.Text("Compensating Time Delay (AM/FM)", 24, 115, 130, 8, SS_LEFT, IDC_TIME_DELAY_CAPTION);
  b.GroupBox("Ensemble Id", 168, 28, 182, 118, IDC_GROUP_ENSEMBLE);
  b.GroupBox("RDS PI-Code", 168, 28, 182, 118, IDC_GROUP_RDS_PI);
  b.GroupBox("Dummy Codes", 168, 28, 182, 118, IDC_GROUP_DUMMY);
  b.Text("Ensemble", 175, 42, 60, 8, SS_LEFT, IDC_CAPTION_ENSEMBLE);
  b.Text("RDS PI", 175, 42, 60, 8, SS_LEFT, IDC_CAPTION_RDS_PI);
  b.Text("Dummy Id list", 175, 42, 60, 8, SS_LEFT, IDC_CAPTION_DUMMY);
  b.Combo(IDC_ID_LIST, 240, 40, 104, 100, CBS_DROPDOWNLIST);
  b.Text("Country Id", 175, 62, 60, 8, SS_LEFT, IDC_COUNTRY_CAPTION);
  b.Combo(IDC_COUNTRY, 240, 60, 104, 100, CBS_DROPDOWNLIST);
  b.Text("Coverage-area Code", 175, 82, 64, 8, SS_LEFT, IDC_COVERAGE_CAPTION);
  platform::ComboBox* coverage = b.Combo(IDC_COVERAGE, 240, 80, 104, 100, CBS_DROPDOWNLIST);
  for (const char* line : kCoverageAreaLines) coverage->AddString(line);
  b.Text("Ensemble Ref. (0...fff)", 175, 102, 64, 8, SS_LEFT, IDC_ENSEMBLE_REF_CAPTION);
  b.Text("Programm Ref. (0 ...ff)", 175, 102, 64, 8, SS_LEFT, IDC_PROGRAMME_REF_CAPTION);
  b.Text("Dummy Id (0..ffff)", 175, 102, 64, 8, SS_LEFT, IDC_DUMMY_ID_CAPTION);
  b.Edit(IDC_ID, 240, 100, 40, 12);
  b.GroupBox("Frequency List", 5, 156, 350, 106, 1194);
  b.Text("Control Field", 10, 170, 60, 8, SS_LEFT, IDC_CONTROL_FIELD_CAPTION);
  // Sorted as well, so line number and control field digit are equal from 0 to 9. OnInsert writes
  // the line number as the digit and OnFrequencySelchange turns the digit back into a line.
  b.Combo(IDC_CONTROL_FIELD, 70, 168, 200, 100, CBS_DROPDOWNLIST | CBS_SORT,
          {"0 / Adjacent Area, no transmission mode signaled", "1 / No Adjacent Area, no transm. mode signaled",
           "2 / Adjacent Area,  transmission mode I", "3 / No Adjacent Area, transmission mode I",
           "4 / Adjacent Area,  transmission mode II", "5 / No Adjacent Area, transmission mode II",
           "6 / Adjacent Area,  transmission mode III ", "7 / No Adjacent Area, transmission mode III",
           "8 / Adjacent Area,  transmission mode IV", "9 / No Adjacent Area, transmission mode IV"});
  b.Edit(IDC_RANGE, 10, 186, 260, 12, platform::ES_AUTOHSCROLL | platform::ES_READONLY);
  b.Text("Enter Frequency:", 10, 206, 60, 8, SS_LEFT, 1199);
  b.Edit(IDC_FREQUENCY, 70, 204, 50, 12);
  b.PushButton(IDC_INSERT, "Insert", 130, 204, 40, 14);
  b.PushButton(IDC_DELETE, "Del", 130, 222, 40, 14);
  b.List(IDC_FREQUENCY_LIST, 276, 168, 74, 90, platform::LBS_NOTIFY);
  OkButton(b, "OK", 60, 268, 50, 14);
  b.PushButton(IDC_CANCEL, "Cancel", 250, 268, 50, 14);
  for (int id : {IDC_GROUP_RDS_PI, IDC_GROUP_DUMMY, IDC_CAPTION_RDS_PI, IDC_CAPTION_DUMMY, IDC_COVERAGE_CAPTION,
                 IDC_COVERAGE, IDC_PROGRAMME_REF_CAPTION, IDC_DUMMY_ID_CAPTION})
    if (QWidget* w = platform::FindControl(b.Dialog(), id)) w->hide();
}

// The id edit has no length limit here because its width depends on the kind: three digits for an
// ensemble, two for a programme reference, four for a dummy id. BuildFrequencyRecord cuts the text
// to that width. Seven characters are enough for 8388592, the largest frequency accepted.
void CFrequencyInfoDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, IDC_OTHER_ENSEMBLE, m_bOtherEnsemble);
  platform::DDX_Text(dx, IDC_REGION_LOWER, m_strRegionLower);
  platform::DDV_MaxChars(dx, m_strRegionLower, 2);
  platform::DDX_Text(dx, IDC_REGION_UPPER, m_strRegionUpper);
  platform::DDV_MaxChars(dx, m_strRegionUpper, 2);
  platform::DDX_Text(dx, IDC_ID, m_strIdText);
  platform::DDX_Text(dx, IDC_FREQUENCY, m_strFrequency);
  platform::DDV_MaxChars(dx, m_strFrequency, 7);
  platform::DDX_Text(dx, IDC_RANGE, m_strRange);
  platform::DDV_MaxChars(dx, m_strRange, 60);
}

std::vector<QWidget*> CFrequencyInfoDlg::ServerModeAllowed() { return {GetDlgItem(IDC_FREQUENCY_LIST)}; }

const CDataLists* CFrequencyInfoDlg::Lists() const {
  INeloDocument* doc = Document();
  return doc ? doc->CodingContext().GetDataLists() : nullptr;
}

// Tells whether the document exempts this FIG, in which case InitFigDialog and OnOtherEnsemble
// keep the other-ensemble flag set.
bool CFrequencyInfoDlg::OeForced() const {
  INeloDocument* doc = Document();
  return doc && (doc->GetForceOeMask() & kForceOeBit) != 0;
}

void CFrequencyInfoDlg::ShowControl(int id, bool show) {
  if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

int CFrequencyInfoDlg::RmLine() const {
  auto* rm = const_cast<CFrequencyInfoDlg*>(this)->GetDlgItemAs<platform::ComboBox>(IDC_RM);
  const int line = rm ? rm->GetCurSel() : 0;
  return line < 0 ? 0 : line;
}

CFrequencyInfoDlg::Kind CFrequencyInfoDlg::KindOf(int line) const {
  if (line <= 1) return Kind::Dab;
  return line == 2 ? Kind::FmRds : Kind::Dummy;
}

// For a stored FIG the key fields are locked. The continuity box, the control field and the
// frequency list are not among them and stay open for editing.
void CFrequencyInfoDlg::AfterCreate() { EnableKeyFields(m_pItem == nullptr); }

void CFrequencyInfoDlg::EnableKeyFields(bool enable) {
  for (int id : {IDC_OTHER_ENSEMBLE, IDC_REGION_UPPER, IDC_REGION_LOWER, IDC_RM, IDC_ID_LIST, IDC_COUNTRY, IDC_ID,
                 IDC_COVERAGE})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

void CFrequencyInfoDlg::FillDummyIdCombo() {
  auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_ID_LIST);
  if (!combo) return;
  combo->ResetContent();
  combo->AddString(kDummyIdNotDefinedLine);
  if (const CDataLists* lists = Lists()) {
    for (const CDummyIdEntry& e : m_bOtherEnsemble ? lists->OeDummyIds() : lists->LocalDummyIds()) {
      const std::string name = e.GetName();
      combo->AddString(IsBlank(name) ? Format("%04x <>", e.GetId()) : Format("%04x <\"%s\">", e.GetId(), name.c_str()));
    }
  }
  combo->SetCurSel(0);
  m_strIdText.clear();
}

void CFrequencyInfoDlg::SelectDummyIdText(const std::string& text) {
  auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_ID_LIST);
  if (!combo) return;
  const auto value = ScanHex(text);
  const uint32_t v = value.value_or(0);
  if (value) {
    combo->SetCurSel(0);
    m_strIdText.clear();
  }
  bool matched = false;
  for (int i = 0; i < combo->GetCount(); ++i) {
    const auto line = ScanHex(combo->GetLBText(i));
    // The loop does not stop at a match, so with equal ids the last line wins.
    if (line && *line == v) {
      combo->SetCurSel(i);
      matched = true;
    }
  }
  if (matched) {
    m_strIdText = Format("%04x", v);
  } else {
    combo->SetCurSel(0);
    m_strIdText.clear();
  }
}

// The one check box has two meanings: continuous output for DAB, and compensating time delay for
// AM and FM of the own ensemble.
void CFrequencyInfoDlg::ShowContinuityCaption(int line) {
  const Kind kind = KindOf(line);
  if (kind == Kind::Dab) {
    ShowControl(IDC_CONTINUITY, true);
    ShowControl(IDC_CONTINUOUS_CAPTION, true);
    ShowControl(IDC_TIME_DELAY_CAPTION, false);
  } else if (m_bOtherEnsemble) {
    // For AM and FM of another ensemble the box does not apply. It is unticked before it is
    // hidden, because BuildFrequencyRecord reads its state whether it can be seen or not.
    if (auto* check = GetDlgItemAs<QAbstractButton>(IDC_CONTINUITY)) check->setChecked(false);
    ShowControl(IDC_CONTINUITY, false);
    ShowControl(IDC_CONTINUOUS_CAPTION, false);
    ShowControl(IDC_TIME_DELAY_CAPTION, false);
  } else {
    ShowControl(IDC_CONTINUITY, true);
    ShowControl(IDC_TIME_DELAY_CAPTION, true);
    ShowControl(IDC_CONTINUOUS_CAPTION, false);
  }
}

// Refills the shared id combo for the kind of the line; the selectors must have been built. The
// other-ensemble flag picks between the local and the other-ensemble ids for PI codes and dummies,
// while for DAB it decides whether the list is shown at all.
void CFrequencyInfoDlg::FillIdList(int line) {
  const CDataLists* lists = Lists();
  switch (KindOf(line)) {
    case Kind::Dab:
      if (lists) lists->FillEnsembleCombo(&m_ensembleSelector, -1);
      ShowControl(IDC_ID_LIST, m_bOtherEnsemble != 0);
      ShowControl(IDC_CAPTION_ENSEMBLE, m_bOtherEnsemble != 0);
      break;
    case Kind::FmRds:
      if (lists) lists->FillRdsPiCombo(m_bOtherEnsemble ? kRdsPiOe : kRdsPiLocal, &m_rdsPiSelector, -1);
      break;
    case Kind::Dummy:
      FillDummyIdCombo();
      break;
  }
}

void CFrequencyInfoDlg::InitFigDialog() {
  // the handlers run below read the controls: they show the members first
  UpdateData(false);
  // 1. the selectors
  m_idListPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_ID_LIST));
  // The ports are replaced before the selectors below are assigned, since those take plain
  // pointers to them. Both selectors use the same list, country and id ports; only the PI one adds
  // the coverage area.
  m_countryPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_COUNTRY));
  m_coveragePort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_COVERAGE));
  m_idPort = std::make_unique<CControlPort>(GetDlgItem(IDC_ID));
  m_ensembleSelector = EnsembleSelector{m_idListPort.get(), m_countryPort.get(), m_idPort.get(), &m_strIdText};
  m_rdsPiSelector =
      RdsPiSelector{m_idListPort.get(), m_countryPort.get(), m_idPort.get(), &m_strIdText, m_coveragePort.get()};
  // 2. an exempted FIG 0/21 is an other-ensemble one
  if (OeForced()) m_bOtherEnsemble = 1;
  if (m_strRecord.empty()) {
    // 3. a new FIG
    if (auto* rm = GetDlgItemAs<platform::ComboBox>(IDC_RM)) rm->SetCurSel(0);
    // Remembered so that OnRmChange can go back to this line when the user declines a change.
    m_nRmLine = 0;
    if (const CDataLists* lists = Lists()) lists->FillEnsembleCombo(&m_ensembleSelector, -1);
    // A new FIG of the own ensemble has no ensemble to look up, so the list and its caption are
    // hidden, as FillIdList does for DAB.
    if (!m_bOtherEnsemble) {
      ShowControl(IDC_ID_LIST, false);
      ShowControl(IDC_CAPTION_ENSEMBLE, false);
    }
    ShowControl(IDC_CONTINUOUS_CAPTION, true);
    ShowControl(IDC_TIME_DELAY_CAPTION, false);
    if (auto* cf = GetDlgItemAs<platform::ComboBox>(IDC_CONTROL_FIELD)) cf->SetCurSel(0);
    m_strRange = kRangeDabText;
    m_strFrequency.clear();
  } else {
    // 4. a stored FIG
    UpdateData(false);
    // This runs OnRmChange, which reads the controls. The members, including an other-ensemble
    // flag forced just above, had to be shown before it, or the old control state would replace
    // them.
    ShowFrequencyRecord();
    UpdateData(false);
    // The first frequency is selected and its handler called directly, so the entry field and the
    // control field match the list from the start.
    if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_FREQUENCY_LIST); list && list->GetCount() > 0) {
      list->SetCurSel(0);
      OnFrequencySelchange();
    }
  }
}

// The record is hex text: four digits of id, one digit for range and modulation, one digit with
// the flag, then the frequencies. Anything shorter than six digits has no complete head and is not
// shown.
void CFrequencyInfoDlg::ShowFrequencyRecord() {
  const std::string& r = m_strRecord;
  auto* rm = GetDlgItemAs<platform::ComboBox>(IDC_RM);
  if (!rm || r.size() < 6) return;
  // The combo lines use capital A and C, so a lower-case digit from the record must be raised
  // before it is compared.
  const char digit = static_cast<char>(std::toupper(static_cast<unsigned char>(r[4])));
  for (int i = 0; i < rm->GetCount(); ++i)
    if (!rm->GetLBText(i).empty() && rm->GetLBText(i)[0] == digit) {
      rm->SetCurSel(i);
      break;
    }
  // Must come before the id and the frequencies are set: it shows the controls of the kind,
  // refills the id list and empties the frequency list.
  OnRmChange();
  const int line = RmLine();
  const std::string id = r.substr(0, 4);
  switch (KindOf(line)) {
    case Kind::Dab: SelectEnsembleIdText(id, &m_ensembleSelector); break;
    case Kind::FmRds: SelectRdsPiText(id, &m_rdsPiSelector); break;
    case Kind::Dummy: SelectDummyIdText(id); break;
  }
  // The flag is the top bit of its digit, so "8" ticks the box. A negative value has to be
  // excluded first, because the bit test would succeed on -1.
  const long flags = HexValueAt(r, 5, 1);
  if (auto* check = GetDlgItemAs<QAbstractButton>(IDC_CONTINUITY)) check->setChecked(flags >= 0 && (flags & 0x8));
  m_strFrequency.clear();
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_FREQUENCY_LIST);
  if (!list) return;
  list->ResetContent();
  std::string rest = r.substr(6);
  while (!rest.empty()) {
    // A DAB entry takes six digits: 5 bits of control field, then 19 bits of frequency in steps of
    // 16. "103782" splits into control field 2 and 14210, and 14210 * 16 gives 0227360. Two digits
    // or fewer cannot hold an entry and end the loop.
    if (line <= 1) {
      if (rest.size() <= 2) break;
      std::string control, frequency;
      ExtractBits(control, 0, 7, rest, 5, 'x');
      ExtractBits(frequency, 0, 2, rest, 19, 'd');
      list->AddString(control + Format(" %07ld", std::atol(frequency.c_str()) * 16));
      rest = rest.size() > 6 ? rest.substr(6) : std::string();
    } else if (line <= 3) {
      // One byte counts tenths above 87.5: 0x6c is 108, which gives 98.3.
      const long b = HexValueAt(rest, 0, 2);
      list->AddString(Format(" %03.1f", static_cast<double>(b) * 0.1 + 87.5));
      rest = rest.size() > 2 ? rest.substr(2) : std::string();
    } else if (line == 4) {
      // One byte in steps of 9 with a jump between the bands: 1 to 15 give 153 to 279, and 16 goes
      // on at 531, up to 1602 for 135.
      const long b = HexValueAt(rest, 0, 2);
      list->AddString(Format("%04ld", b > 15 ? b * 9 + 387 : b * 9 + 144));
      rest = rest.size() > 2 ? rest.substr(2) : std::string();
    } else {
      // Four digits in steps of 5: 0x04b0 is 1200, shown as "006000".
      const long v = HexValueAt(rest, 0, 4);
      list->AddString(Format("%06ld", v * 5));
      rest = rest.size() > 4 ? rest.substr(4) : std::string();
    }
  }
}

// Switches the dialog to another range and modulation. Frequencies of one kind mean nothing in
// another, so the list is emptied, after a question if it has entries. ShowFrequencyRecord uses
// this method too, to prepare the controls.
void CFrequencyInfoDlg::OnRmChange() {
  // the controls are read first: a region part typed since stays
  UpdateData(true);
  auto* rm = GetDlgItemAs<platform::ComboBox>(IDC_RM);
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_FREQUENCY_LIST);
  if (!rm) return;
  // 1. the frequencies go with the key parameter
  if (list && list->GetCount() > 0 && platform::AfxMessageBox(kRmChangeQuestion, platform::MB_YESNO) != platform::IDYES) {
    // The combo has already moved when this runs, so a declined change has to put the former line
    // back.
    rm->SetCurSel(m_nRmLine);
    UpdateData(false);
    return;
  }
  // 2. the continuity caption
  const int line = RmLine();
  m_nRmLine = line;
  ShowContinuityCaption(line);
  // 3. the id controls
  for (int id : kIdControls) ShowControl(id, false);
  // The list and caption for the ensemble are missing from the DAB case on purpose of order:
  // FillIdList below shows or hides them by the other-ensemble flag, and so has to run after the
  // hiding loop.
  switch (KindOf(line)) {
    case Kind::Dab:
      for (int id : {IDC_GROUP_ENSEMBLE, IDC_COUNTRY_CAPTION, IDC_COUNTRY, IDC_ENSEMBLE_REF_CAPTION,
                     IDC_CONTROL_FIELD_CAPTION, IDC_CONTROL_FIELD})
        ShowControl(id, true);
      m_strRange = kRangeDabText;
      break;
    case Kind::FmRds:
      for (int id : {IDC_ID_LIST, IDC_GROUP_RDS_PI, IDC_CAPTION_RDS_PI, IDC_COUNTRY_CAPTION, IDC_COUNTRY,
                     IDC_COVERAGE_CAPTION, IDC_COVERAGE, IDC_PROGRAMME_REF_CAPTION})
        ShowControl(id, true);
      break;
    case Kind::Dummy:
      for (int id : {IDC_ID_LIST, IDC_GROUP_DUMMY, IDC_CAPTION_DUMMY, IDC_DUMMY_ID_CAPTION}) ShowControl(id, true);
      break;
  }
  FillIdList(line);
  if (line >= 2) m_strRange = line <= 3 ? kRangeFmText : (line == 4 ? kRangeAm9Text : kRangeAm5Text);
  // 4. no frequencies, no entry
  if (list) list->ResetContent();
  m_strFrequency.clear();
  UpdateData(false);
}

// With the FIG exempted, the tick is put back at once. The id list is refilled because the flag
// selects its source; the frequencies stay.
void CFrequencyInfoDlg::OnOtherEnsemble() {
  UpdateData(true);
  if (OeForced()) m_bOtherEnsemble = 1;
  const int line = RmLine();
  ShowContinuityCaption(line);
  FillIdList(line);
  UpdateData(false);
}

// Copies the chosen id into the parts through the lookup of the current kind. The text is at most
// four characters and is empty for a line that does not begin with hex.
void CFrequencyInfoDlg::OnIdListChange() {
  UpdateData(true);
  const std::string text = ChosenIdText(m_idListPort.get());
  switch (KindOf(RmLine())) {
    case Kind::Dab: SelectEnsembleIdText(text, &m_ensembleSelector); break;
    case Kind::FmRds: SelectRdsPiText(text, &m_rdsPiSelector); break;
    case Kind::Dummy: SelectDummyIdText(text); break;
  }
  UpdateData(false);
}

void CFrequencyInfoDlg::OnIdPartChange() {
  UpdateData(true);
  if (m_idListPort) m_idListPort->SetCurSel(0);
  UpdateData(false);
}

// Checks the typed frequency by the rules of the current line and adds it as a list entry. Each
// failed check reports and returns before the list is changed, and the typed text stays in the
// field for correction.
void CFrequencyInfoDlg::OnInsert() {
  if (!UpdateData(true)) return;
  if (m_strFrequency.empty()) {
    platform::AfxMessageBox(kEnterFrequencyText);
    return;
  }
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_FREQUENCY_LIST);
  if (!list) return;
  std::string text = TrimmedLeft(m_strFrequency);
  const int line = RmLine();
  std::string entry;
  if (line <= 1) {
    // The limit 8388592 is 524287 * 16, the largest number of steps that 19 bits can hold; the
    // lower limit 16 is step 1.
    const int check = CheckNumberField(text, 7, 8388592, 16, 'd');
    if (check != kNumberValid) {
      ReportValueError(check, "Frequency");
      return;
    }
    const long f = std::atol(text.c_str());
    // The message offers the next lower multiple: 227365 leads to 227360. BuildFrequencyRecord
    // divides by 16 and would drop the remainder silently.
    if (f % 16 != 0) {
      platform::AfxMessageBox(Format(kRaster16Text, f / 16 * 16));
      return;
    }
    auto* cf = GetDlgItemAs<platform::ComboBox>(IDC_CONTROL_FIELD);
    entry = Format("%01x ", cf && cf->GetCurSel() >= 0 ? cf->GetCurSel() : 0) + text;
  } else if (line <= 3) {
    // A decimal comma is accepted as a point. A comma in first place or a second one is left alone
    // and caught by the character check that follows.
    const size_t comma = text.find(',');
    if (comma != std::string::npos && comma != 0) text[comma] = '.';
    const size_t run = text.find_first_not_of("0123456789.");
    if (run != std::string::npos) {
      platform::AfxMessageBox(kFrequencyIllegalText);
      return;
    }
    const double value = std::strtod(text.c_str(), nullptr);
    // These limits become steps 1 to 204 in the record, which fits its one byte.
    if (value < 87.6 || value > 107.9) {
      platform::AfxMessageBox(kFrequencyRangeText);
      return;
    }
    const size_t point = text.find('.');
    // One decimal is all the record can hold, so "98.35" is refused here instead of being cut to
    // 98.3 later.
    if (point != std::string::npos && point >= 2 && text.size() - point - 1 > 1) {
      platform::AfxMessageBox(kFrequencyRasterFmText);
      return;
    }
    entry = Format("%03.1f", value);
    // Gives "098.3" for 98.3, the same width as 107.9. Stored frequencies are listed with leading
    // blanks instead; both forms read as the same number.
    PadLeft(entry, 5, '0');
  } else if (line == 4) {
    // Two separate bands are allowed, 153 to 279 and 531 to 1602. The second is tried only when
    // the value is too high for the first, so 400 fails as too low for the upper band.
    int check = CheckNumberField(text, 4, 279, 153, 'd');
    if (check == kNumberTooHigh) check = CheckNumberField(text, 4, 1602, 531, 'd');
    if (check != kNumberValid) {
      ReportValueError(check, "Frequency");
      return;
    }
    const long f = std::atol(text.c_str());
    if (f % 9 != 0) {
      platform::AfxMessageBox(Format(kRaster9Text, f / 9 * 9));
      return;
    }
    entry = text;
  } else {
    // The limit 327675 is 65535 * 5, the largest value that 16 bits of steps can hold.
    const int check = CheckNumberField(text, 6, 327675, 5, 'd');
    if (check != kNumberValid) {
      ReportValueError(check, "Frequency");
      return;
    }
    const long f = std::atol(text.c_str());
    if (f % 5 != 0) {
      platform::AfxMessageBox(Format(kRaster5Text, f / 5 * 5));
      return;
    }
    entry = text;
  }
  list->AddString(entry);
  // The field takes the text as it was checked, without leading blanks and with a comma turned
  // into a point.
  m_strFrequency = text;
  UpdateData(false);
}

void CFrequencyInfoDlg::OnDelete() {
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_FREQUENCY_LIST);
  if (!list) return;
  const int sel = list->GetCurSel();
  if (sel < 0) return;
  list->DeleteString(sel);
  list->SetCurSel(list->GetCount() > 0 ? (sel > 0 ? sel - 1 : 0) : -1);
}

void CFrequencyInfoDlg::OnFrequencySelchange() {
  // the controls are read first: a region part typed since stays
  UpdateData(true);
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_FREQUENCY_LIST);
  if (!list || list->GetCurSel() < 0) return;
  const std::string entry = list->GetText(list->GetCurSel());
  // A DAB entry begins with the control field digit and ends with the frequency in its last seven
  // characters, so it is split between two controls. Other entries are frequencies as a whole;
  // OnInsert strips their leading blanks.
  if (RmLine() <= 1) {
    if (auto* cf = GetDlgItemAs<platform::ComboBox>(IDC_CONTROL_FIELD); cf && !entry.empty())
      cf->SetCurSel(entry[0] >= '0' && entry[0] <= '9' ? entry[0] - '0' : 0);
    m_strFrequency = entry.size() > 7 ? entry.substr(entry.size() - 7) : entry;
  } else {
    m_strFrequency = entry;
  }
  UpdateData(false);
}

// Packs the controls into the hex record that ShowFrequencyRecord takes apart. It returns 0 when
// done and 1 after a message or a declined question. The member is cleared first and set at the
// very end, so a failure leaves it empty and not half filled.
int CFrequencyInfoDlg::BuildFrequencyRecord() {
  m_strRecord.clear();
  UpdateData(true);
  const int line = RmLine();
  std::string record;
  // Works on a copy of the text and sets the output only when the check succeeds. The name goes
  // into the message shown to the user.
  auto check = [](std::string text, int width, long max, const char* name, std::string& out) {
    const int result = CheckNumberField(text, width, max, 0, 'x');
    if (result != kNumberValid) {
      ReportValueError(result, name);
      return false;
    }
    out = text;
    return true;
  };
  std::string part;
  const std::string country = m_countryPort ? SelectedLineText(*m_countryPort).substr(0, 1) : std::string();
  if (KindOf(line) == Kind::Dab) {
    if (!check(country, 1, 0xF, "Country Id", part)) return 1;
    // InsertBits gets the start bit within the byte, with 7 the highest. Country d goes into the
    // upper four bits, and the 12 bits of reference 001 start at bit 3 and run through the next
    // byte, giving "d001".
    InsertBits(record, 7, part, 4, 'x');
    if (!check(m_strIdText.substr(0, 3), 3, 0xFFF, "Ensemble Reference", part)) return 1;
    InsertBits(record, 3, part, 12, 'x');
  } else if (KindOf(line) == Kind::FmRds) {
    if (!check(country, 1, 0xF, "Country Id", part)) return 1;
    InsertBits(record, 7, part, 4, 'x');
    const std::string area = m_coveragePort ? SelectedLineText(*m_coveragePort).substr(0, 1) : std::string();
    if (!check(area, 1, 0xF, "Coverage area code", part)) return 1;
    // The PI code has the same four digits in another split: country d, area 3 and reference 18
    // give "d318".
    InsertBits(record, 3, part, 4, 'x');
    if (!check(m_strIdText.substr(0, 2), 2, 0xFF, "Programm Reference", part)) return 1;
    InsertBits(record, 7, part, 8, 'x');
  } else {
    if (!check(m_strIdText.substr(0, 4), 4, 0xFFFF, "Dummy code", part)) return 1;
    InsertBits(record, 7, part, 16, 'x');
  }
  auto* rm = GetDlgItemAs<platform::ComboBox>(IDC_RM);
  const std::string rmText = rm ? rm->GetLBText(line).substr(0, 1) : std::string("0");
  InsertBits(record, 7, rmText, 4, 'x');
  auto* continuity = GetDlgItemAs<QAbstractButton>(IDC_CONTINUITY);
  const bool flag = continuity && continuity->isChecked();
  // For DAB a ticked box needs the user's consent; declining stops the build, so the dialog does
  // not go on to the base class's OnOK.
  if (flag && line <= 1 &&
      platform::AfxMessageBox(kSubchannelOrganizationQuestion, platform::MB_YESNO) != platform::IDYES)
    return 1;
  // The flag and three zero bits fill one digit, 8 or 0, which completes the six-digit head.
  InsertBits(record, 3, flag ? "1" : "0", 1, 'x');
  InsertBits(record, 2, "0", 3, 'x');
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_FREQUENCY_LIST);
  if (!list || list->GetCount() == 0) {
    platform::AfxMessageBox(kFrequencyListEmptyText);
    return 1;
  }
  // The bit position moves from field to field. For DAB it goes from 7 to 2 after 5 bits and back
  // to 7 after 19, so each entry starts on a whole byte; fields of 8 and 16 bits leave it at 7.
  int bit = 7;
  for (const std::string& entry : list->Lines()) {
    if (line <= 1) {
      InsertBits(record, bit, entry.substr(0, 1), 5, 'x');
      bit = NextBit(bit, 5);
      // Takes the last seven characters, which skips the control field digit in front.
      const long f = std::atol(entry.size() > 7 ? entry.substr(entry.size() - 7).c_str() : entry.c_str());
      InsertBits(record, bit, std::to_string(f / 16), 19, 'd');
      bit = NextBit(bit, 19);
    } else if (line <= 3) {
      const double value = std::strtod(TrimmedLeft(entry).c_str(), nullptr);
      // The cast cuts off, and a product such as 98.3 * 10 may lie just under the whole number.
      // The small addition prevents losing a step: 983 - 875 gives 108.
      const long n = static_cast<long>(value * 10 + 0.0001) - 875;
      InsertBits(record, bit, std::to_string(n), 8, 'd');
      bit = NextBit(bit, 8);
    } else if (line == 4) {
      const long f = std::atol(TrimmedLeft(entry).c_str());
      // The reverse of the two bands in ShowFrequencyRecord: 279 becomes 15 and 531 becomes 16.
      InsertBits(record, bit, std::to_string(f < 280 ? (f - 144) / 9 : (f - 387) / 9), 8, 'd');
      bit = NextBit(bit, 8);
    } else {
      const long f = std::atol(TrimmedLeft(entry).c_str());
      InsertBits(record, bit, std::to_string(f / 5), 16, 'd');
      bit = NextBit(bit, 16);
    }
  }
  m_strRecord = record;
  return 0;
}

// The record is built in coding mode alone, and before the base class continues, because EncodeFig
// takes the frequencies from m_strRecord and not from the controls. The exchange is tested here
// since BuildFrequencyRecord does not look at the result of its own.
void CFrequencyInfoDlg::OnOK() {
  INeloDocument* doc = Document();
  if (doc && doc->GetWorkMode() == kWorkModeCoding) {
    if (!UpdateData(true)) return;
    if (BuildFrequencyRecord() != 0) return;
  }
  CFigDialog::OnOK();
}

// Passes the finished record on together with the key fields that lie outside it. m_pItem changes
// only when the coder returns a list.
CFigList* CFrequencyInfoDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CFrequencyInfoCoder coder(doc ? &doc->CodingContext() : nullptr);
  CFrequencyInfoValues v;
  v.m_pItem = m_pItem;
  v.m_strFiList = m_strRecord;
  v.m_bOtherEnsemble = m_bOtherEnsemble != 0;
  v.m_strRegionUpper = m_strRegionUpper;
  v.m_strRegionLower = m_strRegionLower;
  CFigList* list = coder.Encode(v);
  if (list) m_pItem = v.m_pItem;
  return list;
}

// Fills the members when the coder returns 0 and leaves them alone otherwise. A record that is not
// empty makes InitFigDialog take the path for a stored FIG.
int CFrequencyInfoDlg::DecodeFig() {
  CFrequencyInfoCoder coder(nullptr);
  CFrequencyInfoValues v;
  const int result = coder.Decode(m_pItem, v);
  if (result != 0) return result;
  m_strRecord = v.m_strFiList;
  m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
  m_strRegionUpper = v.m_strRegionUpper;
  m_strRegionLower = v.m_strRegionLower;
  return 0;
}

}  // namespace vyd::figencoding
