/*
 * Runs the link as a state machine driven by timers: the public calls store what is wanted and arm
 * a timer, and OnTimer does the work and reports through Reply. Three fields carry the state
 * between the steps. counter_ counts acknowledgement time-outs and is -1 while they are to be
 * ignored, broken_ remembers that a break has been reported, and wanted_ tells whether a restarted
 * controller should get the link back.
 */
#include "core/LinkManager.h"

#include "core/Envelope.h"
#include "platform/Log.h"

namespace vyd::core {

using platform::FAILED;

namespace {
// PMode of Init: acknowledged mode.
constexpr int16_t kModeAcknowledged = 'B';
}  // namespace

CLinkManager::CLinkManager(LinkSetup setup) : setup_(std::move(setup)) {
  if (!setup_.timeoutCount) setup_.timeoutCount = [] { return uint16_t{80}; };
  // Needs the time-out count, so the default above must be in place first. With its 80 the pause
  // starts at 2000 ms, and the first re-open already waits 4000 ms.
  reopenPause_ = Period();
}

void CLinkManager::SetController(std::shared_ptr<sti::ISTI_Logical> controller) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  controller_ = std::move(controller);
}

std::shared_ptr<sti::ISTI_Logical> CLinkManager::Controller() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return controller_;
}

uint32_t CLinkManager::Period() const {
  // The integer division comes first, so the period moves in whole seconds: a count of 100 gives
  // 2, thus 2000 ms.
  const uint32_t p = static_cast<uint32_t>(setup_.timeoutCount() / 40) * 1000;
  return p == 0 ? kMinPeriodMs : p;
}

CLinkManager::Snapshot CLinkManager::Take() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  // One lock covers the whole copy, so the ids and the packet size belong together. The shared
  // pointer keeps the controller alive during the calls even if SetController replaces it
  // meanwhile.
  return Snapshot{controller_, ep_, sp_, packet_};
}

void CLinkManager::Init(const Snapshot& s) const {
  if (!s.controller) return;
  s.controller->Init(static_cast<int16_t>(s.sp), static_cast<int16_t>(s.ep), kModeAcknowledged, 0,
                     static_cast<int16_t>(setup_.timeoutCount()), static_cast<int16_t>(s.packet));
}

void CLinkManager::SetCounter(int32_t v) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  counter_ = v;
}

int16_t CLinkManager::SocketState() const {
  const auto controller = Controller();
  if (!controller) return kStateUnknown;
  int16_t state = kStateUnknown;
  // A failed query counts as unknown, which matches neither the established nor the closed state.
  if (FAILED(controller->get_SocketState(&state))) return kStateUnknown;
  return state;
}

void CLinkManager::Connect(uint16_t ep, uint16_t sp, uint16_t packetSize) {
  {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    ep_ = ep;
    sp_ = sp;
    packet_ = packetSize;
    wanted_ = true;
  }
  Arm(kTimerConnect, kShortDelayMs);
}

void CLinkManager::Disconnect() {
  {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    wanted_ = false;
  }
  Arm(kTimerDisconnect, kShortDelayMs);
}

void CLinkManager::ShutdownClose() {
  {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    wanted_ = false;
  }
  Arm(kTimerShutdownClose, kShutdownCloseMs);
}

bool CLinkManager::ControllerRestarted() {
  {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    if (!wanted_) return false;
  }
  Arm(kTimerReopen, kShortDelayMs);
  return true;
}

void CLinkManager::ArmProfileTimeout() {
  // On a closed link no answer is to be expected, so the time-out is reported almost at once.
  Arm(kTimerProfileTimeout, SocketState() == kStateClosed ? kProfileTimeoutClosedMs : kProfileTimeoutMs);
}

