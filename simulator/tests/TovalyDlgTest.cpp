// The simulator's dialog in this process, with a stand-in for the core's end on the same
// thread: start and connection, the STI-C exchange through the real transport and
// mailslots, the reconfiguration, "Backchannel is OK", Disconnect, "Send VYDMsg", the
// file choosers, the buttons and WM_CLOSE; a picture of the dialog with filled trees
// (tovaly_dialog.png in the build folder). Local time comes from a clock of the test
// (TZ=UTC); the dialog's timers are its window's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/ScriptedMessageService.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/DialogDriver.h"
#include "platform/winmsg/MessageLoop.h"
#include "simulator/TovalyDlg.h"
#include "simulator/tests/StandInCore.h"
#include "simulator/tests/TovalyFixture.h"

namespace vyd::simulator {
namespace {

namespace fs = std::filesystem;
namespace driver = platform::driver;
using testing::StandInCore;
using testing::operator+;
using Steps = std::vector<std::string>;

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "tovaly_dialog_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
    platform::QtMessagePump::Install();
    platform::EnterStationFolder();  // as the program does: relative names are the station's
  }

  void Start(const std::string& settings = "[Command Handler]\r\nRepeats=15\r\n") {
    settingsFile = platform::StationFolder() / "Tovaly.ini";
    std::ofstream(settingsFile, std::ios::binary) << settings;
    ASSERT_TRUE(core.Create());
    CTovalyDlg::Options options;
    options.settings = TovalySettingsFile();
    options.clock = &clock;
    dialog = std::make_unique<CTovalyDlg>(options);
    dialog->Create();
  }
  // Brings the transport up: the stand-in opens, both ends run on their timers.
  void Establish() {
    core.OpenTransport();
    stepTimer = platform::SetThreadTimer(0, 10, [this](platform::UINT_PTR) { core.Step(); });
    ASSERT_TRUE(Until([&] { return core.State() == sti::ESTABLISHED; }));
  }
  void TearDown() override {
    if (stepTimer) platform::KillThreadTimer(stepTimer);
  }
  bool Until(const std::function<bool()>& done, uint32_t ms = 10000) {
    return platform::WaitPumping(done, ms, {.recheckMs = 10}) == platform::WaitOutcome::Done;
  }
  // Sends the messages to the simulator and collects what comes back until `count`
  // messages have arrived.
  Steps Exchange(const Steps& messages, size_t count) {
    for (const std::string& m : messages) EXPECT_TRUE(core.Send(m)) << m;
    Steps got;
    Until([&] {
      for (std::string& m : core.TakeReceived()) got.push_back(std::move(m));
      return got.size() >= count;
    });
    return got;
  }
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    auto* list = platform::FindControlAs<QListWidget>(dialog.get(), IDC_LOG);
    for (int i = 0; list && i < list->count(); ++i) lines.push_back(FromQString(list->item(i)->text()));
    return lines;
  }
  // "A*(4)" per root item: bold marked, the number of messages below it.
  std::string TreeText(int id) {
    auto* tree = platform::FindControlAs<QTreeWidget>(dialog.get(), id);
    std::string s;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = tree->topLevelItem(i);
      s += (s.empty() ? "" : ",") + FromQString(item->text(0)) + (item->font(0).bold() ? "*" : "") + "(" +
           std::to_string(item->childCount()) + ")";
    }
    return s;
  }
  bool Enabled(int id) { return dialog->GetDlgItem(id)->isEnabled(); }

  platform::ManualClock clock{0, testing::kNoonMs};
  platform::ScriptedMessageService boxes;
  fs::path settingsFile;
  StandInCore core;
  std::unique_ptr<CTovalyDlg> dialog;
  platform::UINT_PTR stepTimer = 0;
};

