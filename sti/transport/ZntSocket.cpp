/*
 * Moves data for one connection along two paths that meet in the socket struct. Outgoing text
 * enters the send FIFO, is cut into PDUs by ZNT_next_frame, and is numbered and parked in the
 * window by ZNT_send_msg until ReleaseAcked sees the peer's acknum pass it. Incoming bytes are
 * gathered by ZNT_receive_bytes, unpacked and filtered for copies by ZNT_handle_msg, and given to
 * a handler chosen by flag, which drives the state and queues the reply. ZNT_init_socket has to
 * run first, and the owner must keep calling ZNT_next_frame, because replies only wait in the
 * socket until then.
 */
#include "sti/transport/ZntSocket.h"

#include <algorithm>
#include <cstring>

#include "common/Format.h"
#include "platform/Clock.h"

namespace vyd::sti {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr char kSyn[3] = {'S', 'Y', 'N'};
constexpr char kEnd[3] = {'E', 'N', 'D'};
constexpr char kXxx[3] = {'X', 'X', 'X'};

// Flags are three bytes without a terminator, so they are compared and copied by length; the
// string functions would run past the end.
bool FlagIs(const char* flag, const char* what) { return std::memcmp(flag, what, 3) == 0; }
void SetFlag(char* flag, const char* what) { std::memcpy(flag, what, 3); }

// The C++ remainder keeps the sign of the dividend: -1 % 6 is -1, which is folded here to 5.
// Callers can therefore pass a plain difference of two indexes or numbers.
int Mod(int value, int size) {
  const int r = value % size;
  return r < 0 ? r + size : r;
}

bool IsAcknowledged(const ZNT_Socket* s) { return s->mode == kZntModeAcknowledged; }
bool IsMonitor(const ZNT_Socket* s) { return s->mode == kZntModeMonitor; }
// Every mode but 'B' and 'M' behaves as the unacknowledged mode 'U'.
bool IsUnacknowledged(const ZNT_Socket* s) { return !IsAcknowledged(s) && !IsMonitor(s); }

int16_t Random1000(ZNT_Socket* s) {
  // The remainder is taken before narrowing to int, so a large number keeps its last three digits.
  // A negative one is folded into 0..999: -3 becomes 997.
  const long long v = s->randomSource ? s->randomSource() : static_cast<long long>(s->random());
  return static_cast<int16_t>(Mod(static_cast<int>(v % 1000), 1000));
}

// All or nothing.
bool FifoPut(uint8_t* fifo, int16_t& write, int16_t read, int size, const char* data, int n) {
  if (n <= 0) return true;
  // The room is checked before the first byte is copied, so a refusal leaves the bytes and the
  // write index as they were.
  if (RingFree(write, read, size) < n) return false;
  for (int i = 0; i < n; ++i) {
    fifo[write] = static_cast<uint8_t>(data[i]);
    write = static_cast<int16_t>((write + 1) % size);
  }
  return true;
}

// Drops sent and unsent PDUs alike. pktnum is left alone, so the next PDU carries on the
// numbering.
void EmptyWindow(ZNT_Socket* s) { s->winWrite = s->winRead = s->winAck = 0; }

// Advances acknum if asked, then sends an empty PDU: a pure acknowledgement while the own
// flag is XXX, a sequenced SYN or END otherwise. Only in mode 'B'.
void Acknowledge(ZNT_Socket* s, bool advance) {
  if (!IsAcknowledged(s)) return;
  // The step must come before ZNT_send_msg, which copies acknum into the PDU. 999 is followed by
  // 0.
  if (advance) s->acknum = static_cast<int16_t>((s->acknum + 1) % 1000);
  ZNT_send_msg(s, nullptr, 0);
}

// Releases the PDUs of the window that the peer's acknum covers.
void ReleaseAcked(ZNT_Socket* s, int peerAcknum) {
  if (IsUnacknowledged(s)) return;
  // The peer's acknum is the number it expects next, so a PDU with that very number stays. With
  // 998, 999 and 0 in the window, acknum 0 releases 998 and 999.
  while (s->winAck != s->winWrite && ZNT_before(s->window[s->winAck].pktnum, peerAcknum)) {
    const int16_t old = s->winAck;
    s->winAck = static_cast<int16_t>((s->winAck + 1) % kZntWindowSlots);
    // After a time-out winRead stands on winAck again. A late acknowledgement then releases a PDU
    // that was about to be resent, and winRead has to move along or it would point at a released
    // slot.
    if (s->winRead == old) s->winRead = s->winAck;
    s->timeOutCounter = s->timeOutCount;
  }
}

// Each accepted case sets the state, the own ackChar and the own flag before it queues the answer,
// because ZNT_send_msg stamps the last two into the PDU. The peer's ackChar shows how far it has
// come: 'X' before it has taken a SYN, 'S' afterwards.
int16_t SynFlagHandler(ZNT_Socket* s, const ZNT_PDU& f) {
  const bool modeB = IsAcknowledged(s);
  auto commonEnding = [&] {
    // A SYN numbered 41 sets acknum to 41, and Acknowledge advances it to 42 in mode 'B'. In mode
    // 'U' Acknowledge returns at once and acknum stays 41.
    s->acknum = f.pktnum;
    ReleaseAcked(s, f.acknum);
    Acknowledge(s, true);
  };
  switch (s->state) {
    case CLOSED:
      if (f.ackChar != 'X') {
        ZNT_log(*s, "ZNT_syn_flag_handler: Connection does not exist.", kZntNoConnection);
        return kZntNoConnection;
      }
      if (modeB) {
        s->state = SYN_RCVD;
        s->ackChar = 'S';
      } else {
        s->state = ESTABLISHED;
      }
      // The start number is drawn before the answer is queued, since the answering SYN carries it:
      // with 734 drawn, the SYN goes out as 734 and the next PDU is 735.
      s->pktnum = Random1000(s);
      commonEnding();
      return 0;
    case SYN_SENT:
      if (f.ackChar == 'S' || !modeB) {
        s->state = ESTABLISHED;
        if (modeB) s->ackChar = 'S';
        // With the flag at XXX the answer becomes a pure acknowledgement, which uses neither a
        // number nor a window slot.
        SetFlag(s->flag, kXxx);
        commonEnding();
        return 0;
      }
      if (f.ackChar == 'X') {
        // Both sides opened at once.
        ZNT_log(*s, "ZNT_syn_flag_handler: Connection is in build up phase.", kZntBuildUp);
        s->state = SYN_RCVD;
        s->ackChar = 'S';
        SetFlag(s->flag, kSyn);
        commonEnding();
      }
      return 0;
    default:
      if (!modeB) {
        ZNT_log(*s, "ZNT_syn_flag_handler: Connection already exists.", kZntConnectionExists);
        return kZntConnectionExists;
      }
      ZNT_log(*s, "ZNT_syn_flag_handler: Connection already exists.", kZntReconnected);
      if (f.ackChar == 'S') {
        s->state = ESTABLISHED;
        s->ackChar = 'S';
        SetFlag(s->flag, kXxx);
        s->acknum = f.pktnum;
      } else if (f.ackChar == 'X') {
        s->state = SYN_RCVD;
        s->ackChar = 'S';
        SetFlag(s->flag, kSyn);
        // A peer that starts over expects the new SYN next, so the older PDUs are dropped and the
        // SYN becomes the first in the window. Text still in the send FIFO is kept.
        EmptyWindow(s);
        s->acknum = f.pktnum;
      }
      ReleaseAcked(s, f.acknum);
      Acknowledge(s, true);
      return kZntReconnected;
  }
}

// In mode 'B' the side that receives the first END answers with an END of its own and waits in
// LAST_ACK for an XXX. The side that closed first answers that END with a pure acknowledgement
// from TIME_WAIT, and ZNT_next_frame closes it once the last copy is out.
int16_t EndFlagHandler(ZNT_Socket* s, const ZNT_PDU& f) {
  const bool modeB = IsAcknowledged(s);
  if (modeB && f.ackChar != 'S') {
    ZNT_log(*s, "ZNT_end_flag_handler: The ACK-field was not 'S'.", kZntAckNotS);
    return kZntAckNotS;
  }
  switch (s->state) {
    case ESTABLISHED:
      if (modeB) {
        s->state = LAST_ACK;
        SetFlag(s->flag, kEnd);
      } else {
        s->state = CLOSED;
        ZNT_reset(s);
      }
      break;
    case CLOSING:
      s->state = TIME_WAIT;
      SetFlag(s->flag, kXxx);
      break;
    default:
      ZNT_log(*s, "ZNT_end_flag_handler: Connection does not exist.", kZntNoConnection);
      return kZntNoConnection;
  }
  ReleaseAcked(s, f.acknum);
  // Only the unacknowledged close gets here as CLOSED. ZNT_reset has just drawn new numbers, and
  // leaving now keeps the old frame's number from replacing the new acknum.
  if (s->state == CLOSED) return kZntNoData;
  s->acknum = f.pktnum;
  Acknowledge(s, true);
  return 0;
}

int16_t XxxFlagHandler(ZNT_Socket* s, const ZNT_PDU& f) {
  if (IsAcknowledged(s) && f.ackChar != 'S') {
    ZNT_log(*s, "ZNT_xxx_flag_handler: The ACK-field was not 'S'.", kZntAckNotS);
    return kZntAckNotS;
  }
  switch (s->state) {
    case SYN_RCVD:
      // This XXX confirms the own SYN. Changing the own flag lets the PDUs that follow go out as
      // data frames instead of further SYNs.
      s->state = ESTABLISHED;
      SetFlag(s->flag, kXxx);
      break;
    case ESTABLISHED:
      break;
    case LAST_ACK:
      s->state = CLOSED;
      ZNT_reset(s);
      break;
    case CLOSING:
      ZNT_log(*s, "xxx_flag_handler: The SOCKET-status is closing.", kZntClosing);
      break;
    default:
      ZNT_log(*s, "xxx_flag_handler: The SOCKET-status is not allowed.", kZntStateNotAllowed);
      return kZntStateNotAllowed;
  }
  ReleaseAcked(s, f.acknum);
  if (f.dataLength <= 0) return kZntNoData;
  // Only the number expected next is taken, which keeps the text in order. When the FIFO has no
  // room, acknum stays put, so a later copy of the same frame still fits.
  if (f.pktnum == s->acknum) {
    if (!FifoPut(s->recvFifo, s->recvWrite, s->recvRead, kZntReceiveFifoSize, f.data, f.dataLength)) {
      ZNT_log(*s, "xxx_flag_handler: Received fifo full!", kZntNoRoom);
      return kZntNoRoom;
    }
    s->acknum = f.pktnum;
    Acknowledge(s, true);
    return 0;
  }
  // An old frame again: its acknowledgement was lost, so it is given once more. A frame
  // further ahead is left to the sender's time-out.
  const int behind = Mod(s->acknum - f.pktnum, 1000);
  // With acknum 200, frame 195 is 5 behind and is acknowledged again; 190 is 10 behind and 201
  // comes out as 999, so both go unanswered.
  if (behind >= 1 && behind <= 9) Acknowledge(s, false);
  ZNT_log(*s,
          Format("xxx_flag_handler: Message lost: pdu->pktnum=%d , sock->acknum=%d", f.pktnum, s->acknum),
          kZntMessageLost);
  return kZntMessageLost;
}

// Stores the data of a frame whatever its flag, number or the socket's state, and queues no reply.
// The flag decides the result only when the frame is empty.
int16_t MonitorHandler(ZNT_Socket* s, const ZNT_PDU& f) {
  if (f.dataLength > 0) {
    if (!FifoPut(s->recvFifo, s->recvWrite, s->recvRead, kZntReceiveFifoSize, f.data, f.dataLength)) {
      ZNT_log(*s, "ZNT_monitor_handler: Received fifo full!", kZntNoRoom);
      return kZntNoRoom;
    }
    return 0;
  }
  if (FlagIs(f.flag, kSyn)) return kZntMonitorSyn;
  if (FlagIs(f.flag, kEnd)) return kZntMonitorEnd;
  return kZntMonitorNoData;
}

}  // namespace

