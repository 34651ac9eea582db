// The frame of the FIG dialogs over a stub dialog: the look and the OK guard in every
// mode, the refused OK, the open-new and show-stored protocol of the view, the close
// messages, and the focus rule of server mode.
#include <gtest/gtest.h>

#include <QPushButton>

#include <memory>
#include <string>

#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/FocusKeeperButton.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/tests/FakeNeloDocument.h"
#include "figencoding/ui/tests/StubFigDialog.h"
#include "figencoding/ui/tests/UiTestSupport.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::figencoding::testing {
namespace {

namespace driver = platform::driver;

// the keys the stub stands in for: standard, label, no guard, and the two dialogs whose
// guard was mended
constexpr int kStubKeys[] = {17, 101, 10, 106, 206, 200};

// Each test gets its own document, message script and view. The stub dialogs are registered once
// for the whole suite, so a test finds them in place when its view is built.
class FigDialogFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt widgets need an application object, so it is made sure of before a factory can run.
    EnsureApplication();
    // The factory runs long after this loop, so it captures the key by value; a reference would
    // dangle.
    for (int key : kStubKeys)
      RegisterFigDialog(key, [key](CNeloView* view) { return std::make_unique<CStubFigDialog>(view, key); });
  }
  static void TearDownTestSuite() {
    // The registration outlives the suite's objects, so it is taken back here and later suites in
    // the same process do not get the stubs.
    for (int key : kStubKeys) UnregisterFigDialog(key);
  }
  void SetUp() override {
    // Installed before the view exists, so a message raised while it is built would already go to
    // the script.
    platform::SetMessageService(&messages_);
    view_ = std::make_unique<CNeloView>(&doc_);
  }
  void TearDown() override {
    // The view goes first, while the document it points to and the message service are still in
    // place.
    view_.reset();
    platform::SetMessageService(nullptr);
  }
  // The dialog object stays after its window is destroyed, so tests keep this pointer and ask
  // HasWindow() on it after closing.
  CStubFigDialog* Dialog(int key) { return static_cast<CStubFigDialog*>(view_->FigDialog(key)); }
  QWidget* Button(int key, int id) { return platform::FindControl(Dialog(key), id); }

  FakeNeloDocument doc_;
  platform::ScriptedMessageService messages_;
  std::unique_ptr<CNeloView> view_;
};

// One row gives the modes and the key to open, then the look expected and whether a click on OK
// codes. The name goes into the failure trace, as all rows run in one test.
struct ModeCase {
  const char* name;
  int workMode;
  int providerMode;
  int key;
  const char* okText;
  bool cancelVisible;
  bool encodes;
  bool closeBox;
};

// The rows are chosen to tell the guards apart. In coding mode with EP, key 17 keeps "OK" and
// codes, 101 turns to "Close" and does not, while 206 shows "Close" and codes all the same. So the
// button text does not tell whether a click codes.
const ModeCase kModeCases[] = {
    {"standard, coding, SP", kWorkModeCoding, kProviderModeSp, 17, "OK", true, true, true},
    {"standard, show, SP", kWorkModeShow, kProviderModeSp, 17, "Close", false, false, true},
    {"standard, server, SP", kWorkModeServer, kProviderModeSp, 17, "OK", false, false, false},
    {"standard, coding, EP", kWorkModeCoding, kProviderModeEp, 17, "OK", true, true, true},
    {"label, coding, SP", kWorkModeCoding, kProviderModeSp, 101, "OK", true, true, true},
    {"label, coding, EP", kWorkModeCoding, kProviderModeEp, 101, "Close", false, false, true},
    {"label, show, SP", kWorkModeShow, kProviderModeSp, 101, "Close", false, false, true},
    {"label, server, SP", kWorkModeServer, kProviderModeSp, 101, "OK", false, false, false},
    // FIG 1/6: show-only look in show mode alone; codes only in coding mode
    {"1/6, show, SP", kWorkModeShow, kProviderModeSp, 106, "Close", false, false, true},
    {"1/6, coding, EP", kWorkModeCoding, kProviderModeEp, 106, "OK", true, true, true},
    // FIG 2/6: "Close" also in EP (its base's look), still codes in coding mode
    {"2/6, coding, EP", kWorkModeCoding, kProviderModeEp, 206, "Close", false, true, true},
    {"2/6, show, SP", kWorkModeShow, kProviderModeSp, 206, "Close", false, false, true},
    {"2/6, server, SP", kWorkModeServer, kProviderModeSp, 206, "OK", false, false, false},
    // FIG 0/10: no look of the modes, no focus rule, always codes
    {"0/10, show, SP", kWorkModeShow, kProviderModeSp, 10, "OK", true, true, true},
    {"0/10, server, SP", kWorkModeServer, kProviderModeSp, 10, "OK", true, true, true},
    {"0/10, coding, EP", kWorkModeCoding, kProviderModeEp, 10, "OK", true, true, true},
};

