/*
 * Forwards telegrams, byte-mode calls and acknowledgement switching to whichever link the source
 * function names, and itself keeps the device replies and runs the cancellable wait. The source is
 * asked again on every forwarded call, so a change of active link takes effect with the next one.
 * Separate locks guard the replies and the wait state, so reading a reply does not hold up a
 * cancel.
 */
#include "devicelink/DownloadLink.h"

#include <algorithm>

#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/ThreadQueue.h"

namespace vyd::devicelink {
namespace {

// How often a wait looks at its clock again: a test clock moves without waking the thread.
constexpr uint32_t kWaitRecheckMs = 100;
// The largest count of whole seconds whose milliseconds stay below kInfinite, so that a huge n
// neither overflows nor turns into an endless wait.
constexpr uint32_t kMaxWaitSeconds = (platform::kInfinite - 1) / 1000;

}  // namespace

// The reply must hold at least 10 bytes, since index 9 is read.
void DeviceInfo::Parse(const uint8_t* reply) {
  Data1 = reply[1];
  Data2 = reply[2];
  HardwareType = reply[5];
  Data6 = reply[6];
  Data7 = reply[7];
  Bit9 = reply[9] & 1;
}

CDownloadLink::CDownloadLink(ActiveLinkSource activeLink, platform::Clock* clock)
    : m_ActiveLink(std::move(activeLink)), m_Clock(clock ? *clock : platform::DefaultClock()) {}

bool CDownloadLink::SendTelegram(const CTelegram& telegram) {
  return m_ActiveLink().QueueTelegram(telegram.Bytes(), 0);
}

bool CDownloadLink::IsConnected() { return m_ActiveLink().IsConnected(); }

bool CDownloadLink::SendReset() {
  CTextTelegram reset;
  BuildTextTelegram(reset, "reset", 0, 0);
  return SendTelegram(reset);
}

bool CDownloadLink::WaitSeconds(uint32_t n) {
  {
    std::lock_guard<std::mutex> g(m_WaitLock);
    // Registered before the wait starts, so that a CancelWait from another thread has a queue to
    // wake.
    m_Waiting = platform::ThreadQueue::ForCurrentThread();
  }
  const uint32_t ms = std::min(n, kMaxWaitSeconds) * 1000;
  const platform::WaitOutcome outcome = platform::WaitPumping(
      [this] {
        std::lock_guard<std::mutex> g(m_WaitLock);
        return m_Cancelled;
      },
      ms, {.recheckMs = kWaitRecheckMs, .clock = &m_Clock});
  std::lock_guard<std::mutex> g(m_WaitLock);
  m_Waiting.reset();
  // Cleared at the end rather than at the start, so a cancel given before the call still ends this
  // wait, and ends only one.
  m_Cancelled = false;
  return outcome == platform::WaitOutcome::TimedOut;
}

void CDownloadLink::CancelWait() {
  std::lock_guard<std::mutex> g(m_WaitLock);
  m_Cancelled = true;
  if (m_Waiting) m_Waiting->Wake();
}

void CDownloadLink::SetAckMode(int32_t flag) { m_ActiveLink().SetAckMode(flag); }

std::atomic<int32_t>& CDownloadLink::ByteWanted() { return m_ActiveLink().ByteWanted(); }

std::atomic<uint8_t>& CDownloadLink::LastByte() { return m_ActiveLink().LastByte(); }

bool CDownloadLink::WaitByte(uint8_t& byte, uint32_t timeoutMs) { return m_ActiveLink().WaitByte(byte, timeoutMs); }

bool CDownloadLink::WaitAnyByte(uint8_t& byte, uint32_t timeoutMs, uint32_t count, const uint8_t* set) {
  return m_ActiveLink().WaitAnyByte(byte, timeoutMs, count, set);
}

DeviceInfo CDownloadLink::GetDeviceInfo() const {
  std::lock_guard<std::mutex> g(m_InfoLock);
  return m_DeviceInfo;
}

void CDownloadLink::ParseDeviceInfo(const uint8_t* reply) {
  std::lock_guard<std::mutex> g(m_InfoLock);
  m_DeviceInfo.Parse(reply);
}

uint8_t CDownloadLink::GetEncoderInfoByte() const {
  std::lock_guard<std::mutex> g(m_InfoLock);
  return m_EncoderInfoByte;
}

void CDownloadLink::SetEncoderInfoByte(uint8_t value) {
  std::lock_guard<std::mutex> g(m_InfoLock);
  m_EncoderInfoByte = value;
}

}  // namespace vyd::devicelink
