// The tool windows over the program's own document (CNeloDoc behind CNeloDocBinding) with
// a fake profile database: the import opens the FIG browser on the labels, the profile's
// blocked FIGs leave the browser and the FIG list unless exempted (then the document's
// force-OE mask records it), and Status and EGD show what the import brought.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "figencoding/ui/EnsembleGlobalDataDlg.h"
#include "figencoding/ui/FigBrowserDlg.h"
#include "figencoding/ui/FigListDlg.h"
#include "figencoding/ui/NeloDocBinding.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/StatusDlgs.h"
#include "figencoding/ui/ToolWindowSet.h"
#include "figencoding/ui/tests/UiTestSupport.h"
#include "platform/ScriptedMessageService.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::figencoding::testing {
namespace {

namespace driver = platform::driver;

// Runs the tool windows against a real CNeloDoc and lets only the profile database behind its
// factory be fake. SetUp chains document, binding and view, each built on the one before, and then
// installs the windows on the view. A test calls Import first, so the document holds a FIG file
// and its profile, and then drives the controls and compares their texts with the document's
// state.
class ToolWindowsDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    folder_ = vyd::testing::SandboxFolder() / "tools";
    std::filesystem::create_directories(folder_);
    // Must be written before ReadSettings below. Binary mode keeps each \r\n as it stands, since a
    // Windows text stream would turn it into \r\r\n.
    std::ofstream(folder_ / "nelo_sett.ini", std::ios::binary | std::ios::trunc)
        << "[provider]\r\nprovider_mode=SP\r\n[application]\r\nhalvet=0\r\ntest_mode=1\r\n";
    auto profile = std::make_shared<test::FakeProfile>();
    // FIG 0/18 and 0/21 blocked; 0/21 is exempted by the document's default mask
    profile->figBlocks[0] = {0, (1u << 18) | (1u << 21)};
    // The key must match the name under [SPP] in Import, or the blocked FIGs would not apply.
    factory_.kestrin->profiles["P1"] = profile;
    factory_.kestrin->egd = "FIGFILE DEF EGD 1;\nFIGFILE REC 040902e001;\nFIGFILE END;\n";
    doc_ = std::make_unique<CNeloDoc>(factory_.Get(), folder_);
    binding_ = std::make_unique<CNeloDocBinding>(*doc_);
    doc_->ReadSettings();
    // Set after ReadSettings so that the settings cannot replace it; it agrees with Charset=0 in
    // the import.
    doc_->m_nCharSet = 0;
    view_ = std::make_unique<CNeloView>(binding_.get());
    InstallToolWindows(*view_);
  }
  // Closes the windows while the view, binding and document still exist, then releases these in
  // reverse order of building, because the view keeps a raw pointer to the binding and the binding
  // is built on a reference to the document.
  void TearDown() override {
    view_->CloseAllDialogs();
    view_.reset();
    binding_.reset();
    doc_.reset();
  }
  // The record's second byte, 11 hex, is 17, which is why the FIG list is later searched for an
  // item under 0/17.
  void Import() {
    std::ofstream(folder_ / kImportFileName, std::ios::binary | std::ios::trunc)
        << "[Header]\r\nMode=FIGFILE_CODING\r\nFIGFILE=TEST.FIG\r\nType=NOCOND\r\nCharset=0\r\nERROR=N\r\n\r\n"
           "[SPP]\r\nP1\r\n\r\n[FIGFILE]\r\nFIGFILE DEF TEST.FIG 1;\r\nFIGFILE REC 0511c00100;\r\nFIGFILE END;\r\n";
    doc_->ImportFigFile();
  }
  CFigBrowserDlg* Browser() { return static_cast<CFigBrowserDlg*>(view_->FigBrowser()); }
  CFigListDlg* List() { return static_cast<CFigListDlg*>(view_->FigListWindow()); }

  std::filesystem::path folder_;
  test::FakeFactory factory_;
  platform::ScriptedMessageService messages_;
  std::unique_ptr<CNeloDoc> doc_;
  std::unique_ptr<CNeloDocBinding> binding_;
  std::unique_ptr<CNeloView> view_;
};

