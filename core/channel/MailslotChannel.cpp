/*
 * Carries text between the core and one peer window over a pair of mailslots. Outbound, Queue
 * gathers records in buffer_ and their sizes in units_, flushing by itself when the next piece
 * would not fit; otherwise the text waits for Flush, which writes it and then notifies the peer.
 * Inbound, Receive cuts what it read into records for queue_, and PopMessage hands them out one by
 * one. Open comes first, since it sets the title, the ids and the handles that both directions
 * need. The helpers ending in Locked rely on their caller holding mutex_.
 */
#include "core/channel/MailslotChannel.h"

#include <vector>

#include "platform/Log.h"
#include "platform/winmsg/Window.h"

namespace vyd::core {

using platform::LogF;
using platform::LogLevel;

namespace {

// Must stay the length of kRecordSeparator: the size checks, the unit sizes and the cutting in
// Receive all count with it.
constexpr size_t kSeparatorLength = 2;

// The text of one message up to its NUL.
std::string_view TextOf(const std::string& message) {
  const size_t nul = message.find('\0');
  return std::string_view(message).substr(0, nul == std::string::npos ? message.size() : nul);
}

// An empty text gives one empty line, and a final newline gives an empty last one: "a\n" becomes
// "a" and "".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  for (;;) {
    const size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(pos));
      return lines;
    }
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
}

}  // namespace

// name_ is declared before queue_ and so is initialised first; the queue's name is built from
// name_ because the parameter has already been moved from.
CMailslotChannel::CMailslotChannel(std::string name, std::optional<platform::EnvelopeMarks> envelopes)
    : name_(std::move(name)), queue_(name_ + "'s receive queue", kChannelQueueLimit, envelopes) {}

CMailslotChannel::~CMailslotChannel() { Close(); }

bool CMailslotChannel::Open(std::string_view peerTitle, std::string_view ownMailslot, std::string_view peerMailslot,
                            uint32_t firstId, uint32_t secondId) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  peerTitle_ = std::string(peerTitle);
  firstId_ = firstId;
  secondId_ = secondId;
  write_.reset();
  read_.reset();
  queue_.Clear();
  std::string error;
  write_ = platform::MailslotWriter::Open(peerMailslot, kChannelMessageBytes, &error);
  if (!write_) {
    LogF(LogLevel::Info, "%s: the peer's mailslot %.*s cannot be opened (%s)", name_.c_str(),
         static_cast<int>(peerMailslot.size()), peerMailslot.data(), error.c_str());
    return false;
  }
  // A failure here leaves the channel able to write but not to read, and the result stays true.
  read_ = platform::Mailslot::Create(ownMailslot, kChannelMessageBytes, kChannelReadTimeoutMs, &error);
  if (!read_)
    LogF(LogLevel::Warning, "%s: the own mailslot %.*s cannot be created (%s); nothing will be read", name_.c_str(),
         static_cast<int>(ownMailslot.size()), ownMailslot.data(), error.c_str());
  return true;
}

void CMailslotChannel::Queue(std::string_view record, bool lineByLine) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  if (lineByLine)
    QueueLinesLocked(record);
  else
    QueueWholeLocked(record);
}

void CMailslotChannel::QueueWholeLocked(std::string_view record) {
  if (record.size() + kSeparatorLength > kChannelMaxText) {
    LogF(LogLevel::Warning, "%s: a record of %zu characters cannot be sent; it is dropped", name_.c_str(),
         record.size());
    return;
  }
  // With 7000 characters waiting, a record of 997 still fits (7999 with its separator), while one
  // of 998 makes the buffer go out first.
  if (buffer_.size() + record.size() + kSeparatorLength > kChannelMaxText) {
    const bool flushed = FlushLocked(false);
    if (!flushed && !buffer_.empty())
      LogF(LogLevel::Warning, "%s: the peer window is missing; %zu records that waited are dropped", name_.c_str(),
           units_.size());
    buffer_.clear();
    units_.clear();
  }
  buffer_.append(record);
  buffer_.append(kRecordSeparator);
  units_.push_back(record.size() + kSeparatorLength);
}

// Because the unit sizes add up to the buffer's length, erasing the first size removes exactly the
// oldest unit. False tells the caller's loop that only the keepLast newest units remain.
bool CMailslotChannel::DropOldestUnitLocked(size_t keepLast) {
  if (units_.size() <= keepLast) return false;
  const size_t size = units_.front();
  units_.pop_front();
  buffer_.erase(0, size);
  LogF(LogLevel::Warning, "%s: the peer window is missing and the buffer is full; an envelope of %zu characters is dropped",
       name_.c_str(), size);
  return true;
}

