#pragma once
// The receiving side of the process's sockets in the runtime folder. One thread of the
// hub reads every window socket, every mailslot and the process's reply socket as soon
// as a datagram arrives, so that the kernel's short datagram queues never fill while a
// program is busy; the datagrams go to the queues of the threads that own the windows
// (or to the mailslot's own queue). A datagram from a process of another user is dropped
// and logged.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/winmsg/RuntimeSocket.h"

namespace vyd::platform::winmsg {

class SendSlot;

class MessageHub {
 public:
  // The hub of the process; it lives until the process ends.
  static MessageHub& Get();

  using Deliver = std::function<void(Datagram&)>;
  // Takes over a bound socket (and closes it in the end); datagrams of up to maxSize
  // bytes go to deliver (larger ones are dropped and logged). Returns the endpoint id.
  uint64_t Add(int fd, const std::string& fileName, size_t maxSize, Deliver deliver);
  // Stops delivering, removes the socket file, and closes the socket.
  void Remove(uint64_t endpoint);
  // Renames the socket file of an endpoint (a window that changes its title).
  bool Rename(uint64_t endpoint, const std::string& newFileName);
  // Reads what waits on the endpoint now, on the calling thread.
  void Drain(uint64_t endpoint);

  // The socket where the results of this process's sends arrive; empty when it cannot be
  // made.
  std::string ReplySocket();
  uint64_t NewRequestId();
  void ExpectReply(uint64_t requestId, std::shared_ptr<SendSlot> slot);
  void ForgetReply(uint64_t requestId);

  // Removes the socket files left over by programs that have gone.
  void SweepDeadSockets();

 private:
  MessageHub();
  struct Impl;
  Impl* impl_;
};

}  // namespace vyd::platform::winmsg
