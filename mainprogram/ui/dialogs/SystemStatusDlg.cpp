/*
 * Runs the System Status panel, which shows configuration names, a countdown, alarm LEDs and the
 * buttons for conditional FIG files. The constructor maps the commands and creates the dialog,
 * CreateControls lays out the controls, and OnInitDialog gives the LEDs their bitmaps and starts
 * the timer. UpdateStatus then pulls the state out of the document, while the timer refreshes the
 * countdown and calls UpdateStatus when a next configuration appears or disappears. Without a
 * document the refreshes and commands do nothing. m_wCondition links a button slot to its FIG file
 * and m_bCheck holds the slot's check state.
 */
#include "mainprogram/ui/dialogs/SystemStatusDlg.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "common/Format.h"
#include "common/QtText.h"
#include "mainprogram/config/ProgramContext.h"
#include "mainprogram/ui/controls/LedStatic.h"
#include "mainprogram/ui/dialogs/ProgramPictures.h"
#include "mainprogram/ui/shell/UiDocument.h"
#include "platform/Clock.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {
namespace {

// The reserved configuration name that UpdateStatus replaces with the readable text, for CURRENT
// as well as for NEXT.
constexpr const char* kEndOfBroadcastName = "000EndOfBrdcst";
constexpr const char* kEndOfBroadcastText = "End Of Broadcast";
constexpr const char* kSection = "WINDOWS\\STATUS";

// Bitmap slots of m_bitmaps.
enum { kRed, kGrey, kGreen, kBarMask, kBallGreen, kBallGrey, kBallMask };

// The LEDs in the order of m_led, with their labels.
struct LedDef {
  int id;
  const char* label;
};
// The order matters in two ways. The leading entries must match kConditionLedIds, because
// CreateControls stores slot k at m_led[k] while OnInitDialog attaches it under kLeds[k].id. The
// other groups must keep their ids consecutive, because the layout adds a running number to the
// index of the group's first LED.
constexpr LedDef kLeds[32] = {
    {1336, ""},  {1337, ""},  {1338, ""},  {1368, ""},  {1370, ""},
    {1345, "No Signal"}, {1346, "No Sync"}, {1347, "AIS"}, {1348, "D-Alarm"}, {1349, "N-Alarm"}, {1350, "No Clock"},
    {1339, "MUX"}, {1340, "STI"}, {1341, "CF"},
    {1342, "No Comm."}, {1343, "Audio"}, {1344, "Sampl. Clk."},
    {1352, "Inp. Level Left"}, {1353, "Inp. Level Right"}, {1354, "PAD"},
    {1355, "Active"}, {1356, "PC Disconnected"}, {1357, "Alarm"}, {1358, "Keep alive of KORVA 2"},
    {1359, "No Signal"}, {1360, "AIS"},
    {1361, "Active"}, {1362, "PC Disconnected"}, {1363, "Alarm"}, {1364, "Keep alive of KORVA 1"},
    {1365, "No Signal"}, {1366, "AIS"},
};

// Gives the position in kLeds, which is also the position in m_led, or -1 for an unknown id.
// CreateControls adds to the result unchecked, so its ids must be in the table.
int LedIndex(int id) {
  for (int i = 0; i < 32; ++i)
    if (kLeds[i].id == id) return i;
  return -1;
}

bool IsConditionLed(int id) { return std::find(std::begin(kConditionLedIds), std::end(kConditionLedIds), id) != std::end(kConditionLedIds); }

// The form must hold exactly one %s, which takes the name.
std::string Bracketed(const char* form, const std::string& name) { return vyd::Format(form, name.c_str()); }

}  // namespace

