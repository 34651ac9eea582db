// The System Status panel (dialog 235) as a real window on the offscreen platform, on a
// fake document: the name forms, the countdown on the timers' test time, the condition
// buttons and LEDs, the alarm and redundancy LEDs, the height without a second device,
// Cancel, its place, and pictures with and without the second device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <memory>

#include "common/Format.h"
#include "common/QtText.h"
#include "platform/MessageService.h"
#include "mainprogram/config/tests/TestSupport.h"
#include "mainprogram/ui/controls/LedStatic.h"
#include "mainprogram/ui/dialogs/SystemStatusDlg.h"
#include "mainprogram/ui/tests/FakeUiDocument.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::mainprogram::testing {
namespace {

constexpr int64_t kNow = 1797483600;  // 2026-12-17 05:00:00 UTC

// Builds a conditional FIG file that is already selected, since files that are not selected get no
// button. The last argument is the condition's present state, shown by the button and its LED.
CFIGFileData Conditional(const std::string& name, uint16_t condition, uint8_t type, uint8_t ext, bool activated = false) {
  CFIGFileData f;
  f.SetName(name);
  f.SetType(kFigFileConditional);
  f.SetCondition(condition);
  f.SetCondType(type);
  f.SetCondExt(ext);
  f.SetSelected(true);
  f.SetCondFlag(activated);
  return f;
}

// Runs the panel on a manual clock and a timer timeline, so time passes only when a test advances
// it.
class StatusPanel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }
  // The timeline is installed before any panel exists, so that the timers a panel starts run on
  // test time.
  void SetUp() override {
    timeline_.Install();
    doc_.current.SetName("MORNING");
    doc_.current.SetProfileName("SPP_A");
    doc_.pendingStart = kNow + 600;
  }
  // Leaves the panel without a refresh: a test has to call UpdateStatus or let the timer tick
  // before it looks at the contents.
  void Open() {
    panel_ = std::make_unique<CSystemStatusDlg>(nullptr, &profile_, &clock_);
    panel_->SetDocument(&doc_);
    QApplication::processEvents();
  }
  std::string Text(int id) { return panel_->TextStatic(id)->Text(); }
  int Led(int id) { return panel_->Led(id)->GetState(); }
  void SavePicture(const char* name) {
    EXPECT_TRUE(panel_->grab().save(QString::fromStdString(PictureFile(name).string()), "PNG"));
  }

  // Fixes the zone, because the start time of the next configuration is shown as local time and
  // compared as text.
  TimeZone tz_{"UTC"};
  // The wall time is given in milliseconds, while kNow and pendingStart are in seconds.
  platform::ManualClock clock_{0, kNow * 1000};
  TimerTimeline timeline_{&clock_};
  FakeProfile profile_;
  FakeUiDocument doc_;
  // Declared last and so destroyed first: the panel stores its place in profile_ when it is
  // destroyed, and uses doc_ and clock_ until then.
  std::unique_ptr<CSystemStatusDlg> panel_;
};

