// A FIG file from the ensemble controller over the real link: a scripted peer program
// (nelo_controller_peer) writes it into the mailslot NELOMAIL and says "process"; the main
// frame "Nelo" takes it from the link into the program's own document (CNeloDoc behind its
// binding) in the EP installation. A file of as many lines as the link's queue holds is
// imported; one line more and it is refused whole: nothing of it is imported, the operator
// is told, and the peer gets the FIG file back marked "ERROR=Y" with no FIGs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/Format.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/FigList.h"
#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/PIC.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "figencoding/model/tests/PeerText.h"
#include "figencoding/ui/MainFrame.h"
#include "figencoding/ui/NeloDocBinding.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/ToolWindowSet.h"
#include "figencoding/ui/tests/UiTestSupport.h"
#include "platform/ScriptedMessageService.h"
#include "platform/testing/HelperProcess.h"
#include "platform/testing/Sandbox.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::figencoding::testing {
namespace {

constexpr int kWaitMs = 20000;
constexpr const char* kFigFileName = "BIG.FIG";

// The lines of a received FIG file of exactly `lines` lines: its header, SPP file and one
// FIG 0/11 record, then comment lines (skipped by the import) up to the count.
std::vector<std::string> FigFileLines(size_t lines) {
  std::vector<std::string> text = {"[Header]", "ProviderMode=EP", std::string("FIGFILE=") + kFigFileName,
                                   "Charset=0", "DABMode=2", "ERROR=N", "", "[SPP]", "Profile.spp", "",
                                   "[FIGFILE]", "FIGFILE REC 0a0b104240001000123456;", "FIGFILE END;", ""};
  while (text.size() < lines) text.push_back(Format("// line %zu", text.size()));
  return text;
}

// Serves the thread's windows and Qt's events until the condition holds (false when
// kWaitMs passed first).
template <class F>
bool Until(F&& condition) {
  return platform::WaitPumping([&] { return condition(); }, kWaitMs) == platform::WaitOutcome::Done;
}

class ReceivedFigFileLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    folder_ = vyd::testing::SandboxFolder() / "received-link";
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "nelo_sett.ini", std::ios::binary | std::ios::trunc)
        << "[provider]\r\nprovider_mode=EP\r\n[application]\r\nhalvet=0\r\n";
    std::ofstream(folder_ / "Profile.spp", std::ios::binary | std::ios::trunc)
        << "RESOURC DEF x;\r\nRESOURC END;\r\nFIGFILE DEF EGD 1;\r\nFIGFILE REC 040902e102;\r\nFIGFILE END;\r\n";
    factory_.kestrin->profiles["Profile"] = std::make_shared<test::FakeProfile>();
    doc_ = std::make_unique<CNeloDoc>(factory_.Get(), folder_);
    binding_ = std::make_unique<CNeloDocBinding>(*doc_);
    doc_->ReadSettings();
    link_ = std::make_unique<CPIC>(folder_);
    frame_ = std::make_unique<CMainFrame>(binding_.get(), link_.get());
    binding_->SetMainFrame(frame_.get());
    std::string error;
    ASSERT_TRUE(frame_->Create(&error)) << error;
    // the program's tool windows: the import opens the FIG browser
    if (CNeloView* view = frame_->GetView()) InstallToolWindows(*view);
    ASSERT_EQ(peer_.Line(), "ready");
    for (const char* command : {"window", "mailslot"}) peer_.Command(command);
    ASSERT_EQ(peer_.Line(), "window created");
    ASSERT_EQ(peer_.Line(), "mailslot created");
    peer_.Command("connect");
    ASSERT_TRUE(Until([&] { return link_->IsOwnOpen(); }));
    ASSERT_EQ(peer_.Line(), "connect sent 1");
  }
  void TearDown() override {
    if (frame_ && frame_->GetView()) frame_->GetView()->CloseAllDialogs();
    frame_.reset();
    binding_.reset();
    link_.reset();
    doc_.reset();
  }

  // The peer writes the lines, one record each, in messages below the mailslot's size,
  // and says "process"; this thread serves the window "Nelo" meanwhile, until the frame has
  // handled the file as the condition tells.
  template <class Done>
  void PeerSendsFigFile(const std::vector<std::string>& lines, Done&& done) {
    size_t sent = 0;
    while (sent < lines.size()) {
      std::string message;
      size_t records = 0;
      while (sent < lines.size() && message.size() + lines[sent].size() + 3 < kPicMaxMessage) {
        message += lines[sent++] + "\n\n";
        ++records;
      }
      const size_t before = link_->Queued() + link_->DroppedRecords();
      peer_.Command("write " + test::Escape(message));
      ASSERT_TRUE(Until([&] { return link_->Queued() + link_->DroppedRecords() == before + records; }));
      ASSERT_EQ(peer_.Line(), "wrote 1 1 1");
    }
    boxes_.Clear();
    peer_.Command("process");
    ASSERT_TRUE(Until(done));
    ASSERT_EQ(peer_.Line(), "process sent 1");
  }
  // The next message the peer read (the line of its 4000), unescaped, without its zero.
  std::string PeerRead() {
    const std::string line = peer_.Line();
    const std::string head = "4000 message ";
    const size_t left = line.rfind(" left ");
    if (line.compare(0, head.size(), head) != 0 || left == std::string::npos) {
      ADD_FAILURE() << "not a message: " << line;
      return {};
    }
    const size_t sizeEnd = line.find(' ', head.size());
    std::string bytes = test::Unescape(line.substr(sizeEnd + 1, left - sizeEnd - 1));
    if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return bytes;
  }
  int Count(CFigLibrary* library, int key) { return library->FindList(key)->GetCount(); }

  std::filesystem::path folder_;
  test::FakeFactory factory_;
  platform::ScriptedMessageService boxes_;
  std::unique_ptr<CNeloDoc> doc_;
  std::unique_ptr<CNeloDocBinding> binding_;
  std::unique_ptr<CPIC> link_;
  std::unique_ptr<CMainFrame> frame_;
  vyd::testing::HelperProcess peer_{"nelo_controller_peer"};
};

