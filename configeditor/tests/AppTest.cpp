// The editor's application object with a stand-in core in the process (recording the
// replies), documents on tavrin of a private bus, and a titled window "Mavrok" that
// records the enable and disable requests, offscreen: the define, modify and show round
// trips, Cancel's question, the capacity error, a profile object without
// IProviderProfile, blocked service labels, CloseGUI. Saves configeditor_main_frame.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QPageLayout>
#include <QPrinter>
#include <QEventLoop>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <fstream>
#include <sstream>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "configeditor/app/ChildFrame.h"
#include "configeditor/app/MainFrame.h"
#include "configeditor/app/PrintReport.h"
#include "configeditor/app/VYD_GUIApp.h"
#include "configeditor/ui/InfoView.h"
#include "configeditor/ui/WorkView.h"
#include "mci/client/TavrinClient.h"
#include "platform/ScriptedMessageService.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/winmsg/Window.h"
#include "profiles/profile/ProviderProfile.h"

namespace vyd::configeditor {
namespace {

using platform::E_NOTIMPL;
using platform::HRESULT;
using platform::S_OK;

// Stands in for the core: each reply of the editor is written down as the method's name, a blank
// and the configuration's name, so that a test can compare the whole sequence at once. A reply too
// many fails such a comparison just as a missing one does.
class FakeCore : public core::IVYDCore {
 public:
  std::vector<std::string> replies;
  // Filled by Send_Defined and Send_Modified alone. The other replies carry no texts and leave the
  // last ones standing.
  std::string lastMci, lastLabels;
  // What the recorded replies return. A failing value here would lead the application object into
  // its kCannotSend message.
  HRESULT result = S_OK;
  HRESULT Send_Defined(const std::string& n, const std::string& m, const std::string& l) override {
    replies.push_back("Send_Defined " + n);
    lastMci = m;
    lastLabels = l;
    return result;
  }
  HRESULT Send_Modified(const std::string& n, const std::string& m, const std::string& l) override {
    replies.push_back("Send_Modified " + n);
    lastMci = m;
    lastLabels = l;
    return result;
  }
  HRESULT Send_FinishShow(const std::string& n) override { return Record("Send_FinishShow " + n); }
  HRESULT Send_Error_CU(const std::string& n) override { return Record("Send_Error_CU " + n); }
  HRESULT Send_Defined_Canceld(const std::string& n) override { return Record("Send_Defined_Canceld " + n); }
  HRESULT Send_Modified_Canceld(const std::string& n) override { return Record("Send_Modified_Canceld " + n); }
  // A query and not a reply, so it is left out of the record and does not follow the result field.
  HRESULT get_SP_ID(uint16_t* v) override {
    *v = 0x200;
    return S_OK;
  }
  // Shared by the replies that carry a name and nothing else. It is no method of the core's
  // interface.
  HRESULT Record(const std::string& r) {
    replies.push_back(r);
    return result;
  }
  // Not used by the editor.
  HRESULT AutoModifyConfig(const std::string&, const std::string&, const std::string&, std::string*,
                           const std::string&, std::string*, std::string*) override { return E_NOTIMPL; }
  HRESULT StoreMCI(const std::string&, const std::string&, const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT StoreFIGFile(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT ActivateConfig(const std::string&, uint32_t, uint16_t, int32_t*) override { return E_NOTIMPL; }
  HRESULT ActivateFIGFile(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT DeactivateFIGFile(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT UnstoreConfig(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT UnstoreFIGFile(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT CancelReconfig() override { return E_NOTIMPL; }
  HRESULT RequestCounter() override { return E_NOTIMPL; }
  HRESULT ReadProfile() override { return E_NOTIMPL; }
  HRESULT ReadConfig(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT ReadFIGFile(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT ReadStoredConfigNames() override { return E_NOTIMPL; }
  HRESULT ReadStoredFIGFileNames() override { return E_NOTIMPL; }
  HRESULT CheckMCI(const std::string&, const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT RequestAlarmstate() override { return E_NOTIMPL; }
  HRESULT RequestStreamerror() override { return E_NOTIMPL; }
  HRESULT Connect(uint16_t, uint16_t, uint16_t, int32_t*) override { return E_NOTIMPL; }
  HRESULT Disconnect(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_TimeOutCountMax(int32_t*) override { return E_NOTIMPL; }
  HRESULT put_TimeOutCountMax(int32_t) override { return E_NOTIMPL; }
  HRESULT get_EP_ID(int16_t*) override { return E_NOTIMPL; }
  HRESULT put_EP_ID(int16_t) override { return E_NOTIMPL; }
  HRESULT put_SP_ID(uint16_t) override { return E_NOTIMPL; }
  HRESULT Debug(const std::string&) override { return E_NOTIMPL; }
  HRESULT ReadProfileNames(std::string*) override { return E_NOTIMPL; }
  HRESULT ReadMaxStreamRate(const std::string&, const std::string&, const std::string&, std::string*) override {
    return E_NOTIMPL;
  }
};

// Something that is no profile.
class NotAProfile : public virtual component::IUnknown {};

// The configuration used for modify and show. Its name "Work" in the first line is what the
// expected replies end in, also where the document was never prepared. The component numbers 5 and
// 6 come back at the end of the two SERVICE lines, so each service has one component.
constexpr const char* kBlock =
    "CONFDEF DEF Work 2 0 2 2 0;\n"
    "SUBCHAN DEF 1 S 0 35;\n"
    "SUBCHAN DEF 2 L 1 2 42;\n"
    "CMPNENT DEF 5 A 100 1 0 N;\n"
    "CMPNENT DEF 6 S 200 2 5 N N;\n"
    "SERVICE DEF D101 0 0 1 0 5;\n"
    "SERVICE DEF E0D00001 0 0 1 0 6;\n"
    "CONFDEF END;";
// One line for each stream. The numbers 100 and 200 are the ones the CMPNENT lines of kBlock refer
// to, and the print test looks for the name Radio1 on the page.
constexpr const char* kStreams = "Radio1 100 0 0 0 180 0 0 0 10 0\nTraffic 200 0 0 1 C0 0 0 0 10 0\n";
// Two service labels, marked S P and S D, and one component label, marked C P. The test of blocked
// labels searches the exported text for these marks, so it depends on one line of each kind being
// here.
constexpr const char* kLabels =
    "0000D101 524144494F204F4E4520202020202020 F800 S P RADIO ONE       \n"
    "E0D00001 44415441202020202020202020202020 F000 S D DATA            \n"
    "0000D101 4E455753202020202020202020202020 F000 C P 0 NEWS            \n";

// Builds the whole surroundings of the application object anew for each test: a bus, a runtime on
// it, scripted message boxes, the window of the main program and a core that records. Only the
// QApplication is shared by the tests. Events are raised by calling the application object
// directly, and Settle then lets the queued work run before anything is checked.
class AppTest : public ::testing::Test {
 protected:
  void Picture(const char* file) {
    // The assertion ends this helper alone: without VYD_BUILD_DIR the test is marked as failed but
    // goes on with its next line.
    const char* build = std::getenv("VYD_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    EXPECT_TRUE(frame->grab().toImage().save(
        QString::fromStdString((std::filesystem::path(build) / file).string()), "PNG"));
  }
  static void SetUpTestSuite() {
    // Static because QApplication keeps a reference to argc and uses argv for as long as it lives,
    // which is longer than this function runs.
    static int argc = 1;
    static char name[] = "configeditor_app_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object in a process, so an existing one is used. It is not deleted
    // at the end of the suite.
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    platform::QtMessagePump::Install();
  }
  // The order matters: the bus must run before the runtime is created, and the window of the main
  // program must exist before the first event, because a request to a window that is not found is
  // skipped and would be missing from the list.
  void SetUp() override {
    ASSERT_TRUE(bus.Running()) << bus.Failure();
    component::Runtime::Options options;
    options.apartment = component::Apartment::Multi;
    ASSERT_EQ(component::Runtime::Create(options, &runtime), S_OK);
    platform::SetMessageService(&messages);
    // Turns a request into a word: a wParam other than 0 is written down as "enable", 0 as
    // "disable". The handler is in place before the window is created, so no request can arrive
    // unrecorded.
    mavrok.OnMessage(platform::WM_VYD_ENABLEWINDOW, [this](const platform::Message& m) {
      requests.push_back(m.wParam ? "enable" : "disable");
      return platform::LRESULT{0};
    });
    ASSERT_TRUE(mavrok.Create(kMainProgramTitle));
    core = std::make_shared<FakeCore>();
    NewFrame();
    ASSERT_EQ(profiles::CreateProviderProfile(&profile), S_OK);
    // Limits wide enough for kBlock to be opened. The capacity test replaces this text with one
    // that has 20 in place of 864.
    ASSERT_EQ(profile->Set("RESOURC DEF 6;\nCHANCAP DEF MSC 864;\nIDALLOC DEF SUB 1 3F;\nIDALLOC DEF SC 1 FF;\n"
                           "IDALLOC DEF FIDC 0 3;\nIDALLOC DEF PS D100 D1FF;\nIDALLOC DEF DS E0D00001 E0D000FF;\n"
                           "RESOURC END;"),
              S_OK);
  }
  // A new main frame and application object on it, as the program makes them.
  void NewFrame() {
    // Taken down from the outside in: first the global pointer to the application object is
    // cleared, then the object goes, and the old frame last, because the application object holds
    // a plain pointer to it. Another order would leave a pointer to something already destroyed.
    SetEditorApp(nullptr);
    app.reset();
    frame = std::make_unique<CMainFrame>();
    app = std::make_unique<CVYD_GUIApp>(core, frame.get());
    // Runs once for each event, not here. It replaces the default document by one whose
    // configuration object comes from the test's own runtime, so nothing reaches a server outside
    // the private bus.
    app->m_MakeDocument = [this] {
      CVYD_GUIDoc::Services services;
      services.createConfiguration = [this](std::shared_ptr<mci::IMCIConfiguration>* object) {
        std::shared_ptr<mci::CTavrinClient> client;
        // A failure leaves client null, and the document receives both the null object and the
        // error code.
        const HRESULT hr = mci::CTavrinClient::Create(&client, runtime.get());
        *object = client;
        return hr;
      };
      return std::make_unique<CVYD_GUIDoc>(services);
    };
    SetEditorApp(app.get());
  }
  void TearDown() override {
    SetEditorApp(nullptr);
    app.reset();
    frame.reset();
    // What is still queued runs now, while the scripted message service and the runtime are still
    // there to serve it.
    Settle();
    platform::SetMessageService(nullptr);
    if (runtime) runtime->Shutdown();
  }
  static void Settle() {
    // One pass is not enough where handling an event posts the next one, such as a queued close
    // and the work that follows it. The number of passes is fixed, so a test cannot hang here, but
    // work that waits on a longer timer is not covered.
    for (int i = 0; i < 30; ++i) QApplication::processEvents();
  }
  // Null once the last child frame has gone, which is why the tests assert it before use. Asked
  // anew each time, since an answered frame does not stay.
  CChildFrame* Child() { return frame->ActiveChildFrame(); }

  // Declared first and therefore destroyed last, so the bus outlives the runtime and the objects
  // that use it.
  testing::PrivateBus bus;
  std::shared_ptr<component::Runtime> runtime;
  platform::ScriptedMessageService messages;
  platform::Window mavrok;
  std::vector<std::string> requests;
  std::shared_ptr<FakeCore> core;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<CVYD_GUIApp> app;
  std::shared_ptr<profiles::IProviderProfile> profile;
};

TEST_F(AppTest, DefineThenExportSendsTheBlocks) {
  app->DefineConfig("NewCfg", kStreams, profile);
  Settle();
  ASSERT_TRUE(Child());
  EXPECT_EQ(app->GetMode(), kModeDefine);
  EXPECT_EQ(Child()->StatusMode(), kModeDefine);
  EXPECT_TRUE(frame->isVisible());
  // The list is compared as a whole: opening the configuration sends one request to disable and no
  // other.
  EXPECT_EQ(requests, (std::vector<std::string>{"disable"}));
  Picture("configeditor_main_frame_define.png");
  messages.Answer(platform::IDNO);  // no service: export all the same
  Child()->OnExport();
  Settle();
  EXPECT_EQ(core->replies, (std::vector<std::string>{"Send_Defined NewCfg"}));
  // The name given to DefineConfig has gone through the document and comes back in the first line
  // of the exported block.
  EXPECT_NE(core->lastMci.find("CONFDEF DEF NewCfg"), std::string::npos);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(requests.back(), "enable");
  EXPECT_EQ(frame->ChildFrameCount(), 0);
}

TEST_F(AppTest, ModifyCancelAskedNoThenYes) {
  app->ModifyConfig(kBlock, kStreams, kLabels, profile);
  Settle();
  ASSERT_TRUE(Child());
  frame->resize(frame->size());
  Picture("configeditor_main_frame_modify.png");
  // A No must leave everything as it was: no reply to the core, and the same configuration still
  // open for the second attempt below.
  messages.Answer({platform::IDNO});
  Child()->OnCancel();
  Settle();
  EXPECT_TRUE(core->replies.empty());
  ASSERT_TRUE(Child());
  messages.Answer({platform::IDYES});
  Child()->OnCancel();
  Settle();
  EXPECT_EQ(core->replies, (std::vector<std::string>{"Send_Modified_Canceld Work"}));
  // The question appears twice, so the first No is not remembered for the next Cancel.
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kReallyCancel, kReallyCancel}));
}

TEST_F(AppTest, ShowExportsTheFinishAndNeverDisablesTheMainProgram) {
  app->ShowConfig(kBlock, kStreams, kLabels, profile);
  Settle();
  ASSERT_TRUE(Child());
  EXPECT_TRUE(Child()->ShowView());
  EXPECT_EQ(Child()->StatusMode(), kModeShow);
  Picture("configeditor_main_frame_show.png");
  Child()->OnExport();
  Settle();
  EXPECT_EQ(core->replies, (std::vector<std::string>{"Send_FinishShow Work"}));
  // The list may hold requests, since the reply itself enables the main program. A single
  // "disable" is what would fail here.
  for (const std::string& r : requests) EXPECT_EQ(r, "enable");
}

// Commands still queued for a frame that has answered (a second click on Export or Cancel
// before the frame goes) send nothing more.
TEST_F(AppTest, AConfigurationIsAnsweredOnce) {
  app->ShowConfig(kBlock, kStreams, kLabels, profile);
  Settle();
  CChildFrame* shown = Child();
  ASSERT_TRUE(shown);
  // The three commands run without a Settle between them, so the frame still exists when the
  // second and third arrive. This is the state a quick double click leaves.
  shown->OnExport();
  shown->OnExport();
  shown->OnCancel();
  EXPECT_EQ(core->replies, (std::vector<std::string>{"Send_FinishShow Work"}));
  Settle();
  app->ModifyConfig(kBlock, kStreams, kLabels, profile);
  Settle();
  CChildFrame* modified = Child();
  ASSERT_TRUE(modified);
  // Two answers are ready although one question is expected. If the second OnCancel asked again it
  // would get its Yes, and both the replies and the texts below would show it.
  messages.Answer({platform::IDYES, platform::IDYES});
  modified->OnCancel();
  modified->OnCancel();
  modified->OnExport();
  EXPECT_EQ(core->replies, (std::vector<std::string>{"Send_FinishShow Work", "Send_Modified_Canceld Work"}));
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kReallyCancel}));
  Settle();
}

// A box of a work-view command keeps the messages flowing; the core's Export, Cancel or
// close that comes meanwhile waits until the command has returned, so the frame and its
// views never go from under it. Each then happens once, as it would have at once.
TEST_F(AppTest, ExportCancelAndCloseDuringACommandFollowWhenItHasReturned) {
  // The three ways a frame can be ended from outside while its own command is still running.
  // Closing expects an empty list of replies, because closing the frame's sub-window sends nothing
  // to the core.
  enum Action { kExport, kCancel, kClose };
  struct Case {
    const char* name;
    Action action;
    std::vector<std::string> replies;
  } cases[] = {
      {"Export", kExport, {"Send_Modified Work"}},
      {"Cancel", kCancel, {"Send_Modified_Canceld Work"}},
      {"close", kClose, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core->replies.clear();
    app->ModifyConfig(kBlock, kStreams, kLabels, profile);
    Settle();
    // Becomes null by itself when the frame is destroyed, so the test can ask whether the frame
    // still lives without touching freed memory.
    QPointer<CChildFrame> child = Child();
    ASSERT_TRUE(child);
    // the rest of the command (the channel and component sheets) is cancelled
    child->GetWorkView()->m_RunSheet = [](auto&) { return static_cast<int>(platform::IDCANCEL); };
    if (child->InfoView()) child->InfoView()->m_RunSheet = [](auto&) { return static_cast<int>(platform::IDCANCEL); };
    // the command's box: while it is open the action comes in and the loop runs on
    struct NestedBox final : platform::MessageService {
      // The action to bring in while the box is open. It is set once for each case, and without it
      // the box answers at once.
      std::function<void()> during;
      bool aliveAfter = false;
      QPointer<CChildFrame> watched;
      // Only the box with the text kNotImplemented opens the inner loop. Any other box is answered
      // with Yes, which is what the question of Cancel needs in order to go through.
      int Show(const platform::MessageBoxRequest& request) override {
        if (request.text != kNotImplemented || !during) return platform::IDYES;
        QEventLoop loop;
        // The action starts from inside the inner loop and not before it, as a message from the
        // core would arrive while the box is open.
        QTimer::singleShot(0, &loop, [&] {
          std::function<void()> act = std::move(during);
          act();
          // Keeps the loop running for another 50 ms after the action. A frame that was wrongly
          // deleted at once would go in this time, and aliveAfter would then be false.
          QTimer::singleShot(50, &loop, [&] { loop.quit(); });
        });
        loop.exec();
        aliveAfter = !watched.isNull();
        return platform::IDOK;
      }
    } box;
    box.watched = child;
    box.during = [&] {
      if (c.action == kExport) child->OnExport();
      if (c.action == kCancel) child->OnCancel();
      if (c.action == kClose) child->parentWidget()->close();  // the frame's sub-window
    };
    // The box is local to this round of the loop, so the scripted service has to be back in place
    // before the round ends.
    platform::SetMessageService(&box);
    // Returns after the box has closed and the rest of the command has run. The two checks that
    // follow therefore look at the moment between the command's return and the delayed action.
    child->GetWorkView()->SendCommand(CSplitter_WorkView::ID_QUICK_COMPONENT);
    EXPECT_TRUE(box.aliveAfter) << "the frame went while its command ran";
    EXPECT_TRUE(core->replies.empty()) << "acted before the command returned";
    // Now the delayed action runs. The box is still the message service at this point, so it is
    // the one that says Yes to the question of Cancel. Switching back earlier would leave that
    // question to the scripted service, which has no answer prepared here.
    Settle();
    platform::SetMessageService(&messages);
    EXPECT_EQ(core->replies, c.replies);
    EXPECT_TRUE(child.isNull()) << "the frame stays after its command";
    EXPECT_EQ(frame->ChildFrameCount(), 0);
  }
}

TEST_F(AppTest, TooManyCapacityUnitsGiveTheCapacityError) {
  // Set before the event, because the document is prepared from the profile while the event is
  // handled. The configuration is the same one that opens under the fixture's limits, so the
  // smaller profile alone makes the difference.
  ASSERT_EQ(profile->Set("RESOURC DEF 2;\nCHANCAP DEF MSC 20;\nIDALLOC DEF SUB 1 3F;\nRESOURC END;"), S_OK);
  app->ModifyConfig(kBlock, kStreams, kLabels, profile);
  Settle();
  // The error is the one reply: no cancellation follows it, and the child frame is gone without
  // the operator doing anything.
  EXPECT_EQ(core->replies, (std::vector<std::string>{"Send_Error_CU Work"}));
  EXPECT_EQ(frame->ChildFrameCount(), 0);
}

TEST_F(AppTest, AProfileWithoutItsInterfaceIsCancelledAtOnce) {
  // The object is a valid one and not null, so it is the query for IProviderProfile that fails.
  // The name "Work" in the reply can only come from the text of the event, since the document has
  // not been started.
  app->ModifyConfig(kBlock, kStreams, kLabels, std::make_shared<NotAProfile>());
  Settle();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kCannotAccessSpp}));
  EXPECT_EQ(core->replies, (std::vector<std::string>{"Send_Modified_Canceld Work"}));
  // The main program is enabled although this event never disabled it. An extra request does no
  // harm, and one rule serves for all replies.
  EXPECT_EQ(requests.back(), "enable");
  EXPECT_EQ(frame->ChildFrameCount(), 0);
}

TEST_F(AppTest, BlockedServiceLabelsAreLeftOutWithTheirMessages) {
  ASSERT_EQ(profile->Set_FIGBLCK(1, 0, 0x22), S_OK);
  app->ModifyConfig(kBlock, kStreams, kLabels, profile);
  Settle();
  ASSERT_TRUE(Child());
  // One OK for each of the two messages, programme labels first and data labels second.
  messages.Answer({platform::IDOK, platform::IDOK});
  Child()->OnExport();
  Settle();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kProgramLabelsBlocked, kDataLabelsBlocked}));
  // Blocked labels do not stop the export: the configuration is still sent as modified, with the
  // lines of both services left out and the label of the component kept.
  ASSERT_EQ(core->replies, (std::vector<std::string>{"Send_Modified Work"}));
  EXPECT_EQ(core->lastLabels.find(" S P "), std::string::npos) << core->lastLabels;
  EXPECT_EQ(core->lastLabels.find(" S D "), std::string::npos);
  EXPECT_NE(core->lastLabels.find(" C P 0 NEWS"), std::string::npos);
}

