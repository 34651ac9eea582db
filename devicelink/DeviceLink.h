#pragma once
// The device link: what the library's call interface and its download procedures talk to.
// A CDeviceLink carries telegrams (TelegramFrame.h) to and from KORVA devices: the serial
// link drives one device on one port (SerialDeviceLink.h); the redundancy dispatcher sits
// over two serial links and answers the same operations for a redundant pair.
//
// What the library holds once for both links lives here too: the download flag, which
// stops notifications and the application's commands while a software download boots
// and programs a device, and the two queue locks (one around every out-queue, one around
// every in-queue; no code holds both at once).
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>

#include "devicelink/TelegramFrame.h"
#include "platform/Event.h"
#include "platform/winmsg/Window.h"

namespace vyd::devicelink {

// 1 while a software download boots and programs a device; 0 otherwise.
extern std::atomic<int32_t> DownloadActive;
// The out-queue lock and the in-queue lock of the library.
std::mutex& OutQueueLock();
std::mutex& InQueueLock();

// Status telegrams that a link puts into its own receive queue (type TGT_COMMAND, length
// 12, byte 6 the code).
inline constexpr uint8_t SM_CONNECTION_LOST = 240;      // three acknowledgement waits in a row ran out
inline constexpr uint8_t SM_CONNECTION_OK = 241;        // a telegram got through while the link was not connected
inline constexpr uint8_t SM_TG_NOT_ACKNOWLEDGED = 242;  // [attempt][type][byte 6][device]
inline constexpr uint8_t SM_NO_CONNECTION = 244;        // the first telegram after opening did not get through
inline constexpr uint8_t kStatusTelegramLength = 12;

// One telegram of a command that goes out as several: its bytes (the length byte names
// how many) and its post-send delay in ms.
struct TelegramToQueue {
  std::span<const uint8_t> telegram;
  uint32_t postSendDelay = 0;
};

// How many bytes byte mode keeps that nobody has taken yet; the oldest go first.
inline constexpr size_t kByteQueueSize = 1024;

class CDeviceLink {
 public:
  CDeviceLink() = default;
  virtual ~CDeviceLink() = default;
  CDeviceLink(const CDeviceLink&) = delete;
  CDeviceLink& operator=(const CDeviceLink&) = delete;

  virtual const char* RuntimeClassName() const { return "CDeviceLink"; }

  // The operations of every link, in this order.
  virtual void SetNotifyCommandId(uint32_t id) = 0;
  virtual void SetMessageTarget(const platform::WindowHandle& window) = 0;
  // Opens the port (a serial link uses only the first name). On failure the name of each
  // port that did not open is emptied, so the caller sees which one failed.
  virtual bool Open(std::string& portName, std::string& secondPortName) = 0;
  virtual void Close() = 0;
  virtual bool Configure(uint32_t baud, char parity) = 0;
  // Queues a telegram (its first L + 5 bytes at most) with its post-send delay in ms.
  // False, with nothing queued, when the buffer holds less than the length byte names or
  // the length is outside 6..255.
  virtual bool QueueTelegram(std::span<const uint8_t> telegram, uint32_t postSendDelay) = 0;
  // Queues the telegrams of one command in their order, all of them or none: false, with
  // nothing queued, when one of them is no telegram or the out queue has no room for all.
  virtual bool QueueTelegrams(std::span<const TelegramToQueue> telegrams) = 0;
  // [n][type][n-1 data bytes]: queues [7, 0, 3, 0, n+5, type, data].
  virtual bool SendRawTelegram(std::span<const uint8_t> buffer, uint32_t postSendDelay) = 0;
  // [n][code][n-1 parameters]: queues [7, 0, 3, 0, n+6, 'l', code, parameters].
  virtual bool SendCommandTelegram(std::span<const uint8_t> buffer, uint32_t postSendDelay) = 0;
  // [n][sub-command][n-1 parameters]: queues [7, 0, 3, 0, n+7, 0xA4, board, sub-command, parameters].
  virtual bool SendEncoderTelegram(uint8_t boardAddress, std::span<const uint8_t> buffer,
                                   uint32_t postSendDelay) = 0;
  // The redundancy mode of a pair; nothing for one device.
  virtual void SetMode(uint8_t) {}
  // Moves the oldest received telegram to the caller; false when none waits.
  virtual bool PopReceived(TelegramRecord& record) = 0;
  virtual bool IsConnected() { return false; }
  virtual bool IsFirstNoConnection() = 0;
  // Sets the flag; a non-zero flag also clears the connected state, so that the next
  // telegram reports whether it got through.
  virtual void ResetFirstNoConnection(int32_t flag) = 0;
  virtual bool IsOffline() = 0;
  virtual void SetOfflineMode(int32_t flag) = 0;
  virtual int32_t GetDebugValue1() = 0;
  virtual void SetDebugValue1(int32_t value) = 0;
  virtual int32_t GetDebugValue2() = 0;
  virtual void SetDebugValue2(int32_t value) = 0;
  // Whether the send thread waits for the device's acknowledgements.
  virtual void SetAckMode(int32_t flag) = 0;
  virtual bool GetAckMode() = 0;

  // Byte mode, for the download procedures: while ByteWanted is set, the receive thread
  // parses no telegrams and queues every byte in order; ByteEvent is set for each.
  virtual platform::Event& ByteEvent() { return m_ByteEvent; }
  virtual std::atomic<int32_t>& ByteWanted() { return m_ByteWanted; }
  // The byte that WaitByte or WaitAnyByte handed out last.
  virtual std::atomic<uint8_t>& LastByte() { return m_LastByte; }
  // Sets ByteWanted and takes the oldest byte, waiting up to the time-out for one; true
  // when one came. ByteWanted stays set.
  virtual bool WaitByte(uint8_t& byte, uint32_t timeoutMs) = 0;
  // Sets ByteWanted and takes bytes until one of the count bytes of the set comes; that
  // byte is written back to the device at once and handed out. False when the time runs
  // out or ByteWanted is cleared meanwhile. ByteWanted is 0 afterwards.
  virtual bool WaitAnyByte(uint8_t& byte, uint32_t timeoutMs, uint32_t count, const uint8_t* set) = 0;

 protected:
  // The byte queue of byte mode: the receive thread puts, the waits take.
  void PutByte(uint8_t byte);
  bool TakeByte(uint8_t& byte);
  void ClearBytes();
  // Sets ByteWanted; a byte phase that starts (the flag was clear) starts with no bytes
  // left over from an earlier one.
  void WantBytes();

  platform::Event m_ByteEvent{platform::Event::Kind::Auto};
  std::atomic<int32_t> m_ByteWanted{0};
  std::atomic<uint8_t> m_LastByte{0};

 private:
  std::mutex m_ByteLock;
  std::deque<uint8_t> m_Bytes;
};

}  // namespace vyd::devicelink
