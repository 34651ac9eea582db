// The device side without a window: the transport-layer relay in both directions, the debug
// command file and trace switches, the device command sequence of the settings, and the
// frame-count conversions with the PC clock.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "common/Format.h"
#include "common/TextFile.h"
#include "mainprogram/config/tests/ChannelTestHost.h"

namespace vyd::mainprogram::testing {
namespace {

// The device link with every telegram recorded in full: the data length is the one the
// library sends for the code.
class RecordingDevice final : public IDeviceLink {
 public:
  struct Sent {
    unsigned code;
    std::vector<uint8_t> data;
    bool operator==(const Sent&) const = default;
  };
  // Works out how many bytes may be read from the raw pointer, because SendCommand passes no
  // length. Two codes need the second byte: a transport text of 120 characters gives 2 + 120 =
  // 122, and an encoder command has 2, 21 or 4 bytes depending on its number. The pointer must not
  // be null here. A code that falls to the default is recorded without data, so a test that wants
  // to check its bytes needs a case for it first.
  static size_t LengthOf(unsigned code, const uint8_t* d) {
    switch (code) {
      case SM_TRANSPORT_DATA: return 2u + d[1];
      case SM_SET_PARAMETER: return 2;
      case SM_SET_SLOT_CONFIG: return 20;
      case SM_SET_STREAM_IDS: return 40;
      case SM_SET_SPP_ID: return 4;
      case SM_SET_STI_TX_SLOTS: return 4;
      case SM_SET_STI_HSD_INPUT: return 4;
      case SM_SET_STI_E1_INPUT: return 3;
      case SM_ENCODER_COMMAND: return d[1] == 31 ? 2 : d[1] == 57 ? 21 : 4;
      default: return 0;
    }
  }
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  // The null check comes before LengthOf, which reads through the pointer for some codes. The
  // bytes are copied, so a test can look at them after the caller's buffer is gone.
  int SendCommand(unsigned code, const void* data) override {
    const auto* d = static_cast<const uint8_t*>(data);
    sent.push_back({code, d ? std::vector<uint8_t>(d, d + LengthOf(code, d)) : std::vector<uint8_t>{}});
    return 1;
  }
  // Reports 0 and leaves both outputs unwritten. Texts from the device enter these tests through a
  // direct call of RelayDeviceTransportData instead.
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }
  std::vector<Sent> sent;
};

class DeviceSide : public ::testing::Test {
 protected:
  // The device link is set before the start, so whatever the document sends from then on lands in
  // the recorder.
  void SetUp() override {
    host = std::make_unique<ChannelHost>(&clock, true, &dialogs);
    Doc().m_context.deviceLink = &device;
    ASSERT_TRUE(Doc().StartCommandHandler(5));
  }
  // Ends the document while the clock, the dialogs and the device it points to still exist.
  void TearDown() override { host.reset(); }
  ChannelDoc& Doc() { return *host->doc; }
  // What the core's transport-layer mailslot holds, message by message.
  std::vector<std::string> CoreTlMessages() {
    std::vector<std::string> out;
    std::string m;
    // With no waiting time, a read of an empty mailslot returns at once and ends the loop. Reading
    // also removes the messages, so the next call returns just what arrived in between.
    peer.ownTl->SetReadTimeout(0);
    while (peer.ownTl->Read(m) == platform::MailslotRead::Message) out.push_back(m);
    return out;
  }
  // Returns the texts sent to the device without their two leading bytes, the constant 1 and the
  // length. The record is cleared afterwards, so each case of a test starts from nothing.
  std::vector<std::string> Pieces() {
    std::vector<std::string> out;
    for (const auto& s : device.sent) {
      EXPECT_EQ(s.code, SM_TRANSPORT_DATA);
      EXPECT_EQ(s.data[0], 1);
      out.emplace_back(s.data.begin() + 2, s.data.end());
    }
    device.sent.clear();
    return out;
  }

