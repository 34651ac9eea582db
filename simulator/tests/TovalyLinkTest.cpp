// The simulator's mailslot link against a stand-in for the core's end (its window and
// mailslot on the test's thread): connecting, batching and notifying, reading and cutting
// records, the records too long for a message, and the bounded look for the window on a
// clock of the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/mailslot/Mailslot.h"
#include "platform/winmsg/MessageLoop.h"
#include "simulator/TovalyLink.h"
#include "simulator/tests/StandInCore.h"

namespace vyd::simulator {
namespace {

using testing::StandInCore;
using Ids = std::vector<unsigned>;

bool ConnectAsTheSimulator(CTovalyLink& link) {
  return link.Connect(kTovalyPeerWindow, kTovalyOwnMailslot, kTovalyPeerMailslot, kTovalyReadId, kTovalyProcessId,
                      kTovalyConnectId);
}

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.Create());
    ASSERT_TRUE(ConnectAsTheSimulator(link));
  }
  StandInCore core;
  CTovalyLink link;
};

TEST_F(LinkTest, ConnectSendsTheConnectIdAndOpensBothMailslots) {
  EXPECT_EQ(core.Commands(), Ids{4444});
  EXPECT_TRUE(core.Connected());
  EXPECT_TRUE(link.IsOwnOpen());
  EXPECT_TRUE(link.IsPeerOpen());
  EXPECT_TRUE(link.Close());
  EXPECT_FALSE(link.IsOwnOpen());
  EXPECT_FALSE(link.IsPeerOpen());
  EXPECT_FALSE(link.Close());  // nothing left to close
}

TEST_F(LinkTest, RecordsGoAsOneMessageAndThePeerReadsBeforeItProcesses) {
  link.Send("one", false);
  link.Send("two", false);
  EXPECT_EQ(link.Buffer(), "one\n\ntwo\n\n");
  EXPECT_EQ(link.Flush(true), 1);
  EXPECT_EQ(link.Buffer(), "");
  platform::PumpMessages();
  EXPECT_EQ(core.Commands(), (Ids{4444, 4445, 4446}));
  EXPECT_EQ(core.Messages(), std::vector<std::string>{std::string("one\n\ntwo\n\n\0", 11)});
  EXPECT_EQ(core.Records(), (std::vector<std::string>{"one", "two"}));

  link.Send("three", false);
  EXPECT_EQ(link.Flush(false), 1);
  platform::PumpMessages();
  EXPECT_EQ(core.Commands(), (Ids{4444, 4445, 4446, 4445}));

  link.Send("a\nb\nc", true);
  EXPECT_EQ(link.Buffer(), "a\n\nb\n\nc\n\n");
}

TEST_F(LinkTest, ABufferThatWouldReach7998IsWrittenFirst) {
  const std::string big(7000, 'x');
  link.Send(big, false);
  link.Send(std::string(997, 'y'), false);  // 7002 + 997 = 7999: the first goes alone
  EXPECT_EQ(link.Buffer(), std::string(997, 'y') + "\n\n");
  platform::PumpMessages();
  ASSERT_EQ(core.Messages().size(), 1u);
  EXPECT_EQ(core.Messages()[0], big + "\n\n" + std::string(1, '\0'));
  EXPECT_EQ(core.Commands(), (Ids{4444, 4445}));  // flushed without the process id
}

TEST_F(LinkTest, ReadJoinsFullMessagesAndDropsTextAfterTheLastSeparator) {
  const std::string full(8000, 'A');
  ASSERT_TRUE(core.Write(full));
  ASSERT_TRUE(core.Write("BBB\n\nCCC\n\nDDD"));
  link.Read();
  EXPECT_EQ(link.Queued(), 2u);
  std::string r;
  ASSERT_TRUE(link.Pop(&r));
  EXPECT_EQ(r, full + "BBB");
  ASSERT_TRUE(link.Pop(&r));
  EXPECT_EQ(r, "CCC");
  EXPECT_FALSE(link.Pop(&r));

  // a message's text ends at its terminating zero
  ASSERT_TRUE(core.Write(std::string("X\n\n\0junk\n\n", 11)));
  link.Read();
  ASSERT_TRUE(link.Pop(&r));
  EXPECT_EQ(r, "X");
  EXPECT_FALSE(link.Pop(&r));

  // the queue goes with the link
  ASSERT_TRUE(core.Write("Y\n\n"));
  link.Read();
  EXPECT_TRUE(link.Close());
  EXPECT_FALSE(link.Pop(&r));
}

