/*
 * Lets the user choose serial settings in two dialogs whose results stay in members for the caller
 * to read after OK. The first dialog keeps ports and rates as zero-based list indexes, and its
 * setters and getters convert between these and real port numbers and baud rates. Opening it fills
 * the port lists, copies the members into the controls and then decides which device 2 controls
 * are usable. The second dialog works with the values attached to its list entries instead, so its
 * members follow whatever entry is selected.
 */
#include "mainprogram/ui/dialogs/ComSettingsDlg.h"

#include <QAbstractButton>
#include <QLabel>

#include "common/Format.h"
#include "mainprogram/ui/sheets/ValueComboBox.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {

// ---- dialog 164

CComSettingsDlg::CComSettingsDlg(QWidget* parent) : Dialog({IDD_COM_SETTINGS, "COM Settings", 180, 132}, parent) {
  MapNotify(IDC_COM_BAUD1, platform::CBN_SELCHANGE, [this] { OnBaud1Changed(); });
  MapCommand(IDC_COM_REDUNDANCY, [this] { EnableDevice2(); });
}

CComSettingsDlg::~CComSettingsDlg() = default;

// Index 1 is 38400 and index 0 is 19200, in the order of the list entries. Another rate falls back
// to index 0, so after SetBaudRate(9600) GetBaudRate returns 19200.
void CComSettingsDlg::SetBaudRate(int rate) { m_nBaud1 = rate == 38400 ? 1 : 0; }
int CComSettingsDlg::GetBaudRate() const { return m_nBaud1 == 1 ? 38400 : 19200; }

// Port 7 is stored as index 6. Numbers outside 1 to 20 select index 0, so both 0 and 21 give COM1.
void CComSettingsDlg::SetComPort(int n) { m_nPort1 = (n >= 1 && n <= 20) ? n - 1 : 0; }

// Here 0 means "no second port" and is kept as -1, while other numbers outside 1 to 20 still fall
// back to COM1.
void CComSettingsDlg::SetComPort2(int n) {
  if (n == 0)
    m_nPort2 = -1;
  else
    m_nPort2 = (n >= 1 && n <= 20) ? n - 1 : 0;
}

// Returns 0 unless redundancy is on and a port is selected; a stored index of 2 then gives port 3.
int CComSettingsDlg::GetComPort2() const { return m_bRedundancy && m_nPort2 >= 0 ? m_nPort2 + 1 : 0; }

void CComSettingsDlg::CreateControls(platform::DialogBuilder& b) {
  b.GroupBox("KORVA 1", 7, 5, 166, 44);
  b.GroupBox(" Port", 13, 15, 74, 28);
  b.Combo(IDC_COM_PORT1, 19, 26, 62, 120, platform::CBS_DROPDOWNLIST);
  b.GroupBox(" Baud rate", 93, 15, 74, 28);
  b.Combo(IDC_COM_BAUD1, 99, 26, 40, 60, platform::CBS_DROPDOWNLIST, {"19200", "38400"});
  b.Text("Baud", 142, 28, 20, 8);
  b.CheckBox(IDC_COM_REDUNDANCY, "Redundancy Mode", 9, 54, 90, 10);
  // The device 2 group boxes and the label are created without an id, so their pointers are kept
  // for EnableDevice2.
  m_device2Groups[0] = b.GroupBox("KORVA 2", 7, 67, 166, 44);
  m_device2Groups[1] = b.GroupBox(" Port", 13, 77, 74, 28);
  b.Combo(IDC_COM_PORT2, 19, 88, 62, 120, platform::CBS_DROPDOWNLIST);
  m_device2Groups[2] = b.GroupBox(" Baud rate", 93, 77, 74, 28);
  b.Combo(IDC_COM_BAUD2, 99, 88, 40, 60, platform::CBS_DROPDOWNLIST, {"19200", "38400"});
  m_baud2Label = b.Text("Baud", 142, 90, 20, 8);
  b.PushButton(platform::IDOK, "OK", 69, 114, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 123, 114, 50, 14);
}

void CComSettingsDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_CBIndex(dx, IDC_COM_PORT1, m_nPort1);
  platform::DDX_CBIndex(dx, IDC_COM_BAUD1, m_nBaud1);
  platform::DDX_CBIndex(dx, IDC_COM_PORT2, m_nPort2);
  platform::DDX_CBIndex(dx, IDC_COM_BAUD2, m_nBaud2);
  platform::DDX_Check(dx, IDC_COM_REDUNDANCY, m_bRedundancy);
}

