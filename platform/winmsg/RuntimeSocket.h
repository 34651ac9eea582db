#pragma once
// The datagram sockets of the runtime folder: creating a socket file, finding out whether
// a socket file still has a living owner, sending one datagram and receiving one with the
// sender's credentials. Socket files are created and removed under a lock of the folder,
// so that two processes never take the same name and a living socket is never removed.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace vyd::platform::winmsg {

// The runtime folder (mode 0700), resolved once per process. Throws FolderError.
const std::filesystem::path& SocketFolder();
// The longest socket file name that fits into a socket address beside the folder.
size_t MaxSocketFileName();
std::filesystem::path SocketPath(const std::string& fileName);

// Holds the lock of the runtime folder (among threads and processes).
class FolderLock {
 public:
  FolderLock();
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  bool locked_ = false;
};

enum class SocketState { Alive, Dead, Missing };
// Whether a socket is bound to the file: Dead when the file is left over from a program
// that has gone (the kernel refuses the connection).
SocketState ProbeSocket(const std::string& fileName);
// Removes the file when it is left over; true when it was removed.
bool RemoveIfDead(const std::string& fileName);

// A new datagram socket bound to the file name: non-blocking, closed on exec, receiving
// the credentials of every sender. A file left over by a dead program is replaced; a
// living socket of that name makes it fail with EEXIST. Returns the descriptor or -1
// (error says why, errno is kept).
int BindNewSocket(const std::string& fileName, std::string* error);

enum class SendOutcome {
  Sent,
  Missing,   // no such socket file
  Dead,      // the file was left over by a program that has gone; it has been removed
  TooLarge,  // larger than a datagram may be
  Busy,      // the receiver's queue stayed full for the whole wait
  Failed,
};
// A socket connected to the socket file (non-blocking, closed on exec), or -1 with the
// reason in state (Missing, or Dead: the left-over file has been removed).
int ConnectDatagram(const std::string& fileName, SocketState* state);
// Sends one datagram on a connected socket, waiting up to waitMs for room in the
// receiver's queue. Dead means the receiver has gone.
SendOutcome SendConnected(int fd, const void* data, size_t size, uint32_t waitMs);

// Sends one datagram to the socket file. When the receiver's queue is full, waits for
// room up to waitMs.
SendOutcome SendDatagram(const std::string& fileName, const void* data, size_t size, uint32_t waitMs);

struct Datagram {
  std::string bytes;
  size_t fullSize = 0;      // the size of the datagram as sent
  bool truncated = false;   // larger than the buffer: bytes holds only its start
  bool hasCredentials = false;
  uid_t uid = static_cast<uid_t>(-1);
  pid_t pid = 0;
};
// Takes one waiting datagram of at most maxSize bytes; false when none waits.
bool ReceiveDatagram(int fd, size_t maxSize, Datagram& out);
// The sender was a process of this user.
bool FromThisUser(const Datagram& d);

}  // namespace vyd::platform::winmsg
