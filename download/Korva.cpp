/*
 * Turns the telegrams of one link into device state and lets callers wait for answers. Outgoing
 * requests pass through SendTelegram and Queue to the interface. ProcessReceived drains the
 * incoming ones, Dispatch routes them by type, and command replies go on by code to an apply
 * method that stores the values before the reply flags are set. Waiting code tests those flags,
 * either while pumping messages or after waking on the notification event. An owned link needs
 * ConnectInterface and then OpenLink before requests can be answered.
 */
#include "download/Korva.h"

#include <algorithm>
#include <vector>

#include "common/Format.h"
#include "download/ComInterface.h"
#include "download/Reply.h"
#include "download/SerialInterface.h"
#include "platform/MessageService.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::download {

IMPLEMENT_RUNTIME_CLASS(CKorva, 1)

namespace {

// The dispatch of received telegrams by their type.
struct TypeEntry {
  uint8_t type;
  bool (CKorva::*handler)(CTelegramData&);
};
constexpr TypeEntry kTypes[] = {
    {TGT_COMMAND, &CKorva::OnCommandTelegram},
    {TGT_TEXT_LINE, &CKorva::OnTextTelegram},
    {TGT_TEXT, &CKorva::OnTextTelegram},
    {TGT_TEXT_REPLY, &CKorva::OnTextTelegram},
    {TGT_LINK_STATE, &CKorva::OnLinkState},
    {TGT_ENCODER_COMMAND, &CKorva::OnBoardTelegram},
    {TGT_ENCODER_REPLY, &CKorva::OnBoardTelegram},
    {TGT_S0_COMMAND, &CKorva::OnS0Telegram},
    {TGT_N, &CKorva::OnNTelegram},
    {TGT_DL_RESPONSE, &CKorva::OnDownloadResponse},
};

// Where the codec list ends at the latest.
constexpr size_t kMaxCodecListEntries = 30;
// The download response that acknowledges slot 0.
constexpr uint8_t kSlotAckStatus = 15;

}  // namespace

// The reply table: a code, what its reply does, and the flags it sets afterwards.
struct CKorva::ReplyEntry {
  uint8_t code;
  void (CKorva::*apply)(const CReply&);
  // Places an entry does not fill are 0, and OnCommandTelegram passes those zeros to Set as well.
  int flags[3];
};

const CKorva::ReplyEntry CKorva::kReplies[] = {
    {1, &CKorva::ApplyConfigParameter, {kFlagConfigParameters}},
    {3, &CKorva::ApplyAllConfigParameters, {kFlagConfigParameters}},
    {21, &CKorva::ApplyCounters, {kFlagCounters}},
    {28, &CKorva::ApplyDeviceInfo, {kFlagDeviceInfo}},
    {29, &CKorva::ApplyStatus, {kFlagStatusOrLink, kFlagStatus, kFlagS0}},
    {36, &CKorva::ApplyBoardBytes, {kFlagBoardBytes}},
    {43, &CKorva::ApplyDownloadAnswer, {}},
    {56, &CKorva::ApplyCodecList, {kFlagCodecList}},
    {68, &CKorva::ApplyS0Channel, {kFlagS0}},
    {80, &CKorva::ApplyStoredNumbers, {kFlagStoredNumbers}},
    {105, &CKorva::ApplyNameLookup, {}},
    {107, &CKorva::ApplySystemParameters, {kFlagSystemParameters}},
    {172, &CKorva::ApplyAlarmUpdate, {kFlagAlarmUpdate}},
    {174, &CKorva::ApplyCode174, {kFlagCode174}},
    {175, &CKorva::ApplyCode175, {kFlagCode175}},
};

CKorva::CKorva(platform::Clock* clock) : clock_(clock ? *clock : platform::DefaultClock()) {
  system_.Set(28, 1, false);
  config_.SetSender(this);
  system_.SetSender(this);
}

CKorva::~CKorva() {
  // Slave units hold the same interface pointer as borrowers, so they are cleared before the
  // interface is closed.
  ClearSlaveUnits();
  if (ownedInterface_) ownedInterface_->Close();
}

void CKorva::Serialize(CArchive& ar) {
  ar.Int(storedInteger_);
  config_.Serialize(ar);
  accessLevel_.store(0);
}

// ---- sending

bool CKorva::SendText(std::string_view text, int subAddress, uint32_t postSendDelay) {
  if (!interface_) return false;
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  CTextTelegram t;
  if (!BuildTextBytes(t, bytes.data(), bytes.size(), postSendDelay,
                      static_cast<uint8_t>(subAddress < 0 ? subAddress_ : subAddress)))
    return false;
  return Queue(t);
}