// Two marks are combined: parentheses while the link is down, and question marks around the next
// name until EXECUTE has arrived. With both, NEWS becomes "( ?NEWS? )". The name 000EndOfBrdcst is
// replaced by a plain text, which gets no parentheses even with the link down.
TEST_F(StatusPanel, ShowsTheConfigurationNamesInTheirForms) {
  struct Case {
    const char* what;
    const char* current;
    const char* next;
    bool linkUp, execute;
    const char* currentText;
    const char* nextText;
  } cases[] = {
      {"end of broadcast, link down", "000EndOfBrdcst", "", false, false, "End Of Broadcast", ""},
      {"link up", "MORNING", "NEWS", true, false, "MORNING", "?NEWS?"},
      {"link down, not confirmed", "MORNING", "NEWS", false, false, "( MORNING )", "( ?NEWS? )"},
      {"link down, EXECUTE arrived", "MORNING", "NEWS", false, true, "( MORNING )", "( NEWS )"},
      {"link up, EXECUTE arrived", "MORNING", "NEWS", true, true, "MORNING", "NEWS"},
      {"no next", "MORNING", "", false, false, "( MORNING )", ""},
      {"end of broadcast next", "MORNING", "000EndOfBrdcst", true, true, "MORNING", "End Of Broadcast"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc_.current.SetName(c.current);
    doc_.next.SetName(c.next);
    doc_.epLinkUp = c.linkUp;
    doc_.executeReceived = c.execute;
    panel_->UpdateStatus();
    EXPECT_EQ(Text(IDC_STATUS_CURRENT), c.currentText);
    EXPECT_EQ(Text(IDC_STATUS_NEXT), c.nextText);
    EXPECT_EQ(Text(IDC_STATUS_PROFILE), "SPP_A");
    // The start is kNow + 600 s, ten minutes after 05:00:00, and is shown only while there is a
    // next name.
    EXPECT_EQ(Text(IDC_STATUS_NEXT_TIME), *c.next ? "Thu Dec 17 05:10:00 2026" : "");
    // Each refresh has to release the document lock as often as it takes it.
    EXPECT_EQ(doc_.lockDepth, 0);
  }
}

TEST_F(StatusPanel, CountsDownToTheNextReconfiguration) {
  // Up to 180 the span is shown in seconds, up to 3600 as minutes and seconds, above that as hours
  // and minutes with the seconds dropped: 7322 = 2 * 3600 + 2 * 60 + 2 gives "2:02 h". From -1 to
  // -10 a question mark stands for an overdue start, and at -11 the text is empty.
  struct Case {
    long long span;
    const char* text;
  } cases[] = {{180, "180 s"}, {181, "3:01 m"}, {3600, "60:00 m"}, {3601, "1:00 h"}, {7322, "2:02 h"},
               {0, "0 s"},     {-1, "?"},       {-5, "?"},         {-10, "?"},      {-11, ""}};
  // Checks the formatting by itself first, so that a failure in the loop below points to the panel
  // or its timer.
  for (const Case& c : cases) EXPECT_EQ(FormatCountdown(c.span), c.text) << c.span;

  Open();
  doc_.next.SetName("NEWS");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    // the next tick of timer 100 lies within the present second
    doc_.pendingStart = clock_.UnixTime() + c.span;
    timeline_.Advance(kStatusTimerMs);
    EXPECT_EQ(Text(IDC_STATUS_COUNTDOWN), c.text);
    EXPECT_EQ(panel_->ShownSpan(), c.span);
    // Fills up the rest of the second, so the next case again starts on a whole second and its
    // tick does not change the span.
    timeline_.Advance(1000 - kStatusTimerMs);
  }
  // without NEXT the countdown is empty, and the names are shown again
  doc_.next.SetName("");
  timeline_.Advance(kStatusTimerMs);
  EXPECT_EQ(Text(IDC_STATUS_COUNTDOWN), "");
  EXPECT_EQ(Text(IDC_STATUS_NEXT), "");
  // a NEXT that comes while the Next Config text is empty refreshes the panel
  doc_.next.SetName("NEWS");
  // The link is up, so the name appears without parentheses. The test does not call UpdateStatus
  // here: the tick alone has to bring the name.
  doc_.epLinkUp = true;
  timeline_.Advance(kStatusTimerMs);
  EXPECT_EQ(Text(IDC_STATUS_NEXT), "?NEWS?");
}

