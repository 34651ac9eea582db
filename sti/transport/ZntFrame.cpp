/*
 * Turns a PDU into the text of a transport frame and back. Packing writes the fixed-width head,
 * the data and then a CRC over both. Unpacking goes the other way, checking the frame characters,
 * the length, the CRC, the ports and the data size in that order. The PDU is filled only after the
 * last check, so a refused frame leaves it unchanged.
 */
#include "sti/transport/ZntFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sti/transport/Crc16.h"
#include "sti/transport/ZntSocket.h"

namespace vyd::sti {

void ZNT_log(const ZNT_Socket& socket, std::string_view text, int16_t code) {
  if (socket.log) socket.log(text, code);
}

int16_t ZNT_pack_msg(const ZNT_PDU& pdu, std::string* frame) {
  // Checked before *frame is touched, so a refused PDU leaves the caller's text as it was.
  if (pdu.dataLength < 0 || pdu.dataLength > kZntDataArea) return kZntBadLength;
  // The repeat field is one digit wide; a count outside 0-9 would shift every field after
  // it, so the digit written is kept within it.
  const int repeatDigit = std::clamp<int>(pdu.repeat, 0, 9);
  char head[64];
  // The head must come out 27 characters long, as unpacking relies on fixed offsets. %03hu pads
  // but does not cut, so packet numbers must already lie within 0-999. %.3s stops after three
  // characters because flag has no terminator.
  const int headLength = std::snprintf(
      head, sizeof head, "%c%04hX %04hX %03hu %03hu %1hu %c %.3s ", '\n',
      static_cast<unsigned short>(pdu.localPort), static_cast<unsigned short>(pdu.foreignPort),
      static_cast<unsigned short>(pdu.pktnum), static_cast<unsigned short>(pdu.acknum),
      static_cast<unsigned short>(repeatDigit), static_cast<int>(static_cast<unsigned char>(pdu.ackChar)),
      pdu.flag);
  frame->assign(head, static_cast<size_t>(std::max(headLength, 0)));
  frame->append(pdu.data, static_cast<size_t>(pdu.dataLength));
  // The leading line feed is left out of the CRC, here and in unpacking.
  const uint16_t crc = CRC16_Compute(frame->data() + 1, frame->size() - 1, kZntCrcPolynomial);
  char tail[16];
  const int tailLength = std::snprintf(tail, sizeof tail, "%04hX%c", static_cast<unsigned short>(crc), '\r');
  frame->append(tail, static_cast<size_t>(std::max(tailLength, 0)));
  return static_cast<int16_t>(frame->size());
}

namespace {

// A field of the frame read with a scanf format, from a bounded, terminated copy, so that
// the scan never runs past the frame.
template <typename... Out>
int ScanField(std::string_view field, const char* format, Out*... out) {
  // At most 31 characters are copied into the zeroed buffer, so a terminator remains; the longest
  // field passed is the 26-character head.
  char copy[32] = {};
  const size_t n = std::min(field.size(), sizeof copy - 1);
  std::memcpy(copy, field.data(), n);
  return std::sscanf(copy, format, out...);
}

}  // namespace

int16_t ZNT_unpack_msg(const ZNT_Socket& socket, std::string_view frame, ZNT_PDU* pdu) {
  const size_t length = frame.size();
  if (length == 0 || frame[0] != '\n' || frame[length - 1] != '\r') {
    ZNT_log(socket, "ZNT_unpack_msg: false Start or End character", kZntBadStartEnd);
    return kZntBadStartEnd;
  }
  if (length == 2) return kZntEmptyFrame;
  if (length < static_cast<size_t>(kZntFrameOverhead)) return kZntBadLength;

  unsigned short received = 0;
  const bool haveCrc = ScanField(frame.substr(length - 5, 4), "%4hX", &received) == 1;
  // The 6 characters left out are the line feed, four CRC digits and the carriage return; a frame
  // without data leaves the 26 of the head.
  const uint16_t crc = CRC16_Compute(frame.data() + 1, length - 6, kZntCrcPolynomial);
  if (!haveCrc || received != crc) {
    ZNT_log(socket, "ZNT_unpack_msg: CRC-Error", kZntCrcError);
    return kZntCrcError;
  }

  unsigned short local = 0, foreign = 0, pktnum = 0, acknum = 0, repeat = 0;
  ScanField(frame.substr(1, 26), "%4hX %4hX %3hu %3hu %1hu", &local, &foreign, &pktnum, &acknum,
            &repeat);
  if (socket.mode != kZntModeMonitor) {
    // The ports are compared crosswise, as the frame carries the sender's view: a socket with
    // local port 1 and foreign port 2 accepts "0002 0001".
    if (local != socket.foreignPort) return kZntForeignPortMismatch;
    if (foreign != socket.localPort) return kZntLocalPortMismatch;
  }

  const size_t dataLength = length - kZntFrameOverhead;
  // Keeps the copy below within pdu->data; the longest frame accepted is 256 + 32 = 288
  // characters.
  if (dataLength > static_cast<size_t>(kZntDataArea)) return kZntBadLength;
  pdu->localPort = local;
  pdu->foreignPort = foreign;
  pdu->pktnum = static_cast<int16_t>(pktnum);
  pdu->acknum = static_cast<int16_t>(acknum);
  pdu->repeat = static_cast<int16_t>(repeat);
  // Offsets 21, 23 and 27 follow from the field widths in ZNT_pack_msg and must change with them.
  pdu->ackChar = static_cast<unsigned char>(frame[21]);
  std::memcpy(pdu->flag, frame.data() + 23, 3);
  pdu->dataLength = static_cast<int16_t>(dataLength);
  std::memcpy(pdu->data, frame.data() + 27, dataLength);
  return pdu->pktnum;
}

}  // namespace vyd::sti
