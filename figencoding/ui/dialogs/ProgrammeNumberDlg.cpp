/*
 * Edits the programme number of one 16-bit service as day, hour and minutes, with an optional
 * re-direction to a new service and number. DecodeFig fills the members from a stored item;
 * InitFigDialog shows them, or proposes values when there is no service id; EncodeFig passes the
 * result to the coder. The main fields travel through DoDataExchange, while the re-direction
 * controls are read and written directly. Their handlers change each other's controls, so
 * m_nUpdateGuard keeps the new-service handlers from answering their own changes.
 */
#include "figencoding/ui/dialogs/ProgrammeNumberDlg.h"

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/ProgrammeCoders.h"
#include "figencoding/ui/ControlPorts.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding {

namespace {

// The frames, captions and inputs that appear and vanish with the update flag. A control added to
// the re-direction area must be listed here too, or it stays visible when the flag is 0.
constexpr std::initializer_list<int> kRedirectionIds = {1077, 1152, 1078, 1011, 1079, 1009, 1151, 1076, 1080,
                                                        1084, 1006, 1081, 1069, 1082, 1070, 1083, 1071};
constexpr int kNoSpecialCodeLine = 3;

// Uses localtime_r, which writes into the caller's own structure, not into a shared one.
// InitFigDialog gets the time through m_clock and falls back on this function if m_clock is empty.
std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

CProgrammeNumberDlg::CProgrammeNumberDlg(CNeloView* view)
    : CInfoFigDialog(view, 16, platform::DialogTemplate{148, "Nelo: Programme Number (0/16)", 267, 311}),
      m_clock(LocalNow) {
  MapCommand(1356, [this] { OnOtherEnsemble(); });
  MapNotify(1008, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapNotify(1007, platform::CBN_SELCHANGE, [this] { OnChangeServiceId(); });
  MapNotify(1075, platform::EN_CHANGE, [this] { OnChangeServiceId(); });
  MapNotify(1073, platform::CBN_SELCHANGE, [this] { OnSelchangeUpdate(); });
  MapNotify(1011, platform::CBN_SELCHANGE, [this] { OnSelchangeNewService(); });
  // The flag tells the handler whether the reference edit or the country combo raised the change.
  MapNotify(1009, platform::CBN_SELCHANGE, [this] { OnChangeNewServiceId(false); });
  MapNotify(1076, platform::EN_CHANGE, [this] { OnChangeNewServiceId(true); });
  MapNotify(1006, platform::CBN_SELCHANGE, [this] { OnSelchangeSpecialCode(); });
  for (int id : {1069, 1070, 1071}) MapNotify(id, platform::EN_CHANGE, [this] { OnChangeNewNumber(); });
  ResetFields();
}

// An empty m_strServiceId makes InitFigDialog propose the current service and time, so it has to
// be cleared before the dialog is used for a new FIG.
void CProgrammeNumberDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_strServiceId.clear();
  m_strCountryId.clear();
  m_bContinuation = m_bUpdate = 0;
  m_strNewServiceId.clear();
  m_strNewCountryId.clear();
  m_nNewServiceRef = 0;
  m_nNewDay = m_nNewHour = m_nNewMinutes = 0;
  // 3 stands for no special code and equals the number of the blank line.
  m_nSpecialCode = 3;
  // 3 is the idle state: OnSelchangeNewService and OnChangeNewServiceId return at once on any
  // other value.
  m_nUpdateGuard = 3;
  m_strDay.clear();
  m_strHour.clear();
  m_strMinutes.clear();
  m_strServiceRef.clear();
  m_bOtherEnsemble = 0;
}

void CProgrammeNumberDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.CheckBox(1356, "Other Ensemble", 10, 6, 70, 10);
  b.GroupBox("Service Id", 7, 20, 253, 62, 1346);
  b.Text("Service ", 15, 34, 30, 8);
  b.Combo(1008, 60, 32, 190, 100, CBS_DROPDOWNLIST | CBS_SORT);
  b.Text("Country Id (0..f)", 15, 50, 60, 8);
  b.Combo(1007, 80, 48, 90, 120, CBS_DROPDOWNLIST);
  b.Text("Service Reference (0..fff)", 15, 66, 90, 8);
  b.Edit(1075, 110, 64, 30, 12);
  b.GroupBox("Programme Number", 7, 86, 253, 66, 1347);
  b.Text("Date (1..31)", 15, 100, 45, 8);
  b.Edit(1064, 60, 98, 20, 12);
  b.Text("Hour (0..23)", 90, 100, 45, 8);
  b.Edit(1066, 135, 98, 20, 12);
  b.Text("Minutes (0..59)", 165, 100, 50, 8);
  b.Edit(1067, 220, 98, 20, 12);
  b.Text("Continuation flag", 15, 118, 60, 8);
  // In this combo and the update combo below, the line number is the flag value, which is how
  // InitFigDialog and EncodeFig use it.
  b.Combo(1072, 80, 116, 170, 40, CBS_DROPDOWNLIST,
          {"0: no planned interruption", "1: interruption but continued later"});
  b.Text("Update flag", 15, 134, 60, 8);
  b.Combo(1073, 80, 132, 170, 40, CBS_DROPDOWNLIST, {"0: no re-direction", "1: re-direction"});
  b.GroupBox("Programme re-direction", 7, 156, 253, 128, 1077);
  b.GroupBox("New Service", 13, 166, 241, 56, 1152);
  b.Text("Service Label", 19, 178, 50, 8, SS_LEFT, 1078);
  b.Combo(1011, 75, 176, 170, 100, CBS_DROPDOWNLIST | CBS_SORT);
  b.Text("Country Id (0..f)", 19, 194, 55, 8, SS_LEFT, 1079);
  b.Combo(1009, 75, 192, 90, 120, CBS_DROPDOWNLIST);
  b.Text("Service Reference (0..fff)", 19, 209, 90, 8, SS_LEFT, 1151);
  b.Edit(1076, 115, 207, 30, 12);
  b.GroupBox("New Programme Number", 13, 226, 241, 54, 1080);
  b.Text("Special codes for New PNum", 19, 239, 90, 8, SS_LEFT, 1084);
  // Not sorted, unlike the service combos, because the line number is used as the special code.
  b.Combo(1006, 110, 237, 140, 60, CBS_DROPDOWNLIST,
          {"0: Status code: no meaningful PNum is currently provided",
           "1: Blank code: the current programme is not worth recording",
           "2: Interrupt code: the interrupt is unplanned", "    "});
  b.Text("Date (1..31)", 19, 261, 40, 8, SS_LEFT, 1081);
  b.Edit(1069, 60, 259, 20, 12);
  b.Text("Hour (0..23)", 90, 261, 40, 8, SS_LEFT, 1082);
  b.Edit(1070, 132, 259, 20, 12);
  b.Text("Minutes (0..59)", 165, 261, 50, 8, SS_LEFT, 1083);
  b.Edit(1071, 218, 259, 20, 12);
  OkButton(b, "OK", 60, 290, 50, 14);
  b.PushButton(IDCANCEL, "Cancel", 157, 290, 50, 14);
}

