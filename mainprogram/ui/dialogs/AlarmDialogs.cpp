/*
 * Turns alarm and encoder tables and device telegrams into lines of text and shows them in three
 * dialogs. Free functions build the lines as plain strings, and the dialogs put them into their
 * lists and edits. The alarms window holds only pointers to the tables and to the redundancy flag
 * and reads them anew at each update or show, so what they point to must stay alive as long as
 * they are set. The alarms and error windows create their controls in the constructor and start
 * hidden, so they can be filled before the first show; the priority dialog is filled by SetAlarm
 * and then run modally.
 */
#include "mainprogram/ui/dialogs/AlarmDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QShowEvent>

#include "common/Format.h"
#include "common/QtText.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {

namespace {

// Alarm numbers 45 to 68, both included, exist once per encoder slot, so FormatAlarmLines writes a
// line for each slot that has the alarm set. Every other number gets a single line.
bool IsEncoderAlarm(int n) { return n >= 45 && n <= 68; }

// The data bytes 1 to 5 a device's encoder and STI input message needs.
constexpr size_t kStiInputBytes = 6;

// Rebuilds the list from nothing, so a selection is lost at each update. A tab shows as two
// spaces, while the unchanged line is kept in the item's UserRole data, from which
// CAlarmsDlg::Lines reads it back.
void FillList(QListWidget* list, const std::vector<std::string>& lines) {
  if (!list) return;
  list->clear();
  for (const std::string& line : lines) {
    QString shown = ToQString(line);
    shown.replace('\t', QStringLiteral("  "));
    auto* item = new QListWidgetItem(shown);
    item->setData(Qt::UserRole, ToQString(line));
    list->addItem(item);
  }
}

}  // namespace

std::vector<std::string> FormatAlarmLines(const CAlarmTable& table, const CCodecTable& codecs, int slotsInUse) {
  std::vector<std::string> lines;
  // Each search starts at n and the loop ends when one fails; ++n starts the next search one past
  // the alarm just listed, so that none is listed twice. The slot loop below works the same way.
  for (int n = 0; table.FindNextActive(n); ++n) {
    const char cls = table.GetPriorityClass(n);
    const std::string name = table.GetName(n);
    if (IsEncoderAlarm(n)) {
      for (int i = 0; table.FindNextSetEncoder(n, i, slotsInUse); ++i) {
        // The size test comes first, so a slot past the end of the codec table is named ENC and
        // not read out of range. Slots count from 0 but show from 1: class A, slot 4 and name X
        // give "(A) : ENC  5   : X".
        const bool adr = i < static_cast<int>(codecs.size()) && codecs[static_cast<size_t>(i)].IsAdrConverter();
        lines.push_back(vyd::Format(adr ? "(%c) : ADR %2d   : %s" : "(%c) : ENC %2d   : %s", cls, i + 1, name.c_str()));
      }
    } else {
      lines.push_back(vyd::Format("(%c) : %s", cls, name.c_str()));
    }
  }
  return lines;
}

std::vector<std::string> FormatEncoderLines(const CCodecTable& codecs) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < codecs.size(); ++i) {
    const CCodecData& c = codecs[i];
    // Slots with address 0 or 0xFF are left out, but i still counts them, so a later slot keeps
    // the title of its real position in the table.
    if (c.GetAddress() == 0xFF || c.GetAddress() == 0) continue;
    // Disabled is tested first and hides the synchronous state.
    const char* status = c.IsDisabled() ? "\t: disabled" : c.IsSynchronous() ? "\t: synchrone" : "\t: not synchrone";
    lines.push_back(c.FormatTitle(static_cast<int>(i)) + status);
  }
  return lines;
}

// Reads data[1] to data[5], so the caller must have checked for at least 6 bytes. data[1] works
// the other way round from data[2] and data[3]: there a value other than 0 means off. Off wins
// over the framing bits in data[4]. With data[1] to data[5] as 0, 1, 0, 2, 0 the backchannel is
// "OK", HSD "no framing" and LSD "off".
StiInputTexts FormatStiInputs(const uint8_t* data) {
  const uint16_t word = static_cast<uint16_t>(data[4] | (data[5] << 8));
  StiInputTexts t;
  t.backchannel = data[1] != 0 ? "off" : (word & 1) ? "no framing" : "OK";
  t.hsd = data[2] == 0 ? "off" : (word & 2) ? "no framing" : "OK";
  t.lsd = data[3] == 0 ? "off" : (word & 4) ? "no framing" : "OK";
  return t;
}

// ---- dialog 9138

CAlarmsDlg::CAlarmsDlg(QWidget* parent) : Dialog({IDD_ALARMS, "Alarms", 390, 230}, parent) {
  // the window exists from the start, hidden until shown
  Create();
  hide();
  // The pixel size of the whole template, both halves included; showEvent takes its height and
  // width from here.
  m_full = QRect(QPoint(0, 0), platform::DialogUnits(font()).Map(Template().cx, Template().cy));
}