bool CKorva::SendTelegram(CTelegram& telegram, int subAddress) {
  if (!interface_) return false;
  telegram.SetByte(1, static_cast<uint8_t>(subAddress < 0 ? subAddress_ : subAddress));
  return Queue(telegram);
}

// Callers check interface_ first, because it is used here without a test.
bool CKorva::Queue(const CTelegramData& telegram) {
  if (interface_->Send(telegram)) {
    queueFullShown_.store(false);
    return true;
  }
  // The exchange lets a single caller win when two threads are refused at the same time, so one
  // box appears.
  if (!queueFullShown_.exchange(true))
    platform::MessageBox(kSendQueueFullText, "Error", platform::MB_OK | platform::MB_ICONWARNING);
  return false;
}

bool CKorva::Disconnect() {
  CCommandTelegram t;
  BuildCommand(t, 0, {kCmdDisconnect});
  return SendTelegram(t, -1);
}

bool CKorva::ResetDevice() {
  if (!interface_) return false;
  CTextTelegram t;
  BuildText(t, "reset", 5000, 0);
  t.SetByte(1, static_cast<uint8_t>(subAddress_));
  return Queue(t);
}

// ---- the link

void CKorva::SetDialogs(CDeviceDialogs* dialogs) {
  dialogs_ = dialogs;
  // A borrowed interface keeps the dialogs its owner gave it.
  if (interface_ && !borrowed_) interface_->SetDialogs(dialogs);
}

// Stores the pointer without taking ownership; only ownedInterface_ keeps an interface alive.
void CKorva::AttachInterface(CComInterface* port, int subAddress, bool borrowed) {
  interface_ = port;
  borrowed_ = borrowed;
  subAddress_ = subAddress;
  {
    std::lock_guard<std::mutex> g(boardsLock_);
    boards_.SetSender(this, static_cast<uint8_t>(subAddress));
  }
  config_.SetSender(this);
  system_.SetSender(this);
}

void CKorva::ConnectInterface(const platform::WindowHandle& window, uint32_t telegramId, uint32_t notifyId) {
  window_ = window;
  notifyId_ = notifyId;
  if (!interface_) {
    // The clock is read only here, so SetInterfaceClock has no effect on an interface that already
    // exists.
    ownedInterface_ = std::make_unique<CSerialInterface>(interfaceClock_);
    interface_ = ownedInterface_.get();
  } else if (!borrowed_) {
    // An existing link is closed before its target window and name change; OpenLink must follow to
    // use it again.
    interface_->Close();
  }
  interface_->SetTarget(window, telegramId);
  interface_->SetInterfaceName(interfaceName_);
  if (!borrowed_) interface_->SetDialogs(dialogs_);
  AttachInterface(interface_, 0, borrowed_);
}

bool CKorva::OpenLink() {
  if (!interface_) return false;
  if (!interface_->Open(interfaceName_)) return false;
  // One call may not release the threads, so it is repeated until the returned count is no longer
  // above 0.
  while (interface_->SuspendThreads(false) > 0) {
  }
  return true;
}

bool CKorva::CloseLink(bool deleteInterface) {
  if (!interface_) return false;
  if (borrowed_) return true;
  interface_->Close();
  if (deleteInterface) {
    {
      std::lock_guard<std::mutex> g(boardsLock_);
      boards_.SetSender(nullptr, static_cast<uint8_t>(subAddress_));
    }
    // From here on SendTelegram, Request and WaitForReply return false until an interface is
    // attached again.
    interface_ = nullptr;
    ownedInterface_.reset();
  }
  return true;
}

// ---- receiving

void CKorva::ProcessReceived() {
  if (!interface_) return;
  bool handled = false;
  std::unique_ptr<CTelegramData> t;
  // Dispatch must stand to the left of the || below: the other way round, the first handled
  // telegram would short-circuit the rest of the batch, which would be popped but not dispatched.
  while (interface_->PopReceived(t)) {
    t->SetByte(2, 0);
    t->SetByte(3, 0);
    // a batch that ends with a console text still reports the replies before it
    handled = Dispatch(*t) || handled;
  }
  if (handled) Notify();
}

bool CKorva::Dispatch(CTelegramData& t) {
  const uint8_t type = t.GetByte(5);
  // The entries point to virtual methods, so an override in a derived class is reached through the
  // same table. An unknown type counts as not handled.
  for (const TypeEntry& e : kTypes)
    if (e.type == type) return (this->*e.handler)(t);
  return false;
}

