// Dialog 223 "Alarm Priority Configuration" as a real window on the offscreen platform:
// its controls and columns, the rows with and without the hidden alarms, the editor of a
// double-clicked row, OK and Cancel, the document's command around it, and a picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include "common/QtText.h"
#include "mainprogram/config/tests/DocTestHost.h"
#include "mainprogram/ui/AlarmPriorityDlg.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::mainprogram::testing {
namespace {

namespace driver = platform::driver;

// Answers the dialog's request for a new priority with a preset value and logs every request, so
// that a test can check both what the dialog asked and what it did with the reply. An empty answer
// is the user's Cancel.
class ScriptedEditor final : public IAlarmEditor {
 public:
  std::optional<int> EditPriority(int number, int priority, const std::string& name) override {
    // The log takes the priority as it was before the edit, so alarm 7 with priority 4 gives "7 4
    // Fan failure" whatever the answer is.
    asked.push_back(vyd::Format("%d %d %s", number, priority, name.c_str()));
    return answer;
  }
  std::optional<int> answer;
  std::vector<std::string> asked;
};

// Seven alarms that cover the priorities 1 to 4. Priority 3 is listed as A and 4 as B; 2 is listed
// as "-" when hidden alarms are shown, and 1 (alarm 12) in neither case. The tests address rows by
// index, so a changed entry moves them: by default row 0 is alarm 1, row 1 alarm 7 and row 2 alarm
// 53.
CAlarmTable Definitions() {
  CAlarmTable t;
  struct Def {
    int n, priority;
    const char* name;
  } defs[] = {{1, 3, "Clock failure"}, {7, 4, "Fan failure"},   {12, 1, "Suppressed one"}, {40, 2, "Fan speed low"},
              {53, 3, "Encoder input"}, {85, 3, "No connection"}, {96, 2, "Device 2 lost"}};
  for (const Def& d : defs) {
    t.SetPriority(d.n, d.priority);
    t.SetName(d.n, d.name);
  }
  return t;
}

class AlarmPriorityDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, because QApplication keeps references to argc and argv for as long as it exists. The
    // check for an instance is needed since Qt allows one application object per process.
    static int argc = 1;
    static char name[] = "mavrokui_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  }
  void Open() {
    dialog_ = std::make_unique<CAlarmPriorityDlg>(&editor_);
    // The definitions go in before Create, as the tests read the rows straight after it without
    // any further refresh.
    dialog_->m_alarms.CopyDefinitions(Definitions());
    dialog_->Create();
    QApplication::processEvents();
  }
  // Joins the three columns of each row with "|". The padding is part of the text: the number
  // fills three characters and the priority four, as in "  1|   A|Clock failure".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    QTreeWidget* list = dialog_->List();
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      QTreeWidgetItem* item = list->topLevelItem(r);
      rows.push_back(FromQString(item->text(0)) + "|" + FromQString(item->text(1)) + "|" + FromQString(item->text(2)));
    }
    return rows;
  }
  void SavePicture(const char* file) {
    const char* build = std::getenv("VYD_BUILD_DIR");
    // A path must not be built from a null pointer. The assertion leaves this helper, not the test
    // that called it.
    ASSERT_NE(build, nullptr);
    const std::filesystem::path path = std::filesystem::path(build) / file;
    EXPECT_TRUE(dialog_->grab().save(QString::fromStdString(path.string()), "PNG"));
  }

  ScriptedEditor editor_;
  std::unique_ptr<CAlarmPriorityDlg> dialog_;
};