TEST_F(LinkTest, ARecordTooLongForAMailslotMessageIsDroppedAndNotAnnounced) {
  link.Send(std::string(7998, 'z'), false);
  EXPECT_EQ(link.Buffer(), "");
  EXPECT_EQ(link.Flush(true), 0);
  platform::PumpMessages();
  EXPECT_TRUE(core.Messages().empty());
  EXPECT_EQ(core.Commands(), Ids{4444});

  link.Send(std::string(7998, 'z') + "\nok", true);
  EXPECT_EQ(link.Buffer(), "ok\n\n");
  link.Flush(false);

  // the longest record that fits: 7997 characters, the separator and the zero
  link.Send(std::string(7997, 'w'), false);
  EXPECT_EQ(link.Flush(true), 1);
  platform::PumpMessages();
  ASSERT_EQ(core.Messages().size(), 2u);
  EXPECT_EQ(core.Messages()[1].size(), 8000u);
  EXPECT_EQ(core.Records().back(), std::string(7997, 'w'));
}

// A flush that finds no window has written the buffer, which stays in the peer's
// mailslot; the kept buffer is not written again by the next flush that finds the
// window, so every record reaches the peer once.
TEST_F(LinkTest, RecordsKeptWithoutTheWindowReachThePeerOnce) {
  core.DestroyWindow();
  link.Send("one", false);
  EXPECT_EQ(link.Flush(true), 0);
  EXPECT_EQ(link.Buffer(), "one\n\n");
  EXPECT_EQ(core.Waiting(), 1u);
  EXPECT_EQ(link.Flush(true), 0);  // again without the window: nothing new written
  EXPECT_EQ(core.Waiting(), 1u);
  ASSERT_TRUE(core.Create());
  link.Send("two", false);
  EXPECT_EQ(link.Flush(true), 1);
  EXPECT_EQ(link.Buffer(), "");
  EXPECT_EQ(core.Waiting(), 2u);
  platform::PumpMessages();
  EXPECT_EQ(core.Records(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(core.Waiting(), 0u);
}

// A write that the core's mailslot does not take (the core has gone, mailslot and window)
// counts as not written: once the core is back and the link connected again, the next
// flush writes those records with the new ones.
TEST_F(LinkTest, RecordsWhoseWriteFailedGoOutWithTheNextFlush) {
  core.Destroy();
  link.Send("one", false);
  EXPECT_EQ(link.Flush(true), 0);  // the write fails, and there is no window
  EXPECT_EQ(link.Buffer(), "one\n\n");
  ASSERT_TRUE(core.Create());
  ASSERT_TRUE(ConnectAsTheSimulator(link));
  link.Send("two", false);
  EXPECT_EQ(link.Flush(true), 1);
  platform::PumpMessages();
  EXPECT_EQ(core.Records(), (std::vector<std::string>{"one", "two"}));
}

// The record queue holds at most kTovalyMaxQueuedRecords: a message that would pass the
// bound is refused whole, what waits stays in order, and the spell is logged twice.
TEST_F(LinkTest, TheRecordQueueIsBoundedAndKeepsWholeMessages) {
  std::vector<std::string> logged;
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) { logged.push_back(line); });
  const auto message = [](const std::string& name, size_t records) {
    std::string text;
    for (size_t i = 0; i < records; ++i) text += name + std::to_string(i) + "\n\n";
    return text;
  };
  const size_t quarter = kTovalyMaxQueuedRecords / 4;  // a message of them stays below 8000 bytes
  for (const char* name : {"a", "b", "x", "y"}) {
    ASSERT_TRUE(core.Write(message(name, quarter)));
    link.Read();
  }
  EXPECT_EQ(link.Queued(), kTovalyMaxQueuedRecords);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(core.Write(message("refused", 2)));
    link.Read();
  }
  EXPECT_EQ(link.Queued(), kTovalyMaxQueuedRecords);
  EXPECT_EQ(link.Refused(), 40u);
  std::string r;
  ASSERT_TRUE(link.Pop(&r));
  EXPECT_EQ(r, "a0");
  ASSERT_TRUE(core.Write(message("c", 1)));
  link.Read();
  platform::SetLogSink({});
  std::vector<std::string> got;
  while (link.Pop(&r)) got.push_back(r);
  ASSERT_EQ(got.size(), kTovalyMaxQueuedRecords);
  EXPECT_EQ(got[quarter - 1], "b0");
  EXPECT_EQ(got.back(), "c0");
  ASSERT_EQ(logged.size(), 2u) << ::testing::PrintToString(logged);
  EXPECT_NE(logged[0].find("record queue holds"), std::string::npos) << logged[0];
  EXPECT_NE(logged[1].find("takes entries again; 40 were refused"), std::string::npos) << logged[1];
}