int RingUsed(int write, int read, int size) { return Mod(write - read, size); }
// Equal indexes mean empty: in a ring of 6 they give 5 free places, so the send window holds at
// most five PDUs.
int RingFree(int write, int read, int size) { return Mod(read - write - 1, size); }
// a lies before b when 1 to 500 steps forward lead from a to b: 998 is before 0, while 0 is not
// before 501, because 0 - 501 folds to 499.
bool ZNT_before(int a, int b) { return Mod(a - b, 1000) >= 500; }

std::recursive_mutex& ZNT_lock() {
  static std::recursive_mutex lock;
  return lock;
}

// Leaves state, mode, ports and the two configured counts alone, so callers set the state
// themselves. Both FIFOs are emptied, which also discards received text that was not read yet.
void ZNT_reset(ZNT_Socket* s) {
  Guard g(ZNT_lock());
  platform::Clock& clock = s->clock ? *s->clock : platform::DefaultClock();
  s->random.seed(static_cast<std::minstd_rand::result_type>(clock.UnixTimeMs()));
  s->timeOutCounter = s->timeOutCount;
  s->pktnum = Random1000(s);
  s->acknum = Random1000(s);
  s->ackChar = 'X';
  SetFlag(s->flag, kSyn);
  s->lastPktnum = -1;
  s->lastAcknum = -1;
  // No repeat digit from 0 up is lower than -1, so the next frame cannot be filtered as a copy
  // even while lastHeadValid is still set.
  s->lastRepeat = -1;
  s->lastAckChar = ' ';
  s->lastDataLength = -1;
  SetFlag(s->lastFlag, "000");
  s->lineLength = 0;
  s->controlPending = false;
  EmptyWindow(s);
  s->recvWrite = s->recvRead = 0;
  s->sendWrite = s->sendRead = 0;
}

