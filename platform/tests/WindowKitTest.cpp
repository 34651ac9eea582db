// The parts of the dialog kit for whole windows, on the offscreen platform: radio groups
// and their exchange, controls of other kinds, resizable dialogs, the file dialog with the
// framework's filter strings, and windows that other programs find by their title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Folders.h"
#include "platform/MessageService.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/QtMessageService.h"
#include "platform/ui/WindowEndpoint.h"
#include "platform/winmsg/Window.h"

namespace vyd::platform {
namespace {

namespace fs = std::filesystem;

class WindowKit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "platform_ui_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
    QtMessagePump::Install();
  }
};

// Two radio groups, a list made by the dialog itself, and a resizable frame.
class CRadioDlg : public Dialog {
 public:
  explicit CRadioDlg(bool resizable) : Dialog({300, "Radios", 160, 90, "MS Sans Serif", 8, resizable}) {
    MapCommand(1001, [this] { clicks.push_back(1001); });
    MapCommand(1002, [this] { clicks.push_back(1002); });
  }
  int first = 1;
  int second = -1;
  std::vector<int> clicks;
  QListWidget* list = nullptr;

 protected:
  void CreateControls(DialogBuilder& b) override {
    b.RadioButton(1000, "A", 7, 7, 40, 10, WS_GROUP);
    b.RadioButton(1001, "B", 7, 19, 40, 10);
    b.RadioButton(1002, "C", 7, 31, 40, 10);
    b.RadioButton(1010, "X", 60, 7, 40, 10, WS_GROUP);  // a group of its own
    b.RadioButton(1011, "Y", 60, 19, 40, 10);
    b.Edit(1020, 7, 45, 60, 12);
    b.RadioButton(1030, "after an edit", 7, 60, 60, 10);  // begins a group too
    list = new QListWidget(this);
    b.Control(list, 1040, 100, 45, 50, 30);
  }
  void DoDataExchange(DataExchange& dx) override {
    DDX_Radio(dx, 1000, first);
    DDX_Radio(dx, 1010, second);
  }
};

TEST_F(WindowKit, RadioButtonsFormGroupsAndExchangeTheIndexOfTheCheckedOne) {
  CRadioDlg dlg(false);
  dlg.Create();
  auto checked = [&](int id) { return FindControlAs<QRadioButton>(&dlg, id)->isChecked(); };
  EXPECT_TRUE(checked(1001));
  EXPECT_FALSE(checked(1000));
  EXPECT_FALSE(checked(1010));  // -1: none of the second group
  EXPECT_FALSE(checked(1011));

  ASSERT_TRUE(driver::Click(&dlg, 1002));
  EXPECT_FALSE(checked(1001));  // one at a time within a group
  ASSERT_TRUE(driver::Click(&dlg, 1011));
  EXPECT_TRUE(checked(1002));   // the other group is left alone
  ASSERT_TRUE(driver::Click(&dlg, 1030));
  EXPECT_TRUE(checked(1011));
  EXPECT_EQ(dlg.clicks, (std::vector<int>{1002}));
  ASSERT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.first, 2);
  EXPECT_EQ(dlg.second, 1);

  dlg.first = -1;
  dlg.second = 7;  // beyond the group: none checked
  dlg.UpdateData(false);
  for (int id : {1000, 1001, 1002, 1010, 1011}) EXPECT_FALSE(checked(id)) << id;
  EXPECT_TRUE(dlg.clicks.size() == 1);  // showing values sends no notifications

  // a control of another kind carries its id and its place
  EXPECT_EQ(FindControl(&dlg, 1040), dlg.list);
  EXPECT_EQ(dlg.list->parentWidget(), &dlg);
  const DialogUnits units(TemplateFont(dlg.Template()));
  EXPECT_EQ(dlg.list->geometry(), units.Map(100, 45, 50, 30));
}

TEST_F(WindowKit, AResizableDialogTakesAnySizeAndAFixedOneKeepsItsTemplate) {
  CRadioDlg fixed(false), resizable(true);
  fixed.Create();
  resizable.Create();
  const QSize templateSize = DialogUnits(TemplateFont(fixed.Template())).Map(160, 90);
  EXPECT_EQ(fixed.size(), templateSize);
  EXPECT_EQ(resizable.size(), templateSize);
  fixed.resize(600, 400);
  resizable.resize(600, 400);
  EXPECT_EQ(fixed.size(), templateSize);
  EXPECT_EQ(resizable.size(), QSize(600, 400));
}

