// The synchronous notifications of the main program: a window "Mavrok" of a thread of the
// test receives 4020 only when neloexport.fst is complete, and 4021 after a cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "figencoding/model/NeloApp.h"
#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/NeloPeers.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "figencoding/model/tests/TestSupport.h"
#include "platform/Event.h"
#include "platform/ScriptedMessageService.h"
#include "platform/testing/Sandbox.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::figencoding::test {
namespace {

// The main frame over the real peer windows.
class PeerFrame : public INeloFrame {
 public:
  bool HasMainWindow() const override { return true; }
  void HideFrame() override {}
  void CloseAllDialogs() override {}
  bool SendMailslotText(const std::string&) override { return true; }
  bool FindWindow(std::string_view title) const override { return FindPeerWindow(title); }
  // Only the result of the latest command is kept in sent, so a test must read it before the next
  // command goes out.
  void SendCommand(std::string_view title, int id) override { sent = SendPeerCommand(title, id); }
  bool sent = false;
};

// A window "Mavrok" on a thread of its own that records what it is told.
class Mavrok {
 public:
  explicit Mavrok(std::filesystem::path exportFile) : file_(std::move(exportFile)) {
    // The thread starts in the body, not in the initializer list, because its lambda uses members
    // declared after thread_, and these must be constructed first.
    thread_ = std::thread([this] {
      platform::Window window;
      for (int id : {kFigFileReady, kFigFileCancelled}) {
        // Both handlers are registered before Create, so the window cannot be found by its title
        // while a command would still go unhandled.
        window.OnCommand(static_cast<platform::UINT>(id), [this, id](const platform::Message&) {
          std::lock_guard<std::mutex> lock(mutex_);
          commands_.push_back(id);
          // The file is read inside the handler, which captures what a receiver of 4020 would see
          // at that very moment, not what the file holds later.
          if (id == kFigFileReady) contents_ = ReadBytes(file_);
          return platform::LRESULT{0};
        });
      }
      window.Create("Mavrok");
      created_.Set();
      platform::WaitPumping([this] { return stop_.load(); }, 60000, {50});
    });
    // Waiting for the event lets the test look for the window right after construction.
    created_.Wait(10000);
  }
  ~Mavrok() {
    // The flag ends the pumping loop. The join must come before the members go, since the thread
    // still uses them.
    stop_ = true;
    thread_.join();
  }
  std::vector<int> Commands() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  std::string Contents() {
    std::lock_guard<std::mutex> lock(mutex_);
    return contents_;
  }

 private:
  std::filesystem::path file_;
  std::thread thread_;
  platform::Event created_{platform::Event::Kind::Manual};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<int> commands_;
  std::string contents_;
};

TEST(NeloPeers, MavrokIsToldAfterTheFileIsComplete) {
  platform::ScriptedMessageService boxes;
  const auto folder = vyd::testing::SandboxFolder() / "peers";
  std::filesystem::create_directories(folder);
  FakeFactory factory;
  CNeloDoc doc(factory.Get(), folder);
  doc.ReadSettings();
  doc.m_nProviderMode = PROVIDER_MODE_SP;
  doc.m_strFigFile = "TEST.FIG";
  PeerFrame frame;
  doc.SetFrame(&frame);
  auto* item = new CFigItem;
  item->SetText("0a0b104240001000123456");
  doc.GetEnsembleLibrary()->FindList(11)->AddItem(item);
  EXPECT_FALSE(FindPeerWindow("Mavrok"));
  Mavrok mavrok(folder / kExportFileName);
  // The lower-case title must find "Mavrok" too, so the search ignores case.
  ASSERT_TRUE(FindPeerWindow("mavrok"));
  doc.ExportFigFile();
  EXPECT_TRUE(frame.sent);
  // There is no wait here: the command must have been handled by the other thread before
  // ExportFigFile returns.
  EXPECT_EQ(mavrok.Commands(), (std::vector<int>{kFigFileReady}));
  EXPECT_EQ(mavrok.Contents(), ReadBytes(folder / kExportFileName));
  // The comparison above would also hold for two equally truncated files, so the end line is
  // checked as well.
  EXPECT_NE(mavrok.Contents().find("FIGFILE END;"), std::string::npos);
  // The answer is scripted before the cancel because CancelFigFile asks its question during the
  // call.
  boxes.Answer(platform::IDYES);
  doc.CancelFigFile();
  EXPECT_EQ(mavrok.Commands(), (std::vector<int>{kFigFileReady, kFigFileCancelled}));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Do you really want to cancel actions?"}));
}

TEST(NeloPeers, OneNeloAtATime) {
  platform::ScriptedMessageService boxes;
  EXPECT_TRUE(CNeloApp::CheckSingleInstance());
  EXPECT_TRUE(boxes.Texts().empty());
  platform::Window nelo;
  ASSERT_TRUE(nelo.Create(kNeloWindowTitle));
  // A window with Nelo's title, even one of this same process, is enough to make the check fail.
  EXPECT_FALSE(CNeloApp::CheckSingleInstance());
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kNeloAlreadyRunningText}));
}

}  // namespace
}  // namespace vyd::figencoding::test
