#pragma once
// The redundancy dispatcher: with two devices configured (a redundant pair, one active and
// one standby) the call interface talks to this object instead of a serial link. It sits
// over the two serial links and
// - routes each outgoing telegram by the mode to device 1, device 2 or both; a device that
//   does not answer gets a telegram only while its link holds at most one;
// - polls a device that does not answer with the keep-alive ('l' 170) every 5000 ms; the
//   device answers 'l' 170 [status 1][status 2] (status 1 bit 7: standby; status 2 bit 6:
//   it misses the other's keep-alive, bit 7: it is in alarm state);
// - keeps track of which device is active: a device that reports itself active becomes
//   the active one, and when the active device's link is lost while the other answers and
//   is not in alarm, the other is told to take over ('l' 171) and becomes active;
// - hands the standby device's replies to the application re-tagged under codes of their
//   own (224 to 246, the device number in byte 7), and the active device's replies both
//   under their own codes and re-tagged, so that the application sees both devices while
//   it talks to the active one.
//
// The active device changes only while the application drains the receive side
// (PopReceived, called by GetCommand). One lock guards the re-tagging queue, the fields and
// the keep-alive, so PopReceived, the routing and the timer may run on any threads; the
// links' queue locks are only ever taken inside it, never the other way round.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "devicelink/DeviceLink.h"
#include "devicelink/SerialDeviceLink.h"

namespace vyd::platform {
class ThreadQueue;
}

namespace vyd::devicelink {

inline constexpr uint8_t RDZ_MODE_DEVICE1 = 1;
inline constexpr uint8_t RDZ_MODE_DEVICE2 = 2;
inline constexpr uint8_t RDZ_MODE_BOTH = 3;
inline constexpr uint32_t kKeepAliveIntervalMs = 5000;

// Where the keep-alive timer runs. The library's runs in the loop of the thread that
// starts it (a timer without a window); tests fire theirs by hand.
class KeepAliveTimerHost {
 public:
  virtual ~KeepAliveTimerHost() = default;
  virtual void Start(uint32_t intervalMs, std::function<void()> proc) = 0;
  virtual void Stop() = 0;
};

// The thread timer of the calling thread's loop; Stop works from any thread.
class ThreadKeepAliveTimer final : public KeepAliveTimerHost {
 public:
  ~ThreadKeepAliveTimer() override { Stop(); }
  void Start(uint32_t intervalMs, std::function<void()> proc) override;
  void Stop() override;

 private:
  std::mutex m_Lock;
  std::shared_ptr<platform::ThreadQueue> m_Queue;
  uint64_t m_Id = 0;  // the timer id (UINT_PTR)
};

class CRedundancyDispatcher final : public CDeviceLink {
 public:
  // Device 1 and device 2; device 1 is active. The timer host is the library's thread
  // timer when null.
  CRedundancyDispatcher(CSerialDeviceLink* link1, CSerialDeviceLink* link2, KeepAliveTimerHost* timer = nullptr);
  ~CRedundancyDispatcher() override;

  const char* RuntimeClassName() const override { return "CRedundancyDispatcher"; }