void CKorva::Notify() {
  // The event resets itself when it releases a waiter, so it can wake a waiter for any batch; the
  // flags tell which reply came.
  notificationEvent_.Set();
  // An object that was not connected to a window sets only the event.
  if (window_ && notifyId_) platform::PostMessage(window_, platform::WM_COMMAND, notifyId_, 0);
}

bool CKorva::OnCommandTelegram(CTelegramData& t) {
  const CReply r(t);
  if (!r.Has(6)) return false;
  for (const ReplyEntry& e : kReplies) {
    if (e.code != r[6]) continue;
    (this->*e.apply)(r);
    // Flags come after apply, so code that sees one finds the values stored. They are set even
    // when the reply was too short to store anything: a flag means that a reply came, not that
    // each value is new.
    for (int f : e.flags) flags_.Set(f);
    return true;
  }
  return false;
}

bool CKorva::OnLinkState(CTelegramData& t) {
  const CReply r(t);
  const auto state = r.Byte(6);
  // A missing byte or a value above 1 changes nothing, neither state nor alarm.
  if (!state || *state > 1) return false;
  linkState_.store(*state);
  alarms_.SetAlarm(kLinkDownAlarm, *state == 0);
  flags_.Set(kFlagStatusOrLink);
  flags_.Set(kFlagLinkReport);
  return true;
}

bool CKorva::OnBoardTelegram(CTelegramData& t) {
  bool handled = false;
  {
    std::lock_guard<std::mutex> g(boardsLock_);
    // The lock covers the whole board dispatch, so a worker cannot empty the list while a board is
    // being filled.
    handled = boards_.Dispatch(CReply(t), flags_);
  }
  if (!handled) return false;
  flags_.Set(kFlagBoardTelegram);
  return true;
}

// Returns false because console text alone should not wake code that waits for replies.
bool CKorva::OnTextTelegram(CTelegramData& t) {
  const size_t length = t.GetLength();
  t.SetByte(length, 0);
  size_t from = kHeaderSize;
  // The type has to be tested before the line break is written, since byte 5 holds the type and is
  // overwritten by it.
  if (t.GetByte(5) == TGT_TEXT_LINE) {
    // a line of the console starts on a line of its own
    t.SetByte(4, '\r');
    t.SetByte(5, '\n');
    from = 4;
  }
  std::string text;
  // The loop stops at the NUL set above or at an earlier one, and at the capacity in any case.
  for (size_t p = from; p < t.Capacity() && t.GetByte(p) != 0; ++p) text += static_cast<char>(t.GetByte(p));
  textSink_.Append(text);
  return false;
}

bool CKorva::OnS0Telegram(CTelegramData&) {
  return false;
}

bool CKorva::OnNTelegram(CTelegramData&) {
  return false;
}

bool CKorva::OnDownloadResponse(CTelegramData& t) {
  const CReply r(t);
  downloadStatus_.store(r[6]);
  downloadDetail_.store(r[7]);
  // This mark stays until ClearSlotZeroAcknowledged, while status and detail follow each response:
  // after 15/0 and then 15/1 the detail is 1 and the mark is still set.
  if (r[6] == kSlotAckStatus && r[7] == 0) slotZeroAck_.store(true);
  // Set last, so that a woken worker reads the values of this response. The false result keeps the
  // general notification out of it.
  downloadResponseEvent_.Set();
  return false;
}

CObject* CKorva::FindByName(std::string_view) {
  return nullptr;
}

// ---- the replies

void CKorva::ApplyConfigParameter(const CReply& r) {
  if (r.Has(7, 2)) config_.Set(r[7], r[8], false);
}

void CKorva::ApplyAllConfigParameters(const CReply& r) {
  if (r.Length() > 7) config_.CopyFromFirst(r.Data() + 7, r.Length() - 7);
}

void CKorva::ApplyCounters(const CReply& r) {
  // The second record begins 13 positions after the first, at 7 + 13 = 20.
  counters_[0].Fill(r, 7);
  counters_[1].Fill(r, 20);
}

void CKorva::ApplyDeviceInfo(const CReply& r) {
  deviceInfo_.Fill(r);
}

