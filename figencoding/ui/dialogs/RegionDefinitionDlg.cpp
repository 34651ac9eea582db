/*
 * Lets the user edit one FIG 0/11 region definition: a region id with its G/E flag, and an area
 * given either as transmitter groups or as a spherical rectangle. DecodeFig copies a stored FIG
 * into members, InitFigDialog shows them in the controls, and EncodeFig gathers members and
 * control texts for the coder. Each transmitter group lives as one line of hex digits in the group
 * list, built by BuildTransmitterGroup and taken apart again by ReadTransmitterGroup. The two area
 * kinds share the same dialog space, so OnAreaKind must run whenever the kind is set. UpdateData
 * carries only the region parts, the continuation flag and the G/E flag; the other fields are read
 * and written directly.
 */
#include "figencoding/ui/dialogs/RegionDefinitionDlg.h"

#include <QCheckBox>
#include <QRadioButton>

#include <cmath>
#include <cstdlib>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/RegionList.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/model/coders/RegionUserAppCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/CoordinateFields.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {

constexpr int kKey = 11;

platform::DialogTemplate Template161() { return {161, "Nelo: Region Definition (0/11)", 295, 265}; }

// Together with kCoordinateControls this drives OnAreaKind, which shows one set and hides the
// other. A control added to either half of the dialog needs its id here too, or it stays visible
// on top of the other half.
constexpr int kGroupControls[] = {1156, 1157, 1158, 1159, 1165, 1162, 1163, 1164, 1166, 1167, 1189, 1190, 1191};
constexpr int kCoordinateControls[] = {1326, 1187, 1168, 1194, 1186, 1169, 1195, 1185, 1171, 1196, 1184, 1170,
                                       1197, 1172, 1188, 1177, 3,    1182, 1183, 1174, 1175, 1176, 1179, 1180,
                                       1173, 1000, 1001};
// Indexed by row number: latitude coarse, latitude extent, longitude coarse, longitude extent.
// OnRow shows entry i for row i, so the order must match kRows.
constexpr int kDegreeCaptions[] = {1178, 1192, 1181, 1193};
// The position in this array is the row number that SelectedRow returns and that both calculations
// branch on: 0 and 2 are the coarse values, 1 and 3 the extents.
constexpr int kRows[] = {1177, 3, 1182, 1183};

// Units of the coded coordinates per degree.
constexpr long double kLatitudeUnits = 364.0888888888889L;
// Both factors map a 15-bit range onto the angle: 32768 / 90 for latitude and 32768 / 180 for
// longitude. One degree of longitude therefore has half as many units as one of latitude.
constexpr long double kLongitudeUnits = 182.04444444444445L;


// Tells the shared degree helpers which four controls of this dialog hold the sign, degrees,
// minutes and seconds.
constexpr DegreeFields kDegreeFields = {CRegionDefinitionDlg::IDC_NEGATIVE, CRegionDefinitionDlg::IDC_DEGREES,
                                        CRegionDefinitionDlg::IDC_MINUTES, CRegionDefinitionDlg::IDC_SECONDS};

}  // namespace

// The result is hex text: main id byte, byte count, then the sub ids packed without gaps at 5 bits
// each, high bit first. Main id 10 with sub ids 1 and 2 packs 00001 00010 into the bytes 08 80,
// giving 0a020880.
std::string BuildTransmitterGroup(int mainId, const std::vector<int>& subIds) {
  std::string packed;
  int bit = 7;
  for (int sub : subIds) {
    InsertBits(packed, bit, std::to_string(sub), 5, 'd');
    // Start bit of the next 5-bit field within its byte, where 7 is the top bit. It runs 7, 2, 5,
    // 0, 3 and so on; the + 8 keeps the value from going negative when a field crosses into the
    // next byte.
    bit = (bit - 5 + 8) % 8;
  }
  // Two hex digits make one byte, hence the division by 2. The count is in bytes, not in sub ids:
  // three sub ids take 15 bits and so count as 2. The masks keep the main id to 7 bits and the
  // count to 5.
  return Format("%02x%02x", mainId & 0x7F, static_cast<unsigned>(packed.size() / 2) & 0x1F) + packed;
}

