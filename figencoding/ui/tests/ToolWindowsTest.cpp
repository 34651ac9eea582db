// The view's tool windows on the offscreen platform, driven as the operator drives them:
// the FIG browser and the FIG list over fixture libraries (a static and a conditional FIG
// file, a profile that blocks keys), their selection in step through the view, and the
// Statistics, Status, Ensemble Global Data and Test dialogs.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "common/Format.h"
#include "figencoding/model/ClusterList.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/FigItem.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/FigList.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/ui/EnsembleGlobalDataDlg.h"
#include "figencoding/ui/FigBrowserDlg.h"
#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/FigLines.h"
#include "figencoding/ui/FigListDlg.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/StatusDlgs.h"
#include "figencoding/ui/TestDlg.h"
#include "figencoding/ui/ToolWindowSet.h"
#include "figencoding/ui/tests/FakeNeloDocument.h"
#include "figencoding/ui/tests/StubFigDialog.h"
#include "figencoding/ui/tests/UiTestSupport.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding::testing {
namespace {

namespace driver = platform::driver;

// A key is the FIG type times 100 plus the extension, so 9 stands for FIG 0/9 and 103 for FIG 1/3.
// A test that reaches a FIG dialog through Dialog() needs its key in this table, because that
// helper casts to the stub without a check.
constexpr int kStubKeys[] = {9, 17, 18, 19, 28, 101, 103};

// These texts are matched whole against combo box entries and list headers, so they must equal the
// names in the fixture libraries character for character. A differing space makes ChooseText or
// FindLine miss.
constexpr const char* kAnnouncements = "Announcements";
constexpr const char* kAsuName = "Announcement Support (0/18)";
constexpr const char* kAswName = "Announcement Switch (0/19)";
constexpr const char* kPtyName = "Programme Type (0/17)";
constexpr const char* kLabelName = "Programme Service Label (1/1)";

// Googletest builds a new fixture for each test, so a test starts with a fresh document, message
// log and view. Cases looped inside one test share them, which is why such loops close the windows
// and reset the document fields they depend on.
class ToolWindowsTest : public ::testing::Test {
 protected:
  // The application object has to exist before any widget is made. The dialog factories are
  // registered once for the whole suite, and the lambda holds its key by value because it runs
  // later, when a view first needs that dialog.
  static void SetUpTestSuite() {
    EnsureApplication();
    for (int key : kStubKeys)
      RegisterFigDialog(key, [key](CNeloView* view) { return std::make_unique<CStubFigDialog>(view, key); });
  }
  // The registration is global to the process, so it is taken back here. Otherwise suites running
  // later in the same program would get the stubs in place of their own dialogs.
  static void TearDownTestSuite() {
    for (int key : kStubKeys) UnregisterFigDialog(key);
  }
  // The scripted message service goes in before the view exists, so any message raised from then
  // on is recorded rather than shown. The file name is set before a window opens because the
  // window titles quote it.
  void SetUp() override {
    platform::SetMessageService(&messages_);
    doc_.figFileName = "fig_one";
    view_ = std::make_unique<CNeloView>(&doc_);
    InstallToolWindows(*view_);
  }
  // The order matters: windows close while the view and document are still alive, then the view
  // goes, and the message service is withdrawn last so that a message raised during closing still
  // reaches the script.
  void TearDown() override {
    view_->CloseAllDialogs();
    view_.reset();
    platform::SetMessageService(nullptr);
  }

  // The casts are unchecked and rely on InstallToolWindows having supplied these classes. The
  // objects outlive their windows, so tests may still ask a closed browser for HasWindow().
  CFigBrowserDlg* Browser() { return static_cast<CFigBrowserDlg*>(view_->FigBrowser()); }
  CFigListDlg* List() { return static_cast<CFigListDlg*>(view_->FigListWindow()); }
  // Valid just for keys in kStubKeys, where the registered factory makes a CStubFigDialog.
  CStubFigDialog* Dialog(int key) { return static_cast<CStubFigDialog*>(view_->FigDialog(key)); }
  CFigLibrary* Services() { return doc_.GetServiceLibrary(); }
  CFigLibrary* Ensemble() { return doc_.GetEnsembleLibrary(); }
  CServiceList* ServiceList() { return doc_.GetEnsembleData()->GetServiceList(); }

  // A FIG of its own (continuation 0) or the first FIG of a record (1) in the key's list.
  CFigItem* AddFig(int key, const std::string& text, long sid = 0, int kind = -1, int continuation = 0) {
    // The service library is searched first, then the ensemble library. With the standard fixture
    // a key such as 17 is found in the first. A key that is in neither leaves a null list, which
    // the code below would dereference.
    CFigList* list = Services()->FindList(key);
    if (!list) list = Ensemble()->FindList(key);
    // The raw pointer is handed to the list and no test deletes it. Callers use the returned
    // pointer to set further fields or to compare identity.
    auto* item = new CFigItem();
    item->SetText(text.c_str());
    item->SetContinuation(continuation);
    // The default kind of -1 leaves the item without a service key, so it belongs to no service
    // and disappears once the browser filters by one.
    if (kind >= 0) item->SetKeyValue(sid, kind);
    // A continuation is appended behind its record, while other FIGs go through AddItem, which
    // numbers them. Both return 0 on success. EXPECT is used because an ASSERT cannot return from
    // a function with a result.
    EXPECT_EQ(continuation == 2 ? list->AppendItem(item) : list->AddItem(item), 0);
    return item;
  }
  // A further FIG of the record last added to the key's list.
  CFigItem* AddContinuation(int key, const std::string& text, int sequence) {
    // Unlike AddFig, this looks in the service library alone, so the key must belong to a service
    // FIG.
    CFigList* list = Services()->FindList(key);
    auto* item = new CFigItem();
    item->SetText(text.c_str());
    item->SetContinuation(2);
    // The number is passed in by the caller so that the continuation carries the same sequence as
    // the first FIG of its record. AddFig leaves the numbering to the list.
    item->SetSequence(sequence);
    EXPECT_EQ(list->AppendItem(item), 0);
    return item;
  }

  // A failed ASSERT leaves just this helper and the calling test runs on, so later failures in a
  // log may merely follow from the window not having opened.
  void OpenBrowser() {
    view_->OnCommand(ID_FIG_BROWSER);
    ASSERT_TRUE(Browser()->HasWindow());
  }
  void OpenList() {
    view_->OnCommand(ID_FIG_LIST);
    ASSERT_TRUE(List()->HasWindow());
  }
  // The browser on a category and FIG, as the operator chooses them.
  void BrowseTo(const char* signalling, const char* category, const char* fig = nullptr) {
    // The order is fixed: the signalling choice refills the categories and the category choice
    // refills the FIGs, so a text chosen too early would not be in its box yet or would be
    // replaced.
    ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_SIGNALLING, signalling));
    ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_CATEGORY, category));
    // Without a FIG the browser stays on the one it selected itself for the category.
    if (fig) {
      ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_FIG, fig));
    }
  }
  // The lines are read from the control on each call, so a vector kept from before a change is a
  // snapshot and does not follow the window.
  std::vector<std::string> Items() { return driver::Lines(Browser(), IDC_BROWSER_ITEMS); }
  std::vector<std::string> ListLines() { return driver::Lines(List(), IDC_FIGLIST_LIST); }
  // Gives the index of the first line equal to the whole text, or -1. Callers must check for -1
  // before they add an offset to the result.
  int LineOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text) return static_cast<int>(i);
    return -1;
  }
  QWidget* BrowserControl(int id) { return platform::FindControl(Browser(), id); }
  QWidget* ListControl(int id) { return platform::FindControl(List(), id); }
  platform::ListBox* ListBoxOf(QWidget* dialog, int id) { return platform::FindControlAs<platform::ListBox>(dialog, id); }

  // The view keeps a pointer to the document, so the document is declared first and therefore
  // destroyed after it.
  FakeNeloDocument doc_;
  platform::ScriptedMessageService messages_;
  std::unique_ptr<CNeloView> view_;
};