// Seconds until the start, in a unit that fits: 180 gives "180 s", 181 gives "3:01 m", 3600 gives
// "60:00 m" and 5400 gives "1:30 h". In the hour form the seconds are cut off, so 3601 gives "1:00
// h". Once the time has passed, -1 to -10 show "?" and anything older shows nothing.
std::string FormatCountdown(long long s) {
  if (s < -10) return "";
  if (s < 0) return "?";
  if (s <= 180) return vyd::Format("%d s", static_cast<int>(s));
  if (s <= 3600) return vyd::Format("%d:%02d m", static_cast<int>(s / 60), static_cast<int>(s % 60));
  return vyd::Format("%d:%02d h", static_cast<int>(s / 3600), static_cast<int>((s % 3600) / 60));
}

// A null profile or clock is replaced by the program's own, so both members can be used without a
// check. The commands are mapped before Create, so they are in place when the controls come into
// being.
CSystemStatusDlg::CSystemStatusDlg(QWidget* parent, IProgramProfile* profile, platform::Clock* clock)
    : Dialog({IDD_SYSTEM_STATUS, "System Status", 330, 336}, parent),
      m_profile(profile ? profile : &ProgramProfile()),
      m_clock(clock ? clock : &platform::DefaultClock()),
      m_timers(MakeTimerHost()) {
  // visible, with a minimise box and no Close, asking for the foreground
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
  MapCommand(IDC_STATUS_CANCEL, [this] { OnCancel(); });
  // The slot number is captured by value; a reference would refer to the loop variable after its
  // end.
  for (int k = 0; k < kConditionSlots; ++k) MapCommand(kConditionButtonIds[k], [this, k] { OnConditionButton(k); });
  Create();
}

CSystemStatusDlg::~CSystemStatusDlg() {
  // A minimised window has no useful position, so the place saved earlier is kept.
  if (!isMinimized()) {
    m_profile->WriteProfileInt(kSection, "X", pos().x());
    m_profile->WriteProfileInt(kSection, "Y", pos().y());
  }
  // The timer's callback holds this object, so it is stopped before the dialog ends.
  m_timers->KillTimer(kStatusTimerId);
  EndDialog(platform::IDCANCEL);
}

