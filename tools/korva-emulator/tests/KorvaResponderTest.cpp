// What the emulated device answers: the host's telegrams as the device link library's send
// table builds them, the device's replies as its receive table hands them to the
// application. A fresh device reports its delivered settings, the encoders it was given
// and no alarm; after a device set-up it reports what the host set; alarms, encoder
// synchronisation and line failures come only from its commands.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/Format.h"
#include "devicelink/CommandCodes.h"
#include "devicelink/ReceiveTable.h"
#include "devicelink/SendTable.h"
#include "platform/Clock.h"
#include "tools/korva-emulator/KorvaEmulator.h"
#include "tools/korva-emulator/KorvaResponder.h"

namespace vyd::korva {
namespace {

namespace dl = devicelink;

class NoSecrets final : public dl::DeviceSecrets {
 public:
  std::string ServiceWord() override { return "word"; }
  std::string DefaultPassword() override { return "password"; }
};

std::string Hex(const uint8_t* data, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += Format(i ? " %02X" : "%02X", data[i]);
  return s;
}
std::string Hex(const Bytes& b) { return Hex(b.data(), b.size()); }

// The device before a host, with the library's send and receive tables on either side.
class Host {
 public:
  explicit Host(KorvaResponder& device) : device_(device) {}
  // Sends the command as SendCommand would and gives every reply as GetCommand hands it
  // to the application: "code bytes".
  std::vector<std::string> Send(uint32_t code, const Bytes& data = {}) {
    const dl::SendPlan plan = dl::PlanSendCommand(code, data.empty() ? nullptr : data.data(), false, secrets_);
    EXPECT_EQ(plan.kind, dl::SendPlan::Kind::Send) << code;
    std::vector<std::string> replies;
    for (const dl::OutTelegram& t : plan.Telegrams()) {
      const std::span<const uint8_t> bytes = t.Bytes();
      for (Bytes reply : device_.Answer(Bytes(bytes.begin(), bytes.end()))) {
        reply[4] = static_cast<uint8_t>(reply.size());
        dl::TelegramRecord record;
        std::memcpy(record.Telegram, reply.data(), reply.size());
        uint8_t buffer[dl::kCommandBufferSize] = {};
        const dl::Decoded d = dl::DecodeTelegram(record, buffer, nullptr);
        EXPECT_EQ(d.status, dl::Decoded::Status::Result) << Hex(reply);
        replies.push_back(Format("%u ", d.code) + Hex(buffer, d.size));
      }
    }
    return replies;
  }
  // The one reply's bytes.
  std::string Ask(uint32_t code, const Bytes& data = {}) {
    const std::vector<std::string> replies = Send(code, data);
    EXPECT_EQ(replies.size(), 1u) << code;
    return replies.empty() ? "" : replies.front();
  }