CAlarmsDlg::~CAlarmsDlg() { DestroyControls(); }

void CAlarmsDlg::CreateControls(platform::DialogBuilder& b) {
  const int edits[2][3] = {{IDC_BACKCHANNEL_1, IDC_HSD_1, IDC_LSD_1}, {IDC_BACKCHANNEL_2, IDC_HSD_2, IDC_LSD_2}};
  const int encoders[2] = {IDC_ENCODERS_1, IDC_ENCODERS_2};
  const int alarms[2] = {IDC_ALARMS_1, IDC_ALARMS_2};
  for (int d = 0; d < 2; ++d) {
    // The halves start at x 4 and x 200; each is 190 wide, so the second ends at 390, the
    // template's width.
    const int x = 4 + d * 196;
    b.GroupBox(d == 0 ? "KORVA 1" : "KORVA 2", x, 3, 190, 224);
    b.GroupBox("STI Input", x + 6, 13, 178, 50);
    const char* labels[3] = {"Controlfile Backchannel :", "HSD", "LSD"};
    for (int k = 0; k < 3; ++k) {
      b.Text(labels[k], x + 12, 25 + 12 * k, 90, 8);
      b.Edit(edits[d][k], x + 106, 23 + 12 * k, 70, 11, platform::ES_READONLY);
    }
    b.GroupBox("Encoder", x + 6, 66, 178, 70);
    b.Control(new QListWidget(this), encoders[d], x + 12, 77, 166, 53);
    b.GroupBox("Alarm List", x + 6, 139, 178, 82);
    b.Control(new QListWidget(this), alarms[d], x + 12, 150, 166, 65);
  }
}

void CAlarmsDlg::DoDataExchange(platform::DataExchange& dx) {
  // The order must match m_strInputs: 0 to 2 belong to device 1 and 3 to 5 to device 2, which is
  // how FillEncoders indexes them.
  const int ids[6] = {IDC_BACKCHANNEL_1, IDC_HSD_1, IDC_LSD_1, IDC_BACKCHANNEL_2, IDC_HSD_2, IDC_LSD_2};
  for (int i = 0; i < 6; ++i) platform::DDX_Text(dx, ids[i], m_strInputs[i]);
}

void CAlarmsDlg::UpdateFromDevice(int device, int code, const uint8_t* data, size_t length, int slotsInUse) {
  // Both Fill methods index their arrays with device - 1, so this check keeps them in range.
  if (device != 1 && device != 2) return;
  if (code < 29 || code > 233) return;
  // The first group of codes redraws the alarm list from the table alone and does not look at
  // data, so the table must already hold the new state when this is called.
  switch (code) {
    case 29:
    case 161:
    case 224:
    case 230:
    case 233: FillAlarms(device, slotsInUse); break;
    case 162:
    case 225:
      // a telegram too short for the input bytes changes nothing
      if (data && length >= kStiInputBytes) FillEncoders(device, data);
      break;
    default: break;
  }
}

void CAlarmsDlg::FillAlarms(int device, int slotsInUse) {
  const CAlarmTable* table = m_pAlarms[device - 1];
  const CCodecTable* codecs = m_pCodecs[device - 1];
  // Without an alarm table the list keeps its old lines. A missing codec table is no obstacle: the
  // empty one stands in for it.
  if (!table) return;
  static const CCodecTable kNone{};
  FillList(GetDlgItemAs<QListWidget>(device == 1 ? IDC_ALARMS_1 : IDC_ALARMS_2),
           FormatAlarmLines(*table, codecs ? *codecs : kNone, slotsInUse));
}

// Expects the length check of UpdateFromDevice. Without a codec table the STI input texts stay
// unchanged too, not just the encoder list.
void CAlarmsDlg::FillEncoders(int device, const uint8_t* data) {
  const CCodecTable* codecs = m_pCodecs[device - 1];
  if (!codecs) return;
  FillList(GetDlgItemAs<QListWidget>(device == 1 ? IDC_ENCODERS_1 : IDC_ENCODERS_2), FormatEncoderLines(*codecs));
  const StiInputTexts t = FormatStiInputs(data);
  const int base = (device - 1) * 3;
  m_strInputs[base] = t.backchannel;
  m_strInputs[base + 1] = t.hsd;
  m_strInputs[base + 2] = t.lsd;
  // Writes all six texts to the edits; the other device's three are still in m_strInputs and so
  // keep their values.
  UpdateData(false);
}

std::vector<std::string> CAlarmsDlg::Lines(int listId) const {
  std::vector<std::string> lines;
  auto* list = platform::FindControlAs<QListWidget>(this, listId);
  for (int i = 0; list && i < list->count(); ++i) lines.push_back(FromQString(list->item(i)->data(Qt::UserRole).toString()));
  return lines;
}

void CAlarmsDlg::showEvent(QShowEvent* event) {
  Dialog::showEvent(event);
  const bool redundant = m_pRedundant && *m_pRedundant;
  // Without redundancy the window is a little wider than half: a full width of 780 pixels gives
  // 400. The flag is read only here, so a change while the window is open counts from the next
  // show event.
  const int width = redundant ? m_full.width() : static_cast<int>(m_full.width() / 1.95);
  setFixedSize(width, m_full.height());
}

