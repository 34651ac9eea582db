// One transport socket driven by hand: the operations, the handlers of received frames,
// the send window, the FIFOs and the time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sti/transport/tests/TransportFixture.h"

namespace vyd::sti {
namespace {

using testing::Packed;
using testing::Pdu;
using testing::RecordedSocket;
using testing::View;

// The two ports differ, so a swapped pair shows up; in a frame they are printed as "0300" and
// "0100".
constexpr uint16_t kLocal = 0x0300;
constexpr uint16_t kForeign = 0x0100;

// Drives one socket without a link: Handle plays the peer's frames in, NextFrame and Drain take
// the own frames out, and the tests read the socket's fields directly in between.
class SocketTest : public ::testing::Test {
 protected:
  void Init(char mode, int16_t repeat = 0, int16_t timeOut = 80) {
    ZNT_init_socket(&s(), static_cast<int16_t>(kLocal), static_cast<int16_t>(kForeign), mode, repeat, timeOut);
    // Clearing the log here means a test sees only what was logged after the initialisation.
    rs.log.clear();
  }
  ZNT_Socket& s() { return rs.sock; }
  // A frame from the peer, whose local port is our foreign one.
  std::string Peer(int pkt, int ack, char ackChar, const char* flag, const std::string& data = {}, int repeat = 0) {
    // The ports are given from the peer's side, so its local port is our foreign one; ack is the
    // number the peer expects next from us.
    return Packed(Pdu(kForeign, kLocal, pkt, ack, repeat, ackChar, flag, data));
  }
  int16_t Handle(const std::string& frame) { return ZNT_handle_msg(&s(), frame); }
  std::string NextFrame(int16_t p = 128) {
    std::string f;
    const int16_t n = ZNT_next_frame(&s(), &f, p);
    return n > 0 ? f : std::string();
  }
  std::vector<std::string> Drain(int16_t p = 128) {
    std::vector<std::string> out;
    // Each call cuts at most one new PDU from the send FIFO, so draining also fills the window. It
    // stops when the window is full and sent, or when nothing is left.
    for (std::string f; !(f = NextFrame(p)).empty();) out.push_back(f);
    return out;
  }
  int16_t Send(const std::string& text) { return ZNT_send_data(&s(), text.data(), static_cast<int>(text.size())); }
  // Puts an initialised socket straight into a state, with known numbers.
  void Force(TSocketState state, int pkt = 100, int ack = 200) {
    s().state = state;
    s().pktnum = static_cast<int16_t>(pkt);
    s().acknum = static_cast<int16_t>(ack);
    // The handshake is skipped, so the character it would have set is put in by hand.
    if (state != CLOSED && state != SYN_SENT) s().ackChar = 'S';
    // The other states keep the SYN flag left by the reset. FIFOs, window and repeat filter are
    // not touched, so a second Force in a test continues with what is there.
    if (state == ESTABLISHED) std::memcpy(s().flag, "XXX", 3);
  }
  RecordedSocket rs;
};

TEST_F(SocketTest, InitAndOpenInModeB) {
  EXPECT_EQ(ZNT_get_state(&s()), NOT_INIT);
  Init('B', 1, 40);
  EXPECT_EQ(ZNT_get_state(&s()), CLOSED);
  EXPECT_EQ(s().timeOutCounter, 40);
  EXPECT_EQ(ZNT_get_busy(&s()), 0);
  EXPECT_EQ(NextFrame(), "");
  // With nothing to send the function returns before it uses the frame pointer, so a null is fine
  // here.
  EXPECT_EQ(ZNT_next_frame(&s(), nullptr, 128), kZntNothing);

  EXPECT_EQ(ZNT_open_connection(&s()), 0);
  EXPECT_EQ(ZNT_get_state(&s()), SYN_SENT);
  EXPECT_EQ(ZNT_get_busy(&s()), 2);
  // Queuing the SYN has already advanced pktnum, so the frame carries the number before it; a
  // pktnum of 0 means the SYN was 999.
  const int synNumber = s().pktnum == 0 ? 999 : s().pktnum - 1;
  const auto frames = Drain();
  ASSERT_EQ(frames.size(), 2u);  // the SYN and its one repetition
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto v = View(frames[i]);
    EXPECT_EQ(v.flag, "SYN");
    EXPECT_EQ(v.ackChar, 'X');
    EXPECT_EQ(v.pktnum, synNumber);
    EXPECT_EQ(v.acknum, s().acknum);
    // A repeat count of 1 gives two frames with the digits 1 and 0.
    EXPECT_EQ(v.repeat, 1 - static_cast<int>(i));
    EXPECT_TRUE(v.data.empty());
    // The first character of a frame is the line feed; the two ports follow it.
    EXPECT_EQ(frames[i].substr(1, 10), "0300 0100 ");
  }

