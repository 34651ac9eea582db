#include "devicelink/DeviceLink.h"

namespace vyd::devicelink {

std::atomic<int32_t> DownloadActive{0};

std::mutex& OutQueueLock() {
  static std::mutex lock;
  return lock;
}

std::mutex& InQueueLock() {
  static std::mutex lock;
  return lock;
}

void CDeviceLink::PutByte(uint8_t byte) {
  {
    std::lock_guard<std::mutex> g(m_ByteLock);
    if (m_Bytes.size() >= kByteQueueSize) m_Bytes.pop_front();
    m_Bytes.push_back(byte);
  }
  m_ByteEvent.Set();
}

bool CDeviceLink::TakeByte(uint8_t& byte) {
  std::lock_guard<std::mutex> g(m_ByteLock);
  if (m_Bytes.empty()) return false;
  byte = m_Bytes.front();
  m_Bytes.pop_front();
  return true;
}

void CDeviceLink::ClearBytes() {
  std::lock_guard<std::mutex> g(m_ByteLock);
  m_Bytes.clear();
  m_ByteEvent.Reset();
}

void CDeviceLink::WantBytes() {
  // While the flag is clear the receive thread queues nothing, so the queue is emptied
  // before the flag is set: no byte that comes after it is lost.
  if (m_ByteWanted.load() == 0) ClearBytes();
  m_ByteWanted.store(1);
}

}  // namespace vyd::devicelink