TEST_F(DialogTest, StartsConnectedWithItsSettings) {
  Start();
  EXPECT_EQ(FromQString(dialog->windowTitle()), "RO Rovedoriz");
  EXPECT_TRUE(platform::FindWindow("RO Rovedoriz"));
  EXPECT_TRUE(dialog->IsConnected());
  EXPECT_EQ(core.Commands(), std::vector<unsigned>{4444});
  EXPECT_FALSE(Enabled(IDC_CONNECT));
  EXPECT_TRUE(Enabled(IDC_DISCONNECT));
  EXPECT_TRUE(Enabled(IDC_SEND_VYDMSG));
  // Repeats=15 runs the transport with 2; the rest are the defaults
  EXPECT_EQ(dialog->Repeats(), 2);
  EXPECT_EQ(dialog->Socket().repeatCount, 2);
  EXPECT_EQ(dialog->Socket().localPort, 256);
  EXPECT_EQ(dialog->Socket().foreignPort, 257);
  EXPECT_EQ(dialog->Socket().timeOutCount, 5);
  EXPECT_EQ(dialog->Socket().mode, 'B');
  EXPECT_EQ(driver::Text(dialog.get(), IDC_MCI_STORES), "4");
  EXPECT_EQ(driver::Text(dialog.get(), IDC_FIGFILE_STORES), "8");
  EXPECT_EQ(driver::Text(dialog.get(), IDC_RECONFIGURATION), "no reconfiguration");
  for (int id : {IDC_AUTO_COUNTER, IDC_AUTO_RESOURC, IDC_AUTO_FIGNAME, IDC_AUTO_CONNAME, IDC_AUTO_FIGFILE,
                 IDC_AUTO_CONFDEF, IDC_AUTO_FIGINF, IDC_AUTO_CONINF, IDC_AUTO_RCONFIG, IDC_BACKCHANNEL})
    EXPECT_TRUE(platform::FindControlAs<QCheckBox>(dialog.get(), id)->isChecked()) << id;
  EXPECT_TRUE(boxes.Shown().empty());
}

// The timers run while they have work: connected and idle they are stopped, the core's
// frames start them, and they stop again once everything has gone and is acknowledged.
TEST_F(DialogTest, TheTimersRunOnlyWhileTheyHaveWork) {
  Start();
  const auto stopped = [&] {
    return !dialog->TimerRunning(kTovalyReceiveTimer) && !dialog->TimerRunning(kTovalySendTimer) &&
           !dialog->TimerRunning(kTovalyAckTimeoutTimer);
  };
  EXPECT_TRUE(dialog->IsConnected());
  EXPECT_TRUE(stopped());
  Establish();
  ASSERT_TRUE(Until(stopped));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Exchange({"CONNAME INF;"}, 2), (Steps{"CONNAME DEF 00;", "CONNAME END;"})) << round;
    ASSERT_TRUE(Until(stopped)) << round;
  }
}

TEST_F(DialogTest, WithoutTheCoreTheTimersStayStopped) {
  settingsFile = platform::StationFolder() / "Tovaly.ini";
  CTovalyDlg::Options options;
  options.settings = settingsFile;
  options.clock = &clock;
  options.pause = [this](uint32_t ms) { clock.Advance(ms); };
  dialog = std::make_unique<CTovalyDlg>(options);
  dialog->Create();
  EXPECT_FALSE(dialog->IsConnected());
  EXPECT_TRUE(Enabled(IDC_CONNECT));
  EXPECT_FALSE(Enabled(IDC_DISCONNECT));
  EXPECT_FALSE(Enabled(IDC_SEND_VYDMSG));
  // Connect again once the core is there
  ASSERT_TRUE(core.Create());
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_CONNECT));
  EXPECT_TRUE(dialog->IsConnected());
  EXPECT_FALSE(Enabled(IDC_CONNECT));
}