  EXPECT_EQ(ZNT_open_connection(&s()), kZntConnectionExists);
  EXPECT_EQ(rs.LastText(), "ZNT_open_connection: Connection already exists.");
}

TEST_F(SocketTest, CloseAndSendOutsideTheirStates) {
  Init('B');
  EXPECT_EQ(ZNT_close_connection(&s()), kZntNoConnection);
  EXPECT_EQ(rs.LastText(), "ZNT_close_connection: Connection does not exist.");
  EXPECT_EQ(Send("A;"), kZntNotEstablished);
  EXPECT_EQ(rs.LastText(), "ZNT_send_data: Connection is not established!");
  ZNT_open_connection(&s());
  // SYN_SENT is neither CLOSED nor ESTABLISHED, so closing is refused and the state stays as it
  // is.
  EXPECT_EQ(ZNT_close_connection(&s()), kZntClosing);
  EXPECT_EQ(rs.LastText(), "ZNT_close_connection: Connection is closing.");
  EXPECT_EQ(Send("A;"), kZntNotEstablished);

  Force(ESTABLISHED);
  EXPECT_EQ(ZNT_close_connection(&s()), 0);
  EXPECT_EQ(ZNT_get_state(&s()), CLOSING);
  // The END flag stays on the socket, so later PDUs of this side carry it until a handler changes
  // it.
  EXPECT_EQ(std::string(s().flag, 3), "END");
}

TEST_F(SocketTest, NumbersAreRandomModulo1000AndReseededAtEachReset) {
  int draws = 0;
  // Each draw gives another number with the same last three digits, so 456 proves the modulo while
  // draws counts the calls.
  s().randomSource = [&] { return 123456 + 1000 * draws++; };
  Init('B');
  EXPECT_EQ(s().pktnum, 456);
  EXPECT_EQ(s().acknum, 456);
  // One draw is for pktnum and one for acknum.
  EXPECT_EQ(draws, 2);

  // Without a source of its own the generator is seeded from the clock: the same time
  // gives the same numbers.
  platform::ManualClock clock(0, 5'000'000);
  RecordedSocket one, two;
  one.sock.clock = &clock;
  two.sock.clock = &clock;
  ZNT_init_socket(&one.sock, 1, 2, 'B', 0, 80);
  ZNT_init_socket(&two.sock, 1, 2, 'B', 0, 80);
  EXPECT_EQ(one.sock.pktnum, two.sock.pktnum);
  EXPECT_EQ(one.sock.acknum, two.sock.acknum);
  for (const auto* sock : {&one.sock, &two.sock}) {
    EXPECT_GE(sock->pktnum, 0);
    EXPECT_LT(sock->pktnum, 1000);
  }
}

// The state machine of received frames, one row per case.
struct HandlerCase {
  // Also serves as the name of the generated test, so it must be unique and made of letters,
  // digits and underscores.
  const char* what;
  char mode;
  TSocketState from;
  const char* flag;
  char ackChar;
  int16_t handled;        // result of ZNT_handle_msg
  int16_t code;           // code given to the log hook (0: none)
  const char* text;       // its text
  TSocketState to;
};

// Joins the fixture with the parameter interface, so the row test can use Init, Force and Handle.
class HandlerTest : public SocketTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(HandlerTest, Row) {
  const HandlerCase& c = GetParam();
  Init(c.mode);
  Force(c.from);
  // The frame is empty, so its number 500 need not match the acknum 200 set by Force: the XXX
  // handler returns before it compares them. That keeps the rows to flag, character and state.
  const int16_t r = Handle(Peer(500, 101, c.ackChar, c.flag));
  EXPECT_EQ(r, c.handled);
  if (c.code != 0) {
    ASSERT_FALSE(rs.log.empty());
    // The first entry is checked, as it belongs to the handler's own decision.
    EXPECT_EQ(rs.log.front().code, c.code);
    EXPECT_EQ(rs.log.front().text, c.text);
  } else {
    EXPECT_TRUE(rs.log.empty()) << rs.LastText();
  }
  EXPECT_EQ(ZNT_get_state(&s()), c.to);
}

// Rows cover accepted and refused characters per state, and mode 'U' where it differs from 'B'.
// "syn_closing_b_other" uses '?', neither 'S' nor 'X', to show that the state then stays CLOSING.
INSTANTIATE_TEST_SUITE_P(
    Transport, HandlerTest,
    ::testing::Values(
        HandlerCase{"syn_closed_b", 'B', CLOSED, "SYN", 'X', 0, 0, "", SYN_RCVD},
        HandlerCase{"syn_closed_not_x", 'B', CLOSED, "SYN", 'S', 0, kZntNoConnection,
                    "ZNT_syn_flag_handler: Connection does not exist.", CLOSED},
        HandlerCase{"syn_closed_u", 'U', CLOSED, "SYN", 'X', 0, 0, "", ESTABLISHED},
        HandlerCase{"syn_sent_s", 'B', SYN_SENT, "SYN", 'S', 0, 0, "", ESTABLISHED},
        HandlerCase{"syn_sent_x", 'B', SYN_SENT, "SYN", 'X', 0, kZntBuildUp,
                    "ZNT_syn_flag_handler: Connection is in build up phase.", SYN_RCVD},
        HandlerCase{"syn_sent_u", 'U', SYN_SENT, "SYN", 'X', 0, 0, "", ESTABLISHED},
        HandlerCase{"syn_established_u", 'U', ESTABLISHED, "SYN", 'X', 0, kZntConnectionExists,
                    "ZNT_syn_flag_handler: Connection already exists.", ESTABLISHED},
        HandlerCase{"syn_established_b_s", 'B', ESTABLISHED, "SYN", 'S', kZntReconnected, kZntReconnected,
                    "ZNT_syn_flag_handler: Connection already exists.", ESTABLISHED},
        HandlerCase{"syn_established_b_x", 'B', ESTABLISHED, "SYN", 'X', kZntReconnected, kZntReconnected,
                    "ZNT_syn_flag_handler: Connection already exists.", SYN_RCVD},
        HandlerCase{"syn_closing_b_other", 'B', CLOSING, "SYN", '?', kZntReconnected, kZntReconnected,
                    "ZNT_syn_flag_handler: Connection already exists.", CLOSING},
        HandlerCase{"end_closed", 'B', CLOSED, "END", 'S', 0, kZntNoConnection,
                    "ZNT_end_flag_handler: Connection does not exist.", CLOSED},
        HandlerCase{"end_not_s", 'B', ESTABLISHED, "END", 'X', 0, kZntAckNotS,
                    "ZNT_end_flag_handler: The ACK-field was not 'S'.", ESTABLISHED},
        HandlerCase{"end_established_b", 'B', ESTABLISHED, "END", 'S', 0, 0, "", LAST_ACK},
        HandlerCase{"end_established_u", 'U', ESTABLISHED, "END", 'X', 0, 0, "", CLOSED},
        HandlerCase{"end_closing", 'B', CLOSING, "END", 'S', 0, 0, "", TIME_WAIT},
        HandlerCase{"end_syn_sent", 'B', SYN_SENT, "END", 'S', 0, kZntNoConnection,
                    "ZNT_end_flag_handler: Connection does not exist.", SYN_SENT},
        HandlerCase{"xxx_syn_sent", 'B', SYN_SENT, "XXX", 'S', 0, kZntStateNotAllowed,
                    "xxx_flag_handler: The SOCKET-status is not allowed.", SYN_SENT},
        HandlerCase{"xxx_not_s", 'B', ESTABLISHED, "XXX", 'X', 0, kZntAckNotS,
                    "ZNT_xxx_flag_handler: The ACK-field was not 'S'.", ESTABLISHED},
        HandlerCase{"xxx_syn_rcvd", 'B', SYN_RCVD, "XXX", 'S', 0, 0, "", ESTABLISHED},
        HandlerCase{"xxx_last_ack", 'B', LAST_ACK, "XXX", 'S', 0, 0, "", CLOSED},
        HandlerCase{"xxx_closing", 'B', CLOSING, "XXX", 'S', 0, kZntClosing,
                    "xxx_flag_handler: The SOCKET-status is closing.", CLOSING},
        HandlerCase{"xxx_time_wait", 'B', TIME_WAIT, "XXX", 'S', 0, kZntStateNotAllowed,
                    "xxx_flag_handler: The SOCKET-status is not allowed.", TIME_WAIT},
        HandlerCase{"bad_flag", 'B', ESTABLISHED, "ABC", 'S', kZntBadFlag, kZntBadFlag,
                    "ZNT_handle_msg: Flag false.", ESTABLISHED}),
    [](const ::testing::TestParamInfo<HandlerCase>& info) { return std::string(info.param.what); });

TEST_F(SocketTest, SynInClosedAnswersWithItsOwnSyn) {
  Init('B');
  // Set after Init, so only the start number drawn by the SYN handler comes from it.
  s().randomSource = [] { return 734; };
  EXPECT_EQ(Handle(Peer(41, 77, 'X', "SYN")), 0);
  EXPECT_EQ(ZNT_get_state(&s()), SYN_RCVD);
  const auto frames = Drain();
  // The repeat count is 0, so the answer goes out once.
  ASSERT_EQ(frames.size(), 1u);
  const auto v = View(frames[0]);
  EXPECT_EQ(v.flag, "SYN");
  EXPECT_EQ(v.ackChar, 'S');
  EXPECT_EQ(v.pktnum, 734);
  // The peer's SYN was 41, and 42 is expected next.
  EXPECT_EQ(v.acknum, 42);
}

TEST_F(SocketTest, SynOnAnEstablishedLinkEmptiesTheWindowWhenTheCharacterIsX) {
  Init('B');
  Force(ESTABLISHED, 10, 20);
  ASSERT_EQ(Send("ONE;TWO;THREE;"), 0);
  // A size of 36 leaves room for 4 characters, just enough for "ONE;".
  NextFrame(36);  // "ONE;" leaves
  NextFrame(36);  // "TWO;"
  // No index has wrapped yet, so the plain difference counts the PDUs.
  ASSERT_EQ(s().winWrite - s().winAck, 2);
  EXPECT_EQ(Handle(Peer(600, 5, 'X', "SYN")), kZntReconnected);
  EXPECT_EQ(ZNT_get_state(&s()), SYN_RCVD);
  EXPECT_EQ(s().acknum, 601);
  const auto frames = Drain(36);
  // the new SYN; the rest of the send FIFO ("THREE;") is cut into a PDU with the SYN flag
  ASSERT_GE(frames.size(), 1u);
  // If the window had been kept, ONE and TWO would still stand ahead of the SYN and be resent
  // after a time-out. The SYN continues the numbering with 12.
  EXPECT_EQ(View(frames[0]).flag, "SYN");
  EXPECT_EQ(View(frames[0]).acknum, 601);
  EXPECT_EQ(View(frames[0]).ackChar, 'S');
}

// Follows one data frame from the peer through the handler: text into the receive FIFO, acknum up
// by one, an empty XXX frame as the answer, and the text out through ZNT_read_msg.
TEST_F(SocketTest, DataInSequenceIsTakenAndAcknowledged) {
  Init('B');
  Force(ESTABLISHED, 100, 200);
  EXPECT_EQ(Handle(Peer(200, 100, 'S', "XXX", "RCONFIG INF;")), 0);
  EXPECT_EQ(s().acknum, 201);
  ASSERT_TRUE(s().controlPending);
  const auto frames = Drain();
  ASSERT_EQ(frames.size(), 1u);
  const auto v = View(frames[0]);
  EXPECT_EQ(v.flag, "XXX");
  EXPECT_EQ(v.acknum, 201);
  EXPECT_EQ(v.pktnum, 100);  // a pure acknowledgement takes no number
  EXPECT_TRUE(v.data.empty());
  // The number stays free for the next PDU with data.
  EXPECT_EQ(s().pktnum, 100);

  ZNT_AppRecord rec;
  EXPECT_EQ(ZNT_read_msg(&s(), &rec), 12);
  EXPECT_STREQ(rec.text, "RCONFIG INF;");
}

TEST_F(SocketTest, OldAndFutureDataFramesAreDropped) {
  Init('B');
  Force(ESTABLISHED, 100, 200);
  // an old frame again: dropped, acknowledged once more without advancing
  EXPECT_EQ(Handle(Peer(195, 100, 'S', "XXX", "OLD;")), 0);
  ASSERT_EQ(rs.log.size(), 1u);
  EXPECT_EQ(rs.log[0].code, kZntMessageLost);
  EXPECT_EQ(rs.log[0].text, "xxx_flag_handler: Message lost: pdu->pktnum=195 , sock->acknum=200");
  EXPECT_TRUE(s().controlPending);
  // Taking the frame also clears controlPending, because the repeat count is 0; the loop below
  // depends on that.
  EXPECT_EQ(View(NextFrame()).acknum, 200);
  // 10 behind and frames ahead: dropped without an answer
  rs.log.clear();
  // Measured back from acknum 200 these are 10, 999 and 995 steps, all outside the range of 1 to 9
  // that is answered.
  for (int pkt : {190, 201, 205}) {
    EXPECT_EQ(Handle(Peer(pkt, 100, 'S', "XXX", "X;")), 0);
    EXPECT_FALSE(s().controlPending) << pkt;
  }
  EXPECT_EQ(rs.log.size(), 3u);
  EXPECT_EQ(s().acknum, 200);
  ZNT_AppRecord rec;
  // None of the dropped frames left text in the receive FIFO.
  EXPECT_EQ(ZNT_read_msg(&s(), &rec), kZntNothing);
  // across the wrap: 999 is one behind 0
  Force(ESTABLISHED, 100, 0);
  EXPECT_EQ(Handle(Peer(999, 100, 'S', "XXX", "Z;")), 0);
  EXPECT_TRUE(s().controlPending);
}

// The filter drops a frame only when its head is the same and its digit is lower than the last one
// seen. Digits 2, 1, 0 give one handled frame and two dropped copies; a further 0 is not lower
// than 0 and passes.
TEST_F(SocketTest, RepeatFilter) {
  Init('B');
  Force(ESTABLISHED, 100, 200);
  EXPECT_EQ(Handle(Peer(200, 100, 'S', "XXX", "A;", 2)), 0);
  EXPECT_EQ(Handle(Peer(200, 100, 'S', "XXX", "A;", 1)), kZntRepeated);
  EXPECT_EQ(Handle(Peer(200, 100, 'S', "XXX", "A;", 0)), kZntRepeated);
  // the same digit again (a retransmission after a time-out) reaches the handler, is old
  // and is acknowledged once more
  rs.log.clear();
  EXPECT_EQ(Handle(Peer(200, 100, 'S', "XXX", "A;", 0)), 0);
  EXPECT_TRUE(rs.Logged(kZntMessageLost));
  // Frame 200 is now one behind acknum 201, so it is answered without being stored a second time.
  EXPECT_TRUE(s().controlPending);
  // the last copy (0) lost: a retransmission with 0 looks like it and is dropped once, but
  // the next one gets through, so that a lost acknowledgement never stalls the link
  Handle(Peer(201, 100, 'S', "XXX", "B;", 2));
  EXPECT_EQ(Handle(Peer(201, 100, 'S', "XXX", "B;", 1)), kZntRepeated);
  EXPECT_EQ(Handle(Peer(201, 100, 'S', "XXX", "B;", 0)), kZntRepeated);  // first retransmission
  rs.log.clear();
  EXPECT_EQ(Handle(Peer(201, 100, 'S', "XXX", "B;", 0)), 0);             // second
  EXPECT_TRUE(rs.Logged(kZntMessageLost));
  // any other field differing: not a repetition
  EXPECT_EQ(Handle(Peer(200, 101, 'S', "XXX", "A;", 0)), 0);
}

TEST_F(SocketTest, FullReceiveFifoRefusesTheFrameAndLetsItsRepetitionsThrough) {
  Init('B');
  Force(ESTABLISHED, 100, 200);
  // Four blocks of 250 fill 1000 of the 1023 usable places, so 24 more characters are one too
  // many.
  const std::string block(250, 'x');
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Handle(Peer(200 + i, 100, 'S', "XXX", block)), 0);
  ASSERT_EQ(s().acknum, 204);  // 1000 bytes waiting, 23 free
  rs.log.clear();
  EXPECT_EQ(Handle(Peer(204, 100, 'S', "XXX", std::string(24, 'y'), 1)), 0);
  EXPECT_EQ(rs.LastText(), "xxx_flag_handler: Received fifo full!");
  EXPECT_EQ(s().acknum, 204);
  // Digit 0 is lower than the refused frame's digit 1. Had the head stayed valid, the copy sent
  // below would be filtered out and its text not taken.
  EXPECT_FALSE(s().lastHeadValid);
  // room again: the repetition with the lower digit is taken
  ZNT_AppRecord rec;
  // The block has no ';', so one read takes the full 255 characters, which is more than enough
  // room for 24.
  EXPECT_EQ(ZNT_read_msg(&s(), &rec), 255);
  EXPECT_EQ(Handle(Peer(204, 100, 'S', "XXX", std::string(24, 'y'), 0)), 0);
  EXPECT_EQ(s().acknum, 205);
}

