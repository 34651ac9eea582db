// The device link status: link lost, link up, no connection with the lost-link box and its
// choices, the device initialisation and the connection to the ensemble provider.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <set>

#include "platform/ScriptedMessageService.h"

#include "common/Format.h"
#include "mainprogram/config/tests/ChannelTestHost.h"

namespace vyd::mainprogram::testing {
namespace {

// Stands in for the device link: calls are logged as text in the order they arrive, ports can be
// declared busy, and onSend lets a test answer a command while it is still being sent. Calls that
// do not matter to these tests only return a fixed value.
class CountingDevice final : public IDeviceLink {
 public:
  int InitPort(int* port1, int* port2, int baud, char parity, uint32_t id) override {
    // Logged before the busy check, so the entry keeps the requested port numbers and not the
    // zeroed ones.
    calls.push_back(Format("InitPort %d %d %d %c %u", *port1, *port2, baud, parity, id));
    if (busyPorts.count(*port1)) *port1 = 0;
    if (busyPorts.count(*port2)) *port2 = 0;
    // A port that stays 0 counts as not opened. A second port of 0 is accepted unless 0 itself is
    // listed as busy: with {3} busy, ports 3 and 0 give 0, ports 4 and 0 give 1.
    return *port1 != 0 && (*port2 != 0 || !busyPorts.count(0)) ? 1 : 0;
  }
  std::set<int> busyPorts;
  int DeinitPort() override { return 1; }
  int SendCommand(unsigned code, const void* data) override {
    // Only a parameter request with data shows its first byte, as in "2(28)"; other commands log
    // the bare code whatever data they carry, so tests can compare by number.
    calls.push_back(data && code == SM_GET_PARAMETER ? Format("%u(%d)", code, *static_cast<const uint8_t*>(data))
                                                     : Format("%u", code));
    // Runs after the entry is written and before the send returns, so commands that the hook
    // provokes are logged behind the one that caused them.
    if (onSend) onSend(code);
    return 1;
  }
  std::function<void(unsigned code)> onSend;
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override {
    calls.push_back("reset");
    return 1;
  }
  int SetOfflineMode(bool on) override {
    calls.push_back(Format("offline %d", on ? 1 : 0));
    return 1;
  }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }
  std::vector<std::string> calls;
};

class LinkStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ChannelHost>(nullptr, true, &dialogs);
    Doc().m_context.deviceLink = &device;
  }
  ChannelDoc& Doc() { return *host->doc; }
  // Hands the notification straight to the document with a zeroed buffer, without the message
  // loop; its effects are there when the call returns, unless the document itself waits.
  void Code(unsigned code) { Doc().DispatchDeviceMessage(code, zeros); }
  uint8_t zeros[kDeviceBufferSize] = {};
  FakeDialogs dialogs;
  CountingDevice device;
  // Declared last, so it is destroyed first, while the device and the dialogs that the document
  // points to still exist.
  std::unique_ptr<ChannelHost> host;
};

TEST_F(LinkStatus, WithTheInitialConfigurationSwitchNoBoxAndNoInitialisation) {
  Doc().m_bInitialConfigSwitch = true;
  Code(SM_NO_CONNECTION);
  // The switch leaves just the reset of the library's first-no-connection state; the link-up then
  // marks the device as initialised without running the initialisation.
  EXPECT_EQ(device.calls, (std::vector<std::string>{"reset"}));
  EXPECT_TRUE(dialogs.buttonBoxes.empty());
  Code(SM_CONNECTION_OK);
  EXPECT_TRUE(Doc().finishes.empty());
  EXPECT_TRUE(Doc().m_bDeviceInitialised);
}

