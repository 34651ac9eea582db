/*
 * Edits FIG 0/22 in two forms that share one screen area: a main identifier with coarse and fine
 * coordinates, or a list of up to four subfields with offsets. OnFormSwitch shows one form, and
 * OnRow then fits the captions of the degree fields to the chosen row. Row 3 is the longitude in
 * the main form but the latitude offset in the subfield form, and both calculation handlers depend
 * on that. Coordinates are hex text read from and written to the controls directly; only the main
 * id and the two checks pass through the data exchange.
 */
#include "figencoding/ui/dialogs/TransmitterIdDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>

#include <cmath>
#include <cstdlib>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/FrequencyTiiCoders.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/CoordinateFields.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {

constexpr int kKey = 22;

platform::DialogTemplate Template162() {
  return {162, "Nelo: Transmitter Identification Information  (0/22)", 342, 273};
}

using D = CTransmitterIdDlg;

// Captions, group boxes and fields that appear in only one of the two forms. OnFormSwitch shows
// one set and hides the other; a new control of a form belongs in its set.
constexpr int kSubControls[] = {1232, 1233, 1238, 1239, 1246, 1244, 1190, 1164, 1235, 1234, 1237, 1236};
constexpr int kMainControls[] = {1243, 1253, 1252, 1227, 1225, 1242, 1230, 1226, 1228, 1229, 1231};
constexpr int kDegreeCaptions[] = {D::IDC_DEGREE_89, D::IDC_DEGREE_179, D::IDC_DEGREE_4, D::IDC_DEGREE_10};
constexpr DegreeFields kDegreeFields = {D::IDC_NEGATIVE, D::IDC_DEGREES, D::IDC_MINUTES, D::IDC_SECONDS};
constexpr int kSecondsCaptions[] = {D::IDC_SECONDS_CAPTION, D::IDC_SECONDS_9, D::IDC_SECONDS_19};

// Units per degree: coarse (FIG 0/11) and fine.
constexpr double kLatitudeUnits = 364.0888888888889;
// A signed 16-bit range spread over the angle: 32768/90 for latitude and 32768/180 for longitude.
// The fine units below are 16 times smaller, one hex digit more.
constexpr double kLongitudeUnits = 182.04444444444445;
constexpr double kLatitudeFineUnits = 5825.422222222222;
constexpr double kLongitudeFineUnits = 2912.711111111111;

// Formats a 16-bit coarse value without a fine part; 0x7fff is the largest positive value in
// 16-bit two's complement.
std::string CoarseText(bool longitude, const std::string& coarse) {
  std::string out;
  return FormatCoordinateText(out, longitude, "", coarse.c_str(), 0x7fff, nullptr);
}

// A value in fine units alone (a fine part, an offset).
std::string FineText(bool longitude, const std::string& fine, long signLimit) {
  // The coarse part is passed as "0", so the text shows the fine units alone. Callers give 0xf for
  // the single fine digit and 0x7fff for a 16-bit offset.
  std::string out;
  return FormatCoordinateText(out, longitude, "", "0", signLimit, fine.c_str());
}

}  // namespace

// Packs 5 + 11 + 16 + 16 bits into 6 bytes, written as 12 hex digits. The delay starts at bit 2 of
// the first byte, right below the SubId. SubId 5, delay 100, offsets 0010 and fff0: 5 * 2048 + 100
// = 10340 = 2864 hex, so the entry is 28640010fff0. The caller checks the ranges.
std::string BuildSubfield(int subId, int timeDelay, unsigned latOffset, unsigned longOffset) {
  std::string entry;
  InsertBits(entry, 7, std::to_string(subId), 5, 'd');
  InsertBits(entry, 2, std::to_string(timeDelay), 11, 'd');
  InsertBits(entry, 7, Format("%x", latOffset & 0xFFFFu), 16, 'x');
  InsertBits(entry, 7, Format("%x", longOffset & 0xFFFFu), 16, 'x');
  return entry;
}

