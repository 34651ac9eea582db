/*
 * Edits the port, trigger pattern and pin conditions of the TTL lines and keeps them as plain
 * member values. UpdateData moves values between controls and members through DoDataExchange, and
 * the Enable methods then grey out what the driver state, the check boxes and the chosen mode rule
 * out. Handlers take the typed values in before they change a member and write the members back
 * afterwards; without the first step the write-back would wipe fresh typing. The driver state is
 * not cached but probed at each query.
 */
#include "mainprogram/ui/sheets/MiscPage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "common/Format.h"
#include "mainprogram/ui/controls/DataExchangeHelpers.h"
#include "mainprogram/ui/controls/SpinButton.h"
#include "parport/PpdevPort.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::mainprogram {
namespace {

constexpr const char* kRestartMessage = "You have to restart the computer to enable the changes !";
constexpr const char* kDffFilter = "Conditional FigFiles (*.DFF)|*.DFF||";

// The ppdev device of the port opens.
bool PpdevOpens(uint32_t port) {
  parport::PpdevBackend backend;
  std::string error;
  // Only success counts here: the error text is dropped, and any failure to open means an inactive
  // driver.
  return backend.Open(static_cast<uint16_t>(port), &error) != nullptr;
}

}  // namespace

CPPConfigMisc::CPPConfigMisc() : CConfigPage({IDD_PP_MISC, "Conditional FIG FILES", 300, 206}) {
  MapCommand(IDC_MISC_DRIVER, [this] { OnDriverButton(); });
  MapCommand(IDC_MISC_TTL_INPUT, [this] { EnableInput(); });
  MapCommand(IDC_MISC_TTL_OUTPUT, [this] { EnableOutput(); });
  MapCommand(IDC_MISC_MODE1, [this] { EnableModes(); });
  MapCommand(IDC_MISC_MODE2, [this] { EnableModes(); });
  // Both button rows share one id run: i = 2 maps 1462 to input pin 12 and 1467 to output pin 3.
  // The handler gets the index i, not the pin number.
  for (int i = 0; i < 5; ++i) {
    MapCommand(IDC_MISC_SELECT_FIRST + i, [this, i] { OnSelectCondition(false, i); });
    MapCommand(IDC_MISC_SELECT_FIRST + 5 + i, [this, i] { OnSelectCondition(true, i); });
  }
}

// The answer is for m_nFigIPort, so a port still being typed counts only after UpdateData(true).
bool CPPConfigMisc::IsDriverActive() const { return driverCheck ? driverCheck(m_nFigIPort) : PpdevOpens(m_nFigIPort); }

void CPPConfigMisc::CreateControls(platform::DialogBuilder& b) {
  b.CheckBox(IDC_MISC_TTL_INPUT, "TTL Input", 10, 6, 60, 10);
  b.PushButton(IDC_MISC_DRIVER, "Activate Driver", 224, 4, 70, 14);
  b.Text("Port (hex)", 14, 22, 40, 8, platform::SS_LEFT, IDC_MISC_PORT_LABEL);
  b.Edit(IDC_MISC_PORT, 56, 20, 36, 12);
  auto* spin = b.Control(new CSpinButtonCtrl, IDC_MISC_PORT_SPIN, 92, 20, 10, 12);
  spin->SetBuddy(platform::FindControlAs<QLineEdit>(b.Dialog(), IDC_MISC_PORT));
  b.CheckBox(IDC_MISC_DEBUG, "Debug", 112, 21, 40, 10);
  b.RadioButton(IDC_MISC_MODE1, "Mode 1", 14, 36, 44, 10, platform::WS_GROUP);
  b.RadioButton(IDC_MISC_MODE2, "Mode 2", 64, 36, 44, 10);
  // Emptied first, because pointers from an earlier window would dangle if the controls are
  // created again.
  m_mode1Controls.clear();
  m_mode1Controls.push_back(b.Text("On/Off  New    FM    |<--             Type             -->|", 64, 50, 220, 8,
                                   platform::SS_LEFT, IDC_MISC_TRIGGER_HEADING));
  m_mode1Controls.push_back(b.Text("Trigger Input", 14, 62, 48, 8, platform::SS_LEFT, IDC_MISC_TRIGGER_LABEL));
  for (int i = 0; i < 7; ++i) {
    const int bit = 6 - i;  // On/Off first
    // The strings must stay in TriggerChoice order, since the list index is what DoDataExchange
    // stores. The leftmost combo, i = 0, is bit 6 at x = 64; i = 6 is bit 0 at x = 244.
    m_mode1Controls.push_back(b.Combo(kTriggerCombos[bit], 64 + 30 * i, 60, 26, 60, platform::CBS_DROPDOWNLIST,
                                      {"0", "1", "X", "N"}));
  }
  const char* pins[5] = {"10", "11", "12", "13", "15"};
  m_mode2Headings.clear();
  m_mode2Headings.push_back(b.Text("Pin  Condition (hex)", 14, 78, 100, 8));
  m_mode2Headings.push_back(b.Text("Pin  Condition (hex)", 156, 78, 100, 8));
  for (int i = 0; i < 5; ++i) {
    // Three pins go in the left column and two in the right: i = 4 gives x = 156 and y = 90 + 14 *
    // 1 = 104.
    const int x = i < 3 ? 14 : 156, y = 90 + 14 * (i < 3 ? i : i - 3);
    m_mode2Headings.push_back(b.Text(pins[i], x, y + 2, 12, 8));
    // The field stays out of m_mode2Headings because EnableModes decides on each field by its own
    // text.
    b.Edit(kInputPinFields[i], x + 16, y, 24, 12);
    b.PushButton(IDC_MISC_SELECT_FIRST + i, "Sel. Cond. From FigFile", x + 44, y - 1, 92, 14);
  }
  b.CheckBox(IDC_MISC_TTL_OUTPUT, "TTL Output", 10, 136, 60, 10);
  m_outputHeadings.clear();
  m_outputHeadings.push_back(b.Text("Pin  Condition (hex)", 14, 150, 100, 8));
  m_outputHeadings.push_back(b.Text("Pin  Condition (hex)", 156, 150, 100, 8));
  for (int i = 0; i < 5; ++i) {
    const int x = i < 3 ? 14 : 156, y = 162 + 14 * (i < 3 ? i : i - 3);
    m_outputHeadings.push_back(b.Text(std::to_string(i + 1), x, y + 2, 12, 8));
    b.Edit(kOutputPinFields[i], x + 16, y, 24, 12);
    b.PushButton(IDC_MISC_SELECT_FIRST + 5 + i, "Sel. Cond. From FigFile", x + 44, y - 1, 92, 14);
  }
}