void CSystemStatusDlg::CreateControls(platform::DialogBuilder& b) {
  // the names, the next reconfiguration and the countdown
  b.GroupBox("Current Profile", 7, 4, 156, 27);
  m_text[0] = b.Control(new CFontStatic, IDC_STATUS_PROFILE, 13, 14, 144, 13);
  b.GroupBox("Current Config", 167, 4, 156, 27);
  m_text[1] = b.Control(new CFontStatic, IDC_STATUS_CURRENT, 173, 14, 144, 13);
  b.GroupBox("Next Config", 7, 33, 156, 27);
  m_text[2] = b.Control(new CFontStatic, IDC_STATUS_NEXT, 13, 43, 144, 13);
  b.GroupBox("Next Reconfiguration", 167, 33, 156, 62);
  m_text[3] = b.Control(new CFontStatic, IDC_STATUS_NEXT_TIME, 173, 43, 144, 13);
  m_text[4] = b.Control(new CFontStatic, IDC_STATUS_COUNTDOWN, 173, 58, 96, 32);
  m_cancel = b.PushButton(IDC_STATUS_CANCEL, "Cancel", 273, 67, 44, 14);

  // the conditional FIG files: push-like check boxes with their LEDs, hidden at first
  b.GroupBox("Conditional FIG Files", 7, 63, 156, 94);
  // Slot k lies 16 units below slot k - 1, starting at y 74. Button and LED stay hidden until
  // UpdateConditionButtons assigns a file to the slot.
  for (int k = 0; k < kConditionSlots; ++k) {
    auto* button = new QPushButton;
    button->setCheckable(true);
    const int y = 74 + 16 * k;
    b.Control(button, kConditionButtonIds[k], 13, y, 120, 15);
    const int id = kConditionButtonIds[k];
    // The click is passed on as the button's command, the id the constructor maps to
    // OnConditionButton. The clicked signal, unlike toggled, is not raised by setChecked, so
    // writing the check states back in DoDataExchange does not start a command.
    QObject::connect(button, &QPushButton::clicked, button, [this, id] { SendCommand(id); });
    button->hide();
    m_condButton[k] = button;
    m_led[k] = b.Control(new CLedStatic, kConditionLedIds[k], 141, y + 2, 14, 10);
    m_led[k]->hide();
  }

  // Creates a column of LEDs with consecutive table entries, 11 units apart, each label 19 units
  // right of its LED's left edge. For example, 1345 with a count of 3 at y 109 fills m_led[5] to
  // m_led[7] at y 109, 120 and 131.
  auto leds = [&](int first, int count, int x, int y, int labelWidth) {
    for (int i = 0; i < count; ++i) {
      const int index = LedIndex(first) + i;
      m_led[index] = b.Control(new CLedStatic, kLeds[index].id, x, y + 11 * i, 16, 10);
      b.Text(kLeds[index].label, x + 19, y + 11 * i + 1, labelWidth, 8);
    }
  };
  b.GroupBox("Line Alarms", 167, 98, 156, 47);
  leds(1345, 3, 173, 109, 52);
  for (int i = 0; i < 3; ++i) {
    const int index = LedIndex(1348) + i;
    m_led[index] = b.Control(new CLedStatic, kLeds[index].id, 248, 109 + 11 * i, 16, 10);
    b.Text(kLeds[index].label, 267, 110 + 11 * i, 52, 8);
  }
  b.GroupBox("Framing Alarms", 167, 147, 76, 44);
  leds(1339, 3, 173, 157, 48);
  b.GroupBox("Encoder Alarms", 247, 147, 76, 44);
  leds(1342, 3, 253, 157, 48);
  b.GroupBox("Audio Warnings", 7, 160, 156, 45);
  leds(1352, 3, 13, 170, 120);

  // the redundancy of the two devices (cut off without a second device)
  for (int device = 0; device < 2; ++device) {
    // The group of the first device starts at x 7, that of the second at 167. Both use the same
    // layout and differ only in the ids, 1355 to 1360 and 1361 to 1366.
    const int gx = 7 + 160 * device;
    b.GroupBox(device == 0 ? "Redundance KORVA 1" : "Redundance KORVA 2", gx, 214, 156, 116);
    for (int i = 0; i < 4; ++i) {
      const int index = LedIndex(device == 0 ? 1355 : 1361) + i;
      m_led[index] = b.Control(new CLedStatic, kLeds[index].id, gx + 8, 227 + 14 * i, 16, 10);
      b.Text(kLeds[index].label, gx + 27, 228 + 14 * i, 120, 8);
    }
    b.GroupBox("2-Mbit/s Switch", gx + 6, 284, 144, 40);
    for (int i = 0; i < 2; ++i) {
      const int index = LedIndex(device == 0 ? 1359 : 1365) + i;
      m_led[index] = b.Control(new CLedStatic, kLeds[index].id, gx + 14, 296 + 13 * i, 16, 10);
      b.Text(kLeds[index].label, gx + 33, 297 + 13 * i, 100, 8);
    }
  }
}

// UpdateData(true) copies the buttons' states into m_bCheck and UpdateData(false) copies them
// back. Code that changes m_bCheck therefore reads first and writes last, or it would overwrite a
// user's click with an old value.
void CSystemStatusDlg::DoDataExchange(platform::DataExchange& dx) {
  // the check states of the push-like condition buttons
  for (int k = 0; k < kConditionSlots; ++k) {
    auto* button = dynamic_cast<QPushButton*>(dx.PrepareCtrl(kConditionButtonIds[k]));
    if (!button) platform::ControlOfWrongKind(dx, kConditionButtonIds[k]);
    if (dx.SaveAndValidate())
      m_bCheck[k] = button->isChecked() ? 1 : 0;
    else
      button->setChecked(m_bCheck[k] != 0);
  }
}