// Reads back what BuildSubfield writes, with the same widths; the byte positions are 0, 0, 2 and
// 4. An entry below 12 digits returns false and leaves the results untouched. The offsets stay hex
// text, ready for the edit fields.
bool ReadSubfield(std::string_view entry, int& subId, int& timeDelay, std::string& latOffset,
                  std::string& longOffset) {
  if (entry.size() < 12) return false;
  std::string sub, td;
  ExtractBits(sub, 0, 7, entry, 5, 'd');
  ExtractBits(td, 0, 2, entry, 11, 'd');
  ExtractBits(latOffset, 2, 7, entry, 16, 'x', true);
  ExtractBits(longOffset, 4, 7, entry, 16, 'x', true);
  subId = std::atoi(sub.c_str());
  timeDelay = std::atoi(td.c_str());
  return true;
}

CTransmitterIdDlg::CTransmitterIdDlg(CNeloView* view) : CFigDialog(view, kKey, Template162()) {
  MapHandlers();
  m_strMainId.clear();
  m_bContinuation = 0;
  m_bSubIdentifier = 0;
}

// Done here because the handlers capture this and the members are still alive at this point.
CTransmitterIdDlg::~CTransmitterIdDlg() { DestroyControls(); }

// Marks the FIG as new, which makes InitFigDialog start with an empty main identifier form.
// DecodeFig replaces the mark for a stored FIG.
void CTransmitterIdDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bNewFig = 1;
  m_bContinuation = 0;
}

void CTransmitterIdDlg::MapHandlers() {
  MapCommand(IDC_OK, [this] { OnOK(); });
  MapCommand(IDC_CANCEL, [this] { OnCancel(); });
  MapCommand(IDC_SUB_IDENTIFIER, [this] { OnFormSwitch(); });
  // One handler serves the three radio buttons; each lambda keeps its own id, which tells OnRow
  // what was chosen.
  for (int id : {IDC_ROW_LATITUDE, IDC_ROW_THREE, IDC_ROW_FOUR}) MapCommand(id, [this, id] { OnRow(id); });
  MapCommand(IDC_INSERT, [this] { OnInsert(); });
  MapCommand(IDC_DELETE, [this] { OnDelete(); });
  MapNotify(IDC_SUBFIELD_LIST, platform::LBN_SELCHANGE, [this] { OnSubfieldSelchange(); });
  MapCommand(IDC_CALC_TO_CODED, [this] { OnCalcToCoded(); });
  MapCommand(IDC_CALC_TO_DEGREES, [this] { OnCalcToDegrees(); });
}