// --- the lines ------------------------------------------------------------------------------

TEST(FigLinesTest, KeysAndSequenceNumbersReadBackWhole) {
  // Sequence 105 is chosen because it needs three digits. A reader or writer that assumed two
  // would turn it into 10 or 05.
  CFigItem item;
  item.SetText("0511c001");
  item.SetSequence(105);
  EXPECT_EQ(*BrowserItemLine(item, nullptr), "105");
  EXPECT_EQ(*FigListItemLine(17, item, nullptr), " 0/17\t105\t0511c001");
  // Continuation 2 marks a further FIG of a record. Both line functions return no value for it, so
  // the callers skip it rather than show an empty line.
  item.SetContinuation(2);
  EXPECT_FALSE(BrowserItemLine(item, nullptr));
  EXPECT_FALSE(FigListItemLine(17, item, nullptr));

  struct Case {
    const char* line;
    int key;  // -1: none
    bool itemLine;
    int sequence;  // -1: none
  };
  // A tab directly after the key marks an item line, and a space with dashes marks a header. The
  // key is read from both: " 1/01" gives 1 * 100 + 1 = 101. The empty separator line has no key
  // and is not an item line.
  const Case cases[] = {
      {" 0/18 --------\tAnnouncement Support (0/18)", 18, false, -1},
      {" 0/18\t07: Service= c001\t0612c0010001", 18, true, 7},
      {" 0/18\t105: Service= c001\t0612c0010001", 18, true, 105},
      {" 1/01\t09\t15010c01", 101, true, 9},
      {" 2/05 --------\tExtended Data Service Label (2/5)", 205, false, -1},
      {"", -1, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<int> key = ReadFigListKey(c.line);
    EXPECT_EQ(key.value_or(-1), c.key);
    EXPECT_EQ(IsFigListItemLine(c.line), c.itemLine);
    // The sequence is checked just on item lines, since headers and separators carry none.
    if (c.itemLine) {
      EXPECT_EQ(ReadFigListSequence(c.line).value_or(-1), c.sequence);
    }
  }
  // Browser lines start with the number itself, ended by a colon or by the end of the line. So
  // "07" reads as 7 without a description behind it.
  EXPECT_EQ(ReadBrowserSequence("105: Service= c001").value_or(-1), 105);
  EXPECT_EQ(ReadBrowserSequence("07").value_or(-1), 7);
  EXPECT_FALSE(ReadBrowserSequence(""));
}

// --- the FIG browser ------------------------------------------------------------------------

struct ProfileCase {
  // offered tells whether FIG 0/18 appears in the browser, and used is the exemption mask the
  // document must have recorded afterwards.
  const char* name;
  int workMode;
  uint32_t fig0Exempt;
  bool offered;
  uint32_t used;
};

TEST_F(ToolWindowsTest, TheProfileBlocksFig0_18UnlessItsExemptionBitIsSet) {
  // Index 0 of the mask array is FIG type 0, and the bit number is the extension, so FIG 0/18
  // needs 1u << 18 = 0x40000. The second row clears precisely that bit, showing that exemptions
  // for other FIGs do not help. In server mode the exemption works but is not recorded as used.
  const ProfileCase cases[] = {
      {"blocked, no exemption", kWorkModeCoding, 0, false, 0},
      {"blocked, other bits exempted", kWorkModeCoding, 0x41A31040 & ~(1u << 18), false, 0},
      {"blocked, bit 18 exempted", kWorkModeCoding, 1u << 18, true, 1u << 18},
      {"blocked, bit 18 exempted, server mode", kWorkModeServer, 1u << 18, true, 0},
  };
  doc_.blockedKeys = {18};
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.workMode = c.workMode;
    doc_.exemptMask[0] = c.fig0Exempt;
    // The document is shared by the cases, so the record of used exemptions is reset, or the bit
    // from the third case would still be set in the fourth.
    doc_.exemptUsed[0] = 0;
    OpenBrowser();
    BrowseTo(kServiceInfoText, kAnnouncements);
    const std::vector<std::string> figs = driver::Entries(Browser(), IDC_BROWSER_FIG);
    EXPECT_EQ(LineOf(figs, kAsuName) >= 0, c.offered);
    EXPECT_GE(LineOf(figs, kAswName), 0);  // the others stay
    EXPECT_EQ(doc_.exemptUsed[0], c.used);
    // The browser is closed within the loop so that the next case opens it afresh and fills it
    // under its own mask and work mode.
    view_->SendMessage(kCloseFigBrowser, 1, 0);
    EXPECT_FALSE(Browser()->HasWindow());
  }
}

TEST_F(ToolWindowsTest, TheBrowserOpensOnTheFirstCategoryWithTheFileNameInItsTitle) {
  OpenBrowser();
  EXPECT_EQ(Browser()->windowTitle().toStdString(), "Contents of FIG File \"fig_one\"");
  EXPECT_EQ(driver::Entries(Browser(), IDC_BROWSER_SIGNALLING), (std::vector<std::string>{"Service Info", "Ensemble Info"}));
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_CATEGORY), "Labels");
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_FIG), kLabelName);
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_SERVICE), kServiceNotDefinedLine);
  EXPECT_EQ(Browser()->pos(), QPoint(10, 100));
  EXPECT_GT(GetFigBrowserRect().right, 0);  // the placement reference of the FIG dialogs
  // The signalling choice also sets the document's current library: the service library on
  // opening, the ensemble library after the choice below. Code that works on the current library
  // depends on this switch.
  EXPECT_EQ(doc_.currentLibrary, Services());
  ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_SIGNALLING, kEnsembleInfoText));
  EXPECT_EQ(doc_.currentLibrary, Ensemble());
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_CATEGORY), "LTO, Frequencies, TII, SC Trigger");
}

