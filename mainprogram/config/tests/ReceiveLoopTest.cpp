// The device receive loop: a scripted queue of device telegrams, each row of the dispatch
// table with the document state, the flags and the follow-up requests it leaves.
#include <gtest/gtest.h>

#include <deque>

#include "common/Format.h"
#include "mainprogram/config/tests/ChannelTestHost.h"

namespace vyd::mainprogram::testing {
namespace {

class QueueDevice final : public IDeviceLink {
 public:
  struct Sent {
    unsigned code;
    std::vector<uint8_t> data;
    bool operator==(const Sent&) const = default;
  };
  void Push(unsigned code, std::vector<uint8_t> data) { queue.push_back({code, std::move(data)}); }
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  int SendCommand(unsigned code, const void* data) override {
    const auto* d = static_cast<const uint8_t*>(data);
    sent.push_back({code, d ? std::vector<uint8_t>(d, d + (code == SM_ENCODER_COMMAND ? 4 : 1)) : std::vector<uint8_t>{}});
    return 1;
  }
  int GetCommand(int* code, uint8_t* buffer) override {
    if (queue.empty()) return 0;
    *code = static_cast<int>(queue.front().code);
    std::memset(buffer, 0, kDeviceBufferSize);
    std::memcpy(buffer, queue.front().data.data(), std::min<size_t>(queue.front().data.size(), kDeviceBufferSize));
    queue.pop_front();
    return 1;
  }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }
  std::deque<Sent> queue;
  std::vector<Sent> sent;
};

class ReceiveLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ChannelHost>(nullptr, true, &dialogs);
    Doc().m_context.deviceLink = &device;
  }
  ChannelDoc& Doc() { return *host->doc; }
  void Receive(unsigned code, std::vector<uint8_t> data) {
    device.Push(code, std::move(data));
    Doc().OnCommand(static_cast<int>(kDeviceNotificationId));
  }
  FakeDialogs dialogs;
  QueueDevice device;
  std::unique_ptr<ChannelHost> host;
};

TEST_F(ReceiveLoop, CodecListsOf3And31Addresses) {
  Receive(SM_GET_CODEC_LIST, {3, 0x81, 0x82, 0x83});
  EXPECT_EQ(Doc().m_nCodecCount[0], 3);
  EXPECT_EQ(Doc().m_nStreamLimit[0], 3);
  EXPECT_EQ(Doc().m_codecs[0][2].GetAddress(), 0x83);
  EXPECT_EQ(Doc().m_codecs[0][3].GetAddress(), 0xFF);
  EXPECT_TRUE(Doc().m_eventFlags.IsFlagSet(0));
  ASSERT_EQ(device.sent.size(), 12u);
  EXPECT_EQ(device.sent[0], (QueueDevice::Sent{SM_ENCODER_COMMAND, {0x81, 27, 0, 0}}));
  EXPECT_EQ(device.sent[3], (QueueDevice::Sent{SM_ENCODER_COMMAND, {0x81, 56, 0, 0}}));
  EXPECT_EQ(device.sent[11], (QueueDevice::Sent{SM_ENCODER_COMMAND, {0x83, 56, 0, 0}}));
  device.sent.clear();
  std::vector<uint8_t> many = {31};
  for (int i = 0; i < 31; ++i) many.push_back(static_cast<uint8_t>(0x81 + i));
  Receive(SM_GET_CODEC_LIST, many);
  EXPECT_EQ(Doc().m_nCodecCount[0], 10) << "the first ten are kept";
  EXPECT_EQ(Doc().m_codecs[0][9].GetAddress(), 0x8a);
  EXPECT_EQ(device.sent.size(), 40u);
  many[0] = 2;  // the per-device list carries the device first
  many.insert(many.begin(), 2);
  Receive(RDZ_CODEC_LIST, many);
  EXPECT_EQ(Doc().m_nCodecCount[2], 2);
  EXPECT_TRUE(Doc().m_eventFlags.IsFlagSet(19));
}