  void SetNotifyCommandId(uint32_t id) override;
  void SetMessageTarget(const platform::WindowHandle& window) override;
  // Opens both links. When one fails, the one that opened is closed again and the name of
  // each that failed is emptied; false.
  bool Open(std::string& portName, std::string& secondPortName) override;
  void Close() override;
  bool Configure(uint32_t baud, char parity) override;
  bool QueueTelegram(std::span<const uint8_t> telegram, uint32_t postSendDelay) override;
  bool QueueTelegrams(std::span<const TelegramToQueue> telegrams) override;
  bool SendRawTelegram(std::span<const uint8_t> buffer, uint32_t postSendDelay) override;
  bool SendCommandTelegram(std::span<const uint8_t> buffer, uint32_t postSendDelay) override;
  bool SendEncoderTelegram(uint8_t boardAddress, std::span<const uint8_t> buffer, uint32_t postSendDelay) override;
  // Mode = m for 1 or 2, any other value gives both (3).
  void SetMode(uint8_t mode) override;
  // Re-tags everything the standby device has sent, then hands out the oldest re-tagged
  // record or else the active device's next telegram; a new active device takes over
  // afterwards. False when nothing was handed out.
  bool PopReceived(TelegramRecord& record) override;
  bool IsConnected() override;
  bool IsFirstNoConnection() override;
  void ResetFirstNoConnection(int32_t flag) override;
  bool IsOffline() override;
  void SetOfflineMode(int32_t flag) override;
  int32_t GetDebugValue1() override;
  void SetDebugValue1(int32_t value) override;
  int32_t GetDebugValue2() override;
  void SetDebugValue2(int32_t value) override;
  void SetAckMode(int32_t flag) override;
  bool GetAckMode() override;
  std::atomic<int32_t>& ByteWanted() override;
  std::atomic<uint8_t>& LastByte() override;
  bool WaitByte(uint8_t& byte, uint32_t timeoutMs) override;
  bool WaitAnyByte(uint8_t& byte, uint32_t timeoutMs, uint32_t count, const uint8_t* set) override;

  // Starts the 5000 ms keep-alive timer unless it runs; StopKeepAliveTimer stops it.
  void StartKeepAliveTimer();
  void StopKeepAliveTimer();
  bool KeepAliveTimerRunning() const;
  // The timer's work: a keep-alive to each device that does not answer and whose link has
  // nothing queued.
  void KeepAliveTimerProc();

  // The state, for the library's callers and for tests.
  uint8_t GetActive() const;
  uint8_t GetNewActive() const;
  uint8_t GetMode() const;
  bool DeviceAnswers(uint8_t device) const;
  uint8_t GetStatus1(uint8_t device) const;
  uint8_t GetStatus2(uint8_t device) const;
  size_t RetagQueueCount() const;
  CSerialDeviceLink* GetActiveLink() const;

 private:
  static uint8_t Other(uint8_t device) { return device == 1 ? 2 : 1; }
  CSerialDeviceLink* LinkOf(uint8_t device) const { return device == 1 ? Link1 : Link2; }
  int32_t& Answers(uint8_t device) { return device == 1 ? Device1Answers : Device2Answers; }
  int32_t Answers(uint8_t device) const { return device == 1 ? Device1Answers : Device2Answers; }

  // Routing by Mode; the lock is held.
  bool Route(const std::function<bool(CSerialDeviceLink&)>& send);
  void RetagReply(uint8_t device, TelegramRecord& record);
  void RetagCommand(uint8_t device, TelegramRecord& record);
  void RetagEncoder(uint8_t device, const TelegramRecord& record);
  // A telegram of the dispatcher's own: 'l' code device, then the bytes.
  void QueueOwn(uint8_t code, uint8_t device, std::initializer_list<uint8_t> bytes = {});
  void QueueStatusInfo(uint8_t device, uint8_t status1, uint8_t status2);
  // 'l' code without data, straight to the device's link.
  void SendTo(uint8_t device, uint8_t code);

  mutable std::mutex m_Lock;
  uint8_t Active = 1;
  uint8_t NewActive = 1;
  uint8_t Mode = RDZ_MODE_BOTH;
  CSerialDeviceLink* Link1;
  CSerialDeviceLink* Link2;
  CSerialDeviceLink* ActiveLink;
  // The device's link is up: set at its first 241, cleared at its 240 or 244.
  int32_t Device1Answers = 0;
  int32_t Device2Answers = 0;
  // The status bytes of each device's last keep-alive answer (device 1 first).
  uint8_t Status1[2] = {};
  uint8_t Status2[2] = {};
  std::deque<TelegramRecord> RetagQueue;
  std::unique_ptr<KeepAliveTimerHost> m_OwnTimer;
  KeepAliveTimerHost* KeepAliveTimer;
  bool m_TimerRunning = false;
};

}  // namespace vyd::devicelink
