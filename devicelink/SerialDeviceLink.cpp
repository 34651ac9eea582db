/*
 * Moves telegrams between the application and one serial port through two locked queues and two
 * worker threads. The Send functions build a telegram around the caller's bytes and hand it to
 * QueueTelegrams, which wakes the send thread when the out queue was empty. The receive thread
 * feeds incoming blocks to m_Reader, whose telegrams land in the in queue, while acknowledgements
 * reach the waiting SendRecord through AckCode and AckEvent. Status and error texts take the same
 * in queue, so the application learns of them through PopReceived. Open must reset the events and
 * the reader before it starts the threads; Close clears Running before it wakes them.
 */
#include "devicelink/SerialDeviceLink.h"

#include <cstring>
#include <vector>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "platform/Folders.h"
#include "platform/Log.h"

namespace vyd::devicelink {
namespace {

using platform::LogLevel;

// A telegram's header as the host builds it, with its length and type.
void Header(uint8_t* t, uint32_t length, uint8_t type) {
  // The length at byte 4 counts the whole telegram from byte 0, these six header bytes included,
  // so data start at byte 6. Telegrams for the device and the ones the link makes for its own in
  // queue are both built here.
  t[0] = kDeviceAddress;
  t[1] = 0;
  t[2] = kHostAddress;
  t[3] = 0;
  t[4] = static_cast<uint8_t>(length);
  t[5] = type;
}

}  // namespace

// "com7" becomes "COM7" and "com12" becomes "\\.\COM12", the form Windows needs for port numbers
// of two digits or more. A name that starts with COM but yields a negative number is passed on
// trimmed and otherwise unchanged.
std::string NormalisePortName(std::string_view name) {
  const std::string_view trimmed = Trim(name);
  if (trimmed.size() > 3 && EqualsNoCase(trimmed.substr(0, 3), "COM")) {
    const int n = platform::ComPortNumber(trimmed);
    if (n >= 0) return n < 10 ? Format("COM%d", n) : Format("\\\\.\\COM%d", n);
  }
  return std::string(trimmed);
}

CSerialDeviceLink::CSerialDeviceLink(platform::Clock* clock)
    : m_Clock(clock ? *clock : platform::DefaultClock()) {}

// The threads use this object's members, so they are stopped before those go. The send log is not
// closed by Close; it stays open until the next logging Open or until here.
CSerialDeviceLink::~CSerialDeviceLink() {
  if (IsPortOpen() || ThreadsRunning()) Close();
  if (SendLog) std::fclose(SendLog);
}

void CSerialDeviceLink::SetNotifyCommandId(uint32_t id) { NotifyCommandId.store(id); }

void CSerialDeviceLink::SetMessageTarget(const platform::WindowHandle& window) {
  std::lock_guard<std::mutex> g(m_TargetLock);
  MessageTarget = window;
}

platform::WindowHandle CSerialDeviceLink::GetMessageTarget() const {
  std::lock_guard<std::mutex> g(m_TargetLock);
  return MessageTarget;
}

std::string CSerialDeviceLink::GetPortName() const {
  std::lock_guard<std::mutex> g(m_PortNameLock);
  return PortName;
}

bool CSerialDeviceLink::IsPortOpen() const { return PortHandle.IsOpen(); }

// A nonzero flag also marks the link as not connected. The next telegram's outcome is then
// reported afresh, as connected or as no connection, even if the link was up before.
void CSerialDeviceLink::ResetFirstNoConnection(int32_t flag) {
  FirstNoConnection.store(flag);
  if (flag) Connected.store(0);
}

// Gives true once the port is open and the threads run. On failure the caller's portName is
// emptied, while PortName keeps the name of the last port that did open. An open port is closed
// first, with Close's pauses.
bool CSerialDeviceLink::Open(std::string& portName, std::string&) {
  if (IsPortOpen()) Close();
  const std::string name = NormalisePortName(portName);
  ResetFirstNoConnection(1);
  // Running and the events are set up before any thread starts. m_StopEvent is a manual event and
  // stays set after Close, so without this reset the new send thread would give up at its first
  // acknowledgement wait.
  Running.store(1);
  m_StopEvent.Reset();
  AckEvent.Reset();
  AckCode.store(0);
  m_Reader.Reset();

  int error = 0;
  if (!PortHandle.Open(name, &error)) {
    platform::LogF(LogLevel::Warning, "the port %s (%s) does not open: %s", name.c_str(),
                   platform::SerialDevicePath(name).c_str(), std::strerror(error));
    portName.clear();
    return false;
  }
  {
    std::lock_guard<std::mutex> g(m_PortNameLock);
    PortName = name;
  }
  // A thread's end signal left over from an earlier run must not count for the new one.
  if (!m_ReceiveThread.Running()) {
    ReceiveEndedEvent.Reset();
    m_ReceiveThread.Start("ReceiveTgThread", [this] { ReceiveThreadProc(); });
  }
  if (!m_SendThread.Running()) {
    SendEndedEvent.Reset();
    m_SendThread.Start("SendTgThread", [this] { SendThreadProc(); });
  }

  // The log is opened for writing, which empties a log of an earlier Open. If it cannot be created
  // only a warning is logged and Open still succeeds.
  if (DebugValue1.load() != 0 || DebugValue2.load() != 0) {
    if (SendLog) std::fclose(SendLog);
    const std::string path = (platform::StationFolder() / kSendLogName).string();
    SendLog = std::fopen(path.c_str(), "w");
    if (!SendLog) platform::LogF(LogLevel::Warning, "%s cannot be created: %s", path.c_str(), std::strerror(errno));
  }
  return true;
}

// Ends both threads and then the port, in that order, since the threads still use PortHandle until
// they return. The two fixed pauses alone make a real close last at least 1500 ms. Telegrams still
// in the out queue are discarded, but received ones stay for PopReceived.
void CSerialDeviceLink::Close() {
  // A link that was never opened (or is closed already) has no port to settle and no
  // thread to stop or to join: only what was queued for it goes, without the pauses.
  if (!PortHandle.IsOpen() && !m_ReceiveThread.Joinable() && !m_SendThread.Joinable()) {
    std::lock_guard<std::mutex> g(OutQueueLock());
    OutQueue.clear();
    return;
  }
  m_Clock.Sleep(kCloseFirstPauseMs);
  // The receive thread: its wait for input ends at the wake.
  const bool receiving = m_ReceiveThread.Running();
  // Running has to be 0 before the wake: the receive thread goes back to its loop condition when
  // woken, and would wait for input again if it still found 1.
  Running.store(0);
  PortHandle.Wake();
  if (receiving && !m_Clock.WaitEvent(ReceiveEndedEvent, kCloseThreadWaitMs))
    platform::LogLine(LogLevel::Error, "the receive thread did not end in time");
  // The send thread: woken from its sleep, its waits and its pauses.
  const bool sending = m_SendThread.Running();
  // Two events are needed because the send thread sleeps in two ways: on WakeEvent while the queue
  // is empty, and on m_StopEvent while it waits for an acknowledgement or pauses after a telegram.
  m_StopEvent.Set();
  WakeEvent.Set();
  if (sending && !m_Clock.WaitEvent(SendEndedEvent, kCloseThreadWaitMs))
    platform::LogLine(LogLevel::Error, "the send thread did not end in time");
  // The threads have said they end; what is left of them is their return.
  m_ReceiveThread.Join(kCloseThreadWaitMs);
  m_SendThread.Join(kCloseThreadWaitMs);
  m_Clock.Sleep(kCloseLastPauseMs);
  {
    std::lock_guard<std::mutex> g(OutQueueLock());
    OutQueue.clear();
  }
  if (PortHandle.IsOpen()) {
    PortHandle.SetDtr(false);
    PortHandle.Discard();
    PortHandle.Close();
  }
}

bool CSerialDeviceLink::Configure(uint32_t baud, char parity) {
  int error = 0;
  if (PortHandle.Configure(baud, parity, &error)) return true;
  platform::LogF(LogLevel::Warning, "the port %s takes no line settings %u %c: %s", GetPortName().c_str(), baud, parity,
                 std::strerror(error));
  return false;
}

namespace {

// The record of a telegram to queue; false when the bytes are no telegram.
bool RecordOf(std::span<const uint8_t> telegram, uint32_t postSendDelay, TelegramRecord& record) {
  // The size test comes first because byte 4 may only be read when it exists. The length found
  // there must lie between the minimum and what the caller really passed.
  if (telegram.size() < kMinTelegramLength) return false;
  const uint32_t length = telegram[4];
  if (length < kMinTelegramLength || telegram.size() < length) return false;
  record = TelegramRecord{};
  record.PostSendDelay = postSendDelay;
  std::memcpy(record.Telegram, telegram.data(), std::min(telegram.size(), size_t{length} + 5));
  return true;
}

}  // namespace

bool CSerialDeviceLink::QueueTelegram(std::span<const uint8_t> telegram, uint32_t postSendDelay) {
  const TelegramToQueue one{telegram, postSendDelay};
  return QueueTelegrams(std::span<const TelegramToQueue>(&one, 1));
}

// Checks and copies every telegram before taking the lock, so one malformed telegram refuses the
// whole group with the queue untouched. An empty group counts as success. With 4095 records
// waiting a single telegram is still accepted, but a group of two is refused.
bool CSerialDeviceLink::QueueTelegrams(std::span<const TelegramToQueue> telegrams) {
  if (telegrams.empty()) return true;
  std::vector<TelegramRecord> records(telegrams.size());
  for (size_t i = 0; i < telegrams.size(); ++i)
    if (!RecordOf(telegrams[i].telegram, telegrams[i].postSendDelay, records[i])) return false;
  bool wasEmpty = false;
  {
    std::lock_guard<std::mutex> g(OutQueueLock());
    // all of them or none, so that a command never goes out in part
    if (OutQueue.size() + records.size() > kOutQueueLimit) {
      m_OutRefusals.RefusedWhole(records.size(), OutQueue.size(), kOutQueueLimit);
      return false;
    }
    m_OutRefusals.Accepted();
    wasEmpty = OutQueue.empty();
    OutQueue.insert(OutQueue.end(), records.begin(), records.end());
  }
  // Only the step from empty to filled needs a wake, because the send thread, once awake, takes
  // records until it finds the queue empty.
  if (wasEmpty) {
    m_WakeCount.fetch_add(1);
    WakeEvent.Set();
  }
  return true;
}

// buffer[0] is a count that covers the type byte and the data, but not itself. With a count of 3,
// buffer[1] becomes the type, buffer[2] and buffer[3] go to bytes 6 and 7, and the length is 8.
bool CSerialDeviceLink::SendRawTelegram(std::span<const uint8_t> buffer, uint32_t postSendDelay) {
  if (buffer.empty()) return false;
  const uint32_t n = buffer[0];
  const uint32_t length = n + 5;
  if (buffer.size() < n + 1 || length < kMinTelegramLength || length > kMaxTelegramLength) {
    platform::LogF(LogLevel::Warning, "a raw telegram of %u bytes does not fit a telegram; nothing sent", n);
    return false;
  }
  uint8_t t[kTelegramSize] = {};
  Header(t, length, buffer[1]);
  std::memcpy(t + 6, buffer.data() + 2, n - 1);
  return QueueTelegram(std::span<const uint8_t>(t, length), postSendDelay);
}

// Here the count covers data only, as the type is fixed to TGT_COMMAND. A count of 3 puts
// buffer[1] to buffer[3] into bytes 6 to 8 and gives length 9.
bool CSerialDeviceLink::SendCommandTelegram(std::span<const uint8_t> buffer, uint32_t postSendDelay) {
  if (buffer.empty()) return false;
  const uint32_t n = buffer[0];
  const uint32_t length = n + 6;
  if (buffer.size() < n + 1 || length > kMaxTelegramLength) {
    platform::LogF(LogLevel::Warning, "a command of %u bytes does not fit a telegram; nothing sent", n);
    return false;
  }
  uint8_t t[kTelegramSize] = {};
  Header(t, length, TGT_COMMAND);
  std::memcpy(t + 6, buffer.data() + 1, n);
  return QueueTelegram(std::span<const uint8_t>(t, length), postSendDelay);
}

// The board address takes byte 6 and moves the data one place on: a count of 3 fills bytes 7 to 9
// and gives length 10. The address is not part of the caller's count.
bool CSerialDeviceLink::SendEncoderTelegram(uint8_t boardAddress, std::span<const uint8_t> buffer,
                                            uint32_t postSendDelay) {
  if (buffer.empty()) return false;
  const uint32_t n = buffer[0];
  const uint32_t length = n + 7;
  if (buffer.size() < n + 1 || length > kMaxTelegramLength) {
    platform::LogF(LogLevel::Warning, "an encoder command of %u bytes does not fit a telegram; nothing sent", n);
    return false;
  }
  uint8_t t[kTelegramSize] = {};
  Header(t, length, TGT_ENCODER_COMMAND);
  t[6] = boardAddress;
  std::memcpy(t + 7, buffer.data() + 1, n);
  return QueueTelegram(std::span<const uint8_t>(t, length), postSendDelay);
}

bool CSerialDeviceLink::PopReceived(TelegramRecord& record) {
  std::lock_guard<std::mutex> g(InQueueLock());
  if (InQueue.empty()) return false;
  record = InQueue.front();
  InQueue.pop_front();
  return true;
}

// Called from both threads: the receive thread delivers telegrams and the send thread its status.
// Notify runs after the lock is released, so posting to the window does not hold up PopReceived.
void CSerialDeviceLink::PushReceived(const TelegramRecord& record) {
  {
    std::lock_guard<std::mutex> g(InQueueLock());
    if (InQueue.size() >= kInQueueLimit) {
      // the application has stopped taking what comes: what waits stays, the new one goes
      m_InRefusals.Refused(kInQueueLimit);
      return;
    }
    m_InRefusals.Accepted();
    InQueue.push_back(record);
  }
  Notify();
}

// A record that arrives while a download is active or no window is set stays in the queue without
// a message. Nothing here posts that message later.
void CSerialDeviceLink::Notify() {
  if (DownloadActive.load() == 1) return;
  const platform::WindowHandle target = GetMessageTarget();
  if (!target) return;
  platform::PostMessage(target, platform::WM_COMMAND, NotifyCommandId.load(), 0);
}

size_t CSerialDeviceLink::OutQueueCount() const {
  std::lock_guard<std::mutex> g(OutQueueLock());
  return OutQueue.size();
}

std::vector<TelegramRecord> CSerialDeviceLink::QueuedTelegrams() const {
  std::lock_guard<std::mutex> g(OutQueueLock());
  return {OutQueue.begin(), OutQueue.end()};
}

size_t CSerialDeviceLink::InQueueCount() const {
  std::lock_guard<std::mutex> g(InQueueLock());
  return InQueue.size();
}

uint64_t CSerialDeviceLink::OutQueueRefusals() const {
  std::lock_guard<std::mutex> g(OutQueueLock());
  return m_OutRefusals.TotalRefused();
}

uint64_t CSerialDeviceLink::InQueueRefusals() const {
  std::lock_guard<std::mutex> g(InQueueLock());
  return m_InRefusals.TotalRefused();
}

// The code goes to byte 6 and the extra bytes follow from byte 7; what exceeds the fixed status
// length is cut off.
void CSerialDeviceLink::PushStatus(uint8_t code, const uint8_t* extra, size_t extraSize) {
  TelegramRecord r;
  Header(r.Telegram, kStatusTelegramLength, TGT_COMMAND);
  r.Telegram[6] = code;
  if (extra) std::memcpy(r.Telegram + 7, extra, std::min<size_t>(extraSize, kStatusTelegramLength - 7));
  PushReceived(r);
}

void CSerialDeviceLink::PushText(const std::string& text) {
  TelegramRecord r;
  // The telegram's length counts one byte beyond the text, so the text is cut one byte earlier
  // than the maximum length alone would require.
  const size_t n = std::min(text.size(), kMaxTelegramLength - kHeaderSize - 1);
  Header(r.Telegram, static_cast<uint32_t>(kHeaderSize + n + 1), TGT_TEXT);
  std::memcpy(r.Telegram + kHeaderSize, text.data(), n);
  PushReceived(r);
}

bool CSerialDeviceLink::PortWrite(const uint8_t* data, uint32_t size) {
  int error = 0;
  if (PortHandle.Write(data, size, &error)) return true;
  PushText(Format("\n<write CE -%u>\n", static_cast<unsigned>(error)));
  return false;
}

int CSerialDeviceLink::PortRead(uint8_t* buffer, uint32_t max) {
  int error = 0;
  const int n = PortHandle.Read(buffer, max, &error);
  if (n >= 0) return n;
  PushText(Format("\n<read CE -%u>\n", static_cast<unsigned>(error)));
  return -1;
}

// The code is stored before the event is set, so that SendRecord, once woken, reads the code
// belonging to that wake.
void CSerialDeviceLink::ReceiveAck(uint8_t code) {
  AckCode.store(code);
  AckEvent.Set();
}

// True means that the send thread may go on with the next telegram, not that this one was
// delivered: it is also the result after three failed attempts, which can take 3 x 1501 = 4503 ms.
// The caller keeps timeouts and broken from one telegram to the next, so waits that run out add up
// across telegrams.
bool CSerialDeviceLink::SendRecord(const TelegramRecord& record, int& timeouts, bool& broken) {
  for (int attempt = 1; attempt <= kSendAttempts; ++attempt) {
    if (!Running.load()) return false;
    // An acknowledgement that came after its attempt had given up must not count for
    // this one.
    AckEvent.Reset();
    AckCode.store(0);
    WriteTelegram(*this, record.Telegram, TG_START_BYTE);
    if (!AckMode.load()) return true;  // sent; nothing to wait for

    // The result is the position in the list: 0 for the acknowledgement, 1 for Close's stop event.
    const int r = m_Clock.WaitAny({&AckEvent, &m_StopEvent}, kAckWaitMs);
    if (r == 1) return false;
    const uint8_t notAcknowledged[4] = {static_cast<uint8_t>(attempt), record.Telegram[5], record.Telegram[6], 1};
    if (r == platform::kWaitTimeout) {
      PushStatus(SM_TG_NOT_ACKNOWLEDGED, notAcknowledged, sizeof notAcknowledged);
      // Three waits in a row that run out take the count from 0 to 3 and set broken on the third.
      // The cap at 20 only stops the count from growing; broken needs no more than 3.
      if (timeouts < kMaxTimeoutCount) ++timeouts;
      if (timeouts >= kBrokenAfterTimeouts) broken = true;
      continue;
    }
    const uint8_t code = AckCode.load();
    if (code == TG_ACK_OK) {
      timeouts = 0;
      broken = false;
      // The pause holds back the next telegram, since this thread sends them all. It follows an
      // acknowledged telegram only; without AckMode the function has returned before this point.
      if (record.PostSendDelay != 0) m_Clock.Sleep(record.PostSendDelay, &m_StopEvent);
      return Running.load() != 0;
    }
    if (code == TG_ACK_CRC_ERROR) {
      // A CRC error at the device: the attempt failed, and the application hears of it
      // as of an attempt without an answer; the device is there all the same.
      timeouts = 0;
      broken = false;
      PushStatus(SM_TG_NOT_ACKNOWLEDGED, notAcknowledged, sizeof notAcknowledged);
    }
    // A code the link does not know: the next attempt, without a status telegram.
  }
  return true;  // dropped after the third attempt
}

void CSerialDeviceLink::SendThreadProc() {
  // A telegram given at its time (the device switch of a reconfiguration) goes to the
  // line at once, also on a loaded machine.
  const platform::DeadlineTiming timing;
  int timeouts = 0;
  bool broken = false;
  while (Running.load()) {
    // One wake may stand for many telegrams, so the inner loop must empty the queue before the
    // thread sleeps again: records left behind would get no new wake from QueueTelegrams. A wake
    // that finds nothing queued is harmless.
    m_Clock.WaitAny({&WakeEvent}, platform::kInfinite);
    while (Running.load()) {
      TelegramRecord record;
      {
        std::lock_guard<std::mutex> g(OutQueueLock());
        if (OutQueue.empty()) break;
        // The record is copied and removed under the lock, which is released before sending.
        // Otherwise callers of QueueTelegrams would be blocked for the seconds an unanswered
        // telegram can take.
        record = OutQueue.front();
        OutQueue.pop_front();
      }
      if (!Offline.load() && !SendRecord(record, timeouts, broken)) break;
      if (!Running.load()) break;
      // Status goes out on a change of state only, so a line that stays down gives one
      // SM_CONNECTION_LOST and not one for each telegram.
      if (broken && Connected.load()) {
        Connected.store(0);
        PushStatus(SM_CONNECTION_LOST);
      } else if (!broken && !Connected.load()) {
        Connected.store(1);
        PushStatus(SM_CONNECTION_OK);
        FirstNoConnection.store(0);
      }
      // Reached with the flag still set when the telegram just handled did not bring the
      // connection up, as SM_CONNECTION_OK clears it. Clearing it here limits the message to one
      // until ResetFirstNoConnection sets it again.
      if (FirstNoConnection.load()) {
        PushStatus(SM_NO_CONNECTION);
        FirstNoConnection.store(0);
      }
    }
  }
  SendEndedEvent.Set();
}

void CSerialDeviceLink::ReceiveThreadProc() {
  uint8_t block[kReadBlockSize];
  const TelegramReader::Deliver deliver = [this](const TelegramRecord& r) { PushReceived(r); };
  // The thread stays alive but idle after a line failure, so the error text is pushed once and not
  // on each pass. Close ends the loop by clearing Running and waking the port.
  auto lineGone = [this] {
    // Nothing more comes on this line until the link is closed and opened again.
    while (Running.load()) PortHandle.WaitForWake(-1);
  };
  while (Running.load()) {
    int error = 0;
    const int waiting = PortHandle.BytesWaiting(&error);
    if (waiting < 0) {
      PushText(Format("\n<read CE -%u>\n", static_cast<unsigned>(error)));
      lineGone();
      break;
    }
    if (waiting == 0) {
      const auto w = PortHandle.WaitReadable(-1, &error);
      if (w == platform::SerialPort::WaitResult::HungUp) {
        // The device's side has gone (a pseudo-terminal's master closed, an adapter
        // removed): bytes still held are parsed; then the read fails and says why, once.
        const int got = PortRead(block, kReadBlockSize);
        if (got > 0) {
          m_Reader.HandleBlock(block, static_cast<uint32_t>(got), *this, deliver);
          continue;
        }
        lineGone();
        break;
      }
      if (w == platform::SerialPort::WaitResult::Failed) {
        PushText(Format("\n<read CE -%u>\n", static_cast<unsigned>(error)));
        lineGone();
        break;
      }
      continue;
    }
    bool failed = false;
    // Byte mode takes a single byte per pass. When the procedure that wanted bytes has finished,
    // the rest is still in the port and goes to the telegram parser.
    if (m_ByteWanted.load()) {
      uint8_t byte = 0;
      const int got = PortRead(&byte, 1);
      if (got == 1) PutByte(byte);
      failed = got < 0;
    } else {
      uint32_t left = static_cast<uint32_t>(waiting);
      // Works off the number of bytes reported, for example 1200 as 512, 512 and 176. m_ByteWanted
      // is looked at before each block, so that a switch to byte mode leaves the remaining bytes
      // unread for it.
      while (left > 0 && Running.load() && !m_ByteWanted.load()) {
        const int got = PortRead(block, std::min(left, kReadBlockSize));
        if (got <= 0) {
          failed = got < 0;
          break;
        }
        m_Reader.HandleBlock(block, static_cast<uint32_t>(got), *this, deliver);
        left -= std::min(left, static_cast<uint32_t>(got));
      }
    }
    if (failed) {
      lineGone();
      break;
    }
  }
  ReceiveEndedEvent.Set();
}

// Gives the next queued byte, or false when the time is up. The remaining time is worked out from
// the start on each pass, so wakes that bring no byte do not lengthen the wait. Byte mode is not
// ended here, in contrast to WaitAnyByte.
bool CSerialDeviceLink::WaitByte(uint8_t& byte, uint32_t timeoutMs) {
  WantBytes();
  const uint32_t start = m_Clock.TickCount();
  for (;;) {
    uint8_t b = 0;
    if (TakeByte(b)) {
      m_LastByte.store(b);
      byte = b;
      return true;
    }
    const uint32_t passed = platform::TicksSince(start, m_Clock.TickCount());
    if (timeoutMs != platform::kInfinite && passed >= timeoutMs) return false;
    const uint32_t left = timeoutMs == platform::kInfinite ? platform::kInfinite : timeoutMs - passed;
    if (m_Clock.WaitAny({&m_ByteEvent}, left) == platform::kWaitTimeout) {
      // A byte may have been queued just as the wait ran out, so there is one last look before
      // giving up.
      if (TakeByte(b)) {
        m_LastByte.store(b);
        byte = b;
        return true;
      }
      return false;
    }
  }
}

// Waits for one of the count bytes in set and writes the match back to the port as an echo. Other
// bytes are consumed and survive only as m_LastByte. With a null set or a count of 0 nothing
// matches, and the wait ends without success.
bool CSerialDeviceLink::WaitAnyByte(uint8_t& byte, uint32_t timeoutMs, uint32_t count, const uint8_t* set) {
  WantBytes();
  const uint32_t start = m_Clock.TickCount();
  bool found = false;
  for (;;) {
    // Clearing m_ByteWanted from elsewhere ends the wait with false, at the next pass of the loop.
    if (!m_ByteWanted.load()) break;
    uint8_t b = 0;
    if (TakeByte(b)) {
      m_LastByte.store(b);
      for (uint32_t i = 0; i < count && set; ++i) {
        if (set[i] != b) continue;
        PortWrite(&b, 1);
        byte = b;
        found = true;
        break;
      }
      if (found) break;
      continue;
    }
    const uint32_t passed = platform::TicksSince(start, m_Clock.TickCount());
    if (passed >= timeoutMs) break;
    if (m_Clock.WaitAny({&m_ByteEvent}, timeoutMs - passed) == platform::kWaitTimeout) break;
  }
  // Byte mode ends on success and failure alike, which returns the receive thread to parsing
  // telegrams.
  m_ByteWanted.store(0);
  return found;
}

}  // namespace vyd::devicelink