int16_t ZNT_init_socket(ZNT_Socket* s, int16_t localPort, int16_t foreignPort, int16_t mode,
                        int16_t repeatCount, int16_t timeOutCount) {
  Guard g(ZNT_lock());
  s->localPort = static_cast<uint16_t>(localPort);
  s->foreignPort = static_cast<uint16_t>(foreignPort);
  s->mode = static_cast<char>(mode);
  s->repeatCount = repeatCount;
  s->timeOutCount = timeOutCount;
  s->state = CLOSED;
  s->timeOutCounter = timeOutCount;
  s->lastHeadValid = false;
  ZNT_reset(s);
  return 0;
}

// Queues one PDU with the current numbers, flag and ackChar; ZNT_next_frame transmits it. The
// result is the number of the next new PDU: 101 after sending 100, and unchanged after a pure
// acknowledgement.
int16_t ZNT_send_msg(ZNT_Socket* s, const char* data, int n) {
  Guard g(ZNT_lock());
  if (n < 0 || n > kZntDataArea) {
    ZNT_log(*s, "ZNT_send_msg: False data length, it should be 0-256.", kZntBadLength);
    return kZntBadLength;
  }
  ZNT_PDU pdu;
  pdu.localPort = s->localPort;
  pdu.foreignPort = s->foreignPort;
  pdu.pktnum = s->pktnum;
  pdu.acknum = s->acknum;
  pdu.repeat = s->repeatCount;
  pdu.dataLength = static_cast<int16_t>(n);
  pdu.ackChar = static_cast<unsigned char>(s->ackChar);
  std::memcpy(pdu.flag, s->flag, 3);
  if (n > 0) std::memcpy(pdu.data, data, static_cast<size_t>(n));
  if (n > 0 || !FlagIs(s->flag, kXxx)) {
    // A full window refuses before anything has changed, so no packet number is used up.
    if (RingFree(s->winWrite, s->winAck, kZntWindowSlots) <= 0) return kZntNoRoom;
    s->window[s->winWrite] = pdu;
    s->winWrite = static_cast<int16_t>((s->winWrite + 1) % kZntWindowSlots);
    s->pktnum = static_cast<int16_t>((s->pktnum + 1) % 1000);
  } else {
    // There is one place for a pure acknowledgement. A newer one overwrites one still pending, and
    // nothing is lost because its acknum also covers the earlier frames.
    s->control = pdu;
    s->controlPending = true;
  }
  return s->pktnum;
}