bool CComSettingsDlg::OnInitDialog() {
  GetDlgItem(platform::IDCANCEL)->setEnabled(m_bAllowCancel != 0);
  for (int id : {IDC_COM_PORT1, IDC_COM_PORT2}) {
    auto* list = GetDlgItemAs<platform::ComboBox>(id);
    list->ResetContent();
    for (int n = 1; n <= m_nPorts; ++n) list->AddString(vyd::Format("COM%d", n));
  }
  // Must precede UpdateData(false), which copies both indexes into the lists; the port lists must
  // be filled by then too, as an index needs its entry.
  m_nBaud2 = m_nBaud1;
  m_bRedundancy = 0;  // cleared every time the dialog opens
  UpdateData(false);
  // Reads the check box itself, so it has to run after UpdateData has cleared it.
  EnableDevice2();
  return true;
}

void CComSettingsDlg::EnableDevice2() {
  auto* box = platform::FindControlAs<QAbstractButton>(this, IDC_COM_REDUNDANCY);
  const bool on = box && box->isChecked();
  for (QGroupBox* g : m_device2Groups)
    if (g) g->setEnabled(on);
  GetDlgItem(IDC_COM_PORT2)->setEnabled(on);
  if (m_baud2Label) m_baud2Label->setEnabled(on);
  GetDlgItem(IDC_COM_BAUD2)->setEnabled(false);  // device 2 runs at device 1's rate
}

void CComSettingsDlg::OnBaud1Changed() {
  auto* baud1 = GetDlgItemAs<platform::ComboBox>(IDC_COM_BAUD1);
  // Copying the index is enough because both baud lists hold the same entries in the same order.
  GetDlgItemAs<platform::ComboBox>(IDC_COM_BAUD2)->SetCurSel(baud1->GetCurSel());
}

// ---- dialog 244

CComPortSettingsDlg::CComPortSettingsDlg(QWidget* parent)
    : Dialog({IDD_COM_PORT_SETTINGS, "COM Port Settings", 150, 74}, parent) {}

CComPortSettingsDlg::~CComPortSettingsDlg() = default;

void CComPortSettingsDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Baud rate:", 10, 12, 40, 8);
  MakeValueCombo(b, *this, IDC_PORT_BAUD, 54, 10, 86);
  b.Text("Parity:", 10, 32, 40, 8);
  MakeValueCombo(b, *this, IDC_PORT_PARITY, 54, 30, 86);
  b.PushButton(platform::IDOK, "OK", 36, 54, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 90, 54, 50, 14);
}

// The direction in dx is not consulted for the values: UpdateData(false) also sets the members
// from the lists. A list without a selection leaves its member unchanged.
void CComPortSettingsDlg::DoDataExchange(platform::DataExchange& dx) {
  CValueComboBox* baud = nullptr;
  CValueComboBox* parity = nullptr;
  platform::DDX_Control(dx, IDC_PORT_BAUD, baud);
  platform::DDX_Control(dx, IDC_PORT_PARITY, parity);
  // both directions read the selected entries' values
  if (parity->GetCurSel() >= 0) m_cParity = static_cast<char>(parity->GetSelectedItemData());
  if (baud->GetCurSel() >= 0) m_nBaudRate = static_cast<int>(baud->GetSelectedItemData());
}

bool CComPortSettingsDlg::OnInitDialog() {
  auto* parity = GetDlgItemAs<CValueComboBox>(IDC_PORT_PARITY);
  parity->ResetContent();
  parity->AddItem("None", 'N');
  parity->AddItem("Even", 'E');
  parity->AddItem("Odd", 'O');
  // The preselection must come before UpdateData(false), which takes 'O' and 9600 from the lists
  // into the members, replacing what a caller had set.
  parity->SelectItemData('O');
  auto* baud = GetDlgItemAs<CValueComboBox>(IDC_PORT_BAUD);
  baud->ResetContent();
  for (int rate : {9600, 19200, 38400}) baud->AddItem(std::to_string(rate), rate);
  baud->SelectItemData(9600);
  UpdateData(false);
  return true;
}

}  // namespace vyd::mainprogram
