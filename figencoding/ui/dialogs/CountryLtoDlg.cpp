/*
 * Moves a FIG 0/9 between the dialog's members, its controls and the hex texts in list 1307.
 * DecodeFig fills the members from an item, InitFigDialog puts them into the controls, and
 * EncodeFig gathers members and controls for the coder. A sub-field is built in two steps:
 * OnInsertSId adds to list 1302, and OnInsertSubfield joins those SIds into one text for list
 * 1307. ShowSubfield and ShowSId take such texts apart again. Check 1276 selects the programme or
 * data layout for entry and display, and SetUpDataServices ties it to the kind already listed.
 */
#include "figencoding/ui/dialogs/CountryLtoDlg.h"

#include <cstdio>

#include <QCheckBox>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/CoderText.h"
#include "figencoding/model/coders/LanguageLinkingLtoCoders.h"
#include "figencoding/ui/ControlPorts.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {

// Controls switched together by the extended check. The ids of both kinds are in here, so showing
// the whole set has to be followed by hiding the kind not in use, as ShowExtended does.
constexpr std::initializer_list<int> kExtendedIds = {1276, 1304, 1303, 1308, 1307, 1312, 1292, 1311, 1288,
                                                     1289, 1283, 1290, 1291, 1302, 1300, 1301, 1293, 1309,
                                                     1296, 1297, 1298, 1313, 1299, 1294, 1295};
// Counts hex characters over all listed sub-fields, so 50 stands for 25 bytes. A programme
// sub-field with three SIds takes 2 + 2 + 3 * 4 = 16 characters; three of them make 48 and leave
// no room for another.
constexpr size_t kMaxSubfieldCharacters = 50;

// The hours of a 6-bit LTO code: bit 5 the sign, bits 4..0 half hours.
std::string LtoHours(unsigned long code) {
  // Code 35 is 32 + 3: the low five bits give 3 * 0.5 = 1.5 and the set bit 5 makes it "-1.5".
  // Code 4 gives "2", as %g drops trailing zeros.
  const double hours = (code & 31) * 0.5;
  return Format("%g", code > 31 ? -hours : hours);
}

// A number field checked as CheckNumberField does; the message of a refusal with the name.
bool CheckField(std::string& text, int width, long maximum, long minimum, char format, const char* name) {
  const int code = CheckNumberField(text, width, maximum, minimum, format);
  if (code == kNumberValid) return true;
  ReportValueError(code, name);
  return false;
}

}  // namespace

// OnDelete and OnSelchangeEcc each serve two controls, so the control id, and for an ECC combo the
// kind it belongs to, is bound here.
CCountryLtoDlg::CCountryLtoDlg(CNeloView* view)
    : CInfoFigDialog(view, 9,
                     platform::DialogTemplate{169, "Nelo: Country, Local Time Offset, Intern. Table (0/9)", 372, 277}) {
  MapCommand(1305, [this] { OnOK(); });
  MapCommand(1306, [this] { OnCancel(); });
  MapCommand(1279, [this] { OnExtended(); });
  MapCommand(1276, [this] { SetUpDataServices(); });
  MapNotify(1307, platform::LBN_SELCHANGE, [this] { ShowSubfield(); });
  MapNotify(1302, platform::LBN_SELCHANGE, [this] { ShowSId(); });
  MapNotify(1309, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapCommand(1300, [this] { OnInsertSId(); });
  MapCommand(1304, [this] { OnInsertSubfield(); });
  MapCommand(1303, [this] { OnDelete(1307); });
  MapCommand(1301, [this] { OnDelete(1302); });
  MapNotify(1289, platform::CBN_SELCHANGE, [this] { OnSelchangeEcc(1289, false); });
  MapNotify(1295, platform::CBN_SELCHANGE, [this] { OnSelchangeEcc(1295, true); });
  ResetFields();
}

// With m_bNewFig at 1, InitFigDialog takes its new-FIG branch unless DecodeFig succeeds in
// between. The table id starts at 1 because the combo index is the id minus 1.
void CCountryLtoDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bNewFig = 1;
  m_bPdFlag = 0;
  m_nLtoUnique = 0;
  m_strLtoCode.clear();
  m_strEcc.clear();
  m_nIntTableId = 1;
  m_subfields.clear();
  m_nSubfields = 0;
  m_bContinuation = 0;
  m_strLto.clear();
  m_bExtended = 0;
  m_strDataEcc.clear();
  m_strSubfieldEcc.clear();
}

void CCountryLtoDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.CheckBox(1279, "Extented Field present", 10, 8, 100, 10);
  b.CheckBox(1276, "Data Services", 125, 8, 70, 10);
  // Hidden but still exchanged, so the flag of a decoded FIG survives in the check and reaches
  // EncodeFig again.
  b.CheckBox(1277, "Continuation Flag", 210, 8, 80, 10)->hide();
  b.Text("LTO Unique", 10, 27, 50, 8);
  // The index in this combo is the coded value, and in 1284 it is the table id minus 1. CBS_SORT
  // keeps those positions only because the texts are already in alphabetical order; a new wording
  // must keep that order.
  b.Combo(1278, 75, 25, 190, 40, CBS_DROPDOWNLIST | CBS_SORT,
          {"One Time Zone (Time specified by Ensemble LTO)", "Several Time Zones"});
  b.Text("Ensemble Local Time Offset (-12.0  ...+12.0) :", 10, 45, 160, 8, SS_LEFT, 1310);
  b.Edit(1281, 175, 43, 30, 12);
  b.Text("(in 0.5 hour steps) ", 210, 45, 70, 8, SS_LEFT, 1280);
  b.Text("International Table", 10, 63, 70, 8, SS_LEFT, 1285);
  b.Combo(1284, 75, 61, 150, 40, CBS_DROPDOWNLIST | CBS_SORT, {"EBU Table of PTY", "North American (US) Table"});
  b.Text("Ensemble Extented Country Code (0..ff)", 10, 81, 130, 8, SS_LEFT, 1286);
  b.Combo(1287, 145, 79, 100, 100, CBS_DROPDOWNLIST);
  b.GroupBox("Subfield List", 7, 98, 110, 152, 1308);
  b.List(1307, 14, 110, 96, 112, LBS_NOTIFY);
  b.PushButton(1304, "Insert", 14, 229, 44, 14);
  b.PushButton(1303, "Del", 66, 229, 44, 14);
  b.Text("Local Time Offset ( -12.0 ...+12.0):", 125, 103, 125, 8, SS_LEFT, 1312);
  b.Edit(1292, 255, 101, 30, 12);
  b.Text("(in 0.5 hour steps)", 290, 103, 70, 8, SS_LEFT, 1311);
  b.Text("Ensemble Extented Country Code (0..ff)", 125, 119, 130, 8, SS_LEFT, 1288);
  b.Combo(1289, 260, 117, 100, 100, CBS_DROPDOWNLIST);
  b.GroupBox("Service Id List", 122, 133, 243, 117, 1283);
  // Captions 1290 and 1291 share one position, as 1298 and 1313 do below. ShowIds must leave just
  // one of each pair visible.
  b.Text("Programm Services", 130, 145, 70, 8, SS_LEFT, 1290);
  b.Text("Data Services", 130, 145, 70, 8, SS_LEFT, 1291);
  b.List(1302, 130, 156, 60, 68, LBS_NOTIFY);
  b.PushButton(1300, "Insert", 130, 229, 28, 14);
  b.PushButton(1301, "Del", 162, 229, 28, 14);
  b.Text("Service", 200, 147, 30, 8, SS_LEFT, 1293);
  b.Combo(1309, 235, 145, 125, 100, CBS_DROPDOWNLIST);
  b.Text(" Country Id (0..f)", 200, 165, 60, 8, SS_LEFT, 1296);
  b.Combo(1297, 265, 163, 95, 100, CBS_DROPDOWNLIST);
  b.Text("Service Reference (0..fff)", 200, 183, 95, 8, SS_LEFT, 1298);
  b.Text("Service Reference (0..fffff)", 200, 183, 95, 8, SS_LEFT, 1313);
  b.Edit(1299, 300, 181, 60, 12);
  b.Text("Extented Country Code (0..ff)", 200, 201, 95, 8, SS_LEFT, 1294);
  b.Combo(1295, 300, 199, 60, 100, CBS_DROPDOWNLIST);
  OkButton(b, "OK", 110, 257, 50, 14);
  b.PushButton(1306, "Cancel", 210, 257, 50, 14);
}