TEST_F(ReceivedFigFileLinkTest, AFileOfTheQueuesBoundIsImportedAndOneLineMoreIsRefusedWhole) {
  // exactly the bound: the whole file is imported, nothing goes back to the peer
  PeerSendsFigFile(FigFileLines(kPicMaxQueuedRecords),
                   [&] { return frame_->isVisible() && doc_->m_strFigFile == kFigFileName; });
  EXPECT_EQ(doc_->m_bError, 0) << (doc_->m_Messages.empty() ? "" : doc_->m_Messages.front());
  EXPECT_EQ(Count(doc_->GetEnsembleLibrary(), 11), 1);
  EXPECT_TRUE(boxes_.Texts().empty());

  // one line more: refused whole
  frame_->hide();
  PeerSendsFigFile(FigFileLines(kPicMaxQueuedRecords + 1), [&] { return !boxes_.Texts().empty(); });
  const std::string error = Format(
      "ERROR: The FIG file \"%s\" from the ensemble controller has %zu lines, more than %zu: it is refused !",
      kFigFileName, kPicMaxQueuedRecords + 1, kPicMaxQueuedRecords);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{error});
  EXPECT_TRUE(frame_->isVisible());
  EXPECT_EQ(doc_->m_bError, 1);
  EXPECT_EQ(doc_->m_Messages, std::vector<std::string>{error});
  EXPECT_EQ(Count(doc_->GetEnsembleLibrary(), 11), 0);  // nothing of it was imported
  EXPECT_EQ(link_->Queued(), 0u);
  EXPECT_EQ(link_->DroppedRecords(), 0u);
  // the peer gets the file back: its name, "ERROR=Y", no FIGs, then the process command
  std::string answer;
  for (std::string part = PeerRead(); !part.empty(); part = PeerRead()) {
    answer += part;
    if (answer.find("FIGFILE END;") != std::string::npos) break;
  }
  EXPECT_NE(answer.find("[Header]\n\nProviderMode=EP\n\nFIGFILE=BIG.FIG\n\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("DABMode=2\n\nERROR=Y\n\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("[SPP]\n\nProfile.spp\n\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("[FIGFILE]\n\nFIGFILE DEF BIG.FIG 0;\n\nFIGFILE END;\n\n"), std::string::npos) << answer;
  EXPECT_EQ(peer_.Line(), "command 4001");

  // the next file of the bound is whole again
  PeerSendsFigFile(FigFileLines(kPicMaxQueuedRecords), [&] { return Count(doc_->GetEnsembleLibrary(), 11) == 1; });
  EXPECT_EQ(doc_->m_bError, 0);
  EXPECT_TRUE(boxes_.Texts().empty());
  peer_.Command("close");
  EXPECT_EQ(peer_.Line(), "window closed");  // and nothing else came
}

}  // namespace
}  // namespace vyd::figencoding::testing
