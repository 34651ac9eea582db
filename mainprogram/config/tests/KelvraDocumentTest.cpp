// The document's conversation with a KORVA device through the real device link library:
// libkelvra.so bound as the application object binds it (CDeviceLinkLibrary), the port
// opened through the port dialog loop on the emulator program's pseudo-terminal, the
// receive loop on 32786 fed with the device's real replies, the link status (240 when the
// device falls silent, 241 when it answers again, with the initialisation that follows),
// the device command sequence of the settings as the device receives it, what the device
// reports afterwards, and a reply with a value out of its range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mainprogram/config/tests/ChannelTestHost.h"
#include "mainprogram/ui/shell/DeviceLinkLibrary.h"
#include "platform/testing/ChildProcess.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::mainprogram::testing {
namespace {

constexpr uint32_t kWait = 30000;

// Pumps the test thread's messages (the library's notifications among them) until done.
bool WaitFor(const std::function<bool()>& done, uint32_t ms = kWait) {
  return platform::WaitPumping(done, ms) == platform::WaitOutcome::Done;
}

// The emulator's next line that holds the text (lines before it are skipped); the lines
// read on the way are kept.
std::optional<std::string> LineWith(vyd::testing::ChildProcess& p, const std::string& text,
                                    std::vector<std::string>* seen = nullptr) {
  for (;;) {
    auto line = p.ReadLine(kWait);
    if (!line) return std::nullopt;
    if (seen) seen->push_back(*line);
    if (line->find(text) != std::string::npos) return line;
  }
}

class KelvraDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("VYD_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    emulator = std::make_unique<vyd::testing::ChildProcess>(std::string(bin) + "/korva-emulator",
                                                            std::vector<std::string>{"--devices", "1", "--write-ports"});
    ASSERT_TRUE(emulator->Started());
    ASSERT_TRUE(LineWith(*emulator, "COM1="));
    // the port line is in Kelvra.ini once the program takes commands
    ASSERT_TRUE(emulator->WriteLine("status"));
    ASSERT_TRUE(LineWith(*emulator, "COM1="));

    std::string error;
    ASSERT_EQ(library.Load(KELVRA_LIBRARY_PATH, &error), CDeviceLinkLibrary::Result::Bound) << error;
    host = std::make_unique<ChannelHost>(nullptr, true, &dialogs);
    Doc().m_context.deviceLink = &library;
    Doc().recordFinishes = false;
    Doc().recordOpenDeviceLink = false;
    // as the main frame does: no logs, the notifications to the window "Mavrok"
    EXPECT_EQ(library.SetDebugStatus(0, 0), 1);
    EXPECT_EQ(library.SetMessageTarget(host->window.Handle()), 1);
  }
  void TearDown() override {
    if (library.IsLoaded()) {
      library.SetMessageTarget(platform::WindowHandle());
      library.DeinitPort();
      library.Free();
    }
    if (emulator && emulator->Started()) {
      emulator->WriteLine("quit");
      EXPECT_EQ(emulator->Wait(kWait), 0);
    }
  }
  ChannelDoc& Doc() { return *host->doc; }
  int OpenWaitBoxes(const std::string& box) const {
    return static_cast<int>(std::count(dialogs.waitBoxes.begin(), dialogs.waitBoxes.end(), box));
  }

  std::unique_ptr<vyd::testing::ChildProcess> emulator;
  CDeviceLinkLibrary library;
  FakeDialogs dialogs;
  std::unique_ptr<ChannelHost> host;
};