  // The wall clock is given in milliseconds, hence the factor 1000. It stands still unless a test
  // moves it, so PathOf(clock.UnixTime()) names the same log file the document wrote to.
  platform::ManualClock clock{0, Utc(2026, 6, 1, 10, 0, 0) * 1000};
  CorePeer peer;
  FakeDialogs dialogs;
  RecordingDevice device;
  std::unique_ptr<ChannelHost> host;
};

TEST_F(DeviceSide, TheCoresTextGoesToTheDeviceInPiecesOf120) {
  Doc().m_log.SwitchOn();
  struct Case {
    std::vector<std::string> records;
    std::vector<size_t> pieces;
  };
  // The lengths lie around the limit: exactly 120 must not leave an empty second piece, and 121
  // leaves a piece of one character. In the fourth case the records have 101 and 51 characters;
  // they are joined to 152 before the cut, so the first piece reaches into the second record (120
  // + 32).
  const std::vector<Case> cases = {
      {{std::string(120, 'a')}, {120}},
      {{std::string(121, 'b')}, {120, 1}},
      {{std::string(240, 'c')}, {120, 120}},
      {{"\n" + std::string(99, 'd') + "\r", "\n" + std::string(49, 'e') + "\r"}, {120, 32}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces.size());
    std::string joined;
    // the core posts 4005 after each message, and 4006
    for (const std::string& r : c.records) {
      // The two line feeds and the NUL end a message in the mailslot. They are not part of joined,
      // so the comparison below also shows that they are removed before the text goes to the
      // device.
      ASSERT_TRUE(peer.tlToMavrok->Write(r + "\n\n" + '\0'));
      Doc().OnCommand(kCmdReceiveTransportLayer);
      joined += r;
    }
    if (c.records.empty()) Doc().OnCommand(kCmdReceiveTransportLayer);  // an empty mailslot
    // Receiving merely collects the text; this command cuts it up and sends it.
    Doc().OnCommand(kCmdForwardTransportLayer);
    const std::vector<std::string> pieces = Pieces();
    std::vector<size_t> sizes;
    std::string back;
    for (const std::string& p : pieces) {
      sizes.push_back(p.size());
      back += p;
    }
    EXPECT_EQ(sizes, c.pieces);
    EXPECT_EQ(back, joined) << "the text goes as it is";
  }
  EXPECT_NE(dialogs.traces[kTraceTransportLayer].find("\nVYD >ZUDE\n" + std::string(99, 'd')), std::string::npos);
  size_t logged = 0;
  // The label fills columns 13 to 25, so a line longer than 26 characters has text after it. An
  // unreadable log counts as no lines and fails the check below, which expects one line for each
  // of the four cases with text.
  for (const std::string& l : ReadTextLines(Doc().m_log.PathOf(clock.UnixTime())).value_or(std::vector<std::string>{}))
    if (l.size() > 26 && l.compare(13, 13, "TL  VYD >ZUDE") == 0) ++logged;
  EXPECT_GE(logged, 4u) << "the empty text is not logged";
}

TEST_F(DeviceSide, ADeviceTextGoesToTheCoreAsOneMessage) {
  Doc().m_log.SwitchOn();
  uint8_t data[kDeviceBufferSize] = {0};
  const std::string frame = "\n000001000002001 0XXXhello1234\r";
  data[0] = 7;  // not looked at
  data[1] = static_cast<uint8_t>(frame.size());
  std::memcpy(data + 2, frame.data(), frame.size());
  peer.notes.clear();
  // The relay takes the length from the second byte and the text from the third byte on, and adds
  // the message end itself.
  Doc().RelayDeviceTransportData(data);
  EXPECT_EQ(CoreTlMessages(), (std::vector<std::string>{frame + "\n\n" + '\0'}));
  data[1] = 0;
  Doc().RelayDeviceTransportData(data);
  // Unlike the other direction, where an empty text sends nothing, a length of 0 still produces a
  // message that consists of its end alone.
  EXPECT_EQ(CoreTlMessages(), (std::vector<std::string>{std::string("\n\n") + '\0'})) << "an empty record";
  bool found = false;
  for (const std::string& l : ReadTextLines(Doc().m_log.PathOf(clock.UnixTime())).value_or(std::vector<std::string>{}))
    if (l.find("TL  ZUDE> VYD 000001000002001 0XXXhello1234") != std::string::npos) found = true;
  EXPECT_TRUE(found) << "logged without the leading line feed";
  EXPECT_NE(dialogs.traces[kTraceTransportLayer].find("\nZUDE > VYD" + frame), std::string::npos);
}

TEST_F(DeviceSide, TheDebugCommandFileAndTheSwitches) {
  struct Case {
    std::string file;
    std::string message;
  };
  // Each line goes out with its own line feed, if it has one, followed by two more, and a single
  // NUL closes the whole message. After a final line feed one more empty line is read: "a\nb\n"
  // gives a with 3 line feeds, then b with 3 + 2 = 5. Without it, b has just 2.
  const std::vector<Case> cases = {
      {"a\nb\n", std::string("a\n\n\nb\n\n\n\n\n") + '\0'},
      {"a\nb", std::string("a\n\n\nb\n\n") + '\0'},
      {"", std::string("\n\n") + '\0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    { std::ofstream(ProgramFolder() + "CFDebug.txt", std::ios::binary) << c.file; }
    Doc().OnCommand(kCmdRunDebugCommandFile);
    EXPECT_EQ(CoreTlMessages(), (std::vector<std::string>{c.message}));
  }
  // A missing file differs from an empty one, which still sent an empty record above.
  std::remove((ProgramFolder() + "CFDebug.txt").c_str());
  Doc().OnCommand(kCmdRunDebugCommandFile);
  EXPECT_TRUE(CoreTlMessages().empty()) << "no file, nothing to inject";

  // The switch is written to the profile at each toggle, as 1 and then 0, and the menu's check
  // mark follows it.
  Doc().OnCommand(kCmdToggleCommandHandlerTrace);
  EXPECT_EQ(host->profile.Get("DEBUG", "MK<-VYDCH"), "1");
  EXPECT_TRUE(Doc().GetCommandUi(kCmdToggleCommandHandlerTrace)->checked);
  Doc().OnCommand(kCmdToggleCommandHandlerTrace);
  EXPECT_EQ(host->profile.Get("DEBUG", "MK<-VYDCH"), "0");
  Doc().OnCommand(kCmdToggleDebugSwitch);
  EXPECT_TRUE(Doc().GetCommandUi(kCmdToggleDebugSwitch)->checked);
  Doc().OnCommand(kCmdRequestCounter);
  EXPECT_EQ(peer.TakeRecords(), (std::vector<std::string>{"[COMMAND]", "CFDebug", "COUNTER", "", "[END]", ""}));
}

TEST_F(DeviceSide, TheSettingsGoToTheDeviceInTheirFixedOrder) {
  Doc().m_nLineInterface = 2;
  Doc().m_nLineClk = 1;
  Doc().m_nFrameFormat = 3;
  Doc().m_nOFirstSlot = 4;
  Doc().m_nOUsedSlots = 5;
  Doc().m_nCfLength = 128;
  Doc().m_bTwoDevices = true;
  Doc().m_nHsdInput = 1;
  Doc().m_nHsdDataRate = 6;
  Doc().m_nLsdInput = 1;
  Doc().m_nLsdDataRate = 7;
  Doc().m_nE1Input = 1;
  Doc().m_nIFirstSlot = 2;
  Doc().m_nIUsedSlots = 3;
  Doc().m_nSppId = 0x1234;
  Doc().m_nCodecCount[0] = 2;
  CCodecData& c = Doc().m_codecs[0][0];
  c.SetAddress(0x21);
  c.SetLevelIn(9);
  c.SetName("A name longer than eighteen");
  c.SetReservedSlots(2);
  Doc().m_codecs[0][1].SetAddress(0xFF);  // no encoder in this slot
  Doc().TransmitDeviceSettings();
  std::vector<unsigned> codes;
  for (const auto& s : device.sent) codes.push_back(s.code);
  std::vector<unsigned> expected = {SM_DISCONNECT, SM_SERVICE_LOGIN};
  for (int i = 0; i < 7; ++i) expected.push_back(SM_SET_PARAMETER);
  expected.push_back(SM_SAVE_CODEC_CONFIG);
  expected.push_back(SM_SET_SLOT_CONFIG);
  for (int i = 0; i < 11; ++i) expected.push_back(SM_ENCODER_COMMAND);
  for (unsigned code : {SM_SET_SPP_ID, SM_SET_STREAM_IDS, SM_SET_STI_TX_SLOTS, SM_SET_STI_HSD_INPUT,
                        SM_SET_STI_E1_INPUT, SM_STORE_ENCODER_LIST, SM_STI_SAVE, SM_ENCODER_COMMAND, SM_CALL, SM_STI_M})
    expected.push_back(code);
  // Must hold before the bytes are checked, since the checks below pick telegrams by position: 2
  // to 8 are the parameters, 11 to 21 the encoder commands and 22 to 26 the SPP, stream and STI
  // settings.
  ASSERT_EQ(codes, expected);
  auto data = [&](size_t i) { return device.sent[i].data; };
  EXPECT_EQ(data(2), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(data(4), (std::vector<uint8_t>{28, 3}));
  EXPECT_EQ(data(8), (std::vector<uint8_t>{74, 1}));
  EXPECT_EQ(data(10)[0], 2);
  EXPECT_EQ(data(10)[10], 2);
  EXPECT_EQ(data(11), (std::vector<uint8_t>{0x21, 2, 9, 0}));
  EXPECT_EQ(data(18), (std::vector<uint8_t>{0x21, 69, 1, 0}));
  // The 21 bytes are 3 leading bytes and a field of 18, which leaves room for 17 characters and
  // the NUL.
  const std::vector<uint8_t> name = data(21);
  ASSERT_EQ(name.size(), 21u);
  EXPECT_EQ(name[2], 3);
  EXPECT_EQ(std::string(name.begin() + 3, name.end() - 1), "A name longer tha") << "cut to fit, NUL kept";
  EXPECT_EQ(name.back(), 0);
  // Numbers wider than a byte go low byte first: 0x1234 becomes 0x34, 0x12.
  EXPECT_EQ(data(22), (std::vector<uint8_t>{0x34, 0x12, 0, 0}));
  // Twenty ids of two bytes each. Byte 20 begins the eleventh, 4000, and byte 38 the last, 4009.
  const std::vector<uint8_t> ids = data(23);
  EXPECT_EQ(ids[0] | ids[1] << 8, 1);
  EXPECT_EQ(ids[20] | ids[21] << 8, 4000);
  EXPECT_EQ(ids[38] | ids[39] << 8, 4009);
  EXPECT_EQ(data(24), (std::vector<uint8_t>{4, 5, 128, 1}));
  EXPECT_EQ(data(25), (std::vector<uint8_t>{6, 0, 1, 7}));
  EXPECT_EQ(data(26), (std::vector<uint8_t>{1, 2, 3}));
  // The second byte is 31, the encoder command that LengthOf records with two bytes.
  EXPECT_EQ(data(29), (std::vector<uint8_t>{0xFF, 0x1F}));
  Doc().m_bUni = true;
  // Without this the second run would be appended, and position 26 would still show the first one.
  device.sent.clear();
  Doc().TransmitDeviceSettings();
  EXPECT_EQ(device.sent[26].data, (std::vector<uint8_t>{1, 2, 0})) << "no input slots without back channel";
}

TEST_F(DeviceSide, ThreeSecondsAreExactly125FramesAndTimesFollowTheFrameCount) {
  // The reference is 09:00:00 local time on the clock's own day. The value -1 lets mktime find out
  // whether daylight saving time applies, so the test holds in any time zone.
  std::tm ref{};
  const std::time_t now = clock.UnixTime();
  localtime_r(&now, &ref);
  ref.tm_hour = 9;
  ref.tm_min = 0;
  ref.tm_sec = 0;
  ref.tm_isdst = -1;
  Doc().m_tRefTime = std::mktime(&ref);
  Doc().m_nRefFrameCount = 4990;
  struct Case {
    int h, m, s, ms, count;
  };
  // A frame lasts 3000 / 125 = 24 ms and the count runs from 0 to 4999: 4990 + 125 = 5115 wraps to
  // 115, and 120 s are 5000 frames. Before the reference the division must round down: -23 ms is
  // frame -1 (4989), where rounding towards zero would give 4990, and -25 ms is frame -2 (4988).
  const Case cases[] = {
      {9, 0, 0, 0, 4990},   {9, 0, 3, 0, 115},   // +125 frames exactly, not 124
      {9, 0, 0, 23, 4990},  {9, 0, 0, 24, 4991}, {9, 2, 0, 0, 4990},  // a whole turn
      {8, 59, 59, 976, 4989},  // a time before the reference lies in the frame that began before it
      {8, 59, 59, 977, 4989}, {8, 59, 59, 975, 4988},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("%02d:%02d:%02d.%03d", c.h, c.m, c.s, c.ms));
    EXPECT_EQ(Doc().TimeToFrameCount(c.h, c.m, c.s, c.ms), c.count);
  }

  std::vector<std::time_t> set;
  // Takes the place of the system call, so the test records the time to be set and leaves the
  // machine's clock alone.
  Doc().m_setSystemClock = [&](const timespec& t) {
    set.push_back(t.tv_sec);
    return 0;
  };
  Doc().m_bSyncTime = true;
  int h = 0, m = 0, s = 0;
  // 4999 frames of 24 ms are 119.976 s; the fraction is dropped from the displayed time, which
  // gives 1 minute 59.
  Doc().FrameCountToTime(h, m, s, 4989);  // one less than the reference: 4999 frames later
  EXPECT_EQ(Format("%02d:%02d:%02d", h, m, s), "09:01:59");
  ASSERT_EQ(set.size(), 1u);
  // With the synchronisation on, the conversion also sets the clock, here to the reference plus
  // 119 whole seconds.
  EXPECT_EQ(set[0], Doc().m_tRefTime.load() + 119);

  // near midnight the clock stays as it is
  localtime_r(&now, &ref);
  ref.tm_hour = 23;
  ref.tm_min = 57;
  ref.tm_isdst = -1;
  clock.SetUnixTimeMs(static_cast<int64_t>(std::mktime(&ref)) * 1000);
  EXPECT_FALSE(Doc().SetPCClock(23, 58, 0, 0));
  // Still the one entry from the conversion above: the refusal came before the clock was touched.
  EXPECT_EQ(set.size(), 1u);
  // without the right: FALSE
  clock.SetUnixTimeMs(static_cast<int64_t>(now) * 1000);
  // The clock is back at its starting time, away from midnight, so the refusal below comes from
  // this failing call.
  Doc().m_setSystemClock = [](const timespec&) {
    errno = EPERM;
    return -1;
  };
  EXPECT_FALSE(Doc().SetPCClock(10, 0, 0, 0));
}

}  // namespace
}  // namespace vyd::mainprogram::testing