TEST_F(LinkTest, FlushKeepsTheBufferWhenThePeerWindowHasGone) {
  core.Destroy();
  link.Send("x", false);
  EXPECT_EQ(link.Flush(true), 0);
  EXPECT_EQ(link.Buffer(), "x\n\n");
  // in split mode the kept buffer is dropped when the next record does not fit beside it
  link.Send(std::string(7996, 'v'), true);
  EXPECT_EQ(link.Buffer(), std::string(7996, 'v') + "\n\n");
}

TEST(TovalyLink, ConnectGivesUpAfter9999MsWithoutTheWindow) {
  platform::ManualClock clock;
  int pauses = 0;
  CTovalyLink link(&clock, [&](uint32_t ms) {
    clock.Advance(ms);
    ++pauses;
  });
  EXPECT_FALSE(ConnectAsTheSimulator(link));
  EXPECT_EQ(clock.TickCount(), 10000u);
  EXPECT_EQ(pauses, 100);
  // the own mailslot stays, the peer is closed; the next connect closes it first
  EXPECT_TRUE(link.IsOwnOpen());
  EXPECT_FALSE(link.IsPeerOpen());
  EXPECT_FALSE(link.Close());
}

TEST(TovalyLink, ConnectFindsAWindowThatAppearsWhileItLooks) {
  platform::ManualClock clock;
  StandInCore core;
  CTovalyLink link(&clock, [&](uint32_t ms) {
    clock.Advance(ms);
    if (clock.TickCount() == 9900) {
      ASSERT_TRUE(core.Create());
    }
  });
  EXPECT_TRUE(ConnectAsTheSimulator(link));
  EXPECT_EQ(clock.TickCount(), 9900u);
  EXPECT_EQ(core.Commands(), Ids{4444});
  EXPECT_TRUE(link.IsPeerOpen());
}

TEST(TovalyLink, ConnectWithoutAConnectIdOpensThePeerMailslotFirst) {
  CTovalyLink link;
  EXPECT_FALSE(link.Connect(kTovalyPeerWindow, kTovalyOwnMailslot, kTovalyPeerMailslot, kTovalyReadId,
                            kTovalyProcessId, -1));
  EXPECT_TRUE(link.IsOwnOpen());
  EXPECT_FALSE(link.IsPeerOpen());
  auto peer = platform::Mailslot::Create(kTovalyPeerMailslot, kTovalyMessageSize, 0);
  ASSERT_TRUE(peer);
  EXPECT_TRUE(link.Connect(kTovalyPeerWindow, kTovalyOwnMailslot, kTovalyPeerMailslot, kTovalyReadId,
                           kTovalyProcessId, -1));
  EXPECT_TRUE(link.IsPeerOpen());
}

TEST(TovalyLink, ConnectFailsWhenItsOwnMailslotIsTaken) {
  StandInCore core;
  ASSERT_TRUE(core.Create());
  auto other = platform::Mailslot::Create(kTovalyOwnMailslot);
  ASSERT_TRUE(other);
  CTovalyLink link;
  EXPECT_FALSE(ConnectAsTheSimulator(link));
  EXPECT_TRUE(core.Commands().empty());  // the core is not woken for a link that cannot read
}

}  // namespace
}  // namespace vyd::simulator