TEST_F(SocketTest, AcknowledgedPdusLeaveTheWindowAcrossTheWrap) {
  // Compares by distance around the circle of 1000. At 500 steps the answer is still true; at 501
  // it turns false.
  EXPECT_TRUE(ZNT_before(998, 0));
  EXPECT_TRUE(ZNT_before(998, 1));
  EXPECT_FALSE(ZNT_before(998, 997));
  EXPECT_FALSE(ZNT_before(998, 998));
  EXPECT_TRUE(ZNT_before(0, 500));
  EXPECT_FALSE(ZNT_before(0, 501));

  Init('B');
  Force(ESTABLISHED, 998, 200);
  ASSERT_EQ(Send("A;B;C;"), 0);
  // A size of 34 leaves 2 characters, so each message gets a PDU and a number of its own.
  Drain(34);  // 998, 999, 0 go out
  EXPECT_EQ(s().pktnum, 1);
  EXPECT_EQ(s().winWrite - s().winAck, 3);
  // The peer still expects 997, so none of the three PDUs is covered.
  Handle(Peer(200, 997, 'S', "XXX"));
  EXPECT_EQ(s().winWrite - s().winAck, 3);
  Handle(Peer(200, 0, 'S', "XXX"));  // releases 998 and 999
  // Adding 6 before the remainder keeps the count right if the write index has wrapped below
  // winAck.
  EXPECT_EQ((s().winWrite - s().winAck + 6) % 6, 1);
  EXPECT_EQ(s().window[s().winAck].pktnum, 0);
  Handle(Peer(200, 1, 'S', "XXX"));
  EXPECT_EQ(s().winWrite, s().winAck);
  // Nothing is waiting any more, but an open connection alone reports 2.
  EXPECT_EQ(ZNT_get_busy(&s()), 2);
}