TEST_F(ToolWindowsTest, AServiceShowsOnlyItsItemsAndTheFirstLineShowsAllAgain) {
  ServiceList()->Add(0xc001, 0, "Radio One");
  ServiceList()->Add(0xc002, 0, "Radio Two");
  // Items 01 and 02 belong to one service each and 03 to none. The filter must therefore leave one
  // line, and item 03 can be seen just while no service is chosen.
  AddFig(17, "0511c00100", 0xc001, 0);
  AddFig(17, "0511c00200", 0xc002, 0);
  AddFig(17, "0511c00300");  // no service key
  OpenBrowser();
  BrowseTo(kServiceInfoText, "Programme Type", kPtyName);
  EXPECT_EQ(Items(), (std::vector<std::string>{"01", "02", "03"}));
  ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_SERVICE, "Radio One   (c001)"));
  ASSERT_NE(doc_.currentService, nullptr);
  // Choosing a service in the box makes it the document's current service, and that is what the
  // item list is filtered by.
  EXPECT_EQ(doc_.currentService->GetSId(), 0xc001u);
  EXPECT_EQ(Items(), (std::vector<std::string>{"01"}));
  // the service's filter holds when the view refreshes the browser
  view_->RefreshFigBrowser();
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_SERVICE), "Radio One   (c001)");
  // Choosing the category and FIG again must not drop the filter either, so item 01 still stands
  // alone.
  BrowseTo(kServiceInfoText, "Programme Type", kPtyName);
  EXPECT_EQ(Items(), (std::vector<std::string>{"01"}));
  // The first line of the service box means no service: it sets the current service to null and
  // lifts the filter.
  ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_SERVICE, kServiceNotDefinedLine));
  EXPECT_EQ(doc_.currentService, nullptr);
  EXPECT_EQ(Items(), (std::vector<std::string>{"01", "02", "03"}));
  // closing the browser clears the current service
  ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_SERVICE, "Radio Two   (c002)"));
  ASSERT_TRUE(driver::Click(Browser(), platform::IDOK));
  EXPECT_FALSE(Browser()->HasWindow());
  EXPECT_EQ(doc_.currentService, nullptr);
}

TEST_F(ToolWindowsTest, ContinuationFigsGetNoLineAndRecordsShowTheirDescription) {
  // Three FIGs form two records: the first record has a continuation with the same sequence 1, and
  // the second starts at 2. The continuation uses up no number, so the next record shows as 02 and
  // not 03.
  CFigItem* first = AddFig(18, "0612c0010001", 0xc001, 0, 1);
  // The description in the lines comes from the key text of the record's first FIG. Without it the
  // line would be the bare number.
  first->SetKeyText("Service= c001");
  AddContinuation(18, "0612c0010002", first->GetSequence());
  AddFig(18, "0612c0020001", 0xc002, 0, 1)->SetKeyText("Service= c002");
  OpenBrowser();
  BrowseTo(kServiceInfoText, kAnnouncements, kAsuName);
  EXPECT_EQ(Items(), (std::vector<std::string>{"01: Service= c001", "02: Service= c002"}));
  OpenList();
  const std::vector<std::string> lines = ListLines();
  const int header = LineOf(lines, " 0/18 --------\tAnnouncement Support (0/18)");
  // Stops the test when the header is missing, because the offsets below would otherwise address
  // unrelated lines.
  ASSERT_GE(header, 0);
  EXPECT_EQ(lines[header + 1], " 0/18\t01: Service= c001\t0612c0010001");
  EXPECT_EQ(lines[header + 2], " 0/18\t02: Service= c002\t0612c0020001");
  // An empty line closes the block, directly after the second record. The continuation's text
  // therefore has no line of its own here either.
  EXPECT_EQ(lines[header + 3], "");
}

struct ReadOnlyCase {
  const char* name;
  int providerMode;
  int workMode;
  const char* signalling;
  const char* category;
  const char* fig;
  bool readOnly;
};

TEST_F(ToolWindowsTest, ReadOnlyKeysDisableAddAndDeleteInBothWindows) {
  // The work mode is coding throughout, so the difference comes from the provider mode and the
  // key. FIG 1/1 is read-only for EP but editable for SP, and for EP FIG 1/3 stays editable while
  // 1/0, 1/1 and 1/5 do not.
  const ReadOnlyCase cases[] = {
      {"EP, FIG 1/1", kProviderModeEp, kWorkModeCoding, kServiceInfoText, "Labels", kLabelName, true},
      {"EP, FIG 1/5", kProviderModeEp, kWorkModeCoding, kServiceInfoText, "Labels", "Data Service Label (1/5)", true},
      {"EP, FIG 1/3", kProviderModeEp, kWorkModeCoding, kEnsembleInfoText, "Region Definition/ LSA",
       "Region Label (1/3)", false},
      {"EP, FIG 1/0", kProviderModeEp, kWorkModeCoding, kEnsembleInfoText, "Ensemble Label", "Ensemble Label (1/0)",
       true},
      {"SP, FIG 1/1", kProviderModeSp, kWorkModeCoding, kServiceInfoText, "Labels", kLabelName, false},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.providerMode = c.providerMode;
    doc_.workMode = c.workMode;
    OpenBrowser();
    BrowseTo(c.signalling, c.category, c.fig);
    EXPECT_EQ(BrowserControl(IDC_BROWSER_ADD)->isEnabled(), !c.readOnly);
    EXPECT_EQ(BrowserControl(IDC_BROWSER_DELETE)->isEnabled(), !c.readOnly);
    // A read-only FIG can still be opened, so this button stays usable and just changes its
    // caption.
    EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_MODIFY), c.readOnly ? "Show" : "Modify");
    OpenList();
    // FindLine takes the FIG's name and gives its header line. A header is enough to set the
    // buttons, so no item has to be in the list.
    const int header = List()->FindLine(c.fig);
    ASSERT_GE(header, 0);
    ASSERT_TRUE(driver::SelectLine(List(), IDC_FIGLIST_LIST, header));
    EXPECT_EQ(ListControl(IDC_FIGLIST_ADD)->isEnabled(), !c.readOnly);
    EXPECT_EQ(ListControl(IDC_FIGLIST_DELETE)->isEnabled(), !c.readOnly);
    EXPECT_EQ(driver::Text(List(), IDC_FIGLIST_MODIFY), c.readOnly ? "Show" : "Modify");
    // Both windows close here so that the next case opens them under its own provider mode.
    view_->CloseAllDialogs();
  }
}

struct ConditionalCase {
  const char* name;
  int figFileType;
  int key;
  const char* fig;
  bool opens;
};