TEST_F(WindowKit, FilterStringsOfTheFrameworkBecomeQtNameFilters) {
  struct Case {
    const char* filter;
    std::vector<std::string> filters;
  } cases[] = {
      {"Logfiles (*.txt)|*.txt|All Files (*.*)|*.*||", {"Logfiles (*.txt)", "All Files (*)"}},
      {"Configurations|*.cfg;*.mci|", {"Configurations (*.cfg *.mci)"}},
      {"Text (*.txt;*.log)|*.txt; *.log||", {"Text (*.txt *.log)"}},
      {"Anything||", {"Anything (*)"}},
      {"", {}},
      {"|", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(FileDialogFilters(c.filter), c.filters);
  }
}

TEST_F(WindowKit, TheFileDialogGivesTheChosenFileOrNothing) {
  const fs::path folder = StationFolder() / "chooser";
  fs::create_directories(folder);
  std::ofstream(folder / "day.txt") << "x";
  std::ofstream(folder / "README") << "x";
  FileDialogRequest request;
  request.defaultExt = "txt";
  request.filter = "Logfiles (*.txt)|*.txt|All Files (*.*)|*.*||";
  request.initialDir = folder.string();
  const fs::path before = fs::current_path();

  struct Case {
    const char* typed;  // nullptr: Cancel
    std::optional<std::string> chosen;
  } cases[] = {
      {"day.txt", (folder / "day.txt").string()},
      {"day", (folder / "day.txt").string()},  // the default extension
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "Cancel");
    QStringList shownFilters;
    QString shownFolder;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shownFilters = dialog->nameFilters();
      shownFolder = dialog->directory().absolutePath();
      if (!c.typed) {
        dialog->reject();
        return;
      }
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromLatin1(c.typed));
      static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    });
    EXPECT_EQ(RunFileDialog(nullptr, request), c.chosen);
    EXPECT_EQ(shownFilters, (QStringList{"Logfiles (*.txt)", "All Files (*)"}));
    EXPECT_EQ(shownFolder.toStdString(), folder.string());
    EXPECT_EQ(fs::current_path(), before);
  }
}

// A question inside a dialog, a modeless window beside them: the end of the program ends
// the box and the dialog (innermost first, each with its Cancel) and leaves the window.
TEST_F(WindowKit, EndModalDialogsEndsTheNestedModalOnesAndLeavesModelessWindows) {
  CRadioDlg modeless(false);
  modeless.Create();
  CRadioDlg outer(false);
  outer.first = 2;
  int boxAnswer = -1;
  int ended = -1;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] { ended = EndModalDialogs(); });
    boxAnswer = QtMessageService().Show({"Save the changes?", "Mavrok", MB_OKCANCEL | MB_ICONQUESTION});
  });
  EXPECT_EQ(outer.DoModal(), IDCANCEL);
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(boxAnswer, IDCANCEL);
  EXPECT_EQ(outer.first, 2);  // ended without reading its controls back
  EXPECT_TRUE(modeless.IsRunning());
  EXPECT_EQ(EndModalDialogs(), 0);
  modeless.EndDialog(IDOK);
}

// Waits, with a bound, for the posted requests to reach the widget.
bool Until(const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

TEST_F(WindowKit, OtherProgramsFindAWindowByItsTitleAndShowEnableOrCloseIt) {
  QWidget widget;
  widget.show();
  WindowEndpoint endpoint(&widget);
  std::string error;
  ASSERT_TRUE(endpoint.Create("Endpoint Test", &error)) << error;
  const WindowHandle found = FindWindow("endpoint test");
  ASSERT_TRUE(found);
  EXPECT_EQ(found, endpoint.Endpoint().Handle());

  ASSERT_TRUE(ShowWindow(found, SW_HIDE));
  EXPECT_TRUE(Until([&] { return !widget.isVisible(); }));
  ASSERT_TRUE(ShowWindow(found, SW_SHOW));
  EXPECT_TRUE(Until([&] { return widget.isVisible(); }));
  ASSERT_TRUE(EnableWindow(found, false));
  EXPECT_TRUE(Until([&] { return !widget.isEnabled(); }));
  ASSERT_TRUE(EnableWindow(found, true));
  EXPECT_TRUE(Until([&] { return widget.isEnabled(); }));
  ASSERT_TRUE(SetWindowTopmost(found, true));
  EXPECT_TRUE(Until([&] { return widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }));
  EXPECT_TRUE(widget.isVisible());
  ASSERT_TRUE(PostMessage(found, WM_CLOSE));
  EXPECT_TRUE(Until([&] { return !widget.isVisible(); }));
}

// A check that drives a station headless takes pictures of a window at its steps: sent
// WM_VYD_PICTURE n, the window draws itself into picture n of VYD_WINDOW_PICTURE; without
// the variable it draws nothing.
TEST_F(WindowKit, AWindowSentAPictureRequestDrawsItselfIntoItsNumberedPicture) {
  QWidget widget;
  widget.resize(120, 80);
  widget.show();
  WindowEndpoint endpoint(&widget);
  ASSERT_TRUE(endpoint.Create("Picture Test"));
  const WindowHandle found = FindWindow("Picture Test");
  ASSERT_TRUE(found);
  const fs::path folder = fs::temp_directory_path() / ("vyd-picture-" + std::to_string(::getpid()));
  fs::create_directories(folder);

  unsetenv("VYD_WINDOW_PICTURE");
  EXPECT_EQ(SendMessageTimeout(found, WM_VYD_PICTURE, 4, 0, 5000).result, 0);
  EXPECT_TRUE(fs::is_empty(folder));

  setenv("VYD_WINDOW_PICTURE", (folder / "window.png").c_str(), 1);
  const SendResult sent = SendMessageTimeout(found, WM_VYD_PICTURE, 4, 0, 5000);
  unsetenv("VYD_WINDOW_PICTURE");
  ASSERT_TRUE(sent.Ok());
  EXPECT_EQ(sent.result, 1);
  EXPECT_TRUE(fs::exists(folder / "window-4.png"));
  EXPECT_FALSE(fs::exists(folder / "window.png")) << "the picture of the first show is not this one";
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vyd::platform
