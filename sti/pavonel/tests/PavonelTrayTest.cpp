// The server's tray icon on the offscreen platform, which has no tray: the texts go to
// the log, the animation and the menu work all the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <mutex>
#include <thread>

#include "platform/Log.h"
#include "sti/pavonel/PavonelTray.h"

namespace vyd::sti {
namespace {

// Each test drives one PavonelTray under a QApplication shared by the suite and reads the result
// back through the tray's accessors. Calls come from the test's thread or from a short-lived
// second thread. No event loop runs by itself, so a test that waits for the icon to change has to
// go through RunUntil.
class Tray : public ::testing::Test {
 protected:
  // QApplication keeps references to argc and argv, so they are static and outlive the call. The
  // application is never deleted, and is only made when none exists, since Qt allows one per
  // process.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "pavonel_tray_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }
  // Runs the event loop until the condition holds, at most timeoutMs.
  static bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QEventLoop loop;
    QTimer poll, bound;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (done()) loop.quit();
    });
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    bound.setSingleShot(true);
    bound.start(timeoutMs);
    // A condition that already holds skips the loop. The check after it decides the result, so a
    // timeout returns false.
    if (!done()) loop.exec();
    return done();
  }
};

TEST_F(Tray, WithoutATrayTheTextsGoToTheLog) {
  std::mutex m;
  std::vector<std::string> lines;
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> g(m);
    lines.push_back(line);
  });
  {
    PavonelTray tray(nullptr);
    EXPECT_FALSE(tray.Shown());
    EXPECT_EQ(tray.Tip(), "Pavonel");
    std::thread status([&] { tray.ShowTip("Pavonel connect at 03.07 09:05:00 !"); });
    status.join();
    EXPECT_EQ(tray.Tip(), "Pavonel connect at 03.07 09:05:00 !");
  }
  // The sink captures m and lines by reference, so it is removed before they go out of scope.
  platform::SetLogSink(nullptr);
  std::lock_guard<std::mutex> g(m);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Pavonel connect at 03.07 09:05:00 !"), lines.end());
}

TEST_F(Tray, AnimationTurnsThroughTheThreeIconsAndStops) {
  PavonelTray tray(nullptr);
  std::vector<int> frames;
  std::thread status([&] { tray.SetAnimated(true); });
  status.join();
  ASSERT_TRUE(RunUntil([&] {
    if (frames.empty() || frames.back() != tray.Frame()) frames.push_back(tray.Frame());
    return frames.size() >= 5;
  }));
  // RunUntil calls the lambda once before the loop runs, so entry 0 is the still icon and is
  // skipped: 0, 1, 2, 3, 1.
  EXPECT_EQ(std::vector<int>(frames.begin() + 1, frames.begin() + 5), (std::vector<int>{1, 2, 3, 1}));
  tray.SetAnimated(false);
  ASSERT_TRUE(RunUntil([&] { return tray.Frame() == 0; }));
  EXPECT_FALSE(tray.Animated());
}

TEST_F(Tray, TheMenuHoldsExitAsItsDefaultAndADoubleClickCarriesItOut) {
  int exits = 0;
  PavonelTray tray([&] { ++exits; });
  ASSERT_EQ(tray.Menu()->actions().size(), 1);
  QAction* exit = tray.Menu()->actions().front();
  EXPECT_EQ(exit->text(), QStringLiteral("E&xit"));
  EXPECT_EQ(exit->objectName(), QStringLiteral("57665"));
  EXPECT_EQ(tray.Menu()->defaultAction(), exit);
  tray.Activated(QSystemTrayIcon::Trigger);
  tray.Activated(QSystemTrayIcon::Context);
  EXPECT_EQ(exits, 0);
  tray.Activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(exits, 1);
  exit->trigger();
  EXPECT_EQ(exits, 2);
}

}  // namespace
}  // namespace vyd::sti