TEST_F(ToolWindowsTest, Figs0_19And0_28AreAddedOnlyInAConditionalFigFile) {
  // The first two rows are refused by the file type. The third shows that the same key opens in a
  // conditional file, and the fourth that a static file accepts a FIG other than these two.
  const ConditionalCase cases[] = {
      {"0/19, static", kFigFileStatic, 19, kAswName, false},
      {"0/28, static", kFigFileStatic, 28, "FM Announcement Switch (0/28)", false},
      {"0/19, conditional", kFigFileConditional, 19, kAswName, true},
      {"0/18, static", kFigFileStatic, 18, kAsuName, true},
  };
  for (const ConditionalCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.figFileType = c.figFileType;
    // The message log outlives a case, so it is emptied before each window is tried. Otherwise a
    // refusal from the browser would be counted again for the list.
    messages_.Clear();
    // from the browser
    OpenBrowser();
    BrowseTo(kServiceInfoText, kAnnouncements, c.fig);
    ASSERT_TRUE(driver::Click(Browser(), IDC_BROWSER_ADD));
    // Opening and the refusal text exclude each other: either the dialog has a window and no
    // message came, or there is exactly one message and no window.
    EXPECT_EQ(Dialog(c.key)->HasWindow(), c.opens);
    EXPECT_EQ(messages_.Texts(), c.opens ? std::vector<std::string>{} : std::vector<std::string>{kConditionalOnlyText});
    view_->CloseAllDialogs();
    // from the FIG list (a conditional file lists only 0/19 and 0/28)
    messages_.Clear();
    OpenList();
    // In a static file 0/19 and 0/28 are still listed. The refusal comes when Add is clicked, not
    // from a missing header.
    const int header = List()->FindLine(c.fig);
    ASSERT_GE(header, 0);
    ASSERT_TRUE(driver::SelectLine(List(), IDC_FIGLIST_LIST, header));
    ASSERT_TRUE(driver::Click(List(), IDC_FIGLIST_ADD));
    EXPECT_EQ(Dialog(c.key)->HasWindow(), c.opens);
    EXPECT_EQ(messages_.Texts(), c.opens ? std::vector<std::string>{} : std::vector<std::string>{kConditionalOnlyText});
    // No key may stay remembered after Add, whether the dialog opened or the request was refused.
    EXPECT_EQ(List()->RememberedKey(), -1);
    view_->CloseAllDialogs();
  }
}

TEST_F(ToolWindowsTest, ShowModeHidesEmptyCategoriesAndListsAndLeavesOnlyShow) {
  doc_.workMode = kWorkModeShow;
  // One item each in FIG 0/17 and FIG 1/1 is all the libraries hold, so these two lists are the
  // only ones that may remain visible in show mode.
  AddFig(17, "0511c00100", 0xc001, 0);
  AddFig(101, "1501c001526164696f204f6e652020202020202020ff00");
  OpenBrowser();
  EXPECT_EQ(driver::Entries(Browser(), IDC_BROWSER_CATEGORY),
            (std::vector<std::string>{"Labels", "Programme Type"}));  // an alias holds no items
  EXPECT_EQ(driver::Entries(Browser(), IDC_BROWSER_FIG), (std::vector<std::string>{kLabelName}));
  ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_CATEGORY, "Programme Type"));
  EXPECT_EQ(driver::Entries(Browser(), IDC_BROWSER_FIG), (std::vector<std::string>{kPtyName}));
  EXPECT_FALSE(BrowserControl(IDC_BROWSER_ADD)->isVisible());
  EXPECT_FALSE(BrowserControl(IDC_BROWSER_DELETE)->isVisible());
  EXPECT_TRUE(BrowserControl(IDC_BROWSER_MODIFY)->isVisible());
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_MODIFY), "Show");
  // Modify moves to the place of the hidden Add button, so no gap is left at the start of the row.
  EXPECT_EQ(BrowserControl(IDC_BROWSER_MODIFY)->pos(), BrowserControl(IDC_BROWSER_ADD)->pos());
  ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_SIGNALLING, kEnsembleInfoText));
  // With no items on the ensemble side the boxes show placeholder texts instead of being empty.
  // These are ordinary entries to the driver, so they must not be taken for a category or a FIG.
  EXPECT_EQ(driver::Entries(Browser(), IDC_BROWSER_CATEGORY), (std::vector<std::string>{kNoCategoriesText}));
  EXPECT_EQ(driver::Entries(Browser(), IDC_BROWSER_FIG), (std::vector<std::string>{kNoFigsText}));
  EXPECT_TRUE(Items().empty());
  SavePicture(Browser(), "nelo_fig_browser_show");

  OpenList();
  // An empty line precedes each shown header, including the first. Lists without items leave out
  // both their header and their separator.
  EXPECT_EQ(ListLines(), (std::vector<std::string>{"", " 0/17 --------\tProgramme Type (0/17)", " 0/17\t01\t0511c00100", "",
                                                   " 1/01 --------\tProgramme Service Label (1/1)",
                                                   " 1/01\t01\t1501c001526164696f204f6e652020202020202020ff00"}));
  EXPECT_FALSE(ListControl(IDC_FIGLIST_ADD)->isVisible());
  EXPECT_EQ(driver::Text(List(), IDC_FIGLIST_MODIFY), "Show");
}

// --- the FIG list ---------------------------------------------------------------------------

// Libraries with the lists of FIG 0/9 (ensemble) and FIG 1/1 (service) only.
std::unique_ptr<CFigLibrary> LibraryWithOneList(const char* groupName, int key, const char* listName) {
  auto library = std::make_unique<CFigLibrary>();
  // The group and the list are created raw and handed over, the list to the group and the group to
  // the library. The caller holds the library alone.
  auto* group = new CFigGroup();
  group->SetName(groupName);
  group->AddKey(key);
  auto* list = new CFigList();
  list->SetName(listName);
  // The key is split back into its two parts: 101 gives type 1 and extension 1, and 9 gives type 0
  // and extension 9. They have to agree with the key added to the group.
  list->SetType(key / 100);
  list->SetExtension(key % 100);
  list->SetRepetition(1000);
  group->AddList(list);
  library->AddGroup(group);
  return library;
}

TEST_F(ToolWindowsTest, AStaticFileOf0_9And1_1BeginsWithAnEmptyLine) {
  // The ensemble library is passed first, the service library second. The FIGs are added
  // afterwards, since they must go into the new lists. Key 9 is not in the new service library, so
  // AddFig takes the ensemble one.
  doc_.ReplaceLibraries(LibraryWithOneList("LTO", 9, "Country, LTO & Int. Table (0/9)"),
                        LibraryWithOneList("Labels", 101, kLabelName));
  AddFig(9, "040902e001");
  AddFig(101, "1501c001526164696f204f6e652020202020202020ff00", 0xc001, 0);
  AddFig(101, "1501c002526164696f2054776f2020202020202020ff00", 0xc002, 0);
  OpenList();
  EXPECT_EQ(List()->windowTitle().toStdString(), "Contents of FIG File \"fig_one\"");
  EXPECT_EQ(ListLines(), (std::vector<std::string>{"", " 0/09 --------\tCountry, LTO & Int. Table (0/9)",
                                                   " 0/09\t01\t040902e001", "",
                                                   " 1/01 --------\tProgramme Service Label (1/1)",
                                                   " 1/01\t01\t1501c001526164696f204f6e652020202020202020ff00",
                                                   " 1/01\t02\t1501c002526164696f2054776f2020202020202020ff00"}));
  EXPECT_EQ(ListBoxOf(List(), IDC_FIGLIST_LIST)->TabStops(), (std::vector<int>{42, 230}));
  EXPECT_EQ(List()->pos(), QPoint(340, 100));
  EXPECT_FALSE(ListControl(IDC_FIGLIST_TEST)->isVisible());  // test mode off
  EXPECT_EQ(List()->FindItemLine(kLabelName, 2), 6);
  EXPECT_EQ(List()->FindItemLine(kLabelName, 3), -1);
  SavePicture(List(), "nelo_fig_list");
}

