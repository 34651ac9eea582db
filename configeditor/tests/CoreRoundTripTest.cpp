// The real core vyd_core and the real editor vyd_gui on a private bus (with pavonel,
// kestrin and tavrin as they need them), driven by a stand-in main program "Mavrok" on
// the core's command channel: a command goes to the core, the core raises its event with
// the profile object, the editor answers through the core, and the answer envelope comes
// back on the main program's mailslot. The editor runs offscreen, where every question is
// answered with its default button; Export and Cancel reach it as WM_COMMAND on its
// window "VYD_GUI", as the menu gives them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "configeditor/app/ChildFrame.h"
#include "core/Envelope.h"
#include "core/VYDCore.h"
#include "core/testing/FakeMainProgram.h"
#include "platform/Status.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/testing/ChildProcess.h"
#include "platform/winmsg/Window.h"
#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::configeditor {
namespace {

using core::testing::FakeMainProgram;
using platform::S_OK;
namespace component = vyd::component;

constexpr uint32_t kWait = 60000;
constexpr const char* kEditorWindow = "VYD_GUI";

// A configuration the editor exports without a question: each service has its component,
// each component its sub-channel.
constexpr const char* kProfile =
    "RESOURC DEF 6;\nCHANCAP DEF MSC 864;\nIDALLOC DEF SUB 1 3F;\nIDALLOC DEF SC 1 FF;\n"
    "IDALLOC DEF FIDC 0 3;\nIDALLOC DEF PS D100 D1FF;\nIDALLOC DEF DS E0D00001 E0D000FF;\n"
    "RESOURC END;";
constexpr const char* kBlock =
    "CONFDEF DEF Work 2 0 2 2 0;\n"
    "SUBCHAN DEF 1 S 0 35;\n"
    "SUBCHAN DEF 2 L 1 2 42;\n"
    "CMPNENT DEF 5 A 100 1 0 N;\n"
    "CMPNENT DEF 6 S 200 2 5 N N;\n"
    "SERVICE DEF D101 0 0 1 0 5;\n"
    "SERVICE DEF E0D00001 0 0 1 0 6;\n"
    "CONFDEF END;";
constexpr const char* kStreams = "Radio1 100 0 0 0 180 0 0 0 10 0\nTraffic 200 0 0 1 C0 0 0 0 10 0";
constexpr const char* kLabels =
    "0000D101 524144494F204F4E4520202020202020 F800 S P RADIO ONE       \n"
    "E0D00001 44415441202020202020202020202020 F000 S D DATA            \n"
    "0000D101 4E455753202020202020202020202020 F000 C P 0 NEWS            ";

std::string Command(const std::string& target, const std::string& word, const std::string& sections) {
  return "[COMMAND]\n" + target + "\n" + word + "\n\n" + sections + "[END]";
}

// The core, the editor and the main program, up and linked.
class CoreRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.Running()) << bus_.Failure();
    component::Runtime::Options options;
    options.apartment = component::Apartment::Multi;
    ASSERT_EQ(component::Runtime::Create(options, &runtime_), S_OK);
    std::shared_ptr<profiles::IKestrin> kestrin;
    ASSERT_EQ(runtime_->CreateInstance("com.vandrel.Kestrin", &kestrin), S_OK) << bus_.Output();
    ASSERT_EQ(kestrin->InsertProfile("P1", kProfile), S_OK);
    // The editor activates the core; the core's window and the editor's come on their own.
    editor_ = std::make_unique<::vyd::testing::ChildProcess>(::vyd::testing::BuiltProgram("vyd_gui"),
                                                              std::vector<std::string>{});
    ASSERT_TRUE(editor_->Started());
    ASSERT_TRUE(main_.Start(kWait)) << bus_.Output();
    ASSERT_TRUE(FakeMainProgram::WaitFor([] { return static_cast<bool>(platform::FindWindow(kEditorWindow)); },
                                         kWait))
        << bus_.Output();
  }
  void TearDown() override {
    if (editor_) {
      editor_->Kill(15);
      editor_->Wait(kWait);
    }
    if (runtime_) runtime_->Shutdown();
  }

  bool EditorCommand(int id) {
    return platform::PostMessage(platform::FindWindow(kEditorWindow), platform::WM_COMMAND,
                                 static_cast<platform::WPARAM>(id));
  }
  // The command again and again until done: the editor drops it while it still reads the
  // core's event, and a configuration that has its answer takes no more.
  bool RepeatEditorCommand(int id, const std::function<bool()>& done) {
    return FakeMainProgram::WaitFor(
        [&] {
          if (done()) return true;
          EditorCommand(id);
          return false;
        },
        kWait);
  }
  bool WaitForEnableRequests(const std::vector<bool>& expected) {
    return FakeMainProgram::WaitFor([&] { return main_.EnableRequests() == expected; }, kWait);
  }
  // The next envelope after the first `before`.
  std::string NextEnvelope(size_t before) {
    if (!FakeMainProgram::WaitFor([&] { return main_.Envelopes().size() > before; }, kWait)) return {};
    return main_.Envelopes()[before];
  }

  ::vyd::testing::PrivateBus bus_;
  std::shared_ptr<component::Runtime> runtime_;
  std::unique_ptr<::vyd::testing::ChildProcess> editor_;
  FakeMainProgram main_;
};

