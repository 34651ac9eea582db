// Two channels of the core's kind in one process, each the other's peer: what one queues
// and flushes the other receives, over the edge cases of the wire form. Each side's
// window records the notifications it gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/channel/ChannelNames.h"
#include "core/channel/MailslotChannel.h"
#include "platform/Log.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::core {
namespace {

using Records = std::vector<std::string>;

constexpr const char* kTitleA = "Channel Side A";
constexpr const char* kTitleB = "Channel Side B";
constexpr const char* kSlotA = "\\\\.\\MAILSLOT\\CHTESTA";
constexpr const char* kSlotB = "\\\\.\\MAILSLOT\\CHTESTB";

class Side {
 public:
  explicit Side(const char* title) : title_(title) {}
  void CreateWindow() {
    ASSERT_TRUE(window_.Create(title_));
    window_.OnMessage(platform::WM_COMMAND, [this](const platform::Message& m) {
      ids.push_back(platform::LOWORD(m.wParam));
      return platform::LRESULT{0};
    });
  }
  void DestroyWindow() { window_.Destroy(); }
  std::vector<unsigned> ids;

 private:
  const char* title_;
  platform::Window window_;
};

void Pump() {
  platform::WaitPumping([] { return false; }, 50);
}

Records Drain(CMailslotChannel& c) {
  c.Receive();
  Records r;
  std::string t;
  while (c.PopMessage(&t)) r.push_back(t);
  return r;
}

// Side B carries whole records (as the transport-layer channel) or, in the command
// channel's fixture, envelopes.
class ChannelPairOf : public ::testing::Test {
 protected:
  explicit ChannelPairOf(std::optional<platform::EnvelopeMarks> envelopes) : B("B", envelopes) {}
  void SetUp() override {
    a_.CreateWindow();
    b_.CreateWindow();
    // B's mailslot exists first (as the peer's does before it sends the opening id),
    // then A opens, then B opens its side, then A opens again on B's real mailslot.
    auto placeholder = platform::Mailslot::Create(kSlotB);
    ASSERT_TRUE(placeholder);
    ASSERT_TRUE(A.Open(kTitleB, kSlotA, kSlotB, 11, 12));
    placeholder.reset();
    ASSERT_TRUE(B.Open(kTitleA, kSlotB, kSlotA, 21, 22));
    ASSERT_TRUE(A.Open(kTitleB, kSlotA, kSlotB, 11, 12));
    ASSERT_TRUE(A.CanWrite() && A.CanRead() && B.CanWrite() && B.CanRead());
  }

  Side a_{kTitleA}, b_{kTitleB};
  CMailslotChannel A{"A"};
  CMailslotChannel B;
};

class ChannelPair : public ChannelPairOf {
 protected:
  ChannelPair() : ChannelPairOf(std::nullopt) {}
};

class CommandChannelPair : public ChannelPairOf {
 protected:
  CommandChannelPair() : ChannelPairOf(kCommandEnvelopes) {}
};

// The log lines that name a text, while the object lives.
class LogLines {
 public:
  LogLines() {
    platform::SetLogSink([this](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  }
  ~LogLines() { platform::SetLogSink({}); }
  long Count(const std::string& what) const {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(what) != std::string::npos; });
  }
  std::vector<std::string> lines;
};

std::string Text(size_t n, char c) { return std::string(n, c); }

// One case: what side A queues and flushes, the records side B receives (one Receive per
// flush that wrote), and what A's buffer holds afterwards.
struct Step {
  enum Kind { Whole, Lines, Flush, Flush2, RawWrite } kind;
  std::string text;
};
struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<Records> messages;  // per message B receives, its records
  std::string bufferAfter;
  std::vector<unsigned> idsAtB;
};

