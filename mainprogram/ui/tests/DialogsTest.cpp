// The about box, the configuration name and file dialogs, the stored-data dialogs 9137 and
// 9135, the trace window, the FIG file dialogs, the alarm and error windows and the file
// and profile dialogs as windows on the offscreen platform, driven by control id, with a
// picture of each in the build folder (mainprogram_dlg_*.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/Format.h"
#include "common/QtText.h"
#include "mainprogram/config/CfgIdMng.h"
#include "mainprogram/config/StoredMap.h"
#include "mainprogram/ui/controls/LedStatic.h"
#include "mainprogram/ui/dialogs/AlarmDialogs.h"
#include "mainprogram/ui/dialogs/ConfigDialogs.h"
#include "mainprogram/ui/dialogs/FigDialogs.h"
#include "mainprogram/ui/dialogs/FileDialogs.h"
#include "mainprogram/ui/dialogs/TraceWindowDlg.h"
#include "mainprogram/ui/dialogs/ZudeDialogs.h"
#include "mainprogram/ui/tests/FakeUiDocument.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::mainprogram::testing {
namespace {

namespace driver = platform::driver;

// Pending events run first so that layout and painting are finished before the grab. A picture
// that cannot be saved fails the test but lets it go on, and the name in the message tells which
// one it was.
void Picture(QWidget* w, const std::string& name) {
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString::fromStdString(PictureFile(name).string()), "PNG")) << name;
}

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }
  // Takes the message boxes of the dialogs in place of real ones, which would wait for a user. It
  // is new for each test, so answers and recorded texts do not carry over.
  platform::ScriptedMessageService boxes_;
};

// ---- about box, name and file dialogs

TEST_F(DialogTest, AboutBoxAndConfigurationName) {
  CAboutDlg about;
  about.m_strInfo = "Operator software of the service provider";
  about.Create();
  EXPECT_EQ(about.windowTitle(), "About Mavrok");
  EXPECT_EQ(about.ProgramText(), "Mavrok Version 2.611\n2011");
  // ProgramText is put together from the members at each call, so a second name adds its line
  // between the first one and the year even after Create. The name is cleared again before the
  // picture is taken.
  about.m_strName2 = "Kelvra";
  about.m_strVersion2 = "1.20";
  EXPECT_EQ(about.ProgramText(), "Mavrok Version 2.611\nKelvra Version 1.20\n2011");
  about.m_strName2.clear();
  ASSERT_NE(about.Led(0), nullptr);
  EXPECT_EQ(about.Led(0)->GetState(), 0);
  EXPECT_EQ(about.Led(1)->GetState(), 0);
  EXPECT_EQ(driver::Text(&about, platform::IDOK), "OK");
  // Two sample points check the painted background: strong blue with little red at the left edge
  // at half height, and white in the upper right corner.
  const QImage shot = about.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(1, shot.height() / 2)).blue(), 255);
  EXPECT_LT(QColor(shot.pixel(1, shot.height() / 2)).red(), 40);
  EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, 3)), QColor(Qt::white));
  Picture(&about, "mainprogram_dlg_about.png");

  CConfigNameDlg name;
  name.Create();
  EXPECT_EQ(name.windowTitle(), "Configuration Name");
  // The typed text reaches m_strName only when OK runs the exchange, so the member is checked
  // after the click.
  ASSERT_TRUE(driver::Type(&name, IDC_CONFIG_NAME_EDIT, "MORNING"));
  Picture(&name, "mainprogram_dlg_config_name.png");
  ASSERT_TRUE(driver::Click(&name, platform::IDOK));
  EXPECT_EQ(name.m_strName, "MORNING");
  EXPECT_EQ(name.Result(), platform::IDOK);
}

