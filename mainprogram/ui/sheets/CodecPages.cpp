/*
 * Two pages that edit encoder settings in memory and pass changes on to the device or the sheet.
 * The encoder page keeps a working table and a baseline copy. One entry at a time is loaded into
 * the page fields, exchanged with the controls and written back by SaveSlot before the tab, page
 * or wizard step changes. SendToDevice compares the two tables and turns the differences into
 * telegrams, so an edit has to be saved into the working table before it can be sent. The
 * detection page shows a result text and reports through a callback whether a detection is wanted.
 */
#include "mainprogram/ui/sheets/CodecPages.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstring>

#include "common/Format.h"
#include "mainprogram/config/DeviceLink.h"
#include "mainprogram/ui/controls/GroupCheckBox.h"
#include "mainprogram/ui/controls/SpinButton.h"
#include "mainprogram/ui/sheets/ValueComboBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::mainprogram {
namespace {

// Address value of a table entry without an encoder; the comparisons and the encoder commands skip
// such entries.
constexpr uint8_t kEmptySlot = 0xFF;

// The controls whose state follows the slot: every parameter of the tab.
constexpr int kParameterControls[] = {IDC_CODEC_XPAD, IDC_CODEC_XPAD_SPIN, IDC_CODEC_COPYBIT, IDC_CODEC_INPUT,
                                      IDC_CODEC_COPYRIGHT, IDC_CODEC_LCI, IDC_CODEC_LCI_SPIN, IDC_CODEC_IMPEDANCE,
                                      IDC_CODEC_PAD, IDC_CODEC_NAME, IDC_CODEC_LEVEL, IDC_CODEC_MONO,
                                      IDC_CODEC_MONO_SPIN, IDC_CODEC_OLD_HW, IDC_CODEC_COPYBIT_LABEL};

// Covers the values that travel as encoder commands. Reserved slots and the disabled state are
// left out because they go in the slot configuration, and callers compare them separately.
bool ParamsDiffer(const CCodecData& a, const CCodecData& b) {
  return a.GetLevelIn() != b.GetLevelIn() || a.GetImpedance() != b.GetImpedance() ||
         a.GetInterface() != b.GetInterface() || a.GetCopy() != b.GetCopy() || a.GetCopyRight() != b.GetCopyRight() ||
         a.GetLci() != b.GetLci() || a.GetPad() != b.GetPad() || a.GetName() != b.GetName();
}

}  // namespace

// ---- CPPConfigCodec

CPPConfigCodec::CPPConfigCodec() : CConfigPage({IDD_PP_CODEC, "Encoder Configuration", 260, 196}) {
  // Entries start empty and are numbered from 1, while the table index starts at 0.
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    m_codecs[i].SetAddress(kEmptySlot);
    m_codecs[i].SetNumber(static_cast<int32_t>(i + 1));
  }
  // Both tables start equal, so a comparison finds no change before real data is loaded.
  m_stored = m_codecs;
  MapNotify(IDC_CODEC_TABS, TCN_SELCHANGE, [this] { OnTabChange(); });
  MapCommand(IDC_CODEC_DISABLE, [this] { ApplyDisableRule(); });
  // ApplyInputRule decides by m_nInput and does not read the combo box itself, so the fields must
  // be fetched first.
  MapNotify(IDC_CODEC_INPUT, platform::CBN_SELCHANGE, [this] {
    UpdateData(true);
    ApplyInputRule();
  });
}

CPPConfigCodec::~CPPConfigCodec() = default;

// Looks at reserved slots, disabled state and interface only. A changed name alone leaves this
// false while AreEncoderParamsModified returns true. Until the page has been activated once, both
// report no change.
bool CPPConfigCodec::IsModified() const {
  if (!m_bShown) return false;
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    const CCodecData &w = m_codecs[i], &s = m_stored[i];
    if (w.GetAddress() == kEmptySlot) continue;
    if (w.GetReservedSlots() != s.GetReservedSlots() || w.IsDisabled() != s.IsDisabled() ||
        w.GetInterface() != s.GetInterface())
      return true;
  }
  return false;
}

