// The tray icon of the profile database with a database object in process: the menu
// 4589 and where its items go, the icons and tips, the double click.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageService.h"
#include "platform/ui/DialogDriver.h"
#include "profiles/kestrin/KestrinTray.h"
#include "profiles/kestrin_gui/CtrlGUIKestrin.h"
#include "profiles/kestrin_gui/SelectProfileDlg.h"
#include "profiles/kestrin/tests/KestrinFixture.h"

namespace vyd::profiles::testing {
namespace {

class KestrinTrayTest : public KestrinTest {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "kestrin_tray_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  }
  void SetUp() override {
    KestrinTest::SetUp();
    KestrinSetup s = Setup();
    s.makeTray = [this](const platform::WindowHandle& w) {
      real = std::make_shared<KestrinTray>(w);
      return real;
    };
    db = CKestrin::Create(std::move(s));
    ASSERT_EQ(db->FinalConstruct(), S_OK);
    ASSERT_TRUE(real);
  }
  std::shared_ptr<KestrinTray> real;
};

TEST_F(KestrinTrayTest, TheMenuHoldsTheFourItemsWithShowCurrentProfileAsDefault) {
  std::vector<std::string> items;
  for (QAction* a : real->Menu()->actions())
    items.push_back(a->isSeparator() ? "-" : a->objectName().toStdString() + " " + a->text().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"32769 Load local profiles", "32768 SelectCurrent",
                                             "112 Show current profile", "-", "57665 E&xit"}));
  ASSERT_NE(real->Menu()->defaultAction(), nullptr);
  EXPECT_EQ(real->Menu()->defaultAction()->objectName(), "112");
  // offscreen there is no tray: the server goes on without it
  EXPECT_FALSE(real->Shown());
  EXPECT_EQ(real->Icon(), IDI_NO_PROFILE);
  EXPECT_EQ(real->Tip(), "Profile Data Base");
}

TEST_F(KestrinTrayTest, TheItemsGoToTheWindowAsCommands) {
  ASSERT_EQ(db->InsertProfile("A", Block(1)), S_OK);
  ASSERT_EQ(db->InsertProfile("B", Block(2)), S_OK);
  editor->choice = "B";
  const auto item = [&](const char* id) {
    for (QAction* a : real->Menu()->actions())
      if (a->objectName() == id) return a;
    return static_cast<QAction*>(nullptr);
  };
  item("32768")->trigger();           // SelectCurrent
  EXPECT_EQ(editor->lists, Lines{});  // posted: after the menu
  Pump();
  EXPECT_EQ(editor->lists, Lines{"\nA\nB\n"});
  EXPECT_EQ(Current(), "B");
  EXPECT_EQ(real->Icon(), IDI_PROFILE);
  EXPECT_EQ(real->Tip(), "Profile Data Base [B]");

  item("112")->trigger();
  Pump();
  ASSERT_EQ(editor->shown.size(), 1u);
  EXPECT_EQ(editor->shown[0].name, "B");

  item("32769")->trigger();  // Load local profiles: no Profile.spp, the editor asks
  Pump();
  EXPECT_EQ(editor->fileRequests, 1);

  item("57665")->trigger();
  Pump();
  EXPECT_EQ(exits, 1);
}

// A double click sends the default item (Show current profile) at once: before a profile
// is current it shows nothing.
TEST_F(KestrinTrayTest, ADoubleClickShowsTheCurrentProfileAndNothingBeforeOneIsCurrent) {
  ASSERT_EQ(db->InsertProfile("A", Block(1)), S_OK);
  real->Activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(editor->shown.empty());
  controller->Resourc(Block(5));
  real->Activated(QSystemTrayIcon::Trigger);  // a single click does nothing
  EXPECT_TRUE(editor->shown.empty());
  real->Activated(QSystemTrayIcon::DoubleClick);
  ASSERT_EQ(editor->shown.size(), 1u);
  EXPECT_EQ(editor->shown[0].name, "2026121412_07_03");
  // a disabled default item is not carried out
  real->Menu()->defaultAction()->setEnabled(false);
  real->Activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(editor->shown.size(), 1u);
}

// The tray's commands with the real profile editor: "Load local profiles" without a
// Profile.spp asks for a file in the file dialog, "SelectCurrent" in the choice dialog.
TEST_F(KestrinTrayTest, TheMenuWithTheEditorsDialogs) {
  db->FinalRelease();
  KestrinSetup s = Setup();
  s.makeTray = [this](const platform::WindowHandle& w) {
    real = std::make_shared<KestrinTray>(w);
    return real;
  };
  s.makeEditor = CreateCtrlGUIKestrin;
  db = CKestrin::Create(std::move(s));
  ASSERT_EQ(db->FinalConstruct(), S_OK);
  const std::filesystem::path file = folder / "chosen.spp";
  ASSERT_TRUE(WriteTextFile(file, "SPP Zulu VALID FROM 01.01.2026 00:00:00\n{\n" + Block(2) +
                                      "\n}\nSPP Alpha VALID FROM 01.01.2026 00:00:00\n{\n" + Block(3) + "\n}\n"));
  const auto item = [&](const char* id) {
    for (QAction* a : real->Menu()->actions())
      if (a->objectName() == id) return a;
    return static_cast<QAction*>(nullptr);
  };

  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->selectFile(QString::fromStdString(file.string()));
    QMetaObject::invokeMethod(dlg, "accept");
  });
  item("32769")->trigger();
  Pump();
  EXPECT_EQ(Names(), "Alpha\nZulu");
  EXPECT_EQ(Current(), "Alpha");

  std::vector<std::string> entries;
  QTimer::singleShot(0, [&] {
    auto* dlg = dynamic_cast<CSelectProfileDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    entries = dlg->Entries();
    EXPECT_EQ(dlg->Selection(), "Alpha");
    dlg->List()->setCurrentRow(1);
    platform::driver::Click(dlg, platform::IDOK);
  });
  item("32768")->trigger();
  Pump();
  EXPECT_EQ(entries, (std::vector<std::string>{"Alpha", "Zulu"}));
  EXPECT_EQ(Current(), "Zulu");
  EXPECT_EQ(real->Tip(), "Profile Data Base [Zulu]");
}

}  // namespace
}  // namespace vyd::profiles::testing