// Only these five values travel with UpdateData. The other fields, check 1276 among them, are read
// and written directly through their control ids.
void CCountryLtoDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Check(dx, 1277, m_bContinuation);
  DDX_Text(dx, 1281, m_strLto);
  DDX_Check(dx, 1279, m_bExtended);
  DDX_CBString(dx, 1295, m_strDataEcc);
  DDX_CBString(dx, 1289, m_strSubfieldEcc);
}

std::vector<QWidget*> CCountryLtoDlg::ServerModeAllowed() { return {GetDlgItem(1307), GetDlgItem(1302)}; }

// Callers pass -1 when the ECC text is no hex number. Those that show a certain country select it
// after this call.
void CCountryLtoDlg::RefillCountries(int ecc) {
  if (CDataLists* lists = DataLists()) {
    CComboPort country(ComboAt(1297));
    lists->FillCountryCombo(&country, ecc, -1);
  }
}

void CCountryLtoDlg::InitFigDialog() {
  UpdateData(false);
  CDataLists* lists = DataLists();
  // 1. services, ECCs and countries
  if (CServiceList* services = Services()) {
    CComboPort service(ComboAt(1309));
    services->FillCombo(service);
  }
  std::string ensembleEcc;
  int defaultEcc = -1;
  if (lists) {
    CComboPort e1287(ComboAt(1287)), e1289(ComboAt(1289)), e1295(ComboAt(1295));
    lists->FillEccCombo(&e1287, &ensembleEcc, -1);
    // The return value of this fill decides the first country list. The three texts passed by
    // address are used again in the new-FIG branch, which selects those that are not empty.
    defaultEcc = lists->FillEccCombo(&e1289, &m_strSubfieldEcc, -1);
    lists->FillEccCombo(&e1295, &m_strDataEcc, -1);
    RefillCountries(defaultEcc);
    if (platform::ComboBox* country = ComboAt(1297)) country->SetCurSel(0);
  }
  // 2. the P/D flag and the extended part
  SetChecked(1276, m_bPdFlag != 0);
  ShowExtended(m_bExtended != 0);
  if (m_bExtended) SetUpDataServices();
  if (m_bNewFig) {
    // 3. a new FIG
    for (int id : {1278, 1284, 1309})
      if (platform::ComboBox* c = ComboAt(id)) c->SetCurSel(0);
    for (int id : {1287, 1289, 1295}) {
      CComboPort port(ComboAt(id));
      const std::string& text = id == 1287 ? ensembleEcc : id == 1289 ? m_strSubfieldEcc : m_strDataEcc;
      if (!text.empty()) SelectOrAddComboString(port, text);
    }
    return;
  }
  // 4. a shown FIG
  if (platform::ComboBox* c = ComboAt(1278)) c->SetCurSel(m_nLtoUnique);
  long code = 0;
  // The code is hex text: "23" is 35 and shows as -1.5. This comes after SetUpDataServices, which
  // reads the edit back into m_strLto, and before the exchange that displays the new value.
  if (ParseNumberStrict(m_strLtoCode, code, 'x')) m_strLto = LtoHours(static_cast<unsigned long>(code));
  if (platform::ComboBox* c = ComboAt(1284)) c->SetCurSel(m_nIntTableId - 1);
  {
    CComboPort port(ComboAt(1287));
    if (!m_strEcc.empty()) SelectOrAddComboString(port, m_strEcc);
  }
  UpdateData(false);
  if (m_bExtended) {
    if (platform::ListBox* list = ListAt(1307)) {
      list->ResetContent();
      for (const std::string& s : m_subfields) list->AddString(s);
      list->SetCurSel(0);
    }
    ShowSubfield();
  }
}

