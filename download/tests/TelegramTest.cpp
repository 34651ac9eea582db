// The telegram layer without a line: the CRC and the frame on the wire, the builders and
// header templates, the reader's frames as a table (on an interface that hands out input
// in chunks), sending with attempts against scripted acknowledgements, the archive form
// and the trace of console texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "download/TelegramReader.h"
#include "download/tests/FakeInterface.h"
#include "common/Format.h"
#include "platform/Archive.h"
#include "platform/Log.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::download::testing {
namespace {

// The counters are static and shared by the tests in this process, so a test takes this snapshot
// first and checks how far they moved, not their totals.
std::array<uint32_t, kTelegramCounterCount> Counters() {
  return TelegramStatistics::Snapshot();
}

TEST(TelegramCrc, IsCrc16X25WithItsLowByteFirstOnTheWire) {
  const std::string check = "123456789";
  EXPECT_EQ(CalcTelegramCrc(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x906E);

  // nine bytes "123456789" as a telegram (the '5' at position 4 reads as L = 53, so the
  // length byte is set to 9): the frame writer puts 0x6E before 0x90
  CTelegram t;
  t.CopyBytes(0, reinterpret_cast<const uint8_t*>(check.data()), check.size());
  t.SetByte(4, 9);
  Bytes nine(check.begin(), check.end());
  nine[4] = 9;
  const uint16_t crc = CalcTelegramCrc(nine.data(), nine.size());
  FakeInterface port;
  ASSERT_TRUE(t.WriteFrame(port));
  ASSERT_EQ(port.written.size(), 1u);
  // The CRC covers the nine telegram bytes but not the start byte 0xFE. The frame is then 1 + 9 +
  // 2 = 12 bytes.
  Bytes expected = {0xFE};
  expected.insert(expected.end(), nine.begin(), nine.end());
  expected.push_back(static_cast<uint8_t>(crc & 0xFF));
  expected.push_back(static_cast<uint8_t>(crc >> 8));
  EXPECT_EQ(port.written[0], expected);  // L + 3 bytes
  EXPECT_TRUE(t.CrcMatches());
  // and the check value itself, framed: its low byte first
  const Bytes framed = Frame(Bytes(check.begin(), check.end()));
  // Index 0 holds 0xFE and 1 to 9 hold the digits, so the CRC 0x906E sits at 10 and 11.
  EXPECT_EQ(framed[10], 0x6E);
  EXPECT_EQ(framed[11], 0x90);
}

TEST(TelegramBuilders, FillTypeDataLengthHeaderAndDelay) {
  struct Case {
    std::string name;
    std::function<std::unique_ptr<CTelegram>()> make;  // the class, whose header template applies
    std::function<bool(CTelegram&)> build;
    // Position 1 is the sub-address, 4 the length L and 5 the type; data starts at 6. L counts the
    // six header bytes too: "reset" gives 6 + 5 + 1 for the NUL = 12.
    Bytes bytes;  // positions 0 .. L-1
    uint32_t delay;
  };
  auto text = [] { return std::make_unique<CTextTelegram>(); };
  auto command = [] { return std::make_unique<CCommandTelegram>(); };
  const Case cases[] = {
      {"BuildCommand",
       command,
       [](CTelegram& t) { return BuildCommand(t, 700, {28}); },
       {7, 0, 3, 0, 7, 'l', 28},
       700},
      {"BuildCommand6 with a sub-address",
       command,
       [](CTelegram& t) {
         // The sub-address 0x72 goes to position 1, and the six data bytes make L = 12.
         return BuildCommand6(t, 0x72, {1, 2, 3, 0xFF, 0xFF, 0xFF});
       },
       {7, 0x72, 3, 0, 12, 'l', 1, 2, 3, 0xFF, 0xFF, 0xFF},
       0},
      {"BuildText: \"reset\" is 12 bytes with its NUL",
       text,
       [](CTelegram& t) { return BuildText(t, "reset", 5000, 0); },
       {7, 0, 3, 0, 12, 'p', 'r', 'e', 's', 'e', 't', 0},
       5000},
      {"BuildTextBytes takes the bytes as they are",
       text,
       [](CTelegram& t) {
         const uint8_t b[] = {'o', 'k'};
         // The count of 2 is taken literally and no NUL is added, so L = 6 + 2 = 8, where
         // BuildText would give 9. The delay comes before the sub-address in the arguments.
         return BuildTextBytes(t, b, 2, 0, 0x7F);
       },
       {7, 0x7F, 3, 0, 8, 'p', 'o', 'k'},
       0},
      {"BuildBoardCommand",
       [] { return std::make_unique<CBoardTelegram>(); },
       [](CTelegram& t) {
         return BuildBoardCommand(t, 0, {0x85, 0x38});
       },
       {7, 0, 3, 0, 8, 0xA4, 0x85, 0x38},
       0},
      {"BuildS0Command: the S0 interface is destination 9",
       [] { return std::make_unique<CS0Telegram>(); },
       [](CTelegram& t) {
         return BuildS0Command(t, Bytes{5, 6});
       },
       {9, 0, 3, 0, 8, 0xC4, 5, 6},
       0},
      {"BuildControl: a control telegram goes to nobody",
       [] { return std::make_unique<CControlTelegram>(); },
       [](CTelegram& t) { return BuildControl(t, {1}); },
       {0, 0, 3, 0, 7, 0x80, 1},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CTelegram> t = c.make();
    // A stale delay is planted first, so a builder that forgot to set its own would fail the cases
    // that expect 0.
    t->SetPostSendDelay(99);
    ASSERT_TRUE(c.build(*t));
    // The telegram's own length decides how many bytes are compared, so a wrong length byte fails
    // here as well as wrong data.
    EXPECT_EQ(t->Bytes(t->GetLength()), c.bytes);
    EXPECT_EQ(t->PostSendDelay(), c.delay);
  }
}

TEST(TelegramBuilders, TelegramsLongerThanTheLengthByteAreNotBuilt) {
  CTextTelegram t;
  ASSERT_TRUE(BuildText(t, std::string(248, 'a'), 0, 0));  // 255 bytes
  EXPECT_EQ(t.GetLength(), 255u);
  // 6 header bytes + 249 characters + the NUL = 256, one more than the length byte can hold.
  EXPECT_FALSE(BuildText(t, std::string(249, 'a'), 0, 0));
  EXPECT_EQ(t.GetLength(), 255u);  // the telegram stays as it was
  // A command has no NUL, so its limit is one data byte higher: 249 would fit, but 6 + 250 = 256
  // does not. The temporary behind the span lives until the call has returned.
  EXPECT_FALSE(BuildCommand(t, 0, std::span<const uint8_t>(Bytes(250, 1))));
}

TEST(TelegramClasses, CloneIntoTheirOwnClassWithTheirDelay) {
  CTextTelegram text;
  BuildText(text, "set cr", 500, 0);
  std::unique_ptr<CTelegramData> copy = text.Clone();
  EXPECT_STREQ(copy->GetRuntimeClass()->className, "CTextTelegram");
  // The cast is valid because the runtime class checked above derives from CTelegram; the delay is
  // not part of the bytes, so it needs its own check.
  EXPECT_EQ(static_cast<CTelegram&>(*copy).PostSendDelay(), 500u);
  // 13 is the whole telegram: 6 header bytes, the six characters of "set cr" and the NUL.
  EXPECT_EQ(copy->Bytes(13), text.Bytes(13));

  CTelegramData plain(40);
  // A plain CTelegramData has no header template, so its length is not read from position 4, and
  // type and start byte answer -1.
  EXPECT_EQ(plain.GetLength(), 40u);  // the buffer's length is its capacity
  EXPECT_EQ(plain.GetType(), -1);
  EXPECT_EQ(plain.GetStartByte(), -1);
  EXPECT_EQ(CTelegram().GetStartByte(), 0xFE);
  // outside the buffer nothing is read or written
  plain.SetByte(40, 7);
  EXPECT_EQ(plain.GetByte(40), 0);
  EXPECT_EQ(plain.Address(40), nullptr);
}

TEST(TelegramArchive, KeepsLengthBytesAndDelayAndRefusesALengthBeyondTheBuffer) {
  CCommandTelegram t;
  BuildCommand(t, 5000, {1, 1, 4, 0xFF});
  platform::ArchiveWriter w;
  CArchive out(w);
  t.Serialize(out);
  // length (4), the L bytes, the delay (4)
  ASSERT_EQ(w.Bytes().size(), 4u + 10u + 4u);
  // The length is stored low byte first, so its first byte is already the whole value 10 (6 header
  // + 4 data bytes).
  EXPECT_EQ(w.Bytes()[0], 10);

  CCommandTelegram back;
  platform::ArchiveReader r(w.Bytes());
  CArchive in(r);
  back.Serialize(in);
  EXPECT_EQ(back.Bytes(10), t.Bytes(10));
  EXPECT_EQ(back.PostSendDelay(), 5000u);

  platform::ArchiveWriter big;
  big.WriteU32(301);
  // All 301 bytes really follow the length, so the refusal is due to the length and not to the
  // archive running out.
  big.WriteBytes(Bytes(301, 0xAA).data(), 301);
  CTelegramData target;
  target.SetByte(0, 0x11);
  platform::ArchiveReader br(big.Bytes());
  CArchive bin(br);
  EXPECT_THROW(target.Serialize(bin), platform::ArchiveError);
  // The marker 0x11 is still there, not 0xAA: the length is checked before anything is copied into
  // the buffer.
  EXPECT_EQ(target.GetByte(0), 0x11);
}

// ---- the reader

struct FrameCase {
  std::string name;
  std::vector<Bytes> chunks;  // the input as it arrives, one chunk per wait
  int reads;                  // how many ReadTelegram calls the case makes
  std::string result;         // the class of the telegram read, "" for none
  Bytes telegram;             // its positions 0 .. L-1
  // Written as "name+n" for the counters that changed; an empty string demands that none did.
  std::string counters;       // how the statistics moved
  size_t unread = 0;          // bytes the reader left on the line
  uint32_t timePassed = 0;    // ms the reader waited
};

// Gives the bare telegram as a device would send it; Frame has to add the 0xFE and the CRC before
// it can be fed to a reader.
Bytes Tg(uint8_t type, Bytes data) {
  return DeviceTelegram(type, std::move(data));
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// A pattern whose neighbours differ, so a lost, doubled or shifted byte shows up. As 7 is odd,
// values repeat only after 256 bytes: i = 36 gives 253 and i = 37 wraps to 4.
Bytes Data(size_t n) {
  Bytes d(n);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(i * 7 + 1);
  return d;
}

TEST(TelegramReader, ReadsFramesByTheirLengthAndCrc) {
  const Bytes command = Tg('l', {28, 0, 2, 5});
  Bytes badCrc = Frame(command);
  // One flipped bit in the last byte, the high half of the CRC, is enough to make the frame wrong.
  badCrc.back() ^= 0x01;
  // The reader takes 0xFE and the five bytes up to L, 6 of 9, and stops there because L = 5 cannot
  // even cover the header. 'l', 0x11 and 0x22 stay unread.
  Bytes shortHeader = {0xFE, 3, 0, 7, 0, 5, 'l', 0x11, 0x22};
  Bytes zeroLength = {0xFE, 3, 0, 7, 0, 0, 'l', 0x11, 0x22, 0x33};
  const Bytes longest = Tg('l', Data(249));  // L = 255, the largest the length byte holds
  const Bytes headerOnly = Tg('n', {});      // L = 6
  const Bytes frame = Frame(command);
  const FrameCase cases[] = {
      {"a whole frame", {frame}, 1, "CCommandTelegram", command, "correct+1"},
      {"L = 5 gives no header: dropped after the five bytes, the rest unread",
       {shortHeader},
       1,
       "",
       {},
       "",
       3},
      {"L = 0 likewise: nothing negative is read", {zeroLength}, 1, "", {}, "", 4},
      {"L = 6: a header without data", {Frame(headerOnly)}, 1, "CNTelegram", headerOnly, "correct+1"},
      {"L = 255, the longest frame", {Frame(longest)}, 1, "CCommandTelegram", longest, "correct+1"},
      {"a bad CRC", {badCrc}, 1, "", {}, "wrong+1"},
      {"a frame split over reads",
       {Bytes(frame.begin(), frame.begin() + 3), Bytes(frame.begin() + 3, frame.begin() + 8),
        Bytes(frame.begin() + 8, frame.end())},
       1,
       "CCommandTelegram",
       command,
       "correct+1"},
      {"a stray byte before 0xFE: the first call drops it, the second reads the frame",
       {Cat({{0x55}, frame})},
       2,
       "CCommandTelegram",
       command,
       "correct+1"},
      {"a frame that stops coming: no telegram after 2000 ms",
       {Bytes(frame.begin(), frame.begin() + 7)},
       1,
       "",
       {},
       "",
       0,
       2000},
      {"an acknowledgement is no telegram",
       {Frame({3, 0, 7, 0, 7, 'x', 1})},
       1,
       "",
       {},
       "correct+1 ackMessage+1"},
      {"an 'r' text without its NUL gets one",
       {Frame(Tg('r', {'o', 'k'}))},
       1,
       "CTextTelegram",
       Tg('r', {'o', 'k', 0}),
       "correct+1"},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeInterface port;
    for (const Bytes& chunk : c.chunks) port.Feed(chunk);
    port.Arrive();
    const auto before = Counters();
    CTelegramReader reader;
    std::unique_ptr<CTelegramData> got;
    // The same reader serves all calls of a case, and only the last result is kept: with a stray
    // byte in front, the first call yields nothing and the second the telegram.
    for (int i = 0; i < c.reads; ++i) got = reader.ReadTelegram(port);
    if (c.result.empty()) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->GetRuntimeClass()->className, c.result);
      EXPECT_EQ(got->GetLength(), c.telegram.size());
      EXPECT_EQ(got->Bytes(c.telegram.size()), c.telegram);
      EXPECT_EQ(got->GetByte(c.telegram.size()), 0);  // nothing behind the telegram
    }
    // An acknowledgement moves two counters, since its frame is also a correct one. A header with
    // a bad L or a frame that breaks off moves none.
    EXPECT_EQ(CountersSince(before), c.counters);
    EXPECT_EQ(port.Unread(), c.unread);
    // The clock is the fake one, so the 2000 ms timeout costs no real time and can be compared
    // exactly.
    EXPECT_EQ(port.clock.TickCount(), c.timePassed);
  }
}

TEST(TelegramReader, GivesEachTypeItsClassAndHandsAcknowledgementsOver) {
  // Types without a class of their own fall back to CTelegramData. That includes 0xC4, the type
  // BuildS0Command sends; only 0xC5 is read as CS0Telegram.
  const std::pair<uint8_t, const char*> types[] = {
      {'l', "CCommandTelegram"}, {'n', "CNTelegram"},      {'r', "CTextTelegram"},
      {'0', "CTextTelegram"},    {'p', "CTextTelegram"},   {0x80, "CControlTelegram"},
      {0x81, "CTelegram"},       {0xA4, "CBoardTelegram"}, {0xA5, "CBoardTelegram"},
      {0xC5, "CS0Telegram"},     {0xC4, "CTelegramData"},  {0x42, "CTelegramData"},
  };
  for (const auto& [type, name] : types) {
    SCOPED_TRACE(name);
    FakeInterface port;
    port.Feed(Frame(Tg(type, {1, 2})));
    port.Arrive();
    auto t = CTelegramReader().ReadTelegram(port);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetRuntimeClass()->className, name);
  }

  FakeInterface port;
  port.Feed(Frame({3, 0, 7, 0, 7, 'x', 2}));
  port.Arrive();
  // Cleared before the read, so the code 2 found below can only come from this frame.
  port.ResetAck();
  EXPECT_EQ(CTelegramReader().ReadTelegram(port), nullptr);
  EXPECT_EQ(port.AckCode(), 2);
  // A wait of 0 ms succeeds, so the reader has already signalled the acknowledgement as well as
  // stored its code.
  EXPECT_TRUE(port.WaitForAck(0));
}

TEST(TelegramReader, AFullLengthTextReplyKeepsItsLengthAndIsStillEnded) {
  const Bytes text = Tg('r', Bytes(249, 'a'));  // L = 255, no NUL
  FakeInterface port;
  port.Feed(Frame(text));
  port.Arrive();
  auto t = CTelegramReader().ReadTelegram(port);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetLength(), 255u);
  // A shorter text grows by its NUL, as "ok" does from L = 8 to 9. At 255 the length byte cannot
  // grow, so the NUL is put behind the telegram without being counted.
  EXPECT_EQ(t->GetByte(255), 0);
}

