// The device receive loop: a scripted queue of device telegrams, each row of the dispatch
// table with the document state, the flags and the follow-up requests it leaves.
#include <gtest/gtest.h>

#include <deque>

#include "common/Format.h"
#include "common/TextFile.h"
#include "mainprogram/config/tests/ChannelTestHost.h"

namespace vyd::mainprogram::testing {
namespace {

// Feeds scripted device telegrams to the document and checks the state, alarms, log lines and
// requests that follow. A test queues a telegram and raises the device notification; the document
// then fetches it through GetCommand, and whatever it asks of the device in return is recorded in
// the sent list. One document and one device serve a whole test, so telegrams build on what
// earlier ones left, and several expectations depend on that order.
class QueueDevice final : public IDeviceLink {
 public:
  struct Sent {
    unsigned code;
    std::vector<uint8_t> data;
    // Lets a recorded request be compared with an expected one in a single EXPECT_EQ, code and
    // bytes together.
    bool operator==(const Sent&) const = default;
  };
  void Push(unsigned code, std::vector<uint8_t> data) { queue.push_back({code, std::move(data)}); }
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  int SendCommand(unsigned code, const void* data) override {
    const auto* d = static_cast<const uint8_t*>(data);
    // The interface passes a bare pointer without a length, so the length is chosen by code: 4
    // bytes for an encoder command, 1 for any other. A caller must supply at least that many. Null
    // data is recorded as an empty vector, which keeps it distinct from a single 0 byte.
    sent.push_back({code, d ? std::vector<uint8_t>(d, d + (code == SM_ENCODER_COMMAND ? 4 : 1)) : std::vector<uint8_t>{}});
    return 1;
  }
  // Hands out the oldest telegram and returns 1, or returns 0 and leaves code and buffer untouched
  // when the queue is empty.
  int GetCommand(int* code, uint8_t* buffer) override {
    if (queue.empty()) return 0;
    *code = static_cast<int>(queue.front().code);
    // The buffer must hold kDeviceBufferSize bytes, as all of it is cleared first. A short
    // telegram is thus followed by zeros and not by the remains of the one before; a longer one is
    // cut to the buffer.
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
  // Grows with every SendCommand until a test clears it, so a check on its size needs a clear()
  // before the telegram in question.
  std::vector<Sent> sent;
};

class ReceiveLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ChannelHost>(nullptr, true, &dialogs);
    // Puts the scripted queue in place of the link the host set up; without this the document
    // would not see the pushed telegrams.
    Doc().m_context.deviceLink = &device;
  }
  ChannelDoc& Doc() { return *host->doc; }
  // Calls the document's handler directly instead of posting a message, so the effects are there
  // on return and can be checked without pumping windows.
  void Receive(unsigned code, std::vector<uint8_t> data) {
    device.Push(code, std::move(data));
    Doc().OnCommand(static_cast<int>(kDeviceNotificationId));
  }
  FakeDialogs dialogs;
  // Declared before the host and therefore destroyed after it, which keeps the document's link
  // pointer valid for as long as the document lives.
  QueueDevice device;
  std::unique_ptr<ChannelHost> host;
};

TEST_F(ReceiveLoop, CodecListsOf3And31Addresses) {
  // The first byte is the number of codecs, the rest are their addresses.
  Receive(SM_GET_CODEC_LIST, {3, 0x81, 0x82, 0x83});
  EXPECT_EQ(Doc().m_nCodecCount[0], 3);
  EXPECT_EQ(Doc().m_nStreamLimit[0], 3);
  EXPECT_EQ(Doc().m_codecs[0][2].GetAddress(), 0x83);
  // A place past the end of the list holds the address 0xFF.
  EXPECT_EQ(Doc().m_codecs[0][3].GetAddress(), 0xFF);
  EXPECT_TRUE(Doc().m_eventFlags.IsFlagSet(0));
  // Each listed codec is asked four things, so 3 codecs make 12 requests. The requests are grouped
  // by codec: index 0 is the first for 0x81, index 3 the last for it, and index 11 the last for
  // 0x83.
  ASSERT_EQ(device.sent.size(), 12u);
  EXPECT_EQ(device.sent[0], (QueueDevice::Sent{SM_ENCODER_COMMAND, {0x81, 27, 0, 0}}));
  EXPECT_EQ(device.sent[3], (QueueDevice::Sent{SM_ENCODER_COMMAND, {0x81, 56, 0, 0}}));
  EXPECT_EQ(device.sent[11], (QueueDevice::Sent{SM_ENCODER_COMMAND, {0x83, 56, 0, 0}}));
  device.sent.clear();
  std::vector<uint8_t> many = {31};
  for (int i = 0; i < 31; ++i) many.push_back(static_cast<uint8_t>(0x81 + i));
  Receive(SM_GET_CODEC_LIST, many);
  // The count is limited along with the addresses: the tenth is 0x81 + 9 = 0x8a, and the requests
  // stop at 10 x 4 = 40.
  EXPECT_EQ(Doc().m_nCodecCount[0], 10) << "the first ten are kept";
  EXPECT_EQ(Doc().m_codecs[0][9].GetAddress(), 0x8a);
  EXPECT_EQ(device.sent.size(), 40u);
  many[0] = 2;  // the per-device list carries the device first
  // The telegram is now device 2, count 2 and still all 31 addresses, so a count of 2 shows that
  // the count byte decides and not the bytes that follow.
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
    // Runs right after its telegram was received, before the next row changes the document again.
    std::function<void()> check;
  };
  // The order of the rows matters. The encoder status row needs the E1 input of 4 left by the
  // status 161 row, "ok" clears the alarm that "lost" raised, and "no connection" takes back the
  // initialised state that "ok" set.
  const std::vector<Case> cases = {
      {"parameter 1", SM_SET_PARAMETER, {1, 5}, [&] { EXPECT_EQ(Doc().m_nLineInterface, 5); }},
      {"parameter 8", SM_SET_PARAMETER, {8, 3}, [&] { EXPECT_EQ(Doc().m_nLsdDataRate, 3); }},
      {"device info", SM_GET_DEVICE_INFO, {0, 7, 9}, [&] {
         EXPECT_EQ(Doc().m_nDeviceInfo[1], 9);
         EXPECT_TRUE(flag(20));
       }},
      {"stream config", SM_GET_STREAM_CONFIG, {2, 0, 3}, [&] {
         // The values go to the codecs by position, and 0 slots means that the codec is disabled.
         EXPECT_EQ(Doc().m_codecs[0][0].GetReservedSlots(), 2);
         EXPECT_TRUE(Doc().m_codecs[0][1].IsDisabled());
         EXPECT_FALSE(Doc().m_codecs[0][2].IsDisabled());
       }},
      {"SPP id", SM_SET_SPP_ID, {0x34, 0x12}, [&] {
         // The low byte comes first: 0x34, 0x12 is 0x1234. No connect is pending here, so the id
         // is stored without a link call.
         EXPECT_EQ(Doc().m_nSppId, 0x1234u);
         EXPECT_TRUE(Doc().linkCalls.empty());
       }},
      {"SPP id awaited", SM_SET_SPP_ID, {0x35, 0x12}, [&] {
         // The same kind of reply while a connect is pending ends the wait and leads to exactly
         // one link call.
         EXPECT_FALSE(Doc().m_bConnectPending);
         EXPECT_EQ(Doc().linkCalls, (std::vector<std::string>{"connection loss"}));
       }},
      {"frame counter one-way", SM_GET_FRAME_COUNTER, {3, 20, 12, 30, 0}, [&] {
         // The count comes in two parts, the high one in units of 250: 3 x 250 + 20 = 770.
         EXPECT_EQ(Doc().m_nRefFrameCount.load(), 770u);
         std::tm tm{};
         // The telegram carries a time of day but no date, so only hours, minutes and seconds are
         // compared, in local time.
         const std::time_t t = Doc().m_tRefTime.load();
         localtime_r(&t, &tm);
         EXPECT_EQ(Format("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec), "12:30:00");
       }},
      {"status 161", SM_GET_STATUS_161, {0, 0, 2, 0, 3, 0, 0, 0, 0, 0, 96, 1, 1}, [&] {
         // Both output slot bytes are 0 in this reply, yet both fields read 1 and the status bar
         // shows the normal text, so this pair is not treated as a refused value.
         EXPECT_EQ(Doc().m_nOFirstSlot, 1);
         EXPECT_EQ(Doc().m_nOUsedSlots, 1);
         EXPECT_EQ(Doc().m_nHsdInput, 1);
         EXPECT_EQ(Doc().m_nE1Input, 4) << "no input slots";
         EXPECT_EQ(Doc().m_nCfLength, 96);
         // The flag was set to true for the row before, so false is not merely its starting value.
         EXPECT_FALSE(Doc().m_bUni);
         EXPECT_TRUE(flag(12));
         EXPECT_TRUE(Doc().m_alarms[0].IsAlarmActive(89));
         EXPECT_EQ(host->views.statusText, "settings received from the Korva");
       }},
      {"encoder status", SM_GET_ENCODER_STATUS, {0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0, 0x00}, [&] {
         // The byte 0x80 marks a codec as synchronous and 0x00 does not; one codec without it is
         // enough to make the common flag false.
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
         // The first byte selects the device, the second is its state; the reply without a device
         // byte goes to index 0.
         EXPECT_EQ(Doc().m_nLinkState[2], 4);
         EXPECT_TRUE(flag(15));
       }},
      {"device answered", RDZ_DEVICE_ANSWERED, {7}, [&] {
         // Earlier rows may have left requests in the list, so the expected three are counted from
         // its end. The check on the size guards n - 3, which is unsigned and would wrap for a
         // shorter list.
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
         // The whole list is compared, so the start is finished exactly once up to this row.
         EXPECT_EQ(Doc().finishes, (std::vector<std::pair<int, int>>{{1, 10}}));
         EXPECT_TRUE(Doc().m_bDeviceInitialised);
       }},
      {"no connection", SM_NO_CONNECTION, {}, [&] {
         EXPECT_EQ(dialogs.buttonBoxes.back(), "No Connection to Service Multiplexer 100 101 103 102 2");
         EXPECT_FALSE(Doc().m_bDeviceInitialised);
         EXPECT_EQ(dialogs.splash.back(), "100 Finishing initialization");
       }},
      {"not acknowledged", SM_TG_NOT_ACKNOWLEDGED, {2, 0xA4, 0x55, 1}, [&] {
         // The first byte is the attempt, the next two appear in hex in the brackets, and the last
         // is the number after KORVA.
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
         // The telegram fills the buffer with no terminating zero, so the text has to be bounded
         // by the buffer size and not by a search for its end.
         EXPECT_NE(dialogs.traces[kTraceDevice].find(std::string(kDeviceBufferSize, 'T')), std::string::npos);
       }},
  };
  // No row sends a codec list, so the number of codecs is set by hand.
  Doc().m_nCodecCount[0] = 2;
  Doc().m_bTwoDevices = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These flags are set just before their own row, because the rows ahead of it expect the
    // document without them.
    if (std::string(c.what) == "SPP id awaited") Doc().m_bConnectPending = true;
    if (std::string(c.what) == "frame counter one-way") Doc().m_bUni = true;
    Receive(c.code, c.data);
    c.check();
  }
}

TEST_F(ReceiveLoop, EncoderRepliesFindTheirCodecByAddress) {
  Receive(SM_GET_CODEC_LIST, {2, 0x81, 0x82});
  device.sent.clear();
  // The zeros end both texts: the first fills bytes 2 to 11 and byte 12 stays 0, the name fills
  // bytes 13 to 25.
  std::vector<uint8_t> identity(30, 0);
  identity[0] = 0x82;
  identity[1] = 56;
  std::memcpy(identity.data() + 2, "ID-TEXT-10", 10);
  std::memcpy(identity.data() + 13, "Encoder name!", 13);
  Receive(SM_ENCODER_COMMAND, identity);
  // Address 0x82 is second in the list, so the reply lands at index 1 although it is the first to
  // arrive.
  EXPECT_EQ(Doc().m_codecs[0][1].GetInfoText(), "ID-TEXT-10");
  EXPECT_EQ(Doc().m_codecs[0][1].GetName(), "Encoder name!");
  Receive(SM_ENCODER_COMMAND, {0x81, 80, 0, 0, 5});
  EXPECT_EQ(Doc().m_codecs[0][0].GetLci(), 5);
  Receive(SM_ENCODER_COMMAND, {0x99, 80, 0, 0, 6});  // no codec of that address
  // The 6 sent to the unknown address must not fall back to the first codec, which keeps its 5.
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

// A value of the device outside its range is not taken: the setting keeps what it was, the
// protocol file gets an error line and the status bar says which value was refused. The
// values at the ends of each range are taken.
TEST_F(ReceiveLoop, ValuesOutsideTheirRangesAreRefused) {
  Doc().m_log.SwitchOn();
  // Reads the log file again on each call and returns all refusals so far, so the rows compare the
  // size before and after. A file that cannot be read counts as having no lines.
  auto errors = [&] {
    std::vector<std::string> out;
    for (const std::string& l : ReadTextLines(Doc().m_log.PathOf(std::time(nullptr))).value_or(std::vector<std::string>{}))
      if (l.find(" ERR MK        KORVA reply") != std::string::npos) out.push_back(l);
    return out;
  };
  // a device whose settings are known: output slots 1..30, HSD at 192 kbit/s, the back
  // channel on input slot 7, a control-file length of 128, LSD on; two codecs with 4 and
  // 5 reserved slots, the third disabled; LCI 30 for the first; a frame reference
  const std::vector<uint8_t> good161 = {1, 30, 3, 0, 7, 1, 0, 0, 0, 0, 128, 1, 0};
  Receive(SM_GET_STATUS_161, good161);
  // The list has to come before the LCI reply below, since that reply finds its codec by address.
  Receive(SM_GET_CODEC_LIST, {2, 0x81, 0x82});
  Receive(SM_GET_STREAM_CONFIG, {4, 5, 0});
  Receive(SM_ENCODER_COMMAND, {0x81, 80, 0, 0, 30});
  Receive(SM_SET_PARAMETER, {1, 0});
  Receive(SM_SET_PARAMETER, {4, 1});
  Receive(SM_SET_PARAMETER, {28, 1});
  Receive(SM_SET_PARAMETER, {8, 4});
  Doc().m_bUni = true;  // one-way: the device's counter is the reference
  Receive(SM_GET_FRAME_COUNTER, {3, 20, 12, 30, 0});
  Doc().m_bUni = false;
  ASSERT_TRUE(errors().empty());
  ASSERT_EQ(Doc().m_nRefFrameCount.load(), 770u);
  // Kept for known(): a refused counter reply must leave both the count and the time as they were.
  const uint32_t refCount = Doc().m_nRefFrameCount.load();
  const std::time_t refTime = Doc().m_tRefTime.load();

  // Copies the good reply and changes only the given bytes, so that a refusal can come from
  // nothing but those.
  auto with161 = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes) {
    std::vector<uint8_t> d = good161;
    for (const auto& [i, v] : changes) d[i] = v;
    return d;
  };
  // Checks all the settings after each row and not just the refused one, so a bad value that
  // spills into a neighbouring field shows up too. It also proves that each row starts from the
  // same state.
  auto known = [&] {
    EXPECT_EQ(Doc().m_nOFirstSlot, 1);
    EXPECT_EQ(Doc().m_nOUsedSlots, 30);
    EXPECT_EQ(Doc().m_nHsdDataRate, 3);
    EXPECT_EQ(Doc().m_nHsdInput, 1);
    EXPECT_EQ(Doc().m_nE1Input, 0);
    EXPECT_EQ(Doc().m_nIFirstSlot, 7);
    EXPECT_EQ(Doc().m_nIUsedSlots, 1);
    EXPECT_EQ(Doc().m_nCfLength, 128);
    EXPECT_EQ(Doc().m_nLineInterface, 0);
    EXPECT_EQ(Doc().m_nLineClk, 1);
    EXPECT_EQ(Doc().m_nFrameFormat, 1);
    EXPECT_EQ(Doc().m_nLsdDataRate, 4);
    EXPECT_EQ(Doc().m_codecs[0][0].GetReservedSlots(), 4);
    EXPECT_EQ(Doc().m_codecs[0][1].GetReservedSlots(), 5);
    EXPECT_EQ(Doc().m_codecs[0][2].GetReservedSlots(), 0);
    EXPECT_TRUE(Doc().m_codecs[0][2].IsDisabled());
    EXPECT_EQ(Doc().m_codecs[0][0].GetLci(), 30);
    EXPECT_EQ(Doc().m_nRefFrameCount.load(), refCount);
    EXPECT_EQ(Doc().m_tRefTime.load(), refTime);
  };
  struct Case {
    const char* what;
    unsigned code;
    std::vector<uint8_t> data;
    std::string refused;  // the text of the log line and the status bar
    // True for the counter rows: outside one-way operation even a valid counter leaves the
    // reference alone, so an unchanged reference would prove nothing.
    bool uni = false;
  };
  // The limit for used slots depends on the first slot, as the last one may be 31 at most: from
  // slot 10 that leaves 31 - 10 + 1 = 22, from slot 31 just 1. A high part of 20 is refused
  // because 20 x 250 = 5000 is past the highest count, 4999.
  const std::vector<Case> cases = {
      {"98 used output slots", SM_GET_STATUS_161, with161({{1, 98}}), "used output slots 98 is outside 1 to 31"},
      {"first output slot 32", SM_GET_STATUS_161, with161({{0, 32}}), "first output slot 32 is outside 1 to 31"},
      {"output slots past slot 31", SM_GET_STATUS_161, with161({{0, 10}, {1, 23}}),
       "used output slots 23 is outside 1 to 22"},
      {"HSD rate 7", SM_GET_STATUS_161, with161({{2, 7}}), "HSD data rate 7 is outside 0 to 6"},
      {"input slot 0", SM_GET_STATUS_161, with161({{4, 0}}), "first input slot 0 is outside 1 to 31"},
      {"input slots past slot 31", SM_GET_STATUS_161, with161({{4, 31}, {5, 2}}),
       "used input slots 2 is outside 1 to 1"},
      {"control-file length 32", SM_GET_STATUS_161, with161({{10, 32}}),
       "control-file length 32 is outside 33 to 255"},
      {"control-file length 0", SM_GET_STATUS_161, with161({{10, 0}}), "control-file length 0 is outside 33 to 255"},
      {"line interface 3", SM_SET_PARAMETER, {1, 3}, "line interface 3 is outside 0, 2 or 5"},
      {"clock 3", SM_SET_PARAMETER, {4, 3}, "clock 3 is outside 0 to 2"},
      {"frame format 2", SM_SET_PARAMETER, {28, 2}, "frame format 2 is outside 0 to 1"},
      {"LSD rate 7", SM_SET_PARAMETER, {8, 7}, "LSD data rate 7 is outside 0 to 6"},
      {"LSD rate 255", SM_SET_PARAMETER, {8, 255}, "LSD data rate 255 is outside 0 to 6"},
      {"32 reserved slots", SM_GET_STREAM_CONFIG, {4, 5, 32}, "reserved slots of codec 3 32 is outside 0 to 31"},
      {"98 reserved slots", SM_GET_STREAM_CONFIG, {98, 5, 0}, "reserved slots of codec 1 98 is outside 0 to 31"},
      {"frame count 5000", SM_GET_FRAME_COUNTER, {20, 0, 12, 30, 0}, "frame count high part 20 is outside 0 to 19",
       true},
      {"frame count low part 250", SM_GET_FRAME_COUNTER, {3, 250, 12, 30, 0},
       "frame count low part 250 is outside 0 to 249", true},
      {"hour 24", SM_GET_FRAME_COUNTER, {3, 20, 24, 30, 0}, "hours 24 is outside 0 to 23", true},
      {"minute 60", SM_GET_FRAME_COUNTER, {3, 20, 12, 60, 0}, "minutes 60 is outside 0 to 59", true},
      {"second 60", SM_GET_FRAME_COUNTER, {3, 20, 12, 30, 60}, "seconds 60 is outside 0 to 59", true},
      {"LCI 4", SM_ENCODER_COMMAND, {0x81, 80, 0, 0, 4}, "level control interval 4 is outside 5 to 60"},
      {"LCI 61", SM_ENCODER_COMMAND, {0x81, 80, 0, 0, 61}, "level control interval 61 is outside 5 to 60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc().m_bUni = c.uni;
    // Cleared so that the text of the row before cannot pass for this one's.
    host->views.statusText.clear();
    const size_t before = errors().size();
    Receive(c.code, c.data);
    known();
    const std::string text = Format("KORVA reply %u: ", c.code) + c.refused + " and not taken";
    EXPECT_EQ(host->views.statusText, text);
    const std::vector<std::string> after = errors();
    // Exactly one line is added per refused value. The assertion stops the test before back() is
    // called on a list that might be empty.
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_NE(after.back().find(text), std::string::npos) << after.back();
  }
  Doc().m_bUni = false;

  // the rest of a reply with one value refused is taken
  Receive(SM_GET_STATUS_161, with161({{1, 98}, {10, 96}}));
  EXPECT_EQ(Doc().m_nOUsedSlots, 30);
  EXPECT_EQ(Doc().m_nCfLength, 96);
  // The middle value 32 is refused and its codec keeps 5, while the 6 ahead of it is taken.
  Receive(SM_GET_STREAM_CONFIG, {6, 32, 0});
  EXPECT_EQ(Doc().m_codecs[0][0].GetReservedSlots(), 6);
  EXPECT_EQ(Doc().m_codecs[0][1].GetReservedSlots(), 5);
  // two values refused: both logged, the status bar names the first
  const size_t two = errors().size();
  // Three bytes change but only 98 and 9 are out of range. The status bar names the used slots,
  // which come before the HSD rate in the reply, and counts the other.
  Receive(SM_GET_STATUS_161, with161({{1, 98}, {10, 107}, {2, 9}}));
  EXPECT_EQ(errors().size(), two + 2);
  EXPECT_EQ(host->views.statusText,
            "KORVA reply 161: used output slots 98 is outside 1 to 31 and not taken (and 1 more)");
  EXPECT_EQ(Doc().m_nCfLength, 107) << "107 bytes is a control-file length";
  // the ends of the ranges are taken, without an error line
  const size_t before = errors().size();
  // Slot 31 with one slot used just reaches the last slot; the reply further down does the same
  // from slot 1 with 31 used.
  Receive(SM_GET_STATUS_161, {31, 1, 6, 0, 31, 1, 0, 0, 0, 0, 33, 0, 0});
  EXPECT_EQ(host->views.statusText, "settings received from the Korva");
  EXPECT_EQ(Doc().m_nOFirstSlot, 31);
  EXPECT_EQ(Doc().m_nOUsedSlots, 1);
  EXPECT_EQ(Doc().m_nHsdDataRate, 6);
  EXPECT_EQ(Doc().m_nIFirstSlot, 31);
  EXPECT_EQ(Doc().m_nCfLength, 33);
  Receive(SM_GET_STATUS_161, {1, 31, 0, 0, 1, 31, 0, 0, 0, 0, 255, 0, 0});
  EXPECT_EQ(Doc().m_nOUsedSlots, 31);
  EXPECT_EQ(Doc().m_nIUsedSlots, 31);
  EXPECT_EQ(Doc().m_nCfLength, 255);
  Receive(SM_SET_PARAMETER, {1, 5});
  EXPECT_EQ(Doc().m_nLineInterface, 5);
  Receive(SM_SET_PARAMETER, {8, 6});
  EXPECT_EQ(Doc().m_nLsdDataRate, 6);
  Receive(SM_GET_STREAM_CONFIG, {31, 0, 0});
  EXPECT_EQ(Doc().m_codecs[0][0].GetReservedSlots(), 31);
  Receive(SM_GET_FRAME_COUNTER, {19, 249, 12, 30, 0});
  EXPECT_EQ(Doc().m_nRefFrameCount.load(), refCount) << "not one-way: no new reference";
  Doc().m_bUni = true;
  // The highest count there is: 19 x 250 + 249 = 4999, at the last second of a day.
  Receive(SM_GET_FRAME_COUNTER, {19, 249, 23, 59, 59});
  EXPECT_EQ(Doc().m_nRefFrameCount.load(), 4999u);
  Receive(SM_ENCODER_COMMAND, {0x81, 80, 0, 0, 60});
  EXPECT_EQ(Doc().m_codecs[0][0].GetLci(), 60);
  EXPECT_EQ(errors().size(), before);
}

TEST_F(ReceiveLoop, WithTheSwitchOffNothingIsDrained) {
  Doc().m_bDeviceMessages = false;
  Receive(SM_LINK_STATE_REPLY, {6});
  // The notification leaves the telegram in the queue, neither fetched nor dropped.
  EXPECT_EQ(device.queue.size(), 1u);
  Doc().m_bDeviceMessages = true;
  // Raises the notification without pushing anything, so the link state that arrives can only be
  // the telegram held back before.
  Doc().OnCommand(static_cast<int>(kDeviceNotificationId));
  EXPECT_TRUE(device.queue.empty());
  EXPECT_EQ(Doc().m_nLinkState[0], 6);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