TEST_F(AlarmPriorityDialog, ControlsColumnsAndTheAAndBAlarms) {
  Open();
  EXPECT_EQ(dialog_->windowTitle(), "Alarm Priority Configuration");
  ASSERT_NE(dialog_->GetDlgItem(IDC_ALARM_LIST), nullptr);
  EXPECT_EQ(driver::Text(dialog_.get(), IDC_SHOW_HIDDEN), "Show hidden alarms");
  EXPECT_FALSE(platform::FindControlAs<QCheckBox>(dialog_.get(), IDC_SHOW_HIDDEN)->isChecked());
  EXPECT_EQ(driver::Text(dialog_.get(), platform::IDOK), "OK");
  EXPECT_EQ(driver::Text(dialog_.get(), platform::IDCANCEL), "Cancel");

  QTreeWidget* list = dialog_->List();
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  ASSERT_EQ(list->columnCount(), 3);
  const char* headings[] = {"Nr", "Priority", "Name"};
  // The number column has width 0, so its text exists but takes no room. The widths add up to 0 +
  // 60 + 305 = 365, the least width asked of the viewport below.
  const int widths[] = {0, 60, 305};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(FromQString(list->headerItem()->text(c)), headings[c]);
    EXPECT_EQ(list->header()->sectionSize(c), widths[c]) << c;
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"  1|   A|Clock failure", "  7|   B|Fan failure", " 53|   A|Encoder input",
                                              " 85|   A|No connection"}));
  // Each row carries its alarm number as data, apart from the padded text; the third row stands
  // for alarm 53, not for alarm 3.
  EXPECT_EQ(list->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 53);
  // the list is wide enough for its columns
  EXPECT_GE(list->viewport()->width(), 365);
  SavePicture("mainprogram_alarm_priority.png");
}

TEST_F(AlarmPriorityDialog, ShowHiddenAlarmsAddsTheNormalOnesButNeverTheSuppressed) {
  Open();
  ASSERT_TRUE(driver::Click(dialog_.get(), IDC_SHOW_HIDDEN));
  EXPECT_EQ(dialog_->m_bShowHidden, 1);
  // Alarms 40 and 96 with priority 2 are merged in by number, not appended. Alarm 12 with priority
  // 1 stays out.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"  1|   A|Clock failure", "  7|   B|Fan failure", " 40|   -|Fan speed low",
                                              " 53|   A|Encoder input", " 85|   A|No connection",
                                              " 96|   -|Device 2 lost"}));
  EXPECT_TRUE(platform::FindControlAs<QCheckBox>(dialog_.get(), IDC_SHOW_HIDDEN)->isChecked());
  SavePicture("mainprogram_alarm_priority_hidden.png");
  ASSERT_TRUE(driver::Click(dialog_.get(), IDC_SHOW_HIDDEN));
  // The second click takes the two normal alarms out again: 6 - 2 = 4 rows.
  EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(AlarmPriorityDialog, ADoubleClickedRowGetsThePriorityOfItsEditor) {
  Open();
  QTreeWidget* list = dialog_->List();
  editor_.answer = std::nullopt;  // Cancel
  list->setCurrentItem(list->topLevelItem(1));
  // The signal is emitted directly, so no mouse position has to be worked out; the last argument
  // is the clicked column.
  emit list->itemDoubleClicked(list->topLevelItem(1), 2);
  EXPECT_EQ(editor_.asked, std::vector<std::string>{"7 4 Fan failure"});
  EXPECT_EQ(dialog_->m_alarms.GetPriority(7), 4);

  editor_.answer = 2;  // normal: the row goes unless hidden alarms are shown
  // Row 1 is still alarm 7, because the cancelled edit changed nothing. With priority 2 it drops
  // out of the list, and row 1 becomes alarm 53.
  emit list->itemDoubleClicked(list->topLevelItem(1), 2);
  EXPECT_EQ(dialog_->m_alarms.GetPriority(7), 2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"  1|   A|Clock failure", " 53|   A|Encoder input", " 85|   A|No connection"}));

  editor_.answer = 4;
  dialog_->EditRow(0);
  EXPECT_EQ(dialog_->m_alarms.GetPriority(1), 4);
  EXPECT_EQ(Rows().front(), "  1|   B|Clock failure");
  dialog_->EditRow(17);  // no such row
  // Two double clicks and EditRow(0) make three requests; the index past the end asked nothing.
  EXPECT_EQ(editor_.asked.size(), 3u);
}