// Reverses BuildTransmitterGroup. It returns false when the main id or the count is missing or is
// not hex, with subIds already emptied. The sub id bytes are taken up to the end of the entry, so
// the caller passes exactly one group.
bool ReadTransmitterGroup(std::string_view entry, int& mainId, std::vector<int>& subIds) {
  subIds.clear();
  const auto main = ScanHex(entry.substr(0, std::min<size_t>(2, entry.size())), 2);
  const auto count = entry.size() >= 4 ? ScanHex(entry.substr(2, 2), 2) : std::nullopt;
  if (!main || !count) return false;
  mainId = static_cast<int>(*main & 0x7F);
  std::vector<int> bytes;
  for (size_t at = 4; at + 1 < entry.size(); at += 2) {
    const auto b = ScanHex(entry.substr(at, 2), 2);
    if (!b) break;
    bytes.push_back(static_cast<int>(*b));
  }
  // 5 bits at a time from bit 7 of the first sub id byte
  size_t byte = 0;
  // For 0a020880 the first pass reads 00001 from byte 08 and stops at bit 2. The second joins the
  // three low bits of 08 with the two top bits of 80 to get 00010, leaving bit 5 of the last byte.
  int bit = 7;
  while (byte < bytes.size()) {
    const bool last = byte + 1 == bytes.size();
    // Bits bit down to 0 remain, which is bit + 1 of them. After a single sub id in a single byte,
    // bit is 2, so the 3 remaining bits are padding.
    if (last && bit < 4) break;  // fewer than 5 bits left
    int value = 0;
    int pos = bit;
    size_t at = byte;
    for (int k = 0; k < 5; ++k) {
      if (at >= bytes.size()) return true;
      value = value << 1 | ((bytes[at] >> pos) & 1);
      if (--pos < 0) {
        pos = 7;
        ++at;
      }
    }
    // Padding can be 5 bits or longer, as in 0a020880 where five zero bits follow the second id.
    // Sub ids start at 1, so a zero field marks the end of the list.
    if (value == 0) break;
    subIds.push_back(value);
    byte = at;
    bit = pos;
  }
  return true;
}

// Leaves the G/E flag at -1, meaning no choice yet; EncodeFig turns every value other than 1 into
// 0.
CRegionDefinitionDlg::CRegionDefinitionDlg() : CFigDialog(nullptr, kKey, Template161()) {
  MapHandlers();
  m_nGeFlag = -1;
}

CRegionDefinitionDlg::CRegionDefinitionDlg(CNeloView* view) : CFigDialog(view, kKey, Template161()) {
  MapHandlers();
  m_bContinuation = 0;
}

// Runs here and not in the base class because the handlers capture this object and use members
// such as m_regionPort, which are gone by the time the base destructor runs.
CRegionDefinitionDlg::~CRegionDefinitionDlg() { DestroyControls(); }

// The area kind, the coordinates and the TII list keep their old values. That does not matter,
// because with m_bNewFig set InitFigDialog returns before it reads them.
void CRegionDefinitionDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bNewFig = 1;
  m_bContinuation = 0;
  m_strRegionLower.clear();
  m_strRegionUpper.clear();
  m_nGeFlag = 0;
}

void CRegionDefinitionDlg::MapHandlers() {
  MapCommand(IDC_OK, [this] { OnOK(); });
  MapCommand(IDC_CANCEL, [this] { OnCancel(); });
  MapNotify(IDC_AREA_KIND, platform::CBN_SELCHANGE, [this] { OnAreaKind(); });
  // row is captured by value so that each radio button keeps its own index; a reference would
  // dangle once the loop ends.
  for (int row = 0; row < 4; ++row) MapCommand(kRows[row], [this, row] { OnRow(row); });
  MapCommand(IDC_SUBID_INSERT, [this] { OnSubIdInsert(); });
  MapCommand(IDC_SUBID_DELETE, [this] { OnSubIdDelete(); });
  MapNotify(IDC_SUBID_LIST, platform::LBN_SELCHANGE, [this] { OnSubIdSelchange(); });
  MapCommand(IDC_GROUP_INSERT, [this] { OnGroupInsert(); });
  MapCommand(IDC_GROUP_DELETE, [this] { OnGroupDelete(); });
  MapNotify(IDC_GROUP_LIST, platform::LBN_SELCHANGE, [this] { OnGroupSelchange(); });
  MapNotify(IDC_REGION, platform::CBN_SELCHANGE, [this] { OnRegionSelchange(); });
  MapNotify(IDC_REGION_UPPER, platform::EN_CHANGE, [this] { OnRegionPartChange(); });
  MapNotify(IDC_REGION_LOWER, platform::EN_CHANGE, [this] { OnRegionPartChange(); });
  MapCommand(IDC_CALC_TO_CODED, [this] { OnCalcToCoded(); });
  MapCommand(IDC_CALC_TO_DEGREES, [this] { OnCalcToDegrees(); });
}