void CAlarmsDlg::ShowWindow(bool visible) {
  if (visible) {
    show();
    raise();
  } else {
    hide();
  }
}

// ---- dialog 262

CAlarmEditDlg::CAlarmEditDlg(QWidget* parent) : Dialog({IDD_ALARM_EDIT, "Alarm Priority", 200, 80}, parent) {}

CAlarmEditDlg::~CAlarmEditDlg() { DestroyControls(); }

void CAlarmEditDlg::CreateControls(platform::DialogBuilder& b) {
  // Hidden, and at the same place as the "Alarm :" label; it only carries the number that
  // DoDataExchange writes to it.
  b.Text("", 7, 9, 20, 8, platform::SS_LEFT, IDC_ALARM_NUMBER)->hide();
  b.Text("Alarm :", 7, 9, 40, 8);
  b.Edit(IDC_ALARM_NAME, 50, 7, 143, 12, platform::ES_READONLY | platform::ES_AUTOHSCROLL);
  b.Text("Priority :", 7, 29, 40, 8);
  b.Combo(IDC_ALARM_PRIORITY, 50, 27, 80, 60, platform::CBS_DROPDOWNLIST, {"hidden", "A Alarm", "B Alarm"});
  b.PushButton(platform::IDOK, "OK", 87, 59, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 143, 59, 50, 14);
}

void CAlarmEditDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_CBIndex(dx, IDC_ALARM_PRIORITY, m_nPriority);
  platform::DDX_Text(dx, IDC_ALARM_NAME, m_strName);
  if (!dx.SaveAndValidate()) platform::SetWindowText(GetDlgItem(IDC_ALARM_NUMBER), m_strNumber);
}

void CAlarmEditDlg::SetAlarm(int number, int priority, const std::string& name) {
  // Priorities 2, 3 and 4 become the combo indexes 0, 1 and 2, and GetPriority adds the 2 back.
  // Priorities 0 and 1 also select "hidden", so they come back as 2 after OK.
  m_nPriority = priority > 1 ? priority - 2 : 0;
  m_strName = name;
  m_strNumber = vyd::Format("%2d", number);
}

std::optional<int> EditAlarmPriority(int number, int priority, const std::string& name, QWidget* parent) {
  CAlarmEditDlg dialog(parent);
  dialog.SetAlarm(number, priority, name);
  // Any ending but OK gives nothing, so a caller can tell a cancelled dialog from one confirmed
  // with the old priority.
  if (dialog.DoModal() != platform::IDOK) return std::nullopt;
  return dialog.GetPriority();
}

// ---- dialog 227

CErrorListDlg::CErrorListDlg(QWidget* parent) : Dialog({IDD_ERROR_LIST, "Error", 260, 190}, parent) {
  Create();
  hide();
}

CErrorListDlg::~CErrorListDlg() { DestroyControls(); }

void CErrorListDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Current Error Message", 7, 7, 150, 8);
  // the whole message from its beginning, wrapped at the field's width (four lines show,
  // a longer one scrolls)
  auto* current = new QPlainTextEdit(this);
  current->setReadOnly(true);
  current->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  current->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  b.Control(current, IDC_CURRENT_ERROR, 7, 18, 246, 32);
  b.Text("Last Error Messages", 7, 57, 150, 8);
  b.Control(new QListWidget(this), IDC_ERROR_LIST, 7, 68, 246, 96);
  b.PushButton(platform::IDCANCEL, "Close", 203, 170, 50, 14, true);
}

// The visibility test has to come before show(), or the list would never be cleared for a new
// series.
void CErrorListDlg::ShowError(const std::string& text) {
  auto* list = GetDlgItemAs<QListWidget>(IDC_ERROR_LIST);
  if (!list) return;
  // a new series of errors begins when the window is hidden
  if (!isVisible()) list->clear();
  platform::SetWindowText(GetDlgItem(IDC_CURRENT_ERROR), text);
  list->insertItem(0, ToQString(text));
  list->item(0)->setToolTip(ToQString(text));
  // One entry is added per call, so removing one, the oldest at the end, is enough to keep the
  // limit. takeItem hands the item over to the caller, hence the delete.
  if (static_cast<size_t>(list->count()) > kMaxErrorEntries) delete list->takeItem(list->count() - 1);
  show();
  raise();
}

std::vector<std::string> CErrorListDlg::Entries() const {
  std::vector<std::string> lines;
  auto* list = platform::FindControlAs<QListWidget>(this, IDC_ERROR_LIST);
  for (int i = 0; list && i < list->count(); ++i) lines.push_back(FromQString(list->item(i)->text()));
  return lines;
}

std::string CErrorListDlg::CurrentMessage() const {
  return platform::GetWindowText(platform::FindControl(this, IDC_CURRENT_ERROR));
}

}  // namespace vyd::mainprogram