TEST_F(FigDialogFrameTest, LookAndGuardFollowTheModes) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(c.name);
    // Both modes are set before opening, so the window is built under the row's modes.
    doc_.workMode = c.workMode;
    doc_.providerMode = c.providerMode;
    view_->OpenNewFigDialog(c.key);
    CStubFigDialog* dlg = Dialog(c.key);
    ASSERT_TRUE(dlg->HasWindow());
    EXPECT_EQ(driver::Text(dlg, platform::IDOK), c.okText);
    // isHidden() asks about the button itself, while isVisible() would also depend on its parents
    // being shown.
    EXPECT_EQ(!Button(c.key, platform::IDCANCEL)->isHidden(), c.cancelVisible);
    EXPECT_EQ(dlg->windowFlags().testFlag(Qt::WindowCloseButtonHint), c.closeBox);
    // The same key comes up in several rows, 17 in four of them, and the dialog's counter may
    // carry over. The difference counts this row's click alone.
    const int encodesBefore = dlg->encodes;
    // Text is typed in every row, so a count of 0 comes from the mode and not from an empty field.
    ASSERT_TRUE(driver::Type(dlg, 1000, "0a0b"));
    ASSERT_TRUE(driver::Click(dlg, platform::IDOK));
    EXPECT_EQ(dlg->encodes - encodesBefore, c.encodes ? 1 : 0);
    // OK (coded or not) ends with the close message: the view destroyed the window
    EXPECT_FALSE(dlg->HasWindow());
    EXPECT_FALSE(dlg->isVisible());
  }
  // Checked after all rows: where OK does not code, it closes without a message.
  EXPECT_EQ(messages_.Shown().size(), 0u);
}

TEST_F(FigDialogFrameTest, ARefusedOkKeepsTheWindowAndItsInput) {
  view_->OpenNewFigDialog(17);
  CStubFigDialog* dlg = Dialog(17);
  // Queued before the click, because the refusal is shown while the click is being handled.
  messages_.Answer(platform::IDOK);
  ASSERT_TRUE(driver::Type(dlg, 1000, "bad"));
  ASSERT_TRUE(driver::Click(dlg, platform::IDOK));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kStubRefusal});
  EXPECT_TRUE(dlg->HasWindow());
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(driver::Text(dlg, 1000), "bad");
  // The pointer is kept for both attempts: the count of 0 here and of 1 after the second OK are
  // read from the same list.
  CFigList* list = doc_.GetServiceLibrary()->FindList(17);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 0);

  // corrected, the second OK codes and closes; the view took the list
  ASSERT_TRUE(driver::Type(dlg, 1000, "2611"));
  ASSERT_TRUE(driver::Click(dlg, platform::IDOK));
  EXPECT_FALSE(dlg->HasWindow());
  EXPECT_EQ(list->GetCount(), 1);
  // Comparing the whole record also proves that the refused attempt reached neither the document's
  // calls nor its region texts.
  EXPECT_EQ(doc_.calls, std::vector<std::string>{"ApplyCurrentServiceKey"});
  EXPECT_EQ(doc_.regionFigs, std::vector<std::string>{"2611"});
}