// The transmitter group controls and the coordinate controls are laid over the same area below the
// region id box. All of them are created here, and OnAreaKind decides which half is visible.
void CRegionDefinitionDlg::CreateControls(platform::DialogBuilder& b) {
  using platform::CBS_DROPDOWNLIST;
  using platform::CBS_SORT;
  using platform::SS_LEFT;
  // Hidden from the user but still bound in DoDataExchange, so a decoded continuation flag
  // survives the transfer to the controls and back.
  b.CheckBox(IDC_CONTINUATION, "Continuation Flag", 200, 5, 80, 10)->hide();
  b.Text("Geographical Area", 7, 8, 60, 8, SS_LEFT, 1105);
  // The combo is sorted, and the leading digits keep the list index equal to the area kind: 0 for
  // the TII list, 1 for the rectangle. The code compares GetCurSel with 1, so new texts must sort
  // the same way.
  b.Combo(IDC_AREA_KIND, 70, 6, 150, 60, CBS_DROPDOWNLIST | CBS_SORT,
          {"0 /Defined by TII-List", "1 /Defined by spherical Rectangle"});
  b.Text("G/E flag:", 7, 24, 60, 8);
  // Unsorted on purpose of its index, which is exchanged directly as the G/E flag: 0 ensemble, 1
  // global.
  b.Combo(IDC_GE_FLAG, 70, 22, 150, 60, CBS_DROPDOWNLIST, {"Ensemble coverage area", "Global coverage area"});
  b.Text("Region:", 7, 40, 60, 8, SS_LEFT, 1106);
  b.Combo(IDC_REGION, 70, 38, 150, 100, CBS_DROPDOWNLIST);
  b.GroupBox("Region Id  (Value>0)", 7, 54, 281, 32, 1153);
  b.Text("Region Id Upper Part (0..1f)", 12, 67, 95, 8, SS_LEFT, 1154);
  b.Edit(IDC_REGION_UPPER, 110, 65, 20, 12);
  b.Text("Region Id Lower Part (0..3f)", 142, 67, 95, 8, SS_LEFT, 1155);
  b.Edit(IDC_REGION_LOWER, 240, 65, 20, 12);

  b.GroupBox("List of Transmitter Groups", 7, 92, 140, 150, IDC_GROUP_BOX);
  b.List(IDC_GROUP_LIST, 12, 104, 70, 108, platform::LBS_NOTIFY);
  b.PushButton(IDC_GROUP_INSERT, "Insert", 88, 104, 50, 14);
  b.PushButton(IDC_GROUP_DELETE, "Del", 88, 122, 50, 14);
  // Shares its position with the caption below it; OnAreaKind shows the one that fits the DAB
  // mode.
  b.Text("Main Id ( 0... 5)", 12, 222, 70, 8, SS_LEFT, IDC_MAIN_ID_CAPTION_MODE3);
  b.Text("Main Id ( 0... 69 )", 12, 222, 70, 8, SS_LEFT, IDC_MAIN_ID_CAPTION);
  b.Edit(IDC_MAIN_ID, 88, 220, 30, 12);
  b.GroupBox("SubId List", 152, 92, 136, 150, IDC_SUBID_BOX);
  b.List(IDC_SUBID_LIST, 158, 104, 50, 130, platform::LBS_NOTIFY);
  b.Text("SubId ( 1 ... 23)", 214, 104, 70, 8, SS_LEFT, IDC_SUBID_CAPTION);
  b.Edit(IDC_SUBID, 214, 116, 30, 12);
  b.PushButton(IDC_SUBID_INSERT, "Insert", 214, 134, 50, 14);
  b.PushButton(IDC_SUBID_DELETE, "Del", 214, 152, 50, 14);

  b.GroupBox("Coded Coordinates", 7, 92, 281, 70, IDC_CODED_BOX);
  // One line per coded value: caption, hex edit field, and a read-only field beside it with the
  // same value in readable form.
  const struct {
    int caption;
    const char* text;
    int edit;
    int shown;
  } rows[] = {{1187, "Latitude Coarse ( 0 ... ffff)", IDC_LAT_COARSE, IDC_LAT_COARSE_TEXT},
              {1186, "Latitude Extent ( 0 ... fff)", IDC_LAT_EXTENT, IDC_LAT_EXTENT_TEXT},
              {1185, "Longitude Coarse ( 0 ... ffff)", IDC_LONG_COARSE, IDC_LONG_COARSE_TEXT},
              {1184, "Longitude Extent ( 0 ... fff)", IDC_LONG_EXTENT, IDC_LONG_EXTENT_TEXT}};
  int y = 104;
  for (const auto& r : rows) {
    b.Text(r.text, 12, y + 2, 100, 8, SS_LEFT, r.caption);
    b.Edit(r.edit, 115, y, 35, 12);
    b.Edit(r.shown, 155, y, 125, 12, platform::ES_AUTOHSCROLL | platform::ES_READONLY);
    y += 14;
  }
  b.GroupBox("Calculation of Coordinates", 7, 166, 281, 76, IDC_CALC_BOX);
  b.Text("Select", 12, 176, 40, 8, SS_LEFT, IDC_SELECT_CAPTION);
  b.RadioButton(IDC_ROW_LAT_COARSE, "Lat. Coarse", 12, 186, 62, 10, platform::WS_GROUP | platform::WS_TABSTOP);
  b.RadioButton(IDC_ROW_LAT_EXTENT, "Lat. Extent", 12, 198, 62, 10);
  b.RadioButton(IDC_ROW_LONG_COARSE, "Long. Coarse", 12, 210, 62, 10);
  b.RadioButton(IDC_ROW_LONG_EXTENT, "Long. Extent", 12, 222, 62, 10);
  // The four degree captions lie on one spot, one for each row, so no more than one may be visible
  // at a time.
  b.Text("Degree ( 0 ...89)", 80, 178, 70, 8, SS_LEFT, IDC_DEGREE_89);
  b.Text("Degree ( 0 ...10)", 80, 178, 70, 8, SS_LEFT, IDC_DEGREE_10);
  b.Text("Degree ( 0 ...179)", 80, 178, 70, 8, SS_LEFT, IDC_DEGREE_179);
  b.Text("Degree ( 0 ...21)", 80, 178, 70, 8, SS_LEFT, IDC_DEGREE_21);
  b.Edit(IDC_DEGREES, 155, 176, 30, 12);
  b.Text("Minutes ( 0 ... 59)", 80, 192, 70, 8, SS_LEFT, IDC_MINUTES_CAPTION);
  b.Edit(IDC_MINUTES, 155, 190, 30, 12);
  b.Text("Seconds ( 0 ... 59)", 80, 206, 70, 8, SS_LEFT, IDC_SECONDS_CAPTION);
  b.Edit(IDC_SECONDS, 155, 204, 30, 12);
  b.CheckBox(IDC_NEGATIVE, "negativ (South/ West)", 80, 222, 100, 10, platform::WS_TABSTOP);
  b.PushButton(IDC_CALC_TO_CODED, " << Calc", 205, 180, 60, 14);
  b.PushButton(IDC_CALC_TO_DEGREES, " Calc >>", 205, 200, 60, 14);
  OkButton(b, "OK", 40, 247, 50, 14);
  b.PushButton(IDC_CANCEL, "Cancel", 200, 247, 50, 14);
}