TEST_F(ToolWindowsDocumentTest, TheImportOpensTheBrowserOnTheLabelsAndTheProfileFiltersBothWindows) {
  Import();
  ASSERT_EQ(doc_->m_bError, 0) << (doc_->m_Messages.empty() ? "" : doc_->m_Messages[0]);
  ASSERT_TRUE(Browser()->HasWindow());
  EXPECT_EQ(Browser()->windowTitle().toStdString(), "Contents of FIG File \"TEST.FIG\"");
  EXPECT_EQ(driver::Text(Browser(), IDC_BROWSER_CATEGORY), "Labels");

  ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_CATEGORY, "Announcements"));
  const std::vector<std::string> figs = driver::Entries(Browser(), IDC_BROWSER_FIG);
  EXPECT_EQ(std::count(figs.begin(), figs.end(), "Announcement Support (0/18)"), 0);
  EXPECT_EQ(std::count(figs.begin(), figs.end(), "Announcement Switch (0/19)"), 1);
  // Listing the announcements met only the blocked 0/18, which has no exemption, so the mask is
  // still empty. Showing 0/21 below sets bit 21, giving 0x200000.
  EXPECT_EQ(doc_->m_dwForceOeMask, 0u);
  ASSERT_TRUE(driver::ChooseText(Browser(), IDC_BROWSER_SIGNALLING, kEnsembleInfoText));
  EXPECT_EQ(driver::Entries(Browser(), IDC_BROWSER_FIG)[0], "Frequency Info (0/21)");
  EXPECT_EQ(doc_->m_dwForceOeMask, 1u << 21);
  EXPECT_EQ(binding_->GetForceOeMask(), 1u << 21);

  view_->OnCommand(ID_FIG_LIST);
  ASSERT_TRUE(List()->HasWindow());
  // A negative result means that no line holds the text.
  EXPECT_LT(List()->FindLine("(0/18)"), 0);
  EXPECT_GE(List()->FindLine("(0/21)"), 0);
  EXPECT_GE(List()->FindItemLine("Programme Type (0/17)", 1), 0);
  EXPECT_TRUE(platform::FindControl(List(), IDC_FIGLIST_TEST)->isVisible());  // test mode
}

TEST_F(ToolWindowsDocumentTest, StatusAndEgdShowWhatTheImportBrought) {
  Import();
  CStatusDlg status(view_.get());
  std::string profile, type;
  // Queued before DoModal, which blocks until the dialog ends. The zero timer fires inside the
  // modal loop, copies the texts while the controls exist, and sends IDOK so that DoModal returns.
  QTimer::singleShot(0, &status, [&] {
    profile = driver::Text(&status, IDC_STATUS_PROFILE);
    type = driver::Text(&status, IDC_STATUS_TYPE);
    status.SendCommand(platform::IDOK);
  });
  status.DoModal();
  EXPECT_EQ(profile, "P1");
  EXPECT_EQ(type, "NOCOND");

  ASSERT_TRUE(view_->OnCommand(ID_ENSEMBLE_GLOBAL_DATA));
  CEnsembleGlobalDataDlg* egd = nullptr;
  // The fixture has no accessor for this window, so it is sought among the application's top-level
  // widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<CEnsembleGlobalDataDlg*>(w); d && d->HasWindow()) egd = d;
  ASSERT_NE(egd, nullptr);
  // The record's last two bytes, e0 and 01, reappear as the ECC and the table number.
  EXPECT_EQ(driver::Lines(egd, IDC_EGD_LIST), (std::vector<std::string>{"0/09\tECC= e0, Int.Tab.= 1\t040902e001"}));
  EXPECT_TRUE(messages_.Texts().empty());
}

}  // namespace
}  // namespace vyd::figencoding::testing