// Wider test than IsModified, and the one SendToDevice relies on: slot configuration or any
// encoder parameter of an occupied entry.
bool CPPConfigCodec::AreEncoderParamsModified() const {
  if (!m_bShown) return false;
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    const CCodecData &w = m_codecs[i], &s = m_stored[i];
    if (w.GetAddress() == kEmptySlot) continue;
    if (w.GetReservedSlots() != s.GetReservedSlots() || w.IsDisabled() != s.IsDisabled() || ParamsDiffer(w, s))
      return true;
  }
  return false;
}

// The force flag gets past the early return only; both parts below still send just what differs
// from m_stored. The baseline is not updated here, so the same differences are sent again until
// StoreBaseline is called.
void CPPConfigCodec::SendToDevice(bool force) {
  if (!AreEncoderParamsModified() && !force) return;
  // 1. the slot configuration, when reserved slots or a disabled state changed
  bool slotsChanged = false;
  uint8_t config[20] = {};
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    const CCodecData &w = m_codecs[i], &s = m_stored[i];
    if (w.GetReservedSlots() != s.GetReservedSlots() || w.IsDisabled() != s.IsDisabled()) slotsChanged = true;
    // A disabled encoder is sent with 0 slots, though its reserved number stays in the table for
    // when it is enabled again. Bytes 10 to 19 repeat bytes 0 to 9.
    config[i] = w.IsDisabled() ? 0 : w.GetReservedSlots();
    config[i + 10] = config[i];
  }
  if (slotsChanged) Send(SM_SET_SLOT_CONFIG, config);
  // 2. the ten encoder commands of each changed encoder
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    const CCodecData &w = m_codecs[i], &s = m_stored[i];
    // ADR converters take part in the slot configuration above but get no encoder commands.
    if (w.GetAddress() == kEmptySlot || w.IsAdrConverter() || !ParamsDiffer(w, s)) continue;
    // A simple command is four bytes: address, sub-command, value and a zero.
    auto command = [&](uint8_t sub, uint8_t value) {
      const uint8_t data[4] = {w.GetAddress(), sub, value, 0};
      Send(SM_ENCODER_COMMAND, data);
    };
    // The level can be negative on a QX5, and the cast sends it as two's complement: -3 goes out
    // as 253.
    command(2, static_cast<uint8_t>(w.GetLevelIn()));
    command(5, static_cast<uint8_t>(w.GetImpedance()));
    command(9, static_cast<uint8_t>(w.GetInterface()));
    command(14, static_cast<uint8_t>(w.GetCopy()));
    command(15, static_cast<uint8_t>(w.GetCopyRight()));
    command(70, static_cast<uint8_t>(w.GetLci()));
    command(50, 7);
    // The PAD state goes out twice with opposite sense: with PAD on, sub-command 69 carries 0 and
    // 19 carries 1.
    command(69, w.GetPad() ? 0 : 1);
    command(19, w.GetPad() ? 1 : 0);
    // sub-command 57: [3] and the name, NUL-terminated; the rest of the 19 bytes zero
    uint8_t name[2 + 19] = {};
    name[0] = w.GetAddress();
    name[1] = 57;
    name[2] = 3;
    // The text starts at byte 3, so 17 characters fill bytes 3 to 19 and byte 20 keeps the zero
    // from the initializer as terminator. Raising the limit without enlarging the array would lose
    // it.
    const std::string text = w.GetName().substr(0, 17);
    std::memcpy(name + 3, text.data(), text.size());
    Send(SM_ENCODER_COMMAND, name);
  }
}

// Counted in slots of 64 kbit/s: 32 make 2048 kbit/s, and 31 leave 1984. Without an STI input page
// the full 32 are used.
int CPPConfigCodec::TotalSlots() const { return (m_pStiInput && m_pStiInput->GetBackchannel()) ? 31 : 32; }