TEST_F(LinkStatus, TheDeviceComesBackWhileTheBoxIsShown) {
  dialogs.onBox = [&] { Code(SM_CONNECTION_OK); };  // a notification while the box is modal
  Code(SM_NO_CONNECTION);
  EXPECT_EQ(dialogs.buttonBoxes.size(), 1u);
  EXPECT_EQ(dialogs.splash.back(), "100 Finishing initialization");
  EXPECT_EQ(Doc().finishes, (std::vector<std::pair<int, int>>{{1, 10}})) << "once";
  EXPECT_FALSE(Doc().m_bLostLinkBoxOpen);
  EXPECT_EQ(dialogs.panes[4], "connected      ");
}

// A redundant pair: the standby's link-up comes first and the initialisation's requests
// miss the active device, whose link-up comes while the initialisation waits; it is asked
// again without a second wait, and its settings reply ends the one wait.
TEST_F(LinkStatus, ALinkUpDuringTheInitialisationAsksAgainWithoutASecondWait) {
  // Lets the real initialisation run and send its requests; the finishes list is still filled,
  // which the count of waits below relies on.
  Doc().recordFinishes = false;
  Doc().m_bTwoDevices = true;
  int settingsRequests = 0;
  device.onSend = [&](unsigned code) {
    // Counts settings requests alone. The first one brings the second link-up, that leads to
    // request two, and request two gets the reply, so the count ends at 2.
    if (code != SM_GET_STATUS_161) return;
    if (++settingsRequests == 1) {
      Code(SM_CONNECTION_OK);  // the active device's link-up, handled inside the wait
    } else {
      Code(SM_GET_STATUS_161);  // the active device's settings reply
    }
  };
  const auto start = std::chrono::steady_clock::now();
  Code(SM_CONNECTION_OK);
  // The bound lies below the 10 seconds of the initialisation's wait, so a wait that ran to its
  // time-out would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(settingsRequests, 2);
  EXPECT_EQ(Doc().finishes.size(), 1u) << "one wait";
  EXPECT_TRUE(Doc().m_bDeviceInitialised);
  // a link-up after the initialisation asks nothing
  device.calls.clear();
  Code(SM_CONNECTION_OK);
  EXPECT_TRUE(device.calls.empty());
}

// The device pane follows the link notices, with one device (which sends no redundancy
// report) as with a pair.
TEST_F(LinkStatus, TheDeviceCountsAsConnectedFromLinkUpToLinkLost) {
  for (const bool two : {false, true}) {
    SCOPED_TRACE(two ? "two devices" : "one device");
    Doc().m_bTwoDevices = two;
    // Each pass has to start unconnected, as both share one document.
    Doc().m_bDeviceInitialised = false;
    EXPECT_FALSE(Doc().IsDeviceConnected());
    Code(SM_CONNECTION_OK);
    EXPECT_TRUE(Doc().IsDeviceConnected());
    EXPECT_EQ(dialogs.panes[4], "connected      ");
    Code(SM_CONNECTION_LOST);
    EXPECT_FALSE(Doc().IsDeviceConnected());
    EXPECT_EQ(dialogs.panes[4], "not connected");
  }
}

TEST_F(LinkStatus, TheChoicesOfTheLostLinkBox) {
  struct Case {
    int id;
    std::vector<std::string> device;
    std::vector<std::string> doc;
  };
  // Box button, then the commands the device gets, then the document's own link calls. Button 101
  // goes back to opening the port and sends nothing; 102, going offline, has its own test.
  const std::vector<Case> cases = {
      {100, {"reset", "162"}, {}},
      {101, {}, {"open device link 0"}},
      {103, {"reset", "162"}, {"change link speed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Both logs grow over the whole test, so they are emptied for each case to leave only what
    // this button caused.
    device.calls.clear();
    Doc().linkCalls.clear();
    dialogs.boxAnswers = {c.id};
    Code(SM_NO_CONNECTION);
    std::erase(device.calls, std::to_string(SM_SET_ALARM_OUTPUTS));  // alarm 85 drives the alarm outputs
    EXPECT_EQ(device.calls, c.device);
    EXPECT_EQ(Doc().linkCalls, c.doc);
    EXPECT_TRUE(Doc().m_alarms[0].IsAlarmActive(85));
  }
}

TEST_F(LinkStatus, OfflineWithTheDebugSwitch) {
  const std::filesystem::path empty = ProgramFolder() + "nobin";
  std::filesystem::create_directories(empty);
  ::setenv("VYD_BIN_DIR", empty.c_str(), 1);  // no simulator to start here
  SetDebugSwitch(true);
  Doc().m_bSyncTime = true;
  dialogs.boxAnswers = {102};
  Code(SM_NO_CONNECTION);
  // The switch is not part of the document and would outlive this test, so it is turned off before
  // the checks.
  SetDebugSwitch(false);
  ::unsetenv("VYD_BIN_DIR");
  EXPECT_TRUE(Doc().m_bOffline);
  EXPECT_FALSE(Doc().m_bSyncTime);
  EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "offline 1"), 0) << "-DBG keeps the library sending";
  EXPECT_EQ(Doc().linkCalls, (std::vector<std::string>{"connection loss"}));
}