TEST_F(ReceiveLoop, EveryRowOfTheDispatchTable) {
  auto flag = [&](unsigned n) { return Doc().m_eventFlags.IsFlagSet(n); };
  struct Case {
    const char* what;
    unsigned code;
    std::vector<uint8_t> data;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"parameter 1", SM_SET_PARAMETER, {1, 5}, [&] { EXPECT_EQ(Doc().m_nLineInterface, 5); }},
      {"parameter 8", SM_SET_PARAMETER, {8, 3}, [&] { EXPECT_EQ(Doc().m_nLsdDataRate, 3); }},
      {"device info", SM_GET_DEVICE_INFO, {0, 7, 9}, [&] {
         EXPECT_EQ(Doc().m_nDeviceInfo[1], 9);
         EXPECT_TRUE(flag(20));
       }},
      {"stream config", SM_GET_STREAM_CONFIG, {2, 0, 3}, [&] {
         EXPECT_EQ(Doc().m_codecs[0][0].GetReservedSlots(), 2);
         EXPECT_TRUE(Doc().m_codecs[0][1].IsDisabled());
         EXPECT_FALSE(Doc().m_codecs[0][2].IsDisabled());
       }},
      {"SPP id", SM_SET_SPP_ID, {0x34, 0x12}, [&] {
         EXPECT_EQ(Doc().m_nSppId, 0x1234u);
         EXPECT_TRUE(Doc().linkCalls.empty());
       }},
      {"SPP id awaited", SM_SET_SPP_ID, {0x35, 0x12}, [&] {
         EXPECT_FALSE(Doc().m_bConnectPending);
         EXPECT_EQ(Doc().linkCalls, (std::vector<std::string>{"connection loss"}));
       }},
      {"frame counter one-way", SM_GET_FRAME_COUNTER, {3, 20, 12, 30, 0}, [&] {
         EXPECT_EQ(Doc().m_nRefFrameCount.load(), 770u);
         std::tm tm{};
         const std::time_t t = Doc().m_tRefTime.load();
         localtime_r(&t, &tm);
         EXPECT_EQ(Format("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec), "12:30:00");
       }},
      {"status 161", SM_GET_STATUS_161, {0, 0, 2, 0, 3, 0, 0, 0, 0, 0, 96, 1, 1}, [&] {
         EXPECT_EQ(Doc().m_nOFirstSlot, 1);
         EXPECT_EQ(Doc().m_nOUsedSlots, 1);
         EXPECT_EQ(Doc().m_nHsdInput, 1);
         EXPECT_EQ(Doc().m_nE1Input, 4) << "no input slots";
         EXPECT_EQ(Doc().m_nCfLength, 96);
         EXPECT_FALSE(Doc().m_bUni);
         EXPECT_TRUE(flag(12));
         EXPECT_TRUE(Doc().m_alarms[0].IsAlarmActive(89));
         EXPECT_EQ(host->views.statusText, "settings received from the Korva");
       }},
      {"encoder status", SM_GET_ENCODER_STATUS, {0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0, 0x00}, [&] {
         EXPECT_FALSE(Doc().m_codecs[0][0].IsSynchronous());
         EXPECT_TRUE(Doc().m_codecs[0][1].IsSynchronous());
         EXPECT_FALSE(Doc().m_bEncodersSynchronous);
         EXPECT_EQ(Doc().m_wDeviceStatus[0], 6) << "E1 is 4: no E1 alarm; HSD and LSD failed";
         EXPECT_FALSE(Doc().m_bInputOk);
         EXPECT_TRUE(Doc().m_alarms[0].IsAlarmActive(82));
         EXPECT_TRUE(Doc().m_alarms[0].IsAlarmActive(86));
         EXPECT_FALSE(Doc().m_alarms[0].IsAlarmActive(80));
         EXPECT_TRUE(flag(3));
       }},
      {"link state", SM_LINK_STATE_REPLY, {6}, [&] {
         EXPECT_EQ(Doc().m_nLinkState[0], 6);
         EXPECT_TRUE(flag(13));
       }},
      {"per-device link state", RDZ_LINK_STATE_REPLY, {2, 4}, [&] {
         EXPECT_EQ(Doc().m_nLinkState[2], 4);
         EXPECT_TRUE(flag(15));
       }},
      {"device answered", RDZ_DEVICE_ANSWERED, {7}, [&] {
         ASSERT_GE(device.sent.size(), 3u);
         const size_t n = device.sent.size();
         EXPECT_EQ(device.sent[n - 3], (QueueDevice::Sent{SM_SELECT_DEVICE, {2}}));
         EXPECT_EQ(device.sent[n - 2].code, SM_GET_STREAM_CONFIG);
         EXPECT_EQ(device.sent[n - 1], (QueueDevice::Sent{SM_SELECT_DEVICE, {3}}));
         device.sent.clear();
       }},
      {"lost", SM_CONNECTION_LOST, {}, [&] {
         EXPECT_TRUE(Doc().m_alarms[0].IsAlarmActive(85));
         EXPECT_EQ(dialogs.panes[4], "not connected");
       }},
      {"ok", SM_CONNECTION_OK, {}, [&] {
         EXPECT_FALSE(Doc().m_alarms[0].IsAlarmActive(85));
         EXPECT_EQ(Doc().finishes, (std::vector<std::pair<int, int>>{{1, 10}}));
         EXPECT_TRUE(Doc().m_bDeviceInitialised);
       }},
      {"no connection", SM_NO_CONNECTION, {}, [&] {
         EXPECT_EQ(dialogs.buttonBoxes.back(), "No Connection to Service Multiplexer 100 101 103 102 2");
         EXPECT_FALSE(Doc().m_bDeviceInitialised);
         EXPECT_EQ(dialogs.splash.back(), "100 Finishing initialization");
       }},
      {"not acknowledged", SM_TG_NOT_ACKNOWLEDGED, {2, 0xA4, 0x55, 1}, [&] {
         EXPECT_NE(dialogs.traces[kTraceDevice].find("TG from KORVA 1 not correctly sended (a4,55). Attempt 2\n"),
                   std::string::npos);
       }},
      {"no CRC", SM_TG_NO_CRC, {3, 0xA4, 0x55}, [&] {
         EXPECT_NE(dialogs.traces[kTraceDevice].find("No CRC received for the last TG (a4,55). Attempt 3\n"),
                   std::string::npos);
       }},
      {"device lost", RDZ_DEVICE_LOST, {2}, [&] { EXPECT_TRUE(Doc().m_alarms[0].IsAlarmActive(96)); }},
      {"device connected", RDZ_DEVICE_CONNECTED, {2}, [&] { EXPECT_FALSE(Doc().m_alarms[0].IsAlarmActive(96)); }},
      {"text", SM_TEXT_REPLY, std::vector<uint8_t>(kDeviceBufferSize, 'T'), [&] {
         EXPECT_NE(dialogs.traces[kTraceDevice].find(std::string(kDeviceBufferSize, 'T')), std::string::npos);
       }},
  };
  Doc().m_nCodecCount[0] = 2;
  Doc().m_bTwoDevices = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "SPP id awaited") Doc().m_bConnectPending = true;
    if (std::string(c.what) == "frame counter one-way") Doc().m_bUni = true;
    Receive(c.code, c.data);
    c.check();
  }
}

