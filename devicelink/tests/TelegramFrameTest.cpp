// The telegram frame: CRC, the frame writer, the frame check, the record copy, and the
// receive side's block parser with its drop of frames that stop arriving.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "devicelink/TelegramFrame.h"
#include "platform/Clock.h"

namespace vyd::devicelink {
namespace {

using Bytes = std::vector<uint8_t>;

// Bit by bit from the definition: lowest bit first, reflected polynomial, complemented.
uint16_t ReferenceCrc(const Bytes& data) {
  // The register starts at all ones and is complemented at the end, so empty input gives ~0xFFFF =
  // 0, the value the CRC test expects for no data.
  uint16_t reg = 0xFFFF;
  for (uint8_t byte : data) {
    for (int i = 0; i < 8; ++i) {
      const bool bit = ((reg ^ (byte >> i)) & 1) != 0;
      reg = static_cast<uint16_t>(reg >> 1);
      if (bit) reg ^= 0x8408;
    }
  }
  return static_cast<uint16_t>(~reg);
}

// Gives the builder a buffer of the full frame size, then cuts it to the size returned. Byte 4 of
// the telegram must already hold its length: L = 7 yields 10 bytes, the start byte, seven telegram
// bytes and two of CRC.
Bytes Frame(const Bytes& telegram) {
  Bytes out(kMaxFrameSize);
  out.resize(BuildTelegramFrame(telegram.data(), TG_START_BYTE, out.data()));
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The length byte counts the six header bytes and the data, so one data byte gives 7. More than
// 249 data bytes would wrap it.
Bytes Telegram(uint8_t type, const Bytes& data) {
  Bytes t = {7, 0, 3, 0, static_cast<uint8_t>(6 + data.size()), type};
  t.insert(t.end(), data.begin(), data.end());
  return t;
}

// Keeps only the last write, so a frame sent in pieces shows both as a count above 1 and as bytes
// missing from written.
struct Collector final : FrameWriter {
  Bytes written;
  int writes = 0;
  bool PortWrite(const uint8_t* data, uint32_t size) override {
    written.assign(data, data + size);
    ++writes;
    return true;
  }
};

TEST(TelegramCrc, CheckValueAndDefinition) {
  const std::string check = "123456789";
  EXPECT_EQ(CalcTelegramCrc(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x906E);
  EXPECT_EQ(CalcTelegramCrc(nullptr, 0), 0x0000);
  // The fixed seed repeats the same 200 inputs on each run, so a failing round can be found again.
  // Lengths run from 0 to 259, a little past the longest telegram.
  std::mt19937 gen(11);
  for (int round = 0; round < 200; ++round) {
    Bytes data(gen() % 260);
    for (uint8_t& b : data) b = static_cast<uint8_t>(gen());
    ASSERT_EQ(CalcTelegramCrc(data.data(), data.size()), ReferenceCrc(data)) << "round " << round;
  }
}

TEST(TelegramFrame, WriterPutsStartByteTelegramAndCrcInOneWrite) {
  struct Case {
    Bytes telegram;
    Bytes line;
  } cases[] = {
      {{7, 0, 3, 0, 7, 'l', 170}, {0xFE, 0x07, 0x00, 0x03, 0x00, 0x07, 0x6C, 0xAA, 0x04, 0x1C}},
      {{7, 0, 3, 0, 7, 'l', 28}, {0xFE, 0x07, 0x00, 0x03, 0x00, 0x07, 0x6C, 0x1C, 0xB9, 0xCC}},
  };
  for (const Case& c : cases) {
    Collector port;
    Bytes padded = c.telegram;
    padded.resize(kTelegramSize, 0x55);  // bytes beyond L are not sent
    EXPECT_TRUE(WriteTelegram(port, padded.data(), TG_START_BYTE));
    EXPECT_EQ(port.writes, 1);
    EXPECT_EQ(port.written, c.line);
  }
  // the longest telegram: 255 bytes and the CRC behind the start byte
  Bytes longest(255, 0xFE);
  // Byte 4 is the length. The other 254 bytes equal the start byte, so an escaped or doubled 0xFE
  // would show in the size: 1 + 255 + 2 = 258.
  longest[4] = 255;
  Collector port;
  WriteTelegram(port, longest.data(), TG_START_BYTE);
  ASSERT_EQ(port.written.size(), 258u);
  const uint16_t crc = CalcTelegramCrc(longest.data(), 255);
  EXPECT_EQ(port.written[256], crc & 0xFF);
  EXPECT_EQ(port.written[257], crc >> 8);
}

TEST(TelegramFrame, CheckNeedsTheWholeFrameAndItsCrc) {
  const Bytes f = Frame(Telegram('l', {1, 2, 3}));  // L = 9, 12 bytes
  FrameBuffer buffer = {};
  std::memcpy(buffer, f.data(), f.size());
  EXPECT_TRUE(CheckTelegramFrame(buffer, 12));
  EXPECT_FALSE(CheckTelegramFrame(buffer, 11));  // the count must exceed L + 2
  // Byte 11 is the CRC's high byte: one wrong bit there must fail a frame whose count is right.
  buffer[11] ^= 0x01;
  EXPECT_FALSE(CheckTelegramFrame(buffer, 12));
}

TEST(TelegramRecord, CopyTakesTheDelayAndLPlusFiveBytes) {
  TelegramRecord source;
  source.PostSendDelay = 3000;
  // The values i + 1 put 16 at index 15, which differs from the zero and the 0xEE expected there
  // below, so one byte copied too many would show. With L = 10 the copy covers indexes 0 to 14.
  for (size_t i = 0; i < kTelegramSize; ++i) source.Telegram[i] = static_cast<uint8_t>(i + 1);
  source.Telegram[4] = 10;
  TelegramRecord copy(source);
  EXPECT_EQ(copy.PostSendDelay, 3000u);
  EXPECT_EQ(std::memcmp(copy.Telegram, source.Telegram, 15), 0);
  EXPECT_EQ(copy.Telegram[15], 0);  // beyond L + 5: a new record's zero
  TelegramRecord target;
  std::memset(target.Telegram, 0xEE, kTelegramSize);
  target = source;
  EXPECT_EQ(target.Telegram[14], source.Telegram[14]);
  EXPECT_EQ(target.Telegram[15], 0xEE);  // not copied
}

// The parser's link: a clock the test moves, and the acknowledgements it gets.
struct FakeLink final : ParserLink {
  platform::ManualClock clock;
  Bytes acks;
  uint32_t TickCount() override { return clock.TickCount(); }
  void ReceiveAck(uint8_t code) override { acks.push_back(code); }
};

struct Block {
  uint32_t advanceMs;  // the clock moves this much before the block comes
  Bytes bytes;
};
struct ParseCase {
  std::string name;
  uint32_t startTick;
  std::vector<Block> blocks;
  std::vector<Bytes> telegrams;  // delivered, in order (telegram and CRC)
  Bytes acks;
};

// What the parser should deliver: the frame without its start byte, the CRC still behind the
// telegram.
Bytes WithCrc(const Bytes& telegram) {
  Bytes f = Frame(telegram);
  return Bytes(f.begin() + 1, f.end());
}

// A frame of length 4 whose CRC fits: bytes 0 to 3 chosen so that the CRC's low byte is
// the length byte itself. A parser that takes L = 4 would pass it on.
Bytes CraftedShortFrame4() {
  // The search ends: with bytes 2 and 3 fixed, the 65536 values of bytes 0 and 1 give 65536
  // different CRCs, and 256 of those have the low byte 4.
  for (uint32_t x = 0;; ++x) {
    const Bytes t = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), 3, 0};
    const uint16_t crc = CalcTelegramCrc(t.data(), 4);
    if ((crc & 0xFF) == 4) return {0xFE, t[0], t[1], 3, 0, 4, static_cast<uint8_t>(crc >> 8)};
  }
}
// Length 5: the CRC over the five header bytes follows them.
Bytes CraftedShortFrame5() {
  const Bytes t = {7, 0, 3, 0, 5};
  const uint16_t crc = CalcTelegramCrc(t.data(), 5);
  return {0xFE, 7, 0, 3, 0, 5, static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)};
}

std::vector<ParseCase> ParseCases() {
  const Bytes cmd = Telegram('l', {170});
  const Bytes withFe = Telegram('l', {0xFE, 0xFE, 0x00, 0xFE});
  const Bytes text = Telegram('r', {'o', 'k', 0});
  const Bytes ack1 = Telegram('x', {1});
  const Bytes ack2 = Telegram('x', {2});
  Bytes bad = Frame(cmd);
  bad.back() ^= 0x40;
  Bytes longestTelegram(255, 0xFE);
  longestTelegram[4] = 255;
  longestTelegram[5] = 'p';
  const Bytes fc = Frame(cmd);
  // Cuts after the start byte and three header bytes, so the length byte comes only with the rest.
  // The rest holds no 0xFE, so hunting through it when it is late finds no new frame.
  const Bytes first = Bytes(fc.begin(), fc.begin() + 4);
  const Bytes rest = Bytes(fc.begin() + 4, fc.end());

  // A wait of 1000 ms is still in time, 1001 ms is not. For the wrap, 0xFFFFFE00 lies 512 ticks
  // before zero, so 1001 ms later the clock reads 489, and the unsigned difference is still 1001.
  // The bad CRC and the short lengths are followed by a good frame, which shows that dropping them
  // does not swallow what comes next.
  std::vector<ParseCase> cases = {
      {"one telegram", 0, {{0, Frame(cmd)}}, {WithCrc(cmd)}, {}},
      {"0xFE inside the data is data", 0, {{0, Frame(withFe)}}, {WithCrc(withFe)}, {}},
      {"noise before the start byte", 0, {{0, Join({{0x00, 0x13, 0xFF, 0x6C, 0x07}, Frame(text)})}}, {WithCrc(text)}, {}},
      {"two telegrams in one block", 0, {{0, Join({Frame(cmd), Frame(text)})}}, {WithCrc(cmd), WithCrc(text)}, {}},
      {"the longest telegram", 0, {{0, Frame(longestTelegram)}}, {WithCrc(longestTelegram)}, {}},
      {"a wrong CRC is dropped and hunting goes on", 0, {{0, Join({bad, Frame(text)})}}, {WithCrc(text)}, {}},
      {"acknowledgements never reach the queue", 0,
       {{0, Join({Frame(ack1), Frame(cmd), Frame(ack2)})}}, {WithCrc(cmd)}, {1, 2}},
      {"a lone acknowledgement ending the block counts at once", 0, {{0, Frame(ack1)}}, {}, {1}},
      {"length 4 is no telegram", 0, {{0, Join({CraftedShortFrame4(), Frame(cmd)})}}, {WithCrc(cmd)}, {}},
      {"length 5 is no telegram", 0, {{0, Join({CraftedShortFrame5(), Frame(cmd)})}}, {WithCrc(cmd)}, {}},
      {"length 3 is dropped after the header", 0, {{0, Join({{0xFE, 7, 0, 3, 0, 3}, Frame(cmd)})}}, {WithCrc(cmd)}, {}},
      {"the rest 1000 ms after the start byte still counts", 0, {{0, first}, {1000, rest}}, {WithCrc(cmd)}, {}},
      {"the rest 1001 ms late is dropped", 0, {{0, first}, {1001, rest}}, {}, {}},
      {"1001 ms late across the tick wrap", 0xFFFFFE00u, {{0, first}, {1001, rest}}, {}, {}},
      {"1000 ms across the tick wrap still counts", 0xFFFFFD00u, {{0, first}, {1000, rest}}, {WithCrc(cmd)}, {}},
      {"after a late rest the next frame is found", 0,
       {{0, first}, {1001, Join({Bytes(rest.begin(), rest.begin() + 2), Frame(text)})}}, {WithCrc(text)}, {}},
  };
  // A frame split at every position, and one byte at a time.
  const Bytes f = Frame(withFe);
  // The frame has 13 bytes, which makes 12 split cases; cuts fall next to the 0xFE data bytes too,
  // where a parser could mistake one for a start.
  for (size_t at = 1; at < f.size(); ++at)
    cases.push_back({"split at " + std::to_string(at), 0,
                     {{0, Bytes(f.begin(), f.begin() + static_cast<long>(at))}, {10, Bytes(f.begin() + static_cast<long>(at), f.end())}},
                     {WithCrc(withFe)}, {}});
  // These are 33 bytes, 1 ms apart: each frame arrives well inside the 1000 ms, and the reader
  // must carry its state from call to call.
  ParseCase bytewise{"one byte at a time", 0, {}, {WithCrc(withFe), WithCrc(cmd)}, {1}};
  for (uint8_t b : Join({Frame(withFe), Frame(ack1), Frame(cmd)})) bytewise.blocks.push_back({1, {b}});
  cases.push_back(bytewise);
  return cases;
}

TEST(TelegramParser, BlocksOfInput) {
  for (const ParseCase& c : ParseCases()) {
    SCOPED_TRACE(c.name);
    FakeLink link;
    link.clock.SetTick(c.startTick);
    // One reader takes all blocks of a case, since a frame begun in one block is finished in a
    // later one; a new reader per case keeps leftovers out of the next.
    TelegramReader reader;
    std::vector<Bytes> got;
    for (const Block& b : c.blocks) {
      link.clock.Advance(b.advanceMs);
      reader.HandleBlock(b.bytes.data(), static_cast<uint32_t>(b.bytes.size()), link, [&](const TelegramRecord& r) {
        EXPECT_EQ(r.PostSendDelay, 0u);
        const size_t n = static_cast<size_t>(r.Length()) + 2;
        got.emplace_back(r.Telegram, r.Telegram + n);
        // Checks that a short telegram shows no bytes of a longer one before it, as when the 12
        // bytes of withFe are followed by the 9 of cmd. A failed ASSERT leaves only this callback,
        // not the test.
        for (size_t i = n; i < kTelegramSize; ++i) ASSERT_EQ(r.Telegram[i], 0) << "byte " << i;
      });
    }
    EXPECT_EQ(got, c.telegrams);
    EXPECT_EQ(link.acks, c.acks);
    // Whatever was delivered or dropped, the reader must end up hunting again, not waiting inside
    // a frame.
    EXPECT_EQ(reader.State().State, 0);
  }
}

// The parser itself stops at a complete telegram with the position behind it, and goes
// on from there when called again.
TEST(TelegramParser, StopsBehindEachTelegram) {
  FakeLink link;
  const Bytes cmd = Telegram('l', {7, 8});
  const Bytes input = Join({Frame(cmd), {0x01, 0x02}, Frame(cmd)});
  FrameBuffer frame = {};
  FrameParserState state;
  uint32_t position = 0;
  ASSERT_TRUE(ParseTelegramBlock(position, input.data(), static_cast<uint32_t>(input.size()), frame, state, link));
  // L = 8 makes a frame of 1 + 8 + 2 = 11 bytes, so parsing stopped in front of the two stray
  // bytes.
  EXPECT_EQ(position, 11u);
  EXPECT_EQ(state.State, 4);
  EXPECT_EQ(Bytes(frame + 1, frame + 1 + 10), WithCrc(cmd));
  // The parser leaves state 4 standing after a telegram; here the caller resets it before the next
  // call.
  state.State = 0;
  ASSERT_TRUE(ParseTelegramBlock(position, input.data(), static_cast<uint32_t>(input.size()), frame, state, link));
  EXPECT_EQ(position, input.size());
  state.State = 0;
  EXPECT_FALSE(ParseTelegramBlock(position, input.data(), static_cast<uint32_t>(input.size()), frame, state, link));
}

}  // namespace
}  // namespace vyd::devicelink