// Seven messages meet a window of six slots with one kept free. Five PDUs go out and M6 and M7, 6
// characters, wait in the send FIFO until an acknowledgement makes room.
TEST_F(SocketTest, SendWindowTakesFivePdusAndLeavesTheRestInTheFifo) {
  Init('B');
  Force(ESTABLISHED);
  ASSERT_EQ(Send("M1;M2;M3;M4;M5;M6;M7;"), 0);
  const auto frames = Drain(128);
  // one PDU cut per call while the window has room: M1 ... M5
  ASSERT_EQ(frames.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(View(frames[i]).data, "M" + std::to_string(i + 1) + ";");
  EXPECT_EQ(RingUsed(s().sendWrite, s().sendRead, kZntSendFifoSize), 6);
  // Called directly, the step refuses too, and the result shows it.
  EXPECT_EQ(ZNT_send_msg(&s(), "X", 1), kZntNoRoom);
  // All five PDUs have been sent with a repeat count of 0, so without a time-out or
  // acknowledgement there is nothing to transmit.
  EXPECT_EQ(NextFrame(), "");
  // an acknowledgement frees two slots: M6 and M7 follow
  Handle(Peer(200, 102, 'S', "XXX"));
  const auto more = Drain(128);
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(View(more[0]).data, "M6;");
  EXPECT_EQ(View(more[1]).data, "M7;");
}

TEST_F(SocketTest, FramesAreCutToThePduSizeAtSemicolons) {
  Init('B');
  Force(ESTABLISHED);
  // 300 characters: messages of 50, 60, 120 and 70 characters.
  std::string text;
  const std::vector<size_t> sizes = {50, 60, 120, 70};
  // The letter depends on the length so far, giving runs of 'a', 'y', 'g' and 'w', so text that is
  // lost or swapped shows in the comparison.
  for (size_t n : sizes) text += std::string(n - 1, 'a' + static_cast<char>(text.size() % 26)) + ";";
  ASSERT_EQ(text.size(), 300u);
  ASSERT_EQ(Send(text), 0);
  std::string joined;
  std::vector<std::string> pieces;
  // The guard ends the test instead of looping for ever if text stops coming out.
  for (int guard = 0; guard < 20 && joined.size() < text.size(); ++guard) {
    for (const auto& f : Drain(128)) {
      ASSERT_LE(f.size(), 128u);
      pieces.push_back(View(f).data);
      joined += pieces.back();
    }
    // pktnum is the next number to be given, so as an acknum it covers all PDUs sent so far and
    // empties the window.
    Handle(Peer(200, s().pktnum, 'S', "XXX"));  // acknowledge everything
  }
  EXPECT_EQ(joined, text);
  // The messages of 50 and 60 are not joined, because a PDU ends after its first ';'. The one of
  // 120 exceeds the 96 characters that fit and goes as 96 and 24.
  const std::vector<size_t> expected = {50, 60, 96, 24, 70};
  ASSERT_EQ(pieces.size(), expected.size());
  for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].size(), expected[i]) << i;
  // P below 33 carries no data, P 33 one character per frame
  Init('B');
  Force(ESTABLISHED);
  Send("AB;");
  EXPECT_EQ(NextFrame(32), "");
  // "AB;" is still complete: the call with 32 took nothing out of the FIFO.
  EXPECT_EQ(View(NextFrame(33)).data, "A");
}

