// The devices' stream set-up: the SMux telegram byte for byte, the stream check against
// CURRENT, the redundancy status and the conditional FIG files with the TTL outputs.
#include <gtest/gtest.h>

#include "common/Format.h"
#include "common/TextFile.h"
#include "mainprogram/config/tests/ChannelTestHost.h"

namespace vyd::mainprogram::testing {
namespace {

// Stands in for the device connection: SendCommand keeps the commands in order, and the other
// overrides return fixed values. Device reports reach the document by direct calls from the tests.
class RecordingLink final : public IDeviceLink {
 public:
  struct Sent {
    unsigned code;
    std::vector<uint8_t> data;
  };
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  int SendCommand(unsigned code, const void* data) override {
    const auto* d = static_cast<const uint8_t*>(data);
    // The interface passes no length, so it is derived from the code: 62 bytes for the SMux
    // telegram, 1 for the device selection, 0 for other codes. A test that wants another command's
    // data needs its size added here.
    const size_t n = code == SM_SMUX_RECONFIG ? 62 : code == SM_SELECT_DEVICE ? 1 : 0;
    sent.push_back({code, d ? std::vector<uint8_t>(d, d + n) : std::vector<uint8_t>{}});
    return 1;
  }
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }
  std::vector<unsigned> Codes() const {
    std::vector<unsigned> out;
    for (const Sent& s : sent) out.push_back(s.code);
    return out;
  }
  std::vector<Sent> sent;
};

// Sets up one stream of each sort that the telegram treats differently: DAB, DAB+, virtual and
// external. What makes the second stream DAB+ is the equipment of the codec at its address 0x85,
// not a flag in the stream.
class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ChannelHost>(nullptr, true, &dialogs);
    Doc().m_context.deviceLink = &link;
    Doc().m_bStartupPending = false;
    Doc().m_nCodecCount[0] = 2;
    Doc().m_codecs[0][0].SetAddress(0x81);
    Doc().m_codecs[0][0].SetEquipment(18);  // DAB
    Doc().m_codecs[0][1].SetAddress(0x85);
    Doc().m_codecs[0][1].SetEquipment(19);  // DAB+
    CStreamList& streams = Doc().m_cfgCurrent.GetStreamList();
    CStreamData dab;
    dab.SetType(0);
    dab.SetCodecAddress(0x81);
    // The telegram and the report carry the rate divided by 24: 576 gives the byte 24, and the 288
    // below gives 12.
    dab.SetRate(192 * 3);
    streams.push_back(dab);
    CStreamData dabPlus = dab;
    dabPlus.SetCodecAddress(0x85);
    dabPlus.SetRate(96 * 3);
    dabPlus.SetLsf(1);
    streams.push_back(dabPlus);
    // But for its virtual flag this stream would look like one to be sent, so its absence from the
    // telegram tests that flag.
    CStreamData virtualStream = dab;
    virtualStream.SetVirtual(1);
    virtualStream.SetCodecAddress(0x85);
    streams.push_back(virtualStream);
    CStreamData external;
    external.SetType(4);
    external.SetTypeExtension(2);
    external.SetExternal(1);
    external.SetId(4003);
    external.SetExtStreamId(0x1234);
    streams.push_back(external);
  }
  ChannelDoc& Doc() { return *host->doc; }
  // The report the devices give when they carry CURRENT.
  std::vector<uint8_t> MatchingReport() {
    std::vector<uint8_t> r(80, 0);
    const CStreamList& s = Doc().m_cfgCurrent.GetStreamList();
    // The report groups its bytes by field, the first stream at 20, 30 and 40 and the second one
    // further on, whereas the telegram keeps a stream's three bytes side by side.
    r[20] = static_cast<uint8_t>(s[0].GetRate() / 24);
    r[30] = static_cast<uint8_t>(s[0].GetTypeCode(true, false));
    r[40] = 2;
    r[21] = static_cast<uint8_t>(s[1].GetRate() / 24);
    r[31] = static_cast<uint8_t>(s[1].GetTypeCode(true, true));
    r[41] = 0;  // DAB+ at a low sampling rate
    // 0x80 marks the stream as active; with type 4 in the bits below and extension 2 it makes
    // 0xC2. The external id 0x1234 follows in two bytes, the high one first.
    r[50] = 0x80 | 4 << 4 | 2;
    r[60] = 0x12;
    r[70] = 0x34;
    return r;
  }
  // The host is given pointers to the dialogs and the link, so both are declared before it and
  // destroyed after it.
  FakeDialogs dialogs;
  RecordingLink link;
  std::unique_ptr<ChannelHost> host;
};

TEST_F(Streams, TheSmuxTelegramByteForByte) {
  Doc().SendSmuxReconfiguration(3, 20, Doc().m_cfgCurrent.GetStreamList());
  ASSERT_EQ(link.sent.size(), 1u);
  const std::vector<uint8_t>& t = link.sent[0].data;
  ASSERT_EQ(t.size(), 62u);
  // Starting from zeros makes the comparison cover the unused slots too. Streams take three bytes
  // each from 2 on; the external part begins at 32, and the external stream fills 41 to 43.
  std::vector<uint8_t> expected(62, 0);
  const CStreamList& s = Doc().m_cfgCurrent.GetStreamList();
  expected[0] = 3;
  expected[1] = 20;
  expected[2] = 24;
  expected[3] = static_cast<uint8_t>(s[0].GetTypeCode(true, false));
  expected[4] = 2;
  expected[5] = 12;
  expected[6] = static_cast<uint8_t>(s[1].GetTypeCode(true, true));
  expected[7] = 0;
  expected[32 + 9] = 0x80 + 4 * 16 + 2;
  expected[33 + 9] = 0x12;
  expected[34 + 9] = 0x34;
  EXPECT_EQ(t, expected) << "the virtual stream is left out";
  // a disabled codec's stream is not sent
  Doc().m_codecs[0][0].SetDisabled(true);
  link.sent.clear();
  Doc().SendSmuxReconfiguration(0xFF, 0xFF, Doc().m_cfgCurrent.GetStreamList());
  // The first slot is empty and does not hold 12: the DAB+ stream does not move up into the place
  // of the one left out.
  EXPECT_EQ(link.sent[0].data[2], 0);
}

