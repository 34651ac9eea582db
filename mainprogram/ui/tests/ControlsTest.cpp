// The reusable controls of the main program on the offscreen platform: the data-exchange
// helpers in a dialog of the kit, CEditEx, CLedStatic, CFontStatic, CGroupCheckBox,
// CDisabledTabCtrl and CListHeaderCtrl, and the window timers' test timeline.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "mainprogram/ui/controls/DataExchangeHelpers.h"
#include "mainprogram/ui/controls/EditEx.h"
#include "mainprogram/ui/controls/GroupCheckBox.h"
#include "mainprogram/ui/controls/LedStatic.h"
#include "mainprogram/ui/controls/TimerHost.h"
#include "mainprogram/ui/dialogs/ProgramPictures.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "platform/Clock.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::mainprogram::testing {
namespace {

namespace driver = platform::driver;

// A dialog with an edit 1000 and a combo 1001 whose exchange the test gives.
class ExchangeDialog : public platform::Dialog {
 public:
  // The items are copied into the dialog here because CreateControls reads them later, when Create
  // builds the controls. Text added to items_ after that would not reach the combo.
  explicit ExchangeDialog(std::vector<std::string> items) : Dialog({4711, "Exchange", 200, 80}), items_(std::move(items)) {}
  // Runs in whichever direction UpdateData asks for, so one lambda serves both reading and
  // showing. Left empty, the exchange does nothing. The tests' lambdas capture their variables by
  // reference, so a change between two calls takes effect at the next one.
  std::function<void(platform::DataExchange&)> exchange;

 protected:
  void CreateControls(platform::DialogBuilder& b) override {
    b.Edit(1000, 10, 10, 100, 12);
    platform::ComboBox* combo = b.Combo(1001, 10, 30, 100, 60, 0x0003 /* CBS_DROPDOWNLIST */);
    for (const std::string& item : items_) combo->AddString(item);
  }
  // The base class calls this from UpdateData. Handing the exchange to a function object lets a
  // test pick the helper under test without a dialog class for each helper.
  void DoDataExchange(platform::DataExchange& dx) override {
    if (exchange) exchange(dx);
  }

 private:
  std::vector<std::string> items_;
};

// The application object is made once, before the first test of the suite, because Qt allows no
// widget to exist without one.
class Controls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }
};

// ---- the data-exchange helpers

struct DdxCase {
  const char* what;
  // "hex", "byte", "rate", "combo", "combo-none", "minmaxhex"
  std::string kind;
  std::string typed;      // the edit's text, or the combo's selection as a number ("-1": none)
  // Also passed to DDX_RequiredCBIndex as the number of entries. With 0 a missing selection is
  // accepted, since there is nothing the user could have chosen.
  int comboEntries;       // entries of the combo
  bool ok;                // the exchange passes
  std::string message;    // the message shown ("" none)
  // The hex, byte and rate members start at 7, so a 7 here means that the helper refused the text
  // before storing anything. Combo rows compare the index cast to uint32_t, so "no selection"
  // reads as static_cast<uint32_t>(-1).
  uint32_t value;         // the member afterwards
  std::string fieldAfter; // the edit's text afterwards ("" : unchanged)
};

