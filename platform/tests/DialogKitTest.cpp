// The dialog kit on the offscreen platform: data exchange with the framework's checks,
// the combo box, dialogs, and property sheets in normal and wizard mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ListBox.h"

namespace vyd::platform {
namespace {

// sendEvent delivers the key before it returns, so callers can check the outcome at once. It does
// not take ownership, which is why the event can live on the stack.
void PressEscape(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
}

class DialogKit : public ::testing::Test {
 protected:
  // Widgets need a QApplication, and a process may have only one. The sheet fixture inherits this
  // set-up, so it runs once for each suite and the second run must find the existing instance.
  // QApplication keeps a reference to argc and uses argv later, hence the statics.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "platform_ui_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  }
  ScriptedMessageService boxes_;
};

TEST_F(DialogKit, NumbersAreReadAsTheFrameworkReadsThem) {
  // Numbers out of range are clamped, not refused: 4294967295 fits an unsigned as it stands but
  // reads as INT_MAX for an int. A minus sign makes the unsigned reading fail instead of clamping
  // to 0.
  struct Case {
    const char* text;
    bool intOk;
    int intValue;
    bool uintOk;
    unsigned uintValue;
  } cases[] = {
      {"12", true, 12, true, 12},
      {"  12\t", true, 12, true, 12},
      {"+7", true, 7, true, 7},
      {"-7", true, -7, false, 0},
      {"007", true, 7, true, 7},
      {"", false, 0, false, 0},
      {"  ", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {"1a", false, 0, false, 0},
      {"1 2", false, 0, false, 0},
      {"0x10", false, 0, false, 0},
      {"99999999999", true, INT_MAX, true, UINT_MAX},
      {"-99999999999", true, INT_MIN, false, 0},
      {"4294967295", true, INT_MAX, true, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects -1 or 1 as a successful result, so a parser that reports success without
    // storing a value is caught.
    int i = -1;
    unsigned u = 1;
    EXPECT_EQ(ParseDialogInt(c.text, i), c.intOk);
    if (c.intOk) {
      EXPECT_EQ(i, c.intValue);
    }
    EXPECT_EQ(ParseDialogUInt(c.text, u), c.uintOk);
    if (c.uintOk) {
      EXPECT_EQ(u, c.uintValue);
    }
  }
}

// A dialog with one control of every kind the exchange knows.
class ExchangeDialog : public Dialog {
 public:
  ExchangeDialog() : Dialog({300, "Exchange", 200, 150}) {
    // The counters tell changes made by the user from those the exchange makes while it fills the
    // controls.
    MapNotify(1000, EN_CHANGE, [this] { ++changes; });
    MapNotify(1004, CBN_SELCHANGE, [this] { ++selChanges; });
    // 7 is neither IDOK nor IDCANCEL, so this result can only come from this handler.
    MapCommand(1010, [this] { EndDialog(7); });
  }
  // The starting values pass every check below: 5 lies in -5..50, 3 in 1..10, and "abc" has no
  // more than 5 characters. A test can therefore spoil one field and know which check fails.
  int number = 5;
  unsigned positive = 3;
  std::string name = "abc";
  int check = 1;
  int index = 1;
  std::string listText = "be";
  std::string editText = "free text";
  int changes = 0;
  int selChanges = 0;
  // Null until the first exchange, when DDX_Control fills it in.
  ComboBox* list = nullptr;

 protected:
  void CreateControls(DialogBuilder& b) override {
    b.Edit(1000, 7, 7, 50, 12);
    b.Edit(1001, 7, 23, 50, 12);
    b.Edit(1002, 7, 39, 50, 12);
    b.CheckBox(1003, "Check", 7, 55, 50, 10);
    b.Combo(1004, 7, 70, 80, 60, CBS_DROPDOWNLIST, {"one", "two", "three"});
    // Sorting ignores case and gives Alpha, beta, Gamma, so indexes refer to that order and not to
    // the order written here.
    b.Combo(1005, 7, 88, 80, 60, CBS_DROPDOWNLIST | CBS_SORT, {"Gamma", "beta", "Alpha"});
    b.Combo(1006, 7, 106, 80, 60, CBS_DROPDOWN, {"first", "second"});
    b.PushButton(1010, "Other", 100, 130, 40, 14);
    b.PushButton(IDOK, "OK", 145, 130, 50, 14, true);
  }
  // One routine serves both directions: UpdateData(false) shows the members, UpdateData(true)
  // reads them. Each DDV call must directly follow the DDX call of its field, since a failed check
  // puts the focus on the field just exchanged. A failure ends the exchange, so members further
  // down keep their old values while those above have already been stored.
  void DoDataExchange(DataExchange& dx) override {
    DDX_Control(dx, 1005, list);
    DDX_Text(dx, 1000, number);
    DDV_MinMaxInt(dx, number, -5, 50);
    DDX_Text(dx, 1001, positive);
    DDV_MinMaxUInt(dx, positive, 1, 10);
    DDX_Text(dx, 1002, name);
    DDV_MaxChars(dx, name, 5);
    DDX_Check(dx, 1003, check);
    DDX_CBIndex(dx, 1004, index);
    // Selects by the beginning of an entry, so "be" finds "beta"; the exact variant below needs
    // the whole text, though not its case.
    DDX_CBString(dx, 1005, listText);
    DDX_CBStringExact(dx, 1006, editText);
  }
};

TEST_F(DialogKit, DataExchangeShowsTheMembersAndReadsThemBack) {
  ExchangeDialog dlg;
  dlg.Create();
  ASSERT_TRUE(dlg.IsRunning());
  EXPECT_EQ(driver::Text(&dlg, 1000), "5");
  EXPECT_EQ(driver::Text(&dlg, 1001), "3");
  EXPECT_EQ(driver::Text(&dlg, 1002), "abc");
  EXPECT_EQ(FindControlAs<QLineEdit>(&dlg, 1002)->maxLength(), 5);  // limited when shown
  EXPECT_TRUE(FindControlAs<QCheckBox>(&dlg, 1003)->isChecked());
  EXPECT_EQ(driver::Text(&dlg, 1004), "two");
  EXPECT_EQ(driver::Entries(&dlg, 1005), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
  EXPECT_EQ(driver::Text(&dlg, 1005), "beta");  // "be" begins it
  EXPECT_EQ(driver::Text(&dlg, 1006), "free text");  // no such entry: the edit field shows it
  EXPECT_NE(dlg.list, nullptr);
  EXPECT_EQ(dlg.changes, 0);  // not while the exchange runs
  EXPECT_TRUE(boxes_.Texts().empty());

  // The values typed here sit on the limits: -5 is the lowest number allowed, 10 the highest
  // positive one, and "hello" has exactly 5 characters. All must be accepted.
  ASSERT_TRUE(driver::Type(&dlg, 1000, "-5"));
  EXPECT_EQ(dlg.changes, 1);
  ASSERT_TRUE(driver::Type(&dlg, 1001, "10"));
  ASSERT_TRUE(driver::Type(&dlg, 1002, "hello"));
  ASSERT_TRUE(driver::Click(&dlg, 1003));
  ASSERT_TRUE(driver::Choose(&dlg, 1004, 2));
  EXPECT_EQ(dlg.selChanges, 1);
  ASSERT_TRUE(driver::Choose(&dlg, 1005, 2));
  // This text matches no entry, so it can only come back from the edit field and not from the
  // list.
  FindControlAs<ComboBox>(&dlg, 1006)->SetWindowText("typed");
  ASSERT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.number, -5);
  EXPECT_EQ(dlg.positive, 10u);
  EXPECT_EQ(dlg.name, "hello");
  EXPECT_EQ(dlg.check, 0);
  EXPECT_EQ(dlg.index, 2);
  EXPECT_EQ(dlg.listText, "Gamma");
  EXPECT_EQ(dlg.editText, "typed");

  // showing an index beyond the list clears the selection, which reads back as -1; an
  // exact text selects its entry
  dlg.index = 9;
  dlg.check = 5;  // beyond the check states: unchecked
  dlg.editText = "SECOND";
  ASSERT_TRUE(dlg.UpdateData(false));
  EXPECT_EQ(driver::Text(&dlg, 1004), "");
  EXPECT_FALSE(FindControlAs<QCheckBox>(&dlg, 1003)->isChecked());
  // "SECOND" matches the entry "second" at index 1, because the exact search ignores case.
  EXPECT_EQ(FindControlAs<ComboBox>(&dlg, 1006)->GetCurSel(), 1);
  ASSERT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.index, -1);
  EXPECT_EQ(dlg.check, 0);
}

TEST_F(DialogKit, AFailedCheckShowsTheFrameworksMessageAndKeepsTheFocusOnTheField) {
  // 51, -6 and 0 each lie one step outside their range. "-1" already fails as an unsigned number,
  // before any range is looked at, and so gets the other message.
  struct Case {
    int id;
    const char* typed;
    const char* message;
  } cases[] = {
      {1000, "51", "Please enter an integer between -5 and 50."},
      {1000, "-6", "Please enter an integer between -5 and 50."},
      {1000, "x", "Please enter an integer."},
      {1001, "0", "Please enter an integer between 1 and 10."},
      {1001, "-1", "Please enter a positive integer."},
      {1001, "", "Please enter a positive integer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case gets a new dialog because a failed read may already have stored the bad value in
    // its member.
    ExchangeDialog dlg;
    dlg.Create();
    ASSERT_TRUE(driver::Type(&dlg, c.id, c.typed));
    ASSERT_TRUE(driver::Click(&dlg, 1003));  // the focus elsewhere, and a value after the failing one
    boxes_.Clear();
    EXPECT_FALSE(dlg.UpdateData(true));
    ASSERT_EQ(boxes_.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(boxes_.Shown()[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes_.Shown()[0].caption, ApplicationTitle());
    auto* edit = FindControlAs<QLineEdit>(&dlg, c.id);
    EXPECT_EQ(dlg.focusWidget(), edit);
    // The whole text is selected, so the next key typed replaces the wrong entry.
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(dlg.check, 1);  // the exchange ended before the check box
    // OK keeps the dialog open the same way
    boxes_.Clear();
    ASSERT_TRUE(driver::Click(&dlg, IDOK));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dlg.IsRunning());
  }
  // the length check (the edit was limited when shown, so the program sets the text)
  ExchangeDialog dlg;
  dlg.Create();
  // QLineEdit cuts text set by the program to its maximum length as well. Without the higher limit
  // "toolong" would become "toolo" and pass the check.
  FindControlAs<QLineEdit>(&dlg, 1002)->setMaxLength(100);
  FindControlAs<QLineEdit>(&dlg, 1002)->setText("toolong");
  boxes_.Clear();
  EXPECT_FALSE(dlg.UpdateData(true));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Please enter no more than 5 characters."});
  EXPECT_EQ(dlg.focusWidget(), FindControl(&dlg, 1002));
  EXPECT_EQ(dlg.name, "toolong");  // read before it was checked
  EXPECT_EQ(dlg.check, 1);  // after it: not read
}

TEST_F(DialogKit, ADialogEndsWithTheIdOfItsCommand) {
  {
    ExchangeDialog dlg;
    dlg.Create();
    ASSERT_TRUE(driver::Type(&dlg, 1000, "6"));
    ASSERT_TRUE(driver::Click(&dlg, IDOK));
    EXPECT_FALSE(dlg.IsRunning());
    EXPECT_EQ(dlg.Result(), IDOK);
    EXPECT_EQ(dlg.number, 6);
  }
  {
    ExchangeDialog dlg;
    dlg.Create();
    ASSERT_TRUE(driver::Click(&dlg, 1010));
    EXPECT_EQ(dlg.Result(), 7);
  }
  // The close box and Escape both cancel: the 7 typed is dropped and the member keeps its 5.
  for (int how = 0; how < 2; ++how) {
    ExchangeDialog dlg;
    dlg.Create();
    ASSERT_TRUE(driver::Type(&dlg, 1000, "7"));
    if (how == 0)
      dlg.close();  // the close box
    else
      PressEscape(&dlg);
    EXPECT_FALSE(dlg.IsRunning());
    EXPECT_EQ(dlg.Result(), IDCANCEL);
    EXPECT_EQ(dlg.number, 5);
  }
  {
    ExchangeDialog dlg;
    // The timer fires only once an event loop runs, which is the one inside DoModal, so the
    // controls exist by the time the lambda types into them.
    QTimer::singleShot(0, &dlg, [&dlg] {
      driver::Type(&dlg, 1000, "8");
      dlg.SendCommand(IDOK);  // a command from another window
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.number, 8);
    // a second run makes the controls anew and shows the members
    QTimer::singleShot(0, &dlg, [&dlg] {
      EXPECT_EQ(driver::Text(&dlg, 1000), "8");
      // Controls left over from the first run would raise this count to 8.
      EXPECT_EQ(dlg.findChildren<QLineEdit*>().size(), 4);  // three edits and the drop-down's
      dlg.SendCommand(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

TEST_F(DialogKit, AListBoxLaysTabsOutAtItsTabStops) {
  ListBox box;
  // Dialog units depend on the font. Taking them from the box's own font keeps the expected pixels
  // right whatever font the platform supplies.
  const DialogUnits units(box.font());
  // without stops: every 32 dialog units
  std::vector<int> pixels = box.TabStopPixels();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pixels[0], units.X(32));
  EXPECT_EQ(pixels[1], units.X(64));
  box.SetTabStops({42, 230});
  EXPECT_EQ(box.TabStops(), (std::vector<int>{42, 230}));
  EXPECT_EQ(box.TabStopPixels(), (std::vector<int>{units.X(42), units.X(230)}));
  // a line is as wide as its text laid out at the stops
  box.AddString("a\tb\tc");
  const QSize line = box.itemDelegate()->sizeHint(QStyleOptionViewItem(), box.model()->index(0, 0));
  // With stops at 42 and 230 the "c" starts at the second stop, so the line has to reach beyond
  // it.
  EXPECT_GT(line.width(), units.X(230));
  box.SetHorizontalExtent(500);
  EXPECT_EQ(box.GetHorizontalExtent(), 500);
  // An empty list does not mean no stops; it brings back the default spacing of 32 units.
  box.SetTabStops({});
  EXPECT_EQ(box.TabStopPixels()[0], units.X(32));
}

TEST_F(DialogKit, TheComboBoxKeepsItsListAsTheDialogsListsDo) {
  ComboBox sorted(nullptr, CBS_DROPDOWNLIST | CBS_SORT | CBS_UPPERCASE);
  // AddString returns the place where the entry ended up. "D0 east" goes before the first entry
  // and pushes it to 1, "f0 france" lands at 2, and the second "e0 germany" takes 2 and moves
  // France to 3.
  EXPECT_EQ(sorted.AddString("e0 germany"), 0);
  EXPECT_EQ(sorted.AddString("D0 east"), 0);
  EXPECT_EQ(sorted.AddString("f0 france"), 2);
  EXPECT_EQ(sorted.AddString("e0 germany"), 2);  // after its equal
  EXPECT_EQ(sorted.GetCurSel(), CB_ERR);  // adding selects nothing
  EXPECT_EQ(sorted.GetWindowText(), "");
  EXPECT_EQ(sorted.GetLBText(1), "E0 GERMANY");
  EXPECT_EQ(sorted.GetLBText(9), "");
  // The search starts after the given index and wraps. From -1 it finds the first "E0" at 1, from
  // 1 the second at 2, and from 2 it passes France at 3 and comes round to 1.
  EXPECT_EQ(sorted.SelectString(-1, "e0"), 1);
  EXPECT_EQ(sorted.SelectString(1, "e0"), 2);
  EXPECT_EQ(sorted.SelectString(2, "E0"), 1);  // round past the end
  EXPECT_EQ(sorted.SelectString(-1, "X"), CB_ERR);
  EXPECT_EQ(sorted.GetCurSel(), 1);  // a failed search changes nothing
  EXPECT_EQ(sorted.SelectString(-1, ""), 0);  // every entry begins with nothing
  EXPECT_EQ(sorted.FindStringExact(-1, "e0"), CB_ERR);
  EXPECT_EQ(sorted.FindStringExact(-1, "f0 FRANCE"), 3);
  // The selection belongs to the entry, not to the index: "D0 EAST" was selected at 0, moves to 1
  // and stays selected.
  EXPECT_EQ(sorted.InsertString(0, "a first"), 0);  // inserting keeps the selected entry
  EXPECT_EQ(sorted.GetWindowText(), "D0 EAST");
  // An index beyond the list is an error and also clears the selection, unlike a failed search,
  // which leaves it alone.
  EXPECT_EQ(sorted.SetCurSel(7), CB_ERR);
  EXPECT_EQ(sorted.GetCurSel(), CB_ERR);
  EXPECT_EQ(sorted.InsertString(9, "beyond"), CB_ERR);
  // The data is attached to "D0 EAST" at index 1. Deleting the entry before it returns the 4
  // entries left, and the data moves to index 0 with its entry.
  sorted.SetItemData(1, 4711);
  EXPECT_EQ(sorted.GetItemData(1), 4711);
  EXPECT_EQ(sorted.DeleteString(0), 4);
  EXPECT_EQ(sorted.GetItemData(0), 4711);
  sorted.ResetContent();
  EXPECT_EQ(sorted.GetCount(), 0);

  ComboBox dropDown(nullptr, CBS_DROPDOWN | CBS_LOWERCASE);
  dropDown.AddString("ONE");
  dropDown.AddString("Two");
  EXPECT_EQ(dropDown.GetLBText(0), "one");
  EXPECT_EQ(dropDown.GetWindowText(), "");
  // Case conversion covers letters outside ASCII: the single byte C4 (Ä) becomes E4 (ä).
  dropDown.SetWindowText("Typed \xC4");
  EXPECT_EQ(dropDown.GetWindowText(), "typed \xE4");
  // Selecting an entry replaces the text typed into the edit field.
  dropDown.SetCurSel(1);
  EXPECT_EQ(dropDown.GetWindowText(), "two");
}

TEST_F(DialogKit, ControlIdsAreObjectNames) {
  QWidget dialog;
  auto* edit = new QLineEdit(&dialog);
  SetControlId(edit, 1005);
  EXPECT_EQ(edit->objectName(), "1005");
  EXPECT_EQ(ControlIdOf(edit), 1005);
  EXPECT_EQ(FindControl(&dialog, 1005), edit);
  EXPECT_EQ(FindControl(&dialog, 1006), nullptr);
  // IDC_STATIC stands for "no id of its own". It clears the object name, so a search for it finds
  // nothing, though ControlIdOf still reports it.
  SetControlId(edit, IDC_STATIC);
  EXPECT_EQ(edit->objectName(), "");
  EXPECT_EQ(ControlIdOf(edit), IDC_STATIC);
  EXPECT_EQ(FindControl(&dialog, IDC_STATIC), nullptr);
  // The kit's strings hold one byte per character while Qt holds Unicode; FC and DF become ü and ß
  // and must return as the same bytes.
  SetWindowText(edit, "Gr\xFC\xDF");
  EXPECT_EQ(edit->text(), QString::fromUtf8("Grüß"));
  EXPECT_EQ(GetWindowText(edit), "Gr\xFC\xDF");
}

// A control the builder does not make: placed in dialog units, named by its id, removed
// with the others when the dialog's controls are made anew.
class CustomControlDialog final : public Dialog {
 public:
  CustomControlDialog() : Dialog({4800, "Custom", 100, 60}) {}
  // A QPointer turns null when its widget is deleted, so it cannot dangle after the controls are
  // made anew.
  QPointer<QWidget> made;

 protected:
  void CreateControls(DialogBuilder& b) override {
    made = b.Control(new QWidget(b.Dialog()), 4801, 10, 8, 40, 20, WS_DISABLED);
    b.PushButton(IDOK, "OK", 25, 40, 50, 14, true);
  }
};

TEST_F(DialogKit, ControlsOfOtherKindsArePlacedLikeTheBuildersOwn) {
  CustomControlDialog dlg;
  dlg.Create();
  QWidget* first = dlg.made;
  ASSERT_NE(first, nullptr);
  // A second guard is needed because the next Create overwrites the dialog's own pointer with the
  // new widget.
  const QPointer<QWidget> firstGuard(first);
  EXPECT_EQ(FindControl(&dlg, 4801), first);
  EXPECT_EQ(first->parentWidget(), &dlg);
  EXPECT_EQ(first->geometry(), DialogUnits(dlg.font()).Map(10, 8, 40, 20));
  EXPECT_FALSE(first->isEnabled());
  dlg.EndDialog(IDOK);
  dlg.Create();
  EXPECT_TRUE(dlg.made);
  EXPECT_TRUE(firstGuard.isNull());  // the first one has gone (its address may be reused)
  // Exactly one widget may carry the id, otherwise a lookup by id could return the stale one.
  EXPECT_EQ(dlg.findChildren<QWidget*>(QStringLiteral("4801")).size(), 1);
  dlg.EndDialog(IDCANCEL);
}

// A page that notes what the sheet asks of it.
class RecordingPage : public PropertyPage {
 public:
  // The width grows with the last digit of the id: page 201 is 130 units wide, 202 is 140 and 203
  // is 150. The base is initialised before the members, so the title reads the tag before it is
  // moved into tag_.
  RecordingPage(int id, std::string tag, std::vector<std::string>* log)
      : PropertyPage({id, "Page " + tag, 120 + id % 10 * 10, 60}), tag_(std::move(tag)), log_(log) {
    // Command 1 is IDOK; the entry shows that a command reached this page.
    MapCommand(1, [this] { Note("command IDOK"); });
  }
  ~RecordingPage() override = default;
  int value = 1;
  bool refuseActivation = false;
  bool refuseApply = false;
  bool refuseCancel = false;
  // The answers to Next and Back: 0 goes on to the neighbouring page, -1 stays, and a page id
  // jumps to that page.
  int wizardNext = 0;
  int wizardBack = 0;
  uint32_t buttons = 0;  // set in OnSetActive when not 0

  // The note comes before the refusal, so the log also shows pages that were asked and declined.
  bool OnSetActive() override {
    Note("setactive");
    if (refuseActivation) return false;
    if (buttons) Sheet()->SetWizardButtons(buttons);
    return PropertyPage::OnSetActive();
  }
  // The base version runs the data exchange. If a field fails its check it refuses, and the sheet
  // stays on this page.
  bool OnKillActive() override {
    Note("kill");
    return PropertyPage::OnKillActive();
  }
  bool OnApply() override {
    Note("apply");
    // A refusal skips the base version altogether.
    return !refuseApply && PropertyPage::OnApply();
  }
  // From here to OnWizardFinish the hooks do not call their base versions; the flags and fixed
  // answers alone decide what the sheet does next.
  void OnOK() override { Note("ok"); }
  bool OnQueryCancel() override {
    Note("querycancel");
    return !refuseCancel;
  }
  void OnReset() override { Note("reset"); }
  int OnWizardBack() override {
    Note("back");
    return wizardBack;
  }
  int OnWizardNext() override {
    Note("next");
    return wizardNext;
  }
  bool OnWizardFinish() override {
    Note("finish");
    return true;
  }

 protected:
  void CreateControls(DialogBuilder& b) override {
    b.Text("Value:", 7, 9, 30, 8);
    b.Edit(100, 40, 7, 30, 12, ES_NUMBER);
  }
  // The range of 0 to 9 gives the tests an easy way to keep a page from being left: any two-digit
  // number such as 12 will do.
  void DoDataExchange(DataExchange& dx) override {
    DDX_Text(dx, 100, value);
    DDV_MinMaxInt(dx, value, 0, 9);
  }
  bool OnInitDialog() override {
    Note("init");
    return PropertyPage::OnInitDialog();
  }

 private:
  void Note(const std::string& what) { log_->push_back(tag_ + ":" + what); }
  std::string tag_;
  // Not owned; the log must outlive the page.
  std::vector<std::string>* log_;
};

class Sheet : public DialogKit {
 protected:
  using Log = std::vector<std::string>;
  // Returns the entries and empties the log in one step, so each expectation covers just what
  // happened since the previous call.
  Log Take() {
    Log out;
    out.swap(log_);
    return out;
  }
  // The order of these members matters. The log comes first because the pages write to it, and the
  // sheet comes last so that it is destroyed first, while the pages it refers to still exist.
  Log log_;
  RecordingPage a_{201, "A", &log_};
  RecordingPage b_{202, "B", &log_};
  RecordingPage c_{203, "C", &log_};
  std::unique_ptr<PropertySheet> sheet_ = std::make_unique<PropertySheet>("Sheet");

  // The mode is chosen and the pages are added before Create, which makes and activates the first
  // page.
  void Start(bool wizard = false) {
    if (wizard) sheet_->SetWizardMode();
    sheet_->AddPage(&a_);
    sheet_->AddPage(&b_);
    sheet_->AddPage(&c_);
    sheet_->Create();
  }
  QTabBar* Tabs() const { return sheet_->findChild<QTabBar*>(); }
  // isVisibleTo asks whether the button would show if the sheet did, so the answer depends on the
  // button's own state and not on the window's.
  bool Shows(int id) const { return sheet_->Button(id)->isVisibleTo(sheet_.get()); }
  bool Enabled(int id) const { return sheet_->Button(id)->isEnabled(); }
};

TEST_F(Sheet, OkAppliesEveryPageThatWasShown) {
  Start();
  // Only the page being shown is made; the others get their init when they are first activated.
  EXPECT_EQ(Take(), (Log{"A:init", "A:setactive"}));
  EXPECT_EQ(Tabs()->count(), 3);
  EXPECT_EQ(Tabs()->tabText(1), "Page B");
  EXPECT_TRUE(Shows(IDOK) && Shows(IDCANCEL) && Shows(ID_APPLY_NOW));
  EXPECT_FALSE(Shows(ID_WIZBACK) || Shows(ID_WIZNEXT) || Shows(ID_WIZFINISH));
  EXPECT_FALSE(Enabled(ID_APPLY_NOW));
  // Buttons carry their command id as object name, as controls do: IDOK is 1 and ID_APPLY_NOW is
  // 12321.
  EXPECT_EQ(sheet_->findChild<QPushButton*>("1"), sheet_->Button(IDOK));
  EXPECT_EQ(sheet_->findChild<QPushButton*>("12321"), sheet_->Button(ID_APPLY_NOW));

  Tabs()->setCurrentIndex(1);
  // The old page must agree to be left before the new one is made. On the way back to A there is
  // no second init, because its controls are kept.
  EXPECT_EQ(Take(), (Log{"A:kill", "B:init", "B:setactive"}));
  Tabs()->setCurrentIndex(0);
  EXPECT_EQ(Take(), (Log{"B:kill", "A:setactive"}));
  ASSERT_TRUE(driver::Type(&a_, 100, "4"));
  // OK first has the shown page hand over its data, then goes through the pages in order, giving
  // each one apply and ok before the next.
  sheet_->PressButton(PSBTN_OK);
  // C was never shown
  EXPECT_EQ(Take(), (Log{"A:kill", "A:apply", "A:ok", "B:apply", "B:ok"}));
  EXPECT_FALSE(sheet_->IsRunning());
  EXPECT_EQ(sheet_->Result(), IDOK);
  EXPECT_EQ(a_.value, 4);
}

// A sheet without Apply; its set-up hook runs after the first page is shown, before the
// window appears.
class InitRecordingSheet final : public PropertySheet {
 public:
  using PropertySheet::PropertySheet;
  std::vector<std::string>* log = nullptr;

 protected:
  void OnInitDialog() override {
    log->push_back(std::string("sheet:init visible=") + (isVisible() ? "yes" : "no"));
  }
};

TEST_F(Sheet, ASheetWithoutApplyAndItsSetUpHook) {
  InitRecordingSheet sheet("No Apply");
  // Must be set before Create, since the set-up hook writes through the pointer without a check.
  sheet.log = &log_;
  sheet.SetNoApplyButton();
  sheet.AddPage(&a_);
  sheet.Create();
  EXPECT_EQ(Take(), (Log{"A:init", "A:setactive", "sheet:init visible=no"}));
  EXPECT_TRUE(sheet.Button(IDOK)->isVisibleTo(&sheet) && sheet.Button(IDCANCEL)->isVisibleTo(&sheet));
  EXPECT_FALSE(sheet.Button(ID_APPLY_NOW)->isVisibleTo(&sheet));
  ASSERT_TRUE(driver::Type(&a_, 100, "3"));
  // A changed page would normally enable Apply, but it must not bring the removed button back.
  a_.SetModified();
  EXPECT_FALSE(sheet.Button(ID_APPLY_NOW)->isVisibleTo(&sheet));
  sheet.PressButton(PSBTN_APPLYNOW);  // a hidden button does nothing
  EXPECT_TRUE(sheet.IsRunning());
  sheet.PressButton(PSBTN_OK);
  EXPECT_EQ(a_.value, 3);
}

TEST_F(Sheet, APageThatFailsItsCheckIsNotLeft) {
  Start();
  Take();
  ASSERT_TRUE(driver::Type(&a_, 100, "12"));
  // The tab bar has already moved when the page refuses, so the sheet has to set it back to index
  // 0.
  Tabs()->setCurrentIndex(2);
  EXPECT_EQ(Take(), (Log{"A:kill"}));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Please enter an integer between 0 and 9."});
  EXPECT_EQ(Tabs()->currentIndex(), 0);
  EXPECT_EQ(sheet_->GetActivePage(), &a_);
  EXPECT_TRUE(a_.isVisible());
  EXPECT_EQ(sheet_->focusWidget(), FindControl(&a_, 100));
  // OK stops at the refused kill: no page is applied, and the sheet stays open.
  sheet_->PressButton(PSBTN_OK);
  EXPECT_EQ(Take(), (Log{"A:kill"}));
  EXPECT_TRUE(sheet_->IsRunning());
  // Changing pages from code goes through the same check and reports the refusal as false.
  EXPECT_FALSE(sheet_->SetActivePage(&b_));
  EXPECT_EQ(sheet_->GetActivePage(), &a_);
  ASSERT_TRUE(driver::Type(&a_, 100, "2"));
  EXPECT_TRUE(sheet_->SetActivePage(&b_));
  EXPECT_EQ(Tabs()->currentIndex(), 1);
}

TEST_F(Sheet, ApplyStoresAndStaysOpen) {
  Start();
  b_.refuseApply = true;
  sheet_->SetActivePage(1);
  Take();
  sheet_->PressButton(PSBTN_APPLYNOW);  // disabled: nothing
  EXPECT_EQ(Take(), Log{});
  // A is not the shown page, yet its change is enough to enable the button for the whole sheet.
  a_.SetModified();
  EXPECT_TRUE(Enabled(ID_APPLY_NOW));
  sheet_->PressButton(PSBTN_APPLYNOW);
  // Nothing is rolled back: A has been applied and told ok before B refuses. The next press
  // therefore goes through A once more.
  EXPECT_EQ(Take(), (Log{"B:kill", "A:apply", "A:ok", "B:apply"}));
  EXPECT_TRUE(sheet_->IsRunning());
  EXPECT_TRUE(Enabled(ID_APPLY_NOW));  // refused: the changes are still there
  b_.refuseApply = false;
  sheet_->PressButton(PSBTN_APPLYNOW);
  EXPECT_EQ(Take(), (Log{"B:kill", "A:apply", "A:ok", "B:apply", "B:ok"}));
  EXPECT_TRUE(sheet_->IsRunning());
  EXPECT_FALSE(Enabled(ID_APPLY_NOW));
  EXPECT_FALSE(a_.IsModified());
}

TEST_F(Sheet, CancelEscapeAndTheCloseBoxResetTheShownPages) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    // The pages are reused with a new sheet in each round. Replacing the old sheet releases them,
    // and they are made anew in the next one.
    sheet_ = std::make_unique<PropertySheet>("Sheet");
    Start();
    sheet_->SetActivePage(1);
    a_.refuseCancel = true;  // only the shown page is asked
    b_.refuseCancel = true;
    Take();
    auto press = [&] {
      if (how == 0) sheet_->PressButton(PSBTN_CANCEL);
      if (how == 1) PressEscape(sheet_.get());
      if (how == 2) sheet_->close();
    };
    press();
    EXPECT_EQ(Take(), (Log{"B:querycancel"}));
    EXPECT_TRUE(sheet_->IsRunning());
    b_.refuseCancel = false;
    press();
    // Once the shown page agrees, each page that was made is reset in page order. C was never
    // shown and hears nothing.
    EXPECT_EQ(Take(), (Log{"B:querycancel", "A:reset", "B:reset"}));
    EXPECT_FALSE(sheet_->IsRunning());
    EXPECT_EQ(sheet_->Result(), IDCANCEL);
    a_.refuseCancel = false;
  }
}

TEST_F(Sheet, TheCloseBoxSendsItsCommandFirst) {
  Start();
  sheet_->SetActivePage(1);
  sheet_->SetCloseCommand(&c_, IDOK);  // also to a page not shown
  Take();
  sheet_->close();
  // The command does not decide the result: although it is IDOK, closing still asks the shown page
  // and ends as a cancel.
  EXPECT_EQ(Take(), (Log{"C:command IDOK", "B:querycancel", "A:reset", "B:reset"}));
  EXPECT_EQ(sheet_->Result(), IDCANCEL);
}

TEST_F(Sheet, TheWizardGoesBackAndNextAndFinishes) {
  Start(true);
  // A wizard keeps its tab bar hidden, so pages change through the buttons.
  EXPECT_FALSE(Tabs()->isVisibleTo(sheet_.get()));
  EXPECT_EQ(Take(), (Log{"A:init", "A:setactive"}));
  EXPECT_FALSE(Enabled(ID_WIZBACK));
  EXPECT_TRUE(Shows(ID_WIZNEXT) && Enabled(ID_WIZNEXT));
  EXPECT_FALSE(Shows(ID_WIZFINISH) || Shows(IDOK) || Shows(ID_APPLY_NOW));
  EXPECT_TRUE(Shows(IDCANCEL));

  sheet_->PressButton(PSBTN_BACK);  // disabled on the first page
  EXPECT_EQ(Take(), Log{});
  sheet_->PressButton(PSBTN_NEXT);
  // OnWizardNext is asked before the page's data is checked, so it runs while the fields may still
  // be wrong.
  EXPECT_EQ(Take(), (Log{"A:next", "A:kill", "B:init", "B:setactive"}));
  EXPECT_TRUE(Enabled(ID_WIZBACK));
  // An answer of -1 stops the move before kill, so the fields are not even read.
  b_.wizardNext = -1;
  sheet_->PressButton(PSBTN_NEXT);
  EXPECT_EQ(Take(), (Log{"B:next"}));
  EXPECT_EQ(sheet_->GetActivePage(), &b_);
  b_.wizardNext = 0;
  // Here OnWizardNext agrees, but 10 is beyond 9, so the data check in kill holds the page.
  ASSERT_TRUE(driver::Type(&b_, 100, "10"));
  sheet_->PressButton(PSBTN_NEXT);
  EXPECT_EQ(Take(), (Log{"B:next", "B:kill"}));
  EXPECT_EQ(sheet_->GetActivePage(), &b_);
  ASSERT_TRUE(driver::Type(&b_, 100, "3"));
  sheet_->PressButton(PSBTN_NEXT);
  EXPECT_EQ(Take(), (Log{"B:next", "B:kill", "C:init", "C:setactive"}));
  // On the last page Finish takes the place of Next.
  EXPECT_TRUE(Shows(ID_WIZFINISH) && Enabled(ID_WIZFINISH));
  EXPECT_FALSE(Shows(ID_WIZNEXT));
  c_.wizardBack = 201;  // straight to A
  sheet_->PressButton(PSBTN_BACK);
  // Going back also passes through kill, so a page with a wrong entry cannot be left in that
  // direction either.
  EXPECT_EQ(Take(), (Log{"C:back", "C:kill", "A:setactive"}));
  // B refuses: passed over in the direction of travel
  b_.refuseActivation = true;
  sheet_->PressButton(PSBTN_NEXT);
  // B is asked and refuses, and the sheet goes on to C. A was left only once, and neither page is
  // made again.
  EXPECT_EQ(Take(), (Log{"A:next", "A:kill", "B:setactive", "C:setactive"}));
  EXPECT_EQ(sheet_->GetActivePage(), &c_);
  // Finish without leaving the page
  ASSERT_TRUE(driver::Type(&c_, 100, "99"));
  sheet_->PressButton(PSBTN_FINISH);
  EXPECT_EQ(Take(), (Log{"C:finish"}));
  EXPECT_FALSE(sheet_->IsRunning());
  EXPECT_EQ(sheet_->Result(), ID_WIZFINISH);
  // The 99 was neither read nor checked, because Finish skips kill; the member keeps its starting
  // value.
  EXPECT_EQ(c_.value, 1);
}

TEST_F(Sheet, AWizardPageSetsItsOwnButtons) {
  // The page sets these when it becomes active, so they must win over the sheet's own choice for a
  // middle page, which would be Back and Next.
  b_.buttons = PSWIZB_BACK | PSWIZB_DISABLEDFINISH;
  Start(true);
  sheet_->PressButton(PSBTN_NEXT);
  EXPECT_TRUE(Shows(ID_WIZFINISH));
  EXPECT_FALSE(Enabled(ID_WIZFINISH));
  EXPECT_FALSE(Shows(ID_WIZNEXT));
  Take();
  sheet_->PressButton(PSBTN_FINISH);
  EXPECT_EQ(Take(), Log{});
  // Each call replaces the whole set: Back is not named here and so becomes disabled.
  sheet_->SetWizardButtons(PSWIZB_NEXT);
  EXPECT_FALSE(Enabled(ID_WIZBACK));
  EXPECT_TRUE(Shows(ID_WIZNEXT) && Enabled(ID_WIZNEXT));
}

TEST_F(Sheet, ThePagesBelongToWhoeverMadeThem) {
  auto page = std::make_unique<RecordingPage>(205, "D", &log_);
  Start();
  sheet_->AddPage(page.get());
  sheet_->AddPage(page.get());  // once only
  EXPECT_EQ(sheet_->GetPageCount(), 4);
  EXPECT_EQ(Tabs()->count(), 4);
  sheet_->SetActivePage(page.get());
  EXPECT_EQ(sheet_->GetActivePage(), page.get());
  // The sheet must notice the deletion by itself, drop the tab and move to another page, or it
  // would keep a pointer to freed memory.
  page.reset();  // its maker deletes it while the sheet shows it
  EXPECT_EQ(sheet_->GetPageCount(), 3);
  EXPECT_EQ(Tabs()->count(), 3);
  EXPECT_NE(sheet_->GetActivePage(), nullptr);
  sheet_->RemovePage(0);
  // A Qt parent deletes its children. The page is a member of the fixture, not a heap object, so
  // the sheet must give up its parenthood when it lets the page go.
  EXPECT_EQ(a_.parentWidget(), nullptr);
  EXPECT_EQ(a_.Sheet(), nullptr);
  EXPECT_EQ(sheet_->GetPage(0), &b_);
  // Destroying the sheet has to release the remaining pages in the same way, before Qt deletes the
  // child widgets.
  sheet_.reset();
  EXPECT_EQ(b_.parentWidget(), nullptr);
  EXPECT_EQ(b_.Sheet(), nullptr);
  EXPECT_EQ(b_.value, 1);
  // in another sheet the pages are made anew
  Take();
  PropertySheet other("Other");
  other.AddPage(&b_);
  other.AddPage(&a_);
  other.Create();
  other.SetActivePage(1);
  // Both pages get a second init although they had controls in the first sheet: joining another
  // sheet starts them afresh.
  EXPECT_EQ(Take(), (Log{"B:init", "B:setactive", "B:kill", "A:init", "A:setactive"}));
}

TEST_F(Sheet, ARunModallyEndsWithItsButtonAndASecondRunMakesThePagesAnew) {
  sheet_->AddPage(&a_);
  sheet_->AddPage(&b_);
  // Before the run this only picks the starting page. A is never made, so it appears in neither
  // log and receives no apply.
  sheet_->SetActivePage(1);  // before the run: the first page shown
  QTimer::singleShot(0, sheet_.get(), [this] {
    driver::Type(&b_, 100, "6");
    sheet_->PressButton(PSBTN_OK);
  });
  EXPECT_EQ(sheet_->DoModal(), IDOK);
  EXPECT_EQ(Take(), (Log{"B:init", "B:setactive", "B:kill", "B:apply", "B:ok"}));
  EXPECT_EQ(b_.value, 6);
  QTimer::singleShot(0, sheet_.get(), [this] {
    EXPECT_EQ(driver::Text(&b_, 100), "6");
    // A single edit shows that the controls of the first run were removed before the new ones were
    // made.
    EXPECT_EQ(b_.findChildren<QLineEdit*>().size(), 1);
    sheet_->PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(sheet_->DoModal(), IDCANCEL);
  EXPECT_EQ(Take(), (Log{"B:init", "B:setactive", "B:querycancel", "B:reset"}));
}

// The driver on grids and rich text: clicks land on the cell (or below the rows), keys go
// to the control that has the focus inside the named one.
TEST_F(DialogKit, TheDriverClicksGridCellsAndPressesKeys) {
  QWidget host;
  host.resize(300, 200);
  auto* grid = new QTableWidget(3, 4, &host);
  SetControlId(grid, 1212);
  grid->setGeometry(0, 0, 300, 200);
  grid->setItem(1, 2, new QTableWidgetItem("c3"));
  auto* rich = new QTextEdit(&host);
  SetControlId(rich, 1214);
  rich->setPlainText("R\u00e4dio");
  host.show();
  std::vector<std::pair<int, int>> clicks;
  QObject::connect(grid, &QTableWidget::cellClicked, [&](int r, int c) { clicks.emplace_back(r, c); });
  EXPECT_TRUE(driver::ClickCell(&host, 1212, 1, 2));
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(driver::CellText(&host, 1212, 1, 2), "c3");
  EXPECT_EQ(driver::CellText(&host, 1212, 0, 0), "");
  // Row 3 is one past the last of the three rows. The click is delivered, hence true, but it hits
  // no cell and the signal stays silent; a column that does not exist gives false instead.
  EXPECT_TRUE(driver::ClickCell(&host, 1212, 3, 0));  // below the rows: no cell
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_FALSE(driver::ClickCell(&host, 1212, 0, 4));  // no such column
  // The literal is split because a hex escape takes in every hex digit that follows, and the "d"
  // of "dio" would be read as part of it.
  EXPECT_EQ(driver::Text(&host, 1214), "R\xe4" "dio");
  int keys = 0;
  struct Counter : QObject {
    int* n;
    explicit Counter(int* count) : n(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) ++*n;
      // Returning false lets the key travel on to the grid, so counting does not change what the
      // key does.
      return false;
    }
  } counter(&keys);
  grid->installEventFilter(&counter);
  EXPECT_TRUE(driver::PressKey(&host, 1212, Qt::Key_Tab));
  EXPECT_EQ(keys, 1);
}

}  // namespace
}  // namespace vyd::platform