// Adds up the reserved slots of the enabled codecs and, while they exceed the total, takes one
// slot from the last codec that has more than 2, then starts again. Six enabled encoders with 6
// slots need 36 of 32, so the sixth goes from 6 down to 2 in four rounds and the capacity left is
// 0. This changes the working table, so call it only when such a reduction is acceptable.
int CPPConfigCodec::ComputeCapacityLeft() {
  const int shown = std::clamp(m_nCodecs, 0, static_cast<int>(kCodecTableSize));
  for (;;) {
    int total = TotalSlots();
    for (int i = 0; i < shown; ++i)
      if (!m_codecs[i].IsDisabled()) total -= m_codecs[i].GetReservedSlots();
    if (total >= 0) {
      m_nCapacity = total * 64;
      return m_nCapacity;
    }
    // The search runs from the end, so codecs on earlier tabs keep their slots longest; 2 is also
    // the lower limit of the spin.
    int candidate = shown - 1;
    while (candidate >= 0 && m_codecs[candidate].GetReservedSlots() <= 2) --candidate;
    if (candidate < 0) {
      m_nCapacity = total * 64;
      return m_nCapacity;
    }
    m_codecs[candidate].SetReservedSlots(static_cast<uint8_t>(m_codecs[candidate].GetReservedSlots() - 1));
    // When the open tab loses a slot, its rate field and spin must follow, or SaveSlot could write
    // the old number back. No edit text is written here.
    if (candidate == m_nCurrent) {
      m_nMaxRate = m_codecs[candidate].GetReservedSlots() * 64;
      if (m_spinSlots) m_spinSlots->SetPos(m_codecs[candidate].GetReservedSlots());
    }
  }
}

// Returns false as long as the controls have not been created. The checks and updates for a step
// are in the acceptStep handler set in CreateControls.
bool CPPConfigCodec::StepReservedSlots(int direction) { return m_spinSlots && m_spinSlots->Step(direction); }

void CPPConfigCodec::CreateControls(platform::DialogBuilder& b) {
  m_tabs = b.Control(new CDisabledTabCtrl, IDC_CODEC_TABS, 4, 4, 252, 14);
  m_tabs->setExpanding(false);
  b.CheckBox(IDC_CODEC_DISABLE, "Disable", 12, 24, 50, 10);
  b.Text("Name:", 70, 25, 24, 8, platform::SS_LEFT, IDC_CODEC_NAME_LABEL);
  b.Edit(IDC_CODEC_NAME, 96, 23, 80, 12);
  b.Text("Data rate:", 12, 42, 40, 8);
  b.Edit(IDC_CODEC_MAX_RATE, 56, 40, 30, 12, platform::ES_READONLY);
  // This spin gets no buddy: the edit shows kbit/s while the spin counts slots, so acceptStep
  // converts and writes the text.
  m_spinSlots = b.Control(new CSpinButtonCtrl, IDC_CODEC_SLOTS_SPIN, 86, 40, 10, 12);
  b.Text("kBit/s", 100, 42, 24, 8);
  b.Text("Mono:", 132, 42, 24, 8);
  b.Edit(IDC_CODEC_MONO, 158, 40, 20, 12);
  m_spinMono = b.Control(new CSpinButtonCtrl, IDC_CODEC_MONO_SPIN, 178, 40, 10, 12);
  // The buddy is looked up by id, so the edit must be created before its spin is attached.
  m_spinMono->SetBuddy(platform::FindControlAs<QLineEdit>(b.Dialog(), IDC_CODEC_MONO));

  b.GroupBox("Audio", 7, 58, 246, 88);
  b.Text("Encoder Input:", 14, 71, 56, 8);
  // The order of the entries matters, because the index is the stored and transmitted value;
  // ApplyInputRule takes index 0 as analog.
  b.Combo(IDC_CODEC_INPUT, 72, 69, 60, 40, platform::CBS_DROPDOWNLIST, {"Analog", "Digital"});
  b.Text("Main Level In:", 14, 87, 56, 8, platform::SS_LEFT, IDC_CODEC_LEVEL_LABEL);
  m_level = MakeValueCombo(b, *this, IDC_CODEC_LEVEL, 72, 85, 44);
  b.Text("dBu", 120, 87, 16, 8, platform::SS_LEFT, IDC_CODEC_LEVEL_UNIT);
  b.CheckBox(IDC_CODEC_PAD, "PAD", 14, 103, 40, 10);
  b.Text("XPAD bytes:", 62, 104, 44, 8);
  b.Edit(IDC_CODEC_XPAD, 108, 102, 24, 12);
  m_spinXpad = b.Control(new CSpinButtonCtrl, IDC_CODEC_XPAD_SPIN, 132, 102, 10, 12);
  m_spinXpad->SetBuddy(platform::FindControlAs<QLineEdit>(b.Dialog(), IDC_CODEC_XPAD));
  b.Text("Level control interval:", 14, 122, 80, 8);
  b.Edit(IDC_CODEC_LCI, 96, 120, 24, 12);
  m_spinLci = b.Control(new CSpinButtonCtrl, IDC_CODEC_LCI_SPIN, 120, 120, 10, 12);
  m_spinLci->SetBuddy(platform::FindControlAs<QLineEdit>(b.Dialog(), IDC_CODEC_LCI));
  b.Text("s", 134, 122, 8, 8);

  // OnInitDialog attaches the old-hardware check box to this frame through id 1430, so both places
  // must use the same number.
  b.GroupBox("", 146, 66, 100, 74, 1430);
  m_oldHw = b.Control(new CGroupCheckBox, IDC_CODEC_OLD_HW, 150, 66, 50, 10);
  m_oldHw->setText("Is Old Hw");
  b.Text("Impedance:", 152, 81, 42, 8, platform::SS_LEFT, IDC_CODEC_IMPEDANCE_LABEL);
  b.Combo(IDC_CODEC_IMPEDANCE, 196, 79, 32, 40, platform::CBS_DROPDOWNLIST, {"600 ", "15 k"});
  b.Text("Ohm", 230, 81, 14, 8, platform::SS_LEFT, IDC_CODEC_OHM);
  b.Text("Copybit:", 152, 99, 42, 8, platform::SS_LEFT, IDC_CODEC_COPYBIT_LABEL);
  b.Combo(IDC_CODEC_COPYBIT, 196, 97, 46, 40, platform::CBS_DROPDOWNLIST, {"Copy", "Original"});
  b.CheckBox(IDC_CODEC_COPYRIGHT, "Copyright", 152, 117, 60, 10);

  b.Text("Capacity left:", 12, 160, 52, 8);
  b.Edit(IDC_CODEC_CAPACITY, 66, 158, 40, 12, platform::ES_READONLY);
  b.Text("kBit/s", 110, 160, 24, 8);

  // Does the whole work of a slot step: going up needs capacity left, going down is allowed even
  // at 0. From 3 to 4 slots the rate becomes 256 kbit/s and, for an enabled encoder, the capacity
  // drops by 64.
  m_spinSlots->acceptStep = [this](int position) {
    if (position > m_spinSlots->GetPos() && m_nCapacity <= 0) return false;  // nothing left
    m_nMaxRate = position * 64;
    m_codecs[m_nCurrent].SetReservedSlots(static_cast<uint8_t>(position));
    // Set before ComputeCapacityLeft, which may lower the position again.
    m_spinSlots->SetPos(position);
    ComputeCapacityLeft();
    // Both texts must be written at once. The next UpdateData(true) reads them back into the
    // fields, and an old rate would then end up in the table through SaveSlot.
    platform::SetWindowText(GetDlgItem(IDC_CODEC_MAX_RATE), vyd::Format("%d", m_nMaxRate));
    platform::SetWindowText(GetDlgItem(IDC_CODEC_CAPACITY), vyd::Format("%d", m_nCapacity));
    return true;
  };
  // The upper limit is the number of reserved slots but at most 3: 128 kbit/s allows 2, and 384
  // kbit/s allows 3 rather than 6.
  m_spinMono->acceptStep = [this](int position) { return position >= 1 && position <= std::min(3, m_nMaxRate / 64); };
}

