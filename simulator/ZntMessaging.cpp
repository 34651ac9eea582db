/*
 * Passes the simulator's calls on to the station's transport; only ZNT_get_frame does more,
 * copying the frame it gets into the caller's buffer.
 */
#include "simulator/ZntMessaging.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vyd::simulator {

int16_t ZNT_receive_text(ZNT_Socket* socket, const char* text, int length) {
  return sti::ZNT_receive_bytes(socket, text, length);
}

int16_t ZNT_get_message(ZNT_Socket* socket, ZNT_AppRecord* message) { return sti::ZNT_read_msg(socket, message); }

int16_t ZNT_put_message(ZNT_Socket* socket, const ZNT_AppRecord& message) {
  return sti::ZNT_send_pdu(socket, message);
}

int16_t ZNT_get_frame(ZNT_Socket* socket, char* buffer, int size) {
  std::lock_guard<std::recursive_mutex> g(sti::ZNT_lock());
  // The transport takes a 16-bit size: 40000 becomes 32767, a negative size 0.
  const int16_t pduSize = static_cast<int16_t>(std::clamp(size, 0, 0x7FFF));
  std::string frame;
  const int16_t n = sti::ZNT_next_frame(socket, &frame, pduSize);
  if (n <= 0) return n;
  // Checked against the caller's own size before the copy, so that memcpy does not run past the
  // buffer.
  if (static_cast<int>(frame.size()) > size) {
    sti::ZNT_log(*socket, "ZNT_get_frame: The frame does not fit the buffer.", sti::kZntBadLength);
    return sti::kZntBadLength;
  }
  std::memcpy(buffer, frame.data(), frame.size());
  return static_cast<int16_t>(frame.size());
}

}  // namespace vyd::simulator
