// The editor's small controls: the focus keeper, the hex edit, the item-data combo box,
// the label control host and the label conversions, the kit's list box through its
// driver, and the model's control ports on the kit's widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "figencoding/model/FigCategories.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FocusKeeperButton.h"
#include "figencoding/ui/HexEdit.h"
#include "figencoding/ui/Mirrel.h"
#include "figencoding/ui/tests/UiTestSupport.h"
#include "labelcontrol/MirrelCtrl.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/ItemDataComboBox.h"
#include "platform/ui/ListBox.h"
#include "platform/MessageService.h"

namespace vyd::figencoding::testing {
namespace {

namespace driver = platform::driver;
using platform::CItemDataComboBox;

// Checks small building blocks of the editor one at a time, with no document behind them: a button
// that holds on to the focus, edits and combo boxes, label conversions, the hosted label control,
// a list dialog and the ports through which the model reaches widgets. The tests share no state;
// the fixture only makes sure that an application exists. Where keys or line clicks are needed,
// the driver finds the widget by its control id, so the id must be set first. Focus tests need an
// active window and a running event loop, which FocusBench, WaitFor and Pump supply.
class ControlsTest : public ::testing::Test {
 protected:
  // Qt widgets cannot be constructed without an application object, so it must exist before the
  // first test body runs.
  static void SetUpTestSuite() { EnsureApplication(); }
};

// A window with a focus keeper, a combo box and an edit.
struct FocusBench {
  // Must stay the first member: the initialisers below pass its address as parent, and members are
  // built in the order of declaration. The window also owns these children and deletes them, so
  // the bare pointers need no cleanup.
  QDialog window;
  CFocusKeeperButton* button = new CFocusKeeperButton(&window);
  platform::ComboBox* combo = new platform::ComboBox(&window);
  QLineEdit* edit = new QLineEdit(&window);
  FocusBench() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(button);
    layout->addWidget(combo);
    layout->addWidget(edit);
    button->setText("OK");
    combo->AddString("a");
    window.show();
    window.activateWindow();
  }
  // Focus can only be held in the active window, so activation is awaited before the button is
  // given the focus. A false result means that the starting state was not reached; the tests stop
  // there, since their later checks would mean nothing.
  bool Ready() {
    if (!WaitFor([&] { return QApplication::activeWindow() == &window; })) return false;
    button->setFocus();
    return WaitFor([&] { return button->hasFocus(); });
  }
};

TEST_F(ControlsTest, FocusKeeperWithAnEmptyListNeverLetsTheFocusGo) {
  FocusBench b;
  ASSERT_TRUE(b.Ready());
  EXPECT_EQ(b.button->AllowedCount(), 0);
  b.edit->setFocus();
  // The wait leaves room for the focus to come back through the event loop instead of inside
  // setFocus.
  EXPECT_TRUE(WaitFor([&] { return b.button->hasFocus(); }));
  b.combo->setFocus();
  EXPECT_TRUE(WaitFor([&] { return b.button->hasFocus(); }));
}

TEST_F(ControlsTest, FocusKeeperLetsItGoToAnAllowedComboOnly) {
  FocusBench b;
  ASSERT_TRUE(b.Ready());
  EXPECT_EQ(b.button->AddAllowed(b.combo), 1);
  b.combo->setFocus();
  // Runs the pending events first, so that a late return of the focus to the button would be
  // noticed.
  Pump();
  EXPECT_TRUE(b.combo->hasFocus());
  b.button->setFocus();
  ASSERT_TRUE(WaitFor([&] { return b.button->hasFocus(); }));
  // The edit was not added, so the button takes the focus back even though its list is no longer
  // empty.
  b.edit->setFocus();
  EXPECT_TRUE(WaitFor([&] { return b.button->hasFocus(); }));
}

TEST_F(ControlsTest, FocusKeeperWithANullFirstNeverInterferes) {
  FocusBench b;
  ASSERT_TRUE(b.Ready());
  // A null entry counts like any other. Standing first, it lets the focus go even to the edit,
  // which is not in the list.
  EXPECT_EQ(b.button->AddAllowed(nullptr), 1);
  EXPECT_EQ(b.button->AddAllowed(b.combo), 2);
  b.edit->setFocus();
  Pump();
  EXPECT_TRUE(b.edit->hasFocus());
  EXPECT_EQ(b.button->ClearAllowed(), 0);
  EXPECT_EQ(b.button->AllowedCount(), 0);
}

TEST_F(ControlsTest, FocusKeeperTakesAtMostTenEntries) {
  CFocusKeeperButton button;
  // The result is the number of entries held: calls 11 and 12 still give 10, so a full list drops
  // the new entry without another sign. Repeated nulls are counted each time.
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(button.AddAllowed(nullptr), std::min(i, 10));
}

TEST_F(ControlsTest, HexEditTakesHexDigitsAndBackspaceOnly) {
  QDialog window;
  auto* edit = new CHexEdit(&window);
  // The driver looks the edit up by this number when it types.
  platform::SetControlId(edit, 1000);
  window.show();
  struct Case {
    const char* keys;
    const char* text;
  };
  // Letters come out in upper case by default. Refused keys are dropped one by one while the rest
  // is kept, so "1 2" becomes "12"; in "ab\b" the backspace removes the B. The case with \x03,
  // \x16 and \x01 sends control characters, which must leave no text.
  const Case cases[] = {
      {"a", "A"}, {"g", ""}, {"-", ""}, {"0f9", "0F9"}, {"ab\b", "A"}, {"Ac", "AC"}, {"\x03\x16\x01", ""}, {"1 2", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Keys are added to what the edit holds, so each case needs an empty one.
    edit->clear();
    ASSERT_TRUE(driver::TypeKeys(&window, 1000, c.keys));
    EXPECT_EQ(edit->text().toStdString(), c.text);
  }
  // without upper-casing the letters stay as typed
  edit->clear();
  edit->SetUpperCase(0);
  ASSERT_TRUE(driver::TypeKeys(&window, 1000, "aB"));
  EXPECT_EQ(edit->text().toStdString(), "aB");
  EXPECT_EQ(edit->IsBell(), 0);
}

TEST_F(ControlsTest, ItemDataComboBoxSelectsTheUpperOfEqualValues) {
  CItemDataComboBox combo;
  EXPECT_EQ(combo.AddItem("Dynamic label", 2), 0);
  EXPECT_EQ(combo.AddItem("MOT", 12), 1);
  EXPECT_EQ(combo.AddItem("MOT again", 12), 2);
  EXPECT_EQ(combo.SelectByData(12), 1);
  EXPECT_EQ(combo.GetSelectedData(), 12);
  EXPECT_EQ(combo.SelectByData(99), -1);
  // A failed search also drops the selection that was there before.
  EXPECT_EQ(combo.GetCurSel(), -1);
}

TEST_F(ControlsTest, ItemDataComboBoxWithoutSelectionGivesZero) {
  CItemDataComboBox combo;
  combo.AddItem("carries 5", 5);
  combo.AddItem("carries 0", 0);
  combo.SetCurSel(-1);
  // No selection gives 0, the same value as a selected line that carries 0. A caller that must
  // tell them apart has to look at GetCurSel.
  EXPECT_EQ(combo.GetSelectedData(), 0);
  combo.SetCurSel(0);
  EXPECT_EQ(combo.GetSelectedData(), 5);
}

TEST_F(ControlsTest, AddItemListStopsAtTheFirstEmptyText) {
  CItemDataComboBox combo;
  // The empty text is an end mark, not an entry: what follows it is ignored. The result is 1
  // whether no line or two lines were added, so it is no count.
  EXPECT_EQ(platform::AddItemList(combo, {{"", 1}, {"never", 2}}), 1);
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(platform::AddItemList(combo, {{"one", 1}, {"two", 2}, {"", 0}, {"three", 3}}), 1);
  EXPECT_EQ(combo.GetCount(), 2);
  EXPECT_EQ(combo.GetItemData(1), 2);
}

TEST_F(ControlsTest, LabelHexToTextTakesExactly32Digits) {
  struct Case {
    std::string hex;
    int result;
    std::string text;
  };
  const std::string label = "4E656C6F20526164696F202020202020";  // "Nelo Radio      "
  // 32 digits are 16 characters of two digits each. A wrong length, 30 or 34 here, gives 1 and
  // leaves the target alone. A pair that is not hex is no failure: XX turns into a blank, and the
  // other characters keep their places.
  const Case cases[] = {
      {label, 0, "Nelo Radio      "},
      {label.substr(0, 30), 1, "unchanged"},
      {label + "41", 1, "unchanged"},
      {"4E656C6F2052616469XX202020202020", 0, "Nelo Radi       "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    std::string text = "unchanged";
    EXPECT_EQ(LabelHexToText(text, c.hex, 0), c.result);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(ControlsTest, ExtLabelHexToTextConvertsOneSegment) {
  std::string text = "x";
  // Empty input is a success and clears the target, unlike the label conversion above, which
  // insists on its length.
  EXPECT_EQ(ExtLabelHexToText(text, "", 0), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ExtLabelHexToText(text, "4E656C6F", 0), 0);
  EXPECT_EQ(text, "Nelo");
  // With 1 as the last argument the digits are read as two-byte characters, four digits each, so
  // 16 digits give four letters.
  EXPECT_EQ(ExtLabelHexToText(text, "004E0065006C006F", 1), 0);
  EXPECT_EQ(text, "Nelo");
}

TEST_F(ControlsTest, MirrelHostsTheLabelControlByItsClassId) {
  CMirrel host;
  host.resize(300, 60);
  ASSERT_TRUE(host.CreateControl());
  // The template properties go to the control, so it must have been created before; the lengths 16
  // and 8 are read after this step.
  host.ApplyTemplateProperties();
  EXPECT_EQ(host.GetLabelLength(), 16);
  EXPECT_EQ(host.GetShortLabelLength(), 8);
  host.SetHexLabel("4E656C6F20526164696F202020202020");
  // The highest of the 16 bits stands for the first character. F000 sets the top four, which picks
  // "Nelo" as the short label.
  host.SetSelctedChars(0xF000);
  EXPECT_EQ(host.GetLabel(), "Nelo Radio      ");
  EXPECT_EQ(host.GetSelctedChars(), 0xF000);
  EXPECT_EQ(host.GetShortLabel(), "Nelo");
  EXPECT_EQ(host.Control()->GetToolTipText(), kMirrelToolTipText);
  EXPECT_EQ(CMirrel::kDispSelctedChars, 7);
  EXPECT_EQ(CMirrel::kDispGetLabel, 11);
  host.show();
  SavePicture(&host, "nelo_label_control");

  CMirrel none;
  // An unknown class id makes the creation fail, and the host can still be asked for its label,
  // which is then empty.
  EXPECT_FALSE(none.CreateControl("NO.SuchControl.1"));
  EXPECT_EQ(none.GetLabel(), "");
}

// A dialog with a list box, for the kit's list support.
class ListDialog : public platform::Dialog {
 public:
  // The handlers are tied to the control id, not to the widget, so they can be registered before
  // the list exists.
  ListDialog() : platform::Dialog({4711, "Lines", 120, 80}) {
    MapNotify(1157, platform::LBN_SELCHANGE, [this] { ++selChanges; });
    MapNotify(1157, platform::LBN_DBLCLK, [this] { ++doubleClicks; });
  }
  int selChanges = 0;
  int doubleClicks = 0;
  // Null until CreateControls has run, so it may be used only after Create.
  platform::ListBox* list = nullptr;

 protected:
  void CreateControls(platform::DialogBuilder& b) override {
    list = b.List(1157, 7, 7, 106, 60);
    list->AddString("0a0b");
    list->AddString("0c0d");
    list->AddString("0e0f");
  }
};

TEST_F(ControlsTest, TheKitsListBoxIsDrivenByLine) {
  ListDialog dlg;
  dlg.Create();
  EXPECT_EQ(driver::Lines(&dlg, 1157), (std::vector<std::string>{"0a0b", "0c0d", "0e0f"}));
  EXPECT_TRUE(driver::SelectLine(&dlg, 1157, 1));
  EXPECT_EQ(dlg.selChanges, 1);
  EXPECT_EQ(dlg.list->GetCurSel(), 1);
  EXPECT_EQ(driver::Text(&dlg, 1157), "0c0d");
  EXPECT_TRUE(driver::DoubleClickLine(&dlg, 1157, 2));
  EXPECT_EQ(dlg.doubleClicks, 1);
  // Three lines have the numbers 0 to 2, so 3 is refused.
  EXPECT_FALSE(driver::SelectLine(&dlg, 1157, 3));
  // DeleteString gives the number of lines left.
  EXPECT_EQ(dlg.list->DeleteString(2), 2);
  EXPECT_EQ(dlg.list->SetCurSel(5), platform::LB_ERR);
  // A number out of range is an error and also clears the selection.
  EXPECT_EQ(dlg.list->GetCurSel(), platform::LB_ERR);
  // The search starts at the top with -1, ignores case and is content with the beginning of a
  // line.
  EXPECT_EQ(dlg.list->FindString(-1, "0C"), 1);
  dlg.EndDialog(platform::IDCANCEL);
}

TEST_F(ControlsTest, ControlPortsReachTheKitsWidgets) {
  // Declared before its children on purpose: locals are destroyed in reverse order, so each child
  // leaves the window before the window goes. The other way round, the window would try to delete
  // objects that live on the stack.
  QWidget window;
  platform::ComboBox combo(&window);
  QLineEdit edit(&window);
  QLabel label(&window);
  QCheckBox check(&window);
  platform::ListBox list(&window);

  CComboPort comboPort(&combo);
  comboPort.AddString("(Service not defined)");
  comboPort.AddString("d201 Radio");
  EXPECT_EQ(comboPort.GetCount(), 2);
  EXPECT_EQ(comboPort.SetCurSel(1), 1);
  EXPECT_EQ(SelectedLineText(comboPort), "d201 Radio");
  // A line number out of range leaves the combo box without a selection, as the next check shows.
  EXPECT_EQ(comboPort.SetCurSel(7), kComboNone);
  EXPECT_EQ(comboPort.GetCurSel(), kComboNone);
  // the model's helpers work on it
  SelectOrAddComboString(comboPort, "e1 new");
  // The text was not in the list, so it was added as a third line and selected.
  EXPECT_EQ(comboPort.GetCount(), 3);
  EXPECT_EQ(SelectedLineText(comboPort), "e1 new");

  CControlPort editPort(&edit);
  editPort.SetText("0a");
  EXPECT_EQ(edit.text().toStdString(), "0a");
  editPort.Enable(false);
  EXPECT_FALSE(editPort.IsEnabled());
  CControlPort staticPort(&label);
  staticPort.SetText("Region");
  EXPECT_EQ(staticPort.GetText(), "Region");
  staticPort.Show(false);
  EXPECT_FALSE(staticPort.IsVisible());

  CCheckPort checkPort(&check);
  checkPort.SetCheck(1);
  EXPECT_EQ(checkPort.GetCheck(), 1);

  CListPort listPort(&list);
  listPort.AddString("0102");
  EXPECT_EQ(listPort.GetLBText(0), "0102");
  EXPECT_EQ(listPort.SetCurSel(0), 0);

  // A port without a widget can still be asked: it reports no count and an empty text.
  CComboPort missing(nullptr);
  EXPECT_EQ(missing.GetCount(), kComboNone);
  EXPECT_EQ(missing.GetText(), "");
}

}  // namespace
}  // namespace vyd::figencoding::testing
