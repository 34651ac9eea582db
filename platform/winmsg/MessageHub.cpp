/*
 * Receives the datagrams of the process's sockets on one background thread and hands them to a
 * callback per endpoint. Add registers a socket under an id, epoll reports that id, and
 * DrainEndpoint reads the socket until nothing waits. Replies to sends take the same path:
 * ReplySocket adds an endpoint whose callback finds the waiting SendSlot by request id and
 * completes it. Impl's mutex guards the endpoint and pending tables and is not held while
 * callbacks run.
 */
#include "platform/winmsg/MessageHub.h"

#include <dirent.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/Thread.h"
#include "platform/winmsg/SocketNames.h"
#include "platform/winmsg/ThreadQueue.h"
#include "platform/winmsg/WireMessage.h"

namespace vyd::platform::winmsg {
namespace {

// Held by shared_ptr: the socket closes when the last holder lets go, so a drain still running
// never reads a descriptor number that has been reused.
struct Endpoint {
  int fd = -1;
  std::string fileName;
  size_t maxSize = 0;
  MessageHub::Deliver deliver;
  std::mutex drainMutex;
  bool removed = false;
  ~Endpoint() {
    if (fd >= 0) ::close(fd);
  }
};

void DrainEndpoint(Endpoint& ep) {
  // The hub thread and callers of Drain may meet here; the lock lets one read at a time, which
  // keeps the datagrams in order. It stays held during deliver, so a callback must not drain or
  // remove its own endpoint.
  std::lock_guard<std::mutex> g(ep.drainMutex);
  if (ep.removed) return;
  Datagram d;
  while (ReceiveDatagram(ep.fd, ep.maxSize, d)) {
    // The sender is checked before anything else, and a dropped datagram does not end the loop:
    // those behind it are still read.
    if (!FromThisUser(d)) {
      if (d.hasCredentials)
        LogF(LogLevel::Warning, "dropped a message to %s from process %d of another user (uid %u)", ep.fileName.c_str(),
             static_cast<int>(d.pid), static_cast<unsigned>(d.uid));
      else
        LogF(LogLevel::Warning, "dropped a message to %s without the sender's credentials", ep.fileName.c_str());
      continue;
    }
    if (d.truncated) {
      LogF(LogLevel::Warning, "dropped a message of %zu bytes to %s: larger than %zu bytes", d.fullSize,
           ep.fileName.c_str(), ep.maxSize);
      continue;
    }
    if (ep.deliver) ep.deliver(d);
  }
}

}  // namespace

struct MessageHub::Impl {
  std::mutex mutex;
  int epoll = -1;
  std::unordered_map<uint64_t, std::shared_ptr<Endpoint>> endpoints;
  uint64_t nextEndpoint = 1;
  std::mutex replyMutex;  // guards the two below
  std::string replyName;
  bool replyTried = false;
  // Weak, so an entry does not keep alive the slot of a sender that has gone.
  std::unordered_map<uint64_t, std::weak_ptr<SendSlot>> pending;
  std::atomic<uint64_t> nextRequest{1};

  std::shared_ptr<Endpoint> Find(uint64_t id) {
    std::lock_guard<std::mutex> g(mutex);
    auto it = endpoints.find(id);
    return it == endpoints.end() ? nullptr : it->second;
  }

  void Run() {
    SetCurrentThreadName("vyd-msg-io");
    epoll_event events[32];
    for (;;) {
      // Watched without edge triggering, so sockets beyond the 32 that fit, or with data left, are
      // reported again by the next call.
      int n = ::epoll_wait(epoll, events, 32, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        LogF(LogLevel::Error, "the message thread stops: %s", std::strerror(errno));
        return;
      }
      for (int i = 0; i < n; ++i) {
        // The event carries an id, not a pointer. Ids count up and are not reused, so an event for
        // an endpoint removed meanwhile finds nothing.
        if (auto ep = Find(events[i].data.u64)) DrainEndpoint(*ep);
      }
    }
  }

