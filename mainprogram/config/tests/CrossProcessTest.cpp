// The document against stand-ins of the control-file core and of Nelo in processes of their
// own: the start of both channels, envelopes across processes, a flush while the core's
// window is gone, a name from the core that must not become a path, and the exchange files
// with Nelo, with Nelo started by the document itself.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "common/Files.h"
#include "mainprogram/config/tests/ChannelTestHost.h"
#include "platform/ScriptedMessageService.h"
#include "platform/testing/HelperProcess.h"

namespace vyd::mainprogram::testing {
namespace {

namespace fs = std::filesystem;
using vyd::testing::HelperProcess;
using vyd::testing::HelperProgram;

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// Keeps the test thread's windows served until the condition holds (at most 20 s).
bool PumpUntil(const std::function<bool()>& done) {
  platform::WaitOptions options;
  options.recheckMs = 20;
  platform::WaitPumping(done, 20000, options);
  return done();
}

// The next line of the helper while the test thread keeps serving its windows.
std::string LineServing(HelperProcess& helper) {
  std::string line;
  std::atomic<bool> got{false};
  std::thread t([&] {
    line = helper.Line();
    got = true;
  });
  PumpUntil([&] { return got.load(); });
  t.join();
  return line;
}

class WithHost : public ::testing::Test {
 protected:
  void SetUp() override { host = std::make_unique<ChannelHost>(nullptr, true, &dialogs); }
  void TearDown() override { host.reset(); }
  ChannelDoc& Doc() { return *host->doc; }
  FakeDialogs dialogs;
  std::unique_ptr<ChannelHost> host;
};

TEST_F(WithHost, TheCoreIsStartedWhenItsWindowIsMissingAndBothChannelsConnect) {
  ASSERT_FALSE(platform::FindWindow(kCommandHandlerTitle));
  Doc().m_strVydPath = HelperProgram("mavrok_core_peer");
  ASSERT_TRUE(Doc().StartCommandHandler(5));
  EXPECT_EQ(dialogs.splash, (std::vector<std::string>{"10 loading Vydora", "36 Connected with Command Handler",
                                                      "38 Connected with Transport Layer", "40 Vydora initialized"}));
  EXPECT_TRUE(Doc().m_cmdLink.IsPeerOpen());
  EXPECT_TRUE(Doc().m_tlLink.IsPeerOpen());
  EXPECT_TRUE(Doc().m_cmdLink.IsTraceOn());
  platform::PostMessage(platform::FindWindow(kCommandHandlerTitle), platform::WM_CLOSE);
  EXPECT_TRUE(PumpUntil([] { return !platform::FindWindow(kCommandHandlerTitle); }));
}

class WithCore : public WithHost {
 protected:
  void SetUp() override {
    WithHost::SetUp();
    ASSERT_EQ(core.Line(), "ready");
    core.Command("window");
    ASSERT_EQ(core.Line(), "window created");
    Doc().m_nEpId = 0x1A2B;
    Doc().m_nSppId = 0x10;
    ASSERT_TRUE(Doc().StartCommandHandler(5));
    EXPECT_EQ(core.Line(), "connect 4004");
    EXPECT_EQ(core.Line(), "connect 4009");
  }
  HelperProcess core{HelperProgram("mavrok_core_peer"), {"scripted"}};
};

TEST_F(WithCore, EnvelopesBothWaysAcrossProcesses) {
  Doc().SendConnect(false);
  EXPECT_EQ(core.Line(), "read 11");
  EXPECT_EQ(core.Line(), "envelope [COMMAND]\\nCURRENT\\nCONNECT\\n\\n[DATA]\\nEP:1a2b\\nSP:0010\\nCL:0080\\n\\n[END]");

  core.Command("send " + Escape("[COMMAND]\nCURRENT\nCONNECT\n[DATA]\nOK\n[END]"));
  EXPECT_EQ(core.Line(), "sent 1");
  EXPECT_TRUE(PumpUntil([&] { return Doc().IsCommandHandlerConnected(); }));

  // a profile name that would leave the station folder changes nothing on disk
  fs::create_directories(ProgramFolder() + "SPP_A");
  core.Command("send " + Escape("[COMMAND]\nCURRENT\nSPPCHANGE\n[SPP]\nSPP_A\n[DATA]\n../x\n[END]"));
  EXPECT_EQ(core.Line(), "sent 1");
  host->views.calls.clear();
  EXPECT_TRUE(PumpUntil([&] { return !host->views.calls.empty(); }));
  EXPECT_TRUE(fs::is_directory(ProgramFolder() + "SPP_A"));
  EXPECT_FALSE(fs::exists(ProgramFolder() + "../x"));
  EXPECT_FALSE(fs::exists(ProgramFolder() + "x"));

  // the transport-layer channel
  Doc().m_tlLink.Queue("\n000001000002001 0XXXhello1234\r", false);
  EXPECT_TRUE(Doc().m_tlLink.Flush(true));
  EXPECT_EQ(core.Line(), "tl \\n000001000002001 0XXXhello1234\\r");
}

TEST_F(WithCore, AFlushWhileTheCoresWindowIsGoneGoesOutOnceLater) {
  core.Command("close");
  ASSERT_EQ(core.Line(), "window closed");
  Doc().SendStiMessage("ONE");
  EXPECT_EQ(Doc().m_cmdLink.GetBuffer().substr(0, 11), "[COMMAND]\n\n");
  core.Command("window");
  ASSERT_EQ(core.Line(), "window created");
  Doc().SendStiMessage("TWO");
  EXPECT_EQ(core.Line(), "read 18");
  EXPECT_EQ(core.Line(), "envelope [COMMAND]\\nCURRENT\\nSTIMESSAGE\\n\\n[DATA]\\nONE\\n\\n[END]");
  EXPECT_EQ(core.Line(), "envelope [COMMAND]\\nCURRENT\\nSTIMESSAGE\\n\\n[DATA]\\nTWO\\n\\n[END]");
  Doc().SendStiMessage("THREE");
  EXPECT_EQ(core.Line(), "read 9");
  EXPECT_EQ(core.Line(), "envelope [COMMAND]\\nCURRENT\\nSTIMESSAGE\\n\\n[DATA]\\nTHREE\\n\\n[END]");
}

// ---- Nelo

// A service label line as the configuration editor writes it, with the FIG file's name or
// display text at its end.
std::string LabelLine(const std::string& last) {
  return "00001234 " + std::string(32, '2') + " C0DE S P " + last;
}

CConfiguration WithLabels() {
  CConfiguration c;
  c.SetName("Morning");
  c.SetProfileName("SPP_A");
  CStreamData s;
  s.SetName("Radio1");
  s.SetId(1);
  c.GetStreamList().push_back(s);
  c.GetMCIData().GetTextRef() = "CONFDEF DEF Morning 1 0 0 0 0;\nCONFDEF END;\n";
  for (const std::string& line : {LabelLine("LABELS"), LabelLine("Radio 2")}) {
    CLabelData l;
    l.SetText(line);
    c.GetLabelList().push_back(l);
  }
  CFIGFileData f;
  f.SetName("LABELS");
  c.GetFigFileList().push_back(f);
  return c;
}

class WithNelo : public WithHost {
 protected:
  void SetUp() override {
    WithHost::SetUp();
    ASSERT_EQ(nelo.Line(), "ready");
    nelo.Command("window");
    ASSERT_EQ(nelo.Line(), "window created");
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgShown = WithLabels();
    Doc().m_cfgWork = WithLabels();
    Doc().m_nViewTab = kConfigWork;
  }
  HelperProcess nelo{HelperProgram("mavrok_nelo_peer"), {"scripted"}};
};

TEST_F(WithNelo, AGenerateHandsTheFigFileOverAndTheExportComesBack) {
  Doc().CreateFigFile(true, "NEWFIG", false, nullptr);
  EXPECT_TRUE(Doc().m_bNeloBusy);
  const std::string import = LineServing(nelo);
  EXPECT_EQ(import,
            "import " + Escape("[Header]\r\nMode=FIGFILE_GENERATE\r\nFIGFILE=NEWFIG\r\nType=NOCOND\r\nCharset=0\r\nERROR=N\r\n"
                               "\r\n[SPP]\r\nSPP_A\r\n\r\n[MCI]\r\nCONFDEF DEF Morning 1 0 0 0 0;\r\nCONFDEF END;\r\n\r\n"
                               "[LABEL]\r\n"
                               + LabelLine("LABELS") + "\r\n" + LabelLine("Radio NEWFIG") +
                               "\r\n\r\n[FIGFILE]\r\n\r\n"));

  // while Nelo works on it, another hand-over writes nothing
  fs::remove(ProgramFolder() + "neloimport.fst");
  Doc().CreateFigFile(true, "OTHER", false, nullptr);
  EXPECT_FALSE(fs::exists(ProgramFolder() + "neloimport.fst"));

  nelo.Command("export " + Escape("; Nelo\r\n[Header]\r\nMode=FIGFILE_CODING\r\nFIGFILE=NEWFIG\r\nType=NOCOND\r\n"
                                  "FIG_BPS=24\r\nMCI_BPS=100\r\n\r\n[LABEL]\r\nL1 NEWFIG\r\n\r\n[FIGFILE]\r\n"
                                  "FIGFILE DEF NEWFIG 1;\r\n"));
  EXPECT_TRUE(PumpUntil([&] { return !Doc().m_bNeloBusy; }));
  EXPECT_EQ(nelo.Line(), "exported 1");
  const CFIGFileData* f = Doc().m_cfgShown.FindFigFile("NEWFIG");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetFigBps(), 24);
  EXPECT_EQ(f->GetFigText(), "FIGFILE DEF NEWFIG 1;\r\n") << "the text without the block's head";
  EXPECT_EQ(Doc().m_cfgShown.GetMCIData().GetMciBps(), 100);
  ASSERT_EQ(Doc().m_cfgShown.GetLabelList().size(), 1u);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_EQ(Doc().m_cfgWork.GetFigFileList().size(), 2u) << "stored into WORK";