int16_t ZNT_open_connection(ZNT_Socket* s) {
  Guard g(ZNT_lock());
  if (s->state != CLOSED) {
    ZNT_log(*s, "ZNT_open_connection: Connection already exists.", kZntConnectionExists);
    return kZntConnectionExists;
  }
  s->state = SYN_SENT;
  ZNT_reset(s);
  ZNT_send_msg(s, nullptr, 0);
  if (IsUnacknowledged(s)) {
    // The flag changes only after the SYN is queued, since the PDU took its copy of the flag in
    // ZNT_send_msg. Without acknowledgements there is no answer to wait for.
    s->state = ESTABLISHED;
    SetFlag(s->flag, kXxx);
  }
  return 0;
}

int16_t ZNT_close_connection(ZNT_Socket* s) {
  Guard g(ZNT_lock());
  if (s->state == CLOSED) {
    ZNT_log(*s, "ZNT_close_connection: Connection does not exist.", kZntNoConnection);
    return kZntNoConnection;
  }
  if (s->state != ESTABLISHED) {
    ZNT_log(*s, "ZNT_close_connection: Connection is closing.", kZntClosing);
    return kZntClosing;
  }
  s->state = CLOSING;
  SetFlag(s->flag, kEnd);
  ZNT_send_msg(s, nullptr, 0);
  if (IsUnacknowledged(s)) {
    // No ZNT_reset here: the END still waits in the window and has to be transmitted after the
    // state is CLOSED.
    s->state = CLOSED;
    s->ackChar = 'X';
    SetFlag(s->flag, kSyn);
  }
  return 0;
}

