// The editor's application linked to a stand-in core over a private bus
// (configeditor_fake_core, the core's interface XML): the events arrive through the bus,
// the replies go back through it, the profile object travels as an object reference.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "configeditor/app/ChildFrame.h"
#include "configeditor/app/MainFrame.h"
#include "configeditor/app/VYD_GUIApp.h"
#include "mci/client/TavrinClient.h"
#include "platform/ScriptedMessageService.h"
#include "platform/component/Component.h"
#include "platform/component/Interface.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/testing/ChildProcess.h"

namespace vyd::configeditor {
namespace {

using platform::S_OK;

TEST(CoreLink, EventsAndRepliesTravelOverTheBus) {
  static int argc = 1;
  static char name[] = "configeditor_core_link_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  platform::QtMessagePump::Install();
  ::vyd::testing::PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  const char* bin = std::getenv("VYD_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  ::vyd::testing::ChildProcess fake(std::string(bin) + "/configeditor_fake_core", {});
  ASSERT_TRUE(fake.Started());
  component::Runtime::Options options;
  options.apartment = component::Apartment::Single;
  std::shared_ptr<component::Runtime> runtime;
  ASSERT_EQ(component::Runtime::Create(options, &runtime), S_OK);
  // The stand-in owns the name before the editor asks for the core.
  bool up = false;
  for (int i = 0; i < 200 && !up; ++i) {
    up = QDBusConnection::sessionBus().interface()->isServiceRegistered("com.vandrel.VYDCore");
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(up);
  std::shared_ptr<core::IVYDCore> coreObject;
  ASSERT_EQ(component::CreateInstance("com.vandrel.VYDCore", &coreObject), S_OK);
  platform::ScriptedMessageService messages;
  platform::SetMessageService(&messages);
  {
    CMainFrame frame;
    auto app = std::make_shared<CVYD_GUIApp>(coreObject, &frame);
    app->m_MakeDocument = [&runtime] {
      CVYD_GUIDoc::Services services;
      services.createConfiguration = [&runtime](std::shared_ptr<mci::IMCIConfiguration>* object) {
        std::shared_ptr<mci::CTavrinClient> client;
        const platform::HRESULT hr = mci::CTavrinClient::Create(&client, runtime.get());
        *object = client;
        return hr;
      };
      return std::make_unique<CVYD_GUIDoc>(services);
    };
    SetEditorApp(app.get());
    uint32_t cookie = 0;
    ASSERT_EQ(component::Advise<core::_IVYDCoreEvents>(coreObject, app, &cookie), S_OK);
    EXPECT_EQ(app->GetOwnSPId(), 0x200);
    auto replies = [&] {
      std::string r;
      coreObject->ReadProfileNames(&r);
      return r;
    };
    // The test runs outside the application's loop: objects closed with deleteLater go
    // here, as the loop would take them, not inside the next call's nested wait.
    auto waitFor = [&](const std::function<bool()>& done) {
      for (int i = 0; i < 400 && !done(); ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
      return done();
    };
    // DEFINE, then Export (no service: answered No, so the export goes on).
    ASSERT_EQ(coreObject->Debug("DEFINE NewCfg"), S_OK);
    ASSERT_TRUE(waitFor([&] { return frame.ActiveChildFrame() != nullptr; }));
    EXPECT_EQ(app->GetMode(), kModeDefine);
    messages.Answer(platform::IDNO);
    frame.ActiveChildFrame()->OnExport();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(replies(), "Send_Defined NewCfg block\n");
    // MODIFY, Cancel answered Yes.
    ASSERT_TRUE(waitFor([&] { return frame.ChildFrameCount() == 0; }));
    ASSERT_EQ(coreObject->Debug("MODIFY"), S_OK);
    ASSERT_TRUE(waitFor([&] { return frame.ActiveChildFrame() != nullptr; }));
    messages.Answer(platform::IDYES);
    frame.ActiveChildFrame()->OnCancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(replies(), "Send_Defined NewCfg block\nSend_Modified_Canceld Work\n");
    // CloseGUI: the window closes, nothing is sent.
    ASSERT_EQ(coreObject->Debug("SHOW"), S_OK);
    ASSERT_TRUE(waitFor([&] { return frame.ChildFrameCount() == 1 && frame.isVisible(); }));
    ASSERT_EQ(coreObject->Debug("CLOSE"), S_OK);
    ASSERT_TRUE(waitFor([&] { return !frame.isVisible(); }));
    EXPECT_EQ(replies(), "Send_Defined NewCfg block\nSend_Modified_Canceld Work\n");
    component::Unadvise<core::_IVYDCoreEvents>(coreObject, cookie);
    SetEditorApp(nullptr);
  }
  platform::SetMessageService(nullptr);
  coreObject.reset();
  runtime->Shutdown();
  fake.Kill(15);
}

}  // namespace
}  // namespace vyd::configeditor
