#pragma once
// The core's handling of the STI-C link of the STI controller: opening it on the main
// program's request (falling back to the simulator's ports after 10 s and giving up after
// 20 s), watching it, re-opening it with a growing pause after acknowledgement time-outs,
// and closing it. It reports the link's state as command envelopes through the reply
// function. Everything runs from timers of the core's window; the COM calls that ask for
// a connection only arm a timer and return.
//
// Timers (ids of the core's window):
//   1002 connect         Init, Open; arms 1007 (poll every P/2), 1008 (10 s), 1011 (20 s)
//   1007 poll            ESTABLISHED: stops the others, "OK"
//   1008 simulator       packet size 128, service-provider id := ensemble-provider id + 1
//   1011 connect failure Init without Open, "ERROR"
//   1004 disconnect      Close; arms 1009 after (count / 40 + 1) s
//   1009 check           CLOSED or CLOSING: "OK", else "ERROR"
//   1005 shutdown close  Close
//   1006 re-open         the pause grows by P (below 30 s), Init, "BROKEN" once, arms 1010
//   1010 re-open now     Open, polling again
//   1003 profile time-out  the profile time-out envelope (through the window's 3003)
// P is (VYD_TimeoutCount / 40) * 1000 ms; a count below 40 gives 0, taken as 1000 ms so
// that the poll and the re-open do not spin.
//
// The link fields are guarded by a lock: the window thread and the threads of the
// controller's events (AckTimeOut, ZudeReconnectNeeded, SendIt) use them at once. The
// controller is called without the lock held.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sti/pavonel/PavonelInterfaces.h"

namespace vyd::core {

inline constexpr uint32_t kTimerConnect = 1002;
inline constexpr uint32_t kTimerProfileTimeout = 1003;
inline constexpr uint32_t kTimerDisconnect = 1004;
inline constexpr uint32_t kTimerShutdownClose = 1005;
inline constexpr uint32_t kTimerReopen = 1006;
inline constexpr uint32_t kTimerPoll = 1007;
inline constexpr uint32_t kTimerSimulatorFallback = 1008;
inline constexpr uint32_t kTimerDisconnectCheck = 1009;
inline constexpr uint32_t kTimerReopenNow = 1010;
inline constexpr uint32_t kTimerConnectFailure = 1011;

inline constexpr uint16_t kDefaultEpId = 256;
inline constexpr uint16_t kDefaultSpId = 768;
inline constexpr uint16_t kDefaultPacketSize = 128;
inline constexpr int32_t kDefaultTimeOutCountMax = 2;
inline constexpr uint32_t kMaxReopenPauseGrowth = 30000;
inline constexpr uint32_t kShortDelayMs = 50;
inline constexpr uint32_t kSimulatorFallbackMs = 10000;
inline constexpr uint32_t kConnectFailureMs = 20000;
inline constexpr uint32_t kShutdownCloseMs = 100;
inline constexpr uint32_t kProfileTimeoutClosedMs = 10;
inline constexpr uint32_t kProfileTimeoutMs = 20000;
// Used where the time-out count gives a period of 0.
inline constexpr uint32_t kMinPeriodMs = 1000;

// Socket states of the controller.
inline constexpr int16_t kStateClosed = 100;
inline constexpr int16_t kStateEstablished = 103;
inline constexpr int16_t kStateClosing = 108;
// No controller, or it did not answer.
inline constexpr int16_t kStateUnknown = -1;

// The window's timers as the link handling arms and kills them (from any thread).
class ILinkTimers {
 public:
  virtual ~ILinkTimers() = default;
  virtual void ArmTimer(uint32_t id, uint32_t ms) = 0;
  virtual void KillTimer(uint32_t id) = 0;
};

struct LinkSetup {
  ILinkTimers* timers = nullptr;
  // Writes one envelope to the main program (the command channel).
  std::function<void(const std::string& envelope)> reply;
  // The shared time-out count (VYD_TimeoutCount).
  std::function<uint16_t()> timeoutCount;
  // Timer 1003 has run out: the window reports the profile time-out (3003).
  std::function<void()> profileTimeout;
};

class CLinkManager {
 public:
  explicit CLinkManager(LinkSetup setup);

  void SetController(std::shared_ptr<sti::ISTI_Logical> controller);
  std::shared_ptr<sti::ISTI_Logical> Controller() const;

  // IVYDCore::Connect and Disconnect: store and arm; the timers do the work.
  void Connect(uint16_t ep, uint16_t sp, uint16_t packetSize);
  void Disconnect();
  // The main program's shutdown: the link is closed after 100 ms.
  void ShutdownClose();
  // After ReadProfile's requests: the profile time-out, 10 ms when the link is closed,
  // else 20 s.
  void ArmProfileTimeout();
  void OnTimer(uint32_t id);

  // The controller was made anew (its server had ended and was started again): a link
  // that the main program asked for and has not given up is re-opened on the new one as
  // after acknowledgement time-outs ("BROKEN" once, "OK" when it is up again). True when
  // the link is re-opened so.
  bool ControllerRestarted();

  // Events of the controller.
  void OnAckTimeOut();
  void OnZudeReconnectNeeded();
  // The frames go to the simulator only (the ids after the simulator fallback).
  bool SimulatorOnly() const;

  // The properties.
  int16_t EpId() const;
  void SetEpId(int16_t v);
  uint16_t SpId() const;
  void SetSpId(uint16_t v);
  int32_t TimeOutCountMax() const;
  void SetTimeOutCountMax(int32_t v);

  // The state of the controller's link (kStateUnknown without a controller).
  int16_t SocketState() const;
  uint32_t Period() const;
  // For tests.
  uint16_t PacketSize() const;
  int32_t Counter() const;
  uint32_t ReopenPause() const;
  bool Broken() const;

 private:
  struct Snapshot {
    std::shared_ptr<sti::ISTI_Logical> controller;
    uint16_t ep, sp, packet;
  };
  Snapshot Take() const;
  void Init(const Snapshot& s) const;
  void Arm(uint32_t id, uint32_t ms) { setup_.timers->ArmTimer(id, ms); }
  void Kill(uint32_t id) { setup_.timers->KillTimer(id); }
  void Reply(const std::string& envelope) {
    if (setup_.reply) setup_.reply(envelope);
  }
  void SetCounter(int32_t v);

  LinkSetup setup_;
  mutable std::recursive_mutex mutex_;
  std::shared_ptr<sti::ISTI_Logical> controller_;
  uint16_t ep_ = kDefaultEpId;
  uint16_t sp_ = kDefaultSpId;
  uint16_t packet_ = kDefaultPacketSize;
  int32_t counter_ = -1;
  int32_t limit_ = kDefaultTimeOutCountMax;
  uint32_t reopenPause_ = 0;
  uint8_t broken_ = 0;
  bool wanted_ = false;  // connected by the main program and neither disconnected nor failed
};

}  // namespace vyd::core
