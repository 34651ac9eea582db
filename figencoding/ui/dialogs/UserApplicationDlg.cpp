/*
 * Lets the user edit the applications of one service component in FIG 0/13 and passes them to and
 * from CUserApplicationCoder. An application exists in two forms: a list row such as "002 / name
 * (data)" and a hex entry in m_apps, whose first four digits hold type and length. Row i and
 * m_apps[i] describe the same application, so the insert and delete handlers change both.
 * DecodeFig fills the members, InitFigDialog spreads them over the controls, the handlers edit
 * them, and OnOK rebuilds the entries from the rows before EncodeFig reads them. For known
 * application types of a non-data service, the first eight data digits are a header shown in the
 * X-PAD controls.
 */
#include "figencoding/ui/dialogs/UserApplicationDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include <cstdio>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/RegionUserAppCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/dialogs/GroupCheckBox.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ItemDataComboBox.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {

// These two serve twice: OnSelchangeAppList uses them when an entry has no complete header, and
// OnInsert when a combo has no selection.
constexpr int kDefaultXpadType = 12;  // "MOT"
constexpr int kDefaultDscty = 60;     // "MOT"
// Separates the type text from the data in a list row. The parsers search for the parentheses, so
// the number of blanks doesn't matter to them.
const std::string kFortyBlanks(40, ' ');

// An empty text passes, and OnInsert relies on this: an empty CA organisation counts as 0, and an
// application may have no data.
bool AllHex(const std::string& text) { return text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos; }

// The item data is the code that goes into the header, so OnInsert reads the selected data and not
// the text. The codes must fit in six bits, because OnInsert masks them with 0x3F.
void FillDscty(platform::CItemDataComboBox& combo) {
  combo.ResetContent();
  // "Gen Ext Table" is DSCTy 63; 61 is "No DSCTy"
  platform::AddItemList(combo, {{"Unspecified", 0}, {"TMC", 1}, {"EWS", 2}, {"ITTS", 3}, {"Paging", 4}, {"TDC", 5},
                                {"EIPP", 59}, {"MOT", 60}, {"No DSCTy", 61}, {"Prop Ext Table", 62},
                                {"Gen Ext Table", 63}});
}

// The item data is the five-bit type of the header. Values 0, 1, 3, 13, 15 and 31 have no row
// here.
void FillXpadTypes(platform::CItemDataComboBox& combo) {
  combo.ResetContent();
  combo.AddItem("Dynamic Label", 2);
  for (int t = 4; t <= 11; ++t) combo.AddItem(Format("App. type %d", t), t);
  combo.AddItem("MOT", 12);
  combo.AddItem("MOT (CA)", 14);
  for (int t = 16; t <= 30; ++t) combo.AddItem(Format("App. type %d", t), t);
}

}  // namespace

CUserApplicationDlg::CUserApplicationDlg(CNeloView* view)
    : CInfoFigDialog(view, 13, platform::DialogTemplate{181, "Nelo: User Application (0/13)", 360, 311}) {
  // The numbers are the control ids given in CreateControls; a changed id must be changed in both
  // places, and in the handlers and DoDataExchange too.
  MapCommand(1000, [this] { OnInsert(); });
  MapNotify(1387, platform::LBN_SELCHANGE, [this] { OnSelchangeAppList(); });
  MapCommand(1012, [this] { OnDelete(); });
  MapCommand(1307, [this] { OnDataService(); });
  MapNotify(1316, platform::CBN_SELCHANGE, [this] { OnSelchangeAppType(); });
  MapNotify(1398, platform::CBN_SELCHANGE, [this] { OnSelchangeComponent(); });
  // During construction this virtual call runs this class's own version, even if a derived class
  // overrides it.
  ResetFields();
}

// The strings in m_apps are left as they are. With m_nApps at 0, neither InitFigDialog nor
// EncodeFig reads them. An empty m_strServiceId makes InitFigDialog start from the current
// service.
void CUserApplicationDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bDataService = 0;
  m_strServiceId.clear();
  m_strServiceRef.clear();
  m_strSCIdS.clear();
  m_strAppData.clear();
  m_nApps = 0;
}

void CUserApplicationDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.GroupBox("Key Parameters", 5, 5, 345, 115);
  b.CheckBox(1307, "Data Service", 20, 17, 62, 10);
  b.Text("Service Components (SId/SCIdS)", 18, 29, 109, 10, SS_LEFT, 1396);
  b.Combo(1398, 133, 27, 130, 79, CBS_DROPDOWNLIST);
  b.GroupBox("Service Id", 15, 44, 324, 68);
  b.Text("Service", 42, 56, 27, 10);
  b.Combo(1388, 75, 56, 120, 130, CBS_DROPDOWNLIST | CBS_SORT);
  b.Text("Country Id (0..f)", 19, 74, 51, 10, SS_LEFT, 1383);
  b.Combo(1384, 75, 74, 80, 171, CBS_DROPDOWNLIST);
  // This caption and the next cover the same place, one for each SId width: three reference digits
  // for a 16-bit SId, five for a 32-bit one. Both go to the service selector as caption16 and
  // caption32.
  b.Text("Service Reference (0..fff)", 199, 77, 81, 8, SS_LEFT, 1385);
  b.Text("Service Reference (0..fffff)", 195, 77, 85, 8, SS_LEFT, 1391);
  b.Edit(1386, 285, 74, 33, 14);
  b.Text("Extent. Country Code (0..ff)", 151, 95, 89, 10, SS_LEFT, 1310);
  b.Combo(1392, 243, 93, 76, 180, CBS_DROPDOWN);
  b.GroupBox("Application(s)", 5, 123, 345, 163);
  // Without LBS_SORT a new row goes to the end, which keeps the row numbers equal to the m_apps
  // indexes. Sorting the list would break that pairing.
  b.List(1387, 15, 135, 113, 145, LBS_NOTIFY);
  b.GroupBox("Application Data Details", 134, 135, 205, 126);
  b.Text("Application Type (0..7ff)", 140, 146, 77, 12);
  // CBS_DROPDOWN also accepts typed text, so the type may be one that has no line in the combo.
  b.Combo(1316, 230, 146, 103, 190, CBS_DROPDOWN);
  m_checkXpadData = b.Control(new CGroupCheckBox(b.Dialog()), 1461, 196, 159, 85, 10);
  m_checkXpadData->setText("X-PAD Data Available");
  m_checkXpadData->hide();
  b.GroupBox("X-PAD Data", 139, 159, 195, 70, 1467);
  b.CheckBox(1462, "CA flag", 143, 169, 39, 10);
  b.CheckBox(1463, "CA Org flag", 189, 169, 52, 10);
  b.CheckBox(1465, "DG flag", 248, 169, 40, 10);
  b.Text("X-PAD Application Type :", 143, 182, 81, 12);
  // the box one line high (the template's 303 and 165 are the heights of the dropped lists)
  auto* xpad = b.Control(new CItemDataComboBox(b.Dialog()), 1464, 246, 182, 85, 12);
  b.Text("Data Service Component Type :", 142, 197, 102, 12);
  auto* dscty = b.Control(new CItemDataComboBox(b.Dialog()), 1466, 246, 197, 85, 12);
  for (auto* combo : {xpad, dscty}) {
    const int id = combo == xpad ? 1464 : 1466;
    // These combos are built by hand, so their Qt signal is turned into the dialog's own command
    // here. QComboBox::activated reports a choice by the user, not a change of index made by code.
    QObject::connect(combo, &QComboBox::activated, combo, [this, id] { SendCommand(id, CBN_SELCHANGE); });
  }
  b.Text("Condidional Access Org. :", 142, 212, 99, 12);
  b.Edit(1001, 246, 212, 85, 12);
  b.Text("Application data", 139, 231, 57, 9);
  // The two limit texts lie on top of each other; ShowDataLimit shows one and hides the other.
  b.Text("(max. 46 hex. numbers)", 208, 231, 76, 10, SS_LEFT, 1389);
  b.Text("(max. 42 hex. numbers)", 208, 231, 78, 10, SS_LEFT, 1390);
  b.Edit(1233, 139, 242, 190, 14);
  b.PushButton(1000, "Insert", 192, 265, 38, 15);
  b.PushButton(1012, "Del", 254, 265, 39, 15);
  OkButton(b, "OK", 93, 290, 50, 14);
  b.PushButton(IDCANCEL, "Cancel", 216, 290, 50, 14);
}