// Runs in both directions, and a value outside its range makes a read fail, which SaveSlot passes
// on as a refusal.
void CPPConfigCodec::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, IDC_CODEC_DISABLE, m_bDisable);
  platform::DDX_Text(dx, IDC_CODEC_XPAD, m_nXpad);
  platform::DDV_MinMaxUInt(dx, m_nXpad, 0, 54);
  platform::DDX_CBIndex(dx, IDC_CODEC_COPYBIT, m_nCopyBit);
  platform::DDX_CBIndex(dx, IDC_CODEC_INPUT, m_nInput);
  platform::DDX_Check(dx, IDC_CODEC_COPYRIGHT, m_bCopyright);
  platform::DDX_Text(dx, IDC_CODEC_LCI, m_nLci);
  platform::DDV_MinMaxInt(dx, m_nLci, 5, 60);
  platform::DDX_CBIndex(dx, IDC_CODEC_IMPEDANCE, m_nImpedance);
  platform::DDX_Check(dx, IDC_CODEC_PAD, m_bPad);
  platform::DDX_Text(dx, IDC_CODEC_NAME, m_strName);
  platform::DDV_MaxChars(dx, m_strName, 10);
  platform::DDX_Text(dx, IDC_CODEC_MAX_RATE, m_nMaxRate);
  platform::DDX_Text(dx, IDC_CODEC_CAPACITY, m_nCapacity);
  // The level is exchanged by item data and not by index, because the two level lists give the
  // same index different meanings.
  CValueComboBox* level = nullptr;
  platform::DDX_Control(dx, IDC_CODEC_LEVEL, level);
  if (dx.SaveAndValidate())
    m_nLevel = static_cast<int>(level->GetSelectedItemData());
  else
    level->SelectItemData(m_nLevel);
}