void CTransmitterIdDlg::CreateControls(platform::DialogBuilder& b) {
  using platform::SS_LEFT;
  b.CheckBox(IDC_CONTINUATION, "Continuation Flag", 250, 5, 80, 10)->hide();
  b.Text("MainId ( 0... 5 )", 7, 8, 70, 8, SS_LEFT, IDC_MAIN_ID_CAPTION_MODE3);
  b.Text("MainId (0...69)", 7, 8, 70, 8, SS_LEFT, IDC_MAIN_ID_CAPTION);
  b.Edit(IDC_MAIN_ID, 80, 6, 30, 12);
  b.CheckBox(IDC_SUB_IDENTIFIER, "SubIdentifier", 130, 7, 70, 10, platform::WS_TABSTOP);
  b.GroupBox("Main Identifier", 5, 22, 332, 100, 1243);
  b.GroupBox("", 9, 30, 238, 36, 1253);
  b.GroupBox("", 9, 66, 238, 36, 1252);
  b.GroupBox("Subfield List", 5, 22, 332, 100, 1232);
  const struct {
    int caption;
    const char* text;
    int edit;
  } rows[] = {{1227, "Latitude Coarse   ( 0 ... ffff)", IDC_LAT_COARSE},
              {1242, "Latitude Fine    ( 0 ... f)", IDC_LAT_FINE},
              {1226, "Longitude Coarse ( 0 ... ffff)", IDC_LONG_COARSE},
              {1229, "Longitude Fine  ( 0 ... f)", IDC_LONG_FINE},
              {1246, "SubId ( 1 ... 23)", IDC_SUBID},
              {1190, "Time Delay ( 0 ... 2047)", IDC_TIME_DELAY},
              {1235, "Latitude Offset   ( 0 ... ffff)", IDC_LAT_OFFSET},
              {1237, "Longitude Offset ( 0 ... ffff)", IDC_LONG_OFFSET}};
  // The first four rows belong to the main form and the last four to the subfield form. The index
  // modulo 4 puts both sets on the same four lines, so they must never be visible together.
  const int rowY[] = {38, 52, 74, 88};
  for (int i = 0; i < 8; ++i) {
    b.Text(rows[i].text, 14, rowY[i % 4] + 2, 100, 8, SS_LEFT, rows[i].caption);
    b.Edit(rows[i].edit, 115, rowY[i % 4], 40, 12);
  }
  const int texts[] = {IDC_ROW1_TEXT, IDC_ROW2_TEXT, IDC_ROW3_TEXT, IDC_ROW4_TEXT};
  for (int i = 0; i < 4; ++i)
    b.Edit(texts[i], 160, rowY[i], 84, 12, platform::ES_AUTOHSCROLL | platform::ES_READONLY);
  b.List(IDC_SUBFIELD_LIST, 252, 32, 80, 64, platform::LBS_NOTIFY);
  b.PushButton(IDC_INSERT, "Insert", 252, 102, 38, 14);
  b.PushButton(IDC_DELETE, "Del", 294, 102, 38, 14);

  b.GroupBox("Calculation of Coordinates", 5, 128, 332, 110, 1210);
  b.Text("Select", 12, 138, 40, 8, SS_LEFT, IDC_SELECT_MAIN);
  b.Text("Select", 12, 138, 40, 8, SS_LEFT, 1213);
  b.RadioButton(IDC_ROW_LATITUDE, "Row 1", 12, 150, 50, 10, platform::WS_GROUP | platform::WS_TABSTOP);
  b.RadioButton(IDC_ROW_THREE, "Row 3", 12, 164, 50, 10);
  b.RadioButton(IDC_ROW_FOUR, "Row 4", 12, 178, 50, 10);
  b.Text("Degrees ( 0 ... 89)", 80, 140, 70, 8, SS_LEFT, IDC_DEGREE_89);
  b.Text("Degrees ( 0 ..179)", 80, 140, 70, 8, SS_LEFT, IDC_DEGREE_179);
  b.Text("Degrees ( 0 ... 4)", 80, 140, 70, 8, SS_LEFT, IDC_DEGREE_4);
  b.Text("Degrees ( 0 ... 10)", 80, 140, 70, 8, SS_LEFT, IDC_DEGREE_10);
  b.Edit(IDC_DEGREES, 155, 138, 30, 12);
  b.Text("Minutes ( 0 ... 59)", 80, 156, 70, 8, SS_LEFT, IDC_MINUTES_CAPTION);
  b.Edit(IDC_MINUTES, 155, 154, 30, 12);
  b.Text("Seconds ( 0 ... 59)", 80, 172, 70, 8, SS_LEFT, IDC_SECONDS_CAPTION);
  b.Text("Seconds ( 0 ... 9)", 80, 172, 70, 8, SS_LEFT, IDC_SECONDS_9)->hide();
  b.Text("Seconds ( 0 ... 19)", 80, 172, 70, 8, SS_LEFT, IDC_SECONDS_19)->hide();
  b.Edit(IDC_SECONDS, 155, 170, 30, 12);
  b.CheckBox(IDC_NEGATIVE, "", 80, 190, 10, 10, platform::WS_TABSTOP);
  b.Text("negativ (Offset/South/West)", 92, 191, 100, 8);
  b.PushButton(IDC_CALC_TO_CODED, " << Calc", 220, 140, 60, 14);
  b.PushButton(IDC_CALC_TO_DEGREES, " Calc >>", 220, 160, 60, 14);
  OkButton(b, "OK", 40, 250, 50, 14);
  b.PushButton(IDC_CANCEL, "Cancel", 250, 250, 50, 14);
}

// The coordinate and subfield fields are missing here on purpose of use: UpdateData neither reads
// nor overwrites them, and the handlers go through Text and SetText.
void CTransmitterIdDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, IDC_CONTINUATION, m_bContinuation);
  platform::DDX_Check(dx, IDC_SUB_IDENTIFIER, m_bSubIdentifier);
  platform::DDX_Text(dx, IDC_MAIN_ID, m_strMainId);
}