// Covers the check box and the main fields only. The re-direction edits are missing here on
// purpose of the data flow: they have no text members, so UpdateData neither fetches nor
// overwrites them.
void CProgrammeNumberDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Text(dx, 1064, m_strDay);
  DDV_MaxChars(dx, m_strDay, 2);
  DDX_Text(dx, 1066, m_strHour);
  DDV_MaxChars(dx, m_strHour, 2);
  DDX_Text(dx, 1067, m_strMinutes);
  DDV_MaxChars(dx, m_strMinutes, 2);
  DDX_Text(dx, 1075, m_strServiceRef);
  DDV_MaxChars(dx, m_strServiceRef, 3);
  DDX_Check(dx, 1356, m_bOtherEnsemble);
}

void CProgrammeNumberDlg::ShowRedirection(bool show) { ShowIds(kRedirectionIds, show); }

// Selects the service with this SId text in either service combo. The port is a temporary wrapper
// for this one call, and without a service list the combo is left alone.
void CProgrammeNumberDlg::SelectService(int comboId, const std::string& sidText) {
  CServiceList* services = Services();
  if (!services) return;
  CComboPort port(ComboAt(comboId));
  SelectComboService(port, sidText, 0, *services);
}

void CProgrammeNumberDlg::InitFigDialog() {
  UpdateData(false);
  CServiceList* services = Services();
  CDataLists* lists = DataLists();
  // 1. the services
  if (services) {
    CComboPort port(ComboAt(1008));
    services->FillCombo(port);
  }
  // 2. a new FIG: the current service and the programme number of the next hour
  if (m_strServiceId.empty()) {
    if (const CServiceEntry* current = CurrentService()) {
      // A 32-bit service cannot be used, so the error is reported and the id fields stay empty;
      // the date and time below are still proposed.
      if (current->GetLongSId()) {
        ReportValueError(1, "Service '" + current->GetLabel() + "' is a Data Service which can not be handled by this FIG !");
      } else {
        // The id is written whole and in its two parts: SId 0xd3a1 gives "d3a1", country "D" and
        // reference "3a1".
        m_strServiceId = Format("%04lx", static_cast<unsigned long>(current->GetSId()));
        m_strCountryId = Format("%X", current->GetCountryId());
        m_strServiceRef = Format("%lx", static_cast<unsigned long>(current->GetServiceReference()));
      }
    }
    const std::tm now = m_clock ? m_clock() : LocalNow();
    m_strDay = Format("%02d", now.tm_mday);  // the day of the month as strftime's "%d" gives it
    // At 14:20 this proposes 15:00. From 23:00 on the hour stays 23, because 24 is out of range
    // and moving to hour 0 would need the next day's date.
    m_strHour = Format("%02d", now.tm_hour >= 23 ? 23 : now.tm_hour + 1);
    m_strMinutes = "00";
  }
  // 3. service and country
  SelectService(1008, m_strServiceId);
  if (lists) {
    CComboPort country(ComboAt(1007));
    lists->FillCountryCombo(&country, -1, -1);
    SelectComboByFirstHexDigit(country, m_strCountryId);
  }
  // 4. the re-direction
  ShowRedirection(m_bUpdate != 0);
  // The new-service combos are filled only when the re-direction is shown; if the flag is set
  // later, OnSelchangeUpdate fills them.
  if (m_bUpdate) {
    if (services) {
      CComboPort port(ComboAt(1011));
      services->FillCombo(port);
    }
    SelectService(1011, m_strNewServiceId);
    if (lists) {
      CComboPort country(ComboAt(1009));
      lists->FillCountryCombo(&country, -1, -1);
      SelectComboByFirstHexDigit(country, m_strNewCountryId);
    }
  }
  // 5. the flags
  if (platform::ComboBox* c = ComboAt(1072)) c->SetCurSel(m_bContinuation ? 1 : 0);
  if (platform::ComboBox* c = ComboAt(1073)) c->SetCurSel(m_bUpdate ? 1 : 0);
  // 6. the new programme number
  if (m_bUpdate) {
    // Setting the edit from code can raise its change handler, which would look up a half-prepared
    // id and move the selection of combo 1011. The guard blocks that until the text is in place.
    m_nUpdateGuard = 1;
    // Padded to three digits, so 0x2a is shown as "02a" and still forms a four-digit SId with the
    // country digit.
    SetTextOf(1076, Format("%03x", m_nNewServiceRef));
    m_nUpdateGuard = 3;
    SetTextOf(1069, Format("%02d", m_nNewDay));
    SetTextOf(1070, Format("%02d", m_nNewHour));
    SetTextOf(1071, Format("%02d", m_nNewMinutes));
    // Comes after the three number edits, since their change handler selects a line as well; this
    // way the stored code has the last word. Values outside 0 to 2 select the blank line.
    if (platform::ComboBox* c = ComboAt(1006)) c->SetCurSel(m_nSpecialCode >= 0 && m_nSpecialCode <= 2 ? m_nSpecialCode : kNoSpecialCodeLine);
  }
  // 7. a forced other ensemble; only a new FIG loses its service (a stored one keeps the
  // service it was coded for, which OK codes again)
  if (OeForced(16)) m_bOtherEnsemble = 1;
  if (m_bOtherEnsemble && !m_pItem) {
    if (platform::ComboBox* c = ComboAt(1008)) c->SetCurSel(0);
    if (platform::ComboBox* c = ComboAt(1007)) c->SetCurSel(0);
    m_strServiceRef.clear();
  }
}

