// The frame of the transport: CRC, packing, and the checks of a received frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "sti/transport/Crc16.h"
#include "sti/transport/ZntFrame.h"
#include "sti/transport/ZntSocket.h"

namespace vyd::sti {
namespace {

// Bit by bit, straight from the definition: MSB first, start 0xFFFF, complemented.
uint16_t ReferenceCrc(const std::string& bytes) {
  uint16_t reg = 0xFFFF;
  for (unsigned char c : bytes) {
    // The byte goes into the top of the register, so its highest bit is the first to be shifted
    // out.
    reg ^= static_cast<uint16_t>(c << 8);
    // The shift is done in int; the cast back to 16 bits drops the bit that was shifted out.
    for (int i = 0; i < 8; ++i) reg = (reg & 0x8000) ? static_cast<uint16_t>((reg << 1) ^ 0x1021) : static_cast<uint16_t>(reg << 1);
  }
  return static_cast<uint16_t>(~reg);
}

uint16_t Crc(const std::string& s) { return CRC16_Compute(s.data(), s.size(), kZntCrcPolynomial); }

TEST(Crc16, CheckValueAndTable) {
  EXPECT_EQ(Crc("123456789"), 0xD64E);
  EXPECT_EQ(Crc(""), 0x0000);  // 0xFFFF complemented

  // Entry i is the register after eight shifts of i << 8. For 1, seven shifts give 0x8000 and the
  // eighth takes in the polynomial, 0x1021. For 0x80 the polynomial comes in at the first and
  // fifth shifts: 0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4, 0x9188.
  uint16_t table[256];
  CRC16_BuildTable(table, 0x1021);
  EXPECT_EQ(table[0], 0x0000);
  EXPECT_EQ(table[1], 0x1021);
  EXPECT_EQ(table[0x80], 0x9188);
  EXPECT_EQ(table[0xFF], 0x1EF0);
}

TEST(Crc16, TableAgreesWithTheBitwiseDefinition) {
  // The fixed seed gives the same strings on each run, so the round number in a failure is enough
  // to find the input again.
  std::mt19937 gen(7);
  for (int round = 0; round < 200; ++round) {
    std::string s(static_cast<size_t>(gen() % 300), '\0');
    // Bytes of 0x80 and above can occur, so a table index taken from a signed char would show up
    // here.
    for (char& c : s) c = static_cast<char>(gen());
    ASSERT_EQ(Crc(s), ReferenceCrc(s)) << "round " << round;
  }
}

TEST(Crc16, AnotherPolynomialRebuildsTheTableAndBack) {
  // CRC-16/CMS-like register with polynomial 0x8005, no reflection, start 0xFFFF: the
  // reference with 0x8005 in place of 0x1021.
  auto ref8005 = [](const std::string& bytes) {
    uint16_t reg = 0xFFFF;
    for (unsigned char c : bytes) {
      reg ^= static_cast<uint16_t>(c << 8);
      for (int i = 0; i < 8; ++i) reg = (reg & 0x8000) ? static_cast<uint16_t>((reg << 1) ^ 0x8005) : static_cast<uint16_t>(reg << 1);
    }
    return static_cast<uint16_t>(~reg);
  };
  const std::string s = "123456789";
  // The order matters: the 0x8005 call comes first, so a table left over from it would spoil the
  // check value expected on the next line.
  EXPECT_EQ(CRC16_Compute(s.data(), s.size(), 0x8005), ref8005(s));
  EXPECT_EQ(Crc(s), 0xD64E);
}

// The flag needs at least three characters and is stored without a terminator. The data is copied
// with no length check, so it must fit in p.data.
ZNT_PDU MakePdu(uint16_t local, uint16_t foreign, int16_t pkt, int16_t ack, int16_t repeat, char ackChar,
                const char* flag, const std::string& data) {
  ZNT_PDU p;
  p.localPort = local;
  p.foreignPort = foreign;
  p.pktnum = pkt;
  p.acknum = ack;
  p.repeat = repeat;
  p.ackChar = static_cast<unsigned char>(ackChar);
  std::memcpy(p.flag, flag, 3);
  p.dataLength = static_cast<int16_t>(data.size());
  std::memcpy(p.data, data.data(), data.size());
  return p;
}

// For PDUs that can be packed: the packer has to return the length of the frame it wrote.
std::string Pack(const ZNT_PDU& p) {
  std::string f;
  const int16_t n = ZNT_pack_msg(p, &f);
  EXPECT_EQ(n, static_cast<int16_t>(f.size()));
  return f;
}

// A frame with a right CRC for the given head and data text.
std::string WithCrc(const std::string& headAndData) {
  char crc[8];
  std::snprintf(crc, sizeof crc, "%04X", Crc(headAndData));
  return "\n" + headAndData + crc + "\r";
}

TEST(Frame, LayoutOfAFrame) {
  const std::string empty = Pack(MakePdu(165, 0x0300, 7, 42, 1, 'S', "XXX", ""));
  // 1 line feed, 26 head characters, 4 CRC digits and 1 carriage return make 32, the length with
  // no data. Ports are written in hexadecimal (165 is 00A5), packet numbers in decimal.
  ASSERT_EQ(empty.size(), 32u);
  EXPECT_EQ(empty.substr(0, 27), "\n00A5 0300 007 042 1 S XXX ");
  EXPECT_EQ(empty, WithCrc("00A5 0300 007 042 1 S XXX "));
  EXPECT_EQ(empty.back(), '\r');

  const std::string data = Pack(MakePdu(0x0300, 0x0100, 999, 0, 0, 'X', "SYN", "RCONFIG INF;"));
  EXPECT_EQ(data.size(), 32u + 12u);
  EXPECT_EQ(data, WithCrc("0300 0100 999 000 0 X SYN RCONFIG INF;"));
}

TEST(Frame, PackRefusesADataLengthOutsideTheArea) {
  ZNT_PDU p = MakePdu(1, 2, 3, 4, 0, 'S', "XXX", "");
  std::string f = "untouched";
  p.dataLength = kZntDataArea + 1;
  EXPECT_EQ(ZNT_pack_msg(p, &f), kZntBadLength);
  p.dataLength = -1;
  EXPECT_EQ(ZNT_pack_msg(p, &f), kZntBadLength);
  // The limit itself is still accepted, and the result is the data length plus the 32 fixed
  // characters.
  p.dataLength = kZntDataArea;
  EXPECT_EQ(ZNT_pack_msg(p, &f), kZntDataArea + 32);
}

TEST(Frame, RepeatDigitStaysOneCharacterWide) {
  // A repeat outside 0-9 must not shift the fields behind it.
  for (int16_t r : {int16_t{-1}, int16_t{12}}) {
    const std::string f = Pack(MakePdu(1, 2, 3, 4, r, 'S', "XXX", "A;"));
    // 32 fixed characters plus the two of "A;". Writing -1 or 12 in full would give 35 and move
    // the acknowledge character from position 21 to 22.
    EXPECT_EQ(f.size(), 34u);
    EXPECT_EQ(f.substr(21, 6), "S XXX ");
  }
}

class UnpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ports mirror those of PeerFrame: the local port of the socket is the foreign port in the
    // frame, and the other way round.
    ZNT_init_socket(&sock, 0x0300, 0x0100, 'B', 0, 80);
    sock.log = [this](std::string_view text, int16_t code) {
      // The text arrives as a view, so it is copied to be compared after the call.
      logText = std::string(text);
      logCode = code;
    };
  }
  // A frame as the peer (local 0x0100, foreign 0x0300) writes it.
  std::string PeerFrame(const std::string& data, int16_t pkt = 12, int16_t ack = 34) {
    return Pack(MakePdu(0x0100, 0x0300, pkt, ack, 2, 'S', "XXX", data));
  }
  int16_t Unpack(const std::string& frame) {
    // An exact-size heap copy, so that a read outside the frame shows under the sanitizers.
    auto copy = std::make_unique<char[]>(frame.size() + 1);
    std::memcpy(copy.get(), frame.data(), frame.size());
    return ZNT_unpack_msg(sock, std::string_view(copy.get(), frame.size()), &pdu);
  }
  ZNT_Socket sock;
  ZNT_PDU pdu;
  std::string logText;
  int16_t logCode = 0;
};