void CCountryLtoDlg::ShowExtended(bool show) {
  ShowIds(kExtendedIds, show);
  if (show) {
    // the captions of the other SId width stay hidden
    const bool data = IsChecked(1276);
    ShowIds({1295, 1294, 1313, 1291}, data);
    ShowIds({1289, 1288, 1298, 1290}, !data);
  }
}

// Takes the selected text apart, or the first one without a selection. Read as a programme
// sub-field, "84E1D3A1D3A2" starts with 84, binary 10 0 00100: two services, a positive sign and 4
// half hours, shown as 2. E1 is the ECC, and D3A1 and D3A2 replace whatever list 1302 held. With
// list 1307 empty, nothing changes.
void CCountryLtoDlg::ShowSubfield() {
  platform::ListBox* list = ListAt(1307);
  if (!list || list->GetCount() == 0) return;
  const int sel = list->GetCurSel();
  const std::string text = list->GetText(sel < 0 ? 0 : sel);
  const int services = static_cast<int>(coding::Bits(text, 0, 7, 2));
  const unsigned long half = coding::Bits(text, 0, 4, 5);
  const bool negative = coding::Bits(text, 0, 5, 1) == 1;
  const double hours = half * 0.5;
  SetTextOf(1292, Format("%g", negative ? -hours : hours));
  const bool data = IsChecked(1276);
  // Digits 0 and 1 are the byte with count and LTO. Data SIds follow at once, 8 digits each with
  // their own ECC; programme SIds have 4 digits and start at digit 4, behind the shared ECC.
  size_t digit = 2;
  if (!data) {
    const std::string ecc = HexDigits(text, 2, 2);
    CComboPort port(ComboAt(1289));
    SelectOrAddComboString(port, ecc);
    long value = -1;
    RefillCountries(ParseNumberStrict(ecc, value, 'x') ? static_cast<int>(value) : -1);
    digit = 4;
  }
  if (platform::ListBox* sids = ListAt(1302)) {
    sids->ResetContent();
    const size_t width = data ? 8 : 4;
    for (int i = 0; i < services; ++i) {
      const std::string sid = HexDigits(text, digit + static_cast<size_t>(i) * width, width);
      if (!sid.empty()) sids->AddString(sid);
    }
    sids->SetCurSel(0);
  }
  ShowSId();
}

// Searches the service combo's texts for the SId and, on a hit, lets OnSelchangeService fill the
// fields. Otherwise it splits the SId itself: "E1D3A1B2" becomes ECC E1, country D and reference
// 3A1B2, while "D3A1" becomes country D and reference 3A1.
void CCountryLtoDlg::ShowSId() {
  platform::ListBox* sids = ListAt(1302);
  if (!sids || sids->GetCount() == 0) return;
  const int sel = sids->GetCurSel();
  const std::string sid = sids->GetText(sel < 0 ? 0 : sel);
  if (platform::ComboBox* service = ComboAt(1309)) {
    // Starts at 1 because entry 0 is the one selected when no service applies.
    for (int i = 1; i < service->GetCount(); ++i) {
      if (service->GetLBText(i).find(sid) != std::string::npos) {
        service->SetCurSel(i);
        OnSelchangeService();
        return;
      }
    }
    service->SetCurSel(0);
  }
  std::string rest = sid;
  if (sid.size() > 4) {
    const std::string ecc = sid.substr(0, 2);
    CComboPort port(ComboAt(1295));
    SelectOrAddComboString(port, ecc);
    long value = -1;
    // The country list depends on the ECC, so it is refilled before the country digit is selected;
    // a later refill could lose that selection.
    RefillCountries(ParseNumberStrict(ecc, value, 'x') ? static_cast<int>(value) : -1);
    rest = sid.substr(2);
  }
  {
    CComboPort country(ComboAt(1297));
    SelectComboByFirstHexDigit(country, rest.substr(0, 1));
  }
  SetTextOf(1299, rest.size() > 1 ? rest.substr(1) : std::string());
  UpdateData(true);
  SetUpDataServices();
}

