// GetCommand's table: each received telegram (with its CRC behind it, as the link queues
// it) against the code and the buffer the application gets, and what the download link
// keeps of it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devicelink/CommandCodes.h"
#include "devicelink/KelvraApp.h"
#include "devicelink/tests/KelvraBench.h"
#include "platform/Log.h"

namespace vyd::devicelink::testing {
namespace {

// A received telegram: [3, 0, 7, 0, L, type, bytes] and its CRC, or with the length byte
// given (a telegram that claims less than it holds).
TelegramRecord Received(uint8_t type, const Bytes& bytes, int length = -1) {
  TelegramRecord r;
  Bytes t = {3, 0, 7, 0, 0, type};
  t.insert(t.end(), bytes.begin(), bytes.end());
  t[4] = static_cast<uint8_t>(length < 0 ? t.size() : static_cast<size_t>(length));
  std::memcpy(r.Telegram, t.data(), t.size());
  const uint16_t crc = CalcTelegramCrc(r.Telegram, r.Length());
  r.Telegram[r.Length()] = static_cast<uint8_t>(crc);
  r.Telegram[r.Length() + 1] = static_cast<uint8_t>(crc >> 8);
  return r;
}
Bytes Seq(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// An encoder reply of `length` bytes: board, sub-command, bytes 8 .. on the pattern; the
// texts at 50, 70 and 81 and the byte at 109 (110 for 231, one further on) set.
Bytes EncoderInfo(uint8_t sub, size_t length, size_t shift) {
  Bytes b = Seq(length - 6, 0);
  b[0] = 0x21;
  b[1] = sub;
  if (shift) b[2] = 2;  // the device
  auto put = [&](size_t at, const char* s) { std::memcpy(b.data() + at + shift - 6, s, std::strlen(s)); };
  put(50, "ENCODER-21");
  put(70, "V1.02.03");
  put(81, "SN-0000000021");
  b[109 + shift - 6] = 0x55;
  return b;
}
std::string HexOf(const std::string& s) { return Hex(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

struct ReceiveCase {
  std::string name;
  TelegramRecord telegram;
  std::string got;  // "code bytes", or "" for no result
};

std::vector<ReceiveCase> Cases() {
  const uint8_t l = TGT_COMMAND, enc = TGT_ENCODER_REPLY;
  const std::string info56 = "512 21 38 " + HexOf("ENCODER-21") + " 00 " + HexOf("SN-0000000021") + " 00 " +
                             HexOf("V1.02.03") + " 00";
  const std::string info231 = "512 21 E7 02 " + HexOf("ENCODER-21") + " 00 " + HexOf("SN-0000000021") + " 00 " +
                              HexOf("V1.02.03") + " 00";
  return {
      {"a console answer", Received(TGT_TEXT_REPLY, {'o', 'k', 0}), "288 6F 6B 00 00"},
      {"a console text", Received(TGT_TEXT, {'h', 'i', 0}), "288 68 69 00 00"},
      {"a console line starts with a line feed", Received(TGT_TEXT_LINE, {'r', 0}), "288 0A 72 00 00"},
      {"1 parameter", Received(l, {1, 4, 9}), "1 04 09"},
      {"28 device information", Received(l, Cat({28}, Seq(10, 0))), "28 " + Hex(Seq(10, 0))},
      {"29 skips bytes 13 and 14", Received(l, Cat({29}, Seq(17, 0x40))), "29 40 41 42 43 44 45 48 49 4A 4B 4C 4D 4E 4F 50"},
      {"43 gives nothing", Received(l, {43, 1}), ""},
      {"56 counts to the first zero", Received(l, {56, 0x21, 0x22, 0x23, 0, 0x77}), "56 03 21 22 23"},
      {"56 stops at the telegram's end, not in its CRC", Received(l, {56, 0x21, 0x22}), "56 02 21 22"},
      {"56 counts at most 31", Received(l, Cat({56}, Seq(40, 1))), "56 1F " + Hex(Seq(31, 1))},
      {"85 channel, count and the text", Received(l, {85, 1, 'a', 'b', 'c'}), "85 01 03 61 62 63"},
      {"85 without a channel is short", Received(l, {85}), ""},
      {"86 applies its mask", Received(l, Cat({86, 1, 2, 3, 4, 9, 9, 0xE2}, Seq(4, 0x70))),
       "86 01 02 03 04 09 09 E2 70 71"},
      {"86 whose count outruns the telegram is short", Received(l, {86, 1, 2, 3, 4, 9, 9, 0x05}), ""},
      {"88 stream configuration", Received(l, Cat({88}, Seq(80, 1))), "88 " + Hex(Seq(80, 1))},
      {"89 frame counter", Received(l, {89, 1, 2, 3, 4, 5}), "89 01 02 03 04 05"},
      {"90 stream ids", Received(l, Cat({90}, Seq(40, 1))), "90 " + Hex(Seq(40, 1))},
      {"92 the value low byte first", Received(l, {92, 0x12, 0x34}), "92 34 12"},
      {"161", Received(l, Cat({161}, Seq(13, 1))), "161 " + Hex(Seq(13, 1))},
      {"162", Received(l, Cat({162}, Seq(14, 1))), "162 " + Hex(Seq(14, 1))},
      {"168", Received(l, {168, 1}), "168 01"},
      {"169", Received(l, Cat({169}, Seq(78, 1))), "169 " + Hex(Seq(78, 1))},
      {"224", Received(l, Cat({224, 2}, Seq(6, 1))), "224 02 " + Hex(Seq(6, 1))},
      {"225", Received(l, Cat({225, 2}, Seq(14, 1))), "225 02 " + Hex(Seq(14, 1))},
      {"226", Received(l, {226, 2, 0x21, 0x22, 0}), "226 02 02 21 22"},
      {"228", Received(l, Cat({228, 2}, Seq(78, 1))), "228 02 " + Hex(Seq(78, 1))},
      {"229", Received(l, {229, 2, 1}), "229 02 01"},
      {"230", Received(l, {230, 2}), "230 02"},
      {"231", Received(l, Cat({231, 2}, Seq(80, 1))), "231 02 " + Hex(Seq(80, 1))},
      {"232 and a byte that reads 0", Received(l, {232, 2, 0x80, 0x40, 1, 1, 1, 2}), "232 02 80 40 01 01 01 02 00"},
      {"233", Received(l, Cat({233, 2}, Seq(13, 1))), "233 02 " + Hex(Seq(13, 1))},
      {"240", Received(l, {240, 0, 0, 0, 0, 0}), "240"},
      {"241", Received(l, {241, 0, 0, 0, 0, 0}), "241"},
      {"242", Received(l, {242, 3, 0x6C, 29, 2, 0}), "242 03 6C 1D 02"},
      {"243", Received(l, {243, 1, 0x6C, 28}), "243 01 6C 1C"},
      {"244", Received(l, {244, 0, 0, 0, 0, 0}), "244"},
      {"245", Received(l, {245, 1}), "245 01"},
      {"246", Received(l, {246, 2}), "246 02"},
      {"28 shorter than its layout", Received(l, Cat({28}, Seq(9, 0))), ""},
      {"29 shorter than its layout", Received(l, Cat({29}, Seq(16, 0))), ""},
      {"169 shorter than its layout", Received(l, Cat({169}, Seq(77, 1))), ""},
      {"a command without its code", Received(l, {}), ""},
      {"an unlisted code", Received(l, {170, 0x80, 0}), ""},
      {"an unlisted type", Received('q', {1, 2, 3}), ""},
      {"a telegram the dispatcher has emptied", Received(0, {240, 0, 0, 0, 0, 0}), ""},
      {"encoder 27", Received(enc, {0x21, 27, 1, 2, 3}), "512 21 1B 04 01 02 03"},
      {"encoder 27 with nothing behind", Received(enc, {0x21, 27}), "512 21 1B 01"},
      {"encoder 232", Received(enc, {0x21, 232, 2, 1, 2, 3}), "512 21 E8 02 05 01 02 03"},
      {"encoder 232 without its device reads it as 0", Received(enc, {0x21, 232}), "512 21 E8 00 01"},
      {"encoder 56 gives its three texts", Received(enc, EncoderInfo(56, 110, 0)), info56},
      {"encoder 56 one byte short gives its texts", Received(enc, EncoderInfo(56, 110, 0), 109), info56},
      {"encoder 56 of 16 bytes reads zeros for its texts", Received(enc, Cat({0x21, 56}, Seq(8, 1))),
       "512 21 38 " + Hex(Bytes(34, 0))},
      {"encoder 231 gives its three texts", Received(enc, EncoderInfo(231, 111, 1)), info231},
      {"encoder 80", Received(enc, Cat({0x21, 80}, Seq(8, 1))), "512 21 50 01 02 03 04 05 06 07 08"},
      {"encoder 80 of 15 keeps byte 7", Received(enc, Cat({0x21, 80}, Seq(7, 1))), "512 21 50 01 02 03 04 05 06 07 00"},
      {"encoder 80 of 14 clears byte 7", Received(enc, Cat({0x21, 80}, Seq(6, 1))), "512 21 50 01 02 03 04 05 00 00 00"},
      {"encoder 80 of 9", Received(enc, {0x21, 80, 1}), "512 21 50 01 00 00 00 00 00 00 00"},
      {"encoder 233", Received(enc, Cat({0x21, 233, 2}, Seq(8, 1))), "512 21 E9 02 01 02 03 04 05 06 07 08"},
      {"encoder 233 of 16 keeps byte 8", Received(enc, Cat({0x21, 233, 2}, Seq(7, 1))),
       "512 21 E9 02 01 02 03 04 05 06 07 00"},
      {"encoder 233 of 15 clears byte 8", Received(enc, Cat({0x21, 233, 2}, Seq(6, 1))),
       "512 21 E9 02 01 02 03 04 05 00 00 00"},
      {"an encoder reply of another sub-command", Received(enc, {0x21, 5, 1, 2}), "512 21 05 01 02 00 00 00 00 00 00"},
      {"a 0xA4 telegram is read as a reply", Received(TGT_ENCODER_COMMAND, {0x21, 5, 1, 2}),
       "512 21 05 01 02 00 00 00 00 00 00"},
      {"an encoder reply without its sub-command reads it as 0", Received(enc, {0x21}),
       "512 21 00 00 00 00 00 00 00 00 00"},
  };
}

// Every case through GetCommand: one telegram in the receive queue, the code set to 0
// before the call, a buffer that shows what the call wrote.
TEST(ReceiveTable, EveryTelegramGivesItsCodeAndBuffer) {
  CKelvraApp app;
  for (const ReceiveCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    app.Link1.PushReceived(c.telegram);
    uint32_t code = 0;
    uint8_t buffer[kCommandBufferSize];
    std::memset(buffer, 0xCC, sizeof buffer);
    size_t n = 0;
    EXPECT_EQ(app.GetCommand(&code, buffer, &n), 1);
    if (c.got.empty()) {
      EXPECT_EQ(code, 0u);
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(Hex(buffer, 16), Hex(Bytes(16, 0xCC))) << "the buffer stays as it was";
    } else {
      EXPECT_EQ((Got{code, Hex(buffer, n)}).Text(), c.got);
    }
    EXPECT_EQ(app.Link1.InQueueCount(), 0u) << "the telegram is taken";
  }
  // nothing waits: 0, and the code stays 0
  uint32_t code = 0;
  uint8_t buffer[kCommandBufferSize];
  EXPECT_EQ(app.GetCommand(&code, buffer), 0);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(app.GetCommand(nullptr, buffer), 0);
  EXPECT_EQ(app.GetCommand(&code, nullptr), 0);
}

// The replies that also leave something in the download link: the device information of
// 28, the encoder information byte of encoder 56 and 231, and the response event of 43.
TEST(ReceiveTable, RepliesForTheDownloadLink) {
  CKelvraApp app;
  CDownloadLink& download = app.DownloadLink;
  EXPECT_EQ(download.GetDeviceInfo().HardwareType, 255);
  EXPECT_EQ(download.GetEncoderInfoByte(), 80);
  EXPECT_FALSE(download.ResponseEvent.IsSet());

  auto take = [&](const TelegramRecord& r) {
    app.Link1.PushReceived(r);
    uint32_t code = 0;
    uint8_t buffer[kCommandBufferSize];
    EXPECT_EQ(app.GetCommand(&code, buffer), 1);
    return code;
  };
  // a short 28 leaves the record alone; a full one fills it
  EXPECT_EQ(take(Received(TGT_COMMAND, Cat({28}, Seq(9, 0)))), 0u);
  EXPECT_EQ(download.GetDeviceInfo().HardwareType, 255);
  EXPECT_EQ(take(Received(TGT_COMMAND, Cat({28}, Seq(10, 0)))), 28u);
  const DeviceInfo info = download.GetDeviceInfo();
  EXPECT_EQ(info.HardwareType, 5);
  EXPECT_EQ(info.Data1, 1);
  EXPECT_EQ(info.Data2, 2);
  EXPECT_EQ(info.Data6, 6);
  EXPECT_EQ(info.Data7, 7);
  EXPECT_EQ(info.Bit9, 1);

  // a short encoder 56 is read, but its information byte is not in it: the byte stays
  EXPECT_EQ(take(Received(TGT_ENCODER_REPLY, EncoderInfo(56, 110, 0), 109)), 512u);
  EXPECT_EQ(download.GetEncoderInfoByte(), 80);
  EXPECT_EQ(take(Received(TGT_ENCODER_REPLY, EncoderInfo(56, 110, 0))), 512u);
  EXPECT_EQ(download.GetEncoderInfoByte(), 0x55);
  Bytes b231 = EncoderInfo(231, 111, 1);
  b231[110 - 6] = 0x66;
  EXPECT_EQ(take(Received(TGT_ENCODER_REPLY, b231)), 512u);
  EXPECT_EQ(download.GetEncoderInfoByte(), 0x66);

  // 43 sets the event, and a GetCommand loop stops at it (the code stays 0)
  EXPECT_EQ(take(Received(TGT_COMMAND, {43, 1})), 0u);
  EXPECT_TRUE(download.ResponseEvent.Wait(0));
  EXPECT_FALSE(download.ResponseEvent.IsSet()) << "an auto-reset event";
}

// The application's drain loop (code set to 0, called again while it comes back non-zero)
// over a short encoder reply and the reply after it: the short one is read with zeros,
// its length logged, and the loop goes on to the next.
TEST(ReceiveTable, AShortEncoderReplyDoesNotEndTheDrain) {
  std::vector<std::string> lines;
  platform::SetLogSink([&](platform::LogLevel, const std::string& l) { lines.push_back(l); });
  CKelvraApp app;
  app.Link1.PushReceived(Received(TGT_ENCODER_REPLY, Cat({0x21, 56}, Seq(8, 1))));  // 16 bytes of 110
  app.Link1.PushReceived(Received(TGT_COMMAND, {89, 1, 2, 3, 4, 5}));
  std::vector<std::string> got;
  uint8_t buffer[kCommandBufferSize];
  size_t n = 0;
  uint32_t code = 0;
  app.GetCommand(&code, buffer, &n);
  while (code != 0) {
    got.push_back((Got{code, Hex(buffer, n)}).Text());
    code = 0;
    app.GetCommand(&code, buffer, &n);
  }
  platform::SetLogSink(nullptr);
  EXPECT_EQ(got, (std::vector<std::string>{"512 21 38 " + Hex(Bytes(34, 0)), "89 01 02 03 04 05"}));
  EXPECT_EQ(app.DownloadLink.GetEncoderInfoByte(), 80);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("type A5, sub-command 56, of 16 bytes is shorter than its 110"), std::string::npos)
      << lines[0];
}

}  // namespace
}  // namespace vyd::devicelink::testing
