// The dialog "TTL Input" (269) on the offscreen platform: its values round trip, its
// refusals, the edges' enabling and Select, and the parallel-port report of the driver
// button against device folders of the test's own. Picture mainprogram_ttl_input.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/QtText.h"
#include "mainprogram/ui/dialogs/TtlInputDlg.h"
#include "mainprogram/ui/scheduler/SchedulerSheet.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "parport/PpdevPort.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::mainprogram::testing {
namespace {

namespace driver = platform::driver;
namespace fs = std::filesystem;

// A /proc/sys/dev/parport and a /dev of the test's own.
class PortFolders {
 public:
  // The process id in the name keeps test programs that run at the same time out of each other's
  // folders. Clearing the folder first drops what an aborted run with the same id left behind;
  // remove_all on a missing path is no error.
  PortFolders() : root_(fs::temp_directory_path() / ("ttl_ports_" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "proc");
    fs::create_directories(root_ / "dev");
  }
  ~PortFolders() { fs::remove_all(root_); }
  // Writes the kernel's half of a port, the base-addr file, and leaves the device file to
  // AddDevice, so a test can stop between the two. The address is decimal text: "888 0" stands for
  // the base 888, which is 0x378.
  void AddPort(int n, const char* baseAddr) {
    fs::create_directories(root_ / "proc" / ("parport" + std::to_string(n)));
    std::ofstream(root_ / "proc" / ("parport" + std::to_string(n)) / "base-addr") << baseAddr << "\n";
  }
  // An ordinary empty file plays the device. The stream is a temporary, so the file is created and
  // closed again before the method returns.
  void AddDevice(int n) { std::ofstream(root_ / "dev" / ("parport" + std::to_string(n))) << ""; }
  fs::path Dev(int n) const { return root_ / "dev" / ("parport" + std::to_string(n)); }
  // The backend gets the two folder paths, not a snapshot of the ports: a port added after this
  // call still shows up in the next ParallelPortProblem.
  parport::PpdevBackend Backend() const { return parport::PpdevBackend("TtlTestNoSettings", root_ / "proc", root_ / "dev"); }

 private:
  fs::path root_;
};

// The member order is part of the setup: ports_ must exist before backend_ is built from it, and
// ctx_ carries the address of backend_. Moving one of them up would use a member before its
// construction.
class TtlInputDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }
  // The m_ values are set before Create because the controls are filled from them. The four edges
  // differ on purpose: pin 4 has one active edge and one with no action but a stored parameter,
  // pin 5 has its falling edge active and its rising edge left at the default. Changes to ctx_
  // must be made before this call.
  std::unique_ptr<CTtlInputDlg> Open() {
    auto dlg = std::make_unique<CTtlInputDlg>(ctx_);
    dlg->m_nPort = 0x378;
    dlg->m_bTtlInput = 1;
    dlg->m_bDebug = 0;
    dlg->m_input4.m_rising = {CTtlEdgeAction::kReconfiguration, "SPP_A|Noon F1 "};
    dlg->m_input4.m_falling = {CTtlEdgeAction::kNone, "SPP_A|Kept "};
    dlg->m_input5.m_falling = {CTtlEdgeAction::kReconfiguration, "SPP_B|Night "};
    dlg->Create();
    QApplication::processEvents();
    return dlg;
  }
  bool Enabled(CTtlInputDlg& dlg, int id) { return dlg.GetDlgItem(id)->isEnabled(); }

  PortFolders ports_;
  parport::PpdevBackend backend_ = ports_.Backend();
  CTtlInputDlg::Context ctx_{"SPP_A", 5, 300, 1709632800, {}, &backend_};
  platform::ScriptedMessageService boxes_;
};

