#pragma once
// One emulated KORVA device on a pseudo-terminal pair: the device holds the master side,
// the station opens the slave side as its serial port (mapped by [Ports] COMn= of
// Kelvra.ini). The device reads the host's frames, acknowledges each telegram with code 1,
// or code 2 when its CRC is wrong, and tells an observer about every telegram it gets.
//
// What goes wrong on a real line can be asked for, each for the next n telegrams or
// frames: telegrams lost on the way (no acknowledgement), acknowledgements lost, code 2
// answers for good telegrams, other codes, frames sent with a wrong CRC, acknowledgements
// sent late or held back, frames sent in pieces, noise, a device that answers nothing, and
// a line that hangs up. The device also sends telegrams of its own (Send), and a
// responder may answer the host's telegrams after the acknowledgement; the device's
// command answers, its redundancy keep-alive and its boot loader build on that hook.
//
// The device runs one thread; every call here may come from any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/SerialPort.h"

namespace vyd::korva {

using Bytes = std::vector<uint8_t>;

// What the device made of one frame from the host.
struct Received {
  enum class Action {
    Acknowledged,  // acknowledged with code (1, or another code asked for)
    CrcError,      // the frame's CRC was wrong: answered with code 2
    Refused,       // a good telegram answered with code 2, as asked
    Lost,          // lost on the way: the device never saw it, nothing answered
    AckLost,       // taken, but its acknowledgement is lost
    Silent,        // the device answers nothing
    Taken,         // taken without an acknowledgement (a boot loader acknowledges nothing)
  };
  Bytes telegram;        // bytes 0 .. L-1 (for a wrong CRC: as they came)
  bool crcOk = true;
  Action action = Action::Acknowledged;
  uint8_t code = 0;      // the acknowledgement code sent, 0 for none
  bool ackCorrupted = false;  // the acknowledgement went out with a wrong CRC
  bool injected = false;      // lost or corrupted by the fault rate (SetFaultRate)
  int64_t atUs = 0;           // when its last byte was read: wall-clock microseconds since 1970
  // Whether the host gets an acknowledgement it can take.
  bool HostGetsAck() const { return code != 0 && !ackCorrupted; }
};
const char* ActionName(Received::Action action);

// An answer planned for one telegram to come (tests script the device with these).
struct PlannedAnswer {
  Received::Action action = Received::Action::Acknowledged;
  uint8_t code = 1;
  bool corruptAck = false;
  static PlannedAnswer Ack(uint8_t code = 1) { return {Received::Action::Acknowledged, code, false}; }
  static PlannedAnswer Refuse() { return {Received::Action::Refused, 2, false}; }
  static PlannedAnswer Lose() { return {Received::Action::Lost, 0, false}; }
  static PlannedAnswer LoseAck() { return {Received::Action::AckLost, 0, false}; }
  static PlannedAnswer CorruptAck() { return {Received::Action::Acknowledged, 1, true}; }
};

class KorvaDevice {
 public:
  using Observer = std::function<void(const Received&)>;
  // Telegrams to send after acknowledging the host's telegram (without CRC; the device
  // frames them).
  using Responder = std::function<std::vector<Bytes>(const Bytes& telegram)>;
  // Every block of bytes the device reads, frames and single bytes alike.
  using InputListener = std::function<void(const Bytes& bytes)>;

  KorvaDevice() = default;
  ~KorvaDevice();
  KorvaDevice(const KorvaDevice&) = delete;
  KorvaDevice& operator=(const KorvaDevice&) = delete;

  // Makes the pseudo-terminal pair and starts the device's thread.
  bool Start(std::string* error = nullptr);
  void Stop();
  // The path the station opens (the slave side).
  const std::string& PortPath() const { return slavePath_; }
  // The line settings that the station has set on its side.
  bool LineSettings(platform::SerialLineSettings* out) const;

  void SetObserver(Observer observer);
  void SetResponder(Responder responder);
  void SetInputListener(InputListener listener);
  // Runs tick on the device's thread every periodMs (0 or an empty function: no ticker).
  void SetTicker(uint32_t periodMs, std::function<void()> tick);
  // While clear, good telegrams are taken without an acknowledgement (Received::Action::
  // Taken) and still handed to the responder; a boot loader answers in single bytes.
  void SetAcknowledging(bool on);