void CLinkManager::OnTimer(uint32_t id) {
  const uint32_t p = Period();
  switch (id) {
    case kTimerConnect: {
      Kill(kTimerConnect);
      Kill(kTimerReopen);
      // Time-outs still arriving from an earlier link must not start a re-open during this
      // attempt.
      SetCounter(-1);
      const Snapshot s = Take();
      Init(s);
      if (s.controller) s.controller->Open();
      Arm(kTimerPoll, p / 2);
      Arm(kTimerSimulatorFallback, kSimulatorFallbackMs);
      Arm(kTimerConnectFailure, kConnectFailureMs);
      break;
    }
    case kTimerPoll: {
      // The timer is left running here, so the state is looked at again on the next tick.
      if (SocketState() != kStateEstablished) break;
      Kill(kTimerReopenNow);
      Kill(kTimerReopen);
      Kill(kTimerPoll);
      Kill(kTimerConnectFailure);
      Kill(kTimerSimulatorFallback);
      {
        std::lock_guard<std::recursive_mutex> g(mutex_);
        // Clearing the mark lets the next break be reported again, and a counter of 0 turns the
        // counting of time-outs back on.
        broken_ = 0;
        counter_ = 0;
      }
      Reply(LinkUpReply());
      break;
    }
    case kTimerSimulatorFallback: {
      Kill(kTimerSimulatorFallback);
      Kill(kTimerReopen);
      {
        std::lock_guard<std::recursive_mutex> g(mutex_);
        counter_ = -1;
        packet_ = kDefaultPacketSize;
        // With the ensemble id 256 this gives 257. SimulatorOnly recognises the fallback by just
        // this relation. The poll timer is still running and reports success on these ports too.
        sp_ = static_cast<uint16_t>(ep_ + 1);
      }
      platform::LogLine(platform::LogLevel::Info,
                        "the STI-C link did not come up within 10 s: trying the simulator's ports");
      const Snapshot s = Take();
      Init(s);
      if (s.controller) s.controller->Open();
      break;
    }
    case kTimerConnectFailure: {
      Kill(kTimerReopen);
      Kill(kTimerPoll);
      Kill(kTimerConnectFailure);
      Init(Take());
      {
        std::lock_guard<std::recursive_mutex> g(mutex_);
        counter_ = -1;
        // After giving up, a restarted controller must not bring the link back by itself.
        wanted_ = false;
      }
      Reply(LinkFailedReply());
      break;
    }
    case kTimerDisconnect: {
      Kill(kTimerDisconnect);
      Kill(kTimerReopen);
      SetCounter(-1);
      if (auto c = Controller()) c->Close();
      // Gives the close time to finish: a count of 80 waits 3 s, one below 40 waits 1 s.
      Arm(kTimerDisconnectCheck, (static_cast<uint32_t>(setup_.timeoutCount() / 40) + 1) * 1000);
      break;
    }
    case kTimerDisconnectCheck: {
      Kill(kTimerDisconnectCheck);
      Kill(kTimerReopen);
      SetCounter(-1);
      const int16_t state = SocketState();
      // An unknown state, as without a controller, is reported as "ERROR".
      Reply(LinkDownReply(state == kStateClosed || state == kStateClosing));
      break;
    }
    case kTimerShutdownClose: {
      Kill(kTimerShutdownClose);
      Kill(kTimerReopen);
      SetCounter(-1);
      if (auto c = Controller()) c->Close();
      break;
    }
    case kTimerReopen: {
      Kill(kTimerReopen);
      bool report = false;
      uint32_t pause = 0;
      {
        std::lock_guard<std::recursive_mutex> g(mutex_);
        // The limit is tested before adding, so the pause can pass 30 s by less than one period:
        // with 7000 ms it goes 14000, 21000, 28000, 35000 and then stays.
        if (reopenPause_ < kMaxReopenPauseGrowth) reopenPause_ += p;
        pause = reopenPause_;
      }
      Init(Take());
      {
        std::lock_guard<std::recursive_mutex> g(mutex_);
        counter_ = -1;
        // Test and mark happen under one lock, so further rounds stay silent until the poll has
        // seen the link up.
        if (broken_ == 0) {
          report = true;
          broken_ = 1;
        }
      }
      if (report) Reply(LinkBrokenReply());
      Arm(kTimerReopenNow, pause);
      break;
    }
    case kTimerReopenNow: {
      Kill(kTimerReopen);
      Kill(kTimerPoll);
      Kill(kTimerReopenNow);
      // Counting starts before the link is up, so time-outs during a vain attempt lead to the next
      // re-open. No connect-failure timer is armed here, so the attempts are not ended by one.
      SetCounter(0);
      if (auto c = Controller()) c->Open();
      Arm(kTimerPoll, p / 2);
      break;
    }
    case kTimerProfileTimeout: {
      Kill(kTimerProfileTimeout);
      if (setup_.profileTimeout) setup_.profileTimeout();
      break;
    }
    default:
      break;
  }
}

void CLinkManager::OnAckTimeOut() {
  bool reopen = false;
  {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    if (counter_ == -1) return;
    // With the limit 2 the first two time-outs raise the counter to 2 and the third arms the
    // re-open.
    if (counter_ >= limit_)
      reopen = true;
    else
      ++counter_;
  }
  if (reopen) Arm(kTimerReopen, kShortDelayMs);
}

void CLinkManager::OnZudeReconnectNeeded() {
  {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    // While a break is reported, the "OK" of the poll will tell of the new link, so no "RESYNC" is
    // sent.
    if (broken_ != 0) return;
  }
  Reply(LinkResyncReply());
}

bool CLinkManager::SimulatorOnly() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  // The cast wraps as the fallback does: 65535 pairs with 0.
  return sp_ == static_cast<uint16_t>(ep_ + 1);
}

int16_t CLinkManager::EpId() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return static_cast<int16_t>(ep_);
}
void CLinkManager::SetEpId(int16_t v) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  // Only stored; the controller gets the new id with the next Init.
  ep_ = static_cast<uint16_t>(v);
}
uint16_t CLinkManager::SpId() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return sp_;
}
void CLinkManager::SetSpId(uint16_t v) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  sp_ = v;
}
int32_t CLinkManager::TimeOutCountMax() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return limit_;
}
void CLinkManager::SetTimeOutCountMax(int32_t v) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  // A limit of 0 makes the first counted time-out re-open the link.
  limit_ = v;
}
uint16_t CLinkManager::PacketSize() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return packet_;
}
int32_t CLinkManager::Counter() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return counter_;
}
uint32_t CLinkManager::ReopenPause() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return reopenPause_;
}
bool CLinkManager::Broken() const {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  return broken_ != 0;
}

}  // namespace vyd::core
