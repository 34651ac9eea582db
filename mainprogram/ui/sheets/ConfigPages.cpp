/*
 * Shared helpers of the settings pages, and the pages for provider IDs, STI output and STI input.
 * A page records a baseline of its fields when its dialog is initialised, exchanges the fields
 * with its controls, and in SendToDevice builds small byte arrays from them. Without the force
 * flag, a page that has not been activated or has not changed sends nothing. Commands go through
 * CConfigPage::Send, which finds the device link. The STI pages also keep lists of controls that
 * are enabled together according to a radio button or check box.
 */
#include "mainprogram/ui/sheets/ConfigPages.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <vector>

#include "common/Format.h"
#include "mainprogram/config/DeviceLink.h"
#include "mainprogram/ui/controls/DataExchangeHelpers.h"
#include "mainprogram/ui/controls/SpinButton.h"
#include "mainprogram/ui/shell/MavrokApp.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::mainprogram {
namespace {

// The buddy edit is looked up by id in the dialog, so it must be created before this call.
CSpinButtonCtrl* Spin(platform::DialogBuilder& b, int id, int buddy, int x, int y, int cy) {
  auto* spin = b.Control(new CSpinButtonCtrl, id, x, y, 10, cy);
  spin->SetBuddy(platform::FindControlAs<QLineEdit>(b.Dialog(), buddy));
  return spin;
}

// Null entries are skipped.
void EnableAll(const std::vector<QWidget*>& widgets, bool on) {
  for (QWidget* w : widgets)
    if (w) w->setEnabled(on);
}

}  // namespace

// ---- common

IDeviceLink* CConfigPage::Link() const {
  // A link set on the page takes precedence over the one of the application. The result is null
  // when there is neither, so callers must test it.
  if (m_pLink) return m_pLink;
  CMavrokApp* app = CMavrokApp::Current();
  return app ? &app->DeviceLinkInterface() : nullptr;
}

// Without a link the command is dropped and the caller is not told. No length is passed along, so
// the buffer must be as long as the command code requires.
void CConfigPage::Send(unsigned code, const void* data) {
  if (IDeviceLink* link = Link()) link->SendCommand(code, data);
}

void CConfigPage::SetWizardBackNext() {
  // Outside a wizard the sheet keeps its own buttons.
  if (platform::PropertySheet* sheet = Sheet(); sheet && sheet->IsWizard())
    sheet->SetWizardButtons(platform::PSWIZB_BACK | platform::PSWIZB_NEXT);
}

// ---- ids

CPPIDs::CPPIDs() : CConfigPage({IDD_PP_IDS, "Provider IDs", 220, 120}) {}

void CPPIDs::StoreBaseline() {
  m_nSppIdBase = m_nSppId;
  m_nEpIdBase = m_nEpId;
}

// Both comparisons count only after the page has been activated once.
bool CPPIDs::IsModified() const { return m_bShown && (m_nSppId != m_nSppIdBase || m_nEpId != m_nEpIdBase); }

void CPPIDs::SendToDevice(bool force) {
  if (!IsModified() && !force) return;
  // Copied into a 32-bit variable so that the command gets exactly four bytes, whatever the type
  // of the field.
  const uint32_t id = m_nSppId;
  Send(SM_SET_SPP_ID, &id);
}

void CPPIDs::CreateControls(platform::DialogBuilder& b) {
  b.GroupBox("Provider IDs", 7, 7, 206, 54);
  b.Text("Service Provider ID :     0x", 16, 23, 100, 8);
  b.Edit(IDC_SPP_ID, 118, 21, 80, 12);
  b.Text("Ensemble Provider ID:  0x", 16, 41, 100, 8);
  b.Edit(IDC_EP_ID, 118, 39, 80, 12);
}

void CPPIDs::DoDataExchange(platform::DataExchange& dx) {
  // The IDs are shown in hexadecimal; the "0x" belongs to the labels and not to the edit text.
  DDX_Hex(dx, IDC_SPP_ID, m_nSppId);
  DDX_Hex(dx, IDC_EP_ID, m_nEpId);
}

bool CPPIDs::OnInitDialog() {
  StoreBaseline();
  return CConfigPage::OnInitDialog();
}

bool CPPIDs::OnSetActive() {
  const bool ok = CConfigPage::OnSetActive();
  SetWizardBackNext();
  m_bShown = true;
  return ok;
}

// ---- STI output

