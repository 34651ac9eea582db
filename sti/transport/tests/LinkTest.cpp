// Two transport sockets talking in simulated time, with frames lost, doubled and repeated
// on the way.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sti/transport/tests/TransportFixture.h"

namespace vyd::sti {
namespace {

using testing::Fate;
using testing::SimulatedLink;
using testing::View;

// The running number makes each message distinct, so comparing whole vectors later shows loss,
// doubling and wrong order alike. Messages("A", 2) gives "A 0;" and "A 1;".
std::vector<std::string> Messages(const std::string& prefix, int n) {
  std::vector<std::string> m;
  for (int i = 0; i < n; ++i) m.push_back(prefix + " " + std::to_string(i) + ";");
  return m;
}

void Queue(SimulatedLink::Side& side, const std::vector<std::string>& messages) {
  for (const auto& m : messages) side.outbox.push_back(m);
}

// An empty outbox only means the transport took the messages, so the receive counts and winAck ==
// winWrite on both sides are needed too. The counts run from the creation of the link, not from
// the last call. They are lower bounds: a message handed over twice still ends the wait and is
// caught by the comparison that follows.
bool AllDelivered(SimulatedLink& link, size_t toB, size_t toA) {
  return link.a.outbox.empty() && link.b.outbox.empty() && link.b.received.size() >= toB &&
         link.a.received.size() >= toA && link.a.sock().winAck == link.a.sock().winWrite &&
         link.b.sock().winAck == link.b.sock().winWrite;
}

TEST(Link, SetUpInModeBAndDataBothWays) {
  SimulatedLink link('B', 0, 80);
  ASSERT_EQ(ZNT_open_connection(&link.a.sock()), 0);
  ASSERT_TRUE(link.RunUntil([&] { return link.BothIn(ESTABLISHED); }, 10));

  // the three-way set-up: SYN with X, SYN with S answering it, a pure acknowledgement
  ASSERT_GE(link.a.sent.size(), 2u);
  // The size checks are ASSERTs because the lines below index into the vectors; a failure has to
  // end the test before that.
  ASSERT_GE(link.b.sent.size(), 1u);
  const auto synA = View(link.a.sent[0]);
  const auto synB = View(link.b.sent[0]);
  const auto ackA = View(link.a.sent[1]);
  EXPECT_EQ(synA.flag, "SYN");
  EXPECT_EQ(synA.ackChar, 'X');
  EXPECT_EQ(synB.flag, "SYN");
  EXPECT_EQ(synB.ackChar, 'S');
  // Packet numbers have three digits, hence the modulo: a SYN numbered 999 is answered with 0.
  EXPECT_EQ(synB.acknum, (synA.pktnum + 1) % 1000);
  EXPECT_EQ(ackA.flag, "XXX");
  EXPECT_EQ(ackA.ackChar, 'S');
  EXPECT_EQ(ackA.acknum, (synB.pktnum + 1) % 1000);
  // The pure acknowledgement carries the number after the SYN but does not use it up;
  // NumbersWrapFrom999To0 expects the first data frame to have the same number.
  EXPECT_EQ(ackA.pktnum, (synA.pktnum + 1) % 1000);
  EXPECT_TRUE(ackA.data.empty());

  const auto toB = Messages("RCONFIG REQ CFG", 20);
  const auto toA = Messages("RCONFIG DEF CFG", 20);
  Queue(link.a, toB);
  Queue(link.b, toA);
  ASSERT_TRUE(link.RunUntil([&] { return AllDelivered(link, toB.size(), toA.size()); }));
  EXPECT_EQ(link.b.received, toB);
  EXPECT_EQ(link.a.received, toA);
  // Nothing is lost on this link, so a single time-out or reconnect would mean that the window or
  // the acknowledgements went wrong even though the data arrived.
  EXPECT_EQ(link.a.timeouts + link.b.timeouts, 0);
  EXPECT_EQ(link.a.reconnects + link.b.reconnects, 0);
}

TEST(Link, LossAndDuplicationLoseNothing) {
  // Fixed seeds make a failing run repeatable, and SCOPED_TRACE names the seed. Seeds 3, 6, 9 and
  // 12 run with a repeat count of 1, the others with 0.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SimulatedLink link('B', seed % 3 == 0 ? 1 : 0, 8);
    std::mt19937 gen(seed);
    // The generator is captured by reference, so the copies given to both sides draw from one
    // sequence. Copies of the generator itself would hand both directions the same series of
    // fates.
    auto fate = [&gen](const std::string&, size_t) {
      const unsigned r = gen() % 100;
      // Of the values 0 to 99, 0 to 14 drop the frame, 15 to 24 double it and 25 to 99 deliver it:
      // 15, 10 and 75 percent.
      return r < 15 ? Fate::Drop : r < 25 ? Fate::Duplicate : Fate::Deliver;
    };
    link.a.fate = fate;
    link.b.fate = fate;
    ZNT_open_connection(&link.a.sock());
    const auto toB = Messages("CONFDEF INF NAME", 40);
    const auto toA = Messages("CONNAME REC NAME", 40);
    Queue(link.a, toB);
    Queue(link.b, toA);
    ASSERT_TRUE(link.RunUntil([&] { return AllDelivered(link, toB.size(), toA.size()); }, 20000));
    EXPECT_EQ(link.b.received, toB);
    EXPECT_EQ(link.a.received, toA);
    // Guards the test itself: without a time-out, the recovery from loss would not have been
    // exercised.
    EXPECT_GT(link.a.timeouts + link.b.timeouts, 0);
  }
}

TEST(Link, RepeatedFramesAreTakenOnceAndARetransmissionIsAcknowledgedAgain) {
  SimulatedLink link('B', 2, 20);
  ZNT_open_connection(&link.a.sock());
  ASSERT_TRUE(link.RunUntil([&] { return link.BothIn(ESTABLISHED); }));
  const size_t firstData = link.a.sent.size();
  // The fate function gets a frame's index in sent, so the sizes taken here mark where the data
  // phase starts on each side. B's frames firstAck to firstAck + 2 are the ones dropped.
  const size_t firstAck = link.b.sent.size();
  // B's three copies of its first acknowledgement are lost
  link.b.fate = [firstAck](const std::string&, size_t i) { return i < firstAck + 3 ? Fate::Drop : Fate::Deliver; };
  // Entries from the set-up must go, or the check for kZntMessageLost below could be met by one of
  // them.
  link.b.rs.log.clear();
  Queue(link.a, {"RCONFIG INF;"});
  ASSERT_TRUE(link.RunUntil([&] { return AllDelivered(link, 1, 0); }));
  EXPECT_EQ(link.b.received, std::vector<std::string>{"RCONFIG INF;"});

  // the data PDU went out three times in a row with digits 2, 1, 0, then once more with
  // 0 after the time-out
  std::vector<int> digits;
  // Frames are picked by their data because A may send others without data in between.
  for (size_t i = firstData; i < link.a.sent.size(); ++i)
    if (View(link.a.sent[i]).data == "RCONFIG INF;") digits.push_back(View(link.a.sent[i]).repeat);
  EXPECT_EQ(digits, (std::vector<int>{2, 1, 0, 0}));
  EXPECT_EQ(link.a.timeouts, 1);
  EXPECT_TRUE(link.b.rs.Logged(kZntMessageLost));
  // and B answered the retransmission with a fresh acknowledgement (three copies again)
  link.Run(5);
  // AllDelivered can hold as soon as one copy has reached A, and a side sends at most one frame a
  // tick, so the extra ticks let the other copies out. Three dropped and three delivered make 6;
  // an acknowledgement for each repeated copy would give more.
  EXPECT_EQ(link.b.sent.size() - firstAck, 6u);
}

TEST(Link, NumbersWrapFrom999To0) {
  SimulatedLink link('B', 0, 80);
  int drawsA = 0, drawsB = 0;
  // A: pktnum 996 at the open; B: 997 when it answers the SYN
  link.a.sock().randomSource = [&] { return drawsA++ == 0 ? 996 : 500; };
  link.b.sock().randomSource = [&] { return drawsB++ == 0 ? 997 : 100; };
  ZNT_open_connection(&link.a.sock());
  // From here each draw of B gives 997, however often it draws before it answers. This must come
  // before the first tick, when B has not yet seen the SYN.
  link.b.sock().randomSource = [&] { return 997; };
  const auto toB = Messages("A", 8);
  const auto toA = Messages("B", 8);
  Queue(link.a, toB);
  Queue(link.b, toA);
  ASSERT_TRUE(link.RunUntil([&] { return AllDelivered(link, toB.size(), toA.size()); }));
  EXPECT_EQ(link.b.received, toB);
  EXPECT_EQ(link.a.received, toA);

  auto numbers = [](const std::vector<std::string>& frames) {
    std::vector<int> n;
    for (const auto& f : frames)
      if (!View(f).data.empty()) n.push_back(View(f).pktnum);
    return n;
  };
  // A's SYN takes 996, so its eight messages run from 997 over 999 to 4. B's SYN takes 997, so its
  // data starts one later and ends at 5.
  EXPECT_EQ(numbers(link.a.sent), (std::vector<int>{997, 998, 999, 0, 1, 2, 3, 4}));
  EXPECT_EQ(numbers(link.b.sent), (std::vector<int>{998, 999, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(link.a.timeouts + link.b.timeouts, 0);
}

TEST(Link, AckTimeOutRewindsTheSendWindow) {
  SimulatedLink link('B', 0, 40);
  ZNT_open_connection(&link.a.sock());
  ASSERT_TRUE(link.RunUntil([&] { return link.BothIn(ESTABLISHED); }));
  const size_t first = link.a.sent.size();
  // Counts A's data frames since the set-up, afresh at each call. The fate function below asks it
  // when B sends, and A transmits first in a tick, so B's frame in the tick of A's sixth data
  // frame already gets through.
  auto dataSent = [&] {
    size_t n = 0;
    for (size_t i = first; i < link.a.sent.size(); ++i) n += !View(link.a.sent[i]).data.empty();
    return n;
  };
  // B's acknowledgements are lost until A has sent all three PDUs again
  link.b.fate = [&](const std::string&, size_t) { return dataSent() < 6 ? Fate::Drop : Fate::Deliver; };
  Queue(link.a, {"M0;", "M1;", "M2;"});
  ASSERT_TRUE(link.RunUntil([&] { return link.a.timeouts == 1; }, 200));
  // B has handed on all three messages before A repeats them. The comparison after the next wait
  // therefore shows that the repeats were acknowledged but not delivered again.
  EXPECT_EQ(link.b.received.size(), 3u);
  ASSERT_TRUE(link.RunUntil([&] { return AllDelivered(link, 3, 0); }));
  EXPECT_EQ(link.b.received, (std::vector<std::string>{"M0;", "M1;", "M2;"}));

  // the three PDUs, then the same three again, in order, after the time-out
  std::vector<std::string> data;
  for (size_t i = first; i < link.a.sent.size(); ++i)
    if (!View(link.a.sent[i]).data.empty()) data.push_back(View(link.a.sent[i]).data);
  EXPECT_EQ(data, (std::vector<std::string>{"M0;", "M1;", "M2;", "M0;", "M1;", "M2;"}));
  EXPECT_EQ(link.a.timeouts, 1);
  EXPECT_TRUE(link.a.rs.Logged(kZntAckTimeout));
}

TEST(Link, CloseAndReopen) {
  SimulatedLink link('B', 1, 80);
  ZNT_open_connection(&link.a.sock());
  ASSERT_TRUE(link.RunUntil([&] { return link.BothIn(ESTABLISHED); }));
  const int16_t oldPkt = link.a.sock().pktnum;

  ASSERT_EQ(ZNT_close_connection(&link.a.sock()), 0);
  // The lists start after the close call, so A is already in CLOSING. States are sampled once a
  // tick and noted only on a change; one entered and left within a single tick would not show.
  std::vector<TSocketState> statesA{ZNT_get_state(&link.a.sock())}, statesB{ZNT_get_state(&link.b.sock())};
  for (int i = 0; i < 40; ++i) {
    link.Tick();
    if (statesA.back() != ZNT_get_state(&link.a.sock())) statesA.push_back(ZNT_get_state(&link.a.sock()));
    if (statesB.back() != ZNT_get_state(&link.b.sock())) statesB.push_back(ZNT_get_state(&link.b.sock()));
  }
  EXPECT_EQ(statesA, (std::vector<TSocketState>{CLOSING, TIME_WAIT, CLOSED}));
  EXPECT_EQ(statesB, (std::vector<TSocketState>{ESTABLISHED, LAST_ACK, CLOSED}));
  EXPECT_EQ(ZNT_get_busy(&link.a.sock()), 0);
  EXPECT_EQ(ZNT_get_busy(&link.b.sock()), 0);
  EXPECT_EQ(link.a.timeouts + link.b.timeouts, 0);

  // open again, this time from B: fresh numbers, data flows
  int draws = 0;
  // Counts up from 300 so that no two draws of A are equal.
  link.a.sock().randomSource = [&] { return 300 + draws++; };
  ASSERT_EQ(ZNT_open_connection(&link.b.sock()), 0);
  ASSERT_TRUE(link.RunUntil([&] { return link.BothIn(ESTABLISHED); }, 20));
  EXPECT_NE(link.a.sock().pktnum, oldPkt);
  Queue(link.a, {"AGAIN;"});
  Queue(link.b, {"BACK;"});
  ASSERT_TRUE(link.RunUntil([&] { return AllDelivered(link, 1, 1); }));
  EXPECT_EQ(link.b.received.back(), "AGAIN;");
  EXPECT_EQ(link.a.received.back(), "BACK;");
}

TEST(Link, SynOnAnEstablishedLinkSetsItUpAgainInModeB) {
  SimulatedLink link('B', 0, 80);
  ZNT_open_connection(&link.a.sock());
  ASSERT_TRUE(link.RunUntil([&] { return link.BothIn(ESTABLISHED); }));
  Queue(link.a, {"BEFORE;"});
  ASSERT_TRUE(link.RunUntil([&] { return AllDelivered(link, 1, 0); }));

  // A starts over (as after a re-initialisation) and opens again: B, ESTABLISHED, gets a
  // SYN with X, reports -234 and answers; the link comes up again.
  ZNT_init_socket(&link.a.sock(), 0x0300, 0x0100, 'B', 0, 80);
  ZNT_open_connection(&link.a.sock());
  // Cleared before the first tick after the reopening, so that the front entry is the first thing
  // B reports about the new SYN.
  link.b.rs.log.clear();
  ASSERT_TRUE(link.RunUntil([&] { return link.b.reconnects > 0; }, 10));
  EXPECT_EQ(link.b.reconnects, 1);
  ASSERT_FALSE(link.b.rs.log.empty());
  EXPECT_EQ(link.b.rs.log.front().text, "ZNT_syn_flag_handler: Connection already exists.");
  EXPECT_EQ(link.b.rs.log.front().code, kZntReconnected);
  ASSERT_TRUE(link.RunUntil([&] { return link.BothIn(ESTABLISHED); }, 20));

  Queue(link.a, {"AFTER;"});
  Queue(link.b, {"ANSWER;"});
  // B's count is 2 because received still holds "BEFORE;" from the first connection.
  ASSERT_TRUE(link.RunUntil([&] { return AllDelivered(link, 2, 1); }));
  EXPECT_EQ(link.b.received, (std::vector<std::string>{"BEFORE;", "AFTER;"}));
  EXPECT_EQ(link.a.received, std::vector<std::string>{"ANSWER;"});
}

TEST(Link, BothSidesOpeningAtOnceComeUp) {
  SimulatedLink link('B', 0, 80);
  ZNT_open_connection(&link.a.sock());
  ZNT_open_connection(&link.b.sock());
  // The limit of 40 ticks is half the time-out count of 80, so the crossing SYNs have to be
  // settled before a full count has passed.
  ASSERT_TRUE(link.RunUntil([&] { return link.BothIn(ESTABLISHED); }, 40));
  EXPECT_TRUE(link.a.rs.Logged(kZntBuildUp));
  Queue(link.a, {"X;"});
  Queue(link.b, {"Y;"});
  ASSERT_TRUE(link.RunUntil([&] { return AllDelivered(link, 1, 1); }));
}

}  // namespace
}  // namespace vyd::sti