TEST_F(Streams, TheStreamCheck) {
  std::vector<uint8_t> r = MatchingReport();
  Doc().CheckDeviceStreamConfiguration(1, r.data());
  EXPECT_TRUE(link.sent.empty()) << "an equal report, DAB+ with what its telegram sends";

  r[22] = 5;  // a slot that CURRENT does not use
  Doc().CheckDeviceStreamConfiguration(2, r.data());
  // The report came from device 2, so that device is selected before the telegram goes out, and
  // the selection changes to 3 afterwards.
  EXPECT_EQ(link.Codes(), (std::vector<unsigned>{SM_SELECT_DEVICE, SM_SMUX_RECONFIG, SM_SELECT_DEVICE}));
  EXPECT_EQ(link.sent[0].data, (std::vector<uint8_t>{2}));
  EXPECT_EQ(link.sent[1].data[0], 0xFF);
  EXPECT_EQ(link.sent[2].data, (std::vector<uint8_t>{3}));
  link.sent.clear();

  r = MatchingReport();
  r[50] &= 0x7F;  // the external stream is not active
  Doc().CheckDeviceStreamConfiguration(1, r.data());
  EXPECT_EQ(link.sent.size(), 3u);
  link.sent.clear();

  // The same report has just drawn three commands, so the silence comes from the pending flag
  // alone.
  Doc().m_bStartupPending = true;
  Doc().CheckDeviceStreamConfiguration(1, r.data());
  EXPECT_TRUE(link.sent.empty()) << "nothing while the start-up runs";
}

TEST_F(Streams, TheRedundancyStatus) {
  Doc().m_log.SwitchOn();
  // device 1 connected and active: a change, the alarms are asked for
  Doc().HandleRedundancyStatus(std::vector<uint8_t>{1, 0x00, 0x00, 1, 1}.data());
  EXPECT_EQ(link.Codes(), (std::vector<unsigned>{SM_GET_ALARM_STATUS}));
  EXPECT_TRUE(Doc().m_bDeviceLinkUp[0]);
  EXPECT_EQ(Doc().m_nDeviceState[0], 0);
  link.sent.clear();
  // only the keep-alive bit: logged, no change
  Doc().HandleRedundancyStatus(std::vector<uint8_t>{1, 0x00, 0x40, 1, 1}.data());
  EXPECT_TRUE(link.sent.empty());
  // device 2 gone: its alarms cleared and alarm 85 raised
  Doc().m_bDeviceLinkUp[1] = true;
  Doc().HandleRedundancyStatus(std::vector<uint8_t>{2, 0x80, 0x00, 1, 0}.data());
  // Device 2 is entry 2 in m_alarms but entry 1 in m_bDeviceLinkUp, which counts from 0.
  EXPECT_TRUE(Doc().m_alarms[2].IsAlarmActive(85));
  EXPECT_FALSE(Doc().m_bDeviceLinkUp[1]);
  EXPECT_EQ(link.Codes(), (std::vector<unsigned>{SM_GET_ALARM_STATUS}));
  std::vector<std::string> lines;
  // A log that cannot be read gives an empty list, and the size check below then ends the test
  // before lines.back() is called on nothing.
  for (const std::string& l : ReadTextLines(Doc().m_log.PathOf(std::time(nullptr))).value_or(std::vector<std::string>{}))
    if (l.find("KORVA 1") != std::string::npos) lines.push_back(l.substr(13));
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines.back(), "INF MK        KORVA 1: no Keep alive from KORVA 2 : set");
}

TEST_F(Streams, ConditionalFigFilesSwitchWithTheirOutputs) {
  ASSERT_TRUE(host->app.LoadDunlex("libdunlex.so"));
  Doc().SetCommandHandlerConnected(true);
  CFIGFileData f;
  f.SetName("ALARM");
  f.SetType(kFigFileConditional);
  f.SetSelected(true);
  f.SetCondition(5);
  CFIGFileData other = f;
  other.SetName("OTHER");
  other.SetCondition(6);
  Doc().m_cfgCurrent.GetFigFileList() = {f, other};
  Doc().m_nFigOCond[1] = 5;  // pin 2 follows condition 5
  host->app.dunlexCalls.clear();
  // Each call turns the file of condition 5 over, first on and then off, and the pin follows with
  // 1 and 0. The file of condition 6 must stay as it is.
  EXPECT_EQ(Doc().ToggleConditionalFigs(5, false), 1);
  EXPECT_TRUE(Doc().m_cfgCurrent.GetFigFileList()[0].SwitchedOnFlag());
  EXPECT_FALSE(Doc().m_cfgCurrent.GetFigFileList()[1].SwitchedOnFlag());
  EXPECT_EQ(host->app.dunlexCalls, (std::vector<std::string>{"OutputDataPin(2, 1)"}));
  EXPECT_EQ(Doc().ToggleConditionalFigs(5, false), 1);
  EXPECT_FALSE(Doc().m_cfgCurrent.GetFigFileList()[0].SwitchedOnFlag());
  EXPECT_EQ(host->app.dunlexCalls.back(), "OutputDataPin(2, 0)");
  EXPECT_EQ(Doc().ToggleConditionalFigs(9, false), 0);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
