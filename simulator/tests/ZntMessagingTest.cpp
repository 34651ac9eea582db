// The simulator's transport operations on the station's transport: a simulator socket
// and a peer socket joined frame by frame, and the results of each operation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "simulator/ZntMessaging.h"

namespace vyd::simulator {
namespace {

using namespace sti;

// Builds a record whose claimed length can differ from its text: length -1 takes the size of the
// text, while 255 with "ABCD;" claims 255 characters and carries 5. The copy stops at
// kZntMessageCapacity.
ZNT_AppRecord Record(uint16_t local, uint16_t foreign, const std::string& text, int length = -1) {
  ZNT_AppRecord r;
  r.localPort = local;
  r.foreignPort = foreign;
  r.textLength = static_cast<int16_t>(length < 0 ? static_cast<int>(text.size()) : length);
  std::memcpy(r.text, text.data(), std::min<size_t>(text.size(), kZntMessageCapacity));
  return r;
}

class ZntMessagingTest : public ::testing::Test {
 protected:
  // The ports mirror each other: what is local for one socket is foreign for the other, as the
  // port checks of the transport need.
  void SetUp() override {
    ZNT_init_socket(&sim, 256, 257, 'B', 0, 5);
    ZNT_init_socket(&peer, 257, 256, 'B', 0, 5);
  }
  // Carries the frames both ways until neither has anything to send.
  void Exchange() {
    // Fifty rounds bound the loop, so two sockets that never fall silent end the test instead of
    // hanging it. Frames towards sim are cut at 128, those towards peer at the buffer's 256.
    for (int round = 0; round < 50; ++round) {
      bool any = false;
      char buffer[256];
      for (int16_t n; (n = ZNT_get_frame(&sim, buffer, sizeof buffer)) > 0; any = true) {
        const std::string frame(buffer, static_cast<size_t>(n));
        ZNT_receive_bytes(&peer, frame.data(), static_cast<int>(frame.size()));
      }
      std::string frame;
      while (ZNT_next_frame(&peer, &frame, 128) > 0) {
        any = true;
        ZNT_receive_text(&sim, frame.data(), static_cast<int>(frame.size()));
      }
      if (!any) return;
    }
  }
  // Only the peer opens; sim reaches ESTABLISHED by answering the frames that Exchange carries.
  void Establish() {
    ZNT_open_connection(&peer);
    Exchange();
    ASSERT_EQ(ZNT_get_state(&sim), ESTABLISHED);
    ASSERT_EQ(ZNT_get_state(&peer), ESTABLISHED);
  }
  ZNT_Socket sim;
  ZNT_Socket peer;
};

TEST_F(ZntMessagingTest, InitialisedClosed) {
  EXPECT_EQ(ZNT_get_state(&sim), CLOSED);
  char buffer[256];
  EXPECT_EQ(ZNT_get_frame(&sim, buffer, sizeof buffer), kZntNothing);
  ZNT_AppRecord message;
  EXPECT_EQ(ZNT_get_message(&sim, &message), kZntNothing);
}

TEST_F(ZntMessagingTest, PutMessageResults) {
  struct Case {
    const char* what;
    uint16_t local, foreign;
    int length;
    int16_t result;
  } cases[] = {
      {"the socket's local port is the record's", 300, 257, 5, -203},
      {"the socket's foreign port is the record's", 256, 300, 5, -204},
      {"the length plus 2 at most 256", 256, 257, 255, -210},
      {"not yet established", 256, 257, 5, -226},
  };
  // The cases run before Establish, so the first three also show that ports and length are checked
  // before the state: otherwise each would give -226. Length 255 fails since 255 + 2 = 257 passes
  // 256.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ZNT_put_message(&sim, Record(c.local, c.foreign, "ABCD;", c.length)), c.result);
  }
  Establish();
  // The longest text allowed: 254 + 2 = 256.
  EXPECT_EQ(ZNT_put_message(&sim, Record(256, 257, std::string(254, 'L'))), 254);
  // the send buffer takes 6399 characters
  int16_t r = 0;
  // Nothing is carried away meanwhile: 254 + 30 * 200 = 6254 characters fit, and the next 200
  // would make 6454.
  for (int i = 0; i < 100 && r >= 0; ++i) r = ZNT_put_message(&sim, Record(256, 257, std::string(200, 'M')));
  EXPECT_EQ(r, -221);
}

TEST_F(ZntMessagingTest, MessagesWholePartialAndInPiecesOf255) {
  Establish();
  ZNT_AppRecord m;
  // 19 characters are the 12 of "CONNAME INF;" and the 7 of "COUNTER"; the 5 sent later complete
  // the second message.
  ASSERT_TRUE(ZNT_send_data(&peer, "CONNAME INF;COUNTER", 19) == 0);
  Exchange();
  EXPECT_EQ(ZNT_get_message(&sim, &m), 12);
  EXPECT_STREQ(m.text, "CONNAME INF;");
  EXPECT_EQ(m.recordSize, 264);
  EXPECT_EQ(ZNT_get_message(&sim, &m), 0);  // part of a message waits
  ASSERT_TRUE(ZNT_send_data(&peer, " INF;", 5) == 0);
  Exchange();
  EXPECT_EQ(ZNT_get_message(&sim, &m), 12);
  EXPECT_STREQ(m.text, "COUNTER INF;");
  EXPECT_EQ(ZNT_get_message(&sim, &m), kZntNothing);

  const std::string longText(300, 'R');
  // Without a semicolon 255 of the 300 characters come out as one piece, and the 45 left count as
  // an unfinished message.
  ASSERT_TRUE(ZNT_send_data(&peer, longText.data(), 300) == 0);
  Exchange();
  EXPECT_EQ(ZNT_get_message(&sim, &m), 255);
  EXPECT_EQ(std::string(m.text), std::string(255, 'R'));
  EXPECT_EQ(ZNT_get_message(&sim, &m), 0);
}

TEST_F(ZntMessagingTest, FramesFitTheBufferAndEndAfterASemicolon) {
  Establish();
  ASSERT_EQ(ZNT_put_message(&sim, Record(256, 257, "FIGINFO DEF 08 00;")), 18);
  ASSERT_EQ(ZNT_put_message(&sim, Record(256, 257, std::string(240, 'D') + ";")), 241);
  char buffer[256];
  auto deliver = [&](int16_t n) { ZNT_receive_bytes(&peer, buffer, n); };
  int16_t n = ZNT_get_frame(&sim, buffer, sizeof buffer);
  EXPECT_EQ(n, 18 + 32);
  deliver(n);
  // The second message has 241 characters and leaves as 224 + 8 + 9; Exchange carries the last 9.
  n = ZNT_get_frame(&sim, buffer, sizeof buffer);
  EXPECT_EQ(n, 256);  // 224 characters of data, the most a buffer of 256 takes
  EXPECT_EQ(buffer[0], '\n');
  EXPECT_EQ(buffer[n - 1], '\r');
  deliver(n);
  n = ZNT_get_frame(&sim, buffer, 40);
  EXPECT_EQ(n, 40);  // 8 more characters
  deliver(n);
  Exchange();
  ZNT_AppRecord m;
  ZNT_read_msg(&peer, &m);
  EXPECT_STREQ(m.text, "FIGINFO DEF 08 00;");
  ZNT_read_msg(&peer, &m);
  EXPECT_EQ(std::string(m.text), std::string(240, 'D') + ";");  // joined from three frames
}

}  // namespace
}  // namespace vyd::simulator
