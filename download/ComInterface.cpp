/*
 * Carries the state that the threads of a device link share: the queue of received telegrams, the
 * acknowledgement handshake and the raw-byte queue. PushReceived queues a telegram, then posts a
 * message and sets an event, and PopReceived takes it out. For sending, ResetAck, TakeAck and
 * WaitForAck work together around one event and one code. In raw mode single bytes go from
 * PushRawByte to WaitRawByte. The target, the receive queue and the raw bytes have a lock each,
 * and no two of these are held together here.
 */
#include "download/ComInterface.h"

#include "platform/AppProfile.h"
#include "platform/Log.h"

namespace vyd::download {

IMPLEMENT_ABSTRACT_CLASS(CComInterface, 1)

std::unique_ptr<CTelegramData> CTelegramList::TakeFirst() {
  if (list_.empty()) return nullptr;
  std::unique_ptr<CTelegramData> t = std::move(list_.front());
  list_.pop_front();
  return t;
}

// clock_ is a reference, so a clock passed in must outlive the interface.
CComInterface::CComInterface(platform::Clock* clock) : clock_(clock ? *clock : platform::DefaultClock()) {}

CComInterface::~CComInterface() = default;

void CComInterface::SetTarget(const platform::WindowHandle& window, uint32_t notifyId) {
  std::lock_guard<std::mutex> g(targetLock_);
  target_ = window;
  notifyId_ = notifyId;
}

void CComInterface::PushReceived(std::unique_ptr<CTelegramData> telegram) {
  if (!telegram) return;
  {
    std::lock_guard<std::mutex> g(receiveLock_);
    if (receiveQueue_.Count() >= kReceiveQueueLimit) {
      // what waits stays; this one is not announced either
      receiveRefusals_.Refused(kReceiveQueueLimit);
      return;
    }
    receiveRefusals_.Accepted();
    receiveQueue_.Append(std::move(telegram));
  }
  // Window and id are copied together under their lock, so SetTarget cannot mix an old window with
  // a new id, and the posting runs without a lock.
  platform::WindowHandle target;
  uint32_t id = 0;
  {
    std::lock_guard<std::mutex> g(targetLock_);
    target = target_;
    id = notifyId_;
  }
  if (target) platform::PostMessage(target, platform::WM_COMMAND, id, 0);
  receiveEvent_.Set();
}

bool CComInterface::PopReceived(std::unique_ptr<CTelegramData>& out) {
  std::lock_guard<std::mutex> g(receiveLock_);
  out = receiveQueue_.TakeFirst();
  // False is normal after a notification: FlushQueues may have emptied the queue while the message
  // was still waiting.
  return out != nullptr;
}

void CComInterface::FlushQueues() {
  {
    std::lock_guard<std::mutex> g(receiveLock_);
    receiveQueue_.Clear();
  }
  ClearSendQueue();
}

size_t CComInterface::GetSendQueueCount() const {
  return SendQueueCount();
}

size_t CComInterface::GetReceiveQueueCount() const {
  std::lock_guard<std::mutex> g(receiveLock_);
  return receiveQueue_.Count();
}

uint64_t CComInterface::ReceiveQueueRefusals() const {
  std::lock_guard<std::mutex> g(receiveLock_);
  return receiveRefusals_.TotalRefused();
}

uint64_t CComInterface::RawBytesRefused() const {
  std::lock_guard<std::mutex> g(rawLock_);
  return rawRefusals_.TotalRefused();
}

void CComInterface::PauseReceive(bool on) {
  receivePause_.store(on);
  WakeReader();
}

int CComInterface::GetSettingInt(std::string_view value, int def) const {
  return platform::AppProfile(kProfileName).GetProfileInt(SettingsSection(), value, def);
}

std::string CComInterface::GetSettingString(std::string_view value, std::string_view def) const {
  return platform::AppProfile(kProfileName).GetProfileString(SettingsSection(), value, def);
}

bool CComInterface::WriteSettingInt(std::string_view value, int v) {
  return platform::AppProfile(kProfileName).WriteProfileInt(SettingsSection(), value, v);
}

bool CComInterface::WriteSettingString(std::string_view value, std::string_view v) {
  return platform::AppProfile(kProfileName).WriteProfileString(SettingsSection(), value, v);
}

void CComInterface::ResetAck() {
  // The event is manual and stays set, so without this reset an earlier acknowledgement would end
  // the next wait at once.
  ackEvent_.Reset();
  ackCode_.store(0);
}

void CComInterface::TakeAck(uint8_t code) {
  // The code goes in first, so a waiter woken by the event finds it there.
  ackCode_.store(code);
  ackEvent_.Set();
}

bool CComInterface::WaitForAck(uint32_t ms) {
  const int r = clock_.WaitAny({&ackEvent_, &stopEvent_}, ms);
  // Index 0 is the acknowledgement; it does not count once the running flag is clear.
  return r == 0 && running_.load();
}

void CComInterface::PostSendSleep(uint32_t ms) {
  if (ms == 0 || stopEvent_.IsSet()) return;
  clock_.Sleep(ms, &stopEvent_);
}

void CComInterface::Trace(const char* direction, const CTelegramData& t) const {
  platform::LogF(platform::LogLevel::Debug, "%s %s %s", name_.c_str(), direction,
                 DescribeTelegram(t).c_str());
}

void CComInterface::PushRawByte(uint8_t b) {
  {
    std::lock_guard<std::mutex> g(rawLock_);
    if (rawBytes_.size() >= kRawByteLimit) {
      rawRefusals_.Refused(kRawByteLimit);
      return;
    }
    rawRefusals_.Accepted();
    rawBytes_.push_back(b);
  }
  rawEvent_.Set();
}

bool CComInterface::TakeRawByte(uint8_t& out) {
  std::lock_guard<std::mutex> g(rawLock_);
  if (rawBytes_.empty()) return false;
  out = rawBytes_.front();
  rawBytes_.pop_front();
  return true;
}

void CComInterface::ClearRawBytes() {
  std::lock_guard<std::mutex> g(rawLock_);
  rawBytes_.clear();
}

size_t CComInterface::RawBytesQueued() const {
  std::lock_guard<std::mutex> g(rawLock_);
  return rawBytes_.size();
}

void CComInterface::CancelRawMode() {
  rawMode_.store(false);
  {
    std::lock_guard<std::mutex> g(rawLock_);
    rawBytes_.clear();
    // The event alone cannot tell a byte from a cancel; the changed count makes WaitRawByte give
    // up. EndRawMode leaves the count alone.
    ++rawCancels_;
  }
  rawEvent_.Set();
  WakeReader();
}

void CComInterface::EndRawMode() {
  rawMode_.store(false);
  ClearRawBytes();
  WakeReader();
}

bool CComInterface::WaitRawByte(uint8_t& out, uint32_t ms) {
  uint64_t cancels;
  {
    std::lock_guard<std::mutex> g(rawLock_);
    // Remembered on entry, so only a cancel during this call ends it.
    cancels = rawCancels_;
  }
  const uint32_t start = clock_.TickCount();
  for (;;) {
    // Tried before the cancel and time checks, so a byte already queued is taken even when ms is
    // 0.
    if (TakeRawByte(out)) return true;
    {
      std::lock_guard<std::mutex> g(rawLock_);
      if (rawCancels_ != cancels) return false;
    }
    const uint32_t passed = platform::TicksSince(start, clock_.TickCount());
    if (passed >= ms) return false;
    // The event may still be set from a byte already taken, so the loop checks again and waits
    // only for the rest: of 500 ms with 120 passed, 380.
    clock_.WaitEvent(rawEvent_, ms - passed);
  }
}

}  // namespace vyd::download