TEST_F(ReceiveLoop, EncoderRepliesFindTheirCodecByAddress) {
  Receive(SM_GET_CODEC_LIST, {2, 0x81, 0x82});
  device.sent.clear();
  std::vector<uint8_t> identity(30, 0);
  identity[0] = 0x82;
  identity[1] = 56;
  std::memcpy(identity.data() + 2, "ID-TEXT-10", 10);
  std::memcpy(identity.data() + 13, "Encoder name!", 13);
  Receive(SM_ENCODER_COMMAND, identity);
  EXPECT_EQ(Doc().m_codecs[0][1].GetInfoText(), "ID-TEXT-10");
  EXPECT_EQ(Doc().m_codecs[0][1].GetName(), "Encoder name!");
  Receive(SM_ENCODER_COMMAND, {0x81, 80, 0, 0, 5});
  EXPECT_EQ(Doc().m_codecs[0][0].GetLci(), 5);
  Receive(SM_ENCODER_COMMAND, {0x99, 80, 0, 0, 6});  // no codec of that address
  EXPECT_EQ(Doc().m_codecs[0][0].GetLci(), 5);
  std::vector<uint8_t> parameters(kDeviceBufferSize, 0);
  parameters[0] = 0x81;
  parameters[1] = 27;
  parameters[2] = 255;  // a length beyond the buffer is cut at its end
  parameters[4] = 2;
  parameters[5] = 4;
  Receive(SM_ENCODER_COMMAND, parameters);
  EXPECT_EQ(Doc().m_codecs[0][0].GetLevelIn(), 4);
}

TEST_F(ReceiveLoop, WithTheSwitchOffNothingIsDrained) {
  Doc().m_bDeviceMessages = false;
  Receive(SM_LINK_STATE_REPLY, {6});
  EXPECT_EQ(device.queue.size(), 1u);
  Doc().m_bDeviceMessages = true;
  Doc().OnCommand(static_cast<int>(kDeviceNotificationId));
  EXPECT_TRUE(device.queue.empty());
  EXPECT_EQ(Doc().m_nLinkState[0], 6);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
