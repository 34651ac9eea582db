// The core's tray icon on the offscreen platform (which has no tray): the tooltip, the
// three icons in turn every 250 ms and the menu's Exit, which reaches the core's window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <set>

#include "core/CoreTray.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/winmsg/Window.h"

namespace vyd::core {
namespace {

// Runs a local event loop until done() holds or timeoutMs has passed, asking again every 5 ms. The
// last call of done() decides the result, so a time-out gives false. done() is called at least
// twice and often many times, so its side effects must bear repeating.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QEventLoop loop;
  QTimer poll, bound;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  poll.start(5);
  bound.setSingleShot(true);
  bound.start(timeoutMs);
  if (!done()) loop.exec();
  return done();
}

TEST(CoreTray, TipAnimationAndExit) {
  // QApplication keeps references to argc and argv, so they are static to outlive this test body
  // along with the application.
  static int argc = 1;
  static char name[] = "core_tray_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  platform::QtMessagePump::Install();

  platform::Window window;
  ASSERT_TRUE(window.Create("VYD Command Handler"));
  int exits = 0;
  window.OnCommand(ID_APP_EXIT, [&](const platform::Message&) { return ++exits, platform::LRESULT{0}; });

  CoreTray tray(window.Handle());
  EXPECT_EQ(tray.Tip(), "VYD_Core");
  EXPECT_EQ(tray.Frame(), 0);
  tray.SetTip("VYD_Core {[COMMAND] CURRENT CONNECT}");
  EXPECT_EQ(tray.Tip(), "VYD_Core {[COMMAND] CURRENT CONNECT}");

  tray.SetAnimated(true);
  // The set drops repeats: polling at 5 ms sees each 250 ms frame many times, and three distinct
  // numbers end the wait.
  std::set<int> frames;
  EXPECT_TRUE(RunUntil([&] {
    frames.insert(tray.Frame());
    return frames.size() == 3;
  }));
  tray.SetAnimated(false);
  EXPECT_TRUE(RunUntil([&] { return tray.Frame() == 0; }));

  // A fatal check, because front() on an empty list is undefined.
  ASSERT_EQ(tray.Menu()->actions().size(), 1);
  QAction* exit = tray.Menu()->actions().front();
  EXPECT_EQ(exit->text(), QStringLiteral("E&xit"));
  EXPECT_EQ(exit->objectName(), QStringLiteral("57665"));
  exit->trigger();
  EXPECT_TRUE(RunUntil([&] { return exits == 1; }));
}

}  // namespace
}  // namespace vyd::core