// The first line can stand for the whole list because OnInsertSubfield refuses a sub-field of the
// other kind.
int CCountryLtoDlg::SubfieldsKind() {
  platform::ListBox* subfields = ListAt(1307);
  if (!subfields || subfields->GetCount() == 0) return -1;
  return SubfieldKind(subfields->GetText(0));
}

// The P/D flag is coded for the sub-fields: while there are any, it is their kind, and the
// check shows it; only without sub-fields does the check choose.
void CCountryLtoDlg::SetUpDataServices() {
  // Fetches the typed values first, so that the closing UpdateData(false) does not overwrite them
  // with older members.
  UpdateData(true);
  bool data = IsChecked(1276);
  const int listed = SubfieldsKind();
  // With a data sub-field listed, clearing the check gives data = false against listed = 1: the
  // message appears and the check is set again.
  if (listed >= 0 && data != (listed == 1)) {
    platform::AfxMessageBox(kEitherProgrammeOrDataText);
    data = listed == 1;
    SetChecked(1276, data);
  }
  m_bPdFlag = data ? 1 : 0;
  ShowIds({1295, 1294, 1313, 1291}, data);
  ShowIds({1289, 1288, 1298, 1290}, !data);
  UpdateData(false);
}

// Fills country and reference from the chosen service, and for a 32-bit id the ECC as well. The
// check is cleared first and set only for such an id; SetUpDataServices may then turn it back to
// the listed kind. Without a service the combo goes to entry 0 and the id fields keep their
// contents.
void CCountryLtoDlg::OnSelchangeService() {
  UpdateData(true);
  SetChecked(1276, false);
  platform::ComboBox* combo = ComboAt(1309);
  CServiceList* services = Services();
  CComboPort port(combo);
  const CServiceEntry* service = services && combo ? services->GetSelected(port) : nullptr;
  if (!service) {
    if (combo) combo->SetCurSel(0);
    return;
  }
  if (service->GetLongSId()) {
    SetChecked(1276, true);
    CComboPort ecc(ComboAt(1295));
    SelectOrAddComboString(ecc, Format("%02x", service->GetEcc()));
    RefillCountries(service->GetEcc());
  }
  {
    CComboPort country(ComboAt(1297));
    SelectComboByFirstHexDigit(country, Format("%X", service->GetCountryId()));
  }
  SetTextOf(1299, Format("%lx", static_cast<unsigned long>(service->GetServiceReference())));
  SetUpDataServices();  // reads the controls, then writes them back
}

void CCountryLtoDlg::OnInsertSId() {
  platform::ListBox* sids = ListAt(1302);
  if (!sids) return;
  // The sub-field codes this count in two bits, so 3 is the largest number it can hold.
  if (sids->GetCount() >= 3) {
    platform::AfxMessageBox(kTooManySIdsText);
    return;
  }
  const bool data = IsChecked(1276);
  std::string sid;
  if (data) {
    std::string ecc = TextOf(1295).substr(0, 2);
    if (!CheckField(ecc, 2, 0xFF, 0, 'x', "Extented Country Code")) return;
    sid += ecc;
  }
  std::string country = TextOf(1297).substr(0, 1);
  if (!CheckField(country, 1, 0xF, 0, 'x', "Country Id")) return;
  std::string reference = TextOf(1299).substr(0, 50);
  if (!CheckField(reference, data ? 5 : 3, data ? 0xFFFFF : 0xFFF, 0, 'x', "Service Reference")) return;
  // A data SId has 2 + 1 + 5 = 8 digits, a programme SId 1 + 3 = 4. Other methods tell the kinds
  // apart by this length.
  sid += country + reference;
  // Keeps list 1302 at one width, which OnInsertSubfield relies on when it judges the kind by the
  // first line.
  if (sids->GetCount() > 0 && sids->GetText(0).size() != sid.size()) {
    platform::AfxMessageBox(kEitherProgrammeOrDataText);
    return;
  }
  if (!IsServiceOfTheEnsemble(sid, data)) return;
  sids->AddString(sid);
}