int16_t ZNT_send_data(ZNT_Socket* s, const char* characters, int count) {
  Guard g(ZNT_lock());
  if (s->state != ESTABLISHED) {
    ZNT_log(*s, "ZNT_send_data: Connection is not established!", kZntNotEstablished);
    return kZntNotEstablished;
  }
  if (!FifoPut(s->sendFifo, s->sendWrite, s->sendRead, kZntSendFifoSize, characters, count)) {
    ZNT_log(*s, "ZNT_send_vydmsg: Buffer full!", kZntNoRoom);
    return kZntNoRoom;
  }
  return 0;
}

int16_t ZNT_send_pdu(ZNT_Socket* s, const ZNT_AppRecord& record) {
  Guard g(ZNT_lock());
  if (record.localPort != s->localPort) return kZntForeignPortMismatch;
  if (record.foreignPort != s->foreignPort) return kZntLocalPortMismatch;
  if (record.textLength < 0 || record.textLength > kZntMaxRecordText) return kZntBadLength;
  const int16_t r = ZNT_send_data(s, record.text, record.textLength);
  if (r < 0) return r;
  ZNT_log(*s, std::string_view(record.text, static_cast<size_t>(record.textLength)), 0);
  return record.textLength;
}

int16_t ZNT_next_frame(ZNT_Socket* s, std::string* frame, int16_t pduSize) {
  Guard g(ZNT_lock());
  // At most one new PDU per call, cut from the send FIFO after its first ';'.
  const int waiting = RingUsed(s->sendWrite, s->sendRead, kZntSendFifoSize);
  if (RingFree(s->winWrite, s->winAck, kZntWindowSlots) > 0 && waiting > 0 &&
      pduSize >= kZntFrameOverhead + 1) {
    // A PDU size of 128 leaves 96 characters for data, so a message of 120 goes out as 96 and then
    // 24.
    const int most = std::min({pduSize - kZntFrameOverhead, kZntDataArea, waiting});
    char data[kZntDataArea];
    int n = 0;
    while (n < most) {
      const char c = static_cast<char>(s->sendFifo[s->sendRead]);
      s->sendRead = static_cast<int16_t>((s->sendRead + 1) % kZntSendFifoSize);
      data[n++] = c;
      if (c == ';') break;
    }
    ZNT_send_msg(s, data, n);
  }

  if (s->controlPending) {
    // A pending acknowledgement overtakes the window. The frame is packed before the digit falls,
    // so a repeat count of 2 gives 2, 1, 0, and before a reset can change the socket.
    ZNT_pack_msg(s->control, frame);
    if (s->control.repeat <= 0) {
      s->controlPending = false;
      if (s->state == TIME_WAIT) {
        s->state = CLOSED;
        ZNT_reset(s);
      }
    } else {
      --s->control.repeat;
    }
  } else {
    if (s->winRead == s->winWrite) return kZntNothing;
    ZNT_PDU& slot = s->window[s->winRead];
    // The copy keeps the digit as it was before the decrement. The slot itself ends at 0, so a PDU
    // resent after a time-out goes out once, with digit 0.
    ZNT_PDU copy = slot;
    if (slot.repeat > 0) {
      --slot.repeat;
    } else {
      s->winRead = static_cast<int16_t>((s->winRead + 1) % kZntWindowSlots);
      // No acknowledgement will come in this mode, so the slot is freed as soon as its last copy
      // is out.
      if (IsUnacknowledged(s)) s->winAck = s->winRead;
    }
    // The PDU may have waited or be going out again, so it takes the newest acknum instead of the
    // one stored when it was queued.
    copy.acknum = s->acknum;
    ZNT_pack_msg(copy, frame);
  }
  ZNT_log(*s, *frame, 0);
  return static_cast<int16_t>(frame->size());
}