TEST_F(DialogTest, ConfigurationFileNameLimitsAndUnderscoredNames) {
  // The limit is 16 characters without the extension. "ABCDEFGHIJKLMNOP" has exactly 16 and passes
  // with or without .MKT or .MKC, in capitals or small letters. One letter more is refused. The
  // extension is left out of the count only at the end of the name, so ".MKTABCDEFGHIJKLMNO"
  // counts as 19.
  struct Case {
    const char* name;
    bool accepted;
  } cases[] = {{"ABCDEFGHIJKLMNOP.MKT", true},  {"ABCDEFGHIJKLMNOPQ.MKT", false}, {"ABCDEFGHIJKLMNOP.mkc", true},
               {"ABCDEFGHIJKLMNOPQ", false},     {"ABCDEFGHIJKLMNOP", true},       {".MKTABCDEFGHIJKLMNO", false},
               {"ABCDEFGHIJKLMNOP.MKC", true}};
  for (const Case& c : cases) EXPECT_EQ(IsConfigFileNameAccepted(c.name), c.accepted) << c.name;
  // Only the file name gets underscores: the blank in "my folder" has to stay, or the path would
  // point to another folder. Blanks at the end of the path are cut off and not turned into
  // underscores.
  const std::string path = "/home/op/my folder/new config.MKT  ";
  EXPECT_EQ(UnderscoredPathName(path), "/home/op/my folder/new_config.MKT");
  EXPECT_EQ(UnderscoredFileTitle("/home/op/my folder/new config.MKT"), "new_config");

  // a refused name shows 32775 and the dialog opens again
  std::vector<std::string> answers = {"/cfg/ABCDEFGHIJKLMNOPQ", "/cfg/my folder/new config.MKT"};
  // Each opening of the dialog takes the next answer. There are two, so the loop in
  // RunMKFileDialog has to end with the second one, or the index would leave the vector.
  size_t run = 0;
  std::vector<std::string> shownNames;
  FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "MKT";
  request.fileName = "MORNING";
  request.filter = "Configurations *.MKT|*.MKT| All Files (*.*) |*.*||";
  // The first answer has 17 letters, so the error box appears and the dialog opens again with the
  // refused name, without its folder, as the initial name. The second answer is accepted. Path and
  // title come back with their blanks, since replacing them is left to the underscore functions.
  const std::optional<FileDialogChoice> choice = RunMKFileDialog(
      request, nullptr, [&](QWidget*, const platform::FileDialogRequest& r) -> std::optional<std::string> {
        shownNames.push_back(r.initialName);
        EXPECT_EQ(r.filter, request.filter);
        EXPECT_FALSE(r.open);
        return answers[run++];
      });
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, "/cfg/my folder/new config.MKT");
  EXPECT_EQ(choice->title, "new config");
  EXPECT_EQ(shownNames, (std::vector<std::string>{"MORNING", "ABCDEFGHIJKLMNOPQ"}));
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, kMsgNameTooLong);
  EXPECT_EQ(boxes_.Shown()[0].caption, "Error");
  EXPECT_EQ(boxes_.Shown()[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
  // Cancel: nothing
  EXPECT_FALSE(RunMKFileDialog(request, nullptr, [](QWidget*, const platform::FileDialogRequest&) {
    return std::optional<std::string>();
  }));
}

// ---- dialogs 9137 and 9135

class ZudeTest : public DialogTest {
 protected:
  // The three hex digits before a stored name are two for the configuration id and one for the
  // profile id: "021EVENING" is configuration 2 of profile 1. The data holds one example of each
  // place in the tree, including "01fORPHAN" and "014LOST", whose profiles f and 4 are not in the
  // id table.
  void SetUp() override {
    ids_.FindOrAddProfile("SPP_A", false, 1);
    ids_.FindOrAddProfile("SPP_B", false, 2);
    ids_.AddEntry("MORNING", "SPP_A", 1, 1, true);
    ids_.AddEntry("EVENING", "SPP_A", 2, 1, true);
    ids_.AddEntry("NOMCI", "SPP_A", 3, 1, true);
    // The blanks around SPP_A are deliberate input: the tree must find the profile and show its
    // name without them.
    view_.profileNames = {" SPP_A ", "SPP_B"};
    // A fixed local time stands for an activated entry, while InitialActivationTime marks entries
    // that were not activated and must show no time.
    const std::time_t t = LocalTimeOf(2026, 3, 10, 9, 30, 5);
    view_.mcis = {{"", "011MORNING", {}, t}, {"", "021EVENING", {}, InitialActivationTime()},
                  {"", "01fORPHAN", {}, InitialActivationTime()}, {"", "000EndOfBrdcst", {}, InitialActivationTime()}};
    view_.figFiles = {{"011NEWS", t}, {"031TRAFFIC", InitialActivationTime()}, {"014LOST", InitialActivationTime()}};
    CFIGFileData news, traffic;
    news.SetName("NEWS");
    news.SetSelected(true);
    traffic.SetName("TRAFFIC");
    traffic.SetSelected(true);
    // Both names are selected in the current configuration, but only NEWS is stored under its id
    // 011. TRAFFIC is stored under 031, so it must not count as part of the current configuration.
    view_.currentFigFiles = {news, traffic};
    view_.currentName = "MORNING";
    view_.currentProfile = "SPP_A";
    view_.currentId = 1;
    view_.currentProfileId = 1;
    // The view keeps a plain pointer to the fixture's table, so the table has to live as long as
    // the view is used.
    view_.ids = &ids_;
  }
  // tm counts years from 1900 and months from 0, so March 2026 becomes 126 and 2. A tm_isdst of -1
  // lets mktime find out about daylight saving time. Because the value is built from local time,
  // the expected "09:30:05" holds in any time zone.
  static std::time_t LocalTimeOf(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return std::mktime(&t);
  }
  // Flattens the tree to text so that one comparison covers order, nesting and bold type. Each
  // level adds two blanks, and " *" marks a bold item.
  static std::string Outline(const std::vector<ZudeTreeItem>& items, int depth = 0) {
    std::string out;
    for (const ZudeTreeItem& i : items) {
      out += std::string(static_cast<size_t>(depth) * 2, ' ') + i.text + (i.bold ? " *" : "") + "\n";
      out += Outline(i.children, depth + 1);
    }
    return out;
  }
  CfgIdMng ids_;
  ZudeDatabaseView view_;
};

TEST_F(ZudeTest, TheTreeOfProfilesMcisAndFigFiles) {
  const std::vector<ZudeTreeItem> tree = BuildZudeTree(view_, ids_);
  // Bold follows the current configuration from the profile through the MCI down to its FIG file.
  // TRAFFIC belongs to configuration 3, for which no MCI is stored, so it hangs directly under the
  // profile. Entries with an unknown profile go to the top level, and SPP_B is left out because
  // nothing is stored for it.
  EXPECT_EQ(Outline(tree),
            "SPP_A *\n"
            "  [011] MORNING   ( 09:30:05 10.03.2026 ) *\n"
            "    [011] NEWS    ( 09:30:05 10.03.2026 ) *\n"
            "  [021] EVENING\n"
            "  [031] TRAFFIC\n"
            "[01f] ORPHAN\n"
            "[000] EndOfBrdcst\n"
            "[014] LOST\n");
  CZudeDatabaseDlg dialog(view_, {});
  dialog.Create();
  EXPECT_EQ(dialog.windowTitle(), "MCIs and FIG Files stored on the Ensemble Multiplexer");
  // Nothing is selected yet, so there is nothing to request. Further down each button is enabled
  // only for its own kind of entry.
  EXPECT_FALSE(dialog.GetDlgItem(IDC_REQUEST_MCI)->isEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(IDC_REQUEST_FF)->isEnabled());
  EXPECT_TRUE(dialog.Tree()->topLevelItem(0)->isExpanded());
  EXPECT_TRUE(dialog.Tree()->topLevelItem(0)->font(0).bold());
  Picture(&dialog, "mainprogram_dlg_zude_database.png");
  // the End Of Broadcast MCI keeps Request MCI disabled
  ASSERT_TRUE(dialog.SelectKey("000EndOfBrdcst"));
  EXPECT_FALSE(dialog.GetDlgItem(IDC_REQUEST_MCI)->isEnabled());
  ASSERT_TRUE(dialog.SelectKey("031TRAFFIC"));
  EXPECT_FALSE(dialog.GetDlgItem(IDC_REQUEST_MCI)->isEnabled());
  EXPECT_TRUE(dialog.GetDlgItem(IDC_REQUEST_FF)->isEnabled());
  ASSERT_TRUE(dialog.SelectKey("021EVENING"));
  EXPECT_TRUE(dialog.GetDlgItem(IDC_REQUEST_MCI)->isEnabled());
  ASSERT_TRUE(driver::Click(&dialog, IDC_REQUEST_MCI));
  // Code 2 stands for a requested MCI. The result string is the whole key with its three digits,
  // not only the name shown in the tree.
  EXPECT_EQ(dialog.Result(), 2);
  EXPECT_EQ(dialog.m_strResult, "021EVENING");
}

// The caller tells the buttons apart by the dialog's result. Next MCI shares code 2 with Request
// MCI and differs by the name "NEXT", and OK ends with 0 instead of its own id.
TEST_F(ZudeTest, ButtonsEndWithTheirCodes) {
  struct Case {
    int button;
    const char* select;
    int result;
    const char* name;
  } cases[] = {{IDC_REQUEST_FF, "011NEWS", 1, "011NEWS"}, {IDC_NEXT_MCI, nullptr, 2, "NEXT"},
               {IDC_REQUEST_LIST, nullptr, 3, ""},        {platform::IDOK, nullptr, 0, ""}};
  for (const Case& c : cases) {
    CZudeDatabaseDlg dialog(view_, {});
    dialog.Create();
    // The request button is disabled until a matching entry is selected, so the selection has to
    // come before the click.
    if (c.select) dialog.SelectKey(c.select);
    ASSERT_TRUE(driver::Click(&dialog, c.button)) << c.button;
    EXPECT_EQ(dialog.Result(), c.result) << c.button;
    EXPECT_EQ(dialog.m_strResult, c.name) << c.button;
    EXPECT_TRUE(dialog.EndedByButton());
  }
}

TEST_F(ZudeTest, DeleteUnusedListsAndTryToDeleteAllAsksFirst) {
  {
    CZudeDatabaseDlg dialog(view_, {});
    dialog.Create();
    ASSERT_TRUE(driver::Click(&dialog, IDC_DEL_UNUSED));
    EXPECT_EQ(dialog.Result(), 4);
    // Unused means not part of the current configuration: 011MORNING and 011NEWS are missing from
    // the lists. The End Of Broadcast entry counts as unused, although it cannot be requested.
    EXPECT_EQ(dialog.m_mciDeletes, (std::vector<std::string>{"021EVENING", "01fORPHAN", "000EndOfBrdcst"}));
    EXPECT_EQ(dialog.m_figFileDeletes, (std::vector<std::string>{"031TRAFFIC", "014LOST"}));
  }
  int deletes = 0;
  // The callback does the actual deletion in the program. Here it only counts, which shows that it
  // runs after Yes and not after No.
  CZudeDatabaseDlg dialog(view_, [&] { ++deletes; });
  dialog.Create();
  // The answer has to be set before the click, because the question is asked and answered while
  // the click is handled.
  boxes_.Answer(platform::IDNO);
  ASSERT_TRUE(driver::Click(&dialog, IDC_DEL_ALL));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kMsgDeleteAllStored});
  EXPECT_EQ(boxes_.Shown()[0].type & platform::MB_TYPEMASK, platform::MB_YESNO);
  EXPECT_EQ(deletes, 0);
  EXPECT_TRUE(dialog.IsRunning());
  boxes_.Answer(platform::IDYES);
  ASSERT_TRUE(driver::Click(&dialog, IDC_DEL_ALL));
  EXPECT_EQ(deletes, 1);
  // Deleting all ends with the same code 4 as deleting the unused entries. The empty lists are
  // what tells a caller that nothing is left to delete one by one.
  EXPECT_EQ(dialog.Result(), 4);
  EXPECT_TRUE(dialog.m_mciDeletes.empty());
  EXPECT_TRUE(dialog.m_figFileDeletes.empty());
}

