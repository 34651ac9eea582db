#pragma once
// The transport connection: one connection context (ZNT_Socket) that turns a stream of
// STI-C message texts into numbered, acknowledged frames and back. A small state machine
// sets the connection up with SYN, releases it with END and carries data and
// acknowledgements with XXX; packet and acknowledgement numbers count modulo 1000; a send
// window of six PDUs holds what the peer has not acknowledged yet, repeated on the way
// and sent again after a time-out; byte FIFOs sit between the application and the frames.
//
// The transport does no input or output of its own and keeps no time: its owner calls
// ZNT_next_frame for the frames to send, hands received text to ZNT_receive_bytes and
// calls ZNT_check_ack_timeout once per time-out tick. Only the random start numbers are
// seeded from a clock, which a test may replace.
//
// One transport lock serves all sockets of the process; every operation below takes it
// for its whole run, and it is re-entrant for its holder.
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#include "sti/transport/ZntFrame.h"

namespace vyd::platform {
class Clock;
}

namespace vyd::sti {

// The connection states.
enum TSocketState : int16_t {
  CLOSED = 100,
  SYN_SENT = 101,
  SYN_RCVD = 102,
  ESTABLISHED = 103,
  END_WAIT_1 = 104,  // part of the type only; never entered
  END_WAIT_2 = 105,  // part of the type only; never entered
  CLOSE_WAIT = 106,  // part of the type only; never entered
  LAST_ACK = 107,
  CLOSING = 108,
  TIME_WAIT = 109,
  NOT_INIT = 110,  // never initialised
};

// Modes, fixed at initialisation.
inline constexpr char kZntModeAcknowledged = 'B';
inline constexpr char kZntModeUnacknowledged = 'U';
inline constexpr char kZntModeMonitor = 'M';

inline constexpr int kZntLineBufferSize = 528;   // 527 characters and the terminator
inline constexpr int kZntReceiveFifoSize = 1024;
inline constexpr int kZntSendFifoSize = 6400;
inline constexpr int kZntWindowSlots = 6;
inline constexpr int kZntMaxFrameLength = 291;    // longest frame ZNT_handle_msg takes
inline constexpr int kZntMaxRecordText = 254;     // longest text ZNT_send_pdu takes
inline constexpr int kZntRecordTextArea = 256;    // text of an application record with its terminator
inline constexpr int16_t kZntRecordSize = 264;

// The unit between the application and the transport (ZNT_send_pdu, ZNT_read_msg).
struct ZNT_AppRecord {
  int16_t recordSize = kZntRecordSize;
  uint16_t localPort = 0;
  uint16_t foreignPort = 0;
  int16_t textLength = 0;
  char text[kZntRecordTextArea] = {};  // NUL-terminated
};

struct ZNT_Socket {
  TSocketState state = NOT_INIT;
  int16_t timeOutCount = 0;   // reload value of the time-out counter
  uint16_t localPort = 0;
  uint16_t foreignPort = 0;
  int16_t pktnum = 0;         // number of the next new PDU
  int16_t acknum = 0;         // number expected next from the peer
  int16_t repeatCount = 0;    // extra transmissions of each PDU
  int16_t timeOutCounter = 0;

  // Head of the last received frame, for the repeat filter.
  int16_t lastPktnum = -1;
  int16_t lastAcknum = -1;
  int16_t lastRepeat = -1;
  char lastAckChar = ' ';
  int16_t lastDataLength = -1;

  char mode = kZntModeAcknowledged;
  char ackChar = 'X';          // acknowledgement character of own frames
  bool controlPending = false;
  bool lastHeadValid = false;
  char flag[3] = {'S', 'Y', 'N'};        // own flag, put into every new PDU
  char lastFlag[3] = {'0', '0', '0'};    // flag of the last received frame

  // Incomplete frame text received so far.
  int lineLength = 0;
  char line[kZntLineBufferSize] = {};

  int16_t recvWrite = 0, recvRead = 0;
  uint8_t recvFifo[kZntReceiveFifoSize] = {};
  int16_t sendWrite = 0, sendRead = 0;
  uint8_t sendFifo[kZntSendFifoSize] = {};

  // Send window: next free slot, next PDU to transmit, oldest PDU not yet acknowledged.
  int16_t winWrite = 0, winRead = 0, winAck = 0;
  ZNT_PDU window[kZntWindowSlots];
  // The pending acknowledgement frame.
  ZNT_PDU control;

  // Not part of the connection's state: where the random numbers come from and where the
  // log hook writes. The generator is seeded from the clock (the process clock when
  // null) at every reset; a test may put a source of numbers of its own in its place.
  platform::Clock* clock = nullptr;
  std::minstd_rand random;
  std::function<int()> randomSource;
  std::function<void(std::string_view text, int16_t code)> log;
};

// The transport lock of the process.
std::recursive_mutex& ZNT_lock();

// Stores the parameters, sets the state to CLOSED, reloads the time-out counter and
// resets the connection; 0.
int16_t ZNT_init_socket(ZNT_Socket* socket, int16_t localPort, int16_t foreignPort, int16_t mode,
                        int16_t repeatCount, int16_t timeOutCount);
int16_t ZNT_open_connection(ZNT_Socket* socket);
int16_t ZNT_close_connection(ZNT_Socket* socket);
// Appends all characters to the send FIFO or none; only while ESTABLISHED.
int16_t ZNT_send_data(ZNT_Socket* socket, const char* characters, int count);
// Checks an application record's ports and length and sends its text; the text length.
int16_t ZNT_send_pdu(ZNT_Socket* socket, const ZNT_AppRecord& record);
// The next frame to transmit, of at most P characters while P is not changed with PDUs
// waiting; its length, or kZntNothing.
int16_t ZNT_next_frame(ZNT_Socket* socket, std::string* frame, int16_t pduSize);
// Received characters (parts of frames, whole frames or several): kZntReconnected when a
// frame set the connection up again, else the number of frames handled.
int16_t ZNT_receive_bytes(ZNT_Socket* socket, const char* characters, int count);
// The next received message: its length, 0 while none is complete, kZntNothing when the
// receive FIFO is empty.
int16_t ZNT_read_msg(ZNT_Socket* socket, ZNT_AppRecord* record);
// One tick of the acknowledgement time-out: 0, or kZntAckTimeout when it expired.
int16_t ZNT_check_ack_timeout(ZNT_Socket* socket);
TSocketState ZNT_get_state(ZNT_Socket* socket);
// 2 while not CLOSED; else 1 while anything waits to be sent or acknowledged; else 0.
int16_t ZNT_get_busy(ZNT_Socket* socket);

// The steps below the operations, run under the transport lock; open for tests.
void ZNT_reset(ZNT_Socket* socket);
int16_t ZNT_send_msg(ZNT_Socket* socket, const char* data, int n);
int16_t ZNT_handle_msg(ZNT_Socket* socket, std::string_view piece);

// Ring arithmetic (one place always kept free) and packet-number order.
int RingUsed(int write, int read, int size);
int RingFree(int write, int read, int size);
// True when packet number a lies before b (modulo 1000).
bool ZNT_before(int a, int b);

}  // namespace vyd::sti