// Makes two tests, each with its own message: the chosen service's id length against the wanted
// kind, then a search for the SId itself. The first is skipped when no service is chosen; without
// a service list the SId is refused.
bool CCountryLtoDlg::IsServiceOfTheEnsemble(const std::string& sid, bool data) {
  CServiceList* services = Services();
  // The fields show the chosen service; with "Data Services" held to the kind of the listed
  // sub-fields they may make a programme service's 16 bits part of a 32-bit id (or the
  // other way round), which is no service's id.
  if (platform::ComboBox* combo = ComboAt(1309); services && combo) {
    CComboPort port(combo);
    const CServiceEntry* chosen = services->GetSelected(port);
    if (chosen && (chosen->GetLongSId() != 0) != data) {
      platform::AfxMessageBox(kEitherProgrammeOrDataText);
      return false;
    }
  }
  if (!services || !services->FindText(sid, data ? 1 : 0)) {
    platform::AfxMessageBox(Format(kNoServiceOfSIdText, sid.c_str()));
    return false;
  }
  return true;
}

// Builds the hex text that ShowSubfield reads. Each refusal returns before AddString, so a failed
// insert leaves the contents of both lists as they were and the user can correct the fields.
void CCountryLtoDlg::OnInsertSubfield() {
  UpdateData(true);
  platform::ListBox* sids = ListAt(1302);
  platform::ListBox* subfields = ListAt(1307);
  if (!sids || !subfields) return;
  if (sids->GetCount() == 0) {
    platform::AfxMessageBox(kSIdListEmptyText);
    return;
  }
  const std::string lto = CCountryLtoCoder::EncodeLto(TextOf(1292).substr(0, 19));
  if (lto.empty()) return;
  std::string text;
  // Bits 7 and 6 take the count, bits 5 to 0 the LTO code. Two SIds give 80 hex, and an offset of
  // 2 hours, code 4, makes it "84".
  coding::Put(text, 7, static_cast<unsigned long>(sids->GetCount()), 2);
  InsertBits(text, 5, lto, 6, 'x');
  const bool data = sids->GetText(0).size() > 4;
  const int listed = SubfieldsKind();
  if (listed >= 0 && listed != (data ? 1 : 0)) {
    // one FIG carries sub-fields of one kind only
    platform::AfxMessageBox(kEitherProgrammeOrDataText);
    return;
  }
  // The collected SIds decide the kind here, whatever the check showed before.
  SetChecked(1276, data);
  m_bPdFlag = data ? 1 : 0;
  // Data SIds each begin with their own ECC, so only a programme sub-field gets a shared one.
  if (!data) {
    std::string ecc = TextOf(1289).substr(0, 2);
    if (!CheckField(ecc, 2, 0xFF, 0, 'x', "Extented Country Code")) return;
    text += ecc;
  }
  for (const std::string& sid : sids->Lines()) text += sid;
  // The new text counts together with those already listed; a total of exactly 50 is still
  // accepted.
  size_t total = text.size();
  for (const std::string& line : subfields->Lines()) total += line.size();
  if (total > kMaxSubfieldCharacters) {
    platform::AfxMessageBox(kSubfieldListFullText);
    return;
  }
  subfields->AddString(text);
  sids->ResetContent();
  // With a sub-field now listed, this call holds the check to its kind.
  SetUpDataServices();
}

// m_bExtended has to be read from the check before it can steer the display. Hiding the controls
// does not empty the lists, so checking the box again brings the sub-fields back.
void CCountryLtoDlg::OnExtended() {
  UpdateData(true);
  ShowExtended(m_bExtended != 0);
  if (m_bExtended) SetUpDataServices();
  UpdateData(false);
}