TEST_F(KelvraDocument, TheDocumentTalksToTheEmulatedDevice) {
  // the port dialog: COM1 at 19200 baud
  dialogs.comAnswers = {ComSettings{19200, 1, 0}};
  ASSERT_TRUE(Doc().OpenDeviceLink(true));
  EXPECT_EQ(host->profile.Get("CONFIG", "COMPort"), "1");
  EXPECT_EQ(host->profile.Get("CONFIG", "COMBaud"), "19200");

  // the first telegram gets through: 241, and the initialisation's requests are answered
  ASSERT_TRUE(WaitFor([&] { return Doc().m_bDeviceInitialised && Doc().m_nCodecCount[0] == 2; }))
      << dialogs.panes[4] << " codecs " << Doc().m_nCodecCount[0];
  EXPECT_EQ(dialogs.panes[4], "connected      ");
  EXPECT_EQ(OpenWaitBoxes("open 2 10 seconds"), 1);
  EXPECT_EQ(Doc().m_codecs[0][0].GetAddress(), 0x21);
  EXPECT_EQ(Doc().m_codecs[0][1].GetAddress(), 0x22);
  EXPECT_EQ(Doc().m_nDeviceInfo[0], 0x02) << "device information (28)";
  EXPECT_EQ(Doc().m_nDeviceInfo[1], 0x03);
  EXPECT_FALSE(Doc().m_alarms[0].IsAlarmActive(85));
  // the STI settings reply (161) ended the wait of the initialisation, not its time-out
  EXPECT_TRUE(std::find(dialogs.splash.begin(), dialogs.splash.end(), "100 Finishing initialization") ==
              dialogs.splash.end());
  // what a fresh device reports: its two encoders with 4 reserved slots each, the line from
  // slot 1 with 30 slots, a control-file length of 128, the back channel on slot 1, and no
  // alarm once its alarm and encoder status (29, 162) and the encoders' replies are in
  ASSERT_TRUE(WaitFor([&] { return Doc().m_eventFlags.IsFlagSet(3) && Doc().m_codecs[0][1].GetInfoText() != ""; }));
  EXPECT_EQ(Doc().m_nOFirstSlot, 1);
  EXPECT_EQ(Doc().m_nOUsedSlots, 30);
  EXPECT_EQ(Doc().m_nCfLength, 128);
  EXPECT_EQ(Doc().m_nE1Input, 0);
  EXPECT_EQ(Doc().m_nIFirstSlot, 1);
  EXPECT_EQ(Doc().m_nHsdInput, 0);
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Doc().m_codecs[0][i].GetReservedSlots(), i < 2 ? 4 : 0);
    EXPECT_EQ(Doc().m_codecs[0][i].IsDisabled(), i >= 2);
  }
  EXPECT_TRUE(Doc().m_codecs[0][0].IsSynchronous() && Doc().m_codecs[0][1].IsSynchronous());
  EXPECT_TRUE(Doc().m_bEncodersSynchronous);
  EXPECT_TRUE(Doc().m_bInputOk);
  EXPECT_FALSE(Doc().m_alarms[0].IsAnyAlarmSet());
  EXPECT_EQ(host->views.statusText, "settings received from the Korva");

  // the device falls silent: three acknowledgement waits in a row run out, 240
  ASSERT_TRUE(emulator->WriteLine("1 silent on"));
  ASSERT_TRUE(LineWith(*emulator, "answers nothing"));
  Doc().m_context.deviceLink->SendCommand(SM_GET_ALARM_STATUS, nullptr);
  ASSERT_TRUE(WaitFor([&] { return dialogs.panes[4] == "not connected"; })) << dialogs.panes[4];
  EXPECT_TRUE(Doc().m_alarms[0].IsAlarmActive(85));
  EXPECT_FALSE(Doc().m_bDeviceInitialised);
  EXPECT_TRUE(dialogs.buttonBoxes.empty()) << "a link that was up shows no lost-link box";

  // it answers again: 241 and the initialisation once more
  ASSERT_TRUE(emulator->WriteLine("1 silent off"));
  Doc().m_context.deviceLink->SendCommand(SM_GET_ENCODER_STATUS, nullptr);
  ASSERT_TRUE(WaitFor([&] { return dialogs.panes[4] == "connected      " && Doc().m_bDeviceInitialised; }))
      << dialogs.panes[4];
  EXPECT_FALSE(Doc().m_alarms[0].IsAlarmActive(85));
  ASSERT_TRUE(WaitFor([&] { return OpenWaitBoxes("close 2") == 2; }));
  EXPECT_EQ(OpenWaitBoxes("open 2 10 seconds"), 2);

  // the settings as the device receives them, in the order of the sequence (the lines of
  // what came before are read up to the answer of "status")
  ASSERT_TRUE(emulator->WriteLine("status"));
  ASSERT_TRUE(LineWith(*emulator, "COM1="));
  Doc().m_nSppId = 0x1234;
  Doc().m_nCfLength = 64;
  Doc().m_nOFirstSlot = 3;
  Doc().m_nOUsedSlots = 5;
  Doc().m_nIFirstSlot = 9;
  Doc().m_nHsdInput = 1;
  Doc().m_nHsdDataRate = 2;
  Doc().m_nLineClk = 1;
  Doc().m_codecs[0][0].SetReservedSlots(3);
  Doc().m_codecs[0][1].SetReservedSlots(6);
  Doc().m_codecs[0][0].SetLci(20);
  Doc().TransmitDeviceSettings();
  std::vector<std::string> seen;
  const std::vector<std::string> expected = {
      " 6C 08 ",                    // SM_DISCONNECT
      " 70 ",                       // the service login (a console text)
      " 6C 01 01 00 ",              // parameter 1, the line interface
      " 6C A4 ",                    // slot configuration (164)
      " A4 21 ",                    // the first encoder's commands
      " A4 22 ",                    // the second encoder's
      " 6C 5C 12 34",               // the SPP id, high byte first
      " 6C 5A 00 01 00 02 00 03 ",  // the stream ids
      " 6C 5E 03 05 40 00",         // STI transmit slots
      " 53 54 49 20 4D",            // "STI M", the last one
  };
  for (const std::string& text : expected) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(LineWith(*emulator, text, &seen)) << "seen:\n" << [&] {
      std::string s;
      for (const std::string& l : seen) s += l + "\n";
      return s;
    }();
  }
  for (const std::string& line : seen) {
    if (line.rfind("COM1 <", 0) == 0) {
      EXPECT_NE(line.find("(acknowledged, code 1)"), std::string::npos) << line;
    }
  }

  // the device reports what it was set to: the document, its values forgotten, asks again
  Doc().m_nCfLength = 128;
  Doc().m_nOFirstSlot = 1;
  Doc().m_nOUsedSlots = 1;
  Doc().m_nIFirstSlot = 1;
  Doc().m_nHsdInput = 0;
  Doc().m_nHsdDataRate = 0;
  Doc().m_nLineClk = 0;
  Doc().m_codecs[0][0].SetReservedSlots(0);
  Doc().m_codecs[0][1].SetReservedSlots(0);
  Doc().m_codecs[0][0].SetLci(60);
  Doc().m_eventFlags.SetFlag(3, false);
  Doc().FinishInitialization(0, 10);
  ASSERT_TRUE(WaitFor([&] { return Doc().m_eventFlags.IsFlagSet(3) && Doc().m_codecs[0][0].GetLci() == 20; }))
      << "the first encoder's LCI " << Doc().m_codecs[0][0].GetLci();
  EXPECT_EQ(Doc().m_nOFirstSlot, 3);
  EXPECT_EQ(Doc().m_nOUsedSlots, 5);
  EXPECT_EQ(Doc().m_nCfLength, 64);
  EXPECT_EQ(Doc().m_nIFirstSlot, 9);
  EXPECT_EQ(Doc().m_nHsdInput, 1);
  EXPECT_EQ(Doc().m_nHsdDataRate, 2);
  EXPECT_EQ(Doc().m_nLineClk, 1);
  EXPECT_EQ(Doc().m_codecs[0][0].GetReservedSlots(), 3);
  EXPECT_EQ(Doc().m_codecs[0][1].GetReservedSlots(), 6);
  EXPECT_FALSE(Doc().m_alarms[0].IsAnyAlarmSet());
  ASSERT_TRUE(emulator->WriteLine("settings"));
  ASSERT_TRUE(LineWith(*emulator, "output slots 5 from 3, control file 64 bytes"));

  // a reply with a value no E1 line can carry, as a faulty device sends it: refused
  ASSERT_TRUE(emulator->WriteLine("1 send 03 00 07 00 00 6C A1 03 62 02 00 09 01 00 00 00 00 40 00 00"));
  ASSERT_TRUE(WaitFor([&] { return host->views.statusText.find("used output slots 98") != std::string::npos; }))
      << host->views.statusText;
  EXPECT_EQ(host->views.statusText, "KORVA reply 161: used output slots 98 is outside 1 to 29 and not taken");
  EXPECT_EQ(Doc().m_nOUsedSlots, 5);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