// The frame is made always on top; an event shows it centred on top of the others and
// then leaves it an ordinary window (not always on top) where it stands. Later events
// bring it forward without making it topmost again.
TEST_F(AppTest, TheFrameIsOnTopUntilAConfigurationHasBroughtItUp) {
  struct Row {
    const char* name;
    std::function<void()> event;
  };
  // The events are stored as functions and called later, after NewFrame. They reach the
  // application object through the fixture, so each row works on the object made for it and not on
  // the one present here.
  const Row rows[] = {
      {"DefineConfig", [this] { app->DefineConfig("NewCfg", kStreams, profile); }},
      {"ModifyConfig", [this] { app->ModifyConfig(kBlock, kStreams, kLabels, profile); }},
      {"ShowConfig", [this] { app->ShowConfig(kBlock, kStreams, kLabels, profile); }},
  };
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new frame for each row, because the flag is lost for good with the first configuration and
    // a frame used before could not show the change.
    NewFrame();
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(frame->isVisible());
    row.event();
    Settle();
    ASSERT_TRUE(Child());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowStaysOnTopHint);
    // still the frame it was: centred, its caption without the system buttons
    EXPECT_EQ(frame->pos(), screen.center() - frame->rect().center());
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowTitleHint);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowSystemMenuHint);
    // answered and brought up again by the next event: not topmost again
    messages.Answer(platform::IDYES);
    Child()->OnCancel();
    Settle();
    EXPECT_FALSE(frame->isVisible());
    app->ShowConfig(kBlock, kStreams, kLabels, profile);
    Settle();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowStaysOnTopHint);
    Picture("configeditor_main_frame_not_topmost.png");
    Child()->OnExport();
    Settle();
    messages.Clear();
  }
}