  void OnReply(Datagram& d) {
    auto m = DecodeWire(d.bytes);
    if (!m || m->kind != WireKind::Reply) return;
    std::shared_ptr<SendSlot> slot;
    {
      std::lock_guard<std::mutex> g(mutex);
      auto it = pending.find(m->requestId);
      if (it == pending.end()) return;  // the sender gave up waiting
      slot = it->second.lock();
      // Erased with the first reply, so a second one with the same id is ignored. The slot is
      // completed after the lock is released.
      pending.erase(it);
    }
    if (slot) slot->Complete(m->result, m->status, std::move(m->data));
  }
};

namespace {
MessageHub* g_hub = nullptr;
}  // namespace

MessageHub& MessageHub::Get() {
  static MessageHub* hub = [] {
    auto* h = new MessageHub;  // never destroyed: its thread runs until the process ends
    g_hub = h;
    return h;
  }();
  return *hub;
}

MessageHub::MessageHub() : impl_(new Impl) {
  impl_->epoll = ::epoll_create1(EPOLL_CLOEXEC);
  // Runs before this process has added sockets of its own and before the thread starts.
  SweepDeadSockets();
  std::thread([impl = impl_] { impl->Run(); }).detach();
  std::atexit([] {
    // the sockets of this process go with it
    if (!g_hub) return;
    Impl* impl = g_hub->impl_;
    std::lock_guard<std::mutex> g(impl->mutex);
    for (auto& [id, ep] : impl->endpoints) ::unlink(SocketPath(ep->fileName).c_str());
  });
}

uint64_t MessageHub::Add(int fd, const std::string& fileName, size_t maxSize, Deliver deliver) {
  auto ep = std::make_shared<Endpoint>();
  ep->fd = fd;
  ep->fileName = fileName;
  ep->maxSize = maxSize;
  ep->deliver = std::move(deliver);
  uint64_t id;
  {
    std::lock_guard<std::mutex> g(impl_->mutex);
    id = impl_->nextEndpoint++;
    // Entered before epoll watches the socket: a datagram may already be waiting, and its event
    // must find the id.
    impl_->endpoints[id] = ep;
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = id;
  if (::epoll_ctl(impl_->epoll, EPOLL_CTL_ADD, fd, &ev) != 0)
    LogF(LogLevel::Error, "cannot watch the socket %s: %s", fileName.c_str(), std::strerror(errno));
  return id;
}

// Takes the endpoint out of the table first, so no new drain finds it, then waits on drainMutex
// for one in progress. After the return deliver is not called again, and what it captured is
// released.
void MessageHub::Remove(uint64_t endpoint) {
  std::shared_ptr<Endpoint> ep;
  {
    std::lock_guard<std::mutex> g(impl_->mutex);
    auto it = impl_->endpoints.find(endpoint);
    if (it == impl_->endpoints.end()) return;
    ep = it->second;
    impl_->endpoints.erase(it);
  }
  ::epoll_ctl(impl_->epoll, EPOLL_CTL_DEL, ep->fd, nullptr);
  {
    FolderLock lock;
    ::unlink(SocketPath(ep->fileName).c_str());
  }
  std::lock_guard<std::mutex> g(ep->drainMutex);
  ep->removed = true;
  ep->deliver = nullptr;
}

bool MessageHub::Rename(uint64_t endpoint, const std::string& newFileName) {
  auto ep = impl_->Find(endpoint);
  if (!ep) return false;
  // rename() would replace an existing file, so the check and the rename share one folder lock. A
  // name already taken gives false and leaves the old one in force.
  FolderLock lock;
  if (::access(SocketPath(newFileName).c_str(), F_OK) == 0) return false;
  if (::rename(SocketPath(ep->fileName).c_str(), SocketPath(newFileName).c_str()) != 0) return false;
  std::lock_guard<std::mutex> g(impl_->mutex);
  ep->fileName = newFileName;
  return true;
}

void MessageHub::Drain(uint64_t endpoint) {
  if (auto ep = impl_->Find(endpoint)) DrainEndpoint(*ep);
}

std::string MessageHub::ReplySocket() {
  std::lock_guard<std::mutex> g(impl_->replyMutex);
  if (!impl_->replyName.empty() || impl_->replyTried) return impl_->replyName;
  // Set before the attempt, so a failure is logged once and later calls return the empty name
  // without trying again.
  impl_->replyTried = true;
  std::string name = ReplySocketName(static_cast<int>(::getpid()), 1);
  std::string error;
  int fd = BindNewSocket(name, &error);
  if (fd < 0) {
    LogF(LogLevel::Error, "cannot make the reply socket: %s", error.c_str());
    return {};
  }
  Impl* impl = impl_;
  Add(fd, name, kMaxWireSize, [impl](Datagram& d) { impl->OnReply(d); });
  impl_->replyName = name;
  return name;
}

uint64_t MessageHub::NewRequestId() { return impl_->nextRequest.fetch_add(1); }

// Call this before sending the request: a reply whose id is not yet in the table is dropped.
void MessageHub::ExpectReply(uint64_t requestId, std::shared_ptr<SendSlot> slot) {
  std::lock_guard<std::mutex> g(impl_->mutex);
  impl_->pending[requestId] = slot;
}

void MessageHub::ForgetReply(uint64_t requestId) {
  std::lock_guard<std::mutex> g(impl_->mutex);
  impl_->pending.erase(requestId);
}

void MessageHub::SweepDeadSockets() {
  DIR* dir = ::opendir(SocketFolder().c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name.size() > 2 && (name.compare(0, 2, "w.") == 0 || name.compare(0, 2, "p.") == 0 || name.compare(0, 2, "m.") == 0))
      names.push_back(name);
  }
  ::closedir(dir);
  // The names are collected first, so files are not removed while the folder is being read.
  for (const std::string& name : names) RemoveIfDead(name);
}

}  // namespace vyd::platform::winmsg
