#pragma once
// The serial link: one KORVA device on one serial port (platform/serial).
//
// Open opens the port and starts two threads. The send thread ("SendTgThread") sleeps
// until a telegram is queued, then sends the queued telegrams one after the other: each
// is written as a frame and the thread waits up to 1501 ms for the device's
// acknowledgement, at most three attempts per telegram. It watches the connection and
// puts status telegrams of its own into the receive queue: 242 for every attempt that was
// not acknowledged (no answer in time, or a CRC error at the device), 240 when a
// connected link has seen three acknowledgement waits in a row run out, 241 when a
// telegram got through while the link was not connected, and once after opening 244 when
// the first telegram did not get through. The receive thread ("ReceiveTgThread") reads
// what comes in blocks of at most 512 bytes and parses telegrams out of it (acknowledgements
// go to the send thread), or, in byte mode, queues single bytes for the download
// procedures. Every telegram put into the receive queue is announced to the application's
// window with a posted WM_COMMAND (the notification id), except while a software download
// runs; the window drains the queue.
//
// The protocol has no sequence numbers: an acknowledgement that is lost makes the device
// see a telegram twice, and one that comes late is not taken for the next attempt or the
// next telegram (each attempt starts with the acknowledgement cleared).
//
// All waits and pauses go through the link's clock, so a test decides when a wait runs
// out. Close ends both threads within its bounds, also from a pause after a telegram.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "devicelink/DeviceLink.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/QueueBoundLog.h"
#include "platform/Thread.h"
#include "platform/serial/SerialPort.h"

namespace vyd::devicelink {

inline constexpr uint32_t kAckWaitMs = 1501;
inline constexpr int kSendAttempts = 3;
inline constexpr int kBrokenAfterTimeouts = 3;
inline constexpr int kMaxTimeoutCount = 20;
inline constexpr uint32_t kReadBlockSize = 512;
inline constexpr uint32_t kCloseFirstPauseMs = 500;
inline constexpr uint32_t kCloseThreadWaitMs = 2500;
inline constexpr uint32_t kCloseLastPauseMs = 1000;
inline constexpr const char* kSendLogName = "SMSendLog.txt";
inline constexpr const char* kDefaultPortName = "COM1:";
// The bounds of the two queues. The out queue refuses a telegram (QueueTelegram gives
// false) when it holds kOutQueueLimit, and the telegrams of one command together when it
// has no room for all of them (QueueTelegrams), minutes of a line's work with the acknowledgement
// waits; the in queue drops what arrives while it holds kInQueueLimit that the
// application has not taken, some 20 s of a device sending short telegrams at 38400 baud
// without a pause (a record takes 259 bytes: about 2 MB). It stays below the bound of a
// window thread's posted messages (10000), so that every record taken still gets its
// notification. Each keeps what it holds, and a full spell is logged
// (platform/QueueBoundLog.h).
inline constexpr size_t kOutQueueLimit = 4096;
inline constexpr size_t kInQueueLimit = 8192;

// The name a port opens under: trimmed; "COMn" (any case) becomes "COM%d" below 10 and
// "\\.\COM%d" from 10 on; any other name stays as it is (a device path).
std::string NormalisePortName(std::string_view name);

class CSerialDeviceLink : public CDeviceLink, private FrameWriter, private ParserLink {
 public:
  // The clock of every wait and pause (the process clock when null).
  explicit CSerialDeviceLink(platform::Clock* clock = nullptr);
  ~CSerialDeviceLink() override;

  const char* RuntimeClassName() const override { return "CSerialDeviceLink"; }

  void SetNotifyCommandId(uint32_t id) override;
  void SetMessageTarget(const platform::WindowHandle& window) override;
  bool Open(std::string& portName, std::string& secondPortName) override;
  bool Open(std::string& portName) {
    std::string unused;
    return Open(portName, unused);
  }
  void Close() override;
  bool Configure(uint32_t baud, char parity) override;
  bool QueueTelegram(std::span<const uint8_t> telegram, uint32_t postSendDelay) override;
  bool QueueTelegrams(std::span<const TelegramToQueue> telegrams) override;
  bool SendRawTelegram(std::span<const uint8_t> buffer, uint32_t postSendDelay) override;
  bool SendCommandTelegram(std::span<const uint8_t> buffer, uint32_t postSendDelay) override;
  bool SendEncoderTelegram(uint8_t boardAddress, std::span<const uint8_t> buffer, uint32_t postSendDelay) override;
  bool PopReceived(TelegramRecord& record) override;
  bool IsConnected() override { return Connected.load() != 0; }
  bool IsFirstNoConnection() override { return FirstNoConnection.load() != 0; }
  void ResetFirstNoConnection(int32_t flag) override;
  bool IsOffline() override { return Offline.load() != 0; }
  void SetOfflineMode(int32_t flag) override { Offline.store(flag); }
  int32_t GetDebugValue1() override { return DebugValue1.load(); }
  void SetDebugValue1(int32_t value) override { DebugValue1.store(value); }
  int32_t GetDebugValue2() override { return DebugValue2.load(); }
  void SetDebugValue2(int32_t value) override { DebugValue2.store(value); }
  void SetAckMode(int32_t flag) override { AckMode.store(flag); }
  bool GetAckMode() override { return AckMode.load() != 0; }
  bool WaitByte(uint8_t& byte, uint32_t timeoutMs) override;
  bool WaitAnyByte(uint8_t& byte, uint32_t timeoutMs, uint32_t count, const uint8_t* set) override;