std::vector<QWidget*> CTransmitterIdDlg::ServerModeAllowed() { return {GetDlgItem(IDC_SUBFIELD_LIST)}; }

void CTransmitterIdDlg::ShowControl(int id, bool show) {
  if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}
std::string CTransmitterIdDlg::Text(int id) { return platform::GetWindowText(GetDlgItem(id)); }
void CTransmitterIdDlg::SetText(int id, const std::string& text) { platform::SetWindowText(GetDlgItem(id), text); }
// Works for check boxes and radio buttons alike, and a missing control counts as unchecked. It
// shows the present state without a prior UpdateData(true).
bool CTransmitterIdDlg::Checked(int id) {
  auto* b = GetDlgItemAs<QAbstractButton>(id);
  return b && b->isChecked();
}
void CTransmitterIdDlg::Check(int id, bool checked) {
  if (auto* b = GetDlgItemAs<QAbstractButton>(id)) b->setChecked(checked);
}

void CTransmitterIdDlg::InitFigDialog() {
  // 1. the main id caption of the DAB mode
  INeloDocument* doc = Document();
  // The caption tells the range of the main id: 0..5 in DAB mode 3, otherwise 0..69. Without a
  // document the larger range is shown.
  const bool mode3 = doc && doc->CodingContext().GetDabMode() == 3;
  ShowControl(IDC_MAIN_ID_CAPTION_MODE3, mode3);
  ShowControl(IDC_MAIN_ID_CAPTION, !mode3);
  if (m_bNewFig) {
    // 2. a new FIG: the main identifier form
    m_bSubIdentifier = 0;
    m_strMainId.clear();
    // Needed before OnFormSwitch, which first reads the controls back and would otherwise take
    // over an old state of the SubIdentifier check.
    UpdateData(false);
    OnFormSwitch();
    return;
  }
  // 3. a stored FIG
  UpdateData(false);
  // Comes before the values are filled in, because the switch empties the four row texts and sets
  // the degree fields to 0.
  OnFormSwitch();
  if (m_bSubIdentifier) {
    if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_SUBFIELD_LIST)) {
      list->ResetContent();
      // The stored subfields are one string of 12 digits per entry; 24 digits give two lines. A
      // shorter remainder at the end is not listed.
      for (size_t at = 0; at + 12 <= m_strSubfields.size(); at += 12) list->AddString(m_strSubfields.substr(at, 12));
      list->SetCurSel(0);
      UpdateData(false);
      OnSubfieldSelchange();
    }
  } else {
    SetText(IDC_LAT_COARSE, m_strLatCoarse);
    SetText(IDC_LONG_COARSE, m_strLongCoarse);
    SetText(IDC_LAT_FINE, m_strLatFine);
    SetText(IDC_LONG_FINE, m_strLongFine);
    SetText(IDC_ROW1_TEXT, CoarseText(false, m_strLatCoarse));
    SetText(IDC_ROW3_TEXT, CoarseText(true, m_strLongCoarse));
    SetText(IDC_ROW2_TEXT, FineText(false, m_strLatFine, 0xf));
    SetText(IDC_ROW4_TEXT, FineText(true, m_strLongFine, 0xf));
  }
}

// Puts the dialog into the form that the SubIdentifier check selects and starts it with its first
// calculation row. The coded fields and the subfield list keep their contents, so switching back
// and forth does not lose them.
void CTransmitterIdDlg::OnFormSwitch() {
  UpdateData(true);
  for (int id : {IDC_ROW_LATITUDE, IDC_ROW_THREE, IDC_ROW_FOUR}) {
    if (auto* r = GetDlgItemAs<QAbstractButton>(id)) {
      // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
      // lifted for the moment.
      r->setAutoExclusive(false);
      r->setChecked(false);
      r->setAutoExclusive(true);
    }
  }
  for (int id : {IDC_DEGREES, IDC_MINUTES, IDC_SECONDS}) SetText(id, "0");
  for (int id : {IDC_ROW1_TEXT, IDC_ROW2_TEXT, IDC_ROW3_TEXT, IDC_ROW4_TEXT}) SetText(id, "");
  const bool sub = m_bSubIdentifier != 0;
  for (int id : kSubControls) ShowControl(id, sub);
  for (int id : kMainControls) ShowControl(id, !sub);
  ShowControl(IDC_ROW1_TEXT, !sub);
  ShowControl(IDC_ROW2_TEXT, !sub);
  ShowControl(IDC_SELECT_MAIN, !sub);
  ShowControl(IDC_DEGREE_89, !sub);
  ShowControl(IDC_ROW_LATITUDE, !sub);
  ShowControl(IDC_ROW_THREE, true);
  ShowControl(IDC_ROW_FOUR, sub);
  if (sub) ShowControl(IDC_NEGATIVE, true);
  ShowControl(IDC_DEGREE_179, false);
  // The subfield form has no coordinate in row 1, so it starts with row 3, the latitude offset.
  // OnRow is called directly to bring the captions in line with the new selection.
  const int row = sub ? IDC_ROW_THREE : IDC_ROW_LATITUDE;
  Check(row, true);
  OnRow(row);
}