TEST_F(FigDialogFrameTest, CancelCodesNothingAndClosesTheWindow) {
  view_->OpenNewFigDialog(17);
  CStubFigDialog* dlg = Dialog(17);
  // This is the text that the refusal test sees accepted, so the empty list below is the work of
  // Cancel and not of a refusal.
  ASSERT_TRUE(driver::Type(dlg, 1000, "2611"));
  ASSERT_TRUE(driver::Click(dlg, platform::IDCANCEL));
  EXPECT_FALSE(dlg->HasWindow());
  EXPECT_EQ(dlg->encodes, 0);
  EXPECT_EQ(doc_.GetServiceLibrary()->FindList(17)->GetCount(), 0);
}

TEST_F(FigDialogFrameTest, OpeningANewFigTwiceKeepsTheFirstWindowAndItsInput) {
  view_->OpenNewFigDialog(17);
  CStubFigDialog* dlg = Dialog(17);
  ASSERT_TRUE(driver::Type(dlg, 1000, "typed"));
  // The window for this key is still open, so the view leaves it alone; a second reset would make
  // the count 2 and wipe the typed text.
  view_->OpenNewFigDialog(17);
  EXPECT_EQ(dlg->resets, 1);  // the first opening's only
  EXPECT_EQ(driver::Text(dlg, 1000), "typed");
}

TEST_F(FigDialogFrameTest, AStoredFigWhileOpenStartsAFreshWindow) {
  CFigList* list = doc_.GetServiceLibrary()->FindList(17);
  auto* stored = new CFigItem();
  stored->SetText("2611aa");
  ASSERT_EQ(list->AddItem(stored), 0);

  view_->OpenNewFigDialog(17);
  CStubFigDialog* dlg = Dialog(17);
  ASSERT_TRUE(driver::Type(dlg, 1000, "typed"));
  // Kept for its address alone. OpenStoredFig() replaces the window and its controls, so this
  // pointer must not be dereferenced afterwards.
  QWidget* editBefore = platform::FindControl(dlg, 1000);
  view_->OpenStoredFig(list, stored);
  EXPECT_TRUE(dlg->HasWindow());
  // The dialog now edits the stored item itself, and the field shows its text in place of "typed".
  EXPECT_EQ(dlg->m_pItem, stored);
  EXPECT_EQ(driver::Text(dlg, 1000), "2611aa");
  // the controls are those of a new window
  EXPECT_NE(platform::FindControl(dlg, 1000), editBefore);
}

TEST_F(FigDialogFrameTest, KeysWithoutADialogOrNotForNewFigsAreIgnored) {
  // The keys are turned down for different reasons: 201 has a table entry with canOpenNew false,
  // and 12 has an entry for a placeholder class. The view must pass over all of them without a
  // message.
  for (int key : {12, 7, 201, 204, 205, 300}) view_->OpenNewFigDialog(key);
  EXPECT_FALSE(Dialog(12)->HasWindow());
  EXPECT_EQ(messages_.Shown().size(), 0u);
}

TEST_F(FigDialogFrameTest, TheCloseMessageDestroysOnlyItsOwnWindow) {
  view_->OpenNewFigDialog(17);
  view_->OpenNewFigDialog(101);
  // Each dialog has a close message of its own in the table, and that number tells the view which
  // window to destroy. Sending the one for 101 must leave 17 open.
  EXPECT_EQ(view_->SendMessage(FindFigDialogEntry(101)->CloseMessage(), 1, 0), 0);
  EXPECT_TRUE(Dialog(17)->HasWindow());
  EXPECT_FALSE(Dialog(101)->HasWindow());
  // Close All takes the window that the single message left standing.
  view_->OnCommand(ID_CLOSE_ALL);
  EXPECT_FALSE(Dialog(17)->HasWindow());
  // reopening after Close All works
  view_->OpenNewFigDialog(17);
  EXPECT_TRUE(Dialog(17)->HasWindow());
}

