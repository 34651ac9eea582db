/*
 * Edits FIG 0/10 with the date in two linked forms, a Modified Julian Date and day, month and
 * year. A change in one form recomputes the other, and two flags stop the resulting change
 * notifications from running back. The coder receives only the MJD, so the calendar fields are an
 * input aid and DecodeFig derives them again. OnOK has its own sequence because coding can succeed
 * without returning a list; m_bCoded, set by EncodeFig, tells success from refusal.
 */
#include "figencoding/ui/dialogs/DateTimeDlg.h"

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/coders/TriggerDateCoders.h"
#include "figencoding/ui/NeloView.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding {

CDateTimeDlg::CDateTimeDlg(CNeloView* view)
    : CInfoFigDialog(view, 10, platform::DialogTemplate{157, "Nelo: Date and Time (0/10)", 196, 255}) {
  MapNotify(1072, platform::EN_CHANGE, [this] { OnChangeMjd(); });
  MapNotify(1142, platform::CBN_SELCHANGE, [this] { OnSelchangeUtcFlag(); });
  for (int id : {1143, 1144, 1145}) MapNotify(id, platform::EN_CHANGE, [this] { UpdateMjdFromDate(); });
  ResetFields();
}

void CDateTimeDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_strHour.clear();
  m_strMinutes.clear();
  m_strDay.clear();
  m_strMonth.clear();
  m_strMjd.clear();
  m_strYear.clear();
  m_strSeconds.clear();
  m_strMilliseconds.clear();
  m_bUpdatingFromMjd = m_bUpdatingFromDate = 0;
  m_nUtcForm = m_nLeapSecond = m_nConfidence = 0;
}

void CDateTimeDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.Text("Leap Second Ind.", 7, 7, 58, 8, SS_LEFT, 1105);
  // In this combo and the two other ones the entry index is the coded value, so the order of the
  // texts matters.
  b.Combo(1140, 69, 7, 120, 64, CBS_DROPDOWNLIST, {"0: day not contains leap second", "1: day contains leap second"});
  b.Text("Confidence Ind.", 7, 25, 58, 8, SS_LEFT, 1106);
  b.Combo(1141, 69, 25, 120, 63, CBS_DROPDOWNLIST, {"0: time not in agreed tolerance", "1: time in agreed tolerance"});
  b.GroupBox("Date", 7, 43, 182, 81, 1341);
  b.Text("Day (1..31)", 13, 60, 50, 10, SS_LEFT, 1081);
  b.Edit(1143, 76, 56, 26, 14);
  b.Text("Month (1..12)", 13, 78, 50, 10, SS_LEFT, 1082);
  b.Edit(1144, 76, 74, 26, 14);
  b.Text("Year (1858..2217)", 13, 99, 59, 8, SS_LEFT, 1083);
  b.Edit(1145, 76, 93, 26, 14);
  b.Text("Modified Julian Date ", 118, 58, 67, 8, SS_LEFT, 1339);
  b.Text("(0.131071 dec):", 118, 68, 59, 8, SS_LEFT, 1340);
  b.Edit(1072, 118, 80, 64, 14);
  b.Text("FIG not ready yet!!", 37, 111, 87, 8, SS_LEFT, 1107);
  b.GroupBox("Co-ordinated Universal Time (UTC)", 7, 132, 121, 108, 1342);
  b.Text("UTC Flag", 15, 147, 35, 8, SS_LEFT, 1343);
  b.Combo(1142, 52, 144, 59, 64, CBS_DROPDOWNLIST, {"0: short form", "1: long form"});
  b.Text("Hour (0..23)", 15, 172, 50, 10, SS_LEFT, 1344);
  b.Edit(1146, 69, 168, 20, 14);
  b.Text("Min. (0..59)", 15, 190, 39, 10, SS_LEFT, 1345);
  b.Edit(1147, 69, 186, 20, 14);
  b.Text("Sec. (0..59)", 15, 207, 50, 10, SS_LEFT, 1148);
  b.Edit(1065, 69, 203, 20, 14);
  b.Text("MSec. (0..999)", 15, 225, 52, 10, SS_LEFT, 1149);
  b.Edit(1067, 69, 221, 20, 14);
  b.PushButton(platform::IDOK, "OK", 137, 202, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 137, 228, 50, 14);
}

void CDateTimeDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  // Each length check follows the exchange of the same field, so a failure is tied to that
  // control. Seconds and milliseconds are left out: InitFigDialog writes them and EncodeFig reads
  // them directly.
  DDX_Text(dx, 1146, m_strHour);
  DDV_MaxChars(dx, m_strHour, 2);
  DDX_Text(dx, 1147, m_strMinutes);
  DDV_MaxChars(dx, m_strMinutes, 2);
  DDX_Text(dx, 1143, m_strDay);
  DDV_MaxChars(dx, m_strDay, 2);
  DDX_Text(dx, 1144, m_strMonth);
  DDV_MaxChars(dx, m_strMonth, 2);
  DDX_Text(dx, 1072, m_strMjd);
  DDV_MaxChars(dx, m_strMjd, 6);
  DDX_Text(dx, 1145, m_strYear);
  DDV_MaxChars(dx, m_strYear, 4);
}

void CDateTimeDlg::ShowLongForm(bool on) { ShowIds({1065, 1067, 1148, 1149}, on); }

void CDateTimeDlg::InitFigDialog() {
  if (platform::ComboBox* c = ComboAt(1140)) c->SetCurSel(m_nLeapSecond);
  if (platform::ComboBox* c = ComboAt(1141)) c->SetCurSel(m_nConfidence);
  if (platform::ComboBox* c = ComboAt(1142)) c->SetCurSel(m_nUtcForm);
  ShowLongForm(m_nUtcForm == 1);
  // the seconds of a decoded long form (the edits are not exchanged)
  SetTextOf(1065, m_strSeconds);
  SetTextOf(1067, m_strMilliseconds);
}

// Only the visibility changes. Seconds and milliseconds keep their text, which is back when the
// long form is chosen again.
void CDateTimeDlg::OnSelchangeUtcFlag() {
  platform::ComboBox* c = ComboAt(1142);
  ShowLongForm(c && c->GetCurSel() == 1);
}

// Each SetTextOf on a date field triggers UpdateMjdFromDate. Without m_bUpdatingFromMjd, setting
// the year would already compute an MJD from the new year with the old month and day and overwrite
// the input. For example, 51544 gives 2000, 01 and 01.
void CDateTimeDlg::OnChangeMjd() {
  if (m_bUpdatingFromDate) return;
  m_bUpdatingFromMjd = 1;
  std::string text = TextOf(1072);
  // The check takes the text by reference, so the original is kept to tell an emptied field from a
  // refused one. A refused number clears the date, an emptied field leaves it.
  const std::string typed = text;
  long mjd = 0;
  // 131071 is 2^17 - 1, the largest 17-bit number.
  if (CheckNumberField(text, 6, 131071, 0, 'd') == kNumberValid && ParseNumberStrict(text, mjd, 'd')) {
    int year = 0, month = 0, day = 0;
    MjdToDate(mjd, year, month, day);
    SetTextOf(1145, Format("%04d", year));
    SetTextOf(1144, Format("%02d", month));
    SetTextOf(1143, Format("%02d", day));
  } else if (!typed.empty()) {
    SetTextOf(1145, "");
    SetTextOf(1144, "");
    SetTextOf(1143, "");
  }
  m_bUpdatingFromMjd = 0;
}

// The reverse of OnChangeMjd, called for each of the three date fields. While the date is
// incomplete or out of range the MJD is cleared, so no outdated number remains; 1, 1 and 2000 give
// "051544".
void CDateTimeDlg::UpdateMjdFromDate() {
  if (m_bUpdatingFromMjd) return;
  m_bUpdatingFromDate = 1;
  std::string day = TextOf(1143), month = TextOf(1144), year = TextOf(1145);
  // These checks also protect std::stoi below, which throws on text that does not start with a
  // number.
  if (CheckNumberField(day, 2, 31, 1, 'd') == kNumberValid && CheckNumberField(month, 2, 12, 1, 'd') == kNumberValid &&
      CheckNumberField(year, 4, 2217, 1858, 'd') == kNumberValid) {
    const long mjd = DateToMjd(std::stoi(year), std::stoi(month), std::stoi(day));
    SetTextOf(1072, Format("%06ld", mjd));
  } else {
    SetTextOf(1072, "");
  }
  m_bUpdatingFromDate = 0;
}