// Mixes seven usable files with one that is not conditional and one that is not selected, to show
// that slots count only the usable ones.
TEST_F(StatusPanel, GivesTheFirstFiveConditionalFigFilesAButton) {
  Open();
  CFIGFileList files;
  CFIGFileData plain;
  plain.SetName("STATIC1");
  plain.SetSelected(true);
  files.push_back(plain);
  // Number i gets the condition word 0x1C1 + i and the extension 18 + i. The label shows the
  // extension in hexadecimal, so COND0 reads "COND0 (0/12)".
  for (int i = 0; i < 7; ++i) files.push_back(Conditional("COND" + std::to_string(i), 0x1C1 + i, 0, 18 + i));
  CFIGFileData invalid = Conditional("INVALID", 0x1D0, 1, 1);
  invalid.SetSelected(false);
  // Placed between COND0 and COND1, so that list position and slot differ: COND1 stands at index 3
  // but has to get slot 1.
  files.insert(files.begin() + 2, invalid);
  panel_->UpdateConditionButtons(files, false);
  for (int k = 0; k < kConditionSlots; ++k) {
    SCOPED_TRACE(k);
    QPushButton* b = panel_->ConditionButton(k);
    EXPECT_FALSE(b->isHidden());
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(FromQString(b->text()), vyd::Format("COND%d (0/%02x)", k, 18 + k));
    EXPECT_EQ(panel_->ConditionWord(k), 0x1C1 + k);
    EXPECT_FALSE(panel_->Led(kConditionLedIds[k])->isHidden());
  }
  // with the TTL inputs driving the conditions the buttons are shown, but disabled
  panel_->UpdateConditionButtons(files, true);
  for (int k = 0; k < kConditionSlots; ++k) {
    EXPECT_FALSE(panel_->ConditionButton(k)->isHidden());
    EXPECT_FALSE(panel_->ConditionButton(k)->isEnabled());
  }
  // fewer files hide the rest
  panel_->UpdateConditionButtons(CFIGFileList{Conditional("ONLY", 0x1C5, 1, 0x1f)}, false);
  // The single file moves into slot 0. The slots behind it lose their condition words as well as
  // their buttons, so nothing of the earlier list stays behind in them.
  EXPECT_FALSE(panel_->ConditionButton(0)->isHidden());
  EXPECT_EQ(FromQString(panel_->ConditionButton(0)->text()), "ONLY (1/1f)");
  for (int k = 1; k < kConditionSlots; ++k) {
    EXPECT_TRUE(panel_->ConditionButton(k)->isHidden());
    EXPECT_EQ(panel_->ConditionWord(k), 0);
  }
}

// Covers both directions: the state in the document sets buttons and LEDs, and a click passes the
// new state to the document.
TEST_F(StatusPanel, ConditionButtonsFollowAndSwitchTheConditionalFigFiles) {
  Open();
  // Both files have the same type and extension, so only the condition word can tell them apart.
  doc_.current.GetFigFileList() = {Conditional("TRAFFIC", 0x1C1, 0, 19, true), Conditional("ALARM", 0x1C2, 0, 19)};
  // The slots get their files first; UpdateStatus then has something whose state it can show.
  panel_->UpdateConditionButtons(doc_.current.GetFigFileList(), false);
  panel_->UpdateStatus();
  EXPECT_TRUE(panel_->ConditionButton(0)->isChecked());
  EXPECT_EQ(Led(kConditionLedIds[0]), 1);
  EXPECT_FALSE(panel_->ConditionButton(1)->isChecked());
  EXPECT_EQ(Led(kConditionLedIds[1]), 0);
  const int locks = doc_.lockCount;
  EXPECT_GT(locks, 0);

  ASSERT_TRUE(platform::driver::Click(panel_.get(), kConditionButtonIds[1]));
  // The LED lights with the click itself, without another UpdateStatus. The document receives the
  // condition word and the new state, here 1 for on.
  EXPECT_EQ(Led(kConditionLedIds[1]), 1);
  EXPECT_EQ(doc_.toggles, (std::vector<std::pair<int, int>>{{0x1C2, 1}}));
  // a slot without a condition word ignores its button
  panel_->OnConditionButton(3);
  EXPECT_EQ(doc_.toggles.size(), 1u);
}