CPPConfigSTIOutput::CPPConfigSTIOutput() : CConfigPage({IDD_PP_STI_OUTPUT, "STI Output", 250, 160}) {
  // The slot settings depend on the chosen line, so each of the three buttons updates them.
  for (int id : {IDC_LINE_2MBIT, IDC_LINE_X21, IDC_LINE_RS449}) MapCommand(id, [this] { EnableSlotControls(); });
  MapNotify(IDC_OUT_FIRST_SLOT, platform::EN_CHANGE, [this] { OnFirstSlotChanged(); });
}

void CPPConfigSTIOutput::StoreBaseline() { m_base = Current(); }

bool CPPConfigSTIOutput::IsModified() const {
  const Values v = Current();
  return m_bShown && (v.cfLength != m_base.cfLength || v.line != m_base.line || v.first != m_base.first ||
                      v.used != m_base.used || v.clock != m_base.clock || v.frame != m_base.frame);
}

// Translates the device code into the radio button index: 0, 2 and 5 become 0, 1 and 2. An unknown
// code leaves the selection unchanged.
void CPPConfigSTIOutput::SetLineInterface(uint8_t code) {
  switch (code) {
    case 0: m_nLineInterface = 0; break;
    case 2: m_nLineInterface = 1; break;
    case 5: m_nLineInterface = 2; break;
    default: break;
  }
}

// Reverse of SetLineInterface, so the two must be changed together. An index other than 1 or 2
// gives code 0.
uint8_t CPPConfigSTIOutput::GetLineInterface() const {
  switch (m_nLineInterface) {
    case 1: return 2;
    case 2: return 5;
    default: return 0;
  }
}

// One changed value is enough to send all of the settings, not just the one that differs.
void CPPConfigSTIOutput::SendToDevice(bool force) {
  if (!IsModified() && !force) return;
  // A parameter telegram is two bytes, the parameter number and its value.
  auto parameter = [this](uint8_t id, uint8_t value) {
    const uint8_t data[2] = {id, value};
    Send(SM_SET_PARAMETER, data);
  };
  parameter(1, GetLineInterface());
  parameter(4, static_cast<uint8_t>(m_nClock));
  parameter(28, static_cast<uint8_t>(m_nFrameFormat));
  // Each value must fit into one byte; the exchange keeps the control file size at 255 or below
  // and the first slot at 31 or below.
  const uint8_t txSlots[4] = {static_cast<uint8_t>(m_nFirstSlot), static_cast<uint8_t>(m_nUsedSlots),
                            static_cast<uint8_t>(m_nCfLength), static_cast<uint8_t>(m_bTwoDevices ? 1 : 0)};
  Send(SM_SET_STI_TX_SLOTS, txSlots);
  // These fixed parameters are sent on a forced transfer only and do not depend on any field of
  // the page.
  if (force) {
    parameter(21, 1);
    parameter(68, 1);
    parameter(69, 2);
    parameter(74, 1);
  }
}

void CPPConfigSTIOutput::CreateControls(platform::DialogBuilder& b) {
  b.GroupBox("Line Interface", 7, 5, 236, 30);
  // The radio group starts here, and the index exchanged is the position within it. The order of
  // the three buttons must therefore match the mapping in SetLineInterface and GetLineInterface.
  b.RadioButton(IDC_LINE_2MBIT, " 2 MBit/s  ", 14, 16, 58, 10, platform::WS_GROUP);
  b.RadioButton(IDC_LINE_X21, " X.21 ", 92, 16, 58, 10);
  b.RadioButton(IDC_LINE_RS449, " RS 449        ", 168, 16, 64, 10);
  b.Text("(G.704)", 26, 26, 40, 8);
  b.Text("(RS 422)", 104, 26, 40, 8);
  b.Text("(RS 422)", 180, 26, 40, 8);
  std::vector<QWidget*>& slot = m_slotControls;
  // Emptied first so that creating the controls again does not leave pointers to earlier widgets
  // in the list.
  slot.clear();
  slot.push_back(b.GroupBox("Slot Setting", 7, 39, 236, 48));
  slot.push_back(b.Text("First used slot:", 14, 53, 80, 8));
  slot.push_back(b.Edit(IDC_OUT_FIRST_SLOT, 98, 51, 30, 12));
  m_spinFirst = Spin(b, IDC_OUT_FIRST_SLOT_SPIN, IDC_OUT_FIRST_SLOT, 128, 51, 12);
  slot.push_back(m_spinFirst);
  slot.push_back(b.Text("( 1 - 31 )", 144, 53, 50, 8));
  slot.push_back(b.Text("Number of used slots:", 14, 70, 80, 8));
  slot.push_back(b.Edit(IDC_OUT_USED_SLOTS, 98, 68, 30, 12));
  m_spinUsed = Spin(b, IDC_OUT_USED_SLOTS_SPIN, IDC_OUT_USED_SLOTS, 128, 68, 12);
  slot.push_back(m_spinUsed);
  slot.push_back(b.Text("( max 30 )", 144, 70, 50, 8));
  // Clock and frame format lie outside the group box but are in the same list, so they too are
  // switched off for the other lines.
  slot.push_back(b.Text("Clock:", 14, 96, 26, 8));
  slot.push_back(b.Combo(IDC_OUT_CLOCK, 42, 94, 74, 60, platform::CBS_DROPDOWNLIST,
                         {"internal clock", "external clock", "recovered clock"}));
  slot.push_back(b.Text("Frame format:", 124, 96, 48, 8));
  slot.push_back(b.Combo(IDC_OUT_FRAME_FORMAT, 174, 94, 68, 60, platform::CBS_DROPDOWNLIST, {"double-frame", "multi-frame"}));
  b.Text("Size of the Control File:", 14, 122, 84, 8);
  b.Edit(IDC_OUT_CF_LENGTH, 98, 120, 30, 12);
  b.Text("( max 255 )", 134, 122, 50, 8);
}

