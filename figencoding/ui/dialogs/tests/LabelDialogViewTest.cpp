// The view after a label dialog's OK, with the real FIG browser and FIG list: the new item
// is selected in both windows, and a modified service label reaches the ensemble's service
// list and the browser's service combo.
#include "figencoding/model/FigLibrary.h"
#include "figencoding/ui/FigBrowserDlg.h"
#include "figencoding/ui/FigListDlg.h"
#include "figencoding/ui/Mirrel.h"
#include "figencoding/ui/ToolWindowSet.h"
#include "figencoding/ui/dialogs/RegionLabelDlg.h"
#include "figencoding/ui/dialogs/ServiceLabelDlg.h"
#include "figencoding/ui/dialogs/tests/LabelDialogFixture.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding::testing {
namespace {

// Takes a label FIG through Add or Modify in the browser and checks what both tool windows show
// once the dialog has closed. SetUp opens the browser and the list, and BrowseTo brings the
// browser to the FIG under test. The browser's button then opens the label dialog, and EnterLabel
// fills its label control. Items are stored straight into the document, so RefreshFigBrowser has
// to come between Store and BrowseTo.
class LabelViewTest : public LabelDialogTest {
 protected:
  // The base fixture is set up first here and torn down last in TearDown, so the tool windows live
  // within its lifetime.
  void SetUp() override {
    LabelDialogTest::SetUp();
    doc_.figFileName = "fig_labels";
    InstallToolWindows(*view_);
    view_->OnCommand(ID_FIG_BROWSER);
    view_->OnCommand(ID_FIG_LIST);
  }
  void TearDown() override {
    view_->CloseAllDialogs();
    LabelDialogTest::TearDown();
  }
  // The casts are unchecked: they hold as long as the view's browser and list windows are of these
  // classes.
  CFigBrowserDlg* Browser() { return static_cast<CFigBrowserDlg*>(view_->FigBrowser()); }
  CFigListDlg* FigList() { return static_cast<CFigListDlg*>(view_->FigListWindow()); }
  platform::ListBox* Items() { return platform::FindControlAs<platform::ListBox>(Browser(), IDC_BROWSER_ITEMS); }
  platform::ListBox* ListLines() { return platform::FindControlAs<platform::ListBox>(FigList(), IDC_FIGLIST_LIST); }
  // The browser on the key's library, group and FIG, as the operator chooses them.
  void BrowseTo(int key) {
    CFigLibrary* services = doc_.GetServiceLibrary();
    // A key without a group in the service library is taken as an ensemble key. It must then have
    // a group in the ensemble library, because the result of FindGroup is used below without a
    // check.
    const bool ensemble = !services->FindGroup(key);
    CFigLibrary* library = ensemble ? doc_.GetEnsembleLibrary() : services;
    // A failing ASSERT leaves this helper but not the test that called it, which goes on with its
    // next line.
    ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_SIGNALLING, ensemble ? kEnsembleInfoText : kServiceInfoText));
    ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_CATEGORY, library->FindGroup(key)->GetName()));
    ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_FIG, List(key)->GetName()));
  }
  static void EnterLabel(QWidget* dialog, int id, const std::string& text, long mask) {
    auto* label = dynamic_cast<CMirrel*>(platform::FindControl(dialog, id));
    ASSERT_NE(label, nullptr);
    // The label goes in before the mask, as the mask marks characters of that label: 0x8000 sets
    // one flag, 0xf000 sets four.
    label->SetHexLabel(LabelHex(text));
    label->SetSelctedChars(mask);
  }
};