TEST_F(DialogTest, AnswersTheCoreAndReconfigures) {
  Start();
  Establish();
  const Steps conf = testing::ConfA();
  const Steps fig = testing::Fig("F1");
  EXPECT_EQ(Exchange(conf + fig + Steps{"CONNAME INF;"}, 3),
            (Steps{"CONNAME DEF 01;", "CONNAME REC A               ;", "CONNAME END;"}));
  EXPECT_EQ(TreeText(IDC_MCI_TREE), "A(4)");
  EXPECT_EQ(TreeText(IDC_FIGFILE_TREE), "F1(3)");
  const std::vector<std::string> log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "-> CONFDEF DEF A 1 0 0 0 1;"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "<- CONNAME END;"), log.end());

  // two seconds ahead on the test's clock: the dialog's timer 106 runs a second before,
  // after 1000 ms
  EXPECT_EQ(Exchange({"RCONFIG REQ A 12:00:02 00:000;"}, 1), Steps{"RCONFIG DEF A 12:00:02 00:000;"});
  EXPECT_EQ(dialog->Answers().NextName(), "A");
  ASSERT_TRUE(Until([&] { return dialog->Answers().CurrentName() == "A"; }));
  EXPECT_EQ(TreeText(IDC_MCI_TREE), "A*(4)");
  EXPECT_EQ(TreeText(IDC_FIGFILE_TREE), "F1*(3)");
  EXPECT_EQ(driver::Text(dialog.get(), IDC_RECONFIGURATION), "no reconfiguration");
  EXPECT_EQ(Exchange({"CONFDEF INF CURRENT;"}, 4), conf);

  // the picture, with the trees open
  for (int id : {IDC_MCI_TREE, IDC_FIGFILE_TREE}) platform::FindControlAs<QTreeWidget>(dialog.get(), id)->expandAll();
  const char* build = std::getenv("VYD_BUILD_DIR");
  ASSERT_TRUE(build);
  EXPECT_TRUE(dialog->grab().save(QString::fromStdString((fs::path(build) / "tovaly_dialog.png").string()), "PNG"));

  // the buttons
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_UNSET_CURRENT));
  EXPECT_EQ(TreeText(IDC_MCI_TREE), "A(4)");
  EXPECT_EQ(TreeText(IDC_FIGFILE_TREE), "F1(3)");
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_CLEAR_FIGFILES));
  EXPECT_EQ(TreeText(IDC_FIGFILE_TREE), "");
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_CLEAR_MCIS));
  EXPECT_EQ(TreeText(IDC_MCI_TREE), "");
  EXPECT_TRUE(dialog->Answers().Mcis().empty());
}

TEST_F(DialogTest, AnAutomaticBoxTurnsItsAnswersOff) {
  Start();
  Establish();
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_AUTO_COUNTER));
  EXPECT_FALSE(dialog->Answers().Automatic().counter);
  EXPECT_TRUE(dialog->Answers().Automatic().conname);
  // COUNTER INF goes unanswered; the CONNAME INF behind it is answered
  EXPECT_EQ(Exchange({"COUNTER INF;", "CONNAME INF;"}, 2), (Steps{"CONNAME DEF 00;", "CONNAME END;"}));
}