// Each case sets a single cause and then looks at all the LEDs, so an LED that reacts to the wrong
// alarm fails as well as one that stays dark.
TEST_F(StatusPanel, AlarmLedsFollowTheMainAlarmTable) {
  Open();
  struct Case {
    int led;
    std::function<void(FakeUiDocument&)> set;
  } cases[] = {
      {IDC_LED_NO_SIGNAL, [](FakeUiDocument& d) { d.alarms.SetAlarm(9, true); }},
      {IDC_LED_NO_SYNC, [](FakeUiDocument& d) { d.alarms.SetAlarm(11, true); }},
      {IDC_LED_AIS, [](FakeUiDocument& d) { d.alarms.SetAlarm(10, true); }},
      {IDC_LED_D_ALARM, [](FakeUiDocument& d) { d.alarms.SetAlarm(13, true); }},
      {IDC_LED_N_ALARM, [](FakeUiDocument& d) { d.alarms.SetAlarm(12, true); }},
      {IDC_LED_NO_CLOCK, [](FakeUiDocument& d) { d.alarms.SetAlarm(16, true); }},
      {IDC_LED_NO_COMM, [](FakeUiDocument& d) { d.alarms.SetEncoderAlarmChecked(3, 45, true); }},
      {IDC_LED_AUDIO, [](FakeUiDocument& d) { d.synchronous = false; }},
      {IDC_LED_SAMPLING_CLOCK, [](FakeUiDocument& d) { d.alarms.SetEncoderAlarmChecked(0, 65, true); }},
      {IDC_LED_MUX, [](FakeUiDocument& d) { d.alarms.SetAlarm(83, true); }},
      {IDC_LED_CF, [](FakeUiDocument& d) { d.deviceStatus = 0x01; }},
      {IDC_LED_STI, [](FakeUiDocument& d) { d.deviceStatus = 0x04; }},
      {IDC_LED_LEVEL_LEFT, [](FakeUiDocument& d) { d.alarms.SetAlarm(52, true); }},
      {IDC_LED_LEVEL_RIGHT, [](FakeUiDocument& d) { d.alarms.SetAlarm(51, true); }},
      {IDC_LED_PAD, [](FakeUiDocument& d) { d.alarms.SetAlarm(57, true); }},
  };
  // An LED has to be in this list to be checked at all, so a new case needs its id here too.
  const int ledIds[] = {1345, 1346, 1347, 1348, 1349, 1350, 1342, 1343, 1344, 1339, 1341, 1340, 1352, 1353, 1354};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.led);
    // The causes come from three places, the alarm table, the synchronous flag and the device
    // status byte, and all three are reset before each case.
    doc_.alarms.Clear();
    doc_.synchronous = true;
    doc_.deviceStatus = 0;
    panel_->UpdateStatus();
    for (int id : ledIds) EXPECT_EQ(Led(id), 0) << id;
    c.set(doc_);
    panel_->UpdateStatus();
    for (int id : ledIds) EXPECT_EQ(Led(id), id == c.led ? 1 : 0) << id;
  }
  // an encoder alarm of an encoder beyond those in use does not count
  doc_.alarms.Clear();
  // Index 5 lies beyond the 4 encoders set as in use. The same alarm number lights this LED for
  // encoder 3 in the table above.
  doc_.alarms.SetEncoderAlarmChecked(5, 45, true);
  doc_.encoderSlots = 4;
  panel_->UpdateStatus();
  EXPECT_EQ(Led(IDC_LED_NO_COMM), 0);
  // no CF alarm while the back channel is off
  doc_.deviceStatus = 0x01;
  // The same status byte 0x01 lit the CF LED in the table above, so only the back channel setting
  // can keep it dark.
  doc_.backChannelOff = true;
  panel_->UpdateStatus();
  EXPECT_EQ(Led(IDC_LED_CF), 0);
}