TEST_F(SocketTest, RepeatsGoOutInARowWithFallingDigits) {
  Init('B', 2);
  Force(ESTABLISHED);
  Send("A;B;");
  const auto frames = Drain(34);
  ASSERT_EQ(frames.size(), 6u);
  // winRead moves on only after digit 0, so all copies of A leave before the first of B.
  const char* expected[] = {"A;2", "A;1", "A;0", "B;2", "B;1", "B;0"};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(View(frames[i]).data + std::to_string(View(frames[i]).repeat), expected[i]);
  // a pure acknowledgement is repeated the same way
  Handle(Peer(200, 100, 'S', "XXX", "C;"));
  const auto acks = Drain();
  // A and B are still unacknowledged but already sent, so only the three acknowledgements come
  // out.
  ASSERT_EQ(acks.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(View(acks[i]).repeat, 2 - static_cast<int>(i));
}

TEST_F(SocketTest, AckTimeOutRewindsTheWindow) {
  Init('B', 0, 80);
  Force(ESTABLISHED, 10, 20);
  Send("A;B;");
  // Both PDUs have to be transmitted first; the counter runs only while winRead is ahead of
  // winAck.
  Drain(34);  // 10 and 11 sent
  int ticks = 0;
  int16_t r = 0;
  while ((r = ZNT_check_ack_timeout(&s())) == 0 && ticks < 1000) ++ticks;
  EXPECT_EQ(r, kZntAckTimeout);
  // The loop counts the calls that returned 0, which are 79; the 80th reports the time-out.
  EXPECT_EQ(ticks + 1, 80);  // 80 ticks of 25 ms: 2 s
  EXPECT_EQ(rs.LastText(), "ZNT_check_ack_timeout: ACK Timeout.");
  const auto again = Drain(34);
  // Both PDUs come again with their old numbers, so the peer can recognise them if it had taken
  // them already.
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(View(again[0]).pktnum, 10);
  EXPECT_EQ(View(again[1]).pktnum, 11);
  // an acknowledgement reloads the counter; nothing unacknowledged: no counting at all
  Handle(Peer(20, 12, 'S', "XXX"));
  for (int i = 0; i < 200; ++i) ASSERT_EQ(ZNT_check_ack_timeout(&s()), 0);
}

// Releasing an acknowledged PDU starts the time-out afresh for the ones still out.
TEST_F(SocketTest, AnAcknowledgementReloadsTheTimeOutCounter) {
  Init('B', 0, 10);
  Force(ESTABLISHED, 10, 20);
  Send("A;B;");
  Drain(34);  // 10 and 11 out
  for (int i = 0; i < 9; ++i) ASSERT_EQ(ZNT_check_ack_timeout(&s()), 0) << i;
  // One more tick would expire, which makes the reload by the next acknowledgement visible.
  EXPECT_EQ(s().timeOutCounter, 1);
  Handle(Peer(20, 11, 'S', "XXX"));  // acknowledges 10 only
  EXPECT_EQ(s().winAck, 1);
  EXPECT_EQ(s().timeOutCounter, 10);
  for (int i = 0; i < 9; ++i) ASSERT_EQ(ZNT_check_ack_timeout(&s()), 0) << i;
  EXPECT_EQ(ZNT_check_ack_timeout(&s()), kZntAckTimeout);
  const auto again = Drain(34);
  // PDU 10 was released, so the rewind starts at 11.
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(View(again[0]).pktnum, 11);
  // an acknowledgement that releases nothing leaves the counter running
  for (int i = 0; i < 4; ++i) ASSERT_EQ(ZNT_check_ack_timeout(&s()), 0);
  // This is the same frame as the earlier acknowledgement, but digit 0 is not lower than 0, so it
  // passes the filter. It covers nothing new, and the counter stays at 10 - 4 = 6.
  Handle(Peer(20, 11, 'S', "XXX"));
  EXPECT_EQ(s().timeOutCounter, 6);
}

TEST_F(SocketTest, ReceiveBytesJoinsAndSplitsFrames) {
  Init('B');
  Force(ESTABLISHED, 100, 200);
  // The three frames carry consecutive numbers from acknum 200 on, so each is accepted if the
  // pieces are joined in the right order.
  const std::string f1 = Peer(200, 100, 'S', "XXX", "ONE;");
  const std::string f2 = Peer(201, 100, 'S', "XXX", "TWO;");
  const std::string f3 = Peer(202, 100, 'S', "XXX", "THREE;");
  auto feed = [&](const std::string& t) { return ZNT_receive_bytes(&s(), t.data(), static_cast<int>(t.size())); };

  EXPECT_EQ(feed("noise without a line feed"), 0);
  EXPECT_EQ(s().lineLength, 0);
  EXPECT_EQ(feed("noise" + f1.substr(0, 10)), 0);  // the noise before the line feed is lost
  // The ten characters start with the frame's line feed; the word before it was cut off.
  EXPECT_EQ(s().lineLength, 10);
  EXPECT_EQ(feed(f1.substr(10) + f2), 2);           // the split frame joined, a second one whole
  EXPECT_EQ(feed(f3 + f1.substr(0, 5)), 1);         // the start of the next stays
  EXPECT_EQ(s().lineLength, 5);
  ZNT_AppRecord rec;
  std::string got;
  while (ZNT_read_msg(&s(), &rec) > 0) got += rec.text;
  EXPECT_EQ(got, "ONE;TWO;THREE;");

  // more than 527 characters in the line buffer: all of it is dropped
  rs.log.clear();
  // 5 characters are left from the call before, and 523 more make 528, one above the limit. Both
  // the old and the new ones go.
  EXPECT_EQ(feed("\n" + std::string(522, 'z')), 0);
  EXPECT_EQ(s().lineLength, 0);
  EXPECT_EQ(rs.LastText(), "Data length exceed");
  EXPECT_EQ(rs.log.back().code, kZntBadLength);
  // a piece of one character (a carriage return alone) is skipped; f1 again reaches its
  // handler (as an old frame) and counts
  EXPECT_EQ(feed(f1 + "\r"), 1);
}

TEST_F(SocketTest, HandleRefusesOverlongFrames) {
  Init('B');
  // One character above the limit of 291. The length is checked before unpacking, so the contents
  // do not matter.
  std::string f(292, 'x');
  f.front() = '\n';
  f.back() = '\r';
  EXPECT_EQ(Handle(f), kZntBadLength);
  EXPECT_EQ(rs.LastText(), "ZNT_recv_msg: False message length, it should be 0-291.");
  EXPECT_EQ(ZNT_send_msg(&s(), std::string(257, 'a').data(), 257), kZntBadLength);
  EXPECT_EQ(rs.LastText(), "ZNT_send_msg: False data length, it should be 0-256.");
}

TEST_F(SocketTest, ReadMsgTakesOneMessageAtATime) {
  Init('B');
  Force(ESTABLISHED, 100, 200);
  ZNT_AppRecord rec;
  EXPECT_EQ(ZNT_read_msg(&s(), &rec), kZntNothing);
  Handle(Peer(200, 100, 'S', "XXX", "FIRST;SEC"));
  EXPECT_EQ(ZNT_read_msg(&s(), &rec), 6);
  EXPECT_STREQ(rec.text, "FIRST;");
  EXPECT_EQ(rec.recordSize, 264);
  // The record carries the ports as the peer sees them.
  EXPECT_EQ(rec.localPort, kForeign);
  EXPECT_EQ(rec.foreignPort, kLocal);
  // no ';' and fewer than 255 waiting: nothing taken
  EXPECT_EQ(ZNT_read_msg(&s(), &rec), 0);
  EXPECT_EQ(rec.textLength, 0);
  Handle(Peer(201, 100, 'S', "XXX", "OND;"));
  // The "SEC" left from the first frame and "OND;" from the second make one message; frame borders
  // do not matter to the reader.
  EXPECT_EQ(ZNT_read_msg(&s(), &rec), 7);
  EXPECT_STREQ(rec.text, "SECOND;");
  // 255 or more without a ';': 255 taken
  Handle(Peer(202, 100, 'S', "XXX", std::string(200, 'q')));
  Handle(Peer(203, 100, 'S', "XXX", std::string(100, 'r') + ";"));
  EXPECT_EQ(ZNT_read_msg(&s(), &rec), 255);
  EXPECT_EQ(std::string(rec.text), std::string(200, 'q') + std::string(55, 'r'));
  // Of 301 characters 255 are gone, leaving 45 times 'r' and the ';'.
  EXPECT_EQ(ZNT_read_msg(&s(), &rec), 46);
}

// Around the 255 characters of a record: what each read takes of what is waiting.
TEST_F(SocketTest, ReadMsgAtThe255CharacterBoundary) {
  struct Case {
    const char* what;
    std::string waiting;
    std::vector<int> reads;  // the result of each read until the FIFO is empty or holds a part
  };
  const std::string a254(254, 'a');
  // A ';' counts only among the first 255 characters. In 254 + "b;" it is the 256th, so the first
  // read ends without it and the second returns the ';' alone.
  const Case cases[] = {
      {"254 without ';': nothing", a254, {0, 0}},
      {"255 without ';': all", a254 + "b", {255, kZntNothing}},
      {"254 and ';': all with the ';'", a254 + ";", {255, kZntNothing}},
      {"255 and ';': 255, then the ';'", a254 + "b;", {255, 1, kZntNothing}},
      {"256 without ';': 255, the last one waits", a254 + "bc", {255, 0}},
      {"';' the 254th of 300: 254", std::string(253, 'a') + ";" + std::string(46, 'c'), {254, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Init('B');
    Force(ESTABLISHED, 100, 200);
    // The text goes in as frames of at most 200 characters with rising numbers, so records and
    // frames end at different places.
    for (size_t at = 0, pkt = 200; at < c.waiting.size(); at += 200, ++pkt)
      ASSERT_EQ(Handle(Peer(static_cast<int>(pkt), 100, 'S', "XXX", c.waiting.substr(at, 200))), 0);
    std::string taken;
    for (size_t i = 0; i < c.reads.size(); ++i) {
      ZNT_AppRecord rec;
      EXPECT_EQ(ZNT_read_msg(&s(), &rec), c.reads[i]) << "read " << i;
      // For an empty FIFO the result is a code below 0, while textLength is 0.
      EXPECT_EQ(rec.textLength, std::max(c.reads[i], 0));
      EXPECT_EQ(std::strlen(rec.text), static_cast<size_t>(rec.textLength));
      taken += rec.text;
    }
    const size_t kept = taken.size();
    EXPECT_EQ(taken, c.waiting.substr(0, kept));
    // What was not handed out must still be in the FIFO, so a read that returns 0 has taken
    // nothing.
    EXPECT_EQ(RingUsed(s().recvWrite, s().recvRead, kZntReceiveFifoSize), static_cast<int>(c.waiting.size() - kept));
  }
}

TEST_F(SocketTest, SendPduChecksTheRecord) {
  Init('B');
  Force(ESTABLISHED);
  ZNT_AppRecord rec;
  rec.localPort = kLocal;
  rec.foreignPort = kForeign;
  std::strcpy(rec.text, "RCONFIG INF;");
  rec.textLength = 12;
  EXPECT_EQ(ZNT_send_pdu(&s(), rec), 12);
  rec.localPort = kForeign;
  EXPECT_EQ(ZNT_send_pdu(&s(), rec), kZntForeignPortMismatch);
  rec.localPort = kLocal;
  rec.foreignPort = kLocal;
  EXPECT_EQ(ZNT_send_pdu(&s(), rec), kZntLocalPortMismatch);
  rec.foreignPort = kForeign;
  // 255 characters and a terminator would fit the text array, but the limit for sending is 254.
  rec.textLength = 255;
  EXPECT_EQ(ZNT_send_pdu(&s(), rec), kZntBadLength);
  rec.textLength = -1;
  EXPECT_EQ(ZNT_send_pdu(&s(), rec), kZntBadLength);
  rec.textLength = 254;
  std::memset(rec.text, 'a', 254);
  EXPECT_EQ(ZNT_send_pdu(&s(), rec), 254);
  // The record itself is valid here, so the refusal comes from ZNT_send_data and is passed on.
  s().state = CLOSING;
  rec.textLength = 2;
  EXPECT_EQ(ZNT_send_pdu(&s(), rec), kZntNotEstablished);
}

TEST_F(SocketTest, SendFifoIsAllOrNothing) {
  Init('B');
  Force(ESTABLISHED);
  const std::string big(6000, 'b');
  EXPECT_EQ(Send(big), 0);
  // 6000 and 400 make 6400, but one place of the ring stays free. None of the 400 is stored, which
  // is why 399 still fit afterwards.
  EXPECT_EQ(Send(std::string(400, 'c')), kZntNoRoom);
  EXPECT_EQ(rs.LastText(), "ZNT_send_vydmsg: Buffer full!");
  EXPECT_EQ(Send(std::string(399, 'c')), 0);  // 6399 in all
  EXPECT_EQ(Send("d"), kZntNoRoom);
}

TEST_F(SocketTest, BusyCounts) {
  Init('B');
  EXPECT_EQ(ZNT_get_busy(&s()), 0);
  Force(ESTABLISHED);
  Send("A;");
  // The state is forced because an open connection would report 2 and hide the other conditions.
  s().state = CLOSED;
  EXPECT_EQ(ZNT_get_busy(&s()), 1);  // the send FIFO holds data
  // Moving the read index up to the write index empties the FIFO without sending.
  s().sendRead = s().sendWrite;
  EXPECT_EQ(ZNT_get_busy(&s()), 0);
  s().controlPending = true;
  EXPECT_EQ(ZNT_get_busy(&s()), 1);
}

TEST_F(SocketTest, MonitorModeSkipsPortsAndStates) {
  Init('M');
  EXPECT_EQ(ZNT_open_connection(&s()), 0);
  // Only mode 'U' becomes ESTABLISHED at once; the monitor stays in SYN_SENT, and ZNT_send_data
  // refuses for that reason.
  EXPECT_EQ(ZNT_get_state(&s()), SYN_SENT);
  EXPECT_EQ(Send("A;"), kZntNotEstablished);
  // frames of anybody, in any order
  EXPECT_EQ(Handle(Packed(Pdu(0x1234, 0x5678, 5, 6, 0, 'X', "XXX", "SEEN;"))), 0);
  // A SYN with data is stored like any other data, so the result is 0 and not kZntMonitorSyn.
  EXPECT_EQ(Handle(Packed(Pdu(0x1234, 0x5678, 3, 6, 0, 'X', "SYN", "TOO;"))), 0);
  EXPECT_EQ(Handle(Packed(Pdu(1, 2, 3, 4, 0, 'S', "SYN"))), kZntMonitorSyn);
  EXPECT_EQ(Handle(Packed(Pdu(1, 2, 3, 4, 0, 'S', "END"))), kZntMonitorEnd);
  // The acknum differs from the frames before, so the repeat filter has no reason to step in.
  EXPECT_EQ(Handle(Packed(Pdu(1, 2, 3, 5, 0, 'S', "XXX"))), kZntMonitorNoData);
  EXPECT_EQ(ZNT_get_state(&s()), SYN_SENT);
  EXPECT_FALSE(s().controlPending);
  ZNT_AppRecord rec;
  ASSERT_EQ(ZNT_read_msg(&s(), &rec), 5);
  EXPECT_STREQ(rec.text, "SEEN;");
  ASSERT_EQ(ZNT_read_msg(&s(), &rec), 4);
  EXPECT_STREQ(rec.text, "TOO;");
  // a full receive FIFO
  for (int i = 0; i < 4; ++i) Handle(Packed(Pdu(1, 2, 10 + i, 4, 0, 'S', "XXX", std::string(250, 'm'))));
  rs.log.clear();
  // 1000 characters are waiting and 23 places are free, so 30 are refused. In this mode the code
  // comes back to the caller, where mode 'B' would return 0.
  EXPECT_EQ(Handle(Packed(Pdu(1, 2, 20, 4, 0, 'S', "XXX", std::string(30, 'n')))), kZntNoRoom);
  EXPECT_EQ(rs.LastText(), "ZNT_monitor_handler: Received fifo full!");
}

TEST_F(SocketTest, UnacknowledgedModeOpensAndClosesAtOnce) {
  Init('U', 1, 3);
  EXPECT_EQ(ZNT_open_connection(&s()), 0);
  EXPECT_EQ(ZNT_get_state(&s()), ESTABLISHED);
  EXPECT_EQ(std::string(s().flag, 3), "XXX");
  Send("A;");
  const auto frames = Drain(34);
  // A repeat count of 1 sends each PDU twice, and both copies of the SYN leave before the data.
  ASSERT_EQ(frames.size(), 4u);  // SYN twice, A twice
  EXPECT_EQ(View(frames[0]).flag, "SYN");
  EXPECT_EQ(View(frames[3]).data, "A;");
  // every PDU left the window after its last repetition; no time-out
  EXPECT_EQ(s().winAck, s().winWrite);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ZNT_check_ack_timeout(&s()), 0);
  const int16_t ack = s().acknum;
  // The number matches acknum, so the text is taken; the character 'X' is refused only in mode
  // 'B'.
  Handle(Peer(ack, 0, 'X', "XXX", "IN;"));
  EXPECT_FALSE(s().controlPending);  // no acknowledgement frames
  EXPECT_EQ(s().acknum, ack);        // and acknum does not advance

  EXPECT_EQ(ZNT_close_connection(&s()), 0);
  EXPECT_EQ(ZNT_get_state(&s()), CLOSED);
  EXPECT_EQ(s().ackChar, 'X');
  EXPECT_EQ(std::string(s().flag, 3), "SYN");
  // The END was queued before the flag went back to SYN and is still transmitted although the
  // state is already CLOSED.
  EXPECT_EQ(View(Drain(34).at(0)).flag, "END");
}

}  // namespace
}  // namespace vyd::sti