// The number of entries tells which list is loaded, 13 for a QX5 and 7 otherwise, so switching
// between tabs of the same kind does not refill it. If the lists ever had equal lengths, this test
// would no longer work.
void CPPConfigCodec::FillLevelList(bool qx5) {
  const int needed = qx5 ? 13 : 7;
  if (m_level->GetCount() == needed) return;
  m_level->ResetContent();
  if (qx5) {
    // Here the item data is the level itself, from -3 to 9.
    for (int v = -3; v <= 9; ++v) m_level->AddItem(v == 0 ? std::string("0") : vyd::Format("%d,0", v), v);
  } else {
    // Here the item data is the position in the list, so 3 stands for "2,75", while on a QX5 it
    // stands for "3,0".
    const char* texts[7] = {"-6,0", "-3,8", "0", "2,75", "6,0", "9,0", "12,0"};
    for (int v = 0; v < 7; ++v) m_level->AddItem(texts[v], v);
  }
}

// Copies a table entry into the page fields without showing it; the caller follows with
// UpdateData(false). The controls must exist, since the level list is switched here to suit the
// codec, and that has to happen before the level is selected.
void CPPConfigCodec::LoadSlot(int index) {
  const CCodecData& c = m_codecs[index];
  m_nMaxRate = c.GetReservedSlots() * 64;
  m_bDisable = c.IsDisabled() ? 1 : 0;
  m_bPad = c.GetPad() ? 1 : 0;
  m_strName = c.GetName();
  FillLevelList(IsQx5(c));
  m_nLevel = c.GetLevelIn();
  m_nImpedance = c.GetImpedance();
  m_nInput = c.GetInterface();
  m_nCopyBit = c.GetCopy();
  m_bCopyright = c.GetCopyRight() ? 1 : 0;
  m_nLci = c.GetLci();
}

// Counterpart of LoadSlot, writing to the entry of m_nCurrent. Without a window or a valid index
// there is nothing to save and it returns true, so that leaving the page is not blocked. If a
// field is refused, the entry stays as it was.
bool CPPConfigCodec::SaveSlot() {
  if (!IsWindowCreated() || m_nCurrent < 0 || m_nCurrent >= static_cast<int>(kCodecTableSize)) return true;
  if (!UpdateData(true)) return false;
  CCodecData& c = m_codecs[m_nCurrent];
  // The field holds kbit/s and the table holds slots: 192 becomes 3.
  c.SetReservedSlots(static_cast<uint8_t>(m_nMaxRate / 64));
  c.SetDisabled(m_bDisable != 0);
  c.SetPad(m_bPad);
  c.SetName(m_strName);
  c.SetLevelIn(m_nLevel);
  c.SetImpedance(m_nImpedance);
  c.SetInterface(m_nInput);
  c.SetCopy(m_nCopyBit);
  c.SetCopyRight(m_bCopyright);
  c.SetLci(m_nLci);
  return true;
}