// The X-PAD check box and the combos 1464 and 1466 are not exchanged here; the handlers read and
// set them directly. The limit of four characters matches the 16 bits of the CA organisation, and
// a longer text makes UpdateData(true) fail, which stops OnInsert.
void CUserApplicationDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_CBString(dx, 1316, m_strAppType);
  DDX_Text(dx, 1233, m_strAppData);
  DDX_Text(dx, 1386, m_strServiceRef);
  DDX_CBString(dx, 1392, m_strEcc);
  DDX_Text(dx, 1001, m_strCaOrg);
  DDV_MaxChars(dx, m_strCaOrg, 4);
  DDX_Check(dx, 1307, m_bDataService);
  DDX_Check(dx, 1462, m_bCaFlag);
  DDX_Check(dx, 1463, m_bCaOrgFlag);
  DDX_Check(dx, 1465, m_bDgFlag);
}

// A name from the type list wins over the two ranges. A type below 0x006 that isn't in the list
// gets an empty name, but the number is still in front, and TypeOfLine needs only that.
std::string CUserApplicationDlg::FormatAppTypeText(int type) const {
  std::string name;
  CDataLists* lists = DataLists();
  if (const CAppIdEntry* entry = lists ? lists->AppIds().Find(type) : nullptr)
    name = entry->GetName();
  else if (type >= 0x006 && type <= 0x3FF)
    name = "Rfd";
  else if (type >= 0x400 && type <= 0x7FF)
    name = "prop. user apps.";
  return Format("%03x / %s", type, name.c_str());
}

// Packs a row into its entry: eleven bits of type, five bits of length in bytes, then the data
// digits. Type 002 with data "0C3C0000" gives 2 * 32 + 4 = 68, so the entry is "00440C3C0000". A
// row without a number, without a pair of parentheses or with more than 46 digits gives an empty
// string.
std::string CUserApplicationDlg::ApplicationLineToEntry(const std::string& line) const {
  unsigned type = 0;
  if (std::sscanf(line.c_str(), "%x", &type) != 1) return std::string();
  const size_t open = line.find('(');
  const size_t close = line.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
  const std::string data = line.substr(open + 1, close - open - 1);
  if (data.size() > 46) return std::string();
  return Format("%04x", (type & 0x7FF) * 32 + static_cast<unsigned>(data.size() / 2)) + data;
}

// The reverse of ApplicationLineToEntry. The limit of 50 is the four leading digits plus 46 data
// digits. Shifting by five drops the length, so 0x0044 gives type 2; the data is taken as it
// stands and not compared with the length.
std::string CUserApplicationDlg::ApplicationEntryToLine(const std::string& entry) const {
  if (entry.size() > 50) return std::string();
  unsigned word = 0;
  if (std::sscanf(entry.substr(0, 4).c_str(), "%4x", &word) != 1) return std::string();
  const std::string data = entry.size() > 4 ? entry.substr(4) : std::string();
  return FormatAppTypeText(static_cast<int>(word >> 5)) + kFortyBlanks + "(" + data + ")";
}

// %x stops at the first character that isn't a hex digit, so "002 / name" and a typed "2" both
// give 2. Returns -1 if the text doesn't start with a number.
int CUserApplicationDlg::TypeOfLine(const std::string& line) const {
  unsigned type = 0;
  return std::sscanf(line.c_str(), "%x", &type) == 1 ? static_cast<int>(type) : -1;
}