TEST_F(ZudeTest, TheStoredListInFigFileAndMciMode) {
  CZudeFigFilesDlg figs(view_.figFiles, {}, false);
  figs.Create();
  EXPECT_EQ(figs.windowTitle(), "FIG Files stored on the Ensemble Multiplexer");
  ASSERT_EQ(figs.List()->count(), 3);
  // The line starts with the key, and a tab separates it from the time. Entries without an
  // activation time are the bare key. 014LOST comes second although it was given last, so the list
  // is sorted.
  EXPECT_EQ(FromQString(figs.List()->item(0)->text()).rfind("011NEWS ", 0), 0u);
  EXPECT_NE(FromQString(figs.List()->item(0)->text()).find("09:30:05 10.03.2026"), std::string::npos);
  EXPECT_EQ(FromQString(figs.List()->item(1)->text()), "014LOST");
  EXPECT_GT(figs.TabStop(), 1);
  EXPECT_FALSE(figs.GetDlgItem(IDC_REQUEST_FF)->isEnabled());
  figs.List()->setCurrentRow(0);
  EXPECT_TRUE(figs.GetDlgItem(IDC_REQUEST_FF)->isEnabled());
  Picture(&figs, "mainprogram_dlg_zude_fig_files.png");
  ASSERT_TRUE(driver::Click(&figs, IDC_REQUEST_FF));
  EXPECT_EQ(figs.Result(), 1);
  EXPECT_EQ(figs.m_strSelected, "011NEWS");  // cut at the tab before the time

  // In MCI mode the list offers CURRENT and NEXT even when no stored entry is given. The list
  // button ends with code 2 here, while the tree dialog uses 3 for it.
  CZudeFigFilesDlg mcis({}, {}, true);
  mcis.Create();
  EXPECT_EQ(mcis.windowTitle(), "MCI Configurations stored on the Ensemble Multiplexer");
  EXPECT_EQ(driver::Text(&mcis, IDC_REQUEST_FF), "Request MCI");
  ASSERT_EQ(mcis.List()->count(), 2);
  EXPECT_EQ(FromQString(mcis.List()->item(0)->text()), "CURRENT");
  EXPECT_EQ(FromQString(mcis.List()->item(1)->text()), "NEXT");
  Picture(&mcis, "mainprogram_dlg_zude_mcis.png");
  ASSERT_TRUE(driver::Click(&mcis, IDC_REQUEST_LIST));
  EXPECT_EQ(mcis.Result(), 2);
  EXPECT_TRUE(mcis.EndedByButton());
}

// ---- the trace window

class TraceTest : public DialogTest {
 protected:
  // The functions in the context read the fixture's members when they are called, so a test can
  // switch dbg_ after opening. One test calls this a second time to reopen the closed window.
  void Open() {
    CTraceWindowDlg::Context ctx;
    ctx.deviceLink = &link_;
    ctx.sendStiMessage = [this](const std::string& t) { sti_.push_back(t); };
    ctx.debugSwitch = [this] { return dbg_; };
    ctx.secrets = [] { return std::vector<std::string>{"borek", "s3cret!"}; };
    trace_.SetContext(ctx);
    trace_.Open();
    QApplication::processEvents();
  }
  // The window's context refers to these members. They are declared before trace_, so they are
  // destroyed after it and outlive every use by the window.
  RecordingDeviceLink link_;
  std::vector<std::string> sti_;
  bool dbg_ = false;
  CTraceWindowDlg trace_;
};

TEST_F(TraceTest, AppendRules) {
  // A CR and LF in either order make one line break, while two equal characters make two. With
  // records set, empty lines are dropped, so "A\n\nB\n" keeps two breaks instead of three. An
  // empty text leaves just one line break.
  struct Case {
    const char* text;
    bool records;
    const char* result;
  } cases[] = {{"A\r\nB\n\rC", false, "A\r\nB\r\nC"},
               {"A\n\nB", false, "A\r\n\r\nB"},
               {"A\n\nB\n", true, "A\r\nB\r\n"},
               {"A\r\rB", false, "A\r\n\r\nB"},
               {"", false, "\r\n"}};
  for (const Case& c : cases) {
    TraceBuffer b;
    b.Append(c.text, c.records);
    EXPECT_EQ(b.Text(), c.result) << c.text;
  }
  // a text without a line break continues on the same line
  TraceBuffer b;
  b.Append("one", false);
  b.Append(" two\n", false);
  EXPECT_EQ(b.Text(), "one two\r\n");
  // an empty text resets the trace
  b.Append("", false);
  EXPECT_EQ(b.Text(), "\r\n");
  // the limit drops the older half
  TraceBuffer small(20);
  // 22 characters exceed the limit of 20, so the first 11 are dropped and the other 11 follow a
  // new line break. With the X this gives 2 + 11 + 1 = 14 characters.
  small.Append("0123456789012345678901", false);
  small.Append("X", false);
  EXPECT_EQ(small.Text(), "\r\n12345678901X");
}

TEST_F(TraceTest, ThirtyLinesShowLinesSevenToThirty) {
  Open();
  EXPECT_EQ(trace_.windowTitle(), "System Panel");
  for (int i = 1; i <= 30; ++i) trace_.TraceDevice("line " + std::to_string(i) + (i < 30 ? "\n" : ""));
  EXPECT_EQ(trace_.Buffer().LineCount(), 30);
  EXPECT_EQ(trace_.Buffer().FirstVisibleLine(), 6);
  const std::vector<std::string> lines = trace_.VisibleLines();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines.front(), "line 7");
  EXPECT_EQ(lines.back(), "line 30");
  EXPECT_TRUE(trace_.TextControl()->isReadOnly());
  EXPECT_TRUE(trace_.TextControl()->font().fixedPitch());
  Picture(&trace_, "mainprogram_dlg_trace.png");
}

