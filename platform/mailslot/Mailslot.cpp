/*
 * Carries messages between programs over datagram sockets whose file names are derived from
 * mailslot names. The reading side registers its socket with the message hub, which hands each
 * datagram to a bounded queue; reads first drain the socket and then take from the queue's front.
 * The writing side keeps one connected socket and sends each message as one datagram.
 */
#include "platform/mailslot/Mailslot.h"

#include <unistd.h>

#include <chrono>

#include "platform/Log.h"
#include "platform/winmsg/MessageHub.h"
#include "platform/winmsg/RuntimeSocket.h"
#include "platform/winmsg/SocketNames.h"
#include "platform/winmsg/WireMessage.h"

namespace vyd::platform {

using namespace winmsg;

namespace {

// A name that is refused and a name that makes the conversion throw both end as nullopt, with the
// reason in error if the caller passed one.
std::optional<std::string> FileNameOf(std::string_view name, std::string* error) {
  try {
    auto file = MailslotSocketName(name, MaxSocketFileName());
    if (!file && error) *error = "not a mailslot of this machine: " + std::string(name);
    return file;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<Mailslot> Mailslot::Create(std::string_view name, uint32_t maxMessageSize, uint32_t readTimeoutMs,
                                           std::string* error) {
  auto file = FileNameOf(name, error);
  if (!file) return nullptr;
  // Zero asks for the largest size, and larger wishes are cut down to it.
  if (maxMessageSize == 0 || maxMessageSize > kMaxMessageData) maxMessageSize = kMaxMessageData;
  std::string why;
  int fd = BindNewSocket(*file, &why);
  if (fd < 0) {
    if (error) *error = why;
    return nullptr;
  }
  std::unique_ptr<Mailslot> slot(new Mailslot);
  slot->name_ = std::string(name);
  slot->maxMessage_ = maxMessageSize;
  slot->readTimeoutMs_ = readTimeoutMs;
  Mailslot* self = slot.get();
  // The fields are set before this call because datagrams may arrive as soon as the hub has the
  // socket. The raw pointer stays valid when the unique_ptr moves, and the destructor takes the
  // endpoint out again.
  slot->endpoint_ = MessageHub::Get().Add(fd, *file, maxMessageSize, [self](Datagram& d) { self->Deliver(std::move(d.bytes)); });
  return slot;
}

Mailslot::~Mailslot() {
  if (endpoint_) MessageHub::Get().Remove(endpoint_);
}

void Mailslot::Deliver(std::string bytes) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    // A full queue keeps the old messages and drops the new one. The warning comes once per full
    // spell, as the flag is cleared only when a message is accepted again.
    if (waiting_.size() >= kMaxWaiting) {
      if (!overflowLogged_)
        LogF(LogLevel::Warning, "mailslot %s: %zu messages wait unread, further ones are dropped", name_.c_str(),
             waiting_.size());
      overflowLogged_ = true;
      return;
    }
    overflowLogged_ = false;
    waiting_.push_back(std::move(bytes));
  }
  arrived_.notify_all();
}

MailslotRead Mailslot::Read(std::string& out, size_t bufferSize) {
  // what a writer wrote before it told us is in the socket, if not yet here
  MessageHub::Get().Drain(endpoint_);
  // Locked only after the drain, because Deliver takes the same mutex to queue what the drain
  // brings in.
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [this] { return !waiting_.empty(); };
  // A timeout of 0 skips the wait, and kInfinite waits until a message comes.
  if (!ready()) {
    if (readTimeoutMs_ == kInfinite)
      arrived_.wait(lock, ready);
    else if (readTimeoutMs_ > 0)
      arrived_.wait_for(lock, std::chrono::milliseconds(readTimeoutMs_), ready);
  }
  if (!ready()) {
    out.clear();
    return MailslotRead::Timeout;
  }
  // The message stays at the front, so the caller can ask NextSize and read again: 10 bytes
  // against a bufferSize of 8 are refused now and delivered later to a buffer of 10.
  if (waiting_.front().size() > bufferSize) {
    out.clear();
    return MailslotRead::BufferTooSmall;
  }
  out = std::move(waiting_.front());
  waiting_.pop_front();
  return MailslotRead::Message;
}

size_t Mailslot::Waiting() {
  MessageHub::Get().Drain(endpoint_);
  std::lock_guard<std::mutex> g(mutex_);
  return waiting_.size();
}

size_t Mailslot::NextSize() {
  MessageHub::Get().Drain(endpoint_);
  std::lock_guard<std::mutex> g(mutex_);
  // 0 means an empty queue or an empty message at the front; Waiting tells them apart.
  return waiting_.empty() ? 0 : waiting_.front().size();
}

std::unique_ptr<MailslotWriter> MailslotWriter::Open(std::string_view name, uint32_t maxMessageSize,
                                                     std::string* error) {
  auto file = FileNameOf(name, error);
  if (!file) return nullptr;
  SocketState state;
  int fd = ConnectDatagram(*file, &state);
  if (fd < 0) {
    if (error) *error = "no such mailslot: " + std::string(name);
    return nullptr;
  }
  std::unique_ptr<MailslotWriter> w(new MailslotWriter);
  w->fd_ = fd;
  w->name_ = std::string(name);
  w->maxMessage_ = maxMessageSize;
  return w;
}

MailslotWriter::~MailslotWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool MailslotWriter::Write(std::string_view bytes) {
  // Both limits hold. Unlike in Create, a maxMessageSize of 0 is taken literally and lets only
  // empty messages through.
  if (bytes.size() > maxMessage_ || bytes.size() > kMaxMessageData) return false;
  SendOutcome out = SendConnected(fd_, bytes.data(), bytes.size(), 2000);
  if (out == SendOutcome::Busy)
    LogF(LogLevel::Warning, "mailslot %s: the reader takes no messages, one is lost", name_.c_str());
  return out == SendOutcome::Sent;
}

}  // namespace vyd::platform