// Compares numbers and not texts, so a different name or leading zeros don't prevent a match. If
// no line matches, the selection stays unchanged and the result is -1.
int CUserApplicationDlg::SelectTypeLine(int type) {
  platform::ComboBox* combo = ComboAt(1316);
  if (!combo) return -1;
  for (int i = 0; i < combo->GetCount(); ++i)
    if (TypeOfLine(combo->GetLBText(i)) == type) {
      combo->SetCurSel(i);
      return i;
    }
  return -1;
}

void CUserApplicationDlg::SetXpad(bool on) {
  if (m_checkXpadData) m_checkXpadData->SetCheck(on ? 1 : 0);
}

// A data service has four digits less, which equals the two extra bytes of its 32-bit SId.
// OnInsert enforces the same two limits.
void CUserApplicationDlg::ShowDataLimit() {
  ShowIds({1389}, m_bDataService == 0);
  ShowIds({1390}, m_bDataService != 0);
}

void CUserApplicationDlg::InitFigDialog() {
  UpdateData(false);
  // 1. the X-PAD group behind its group check box
  if (m_checkXpadData) m_checkXpadData->AttachToGroupBox(1467, true);
  // 2. the fixed lines of the two X-PAD combos
  if (auto* c = GetDlgItemAs<platform::CItemDataComboBox>(1466)) FillDscty(*c);
  if (auto* c = GetDlgItemAs<platform::CItemDataComboBox>(1464)) FillXpadTypes(*c);
  // 4. the selectors
  m_serviceCombo = std::make_unique<CComboPort>(ComboAt(1388));
  m_eccCombo = std::make_unique<CComboPort>(ComboAt(1392));
  m_countryCombo = std::make_unique<CComboPort>(ComboAt(1384));
  m_eccCaption = std::make_unique<CControlPort>(GetDlgItem(1310));
  m_referenceEdit = std::make_unique<CControlPort>(GetDlgItem(1386));
  m_caption16 = std::make_unique<CControlPort>(GetDlgItem(1385));
  m_caption32 = std::make_unique<CControlPort>(GetDlgItem(1391));
  m_longSIdCheck = std::make_unique<CCheckPort>(CheckAt(1307));
  // The selector keeps plain pointers to the ports and to m_strEcc and m_strServiceRef. The ports
  // are therefore members, and must live as long as the selector is used.
  m_serviceSelector = ServiceSelector{m_serviceCombo.get(), m_eccCombo.get(), &m_strEcc, m_eccCaption.get(),
                                      m_countryCombo.get(), m_referenceEdit.get(), &m_strServiceRef,
                                      m_caption16.get(), m_caption32.get(), m_longSIdCheck.get()};
  m_componentCombo = std::make_unique<CComboPort>(ComboAt(1398));
  m_componentCaption = std::make_unique<CControlPort>(GetDlgItem(1396));
  m_componentSelector = ComponentSelector{};
  m_componentSelector.componentCombo = m_componentCombo.get();
  m_componentSelector.componentCaption = m_componentCaption.get();
  // 5. the current service of a new FIG
  if (m_strServiceId.empty()) {
    if (const CServiceEntry* current = CurrentService()) {
      current->FormatSId(m_strServiceId);
      // Eight hex digits are a 32-bit SId, which marks a data service. The check box shows this
      // after the later UpdateData(false).
      m_bDataService = m_strServiceId.size() == 8 ? 1 : 0;
    }
  }
  CDataLists* lists = DataLists();
  long sid = 0;
  const bool hasSid = !m_strServiceId.empty() && ParseNumberStrict(m_strServiceId, sid, 'x');
  if (lists) {
    // 6. the configuration's services of the width
    lists->FillServiceCombo(kServiceConf16 | kServiceConf32, m_bDataService, 0, &m_serviceSelector);
    // Must follow the filling of the combo, since there is nothing to select before that. If the
    // id can't be read, the selection is left to what the filling did.
    if (hasSid) lists->SelectService(static_cast<unsigned long>(sid), m_bDataService, 1, &m_serviceSelector);
    // 7. the component
    long scids = 0;
    // An unreadable component number counts as 0, so the component search still runs with a
    // defined value.
    if (!m_strSCIdS.empty() && !ParseNumberStrict(m_strSCIdS, scids, 'x')) scids = 0;
    lists->FillComponentCombo(kComponentConf16 | kComponentConf32, m_bDataService, 0, &m_componentSelector);
    lists->SelectComponent(static_cast<unsigned long>(sid), static_cast<int>(scids), 1, &m_componentSelector);
  }
  // These four only show the service that belongs to the chosen component, so the user can't edit
  // them.
  EnableIds({1388, 1384, 1392, 1386}, false);
  ShowDataLimit();
  // 8. the application types of the type list
  m_strAppType.clear();
  if (platform::ComboBox* types = ComboAt(1316)) {
    types->ResetContent();
    if (lists && !lists->AppIds().IsEmpty()) {
      for (const CAppIdEntry& e : lists->AppIds()) types->AddString(FormatAppTypeText(e.GetId()));
      types->SetCurSel(0);
      m_strAppType = types->GetLBText(0);
    }
  }
  UpdateData(false);
  // 9. the applications
  if (m_nApps > 0) {
    if (platform::ListBox* list = ListAt(1387)) {
      list->ResetContent();
      // An entry that can't be turned into a row still adds an empty one, so the later rows keep
      // the index of their entry.
      for (int i = 0; i < m_nApps && i < kMaxApps; ++i) list->AddString(ApplicationEntryToLine(m_apps[static_cast<size_t>(i)]));
      list->SetCurSel(0);
    }
    OnSelchangeAppList();
  }
}