TEST_F(TraceTest, FilterSeparatorsSendAndSecrets) {
  Open();
  // The numbers given to Choose below are positions in this list, from 0 for All to 5 for the
  // empty entry.
  EXPECT_EQ(driver::Entries(&trace_, IDC_TRACE_FILTER),
            (std::vector<std::string>{"All", "Service MUX", "Transport Layer", "Command Handler", "Ferrow", ""}));
  // Transport Layer: device texts suppressed, Send goes to the ensemble provider
  ASSERT_TRUE(driver::Choose(&trace_, IDC_TRACE_FILTER, 2));
  trace_.TraceDevice("device text\n");
  trace_.TraceTransportLayer("MK -> TL: CONNECT\n");
  // Changing the filter writes a separator line with its name. The comparison covers the whole
  // buffer, so it also proves that the device text left no trace.
  EXPECT_EQ(trace_.Buffer().Text(), "-----------   Transport Layer   -----------\r\nMK -> TL: CONNECT\r\n");
  ASSERT_TRUE(driver::Type(&trace_, IDC_TRACE_COMMAND, "COUNTER REQ;"));
  ASSERT_TRUE(driver::Click(&trace_, platform::IDOK));
  EXPECT_EQ(sti_, std::vector<std::string>{"COUNTER REQ;"});
  EXPECT_TRUE(link_.sent.empty());
  // All: Send goes to the device as a text command
  ASSERT_TRUE(driver::Choose(&trace_, IDC_TRACE_FILTER, 0));
  // The command is not typed again: the text stays in the field after Send, and only its
  // destination changes with the filter.
  ASSERT_TRUE(driver::Click(&trace_, platform::IDOK));
  EXPECT_EQ(link_.sent, (std::vector<std::pair<unsigned, bool>>{{kSmTextCommand, true}}));
  // Command Handler and Ferrow: no Send
  ASSERT_TRUE(driver::Choose(&trace_, IDC_TRACE_FILTER, 3));
  EXPECT_FALSE(trace_.GetDlgItem(platform::IDOK)->isEnabled());
  EXPECT_FALSE(trace_.GetDlgItem(IDC_TRACE_COMMAND)->isEnabled());
  // Remembering the length lets the next search start at the text added by the new filter, so an
  // earlier separator cannot satisfy it.
  const size_t before = trace_.Buffer().Text().size();
  ASSERT_TRUE(driver::Choose(&trace_, IDC_TRACE_FILTER, 4));
  EXPECT_NE(trace_.Buffer().Text().find("-----------   Ferrow   -----------\r\n", before), std::string::npos);
  trace_.TraceDevice("hidden\n");
  trace_.TraceCommandHandler("hidden\n");
  trace_.AppendFerrow("MK -> API: x\n");
  EXPECT_EQ(trace_.Buffer().Text().find("hidden"), std::string::npos);
  EXPECT_NE(trace_.Buffer().Text().find("MK -> API: x"), std::string::npos);
  // the empty entry lets nothing through and keeps Send as it was
  ASSERT_TRUE(driver::Choose(&trace_, IDC_TRACE_FILTER, 5));
  const std::string kept = trace_.Buffer().Text();
  trace_.AppendFerrow("nothing\n");
  EXPECT_EQ(trace_.Buffer().Text(), kept);
  // the secrets never show; TraceDebug only with -DBG
  ASSERT_TRUE(driver::Choose(&trace_, IDC_TRACE_FILTER, 1));
  // Each secret is replaced by as many asterisks as it has characters, here five and seven. The
  // mask comes before the buffer, so saving or copying the trace cannot bring the words back.
  trace_.TraceDevice("MK -> SM: he borek / passwd s3cret!\n");
  EXPECT_NE(trace_.Buffer().Text().find("he ***** / passwd *******"), std::string::npos);
  EXPECT_EQ(trace_.Buffer().Text().find("borek"), std::string::npos);
  // The debug switch is asked on each call, so setting dbg_ between the two texts lets the second
  // one through without reopening the window.
  trace_.TraceDebug("debug one\n");
  dbg_ = true;
  trace_.TraceDebug("debug two\n");
  EXPECT_EQ(trace_.Buffer().Text().find("debug one"), std::string::npos);
  EXPECT_NE(trace_.Buffer().Text().find("debug two"), std::string::npos);
  // records skip the empty line between them
  ASSERT_TRUE(driver::Choose(&trace_, IDC_TRACE_FILTER, 3));
  trace_.AppendCommandHandlerRecords("[COMMAND]\nX\n\n[END]\n");
  EXPECT_NE(trace_.Buffer().Text().find("[COMMAND]\r\nX\r\n[END]\r\n"), std::string::npos);
  Picture(&trace_, "mainprogram_dlg_trace_filters.png");
  // the document's panes reach their channels
  ASSERT_TRUE(driver::Choose(&trace_, IDC_TRACE_FILTER, 0));
  // The first argument selects the channel: 0 is the command handler, 1 the transport layer and 2
  // the device. The filter has to stand at All, or two of the three texts would be suppressed.
  trace_.AddTrace(0, "pane command handler\n");
  trace_.AddTrace(1, "pane transport layer\n");
  trace_.AddTrace(2, "pane device\n");
  for (const char* t : {"pane command handler", "pane transport layer", "pane device"})
    EXPECT_NE(trace_.Buffer().Text().find(t), std::string::npos) << t;
  // Cancel closes: the trace calls return at once
  ASSERT_TRUE(driver::Click(&trace_, platform::IDCANCEL));
  EXPECT_FALSE(trace_.IsOpen());
  // The buffer can still be read after the window has closed, which makes it possible to show that
  // the late text was not added.
  const std::string closed = trace_.Buffer().Text();
  trace_.AppendCommandHandler("late\n");
  EXPECT_EQ(trace_.Buffer().Text(), closed);
  // and it opens again
  Open();
  EXPECT_TRUE(trace_.IsOpen());
}

TEST_F(TraceTest, FerrowTextsOfWorkerThreadsReachTheWindowOnItsThread) {
  Open();
  std::thread worker([this] { trace_.PostFerrow("API -> MK: from the worker\n"); });
  worker.join();
  // Even after the worker has finished, its text is not in the buffer. PostFerrow only queues it,
  // and the window's own thread adds it when it handles events. The loop gives that up to 100
  // rounds and stops as soon as the text is there.
  EXPECT_EQ(trace_.Buffer().Text().find("from the worker"), std::string::npos);
  for (int i = 0; i < 100 && trace_.Buffer().Text().find("from the worker") == std::string::npos; ++i)
    QApplication::processEvents();
  EXPECT_NE(trace_.Buffer().Text().find("API -> MK: from the worker"), std::string::npos);
}

