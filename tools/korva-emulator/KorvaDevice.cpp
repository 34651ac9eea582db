/*
 * Plays the device end of a serial line on a pseudo-terminal: one thread polls the master side,
 * cuts incoming bytes into frames and writes out what is queued. Bytes go from Run through Feed to
 * HandleFrame, which picks the answer and then calls the observer and the responder; whatever is
 * to be sent lands in output_, which Run alone writes. Other threads share this state under lock_
 * and wake the thread through an eventfd when it must look again. Callbacks run with lock_
 * released, as the mutex is not recursive and they may queue output.
 */
#include "tools/korva-emulator/KorvaDevice.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "devicelink/TelegramFrame.h"
#include "platform/Clock.h"

namespace vyd::korva {
namespace {

using devicelink::CalcTelegramCrc;

// A frame begun longer ago than this is given up when the next bytes arrive, so that a cut-off
// telegram does not swallow the following one.
constexpr uint32_t kFrameTimeoutMs = 1000;
// The fault rate never hits more telegrams in a row than this.
constexpr int kMaxFaultRun = 2;

int64_t WallClockUs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

const char* ActionName(Received::Action action) {
  switch (action) {
    case Received::Action::Acknowledged: return "acknowledged";
    case Received::Action::CrcError: return "CRC error";
    case Received::Action::Refused: return "refused";
    case Received::Action::Lost: return "lost";
    case Received::Action::AckLost: return "acknowledgement lost";
    case Received::Action::Silent: return "silent";
    case Received::Action::Taken: return "taken without acknowledgement";
  }
  return "?";
}

KorvaDevice::~KorvaDevice() { Stop(); }

// A running line is stopped first. That clears the output queue only: history, input, planned
// answers and settings carry over to the new line.
bool KorvaDevice::Start(std::string* error) {
  Stop();
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    return false;
  };
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail("unlockpt");
  char name[128] = {};
  if (::ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
  slavePath_ = name;
  // The device keeps the slave side open itself (and never reads it): a master whose
  // slave is closed reports a hang-up at every poll, before the station opens the port
  // and whenever it has closed it.
  slaveHold_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slaveHold_ < 0) return fail("open slave");
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) return fail("eventfd");
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void KorvaDevice::Stop() {
  // The flag goes up before the wake-up; the other way round the thread could find it clear and
  // return to an endless wait. The descriptors are closed after the join, when nothing polls them.
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> g(lock_);
      stopping_ = true;
    }
    Wake();
    thread_.join();
  }
  for (int* fd : {&master_, &slaveHold_, &wakeFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  // Dropping unsent output also frees a caller in WaitForOutputDone.
  std::lock_guard<std::mutex> g(lock_);
  output_.clear();
  changed_.notify_all();
}

void KorvaDevice::HangUp() { Stop(); }

bool KorvaDevice::LineSettings(platform::SerialLineSettings* out) const {
  return master_ >= 0 && platform::ReadLineSettings(master_, out);
}

void KorvaDevice::SetObserver(Observer observer) {
  std::lock_guard<std::mutex> g(lock_);
  observer_ = std::move(observer);
}

void KorvaDevice::SetResponder(Responder responder) {
  std::lock_guard<std::mutex> g(lock_);
  responder_ = std::move(responder);
}

void KorvaDevice::SetInputListener(InputListener listener) {
  std::lock_guard<std::mutex> g(lock_);
  inputListener_ = std::move(listener);
}

void KorvaDevice::SetTicker(uint32_t periodMs, std::function<void()> tick) {
  {
    std::lock_guard<std::mutex> g(lock_);
    tickPeriodMs_ = tick ? periodMs : 0;
    tick_ = tickPeriodMs_ ? std::move(tick) : nullptr;
    // The first tick comes a full period from now. The wake-up below makes Run work out its
    // timeout anew.
    nextTick_ = Clock::now() + std::chrono::milliseconds(tickPeriodMs_);
  }
  Wake();
}

void KorvaDevice::SetAcknowledging(bool on) {
  std::lock_guard<std::mutex> g(lock_);
  acknowledging_ = on;
}

void KorvaDevice::PlanAnswers(std::vector<PlannedAnswer> answers) {
  std::lock_guard<std::mutex> g(lock_);
  plan_.assign(answers.begin(), answers.end());
}

// Replaces what is left of an earlier count; 0 or less cancels it. HandleFrame uses up the
// telegram counts one after another: with DropTelegrams(1) and RefuseTelegrams(1) the first good
// telegram is lost and the second refused.
void KorvaDevice::DropTelegrams(int n) {
  std::lock_guard<std::mutex> g(lock_);
  dropTelegrams_ = std::max(0, n);
}

void KorvaDevice::DropAcks(int n) {
  std::lock_guard<std::mutex> g(lock_);
  dropAcks_ = std::max(0, n);
}

void KorvaDevice::RefuseTelegrams(int n) {
  std::lock_guard<std::mutex> g(lock_);
  refuse_ = std::max(0, n);
}

void KorvaDevice::AnswerCode(uint8_t code, int n) {
  std::lock_guard<std::mutex> g(lock_);
  answerCode_ = code;
  answerCount_ = std::max(0, n);
}

void KorvaDevice::CorruptFrames(int n) {
  std::lock_guard<std::mutex> g(lock_);
  corrupt_ = std::max(0, n);
}

void KorvaDevice::SetFaultRate(unsigned percent, uint32_t seed) {
  std::lock_guard<std::mutex> g(lock_);
  faultPercent_ = std::min(percent, 100u);
  faultDraw_.seed(seed);
  faultRun_ = 0;
}

void KorvaDevice::DelayAcks(uint32_t ms) {
  std::lock_guard<std::mutex> g(lock_);
  ackDelayMs_ = ms;
}

void KorvaDevice::HoldAcks() {
  std::lock_guard<std::mutex> g(lock_);
  holdAcks_ = true;
}

void KorvaDevice::ReleaseAcks() {
  {
    std::lock_guard<std::mutex> g(lock_);
    holdAcks_ = false;
    const auto now = Clock::now();
    for (Output& o : output_) {
      if (!o.held) continue;
      o.held = false;
      o.due = now;
    }
  }
  Wake();
}

void KorvaDevice::SplitFrames(size_t n, uint32_t gapMs) {
  std::lock_guard<std::mutex> g(lock_);
  splitSize_ = n;
  splitGapMs_ = gapMs;
}

void KorvaDevice::SetSilent(bool silent) {
  std::lock_guard<std::mutex> g(lock_);
  silent_ = silent;
}

void KorvaDevice::SendNoise(const Bytes& bytes) {
  {
    std::lock_guard<std::mutex> g(lock_);
    // Noise takes its turn in the queue, so it waits behind held or delayed output and never lands
    // inside a frame.
    output_.push_back(Output{Clock::now(), bytes, false});
  }
  Wake();
}

void KorvaDevice::Send(Bytes telegram) {
  if (telegram.size() < devicelink::kMinTelegramLength || telegram.size() > devicelink::kMaxTelegramLength) return;
  // Byte 4 must be right before framing: the frame builder gets a pointer and no size.
  telegram[4] = static_cast<uint8_t>(telegram.size());
  {
    std::lock_guard<std::mutex> g(lock_);
    QueueFrameLocked(telegram, Clock::now(), false, nullptr);
  }
  Wake();
}

Bytes KorvaDevice::Input() const {
  std::lock_guard<std::mutex> g(lock_);
  return input_;
}

// Counts since construction, not since this call: to wait for 3 more bytes after 10, ask for 13.
// WaitForReceived counts the same way.
bool KorvaDevice::WaitForInput(size_t n, uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> g(lock_);
  return changed_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return input_.size() >= n; });
}