// An existing item keeps its key: the data service switch and the component can be changed only
// while m_pItem is null.
void CUserApplicationDlg::AfterCreate() {
  if (m_pItem)
    DisableKeyControls();
  else
    EnableKeyControls();
}

void CUserApplicationDlg::EnableKeyControls() { EnableIds({1307, 1398}, true); }
void CUserApplicationDlg::DisableKeyControls() { EnableIds({1307, 1398}, false); }

// Loads the selected row into the edit fields, or empties type and data if no row is selected.
// Other handlers call it directly after they move the selection.
void CUserApplicationDlg::OnSelchangeAppList() {
  platform::ListBox* list = ListAt(1387);
  platform::ComboBox* types = ComboAt(1316);
  const int sel = list ? list->GetCurSel() : -1;
  if (sel < 0) {
    if (types) types->SetCurSel(-1);
    m_strAppType.clear();
    m_strAppData.clear();
    UpdateData(false);
    return;
  }
  const std::string line = list->GetText(sel);
  const int type = TypeOfLine(line);
  const int typeLine = SelectTypeLine(type);
  m_strAppType = typeLine >= 0 ? types->GetLBText(typeLine) : Format("%x", type);
  std::string entry;
  if (sel < kMaxApps) {
    entry = m_apps[static_cast<size_t>(sel)];
  } else {
    const size_t open = line.find('('), close = line.find(')');
    if (open != std::string::npos && close != std::string::npos && close > open)
      entry = line.substr(open + 1, close - open - 1);
  }
  unsigned word = 0;
  std::sscanf(entry.substr(0, 4).c_str(), "%4x", &word);
  const unsigned length = word & 31;
  if (m_bDataService == 0 && IsKnownUserApplicationType(type)) {
    SetXpad(true);
    unsigned long header = 0;
    // The header needs eight digits after the first four, so the entry must have at least 12.
    // "00440C3C0000" has length 4 and gives header 0x0C3C0000: X-PAD type 12, DSCTy 60, flags off,
    // organisation 0000 and no further data.
    if (length > 1 && entry.size() > 11) {
      header = std::strtoul(entry.substr(4, 8).c_str(), nullptr, 16);
      m_strAppData = entry.size() < 13 ? std::string() : entry.substr(12);
    } else {
      // Without a full header the controls get the defaults. Data of at most one byte is then kept
      // as plain application data: "0041FF" shows "FF".
      header = (static_cast<unsigned long>(kDefaultXpadType) << 24) | (static_cast<unsigned long>(kDefaultDscty) << 16);
      m_strAppData = entry.size() < 5 || length > 1 ? std::string() : entry.substr(4);
    }
    // Header bits from the top: 31 CA flag, 30 CA organisation flag, 28 to 24 X-PAD type, 23 DG
    // flag, 21 to 16 DSCTy, 15 to 0 CA organisation. OnInsert builds the same layout, so the two
    // must be changed together.
    m_bCaFlag = (header >> 31) & 1;
    m_bCaOrgFlag = (header >> 30) & 1;
    m_bDgFlag = (header >> 23) & 1;
    m_strCaOrg = Format("%04X", static_cast<unsigned>(header & 0xFFFF));
    if (auto* c = GetDlgItemAs<platform::CItemDataComboBox>(1464)) c->SelectByData(static_cast<intptr_t>((header >> 24) & 0x1F));
    if (auto* c = GetDlgItemAs<platform::CItemDataComboBox>(1466)) c->SelectByData(static_cast<intptr_t>((header >> 16) & 0x3F));
  } else {
    SetXpad(false);
    m_strAppData = entry.size() < 5 ? std::string() : entry.substr(4);
  }
  UpdateData(false);
  SetTextOf(1000, "Set");
}