  // Appends a record to the receive queue and notifies the application's window (one
  // posted message per record), unless a download runs or no window is set. A full queue
  // (kInQueueLimit) takes nothing: the record is dropped and no message posted.
  void PushReceived(const TelegramRecord& record);
  // One notification to the application's window, as PushReceived posts it (for a record
  // the dispatcher keeps in its own queue).
  void Notify();
  // The port write: the whole buffer; a write that fails pushes "\n<write CE -%u>\n".
  bool PortWrite(const uint8_t* data, uint32_t size) override;
  // The port read of at most max of the bytes waiting: their number; a read that fails
  // pushes "\n<read CE -%u>\n" and gives -1 (no bytes).
  int PortRead(uint8_t* buffer, uint32_t max);

  // For the dispatcher and for tests.
  size_t OutQueueCount() const;
  size_t InQueueCount() const;
  // What each queue has refused over the link's life.
  uint64_t OutQueueRefusals() const;
  uint64_t InQueueRefusals() const;
  // What waits to be sent, oldest first.
  std::vector<TelegramRecord> QueuedTelegrams() const;
  std::string GetPortName() const;
  uint32_t GetNotifyCommandId() const { return NotifyCommandId.load(); }
  platform::WindowHandle GetMessageTarget() const;
  uint8_t GetAckCode() const { return AckCode.load(); }
  bool IsPortOpen() const;
  bool SendLogOpen() const { return SendLog != nullptr; }
  bool ThreadsRunning() const { return m_SendThread.Running() || m_ReceiveThread.Running(); }
  // How often a queued telegram has woken the send thread.
  uint32_t WakeCount() const { return m_WakeCount.load(); }

 private:
  // ParserLink
  uint32_t TickCount() override { return m_Clock.TickCount(); }
  void ReceiveAck(uint8_t code) override;

  void SendThreadProc();
  void ReceiveThreadProc();
  // Sends one record: at most three attempts; updates the time-out count and the broken
  // state of the send thread. False when Close stopped it.
  bool SendRecord(const TelegramRecord& record, int& timeouts, bool& broken);
  void PushStatus(uint8_t code, const uint8_t* extra = nullptr, size_t extraSize = 0);
  void PushText(const std::string& text);

  platform::Clock& m_Clock;

  std::atomic<int32_t> Connected{0};
  std::atomic<uint32_t> NotifyCommandId{0};
  mutable std::mutex m_TargetLock;
  platform::WindowHandle MessageTarget;
  std::atomic<int32_t> FirstNoConnection{1};
  std::atomic<int32_t> AckMode{1};
  std::atomic<int32_t> Offline{0};
  std::atomic<int32_t> DebugValue1{0};
  std::atomic<int32_t> DebugValue2{0};
  std::atomic<int32_t> Running{1};
  std::atomic<uint8_t> AckCode{0};
  mutable std::mutex m_PortNameLock;
  std::string PortName{kDefaultPortName};
  platform::SerialPort PortHandle;

  platform::Event WakeEvent{platform::Event::Kind::Auto};
  platform::Event SendEndedEvent{platform::Event::Kind::Auto};
  platform::Event ReceiveEndedEvent{platform::Event::Kind::Auto};
  platform::Event AckEvent{platform::Event::Kind::Auto};
  // Set by Close: ends the send thread's waits and pauses at once.
  platform::Event m_StopEvent{platform::Event::Kind::Manual};

  platform::WorkerThread m_SendThread;
  platform::WorkerThread m_ReceiveThread;

  std::deque<TelegramRecord> OutQueue;  // under OutQueueLock(), at most kOutQueueLimit
  std::deque<TelegramRecord> InQueue;   // under InQueueLock(), at most kInQueueLimit
  platform::QueueBoundLog m_OutRefusals{"the device link's out queue"};  // under OutQueueLock()
  platform::QueueBoundLog m_InRefusals{"the device link's in queue"};    // under InQueueLock()
  std::FILE* SendLog = nullptr;

  TelegramReader m_Reader;  // the receive thread's
  std::atomic<uint32_t> m_WakeCount{0};
};

}  // namespace vyd::devicelink