// ---- sending with attempts

// An interface whose device answers each attempt as the script says: an acknowledgement
// code, or 0 for none.
class ScriptedAckInterface : public FakeInterface {
 public:
  explicit ScriptedAckInterface(std::vector<uint8_t> answers) : answers_(std::move(answers)) {}
  bool Write(const uint8_t* bytes, size_t count) override {
    FakeInterface::Write(bytes, count);
    // The base class has just recorded this frame, so the index of the attempt is one less than
    // the number written.
    const size_t attempt = written.size() - 1;
    // The answer arrives while Write is still running, before the sender waits. Clearing the
    // acknowledgement after the write would lose it. Attempts past the end of the script get no
    // answer.
    if (attempt < answers_.size() && answers_[attempt] != 0) TakeAck(answers_[attempt]);
    return true;
  }

 private:
  std::vector<uint8_t> answers_;
};

TEST(TelegramSend, CountsEachAttemptAndTheOutcome) {
  struct Case {
    std::string name;
    std::vector<uint8_t> answers;  // per attempt
    bool sent;
    std::string waits;  // the acknowledgement waits (1501 ms, "+" answered, "-" not) and pauses
    std::string counters;
  };
  // The outcome counter follows the successful attempt: ok1, rep1, rep2. After three failures,
  // failed and rep3 both move. Code 2 also counts as crcSignalled and silence as noAck. The
  // post-send pause comes only after success.
  const Case cases[] = {
      {"acknowledged at once, then the post-send delay", {1}, true, "1501+ pause300", "ok1+1"},
      {"at the second attempt after a CRC error",
       {2, 1},
       true,
       "1501+ 1501+ pause300",
       "rep1+1 crcSignalled+1"},
      {"at the third attempt after two silences",
       {0, 0, 1},
       true,
       "1501- 1501- 1501+ pause300",
       "rep2+1 noAck+2"},
      {"code 3 neither succeeds nor counts", {3, 1}, true, "1501+ 1501+ pause300", "rep1+1"},
      {"never: three full waits",
       {0, 2, 3},
       false,
       "1501- 1501+ 1501+",
       "failed+1 rep3+1 crcSignalled+1 noAck+1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAckInterface port(c.answers);
    CCommandTelegram t;
    BuildCommand(t, 300, {28});
    const auto before = Counters();
    EXPECT_EQ(t.Send(port), c.sent);
    std::string waits;
    for (const auto& w : port.clock.History())
      waits += (waits.empty() ? "" : " ") +
               (w.pause ? "pause" + std::to_string(w.ms) : std::to_string(w.ms) + (w.signalled ? "+" : "-"));
    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(CountersSince(before), c.counters);
  }
}

TEST(TelegramSend, WithoutTheAcknowledgementWaitWritesOnce) {
  // The empty script never acknowledges, yet Send succeeds: with the wait switched off, one write
  // is enough and no counter moves.
  ScriptedAckInterface port({});
  port.SetWaitForAck(false);
  CCommandTelegram t;
  BuildCommand(t, 0, {28});
  const auto before = Counters();
  EXPECT_TRUE(t.Send(port));
  EXPECT_EQ(port.written.size(), 1u);
  EXPECT_EQ(CountersSince(before), "");
}

TEST(TelegramStatisticsText, PrintsTheTenCountersInOrder) {
  TelegramStatistics::Reset();
  // Counter i is raised i + 1 times, so the ten values are 1 to 10 and two swapped counters would
  // show in the text.
  for (int i = 0; i < 10; ++i)
    for (int n = 0; n <= i; ++n) TelegramStatistics::Add(static_cast<TelegramCounter>(i));
  EXPECT_EQ(
      FormatTelegramStatistics(),
      "\nTG sended:\n\t      1 : without problems\n\t      2 : without success\n\t      3 : 1 repetition\n\t"
      "      4 : 2 repetitions\n\t      5 : 3 repetitions\n\t      6 : wrong CRC signalled\n\t      7 : no "
      "CRC "
      "signalled\nTG received:\n\t      8 : correct\n\t      9 : wrong\n\t     10 : CRC message\n");
  TelegramStatistics::Reset();
  EXPECT_EQ(TelegramStatistics::Get(TelegramCounter::CrcMessage), 0u);
}

TEST(TelegramTrace, ShowsTextsAndHidesThePasswordOfALogin) {
  CTextTelegram t;
  BuildText(t, "help s3cret!", 0, 0);
  const std::string line = DescribeTelegram(t);
  EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  // The mask has eight stars whatever the password's length, here seven characters and below one
  // or four, so the trace does not give the length away.
  EXPECT_EQ(line, "p 00 \"help ********\"");
  const std::pair<const char*, const char*> texts[] = {
      {"HELP  word", "HELP  ********"},
      {"  help x", "  help ********"},
      {"help", "help"},
      {"help ", "help "},
      {"helpme", "helpme"},
      {"set cr", "set cr"},
  };
  // The word is matched in either case and the spaces are kept. "help " has nothing to hide, and
  // "helpme" is another word.
  for (const auto& [in, out] : texts) EXPECT_EQ(MaskConsoleText(in), out) << in;

  CCommandTelegram c;
  BuildCommand(c, 0, {29, 0xFF});
  EXPECT_EQ(DescribeTelegram(c), "l 00: 1D FF");
}

// The queues that the device fills are bounded: the receive queue drops a telegram that
// comes while it is full, without a notification; the raw-byte queue drops a byte. What
// waits stays, in order; each full spell is logged twice.
TEST(ComInterfaceQueues, AreBoundedKeepWhatTheyTookAndLogEachSpellTwice) {
  std::vector<std::string> logged;
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) { logged.push_back(line); });
  const auto count = [&](const std::string& what) {
    return std::count_if(logged.begin(), logged.end(), [&](const std::string& l) { return l.find(what) != l.npos; });
  };
  FakeInterface fi;
  platform::Window target;
  ASSERT_TRUE(target.Create());
  size_t notified = 0;
  target.OnCommand(40001, [&](const platform::Message&) -> platform::LRESULT {
    ++notified;
    return 0;
  });
  fi.SetTarget(target.Handle(), 40001);
  // Data starts at position 6 with 29, so the number's high byte is at 7 and its low byte at 8,
  // where the next lambda reads it. Two bytes keep numbers above 255 apart.
  const auto numbered = [](size_t n) {
    CCommandTelegram t;
    BuildCommand(t, 0, {29, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)});
    return t.Clone();
  };
  const auto number = [](const CTelegramData& t) { return size_t{t.GetByte(7)} << 8 | t.GetByte(8); };
  // Numbers 0 to limit - 1 are kept, and the last three find the queue full.
  for (size_t i = 0; i < kReceiveQueueLimit + 3; ++i) fi.PushReceived(numbered(i));
  EXPECT_EQ(fi.GetReceiveQueueCount(), kReceiveQueueLimit);
  EXPECT_EQ(fi.ReceiveQueueRefusals(), 3u);
  platform::PumpMessages();
  EXPECT_EQ(notified, kReceiveQueueLimit) << "none for a telegram dropped";
  std::unique_ptr<CTelegramData> t;
  ASSERT_TRUE(fi.PopReceived(t));
  EXPECT_EQ(number(*t), 0u);
  // The pop freed one place, so this one is taken and ends the full spell. It must come out last,
  // behind everything that was already waiting.
  fi.PushReceived(numbered(0xABCD));
  EXPECT_EQ(fi.GetReceiveQueueCount(), kReceiveQueueLimit);
  for (size_t i = 1; i < kReceiveQueueLimit; ++i) {
    ASSERT_TRUE(fi.PopReceived(t));
    ASSERT_EQ(number(*t), i);
  }
  ASSERT_TRUE(fi.PopReceived(t));
  EXPECT_EQ(number(*t), 0xABCDu);
  // The queue was full again after 0xABCD, yet there is still one such line: a spell starts with a
  // refusal, not with the last free place being filled.
  EXPECT_EQ(count(Format("receive queue holds %zu entries", kReceiveQueueLimit)), 1);
  EXPECT_EQ(count("receive queue takes entries again; 3 were refused"), 1);

  // The values wrap at 256, so the check below compares with the same cast; the five bytes beyond
  // the limit are refused.
  for (size_t i = 0; i < kRawByteLimit + 5; ++i) fi.ArriveRaw(static_cast<uint8_t>(i));
  EXPECT_EQ(fi.RawBytesQueued(), kRawByteLimit);
  EXPECT_EQ(fi.RawBytesRefused(), 5u);
  uint8_t b = 0;
  ASSERT_TRUE(fi.TakeRaw(b));
  EXPECT_EQ(b, 0);
  fi.ArriveRaw(0xEE);
  for (size_t i = 1; i < kRawByteLimit; ++i) {
    ASSERT_TRUE(fi.TakeRaw(b));
    ASSERT_EQ(b, static_cast<uint8_t>(i));
  }
  ASSERT_TRUE(fi.TakeRaw(b));
  EXPECT_EQ(b, 0xEE);
  EXPECT_FALSE(fi.TakeRaw(b));
  // The sink refers to the local vector, so it is taken off before that goes away; the lines
  // gathered so far can still be counted.
  platform::SetLogSink({});
  EXPECT_EQ(count(Format("raw-byte queue holds %zu entries", kRawByteLimit)), 1);
  EXPECT_EQ(count("raw-byte queue takes entries again; 5 were refused"), 1);
  // Two queues with one full spell each, two lines per spell, and nothing else was logged.
  EXPECT_EQ(logged.size(), 4u);
}

}  // namespace
}  // namespace vyd::download::testing