// A type may stand in the list once. If the chosen type already has a row, that row is selected
// and loaded; otherwise the fields are prepared for a new application.
void CUserApplicationDlg::OnSelchangeAppType() {
  platform::ListBox* list = ListAt(1387);
  platform::ComboBox* types = ComboAt(1316);
  if (!types) return;
  if (list) list->SetCurSel(-1);
  const int typeLine = types->GetCurSel();
  const int type = TypeOfLine(types->GetLBText(typeLine));
  if (list) {
    for (int i = 0; i < list->GetCount(); ++i) {
      if (TypeOfLine(list->GetText(i)) == type) {
        list->SetCurSel(i);
        OnSelchangeAppList();
        return;
      }
    }
  }
  // Saves what the user has typed, because the UpdateData(false) below would overwrite it with the
  // old members. Application data already typed is kept for the new type.
  UpdateData(true);
  types->SetCurSel(typeLine);
  m_strAppType = types->GetLBText(typeLine);
  if (m_bDataService == 0 && IsKnownUserApplicationType(type)) {
    SetXpad(true);
    m_bCaFlag = m_bCaOrgFlag = m_bDgFlag = 0;
    m_strCaOrg = "0000";
    if (auto* c = GetDlgItemAs<platform::CItemDataComboBox>(1464)) c->SelectByData(kDefaultXpadType);
    if (auto* c = GetDlgItemAs<platform::CItemDataComboBox>(1466)) c->SelectByData(kDefaultDscty);
  } else {
    SetXpad(false);
  }
  UpdateData(false);
  SetTextOf(1000, "Insert");
}