TEST_F(Controls, DataExchangeHelpersReadAndRefuseAsTheFrameworkDoes) {
  const std::string illegal = "You entered an illegal hex number !";
  // The digit limit counts significant digits: "0012345678" has ten characters but eight digits
  // after the zeros and passes, while "0000123456789" has nine and is refused. A rate of 100 is
  // rounded down to 12 * 8 = 96 and still fails, so that the user sees the corrected number before
  // confirming it. A rate of 2000 is 250 * 8, so it passes the divisibility check and is stopped
  // by the range alone.
  const DdxCase cases[] = {
      {"hex with blanks around", "hex", "  1a2B  ", 0, true, "", 0x1A2B, ""},
      {"hex with a prefix", "hex", "0x12", 0, false, illegal, 7, ""},
      {"hex with a letter beyond F", "hex", "12G", 0, false, illegal, 7, ""},
      {"hex with an inner blank", "hex", "1 2", 0, false, illegal, 7, ""},
      {"empty hex field", "hex", "", 0, true, "", 0, ""},
      {"eight digits", "hex", "FFFFFFFF", 0, true, "", 0xFFFFFFFF, ""},
      {"leading zeros do not count", "hex", "0000123456789", 0, false, illegal, 7, ""},
      {"zeros before eight digits", "hex", "0012345678", 0, true, "", 0x12345678, ""},
      {"nine significant digits", "hex", "123456789", 0, false, illegal, 7, ""},
      {"byte keeps the low byte", "byte", "1FF", 0, true, "", 0xFF, ""},
      {"byte refused", "byte", "g", 0, false, illegal, 7, ""},
      {"rate rounded down", "rate", "100", 0, false, "The value entered must be divisible by 8 !", 96, "96"},
      {"rate divisible by 8", "rate", "96", 0, true, "", 96, "96"},
      {"rate beyond its maximum", "rate", "2000", 0, false, "Please enter an integer between 8 and 1024.", 2000, "2000"},
      {"rate that is no number", "rate", "abc", 0, false, "Please enter a positive integer.", 7, "abc"},
      {"empty combo without selection", "combo", "-1", 0, true, "", static_cast<uint32_t>(-1), ""},
      {"combo without selection", "combo", "-1", 2, false, "You have to select a MPEG Codec !\n", static_cast<uint32_t>(-1), ""},
      {"combo without selection, none allowed", "combo-none", "-1", 2, true, "", static_cast<uint32_t>(-1), ""},
      {"combo with selection", "combo", "1", 2, true, "", 1, ""},
      {"stream id beyond the range", "minmaxhex", "1000", 0, false, "Please enter a valid stream id between 0 and 0xfff.",
       0x1000, ""},
      {"stream id at the range's end", "minmaxhex", "fff", 0, true, "", 0xFFF, ""},
  };
  for (const DdxCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new service for each row keeps its record of message boxes separate, so the count checked
    // below belongs to this row only.
    platform::ScriptedMessageService boxes;
    std::vector<std::string> items;
    for (int i = 0; i < c.comboEntries; ++i) items.push_back("Codec " + std::to_string(i));
    ExchangeDialog dialog(items);
    // These start values appear in no successful row of their kind, which lets the comparison at
    // the end tell "not touched" from "stored". The index starts at -5 because -1 is a real result
    // for a combo.
    uint32_t hex = 7;
    uint8_t byte = 7;
    unsigned rate = 7;
    int index = -5;
    dialog.exchange = [&](platform::DataExchange& dx) {
      if (c.kind == "hex") DDX_Hex(dx, 1000, hex);
      if (c.kind == "byte") DDX_HexByte(dx, 1000, byte);
      if (c.kind == "rate") DDX_RateMultipleOf8(dx, 1000, rate, 8, 1024);
      if (c.kind == "combo") DDX_RequiredCBIndex(dx, 1001, index, c.comboEntries, false);
      if (c.kind == "combo-none") DDX_RequiredCBIndex(dx, 1001, index, c.comboEntries, true);
      // The order matters: DDX_Hex stores the number, then DDV_MinMaxHex checks the stored member.
      // That is why the row with "1000" leaves 0x1000 in the member although the exchange fails.
      // The upper bound belongs to the range, so "fff" passes.
      if (c.kind == "minmaxhex") {
        DDX_Hex(dx, 1000, hex);
        DDV_MinMaxHex(dx, 7032, hex, 0, 0xfff);
      }
    };
    dialog.Create();
    // A search that may match only at position 0 is a prefix test, so it covers both "combo" and
    // "combo-none". For "-1" nothing is chosen and the combo stays as it was created, without a
    // selection.
    if (c.kind.rfind("combo", 0) == 0) {
      if (c.typed != "-1") {
        ASSERT_TRUE(driver::Choose(&dialog, 1001, std::stoi(c.typed)));
      }
    } else {
      ASSERT_TRUE(driver::Type(&dialog, 1000, c.typed));
    }
    // True is the direction from the controls to the members. The result is false as soon as a
    // helper refuses its field.
    const bool ok = dialog.UpdateData(true);
    EXPECT_EQ(ok, c.ok);
    const std::vector<std::string> shown = boxes.Texts();
    if (c.message.empty()) {
      EXPECT_TRUE(shown.empty());
    } else {
      // This has to stop the test on a wrong count, because the next lines index the first entry.
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], c.message);
      EXPECT_EQ(boxes.Shown()[0].type & platform::MB_ICONMASK, platform::MB_ICONEXCLAMATION);
    }
    uint32_t value = 0;
    if (c.kind == "hex" || c.kind == "minmaxhex") value = hex;
    if (c.kind == "byte") value = byte;
    if (c.kind == "rate") value = rate;
    if (c.kind.rfind("combo", 0) == 0) value = static_cast<uint32_t>(index);
    EXPECT_EQ(value, c.value);
    // An empty fieldAfter skips the comparison, so those rows make no statement about the text
    // left in the edit. The rate rows do, because the helper writes the rounded value back into
    // the field.
    if (!c.fieldAfter.empty()) {
      EXPECT_EQ(driver::Text(&dialog, 1000), c.fieldAfter);
    }
    dialog.EndDialog(platform::IDCANCEL);
  }
}