bool CPPConfigCodec::OnInitDialog() {
  // Taken before the corrections below, so an interval or slot number changed here counts as a
  // difference from the baseline.
  StoreBaseline();
  const bool ok = CConfigPage::OnInitDialog();
  const int ids[6] = {IDC_CODEC_IMPEDANCE_LABEL, IDC_CODEC_IMPEDANCE, IDC_CODEC_OHM,
                      IDC_CODEC_COPYBIT_LABEL,   IDC_CODEC_COPYBIT,   IDC_CODEC_COPYRIGHT};
  // These six controls depend on the old-hardware box, which is checked for codecs that are not
  // QX5.
  m_oldHw->SetControlList(6, ids, false, false);
  m_oldHw->AttachToGroupBoxById(1430, false, false);
  const int shown = std::clamp(m_nCodecs, 0, static_cast<int>(kCodecTableSize));
  for (int i = 0; i < shown; ++i) {
    CCodecData& c = m_codecs[i];
    std::string title;
    if (c.IsAdrConverter())
      title = vyd::Format("ADR Converter %d", i + 1);
    else if (c.IsDabEncoder())
      title = vyd::Format("KORVA QX5 DAB %d", i + 1);
    else if (c.IsDabPlusEncoder())
      title = vyd::Format("KORVA QX5 DAB+ %d", i + 1);
    else
      title = vyd::Format("Encoder %d", i + 1);
    m_tabs->addTab(QString::fromStdString(title));
    // The exchange accepts 5 to 60 only; another value in the table would make each read of that
    // tab fail.
    if (c.GetLci() < 5 || c.GetLci() > 60) c.SetLci(60);
  }
  // Entry 0 exists even when no codec was detected; ApplyDisableRule then shows it as disabled.
  m_nCurrent = 0;
  LoadSlot(0);
  // 2 to 6 slots, which is 128 to 384 kbit/s.
  m_spinSlots->SetRange(2, 6);
  m_spinSlots->SetPos(m_codecs[0].GetReservedSlots());
  m_spinXpad->SetRange(0, 54);
  m_spinLci->SetRange(5, 60);
  ComputeCapacityLeft();
  m_oldHw->SetCheck(IsQx5(m_codecs[0]) ? 0 : 1);
  // The fields must be in the controls before ApplyDisableRule, which begins by reading them back.
  UpdateData(false);
  ApplyDisableRule();
  return ok;
}

void CPPConfigCodec::SelectTab(int index) {
  if (!m_tabs) return;
  m_tabs->setCurrentIndex(index);
  // Called directly so that the switch is complete on return. If the tab control has already
  // reported the change, this second run finds the index equal to m_nCurrent and does nothing.
  OnTabChange();
}

void CPPConfigCodec::OnTabChange() {
  const int index = m_tabs->GetCurSel();
  if (index < 0 || index >= static_cast<int>(kCodecTableSize) || index == m_nCurrent) return;
  // m_nCurrent must still name the old tab here, since SaveSlot writes the controls to that entry.
  if (!SaveSlot()) {
    m_tabs->SetCurSel(m_nCurrent);  // a refused field keeps the tab
    return;
  }
  LoadSlot(index);
  m_nCurrent = index;
  CCodecData& c = m_codecs[index];
  // An ADR converter has a fixed 3 slots, 192 kbit/s, and its spin is switched off below.
  if (c.IsAdrConverter()) {
    c.SetReservedSlots(3);
    m_nMaxRate = 3 * 64;
  }
  UpdateData(false);
  m_spinSlots->SetRange(2, 6);
  m_spinSlots->SetPos(c.GetReservedSlots());
  m_spinSlots->setEnabled(!c.IsAdrConverter());
  m_spinXpad->SetRange(0, 54);
  // XPAD is not kept in the codec table, so it starts at 0 on each newly opened tab. This comes
  // after UpdateData(false), which would otherwise put the previous number back.
  platform::SetWindowText(GetDlgItem(IDC_CODEC_XPAD), "0");
  m_oldHw->SetCheck(IsQx5(c) ? 0 : 1);
  ApplyDisableRule();
}

// Brings table entry, controls and capacity in line with the "Disable" box of the open tab. It
// reads the controls first, so they must already show the current entry.
void CPPConfigCodec::ApplyDisableRule() {
  if (!IsWindowCreated()) return;
  UpdateData(true);
  // With no codecs the page stays disabled, whatever the box says.
  if (m_nCodecs <= 0) m_bDisable = 1;
  CCodecData& c = m_codecs[m_nCurrent];
  const bool adr = c.IsAdrConverter();
  const bool active = !m_bDisable && !adr;
  for (int id : kParameterControls)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(active);
  GetDlgItem(IDC_CODEC_NAME)->setVisible(!adr);
  GetDlgItem(IDC_CODEC_NAME_LABEL)->setVisible(!adr);
  // The loop has just enabled the dependent controls too, so the old-hardware box must apply its
  // state afterwards.
  if (active) m_oldHw->ApplyState();
  c.SetDisabled(m_bDisable != 0);
  // An encoder that is switched on without slots gets 4, or 256 kbit/s; ComputeCapacityLeft may
  // reduce this if the total is exceeded.
  if (!m_bDisable && c.GetReservedSlots() == 0) c.SetReservedSlots(4);
  m_nMaxRate = c.GetReservedSlots() * 64;
  m_spinSlots->SetPos(c.GetReservedSlots());
  ComputeCapacityLeft();
  UpdateData(false);
  // Comes last because it narrows what the loop enabled: level and impedance stay off for a
  // digital input.
  ApplyInputRule();
}

