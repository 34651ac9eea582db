#pragma once
// The download link: how the software download procedures reach the device. They do not
// use the application's command codes; they queue telegram objects (Telegram.h) on the
// active link (the redundancy dispatcher with two devices, else the serial link of device
// 1), switch its acknowledgements off and on, and take single bytes in its byte mode. The
// same object holds the three device replies the procedures wait for, which GetCommand
// leaves here: the download response (code 43, ResponseEvent), the device information
// (reply to code 28) and the encoder information byte (encoder replies 56 and 231).
//
// GetCommand runs on the application's thread and the procedures on a download worker
// thread: the device information and the encoder byte are read and written under a lock,
// and ResponseEvent passes the download response across.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "devicelink/DeviceLink.h"
#include "devicelink/Telegram.h"
#include "platform/Clock.h"
#include "platform/Event.h"

namespace vyd::platform {
class ThreadQueue;
}

namespace vyd::devicelink {

// The device information of the reply to code 28: of its ten data bytes d0 .. d9 the
// record keeps d1, d2, d5 (the hardware type), d6, d7 and bit 0 of d9.
struct DeviceInfo {
  static constexpr uint8_t kUnknownHardware = 255;
  static constexpr size_t kReplyBytes = 10;

  uint8_t Data1 = 0;
  uint8_t Data2 = 0;
  uint8_t HardwareType = kUnknownHardware;
  uint8_t Data6 = 0;
  uint8_t Data7 = 0;
  uint8_t Bit9 = 0;

  // Keeps the bytes named above of the ten reply bytes.
  void Parse(const uint8_t* reply);
  bool operator==(const DeviceInfo&) const = default;
};

inline constexpr uint8_t kInitialEncoderInfoByte = 80;

class CDownloadLink {
 public:
  using ActiveLinkSource = std::function<CDeviceLink&()>;
  // The waits go through the clock (the process clock when null).
  explicit CDownloadLink(ActiveLinkSource activeLink, platform::Clock* clock = nullptr);
  virtual ~CDownloadLink() = default;
  CDownloadLink(const CDownloadLink&) = delete;
  CDownloadLink& operator=(const CDownloadLink&) = delete;

  // Queues the telegram's bytes 0 .. L-1 on the active link with post-send delay 0,
  // whatever delay the object holds.
  virtual bool SendTelegram(const CTelegram& telegram);
  bool IsConnected();
  // Queues the console text "reset" (sub-address 0).
  bool SendReset();
  // Waits n seconds while the calling thread's window messages, timers and queued calls
  // are served. True when the time has passed; false when CancelWait ended it first or
  // the thread's loop was told to quit (the quit request stays in force for the loop
  // outside).
  bool WaitSeconds(uint32_t n);
  // Ends a WaitSeconds running on any thread (and the next one, if none runs).
  void CancelWait();
  // The clock of the waits (the procedures pause and wait for answers by it too).
  platform::Clock& GetClock() { return m_Clock; }

  // The active link's byte mode.
  void SetAckMode(int32_t flag);
  std::atomic<int32_t>& ByteWanted();
  std::atomic<uint8_t>& LastByte();
  bool WaitByte(uint8_t& byte, uint32_t timeoutMs);
  bool WaitAnyByte(uint8_t& byte, uint32_t timeoutMs, uint32_t count, const uint8_t* set);

  // Set by GetCommand when the download response (code 43) arrives.
  platform::Event ResponseEvent{platform::Event::Kind::Auto};

  DeviceInfo GetDeviceInfo() const;
  void ParseDeviceInfo(const uint8_t* reply);
  uint8_t GetEncoderInfoByte() const;
  void SetEncoderInfoByte(uint8_t value);

 private:
  ActiveLinkSource m_ActiveLink;
  platform::Clock& m_Clock;
  mutable std::mutex m_InfoLock;
  DeviceInfo m_DeviceInfo;
  uint8_t m_EncoderInfoByte = kInitialEncoderInfoByte;

  std::mutex m_WaitLock;
  std::shared_ptr<platform::ThreadQueue> m_Waiting;  // the thread in WaitSeconds
  bool m_Cancelled = false;
};

}  // namespace vyd::devicelink