// The opposite direction, from the members to the edit. One dialog serves the three helpers: the
// lambda looks at `which` on each call, so changing it redirects the next UpdateData(false). Hex
// values appear in capitals without prefix or leading zeros, so the byte 0x0A becomes "A" and not
// "0A".
TEST_F(Controls, DataExchangeHelpersShowTheirValues) {
  ExchangeDialog dialog({});
  uint32_t hex = 0xABCD12;
  uint8_t byte = 0x0A;
  unsigned rate = 192;
  std::string which = "hex";
  dialog.exchange = [&](platform::DataExchange& dx) {
    if (which == "hex") DDX_Hex(dx, 1000, hex);
    if (which == "byte") DDX_HexByte(dx, 1000, byte);
    if (which == "rate") DDX_RateMultipleOf8(dx, 1000, rate, 8, 1024);
  };
  dialog.Create();
  dialog.UpdateData(false);
  EXPECT_EQ(driver::Text(&dialog, 1000), "ABCD12");
  which = "byte";
  dialog.UpdateData(false);
  EXPECT_EQ(driver::Text(&dialog, 1000), "A");
  which = "rate";
  dialog.UpdateData(false);
  EXPECT_EQ(driver::Text(&dialog, 1000), "192");
  dialog.EndDialog(platform::IDCANCEL);
}

// ---- CEditEx

class DigitsOnly final : public CCharFilter {
 public:
  // The filter judges one character code at a time and does not see the text already in the edit.
  // It therefore cannot remove what was typed before it was set.
  bool IsAllowed(unsigned c) override { return c >= '0' && c <= '9'; }
};