// Controls not listed here are untouched by UpdateData; their contents go through Text, SetText
// and the list boxes.
void CRegionDefinitionDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, IDC_CONTINUATION, m_bContinuation);
  platform::DDX_Text(dx, IDC_REGION_LOWER, m_strRegionLower);
  platform::DDV_MaxChars(dx, m_strRegionLower, 2);
  platform::DDX_Text(dx, IDC_REGION_UPPER, m_strRegionUpper);
  platform::DDV_MaxChars(dx, m_strRegionUpper, 2);
  platform::DDX_CBIndex(dx, IDC_GE_FLAG, m_nGeFlag);
}

std::vector<QWidget*> CRegionDefinitionDlg::ServerModeAllowed() {
  return {GetDlgItem(IDC_GROUP_LIST), GetDlgItem(IDC_SUBID_LIST)};
}

// Null when there is no document, no ensemble data or no region list, so callers must test the
// result.
const CRegionList* CRegionDefinitionDlg::Regions() const {
  INeloDocument* doc = Document();
  CEnsembleData* data = doc ? doc->CodingContext().GetEnsembleData() : nullptr;
  return data ? data->GetRegionList() : nullptr;
}

// Main ids go up to 5 in DAB mode 3 and up to 69 otherwise, also without a document. OnAreaKind
// compares the result with 5 to detect mode 3.
int CRegionDefinitionDlg::MainIdLimit() const {
  INeloDocument* doc = Document();
  return doc && doc->CodingContext().GetDabMode() == 3 ? 5 : 69;
}

