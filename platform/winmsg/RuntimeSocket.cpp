/*
 * Gives local datagram messaging over AF_UNIX sockets whose files lie in one folder. A receiver
 * binds a name with BindNewSocket and takes datagrams with ReceiveDatagram, while a sender goes
 * through ConnectDatagram and SendConnected, or through SendDatagram, which joins the two and
 * closes the socket again. Connecting serves as the test for life: a refused connection marks a
 * file whose owner has gone. Probing needs no lock, but each removal and each bind happens under
 * FolderLock, after a fresh probe made while the lock is held.
 */
#include "platform/winmsg/RuntimeSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/Folders.h"
#include "platform/winmsg/SocketNames.h"

namespace vyd::platform::winmsg {
namespace {

static_assert(sizeof(sockaddr_un::sun_path) == kMaxSocketPath + 1);

std::mutex& LockMutex() {
  static auto* m = new std::mutex;  // never destroyed: used until the process ends
  return *m;
}

// Opened once and shared by the whole process, so every FolderLock here works on the same open
// file.
int LockFd() {
  static int fd = [] {
    std::filesystem::path p = SocketFolder() / ".lock";
    return ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  }();
  return fd;
}

// Fails for a path of more than 107 bytes. The memset supplies the terminating NUL that len
// counts, so a path of exactly 107 bytes fills the 108 bytes of sun_path.
bool MakeAddress(const std::string& fileName, sockaddr_un& addr, socklen_t& len) {
  std::string path = SocketPath(fileName).string();
  if (path.size() > kMaxSocketPath) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

int NewSocket() {
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
  return fd;
}

// Connecting a datagram socket sends nothing, so the owner does not notice the probe. It takes no
// lock itself, which lets callers that already hold FolderLock use it. Errors other than a
// refusal, an overlong path among them, count as Missing.
SocketState ProbeUnlocked(const std::string& fileName) {
  sockaddr_un addr;
  socklen_t len;
  if (!MakeAddress(fileName, addr, len)) return SocketState::Missing;
  int fd = NewSocket();
  if (fd < 0) return SocketState::Missing;
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len);
  // Kept at once, because close may change errno.
  int err = errno;
  ::close(fd);
  if (rc == 0) return SocketState::Alive;
  if (err == ECONNREFUSED) return SocketState::Dead;
  return SocketState::Missing;
}

}  // namespace

// If RuntimeFolder throws, the static stays uninitialised and the next call tries again.
const std::filesystem::path& SocketFolder() {
  static const std::filesystem::path folder = RuntimeFolder();
  return folder;
}

// The 1 is for the slash: a folder path of 20 bytes leaves 107 - 21 = 86 for the name. A folder
// that uses up the whole length gives 0 instead of wrapping round.
size_t MaxSocketFileName() {
  size_t used = SocketFolder().string().size() + 1;
  size_t max = kMaxSocketPath;
  return used >= max ? 0 : max - used;
}

std::filesystem::path SocketPath(const std::string& fileName) { return SocketFolder() / fileName; }

// The mutex comes first because flock belongs to the open file, which all threads here share: a
// second thread's flock would succeed at once. The mutex is not recursive, so a thread that holds
// a FolderLock must not call RemoveIfDead, BindNewSocket or ConnectDatagram.
FolderLock::FolderLock() {
  LockMutex().lock();
  int fd = LockFd();
  if (fd >= 0) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    locked_ = true;
  }
}

FolderLock::~FolderLock() {
  // Released before the mutex; in the other order the next thread could take both locks and then
  // lose the file lock to this call.
  if (locked_) ::flock(LockFd(), LOCK_UN);
  LockMutex().unlock();
}

SocketState ProbeSocket(const std::string& fileName) { return ProbeUnlocked(fileName); }

bool RemoveIfDead(const std::string& fileName) {
  FolderLock lock;
  // Probed again under the lock, since another process may have bound the name anew after the
  // caller saw it dead.
  if (ProbeUnlocked(fileName) != SocketState::Dead) return false;
  return ::unlink(SocketPath(fileName).c_str()) == 0;
}