void CSystemStatusDlg::LoadBitmaps() {
  // The order must be that of the enum for the bitmap slots, since OnInitDialog picks the pictures
  // by those names.
  const int ids[7] = {IDB_LED_RED, IDB_LED_GREY, IDB_LED_GREEN, IDB_LED_MASK, IDB_BALL_GREEN, IDB_BALL_GREY, IDB_BALL_MASK};
  for (int i = 0; i < 7; ++i) m_bitmaps[i] = LoadProgramBitmap(ids[i]);
}

bool CSystemStatusDlg::OnInitDialog() {
  platform::DialogHost::OnInitDialog();
  // 1. the saved place
  int x = m_profile->GetProfileInt(kSection, "X", 2);
  const int y = m_profile->GetProfileInt(kSection, "Y", 0);
  // A saved place of exactly 0, 0 is moved to 1, 0; with nothing saved the panel starts at 2, 0.
  if (x == 0 && y == 0) x = 1;
  move(x, y);
  raise();
  // 2. the fonts of the texts
  m_text[4]->SetFontName("Arial");
  m_text[4]->SetText("");
  m_text[4]->SetFontSize(36);
  m_text[4]->SetFontBold(true);
  m_text[4]->setAlignment(Qt::AlignCenter);
  for (int i : {3, 0, 1, 2}) {
    m_text[i]->SetFontName("Arial");
    m_text[i]->SetFontSize(14);
    m_text[i]->SetFontBold(true);
  }
  // 3. no Close (the window flags leave it out; the close event is ignored)
  // 4. the LEDs
  LoadBitmaps();
  // The LEDs receive pointers into m_bitmaps, so the bitmaps are loaded first and must live as
  // long as the LEDs. Conditions get the green ball, the Active LEDs of both devices the green
  // bar, and the remaining ones the red bar, each paired with its grey counterpart.
  for (int i = 0; i < 32; ++i) {
    const int id = kLeds[i].id;
    if (IsConditionLed(id))
      m_led[i]->Attach(id, &m_bitmaps[kBallGrey], &m_bitmaps[kBallGreen], nullptr, &m_bitmaps[kBallMask], this);
    else if (id == 1355 || id == 1361)
      m_led[i]->Attach(id, &m_bitmaps[kGrey], &m_bitmaps[kGreen], nullptr, &m_bitmaps[kBarMask], this);
    else
      m_led[i]->Attach(id, &m_bitmaps[kGrey], &m_bitmaps[kRed], nullptr, &m_bitmaps[kBarMask], this);
  }
  // These two are the LEDs that SetRedundancyLeds lets blink, so their blink states are set before
  // the first refresh.
  Led(1355)->SetBlinkStates(0, 1);
  Led(1361)->SetBlinkStates(0, 1);
  // 5. timer 100, the caption, the full size
  m_timers->SetTimer(kStatusTimerId, kStatusTimerMs, [this] { OnTimer(kStatusTimerId); });
  m_nTimer = kStatusTimerId;
  setWindowTitle("System Status");
  // Taken before any refresh changes the height, as UpdateStatus derives both the full and the
  // shortened height from it.
  m_rcFull = QRect(pos(), size());
  return true;
}

// Returns null for an id outside kLeds. UpdateStatus and SetRedundancyLeds use the result
// unchecked, so a new LED id has to be added to the table first.
CLedStatic* CSystemStatusDlg::Led(int id) const {
  const int i = LedIndex(id);
  return i < 0 ? nullptr : m_led[i];
}

CFontStatic* CSystemStatusDlg::TextStatic(int id) const {
  // Must list the ids in the order in which CreateControls fills m_text.
  const int ids[5] = {IDC_STATUS_PROFILE, IDC_STATUS_CURRENT, IDC_STATUS_NEXT, IDC_STATUS_NEXT_TIME, IDC_STATUS_COUNTDOWN};
  for (int i = 0; i < 5; ++i)
    if (ids[i] == id) return m_text[i];
  return nullptr;
}

// The returned string is built before the lock is released, so the caller can use it without one.
std::string CSystemStatusDlg::NextName() const {
  if (!m_pDoc) return {};
  DocumentLock lock(*m_pDoc);
  return m_pDoc->GetNextConfig().GetName();
}