// Checks the fields, builds the row text and then replaces a row or adds one, depending on whether
// a row was selected. The checks return before list and m_apps are touched, so a refused input
// changes neither.
void CUserApplicationDlg::OnInsert() {
  platform::ListBox* list = ListAt(1387);
  if (!list) return;
  if (list->GetCount() >= kMaxApps) {
    platform::AfxMessageBox(Format(kOnlyApplicationsText, kMaxApps));
    return;
  }
  const int selected = list->GetCurSel();
  if (!UpdateData(true)) return;
  const int type = TypeOfLine(m_strAppType);
  if (type < 0) {
    platform::AfxMessageBox(kInvalidAppTypeText);
    return;
  }
  std::string text = m_strAppData;
  if (m_checkXpadData && m_checkXpadData->GetCheck()) {
    if (!AllHex(m_strCaOrg)) {
      platform::AfxMessageBox(kCaOrgIllegalText);
      return;
    }
    auto* xpad = GetDlgItemAs<platform::CItemDataComboBox>(1464);
    auto* dscty = GetDlgItemAs<platform::CItemDataComboBox>(1466);
    const unsigned long xpadType = xpad && xpad->GetCurSel() >= 0 ? static_cast<unsigned long>(xpad->GetSelectedData()) : kDefaultXpadType;
    const unsigned long dsctyValue = dscty && dscty->GetCurSel() >= 0 ? static_cast<unsigned long>(dscty->GetSelectedData()) : kDefaultDscty;
    if (dscty) dscty->SelectByData(static_cast<intptr_t>(dsctyValue));
    const unsigned long caOrg = m_strCaOrg.empty() ? 0 : std::strtoul(m_strCaOrg.c_str(), nullptr, 16) & 0xFFFF;
    // The masks stop a value from running into its neighbour's bits. With the default type 12 and
    // DSCTy 60, and flags and organisation 0, the result is 0x0C3C0000.
    const unsigned long header = (m_bCaFlag ? 1UL << 31 : 0) | (m_bCaOrgFlag ? 1UL << 30 : 0) | (xpadType & 0x1F) << 24 |
                                 (m_bDgFlag ? 1UL << 23 : 0) | (dsctyValue & 0x3F) << 16 | caOrg;
    // The fixed width of eight digits matters: OnSelchangeAppList cuts the header out by position,
    // so leading zeros must stay.
    text = Format("%08lX", header) + m_strAppData;
  }
  // Two digits make one byte, and the entry stores its length in bytes, so an odd count can't be
  // coded.
  if (text.size() % 2 != 0) {
    platform::AfxMessageBox(kEvenAppDataText);
    return;
  }
  if (!AllHex(text)) {
    platform::AfxMessageBox(kAppDataIllegalText);
    return;
  }
  // The header counts towards the limit: with X-PAD data, 46 - 8 = 38 digits are left for the
  // application data.
  if (text.size() > (m_bDataService ? 42u : 46u)) {
    platform::AfxMessageBox(kAppDataTooLongText);
    return;
  }
  const std::string line = FormatAppTypeText(type) + kFortyBlanks + "(" + text + ")";
  // The row to replace is found by its type, not by the selected index. Deleting and inserting at
  // the same index keeps the order, and with it the match to m_apps.
  if (selected >= 0) {
    for (int i = 0; i < list->GetCount(); ++i) {
      if (TypeOfLine(list->GetText(i)) != type) continue;
      list->DeleteString(i);
      list->InsertString(i, line);
      if (i < kMaxApps) m_apps[static_cast<size_t>(i)] = ApplicationLineToEntry(line);
      list->SetCurSel(i);
    }
  } else {
    // Without a selection this is a new application, so a type that is already listed is refused
    // instead of being overwritten.
    for (int i = 0; i < list->GetCount(); ++i) {
      if (TypeOfLine(list->GetText(i)) == type) {
        platform::AfxMessageBox(kAppTypeExistsText);
        return;
      }
    }
    const int index = list->AddString(line);
    if (index >= 0 && index < kMaxApps) m_apps[static_cast<size_t>(index)] = ApplicationLineToEntry(line);
  }
  UpdateData(false);
}

void CUserApplicationDlg::OnDelete() {
  platform::ListBox* list = ListAt(1387);
  if (!list) return;
  const int sel = list->GetCurSel();
  if (sel < 0) return;
  list->DeleteString(sel);
  // Closes the gap in m_apps just as the list does, so row and entry still match. After row 1 is
  // deleted, the old entry 2 becomes entry 1; the last place is then emptied.
  for (int i = sel; i + 1 < kMaxApps; ++i) m_apps[static_cast<size_t>(i)] = m_apps[static_cast<size_t>(i) + 1];
  m_apps[kMaxApps - 1].clear();
  // Selects the row above. After row 0 is deleted nothing is selected, and the call below then
  // empties the fields.
  list->SetCurSel(sel > 0 ? sel - 1 : -1);
  OnSelchangeAppList();
}