void CRegionDefinitionDlg::ShowControl(int id, bool show) {
  if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

// The const_cast is there because GetDlgItem is not const; the control is only read.
std::string CRegionDefinitionDlg::Text(int id) const {
  return platform::GetWindowText(const_cast<CRegionDefinitionDlg*>(this)->GetDlgItem(id));
}

void CRegionDefinitionDlg::SetText(int id, const std::string& text) { platform::SetWindowText(GetDlgItem(id), text); }

// Falls back to row 0 when no button is checked, so the result can always index the four-row
// tables.
int CRegionDefinitionDlg::SelectedRow() const {
  for (int row = 0; row < 4; ++row)
    if (auto* r = dynamic_cast<QRadioButton*>(const_cast<CRegionDefinitionDlg*>(this)->GetDlgItem(kRows[row]));
        r && r->isChecked())
      return row;
  return 0;
}

void CRegionDefinitionDlg::InitFigDialog() {
  // 1. the regions, the FIG's one selected
  m_regionPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_REGION));
  if (const CRegionList* regions = Regions()) {
    regions->FillCombo(*m_regionPort);
    regions->GetSelectedRegion(*m_regionPort, m_strRegionUpper, m_strRegionLower);
  } else {
    // Without a region list the combo gets a single placeholder line; the region id can still be
    // typed into the two part fields.
    m_regionPort->ResetContent();
    m_regionPort->AddString("[No Region Label]");
    m_regionPort->SetCurSel(0);
  }
  auto* kind = GetDlgItemAs<platform::ComboBox>(IDC_AREA_KIND);
  // 2. a new FIG
  if (m_bNewFig) {
    // The kind has to be selected before OnAreaKind, which reads it back from the combo to choose
    // the visible half.
    if (kind) kind->SetCurSel(0);
    UpdateData(false);
    OnAreaKind();
    return;
  }
  // 3. a stored FIG
  if (kind) kind->SetCurSel(m_nAreaKind == 1 ? 1 : 0);
  // Must come before OnAreaKind, which begins with UpdateData(true). In the other order the still
  // empty controls would overwrite the decoded region parts and flags.
  UpdateData(false);
  OnAreaKind();
  if (m_nAreaKind == 1) {
    const struct {
      int edit, shown;
      const std::string* text;
      bool longitude;
      long limit;
    } rows[] = {{IDC_LAT_COARSE, IDC_LAT_COARSE_TEXT, &m_strLatCoarse, false, 0x7fff},
                {IDC_LONG_COARSE, IDC_LONG_COARSE_TEXT, &m_strLongCoarse, true, 0x7fff},
                {IDC_LAT_EXTENT, IDC_LAT_EXTENT_TEXT, &m_strLatExtent, false, 0xfff},
                {IDC_LONG_EXTENT, IDC_LONG_EXTENT_TEXT, &m_strLongExtent, true, 0xfff}};
    for (const auto& r : rows) {
      SetText(r.edit, *r.text);
      std::string shown;
      FormatCoordinateText(shown, r.longitude, "", r.text->c_str(), r.limit, nullptr);
      SetText(r.shown, shown);
    }
  } else if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_GROUP_LIST)) {
    // The stored TII list is a run of groups with no separators, so it is cut into list lines by
    // the byte count that each group carries.
    std::string rest = m_strTiiList;
    while (!rest.empty()) {
      std::string count;
      // Reads the low 5 bits of the group's second byte, the same field that BuildTransmitterGroup
      // masks with 0x1F.
      if (ExtractBits(count, 1, 4, rest, 5, 'x') != 0) break;
      // Two header bytes plus the counted sub id bytes, at two hex digits a byte. A count of 2
      // gives 8 digits, the length of 0a020880. The length is at least 4, so every pass shortens
      // the rest and the loop ends.
      const size_t length = (ScanHex(count).value_or(0) + 2) * 2;
      list->AddString(rest.substr(0, length));
      rest = length < rest.size() ? rest.substr(length) : std::string();
    }
    if (list->GetCount() > 0) {
      list->SetCurSel(0);
      // Called directly so that the main id and sub ids of the first group are filled in at once.
      OnGroupSelchange();
    }
  }
}