std::vector<Received> KorvaDevice::History() const {
  std::lock_guard<std::mutex> g(lock_);
  return history_;
}

bool KorvaDevice::WaitForReceived(size_t n, uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> g(lock_);
  return changed_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return history_.size() >= n; });
}

// A held acknowledgement stays queued, so this times out unless ReleaseAcks comes first.
bool KorvaDevice::WaitForOutputDone(uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> g(lock_);
  return changed_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return output_.empty(); });
}

void KorvaDevice::Wake() {
  if (wakeFd_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void KorvaDevice::QueueFrameLocked(const Bytes& telegram, Clock::time_point due, bool isAck, bool* corrupted) {
  Bytes frame(devicelink::kMaxFrameSize);
  frame.resize(devicelink::BuildTelegramFrame(telegram.data(), devicelink::TG_START_BYTE, frame.data()));
  if (corrupt_ > 0) {
    --corrupt_;
    // XOR with a non-zero value is sure to change the byte. A frame takes one count even when it
    // goes out in pieces.
    frame.back() ^= 0x5A;
    if (corrupted) *corrupted = true;
  }
  const bool held = isAck && holdAcks_;
  if (splitSize_ == 0 || splitSize_ >= frame.size()) {
    output_.push_back(Output{due, std::move(frame), held});
    return;
  }
  // Each piece is its own entry: 9 bytes in pieces of 4 with a gap of 20 ms become 4, 4 and 1
  // bytes, due after 0, 20 and 40 ms.
  for (size_t at = 0, piece = 0; at < frame.size(); at += splitSize_, ++piece) {
    const size_t n = std::min(splitSize_, frame.size() - at);
    output_.push_back(Output{due + std::chrono::milliseconds(splitGapMs_ * piece),
                             Bytes(frame.begin() + static_cast<long>(at), frame.begin() + static_cast<long>(at + n)), held});
  }
}

bool KorvaDevice::InjectFaultLocked(Received& r) {
  if (faultPercent_ == 0) return false;
  // At 30 percent a draw of 0 to 29 is a hit. After two hits in a row the telegram passes without
  // a draw, so even 100 percent gives hit, hit, pass over and over.
  if (faultRun_ >= kMaxFaultRun || std::uniform_int_distribution<unsigned>(0, 99)(faultDraw_) >= faultPercent_) {
    faultRun_ = 0;
    return false;
  }
  ++faultRun_;
  r.injected = true;
  if (std::uniform_int_distribution<int>(0, 1)(faultDraw_) == 0) {
    r.action = Received::Action::Lost;
    return true;
  }
  // a byte of the data changed on the line: the CRC no longer matches
  const size_t at = std::uniform_int_distribution<size_t>(5, r.telegram.size() - 1)(faultDraw_);
  r.telegram[at] ^= static_cast<uint8_t>(1u << std::uniform_int_distribution<int>(0, 7)(faultDraw_));
  r.crcOk = false;
  r.action = Received::Action::CrcError;
  r.code = devicelink::TG_ACK_CRC_ERROR;
  return true;
}

void KorvaDevice::Run() {
  // A device notes the time a telegram reaches it as it comes: the line's thread wakes
  // at once also on a loaded machine, so the receive times it records are those of the
  // sender, not of the emulator's turn on a processor.
  const platform::DeadlineTiming timing;
  uint8_t buffer[1024];
  for (;;) {
    int timeout = -1;
    bool wantWrite = false;
    std::function<void()> tick;
    {
      std::lock_guard<std::mutex> g(lock_);
      if (stopping_) break;
      if (!output_.empty() && !output_.front().held) {
        // Only the front entry counts, as output leaves strictly in order. Rounded up, 0.4 ms
        // gives a timeout of 1; rounded down it would give 0 and spin until the output is due.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(output_.front().due - Clock::now()).count();
        timeout = static_cast<int>(std::max<int64_t>(0, left));
        wantWrite = left <= 0;
      }
      if (tick_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextTick_ - Clock::now()).count();
        if (left <= 0) {
          // Copied here to run without the lock. The next tick counts from now, so a late tick is
          // not followed by a burst.
          tick = tick_;
          nextTick_ = Clock::now() + std::chrono::milliseconds(tickPeriodMs_);
        } else {
          timeout = timeout < 0 ? static_cast<int>(left) : std::min(timeout, static_cast<int>(left));
        }
      }
    }
    if (tick) {
      tick();  // may queue output: look again before waiting
      continue;
    }
    // POLLOUT is asked for only when output is due; a line with room would otherwise end every
    // poll at once.
    pollfd p[2] = {{wakeFd_, POLLIN, 0}, {master_, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}};
    const int r = ::poll(p, 2, timeout);
    if (r < 0 && errno != EINTR) break;
    if (p[0].revents & POLLIN) {
      uint64_t count = 0;
      [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
    if (p[1].revents & POLLIN) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        readAtUs_ = WallClockUs();
        InputListener listener;
        {
          std::lock_guard<std::mutex> g(lock_);
          input_.insert(input_.end(), buffer, buffer + n);
          listener = inputListener_;
        }
        changed_.notify_all();
        if (listener) listener(Bytes(buffer, buffer + n));
        if (state_ != 0 && Clock::now() - frameStart_ > std::chrono::milliseconds(kFrameTimeoutMs)) state_ = 0;
        Feed(buffer, static_cast<size_t>(n));
      }
    }
    // What is due goes out, in order; a full line waits for room.
    std::unique_lock<std::mutex> g(lock_);
    while (!output_.empty() && !output_.front().held && output_.front().due <= Clock::now()) {
      Output& o = output_.front();
      const ssize_t n = ::write(master_, o.bytes.data(), o.bytes.size());
      if (n < 0) {
        // What is unsent stays at the front and is still due, so the next round polls for room.
        // After a short write the same entry is tried again with the rest of its bytes.
        if (errno == EAGAIN || errno == EINTR) break;
        output_.pop_front();  // the line is gone; nothing to be done with it
        continue;
      }
      o.bytes.erase(o.bytes.begin(), o.bytes.begin() + n);
      if (o.bytes.empty()) output_.pop_front();
    }
    if (output_.empty()) changed_.notify_all();
  }
}

// The state outlives the call, so a frame may come in pieces and a block may hold several frames.
// State 0 hunts for the start byte, 1 collects the first five telegram bytes, 2 the rest and the
// CRC. The start byte is not kept, so an index into frame_ is an index into the telegram.
void KorvaDevice::Feed(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    switch (state_) {
      case 0:
        if (b != devicelink::TG_START_BYTE) break;
        state_ = 1;
        frame_.clear();
        need_ = 5;
        frameStart_ = Clock::now();
        break;
      case 1:
        frame_.push_back(b);
        if (--need_ > 0) break;
        if (frame_[4] < devicelink::kMinTelegramLength) {
          state_ = 0;  // no telegram: hunt again
          break;
        }
        // Byte 4 counts the telegram without its CRC. With 7, five bytes are in, two are to come
        // and two CRC bytes follow: need_ is 4 and frame_ ends with 9 bytes.
        need_ = static_cast<size_t>(frame_[4]) - 5 + 2;
        state_ = 2;
        break;
      default:
        frame_.push_back(b);
        if (--need_ > 0) break;
        state_ = 0;
        HandleFrame();
        break;
    }
  }
}