TEST_F(LinkStatus, ALinkUpDuringALinkSpeedChangeOnlyMarksTheDevice) {
  Doc().m_bChangingLinkSpeed = true;
  // Raises alarm 85 and writes the pane first. The pane log is then cleared, so an empty log
  // proves that the link-up wrote nothing, and the alarm still being active proves that it was not
  // withdrawn.
  Code(SM_CONNECTION_LOST);
  dialogs.panes.clear();
  Code(SM_CONNECTION_OK);
  EXPECT_TRUE(Doc().m_bDeviceInitialised);
  EXPECT_TRUE(dialogs.panes.empty());
  EXPECT_TRUE(Doc().finishes.empty());
  EXPECT_TRUE(Doc().m_alarms[0].IsAlarmActive(85));
}

TEST_F(LinkStatus, TheInitialisationRequestsInTheirOrder) {
  Doc().recordFinishes = false;
  Doc().m_bAbortWait = 1;  // the wait ends at once
  Doc().FinishInitialization(0, 10);
  // The entries 2(1), 2(4), 2(28) and 2(8) are one command, the parameter request, with different
  // parameter numbers. Nothing answers 161 here, hence the closing splash text.
  EXPECT_EQ(device.calls, (std::vector<std::string>{"170", "28", "56", "2(1)", "2(4)", "2(28)", "2(8)", "88", "161",
                                                    "93", "29", "162"}));
  EXPECT_EQ(dialogs.splash.back(), "100 Finishing initialization") << "no STI settings reply";
}

TEST_F(LinkStatus, TheConnectionToTheEnsembleProviderCompletesTheStartUp) {
  CorePeer peer;
  ASSERT_TRUE(Doc().StartCommandHandler(5));
  // Plays the provider's side: the answer is written to the channel first, and only then are the
  // two commands posted that make the document receive and process it. Being posted, they are
  // handled in that order after this handler has returned.
  peer.window.OnCommand(kCmdProcessId, [&](const platform::Message&) -> platform::LRESULT {
    peer.records.clear();
    peer.pending.clear();
    std::string message;
    for (const char* l : {"[COMMAND]", "CURRENT", "CONNECT", "[DATA]", "OK", "[END]"}) message += std::string(l) + "\n\n";
    // The terminating zero is added as a character, because a string literal's own terminator
    // would not be copied into the message.
    peer.toMavrok->Write(message + '\0');
    platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, kCmdReceiveCommandHandler);
    platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, kCmdProcessCommandHandler);
    return 0;
  });
  // Makes the document really run the connection sequence instead of just noting the call.
  Doc().recordConnectionLoss = false;
  Doc().m_bUni = true;  // the counter comes from the device
  Doc().m_bProfileAccepted = false;
  EXPECT_EQ(Doc().HandleConnectionLoss(), 1);
  EXPECT_TRUE(Doc().IsCommandHandlerConnected());
  EXPECT_EQ(Doc().conformityChecks, (std::vector<std::string>{"1 <none> 0"}));
  EXPECT_EQ(dialogs.reconnects, (std::vector<uint32_t>{10000}));
  EXPECT_FALSE(Doc().m_bStartupPending);
  EXPECT_FALSE(Doc().m_bEpConnecting);
  EXPECT_NE(std::find(device.calls.begin(), device.calls.end(), "88"), device.calls.end());
  EXPECT_EQ(Doc().linkCalls.back(), "start ferrow");
  EXPECT_EQ(dialogs.waitBoxes, (std::vector<std::string>{"open 4 120 seconds", "close 4"}));
}