TEST_F(Controls, EditExKeepsItsColoursFontAndFilter) {
  CEditEx edit;
  const QColor window = edit.GetBkColor();
  // Each setter returns the colour that was in force before the call. The first call gives back
  // the default and the second gives back red, which shows that the first one was stored.
  EXPECT_EQ(edit.SetBkColor(Qt::red), window);
  EXPECT_EQ(edit.SetBkColor(Qt::red), QColor(Qt::red));
  EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::red));
  const QColor text = edit.GetTextColor();
  EXPECT_EQ(edit.SetTextColor(Qt::white), text);
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::white));

  edit.SetFont(nullptr);  // nothing
  EXPECT_EQ(edit.GetLogFont(), nullptr);
  // A negative height in a Windows font description means the height of the characters, so -8
  // becomes a pixel size of 8. Weight 700 is the usual value for bold.
  edit.SetFont(-8, 700, 0, "MS Sans Serif");
  ASSERT_NE(edit.GetLogFont(), nullptr);
  EXPECT_EQ(edit.font().pixelSize(), 8);
  EXPECT_TRUE(edit.font().bold());

  // A copy takes over both colours and the font description. The assertion on GetLogFont guards
  // the access to its weight on the next line.
  CEditEx copy;
  copy.CopyFrom(edit);
  EXPECT_EQ(copy.GetBkColor(), QColor(Qt::red));
  EXPECT_EQ(copy.GetTextColor(), QColor(Qt::white));
  ASSERT_NE(copy.GetLogFont(), nullptr);
  EXPECT_EQ(copy.GetLogFont()->weight, 700);
  copy.CopyFrom(copy);  // nothing

  // without a filter every character goes in; a refused one beeps and is swallowed
  edit.show();
  QTest::keyClicks(&edit, "a1");
  EXPECT_EQ(FromQString(edit.text()), "a1");
  // The edit takes ownership of the filter. It applies to later keys only: the "a" typed earlier
  // stays, "x" is swallowed with one beep and "2" is added, which gives "a12".
  edit.SetFilter(std::make_unique<DigitsOnly>());
  QTest::keyClicks(&edit, "x2");
  EXPECT_EQ(FromQString(edit.text()), "a12");
  EXPECT_EQ(edit.BeepCount(), 1);
}

// ---- CLedStatic and CFontStatic

TEST_F(Controls, LedStaticChangesStatesOnlyWhenItShould) {
  // Time moves only through Advance, so the blinking can be checked to the millisecond without
  // waiting. The timeline is installed before the LED exists, so that the LED's timer runs on it.
  platform::ManualClock clock;
  TimerTimeline timeline(&clock);
  timeline.Install();
  const QPixmap grey = LoadProgramBitmap(IDB_LED_GREY), red = LoadProgramBitmap(IDB_LED_RED),
                mask = LoadProgramBitmap(IDB_LED_MASK);
  QWidget parent;
  CLedStatic led(&parent);
  // The LED reports three states here, so 0 to 2 are in range and 3 is the first number that
  // SetState and SetBlinkStates ignore.
  ASSERT_TRUE(led.Attach(1345, &grey, &red, nullptr, &mask, nullptr));
  EXPECT_EQ(led.StateCount(), 3);
  EXPECT_EQ(led.BitmapSize(), grey.size());

  // InvalidateCount tells how often a repaint was asked for. Setting the state already shown must
  // not add to it, while the real change to state 1 below counts exactly once.
  led.SetState(0);  // the state it shows
  EXPECT_EQ(led.InvalidateCount(), 0);
  led.SetState(3);  // beyond the states
  EXPECT_EQ(led.GetState(), 0);
  led.SetState(1);
  EXPECT_EQ(led.GetState(), 1);
  EXPECT_EQ(led.InvalidateCount(), 1);

  led.SetBlinkStates(0, 3);  // ignored
  EXPECT_EQ(led.BlinkStateB(), 0);
  led.SetBlinkStates(0, 1);
  led.StopBlink(0);  // not blinking: shows state 0
  EXPECT_EQ(led.GetState(), 0);
  // The blink period is 500 ms: nothing changes at 499, state 1 shows at 500 and state 0 again at
  // 1000.
  led.StartBlink();
  led.StartBlink();  // keeps the first timer
  timeline.Advance(499);
  EXPECT_EQ(led.GetState(), 0);
  timeline.Advance(1);
  EXPECT_EQ(led.GetState(), 1);
  timeline.Advance(500);
  EXPECT_EQ(led.GetState(), 0);
  // StopBlink ends the timer and shows the state it is given, here 1 although the LED stood at 0.
  // Another 2000 ms would hold four more blinks, so an unchanged state proves that the timer is
  // gone.
  led.StopBlink(1);
  EXPECT_FALSE(led.IsBlinking());
  timeline.Advance(2000);
  EXPECT_EQ(led.GetState(), 1);

  // drawn through the mask: red inside the bar, the background outside
  led.resize(led.BitmapSize());
  // The LED has the size of its bitmap at this point, so the pixel positions below are positions
  // in the bitmap. The red check uses limits instead of one exact colour, which leaves room for
  // shading in the picture.
  const QImage image = led.Render();
  EXPECT_EQ(QColor(image.pixel(12, 8)).red() > 150 && QColor(image.pixel(12, 8)).green() < 80, true);
  EXPECT_EQ(QColor(image.pixel(0, 0)), parent.palette().color(QPalette::Window));
}