void CPPConfigSTIOutput::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_CBIndex(dx, IDC_OUT_FRAME_FORMAT, m_nFrameFormat);
  platform::DDX_CBIndex(dx, IDC_OUT_CLOCK, m_nClock);
  platform::DDX_Radio(dx, IDC_LINE_2MBIT, m_nLineInterface);
  platform::DDX_Text(dx, IDC_OUT_CF_LENGTH, m_nCfLength);
  platform::DDV_MinMaxUInt(dx, m_nCfLength, 33, 255);
  platform::DDX_Text(dx, IDC_OUT_FIRST_SLOT, m_nFirstSlot);
  platform::DDV_MinMaxInt(dx, m_nFirstSlot, 1, 31);
  platform::DDX_Text(dx, IDC_OUT_USED_SLOTS, m_nUsedSlots);
  // The limit depends on the first slot, which is why that field is exchanged before this point.
  m_nMaxUsedSlots = MaxUsedSlots(m_nFirstSlot);
  // Too many used slots are lowered to the limit instead of being refused. The text goes to the
  // last exchanged control, which is the used-slots edit; another exchange placed in between would
  // send the number to the wrong field.
  if (m_nUsedSlots > m_nMaxUsedSlots) {
    m_nUsedSlots = m_nMaxUsedSlots;
    platform::SetWindowText(dx.LastControl(), vyd::Format("%d", m_nUsedSlots));
  }
  // The exchange can run without a spin, hence the test.
  if (m_spinUsed) m_spinUsed->SetRange(1, m_nMaxUsedSlots);
  platform::DDV_MinMaxInt(dx, m_nUsedSlots, 1, m_nMaxUsedSlots);
}

bool CPPConfigSTIOutput::OnInitDialog() {
  // Taken before the values are corrected, so a correction counts as a change from the baseline.
  StoreBaseline();
  if (m_nClock < 0 || m_nClock > 2) m_nClock = 0;
  if (m_nLineInterface < 0 || m_nLineInterface > 2) m_nLineInterface = 0;
  m_nFirstSlot = std::clamp(m_nFirstSlot, 1, 31);
  // First and used slots together may not run past slot 31: with first slot 20, a setting of 30 is
  // cut to 12.
  m_nUsedSlots = std::clamp(m_nUsedSlots, 1, std::max(1, 32 - m_nFirstSlot));
  // A size outside the accepted range is replaced by 128 and not moved to the nearest limit.
  if (m_nCfLength < 33 || m_nCfLength > 255) m_nCfLength = 128;
  const bool ok = CConfigPage::OnInitDialog();
  m_spinFirst->SetRange(1, 31);
  m_spinUsed->SetRange(1, 30);
  // From here on OnFirstSlotChanged reacts; change messages from filling the edits during setup
  // were ignored until now.
  m_bInitialising = false;
  EnableSlotControls();
  return ok;
}

bool CPPConfigSTIOutput::OnSetActive() {
  const bool ok = CConfigPage::OnSetActive();
  SetWizardBackNext();
  EnableSlotControls();
  m_bShown = true;
  return ok;
}

// Slots, clock and frame format can be set only for the 2 MBit/s line. The button itself is read,
// not m_nLineInterface, so the result is right before the fields are exchanged.
void CPPConfigSTIOutput::EnableSlotControls() {
  auto* twoMbit = GetDlgItemAs<QAbstractButton>(IDC_LINE_2MBIT);
  EnableAll(m_slotControls, twoMbit && twoMbit->isChecked());
}

