// The real editor vyd_gui linked to the stand-in core (configeditor_fake_core) on a
// private bus: the core's CloseGUI ends the editor's process, whether its main frame is
// hidden (waiting for the next event) or shown with a configuration in work.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "configeditor/app/ChildFrame.h"
#include "core/CoreInterfaces.h"
#include "platform/component/Component.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/testing/ChildProcess.h"
#include "platform/winmsg/Window.h"

namespace vyd::configeditor {
namespace {

using platform::S_OK;

bool WaitFor(const std::function<bool()>& done, int tries = 400) {
  for (int i = 0; i < tries && !done(); ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return done();
}

TEST(EditorProgram, CloseGuiEndsTheProcessWhetherTheFrameIsHiddenOrShown) {
  static int argc = 1;
  static char name[] = "configeditor_program_end_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  platform::QtMessagePump::Install();
  ::vyd::testing::PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  const char* bin = std::getenv("VYD_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  component::Runtime::Options options;
  options.apartment = component::Apartment::Single;
  std::shared_ptr<component::Runtime> runtime;
  ASSERT_EQ(component::Runtime::Create(options, &runtime), S_OK);

  struct Row {
    const char* name;
    bool show;    // a SHOW event before CloseGUI
    bool finish;  // then the operator's Export, which answers the core and hides the frame
  };
  const Row rows[] = {
      {"hidden after start-up", false, false},
      {"shown with a configuration", true, false},
      {"hidden again after the configuration was answered", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ::vyd::testing::ChildProcess fake(std::string(bin) + "/configeditor_fake_core", {});
    ASSERT_TRUE(fake.Started());
    ASSERT_TRUE(WaitFor([] {
      return QDBusConnection::sessionBus().interface()->isServiceRegistered("com.vandrel.VYDCore").value();
    }));
    ::vyd::testing::ChildProcess editor(::vyd::testing::BuiltProgram("vyd_gui"), {});
    ASSERT_TRUE(editor.Started());
    // the window "VYD_GUI" comes once the editor listens to the core's events
    ASSERT_TRUE(WaitFor([] { return static_cast<bool>(platform::FindWindow("VYD_GUI")); }));
    std::shared_ptr<core::IVYDCore> coreObject;
    ASSERT_EQ(component::CreateInstance("com.vandrel.VYDCore", &coreObject), S_OK);
    if (row.show) {
      ASSERT_EQ(coreObject->Debug("SHOW"), S_OK);
    }
    if (row.finish) {
      // the command is dropped while the editor still reads the event: given until answered
      auto answered = [&] {
        std::string replies;
        coreObject->ReadProfileNames(&replies);
        return replies == "Send_FinishShow Work\n";
      };
      ASSERT_TRUE(WaitFor([&] {
        if (answered()) return true;
        platform::PostMessage(platform::FindWindow("VYD_GUI"), platform::WM_COMMAND,
                              static_cast<platform::WPARAM>(ID_CONFIG_EXPORT));
        return false;
      }));
    }
    ASSERT_EQ(coreObject->Debug("CLOSE"), S_OK);
    const std::optional<int> status = editor.Wait(20000);
    ASSERT_TRUE(status.has_value()) << "the editor still runs";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_FALSE(static_cast<bool>(platform::FindWindow("VYD_GUI")));
    coreObject.reset();
    fake.Kill(15);
    fake.Wait(10000);
    ASSERT_TRUE(WaitFor([] {
      return !QDBusConnection::sessionBus().interface()->isServiceRegistered("com.vandrel.VYDCore").value();
    }));
  }
  runtime->Shutdown();
}

}  // namespace
}  // namespace vyd::configeditor