void CRegionDefinitionDlg::OnAreaKind() {
  UpdateData(true);
  auto* kind = GetDlgItemAs<platform::ComboBox>(IDC_AREA_KIND);
  const bool rectangle = kind && kind->GetCurSel() == 1;
  if (rectangle) {
    for (int id : kGroupControls) ShowControl(id, false);
    for (int id : kCoordinateControls) ShowControl(id, true);
    // The degree fields start from 0, so a calculation needs only the parts that differ from zero
    // to be typed.
    for (int id : {IDC_DEGREES, IDC_MINUTES, IDC_SECONDS}) SetText(id, "0");
    ShowControl(IDC_DEGREE_89, true);
    ShowControl(IDC_NEGATIVE, true);
  } else {
    for (int id : kGroupControls) ShowControl(id, true);
    const bool mode3 = MainIdLimit() == 5;
    ShowControl(IDC_MAIN_ID_CAPTION_MODE3, mode3);
    ShowControl(IDC_MAIN_ID_CAPTION, !mode3);
    for (int id : kCoordinateControls) ShowControl(id, false);
    for (int id : kDegreeCaptions) ShowControl(id, false);
  }
  ShowControl(IDC_DEGREE_179, false);
  // Goes back to latitude coarse, the row that matches the 89 degree caption shown above.
  for (int row = 0; row < 4; ++row)
    if (auto* r = GetDlgItemAs<QRadioButton>(kRows[row])) r->setChecked(row == 0);
}

void CRegionDefinitionDlg::OnRow(int row) {
  for (int i = 0; i < 4; ++i) ShowControl(kDegreeCaptions[i], i == row);
  // Only the coarse values have a sign. The box may stay checked while hidden, and OnCalcToCoded
  // therefore tests the row as well.
  ShowControl(IDC_NEGATIVE, row == 0 || row == 2);
}

void CRegionDefinitionDlg::OnSubIdInsert() {
  std::string text = FirstLine(Text(IDC_SUBID));
  // At most two decimal digits, from 1 to 23. Zero has to be kept out because ReadTransmitterGroup
  // takes a zero field as the end of the list.
  const int check = CheckNumberField(text, 2, 23, 1, 'd');
  if (check != kNumberValid) {
    ReportValueError(check, "SubId");
    return;
  }
  if (auto* list = GetDlgItemAs<platform::ListBox>(IDC_SUBID_LIST)) list->AddString(text);
  SetText(IDC_SUBID, "");
}

void CRegionDefinitionDlg::OnSubIdDelete() {
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_SUBID_LIST);
  if (!list) return;
  const int sel = list->GetCurSel();
  if (sel < 0) return;
  list->DeleteString(sel);
  list->SetCurSel(list->GetCount() > 0 ? (sel > 0 ? sel - 1 : 0) : -1);
}

void CRegionDefinitionDlg::OnSubIdSelchange() {
  auto* list = GetDlgItemAs<platform::ListBox>(IDC_SUBID_LIST);
  if (list && list->GetCurSel() >= 0) SetText(IDC_SUBID, list->GetText(list->GetCurSel()));
}

// Packs the whole sub id list and the main id into one new line of the group list. Both are
// checked first, so a rejected input leaves the two lists as they were. The sub id list is emptied
// afterwards, ready for the next group.
void CRegionDefinitionDlg::OnGroupInsert() {
  UpdateData(true);
  auto* subs = GetDlgItemAs<platform::ListBox>(IDC_SUBID_LIST);
  auto* groups = GetDlgItemAs<platform::ListBox>(IDC_GROUP_LIST);
  if (!subs || !groups) return;
  if (subs->GetCount() == 0) {
    platform::AfxMessageBox(kSubIdListEmptyText);
    return;
  }
  std::string main = FirstLine(Text(IDC_MAIN_ID));
  const int check = CheckNumberField(main, 2, MainIdLimit(), 0, 'd');
  if (check != kNumberValid) {
    ReportValueError(check, "MainId");
    return;
  }
  std::vector<int> ids;
  for (const std::string& line : subs->Lines()) ids.push_back(static_cast<int>(ScanDecimal(line).value_or(0)));
  groups->AddString(BuildTransmitterGroup(static_cast<int>(ScanDecimal(main).value_or(0)), ids));
  subs->ResetContent();
  UpdateData(false);
}

