/*
 * Builds the property pages that ask for the parameters of a service component and keeps each
 * answer in members of its page. A page lays out its controls in CreateControls and sets the
 * starting selection in OnInitDialog; radio buttons store their value through mapped commands as
 * they are clicked. Typed fields are read later: OnKillActive can refuse to leave a page with a
 * bad value, and OnApply takes the final one. Ids and packet addresses come from the shared
 * CEditorModel and are claimed there only in OnApply, so browsing the pages claims nothing.
 */
#include "configeditor/ui/ComponentPages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "common/Format.h"
#include "common/QtText.h"
#include "configeditor/EditorApp.h"
#include "configeditor/ui/ComboListBox.h"
#include "platform/MessageService.h"
#include "platform/ui/DataExchange.h"

namespace vyd::configeditor {

using platform::CBN_SELCHANGE;
using platform::EN_CHANGE;

namespace {
QRadioButton* Radio(platform::DialogHost& h, int id) { return h.GetDlgItemAs<QRadioButton>(id); }
std::string TextOf(platform::DialogHost& h, int id) { return platform::GetWindowText(h.GetDlgItem(id)); }
}  // namespace

// --- CPP_ASCTy

CPP_ASCTy::CPP_ASCTy() : PropertyPage({102, "Audio Service Component Type", 180, 100}) {
  const std::pair<int, uint8_t> rows[] = {{1024, 0}, {1025, 1}, {1026, 2}, {1027, 63}};
  // The handler runs long after this loop, so it needs its own copy of the value; the init-capture
  // is used because C++17 does not allow a structured binding to be captured by name.
  for (auto [id, value] : rows) MapCommand(id, [this, value = value] { m_ASCTy = value; });
}

void CPP_ASCTy::CreateControls(platform::DialogBuilder& b) {
  b.GroupBox("ASCTy", 7, 7, 166, 86);
  b.RadioButton(1024, "Foreground Sound", 17, 20, 140, 10, platform::WS_GROUP);
  b.RadioButton(1025, "Background Sound", 17, 37, 140, 10);
  b.RadioButton(1026, "Multichannel", 17, 54, 140, 10);
  b.RadioButton(1027, "DAB+", 17, 71, 140, 10);
}

bool CPP_ASCTy::OnInitDialog() {
  PropertyPage::OnInitDialog();
  // m_nDabPlus has three cases: 1 leaves only DAB+ and forces type 63, 0 disables DAB+, and other
  // values leave all four buttons enabled with Foreground Sound checked.
  const bool dab = m_nDabPlus == 1;
  Radio(*this, 1024)->setEnabled(!dab);
  Radio(*this, 1025)->setEnabled(!dab);
  Radio(*this, 1026)->setEnabled(!dab);
  Radio(*this, 1027)->setEnabled(m_nDabPlus != 0);
  if (dab) {
    Radio(*this, 1027)->setChecked(true);
    m_ASCTy = 63;
  } else {
    Radio(*this, 1024)->setChecked(true);
  }
  return true;
}

// --- CPP_DSCTy and CPP_FIDC_DSCTy

CPP_DSCTy::CPP_DSCTy()
    : CPP_DSCTy({138, "Data Service Component Type", 230, 190},
                {{1028, "Unspecified Data", 0},
                 {1029, "Traffic Message Channel", 1},
                 {1030, "Emergency Warning System", 2},
                 {1031, "Interactive Text Transmission System", 3},
                 {1032, "Paging", 4},
                 {1190, "Transparent Data Channel", 5},
                 {1191, "Emedded IP packets", 59},
                 {1033, "Multimedia Object Transfer", 60},
                 {1034, "Proprietary Service, no DSCTy signalled", 61},
                 {1035, "Proprietary Service, DSCTy f. spec. ext. table", 62},
                 {1036, "DSCTy from the general ext. table", 63}},
                1046) {}

CPP_FIDC_DSCTy::CPP_FIDC_DSCTy()
    : CPP_DSCTy({139, "Data Service Component Type", 230, 120},
                {{1038, "Traffic Message Channel", 1},
                 {1039, "Emergency Warning System", 2},
                 {1040, "Paging", 4},
                 {1041, "Proprietary Service, DSCTy f. spec. ext. table", 62},
                 {1042, "DSCTy from the general ext. table", 63}},
                1047) {
  // OnInitDialog checks the first row without storing its value, so the starting value must match
  // that row, which is 1 here.
  m_DSCTy = 1;
}

CPP_DSCTy::CPP_DSCTy(platform::DialogTemplate t, std::vector<Row> rows, int editId)
    : PropertyPage(std::move(t)), m_Rows(std::move(rows)), m_nEditId(editId) {
  // Each handler holds its own copy of the row and passes it to OnRow, so one function serves both
  // tables.
  for (const Row& r : m_Rows) MapCommand(r.id, [this, r] { OnRow(r); });
}

void CPP_DSCTy::CreateControls(platform::DialogBuilder& b) {
  // The layout follows the number of rows: 11 rows give a height of 157 and put the edit field at
  // y 168, 5 rows give 79 and y 90. A longer table also needs a taller dialog template.
  const int height = static_cast<int>(m_Rows.size()) * 13 + 14;
  b.GroupBox("DSCTy", 7, 7, 216, height);
  int y = 19;
  bool first = true;
  for (const Row& r : m_Rows) {
    b.RadioButton(r.id, r.text, 15, y, 200, 10, first ? platform::WS_GROUP : 0);
    first = false;
    y += 13;
  }
  b.Text("ExtDSCTy:", 15, height + 13, 40, 8);
  auto* edit = b.Control(new CHexEdit(), m_nEditId, 60, height + 11, 30, 12);
  // Three hex digits still allow values up to FFF, so ReadExtDSCTy has to check the upper limit
  // itself.
  edit->setMaxLength(3);
}

bool CPP_DSCTy::OnInitDialog() {
  PropertyPage::OnInitDialog();
  Radio(*this, m_Rows.front().id)->setChecked(true);
  GetDlgItem(m_nEditId)->hide();
  return true;
}

// Only types 62 and 63 carry an extended type. For the others the field is emptied as well as
// hidden, because ReadExtDSCTy reads its text whether it is visible or not.
void CPP_DSCTy::OnRow(const Row& row) {
  m_DSCTy = row.dscty;
  QWidget* edit = GetDlgItem(m_nEditId);
  if (row.dscty == 62 || row.dscty == 63) {
    platform::SetWindowText(edit, "000");
    edit->show();
  } else {
    platform::SetWindowText(edit, "");
    edit->hide();
  }
}

// Returns 0 to 0x3FF for a valid entry, -1 for an empty field and -2 after a refused one, when the
// message has been shown and the focus set. "3FF" gives 1023; "400" is refused.
int CPP_DSCTy::ReadExtDSCTy() {
  const std::string text = TextOf(*this, m_nEditId);
  if (text.empty()) return -1;
  const long value = HexValueOf(text);
  if (value < 0 || value > 0x3FF) {
    platform::AfxMessageBox(kExtDSCTyRange);
    GetDlgItem(m_nEditId)->setFocus();
    return -2;
  }
  return static_cast<int>(value);
}

// An empty field leaves m_ExtDSCTy as it was here; only OnApply turns it into -1.
bool CPP_DSCTy::OnKillActive() {
  const int v = ReadExtDSCTy();
  if (v == -2) return false;
  if (v >= 0) m_ExtDSCTy = static_cast<int16_t>(v);
  return true;
}

bool CPP_DSCTy::OnApply() {
  const int v = ReadExtDSCTy();
  if (v == -1) m_ExtDSCTy = -1;
  if (v >= 0) m_ExtDSCTy = static_cast<int16_t>(v);
  return PropertyPage::OnApply();
}

// --- CPP_FIDCId

CPP_FIDCId::CPP_FIDCId(CEditorModel& model) : PropertyPage({146, "FIDC Id", 150, 60}), m_Model(model) {
  // The first free id is the default, which remains in place if the list is never used.
  const auto ids = model.FreeIds("FIDCId");
  if (!ids.empty()) m_FIDCId = static_cast<uint8_t>(ids.front());
}

void CPP_FIDCId::CreateControls(platform::DialogBuilder& b) {
  b.Text("FIDCId:", 10, 12, 40, 8);
  b.Combo(1045, 55, 10, 50, 80, platform::CBS_DROPDOWNLIST | platform::CBS_SORT);
}

bool CPP_FIDCId::OnInitDialog() {
  PropertyPage::OnInitDialog();
  auto* list = GetDlgItemAs<platform::ComboBox>(1045);
  CComboListBox box(*list);
  m_Model.FillIdCombo(box, "FIDCId", 100);
  list->SetCurSel(0);
  return true;
}

bool CPP_FIDCId::OnApply() {
  auto* list = GetDlgItemAs<platform::ComboBox>(1045);
  if (list && list->GetCurSel() >= 0) {
    // The id is read from the item data, since the list is sorted and a position says nothing
    // about the value.
    m_FIDCId = static_cast<uint8_t>(list->GetItemData(list->GetCurSel()));
    m_Model.ReserveId("FIDCId", m_FIDCId);
  }
  return PropertyPage::OnApply();
}

// --- CPP_PComponent

CPP_PComponent::CPP_PComponent(CEditorModel& model)
    : PropertyPage({142, "Packet Mode Comp. Parameter", 180, 80}), m_Model(model) {
  const auto ids = model.FreeIds("SCId");
  if (!ids.empty()) m_SCId = static_cast<uint16_t>(ids.front());
}

void CPP_PComponent::CreateControls(platform::DialogBuilder& b) {
  b.Text("Serv. Comp. Id:", 10, 12, 60, 8);
  b.Combo(1037, 75, 10, 50, 80, platform::CBS_DROPDOWNLIST | platform::CBS_SORT);
  b.Text("Packet Addr.:", 10, 32, 60, 8);
  ConnectNotifications(*this, b.Control(new CHexComboBox(nullptr, platform::CBS_DROPDOWN | platform::CBS_SORT), 1038, 75, 30, 50, 12));
  b.Text("DG flag:", 10, 52, 60, 8);
  b.Combo(1192, 75, 50, 50, 40, platform::CBS_DROPDOWNLIST, {"0", "1"});
}

bool CPP_PComponent::OnInitDialog() {
  PropertyPage::OnInitDialog();
  auto* scid = GetDlgItemAs<platform::ComboBox>(1037);
  CComboListBox scidBox(*scid);
  m_Model.FillIdCombo(scidBox, "SCId", 100);
  scid->SetCurSel(0);
  auto* pa = GetDlgItemAs<platform::ComboBox>(1038);
  CComboListBox paBox(*pa);
  // The addresses offered belong to m_Stream, so it must be set before the page is initialised.
  m_Model.FillPacketAddressCombo(paBox, m_Stream, 100);
  pa->SetCurSel(0);
  if (pa->lineEdit()) pa->lineEdit()->setMaxLength(3);
  GetDlgItemAs<platform::ComboBox>(1192)->SetCurSel(m_DG ? 1 : 0);
  return true;
}

// Same return convention as ReadExtDSCTy: -1 for empty, -2 for refused. Besides the range up to
// 0x3FF, the address must be free within m_Stream, as the user can type one that the list does not
// offer.
long CPP_PComponent::CheckAddress() {
  const std::string text = TextOf(*this, 1038);
  if (text.empty()) return -1;
  const long value = HexValueOf(text);
  if (value < 0 || value > 0x3FF) {
    platform::AfxMessageBox(kPacketAddressRange);
    GetDlgItem(1038)->setFocus();
    return -2;
  }
  if (!m_Model.IsPacketAddressFree(m_Stream, static_cast<uint16_t>(value))) {
    platform::AfxMessageBox(kPacketAddressUsed);
    GetDlgItem(1038)->setFocus();
    return -2;
  }
  return value;
}

bool CPP_PComponent::OnKillActive() {
  const long value = CheckAddress();
  if (value == -2) return false;
  // The address is only remembered here; OnApply is what marks it as used in the model.
  if (value >= 0) m_PA = static_cast<uint16_t>(value);
  return true;
}

bool CPP_PComponent::OnApply() {
  auto* scid = GetDlgItemAs<platform::ComboBox>(1037);
  if (scid && scid->GetCurSel() >= 0) {
    m_SCId = static_cast<uint16_t>(scid->GetItemData(scid->GetCurSel()));
    m_Model.ReserveId("SCId", m_SCId);
  }
  const long value = CheckAddress();
  if (value == -2) return PropertyPage::OnApply();
  // An empty field gives address 1.
  m_PA = value >= 0 ? static_cast<uint16_t>(value) : 1;
  m_Model.UsePacketAddress(m_Stream, m_PA);
  m_DG = GetDlgItemAs<platform::ComboBox>(1192)->GetCurSel() == 1 ? 1 : 0;
  return PropertyPage::OnApply();
}

// --- CPP_SCCA

CPP_SCCA::CPP_SCCA() : PropertyPage({136, "Service Component CA", 180, 70}) {
  MapCommand(1027, [this] { Evaluate(); });
}

void CPP_SCCA::CreateControls(platform::DialogBuilder& b) {
  b.GroupBox("SCCA", 7, 7, 166, 56);
  b.CheckBox(1027, "00C0 / ECM,EMM in subch of SC", 15, 20, 150, 10);
  b.Text("Other Values:", 15, 40, 50, 8);
  auto* edit = b.Control(new CHexEdit(), 1044, 70, 38, 40, 12);
  edit->setMaxLength(4);
}

bool CPP_SCCA::OnInitDialog() {
  PropertyPage::OnInitDialog();
  return true;
}

// The check box takes precedence over the text field: when checked, the value is 0x00C0 whatever
// was typed. Otherwise the field is read as hex, so "4A" gives 74, and an empty or unreadable
// field gives -1.
void CPP_SCCA::Evaluate() {
  auto* box = GetDlgItemAs<QCheckBox>(1027);
  m_nChecked = box && box->isChecked() ? 1 : 0;
  if (m_nChecked) {
    m_SCCA = 0x00C0;
    return;
  }
  const std::string text = TextOf(*this, 1044);
  const long value = text.empty() ? -1 : HexValueOf(text);
  m_SCCA = value < 0 ? -1 : static_cast<int32_t>(value);
}

bool CPP_SCCA::OnApply() {
  // Typing in field 1044 does not trigger Evaluate, only the check box does, so the text must be
  // read once more here.
  Evaluate();
  return PropertyPage::OnApply();
}

// --- CPP_EComponent

CPP_EComponent::CPP_EComponent() : PropertyPage({141, "External Component", 222, 110}) {
  const std::pair<int, int32_t> rows[] = {{1174, 0}, {1175, 1}, {1176, 2}, {1177, 5}};
  for (auto [id, type] : rows) MapCommand(id, [this, type = type] { m_Type = type; });
}

void CPP_EComponent::CreateControls(platform::DialogBuilder& b) {
  b.Text("Service Provider Id:", 10, 12, 80, 8);
  b.Control(new CHexEdit(), 1173, 100, 10, 40, 12)->setMaxLength(4);
  b.Text("External Component Id:", 10, 30, 85, 8);
  b.Edit(1016, 100, 28, 40, 12);
  b.GroupBox("Type of the Component", 7, 46, 208, 58);
  b.RadioButton(1174, "Audio Component", 15, 58, 95, 10, platform::WS_GROUP);
  b.RadioButton(1175, "Data Stream Component", 115, 58, 95, 10);
  b.RadioButton(1176, "Packet Mode Component", 15, 80, 95, 10);
  b.RadioButton(1177, "FIDC Component", 115, 80, 95, 10);
}

// The component id is exchanged as a number limited to 0 to 9999. The provider id is exchanged as
// text, because it is hexadecimal and is converted only in OnKillActive.
void CPP_EComponent::DoDataExchange(platform::DataExchange& dx) {
  DDX_Text(dx, 1016, m_nExtCmpIdText);
  DDV_MinMaxUInt(dx, m_nExtCmpIdText, 0, 9999);
  DDX_Text(dx, 1173, m_SPIdText);
}

bool CPP_EComponent::OnInitDialog() {
  // The exchange members are filled before the base call so that the first transfer to the
  // controls shows them. A provider id of 0xA appears as "000A".
  m_nExtCmpIdText = m_ExtCmpId;
  m_SPIdText = Format("%.4X", m_SPId);
  PropertyPage::OnInitDialog();
  const int ids[] = {1174, 1175, 1176, 1177};
  const int types[] = {0, 1, 2, 5};
  // The two arrays run in parallel and must match the table in the constructor. A type outside
  // them leaves all four buttons clear.
  for (int i = 0; i < 4; ++i)
    if (types[i] == m_Type) Radio(*this, ids[i])->setChecked(true);
  return true;
}

// Keeps the page open if the data exchange fails or if the provider id equals the own one, since
// an external component has to name another provider. Text that is not valid hex becomes 0xFFFF.
bool CPP_EComponent::OnKillActive() {
  if (!UpdateData(true)) return false;
  m_ExtCmpId = m_nExtCmpIdText;
  const long value = HexValueOf(m_SPIdText);
  m_SPId = value < 0 ? 0xFFFF : static_cast<uint16_t>(value);
  if (m_SPId == OwnSPId()) {
    platform::AfxMessageBox(kOwnSPIdRefused);
    GetDlgItem(1173)->setFocus();
    return false;
  }
  return true;
}

}  // namespace vyd::configeditor