TEST_F(UnpackTest, UnpacksEveryField) {
  // On success the result is the packet number, the same value as in pdu.pktnum.
  EXPECT_EQ(Unpack(PeerFrame("CONFDEF INF NAME;", 517, 999)), 517);
  EXPECT_EQ(pdu.localPort, 0x0100);
  EXPECT_EQ(pdu.foreignPort, 0x0300);
  EXPECT_EQ(pdu.pktnum, 517);
  EXPECT_EQ(pdu.acknum, 999);
  EXPECT_EQ(pdu.repeat, 2);
  EXPECT_EQ(pdu.ackChar, 'S');
  EXPECT_EQ(std::string(pdu.flag, 3), "XXX");
  EXPECT_EQ(std::string(pdu.data, static_cast<size_t>(pdu.dataLength)), "CONFDEF INF NAME;");

  // Packet number 0 is a valid result, so only negative values can mean a refusal.
  EXPECT_EQ(Unpack(PeerFrame("", 0, 0)), 0);
  EXPECT_EQ(pdu.dataLength, 0);
}

TEST_F(UnpackTest, LowerCaseHexadecimalIsAccepted) {
  sock.localPort = 0xABCD;
  sock.foreignPort = 0x00EF;
  const std::string head = "00ef abcd 005 006 0 S XXX A;";
  // The CRC is taken over the lower-case head, so it has to be checked on the characters as
  // received, before any change of case.
  std::string f = WithCrc(head);
  // the CRC digits in lower case as well
  for (size_t i = f.size() - 5; i < f.size() - 1; ++i) f[i] = static_cast<char>(std::tolower(f[i]));
  EXPECT_EQ(Unpack(f), 5);
  EXPECT_EQ(pdu.localPort, 0x00EF);
  EXPECT_EQ(pdu.foreignPort, 0xABCD);
}