void CRegionDefinitionDlg::OnGroupDelete() {
  auto* groups = GetDlgItemAs<platform::ListBox>(IDC_GROUP_LIST);
  if (!groups) return;
  const int sel = groups->GetCurSel();
  if (sel >= 0) groups->DeleteString(sel);
  // The ids shown belonged to the deleted group, so they are cleared; this method does not load
  // those of the group selected next.
  if (auto* subs = GetDlgItemAs<platform::ListBox>(IDC_SUBID_LIST)) subs->ResetContent();
  groups->SetCurSel(groups->GetCount() > 0 ? (sel > 0 ? sel - 1 : 0) : -1);
}

// Unpacks the selected group into the main id field and the sub id list. These are working copies:
// changing them leaves the stored line alone, and OnGroupInsert adds a further group instead of
// replacing this one.
void CRegionDefinitionDlg::OnGroupSelchange() {
  SetText(IDC_SUBID, "");
  auto* groups = GetDlgItemAs<platform::ListBox>(IDC_GROUP_LIST);
  auto* subs = GetDlgItemAs<platform::ListBox>(IDC_SUBID_LIST);
  if (!groups || !subs || groups->GetCurSel() < 0) return;
  int main = 0;
  std::vector<int> ids;
  if (!ReadTransmitterGroup(groups->GetText(groups->GetCurSel()), main, ids)) return;
  SetText(IDC_MAIN_ID, std::to_string(main));
  subs->ResetContent();
  for (int id : ids) subs->AddString(Format("%02d", id));
  if (subs->GetCount() > 0) {
    subs->SetCurSel(0);
    SetText(IDC_SUBID, subs->GetText(0));
  }
  UpdateData(true);
}

void CRegionDefinitionDlg::OnRegionSelchange() {
  if (m_regionPort) ReadRegionComboText(*m_regionPort, m_strRegionUpper, m_strRegionLower);
  UpdateData(false);
}

// The counterpart of OnRegionSelchange: typing in either part looks up the matching combo line. A
// lower part without an upper part is not used for the lookup.
void CRegionDefinitionDlg::OnRegionPartChange() {
  UpdateData(true);
  const CRegionList* regions = Regions();
  if (!regions || !m_regionPort) return;
  if (!m_strRegionUpper.empty())
    regions->GetSelectedRegion(*m_regionPort, m_strRegionUpper, m_strRegionLower);
  else
    regions->GetSelectedRegion(*m_regionPort, "", "");
}

// Turns degrees, minutes and seconds into the coded hex value of the selected row. For latitude
// coarse, 45 degrees 30 minutes is 45.5 * 364.0889 = 16566 after truncation, coded as 40b6. With
// the negative box checked it becomes bf4a.
void CRegionDefinitionDlg::OnCalcToCoded() {
  const int row = SelectedRow();
  const int limit = row >= 2 ? 179 : 89;
  long values[3] = {0, 0, 0};
  // A failed read ends the calculation before any coded field is changed.
  if (!ReadDegreeFields(*this, kDegreeFields, limit, values)) return;
  const long double v = static_cast<long double>(values[0]) + values[1] * (1.0L / 60.0L) + values[2] * (1.0L / 3600.0L);
  long latitude = static_cast<long>(v * kLatitudeUnits);
  long longitude = static_cast<long>(v * kLongitudeUnits);
  auto* negative = GetDlgItemAs<QAbstractButton>(IDC_NEGATIVE);
  if (negative && negative->isChecked() && (row == 0 || row == 2)) {
    latitude = -latitude;
    longitude = -longitude;
  }
  std::string coded, shown;
  switch (row) {
    case 0:
      // The mask keeps the low 16 bits, which gives a negative value its two's complement form in
      // four digits; without it a 64-bit long would print sixteen.
      coded = Format("%04lx", static_cast<unsigned long>(latitude) & 0xFFFFUL);
      SetText(IDC_LAT_COARSE, coded);
      SetText(IDC_LAT_COARSE_TEXT, FormatCoordinateText(shown, false, "", coded.c_str(), 0x7fff, nullptr));
      break;
    case 2:
      coded = Format("%04lx", static_cast<unsigned long>(longitude) & 0xFFFFUL);
      SetText(IDC_LONG_COARSE, coded);
      SetText(IDC_LONG_COARSE_TEXT, FormatCoordinateText(shown, true, "", coded.c_str(), 0x7fff, nullptr));
      break;
    case 1:
    case 3: {
      const bool lon = row == 3;
      coded = Format("%04lx", static_cast<unsigned long>(lon ? longitude : latitude));
      // The degree limit of 89 or 179 is wider than an extent allows, so the 12-bit range is
      // enforced here. A latitude extent of 12 degrees gives 4369, above 4095, and is refused.
      const int check = CheckNumberField(coded, 4, 0xFFF, 0, 'x');
      if (check != kNumberValid) {
        ReportValueError(check, lon ? "Extent Longitude" : "Extent Latitude");
        return;
      }
      SetText(lon ? IDC_LONG_EXTENT : IDC_LAT_EXTENT, coded);
      SetText(lon ? IDC_LONG_EXTENT_TEXT : IDC_LAT_EXTENT_TEXT,
              FormatCoordinateText(shown, lon, "", coded.c_str(), 0xfff, nullptr));
      break;
    }
    default:
      break;
  }
}