void CPPConfigMisc::DoDataExchange(platform::DataExchange& dx) {
  // Towards the controls the masks are the source and m_nTrigger is rebuilt from them. The later
  // test wins, so N beats 1 and 1 beats 0. The zero mask is inverted: a clear bit means "0".
  if (!dx.SaveAndValidate()) {
    for (int bit = 0; bit < 7; ++bit) {
      const uint8_t m = static_cast<uint8_t>(1u << bit);
      int choice = kTriggerX;
      if (!(m_nZeroMask & m)) choice = kTrigger0;
      if (m_nOneMask & m) choice = kTrigger1;
      if (m_nNMask & m) choice = kTriggerN;
      m_nTrigger[bit] = choice;
    }
  }
  platform::DDX_Check(dx, IDC_MISC_TTL_INPUT, m_bFigI);
  for (int bit = 0; bit < 7; ++bit) platform::DDX_CBIndex(dx, kTriggerCombos[bit], m_nTrigger[bit]);
  platform::DDX_Check(dx, IDC_MISC_DEBUG, m_bFigIDebug);
  platform::DDX_Radio(dx, IDC_MISC_MODE1, m_nFigIMode);
  platform::DDX_Check(dx, IDC_MISC_TTL_OUTPUT, m_bFigO);
  DDX_Hex(dx, IDC_MISC_PORT, m_nFigIPort);
  for (int i = 0; i < 5; ++i) DDX_HexByte(dx, kInputPinFields[i], m_nPinCond[i]);
  for (int i = 0; i < 5; ++i) DDX_HexByte(dx, kOutputPinFields[i], m_nOutCond[i]);
  if (dx.SaveAndValidate()) {
    uint8_t zeroBits = 0;
    m_nOneMask = 0;
    m_nNMask = 0;
    for (int bit = 0; bit < 7; ++bit) {
      const uint8_t m = static_cast<uint8_t>(1u << bit);
      switch (m_nTrigger[bit]) {
        case kTrigger0: zeroBits |= m; break;
        case kTrigger1: m_nOneMask |= m; break;
        case kTriggerN: m_nNMask |= m; break;
        default: break;
      }
    }
    // "0" at bit 0, "1" at bit 1 and X elsewhere give zeroBits 0x01, hence m_nZeroMask 0xFE,
    // m_nOneMask 0x02 and m_nNMask 0x00. Bit 7 has no combo and always ends up set here.
    m_nZeroMask = static_cast<uint8_t>(~zeroBits);
  }
}

bool CPPConfigMisc::OnInitDialog() {
  const bool ok = CConfigPage::OnInitDialog();
  GetDlgItemAs<CSpinButtonCtrl>(IDC_MISC_PORT_SPIN)->SetRange(0x278, 0x3BC);
  EnableInput();
  EnableOutput();
  return ok;
}

void CPPConfigMisc::Enable(int id, bool on) {
  if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
}