TEST_F(ToolWindowsTest, AConditionalFileListsOnly0_19And0_28AsFarAsTheProfileAllows) {
  struct Case {
    const char* name;
    std::set<int> blocked;
    std::vector<std::string> headers;
  };
  const Case cases[] = {
      {"nothing blocked", {}, {" 0/19 --------\tAnnouncement Switch (0/19)", " 0/28 --------\tFM Announcement Switch (0/28)"}},
      {"0/28 blocked", {28}, {" 0/19 --------\tAnnouncement Switch (0/19)"}},
      {"0/19 blocked, exempted all the same", {19}, {" 0/28 --------\tFM Announcement Switch (0/28)"}},
  };
  doc_.figFileType = kFigFileConditional;
  // With every bit set, an exemption would free 0/19 if it counted here. The last case shows that
  // the block still holds in a conditional file.
  doc_.exemptMask[0] = 0xFFFFFFFFu;  // exemptions count only in a static FIG file
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.blockedKeys = c.blocked;
    OpenList();
    std::vector<std::string> headers;
    // The libraries hold no items in this test, so the lines left after dropping the blank
    // separators are the headers.
    for (const std::string& line : ListLines())
      if (!line.empty()) headers.push_back(line);
    EXPECT_EQ(headers, c.headers);
    view_->CloseAllDialogs();
  }
}

TEST_F(ToolWindowsTest, WhileTheListNotifyFlagIsClearedTheListIgnoresRequestsAndSelections) {
  AddFig(17, "0511c00100", 0xc001, 0);
  OpenBrowser();
  OpenList();
  // Puts both windows on FIG 1/1 first, which gives a known list selection to compare with while
  // the flag is cleared.
  BrowseTo(kServiceInfoText, "Labels", kLabelName);
  const int ptyHeader = List()->FindLine(kPtyName);
  ASSERT_GE(ptyHeader, 0);
  // The flag is the view's guard against echo between the windows. While it is 0 the list must
  // ignore requests to select and must not report its own selections to the browser.
  view_->m_bListNotify = 0;
  List()->SelectHeader(kPtyName);
  List()->SelectItem(kPtyName, 1);
  EXPECT_EQ(ListBoxOf(List(), IDC_FIGLIST_LIST)->GetCurSel(), List()->FindLine(kLabelName));
  // ptyHeader + 1 is the line of the one FIG 0/17 item added above.
  ASSERT_TRUE(driver::SelectLine(List(), IDC_FIGLIST_LIST, ptyHeader + 1));
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_FIG), kLabelName);  // the browser did not follow
  // With the flag set again, choosing the same line moves the browser. Code that clears the flag
  // has to set it back, or the windows stay out of step.
  view_->m_bListNotify = 1;
  ASSERT_TRUE(driver::SelectLine(List(), IDC_FIGLIST_LIST, ptyHeader + 1));
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_FIG), kPtyName);
}

TEST_F(ToolWindowsTest, ADoubleClickOnAHeaderOpensANewFigInCodingModeOnly) {
  const struct {
    int workMode;
    bool opens;
  } cases[] = {{kWorkModeCoding, true}, {kWorkModeShow, false}};
  AddFig(17, "0511c00100", 0xc001, 0);  // show mode lists only FIGs with items
  for (const auto& c : cases) {
    SCOPED_TRACE(c.workMode);
    doc_.workMode = c.workMode;
    OpenList();
    const int header = List()->FindLine(kPtyName);
    ASSERT_GE(header, 0);
    ASSERT_TRUE(driver::DoubleClickLine(List(), IDC_FIGLIST_LIST, header));
    EXPECT_EQ(Dialog(17)->HasWindow(), c.opens);
    if (c.opens) {
      // A null item tells the dialog to create a FIG. A double click on an item line hands over
      // that item instead.
      EXPECT_EQ(Dialog(17)->m_pItem, nullptr);  // a new FIG
    }
    view_->CloseAllDialogs();
  }
}

TEST_F(ToolWindowsTest, DeleteOnAFig0_18HeaderAsksButDeletesNothing) {
  CFigItem* record = AddFig(18, "0612c0010001", 0xc001, 0, 1);
  record->SetKeyText("Service= c001");
  OpenList();
  const int header = List()->FindLine(kAsuName);
  ASSERT_TRUE(driver::SelectLine(List(), IDC_FIGLIST_LIST, header));
  // The answer is queued before the click because the question is asked and answered inside it.
  messages_.Answer(platform::IDYES);
  ASSERT_TRUE(driver::Click(List(), IDC_FIGLIST_DELETE));
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{kDeleteQuestionText}));
  // The header stands for the list and not for a record, so even Yes leaves the one record in
  // place.
  EXPECT_EQ(Services()->FindList(18)->GetCount(), 1);
  // on the item: No keeps it, Yes deletes it and the header is selected again
  ASSERT_TRUE(driver::SelectLine(List(), IDC_FIGLIST_LIST, header + 1));
  // The answers are used up in order: No for the first click, which keeps the record, and Yes for
  // the second, which removes it.
  messages_.Answer({platform::IDNO, platform::IDYES});
  ASSERT_TRUE(driver::Click(List(), IDC_FIGLIST_DELETE));
  EXPECT_EQ(Services()->FindList(18)->GetCount(), 1);
  ASSERT_TRUE(driver::Click(List(), IDC_FIGLIST_DELETE));
  EXPECT_EQ(Services()->FindList(18)->GetCount(), 0);
  EXPECT_EQ(ListBoxOf(List(), IDC_FIGLIST_LIST)->GetCurSel(), List()->FindLine(kAsuName));
  // a FIG of its own is deleted without the question
  AddFig(17, "0511c00100", 0xc001, 0);
  // AddFig writes directly into the model and tells no window, so the list has to be refreshed
  // before the new line can be found.
  List()->Refresh();
  messages_.Clear();
  ASSERT_TRUE(driver::SelectLine(List(), IDC_FIGLIST_LIST, List()->FindItemLine(kPtyName, 1)));
  ASSERT_TRUE(driver::Click(List(), IDC_FIGLIST_DELETE));
  EXPECT_TRUE(messages_.Texts().empty());
  EXPECT_EQ(Services()->FindList(17)->GetCount(), 0);
}