void CPPConfigSTIOutput::OnFirstSlotChanged() {
  if (m_bInitialising || !IsWindowCreated()) return;
  int first = 0;
  // While the edit is empty or holds no number, the spin keeps its last range.
  if (!platform::ParseDialogInt(platform::GetWindowText(GetDlgItem(IDC_OUT_FIRST_SLOT)), first)) return;
  // With 5 typed in, the spin allows 1 to 27. Only the range changes here; a used-slots number
  // that is too high is lowered at the next exchange.
  m_spinUsed->SetRange(1, 32 - first);
}

// ---- STI input

CPPConfigSTIInput::CPPConfigSTIInput() : CConfigPage({IDD_PP_STI_INPUT, "STI Input", 250, 170}) {
  for (int id : {IDC_IN_BACKCHANNEL, IDC_IN_HSD_ACTIVE, IDC_IN_LSD_ACTIVE}) MapCommand(id, [this] { OnToggle(); });
  MapNotify(IDC_IN_LIST_1152, platform::CBN_SELCHANGE, [this] { OnToggle(); });
  MapCommand(IDC_IN_TTL, [] {});  // the TTL input is not exchanged here
}

void CPPConfigSTIInput::StoreBaseline() { m_base = Current(); }

bool CPPConfigSTIInput::IsModified() const { return m_bShown && !(Current() == m_base); }

// The settings go out in two separate commands, each sent only when one of its own values changed
// or the transfer is forced.
void CPPConfigSTIInput::SendToDevice(bool force) {
  if (!IsModified() && !force) return;
  const Values v = Current();
  if (force || v.hsd != m_base.hsd || v.hsdRate != m_base.hsdRate || v.lsd != m_base.lsd || v.lsdBaud != m_base.lsdBaud) {
    // The rate is the index in the combo list, which equals the number of 64 kBit/s units: index 3
    // is 192 kBit/s. An inactive HSD input is sent as rate 0, while the LSD baud index is sent
    // even if that input is off.
    const uint8_t data[4] = {static_cast<uint8_t>(m_bHsdInput ? m_nHsdRate : 0), 0,
                             static_cast<uint8_t>(m_bLsdInput ? 1 : 0), static_cast<uint8_t>(m_nLsdBaud)};
    Send(SM_SET_STI_HSD_INPUT, data);
  }
  if (force || v.back != m_base.back || v.slot != m_base.slot) {
    const uint8_t data[3] = {0, static_cast<uint8_t>(m_nSlot), static_cast<uint8_t>(m_bBackchannel ? 1 : 0)};
    Send(SM_SET_STI_E1_INPUT, data);
  }
}

void CPPConfigSTIInput::CreateControls(platform::DialogBuilder& b) {
  std::vector<QWidget*>& back = m_backControls;
  std::vector<QWidget*>& hsd = m_hsdControls;
  std::vector<QWidget*>& lsd = m_lsdControls;
  // The lists hold just the controls that depend on a check box. The boxes themselves stay out, or
  // switching one off would disable it for good.
  back.clear();
  hsd.clear();
  lsd.clear();
  b.GroupBox("", 7, 5, 150, 44);
  b.CheckBox(IDC_IN_BACKCHANNEL, " Controlfile Backchannel", 13, 5, 100, 10);
  back.push_back(b.Text("Slot:", 14, 20, 24, 8));
  back.push_back(b.Edit(IDC_IN_SLOT, 40, 18, 30, 12));
  back.push_back(Spin(b, IDC_IN_SLOT_SPIN, IDC_IN_SLOT, 70, 18, 12));
  back.push_back(b.Text("Data Rate:           64 kBit/s", 14, 36, 120, 8, platform::SS_LEFT, IDC_IN_RATE_TEXT));
  b.GroupBox("Cond. FIG TTL Input", 161, 5, 82, 44);
  b.CheckBox(IDC_IN_TTL, "", 167, 18, 10, 10);
  b.Text("LPT", 180, 20, 16, 8, platform::SS_LEFT, IDC_IN_LPT);
  b.Edit(IDC_IN_LPT_PORT, 198, 18, 30, 12);
  Spin(b, IDC_IN_LPT_SPIN, IDC_IN_LPT_PORT, 228, 18, 12);
  b.GroupBox(" X.21 Input ( HSD Interface )", 7, 53, 236, 32);
  b.CheckBox(IDC_IN_HSD_ACTIVE, "active", 14, 67, 40, 10);
  hsd.push_back(b.Text("Datarate:", 70, 68, 36, 8));
  hsd.push_back(b.Combo(IDC_IN_HSD_RATE, 108, 66, 50, 80, platform::CBS_DROPDOWNLIST,
                        {"0", "64", "128", "192", "256", "320", "384"}));
  hsd.push_back(b.Text("kBit/s", 162, 68, 30, 8));
  b.GroupBox("RS232 Input ( LSD Interface )", 7, 89, 236, 32);
  b.CheckBox(IDC_IN_LSD_ACTIVE, "active", 14, 103, 40, 10);
  lsd.push_back(b.Text("Datarate:", 70, 104, 36, 8));
  lsd.push_back(b.Combo(IDC_IN_LSD_BAUD, 108, 102, 50, 80, platform::CBS_DROPDOWNLIST,
                        {"300", "1200", "2400", "4800", "9600", "19200", "38400"}));
  lsd.push_back(b.Text("Baud", 162, 104, 30, 8));
  b.Combo(IDC_IN_LIST_1152, 14, 128, 100, 60, platform::CBS_DROPDOWNLIST);
}