TEST_F(DialogTest, WithoutTheBackchannelEverythingIsDropped) {
  Start();
  Establish();
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_BACKCHANNEL));
  platform::KillThreadTimer(stepTimer);
  stepTimer = 0;
  // Frames of the handshake may still be on their way (the stand-in's last frame in the
  // simulator's mailslot, the simulator's last one in the stand-in's): they are let
  // arrive first, so that what is counted below is only what comes from here on.
  ASSERT_TRUE(Until([&] {
    dialog->Link().Read();
    return dialog->Link().Queued() == 0 && core.Waiting() == 0;
  }));
  // the core's frame of a COUNTER INF arrives now, read by the link as on 4447; from here
  // the test runs the dialog's timers itself
  ASSERT_TRUE(core.Send("COUNTER INF;"));
  std::string frames;
  size_t records = 0;
  for (std::string f; !(f = core.NextFrame()).empty(); ++records) frames += f + "\n\n";
  ASSERT_NE(frames.find("COUNTER INF;"), std::string::npos);
  ASSERT_TRUE(core.Write(frames + std::string(1, '\0')));
  dialog->Link().Read();
  ASSERT_EQ(dialog->Link().Queued(), records);
  const size_t messagesBefore = core.Messages().size();
  const int fifoBefore = dialog->Socket().recvWrite;
  dialog->AnswerStiMessage("CONNAME INF;");  // an answer waiting to go
  const size_t outgoing = dialog->Outgoing().size();
  for (size_t tick = 0; tick < records + 3; ++tick) {
    dialog->OnTimer(kTovalyReceiveTimer);
    dialog->OnTimer(kTovalySendTimer);
  }
  EXPECT_EQ(dialog->Link().Queued(), 0u);             // the records were taken
  EXPECT_EQ(dialog->Socket().recvWrite, fifoBefore);  // and dropped before the transport
  EXPECT_EQ(dialog->Outgoing().size(), outgoing);     // nothing was queued in it
  EXPECT_EQ(core.Waiting(), 0u);                      // and no frame was written
  EXPECT_EQ(core.Messages().size(), messagesBefore);
  const std::vector<std::string> log = Log();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("<- ", 0) == 0; }), 0);

  // checked again: the answer waiting goes out, the COUNTER INF that was dropped is
  // sent again by the core's transport and answered
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_BACKCHANNEL));
  stepTimer = platform::SetThreadTimer(0, 10, [this](platform::UINT_PTR) { core.Step(); });
  const Steps got = Exchange({}, 3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "CONNAME DEF 00;");
  EXPECT_EQ(got[1], "CONNAME END;");
  EXPECT_EQ(got[2].rfind("COUNTER DEF 00:000 12:00:00:000 19:249;", 0), 0u);
}

TEST_F(DialogTest, DisconnectStopsTheTimersAndClosesBothMailslots) {
  Start();
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_DISCONNECT));
  EXPECT_FALSE(dialog->IsConnected());
  EXPECT_FALSE(dialog->Link().IsOwnOpen());
  EXPECT_FALSE(dialog->Link().IsPeerOpen());
  EXPECT_TRUE(Enabled(IDC_CONNECT));
  EXPECT_FALSE(Enabled(IDC_DISCONNECT));
  EXPECT_FALSE(Enabled(IDC_SEND_VYDMSG));
  EXPECT_FALSE(core.Write("lost\n\n"));  // what the core sends afterwards is lost
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_CONNECT));
  EXPECT_EQ(core.Commands(), (std::vector<unsigned>{4444, 4444}));
  EXPECT_TRUE(dialog->IsConnected());
}

TEST_F(DialogTest, SendVydMsgSendsTheLinesOfTheInputFile) {
  Start();
  const fs::path input = platform::StationFolder() / "ep.txt";
  std::ofstream(input, std::ios::binary) << "CONNAME INF;\r\n" << std::string(1100, 'Q') << "\r\nCOUNTER INF;\r\n";
  ASSERT_TRUE(driver::Type(dialog.get(), IDC_INPUT_FILE, "  ep.txt "));
  dialog->AnswerStiMessage("FIGNAME INF;");  // two answers in the list already
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_SEND_VYDMSG));
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(dialog->Outgoing(), (std::deque<std::string>{"FIGNAME DEF 00;", "FIGNAME END;", "CONNAME INF;",
                                                          std::string(500, 'Q'), std::string(500, 'Q'),
                                                          std::string(100, 'Q'), "COUNTER INF;"}));
  // the pieces too long for a transport message are dropped; the rest goes one per tick
  Establish();
  Steps got = Exchange({}, 3);
  EXPECT_EQ(got, (Steps{"FIGNAME DEF 00;", "FIGNAME END;", "CONNAME INF;"}));
  got = Exchange({}, 1);
  EXPECT_EQ(got, Steps{std::string(100, 'Q') + "COUNTER INF;"});
  const std::vector<std::string> log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "<- COUNTER INF;"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "<- " + std::string(500, 'Q')), log.end());

  // a file that cannot be opened sends nothing
  ASSERT_TRUE(driver::Type(dialog.get(), IDC_INPUT_FILE, "missing.txt"));
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_SEND_VYDMSG));
  EXPECT_TRUE(dialog->Outgoing().empty());
}