void CPPConfigMisc::SetDriverButtonText() {
  platform::SetWindowText(GetDlgItem(IDC_MISC_DRIVER), IsDriverActive() ? "Deactivate Driver" : "Activate Driver");
}

// Takes the fields in first, because the probe needs the typed port. Without an active driver the
// TTL input flag itself is cleared, not just its check box greyed.
void CPPConfigMisc::EnableInput() {
  UpdateData(true);
  const bool driver = IsDriverActive();
  if (!driver) m_bFigI = 0;
  Enable(IDC_MISC_TTL_INPUT, driver);
  const bool on = m_bFigI != 0;
  for (int id : {IDC_MISC_PORT_LABEL, IDC_MISC_PORT, IDC_MISC_PORT_SPIN, IDC_MISC_DEBUG, IDC_MISC_MODE1, IDC_MISC_MODE2})
    Enable(id, on);
  UpdateData(false);
  // Must follow the write-back: EnableModes looks at the check box and radio buttons themselves,
  // not at the members.
  EnableModes();
}

void CPPConfigMisc::EnableModes() {
  auto checked = [this](int id) {
    auto* b = GetDlgItemAs<QAbstractButton>(id);
    return b && b->isChecked();
  };
  const bool input = checked(IDC_MISC_TTL_INPUT);
  const bool mode1 = input && checked(IDC_MISC_MODE1);
  const bool mode2 = input && checked(IDC_MISC_MODE2);
  for (QWidget* w : m_mode1Controls) w->setEnabled(mode1);
  for (QWidget* w : m_mode2Headings) w->setEnabled(mode2);
  for (int i = 0; i < 5; ++i) {
    // a pin whose condition is 0x80 takes no condition
    uint32_t shown = 0;
    // Reads the field's present text; one that does not parse as hex counts as not 0x80 and
    // follows the mode alone.
    const bool is80 = ParseHexField(platform::GetWindowText(GetDlgItem(kInputPinFields[i])), shown) && shown == 0x80;
    Enable(kInputPinFields[i], mode2 && !is80);
    Enable(IDC_MISC_SELECT_FIRST + i, mode2 && !is80);
  }
}

void CPPConfigMisc::EnableOutput() {
  UpdateData(true);
  const bool driver = IsDriverActive();
  if (!driver) m_bFigO = 0;
  Enable(IDC_MISC_TTL_OUTPUT, driver);
  const bool on = m_bFigO != 0;
  for (QWidget* w : m_outputHeadings) w->setEnabled(on);
  for (int i = 0; i < 5; ++i) {
    Enable(kOutputPinFields[i], on);
    Enable(IDC_MISC_SELECT_FIRST + 5 + i, on);
  }
  UpdateData(false);
}

void CPPConfigMisc::OnDriverButton() {
  const bool before = IsDriverActive();
  // Brings in the typed port between the two probes, so the message appears when, say, 0x378
  // opened and a newly typed 0x278 does not.
  UpdateData(true);
  UpdateData(false);
  // ppdev is the kernel's own driver: there is nothing to switch and no key to write
  if (IsDriverActive() != before) platform::AfxMessageBox(kRestartMessage);
  SetDriverButtonText();
  EnableInput();
  EnableOutput();
}

void CPPConfigMisc::OnSelectCondition(bool output, int pin) {
  if (!m_pDocument) return;
  // Keeps what was typed in the other fields, which the write-back at the end would otherwise
  // replace.
  UpdateData(true);
  platform::FileDialogRequest request;
  request.open = true;
  request.defaultExt = "DFF";
  request.filter = kDffFilter;
  const std::optional<std::string> chosen =
      runFileDialog ? runFileDialog(request) : platform::RunFileDialog(this, request);
  if (chosen) {
    CFIGFileData record;
    // A cancelled dialog, a failed read or a record of another type leaves the old condition in
    // place.
    if (m_pDocument->ReadFigFile(*chosen, record) && record.GetType() == kFigFileConditional) {
      uint8_t condition = static_cast<uint8_t>(record.GetConditionWord() & 0xFF);
      // With bit 7 set, bits 7 and 6 are both cleared: 0xC5 becomes 0x05, while 0x45 stays. A
      // picked condition is therefore never 0x80, the value for which EnableModes disables the
      // pin.
      if (condition & 0x80) condition &= 0x3F;
      (output ? m_nOutCond : m_nPinCond)[pin] = condition;
    }
  }
  UpdateData(false);
  EnableModes();
}

bool CPPConfigMisc::OnSetActive() {
  const bool ok = CConfigPage::OnSetActive();
  SetWizardBackNext();
  // The driver state may have changed while another page was in front, so the button text and the
  // enabling are redone at each activation.
  SetDriverButtonText();
  EnableInput();
  EnableOutput();
  m_bShown = true;
  return ok;
}

bool CPPConfigMisc::OnWizardFinish() { return UpdateData(true); }

}  // namespace vyd::mainprogram
