/*
 * Makes two serial links look like one to the application. Commands go out through Route, which
 * picks the links by Mode. PopReceived drains the standby link, turns its replies into re-tagged
 * copies in RetagQueue, and then hands out one record from that queue or from the active link. On
 * the way RetagCommand follows connection and keep-alive records and chooses NewActive, which
 * PopReceived makes Active at its end. m_Lock guards this state; Route, SendTo and the Retag and
 * Queue helpers take no lock themselves and run with it held.
 */
#include "devicelink/RedundancyDispatcher.h"

#include <algorithm>
#include <cstring>

#include "devicelink/CommandCodes.h"
#include "devicelink/ReceiveTable.h"
#include "platform/Log.h"
#include "platform/winmsg/ThreadQueue.h"
#include "platform/winmsg/Window.h"

namespace vyd::devicelink {
namespace {

using platform::LogLevel;

// A re-tagged command telegram: 'l' to, the device, then the device's bytes first .. last
// (last 0: to the end of its telegram); length 0 is the device's length plus one.
struct CommandRetag {
  uint8_t from;
  uint8_t to;
  uint8_t first;
  uint8_t last;
  uint8_t length;
};
// A fixed length has to match the bytes copied: for 162, bytes 7 to 20 are 14 bytes, land in 8 to
// 21 and give length 22.
constexpr CommandRetag kCommandRetags[] = {
    {29, RDZ_ALARM_STATUS, 7, 12, 14},
    {162, RDZ_ENCODER_STATUS, 7, 20, 22},
    {56, RDZ_CODEC_LIST, 7, 36, 0},
    {169, RDZ_DEVICE_RECORD, 7, 86, 0},
    {168, RDZ_LINK_STATE, 7, 8, 0},
    {88, RDZ_STREAM_CONFIG, 7, 86, 0},
    {161, RDZ_STATUS_161, 7, 0, 0},
};

// A re-tagged encoder reply: bytes 0 .. 6 copied, byte 7 the new sub-command, byte 8 the
// device, the device's bytes 8 on from byte 9 (count 0: to the end of its telegram);
// length the device's plus one.
struct EncoderRetag {
  uint8_t from;
  uint8_t to;
  uint8_t count;
};
constexpr EncoderRetag kEncoderRetags[] = {
    {52, 230, 5},
    {56, 231, 0},
    {27, 232, 0},
    {80, 233, 0},
};
// Replies passed on as 234: byte 9 their sub-command, bytes 10 and 11 their bytes 8 and 9.
constexpr uint8_t kEncoderReplies[] = {2, 5, 9, 14, 15, 19, 24};
// Bytes 0 to 11, the last two being the reply's bytes 8 and 9.
constexpr uint8_t kEncoderReplyLength = 12;

constexpr uint8_t kOwnLength = 8;            // 'l' code device
constexpr uint8_t kStatusInfoLength = 14;    // 232
constexpr uint8_t kKeepAliveAnswerLength = 9;

void Header(uint8_t* t, uint32_t length) {
  t[0] = kDeviceAddress;
  t[1] = 0;
  t[2] = kHostAddress;
  t[3] = 0;
  t[4] = static_cast<uint8_t>(length);
  t[5] = TGT_COMMAND;
}

// The record with nothing behind its telegram (its CRC read as 0).
TelegramRecord Trimmed(const TelegramRecord& record) {
  // A fixed range can reach past a short telegram's end, as 56 copies up to byte 36. Without the
  // trim the copy would carry the CRC or older bytes along.
  TelegramRecord t;
  std::memcpy(t.Telegram, record.Telegram, record.Length());
  return t;
}

// Capped, so that the one-byte length field never exceeds the greatest telegram length.
uint8_t LongerByOne(uint32_t length) { return static_cast<uint8_t>(std::min<uint32_t>(length + 1, kMaxTelegramLength)); }

}  // namespace

void ThreadKeepAliveTimer::Start(uint32_t intervalMs, std::function<void()> proc) {
  std::lock_guard<std::mutex> g(m_Lock);
  if (m_Queue) m_Queue->KillTimer(0, m_Id);
  // The starting thread's queue is kept because Stop may run on another thread, whose own queue
  // does not hold this timer. A timer still running is killed first, so at most one exists.
  m_Queue = platform::ThreadQueue::ForCurrentThread();
  m_Id = platform::SetThreadTimer(0, intervalMs, [proc = std::move(proc)](platform::UINT_PTR) { proc(); });
}

void ThreadKeepAliveTimer::Stop() {
  std::lock_guard<std::mutex> g(m_Lock);
  if (m_Queue) m_Queue->KillTimer(0, m_Id);
  m_Queue.reset();
  m_Id = 0;
}

CRedundancyDispatcher::CRedundancyDispatcher(CSerialDeviceLink* link1, CSerialDeviceLink* link2,
                                             KeepAliveTimerHost* timer)
    : Link1(link1), Link2(link2), ActiveLink(link1) {
  // A timer passed in stays the caller's and must live until the dispatcher is gone, since the
  // destructor may still stop it.
  if (!timer) {
    m_OwnTimer = std::make_unique<ThreadKeepAliveTimer>();
    timer = m_OwnTimer.get();
  }
  KeepAliveTimer = timer;
}

// The timer's callback holds this object's pointer, so it must be stopped before the members go.
CRedundancyDispatcher::~CRedundancyDispatcher() { StopKeepAliveTimer(); }

void CRedundancyDispatcher::SetNotifyCommandId(uint32_t id) {
  Link1->SetNotifyCommandId(id);
  Link2->SetNotifyCommandId(id);
}

void CRedundancyDispatcher::SetMessageTarget(const platform::WindowHandle& window) {
  Link1->SetMessageTarget(window);
  Link2->SetMessageTarget(window);
}

bool CRedundancyDispatcher::Open(std::string& portName, std::string& secondPortName) {
  // Both ports are tried even when the first fails, so each name has been through its link's Open.
  const bool first = Link1->Open(portName);
  const bool second = Link2->Open(secondPortName);
  if (first && second) return true;
  // The pair works only as a pair: a port that opened is given up again.
  if (first) Link1->Close();
  if (second) Link2->Close();
  return false;
}

void CRedundancyDispatcher::Close() {
  Link1->Close();
  Link2->Close();
}

bool CRedundancyDispatcher::Configure(uint32_t baud, char parity) {
  const bool first = Link1->Configure(baud, parity);
  const bool second = Link2->Configure(baud, parity);
  return first && second;
}

// Gives the command to each link that Mode selects, and returns true when at least one took it.
// True therefore does not say that both devices get it.
bool CRedundancyDispatcher::Route(const std::function<bool(CSerialDeviceLink&)>& send) {
  if (!Link1 || !Link2) return false;
  bool queued = false;
  for (uint8_t d : {uint8_t{1}, uint8_t{2}}) {
    if (Mode != RDZ_MODE_BOTH && Mode != d) continue;
    CSerialDeviceLink& link = *LinkOf(d);
    // A device that does not answer gets a telegram only while at most one waits for it.
    if (!Answers(d) && link.OutQueueCount() > 1) continue;
    // The call stands left of the ||, so device 2 is still served when device 1 has already taken
    // the command.
    queued = send(link) || queued;
  }
  return queued;
}

bool CRedundancyDispatcher::QueueTelegram(std::span<const uint8_t> telegram, uint32_t postSendDelay) {
  // The lock is held over both links, so commands from two threads reach them in the same order.
  std::lock_guard<std::mutex> g(m_Lock);
  return Route([&](CSerialDeviceLink& l) { return l.QueueTelegram(telegram, postSendDelay); });
}

bool CRedundancyDispatcher::QueueTelegrams(std::span<const TelegramToQueue> telegrams) {
  std::lock_guard<std::mutex> g(m_Lock);
  // each device gets the whole command or nothing of it
  return Route([&](CSerialDeviceLink& l) { return l.QueueTelegrams(telegrams); });
}

bool CRedundancyDispatcher::SendRawTelegram(std::span<const uint8_t> buffer, uint32_t postSendDelay) {
  std::lock_guard<std::mutex> g(m_Lock);
  return Route([&](CSerialDeviceLink& l) { return l.SendRawTelegram(buffer, postSendDelay); });
}

bool CRedundancyDispatcher::SendCommandTelegram(std::span<const uint8_t> buffer, uint32_t postSendDelay) {
  std::lock_guard<std::mutex> g(m_Lock);
  return Route([&](CSerialDeviceLink& l) { return l.SendCommandTelegram(buffer, postSendDelay); });
}

bool CRedundancyDispatcher::SendEncoderTelegram(uint8_t boardAddress, std::span<const uint8_t> buffer,
                                                uint32_t postSendDelay) {
  std::lock_guard<std::mutex> g(m_Lock);
  return Route([&](CSerialDeviceLink& l) { return l.SendEncoderTelegram(boardAddress, buffer, postSendDelay); });
}

void CRedundancyDispatcher::SetMode(uint8_t mode) {
  std::lock_guard<std::mutex> g(m_Lock);
  // A value that names neither device selects both.
  Mode = (mode == RDZ_MODE_DEVICE1 || mode == RDZ_MODE_DEVICE2) ? mode : RDZ_MODE_BOTH;
}

// Returns at most one record per call. Queued copies go first; the active link is read only when
// RetagQueue is empty, and its record is handed out itself, with its copies queued for later
// calls. The standby's own records are dropped once re-tagged.
bool CRedundancyDispatcher::PopReceived(TelegramRecord& record) {
  std::lock_guard<std::mutex> g(m_Lock);
  // Starts as no change, so that only a record handled in this call can move the active device.
  NewActive = Active;
  const size_t queued = RetagQueue.size();
  size_t added = 0;
  const uint8_t standby = Other(Active);
  TelegramRecord r;
  while (LinkOf(standby)->PopReceived(r)) RetagReply(standby, r);
  added += RetagQueue.size() - queued;

  bool handedOut = false;
  if (!RetagQueue.empty()) {
    record = RetagQueue.front();
    RetagQueue.pop_front();
    handedOut = true;
  } else if (ActiveLink->PopReceived(record)) {
    RetagReply(Active, record);
    // The queue was empty in this branch, so its whole size is new.
    added += RetagQueue.size();
    handedOut = true;
  }
  // The change waits until the records are handled, so that they are all judged against the same
  // Active and the status info can show both the old and the new device.
  if (NewActive != Active) {
    Active = NewActive;
    ActiveLink = LinkOf(Active);
  }
  // A caller's loop may stop at a telegram without a result (the active device's
  // keep-alive answer, a hand-over's emptied loss): the records queued here are announced
  // like every received one, so that none waits for unrelated traffic.
  for (size_t i = 0; i < added; ++i) ActiveLink->Notify();
  return handedOut;
}

void CRedundancyDispatcher::RetagReply(uint8_t device, TelegramRecord& record) {
  const uint8_t type = record.Type();
  if (type == TGT_COMMAND) {
    // Byte 6 holds the code and must lie inside the telegram; encoder replies need byte 7 for the
    // same reason.
    if (record.Length() > 6) RetagCommand(device, record);
  } else if (type == TGT_ENCODER_COMMAND || type == TGT_ENCODER_REPLY) {
    if (record.Length() > 7) RetagEncoder(device, record);
  }
}

// First handles the codes that change the state of the pair, then looks the others up in
// kCommandRetags. The record may be changed in place, which reaches the application only for the
// active device; copies for either device go into RetagQueue.
void CRedundancyDispatcher::RetagCommand(uint8_t device, TelegramRecord& record) {
  const uint8_t other = Other(device);
  const uint8_t code = record.Telegram[6];
  switch (code) {
    case SM_CONNECTION_OK:
      // The active device's record is handed out by PopReceived anyway; the standby's would be
      // dropped.
      if (device != Active) RetagQueue.push_back(record);
      // Reported once, until the device is lost again. The record goes into the active link's
      // queue, so it is handed out after those queued here.
      if (!Answers(device)) {
        TelegramRecord answers;
        Header(answers.Telegram, kOwnLength);
        answers.Telegram[6] = RDZ_DEVICE_ANSWERS;
        answers.Telegram[7] = device;
        ActiveLink->PushReceived(answers);
        Answers(device) = 1;
      }
      QueueStatusInfo(device, Status1[device - 1], Status2[device - 1]);
      QueueOwn(RDZ_DEVICE_CONNECTED, device);
      return;

    case SM_CONNECTION_LOST:
    case SM_NO_CONNECTION:
      // Hand-over needs an answering partner whose last status shows no alarm. With device 1
      // active and lost and device 2 fit, device 2 gets the four commands and NewActive becomes 2.
      // Otherwise the lost device stays active and the application sees the loss. The keep-alive
      // goes last; its answer passes through the case below, which confirms or changes the choice.
      if (device == Active && Answers(other) && !(Status2[other - 1] & kStatus2Alarm)) {
        // Hand-over: the application gets no 240 or 244 of this device.
        record.Telegram[5] = 0;
        for (uint32_t c : {RDZ_TAKE_OVER, SM_GET_ALARM_STATUS, SM_GET_ENCODER_STATUS, RDZ_KEEP_ALIVE})
          SendTo(other, static_cast<uint8_t>(c));
        NewActive = other;
      }
      Answers(device) = 0;
      // The zeros are for this report only; the stored Status1 and Status2 keep their last values.
      QueueStatusInfo(device, 0, 0);
      QueueOwn(RDZ_DEVICE_LOST, device);
      return;

    case SM_TG_NOT_ACKNOWLEDGED:
      // Byte 10 is overwritten with the device number, but only when the telegram reaches that
      // far.
      if (record.Length() > 10) record.Telegram[10] = device;
      return;

    case RDZ_KEEP_ALIVE: {
      if (record.Length() < kKeepAliveAnswerLength) {
        platform::LogF(LogLevel::Warning, "device %u: a keep-alive answer of %u bytes has no status bytes; ignored",
                       device, record.Length());
        return;
      }
      // Stored as the device sent them, before the standby bit may be cleared in the record below.
      Status1[device - 1] = record.Telegram[7];
      Status2[device - 1] = record.Telegram[8];
      // A device not in standby becomes the active one. One in standby does so only when its
      // partner is silent here and the device misses it too; its standby bit is then cleared, so
      // that the application sees it as active. In the remaining cases the partner is active.
      if (!(record.Telegram[7] & kStatus1Standby)) {
        NewActive = device;
      } else if (!Answers(other) && (record.Telegram[8] & kStatus2MissesOther)) {
        NewActive = device;
        record.Telegram[7] &= static_cast<uint8_t>(~kStatus1Standby);
      } else {
        NewActive = other;
      }
      QueueStatusInfo(device, record.Telegram[7], record.Telegram[8]);
      // On a change the device is asked again, and that answer is handled once the new Active is
      // in force.
      if (NewActive != Active) SendTo(device, RDZ_KEEP_ALIVE);
      return;
    }

    default: break;
  }

  for (const CommandRetag& rt : kCommandRetags) {
    if (rt.from != code) continue;
    const uint32_t length = record.Length();
    const uint32_t need = LayoutLength(TGT_COMMAND, code);
    if (length < need) {
      // The active device's short reply goes to the application's decoding, which reports it
      // there; the standby's would vanish without this line.
      if (device != Active)
        platform::LogF(LogLevel::Warning, "device %u: reply %u of %u bytes is shorter than its %u; ignored", device,
                       code, length, need);
      return;
    }
    const TelegramRecord src = Trimmed(record);
    TelegramRecord out;
    Header(out.Telegram, rt.length ? rt.length : LongerByOne(length));
    out.Telegram[6] = rt.to;
    out.Telegram[7] = device;
    // For 161 the copy runs to the end: a reply of 20 bytes has bytes 7 to 19 moved to 8 to 20,
    // and the length becomes 21.
    const uint32_t last = rt.last ? rt.last : length - 1;
    if (last >= rt.first) std::memcpy(out.Telegram + 8, src.Telegram + rt.first, last - rt.first + 1u);
    RetagQueue.push_back(out);
    return;
  }
}

// Leaves the record as it is, so the active device's reply is handed out unchanged and the tagged
// copy follows it.
void CRedundancyDispatcher::RetagEncoder(uint8_t device, const TelegramRecord& record) {
  const uint8_t sub = record.Telegram[7];
  const uint32_t length = record.Length();
  const TelegramRecord src = Trimmed(record);
  TelegramRecord out;
  std::memcpy(out.Telegram, src.Telegram, 7);
  out.Telegram[8] = device;

  for (const EncoderRetag& rt : kEncoderRetags) {
    if (rt.from != sub) continue;
    const uint32_t need = LayoutLength(record.Type(), sub);
    if (length < need) {
      if (device != Active)
        platform::LogF(LogLevel::Warning, "device %u: encoder reply %u of %u bytes is shorter than its %u; ignored",
                       device, sub, length, need);
      return;
    }
    out.Telegram[4] = LongerByOne(length);
    out.Telegram[7] = rt.to;
    // A reply 56 of 110 bytes copies 102 bytes, 8 to 109, into 9 to 110 and gets length 111. This
    // shift is why the receive table reads the information byte at 109 for 56 and at 110 for 231.
    // The caller's length check keeps length - 8 from wrapping.
    const uint32_t n = rt.count ? rt.count : length - 8;
    std::memcpy(out.Telegram + 9, src.Telegram + 8, n);
    RetagQueue.push_back(out);
    return;
  }
  // Replies in neither table get no copy, so those of the standby device end here.
  if (std::find(std::begin(kEncoderReplies), std::end(kEncoderReplies), sub) == std::end(kEncoderReplies)) return;
  out.Telegram[4] = kEncoderReplyLength;
  out.Telegram[7] = RDZ_ENCODER_REPLY;
  out.Telegram[9] = sub;
  // In a reply of only 8 bytes these two read as 0, because src is trimmed.
  out.Telegram[10] = src.Telegram[8];
  out.Telegram[11] = src.Telegram[9];
  RetagQueue.push_back(out);
}

// Builds a record in the form of a received command telegram, so that it is decoded like one from
// a device.
void CRedundancyDispatcher::QueueOwn(uint8_t code, uint8_t device, std::initializer_list<uint8_t> bytes) {
  TelegramRecord r;
  Header(r.Telegram, kOwnLength + bytes.size());
  r.Telegram[6] = code;
  r.Telegram[7] = device;
  std::copy(bytes.begin(), bytes.end(), r.Telegram + kOwnLength);
  RetagQueue.push_back(r);
}

void CRedundancyDispatcher::QueueStatusInfo(uint8_t device, uint8_t status1, uint8_t status2) {
  // Active and NewActive land in bytes 12 and 13; a hand-over from device 1 to 2 shows 1 and 2
  // there. NewActive must therefore be settled before the call.
  QueueOwn(RDZ_REDUNDANCY_STATUS_INFO, device,
           {status1, status2, static_cast<uint8_t>(Device1Answers), static_cast<uint8_t>(Device2Answers), Active,
            NewActive});
  static_assert(kOwnLength + 6 == kStatusInfoLength);
}

// Goes straight to the link, past Route, so neither Mode nor its limit for silent devices applies.
void CRedundancyDispatcher::SendTo(uint8_t device, uint8_t code) {
  uint8_t t[kHeaderSize + 1];
  Header(t, sizeof t);
  t[6] = code;
  LinkOf(device)->QueueTelegram(t, 0);
}

bool CRedundancyDispatcher::IsConnected() { return GetActiveLink()->IsConnected(); }
bool CRedundancyDispatcher::IsFirstNoConnection() { return GetActiveLink()->IsFirstNoConnection(); }

void CRedundancyDispatcher::ResetFirstNoConnection(int32_t flag) {
  // Settings go to both links, so that they still hold after a hand-over.
  Link1->ResetFirstNoConnection(flag);
  Link2->ResetFirstNoConnection(flag);
}

bool CRedundancyDispatcher::IsOffline() { return GetActiveLink()->IsOffline(); }

void CRedundancyDispatcher::SetOfflineMode(int32_t flag) {
  Link1->SetOfflineMode(flag);
  Link2->SetOfflineMode(flag);
}

int32_t CRedundancyDispatcher::GetDebugValue1() { return GetActiveLink()->GetDebugValue1(); }

void CRedundancyDispatcher::SetDebugValue1(int32_t value) {
  Link1->SetDebugValue1(value);
  Link2->SetDebugValue1(value);
}

int32_t CRedundancyDispatcher::GetDebugValue2() { return GetActiveLink()->GetDebugValue2(); }

void CRedundancyDispatcher::SetDebugValue2(int32_t value) {
  Link1->SetDebugValue2(value);
  Link2->SetDebugValue2(value);
}

void CRedundancyDispatcher::SetAckMode(int32_t flag) {
  Link1->SetAckMode(flag);
  Link2->SetAckMode(flag);
}

bool CRedundancyDispatcher::GetAckMode() {
  CSerialDeviceLink* link = GetActiveLink();
  return link && link->GetAckMode();
}

std::atomic<int32_t>& CRedundancyDispatcher::ByteWanted() {
  CSerialDeviceLink* link = GetActiveLink();
  // The reference belongs to the link active now; one kept over a hand-over still points at the
  // old link.
  return link ? link->ByteWanted() : m_ByteWanted;
}

std::atomic<uint8_t>& CRedundancyDispatcher::LastByte() {
  CSerialDeviceLink* link = GetActiveLink();
  return link ? link->LastByte() : m_LastByte;
}

bool CRedundancyDispatcher::WaitByte(uint8_t& byte, uint32_t timeoutMs) {
  // GetActiveLink has released the lock before the wait starts, so other threads can send and
  // receive meanwhile. The wait stays with this link even if the active device changes.
  return GetActiveLink()->WaitByte(byte, timeoutMs);
}

bool CRedundancyDispatcher::WaitAnyByte(uint8_t& byte, uint32_t timeoutMs, uint32_t count, const uint8_t* set) {
  return GetActiveLink()->WaitAnyByte(byte, timeoutMs, count, set);
}

void CRedundancyDispatcher::StartKeepAliveTimer() {
  std::lock_guard<std::mutex> g(m_Lock);
  // A second start changes nothing while the timer runs.
  if (m_TimerRunning) return;
  KeepAliveTimer->Start(kKeepAliveIntervalMs, [this] { KeepAliveTimerProc(); });
  m_TimerRunning = true;
}

void CRedundancyDispatcher::StopKeepAliveTimer() {
  std::lock_guard<std::mutex> g(m_Lock);
  if (!m_TimerRunning) return;
  KeepAliveTimer->Stop();
  m_TimerRunning = false;
}

bool CRedundancyDispatcher::KeepAliveTimerRunning() const {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_TimerRunning;
}

void CRedundancyDispatcher::KeepAliveTimerProc() {
  std::lock_guard<std::mutex> g(m_Lock);
  for (uint8_t d : {uint8_t{1}, uint8_t{2}}) {
    // Only a silent device with nothing waiting is asked, so keep-alives do not pile up for one
    // that is switched off.
    if (Answers(d) || LinkOf(d)->OutQueueCount() != 0) continue;
    SendTo(d, RDZ_KEEP_ALIVE);
  }
}

uint8_t CRedundancyDispatcher::GetActive() const {
  std::lock_guard<std::mutex> g(m_Lock);
  return Active;
}

// Equals GetActive after each PopReceived, since the change is applied before the lock is
// released.
uint8_t CRedundancyDispatcher::GetNewActive() const {
  std::lock_guard<std::mutex> g(m_Lock);
  return NewActive;
}

uint8_t CRedundancyDispatcher::GetMode() const {
  std::lock_guard<std::mutex> g(m_Lock);
  return Mode;
}

bool CRedundancyDispatcher::DeviceAnswers(uint8_t device) const {
  std::lock_guard<std::mutex> g(m_Lock);
  return Answers(device) != 0;
}

uint8_t CRedundancyDispatcher::GetStatus1(uint8_t device) const {
  std::lock_guard<std::mutex> g(m_Lock);
  // Anything but 1 reads the second device's entry, so the index stays in range.
  return Status1[device == 1 ? 0 : 1];
}

uint8_t CRedundancyDispatcher::GetStatus2(uint8_t device) const {
  std::lock_guard<std::mutex> g(m_Lock);
  return Status2[device == 1 ? 0 : 1];
}

size_t CRedundancyDispatcher::RetagQueueCount() const {
  std::lock_guard<std::mutex> g(m_Lock);
  // Counts the re-tagged records only, not those still waiting in the links.
  return RetagQueue.size();
}

CSerialDeviceLink* CRedundancyDispatcher::GetActiveLink() const {
  // A std::mutex cannot be taken twice by one thread, so code already holding m_Lock must use
  // ActiveLink directly.
  std::lock_guard<std::mutex> g(m_Lock);
  return ActiveLink;
}

}  // namespace vyd::devicelink