TEST_F(AppTest, CloseGuiClosesWithoutReply) {
  app->ModifyConfig(kBlock, kStreams, kLabels, profile);
  Settle();
  ASSERT_TRUE(frame->isVisible());
  app->CloseGUI();
  // The close is queued by CloseGUI, so the frame is still visible until the events have run.
  Settle();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_TRUE(core->replies.empty());
  EXPECT_EQ(requests.back(), "enable");
}

TEST_F(AppTest, ASecondStartEndsAtOnceAndRegistrationEndsTheProgram) {
  platform::Window running;
  // This window alone makes the started program believe that an editor is running. The program
  // looks for the title before it creates the core object, so it ends with 0 and needs no core.
  ASSERT_TRUE(running.Create(kEditorTitle));
  const char* bin = std::getenv("VYD_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  const std::string program = std::string("'") + bin + "/vyd_gui'";
  // The result is 0 only if the program ended by itself with 0. If it were still running after 60
  // seconds, timeout would end it and return another value.
  EXPECT_EQ(std::system(("timeout 60 " + program + " >/dev/null 2>&1").c_str()), 0);
  // Taken away so that the two starts below end because of their argument and not because of a
  // window found. They cover both leading characters and mixed case.
  running.Destroy();
  for (const char* token : {"/RegServer", "-unregserver"})
    EXPECT_EQ(std::system(("timeout 60 " + program + " " + token + " >/dev/null 2>&1").c_str()), 0);
}

std::string PdfText(const std::string& pdf) {
  const std::string txt = pdf + ".txt";
  // If pdftotext is missing or fails the text is empty, and the searches for expected words then
  // fail with the empty text shown.
  if (std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()) != 0) return {};
  std::ifstream in(txt);
  std::stringstream s;
  s << in.rdbuf();
  // The page's fonts join "fi" into one glyph.
  std::string t = s.str();
  // Each replacement puts two bytes in place of three, so the loop comes to an end. Without it
  // words such as "Configuration" and "Basisdefinitionen" would not be found in the text.
  for (size_t at; (at = t.find("\xEF\xAC\x81")) != std::string::npos;) t.replace(at, 3, "fi");
  return t;
}