void CPPConfigSTIInput::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, IDC_IN_BACKCHANNEL, m_bBackchannel);
  platform::DDX_CBIndex(dx, IDC_IN_HSD_RATE, m_nHsdRate);
  platform::DDX_CBIndex(dx, IDC_IN_LSD_BAUD, m_nLsdBaud);
  platform::DDX_Check(dx, IDC_IN_HSD_ACTIVE, m_bHsdInput);
  platform::DDX_Check(dx, IDC_IN_LSD_ACTIVE, m_bLsdInput);
  platform::DDX_Text(dx, IDC_IN_SLOT, m_nSlot);
  // The slot is checked only with the back channel on, so a leftover number in a disabled edit
  // cannot block the page. The check box must be exchanged before this test.
  if (m_bBackchannel) platform::DDV_MinMaxInt(dx, m_nSlot, 1, 31);
}

bool CPPConfigSTIInput::OnInitDialog() {
  StoreBaseline();
  m_nSlot = std::clamp(m_nSlot, 1, 31);
  m_bBackchannel = m_bBackchannel ? 1 : 0;
  m_bHsdInput = std::clamp(m_bHsdInput, 0, 2);
  // Seven entries in the rate list, hence index 0 to 6.
  m_nHsdRate = std::clamp(m_nHsdRate, 0, 6);
  const bool ok = CConfigPage::OnInitDialog();
  GetDlgItemAs<CSpinButtonCtrl>(IDC_IN_SLOT_SPIN)->SetRange(1, 31);
  GetDlgItemAs<CSpinButtonCtrl>(IDC_IN_LPT_SPIN)->SetRange(0x278, 0x3BC);
  EnableGroups();
  // Without a document or without the option, both inputs cannot be switched. EnableGroups does
  // not touch these two boxes, so they stay disabled.
  const bool option = m_pDocument && m_pDocument->HasLsdHsdInputOption();
  GetDlgItem(IDC_IN_HSD_ACTIVE)->setEnabled(option);
  GetDlgItem(IDC_IN_LSD_ACTIVE)->setEnabled(option);
  return ok;
}

bool CPPConfigSTIInput::OnSetActive() {
  const bool ok = CConfigPage::OnSetActive();
  SetWizardBackNext();
  // the back channel is switched on every time the page is shown
  auto* back = GetDlgItemAs<QAbstractButton>(IDC_IN_BACKCHANNEL);
  back->setEnabled(true);
  back->setChecked(true);
  // No exchange runs here, so the field is set by hand along with the box; SendToDevice works from
  // the field. If the baseline had the back channel off, this counts as a change.
  m_bBackchannel = 1;
  EnableGroups();
  m_bShown = true;
  return ok;
}

// Goes by the boxes on screen and not by the fields, so it gives the right result before an
// exchange. A missing box counts as unchecked.
void CPPConfigSTIInput::EnableGroups() {
  auto checked = [this](int id) {
    auto* b = GetDlgItemAs<QAbstractButton>(id);
    return b && b->isChecked();
  };
  EnableAll(m_backControls, checked(IDC_IN_BACKCHANNEL));
  EnableAll(m_hsdControls, checked(IDC_IN_HSD_ACTIVE));
  EnableAll(m_lsdControls, checked(IDC_IN_LSD_ACTIVE));
}

void CPPConfigSTIInput::OnToggle() {
  // the fields are read first and shown again afterwards
  UpdateData(true);
  // Since the boxes are read directly, the groups follow the click even if the read above refused
  // the slot number.
  EnableGroups();
  UpdateData(false);
}

}  // namespace vyd::mainprogram