TEST_F(UnpackTest, SwappedPortsAreRefusedOutsideMonitorMode) {
  // Here both ports are wrong for the socket, and the expected code shows that the foreign port is
  // compared first. In wrongLocal only the port meant for the socket differs, 0x0301 against
  // 0x0300.
  const std::string swapped = Pack(MakePdu(0x0300, 0x0100, 1, 2, 0, 'S', "XXX", "X;"));
  const std::string wrongLocal = Pack(MakePdu(0x0100, 0x0301, 1, 2, 0, 'S', "XXX", "X;"));
  struct Case {
    char mode;
    int16_t swappedResult;
    int16_t wrongLocalResult;
  } cases[] = {{'B', kZntForeignPortMismatch, kZntLocalPortMismatch},
               {'U', kZntForeignPortMismatch, kZntLocalPortMismatch},
               {'M', 1, 1}};
  for (const Case& c : cases) {
    sock.mode = c.mode;
    EXPECT_EQ(Unpack(swapped), c.swappedResult) << c.mode;
    EXPECT_EQ(Unpack(wrongLocal), c.wrongLocalResult) << c.mode;
  }
}

TEST_F(UnpackTest, StartEndAndLengthChecks) {
  const std::string good = PeerFrame("SOME DATA;");
  struct Case {
    const char* what;
    std::string frame;
    int16_t result;
    const char* text;
  } cases[] = {
      {"no carriage return last", good.substr(0, good.size() - 1) + "x", kZntBadStartEnd,
       "ZNT_unpack_msg: false Start or End character"},
      {"cut before the carriage return", good.substr(0, good.size() - 1), kZntBadStartEnd,
       "ZNT_unpack_msg: false Start or End character"},
      {"no line feed first", "x" + good.substr(1), kZntBadStartEnd, "ZNT_unpack_msg: false Start or End character"},
      {"empty", "", kZntBadStartEnd, "ZNT_unpack_msg: false Start or End character"},
      {"one character", "\r", kZntBadStartEnd, "ZNT_unpack_msg: false Start or End character"},
      {"line feed and carriage return", "\n\r", kZntEmptyFrame, ""},
  };
  for (const Case& c : cases) {
    // Cleared before each call, since the last case expects no message and would otherwise see the
    // one from the case before.
    logText.clear();
    EXPECT_EQ(Unpack(c.frame), c.result) << c.what;
    EXPECT_EQ(logText, c.text) << c.what;
  }
  // 3 to 31 characters cannot hold a head and a CRC.
  for (size_t n = 3; n < 32; ++n) {
    std::string f = "\n" + good.substr(1, n - 2) + "\r";
    ASSERT_EQ(f.size(), n);
    // Only the sign is checked, as these cut frames may fail on different checks.
    EXPECT_LT(Unpack(f), 0) << n;
  }
}

TEST_F(UnpackTest, CrcCoversHeadAndDataButNotTheFrameCharacters) {
  const std::string good = PeerFrame("RCONFIG INF;");
  ASSERT_GE(Unpack(good), 0);
  // Runs over head and data only; the last five characters are the four CRC digits and the
  // carriage return. For this frame of 44 characters that is positions 1 to 38.
  for (size_t i = 1; i < good.size() - 5; ++i) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x01);
    logText.clear();
    // Some of these flips change a port digit, yet the CRC error is expected, so the CRC must be
    // checked before the ports.
    EXPECT_EQ(Unpack(bad), kZntCrcError) << "position " << i;
    EXPECT_EQ(logText, "ZNT_unpack_msg: CRC-Error");
  }
  // The line feed and the carriage return are not covered: the CRC of a frame does not
  // change with them, only their own check fails.
  std::string head = good.substr(1, good.size() - 6);
  EXPECT_EQ(good.substr(good.size() - 5, 4), WithCrc(head).substr(WithCrc(head).size() - 5, 4));
  EXPECT_EQ(Unpack("x" + good.substr(1)), kZntBadStartEnd);
}

TEST_F(UnpackTest, FramesWithMoreDataThanAPduHoldsAreRefused) {
  // 256 data characters fit; the 257 to 259 that the frame length limit would admit do not.
  EXPECT_EQ(Unpack(PeerFrame(std::string(256, 'A'))), 12);
  EXPECT_EQ(pdu.dataLength, 256);
  for (size_t n : {257u, 259u, 400u}) {
    // Written as text because a PDU cannot carry this much data. The CRC is right, so the refusal
    // can only come from the length.
    const std::string head = "0100 0300 012 034 0 S XXX " + std::string(n, 'B');
    EXPECT_EQ(Unpack(WithCrc(head)), kZntBadLength) << n;
  }
}

}  // namespace
}  // namespace vyd::sti
