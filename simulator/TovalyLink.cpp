#include "simulator/TovalyLink.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/winmsg/Window.h"

namespace vyd::simulator {

using platform::LogF;
using platform::LogLevel;

CTovalyLink::CTovalyLink(platform::Clock* clock, Pause pause) : clock_(clock), pause_(std::move(pause)) {
  if (!pause_) pause_ = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

CTovalyLink::~CTovalyLink() { Close(); }

platform::Clock& CTovalyLink::TheClock() const { return clock_ ? *clock_ : platform::DefaultClock(); }

bool CTovalyLink::Connect(std::string_view peerTitle, std::string_view ownMailslot, std::string_view peerMailslot,
                          int readId, int processId, int connectId) {
  peerTitle_ = std::string(peerTitle);
  readId_ = readId;
  processId_ = processId;
  Close();
  if (!queue_)
    queue_ = std::make_unique<platform::RecordQueue>("the simulator's record queue", kTovalyMaxQueuedRecords);

  std::string error;
  auto createOwn = [&] {
    own_ = platform::Mailslot::Create(ownMailslot, kTovalyMessageSize, kTovalyReadTimeoutMs, &error);
    if (!own_) LogF(LogLevel::Error, "cannot create the mailslot %.*s: %s", static_cast<int>(ownMailslot.size()),
                    ownMailslot.data(), error.c_str());
    return own_ != nullptr;
  };
  auto openPeer = [&] {
    peer_ = platform::MailslotWriter::Open(peerMailslot, kTovalyMessageSize, &error);
    return peer_ != nullptr;
  };

  if (connectId == -1) {
    const bool opened = openPeer();
    const bool created = createOwn();
    return opened && created;
  }

  // Without its own mailslot the simulator could never read what the core writes.
  if (!createOwn()) return false;
  platform::Clock& clock = TheClock();
  const uint32_t start = clock.TickCount();
  platform::WindowHandle window = platform::FindWindow(peerTitle_);
  while (!window) {
    if (platform::TicksSince(start, clock.TickCount()) > kTovalyFindWindowMs) {
      LogF(LogLevel::Info, "the window \"%s\" was not found within %u ms", peerTitle_.c_str(), kTovalyFindWindowMs);
      return false;
    }
    pause_(kTovalyFindWindowPauseMs);
    window = platform::FindWindow(peerTitle_);
  }
  platform::SendMessageTimeout(window, platform::WM_COMMAND, static_cast<platform::WPARAM>(connectId), 0,
                               platform::kDefaultSendTimeoutMs);
  return openPeer();
}

bool CTovalyLink::Close() {
  const bool bothOpen = peer_ && own_;
  peer_.reset();
  own_.reset();
  queue_.reset();
  return bothOpen;
}

void CTovalyLink::Send(std::string_view text, bool split) {
  auto tooLong = [](std::string_view record) {
    if (record.size() < kTovalyMaxRecord) return false;
    LogF(LogLevel::Error, "a record of %zu characters does not fit a mailslot message and is dropped", record.size());
    return true;
  };
  if (!split) {
    if (tooLong(text)) return;
    if (buffer_.size() + text.size() >= kTovalyMaxRecord) {
      Flush(false);
      buffer_.assign(text);
      written_ = 0;
    } else {
      buffer_.append(text);
    }
    buffer_.append(kTovalyRecordSeparator);
    return;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (tooLong(line)) continue;
    if (buffer_.size() + line.size() >= kTovalyMaxRecord - 1) {
      if (!Flush(false)) {
        buffer_.clear();
        written_ = 0;
      }
    }
    buffer_.append(line);
    buffer_.append(kTovalyRecordSeparator);
  }
}

int CTovalyLink::Flush(bool notify) {
  if (buffer_.empty()) return 0;  // nothing to write (a record too long was dropped)
  if (buffer_.size() - written_ >= kTovalyMessageSize) {
    // never written, so the peer is not told about it
    LogF(LogLevel::Error, "%zu characters do not fit a mailslot message and are dropped", buffer_.size() - written_);
    buffer_.clear();
    written_ = 0;
    return 0;
  }
  // Only what no flush has written yet: a buffer kept because the window was missing is
  // in the peer's mailslot already, and written again the peer would read it twice.
  // What a write did not take stays unwritten, so that a later flush writes it.
  if (peer_ && written_ < buffer_.size()) {
    std::string message = buffer_.substr(written_);
    message.push_back('\0');
    if (peer_->Write(message))
      written_ = buffer_.size();
    else
      LogF(LogLevel::Warning, "the mailslot of \"%s\" took no message of %zu bytes", peerTitle_.c_str(),
           message.size());
  }
  const platform::WindowHandle window = platform::FindWindow(peerTitle_);
  if (!window) return 0;
  platform::PostMessage(window, platform::WM_COMMAND, static_cast<platform::WPARAM>(readId_), 0);
  buffer_.clear();
  written_ = 0;
  if (notify) platform::PostMessage(window, platform::WM_COMMAND, static_cast<platform::WPARAM>(processId_), 0);
  return 1;
}

void CTovalyLink::Read() {
  if (!own_ || !queue_) return;
  std::string text;
  for (;;) {
    std::string message;
    if (own_->Read(message, kTovalyMessageSize) != platform::MailslotRead::Message) break;
    const size_t bytes = message.size();
    // the writer's terminating zero ends the text of its message
    text.append(message, 0, message.find('\0'));
    if (bytes < kTovalyMessageSize) break;
  }
  std::vector<std::string> records;
  size_t start = 0;
  for (size_t sep; (sep = text.find(kTovalyRecordSeparator, start)) != std::string::npos; start = sep + 2)
    records.push_back(text.substr(start, sep - start));
  // all of the message's frames or none; the core's transport sends again what it does
  // not see acknowledged
  queue_->Take(std::move(records));
}

bool CTovalyLink::Pop(std::string* record) {
  if (!queue_) return false;
  return queue_->Pop(record);
}

}  // namespace vyd::simulator