// Attach looks up the static with the given id, takes over its place and id, and hides it. The
// label stays a child of the dialog, so the lookup by id must return the LED and not the hidden
// placeholder.
TEST_F(Controls, LedStaticTakesThePlaceOfTheTemplatesStatic) {
  QWidget dialog;
  auto* placeholder = new QLabel(&dialog);
  placeholder->setGeometry(10, 20, 30, 12);
  platform::SetControlId(placeholder, 1346);
  const QPixmap grey = LoadProgramBitmap(IDB_LED_GREY);
  auto* led = new CLedStatic;
  led->Attach(1346, &grey, nullptr, nullptr, nullptr, &dialog);
  EXPECT_EQ(platform::FindControl(&dialog, 1346), led);
  EXPECT_EQ(led->geometry(), QRect(10, 20, 30, 12));
  EXPECT_TRUE(placeholder->isHidden());
}

TEST_F(Controls, FontStaticKeepsItsFontAndEmptiness) {
  CFontStatic text;
  EXPECT_TRUE(text.IsTextEmpty());
  text.SetText("NEWS");
  EXPECT_FALSE(text.IsTextEmpty());
  text.SetText("");
  EXPECT_TRUE(text.IsTextEmpty());
  text.SetFontName("Arial");
  text.SetFontSize(36);
  text.SetFontBold(true);
  // The height is kept with the negative sign of a Windows font description, while the Qt font
  // gets the positive pixel size. Switching bold off returns to weight 400, the normal one.
  EXPECT_EQ(text.FontHeight(), -36);
  EXPECT_EQ(text.FontWeight(), 700);
  EXPECT_EQ(text.font().pixelSize(), 36);
  EXPECT_TRUE(text.font().bold());
  text.SetFontBold(false);
  EXPECT_EQ(text.FontWeight(), 400);
}

// ---- CGroupCheckBox

// A dialog with a group box 1100, an edit 1101 inside it, a picture 1102 that covers the
// whole group box, an edit 1103 outside and the check box 1104.
class GroupDialog : public platform::Dialog {
 public:
  // The handler notes the check state at the moment the command arrives. It reads `check` when it
  // runs and not when it is mapped, so mapping it before the control exists is fine.
  GroupDialog() : Dialog({4712, "Group", 200, 120}) {
    MapCommand(1104, [this] { clicks.push_back(check->GetCheck()); });
  }
  // Null until CreateControls has run, so tests may use it only after Create.
  CGroupCheckBox* check = nullptr;
  std::vector<int> clicks;

 protected:
  void CreateControls(platform::DialogBuilder& b) override {
    // The positions decide what belongs to the group. The group box spans 10 to 130 across and 10
    // to 70 down, and edit 1101 lies within it. Edit 1103 starts at 140, and picture 1102 spans 4
    // to 154, so it surrounds the box without being inside. Moving any of them can change the
    // expected results below.
    b.Text("", 4, 4, 150, 90, platform::SS_LEFT, 1102);
    b.GroupBox("Settings", 10, 10, 120, 60, 1100);
    b.Edit(1101, 20, 30, 60, 12);
    b.Edit(1103, 140, 30, 50, 12);
    check = b.Control(new CGroupCheckBox, 1104, 10, 100, 60, 10);
    check->setText("Use settings");
  }
};

