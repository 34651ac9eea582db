#pragma once
// The serial port as the download program's interface to a KORVA device (see
// ComInterface.h), on the platform's serial ports (platform/serial: "COMn" maps through
// [Ports] of Kelvra.ini to a device, any other name is a device path).
//
// Open reads the settings of the interface's section ("Port", "BaudRate", "DataBits",
// "Parity", "StopBits"), opens the port and configures it: the speed, data bits, parity
// and stop bits, no flow control of any kind, RTS off, and the time-outs of the line.
// The two threads are made with the port and start blocked on a gate: the caller opens
// it with SuspendThreads(false).
//
// The receive thread waits for input, hands raw-mode bytes to the byte queue, and
// otherwise lets the telegram reader read telegrams, which go to the receive queue. The
// send thread sleeps until a telegram is queued and sends the queued telegrams one after
// the other with their attempts (the queue holds at most kSendQueueBound telegrams: Send
// refuses more with false, and once it has refused one it takes telegrams again only
// when the queue has drained to kSendQueueResumeLevel); the first telegram that cannot be delivered after
// opening reports the link down, later ones only when the link was up, and the first
// one delivered after a link-down report reports it up again.
//
// Close stops both threads (each within a bound), drops DTR, throws away what waits and
// closes the port. It must not be called from either thread.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "download/ComInterface.h"
#include "download/DeviceDialogs.h"
#include "download/TelegramReader.h"
#include "platform/Thread.h"
#include "platform/serial/SerialPort.h"

namespace vyd::download {

// The settings of an interface as the profile holds them.
inline constexpr const char* kDefaultPort = "COM1";
inline constexpr int kDefaultBaudRate = 19200;
inline constexpr int kDefaultDataBits = 8;
inline constexpr int kDefaultParity = 'N';
inline constexpr const char* kDefaultStopBits = "1";

// The most telegrams the send queue holds. The device takes one telegram at a time (a
// silent device up to three acknowledgement waits each), so a full queue means the
// device has stopped taking them: Send refuses further telegrams, and the refusal is
// logged once each time the queue fills.
inline constexpr size_t kSendQueueBound = 128;
// After a refusal, Send takes telegrams again only when the queue holds no more than
// this. A silent device still gives up one telegram per three acknowledgement waits; without
// the gap every one it gives up would let one request in and the queue would fill
// again at once, and the operator would be told each time.
inline constexpr size_t kSendQueueResumeLevel = kSendQueueBound / 2;

// How long Close waits for each thread to end.
inline constexpr uint32_t kCloseThreadWaitMs = 3000;

// The time-outs of the line, as the port's time-out record has them.
struct CommTimeouts {
  uint32_t readIntervalTimeout = 0xFFFFFFFFu;
  uint32_t readTotalTimeoutMultiplier = 0;
  uint32_t readTotalTimeoutConstant = 1000;
  uint32_t writeTotalTimeoutMultiplier = 1;  // 19200 / baud rate (integer division)
  uint32_t writeTotalTimeoutConstant = 10;
};
CommTimeouts TimeoutsForBaud(uint32_t baud);

// The parity character of the "Parity" value: 'N', 'E', 'O' (or 'M', 'S'); any other
// value, such as the 0 of a settings record that was never given one, counts as 'N', as
// it does in the settings dialog.
char ParityOfSetting(int value);

// The line settings as one text, "baud=%d parity=%c data=%d stop=%s".
std::string FormatModeText(uint32_t baud, char parity, int dataBits, std::string_view stopBits);

class CSerialInterface : public CComInterface {
  DECLARE_RUNTIME_CLASS(CSerialInterface)
 public:
  explicit CSerialInterface(platform::Clock* clock = nullptr);
  ~CSerialInterface() override;

  bool Open(std::string_view interfaceName) override;
  void Close() override;
  bool Send(const CTelegramData& telegram) override;
  bool Write(const uint8_t* bytes, size_t count) override;
  size_t Read(uint8_t* buffer, size_t count) override;
  int SuspendThreads(bool suspend) override;
  bool WaitForByte(uint8_t& out, uint32_t timeoutMs, size_t count, const uint8_t* set) override;
  bool ReadByte(uint8_t& out, uint32_t timeoutMs) override;
  bool EditSettings(bool reopen) override;
  bool SerializeSettings(CArchive& ar) override;
  InputWait WaitForInput(uint32_t ms) override;

  // Opens the port by its name and makes the threads (blocked on their gate). The names
  // "<keine>" and "<none>" and an empty name are refused without touching a port.
  virtual bool OpenPort(std::string_view portName);
  // Also used by the interface-board download to switch the line and back. False when
  // the port takes no such settings (the line then keeps what it had).
  bool Configure(uint32_t baud, int dataBits, char parity, std::string_view stopBits);

  bool IsPortOpen() const { return port_.IsOpen(); }
  const std::string& PortName() const { return portName_; }
  const CommTimeouts& Timeouts() const { return timeouts_; }
  // Whether the threads are there (made by OpenPort, ended by Close).
  bool ThreadsRunning() const { return receiveThread_.Running() || sendThread_.Running(); }

 protected:
  size_t SendQueueCount() const override;
  void ClearSendQueue() override;
  void WakeReader() override { port_.Wake(); }

 private:
  enum Thread { kReceive = 0, kSend = 1 };
  void ReceiveThreadProc();
  void SendThreadProc();
  // Waits while the thread is suspended; false when the interface stops meanwhile.
  bool PassGate(Thread which);
  // The settings of the section, the defaults where they are missing.
  PortSettingsValues ReadSettingsForDialog() const;

  platform::SerialPort port_;
  std::string portName_;
  CommTimeouts timeouts_;

  mutable std::mutex sendLock_;
  CTelegramList sendQueue_;
  size_t refusedSends_ = 0;  // since the queue last filled; under sendLock_
  platform::Event sendEvent_{platform::Event::Kind::Auto};

  std::mutex gateLock_;
  std::condition_variable gateChanged_;
  int suspendCount_[2] = {0, 0};

  CTelegramReader reader_;  // the receive thread's
  platform::WorkerThread receiveThread_;
  platform::WorkerThread sendThread_;
};

}  // namespace vyd::download
