/*
 * Runs a telegram line over a serial port with one thread for receiving and one for sending.
 * Callers put copies of telegrams into a bounded queue that the send thread drains, while the
 * receive thread turns input into telegrams or, in raw mode, into single bytes for WaitForByte and
 * ReadByte. Both threads pass a counted gate before each step, which is how they are suspended and
 * how they learn that the line is closing. Opening leaves the gate shut, so SuspendThreads(false)
 * must follow before anything moves. The settings live in the profile and can be edited in a
 * dialog or exchanged with an archive.
 */
#include "download/SerialInterface.h"

#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "common/Format.h"
#include "download/DeviceDialogs.h"
#include "download/V24Parameter.h"
#include "platform/Log.h"

namespace vyd::download {

IMPLEMENT_RUNTIME_CLASS(CSerialInterface, 1)

using platform::LogLevel;

// 9600 baud gives 2, 19200 gives 1, and anything faster gives 0. A rate of 0 also gives 0 instead
// of dividing by zero; the other time-outs keep their defaults.
CommTimeouts TimeoutsForBaud(uint32_t baud) {
  CommTimeouts t;
  t.writeTotalTimeoutMultiplier = baud ? 19200u / baud : 0;
  return t;
}

// The stop bits are copied into a string because %s needs a terminating NUL, which a string_view
// does not promise.
std::string FormatModeText(uint32_t baud, char parity, int dataBits, std::string_view stopBits) {
  return Format("baud=%d parity=%c data=%d stop=%s", static_cast<int>(baud), parity, dataBits,
                std::string(stopBits).c_str());
}

char ParityOfSetting(int value) {
  switch (value) {
    case 'E':
    case 'O':
    case 'M':
    case 'S':
    case 'N':
      return static_cast<char>(value);
    case 'e':
    case 'o':
    case 'm':
    case 's':
    case 'n':
      // Lower-case letters are raised by their distance from 'a': 'e' is 101, and 101 - 97 + 65 is
      // 69, 'E'.
      return static_cast<char>(value - 'a' + 'A');
    default:
      return 'N';
  }
}

CSerialInterface::CSerialInterface(platform::Clock* clock) : CComInterface(clock) {}

CSerialInterface::~CSerialInterface() {
  // The threads use members of this object, so they are stopped before those members are
  // destroyed.
  Close();
}

bool CSerialInterface::Open(std::string_view interfaceName) {
  // The name comes first, because the settings read below are those of the section it selects.
  SetInterfaceName(interfaceName);
  const std::string port = GetSettingString("Port", kDefaultPort);
  const int baud = GetSettingInt("BaudRate", kDefaultBaudRate);
  const int dataBits = GetSettingInt("DataBits", kDefaultDataBits);
  const char parity = ParityOfSetting(GetSettingInt("Parity", kDefaultParity));
  const std::string stopBits = GetSettingString("StopBits", kDefaultStopBits);
  if (!OpenPort(port)) return false;
  // A negative rate becomes 0 rather than a huge unsigned number. Success depends on the port
  // alone: settings it refuses are logged by Configure, and Open still returns true.
  Configure(static_cast<uint32_t>(std::max(0, baud)), dataBits, parity, stopBits);
  return true;
}

bool CSerialInterface::OpenPort(std::string_view portName) {
  if (portName.empty() || portName == "<keine>" || portName == "<none>") {
    openProblem_ = "no port is chosen";
    return false;
  }
  // Ends the threads of the previous line before the port is opened anew.
  if (port_.IsOpen()) Close();
  int error = 0;
  if (!port_.Open(portName, &error)) {
    openProblem_ = std::string(portName) + " (" + platform::SerialDevicePath(portName) + "): " + std::strerror(error);
    platform::LogF(LogLevel::Warning, "%s: the port %s cannot be opened", name_.c_str(), openProblem_.c_str());
    return false;
  }
  openProblem_.clear();
  portName_ = std::string(portName);
  ResetAck();
  ClearRawBytes();
  LeaveRawMode();
  StopEvent().Reset();
  sendEvent_.Reset();
  // Must be set before the threads start, since PassGate tells a thread to end when the interface
  // is not running.
  SetRunning(true);
  {
    std::lock_guard<std::mutex> g(gateLock_);
    // One suspension each, so both threads stop at their first gate until SuspendThreads(false)
    // takes it back.
    suspendCount_[kReceive] = 1;
    suspendCount_[kSend] = 1;
  }
  // A thread that is still running is kept, not started a second time.
  if (!receiveThread_.Running()) receiveThread_.Start("DlReceiveTg", [this] { ReceiveThreadProc(); });
  if (!sendThread_.Running()) sendThread_.Start("DlSendTg", [this] { SendThreadProc(); });
  return true;
}

bool CSerialInterface::Configure(uint32_t baud, int dataBits, char parity, std::string_view stopBits) {
  const std::string mode = FormatModeText(baud, parity, dataBits, stopBits);
  const bool dataOk = dataBits >= 5 && dataBits <= 8;
  const bool stopOk = stopBits == "1" || stopBits == "1.5" || stopBits == "2";
  // Preset for the case that the data or stop bits are refused here, before the port itself is
  // asked and can report an error.
  int error = EINVAL;
  if (!port_.IsOpen() || !dataOk || !stopOk || !port_.Configure(baud, parity, &error)) {
    platform::LogF(LogLevel::Warning, "%s: the port %s takes no line settings \"%s\": %s", name_.c_str(),
                   portName_.c_str(), mode.c_str(), std::strerror(port_.IsOpen() ? error : EBADF));
    return false;
  }
  // Data bits and stop bits over what the port's own configuration made (8 and 1); a
  // terminal knows no one and a half stop bits and takes two. Flow control stays off.
  termios t{};
  if (::tcgetattr(port_.Fd(), &t) == 0) {
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // The range check above keeps the index between 0 and 3; 7 data bits give index 2, CS7.
    t.c_cflag = (t.c_cflag & ~CSIZE) | kSizes[dataBits - 5];
    if (stopBits == "1")
      t.c_cflag &= ~CSTOPB;
    else
      t.c_cflag |= CSTOPB;
    // a pseudo-terminal keeps 8 bits whatever is asked; that is no failure of the line
    ::tcsetattr(port_.Fd(), TCSANOW, &t);
  }
  timeouts_ = TimeoutsForBaud(baud);
  // Bytes that came in under the previous settings are dropped.
  port_.Discard();
  return true;
}

// Does nothing on a closed port, so the destructor may call it again. The order matters: the
// running state falls before the threads are woken, or they would go back to sleep, and both are
// joined before the port is closed under them.
void CSerialInterface::Close() {
  if (!port_.IsOpen()) return;
  {
    // Changed under the gate's lock, so a thread about to wait either sees the zero or receives
    // the notification below.
    std::lock_guard<std::mutex> g(gateLock_);
    suspendCount_[kReceive] = 0;
    suspendCount_[kSend] = 0;
  }
  SetRunning(false);
  gateChanged_.notify_all();
  // Reaches a send thread that sleeps for work; the Wake below does the same for a receive thread
  // waiting on the port.
  StopEvent().Set();
  port_.Wake();
  if (receiveThread_.Joinable() && !receiveThread_.Join(kCloseThreadWaitMs))
    platform::LogF(LogLevel::Error, "%s: the receive thread did not end in time", name_.c_str());
  sendEvent_.Set();
  if (sendThread_.Joinable() && !sendThread_.Join(kCloseThreadWaitMs))
    platform::LogF(LogLevel::Error, "%s: the send thread did not end in time", name_.c_str());
  // what the last write left in the line's buffer goes out before DTR drops
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  port_.SetDtr(false);
  port_.Discard();
  port_.Close();
  LeaveRawMode();
  ClearRawBytes();
}

// True means queued, not delivered. The queue gets its own clone, so the caller keeps its
// telegram.
bool CSerialInterface::Send(const CTelegramData& telegram) {
  {
    std::lock_guard<std::mutex> g(sendLock_);
    // refusing since the queue filled, until it has drained to the resume level
    const size_t count = sendQueue_.Count();
    // After a refusal at 128 telegrams, 65 waiting still means no, and 64 lets the next one in.
    // Only the first refusal of a series is logged.
    if (count >= kSendQueueBound || (refusedSends_ > 0 && count > kSendQueueResumeLevel)) {
      if (refusedSends_++ == 0)
        platform::LogF(LogLevel::Warning,
                       "%s: the send queue is full (%zu telegrams): telegrams are refused until it holds %zu",
                       name_.c_str(), kSendQueueBound, kSendQueueResumeLevel);
      return false;
    }
    if (refusedSends_ > 0) {
      platform::LogF(LogLevel::Info, "%s: the send queue has room again (%zu telegrams were refused)", name_.c_str(),
                     refusedSends_);
      refusedSends_ = 0;
    }
    sendQueue_.Append(telegram.Clone());
  }
  // One signal is enough for several telegrams, as the send thread empties the queue each time it
  // wakes.
  sendEvent_.Set();
  return true;
}

size_t CSerialInterface::SendQueueCount() const {
  std::lock_guard<std::mutex> g(sendLock_);
  return sendQueue_.Count();
}

// The refusal count stays. The next Send finds the queue below the resume level, logs that there
// is room and resets the count.
void CSerialInterface::ClearSendQueue() {
  std::lock_guard<std::mutex> g(sendLock_);
  sendQueue_.Clear();
}

bool CSerialInterface::Write(const uint8_t* bytes, size_t count) {
  int error = 0;
  if (port_.Write(bytes, count, &error)) return true;
  platform::LogF(LogLevel::Debug, "%s: write failed: %s", name_.c_str(), std::strerror(error));
  return false;
}

// Returns 0 both when nothing was read and when the port failed; WaitForInput is what reports a
// lost line.
size_t CSerialInterface::Read(uint8_t* buffer, size_t count) {
  if (count == 0) return 0;
  const int n = port_.Read(buffer, count);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

InputWait CSerialInterface::WaitForInput(uint32_t ms) {
  if (!port_.IsOpen()) return InputWait::Gone;
  // The cap keeps the cast from turning negative: 0xFFFFFFFF would become -1, which this class
  // uses for a wait without limit.
  switch (port_.WaitReadable(static_cast<int>(std::min<uint32_t>(ms, 0x7FFFFFFF)))) {
    case platform::SerialPort::WaitResult::Readable:
      return InputWait::Readable;
    case platform::SerialPort::WaitResult::TimedOut:
      return InputWait::TimedOut;
    case platform::SerialPort::WaitResult::Woken:
      return InputWait::Woken;
    case platform::SerialPort::WaitResult::HungUp:
    case platform::SerialPort::WaitResult::Failed:
      break;
  }
  return InputWait::Gone;
}

// Suspensions nest, and the larger remaining count is returned, so callers can release until it is
// 0. A thread stops at its next gate, so it may still be finishing a step when this returns.
int CSerialInterface::SuspendThreads(bool suspend) {
  int larger = 0;
  {
    std::lock_guard<std::mutex> g(gateLock_);
    for (int& count : suspendCount_) {
      // Releasing too often stops at 0 and does not build up credit against a later suspension.
      count = suspend ? count + 1 : std::max(0, count - 1);
      larger = std::max(larger, count);
    }
  }
  gateChanged_.notify_all();
  // a thread asleep in a wait reaches its gate at once
  if (suspend) {
    port_.Wake();
    sendEvent_.Set();
  }
  return larger;
}

bool CSerialInterface::PassGate(Thread which) {
  std::unique_lock<std::mutex> g(gateLock_);
  // The wait gives up the lock while it sleeps, so SuspendThreads and Close can change the counts.
  gateChanged_.wait(g, [&] { return suspendCount_[which] == 0 || !IsRunning(); });
  return IsRunning();
}

void CSerialInterface::ReceiveThreadProc() {
  while (PassGate(kReceive)) {
    const int waiting = port_.BytesWaiting();
    if (waiting == 0 || waiting < 0) {
      // Waits without a time limit; SuspendThreads, Close and WakeReader end it through the port's
      // wake.
      const auto w = waiting < 0 ? platform::SerialPort::WaitResult::Failed : port_.WaitReadable(-1);
      if (w == platform::SerialPort::WaitResult::HungUp || w == platform::SerialPort::WaitResult::Failed) {
        // Nothing more comes on this line until it is closed and opened again.
        platform::LogF(LogLevel::Warning, "%s: the line of %s has gone", name_.c_str(), portName_.c_str());
        while (IsRunning()) port_.WaitForWake(-1);
        break;
      }
      continue;  // look at the gate and the modes again before reading
    }
    // One byte per round, so the gate and the mode are checked again before the next byte is
    // taken.
    if (IsRawMode()) {
      uint8_t b = 0;
      if (Read(&b, 1) == 1) PushRawByte(b);
      continue;
    }
    if (IsReceivePaused()) {
      // the bytes wait in the port until the pause ends or raw mode begins
      port_.WaitForWake(-1);
      continue;
    }
    if (std::unique_ptr<CTelegramData> t = reader_.ReadTelegram(*this)) {
      // Traced before the move, after which t no longer holds the telegram.
      Trace("<", *t);
      PushReceived(std::move(t));
    }
  }
  FlushQueues();
}

// The outer loop sleeps until there is work, the inner one sends until the queue is empty. The
// gate is passed before each telegram, so a suspension takes hold between two of them, not in the
// middle of one.
void CSerialInterface::SendThreadProc() {
  CControlTelegram control;
  BuildControl(control, {0});
  bool firstFailure = true;
  while (PassGate(kSend)) {
    clock_.WaitAny({&sendEvent_, &StopEvent()}, platform::kInfinite);
    while (PassGate(kSend)) {
      std::unique_ptr<CTelegramData> t;
      {
        // Held just for the removal, so callers can go on queuing while a telegram is being sent.
        std::lock_guard<std::mutex> g(sendLock_);
        t = sendQueue_.TakeFirst();
      }
      if (!t) break;
      const bool sent = t->Send(*this);
      // a send that Close cut short says nothing about the line
      if (!IsRunning()) break;
      // From link state 0: a first failure reports down, a second one stays silent, the next
      // delivery reports up. Clones are pushed because the one control telegram is reused with a
      // new byte 6.
      if (sent && t->GetType() != TGT_LINK_STATE && GetLinkState() == 0) {
        SetLinkState(1);
        control.SetByte(6, 1);
        PushReceived(control.Clone());
      } else if (!sent && (GetLinkState() == 1 || firstFailure)) {
        SetLinkState(0);
        control.SetByte(6, 0);
        PushReceived(control.Clone());
        firstFailure = false;
      }
    }
  }
}

// The time-out covers the whole search: bytes outside the set are dropped and do not restart it.
// With a null set no byte can match, so the call runs until the time is up and returns false.
bool CSerialInterface::WaitForByte(uint8_t& out, uint32_t timeoutMs, size_t count, const uint8_t* set) {
  std::lock_guard<std::mutex> reader(rawReaderLock_);
  EnterRawMode();
  bool found = false;
  const uint32_t start = clock_.TickCount();
  for (;;) {
    const uint32_t passed = platform::TicksSince(start, clock_.TickCount());
    if (passed >= timeoutMs) break;
    uint8_t b = 0;
    if (!WaitRawByte(b, timeoutMs - passed)) break;
    if (set && std::find(set, set + count, b) != set + count) {
      Write(&b, 1);  // the echo the boot loader waits for
      out = b;
      found = true;
      break;
    }
  }
  LeaveRawMode();
  return found;
}

// Leaves raw mode on, so the bytes that follow go on to the byte queue for the next call.
bool CSerialInterface::ReadByte(uint8_t& out, uint32_t timeoutMs) {
  std::lock_guard<std::mutex> reader(rawReaderLock_);
  EnterRawMode();
  return WaitRawByte(out, timeoutMs);
}

// Narrows the stored values to what the dialog can show: data bits other than 7 become 8, and a
// stored 'M' or 'S' appears as 'N'.
PortSettingsValues CSerialInterface::ReadSettingsForDialog() const {
  PortSettingsValues v;
  v.port = GetSettingString("Port", kDefaultPort);
  v.baud = Format("%d", GetSettingInt("BaudRate", kDefaultBaudRate));
  v.dataBits = GetSettingInt("DataBits", kDefaultDataBits) == 7 ? 7 : 8;
  const int parity = GetSettingInt("Parity", kDefaultParity);
  v.parity = parity == 'E' ? 'E' : parity == 'O' ? 'O' : 'N';
  v.stopBits = GetSettingString("StopBits", kDefaultStopBits);
  return v;
}

// Values are written to the profile before the port is tried. If opening fails, the dialog returns
// with the user's entries, and cancelling then gives false but keeps what was written.
bool CSerialInterface::EditSettings(bool reopen) {
  PortSettingsValues v = ReadSettingsForDialog();
  for (;;) {
    if (!dialogs_ || !dialogs_->EditPortSettings(v)) return false;
    WriteSettingString("Port", v.port);
    WriteSettingInt("BaudRate", std::atoi(v.baud.c_str()));
    WriteSettingInt("DataBits", v.dataBits == 7 ? 7 : 8);
    WriteSettingInt("Parity", v.parity == 'E' ? 'E' : v.parity == 'O' ? 'O' : 'N');
    WriteSettingString("StopBits", v.stopBits);
    if (!reopen) return true;
    if (Open(name_)) {
      // Open left each thread suspended once; this releases them until no suspension remains.
      while (SuspendThreads(false) > 0) {
      }
      return true;
    }
  }
}

bool CSerialInterface::SerializeSettings(CArchive& ar) {
  try {
    CV24Parameter p;
    if (ar.IsStoring()) {
      p.port = GetSettingString("Port", kDefaultPort);
      p.baudRate = static_cast<uint32_t>(GetSettingInt("BaudRate", kDefaultBaudRate));
      p.dataBits = static_cast<uint8_t>(GetSettingInt("DataBits", kDefaultDataBits));
      p.parity = static_cast<uint8_t>(GetSettingInt("Parity", kDefaultParity));
      const std::string stop = GetSettingString("StopBits", kDefaultStopBits);
      // The record holds a code instead of the text: 0 for "1", 1 for "1.5", 2 for "2". Any other
      // text is stored as 0, and any other code is read back as "1".
      p.stopBits = stop == "1.5" ? 1 : stop == "2" ? 2 : 0;
      p.Serialize(ar);
      return true;
    }
    // The record is read completely before the first setting is written, so an archive error here
    // leaves the profile as it was. An open port is not touched; the values take effect at the
    // next Open.
    p.Serialize(ar);
    WriteSettingString("Port", p.port);
    WriteSettingInt("BaudRate", static_cast<int>(p.baudRate));
    WriteSettingInt("DataBits", p.dataBits);
    WriteSettingInt("Parity", p.parity);
    WriteSettingString("StopBits", p.stopBits == 1 ? "1.5" : p.stopBits == 2 ? "2" : "1");
    return true;
  } catch (const platform::ArchiveError& e) {
    platform::LogF(LogLevel::Warning, "%s: the serial settings cannot be read: %s", name_.c_str(), e.what());
    return false;
  }
}

}  // namespace vyd::download