TEST_F(ToolWindowsTest, Item105OfAListIsOpenedAndDeletedAsItself) {
  // a list of 110 items: from item 100 on the lines show three digits
  std::vector<CFigItem*> items;
  // The number is written low byte first, so item 105 = 0x69 gets the text 0511c06900. Each item
  // thus has a text of its own and a mix-up shows in the dialog's value.
  for (int i = 1; i <= 110; ++i) items.push_back(AddFig(17, Format("0511c0%02x%02x", i & 0xFF, i >> 8), 0xc001, 0));
  // Sequences start at 1 and indexes at 0, so items[104] is number 105.
  ASSERT_EQ(items[104]->GetSequence(), 105);

  // the browser
  OpenBrowser();
  BrowseTo(kServiceInfoText, "Programme Type", kPtyName);
  ASSERT_EQ(Items().size(), 110u);
  EXPECT_EQ(Items()[104], "105");
  ASSERT_TRUE(driver::SelectLine(Browser(), IDC_BROWSER_ITEMS, 104));
  ASSERT_TRUE(driver::Click(Browser(), IDC_BROWSER_MODIFY));
  ASSERT_TRUE(Dialog(17)->HasWindow());
  EXPECT_EQ(Dialog(17)->m_pItem, items[104]);
  EXPECT_EQ(Dialog(17)->m_strValue, items[104]->Text());
  // The dialog is closed through its own close message before the delete, so it no longer holds
  // the item that is about to go.
  view_->SendMessage(Dialog(17)->CloseMessage(), 2, 0);
  ASSERT_TRUE(driver::SelectLine(Browser(), IDC_BROWSER_ITEMS, 104));
  ASSERT_TRUE(driver::Click(Browser(), IDC_BROWSER_DELETE));
  CFigList* list = Services()->FindList(17);
  EXPECT_EQ(list->GetCount(), 109);
  // Item 10 must survive: a reader that took two digits of "105" would have deleted that one
  // instead.
  EXPECT_EQ(list->FindItem(105), nullptr);
  EXPECT_NE(list->FindItem(10), nullptr);

  // the FIG list: item 106
  OpenList();
  // Deleting 105 does not renumber the rest, so 106 keeps its number and is still items[105]. The
  // line is looked up by number because positions have moved up by one.
  const int line = List()->FindItemLine(kPtyName, 106);
  ASSERT_GE(line, 0);
  // The ten characters are the five of " 0/17", a tab, the three digits of 106 and the closing
  // tab. The tab proves that the number ends there.
  EXPECT_EQ(ListLines()[line].substr(0, 10), " 0/17\t106\t");
  ASSERT_TRUE(driver::DoubleClickLine(List(), IDC_FIGLIST_LIST, line));
  EXPECT_EQ(Dialog(17)->m_pItem, items[105]);
  view_->SendMessage(Dialog(17)->CloseMessage(), 2, 0);
  ASSERT_TRUE(driver::SelectLine(List(), IDC_FIGLIST_LIST, line));
  ASSERT_TRUE(driver::Click(List(), IDC_FIGLIST_DELETE));
  EXPECT_EQ(list->GetCount(), 108);
  // Items 10 and 1 are checked again below, since they are what a shortened reading of 106 would
  // hit.
  EXPECT_EQ(list->FindItem(106), nullptr);
  EXPECT_NE(list->FindItem(10), nullptr);
  EXPECT_NE(list->FindItem(1), nullptr);
}

// --- the two windows in step ------------------------------------------------------------------

TEST_F(ToolWindowsTest, ASelectionInOneWindowSelectsTheSameItemInTheOtherWithoutEcho) {
  ServiceList()->Add(0xc001, 0, "Radio One");
  ServiceList()->Add(0xc002, 0, "Radio Two");
  AddFig(17, "0511c00100", 0xc001, 0);
  AddFig(17, "0511c00200", 0xc002, 0);
  AddFig(101, "1501c001526164696f204f6e652020202020202020ff00", 0xc001, 0);
  OpenBrowser();
  OpenList();
  platform::ListBox* listBox = ListBoxOf(List(), IDC_FIGLIST_LIST);
  platform::ListBox* items = ListBoxOf(Browser(), IDC_BROWSER_ITEMS);
  // The counters show that one choice by the operator causes one move in the other window. An echo
  // between the windows would raise them above 1 even if the final selection looked right. Moves
  // to an invalid row, as when a box is emptied, are not counted.
  int listMoves = 0;
  int browserMoves = 0;
  QObject::connect(listBox->selectionModel(), &QItemSelectionModel::currentRowChanged,
                   [&](const QModelIndex& now, const QModelIndex&) { listMoves += now.isValid() ? 1 : 0; });

  // browser -> list
  BrowseTo(kServiceInfoText, "Programme Type", kPtyName);
  EXPECT_EQ(listBox->GetCurSel(), List()->FindLine(kPtyName));  // the FIG's header
  // BrowseTo has already moved the list to the header, so the count starts again for the item
  // selection alone.
  listMoves = 0;
  // Browser index 1 is the item with sequence 2. The list finds its line by FIG name and sequence,
  // since its own indexes also count headers and blanks.
  ASSERT_TRUE(driver::SelectLine(Browser(), IDC_BROWSER_ITEMS, 1));
  EXPECT_EQ(listBox->GetCurSel(), List()->FindItemLine(kPtyName, 2));
  EXPECT_EQ(listMoves, 1);
  EXPECT_EQ(items->GetCurSel(), 1);  // the browser kept its own selection
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_SERVICE), "Radio Two   (c002)");  // shown, not filtered
  // Selecting an item in the browser displays its service in the box but leaves the current
  // service null, so the other items stay visible.
  EXPECT_EQ(doc_.currentService, nullptr);
  EXPECT_EQ(view_->m_bListNotify, 1);
  EXPECT_EQ(view_->m_bBrowserNotify, 1);

  // list -> browser
  QObject::connect(items->selectionModel(), &QItemSelectionModel::currentRowChanged,
                   [&](const QModelIndex& now, const QModelIndex&) { browserMoves += now.isValid() ? 1 : 0; });
  // This direction behaves differently: a choice in the list also makes the item's service
  // current, so the browser is filtered down to that service's items.
  const int labelLine = List()->FindItemLine(kLabelName, 1);
  ASSERT_TRUE(driver::SelectLine(List(), IDC_FIGLIST_LIST, labelLine));
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_CATEGORY), "Labels");
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_FIG), kLabelName);
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_SERVICE), "Radio One   (c001)");
  ASSERT_NE(doc_.currentService, nullptr);
  EXPECT_EQ(items->GetCurSel(), 0);
  EXPECT_EQ(Items(), (std::vector<std::string>{"01"}));
  EXPECT_EQ(browserMoves, 1);
  EXPECT_EQ(listBox->GetCurSel(), labelLine);  // the list was not moved back
  EXPECT_EQ(view_->m_bListNotify, 1);
  EXPECT_EQ(view_->m_bBrowserNotify, 1);

  // a browser opened after the list shows the list's FIG
  view_->SendMessage(kCloseFigBrowser, 1, 0);
  // Chosen while the browser is closed, so there is nothing to notify. The browser has to take up
  // this selection when it opens.
  ASSERT_TRUE(driver::SelectLine(List(), IDC_FIGLIST_LIST, List()->FindItemLine(kPtyName, 2)));
  OpenBrowser();
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_FIG), kPtyName);
  // The box is looked up anew because the browser was closed and reopened. The filter for Radio
  // Two leaves one line, so the selected index is 0 although the item keeps its number 02.
  EXPECT_EQ(ListBoxOf(Browser(), IDC_BROWSER_ITEMS)->GetCurSel(), 0);
  EXPECT_EQ(Items(), (std::vector<std::string>{"02"}));
  SavePicture(Browser(), "nelo_fig_browser");
}

