#pragma once
// The interface between the device object and one KORVA device: what every kind of link
// offers (CComInterface), with the serial port as its one kind (SerialInterface.h).
//
// Received telegrams wait in the receive queue; each one put there is announced to the
// target window by a posted WM_COMMAND with the notification id (40001 in this program),
// and the user-interface thread takes them with PopReceived. Telegrams to send are copied
// into the send queue and go out one at a time from the send thread, each waiting for the
// device's acknowledgement (unless the wait-for-acknowledgement switch is off); the send
// thread reports a lost and a restored link as type 0x80 telegrams in the receive queue.
//
// For the boot loader of a software download the interface also reads single bytes
// (raw mode): while raw mode is on, every byte that arrives is queued in order and taken
// by WaitForByte and ReadByte, so that no byte is lost between two reads.
//
// The settings of the interface live in the program's profile ("Download"), in the
// section "Interfaces\" followed by the interface name.
//
// State that the threads share (the running, pause and raw-mode flags, the link state,
// the acknowledgement result) is atomic; the queues have a lock each.
//
// Both queues that the device fills are bounded. The receive queue holds at most
// kReceiveQueueLimit telegrams that the user-interface thread has not taken: a telegram
// that comes while it is full is dropped whole, without a notification, and what waits
// stays. The raw-byte queue holds at most kRawByteLimit bytes: a byte that comes while it
// is full is dropped. Either bound's spell is logged twice, when the first is dropped and
// with the number dropped once the queue takes again (platform/QueueBoundLog.h).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "download/Object.h"
#include "download/Telegram.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/QueueBoundLog.h"
#include "platform/winmsg/Window.h"

namespace vyd::download {

class CDeviceDialogs;

// The bounds of the queues the device fills: some 20 s of a device that sends short
// telegrams at 38400 baud without a pause, below the bound of a window thread's posted
// messages (10000) so that every telegram taken has had its notification; and far more
// raw bytes than a boot loader answers between two reads.
inline constexpr size_t kReceiveQueueLimit = 8192;
inline constexpr size_t kRawByteLimit = 65536;

// The program's profile and the section prefix of the interfaces' settings.
inline constexpr const char* kProfileName = "Download";
inline constexpr const char* kSettingsSectionPrefix = "Interfaces\\";

// How a wait for input on the line ended.
enum class InputWait {
  Readable,  // bytes wait
  TimedOut,
  Woken,  // another thread woke the reader (the interface is closing or changes mode)
  Gone,   // the line cannot deliver anything (hung up, failed, not open)
};

// A first-in first-out list of telegrams; the list owns them. Not locked itself.
class CTelegramList {
 public:
  void Append(std::unique_ptr<CTelegramData> t) { list_.push_back(std::move(t)); }
  std::unique_ptr<CTelegramData> TakeFirst();
  size_t Count() const { return list_.size(); }
  bool Empty() const { return list_.empty(); }
  void Clear() { list_.clear(); }

 private:
  std::deque<std::unique_ptr<CTelegramData>> list_;
};

class CComInterface : public CObject {
  DECLARE_RUNTIME_CLASS(CComInterface)
 public:
  // The clock of every wait and pause of the interface (the process clock when null).
  explicit CComInterface(platform::Clock* clock = nullptr);
  ~CComInterface() override;
  CComInterface(const CComInterface&) = delete;
  CComInterface& operator=(const CComInterface&) = delete;

  // ---- the operations of every interface, in the order of its table
  // Reads the settings of the interface's section and opens and configures the line.
  virtual bool Open(std::string_view interfaceName) = 0;
  virtual void Close() = 0;
  // Why the last Open failed, for the operator ("COM1 (/dev/ttyS99): No such file or
  // directory"); empty after an Open that succeeded.
  const std::string& OpenProblem() const { return openProblem_; }
  // Queues a copy of the telegram and wakes the send thread.
  virtual bool Send(const CTelegramData& telegram) = 0;
  virtual bool Write(const uint8_t* bytes, size_t count) = 0;
  // Up to count of the bytes waiting now; 0 when none.
  virtual size_t Read(uint8_t* buffer, size_t count) = 0;
  // Suspends (true) or resumes (false) both threads; the larger of the two threads'
  // suspend counts after the call, so 0 once both run.
  virtual int SuspendThreads(bool suspend) = 0;
  // Raw mode: waits until one of the count bytes of the set arrives, writes it back and
  // gives it; bytes outside the set are passed over. Raw mode ends with the call.
  virtual bool WaitForByte(uint8_t& out, uint32_t timeoutMs, size_t count, const uint8_t* set) = 0;
  // Raw mode: the next byte, waiting up to the time-out. Raw mode stays on.
  virtual bool ReadByte(uint8_t& out, uint32_t timeoutMs) = 0;
  // The settings dialog; with reopen, the line is opened again with the new settings.
  virtual bool EditSettings(bool reopen) = 0;
  // The settings through a CV24Parameter record; false on an archive error.
  virtual bool SerializeSettings(CArchive& ar) = 0;
  // 1 when the link is up, 0 when not.
  virtual int GetLinkState() const { return linkState_.load(); }
  // For the telegram reader: waits up to ms for input on the line.
  virtual InputWait WaitForInput(uint32_t ms) {
    (void)ms;
    return InputWait::Gone;
  }