TEST_F(LinkStatus, ThePortDialogLoopUntilAPortOpens) {
  Doc().recordOpenDeviceLink = false;
  // Port 3 is refused and port 4 opens, so the loop has to go round exactly twice.
  device.busyPorts = {3};
  dialogs.comAnswers = {ComSettings{38400, 3, 0}, ComSettings{19200, 4, 0}};
  EXPECT_TRUE(Doc().OpenDeviceLink(true));
  ASSERT_EQ(dialogs.buttonBoxes.size(), 1u) << "the busy port is named";
  // The second dialog starts from the refused choice, 38400 baud on port 3, and not from the first
  // defaults.
  EXPECT_EQ(dialogs.comDialogs, (std::vector<std::string>{"19200 1 0", "38400 3 0"}));
  EXPECT_EQ(device.calls[0], "InitPort 3 0 38400 N 32786");
  EXPECT_EQ(device.calls[1], "InitPort 4 0 19200 N 32786");
  EXPECT_EQ(device.calls[2], "162");
  // The profile holds the port that opened, not the one tried before it.
  EXPECT_EQ(host->profile.Get("CONFIG", "COMPort"), "4");
  EXPECT_EQ(host->profile.Get("CONFIG", "COMBaud"), "19200");
  dialogs.comAnswers.clear();
  EXPECT_FALSE(Doc().OpenDeviceLink(true)) << "Cancel";
}

TEST_F(LinkStatus, SettingsGoOnlyToTheInactiveDeviceWithEnoughEncoders) {
  platform::ScriptedMessageService boxes;
  Doc().m_nDeviceState[0] = 0x00;  // active
  EXPECT_FALSE(Doc().DetectEncodersOnInactiveDevice(1));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"You can only transmitt the settings to the inactive KORVA !"}));
  EXPECT_FALSE(Doc().DetectEncodersOnInactiveDevice(3));
  // the encoder list arrives: flag 18 is raised while the document waits
  Doc().m_nDeviceState[0] = 0x80;
  Doc().m_nCodecCount[0] = 2;
  Doc().m_nCodecCount[1] = 1;
  // Posted before the call because the call blocks; the message is handled once the document pumps
  // messages in its wait, and its handler raises the flag. The handler may be mapped afterwards,
  // as nothing is pumped in between.
  platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, 1);  // wakes the wait
  Doc().MapCommand(1, [&] { Doc().m_eventFlags.SetFlag(18, true); });
  EXPECT_FALSE(Doc().DetectEncodersOnInactiveDevice(1));
  EXPECT_EQ(boxes.Texts().back(), "There are not enough Encoders in the KORVA.\nPlease check your Hardware!");
  Doc().m_nCodecCount[1] = 2;
  device.calls.clear();
  // One message ends one wait, so the second attempt needs its own; the handler mapped above still
  // applies.
  platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, 1);
  Doc().m_bAbortWait = 1;  // the initialisation's wait ends at once
  EXPECT_TRUE(Doc().DetectEncodersOnInactiveDevice(1));
  // Compares just the first three commands, as more may follow from the initialisation.
  EXPECT_EQ(std::vector<std::string>(device.calls.begin(), device.calls.begin() + 3),
            (std::vector<std::string>{"227", "100", "227"}));
  // The list is not cleared during the test, so a single entry also shows that the refused
  // attempts started no initialisation.
  EXPECT_EQ(Doc().finishes, (std::vector<std::pair<int, int>>{{0, 50}}));
}

}  // namespace
}  // namespace vyd::mainprogram::testing