// The document's links trace from the reconfiguration thread while the user-interface
// thread traces too: the text control changes on its own thread only, and every line
// reaches it, each thread's lines in their order.
TEST_F(TraceTest, PaneTextsOfAnotherThreadReachTheControlOnItsThreadInOrder) {
  Open();
  ASSERT_TRUE(driver::Choose(&trace_, IDC_TRACE_FILTER, 0));
  const std::thread::id uiThread = std::this_thread::get_id();
  std::atomic<int> changesElsewhere{0};
  // The direct connection is essential: the function runs on the thread that changed the text, so
  // comparing thread ids finds a change made elsewhere. A queued connection would move the call to
  // the window's thread and hide it. The counter is atomic for the same reason.
  QObject::connect(
      trace_.TextControl(), &QPlainTextEdit::textChanged, trace_.TextControl(),
      [&] {
        if (std::this_thread::get_id() != uiThread) ++changesElsewhere;
      },
      Qt::DirectConnection);
  constexpr int kLines = 200;
  std::thread worker([&] {
    for (int i = 0; i < kLines; ++i) trace_.AddTrace(i % 3, Format("worker %03d\n", i));
  });
  for (int i = 0; i < kLines; ++i) {
    trace_.AddTrace(0, Format("window %03d\n", i));
    // Handling events between the lines lets the window take over waiting texts while the worker
    // is still adding more, which is the situation under test.
    QApplication::processEvents();
  }
  // The worker has to be finished before the waiting texts are counted, since an empty queue could
  // otherwise fill again.
  worker.join();
  for (int i = 0; i < 100 && trace_.WaitingTexts() > 0; ++i) QApplication::processEvents();
  EXPECT_EQ(trace_.WaitingTexts(), 0u);
  EXPECT_EQ(changesElsewhere.load(), 0) << "the control changed on another thread";
  const std::string text = trace_.Buffer().Text();
  size_t workerAt = 0, windowAt = 0;
  for (int i = 0; i < kLines; ++i) {
    const size_t w = text.find(Format("worker %03d", i));
    ASSERT_NE(w, std::string::npos) << i;
    EXPECT_GT(w + 1, workerAt) << "worker line " << i << " out of order";
    workerAt = w + 1;
    const size_t u = text.find(Format("window %03d", i));
    ASSERT_NE(u, std::string::npos) << i;
    EXPECT_GT(u + 1, windowAt) << "window line " << i << " out of order";
    windowAt = u + 1;
  }
}

// ---- FIG file dialogs

CFIGFileData Fig(const std::string& name, uint8_t type, bool valid) {
  CFIGFileData f;
  f.SetName(name);
  f.SetType(type);
  f.SetSelected(valid);
  return f;
}

// Reads the groups and their files, two levels in all. " (img)" marks a file with an icon, so the
// comparison also covers whether pictures are shown.
std::string TreeOutline(QTreeWidget* tree) {
  std::string out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = tree->topLevelItem(i);
    out += FromQString(root->text(0)) + "\n";
    for (int k = 0; k < root->childCount(); ++k)
      out += "  " + FromQString(root->child(k)->text(0)) + (root->child(k)->icon(0).isNull() ? "" : " (img)") + "\n";
  }
  return out;
}

TEST_F(DialogTest, FigConfigurationOverview) {
  // The type decides the group: 0 is a service file, 2 conditional access and 4 conditional. Types
  // 1 and 7 both count as empty, and 3 ends up among the unknown. The files are given out of order
  // to show that the groups come out sorted.
  CFIGFileList files = {Fig("TRAFFIC", 4, true), Fig("BLANK", 1, false), Fig("ODD", 7, true), Fig("LABELS", 0, true),
                        Fig("ACCESS", 2, true),  Fig("WHAT", 3, false)};
  CFigConfigOverviewDlg edit;
  edit.m_pList = &files;
  // Editing has to be switched on. The second dialog below leaves this member at its default, and
  // its Delete button is hidden.
  edit.m_bReadOnly = 0;
  edit.Create();
  EXPECT_EQ(edit.windowTitle(), "FIG Configuration Overview");
  EXPECT_EQ(TreeOutline(edit.Tree()),
            "Conditional Access FIG Files\n  ACCESS\n"
            "Conditional FIG Files\n  TRAFFIC\n"
            "Empty FIG Files\n  BLANK\n  ODD\n"
            "Service FIG Files\n  LABELS\n"
            "Unknown FIG Files\n  WHAT\n");
  EXPECT_TRUE(edit.GetDlgItem(IDC_FIG_DELETE)->isVisible());
  EXPECT_FALSE(edit.GetDlgItem(IDC_FIG_COPY)->isVisible());
  // A group heading is not a file, so Delete stays disabled until a file below it is selected.
  ASSERT_TRUE(edit.SelectText("Empty FIG Files"));
  EXPECT_FALSE(edit.GetDlgItem(IDC_FIG_DELETE)->isEnabled());
  ASSERT_TRUE(edit.SelectText("ODD"));
  EXPECT_TRUE(edit.GetDlgItem(IDC_FIG_DELETE)->isEnabled());
  Picture(&edit, "mainprogram_dlg_fig_overview.png");
  ASSERT_TRUE(driver::Click(&edit, IDC_FIG_DELETE));
  // The dialog works on the caller's list through the pointer, so the deleted file is gone from
  // `files` at once, without an OK.
  EXPECT_EQ(files.size(), 5u);
  EXPECT_EQ(TreeOutline(edit.Tree()).find("ODD"), std::string::npos);

  CFIGFileList current = {Fig("LABELS", 0, true), Fig("OLD", 0, false)};
  CFigConfigOverviewDlg view;
  view.m_pList = &current;
  view.Create();
  EXPECT_FALSE(view.GetDlgItem(IDC_FIG_DELETE)->isVisible());
  // The read-only view shows an icon for selected and unselected files alike. Groups without files
  // do not appear.
  EXPECT_EQ(TreeOutline(view.Tree()), "Service FIG Files\n  LABELS (img)\n  OLD (img)\n");
  Picture(&view, "mainprogram_dlg_fig_overview_current.png");
}