// Reads the whole display from the document again. The buttons' check states are fetched before
// the condition slots are updated and written back at the end, so slots without a matching file
// keep what the user set.
void CSystemStatusDlg::UpdateStatus() {
  if (!m_pDoc || !IsWindowCreated()) return;
  IUiDocument& doc = *m_pDoc;
  // 1. the height by the redundancy
  const bool redundant = doc.IsRedundant();
  // (the first refresh sizes the window whatever the flag: it starts at its full height)
  if (static_cast<int>(redundant) != m_nSizedRedundant) {
    // Without redundancy the window is shortened, which cuts off the two redundancy groups at the
    // bottom. The resize happens only when the flag differs from the one last applied.
    const int h = redundant ? m_rcFull.height() : static_cast<int>(m_rcFull.height() * kShortHeightFactor);
    setFixedSize(width(), h);
    m_nSizedRedundant = redundant ? 1 : 0;
  }
  // 2. the check states
  UpdateData(true);
  const bool linkUp = doc.IsEpLinkUp();
  std::string currentName, currentProfile, nextName;
  {
    // Only the copying of the names needs the lock; the texts are set from the copies after its
    // release.
    DocumentLock lock(doc);
    currentName = doc.GetCurrentConfig().GetName();
    currentProfile = doc.GetCurrentConfig().GetProfileName();
    nextName = doc.GetNextConfig().GetName();
  }
  // 3. CURRENT
  if (currentName == kEndOfBroadcastName)
    m_text[1]->SetText(kEndOfBroadcastText);
  else if (linkUp)
    m_text[1]->SetText(currentName);
  else
    m_text[1]->SetText(Bracketed("( %s )", currentName));
  // 4. NEXT
  const std::string d = nextName == kEndOfBroadcastName ? kEndOfBroadcastText : nextName;
  // Question marks mean that the execute has not been received yet, brackets that the link is
  // down. A configuration X shows as "X", "?X?", "( X )" or "( ?X? )". An empty name stays an
  // empty text without any marks, which OnTimer relies on to tell whether a next configuration is
  // displayed.
  std::string nextText;
  if (doc.IsExecuteReceived() || nextName.empty())
    nextText = linkUp || nextName.empty() ? d : Bracketed("( %s )", d);
  else
    nextText = linkUp ? Bracketed("?%s?", d) : Bracketed("( ?%s? )", d);
  m_text[2]->SetText(nextText);
  // 5. the profile
  m_text[0]->SetText(currentProfile);
  // 6. the time of the next reconfiguration
  if (nextName.empty()) {
    m_text[3]->SetText(nextText);
  } else {
    const std::time_t start = doc.GetPendingStartTime();
    std::tm tm{};
    localtime_r(&start, &tm);
    char buffer[128];
    // strftime returns 0 when the result does not fit, and the buffer's content is then undefined.
    // Building the string from the returned length gives an empty text in that case.
    const size_t n = std::strftime(buffer, sizeof buffer, "%c", &tm);
    m_text[3]->SetText(std::string(buffer, n));
  }
  // 7. Cancel
  const int state = doc.GetReconfigState();
  // Cancel is offered only while the scheduler runs and the state is 0, 1 or 2. OnCancel treats
  // state 0 differently from the others.
  m_cancel->setEnabled(doc.IsSchedulerRunning() && state >= 0 && state <= 2);
  // 8. the condition LEDs, under the document lock
  {
    // Held during the whole loop, because the list is walked in place and not copied.
    DocumentLock lock(doc);
    for (const CFIGFileData& fig : doc.GetCurrentConfig().GetFigFileList()) {
      if (!fig.BelongsToBroadcast() || fig.GetType() != kFigFileConditional) continue;
      for (int k = 0; k < kConditionSlots; ++k) {
        // Files are matched to slots by their condition word, not by list position, so a changed
        // order in the list does no harm. The first slot with the word takes the state, and both
        // button and LED follow whether the file runs now.
        if (m_wCondition[k] != fig.GetConditionWord()) continue;
        m_bCheck[k] = fig.RunsNow() ? 1 : 0;
        m_led[k]->SetState(fig.RunsNow() ? 1 : 0);
        break;
      }
    }
  }
  // 9. the alarms
  const CAlarmTable& alarms = doc.GetMainAlarmTable();
  // Limits the per-encoder alarm checks below to the slots in use.
  const int encoders = doc.GetEncoderSlotsInUse();
  auto set = [&](int id, bool on) { Led(id)->SetState(on ? 1 : 0); };
  set(IDC_LED_NO_SIGNAL, alarms.IsAlarmActive(9));
  set(IDC_LED_NO_SYNC, alarms.IsAlarmActive(11));
  set(IDC_LED_AIS, alarms.IsAlarmActive(10));
  set(IDC_LED_D_ALARM, alarms.IsAlarmActive(13));
  set(IDC_LED_N_ALARM, alarms.IsAlarmActive(12));
  set(IDC_LED_NO_CLOCK, alarms.IsAlarmActive(16));
  set(IDC_LED_NO_COMM, alarms.IsAlarmSetForAnyEncoder(45, encoders));
  set(IDC_LED_AUDIO, !doc.AreEncodersSynchronous());
  set(IDC_LED_SAMPLING_CLOCK, alarms.IsAlarmSetForAnyEncoder(54, encoders) || alarms.IsAlarmSetForAnyEncoder(65, encoders));
  set(IDC_LED_MUX, alarms.IsAlarmActive(83));
  // One bit feeds CF and two bits share STI: 0x01 lights CF, unless the back channel is off, and
  // 0x02 or 0x04 or both light STI.
  const uint16_t flags = doc.GetDeviceStatusFlags();
  set(IDC_LED_CF, (flags & 0x01) != 0 && !doc.IsBackChannelOff());
  set(IDC_LED_STI, (flags & 0x06) != 0);
  set(IDC_LED_LEVEL_LEFT, alarms.IsAlarmActive(52));
  set(IDC_LED_LEVEL_RIGHT, alarms.IsAlarmActive(51));
  set(IDC_LED_PAD, alarms.IsAlarmActive(57));
  // 10., 11. the redundancy of both devices
  SetRedundancyLeds(IDC_LED_RDZ1_ACTIVE, 1);
  SetRedundancyLeds(IDC_LED_RDZ2_ACTIVE, 2);
  // 12. the check states back to the buttons
  UpdateData(false);
}