void CProgrammeNumberDlg::OnOtherEnsemble() {
  UpdateData(true);
  // When the other-ensemble mode is forced, unticking the box has no effect: the flag goes back to
  // 1 and UpdateData(false) ticks the box again.
  if (OeForced(16)) m_bOtherEnsemble = 1;
  if (m_bOtherEnsemble) {
    if (platform::ComboBox* c = ComboAt(1008)) c->SetCurSel(0);
    if (platform::ComboBox* c = ComboAt(1007)) c->SetCurSel(0);
    m_strServiceRef.clear();
  }
  UpdateData(false);
}

// Copies the chosen service into the country combo and the reference edit. Those two are what
// EncodeFig hands over; the service combo is only a way to fill them. A data service is refused
// and the reference emptied, because its SId does not fit the 16-bit form.
void CProgrammeNumberDlg::OnSelchangeService() {
  UpdateData(true);
  CServiceList* services = Services();
  CComboPort port(ComboAt(1008));
  const CServiceEntry* service = services ? services->GetSelected(port) : nullptr;
  if (!service) return;
  if (service->GetLongSId()) {
    ReportValueError(1, kNoDataServiceIdsText);
    port.SetCurSel(0);
    m_strServiceRef.clear();
  } else {
    m_strCountryId = Format("%X", service->GetCountryId());
    CComboPort country(ComboAt(1007));
    SelectComboByFirstHexDigit(country, m_strCountryId);
    m_strServiceRef = Format("%lx", static_cast<unsigned long>(service->GetServiceReference()));
  }
  UpdateData(false);
}