  // Answers for the telegrams to come, in order, before any of the settings below count
  // (a wrong CRC is still answered with code 2, and a silent device answers nothing).
  void PlanAnswers(std::vector<PlannedAnswer> answers);
  // The next n telegrams are lost on the way.
  void DropTelegrams(int n);
  // The next n telegrams are taken but their acknowledgements are lost.
  void DropAcks(int n);
  // The next n good telegrams are answered with code 2.
  void RefuseTelegrams(int n);
  // The next n good telegrams are answered with this code.
  void AnswerCode(uint8_t code, int n);
  // The next n frames the device sends (acknowledgements or telegrams) carry a wrong CRC.
  void CorruptFrames(int n);
  // A line that loses or corrupts telegrams at random: of the good telegrams to come,
  // about percent in 100 are lost on the way or arrive with a byte changed (and so a wrong
  // CRC, answered with code 2), half each, drawn from seed. Never more than two in a row
  // are hit, so the link's three re-sends always bring a telegram through. 0: no faults.
  void SetFaultRate(unsigned percent, uint32_t seed = 1);
  // Acknowledgements go out ms after the telegram (0: at once).
  void DelayAcks(uint32_t ms);
  // Acknowledgements wait until ReleaseAcks (then all go out, in order).
  void HoldAcks();
  void ReleaseAcks();
  // Frames go out in pieces of n bytes with gapMs between them (0: whole frames).
  void SplitFrames(size_t n, uint32_t gapMs = 20);
  // Answers nothing while set (telegrams are still seen and reported).
  void SetSilent(bool silent);
  // Sends bytes as they are.
  void SendNoise(const Bytes& bytes);
  // Frames and sends a telegram (bytes 0 .. L-1; byte 4 is set to the count).
  void Send(Bytes telegram);
  // Closes the master side: the station's port sees the line go.
  void HangUp();

  // Every frame received so far, in order.
  std::vector<Received> History() const;
  // Every byte received so far, frames and single bytes alike.
  Bytes Input() const;
  bool WaitForInput(size_t n, uint32_t timeoutMs = 10000) const;
  // Waits (real time, bounded) until at least n frames have been received.
  bool WaitForReceived(size_t n, uint32_t timeoutMs = 10000) const;
  // Waits until everything due to go out has been written.
  bool WaitForOutputDone(uint32_t timeoutMs = 10000) const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Output {
    Clock::time_point due;
    Bytes bytes;
    bool held = false;  // an acknowledgement waiting for ReleaseAcks
  };

  void Run();
  void Feed(const uint8_t* data, size_t size);
  void HandleFrame();
  // Queues a telegram as a frame (corrupted when asked), whole or in pieces; lock held.
  void QueueFrameLocked(const Bytes& telegram, Clock::time_point due, bool isAck, bool* corrupted);
  void Wake();
  // The fault rate's draw for a good telegram: true when it hit it (r then says how).
  bool InjectFaultLocked(Received& r);

  int master_ = -1;
  int slaveHold_ = -1;
  int wakeFd_ = -1;
  std::string slavePath_;
  std::thread thread_;
  bool stopping_ = false;

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  Observer observer_;
  Responder responder_;
  InputListener inputListener_;
  std::function<void()> tick_;
  uint32_t tickPeriodMs_ = 0;
  Clock::time_point nextTick_;
  bool acknowledging_ = true;
  int dropTelegrams_ = 0;
  int dropAcks_ = 0;
  int refuse_ = 0;
  int answerCount_ = 0;
  uint8_t answerCode_ = 1;
  int corrupt_ = 0;
  unsigned faultPercent_ = 0;
  std::mt19937 faultDraw_;
  int faultRun_ = 0;
  uint32_t ackDelayMs_ = 0;
  bool holdAcks_ = false;
  size_t splitSize_ = 0;
  uint32_t splitGapMs_ = 20;
  bool silent_ = false;
  std::deque<Output> output_;
  std::deque<PlannedAnswer> plan_;
  std::vector<Received> history_;
  Bytes input_;

  // The frame being collected (the device thread's).
  int state_ = 0;
  Bytes frame_;
  size_t need_ = 0;
  Clock::time_point frameStart_;
  int64_t readAtUs_ = 0;
};

}  // namespace vyd::korva