// Expects firstId to start a run of six consecutive LED ids and a document to be set. For a
// connected device with status 0x84 and status2 0x40, Active stops blinking, the LEDs at offsets 3
// and 4 get state 1, and those at 1, 2 and 5 get state 0.
void CSystemStatusDlg::SetRedundancyLeds(int firstId, int device) {
  const IUiDocument::RedundancyRecord r = m_pDoc->GetRedundancyRecord(device);
  CLedStatic* active = Led(firstId);
  if (r.connected) {
    if (r.status & 0x80) {
      active->StopBlink(0);
    } else {
      active->StartBlink();
    }
    Led(firstId + 1)->SetState(0);
    Led(firstId + 2)->SetState((r.status2 & 0x80) ? 1 : 0);
    Led(firstId + 3)->SetState((r.status2 & 0x40) ? 1 : 0);
    Led(firstId + 4)->SetState((r.status & 0x04) ? 1 : 0);
    Led(firstId + 5)->SetState((r.status & 0x08) ? 1 : 0);
  } else {
    // Without a connection the record's bits are not used: only the disconnected LED at offset 1
    // is set, and the others are cleared so that no old state remains.
    active->StopBlink(0);
    Led(firstId + 1)->SetState(1);
    for (int i = 2; i <= 5; ++i) Led(firstId + i)->SetState(0);
  }
}