int16_t ZNT_handle_msg(ZNT_Socket* s, std::string_view piece) {
  Guard g(ZNT_lock());
  if (piece.size() > static_cast<size_t>(kZntMaxFrameLength)) {
    ZNT_log(*s, "ZNT_recv_msg: False message length, it should be 0-291.", kZntBadLength);
    return kZntBadLength;
  }
  ZNT_PDU f;
  const int16_t unpacked = ZNT_unpack_msg(*s, piece, &f);
  if (unpacked < 0) return unpacked;

  // Repeat filter: the same head with a lower repeat digit is a copy of the frame just
  // handled. The digit of each copy is remembered, so that once the copies are over, a
  // retransmission of the frame (digit 0) reaches its handler and is acknowledged again:
  // otherwise a lost acknowledgement of a repeated PDU would stall the link for good.
  if (s->lastHeadValid && f.pktnum == s->lastPktnum && f.acknum == s->lastAcknum &&
      f.ackChar == static_cast<unsigned char>(s->lastAckChar) && f.dataLength == s->lastDataLength &&
      std::memcmp(f.flag, s->lastFlag, 3) == 0 && f.repeat < s->lastRepeat) {
    s->lastRepeat = f.repeat;
    return kZntRepeated;
  }
  s->lastPktnum = f.pktnum;
  s->lastAcknum = f.acknum;
  s->lastRepeat = f.repeat;
  s->lastAckChar = static_cast<char>(f.ackChar);
  s->lastDataLength = f.dataLength;
  std::memcpy(s->lastFlag, f.flag, 3);
  s->lastHeadValid = true;

  if (IsMonitor(s)) return MonitorHandler(s, f);

  int16_t r;
  if (FlagIs(f.flag, kSyn)) {
    r = SynFlagHandler(s, f);
  } else if (FlagIs(f.flag, kEnd)) {
    r = EndFlagHandler(s, f);
  } else if (FlagIs(f.flag, kXxx)) {
    r = XxxFlagHandler(s, f);
    // The repetitions of a refused frame must not be filtered out.
    if (r == kZntNoRoom) s->lastHeadValid = false;
  } else {
    ZNT_log(*s, "ZNT_handle_msg: Flag false.", kZntBadFlag);
    return kZntBadFlag;
  }
  // The refusals of the three handlers reach the caller only through the log; apart from a
  // reconnection the result is 0. Mode 'M' has returned its own codes above.
  return r == kZntReconnected ? kZntReconnected : 0;
}