  // ---- shared by every interface
  void SetTarget(const platform::WindowHandle& window, uint32_t notifyId);
  // Appends to the receive queue, posts the notification to the target window (when one
  // is set) and sets the receive event. A full queue (kReceiveQueueLimit) takes nothing:
  // the telegram is dropped, and no notification posted.
  void PushReceived(std::unique_ptr<CTelegramData> telegram);
  // What each queue has dropped at its bound over the interface's life.
  uint64_t ReceiveQueueRefusals() const;
  uint64_t RawBytesRefused() const;
  // The oldest received telegram; false when the queue is empty.
  bool PopReceived(std::unique_ptr<CTelegramData>& out);
  // Deletes every telegram of both queues.
  void FlushQueues();
  size_t GetSendQueueCount() const;
  size_t GetReceiveQueueCount() const;
  platform::Event& ReceiveEvent() { return receiveEvent_; }
  // While on, the receive thread reads no telegrams (raw mode still reads bytes).
  void PauseReceive(bool on);
  bool IsReceivePaused() const { return receivePause_.load(); }

  const std::string& InterfaceName() const { return name_; }
  void SetInterfaceName(std::string_view name) { name_ = std::string(name); }
  // The values of the interface's section of the program's profile.
  int GetSettingInt(std::string_view value, int def) const;
  std::string GetSettingString(std::string_view value, std::string_view def) const;
  bool WriteSettingInt(std::string_view value, int v);
  bool WriteSettingString(std::string_view value, std::string_view v);
  std::string SettingsSection() const { return kSettingsSectionPrefix + name_; }

  // The dialogs the interface shows (the settings dialog); none: EditSettings ends with false.
  void SetDialogs(CDeviceDialogs* dialogs) { dialogs_ = dialogs; }
  CDeviceDialogs* Dialogs() const { return dialogs_; }

  // ---- for the telegram layer
  bool IsRunning() const { return running_.load(); }
  bool WaitsForAck() const { return waitForAck_.load(); }
  // The download procedures switch the acknowledgement wait off while the boot loader talks.
  void SetWaitForAck(bool on) { waitForAck_.store(on); }
  uint32_t AckTimeoutMs() const { return ackTimeoutMs_; }
  void ResetAck();
  // The reader hands over an acknowledgement.
  void TakeAck(uint8_t code);
  // Waits for an acknowledgement; false on time-out or when the interface closes.
  bool WaitForAck(uint32_t ms);
  uint8_t AckCode() const { return ackCode_.load(); }
  void ClearAckCode() { ackCode_.store(0); }
  // The post-send delay: a pause that Close ends early.
  void PostSendSleep(uint32_t ms);
  platform::Clock& GetClock() { return clock_; }
  // A line of the program's trace for a telegram sent (">") or received ("<").
  void Trace(const char* direction, const CTelegramData& t) const;

  // ---- raw mode
  bool IsRawMode() const { return rawMode_.load(); }
  // Ends raw mode (the boot loader was cancelled): drops the queued bytes and ends a
  // waiting WaitForByte or ReadByte.
  void CancelRawMode();
  // Ends raw mode at the end of a boot loader procedure: the bytes still queued are
  // dropped and the receive thread reads telegrams again. ReadByte leaves raw mode on so
  // that no answer byte is lost between two reads; whoever read bytes ends it.
  void EndRawMode();
  size_t RawBytesQueued() const;

 protected:
  // The receive thread's raw byte; dropped while kRawByteLimit bytes wait.
  void PushRawByte(uint8_t b);
  // Takes the oldest raw byte; false when none is queued.
  bool TakeRawByte(uint8_t& out);
  void ClearRawBytes();
  void EnterRawMode() {
    rawMode_.store(true);
    WakeReader();
  }
  void LeaveRawMode() { rawMode_.store(false); }
  // Wakes the receive thread so that it sees a changed mode (raw, pause) at once.
  virtual void WakeReader() {}
  // Waits for a raw byte up to ms; false on time-out or cancel.
  bool WaitRawByte(uint8_t& out, uint32_t ms);

  virtual size_t SendQueueCount() const = 0;
  virtual void ClearSendQueue() = 0;

  void SetRunning(bool on) { running_.store(on); }
  void SetLinkState(int state) { linkState_.store(state); }
  // Ends the waits of the send thread (Close).
  platform::Event& StopEvent() { return stopEvent_; }

  platform::Clock& clock_;
  std::string name_;
  CDeviceDialogs* dialogs_ = nullptr;
  std::string openProblem_;

 private:
  mutable std::mutex targetLock_;
  platform::WindowHandle target_;
  uint32_t notifyId_ = 0;

  mutable std::mutex receiveLock_;
  CTelegramList receiveQueue_;
  platform::QueueBoundLog receiveRefusals_{"the download interface's receive queue"};  // under receiveLock_
  platform::Event receiveEvent_{platform::Event::Kind::Auto};

  std::atomic<bool> running_{false};
  std::atomic<bool> receivePause_{false};
  std::atomic<bool> waitForAck_{true};
  std::atomic<int> linkState_{0};
  const uint32_t ackTimeoutMs_ = kAckTimeoutMs;
  std::atomic<uint8_t> ackCode_{0};
  platform::Event ackEvent_{platform::Event::Kind::Manual};
  platform::Event stopEvent_{platform::Event::Kind::Manual};

  std::atomic<bool> rawMode_{false};
  mutable std::mutex rawLock_;
  std::deque<uint8_t> rawBytes_;
  platform::QueueBoundLog rawRefusals_{"the download interface's raw-byte queue"};  // under rawLock_
  uint64_t rawCancels_ = 0;  // under rawLock_
  platform::Event rawEvent_{platform::Event::Kind::Auto};

 protected:
  // One raw-mode reader at a time.
  std::mutex rawReaderLock_;
};

}  // namespace vyd::download