void CProgrammeNumberDlg::OnChangeServiceId() {
  UpdateData(true);
  const std::string sid = SelectedText(1007).substr(0, 1) + m_strServiceRef;
  CServiceList* services = Services();
  if (services && services->FindText(sid, 0))
    SelectService(1008, sid);
  else if (platform::ComboBox* c = ComboAt(1008))
    c->SetCurSel(0);
}

void CProgrammeNumberDlg::OnSelchangeUpdate() {
  platform::ComboBox* update = ComboAt(1073);
  m_bUpdate = update && update->GetCurSel() > 0 ? 1 : 0;
  ShowRedirection(m_bUpdate != 0);
  // Hiding the controls does not clear them; what was entered stays in the edits.
  if (!m_bUpdate) return;
  CServiceList* services = Services();
  if (services) {
    CComboPort port(ComboAt(1011));
    services->FillCombo(port);
  }
  SelectService(1011, m_strNewServiceId);
  if (CDataLists* lists = DataLists()) {
    CComboPort country(ComboAt(1009));
    lists->FillCountryCombo(&country, -1, -1);
    SelectComboByFirstHexDigit(country, m_strNewCountryId);
  }
  // The reference is filled in only if the stored new service is in the list; otherwise the edit
  // keeps its text. The guard stops this change from starting another lookup.
  if (const CServiceEntry* known = services ? services->FindText(m_strNewServiceId, 0) : nullptr) {
    m_nUpdateGuard = 1;
    SetTextOf(1076, Format("%lx", static_cast<unsigned long>(known->GetServiceReference())));
    m_nUpdateGuard = 3;
  }
}

void CProgrammeNumberDlg::OnSelchangeNewService() {
  if (m_nUpdateGuard != 3) return;
  // Holds off OnChangeNewServiceId while the country combo and the reference are set below. Every
  // path from here must reach the reset to 3 at the end; an early return in between would leave
  // both new-service handlers dead.
  m_nUpdateGuard = 1;
  UpdateData(true);
  CServiceList* services = Services();
  CComboPort port(ComboAt(1011));
  if (const CServiceEntry* service = services ? services->GetSelected(port) : nullptr) {
    if (service->GetLongSId()) {
      ReportValueError(1, kNoDataServiceIdsText);
      port.SetCurSel(0);
      SetTextOf(1076, "");
    } else {
      m_strNewCountryId = Format("%X", service->GetCountryId());
      CComboPort country(ComboAt(1009));
      SelectComboByFirstHexDigit(country, m_strNewCountryId);
      SetTextOf(1076, Format("%lx", static_cast<unsigned long>(service->GetServiceReference())));
    }
  }
  UpdateData(false);
  m_nUpdateGuard = 3;
}

void CProgrammeNumberDlg::OnChangeNewServiceId(bool fromEdit) {
  if (m_nUpdateGuard != 3) return;
  // Both values block re-entry in the same way; 2 merely records that the edit was the source. The
  // guard also covers the selection in combo 1011 made below.
  m_nUpdateGuard = fromEdit ? 2 : 1;
  // Read straight from the controls, since the new reference has no member text behind it. The
  // edit has no length limit in DoDataExchange, so the text is cut to 100 characters here.
  const std::string sid = SelectedText(1009).substr(0, 1) + TextOf(1076).substr(0, 100);
  CServiceList* services = Services();
  if (services && services->FindText(sid, 0))
    SelectService(1011, sid);
  else if (platform::ComboBox* c = ComboAt(1011))
    c->SetCurSel(0);
  m_nUpdateGuard = 3;
}