// Values enter through the members in Open, are changed through the controls, and are read from
// the members again after OK, so both directions of the transfer are covered in one run.
TEST_F(TtlInputDialog, ShowsTheSettingsAndTakesThemBackAfterOk) {
  auto dlg = Open();
  EXPECT_EQ(driver::Text(dlg.get(), IDC_TTL_PORT), "378");
  EXPECT_EQ(driver::Entries(dlg.get(), IDC_TTL_4P_ACTION), (std::vector<std::string>{"-", "Reconfiguration"}));
  EXPECT_EQ(driver::Text(dlg.get(), IDC_TTL_4P_ACTION), "Reconfiguration");
  EXPECT_EQ(driver::Text(dlg.get(), IDC_TTL_4P_PARAMETER), "SPP_A|Noon F1 ");
  EXPECT_EQ(driver::Text(dlg.get(), IDC_TTL_4N_ACTION), "-");
  // an edge whose action is "-" keeps its parameter, greyed with its Select
  EXPECT_EQ(driver::Text(dlg.get(), IDC_TTL_4N_PARAMETER), "SPP_A|Kept ");
  EXPECT_FALSE(Enabled(*dlg, IDC_TTL_4N_PARAMETER));
  EXPECT_FALSE(Enabled(*dlg, IDC_TTL_4N_SELECT));
  EXPECT_TRUE(Enabled(*dlg, IDC_TTL_4P_SELECT));
  EXPECT_EQ(driver::Text(dlg.get(), IDC_TTL_DRIVER), kActivateDriver);  // no port in the folders
  QApplication::processEvents();
  EXPECT_TRUE(dlg->grab().save(QString::fromStdString(PictureFile("mainprogram_ttl_input.png").string()), "PNG"));

  // the TTL-input switch greys the whole group
  ASSERT_TRUE(driver::Click(dlg.get(), IDC_TTL_SWITCH));
  // The parameter of 4P and the Select of 5N were enabled before the click because their edges
  // have an action, so their greying here can come only from the switch.
  for (int id : {IDC_TTL_PORT, IDC_TTL_DRIVER, IDC_TTL_DEBUG, IDC_TTL_4P_ACTION, IDC_TTL_4P_PARAMETER, IDC_TTL_5N_SELECT})
    EXPECT_FALSE(Enabled(*dlg, id)) << id;
  // The second click also puts the switch back to on, which the check of m_bTtlInput after OK
  // relies on.
  ASSERT_TRUE(driver::Click(dlg.get(), IDC_TTL_SWITCH));
  EXPECT_TRUE(Enabled(*dlg, IDC_TTL_4P_PARAMETER));

  // a new action enables its edit at once
  ASSERT_TRUE(driver::Choose(dlg.get(), IDC_TTL_5P_ACTION, 1));
  EXPECT_TRUE(Enabled(*dlg, IDC_TTL_5P_PARAMETER));
  ASSERT_TRUE(driver::Type(dlg.get(), IDC_TTL_5P_PARAMETER, "SPP_A|Morning "));
  // Entry 0 is "-". The edge loses its action but not its text: after OK the parameter is still
  // "SPP_A|Noon F1 ", while GetEdgeAction gives null for it.
  ASSERT_TRUE(driver::Choose(dlg.get(), IDC_TTL_4P_ACTION, 0));
  EXPECT_FALSE(Enabled(*dlg, IDC_TTL_4P_PARAMETER));
  // Lower-case digits are taken too: "3bc" comes back as 0x3BC.
  ASSERT_TRUE(driver::Type(dlg.get(), IDC_TTL_PORT, "3bc"));
  ASSERT_TRUE(driver::Click(dlg.get(), IDC_TTL_DEBUG));
  ASSERT_TRUE(driver::Click(dlg.get(), platform::IDOK));
  EXPECT_FALSE(dlg->IsRunning());
  EXPECT_EQ(dlg->Result(), platform::IDOK);
  EXPECT_EQ(dlg->m_nPort, 0x3BCu);
  EXPECT_EQ(dlg->m_bDebug, 1);
  EXPECT_EQ(dlg->m_bTtlInput, 1);
  EXPECT_EQ(dlg->m_input4.m_rising.m_nAction, CTtlEdgeAction::kNone);
  EXPECT_EQ(dlg->m_input4.m_rising.m_strParameter, "SPP_A|Noon F1 ");
  EXPECT_EQ(dlg->m_input4.GetEdgeAction(4, true), nullptr);
  EXPECT_EQ(dlg->m_input5.m_rising.m_nAction, CTtlEdgeAction::kReconfiguration);
  EXPECT_EQ(dlg->m_input5.m_rising.m_strParameter, "SPP_A|Morning ");
  EXPECT_EQ(dlg->m_input5.m_falling.m_strParameter, "SPP_B|Night ");
  EXPECT_EQ(dlg->m_input5.m_nPin, 15);
  EXPECT_TRUE(dlg->m_input5.HasAction());
}

TEST_F(TtlInputDialog, RefusesAnIllegalHexPort) {
  // Three different reasons to refuse: G is no hex digit, a 0x prefix is not accepted, and nine
  // digits such as 1FFFFFFFF need more than 32 bits.
  for (const char* typed : {"37G", "0x378", "1FFFFFFFF"}) {
    SCOPED_TRACE(typed);
    auto dlg = Open();
    // The message service belongs to the fixture and outlives the dialogs of this loop. Without
    // the reset the second pass would count the two boxes of the first.
    boxes_.Clear();
    ASSERT_TRUE(driver::Type(dlg.get(), IDC_TTL_PORT, typed));
    ASSERT_TRUE(driver::Click(dlg.get(), platform::IDOK));
    EXPECT_TRUE(dlg->IsRunning());
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    EXPECT_EQ(boxes_.Texts()[0], "You entered an illegal hex number !");
    // the driver button refuses the same way
    ASSERT_TRUE(driver::Click(dlg.get(), IDC_TTL_DRIVER));
    EXPECT_EQ(boxes_.Texts().size(), 2u);
    EXPECT_EQ(boxes_.Texts()[1], "You entered an illegal hex number !");
    dlg->EndDialog(platform::IDCANCEL);
  }
}