// Assigns the slots anew: everything is cleared and hidden first, then the conditional files that
// belong to the broadcast fill the slots from the top in list order. Files beyond kConditionSlots
// get no button.
void CSystemStatusDlg::UpdateConditionButtons(const CFIGFileList& files, bool disabled) {
  if (!IsWindowCreated()) return;
  for (int k = 0; k < kConditionSlots; ++k) {
    // Zero marks a slot as unused, and OnConditionButton refuses such a slot.
    m_wCondition[k] = 0;
    m_condButton[k]->setEnabled(false);
    m_condButton[k]->hide();
    m_led[k]->hide();
  }
  int slot = 0;
  for (const CFIGFileData& fig : files) {
    if (slot >= kConditionSlots) break;
    if (!fig.BelongsToBroadcast() || fig.GetType() != kFigFileConditional) continue;
    // Type and extension appear in hexadecimal, the extension with at least two digits: type 10
    // with extension 5 gives "(a/05)" after the name.
    const std::string caption = vyd::Format("%s (%x/%02x)", fig.GetName().c_str(), static_cast<unsigned>(fig.GetCondType()),
                                            static_cast<unsigned>(fig.GetCondExt()));
    m_wCondition[slot] = fig.GetConditionWord();
    platform::SetWindowText(m_condButton[slot], caption);
    // A disabled button is still shown, so the file and its LED remain visible.
    m_condButton[slot]->setEnabled(!disabled);
    m_condButton[slot]->show();
    m_led[slot]->show();
    ++slot;
  }
}

// The click has already switched the button, so UpdateData(true) fetches the new state. The LED
// follows at once, and a later UpdateStatus replaces this with whether the file really runs.
void CSystemStatusDlg::OnConditionButton(int slot) {
  if (!m_pDoc || slot < 0 || slot >= kConditionSlots || m_wCondition[slot] == 0) return;
  UpdateData(true);
  m_led[slot]->SetState(m_bCheck[slot] ? 1 : 0);
  m_pDoc->ToggleConditionalFigs(m_wCondition[slot], 1);
  UpdateData(false);
}

// Compares the document's next name with the displayed one only for being empty. A full refresh
// follows when a next configuration has appeared or gone, and the other ticks touch just the
// countdown.
void CSystemStatusDlg::OnTimer(platform::UINT_PTR id) {
  if (id != kStatusTimerId || !m_pDoc || !IsWindowCreated()) return;
  const std::string next = NextName();
  if (next.empty()) {
    m_text[4]->SetText("");
    if (!m_text[2]->IsTextEmpty()) UpdateStatus();
    return;
  }
  if (m_text[2]->IsTextEmpty()) UpdateStatus();
  // Both times are widened to a signed type first, so a start time in the past gives a negative
  // span, which FormatCountdown expects.
  const long long span = static_cast<long long>(m_pDoc->GetPendingStartTime()) - static_cast<long long>(m_clock->UnixTime());
  // The text is set only when the span has changed, which spares needless repaints.
  if (span != m_nLastSpan) {
    m_text[4]->SetText(FormatCountdown(span));
    m_nLastSpan = span;
  }
}

void CSystemStatusDlg::OnCancel() {
  if (!m_pDoc) return;
  if (m_pDoc->IsProtocolOn())
    m_pDoc->WriteProtocol("INF", kSourceMK, "Request cancel of pending reconfiguration (3)");
  // In state 0 the scheduler is told to select its next item; in any other state the cancel event
  // is set instead.
  if (m_pDoc->GetReconfigState() == 0)
    m_pDoc->SelectNextSchedulerItem(false, 8);
  else
    m_pDoc->SetCancelEvent();
  // the panel stays open
}

// While the dialog runs, a close request, for instance from the keyboard, is ignored. After
// EndDialog has ended the run, it is accepted.
void CSystemStatusDlg::closeEvent(QCloseEvent* event) {
  // no Close: only the end of the panel's life closes it
  if (!IsRunning()) {
    event->accept();
    return;
  }
  event->ignore();
}

}  // namespace vyd::mainprogram
