#pragma once
// The transport frame: one PDU as printable text, framed by a line feed and a carriage
// return, with a CRC-16 over the head and the data:
//
//   LF "LLLL FFFF PPP AAA R C FLG " data CCCC CR
//
// local and foreign port of the sender (four hexadecimal digits each), packet and
// acknowledgement numbers (000-999), the repeat digit, the acknowledgement character
// ('S' or 'X'), the flag ("SYN", "END" or "XXX"), n data characters, the CRC as four
// hexadecimal digits. A frame is n + 32 characters long.
//
// Every transport operation returns a 16-bit signed result: 0 or more for success (a
// count, a length or a packet number), one of the codes below for failure.
#include <cstdint>
#include <string>
#include <string_view>

namespace vyd::sti {

struct ZNT_Socket;

// Result codes of the transport.
inline constexpr int16_t kZntBadStartEnd = -200;        // no line feed first or carriage return last
inline constexpr int16_t kZntEmptyFrame = -201;         // a line feed and a carriage return only
inline constexpr int16_t kZntCrcError = -202;
inline constexpr int16_t kZntForeignPortMismatch = -203;
inline constexpr int16_t kZntLocalPortMismatch = -204;
inline constexpr int16_t kZntBadFlag = -205;            // neither SYN, END nor XXX
inline constexpr int16_t kZntAckNotS = -207;            // mode B: END or XXX without 'S'
inline constexpr int16_t kZntBadLength = -210;
inline constexpr int16_t kZntRepeated = -211;           // a repetition of the previous frame
inline constexpr int16_t kZntNoData = -213;             // handled, carried no data
inline constexpr int16_t kZntMonitorNoData = -214;
inline constexpr int16_t kZntMonitorSyn = -215;
inline constexpr int16_t kZntMonitorEnd = -216;
inline constexpr int16_t kZntAckTimeout = -217;         // the send window was rewound
inline constexpr int16_t kZntMessageLost = -218;        // a data frame out of sequence
inline constexpr int16_t kZntNothing = -220;            // FIFO or send window empty
inline constexpr int16_t kZntNoRoom = -221;
inline constexpr int16_t kZntConnectionExists = -223;
inline constexpr int16_t kZntNoConnection = -224;
inline constexpr int16_t kZntClosing = -225;
inline constexpr int16_t kZntNotEstablished = -226;
inline constexpr int16_t kZntBuildUp = -227;            // logged only: both sides opened at once
inline constexpr int16_t kZntStateNotAllowed = -230;
inline constexpr int16_t kZntReconnected = -234;        // mode B: a SYN set the connection up again

// The characters of the data area of a PDU: as many as one PDU may carry (ZNT_send_msg
// admits 0 to 256). A received frame with more data is refused with kZntBadLength.
inline constexpr int kZntDataArea = 256;
// The shortest frame: line feed, 26 head characters, CRC, carriage return.
inline constexpr int kZntFrameOverhead = 32;

// The record a frame is built from and a received frame is unpacked into; also a slot of
// the send window and the pending control frame.
struct ZNT_PDU {
  uint16_t localPort = 0;    // the sender's local port
  uint16_t foreignPort = 0;  // the sender's foreign port
  int16_t pktnum = 0;        // 0-999
  int16_t acknum = 0;        // 0-999
  int16_t repeat = 0;        // repetitions still to come; counted down on each transmission
  int16_t dataLength = 0;
  uint16_t ackChar = 'X';    // 'S': acknum acknowledges; 'X': no acknowledgement yet
  char flag[3] = {'X', 'X', 'X'};
  char data[kZntDataArea] = {};
};

// Writes the frame of a PDU into *frame; returns its length (data length + 32), or
// kZntBadLength when the PDU's data length lies outside 0 to kZntDataArea.
int16_t ZNT_pack_msg(const ZNT_PDU& pdu, std::string* frame);

// Checks a received frame and unpacks it into *pdu; returns the frame's pktnum or a
// negative result code. Frames of 3 to 31 characters, which cannot hold a head and a
// CRC, are refused with kZntBadLength. Outside mode 'M' the ports must be the socket's.
int16_t ZNT_unpack_msg(const ZNT_Socket& socket, std::string_view frame, ZNT_PDU* pdu);

// The log hook of the transport: every failure that has a text passes it here with its
// code. It does nothing unless the socket has a log function (diagnostics and tests).
void ZNT_log(const ZNT_Socket& socket, std::string_view text, int16_t code);

}  // namespace vyd::sti
