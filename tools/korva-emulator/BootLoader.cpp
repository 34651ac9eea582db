/*
 * Simulates a boot loader as a small state machine that runs from Off through Signing to Loading
 * and back. OnReset starts it and turns acknowledgements off, Tick sends the sign, and OnInput
 * moves on to Loading once the sign comes back. Take then handles blocks, programming and restart,
 * and Leave gives the device back its normal behaviour. Attach has to come before the first reset.
 * One mutex guards all state and stays held during calls into the device, so those must not call
 * back into the loader on the same thread.
 */
#include "tools/korva-emulator/BootLoader.h"

#include <algorithm>

#include "common/Format.h"

namespace vyd::korva {

void BootLoader::Attach(KorvaDevice& device) {
  std::lock_guard<std::mutex> g(lock_);
  device_ = &device;
}

void BootLoader::SetSign(uint8_t sign) {
  std::lock_guard<std::mutex> g(lock_);
  sign_ = sign;
}

uint8_t BootLoader::Sign() const {
  std::lock_guard<std::mutex> g(lock_);
  return sign_;
}

void BootLoader::SetSendsSign(bool sends) {
  std::lock_guard<std::mutex> g(lock_);
  sendsSign_ = sends;
}

void BootLoader::SetSteps(int steps) {
  std::lock_guard<std::mutex> g(lock_);
  steps_ = std::max(0, steps);
}

int BootLoader::Steps() const {
  std::lock_guard<std::mutex> g(lock_);
  return steps_;
}

void BootLoader::SetSignTiming(uint32_t periodMs, uint32_t forMs) {
  std::lock_guard<std::mutex> g(lock_);
  // At least 1, because a period of 0 is the mark for a sign sent once.
  signPeriodMs_ = std::max<uint32_t>(1, periodMs);
  signDelayMs_ = signPeriodMs_;
  signForMs_ = forMs;
}

void BootLoader::SetSignOnce(uint32_t delayMs) {
  std::lock_guard<std::mutex> g(lock_);
  signDelayMs_ = std::max<uint32_t>(1, delayMs);
  signPeriodMs_ = 0;
}

void BootLoader::PlanBlockAnswers(std::string answers) {
  std::lock_guard<std::mutex> g(lock_);
  plan_ = std::move(answers);
}

void BootLoader::SetAnswersBySend(std::map<int, uint8_t> answers) {
  std::lock_guard<std::mutex> g(lock_);
  bySend_ = std::move(answers);
}

void BootLoader::SetProgramAnswer(std::optional<Bytes> bytes) {
  std::lock_guard<std::mutex> g(lock_);
  programAnswer_ = std::move(bytes);
}

void BootLoader::SetConfirmsProgramming(bool confirms) {
  std::lock_guard<std::mutex> g(lock_);
  confirms_ = confirms;
}

// Clears what belongs to one boot: the blocks, the send numbers and the echo. The answer plan,
// all_ and the counters carry over. With sign 0 or no device it changes nothing and returns false.
bool BootLoader::OnReset() {
  std::lock_guard<std::mutex> g(lock_);
  if (sign_ == 0 || !device_) return false;
  ++resets_;
  blocks_.clear();
  sends_ = 0;
  state_ = State::Signing;
  signedMs_ = 0;
  signSent_ = false;
  echoSeen_ = false;
  device_->SetAcknowledging(false);
  // Without this ticker signSent_ stays false, so OnInput accepts no echo and the loader stays in
  // Signing until a restart telegram or another reset.
  if (sendsSign_) device_->SetTicker(signDelayMs_, [this] { Tick(); });
  return true;
}

bool BootLoader::Active() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_ != State::Off;
}

BootLoader::State BootLoader::GetState() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_;
}

void BootLoader::Tick() {
  std::lock_guard<std::mutex> g(lock_);
  // A tick that arrives after the state has changed must not send another sign.
  if (state_ != State::Signing || !device_) return;
  if (signPeriodMs_ == 0) {
    // once, and then the loader waits for the host
    device_->SetTicker(0, nullptr);
    signSent_ = true;
    device_->SendNoise({sign_});
    return;
  }
  // Time is counted in periods, not read from a clock. With 100 and 30000 ms, 300 signs go out and
  // the tick after them gives up.
  if (signedMs_ >= signForMs_) {
    Leave();  // nobody took the sign: the device starts its old software again
    return;
  }
  if (!signSent_ && signDelayMs_ != signPeriodMs_) device_->SetTicker(signPeriodMs_, [this] { Tick(); });
  signedMs_ += signPeriodMs_;
  signSent_ = true;
  device_->SendNoise({sign_});
}

void BootLoader::OnInput(const Bytes& bytes) {
  std::lock_guard<std::mutex> g(lock_);
  if (state_ != State::Signing || !device_ || !signSent_) return;
  // The sign may stand anywhere among the bytes read; the other bytes are ignored.
  if (std::find(bytes.begin(), bytes.end(), sign_) == bytes.end()) return;
  state_ = State::Loading;
  echoSeen_ = true;
  // Stops the signs, which would otherwise mix with the single-byte answers to the blocks.
  device_->SetTicker(0, nullptr);
}