// DEFINE: the editor opens the new configuration and disables "Mavrok". An Export of a
// configuration without a service asks to define one first (offscreen: Yes), so nothing is
// sent; Cancel (Yes) gives the definition's cancellation, and "Mavrok" is enabled again.
TEST_F(CoreRoundTrip, DefineIsCancelledThroughTheCore) {
  ASSERT_TRUE(main_.SendCommand(Command("CFG1", "DEFINE", "[SPP]\nP1\n\n[STREAM]\n" + std::string(kStreams) + "\n\n")));
  ASSERT_TRUE(WaitForEnableRequests({false})) << bus_.Output();
  // Export enables "Mavrok" before it asks.
  ASSERT_TRUE(RepeatEditorCommand(ID_CONFIG_EXPORT, [&] { return main_.EnableRequests().size() >= 2; }))
      << bus_.Output();
  EXPECT_EQ(main_.EnableRequests(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(main_.Envelopes().empty());
  ASSERT_TRUE(EditorCommand(ID_CONFIG_CANCEL));
  EXPECT_EQ(NextEnvelope(0), core::DefinitionCancelledReply("CFG1")) << bus_.Output();
  EXPECT_EQ(main_.Envelopes().size(), 1u);
  EXPECT_EQ(main_.EnableRequests().back(), true);
}

// MODIFY: the editor reads the configuration the core hands it, and Export sends it back:
// the main program gets the MODIFY envelope with the configuration block and the labels.
TEST_F(CoreRoundTrip, ModifyExportsTheConfigurationThroughTheCore) {
  ASSERT_TRUE(main_.SendCommand(Command("Work", "MODIFY",
                                        "[SPP]\nP1\n\n[MCI]\n" + std::string(kBlock) + "\n\n[STREAM]\n" + kStreams +
                                            "\n\n[LABEL]\n" + kLabels + "\n\n")));
  ASSERT_TRUE(WaitForEnableRequests({false})) << bus_.Output();
  ASSERT_TRUE(RepeatEditorCommand(ID_CONFIG_EXPORT, [&] { return !main_.Envelopes().empty(); })) << bus_.Output();
  const std::string reply = NextEnvelope(0);
  ASSERT_FALSE(reply.empty()) << bus_.Output();
  EXPECT_EQ(reply.rfind("[COMMAND]\nWork\nMODIFY\n", 0), 0u) << reply;
  for (const char* part : {"[MCI]\nCONFDEF DEF Work", "SUBCHAN DEF 1 S 0 35;", "SUBCHAN DEF 2 L 1 2 42;",
                           "CMPNENT DEF 5 A 100 1 0 N;", "CMPNENT DEF 6 S 200 2 5 N N;", "SERVICE DEF D101",
                           "SERVICE DEF E0D00001", "CONFDEF END;", "[LABEL]\n", "RADIO ONE", " S D DATA",
                           " C P 0 NEWS", "[END]"})
    EXPECT_NE(reply.find(part), std::string::npos) << part << " in\n" << reply;
  // Disabled once while the editor works, enabled again with the answer.
  const std::vector<bool> requests = main_.EnableRequests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_FALSE(requests.front());
  for (size_t i = 1; i < requests.size(); ++i) EXPECT_TRUE(requests[i]) << i;
  EXPECT_EQ(main_.Envelopes().size(), 1u);
}

// SHOW: "Mavrok" stays enabled; Export gives the core's SHOW acknowledgement.
TEST_F(CoreRoundTrip, ShowIsFinishedThroughTheCore) {
  ASSERT_TRUE(main_.SendCommand(Command("Work", "SHOW",
                                        "[SPP]\nP1\n\n[MCI]\n" + std::string(kBlock) + "\n\n[STREAM]\n" + kStreams +
                                            "\n\n[LABEL]\n" + kLabels + "\n\n")));
  ASSERT_TRUE(RepeatEditorCommand(ID_CONFIG_EXPORT, [&] { return !main_.Envelopes().empty(); })) << bus_.Output();
  EXPECT_EQ(main_.Envelopes().front(), core::ShownReply("Work"));
  // Commands still queued after the answer send nothing more.
  for (int i = 0; i < 3; ++i) EditorCommand(ID_CONFIG_EXPORT);
  EditorCommand(ID_CONFIG_CANCEL);
  FakeMainProgram::WaitFor([] { return false; }, 1000);
  EXPECT_EQ(main_.Envelopes().size(), 1u);
  for (bool enable : main_.EnableRequests()) EXPECT_TRUE(enable);
}

// A profile the database does not hold: the core answers itself, the editor is not called.
TEST_F(CoreRoundTrip, AnUnknownProfileNeverReachesTheEditor) {
  ASSERT_TRUE(main_.SendCommand(Command("CFG1", "DEFINE", "[SPP]\nNOSUCH\n\n[STREAM]\n" + std::string(kStreams) + "\n\n")));
  EXPECT_EQ(NextEnvelope(0), core::ProfileErrorReply(core::kTargetCurrent)) << bus_.Output();
  EXPECT_TRUE(main_.EnableRequests().empty());
}

}  // namespace
}  // namespace vyd::configeditor
