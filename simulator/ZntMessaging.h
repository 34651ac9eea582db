#pragma once
// The transport operations of the ensemble-provider simulator: the far end of the framed
// STI-C transport under the names the simulator uses, each one a call of the station's
// one transport (sti/transport/ZntSocket.h) with the results the simulator relies on.
//
//   ZNT_init_socket    the transport's own: state CLOSED, new packet numbers, empty buffers
//   ZNT_receive_text   received frame text into the 527-character line buffer; frames
//                      ending with '\r' are handled; the number handled without error
//                      (kZntReconnected when a SYN set the connection up again)
//   ZNT_get_message    the oldest complete message, up to and including its ';', in a
//                      record of 255 characters; 0 while only part of one waits, a piece
//                      of 255 characters when that many wait without a ';', kZntNothing
//                      (-220) when nothing waits
//   ZNT_put_message    a message record into the send buffer: -203 when its local port is
//                      not the socket's, -204 for its foreign port, -210 when the length
//                      plus 2 exceeds 256, -226 while the connection is not established,
//                      -221 when the send buffer is full; else the length
//   ZNT_get_frame      the next frame to send (new data up to the buffer's size less 32
//                      characters, cut after a ';', a repetition or an acknowledgement)
//                      copied to the buffer; its length, or kZntNothing
//
// Like every transport operation, each one runs under the transport's lock.
#include <cstdint>

#include "sti/transport/ZntFrame.h"
#include "sti/transport/ZntSocket.h"

namespace vyd::simulator {

using sti::ZNT_AppRecord;
using sti::ZNT_init_socket;
using sti::ZNT_Socket;

// The most characters of one message record (its text area less the terminator).
inline constexpr int kZntMessageCapacity = sti::kZntRecordTextArea - 1;

int16_t ZNT_receive_text(ZNT_Socket* socket, const char* text, int length);
int16_t ZNT_get_message(ZNT_Socket* socket, ZNT_AppRecord* message);
int16_t ZNT_put_message(ZNT_Socket* socket, const ZNT_AppRecord& message);
// The frame is copied without a terminator; a frame longer than the buffer (which the
// transport never builds for a buffer of one size) is refused with kZntBadLength.
int16_t ZNT_get_frame(ZNT_Socket* socket, char* buffer, int size);

}  // namespace vyd::simulator