void CMailslotChannel::QueueLinesLocked(std::string_view text) {
  const auto lines = Lines(text);
  for (const auto& line : lines)
    if (line.size() + kSeparatorLength > kChannelMaxText) {
      LogF(LogLevel::Warning, "%s: an envelope with a line of %zu characters cannot be sent; it is dropped",
           name_.c_str(), line.size());
      return;
    }
  // An envelope that cannot go in one message needs the peer now: without its window it
  // is dropped whole, and what waits stays as it is.
  size_t total = 0;
  for (const auto& line : lines) total += line.size() + kSeparatorLength;
  // The extra 1 matches the test in fits below, so an envelope that passes here without a peer
  // fits once older units are gone.
  if (total + 1 > kChannelMaxText && (peerTitle_.empty() || !platform::FindWindow(peerTitle_))) {
    LogF(LogLevel::Warning, "%s: the peer window is missing; an envelope longer than one message is dropped",
         name_.c_str());
    return;
  }
  units_.push_back(0);  // the envelope being queued
  for (const auto& line : lines) {
    // An empty buffer takes any line that passed the first check: one of 7997 characters makes
    // 7999 with its separator and would fail the second test. With 7900 waiting, a line of 96 fits
    // and one of 97 does not.
    const auto fits = [&] { return buffer_.empty() || buffer_.size() + line.size() + kSeparatorLength + 1 <= kChannelMaxText; };
    if (!fits()) {
      if (FlushLocked(false)) {
        units_.push_back(0);  // the rest of the envelope goes into the next message
      } else {
        // Keeping one unit protects the envelope being built, which is the last entry of units_.
        while (!fits() && DropOldestUnitLocked(1)) {
        }
        if (!fits()) {
          // The envelope alone fills more than one message and the peer cannot be
          // told: it goes whole.
          const size_t mine = units_.back();
          units_.pop_back();
          // This envelope's records are the tail of the buffer, so cutting its size off the end
          // removes just those.
          buffer_.erase(buffer_.size() - mine);
          LogF(LogLevel::Warning,
               "%s: the peer window is missing; an envelope longer than one message is dropped", name_.c_str());
          return;
        }
      }
    }
    buffer_.append(line);
    buffer_.append(kRecordSeparator);
    units_.back() += line.size() + kSeparatorLength;
  }
}

bool CMailslotChannel::Flush(bool postSecond) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return FlushLocked(postSecond);
}

// The text is written before the first id is posted, so that the peer finds it when it handles the
// notification. An empty buffer still sends a lone NUL and posts the ids.
bool CMailslotChannel::FlushLocked(bool postSecond) {
  const platform::WindowHandle peer = peerTitle_.empty() ? platform::WindowHandle{} : platform::FindWindow(peerTitle_);
  if (!peer) return false;
  if (write_ && !Write(buffer_))
    LogF(LogLevel::Warning, "%s: %zu characters could not be written to the peer's mailslot", name_.c_str(),
         buffer_.size());
  platform::PostMessage(peer, platform::WM_COMMAND, firstId_, 0);
  buffer_.clear();
  units_.clear();
  if (postSecond) platform::PostMessage(peer, platform::WM_COMMAND, secondId_, 0);
  return true;
}

// FlushLocked calls this with the lock already held, which works because the mutex is recursive. A
// text of 7999 characters plus its NUL gives exactly 8000 bytes.
bool CMailslotChannel::Write(std::string_view text) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  if (!write_ || text.size() >= kChannelMessageBytes) return false;
  std::string message(text);
  message.push_back('\0');
  return write_->Write(message);
}

void CMailslotChannel::Receive() {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  if (!read_) return;
  std::string message;
  if (read_->Read(message, kChannelMessageBytes) != platform::MailslotRead::Message) return;
  // A full message may be continued by the next one.
  std::string text(TextOf(message));
  // A size of 8000 means the writer filled the message; a shorter one ends the loop. Each part is
  // cut at its NUL before joining, so a record may run across two messages.
  while (message.size() == kChannelMessageBytes) {
    if (read_->Read(message, kChannelMessageBytes) != platform::MailslotRead::Message) break;
    text.append(TextOf(message));
  }
  std::vector<std::string> records;
  size_t pos = 0;
  for (;;) {
    const size_t end = text.find(kRecordSeparator, pos);
    if (end == std::string::npos) break;
    records.push_back(text.substr(pos, end - pos));
    pos = end + kSeparatorLength;
  }
  // A message (an envelope on the command channel) is taken whole or not at all, so that
  // the records that wait stay and no envelope or frame is cut by the bound; refusals are
  // logged by spells.
  queue_.Take(std::move(records));
  // Only text closed by a separator counts as a record: "A\n\nB" yields "A", and the one character
  // left over is not kept for the next call.
  if (pos < text.size())
    LogF(LogLevel::Debug, "%s: %zu characters without an empty line after them are dropped", name_.c_str(),
         text.size() - pos);
}

bool CMailslotChannel::PopMessage(std::string* text) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return queue_.Pop(text);
}

// The outgoing buffer, its units and the peer's title and ids are left as they are.
void CMailslotChannel::Close() {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  write_.reset();
  read_.reset();
  queue_.Clear();
}

bool CMailslotChannel::CanWrite() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return write_ != nullptr;
}

// Can be false while CanWrite is true, when Open reached the peer's mailslot but could not create
// its own.
bool CMailslotChannel::CanRead() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return read_ != nullptr;
}

std::string CMailslotChannel::Buffer() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return buffer_;
}

size_t CMailslotChannel::Queued() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return queue_.Size();
}

size_t CMailslotChannel::Aside() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return queue_.Aside();
}

}  // namespace vyd::core