// BuildFig decides whether the input can be coded, and its outcome stays in m_bCoded and
// m_strCodedFig. A null return alone therefore does not mean refusal; the caller has to look at
// m_bCoded too.
CFigList* CDateTimeDlg::EncodeFig() {
  CDateTimeValues v;
  v.m_pItem = m_pItem;
  if (platform::ComboBox* c = ComboAt(1142)) v.m_nUtcSel = c->GetCurSel() > 0 ? c->GetCurSel() : 0;
  if (platform::ComboBox* c = ComboAt(1140)) v.m_nLsiSel = c->GetCurSel() > 0 ? c->GetCurSel() : 0;
  if (platform::ComboBox* c = ComboAt(1141)) v.m_nConfSel = c->GetCurSel() > 0 ? c->GetCurSel() : 0;
  v.m_strMjd = m_strMjd;
  v.m_strHour = m_strHour;
  v.m_strMinutes = m_strMinutes;
  v.m_strSeconds = TextOf(1065);
  v.m_strMilliSeconds = TextOf(1067);
  CDateTimeCoder coder(Context());
  std::string fig;
  m_bCoded = coder.BuildFig(v, fig);
  m_strCodedFig = m_bCoded ? fig : std::string();
  if (!m_bCoded) return nullptr;
  return coder.Encode(v);  // checks the edited item and stores nothing
}

void CDateTimeDlg::OnOK() {
  // no guard: OK codes in every mode; a FIG that is coded has no list to go to, so the
  // dialog closes as after a stored one, and a refused one keeps the window and its input
  if (!UpdateData(true)) return;
  CNeloView* view = m_pView;
  // The view knows this dialog only for the duration of EncodeFig; the pointer is taken back
  // before any of the returns below.
  if (view) view->SetCodingDialog(this);
  CFigList* list = EncodeFig();
  if (view) view->SetCodingDialog(nullptr);
  if (!m_bCoded && !list) return;
  if (view && !HasWindow()) return;  // the edited item had vanished: the coding closed the dialog
  // Fetched before the dialog ends. After hide() only the locals view, list and closeMessage are
  // used, and list may be null here.
  const unsigned closeMessage = CloseMessage();
  EndDialog(platform::IDOK);
  hide();
  if (!view) return;
  view->AcceptCodedList(list);
  view->SendMessage(closeMessage, 1, 0);
}

int CDateTimeDlg::DecodeFig() {
  CDateTimeValues v;
  CDateTimeCoder coder(nullptr);
  const int result = coder.Decode(m_pItem, v);
  // An empty MJD has to stop here, since std::stol would throw on it. The members then keep their
  // values, although the returned result can be 0.
  if (result != 0 || !m_pItem || v.m_strMjd.empty()) return result;
  m_nUtcForm = v.m_nUtcSel;
  m_nLeapSecond = v.m_nLsiSel;
  m_nConfidence = v.m_nConfSel;
  m_strMjd = v.m_strMjd;
  m_strHour = v.m_strHour;
  m_strMinutes = v.m_strMinutes;
  m_strSeconds = v.m_strSeconds;
  m_strMilliseconds = v.m_strMilliSeconds;
  int year = 0, month = 0, day = 0;
  // The calendar date is not among the decoded values, so it is computed from the MJD and padded
  // just as OnChangeMjd does.
  MjdToDate(std::stol(v.m_strMjd), year, month, day);
  m_strYear = Format("%04d", year);
  m_strMonth = Format("%02d", month);
  m_strDay = Format("%02d", day);
  return 0;
}

}  // namespace vyd::figencoding