TEST_F(LabelViewTest, ANewRegionLabelIsSelectedInTheBrowserAndTheList) {
  ASSERT_TRUE(Browser()->HasWindow());
  ASSERT_TRUE(FigList()->HasWindow());
  Store(103, kNorthRegionFig);
  view_->RefreshFigBrowser();
  BrowseTo(103);
  ASSERT_TRUE(driver::Click(Browser(), IDC_BROWSER_ADD));
  // A dialog of another class gives null here and stops the test at the next line.
  auto* dlg = dynamic_cast<CRegionLabelDlg*>(view_->FigDialog(103));
  ASSERT_TRUE(dlg && dlg->HasWindow());
  ASSERT_TRUE(driver::Type(dlg, 1157, "13"));
  EnterLabel(dlg, 1452, "East", 0x8000);
  ASSERT_TRUE(driver::Click(dlg, 1192));
  EXPECT_FALSE(dlg->HasWindow());
  ASSERT_EQ(List(103)->GetCount(), 2);
  // The sequence number together with the list's name identifies the new item when its line in the
  // FIG list is looked up.
  const int sequence = List(103)->GetLastAddedItem()->GetSequence();
  EXPECT_EQ(Items()->GetCount(), 2);
  EXPECT_EQ(Items()->GetCurSel(), 1);
  EXPECT_EQ(ListLines()->GetCurSel(), FigList()->FindItemLine(List(103)->GetName(), sequence));
  // The comparison above would also pass if both sides were the same negative number, so a real
  // line is asked for as well.
  EXPECT_GE(ListLines()->GetCurSel(), 0);
  Picture(Browser(), "nelo_fig1_3_browser_after_ok");
}

TEST_F(LabelViewTest, AModifiedServiceLabelReachesTheServiceListAndTheBrowsersServiceCombo) {
  Store(101, "3509e456" + Lower(LabelHex("Fremd")) + "0000");
  CFigItem* own = Store(101, kOwnServiceLabelFig);
  // The key ties this item to service d101, the one looked up in the ensemble's service list after
  // OK.
  own->SetKey("d101", 0);
  view_->RefreshFigBrowser();
  BrowseTo(101);
  ASSERT_EQ(Items()->GetCount(), 2);
  ASSERT_TRUE(driver::SelectLine(Browser(), IDC_BROWSER_ITEMS, 1));
  ASSERT_TRUE(driver::Click(Browser(), IDC_BROWSER_MODIFY));
  auto* dlg = dynamic_cast<CServiceLabelDlg*>(view_->FigDialog(101));
  ASSERT_TRUE(dlg && dlg->HasWindow());
  ASSERT_EQ(dlg->m_pItem, own);
  EnterLabel(dlg, 1452, "Radio Neu", 0xf000);
  ASSERT_TRUE(driver::Click(dlg, 1));
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
  EXPECT_FALSE(dlg->HasWindow());

  // the ensemble's service and the browser's combo, which shows the service chosen
  EXPECT_EQ(doc_.GetEnsembleData()->GetServiceList()->Find(0xd101, 0)->GetLabel().substr(0, 9), "Radio Neu");
  bool listed = false;
  for (const std::string& line : driver::Entries(Browser(), IDC_BROWSER_SERVICE))
    listed = listed || line.find("Radio Neu") != std::string::npos;
  EXPECT_TRUE(listed);
  // The entries and the text on display are checked apart, since a refilled combo could still show
  // the old label.
  EXPECT_NE(driver::Text(Browser(), IDC_BROWSER_SERVICE).find("Radio Neu"), std::string::npos)
      << driver::Text(Browser(), IDC_BROWSER_SERVICE);

  // the new item selected in both windows
  CFigItem* coded = List(101)->GetLastAddedItem();
  ASSERT_NE(coded, nullptr);
  // The item's text is lower-case hex, so the label is brought into the same form before the
  // search.
  EXPECT_NE(std::string(coded->Text()).find(Lower(LabelHex("Radio Neu"))), std::string::npos);
  ASSERT_GE(Items()->GetCurSel(), 0);
  EXPECT_EQ(ListLines()->GetCurSel(), FigList()->FindItemLine(List(101)->GetName(), coded->GetSequence()));
  EXPECT_GE(ListLines()->GetCurSel(), 0);
  Picture(Browser(), "nelo_fig1_1_browser_after_ok");
}

}  // namespace
}  // namespace vyd::figencoding::testing