TEST_F(ChannelPair, EdgeCasesOfTheWireForm) {
  const std::string r7988 = Text(7988, 'x');
  const std::string r8 = Text(8, 'y');
  const Case cases[] = {
      {"an envelope of three lines travels as three records",
       {{Step::Lines, "[COMMAND]\nCFG1\nEXECUTE"}, {Step::Flush2, ""}},
       {{"[COMMAND]", "CFG1", "EXECUTE"}},
       "",
       {11, 12}},
      {"an empty line is an empty record",
       {{Step::Lines, "first\n\nlast"}, {Step::Flush2, ""}},
       {{"first", "", "last"}},
       "",
       {11, 12}},
      {"7990 + 8 + 2 > 7999 writes the buffer first",
       {{Step::Whole, r7988}, {Step::Whole, r8}},
       {{r7988}},
       r8 + "\n\n",
       {11}},
      {"whole records without the second id",
       {{Step::Whole, "F1"}, {Step::Whole, "F2"}, {Step::Flush, ""}},
       {{"F1", "F2"}},
       "",
       {11}},
      {"a record without its empty line is dropped",
       {{Step::RawWrite, "kept\n\ndropped"}},
       {{"kept"}},
       "",
       {}},
      {"a record of 7998 characters is refused",
       {{Step::Whole, Text(7998, 'z')}, {Step::Whole, "after"}, {Step::Flush, ""}},
       {{"after"}},
       "",
       {11}},
      {"7997 characters fill the largest message",
       {{Step::Whole, Text(7997, 'w')}, {Step::Flush, ""}},
       {{Text(7997, 'w')}},
       "",
       {11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b_.ids.clear();
    std::vector<Records> got;
    for (const auto& s : c.steps) {
      switch (s.kind) {
        case Step::Whole: A.Queue(s.text, false); break;
        case Step::Lines: A.Queue(s.text, true); break;
        case Step::Flush: EXPECT_TRUE(A.Flush(false)); break;
        case Step::Flush2: EXPECT_TRUE(A.Flush(true)); break;
        case Step::RawWrite: EXPECT_TRUE(A.Write(s.text)); break;
      }
    }
    for (size_t m = 0; m < c.messages.size(); ++m) got.push_back(Drain(B));
    EXPECT_EQ(got, c.messages);
    EXPECT_EQ(A.Buffer(), c.bufferAfter);
    Pump();
    EXPECT_EQ(b_.ids, c.idsAtB);
    // nothing else waits
    std::string rest;
    EXPECT_FALSE(B.PopMessage(&rest));
    EXPECT_EQ(rest, "");
    // clean up a buffer that a case left
    if (!A.Buffer().empty()) {
      A.Flush(false);
      Drain(B);
      Pump();
    }
  }
}

TEST_F(ChannelPair, AMissingWindowWritesNothingSoNothingArrivesTwice) {
  b_.DestroyWindow();
  A.Queue("[COMMAND]\nCURRENT\nCONNECT\n\n[DATA]\nOK\n\n[END]", true);
  EXPECT_FALSE(A.Flush(true));
  EXPECT_EQ(A.Buffer(), "[COMMAND]\n\nCURRENT\n\nCONNECT\n\n\n\n[DATA]\n\nOK\n\n\n\n[END]\n\n");
  EXPECT_EQ(Drain(B), Records{});  // nothing was written
  b_.CreateWindow();
  A.Queue("F", false);
  EXPECT_TRUE(A.Flush(true));
  EXPECT_EQ(Drain(B), (Records{"[COMMAND]", "CURRENT", "CONNECT", "", "[DATA]", "OK", "", "[END]", "F"}));
  EXPECT_EQ(Drain(B), Records{});  // once only
}

// Line by line, a full buffer whose peer is missing drops whole envelopes that waited,
// never lines of one; an envelope larger than one message goes whole.
TEST_F(ChannelPair, AFullBufferWithoutAPeerDropsWholeEnvelopes) {
  b_.DestroyWindow();
  const std::string big = "[COMMAND]\nOLD\nWORD\n\n[MCI]\n" + Text(5000, 'm') + "\n\n[END]";
  const std::string next = "[COMMAND]\nNEW\nWORD\n\n[MCI]\n" + Text(4000, 'n') + "\n\n[END]";
  A.Queue(big, true);
  EXPECT_FALSE(A.Flush(true));
  A.Queue(next, true);  // does not fit beside the first: the first goes whole
  EXPECT_EQ(A.Buffer().find("OLD"), std::string::npos);
  EXPECT_EQ(A.Buffer().rfind("[COMMAND]\n\nNEW\n\n", 0), 0u);
  EXPECT_NE(A.Buffer().find("[END]\n\n"), std::string::npos);

  // larger than a message: nothing of it stays, the envelope before it stays whole
  const std::string huge = "[COMMAND]\nHUGE\nWORD\n\n[MCI]\n" + Text(3000, 'a') + "\n" + Text(3000, 'b') + "\n" +
                           Text(3000, 'c') + "\n\n[END]";
  const std::string before = A.Buffer();
  A.Queue(huge, true);
  EXPECT_EQ(A.Buffer(), before);

  b_.CreateWindow();
  EXPECT_TRUE(A.Flush(true));
  const Records got = Drain(B);
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[1], "NEW");
  EXPECT_EQ(got.back(), "[END]");
}

// With the window there, an envelope larger than one message goes out in several, each
// line whole; the reader joins them again.
TEST_F(ChannelPair, ALongEnvelopeTravelsInSeveralMessages) {
  const std::string huge = "[COMMAND]\nHUGE\nWORD\n\n[MCI]\n" + Text(3000, 'a') + "\n" + Text(3000, 'b') + "\n" +
                           Text(3000, 'c') + "\n\n[END]";
  A.Queue(huge, true);
  EXPECT_TRUE(A.Flush(true));
  Records all;
  for (int m = 0; m < 2; ++m)
    for (auto& r : Drain(B)) all.push_back(r);
  EXPECT_EQ(all, (Records{"[COMMAND]", "HUGE", "WORD", "", "[MCI]", Text(3000, 'a'), Text(3000, 'b'), Text(3000, 'c'),
                          "", "[END]"}));
}

TEST_F(ChannelPair, AFullMessageMakesTheReaderReadOnceMore) {
  // 7999 characters and the NUL: the reader waits for a continuation, which does not come
  const std::string text = Text(7997, 'q') + "\n\n";
  ASSERT_TRUE(A.Write(text));
  EXPECT_EQ(Drain(B), Records{Text(7997, 'q')});
  EXPECT_FALSE(A.Write(Text(8000, 'q')));  // 8000 characters are never written
  EXPECT_EQ(Drain(B), Records{});
}

// The receive queue takes at most kChannelQueueLimit records: a message that would pass
// the bound is refused whole, what waits stays in its order, and room taken by the core
// makes the queue take messages again.
TEST_F(ChannelPair, TheReceiveQueueIsBoundedAndKeepsWhatItTook) {
  LogLines log;
  Records expected;
  int n = 0;
  // a message of so many records, each named by its message
  const auto send = [&](size_t records, bool taken) {
    ++n;
    std::string text;
    Records mine;
    for (size_t i = 0; i < records; ++i) {
      mine.push_back("m" + std::to_string(n) + "r" + std::to_string(i));
      text += mine.back() + "\n\n";
    }
    ASSERT_TRUE(A.Write(text));
    const size_t before = B.Queued();
    B.Receive();
    EXPECT_EQ(B.Queued(), taken ? before + records : before) << "message " << n;
    if (taken) expected.insert(expected.end(), mine.begin(), mine.end());
  };
  for (int m = 0; m < 6; ++m) send(600, true);  // 3600
  send(kChannelQueueLimit - 3600 + 1, false);   // one record too many: all of it refused
  send(kChannelQueueLimit - 3600, true);         // exactly full
  send(1, false);
  ASSERT_EQ(B.Queued(), kChannelQueueLimit);
  std::string first;
  ASSERT_TRUE(B.PopMessage(&first));
  EXPECT_EQ(first, expected.front());
  expected.erase(expected.begin());
  send(1, true);  // room again
  Records got;
  for (std::string t; B.PopMessage(&t);) got.push_back(t);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(log.Count("new ones are refused"), 2);  // each full spell once
  EXPECT_EQ(log.Count("takes entries again"), 2);
  EXPECT_EQ(log.Count("B's receive queue"), 4);     // and nothing else about it
}

// A peer that floods a full queue: however many messages are refused, the log gets one
// line when the refusals begin and one with their number when the queue takes again.
TEST_F(ChannelPair, AFloodOfRefusedMessagesWritesTwoLogLines) {
  std::string full;
  for (size_t i = 0; i < kChannelQueueLimit; ++i) full += "r\n\n";
  // the queue's bound in messages of at most 7999 characters
  for (size_t at = 0; at < full.size(); at += 7998) ASSERT_TRUE(A.Write(full.substr(at, 7998)));
  while (B.Queued() < kChannelQueueLimit) {
    const size_t before = B.Queued();
    B.Receive();
    ASSERT_GT(B.Queued(), before);
  }
  LogLines log;
  const int flood = 100;
  for (int i = 0; i < flood; ++i) {
    ASSERT_TRUE(A.Write("flood\n\n"));
    B.Receive();
  }
  EXPECT_EQ(B.Queued(), kChannelQueueLimit);
  std::string r;
  ASSERT_TRUE(B.PopMessage(&r));
  ASSERT_TRUE(A.Write("taken\n\n"));
  B.Receive();
  EXPECT_EQ(B.Queued(), kChannelQueueLimit);
  EXPECT_EQ(log.lines.size(), 2u) << ::testing::PrintToString(log.lines);
  EXPECT_EQ(log.Count("new ones are refused"), 1);
  EXPECT_EQ(log.Count("takes entries again; 100 were refused"), 1);
}

// The command channel near its bound: an envelope that travels in two messages, of which
// the first would still fit and the second not, is refused whole; the core never finds
// its head without its tail, or joined to the envelope after it.
TEST_F(CommandChannelPair, AnEnvelopeSplitOverTwoMessagesAtTheBoundIsRefusedWhole) {
  // whole envelopes of 1000 records fill the queue to 4000
  const auto envelope = [](const std::string& name, size_t lines, size_t width) {
    std::string e = "[COMMAND]\n" + name + "\nSTORE\n\n[MCI]";
    for (size_t i = 3 + 2; i + 2 < lines; ++i) e += "\n" + std::string(width, 'm');
    return e + "\n\n[END]";
  };
  for (int i = 0; i < 4; ++i) {
    A.Queue(envelope("FILL" + std::to_string(i), 1000, 1), true);
    ASSERT_TRUE(A.Flush(true));
    B.Receive();
  }
  ASSERT_EQ(B.Queued(), 4000u);
  ASSERT_EQ(B.Aside(), 0u);
  // 150 lines of 100 characters: two messages, the first of fewer records than the 96
  // the queue still has room for, both together more
  LogLines log;
  A.Queue(envelope("SPLIT", 150, 100), true);
  ASSERT_TRUE(A.Flush(true));
  B.Receive();
  EXPECT_EQ(B.Queued(), 4000u) << "the head waits aside, not in the queue";
  EXPECT_GT(B.Aside(), 0u);
  EXPECT_LT(B.Aside(), 96u);
  B.Receive();
  EXPECT_EQ(B.Queued(), 4000u) << "the whole envelope is refused";
  EXPECT_EQ(B.Aside(), 0u);
  EXPECT_EQ(log.Count("new ones are refused"), 1);

  // the next envelope is taken by itself once there is room
  const std::string next = "[COMMAND]\nCURRENT\nCOUNTER\n\n[END]";
  Records all;
  for (std::string r; B.PopMessage(&r);) all.push_back(r);
  A.Queue(next, true);
  ASSERT_TRUE(A.Flush(true));
  for (auto& r : Drain(B)) all.push_back(r);
  // cut into envelopes at "[END]": each begins with its header and nothing is left over
  std::vector<Records> envelopes(1);
  for (const auto& r : all) {
    envelopes.back().push_back(r);
    if (r == "[END]") envelopes.emplace_back();
  }
  EXPECT_TRUE(envelopes.back().empty()) << "records without their [END]";
  envelopes.pop_back();
  ASSERT_EQ(envelopes.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(envelopes[i].size(), 1000u);
    EXPECT_EQ(envelopes[i][1], "FILL" + std::to_string(i));
  }
  EXPECT_EQ(envelopes[4], (Records{"[COMMAND]", "CURRENT", "COUNTER", "", "[END]"}));
  for (const auto& e : envelopes) EXPECT_EQ(e.front(), "[COMMAND]");
}

// An envelope in two messages arrives whole: its head waits aside until the tail comes.
TEST_F(CommandChannelPair, AnEnvelopeInTwoMessagesWaitsAsideForItsEnd) {
  const std::string huge = "[COMMAND]\nHUGE\nWORD\n\n[MCI]\n" + Text(3000, 'a') + "\n" + Text(3000, 'b') + "\n" +
                           Text(3000, 'c') + "\n\n[END]";
  A.Queue(huge, true);
  EXPECT_TRUE(A.Flush(true));
  B.Receive();
  EXPECT_EQ(B.Queued(), 0u);
  EXPECT_GT(B.Aside(), 0u);
  EXPECT_EQ(Drain(B), (Records{"[COMMAND]", "HUGE", "WORD", "", "[MCI]", Text(3000, 'a'), Text(3000, 'b'),
                               Text(3000, 'c'), "", "[END]"}));
  EXPECT_EQ(B.Aside(), 0u);
}

TEST_F(ChannelPair, OpeningAgainDropsWhatWaitsForReading) {
  A.Queue("one", false);
  A.Queue("two", false);
  ASSERT_TRUE(A.Flush(false));
  B.Receive();
  EXPECT_EQ(B.Queued(), 2u);
  ASSERT_TRUE(B.Open(kTitleA, kSlotB, kSlotA, 21, 22));  // recreates B's mailslot
  EXPECT_EQ(B.Queued(), 0u);
}

TEST(MailslotChannel, ANeverOpenedChannelKeepsItsBufferUntilARecordNoLongerFits) {
  CMailslotChannel c("simulator");
  EXPECT_FALSE(c.CanWrite());
  std::string t;
  EXPECT_FALSE(c.PopMessage(&t));
  EXPECT_EQ(t, "");
  c.Receive();  // nothing to read
  c.Queue(std::string(5000, 'a'), false);
  EXPECT_FALSE(c.Flush(true));
  EXPECT_EQ(c.Buffer().size(), 5002u);
  c.Queue(std::string(3000, 'b'), false);  // 5002 + 3000 + 2 > 7999
  EXPECT_EQ(c.Buffer(), std::string(3000, 'b') + "\n\n");
}

TEST(MailslotChannel, OpenFailsWithoutThePeersMailslotAndCreatesNoOwnOne) {
  CMailslotChannel c("command");
  EXPECT_FALSE(c.Open(kCommandChannel.peerWindow, kCommandChannel.coreMailslot, kCommandChannel.peerMailslot,
                      kCommandChannel.toPeerRead, kCommandChannel.toPeerProcess));
  EXPECT_FALSE(c.CanWrite());
  EXPECT_FALSE(c.CanRead());
  // so the peer cannot write to the core either
  EXPECT_FALSE(platform::MailslotWriter::Open(kCommandChannel.coreMailslot));
}

}  // namespace
}  // namespace vyd::core