 private:
  KorvaResponder& device_;
  NoSecrets secrets_;
};

// A fresh device holds its delivered settings and reports no alarm: its two encoders with
// 4 reserved slots each and nothing on air, the line from slot 1 with 30 slots, a
// control-file length of 128, the back channel on slot 1, every encoder synchronous and
// every line input good.
TEST(KorvaResponder, AFreshDeviceReportsItsDeliveredSettingsAndNoAlarm) {
  KorvaResponder device;
  Host host(device);
  EXPECT_EQ(host.Ask(dl::SM_GET_STATUS_161), "161 01 1E 00 00 01 01 00 00 00 00 80 00 00");
  EXPECT_EQ(host.Ask(dl::SM_GET_STREAM_CONFIG), "88 04 04 " + Hex(Bytes(8, 0)) + " 04 04 " + Hex(Bytes(68, 0)));
  EXPECT_EQ(host.Ask(dl::SM_GET_ALARM_STATUS), "29 " + Hex(Bytes(15, 0)));
  EXPECT_EQ(host.Ask(dl::SM_GET_ENCODER_STATUS), "162 80 80 00 00 00 00 00 00 00 00 80 80 00 01");
  EXPECT_EQ(host.Ask(dl::SM_GET_CODEC_LIST), "56 02 21 22");
  for (uint8_t id : {1, 4, 28, 8}) EXPECT_EQ(host.Ask(dl::SM_GET_PARAMETER, {id}), Format("1 %02X 00", id));
  EXPECT_EQ(host.Ask(dl::SM_GET_DEVICE_RECORD), "169 " + Hex(Bytes(78, 0)));
  // the encoders: no alarm bits, the level control interval 60, their parameters as a
  // fresh board has them (level 2, impedance 1, a Layer II encoder: model byte 11)
  for (uint8_t board : {0x21, 0x22}) {
    SCOPED_TRACE(board);
    EXPECT_EQ(host.Ask(dl::SM_ENCODER_COMMAND, {board, 52, 0, 0}), Format("512 %02X 34 00 00 00 00 00 00 00 00", board));
    EXPECT_EQ(host.Ask(dl::SM_ENCODER_COMMAND, {board, 80, 0, 0}), Format("512 %02X 50 00 00 3C 00 00 00 00 00", board));
    EXPECT_EQ(host.Ask(dl::SM_ENCODER_COMMAND, {board, 27, 0, 0}),
              Format("512 %02X 1B 12 00 02 02 05 01 09 00 0E 00 0F 00 13 00 18 0B 39 00", board));
  }
}

// The encoders it was given, and no others: three boards give three codecs, each with its
// reserved slots and its synchronous bit, the other seven slots empty.
TEST(KorvaResponder, ReportsTheEncodersItWasGiven) {
  KorvaResponder device;
  device.SetEncoders({0x81, 0x82, 0x85});
  Host host(device);
  EXPECT_EQ(host.Ask(dl::SM_GET_CODEC_LIST), "56 03 81 82 85");
  EXPECT_EQ(host.Ask(dl::SM_GET_STREAM_CONFIG), "88 04 04 04 " + Hex(Bytes(7, 0)) + " 04 04 04 " + Hex(Bytes(67, 0)));
  EXPECT_EQ(host.Ask(dl::SM_GET_ENCODER_STATUS), "162 80 80 80 00 00 00 00 00 00 00 80 80 00 01");
  // encoders on the encoder addresses are DAB encoders (model byte 18)
  EXPECT_EQ(host.Ask(dl::SM_ENCODER_COMMAND, {0x85, 27, 0, 0}),
            "512 85 1B 12 00 02 02 05 01 09 00 0E 00 0F 00 13 00 18 12 39 00");
  EXPECT_TRUE(host.Send(dl::SM_ENCODER_COMMAND, {0x21, 27, 0, 0}).empty()) << "no board at 0x21";
}

// The device set-up's telegrams, in the order the main program sends them, and what the
// device reports afterwards: every setting as the host gave it.
TEST(KorvaResponder, AfterADeviceSetUpItReportsWhatTheHostSet) {
  KorvaResponder device;
  Host host(device);
  auto none = [&](uint32_t code, const Bytes& data = {}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(host.Send(code, data), std::vector<std::string>{});
  };
  none(dl::SM_DISCONNECT);
  EXPECT_EQ(host.Send(dl::SM_SERVICE_LOGIN), std::vector<std::string>{"288 4F 4B 00 00"});
  for (const Bytes& p : std::vector<Bytes>{{1, 0}, {4, 1}, {28, 1}, {21, 1}, {68, 1}, {69, 2}, {74, 1}})
    none(dl::SM_SET_PARAMETER, p);
  none(dl::SM_SAVE_CODEC_CONFIG);
  none(dl::SM_SET_SLOT_CONFIG, {3, 6, 0, 0, 0, 0, 0, 0, 0, 0, 3, 6, 0, 0, 0, 0, 0, 0, 0, 0});
  // the first encoder's settings; the encoder answers each with its parameters
  for (const Bytes& e : std::vector<Bytes>{{0x21, 2, 4, 0}, {0x21, 5, 0, 0}, {0x21, 9, 1, 0}, {0x21, 14, 1, 0},
                                           {0x21, 15, 1, 0}, {0x21, 70, 30, 0}, {0x21, 50, 7, 0}, {0x21, 69, 0, 0},
                                           {0x21, 19, 1, 0}, {0x21, 6, 36, 0}})
    EXPECT_EQ(host.Send(dl::SM_ENCODER_COMMAND, e).size(), 1u);
  Bytes name = {0x21, 57, 3};
  for (char c : std::string("Studio A")) name.push_back(static_cast<uint8_t>(c));
  name.resize(21, 0);
  EXPECT_EQ(host.Send(dl::SM_ENCODER_COMMAND, name).size(), 1u);
  EXPECT_EQ(host.Ask(dl::SM_SET_SPP_ID, {0x34, 0x12}), "92 34 12");
  Bytes ids;
  for (int i = 0; i < 20; ++i) {
    const int id = i < 10 ? i + 1 : 4000 + i - 10;
    ids.push_back(static_cast<uint8_t>(id & 0xFF));
    ids.push_back(static_cast<uint8_t>(id >> 8));
  }
  EXPECT_EQ(host.Ask(dl::SM_SET_STREAM_IDS, ids).substr(0, 15), "90 00 01 00 02 ");
  none(dl::SM_SET_STI_TX_SLOTS, {5, 12, 96, 0});
  none(dl::SM_SET_STI_HSD_INPUT, {3, 0, 1, 4});
  none(dl::SM_SET_STI_E1_INPUT, {0, 7, 1});
  EXPECT_EQ(host.Send(dl::SM_STORE_ENCODER_LIST), std::vector<std::string>{"288 4F 4B 00 00"});
  none(dl::SM_STI_SAVE);
  EXPECT_EQ(host.Send(dl::SM_ENCODER_COMMAND, {0xFF, 0x1F}).size(), 2u) << "both encoders answer";
  none(dl::SM_CALL);
  none(dl::SM_STI_M);

  EXPECT_EQ(host.Ask(dl::SM_GET_STATUS_161), "161 05 0C 03 00 07 01 00 00 00 00 60 01 00");
  for (const auto& [id, value] : std::vector<std::pair<uint8_t, uint8_t>>{{1, 0}, {4, 1}, {28, 1}, {8, 4}})
    EXPECT_EQ(host.Ask(dl::SM_GET_PARAMETER, {id}), Format("1 %02X %02X", id, value));
  EXPECT_EQ(host.Ask(dl::SM_GET_STREAM_CONFIG), "88 03 06 " + Hex(Bytes(8, 0)) + " 03 06 " + Hex(Bytes(68, 0)));
  EXPECT_EQ(host.Ask(dl::SM_ENCODER_COMMAND, {0x21, 27, 0, 0}),
            "512 21 1B 1A 00 02 04 05 00 09 01 0E 01 0F 01 13 01 18 0B 39 53 74 75 64 69 6F 20 41 00");
  EXPECT_EQ(host.Ask(dl::SM_ENCODER_COMMAND, {0x21, 80, 0, 0}), "512 21 50 00 00 1E 00 00 00 00 00");
  const std::string info = host.Ask(dl::SM_ENCODER_COMMAND, {0x21, 56, 0, 0});
  EXPECT_NE(info.find(Hex(Bytes{'S', 't', 'u', 'd', 'i', 'o', ' ', 'A', ' ', ' ', ' ', ' ', ' '})), std::string::npos)
      << "the name it was given: " << info;
  // the second encoder kept what a fresh board has
  EXPECT_EQ(host.Ask(dl::SM_ENCODER_COMMAND, {0x22, 80, 0, 0}), "512 22 50 00 00 3C 00 00 00 00 00");

  const DeviceSettings s = device.Settings();
  EXPECT_EQ(s.sppId, 0x1234);
  EXPECT_EQ(s.lsdInput, 1);
  EXPECT_EQ(Hex(Bytes(s.streamIds.begin(), s.streamIds.begin() + 4)), "00 01 00 02");
}

// A reconfiguration's streams are what the stream configuration reports afterwards: rate,
// type and sampling code of each encoder slot, and the external slots' flags and ids.
TEST(KorvaResponder, TheStreamConfigurationFollowsTheLastReconfiguration) {
  KorvaResponder device;
  Host host(device);
  Bytes block(62, 0);
  block[0] = 0xFF;
  block[1] = 0xFF;
  block[2] = 16, block[3] = 3, block[4] = 2;  // encoder slot 0: 128 kbit/s
  block[5] = 24, block[6] = 3, block[7] = 18;  // slot 1: 192 kbit/s, low sampling rate
  block[32 + 3] = 0x91, block[33 + 3] = 0x0F, block[34 + 3] = 0xA1;  // external stream 4001
  EXPECT_TRUE(host.Send(dl::SM_SMUX_RECONFIG, block).empty());
  Bytes expected(80, 0);
  expected[0] = expected[1] = expected[10] = expected[11] = 4;
  expected[20] = 16, expected[21] = 24;
  expected[30] = 3, expected[31] = 3;
  expected[40] = 2, expected[41] = 18;
  expected[51] = 0x91, expected[61] = 0x0F, expected[71] = 0xA1;
  EXPECT_EQ(host.Ask(dl::SM_GET_STREAM_CONFIG), "88 " + Hex(expected));
}

// The frame counter counts frames of 24 ms since local midnight, modulo 5000, on the
// device's clock, and gives its time of day.
TEST(KorvaResponder, TheFrameCounterRunsOnItsClock) {
  platform::SystemTime noon = platform::ToSystemTime(0, true);
  noon.year = 2024, noon.month = 3, noon.day = 5, noon.hour = 12, noon.minute = 30, noon.second = 1;
  const int64_t seconds = platform::FromLocalTime(noon);
  ASSERT_GT(seconds, 0);
  platform::ManualClock clock(0, seconds * 1000 + 200);
  KorvaResponder device;
  device.SetClock(&clock);
  Host host(device);
  // 12:30:01.200 is 45 001 200 ms, 1 875 050 frames: 50 after the last full turn
  EXPECT_EQ(host.Ask(dl::SM_GET_FRAME_COUNTER), "89 00 32 0C 1E 01");
  clock.Advance(24 * 251);
  EXPECT_EQ(host.Ask(dl::SM_GET_FRAME_COUNTER), "89 01 33 0C 1E 07");  // 301 frames, 6 s later
  clock.Advance(24 * 4699);
  EXPECT_EQ(host.Ask(dl::SM_GET_FRAME_COUNTER), "89 00 00 0C 20 00");  // the turn is complete, at 12:32:00
}

// Alarms, encoder synchronisation and line failures are the device's commands' only.
TEST(KorvaResponder, AlarmsComeFromItsCommands) {
  KorvaEmulator emulator;
  ASSERT_TRUE(emulator.Start(1));
  KorvaResponder& device = emulator.Responder(1);
  Host host(device);
  struct Case {
    const char* command;
    uint32_t code;
    Bytes data;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"alarm 9 on", dl::SM_GET_ALARM_STATUS, {}, "29 00 01 " + Hex(Bytes(13, 0))},
      {"alarm 40 on", dl::SM_GET_ALARM_STATUS, {}, "29 00 01 00 00 80 " + Hex(Bytes(10, 0))},
      {"alarm 9 off", dl::SM_GET_ALARM_STATUS, {}, "29 00 00 00 00 80 " + Hex(Bytes(10, 0))},
      {"alarm on", dl::SM_GET_STATUS_161, {}, "161 01 1E 00 00 01 01 00 00 00 00 80 00 01"},
      {"alarm off", dl::SM_GET_STATUS_161, {}, "161 01 1E 00 00 01 01 00 00 00 00 80 00 00"},
      {"alarm 53 on 22", dl::SM_ENCODER_COMMAND, {0x22, 52, 0, 0}, "512 22 34 00 00 01 00 00 00 00 00"},
      {"alarm 68 on 22", dl::SM_ENCODER_COMMAND, {0x22, 52, 0, 0}, "512 22 34 00 00 01 80 00 00 00 00"},
      {"sync 21 off", dl::SM_GET_ENCODER_STATUS, {}, "162 00 80 00 00 00 00 00 00 00 00 80 80 00 01"},
      {"line e1 fail", dl::SM_GET_ENCODER_STATUS, {}, "162 00 80 00 00 00 00 00 00 00 00 00 80 00 01"},
      {"line lsd fail", dl::SM_GET_ENCODER_STATUS, {}, "162 00 80 00 00 00 00 00 00 00 00 00 80 00 00"},
      {"line e1 ok", dl::SM_GET_ENCODER_STATUS, {}, "162 00 80 00 00 00 00 00 00 00 00 80 80 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::ostringstream said;
    EXPECT_TRUE(emulator.Command(c.command, said)) << said.str();
    EXPECT_EQ(host.Ask(c.code, c.data), c.reply);
  }
  std::ostringstream said;
  EXPECT_TRUE(emulator.Command("status", said));
  EXPECT_NE(said.str().find("alarm 40, encoder 21 not synchronous, alarm 53 of encoder 22, alarm 68 of encoder 22, "
                            "LSD input failed"),
            std::string::npos)
      << said.str();
  for (const char* wrong : {"alarm 41 on", "alarm 44 on 21", "alarm 45 on 23", "alarm 9 maybe", "sync 23 off",
                            "line x21 fail", "line e1 broken"}) {
    std::ostringstream out;
    EXPECT_FALSE(emulator.Command(wrong, out)) << wrong;
    EXPECT_EQ(out.str().rfind("usage: ", 0), 0u) << wrong << ": " << out.str();
  }
  // what the host set, as the command shows it
  host.Send(dl::SM_SET_STI_TX_SLOTS, {2, 8, 64, 0});
  std::ostringstream settings;
  EXPECT_TRUE(emulator.Command("settings", settings));
  EXPECT_NE(settings.str().find("output slots 8 from 2, control file 64 bytes"), std::string::npos) << settings.str();
  EXPECT_NE(settings.str().find("encoder 1 at 21: 4 slots"), std::string::npos) << settings.str();
}

}  // namespace
}  // namespace vyd::korva