void CRegionDefinitionDlg::OnCalcToDegrees() {
  const int row = SelectedRow();
  // Indexed by SelectedRow, so the lines must stay in the order of kRows.
  const struct {
    int edit;
    int width;
    long max;
    const char* name;
    bool longitude;
  } rows[] = {{IDC_LAT_COARSE, 4, 0xFFFF, "Latitude Coarse", false},
              {IDC_LAT_EXTENT, 3, 0xFFF, "Extent of Latitude", false},
              {IDC_LONG_COARSE, 4, 0xFFFF, "Longitude Coarse", true},
              {IDC_LONG_EXTENT, 3, 0xFFF, "Extent Longitude", true}};
  const auto& r = rows[row];
  std::string text = FirstLine(Text(r.edit));
  const int check = CheckNumberField(text, r.width, r.max, 0, 'x');
  if (check != kNumberValid) {
    ReportValueError(check, r.name);
    return;
  }
  std::string shown;
  FormatCoarseFineCoordinateText(shown, r.longitude, "", text, 0x7fff, "");
  ShowDegreeFields(*this, kDegreeFields, shown);
}

// The continuation flag, G/E flag and region parts come from members, so UpdateData(true) must
// have run since the last edit. Groups and coordinates are read straight from the controls, both
// sets whatever the kind, and m_nAreaType tells the coder which one applies.
CFigList* CRegionDefinitionDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CRegionDefinitionCoder coder(doc ? &doc->CodingContext() : nullptr);
  CRegionDefinitionValues v;
  v.m_pItem = m_pItem;
  v.m_bContinuation = m_bContinuation != 0;
  auto* kind = GetDlgItemAs<platform::ComboBox>(IDC_AREA_KIND);
  v.m_nAreaType = kind && kind->GetCurSel() == 1 ? 1 : 0;
  v.m_nGeFlag = m_nGeFlag == 1 ? 1 : 0;
  v.m_strRegionUpper = m_strRegionUpper;
  v.m_strRegionLower = m_strRegionLower;
  if (auto* groups = GetDlgItemAs<platform::ListBox>(IDC_GROUP_LIST)) v.m_tiiLines = groups->Lines();
  v.m_strLatCoarse = Text(IDC_LAT_COARSE);
  v.m_strLongCoarse = Text(IDC_LONG_COARSE);
  v.m_strLatExtent = Text(IDC_LAT_EXTENT);
  v.m_strLongExtent = Text(IDC_LONG_EXTENT);
  CFigList* list = coder.Encode(v);
  // The coder may have set a different item in v; it is taken over only when encoding succeeded,
  // so a failure keeps the present one.
  if (list) m_pItem = v.m_pItem;
  return list;
}

// Fills members only and touches no control, so it has to run before InitFigDialog, which displays
// them.
int CRegionDefinitionDlg::DecodeFig() {
  CRegionDefinitionCoder coder(nullptr);
  CRegionDefinitionValues v;
  const int result = coder.Decode(m_pItem, v);
  // On an error, or with no item, the members keep their previous values.
  if (result != 0 || !m_pItem) return result;
  m_bNewFig = v.m_bNewFig ? 1 : 0;
  m_bContinuation = v.m_bContinuation ? 1 : 0;
  m_nAreaKind = v.m_nAreaType;
  m_nGeFlag = v.m_nGeFlag;
  m_strRegionUpper = v.m_strRegionUpper;
  m_strRegionLower = v.m_strRegionLower;
  m_strLatCoarse = v.m_strLatCoarse;
  m_strLongCoarse = v.m_strLongCoarse;
  m_strLatExtent = v.m_strLatExtent;
  m_strLongExtent = v.m_strLongExtent;
  m_strTiiList = v.m_strTiiList;
  return 0;
}

}  // namespace vyd::figencoding