// Level and impedance apply to the analog input only. The fields must be up to date, as nothing is
// read from the controls here.
void CPPConfigCodec::ApplyInputRule() {
  const CCodecData& c = m_codecs[m_nCurrent];
  const bool analog = !m_bDisable && !c.IsAdrConverter() && m_nInput == 0;
  for (int id : {IDC_CODEC_LEVEL, IDC_CODEC_LEVEL_LABEL, IDC_CODEC_LEVEL_UNIT, IDC_CODEC_IMPEDANCE,
                 IDC_CODEC_IMPEDANCE_LABEL, IDC_CODEC_OHM})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(analog);
}

bool CPPConfigCodec::OnSetActive() {
  const bool ok = CConfigPage::OnSetActive();
  SetWizardBackNext();
  m_bShown = true;
  if (IsWindowCreated()) {
    // The back channel may have been changed on the STI input page in the meantime, which alters
    // the total by one slot.
    ComputeCapacityLeft();
    platform::SetWindowText(GetDlgItem(IDC_CODEC_CAPACITY), vyd::Format("%d", m_nCapacity));
  }
  return ok;
}

// Leaving by any route saves the open tab first. A refused field returns false, or -1 in the
// wizard steps, to hold the page.
bool CPPConfigCodec::OnKillActive() { return SaveSlot(); }
bool CPPConfigCodec::OnApply() { return SaveSlot() && CConfigPage::OnApply(); }
int CPPConfigCodec::OnWizardBack() { return SaveSlot() ? 0 : -1; }
int CPPConfigCodec::OnWizardNext() { return SaveSlot() ? 0 : -1; }
bool CPPConfigCodec::OnWizardFinish() { return SaveSlot(); }

// ---- CPPConfigDetectEnc

CPPConfigDetectEnc::CPPConfigDetectEnc() : CConfigPage({IDD_PP_DETECT, "Encoder Detection", 260, 196}) {
  MapCommand(IDC_DETECT_BUTTON, [this] { OnDetect(); });
}

void CPPConfigDetectEnc::CreateControls(platform::DialogBuilder& b) {
  b.Text("To detect the Encoders in the system, \rpress the button", 12, 10, 160, 18);
  b.PushButton(IDC_DETECT_BUTTON, "Detect", 196, 10, 54, 14);
  b.GroupBox("Encoders", 7, 32, 246, 158, IDC_DETECT_GROUP);
  auto* result = new QPlainTextEdit;
  result->setReadOnly(true);
  b.Control(result, IDC_DETECT_RESULT, 14, 44, 232, 140);
}

void CPPConfigDetectEnc::DoDataExchange(platform::DataExchange& dx) {
  // One direction only: the result box is read-only, so nothing is read back.
  if (!dx.SaveAndValidate()) platform::SetWindowText(dx.PrepareCtrl(IDC_DETECT_RESULT), m_strResult);
}

bool CPPConfigDetectEnc::OnSetActive() {
  const bool ok = CConfigPage::OnSetActive();
  if (platform::PropertySheet* sheet = Sheet(); sheet && sheet->IsWizard()) sheet->SetWizardButtons(platform::PSWIZB_NEXT);
  // The caption is set on each activation, so m_strCaption has to be filled before the page is
  // shown.
  if (QWidget* group = GetDlgItem(IDC_DETECT_GROUP)) platform::SetWindowText(group, m_strCaption);
  m_bShown = true;
  return ok;
}

void CPPConfigDetectEnc::OnDetect() {
  // The request must be recorded before Cancel is pressed, because it is what distinguishes this
  // from an ordinary cancel.
  if (setDetectRequest) setDetectRequest(true);
  if (platform::PropertySheet* sheet = Sheet()) sheet->PressButton(platform::PSBTN_CANCEL);
}

int CPPConfigDetectEnc::OnWizardNext() {
  // Going on without detecting withdraws a request that may have been set earlier.
  if (setDetectRequest) setDetectRequest(false);
  return 0;
}

}  // namespace vyd::mainprogram