void CProgrammeNumberDlg::OnSelchangeSpecialCode() {
  platform::ComboBox* code = ComboAt(1006);
  const int line = code ? code->GetCurSel() : -1;
  if (line >= 0 && line <= 2) {
    SetTextOf(1069, "00");
    SetTextOf(1070, "00");
    SetTextOf(1071, Format("%02d", line));
  } else if (line == kNoSpecialCodeLine) {
    SetTextOf(1069, "");
    SetTextOf(1070, "");
    SetTextOf(1071, "");
  }
}

void CProgrammeNumberDlg::OnChangeNewNumber() {
  std::string day = TextOf(1069), hour = TextOf(1070), minutes = TextOf(1071);
  if (CheckNumberField(day, 2, 31, 0, 'd') != kNumberValid || CheckNumberField(hour, 2, 23, 0, 'd') != kNumberValid ||
      CheckNumberField(minutes, 2, 59, 0, 'd') != kNumberValid)
    return;
  // std::stoi throws on text without a number, so the checks above have to come first.
  const int d = std::stoi(day), h = std::stoi(hour), m = std::stoi(minutes);
  platform::ComboBox* code = ComboAt(1006);
  if (!code) return;
  code->SetCurSel(d == 0 && h == 0 && m <= 2 ? m : kNoSpecialCodeLine);
}

// The main fields come from members and the rest from controls, so UpdateData(true) must have run
// since the last edit.
CFigList* CProgrammeNumberDlg::EncodeFig() {
  CProgrammeNumberValues v;
  v.m_pItem = m_pItem;
  v.m_bOtherEnsemble = m_bOtherEnsemble != 0;
  v.m_strCountryLine = SelectedText(1007);
  v.m_strServiceRef = m_strServiceRef;
  v.m_strDate = m_strDay;
  v.m_strHour = m_strHour;
  v.m_strMinutes = m_strMinutes;
  // A combo without a selection returns -1, which counts as flag 0 here and in the next line.
  if (platform::ComboBox* c = ComboAt(1072)) v.m_nContinuationSel = c->GetCurSel() > 0 ? 1 : 0;
  if (platform::ComboBox* c = ComboAt(1073)) v.m_nUpdateSel = c->GetCurSel() > 0 ? 1 : 0;
  // The new service and number are passed even while hidden; m_nUpdateSel tells the coder whether
  // the re-direction is set.
  v.m_strNewCountryLine = SelectedText(1009);
  v.m_strNewServiceRef = TextOf(1076);
  v.m_strNewDate = TextOf(1069);
  v.m_strNewHour = TextOf(1070);
  v.m_strNewMinutes = TextOf(1071);
  CProgrammeNumberCoder coder(Context());
  CFigList* list = coder.Encode(v);
  if (list) m_pItem = v.m_pItem;
  return list;
}

// Nothing is written to the members if the coder returns an error, and its result goes back to the
// caller.
int CProgrammeNumberDlg::DecodeFig() {
  CProgrammeNumberValues v;
  CProgrammeNumberCoder coder(nullptr);
  const int result = coder.Decode(m_pItem, v);
  if (result != 0) return result;
  m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
  m_strServiceId = v.m_strServiceId;
  m_strCountryId = v.m_strCountryId;
  m_strServiceRef = v.m_strServiceRef;
  m_strDay = v.m_strDate;
  m_strHour = v.m_strHour;
  m_strMinutes = v.m_strMinutes;
  m_bContinuation = v.m_bContinuation ? 1 : 0;
  m_bUpdate = v.m_bUpdate ? 1 : 0;
  m_nSpecialCode = v.m_nSpecialCode;
  // Without the update flag the new-service and new-number members are not touched. With it, the
  // texts become numbers, which InitFigDialog later formats for the edits; a reference that does
  // not parse as hexadecimal becomes 0.
  if (m_bUpdate) {
    m_strNewServiceId = v.m_strNewServiceId;
    m_strNewCountryId = v.m_strNewCountryId;
    long value = 0;
    m_nNewServiceRef = ParseNumberStrict(v.m_strNewServiceRef, value, 'x') ? static_cast<int>(value) : 0;
    m_nNewDay = std::stoi(v.m_strNewDate);
    m_nNewHour = std::stoi(v.m_strNewHour);
    m_nNewMinutes = std::stoi(v.m_strNewMinutes);
  }
  return 0;
}

}  // namespace vyd::figencoding