TEST_F(AppTest, PrintReportOnALandscapePage) {
  LabelRecord twelve;
  app->ModifyConfig(kBlock, kStreams, kLabels, profile);
  Settle();
  ASSERT_TRUE(Child());
  // A service label of 12 characters.
  CSplitter_WorkView* work = Child()->GetWorkView();
  // Written straight into the tree of the work view, so finding it on the page shows that the
  // report takes the label from there.
  work->m_ServiceTree.SetItemText(work->m_ServiceTree.GetRootItem(), "RADIOONEPLUS");
  const char* build = std::getenv("VYD_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string pdf = (std::filesystem::path(build) / "configeditor_print.pdf").string();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  printer.setPageOrientation(QPageLayout::Landscape);
  ASSERT_TRUE(PrintConfiguration(printer, *Child()));
  const std::string text = PdfText(pdf);
  for (const char* expected : {"MCI Config: Work", "Ensemble Configuration:", "Komponenten:", "Servicekomponenten:",
                               "FIGFiles:", "FIGFile-Name", "Basisdefinitionen (Mavrok)", "MCI (Vydora)", "Radio1",
                               "Foregr.", "UEP", "E0D0", "0001", "RADIOONE", "PLUS"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // The label of 12 characters is printed in two pieces, "RADIOONE" with 8 and "PLUS" with 4, and
  // the number E0D00001 as "E0D0" and "0001". The pieces were found above, and here the unbroken
  // forms must be missing.
  EXPECT_EQ(text.find("RADIOONEPLUS"), std::string::npos);
  EXPECT_EQ(text.find("E0D00001"), std::string::npos);
  // A picture for looking at. Its result is not checked, so a missing pdftoppm does not fail the
  // test.
  std::system(("pdftoppm -png -r 60 -singlefile '" + pdf + "' '" +
               (std::filesystem::path(build) / "configeditor_print").string() + "'").c_str());
  // A portrait page: the message only.
  QPrinter portrait(QPrinter::HighResolution);
  portrait.setOutputFormat(QPrinter::PdfFormat);
  const std::string none = (std::filesystem::path(build) / "configeditor_print_portrait.pdf").string();
  // Removes what an earlier run may have left, since the last check takes the missing file as
  // proof that nothing was printed.
  std::filesystem::remove(none);
  portrait.setOutputFileName(QString::fromStdString(none));
  portrait.setPageOrientation(QPageLayout::Portrait);
  messages.Clear();
  EXPECT_FALSE(PrintConfiguration(portrait, *Child()));
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kUseLandscape}));
  EXPECT_FALSE(std::filesystem::exists(none));
}