void CKorva::UpdateAlarmsFrom7(const CReply& r) {
  const size_t n = alarms_.SourceSize();
  // All or nothing: a reply that lacks part of the alarm bytes leaves the alarms as they were.
  if (!r.Has(7, n)) return;
  std::vector<uint8_t> bytes(r.Data() + 7, r.Data() + 7 + n);
  alarms_.Update(bytes.data());
}

// Each field has its own length check, so a short status reply updates what it contains and leaves
// the rest alone.
void CKorva::ApplyStatus(const CReply& r) {
  UpdateAlarmsFrom7(r);
  if (auto b = r.Byte(16)) statusByte_ = *b;
  if (r.Has(18)) s0_.SetText(r.Text(18));
  // The mask keeps bits 1 to 3: 0x13 is stored as 2. The result is even, so it differs from the 1
  // that GetAccessState stores for an open device.
  if (r.Length() > 31) accessLevel_.store(r[31] & 0x0E);
}

void CKorva::ApplyBoardBytes(const CReply& r) {
  std::lock_guard<std::mutex> g(boardsLock_);
  // Byte 7 + i belongs to board i in list order; boards beyond the end of the reply keep their
  // value.
  for (size_t i = 0; i < boards_.Count(); ++i)
    if (auto b = r.Byte(7 + i)) boards_.Board(i)->Decoder().parameterE = *b;
}

void CKorva::ApplyDownloadAnswer(const CReply&) {
  // Wakes the waiter but leaves status and detail at the values of the last download response.
  downloadResponseEvent_.Set();
}

void CKorva::ApplyCodecList(const CReply& r) {
  // The bytes 0x81, 0x71, 0x80, 0 give one board at 0x81 and one slave unit at 0x71: 0x80 fits
  // neither range, and 0 ends the list.
  std::vector<uint8_t> boards, units;
  for (size_t i = 0; i < kMaxCodecListEntries; ++i) {
    const auto a = r.Byte(7 + i);
    if (!a || *a == 0) break;
    if (*a >= 0x81) boards.push_back(*a);
    if (*a >= 0x71 && *a <= 0x7F) units.push_back(*a);
  }
  std::lock_guard<std::mutex> g(boardsLock_);
  boards_.ResizeBoards(boards.size(), this, static_cast<uint8_t>(subAddress_));
  for (size_t k = 0; k < boards.size(); ++k) boards_.Board(k)->SetAddress(boards[k]);
  boards_.ResizeSlaves(units.size(), *this);
  for (size_t k = 0; k < units.size(); ++k) {
    CKorva* unit = boards_.Slave(k);
    // The unit borrows this interface and uses its list address as sub-address. It locks its own
    // boardsLock_, a different mutex from the one held here.
    unit->AttachInterface(interface_, units[k], true);
  }
}

void CKorva::ApplyS0Channel(const CReply& r) {
  s0_.FillChannel(r);
}

void CKorva::ApplyStoredNumbers(const CReply& r) {
  s0_.FillNumbers(r);
}

void CKorva::ApplyNameLookup(const CReply& r) {
  const auto b = r.Byte(7);
  if (b && *b != 0xFF) FindByName(r.Text(9));
}

void CKorva::ApplySystemParameters(const CReply& r) {
  // Fills parameters 0 to 29 from positions 7 to 36; those missing from the reply stay unchanged.
  for (size_t i = 0; i < 30; ++i)
    if (auto b = r.Byte(7 + i)) system_.Set(i, *b, false);
}

void CKorva::ApplyAlarmUpdate(const CReply& r) {
  UpdateAlarmsFrom7(r);
}

void CKorva::ApplyCode174(const CReply& r) {
  if (auto b = r.Byte(7)) code174_ = *b;
}

void CKorva::ApplyCode175(const CReply& r) {
  code175_.Fill(r);
}

// ---- the boards

size_t CKorva::BoardCount() const {
  std::lock_guard<std::mutex> g(boardsLock_);
  return boards_.Count();
}

std::vector<CAudioCodecBoard> CKorva::BoardsCopy() const {
  std::lock_guard<std::mutex> g(boardsLock_);
  std::vector<CAudioCodecBoard> copy;
  copy.reserve(boards_.Count());
  for (size_t i = 0; i < boards_.Count(); ++i) copy.push_back(*boards_.Board(i));
  return copy;
}

void CKorva::ClearBoards() {
  std::lock_guard<std::mutex> g(boardsLock_);
  boards_.Clear();
}

void CKorva::ClearSlaveUnits() {
  std::lock_guard<std::mutex> g(boardsLock_);
  boards_.ClearSlaves();
}

// ---- requests and waits