TEST_F(StatusPanel, RedundancyLedsBlinkWhileTheDeviceIsActive) {
  doc_.redundant = true;
  Open();
  // The values are the connected flag, the status byte and a second status byte. Bit 7 of the
  // status byte means inactive, so device 1 with 0x00 is active, and device 2 with 0x8C is
  // inactive with bits 3 and 2 set.
  doc_.device1 = {true, 0x00, 0x80};
  doc_.device2 = {true, 0x80 | 0x08 | 0x04, 0x40};
  panel_->UpdateStatus();
  CLedStatic* active1 = panel_->Led(IDC_LED_RDZ1_ACTIVE);
  CLedStatic* active2 = panel_->Led(IDC_LED_RDZ2_ACTIVE);
  EXPECT_TRUE(active1->IsBlinking());
  EXPECT_FALSE(active2->IsBlinking());
  EXPECT_EQ(active2->GetState(), 0);
  std::vector<int> seen;
  // Each blink interval flips the LED once. The first one turns it on, so four of them give 1, 0,
  // 1, 0.
  for (int i = 0; i < 4; ++i) {
    timeline_.Advance(kLedBlinkMs);
    seen.push_back(active1->GetState());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(Led(1356), 0);
  EXPECT_EQ(Led(1357), 1);  // alarm: bit 7 of the second status byte
  EXPECT_EQ(Led(1358), 0);
  EXPECT_EQ(Led(1364), 1);  // the keep-alive of device 1 is missing
  EXPECT_EQ(Led(1365), 1);  // no signal on the switch: bit 2
  EXPECT_EQ(Led(1366), 1);  // AIS: bit 3
  EXPECT_EQ(Led(1359), 0);

  // device 1 goes inactive (bit 7): its LED stays grey; device 2 disconnected
  doc_.device1.status = 0x80;
  // All the bits are set on purpose: once a device is disconnected its status bytes no longer
  // count, and only the LED for the missing connection may light.
  doc_.device2 = {false, 0xFF, 0xFF};
  panel_->UpdateStatus();
  EXPECT_FALSE(active1->IsBlinking());
  EXPECT_EQ(active1->GetState(), 0);
  EXPECT_EQ(Led(1362), 1);  // PC Disconnected
  for (int id : {1363, 1364, 1365, 1366}) EXPECT_EQ(Led(id), 0) << id;
  // Time passes once more to show that the blinking has really stopped and did not merely pause in
  // its dark phase.
  timeline_.Advance(2000);
  EXPECT_EQ(active1->GetState(), 0);
}

TEST_F(StatusPanel, IsShortWithoutTheSecondDevice) {
  Open();
  const int full = panel_->FullHeight();
  ASSERT_GT(full, 0);
  // Open alone does not shorten the panel, because the redundancy setting takes effect in
  // UpdateStatus.
  EXPECT_EQ(panel_->height(), full);  // before the first refresh
  panel_->UpdateStatus();
  // The product is cut to whole pixels: a full height of 401 would give 250. The expected value
  // has to be truncated in the same way.
  EXPECT_EQ(panel_->height(), static_cast<int>(full * 0.625));
  const int width = panel_->width();
  doc_.redundant = true;
  panel_->UpdateStatus();
  EXPECT_EQ(panel_->height(), full);
  EXPECT_EQ(panel_->width(), width);
  // the cut falls between the alarm groups and the redundancy groups
  QWidget* audio = panel_->Led(IDC_LED_PAD);
  QWidget* redundancy = panel_->Led(IDC_LED_RDZ1_ACTIVE);
  // The last alarm LED has to end above the cut and the first redundancy LED to start below it, so
  // the short panel slices through neither.
  EXPECT_LT(audio->geometry().bottom(), static_cast<int>(full * 0.625));
  EXPECT_GT(redundancy->geometry().top(), static_cast<int>(full * 0.625));
}

// What Cancel does depends on the state: in state 0 it makes a selection in the document and
// writes a protocol line, in state 2 it raises the cancel event instead.
TEST_F(StatusPanel, CancelEndsOrSkipsThePendingReconfiguration) {
  Open();
  // the Cancel button: scheduler running and state 0 to 2
  struct Enabled {
    bool running;
    int state;
    bool enabled;
  } enabled[] = {{true, 0, true}, {true, 2, true}, {true, 3, false}, {false, 0, false}};
  // Both conditions have to hold: state 3 disables the button with the scheduler running, and a
  // stopped scheduler disables it even in state 0.
  for (const Enabled& e : enabled) {
    doc_.schedulerRunning = e.running;
    doc_.reconfigState = e.state;
    panel_->UpdateStatus();
    EXPECT_EQ(panel_->GetDlgItem(IDC_STATUS_CANCEL)->isEnabled(), e.enabled) << e.running << " " << e.state;
  }
  doc_.schedulerRunning = true;
  doc_.reconfigState = 0;
  panel_->UpdateStatus();
  ASSERT_TRUE(platform::driver::Click(panel_.get(), IDC_STATUS_CANCEL));
  EXPECT_EQ(doc_.selections, (std::vector<std::pair<int, int>>{{0, 8}}));
  EXPECT_EQ(doc_.cancelEvents, 0);
  EXPECT_EQ(doc_.protocol, std::vector<std::string>{"INF|MK       |Request cancel of pending reconfiguration (3)"});
  // while a reconfiguration runs, the cancel event; with the protocol off, no line
  doc_.reconfigState = 2;
  doc_.protocolOn = false;
  panel_->SendCommand(platform::IDCANCEL);  // Escape reaches the same
  EXPECT_EQ(doc_.cancelEvents, 1);
  // Still the one entry from the first Cancel: the event replaces the selection and does not come
  // on top of it.
  EXPECT_EQ(doc_.selections.size(), 1u);
  EXPECT_EQ(doc_.protocol.size(), 1u);
  // the panel stays open, and its close box does nothing
  EXPECT_TRUE(panel_->isVisible());
  // Neither Escape nor closing the window may take the panel away; it can only be minimized.
  panel_->close();
  EXPECT_TRUE(panel_->isVisible());
  EXPECT_FALSE(panel_->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(panel_->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(StatusPanel, DoesNothingWithoutDocument) {
  // Built by hand, because Open would set the document. The refresh, a button, a command and the
  // timer ticks all have to cope with its absence.
  panel_ = std::make_unique<CSystemStatusDlg>(nullptr, &profile_, &clock_);
  panel_->UpdateStatus();
  panel_->OnConditionButton(0);
  panel_->SendCommand(IDC_STATUS_CANCEL);
  timeline_.Advance(1000);
  EXPECT_EQ(Text(IDC_STATUS_CURRENT), "");
  EXPECT_EQ(doc_.lockCount, 0);
}

TEST_F(StatusPanel, KeepsItsPlace) {
  // A stored 0 is treated differently for the two axes: X comes back as 1, while Y stays 0.
  profile_.WriteProfileInt("WINDOWS\\STATUS", "X", 0);
  profile_.WriteProfileInt("WINDOWS\\STATUS", "Y", 0);
  Open();
  EXPECT_EQ(panel_->pos(), QPoint(1, 0));
  panel_->move(40, 50);
  // Destroying the panel is what writes its place to the profile.
  panel_.reset();
  EXPECT_EQ(profile_.Get("WINDOWS\\STATUS", "X"), "40");
  EXPECT_EQ(profile_.Get("WINDOWS\\STATUS", "Y"), "50");
  Open();
  EXPECT_EQ(panel_->pos(), QPoint(40, 50));
  panel_->showMinimized();
  // A move while the panel is minimized must not replace the stored place, so X is still 40
  // afterwards.
  panel_->move(300, 300);
  panel_.reset();
  EXPECT_EQ(profile_.Get("WINDOWS\\STATUS", "X"), "40");
}

TEST_F(StatusPanel, Pictures) {
  for (bool redundant : {false, true}) {
    // Starts each round from a new document, so everything the picture shows has to be set again,
    // including the names from SetUp.
    doc_ = FakeUiDocument();
    doc_.current.SetName("MORNING");
    doc_.current.SetProfileName("SPP_A");
    doc_.next.SetName("NEWS");
    doc_.epLinkUp = false;
    // 3725 s is 1 h 2 min 5 s. The 5 s to spare keep the text at "1:02 h" although the clock runs
    // on through both rounds.
    doc_.pendingStart = kNow + 3725;
    doc_.redundant = redundant;
    doc_.alarms.SetAlarm(11, true);
    doc_.alarms.SetAlarm(52, true);
    doc_.deviceStatus = 0x02;
    doc_.device1 = {true, 0x00, 0x00};
    doc_.device2 = {redundant, 0x08, 0x40};
    doc_.current.GetFigFileList() = {Conditional("TRAFFIC", 0x1C1, 0, 19, true), Conditional("WARNING", 0x1C2, 0, 19),
                                     Conditional("ALARM_TA", 0x1C3, 0, 18)};
    Open();
    panel_->UpdateConditionButtons(doc_.current.GetFigFileList(), false);
    panel_->UpdateStatus();
    // The countdown is written by the timer, so one tick is needed after UpdateStatus before the
    // picture is taken.
    timeline_.Advance(kStatusTimerMs);
    QApplication::processEvents();
    EXPECT_EQ(Text(IDC_STATUS_COUNTDOWN), "1:02 h");
    SavePicture(redundant ? "mainprogram_status_panel_redundant.png" : "mainprogram_status_panel.png");
    // The panel goes before the next round overwrites the document it is using.
    panel_.reset();
  }
}

}  // namespace
}  // namespace vyd::mainprogram::testing