void CUserApplicationDlg::OnDataService() {
  // Fetches the new state of the switch first, since the filling, the limit text and the X-PAD
  // group below depend on m_bDataService.
  UpdateData(true);
  if (CDataLists* lists = DataLists()) {
    lists->FillServiceCombo(m_bDataService ? kServiceConf32 : kServiceConf16, m_bDataService, 0, &m_serviceSelector);
    lists->FillComponentCombo(m_bDataService ? kComponentConf32 : kComponentConf16, m_bDataService, 0,
                              &m_componentSelector);
  }
  EnableIds({1388, 1384, 1392, 1386}, false);
  ShowDataLimit();
  // data services carry no X-PAD data: the group goes with the switch
  if (m_bDataService) SetXpad(false);
  UpdateData(false);
}

void CUserApplicationDlg::OnSelchangeComponent() {
  UpdateData(true);
  unsigned long sid = 0;
  unsigned scids = 0;
  // The line has the form SId/SCIdS in hex: "1234/1" gives 0x1234 and 1. Unless both numbers can
  // be read, the search runs with service id 0.
  if (SelectedText(1398).empty() || std::sscanf(SelectedText(1398).c_str(), "%lx/%x", &sid, &scids) != 2) sid = 0;
  if (CDataLists* lists = DataLists()) lists->SelectService(sid, m_bDataService, 1, &m_serviceSelector);
  UpdateData(false);
}

// Insert and delete don't update m_nApps, so the count and the entries are taken from the list
// here, in coding mode. This comes before the base class call so that the members are current when
// it runs.
void CUserApplicationDlg::OnOK() {
  INeloDocument* doc = Document();
  if (doc && doc->GetWorkMode() == kWorkModeCoding) {
    platform::ListBox* list = ListAt(1387);
    m_nApps = list ? std::min(list->GetCount(), kMaxApps) : 0;
    for (int i = 0; i < m_nApps; ++i) m_apps[static_cast<size_t>(i)] = ApplicationLineToEntry(list->GetText(i));
  }
  CFigDialog::OnOK();
}

CFigList* CUserApplicationDlg::EncodeFig() {
  CUserApplicationValues v;
  v.m_pItem = m_pItem;
  v.m_bDataService = m_bDataService != 0;
  v.m_strEccCombo = m_strEcc;
  v.m_strCountryCombo = SelectedText(1384);
  v.m_strServiceRef = m_strServiceRef;
  platform::ComboBox* component = ComboAt(1398);
  // Row 0 of the component combo is treated like no selection: the coder then gets an empty line.
  v.m_strComponentLine = component && component->GetCurSel() > 0 ? component->GetLBText(component->GetCurSel()) : "";
  for (int i = 0; i < m_nApps && i < kMaxApps; ++i) v.m_apps.push_back(m_apps[static_cast<size_t>(i)]);
  CUserApplicationCoder coder(Context());
  CFigList* list = coder.Encode(v);
  // The item is taken over only if the coder returned a list; after a failure m_pItem keeps its
  // old value.
  if (list) m_pItem = v.m_pItem;
  return list;
}

int CUserApplicationDlg::DecodeFig() {
  CUserApplicationValues v;
  CUserApplicationCoder coder(nullptr);
  const int result = coder.Decode(m_pItem, v);
  // Returns the coder's result before a member is written, so a failed decoding leaves the
  // dialog's values as they were.
  if (result != 0) return result;
  m_bDataService = v.m_bDataService ? 1 : 0;
  m_strServiceId = v.m_strServiceId;
  m_strServiceRef = v.m_strServiceRef;
  m_strSCIdS = v.m_strSCIdS;
  // Entries beyond kMaxApps are dropped, because m_apps has no place for them.
  m_nApps = std::min(static_cast<int>(v.m_apps.size()), kMaxApps);
  for (int i = 0; i < m_nApps; ++i) m_apps[static_cast<size_t>(i)] = v.m_apps[static_cast<size_t>(i)];
  return 0;
}

}  // namespace vyd::figencoding