bool CKorva::Request(uint8_t code, int flag, bool wait, uint32_t seconds, bool useEvent) {
  if (!interface_) return false;
  // Cleared before sending: an older answer must not pass for the new one, and clearing later
  // could wipe out a quick answer.
  flags_.Clear(flag);
  CCommandTelegram t;
  BuildCommand(t, 0, {code});
  // a request the interface refuses (its send queue is full) is not under way: no answer
  // is waited for
  if (!SendTelegram(t, -1)) return false;
  // Without wait, true means only that the telegram was queued.
  if (!wait) return true;
  return useEvent ? WaitForReplyEvent(flag, seconds) : WaitForReply(flag, seconds);
}

bool CKorva::WaitForReply(int flag, uint32_t seconds, const std::atomic<int>* abort) {
  // Tested again during the wait, because messages handled in the nested loop may close or detach
  // the interface.
  auto aborted = [&] { return (abort && abort->load() != 0) || !interface_ || !interface_->IsRunning(); };
  if (aborted()) return false;
  const uint32_t full = seconds * 1000;
  platform::WaitOptions options;
  options.clock = &clock_;
  platform::WaitPumping([&] { return flags_.Test(flag) || aborted(); }, full, options);
  // The flag decides, not the reason the wait ended, so a reply that came together with an abort
  // still counts.
  return flags_.Test(flag);
}

bool CKorva::WaitForReplyEvent(int flag, uint32_t seconds, platform::Event* extra) {
  // Stands in for a missing extra event; it is not signalled, so the wait has two events in either
  // case.
  platform::Event never(platform::Event::Kind::Manual);
  platform::Event* other = extra ? extra : &never;
  const uint32_t full = seconds * 1000;
  const uint32_t start = clock_.TickCount();
  uint32_t remaining = full;
  for (;;) {
    // Index 0 is the notification event; the extra event and the timeout both end the wait with
    // false.
    if (clock_.WaitAny({&notificationEvent_, other}, remaining) != 0) return false;
    if (flags_.Test(flag)) return true;
    const uint32_t passed = platform::TicksSince(start, clock_.TickCount());
    if (passed >= full) return false;
    // A batch with other replies wakes the wait too, so only the rest is waited for: of 2000 ms,
    // 1500 remain after a wake-up at 500.
    remaining = full - passed;
  }
}

int CKorva::GetAccessState(bool useEvent) {
  // With the link down no request is sent. Otherwise the two waits can take 2 s each.
  if (linkState_.load() == 1 && RequestStatus(true, 2, useEvent)) {
    // Here the access level stays as the status reply set it.
    if (!RequestSystemParameters(true, 2, useEvent)) return 1;
    accessLevel_.store(1);
    return 2;
  }
  accessLevel_.store(0);
  return 0;
}

bool CKorva::Login(UiOwner owner, bool useEvent) {
  const int state = GetAccessState(useEvent);
  // Without a device no password is asked for, and an open device needs none.
  if (state == 0) return false;
  if (state == 2) return true;
  std::string password;
  if (!dialogs_ || !dialogs_->RunLogin(owner, password)) return false;
  std::unique_ptr<CWaitWindow> wait = dialogs_->CreateWaitWindow(owner);
  if (wait) wait->Show(kCheckingPasswordText);
  CTextTelegram t;
  if (BuildText(t, Format("help %s", password.c_str()), 0, 0)) SendTelegram(t, -1);
  // The results of these two requests are not used; GetAccessState asks again at the end and
  // decides.
  RequestSystemParameters(true, 2, useEvent);
  RequestStatus(true, 4, useEvent);
  if (wait) wait->Hide();
  return GetAccessState(useEvent) == 2;
}

bool CKorva::SearchSlaveUnits(bool show, uint32_t seconds, UiOwner window) {
  std::unique_ptr<CWaitWindow> wait = dialogs_ ? dialogs_->CreateWaitWindow(window) : nullptr;
  flags_.Clear(kFlagCodecList);
  if (show && wait) wait->Show(kSearchingSlaveUnitsText);
  // show also serves as the wait argument: when it is false, Request returns once the command is
  // queued, and found says no more than that.
  const bool found = Request(kCmdSearchSlaveUnits, kFlagCodecList, show, seconds, false);
  // Runs whether or not an answer came, and keeps handling messages so that later codec lists are
  // still applied.
  WaitForReply(0, kSlaveSearchPauseSeconds);
  if (wait) wait->Hide();
  return found;
}

}  // namespace vyd::download