// The degree captions share one place, so all are hidden before the fitting one is shown. The form
// is read from the check itself, as no UpdateData(true) has run here when a radio button is
// clicked.
void CTransmitterIdDlg::OnRow(int id) {
  const bool sub = Checked(IDC_SUB_IDENTIFIER);
  for (int caption : kDegreeCaptions) ShowControl(caption, false);
  for (int caption : kSecondsCaptions) ShowControl(caption, false);
  ShowControl(IDC_SECONDS_CAPTION, true);
  ShowControl(IDC_MINUTES_CAPTION, true);
  ShowControl(IDC_DEGREES, true);
  ShowControl(IDC_MINUTES, true);
  if (!sub) {
    ShowControl(id == IDC_ROW_LATITUDE ? IDC_DEGREE_89 : IDC_DEGREE_179, true);
    ShowControl(IDC_NEGATIVE, true);
  } else {
    // Offsets are limited by 16 signed bits in fine units: 32767 is about 5.6 degrees of latitude
    // or 11.2 of longitude, so 4 and 10 whole degrees fit with any minutes and seconds.
    ShowControl(id == IDC_ROW_FOUR ? IDC_DEGREE_10 : IDC_DEGREE_4, true);
  }
}

// Checks the four fields and appends them as one packed entry. The first bad field is reported and
// nothing is added; the list takes at most four entries.
void CTransmitterIdDlg::OnInsert() {
  UpdateData(true);
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_SUBFIELD_LIST);
  if (!list) return;
  if (list->GetCount() >= 4) {
    platform::AfxMessageBox(kSubIdFieldListFullText);
    return;
  }
  const struct {
    int id;
    int width;
    long max;
    long min;
    char format;
    // The maxima respect the bit widths of BuildSubfield: 23 fits into 5 bits, and 2047 is the
    // largest 11-bit number.
    const char* name;
  } fields[] = {{IDC_SUBID, 2, 23, 1, 'd', "SubId"},
                {IDC_TIME_DELAY, 4, 2047, 0, 'd', "Time Delay"},
                {IDC_LAT_OFFSET, 4, 0xFFFF, 0, 'x', "Lattitude Offset"},
                {IDC_LONG_OFFSET, 4, 0xFFFF, 0, 'x', "Longitude Offset"}};
  std::string values[4];
  for (int i = 0; i < 4; ++i) {
    values[i] = Text(fields[i].id);
    const int check = CheckNumberField(values[i], fields[i].width, fields[i].max, fields[i].min, fields[i].format);
    if (check != kNumberValid) {
      ReportValueError(check, fields[i].name);
      return;
    }
  }
  list->AddString(BuildSubfield(std::atoi(values[0].c_str()), std::atoi(values[1].c_str()),
                                ScanHex(values[2]).value_or(0), ScanHex(values[3]).value_or(0)));
  // Only the SubId is emptied. Delay and offsets stay as a starting point for the next entry.
  SetText(IDC_SUBID, "");
}

void CTransmitterIdDlg::OnDelete() {
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_SUBFIELD_LIST);
  if (!list) return;
  const int sel = list->GetCurSel();
  if (sel < 0) return;
  list->DeleteString(sel);
  list->SetCurSel(list->GetCount() > 0 ? (sel > 0 ? sel - 1 : 0) : -1);
}