  // the operator cancels in Nelo
  Doc().CreateFigFile(true, "LABELS", false, nullptr);
  EXPECT_EQ(LineServing(nelo).substr(0, 40), "import [Header]\\r\\nMode=FIGFILE_GENERATE");
  nelo.Command("cancel");
  EXPECT_TRUE(PumpUntil([&] { return !Doc().m_bNeloBusy; }));
  EXPECT_EQ(nelo.Line(), "cancelled 1");

  // a FIG file name that is no file name is not taken over
  Doc().CreateFigFile(true, "LABELS", false, nullptr);
  LineServing(nelo);
  nelo.Command("export " + Escape("[Header]\r\nMode=FIGFILE_CODING\r\nFIGFILE=../x\r\n[FIGFILE]\r\nFIGFILE DEF x 1;\r\n"));
  EXPECT_TRUE(PumpUntil([&] { return !Doc().m_bNeloBusy; }));
  EXPECT_EQ(nelo.Line(), "exported 1");
  EXPECT_EQ(Doc().m_cfgShown.GetFigFileList().size(), 2u);
}

// While the document waits for Nelo's window, the other threads of the program reach the
// document: the receive thread needs its lock for every message of the core. Here a thread
// that takes the lock only then opens the window Nelo would open; the hand-over goes out as
// soon as the window is there.
TEST_F(WithHost, WaitingForNelosWindowLeavesTheDocumentToTheOtherThreads) {
  ASSERT_FALSE(platform::FindWindow("Nelo"));
  Doc().m_strNeloPath = "/bin/true";  // a program that never opens Nelo's window
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgShown = WithLabels();
  }
  Doc().m_nViewTab = kConfigWork;
  fs::remove(ProgramFolder() + "neloimport.fst");
  std::atomic<bool> handedOver{false}, lockedBeforeTheHandOver{false};
  std::thread other;
  // the first message served inside the wait starts the other thread
  platform::Window trigger;
  ASSERT_TRUE(trigger.Create());
  trigger.OnMessage(platform::WM_USER + 1, [&](const platform::Message&) -> platform::LRESULT {
    other = std::thread([&] {
      platform::Window nelo;
      {
        std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
        lockedBeforeTheHandOver = !handedOver.load();
        EXPECT_TRUE(nelo.Create("Nelo"));
      }
      while (!handedOver) std::this_thread::yield();
      nelo.Destroy();
    });
    return 0;
  });
  ASSERT_TRUE(platform::PostMessage(trigger.Handle(), platform::WM_USER + 1));
  Doc().CreateFigFile(true, "NEWFIG", false, nullptr);
  handedOver = true;
  ASSERT_TRUE(other.joinable());
  other.join();
  EXPECT_TRUE(lockedBeforeTheHandOver) << "the other thread waited for the document until the wait had ended";
  EXPECT_TRUE(fs::exists(ProgramFolder() + "neloimport.fst"));
  EXPECT_TRUE(Doc().m_bNeloBusy);
  Doc().m_bNeloBusy = false;
}