// Headless, the log's lines are also in the output file, each with its local time.
TEST_F(DialogTest, TheLogGoesToTheOutputFileWithItsTimes) {
  Start("[Command Handler]\r\nOutputFile=output/tovaly-log.txt\r\n");
  EXPECT_EQ(driver::Text(dialog.get(), IDC_OUTPUT_FILE), "output/tovaly-log.txt");
  const fs::path out = platform::StationFolder() / "output" / "tovaly-log.txt";
  fs::create_directories(out.parent_path());
  fs::remove(out);
  Establish();
  EXPECT_EQ(Exchange({"CONNAME INF;"}, 2), (Steps{"CONNAME DEF 00;", "CONNAME END;"}));
  ASSERT_TRUE(Until([&] { return Log().size() >= 3; }));
  std::ifstream in(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "12:00:00.000 -> CONNAME INF;\r\n12:00:00.000 <- CONNAME DEF 00;\r\n"
                  "12:00:00.000 <- CONNAME END;\r\n");
  // another file chosen: what follows goes there
  const fs::path other = platform::StationFolder() / "output" / "other.txt";
  fs::remove(other);
  QTimer::singleShot(0, [&] {
    auto* fileDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(fileDialog);
    fileDialog->selectFile(QString::fromStdString(other.string()));
    static_cast<QDialog*>(fileDialog)->accept();
  });
  ASSERT_TRUE(driver::Click(dialog.get(), IDC_OUTPUT_OPEN));
  EXPECT_EQ(Exchange({"FIGNAME INF;"}, 2), (Steps{"FIGNAME DEF 00;", "FIGNAME END;"}));
  ASSERT_TRUE(Until([&] { return Log().size() >= 6; }));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(fs::file_size(out), text.size());
}

TEST_F(DialogTest, TheFileChoosers) {
  Start();
  const fs::path chosen = platform::StationFolder() / "chosen.txt";
  std::ofstream(chosen) << "x\n";
  struct Chooser {
    int button, edit;
    const char* filter;
  } choosers[] = {{IDC_INPUT_OPEN, IDC_INPUT_FILE, "EP-File (*.txt)"},
                  {IDC_OUTPUT_OPEN, IDC_OUTPUT_FILE, "Log-File (*.txt)"}};
  for (const Chooser& c : choosers) {
    SCOPED_TRACE(c.filter);
    QString title;
    QStringList filters;
    QString suffix;
    QTimer::singleShot(0, [&] {
      auto* fileDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(fileDialog);
      title = fileDialog->windowTitle();
      filters = fileDialog->nameFilters();
      suffix = fileDialog->defaultSuffix();
      fileDialog->selectFile(QString::fromStdString(chosen.string()));
      static_cast<QDialog*>(fileDialog)->accept();
    });
    ASSERT_TRUE(driver::Click(dialog.get(), c.button));
    EXPECT_EQ(title, "Browse for a File");
    EXPECT_EQ(filters, (QStringList{c.filter, "All Files (*)"}));
    EXPECT_EQ(suffix, "txt");
    EXPECT_EQ(driver::Text(dialog.get(), c.edit), chosen.string());
  }
}

TEST_F(DialogTest, WmCloseEndsTheDialog) {
  Start();
  ASSERT_TRUE(platform::PostMessage(platform::FindWindow("RO Rovedoriz"), platform::WM_CLOSE));
  ASSERT_TRUE(Until([&] { return !dialog->IsRunning(); }));
  EXPECT_EQ(dialog->Result(), platform::IDCANCEL);
}

}  // namespace
}  // namespace vyd::simulator