int16_t ZNT_receive_bytes(ZNT_Socket* s, const char* characters, int count) {
  Guard g(ZNT_lock());
  if (count <= 0 || characters == nullptr) return 0;
  std::string_view in(characters, static_cast<size_t>(count));
  if (s->lineLength == 0) {
    const size_t lf = in.find('\n');
    if (lf == std::string_view::npos) return 0;
    in.remove_prefix(lf);
  }
  if (s->lineLength + in.size() > static_cast<size_t>(kZntLineBufferSize - 1)) {
    s->lineLength = 0;
    ZNT_log(*s, "Data length exceed", kZntBadLength);
    return 0;
  }
  std::memcpy(s->line + s->lineLength, in.data(), in.size());
  s->lineLength += static_cast<int>(in.size());

  // The complete pieces leave the buffer before they are handled (a handler may reset the
  // socket); the rest after the last carriage return stays for the next call.
  const std::string_view buffered(s->line, static_cast<size_t>(s->lineLength));
  const size_t lastCr = buffered.rfind('\r');
  if (lastCr == std::string_view::npos) return 0;
  const std::string complete(buffered.substr(0, lastCr + 1));
  const std::string rest(buffered.substr(lastCr + 1));

  int handled = 0;
  bool reconnected = false;
  size_t start = 0;
  while (start < complete.size()) {
    // The text ends with a carriage return, so the search succeeds in each round.
    const size_t cr = complete.find('\r', start);
    const std::string_view piece(complete.data() + start, cr + 1 - start);
    start = cr + 1;
    if (piece.size() <= 1) continue;
    const int16_t r = ZNT_handle_msg(s, piece);
    if (r == 0) ++handled;
    if (r == kZntReconnected) reconnected = true;
  }
  // A reset inside a handler sets lineLength to 0, so the rest is put back only after the last
  // piece.
  std::memcpy(s->line, rest.data(), rest.size());
  s->lineLength = static_cast<int>(rest.size());
  return reconnected ? kZntReconnected : static_cast<int16_t>(handled);
}

int16_t ZNT_read_msg(ZNT_Socket* s, ZNT_AppRecord* record) {
  Guard g(ZNT_lock());
  record->recordSize = kZntRecordSize;
  // The ports are swapped, so the record names the sender's port as the local one.
  record->localPort = s->foreignPort;
  record->foreignPort = s->localPort;
  record->textLength = 0;
  record->text[0] = '\0';
  const int waiting = RingUsed(s->recvWrite, s->recvRead, kZntReceiveFifoSize);
  if (waiting == 0) return kZntNothing;
  constexpr int kMost = kZntRecordTextArea - 1;
  int n = 0;
  bool ended = false;
  for (int i = 0; i < waiting && i < kMost; ++i) {
    if (s->recvFifo[(s->recvRead + i) % kZntReceiveFifoSize] == ';') {
      n = i + 1;
      ended = true;
      break;
    }
  }
  if (!ended) {
    // Below 255 characters without a ';' the message may still grow, so nothing is taken. At 255
    // the record is full and the text is handed over in parts.
    if (waiting < kMost) return 0;
    n = kMost;
  }
  for (int i = 0; i < n; ++i) {
    record->text[i] = static_cast<char>(s->recvFifo[s->recvRead]);
    s->recvRead = static_cast<int16_t>((s->recvRead + 1) % kZntReceiveFifoSize);
  }
  record->text[n] = '\0';
  record->textLength = static_cast<int16_t>(n);
  ZNT_log(*s, std::string_view(record->text, static_cast<size_t>(n)), 0);
  return static_cast<int16_t>(n);
}

int16_t ZNT_check_ack_timeout(ZNT_Socket* s) {
  Guard g(ZNT_lock());
  if (IsUnacknowledged(s)) return 0;
  // Nothing transmitted is waiting for an acknowledgement, so the counter stands still.
  if (s->winRead == s->winAck) return 0;
  const int16_t before = s->timeOutCounter;
  --s->timeOutCounter;
  if (before == 1) {
    // Going back to the oldest unacknowledged PDU makes ZNT_next_frame send it and all later ones
    // again.
    s->winRead = s->winAck;
    s->timeOutCounter = s->timeOutCount;
    ZNT_log(*s, "ZNT_check_ack_timeout: ACK Timeout.", kZntAckTimeout);
    return kZntAckTimeout;
  }
  return 0;
}

TSocketState ZNT_get_state(ZNT_Socket* s) {
  Guard g(ZNT_lock());
  return s->state;
}

int16_t ZNT_get_busy(ZNT_Socket* s) {
  Guard g(ZNT_lock());
  if (s->state != CLOSED) return 2;
  // winAck is compared rather than winRead, so PDUs already sent but not acknowledged count as
  // well.
  if (RingUsed(s->sendWrite, s->sendRead, kZntSendFifoSize) > 0 || s->winWrite != s->winAck ||
      s->controlPending)
    return 1;
  return 0;
}

}  // namespace vyd::sti