TEST_F(FigDialogFrameTest, ServerModeKeepsTheFocusOnOkExceptTowardsTheAllowedCombo) {
  doc_.workMode = kWorkModeServer;
  view_->OpenNewFigDialog(17);
  CStubFigDialog* dlg = Dialog(17);
  dlg->activateWindow();
  // Activation comes through the event loop, and a widget has the focus only in an active window,
  // so each step is waited for before the next.
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == dlg; }));
  QWidget* ok = Button(17, platform::IDOK);
  ASSERT_TRUE(WaitFor([&] { return ok->hasFocus(); }));
  // Control 1002 is not exempt, so the focus returns to OK. That may happen after setFocus() has
  // returned, hence the wait.
  platform::FindControl(dlg, 1002)->setFocus();
  EXPECT_TRUE(WaitFor([&] { return ok->hasFocus(); }));
  platform::FindControl(dlg, 1001)->setFocus();
  // Pending events run first, so that a return of the focus to OK would have happened by now.
  // Without this the check could pass too early.
  Pump();
  EXPECT_TRUE(platform::FindControl(dlg, 1001)->hasFocus());
  SavePicture(dlg, "nelo_fig_dialog_server");
}

TEST_F(FigDialogFrameTest, PicturesOfTheDialogInCodingAndShowMode) {
  view_->OpenNewFigDialog(101);
  ASSERT_TRUE(driver::Type(Dialog(101), 1000, "0102"));
  EXPECT_FALSE(SavePicture(Dialog(101), "nelo_fig_dialog_coding").empty());
  // An open window is kept when its key is opened again, so it must close before the mode changes,
  // or the second picture would show the coding look.
  view_->CloseAllDialogs();
  doc_.workMode = kWorkModeShow;
  view_->OpenNewFigDialog(101);
  EXPECT_FALSE(SavePicture(Dialog(101), "nelo_fig_dialog_show").empty());
}

TEST_F(FigDialogFrameTest, TheNewLabelNoticeComesOncePerNewWindowWithAnMci) {
  // The mode table test opens 101 without adding a service and sees no message; this entry is what
  // brings the notice.
  doc_.GetEnsembleData()->GetServiceList()->Add(0xD201, 0, "");
  messages_.Answer({platform::IDOK});
  view_->OpenNewFigDialog(101);
  // The first window is still open, so no second notice may come. It would appear as a second text
  // in the comparison.
  view_->OpenNewFigDialog(101);
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kServiceLabelNotice});
}

// Tool windows that record what the view asks of them, with the view's notify flags.
struct SyncRecord {
  // Shared by the browser and the list, so that the calls of both stand in one order.
  std::vector<std::string> calls;
};
// The calls a test wants to see go through Note(), which adds the view's m_bListNotify as it
// stands at that moment; the others do nothing and leave no trace. Note() follows the view
// pointer, so it must not be null by then.
class RecordingBrowser : public IFigBrowserWindow {
 public:
  RecordingBrowser(SyncRecord& r, CNeloView*& view) : r_(r), view_(view) {}
  bool HasWindow() const override { return open; }
  void CreateWindow() override { open = true; }
  // Must not call Note(): the view owns this window until TearDown, when the test's local record
  // and view pointer are already gone.
  void DestroyWindow() override { open = false; }
  void BringToForeground() override {}
  void RefillSignallingCombo() override { Note("signalling"); }
  void OnSelchangeSignalling() override {}
  void OnSelchangeCategory() override {}
  void RefreshServiceCombo() override { Note("services"); }
  void SelectServiceText(std::string_view, int) override {}
  void ResetServiceSelection() override {}
  void SelectLibrary(int) override {}
  void SelectService(long, int, int) override {}
  void SelectCategory(int) override {}
  void ShowKey(int) override {}
  void ShowFig(int, int) override {}
  void SelectItem(int seq) override { Note("browser select " + std::to_string(seq)); }
  // Reads the list's name, so the list must not be null.
  void ShowItems(CFigList* list) override { Note(std::string("browser items ") + list->GetName()); }
  // Starts open, so the view has a browser to keep up to date without creating one first.
  bool open = true;