TEST_F(DialogTest, FigFileNameAndFigFileDialogs) {
  CFigFileNameDlg name;
  // The item name goes into both the window title and the prompt. Left empty, as in the next
  // dialog, the window asks for a FIG file name.
  name.m_strItem = "Configuration";
  name.Create();
  EXPECT_EQ(name.windowTitle(), "Configuration Name");
  EXPECT_EQ(driver::Text(&name, IDC_FIG_NAME_PROMPT), "Enter a new name for the Configuration:");
  Picture(&name, "mainprogram_dlg_fig_file_name.png");
  CFigFileNameDlg fig;
  fig.Create();
  EXPECT_EQ(fig.windowTitle(), "FIG File Name");
  ASSERT_TRUE(driver::Type(&fig, IDC_FIG_NAME_EDIT, "NEWS"));
  ASSERT_TRUE(driver::Click(&fig, platform::IDOK));
  EXPECT_EQ(fig.m_strName, "NEWS");

  // Blanks around the name are dropped and inner ones become underscores, while an exclamation
  // mark becomes a capital I. The name is cut to 12 characters, so 14 letters lose the last two.
  // An extension is removed only in capitals: "news.fig" stays whole.
  struct Case {
    const char* typed;
    const char* cleaned;
  } cases[] = {{"My news.FIG", "My_news"}, {"ABCDEFGHIJKLMN", "ABCDEFGHIJKL"}, {"news.fig", "news.fig"},
               {" Hot! News.DFF", "HotI_News"}};
  for (const Case& c : cases) EXPECT_EQ(CleanFigFileName(c.typed), c.cleaned) << c.typed;

  CFIGFileList files = {Fig("LABELS", 0, true), Fig("TRAFFIC", 4, true), Fig("ODD", 3, true)};
  CFigFileDlg dialog(&files);
  dialog.m_strFolder = "/station/SPP_A/MORNING_ff";
  std::string browsed;
  // Replaces the system's file dialog and records the folder it is given, which shows that
  // browsing starts in m_strFolder.
  dialog.SetChooser([&](QWidget*, const std::string& folder) -> std::optional<std::string> {
    browsed = folder;
    return std::string("My news.FIG");
  });
  dialog.Create();
  EXPECT_EQ(dialog.windowTitle(), "FIG File");
  EXPECT_EQ(driver::Entries(&dialog, IDC_FIG_FILE_COMBO), (std::vector<std::string>{"LABELS", "TRAFFIC", "ODD"}));
  auto* combo = dialog.GetDlgItemAs<platform::ComboBox>(IDC_FIG_FILE_COMBO);
  // Types 0 and 4 have an icon, while type 3 has none, which keeps the third entry without a
  // picture.
  EXPECT_FALSE(combo->itemIcon(0).isNull());
  EXPECT_FALSE(combo->itemIcon(1).isNull());
  EXPECT_TRUE(combo->itemIcon(2).isNull());
  EXPECT_TRUE(dialog.GetDlgItem(IDC_FIG_PROMPT)->isVisible());
  EXPECT_FALSE(dialog.GetDlgItem(IDC_FIG_PROMPT2)->isVisible());
  Picture(&dialog, "mainprogram_dlg_fig_file.png");
  ASSERT_TRUE(driver::Click(&dialog, IDC_FIG_BROWSE));
  EXPECT_EQ(browsed, "/station/SPP_A/MORNING_ff");
  ASSERT_TRUE(driver::Click(&dialog, platform::IDOK));
  EXPECT_EQ(dialog.Result(), platform::IDOK);
  // The name from the chooser is cleaned before it is returned, so the extension is gone and the
  // blank has become an underscore.
  EXPECT_EQ(dialog.m_strName, "My_news");
}

// ---- alarm and error windows

TEST_F(DialogTest, AlarmListEncoderListAndInputs) {
  CAlarmTable alarms;
  alarms.SetName(45, "Encoder input");
  alarms.SetPriority(45, 3);
  // Each bit of the mask stands for one encoder, so 0x0005 sets bits 0 and 2. One alarm number
  // therefore gives two lines in the list below.
  alarms.SetEncoderAlarm(0x0005, 45, true);  // encoders 0 and 2
  alarms.SetName(7, "Fan failure");
  alarms.SetPriority(7, 4);
  alarms.SetAlarm(7, true);
  CCodecTable codecs{};
  // The address 0xFF marks an empty slot. All slots get it first, so that only those set below can
  // appear.
  for (CCodecData& c : codecs) c.SetAddress(0xFF);
  codecs[0].SetAddress(129);
  codecs[0].SetEquipment(18);
  codecs[0].SetSynchronous(true);
  codecs[1].SetAddress(0);
  codecs[2].SetAddress(120);
  codecs[2].SetEquipment(1);
  codecs[3].SetAddress(130);
  codecs[3].SetEquipment(19);
  codecs[3].SetDisabled(true);
  // The lines follow the alarm numbers, so alarm 7 comes before 45 although it was set later.
  // Priority 3 shows as A and 4 as B. Encoders are shown from 1, so bits 0 and 2 become 1 and 3.
  EXPECT_EQ(FormatAlarmLines(alarms, codecs, 3),
            (std::vector<std::string>{"(B) : Fan failure", "(A) : ENC  1   : Encoder input",
                                      "(A) : ADR  3   : Encoder input"}));
  const std::vector<std::string> encoders = FormatEncoderLines(codecs);
  ASSERT_EQ(encoders.size(), 3u);  // slots with 0xFF and 0 are left out
  // The title uses the slot's own index, not its position in the list, so the numbers keep a gap
  // where a slot is left out. Disabled replaces the statement about synchronism.
  EXPECT_EQ(encoders[0], codecs[0].FormatTitle(0) + "\t: synchrone");
  EXPECT_EQ(encoders[1], codecs[2].FormatTitle(2) + "\t: not synchrone");
  EXPECT_EQ(encoders[2], codecs[3].FormatTitle(3) + "\t: disabled");

  bool redundant = false;
  CAlarmsDlg dialog;
  // Index 0 belongs to device 1. The tables of device 2 stay unset on purpose, for the check
  // further down that an update for it is ignored.
  dialog.m_pAlarms[0] = &alarms;
  dialog.m_pCodecs[0] = &codecs;
  dialog.m_pRedundant = &redundant;
  EXPECT_FALSE(dialog.isVisible());
  // This update carries no data at all, since the alarm lines come from the table. The window is
  // still hidden, so its lists are kept up to date before anyone opens it.
  dialog.UpdateFromDevice(1, 29, nullptr, 0, 3);
  EXPECT_EQ(dialog.Lines(IDC_ALARMS_1).size(), 3u);
  const uint8_t data[6] = {162, 0, 1, 1, 0x04, 0x00};
  dialog.UpdateFromDevice(1, 162, data, sizeof data, 3);
  EXPECT_EQ(dialog.Lines(IDC_ENCODERS_1), encoders);
  EXPECT_EQ(driver::Text(&dialog, IDC_BACKCHANNEL_1), "OK");
  EXPECT_EQ(driver::Text(&dialog, IDC_HSD_1), "OK");
  EXPECT_EQ(driver::Text(&dialog, IDC_LSD_1), "no framing");
  // a short telegram changes nothing
  const uint8_t shortData[3] = {162, 1, 0};
  dialog.UpdateFromDevice(1, 162, shortData, sizeof shortData, 3);
  EXPECT_EQ(driver::Text(&dialog, IDC_BACKCHANNEL_1), "OK");
  // codes outside 29..233, device 3, a missing table: nothing
  dialog.UpdateFromDevice(1, 28, data, sizeof data, 3);
  dialog.UpdateFromDevice(3, 29, data, sizeof data, 3);
  dialog.UpdateFromDevice(2, 162, data, sizeof data, 3);
  EXPECT_TRUE(dialog.Lines(IDC_ENCODERS_2).empty());
  // without a second device only the KORVA 1 half shows
  dialog.ShowWindow(true);
  QApplication::processEvents();
  // The reduced width is the full width divided by 1.95, slightly more than half, with the
  // fraction cut off.
  EXPECT_EQ(dialog.width(), static_cast<int>(dialog.FullRect().width() / 1.95));
  Picture(&dialog, "mainprogram_dlg_alarms.png");
  // The window is hidden and shown again because the redundancy flag takes effect when it is
  // shown.
  dialog.ShowWindow(false);
  redundant = true;
  dialog.ShowWindow(true);
  QApplication::processEvents();
  EXPECT_EQ(dialog.width(), dialog.FullRect().width());
  Picture(&dialog, "mainprogram_dlg_alarms_redundant.png");
  dialog.SendCommand(platform::IDCANCEL);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DialogTest, AlarmEditAndErrorList) {
  // The box has three entries for five priorities: 0 to 2 are all "hidden", 3 is the A alarm and 4
  // the B alarm. On the way back index 2 gives priority 4.
  struct Case {
    int priority;
    int index;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}};
  for (const Case& c : cases) {
    CAlarmEditDlg edit;
    edit.SetAlarm(7, c.priority, "Fan failure");
    EXPECT_EQ(edit.m_nPriority, c.index) << c.priority;
  }
  CAlarmEditDlg edit;
  edit.SetAlarm(7, 3, "Fan failure");
  edit.Create();
  EXPECT_EQ(edit.windowTitle(), "Alarm Priority");
  EXPECT_EQ(driver::Entries(&edit, IDC_ALARM_PRIORITY), (std::vector<std::string>{"hidden", "A Alarm", "B Alarm"}));
  EXPECT_EQ(driver::Text(&edit, IDC_ALARM_NAME), "Fan failure");
  EXPECT_EQ(driver::Text(&edit, IDC_ALARM_NUMBER), " 7");
  Picture(&edit, "mainprogram_dlg_alarm_edit.png");
  ASSERT_TRUE(driver::Choose(&edit, IDC_ALARM_PRIORITY, 2));
  ASSERT_TRUE(driver::Click(&edit, platform::IDOK));
  EXPECT_EQ(edit.GetPriority(), 4);

  CErrorListDlg errors;
  EXPECT_FALSE(errors.isVisible());
  // The list holds 50 entries with the newest first, so the 51st error pushes out "Error 1".
  // ShowError also opens the window, which was hidden until then.
  for (int i = 1; i <= 51; ++i) errors.ShowError("Error " + std::to_string(i));
  EXPECT_TRUE(errors.isVisible());
  const std::vector<std::string> entries = errors.Entries();
  ASSERT_EQ(entries.size(), 50u);
  EXPECT_EQ(entries.front(), "Error 51");
  EXPECT_EQ(entries.back(), "Error 2");
  EXPECT_EQ(errors.CurrentMessage(), "Error 51");
  Picture(&errors, "mainprogram_dlg_errors.png");
  errors.SendCommand(platform::IDCANCEL);
  EXPECT_FALSE(errors.isVisible());
  EXPECT_EQ(errors.Entries().size(), 50u);  // kept while hidden
  // The first error after the window was closed starts a new list. Clearing waits until then, so
  // the old entries can still be read while it is hidden.
  errors.ShowError("Fresh");
  EXPECT_EQ(errors.Entries(), std::vector<std::string>{"Fresh"});
}