TEST_F(WithHost, GeneratingStartsNeloWaitsForItsWindowAndGeneratesEachFigFileOnce) {
  ASSERT_FALSE(platform::FindWindow("Nelo"));
  Doc().m_strNeloPath = HelperProgram("mavrok_nelo_peer");
  CConfiguration cfg = WithLabels();
  cfg.GetFigFileList().clear();
  cfg.GetLabelList().clear();
  for (const char* name : {"LABELS", "PTY", "LABELS", "LABELS"}) {
    CLabelData l;
    l.SetText(LabelLine(name));
    cfg.GetLabelList().push_back(l);
  }
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgShown = cfg;
  }
  Doc().m_nViewTab = kConfigWork;
  Doc().GenerateFigFileWithEncoder(cfg, nullptr);
  const CFIGFileList& files = Doc().m_cfgShown.GetFigFileList();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].GetName(), "LABELS");
  EXPECT_EQ(files[1].GetName(), "PTY");
  EXPECT_EQ(files[1].GetFigBps(), 16);
  EXPECT_EQ(dialogs.waitBoxes, (std::vector<std::string>{"open 8 30 seconds", "close 8"}));
  platform::PostMessage(platform::FindWindow("Nelo"), platform::WM_CLOSE);
  EXPECT_TRUE(PumpUntil([] { return !platform::FindWindow("Nelo"); }));
}

}  // namespace
}  // namespace vyd::mainprogram::testing