// Runs on the device's thread inside Run's read step, so the acknowledgement queued here is
// written only after the observer and the responder have returned.
void KorvaDevice::HandleFrame() {
  const size_t length = frame_[4];
  Received r;
  r.telegram.assign(frame_.begin(), frame_.begin() + static_cast<long>(length));
  // The CRC follows the telegram low byte first: 34 12 reads as 0x1234.
  r.crcOk = CalcTelegramCrc(frame_.data(), length) == static_cast<uint16_t>(frame_[length] | (frame_[length + 1] << 8));
  r.atUs = readAtUs_;
  Observer observer;
  Responder responder;
  {
    std::lock_guard<std::mutex> g(lock_);
    // The order of the cases matters: silence and a wrong CRC use up no planned answer and no
    // count, and the random faults draw only for telegrams that nothing before them claimed.
    if (silent_) {
      r.action = Received::Action::Silent;
    } else if (!r.crcOk) {
      r.action = Received::Action::CrcError;
      r.code = devicelink::TG_ACK_CRC_ERROR;
    } else if (!plan_.empty()) {
      const PlannedAnswer a = plan_.front();
      plan_.pop_front();
      r.action = a.action;
      r.code = (a.action == Received::Action::Lost || a.action == Received::Action::AckLost) ? 0 : a.code;
      // The acknowledgement queued below uses up this count. With CorruptFrames still running it
      // is spoiled anyway, so no frame is added.
      if (a.corruptAck && corrupt_ == 0) corrupt_ = 1;
    } else if (dropTelegrams_ > 0) {
      --dropTelegrams_;
      r.action = Received::Action::Lost;
    } else if (dropAcks_ > 0) {
      --dropAcks_;
      r.action = Received::Action::AckLost;
    } else if (refuse_ > 0) {
      --refuse_;
      r.action = Received::Action::Refused;
      r.code = devicelink::TG_ACK_CRC_ERROR;
    } else if (answerCount_ > 0) {
      --answerCount_;
      // The action stays Acknowledged whatever the code, so the responder still gets the telegram;
      // code 0 sends nothing.
      r.code = answerCode_;
    } else if (InjectFaultLocked(r)) {
      // lost or corrupted on the way (r says which)
    } else if (!acknowledging_) {
      r.action = Received::Action::Taken;
    } else {
      r.code = devicelink::TG_ACK_OK;
    }
    const auto due = Clock::now() + std::chrono::milliseconds(ackDelayMs_);
    if (r.code != 0) {
      const Bytes ack = {devicelink::kHostAddress, 0, devicelink::kDeviceAddress, 0, 7, devicelink::TGT_ACK, r.code};
      QueueFrameLocked(ack, due, true, &r.ackCorrupted);
    }
    history_.push_back(r);
    changed_.notify_all();
    observer = observer_;
    if (r.action == Received::Action::Acknowledged || r.action == Received::Action::AckLost ||
        r.action == Received::Action::Taken)
      responder = responder_;
  }
  if (observer) observer(r);
  if (!responder) return;
  const std::vector<Bytes> replies = responder(r.telegram);
  std::lock_guard<std::mutex> g(lock_);
  // Replies are queued like acknowledgements, so DelayAcks and HoldAcks put them off too.
  const auto due = Clock::now() + std::chrono::milliseconds(ackDelayMs_);
  for (Bytes reply : replies) {
    if (reply.size() < devicelink::kMinTelegramLength || reply.size() > devicelink::kMaxTelegramLength) continue;
    reply[4] = static_cast<uint8_t>(reply.size());
    QueueFrameLocked(reply, due, true, nullptr);
  }
}

}  // namespace vyd::korva