TEST_F(ToolWindowsTest, AfterOkTheNewItemIsSelectedInBrowserAndList) {
  OpenBrowser();
  OpenList();
  BrowseTo(kServiceInfoText, "Programme Type", kPtyName);
  ASSERT_TRUE(driver::Click(Browser(), IDC_BROWSER_ADD));
  ASSERT_TRUE(Dialog(17)->HasWindow());
  // The text goes into the stub's edit field, and OK turns it into the new item. No refresh is
  // called here, so the dialog's way through the view has to update both windows.
  ASSERT_TRUE(driver::Type(Dialog(17), 1000, "0511c00700"));
  ASSERT_TRUE(driver::Click(Dialog(17), platform::IDOK));
  EXPECT_FALSE(Dialog(17)->HasWindow());
  EXPECT_EQ(Items(), (std::vector<std::string>{"01"}));
  EXPECT_EQ(ListBoxOf(Browser(), IDC_BROWSER_ITEMS)->GetCurSel(), 0);
  EXPECT_EQ(ListBoxOf(List(), IDC_FIGLIST_LIST)->GetCurSel(), List()->FindItemLine(kPtyName, 1));
}

// --- Statistics and Status ------------------------------------------------------------------

TEST_F(ToolWindowsTest, StatisticsShowTheRateWithTwoDecimals) {
  struct Case {
    const char* name;
    int figFileType;
    bool withFig;
    const char* rate;
  };
  // The last row is 10 bytes repeated every 100 ms, that is ten times a second, which gives 100.00
  // bytes per second. In the first row a FIG exists, yet without a file type the rate stays at
  // 0.00.
  const Case cases[] = {
      {"before any import", 0, true, "0.00"},
      {"nothing", kFigFileStatic, false, "0.00"},
      {"one 10-byte FIG at 100 ms", kFigFileStatic, true, "100.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.figFileType = c.figFileType;
    CFigList* list = Services()->FindList(17);
    // The document is shared by the cases, so the FIG of the case before is removed or it would be
    // added to the rate.
    list->Clear();
    if (c.withFig) {
      auto* item = new CFigItem();
      item->SetText("0911c001000000000000");  // 10 bytes
      item->SetRepetition(100);
      list->AddItem(item);
    }
    CStatisticsDlg dlg(view_.get());
    std::string rate, maximum;
    // The flags start as true so that the checks for hidden controls cannot pass on values that
    // were never read.
    bool capacityShown = true, barShown = true;
    // DoModal blocks in its own event loop, so the timer is set before it and fires inside it. The
    // values are copied out while the dialog is visible, and the checks follow after it has ended.
    QTimer::singleShot(0, &dlg, [&] {
      rate = driver::Text(&dlg, IDC_STAT_RATE);
      maximum = driver::Text(&dlg, IDC_STAT_MAXIMUM);
      capacityShown = platform::FindControl(&dlg, IDC_STAT_CAPACITY_CAPTION)->isVisible();
      barShown = platform::FindControl(&dlg, IDC_STAT_PROGRESS)->isVisible();
      if (c.withFig && c.figFileType == kFigFileStatic) SavePicture(&dlg, "nelo_statistics");
      dlg.SendCommand(platform::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(rate, c.rate);
    // Without a profile there is no maximum to compare with, so a text stands in its place and the
    // capacity caption and progress bar are hidden.
    EXPECT_EQ(maximum, kNoSppText);
    EXPECT_FALSE(capacityShown);
    EXPECT_FALSE(barShown);
  }
}

TEST_F(ToolWindowsTest, StatusShowsProfileFileTypeAndErrorsByProvider) {
  struct Case {
    const char* name;
    int providerMode;
    int figFileType;
    bool typeShown;
    const char* type;
    const char* profile;
  };
  // EP shows the received profile's name and hides the file type, even for a conditional file. SP
  // shows its own profile name and the type as COND or NOCOND.
  const Case cases[] = {
      {"EP", kProviderModeEp, kFigFileConditional, false, "", "received.spp"},
      {"SP, COND", kProviderModeSp, kFigFileConditional, true, "COND", "P1"},
      {"SP, NOCOND", kProviderModeSp, kFigFileStatic, true, "NOCOND", "P1"},
  };
  doc_.epProfileName = "received.spp";
  doc_.spProfileName = "P1";
  doc_.messages = {"ERROR: first", "Warning: second"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.providerMode = c.providerMode;
    doc_.figFileType = c.figFileType;
    CStatusDlg dlg(view_.get());
    std::string profile, file, type, charset, dabMode;
    bool typeShown = false, captionShown = false;
    std::vector<std::string> errors;
    int extent = 0;
    QTimer::singleShot(0, &dlg, [&] {
      profile = driver::Text(&dlg, IDC_STATUS_PROFILE);
      file = driver::Text(&dlg, IDC_STATUS_FIGFILE);
      type = driver::Text(&dlg, IDC_STATUS_TYPE);
      charset = driver::Text(&dlg, IDC_STATUS_CHARSET);
      dabMode = driver::Text(&dlg, IDC_STATUS_DABMODE);
      typeShown = platform::FindControl(&dlg, IDC_STATUS_TYPE)->isVisible();
      captionShown = platform::FindControl(&dlg, IDC_STATUS_TYPE_CAPTION)->isVisible();
      errors = driver::Lines(&dlg, IDC_STATUS_ERRORS);
      extent = platform::FindControlAs<platform::ListBox>(&dlg, IDC_STATUS_ERRORS)->GetHorizontalExtent();
      SavePicture(&dlg, std::string("nelo_status_") + (c.providerMode == kProviderModeEp ? "ep" : "sp"));
      // Ends the modal loop, and DoModal returns the same id. Without it the test would hang.
      dlg.SendCommand(platform::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(profile, c.profile);
    EXPECT_EQ(file, "fig_one");
    EXPECT_EQ(typeShown, c.typeShown);
    EXPECT_EQ(captionShown, c.typeShown);
    // The type's text is checked just where it is visible, since for EP the operator cannot see
    // it.
    if (c.typeShown) {
      EXPECT_EQ(type, c.type);
    }
    EXPECT_EQ(charset, "0");
    EXPECT_EQ(dabMode, "1");
    // The error box holds all of the document's messages in their order, warnings as well as
    // errors.
    EXPECT_EQ(errors, doc_.messages);
    EXPECT_EQ(extent, kStatusErrorExtent);
  }
}

TEST_F(ToolWindowsTest, TheViewRunsStatisticsAndStatusFromItsCommands) {
  int runs = 0;
  // Must be called before OnCommand, which does not return until the modal dialog has ended. The
  // timer then finds the running dialog among the top-level widgets by its template id, because
  // the dialog is created inside the view and the test has no pointer to it.
  auto closeSoon = [&runs] {
    QTimer::singleShot(0, [&runs] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dlg = dynamic_cast<platform::Dialog*>(w);
        if (dlg && dlg->IsRunning() && (dlg->TemplateId() == IDD_STATUS || dlg->TemplateId() == IDD_STATISTICS)) {
          ++runs;
          dlg->SendCommand(platform::IDOK);
        }
      }
    });
  };
  for (int id : {ID_VIEW_STATUS, ID_VIEW_STATISTICS, ID_TB_STATISTICS}) {
    closeSoon();
    EXPECT_TRUE(view_->OnCommand(id));
  }
  // One count for each of the three commands. A command that returned true without opening its
  // dialog would leave the total short.
  EXPECT_EQ(runs, 3);
}

// --- Ensemble Global Data -------------------------------------------------------------------

TEST(EgdLinesTest, RecordsShowTypeExtensionAndParameter) {
  // The first byte holds the type in its top three bits and the length in the lower five: 35 is
  // 001 10101, type 1, and a0 is 101 00000, type 5. The extension comes from the second byte, so
  // 050b gives 0/11.
  struct Case {
    const char* record;
    const char* line;  // null: not readable
  };
  // In 08c5 the low eleven bits are 00011 and 000101, which gives the region 03/05. Region numbers
  // are shown in hex but programme types in decimal, so 0a becomes 10 and 0c becomes 012. Blanks
  // around a record are dropped, and one too short for its parameter still gets a line with an
  // empty middle column.
  const Case cases[] = {
      {"040902e001", "0/09\tECC= e0, Int.Tab.= 1\t040902e001"},
      {" 060a4b2c3d00 ", "0/10\t\t060a4b2c3d00"},
      {"050b08c5", "0/11\tRegId= 03/05\t050b08c5"},
      {"35024a0c", "1/02\tPTy= 10/012\t35024a0c"},
      {"35020a", "1/02\tPTy= 10\t35020a"},
      {"35032a", "1/03\tRegId= 00/2a\t35032a"},
      {"4501", "2/01\t\t4501"},
      {"a001", "5\t\ta001"},
      {"0409", "0/09\t\t0409"},  // too short for its parameter
      {"xy09", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    std::string line;
    EXPECT_EQ(EgdRecordLine(c.record, line), c.line != nullptr);
    if (c.line) {
      EXPECT_EQ(line, c.line);
    }
  }
}

TEST_F(ToolWindowsTest, TheEgdDialogListsTheRecordsOfTheProfile) {
  struct Case {
    const char* name;
    // No value means there is no profile at all, which has its own message. A text without records
    // is a valid empty list and brings none.
    std::optional<std::string> egd;
    std::vector<std::string> lines;
    std::vector<std::string> messages;
  };
  // Reading stops at the first bad record with one message, and the lines read up to then stay.
  // That is why the third row expects both a line and a message, while the second, bad from the
  // start, has just the message.
  const Case cases[] = {
      {"0/9 and 0/10",
       std::string("FIGFILE DEF egd 2;\nFIGFILE REC 040902e001;\nFIGFILE REC 060a4b2c3d00;\nFIGFILE END\n"),
       {"0/09\tECC= e0, Int.Tab.= 1\t040902e001", "0/10\t\t060a4b2c3d00"},
       {}},
      {"a record without its semicolon", std::string("FIGFILE REC 040902e001\n"), {}, {kEgdNoFigsText}},
      {"the lines before a bad record stay", std::string("FIGFILE REC 040902e001;FIGFILE REC zz;"),
       {"0/09\tECC= e0, Int.Tab.= 1\t040902e001"},
       {kEgdNoFigsText}},
      {"no records", std::string("FIGFILE DEF egd 0;\nFIGFILE END\n"), {}, {}},
      {"no profile", std::nullopt, {}, {kNoEgdText}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.egd = c.egd;
    messages_.Clear();
    ASSERT_TRUE(view_->OnCommand(ID_ENSEMBLE_GLOBAL_DATA));
    QWidget* window = nullptr;
    // This dialog is not modal, so OnCommand returns while it is open and no timer is needed.
    // HasWindow() leaves out dialog objects from earlier cases that are already closed. The window
    // is required in every case, even without a profile.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<CEnsembleGlobalDataDlg*>(w); d && d->HasWindow()) window = d;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(driver::Lines(window, IDC_EGD_LIST), c.lines);
    EXPECT_EQ(messages_.Texts(), c.messages);
    if (c.lines.size() == 2) SavePicture(window, "nelo_egd");
    ASSERT_TRUE(driver::Click(window, platform::IDOK));
    // Closing takes away the window but not the object, so the pointer can still be asked.
    EXPECT_FALSE(static_cast<CEnsembleGlobalDataDlg*>(window)->HasWindow());
  }
}

// --- the Test dialog ------------------------------------------------------------------------

TEST_F(ToolWindowsTest, TheTestDialogComesInTestModeAndFillsTheClusterListOnce) {
  // Test mode is set before the list opens, as the visibility of its Test button depends on it.
  doc_.testMode = true;
  doc_.checkWarning = [](std::string_view) { return std::string(" Warning FIG: wrong FIG data"); };
  OpenList();
  ASSERT_TRUE(ListControl(IDC_FIGLIST_TEST)->isVisible());
  ASSERT_TRUE(driver::Click(List(), IDC_FIGLIST_TEST));
  CTestDlg* test = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<CTestDlg*>(w); d && d->HasWindow()) test = d;
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->windowTitle().toStdString(), "Test Dialog");
  EXPECT_EQ(driver::Text(test, IDC_TEST_SERVICE), kServiceNotDefinedLine);

  ASSERT_TRUE(driver::Click(test, IDC_TEST_FILL_CLUSTERS));
  // The second click must not add the clusters again. The count of 4 below would otherwise grow.
  ASSERT_TRUE(driver::Click(test, IDC_TEST_FILL_CLUSTERS));
  const CClusterList& clusters = doc_.GetDataLists()->ProfileClusters();
  EXPECT_EQ(clusters.GetCount(), 4);
  // The numbers have a gap at 4, so a plain count from 1 would fail here. Each cluster carries its
  // own number as its announcement flags.
  for (int id : {1, 2, 3, 5}) {
    ASSERT_NE(clusters.Find(id), nullptr) << id;
    EXPECT_EQ(clusters.Find(id)->GetAnnouncementFlags(), id);
  }
  EXPECT_EQ(clusters.Find(4), nullptr);

  ASSERT_TRUE(driver::Click(test, IDC_TEST_BUTTON1));
  // The button passes its FIG text to the document's check, and the warning that comes back ends
  // up in the document's message list.
  EXPECT_EQ(doc_.checkedFigs, (std::vector<std::string>{"123456"}));
  EXPECT_EQ(doc_.messages, (std::vector<std::string>{" Warning FIG: wrong FIG data"}));
  ASSERT_TRUE(driver::Click(test, IDC_TEST_BUTTON2));
  ASSERT_TRUE(driver::Click(test, IDC_TEST_OE));
  // Clicking the check box writes straight through to the member, without waiting for the dialog
  // to be closed.
  EXPECT_EQ(test->m_bOtherEnsemble, 1);
  SavePicture(test, "nelo_test_dialog");
  ASSERT_TRUE(driver::Click(test, platform::IDCANCEL));
  EXPECT_FALSE(test->HasWindow());
}

}  // namespace
}  // namespace vyd::figencoding::testing