int BindNewSocket(const std::string& fileName, std::string* error) {
  sockaddr_un addr;
  socklen_t len;
  if (!MakeAddress(fileName, addr, len)) {
    if (error) *error = "the socket path is too long: " + SocketPath(fileName).string();
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = NewSocket();
  if (fd < 0) {
    int err = errno;
    if (error) *error = std::string("cannot create a socket: ") + std::strerror(err);
    errno = err;
    return -1;
  }
  FolderLock lock;
  SocketState state = ProbeUnlocked(fileName);
  if (state == SocketState::Alive) {
    ::close(fd);
    if (error) *error = "the name is in use: " + fileName;
    errno = EEXIST;
    return -1;
  }
  // bind fails on a path that exists, so a file must also go when the probe did not report it as
  // Dead.
  if (state == SocketState::Dead || ::access(SocketPath(fileName).c_str(), F_OK) == 0)
    ::unlink(SocketPath(fileName).c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    int err = errno;
    ::close(fd);
    if (error) *error = "cannot bind " + SocketPath(fileName).string() + ": " + std::strerror(err);
    errno = err;
    return -1;
  }
  return fd;
}

int ConnectDatagram(const std::string& fileName, SocketState* state) {
  if (state) *state = SocketState::Missing;
  sockaddr_un addr;
  socklen_t len;
  if (!MakeAddress(fileName, addr, len)) return -1;
  int fd = NewSocket();
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    int err = errno;
    ::close(fd);
    if (err == ECONNREFUSED) {
      // Takes the folder lock and may change errno, which is why err is put back below.
      RemoveIfDead(fileName);
      if (state) *state = SocketState::Dead;
    }
    errno = err;
    return -1;
  }
  if (state) *state = SocketState::Alive;
  return fd;
}

// Tries at least once, even with waitMs 0, and then polls for room until the deadline. The
// deadline is fixed at the start, so interrupted or repeated polls do not lengthen the wait.
SendOutcome SendConnected(int fd, const void* data, size_t size, uint32_t waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    ssize_t n = ::send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) return static_cast<size_t>(n) == size ? SendOutcome::Sent : SendOutcome::Failed;
    int err = errno;
    if (err == EINTR) continue;
    if (err == EMSGSIZE || err == ENOBUFS) return SendOutcome::TooLarge;
    if (err == ECONNREFUSED || err == ECONNRESET || err == ENOTCONN || err == EPIPE) return SendOutcome::Dead;
    if (err != EAGAIN && err != EWOULDBLOCK) return SendOutcome::Failed;
    // Rounded up: with 0.3 ms left, rounding down would give 0 and report Busy too early.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return SendOutcome::Busy;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
}

SendOutcome SendDatagram(const std::string& fileName, const void* data, size_t size, uint32_t waitMs) {
  SocketState state;
  int fd = ConnectDatagram(fileName, &state);
  if (fd < 0) return state == SocketState::Dead ? SendOutcome::Dead : SendOutcome::Missing;
  SendOutcome out = SendConnected(fd, data, size, waitMs);
  ::close(fd);
  if (out == SendOutcome::Dead) RemoveIfDead(fileName);
  return out;
}

bool ReceiveDatagram(int fd, size_t maxSize, Datagram& out) {
  out.bytes.resize(maxSize + 1);
  iovec iov{out.bytes.data(), out.bytes.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t n;
  do {
    n = ::recvmsg(fd, &msg, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    out.bytes.clear();
    return false;
  }
  // With MSG_TRUNC recvmsg returns the size as sent, even when the buffer was smaller. For maxSize
  // 10 and a datagram of 15 bytes, fullSize is 15, truncated is true and bytes keeps the first 10.
  out.fullSize = static_cast<size_t>(n);
  out.truncated = out.fullSize > maxSize;
  out.bytes.resize(out.truncated ? maxSize : out.fullSize);
  // Reset because the caller may reuse the Datagram; credentials of an earlier sender must not
  // stay in it.
  out.hasCredentials = false;
  out.uid = static_cast<uid_t>(-1);
  out.pid = 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
      ucred cred;
      std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
      out.hasCredentials = true;
      out.uid = cred.uid;
      out.pid = cred.pid;
    }
  }
  return true;
}

// A datagram that came without credentials is refused, whatever uid holds.
bool FromThisUser(const Datagram& d) { return d.hasCredentials && d.uid == ::getuid(); }

}  // namespace vyd::platform::winmsg