TEST_F(TtlInputDialog, SelectFillsTheParameterAndCancelKeepsIt) {
  std::vector<SchedulerSheetRun> runs;
  // An empty answer plays a cancelled sheet. The callback holds it by reference, so filling it
  // later changes the next Select without opening the dialog again.
  std::optional<SchedulerSheetResult> answer;
  ctx_.runSheet = [&](const SchedulerSheetRun& run) {
    runs.push_back(run);
    return answer;
  };
  auto dlg = Open();
  ASSERT_TRUE(driver::Click(dlg.get(), IDC_TTL_4P_SELECT));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].title, "TTL Input Configuration");
  EXPECT_EQ(runs[0].removedPages, (std::vector<int>{3, 2}));
  EXPECT_EQ(runs[0].profileName, "SPP_A");
  EXPECT_EQ(runs[0].maxFigFiles, 5);
  EXPECT_EQ(runs[0].ficCapacity, 300);
  // The proposed start is the time given in ctx_ plus two minutes.
  EXPECT_EQ(runs[0].proposed, 1709632800 + 120);
  EXPECT_TRUE(runs[0].figPageLast);
  EXPECT_EQ(driver::Text(dlg.get(), IDC_TTL_4P_PARAMETER), "SPP_A|Noon F1 ");  // cancelled
  answer = SchedulerSheetResult{0, 0, 0, "Evening", "SPP_C", false, {"News", "Sport"}};
  ASSERT_TRUE(driver::Click(dlg.get(), IDC_TTL_5N_SELECT));
  // The parameter is the profile, a bar, then the item name and the FIG file names with a blank
  // after each of them. The last blank belongs to the text.
  EXPECT_EQ(driver::Text(dlg.get(), IDC_TTL_5N_PARAMETER), "SPP_C|Evening News Sport ");
  ASSERT_TRUE(driver::Click(dlg.get(), platform::IDOK));
  EXPECT_EQ(dlg->m_input5.m_falling.m_strParameter, "SPP_C|Evening News Sport ");
  EXPECT_EQ(dlg->m_input4.m_rising.m_strParameter, "SPP_A|Noon F1 ");
}

// The folders grow during the test, from no port, to a port without device file, to a complete
// one, and the same backend_ is asked at each stage. The order of the steps is therefore fixed.
TEST_F(TtlInputDialog, DriverButtonReportsWhetherThePortOpens) {
  // no port with the base: the modules are missing
  EXPECT_NE(ParallelPortProblem(0x378, backend_).find("no parallel port with the I/O base 378"), std::string::npos);
  // the kernel knows the port, the device file is missing
  ports_.AddPort(0, "888 0");
  EXPECT_NE(ParallelPortProblem(0x378, backend_).find("the device " + ports_.Dev(0).string()), std::string::npos)
      << ParallelPortProblem(0x378, backend_);
  // A base of 0 gets its own message, although port 0 is present in the folders by now.
  EXPECT_NE(ParallelPortProblem(0, backend_).find("no I/O base"), std::string::npos);
  auto dlg = Open();
  EXPECT_EQ(driver::Text(dlg.get(), IDC_TTL_DRIVER), kActivateDriver);
  boxes_.Clear();
  ASSERT_TRUE(driver::Click(dlg.get(), IDC_TTL_DRIVER));
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test;
  // what follows "Missing: " is left open.
  EXPECT_EQ(boxes_.Texts()[0].rfind("The parallel port at 378 (hex) cannot be opened through the ppdev driver.\nMissing: ", 0),
            0u)
      << boxes_.Texts()[0];
  // the device appears: the port opens, and the button says so
  ports_.AddDevice(0);
  // The empty string is the answer for a port without a problem.
  EXPECT_EQ(ParallelPortProblem(0x378, backend_), "");
  ASSERT_TRUE(driver::Click(dlg.get(), IDC_TTL_DRIVER));
  ASSERT_EQ(boxes_.Texts().size(), 2u);
  EXPECT_EQ(boxes_.Texts()[1], "The parallel port at 378 (hex) can be opened through the ppdev driver (" +
                                   ports_.Dev(0).string() + ").\nThere is no driver of its own to switch on this system.");
  EXPECT_EQ(driver::Text(dlg.get(), IDC_TTL_DRIVER), kDeactivateDriver);
  // another address typed: its own report
  ASSERT_TRUE(driver::Type(dlg.get(), IDC_TTL_PORT, "278"));
  ASSERT_TRUE(driver::Click(dlg.get(), IDC_TTL_DRIVER));
  // No folder entry has the base 278, so the report turns negative again and the caption falls
  // back with it: the caption follows the address asked last, not an earlier success.
  EXPECT_NE(boxes_.Texts().back().find("at 278 (hex) cannot be opened"), std::string::npos);
  EXPECT_EQ(driver::Text(dlg.get(), IDC_TTL_DRIVER), kActivateDriver);
  dlg->EndDialog(platform::IDCANCEL);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