// A message longer than the field is shown whole, wrapped, from its beginning; a second
// one replaces it whole.
TEST_F(DialogTest, TheErrorWindowShowsALongMessageWhole) {
  CErrorListDlg errors;
  const std::string first =
      "The ensemble provider refused the reconfiguration TwoRadios at Thu Jan  1 00:00:00 1970: the "
      "configuration is not stored on the ZUDE, and the FIG file TwoRadios it selects is not stored either.";
  errors.ShowError("Internal VYD error (1)!");
  errors.ShowError(first);
  // The lookup returns null when the control has another type, so a field of a single line fails
  // here with a clear message.
  auto* field = platform::FindControlAs<QPlainTextEdit>(&errors, IDC_CURRENT_ERROR);
  ASSERT_NE(field, nullptr) << "a one-line field";
  // Wrapping and scroll bars are settled during event handling. Reading them before that would
  // give the values of the old text.
  QApplication::processEvents();
  EXPECT_EQ(errors.CurrentMessage(), first);
  EXPECT_TRUE(field->isReadOnly());
  // wrapped: no sideways scrolling, several lines, and the first one at the top
  EXPECT_FALSE(field->horizontalScrollBar()->isVisible());
  // (the plain text layout counts its height in lines)
  const double lines = field->document()->documentLayout()->documentSize().height();
  EXPECT_GE(lines, 2);
  // The layout's height is a number of lines, so it is multiplied by the line spacing to compare
  // it with the field's height in pixels.
  EXPECT_LE(lines * field->fontMetrics().lineSpacing(), field->viewport()->height()) << "the whole message fits";
  EXPECT_EQ(field->verticalScrollBar()->value(), 0);
  EXPECT_EQ(errors.Entries().front(), first);
  Picture(&errors, "mainprogram_dlg_errors_long.png");
  errors.ShowError("Short");
  EXPECT_EQ(errors.CurrentMessage(), "Short");
  EXPECT_EQ(field->verticalScrollBar()->value(), 0);
}

// ---- file and profile dialogs

class FileDialogTest : public DialogTest {
 protected:
  // The process id in the folder name keeps test programs running at the same time apart, and
  // removing the folder first clears what an aborted run may have left. The extensions are mixed
  // in case on purpose, and notes.txt and PLAIN.MKT are there to be left out of the lists.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("mavrok_dlg_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    for (const char* f : {"A/one.FIG", "A/two.fig", "A/three.DFF", "A/four.dff", "A/notes.txt", "SPP_A/MORNING.MKC",
                          "SPP_A/EVENING.mkc", "SPP_A/PLAIN.MKT", "SPP_C/OTHER.MKC"}) {
      std::filesystem::create_directories((root_ / f).parent_path());
      std::ofstream(root_ / f) << "x";
    }
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(FileDialogTest, FileOpenListsByTypeWithoutCase) {
  // The filter string holds pairs of a description and a pattern, so its four parts make two
  // entries. The bars at the end add none.
  EXPECT_EQ(SplitFilter("Static FIG Files (*.FIG)|*.FIG|Dynamic FIG Files (*.DFF)|*.DFF||").size(), 2u);
  EXPECT_TRUE(MatchFilePattern("*.FIG", "two.fig"));
  // The pattern has to match the whole name, not just its beginning. Several patterns are
  // separated by semicolons, and a folder that does not exist gives an empty list instead of an
  // error.
  EXPECT_FALSE(MatchFilePattern("*.FIG", "two.figs"));
  EXPECT_TRUE(MatchFilePattern("*.MKT;*.MKC", "a.mkc"));
  EXPECT_TRUE(ListMatchingFiles((root_ / "missing").string(), "*.*").empty());

  CFileOpenDlg dialog;
  dialog.SetInitialDir((root_ / "A").string());
  dialog.SetFilter("Static FIG Files (*.FIG)|*.FIG|Dynamic FIG Files (*.DFF)|*.DFF||");
  const int bitmaps[3] = {212, 213, 215};
  dialog.SetImageBitmaps(3, bitmaps);
  dialog.Create();
  EXPECT_EQ(dialog.windowTitle(), "Open");
  EXPECT_EQ(driver::Entries(&dialog, IDC_FILE_TYPE),
            (std::vector<std::string>{"Static FIG Files (*.FIG)", "Dynamic FIG Files (*.DFF)"}));
  auto names = [&] {
    std::vector<std::string> n;
    for (int i = 0; i < dialog.List()->count(); ++i) n.push_back(FromQString(dialog.List()->item(i)->text()));
    return n;
  };
  // The list is sorted without regard to case as well, which is why four.dff comes before
  // three.DFF after the type is changed.
  EXPECT_EQ(names(), (std::vector<std::string>{"one.FIG", "two.fig"}));
  EXPECT_EQ(dialog.ItemImage(0), 0);
  Picture(&dialog, "mainprogram_dlg_file_open.png");
  ASSERT_TRUE(driver::Choose(&dialog, IDC_FILE_TYPE, 1));
  EXPECT_EQ(names(), (std::vector<std::string>{"four.dff", "three.DFF"}));
  // The item's image follows the chosen file type: 0 for the first filter and 1 for the second.
  EXPECT_EQ(dialog.ItemImage(1), 1);
  dialog.List()->setCurrentRow(1);
  EXPECT_EQ(driver::Text(&dialog, IDC_FILE_NAME), "three.DFF");
  ASSERT_TRUE(driver::Click(&dialog, platform::IDOK));
  // The result is the bare file name without the folder, so a caller has to add the folder itself.
  EXPECT_EQ(dialog.GetPathName(), "three.DFF");
}