TEST_F(AppTest, PrintReportWithoutStreams) {
  // Neither streams nor services exist here. The report must still count as printed and carry its
  // title and the heading of the components.
  app->DefineConfig("Empty", "", profile);
  Settle();
  ASSERT_TRUE(Child());
  const char* build = std::getenv("VYD_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string pdf = (std::filesystem::path(build) / "configeditor_print_empty.pdf").string();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  printer.setPageOrientation(QPageLayout::Landscape);
  ASSERT_TRUE(PrintConfiguration(printer, *Child()));
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("MCI Config: Empty"), std::string::npos) << text;
  EXPECT_NE(text.find("Komponenten:"), std::string::npos);
}

TEST(LabelFilter, LeavesOutTheBlockedServiceLines) {
  // The block has a service line of each kind before and after the \EXTLABEL line and one
  // component label between them. The last line has no line end, which the expected texts below
  // keep.
  const std::string block =
      "0000D101 AA F800 S P RADIO\n"
      "E0D00001 BB F000 S D DATA\n"
      "0000D101 CC F000 C P 0 NEWS\n"
      "\\EXTLABEL\n"
      "0000D101 1 0052 8000 S P R\n"
      "E0D00001 1 0044 8000 S D D";
  struct Row {
    bool programme, data;
    std::string expected;
  };
  // With programme labels left out, one extended line remains and so does the \EXTLABEL line. With
  // both kinds left out nothing follows that line, so it goes as well, and the line end of the
  // component label stays as the last character.
  const Row rows[] = {
      {false, false, block},
      {true, false,
       "E0D00001 BB F000 S D DATA\n0000D101 CC F000 C P 0 NEWS\n\\EXTLABEL\nE0D00001 1 0044 8000 S D D"},
      {true, true, "0000D101 CC F000 C P 0 NEWS\n"},
  };
  for (const Row& r : rows) EXPECT_EQ(CChildFrame::FilterLabelBlock(block, r.programme, r.data), r.expected);
}

}  // namespace
}  // namespace vyd::configeditor