// Spreads the selected entry over the edit fields and shows both offsets as readable angles. The
// degree fields go back to 0, since they do not belong to this entry.
void CTransmitterIdDlg::OnSubfieldSelchange() {
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_SUBFIELD_LIST);
  if (!list || list->GetCurSel() < 0) return;
  int sub = 0, delay = 0;
  std::string lat, lon;
  if (!ReadSubfield(list->GetText(list->GetCurSel()), sub, delay, lat, lon)) return;
  SetText(IDC_SUBID, std::to_string(sub));
  SetText(IDC_TIME_DELAY, std::to_string(delay));
  SetText(IDC_LAT_OFFSET, lat);
  SetText(IDC_ROW3_TEXT, FineText(false, lat, 0x7fff));
  SetText(IDC_LONG_OFFSET, lon);
  SetText(IDC_ROW4_TEXT, FineText(true, lon, 0x7fff));
  for (int id : {IDC_DEGREES, IDC_MINUTES, IDC_SECONDS}) SetText(id, "0");
}

// Turns degrees, minutes and seconds into the coded value of the selected row. The magnitude is
// calculated first and the sign applied afterwards, so the range test needs only the upper bound.
// In the main form, 10 degrees 30 minutes of latitude give 10.5 * 364.0889 = 3822.9, cut to 3822,
// coded 0eee, or f112 when negative.
void CTransmitterIdDlg::OnCalcToCoded() {
  UpdateData(true);
  const bool sub = m_bSubIdentifier != 0;
  const bool three = Checked(IDC_ROW_THREE), four = Checked(IDC_ROW_FOUR);
  // In the main form 89 or 179 degrees with 59 minutes and 59 seconds still give 32767 at most, so
  // no later range test is needed. The 12 for offsets is only a rough bound; the test against
  // 32767 decides.
  const long limit = sub ? 12 : (three || four ? 179 : 89);
  long values[3] = {0, 0, 0};
  if (!ReadDegreeFields(*this, kDegreeFields, limit, values)) return;
  const double v = static_cast<double>(values[0]) + values[1] * (1.0 / 60.0) + values[2] * (1.0 / 3600.0);
  long latitude = 0, longitude = 0;
  if (!sub) {
    latitude = static_cast<long>(v * kLatitudeUnits);
    longitude = static_cast<long>(v * kLongitudeUnits);
  } else {
    latitude = static_cast<long>(v * kLatitudeFineUnits);
    longitude = static_cast<long>(v * kLongitudeFineUnits);
    // Latitude units are twice as fine, so the unused latitude value may overflow while row 4 is
    // calculated: 6 degrees give 34952 for latitude but only 17476 for longitude. It therefore
    // counts only for row 3.
    if ((three && latitude > 32767) || longitude > 32767) {
      platform::AfxMessageBox(kSigned16TooHighText);
      return;
    }
  }
  if (Checked(IDC_NEGATIVE)) {
    latitude = -latitude;
    longitude = -longitude;
  }
  std::string fine;
  if (!sub) {
    const bool lon = three;
    const long value = lon ? longitude : latitude;
    // The mask turns a negative value into 16-bit two's complement; without it, the wider type
    // would print more than four digits.
    const std::string coarse = Format("%04lx", static_cast<unsigned long>(value) & 0xFFFFUL);
    SetText(lon ? IDC_LONG_COARSE : IDC_LAT_COARSE, coarse);
    SetText(lon ? IDC_ROW3_TEXT : IDC_ROW1_TEXT, CoarseText(lon, coarse));
    // Gets the untruncated degrees along with the coarse value, as the fine digit stands for what
    // the coarse units cannot express.
    ComputeFineCoordinate(fine, lon, v, value);
    SetText(lon ? IDC_LONG_FINE : IDC_LAT_FINE, fine);
    SetText(lon ? IDC_ROW4_TEXT : IDC_ROW2_TEXT, FineText(lon, fine, 0xf));
  } else if (three) {
    const std::string offset = Format("%04lx", static_cast<unsigned long>(latitude) & 0xFFFFUL);
    SetText(IDC_LAT_OFFSET, offset);
    SetText(IDC_ROW3_TEXT, FineText(false, offset, 0x7fff));
  } else {
    const std::string offset = Format("%04lx", static_cast<unsigned long>(longitude) & 0xFFFFUL);
    SetText(IDC_LONG_OFFSET, offset);
    SetText(IDC_ROW4_TEXT, FineText(true, offset, 0x7fff));
  }
}

