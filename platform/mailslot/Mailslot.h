#pragma once
// Mailslots: one-way channels of whole messages between the programs of the station.
// The reader creates the mailslot under its name; a writer opens it only when it exists,
// and every write is one message that the reader reads whole. The reader's mailslot is a
// datagram socket in the runtime folder ("\\.\mailslot\NAME" becomes "m.NAME", the name
// in upper case as mailslot names do not depend on case).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/Event.h"

namespace vyd::platform {

// The sizes that every mailslot of the station uses.
inline constexpr uint32_t kMailslotMaxMessage = 8000;
inline constexpr uint32_t kMailslotReadTimeoutMs = 500;

enum class MailslotRead {
  Message,         // one message read
  Timeout,         // none arrived within the read time-out
  BufferTooSmall,  // the next message is larger than the buffer; it stays waiting
};

// The reading end.
class Mailslot {
 public:
  // The most messages that wait unread; further ones are dropped (and logged).
  static constexpr size_t kMaxWaiting = 4096;

  // Creates the mailslot; fails when a living mailslot has the name already, when the
  // name is not one of this machine, or when the runtime folder cannot hold it.
  // readTimeoutMs: kInfinite waits for ever, 0 does not wait.
  static std::unique_ptr<Mailslot> Create(std::string_view name, uint32_t maxMessageSize = kMailslotMaxMessage,
                                          uint32_t readTimeoutMs = kMailslotReadTimeoutMs,
                                          std::string* error = nullptr);
  // Closes the mailslot: it is gone for writers, unread messages are lost.
  ~Mailslot();
  Mailslot(const Mailslot&) = delete;
  Mailslot& operator=(const Mailslot&) = delete;

  // Reads the oldest message into out, waiting up to the read time-out for one.
  // bufferSize: the most bytes the caller takes.
  MailslotRead Read(std::string& out, size_t bufferSize);
  MailslotRead Read(std::string& out) { return Read(out, maxMessage_); }
  // How many messages wait, and the size of the next one (0 when none).
  size_t Waiting();
  size_t NextSize();

  uint32_t MaxMessageSize() const { return maxMessage_; }
  uint32_t ReadTimeout() const { return readTimeoutMs_; }
  void SetReadTimeout(uint32_t ms) { readTimeoutMs_ = ms; }
  const std::string& Name() const { return name_; }

 private:
  Mailslot() = default;
  void Deliver(std::string bytes);

  std::string name_;
  uint32_t maxMessage_ = kMailslotMaxMessage;
  uint32_t readTimeoutMs_ = kMailslotReadTimeoutMs;
  uint64_t endpoint_ = 0;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> waiting_;
  bool overflowLogged_ = false;
};

// The writing end.
class MailslotWriter {
 public:
  // Opens the mailslot for writing; fails when no reader has created it. maxMessageSize:
  // the largest message the reader takes (every mailslot of the station: 8000 bytes).
  static std::unique_ptr<MailslotWriter> Open(std::string_view name, uint32_t maxMessageSize = kMailslotMaxMessage,
                                              std::string* error = nullptr);
  ~MailslotWriter();
  MailslotWriter(const MailslotWriter&) = delete;
  MailslotWriter& operator=(const MailslotWriter&) = delete;

  // Writes one message; false when it is larger than the largest message, or when the
  // mailslot it was opened on has been closed (a new mailslot of the same name needs a
  // new Open, as with the original's handles).
  bool Write(std::string_view bytes);

 private:
  MailslotWriter() = default;
  int fd_ = -1;
  std::string name_;
  uint32_t maxMessage_ = kMailslotMaxMessage;
};

}  // namespace vyd::platform