TEST_F(FileDialogTest, ConvertConfigurations) {
  std::string oldProfile, newProfile;
  // The two profiles are kept when they differ. When both are SPP_B, nothing could be converted,
  // so the old profile becomes the first other one in the list, SPP_C.
  PresetConvertProfiles({"SPP_A", "SPP_B", "SPP_C"}, "SPP_B", "SPP_A", oldProfile, newProfile);
  EXPECT_EQ(oldProfile + "|" + newProfile, "SPP_A|SPP_B");
  PresetConvertProfiles({"SPP_B", "SPP_C"}, "SPP_B", "SPP_B", oldProfile, newProfile);
  EXPECT_EQ(oldProfile, "SPP_C");

  CConvertConfigsDlg dialog({"SPP_A", "SPP_B", "SPP_C"}, root_.string());
  dialog.m_strOldProfile = "SPP_A";
  dialog.m_strNewProfile = "SPP_B";
  dialog.Create();
  EXPECT_EQ(dialog.windowTitle(), "Convert Multiple Configurations");
  // Each box leaves out the profile chosen in the other one, so a profile cannot be converted into
  // itself.
  EXPECT_EQ(driver::Entries(&dialog, IDC_OLD_PROFILE), (std::vector<std::string>{"SPP_A", "SPP_C"}));
  EXPECT_EQ(driver::Entries(&dialog, IDC_NEW_PROFILE), (std::vector<std::string>{"SPP_B", "SPP_C"}));
  ASSERT_EQ(dialog.List()->count(), 2);  // MORNING.MKC and EVENING.mkc, not PLAIN.MKT
  EXPECT_FALSE(dialog.GetDlgItem(platform::IDOK)->isEnabled());
  dialog.List()->item(0)->setSelected(true);
  EXPECT_TRUE(dialog.GetDlgItem(platform::IDOK)->isEnabled());
  Picture(&dialog, "mainprogram_dlg_convert.png");
  // another old profile lists its configurations and refills the boxes
  ASSERT_TRUE(driver::ChooseText(&dialog, IDC_OLD_PROFILE, "SPP_C"));
  // With SPP_C as the old profile, the box for the new one offers SPP_A again and leaves out
  // SPP_C.
  EXPECT_EQ(driver::Entries(&dialog, IDC_NEW_PROFILE), (std::vector<std::string>{"SPP_A", "SPP_B"}));
  ASSERT_EQ(dialog.List()->count(), 1);
  // Listing another folder drops the earlier selection, so OK is disabled until something is
  // selected again.
  EXPECT_FALSE(dialog.GetDlgItem(platform::IDOK)->isEnabled());
  dialog.List()->item(0)->setSelected(true);
  ASSERT_TRUE(driver::Click(&dialog, platform::IDOK));
  EXPECT_EQ(dialog.m_selected, std::vector<std::string>{"OTHER.MKC"});
}

TEST_F(FileDialogTest, ProfileIdMappingCopyAndSettings) {
  CSelectProfileDlg select({"SPP_B", "SPP_A", "SPP_C"}, "SPP_A");
  // The selection set before Create decides the row that is marked at first, here SPP_C in row 2.
  // It is independent of the current profile, which is only labelled with "(Current)" behind a
  // tab.
  select.m_strSelected = "SPP_C";
  select.Create();
  EXPECT_EQ(select.windowTitle(), "Select Profile For Work Config");
  EXPECT_EQ(driver::Text(&select, platform::IDOK), "Select");
  ASSERT_EQ(select.List()->count(), 3);
  EXPECT_EQ(ListLineText(select.List()->item(0)), "SPP_A\t(Current)");
  EXPECT_EQ(select.List()->currentRow(), 2);
  Picture(&select, "mainprogram_dlg_select_profile.png");
  select.List()->setCurrentRow(0);
  ASSERT_TRUE(driver::Click(&select, platform::IDOK));
  EXPECT_EQ(select.m_strSelected, "SPP_A");

  CfgIdMng ids;
  ids.FindOrAddProfile("SPP_A", false, 1);
  // Ids are shown in hex, so profile 11 appears as "b". In the configuration lines the profile id
  // comes first with two digits, then the configuration id without leading zeros: "0b 1c".
  ids.FindOrAddProfile("SPP_B", false, 11);
  ids.AddEntry("MORNING", "SPP_A", 2, 1, true);
  ids.AddEntry("NEWS", "SPP_B", 0x1c, 11, true);
  CIdMappingDlg mapping(&ids);
  mapping.Create();
  EXPECT_EQ(mapping.windowTitle(), "ID Mapping");
  EXPECT_EQ(mapping.ProfileLines(), (std::vector<std::string>{"1\tSPP_A", "b\tSPP_B"}));
  EXPECT_EQ(mapping.ConfigLines(), (std::vector<std::string>{"01 2\tMORNING", "0b 1c\tNEWS"}));
  Picture(&mapping, "mainprogram_dlg_id_mapping.png");
  // Without an id table the window still opens, with empty lists.
  CIdMappingDlg empty(nullptr);
  empty.Create();
  EXPECT_TRUE(empty.ProfileLines().empty());

  CCopyProfileFilesDlg copy;
  // The chooser gets the current path as its starting folder. Its answer goes into the edit first
  // and reaches m_strPath with OK.
  copy.SetChooser([](QWidget*, const std::string& from) { return std::optional<std::string>(from + "/backup"); });
  copy.m_strPath = "/media";
  copy.Create();
  EXPECT_EQ(copy.windowTitle(), "Copy Files Of Current Profile");
  ASSERT_TRUE(driver::Click(&copy, IDC_DESTINATION_BROWSE));
  EXPECT_EQ(driver::Text(&copy, IDC_DESTINATION), "/media/backup");
  Picture(&copy, "mainprogram_dlg_copy_profile.png");
  ASSERT_TRUE(driver::Click(&copy, platform::IDOK));
  EXPECT_EQ(copy.m_strPath, "/media/backup");

  CPrintListDlg print("Line interface : G.703\r\nClock : internal\r\n");
  print.Create();
  EXPECT_EQ(print.windowTitle(), "Settings");
  EXPECT_FALSE(print.GetDlgItem(IDC_SELECT_PRINTER)->isVisible());
  EXPECT_FALSE(print.GetDlgItem(IDC_PRINT_SETTINGS)->isVisible());
  // The text is given with CR and LF, but Qt's text control returns line breaks as a single LF, so
  // the expected text differs from the input.
  EXPECT_EQ(print.GetDlgItemAs<QPlainTextEdit>(IDC_SETTINGS_TEXT)->toPlainText().toStdString(),
            "Line interface : G.703\nClock : internal\n");
  Picture(&print, "mainprogram_dlg_settings.png");
}

}  // namespace
}  // namespace vyd::mainprogram::testing