// The way back from coded fields to degrees. Nothing is shown unless the fields needed for the
// selected row pass their check.
void CTransmitterIdDlg::OnCalcToDegrees() {
  UpdateData(true);
  const bool sub = m_bSubIdentifier != 0;
  const bool three = Checked(IDC_ROW_THREE);
  // Reads one hex field and reports a bad one under its name; the caller stops on false.
  auto checked = [this](int id, int width, long max, const char* name, std::string& out) {
    out = FirstLine(Text(id));
    const int check = CheckNumberField(out, width, max, 0, 'x');
    if (check != kNumberValid) {
      ReportValueError(check, name);
      return false;
    }
    return true;
  };
  // For an offset the coarse part stays "0" and the whole 16-bit value is passed as the fine part,
  // matching the fine units it was coded in.
  std::string coarse = "0", fine, shown;
  bool lon = false;
  if (!sub) {
    lon = three;
    if (!checked(lon ? IDC_LONG_COARSE : IDC_LAT_COARSE, 4, 0xFFFF, lon ? "Longitude Coarse" : "Latitude Coarse",
                 coarse))
      return;
    if (!checked(lon ? IDC_LONG_FINE : IDC_LAT_FINE, 1, 0xF, lon ? "Longitude Fine" : "Latitude Fine", fine)) return;
  } else {
    // Rows 3 and 4 swap their meaning against the main form: here row 3 is latitude, so longitude
    // is the other one.
    lon = !three;
    if (!checked(lon ? IDC_LONG_OFFSET : IDC_LAT_OFFSET, 4, 0xFFFF, lon ? "Longitude Offset" : "Latitude Offset", fine))
      return;
  }
  FormatCoarseFineCoordinateText(shown, lon, "", coarse, 0x7fff, fine);
  ShowDegreeFields(*this, kDegreeFields, shown);
}

// Passes the values of both forms along with the flag that tells which one applies. The flag and
// the main id are as of the last UpdateData(true); the rest is read from the controls now.
CFigList* CTransmitterIdDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CTransmitterIdCoder coder(doc ? &doc->CodingContext() : nullptr);
  CTransmitterIdValues v;
  v.m_pItem = m_pItem;
  v.m_bContinuation = m_bContinuation != 0;
  v.m_bSubIdentifier = m_bSubIdentifier != 0;
  v.m_strMainId = m_strMainId;
  v.m_strLatCoarse = Text(IDC_LAT_COARSE);
  v.m_strLongCoarse = Text(IDC_LONG_COARSE);
  v.m_strLatFine = Text(IDC_LAT_FINE);
  v.m_strLongFine = Text(IDC_LONG_FINE);
  if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_SUBFIELD_LIST)) v.m_subfieldLines = list->Lines();
  CFigList* list = coder.Encode(v);
  // The coder may set another item in the values, and it is taken over only on success; after a
  // failure the dialog keeps the item it had.
  if (list) m_pItem = v.m_pItem;
  return list;
}

// Fields change only after a successful decode with an item present. The texts wait in the members
// until InitFigDialog puts them into the controls.
int CTransmitterIdDlg::DecodeFig() {
  CTransmitterIdCoder coder(nullptr);
  CTransmitterIdValues v;
  const int result = coder.Decode(m_pItem, v);
  if (result != 0 || !m_pItem) return result;
  m_bNewFig = v.m_bNewFig ? 1 : 0;
  m_bContinuation = v.m_bContinuation ? 1 : 0;
  m_bSubIdentifier = v.m_bSubIdentifier ? 1 : 0;
  m_strMainId = v.m_strMainId;
  m_strSubfields = v.m_strSubfields;
  m_strLatCoarse = v.m_strLatCoarse;
  m_strLongCoarse = v.m_strLongCoarse;
  m_strLatFine = v.m_strLatFine;
  m_strLongFine = v.m_strLongFine;
  return 0;
}

}  // namespace vyd::figencoding