// Keeps the blocks, so Blocks and File can still be read after the loader has ended.
void BootLoader::Leave() {
  state_ = State::Off;
  if (!device_) return;
  device_->SetTicker(0, nullptr);
  device_->SetAcknowledging(true);
}

void BootLoader::Take(const Bytes& t) {
  std::lock_guard<std::mutex> g(lock_);
  if (state_ == State::Off || !device_ || t.size() < 6) return;
  switch (t[5]) {
    case kBootDataBlock: {
      // A block needs its 12 header bytes and at least one of data. A shorter one gets no answer
      // and uses no send number.
      if (state_ != State::Loading || t.size() < kBootBlockHeader + 1) return;
      Block b;
      b.part = t[6];
      // The lowest byte comes first: 00 01 00 00 is address 256. The casts keep the shift by 24 in
      // unsigned arithmetic.
      b.address = static_cast<uint32_t>(t[8]) | (static_cast<uint32_t>(t[9]) << 8) |
                  (static_cast<uint32_t>(t[10]) << 16) | (static_cast<uint32_t>(t[11]) << 24);
      b.data.assign(t.begin() + kBootBlockHeader, t.end());
      uint8_t answer = 'y';
      const int send = sends_++;
      // An answer given by number leaves the plan untouched. With '-' for send 0 and the plan
      // "xy", send 0 gets nothing, send 1 'x', send 2 'y', and later ones the default 'y'.
      if (auto planned = bySend_.find(send); planned != bySend_.end()) {
        answer = planned->second;
      } else if (!plan_.empty()) {
        answer = static_cast<uint8_t>(plan_.front());
        plan_.erase(plan_.begin());
      }
      // Too much data is refused whatever was planned, even when the plan was to stay silent.
      if (b.data.size() > kMaxBootBlockData) answer = 'x';
      b.answer = answer == '-' ? 0 : answer;
      blocks_.push_back(b);
      all_.push_back(b);
      if (b.answer) device_->SendNoise({b.answer});
      return;
    }
    case kBootProgramFlash: {
      if (state_ != State::Loading) return;
      ++programmings_;
      Bytes answer;
      // A set answer replaces the whole default one. If it is empty nothing is sent, and without a
      // 'w' or 'x' the loader stays in Loading.
      if (programAnswer_) {
        answer = *programAnswer_;
      } else {
        // With the confirmation and 11 steps the answer has 14 bytes: 'y', 'p', eleven step bytes
        // and 'w'.
        if (confirms_) answer.push_back('y');
        answer.push_back('p');
        answer.insert(answer.end(), static_cast<size_t>(steps_), kBootStepByte);
        answer.push_back('w');
      }
      if (!answer.empty()) device_->SendNoise(answer);
      // Programmed ('w') or failed ('x'): the device starts its software again.
      if (std::find_if(answer.begin(), answer.end(), [](uint8_t c) { return c == 'w' || c == 'x'; }) != answer.end())
        Leave();
      return;
    }
    // Also accepted while the sign is still being sent; once the loader is off it is neither
    // handled nor counted.
    case kBootRestart:
      ++restarts_;
      Leave();
      return;
    default: return;
  }
}

std::vector<BootLoader::Block> BootLoader::Blocks() const {
  std::lock_guard<std::mutex> g(lock_);
  return blocks_;
}

// Joins the data in order of arrival and does not look at the addresses. A block refused with 'x'
// and then sent again appears once, but one accepted twice appears twice.
Bytes BootLoader::File(uint8_t part) const {
  std::lock_guard<std::mutex> g(lock_);
  Bytes file;
  for (const Block& b : blocks_)
    if (b.part == part && b.answer == 'y') file.insert(file.end(), b.data.begin(), b.data.end());
  return file;
}

std::vector<BootLoader::Block> BootLoader::AllBlocks() const {
  std::lock_guard<std::mutex> g(lock_);
  return all_;
}

bool BootLoader::EchoSeen() const {
  std::lock_guard<std::mutex> g(lock_);
  return echoSeen_;
}

int BootLoader::Resets() const {
  std::lock_guard<std::mutex> g(lock_);
  return resets_;
}

int BootLoader::Programmings() const {
  std::lock_guard<std::mutex> g(lock_);
  return programmings_;
}

int BootLoader::Restarts() const {
  std::lock_guard<std::mutex> g(lock_);
  return restarts_;
}

std::string BootLoader::Describe() const {
  std::lock_guard<std::mutex> g(lock_);
  const std::string sign = sign_ ? std::string(1, static_cast<char>(sign_)) : std::string("none");
  switch (state_) {
    case State::Off: return "boot loader off (sign " + sign + Format(", %d steps)", steps_);
    case State::Signing: return "boot loader sending its sign " + sign;
    case State::Loading: return Format("boot loader loading (%zu blocks)", blocks_.size());
  }
  return "?";
}

}  // namespace vyd::korva