TEST_F(Controls, GroupCheckBoxSwitchesTheControlsOfItsGroup) {
  struct Case {
    const char* what;
    bool showHide;
    bool list;  // a control list {1103}
    int state;
    bool editInsideEnabled, editInsideVisible, outsideEnabled, coveringEnabled;
  } cases[] = {
      {"unchecked, without list", false, false, 0, false, true, true, true},
      {"checked, without list", false, false, 1, true, true, true, true},
      {"unchecked, show-hide", true, false, 0, false, false, true, true},
      {"checked, show-hide", true, false, 1, true, true, true, true},
      {"unchecked, list", false, true, 0, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GroupDialog dialog;
    dialog.Create();
    if (c.list) {  // the list replaces the controls inside the group box
      const int ids[] = {1103};
      dialog.check->SetControlList(1, ids, c.showHide, false);
    }
    // Attaching comes after the control list and before SetCheck, because SetCheck is what applies
    // the state to the attached controls. With the list {1103} and state 0, edit 1103 is disabled
    // while 1101 inside the box stays enabled.
    dialog.check->AttachToGroupBoxById(1100, c.showHide, false);
    dialog.check->SetCheck(c.state);
    QWidget* inside = dialog.GetDlgItem(1101);
    EXPECT_EQ(inside->isEnabled(), c.editInsideEnabled);
    // isHidden reports the control's own flag, independent of whether its parents are on the
    // screen.
    EXPECT_EQ(!inside->isHidden(), c.editInsideVisible);
    EXPECT_EQ(dialog.GetDlgItem(1103)->isEnabled(), c.outsideEnabled);
    EXPECT_EQ(dialog.GetDlgItem(1102)->isEnabled(), c.coveringEnabled);
    auto* group = platform::FindControlAs<QGroupBox>(&dialog, 1100);
    // the caption's place is the check box's: 10 to the right of the group's left edge
    EXPECT_TRUE(group->title().isEmpty());
    EXPECT_EQ(dialog.check->pos(), QPoint(group->x() + 10, group->y()));
    // The frame itself disappears only in show-hide mode while unchecked. In the other mode it
    // stays visible, even when the controls inside are disabled.
    EXPECT_EQ(group->isHidden(), c.showHide && c.state == 0);
    dialog.EndDialog(platform::IDCANCEL);
  }
}

// The box flips and switches its group before the dialog's handler runs, so the first click from
// state 1 records 0. The single entry also shows that SetCheck from code sends no command.
TEST_F(Controls, GroupCheckBoxClickAppliesThenReachesTheDialog) {
  GroupDialog dialog;
  dialog.Create();
  dialog.check->AttachToGroupBoxById(1100, false, false);
  dialog.check->SetCheck(1);
  ASSERT_TRUE(driver::Click(&dialog, 1104));
  EXPECT_EQ(dialog.clicks, std::vector<int>{0});
  EXPECT_FALSE(dialog.GetDlgItem(1101)->isEnabled());
  ASSERT_TRUE(driver::Click(&dialog, 1104));
  EXPECT_EQ(dialog.clicks, (std::vector<int>{0, 1}));
  EXPECT_TRUE(dialog.GetDlgItem(1101)->isEnabled());
  dialog.EndDialog(platform::IDCANCEL);
}

// With the check box hidden there is nothing to put in the caption's place, so the title stays and
// the group box itself follows the state. It is disabled in both rounds, and the last argument of
// AttachToGroupBoxById decides whether it is hidden as well.
TEST_F(Controls, HiddenGroupCheckBoxSwitchesTheGroupBoxItself) {
  for (bool groupFlag : {false, true}) {
    SCOPED_TRACE(groupFlag ? "with the group-box flag" : "without it");
    GroupDialog dialog;
    dialog.Create();
    dialog.check->hide();
    dialog.check->AttachToGroupBoxById(1100, false, groupFlag);
    dialog.check->SetCheck(0);
    auto* group = platform::FindControlAs<QGroupBox>(&dialog, 1100);
    EXPECT_EQ(group->title(), QString("Settings"));  // a hidden check box leaves the caption
    EXPECT_FALSE(group->isEnabled());
    EXPECT_EQ(group->isHidden(), groupFlag);
    dialog.EndDialog(platform::IDCANCEL);
  }
}

// ---- CDisabledTabCtrl and CListHeaderCtrl in a dialog that records what reaches it

class RecordingHost : public QWidget, public platform::DialogHost {
 public:
  RecordingHost() : DialogHost({4713, "", 300, 100}) { resize(600, 200); }
  QWidget* DialogWidget() override { return this; }
  struct Command {
    int id, code, selection;
    bool operator==(const Command&) const = default;
  };
  std::vector<Command> commands;
  // Read at the moment a command arrives, so a selection that lasts only until the next round of
  // events is still recorded. Without this function the record holds -1.
  std::function<int()> selection;

 protected:
  void CreateControls(platform::DialogBuilder&) override {}
  bool OnCommand(int id, int code) override {
    commands.push_back({id, code, selection ? selection() : -1});
    return true;
  }
};

TEST_F(Controls, DisabledTabSnapsBackAndTheDialogStillHearsOfIt) {
  RecordingHost host;
  auto* tabs = new CDisabledTabCtrl(&host);
  platform::SetControlId(tabs, 1417);
  tabs->SetMinTabWidth(130);
  for (const char* t : {"CURRENT Config", "NEXT Config", "WORK Config"}) tabs->addTab(t);
  tabs->setGeometry(0, 0, 500, 30);
  host.show();
  tabs->EnableTab(1, false);
  EXPECT_FALSE(tabs->IsTabEnabled(1));
  EXPECT_TRUE(tabs->IsTabEnabled(2));
  EXPECT_GE(tabs->tabRect(0).width(), 130);
  host.selection = [tabs] { return tabs->currentIndex(); };

  // The single command recorded after this click also shows that adding the tabs, which makes the
  // first one current, told the dialog nothing.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  // shown for a moment, the dialog hears of the change, then the selection snaps back
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0], (RecordingHost::Command{1417, TCN_SELCHANGE, 1}));
  EXPECT_EQ(tabs->PreviousSelection(), 0);
  // The snap back is checked after the pending events have run. A check right after the click
  // could still find the disabled tab selected.
  QApplication::processEvents();
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(tabs->SnapBacks(), 1);
  EXPECT_EQ(host.commands.size(), 1u);  // the snap back tells nobody

  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
  QApplication::processEvents();
  EXPECT_EQ(tabs->currentIndex(), 2);
  EXPECT_EQ(tabs->SnapBacks(), 1);
  EXPECT_EQ(host.commands.size(), 2u);
  EXPECT_TRUE(tabs->grab().save(QString::fromStdString(PictureFile("mainprogram_disabled_tabs.png").string()), "PNG"));
}