// Serves both lists and does nothing without a selection. Afterwards the entry above is selected:
// deleting index 2 selects 1, deleting index 0 selects the new first entry.
void CCountryLtoDlg::OnDelete(int listId) {
  platform::ListBox* list = ListAt(listId);
  if (!list) return;
  const int sel = list->GetCurSel();
  if (sel < 0) return;
  list->DeleteString(sel);
  if (list->GetCount() > 0) list->SetCurSel(sel > 0 ? sel - 1 : 0);
  // without sub-fields the check chooses P/D again
  if (listId == 1307 && list->GetCount() == 0) m_bPdFlag = IsChecked(1276) ? 1 : 0;
}

// Each kind has its own ECC combo, but both share the country combo. Only the combo that belongs
// to the checked kind may refill it; a text without a hex number at its start passes -1.
void CCountryLtoDlg::OnSelchangeEcc(int comboId, bool forDataServices) {
  UpdateData(true);
  if (IsChecked(1276) == forDataServices) {
    unsigned ecc = 0;
    const std::string text = TextOf(comboId);
    RefillCountries(std::sscanf(text.c_str(), "%02X", &ecc) == 1 ? static_cast<int>(ecc) : -1);
  }
  UpdateData(false);
}

// LTO, extended and continuation flags come from the members as last exchanged, the combos and
// list 1307 straight from the controls. The lines are passed even with the extended field off;
// m_bExtended tells the coder which case it is.
CFigList* CCountryLtoDlg::EncodeFig() {
  CCountryLtoValues v;
  v.m_pItem = m_pItem;
  v.m_bExtended = m_bExtended != 0;
  // the kind of the sub-fields; the coder refuses any of the other kind
  const int listed = v.m_bExtended ? SubfieldsKind() : -1;
  v.m_bDataServices = listed >= 0 ? listed == 1 : m_bPdFlag != 0;
  v.m_bContinuation = m_bContinuation != 0;
  // A combo without a selection reports a negative index, which is coded as entry 0.
  if (platform::ComboBox* c = ComboAt(1278)) v.m_nLtoUniqueSel = c->GetCurSel() < 0 ? 0 : c->GetCurSel();
  if (platform::ComboBox* c = ComboAt(1284)) v.m_nIntTableSel = c->GetCurSel() < 0 ? 0 : c->GetCurSel();
  v.m_strLto = m_strLto.substr(0, 19);
  v.m_strEccCombo = TextOf(1287);
  if (platform::ListBox* list = ListAt(1307)) v.m_subfieldLines = list->Lines();
  CCountryLtoCoder coder(Context());
  return coder.Encode(v);
}

// A nonzero result returns before any member is changed. On success m_bNewFig becomes 0, which
// sends InitFigDialog into the branch that shows the decoded values.
int CCountryLtoDlg::DecodeFig() {
  CCountryLtoValues v;
  CCountryLtoCoder coder(nullptr);
  const int result = coder.Decode(m_pItem, v);
  if (result != 0) return result;
  m_bNewFig = 0;
  m_bContinuation = v.m_bContinuation ? 1 : 0;
  m_bPdFlag = v.m_bDataServices ? 1 : 0;
  m_bExtended = v.m_bExtended ? 1 : 0;
  m_nLtoUnique = v.m_nLtoUnique;
  m_strLtoCode = v.m_strLtoCode;
  // Brings a one-digit ECC to two digits, "A" to "0A", the width used for ECCs throughout the
  // dialog.
  m_strEcc = v.m_strEcc.size() == 1 ? "0" + v.m_strEcc : v.m_strEcc;
  // Any id other than 2 counts as 1, so the combo index derived from it is 0 or 1.
  m_nIntTableId = v.m_nIntTableId == 2 ? 2 : 1;
  m_subfields = v.m_subfields;
  m_nSubfields = static_cast<int>(m_subfields.size());
  return 0;
}

}  // namespace vyd::figencoding