 private:
  void Note(const std::string& what) {
    r_.calls.push_back(what + " (list notify " + std::to_string(view_->m_bListNotify) + ")");
  }
  SyncRecord& r_;
  CNeloView*& view_;
};
// The counterpart for the list window. It notes m_bBrowserNotify, the flag of the other window,
// and reports a window at all times.
class RecordingList : public IFigListWindow {
 public:
  RecordingList(SyncRecord& r, CNeloView*& view) : r_(r), view_(view) {}
  bool HasWindow() const override { return true; }
  void CreateWindow() override {}
  void DestroyWindow() override {}
  void BringToForeground() override {}
  void Refresh() override { Note("list refresh"); }
  void SelectHeader(std::string_view) override {}
  void SelectItem(std::string_view name, int seq) override {
    Note("list select " + std::string(name) + " " + std::to_string(seq));
  }

 private:
  void Note(const std::string& what) {
    r_.calls.push_back(what + " (browser notify " + std::to_string(view_->m_bBrowserNotify) + ")");
  }
  SyncRecord& r_;
  CNeloView*& view_;
};

TEST_F(FigDialogFrameTest, OkLeavesTheNewItemSelectedInBrowserAndListWithoutEchoes) {
  SyncRecord record;
  // The recorders hold a reference to a plain pointer variable, which the unique_ptr cannot
  // supply.
  CNeloView* view = view_.get();
  view_->SetFigBrowser(std::make_unique<RecordingBrowser>(record, view));
  view_->SetFigListWindow(std::make_unique<RecordingList>(record, view));
  view_->OpenNewFigDialog(17);
  ASSERT_TRUE(driver::Type(Dialog(17), 1000, "2611"));
  ASSERT_TRUE(driver::Click(Dialog(17), platform::IDOK));
  const std::string name = doc_.GetServiceLibrary()->FindList(17)->GetName();
  // The browser is served before the list. Each is filled with the other's flag at 1 and then
  // selects the new item with that flag at 0, so the selection is not passed on. The exact
  // comparison also rules out refills of the signalling and service combos.
  EXPECT_EQ(record.calls, (std::vector<std::string>{
                              "browser items " + name + " (list notify 1)",
                              "browser select 1 (list notify 0)",
                              "list refresh (browser notify 1)",
                              "list select " + name + " 1 (browser notify 0)",
                          }));
  // Both flags must be back at 1 afterwards, or later selections would stay muted.
  EXPECT_EQ(view_->m_bListNotify, 1);
  EXPECT_EQ(view_->m_bBrowserNotify, 1);
  // the browser's close message clears the current service and destroys its window
  view_->SendMessage(kCloseFigBrowser, 2, 0);
  EXPECT_FALSE(view_->IsFigBrowserOpen());
  // The OK above has already left "ApplyCurrentServiceKey" in the record, so only the last entry
  // is compared.
  EXPECT_EQ(doc_.calls.back(), "ClearCurrentService");
}

TEST(FigDialogTableTest, TheTableHoldsThe32DialogsWithTheirCloseMessages) {
  const auto& table = FigDialogTable();
  EXPECT_EQ(table.size(), 32u);
  // The close numbers do not rise with the keys: 5 has 1059 and 206 has 1055. They are pinned one
  // by one, as they cannot be worked out from the key.
  EXPECT_EQ(FindFigDialogEntry(5)->CloseMessage(), 1059u);
  EXPECT_EQ(FindFigDialogEntry(206)->CloseMessage(), 1055u);
  EXPECT_EQ(FindFigDialogEntry(103)->templateId, 163);
  EXPECT_FALSE(FindFigDialogEntry(201)->canOpenNew);
  EXPECT_EQ(FindFigDialogEntry(10)->guard, FigGuard::None);
  EXPECT_EQ(FindFigDialogEntry(106)->guard, FigGuard::Standard);
  EXPECT_EQ(FindFigDialogEntry(206)->guard, FigGuard::Standard);
  EXPECT_EQ(FindFigDialogEntry(12)->className, std::string("CFig12PlaceholderDlg"));
  // A key outside the table gives null, so a caller that takes keys from elsewhere must test the
  // result before using it.
  EXPECT_EQ(FindFigDialogEntry(14), nullptr);
  EXPECT_EQ(kCloseFigBrowser, 1030u);
  EXPECT_EQ(kCloseEgdDialog, 1075u);
  EXPECT_FALSE(RegisterFigDialog(14, nullptr));
}

}  // namespace
}  // namespace vyd::figencoding::testing