TEST_F(Controls, ListHeadersBlockResizingAndTurnClicksIntoCommands) {
  RecordingHost host;
  auto* streams = new CListHeaderCtrl(999, &host);
  auto* figs = new CListHeaderCtrl(998, &host);
  auto* schedule = new CListHeaderCtrl(1010, &host);
  auto* other = new CListHeaderCtrl(500, &host);
  int y = 0;
  for (CListHeaderCtrl* h : {streams, figs, schedule, other}) {
    // Five columns of 60 fill the width of 300 exactly, so the last column, from 240 to 300, can
    // be clicked without scrolling.
    for (int i = 0; i < 5; ++i) h->InsertItem(i, "Col " + std::to_string(i), 60);
    h->setGeometry(0, y, 300, 24);
    y += 30;
  }
  host.show();
  QApplication::processEvents();
  // Half a column width from the left edge is the middle of the column, well away from the borders
  // where a press would start resizing.
  auto click = [](CListHeaderCtrl* h, int section, Qt::MouseButton button) {
    const QPoint at(h->sectionViewportPosition(section) + 30, 10);
    QTest::mouseClick(h->viewport(), button, {}, at);
  };
  click(streams, 2, Qt::LeftButton);
  click(streams, 0, Qt::LeftButton);
  click(streams, 4, Qt::LeftButton);   // beyond column 3: taken without a command
  click(streams, 1, Qt::RightButton);  // another button: the same
  click(schedule, 3, Qt::LeftButton);
  click(figs, 1, Qt::LeftButton);      // 998 makes no commands
  std::vector<int> ids;
  for (const RecordingHost::Command& c : host.commands) ids.push_back(c.id);
  // For header 999 the command is 1034 plus the column, so column 2 gives 1036 and column 0 gives
  // 1034. Column 3 of header 1010 gives 33126. The order is that of the clicks.
  EXPECT_EQ(ids, (std::vector<int>{1036, 1034, 33126}));

  // dragging a column border of 998 (and of 999) does nothing; another header resizes
  for (CListHeaderCtrl* h : {figs, streams, other}) {
    QWidget* vp = h->viewport();
    // One pixel left of column 1 is still on the border between columns 0 and 1, where a header
    // takes hold of column 0.
    const QPoint border(h->sectionViewportPosition(1) - 1, 10);
    QTest::mousePress(vp, Qt::LeftButton, {}, border);
    // The event is built by hand so that it reports the left button as held. A header drags a
    // border only while it sees the button down.
    QMouseEvent move(QEvent::MouseMove, QPointF(border + QPoint(40, 0)), vp->mapToGlobal(QPointF(border + QPoint(40, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, border + QPoint(40, 0));
  }
  EXPECT_EQ(figs->ItemWidth(0), 60);
  EXPECT_EQ(streams->ItemWidth(0), 60);
  EXPECT_GT(other->ItemWidth(0), 60);
  EXPECT_EQ(ids.size(), 3u);
}

// ---- the timeline of the window timers

TEST_F(Controls, TimerTimelineRunsTicksInTheOrderOfTheirTimes) {
  // The two start values are separate: ticks count from 0, while the wall clock starts at 1000000
  // ms. Advancing by 1000 moves both, hence 1001000 at the end.
  platform::ManualClock clock(0, 1000000);
  TimerTimeline timeline(&clock);
  // Both hosts use timer id 1 below. Ids count per host, so neither replaces the timer of the
  // other.
  std::unique_ptr<ITimerHost> a = timeline.MakeHost();
  std::unique_ptr<ITimerHost> b = timeline.MakeHost();
  std::vector<std::string> ticks;
  a->SetTimer(1, 300, [&] { ticks.push_back("a1@" + std::to_string(timeline.Now())); });
  b->SetTimer(1, 200, [&] { ticks.push_back("b1@" + std::to_string(timeline.Now())); });
  a->SetTimer(2, 1000, [&] {
    ticks.push_back("a2@" + std::to_string(timeline.Now()));
    a->KillTimer(2);  // a one-shot timer kills itself
  });
  timeline.Advance(1000);
  // Advance includes ticks due exactly at its end, here those at 1000. Where two are due together,
  // at 600 and at 1000, the tick of host a comes before that of host b.
  EXPECT_EQ(ticks, (std::vector<std::string>{"b1@200", "a1@300", "b1@400", "a1@600", "b1@600", "b1@800", "a1@900",
                                             "a2@1000", "b1@1000"}));
  EXPECT_EQ(clock.UnixTimeMs(), 1001000);
  EXPECT_FALSE(a->IsRunning(2));
  EXPECT_EQ(a->Period(1), std::optional<uint32_t>(300));
  // setting a running timer again starts it from now
  ticks.clear();
  // At 1100 the next tick of a1 would be due at 1200. Setting the timer again moves it to 1100 +
  // 300 = 1400, and the following one at 1700 lies beyond the end at 1500. Timer b1 would have
  // ticked at 1200 and 1400, so its absence shows that it went with its host.
  timeline.Advance(100);
  a->SetTimer(1, 300, [&] { ticks.push_back("a1@" + std::to_string(timeline.Now())); });
  b.reset();  // a window that goes takes its timers along
  timeline.Advance(400);
  EXPECT_EQ(ticks, std::vector<std::string>{"a1@1400"});
}

}  // namespace
}  // namespace vyd::mainprogram::testing