TEST_F(AlarmPriorityDialog, OkGivesTheEditedDefinitionsAndCancelNothing) {
  for (int button : {platform::IDCANCEL, platform::IDOK}) {
    SCOPED_TRACE(button);
    // Made anew for each button, as the OK pass changes the table it is given.
    CAlarmTable definitions = Definitions();
    editor_.answer = 2;
    // Queued before the dialog opens, since the call below blocks until the dialog ends. The modal
    // event loop then runs the lambda.
    QTimer::singleShot(0, [button] {
      auto* dialog = dynamic_cast<CAlarmPriorityDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->EditRow(0);
      driver::Click(dialog, button);
    });
    EXPECT_EQ(RunAlarmPriorityDialog(definitions, &editor_), button == platform::IDOK);
    // Alarm 1 starts with 3 and is edited to 2 in both passes, but the caller's table gets the 2
    // from OK alone.
    EXPECT_EQ(definitions.GetPriority(1), button == platform::IDOK ? 2 : 3);
    EXPECT_EQ(definitions.GetName(1), "Clock failure");
  }
}

// The document's command with the dialog as its views show it.
class DialogViews final : public IMavrokViews {
 public:
  explicit DialogViews(IAlarmEditor* editor) : editor_(editor) {}
  void UpdateAllViews(const void*, int, const void*) override {}
  void UpdateStatusPanel() override {}
  void SetStatusPanelFigFiles(const CFIGFileList&, int) override {}
  void UpdateConfigTabs() override {}
  void DrawMenuBar() override {}
  void SetStatusBarText(const std::string&) override {}
  void SetDocumentTitle(const std::string&) override {}
  std::optional<std::string> AskConfigName() override { return std::nullopt; }
  bool IsTraceWindowOpen() override { return false; }
  void OpenTraceWindow() override {}
  void TraceText(const std::string&) override {}
  void UpdateAlarmsDialog(int, int, const uint8_t*, size_t, int) override {}
  bool RunAlarmPriorityDialog(CAlarmTable& definitions) override {
    // The namespace is needed: unqualified, the name would find this one-parameter member, which
    // hides the free function.
    return mainprogram::RunAlarmPriorityDialog(definitions, editor_);
  }
  bool RunTtlInputDialog(FigInputSettings&, CTtlInputSettings&, CTtlInputSettings&) override { return false; }

 private:
  // Not owned; the editor must outlive the views.
  IAlarmEditor* editor_;
};

TEST_F(AlarmPriorityDialog, TheDocumentsCommandSavesWhatTheDialogChanged) {
  // The context holds plain pointers to these objects, so they are declared before the document
  // and are destroyed after it.
  FakeProfile profile;
  FakeDeviceLink device;
  DialogViews views(&editor_);
  CMavrokDoc::Context c;
  c.profile = &profile;
  c.views = &views;
  c.deviceLink = &device;
  TestDoc doc(c);
  doc.m_alarms[0].CopyDefinitions(Definitions());
  // Alarm 53 is already set when its priority changes from 3 to 4, and the device is expected to
  // get exactly one message for it.
  doc.m_alarms[0].SetAlarm(53, true);
  editor_.answer = 4;
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<CAlarmPriorityDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->EditRow(2);  // alarm 53
    driver::Click(dialog, platform::IDOK);
  });
  doc.OnCommand(kCmdAlarmPriorityConfiguration);
  // The definitions were put into table 0 alone, yet the command must bring the new priority into
  // all three tables.
  for (int t = 0; t < 3; ++t) EXPECT_EQ(doc.m_alarms[t].GetPriority(53), 4);
  CAlarmTable saved;
  // Read back into a fresh table, so the values come from the file and not from the document's
  // memory.
  ASSERT_TRUE(saved.Load(std::filesystem::path(ProgramFolder()) / kAlarmFileName));
  EXPECT_EQ(saved.GetPriority(53), 4);
  EXPECT_EQ(saved.GetName(7), "Fan failure");
  EXPECT_EQ(device.Taken(), (std::vector<FakeDeviceLink::Sent>{{SM_SET_ALARM_OUTPUTS, 2}}));
}

}  // namespace
}  // namespace vyd::mainprogram::testing
